// The engine's message box on the platform layer's box; leaving full screen around it comes with the display.
#include "kx_msgbox.h"

#include <atomic>

namespace {
std::atomic<void*> g_owner{nullptr};
}

void kx_msgbox_set_owner(void* owner) { g_owner = owner; }

int kx_msgbox(const char* text, const char* title, unsigned flags)
{
    return plat_message_box(g_owner.load(), text ? text : "", title, flags);
}
