// Error registry: 100 module slots, the last error record and the report and alert boxes.
#include "kx_error.h"

#include "kx_report.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// In every table here an entry's position is its error code, so inserting or reordering entries
// changes what existing codes say. kx_error_register_module raises codes 0 and 1 of this one.
const char* const error_messages[] = {
    "Warning!  Too many modules in kx_error",
    "Warning!  Module name over 40 characters.  Tisk Tisk.",
};
const char* const list_messages[] = {
    "Could not malloc list",
    "Could not free list",
    "Could not remove from list",
    "Passed NULL list pointer to list function",
};
const char* const memory_messages[] = {
    "Tried to free a NULL pointer!",
    "malloc() failed!",
    "KX INTERNAL ERROR:  couldn't malloc KX_MEM_ELE",
    "calloc failed!",
    "passed NULL pointer to realloc!",
    "Tried to malloc a zero length buffer",
};
const char* const string_messages[] = {
    "Could not malloc space",
    "String too big",
    "Trying to destroy a null string",
    "Passed a NULL string to string function.  Shame on you.",
};
// 17 entries, codes 0 to 16. The null entry keeps the later messages at codes 13 to 16, and
// message_of turns it into an empty string.
const char* const io_messages[] = {
    "malloc failed",
    "Could not open file",
    "Could not write to file",
    "Could not read from file",
    "Could not close file",
    "Could not rename file",
    "Could not remove file",
    "Passed NULL file pointer to kx_io_file_deinit",
    "One or more files were not closed",
    "Could not initialize the resource file",
    "Not enough memory for the resource table of content",
    "Could not open file in the resource",
    nullptr, // the table has no message 12
    "Can't find the section in the string file",
    "Can't find the key in the string file",
    "Size of the key in the string file is greater than the size of the buffer",
    "Not enough free memory",
};
const char* const sound_messages[] = {
    "Could not create DirectSound Object",
    "Could not set cooperate level",
    "Could not release DirectSound Object",
    "Null sound",
    "Unable to set current position",
    "Play error",
    "Stop error",
    "No sound buffer",
    "Could not release sound buffer",
    "Could not set volume",
    "Unable to allocate sound",
    "Unable to load wave",
    "Could not unlock sound buffer",
    "Sound not lock sound buffer",
    "Could not create secondary buffer",
    "Could not create stream buffer",
    "Null pointer to DirectSoundObj",
    "Sound stack overflow",
    "Sound stack underflow",
    "Could not open wave file",
    "This file is not in RIFF format",
    "This file is not on WAVE format",
    "This file is not in MicroSoft PCM format",
    "This file contains an invalid data chunk",
};
const char* const player_messages[] = {
    "Passed a NULL player",
    "Tried to remove a player never registered",
    "Trying to assign control that doesn't exist",
};
const char* const input_messages[] = {
    "Couldn't create DirectInput!",
    "Couldn't initialize keyboard!",
    "Couldn't initialize joystick",
    "Couldn't initialize mouse",
    "Joystick IDInput::CreateDevice FAILED\n!",
    "Joystick IDInputDevice SetDataFormat FAILED!",
    "Joystick IDInputDevice SetCooperativeLevel FAILED!",
    "Joystick IDInputDevice SetProperty Range FAILED for X!",
    "Joystick IDInputDevice SetProperty Range  FAILED for Y!",
    "Joystick IDInputDevice SetProperty Range  FAILED for Z!",
    "Joystick IDInputDevice SetProperty Deadzone FAILED for X!",
    "Joystick IDInputDevice SetProperty Deadzone FAILED for Y!",
    "Joystick IDInputDevice SetProperty Deadzone FAILED for Z!",
    "Joystick couldn't convert to Device2!",
    "Joystick acquisition failed",
    "Don't have a current joystick device",
    "Mouse SetDataFormat",
    "Mouse SetCooperativeLevel",
    "Keyboard SetDataFormat",
    "Keyboard SetCooperativeLevel",
};

