// The main window TTilmorra: its paint box and side panel, construction, start-up, window size, close, drawing and the mouse.
#include "tilmorra_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

#include "canvas.h"
#include "display_mode.h"
#include "editor_panel.h"
#include "gradient_caption.h"
#include "ini_file.h"
#include "key_state.h"
#include "media_buttons.h"
#include "message_box.h"
#include "tilmorra_pictures.h"
#include "tilmorra_form_internal.h"

namespace tilmorra {

// The box keeps a reference to the image, not a copy, so each paint shows what the image holds at
// that moment. The image must therefore exist whenever the box paints.
TGameBox::TGameBox(TTilmorra& form, const QImage& screen, QWidget* parent)
    : QWidget(parent), form_(form), screen_(screen)
{
    setObjectName(QStringLiteral("Game"));
    // Without tracking, Qt sends move events only while a button is held, and the hover highlight
    // would not follow the mouse.
    setMouseTracking(true);
    // This promises Qt that paintEvent covers every pixel. The black fill there keeps the promise
    // where the picture is smaller than the box.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TGameBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.drawImage(0, 0, screen_);
}

// Picks act on the release of the button, not on the press. Positions are passed in the box's own
// pixels, before any board offset is taken off.
void TGameBox::mouseReleaseEvent(QMouseEvent* event) { form_.ButtonDown(event->button(), event->position().toPoint()); }
void TGameBox::mouseMoveEvent(QMouseEvent* event) { form_.FormMouseMove(event->position().toPoint()); }

// Holds a reference to the form's SaveHof. When ShowPanelHOF assigns a new picture to that same
// object, an update() is enough to show it.
THofBox::THofBox(const QImage& picture, QWidget* parent) : QWidget(parent), picture_(picture)
{
    setObjectName(QStringLiteral("HofBox"));
    setFixedWidth(kPanelWidth);
}

void THofBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.drawImage(0, 0, picture_);
}

// Either flag is enough, so a key that is no longer held still counts when the query reports it as
// pressed.
bool AsyncKeys::KeyDown(int virtualKey)
{
    const auto state = plat::AsyncKeyState::instance().query(virtualKey);
    return state.down || state.pressed;
}

