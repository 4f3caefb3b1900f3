// Points that the builders must reach, each worked out from the piece's own geometry: quarter
// turns of radius r end at (-r, 0, r), the half loop tops out 60 up and 16 along upside down, and
// so on. One table; a slip in any fitted constant moves one of these points.

#include <gtest/gtest.h>

#include "PathTestSupport.h"

using namespace pathtest;

namespace {

struct NodeCheck {
  int id;
  int node;  // -1: the last node
  Vec position;
  double tolerance;
};

const NodeCheck kChecks[] = {
    // Level curves, steep transitions and diagonal turns.
    {16, -1, {-40, 0, 40}, 0.01},
    {50, -1, {-8, 0, 8}, 0.01},
    {7, -1, {0, 15.2, 15.6}, 0.01},
    {128, -1, {0, 28.77, 8.01}, 0.01},
    {133, -1, {-16.99, 0, 41.01}, 0.01},
    {135, -1, {16.15, 0, 39.0}, 0.01},
    {141, -1, {16, 0, 16}, 1e-4},
    // Pitch transitions, the long transition and the cable lift.
    {6, -1, {0, 3.6, 15.25}, 0.01},
    {9, -1, {0, 4.2, 14.21}, 0.01},
    {118, -1, {0, 37.59, 60.82}, 0.01},
    {123, -1, {0, -37.59, 60.82}, 0.01},
    // S-bend: inflection halfway, end one tile to the side and three along.
    {38, 13, {-8, 0, 24}, 0.01},
    {38, 26, {-16, 0, 48}, 1e-4},
    {39, 13, {8, 0, 24}, 0.01},
    {39, 26, {16, 0, 48}, 1e-4},
    // Twists run straight to their full displacement.
    {52, 24, {0, -8, 48}, 1e-4},
    {54, 24, {0, 8, 48}, 1e-4},
    // Curved pitch transitions climb or drop 12 over a quarter turn of radius 24.
    {178, -1, {-24, 12, 24}, 0.01},
    {180, -1, {-24, -12, 24}, 0.01},
    // Heartline transfer: up 8 and along 48, then back over the entry 16 up.
    {197, 12, {0, 8, 48}, 1e-4},
    {197, 13, {0, 8, 48}, 1e-4},
    {197, -1, {0, 16, 0}, 1e-4},
    {198, -1, {0, -16, 0}, 1e-4},
    // Reverser: the through-route to the exit, then back to the entry.
    {211, 1, {0, 0, 48}, 1e-4},
    {211, 2, {0, 0, 0}, 1e-4},
    {211, 26, {0, 0, 47.8}, 0.01},
    {211, 27, {0, 0, 47.99}, 1e-4},
    // Screw: a quarter turn of radius 24 climbing 24.
    {58, -1, {-24, 24, 24}, 1e-3},
    {59, -1, {24, 24, 24}, 1e-3},
    // Flat to vertical: a quarter circle of radius 96, then 12 vertical steps of 2.
    {124, 72, {0, 96, 96}, 1e-3},
    {124, 73, {0, 98, 96}, 1e-3},
    {124, -1, {0, 120, 96}, 1e-3},
    // Vertical straight rises 2 per height unit.
    {125, -1, {0, 40, 0}, 1e-4},
    // Loops and half loops.
    {40, -1, {-16.21, 0.09, 31.78}, 0.01},
    {41, -1, {16.21, 0.09, 31.78}, 0.01},
    {56, -1, {0, 60, 16}, 0.01},
    {57, -1, {0, -59.91, -16}, 0.01},
    {183, 1, {-0.29, 8, 15}, 0.01},
    {183, -1, {-16, 124.18, 32}, 0.01},
    {184, -1, {16, 124.18, 32}, 0.01},
    {185, 55, {-15.71, -119.22, -22.36}, 0.02},
    {186, 55, {15.71, -119.22, -22.36}, 0.02},
    // Quarter loops: 8 straight up then over the top; or over the crest down to vertical.
    {207, 1, {0, 8, 0}, 1e-3},
    {207, -1, {0, 48, -40}, 1e-3},
    {206, 23, {0, -40, 40}, 1e-3},
    {254, 23, {0, -40, 40}, 1e-3},
    // Splash: a straight over the whole five tiles.
    {117, -1, {0, 0, 80}, 1e-3},
};

TEST(PathCheckValues, NodesLieWhereThePieceGeometryPutsThem) {
  for (const NodeCheck& c : kChecks) {
    const std::vector<PathNode> path = Build(c.id);
    ASSERT_FALSE(path.empty()) << "type " << c.id;
    const int i = c.node < 0 ? static_cast<int>(path.size()) - 1 : c.node;
    ASSERT_LT(i, static_cast<int>(path.size())) << "type " << c.id;
    const Vec p = Of(path[i].position);
    EXPECT_NEAR(p.x, c.position.x, c.tolerance) << "type " << c.id << " node " << i;
    EXPECT_NEAR(p.y, c.position.y, c.tolerance) << "type " << c.id << " node " << i;
    EXPECT_NEAR(p.z, c.position.z, c.tolerance) << "type " << c.id << " node " << i;
  }
}

// Facing at a node, as heading and pitch (degrees) or an upright/inverted car.
struct FacingCheck {
  int id;
  int node;
  Vec forward;
  Vec up;
};

const FacingCheck kFacings[] = {
    {141, -1, Heading(45, 0), {0, 1, 0}},
    {123, -1, Heading(0, -36.87), UprightUp(0, -36.87)},
    {58, -1, {-1, 0, 0}, {0, -1, 0}},  // heading -x, upside down
    {197, -1, {0, 0, -1}, {0, 1, 0}},  // heading back over the entry
    {197, 12, {0, 0, 1}, {0, 1, 0}},
    {197, 13, {0, 0, -1}, {0, 1, 0}},
    {56, -1, {0, 0, -1}, {0, -1, 0}},   // half loop: upside down heading back
    {183, -1, {0, 0, -1}, {0, -1, 0}},  // within the large half loop's slight yaw offset
    {207, -1, {0, 0, -1}, {0, -1, 0}},
    {206, 23, {0, -1, 0}, {0, 0, -1}},  // straight down, the car's head toward the loop's centre
    {208, 23, {0, -1, 0}, {0, 0, -1}},
    {206, 0, {0, 0, 1}, {0, -1, 0}},  // starts upside down facing the way it runs
    {124, -1, {0, 1, 0}, {0, 0, -1}},
    {211, 2, Heading(-45, 0), {0, 1, 0}},
    {211, 26, Heading(45, 0), {0, 1, 0}},
};

TEST(PathCheckValues, NodesFaceTheWayThePieceRuns) {
  for (const FacingCheck& c : kFacings) {
    const std::vector<PathNode> path = Build(c.id);
    const int i = c.node < 0 ? static_cast<int>(path.size()) - 1 : c.node;
    EXPECT_LT(AngleDeg(Forward(path[i]), c.forward), 6.0) << "type " << c.id << " node " << i;
    EXPECT_LT(AngleDeg(Up(path[i]), c.up), 6.0) << "type " << c.id << " node " << i;
  }
}

TEST(PathCheckValues, DiagonalSlopePitchesByTheScaledAngle) {
  const std::vector<PathNode> path = Build(142);
  for (const PathNode& n : path) {
    const Vec f = Forward(n);
    EXPECT_NEAR(std::asin(f.y) * 180.0 / kPi, 0.7071 * 26.5651, 1e-3);
    EXPECT_NEAR(std::atan2(f.x, f.z) * 180.0 / kPi, 45.0, 1e-3);
  }
}

TEST(PathCheckValues, ReverserArcBulgesToItsSideAndItsSecondPathTurnsTheCarAround) {
  for (int id : {211, 212}) {
    const double side = id == 211 ? -1.0 : 1.0;
    const std::vector<PathNode> main = Build(id);
    double bulge = 0.0;
    for (int i = 3; i <= 26; ++i) bulge = std::max(bulge, side * main[i].position.x);
    EXPECT_NEAR(bulge, 9.9, 0.01) << "type " << id;

    const std::vector<PathNode> alt = Build(*Catalogue()[id], 0.0f, false, false, true);
    ASSERT_EQ(alt.size(), 29u);
    EXPECT_LT(Length(Of(alt[1].position) - Vec{0, 0, 8}), 1e-4);
    EXPECT_LT(Length(Of(alt[26].position) - Vec{0, 0, 40}), 0.1);
    EXPECT_LT(Length(Of(alt[27].position) - Vec{0, 0, 40}), 1e-4);
    EXPECT_LT(Length(Of(alt[28].position) - Vec{0, 0, 48}), 1e-4);
    double altBulge = 0.0;
    for (int i = 2; i <= 26; ++i)
      altBulge = std::max(altBulge, std::fabs(double{alt[i].position.x}));
    EXPECT_NEAR(altBulge, 5.0, 0.1) << "type " << id;
    EXPECT_LT(AngleDeg(Forward(alt[26]), {0, 0, -1}), 0.01) << "a half turn by the arc's end";
  }
  // Only the reverser has a second path.
  for (int id : AllTypes()) {
    if (id == 211 || id == 212) continue;
    EXPECT_TRUE(Build(*Catalogue()[id], 0.0f, false, false, true).empty()) << "type " << id;
  }
}

}  // namespace
