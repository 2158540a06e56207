// Tests of the falling-block game's generated data, read back with the game's own file layer and
// string-file reader: start-up keys and their buffers, splash and About sections, the resource file's
// members, the PCX pictures and the palette, line ends.
#include "generate.h"
#include "names.h"
#include "palette.h"
#include "pcx_writer.h"
#include "sfx.h"

#include "b3d_error.h"
#include "b3d_level.h"
#include "play_demos.h"
#include "play_texts.h"

#include "kx_bytes.h"
#include "kx_fli.h"
#include "kx_mem.h"
#include "kx_sample.h"
#include "kx_strfile.h"
#include "kx_test_support.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using kxdata::Bytes;

// Runs the generator once into a temporary directory; each test starts the engine's modules on it.
class KxfalrokData : public ::testing::Test {
protected:
    // Nothing is asserted here. The outcome goes into ok_ and error_, and SetUp checks it, so a
    // failed generation shows up with its reason in the tests that depend on it.
    static void SetUpTestSuite()
    {
        // QGuiApplication keeps a reference to argc and the argv pointer for as long as it lives,
        // so these are static rather than locals that vanish on return.
        static int argc = 1;
        static char name[] = "kxfalrok_data_test";
        static char* argv[] = {name, nullptr};
        // This has to come before the application object is made, because Qt chooses its platform
        // plugin at that point. A value set by the user is left in force.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen"); // no display is needed to draw
        // If the process already has an application object it is used as it is, and app_ stays
        // null, so the delete in TearDownTestSuite does nothing to it.
        if (!QGuiApplication::instance())
            app_ = new QGuiApplication(argc, argv);
        dir_ = new kx_temp_dir;
        error_ = new std::string;
        ok_ = kxdata::generate(dir_->path, *error_);
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        delete error_;
        delete app_;
        app_ = nullptr;
    }
    void SetUp() override
    {
        // A failed generation ends SetUp here with the generator's own message, and the test body
        // is skipped.
        ASSERT_TRUE(ok_) << *error_;
        kx_error_init(&config_);
        kx_list_init(&config_);
        kx_mem_init(&config_);
        kx_str_init(&config_);
        // Both config structures are members of the fixture, so they outlive the calls that
        // receive their addresses. The path pointer belongs to dir_, which lasts for the whole
        // suite.
        io_config_ = kx_io_config{0, kxdata::kResourceFile, kxdata::kSettingsFile, dir_->path.c_str()};
        io_started_ = kx_io_init(&io_config_);
    }
    // Shuts the modules down in the reverse of the order in which SetUp started them. A test that
    // receives memory from kx_mem has to free it before this point, as the sound test does with
    // sample.data.
    void TearDown() override
    {
        kx_io_shutdown();
        kx_str_shutdown();
        EXPECT_EQ(kx_mem_shutdown(), 1);
        kx_list_shutdown();
        kx_error_shutdown();
    }

    // A texts-file value read the way the game reads it, with a buffer of the given capacity.
    static std::string text(const std::string& section, const std::string& key, int capacity = 256)
    {
        // The vector starts out as zeros, so the result is an empty string if the call writes
        // nothing. Callers therefore test for empty to notice a missing key.
        std::vector<char> buffer(static_cast<std::size_t>(capacity));
        kx_io_get_string(section.c_str(), key.c_str(), buffer.data(), capacity, kxdata::kTextsFile);
        return buffer.data();
    }
    static bool has(const std::string& section, const std::string& key)
    {
        char buffer[256];
        return kx_io_get_string(section.c_str(), key.c_str(), buffer, sizeof buffer, kxdata::kTextsFile) > 0;
    }
    static std::int32_t number(const std::string& section, const std::string& key)
    {
        // If the key cannot be read and the value stays untouched, -12345 also lies outside the
        // ranges the callers check, so the fault does not pass for a real setting.
        std::int32_t value = -12345;
        EXPECT_GT(kx_io_get_int(section.c_str(), key.c_str(), &value, kxdata::kTextsFile), 0) << section << " " << key;
        return value;
    }
    // A whole file through the file layer (a member or a plain file), and whether it was a member.
    static Bytes read_through_layer(const std::string& name, bool* member = nullptr)
    {
        kx_file* file = kx_io_fopen(name.c_str(), "rb");
        // A file that does not open gives an empty result and leaves *member as it was, so a
        // caller that checks the flag sets it to false first.
        if (!file)
            return {};
        // An entry other than 0 marks a file that came from the resource file, as opposed to a
        // plain one on disk.
        if (member)
            *member = file->entry != 0;
        // The size comes from seeking to the end and asking for the position; going back to the
        // start is needed before the read. A negative position counts as size 0.
        kx_io_fseek(file, 0, SEEK_END);
        const long size = kx_io_ftell(file);
        kx_io_fseek(file, 0, SEEK_SET);
        Bytes bytes(static_cast<std::size_t>(size > 0 ? size : 0));
        const std::size_t got = kx_io_fread(bytes.data(), 1, bytes.size(), file);
        kx_io_fclose(file);
        // Cut to what was really read, so a short read shows up as a difference in length and not
        // as trailing zeros.
        bytes.resize(got);
        return bytes;
    }
    static std::string plain(const std::string& name)
    {
        // Makes the same change from backslash to slash as the generator's write_plain, so
        // DATA\TEXTS.TXT is looked up as DATA/TEXTS.TXT.
        std::string relative = name;
        for (char& c : relative)
            if (c == '\\')
                c = '/';
        return dir_->read(relative);
    }

