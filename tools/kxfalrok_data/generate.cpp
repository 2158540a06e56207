// The generated files' table, and the writer of plain files and of the resource file.
#include "generate.h"

#include "animations.h"
#include "attract.h"
#include "board_level.h"
#include "help_doc.h"
#include "levels.h"
#include "messages.h"
#include "music.h"
#include "names.h"
#include "packer.h"
#include "palette.h"
#include "pcx_writer.h"
#include "record.h"
#include "sfx.h"
#include "splash.h"
#include "texts.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace kxdata {
namespace {

// Copies the text byte for byte: neither this nor write_plain converts line ends or encoding, so
// the string handed over has to be in its final form.
Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes recorded_demo(const Shipped_Demo& d)
{
    Record_Result result;
    std::string error;
    Bytes bytes;
    // The encoder runs after a successful recording, because || stops at the first failure.
    // Whichever call fails, its reason is thrown, and generate() catches it and puts the file's
    // name in front.
    if (!Demo_Record(d.options, result, error) || !Demo_File_Encode(result.demo, bytes, error))
        throw std::runtime_error(error);
    return bytes;
}

Bytes palette_file()
{
    const auto bytes = palette_bytes(game_palette());
    return Bytes(bytes.begin(), bytes.end());
}

// The rows hold functions, so building the table makes no file content; that waits until
// generate() or a test calls make.
std::vector<DataFile> build_table()
{
    std::vector<DataFile> table = {
        {kTextsFile, Placement::Plain, [] { return bytes_of(texts_file()); }},
        {kHelpFile, Placement::Plain, [] { return bytes_of(help_document()); }},
        {kPaletteFile, Placement::Packed, palette_file},
        {kLevelsFile, Placement::Packed, [] { return bytes_of(levels_file()); }},
    };
    for (const char* code : kLanguages) {
        const std::string language = code;
        // The lambda keeps its own copy of language, because make runs long after this loop's
        // string is gone and a reference would dangle. The index i and the demo d below are
        // captured by copy for the same reason.
        table.push_back({splash_picture(language), Placement::Packed,
                         [language] { return encode_pcx(splash_picture_pixels(language), game_palette()); }});
        table.push_back(
            {messages_file(language), Placement::Packed, [language] { return bytes_of(messages_text(language)); }});
        table.push_back(
            {credits_file(language), Placement::Packed, [language] { return bytes_of(credits_text(language)); }});
    }
    for (int i = 0; i < static_cast<int>(kSfxNames.size()); ++i)
        table.push_back({kSfxNames[static_cast<std::size_t>(i)], Placement::Packed, [i] { return sfx_file(i); }});
    for (int i = 0; i < static_cast<int>(kxmusic::kMusicNames.size()); ++i)
        table.push_back({kxmusic::kMusicNames[static_cast<std::size_t>(i)], Placement::Packed,
                         [i] { return kxmusic::music_file(i); }});
    // The returned vector lives until the loop ends, so its rows can be moved out rather than
    // copied.
    for (DataFile& file : board_level_files())
        table.push_back(std::move(file));
    for (const Shipped_Demo& d : Shipped_Demos())
        table.push_back({d.name, Placement::Both, [d] { return recorded_demo(d); }});
    table.push_back({kAttractAnimations[0], Placement::Both, title_animation});
    table.push_back({kAttractAnimations[1], Placement::Both, board_animation});
    table.push_back({app_files::kAttractFile, Placement::Packed, [] { return bytes_of(attract_list()); }});
    for (DataFile& file : still_board_files())
        table.push_back(std::move(file));
    return table;
}

// The table of content's key; members take the packer's key drawn from their name.
constexpr std::uint8_t kTableKey = 0x5C;

bool write_plain(const std::filesystem::path& dir, const std::string& name, const Bytes& bytes, std::string& error)
{
    std::string relative = name;
    for (char& c : relative)
        if (c == '\\')
            c = '/';
    const std::filesystem::path path = dir / relative;
    std::error_code ec;
    // An error here is not reported by itself: without the folder the stream below cannot open,
    // and that gives the "cannot write" message. The rename sets ec afresh.
    std::filesystem::create_directories(path.parent_path(), ec);
    const std::filesystem::path temporary = path.string() + ".new";
    {
        // The bytes go to a neighbour first, so DATA\TEXTS.TXT is written as DATA/TEXTS.TXT.new
        // and then renamed over the old file. The enclosing block closes the stream before that
        // rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            error = "cannot write " + temporary.string();
            return false;
        }
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        error = "cannot replace " + path.string() + ": " + ec.message();
        return false;
    }
    return true;
}

} // namespace

const std::vector<DataFile>& data_files()
{
    // Built on the first call and kept until the program ends, so references to its rows stay
    // valid between calls.
    static const std::vector<DataFile> table = build_table();
    return table;
}

// Stops at the first failure. Plain files written up to then stay in dir, while the resource file
// is not begun until the whole table has been made.
bool generate(const std::string& dir, std::string& error)
{
    std::vector<kxpack::Member> members;
    for (const DataFile& file : data_files()) {
        Bytes bytes;
        try {
            bytes = file.make();
        } catch (const std::exception& e) {
            error = file.name + ": " + e.what();
            return false;
        }
        // The plain copy has to be written before the bytes are moved into members below, since a
        // row placed as Both needs them twice.
        if (file.placement != Placement::Packed && !write_plain(dir, file.name, bytes, error))
            return false;
        if (file.placement != Placement::Plain)
            members.push_back({file.name, "", std::move(bytes), kxpack::default_key(file.name)});
    }
    std::string pack_error;
    if (!kxpack::write((std::filesystem::path(dir) / kResourceFile).string(), members, kTableKey, &pack_error)) {
        error = std::string(kResourceFile) + ": " + pack_error;
        return false;
    }
    return true;
}

} // namespace kxdata
