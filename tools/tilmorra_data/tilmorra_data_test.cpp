// Checks what the solitaire relies on in the generated data: formats, sizes, the tileset's masks, tune lengths.
#include "generate.h"
#include "kx_bytes.h"
#include "scenery.h"
#include "tilmorra_pictures.h"
#include "tileset.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using tdata::kMaskOffset;

// A file that cannot be opened yields an empty array, which both parsers then reject by their
// minimum length.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A 2- or 4-byte field; 0 past the end.
uint32_t le(const QByteArray& b, int at, int bytes)
{
    kx_byte_reader in(b.constData(), size_t(b.size()));
    in.seek(size_t(at));
    return bytes == 2 ? in.u16() : in.u32();
}

// A 24-bit BMP as the program reads it, checked field by field.
struct Bmp {
    // Pixels are 0xRRGGBB without alpha. at() does not check its range, so tests establish the
    // size before they index.
    int width = 0, height = 0;
    std::vector<uint32_t> rgb; // top row first
    uint32_t at(int x, int y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
};

::testing::AssertionResult parseBmp(const QByteArray& b, Bmp& out)
{
    // 54 bytes are the 14-byte file header plus the 40-byte info header, so the fields read below
    // all lie inside the data.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M')
        return ::testing::AssertionFailure() << "no BMP signature";
    if (le(b, 2, 4) != uint32_t(b.size()))
        return ::testing::AssertionFailure() << "file size field is wrong";
    if (le(b, 14, 4) != 40)
        return ::testing::AssertionFailure() << "not a BITMAPINFOHEADER";
    // One plane, 24 bits per pixel, compression 0.
    if (le(b, 26, 2) != 1 || le(b, 28, 2) != 24 || le(b, 30, 4) != 0)
        return ::testing::AssertionFailure() << "not uncompressed 24-bit";
    out.width = int(le(b, 18, 4));
    out.height = int(le(b, 22, 4));
    const uint32_t offset = le(b, 10, 4);
    // BMP rows are padded to a multiple of 4 bytes: a width of 370 needs 1110 bytes and takes
    // 1112.
    const int row = (out.width * 3 + 3) & ~3;
    // A top-down BMP stores a negative height and is refused here, so the flip below can assume
    // bottom-up rows. The sum is done in 64 bits so that a bad header cannot wrap round to a
    // matching size, and equality also rules out trailing bytes.
    if (out.width <= 0 || out.height <= 0 || offset + uint64_t(row) * uint64_t(out.height) != uint64_t(b.size()))
        return ::testing::AssertionFailure() << "pixel data does not match the header";
    out.rgb.resize(size_t(out.width) * size_t(out.height));
    for (int y = 0; y < out.height; ++y) {
        // The file starts with the bottom row, so y = 0 reads the last stored row.
        const int src = int(offset) + (out.height - 1 - y) * row;
        for (int x = 0; x < out.width; ++x) {
            const int p = src + 3 * x;
            // Bytes are stored blue, green, red. The uint8_t casts matter because a signed char of
            // 0x80 or more would otherwise spread its sign into the other channels.
            out.rgb[size_t(y) * size_t(out.width) + size_t(x)] =
                (uint32_t(uint8_t(b[p + 2])) << 16) | (uint32_t(uint8_t(b[p + 1])) << 8) | uint8_t(b[p]);
        }
    }
    return ::testing::AssertionSuccess();
}

// Without alpha, unlike the constants of the same names in tileset.cpp; QRgb values are masked
// with 0xFFFFFF before they are compared.
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;

// A Standard MIDI File reduced to what looping needs: its length and its notes.
struct Midi {
    // channels holds zero-based channels that start at least one note, and unbalancedNotes counts
    // channel and key pairs, not single notes.
    int format = -1, tracks = 0;
    double seconds = 0;
    std::set<int> channels;
    int unbalancedNotes = 0;
};

::testing::AssertionResult parseMidi(const QByteArray& b, Midi& out)
{
    // Reads n bytes with the highest first, as MIDI stores numbers. It does no range check, so the
    // size tests come before the header reads.
    auto be = [&](int at, int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 8) | uint8_t(b[at + i]);
        return v;
    };
    if (b.size() < 14 || !b.startsWith("MThd") || be(4, 4) != 6)
        return ::testing::AssertionFailure() << "bad header";
    out.format = int(be(8, 2));
    out.tracks = int(be(10, 2));
    const uint32_t division = be(12, 2);
    // A division with the top bit set means SMPTE time instead of ticks per quarter, which the sum
    // at the end cannot handle.
    if (division == 0 || (division & 0x8000))
        return ::testing::AssertionFailure() << "bad division";
    // Shared by all tracks, because in a format 1 file they run at the same time and a tempo set
    // in one applies to the rest. The map also puts the changes in tick order for the final sum.
    std::map<uint64_t, uint32_t> tempo; // tick -> microseconds per quarter
    uint64_t lastTick = 0;
    int pos = 14;
    std::map<int, int> open; // channel * 128 + key -> sounding count
    for (int t = 0; t < out.tracks; ++t) {
        if (pos + 8 > b.size() || b.mid(pos, 4) != "MTrk")
            return ::testing::AssertionFailure() << "bad track " << t;
        const int end = pos + 8 + int(be(pos + 4, 4));
        if (end > b.size())
            return ::testing::AssertionFailure() << "track " << t << " runs past the file";
        pos += 8;
        // Each track counts from tick 0 and has to send its own first status byte; data without
        // one leaves status at 0 and is refused as unexpected.
        uint64_t tick = 0;
        uint8_t status = 0;
        bool ended = false;
        while (pos < end && !ended) {
            uint32_t delta = 0;
            // A delta time has 7 bits per byte, and a set top bit means another byte follows: 0x81
            // 0x48 is 1 * 128 + 72 = 200 ticks.
            for (int i = 0; i < 4; ++i) {
                const uint8_t c = uint8_t(b[pos++]);
                delta = (delta << 7) | (c & 0x7F);
                if (!(c & 0x80))
                    break;
            }
            tick += delta;
            // Running status: a byte below 0x80 is already data, so the previous status stays in
            // force and nothing is consumed.
            if (uint8_t(b[pos]) & 0x80)
                status = uint8_t(b[pos++]);
            if (status == 0xFF) {
                const uint8_t type = uint8_t(b[pos]);
                const int len = uint8_t(b[pos + 1]);
                if (type == 0x51)
                    tempo[tick] = be(pos + 2, 3);
                if (type == 0x2F)
                    ended = true;
                // Steps over the type byte, the length byte and the payload, so meta events of no
                // interest here are passed over too.
                pos += 2 + len;
            } else if (status >= 0x80 && status < 0xF0) {
                const int kind = status >> 4, ch = status & 15;
                // Program change (0xC) and channel pressure (0xD) carry one data byte, the other
                // channel messages two. Getting this wrong would shift all later events of the
                // track.
                const int key = uint8_t(b[pos]), vel = (kind == 0xC || kind == 0xD) ? 0 : uint8_t(b[pos + 1]);
                pos += (kind == 0xC || kind == 0xD) ? 1 : 2;
                if (kind == 0x9 && vel > 0) {
                    ++open[ch * 128 + key];
                    out.channels.insert(ch);
                }
                // A note-on with velocity 0 is a note-off by the MIDI standard, so both forms
                // close a note.
                if (kind == 0x8 || (kind == 0x9 && vel == 0))
                    --open[ch * 128 + key];
            } else {
                return ::testing::AssertionFailure() << "unexpected status " << int(status);
            }
        }
        // The end-of-track event must land exactly on the chunk's end; events after it, or a chunk
        // without it, fail.
        if (!ended || pos != end)
            return ::testing::AssertionFailure() << "track " << t << " has no clean end";
        // The longest track decides the length, and a delta before its end event counts as well.
        lastTick = std::max(lastTick, tick);
    }
    // A positive count is a note left sounding, a negative one a release without a start; both
    // count as unbalanced.
    for (const auto& [k, n] : open)
        out.unbalancedNotes += n != 0;
    uint64_t at = 0;
    // MIDI's default of 120 quarters per minute, in force until the first tempo event.
    uint32_t us = 500000;
    double total = 0;
    // Each stretch is charged at the tempo in force before the change. With division 480 and
    // 500000 microseconds, 960 ticks give 960 * 500000 / 480 = 1000000, one second. Changes at or
    // after the last tick would add no time, so the loop stops there.
    for (const auto& [tick, value] : tempo) {
        if (tick >= lastTick)
            break;
        total += double(tick - at) * us / division;
        at = tick;
        us = value;
    }
    // The stretch from the last tempo change to the end, or the whole piece if the tempo is never
    // set.
    total += double(lastTick - at) * us / division;
    out.seconds = total / 1e6;
    return ::testing::AssertionSuccess();
}