    // These belong to the suite and are shared by its tests, so a test that changes a generated
    // file has to put it back. The members after ok_ are made anew for each test.
    static inline QGuiApplication* app_ = nullptr;
    static inline kx_temp_dir* dir_ = nullptr;
    static inline std::string* error_ = nullptr;
    static inline bool ok_ = false;
    kx_module_config config_{0};
    kx_io_config io_config_{};
    int io_started_ = 0;
};

TEST_F(KxfalrokData, StartUpKeysArePresentAndFitTheirBuffers)
{
    // Capacities in bytes of the buffers the start-up reads into (a value holds one character less).
    const struct {
        const char* key;
        int capacity;
    } strings[] = {{"StartSplash", 30}, {"INIFile", 15}, {"Title", 30},  {"Class", 30},
                   {"HLPFile", 15},     {"PALFile", 15}, {"Version", 80}};
    // The value is read with ample room and again with the game's capacity; a difference means it
    // was cut short. With a capacity of 15 a name may have 14 characters, so KXFALROK.INI with its
    // 12 fits.
    for (const auto& s : strings) {
        const std::string full = text("Application", s.key);
        EXPECT_FALSE(full.empty()) << s.key;
        EXPECT_LT(static_cast<int>(full.size()), s.capacity) << s.key << "=" << full;
        EXPECT_EQ(text("Application", s.key, s.capacity), full) << s.key;
    }
    // The splash section's name is formed from StartSplash and a language code in the same buffer.
    EXPECT_LT(text("Application", "StartSplash").size() + 4, 30u);
    EXPECT_EQ(number("Application", "MultiLanguage"), 1);
    const std::int32_t language = number("Application", "Language");
    EXPECT_GE(language, 1);
    EXPECT_LE(language, 3);
    EXPECT_EQ(number("Application", "Game_Version"), 2);
    EXPECT_EQ(text("Application", "Title"), "Kxfalrok 3D");
}

TEST_F(KxfalrokData, NamedFilesAreWhereTheGameOpensThem)
{
    // The help document is opened by the desktop's viewer, so it must be a plain file.
    const std::string help = plain(text("Application", "HLPFile"));
    // find looks for the exact spelling, capitals included, so it depends on the wording of the
    // help page's headings and key names.
    EXPECT_NE(help.find("<html"), std::string::npos);
    for (const char* key : {"F4", "F9", "Space", "Bomb", "Weight", "Anchor", "Column filler", "Row filler"})
        EXPECT_NE(help.find(key), std::string::npos) << key;
    // The palette is read through the file layer; its last 768 bytes are the game palette.
    bool member = false;
    const Bytes palette_file = read_through_layer(text("Application", "PALFile"), &member);
    EXPECT_TRUE(member);
    // This must be an ASSERT: with fewer than 768 bytes, end() - 768 below would point before the
    // start of the vector.
    ASSERT_GE(palette_file.size(), 768u);
    const auto expected = kxdata::palette_bytes(kxdata::game_palette());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), palette_file.end() - 768));
    // Messages and credits files of every language (the files come with the game's texts).
    std::map<std::string, int> seen;
    for (const char* code : kxdata::kLanguages) {
        for (const std::string prefix : {"Messages_", "Credits_"}) {
            const std::string name = text("Messages", prefix + code, 260);
            EXPECT_FALSE(name.empty()) << prefix << code;
            // A new name enters the map with 0 and becomes 1. If two keys named the same file the
            // second sight would give 2 and fail.
            EXPECT_EQ(++seen[name], 1) << name;
        }
    }
}

