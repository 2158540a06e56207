// The game's music read back: every module is the generator's bytes, loads, plays its whole length with
// every channel sounding, lasts as long as its use asks, and stays clear of clipping.
#include "music.h"
#include "qmx.h"
#include "qmx_internal.h"
#include "render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Plays each of the ten generated modules through the mixer and measures what comes out. A test
// first compares the file on disk with a fresh music_file run, then asks length_ms for the
// duration, then mixes the same bytes itself so it can look at the voices between chunks. The
// mixer's state is global, so the fixture starts it before each test and stops it afterwards.
std::vector<std::uint8_t> read_generated(int index)
{
    std::string name = kxmusic::kMusicNames[std::size_t(index)];
    for (char& c : name)
        if (c == '\\')
            c = '/';
    std::ifstream in(std::string(KXFALROK_MUSIC_DIR) + "/" + name, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Music : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(qmx_tool::start(error)) << error;
    }
    void TearDown() override { qmx_tool::stop(); }
};

TEST_P(Music, LoadsPlaysEveryChannelLastsAndDoesNotClip)
{
    const int index = GetParam();
    const std::vector<std::uint8_t> bytes = read_generated(index);
    // A file that cannot be opened reads as an empty vector, so a missing module ends the test
    // here.
    ASSERT_FALSE(bytes.empty()) << kxmusic::kMusicNames[std::size_t(index)];
    EXPECT_TRUE(bytes == kxmusic::music_file(index)) << "the same bytes on every run";

    std::uint32_t ms = 0;
    std::string error;
    ASSERT_TRUE(qmx_tool::length_ms(bytes, ms, error)) << error;
    const bool short_tune = index == 7 || index == 9; // WIN and HISCORE
    if (short_tune) {
        EXPECT_GE(ms, 8000u);
        EXPECT_LE(ms, 40000u);
    } else {
        EXPECT_GE(ms, 60000u);
        EXPECT_LE(ms, 180000u);
    }

    // The whole song once at the game's format and volume, watching the voices chunk by chunk.
    qmx_pool* pool = qmx_pool_create();
    qmx_module* module = qmx_load_s3m_memory(bytes.data(), bytes.size(), 2, pool);
    ASSERT_NE(module, nullptr) << qmx_load_error();
    qmx_set_module_slot(0, module);
    ASSERT_EQ(qmx_play_slot(0), 0);
    qmx_reset_playback();
    // The volume is scaled as the renderer does it: 75 percent of 0x20000 is 98304.
    qmx_set_params(75 * 0x20000 / 100, 44100, 0x17, QMX_RUN, 0, 0, 0x100, 0x80);
    std::vector<bool> sounded(module->info ? 10 : 0, false);
    std::vector<std::int16_t> chunk(360 * 2);
    std::uint64_t frames = 0, clipped = 0;
    double sum = 0;
    int peak = 0;
    while (qmx::g.control & QMX_RUN) {
        // The size is passed in bytes: 360 stereo frames are 720 values, or 1440 bytes.
        qmx_mix(chunk.data(), std::uint32_t(chunk.size() * 2));
        for (std::int16_t s : chunk) {
            peak = std::max(peak, std::abs(int(s)));
            clipped += s >= 32767 || s <= -32768;
            sum += double(s) * s;
        }
        frames += 360;
        // A voice counts for its channel only while it is in use and its scaled volume is above
        // zero; the size comparison keeps the index inside the vector.
        for (std::uint32_t v = 0; v < 16; ++v)
            if (!(qmx::vc.flags[v] & qmx::VF_FREE) && qmx::vc.scaled[v] > 0 && qmx::vc.channel[v] < sounded.size())
                sounded[qmx::vc.channel[v]] = true;
        // Stops a song that never clears QMX_RUN after 400 seconds of audio instead of looping
        // forever.
        ASSERT_LT(frames, 44100ull * 400);
    }
    qmx_stop();
    qmx_free_module(0, pool);
    qmx_pool_release(pool);
    for (std::size_t c = 0; c < sounded.size(); ++c)
        EXPECT_TRUE(sounded[c]) << "channel " << c << " never sounds";
    EXPECT_LE(clipped, 8u) << "samples at full scale";
    // Dividing by 44.1 turns frames into milliseconds, 44100 giving 1000. The count grows in whole
    // chunks of about 8 ms, so an exact match cannot be expected.
    EXPECT_NEAR(double(frames) / 44.1, double(ms), 200.0);
    const double rms = std::sqrt(sum / double(frames * 2));
    EXPECT_GT(peak, 6000) << "loud enough to be heard";
    std::printf("%-18s length %3u.%03u s  peak %5.1f dBFS  rms %5.1f dBFS  clipped %llu\n",
                kxmusic::kMusicNames[std::size_t(index)], ms / 1000, ms % 1000, 20 * std::log10(peak / 32768.0),
                20 * std::log10(rms / 32768.0), static_cast<unsigned long long>(clipped));
}

INSTANTIATE_TEST_SUITE_P(Tunes, Music, ::testing::Range(0, 10));

} // namespace
