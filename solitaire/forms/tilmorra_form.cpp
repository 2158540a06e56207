// The main window TTilmorra: menus, toolbar, status bar, the board's paint box, music, start-up and close.
#include "tilmorra_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QTextDocument>
#include <QVBoxLayout>

#include "canvas.h"
#include "dialogs.h"
#include "display_mode.h"
#include "editor_panel.h"
#include "flat_button.h"
#include "gradient_caption.h"
#include "hall_panel.h"
#include "high_score_dialog.h"
#include "ini_file.h"
#include "key_state.h"
#include "media_buttons.h"
#include "message_box.h"
#include "rtf_reader.h"
#include "tilmorra_pictures.h"

namespace tilmorra {

namespace {

constexpr int kToolbarHeight = 35;
constexpr const char* kMusicFiles[4] = {"ferral.mid", "gokuraku.mid", "vantro.mid", "gisors.mid"};
constexpr const char* kMusicNames[4] = {"FERRAL", "GOKURAKU", "VANTRO", "GISORS"};

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& q) { return q.toStdString(); }

QFont pixelFont(const QString& family, int pixels, bool bold = false, bool italic = false) {
  QFont font(family);
  font.setPixelSize(pixels);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

QString withoutDirectory(const QString& path) { return QFileInfo(path).fileName(); }

}  // namespace

// --- the paint box and the side panel ---

TGameBox::TGameBox(TTilmorra& form, const QImage& screen, QWidget* parent)
    : QWidget(parent), form_(form), screen_(screen) {
  setObjectName(QStringLiteral("Game"));
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TGameBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  painter.drawImage(0, 0, screen_);
}

void TGameBox::mouseReleaseEvent(QMouseEvent* event) { form_.ButtonDown(event->button(), event->position().toPoint()); }

void TGameBox::mouseMoveEvent(QMouseEvent* event) { form_.FormMouseMove(event->position().toPoint()); }

THofBox::THofBox(const QImage& picture, QWidget* parent) : QWidget(parent), picture_(picture) {
  setObjectName(QStringLiteral("HofBox"));
  setFixedWidth(kPanelWidth);
}

void THofBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  painter.drawImage(0, 0, picture_);
}

bool AsyncKeys::KeyDown(int virtualKey) {
  const auto state = plat::AsyncKeyState::instance().query(virtualKey);
  return state.down || state.pressed;
}

// --- construction ---

TTilmorra::TTilmorra(Options options, QWidget* parent)
    : QMainWindow(parent), options_(std::move(options)), game_(*this, ticks_, random_, keys_) {
  setObjectName(QStringLiteral("Tilmorra"));
  programDir_ = options_.ProgramDir.isEmpty() ? QCoreApplication::applicationDirPath() : options_.ProgramDir;
  if (!programDir_.endsWith('/')) programDir_ += '/';
  const QScreen* screen = QGuiApplication::primaryScreen();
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
  if (!filled.isNull()) drawing_.Filled = filled.convertToFormat(QImage::Format_RGB32);
  SaveHof = QImage(kPanelWidth, kPanelHeight, QImage::Format_RGB32);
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
  mainMenu_->setNativeMenuBar(false);
  editorMenu_ = new QMenuBar;
  editorMenu_->setObjectName(QStringLiteral("EditorMenu"));
  editorMenu_->setNativeMenuBar(false);
  editorMenu_->hide();
  captionColumn->addWidget(mainMenu_);
  captionColumn->addWidget(editorMenu_);
  setMenuWidget(captionBar_);
  BuildMenus();

  auto* central = new QWidget;
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  BuildToolbar();
  editorPanel_ = new TEditorPanel(game_.EditorLevels, [this](int level) { game_.Level1Click(level); });
  column->addWidget(tools_);
  column->addWidget(editorPanel_);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  gameBox_ = new TGameBox(*this, drawing_.Screen, central);
  hofBox_ = new THofBox(SaveHof, central);
  row->addWidget(gameBox_, 1);
  row->addWidget(hofBox_);
  column->addLayout(row, 1);
  setCentralWidget(central);
  BuildStatusBar();

  Timer.setTimerType(Qt::PreciseTimer);
  Timer.setInterval(10);
  connect(&Timer, &QTimer::timeout, this, &TTilmorra::Temps);
  Init();
}

TTilmorra::~TTilmorra() {
  Timer.stop();
  Media.setOnNotify(nullptr);
  // The player's buttons watch the player: they go first.
  delete mediaButtons_;
  mediaButtons_ = nullptr;
}

QAction* TTilmorra::AddItem(QMenu* menu, const QString& path, const QString& caption, void (TTilmorra::*handler)(),
                            bool checkable, const QKeySequence& shortcut) {
  QAction* item = menu->addAction(caption);
  item->setCheckable(checkable);
  if (!shortcut.isEmpty()) {
    item->setShortcut(shortcut);
    item->setShortcutContext(Qt::WindowShortcut);
  }
  // Handlers see the check mark as it was before the click and set it themselves.
  connect(item, &QAction::triggered, this, [this, item, handler] {
    if (item->isCheckable()) item->setChecked(!item->isChecked());
    if (handler) (this->*handler)();
  });
  items_[path + "/" + caption] = item;
  return item;
}

