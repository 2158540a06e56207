// Help call of the falling-block game's platform layer: opens the game's help document with the desktop's viewer.
#pragma once

#include <cstdint>

// Commands keep the values the game's code was written against.
enum : unsigned {
    PLAT_HELP_CONTEXT = 0x0001, // open the document (data: the topic, which our one-page document ignores)
    PLAT_HELP_QUIT = 0x0002,    // the program is done with help (the viewer is the desktop's and stays open)
    PLAT_HELP_CONTENTS = 0x0003,
    PLAT_HELP_FINDER = 0x000B,
};

// file: the document's name relative to the current directory, spelt with "\" or "/" in any case
// (each part is matched without regard to case). Names that are absolute or climb out with ".." are
// refused. Opening starts the viewer (xdg-open unless a test set another) with the document's full
// path as its one argument, through no shell. Returns false when the name is refused, the file does
// not exist, no viewer can be started or the viewer reports a failure at once; true otherwise.
// PLAT_HELP_QUIT always answers true. window is the owner and unused.
bool plat_help(void* window, const char* file, unsigned command, std::uintptr_t data);

// Why the last plat_help call failed, in a sentence or two a player can act on (the document's path
// when there is one); empty after a call that worked.
const char* plat_help_error();

// For tests: the program started in place of xdg-open (looked up in PATH); null restores xdg-open.
void plat_help_set_viewer(const char* program);
