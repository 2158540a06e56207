// kx_record: records a demonstration of the falling-block game with the scripted player.
//
//   kx_record [--set 7|17] [--level N] [--seed S] [--steps N] [--think N] [--drop F] --out FILE
//   kx_record --shipped DIR      the game's own demonstrations, under DIR as the game names them
#include "record.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Turns the command line into recording options, plays the game with them and writes the encoded
// result to one file or, for the shipped set, to a folder tree. Arguments come in pairs of option
// and value and are checked in full before the first recording starts. The exit code is 0 when the
// files were written, 1 when recording, encoding or writing failed, and 2 for a command line it
// does not accept.
const char* const kUsage =
    "usage: kx_record [--set 7|17] [--level N] [--seed S] [--steps N] [--think N] [--drop F] --out FILE\n"
    "       kx_record --shipped DIR\n";

// Takes the whole text or nothing: 12x fails because strtod stops at the x, and a NaN fails both
// range comparisons. The range is tested on the double, before callers narrow it, so their casts
// stay within the target type. out may be changed even when the result is false.
bool number(const char* text, double low, double high, double& out)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    out = std::strtod(text, &end);
    return *end == '\0' && out >= low && out <= high;
}

bool write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, std::string& error)
{
    std::error_code ec;
    // A bare file name has no parent to create. A failure to make the folders is not reported
    // here; it shows when the file below cannot be opened.
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

bool record_one(const Record_Options& options, const std::filesystem::path& path, const char* name)
{
    Record_Result result;
    std::string error;
    std::vector<std::uint8_t> bytes;
    // The calls run left to right and stop at the first failure, so error holds the reason of the
    // step that failed and no file is opened for a recording that was not made or encoded.
    if (!Demo_Record(options, result, error) || !Demo_File_Encode(result.demo, bytes, error) ||
        !write_file(path, bytes, error)) {
        std::fprintf(stderr, "kx_record: %s: %s\n", name, error.c_str());
        return false;
    }
    std::printf("%s: set %d level %d, %zu steps (%.1f s), %zu draws, %d rows, %d specials, score %d\n", name,
                options.set, options.level, result.demo.steps.size(), Demo_Seconds(result.demo.steps.size()),
                result.demo.draws.size(), result.rows_cleared, result.specials,
                static_cast<int>(result.trace.back().score));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Record_Options options;
    std::string out, shipped;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        double v = 0;
        bool ok = value != nullptr;
        // In these chains the assignment is reached only after the checks before it passed, and
        // the comma then gives true. An option that fails its check leaves its default in place
        // and ok false.
        if (arg == "--set")
            ok = ok && number(value, 7, 17, v) && (v == 7 || v == 17) && (options.set = static_cast<int>(v), true);
        else if (arg == "--level")
            ok = ok && number(value, 1, 48, v) && (options.level = static_cast<int>(v), true);
        else if (arg == "--seed")
            ok = ok && number(value, 0, 4294967295.0, v) && (options.seed = static_cast<std::uint32_t>(v), true);
        else if (arg == "--steps")
            ok = ok && number(value, 1, 20000, v) && (options.max_steps = static_cast<int>(v), true);
        else if (arg == "--think")
            ok = ok && number(value, 0, 1000, v) && (options.style.think_steps = static_cast<int>(v), true);
        else if (arg == "--drop")
            ok = ok && number(value, 0, 1, v) && (options.style.drop_share = v, true);
        else if (arg == "--out")
            ok = ok && (out = value, true);
        else if (arg == "--shipped")
            ok = ok && (shipped = value, true);
        else
            ok = false;
        if (!ok) {
            std::fprintf(stderr, "kx_record: bad argument %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
        // Steps over the value, which was used together with its option.
        ++i;
    }
    // True when both targets were given or neither was. An empty value counts as not given.
    if (out.empty() == shipped.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (!out.empty())
        return record_one(options, out, out.c_str()) ? 0 : 1;
    // Stops at the first failure; files already written stay in the folder.
    for (const Shipped_Demo& d : Shipped_Demos()) {
        // The names hold backslashes, turned into slashes so that their folders become real
        // folders under DIR. The messages keep the game's own spelling.
        std::string relative = d.name;
        for (char& c : relative)
            if (c == '\\')
                c = '/';
        if (!record_one(d.options, std::filesystem::path(shipped) / relative, d.name))
            return 1;
    }
    return 0;
}
