// The track mesh on small made-up circuits: one batch per piece from one shared index buffer, the
// rings on their profiles along the path, the spacing of ties and braces across pieces, the
// colours of each piece's scheme, waterfalls, underground pieces and the support columns' tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "MeshChecks.h"
#include "park/MapElement.h"
#include "park/MovakDoc.h"
#include "park/RideRecord.h"
#include "platform/gfx/RecordingDevice.h"
#include "render/D3DEnvironment.h"
#include "render/RenderState.h"
#include "rides/InvertedRide.h"
#include "rides/MineTrainRide.h"
#include "rides/RideCircuit.h"
#include "rides/TrackMesh.h"
#include "scene/Support.h"
#include "track/Tel.h"
#include "track/TelCatalogue.h"

using namespace meshtest;
using plat::gfx::RecordingDevice;

namespace {

// Built once, on the first call, and never deleted, so the catalogue entries that rows point at
// stay valid until the process ends.
const TelCatalogue& Catalogue() {
  static TelCatalogue* catalogue = [] {
    auto* c = new TelCatalogue;
    c->BuildCatalogue(true);
    return c;
  }();
  return *catalogue;
}

// Track colours 10 + scheme (main) and 20 + scheme (additional); park colours start at 111.
class FakeRecord : public CRideRecord {
 public:
  // Bases are constructed before members, so the base receives the address of m_bytes before the
  // array is zeroed. Its contents count as zero only once this constructor has finished.
  FakeRecord() : CRideRecord(m_bytes, nullptr) {}
  int IsSecondGame() const override { return 1; }
  // With schemes 0 to 3 the main colours run from 10 to 13 and the additional ones from 20 to 23.
  // The ranges never meet, so a mesh that swapped the two colours would get a different state and
  // fail the colour test.
  unsigned GetTrackColourMain(int scheme) const override { return 10u + static_cast<unsigned>(scheme); }
  unsigned GetTrackColourAdditional(int scheme) const override { return 20u + static_cast<unsigned>(scheme); }
  unsigned GetTrackColourSupports(int) const override { return 0; }
  unsigned GetStationCount() const override { return 0; }
  unsigned GetStationLength(int) const override { return 0; }
  unsigned GetStationHeight(int) const override { return 0; }
  // The station getters hand the caller's buffer back unwritten, so it still holds whatever the
  // caller put there.
  uint16_t* GetStationEntrance(uint16_t* out, int) const override { return out; }
  uint16_t* GetStationExit(uint16_t* out, int) const override { return out; }
  uint16_t* GetStationStart(uint16_t* out, int) const override { return out; }
  unsigned GetCarsPerTrain() const override { return 0; }
  unsigned GetOperatingMode() const override { return 0; }
  unsigned GetOperationOption() const override { return 0; }
  uint8_t* GetDepartFlags(uint8_t* out) const override { return out; }
  unsigned GetMinWaitTime() const override { return 0; }
  unsigned GetMusicTrack() const override { return 0; }
  void SetCarsPerTrain(unsigned) override {}
  unsigned GetTrainCount() const override { return 0; }
  int HasCustomName() const override { return 0; }
  unsigned GetNameIndex() const override { return 0; }
  uint32_t GetNameArguments() const override { return 0; }
  int GetColourBase() const override { return 111; }
  const char* GetTypeName() const override { return ""; }
  float GetLiftSpeed() const override { return 0.0f; }

 private:
  uint8_t m_bytes[608] = {};
};

// A support structure that records its columns.
class FakeSupport : public CSupport {
 public:
  // The batch and segment pointers are borrowed from the call. They may be used only while the
  // ride and the row that own them are alive.
  struct Column {
    CGeometryBatch* batch;
    std::uint32_t base;
    float x, z, ground, track;
    TrackSegment* segment;
  };
  explicit FakeSupport(int ownSupports) : m_own(ownSupports) {}
  std::uint32_t GetIndexCount() override { return static_cast<std::uint32_t>(m_indices.size()); }
  const std::uint16_t* GetIndices() override { return m_indices.data(); }
  // Adds no draw to the batch. Columns are therefore checked through m_columns, not through the
  // batch's groups.
  void AddTrackColumn(CGeometryBatch* batch, std::uint32_t base, float x, float z, float ground,
                      float track, TrackSegment* segment, std::uint32_t) override {
    m_columns.push_back({batch, base, x, z, ground, track, segment});
  }
  int BuildsOwnSupports() override { return m_own; }