// Generates the files once and lets every test read the same set, so tests must not alter what
// lies in dir_. A failure is kept in ok_ and error_ and reported by SetUp, before the body of each
// test.
class TilmorraData : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // If an application object already exists it is used and app_ stays null, so the teardown
        // does not delete an object it does not own.
        if (!QCoreApplication::instance()) {
            // Lets the tests run without a display. It has to be set before QGuiApplication is
            // constructed, and a platform chosen by the caller is respected.
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            // QGuiApplication keeps referring to argc and argv for its whole life, so they must
            // outlive this function.
            static int argc = 1;
            static char name[] = "tilmorra_data_test";
            static char* argv[] = {name, nullptr};
            app_ = new QGuiApplication(argc, argv);
        }
        dir_ = new QTemporaryDir();
        QString error;
        // The pictures are generated only if the run files succeeded, so error describes the first
        // step that failed.
        ok_ = tdata::generateRunFiles(dir_->filePath("run"), error) &&
              tdata::generatePictures(dir_->filePath("pictures"), error);
        error_ = new QString(error);
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes the generated files.
        delete dir_;
        delete error_;
        delete app_;
        app_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(ok_) << error_->toStdString(); }
    static QString run(const char* name) { return dir_->filePath(QStringLiteral("run/") + QString::fromLatin1(name)); }
    // EXPECT is used because a fatal assertion cannot sit in a function that returns a value.
    // After a failed parse the result may be empty, so callers check the size before they index.
    static Bmp bmp(const char* name)
    {
        Bmp b;
        EXPECT_TRUE(parseBmp(readAll(run(name)), b)) << name;
        return b;
    }

    static inline QGuiApplication* app_ = nullptr;
    static inline QTemporaryDir* dir_ = nullptr;
    static inline QString* error_ = nullptr;
    static inline bool ok_ = false;
};

