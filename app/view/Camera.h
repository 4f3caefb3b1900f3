#pragma once
// The ride view's camera: the limits that keep it over the park, the free camera's moves, the mouse
// angles, the zoom steps, and the directions derived from the view orientation.
#include "platform/gfx/D3DX8Math.h"

// Keeps x in [16, (maxX + 1) * 16], z in [16, (maxY + 1) * 16] and y in [0, 512].
void ClampCamera(D3DXVECTOR3& pos, int maxX, int maxY);

// The free camera's offset turned to the heading of viewDir (a unit vector): with the view looking
// along +z the offset is unchanged, so (0, 0, 16) moves forward and (-16, 0, 0) to the left.
D3DXVECTOR3 FreeCameraOffset(const D3DXVECTOR3& viewDir, const D3DXVECTOR3& offset);

// The unit view direction of an orientation: (0.001, 0.001, 1) turned by it, normalised.
D3DXVECTOR3 ViewDirection(const D3DXQUATERNION& orientation);

// The billboard rotation about the vertical axis for an orientation.
D3DXMATRIX BillboardMatrix(const D3DXQUATERNION& orientation);

// Yaw, pitch and roll of a quaternion (normalised first).
void QuatToYawPitchRoll(const D3DXQUATERNION& q, float& yaw, float& pitch, float& roll);

// The field of view starts at pi / 4 with each device. One zoom step is 0.1 radians. Zooming in
// stops once the field of view is 0.1 or less; zooming out stops below pi, so that the picture never
// turns inside out. Each returns whether the field of view changed.
constexpr float kZoomStep = 0.1f;
bool ZoomIn(float& fieldOfView);
bool ZoomOut(float& fieldOfView);

// An angle brought back into [-pi, pi] by adding or subtracting 2 pi once.
float WrapAngle(float angle);
