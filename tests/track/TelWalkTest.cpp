#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TrackMap.h"
#include "track/Tel.h"
#include "track/TelCatalogue.h"

namespace {

class TelWalk : public ::testing::Test {
 protected:
  void SetUp() override { theTelCatalogue.BuildCatalogue(true); }
  void TearDown() override { theTelCatalogue.DeleteAll(); }

  struct Result {
    MapElement* found = nullptr;
    MapElement* previous = nullptr;
    CTel* next = nullptr;
    int x = 0, y = 0;
  };

  // One step of the walk from `current` at entry (x, y); the out parameters start as sentinels so
  // that a failed step can be seen to leave them alone.
  Result Step(CMovakDoc& doc, MapElement* current, int x, int y) {
    static MapElement sentinelElement;
    Result r;
    r.previous = &sentinelElement;
    r.next = reinterpret_cast<CTel*>(&sentinelElement);
    int pos[2] = {x, y};
    r.found = theTelCatalogue[current->GetTrackType()]->FindNextElement(&doc, pos, &r.previous,
                                                                       current, &r.next);
    if (!r.found) {
      EXPECT_EQ(r.previous, &sentinelElement) << "a failed step writes no out parameter";
      EXPECT_EQ(r.next, reinterpret_cast<CTel*>(&sentinelElement));
    } else {
      EXPECT_EQ(r.previous, current);
      EXPECT_EQ(r.next, theTelCatalogue[r.found->GetTrackType()]);
    }
    r.x = pos[0];
    r.y = pos[1];
    return r;
  }
};

// A lift-and-drop oval of twelve pieces: station, climb, quarter turns, descent, with both tile
// edge rules (heading 0 and heading 3 ending on an edge) on the way.
struct OvalPiece {
  int type, column, row, direction, height, entryX, entryY;
};
const OvalPiece kOval[] = {
    {1, 7, 4, 2, 20, 112, 72},   {6, 8, 4, 2, 20, 128, 72},   {4, 9, 4, 2, 22, 144, 72},
    {9, 10, 4, 2, 26, 160, 72},  {16, 11, 4, 2, 28, 176, 72}, {16, 13, 7, 1, 28, 216, 112},
    {12, 10, 9, 0, 26, 176, 152}, {10, 9, 9, 0, 22, 160, 152}, {15, 8, 9, 0, 20, 144, 152},
    {0, 7, 9, 0, 20, 128, 152},  {16, 6, 9, 0, 20, 112, 152}, {16, 4, 6, 3, 20, 72, 112},
};

TEST_F(TelWalk, ClosedLoopReturnsToItsStart) {
  for (int format : {0, 3}) {
    SCOPED_TRACE("park format " + std::to_string(format));
    TrackMap map(20, 16, format);
    std::vector<int> ids;
    for (const OvalPiece& p : kOval)
      ids.push_back(map.Add({p.column, p.row, p.type, p.direction,
                             format == 3 ? p.height / 2 : p.height, 0, 5}));
    CMovakDoc& doc = map.Build();
    MapElement* e = map.Element(ids[0]);
    int x = kOval[0].entryX, y = kOval[0].entryY;
    for (size_t i = 1; i <= std::size(kOval); ++i) {
      const size_t want = i % std::size(kOval);
      Result r = Step(doc, e, x, y);
      ASSERT_EQ(r.found, map.Element(ids[want])) << "step " << i;
      EXPECT_EQ(r.x, kOval[want].entryX) << "step " << i;
      EXPECT_EQ(r.y, kOval[want].entryY) << "step " << i;
      e = r.found;
      x = r.x;
      y = r.y;
    }
  }
}

TEST_F(TelWalk, OpenTrackEndsAtADeadEnd) {
  TrackMap map(12, 12);
  const int a = map.Add({3, 5, 1, 2, 10});
  const int b = map.Add({4, 5, 0, 2, 10});
  const int c = map.Add({5, 5, 0, 2, 10});
  CMovakDoc& doc = map.Build();
  Result r = Step(doc, map.Element(a), 48, 88);
  ASSERT_EQ(r.found, map.Element(b));
  r = Step(doc, r.found, r.x, r.y);
  ASSERT_EQ(r.found, map.Element(c));
  r = Step(doc, r.found, r.x, r.y);
  EXPECT_EQ(r.found, nullptr);
  EXPECT_EQ(r.x, 96) << "the position still moves to the end of the last piece";
  EXPECT_EQ(r.y, 88);
}

TEST_F(TelWalk, TwoPiecesMayLeadIntoOne) {
  // A straight from the west and a quarter turn from the south both end on tile (5, 5) heading +x.
  TrackMap map(12, 12);
  const int straight = map.Add({4, 5, 0, 2, 10});
  const int turn = map.Add({2, 7, 16, 3, 10});
  const int target = map.Add({5, 5, 0, 2, 10});
  CMovakDoc& doc = map.Build();
  Result r1 = Step(doc, map.Element(straight), 64, 88);
  Result r2 = Step(doc, map.Element(turn), 40, 128);
  EXPECT_EQ(r1.found, map.Element(target));
  EXPECT_EQ(r2.found, map.Element(target));
  EXPECT_EQ(r2.x, 80);
  EXPECT_EQ(r2.y, 88);
}

TEST_F(TelWalk, NextPositionOffTheMapOrGrid) {
  TrackMap map(10, 10);
  const int turn = map.Add({2, 2, 16, 1, 10});  // quarter turn of radius 40 heading +y
  const int there = map.Add({2, 4, 0, 0, 10});
  const int edge = map.Add({9, 3, 0, 2, 10});    // leads toward column 10, past the grid
  const int border = map.Add({0, 5, 0, 0, 10});  // leads to x = 0, outside the band
  CMovakDoc& doc = map.Build();

  Result r = Step(doc, map.Element(turn), 40, 32);
  EXPECT_EQ(r.found, nullptr);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 72);

