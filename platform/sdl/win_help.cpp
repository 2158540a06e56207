// Help call: the help document opened by the desktop's viewer, started without a shell.
#include "win_help.h"

#include <dirent.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string g_viewer = "xdg-open";
std::vector<pid_t> g_children; // viewers still running, reaped when they end
std::string g_error;           // why the last call failed, in words for the player

// The entry of dir named like part, exact spelling first.
std::optional<std::string> find_entry(const std::string& dir, const std::string& part)
{
    struct stat st;
    if (::stat((dir + "/" + part).c_str(), &st) == 0)
        return part;
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return std::nullopt;
    std::optional<std::string> found;
    while (const dirent* e = ::readdir(d)) {
        if (::strcasecmp(e->d_name, part.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

// The full path of a document named relative to the current directory, or nothing.
std::optional<std::string> resolve_document(const char* name)
{
    std::string n(name);
    for (char& c : n)
        if (c == '\\')
            c = '/';
    if (n.empty() || n[0] == '/')
        return std::nullopt;
    std::string path = ".";
    std::size_t start = 0;
    while (start <= n.size()) {
        std::size_t end = n.find('/', start);
        if (end == std::string::npos)
            end = n.size();
        const std::string part = n.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
            return std::nullopt;
        auto entry = find_entry(path, part);
        if (!entry)
            return std::nullopt;
        path += "/" + *entry;
    }
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    char full[PATH_MAX];
    if (!::realpath(path.c_str(), full))
        return std::nullopt;
    return std::string(full);
}

void reap_children()
{
    std::erase_if(g_children, [](pid_t pid) {
        int status;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        return r == pid || r < 0;
    });
}

bool open_document(const std::string& path)
{
    std::string program = g_viewer;
    std::string argument = path; // a full path starts with "/", so the viewer never takes it for an option
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid;
    if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        g_error = "The help cannot be shown: the program " + program + " that opens documents on this desktop " +
                  "could not be started.\n\nThe help is the file " + path + "; open it with a web browser.";
        return false;
    }
    // A viewer that cannot open the document says so at once; one that works may stay running.
    for (int i = 0; i < 30; ++i) {
        int status;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
                return true;
            g_error = "The help cannot be shown: " + program + " could not open the file " + path +
                      ".\n\nOpen it with a web browser.";
            return false;
        }
        if (r < 0)
            return true;
        ::usleep(10000);
    }
    g_children.push_back(pid);
    return true;
}

} // namespace

bool plat_help(void* /*window*/, const char* file, unsigned command, std::uintptr_t /*data*/)
{
    reap_children();
    g_error.clear();
    if (command == PLAT_HELP_QUIT)
        return true;
    const auto path = file ? resolve_document(file) : std::nullopt;
    if (!path) {
        g_error = std::string("The help cannot be shown: the help file ") + (file && *file ? file : "(none)") +
                  " is not in the game's folder.";
        return false;
    }
    return open_document(*path);
}

const char* plat_help_error() { return g_error.c_str(); }

void plat_help_set_viewer(const char* program) { g_viewer = program ? program : "xdg-open"; }
