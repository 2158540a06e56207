// Fatal errors, text lines, upper case and the name lookups.
#include "b3d_error.h"

#include "b3d_model.h"
#include "kx_report.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

char g_text[500];
int g_count = 0;
int g_quit_requested = 0;
int g_box_showing = 0;
void (*g_reporter)(const char*) = nullptr;
void (*g_sound_player)(std::int32_t) = nullptr;
void (*g_quit_handler)() = nullptr;

} // namespace

void Fatal_Error(const char* format, ...)
{
    char text[sizeof g_text];
    std::memcpy(text, "Error: ", 8);
    va_list args;
    va_start(args, format);
    // A longer text is cut to the buffer.
    std::vsnprintf(text + 7, sizeof text - 7, format, args);
    va_end(args);
    std::memcpy(g_text, text, sizeof text);
    ++g_count;
    if (g_reporter) {
        g_reporter(text);
        g_quit_requested = 1; // no window to close
        return;
    }
    // A box raised from inside another one's modal loop would stack boxes for one failure.
    if (!g_box_showing) {
        g_box_showing = 1;
        kx_report_box(text, nullptr, 0);
        g_box_showing = 0;
    }
    Quit_Program();
}

int Fatal_Exit_Code() { return g_count > 0 ? 1 : 0; }
const char* Fatal_Error_Text() { return g_text; }
int Fatal_Error_Count() { return g_count; }

void Fatal_Error_Reset()
{
    g_text[0] = '\0';
    g_count = 0;
    g_quit_requested = 0;
}

void Fatal_Error_Set_Reporter(void (*reporter)(const char* text)) { g_reporter = reporter; }

void Quit_Program()
{
    // One close request: a second one would run the shutdown twice.
    if (g_quit_requested)
        return;
    g_quit_requested = 1;
    if (g_quit_handler)
        g_quit_handler();
}

void Set_Quit_Handler(void (*handler)()) { g_quit_handler = handler; }

int Quit_Requested() { return g_quit_requested; }

void Play_Sound(std::int32_t sample)
{
    if (g_sound_player)
        g_sound_player(sample);
}

void Set_Sound_Player(void (*player)(std::int32_t sample)) { g_sound_player = player; }

void Set_Video_Mode(std::int32_t) {}

std::int32_t Read_Line(kx_file* file, char* buffer)
{
    int n = 0;
    int stored = 0;
    int c = kx_io_fgetc(file);
    // The byte read, not the end-of-file flag, ends the file: a resource member raises the flag with its
    // last byte still unstored.
    while (c != EOF && c != 13) {
        if (++n > READ_LINE_MAX) {
            buffer[0] = '\0';
            Fatal_Error("ERROR : Line is too long! ( maximun 9999 )");
            return 2;
        }
        if (c >= 32)
            buffer[stored++] = static_cast<char>(c);
        c = kx_io_fgetc(file);
    }
    buffer[stored] = '\0';
    if (n == 0 && c == EOF)
        return 1;
    if (c == 13) {
        // The line feed of a CR LF pair; after a lone CR the byte starts the next line.
        const int next = kx_io_fgetc(file);
        if (next != 10 && next != EOF)
            kx_io_fseek(file, -1, SEEK_CUR);
    }
    return 0;
}

void Upper_Case(char* text)
{
    for (; *text; ++text)
        if (*text >= 'a' && *text <= 'z')
            *text = static_cast<char>(*text - 'a' + 'A');
}

namespace {

template <typename Entry> std::int32_t find_name(char* name, const Entry* table, std::int32_t count)
{
    Upper_Case(name);
    if (std::strcmp(name, "NULL") == 0)
        return -1;
    if (!table)
        return -10;
    for (std::int32_t i = 0; i < count; ++i)
        if (std::strcmp(table[i].name, name) == 0)
            return i;
    return -10;
}

} // namespace

std::int32_t Find_Bitmap(char* name) { return find_name(name, bitmap_index, bitmap_count); }

std::int32_t Find_Sprite_Bitmap(char* name) { return find_name(name, sprite_bitmap_index, sprite_bitmap_count); }

std::int32_t Sprite_Bitmap_Slot(char* name)
{
    const std::int32_t i = Find_Sprite_Bitmap(name);
    if (i < 0)
        return -1;
    // Pictures of '^' lines are driven by no animation.
    return sprite_bitmap_index[i].animation;
}
