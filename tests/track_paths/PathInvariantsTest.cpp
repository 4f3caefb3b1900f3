// Properties every track piece type's path must have, checked over the whole catalogue of a
// second-game park (243 types): where it starts and ends, which way it faces at both ends, whether
// it is upside down there, and that mirror-image and climb/descent twins build mirror-image paths.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "PathTestSupport.h"
#include "track/TelClasses.h"

using namespace pathtest;

namespace {

std::string Name(int id) {
  const CTel* tel = Catalogue()[id];
  return "type " + std::to_string(id) + " (" + (tel ? tel->GetClassName() : "none") + ")";
}

bool Is(const CTel& tel, const char* cls) { return std::strcmp(tel.GetClassName(), cls) == 0; }

// How far the last node may lie from the exit that the walk gives. Many pieces are built from arcs
// whose constants were fitted to meet the piece's displacement closely rather than exactly; these
// bounds are the largest misses of each family.
double ExitTolerance(const CTel& tel) {
  const int id = tel.m_type;
  const bool diagonal = (tel.m_flags & (TF_START_DIAGONAL | TF_END_DIAGONAL)) != 0;
  const bool steep = std::abs(tel.m_startPitch) == 60 || std::abs(tel.m_endPitch) == 60;
  if (IsTelKind<CTelFToS>(&tel)) {
    if (diagonal) return 4.5;
    if (steep) return 3.2;
    return tel.m_startPitch == 0 ? 0.9 : 1.85;
  }
  if (Is(tel, "CTelSToS")) {
    if (id == 129 || id == 130) return 5.6;
    if (id == 128 || id == 131) return 0.8;
    return diagonal ? 1.25 : 0.9;
  }
  if (Is(tel, "CTelDiag")) return 1.45;
  if (Is(tel, "CTelFToSLong")) return (id == 119 || id == 121) ? 0.5 : 7.2;
  if (Is(tel, "CTelLoop")) return 0.32;
  if (Is(tel, "CTelLHalfLoop")) return 0.2;
  if (Is(tel, "CTelHalfLoop")) return 0.1;
  return 0.02;
}

// Types whose ends do not meet their displacement or pitch, kept as built:
// the cable lift climbs by its height change while the walk drops its exit by 24 height units, and
// ends 36.87 degrees down against its nominal 60-degree end pitch.
bool IsCableLift(int id) { return id == 123; }
// Diagonal straights pitch their nodes by 0.7071 of the nominal angle.
bool IsDiagonalSlope(int id) { return id == 142 || id == 143 || id == 148 || id == 149; }

class EveryType : public ::testing::TestWithParam<int> {
 protected:
  CTel& tel() { return *Catalogue()[GetParam()]; }
};

TEST_P(EveryType, CountQueryMatchesTheBuiltPathAndEveryNodeIsValid) {
  int query = -1;
  EXPECT_EQ(tel().BuildPath(&query, 0.0f, false, false), nullptr);
  EXPECT_EQ(query, tel().SegmentCount() + 1);
  for (int flags = 0; flags < 8; ++flags) {
    int count = 0;
    std::unique_ptr<PathNode[]> nodes(
        tel().BuildPath(&count, 2.0f * (flags & 1), flags & 2, flags & 4));
    ASSERT_NE(nodes, nullptr);
    ASSERT_EQ(count, query) << "a ride sizes its path block from the query";
    for (int i = 0; i < count; ++i) {
      const PathNode& n = nodes[i];
      const D3DXQUATERNION& q = n.orientation;
      ASSERT_TRUE(std::isfinite(n.position.x) && std::isfinite(n.position.y) &&
                  std::isfinite(n.position.z))
          << "node " << i;
      EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0, 1e-4) << "node " << i;
      EXPECT_EQ(n.next, nullptr);
      EXPECT_EQ(n.segment, nullptr);
    }
  }
}

