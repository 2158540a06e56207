// kx_sim: runs the falling-block rules headless and prints the final state.
#include "sim.h"

#include <cstdio>
#include <fstream>
#include <iterator>

// Exits with 2 for refused arguments, 1 for a keys file that does not open or levels that do not
// parse, and 0 otherwise.
int main(int argc, char** argv)
{
    Sim_Options options;
    std::string error;
    if (!Sim_Parse_Args(argc, argv, options, error)) {
        std::fprintf(stderr,
                     "kx_sim: %s\nusage: kx_sim [--set 7|17] [--level N] [--seed S] [--steps N] [--keys FILE]\n",
                     error.c_str());
        return 2;
    }
    std::vector<std::uint8_t> keys;
    if (!options.keys_file.empty()) {
        std::ifstream in(options.keys_file, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "kx_sim: cannot open the keys file %s\n", options.keys_file.c_str());
            return 1;
        }
        keys.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string out = Sim_Run(options, keys);
    std::fputs(out.c_str(), stdout);
    // Sim_Run reports a level table failure through its text; a normal report starts with
    // "kx_sim". Searching at position 0 only tests the beginning.
    return out.rfind("levels:", 0) == 0 ? 1 : 0;
}
