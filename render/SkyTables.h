#pragma once

#include <array>

// The sky cube: half-size 3 around the eye, four vertices a face with outward normals, drawn
// from inside.
namespace SkyTables {

struct SkyVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

constexpr int kFaceCount = 6;
constexpr int kSkyMaterial = 65;

// Texture slot of each face: front (+z), back (-z), left (-x), right (+x), top (+y), bottom (-y).
const std::array<int, kFaceCount>& FaceSlots();
// 24 vertices, face k at 4k to 4k + 3.
const std::array<SkyVertex, 4 * kFaceCount>& Vertices();

} // namespace SkyTables
