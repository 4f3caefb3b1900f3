// A ride's path built from a circuit of placed pieces: one chain in world coordinates, a ring on a
// closed circuit, with the nodes' lengths, running distances and slopes and the pieces' lengths.

#include <gtest/gtest.h>

#include <vector>

#include "PathTestSupport.h"
#include "rides/Bounds.h"
#include "rides/RideCircuit.h"
#include "rides/RidePath.h"
#include "track/TelClasses.h"

using namespace pathtest;

namespace {

struct Placement {
  int id;
  int x, y;  // entry point, world units
  int direction;
  int height;  // entry height, height units
};

// A lift-and-drop oval: station, up, over a tile-wide turn, down and back round to the station.
const Placement kOval[] = {
    {1, 112, 72, 2, 20},   {6, 128, 72, 2, 20},   {4, 144, 72, 2, 22},   {9, 160, 72, 2, 26},
    {16, 176, 72, 2, 28},  {16, 216, 112, 1, 28}, {12, 176, 152, 0, 28}, {10, 160, 152, 0, 26},
    {15, 144, 152, 0, 22}, {0, 128, 152, 0, 20},  {16, 112, 152, 0, 20}, {16, 72, 112, 3, 20},
};

void Fill(RideCircuit& circuit, const std::vector<Placement>& pieces, bool open) {
  circuit.m_count = static_cast<int>(pieces.size());
  circuit.m_open = open ? 1 : 0;
  circuit.m_segments.assign(pieces.size() + 1, TrackSegment{});
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    TrackSegment& s = circuit.m_segments[i];
    s.tel = Catalogue()[pieces[i].id];
    s.x = static_cast<std::int16_t>(pieces[i].x);
    s.y = static_cast<std::int16_t>(pieces[i].y);
    s.height = static_cast<std::int16_t>(pieces[i].height);
    s.placement = static_cast<std::uint8_t>(pieces[i].direction);
    if (i > 0) s.prev = &circuit.m_segments[i - 1];
    if (i + 1 < pieces.size()) s.next = &circuit.m_segments[i + 1];
  }
  if (!open) {
    circuit.m_segments[0].prev = &circuit.m_segments[pieces.size() - 1];
    circuit.m_segments[pieces.size() - 1].next = &circuit.m_segments[0];
  }
  circuit.m_segments[pieces.size()] = circuit.m_segments[0];
}