TEST_F(KxfalrokData, EveryLanguageHasItsSplashAndAboutTexts)
{
    const std::string splash = text("Application", "StartSplash");
    for (const char* code : kxdata::kLanguages) {
        SCOPED_TRACE(code);
        // The section name is the StartSplash value, an underscore and the language code, so for
        // the code spa it ends in _spa.
        const std::string section = splash + "_" + code;
        const std::string bitmap = text(section, "Bitmap");
        ASSERT_FALSE(bitmap.empty());
        EXPECT_FALSE(text(section, "Text").empty());
        const Bytes pcx = read_through_layer(bitmap);
        // A PCX has a 128-byte header and a 769-byte palette tail, so a file of 897 bytes or less
        // would hold no picture data.
        ASSERT_GT(pcx.size(), 128u + 769u);
        // The header stores the last column and row, not the size: a stored 319 means a width of
        // 320.
        const int width = kx_get_le16(pcx.data() + 8) + 1, height = kx_get_le16(pcx.data() + 10) + 1;
        const std::int32_t x = number(section, "PosX"), y = number(section, "PosY");
        // The text's origin has to leave over 100 pixels to its right and over 12 below. In a 320
        // by 200 picture x may be at most 219 and y at most 187.
        EXPECT_TRUE(x >= 0 && x < width - 100 && y >= 0 && y < height - 12) << x << "," << y;
        for (const char* colour : {"ColorR", "ColorG", "ColorB"}) {
            const std::int32_t c = number(section, colour);
            EXPECT_TRUE(c >= 0 && c <= 255) << colour;
        }

        // The About dialog: two formats with exactly one argument each, short lines in 80-byte buffers.
        const std::string about = std::string("AboutBox_") + code;
        const std::string title = text(about, "Title", 80);
        EXPECT_NE(title.find("%s"), std::string::npos);
        const std::string memory = text(about, "Memory", 80);
        EXPECT_NE(memory.find("%d"), std::string::npos);
        // A second percent sign would make the formatter look for an argument beyond the one the
        // dialog has for it.
        for (const std::string& format : {title, memory})
            EXPECT_EQ(std::count(format.begin(), format.end(), '%'), 1) << format;
        for (const char* key : {"Title", "Memory", "Copyright1", "Copyright2", "Reserved", "License"}) {
            const std::string value = text(about, key);
            EXPECT_FALSE(value.empty()) << key;
            EXPECT_LT(value.size(), 80u) << key;
            // strcmp gives 0 on a match, so this branch takes the lines other than the two
            // formats. Those must hold no percent sign at all.
            if (std::strcmp(key, "Title") && std::strcmp(key, "Memory")) {
                EXPECT_EQ(value.find('%'), std::string::npos) << key;
            }
        }
    }
}

// Decodes a PCX file image as the game's reader does, and checks the rules of our writer on the way.
struct DecodedPcx {
    // An empty fault means the decoding succeeded; otherwise the size and pixels may be
    // incomplete. Pixels run row by row from the top without padding.
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    std::string fault;
};

