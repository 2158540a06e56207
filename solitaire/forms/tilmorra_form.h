// The main window TTilmorra: menus, toolbar, status bar, the board's paint box, music, start-up and close.
// Defined by topic: tilmorra_form.cpp (construction, start-up, close, drawing, mouse),
// tilmorra_form_menus.cpp, tilmorra_form_toolbar.cpp (with the status bar), tilmorra_form_music.cpp,
// tilmorra_form_layouts.cpp (layouts and the editor) and tilmorra_form_hall.cpp (hall of fame).
#pragma once

#include <QCursor>
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <array>
#include <map>
#include <memory>
#include <string>

#include "board_drawing.h"
#include "file_dialog.h"
#include "midi_player.h"
#include "settings.h"
#include "tilmorra_game.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;

namespace plat {
class FlatButton;
class GradientCaption;
class IniFile;
class MediaButtons;
} // namespace plat

namespace tilmorra {

class TEditorPanel;
class TTilmorra;

// The paint box Game: shows the screen picture of the board drawing and passes the mouse on.
class TGameBox : public QWidget {
    Q_OBJECT
public:
    TGameBox(TTilmorra& form, const QImage& screen, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    TTilmorra& form_;
    const QImage& screen_;
};

// The side panel HofBox: shows its saved picture.
class THofBox : public QWidget {
    Q_OBJECT
public:
    THofBox(const QImage& picture, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const QImage& picture_;
};

// The two-player keys from the application's key table.
class AsyncKeys final : public KeyStateSource {
public:
    bool KeyDown(int virtualKey) override;
};

class TTilmorra : public QMainWindow, public ModesView {
    Q_OBJECT
public:
    struct Options {
        QString ProgramDir;  // where the data files and "Tlx.ini" are; the executable's directory
        int ScreenWidth = 0; // 0: the real screen's
        int ScreenHeight = 0;
        bool Audio = true; // false keeps the music player silent (tests)
    };

    // Builds the form and runs Init.
    explicit TTilmorra(Options options, QWidget* parent = nullptr);
    ~TTilmorra() override;

signals:
    // The window has closed and written its settings: the program ends.
    void Closed();

public:
    // The splash form, freed when the main form is first shown.
    QPointer<QWidget> Splash;

    // --- state the Parts name ---
    TilmorraGame& Game() { return game_; }
    BoardDrawing& Drawing() { return drawing_; }
    plat::MidiPlayer Media;
    QTimer Timer;
    plat::OpenDialog OpenDialog;
    QString CurrentPlayerName;
    bool HallPanelDirty = false;
    bool DisplayModeChanged = false;
    bool PlaySounds = true;
    int KeyboardLayout = 0;
    QString LastLoadedTileset, LastLoadedBackground, LastLoadedTheme;
    QImage SaveHof, HofPic, WorkBitmap;

    // A menu item by its caption path, e.g. "Options/&Configuration/Play music" (tests, hooks).
    QAction* Item(const QString& path) const;
    QString StatusText(int panel) const;
    QWidget* GameBox() const;
    QWidget* HofBox() const;
    QWidget* Tools() const;
    QWidget* EditorPanel() const;
    QMenuBar* MainMenu1() const { return mainMenu_; }
    QMenuBar* EditorMenu() const { return editorMenu_; }
    plat::FlatButton* Button(const QString& objectName) const;

    // --- handlers ---
    void Init();
    void FormShow();
    // Writes the settings and the hall of fame; the window always closes.
    void FormCloseQuery();
    void Exit1Click();
    void Peindre();
    void Temps();
    void MediaNotify();
    // The mouse on the paint box, in its client coordinates.
    void ButtonDown(Qt::MouseButton button, QPoint point);
    void FormMouseMove(QPoint point);

    void Redraw();
    void ChangeTexture();
    void Load1Click();
    void Tilmorra1Click();
    void Tilmorra2Click();
    void LoadBackgroundClick();
    void None1Click();
    void Kanji1Click();
    void Dragons1Click();
    void NouveauFond(const QString& file);
    void LoadThemeClick();
    // internalCall: applied at start-up, keeping the stored check.
    void UseThemeClick(bool internalCall = false);
    void ActiveTilesetBackground();
    void Highlight1Click();
    void Highlight2Click();
    void Highlight3Click();
    void InvertClick();

    void EnableHallClick();
    void WarnMeClick();
    void StartMusicClick();
    void Res800Click();
    void StartupGameClick();
    void PlayMusicClick();
    void QwertyClick();
    void AzertyClick();
    void ConfigClick();
    void CoolMouseClick();
    void ShowTimeClick();
    void Toolbar1Click();
    void ShowHallPanel();
    void SelectedMusic(const QString& file);
    void FerralMusClick();
    void GokurakuMusClick();
    void VantroMusClick();
    void GisorsMusClick();
    void HelpClick();
    void About1Click();
    // The hall-of-fame dialog: the current layout's rows to browse, or after an entry (afterEntry)
    // the rank reached.
    void ShowScores(bool afterEntry = false);
    // SaveHof redrawn (art, and the names where the game shows them) and shown in HofBox.
    void ShowPanelHOF();