TEST_F(TilmorraData, WritesEveryFileBesideTheProgram)
{
    for (const QString& name : tdata::runFileNames())
        EXPECT_TRUE(QFile::exists(dir_->filePath("run/" + name))) << name.toStdString();
    // Pins the list itself: the loop above would still pass if a name were dropped from it.
    EXPECT_EQ(tdata::runFileNames().size(), 11);
}

TEST_F(TilmorraData, PicturesHaveTheSizesTheProgramDrawsWith)
{
    struct Case {
        const char* file;
        int w, h;
    };
    // The theme's height is the tileset's 568 plus a background of 468, and its width is that of
    // the background, 704.
    for (const Case& c : {Case{"ti-china.bmp", 370, 568}, Case{"ti-ivory.bmp", 370, 568},
                          Case{"chinese.bmp", 704, 1036}, Case{"bk-skywa.bmp", 704, 468}, Case{"hof.bmp", 92, 468}}) {
        const Bmp b = bmp(c.file);
        EXPECT_EQ(b.width, c.w) << c.file;
        EXPECT_EQ(b.height, c.h) << c.file;
    }
    const Bmp silk = bmp("bk-china.bmp");
    EXPECT_TRUE(silk.width < 704 && silk.height < 468) << "the china background is meant to be tiled";
}