void TTilmorra::BuildMenus() {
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
  AddItem(file, f, QStringLiteral("E&xit"), &T::Exit1Click, false, QKeySequence(Qt::CTRL | Qt::Key_C));

  QMenu* play = mainMenu_->addMenu(QStringLiteral("&Play"));
  const QString p = QStringLiteral("&Play");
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
  items_[p + "/&Continue"] = pauseItem_;

  QMenu* options = mainMenu_->addMenu(QStringLiteral("Options"));
  const QString o = QStringLiteral("Options");
  QMenu* config = options->addMenu(QStringLiteral("&Configuration"));
  const QString c = o + "/&Configuration";
  enableHall_ = AddItem(config, c, QStringLiteral("Enable time tracking for the Hall of fame"), &T::EnableHallClick, true);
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
  connect(useTheme_, &QAction::triggered, this, [this] {
    useTheme_->setChecked(!useTheme_->isChecked());
    UseThemeClick(false);
  });
  items_[th + "/Use Theme"] = useTheme_;

  QMenu* layout = mainMenu_->addMenu(QStringLiteral("&Layout"));
  const QString l = QStringLiteral("&Layout");
  auto layoutItem = [&](const QString& caption, bool checkable, std::function<void()> run) {
    QAction* item = layout->addAction(caption);
    item->setCheckable(checkable);
    connect(item, &QAction::triggered, this, [item, run] {
      if (item->isCheckable()) item->setChecked(!item->isChecked());
      run();
    });
    items_[l + "/" + caption] = item;
    return item;
  };
  layoutExternal_ = layoutItem(QStringLiteral("External layout"), true, [this] { game_.LoadlayoutClick(); });
  layoutItem(QStringLiteral("Edit layout"), false, [this] { game_.Editlayout1Click(); });
  layout->addSeparator();
  layoutArena_ = layoutItem(QStringLiteral("Arena (Very easy)"), true, [this] { game_.SelectTheater(); });
  layoutTraditional_ = layoutItem(QStringLiteral("Traditional (Normal)"), true, [this] { game_.SelectTraditional(); });
  layoutDeepWell_ = layoutItem(QStringLiteral("Deep Well (Hard)"), true, [this] { game_.SelectBlock(); });
  layoutBeatle_ = layoutItem(QStringLiteral("Beatle (Nightmare !)"), true, [this] { game_.SelectBeatle(); });
  layoutTraditional_->setChecked(true);

  QMenu* music = mainMenu_->addMenu(QStringLiteral("M&usic"));
  const QString m = QStringLiteral("M&usic");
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

void TTilmorra::BuildToolbar() {
  auto* tools = new QFrame;
  tools->setObjectName(QStringLiteral("Tools"));
  tools->setFrameShape(QFrame::Panel);
  tools->setFrameShadow(QFrame::Raised);
  tools->setLineWidth(2);
  tools->setFixedHeight(kToolbarHeight);
  tools_ = tools;
  for (int x : {35, 91, 147, 211, 283, 347, 427, 483, 539, 643, 691}) {
    auto* bevel = new QFrame(tools);
    bevel->setFrameShape(QFrame::VLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(x, 5, 2, 25);
  }
  struct ButtonDef {
    const char* name;
    int x, width;
    const char* caption;
    QColor color;
    std::function<void()> run;
  };
  const QColor navy(0, 0, 128), maroon(128, 0, 0);
  const ButtonDef buttons[] = {
      {"ExplorerButton1", 6, 26, "", navy, [this] { game_.NewGame(); }},
      {"ExplorerButton2", 40, 48, "Undo", navy, [this] { game_.Back(); }},
      {"ExplorerButton3", 96, 48, "Hint", navy, [this] { game_.Hint(); }},
      {"ShuffleButton", 152, 56, "Shuffle", navy, [this] { game_.Shuffle1Click(); }},
      {"PauseButton", 216, 64, "Pause", navy, [this] { game_.PauseClick(); }},
      {"PlayerPanel", 352, 72, "", Qt::white, [this] { ConfigClick(); }},
      {"HelpButton", 432, 48, "Help", maroon, [this] { HelpClick(); }},
      {"AboutButton", 488, 48, "About", maroon, [this] { About1Click(); }},
      {"HallFameButton", 544, 96, "Hall of Fame", maroon, [this] { ShowScores(false); }},
      {"ExitButton", 648, 41, "Exit", maroon, [this] { Exit1Click(); }},
  };
  for (const ButtonDef& def : buttons) {
    auto* button = new plat::FlatButton(QString::fromLatin1(def.caption), tools);
    button->setObjectName(QString::fromLatin1(def.name));
    button->setGeometry(def.x, 5, def.width, 25);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(pixelFont(QStringLiteral("Arial"), 13, true));
    button->setTextColor(def.color);
    connect(button, &QAbstractButton::clicked, this, [run = def.run] { run(); });
  }
  auto* newGame = Button(QStringLiteral("ExplorerButton1"));
  newGame->setPicture(QPixmap(QString::fromLatin1(tilmorra_pictures::kNewGame)));
  newGame->setToolTip(QStringLiteral("New game"));
  pauseButton_ = Button(QStringLiteral("PauseButton"));
  playerPanel_ = Button(QStringLiteral("PlayerPanel"));
  playerPanel_->setHoverTextColor(QColor(0, 255, 255));
  playerPanel_->setFaceColor(QColor(128, 128, 128));
  mediaButtons_ = new plat::MediaButtons(Media, tools);
  mediaButtons_->setObjectName(QStringLiteral("Media"));
  mediaButtons_->setGeometry(288, 5, 57, 25);
}

void TTilmorra::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("LigneStatus"));
  bar->setSizeGripEnabled(false);
  const int widths[8] = {70, 45, 80, 35, 50, 50, 55, 50};
  const char* labels[8] = {"Tiles left", "", "Moves left", "", "Time", "", "Status", ""};
  for (int i = 0; i < 8; ++i) {
    auto* panel = new QLabel(QString::fromLatin1(labels[i]));
    panel->setFont(pixelFont(QStringLiteral("Arial"), 13, true));
    panel->setAlignment(i == 7 ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter);
    if (i % 2 == 1) panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    if (i < 7) panel->setFixedWidth(widths[i]);
    else panel->setMinimumWidth(widths[i]);
    bar->addWidget(panel, i == 7 ? 1 : 0);
    panels_[i] = panel;
  }
}

