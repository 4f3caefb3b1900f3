#include <gtest/gtest.h>

#include <cmath>

#include "render/CullBounds.h"
#include "render/PointList.h"
#include "tests/render_math/MathTestUtil.h"

using namespace mathtest;

namespace {

// A camera at the origin looking along +z with identity world and view, projection for 640 x 480.
CCullCamera Camera() {
  CCullCamera camera;
  camera.SetProjection(640, 480);
  D3DXPlaneFromPointNormal(&camera.m_eyePlane, &camera.m_eye, &camera.m_viewDirection);
  return camera;
}

void LookFrom(CCullCamera& camera, D3DXVECTOR3 eye, D3DXVECTOR3 direction) {
  camera.m_eye = eye;
  camera.m_viewDirection = direction;
  D3DXPlaneFromPointNormal(&camera.m_eyePlane, &eye, &direction);
}

}  // namespace

TEST(CullCamera, SetProjectionBuildsTheMatrixAndOutwardSidePlanes) {
  CCullCamera camera = Camera();
  D3DXMATRIX expected;
  D3DXMatrixPerspectiveFovLH(&expected, kPi / 4, 640.0f / 480.0f, 1.0f, 4000.0f);
  EXPECT_TRUE(Near(camera.m_projection, expected, 1e-6f));

  const float t = std::tan(kPi / 8), x = 4000 * (4.0f / 3) * t, y = 4000 * t;
  const D3DXVECTOR3 farCorners[4][2] = {{{-x, -y, 4000}, {-x, y, 4000}},
                                        {{x, y, 4000}, {x, -y, 4000}},
                                        {{-x, y, 4000}, {x, y, 4000}},
                                        {{x, -y, 4000}, {-x, -y, 4000}}};
  const D3DXVECTOR3 inside(0, 0, 100);
  const D3DXVECTOR3 outside[4] = {{-1000, 0, 100}, {1000, 0, 100}, {0, 1000, 100}, {0, -1000, 100}};
  for (int i = 0; i < 4; ++i) {
    const D3DXPLANE& p = camera.m_sidePlanes[i];
    EXPECT_NEAR(p.a * p.a + p.b * p.b + p.c * p.c, 1.0f, 1e-6f) << i;
    EXPECT_EQ(p.d, 0.0f) << i;
    EXPECT_LT(p.c, 0.0f) << i;
    EXPECT_EQ(i < 2 ? p.b : p.a, 0.0f) << i;  // left and right in x, z; top and bottom in y, z
    for (const D3DXVECTOR3& corner : farCorners[i]) EXPECT_NEAR(D3DXPlaneDotCoord(&p, &corner), 0.0f, 1e-2f) << i;
    EXPECT_LT(D3DXPlaneDotCoord(&p, &inside), 0.0f) << i;
    EXPECT_GT(D3DXPlaneDotCoord(&p, &outside[i]), 0.0f) << i;
  }
}

TEST(CullCamera, SetProjectionWithoutAreaStaysFinite) {
  CCullCamera camera;
  camera.SetProjection(640, 0);
  EXPECT_TRUE(AllFinite(camera.m_projection));
  for (const D3DXPLANE& p : camera.m_sidePlanes)
    EXPECT_TRUE(std::isfinite(p.a) && std::isfinite(p.b) && std::isfinite(p.c));
}

