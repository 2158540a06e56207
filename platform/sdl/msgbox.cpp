// Message boxes on SDL_ShowMessageBox, or answered by a test hook.
#include "msgbox.h"

#include "win_internal.h"

#include <SDL.h>

#include <cstdio>
#include <utility>

namespace {
plat_message_box_hook g_hook;
}

void plat_set_message_box_hook(plat_message_box_hook hook) { g_hook = std::move(hook); }

int plat_message_box(void* owner, const char* text, const char* title, unsigned flags)
{
    if (g_hook)
        return g_hook(owner, text ? text : "", title ? title : "", flags);

    SDL_MessageBoxButtonData buttons[2];
    int count = 0;
    if ((flags & 0xF) == PLAT_MB_YESNO) {
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, PLAT_IDYES, "Yes"};
        buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, PLAT_IDNO, "No"};
        count = 2;
    } else if ((flags & 0xF) == PLAT_MB_OKCANCEL) {
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, PLAT_IDOK, "OK"};
        buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, PLAT_IDCANCEL, "Cancel"};
        count = 2;
    } else {
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, PLAT_IDOK,
                      "OK"};
        count = 1;
    }
    Uint32 kind = SDL_MESSAGEBOX_INFORMATION;
    if ((flags & 0xF0) == PLAT_MB_ICONSTOP)
        kind = SDL_MESSAGEBOX_ERROR;
    else if ((flags & 0xF0) == PLAT_MB_ICONEXCLAMATION)
        kind = SDL_MESSAGEBOX_WARNING;
    // SDL's box runs its own loop until it is answered: the windows' messages wait in the queue meanwhile
    // and reach their procedures once it is gone.
    const plat_internal::window_data* w = plat_internal::data(static_cast<plat_window*>(owner));
    const SDL_MessageBoxData data{kind,   w ? w->sdl : nullptr, title ? title : "", text ? text : "", count, buttons,
                                  nullptr};
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0 || pressed < 0) {
        // No display to show it on: the text still reaches the player's terminal.
        std::fprintf(stderr, "%s: %s\n", title ? title : "", text ? text : "");
        // The answer is the one Escape would give.
        return buttons[count - 1].buttonid;
    }
    return pressed;
}
