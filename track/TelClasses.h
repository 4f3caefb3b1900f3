#pragma once
// The 34 classes of track piece types, one per geometry kind. Each class keeps the data of CTel
// and overrides the operations in which its kind differs; the path builders add their BuildPath
// overrides to these declarations in their own source files.

#include "track/Tel.h"

#define QV_TEL_CONSTRUCTOR(name, base)                                                        \
  name(std::uint8_t type, std::int8_t forward, std::int8_t lateral, std::int8_t heightChange, \
       std::int8_t startPitch, std::int8_t endPitch, std::uint8_t segmentCount,               \
       std::uint32_t flags, std::uint8_t sequence);

// Level straight pieces (plain, banked, on the diagonal).
class CTelFlat : public CTel {
  QV_TEL_CLASS(CTelFlat)
  QV_TEL_CONSTRUCTOR(CTelFlat, CTel)
  int SegmentCount() const override;
  PathNode* BuildPath(int* count, float railOffset, bool noBank, bool inverted) override;
};

// Station platform pieces (end, begin, middle).
class CTelStation : public CTelFlat {
  QV_TEL_CLASS(CTelStation)
  QV_TEL_CONSTRUCTOR(CTelStation, CTelFlat)
};

// On-ride photo section.
class CTelPhoto : public CTelFlat {
  QV_TEL_CLASS(CTelPhoto)
  QV_TEL_CONSTRUCTOR(CTelPhoto, CTelFlat)
};

// Brakes: slow a train down to the piece's speed limit.
class CTelBrake : public CTelFlat {
  QV_TEL_CLASS(CTelBrake)
  QV_TEL_CONSTRUCTOR(CTelBrake, CTelFlat)
  double ExtraAcceleration(float& speed, float dt, float distance, int speedSetting,
                           float length) const override;
};

// Water splash.
class CTelSplash : public CTelFlat {
  QV_TEL_CLASS(CTelSplash)
  QV_TEL_CONSTRUCTOR(CTelSplash, CTelFlat)
  PathNode* BuildPath(int* count, float railOffset, bool noBank, bool inverted) override;
};

// Waterfall section of a water ride.
class CTelWaterFall : public CTelFlat {
  QV_TEL_CLASS(CTelWaterFall)
  QV_TEL_CONSTRUCTOR(CTelWaterFall, CTelFlat)
  int SegmentCount() const override;
};

// Rapids section of a water ride.
class CTelRapids : public CTelFlat {
  QV_TEL_CLASS(CTelRapids)
  QV_TEL_CONSTRUCTOR(CTelRapids, CTelFlat)
  int SegmentCount() const override;
};

// Whirlpool section of a water ride.
class CTelWhirlPool : public CTelFlat {
  QV_TEL_CLASS(CTelWhirlPool)
  QV_TEL_CONSTRUCTOR(CTelWhirlPool, CTelFlat)
  int SegmentCount() const override;
};

// Straight slopes, vertical straights and diagonal slopes.
class CTelSlope : public CTel {
  QV_TEL_CLASS(CTelSlope)
  QV_TEL_CONSTRUCTOR(CTelSlope, CTel)
  int SegmentCount() const override;
  PathNode* BuildPath(int* count, float railOffset, bool noBank, bool inverted) override;
};

// Boosters: accelerate a train.
class CTelBoost : public CTelSlope {
  QV_TEL_CLASS(CTelBoost)
  QV_TEL_CONSTRUCTOR(CTelBoost, CTelSlope)
  double ExtraAcceleration(float& speed, float dt, float distance, int speedSetting,
                           float length) const override;
};

// Pitch transitions between level and a slope (also between 25 and 60 degrees).
class CTelFToS : public CTel {
  QV_TEL_CLASS(CTelFToS)
  QV_TEL_CONSTRUCTOR(CTelFToS, CTel)
  PathNode* BuildPath(int* count, float railOffset, bool noBank, bool inverted) override;
};