    // --- SolitaireView ---
    void FullRedraw() override;
    void RedrawTile(int n) override;
    void DrawBackgroundToBuffer() override;
    void HideBoard() override;
    void RepaintAndProcessMessages() override;
    void SetStatusText(int panel, const std::string& text) override;
    void SetPauseCaptions(bool paused) override;
    void ShowMessage(const std::string& text, const std::string& caption) override;
    bool ShowMovesLeftChecked() override;
    void SetShowMovesLeftChecked(bool checked) override;
    bool ShowTimeLeftChecked() override;
    bool EnableHallChecked() override;
    int TileAt(int px, int py) override;
    int HallRank10Time(int boardNumber) override;
    int AddHall(int boardNumber, int totalSeconds, int malus) override;
    void RedrawHallPanel() override;
    void ShowRankReached() override;

    // --- ModesView ---
    void ShowPlainMessage(const std::string& text) override;
    void SetTimerEnabled(bool enabled) override;
    void RedrawCursorArea(const PixelRect& area) override;
    void SetLayoutCheck(int boardNumber) override;
    bool AskLayoutFile(bool forSaving, std::string& path) override;
    TileCell CellAt(int px, int py) override;
    void EditorUiShown(bool shown, const std::string& name, int count) override;
    void SetEditorCount(int count) override;
    std::string EditorNameText() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildMenus();
    void BuildToolbar();
    void BuildStatusBar();
    QAction* AddItem(QMenu* menu, const QString& path, const QString& caption, void (TTilmorra::*handler)(),
                     bool checkable = false, const QKeySequence& shortcut = {});
    void CheckOnly(std::initializer_list<QAction*> group, QAction* checked);
    // A picture file into image; on failure an error box names the file and image keeps what it had.
    bool LoadPictureOrSay(const QString& path, QImage& image);
    QString DataFile(const QString& name) const;
    void RemoveHover();
    void SetHighlightMode(int mode, QAction* item);
    void FitWindow();
    void CentreWindow();
    // The player's name on its toolbar button, in a size that fits.
    void ShowPlayerName();
    TlxSettings CollectSettings() const;
    void UpdateThemeCaption();

    Options options_;
    QString programDir_; // ends with "/"
    int screenWidth_ = 0, screenHeight_ = 0;
    SystemTickSource ticks_;
    ClockSeededRandom random_;
    AsyncKeys keys_;
    TilmorraGame game_;
    BoardDrawing drawing_;
    std::unique_ptr<plat::IniFile> iniFile_;
    QCursor techno_;
    bool closed_ = false;

    QWidget* captionBar_ = nullptr;
    plat::GradientCaption* caption_ = nullptr;
    QMenuBar* mainMenu_ = nullptr;
    QMenuBar* editorMenu_ = nullptr;
    QWidget* tools_ = nullptr;
    TEditorPanel* editorPanel_ = nullptr;
    TGameBox* gameBox_ = nullptr;
    THofBox* hofBox_ = nullptr;
    plat::MediaButtons* mediaButtons_ = nullptr;
    plat::FlatButton* pauseButton_ = nullptr;
    plat::FlatButton* playerPanel_ = nullptr;
    std::array<QLabel*, 8> panels_{};
    std::map<QString, QAction*> items_;

    // Menu items the code reads or moves check marks on.
    QAction *pauseItem_ = nullptr, *enableHall_ = nullptr, *warnMe_ = nullptr, *startMusic_ = nullptr,
            *res800_ = nullptr, *startupGame_ = nullptr, *playMusic_ = nullptr, *qwerty_ = nullptr, *azerty_ = nullptr,
            *highlightNone_ = nullptr, *highlightRect_ = nullptr, *highlightColor_ = nullptr, *invert_ = nullptr,
            *coolMouse_ = nullptr, *showTime_ = nullptr, *showMoves_ = nullptr, *showHall_ = nullptr,
            *showToolbar_ = nullptr, *bkDisk_ = nullptr, *bkNone_ = nullptr, *bkChina_ = nullptr, *bkSky_ = nullptr,
            *tilesDisk_ = nullptr, *tilesClassic_ = nullptr, *tilesIvory_ = nullptr, *useTheme_ = nullptr,
            *layoutExternal_ = nullptr, *layoutArena_ = nullptr, *layoutTraditional_ = nullptr,
            *layoutDeepWell_ = nullptr, *layoutBeatle_ = nullptr;
    std::array<QAction*, 4> musicItems_{};
};

} // namespace tilmorra