  // Two triangles over vertices 0 to 3. The list is not empty, so the support pattern really takes
  // up space behind the track patterns in the shared buffer.
  std::vector<std::uint16_t> m_indices{0, 1, 2, 2, 1, 3};
  std::vector<Column> m_columns;
  int m_own;
};

// Hands the ride's calls on to a support the test keeps, so that the ride (which owns its support
// builder) can be given one to look at.
class LentSupport : public CSupport {
 public:
  // Keeps a reference only, so the lent support must outlive the ride. The tests declare the
  // support before the ride, which makes it the later of the two to be destroyed.
  explicit LentSupport(CSupport& support) : m_support(support) {}
  std::uint32_t GetIndexCount() override { return m_support.GetIndexCount(); }
  const std::uint16_t* GetIndices() override { return m_support.GetIndices(); }
  void AddTrackColumn(CGeometryBatch* batch, std::uint32_t base, float x, float z, float ground,
                      float track, TrackSegment* segment, std::uint32_t count) override {
    m_support.AddTrackColumn(batch, base, x, z, ground, track, segment, count);
  }
  int BuildsOwnSupports() override { return m_support.BuildsOwnSupports(); }

 private:
  CSupport& m_support;
};

// Replaces the tunnel builder with a counter and does not call the base's one. A test can then
// tell how often BuildTrackMesh reached that step without any tunnel geometry being made.
template <class Base>
class Counted : public Base {
 public:
  using Base::Base;
  void BuildTunnels() override { ++tunnels; }
  int tunnels = 0;
};

// A 16 x 16 second-game map of flat tiles at stored height 4 (ground 16 world units).
struct Map {
  explicit Map(int surfaceHeight = 4) {
    tiles.resize(16 * 16);
    for (auto& tile : tiles) tile.push_back(Element(MapElement::TYPE_SURFACE, surfaceHeight));
  }
  // The type sits above the two low bits of byte 0, which stay clear, and the height is stored in
  // byte 2. All other bytes are zero until a caller sets them.
  static MapElement Element(int type, int height) {
    MapElement e{};
    e.b[0] = static_cast<uint8_t>(type << 2);
    e.b[2] = static_cast<uint8_t>(height);
    return e;
  }
  static MapElement Track(int height, int trackType, int ride) {
    MapElement e = Element(MapElement::TYPE_TRACK, height);
    e.b[4] = static_cast<uint8_t>(trackType);
    e.b[7] = static_cast<uint8_t>(ride);
    return e;
  }
  // Tiles are stored row by row: column 4 of row 3 is entry 3 * 16 + 4 = 52. Both arguments must
  // lie between 0 and 15.
  std::vector<MapElement>& At(int column, int row) { return tiles[static_cast<std::size_t>(row) * 16 + column]; }
  // Points the document's grids at the tiles; a tile whose surface is removed has none.
  void Fill(CMovakDoc& doc) {
    doc.m_parkFormat = 3;
    doc.m_maxX = doc.m_maxY = 15;
    doc.m_tileRows.assign(16, std::vector<MapElement*>(16, nullptr));
    doc.m_surfaceRows.assign(16, std::vector<MapElement*>(16, nullptr));
    for (int row = 0; row < 16; ++row)
      for (int column = 0; column < 16; ++column) {
        std::vector<MapElement>& tile = At(column, row);
        // The top bit of byte 1 marks the last element of a tile. It is cleared on all elements
        // first, because an earlier fill may have left it on one that is no longer last. A tile
        // must hold at least one element, or back() has nothing to mark.
        for (MapElement& e : tile) e.b[1] &= 0x7F;
        tile.back().b[1] |= 0x80;
        // The document gets raw pointers into the tile vectors. Adding or removing elements after
        // Fill would leave them dangling, so tiles must be edited first.
        doc.m_tileRows[row][column] = tile.data();
        // Only the first surface element of a tile is entered. A tile without one keeps the null
        // pointer set above.
        for (MapElement& e : tile)
          if (e.GetType() == MapElement::TYPE_SURFACE) {
            doc.m_surfaceRows[row][column] = &e;
            break;
          }
      }
  }
  std::vector<std::vector<MapElement>> tiles;
};

// Pieces in a row along +x from tile column 4, row 4, at height 20, each with its own element
// (colour scheme i % 4).
struct Row {
  Row(std::vector<int> types, bool open) {
    const int count = static_cast<int>(types.size());
    // Both vectors get their final size before the loop, since the segments keep pointers into
    // them. Growing either later, or copying a Row, would leave pointers to the old storage.
    elements.resize(types.size());
    circuit.m_count = count;
    circuit.m_open = open ? 1 : 0;
    circuit.m_segments.assign(types.size() + 1, TrackSegment{});
    for (int i = 0; i < count; ++i) {
      TrackSegment& s = circuit.m_segments[static_cast<std::size_t>(i)];
      s.tel = Catalogue()[static_cast<std::size_t>(types[static_cast<std::size_t>(i)])];
      // Tile column 4 starts at 4 * 16 = 64, so piece 3 has x = 112. The fixed y of 72 is the
      // middle of row 4, which spans 64 to 80.
      s.x = static_cast<std::int16_t>(64 + 16 * i);
      s.y = 72;
      s.height = 20;
      s.placement = 2;
      // Element and segment heights use different units: 10 steps of 4 and 20 steps of 2 both make
      // 40 world units. If the two disagreed, the element would no longer be found at the piece's
      // own height.
      elements[static_cast<std::size_t>(i)] = Map::Track(10, types[static_cast<std::size_t>(i)], 0);
      elements[static_cast<std::size_t>(i)].b[6] = static_cast<uint8_t>(i % 4);
      s.element = &elements[static_cast<std::size_t>(i)];
      // The first piece has no prev and the last no next, even in a closed row. There the closure
      // shows only in m_open and in the extra segment at the end.
      if (i > 0) s.prev = &circuit.m_segments[static_cast<std::size_t>(i - 1)];
      if (i < count - 1) s.next = &circuit.m_segments[static_cast<std::size_t>(i + 1)];
    }
    if (open) {
      circuit.m_segments[0].placement |= TS_OPEN_END;
      circuit.m_segments[static_cast<std::size_t>(count - 1)].placement |= TS_OPEN_END;
    }
    // The extra last segment repeats the first, taken after the open-end flags are set so that it
    // carries them too. Later changes to segment 0 do not reach this copy.
    circuit.m_segments[types.size()] = circuit.m_segments[0];
  }
  RideCircuit circuit;
  std::vector<MapElement> elements;
};

// SetUp ties device, materials, map and scene together. A test then makes a Row, calls Prepare for
// the cross sections and the path, and only after that BuildTrackMesh, whose result CheckMesh
// examines.
class TrackMeshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device = RecordingDevice::Create(64, 48);
    ASSERT_NE(device, nullptr);
    env.Attach(device, nullptr);
    env.LoadMaterials();
    map.Fill(doc);
    scene.environment = &env;
    scene.document = &doc;
    // Ride 0 is the ride that Row writes into its elements. Any other ride index, such as the 7
    // used in the column cases, counts as unselected.
    scene.selectedRides.set(0);
  }
  template <class Ride>
  void Prepare(Ride& ride, Row& row, CSupport* support) {
    ride.m_pCircuit = &row.circuit;
    // The ride owns and deletes only the wrapper; the test's support survives it. A null support
    // leaves the ride without a support builder.
    ride.m_pSupports.reset(support ? new LentSupport(*support) : nullptr);
    ride.PrepareCrossSections();
    ride.BuildPath(0);
    ASSERT_NE(ride.m_pPath, nullptr);
  }
  // The state a code of a section takes on a piece of this scheme.
  CRenderState* StateOf(std::uint32_t code, int scheme) {
    // Codes 1000 and 1001 stand for the scheme's main and additional colour, offset by the
    // record's colour base: scheme 2 gives 111 + 10 + 2 = 123 and 111 + 20 + 2 = 133. Any other
    // code is a material number as it stands.
    if (code == 1000) return env.CreateRenderState(111 + 10 + scheme, 0);
    if (code == 1001) return env.CreateRenderState(111 + 20 + scheme, 0);
    return env.CreateRenderState(static_cast<int>(code), 0);
  }

  CD3DEnvironment env;
  RecordingDevice* device = nullptr;
  CMovakDoc doc;
  Map map;
  TrackMeshScene scene;
  FakeRecord record;
};

