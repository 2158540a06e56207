// Block pools on the engine's tracked allocator, with owned marks for roll back, and the parallel-array
// layouts that hold the channel, voice and job sets.
#include "qmx_internal.h"

#include "kx_mem.h"

#include <algorithm>
#include <cstring>

// Hands out aligned memory from a chain of 16-slot records; a slot keeps the raw pointer to free,
// the aligned pointer the caller sees and an owned bit that roll back goes by. On top of that, a
// layout carves a set of parallel arrays from one pool block in the order of its entries. Its
// counts have two sides: current is the shape asked for, allocated the shape carved. Allocating
// and resizing read current and then copy it to allocated, which resizing and clearing rely on
// later. The channel, voice and job sets are three such layouts in g.pool, handled together.
struct qmx_pool {
    void* raw[16];
    void* aligned[16];
    std::uint8_t owned[2];
    qmx_pool* next;
};

namespace {

// Number of allocations still let through before one fails; -1 turns it off. With 2, two requests
// succeed, the third returns null and the counter is back at -1.
int g_fail_after = -1;

// Shares its countdown with new_block, so a pool allocation that must first chain a block uses up
// two counts.
void* engine_malloc(std::size_t size)
{
    if (g_fail_after == 0) {
        // Switching off before returning makes the failure happen once; a retry gets memory.
        g_fail_after = -1;
        return nullptr;
    }
    if (g_fail_after > 0)
        --g_fail_after;
    return kx_mem_malloc(size);
}

qmx_pool* new_block()
{
    if (g_fail_after == 0) {
        g_fail_after = -1;
        return nullptr;
    }
    if (g_fail_after > 0)
        --g_fail_after;
    // The zeroing matters: a null raw marks a free slot and a null next ends the chain.
    return static_cast<qmx_pool*>(kx_mem_calloc(1, sizeof(qmx_pool)));
}

// Frees the raw pointer, as the aligned one may lie some bytes further on. Nulling raw is what
// makes the slot free again.
void free_slot(qmx_pool* block, int i)
{
    kx_mem_free(block->raw[i]);
    block->raw[i] = block->aligned[i] = nullptr;
    // Slot 11 is bit 3 of owned[1]: 11 >> 3 is 1 and 11 & 7 is 3.
    block->owned[i >> 3] &= std::uint8_t(~(1u << (i & 7)));
}

// Kind 1 holds n elements, kind 2 n x dim1 and kind 3 n x dim1 x dim2. The flag picks the side of
// the dimensions only, so n must come from the same side.
std::uint64_t entry_elements(const qmx_layout_entry& e, std::uint32_t n, bool allocated)
{
    std::uint64_t count = n;
    if (e.kind >= 2)
        count *= allocated ? e.dim1->allocated : e.dim1->current;
    if (e.kind == 3)
        count *= allocated ? e.dim2->allocated : e.dim2->current;
    return count;
}

// Division instead of a mask, so the step need not be a power of two, but it must not be 0. A
// value of 17 with step 4 gives 20 / 4 * 4 = 20.
std::uint64_t align_up(std::uint64_t value, std::uint32_t to) { return (value + to - 1) / to * to; }

// Walks the entries with the same alignment and counts as the carving loops below. The two must
// stay in step, or the last arrays would run past the block.
std::uint64_t layout_size64(const qmx_layout* layout)
{
    std::uint64_t offset = 0;
    for (const qmx_layout_entry* e = layout->entries; e->kind; ++e)
        offset = align_up(offset, e->size) + e->size * entry_elements(*e, layout->count->current, false);
    return offset;
}

} // namespace

// Takes 0 to fail the very next allocation and a negative number to switch the countdown off.
void qmx_pool_fail_after(int n) { g_fail_after = n; }

qmx_pool* qmx_pool_create() { return new_block(); }

