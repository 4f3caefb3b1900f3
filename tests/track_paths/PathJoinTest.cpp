// Pieces that may follow each other on the map (the exit pitch, bank, diagonal and upside-down
// state of one equal to the entry state of the next) must join into one smooth path once the
// second is placed at the first one's exit: the ride replaces the first piece's last node by the
// second piece's first, so the chords either side of that node may bend only a little.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "PathTestSupport.h"
#include "track/TelClasses.h"

using namespace pathtest;

namespace {

constexpr std::uint32_t kStartBank = TF_START_ROLL_NEG | TF_START_ROLL_POS;
constexpr std::uint32_t kEndBank = TF_END_ROLL_NEG | TF_END_ROLL_POS;

bool CanFollow(const CTel& a, const CTel& b) {
  return a.m_endPitch == b.m_startPitch &&
         ((a.m_flags & kEndBank) >> 1) == (b.m_flags & kStartBank) &&
         ((a.m_flags & TF_END_DIAGONAL) != 0) == ((b.m_flags & TF_START_DIAGONAL) != 0) &&
         ((a.m_flags & TF_END_INVERTED) != 0) == ((b.m_flags & TF_START_INVERTED) != 0);
}

// How far the path may bend where piece a runs into piece b, in degrees. Most joins bend less than
// 15 degrees. Pieces that climb in a straight line between level ends (the twists and the gently
// sloped curves) meet level track and each other at the slopes they climb by, up to 21.6 degrees;
// a loop's first arc starts on the 25-degree line, which a curve ending at 25 degrees meets at up
// to 28.3 degrees.
double KinkBound(const CTel& a, const CTel& b) {
  auto levelEndedClimb = [](const CTel& t) {
    return (IsTelKind<CTelTwist>(&t) && !IsTelKind<CTelBarrel>(&t)) ||
           (t.m_startPitch == 0 && t.m_endPitch == 0 && t.m_heightChange != 0 &&
            IsTelKind<CTelCurve>(&t));
  };
  const bool loopStart = b.m_type == 40 || b.m_type == 41 || b.m_type == 56 || b.m_type == 191;
  if (loopStart && (IsTelKind<CTelCurve>(&a) || IsTelKind<CTelFToSCurve>(&a))) return 28.5;
  if (levelEndedClimb(a) || levelEndedClimb(b)) return 22.0;
  return 15.0;
}

// The cable lift's cars are pitched against its path and its ends miss their neighbours (see the
// invariant tests); its joins are left out.
bool IsCableLift(const CTel& t) { return t.m_type == 123; }
// Diagonal straights pitch their cars by 0.7071 of the nominal angle, so the car's frame turns
// where they meet the diagonal pitch transitions, though the path does not bend more than
// elsewhere.
bool IsDiagonalSlope(const CTel& t) {
  return t.m_type == 142 || t.m_type == 143 || t.m_type == 148 || t.m_type == 149;
}

struct Placed {
  std::vector<Vec> points;
  std::vector<Vec> ups;
};

Placed Place(const std::vector<PathNode>& path, double yawDeg, Vec origin) {
  Placed p;
  for (const PathNode& n : path) {
    p.points.push_back(Yaw(Of(n.position), yawDeg) + origin);
    p.ups.push_back(Yaw(Up(n), yawDeg));
  }
  return p;
}

TEST(PathJoins, FollowingPiecesJoinWithASmallKink) {
  // Built without rail offset, so that the bank lift does not bend the centre line at the join.
  std::map<int, std::vector<PathNode>> paths;
  for (int id : AllTypes()) paths[id] = Build(id);
  int pairs = 0;
  int knownOver = 0;
  double worst = 0.0;
  for (int a : AllTypes()) {
    const CTel& ta = *Catalogue()[a];
    const std::vector<PathNode>& pa = paths[a];
    const std::size_t n = pa.size();
    if (n < 3) continue;
    const Vec exit = ExitPoint(ta);
    const double yaw = 90.0 * Turn(ta);
    for (int b : AllTypes()) {
      const CTel& tb = *Catalogue()[b];
      if (!CanFollow(ta, tb)) continue;
      ++pairs;
      const Placed pb = Place(paths[b], yaw, exit);
      const Vec before = Of(pa[n - 2].position) - Of(pa[n - 3].position);
      const Vec across = pb.points[0] - Of(pa[n - 2].position);
      const Vec after = pb.points[1] - pb.points[0];
      const double kink = std::max(AngleDeg(before, across), AngleDeg(across, after));
      // The car's roll carries across: the first piece's last frame and the second's first agree.
      const double roll = AngleDeg(Up(pa[n - 1]), pb.ups[0]);
      if (IsCableLift(ta) || IsCableLift(tb)) continue;
      const double bound = KinkBound(ta, tb);
      if (bound > 15.0 && kink > 15.0) ++knownOver;
      worst = std::max(worst, kink);
      EXPECT_LE(kink, bound) << "type " << a << " into type " << b;
      if (!IsDiagonalSlope(ta) && !IsDiagonalSlope(tb)) {
        EXPECT_LE(roll, 6.0) << "type " << a << " into type " << b;
      }
    }
  }
  EXPECT_GT(pairs, 4000);
  EXPECT_GT(knownOver, 0) << "the listed kinks are no longer there";
  RecordProperty("WorstKinkDegrees", std::to_string(worst));
}

}  // namespace