// Spaced rings in running order: they lie `spacing` apart along the path, from its start.
void ExpectEvenlySpaced(const CRide& ride, const MeshSummary& summary, std::size_t section,
                        float spacing) {
  const std::vector<const PathNode*> path = PathNodes(ride);
  std::vector<double> at;
  // The summary mixes the rings of all spaced sections, so one section is picked out. Each origin
  // is turned into a distance along the path and then sorted, which makes the check independent of
  // drawing order.
  for (const PlacedRing& r : summary.spaced)
    if (r.section == section) at.push_back(ArcPosition(path, r.origin));
  std::sort(at.begin(), at.end());
  // Guards front() against an empty list and makes sure there is at least one gap to measure. All
  // callers use open rows, so no ring can lie at the start and the end of the path at once.
  ASSERT_GE(at.size(), 2u);
  EXPECT_NEAR(at.front(), 0.0, 1e-3);
  for (std::size_t i = 1; i < at.size(); ++i) EXPECT_NEAR(at[i] - at[i - 1], spacing, 2e-3) << i;
}

TEST_F(TrackMeshTest, MineTrainRailsFollowEveryNodeAndTiesComeEveryEightThirds) {
  Row row({1, 0, 0, 0}, true);
  FakeSupport support(1);  // builds its own supports: no columns from the track mesh
  Counted<CMineTrainRide> ride(nullptr, &record);
  Prepare(ride, row, &support);
  ride.BuildTrackMesh(scene);
  MeshSummary summary;
  CheckMesh(ride, support.m_indices, summary);
  EXPECT_EQ(ride.tunnels, 1);
  EXPECT_TRUE(support.m_columns.empty());
  for (int p = 0; p < 4; ++p) {
    const TrackSegment& s = *row.circuit.Segment(p);
    // One band per node step; the last piece of an open row has no next piece to reach.
    const int bands = p < 3 ? s.nodeCount : s.nodeCount - 1;
    // The key is looked up before at(), which throws when it is missing; a section that was never
    // drawn on a piece counts as zero bands.
    EXPECT_EQ((summary.draws.count({p, 2}) ? summary.draws.at({p, 2}) : 0), bands) << p;
    EXPECT_EQ((summary.draws.count({p, 3}) ? summary.draws.at({p, 3}) : 0), bands) << p;
  }
  ExpectEvenlySpaced(ride, summary, 1, 8.0f / 3.0f);
  // The tie sits under the rails across the track: its long side lies across the row (along z).
  for (const PlacedRing& r : summary.spaced) EXPECT_NEAR(r.origin.y, ride.m_pPath->position.y, 1e-3);
}

