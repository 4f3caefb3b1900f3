/*
 * Replaces base defaults once CRide's constructor has run, such as the height offset of 2 by 0.
 */
#include "rides/MineTrainRide.h"

#include <memory>

#include "scene/MineTrainSupports.h"

CMineTrainRide::CMineTrainRide(CD3DView* view, CRideRecord* record) : CRide(view, record) {
  m_heightOffset = 0.0f;
  m_poweredSpeed = 0.0f;
  m_pSupports = std::make_unique<CMineTrainSupports>();
  m_classCode = 2;
}
