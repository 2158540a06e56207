// Menu model: items, lookups by position or command, mnemonics and the compiled-in menu resources.
#include "win_menu.h"

#include "win_internal.h"

#include <cctype>
#include <cstring>
#include <unordered_set>

namespace {

// Every menu made here and not yet destroyed. A handle is looked up by its address alone, so
// plat_is_menu can turn away a stale pointer without reading through it.
std::unordered_set<plat_menu*>& live()
{
    static std::unordered_set<plat_menu*> menus;
    return menus;
}

// Where an item sits: the menu that directly holds it, which may be a submenu of the one searched,
// and its index there. A null menu means nothing was found.
struct found {
    plat_menu* menu = nullptr;
    int index = -1;
};

// Searches depth first in item order, so of two items with the same command the earlier one wins.
// An item that opens a submenu is searched through but never matches itself, and separators are
// passed over whatever their id.
found find_by_command(plat_menu* menu, unsigned id)
{
    for (int i = 0; i < static_cast<int>(menu->items.size()); ++i) {
        plat_menu_item& it = menu->items[static_cast<size_t>(i)];
        if (it.sub) {
            found f = find_by_command(it.sub, id);
            if (f.menu)
                return f;
        } else if (!(it.flags & PLAT_MF_SEPARATOR) && it.id == id) {
            return {menu, i};
        }
    }
    return {};
}

found find_item(plat_menu* menu, unsigned item, unsigned flags)
{
    if (!plat_is_menu(menu))
        return {};
    // A position counts only in the given menu, while a command is looked for in its submenus too.
    // Being unsigned, a position passed as -1 becomes huge and is refused.
    if (flags & PLAT_MF_BYPOSITION) {
        if (item >= menu->items.size())
            return {};
        return {menu, static_cast<int>(item)};
    }
    return find_by_command(menu, item);
}

// Climbs to the topmost menu, as only a window's bar knows its window. A menu not attached to a
// window redraws nothing.
void redraw_owner(plat_menu* menu)
{
    while (menu && menu->parent)
        menu = menu->parent;
    if (menu && menu->window)
        plat_internal::present(menu->window);
}

// Fills an item that is not yet in the menu; the caller inserts it after success. All checks come
// before the first change, so a refusal leaves both the item and the submenu untouched.
bool set_item(plat_menu* menu, plat_menu_item& it, unsigned flags, std::uintptr_t id_or_submenu, const char* text)
{
    if (flags & PLAT_MF_POPUP) {
        auto* sub = reinterpret_cast<plat_menu*>(id_or_submenu);
        // A submenu may have one owner only, since destroying a menu destroys its submenus. One
        // already hanging elsewhere, or serving as a window's bar, is refused.
        if (!plat_is_menu(sub) || sub == menu || sub->parent || sub->window)
            return false;
        sub->parent = menu;
        it.sub = sub;
        it.id = 0;
    } else {
        it.sub = nullptr;
        it.id = static_cast<unsigned>(id_or_submenu);
    }
    // Only flags that describe the item are stored; how the caller addressed it, such as
    // PLAT_MF_BYPOSITION, is dropped.
    it.flags = flags & (PLAT_MF_GRAYED | PLAT_MF_DISABLED | PLAT_MF_CHECKED | PLAT_MF_POPUP | PLAT_MF_SEPARATOR);
    it.text = (flags & PLAT_MF_SEPARATOR) || !text ? "" : text;
    return true;
}

// The name is copied but the items are kept by pointer, so the template must stay valid as long as
// it can be loaded.
struct resource {
    std::string name;
    unsigned language;
    const plat_menu_template_item* items;
};
std::vector<resource>& resources()
{
    static std::vector<resource> list;
    return list;
}

bool same_name(const std::string& a, const char* b)
{
    // Equal lengths are settled first, so the loop can index both strings without running past the
    // end of b.
    if (a.size() != std::strlen(b))
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

// Splits "Save && E&xit\tAlt+X" into the label "Save & Exit", the hint "Alt+X" and mnemonic
// position 8, the x. The position counts in the label, after the markers are gone.
void plat_menu_split_text(const std::string& text, std::string* label, std::string* hint, int* mnemonic_at)
{
    label->clear();
    hint->clear();
    *mnemonic_at = -1;
    size_t tab = text.find('\t');
    std::string body = text.substr(0, tab);
    if (tab != std::string::npos)
        *hint = text.substr(tab + 1);
    for (size_t i = 0; i < body.size(); ++i) {
        // A marker needs a character after it, so a lone & at the end stays in the label as it is.
        // A doubled one yields a plain & and no mnemonic, and of several mnemonics the first is
        // kept.
        if (body[i] == '&' && i + 1 < body.size()) {
            ++i;
            if (body[i] != '&' && *mnemonic_at < 0)
                *mnemonic_at = static_cast<int>(label->size());
        }
        label->push_back(body[i]);
    }
}

plat_menu* plat_create_menu()
{
    auto* m = new plat_menu;
    m->bar = true;
    live().insert(m);
    return m;
}

plat_menu* plat_create_popup_menu()
{
    auto* m = new plat_menu;
    live().insert(m);
    return m;
}

// Looks the pointer up without dereferencing it, so it may be null or already destroyed.
bool plat_is_menu(plat_menu* menu) { return menu && live().count(menu) != 0; }

// Destroys the menu with everything below it, after unhooking it from its window or parent so that
// neither keeps a pointer to it.
bool plat_destroy_menu(plat_menu* menu)
{
    if (!plat_is_menu(menu))
        return false;
    if (menu->window) {
        if (auto* w = plat_internal::data(menu->window)) {
            // The bar is closed while the window still has its menu; only then is the link cut.
            plat_internal::menu_close(menu->window);
            w->menu = nullptr;
        }
        menu->window = nullptr;
    }
    if (menu->parent) { // still hanging in its parent: take it out there first
        auto& items = menu->parent->items;
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].sub == menu) {
                items.erase(items.begin() + static_cast<long>(i));
                break;
            }
    }
    for (auto& it : menu->items)
        if (it.sub) {
            // Cutting the link first keeps the nested call from erasing the item out of the very
            // list this loop is walking.
            it.sub->parent = nullptr;
            plat_destroy_menu(it.sub);
        }
    live().erase(menu);
    delete menu;
    return true;
}

