// Walking a distance along a chain of path nodes and interpolating inside a node.

#include <gtest/gtest.h>

#include <cmath>

#include "track/PathNode.h"

namespace {

// An open chain of four nodes along +z, 10 apart; the last one ends the chain with no length, so
// a walk that reaches it has run off the end.
struct Chain {
  PathNode nodes[4];
  Chain() {
    for (int i = 0; i < 4; ++i) {
      nodes[i].position = D3DXVECTOR3(0.0f, 0.0f, 10.0f * static_cast<float>(i));
      nodes[i].orientation = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
      nodes[i].slope = 0.1f * static_cast<float>(i);
      if (i > 0) nodes[i].prev = &nodes[i - 1];
      if (i < 3) {
        nodes[i].next = &nodes[i + 1];
        nodes[i].length = 10.0f;
      }
    }
  }
  void Close() {
    nodes[3].next = &nodes[0];
    nodes[3].length = 30.0f;
    nodes[0].prev = &nodes[3];
  }
};

TEST(PathNodeAdvance, WalksForwardAndBackAcrossNodes) {
  Chain c;
  struct Case {
    int from;
    float distance;
    int node;  // -1: off the chain
    float rest;
  };
  for (const Case& k : {Case{0, 5.0f, 0, 5.0f}, Case{0, 25.0f, 2, 5.0f}, Case{0, 10.0f, 1, 0.0f},
                        Case{0, 29.5f, 2, 9.5f}, Case{0, 30.0f, -1, 0.0f}, Case{2, -5.0f, 1, 5.0f},
                        Case{2, -20.0f, 0, 0.0f}, Case{0, -0.5f, -1, 0.0f}}) {
    float d = k.distance;
    PathNode* n = c.nodes[k.from].Advance(d);
    if (k.node < 0) {
      EXPECT_EQ(n, nullptr) << "from " << k.from << " by " << k.distance;
      continue;
    }
    EXPECT_EQ(n, &c.nodes[k.node]) << "from " << k.from << " by " << k.distance;
    EXPECT_FLOAT_EQ(d, k.rest) << "from " << k.from << " by " << k.distance;
  }
}

TEST(PathNodeAdvance, WrapsAroundAClosedChain) {
  Chain c;
  c.Close();
  float d = 65.0f;  // once round (60) and 5 more
  EXPECT_EQ(c.nodes[0].Advance(d), &c.nodes[0]);
  EXPECT_FLOAT_EQ(d, 5.0f);
  d = -5.0f;
  EXPECT_EQ(c.nodes[0].Advance(d), &c.nodes[3]);
  EXPECT_FLOAT_EQ(d, 25.0f);
}

TEST(PathNodeEvaluate, InterpolatesPositionSlopeAndOrientation) {
  Chain c;
  // A quarter turn at the last node; the node before it has no node after next, so it blends.
  c.nodes[3].orientation = D3DXQUATERNION(0.0f, 0.70710678f, 0.0f, 0.70710678f);
  D3DXQUATERNION q;
  D3DXVECTOR3 p;
  float slope = 0.0f;
  c.nodes[1].Evaluate(2.5f, &q, &p, &slope);
  EXPECT_FLOAT_EQ(p.z, 12.5f);
  EXPECT_NEAR(slope, 0.125f, 1e-6);
  c.nodes[2].Evaluate(10.0f, &q, &p, &slope);
  EXPECT_NEAR(q.y, 0.70710678f, 1e-4);
  EXPECT_NEAR(q.w, 0.70710678f, 1e-4);
  c.nodes[2].Evaluate(5.0f, &q, &p, &slope);
  EXPECT_NEAR(q.y, 0.38268343f, 1e-4);  // halfway: an eighth turn
  EXPECT_NEAR(q.w, 0.92387953f, 1e-4);
  D3DXVECTOR3 at;
  EXPECT_EQ(c.nodes[0].PositionAt(4.0f, &at), &at);
  EXPECT_FLOAT_EQ(at.z, 4.0f);
}

TEST(PathNodeEvaluate, TheEndOfAnOpenChainHoldsItsOwnPoint) {
  Chain c;
  D3DXQUATERNION q;
  D3DXVECTOR3 p;
  float slope = 0.0f;
  c.nodes[3].Evaluate(0.0f, &q, &p, &slope);
  EXPECT_FLOAT_EQ(p.z, 30.0f);
  EXPECT_FLOAT_EQ(slope, 0.3f);
  EXPECT_FLOAT_EQ(q.w, 1.0f);
  // A node that coincides with its next has no length to divide by.
  c.nodes[1].length = 0.0f;
  c.nodes[2].position = c.nodes[1].position;
  c.nodes[1].Evaluate(0.0f, &q, &p, &slope);
  EXPECT_TRUE(std::isfinite(p.z));
  EXPECT_FLOAT_EQ(p.z, 10.0f);
}

}  // namespace