// --- lookups ---

QAction* TTilmorra::Item(const QString& path) const {
  const auto it = items_.find(path);
  return it == items_.end() ? nullptr : it->second;
}

QString TTilmorra::StatusText(int panel) const { return panel >= 0 && panel < 8 ? panels_[panel]->text() : QString(); }
QWidget* TTilmorra::GameBox() const { return gameBox_; }
QWidget* TTilmorra::HofBox() const { return hofBox_; }
QWidget* TTilmorra::Tools() const { return tools_; }
QWidget* TTilmorra::EditorPanel() const { return editorPanel_; }
plat::FlatButton* TTilmorra::Button(const QString& objectName) const {
  return tools_->findChild<plat::FlatButton*>(objectName);
}

QString TTilmorra::DataFile(const QString& name) const { return programDir_ + name; }

void TTilmorra::CheckOnly(std::initializer_list<QAction*> group, QAction* checked) {
  for (QAction* item : group) item->setChecked(item == checked);
}

bool TTilmorra::LoadPictureOrSay(const QString& path, QImage& image) {
  QString error;
  if (plat::loadPicture(path, image, &error)) return true;
  plat::showMessage(this, QString::fromLatin1(kApplicationTitle), error, plat::MessageIcon::Information);
  return false;
}

// --- start-up ---

void TTilmorra::Init() {
  // 1. Black form; relative names resolve in the program's directory.
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::black);
  centralWidget()->setAutoFillBackground(true);
  centralWidget()->setPalette(palette);
  // The toolbar and the editor panel keep the ordinary button face.
  QPalette face = QApplication::palette();
  for (auto role : {QPalette::Window, QPalette::WindowText, QPalette::Button, QPalette::ButtonText, QPalette::Base,
                    QPalette::Text})
    face.setColor(role, face.color(role));  // set, not inherited from the black form
  for (QWidget* panel : {tools_, static_cast<QWidget*>(editorPanel_)}) {
    panel->setAutoFillBackground(true);
    panel->setPalette(face);
  }
  QDir::setCurrent(programDir_);

  // 2. The side panel's picture, the panel hidden, the board 704 wide.
  if (QFileInfo::exists(DataFile(QStringLiteral("hof.bmp")))) LoadPictureOrSay(DataFile(QStringLiteral("hof.bmp")), HofPic);
  hofBox_->hide();
  gameBox_->setMinimumSize(kBufferWidth, kBufferHeight);

  // 4. No game yet; the clip is the whole board.
  game_.Stopped = true;
  drawing_.ClipRect = kWholeBoard;

  // 5. The settings, in the table order.
  iniFile_ = std::make_unique<plat::IniFile>(s(DataFile(QString::fromLatin1(kSettingsFileName))));
  const TlxSettings set = ReadSettings(*iniFile_, s(programDir_));
  drawing_.HighlightMode = set.Highlight;
  invert_->setChecked(set.Invert);
  showMoves_->setChecked(set.ShowMoves);
  playMusic_->setChecked(set.PlayMusic);
  PlaySounds = set.PlaySounds;
  game_.NeverWarn = set.NeverWarn;
  CurrentPlayerName = q(set.CurrentPlayer1);
  game_.BoardNumber = set.BoardNumber;
  res800_->setChecked(set.SetRes800);
  startupGame_->setChecked(set.StartDirectly);
  LastLoadedTileset = q(set.LastLoadedTileset);
  game_.LastLoadedLayout = set.LastLoadedLayout;
  LastLoadedBackground = q(set.LastLoadedBackground);
  LastLoadedTheme = q(set.LastLoadedTheme);
  KeyboardLayout = set.KeyboardLayout;
  startMusic_->setChecked(set.StartMusic);
  coolMouse_->setChecked(set.CoolMouse);
  useTheme_->setChecked(set.UseTheme);
  showTime_->setChecked(set.ShowTime);
  enableHall_->setChecked(set.EnableHall);

  // 6. The hall of fame's 50 rows.
  IniKeyValueStore store(*iniFile_);
  game_.Hall.Read(store);

  // 7. Remembered files that are gone are forgotten (the theme is not checked).
  if (!QFileInfo::exists(LastLoadedTileset)) LastLoadedTileset.clear();
  if (!QFileInfo::exists(q(game_.LastLoadedLayout))) game_.LastLoadedLayout.clear();
  if (!QFileInfo::exists(LastLoadedBackground)) LastLoadedBackground.clear();

  // 8. The two-player keys.
  game_.SelectKeyboard(KeyboardLayout);
  qwerty_->setChecked(KeyboardLayout == 0);
  azerty_->setChecked(KeyboardLayout == 1);
  plat::AsyncKeyState::instance();  // its filter watches the keys from now on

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
  Media.setOnNotify([this] { MediaNotify(); });

  // 11. The "TECHNO" cursor.
  techno_ = QCursor(QPixmap(QString::fromLatin1(tilmorra_pictures::kTechnoCursor)), tilmorra_pictures::kTechnoCursorHotX,
                    tilmorra_pictures::kTechnoCursorHotY);
  setCursor(coolMouse_->isChecked() ? techno_ : QCursor(Qt::ArrowCursor));

  // 12. The window: the small screen's, or the large one with the board offset.
  if (screenWidth_ == 640) {
    tools_->hide();
    mediaButtons_->hide();
    drawing_.BigWindow = game_.BigWindow = false;
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    gameBox_->setMinimumSize(0, 0);
    move(0, 0);
    resize(640, 480);
  } else {
    drawing_.BigWindow = game_.BigWindow = true;
    FitWindow();
    move((screenWidth_ - 710) / 2, (screenHeight_ - 596) / 2);
  }

  // 14. Game state.
  HallPanelDirty = false;
  game_.Finished = game_.EditorMode = game_.TwoPlayerMode = game_.EndShown = game_.Paused = false;
  game_.Warned = false;
  drawing_.HoverShown = false;
  game_.ElapsedSeconds = game_.LastRank = 0;
  game_.PauseElapsed = 0;
  drawing_.HoverTile = drawing_.PrevHoverTile = 0;
  game_.HighlightedTile = 0;
  game_.TilesLeft = kTileCount;
  game_.LayoutName = "External Layout";
  WorkBitmap = QImage();

  // 15. The side panel when it was shown last time.
  if (set.ShowHallOfFame) ShowHallPanel();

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
    layoutExternal_->setChecked(false);
    game_.LoadlayoutClick(true);
  }

  // 18. The theme, or the background and tileset.
  UpdateThemeCaption();
  if (useTheme_->isChecked()) UseThemeClick(true);
  else ActiveTilesetBackground();

  // 19. - 21. The timer, a first deal, the music.
  game_.TwoPlayerMode = false;
  Timer.start();
  if (startupGame_->isChecked()) game_.BeginGame();
  Media.setAudioEnabled(options_.Audio);
  Media.open(DataFile(QString::fromLatin1(kMusicFiles[0])));
  if (startMusic_->isChecked() && playMusic_->isChecked()) Media.play();
}

