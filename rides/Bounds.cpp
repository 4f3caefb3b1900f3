#include "rides/Bounds.h"

void CBounds::Extend(const D3DXVECTOR3& p) {
  // Both tests for every point: the first point sets the minimum and the maximum alike.
  if (p.x < m_min.x) m_min.x = p.x;
  if (p.x > m_max.x) m_max.x = p.x;
  if (p.y < m_min.y) m_min.y = p.y;
  if (p.y > m_max.y) m_max.y = p.y;
  if (p.z < m_min.z) m_min.z = p.z;
  if (p.z > m_max.z) m_max.z = p.z;
}
