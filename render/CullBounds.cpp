/*
 * Decides which primitive groups may be seen and how far away they sort. SetProjection turns the
 * field of view and viewport into a projection and side planes through the eye; IsSphereVisible
 * brings a centre to view space and tests it against them. The bounds classes first use the
 * world-space eye data, and spheres then go on to the view-space test, so the camera's matrices,
 * eye and eye plane must be current before any query.
 */
#include "render/CullBounds.h"

#include <cmath>

CCullCamera::CCullCamera() {
  D3DXMatrixIdentity(&m_projection);
  D3DXMatrixIdentity(&m_view);
  D3DXMatrixIdentity(&m_world);
  D3DXMatrixIdentity(&m_worldView);
  // With zero planes the side tests reduce to -30 > radius, so they reject no sphere until
  // SetProjection has run.
  for (D3DXPLANE& plane : m_sidePlanes) plane = D3DXPLANE(0.0f, 0.0f, 0.0f, 0.0f);
}

void CCullCamera::SetProjection(float width, float height) {
  const float aspect = (width > 0.0f && height > 0.0f) ? width / height : 1.0f;
  D3DXMatrixPerspectiveFovLH(&m_projection, m_fieldOfView, aspect, kProjectionNear, m_projectionFar);

  // The far rectangle's corners; each side plane passes through the eye and two of them, taken
  // in the order that makes its normal point out of the view volume.
  const float t = std::tan(m_fieldOfView * 0.5f);
  const float far = m_projectionFar;
  // At 45 degrees, far 4000 and 800 x 600, t is 0.4142, y about 1657 and x about 2209.
  const float x = far * aspect * t, y = far * t;
  const D3DXVECTOR3 eye(0.0f, 0.0f, 0.0f);
  const D3DXVECTOR3 bottomLeft(-x, -y, far), topLeft(-x, y, far);
  const D3DXVECTOR3 topRight(x, y, far), bottomRight(x, -y, far);
  D3DXPlaneFromPoints(&m_sidePlanes[0], &eye, &bottomLeft, &topLeft);
  D3DXPlaneFromPoints(&m_sidePlanes[1], &eye, &topRight, &bottomRight);
  D3DXPlaneFromPoints(&m_sidePlanes[2], &eye, &topLeft, &topRight);
  D3DXPlaneFromPoints(&m_sidePlanes[3], &eye, &bottomRight, &bottomLeft);
}

int CCullCamera::IsSphereVisible(const D3DXVECTOR3& centre, float radius) const {
  D3DXVECTOR3 p;
  // Only the centre is transformed, so the radius fits view space only while m_worldView does not
  // scale.
  D3DXVec3TransformCoord(&p, &centre, &m_worldView);
  if (m_distanceCull && D3DXVec3Length(&p) - radius > m_cullDistance) return 0;
  // With a margin of 30, a sphere of radius 10 is kept from z = -39 to z = 2040.
  if (p.z + radius + kMargin < kNearLimit) return 0;
  if (p.z - radius - kMargin > kFarLimit) return 0;
  // The side planes pass through the eye (d = 0); left and right lie in x and z only, top and
  // bottom in y and z only.
  for (int i = 0; i < 2; ++i) {
    // The normals have unit length, so this is a distance: in a square 45 degree view, (-200, 0,
    // 100) lies about 146 outside the left plane, and radius 100 is rejected but 120 kept.
    const D3DXPLANE& plane = m_sidePlanes[i];
    if (plane.a * p.x + plane.c * p.z - kMargin > radius) return 0;
  }
  for (int i = 2; i < 4; ++i) {
    const D3DXPLANE& plane = m_sidePlanes[i];
    if (plane.b * p.y + plane.c * p.z - kMargin > radius) return 0;
  }
  return 1;
}

// ---- Quad -----------------------------------------------------------------------------------

CQuadBounds::CQuadBounds(const D3DXVECTOR3& corner0, const D3DXVECTOR3& corner1,
                         const D3DXVECTOR3& corner2, const D3DXVECTOR3& corner3,
                         const D3DXVECTOR3& normal)
    : m_corners{corner0, corner1, corner2, corner3} {
  // Only the sign of this plane's result is used, so the normal's direction matters but not its
  // length.
  D3DXPlaneFromPointNormal(&m_plane, &corner0, &normal);
}

int CQuadBounds::IsVisible(const CCullCamera& camera) const {
  if (D3DXPlaneDotCoord(&m_plane, &camera.m_eye) < 0.0f) return 0;  // seen from behind
  // If all four corners are behind the eye plane, so is the whole quad. Side planes and distance
  // are not tested.
  for (const D3DXVECTOR3& corner : m_corners)
    if (D3DXPlaneDotCoord(&camera.m_eyePlane, &corner) >= 0.0f) return 1;
  return 0;
}

// Quads have no real sort key; all of them tie at 0.
float CQuadBounds::Distance(const D3DXVECTOR3&) const { return 0.0f; }

int CQuadBounds::GetBillboardPosition(D3DXVECTOR3*) const { return 0; }

// ---- Sphere ---------------------------------------------------------------------------------

CSphereBounds::CSphereBounds(float x, float y, float z, float radius)
    : m_centre(x, y, z), m_radius(radius) {}

CSphereBounds::CSphereBounds(const D3DXVECTOR3* points, size_t count)
    : m_centre(0.0f, 0.0f, 0.0f), m_radius(0.0f) {
  // This format tells D3DX that positions lie packed, 12 bytes apart.
  constexpr uint32_t kPositionOnly = 0x002;  // D3DFVF_XYZ
  if (!points || count == 0 || count > UINT32_MAX) return;
  D3DXComputeBoundingSphere(points, uint32_t(count), kPositionOnly, &m_centre, &m_radius);
}

int CSphereBounds::IsVisible(const CCullCamera& camera) const {
  // The sphere's point farthest along the view: behind the eye, all of it is.
  const D3DXVECTOR3 farthest = m_centre + camera.m_viewDirection * m_radius;
  // World-space test on m_centre, which IsSphereVisible takes as model space; the two agree while
  // m_world is the identity.
  if (D3DXPlaneDotCoord(&camera.m_eyePlane, &farthest) < 0.0f) return 0;
  return camera.IsSphereVisible(m_centre, m_radius);
}

float CSphereBounds::Distance(const D3DXVECTOR3& point) const {
  // Measured to the centre; the radius plays no part.
  const D3DXVECTOR3 d = m_centre - point;
  return D3DXVec3Length(&d);
}

int CSphereBounds::GetBillboardPosition(D3DXVECTOR3*) const { return 0; }

// ---- Billboard ------------------------------------------------------------------------------

CBillboardBounds::CBillboardBounds(float x, float y, float z, float radius, float positionX,
                                   float positionY, float positionZ)
    : CSphereBounds(x, y, z, radius), m_position(positionX, positionY, positionZ) {}

// Visibility and sort distance still come from the inherited sphere, not from m_position.
int CBillboardBounds::GetBillboardPosition(D3DXVECTOR3* out) const {
  *out = m_position;
  return 1;
}