TEST_F(TrackMeshTest, SpacingCarriesOverPiecesOfAnyLength) {
  // A climb and its way back: pieces whose lengths are no multiple of the spacing.
  Row row({1, 6, 4, 9, 0}, true);
  // Each piece starts where the one before it ends, so the path climbs without a jump. Segment 0
  // keeps its height of 20.
  for (int i = 1; i < 5; ++i) {
    TrackSegment& s = *row.circuit.Segment(i);
    const TrackSegment& before = *row.circuit.Segment(i - 1);
    s.height = static_cast<std::int16_t>(before.height + before.tel->m_heightChange);
  }
  for (int kind = 0; kind < 2; ++kind) {
    SCOPED_TRACE(kind ? "inverted" : "mine train");
    std::unique_ptr<CRide> ride;
    if (kind)
      ride = std::make_unique<CInvertedRide>(nullptr, &record);
    else
      ride = std::make_unique<CMineTrainRide>(nullptr, &record);
    Prepare(*ride, row, nullptr);
    ride->BuildTrackMesh(scene);
    MeshSummary summary;
    // Without a support builder the shared buffer must end with the last track pattern, hence the
    // empty index list.
    CheckMesh(*ride, {}, summary);
    // The mine train's ties are section 1 at 8/3 units, the inverted coaster's first braces
    // section 4 at 4 units.
    ExpectEvenlySpaced(*ride, summary, kind ? 4 : 1, kind ? 4.0f : 8.0f / 3.0f);
  }
}

