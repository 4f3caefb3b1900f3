/*
 * Raises an inverted ride's path by 14 instead of CRide's default 2.
 */
#include "rides/InvertedRide.h"

CInvertedRide::CInvertedRide(CD3DView* view, CRideRecord* record) : CRide(view, record) {
  m_heightOffset = 14.0f;
  m_poweredSpeed = 0.0f;
  m_classCode = 1;
}
