#pragma once
// CMineTrainSupports: the mine train's wooden trestles. Its build walks the ride's circuit and,
// under every piece above ground that does not run diagonally, stands trestle segments at the
// centres of the piece's footprint tiles, from the ground up to the track: small segments under
// straight track (their top following the slope to the next piece), L-shaped corner segments under
// curves. Everything goes into the view's transparent batch; the track mesh places no columns.

#include <cstddef>

#include "scene/SupportSet.h"

// One trestle segment of a curve's pattern: the centre of a footprint tile in the piece's frame
// (x sideways, z forward), the segment shape, its mirror image and the quarter turns added to the
// piece's direction to turn it.
struct TrestleEntry {
  float x, z;
  bool large;
  int corner;
  int turn;
};

// The segments under a curve of this forward and lateral displacement: the entries and their
// count, or a count of 0 for a curve that gets no trestles.
struct TrestlePattern {
  const TrestleEntry* entries = nullptr;
  std::size_t count = 0;
};
TrestlePattern FindTrestlePattern(int forward, int lateral);

class CMineTrainSupports : public CSupportSet {
 public:
  CMineTrainSupports();
  void Build(const SupportContext& owner, const SupportedRide* ride) override;
};
