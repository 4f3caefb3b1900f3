/*
 * Constant vertices and index patterns from which the ride classes build their cross sections. The
 * tunnel ring lies flat at z = 0, and the two quad patterns number the next ring's vertices
 * straight after the first ring's. Vertex order and index order belong together: changing one
 * alone flips or tears faces.
 */
#include "rides/RideProfileTables.h"

namespace rideprofiles {

namespace {
// The tunnel floor lies just below 0.1: this float is 0.09999990463...
constexpr float kFloor = 0x1.99998p-4f;
constexpr SceneVertex Ring(float x, float y, float nx, float ny, float u) {
  return SceneVertex{D3DXVECTOR3(x, y, 0.0f), D3DXVECTOR3(nx, ny, 0.0f), u, 0.0f};
}
}  // namespace

// Runs clockwise with x right and y up, the reverse of AddBoxSection's ring, so the same
// kFlatQuads faces inward here. The doubled vertices at a corner share their u.
const SceneVertex kTunnelRing[8] = {
    Ring(-7.9f, kFloor, 1.0f, 0.0f, 0.0f),  Ring(-7.9f, 15.9f, 1.0f, 0.0f, 1.0f),
    Ring(-7.9f, 15.9f, 0.0f, -1.0f, 1.0f),  Ring(7.9f, 15.9f, 0.0f, -1.0f, 0.0f),
    Ring(7.9f, 15.9f, -1.0f, 0.0f, 0.0f),   Ring(7.9f, kFloor, -1.0f, 0.0f, 1.0f),
    Ring(7.9f, kFloor, 0.0f, 1.0f, 1.0f),   Ring(-7.9f, kFloor, 0.0f, 1.0f, 0.0f),
};

const std::uint16_t kFlatQuads[24] = {0, 1, 8,  1, 9,  8,  2, 3, 10, 3, 11, 10,
                                      4, 5, 12, 5, 13, 12, 6, 7, 14, 7, 15, 14};

const std::uint16_t kSmoothQuads[24] = {1, 0, 5, 5, 0, 4, 2, 1, 6, 6, 1, 5,
                                        3, 2, 7, 7, 2, 6, 0, 3, 4, 4, 3, 7};

const BeamCorner kBeamCorners[8] = {
    {-1.0f, 0.0f, -1.0f, -1.0f, 0.0f, -1.0f}, {-1.0f, 1.0f, -1.0f, -1.0f, 0.0f, -1.0f},
    {1.0f, 0.0f, -1.0f, 1.0f, 0.0f, -1.0f},   {1.0f, 1.0f, -1.0f, 1.0f, 0.0f, -1.0f},
    {1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f},     {1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f},
    {-1.0f, 0.0f, 1.0f, -1.0f, 0.0f, 1.0f},   {-1.0f, 1.0f, 1.0f, -1.0f, 0.0f, 1.0f},
};

// Even corners lie at the beam's start, odd ones at its far end. Repeating 0 and 1 closes the
// loop: ten indices, eight triangles, with both ends left open.
const std::uint16_t kBeamStrip[10] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1};

const D3DXVECTOR3 kTiePositions[8] = {
    D3DXVECTOR3(-4.5f, 0.0f, 0.0f), D3DXVECTOR3(-4.5f, 0.3f, 0.0f), D3DXVECTOR3(4.5f, 0.3f, 0.0f),
    D3DXVECTOR3(4.5f, 0.0f, 0.0f),  D3DXVECTOR3(-4.5f, 0.0f, 1.0f), D3DXVECTOR3(-4.5f, 0.3f, 1.0f),
    D3DXVECTOR3(4.5f, 0.3f, 1.0f),  D3DXVECTOR3(4.5f, 0.0f, 1.0f),
};

// The first strip covers z = 0, the top and z = 1; the second the right side, the bottom and the
// left side.
const std::uint16_t kTieStrips[16] = {3, 0, 2, 1, 6, 5, 7, 4, 2, 6, 3, 7, 0, 4, 1, 5};

}  // namespace rideprofiles
