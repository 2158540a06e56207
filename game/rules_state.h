// The falling-block rules' shared records: the board and its cell codes, the piece in play, the step
// state, the level table, the preferences the rules read, and the host seams through which the rules
// reach sound, music, the key map and the 3D board. Plain C++: no platform, no engine.
#pragma once

#include <cstdint>
#include <string>

// --- Board ---
enum : int {
    BOARD_ROWS = 15,    // rows 0..13 play, row 14 the floor
    BOARD_COLUMNS = 12, // columns 1..10 play, 0 and 11 walls
    PLAY_ROWS = 14,
    PLAY_FIRST_COLUMN = 1,
    PLAY_LAST_COLUMN = 10,
    PLAY_CELLS = PLAY_ROWS * 10,
};

// Cell codes.
enum : std::int16_t {
    CELL_EMPTY = 0,
    CELL_BOMB_BLOCK = 13, // locked special pieces: type + 1
    CELL_WEIGHT_BLOCK = 14,
    CELL_ANCHOR_BLOCK = 15,
    CELL_COLUMN_FILL = 16,
    CELL_ROW_FILL = 17,
    CELL_LEVEL_FILL = 20,
    CELL_SINGLE = 21,
    CELL_RISING = 22,
    CELL_ANCHOR_HIT = 48,
    CELL_BOMB_HIT = 49,
    CELL_MOVING = 50,  // moving copies are code + 50 (the piece in play: type + 51)
    CELL_HIDDEN = 100, // a flashing row's cells while hidden: code + 100
    CELL_WALL = 999,
};

struct Game_Board {
    std::int16_t cell[BOARD_ROWS][BOARD_COLUMNS];
};

// Piece types of the extended set that act when they land.
enum : std::uint8_t {
    PIECE_SQUARE = 0,
    PIECE_BAR = 1,
    PIECE_SINGLE = 11,
    PIECE_BOMB = 12,
    PIECE_WEIGHT = 13,
    PIECE_ANCHOR = 14,
    PIECE_COLUMN_FILLER = 15,
    PIECE_ROW_FILLER = 16,
    PIECE_TYPES = 17,
};

struct Falling_Piece {
    std::uint8_t type;
    std::int32_t row, column;
    std::uint8_t rotation;
    std::int32_t previous_row, previous_column; // where its image was stamped at the end of the last step
    std::uint8_t previous_rotation;
    std::uint8_t preview;
    std::uint8_t spawn_rotation; // always 0
    std::uint8_t new_piece;
};

// --- Levels ---
enum : int {
    LEVEL_TABLE_SIZE = 50, // entry 0 unused; at most 48 levels can be defined
    LEVEL_ROWS = 6,        // preset rows for board rows 8..13
    LEVEL_ROW_LENGTH = 10,
    LEVEL_FIRST_PRESET_ROW = 8,
};

struct Level_Entry {
    std::int16_t goal = 25;
    float gravity = 0.17f;            // rows per dt unit
    std::int16_t single_interval = 6; // in pieces, 0 = never
    std::int16_t rising_interval = 15;
    char rows[LEVEL_ROWS][LEVEL_ROW_LENGTH + 1] = {"          ", "          ", "          ",
                                                   "          ", "          ", "          "};
};

struct Level_Table {
    Level_Entry entry[LEVEL_TABLE_SIZE];
    std::int32_t count = 1; // levels read + 1
};

// --- Preferences the rules read (the settings file's "Preferences" keys, with their defaults) ---
struct Game_Preferences {
    std::int32_t Stars = 1;
    std::int32_t Planets = 1;
    std::int32_t Board_Floor = 1;
    std::int32_t Board_Shake = 1;
    std::int32_t Animated_Pieces = 1;
    std::int32_t Rotate_Clockwise = 1;
    std::int32_t Extended_Set = 0;
    std::int32_t Game_Version = 2;
};

// --- Step state; every timer is a float counted in dt units ---
struct Game_State {
    Game_Board board;
    Falling_Piece piece;
    std::uint8_t set_size = 7; // 7 classic, 17 extended

