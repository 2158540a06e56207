// Build-time generator of the solitaire's data: tilmorra_data_gen <run directory> <pictures directory>.
#include "generate.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <run directory> <pictures directory>\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv); // text drawing needs the font database
    QString error;
    if (!tdata::generateRunFiles(QString::fromLocal8Bit(argv[1]), error) ||
        !tdata::generatePictures(QString::fromLocal8Bit(argv[2]), error)) {
        std::fprintf(stderr, "tilmorra_data_gen: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
