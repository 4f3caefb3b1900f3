// The BuildPath contract (count query, default count, caller's count), the bank roll ramp and bank
// lift, the support points, and which builders ignore the rail offset, bank and inversion.

#include <gtest/gtest.h>

#include <cstring>

#include "PathTestSupport.h"

using namespace pathtest;

namespace {

// Roll of a level straight's node: the up vector leans toward +x for a positive roll argument of
// the builder's quaternion, whose roll is the negated bank.
double BankOf(const PathNode& n) {
  const Vec up = Up(n);
  return -std::atan2(-up.x, up.y);
}

TEST(PathContract, CountQueryReportsWithoutBuilding) {
  struct Case {
    int id;
    int count;
  };
  // Banked straights build their stored resolution; unbanked ones a single segment.
  for (const Case& c : {Case{32, 9}, Case{0, 2}, Case{113, 33}, Case{172, 2}, Case{141, 2},
                        Case{158, 13}, Case{40, 73}, Case{211, 29}, Case{124, 85}}) {
    int count = -1;
    EXPECT_EQ(Catalogue()[c.id]->BuildPath(&count, 0.0f, false, false), nullptr);
    EXPECT_EQ(count, c.count) << "type " << c.id;
    EXPECT_EQ(Build(c.id).size(), static_cast<std::size_t>(c.count)) << "type " << c.id;
  }
}

TEST(PathContract, CallerCountResamplesThePiece) {
  CTel& curve = *Catalogue()[16];
  int count = 5;
  std::unique_ptr<PathNode[]> nodes(curve.BuildPath(&count, 0.0f, false, false));
  ASSERT_EQ(count, 5);
  EXPECT_NEAR(nodes[2].position.x, -40 + 40 * std::cos(kPi / 4), 1e-3);
  EXPECT_NEAR(nodes[2].position.z, 40 * std::sin(kPi / 4), 1e-3);
  EXPECT_NEAR(nodes[4].position.x, -40, 1e-3);
  // One node cannot hold a piece: the path keeps both of its ends.
  count = 1;
  nodes.reset(curve.BuildPath(&count, 0.0f, false, false));
  ASSERT_EQ(count, 2);
  EXPECT_NEAR(nodes[1].position.x, -40, 1e-3);
  EXPECT_TRUE(std::isfinite(nodes[1].orientation.w));
}

TEST(PathContract, FixedCountBuildersKeepTheirCount) {
  // The loops and the reverser are built from fixed runs of nodes; a caller's count cannot shorten
  // or lengthen them.
  for (int id : {40, 56, 57, 183, 185, 211}) {
    int count = 7;
    std::unique_ptr<PathNode[]> nodes(Catalogue()[id]->BuildPath(&count, 0.0f, false, false));
    EXPECT_EQ(count, Catalogue()[id]->SegmentCount() + 1) << "type " << id;
  }
  // The heartline transfer is six runs of equal length after its first node: asked for 27 nodes it
  // builds 25, every one a real point (no unit quaternion is left zero).
  int count = 27;
  std::unique_ptr<PathNode[]> nodes(Catalogue()[197]->BuildPath(&count, 0.0f, false, false));
  ASSERT_EQ(count, 25);
  for (int i = 0; i < count; ++i) {
    const D3DXQUATERNION& q = nodes[i].orientation;
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0, 1e-5) << "node " << i;
  }
  EXPECT_NEAR(nodes[24].position.y, 16.0, 1e-4);
}

TEST(PathContract, FlatToBankRampsTheRollOverTheInnerNodes) {
  // Type 18 (9 nodes) banks to the negative side: nodes 0 and 1 level, then -pi/24 per node.
  const double step = -kPi / 24;
  const std::vector<PathNode> banked = Build(18, 2.0f);
  ASSERT_EQ(banked.size(), 9u);
  for (int i = 0; i < 9; ++i) {
    const double roll = i <= 1 ? 0.0 : step * std::min(i - 1, 6);
    EXPECT_NEAR(BankOf(banked[i]), roll, 1e-5) << "node " << i;
    // The lift keeps the lower rail at the unbanked height.
    EXPECT_NEAR(banked[i].position.y, 2.0 * std::sin(std::fabs(roll)), 1e-5) << "node " << i;
    EXPECT_NEAR(banked[i].position.z, 2.0 * i, 1e-4);
  }
  EXPECT_NEAR(banked[8].position.y, 1.41421, 1e-4);

  for (const PathNode& n : Build(18, 2.0f, true)) {
    EXPECT_NEAR(BankOf(n), 0.0, 1e-6);
    EXPECT_EQ(n.position.y, 0.0f);
  }

  const std::vector<PathNode> inverted = Build(18, 0.0f, false, true);
  for (int i = 0; i < 9; ++i) {
    double roll = kPi + (i <= 1 ? 0.0 : step * std::min(i - 1, 6));
    double got = BankOf(inverted[i]);
    if (got < 0) got += 2 * kPi;
    EXPECT_NEAR(got, roll, 1e-5) << "node " << i;
  }
}

TEST(PathContract, UpsideDownLevelPieceIsRolledAHalfTurnWithoutLift) {
  for (const PathNode& n : Build(0, 3.0f, false, true)) {
    EXPECT_LT(AngleDeg(Up(n), {0, -1, 0}), 1e-3);
    EXPECT_NEAR(n.position.y, 0.0, 1e-5);
  }
}

TEST(PathContract, LevelPiecesPresetTheirSlope) {
  for (int id : {0, 1, 32, 99, 113, 117, 141, 16, 42}) {
    for (const PathNode& n : Build(id)) EXPECT_EQ(n.slope, -0.00001f) << "type " << id;
  }
  for (int id : {4, 46, 7}) {
    for (const PathNode& n : Build(id)) EXPECT_EQ(n.slope, 0.0f) << "type " << id;
  }
}

