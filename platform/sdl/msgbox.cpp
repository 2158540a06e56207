// Message boxes on SDL_ShowMessageBox, or answered by a test hook.
#include "msgbox.h"

#include "win_internal.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <utility>

namespace {
plat_message_box_hook g_hook;

// SDL draws a box in a process of its own and waits for it whatever signal arrives, so a request to end
// the program (SIGTERM, SIGINT) would only queue a quit that nobody reads until the player answers. While a
// box shows, such a signal ends the box's process: the box returns and the queued quit closes the program.
pid_t g_showing_pid = 0;
char g_children_file[64];    // the children of the thread that shows the box
pid_t g_children_before[64]; // those that were there already (a help viewer, say) are left alone
int g_children_before_count = 0;
volatile sig_atomic_t g_end_asked = 0;

// Calls only what a signal handler may call.
template <typename F> void for_each_child(F&& f)
{
    const int fd = ::open(g_children_file, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    char text[1024];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    pid_t pid = 0;
    for (ssize_t i = 0; i < n; ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            pid = pid * 10 + (text[i] - '0');
        } else if (pid > 0) {
            f(pid);
            pid = 0;
        }
    }
}

void on_end_signal(int signal)
{
    if (::getpid() != g_showing_pid) // the box's own process, which inherited the handler
        ::_exit(128 + signal);
    g_end_asked = 1;
    for_each_child([](pid_t pid) {
        for (int i = 0; i < g_children_before_count; ++i)
            if (g_children_before[i] == pid)
                return;
        ::kill(pid, SIGKILL);
    });
}

// While it lives, the end signals end the box instead of waiting for it.
class end_signals_end_box {
public:
    end_signals_end_box()
    {
        g_showing_pid = ::getpid();
        std::snprintf(g_children_file, sizeof g_children_file, "/proc/self/task/%d/children",
                      static_cast<int>(::gettid()));
        g_children_before_count = 0;
        for_each_child([](pid_t pid) {
            if (g_children_before_count < static_cast<int>(sizeof g_children_before / sizeof *g_children_before))
                g_children_before[g_children_before_count++] = pid;
        });
        g_end_asked = 0;
        struct sigaction action {};
        action.sa_handler = on_end_signal;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGTERM, &action, &old_term_);
        ::sigaction(SIGINT, &action, &old_int_);
    }
    ~end_signals_end_box()
    {
        ::sigaction(SIGTERM, &old_term_, nullptr);
        ::sigaction(SIGINT, &old_int_, nullptr);
        if (g_end_asked) { // the quit the signal would have queued had no box been showing
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    }
    end_signals_end_box(const end_signals_end_box&) = delete;
    end_signals_end_box& operator=(const end_signals_end_box&) = delete;
    bool ended() const { return g_end_asked != 0; }

private:
    struct sigaction old_term_ {
    }, old_int_{};
};
} // namespace

void plat_set_message_box_hook(plat_message_box_hook hook) { g_hook = std::move(hook); }

int plat_message_box(void* owner, const char* text, const char* title, unsigned flags)
{
    if (g_hook)
        return g_hook(owner, text ? text : "", title ? title : "", flags);

    SDL_MessageBoxButtonData buttons[2];
    int count = 0;
    if ((flags & 0xF) == PLAT_MB_YESNO) {
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, PLAT_IDYES, "Yes"};
        buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, PLAT_IDNO, "No"};
        count = 2;
    } else if ((flags & 0xF) == PLAT_MB_OKCANCEL) {
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, PLAT_IDOK, "OK"};
        buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, PLAT_IDCANCEL, "Cancel"};
        count = 2;
    } else {
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, PLAT_IDOK,
                      "OK"};
        count = 1;
    }
    Uint32 kind = SDL_MESSAGEBOX_INFORMATION;
    if ((flags & 0xF0) == PLAT_MB_ICONSTOP)
        kind = SDL_MESSAGEBOX_ERROR;
    else if ((flags & 0xF0) == PLAT_MB_ICONEXCLAMATION)
        kind = SDL_MESSAGEBOX_WARNING;
    // SDL's box runs its own loop until it is answered: the windows' messages wait in the queue meanwhile
    // and reach their procedures once it is gone.
    const plat_internal::window_data* w = plat_internal::data(static_cast<plat_window*>(owner));
    const SDL_MessageBoxData data{kind,   w ? w->sdl : nullptr, title ? title : "", text ? text : "", count, buttons,
                                  nullptr};
    int pressed = -1;
    end_signals_end_box signals;
    const bool shown = SDL_ShowMessageBox(&data, &pressed) == 0 && pressed >= 0;
    if (signals.ended())
        return buttons[count - 1].buttonid; // as if Escape closed it
    if (!shown) {
        // No display to show it on: the text still reaches the player's terminal.
        std::fprintf(stderr, "%s: %s\n", title ? title : "", text ? text : "");
        // The answer is the one Escape would give.
        return buttons[count - 1].buttonid;
    }
    return pressed;
}