// Members are built in their order of declaration: ticks_, random_ and keys_ come before game_,
// which takes them, and game_ before drawing_, which takes game_.BigWindow. Reordering them in the
// class would hand out objects not yet built.
TTilmorra::TTilmorra(Options options, QWidget* parent)
    : QMainWindow(parent), options_(std::move(options)), game_(*this, ticks_, random_, keys_), drawing_(game_.BigWindow)
{
    setObjectName(QStringLiteral("Tilmorra"));
    programDir_ = options_.ProgramDir.isEmpty() ? QCoreApplication::applicationDirPath() : options_.ProgramDir;
    // DataFile joins the directory and name without a separator, so "games" and "hof.bmp" would
    // become "gameshof.bmp" without this slash.
    if (!programDir_.endsWith('/'))
        programDir_ += '/';
    const QScreen* screen = QGuiApplication::primaryScreen();
    // A size above 0 in the options wins over the real screen; 1024 x 768 is used when there is no
    // screen to ask.
    screenWidth_ = options_.ScreenWidth > 0 ? options_.ScreenWidth : (screen ? screen->geometry().width() : 1024);
    screenHeight_ = options_.ScreenHeight > 0 ? options_.ScreenHeight : (screen ? screen->geometry().height() : 768);
    // The window has a fixed size: no maximise button. Without CustomizeWindowHint some window
    // managers add the buttons the flags leave out.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    drawing_.Hand1 = QImage(QString::fromLatin1(tilmorra_pictures::kHand1)).convertToFormat(QImage::Format_RGB32);
    drawing_.Hand2 = QImage(QString::fromLatin1(tilmorra_pictures::kHand2)).convertToFormat(QImage::Format_RGB32);
    drawing_.HandMask = QImage(QString::fromLatin1(tilmorra_pictures::kHandMask)).convertToFormat(QImage::Format_RGB32);
    const QImage filled(QString::fromLatin1(tilmorra_pictures::kFilled));
    // This picture is optional: when it does not load, drawing_.Filled keeps the value it had.
    if (!filled.isNull())
        drawing_.Filled = filled.convertToFormat(QImage::Format_RGB32);
    SaveHof = QImage(kPanelWidth, kPanelHeight, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the panel needs this fill before its first real
    // picture.
    SaveHof.fill(Qt::black);

    // The caption strip and the two menu bars (the editor's replaces the main one while editing).
    captionBar_ = new QWidget;
    auto* captionColumn = new QVBoxLayout(captionBar_);
    captionColumn->setContentsMargins(0, 0, 0, 0);
    captionColumn->setSpacing(0);
    caption_ = new plat::GradientCaption;
    caption_->setObjectName(QStringLiteral("MSOfficeCaption1"));
    caption_->setCompanyText(QStringLiteral("Tilmorra Master"));
    caption_->setCompanyFont(pixelFont(QStringLiteral("Arial"), 13, true, true));
    caption_->setCompanyColors(Qt::black, Qt::black);
    caption_->setApplicationName(QString::fromLatin1(kApplicationTitle));
    caption_->setCaption(QStringLiteral("Tilmorra Master "));
    caption_->setColor(QColor(128, 0, 0));
    captionColumn->addWidget(caption_);
    mainMenu_ = new QMenuBar;
    mainMenu_->setObjectName(QStringLiteral("MainMenu1"));
    // Keeps the menus inside the caption strip, where a platform with a global menu bar would
    // otherwise take them out of the window.
    mainMenu_->setNativeMenuBar(false);
    editorMenu_ = new QMenuBar;
    editorMenu_->setObjectName(QStringLiteral("EditorMenu"));
    editorMenu_->setNativeMenuBar(false);
    editorMenu_->hide();
    captionColumn->addWidget(mainMenu_);
    captionColumn->addWidget(editorMenu_);
    // QMainWindow has room for one menu widget, so the caption and both menu bars share this
    // container. FitWindow takes its height from the same container.
    setMenuWidget(captionBar_);
    BuildMenus();

    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Has to run before tools_ is added to the column below.
    BuildToolbar();
    editorPanel_ = new TEditorPanel(game_.EditorLevels, [this](int level) { game_.Level1Click(level); });
    column->addWidget(tools_);
    column->addWidget(editorPanel_);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    gameBox_ = new TGameBox(*this, drawing_.Screen, central);
    hofBox_ = new THofBox(SaveHof, central);
    // The stretch of 1 gives spare width to the board, while the side panel keeps its fixed width.
    row->addWidget(gameBox_, 1);
    row->addWidget(hofBox_);
    column->addLayout(row, 1);
    setCentralWidget(central);
    BuildStatusBar();

    // Temps is due every 10 ms, up to 100 times a second. The timer is only set up here; Init
    // starts it near its end.
    Timer.setTimerType(Qt::PreciseTimer);
    Timer.setInterval(10);
    connect(&Timer, &QTimer::timeout, this, &TTilmorra::Temps);
    // Comes last because Init uses the menus, toolbar and panels built above.
    Init();
}

// The timer and the music callback are cut off first so that neither calls into a form being taken
// apart. Child widgets are otherwise deleted by the base class, after members such as Media are
// gone, which is too late for mediaButtons_. Nothing is saved here; that is FormCloseQuery's work.
TTilmorra::~TTilmorra()
{
    Timer.stop();
    Media.setOnNotify(nullptr);
    // The player's buttons watch the player: they go first.
    delete mediaButtons_;
    mediaButtons_ = nullptr;
}

// Gives null for a path that is not in the table, so callers must check the result.
QAction* TTilmorra::Item(const QString& path) const
{
    const auto it = items_.find(path);
    return it == items_.end() ? nullptr : it->second;
}

QWidget* TTilmorra::GameBox() const { return gameBox_; }
QWidget* TTilmorra::HofBox() const { return hofBox_; }

QWidget* TTilmorra::Tools() const { return tools_; }
QWidget* TTilmorra::EditorPanel() const { return editorPanel_; }

QString TTilmorra::DataFile(const QString& name) const { return programDir_ + name; }

// The order of the steps matters: the settings set the check marks first, and later steps read
// those marks to choose the display mode, cursor, layout, theme and music.
void TTilmorra::Init()
{
    // 1. Black form; relative names resolve in the program's directory.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    centralWidget()->setAutoFillBackground(true);
    centralWidget()->setPalette(palette);
    // The toolbar and the editor panel keep the ordinary button face.
    QPalette face = QApplication::palette();
    for (auto role : {QPalette::Window, QPalette::WindowText, QPalette::Button, QPalette::ButtonText, QPalette::Base,
                      QPalette::Text})
        face.setColor(role, face.color(role)); // set, not inherited from the black form
    for (QWidget* panel : {tools_, static_cast<QWidget*>(editorPanel_)}) {
        panel->setAutoFillBackground(true);
        panel->setPalette(face);
    }
    // From here on, relative file names, including any remembered in the settings and checked in
    // step 7, are looked up in this directory.
    QDir::setCurrent(programDir_);

    // 2. The side panel's picture, the panel hidden, the board 704 wide.
    if (QFileInfo::exists(DataFile(QStringLiteral("hof.bmp"))))
        LoadPictureOrSay(DataFile(QStringLiteral("hof.bmp")), HofPic);
    hofBox_->hide();
    gameBox_->setMinimumSize(kBufferWidth, kBufferHeight);

    // 4. No game yet; the clip is the whole board.
    game_.ResetStartUpState();
    drawing_.ClipRect = kWholeBoard;

    // 5. The settings, in the table order.
    iniFile_ = std::make_unique<plat::IniFile>(s(DataFile(QString::fromLatin1(kSettingsFileName))));
    const TlxSettings set = ReadSettings(*iniFile_, s(programDir_));
    drawing_.HighlightMode = set.Highlight;
    invert_->setChecked(set.Invert);
    showMoves_->setChecked(set.ShowMoves);
    playMusic_->setChecked(set.PlayMusic);
    PlaySounds = set.PlaySounds;
    CurrentPlayerName = q(set.CurrentPlayer1);
    res800_->setChecked(set.SetRes800);
    startupGame_->setChecked(set.StartDirectly);
    LastLoadedTileset = q(set.LastLoadedTileset);
    LastLoadedBackground = q(set.LastLoadedBackground);
    LastLoadedTheme = q(set.LastLoadedTheme);
    KeyboardLayout = set.KeyboardLayout;
    startMusic_->setChecked(set.StartMusic);
    coolMouse_->setChecked(set.CoolMouse);
    useTheme_->setChecked(set.UseTheme);
    showTime_->setChecked(set.ShowTime);
    enableHall_->setChecked(set.EnableHall);
    // The game's part (warning, layout and its file, two-player keys) in one call.
    game_.ApplySettings(set);

    // 6. The hall of fame's 50 rows.
    IniKeyValueStore store(*iniFile_);
    game_.Hall.Read(store);

    // 7. Remembered files that are gone are forgotten (the theme is not checked; the game forgets
    // its layout file itself).
    if (!QFileInfo::exists(LastLoadedTileset))
        LastLoadedTileset.clear();
    if (!QFileInfo::exists(LastLoadedBackground))
        LastLoadedBackground.clear();

    // 8. The two-player keys' check marks (the game took the keys with the settings).
    qwerty_->setChecked(KeyboardLayout == 0);
    azerty_->setChecked(KeyboardLayout == 1);
    plat::AsyncKeyState::instance(); // its filter watches the keys from now on

    // 9. 800 x 600 when asked and possible.
    if (res800_->isChecked() && !(screenWidth_ == 800 && screenHeight_ == 600) && plat::testDisplayMode(800, 600) &&
        plat::setDisplayMode(800, 600)) {
        DisplayModeChanged = true;
        screenWidth_ = 800;
        screenHeight_ = 600;
    }

    // 10. Player name, highlight and warning checks, the music player.
    ShowPlayerName();
    highlightNone_->setChecked(drawing_.HighlightMode == 0);
    highlightRect_->setChecked(drawing_.HighlightMode == 1);
    highlightColor_->setChecked(drawing_.HighlightMode == 2);
    warnMe_->setChecked(game_.NeverWarn);
    mediaButtons_->show();
    Media.setNotify(true);
    // The callback holds a bare pointer to the form, so it must be cleared before the form goes.
    Media.setOnNotify([this] { MediaNotify(); });

    // 11. The "TECHNO" cursor.
    techno_ = QCursor(QPixmap(QString::fromLatin1(tilmorra_pictures::kTechnoCursor)),
                      tilmorra_pictures::kTechnoCursorHotX, tilmorra_pictures::kTechnoCursorHotY);
    setCursor(coolMouse_->isChecked() ? techno_ : QCursor(Qt::ArrowCursor));

    // 12. The window: the small screen's, or the large one with the board offset.
    if (screenWidth_ == 640) {
        tools_->hide();
        mediaButtons_->hide();
        game_.BigWindow = false;
        setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
        gameBox_->setMinimumSize(0, 0);
        move(0, 0);
        resize(640, 480);
    } else {
        game_.BigWindow = true;
        FitWindow();
        // On a 1024 x 768 screen this gives (1024 - 710) / 2 = 157 and (768 - 596) / 2 = 86.
        move((screenWidth_ - 710) / 2, (screenHeight_ - 596) / 2);
    }

    // 14. The form's state (the game's was reset at step 4).
    HallPanelDirty = false;
    drawing_.HoverShown = false;
    // Tile 0 stands for no tile, as hits from TileAt are above 0.
    drawing_.HoverTile = drawing_.PrevHoverTile = 0;
    WorkBitmap = QImage();

    // 15. The side panel when it was shown last time.
    if (set.ShowHallOfFame)
        ShowHallPanel();

    // 16. Check marks of layout, background and tileset.
    SetLayoutCheck(game_.BoardNumber);
    bkSky_->setChecked(set.Background == kBackgroundSkyWatcher);
    bkChina_->setChecked(set.Background == kBackgroundChina);
    bkNone_->setChecked(set.Background == kBackgroundNone);
    bkDisk_->setChecked(set.Background == kBackgroundDisk);
    tilesDisk_->setChecked(set.Tileset == kTilesetDisk);
    tilesClassic_->setChecked(set.Tileset == kTilesetClassic);
    tilesIvory_->setChecked(set.Tileset == kTilesetIvory);

    // 17. An external layout is read again without a dialog.
    if (layoutExternal_->isChecked()) {
        // The mark is cleared first, so what it shows afterwards is what the load made of it.
        layoutExternal_->setChecked(false);
        game_.LoadlayoutClick(true);
    }

    // 18. The theme, or the background and tileset.
    UpdateThemeCaption();
    if (useTheme_->isChecked())
        UseThemeClick(true);
    else
        ActiveTilesetBackground();

    // 19. - 21. The timer, a first deal, the music.
    game_.TwoPlayerMode = false;
    Timer.start();
    if (startupGame_->isChecked())
        game_.BeginGame();
    // Set before the file is opened, so a silent run is silent from the start. The first tune is
    // opened even when it is not played, and starts only if both music marks are set.
    Media.setAudioEnabled(options_.Audio);
    Media.open(DataFile(QString::fromLatin1(kMusicFiles[0])));
    if (startMusic_->isChecked() && playMusic_->isChecked())
        Media.play();
}

// Recomputes the fixed window size from the parts now shown, so it must be called after each
// change to the side panel, toolbar or editor panel. In the small window it does nothing.
void TTilmorra::FitWindow()
{
    if (!game_.BigWindow)
        return;
    // The editor panel and the toolbar take turns; the game's editor flag changes only after the
    // panels have been swapped, so ask the panels themselves.
    const bool panelShown = editorPanel_->isVisibleTo(this) || tools_->isVisibleTo(this);
    const int width = kBufferWidth + (showHall_->isChecked() ? kPanelWidth : 0);
    const int height = captionBar_->sizeHint().height() + (panelShown ? kToolbarHeight : 0) + kBufferHeight +
                       statusBar()->sizeHint().height();
    setFixedSize(width, height);
}

// Centres sideways only and keeps the height on the screen. With a screen of 1024 and a frame 724
// wide, x becomes 150.
void TTilmorra::CentreWindow() { move((screenWidth_ - frameGeometry().width()) / 2, y()); }

// Show events can come again, for instance after the window was minimised; FormShow then finds no
// splash and does nothing.
void TTilmorra::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    FormShow();
}