// Takes the first free slot in chain order, gets the memory with room for alignment and hands out
// the rounded address. The contents are not cleared. Null means a null pool, a bad alignment, too
// large a size or no memory; the slot is filled only after the memory is there, so a failure uses
// none up.
void* qmx_pool_alloc(qmx_pool* pool, std::uint32_t size, std::uint32_t alignment, int owned)
{
    // A power of two shares no bit with the number below it: 8 & 7 is 0, while 3 & 2 is 2 and is
    // refused. The rounding mask further down depends on this.
    if (!pool || alignment == 0 || (alignment & (alignment - 1)))
        return nullptr;
    qmx_pool* block = pool;
    int slot = -1;
    for (qmx_pool* b = pool; b && slot < 0; b = b->next) {
        for (int i = 0; i < 16; ++i)
            if (!b->raw[i]) {
                block = b;
                slot = i;
                break;
            }
        // The last block is full, so an empty one is chained and the next pass takes its slot 0.
        if (slot < 0 && !b->next) {
            b->next = new_block();
            if (!b->next)
                return nullptr;
        }
    }
    // The request and its alignment slack are added in 64 bits so a huge size cannot wrap.
    const std::uint64_t request = std::uint64_t(size) + alignment - 1;
    // Size 0xFFFFFFFF with alignment 8 makes 0x100000006 and is refused here.
    if (request > 0x7FFFFFFFu)
        return nullptr;
    void* raw = engine_malloc(std::size_t(request));
    if (!raw)
        return nullptr;
    const auto address = reinterpret_cast<std::uintptr_t>(raw);
    block->raw[slot] = raw;
    // With alignment 8, a raw address ending in 0x1004 becomes 0x100B and, masked, 0x1008; the
    // slack of 7 bytes covers the shift.
    block->aligned[slot] = reinterpret_cast<void*>((address + alignment - 1) & ~std::uintptr_t(alignment - 1));
    // Both branches write the bit, so what the slot held before has no say. Only the lowest bit of
    // the argument counts.
    if (owned & 1)
        block->owned[slot >> 3] |= std::uint8_t(1u << (slot & 7));
    else
        block->owned[slot >> 3] &= std::uint8_t(~(1u << (slot & 7)));
    return block->aligned[slot];
}

// Searches by the aligned address and returns 1 if a slot held it. Null or an address not held
// returns 0 and frees nothing, so callers need not test first.
int qmx_pool_free(qmx_pool* pool, void* pointer)
{
    if (!pointer)
        return 0;
    for (qmx_pool* b = pool; b; b = b->next)
        for (int i = 0; i < 16; ++i)
            if (b->raw[i] && b->aligned[i] == pointer) {
                free_slot(b, i);
                return 1;
            }
    return 0;
}

// The roll back: frees marked blocks and leaves the others. Pointers to the freed blocks kept
// elsewhere are not reset; that is up to the caller.
void qmx_pool_free_owned(qmx_pool* pool)
{
    for (qmx_pool* b = pool; b; b = b->next)
        for (int i = 0; i < 16; ++i)
            if (b->raw[i] && (b->owned[i >> 3] >> (i & 7) & 1))
                free_slot(b, i);
}

// The commit: blocks stay allocated but a later roll back passes them over. Without this step, the
// next failure would free finished work too.
void qmx_pool_clear_owned(qmx_pool* pool)
{
    for (qmx_pool* b = pool; b; b = b->next)
        b->owned[0] = b->owned[1] = 0;
}

// Empties the slots but keeps the chain, so the pool can be used again or released.
void qmx_pool_free_all(qmx_pool* pool)
{
    for (qmx_pool* b = pool; b; b = b->next)
        for (int i = 0; i < 16; ++i)
            if (b->raw[i])
                free_slot(b, i);
}

int qmx_pool_used(const qmx_pool* pool)
{
    int used = 0;
    for (const qmx_pool* b = pool; b; b = b->next)
        for (int i = 0; i < 16; ++i)
            used += b->raw[i] != nullptr;
    return used;
}

