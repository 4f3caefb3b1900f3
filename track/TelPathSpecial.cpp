// The builders of the special pieces: pitch transitions as vertical arcs, the S-bend, twists and
// barrel rolls, vertical pieces, the curved pitch transition, the heartline pieces, the reverser,
// the steep and vertical quarter turns, the screw, the loops and the quarter loops.
//
// Many constants were fitted so that a path meets its piece's displacement closely rather than
// exactly; they stand as they are. The loop family computes its points directly rather than through
// the transform stack, so building a path leaves the stack untouched.

#include <algorithm>
#include <cmath>

#include "track/TelClasses.h"
#include "track/TelPath.h"
#include "track/TelPathTables.h"

using namespace telpath;

namespace {

constexpr float kDegrees = kPi / 180.0f;

float Sign(int v) { return v < 0 ? -1.0f : 1.0f; }

D3DXQUATERNION Identity() {
  D3DXQUATERNION q;
  D3DXQuaternionIdentity(&q);
  return q;
}

// Pitch transition as an arc about the pivot (0, cy, cz), turning the pitch by `turn` radians
// (positive lowers the nose) over the piece.
PathNode* BuildVerticalArc(const CTel& tel, int* count, float railOffset, bool noBank,
                           bool inverted, float cy, float cz, float turn, bool diagonalFixup) {
  const int n = ResolveCount(tel, count);
  if (n == 0) return nullptr;
  PathNode* nodes = NewNodes(n);
  const D3DXQUATERNION s = Ypr(0.0f, turn / static_cast<float>(n - 1), 0.0f);
  const D3DXVECTOR3 c(0.0f, cy, cz);
  const float p0 = tel.m_startAngle * kDegrees;
  D3DXQUATERNION r = Identity();
  RollRamp ramp(tel, n, noBank, inverted);
  for (int i = 0; i < n; ++i) {
    const float roll = ramp.Next();
    nodes[i].orientation = Then(Ypr(0.0f, -p0, -roll), r);
    nodes[i].position = Turn(c, r) - c + BankLift(roll, railOffset);
    r = Then(r, s);
  }
  const bool bothDiagonal = (tel.m_flags & (TF_START_DIAGONAL | TF_END_DIAGONAL)) ==
                            (TF_START_DIAGONAL | TF_END_DIAGONAL);
  if (diagonalFixup && bothDiagonal) DiagonalFixup(n, nodes);
  return nodes;
}

// Finds the pivot of a pitch transition: keyed by its start pitch when it starts pitched (turning
// by the start angle back to level), else by its end pitch (turning by minus the end angle).
PathNode* BuildTransition(const CTel& tel, ArcFamily family, int* count, float railOffset,
                          bool noBank, bool inverted, bool diagonalFixup) {
  const bool byStart = tel.m_startPitch != 0;
  const int pitch = byStart ? tel.m_startPitch : tel.m_endPitch;
  const VerticalArcPivot* pivot = nullptr;
  for (const VerticalArcPivot& row : kVerticalArcPivots) {
    if (row.family == family && row.byStart == byStart && row.pitch == pitch) {
      pivot = &row;
      break;
    }
  }
  // Every transition of the catalogue has a row; without one the nodes stay at the entry.
  if (!pivot)
    return BuildVerticalArc(tel, count, railOffset, noBank, inverted, 0.0f, 0.0f, 0.0f, false);
  const float turn = byStart ? tel.m_startAngle * kDegrees : -tel.m_endAngle * kDegrees;
  return BuildVerticalArc(tel, count, railOffset, noBank, inverted, pivot->cy, pivot->cz, turn,
                          diagonalFixup);
}

D3DXVECTOR3 ArcPoint(float x, const LoopArc& arc, float theta) {
  return D3DXVECTOR3(x, arc.a - arc.r * std::cos(theta), arc.b + arc.r * std::sin(theta));
}

// Height of a piece's exit above its entry, in world units, as the walk and the height offsets
// place them (the entry lies above the stored height when its offset is negative).
float ExitHeight(const CTel& tel) {
  const int entry = tel.HeightOffset(nullptr, true);
  const int exit = tel.HeightOffset(nullptr, false);
  return 2.0f * static_cast<float>(exit - std::max(0, -entry));
}

}  // namespace

