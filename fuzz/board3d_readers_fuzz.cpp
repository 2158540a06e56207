// Fuzz target of the board engine's binary readers from memory: the first byte chooses the PCX reader, the
// transparency tables or the 5x7 font. A refused file is reported once and leaves nothing allocated.
#include "b3d_image.h"
#include "board3d_fuzz_support.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    engine_fuzz::engine_session session(nullptr);
    board3d_fuzz::quiet_errors();
    const int before = board3d_fuzz::reports();
    bool ok = false;
    switch (data[0] % 3) {
    case 0: {
        Pcx_Image image;
        ok = Decode_Pcx_File(data + 1, size - 1, "fuzz.pcx", data[0], &image);
        if (ok) {
            unsigned sum = 0;
            for (long i = 0; i < static_cast<long>(image.rows) * image.row_length; ++i)
                sum += image.pixels[i];
            if (sum == 0xFFFFFFFFu)
                std::abort();
            Safe_Free(image.pixels);
        } else if (image.pixels) {
            std::abort();
        }
        break;
    }
    case 1:
        ok = Decode_Transparency_Tables(data + 1, size - 1, "fuzz.tab");
        if (ok && (Transparency_Table_Count == 0 || Blend_Table(Transparency_Table_Count) == nullptr))
            std::abort();
        Free_Transparency_Tables();
        break;
    default:
        ok = Decode_Editor_Font(data + 1, size - 1, "fuzz.dat");
        Free_Editor_Font();
        break;
    }
    // Refused exactly when reported, and reported once.
    if (board3d_fuzz::reports() - before != (ok ? 0 : 1))
        std::abort();
    return 0;
}