// The tileset contract, for both tilesets and for the tileset part of the theme.
TEST_F(TilmorraData, TilesetMasksMatchTheirImages)
{
    for (const char* file : {"ti-china.bmp", "ti-ivory.bmp", "chinese.bmp"}) {
        SCOPED_TRACE(file);
        const Bmp b = bmp(file);
        // Fatal, since the loops below index up to column 369 and row 567 without range checks.
        ASSERT_GE(b.width, 370);
        ASSERT_GE(b.height, 568);
        // Separators around every face, in the image grid and in the mask grid.
        for (int top : {0, kMaskOffset}) {
            for (int c = 0; c <= 9; ++c)
                for (int y = top; y < top + 256; ++y)
                    ASSERT_EQ(b.at(41 * c, y), tdata::kSeparator & 0xFFFFFF) << c << "," << y;
            for (int r = 0; r <= 5; ++r)
                for (int x = 0; x < 370; ++x)
                    ASSERT_EQ(b.at(x, top + 51 * r), tdata::kSeparator & 0xFFFFFF) << x << "," << r;
        }
        // Each face: the mask is black or white only, the image black wherever the mask is white,
        // and some of the face shows while some of the tile's ground stays.
        std::set<std::vector<uint32_t>> distinct;
        for (int face = 1; face <= 42; ++face) {
            const QPoint o = tdata::faceOrigin(face);
            int shown = 0;
            std::vector<uint32_t> pixels;
            for (int y = 0; y < 50; ++y)
                for (int x = 0; x < 40; ++x) {
                    const uint32_t m = b.at(o.x() + x, o.y() + kMaskOffset + y), v = b.at(o.x() + x, o.y() + y);
                    ASSERT_TRUE(m == kBlack || m == kWhite) << "face " << face;
                    if (m == kWhite) {
                        // The image is ORed onto the tile, so any colour under a white mask would
                        // tint the ground that should stay.
                        ASSERT_EQ(v, kBlack) << "face " << face << " at " << x << "," << y;
                    }
                    shown += m == kBlack;
                    pixels.push_back(v);
                }
            // Of 2000 pixels, more than 100 and fewer than 1500 must belong to the drawing, which
            // catches an empty face as well as one that hides its ground.
            EXPECT_GT(shown, 40 * 50 / 20) << "face " << face;
            EXPECT_LT(shown, 40 * 50 * 3 / 4) << "face " << face;
            // Only image pixels are compared; two identical faces would merge in the set and leave
            // fewer than 42.
            distinct.insert(pixels);
        }
        EXPECT_EQ(distinct.size(), 42u) << "every face looks different";
        // Blank tile and tile mask: black outside the shape, the tile itself never black.
        for (int y = 0; y < 56; ++y)
            for (int x = 0; x < 46; ++x) {
                // 138 and 0 are the left edges of the tile mask and the blank tile, both starting
                // at row 256, so the same x and y name the same tile pixel in each.
                const uint32_t m = b.at(138 + x, 256 + y), v = b.at(x, 256 + y);
                ASSERT_TRUE(m == kBlack || m == kWhite);
                ASSERT_EQ(m == kBlack, tdata::inTileShape(x, y)) << x << "," << y;
                // Checked in both directions: no colour outside the shape and no pure black within
                // it, outline included.
                ASSERT_EQ(v == kBlack, m == kWhite) << x << "," << y;
            }
        // The two highlight grounds cover the whole face area and differ from the plain face.
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 40; ++x) {
                ASSERT_NE(b.at(52 + x, 256 + y), kBlack);
                ASSERT_NE(b.at(98 + x, 256 + y), kBlack);
            }
        // Compares face centres, (20, 25) within each: 52 + 20 and 98 + 20 for the highlights, 6 +
        // 20 for the blank tile, whose face starts after the 6-pixel edge.
        EXPECT_NE(b.at(72, 281), b.at(118, 281));
        EXPECT_NE(b.at(72, 281), b.at(26, 281));
    }
}