TEST(RidePath, ClosedOvalIsOneRingThatJoinsAtEveryPiece) {
  RideCircuit circuit;
  Fill(circuit, std::vector<Placement>(std::begin(kOval), std::end(kOval)), false);
  std::unique_ptr<PathNode[]> block;
  PathNode* head = ridepath::BuildCircuitPath(circuit, 1.0f, 2.0f, false, block);
  ASSERT_NE(head, nullptr);

  int expected = 0;
  for (const Placement& p : kOval) expected += static_cast<int>(Build(p.id).size()) - 1;
  int nodes = 0;
  double total = 0.0;
  CBounds bounds;
  const PathNode* n = head;
  do {
    ASSERT_NE(n->next, nullptr);
    ASSERT_EQ(n->next->prev, n);
    const double step = Length(Of(n->next->position) - Of(n->position));
    // No step is longer than a piece's own stride (the 25-degree slope's single chord).
    EXPECT_LT(step, 17.9) << "node " << nodes;
    EXPECT_NEAR(n->length, step, 1e-4);
    if (n->next->segment == n->segment) {
      EXPECT_NEAR(n->next->segmentDistance, n->segmentDistance + n->length, 1e-3);
    } else {
      EXPECT_EQ(n->next->segmentDistance, 0.0f);
    }
    total += n->length;
    bounds.Extend(n->position);
    ++nodes;
    n = n->next;
  } while (n != head && nodes <= expected);
  EXPECT_EQ(n, head);
  EXPECT_EQ(nodes, expected);

  // The main path runs 2 above the stored heights: the station at 20 lies at 42.
  EXPECT_NEAR(head->position.y, 42.0f, 1e-4);
  EXPECT_NEAR(head->position.x, 112.0f, 1e-4);
  EXPECT_NEAR(head->position.z, 72.0f, 1e-4);
  // Highest point: the turn at height 28, 2 above: 58.
  // The fitted pitch transitions overshoot their ends by a few hundredths.
  EXPECT_NEAR(bounds.m_max.y, 58.0f, 0.05);
  EXPECT_NEAR(bounds.m_min.y, 42.0f, 0.05);
  // The oval spans x 72..216 and z 72..152 at its rails' centre line.
  EXPECT_NEAR(bounds.m_min.x, 72.0f, 0.01);
  EXPECT_NEAR(bounds.m_max.x, 216.0f, 0.01);
  EXPECT_NEAR(bounds.m_min.z, 72.0f, 0.01);
  EXPECT_NEAR(bounds.m_max.z, 152.0f, 0.01);

  double feet = 0.0;
  for (int i = 0; i < circuit.m_count; ++i) {
    const TrackSegment& s = circuit.m_segments[i];
    // Each piece's own end point, placed in the world, lies where the next piece begins: the
    // fitted pitch transitions miss by less than two units, the others not at all.
    const std::vector<PathNode> own = Build(s.tel->m_type, 1.0f);
    const D3DXVECTOR3 endPoint =
        ridepath::DirectionTransform(s.placement & 3, own.back().position) +
        D3DXVECTOR3(s.x, 2.0f * s.height + 2.0f, s.y);
    const double gap = Length(Of(endPoint) - Of(s.next->firstNode->position));
    EXPECT_LT(gap, IsTelKind<CTelFToS>(s.tel) ? 1.85 : 0.01) << "after piece " << i;
    EXPECT_EQ(s.firstNode->segment, &s);
    EXPECT_EQ(s.nodeCount, static_cast<int>(Build(s.tel->m_type).size()) - 1);
    feet += s.length;
  }
  EXPECT_NEAR(feet, 0.625 * total, 1e-3);
  // A level straight is one step of 16 units: 10 feet.
  EXPECT_NEAR(circuit.m_segments[9].length, 10.0f, 1e-4);
}

TEST(RidePath, SlopesAreSignedByTheDirectionOfTravel) {
  RideCircuit circuit;
  Fill(circuit, std::vector<Placement>(std::begin(kOval), std::end(kOval)), false);
  std::unique_ptr<PathNode[]> block;
  ridepath::BuildCircuitPath(circuit, 0.0f, 2.0f, false, block);
  // On the 25-degree climb the slope is the negative gradient angle, on the drop positive.
  EXPECT_NEAR(circuit.m_segments[2].firstNode->slope, -std::atan(0.5), 1e-4);
  EXPECT_NEAR(circuit.m_segments[7].firstNode->slope, std::atan(0.5), 1e-4);
  EXPECT_EQ(circuit.m_segments[9].firstNode->slope, 0.0f);
}

TEST(RidePath, AlternativePathIsUnbankedAtTheStoredHeight) {
  RideCircuit circuit;
  Fill(circuit, {{1, 112, 72, 2, 20}, {20, 128, 72, 2, 20}, {32, 144, 72, 2, 20}}, true);
  std::unique_ptr<PathNode[]> mainBlock, altBlock;
  PathNode* main = ridepath::BuildCircuitPath(circuit, 2.0f, 14.0f, false, mainBlock);
  PathNode* alt = ridepath::BuildCircuitPath(circuit, 2.0f, 14.0f, true, altBlock);
  ASSERT_NE(main, nullptr);
  ASSERT_NE(alt, nullptr);
  // Same pieces in the same order.
  for (int i = 0; i < circuit.m_count; ++i) {
    const TrackSegment& s = circuit.m_segments[i];
    EXPECT_EQ(s.firstNode->segment, s.firstAltNode->segment);
  }
  for (const PathNode* n = alt; n; n = n->next) {
    EXPECT_NEAR(n->position.y, 40.0f, 1e-5);
    EXPECT_LT(AngleDeg(Up(*n), {0, 1, 0}), 1e-3);
  }
  // The banked flat runs 14 higher and lifted by its bank.
  const PathNode* banked = circuit.m_segments[2].firstNode;
  EXPECT_NEAR(banked->position.y, 54.0f + 2.0f * std::sin(kPi / 4), 1e-4);

  // An open circuit keeps its last piece's final point, which ends the chain.
  const PathNode* end = main;
  int count = 1;
  while (end->next) end = end->next, ++count;
  EXPECT_EQ(count, 1 + 8 + 9);
  EXPECT_EQ(end->length, 0.0f);
  EXPECT_NEAR(end->position.x, 160.0f, 1e-4);
  EXPECT_EQ(main->prev, nullptr);
}

}  // namespace

