/*
 * Keeps a mine train's path unraised, replacing CRide's default offset of 2.
 */
#include "rides/MineTrainRide.h"

CMineTrainRide::CMineTrainRide(CD3DView* view, CRideRecord* record) : CRide(view, record) {
  m_heightOffset = 0.0f;
  m_poweredSpeed = 0.0f;
  m_classCode = 2;
}
