// The constant rotations of the four map directions, all about y.
#include "render/DirectionTables.h"

namespace direction_tables {

// Entry d turns by (d - 1) * 90 degrees, so direction 1 is the identity. The rows suit row
// vectors: entry 0 sends +x to +z.
constexpr D3DXMATRIX kMatrices[4] = {
    {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f},
    {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f},
    {0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f},
    {-1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f},
};

// The same turns in the same order, as x, y, z, w.
constexpr D3DXQUATERNION kQuaternions[4] = {
    {0.0f, -0.70710677f, 0.0f, 0.70710677f},
    {0.0f, 0.0f, 0.0f, 1.0f},
    {0.0f, 0.70710677f, 0.0f, 0.70710677f},
    {0.0f, 1.0f, 0.0f, 0.0f},
};

}  // namespace direction_tables