// Refuses while a slot is in use, since the records hold the only raw pointers to that memory.
// After a return of 1 the pool pointer is dead.
int qmx_pool_release(qmx_pool* pool)
{
    if (!pool || qmx_pool_used(pool))
        return 0;
    while (pool) {
        // The link must be read before the record holding it is freed.
        qmx_pool* next = pool->next;
        kx_mem_free(pool);
        pool = next;
    }
    return 1;
}

// --- Layouts ---

std::uint32_t qmx_layout_size(const qmx_layout* layout)
{
    const std::uint64_t size = layout_size64(layout);
    // Too large a size is reported as the highest 32-bit value and does not wrap to a small one.
    return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : std::uint32_t(size);
}

// Once a block exists, carving gives entry 0 the address at offset 0 even if it has no elements,
// so the first non-null array is also the pointer the pool knows.
void* qmx_layout_base(const qmx_layout* layout)
{
    for (const qmx_layout_entry* e = layout->entries; e->kind; ++e)
        if (*e->destination)
            return *e->destination;
    return nullptr;
}

namespace {

// A zeroed block the size of the layout (none for an empty one); false when too large or out of memory.
bool new_layout_block(const qmx_layout* layout, qmx_pool* pool, int owned, std::uint8_t*& block)
{
    const std::uint64_t size = layout_size64(layout);
    // Stays far enough below the pool's own limit of 0x7FFFFFFF that 7 bytes of alignment slack
    // still fit.
    if (size > 0x7FFFFFF0u)
        return false;
    block = nullptr;
    if (size > 0) {
        block = static_cast<std::uint8_t*>(qmx_pool_alloc(pool, std::uint32_t(size), 8, owned));
        if (!block)
            return false;
        // Pool memory comes uncleared; this is why rows and columns added by a resize read as
        // zero.
        std::memset(block, 0, std::size_t(size));
    }
    return true;
}

} // namespace

// Carves new arrays without looking at old ones, so a set that already has a block must go through
// qmx_layout_resize. Returns 1 on failure, with counts and pointers untouched.
int qmx_layout_alloc(const qmx_layout* layout, qmx_pool* pool, int owned)
{
    std::uint8_t* block = nullptr;
    if (!new_layout_block(layout, pool, owned, block))
        return 1;
    layout->count->allocated = layout->count->current;
    std::uint64_t offset = 0;
    for (const qmx_layout_entry* e = layout->entries; e->kind; ++e) {
        if (e->dim1)
            e->dim1->allocated = e->dim1->current;
        if (e->dim2)
            e->dim2->allocated = e->dim2->current;
        // Example: 16 bytes, 16 x 1 words of 4 and 16 halves of 2 start at offsets 0, 16 and 80
        // and end at 112.
        offset = align_up(offset, e->size);
        *e->destination = block ? block + offset : nullptr;
        offset += e->size * entry_elements(*e, layout->count->current, false);
    }
    return 0;
}

