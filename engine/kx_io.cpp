// File layer: the resource file's table of content, member streams clamped to their members, plain files.
#include "kx_io.h"

#include "kx_bytes.h"
#include "kx_list.h"
#include "kx_mem.h"
#include "kx_path.h"
#include "kx_report.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Opens, reads and writes streams that are either plain files or members of one resource file,
// scrambled by XOR with a key per member. kx_io_init comes first: it sets the root for names and
// loads the member table. kx_io_fopen looks a name up in that table before it turns to the disk,
// and stores the member's offset, size and key in the kx_file. The read, write and seek calls
// branch on is_member and count positions from the member's start. Records stay in g_files until
// closed, and kx_io_shutdown closes those left.
const kx_io_config* g_config = nullptr;
int g_module = -1;
kx_list* g_files = nullptr;
int g_open_count = 0;
kx_io_observer g_observer = nullptr;
std::string g_root;     // where names are resolved
std::string g_resource; // the resource file's real path, when it has members
// Owns the decoded table. The names and information in g_entries point into it, so the two are
// freed together.
std::uint8_t* g_table = nullptr;
// Has one zeroed entry after the last member, whose null name ends the search in kx_io_fopen.
kx_resource_entry* g_entries = nullptr;
int g_entry_count = 0;
char* g_settings_path = nullptr;

void fail(int code)
{
    const kx_module_config flag{g_config ? g_config->report : 0};
    kx_error_raise(g_module, code, &flag);
}

bool reporting() { return (g_config && g_config->report) || kx_error_global_report(); }

std::string root()
{
    if (!g_root.empty())
        return g_root;
    std::error_code error;
    return std::filesystem::current_path(error).string();
}

void upper(std::string& text)
{
    // Changes ASCII letters only, whatever the locale. load_table folds the stored names by the
    // same rule, and the two must stay alike or lookups miss.
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
}

void free_table()
{
    if (g_table)
        kx_mem_free(g_table);
    g_table = nullptr;
    if (g_entries)
        kx_mem_free(g_entries);
    g_entries = nullptr;
    g_entry_count = 0;
    g_resource.clear();
}

