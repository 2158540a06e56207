// Resolution of the game's Windows-style names inside the program's directory, matching case-insensitively.
#include "kx_path.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool same_without_case(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// The entry of dir spelled like component: the exact spelling first, else the first match by name order.
bool find_entry(const std::string& dir, const std::string& component, std::string& found)
{
    std::error_code error;
    if (fs::symlink_status(dir + "/" + component, error).type() != fs::file_type::not_found && !error) {
        found = component;
        return true;
    }
    std::vector<std::string> matches;
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        std::string entry = it->path().filename().string();
        if (same_without_case(entry, component))
            matches.push_back(std::move(entry));
    }
    if (matches.empty())
        return false;
    found = *std::min_element(matches.begin(), matches.end());
    return true;
}

} // namespace

bool kx_path_resolve(const std::string& root, const char* name, std::string& out)
{
    if (!name || !*name || root.empty() || root[0] != '/')
        return false;
    std::string text(name);
    std::replace(text.begin(), text.end(), '\\', '/');
    if (text.size() >= 2 && text[1] == ':')
        return false; // a drive letter never names something inside the directory
    std::string base = root;
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    if (text[0] == '/') {
        // An absolute name is accepted only inside the directory (the settings path is built so).
        const std::string prefix = base == "/" ? "/" : base + "/";
        if (text == base)
            text.clear();
        else if (text.compare(0, prefix.size(), prefix) == 0)
            text.erase(0, prefix.size());
        else
            return false;
    }

    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string::npos)
            end = text.size();
        std::string part = text.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (parts.empty())
                return false;
            parts.pop_back();
            continue;
        }
        parts.push_back(std::move(part));
    }
    if (parts.empty())
        return false;

    std::string path = base == "/" ? "" : base;
    bool existing = true; // below a missing directory nothing more can be found
    for (const std::string& part : parts) {
        std::string found = part;
        if (existing && !find_entry(path.empty() ? "/" : path, part, found))
            existing = false;
        path += "/" + (existing ? found : part);
    }
    out = path;
    return true;
}