// Carves a second block, copies the part both shapes share and then frees the first, so both exist
// for a while. Elements keep their row and column, not their offset. On failure nothing has
// changed and 1 is returned. Other pointers into the old arrays are invalid afterwards.
int qmx_layout_resize(const qmx_layout* layout, qmx_pool* pool, int owned)
{
    std::uint8_t* block = nullptr;
    if (!new_layout_block(layout, pool, owned, block))
        return 1;
    // Must be read before the loop below overwrites the destinations.
    void* old_block = layout->entries[0].kind ? *layout->entries[0].destination : nullptr;
    const std::uint32_t old_n = layout->count->allocated, new_n = layout->count->current;
    std::uint64_t offset = 0;
    for (const qmx_layout_entry* e = layout->entries; e->kind; ++e) {
        offset = align_up(offset, e->size);
        std::uint8_t* to = block ? block + offset : nullptr;
        const auto* from = static_cast<const std::uint8_t*>(*e->destination);
        const std::uint32_t s = e->size;
        // Old and new extents; a dimension the kind lacks counts as 1, so one copy loop serves the
        // three kinds.
        const std::uint32_t om1 = e->kind >= 2 ? e->dim1->allocated : 1, nm1 = e->kind >= 2 ? e->dim1->current : 1;
        const std::uint32_t om2 = e->kind == 3 ? e->dim2->allocated : 1, nm2 = e->kind == 3 ? e->dim2->current : 1;
        if (to && from) {
            const std::uint32_t rows = std::min(old_n, new_n), m1 = std::min(om1, nm1), m2 = std::min(om2, nm2);
            // Going from 16 x 1 to 20 x 5, 16 rows of one element are copied: row 3 moves from
            // index 3 to index 3 * 5 = 15.
            for (std::uint32_t r = 0; r < rows; ++r)
                for (std::uint32_t a = 0; a < m1; ++a)
                    std::memcpy(to + (std::uint64_t(r) * nm1 * nm2 + std::uint64_t(a) * nm2) * s,
                                from + (std::uint64_t(r) * om1 * om2 + std::uint64_t(a) * om2) * s,
                                std::size_t(m2) * s);
        }
        *e->destination = to;
        offset += s * entry_elements(*e, new_n, false);
    }
    // A separate pass, because several entries can share a dimension. Updated inside the copy
    // loop, it would give the next array the new extent as its old one.
    for (const qmx_layout_entry* e = layout->entries; e->kind; ++e) {
        if (e->dim1)
            e->dim1->allocated = e->dim1->current;
        if (e->dim2)
            e->dim2->allocated = e->dim2->current;
    }
    layout->count->allocated = new_n;
    if (old_block)
        qmx_pool_free(pool, old_block);
    return 0;
}

// The base is looked up first, as the loop then nulls the pointers it is found by. The current
// counts stay, so a later allocation carves the wanted shape again.
void qmx_layout_free(const qmx_layout* layout, qmx_pool* pool)
{
    if (void* base = qmx_layout_base(layout))
        qmx_pool_free(pool, base);
    layout->count->allocated = 0;
    for (const qmx_layout_entry* e = layout->entries; e->kind; ++e) {
        *e->destination = nullptr;
        if (e->dim1)
            e->dim1->allocated = 0;
        if (e->dim2)
            e->dim2->allocated = 0;
    }
}

void qmx_layout_clear(const qmx_layout* layout)
{
    // The arrays were carved at the allocated counts; clear what exists, not what is asked for next.
    std::uint64_t offset = 0;
    for (const qmx_layout_entry* e = layout->entries; e->kind; ++e)
        offset = align_up(offset, e->size) + e->size * entry_elements(*e, layout->count->allocated, true);
    if (offset > 0)
        if (void* base = qmx_layout_base(layout))
            std::memset(base, 0, std::size_t(offset));
}

// --- The three buffer sets ---

