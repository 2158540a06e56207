// Test helpers of the music mixer: the engine's base modules and the mixer started, songs written with
// the S3M writer, loaded, activated and stepped tick by tick.
#pragma once

#include "kx_test_support.h"
#include "qmx.h"
#include "qmx_internal.h"
#include "s3m_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

inline std::uint32_t g_test_random = 0;
inline void test_random(std::uint32_t* out) { *out = g_test_random; }

class qmx_test : public kx_engine_test {
protected:
    void SetUp() override
    {
        kx_engine_test::SetUp();
        qmx_pool_fail_after(-1);
        ASSERT_EQ(qmx_init(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, test_random), 0);
        ASSERT_EQ(qmx_set_format(16, 1, 1, 0, 0, 8, 360), 0);
        music = qmx_pool_create();
        ASSERT_NE(music, nullptr);
    }
    void TearDown() override
    {
        qmx_stop();
        for (int slot = 0; slot < QMX_MODULE_SLOTS; ++slot)
            qmx_free_module(slot, music);
        // Modules a test loaded without a slot go with the pool.
        qmx_pool_free_all(music);
        qmx_free_buffers();
        EXPECT_EQ(qmx_pool_release(music), 1);
        EXPECT_EQ(qmx_shutdown(), 1);
        qmx_set_params(0x10000, 44100, 0x17, 0, 0xFFFF, 0xFFFF, 0x100, 0x80);
        kx_engine_test::TearDown();
    }

public:
    qmx_module* load(const s3m::Song& song, int mode = 2)
    {
        bytes = s3m::write(song);
        return qmx_load_s3m_memory(bytes.data(), bytes.size(), mode, music);
    }
    // Loads into slot 0 and starts it as the sound module does (control: run and repeat by default).
    qmx_module* start(const s3m::Song& song, std::uint8_t mode = 0x17, std::uint8_t control = 3,
                      std::uint16_t rate = 44100)
    {
        qmx_module* m = load(song);
        if (!m)
            return nullptr;
        qmx_set_module_slot(0, m);
        if (qmx_play_slot(0) != 0)
            return nullptr;
        qmx_reset_playback();
        qmx_set_params(0x10000, rate, mode, control, 0, 0, 0x100, 0x80);
        return m;
    }
    std::vector<std::int16_t> mix16(std::uint32_t frames, int channels = 2)
    {
        std::vector<std::int16_t> out(std::size_t(frames) * channels);
        qmx_mix(out.data(), std::uint32_t(out.size() * 2));
        return out;
    }

    qmx_pool* music = nullptr;
    std::vector<std::uint8_t> bytes;
};

// A one-sample-instrument song of the given version with n channels and one pattern.
inline s3m::Song basic_song(std::uint16_t version = 0x1320, int channels = 4)
{
    s3m::Song song;
    song.version = version;
    song.use_channels(channels);
    song.orders = {0, 255};
    s3m::Sample tone;
    tone.name = "tone";
    tone.data = s3m::sine_cycle(64, 20000);
    tone.loop = true;
    tone.loop_begin = 0;
    tone.loop_end = 64;
    song.samples.push_back(tone);
    song.patterns.resize(1);
    return song;
}