PathNode* CTelFToS::BuildPath(int* count, float railOffset, bool noBank, bool inverted) {
  return BuildTransition(*this, ArcFamily::FToS, count, railOffset, noBank, inverted, true);
}

PathNode* CTelFToSLong::BuildPath(int* count, float railOffset, bool noBank, bool inverted) {
  return BuildTransition(*this, ArcFamily::FToSLong, count, railOffset, noBank, inverted, false);
}

PathNode* CTelCableLift::BuildPath(int* count, float railOffset, bool noBank, bool inverted) {
  return BuildVerticalArc(*this, count, railOffset, noBank, inverted, kCableLiftCy, kCableLiftCz,
                          -m_endAngle * kDegrees, false);
}

PathNode* CTelSBend::BuildPath(int* count, float, bool, bool inverted) {
  const int n = ResolveCount(*this, count);
  if (n == 0) return nullptr;
  PathNode* nodes = NewNodes(n);
  const float l = static_cast<float>(m_lateral);
  const float r = m_lateral < 0 ? -40.0f : 40.0f;
  const int m = n / 2;
  float dTheta = 0.6435029f / static_cast<float>(std::max(1, (n - 1) / 2));
  if (m_lateral < 0) dTheta = -dTheta;
  const D3DXQUATERNION q = inverted ? Ypr(0.0f, 0.0f, kPi) : Identity();
  for (int i = 0; i < n; ++i) {
    const bool first = i < m;
    const float theta = static_cast<float>(first ? i : n - 1 - i) * dTheta;
    const D3DXQUATERNION yaw = Ypr(-theta, 0.0f, 0.0f);
    nodes[i].orientation = Then(q, yaw);
    if (first) {
      nodes[i].position = Turn(D3DXVECTOR3(r, 0.0f, 0.0f), yaw) - D3DXVECTOR3(r, 0.0f, 0.0f);
    } else {
      nodes[i].position = Turn(D3DXVECTOR3(-r, 0.0f, 0.0f), yaw) + D3DXVECTOR3(r - l, 0.0f, 48.0f);
    }
  }
  return nodes;
}

PathNode* CTelTwist::BuildPath(int* count, float, bool noBank, bool inverted) {
  const int n = ResolveCount(*this, count);
  if (n == 0) return nullptr;
  PathNode* nodes = NewNodes(n);
  float roll = (m_flags & TF_START_INVERTED) ? kPi : 0.0f;
  roll += kPi * StartBank(*this, noBank);
  if (inverted) roll += kPi;
  const float step = ((m_flags & TF_MIRROR) ? kPi : -kPi) / static_cast<float>(n - 1);
  const D3DXVECTOR3 d(0.0f, 2.0f * m_heightChange, static_cast<float>(m_forward));
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n - 1);
    nodes[i].position = d * t;
    nodes[i].orientation = Ypr(0.0f, 0.0f, -(roll + static_cast<float>(i) * step));
  }
  return nodes;
}

PathNode* CTelWhoaV::BuildPath(int* count, float, bool, bool) {
  const int n = ResolveCount(*this, count);
  if (n == 0) return nullptr;
  PathNode* nodes = NewNodes(n);
  for (int i = 0; i < n; ++i) {
    nodes[i].position = D3DXVECTOR3(
        0.0f, static_cast<float>(i) * 2.0f * m_heightChange / static_cast<float>(n - 1), 0.0f);
    nodes[i].orientation = Ypr(0.0f, -kPi / 2.0f, 0.0f);
  }
  return nodes;
}

