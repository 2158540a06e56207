// The two-player game's cursor level.
#include "two_player.h"

namespace tilmorra {

// Searches from the top level down, so the first tile found settles the answer; level 1 is the
// fallback and needs no search.
int CursorLevel(const Grid& grid, int x, int y)
{
    for (int level = kLevels; level >= 2; --level)
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const int cell = grid.Get(x + dx, y + dy, level);
                if (cell >= 1 && cell <= kTileCount)
                    return level;
            }
    return 1;
}

} // namespace tilmorra