TEST_P(EveryType, AnyCallerCountBuildsFiniteNodes) {
  // The ride path builder asks for the default count, but a caller may ask for any resolution: the
  // builders must not divide by zero or leave nodes unset, and report what they built.
  for (int asked : {1, 2, 3, 4, 5, 7, 8, 100}) {
    int count = asked;
    std::unique_ptr<PathNode[]> nodes(tel().BuildPath(&count, 1.0f, false, false));
    ASSERT_NE(nodes, nullptr);
    ASSERT_GE(count, 2) << "asked " << asked;
    for (int i = 0; i < count; ++i) {
      const PathNode& n = nodes[i];
      const D3DXQUATERNION& q = n.orientation;
      ASSERT_TRUE(std::isfinite(n.position.x) && std::isfinite(n.position.y) &&
                  std::isfinite(n.position.z))
          << "asked " << asked << " node " << i;
      ASSERT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0, 1e-4)
          << "asked " << asked << " node " << i;
    }
  }
}

TEST_P(EveryType, StartsAtTheEntryPointWithTheEntryHeading) {
  const std::vector<PathNode> path = Build(tel());
  ASSERT_GE(path.size(), 2u);
  const int id = GetParam();
  if (id == 40 || id == 41 || id == 56 || id == 191) {
    // The loops start on the incoming 25-degree line, just behind and below the join.
    EXPECT_NEAR(path[0].position.x, 0.0, 1e-4);
    EXPECT_NEAR(path[0].position.y, -0.856, 0.01);
    EXPECT_NEAR(path[0].position.z, -1.622, 0.01);
  } else {
    EXPECT_LT(Length(Of(path[0].position)), 1e-4);
  }
  if (!IsDiagonalSlope(id)) {
    EXPECT_LT(AngleDeg(Forward(path[0]), Heading(EntryYaw(tel()), tel().m_startAngle)), 6.0);
  }
}

TEST_P(EveryType, EndsAtTheExitWithTheExitHeading) {
  const std::vector<PathNode> path = Build(tel());
  const int id = GetParam();
  const PathNode& last = path.back();
  const double miss = Length(Of(last.position) - ExitPoint(tel()));
  if (IsCableLift(id)) {
    EXPECT_NEAR(miss, 10.89, 0.05);
  } else {
    EXPECT_LE(miss, ExitTolerance(tel()));
  }
  if (IsCableLift(id) || IsDiagonalSlope(id)) return;
  const Vec forward = Forward(last);
  if (IsVertical(tel().m_endPitch)) {
    EXPECT_LT(AngleDeg(forward, {0, tel().m_endPitch > 0 ? 1.0 : -1.0, 0}), 6.0);
  } else {
    EXPECT_LT(AngleDeg(forward, Heading(ExitYaw(tel()), tel().m_endAngle)), 6.0);
  }
}

TEST_P(EveryType, IsUpsideDownAtEachEndExactlyAsItsFlagsSay) {
  const std::vector<PathNode> path = Build(tel());
  const bool startInverted = (tel().m_flags & TF_START_INVERTED) != 0;
  const bool endInverted = (tel().m_flags & TF_END_INVERTED) != 0;
  const double startUp = Dot(Up(path.front()), UprightUp(EntryYaw(tel()), tel().m_startAngle));
  const double endUp = Dot(Up(path.back()), UprightUp(ExitYaw(tel()), tel().m_endAngle));
  EXPECT_EQ(startUp < 0, startInverted) << "start up . upright = " << startUp;
  EXPECT_EQ(endUp < 0, endInverted) << "end up . upright = " << endUp;
}

TEST_P(EveryType, UpsideDownPlacementTurnsTheBankedPiecesOver) {
  // Pieces banked by the roll ramp honour the placed piece's upside-down bit; the others ignore it.
  if ((tel().m_flags & TF_ROLL_MASK) == 0) return;
  const std::vector<PathNode> upright = Build(tel());
  const std::vector<PathNode> inverted = Build(tel(), 0.0f, false, true);
  ASSERT_EQ(upright.size(), inverted.size());
  for (std::size_t i = 0; i < upright.size(); ++i) {
    EXPECT_LT(Length(Of(upright[i].position) - Of(inverted[i].position)), 1e-4);
    EXPECT_LT(AngleDeg(Forward(upright[i]), Forward(inverted[i])), 0.01);
    EXPECT_GT(AngleDeg(Up(upright[i]), Up(inverted[i])), 179.9) << "node " << i;
  }
}