TEST_F(TilmorraData, ThemeHoldsPanelAndBackground)
{
    const Bmp theme = bmp("chinese.bmp");
    int blackPanel = 0, blackRoom = 0;
    // The panel is 92 x 468, the same size as hof.bmp, and sits at the right edge beside the lower
    // part of the tileset.
    for (int y = 100; y < 568; ++y)
        for (int x = 612; x < 704; ++x)
            blackPanel += theme.at(x, y) == kBlack;
    // The background fills the 468 rows under the tileset. Counting black pixels gives one total
    // per area instead of a message per pixel.
    for (int y = 568; y < 1036; ++y)
        for (int x = 0; x < 704; ++x)
            blackRoom += theme.at(x, y) == kBlack;
    EXPECT_EQ(blackPanel, 0);
    EXPECT_EQ(blackRoom, 0);
}

TEST_F(TilmorraData, TunesAreLoopableGeneralMidiFiles)
{
    for (const char* file : {"ferral.mid", "gokuraku.mid", "vantro.mid", "gisors.mid"}) {
        SCOPED_TRACE(file);
        Midi m;
        ASSERT_TRUE(parseMidi(readAll(run(file)), m));
        EXPECT_EQ(m.format, 1);
        EXPECT_GE(m.seconds, 60.0);
        EXPECT_LE(m.seconds, 180.0);
        EXPECT_GE(m.channels.size(), 4u) << "melody and accompaniment";
        // Channels are counted from 0 here, so 9 is the channel 10 that General MIDI reserves for
        // percussion.
        EXPECT_TRUE(m.channels.count(9)) << "percussion";
        EXPECT_EQ(m.unbalancedNotes, 0) << "a note still sounds when the piece loops";
    }
}

