// The shared path machinery and the builders of the plain pieces: level straights, slopes, curves
// and helices, steep pitch transitions and diagonal turns.

#include <cmath>

#include "track/TelClasses.h"
#include "track/TelPath.h"
#include "track/TelPathTables.h"

namespace telpath {

D3DXQUATERNION Ypr(float yaw, float pitch, float roll) {
  D3DXQUATERNION q;
  D3DXQuaternionRotationYawPitchRoll(&q, yaw, pitch, roll);
  return q;
}

D3DXQUATERNION Then(const D3DXQUATERNION& a, const D3DXQUATERNION& b) {
  D3DXQUATERNION q;
  D3DXQuaternionMultiply(&q, &a, &b);
  return q;
}

// The matrix holds rotation alone, so TransformCoord adds no translation and its divide by w
// changes nothing; a zero vector stays at the origin.
D3DXVECTOR3 Turn(const D3DXVECTOR3& v, const D3DXQUATERNION& q) {
  D3DXMATRIX m;
  D3DXMatrixRotationQuaternion(&m, &q);
  D3DXVECTOR3 r;
  D3DXVec3TransformCoord(&r, &v, &m);
  return r;
}

int ResolveCount(const CTel& tel, int* count) {
  // The query must be told apart before the default applies, since 0 is the caller's signal to
  // return null without allocating. Four segments report five nodes, one for each segment end.
  if (*count == -1) {
    *count = tel.SegmentCount() + 1;
    return 0;
  }
  if (*count <= 0) *count = tel.SegmentCount() + 1;
  if (*count < 2) *count = 2;
  return *count;
}

int ResolveFixedCount(int* count, int fixed) {
  // The request has to be read before *count is overwritten, or a query could no longer be
  // recognised.
  const bool query = *count == -1;
  *count = fixed;
  return query ? 0 : fixed;
}

// The trailing parentheses value-initialise the array, so fields a builder does not set, such as
// slope, start at zero.
PathNode* NewNodes(int n) { return new PathNode[static_cast<std::size_t>(n)](); }

float StartBank(const CTel& tel, bool noBank) {
  if (noBank) return 0.0f;
  if (tel.m_flags & TF_START_ROLL_NEG) return -0.25f;
  if (tel.m_flags & TF_START_ROLL_POS) return 0.25f;
  return 0.0f;
}

namespace {

float EndBank(const CTel& tel, bool noBank) {
  if (noBank) return 0.0f;
  if (tel.m_flags & TF_END_ROLL_POS) return 0.25f;
  if (tel.m_flags & TF_END_ROLL_NEG) return -0.25f;
  return 0.0f;
}

}  // namespace

RollRamp::RollRamp(const CTel& tel, int n, bool noBank, bool inverted) : m_n(n) {
  const float turn = inverted ? 1.0f : 0.0f;
  const float r0 = StartBank(tel, noBank) + turn;
  const float r1 = EndBank(tel, noBank) + turn;
  m_start = r0 * kPi;
  // With three nodes or fewer the divisor n - 3 below would be zero or negative, so the start roll
  // is held throughout.
  if (r0 == r1 || n <= 3) {
    m_end = m_start;
    m_step = 0.0f;
  } else {
    m_end = r1 * kPi;
    // With n = 8 and a bank from 0 to 0.25, the step is 0.05 pi: nodes 2 to 5 roll 0.05 to 0.2 pi,
    // and node 6 takes the stored end roll, one step further.
    m_step = (r1 - r0) * kPi / static_cast<float>(n - 3);
  }
  m_running = m_start;
}

float RollRamp::Next() {
  const int i = m_index++;
  if (i <= 1) return m_start;
  if (i >= m_n - 2) return m_end;
  m_running += m_step;
  return m_running;
}

D3DXVECTOR3 BankLift(float roll, float railOffset) {
  // Both factors zero out the lift, so this returns early. Otherwise the absolute value raises
  // left and right banks alike: a roll of 45 degrees either way with an offset of 2 lifts by about
  // 1.41.
  if (roll == 0.0f || railOffset == 0.0f) return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  return D3DXVECTOR3(0.0f, railOffset * std::sin(std::fabs(roll)), 0.0f);
}

PathNode* BuildStraight(const CTel& tel, int* count, float railOffset, bool noBank, bool inverted,
                        const D3DXVECTOR3& d, float pitchDegrees) {
  const int n = ResolveCount(tel, count);
  if (n == 0) return nullptr;
  PathNode* nodes = NewNodes(n);
  const bool diagonal = (tel.m_flags & (TF_START_DIAGONAL | TF_END_DIAGONAL)) != 0;
  // A diagonal tile is about 1.414 times as long for the same rise, so the pitch is scaled by the
  // inverse, an approximation of the shallower angle.
  if (diagonal) pitchDegrees *= 0.7071f;
  const float p = pitchDegrees * 0.0174532924f;
  // n nodes bound n - 1 intervals, so the last node lands on d, apart from rounding and the bank
  // lift.
  const D3DXVECTOR3 step = d / static_cast<float>(n - 1);
  D3DXVECTOR3 along(0.0f, 0.0f, 0.0f);
  RollRamp ramp(tel, n, noBank, inverted);
  for (int i = 0; i < n; ++i) {
    const float roll = ramp.Next();
    nodes[i].position = along + BankLift(roll, railOffset);
    nodes[i].orientation = Ypr(0.0f, -p, -roll);
    along += step;
  }
  if (diagonal) DiagonalFixup(n, nodes);
  return nodes;
}

PathNode* BuildArc(const CTel& tel, int* count, float railOffset, bool noBank, bool inverted,
                   const D3DXQUATERNION& s, const D3DXVECTOR3& c, const D3DXVECTOR3& d,
                   float pitchDegrees) {
  const int n = ResolveCount(tel, count);
  if (n == 0) return nullptr;
  PathNode* nodes = NewNodes(n);
  const bool startDiagonal = (tel.m_flags & TF_START_DIAGONAL) != 0;
  const bool endDiagonal = (tel.m_flags & TF_END_DIAGONAL) != 0;
  // A turn from a diagonal to a straight heading begins yawed by 45 degrees. A piece diagonal at
  // both ends is built straight and turned by DiagonalFixup instead; doing both would turn it
  // twice.
  const float yaw0 = (startDiagonal && !endDiagonal) ? kPi / 4.0f : 0.0f;
  const float p = pitchDegrees * (kPi / 180.0f);
  const D3DXVECTOR3 rise = d / static_cast<float>(n - 1);
  D3DXQUATERNION r;
  D3DXQuaternionIdentity(&r);
  D3DXVECTOR3 risen(0.0f, 0.0f, 0.0f);
  RollRamp ramp(tel, n, noBank, inverted);
  for (int i = 0; i < n; ++i) {
    const float roll = ramp.Next();
    nodes[i].orientation = Then(Ypr(yaw0, -p, -roll), r);
    // Subtracting c puts node 0 at the entry, since r is still the identity there. Subtracting the
    // negated rise makes the path climb.
    nodes[i].position = Turn(c, r) - risen - c + BankLift(roll, railOffset);
    risen += rise;
    r = Then(r, s);
  }
  if (startDiagonal && endDiagonal) DiagonalFixup(n, nodes);
  return nodes;
}

void DiagonalFixup(int n, PathNode* nodes) {
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  D3DXQUATERNION q;
  D3DXQuaternionRotationAxis(&q, &up, kPi / 4.0f);
  for (int i = 0; i < n; ++i) {
    // The old x is discarded, so this suits paths whose sideways position carries no information
    // of its own. BuildStraight may already have x equal to z, which this leaves unchanged.
    nodes[i].position.x = nodes[i].position.z;
    nodes[i].orientation = Then(nodes[i].orientation, q);
  }
}

}  // namespace telpath

