/*
 * Supplies the constant rows from which track paths take their pivots and arcs, with no logic of
 * its own. The header's extern declarations must come first: they give these constexpr arrays
 * external linkage, without which other source files could not link to them.
 */
#include "track/TelPathTables.h"

namespace telpath {

// Pitches 60 and -60 each occur twice, so a lookup must also compare `vertical`. Negating the
// pitch negates angle and cy but keeps cz.
constexpr SToSPivot kSToSPivots[8] = {
    // startPitch, vertical, angle (degrees), cy, cz
    {25, false, 36.8698f, -31.0f, 15.0f},    // 7, 72, 145
    {60, false, -36.8698f, 15.0f, -31.0f},   // 8, 73, 146
    {-25, false, -36.8698f, 31.0f, 15.0f},   // 13, 78, 151
    {-60, false, 36.8698f, -15.0f, -31.0f},  // 14, 79, 152
    {60, true, 22.0f, -35.0f, 70.0f},        // 128
    {-60, true, -22.0f, 35.0f, 70.0f},       // 131
    {-90, true, 22.0f, 0.0f, -63.0f},        // 129
    {90, true, -22.0f, 0.0f, -63.0f},        // 130
};

constexpr DiagArc kDiagArcs[4] = {
    {133, 137, 0.25f, 58.0f, 0.0f},
    {134, 138, -0.25f, -58.0f, 0.0f},
    {135, 139, 0.25f, 39.0f, -39.0f},
    {136, 140, -0.25f, -39.0f, 39.0f},
};

// FToSLong has rows for 60 and -60 only.
constexpr VerticalArcPivot kVerticalArcPivots[12] = {
    {ArcFamily::FToS, true, 25, 28.0f, -16.0f},
    {ArcFamily::FToS, true, -25, -28.0f, -16.0f},
    {ArcFamily::FToS, true, 60, 4.5f, -16.0f},
    {ArcFamily::FToS, true, -60, -4.5f, -16.0f},
    {ArcFamily::FToS, false, 25, -34.1f, 0.0f},
    {ArcFamily::FToS, false, -25, 34.1f, 0.0f},
    {ArcFamily::FToS, false, 60, -16.5f, 0.0f},
    {ArcFamily::FToS, false, -60, 16.5f, 0.0f},
    {ArcFamily::FToSLong, true, 60, 30.0f, -68.0f},
    {ArcFamily::FToSLong, true, -60, -30.0f, -68.0f},
    {ArcFamily::FToSLong, false, 60, -68.0f, 0.0f},
    {ArcFamily::FToSLong, false, -60, 68.0f, 0.0f},
};

// The climbing half loop's cut falls at theta = 1.0660144 + 15 * 0.1383719, about pi, so its last
// node has y = 40 + 20 = 60.
constexpr LoopArc kLoopArcs[3] = {
    {21, 81.7f, -42.9f, 92.3f, 0.4636485f, 0.0233874f, 78.0f},
    {32, 40.0f, 16.0f, 20.0f, 1.0660144f, 0.1383719f, 64.0f},
    {20, 81.7f, 74.9f, 92.3f, 5.3776217f, 0.0220785f, 78.0f},
};

// With a equal to r and theta starting at 0, the first node falls on y = z = 0.
constexpr LoopArc kDescendingHalfLoopArcs[2] = {
    {17, -20.0f, 0.0f, -20.0f, 0.0f, -0.1302324f, 0.0f},
    {20, 21.7f, -59.12f, -92.3f, -2.2360287f, -0.0220785f, 0.0f},
};

// The second arc also ends at pi: 1.1704178 + 27 * 0.0730065.
constexpr LoopArc kLargeHalfLoopClimbArcs[2] = {
    {28, 125.086f, -55.4356f, 136.639f, 0.5415757f, 0.0214863f, 56.0f},
    {28, 84.0f, 32.0f, 40.1806f, 1.1704178f, 0.0730065f, 56.0f},
};

constexpr LoopArc kLargeHalfLoopDescentArcs[2] = {
    {28, -40.1806f, 0.0f, -40.1806f, 0.0f, -0.0730065f, 56.0f},
    {28, 1.0f, -87.3f, -136.639f, -2.0215411f, -0.023139f, 56.0f},
};

}  // namespace telpath
