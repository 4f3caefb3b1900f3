#pragma once
// CBounds: an axis-aligned box, created empty and grown point by point.

#include <limits>

#include "platform/gfx/D3DX8Math.h"

class CBounds {
 public:
  // Grows the box to hold p.
  void Extend(const D3DXVECTOR3& p);

  D3DXVECTOR3 m_min{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                    std::numeric_limits<float>::infinity()};
  D3DXVECTOR3 m_max{-std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()};
};