// On success a submenu belongs to this menu and is destroyed with it. On failure the caller still
// owns it.
bool plat_append_menu(plat_menu* menu, unsigned flags, std::uintptr_t id_or_submenu, const char* text)
{
    if (!plat_is_menu(menu))
        return false;
    plat_menu_item it;
    if (!set_item(menu, it, flags, id_or_submenu, text))
        return false;
    menu->items.push_back(std::move(it));
    return true;
}

bool plat_remove_menu(plat_menu* menu, unsigned item, unsigned flags)
{
    found f = find_item(menu, item, flags);
    if (!f.menu)
        return false;
    auto& items = f.menu->items;
    // The submenu is only detached, not destroyed: its handle stays valid and is the caller's to
    // destroy or attach again.
    if (plat_menu* sub = items[static_cast<size_t>(f.index)].sub)
        sub->parent = nullptr;
    items.erase(items.begin() + f.index);
    // Selections are item indices, which shift when an item goes, so a window's bar forgets its
    // open drop-downs.
    if (auto* w = plat_internal::data(menu->window))
        w->menu_ui.selection.clear(), w->menu_ui.dropped = false;
    return true;
}

bool plat_delete_menu(plat_menu* menu, unsigned item, unsigned flags)
{
    found f = find_item(menu, item, flags);
    if (!f.menu)
        return false;
    // The submenu is noted before the removal, which erases the item holding it. The removal then
    // goes by position in the menu that really holds the item, so no second search by command is
    // needed.
    plat_menu* sub = f.menu->items[static_cast<size_t>(f.index)].sub;
    if (!plat_remove_menu(f.menu, static_cast<unsigned>(f.index), PLAT_MF_BYPOSITION))
        return false;
    if (sub)
        plat_destroy_menu(sub);
    return true;
}