  r = Step(doc, map.Element(turn), 88, 32);
  EXPECT_EQ(r.found, map.Element(there)) << "ends at (48, 72) heading 0, looked up in column 2";
  EXPECT_EQ(r.x, 48);
  EXPECT_EQ(r.y, 72);

  EXPECT_EQ(Step(doc, map.Element(edge), 144, 56).found, nullptr);
  EXPECT_EQ(Step(doc, map.Element(border), 16, 88).found, nullptr);
}

TEST_F(TelWalk, PieceEndingOnATileEdgeEntersTheTileBeyondIt) {
  TrackMap map(10, 10);
  const int west = map.Add({2, 2, 0, 0, 10});
  const int col1 = map.Add({1, 2, 0, 0, 10});
  const int east = map.Add({1, 4, 0, 2, 10});
  const int col3 = map.Add({3, 4, 0, 2, 10});
  const int decoy = map.Add({2, 4, 141, 0, 10});  // where the edge rule would wrongly look
  const int diag = map.Add({4, 1, 133, 1, 10});  // turns onto a diagonal heading 0
  const int col3row4 = map.Add({3, 4, 141, 0, 10});
  CMovakDoc& doc = map.Build();
  (void)decoy;
  EXPECT_EQ(Step(doc, map.Element(west), 48, 40).found, map.Element(col1));
  EXPECT_EQ(Step(doc, map.Element(east), 32, 72).found, map.Element(col3));
  // A piece ending on a diagonal keeps the plain tile even on an edge.
  Result r = Step(doc, map.Element(diag), 64, 32);
  EXPECT_EQ(r.x, 48);
  EXPECT_EQ(r.y, 72);
  EXPECT_EQ(r.found, map.Element(col3row4));
}

TEST_F(TelWalk, DisplacementInEachDirection) {
  const struct { int type, direction, x, y; } cases[] = {
      {0, 0, 184, 200},   {0, 3, 200, 184},   {16, 0, 160, 160}, {16, 1, 160, 240},
      {16, 2, 240, 240},  {16, 3, 240, 160},  {17, 2, 240, 160}, {141, 0, 184, 216},
      {141, 1, 216, 216}, {141, 2, 216, 184}, {141, 3, 184, 184}, {136, 1, 240, 216},
      {57, 2, 184, 200},  {125, 1, 200, 200},
  };
  TrackMap map(30, 30);
  std::vector<int> ids;
  for (const auto& c : cases) ids.push_back(map.Add({12, 12, c.type, c.direction, 40}));
  CMovakDoc& doc = map.Build();
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Nothing continues these pieces; the position still moves by their displacement.
    Result r = Step(doc, map.Element(ids[i]), 200, 200);
    EXPECT_EQ(r.x, cases[i].x) << "type " << cases[i].type << " dir " << cases[i].direction;
    EXPECT_EQ(r.y, cases[i].y) << "type " << cases[i].type << " dir " << cases[i].direction;
  }
}

TEST_F(TelWalk, HeightRule) {
  // After a level piece at stored height 20: a piece entered at its stored height may be one unit
  // off; one whose entry lies above it (level to descent, type 12) must meet the exit exactly.
  const struct { int type, height, format; bool found; } cases[] = {
      {0, 20, 0, true},  {0, 19, 0, true},  {0, 21, 0, true},  {0, 18, 0, false},
      {0, 22, 0, false}, {12, 18, 0, true}, {12, 19, 0, false}, {12, 17, 0, false},
      {12, 20, 0, false}, {6, 21, 0, true},
      // A second-game park counts its stored steps twice: 11 is 22, two units above 20.
      {0, 10, 3, true},  {0, 11, 3, false}, {12, 9, 3, true},
  };
  for (const auto& c : cases) {
    TrackMap map(10, 10, c.format);
    const int from = map.Add({2, 2, 0, 2, c.format == 3 ? 10 : 20});
    const int to = map.Add({3, 2, c.type, 2, c.height});
    CMovakDoc& doc = map.Build();
    Result r = Step(doc, map.Element(from), 32, 40);
    EXPECT_EQ(r.found != nullptr, c.found)
        << "type " << c.type << " at " << c.height << " format " << c.format;
    if (c.found) {
      EXPECT_EQ(r.found, map.Element(to));
    }
  }
}