DecodedPcx decode_pcx(const Bytes& file)
{
    DecodedPcx out;
    if (file.size() < 128 + 769) {
        out.fault = "too short";
        return out;
    }
    // Reads a 16-bit header field stored low byte first.
    auto word = [&](std::size_t at) { return int(kx_get_le16(file.data() + at)); };
    out.width = word(8) + 1;
    out.height = word(10) + 1;
    // Word 66 is the number of bytes per row. The format wants it even, and this writer adds no
    // padding, so the width itself has to be even and equal to it.
    if (file[0] != 0x0A || file[1] != 5 || file[2] != 1 || file[3] != 8 || word(4) != 0 || word(6) != 0 ||
        file[65] != 1 || word(66) != out.width || word(68) != 1 || out.width % 2 != 0)
        out.fault = "header";
    if (file[file.size() - 769] != 0x0C)
        out.fault = "palette marker";
    // The picture data lies between the header and the palette marker. The loop below is skipped
    // once a header or marker fault is set, so a bad width or height is not used.
    std::size_t at = 128;
    const std::size_t end = file.size() - 769;
    for (int y = 0; y < out.height && out.fault.empty(); ++y) {
        int x = 0;
        while (x < out.width) {
            if (at >= end) {
                out.fault = "data ends early";
                return out;
            }
            int count = 1;
            std::uint8_t value = file[at++];
            // A byte with its two top bits set is a run length in the low six bits, and the value
            // follows: 0xE5 means 37 copies of the next byte. Anything lower is a single pixel.
            if (value >= 0xC0) {
                count = value & 0x3F;
                // If the run length was the last data byte, this reads the palette marker, which
                // is still inside the file. The position is then past end, and one of the two data
                // checks reports it.
                value = file[at++];
                // A run has to finish within its row, as readers decode one row at a time. An
                // empty run gets the same fault.
                if (count == 0 || x + count > out.width) {
                    out.fault = "run crosses a row";
                    return out;
                }
            }
            out.pixels.insert(out.pixels.end(), static_cast<std::size_t>(count), value);
            x += count;
        }
    }
    // The rows have to use up the data exactly; bytes left over mean that the writer and the
    // header disagree about the size.
    if (out.fault.empty() && at != end)
        out.fault = "data longer than the picture";
    return out;
}

TEST_F(KxfalrokData, ResourceMembersReadBackByteIdentical)
{
    // Without a started file layer the member checks below would fail one after another and hide
    // the real cause.
    ASSERT_EQ(io_started_, 1);
    int packed = 0;
    for (const kxdata::DataFile& file : kxdata::data_files()) {
        SCOPED_TRACE(file.name);
        const Bytes expected = file.make(); // made again: the generator gives the same bytes every time
        if (file.placement == kxdata::Placement::Plain) {
            const std::string on_disk = plain(file.name);
            EXPECT_EQ(Bytes(on_disk.begin(), on_disk.end()), expected);
            continue;
        }
        ++packed;
        // Found without regard to case, as the game spells names in both.
        std::string lower = file.name;
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which a plain char may hold.
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        bool member = false;
        EXPECT_EQ(read_through_layer(lower, &member), expected);
        EXPECT_TRUE(member);
        if (file.placement == kxdata::Placement::Both) {
            const std::string on_disk = plain(file.name);
            EXPECT_EQ(Bytes(on_disk.begin(), on_disk.end()), expected) << "the plain copy the tests read";
        } else {
            EXPECT_TRUE(plain(file.name).empty()) << "a plain copy beside the resource file";
        }
    }
    // Both sides have to agree exactly, so a member that has no row in the table is noticed as
    // well as a row that was not packed.
    EXPECT_EQ(kx_io_member_count(), packed);
    EXPECT_GE(packed, 25); // the palette, a splash picture per language and the 21 sound effects
}

