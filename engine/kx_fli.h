// FLI/FLC player: a whole animation file held in memory, decoded one frame at a time into an 8-bit frame.
#pragma once

#include "kx_bitmap.h"
#include "kx_error.h"

#include <cstddef>
#include <cstdint>

// The caller's record of one animation; kx_fli_open fills it, kx_fli_free empties it.
struct kx_fli {
    std::uint16_t x, y; // offset of the frame from the target's position when drawing
    std::uint16_t width, height;
    std::uint32_t frame_size; // width x height
    std::uint16_t frame_count;
    std::uint16_t frame_index;     // 0 after opening or rewinding, else the frame decoded last (1..frame_count)
    std::uint16_t type;            // KX_FLI_TYPE_*
    std::uint32_t delay;           // ms between two frames
    std::uint32_t last_tick;       // tick count when the last frame was decoded
    std::uint16_t palette_changed; // set by a colour chunk; the caller clears it once applied
    std::uint8_t* palette;         // 256 RGB triples, 8 bits a component
    std::uint8_t* data_start;      // the first chunk after the header
    std::uint8_t* current_chunk;   // where the next frame is looked for
    std::uint8_t* loop_start;      // where the animation starts again after its last frame
    std::uint8_t* frame_buffer;    // width x height colour indices, rows top to bottom
    std::uint8_t* file_data;       // the file's bytes after its header (owned)
    char* file_name;               // owned copy
    std::uint32_t data_size;       // bytes at file_data: every chunk is checked against it
};

enum : int {
    KX_FLI_TYPE_FLI = 1,
    KX_FLI_TYPE_FLC = 2,
    KX_FLI_HEADER = 128,
    KX_FLI_MAGIC_FLI = 0xAF11,
    KX_FLI_MAGIC_FLC = 0xAF12,
    // A plain bound on the frame, so a header cannot make the player allocate what no animation needs.
    KX_FLI_MAX_SIDE = 4096,
};

// Chunk kinds of the file.
enum : int {
    KX_FLI_CHUNK_PREFIX = 0xF100,
    KX_FLI_CHUNK_FRAME = 0xF1FA,
    KX_FLI_COLOUR_256 = 4,
    KX_FLI_WORD_DELTA = 7,
    KX_FLI_COLOUR_64 = 11,
    KX_FLI_BYTE_DELTA = 12,
    KX_FLI_BLACK = 13,
    KX_FLI_BYTE_RUN = 15,
    KX_FLI_LITERAL = 16,
};

// Error codes recorded under the module "FLI/FLC" (the player has no report flag of its own).
enum : int {
    KX_FLI_ERR_MODE = 0,
    KX_FLI_ERR_OPEN = 1,
    KX_FLI_ERR_SHORT = 2,
    KX_FLI_ERR_MAGIC = 3,
    KX_FLI_ERR_SIZE = 4,
    KX_FLI_ERR_MEMORY = 5,
    KX_FLI_ERR_READ = 6,
    KX_FLI_ERR_CHUNK = 7,
    KX_FLI_ERR_TRUNCATED = 8,
};
extern const kx_error_table kx_messages_fli;
// The registry number of "FLI/FLC", registering it when the registry does not hold it yet.
int kx_fli_module();

// Mode 1 or 2 (both load the whole file). 1 when open; on failure the record holds nothing allocated
// (a bad mode leaves it untouched). Frame buffer and palette are not cleared.
int kx_fli_open(kx_fli* fli, const char* file_name, int mode);
// The same from a whole file held in memory (copied); name may be null.
int kx_fli_open_memory(kx_fli* fli, const std::uint8_t* data, std::size_t size, const char* name);
// Decodes the next frame once its delay has passed (at once with force 1 or after opening or rewinding);
// 1 when a frame chunk was decoded. After the last frame the first one follows.
int kx_fli_next_frame(kx_fli* fli, int force);
// Mode 2: stretched onto the target (shown uncentred) unless the sizes match, then shown centred;
// mode 1: shown centred; other modes: shown uncentred. Presenting is the caller's.
void kx_fli_draw(kx_fli* fli, kx_bitmap* target, int mode);
void kx_fli_clear(kx_fli* fli);
void kx_fli_rewind(kx_fli* fli);
// Frees every block and clears the pointers; a second call does nothing.
void kx_fli_free(kx_fli* fli);
