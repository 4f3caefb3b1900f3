#pragma once
// CInvertedRide: the inverted roller coaster (ride type 3), whose cars hang below track that runs
// 14 above the stored height.

#include "rides/Ride.h"

class CInvertedRide : public CRide {
 public:
  static constexpr const char* kClassName = "CInvertedRide";

  CInvertedRide(CD3DView* view, CRideRecord* record);
  const char* GetClassName() const override { return kClassName; }
  // The spine box, two rails and braces every 4 units below the path.
  void BuildCrossSections() override;
  // Walkways 8 wide whatever the caller asks, so that they cover the whole tile.
  void BuildStations(float walkwayWidth) override;
};
