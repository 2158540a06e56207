// Fuzz target of the level loader: the input is a .def file (its pictures are fixtures) read with a fixed
// .map of 4 x 3 cells; after Free_Level the memory tracker holds nothing of it (checked by the session).
#include "b3d_level.h"
#include "b3d_model.h"
#include "board3d_fuzz_support.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    board3d_fuzz::write_pictures();
    static const bool map_written = [] {
        World_Cell cells[12] = {};
        for (World_Cell& c : cells)
            c.light = 15;
        cells[0].tile = 1;
        World_Object none{};
        std::vector<std::uint8_t> bytes(Map_File_Size(3, 4, 0));
        Encode_Map(bytes.data(), cells, 3, 4, &none, 0, 12);
        engine_fuzz::write_file(engine_fuzz::scratch_dir() + "/level.map", bytes.data(), bytes.size());
        return true;
    }();
    (void)map_written;
    engine_fuzz::write_file(engine_fuzz::scratch_dir() + "/level.def", data, size);
    engine_fuzz::engine_session session(nullptr);
    board3d_fuzz::quiet_errors();
    Engine_Params = Engine_Params_Block{};
    const std::uint8_t result = Load_Level("level.def", "level.map", 1);
    // A failed load was reported, and keeps nothing.
    if (result == LOAD_LEVEL_FAILED && (board3d_fuzz::reports() == 0 || Level_Loaded()))
        std::abort();
    if (result == LOAD_LEVEL_NO_DEF)
        std::abort();
    Free_Level();
    return 0;
}