bool plat_modify_menu(plat_menu* menu, unsigned item, unsigned flags, std::uintptr_t id_or_submenu, const char* text)
{
    found f = find_item(menu, item, flags);
    if (!f.menu)
        return false;
    plat_menu_item& it = f.menu->items[static_cast<size_t>(f.index)];
    unsigned kept = flags & ~PLAT_MF_BYPOSITION;
    // Changing the text or flags of an item that keeps its submenu needs its own path, because
    // set_item refuses a submenu that already has a parent.
    if ((kept & PLAT_MF_POPUP) && reinterpret_cast<plat_menu*>(id_or_submenu) == it.sub) {
        it.flags = kept & (PLAT_MF_GRAYED | PLAT_MF_DISABLED | PLAT_MF_CHECKED | PLAT_MF_POPUP);
        it.text = text ? text : "";
        redraw_owner(menu);
        return true;
    }
    plat_menu_item fresh;
    // The new item is complete before the old one goes, so a refusal leaves the menu as it was. A
    // new submenu cannot lie inside the old one about to be destroyed, since it must have no
    // parent.
    if (!set_item(f.menu, fresh, kept, id_or_submenu, text))
        return false;
    if (it.sub)
        plat_destroy_menu(it.sub); // destroy also takes it out of f.menu; put the new item back in place
    else
        f.menu->items.erase(f.menu->items.begin() + f.index);
    // Either branch above has taken out exactly one item, so the index is still valid for
    // inserting: replacing the last of three items puts the new one at the end. The reference to
    // the old item must not be used any more.
    f.menu->items.insert(f.menu->items.begin() + f.index, std::move(fresh));
    redraw_owner(menu);
    return true;
}

// Returns the earlier check bit, 0 when it was unchecked, or -1 when there is no such item. Flags
// without PLAT_MF_CHECKED clear the mark.
int plat_check_menu_item(plat_menu* menu, unsigned item, unsigned flags)
{
    found f = find_item(menu, item, flags);
    if (!f.menu)
        return -1;
    plat_menu_item& it = f.menu->items[static_cast<size_t>(f.index)];
    int before = static_cast<int>(it.flags & PLAT_MF_CHECKED);
    it.flags = (it.flags & ~PLAT_MF_CHECKED) | (flags & PLAT_MF_CHECKED);
    return before;
}

int plat_enable_menu_item(plat_menu* menu, unsigned item, unsigned flags)
{
    found f = find_item(menu, item, flags);
    if (!f.menu)
        return -1;
    plat_menu_item& it = f.menu->items[static_cast<size_t>(f.index)];
    int before = static_cast<int>(it.flags & (PLAT_MF_GRAYED | PLAT_MF_DISABLED));
    // Both bits are replaced together, so flags with neither of them enable the item.
    it.flags = (it.flags & ~(PLAT_MF_GRAYED | PLAT_MF_DISABLED)) | (flags & (PLAT_MF_GRAYED | PLAT_MF_DISABLED));
    return before;
}

int plat_get_menu_state(plat_menu* menu, unsigned item, unsigned flags)
{
    found f = find_item(menu, item, flags);
    if (!f.menu)
        return -1;
    return static_cast<int>(f.menu->items[static_cast<size_t>(f.index)].flags);
}

plat_menu* plat_get_sub_menu(plat_menu* menu, int position)
{
    if (!plat_is_menu(menu) || position < 0 || position >= static_cast<int>(menu->items.size()))
        return nullptr;
    return menu->items[static_cast<size_t>(position)].sub;
}

int plat_get_menu_item_count(plat_menu* menu) { return plat_is_menu(menu) ? static_cast<int>(menu->items.size()) : -1; }

