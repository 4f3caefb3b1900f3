#pragma once
// Helpers of the track path tests: the catalogue of a second-game park, built paths as vectors,
// and frame axes computed from the node quaternions with our own rotation formula.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "track/PathNode.h"
#include "track/Tel.h"
#include "track/TelCatalogue.h"

namespace pathtest {

constexpr double kPi = 3.14159265358979323846;

struct Vec {
  double x = 0, y = 0, z = 0;
};
inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec operator*(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec Cross(Vec a, Vec b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(Vec a) { return std::sqrt(Dot(a, a)); }
inline Vec Normal(Vec a) {
  const double l = Length(a);
  return l > 0 ? a * (1.0 / l) : a;
}
inline Vec Of(const D3DXVECTOR3& v) { return {v.x, v.y, v.z}; }
// Angle between two directions, in degrees.
inline double AngleDeg(Vec a, Vec b) {
  const double c = Dot(Normal(a), Normal(b));
  return std::acos(std::fmax(-1.0, std::fmin(1.0, c))) * 180.0 / kPi;
}

// v turned by the unit quaternion q (q v q*), the rotation a path node's orientation stands for.
inline Vec Rotate(const D3DXQUATERNION& q, Vec v) {
  const Vec u{q.x, q.y, q.z};
  const Vec t = Cross(u, v) * 2.0;
  return v + t * q.w + Cross(u, t);
}
inline Vec Forward(const PathNode& n) { return Rotate(n.orientation, {0, 0, 1}); }
inline Vec Up(const PathNode& n) { return Rotate(n.orientation, {0, 1, 0}); }
// Turn about +y by `deg` degrees (+z toward +x).
inline Vec Yaw(Vec v, double deg) {
  const double a = deg * kPi / 180.0;
  return {v.x * std::cos(a) + v.z * std::sin(a), v.y, -v.x * std::sin(a) + v.z * std::cos(a)};
}
// The direction of heading `yawDeg` (0 = +z, 90 = +x) at pitch `pitchDeg` (positive climbs).
inline Vec Heading(double yawDeg, double pitchDeg) {
  const double p = pitchDeg * kPi / 180.0;
  return Yaw({0, std::sin(p), std::cos(p)}, yawDeg);
}
// The up vector of an upright car at that heading and pitch.
inline Vec UprightUp(double yawDeg, double pitchDeg) {
  const double p = pitchDeg * kPi / 180.0;
  return Yaw({0, std::cos(p), -std::sin(p)}, yawDeg);
}

// The catalogue of a second-game park (all 243 types), built once for the test program.
inline const TelCatalogue& Catalogue() {
  static TelCatalogue* catalogue = [] {
    auto* c = new TelCatalogue;
    c->BuildCatalogue(true);
    return c;
  }();
  return *catalogue;
}

inline std::vector<int> AllTypes() {
  std::vector<int> ids;
  for (int id = 0; id < 256; ++id)
    if (Catalogue()[id]) ids.push_back(id);
  return ids;
}

inline std::vector<PathNode> Build(CTel& tel, float railOffset = 0.0f, bool noBank = false,
                                   bool inverted = false, bool alt = false) {
  int count = 0;
  std::unique_ptr<PathNode[]> nodes(alt ? tel.BuildAltPath(&count, railOffset, noBank, inverted)
                                        : tel.BuildPath(&count, railOffset, noBank, inverted));
  if (!nodes) return {};
  return std::vector<PathNode>(nodes.get(), nodes.get() + count);
}
inline std::vector<PathNode> Build(int id, float railOffset = 0.0f, bool noBank = false,
                                   bool inverted = false) {
  return Build(*Catalogue()[id], railOffset, noBank, inverted);
}

// The map direction change (0-3) of a piece entered heading direction 0.
inline int Turn(const CTel& tel) {
  std::uint8_t d = 0;
  tel.TurnDirection(&d);
  return d & 3;
}

// Entry and exit headings in the element frame, in degrees of yaw: a piece that starts (ends) on a
// diagonal heads halfway between its map direction and the next one.
inline double EntryYaw(const CTel& tel) { return (tel.m_flags & TF_START_DIAGONAL) ? 45.0 : 0.0; }
inline double ExitYaw(const CTel& tel) {
  return 90.0 * Turn(tel) + ((tel.m_flags & TF_END_DIAGONAL) ? 45.0 : 0.0);
}

// Where the walk puts the piece's exit in its own frame: the lateral displacement toward -x (toward
// +x for a piece that starts on a diagonal), the forward displacement along +z, and the height from
// the exit offset above the entry (the entry lies above the stored height when its offset is
// negative).
inline Vec ExitPoint(const CTel& tel) {
  const int entry = tel.HeightOffset(nullptr, true);
  const int exit = tel.HeightOffset(nullptr, false);
  const double rise = 2.0 * (exit - std::max(0, -entry));
  const double side = (tel.m_flags & TF_START_DIAGONAL) ? tel.m_lateral : -tel.m_lateral;
  return {side, rise, static_cast<double>(tel.m_forward)};
}

inline bool IsVertical(int pitch) { return pitch == 90 || pitch == -90; }

}  // namespace pathtest