PathNode* CTelFToSCurve::BuildPath(int* count, float railOffset, bool noBank, bool inverted) {
  const int n = ResolveCount(*this, count);
  if (n == 0) return nullptr;
  PathNode* nodes = NewNodes(n);
  float omega = (kPi / 2.0f) / static_cast<float>(n - 1);
  float r = 24.0f;
  if (m_lateral < 0) {
    omega = -omega;
    r = -r;
  }
  // The pitch rises from level to the shallow gradient, or falls from the shallow descent to level;
  // the height follows the vertical arc of radius 113.665 that this pitch change describes.
  const bool levelStart = m_startPitch == 0;
  const float full = 0.4636485f;
  const float dPhi = full / static_cast<float>(n - 1);
  const D3DXQUATERNION s = Ypr(-omega, 0.0f, 0.0f);
  const D3DXVECTOR3 c(r, 0.0f, 0.0f);
  D3DXQUATERNION rot = Identity();
  RollRamp ramp(*this, n, noBank, inverted);
  for (int i = 0; i < n; ++i) {
    const float roll = ramp.Next();
    const float k = static_cast<float>(i) * dPhi;
    const float phi = levelStart ? k : full - k;
    const float y = 113.665f * (1.0f - std::cos(phi)) - (levelStart ? 0.0f : 12.0f);
    nodes[i].orientation = Then(Ypr(0.0f, levelStart ? -phi : phi, -roll), rot);
    nodes[i].position = Turn(c, rot) - c + D3DXVECTOR3(0.0f, y, 0.0f) + BankLift(roll, railOffset);
    rot = Then(rot, s);
  }
  return nodes;
}

PathNode* CTelHTransfer::BuildPath(int* count, float, bool, bool) {
  const int n = ResolveCount(*this, count);
  if (n == 0) return nullptr;
  // Six runs of m nodes after the first: the path needs 6m + 1 nodes and builds exactly that many.
  const int m = std::max(1, (n - 1) / 6);
  const int built = ResolveFixedCount(count, 6 * m + 1);
  PathNode* nodes = NewNodes(built);
  const float sigma = m_heightChange >= 0 ? 1.0f : -1.0f;
  const float a = 35.5f;
  const float full = 0.4694936f;
  const float dPhi = full / static_cast<float>(m);
  const float fm = static_cast<float>(m);
  int i = 0;
  nodes[i++].orientation = Identity();
  for (int k = 1; k <= m; ++k, ++i) {  // first climb
    const float phi = static_cast<float>(k) * dPhi;
    nodes[i].position = D3DXVECTOR3(0.0f, sigma * a * (1.0f - std::cos(phi)), a * std::sin(phi));
    nodes[i].orientation = Ypr(0.0f, -sigma * phi, 0.0f);
  }
  for (int k = 1; k <= m; ++k, ++i) {  // second climb, levelling out at 8 up and 32 along
    const float phi = full - static_cast<float>(k) * dPhi;
    nodes[i].position =
        D3DXVECTOR3(0.0f, sigma * (8.0f - a * (1.0f - std::cos(phi))), 32.0f - a * std::sin(phi));
    nodes[i].orientation = Ypr(0.0f, -sigma * phi, 0.0f);
  }
  for (int k = 1; k <= m; ++k, ++i) {  // level run to 48
    nodes[i].position = D3DXVECTOR3(0.0f, 8.0f * sigma, 32.0f + 16.0f * static_cast<float>(k) / fm);
    nodes[i].orientation = Identity();
  }
  for (int k = 1; k <= m; ++k, ++i) {  // turned back, running toward the start
    nodes[i].position =
        D3DXVECTOR3(0.0f, 8.0f * sigma, 48.0f - 16.0f * static_cast<float>(k - 1) / fm);
    nodes[i].orientation = Ypr(kPi, 0.0f, 0.0f);
  }
  for (int k = 1; k <= m; ++k, ++i) {  // third climb
    const float phi = static_cast<float>(k) * dPhi;
    nodes[i].position =
        D3DXVECTOR3(0.0f, sigma * (8.0f + a * (1.0f - std::cos(phi))), 32.0f - a * std::sin(phi));
    nodes[i].orientation = Ypr(kPi, -sigma * phi, 0.0f);
  }
  for (int k = 1; k <= m; ++k, ++i) {  // fourth climb, back over the entry point
    const float phi = full - static_cast<float>(k) * dPhi;
    nodes[i].position =
        D3DXVECTOR3(0.0f, sigma * (16.0f - a * (1.0f - std::cos(phi))), a * std::sin(phi));
    nodes[i].orientation = Ypr(kPi, -sigma * phi, 0.0f);
  }
  return nodes;
}