// Each effect is a resource member the engine's WAV reader takes: the plain layout (16-byte "fmt ",
// then "data" and nothing after it), mono PCM at 22050 Hz, a short length, quiet at both ends.
TEST_F(KxfalrokData, SoundEffectsReadBackAsPlainPcmWav)
{
    ASSERT_EQ(io_started_, 1);
    ASSERT_EQ(kxdata::kSfxNames.size(), 21u);
    for (const char* name : kxdata::kSfxNames) {
        SCOPED_TRACE(name);
        bool member = false;
        const Bytes bytes = read_through_layer(name, &member);
        EXPECT_TRUE(member);
        ASSERT_GE(bytes.size(), 44u);
        const auto u32 = [&](std::size_t at) { return kx_get_le32(bytes.data() + at); };
        EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
        // RIFF sizes leave out the tag and the size field itself, hence 8 less than the file. The
        // data size further down leaves out the whole 44-byte header.
        EXPECT_EQ(u32(4), bytes.size() - 8);
        EXPECT_EQ(std::memcmp(bytes.data() + 8, "WAVEfmt ", 8), 0);
        EXPECT_EQ(u32(16), 16u);
        EXPECT_EQ(std::memcmp(bytes.data() + 36, "data", 4), 0);
        EXPECT_EQ(u32(40), bytes.size() - 44) << "another chunk after the data";

        kx_sample sample{};
        std::snprintf(sample.file_name, sizeof sample.file_name, "%s", name);
        ASSERT_EQ(kx_wav_read(&sample), 1);
        EXPECT_EQ(sample.wave.format_tag, 1);
        EXPECT_EQ(sample.wave.channels, 1);
        EXPECT_EQ(sample.wave.samples_per_sec, 22050u);
        EXPECT_EQ(sample.wave.bits_per_sample, 16);
        EXPECT_EQ(sample.wave.block_align, 2);
        EXPECT_EQ(sample.wave.avg_bytes_per_sec, 44100u);
        // Mono 16-bit sound at 22050 Hz takes 44100 bytes a second, so the limits come to 1323 and
        // 88200 bytes.
        const double seconds = sample.data_size / 44100.0;
        EXPECT_GT(seconds, 0.03);
        EXPECT_LT(seconds, 2.0);
        // Joins two bytes, low one first, and the cast restores the sign, so that values from
        // 0x8000 up count as negative.
        const auto at = [&](std::size_t i) { return static_cast<std::int16_t>(kx_get_le16(sample.data + 2 * i)); };
        const std::size_t frames = sample.data_size / 2;
        EXPECT_LT(std::abs(at(0)), 1000) << "starts with a click";
        EXPECT_LT(std::abs(at(frames - 1)), 1000) << "ends with a click";
        int peak = 0;
        for (std::size_t i = 0; i < frames; ++i)
            peak = std::max(peak, std::abs(int(at(i))));
        EXPECT_GT(peak, 4000) << "too quiet to hear";
        // The reader's sample data is handed back here, before TearDown shuts the memory module
        // down and checks the result.
        kx_mem_free(sample.data);
    }
}

TEST_F(KxfalrokData, SplashPicturesAreGamePalettePcx)
{
    const auto palette = kxdata::palette_bytes(kxdata::game_palette());
    for (const char* code : kxdata::kLanguages) {
        SCOPED_TRACE(code);
        const Bytes file = read_through_layer(kxdata::splash_picture(code));
        const DecodedPcx pcx = decode_pcx(file);
        ASSERT_EQ(pcx.fault, "");
        EXPECT_GE(pcx.width, 320);
        EXPECT_GE(pcx.height, 200);
        EXPECT_TRUE(std::equal(palette.begin(), palette.end(), file.end() - 768));
        // The two start at opposite ends of the range, so the first pixel sets both.
        int lowest = 255, highest = 0;
        for (std::uint8_t p : pcx.pixels) {
            lowest = std::min<int>(lowest, p);
            highest = std::max<int>(highest, p);
        }
        EXPECT_GE(lowest, kxdata::PAL_FIRST_ART);
        EXPECT_LE(highest, kxdata::PAL_LAST_ART); // never the cycled entry 245
    }
}

