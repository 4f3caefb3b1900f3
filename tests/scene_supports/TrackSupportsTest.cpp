// The supports the rides build under their track: the mine train's trestles (small segments under
// straight track, corner segments on every footprint tile of a curve, nothing where the ground is
// not below the track) and the inverted coaster's columns with their arms, on composed parks.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "SupportFixtures.h"
#include "park/MapElement.h"
#include "render/GeometryBatch.h"
#include "render/MatrixHelpers.h"
#include "render/PrimitiveGroup.h"
#include "rides/InvertedRide.h"
#include "rides/MineTrainRide.h"
#include "rides/RideCircuit.h"
#include "scene/MineTrainSupports.h"
#include "scene/SupportColumn.h"
#include "track/Tel.h"
#include "track/TelCatalogue.h"

using namespace supporttest;

namespace {

const TelCatalogue& Catalogue() {
  static TelCatalogue* catalogue = [] {
    auto* c = new TelCatalogue;
    c->BuildCatalogue(true);
    return c;
  }();
  return *catalogue;
}

// A one-piece open circuit: the piece's entry at the middle of the entry side of tile (10, 10),
// heading `direction`, at stored height `height` (world 2 x height).
struct OnePiece {
  OnePiece(int type, int direction, int height, std::uint8_t extraPlacement = 0) {
    element.b[6] = 2;  // colour scheme 2
    circuit.m_count = 1;
    circuit.m_open = 1;
    circuit.m_segments.assign(2, TrackSegment{});
    TrackSegment& s = circuit.m_segments[0];
    s.tel = Catalogue()[static_cast<std::size_t>(type)];
    // Direction 1 runs towards +z, 2 towards +x, 3 towards -z, 0 towards -x.
    const int edge[4][2] = {{176, 168}, {168, 160}, {160, 168}, {168, 176}};
    s.x = static_cast<std::int16_t>(edge[direction][0]);
    s.y = static_cast<std::int16_t>(edge[direction][1]);
    s.height = static_cast<std::int16_t>(height);
    s.placement = static_cast<std::uint8_t>(direction | TS_OPEN_END | extraPlacement);
    s.element = &element;
    circuit.m_segments[1] = s;
  }
  RideCircuit circuit;
  MapElement element{};
};

using Tile = std::pair<int, int>;
Tile TileOf(float x, float z) {
  return {static_cast<int>(std::floor(x / 16.0f)), static_cast<int>(std::floor(z / 16.0f))};
}

class TrackSupportsTest : public SupportTest {
 protected:
  // Builds the mine train's trestles under the piece through the ride's own support builder.
  CSupportSet& BuildTrestles(CMineTrainRide& ride, OnePiece& piece) {
    ride.m_pCircuit = &piece.circuit;
    ride.m_pSupports->Build(context, &ride);
    return static_cast<CSupportSet&>(*ride.m_pSupports);
  }
  SupportRecord record;
};

// Every footprint tile of a curve gets one segment: one tile per entry of the curve's pattern, the
// piece's entry and exit tiles among them, all inside the rectangle of tiles the piece's own path
// spans and joined side to side into one footprint.
TEST_F(TrackSupportsTest, TrestlesStandOnTheFootprintTilesOfEveryCurve) {
  Load();
  struct Case {
    int type;
    int forward, lateral;
  };
  const std::vector<Case> cases = {{50, 8, 1},   {51, 8, -1},  {42, 24, 1},  {43, 24, -1},
                                   {16, 40, 1},  {17, 40, -1}, {38, 48, 1},  {39, 48, -1},
                                   {87, 0, 48},  {88, 0, -48}, {91, 0, 80},  {92, 0, -80}};
  for (const Case& c : cases) {
    for (int direction : {1, 2}) {
      SCOPED_TRACE("type " + std::to_string(c.type) + " direction " + std::to_string(direction));
      const CTel* tel = Catalogue()[static_cast<std::size_t>(c.type)];
      ASSERT_NE(tel, nullptr);
      ASSERT_EQ(tel->m_forward, c.forward);
      ASSERT_EQ(tel->m_lateral > 0 ? 1 : -1, c.lateral > 0 ? 1 : -1);
      OnePiece piece(c.type, direction, 30);
      CMineTrainRide ride(nullptr, &record);
      ride.m_pCircuit = &piece.circuit;
      ride.PrepareCrossSections();
      ride.BuildPath(0);
      ASSERT_NE(ride.m_pPath, nullptr);
      // The tiles under the path, each taken between two nodes so that an end on a tile's edge
      // counts to the tile the piece lies on.
      std::vector<Tile> path;
      const TrackSegment& s = *piece.circuit.Segment(0);
      const PathNode* node = s.firstNode;
      for (int i = 0; node && node->next && i + 1 < s.nodeCount; ++i, node = node->next)
        path.push_back(TileOf((node->position.x + node->next->position.x) / 2,
                              (node->position.z + node->next->position.z) / 2));
      ASSERT_FALSE(path.empty());
      Tile low = path.front(), high = path.front();
      for (const Tile& t : path) {
        low = {std::min(low.first, t.first), std::min(low.second, t.second)};
        high = {std::max(high.first, t.first), std::max(high.second, t.second)};
      }

      CSupportSet& set = BuildTrestles(ride, piece);
      std::set<Tile> tiles;
      for (const Face& f : Faces(set)) {
        tiles.insert(TileOf(f.centre.x, f.centre.z));
        EXPECT_EQ(f.material, 111 + 5 + 2) << "the support colour of the piece's scheme";
      }
      const TrestlePattern pattern = FindTrestlePattern(c.forward, tel->m_lateral);
      EXPECT_EQ(tiles.size(), pattern.count) << "one tile per segment";
      EXPECT_TRUE(tiles.count(path.front())) << "the entry tile";
      EXPECT_TRUE(tiles.count(path.back())) << "the exit tile";
      for (const Tile& t : tiles) {
        EXPECT_TRUE(t.first >= low.first && t.first <= high.first && t.second >= low.second &&
                    t.second <= high.second)
            << "a trestle off the curve at tile " << t.first << ", " << t.second;
        const bool joined = tiles.size() == 1 || tiles.count({t.first + 1, t.second}) ||
                            tiles.count({t.first - 1, t.second}) || tiles.count({t.first, t.second + 1}) ||
                            tiles.count({t.first, t.second - 1});
        EXPECT_TRUE(joined) << "a trestle apart from the others at tile " << t.first << ", " << t.second;
      }
    }
  }
}

TEST_F(TrackSupportsTest, WhereTrestlesStandUnderStraightTrackAndWhereNone) {
  map.At(12, 10) = {fixture::Surface(10)};  // a hill at world 40 beside the flat ground at 16
  Load();
  struct Case {
    const char* what;
    int type, height;
    std::uint8_t placement;
    int column;  // the tile the piece lies on
    std::size_t segments;
  };
  const std::vector<Case> cases = {
      {"a flat piece 16 long: one segment", 0, 20, 0, 10, 1},
      {"a station piece too", 1, 20, 0, 10, 1},
      {"an underground piece: none", 0, 20, TS_UNDERGROUND, 10, 0},
      {"a diagonal piece: none", 135, 20, 0, 10, 0},
      {"a piece on the ground: none", 0, 8, 0, 10, 0},
      {"a piece below the hill it crosses: none", 0, 20, 0, 12, 0},
      {"a loop, no curve of the table: none", 40, 20, 0, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OnePiece piece(c.type, 2, c.height, c.placement);
    piece.circuit.m_segments[0].x = static_cast<std::int16_t>(16 * c.column);
    piece.circuit.m_segments[1] = piece.circuit.m_segments[0];
    CMineTrainRide ride(nullptr, &record);
    CSupportSet& set = BuildTrestles(ride, piece);
    std::set<Tile> tiles;
    for (const Face& f : Faces(set)) {
      tiles.insert(TileOf(f.centre.x, f.centre.z));
      EXPECT_FLOAT_EQ(f.maxY <= 2.0f * c.height ? 0.0f : f.maxY, 0.0f) << "no face above the track";
    }
    EXPECT_EQ(tiles.size(), c.segments);
    if (c.segments) {
      EXPECT_TRUE(tiles.count({c.column, 10}));
    }
    EXPECT_EQ(alpha->m_groups.size(), set.QuadCount()) << "every kept face is drawn";
    alpha->m_groups.clear();
  }
}

TEST_F(TrackSupportsTest, ADescendingTurnStandsOnItsLowerEnd) {
  Load();
  OnePiece piece(36, 2, 40);  // a large turn down 16 height units
  CMineTrainRide ride(nullptr, &record);
  CSupportSet& set = BuildTrestles(ride, piece);
  const std::vector<Face> faces = Faces(set);
  ASSERT_FALSE(faces.empty());
  std::set<Tile> tiles;
  float top = 0.0f;
  for (const Face& f : faces) {
    tiles.insert(TileOf(f.centre.x, f.centre.z));
    top = std::max(top, f.maxY);
  }
  EXPECT_EQ(tiles.size(), 5u);
  EXPECT_FLOAT_EQ(top, 80.0f - 32.0f);
  // Every segment reaches that height: each tile has a face at the top.
  std::set<Tile> reaching;
  for (const Face& f : faces)
    if (f.maxY == top) reaching.insert(TileOf(f.centre.x, f.centre.z));
  EXPECT_EQ(reaching, tiles);
}

TEST_F(TrackSupportsTest, ASmallSegmentHasBoardsEvery8AndWallsIn16UnitSections) {
  using SectionMap = std::map<std::pair<float, float>, std::multiset<int>>;
  struct Case {
    const char* what;
    float top, topB;
    std::multiset<float> boards;
    SectionMap sections;
  };
  const std::multiset<int> walls = {29, 29, 31, 31};
  const std::vector<Case> cases = {
      {"level at 32 over ground 3", 32, 32, {7.9f, 15.9f, 23.9f, 31.9f}, {{{3, 16}, walls}, {{16, 32}, walls}}},
      {"at 40 rising to 48", 40, 48, {7.9f, 15.9f, 23.9f, 31.9f, 39.9f},
       {{{3, 16}, walls}, {{16, 32}, walls}, {{32, 48}, {29, 29}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CSupportSet set;
    set.Build(context, nullptr);
    D3DXVECTOR3 P(100, c.top, 100);
    set.AddColumnSegmentSmall(DirectionMatrix(1), &P, 3, 71, 0, c.topB);
    EXPECT_FLOAT_EQ(P.y, c.top);
    const std::vector<Face> faces = Faces(set);
    EXPECT_EQ(Boards(faces), c.boards);
    EXPECT_EQ(Sections(faces), c.sections);
    // The first section starts 3 into the texture's repeat.
    for (const auto& q : set.m_quads)
      if (q->vertices[0].position.y == 3.0f) {
        EXPECT_FLOAT_EQ(q->vertices[0].v, 0.1875f);
      }
  }
  // The sloped top section: its long sides end at 40 at the near end and 48 at the far end.
  CSupportSet set;
  set.Build(context, nullptr);
  D3DXVECTOR3 P(100, 40, 100);
  set.AddColumnSegmentSmall(DirectionMatrix(1), &P, 3, 71, 0, 48);
  int sloped = 0;
  for (const auto& q : set.m_quads) {
    float nearTop = 0, farTop = 0;
    for (int i = 0; i < 4; ++i) {
      const D3DXVECTOR3& p = q->vertices[i].position;
      if (p.z < 100) nearTop = std::max(nearTop, p.y);
      else farTop = std::max(farTop, p.y);
    }
    if (nearTop == 40.0f && farTop == 48.0f) ++sloped;
  }
  EXPECT_EQ(sloped, 2);
}

// The inverted coaster's columns -------------------------------------------------------------

class ColumnTest : public SupportTest {
 protected:
  void SetUp() override {
    SupportTest::SetUp();
    batch = env.NewGeometryBatch();
  }
  CGeometryBatch* batch = nullptr;
  SupportRecord record;
};

TEST_F(ColumnTest, EachShapeGivesItsIndexPattern) {
  CInvertedSupportColumn inverted(1, 1, 1);
  CBoxColumn box(1);
  CSquareTubeColumn square(0.5f);
  EXPECT_EQ(inverted.GetIndexCount(), 60u);
  EXPECT_EQ(box.GetIndexCount(), 24u);
  EXPECT_EQ(square.GetIndexCount(), 24u);
  EXPECT_EQ(inverted.m_ring.size(), 8u);
  // The box pattern first, then the arm's, whose indices name its own 24 vertices.
  EXPECT_TRUE(std::equal(box.m_pattern.begin(), box.m_pattern.end(), inverted.m_pattern.begin()));
  for (std::size_t i = 24; i < 60; ++i) EXPECT_LT(inverted.m_pattern[i], 24u);
  for (const CSupportColumn* c : {static_cast<const CSupportColumn*>(&box), static_cast<const CSupportColumn*>(&square)})
    for (std::uint16_t i : c->m_pattern) EXPECT_LT(i, 2 * c->m_ring.size());
  EXPECT_EQ(inverted.BuildsOwnSupports(), 0);
}

TEST_F(ColumnTest, APlainColumnDrawsItsWholePatternFromTheStart) {
  struct Case {
    const char* what;
    CSupportColumn* column;
    std::uint32_t vertices;
  };
  CBoxColumn box(1);
  CSquareTubeColumn square(0.5f);
  for (const Case& c : {Case{"box", &box, 16}, Case{"square", &square, 8}}) {
    SCOPED_TRACE(c.what);
    for (float top : {30.0f, 10.0f}) {  // a column without height still gets its rings
      batch->m_groups.clear();
      batch->FreePools();
      c.column->AddColumn(batch, 50, 60, 10, top, 71);
      ASSERT_EQ(batch->m_groups.size(), 1u);
      const auto& g = static_cast<const CIndexedPrimitiveGroup&>(*batch->m_groups[0]);
      EXPECT_EQ(g.m_start, 0u);
      EXPECT_EQ(g.m_primitiveCount, 8u);
      EXPECT_EQ(g.m_vertexCount, c.vertices);
      EXPECT_EQ(batch->VertexPoolCount(), c.vertices);
      EXPECT_FLOAT_EQ(batch->VertexPool()[0].position.y, top);
      EXPECT_FLOAT_EQ(batch->VertexPool()[c.vertices - 1].position.y, 10.0f);
    }
  }
}

TEST_F(ColumnTest, TheInvertedCoasterStandsAColumnBesideTheTrackWithAnArmOverIt) {
  struct Case {
    int direction;
    float dx, dz;  // the column's centre from the support point
  };
  const std::vector<Case> cases = {{1, 7, 0}, {3, -7, 0}, {0, 0, 7}, {2, 0, -7}};
  for (const Case& c : cases) {
    SCOPED_TRACE("direction " + std::to_string(c.direction));
    OnePiece piece(0, c.direction, 30);
    CInvertedRide ride(nullptr, &record);
    ride.m_pCircuit = &piece.circuit;
    ride.m_pSupports->Build(context, &ride);
    batch->m_groups.clear();
    batch->FreePools();
    ride.m_pSupports->AddTrackColumn(batch, 100, 50, 60, 16, 74, piece.circuit.Segment(0), 0);
    ASSERT_EQ(batch->m_groups.size(), 2u);
    const auto& column = static_cast<const CIndexedPrimitiveGroup&>(*batch->m_groups[0]);
    const auto& arm = static_cast<const CIndexedPrimitiveGroup&>(*batch->m_groups[1]);
    EXPECT_EQ(column.m_start, 100u);
    EXPECT_EQ(column.m_primitiveCount, 8u);
    EXPECT_EQ(column.m_vertexCount, 16u);
    EXPECT_EQ(arm.m_start, 124u);
    EXPECT_EQ(arm.m_primitiveCount, 12u);
    EXPECT_EQ(arm.m_vertexCount, 24u);
    EXPECT_EQ(arm.m_minIndex, column.m_minIndex + 16);
    EXPECT_EQ(column.m_state, env.CreateRenderState(111 + 5 + 2, 0)) << "the support colour";
    const SceneVertex* v = batch->VertexPool();
    float cx = 0, cz = 0;
    for (int i = 0; i < 16; ++i) {
      cx += v[i].position.x / 16;
      cz += v[i].position.z / 16;
    }
    EXPECT_NEAR(cx, 50 + c.dx, 1e-4);
    EXPECT_NEAR(cz, 60 + c.dz, 1e-4);
    EXPECT_FLOAT_EQ(v[0].position.y, 75.0f) << "up to the arm's underside";
    EXPECT_FLOAT_EQ(v[15].position.y, 16.0f);
    // The arm: 2 x 2 in section, from 1 to 3 above the support point, from over the track out
    // over the column.
    float minY = 1e9f, maxY = -1e9f, nearest = 1e9f, farthest = 0;
    for (int i = 16; i < 40; ++i) {
      minY = std::min(minY, v[i].position.y);
      maxY = std::max(maxY, v[i].position.y);
      const float along = (v[i].position.x - 50) * c.dx / 7 + (v[i].position.z - 60) * c.dz / 7;
      nearest = std::min(nearest, along);
      farthest = std::max(farthest, along);
    }
    EXPECT_FLOAT_EQ(minY, 75.0f);
    EXPECT_FLOAT_EQ(maxY, 77.0f);
    EXPECT_NEAR(nearest, 0.0f, 1e-4);
    EXPECT_NEAR(farthest, 8.0f, 1e-4);
  }
}

TEST_F(ColumnTest, UpsideDownAndStationPiecesGetNoColumn) {
  struct Case {
    const char* what;
    int type;
    std::uint8_t flags;
    std::size_t groups;
  };
  const std::vector<Case> cases = {
      {"a plain piece: column and arm", 0, 0, 2},
      {"ridden upside down: nothing", 0, TS_INVERTED, 0},
      {"a station piece: nothing", 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OnePiece piece(c.type, 1, 30);
    piece.circuit.m_segments[0].flags = c.flags;
    CInvertedRide ride(nullptr, &record);
    ride.m_pCircuit = &piece.circuit;
    ride.m_pSupports->Build(context, &ride);
    batch->m_groups.clear();
    ride.m_pSupports->AddTrackColumn(batch, 0, 50, 60, 16, 74, piece.circuit.Segment(0), 0);
    EXPECT_EQ(batch->m_groups.size(), c.groups);
  }
}

}  // namespace