// Level-to-steep drop that holds a train before it falls.
class CTelDropBrake : public CTelFToS {
  QV_TEL_CLASS(CTelDropBrake)
  QV_TEL_CONSTRUCTOR(CTelDropBrake, CTelFToS)
  double ExtraAcceleration(float& speed, float dt, float distance, int speedSetting,
                           float length) const override;
};

// Long transitions between level and 60 degrees over four tiles.
class CTelFToSLong : public CTel {
  QV_TEL_CLASS(CTelFToSLong)
  QV_TEL_CONSTRUCTOR(CTelFToSLong, CTel)
  int HeightOffset(const MapElement* element, bool atEntry) const override;
  PathNode* BuildPath(int* count, float railOffset, bool noBank, bool inverted) override;
};

// Cable lift hill.
class CTelCableLift : public CTel {
  QV_TEL_CLASS(CTelCableLift)
  QV_TEL_CONSTRUCTOR(CTelCableLift, CTel)
  int HeightOffset(const MapElement* element, bool atEntry) const override;
  PathNode* BuildPath(int* count, float railOffset, bool noBank, bool inverted) override;
};

// Steep pitch transitions (25 to 60, 60 to 90 degrees).
class CTelSToS : public CTel {
  QV_TEL_CLASS(CTelSToS)
  QV_TEL_CONSTRUCTOR(CTelSToS, CTel)
  PathNode* BuildPath(int* count, float railOffset, bool noBank, bool inverted) override;
};

// Level and banked quarter turns, sloped banked helices.
class CTelCurve : public CTel {
  QV_TEL_CLASS(CTelCurve)
  QV_TEL_CONSTRUCTOR(CTelCurve, CTel)
  bool TurnDirection(std::uint8_t* direction) const override;
  PathNode* BuildPath(int* count, float railOffset, bool noBank, bool inverted) override;
};

// Sloped quarter turns and helices.
class CTelCurveS : public CTelCurve {
  QV_TEL_CLASS(CTelCurveS)
  QV_TEL_CONSTRUCTOR(CTelCurveS, CTelCurve)
};

// S-bends.
class CTelSBend : public CTel {
  QV_TEL_CLASS(CTelSBend)
  QV_TEL_CONSTRUCTOR(CTelSBend, CTel)
  PathNode* BuildPath(int* count, float railOffset, bool noBank, bool inverted) override;
};

// Vertical loops.
class CTelLoop : public CTel {
  QV_TEL_CLASS(CTelLoop)
  QV_TEL_CONSTRUCTOR(CTelLoop, CTel)
  PathNode* BuildPath(int* count, float railOffset, bool noBank, bool inverted) override;
};

// Half loops (climbing and descending).
class CTelHalfLoop : public CTelLoop {
  QV_TEL_CLASS(CTelHalfLoop)
  QV_TEL_CONSTRUCTOR(CTelHalfLoop, CTelLoop)
  int HeightOffset(const MapElement* element, bool atEntry) const override;
  bool TurnDirection(std::uint8_t* direction) const override;
  PathNode* BuildPath(int* count, float railOffset, bool noBank, bool inverted) override;
};

// Large half loops.
class CTelLHalfLoop : public CTelHalfLoop {
  QV_TEL_CLASS(CTelLHalfLoop)
  QV_TEL_CONSTRUCTOR(CTelLHalfLoop, CTelHalfLoop)
  PathNode* BuildPath(int* count, float railOffset, bool noBank, bool inverted) override;
};

// Quarter loops between level and vertical.
class CTelQuarterLoop : public CTel {
  QV_TEL_CLASS(CTelQuarterLoop)
  QV_TEL_CONSTRUCTOR(CTelQuarterLoop, CTel)
  int HeightOffset(const MapElement* element, bool atEntry) const override;
  bool TurnDirection(std::uint8_t* direction) const override;
  PathNode* BuildPath(int* count, float railOffset, bool noBank, bool inverted) override;
};

// Corkscrews.
class CTelScrew : public CTel {
  QV_TEL_CLASS(CTelScrew)
  QV_TEL_CONSTRUCTOR(CTelScrew, CTel)
  int HeightOffset(const MapElement* element, bool atEntry) const override;
  bool TurnDirection(std::uint8_t* direction) const override;
  PathNode* BuildPath(int* count, float railOffset, bool noBank, bool inverted) override;
};