TEST_F(TilmorraData, HelpTextKeepsToTheRichTextSubset)
{
    const QByteArray rtf = readAll(run("tlx.rtf"));
    ASSERT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\deff0 {\\fonttbl"));
    // Names only, without their numbers: \fs24 is looked up as fs.
    const std::set<std::string> allowed = {"rtf",    "ansi", "deff", "fonttbl", "f",   "colortbl", "red", "green",
                                           "blue",   "pard", "par",  "line",    "tab", "b",        "i",   "ul",
                                           "ulnone", "fs",   "cf",   "ql",      "qc",  "li",       "sb",  "sa"};
    int depth = 0;
    for (int i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        ASSERT_TRUE(uint8_t(c) < 0x80) << "plain ASCII, other characters as \\'hh";
        if (c == '{')
            ++depth;
        if (c == '}') {
            // The depth is compared before it is lowered, so a closing brace with no open group
            // fails at once, even if a later brace would even out the total.
            ASSERT_GT(depth--, 0);
        }
        if (c != '\\')
            continue;
        const char n = rtf[i + 1];
        // An escaped backslash or brace is text; skipping its second character keeps it out of the
        // depth count and stops it from starting a control word.
        if (n == '\\' || n == '{' || n == '}') {
            ++i;
            continue;
        }
        if (n == '\'') {
            ASSERT_TRUE(std::isxdigit(uint8_t(rtf[i + 2])) && std::isxdigit(uint8_t(rtf[i + 3])));
            // Moves to the second hex digit; the loop's own step then goes past it.
            i += 3;
            continue;
        }
        std::string word;
        int j = i + 1;
        while (j < rtf.size() && std::isalpha(uint8_t(rtf[j])))
            word += rtf[j++];
        // A backslash before any other symbol gives an empty word, which is not in the list and so
        // fails too.
        EXPECT_TRUE(allowed.count(word)) << "control word \\" << word;
        // Resumes right after the letters; a numeric argument is then read as ordinary characters.
        i = j - 1;
    }
    EXPECT_EQ(depth, 0);
    // Searches the raw RTF, so each phrase must stand there unbroken by control words or line
    // ends.
    for (const char* words : {"Flowers", "Seasons", "Rivers", "Hall of fame", "Ctrl+Z", "F2", "Edit layout"})
        EXPECT_TRUE(rtf.contains(words)) << words;
}

TEST_F(TilmorraData, RebuildGivesTheSameBytes)
{
    QTemporaryDir again;
    QString error;
    // A second run into a fresh directory must match byte for byte, so the generators may not put
    // the time, the target path or unseeded random values into a file.
    ASSERT_TRUE(tdata::generateRunFiles(again.path(), error)) << error.toStdString();
    for (const QString& name : tdata::runFileNames())
        EXPECT_TRUE(readAll(again.filePath(name)) == readAll(dir_->filePath("run/" + name))) << name.toStdString();
}

// The compiled-in pictures, read back through the program's resource names.
TEST_F(TilmorraData, CompiledPicturesAreThere)
{
    struct Case {
        const char* name;
        int w, h;
    };
    for (const Case& c : {Case{tilmorra_pictures::kSplash, 480, 459}, Case{tilmorra_pictures::kFilled, 40, 50},
                          Case{tilmorra_pictures::kHand1, 32, 32}, Case{tilmorra_pictures::kHand2, 32, 32},
                          Case{tilmorra_pictures::kHandMask, 32, 32}, Case{tilmorra_pictures::kHandCursor, 32, 32},
                          Case{tilmorra_pictures::kTechnoCursor, 32, 32}, Case{tilmorra_pictures::kNewGame, 20, 20}}) {
        // A resource name that cannot be loaded gives a null image of size 0 x 0, so the size
        // check also proves that the picture is present.
        const QImage img(QString::fromLatin1(c.name));
        EXPECT_EQ(img.size(), QSize(c.w, c.h)) << c.name;
    }
    const QImage filled(tilmorra_pictures::kFilled);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(filled.pixel(x, y) & 0xFFFFFF, kWhite);
    // Hands are ANDed over the mask and ORed on: black outside, the mask black under every hand pixel.
    const QImage mask(tilmorra_pictures::kHandMask);
    for (const char* hand : {tilmorra_pictures::kHand1, tilmorra_pictures::kHand2}) {
        const QImage h(hand);
        int shown = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // The alpha byte is cut off so that the pixels compare with the plain RGB
                // constants.
                const uint32_t m = mask.pixel(x, y) & 0xFFFFFF, v = h.pixel(x, y) & 0xFFFFFF;
                ASSERT_TRUE(m == kBlack || m == kWhite);
                if (m == kWhite) {
                    // The same rule as for the tile faces: outside the mask's black area the OR
                    // must add nothing.
                    ASSERT_EQ(v, kBlack) << hand;
                }
                shown += m == kBlack;
            }
        EXPECT_GT(shown, 100) << hand;
    }
    // The hot spots sit on the visible pointer.
    EXPECT_GT(qAlpha(QImage(tilmorra_pictures::kHandCursor)
                         .pixel(tilmorra_pictures::kHandCursorHotX, tilmorra_pictures::kHandCursorHotY + 1)),
              128);
    // The second cursor is tested exactly at its hot spot, the hand one pixel below it; in both
    // the pixel must be more than half opaque.
    EXPECT_GT(qAlpha(QImage(tilmorra_pictures::kTechnoCursor)
                         .pixel(tilmorra_pictures::kTechnoCursorHotX, tilmorra_pictures::kTechnoCursorHotY)),
              128);
}

} // namespace
