// Single instance by window class over abstract local sockets, and the recorded process priority.
#include "win_instance.h"

#include "win_internal.h"
#include "win_types.h"

#include <SDL.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct claim {
    std::string class_name;
    int fd;
};
std::vector<claim> g_claims;
std::vector<int> g_pending; // accepted connections whose request has not arrived yet
int g_raises = 0;
unsigned g_priority = PLAT_NORMAL_PRIORITY_CLASS;

// The display the program's windows go to, as a window search would see it: the X display without its
// screen number (":12.0" and ":12" are one display), else the Wayland display, else none.
std::string display_identity()
{
    if (const char* x = std::getenv("DISPLAY"); x && *x) {
        std::string d = x;
        const size_t colon = d.rfind(':');
        const size_t dot = d.find('.', colon == std::string::npos ? 0 : colon);
        if (colon != std::string::npos && dot != std::string::npos)
            d.resize(dot);
        return "x" + d;
    }
    if (const char* w = std::getenv("WAYLAND_DISPLAY"); w && *w)
        return std::string("w") + w;
    return "";
}

// The socket's name: per user, per display and per class name, case-insensitive like the class name itself.
socklen_t address_of(const char* class_name, sockaddr_un* addr)
{
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    std::string name = "games-plat-" + std::to_string(getuid()) + "-" + display_identity() + "-";
    for (const char* p = class_name; *p; ++p)
        name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*p))));
    size_t room = sizeof addr->sun_path - 1;
    if (name.size() > room)
        name.resize(room);
    std::memcpy(addr->sun_path + 1, name.data(), name.size()); // leading 0: abstract, no file
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

void raise_windows(const std::string& class_name)
{
    ++g_raises;
    for (plat_window* w : plat_internal::windows()) {
        auto* d = plat_internal::data(w);
        if (SDL_strcasecmp(d->class_name.c_str(), class_name.c_str()) != 0 || !d->sdl)
            continue;
        if (d->minimized)
            SDL_RestoreWindow(d->sdl);
        SDL_ShowWindow(d->sdl);
        SDL_RaiseWindow(d->sdl);
    }
}

// One byte per connection: 'R' asks for the front, anything else only tests that we run.
bool answer(int fd, const std::string& class_name)
{
    char c = 0;
    ssize_t n = recv(fd, &c, 1, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return false;
    if (n == 1 && c == 'R')
        raise_windows(class_name);
    close(fd);
    return true;
}

} // namespace

bool plat_instance_claim(const char* class_name)
{
    if (!class_name || !*class_name)
        return false;
    for (const auto& c : g_claims)
        if (SDL_strcasecmp(c.class_name.c_str(), class_name) == 0)
            return true;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un addr;
    socklen_t len = address_of(class_name, &addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(fd, 4) != 0) {
        close(fd);
        return false;
    }
    g_claims.push_back({class_name, fd});
    return true;
}

bool plat_instance_signal(const char* class_name, bool raise)
{
    if (!class_name || !*class_name)
        return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un addr;
    socklen_t len = address_of(class_name, &addr);
    // Never waits: a program that has not taken its earlier requests yet (its queue of them full) still runs.
    const int result = connect(fd, reinterpret_cast<sockaddr*>(&addr), len);
    const bool running = result == 0 || errno == EAGAIN;
    if (running) {
        char c = raise ? 'R' : '?';
        (void)!send(fd, &c, 1, MSG_NOSIGNAL);
    }
    close(fd);
    return running;
}

int plat_instance_poll()
{
    int before = g_raises;
    for (size_t i = 0; i < g_pending.size();) {
        // The pending list holds fd and claim index packed as two entries.
        int fd = g_pending[i], which = g_pending[i + 1];
        if (answer(fd, g_claims[static_cast<size_t>(which)].class_name))
            g_pending.erase(g_pending.begin() + static_cast<long>(i), g_pending.begin() + static_cast<long>(i) + 2);
        else
            i += 2;
    }
    for (size_t k = 0; k < g_claims.size(); ++k) {
        for (;;) {
            int fd = accept4(g_claims[k].fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0)
                break;
            // Only the same user may ask us anything.
            ucred cred{};
            socklen_t cl = sizeof cred;
            if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &cl) != 0 || cred.uid != getuid()) {
                close(fd);
                continue;
            }
            if (!answer(fd, g_claims[k].class_name)) {
                g_pending.push_back(fd);
                g_pending.push_back(static_cast<int>(k));
            }
        }
    }
    return g_raises - before;
}

int plat_instance_raise_count() { return g_raises; }

bool plat_set_priority_class(unsigned priority)
{
    g_priority = priority;
    return true;
}

unsigned plat_get_priority_class() { return g_priority; }