namespace qmx {

channel_set ch{};
voice_set vc{};
job_set jb{};
// Indexed as channel, voice, job, like the sets arrays below; true means resize, false means a
// first allocation.
bool sets_allocated[3] = {};

namespace {

// The element size follows the field's type, and sizeof does not read through the pointer, which
// may be null.
#define QMX_E1(set, field)                                                                                             \
    {                                                                                                                  \
        1, sizeof(*set.field), nullptr, nullptr, reinterpret_cast<void**>(&set.field)                                  \
    }
// Adds a second dimension: element j of row i lies at i * dim + j.
#define QMX_E2(set, field, dim)                                                                                        \
    {                                                                                                                  \
        2, sizeof(*set.field), &set.dim, nullptr, reinterpret_cast<void**>(&set.field)                                 \
    }

// Widest arrays first, so the one 8-aligned block needs no padding between them.
const qmx_layout_entry channel_entries[] = {QMX_E2(ch, memory, groups),
                                            QMX_E1(ch, rate),
                                            QMX_E1(ch, target_rate),
                                            QMX_E1(ch, loop_row),
                                            QMX_E1(ch, pbr_value),
                                            QMX_E1(ch, instrument),
                                            QMX_E1(ch, volume),
                                            QMX_E1(ch, flags),
                                            QMX_E1(ch, voice),
                                            QMX_E2(ch, route_target, routes),
                                            QMX_E2(ch, route_level, routes),
                                            QMX_E1(ch, note),
                                            QMX_E1(ch, vol),
                                            QMX_E1(ch, base_volume),
                                            QMX_E1(ch, pan),
                                            QMX_E1(ch, loop_count),
                                            QMX_E1(ch, vib_pos),
                                            QMX_E1(ch, trem_pos),
                                            QMX_E1(ch, pbr_pos),
                                            QMX_E1(ch, waveforms),
                                            QMX_E1(ch, pbr_hold),
                                            QMX_E1(ch, tremor),
                                            QMX_E1(ch, retrig),
                                            QMX_E1(ch, trem_offset),
                                            QMX_E1(ch, pbr_offset),
                                            {0, 0, nullptr, nullptr, nullptr}};
// An array missing from this table would get no memory and stay out of resizing and clearing. The
// entry of kind 0 ends the walks over it.
const qmx_layout_entry voice_entries[] = {QMX_E1(vc, sample),
                                          QMX_E1(vc, instrument),
                                          QMX_E1(vc, position),
                                          QMX_E1(vc, fraction),
                                          QMX_E1(vc, end),
                                          QMX_E1(vc, loop_length),
                                          QMX_E1(vc, rate),
                                          QMX_E1(vc, step),
                                          QMX_E2(vc, s_data, slots),
                                          QMX_E2(vc, s_rows, slots),
                                          QMX_E2(vc, s_mod, slots),
                                          QMX_E2(vc, s_target, slots),
                                          QMX_E1(vc, flags),
                                          QMX_E1(vc, ins_number),
                                          QMX_E2(vc, s_ticks, slots),
                                          QMX_E1(vc, volume),
                                          QMX_E1(vc, scaled),
                                          QMX_E1(vc, ins_volume),
                                          QMX_E1(vc, pan),
                                          QMX_E1(vc, channel),
                                          QMX_E1(vc, note),
                                          QMX_E2(vc, s_code, slots),
                                          {0, 0, nullptr, nullptr, nullptr}};
const qmx_layout_entry job_entries[] = {
    QMX_E1(jb, data), QMX_E1(jb, rows), QMX_E1(jb, ticks), QMX_E1(jb, code), {0, 0, nullptr, nullptr, nullptr}};

#undef QMX_E1
#undef QMX_E2

} // namespace

// The layouts hold addresses of the counts, so a call sees the values set just before it.
const qmx_layout channel_layout{&ch.count, channel_entries};
const qmx_layout voice_layout{&vc.count, voice_entries};
const qmx_layout job_layout{&jb.count, job_entries};

} // namespace qmx

// Uses the current counts, which must be set beforehand. If a set fails, those before it keep
// their new size, and calling again resizes them and goes on with the rest.
std::uint8_t qmx_alloc_buffers()
{
    using namespace qmx;
    const qmx_layout* sets[3] = {&channel_layout, &voice_layout, &job_layout};
    for (int i = 0; i < 3; ++i) {
        if (!sets_allocated[i]) {
            // Left unmarked, so a roll back of the pool does not free arrays the global sets still
            // point to.
            if (qmx_layout_alloc(sets[i], g.pool, 0))
                return 1;
            sets_allocated[i] = true;
        } else if (qmx_layout_resize(sets[i], g.pool, 0)) {
            return 1;
        }
    }
    return 0;
}

// Also fine for a set without a block: no base is found and only counts and pointers are reset.
// Lowering the flags sends the next qmx_alloc_buffers down the allocation path.
void qmx_free_buffers()
{
    using namespace qmx;
    const qmx_layout* sets[3] = {&channel_layout, &voice_layout, &job_layout};
    for (int i = 0; i < 3; ++i) {
        qmx_layout_free(sets[i], g.pool);
        sets_allocated[i] = false;
    }
}

// Zeroes contents and keeps the memory; a set without a block is skipped.
void qmx_clear_buffers()
{
    using namespace qmx;
    qmx_layout_clear(&channel_layout);
    qmx_layout_clear(&voice_layout);
    qmx_layout_clear(&job_layout);
}