// N is deduced from the array, so the count follows the list when a message is added. The table
// only points at the array, which must have static lifetime.
template <int N> constexpr kx_error_table table_of(const char* const (&messages)[N])
{
    return kx_error_table{messages, N};
}

// The name is copied into the slot with room for 40 characters and the terminator, while the
// messages stay with the caller.
struct error_module {
    char name[KX_ERROR_NAME_MAX + 1];
    const kx_error_table* messages;
};

// One lock: a failed allocation on the music timer's thread records a "Memory" error too.
std::mutex g_lock;
// Slots 0 to g_count - 1 are in use. A module's number is its index here, and slots are not given
// back one by one.
error_module g_modules[KX_ERROR_MAX_MODULES];
int g_count = 0;
// The registry's own module number, -1 until the first kx_error_init has registered it.
int g_self = -1;
// The pointer is kept, not the record, so the caller's config must outlive the registry's use of
// it.
const kx_module_config* g_config = nullptr;
// -1 until something is raised. It holds whatever number the caller passed, so readers go through
// name_of and message_of, which check the range.
int g_last_module = -1;
int g_last_code = 0;
char g_extra[KX_ERROR_EXTRA_MAX + 1];
int g_global_report = 0;

// Call with g_lock held, as with message_of: neither takes the lock itself.
const char* name_of(int module) { return module >= 0 && module < g_count ? g_modules[module].name : ""; }

const char* message_of(int module, int code)
{
    if (module < 0 || module >= g_count)
        return "";
    const kx_error_table* table = g_modules[module].messages;
    // A module may be registered without a table, and a table may have gaps. Both give an empty
    // string, so the result can go straight to a %s.
    if (!table || code < 0 || code >= table->count || !table->messages[code])
        return "";
    return table->messages[code];
}

// Cuts to size - 1 characters and always terminates. size must be positive; a null text empties
// the destination.
void copy_cut(char* dest, int size, const char* text)
{
    std::snprintf(dest, static_cast<size_t>(size), "%s", text ? text : "");
}

} // namespace

const kx_error_table kx_messages_error = table_of(error_messages);
const kx_error_table kx_messages_list = table_of(list_messages);
const kx_error_table kx_messages_memory = table_of(memory_messages);
const kx_error_table kx_messages_string = table_of(string_messages);
const kx_error_table kx_messages_io = table_of(io_messages);
const kx_error_table kx_messages_sound = table_of(sound_messages);
const kx_error_table kx_messages_player = table_of(player_messages);
const kx_error_table kx_messages_input = table_of(input_messages);

// Restarts the numbering, so numbers handed out earlier no longer hold. The block ends before
// "Error" is registered because that call takes the same non-recursive lock; with the count back
// at 0, "Error" gets number 0. The global report flag keeps its value.
int kx_error_init(const kx_module_config* config)
{
    {
        std::lock_guard lock(g_lock);
        for (auto& slot : g_modules)
            slot = error_module{};
        g_count = 0;
        g_extra[0] = 0;
        g_last_module = -1;
        g_last_code = 0;
        g_config = config;
    }
    g_self = kx_error_register_module("Error", &kx_messages_error);
    return 1;
}

// All state is static, so there is nothing to release, and names and messages stay readable until
// the next kx_error_init.
int kx_error_shutdown() { return 1; }

// Failures are only noted under the lock and raised after it is released, because kx_error_raise
// locks again. A name that is too long still gets its slot and number; a full registry gives -1.
// Names are not compared, so registering one twice gives two numbers.
int kx_error_register_module(const char* name, const kx_error_table* messages)
{
    if (!name)
        name = "";
    int number;
    bool too_long = false;
    bool full = false;
    {
        std::lock_guard lock(g_lock);
        if (g_count >= KX_ERROR_MAX_MODULES) {
            full = true;
            number = -1;
        } else {
            const size_t length = std::strlen(name);
            too_long = length > KX_ERROR_NAME_MAX;
            // A name of 41 characters keeps 40, and the terminator then goes to index 40, the last
            // byte of the slot's name.
            const size_t kept = std::min<size_t>(length, KX_ERROR_NAME_MAX);
            number = g_count++;
            error_module& slot = g_modules[number];
            std::memcpy(slot.name, name, kept);
            slot.name[kept] = 0;
            slot.messages = messages;
        }
    }
    // The registry's own failures are recorded under "Error" (number 0 once started).
    const int self = g_self >= 0 ? g_self : 0;
    if (full)
        kx_error_raise(self, 0, g_config);
    else if (too_long)
        kx_error_raise(self, 1, g_config);
    return number;
}

