// Writes all of the solitaire's generated data: the files beside the program and the compiled-in pictures.
#include "generate.h"

#include "bmp_writer.h"
#include "help_text.h"
#include "music.h"
#include "pictures.h"
#include "scenery.h"
#include "tileset.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>

#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tdata {

namespace {

// Draws, composes and writes the game's data through two separate entry points. generateRunFiles
// puts BMP pictures, music and the help text into a directory; generatePictures writes PNG files
// and then a resource list naming them. Both create the directory first and stop at the first
// failure with the reason in error, leaving the files already written in place. The name functions
// let a caller learn the file names without drawing anything.
bool writeBytes(const QString& path, const QByteArray& bytes, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// mkpath also creates missing parent directories and succeeds when the directory is already there.
bool ensureDir(const QString& dir, QString& error)
{
    if (QDir().mkpath(dir))
        return true;
    error = QStringLiteral("cannot create the directory %1").arg(dir);
    return false;
}

using Drawing = std::pair<const char*, std::function<QImage()>>;

// The one table behind both pictureNames() and generatePictures(), so a picture added here appears
// in both. It holds functions, not images: nothing is drawn until an entry is called.
const std::vector<Drawing>& pictureDrawings()
{
    static const std::vector<Drawing> list = {
        {"Splash", drawSplash},
        {"Filled", drawFilled},
        {"Hand1", [] { return drawHand(1); }},
        {"Hand2", [] { return drawHand(2); }},
        {"HandMask", drawHandMask},
        {"HAND", drawHandCursor},
        {"TECHNO", drawTechnoCursor},
        {"NewGame", drawNewGameButton},
    };
    return list;
}

} // namespace

// Kept by hand: a file added to or renamed in generateRunFiles() must be changed here too. The
// music names there come from composeMusic(), not from a literal.
QStringList runFileNames()
{
    return {"ti-china.bmp", "ti-ivory.bmp", "chinese.bmp", "bk-china.bmp", "bk-skywa.bmp", "hof.bmp",
            "ferral.mid",   "gokuraku.mid", "vantro.mid",  "gisors.mid",   "tlx.rtf"};
}

QStringList pictureNames()
{
    QStringList names;
    for (const Drawing& d : pictureDrawings())
        names << QString::fromLatin1(d.first);
    return names;
}

bool generateRunFiles(const QString& dir, QString& error)
{
    if (!ensureDir(dir, error))
        return false;
    const QDir out(dir);
    const std::pair<const char*, std::function<QImage()>> pictures[] = {
        {"ti-china.bmp", [] { return drawTileset(TileStyle::China); }},
        {"ti-ivory.bmp", [] { return drawTileset(TileStyle::Ivory); }},
        {"chinese.bmp", drawTheme},
        {"bk-china.bmp", drawSilkBackground},
        {"bk-skywa.bmp", drawSkyBackground},
        {"hof.bmp", drawHallPanel},
    };
    for (const auto& [name, draw] : pictures)
        if (!writeBmp24(draw(), out.filePath(QString::fromLatin1(name)), error))
            return false;
    // An exception derived from std::exception while composing or writing the music ends as an
    // ordinary false with its message in error, as with the other failures.
    try {
        for (const MusicPiece& piece : composeMusic()) {
            const QByteArray bytes(reinterpret_cast<const char*>(piece.bytes.data()), qsizetype(piece.bytes.size()));
            if (!writeBytes(out.filePath(QString::fromStdString(piece.fileName)), bytes, error))
                return false;
        }
    } catch (const std::exception& e) {
        error = QStringLiteral("music: %1").arg(QString::fromUtf8(e.what()));
        return false;
    }
    return writeBytes(out.filePath(QStringLiteral("tlx.rtf")), helpText(), error);
}

bool generatePictures(const QString& dir, QString& error)
{
    if (!ensureDir(dir, error))
        return false;
    const QDir out(dir);
    // The file entries are relative to the list's own directory, so the pictures must stay beside
    // it. With this prefix Splash becomes ":/pictures/Splash.png".
    QByteArray qrc = "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/pictures\">\n";
    for (const Drawing& d : pictureDrawings()) {
        const QString file = QString::fromLatin1(d.first) + QStringLiteral(".png");
        QImageWriter writer(out.filePath(file), "png");
        if (!writer.write(d.second())) {
            error = QStringLiteral("cannot write %1: %2").arg(out.filePath(file), writer.errorString());
            return false;
        }
        qrc += "  <file>" + file.toLatin1() + "</file>\n";
    }
    qrc += "</qresource>\n</RCC>\n";
    // Written last, so a list from this run names only pictures that were saved.
    return writeBytes(out.filePath(QStringLiteral("tilmorra_pictures.qrc")), qrc, error);
}

} // namespace tdata
