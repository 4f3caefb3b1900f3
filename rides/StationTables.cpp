/*
 * Holds, as compile-time constants, the rectangles that make up one station platform and the runs
 * that split them by look. Each coordinate is a sum of a constant, a multiple of the walkway width
 * and a multiple of the platform length, so one table serves stations of differing size once a
 * caller puts in W and L. A caller takes a run from the group table and uses its first index and
 * count to walk the rectangle table.
 */
#include "rides/StationTables.h"

namespace StationTables {
namespace {

constexpr Term C(float a) { return {a, 0.0f, 0.0f}; }
// The factor comes first and the constant second, the reverse of the field order in Term: W(-1, 8)
// is 8 - W, which for W = 3 puts an edge at x = 5.
constexpr Term W(float w, float a = 0.0f) { return {a, w, 0.0f}; }
constexpr Term L(float l, float a = 0.0f) { return {a, 0.0f, l}; }

// In each row edge A cross edge B points along the normal, so swapping two edges without negating
// the normal turns the face away from its lighting. Rows must stay grouped as kGroups cuts them.
constexpr std::array<Rectangle, kRectangleCount> kRectangles = {{
    // Deck: a double-sided floor across the tile.
    {{C(-8), C(0.25f), L(1)}, {C(16), C(0), C(0)}, {C(0), C(0), L(-1)}, {C(0), C(1), C(0)}},
    // The underside: the same rectangle with its edges swapped, so that it winds the other way.
    {{C(-8), C(0.25f), L(1)}, {C(0), C(0), L(-1)}, {C(16), C(0), C(0)}, {C(0), C(-1), C(0)}},
    // Walkways: tops, bottoms, inner and outer sides, ends.
    {{C(-8), C(0.5f), L(1)}, {W(1), C(0), C(0)}, {C(0), C(0), L(-1)}, {C(0), C(1), C(0)}},
    {{W(-1, 8), C(0.5f), L(1)}, {W(1), C(0), C(0)}, {C(0), C(0), L(-1)}, {C(0), C(1), C(0)}},
    {{W(1, -8), C(0), L(1)}, {W(-1), C(0), C(0)}, {C(0), C(0), L(-1)}, {C(0), C(-1), C(0)}},
    {{C(8), C(0), L(1)}, {W(-1), C(0), C(0)}, {C(0), C(0), L(-1)}, {C(0), C(-1), C(0)}},
    {{C(-8), C(0), L(1)}, {C(0), C(0.5f), C(0)}, {C(0), C(0), L(-1)}, {C(-1), C(0), C(0)}},
    {{W(-1, 8), C(0), L(1)}, {C(0), C(0.5f), C(0)}, {C(0), C(0), L(-1)}, {C(-1), C(0), C(0)}},
    {{W(1, -8), C(0), C(0)}, {C(0), C(0.5f), C(0)}, {C(0), C(0), L(1)}, {C(1), C(0), C(0)}},
    {{C(8), C(0), C(0)}, {C(0), C(0.5f), C(0)}, {C(0), C(0), L(1)}, {C(1), C(0), C(0)}},
    {{W(1, -8), C(0), L(1)}, {C(0), C(0.5f), C(0)}, {W(-1), C(0), C(0)}, {C(0), C(0), C(1)}},
    {{C(8), C(0), L(1)}, {C(0), C(0.5f), C(0)}, {W(-1), C(0), C(0)}, {C(0), C(0), C(1)}},
    {{C(-8), C(0), C(0)}, {C(0), C(0.5f), C(0)}, {W(1), C(0), C(0)}, {C(0), C(0), C(-1)}},
    {{W(-1, 8), C(0), C(0)}, {C(0), C(0.5f), C(0)}, {W(1), C(0), C(0)}, {C(0), C(0), C(-1)}},
    // Fences on the tile's edges.
    {{C(-8), C(0.25f), C(0)}, {C(0), C(3), C(0)}, {C(0), C(0), L(1)}, {C(1), C(0), C(0)}},
    {{C(-8), C(0.25f), L(1)}, {C(0), C(3), C(0)}, {C(0), C(0), L(-1)}, {C(-1), C(0), C(0)}},
    {{C(8), C(0.5f), C(0)}, {C(0), C(3), C(0)}, {C(0), C(0), L(1)}, {C(1), C(0), C(0)}},
    {{C(8), C(0.5f), L(1)}, {C(0), C(3), C(0)}, {C(0), C(0), L(-1)}, {C(-1), C(0), C(0)}},
    // Lamp faces, turned back along the platform.
    {{C(6), C(3.5f), L(1)}, {C(0), C(3), C(0)}, {C(1.5f), C(0), C(0)}, {C(0), C(0), C(-1)}},
    {{C(-7.5f), C(3.5f), L(1)}, {C(0), C(3), C(0)}, {C(1.5f), C(0), C(0)}, {C(0), C(0), C(-1)}},
    // The rest of the two signal boxes.
    {{C(7.5f), C(3.5f), L(1, 1)}, {C(0), C(3), C(0)}, {C(-1.5f), C(0), C(0)}, {C(0), C(0), C(1)}},
    {{C(6), C(3.5f), L(1, 1)}, {C(0), C(3), C(0)}, {C(0), C(0), C(-1)}, {C(-1), C(0), C(0)}},
    {{C(7.5f), C(3.5f), L(1)}, {C(0), C(3), C(0)}, {C(0), C(0), C(1)}, {C(1), C(0), C(0)}},
    {{C(6), C(6.5f), L(1)}, {C(0), C(0), C(1)}, {C(1.5f), C(0), C(0)}, {C(0), C(1), C(0)}},
    {{C(-6), C(3.5f), L(1, 1)}, {C(0), C(3), C(0)}, {C(-1.5f), C(0), C(0)}, {C(0), C(0), C(1)}},
    {{C(-7.5f), C(3.5f), L(1, 1)}, {C(0), C(3), C(0)}, {C(0), C(0), C(-1)}, {C(-1), C(0), C(0)}},
    {{C(-6), C(3.5f), L(1)}, {C(0), C(3), C(0)}, {C(0), C(0), C(1)}, {C(1), C(0), C(0)}},
    {{C(-7.5f), C(6.5f), L(1)}, {C(0), C(0), C(1)}, {C(1.5f), C(0), C(0)}, {C(0), C(1), C(0)}},
}};

// Indexed by Group, and each run starts where the one before ends: 0 + 2 = 2, 2 + 12 = 14, up to
// 20 + 8 = 28, which is kRectangleCount. A row added to a group moves the start of each later one.
constexpr std::array<GroupRange, kGroupCount> kGroups = {{{0, 2}, {2, 12}, {14, 4}, {18, 2}, {20, 8}}};

}  // namespace

const std::array<Rectangle, kRectangleCount>& PlatformRectangles() { return kRectangles; }
const std::array<GroupRange, kGroupCount>& PlatformGroups() { return kGroups; }

}  // namespace StationTables