void TTilmorra::FitWindow() {
  if (!drawing_.BigWindow) return;
  // The editor panel and the toolbar take turns; the game's editor flag changes only after the
  // panels have been swapped, so ask the panels themselves.
  const bool panelShown = editorPanel_->isVisibleTo(this) || tools_->isVisibleTo(this);
  const int width = kBufferWidth + (showHall_->isChecked() ? kPanelWidth : 0);
  const int height = captionBar_->sizeHint().height() + (panelShown ? kToolbarHeight : 0) + kBufferHeight +
                     statusBar()->sizeHint().height();
  setFixedSize(width, height);
}

void TTilmorra::ShowPlayerName() {
  playerPanel_->setText(CurrentPlayerName);
  // Courier New 16 bold, smaller where a name of eight wide letters (or a longer one from a
  // hand-edited settings file) would not fit the button.
  const int room = playerPanel_->width() - 4;
  QFont font = pixelFont(QStringLiteral("Courier New"), 16, true);
  auto fits = [&] {
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(QStringLiteral("WWWWWWWW")) <= room &&
           metrics.horizontalAdvance(CurrentPlayerName) <= room;
  };
  while (!fits() && font.pixelSize() > 6) font.setPixelSize(font.pixelSize() - 1);
  playerPanel_->setFont(font);
}

void TTilmorra::CentreWindow() { move((screenWidth_ - frameGeometry().width()) / 2, y()); }

void TTilmorra::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  FormShow();
}

void TTilmorra::FormShow() {
  // Freed here and now: a deferred delete posted from inside this event would wait for an event
  // loop level that the program's one loop never leaves, and the splash would keep the program alive.
  if (QWidget* splash = Splash.data()) {
    Splash = nullptr;
    splash->hide();
    delete splash;
  }
}

// --- close ---

