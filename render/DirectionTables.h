#pragma once

#include "platform/gfx/D3DX8Math.h"

// Rotation about y of each map direction 0 to 3, as matrices and as quaternions.
namespace direction_tables {
extern const D3DXMATRIX kMatrices[4];
extern const D3DXQUATERNION kQuaternions[4];
}  // namespace direction_tables