// Inline twists and half twists.
class CTelTwist : public CTel {
  QV_TEL_CLASS(CTelTwist)
  QV_TEL_CONSTRUCTOR(CTelTwist, CTel)
  int HeightOffset(const MapElement* element, bool atEntry) const override;
  PathNode* BuildPath(int* count, float railOffset, bool noBank, bool inverted) override;
};

// Barrel rolls.
class CTelBarrel : public CTelTwist {
  QV_TEL_CLASS(CTelBarrel)
  QV_TEL_CONSTRUCTOR(CTelBarrel, CTelTwist)
};

// Steep quarter turns (60 degrees).
class CTelSpiral : public CTel {
  QV_TEL_CLASS(CTelSpiral)
  QV_TEL_CONSTRUCTOR(CTelSpiral, CTel)
  bool TurnDirection(std::uint8_t* direction) const override;
  PathNode* BuildPath(int* count, float railOffset, bool noBank, bool inverted) override;
};

// Vertical quarter turns (90 degrees).
class CTelSpiral90 : public CTel {
  QV_TEL_CLASS(CTelSpiral90)
  QV_TEL_CONSTRUCTOR(CTelSpiral90, CTel)
  bool TurnDirection(std::uint8_t* direction) const override;
  PathNode* BuildPath(int* count, float railOffset, bool noBank, bool inverted) override;
};

// Level to vertical over several tiles.
class CTelWhoaS : public CTel {
  QV_TEL_CLASS(CTelWhoaS)
  QV_TEL_CONSTRUCTOR(CTelWhoaS, CTel)
  PathNode* BuildPath(int* count, float railOffset, bool noBank, bool inverted) override;
};

// Vertical straight.
class CTelWhoaV : public CTel {
  QV_TEL_CLASS(CTelWhoaV)
  QV_TEL_CONSTRUCTOR(CTelWhoaV, CTel)
  PathNode* BuildPath(int* count, float railOffset, bool noBank, bool inverted) override;
};

// Turns onto and off a diagonal heading.
class CTelDiag : public CTel {
  QV_TEL_CLASS(CTelDiag)
  QV_TEL_CONSTRUCTOR(CTelDiag, CTel)
  bool TurnDirection(std::uint8_t* direction) const override;
  PathNode* BuildPath(int* count, float railOffset, bool noBank, bool inverted) override;
};

// Curved pitch transitions.
class CTelFToSCurve : public CTel {
  QV_TEL_CLASS(CTelFToSCurve)
  QV_TEL_CONSTRUCTOR(CTelFToSCurve, CTel)
  int HeightOffset(const MapElement* element, bool atEntry) const override;
  bool TurnDirection(std::uint8_t* direction) const override;
  PathNode* BuildPath(int* count, float railOffset, bool noBank, bool inverted) override;
};

// Heartline transfers.
class CTelHTransfer : public CTel {
  QV_TEL_CLASS(CTelHTransfer)
  QV_TEL_CONSTRUCTOR(CTelHTransfer, CTel)
  int HeightOffset(const MapElement* element, bool atEntry) const override;
  bool TurnDirection(std::uint8_t* direction) const override;
  PathNode* BuildPath(int* count, float railOffset, bool noBank, bool inverted) override;
};

// Heartline rolls.
class CTelHRoll : public CTel {
  QV_TEL_CLASS(CTelHRoll)
  QV_TEL_CONSTRUCTOR(CTelHRoll, CTel)
  PathNode* BuildPath(int* count, float railOffset, bool noBank, bool inverted) override;
};

// Reverser (with a second path through the piece).
class CTelReverser : public CTel {
  QV_TEL_CLASS(CTelReverser)
  QV_TEL_CONSTRUCTOR(CTelReverser, CTel)
  PathNode* BuildPath(int* count, float railOffset, bool noBank, bool inverted) override;
  PathNode* BuildAltPath(int* count, float railOffset, bool noBank, bool inverted) override;
};

#undef QV_TEL_CONSTRUCTOR