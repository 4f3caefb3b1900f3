#pragma once

#include <cstddef>
#include <concepts>
#include <cstdint>

#include "platform/gfx/D3DX8Math.h"

// The camera data that culling reads: the 3D environment derives from this class, and the frame
// loop rewrites the matrices, the eye and the eye plane every frame before anything is drawn.
class CCullCamera {
public:
  // Widening of every visibility test, in world units.
  static constexpr float kMargin = 30.0f;
  // Near and far limits of the view-space sphere test; the far one lies well inside the
  // projection's far plane.
  static constexpr float kNearLimit = 1.0f;
  static constexpr float kFarLimit = 2000.0f;
  // Near and far planes of the projection.
  static constexpr float kProjectionNear = 1.0f;
  static constexpr float kProjectionFar = 4000.0f;

  CCullCamera();

  // Sets the projection matrix and the four side planes for a viewport of width x height pixels
  // with the current field of view. A viewport without area (a minimised window) is taken as
  // square, so that the projection stays finite.
  void SetProjection(float width, float height);

  // 1 when a sphere (centre in model space, brought to view space by m_worldView) may be seen,
  // else 0.
  int IsSphereVisible(const D3DXVECTOR3& centre, float radius) const;

  D3DXMATRIX m_projection;
  D3DXMATRIX m_view;
  D3DXMATRIX m_world;
  // m_world x m_view; callers that draw with another world matrix set this first.
  D3DXMATRIX m_worldView;
  // World space.
  D3DXVECTOR3 m_eye{0.0f, 0.0f, 0.0f};
  // World space, unit length.
  D3DXVECTOR3 m_viewDirection{0.0f, 0.0f, 1.0f};
  // View space, through the eye, normals pointing out of the view volume: left, right, top,
  // bottom.
  D3DXPLANE m_sidePlanes[4];
  // World space: through the eye, with the view direction as its normal.
  D3DXPLANE m_eyePlane{0.0f, 0.0f, 1.0f, 0.0f};
  // Vertical field of view in radians.
  float m_fieldOfView = 0.78539816f;
  // Nonzero: spheres farther than m_cullDistance are not drawn.
  uint32_t m_distanceCull = 0;
  float m_cullDistance = 2000.0f;
  // Far plane of the projection that SetProjection makes; the environment takes it from its
  // edition's profile.
  float m_projectionFar = kProjectionFar;
};

// The culling bounds of a primitive group: plain values after construction.
class CCullBounds {
public:
  virtual ~CCullBounds() = default;
  // Nonzero when the shape may be seen from the camera.
  virtual int IsVisible(const CCullCamera& camera) const = 0;
  // The alpha sort key: distance of the shape from the point.
  virtual float Distance(const D3DXVECTOR3& point) const = 0;
  // Nonzero for billboards, with the billboard position written to *out; otherwise 0 and *out
  // is left alone.
  virtual int GetBillboardPosition(D3DXVECTOR3* out) const = 0;
};

// A one-sided flat quad (terrain patches): seen only from the front of its plane and only while a
// corner is on or in front of the eye plane.
class CQuadBounds : public CCullBounds {
public:
  CQuadBounds(const D3DXVECTOR3& corner0, const D3DXVECTOR3& corner1, const D3DXVECTOR3& corner2,
              const D3DXVECTOR3& corner3, const D3DXVECTOR3& normal);

  int IsVisible(const CCullCamera& camera) const override;
  float Distance(const D3DXVECTOR3& point) const override;
  int GetBillboardPosition(D3DXVECTOR3* out) const override;

  D3DXVECTOR3 m_corners[4];
  // Through corner 0 with the normal given at construction.
  D3DXPLANE m_plane;
};

class CSphereBounds : public CCullBounds {
public:
  CSphereBounds(float x, float y, float z, float radius);
  // The bounding sphere of count positions (centre at their mean); a zero sphere at the origin
  // when there are none.
  CSphereBounds(const D3DXVECTOR3* points, size_t count);
  // The bounding sphere of a point list's positions.
  template <class PointList>
    requires requires(const PointList& list) {
      { list.GetData() } -> std::convertible_to<const D3DXVECTOR3*>;
      { list.GetSize() } -> std::convertible_to<size_t>;
    }
  explicit CSphereBounds(const PointList& list) : CSphereBounds(list.GetData(), list.GetSize()) {}

  int IsVisible(const CCullCamera& camera) const override;
  float Distance(const D3DXVECTOR3& point) const override;
  int GetBillboardPosition(D3DXVECTOR3* out) const override;

  D3DXVECTOR3 m_centre;
  float m_radius;
};

// A sprite's sphere with the point to which the sprite's local origin is moved when drawn.
class CBillboardBounds : public CSphereBounds {
public:
  CBillboardBounds(float x, float y, float z, float radius, float positionX, float positionY,
                   float positionZ);

  int GetBillboardPosition(D3DXVECTOR3* out) const override;

  D3DXVECTOR3 m_position;
};
