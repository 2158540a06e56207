// Memory tracker: every allocation of the game recorded with its size and name, a byte balance, a leak report.
#pragma once

#include "kx_error.h"

#include <cstddef>
#include <cstdint>

struct KX_MEM_ELE {
    void* pointer;
    std::int32_t size;
    char* name; // null, or the tracker's own copy
};

int kx_mem_init(const kx_module_config* config);
// 1 when the balance is 0. Blocks still allocated stay allocated; they are listed only with a report flag set.
int kx_mem_shutdown();

void* kx_mem_malloc(std::size_t size);
void* kx_mem_calloc(std::size_t count, std::size_t size);
void* kx_mem_realloc(void* pointer, std::size_t size);
// 0, or 1 for a null pointer. A pointer the tracker never handed out is reported and left alone.
int kx_mem_free(void* pointer);
int kx_mem_set_name(void* pointer, const char* name);
long kx_mem_total();
// The live elements; for tests and the leak report.
int kx_mem_count();

void kx_mem_set(void* dest, int byte, std::size_t count);
void* kx_mem_copy(void* dest, const void* source, std::size_t count);
int kx_mem_compare(const void* a, const void* b, std::size_t count);

// Allocations that count in the balance but carry no element (the list module's nodes and records).
// They run under the tracker's lock with the bypass count set to size.
void* kx_mem_bypass_malloc(std::size_t size);
void kx_mem_bypass_free(void* pointer, std::size_t size);