using namespace telpath;

namespace {

bool IsDiagonal(const CTel& tel) {
  return (tel.m_flags & (TF_START_DIAGONAL | TF_END_DIAGONAL)) != 0;
}

// Level pieces preset their slope to a tiny negative value, so that the ride path builder leaves
// them level instead of deriving a slope from rounding noise.
void MarkLevel(PathNode* nodes, int n) {
  // A count query yields no nodes, although *count already holds the reported size.
  if (!nodes) return;
  for (int i = 0; i < n; ++i) nodes[i].slope = -0.00001f;
}

}  // namespace

// Converts the stored fractions of path length into points by walking the chords between nodes.
// The result overwrites the input in m_fractions, so a second run would read a point's x as a
// fraction. With too few nodes it returns early and leaves m_fractionsPending as it was.
void CTel::ComputeFractionPoints(const PathNode* nodes, int count) {
  if (!nodes || count < 2) return;
  std::vector<float> chord(static_cast<std::size_t>(count - 1));
  float total = 0.0f;
  for (int i = 0; i + 1 < count; ++i) {
    const D3DXVECTOR3 step = nodes[i + 1].position - nodes[i].position;
    chord[i] = D3DXVec3Length(&step);
    total += chord[i];
  }
  for (std::uint32_t k = 0; k < m_fractionCount && k < m_fractions.size(); ++k) {
    float t = total * m_fractions[k].x;
    int i = 0;
    // With two chords of length 4 and a fraction of 0.75, t starts at 6, drops to 2 on the second
    // chord and gives u = 0.5. The bound on i keeps rounding from stepping past the last chord.
    while (t > chord[i] && i < count - 2) {
      t -= chord[i];
      ++i;
    }
    // A zero-length chord holds its point at the chord's start rather than dividing by zero.
    const float u = chord[i] > 0.0f ? t / chord[i] : 0.0f;
    const D3DXVECTOR3 p = nodes[i].position + (nodes[i + 1].position - nodes[i].position) * u;
    m_fractions[k] = TelFraction{p.x, p.y, p.z};
  }
  m_fractionsPending = false;
}

