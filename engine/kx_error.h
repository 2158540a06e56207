// Error registry of the engine: module names, their message tables, the last error and the report boxes.
#pragma once

#include <cstdint>

// The record every engine module is started with; a longer record of a module begins with the same flag.
struct kx_module_config {
    std::int32_t report; // nonzero: every failure of the module shows the report box
};

// A module's messages indexed by error code; a code with no message holds null.
struct kx_error_table {
    const char* const* messages;
    int count;
};

// The message tables of the engine's modules.
extern const kx_error_table kx_messages_error;
extern const kx_error_table kx_messages_list;
extern const kx_error_table kx_messages_memory;
extern const kx_error_table kx_messages_string;
extern const kx_error_table kx_messages_io;
extern const kx_error_table kx_messages_sound;
extern const kx_error_table kx_messages_player;
extern const kx_error_table kx_messages_input;

enum { KX_ERROR_MAX_MODULES = 100, KX_ERROR_NAME_MAX = 40, KX_ERROR_EXTRA_MAX = 255 };

int kx_error_init(const kx_module_config* config);
int kx_error_shutdown();

// The module's number (0-based, in order of registration) or -1 when the registry is full.
// The table must live as long as the registry; it is never copied.
int kx_error_register_module(const char* name, const kx_error_table* messages);

// The failure protocol: records module and code, then shows the report box when the module's
// flag (config may be null) or the global flag is set. Copy a detail with kx_error_set_extra first.
void kx_error_raise(int module, int code, const kx_module_config* config);
void kx_error_set_extra(const char* text);
void kx_error_set_extra_format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "In module %s \n\n %s\n\n%s" titled "Alert", then the extra text is emptied.
void kx_error_report();
// The "Alert" box whatever the flags.
void kx_error_alert(const char* text);

// The report text for the last error, as kx_error_report shows it (at most 255 characters).
int kx_error_format_report(char* buffer, int size);

int kx_error_last_module();
int kx_error_last_code();
// Copies the extra text into buffer (size bytes); returns buffer.
char* kx_error_extra(char* buffer, int size);
int kx_error_module_count();
// The module's name, "" for a number that is not registered.
const char* kx_error_module_name(int module);
// The message of code in the module's table, "" when the module or the code has none.
const char* kx_error_message(int module, int code);

void kx_error_set_global_report(int flag);
int kx_error_global_report();
