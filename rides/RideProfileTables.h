#pragma once
// The fixed numbers of the track profiles: the tunnel's square tube, the patterns that join rings
// of boxes, the beam strip and the mine train's tie.

#include <cstdint>

#include "render/SceneVertex.h"

namespace rideprofiles {

// The tunnel tube: eight vertices, two per side so that each side is flat-shaded, normals inward.
extern const SceneVertex kTunnelRing[8];
// Joins each pair (2k, 2k + 1) of an eight-vertex ring with the same pair of the next ring.
extern const std::uint16_t kFlatQuads[24];
// Joins a four-corner ring to the next ring with shared corner normals.
extern const std::uint16_t kSmoothQuads[24];
// The beam's vertices before normalising: position (x, y, z) and normal (x, y, z), with w and h
// the beam's half width and half height as factors and the length as factor of y.
struct BeamCorner {
  float wx, lengthY, hz;  // position = (wx * w, lengthY * length, hz * h)
  float nx, ny, nz;
};
extern const BeamCorner kBeamCorners[8];
// Wraps the beam's four long faces.
extern const std::uint16_t kBeamStrip[10];
// The mine train's tie: a box 9 wide, 0.3 high and 1 deep, as positions only.
extern const D3DXVECTOR3 kTiePositions[8];
// Two strips of eight: the tie's six faces.
extern const std::uint16_t kTieStrips[16];
// Ties every 8/3 units.
inline constexpr float kTieSpacing = 2.6666667f;

}  // namespace rideprofiles
