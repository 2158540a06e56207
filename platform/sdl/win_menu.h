// Menus as data: menu bars and drop-down menus with items, ids, mnemonics, hints, checks and greying.
#pragma once

#include "win_types.h"

#include <string>

// Item flags keep the values the game's code was written against.
enum : unsigned {
    PLAT_MF_STRING = 0x0000,
    PLAT_MF_ENABLED = 0x0000,
    PLAT_MF_UNCHECKED = 0x0000,
    PLAT_MF_BYCOMMAND = 0x0000,
    PLAT_MF_GRAYED = 0x0001,
    PLAT_MF_DISABLED = 0x0002,
    PLAT_MF_CHECKED = 0x0008,
    PLAT_MF_POPUP = 0x0010, // the item opens a submenu; its "id" is the submenu handle
    PLAT_MF_BYPOSITION = 0x0400,
    PLAT_MF_SEPARATOR = 0x0800,
};

// A menu bar (shown across the top of a window) or a drop-down menu. Item texts may hold "&x" (x is the
// mnemonic, drawn underlined; "&&" is a plain "&") and "\t" followed by a hint shown at the right.
plat_menu* plat_create_menu();
plat_menu* plat_create_popup_menu();
// Destroys the menu and its submenus; a menu set on a window is taken off it first.
bool plat_destroy_menu(plat_menu* menu);

// Appends an item: a command (id), a submenu (PLAT_MF_POPUP, id_or_submenu is a plat_menu*, which the
// menu then owns) or a separator (text ignored).
bool plat_append_menu(plat_menu* menu, unsigned flags, std::uintptr_t id_or_submenu, const char* text);
// Takes an item out; a submenu is detached and left alive (the caller owns it again).
bool plat_remove_menu(plat_menu* menu, unsigned item, unsigned flags);
// Takes an item out and destroys its submenu.
bool plat_delete_menu(plat_menu* menu, unsigned item, unsigned flags);
// Changes an item's flags, id and text in place (a submenu item keeps its submenu unless a new one is given).
bool plat_modify_menu(plat_menu* menu, unsigned item, unsigned flags, std::uintptr_t id_or_submenu, const char* text);

// Both return the previous state (PLAT_MF_CHECKED or 0; PLAT_MF_GRAYED | PLAT_MF_DISABLED bits or 0),
// or -1 when the item does not exist. By command, submenus are searched too.
int plat_check_menu_item(plat_menu* menu, unsigned item, unsigned flags);
int plat_enable_menu_item(plat_menu* menu, unsigned item, unsigned flags);
// Item state flags (PLAT_MF_*), or -1 when there is no such item.
int plat_get_menu_state(plat_menu* menu, unsigned item, unsigned flags);

plat_menu* plat_get_sub_menu(plat_menu* menu, int position);   // null when the item opens no submenu
int plat_get_menu_item_count(plat_menu* menu);                 // -1 for a null menu
unsigned plat_get_menu_item_id(plat_menu* menu, int position); // 0xFFFFFFFF for submenus and bad positions
std::string plat_get_menu_string(plat_menu* menu, unsigned item, unsigned flags);
bool plat_is_menu(plat_menu* menu);

// Splits "E&xit\tAlt+F4" into the shown label "Exit", the hint "Alt+F4" and the byte offset of the
// underlined character in the label (-1 when none).
void plat_menu_split_text(const std::string& text, std::string* label, std::string* hint, int* mnemonic_at);

// Position of the enabled item whose mnemonic is ch (case-insensitive), -1 when none.
int plat_menu_find_mnemonic(plat_menu* menu, char ch);

// Menu resources: templates compiled into the program, looked up by name and language.
// A template is a flat list: level 0 items are those of the bar, level n + 1 items follow the
// PLAT_MF_POPUP item of level n that opens their submenu; the list ends with an item whose text is null.
struct plat_menu_template_item {
    int level;
    unsigned flags; // PLAT_MF_POPUP, PLAT_MF_SEPARATOR, PLAT_MF_CHECKED, PLAT_MF_GRAYED
    unsigned id;
    const char* text; // null ends the list
};
// Registers a template (kept by pointer; it must outlive its use). A second template of the same name
// and language replaces the first.
void plat_register_menu_resource(const char* name, unsigned language, const plat_menu_template_item* items);
// Calls back once per language of the named resource, in registration order, until the callback returns
// false; returns false when the name is unknown.
bool plat_enum_menu_languages(const char* name, bool (*callback)(unsigned language, void* context), void* context);
// Builds a new menu bar from the resource, null when there is no such name and language or the template
// is malformed (a level that skips one).
plat_menu* plat_load_menu(const char* name, unsigned language);
plat_menu* plat_load_menu_template(const plat_menu_template_item* items);