void TTilmorra::FormShow()
{
    // Freed here and now: a deferred delete posted from inside this event would wait for an event
    // loop level that the program's one loop never leaves, and the splash would keep the program alive.
    if (QWidget* splash = Splash.data()) {
        // Splash is emptied before the delete, so nothing reached from here can find the dying
        // widget through it.
        Splash = nullptr;
        splash->hide();
        delete splash;
    }
}

// The counterpart of step 5 in Init: a setting added to one must be added to the other, or it is
// lost between runs. The game adds its own part at the end.
TlxSettings TTilmorra::CollectSettings() const
{
    TlxSettings set;
    set.Highlight = drawing_.HighlightMode;
    set.Invert = invert_->isChecked();
    set.ShowMoves = showMoves_->isChecked();
    set.PlayMusic = playMusic_->isChecked();
    set.PlaySounds = PlaySounds;
    set.CurrentPlayer1 = s(CurrentPlayerName);
    // The first checked item wins. With none of the three checked the background is stored as the
    // disk one, and the tileset below falls back to ivory in the same way.
    set.Background = bkSky_->isChecked()     ? kBackgroundSkyWatcher
                     : bkChina_->isChecked() ? kBackgroundChina
                     : bkNone_->isChecked()  ? kBackgroundNone
                                             : kBackgroundDisk;
    set.SetRes800 = res800_->isChecked();
    set.StartDirectly = startupGame_->isChecked();
    set.Tileset = tilesDisk_->isChecked() ? kTilesetDisk : tilesClassic_->isChecked() ? kTilesetClassic : kTilesetIvory;
    set.LastLoadedTileset = s(LastLoadedTileset);
    set.LastLoadedBackground = s(LastLoadedBackground);
    set.LastLoadedTheme = s(LastLoadedTheme);
    set.KeyboardLayout = KeyboardLayout;
    set.StartMusic = startMusic_->isChecked();
    set.ShowHallOfFame = showHall_->isChecked();
    set.CoolMouse = coolMouse_->isChecked();
    set.UseTheme = useTheme_->isChecked();
    set.ShowTime = showTime_->isChecked();
    set.EnableHall = enableHall_->isChecked();
    game_.StoreSettings(set);
    return set;
}

