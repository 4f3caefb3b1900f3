/*
 * Compares D3DX vectors, matrices and quaternions within a tolerance and builds small matrix
 * results for the tests. The comparisons return a gtest AssertionResult, so a failed EXPECT_TRUE
 * prints the values that differ. The tolerance is absolute and applies to each component
 * separately; 0 demands equal values.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "platform/gfx/D3DX8Math.h"

namespace mathtest {

constexpr float kPi = 3.14159265358979f;

inline ::testing::AssertionResult Near(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float tol = 1e-5f) {
  // A NaN in any component makes its comparison false, so it ends in failure.
  if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                       << ", " << b.y << ", " << b.z << ")";
}

inline ::testing::AssertionResult Near(const D3DXMATRIX& a, const D3DXMATRIX& b, float tol = 1e-5f) {
  // Stops at the first element out of tolerance. The negated <= also catches NaN, which a plain >
  // would let through.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (!(std::fabs(a.m[i][j] - b.m[i][j]) <= tol))
        return ::testing::AssertionFailure() << "element [" << i << "][" << j << "]: " << a.m[i][j]
                                             << " vs " << b.m[i][j];
  return ::testing::AssertionSuccess();
}

// Equal as rotations: q and -q are the same rotation.
inline ::testing::AssertionResult SameRotation(const D3DXQUATERNION& a, const D3DXQUATERNION& b,
                                               float tol = 1e-5f) {
  auto close = [tol](const D3DXQUATERNION& p, const D3DXQUATERNION& q) {
    return std::fabs(p.x - q.x) <= tol && std::fabs(p.y - q.y) <= tol && std::fabs(p.z - q.z) <= tol &&
           std::fabs(p.w - q.w) <= tol;
  };
  // Negating all four components keeps the rotation, so (0, 0, 0, 1) matches (0, 0, 0, -1).
  if (close(a, b) || close(a, -b)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w
                                       << ") vs (" << b.x << ", " << b.y << ", " << b.z << ", " << b.w
                                       << ")";
}

inline D3DXVECTOR3 Apply(const D3DXMATRIX& m, const D3DXVECTOR3& p) {
  D3DXVECTOR3 r;
  // Treats p as a point with w = 1 and divides by the resulting w, so translation counts.
  D3DXVec3TransformCoord(&r, &p, &m);
  return r;
}

inline D3DXMATRIX IdentityMatrix() {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  return m;
}

inline bool AllFinite(const D3DXMATRIX& m) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (!std::isfinite(m.m[i][j])) return false;
  return true;
}

}  // namespace mathtest
