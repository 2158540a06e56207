// The base layer's box: the installed handler, or the platform's plain box without an owner.
#include "kx_report.h"

#include <atomic>

namespace {
// Boxes come from the timer thread too.
std::atomic<kx_report_handler> g_handler{nullptr};
} // namespace

void kx_report_set_handler(kx_report_handler handler) { g_handler = handler; }
kx_report_handler kx_report_get_handler() { return g_handler.load(); }

int kx_report_box(const char* text, const char* title, unsigned flags)
{
    if (const kx_report_handler handler = g_handler.load())
        return handler(text, title, flags);
    return plat_message_box(nullptr, text ? text : "", title, flags);
}