void TTilmorra::FormCloseQuery()
{
    // A second pass would use iniFile_ after its release below, so only the first call does the
    // work.
    if (closed_)
        return;
    closed_ = true;
    if (playMusic_->isChecked()) {
        // The callback goes before the player closes, so closing cannot start MediaNotify on a
        // form that is shutting down.
        Media.setOnNotify(nullptr);
        Media.close();
    }
    // No tick may change the game while its results are written or the error message is open.
    Timer.stop();
    WorkBitmap = QImage();
    WriteSettings(*iniFile_, CollectSettings());
    IniKeyValueStore store(*iniFile_);
    game_.Hall.Write(store);
    // Called after both the settings and the hall are handed over. A failure is reported but does
    // not keep the window open.
    if (!iniFile_->UpdateFile())
        plat::showMessage(this, QString::fromLatin1(kApplicationTitle),
                          QStringLiteral("The settings could not be saved: %1").arg(q(iniFile_->Error())),
                          plat::MessageIcon::Information);
    iniFile_.reset();
    if (DisplayModeChanged)
        plat::restoreDisplayMode();
}

// The close is never refused. Closed is emitted after the saving, so a listener may end the
// program at once.
void TTilmorra::closeEvent(QCloseEvent* event)
{
    FormCloseQuery();
    event->accept();
    emit Closed();
}