TEST(CullCamera, SphereTestWithMarginNearFarSidesAndDistance) {
  // Boundaries at fov pi/4, aspect 4/3 and view depth 100, worked from the plane normals
  // (-1, 0, -a t) and (0, 1, -t) made unit, with a t = 0.5522847 and t = 0.4142136:
  // x = -(a t 100 + 30 sqrt(1 + (a t)^2)) = -89.4997, y = t 100 + 30 sqrt(1 + t^2) = 73.8931.
  struct Case {
    D3DXVECTOR3 centre;
    float radius;
    bool distanceCull;
    int visible;
  };
  const Case cases[] = {
      {{0, 0, -28}, 0, false, 1},      // behind the eye but within the margin
      {{0, 0, -29.5f}, 0, false, 0},
      {{0, 0, -40}, 11, false, 1},     // the radius reaches back
      {{0, 0, 2030}, 0, false, 1},     // the far limit, widened by the margin
      {{0, 0, 2030.5f}, 0, false, 0},
      {{0, 0, 2010.5f}, 10, false, 1},
      {{0, 0, 2010.5f}, 10, true, 0},  // farther than the cull distance
      {{0, 0, 2009.5f}, 10, true, 1},
      {{-89.4f, 0, 100}, 0, false, 1},
      {{-89.6f, 0, 100}, 0, false, 0},
      {{-89.6f, 0, 100}, 1, false, 1},
      {{89.4f, 0, 100}, 0, false, 1},
      {{89.6f, 0, 100}, 0, false, 0},
      {{0, 73.8f, 100}, 0, false, 1},
      {{0, 74.0f, 100}, 0, false, 0},
      {{0, -73.8f, 100}, 0, false, 1},
      {{0, -74.0f, 100}, 0, false, 0},
      {{-89.4f, 73.8f, 100}, 0, false, 1},  // each plane is tested on its own components
  };
  CCullCamera camera = Camera();
  for (const Case& c : cases) {
    camera.m_distanceCull = c.distanceCull ? 1 : 0;
    EXPECT_EQ(camera.IsSphereVisible(c.centre, c.radius), c.visible)
        << c.centre.x << ", " << c.centre.y << ", " << c.centre.z << " r " << c.radius;
  }
}

TEST(CullCamera, SphereCentreIsBroughtToViewSpaceByWorldView) {
  CCullCamera camera = Camera();
  D3DXMatrixTranslation(&camera.m_worldView, 0, 0, -100);
  EXPECT_EQ(camera.IsSphereVisible({0, 0, 72}, 0), 1);  // view depth -28
  EXPECT_EQ(camera.IsSphereVisible({0, 0, 70}, 0), 0);  // view depth -30
  EXPECT_EQ(camera.IsSphereVisible({0, 0, 2130}, 0), 1);
  EXPECT_EQ(camera.IsSphereVisible({0, 0, 2131}, 0), 0);
}

TEST(CullCamera, SidePlanesFollowTheFieldOfViewOnlyAtSetProjection) {
  CCullCamera camera = Camera();
  const D3DXVECTOR3 p(0, 100, 100);  // outside at pi/4, inside at pi/2
  EXPECT_EQ(camera.IsSphereVisible(p, 0), 0);
  camera.m_fieldOfView = kPi / 2;
  EXPECT_EQ(camera.IsSphereVisible(p, 0), 0);
  camera.SetProjection(640, 480);
  EXPECT_EQ(camera.IsSphereVisible(p, 0), 1);
  D3DXMATRIX expected;
  D3DXMatrixPerspectiveFovLH(&expected, kPi / 2, 640.0f / 480.0f, 1.0f, 4000.0f);
  EXPECT_TRUE(Near(camera.m_projection, expected, 1e-6f));
}

TEST(SphereBounds, RejectsSpheresBehindTheEyePlaneBeforeTheViewTest) {
  CCullCamera camera = Camera();
  const CSphereBounds behind(0, 0, -28, 0);
  EXPECT_EQ(camera.IsSphereVisible(behind.m_centre, behind.m_radius), 1);
  EXPECT_EQ(behind.IsVisible(camera), 0);
  // Its farthest point along the view reaches past the eye plane.
  EXPECT_NE(CSphereBounds(0, 0, -5, 6).IsVisible(camera), 0);
  EXPECT_NE(CSphereBounds(0, 0, 500, 1).IsVisible(camera), 0);
  EXPECT_EQ(CSphereBounds(0, 0, 2100, 1).IsVisible(camera), 0);  // the view test still applies

  // Looking along -x from (100, 0, 0): the eye plane turns with the view.
  LookFrom(camera, {100, 0, 0}, {-1, 0, 0});
  EXPECT_NE(CSphereBounds(0, 0, 500, 1).IsVisible(camera), 0);  // eye plane passed; view matrix is identity
  EXPECT_EQ(CSphereBounds(150, 0, 500, 10).IsVisible(camera), 0);
}

