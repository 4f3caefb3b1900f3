// The camera: its limits over the map, the free camera's moves along the view's heading, the zoom
// bounds and the angles of the view orientation.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app/view/Camera.h"

// All angles here are in radians. Half a turn is both the upper bound of the zoom and the point
// where WrapAngle folds an angle over.
constexpr float kPi = std::numbers::pi_v<float>;

// The limits come from the last cell indices in steps of 16: x runs from 16 to (127 + 1) * 16 =
// 2048, z from 16 to (63 + 1) * 16 = 1024, and height from 0 to 512. The last row shows that the
// bounds are inclusive.
TEST(Camera, LimitsKeepTheCameraOverTheMap) {
    struct Case {
        D3DXVECTOR3 in, out;
    } cases[] = {
        {{100.0f, 50.0f, 200.0f}, {100.0f, 50.0f, 200.0f}},
        {{-5.0f, -1.0f, 0.0f}, {16.0f, 0.0f, 16.0f}},
        {{5000.0f, 900.0f, 5000.0f}, {2048.0f, 512.0f, 1024.0f}},  // map 128 x 64: maxX 127, maxY 63
        {{16.0f, 0.0f, 1024.0f}, {16.0f, 0.0f, 1024.0f}},
    };
    for (const Case& c : cases) {
        // ClampCamera changes its argument in place, so it works on a copy.
        D3DXVECTOR3 p = c.in;
        ClampCamera(p, 127, 63);
        EXPECT_FLOAT_EQ(p.x, c.out.x);
        EXPECT_FLOAT_EQ(p.y, c.out.y);
        EXPECT_FLOAT_EQ(p.z, c.out.z);
    }
}

// The offset is relative to the view: z goes along the heading, x to the side, y straight up.
// Looking along +x, a left move of -16 therefore ends up as +16 in z.
TEST(Camera, FreeMovesFollowTheViewHeading) {
    struct Case {
        const char* what;
        D3DXVECTOR3 dir, offset, moved;
    } cases[] = {
        {"up looking +z", {0, 0, 1}, {0, 0, 16}, {0, 0, 16}},
        {"left looking +z", {0, 0, 1}, {-16, 0, 0}, {-16, 0, 0}},
        {"page up", {0, 0, 1}, {0, 8, 0}, {0, 8, 0}},
        {"up looking +x", {1, 0, 0}, {0, 0, 16}, {16, 0, 0}},
        {"left looking +x", {1, 0, 0}, {-16, 0, 0}, {0, 0, 16}},
        {"up looking -x", {-1, 0, 0}, {0, 0, 16}, {-16, 0, 0}},
        {"up looking -z", {0, 0, -1}, {0, 0, 16}, {0, 0, -16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const D3DXVECTOR3 m = FreeCameraOffset(c.dir, c.offset);
        EXPECT_NEAR(m.x, c.moved.x, 1e-4);
        EXPECT_NEAR(m.y, c.moved.y, 1e-4);
        EXPECT_NEAR(m.z, c.moved.z, 1e-4);
    }
}

TEST(Camera, ZoomBounds) {
    float fov = 0.15f;
    EXPECT_TRUE(ZoomIn(fov));
    EXPECT_NEAR(fov, 0.05f, 1e-6);
    EXPECT_FALSE(ZoomIn(fov));
    EXPECT_NEAR(fov, 0.05f, 1e-6);

    fov = kPi / 4.0f;
    int steps = 0;
    // Starting at 0.785, 23 steps of 0.1 reach 3.085; another would pass pi, so ZoomOut returns
    // false and ends the loop.
    while (ZoomOut(fov))
        ++steps;
    EXPECT_LT(fov, kPi);  // never mirrors
    EXPECT_GT(fov, kPi - kZoomStep);
    EXPECT_EQ(steps, 23);
    EXPECT_FALSE(ZoomOut(fov));
    EXPECT_TRUE(ZoomIn(fov));
}

TEST(Camera, ViewDirectionOfTheIdentityLooksAlongZ) {
    const D3DXVECTOR3 d = ViewDirection(D3DXQUATERNION(0, 0, 0, 1));
    // The direction is slightly off the z axis, so the checks after the quarter turn need wider
    // tolerances.
    EXPECT_NEAR(d.x, 0.001f, 1e-5);
    EXPECT_NEAR(d.z, 1.0f, 1e-5);
    EXPECT_NEAR(D3DXVec3Length(&d), 1.0f, 1e-5);

    D3DXQUATERNION turned;
    D3DXQuaternionRotationYawPitchRoll(&turned, kPi / 2.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 e = ViewDirection(turned);
    EXPECT_NEAR(e.x, 1.0f, 1e-3);
    EXPECT_NEAR(e.z, 0.0f, 1e-2);
}

TEST(Camera, YawPitchRollOfQuaternions) {
    // Starting from 9 exposes an output that is never written.
    float yaw = 9, pitch = 9, roll = 9;
    QuatToYawPitchRoll(D3DXQUATERNION(0, 0, 0, 1), yaw, pitch, roll);
    EXPECT_EQ(yaw, 0.0f);
    EXPECT_EQ(pitch, 0.0f);
    EXPECT_EQ(roll, 0.0f);
    // An unnormalised identity gives the same.
    QuatToYawPitchRoll(D3DXQUATERNION(0, 0, 0, 3), yaw, pitch, roll);
    EXPECT_EQ(yaw, 0.0f);
    EXPECT_EQ(pitch, 0.0f);
    EXPECT_EQ(roll, 0.0f);
}

TEST(Camera, AnglesWrapOnce) {
    EXPECT_FLOAT_EQ(WrapAngle(0.5f), 0.5f);
    // One full turn is taken off: about 3.64 becomes -2.64.
    EXPECT_NEAR(WrapAngle(kPi + 0.5f), -kPi + 0.5f, 1e-5);
    EXPECT_NEAR(WrapAngle(-kPi - 0.5f), kPi - 0.5f, 1e-5);
}

TEST(Camera, BillboardFacesTheCamera) {
    const D3DXMATRIX m = BillboardMatrix(D3DXQUATERNION(0, 0, 0, 1));
    // d = (0.001, 0.001, -1): a turn of pi/2 - atan(-1000), nearly pi.
    EXPECT_NEAR(std::fabs(m._11), 1.0f, 1e-3);
    // The turn is about the vertical axis only, so the billboard stays upright.
    EXPECT_NEAR(m._22, 1.0f, 1e-6);
}
