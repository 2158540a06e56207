// The engine's message box: leaves full screen, the active state and the input devices while it shows.
#include "kx_msgbox.h"

#include "kx_dsp_internal.h"
#include "kx_input.h"

#include <atomic>

namespace {
std::atomic<void*> g_owner{nullptr};
}

void kx_msgbox_set_owner(void* owner)
{
    // The splash shows before the display starts: from its owner on, every box of the engine is this one.
    kx_dsp_install_hooks();
    g_owner = owner;
}
void* kx_msgbox_owner() { return g_owner.load(); }

int kx_msgbox(const char* text, const char* title, unsigned flags)
{
    kx_dsp_state& s = kx_dsp_g;
    // In full screen the box would stay hidden behind the picture.
    const bool left_fullscreen = s.fullscreen && s.surfaces_ready;
    if (left_fullscreen)
        kx_dsp_toggle_fullscreen();
    const bool was_active = s.active != 0;
    if (was_active) {
        s.active = 0;
        if (s.config && s.config->active)
            *s.config->active = 0;
    }
    kx_inp_suspend(0);

    // The platform's box is modal to the whole program already.
    const int result = plat_message_box(g_owner.load(), text ? text : "", title, flags);

    kx_inp_suspend(1);
    if (was_active) {
        s.active = 1;
        if (s.config && s.config->active)
            *s.config->active = 1;
    }
    if (left_fullscreen && !s.fullscreen)
        kx_dsp_toggle_fullscreen();
    return result;
}