// Draws the board again, but the side panel is only repainted from its saved picture.
void TTilmorra::Peindre()
{
    FullRedraw();
    if (showHall_->isChecked())
        hofBox_->update();
}

void TTilmorra::ChangeTexture() { drawing_.ChangeTexture(); }

// Draws within the ClipRect the caller has set: FullRedraw sets the whole board, RedrawTile and
// RedrawCursorArea a small part. The call can also end the game, so it is more than a paint.
void TTilmorra::Redraw()
{
    // The flag is not cleared here, so the panel is rebuilt with each redraw until something such
    // as ButtonDown resets it.
    if (HallPanelDirty)
        ShowPanelHOF();
    // Must come before Finished is read, so that the redraw after the last tiles leave can itself
    // lead to the end of the game.
    game_.MarkFinishedIfEmpty();
    if (game_.BoardHidden()) {
        drawing_.HideBoard();
        gameBox_->update();
        // The hidden board is put up before the end is announced, and EndShown, once set, keeps
        // later redraws from announcing it again.
        if (game_.Finished && !game_.EndShown)
            game_.EndOfGame();
        return;
    }
    DrawRequest request;
    request.board = &game_;
    request.highlights = {game_.Picks, game_.HintPair, game_.HighlightedTile, invert_->isChecked()};
    request.topLevel = game_.TopDrawnLevel();
    request.editor = game_.EditorMode;
    request.twoPlayer = game_.ShowsHands();
    request.cursors = game_.CursorPos;
    drawing_.DrawBoard(request);
    // The box paints from Screen, so the copy comes before the update. The update only queues a
    // paint, and several redraws in a row may appear as one.
    drawing_.CopyToScreen();
    gameBox_->update();
}