TlxSettings TTilmorra::CollectSettings() const {
  TlxSettings set;
  set.Highlight = drawing_.HighlightMode;
  set.Invert = invert_->isChecked();
  set.ShowMoves = showMoves_->isChecked();
  set.PlayMusic = playMusic_->isChecked();
  set.PlaySounds = PlaySounds;
  set.NeverWarn = game_.NeverWarn;
  set.CurrentPlayer1 = s(CurrentPlayerName);
  set.Background = bkSky_->isChecked() ? kBackgroundSkyWatcher
                   : bkChina_->isChecked() ? kBackgroundChina
                   : bkNone_->isChecked()  ? kBackgroundNone
                                           : kBackgroundDisk;
  set.BoardNumber = game_.BoardNumber;
  set.SetRes800 = res800_->isChecked();
  set.StartDirectly = startupGame_->isChecked();
  set.Tileset = tilesDisk_->isChecked() ? kTilesetDisk : tilesClassic_->isChecked() ? kTilesetClassic : kTilesetIvory;
  set.LastLoadedTileset = s(LastLoadedTileset);
  set.LastLoadedLayout = game_.LastLoadedLayout;
  set.LastLoadedBackground = s(LastLoadedBackground);
  set.LastLoadedTheme = s(LastLoadedTheme);
  set.KeyboardLayout = KeyboardLayout;
  set.StartMusic = startMusic_->isChecked();
  set.ShowHallOfFame = showHall_->isChecked();
  set.CoolMouse = coolMouse_->isChecked();
  set.UseTheme = useTheme_->isChecked();
  set.ShowTime = showTime_->isChecked();
  set.EnableHall = enableHall_->isChecked();
  return set;
}

void TTilmorra::FormCloseQuery() {
  if (closed_) return;
  closed_ = true;
  if (playMusic_->isChecked()) {
    Media.setOnNotify(nullptr);
    Media.close();
  }
  Timer.stop();
  WorkBitmap = QImage();
  WriteSettings(*iniFile_, CollectSettings());
  IniKeyValueStore store(*iniFile_);
  game_.Hall.Write(store);
  if (!iniFile_->UpdateFile())
    plat::showMessage(this, QString::fromLatin1(kApplicationTitle),
                      QStringLiteral("The settings could not be saved: %1").arg(q(iniFile_->Error())),
                      plat::MessageIcon::Information);
  iniFile_.reset();
  if (DisplayModeChanged) plat::restoreDisplayMode();
}

void TTilmorra::closeEvent(QCloseEvent* event) {
  FormCloseQuery();
  event->accept();
  emit Closed();
}

void TTilmorra::Exit1Click() { close(); }

// --- drawing ---

void TTilmorra::Peindre() {
  FullRedraw();
  if (showHall_->isChecked()) hofBox_->update();
}

void TTilmorra::ChangeTexture() { drawing_.ChangeTexture(); }

