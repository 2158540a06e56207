// The main window's menus and their handlers: options, highlight, tilesets, backgrounds, themes and the small dialogs.
#include "tilmorra_form.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTextDocument>

#include "canvas.h"
#include "dialogs.h"
#include "editor_panel.h"
#include "message_box.h"
#include "rtf_reader.h"
#include "tilmorra_form_internal.h"

namespace tilmorra {

// Fills the main menu bar and answers its clicks. Each item is stored in items_ under its menu
// path and raw caption, and a click on a checkable item first has Qt's own toggle undone, so the
// code behind the item decides which marks change. Tileset handlers load a picture into
// drawing_.PaiBuffer, background handlers pass one to drawing_, and a theme supplies both from a
// single picture. Choosing a tileset or a background picture clears the theme mark. Switching the
// theme off runs the handler of the tileset and background still checked, so those marks must stay
// valid while a theme is shown.
QAction* TTilmorra::AddItem(QMenu* menu, const QString& path, const QString& caption, void (TTilmorra::*handler)(),
                            bool checkable, const QKeySequence& shortcut)
{
    QAction* item = menu->addAction(caption);
    item->setCheckable(checkable);
    if (!shortcut.isEmpty()) {
        item->setShortcut(shortcut);
        item->setShortcutContext(Qt::WindowShortcut);
    }
    // Handlers see the check mark as it was before the click and set it themselves.
    connect(item, &QAction::triggered, this, [this, item, handler] {
        // Qt flips a checkable action before it emits triggered, so flipping it again restores the
        // state before the click. setChecked emits toggled but not triggered, so this does not
        // call the handler a second time.
        if (item->isCheckable())
            item->setChecked(!item->isChecked());
        // A null handler is allowed: the click then leaves the item as it was.
        if (handler)
            (this->*handler)();
    });
    // The key keeps the ampersands of the caption, as in "Options/&Highlight/None". It is fixed
    // here, so a later setText does not change the path an item is found under. A second item with
    // the same path and caption would replace the first in the map.
    items_[path + "/" + caption] = item;
    return item;
}

// Creates the actions that the handlers below use through member pointers, so it has to run before
// any of them is called. The marks set here are starting values, and setting them runs no handler
// because setChecked does not emit triggered.
void TTilmorra::BuildMenus()
{
    using T = TTilmorra;
    QMenu* file = mainMenu_->addMenu(QStringLiteral("&File"));
    const QString f = QStringLiteral("&File");
    // The game's commands go straight to the rules.
    QAction* solitaire = file->addAction(QStringLiteral("&New Solitaire Game"));
    solitaire->setShortcut(QKeySequence(Qt::Key_F1));
    connect(solitaire, &QAction::triggered, this, [this] { game_.ResetGame(); });
    items_[f + "/&New Solitaire Game"] = solitaire;
    QAction* two = file->addAction(QStringLiteral("New 2-Player Game"));
    two->setShortcut(QKeySequence(Qt::Key_F2));
    connect(two, &QAction::triggered, this, [this] { game_.New2playergame1Click(); });
    items_[f + "/New 2-Player Game"] = two;
    QAction* rivers = file->addAction(QStringLiteral("New Rivers Game"));
    rivers->setShortcut(QKeySequence(Qt::Key_F3));
    connect(rivers, &QAction::triggered, this, [this] { game_.NewArcadeTilmorraGame1Click(); });
    items_[f + "/New Rivers Game"] = rivers;
    // Ctrl+C closes the window here instead of copying, so a text field holding the focus competes
    // with this shortcut.
    AddItem(file, f, QStringLiteral("E&xit"), &T::Exit1Click, false, QKeySequence(Qt::CTRL | Qt::Key_C));

    QMenu* play = mainMenu_->addMenu(QStringLiteral("&Play"));
    const QString p = QStringLiteral("&Play");
    // The helper captures by reference, which is fine because it is called only while BuildMenus
    // runs. The connection outlives this function, so it takes its own copy of run.
    auto gameItem = [&](const QString& caption, QKeySequence key, std::function<void()> run) {
        QAction* item = play->addAction(caption);
        item->setShortcut(key);
        connect(item, &QAction::triggered, this, [run] { run(); });
        items_[p + "/" + caption] = item;
        return item;
    };
    gameItem(QStringLiteral("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { game_.Back(); });
    gameItem(QStringLiteral("Hint"), QKeySequence(Qt::CTRL | Qt::Key_H), [this] { game_.Hint(); });
    play->addSeparator();
    gameItem(QStringLiteral("Shuffle"), QKeySequence(Qt::CTRL | Qt::Key_S), [this] { game_.Shuffle1Click(); });
    gameItem(QStringLiteral("Restart"), QKeySequence(Qt::CTRL | Qt::Key_R), [this] { game_.Restart(); });
    gameItem(QStringLiteral("&Stop"), QKeySequence(Qt::CTRL | Qt::Key_X), [this] { game_.Stop(); });
    pauseItem_ = gameItem(QStringLiteral("&Pause"), QKeySequence(Qt::CTRL | Qt::Key_P), [this] { game_.PauseClick(); });
    // One action is registered under two paths, so looking up either "&Play/&Pause" or
    // "&Play/&Continue" gives the same item.
    items_[p + "/&Continue"] = pauseItem_;

    QMenu* options = mainMenu_->addMenu(QStringLiteral("Options"));
    const QString o = QStringLiteral("Options");
    QMenu* config = options->addMenu(QStringLiteral("&Configuration"));
    const QString c = o + "/&Configuration";
    enableHall_ =
        AddItem(config, c, QStringLiteral("Enable time tracking for the Hall of fame"), &T::EnableHallClick, true);
    warnMe_ = AddItem(config, c, QStringLiteral("Start new game when changing layout"), &T::WarnMeClick, true);
    startMusic_ = AddItem(config, c, QStringLiteral("Run music automatically at startup"), &T::StartMusicClick, true);
    res800_ = AddItem(config, c, QStringLiteral("Switch to 800x600 at startup"), &T::Res800Click, true);
    startupGame_ = AddItem(config, c, QStringLiteral("Begin new game at startup"), &T::StartupGameClick, true);
    playMusic_ = AddItem(config, c, QStringLiteral("Play music"), &T::PlayMusicClick, true);
    QMenu* keyboard = options->addMenu(QStringLiteral("Keyboard type"));
    const QString k = o + "/Keyboard type";
    qwerty_ = AddItem(keyboard, k, QStringLiteral("Qwerty (US)"), &T::QwertyClick, true);
    azerty_ = AddItem(keyboard, k, QStringLiteral("Azerty (France)"), &T::AzertyClick, true);
    QMenu* highlight = options->addMenu(QStringLiteral("&Highlight"));
    const QString h = o + "/&Highlight";
    highlightNone_ = AddItem(highlight, h, QStringLiteral("None"), &T::Highlight1Click, true);
    highlightRect_ = AddItem(highlight, h, QStringLiteral("Rectangle"), &T::Highlight2Click, true);
    highlightColor_ = AddItem(highlight, h, QStringLiteral("Color"), &T::Highlight3Click, true);
    invert_ = AddItem(options, o, QStringLiteral("Invert selection"), &T::InvertClick, true);
    AddItem(options, o, QStringLiteral("Player Name"), &T::ConfigClick);
    coolMouse_ = AddItem(options, o, QStringLiteral("Cool Mouse"), &T::CoolMouseClick, true);
    showTime_ = AddItem(options, o, QStringLiteral("Show Time Left"), &T::ShowTimeClick, true);
    // Wired by hand instead of through AddItem, because the click goes to the game and not to a
    // handler of the window. The lambda therefore has to undo Qt's toggle itself, so that NStatus
    // starts from the mark as it was before the click.
    showMoves_ = options->addAction(QStringLiteral("Show &Moves Left"));
    showMoves_->setCheckable(true);
    showMoves_->setChecked(true);
    showMoves_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    connect(showMoves_, &QAction::triggered, this, [this] {
        showMoves_->setChecked(!showMoves_->isChecked());
        game_.NStatus();
    });
    items_[o + "/Show &Moves Left"] = showMoves_;
    showHall_ = AddItem(options, o, QStringLiteral("Show Hall of fame"), &T::ShowHallPanel, true,
                        QKeySequence(Qt::CTRL | Qt::Key_F));
    showToolbar_ = AddItem(options, o, QStringLiteral("Show &Toolbar"), &T::Toolbar1Click, true,
                           QKeySequence(Qt::CTRL | Qt::Key_T));
    // EditorUiShown reads this mark when the editor closes to decide whether the toolbar comes
    // back, so it must agree with what the player sees.
    showToolbar_->setChecked(true);

    QMenu* background = mainMenu_->addMenu(QStringLiteral("&Background"));
    const QString b = QStringLiteral("&Background");
    bkDisk_ = AddItem(background, b, QStringLiteral("Load from disk"), &T::LoadBackgroundClick, true);
    background->addSeparator();
    bkNone_ = AddItem(background, b, QStringLiteral("None"), &T::None1Click, true);
    bkChina_ = AddItem(background, b, QStringLiteral("&China (classic)"), &T::Kanji1Click, true);
    bkSky_ = AddItem(background, b, QStringLiteral("&Sky Watcher"), &T::Dragons1Click, true);

    QMenu* tileset = mainMenu_->addMenu(QStringLiteral("Tileset"));
    const QString t = QStringLiteral("Tileset");
    tilesDisk_ = AddItem(tileset, t, QStringLiteral("Load from disk"), &T::Load1Click, true);
    tileset->addSeparator();
    tilesClassic_ = AddItem(tileset, t, QStringLiteral("Classic Tiles"), &T::Tilmorra1Click, true);
    tilesIvory_ = AddItem(tileset, t, QStringLiteral("Ivory Tiles"), &T::Tilmorra2Click, true);

    QMenu* theme = mainMenu_->addMenu(QStringLiteral("Theme"));
    const QString th = QStringLiteral("Theme");
    AddItem(theme, th, QStringLiteral("New Theme"), &T::LoadThemeClick);
    useTheme_ = theme->addAction(QStringLiteral("Use Theme"));
    useTheme_->setCheckable(true);
    // Three flips happen on one click. From unchecked, Qt checks the item, the next line unchecks
    // it, and UseThemeClick(false) checks it again and then acts on the result. Leaving out either
    // of the last two would make the click do the reverse of what the mark says.
    connect(useTheme_, &QAction::triggered, this, [this] {
        useTheme_->setChecked(!useTheme_->isChecked());
        UseThemeClick(false);
    });
    items_[th + "/Use Theme"] = useTheme_;

    QMenu* layout = mainMenu_->addMenu(QStringLiteral("&Layout"));
    const QString l = QStringLiteral("&Layout");
    // Undoing the toggle matters here because the mark belongs to the board in play. If the game
    // does not change the layout, the marks stay as they were, and SetLayoutCheck sets all five
    // from the board number.
    auto layoutItem = [&](const QString& caption, bool checkable, std::function<void()> run) {
        QAction* item = layout->addAction(caption);
        item->setCheckable(checkable);
        connect(item, &QAction::triggered, this, [item, run] {
            if (item->isCheckable())
                item->setChecked(!item->isChecked());
            run();
        });
        items_[l + "/" + caption] = item;
        return item;
    };
    layoutExternal_ = layoutItem(QStringLiteral("External layout"), true, [this] { game_.LoadlayoutClick(); });
    layoutItem(QStringLiteral("Edit layout"), false, [this] { game_.Editlayout1Click(); });
    layout->addSeparator();
    // The captions and the game's method names differ: Arena calls SelectTheater, and Deep Well
    // below calls SelectBlock.
    layoutArena_ = layoutItem(QStringLiteral("Arena (Very easy)"), true, [this] { game_.SelectTheater(); });
    layoutTraditional_ =
        layoutItem(QStringLiteral("Traditional (Normal)"), true, [this] { game_.SelectTraditional(); });
    layoutDeepWell_ = layoutItem(QStringLiteral("Deep Well (Hard)"), true, [this] { game_.SelectBlock(); });
    layoutBeatle_ = layoutItem(QStringLiteral("Beatle (Nightmare !)"), true, [this] { game_.SelectBeatle(); });
    layoutTraditional_->setChecked(true);

    QMenu* music = mainMenu_->addMenu(QStringLiteral("M&usic"));
    const QString m = QStringLiteral("M&usic");
    // The order must follow kMusicFiles, because SelectedMusic checks musicItems_[i] by comparing
    // the chosen file with kMusicFiles[i].
    musicItems_[0] = AddItem(music, m, QStringLiteral("Ferral"), &T::FerralMusClick, true);
    musicItems_[1] = AddItem(music, m, QStringLiteral("Gokuraku"), &T::GokurakuMusClick, true);
    musicItems_[2] = AddItem(music, m, QStringLiteral("Vantro"), &T::VantroMusClick, true);
    musicItems_[3] = AddItem(music, m, QStringLiteral("Gisors"), &T::GisorsMusClick, true);
    musicItems_[0]->setChecked(true);

    QMenu* help = mainMenu_->addMenu(QStringLiteral("&Help"));
    const QString hp = QStringLiteral("&Help");
    QAction* scores = help->addAction(QStringLiteral("Hall of fame"));
    connect(scores, &QAction::triggered, this, [this] { ShowScores(false); });
    items_[hp + "/Hall of fame"] = scores;
    help->addSeparator();
    AddItem(help, hp, QStringLiteral("&Contents"), &T::HelpClick);
    AddItem(help, hp, QStringLiteral("&About..."), &T::About1Click, false, QKeySequence(Qt::CTRL | Qt::Key_A));

    // The editor's menu bar: "Exit" with its three ways out.
    for (QAction* item : BuildEditorMenu(*editorMenu_, [this](EditorExit which) { game_.SaveandexitClick(which); }))
        items_["Exit/" + item->text()] = item;
}

// Makes a group of checkable items behave like radio buttons. A null pointer, or an item outside
// the group, leaves the whole group unchecked. No handler runs, since setChecked does not emit
// triggered.
void TTilmorra::CheckOnly(std::initializer_list<QAction*> group, QAction* checked)
{
    for (QAction* item : group)
        item->setChecked(item == checked);
}

// Reports a failed load in a message box and returns false. The tileset handlers ignore the result
// and go on to redraw, so they depend on image keeping its old content after a failure; the test
// with the missing ivory tiles checks this.
bool TTilmorra::LoadPictureOrSay(const QString& path, QImage& image)
{
    QString error;
    if (plat::loadPicture(path, image, &error))
        return true;
    plat::showMessage(this, QString::fromLatin1(kApplicationTitle), error, plat::MessageIcon::Information);
    return false;
}

void TTilmorra::Exit1Click() { close(); }

// The order counts: the hover is removed while drawing_.HighlightMode still has the old value,
// then the hover state is cleared, and the new mode is set last.
void TTilmorra::SetHighlightMode(int mode, QAction* item)
{
    RemoveHover();
    // Forget the hover too: a frame saved in one mode must not be put back in another.
    drawing_.HoverShown = false;
    // Zero means no tile, since tiles are numbered from 1.
    drawing_.HoverTile = drawing_.PrevHoverTile = 0;
    drawing_.HighlightMode = mode;
    CheckOnly({highlightNone_, highlightRect_, highlightColor_}, item);
}

// The mode numbers are 0 for none, 1 for the rectangle and 2 for the colour, and each must be
// passed with its own menu item.
void TTilmorra::Highlight1Click() { SetHighlightMode(0, highlightNone_); }
void TTilmorra::Highlight2Click() { SetHighlightMode(1, highlightRect_); }

void TTilmorra::Highlight3Click() { SetHighlightMode(2, highlightColor_); }
void TTilmorra::InvertClick() { invert_->setChecked(!invert_->isChecked()); }

// Replaces the tiles and leaves the background alone, so after a theme its background stays until
// another one is chosen. The marks move before the load, so they show the choice even if the
// picture is missing and the old tiles remain.
void TTilmorra::Tilmorra1Click()
{
    CheckOnly({tilesDisk_, tilesClassic_, tilesIvory_}, tilesClassic_);
    useTheme_->setChecked(false);
    LoadPictureOrSay(DataFile(QStringLiteral("ti-china.bmp")), drawing_.PaiBuffer);
    ChangeTexture();
    FullRedraw();
}

void TTilmorra::Tilmorra2Click()
{
    CheckOnly({tilesDisk_, tilesClassic_, tilesIvory_}, tilesIvory_);
    useTheme_->setChecked(false);
    LoadPictureOrSay(DataFile(QStringLiteral("ti-ivory.bmp")), drawing_.PaiBuffer);
    ChangeTexture();
    FullRedraw();
}

// Puts the player's own tileset back without asking when another one was in use. The file dialog
// opens when this item is already checked, meaning the player wants a different file, or when no
// file is remembered yet.
void TTilmorra::Load1Click()
{
    if (tilesDisk_->isChecked() || LastLoadedTileset.isEmpty()) {
        OpenDialog.Filter = QStringLiteral("BMP Tileset files (*.bmp)|*.bmp");
        OpenDialog.MustExist = true;
        if (OpenDialog.Execute(this))
            LastLoadedTileset = OpenDialog.FileName;
    }
    // Cancelling the dialog keeps the remembered file, which is then loaded again. With no file,
    // or one that has since disappeared, the handler leaves before any mark or picture changes.
    if (LastLoadedTileset.isEmpty() || !QFileInfo::exists(LastLoadedTileset))
        return;
    CheckOnly({tilesDisk_, tilesClassic_, tilesIvory_}, tilesDisk_);
    useTheme_->setChecked(false);
    LoadPictureOrSay(LastLoadedTileset, drawing_.PaiBuffer);
    ChangeTexture();
    FullRedraw();
}

// Shared by the background choices that come from a file. If the load fails, the current
// background is kept and merely drawn again. WorkBitmap is a member that the next load overwrites,
// so nothing should rely on its content later.
void TTilmorra::NouveauFond(const QString& file)
{
    useTheme_->setChecked(false);
    if (LoadPictureOrSay(file, WorkBitmap))
        drawing_.SetBackground(WorkBitmap);
    drawing_.BackgroundToBuffer();
    FullRedraw();
}

void TTilmorra::Kanji1Click()
{
    CheckOnly({bkDisk_, bkNone_, bkChina_, bkSky_}, bkChina_);
    NouveauFond(DataFile(QStringLiteral("bk-china.bmp")));
}

void TTilmorra::Dragons1Click()
{
    CheckOnly({bkDisk_, bkNone_, bkChina_, bkSky_}, bkSky_);
    NouveauFond(DataFile(QStringLiteral("bk-skywa.bmp")));
}

// The plain background needs no picture, so it does not go through NouveauFond.
void TTilmorra::None1Click()
{
    CheckOnly({bkDisk_, bkNone_, bkChina_, bkSky_}, bkNone_);
    drawing_.SetPlainBackground();
    drawing_.BackgroundToBuffer();
    FullRedraw();
}

// Follows the rule of Load1Click: a click on the checked item asks for another file, and a click
// on the unchecked one brings back the remembered file if there is one.
void TTilmorra::LoadBackgroundClick()
{
    if (bkDisk_->isChecked() || LastLoadedBackground.isEmpty()) {
        OpenDialog.Filter = QStringLiteral("BMP Background files (*.bmp)|*.bmp");
        OpenDialog.MustExist = true;
        if (OpenDialog.Execute(this))
            LastLoadedBackground = OpenDialog.FileName;
    }
    if (LastLoadedBackground.isEmpty() || !QFileInfo::exists(LastLoadedBackground))
        return;
    CheckOnly({bkDisk_, bkNone_, bkChina_, bkSky_}, bkDisk_);
    NouveauFond(LastLoadedBackground);
}

// Shows the file name without its folder, as in "Use Theme (chinese.bmp)". The item is still found
// under "Theme/Use Theme", because its key in items_ was fixed when the menu was built.
void TTilmorra::UpdateThemeCaption()
{
    useTheme_->setText(QStringLiteral("Use Theme (") + withoutDirectory(LastLoadedTheme) + ")");
}

void TTilmorra::LoadThemeClick()
{
    OpenDialog.Filter = QStringLiteral("BMP Theme files (*.bmp)|*.bmp");
    OpenDialog.MustExist = true;
    if (!OpenDialog.Execute(this) || !QFileInfo::exists(OpenDialog.FileName))
        return;
    // Loading into a local image first means that a damaged file changes nothing: the remembered
    // theme, the tiles and the background all stay.
    QImage theme;
    if (!LoadPictureOrSay(OpenDialog.FileName, theme))
        return;
    LastLoadedTheme = OpenDialog.FileName;
    drawing_.PaiBuffer = theme;
    FullRedraw();
    // The hall of fame panel is cut from the theme picture before ShowPanelHOF runs further down,
    // because the names go on top of it.
    SaveHof = BoardDrawing::ThemePanel(theme);
    hofBox_->update();
    drawing_.SetThemeBackground(theme);
    drawing_.BackgroundToBuffer();
    useTheme_->setChecked(true);
    ShowPanelHOF(); // the names again, on the new theme's panel
    ChangeTexture();
    FullRedraw();
    UpdateThemeCaption();
}

// With internalCall true the mark is taken as it stands and merely put into effect. With false the
// call comes from a click, and the mark is flipped first.
void TTilmorra::UseThemeClick(bool internalCall)
{
    if (!internalCall)
        useTheme_->setChecked(!useTheme_->isChecked());
    if (useTheme_->isChecked()) {
        QImage theme;
        // The picture is read again from LastLoadedTheme each time the theme is switched on, so a
        // file removed since then ends in the fallback below.
        if (LoadPictureOrSay(LastLoadedTheme, theme)) {
            drawing_.PaiBuffer = theme;
            drawing_.SetThemeBackground(theme);
            drawing_.BackgroundToBuffer();
            // Unlike LoadThemeClick, this path does not draw the hall of fame panel itself but
            // sets this flag.
            HallPanelDirty = true;
            ChangeTexture();
            FullRedraw();
        } else {
            // Without its picture the theme cannot be used: back to the checked tileset and background.
            useTheme_->setChecked(false);
            ActiveTilesetBackground();
        }
    } else {
        ActiveTilesetBackground();
    }
    UpdateThemeCaption();
}

// Restores the checked background and then the checked tileset by calling their own click
// handlers. Both callers have the theme mark off by this point, so the handlers clearing it again
// changes nothing.
void TTilmorra::ActiveTilesetBackground()
{
    if (bkDisk_->isChecked()) {
        // Unchecked first on purpose: LoadBackgroundClick opens the file dialog when its item is
        // checked. With the mark off and a path remembered, it reloads that file silently and sets
        // the mark again. The tileset below uses the same step with Load1Click.
        bkDisk_->setChecked(false);
        LoadBackgroundClick();
    } else if (bkChina_->isChecked()) {
        Kanji1Click();
    } else if (bkSky_->isChecked()) {
        Dragons1Click();
    } else {
        None1Click();
    }
    if (tilesDisk_->isChecked()) {
        tilesDisk_->setChecked(false);
        Load1Click();
    } else if (tilesClassic_->isChecked()) {
        Tilmorra1Click();
    } else {
        // Ivory is also the fallback when no tileset item is checked, just as the plain background
        // is above.
        Tilmorra2Click();
    }
}

void TTilmorra::WarnMeClick()
{
    warnMe_->setChecked(!warnMe_->isChecked());
    // The game holds its own copy of this setting, so the two must change together.
    game_.NeverWarn = warnMe_->isChecked();
}

// Flips the mark and does not start or stop any music now.
void TTilmorra::StartMusicClick() { startMusic_->setChecked(!startMusic_->isChecked()); }
void TTilmorra::Res800Click() { res800_->setChecked(!res800_->isChecked()); }

void TTilmorra::StartupGameClick() { startupGame_->setChecked(!startupGame_->isChecked()); }
void TTilmorra::ShowTimeClick() { showTime_->setChecked(!showTime_->isChecked()); }

// KeyboardLayout is kept apart from the two marks because a stored value may match neither. A
// settings file with 5 leaves both items unchecked, and 5 is written back on closing; choosing an
// item here replaces it with 0 or 1.
void TTilmorra::QwertyClick()
{
    game_.SelectKeyboard(0);
    CheckOnly({qwerty_, azerty_}, qwerty_);
    KeyboardLayout = 0;
}

void TTilmorra::AzertyClick()
{
    game_.SelectKeyboard(1);
    CheckOnly({qwerty_, azerty_}, azerty_);
    KeyboardLayout = 1;
}

void TTilmorra::CoolMouseClick()
{
    coolMouse_->setChecked(!coolMouse_->isChecked());
    setCursor(coolMouse_->isChecked() ? techno_ : QCursor(Qt::ArrowCursor));
}

void TTilmorra::ConfigClick()
{
    // The dialog reports the name through the callback, so the result of exec is not looked at and
    // closing the dialog does not take a change back. The callback uses this window, which
    // outlives the dialog on the stack.
    TConfigu dialog(
        CurrentPlayerName,
        [this](const QString& name) {
            CurrentPlayerName = name;
            ShowPlayerName();
        },
        this);
    dialog.exec();
    Peindre();
}

void TTilmorra::HelpClick()
{
    // Declared before the dialog so that it is destroyed after it, as the dialog is given this
    // document. The text is loaded before the dialog is built, and without it the player gets the
    // message alone.
    QTextDocument notes;
    QString error;
    if (!plat::loadRtfFile(DataFile(QStringLiteral("tlx.rtf")), notes, &error)) {
        plat::showMessage(this, QString::fromLatin1(kApplicationTitle), error, plat::MessageIcon::Information);
        return;
    }
    TAide dialog(DrawTilesetPage(drawing_.Pai, drawing_.FacePos), notes, this);
    dialog.exec();
}

void TTilmorra::About1Click()
{
    TAboutBox dialog(this);
    dialog.exec();
}

} // namespace tilmorra
