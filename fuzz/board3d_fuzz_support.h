// Shared set-up of the board engine's fuzz targets: the engine session of the engine targets, fatal errors
// counted instead of shown, and the fixture pictures a fuzzed level may name.
#pragma once

#include "b3d_error.h"
#include "b3d_level.h"
#include "engine_fuzz_support.h"

#include <string>

namespace board3d_fuzz {

inline int& reports()
{
    static int count = 0;
    return count;
}

inline void quiet_errors()
{
    Fatal_Error_Set_Reporter([](const char*) { ++reports(); });
    Fatal_Error_Reset();
    reports() = 0;
    Map_Warning_Pause = 0;
}

// An 8-bit PCX image with every pixel as a run of one.
inline std::string pcx(int width, int height, int seed)
{
    std::string out(128, '\0');
    out[0] = 10;
    out[1] = 5;
    out[2] = 1;
    out[3] = 8;
    out[8] = static_cast<char>(width - 1);
    out[10] = static_cast<char>(height - 1);
    out[65] = 1;
    out[66] = static_cast<char>(width);
    for (int i = 0; i < width * height; ++i) {
        out += static_cast<char>(0xC1);
        out += static_cast<char>((i * 7 + seed) % 251);
    }
    return out;
}

// The pictures the seeds name: tex0..tex3 (8 x 8), ball (32 x 32), spark0 and spark1.
inline void write_pictures()
{
    static const bool written = [] {
        const std::string& dir = engine_fuzz::scratch_dir();
        auto put = [&](const std::string& name, const std::string& bytes) {
            engine_fuzz::write_file(dir + "/" + name, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                    bytes.size());
        };
        for (int t = 0; t < 4; ++t)
            put("tex" + std::to_string(t) + ".pcx", pcx(8, 8, t * 64));
        put("ball.pcx", pcx(32, 32, 3));
        put("spark0.pcx", pcx(4, 4, 50));
        put("spark1.pcx", pcx(6, 2, 60));
        return true;
    }();
    (void)written;
}

} // namespace board3d_fuzz
