// Build-time generator of the falling-block game's data: kxfalrok_data_gen <run directory>.
#include "generate.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <run directory>\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv); // the pictures' texts need the font database
    std::string error;
    if (!kxdata::generate(argv[1], error)) {
        std::fprintf(stderr, "kxfalrok_data_gen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
