// Writes the game's ten modules as plain files under a directory ("SND\1.s3m" becomes SND/1.s3m).
#include "music.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

// Takes one output directory and writes the bytes music_file() returns for each module there,
// creating folders as needed. The first failed write ends the run with 1, a wrong argument count
// with 2.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kxfalrok_music_gen DIRECTORY\n");
        return 2;
    }
    for (int i = 0; i < int(kxmusic::kMusicNames.size()); ++i) {
        std::string name = kxmusic::kMusicNames[std::size_t(i)];
        // Outside Windows a backslash is an ordinary character in a file name, so no folder would
        // be split off.
        for (char& c : name)
            if (c == '\\')
                c = '/';
        const std::filesystem::path path = std::filesystem::path(argv[1]) / name;
        std::filesystem::create_directories(path.parent_path());
        const auto bytes = kxmusic::music_file(i);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "kxfalrok_music_gen: cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    return 0;
}
