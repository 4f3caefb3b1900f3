#pragma once
// The rows from which the catalogue creates its track piece types, one per defined type id.

#include <cstdint>
#include <span>

// The class a row is created as (CTel + the name).
enum class TelKind : std::uint8_t {
  Flat,
  Station,
  Photo,
  Brake,
  Splash,
  WaterFall,
  Rapids,
  WhirlPool,
  Slope,
  Boost,
  FToS,
  DropBrake,
  FToSLong,
  CableLift,
  SToS,
  Curve,
  CurveS,
  SBend,
  Loop,
  HalfLoop,
  LHalfLoop,
  QuarterLoop,
  Screw,
  Twist,
  Barrel,
  Spiral,
  Spiral90,
  WhoaS,
  WhoaV,
  Diag,
  FToSCurve,
  HTransfer,
  HRoll,
  Reverser,
};

struct TelRow {
  std::uint8_t id;
  TelKind kind;
  std::int8_t forward;       // world units along the entry heading
  std::int8_t lateral;       // world units sideways
  std::int8_t heightChange;  // height units
  std::int8_t startPitch;    // nominal pitch
  std::int8_t endPitch;
  std::uint8_t segmentCount;
  std::uint32_t flags;
  bool secondGameOnly;       // created only for a second-game park
};

// The rows in increasing id order.
std::span<const TelRow> TelCatalogueRows();