TEST(SphereBounds, DistanceBillboardAndPointListConstruction) {
  const CSphereBounds sphere(3, 4, 0, 2);
  EXPECT_EQ(sphere.Distance({0, 0, 0}), 5.0f);
  D3DXVECTOR3 out(7, 7, 7);
  EXPECT_EQ(sphere.GetBillboardPosition(&out), 0);
  EXPECT_TRUE(Near(out, {7, 7, 7}, 0.0f));

  const CBillboardBounds billboard(3, 4, 0, 2, 10, 20, 30);
  EXPECT_NE(billboard.GetBillboardPosition(&out), 0);
  EXPECT_TRUE(Near(out, {10, 20, 30}, 0.0f));
  EXPECT_EQ(billboard.Distance({0, 0, 0}), 5.0f);  // measured from the sphere's centre
  const CCullCamera camera = Camera();
  // The sphere, not the billboard position, decides visibility.
  EXPECT_NE(billboard.IsVisible(camera), 0);
  EXPECT_EQ(CBillboardBounds(0, 0, -10, 2, 0, 0, 50).IsVisible(camera), 0);
  EXPECT_NE(CBillboardBounds(0, 0, 50, 2, 0, 0, -50).IsVisible(camera), 0);

  // From a group's point list: the mean of the positions and the farthest distance from it.
  SceneVertex vs[4] = {};
  vs[0].position = D3DXVECTOR3(0, 0, 0);
  vs[1].position = D3DXVECTOR3(16, 0, 0);
  vs[2].position = D3DXVECTOR3(16, 0, 16);
  vs[3].position = D3DXVECTOR3(0, 8, 16);
  CPointList points;
  points.AddVertexPositions(vs, 4);
  const CSphereBounds fromList(points);
  EXPECT_TRUE(Near(fromList.m_centre, {8, 2, 8}));
  EXPECT_NEAR(fromList.m_radius, std::sqrt(64.0f + 36 + 64), 1e-5f);

  const CSphereBounds empty(nullptr, 0);
  EXPECT_TRUE(Near(empty.m_centre, {0, 0, 0}, 0.0f));
  EXPECT_EQ(empty.m_radius, 0.0f);
}

TEST(QuadBounds, OneSidedAndTestedAgainstTheEyePlaneOnly) {
  // A flat tile facing up, far off to the right of any frustum.
  const D3DXVECTOR3 c0(5000, 0, 0), c1(5016, 0, 0), c2(5016, 0, 16), c3(5000, 0, 16), up(0, 1, 0);
  const CQuadBounds quad(c0, c1, c2, c3, up);
  EXPECT_TRUE(quad.m_plane == D3DXPLANE(0, 1, 0, 0));
  CCullCamera camera = Camera();

  struct Case {
    D3DXVECTOR3 eye, direction;
    int visible;
  };
  const Case cases[] = {
      {{0, 10, -100}, {0, 0, 1}, 1},   // above, all corners in front
      {{0, -10, -100}, {0, 0, 1}, 0},  // below: one-sided
      {{0, 10, -100}, {0, 0, -1}, 0},  // above, looking away: all corners behind
      {{0, 10, 16}, {0, 0, 1}, 1},     // two corners on the eye plane count as in front
      {{0, 10, 16.5f}, {0, 0, 1}, 0},
      {{0, 0, -100}, {0, 0, 1}, 1},    // the eye in the quad's plane is not behind it
  };
  for (const Case& c : cases) {
    LookFrom(camera, c.eye, c.direction);
    EXPECT_EQ(quad.IsVisible(camera) != 0, c.visible != 0) << c.eye.y << " " << c.eye.z << " " << c.direction.z;
  }
  EXPECT_EQ(quad.Distance({1, 2, 3}), 0.0f);
  D3DXVECTOR3 out(1, 1, 1);
  EXPECT_EQ(quad.GetBillboardPosition(&out), 0);
  EXPECT_TRUE(Near(out, {1, 1, 1}, 0.0f));
}