TEST_P(EveryType, EveryNodeFacesAlongItsNextStep) {
  // Orientation and points come from separate formulas in most builders; they must agree all
  // along the piece, which also shows a slip in one arc's constants as a kink where arcs meet.
  const std::vector<PathNode> path = Build(tel(), 2.0f);
  const int id = GetParam();
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    // The reverser's main path jumps back from its exit to its entry after node 1, and leaves its
    // arc at node 26 for the straight end.
    if ((id == 211 || id == 212) && (i == 1 || i == 26)) continue;
    const Vec step = Of(path[i + 1].position) - Of(path[i].position);
    if (Length(step) < 1e-3) continue;  // the heartline transfer turns round on the spot
    // The cable lift's cars keep their entry pitch against a path that starts level.
    const double limit = IsCableLift(id) ? 28.0 : 12.5;
    EXPECT_LT(AngleDeg(Forward(path[i]), step), limit) << "node " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EveryType, ::testing::ValuesIn(AllTypes()),
                         [](const auto& info) { return "id" + std::to_string(info.param); });

TEST(Catalogue, HoldsEveryTypeOfTheSecondGame) { EXPECT_EQ(AllTypes().size(), 243u); }

// Two types that differ only in hand: the same class, length, climb, pitches, resolution and
// diagonal state, with opposite lateral displacement (or, without one, opposite mirror flag or
// bank side) and swapped bank sides. Pieces that start on a diagonal mirror about the diagonal,
// not about x, and are not paired here.
bool AreMirrorTwins(const CTel& a, const CTel& b) {
  constexpr std::uint32_t kNeg = TF_START_ROLL_NEG | TF_END_ROLL_NEG;
  constexpr std::uint32_t kPos = TF_START_ROLL_POS | TF_END_ROLL_POS;
  if (std::strcmp(a.GetClassName(), b.GetClassName()) != 0) return false;
  if (a.m_forward != b.m_forward || a.m_heightChange != b.m_heightChange ||
      a.m_startPitch != b.m_startPitch || a.m_endPitch != b.m_endPitch ||
      a.m_segmentCount != b.m_segmentCount)
    return false;
  const std::uint32_t mask = ~(kNeg | kPos | TF_MIRROR);
  if ((a.m_flags & mask) != (b.m_flags & mask)) return false;
  const std::uint32_t aNeg = a.m_flags & kNeg, aPos = a.m_flags & kPos;
  const std::uint32_t bNeg = b.m_flags & kNeg, bPos = b.m_flags & kPos;
  if ((aNeg << 2) != bPos || (aPos >> 2) != bNeg) return false;
  if (a.m_lateral != 0) return a.m_lateral == -b.m_lateral;
  // Without a lateral displacement the hand shows in the mirror flag or in the bank side.
  return b.m_lateral == 0 &&
         ((a.m_flags & TF_MIRROR) != (b.m_flags & TF_MIRROR) || (a.m_flags & TF_ROLL_MASK) != 0);
}

