#pragma once
// Fitted constants of the track path builders: pivots and arcs per piece kind.

#include <cstdint>

namespace telpath {

// Steep pitch transition (CTelSToS): turns the pitch by `angle` degrees about the pivot (0, cy,
// cz). The short transitions (|dh| <= 8) and the vertical ones have separate rows for the same
// pitch.
struct SToSPivot {
  std::int8_t startPitch;
  bool vertical;  // the row applies to pieces with |dh| > 8
  float angle;
  float cy;
  float cz;
};
extern const SToSPivot kSToSPivots[8];

// Diagonal turn (CTelDiag): turns k half turns about the pivot c (each row turns 45 degrees).
struct DiagArc {
  std::uint8_t id;
  std::uint8_t twinId;  // the same arc on the banked twin
  float k;
  float cx;
  float cz;
};
extern const DiagArc kDiagArcs[4];

// Vertical arc of the pitch transitions: pivot (0, cy, cz). A row keyed by a non-zero start pitch
// turns by +start angle; a row keyed by an end pitch (start level) turns by -end angle.
enum class ArcFamily : std::uint8_t { FToS, FToSLong };
struct VerticalArcPivot {
  ArcFamily family;
  bool byStart;  // keyed by the start pitch (else by the end pitch of a level start)
  std::int8_t pitch;
  float cy;
  float cz;
};
extern const VerticalArcPivot kVerticalArcPivots[12];
// The cable lift's pivot, turning by -end angle.
inline constexpr float kCableLiftCy = 68.0f;
inline constexpr float kCableLiftCz = 0.0f;

// One arc of the loops: `nodes` points P(A, B, R, theta) = (x, A - R cos theta, B + R sin theta)
// with theta from `from` by `step`; x drifts by -l / driftDivisor per node (0: no drift).
struct LoopArc {
  int nodes;
  float a;
  float b;
  float r;
  float from;
  float step;
  float driftDivisor;
};
// Climbing loop: three arcs (73 nodes); the climbing half loop stops after the second, which then
// has 16 nodes (37 in all).
extern const LoopArc kLoopArcs[3];
inline constexpr int kHalfLoopSecondArcNodes = 16;
// Descending half loop: two arcs (37 nodes).
extern const LoopArc kDescendingHalfLoopArcs[2];
// Large half loop (57 nodes): the climbing piece starts with one node at the origin, then two arcs;
// the descending one has two arcs and its exit point.
extern const LoopArc kLargeHalfLoopClimbArcs[2];
extern const LoopArc kLargeHalfLoopDescentArcs[2];

}  // namespace telpath
