#include "edition1/E1TrackClasses.h"

namespace {
constexpr double kMph = 1.46666;  // ft/s in one mile per hour
// The share of its speed that a train deep in the brake's first half loses per train step.
constexpr double kBrakeShare = 0.029411765;
}  // namespace

// The brake's pull is the train's speed times the share per step, scaled by how far the train is
// into the first half. Taken as a change of speed per step it never reverses the train, whatever
// the step's length.
double CE1TelDropBrake::ExtraAcceleration(float& speed, float, float distance, int, float length) const {
  const double half = 0.5 * length;
  if (!(half > 0.0) || distance >= half) return 0.0;
  // Compared as the float it is set to, so that a train held at walking pace stays held.
  if (speed <= static_cast<float>(kMph)) {
    speed = static_cast<float>(kMph);
    return 0.0;
  }
  return -(speed * kBrakeShare) * (distance / half);
}

PathNode* CE1TelSBend::BuildPath(int* count, float railOffset, bool noBank, bool) {
  return CTelSBend::BuildPath(count, railOffset, noBank, false);
}