TEST_F(TrackMeshTest, EachPieceTakesTheColoursOfItsScheme) {
  Row row({1, 0, 0, 0}, false);
  Counted<CInvertedRide> ride(nullptr, &record);
  Prepare(ride, row, nullptr);
  ride.BuildTrackMesh(scene);
  CheckMesh(ride, {});
  std::map<std::uint32_t, std::size_t> sectionAt;
  // A draw is traced back to its section by its first index. No support pattern exists here, so
  // every start must be in this map, and at() throws if one is not.
  for (std::size_t i = 1; i < ride.m_sections.size(); ++i) sectionAt[ride.m_sections[i].m_firstIndex] = i;
  for (int p = 0; p < 4; ++p) {
    // Without this, a piece that drew nothing would pass the loop below unchecked.
    ASSERT_FALSE(ride.m_pieceBatches[static_cast<std::size_t>(p)]->m_groups.empty());
    for (const auto& group : ride.m_pieceBatches[static_cast<std::size_t>(p)]->m_groups) {
      const CrossSection& section = ride.m_sections[sectionAt.at(group->m_start)];
      // The states are compared as pointers, so the test counts on the environment returning the
      // same object for the same request. Four pieces cover all four schemes: piece 3 with code
      // 1001 must have the state for 111 + 20 + 3 = 134.
      EXPECT_EQ(group->m_state, StateOf(section.m_material, p % 4)) << p;
    }
  }
}

TEST_F(TrackMeshTest, BracesStayFourApartAcrossPiecesAndColumnsStandAtSupportPoints) {
  // A waterfall in the middle and an underground last piece.
  Row row({1, 0, 112, 0, 0}, true);
  row.circuit.m_segments[4].placement |= TS_UNDERGROUND;
  FakeSupport support(0);
  Counted<CInvertedRide> ride(nullptr, &record);
  Prepare(ride, row, &support);
  ride.BuildTrackMesh(scene);
  MeshSummary summary;
  CheckMesh(ride, support.m_indices, summary);
  ExpectEvenlySpaced(ride, summary, 4, 4.0f);
  ExpectEvenlySpaced(ride, summary, 5, 4.0f);
  // The waterfall carries no coloured track, but its braces.
  for (std::size_t section : {1, 2, 3}) EXPECT_EQ(summary.draws.count({2, section}), 0u) << section;
  EXPECT_GT(summary.draws.count({2, 4}), 0u);
  // The neighbouring piece does draw section 1, which shows that the zero counts above come from
  // the waterfall and not from a section that is never drawn.
  EXPECT_GT(summary.draws.count({1, 1}), 0u);
  // Every piece above ground gets its columns, one per support point, none the underground one.
  std::vector<int> perPiece(5, 0);
  for (const FakeSupport::Column& c : support.m_columns) {
    // All segments lie in one vector, so the pointer difference is the piece number. The limit of
    // 4 below shuts out piece 4, the underground one.
    const int p = static_cast<int>(c.segment - row.circuit.Segment(0));
    ASSERT_GE(p, 0);
    ASSERT_LT(p, 4);
    ++perPiece[static_cast<std::size_t>(p)];
    EXPECT_EQ(c.batch, ride.m_pieceBatches[static_cast<std::size_t>(p)]);
    // Each of the five track patterns holds 24 indices, so the support pattern starts at index
    // 120.
    EXPECT_EQ(c.base, 5u * 24u) << "the support pattern follows the five track patterns";
    // The stored surface height of 4 at 4 world units a step.
    EXPECT_EQ(c.ground, 16.0f);
    EXPECT_NEAR(c.track, 2.0f * 20 + 14.0f, 1e-3);
    // Under the piece: within its tile.
    EXPECT_GE(c.x, c.segment->x - 16.0f);
    EXPECT_LE(c.x, c.segment->x + 16.0f);
    // Row 4 spans 64 to 80, which is 8 units either side of the middle.
    EXPECT_NEAR(c.z, 72.0f, 8.0f);
  }
  for (int p = 0; p < 4; ++p)
    EXPECT_EQ(perPiece[static_cast<std::size_t>(p)], static_cast<int>(row.circuit.Segment(p)->tel->m_fractionCount)) << p;
  EXPECT_EQ(summary.draws.count({4, 1}), 1u) << "the underground piece keeps its track";
}

