// Tests of the music player without sound: position, stop and pause, end-of-piece notification and looping.
#include "midi_player.h"
#include "midi_test_util.h"
#include "test_app.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <fstream>

using namespace plat_test;
using plat::MidiPlayer;

namespace {

// A piece of the given length in ms: 1000 ticks a second at 500 ticks a quarter and 120 bpm.
QString writePiece(const QTemporaryDir& dir, const char* name, uint32_t ms)
{
    // The second note lasts ms - ms / 2, so an odd length loses nothing: 81 gives 40 + 41. The
    // end-of-track event has delta 0, which puts the end of the piece at exactly ms.
    Track t;
    t.ev(0, {0xC0, 0})
        .ev(0, {0x90, 60, 100})
        .ev(ms / 2, {0x80, 60, 0})
        .ev(0, {0x90, 67, 100})
        .ev(ms - ms / 2, {0x80, 67, 0})
        .end(0);
    // No tempo event is written, so the MIDI default of 500000 microseconds a quarter holds: over
    // 500 ticks that is 1000 a tick, one millisecond.
    const Bytes b = smf(0, 500, {t});
    const QString path = dir.filePath(QString::fromLatin1(name));
    // The stream is a temporary, flushed and closed at the end of this statement, so the caller
    // can open the path at once.
    std::ofstream(path.toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return path;
}

class MidiPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        player_.setAudioEnabled(false);
    }
    QTemporaryDir dir_;
    MidiPlayer player_;
};

} // namespace

TEST_F(MidiPlayerTest, PlaysToTheEndThenNotifiesOnce)
{
    ASSERT_TRUE(player_.open(writePiece(dir_, "a.mid", 150))) << player_.lastError().toStdString();
    EXPECT_EQ(player_.length(), 150);
    EXPECT_EQ(player_.position(), 0);
    int notified = 0;
    player_.setOnNotify([&] { ++notified; });
    player_.setNotify(true);
    QElapsedTimer clock;
    clock.start();
    player_.play();
    EXPECT_EQ(player_.mode(), MidiPlayer::Mode::Playing);
    ASSERT_TRUE(waitFor([&] { return notified > 0; }, 3000));
    // 5 ms of slack below the 150 ms piece. Lateness is limited only by the timeout above, so a
    // busy machine does not fail the test.
    EXPECT_GE(clock.elapsed(), 145);
    EXPECT_EQ(player_.mode(), MidiPlayer::Mode::Stopped);
    EXPECT_EQ(player_.start() + player_.length(), player_.position()) << "the loop test of the main form";
    EXPECT_FALSE(player_.notify()) << "a notification disarms itself";
    // A second notification would come through the event loop, so the loop has to run before the
    // count proves anything.
    pump(50);
    EXPECT_EQ(notified, 1);
}

TEST_F(MidiPlayerTest, NotifyHandlerThatRewindsAndPlaysLoopsForEver)
{
    ASSERT_TRUE(player_.open(writePiece(dir_, "loop.mid", 80)));
    int ends = 0;
    // The player is already stopped and disarmed when this runs, so each round must rewind, play
    // and arm again. Arming after play() is in time, since the next end is reported from the event
    // loop, after this handler has returned.
    player_.setOnNotify([&] {
        ++ends;
        if (player_.start() + player_.length() == player_.position()) {
            player_.rewind();
            player_.play();
        }
        player_.setNotify(true);
    });
    player_.setNotify(true);
    QElapsedTimer clock;
    clock.start();
    player_.play();
    ASSERT_TRUE(waitFor([&] { return ends >= 3; }, 5000));
    // Three full rounds are 240 ms, less 5 ms of slack; a round started partway through the piece
    // could fall below that.
    EXPECT_GE(clock.elapsed(), 3 * 80 - 5);
    EXPECT_EQ(player_.mode(), MidiPlayer::Mode::Playing) << "the fourth round is under way";
    EXPECT_LT(player_.position(), player_.length());
}

TEST_F(MidiPlayerTest, StopKeepsThePositionAndPauseResumes)
{
    ASSERT_TRUE(player_.open(writePiece(dir_, "b.mid", 2000)));
    player_.play();
    pump(60);
    player_.stop();
    const qint64 at = player_.position();
    EXPECT_GE(at, 50);
    pump(40);
    EXPECT_EQ(player_.position(), at);
    player_.play();
    player_.pause();
    EXPECT_EQ(player_.mode(), MidiPlayer::Mode::Paused);
    player_.pause();
    EXPECT_EQ(player_.mode(), MidiPlayer::Mode::Playing);
    // Jumping during play leaves 10 ms of the 2000. The handler can be set after the jump because
    // the event loop does not run in between.
    player_.setPosition(1990);
    int notified = 0;
    player_.setOnNotify([&] { ++notified; });
    player_.setNotify(true);
    ASSERT_TRUE(waitFor([&] { return notified == 1; }, 2000));
    player_.close();
    EXPECT_FALSE(player_.isOpen());
    EXPECT_EQ(player_.length(), 0);
}

