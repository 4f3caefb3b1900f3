// The speed changes that brakes, boosters and drop brakes give a train.

#include "track/TelPhysics.h"

#include <cmath>

#include "app/core/MovakApp.h"
#include "track/TelClasses.h"

namespace {

constexpr float kDefaultBoostAcceleration = 22.5f;
constexpr double kMph = 1.46666;              // ft/s in one mile per hour
constexpr double kSpeedLimitStep = 3.299985;  // ft/s per half step of a piece's speed setting

// Speed limit of a brake or booster with speed setting k.
double SpeedLimit(int k) { return (2 * k + 2) * kSpeedLimitStep; }

}  // namespace

float TelBoostAcceleration() {
  return theApp.GetProfileFloat("BoostAcceleration", kDefaultBoostAcceleration, "Physics");
}

// Slows the train toward the limit, harder the further it has run into the piece; a train running
// backwards is slowed toward -limit the same way.
double CTelBrake::ExtraAcceleration(float& speed, float, float distance, int speedSetting,
                                    float length) const {
  const double v = speed;
  const double excess = std::fabs(v) - SpeedLimit(speedSetting);
  if (excess <= 0.0) return 0.0;
  const double sign = v > 0.0 ? 1.0 : -1.0;
  return -sign * (distance / length) * excess;
}

// Without a speed setting the booster pushes forward at a constant rate, whatever the train's
// speed or direction; with one it raises a forward-running train toward the setting's limit.
double CTelBoost::ExtraAcceleration(float& speed, float dt, float distance, int speedSetting,
                                    float length) const {
  if (speedSetting == 0) return TelBoostAcceleration() * dt * kMph;
  const double v = speed;
  if (v < 0.0) return 0.0;
  const double shortfall = SpeedLimit(speedSetting) - std::fabs(v);
  if (shortfall <= 0.0) return 0.0;
  return (distance / length) * shortfall;
}

// Over the first half of the piece the drop brake holds the train at walking pace (1 mph).
double CTelDropBrake::ExtraAcceleration(float& speed, float, float distance, int,
                                        float length) const {
  if (distance >= 0.5 * length) return 0.0;
  if (speed <= kMph) {
    speed = static_cast<float>(kMph);
    return 0.0;
  }
  return -(speed - kMph);
}
