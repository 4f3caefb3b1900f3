#include "rides/InvertedRide.h"

#include <memory>

#include "scene/SupportColumn.h"

CInvertedRide::CInvertedRide(CD3DView* view, CRideRecord* record) : CRide(view, record) {
  m_heightOffset = 14.0f;
  m_poweredSpeed = 0.0f;
  // A box column beside every support point with an arm over the track.
  m_pSupports = std::make_unique<CInvertedSupportColumn>(1.0f, 1.0f, 1.0f);
  m_classCode = 1;
}