PathNode* CTelHRoll::BuildPath(int* count, float, bool noBank, bool) {
  const int n = ResolveCount(*this, count);
  if (n == 0) return nullptr;
  PathNode* nodes = NewNodes(n);
  const float sense = (m_flags & TF_MIRROR) ? -1.0f : 1.0f;
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n - 1);
    const float rho = noBank ? 0.0f : sense * t * 2.0f * kPi;
    nodes[i].position = D3DXVECTOR3(0.0f, 0.0f, 96.0f * t);
    nodes[i].orientation = Ypr(0.0f, 0.0f, -rho);
  }
  return nodes;
}

namespace {

constexpr int kReverserNodes = 29;

}  // namespace

// The through-route first (the origin to the exit), then back to the origin and round the arc that
// the reversing car takes to the exit.
PathNode* CTelReverser::BuildPath(int* count, float, bool, bool) {
  const int n = ResolveFixedCount(count, kReverserNodes);
  if (n == 0) return nullptr;
  PathNode* nodes = NewNodes(n);
  const float f = static_cast<float>(m_forward);
  const float mirror = (m_flags & TF_MIRROR) ? -1.0f : 1.0f;
  const float dTheta = mirror * (kPi / 2.0f) / static_cast<float>(n - 5);
  const D3DXVECTOR3 v(0.0f, 0.0f, -33.8f);
  D3DXVECTOR3 w = Turn(v, Ypr(mirror * kPi / 4.0f, 0.0f, 0.0f));
  w.x = -w.x;
  w.z = -w.z;
  nodes[0].orientation = Identity();
  nodes[1].position = D3DXVECTOR3(0.0f, 0.0f, f);
  nodes[1].orientation = Identity();
  nodes[2].orientation = Ypr(-mirror * kPi / 4.0f, 0.0f, 0.0f);
  for (int j = 1; j <= n - 5; ++j) {
    const float jf = static_cast<float>(j);
    nodes[2 + j].position = Turn(v, Ypr(mirror * kPi / 4.0f + jf * dTheta, 0.0f, 0.0f)) + w;
    nodes[2 + j].orientation = Ypr(-(mirror * kPi / 4.0f - jf * dTheta), 0.0f, 0.0f);
  }
  nodes[n - 2].position = D3DXVECTOR3(0.0f, 0.0f, f - 0.01f);
  nodes[n - 2].orientation = Identity();
  nodes[n - 1].position = D3DXVECTOR3(0.0f, 0.0f, f);
  nodes[n - 1].orientation = Identity();
  return nodes;
}

