// Tests of the main window: start-up and close with the settings file, a game played with the mouse, hover, music loop and bad input.
#include "tilmorra_form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <vector>
#include <memory>
#include <sstream>

#include "dialogs.h"
#include "flat_button.h"
#include "file_dialog.h"
#include "high_score_dialog.h"
#include "message_box.h"
#include "midi_test_util.h"
#include "test_app.h"

namespace tilmorra {
namespace {

// Runs the real window on a temporary program folder and checks the state it ends up in. SetUp
// copies these files there and installs hooks that answer the dialogs, Start builds and shows the
// window, and the helpers send mouse events or trigger menu items by path. Files and settings that
// a test wants to change must be changed before Start, because the window reads them while
// starting. The last tests need no main window and examine the player name dialog and the help
// page's tileset picture directly.
const char* const kDataFiles[] = {"ti-china.bmp", "ti-ivory.bmp", "chinese.bmp",  "bk-china.bmp", "bk-skywa.bmp",
                                  "hof.bmp",      "ferral.mid",   "gokuraku.mid", "tlx.rtf"};

// Every test has its own folder, message list and window, so settings saved by one do not reach
// the next. The window is not created in SetUp, which leaves a test time to prepare the folder.
class FormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char* name : kDataFiles)
            ASSERT_TRUE(QFile::copy(QStringLiteral(TILMORRA_TEST_DATA_DIR "/") + name, Path(name))) << name;
        // Message boxes are recorded instead of shown, so a test does not stop at a modal box and
        // can look at the text afterwards.
        plat::setMessageBoxHook([this](const plat::MessageRecord& box) { boxes.push_back(box); });
        // File dialogs count as cancelled by default. A test that needs a chosen file installs its
        // own hook.
        plat::setOpenDialogHook([](plat::OpenDialog&) { return false; });
        setHighScoreHook([this](THighScore& dialog) {
            ++highScoreDialogs;
            dialog.accept();
        });
    }
    void TearDown() override
    {
        // The window goes first, while the hooks are still in place, so a box raised during its
        // destruction is still caught. The hooks capture this fixture and must be cleared before
        // it is gone.
        form.reset();
        setHighScoreHook({});
        plat::setMessageBoxHook({});
        plat::setOpenDialogHook({});
    }

    QString Path(const char* name) const { return dir.path() + "/" + name; }
    void WriteIni(const std::string& text)
    {
        // Binary mode keeps line ends and odd bytes exactly as the test wrote them.
        std::ofstream out(Path("Tlx.ini").toStdString(), std::ios::binary);
        out << text;
    }
    std::string ReadIni() const
    {
        std::ifstream in(Path("Tlx.ini").toStdString(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Builds and shows a window for a given screen: 640 gives 640x480, and any other width gets a
    // height of 768. A test that must act between construction and showing has to build the form
    // itself.
    TTilmorra& Start(int screenWidth = 1024)
    {
        TTilmorra::Options options;
        options.ProgramDir = dir.path();
        options.ScreenWidth = screenWidth;
        options.ScreenHeight = screenWidth == 640 ? 480 : 768;
        options.Audio = false;
        // The assignment builds the new window before it destroys the old one, so a test that
        // starts several in a row resets form in between.
        form = std::make_unique<TTilmorra>(options);
        form->show();
        return *form;
    }
    // The middle of a tile's face, in the paint box's coordinates.
    QPoint FaceCentre(int tile) const
    {
        const TileCell& p = form->Game().TilePos[tile];
        // A face is 40 by 50 pixels, so 20 and 25 lead from its corner to its middle.
        return form->Drawing().FaceCorner(p.x, p.y, p.level) + QPoint(20, 25);
    }
    // Sends just the release, which is enough to pick a tile in these tests. sendEvent delivers
    // the event before it returns, so the result can be checked on the next line.
    void Click(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QWidget* box = form->GameBox();
        QMouseEvent release(QEvent::MouseButtonRelease, at, box->mapToGlobal(at), button, Qt::NoButton, {});
        QApplication::sendEvent(box, &release);
    }
    void Move(QPoint at)
    {
        QWidget* box = form->GameBox();
        QMouseEvent move(QEvent::MouseMove, at, box->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(box, &move);
    }
    // The path must match the key in items_, ampersands included. A failed ASSERT_NE leaves this
    // helper but not the test that called it, which then runs on without the click.
    void Trigger(const char* path)
    {
        QAction* item = form->Item(QString::fromUtf8(path));
        ASSERT_NE(item, nullptr) << path;
        item->trigger();
    }
    // Two free tiles of one group, shuffling until there are some.
    std::pair<int, int> FreePair()
    {
        TilmorraGame& g = form->Game();
        for (int round = 0; round < 20; ++round) {
            // Brings FreeList and FreeCount up to date before they are read.
            g.IsItFree();
            // The list counts from 1, so with FreeCount 3 the pairs compared are 1-2 and 2-3.
            // Tiles of one group that are not neighbours in the list are missed, which at worst
            // costs another shuffle.
            for (int k = 1; k < g.FreeCount; ++k)
                if (SameGroup(g.FreeList[k], g.FreeList[k + 1]))
                    return {g.FreeList[k], g.FreeList[k + 1]};
            g.Shuffle1Click();
        }
        // No tile has the number 0, so callers can test the first number to see whether twenty
        // rounds found nothing.
        return {0, 0};
    }
    // Looks in captions as well as texts, in any box recorded since the list was last cleared.
    bool SawBoxWith(const QString& text) const
    {
        for (const auto& box : boxes)
            if (box.text.contains(text) || box.caption.contains(text))
                return true;
        return false;
    }

    // Declared before form, so it is destroyed after it and the folder is still there while the
    // window goes.
    QTemporaryDir dir;
    std::vector<plat::MessageRecord> boxes;
    int highScoreDialogs = 0;
    std::unique_ptr<TTilmorra> form;
};

TEST_F(FormTest, FirstStartDealsPlaysRemovesAPairUndoesAndSavesOnClose)
{
    TTilmorra& f = Start();
    TilmorraGame& g = f.Game();
    EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
    EXPECT_FALSE(g.Stopped);
    EXPECT_EQ(g.TilesLeft, 144);
    // With no settings file in the folder, these are the defaults of a first start. The classic
    // tileset and the China background stay checked under the theme, ready for when it is switched
    // off.
    EXPECT_TRUE(f.Item("Theme/Use Theme")->isChecked());
    EXPECT_EQ(f.Item("Theme/Use Theme")->text(), QStringLiteral("Use Theme (chinese.bmp)"));
    EXPECT_TRUE(f.Item("Options/Invert selection")->isChecked());
    EXPECT_TRUE(f.Item("&Background/&China (classic)")->isChecked());
    EXPECT_TRUE(f.Item("Tileset/Classic Tiles")->isChecked());
    EXPECT_TRUE(f.Item("&Layout/Traditional (Normal)")->isChecked());
    EXPECT_TRUE(f.Item("Options/Keyboard type/Qwerty (US)")->isChecked());
    EXPECT_EQ(f.Media.mode(), plat::MidiPlayer::Mode::Playing);
    EXPECT_TRUE(f.Drawing().BigWindow());

    const auto [a, b] = FreePair();
    ASSERT_NE(a, 0);
    // The positions are copied now because removing the tiles changes TilePos, and the undo below
    // has to bring back exactly these.
    const TileCell posA = g.TilePos[a], posB = g.TilePos[b];
    Click(FaceCentre(a));
    EXPECT_EQ(g.Picks[0], a);
    Click(FaceCentre(b));
    EXPECT_EQ(g.TilesLeft, 142);
    EXPECT_FALSE(g.TilePos[a].OnBoard());
    // FaceCorner includes the offset of the big window and TileAt expects coordinates without it,
    // hence the subtraction. Another tile may now show at this spot, so the check is just that it
    // is no longer a.
    EXPECT_NE(f.Drawing().TileAt(f.Drawing().FaceCorner(posA.x, posA.y, posA.level).x() + 20 - kBigWindowDx,
                                 f.Drawing().FaceCorner(posA.x, posA.y, posA.level).y() + 25 - kBigWindowDy),
              a);

    Trigger("&Play/&Undo");
    EXPECT_EQ(g.TilesLeft, 144);
    EXPECT_EQ(g.TilePos[a], posA);
    EXPECT_EQ(g.TilePos[b], posB);

    // Closing the window writes Tlx.ini, so the file is read after this line.
    f.close();
    const std::string ini = ReadIni();
    for (int k = 0; k < kSettingsKeyCount; ++k)
        EXPECT_NE(ini.find(std::string(kSettingsKeys[k]) + "="), std::string::npos) << kSettingsKeys[k];
    // The order of the keys is checked as well as their presence.
    EXPECT_LT(ini.find("Highlight="), ini.find("EnableHall="));
    for (const char* section : {"[Traditional]", "[Dragon]", "[BigHole]", "[Theater]", "[Beatle]"})
        EXPECT_NE(ini.find(section), std::string::npos) << section;
    EXPECT_NE(ini.find("Rank10="), std::string::npos);
}

TEST_F(FormTest, EmptyingTheBoardWinsTheGame)
{
    TTilmorra& f = Start();
    TilmorraGame& g = f.Game();
    // Keep the four tiles of the first group; the deal is random, so two of them may stand one on
    // the other: take two that are free and show their own faces.
    for (int n = 5; n <= kTileCount; ++n)
        if (g.TilePos[n].OnBoard())
            g.RemoveTile(n);
    // Redrawn after the removals, so the TileAt checks below see a board with just four tiles.
    f.FullRedraw();
    std::vector<int> clickable;
    for (int n = 1; n <= 4; ++n) {
        const QPoint c = FaceCentre(n) - QPoint(kBigWindowDx, kBigWindowDy);
        // A usable tile must pass both tests: the game calls it free, and the point that will be
        // clicked shows this tile and not one lying over it.
        if (g.Dispo(n) && f.Drawing().TileAt(c.x(), c.y()) == n)
            clickable.push_back(n);
    }
    ASSERT_GE(clickable.size(), 2u);
    for (int n = 1; n <= 4; ++n)
        if (n != clickable[0] && n != clickable[1])
            g.RemoveTile(n);
    // Set by hand to match the two tiles left after the direct removals, so that taking the last
    // pair brings the count to 0 and wins the game.
    g.TilesLeft = 2;
    f.FullRedraw();
    Click(FaceCentre(clickable[0]));
    Click(FaceCentre(clickable[1]));
    EXPECT_EQ(g.TilesLeft, 0);
    // The winning box may come some time after the click, so the test waits up to two seconds for
    // it.
    ASSERT_TRUE(plat_test::waitFor([&] { return !boxes.empty(); }, 2000));
    EXPECT_TRUE(boxes.front().text.startsWith(QStringLiteral("Congratulations !! You WON !\r\nYour time is : ")));
    EXPECT_EQ(boxes.front().caption, QStringLiteral("You made a high score !"));
    EXPECT_EQ(highScoreDialogs, 1); // the rank reached, after the box
    EXPECT_TRUE(g.Stopped);
}

TEST_F(FormTest, RightClickClearsThePicks)
{
    TTilmorra& f = Start();
    const auto [a, b] = FreePair();
    Click(FaceCentre(a));
    ASSERT_EQ(f.Game().Picks[0], a);
    // The right click lands on a tile that could be picked, which shows that the button clears the
    // first pick and does not add a second.
    Click(FaceCentre(b), Qt::RightButton);
    EXPECT_EQ(f.Game().Picks[0], 0);
}

// A point of the board area where no tile shows.
QPoint EmptyBoardPoint(TTilmorra& f)
{
    // Scans in steps of 3 pixels in TileAt's coordinates and adds the big window's offset to the
    // answer, because Move expects paint box coordinates. If every point tested shows a tile, the
    // result is (0, 0).
    for (int y = 5; y < 460; y += 3)
        for (int x = 25; x < 660; x += 3)
            if (f.Drawing().TileAt(x, y) == 0)
                return {x + kBigWindowDx, y + kBigWindowDy};
    return {};
}

TEST_F(FormTest, RectangleHoverDrawsAFrameAndPutsThePixelsBack)
{
    TTilmorra& f = Start();
    Trigger("Options/&Highlight/Rectangle");
    EXPECT_TRUE(f.Item("Options/&Highlight/Rectangle")->isChecked());
    EXPECT_FALSE(f.Item("Options/&Highlight/None")->isChecked());
    const int t = FreePair().first;
    f.FullRedraw();
    // A deep copy, so that later drawing on Screen cannot change it. It is taken after FreePair,
    // which may have shuffled the board.
    const QImage before = f.Drawing().Screen.copy();
    Move(FaceCentre(t));
    EXPECT_TRUE(f.Drawing().HoverShown);
    EXPECT_EQ(f.Drawing().HoverTile, t);
    const QPoint corner = FaceCentre(t) - QPoint(20, 25);
    // Two samples of the red frame: one near the top edge and one near the right side of the 40
    // pixel wide face.
    EXPECT_EQ(f.Drawing().Screen.pixel(corner + QPoint(20, 1)), qRgb(255, 0, 0));
    EXPECT_EQ(f.Drawing().Screen.pixel(corner + QPoint(37, 30)), qRgb(255, 0, 0));
    const QPoint empty = EmptyBoardPoint(f);
    Move(empty);
    EXPECT_FALSE(f.Drawing().HoverShown);
    // Comparing the whole picture also finds stray pixels outside the two sampled points.
    EXPECT_EQ(f.Drawing().Screen, before);
}

TEST_F(FormTest, ColourHoverRedrawsTheTileHighlighted)
{
    TTilmorra& f = Start();
    Trigger("Options/&Highlight/Color");
    const int t = FreePair().first;
    f.FullRedraw();
    const QImage before = f.Drawing().Screen.copy();
    Move(FaceCentre(t));
    EXPECT_EQ(f.Game().HighlightedTile, t);
    // The middle of the face must change colour, unlike in the rectangle mode, where the samples
    // are near the edge.
    EXPECT_NE(f.Drawing().Screen.pixel(FaceCentre(t)), before.pixel(FaceCentre(t)));
    Move(EmptyBoardPoint(f));
    EXPECT_EQ(f.Game().HighlightedTile, 0);
    EXPECT_EQ(f.Drawing().Screen, before);
}

TEST_F(FormTest, StoredEdgeCasesBoardTwoAndKeyboardFive)
{
    WriteIni("[Vantro]\r\nBoardNumber=2\r\nKeyboardLayout=5\r\n");
    TTilmorra& f = Start();
    EXPECT_EQ(f.Game().BoardNumber, 1); // the first deal falls back to Traditional
    EXPECT_EQ(f.Game().TilesLeft, 144);
    EXPECT_FALSE(f.Item("Options/Keyboard type/Qwerty (US)")->isChecked());
    EXPECT_FALSE(f.Item("Options/Keyboard type/Azerty (France)")->isChecked());
    // An unknown keyboard number gives an empty key map instead of falling back to one of the two
    // layouts.
    for (auto key : f.Game().KeyMap)
        EXPECT_EQ(key, 0);
    f.close();
    // The two odd values end differently: the board number is saved as the board really dealt,
    // while the keyboard number goes back to the file as it came.
    EXPECT_NE(ReadIni().find("BoardNumber=1"), std::string::npos);
    EXPECT_NE(ReadIni().find("KeyboardLayout=5"), std::string::npos);
}

TEST_F(FormTest, DamagedSettingsFileGivesTheDefaults)
{
    // The explicit length keeps the two zero bytes, which would otherwise end the string. The 500
    // bytes after it form a long run that belongs to no key.
    WriteIni(std::string("\x01\xff[Vantro\n==\n\0\0Highlight=zz\r\n", 24) + std::string(500, '\xfe'));
    TTilmorra& f = Start();
    EXPECT_TRUE(f.Item("Options/Invert selection")->isChecked());
    EXPECT_TRUE(f.Item("Options/&Highlight/None")->isChecked());
    EXPECT_EQ(f.Game().TilesLeft, 144);
}

TEST_F(FormTest, SmallScreenHasNoToolbarAndNoBoardOffset)
{
    // This width gives a 640x480 screen, which the window treats as too small for the big layout.
    TTilmorra& f = Start(640);
    EXPECT_FALSE(f.Drawing().BigWindow());
    EXPECT_FALSE(f.Game().BigWindow);
    EXPECT_FALSE(f.Tools()->isVisible());
}

TEST_F(FormTest, MissingPicturesAreNamedAndThePlayGoesOn)
{
    ASSERT_TRUE(QFile::remove(Path("chinese.bmp")));
    ASSERT_TRUE(QFile::remove(Path("ti-ivory.bmp")));
    TTilmorra& f = Start();
    // The theme is loaded at the start, fails with a box naming the file, and UseThemeClick then
    // falls back to the checked tileset and background.
    EXPECT_TRUE(SawBoxWith(QStringLiteral("chinese.bmp")));
    // Without its picture the theme is left for the classic tiles.
    EXPECT_FALSE(f.Item("Theme/Use Theme")->isChecked());
    EXPECT_EQ(f.Game().TilesLeft, 144);
    const QImage tiles = f.Drawing().PaiBuffer;
    EXPECT_FALSE(tiles.isNull());
    // Cleared so that the next check cannot be met by a box from the start.
    boxes.clear();
    Trigger("Tileset/Ivory Tiles");
    EXPECT_TRUE(SawBoxWith(QStringLiteral("ti-ivory.bmp")));
    // Guards the rule that a failed load leaves the image it was given untouched, which
    // Tilmorra2Click relies on.
    EXPECT_EQ(f.Drawing().PaiBuffer, tiles); // what it had
    const auto [a, b] = FreePair();
    Click(FaceCentre(a));
    Click(FaceCentre(b));
    EXPECT_EQ(f.Game().TilesLeft, 142);
}

TEST_F(FormTest, HelpWithoutItsTextSaysSoAndDoesNotOpen)
{
    ASSERT_TRUE(QFile::remove(Path("tlx.rtf")));
    TTilmorra& f = Start();
    // The help dialog is modal and has no hook, so if it opened here the test would wait in it
    // instead of going on.
    Trigger("&Help/&Contents");
    EXPECT_TRUE(SawBoxWith(QStringLiteral("tlx.rtf")));
    (void)f;
}

TEST_F(FormTest, ToolbarHidesWithTheMusicPlayer)
{
    TTilmorra& f = Start();
    const int height = f.height();
    Trigger("Options/Show &Toolbar");
    EXPECT_FALSE(f.Tools()->isVisible());
    // The window shrinks by kToolbarHeight, which is 35, and grows by the same amount when the
    // toolbar returns.
    EXPECT_EQ(f.height(), height - 35);
    EXPECT_EQ(f.StatusText(7), QStringLiteral("Toolbar hidden."));
    Trigger("Options/Show &Toolbar");
    EXPECT_EQ(f.height(), height);
}

// A short piece: one note of about a tenth of a second.
void WriteShortPiece(const QString& path)
{
    plat_test::Track track;
    // The note lasts 20 ticks at 96 ticks to the quarter. Without a tempo event a MIDI quarter
    // takes half a second, so this is 20 / 96 * 500, about 104 milliseconds.
    track.ev(0, {0x90, 60, 100}).ev(20, {0x80, 60, 0}).end(0);
    const plat_test::Bytes bytes = plat_test::smf(0, 96, {track});
    std::ofstream out(path.toStdString(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(FormTest, MusicLoopsWhilePlayMusicIsChecked)
{
    // Removed first because QFile::copy carries over the permissions, and a read-only copy could
    // not be opened for writing.
    QFile::remove(Path("ferral.mid"));
    WriteShortPiece(Path("ferral.mid"));
    TTilmorra& f = Start();
    ASSERT_GT(f.Media.length(), 0);
    // The upper limit confirms that the short piece was loaded and keeps the wait below one
    // second.
    ASSERT_LT(f.Media.length(), 200);
    // The events must be processed during the wait, because a restart depends on the notification
    // or on Temps.
    plat_test::pump(static_cast<int>(4 * f.Media.length()));
    // Played through four times over, and playing still.
    EXPECT_EQ(f.Media.mode(), plat::MidiPlayer::Mode::Playing);
}

TEST_F(FormTest, WithoutPlayMusicNothingStartsOrChanges)
{
    QFile::remove(Path("ferral.mid"));
    WriteShortPiece(Path("ferral.mid"));
    WriteIni("[Vantro]\r\nPlayMusic=0\r\n");
    TTilmorra& f = Start();
    EXPECT_EQ(f.Media.mode(), plat::MidiPlayer::Mode::Stopped);
    EXPECT_EQ(f.Media.position(), 0);
    Trigger("M&usic/Gokuraku");
    // The status line names the chosen piece although the player did not switch. The check marks
    // and the file name show what is really loaded.
    EXPECT_EQ(f.StatusText(7), QStringLiteral("Music GOKURAKU selected."));
    EXPECT_TRUE(f.Item("M&usic/Ferral")->isChecked());
    EXPECT_FALSE(f.Item("M&usic/Gokuraku")->isChecked());
    EXPECT_TRUE(f.Media.fileName().endsWith(QStringLiteral("ferral.mid")));
    EXPECT_EQ(f.Media.mode(), plat::MidiPlayer::Mode::Stopped);
}

TEST_F(FormTest, ChoosingAPieceWithPlayMusicPlaysIt)
{
    TTilmorra& f = Start();
    Trigger("M&usic/Gokuraku");
    EXPECT_EQ(f.StatusText(7), QStringLiteral("Music GOKURAKU selected."));
    EXPECT_TRUE(f.Item("M&usic/Gokuraku")->isChecked());
    EXPECT_FALSE(f.Item("M&usic/Ferral")->isChecked());
    EXPECT_TRUE(f.Media.fileName().endsWith(QStringLiteral("gokuraku.mid")));
    EXPECT_EQ(f.Media.mode(), plat::MidiPlayer::Mode::Playing);
    Trigger("Options/&Configuration/Play music");
    // Unchecking the item must stop the piece that is playing at this moment.
    EXPECT_NE(f.Media.mode(), plat::MidiPlayer::Mode::Playing);
}

TEST_F(FormTest, TheSplashIsFreedWhenTheFormIsFirstShown)
{
    TTilmorra::Options options;
    options.ProgramDir = dir.path();
    options.ScreenWidth = 1024;
    options.ScreenHeight = 768;
    options.Audio = false;
    auto* splash = new TSplash;
    splash->show();
    // QPointer becomes null when the object is destroyed, so it can be asked after the form has
    // deleted the splash.
    const QPointer<TSplash> watch(splash);
    form = std::make_unique<TTilmorra>(options);
    // Set between construction and show, which is why this test does not use Start.
    form->Splash = splash;
    form->show();
    // At once: a splash left mapped keeps the program running after its window has closed.
    EXPECT_TRUE(watch.isNull());
    bool closed = false;
    QObject::connect(form.get(), &TTilmorra::Closed, [&] { closed = true; });
    form->close();
    EXPECT_TRUE(closed);
}

TEST_F(FormTest, LeavingTheEditorGivesTheToolbarItsRoomBack)
{
    // Answers the file dialog that "Save as..." opens with a file in the test's own folder.
    plat::setOpenDialogHook([this](plat::OpenDialog& d) {
        d.FileName = Path("mine.lay");
        return true;
    });
    TTilmorra& f = Start();
    const int height = f.height();
    // All three ways out run in the same window, so a height lost or gained in one round would
    // also show in the next.
    for (const char* exit : {"Exit/Don't save", "Exit/Save", "Exit/Save as..."}) {
        Trigger("&Layout/Edit layout"); // a complete built-in layout: every way out is open
        ASSERT_TRUE(f.Game().EditorMode);
        EXPECT_EQ(f.height(), height) << "the editor panel takes the toolbar's place";
        Trigger(exit);
        ASSERT_FALSE(f.Game().EditorMode) << exit;
        EXPECT_TRUE(f.Tools()->isVisible());
        EXPECT_EQ(f.height(), height) << exit;
    }
}

TEST_F(FormTest, LeavingTheEditorKeepsAToolbarThatWasSwitchedOff)
{
    TTilmorra& f = Start();
    Trigger("Options/Show &Toolbar");
    ASSERT_FALSE(f.Tools()->isVisible());
    // Measured with the toolbar already off, so the editor must bring the window back to this
    // smaller height.
    const int height = f.height();
    Trigger("&Layout/Edit layout");
    EXPECT_TRUE(f.EditorPanel()->isVisible()) << "the editor's levels and name are needed all the same";
    Trigger("Exit/Don't save");
    ASSERT_FALSE(f.Game().EditorMode);
    EXPECT_FALSE(f.Item(QStringLiteral("Options/Show &Toolbar"))->isChecked());
    EXPECT_FALSE(f.Tools()->isVisible()) << "the menu's check mark and the window agree";
    EXPECT_EQ(f.height(), height);
    Trigger("Options/Show &Toolbar");
    EXPECT_TRUE(f.Tools()->isVisible());
    // Shows that the toolbar can still be switched on after the editor and takes exactly its own
    // 35 pixels.
    EXPECT_EQ(f.height(), height + 35);
}

TEST_F(FormTest, ShortcutsWorkAgainAfterTypingTheLayoutName)
{
    // "Save as..." asks for the file in a modal dialog of its own, which holds the focus when the
    // editor panel goes; "Don't save" leaves with the name field still focused.
    plat::setOpenDialogHook([this](plat::OpenDialog& d) {
        // A real modal dialog stands in for the file dialog, since a hook that merely returned a
        // name would not take the focus away from the editor's field.
        QDialog box(form.get());
        auto* field = new QLineEdit(&box);
        box.show();
        box.activateWindow();
        field->setFocus();
        EXPECT_TRUE(plat_test::waitFor([&] { return box.isActiveWindow(); }, 5000));
        d.FileName = Path("mine.lay");
        return true;
    });
    TTilmorra& f = Start();
    for (const char* exit : {"Exit/Don't save", "Exit/Save as..."}) {
        f.activateWindow();
        // The window system activates a window in its own time, so the test waits before it relies
        // on the focus.
        ASSERT_TRUE(plat_test::waitFor([&] { return f.isActiveWindow(); }, 5000));
        Trigger("&Layout/Edit layout");
        QLineEdit* name = f.EditorPanel()->findChild<QLineEdit*>();
        ASSERT_NE(name, nullptr);
        name->setFocus();
        // The typing gives the field an undo history of its own, so a Ctrl+Z that still went there
        // would have something to undo.
        QTest::keyClicks(name, QStringLiteral("Mine"));
        Trigger(exit);
        ASSERT_FALSE(f.Game().EditorMode) << exit;
        // As the window manager does when the dialog has gone.
        f.activateWindow();
        ASSERT_TRUE(plat_test::waitFor([&] { return f.isActiveWindow(); }, 5000));
        EXPECT_FALSE(f.EditorPanel()->isAncestorOf(f.focusWidget())) << exit;
        // Ctrl+Z is the name field's own undo while it holds the focus; here it must reach the game.
        const auto [a, b] = FreePair();
        ASSERT_NE(a, 0);
        Click(FaceCentre(a));
        Click(FaceCentre(b));
        ASSERT_EQ(f.Game().TilesLeft, 142);
        // Through the window, as the keyboard's keys come: the window's focus object hears them first.
        QTest::keyClick(f.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
        // 144 means that the shortcut reached the game and put the pair back; 142 would mean that
        // something else took the key.
        EXPECT_EQ(f.Game().TilesLeft, 144) << exit;
    }
}

bool AllBlack(const QImage& image)
{
    // The mask drops the alpha byte, so opaque black counts as black. An empty image also gives
    // true, so the test below fails as well if the panel was never created.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffffu) != 0)
                return false;
    return true;
}

TEST_F(FormTest, TheHallOfFamePanelIsPaintedAtOnceWithoutAGame)
{
    // With StartDirectly=0 no game is dealt, so the panel has to be painted without the help of a
    // running game.
    WriteIni("[Vantro]\r\nStartDirectly=0\r\n");
    TTilmorra& f = Start();
    ASSERT_TRUE(f.Game().Stopped);
    Trigger("Options/Show Hall of fame");
    EXPECT_TRUE(f.HofBox()->isVisible());
    EXPECT_FALSE(AllBlack(f.SaveHof));
}

TEST_F(FormTest, TheWholePlayerNameFitsItsButton)
{
    // W and M are among the widest letters and eight is the longest name the dialog accepts, so
    // these are close to the worst case.
    for (const char* name : {"WWWWWWWW", "MMMMMMMM", "Player1"}) {
        WriteIni(std::string("[Vantro]\r\nCurrentPlayer1=") + name + "\r\n");
        TTilmorra& f = Start();
        plat::FlatButton* button = f.Button(QStringLiteral("PlayerPanel"));
        EXPECT_EQ(button->text(), QString::fromLatin1(name));
        // Leaves 4 pixels of the button's width free beside the text.
        EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(button->text()), button->width() - 4) << name;
        // The old window is gone before the next round writes its settings file.
        form.reset();
    }
}

TEST_F(FormTest, TheFixedSizeWindowOffersNoMaximiseButton)
{
    TTilmorra& f = Start();
    // CustomizeWindowHint: only the buttons named are asked for.
    EXPECT_TRUE(f.windowFlags() & Qt::CustomizeWindowHint);
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(f.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(f.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST(PlayerNameDialog, EveryChangeHoldsHoweverItCloses)
{
    QString name = "Player1";
    TConfigu dialog(name, [&](const QString& text) { name = text; });
    EXPECT_EQ(dialog.PlayerName->maxLength(), 8);
    dialog.PlayerName->setText("Mei");
    // Rejecting the dialog must not undo the change, because the name was handed over when the
    // text changed.
    dialog.reject(); // the window's close icon
    EXPECT_EQ(name, "Mei");
}

TEST(HelpTilesetPage, ShowsTheFacesOfTheComposedTiles)
{
    const bool bigWindow = true;
    BoardDrawing d(bigWindow);
    // A black sheet with two coloured pixels makes it clear where each part of it lands on the
    // page.
    d.Pai.fill(0xff000000u);
    // A face begins 6 pixels to the right of its FacePos. This marks the first pixel of one face,
    // and the next line the last pixel of another, 39 across and 49 down, so both corners of the
    // copied area are tested.
    d.Pai.setPixel(d.FacePos[19].x() + 6, d.FacePos[19].y(), 0xff123456u);           // dots 1, the third group
    d.Pai.setPixel(d.FacePos[39].x() + 6 + 39, d.FacePos[39].y() + 49, 0xff654321u); // first wind
    const QImage page = DrawTilesetPage(d.Pai, d.FacePos);
    EXPECT_EQ(page.size(), QSize(410, 409));
    EXPECT_EQ(page.pixel(0, 184), 0xff123456u);
    // The wind's face is placed at (225, 264), so its last pixel belongs at (264, 313).
    EXPECT_EQ(page.pixel(225 + 39, 264 + 49), 0xff654321u);
    // A point outside the faces must show the teal of the page itself.
    EXPECT_EQ(page.pixel(405, 400), qRgb(0, 128, 128));
}

TEST(HelpTilesetPage, EveryLabelShowsWhole)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    const QFontMetrics metrics(font);
    const auto labels = TilesetPageLabels();
    ASSERT_EQ(labels.size(), 7u);
    for (const TilesetPageLabel& label : labels) {
        // The text is measured in the test's own 13 pixel Arial, so the font here has to stay the
        // same as the one used on the page.
        EXPECT_LE(metrics.horizontalAdvance(label.Text), label.Rect.width()) << label.Text.toStdString();
        EXPECT_GE(label.Rect.left(), 0);
        // The page is 410 pixels wide, so 409 is its last column.
        EXPECT_LE(label.Rect.right(), 409) << label.Text.toStdString();
    }
    EXPECT_EQ(labels[5].Text, QStringLiteral("Winds (4 times each)"));
    EXPECT_EQ(labels[6].Text, QStringLiteral("Dragons (4 times each)"));
}

} // namespace
} // namespace tilmorra