void TTilmorra::Redraw() {
  if (HallPanelDirty) ShowPanelHOF();
  game_.MarkFinishedIfEmpty();
  if (game_.BoardHidden()) {
    drawing_.HideBoard();
    gameBox_->update();
    if (game_.Finished && !game_.EndShown) game_.EndOfGame();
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
  drawing_.CopyToScreen();
  gameBox_->update();
}

void TTilmorra::FullRedraw() {
  drawing_.ClipRect = kWholeBoard;
  Redraw();
}

void TTilmorra::RedrawTile(int n) {
  if (n < 1 || n > kTileCount || !game_.TilePos[n].OnBoard()) return;
  const TileCell& p = game_.TilePos[n];
  drawing_.ClipRect = drawing_.TileRect(p.x, p.y, p.level);
  Redraw();
  drawing_.ClipRect = kWholeBoard;
}

void TTilmorra::DrawBackgroundToBuffer() { drawing_.BackgroundToBuffer(); }

void TTilmorra::HideBoard() {
  drawing_.HideBoard();
  gameBox_->update();
}

void TTilmorra::RepaintAndProcessMessages() {
  repaint();
  QCoreApplication::processEvents();
}

// --- mouse ---

void TTilmorra::ButtonDown(Qt::MouseButton button, QPoint point) {
  HallPanelDirty = false;
  const MouseButton which = button == Qt::RightButton ? MouseButton::Right
                            : button == Qt::LeftButton ? MouseButton::Left
                                                       : MouseButton::Middle;
  game_.ButtonDown(which, point.x(), point.y());
}

void TTilmorra::RemoveHover() {
  if (drawing_.HighlightMode == 1) {
    if (drawing_.HoverShown) {
      drawing_.RestoreHoverPatch();
      gameBox_->update();
    }
  } else if (drawing_.HighlightMode == 2) {
    const int old = game_.HighlightedTile;
    game_.HighlightedTile = 0;
    if (old) RedrawTile(old);
  }
}

void TTilmorra::FormMouseMove(QPoint point) {
  if (drawing_.HighlightMode == 0 || game_.TwoPlayerMode || game_.EditorMode || game_.BoardHidden()) return;
  int x = point.x(), y = point.y();
  if (drawing_.BigWindow) {
    x -= kBigWindowDx;
    y -= kBigWindowDy;
  }
  if (x < 0 || y < 0) return;
  const int cx = x / 20, cy = y / 25;
  if (cx < 1 || cx > 33 || cy < 0 || cy > 19) return;
  drawing_.PrevHoverTile = drawing_.HoverTile;
  const int t = drawing_.TileAt(x, y);
  if (t > 0) {
    drawing_.HoverTile = t;
    if (t == drawing_.PrevHoverTile) return;
    RemoveHover();
    drawing_.HoverShown = true;
    if (drawing_.HighlightMode == 1) {
      const TileCell& p = game_.TilePos[t];
      drawing_.HoverRect = QRect(drawing_.FaceCorner(p.x, p.y, p.level), QSize(kTileWidth, kTileHeight));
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
    drawing_.HoverTile = drawing_.PrevHoverTile = 0;
  }
}

void TTilmorra::SetHighlightMode(int mode, QAction* item) {
  RemoveHover();
  // Forget the hover too: a frame saved in one mode must not be put back in another.
  drawing_.HoverShown = false;
  drawing_.HoverTile = drawing_.PrevHoverTile = 0;
  drawing_.HighlightMode = mode;
  CheckOnly({highlightNone_, highlightRect_, highlightColor_}, item);
}

void TTilmorra::Highlight1Click() { SetHighlightMode(0, highlightNone_); }
void TTilmorra::Highlight2Click() { SetHighlightMode(1, highlightRect_); }
void TTilmorra::Highlight3Click() { SetHighlightMode(2, highlightColor_); }
void TTilmorra::InvertClick() { invert_->setChecked(!invert_->isChecked()); }

// --- tilesets, backgrounds, themes ---

void TTilmorra::Tilmorra1Click() {
  CheckOnly({tilesDisk_, tilesClassic_, tilesIvory_}, tilesClassic_);
  useTheme_->setChecked(false);
  LoadPictureOrSay(DataFile(QStringLiteral("ti-china.bmp")), drawing_.PaiBuffer);
  ChangeTexture();
  FullRedraw();
}

void TTilmorra::Tilmorra2Click() {
  CheckOnly({tilesDisk_, tilesClassic_, tilesIvory_}, tilesIvory_);
  useTheme_->setChecked(false);
  LoadPictureOrSay(DataFile(QStringLiteral("ti-ivory.bmp")), drawing_.PaiBuffer);
  ChangeTexture();
  FullRedraw();
}

void TTilmorra::Load1Click() {
  if (tilesDisk_->isChecked() || LastLoadedTileset.isEmpty()) {
    OpenDialog.Filter = QStringLiteral("BMP Tileset files (*.bmp)|*.bmp");
    OpenDialog.MustExist = true;
    if (OpenDialog.Execute(this)) LastLoadedTileset = OpenDialog.FileName;
  }
  if (LastLoadedTileset.isEmpty() || !QFileInfo::exists(LastLoadedTileset)) return;
  CheckOnly({tilesDisk_, tilesClassic_, tilesIvory_}, tilesDisk_);
  useTheme_->setChecked(false);
  LoadPictureOrSay(LastLoadedTileset, drawing_.PaiBuffer);
  ChangeTexture();
  FullRedraw();
}

void TTilmorra::NouveauFond(const QString& file) {
  useTheme_->setChecked(false);
  if (LoadPictureOrSay(file, WorkBitmap)) drawing_.SetBackground(WorkBitmap);
  drawing_.BackgroundToBuffer();
  FullRedraw();
}

void TTilmorra::Kanji1Click() {
  CheckOnly({bkDisk_, bkNone_, bkChina_, bkSky_}, bkChina_);
  NouveauFond(DataFile(QStringLiteral("bk-china.bmp")));
}

void TTilmorra::Dragons1Click() {
  CheckOnly({bkDisk_, bkNone_, bkChina_, bkSky_}, bkSky_);
  NouveauFond(DataFile(QStringLiteral("bk-skywa.bmp")));
}

void TTilmorra::None1Click() {
  CheckOnly({bkDisk_, bkNone_, bkChina_, bkSky_}, bkNone_);
  drawing_.SetPlainBackground();
  drawing_.BackgroundToBuffer();
  FullRedraw();
}

void TTilmorra::LoadBackgroundClick() {
  if (bkDisk_->isChecked() || LastLoadedBackground.isEmpty()) {
    OpenDialog.Filter = QStringLiteral("BMP Background files (*.bmp)|*.bmp");
    OpenDialog.MustExist = true;
    if (OpenDialog.Execute(this)) LastLoadedBackground = OpenDialog.FileName;
  }
  if (LastLoadedBackground.isEmpty() || !QFileInfo::exists(LastLoadedBackground)) return;
  CheckOnly({bkDisk_, bkNone_, bkChina_, bkSky_}, bkDisk_);
  NouveauFond(LastLoadedBackground);
}

void TTilmorra::UpdateThemeCaption() {
  useTheme_->setText(QStringLiteral("Use Theme (") + withoutDirectory(LastLoadedTheme) + ")");
}

void TTilmorra::LoadThemeClick() {
  OpenDialog.Filter = QStringLiteral("BMP Theme files (*.bmp)|*.bmp");
  OpenDialog.MustExist = true;
  if (!OpenDialog.Execute(this) || !QFileInfo::exists(OpenDialog.FileName)) return;
  QImage theme;
  if (!LoadPictureOrSay(OpenDialog.FileName, theme)) return;
  LastLoadedTheme = OpenDialog.FileName;
  drawing_.PaiBuffer = theme;
  FullRedraw();
  SaveHof = BoardDrawing::ThemePanel(theme);
  hofBox_->update();
  drawing_.SetThemeBackground(theme);
  drawing_.BackgroundToBuffer();
  useTheme_->setChecked(true);
  ShowPanelHOF();  // the names again, on the new theme's panel
  ChangeTexture();
  FullRedraw();
  UpdateThemeCaption();
}

void TTilmorra::UseThemeClick(bool internalCall) {
  if (!internalCall) useTheme_->setChecked(!useTheme_->isChecked());
  if (useTheme_->isChecked()) {
    QImage theme;
    if (LoadPictureOrSay(LastLoadedTheme, theme)) {
      drawing_.PaiBuffer = theme;
      drawing_.SetThemeBackground(theme);
      drawing_.BackgroundToBuffer();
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

void TTilmorra::ActiveTilesetBackground() {
  if (bkDisk_->isChecked()) {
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
    Tilmorra2Click();
  }
}

// --- options ---

void TTilmorra::EnableHallClick() { enableHall_->setChecked(!enableHall_->isChecked()); }
void TTilmorra::WarnMeClick() {
  warnMe_->setChecked(!warnMe_->isChecked());
  game_.NeverWarn = warnMe_->isChecked();
}
void TTilmorra::StartMusicClick() { startMusic_->setChecked(!startMusic_->isChecked()); }
void TTilmorra::Res800Click() { res800_->setChecked(!res800_->isChecked()); }
void TTilmorra::StartupGameClick() { startupGame_->setChecked(!startupGame_->isChecked()); }
void TTilmorra::ShowTimeClick() { showTime_->setChecked(!showTime_->isChecked()); }

void TTilmorra::PlayMusicClick() {
  playMusic_->setChecked(!playMusic_->isChecked());
  if (playMusic_->isChecked()) Media.play();
  else Media.stop();
}

void TTilmorra::QwertyClick() {
  game_.SelectKeyboard(0);
  CheckOnly({qwerty_, azerty_}, qwerty_);
  KeyboardLayout = 0;
}

void TTilmorra::AzertyClick() {
  game_.SelectKeyboard(1);
  CheckOnly({qwerty_, azerty_}, azerty_);
  KeyboardLayout = 1;
}

void TTilmorra::CoolMouseClick() {
  coolMouse_->setChecked(!coolMouse_->isChecked());
  setCursor(coolMouse_->isChecked() ? techno_ : QCursor(Qt::ArrowCursor));
}

void TTilmorra::Toolbar1Click() {
  showToolbar_->setChecked(!showToolbar_->isChecked());
  const bool shown = showToolbar_->isChecked();
  SetStatusText(kPanelMessage, shown ? "Toolbar shown." : "Toolbar hidden.");
  QWidget* panel = game_.EditorMode ? editorPanel_ : tools_;
  panel->setVisible(shown);
  mediaButtons_->setVisible(shown);
  FitWindow();
  FullRedraw();
}

void TTilmorra::ShowHallPanel() {
  if (screenWidth_ < 800) return;
  showHall_->setChecked(!showHall_->isChecked());
  hofBox_->setVisible(showHall_->isChecked());
  if (showHall_->isChecked()) {
    HallPanelDirty = true;
    // Painted now: without a game running no redraw may come to do it.
    ShowPanelHOF();
  }
  FitWindow();
  CentreWindow();
}

void TTilmorra::ShowPanelHOF() {
  if (screenWidth_ < 800 || !showHall_->isChecked()) return;
  const QImage art = HallPanelBackground(useTheme_->isChecked() ? &drawing_.PaiBuffer : nullptr, HofPic);
  SaveHof = tilmorra::ShowPanelHOF(art, game_.HallPanelShowsNames(), game_.HallPanelItems());
  hofBox_->update();
}

void TTilmorra::ShowScores(bool afterEntry) {
  const int layout = ScoresDialogLayout(game_.BoardNumber, afterEntry);
  if (layout == 0) return;
  THighScore dialog(game_.Hall, this);
  dialog.Prepare(layout, afterEntry ? q(RankReachedText(game_.LastRank, s(CurrentPlayerName))) : QString());
  dialog.Run();
}

// --- music ---

void TTilmorra::Temps() {
  if (playMusic_->isChecked()) {
    Media.setNotify(true);
    Media.setOnNotify([this] { MediaNotify(); });
    // A piece that could not be opened has no end to wait for.
    if (Media.isOpen() && Media.length() > 0 && Media.start() + Media.length() == Media.position()) {
      Media.rewind();
      Media.play();
    }
  }
  game_.Temps();
}

void TTilmorra::MediaNotify() {
  if (Media.isOpen() && Media.length() > 0 && Media.start() + Media.length() == Media.position()) {
    Media.rewind();
    Media.play();
  }
  Media.setNotify(true);
}

void TTilmorra::SelectedMusic(const QString& file) {
  QDir::setCurrent(programDir_);
  if (!QFileInfo::exists(DataFile(file)) || !playMusic_->isChecked()) return;
  Media.close();
  Media.setFileName(DataFile(file));
  Media.open();
  Media.play();
  for (int i = 0; i < 4; ++i) musicItems_[i]->setChecked(file == QString::fromLatin1(kMusicFiles[i]));
}

void TTilmorra::FerralMusClick() {
  SelectedMusic(QString::fromLatin1(kMusicFiles[0]));
  SetStatusText(kPanelMessage, std::string("Music ") + kMusicNames[0] + " selected.");
}
void TTilmorra::GokurakuMusClick() {
  SelectedMusic(QString::fromLatin1(kMusicFiles[1]));
  SetStatusText(kPanelMessage, std::string("Music ") + kMusicNames[1] + " selected.");
}
void TTilmorra::VantroMusClick() {
  SelectedMusic(QString::fromLatin1(kMusicFiles[2]));
  SetStatusText(kPanelMessage, std::string("Music ") + kMusicNames[2] + " selected.");
}
void TTilmorra::GisorsMusClick() {
  SelectedMusic(QString::fromLatin1(kMusicFiles[3]));
  SetStatusText(kPanelMessage, std::string("Music ") + kMusicNames[3] + " selected.");
}

// --- dialogs ---

void TTilmorra::ConfigClick() {
  TConfigu dialog(CurrentPlayerName,
                  [this](const QString& name) {
                    CurrentPlayerName = name;
                    ShowPlayerName();
                  },
                  this);
  dialog.exec();
  Peindre();
}

void TTilmorra::HelpClick() {
  QTextDocument notes;
  QString error;
  if (!plat::loadRtfFile(DataFile(QStringLiteral("tlx.rtf")), notes, &error)) {
    plat::showMessage(this, QString::fromLatin1(kApplicationTitle), error, plat::MessageIcon::Information);
    return;
  }
  TAide dialog(DrawTilesetPage(drawing_.Pai, drawing_.FacePos), notes, this);
  dialog.exec();
}

void TTilmorra::About1Click() {
  TAboutBox dialog(this);
  dialog.exec();
}

// --- SolitaireView ---

void TTilmorra::SetStatusText(int panel, const std::string& text) {
  if (panel >= 0 && panel < 8) panels_[panel]->setText(q(text));
}

void TTilmorra::SetPauseCaptions(bool paused) {
  pauseItem_->setText(paused ? QStringLiteral("&Continue") : QStringLiteral("&Pause"));
  pauseButton_->setText(paused ? QStringLiteral("Play") : QStringLiteral("Pause"));
}

void TTilmorra::ShowMessage(const std::string& text, const std::string& caption) {
  plat::showMessage(this, q(caption), q(text), plat::MessageIcon::Information);
}

bool TTilmorra::ShowMovesLeftChecked() { return showMoves_->isChecked(); }
void TTilmorra::SetShowMovesLeftChecked(bool checked) { showMoves_->setChecked(checked); }
bool TTilmorra::ShowTimeLeftChecked() { return showTime_->isChecked(); }
bool TTilmorra::EnableHallChecked() { return enableHall_->isChecked(); }
int TTilmorra::TileAt(int px, int py) { return drawing_.TileAt(px, py); }
int TTilmorra::HallRank10Time(int boardNumber) { return game_.Hall.Rank10Time(boardNumber); }
int TTilmorra::AddHall(int boardNumber, int totalSeconds, int malus) {
  return game_.Hall.AddHall(boardNumber, totalSeconds, malus, s(CurrentPlayerName));
}
void TTilmorra::RedrawHallPanel() { ShowPanelHOF(); }
void TTilmorra::ShowRankReached() { ShowScores(true); }

// --- ModesView ---

void TTilmorra::ShowPlainMessage(const std::string& text) {
  plat::showMessage(this, QString::fromLatin1(kApplicationTitle), q(text), plat::MessageIcon::None);
}

void TTilmorra::SetTimerEnabled(bool enabled) {
  if (enabled) Timer.start();
  else Timer.stop();
}

void TTilmorra::RedrawCursorArea(const PixelRect& area) {
  HallPanelDirty = false;
  drawing_.ClipRect = plat::ltrb(area.Left, area.Top, area.Right, area.Bottom);
  Redraw();
  drawing_.ClipRect = kWholeBoard;
}

void TTilmorra::SetLayoutCheck(int boardNumber) {
  layoutTraditional_->setChecked(boardNumber == kTraditional);
  layoutDeepWell_->setChecked(boardNumber == kDeepWell);
  layoutArena_->setChecked(boardNumber == kArena);
  layoutBeatle_->setChecked(boardNumber == kBeatle);
  layoutExternal_->setChecked(boardNumber == kExternalLayout);
}

bool TTilmorra::AskLayoutFile(bool forSaving, std::string& path) {
  OpenDialog.Filter = QString::fromLatin1(kLayoutFileFilter);
  OpenDialog.MustExist = !forSaving;
  OpenDialog.FileName = q(path);
  if (!OpenDialog.Execute(this)) return false;
  path = s(OpenDialog.FileName);
  return true;
}

TileCell TTilmorra::CellAt(int px, int py) { return drawing_.CellAt(px, py); }

void TTilmorra::EditorUiShown(bool shown, const std::string& name, int count) {
  mainMenu_->setVisible(!shown);
  editorMenu_->setVisible(shown);
  if (shown) {
    editorPanel_->Edit1->setText(q(name));
    SetEditorCount(count);
    editorPanel_->ShowLevels();
    tools_->hide();
    editorPanel_->show();
  } else {
    // A hidden name field that kept the focus would take the menus' shortcuts (Ctrl+A, Ctrl+C,
    // Ctrl+Z are its own editing keys): the window takes the focus back.
    const bool hadFocus = editorPanel_->isAncestorOf(QApplication::focusWidget());
    editorPanel_->hide();
    if (hadFocus || editorPanel_->isAncestorOf(QApplication::focusWidget())) {
      if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
      setFocus(Qt::OtherFocusReason);
    }
    tools_->show();
    mediaButtons_->show();
  }
  FitWindow();
}

void TTilmorra::SetEditorCount(int count) { editorPanel_->SetCount(count); }
std::string TTilmorra::EditorNameText() { return s(editorPanel_->Edit1->text()); }

}  // namespace tilmorra