// An item that opens a submenu has no command, so it gives the same answer as a bad position.
unsigned plat_get_menu_item_id(plat_menu* menu, int position)
{
    if (!plat_is_menu(menu) || position < 0 || position >= static_cast<int>(menu->items.size()))
        return 0xFFFFFFFFu;
    const plat_menu_item& it = menu->items[static_cast<size_t>(position)];
    return it.sub ? 0xFFFFFFFFu : it.id;
}

std::string plat_get_menu_string(plat_menu* menu, unsigned item, unsigned flags)
{
    found f = find_item(menu, item, flags);
    return f.menu ? f.menu->items[static_cast<size_t>(f.index)].text : std::string();
}

// Returns a position in this menu only, without looking into submenus. Separators and disabled
// items are skipped, and the first match wins when two items share a letter.
int plat_menu_find_mnemonic(plat_menu* menu, char ch)
{
    if (!plat_is_menu(menu))
        return -1;
    int want = std::tolower(static_cast<unsigned char>(ch));
    for (size_t i = 0; i < menu->items.size(); ++i) {
        const plat_menu_item& it = menu->items[i];
        if (it.flags & (PLAT_MF_SEPARATOR | PLAT_MF_GRAYED | PLAT_MF_DISABLED))
            continue;
        std::string label, hint;
        int at = -1;
        plat_menu_split_text(it.text, &label, &hint, &at);
        if (at >= 0 && std::tolower(static_cast<unsigned char>(label[static_cast<size_t>(at)])) == want)
            return static_cast<int>(i);
    }
    return -1;
}

void plat_register_menu_resource(const char* name, unsigned language, const plat_menu_template_item* items)
{
    if (!name || !items)
        return;
    for (auto& r : resources())
        if (r.language == language && same_name(r.name, name)) {
            // The entry is replaced in place, so it keeps its position in the order in which
            // languages are listed.
            r.items = items;
            return;
        }
    resources().push_back({name, language, items});
}

// The result tells whether the name has any language at all, even when the callback stops the walk
// early. The callback must not register menus, as that can move the list being walked.
bool plat_enum_menu_languages(const char* name, bool (*callback)(unsigned language, void* context), void* context)
{
    if (!name || !callback)
        return false;
    bool any = false;
    for (const auto& r : resources())
        if (same_name(r.name, name)) {
            any = true;
            if (!callback(r.language, context))
                break;
        }
    return any;
}

// Builds a menu bar from a flat list that ends at an entry with null text. Each entry's level
// picks the open menu it goes into, and the caller owns the bar returned.
plat_menu* plat_load_menu_template(const plat_menu_template_item* items)
{
    if (!items)
        return nullptr;
    plat_menu* bar = plat_create_menu();
    std::vector<plat_menu*> stack{bar}; // stack[level] receives items of that level
    for (const plat_menu_template_item* t = items; t->text; ++t) {
        // An item can be at most one level below the last submenu opened. After a plain item at
        // level 0 the stack holds only the bar, so level 1 is refused. Submenus are attached as
        // soon as they are made, so destroying the bar frees them all.
        if (t->level < 0 || t->level >= static_cast<int>(stack.size())) {
            plat_destroy_menu(bar);
            return nullptr;
        }
        // Closes the deeper submenus: with the bar and one submenu open, an item at level 0 cuts
        // the stack back to the bar.
        stack.resize(static_cast<size_t>(t->level) + 1);
        plat_menu* into = stack.back();
        if (t->flags & PLAT_MF_POPUP) {
            plat_menu* sub = plat_create_popup_menu();
            plat_append_menu(into, t->flags, reinterpret_cast<std::uintptr_t>(sub), t->text);
            stack.push_back(sub);
        } else {
            plat_append_menu(into, t->flags, t->id, t->text);
        }
    }
    return bar;
}

// The language must match exactly, with no fallback to another. Each call builds a new menu of its
// own.
plat_menu* plat_load_menu(const char* name, unsigned language)
{
    if (!name)
        return nullptr;
    for (const auto& r : resources())
        if (r.language == language && same_name(r.name, name))
            return plat_load_menu_template(r.items);
    return nullptr;
}
