// The start-up requirement check: the platform layer's video must be able to start.
#pragma once

#include <cstdint>

struct kx_dx_config {
    std::int32_t report;   // as every module record's first field (not used by the check)
    std::int32_t version;  // written by the check: 0, or 0x500 when the video can start
    std::int32_t platform; // written by the check: 0 unknown, 1 a supported platform
};

// 1 when the requirement is met; otherwise shows the requirement message and returns 0.
int kx_dx_check(kx_dx_config* config);
void kx_dx_shutdown();
void kx_dx_get_version(std::int32_t* version, std::int32_t* platform);