TEST(PathContract, HelixTurnsBackBankedAndClimbs) {
  // Type 87: radius-24 helix, half turn, 4 height units up, banked at both ends.
  const std::vector<PathNode> path = Build(87, 2.0f);
  const Vec end = Of(path.back().position);
  EXPECT_NEAR(end.x, -48, 1e-3);
  EXPECT_NEAR(end.y, 8 + 2 * std::sin(kPi / 4), 1e-3);
  EXPECT_NEAR(end.z, 0, 1e-3);
  EXPECT_LT(AngleDeg(Forward(path.back()), {0, 0, -1}), 0.01);
  EXPECT_LT(AngleDeg(Up(path[path.size() / 2]), {0, 1, 0}), 45.01);
  EXPECT_GT(AngleDeg(Up(path[path.size() / 2]), {0, 1, 0}), 44.99);
}

TEST(PathContract, TwistRollsExactlyAHalfTurn) {
  for (int id : {52, 53, 54, 55, 174, 176}) {
    const std::vector<PathNode> path = Build(id);
    ASSERT_EQ(path.size(), 25u);
    const Vec up0 = Up(path.front()), up1 = Up(path.back());
    EXPECT_LT(AngleDeg(up0, up1 * -1.0), 1e-3) << "type " << id;
    // Halfway the car lies on its side, toward +x or -x by the piece's hand.
    EXPECT_NEAR(std::fabs(Up(path[12]).x), 1.0, 1e-4) << "type " << id;
  }
  // Mirror twins roll opposite ways.
  EXPECT_NEAR(Up(Build(52)[12]).x, -Up(Build(53)[12]).x, 1e-5);
}

TEST(PathContract, HeartlineRollTurnsOnceRoundUnlessUnbanked) {
  const std::vector<PathNode> path = Build(199);
  ASSERT_EQ(path.size(), 49u);
  EXPECT_LT(AngleDeg(Up(path[24]), {0, -1, 0}), 1e-3);
  EXPECT_LT(AngleDeg(Up(path[12]), {1, 0, 0}), 1e-3);
  EXPECT_NEAR(path.back().position.z, 96, 1e-4);
  for (const PathNode& n : Build(199, 0.0f, true)) EXPECT_LT(AngleDeg(Up(n), {0, 1, 0}), 1e-3);
}

TEST(PathContract, SpecialBuildersIgnoreRailOffsetBankAndInversion) {
  for (int id : {58, 60, 40, 41, 56, 57, 183, 185, 206, 207, 254, 124, 125, 197, 211}) {
    const std::vector<PathNode> reference = Build(id);
    for (int flags = 1; flags < 8; ++flags) {
      const std::vector<PathNode> other =
          Build(id, (flags & 1) ? 3.0f : 0.0f, flags & 2, flags & 4);
      ASSERT_EQ(other.size(), reference.size()) << "type " << id;
      for (std::size_t i = 0; i < other.size(); ++i) {
        EXPECT_EQ(std::memcmp(&other[i].position, &reference[i].position, sizeof(D3DXVECTOR3)), 0)
            << "type " << id << " node " << i << " flags " << flags;
        EXPECT_EQ(
            std::memcmp(&other[i].orientation, &reference[i].orientation, sizeof(D3DXQUATERNION)),
            0)
            << "type " << id << " node " << i << " flags " << flags;
      }
    }
  }
}

TEST(PathContract, SupportPointLiesHalfwayAlongThePath) {
  struct Case {
    int id;
    Vec point;
  };
  TelCatalogue catalogue;
  catalogue.BuildCatalogue(true);
  for (const Case& c :
       {Case{0, {0, 0, 8}}, Case{4, {0, 4, 8}}, Case{141, {8, 0, 8}}, Case{117, {0, 0, 40}},
        Case{16, {-40 + 40 * std::cos(kPi / 4), 0, 40 * std::sin(kPi / 4)}}}) {
    CTel& tel = *catalogue[c.id];
    ASSERT_TRUE(tel.m_fractionsPending);
    const std::vector<PathNode> path = Build(tel);
    tel.ComputeFractionPoints(path.data(), static_cast<int>(path.size()));
    EXPECT_FALSE(tel.m_fractionsPending);
    ASSERT_EQ(tel.m_fractions.size(), 1u);
    // A polygon's halfway point lies on the chord, so the arc's is a little inside the circle.
    const double tolerance = c.id == 16 ? 0.05 : 1e-4;
    EXPECT_NEAR(tel.m_fractions[0].x, c.point.x, tolerance) << "type " << c.id;
    EXPECT_NEAR(tel.m_fractions[0].y, c.point.y, tolerance) << "type " << c.id;
    EXPECT_NEAR(tel.m_fractions[0].z, c.point.z, tolerance) << "type " << c.id;
  }
}

TEST(PathContract, SupportPointOnAPathWithARepeatedNodeStaysFinite) {
  TelCatalogue catalogue;
  catalogue.BuildCatalogue(true);
  CTel& tel = *catalogue[0];
  PathNode nodes[3];
  nodes[2].position = D3DXVECTOR3(0, 0, 16);  // nodes 0 and 1 coincide
  tel.ComputeFractionPoints(nodes, 3);
  EXPECT_NEAR(tel.m_fractions[0].z, 8.0, 1e-5);
  tel.SetFractions({0.0f});
  tel.ComputeFractionPoints(nodes, 3);
  EXPECT_TRUE(std::isfinite(tel.m_fractions[0].z));
  EXPECT_EQ(tel.m_fractions[0].z, 0.0f);
}

}  // namespace