TEST_F(TrackMeshTest, ColumnsGiveWayToOtherTrackOnTheirTile) {
  struct Case {
    const char* what;
    std::vector<MapElement> tile;  // replaces the tile under every support point
    bool surface;
    bool column;
  };
  const MapElement surface = Map::Element(MapElement::TYPE_SURFACE, 4);
  // Stored height 30 is 120 world units, well over the track height of 54 that the columns are
  // given.
  const MapElement high = Map::Element(MapElement::TYPE_SURFACE, 30);  // above the track
  // The row's pieces are type 0 at stored height 10 in ride 0, so only Track(10, 0, 0) matches a
  // piece's own element. The other track entries differ from it in type, height or ride.
  const std::vector<Case> cases = {
      {"nothing but the ground", {surface}, true, true},
      {"the piece's own element", {surface, Map::Track(10, 0, 0)}, true, true},
      {"a selected ride's other piece type first", {surface, Map::Track(10, 5, 0), Map::Track(10, 0, 0)}, true, false},
      {"the same type above the piece", {surface, Map::Track(12, 0, 0)}, true, false},
      {"the same type below the piece", {surface, Map::Track(9, 0, 0)}, true, false},
      {"another type of an unselected ride", {surface, Map::Track(10, 5, 7)}, true, true},
      {"ground above the track", {high}, true, false},
      {"no surface element", {Map::Element(MapElement::TYPE_WALL, 4)}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Map local;
    // Every tile gets the case's elements, so it does not matter which tile a support point falls
    // on. Fill comes afterwards because it takes pointers into these vectors.
    for (auto& tile : local.tiles) tile = c.tile;
    CMovakDoc d;
    local.Fill(d);
    scene.document = &d;
    Row row({0, 0, 0}, false);
    FakeSupport support(0);
    Counted<CInvertedRide> ride(nullptr, &record);
    Prepare(ride, row, &support);
    ride.BuildTrackMesh(scene);
    // The flat pieces have one support point each, so three pieces give three columns or, where
    // the tile forbids them, none at all.
    EXPECT_EQ(support.m_columns.size(), c.column ? 3u : 0u);
  }
}

TEST_F(TrackMeshTest, AnIndexBufferThatCannotBeMadeLeavesThePiecesEmpty) {
  for (const char* failing : {"CreateIndexBuffer"}) {
    Row row({1, 0, 0}, false);
    FakeSupport support(0);
    Counted<CInvertedRide> ride(nullptr, &record);
    Prepare(ride, row, &support);
    // Set only after Prepare, so that the sections and the path are built normally and the failure
    // strikes inside BuildTrackMesh.
    device->FailCalls(failing, E_OUTOFMEMORY);
    ride.BuildTrackMesh(scene);
    // The batches must still exist, one per piece, so that code walking m_pieceBatches by piece
    // number keeps working; they just hold no draws and no index buffer.
    ASSERT_EQ(ride.m_pieceBatches.size(), 3u);
    for (const CGeometryBatch* batch : ride.m_pieceBatches) {
      EXPECT_TRUE(batch->m_groups.empty());
      EXPECT_EQ(batch->m_indexBuffer, nullptr);
    }
    EXPECT_TRUE(support.m_columns.empty());
    EXPECT_EQ(ride.tunnels, 1) << "the tunnels are still built";
  }
}

TEST_F(TrackMeshTest, RebuildingReplacesThePieceBatches) {
  Row row({1, 0, 0}, false);
  Counted<CMineTrainRide> ride(nullptr, &record);
  Prepare(ride, row, nullptr);
  ride.BuildTrackMesh(scene);
  // A copy of the pointers, not of the batches. After the second build they serve for comparing
  // addresses only and must not be followed.
  const std::vector<CGeometryBatch*> first = ride.m_pieceBatches;
  ride.BuildTrackMesh(scene);
  // Three batches, not six: the second build replaces the list and does not append to it.
  ASSERT_EQ(ride.m_pieceBatches.size(), 3u);
  EXPECT_NE(ride.m_pieceBatches[0], first[0]);
  CheckMesh(ride, {});
}

}  // namespace
