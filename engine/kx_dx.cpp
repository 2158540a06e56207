// The requirement check, asked of our platform layer: its video must start (a display or the dummy driver).
#include "kx_dx.h"

#include "kx_report.h"
#include "system.h"

void kx_dx_get_version(std::int32_t* version, std::int32_t* platform)
{
    const bool ready = plat_video_can_start();
    if (version)
        *version = ready ? 0x500 : 0;
    if (platform)
        *platform = ready ? 1 : 0;
}

int kx_dx_check(kx_dx_config* config)
{
    std::int32_t version = 0, platform = 0;
    kx_dx_get_version(&version, &platform);
    if (config) {
        config->version = version;
        config->platform = platform;
    }
    if (version >= 0x500 && platform == 1)
        return 1;
    kx_report_box("Sorry, but this program requires Direct/X 5.0 or newer to be installed on a Windows 9x system. "
                  "Click Ok to exit.",
                  nullptr, PLAT_MB_OK);
    return 0;
}

void kx_dx_shutdown() {}