// The route the car takes when the reverser sends it round: a half turn on an arc from 8 to 40
// along the piece.
PathNode* CTelReverser::BuildAltPath(int* count, float, bool, bool) {
  const int n = ResolveFixedCount(count, kReverserNodes);
  if (n == 0) return nullptr;
  PathNode* nodes = NewNodes(n);
  const float f = static_cast<float>(m_forward);
  const float mirror = (m_flags & TF_MIRROR) ? -1.0f : 1.0f;
  const float theta0 = 0.9630727f * mirror;
  const float dTheta = 1.2154473f * mirror / static_cast<float>(n - 4);
  const float yawStep = mirror * kPi / static_cast<float>(n - 4);
  const D3DXVECTOR3 v(0.0f, 0.0f, -28.1f);
  D3DXVECTOR3 w = Turn(v, Ypr(theta0, 0.0f, 0.0f));
  w.x = -w.x;
  w.z = 8.0f - w.z;
  nodes[0].orientation = Identity();
  nodes[1].position = D3DXVECTOR3(0.0f, 0.0f, 8.0f);
  nodes[1].orientation = Identity();
  for (int j = 1; j <= n - 4; ++j) {
    const float jf = static_cast<float>(j);
    nodes[1 + j].position = Turn(v, Ypr(theta0 + jf * dTheta, 0.0f, 0.0f)) + w;
    nodes[1 + j].orientation = Ypr(jf * yawStep, 0.0f, 0.0f);
  }
  nodes[n - 2].position = D3DXVECTOR3(0.0f, 0.0f, 40.0f);
  nodes[n - 2].orientation = Identity();
  nodes[n - 1].position = D3DXVECTOR3(0.0f, 0.0f, f);
  nodes[n - 1].orientation = Identity();
  return nodes;
}

namespace {

// Quarter turn about a pivot at the lateral displacement while climbing linearly; the orientation
// keeps the given pitch and a constant roll.
PathNode* BuildQuarterTurn(const CTel& tel, int* count, float pitch, bool noBank, bool inverted) {
  const int n = ResolveCount(tel, count);
  if (n == 0) return nullptr;
  PathNode* nodes = NewNodes(n);
  const float total = (tel.m_type % 2 == 1) ? kPi / 2.0f : -kPi / 2.0f;
  const D3DXVECTOR3 c(static_cast<float>(tel.m_lateral), 0.0f, 0.0f);
  const float rho = kPi * (StartBank(tel, noBank) + (inverted ? 1.0f : 0.0f));
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n - 1);
    const float psi = t * total;
    const float y = t * 2.0f * tel.m_heightChange;
    nodes[i].position = Turn(c, Ypr(-psi, 0.0f, 0.0f)) - c + D3DXVECTOR3(0.0f, y, 0.0f);
    nodes[i].orientation = Ypr(-psi, pitch, -rho);
  }
  return nodes;
}

}  // namespace

PathNode* CTelSpiral::BuildPath(int* count, float, bool noBank, bool inverted) {
  return BuildQuarterTurn(*this, count, -m_startAngle * kDegrees, noBank, inverted);
}

PathNode* CTelSpiral90::BuildPath(int* count, float, bool noBank, bool inverted) {
  return BuildQuarterTurn(*this, count, m_heightChange > 0 ? -kPi / 2.0f : kPi / 2.0f, noBank,
                          inverted);
}

PathNode* CTelScrew::BuildPath(int* count, float, bool, bool) {
  const int n = ResolveCount(*this, count);
  if (n == 0) return nullptr;
  PathNode* nodes = NewNodes(n);
  const float s = Sign(m_lateral);
  const float l = static_cast<float>(m_lateral);
  const float dh = static_cast<float>(m_heightChange);
  const float climb = m_heightChange > 0 ? 1.0f : (m_heightChange < 0 ? -1.0f : 0.0f);
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n - 1);
    const float alpha = -kPi / 2.0f + kPi * t;
    const float omega = s * (kPi / 2.0f) * t;
    const float roll = m_heightChange >= 0 ? s * kPi * t : s * kPi * (1.0f - t);
    nodes[i].position =
        D3DXVECTOR3(l * std::cos(omega) - l, (1.0f + std::sin(alpha)) * dh, l * std::sin(omega));
    nodes[i].orientation = Ypr(-omega, -climb * (kPi / 4.0f) * std::sin(kPi * t), roll);
  }
  return nodes;
}

