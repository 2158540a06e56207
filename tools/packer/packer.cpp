// Writes resource files in the layout the engine's file layer reads.
#include "packer.h"

#include "kx_bytes.h"

#include <cstdio>
#include <set>

namespace kxpack {
namespace {

// Lays out a resource file in memory, then puts it on disk. build checks the names first, then
// grows the data and the table side by side, since a table entry needs the offset its member's
// data starts at. The trailer goes last and is not XORed, so a reader can start from the end, find
// the table and its key there, and reach the members through the table.
constexpr std::uint32_t kMagic = 0xBABEFACE;

std::string upper(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return result;
}

// Returns false so that a caller can report and leave in one statement; a null error drops the
// text.
bool refuse(std::string* error, const std::string& why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

std::uint8_t default_key(const std::string& name)
{
    std::uint32_t hash = 2166136261u;
    // Hashing the upper-case form gives one key to all ASCII case variants of a name.
    for (char c : upper(name))
        hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
    // The remainder is 0..254, so adding 1 keeps the key off 0, which would store the data
    // unchanged.
    return static_cast<std::uint8_t>(hash % 255 + 1);
}

bool build(const std::vector<Member>& members, std::uint8_t table_key, std::vector<std::uint8_t>& out,
           std::string* error)
{
    std::set<std::string> names;
    for (const Member& member : members) {
        if (member.name.empty())
            return refuse(error, "a member has no name");
        for (const std::string* text : {&member.name, &member.alternate_name}) {
            if (text->find('\0') != std::string::npos)
                return refuse(error, "the name of " + member.name + " holds a zero byte");
            // Main and alternate names share one set, so an alternate b clashes with another
            // member's B. Empty alternates are skipped and may repeat.
            if (!text->empty() && !names.insert(upper(*text)).second)
                return refuse(error, "the name " + *text + " is used twice");
        }
    }
    out.clear();
    std::vector<std::uint8_t> table;
    for (const Member& member : members) {
        const std::uint64_t offset = out.size();
        // The offset is 64 bits wide, so the sum is compared before it could wrap in the 32-bit
        // table field.
        if (offset + member.data.size() > 0xFFFFFFFFu)
            return refuse(error, "the resource file would pass 4 GiB");
        for (std::uint8_t byte : member.data)
            out.push_back(byte ^ member.key);
        table.insert(table.end(), member.name.begin(), member.name.end());
        table.push_back(0);
        table.insert(table.end(), member.alternate_name.begin(), member.alternate_name.end());
        // A missing alternate still gets its zero byte, so each entry has two strings before its
        // 13 fixed bytes.
        table.push_back(0);
        kx_byte_writer(table)
            .u32(static_cast<std::uint32_t>(offset))
            .u32(static_cast<std::uint32_t>(member.data.size()))
            .u32(0) // a word the reader does not use
            .u8(member.key);
    }
    const std::uint64_t table_offset = out.size();
    if (table_offset + table.size() + 13 > 0xFFFFFFFFu)
        return refuse(error, "the resource file would pass 4 GiB");
    for (std::uint8_t byte : table)
        out.push_back(byte ^ table_key);
    kx_byte_writer(out)
        .u32(kMagic)
        .u32(static_cast<std::uint32_t>(table_offset))
        .u32(static_cast<std::uint32_t>(members.size()))
        .u8(table_key);
    return true;
}

bool write(const std::string& path, const std::vector<Member>& members, std::uint8_t table_key, std::string* error)
{
    std::vector<std::uint8_t> bytes;
    if (!build(members, table_key, bytes, error))
        return false;
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return refuse(error, "cannot create " + temporary);
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so the file is closed even after a short write; it can also report a
    // failure of buffered data.
    ok = std::fclose(file) == 0 && ok;
    // The old file at path stays untouched until the rename.
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return refuse(error, "cannot write " + path);
    }
    return true;
}

} // namespace kxpack