// Only the latest failure is kept. The extra text is left alone, so a detail set for an earlier
// quiet failure still appears here unless the caller replaced it.
void kx_error_raise(int module, int code, const kx_module_config* config)
{
    bool report;
    {
        std::lock_guard lock(g_lock);
        g_last_module = module;
        g_last_code = code;
        // The decision is taken under the lock but acted on after it, since kx_error_report locks
        // for itself.
        report = (config && config->report) || g_global_report;
    }
    if (report)
        kx_error_report();
}

// Replaces the whole text; null empties it.
void kx_error_set_extra(const char* text)
{
    std::lock_guard lock(g_lock);
    copy_cut(g_extra, sizeof g_extra, text);
}

void kx_error_set_extra_format(const char* format, ...)
{
    std::lock_guard lock(g_lock);
    va_list args;
    va_start(args, format);
    std::vsnprintf(g_extra, sizeof g_extra, format, args);
    va_end(args);
}

// Returns the length actually stored, without the terminator. snprintf gives the length it wanted,
// so with a 256-byte buffer and a 400-character report the result is 255. A larger buffer is still
// held to 255. The extra text comes last, so a long detail is normally what gets cut.
int kx_error_format_report(char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    std::lock_guard lock(g_lock);
    const int limit = std::min(size, KX_ERROR_EXTRA_MAX + 1);
    const int n = std::snprintf(buffer, static_cast<size_t>(limit), "In module %s \n\n %s\n\n%s",
                                name_of(g_last_module), message_of(g_last_module, g_last_code), g_extra);
    return std::min(n, limit - 1);
}

void kx_error_report()
{
    char text[KX_ERROR_EXTRA_MAX + 1];
    // The report is cut to the box's text buffer on purpose.
    if (kx_error_format_report(text, sizeof text) <= 0)
        text[0] = 0;
    {
        // Emptied after formatting and before the box, so the next failure does not show this
        // detail. No registry lock is held while the box is up.
        std::lock_guard lock(g_lock);
        g_extra[0] = 0;
    }
    kx_report_box(text, "Alert", PLAT_MB_OK | PLAT_MB_ICONEXCLAMATION);
}

// Leaves the last error and the extra text as they were.
void kx_error_alert(const char* text) { kx_report_box(text, "Alert", PLAT_MB_OK | PLAT_MB_ICONEXCLAMATION); }

int kx_error_last_module()
{
    std::lock_guard lock(g_lock);
    return g_last_module;
}

int kx_error_last_code()
{
    std::lock_guard lock(g_lock);
    return g_last_code;
}

// Copied out under the lock because another thread may replace the text. A null buffer or a size
// below 1 copies nothing.
char* kx_error_extra(char* buffer, int size)
{
    std::lock_guard lock(g_lock);
    if (buffer && size > 0)
        copy_cut(buffer, size, g_extra);
    return buffer;
}

int kx_error_module_count()
{
    std::lock_guard lock(g_lock);
    return g_count;
}

// The pointer leads into the registry's slot, whose contents the next kx_error_init clears.
const char* kx_error_module_name(int module)
{
    std::lock_guard lock(g_lock);
    return name_of(module);
}

// Returns the table's own pointer, not a copy; kx_fli_module relies on this to recognise its table
// by address.
const char* kx_error_message(int module, int code)
{
    std::lock_guard lock(g_lock);
    return message_of(module, code);
}

// Nonzero makes each later raise report, even with a null config.
void kx_error_set_global_report(int flag)
{
    std::lock_guard lock(g_lock);
    g_global_report = flag;
}

int kx_error_global_report()
{
    std::lock_guard lock(g_lock);
    return g_global_report;
}