// Reads and checks the trailer and the table; false on any fault, with nothing kept.
bool load_table(const char* path)
{
    // kx_io_init empties the table before this call, so the name cannot match a member and the
    // resource opens as a plain file.
    kx_file* file = kx_io_fopen(path, "rb");
    if (!file)
        return false;
    bool ok = false;
    std::uint8_t trailer[KX_RESOURCE_TRAILER];
    long size = -1;
    if (kx_io_fseek(file, 0, SEEK_END) == 0)
        size = kx_io_ftell(file);
    // The whole trailer must be there.
    if (size >= KX_RESOURCE_TRAILER && kx_io_fseek(file, size - KX_RESOURCE_TRAILER, SEEK_SET) == 0 &&
        kx_io_fread(trailer, 1, sizeof trailer, file) == sizeof trailer && kx_get_le32(trailer) == KX_RESOURCE_MAGIC) {
        // Trailer bytes: 0 to 3 magic, 4 to 7 table offset, 8 to 11 member count, 12 the table's
        // XOR key. The table fills the space between its offset and the trailer.
        const std::uint32_t table_offset = kx_get_le32(trailer + 4);
        const std::uint32_t count = kx_get_le32(trailer + 8);
        const std::uint8_t table_key = trailer[12];
        const unsigned long table_end = static_cast<unsigned long>(size) - KX_RESOURCE_TRAILER;
        // Wraps round if table_offset lies past table_end, so the value counts only once the check
        // below has passed.
        const unsigned long table_size = table_end - table_offset;
        // Every record takes at least two zero bytes and its 13-byte information.
        const unsigned long smallest = 2 + KX_RESOURCE_INFO;
        // Bounds the count before memory is asked for: at 15 bytes a record, a table of 100 bytes
        // can hold 6, so a count of 7 is refused.
        if (table_offset < table_end && count <= table_size / smallest) {
            g_table = static_cast<std::uint8_t*>(kx_mem_malloc(table_size));
            g_entries = static_cast<kx_resource_entry*>(kx_mem_calloc(count + 1, sizeof(kx_resource_entry)));
            if (!g_table || !g_entries) {
                fail(10);
            } else if (kx_io_fseek(file, static_cast<long>(table_offset), SEEK_SET) == 0 &&
                       kx_io_fread(g_table, 1, table_size, file) == table_size) {
                for (unsigned long i = 0; i < table_size; ++i)
                    g_table[i] ^= table_key;
                // The walk stays inside the table; every member lies before the table.
                ok = true;
                unsigned long at = 0;
                for (std::uint32_t i = 0; i < count && ok; ++i) {
                    char* names[2];
                    for (char*& text : names) {
                        // Searches only the bytes that remain, so a name without its zero ends the
                        // load instead of running past the table. With nothing left the length is
                        // 0 and the result is null.
                        auto* zero = static_cast<std::uint8_t*>(std::memchr(g_table + at, 0, table_size - at));
                        if (!zero) {
                            ok = false;
                            break;
                        }
                        text = reinterpret_cast<char*>(g_table + at);
                        for (char* c = text; *c; ++c)
                            if (*c >= 'a' && *c <= 'z')
                                *c = static_cast<char>(*c - 'a' + 'A');
                        at = static_cast<unsigned long>(zero + 1 - g_table);
                    }
                    // The break above leaves only the inner loop, so ok is tested again before
                    // names is used.
                    if (!ok || table_size - at < KX_RESOURCE_INFO) {
                        ok = false;
                        break;
                    }
                    const std::uint8_t* info = g_table + at;
                    at += KX_RESOURCE_INFO;
                    // Added in 64 bits, because a 32-bit sum could wrap: offset 0xFFFFFFF0 with
                    // size 0x20 would come to 0x10 and pass the check.
                    const unsigned long long end =
                        static_cast<unsigned long long>(kx_get_le32(info)) + kx_get_le32(info + 4);
                    if (end > table_offset) {
                        ok = false;
                        break;
                    }
                    g_entries[i] = kx_resource_entry{names[0], names[1], info};
                }
                if (ok)
                    g_entry_count = static_cast<int>(count);
            }
        }
    }
    if (ok) {
        char real[4096];
        ok = kx_io_resolve(path, real, sizeof real) != 0;
        if (ok)
            g_resource = real;
    }
    kx_io_fclose(file);
    if (!ok)
        free_table();
    return ok;
}

// entry holds the table index plus one, so the zero of a fresh record means a plain file.
bool is_member(const kx_file* file) { return file && file->entry > 0; }

// With the member at 1000 and the stream at 1010 the result is 10. A failed ftell gives a negative
// value, which member_left turns into 0.
long member_position(kx_file* file) { return std::ftell(file->stream) - static_cast<long>(file->member_offset); }

// Bytes left in a member from the stream's position (0 outside the member).
std::size_t member_left(kx_file* file)
{
    const long position = member_position(file);
    if (position < 0 || position >= static_cast<long>(file->member_size))
        return 0;
    return file->member_size - static_cast<std::size_t>(position);
}

// An update stream needs a seek between reading and writing.
void switch_to(kx_file* file, int op)
{
    // last_op is 1 after a read, 2 after a write and 0 after opening or a seek. Seeking by 0 keeps
    // the position and meets the C rule for streams opened for update.
    if (file->last_op != 0 && file->last_op != op)
        std::fseek(file->stream, 0, SEEK_CUR);
    file->last_op = static_cast<std::int8_t>(op);
}

bool usable(kx_file* file) { return file && file->stream; }

bool write_mode(const char* mode) { return std::strpbrk(mode, "wa+") != nullptr; }

