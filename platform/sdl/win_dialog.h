// Modal dialogs of the falling-block game's platform layer: compiled-in templates, the modal loop, items.
#pragma once

#include "win_types.h"

#include <functional>
#include <string>
#include <vector>

// Item kinds of a template.
enum : unsigned { PLAT_DLG_STATIC = 1, PLAT_DLG_ICON = 2, PLAT_DLG_BUTTON = 3 };
// Item flags: the push button that Enter presses; a static text centred in its box (else left-aligned).
enum : unsigned { PLAT_DLG_DEFAULT = 0x0001, PLAT_DLG_CENTER = 0x0002 };
// Command ids that Enter (with no default button) and Escape or the close box send.
enum : int { PLAT_DLG_IDOK = 1, PLAT_DLG_IDCANCEL = 2 };

// One item; position and size in dialog units (a quarter of the font's average character width, an
// eighth of its height). text: a static text or button caption ("&" marks the mnemonic, "&&" is a plain
// "&"), or the name of an icon resource (drawn at its own size).
struct plat_dialog_item {
    unsigned kind; // PLAT_DLG_*
    int id;
    int x, y, cx, cy;
    const char* text;
    unsigned flags; // PLAT_DLG_DEFAULT, PLAT_DLG_CENTER
};

// A dialog: caption, client size in dialog units, font (the layer draws every face as DejaVu Sans at the
// point size, at 96 dots per inch) and its items. Kept by pointer: it must outlive its use.
struct plat_dialog_template {
    const char* caption;
    int cx, cy;
    const char* font_name;
    int point_size;
    const plat_dialog_item* items;
    int item_count;
};

// A dialog procedure: nonzero when it handled the message (for PLAT_WM_INITDIALOG: let the layer set the focus).
using plat_dlgproc = plat_lresult (*)(plat_window* dialog, unsigned message, plat_wparam wparam, plat_lparam lparam);

// Registers a template by name (case-insensitive); a second one of the same name replaces the first.
void plat_register_dialog_resource(const char* name, const plat_dialog_template* dialog);
const plat_dialog_template* plat_find_dialog_resource(const char* name);

// Runs the named dialog modally and returns what plat_end_dialog was given; -1 when the template is
// unknown, proc is null or the window cannot be made. The procedure gets PLAT_WM_INITDIALOG (wparam: the
// item that gets the focus) before the dialog shows, then PLAT_WM_COMMAND (wparam: item id, lparam: the
// item) for a button pressed by mouse, Space or its mnemonic, for Enter (the default button, else
// PLAT_DLG_IDOK) and for Escape or the close box (PLAT_DLG_IDCANCEL). While it runs the owner is
// disabled (its keys go to the dialog, its mouse input is dropped, a close of it answers the dialog
// with PLAT_DLG_IDCANCEL and is queued again once the dialog has ended) and every other message reaches
// its window's procedure. A quit message ends the dialog with 0
// and stays queued. instance is not used.
plat_lresult plat_dialog_box(void* instance, const char* name, plat_window* owner, plat_dlgproc proc);
// Ends the dialog once its procedure returns; false when it is not a running dialog.
bool plat_end_dialog(plat_window* dialog, plat_lresult result);

// Items of a running dialog. The caption is the window's text (plat_set_window_text).
struct plat_dlg_item;                                          // opaque
plat_dlg_item* plat_get_dlg_item(plat_window* dialog, int id); // null when there is no such item
int plat_get_dlg_ctrl_id(const plat_dlg_item* item);           // 0 for null
bool plat_set_dlg_item_text(plat_window* dialog, int id, const char* text);
// Copies the text (at most size - 1 bytes, always ended) and returns its length; 0 when there is no item.
int plat_get_dlg_item_text(plat_window* dialog, int id, char* buffer, int size);
// Dialog units to pixels in the dialog's font.
bool plat_map_dialog_rect(plat_window* dialog, plat_rect* rect);

// --- For tests ---
// What a dialog looked like right after its PLAT_WM_INITDIALOG.
struct plat_dialog_record {
    std::string name;
    std::string caption;
    std::vector<std::pair<int, std::string>> items; // id and text of each item, in template order
    std::vector<unsigned> messages;                 // messages the procedure got, in order
    bool ended = false;
    plat_lresult result = 0;
    plat_rect rect{}; // the window's rectangle after INITDIALOG
};
// A hook answers every dialog at once: the dialog is made (hidden), gets PLAT_WM_INITDIALOG, the hook sees
// the record and returns the id of the button to press, whose PLAT_WM_COMMAND the procedure then gets.
// The call returns the procedure's plat_end_dialog result, -1 when it did not end the dialog. An empty
// hook restores the modal loop.
using plat_dialog_hook = std::function<int(plat_window* dialog, const plat_dialog_record& record)>;
void plat_set_dialog_hook(plat_dialog_hook hook);
// The record of the last dialog run with a hook (messages and result filled in at its end).
const plat_dialog_record& plat_last_dialog_record();