TEST(KxfalrokPcx, RunsFollowTheFormatRules)
{
    // The expected data shows the coding: 0xFF is 0xC0 plus 63 and 0xE5 is 0xC0 plus 37, which
    // makes 100. The single 0xC5 needs a run of one, since a reader would otherwise take it for a
    // run length of 5, while 0x3F can stand alone.
    const struct {
        const char* what;
        int width, height;
        std::vector<std::uint8_t> pixels;
        Bytes data;
    } cases[] = {
        {"100 equal bytes: runs of 63 and 37", 100, 1, std::vector<std::uint8_t>(100, 7), {0xFF, 7, 0xE5, 7}},
        {"single high value as a run", 2, 1, {0xC5, 0x3F}, {0xC1, 0xC5, 0x3F}},
        {"runs stop at the row's end", 2, 2, {9, 9, 9, 9}, {0xC2, 9, 0xC2, 9}},
        {"alternating values stand alone", 4, 1, {1, 2, 1, 2}, {1, 2, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = kxdata::encode_pcx({c.width, c.height, c.pixels}, kxdata::game_palette());
        ASSERT_EQ(file.size(), 128 + c.data.size() + 769);
        EXPECT_EQ(Bytes(file.begin() + 128, file.end() - 769), c.data);
        const DecodedPcx back = decode_pcx(file);
        EXPECT_EQ(back.fault, "");
        EXPECT_EQ(back.pixels, c.pixels);
    }
    // A width of 3 is refused rather than padded, which is why decode_pcx can insist on an even
    // width.
    EXPECT_THROW(kxdata::encode_pcx({3, 1, {1, 2, 3}}, kxdata::game_palette()), std::invalid_argument);
}

TEST_F(KxfalrokData, EveryLanguagesMessagesAndCreditsLoadWithTheGamesReader)
{
    // The sprite font: capitals, digits, the blank and these signs.
    const std::string font = std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -") + "!#$%&'()@*\\:,=.+?\";/";
    for (const char* code : kxdata::kLanguages) {
        SCOPED_TRACE(code);
        for (const bool credits : {false, true}) {
            const std::string name = text("Messages", std::string(credits ? "Credits_" : "Messages_") + code, 260);
            bool member = false;
            const Bytes bytes = read_through_layer(name, &member);
            EXPECT_TRUE(member) << name;
            std::vector<std::string> texts;
            std::string error;
            // The limit on the number of texts depends on the kind of file, and the parser gives
            // its reason in error. ASSERT stops here because the checks below need the parsed
            // list.
            ASSERT_TRUE(Texts_Parse(reinterpret_cast<const char*>(bytes.data()), bytes.size(),
                                    credits ? GAME_CREDITS_MAX : GAME_MESSAGES_MAX, "too many", texts, error))
                << error;
            if (credits)
                EXPECT_GE(texts.size(), 10u);
            else
                EXPECT_TRUE(Messages_Check(texts, name, error)) << error;
            for (const std::string& t : texts)
                EXPECT_EQ(t.find_first_not_of(font), std::string::npos) << name << ": " << t;
        }
    }
}

TEST_F(KxfalrokData, TheAttractListsEntriesOpenAndItsStillBoardsLoadWithTheBoardEngine)
{
    bool member = false;
    const Bytes list = read_through_layer(app_files::kAttractFile, &member);
    EXPECT_TRUE(member);
    std::vector<Attract_Entry> entries;
    std::string error;
    ASSERT_TRUE(Attract_Parse(reinterpret_cast<const char*>(list.data()), list.size(), entries, error)) << error;
    ASSERT_GE(entries.size(), 3u);
    std::vector<std::string> reports;
    // The reporter is passed as a plain function, so its lambda cannot capture the local list. The
    // static pointer gives it a way to reach reports.
    static std::vector<std::string>* sink = nullptr;
    sink = &reports;
    Fatal_Error_Set_Reporter([](const char* text) { sink->push_back(text); });
    // The entry's kind is used directly as the index, so the three counters rely on the kinds
    // having the values 0 to 2.
    int kinds[3] = {};
    for (const Attract_Entry& e : entries) {
        SCOPED_TRACE(e.file);
        ++kinds[e.kind];
        if (e.kind == Attract_Entry::Demonstration) {
            const Bytes file = read_through_layer(e.file, &member);
            Demo_Recording recording;
            EXPECT_TRUE(Demo_File_Parse(file.data(), file.size(), e.file.c_str(), recording, error)) << error;
            continue;
        }
        if (e.kind == Attract_Entry::Animation) {
            kx_fli fli{};
            EXPECT_EQ(kx_fli_open(&fli, e.file.c_str(), 2), 1);
            kx_fli_free(&fli);
            continue;
        }
        EXPECT_GE(e.still_time, 300.0f);
        // The part before the first dot names both files of a still board; .def and .map are added
        // in lower case, which works because members are found without regard to case.
        const std::string stem = e.file.substr(0, e.file.find('.'));
        ASSERT_EQ(Load_Level((stem + ".def").c_str(), (stem + ".map").c_str(), 1), LOAD_LEVEL_OK)
            << (reports.empty() ? "" : reports.back());
        // The level is released before the next entry loads its own.
        Free_Level();
    }
    // The reporter writes into the local list, so it is taken off before that list goes out of
    // scope.
    Fatal_Error_Set_Reporter(nullptr);
    Fatal_Error_Reset();
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(kinds[Attract_Entry::Demonstration], 4);
    EXPECT_EQ(kinds[Attract_Entry::Animation], 2);
    EXPECT_GE(kinds[Attract_Entry::Still], 3);
}

TEST_F(KxfalrokData, TextFilesEndEveryLineWithCrLf)
{
    for (const kxdata::DataFile& file : kxdata::data_files()) {
        if (file.placement != kxdata::Placement::Plain)
            continue;
        SCOPED_TRACE(file.name);
        const std::string bytes = plain(file.name);
        // Needed before the substr below, as size() - 2 would wrap round to a huge number for a
        // file of one byte or none.
        ASSERT_GE(bytes.size(), 2u);
        EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
        std::size_t line_start = 0;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\n') {
                ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "line feed without carriage return at " << i;
                // The distance counts the carriage return but not the line feed, so a line may
                // hold 252 characters: 253 passes and 254 fails.
                EXPECT_LT(i - line_start, 254u) << "line longer than the reader's piece";
                line_start = i + 1;
            } else if (bytes[i] == '\r') {
                // Together with the test for line feeds, this means the two characters occur in
                // pairs and not alone.
                ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "lone carriage return at " << i;
            }
        }
    }
}

