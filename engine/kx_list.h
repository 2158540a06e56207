// The engine's singly linked list of data pointers with a built-in iteration cursor.
#pragma once

#include "kx_error.h"

#include <cstdint>

struct kx_list_node {
    std::int32_t owns; // nonzero: kx_list_clear frees data with kx_mem_free
    void* data;
    kx_list_node* next;
};

struct kx_list {
    kx_list_node* head;
    std::int32_t count;
    kx_list_node* cursor; // the node kx_list_next returns next, null at the end
};

int kx_list_init(const kx_module_config* config);
void kx_list_shutdown();

int kx_list_create(kx_list** out);
void kx_list_destroy(kx_list* list);
void kx_list_clear(kx_list* list);
// 1 when the node was added; 0 (list unchanged, error 0) when it could not be allocated.
int kx_list_append(kx_list* list, void* data);
int kx_list_prepend(kx_list* list, void* data);
// Unlinks the first node holding data; a cursor on that node moves on to the next one.
int kx_list_remove(kx_list* list, void* data);
void* kx_list_first(kx_list* list);
void* kx_list_last(kx_list* list);
void* kx_list_pop_first(kx_list* list);
void* kx_list_pop_last(kx_list* list);
int kx_list_count(kx_list* list);
void kx_list_copy(kx_list* source, kx_list* dest);
void kx_list_reverse(kx_list* list);
void kx_list_set_owns(kx_list* list, int flag);
void kx_list_check(kx_list* list);

// Iteration: the cursor moves on before the data is returned, so the node just returned may be removed.
void kx_list_rewind(kx_list* list);
int kx_list_has_more(kx_list* list);
void* kx_list_next(kx_list* list);