PathNode* CTelWhoaS::BuildPath(int* count, float, bool, bool) {
  const int n = ResolveCount(*this, count);
  if (n == 0) return nullptr;
  PathNode* nodes = NewNodes(n);
  // A quarter circle of radius 96 up to the vertical, then a vertical run of 24.
  const int a = std::clamp(6 * ((n - 1) / 7), 1, n - 1);
  for (int i = 0; i <= a; ++i) {
    const float theta = static_cast<float>(i) * (kPi / 2.0f) / static_cast<float>(a);
    nodes[i].position = D3DXVECTOR3(0.0f, 96.0f - 96.0f * std::cos(theta), 96.0f * std::sin(theta));
    nodes[i].orientation = Ypr(0.0f, -theta, 0.0f);
  }
  const int rest = n - a - 1;
  for (int k = 1; k <= rest; ++k) {
    nodes[a + k].position =
        D3DXVECTOR3(0.0f, 96.0f + static_cast<float>(k) * 24.0f / static_cast<float>(rest), 96.0f);
    nodes[a + k].orientation = Ypr(0.0f, -kPi / 2.0f, 0.0f);
  }
  return nodes;
}

namespace {

// Fills `arc.nodes` nodes from `first` with the arc's points; x drifts by -l / divisor per node.
// Returns the index after the last node written.
template <class Orient>
int FillArc(PathNode* nodes, int first, const LoopArc& arc, int arcNodes, float lateral, float& x,
            Orient orient) {
  const float drift = arc.driftDivisor != 0.0f ? -lateral / arc.driftDivisor : 0.0f;
  for (int k = 0; k < arcNodes; ++k) {
    const float theta = arc.from + static_cast<float>(k) * arc.step;
    nodes[first + k].position = ArcPoint(x, arc, theta);
    nodes[first + k].orientation = orient(theta);
    x += drift;
  }
  return first + arcNodes;
}

// The loop and the half loops. A climbing loop is three arcs (the half loop stops at the top of the
// second, upside down); a descending half loop starts upside down and curves down and back.
PathNode* BuildLoop(const CTel& tel, int* count, bool half) {
  const float l = static_cast<float>(tel.m_lateral);
  if (tel.m_heightChange < 0) {
    const LoopArc* arcs = kDescendingHalfLoopArcs;
    const int n = ResolveFixedCount(count, arcs[0].nodes + arcs[1].nodes);
    if (n == 0) return nullptr;
    PathNode* nodes = NewNodes(n);
    float x = 0.0f;
    auto orient = [](float theta) { return Ypr(kPi, kPi + theta, 0.0f); };
    int i = FillArc(nodes, 0, arcs[0], arcs[0].nodes, 0.0f, x, orient);
    FillArc(nodes, i, arcs[1], arcs[1].nodes, 0.0f, x, orient);
    return nodes;
  }
  const int second = half ? kHalfLoopSecondArcNodes : kLoopArcs[1].nodes;
  const int fixed = kLoopArcs[0].nodes + second + (half ? 0 : kLoopArcs[2].nodes);
  const int n = ResolveFixedCount(count, fixed);
  if (n == 0) return nullptr;
  PathNode* nodes = NewNodes(n);
  const float yaw = half ? 0.0f : -0.1f * Sign(tel.m_lateral);
  const float drifting = half ? 0.0f : l;
  auto orient = [yaw](float theta) { return Ypr(yaw, -theta, 0.0f); };
  float x = 0.0f;
  int i = FillArc(nodes, 0, kLoopArcs[0], kLoopArcs[0].nodes, drifting, x, orient);
  i = FillArc(nodes, i, kLoopArcs[1], second, drifting, x, orient);
  if (!half) FillArc(nodes, i, kLoopArcs[2], kLoopArcs[2].nodes, drifting, x, orient);
  return nodes;
}

}  // namespace

PathNode* CTelLoop::BuildPath(int* count, float, bool, bool) {
  return BuildLoop(*this, count, false);
}