TEST(Twins, MirrorImageTypesBuildMirrorImagePaths) {
  int pairs = 0;
  std::set<int> seen;
  for (int a : AllTypes()) {
    for (int b : AllTypes()) {
      if (b <= a || !AreMirrorTwins(*Catalogue()[a], *Catalogue()[b])) continue;
      ++pairs;
      seen.insert(a);
      seen.insert(b);
      for (float rail : {0.0f, 2.0f}) {
        const std::vector<PathNode> pa = Build(a, rail), pb = Build(b, rail);
        ASSERT_EQ(pa.size(), pb.size()) << Name(a) << " / " << Name(b);
        for (std::size_t i = 0; i < pa.size(); ++i) {
          const Vec p = Of(pa[i].position), q = Of(pb[i].position);
          ASSERT_LT(Length(Vec{-p.x, p.y, p.z} - q), 1e-3)
              << Name(a) << " / " << Name(b) << " node " << i;
          const Vec fa = Forward(pa[i]), fb = Forward(pb[i]);
          const Vec ua = Up(pa[i]), ub = Up(pb[i]);
          ASSERT_LT(AngleDeg({-fa.x, fa.y, fa.z}, fb), 0.01)
              << Name(a) << " / " << Name(b) << " node " << i;
          ASSERT_LT(AngleDeg({-ua.x, ua.y, ua.z}, ub), 0.01)
              << Name(a) << " / " << Name(b) << " node " << i;
        }
      }
    }
  }
  // Every turning, banked or twisting family has its twins, from the quarter turns to the loops.
  for (int id : {16, 17, 22,  23,  38, 39, 40,  41,  52,  53,  58,  59,  87,  88,
                 95, 96, 133, 134, 18, 19, 178, 179, 183, 184, 211, 212, 249, 250})
    EXPECT_TRUE(seen.count(id)) << Name(id) << " has no mirror twin";
  EXPECT_GT(pairs, 50);
}

// Two types that differ only in climbing or descending: the same class, displacements and
// resolution, with opposite height change and pitches.
bool AreClimbTwins(const CTel& a, const CTel& b) {
  constexpr std::uint32_t kKept =
      TF_START_DIAGONAL | TF_END_DIAGONAL | TF_START_VERTICAL | TF_END_VERTICAL;
  return std::strcmp(a.GetClassName(), b.GetClassName()) == 0 && a.m_forward == b.m_forward &&
         a.m_lateral == b.m_lateral && a.m_segmentCount == b.m_segmentCount &&
         a.m_heightChange != 0 && a.m_heightChange == -b.m_heightChange &&
         a.m_startPitch == -b.m_startPitch && a.m_endPitch == -b.m_endPitch &&
         (a.m_flags & kKept) == (b.m_flags & kKept) &&
         (a.m_flags & TF_ROLL_MASK) == (b.m_flags & TF_ROLL_MASK) &&
         (a.m_flags & TF_MIRROR) == (b.m_flags & TF_MIRROR);
}

TEST(Twins, ClimbingAndDescendingTypesBuildVerticallyMirroredPaths) {
  int pairs = 0;
  std::set<int> seen;
  for (int a : AllTypes()) {
    for (int b : AllTypes()) {
      if (b <= a || !AreClimbTwins(*Catalogue()[a], *Catalogue()[b])) continue;
      ++pairs;
      seen.insert(a);
      seen.insert(b);
      const std::vector<PathNode> pa = Build(a), pb = Build(b);
      ASSERT_EQ(pa.size(), pb.size()) << Name(a) << " / " << Name(b);
      for (std::size_t i = 0; i < pa.size(); ++i) {
        const Vec p = Of(pa[i].position), q = Of(pb[i].position);
        ASSERT_LT(Length(Vec{p.x, -p.y, p.z} - q), 1e-3)
            << Name(a) << " / " << Name(b) << " node " << i;
        const Vec fa = Forward(pa[i]);
        ASSERT_LT(AngleDeg({fa.x, -fa.y, fa.z}, Forward(pb[i])), 0.01)
            << Name(a) << " / " << Name(b) << " node " << i;
      }
    }
  }
  for (int id :
       {4,  10, 5,   11,  6,   12,  7,   13,  8,   14,  34,  36,  52,  54,  58,  60,  62,  64,
        95, 97, 118, 122, 119, 121, 126, 127, 128, 131, 129, 130, 142, 148, 145, 151, 249, 251})
    EXPECT_TRUE(seen.count(id)) << Name(id) << " has no climb twin";
  EXPECT_GT(pairs, 50);
}

}  // namespace