    double dt = 0.3; // set by the main loop before every step
    float fall = 0;  // fall accumulator
    float move_timer = 0;
    float rotate_timer = 0;
    float landing_bonus = 0;
    float text_timer = 0;
    char text[33] = {}; // the overlays show it while the text timer runs

    std::uint8_t row_flash = 0;
    float flash_timer = 0;
    std::uint8_t explosion = 0;
    std::int32_t exploding_object = 0; // the last cell object given the explosion
    std::uint8_t weight_sink = 0;
    float shake_timer = 0;

    std::int32_t single_countdown = 0;
    std::int32_t rising_countdown = 0;

    std::int32_t score = 0;
    std::int32_t lines_left = 0;
    std::int32_t level = 1;
    std::int32_t world = 0;

    std::uint8_t paused = 0;
    std::uint8_t level_start_phase = 0;
    std::uint8_t level_end = 0;
    float game_over_timer = 0;
    std::uint8_t name_entry_active = 0; // the high-score entry's mark, cleared by a game over
    float key_delay = 0;                // shared with the menu; the pause key sets it

    std::int32_t fill_row = 0; // level-end fill: 0 when none runs
    float fill_timer = 0;
    std::int32_t fill_bonus = 0;

    // Camera: the base, the view coordinate easing toward its target, the height and the depth.
    double camera_base = 0, camera_x = 0, camera_y = 0, camera_z = 0;
    std::int32_t perspective = 0; // 0..300

    std::uint8_t world_rebuild = 0; // a started level (or a floor switch) rebuilds the world next step
};

// --- Host seams: what the rules reach outside themselves. Every pointer may be null (nothing happens). ---

// One cell object's new look, as the step computes it from its cell code.
struct Cell_Object_Look {
    bool hidden;      // true: out of sight (y 9999); the other fields are then unused
    bool keep_sprite; // exploding cells keep their sprite and animation
    std::int32_t sprite;
    double y, z;
    std::int32_t light;
};

// The board level the rules build on, as far as the rules need it.
struct Board_Geometry {
    std::int32_t world_width, world_height; // columns and rows of the world grid
    std::int32_t cell_size;
    std::int32_t block_width; // width of sprite definition 1
};

struct Rules_Host {
    void (*play_sample)(int id);
    void (*music_play)(const char* name);
    void (*fatal)(const char* text);
    bool (*read_file)(const char* name, std::string* bytes); // a data file through the file layer
    void (*reset_ticks)();                                   // the shell's tick count := 0
    const char* (*message)(int n);                           // a game message by number; null or missing gives ""
    void (*scene_step)(double dt);                           // background drift and the credits scroll
    void (*animate)(double dt);                              // the 3D animations: bitmaps, moving cells, objects
    void (*set_horizon_shift)(int shift);
    void (*present_frame)(); // the view shown at once (the loading text)

    // The 3D board. `ensure_board_level` loads the game's own board level when none is loaded.
    void (*ensure_board_level)();
    bool (*geometry)(Board_Geometry* out); // false when no board level is loaded
    // A world cell: tile, its four floor corners at `floor`, ceiling corners -12, tint 0, light 15.
    void (*set_world_cell)(int row, int column, std::int16_t tile, std::int16_t floor);
    int (*create_object)(int sprite, double x, double y, double z); // the new object's number
    int (*find_object_with_sprite)(int sprite);                     // 0 when none
    void (*hide_object)(int object);                                // y := 9999
    void (*set_cell_object)(int object, const Cell_Object_Look& look);
    // Gives the object the explosion animation, played once from frame 0; false when the level lacks it.
    bool (*explode_object)(int object);
    int (*object_loops)(int object); // plays left of the object's own animation
};

// The rules' module state.
extern Game_State game;
extern Level_Table level_table;
extern Game_Preferences game_preferences;
extern Rules_Host rules_host;
// The 256-byte key map by scan code; the host points it at the shell's map. Null reads as no key.
extern const std::uint8_t* rules_key_map;

// Helpers of the host seams that do nothing when the host gives nothing.
void Rules_Play(int id);
void Rules_Fatal(const char* text);
const char* Rules_Message(int n);
bool Rules_Key(int scan_code);
