// Fuzz target of the .map reader from memory, over a loaded 4 x 3 fixture level: the objects it reads are
// given their sprites and entered into the cell lists; nothing is allocated or left behind by an input.
#include "b3d_level.h"
#include "b3d_model.h"
#include "b3d_object.h"
#include "board3d_fuzz_support.h"

#include <cstdlib>
#include <vector>

namespace {

// Its pictures must be among those write_pictures makes, and its 4 x 3 size must match the map
// encoded below.
const char kFixture[] =
    "@a 4\r\n@b 3\r\n@c 12\r\n@d 8\r\n@e 8\r\n@f 8\r\n#FLOOR0 = tex0.pcx\r\n#FLOOR1 = tex1.pcx\r\n"
    "$WALL0 = tex2.pcx\r\n^BALL = ball.pcx\r\n% 1 = FLOOR0, FLOOR1, WALL0, WALL0, WALL0, NULL\r\n"
    "% 2 = FLOOR1, NULL, NULL, NULL, NULL, WALL0\r\n& 1 = BALL, -100, -50, 0, 0, 0, 0, 0, 0, 0, 0, 0\r\n"
    "& 2 = BALL, 40, 60, 0, 0, 0, 0, 0, 0, 0, 0, 0\r\n+ 1 = 0 0 0 1 2, 12 0 0 2 0\r\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Built once and never deleted: the level stays loaded for all inputs, and the session's
    // closing memory check does not run over it.
    static engine_fuzz::engine_session* session = [] {
        auto* s = new engine_fuzz::engine_session(nullptr);
        board3d_fuzz::write_pictures();
        // The size leaves out the string's terminating zero.
        engine_fuzz::write_file(engine_fuzz::scratch_dir() + "/fixture.def",
                                reinterpret_cast<const std::uint8_t*>(kFixture), sizeof kFixture - 1);
        World_Cell cells[12] = {};
        World_Object none{};
        std::vector<std::uint8_t> bytes(Map_File_Size(3, 4, 0));
        Encode_Map(bytes.data(), cells, 3, 4, &none, 0, 12);
        engine_fuzz::write_file(engine_fuzz::scratch_dir() + "/fixture.map", bytes.data(), bytes.size());
        board3d_fuzz::quiet_errors();
        // The pictures, .def and .map must be on disk by now. A failure here is a broken fixture,
        // not a finding about the input.
        if (Load_Level("fixture.def", "fixture.map", 1) != LOAD_LEVEL_OK)
            std::abort();
        return s;
    }();
    (void)session;
    // Zeroes the report count, so the checks below see this input's reports alone.
    board3d_fuzz::quiet_errors();
    // Taken with the fixture loaded, so its memory counts on both sides.
    const long before = kx_mem_total();
    Reset_Level_State();
    if (Read_Map(data, size, "fuzz.map", animated_object_count)) {
        if (board3d_fuzz::reports() != 0)
            std::abort();
        // Objects are numbered from 1, so object_count itself is included.
        for (int n = 1; n <= object_count; ++n)
            Set_Object_Sprite(n);
        Relink_Objects(1);
    } else if (board3d_fuzz::reports() != 1) {
        std::abort();
    }
    if (kx_mem_total() != before)
        std::abort();
    return 0;
}
