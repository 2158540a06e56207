// Memory tracker: one element per live block in an engine list, a byte balance and the leak report at exit.
#include "kx_mem.h"

#include "kx_list.h"
#include "kx_report.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// One lock for the whole tracker: the music mixer allocates from the timer thread. It is recursive
// because the element list allocates its own nodes through the tracker while the lock is held.
std::recursive_mutex g_lock;
kx_list* g_elements = nullptr;
long g_balance = 0;
// While nonzero, kx_mem_malloc makes no element and kx_mem_free subtracts this instead of an element's size.
std::uint32_t g_bypass = 0;
int g_module = -1;
const kx_module_config* g_config = nullptr;

constexpr std::size_t kMaxBlock = 0x7FFFFFFF; // an element records a signed 32-bit size

void fail(int code) { kx_error_raise(g_module, code, g_config); }

bool reporting() { return (g_config && g_config->report) || kx_error_global_report(); }

// Walks the element list from its head with its cursor; the first match wins. Lock held.
KX_MEM_ELE* find_element(const void* pointer)
{
    if (!g_elements)
        return nullptr;
    kx_list_rewind(g_elements);
    while (kx_list_has_more(g_elements)) {
        auto* element = static_cast<KX_MEM_ELE*>(kx_list_next(g_elements));
        if (element && element->pointer == pointer)
            return element;
    }
    return nullptr;
}

void drop_name(KX_MEM_ELE* element)
{
    if (!element->name)
        return;
    kx_mem_bypass_free(element->name, std::strlen(element->name) + 1);
    element->name = nullptr;
}

} // namespace

void* kx_mem_bypass_malloc(std::size_t size)
{
    std::lock_guard lock(g_lock);
    const std::uint32_t saved = g_bypass;
    g_bypass = static_cast<std::uint32_t>(size ? size : 1);
    void* block = kx_mem_malloc(size);
    g_bypass = saved;
    return block;
}

void kx_mem_bypass_free(void* pointer, std::size_t size)
{
    if (!pointer)
        return;
    std::lock_guard lock(g_lock);
    const std::uint32_t saved = g_bypass;
    g_bypass = static_cast<std::uint32_t>(size ? size : 1);
    kx_mem_free(pointer);
    g_bypass = saved;
}

int kx_mem_init(const kx_module_config* config)
{
    g_module = kx_error_register_module("Memory", &kx_messages_memory);
    std::lock_guard lock(g_lock);
    g_config = config;
    g_balance = 0;
    g_bypass = 0;
    g_elements = nullptr;
    kx_list_create(&g_elements);
    return 1;
}

void* kx_mem_malloc(std::size_t size)
{
    int code = -1;
    void* block = nullptr;
    {
        std::lock_guard lock(g_lock);
        const bool bypassed = g_bypass != 0;
        KX_MEM_ELE* element = nullptr;
        if (!bypassed && !(element = static_cast<KX_MEM_ELE*>(std::malloc(sizeof(KX_MEM_ELE))))) {
            code = 2;
        } else if (size > kMaxBlock || !(block = std::malloc(size ? size : 1))) {
            std::free(element);
            code = 1;
        } else if (!bypassed) {
            *element = KX_MEM_ELE{block, static_cast<std::int32_t>(size), nullptr};
            if (!kx_list_append(g_elements, element)) {
                std::free(element);
                std::free(block);
                block = nullptr;
                code = 2;
            } else {
                g_balance += static_cast<long>(size + sizeof(KX_MEM_ELE));
            }
        } else {
            g_balance += static_cast<long>(size);
        }
    }
    if (code >= 0)
        fail(code);
    return block;
}

void* kx_mem_calloc(std::size_t count, std::size_t size)
{
    // count x size must fit the element's 32-bit size.
    if (size != 0 && count > kMaxBlock / size) {
        fail(3);
        return nullptr;
    }
    const std::size_t total = count * size;
    int code = -1;
    void* block = nullptr;
    {
        std::lock_guard lock(g_lock);
        auto* element = static_cast<KX_MEM_ELE*>(std::malloc(sizeof(KX_MEM_ELE)));
        if (!element) {
            code = 2;
        } else if (!(block = std::calloc(total ? total : 1, 1))) {
            std::free(element);
            code = 3;
        } else {
            *element = KX_MEM_ELE{block, static_cast<std::int32_t>(total), nullptr};
            if (!kx_list_append(g_elements, element)) {
                std::free(element);
                std::free(block);
                block = nullptr;
                code = 2;
            } else {
                g_balance += static_cast<long>(total + sizeof(KX_MEM_ELE));
            }
        }
    }
    if (code >= 0)
        fail(code);
    return block;
}