namespace {

// Walks an open chain from its head, checking its links both ways; returns the nodes in order.
std::vector<const PathNode*> Walk(const PathNode* head) {
  std::vector<const PathNode*> chain;
  for (const PathNode* n = head; n && chain.size() < 1000; n = n->next) {
    if (!chain.empty()) {
      EXPECT_EQ(n->prev, chain.back());
    }
    chain.push_back(n);
  }
  return chain;
}

TEST(RidePath, ReverserRouteReplacesItsPieceWhereverItLies) {
  struct Case {
    std::vector<Placement> pieces;
    int reverser;  // index of the reverser piece
  };
  const Case cases[] = {
      {{{1, 112, 72, 2, 20}, {211, 128, 72, 2, 20}, {0, 176, 72, 2, 20}}, 1},
      {{{211, 112, 72, 2, 20}, {0, 160, 72, 2, 20}}, 0},
      {{{1, 112, 72, 2, 20}, {212, 128, 72, 2, 20}}, 1},
  };
  for (const Case& c : cases) {
    RideCircuit circuit;
    Fill(circuit, c.pieces, true);
    std::unique_ptr<PathNode[]> block;
    PathNode* head = ridepath::BuildCircuitPath(circuit, 1.0f, 2.0f, false, block);
    std::vector<std::unique_ptr<PathNode[]>> spliced;
    ridepath::ApplyAltPaths(circuit, 1.0f, 2.0f, head, spliced);
    ASSERT_EQ(spliced.size(), 1u);

    const TrackSegment& rev = circuit.m_segments[c.reverser];
    const bool last = c.reverser + 1 == circuit.m_count;
    EXPECT_EQ(rev.nodeCount, last ? 29 : 28);
    EXPECT_EQ(rev.firstNode, &spliced[0][0]);
    if (c.reverser == 0) {
      EXPECT_EQ(head, rev.firstNode);
    }
    const std::vector<const PathNode*> chain = Walk(head);
    int onReverser = 0;
    double length = 0.0;
    for (std::size_t i = 0; i < chain.size(); ++i) {
      const PathNode* n = chain[i];
      if (n->next) {
        EXPECT_NEAR(n->length, Length(Of(n->next->position) - Of(n->position)), 1e-4);
      }
      if (n->segment != &rev) continue;
      ++onReverser;
      length += n->length;
      // The second route: the through-route's jump back to the entry is gone.
      EXPECT_LT(n->length, 9.0) << "node " << i;
    }
    EXPECT_EQ(onReverser, rev.nodeCount);
    EXPECT_NEAR(rev.length, 0.625 * length, 1e-3);
    // It turns the car round by its end.
    const PathNode* turned = rev.firstNode;
    for (int k = 0; k < 26; ++k) turned = turned->next;
    EXPECT_LT(AngleDeg(Forward(*turned), {-1, 0, 0}), 0.01);
  }
}

TEST(RidePath, SplicingTheFirstPieceOfARingKeepsTheHeadOnTheRing) {
  RideCircuit circuit;
  Fill(circuit, {{211, 112, 72, 2, 20}, {0, 160, 72, 2, 20}, {0, 176, 72, 2, 20}}, false);
  std::unique_ptr<PathNode[]> block;
  PathNode* head = ridepath::BuildCircuitPath(circuit, 0.0f, 2.0f, false, block);
  std::vector<std::unique_ptr<PathNode[]>> spliced;
  ridepath::ApplyAltPaths(circuit, 0.0f, 2.0f, head, spliced);
  EXPECT_EQ(head, circuit.m_segments[0].firstNode);
  const PathNode* n = head;
  int steps = 0;
  do {
    n = n->next;
    ++steps;
  } while (n && n != head && steps < 100);
  EXPECT_EQ(n, head);
  EXPECT_EQ(steps, 28 + 1 + 1);
}

}  // namespace