bool is_directory(std::FILE* stream)
{
    // On Linux fopen can open a directory for reading, and the fault would show only at the first
    // read.
    struct stat info;
    return fstat(fileno(stream), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

int kx_io_init(const kx_io_config* config)
{
    g_module = kx_error_register_module("File I/O", &kx_messages_io);
    g_config = config;
    g_files = nullptr;
    kx_list_create(&g_files);
    g_open_count = 0;
    g_root.clear();
    std::error_code error;
    // The root is settled before load_table runs, because the resource path is resolved against
    // it.
    if (config && config->base_dir)
        g_root = std::filesystem::absolute(config->base_dir, error).lexically_normal().string();
    if (g_root.empty() || error)
        g_root = std::filesystem::current_path(error).string();
    while (g_root.size() > 1 && g_root.back() == '/')
        g_root.pop_back();
    free_table();
    if (!config || !config->resource_path)
        return 1;
    if (load_table(config->resource_path))
        return 1;
    // The list and the root are already set up, so plain files can still be opened after this
    // failure.
    fail(9);
    return 0;
}

int kx_io_shutdown()
{
    if (g_files && kx_list_count(g_files) > 0) {
        fail(8);
        const bool report = reporting();
        // kx_list_next has moved on before the file's node goes, so closing inside the loop is safe.
        kx_list_rewind(g_files);
        while (kx_list_has_more(g_files)) {
            auto* file = static_cast<kx_file*>(kx_list_next(g_files));
            if (report) {
                char text[300];
                std::snprintf(text, sizeof text, "Name: '%s' File not closed.", file->name ? file->name : "");
                kx_report_box(text, "File I/O Info", PLAT_MB_OK);
            }
            kx_io_fclose(file);
        }
    }
    if (g_files)
        kx_list_destroy(g_files);
    g_files = nullptr;
    g_open_count = 0;
    free_table();
    if (g_settings_path)
        kx_mem_free(g_settings_path);
    g_settings_path = nullptr;
    g_root.clear();
    return 1;
}

kx_file* kx_io_file_init()
{
    // Zeroed memory makes the record a closed plain file with no last operation. It joins g_files
    // before it is returned, so kx_io_shutdown finds it even if no stream is opened for it.
    auto* file = static_cast<kx_file*>(kx_mem_calloc(1, sizeof(kx_file)));
    if (!file || !kx_list_append(g_files, file)) {
        if (file)
            kx_mem_free(file);
        fail(0);
        return nullptr;
    }
    return file;
}

int kx_io_file_deinit(kx_file* file)
{
    if (!file) {
        fail(7);
        return 0;
    }
    // Releases the name and the record only. An open stream has to go through kx_io_fclose, which
    // closes it and lowers the open count before it calls this.
    if (file->name)
        kx_str_destroy(file->name);
    kx_list_remove(g_files, file);
    kx_mem_free(file);
    return 1;
}

int kx_io_is_open(kx_file* file)
{
    if (!file) {
        fail(7);
        return 0;
    }
    return file->open;
}

kx_file* kx_io_fopen(const char* name, const char* mode)
{
    if (!name || !mode) {
        kx_error_set_extra(name ? name : "");
        fail(1);
        return nullptr;
    }
    kx_file* file = kx_io_file_init();
    if (!file)
        return nullptr;
    if (kx_str_create(&file->name))
        kx_str_copy(file->name, name);

    bool refused = false;
    if (g_entry_count > 0) {
        std::string wanted(name);
        upper(wanted);
        // The first entry that matches by either name is used. A later duplicate is reached only
        // when opening the resource for reading has failed.
        for (int i = 0; g_entries[i].name; ++i) {
            const kx_resource_entry& entry = g_entries[i];
            if (wanted != entry.name && wanted != entry.alternate_name)
                continue;
            // Every write mode rewrites the member in place: never truncate or append to the resource file.
            const bool writing = write_mode(mode);
            file->stream = std::fopen(g_resource.c_str(), writing ? "r+b" : "rb");
            if (!file->stream) {
                fail(11);
                // A plain file written now would stay hidden behind the member.
                if (writing) {
                    refused = true;
                    break;
                }
                continue;
            }
            file->member_offset = kx_get_le32(entry.info);
            file->member_size = kx_get_le32(entry.info + 4);
            file->key = entry.info[12];
            file->entry = i + 1;
            std::fseek(file->stream, static_cast<long>(file->member_offset), SEEK_SET);
            break;
        }
    }
    if (!file->stream && !refused) {
        char path[4096];
        if (kx_io_resolve(name, path, sizeof path)) {
            file->stream = std::fopen(path, mode);
            if (file->stream && is_directory(file->stream)) {
                std::fclose(file->stream);
                file->stream = nullptr;
            }
        }
    }
    if (!file->stream) {
        // The name is used for the message before kx_io_file_deinit frees it. The observer gets
        // the caller's own string, so it can come afterwards.
        kx_error_set_extra(file->name ? file->name : "");
        fail(1);
        kx_io_file_deinit(file);
        if (g_observer)
            g_observer(name, mode, KX_IO_NOT_OPENED);
        return nullptr;
    }
    file->open = 1;
    g_open_count++;
    if (g_observer)
        g_observer(name, mode, KX_IO_OPENED);
    return file;
}

int kx_io_fclose(kx_file* file)
{
    if (!file) {
        fail(7);
        return EOF;
    }
    if (g_observer && file->open)
        g_observer(file->name ? file->name : "", "", KX_IO_CLOSED);
    const int result = file->stream ? std::fclose(file->stream) : 0;
    // The stream is gone even when closing failed (its last writes were lost), so the record goes too.
    if (result != 0)
        fail(4);
    file->stream = nullptr;
    if (file->open)
        g_open_count--;
    kx_io_file_deinit(file);
    return result;
}

std::size_t kx_io_fread(void* buffer, std::size_t size, std::size_t count, kx_file* file)
{
    std::size_t bytes;
    if (!usable(file) || !buffer || size == 0 || __builtin_mul_overflow(size, count, &bytes))
        return 0;
    switch_to(file, 1);
    if (!is_member(file))
        return std::fread(buffer, size, count, file->stream);
    bytes = std::min(bytes, member_left(file));
    // Counts in bytes, so a last, incomplete item is descrambled too. With size 4, count 10 and 18
    // bytes left, 18 bytes are read and 4 items returned.
    const std::size_t got = std::fread(buffer, 1, bytes, file->stream);
    auto* bytes_read = static_cast<std::uint8_t*>(buffer);
    for (std::size_t i = 0; i < got; ++i)
        bytes_read[i] ^= file->key;
    return got / size;
}

std::size_t kx_io_fwrite(const void* buffer, std::size_t size, std::size_t count, kx_file* file)
{
    std::size_t bytes;
    if (!usable(file) || !buffer || size == 0 || __builtin_mul_overflow(size, count, &bytes))
        return 0;
    switch_to(file, 2);
    if (!is_member(file))
        return std::fwrite(buffer, size, count, file->stream);
    // Scrambled through a copy, so the caller's buffer is never touched; the next member is never reached.
    bytes = std::min(bytes, member_left(file));
    const auto* source = static_cast<const std::uint8_t*>(buffer);
    std::uint8_t chunk[4096];
    std::size_t written = 0;
    while (written < bytes) {
        // A write of 10000 bytes goes out as 4096, 4096 and 1808. A short write ends the loop, and
        // the result counts whole items only.
        const std::size_t n = std::min(sizeof chunk, bytes - written);
        for (std::size_t i = 0; i < n; ++i)
            chunk[i] = source[written + i] ^ file->key;
        const std::size_t put = std::fwrite(chunk, 1, n, file->stream);
        written += put;
        if (put < n)
            break;
    }
    return written / size;
}

int kx_io_fgetc(kx_file* file)
{
    if (!usable(file))
        return EOF;
    switch_to(file, 1);
    if (!is_member(file))
        return std::fgetc(file->stream);
    if (member_left(file) == 0)
        return EOF;
    const int c = std::fgetc(file->stream);
    // The mask keeps the byte in 0 to 255, so it cannot be mistaken for EOF.
    return c == EOF ? EOF : (c ^ file->key) & 0xFF;
}

char* kx_io_fgets(char* buffer, int n, kx_file* file)
{
    if (!usable(file) || !buffer || n <= 0)
        return nullptr;
    switch_to(file, 1);
    if (!is_member(file))
        return std::fgets(buffer, n, file->stream);
    if (member_left(file) == 0)
        return nullptr;
    int stored = 0;
    // Stops at n - 1 characters, so a longer line continues in the next call. An empty line gives
    // an empty string, while a member already at its end gives null. Plain files keep the newline,
    // as std::fgets does.
    while (stored < n - 1 && member_left(file) > 0) {
        const int c = std::fgetc(file->stream);
        if (c == EOF)
            break;
        const char plain = static_cast<char>(c ^ file->key);
        if (plain == '\n')
            break; // consumed, not stored
        buffer[stored++] = plain;
    }
    buffer[stored] = 0;
    return buffer;
}

int kx_io_fputc(int byte, kx_file* file)
{
    if (!usable(file))
        return EOF;
    switch_to(file, 2);
    // A member cannot grow, so a byte at its end is refused. On success the plain byte is
    // returned, not the scrambled one.
    int result;
    if (!is_member(file))
        result = std::fputc(byte, file->stream);
    else if (member_left(file) == 0)
        result = EOF;
    else
        result = std::fputc((byte ^ file->key) & 0xFF, file->stream) == EOF ? EOF : byte & 0xFF;
    if (result == EOF)
        fail(2);
    return result;
}

int kx_io_fputs(const char* text, kx_file* file)
{
    if (!usable(file) || !text)
        return EOF;
    switch_to(file, 2);
    int result = 1;
    if (!is_member(file)) {
        result = std::fputs(text, file->stream);
    } else {
        // Text that does not fit is cut at the member's end: what went before stays written and
        // the result is EOF.
        for (const char* c = text; *c; ++c) {
            if (member_left(file) == 0 ||
                std::fputc((static_cast<unsigned char>(*c) ^ file->key) & 0xFF, file->stream) == EOF) {
                result = EOF;
                break;
            }
        }
    }
    if (result == EOF)
        fail(2);
    return result;
}

int kx_io_fseek(kx_file* file, long offset, int origin)
{
    if (!usable(file))
        return -1;
    file->last_op = 0;
    if (!is_member(file))
        return std::fseek(file->stream, offset, origin);
    // base is counted from the member's start. For a 50-byte member at 1000, SEEK_END with -10
    // gives target 40 and stream position 1040. A target past the end is accepted; reads there
    // return nothing.
    long base;
    if (origin == SEEK_SET)
        base = 0;
    else if (origin == SEEK_END)
        base = static_cast<long>(file->member_size);
    else if (origin == SEEK_CUR)
        base = member_position(file);
    else
        return -1;
    long target;
    // A member position before the member's start would reach the bytes before it.
    if (__builtin_add_overflow(base, offset, &target) || target < 0 ||
        target > LONG_MAX - static_cast<long>(file->member_offset))
        return -1;
    return std::fseek(file->stream, static_cast<long>(file->member_offset) + target, SEEK_SET);
}

long kx_io_ftell(kx_file* file)
{
    if (!usable(file))
        return -1;
    return is_member(file) ? member_position(file) : std::ftell(file->stream);
}

void kx_io_rewind(kx_file* file)
{
    if (!usable(file))
        return;
    file->last_op = 0;
    if (is_member(file)) {
        std::fseek(file->stream, static_cast<long>(file->member_offset), SEEK_SET);
        // std::rewind clears the error flag but fseek does not, so it is cleared by hand to make
        // both kinds of stream behave alike.
        std::clearerr(file->stream);
    } else {
        std::rewind(file->stream);
    }
}

int kx_io_feof(kx_file* file)
{
    if (!usable(file))
        return 1;
    if (!is_member(file))
        return std::feof(file->stream);
    // True as soon as the position reaches the size, where std::feof waits for a read to meet the
    // end. For a 50-byte member that is position 50.
    return member_position(file) >= static_cast<long>(file->member_size);
}

std::uint8_t* kx_io_load_file(const char* name, std::size_t* size)
{
    // Zeroed first, so a caller sees size 0 on each failure path. The buffer returned comes from
    // kx_mem_malloc and belongs to the caller.
    if (size)
        *size = 0;
    kx_file* file = kx_io_fopen(name, "rb");
    if (!file)
        return nullptr;
    long end = -1;
    if (kx_io_fseek(file, 0, SEEK_END) == 0)
        end = kx_io_ftell(file);
    std::uint8_t* data = nullptr;
    if (end < 0 || kx_io_fseek(file, 0, SEEK_SET) != 0) {
        kx_error_set_extra(name);
        fail(3);
    } else if (!(data = static_cast<std::uint8_t*>(kx_mem_malloc(static_cast<std::size_t>(end) + 1)))) {
        kx_error_set_extra(name);
        fail(0);
    } else {
        const auto want = static_cast<std::size_t>(end);
        // An empty file skips the read and still gives a one-byte buffer, so null means failure
        // alone. The zero after the data lets text be used as a C string.
        if (want && kx_io_fread(data, 1, want, file) != want) {
            kx_mem_free(data);
            data = nullptr;
            kx_error_set_extra(name);
            fail(3);
        } else {
            data[want] = 0;
            if (size)
                *size = want;
        }
    }
    kx_io_fclose(file);
    return data;
}

int kx_io_fflush(kx_file* file) { return usable(file) ? std::fflush(file->stream) : EOF; }

void kx_io_current_dir(char* buffer, int size)
{
    if (!buffer || size <= 0)
        return;
    std::error_code error;
    std::string dir = std::filesystem::current_path(error).string();
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    std::snprintf(buffer, static_cast<std::size_t>(size), "%s", dir.c_str());
}

const char* kx_io_settings_path()
{
    // Resolved once and kept until kx_io_shutdown frees it, so callers must not free it or hold it
    // beyond that.
    if (g_settings_path)
        return g_settings_path;
    if (!g_config || !g_config->settings_name)
        return nullptr;
    char path[4096];
    if (!kx_io_resolve(g_config->settings_name, path, sizeof path))
        return nullptr;
    const std::size_t length = std::strlen(path) + 1;
    g_settings_path = static_cast<char*>(kx_mem_malloc(length));
    if (!g_settings_path) {
        fail(16);
        return nullptr;
    }
    std::memcpy(g_settings_path, path, length);
    return g_settings_path;
}

const char* kx_io_base_dir()
{
    // The string outlives the call; the pointer stays valid until the same thread calls this
    // again.
    static thread_local std::string dir;
    dir = root();
    return dir.c_str();
}

int kx_io_resolve(const char* name, char* buffer, int size)
{
    std::string path;
    // The length must be below size to leave room for the zero: 10 characters need a buffer of 11.
    // On failure the buffer is left as it was.
    if (!buffer || size <= 0 || !kx_path_resolve(root(), name, path) || path.size() >= static_cast<std::size_t>(size))
        return 0;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return 1;
}

void kx_io_fail(int code) { fail(code); }

int kx_io_open_count() { return g_open_count; }
void kx_io_set_observer(kx_io_observer observer) { g_observer = observer; }

int kx_io_member_count() { return g_entry_count; }

const kx_resource_entry* kx_io_member(int index)
{
    // The entry belongs to the loaded table, so the pointer is valid until kx_io_shutdown or the
    // next kx_io_init frees it.
    return index >= 0 && index < g_entry_count ? &g_entries[index] : nullptr;
}