TEST_F(MidiPlayerTest, ABadFileLeavesThePlayerClosedWithAReason)
{
    // A good piece is opened first, so the failed open must also drop what was loaded before.
    ASSERT_TRUE(player_.open(writePiece(dir_, "c.mid", 100)));
    const QString bad = dir_.filePath(QStringLiteral("bad.mid"));
    // The tag is right, but the next four bytes, " but", read as a header length of 0x20627574,
    // far past the end of the file.
    std::ofstream(bad.toStdString()) << "MThd but not really";
    EXPECT_FALSE(player_.open(bad));
    EXPECT_FALSE(player_.isOpen());
    EXPECT_FALSE(player_.lastError().isEmpty());
    player_.play(); // nothing to play: nothing happens
    EXPECT_EQ(player_.mode(), MidiPlayer::Mode::NotOpen);
}

TEST(MidiPlayerSound, KeepsTimeWhateverTheSoundSetupGives)
{
    // The real path: a synthesizer with the soundfont and a device if there is one; in a test
    // run there usually is none and the player says why it is silent.
    QTemporaryDir dir;
    MidiPlayer player;
    // The directory is empty, so this soundfont cannot exist. open() must still succeed, with the
    // reason for the silence in lastError().
    player.setSoundFont(dir.filePath(QStringLiteral("missing.sf2")));
    ASSERT_TRUE(player.open(writePiece(dir, "d.mid", 60)));
    EXPECT_FALSE(player.audible());
    EXPECT_TRUE(player.lastError().contains(QStringLiteral("missing.sf2")));
    bool ended = false;
    player.setOnNotify([&] { ended = true; });
    player.setNotify(true);
    player.play();
    EXPECT_TRUE(waitFor([&] { return ended; }, 2000));

    qputenv(MidiPlayer::kSoundFontVariable, "/elsewhere/gm.sf2");
    // A fresh player, because the path set on the first one would win over the variable. The
    // second check shows that the environment is read at each call and not remembered.
    MidiPlayer other;
    EXPECT_EQ(other.soundFontInUse(), QStringLiteral("/elsewhere/gm.sf2"));
    qunsetenv(MidiPlayer::kSoundFontVariable);
    EXPECT_EQ(other.soundFontInUse(), QString::fromLatin1(MidiPlayer::kDefaultSoundFont));
}

TEST(MidiPlayerSound, TheSequencerFeedsTheSynthesizer)
{
    // Rendering into a file stands in for a sound card: the notes must reach the samples.
    if (!QFile::exists(QString::fromLatin1(MidiPlayer::kDefaultSoundFont)))
        GTEST_SKIP() << "no General MIDI soundfont installed";
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("out.wav"));
    {
        // The inner scope destroys the player before the WAV file is read back, so rendering is
        // over by then.
        MidiPlayer player;
        player.setSoundFont(QString::fromLatin1(MidiPlayer::kDefaultSoundFont));
        player.setAudioDriver(QStringLiteral("file:") + wav);
        ASSERT_TRUE(player.open(writePiece(dir, "e.mid", 300)));
        ASSERT_TRUE(player.audible()) << player.lastError().toStdString();
        bool ended = false;
        player.setOnNotify([&] { ended = true; });
        player.setNotify(true);
        player.play();
        ASSERT_TRUE(waitFor([&] { return ended; }, 3000));
    }
    QFile out(wav);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray data = out.readAll();
    ASSERT_GT(data.size(), 44 + 4096);
    int loud = 0;
    // Samples are 16-bit little-endian after a 44-byte header: 0x2D 0x01 is 301 and counts, 0x2C
    // 0x01 is 300 and does not. The uint8_t casts stop a low byte of 0x80 or more from spreading
    // its sign over the high byte.
    for (qsizetype i = 44; i + 1 < data.size(); i += 2)
        if (std::abs(int(int16_t(uint8_t(data[i]) | uint8_t(data[i + 1]) << 8))) > 300)
            ++loud;
    EXPECT_GT(loud, 100) << "the notes are heard in the rendered sound";
}
