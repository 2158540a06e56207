// Linked lists of data pointers; nodes and records count in the tracker's balance without elements of their own.
#include "kx_list.h"

#include "kx_mem.h"

namespace {

// These stay at -1 and null until kx_list_init runs; fail passes both along with each error the
// lists raise.
int g_module = -1;
const kx_module_config* g_config = nullptr;

void fail(int code) { kx_error_raise(g_module, code, g_config); }

// Shared guard for the public calls: a null list raises error 3 and yields true, and the caller
// then returns its own neutral value. An empty list passes.
bool refused(const kx_list* list)
{
    if (list)
        return false;
    fail(3);
    return true;
}

// The node starts with owns at 0, so its data stays the caller's until kx_list_set_owns says
// otherwise. Callers allocate before touching the list, which leaves it intact on failure.
kx_list_node* new_node(void* data, kx_list_node* next)
{
    auto* node = static_cast<kx_list_node*>(kx_mem_bypass_malloc(sizeof(kx_list_node)));
    if (!node) {
        fail(0);
        return nullptr;
    }
    *node = kx_list_node{0, data, next};
    return node;
}

void free_node(kx_list_node* node) { kx_mem_bypass_free(node, sizeof(kx_list_node)); }

// Unlinks node (whose predecessor is previous, or null for the head) and frees it.
void unlink(kx_list* list, kx_list_node* previous, kx_list_node* node)
{
    // A wrong predecessor would cut other nodes out of the chain. The data is not freed here, even
    // with owns set, so removing or popping leaves it to the caller.
    if (previous)
        previous->next = node->next;
    else
        list->head = node->next;
    // A cursor left on a freed node would be followed by the next kx_list_next.
    if (list->cursor == node)
        list->cursor = node->next;
    list->count--;
    free_node(node);
}

} // namespace

int kx_list_init(const kx_module_config* config)
{
    g_module = kx_error_register_module("Linked List", &kx_messages_list);
    // Only the pointer is kept, so config must outlive every list call that can fail.
    g_config = config;
    return 1;
}

void kx_list_shutdown() {}

int kx_list_create(kx_list** out)
{
    if (!out)
        return 0;
    auto* list = static_cast<kx_list*>(kx_mem_bypass_malloc(sizeof(kx_list)));
    *out = list;
    // By now *out is already null, so a failed create leaves no stale pointer behind.
    if (!list) {
        fail(0);
        return 0;
    }
    *list = kx_list{nullptr, 0, nullptr};
    return 1;
}

void kx_list_destroy(kx_list* list)
{
    if (refused(list))
        return;
    kx_list_clear(list);
    kx_mem_bypass_free(list, sizeof(kx_list));
}

void kx_list_clear(kx_list* list)
{
    if (refused(list))
        return;
    kx_list_node* node = list->head;
    while (node) {
        // Read before free_node, since the node's memory is gone afterwards.
        kx_list_node* next = node->next;
        if (node->owns && node->data)
            kx_mem_free(node->data);
        free_node(node);
        node = next;
    }
    *list = kx_list{nullptr, 0, nullptr};
}

int kx_list_append(kx_list* list, void* data)
{
    if (refused(list))
        return 0;
    kx_list_node* node = new_node(data, nullptr);
    if (!node)
        return 0;
    if (!list->head) {
        list->head = node;
    } else {
        // No tail pointer is kept, so each append walks the whole list.
        kx_list_node* tail = list->head;
        while (tail->next)
            tail = tail->next;
        tail->next = node;
    }
    list->count++;
    return 1;
}

int kx_list_prepend(kx_list* list, void* data)
{
    if (refused(list))
        return 0;
    kx_list_node* node = new_node(data, list->head);
    if (!node)
        return 0;
    list->head = node;
    list->count++;
    return 1;
}

int kx_list_remove(kx_list* list, void* data)
{
    if (refused(list))
        return 0;
    kx_list_node* previous = nullptr;
    for (kx_list_node* node = list->head; node; previous = node, node = node->next) {
        // Compares addresses, not contents; with duplicates only the first match goes.
        if (node->data == data) {
            unlink(list, previous, node);
            return 1;
        }
    }
    fail(2);
    return 0;
}

void* kx_list_first(kx_list* list)
{
    if (refused(list))
        return nullptr;
    return list->head ? list->head->data : nullptr;
}

void* kx_list_last(kx_list* list)
{
    if (refused(list) || !list->head)
        return nullptr;
    kx_list_node* node = list->head;
    while (node->next)
        node = node->next;
    return node->data;
}

void* kx_list_pop_first(kx_list* list)
{
    if (refused(list) || !list->head)
        return nullptr;
    void* data = list->head->data;
    unlink(list, nullptr, list->head);
    return data;
}

void* kx_list_pop_last(kx_list* list)
{
    if (refused(list) || !list->head)
        return nullptr;
    // Stays null when there is a single node, which makes unlink update the head instead.
    kx_list_node* previous = nullptr;
    kx_list_node* node = list->head;
    while (node->next) {
        previous = node;
        node = node->next;
    }
    void* data = node->data;
    unlink(list, previous, node);
    return data;
}

int kx_list_count(kx_list* list)
{
    if (refused(list))
        return -1;
    return list->count;
}

void kx_list_copy(kx_list* source, kx_list* dest)
{
    if (refused(source) || refused(dest))
        return;
    // Clearing also frees data that dest's nodes own. The copies share the source's pointers with
    // owns at 0, and a failed append leaves dest with the items copied so far.
    kx_list_clear(dest);
    for (kx_list_node* node = source->head; node; node = node->next)
        if (!kx_list_append(dest, node->data))
            return;
}

void kx_list_reverse(kx_list* list)
{
    if (refused(list))
        return;
    // Relinked in place, so no allocation can fail half-way; null data are dropped and owns flags reset.
    kx_list_node* reversed = nullptr;
    // Each kept node is pushed onto the front of reversed: A, null, B becomes B, A with a count of
    // 2. The cursor ends up null, so iteration needs a new kx_list_rewind.
    kx_list_node* node = list->head;
    int count = 0;
    while (node) {
        kx_list_node* next = node->next;
        if (node->data) {
            node->owns = 0;
            node->next = reversed;
            reversed = node;
            count++;
        } else {
            free_node(node);
        }
        node = next;
    }
    *list = kx_list{reversed, count, nullptr};
}

void kx_list_set_owns(kx_list* list, int flag)
{
    if (refused(list))
        return;
    // Marks only the nodes present now; ones added later start unowned.
    for (kx_list_node* node = list->head; node; node = node->next)
        node->owns = flag;
}

void kx_list_check(kx_list* list) { refused(list); }

void kx_list_rewind(kx_list* list)
{
    if (refused(list))
        return;
    // Needed before the first kx_list_next, because a new or cleared list has a null cursor.
    list->cursor = list->head;
}

int kx_list_has_more(kx_list* list)
{
    if (refused(list))
        return 0;
    return list->cursor != nullptr;
}

void* kx_list_next(kx_list* list)
{
    // Null also comes back for a node holding null data; kx_list_has_more tells that from the end.
    if (refused(list) || !list->cursor)
        return nullptr;
    void* data = list->cursor->data;
    list->cursor = list->cursor->next;
    return data;
}