PathNode* CTelHalfLoop::BuildPath(int* count, float, bool, bool) {
  return BuildLoop(*this, count, true);
}

PathNode* CTelLHalfLoop::BuildPath(int* count, float, bool, bool) {
  constexpr int kNodes = 57;
  const int n = ResolveFixedCount(count, kNodes);
  if (n == 0) return nullptr;
  PathNode* nodes = NewNodes(n);
  const float s = Sign(m_lateral);
  const float l = static_cast<float>(m_lateral);
  float x = 0.0f;
  if (m_heightChange >= 0) {
    auto orient = [s](float theta) { return Ypr(-0.1f * s, -theta, 0.0f); };
    nodes[0].orientation = orient(0.4636485f);
    x = -l / kLargeHalfLoopClimbArcs[0].driftDivisor;
    int i = FillArc(nodes, 1, kLargeHalfLoopClimbArcs[0], kLargeHalfLoopClimbArcs[0].nodes, l, x,
                    orient);
    FillArc(nodes, i, kLargeHalfLoopClimbArcs[1], kLargeHalfLoopClimbArcs[1].nodes, l, x, orient);
    return nodes;
  }
  auto orient = [s](float theta) { return Ypr(kPi + 0.1f * s, kPi + theta, 0.0f); };
  int i = FillArc(nodes, 0, kLargeHalfLoopDescentArcs[0], kLargeHalfLoopDescentArcs[0].nodes, l, x,
                  orient);
  i = FillArc(nodes, i, kLargeHalfLoopDescentArcs[1], kLargeHalfLoopDescentArcs[1].nodes, l, x,
              orient);
  // The arcs stop short of the exit; the last node is the exit itself, at the piece's end pitch.
  nodes[i].position = D3DXVECTOR3(-l, ExitHeight(*this), static_cast<float>(m_forward));
  nodes[i].orientation = Ypr(kPi + 0.1f * s, -m_endAngle * kDegrees, 0.0f);
  return nodes;
}

PathNode* CTelQuarterLoop::BuildPath(int* count, float, bool, bool) {
  int n = ResolveCount(*this, count);
  if (n == 0) return nullptr;
  if (n < 3) n = *count = 3;
  PathNode* nodes = NewNodes(n);
  const float dTheta = (kPi / 2.0f) / static_cast<float>(n - 2);
  if (m_heightChange > 0) {
    // Rises 8 straight up, then curves over to end upside down heading back.
    const LoopArc arc{0, 8.0f, -40.0f, 40.0f, kPi / 2.0f, dTheta, 0.0f};
    nodes[0].orientation = Ypr(0.0f, -kPi / 2.0f, 0.0f);
    float x = 0.0f;
    FillArc(nodes, 1, arc, n - 1, 0.0f, x, [](float theta) { return Ypr(0.0f, -theta, 0.0f); });
    return nodes;
  }
  // Curves over from level to straight down. A piece that starts upside down faces the way it runs
  // (a half turn of yaw, as the descending half loop has), so that its cars face forward and its
  // end is upright as its flags say.
  const bool startInverted = (m_flags & TF_START_INVERTED) != 0;
  const LoopArc arc{0, -40.0f, 0.0f, -40.0f, 0.0f, -dTheta, 0.0f};
  auto orient = [startInverted](float theta) {
    return startInverted ? Ypr(kPi, kPi - std::fabs(theta), 0.0f)
                         : Ypr(0.0f, std::fabs(theta), 0.0f);
  };
  float x = 0.0f;
  FillArc(nodes, 0, arc, n - 1, 0.0f, x, orient);
  // The arc ends above the exit, pointing straight down; the last node is the exit below it.
  nodes[n - 1].position = D3DXVECTOR3(0.0f, ExitHeight(*this), static_cast<float>(m_forward));
  nodes[n - 1].orientation = orient(-kPi / 2.0f);
  return nodes;
}