void* kx_mem_realloc(void* pointer, std::size_t size)
{
    if (!pointer) {
        fail(4);
        return nullptr;
    }
    bool tracked = false;
    void* moved = nullptr;
    {
        std::lock_guard lock(g_lock);
        KX_MEM_ELE* element = find_element(pointer);
        tracked = element != nullptr;
        // An unknown pointer may not come from the heap at all, so it is never handed to realloc().
        // A zero size keeps a block rather than freeing it behind the element's back.
        if (element && size <= kMaxBlock && (moved = std::realloc(pointer, size ? size : 1))) {
            g_balance += static_cast<long>(size) - element->size;
            element->pointer = moved;
            element->size = static_cast<std::int32_t>(size);
        }
    }
    if (!tracked)
        kx_error_alert("Trying to kx_mem_realloc() something that did not add with kx_mem_malloc()");
    else if (!moved)
        fail(1); // the old block and its element stay as they were: the caller still owns it
    return moved;
}

int kx_mem_free(void* pointer)
{
    if (!pointer) {
        fail(0);
        return 1;
    }
    bool unknown = false;
    {
        std::lock_guard lock(g_lock);
        if (g_bypass) {
            std::free(pointer);
            g_balance -= static_cast<long>(g_bypass);
            return 0;
        }
        KX_MEM_ELE* element = find_element(pointer);
        if (element) {
            drop_name(element);
            g_balance -= static_cast<long>(element->size + sizeof(KX_MEM_ELE));
            kx_list_remove(g_elements, element);
            std::free(element);
            std::free(pointer);
        } else {
            unknown = true; // not ours: freeing it could corrupt the heap
        }
    }
    if (unknown)
        kx_error_alert("Warning, did not add with kx_malloc()");
    return 0;
}

int kx_mem_set_name(void* pointer, const char* name)
{
    std::lock_guard lock(g_lock);
    KX_MEM_ELE* element = find_element(pointer);
    if (!element)
        return 1;
    drop_name(element);
    if (!name)
        return 1;
    const std::size_t length = std::strlen(name) + 1;
    if (auto* copy = static_cast<char*>(kx_mem_bypass_malloc(length))) {
        std::memcpy(copy, name, length);
        element->name = copy;
    }
    return 1;
}

long kx_mem_total()
{
    std::lock_guard lock(g_lock);
    return g_balance;
}

int kx_mem_count()
{
    std::lock_guard lock(g_lock);
    return g_elements ? kx_list_count(g_elements) : 0;
}

int kx_mem_shutdown()
{
    const bool report = reporting();
    std::vector<std::string> leaks;
    long balance;
    {
        std::lock_guard lock(g_lock);
        std::vector<KX_MEM_ELE*> elements;
        if (g_elements) {
            kx_list_rewind(g_elements);
            while (kx_list_has_more(g_elements))
                elements.push_back(static_cast<KX_MEM_ELE*>(kx_list_next(g_elements)));
        }
        for (KX_MEM_ELE* element : elements) {
            if (report) {
                char text[400];
                std::snprintf(text, sizeof text, "Pointer not freed before exit! Name: '%s' Size: '%d'",
                              element->name ? element->name : "", static_cast<int>(element->size));
                leaks.emplace_back(text);
            }
        }
        if (g_elements)
            kx_list_destroy(g_elements);
        g_elements = nullptr;
        balance = g_balance;
        // The leaked blocks stay with whoever holds them; the records about them are unreachable now,
        // so they go without changing the balance the report gives.
        for (KX_MEM_ELE* element : elements) {
            std::free(element->name);
            std::free(element);
        }
    }
    for (const std::string& text : leaks)
        kx_report_box(text.c_str(), "Memory Info", PLAT_MB_OK);
    char text[120];
    if (balance > 0) {
        if (report) {
            std::snprintf(text, sizeof text, "Memory not all freed: %ld bytes left", balance);
            kx_error_alert(text);
        }
        return 0;
    }
    if (balance < 0) {
        if (report) {
            std::snprintf(text, sizeof text, "More memory freed with kx_mem than allocated: %ld bytes", balance);
            kx_error_alert(text);
        }
        return 0;
    }
    return 1;
}

void kx_mem_set(void* dest, int byte, std::size_t count) { std::memset(dest, byte, count); }

void* kx_mem_copy(void* dest, const void* source, std::size_t count) { return std::memcpy(dest, source, count); }

int kx_mem_compare(const void* a, const void* b, std::size_t count)
{
    const int result = std::memcmp(a, b, count);
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}