PathNode* CTelFlat::BuildPath(int* count, float railOffset, bool noBank, bool inverted) {
  const D3DXVECTOR3 d(IsDiagonal(*this) ? 16.0f : 0.0f, 0.0f, 16.0f);
  PathNode* nodes = BuildStraight(*this, count, railOffset, noBank, inverted, d, 0.0f);
  MarkLevel(nodes, *count);
  return nodes;
}

// The splash runs over its whole length (five tiles), so that its path and its support point span
// the piece rather than its first tile.
PathNode* CTelSplash::BuildPath(int* count, float railOffset, bool noBank, bool inverted) {
  const D3DXVECTOR3 d(0.0f, 0.0f, static_cast<float>(m_forward));
  PathNode* nodes = BuildStraight(*this, count, railOffset, noBank, inverted, d, 0.0f);
  MarkLevel(nodes, *count);
  return nodes;
}

PathNode* CTelSlope::BuildPath(int* count, float railOffset, bool noBank, bool inverted) {
  const bool vertical = m_startPitch == 90 || m_startPitch == -90;
  // Height changes count in units of two world units, so 4 rises by 8. A vertical piece has no run
  // along z.
  const D3DXVECTOR3 d(IsDiagonal(*this) ? 16.0f : 0.0f, 2.0f * m_heightChange,
                      vertical ? 0.0f : 16.0f);
  return BuildStraight(*this, count, railOffset, noBank, inverted, d, m_startAngle);
}

PathNode* CTelCurve::BuildPath(int* count, float railOffset, bool noBank, bool inverted) {
  // The count is resolved here because the step angle depends on n. BuildArc resolves it again,
  // but a count of 2 or more passes through unchanged, so both use the same n.
  const int n = ResolveCount(*this, count);
  if (n == 0) return nullptr;
  float r = static_cast<float>(m_forward);
  if (m_type >= 87 && m_type <= 90) r = 24.0f;
  if (m_type >= 91 && m_type <= 94) r = 40.0f;
  float theta = (kPi / 2.0f) / static_cast<float>(n - 1);
  if (m_flags & TF_U_TURN) theta *= 2.0f;
  // Negating both radius and angle mirrors x and keeps z forward. A radius of 40 ends at x = -40,
  // z = 40 for a positive lateral, and at x = 40, z = 40 for a negative one.
  if (m_lateral < 0) {
    r = -r;
    theta = -theta;
  }
  const D3DXQUATERNION s = Ypr(-theta, 0.0f, 0.0f);
  const D3DXVECTOR3 c(r, 0.0f, 0.0f);
  const D3DXVECTOR3 d(0.0f, -2.0f * m_heightChange, 0.0f);
  PathNode* nodes = BuildArc(*this, count, railOffset, noBank, inverted, s, c, d, m_startAngle);
  if (m_heightChange == 0) MarkLevel(nodes, *count);
  return nodes;
}

PathNode* CTelSToS::BuildPath(int* count, float railOffset, bool noBank, bool inverted) {
  const int n = ResolveCount(*this, count);
  if (n == 0) return nullptr;
  const bool vertical = m_heightChange < -8 || m_heightChange > 8;
  // The first row stands in when no row matches both the steepness class and the start pitch.
  const SToSPivot* pivot = &kSToSPivots[0];
  for (const SToSPivot& row : kSToSPivots) {
    if (row.vertical == vertical && row.startPitch == m_startPitch) {
      pivot = &row;
      break;
    }
  }
  // A positive table angle raises the nose, hence the minus sign. The angle is in degrees for the
  // whole piece and is shared over n - 1 steps.
  const float step = -pivot->angle * kPi / 180.0f / static_cast<float>(n - 1);
  const D3DXQUATERNION s = Ypr(0.0f, step, 0.0f);
  const D3DXVECTOR3 c(0.0f, pivot->cy, pivot->cz);
  return BuildArc(*this, count, railOffset, noBank, inverted, s, c, D3DXVECTOR3(0.0f, 0.0f, 0.0f),
                  m_startAngle);
}

PathNode* CTelDiag::BuildPath(int* count, float railOffset, bool noBank, bool inverted) {
  const int n = ResolveCount(*this, count);
  if (n == 0) return nullptr;
  const DiagArc* arc = &kDiagArcs[0];
  for (const DiagArc& row : kDiagArcs) {
    // Two piece types can share one arc through twinId; an unmatched type falls back to the first
    // row.
    if (row.id == m_type || row.twinId == m_type) {
      arc = &row;
      break;
    }
  }
  // k is the whole turn in half turns, so 0.25 would mean 45 degrees, and its sign sets the side.
  const D3DXQUATERNION s = Ypr(-arc->k * kPi / static_cast<float>(n - 1), 0.0f, 0.0f);
  const D3DXVECTOR3 c(arc->cx, 0.0f, arc->cz);
  return BuildArc(*this, count, railOffset, noBank, inverted, s, c, D3DXVECTOR3(0.0f, 0.0f, 0.0f),
                  0.0f);
}