void TTilmorra::FullRedraw()
{
    drawing_.ClipRect = kWholeBoard;
    Redraw();
}

void TTilmorra::RedrawTile(int n)
{
    // The range is tested before the array is read, and tile 0, meaning none, stops here.
    if (n < 1 || n > kTileCount || !game_.TilePos[n].OnBoard())
        return;
    const TileCell& p = game_.TilePos[n];
    drawing_.ClipRect = drawing_.TileRect(p.x, p.y, p.level);
    Redraw();
    // The clip is put back so that a later plain Redraw is not limited to this tile.
    drawing_.ClipRect = kWholeBoard;
}

void TTilmorra::DrawBackgroundToBuffer() { drawing_.BackgroundToBuffer(); }

void TTilmorra::HideBoard()
{
    drawing_.HideBoard();
    gameBox_->update();
}

// Shows the current picture without waiting for the event loop. Queued mouse, key and timer events
// run here too, so the caller's state must be consistent before the call.
void TTilmorra::RepaintAndProcessMessages()
{
    repaint();
    QCoreApplication::processEvents();
}

void TTilmorra::ButtonDown(Qt::MouseButton button, QPoint point)
{
    HallPanelDirty = false;
    // A button that is neither left nor right counts as the middle one.
    const MouseButton which = button == Qt::RightButton  ? MouseButton::Right
                              : button == Qt::LeftButton ? MouseButton::Left
                                                         : MouseButton::Middle;
    game_.ButtonDown(which, point.x(), point.y());
}