TEST_F(KxfalrokData, TextsFileTakesTheGamesRewrite)
{
    // The texts file stays writable, and a rewritten key keeps every other key.
    struct stat st {};
    ASSERT_EQ(::stat(dir_->file("DATA/TEXTS.TXT").c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IWUSR);
    // The whole file is kept before the change, so the last line of this test can put it back.
    // Otherwise the start-up test, which expects Game_Version 2, would depend on the order in
    // which the tests run.
    const std::string before = plain(kxdata::kTextsFile);
    const std::string title = text("Application", "Title"), help = text("Application", "HLPFile");
    ASSERT_EQ(kx_io_put_int("Application", "Game_Version", 1, kxdata::kTextsFile), 1);
    EXPECT_EQ(number("Application", "Game_Version"), 1);
    EXPECT_EQ(text("Application", "Title"), title);
    EXPECT_EQ(text("Application", "HLPFile"), help);
    // Looks into a section other than the rewritten one, to show that the change does not lose the
    // rest of the file.
    EXPECT_FALSE(text("AboutBox_spa", "License").empty());
    dir_->write("DATA/TEXTS.TXT", before); // the other tests read the file as generated
}

TEST(KxfalrokPalette, RampsRunFromDarkToLight)
{
    const kxdata::Palette& p = kxdata::game_palette();
    // A weighted sum in which green counts most and blue least, close to how bright the colours
    // look: green 10 gives 60, more than the 57 of red 19.
    auto light = [&](int i) { return 3 * p[i].r + 6 * p[i].g + p[i].b; };
    EXPECT_EQ(light(0), 0);
    // Pairs of first entry and length. A ramp newly added to the palette has to be listed here to
    // be checked.
    std::vector<std::pair<int, int>> all = {
        {kxdata::PAL_GREY, kxdata::PAL_GREY_COUNT},  {kxdata::PAL_STEEL, kxdata::PAL_RAMP},
        {kxdata::PAL_GOLD, kxdata::PAL_RAMP},        {kxdata::PAL_NEBULA, kxdata::PAL_RAMP},
        {kxdata::PAL_SAND, kxdata::PAL_PLANET_RAMP}, {kxdata::PAL_RUST, kxdata::PAL_PLANET_RAMP},
        {kxdata::PAL_OCEAN, kxdata::PAL_PLANET_RAMP}};
    for (int piece = 0; piece < kxdata::PAL_PIECE_COUNT; ++piece)
        all.push_back({kxdata::pal_piece(piece, 0), kxdata::PAL_RAMP});
    for (const auto& [first, length] : all) {
        EXPECT_LE(first + length - 1, kxdata::PAL_LAST_ART);
        // Starts at 1 because each entry is compared with the one before it. Two neighbours of
        // equal lightness fail too.
        for (int k = 1; k < length; ++k)
            EXPECT_GT(light(first + k), light(first + k - 1)) << "entry " << first + k;
    }
    // The piece ramps end where the steel ramp begins, the star tints where the cycled entry is.
    EXPECT_EQ(kxdata::pal_piece(kxdata::PAL_PIECE_COUNT, 0), kxdata::PAL_STEEL);
    // This ties the layout constants together: lengthening the star tints without moving them
    // would run into the cycled entry.
    EXPECT_EQ(kxdata::PAL_GLOW + kxdata::PAL_GLOW_COUNT, kxdata::PAL_CYCLED);
}

} // namespace
