#pragma once
// CMineTrainRide: the mine train coaster (ride type 17), on unlit track at the stored height.

#include "rides/Ride.h"

class CMineTrainRide : public CRide {
 public:
  static constexpr const char* kClassName = "CMineTrainRide";

  CMineTrainRide(CD3DView* view, CRideRecord* record);
  const char* GetClassName() const override { return kClassName; }
  int IsTrackLit() const override { return 0; }
  // Two box rails and a tie every 8/3 units.
  void BuildCrossSections() override;
};
