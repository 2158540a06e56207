// String table of the falling-block game's platform layer: the program's compiled-in strings by id.
#pragma once

// Ids of the table's entries.
enum : unsigned {
    PLAT_IDS_RESOURCE_FILE = 101, // the name of the resource file, relative to the current directory
};

// Copies entry id into buffer, at most size - 1 characters, and ends it with a 0 (a longer entry is cut
// short). Returns the number of characters copied; 0 when there is no such entry, no buffer or size < 1,
// and then the buffer (when there is room) holds an empty string. instance is the program's and unused.
int plat_load_string(void* instance, unsigned id, char* buffer, int size);
