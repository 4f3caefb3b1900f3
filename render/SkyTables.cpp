/*
 * Supplies the constant vertices and texture slots of the sky cube by reference. Both tables use
 * the same face order, so a face's index selects its slot and its four vertices together.
 */
#include "render/SkyTables.h"

namespace SkyTables {

namespace {

// Indexed by face, so the order matters: face 0 uses slot 68, face 4 slot 66.
constexpr std::array<int, kFaceCount> kFaceSlots{68, 69, 70, 71, 66, 67};

// Each face's corners run round its edge, so vertices 0-1-2 and 0-2-3 form its two triangles.
constexpr std::array<SkyVertex, 4 * kFaceCount> kVertices{{
    // 0, +z: "skyboxfront"
    {3, 3, 3, 0, 0, 1, 1, 0},
    {-3, 3, 3, 0, 0, 1, 0, 0},
    {-3, -3, 3, 0, 0, 1, 0, 1},
    {3, -3, 3, 0, 0, 1, 1, 1},
    // 1, -z: "skyboxback"
    {3, 3, -3, 0, 0, -1, 0, 0},
    {3, -3, -3, 0, 0, -1, 0, 1},
    {-3, -3, -3, 0, 0, -1, 1, 1},
    {-3, 3, -3, 0, 0, -1, 1, 0},
    // 2, -x: "skyboxleft"
    {-3, 3, -3, -1, 0, 0, 0, 0},
    {-3, -3, -3, -1, 0, 0, 0, 1},
    {-3, -3, 3, -1, 0, 0, 1, 1},
    {-3, 3, 3, -1, 0, 0, 1, 0},
    // 3, +x: "skyboxright"
    {3, 3, -3, 1, 0, 0, 1, 0},
    {3, 3, 3, 1, 0, 0, 0, 0},
    {3, -3, 3, 1, 0, 0, 0, 1},
    {3, -3, -3, 1, 0, 0, 1, 1},
    // 4, +y: "skyboxtop"
    {3, 3, -3, 0, 1, 0, 1, 0},
    {-3, 3, -3, 0, 1, 0, 0, 0},
    {-3, 3, 3, 0, 1, 0, 0, 1},
    {3, 3, 3, 0, 1, 0, 1, 1},
    // 5, -y: "skyboxbottom"
    {3, -3, -3, 0, -1, 0, 1, 0},
    {3, -3, 3, 0, -1, 0, 0, 0},
    {-3, -3, 3, 0, -1, 0, 0, 1},
    {-3, -3, -3, 0, -1, 0, 1, 1},
}};

} // namespace

const std::array<int, kFaceCount>& FaceSlots()
{
    return kFaceSlots;
}

const std::array<SkyVertex, 4 * kFaceCount>& Vertices()
{
    return kVertices;
}

} // namespace SkyTables
