/*
 * Does the camera's geometry on values that the callers own: position, orientation and field of
 * view are passed in, and nothing is kept between calls. Orientations are quaternions, turned into
 * a rotation matrix and applied to a fixed vector to get a direction. Angles are in radians, and y
 * is the height.
 */
#include "app/view/Camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// maxY limits z, not y. With maxX = 100, x may run from 16 to 1616. Neither maximum may be
// negative, because std::clamp needs a lower bound that does not exceed the upper one.
void ClampCamera(D3DXVECTOR3& pos, int maxX, int maxY) {
    pos.x = std::clamp(pos.x, 16.0f, static_cast<float>((maxX + 1) * 16));
    pos.z = std::clamp(pos.z, 16.0f, static_cast<float>((maxY + 1) * 16));
    pos.y = std::clamp(pos.y, 0.0f, 512.0f);
}

D3DXVECTOR3 FreeCameraOffset(const D3DXVECTOR3& viewDir, const D3DXVECTOR3& offset) {
    // acos gives only 0 to pi, so the sign of x chooses the side. Looking along -x gives -pi / 2,
    // and (0, 0, 16) becomes (-16, 0, 0). The clamp keeps a rounding error just past 1 from
    // yielding NaN.
    float a = std::acos(std::clamp(viewDir.z, -1.0f, 1.0f));
    if (viewDir.x < 0.0f)
        a = -a;
    D3DXMATRIX turn;
    D3DXMatrixRotationY(&turn, a);
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &offset, &turn);
    return out;
}

static D3DXVECTOR3 Turn(const D3DXQUATERNION& orientation, const D3DXVECTOR3& v) {
    D3DXMATRIX rotation;
    D3DXMatrixRotationQuaternion(&rotation, &orientation);
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &v, &rotation);
    return out;
}

D3DXVECTOR3 ViewDirection(const D3DXQUATERNION& orientation) {
    D3DXVECTOR3 d = Turn(orientation, D3DXVECTOR3(0.001f, 0.001f, 1.0f));
    D3DXVECTOR3 out;
    D3DXVec3Normalize(&out, &d);
    return out;
}

D3DXMATRIX BillboardMatrix(const D3DXQUATERNION& orientation) {
    const D3DXVECTOR3 d = Turn(orientation, D3DXVECTOR3(0.001f, 0.001f, -1.0f));
    constexpr float halfPi = std::numbers::pi_v<float> / 2.0f;
    D3DXMATRIX m;
    // atan covers only half a turn, so the sign of d.x selects the other half. An x of exactly 0
    // would divide by zero and gets the identity instead.
    if (d.x > 0.0f)
        D3DXMatrixRotationY(&m, halfPi - std::atan(d.z / d.x));
    else if (d.x < 0.0f)
        D3DXMatrixRotationY(&m, -std::atan(d.z / d.x) - halfPi);
    else
        D3DXMatrixIdentity(&m);
    return m;
}

void QuatToYawPitchRoll(const D3DXQUATERNION& q, float& yaw, float& pitch, float& roll) {
    D3DXQUATERNION n;
    D3DXQuaternionNormalize(&n, &q);
    const float x = n.x, y = n.y, z = n.z, w = n.w;
    yaw = std::atan2(2.0f * (x * y + z * w), w * w + x * x - y * y - z * z);
    pitch = std::asin(std::clamp(-2.0f * (x * z - y * w), -1.0f, 1.0f));
    roll = std::atan2(2.0f * (x * w + y * z), w * w - x * x - y * y + z * z);
}

bool ZoomIn(float& fieldOfView) {
    // Tested before subtracting, so the angle stays above 0: from pi / 4 seven steps lead to about
    // 0.085 and the eighth is refused.
    if (fieldOfView <= kZoomStep)
        return false;
    fieldOfView -= kZoomStep;
    return true;
}

bool ZoomOut(float& fieldOfView) {
    if (fieldOfView + kZoomStep >= std::numbers::pi_v<float>)
        return false;
    fieldOfView += kZoomStep;
    return true;
}

float WrapAngle(float angle) {
    constexpr float pi = std::numbers::pi_v<float>;
    // One correction is enough within 3 pi of zero: 190 degrees becomes -170.
    if (angle > pi)
        angle -= 2.0f * pi;
    else if (angle < -pi)
        angle += 2.0f * pi;
    return angle;
}
