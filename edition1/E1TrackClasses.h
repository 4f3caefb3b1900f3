#pragma once
// The first edition's own drop brake and S-bend pieces.
#include "track/TelClasses.h"

// A drop brake that slows a train gradually over the first half of the piece: the deeper into
// that half, the harder it brakes; a train at walking pace (1 mph) or slower is held at it.
class CE1TelDropBrake : public CTelDropBrake {
  QV_TEL_CLASS(CE1TelDropBrake)
 public:
  using CTelDropBrake::CTelDropBrake;
  double ExtraAcceleration(float& speed, float dt, float distance, int speedSetting,
                           float length) const override;
};

// An S-bend whose path is the same for an inverted ride: its nodes never turn upside down.
class CE1TelSBend : public CTelSBend {
  QV_TEL_CLASS(CE1TelSBend)
 public:
  using CTelSBend::CTelSBend;
  PathNode* BuildPath(int* count, float railOffset, bool noBank, bool inverted) override;
};
