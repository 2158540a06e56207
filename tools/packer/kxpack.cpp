// kxpack: packs files into a resource file. Usage: kxpack [-t key] -o OUT [-l LIST] [NAME[|ALT]=PATH ...]
#include "packer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Collects members from the command line and from list files, then hands them all to kxpack::write
// at once. Both sources go through add, so an argument and a list line follow the same syntax, and
// members keep the order in which they were met. Nothing is written until each input has been
// read. Wrong usage exits with 2, a failed read or write with 1.
int usage()
{
    std::fprintf(stderr, "usage: kxpack [-t table-key] -o OUT [-l LIST] [NAME[|ALT]=PATH ...]\n"
                         "  LIST holds one NAME[|ALT]=PATH a line; lines starting with # are skipped.\n"
                         "  NAME is the name the game opens, e.g. DATA\\FONT.DAT.\n");
    return 2;
}

bool add(const std::string& arg, std::vector<kxpack::Member>& members)
{
    // The first equals sign splits the text, so a path may contain more of them: A=b=c is name A
    // and path b=c.
    const std::size_t equals = arg.find('=');
    if (equals == std::string::npos || equals == 0) {
        std::fprintf(stderr, "kxpack: not NAME=PATH: %s\n", arg.c_str());
        return false;
    }
    kxpack::Member member;
    std::string names = arg.substr(0, equals);
    const std::size_t bar = names.find('|');
    // Without a bar the position is npos, and substr then takes the whole text.
    member.name = names.substr(0, bar);
    if (bar != std::string::npos)
        member.alternate_name = names.substr(bar + 1);
    const std::string path = arg.substr(equals + 1);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "kxpack: cannot read %s\n", path.c_str());
        return false;
    }
    member.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    member.key = kxpack::default_key(member.name);
    members.push_back(std::move(member));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string output;
    unsigned table_key = 0x5A;
    std::vector<kxpack::Member> members;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Checking for the value here lets the branches below use ++i without running past argv.
        if ((arg == "-o" || arg == "-l" || arg == "-t") && i + 1 >= argc)
            return usage();
        if (arg == "-o") {
            output = argv[++i];
        } else if (arg == "-t") {
            char* end = nullptr;
            table_key = static_cast<unsigned>(std::strtoul(argv[++i], &end, 0));
            // Base 0 accepts 90 and 0x5A alike; 12x and 300 both end in the usage text.
            if (!end || *end || table_key > 255)
                return usage();
        } else if (arg == "-l") {
            std::ifstream list(argv[++i]);
            if (!list) {
                std::fprintf(stderr, "kxpack: cannot read %s\n", argv[i]);
                return 1;
            }
            for (std::string line; std::getline(list, line);) {
                // A list with CRLF line ends would otherwise leave the carriage return at the end
                // of the path.
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                if (line.empty() || line[0] == '#')
                    continue;
                if (!add(line, members))
                    return 1;
            }
        } else if (arg[0] == '-') {
            return usage();
        } else if (!add(arg, members)) {
            return 1;
        }
    }
    // Tested after the loop because -o may stand anywhere among the arguments.
    if (output.empty())
        return usage();
    std::string error;
    if (!kxpack::write(output, members, static_cast<std::uint8_t>(table_key), &error)) {
        std::fprintf(stderr, "kxpack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