// Mode 1 puts back the pixels saved under the frame; mode 2 redraws the tile without its colour.
// HoverShown is left as it is, and the caller sets it afterwards.
void TTilmorra::RemoveHover()
{
    if (drawing_.HighlightMode == 1) {
        if (drawing_.HoverShown) {
            drawing_.RestoreHoverPatch();
            gameBox_->update();
        }
    } else if (drawing_.HighlightMode == 2) {
        const int old = game_.HighlightedTile;
        // Cleared before the redraw, because Redraw passes HighlightedTile on and would colour the
        // tile again.
        game_.HighlightedTile = 0;
        if (old)
            RedrawTile(old);
    }
}

void TTilmorra::FormMouseMove(QPoint point)
{
    if (drawing_.HighlightMode == 0 || game_.TwoPlayerMode || game_.EditorMode || game_.BoardHidden())
        return;
    int x = point.x(), y = point.y();
    if (game_.BigWindow) {
        x -= kBigWindowDx;
        y -= kBigWindowDy;
    }
    // Must come before the division, which rounds towards zero: y = -10 would give row 0 and pass
    // the test below.
    if (x < 0 || y < 0)
        return;
    // Cells are 20 x 25 pixels, so (45, 60) gives column 2, row 2. Columns 1 to 33 and rows 0 to
    // 19 accept x from 20 to 679 and y from 0 to 499. A point outside returns early and leaves the
    // present highlight.
    const int cx = x / 20, cy = y / 25;
    if (cx < 1 || cx > 33 || cy < 0 || cy > 19)
        return;
    drawing_.PrevHoverTile = drawing_.HoverTile;
    const int t = drawing_.TileAt(x, y);
    if (t > 0) {
        drawing_.HoverTile = t;
        // Moving within one tile needs no drawing. Going from tile 12 to 15 gives a previous tile
        // of 12 and a new one of 15, and the code goes on.
        if (t == drawing_.PrevHoverTile)
            return;
        // The old highlight must go before the new patch is saved, or the saved pixels could
        // contain part of the old frame. It also has to read HoverShown before the next line sets
        // it.
        RemoveHover();
        drawing_.HoverShown = true;
        if (drawing_.HighlightMode == 1) {
            const TileCell& p = game_.TilePos[t];
            drawing_.HoverRect = QRect(drawing_.FaceCorner(p.x, p.y, p.level), QSize(kTileWidth, kTileHeight));
            // Saved before the frame is drawn, so RemoveHover can bring back the clean picture.
            drawing_.SaveHoverPatch();
            drawing_.DrawHoverFrame();
            gameBox_->update();
        } else {
            game_.HighlightedTile = static_cast<std::uint8_t>(t);
            RedrawTile(t);
        }
    } else {
        RemoveHover();
        drawing_.HoverShown = false;
        // Forgetting the tile makes a return to it count as a change, so it is highlighted again.
        drawing_.HoverTile = drawing_.PrevHoverTile = 0;
    }
}

void TTilmorra::ShowMessage(const std::string& text, const std::string& caption)
{
    plat::showMessage(this, q(caption), q(text), plat::MessageIcon::Information);
}

bool TTilmorra::ShowMovesLeftChecked() { return showMoves_->isChecked(); }
void TTilmorra::SetShowMovesLeftChecked(bool checked) { showMoves_->setChecked(checked); }

bool TTilmorra::ShowTimeLeftChecked() { return showTime_->isChecked(); }
int TTilmorra::TileAt(int px, int py) { return drawing_.TileAt(px, py); }

void TTilmorra::ShowPlainMessage(const std::string& text)
{
    plat::showMessage(this, QString::fromLatin1(kApplicationTitle), q(text), plat::MessageIcon::None);
}

void TTilmorra::SetTimerEnabled(bool enabled)
{
    // Starting a running timer only begins its 10 ms interval anew.
    if (enabled)
        Timer.start();
    else
        Timer.stop();
}

void TTilmorra::RedrawCursorArea(const PixelRect& area)
{
    // Cleared before the redraw, so moving a cursor does not rebuild the side panel.
    HallPanelDirty = false;
    drawing_.ClipRect = plat::ltrb(area.Left, area.Top, area.Right, area.Bottom);
    Redraw();
    drawing_.ClipRect = kWholeBoard;
}

} // namespace tilmorra