TEST_F(TelWalk, ElementsThatAreNotTheNextPieceAreSkipped) {
  const TrackPiece decoys[] = {
      {3, 2, 0, 2, 20, 0, 1},        // another ride
      {3, 2, 0, 2, 20, 1, 0},        // not the piece's first element
      {3, 2, 0, 2, 20, 0, 0, 0},     // no quadrant bits
      {3, 2, 0, 1, 20},              // wrong direction
      {3, 2, 66, 2, 20},             // a type with no entry
      {3, 2, 0, 2, 30},              // wrong height
  };
  for (const TrackPiece& decoy : decoys) {
    TrackMap map(10, 10);
    const int from = map.Add({2, 2, 0, 2, 20});
    map.Add(decoy);
    const int to = map.Add({3, 2, 0, 2, 20});
    CMovakDoc& doc = map.Build();
    EXPECT_EQ(Step(doc, map.Element(from), 32, 40).found, map.Element(to))
        << "decoy type " << decoy.type << " ride " << decoy.ride << " seq " << decoy.sequence;
  }
}

TEST_F(TelWalk, FirstCandidateDecidesContinuity) {
  // A level piece at the right place, height and heading but a climbing start ends the walk even
  // though a matching piece follows it in the tile.
  TrackMap map(10, 10);
  const int from = map.Add({2, 2, 0, 2, 20});
  map.Add({3, 2, 4, 2, 20});
  map.Add({3, 2, 0, 2, 20});
  CMovakDoc& doc = map.Build();
  EXPECT_EQ(Step(doc, map.Element(from), 32, 40).found, nullptr);
}

TEST_F(TelWalk, BankAndDiagonalContinuityRunsOneWay) {
  const struct { int from, to; bool found; } cases[] = {
      {0, 20, true},     // level into a left-banking start
      {0, 21, true},     // level into a right-banking start
      {18, 0, false},    // ends banked left, level after it
      {19, 0, false},    // ends banked right, level after it
      {18, 32, true},    // banked left into banked left
      {18, 33, false},   // banked left into banked right
      {0, 141, true},    // level into a diagonal start
  };
  for (const auto& c : cases) {
    TrackMap map(10, 10);
    const int from = map.Add({2, 2, c.from, 2, 20});
    map.Add({3, 2, c.to, 2, 20});
    CMovakDoc& doc = map.Build();
    EXPECT_EQ(Step(doc, map.Element(from), 32, 40).found != nullptr, c.found)
        << c.from << " -> " << c.to;
  }
}

TEST_F(TelWalk, PieceTypesOfTheOtherGameAreNotFound) {
  // After a first-game park the second-game types are gone: such a piece is never a candidate.
  theTelCatalogue.BuildCatalogue(false);
  TrackMap map(10, 10);
  const int from = map.Add({2, 2, 0, 2, 20});
  map.Add({3, 2, 216, 2, 20});
  CMovakDoc& doc = map.Build();
  EXPECT_EQ(Step(doc, map.Element(from), 32, 40).found, nullptr);
}

}  // namespace

namespace {

// Damaged maps: whatever the bytes of the elements, a step of the walk stays inside the tile it
// searches and the grid (the sanitizer build checks every access).
TEST(TelWalkDamaged, RandomElementsNeverLeadOutsideTheMap) {
  theTelCatalogue.BuildCatalogue(true);
  unsigned seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int round = 0; round < 20; ++round) {
    TrackMap map(8, 8, round % 2 ? 3 : 0);
    std::vector<int> ids;
    for (int i = 0; i < 80; ++i) {
      TrackPiece p{static_cast<int>(next() % 8), static_cast<int>(next() % 8),
                   static_cast<int>(next() % 256), static_cast<int>(next() % 4),
                   static_cast<int>(next() % 256), static_cast<int>(next() % 3 ? 0 : next() % 16),
                   static_cast<int>(next() % 2), static_cast<int>(next() % 16)};
      ids.push_back(map.Add(p));
    }
    CMovakDoc& doc = map.Build();
    for (int id : ids) {
      MapElement* e = map.Element(id);
      const CTel* tel = theTelCatalogue[e->GetTrackType()];
      if (!tel) continue;
      int pos[2] = {static_cast<int>(next() % 160), static_cast<int>(next() % 160)};
      MapElement* previous = nullptr;
      CTel* type = nullptr;
      MapElement* found = tel->FindNextElement(&doc, pos, &previous, e, &type);
      if (found) {
        EXPECT_EQ(found->GetType(), MapElement::TYPE_TRACK);
        EXPECT_EQ(found->GetSequence(), 0);
        EXPECT_EQ(found->GetRideIndex(), e->GetRideIndex());
      }
    }
  }
  theTelCatalogue.DeleteAll();
}

}  // namespace
