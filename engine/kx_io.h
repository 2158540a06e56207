// File layer: files opened by name as members of the scrambled resource file or as plain files, alike.
#pragma once

#include "kx_error.h"
#include "kx_str.h"

#include <cstdint>
#include <cstdio>

struct kx_io_config {
    std::int32_t report;
    const char* resource_path; // the resource file, null for none
    const char* settings_name; // the user settings file's name, null for none
    const char* base_dir;      // the program's directory; null: the current directory at kx_io_init
};

struct kx_file {
    std::FILE* stream;
    kx_str* name;       // the name as the caller gave it (empty past 127 characters)
    std::int32_t open;  // 1 once opened
    std::int32_t entry; // 0 for a plain file, else the member's index + 1
    // A member's place in the resource file; reads and writes stay inside it.
    std::uint32_t member_offset;
    std::uint32_t member_size;
    std::uint8_t key;
    std::int8_t last_op; // 0 none, 1 read, 2 write: switching between them repositions the stream
};

// One member of the resource file; the texts and the 13-byte record point into the decoded table.
struct kx_resource_entry {
    const char* name;
    const char* alternate_name;
    const std::uint8_t* info; // offset, size, an unused word (4 bytes each, little-endian), key
};

enum : std::uint32_t { KX_RESOURCE_MAGIC = 0xBABEFACE };
enum { KX_RESOURCE_TRAILER = 13, KX_RESOURCE_INFO = 13 };

// 1 on success or with no resource file; 0 when the resource file cannot be used (plain files still open).
int kx_io_init(const kx_io_config* config);
int kx_io_shutdown();

kx_file* kx_io_fopen(const char* name, const char* mode);
int kx_io_fclose(kx_file* file);
kx_file* kx_io_file_init();
int kx_io_file_deinit(kx_file* file);
int kx_io_is_open(kx_file* file);

std::size_t kx_io_fread(void* buffer, std::size_t size, std::size_t count, kx_file* file);
std::size_t kx_io_fwrite(const void* buffer, std::size_t size, std::size_t count, kx_file* file);
int kx_io_fgetc(kx_file* file);
// A plain file's line keeps its line feed; a member's line comes without it.
char* kx_io_fgets(char* buffer, int n, kx_file* file);
int kx_io_fputc(int byte, kx_file* file);
int kx_io_fputs(const char* text, kx_file* file);
int kx_io_fseek(kx_file* file, long offset, int origin);
long kx_io_ftell(kx_file* file);
void kx_io_rewind(kx_file* file);
int kx_io_feof(kx_file* file);
int kx_io_fflush(kx_file* file);

// The whole file (a plain file or a member) in a tracked block of *size bytes and one zero byte more,
// so an empty file still has its block; free it with kx_mem_free. Null when it cannot be opened or read.
std::uint8_t* kx_io_load_file(const char* name, std::size_t* size);

// The process's current directory, ending with the path separator.
void kx_io_current_dir(char* buffer, int size);
// The user settings file's full path (cached until shutdown), or null.
const char* kx_io_settings_path();

// The directory names are resolved in, and a name resolved there (1), or 0 when the name is refused.
const char* kx_io_base_dir();
int kx_io_resolve(const char* name, char* buffer, int size);

// Records a "File I/O" failure under the layer's report flag (the string files share the module).
void kx_io_fail(int code);

int kx_io_open_count();
int kx_io_member_count();

// Sees every open the layer makes (event KX_IO_OPENED, or KX_IO_NOT_OPENED when it fails) and every close,
// with the name the caller gave; null for none. For tests that follow what a program reads.
enum : int { KX_IO_NOT_OPENED = 0, KX_IO_OPENED = 1, KX_IO_CLOSED = 2 };
using kx_io_observer = void (*)(const char* name, const char* mode, int event);
void kx_io_set_observer(kx_io_observer observer);
const kx_resource_entry* kx_io_member(int index);
