// Station platforms on made-up rides: where the deck, walkways, signals and gantries land for each
// direction and game, the looks of the groups, the signal slots the lamps draw, and stations past
// the last slot or without a piece on the circuit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "park/MapElement.h"
#include "park/MovakDoc.h"
#include "park/RideRecord.h"
#include "platform/gfx/RecordingDevice.h"
#include "render/D3DEnvironment.h"
#include "render/GeometryBatch.h"
#include "render/MatrixHelpers.h"
#include "render/MeshObject.h"
#include "render/PrimitiveGroup.h"
#include "render/RenderState.h"
#include "rides/InvertedRide.h"
#include "rides/MineTrainRide.h"
#include "rides/RideCircuit.h"
#include "rides/TrackMesh.h"
#include "rides/TrainHost.h"
#include "scene/StationSupports.h"
#include "tests/support/SceneFixtures.h"

using plat::gfx::RecordingDevice;

namespace {

struct StationData {
  int x, y, length, height;
  std::uint16_t entrance = 0xFFFF, exit = 0xFFFF;  // tile positions, low byte x
};

// Support colour 7 + scheme; park colours start at 111.
class FakeRecord : public CRideRecord {
 public:
  FakeRecord() : CRideRecord(m_bytes, nullptr) {}
  int IsSecondGame() const override { return secondGame; }
  unsigned GetTrackColourMain(int) const override { return 0; }
  unsigned GetTrackColourAdditional(int) const override { return 0; }
  unsigned GetTrackColourSupports(int scheme) const override { return 7u + static_cast<unsigned>(scheme); }
  unsigned GetStationCount() const override { return static_cast<unsigned>(stations.size()); }
  unsigned GetStationLength(int i) const override { return static_cast<unsigned>(At(i).length); }
  unsigned GetStationHeight(int i) const override { return static_cast<unsigned>(At(i).height); }
  uint16_t* GetStationEntrance(uint16_t* out, int i) const override { *out = At(i).entrance; return out; }
  uint16_t* GetStationExit(uint16_t* out, int i) const override { *out = At(i).exit; return out; }
  uint16_t* GetStationStart(uint16_t* out, int i) const override {
    *out = static_cast<uint16_t>(At(i).x | (At(i).y << 8));
    return out;
  }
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

  const StationData& At(int i) const { return stations[static_cast<std::size_t>(i)]; }
  std::vector<StationData> stations;
  // Selects the height scale: a record height of 5 puts the platform base at y 10 when this is 0
  // and at y 20 when it is 1.
  int secondGame = 0;

 private:
  uint8_t m_bytes[608] = {};
};

class Host : public TrainHost {
 public:
  explicit Host(CD3DEnvironment* e) : environment(e) {}
  CD3DEnvironment* Environment() const override { return environment; }
  CD3DEnvironment* environment;
};

struct Box {
  // Starts inside out, so the first point added sets both corners. A box that receives no points
  // keeps its infinities, and ExpectBox then fails instead of passing on a state that drew
  // nothing.
  D3DXVECTOR3 min{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                  std::numeric_limits<float>::infinity()};
  D3DXVECTOR3 max{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                  -std::numeric_limits<float>::infinity()};
  void Add(const D3DXVECTOR3& p) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
  }
};

// One drawn group read back from the committed batch.
struct Drawn {
  const CPrimitiveGroup* group;
  std::vector<SceneVertex> vertices;  // in drawing order
};

class StationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device = RecordingDevice::Create(64, 48);
    ASSERT_NE(device, nullptr);
    env.Attach(device, nullptr);
    env.LoadMaterials();
    red = NewTexture();
    green = NewTexture();
    // A new station slot is filled from slot 12, the red lamp, and slot 13 supplies green; the
    // tests tell them apart by texture pointer.
    env.m_textures[12].texture = red;
    env.m_textures[13].texture = green;
    // The deck's and walkway's own textures, so that their looks differ from untextured ones.
    env.m_textures[15].texture = NewTexture();
    env.m_textures[16].texture = NewTexture();
  }
  IDirect3DTexture8* NewTexture() {
    IDirect3DTexture8* texture = nullptr;
    EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    return texture;
  }
  // One station piece per record station, facing `direction` with colour scheme `scheme`.
  void AddStation(StationData data, int direction, int scheme = 0) {
    record.stations.push_back(data);
    elements.push_back(MapElement{});
    // The low two bits hold the direction, so it must be 0 to 3: direction 3 gives 8 | 3 = 11.
    elements.back().b[0] = static_cast<uint8_t>((2 << 2) | direction);
    elements.back().b[6] = static_cast<uint8_t>(scheme);
  }
  void Build(CRide& ride, float width) {
    // Sized in one step before addresses are taken below, because growing the vector later would
    // leave the circuit's pointers dangling.
    segments.assign(elements.size(), TrackSegment{});
    circuit.m_stations.clear();
    for (std::size_t i = 0; i < elements.size(); ++i) {
      segments[i].element = &elements[i];
      circuit.m_stations.push_back(&segments[i]);
    }
    ride.m_pCircuit = &circuit;
    ride.m_pHost = &host;
    ride.BuildStations(width);
    // A failed ASSERT here or in Read leaves only that helper; the calling test carries on with
    // whatever drawn holds.
    ASSERT_NE(ride.m_pStationBatch, nullptr);
    Read(*ride.m_pStationBatch);
  }
  void Read(const CGeometryBatch& batch) {
    std::vector<SceneVertex> vertices(batch.m_vertexCount);
    BYTE* data = nullptr;
    if (batch.m_vertexCount) {
      ASSERT_TRUE(SUCCEEDED(batch.m_vertexBuffer->Lock(0, 0, &data, 0)));
      std::memcpy(vertices.data(), data, vertices.size() * sizeof(SceneVertex));
      batch.m_vertexBuffer->Unlock();
    }
    std::vector<std::uint16_t> indices(batch.m_indexCount);
    if (batch.m_indexCount) {
      ASSERT_TRUE(SUCCEEDED(batch.m_indexBuffer->Lock(0, 0, &data, 0)));
      std::memcpy(indices.data(), data, indices.size() * sizeof(std::uint16_t));
      batch.m_indexBuffer->Unlock();
    }
    drawn.clear();
    for (const auto& g : batch.m_groups) {
      ASSERT_TRUE(g->IsList());
      Drawn d{g.get(), {}};
      const std::uint32_t n = 3 * g->m_primitiveCount;
      // m_start counts indices in an indexed group but vertices in a plain one, so the two kinds
      // are checked against different buffers.
      if (const auto* indexed = dynamic_cast<const CIndexedPrimitiveGroup*>(g.get())) {
        ASSERT_EQ(indexed->m_rebase, 1u);
        ASSERT_LE(g->m_start + n, indices.size()) << "indices in range";
        ASSERT_LE(indexed->m_minIndex + indexed->m_vertexCount, vertices.size());
        // Indices are relative to the group's first vertex: with m_minIndex 8, index 3 reads
        // vertex 11. The bound is asserted before each read.
        for (std::uint32_t k = 0; k < n; ++k) {
          const std::uint16_t index = indices[g->m_start + k];
          ASSERT_LT(index, indexed->m_vertexCount) << "index within the group's vertices";
          d.vertices.push_back(vertices[indexed->m_minIndex + index]);
        }
      } else {
        ASSERT_LE(g->m_start + n, vertices.size()) << "vertices in range";
        d.vertices.assign(vertices.begin() + g->m_start, vertices.begin() + g->m_start + n);
      }
      for (const SceneVertex& v : d.vertices) {
        ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.position.z));
        ASSERT_NEAR(D3DXVec3Length(&v.normal), 1.0f, 1e-5f);
      }
      ASSERT_NE(g->m_bounds, nullptr) << "every group has culling bounds";
      drawn.push_back(std::move(d));
    }
  }
  std::vector<const Drawn*> WithState(CRenderState* state) const {
    std::vector<const Drawn*> out;
    for (const Drawn& d : drawn)
      if (d.group->m_state == state) out.push_back(&d);
    return out;
  }
  Box BoxOf(CRenderState* state) const {
    Box box;
    for (const Drawn* d : WithState(state))
      for (const SceneVertex& v : d->vertices) box.Add(v.position);
    return box;
  }
  // Every triangle winds towards its normals, so that it shows on the side it is lit from.
  void ExpectFacesWindLikeTheirNormals() const {
    for (const Drawn& d : drawn)
      for (std::size_t t = 0; t + 2 < d.vertices.size(); t += 3) {
        const SceneVertex& a = d.vertices[t];
        const SceneVertex& b = d.vertices[t + 1];
        const SceneVertex& c = d.vertices[t + 2];
        D3DXVECTOR3 face;
        const D3DXVECTOR3 ab = b.position - a.position;
        const D3DXVECTOR3 ac = c.position - a.position;
        // For a face lit from above, corners (0,0,0), (0,0,1), (1,0,0) give a cross product of
        // (0,1,0) and a positive dot product with upward normals; swapping the last two turns it
        // negative. A triangle with no area gives 0 and fails as well.
        D3DXVec3Cross(&face, &ab, &ac);
        const D3DXVECTOR3 n = a.normal + b.normal + c.normal;
        ASSERT_GT(D3DXVec3Dot(&face, &n), 0.0f) << "triangle " << t / 3;
      }
  }
  // These helpers work because CreateRenderState returns the same object for the same pair of
  // numbers, which lets WithState compare addresses. The numbers must match those the ride uses
  // when it builds.
  CRenderState* Deck() { return env.CreateRenderState(65, 15); }
  CRenderState* Walkway(int scheme) { return env.CreateRenderState(111 + 7 + scheme, 16); }
  CRenderState* Fence() { return env.CreateRenderState(76, 0); }
  CRenderState* Lamp(int slot) { return env.CreateRenderState(74, slot); }
  CRenderState* SignalBox() { return env.CreateRenderState(66, 0); }
  // The same colour as the walkway of that scheme; only the texture slot, 0 against 16, keeps the
  // two groups apart.
  CRenderState* Gantry(int scheme) { return env.CreateRenderState(111 + 7 + scheme, 0); }

  CD3DEnvironment env;
  RecordingDevice* device = nullptr;
  IDirect3DTexture8* red = nullptr;
  IDirect3DTexture8* green = nullptr;
  Host host{&env};
  FakeRecord record;
  std::vector<MapElement> elements;
  // Each segment points into elements and circuit points into segments, so neither vector may be
  // resized between Build and the last use of the circuit.
  std::vector<TrackSegment> segments;
  RideCircuit circuit;
  std::vector<Drawn> drawn;
};

void ExpectBox(const Box& box, float x0, float x1, float y0, float y1, float z0, float z1) {
  EXPECT_NEAR(box.min.x, x0, 1e-4f);
  EXPECT_NEAR(box.max.x, x1, 1e-4f);
  EXPECT_NEAR(box.min.y, y0, 1e-4f);
  EXPECT_NEAR(box.max.y, y1, 1e-4f);
  EXPECT_NEAR(box.min.z, z0, 1e-4f);
  EXPECT_NEAR(box.max.z, z1, 1e-4f);
}

TEST_F(StationTest, OneTileStationFacingDirectionZero) {
  // A tile is 16 units, so tile (10, 20) starts at x 160, z 320. Height 5 doubles to a base of y
  // 10, and the deck lies 0.25 above it.
  AddStation({10, 20, 1, 5}, 0);
  CMineTrainRide ride(nullptr, &record);
  Build(ride, 3.0f);
  ASSERT_EQ(drawn.size(), 5u) << "deck, walkway, fence, lamp and box groups";
  ExpectBox(BoxOf(Deck()), 160, 176, 10.25f, 10.25f, 320, 336);
  // The signals stand just beyond the start tile's outer edge x = 160, one on each side.
  const Box lamps = BoxOf(Lamp(75));
  // Both lamps share a group, so the box spans the pair, half a unit inside each platform edge.
  // The faces are flat at x 160, and their boxes reach back to 159.
  ExpectBox(lamps, 160, 160, 13.5f, 16.5f, 320.5f, 335.5f);
  ExpectBox(BoxOf(SignalBox()), 159, 160, 13.5f, 16.5f, 320.5f, 335.5f);
  // The lamp faces look back along the platform, towards +x here.
  for (const Drawn* d : WithState(Lamp(75)))
    for (const SceneVertex& v : d->vertices) EXPECT_NEAR(v.normal.x, 1.0f, 1e-5f);
  // Walkways 3 wide along both tile edges, fences 3 high from 0.25 and 0.5.
  ExpectBox(BoxOf(Walkway(0)), 160, 176, 10, 10.5f, 320, 336);
  ExpectBox(BoxOf(Fence()), 160, 176, 10.25f, 13.5f, 320, 336);
  EXPECT_EQ(WithState(Walkway(0))[0]->group->m_primitiveCount, 24u);
  EXPECT_EQ(WithState(Fence())[0]->group->m_primitiveCount, 8u);
  EXPECT_EQ(WithState(SignalBox())[0]->group->m_primitiveCount, 16u);
}

// Each direction puts the platform on the station's tiles, the signals one unit past the start
// tile's outer edge.
TEST_F(StationTest, PlatformCoversTheStationTilesInEveryDirection) {
  // The platform grows from the start tile towards +x, -z, -x and +z for directions 0 to 3.
  // Direction 1 begins on z 320 to 336 and adds two tiles below it, down to 336 - 48 = 288, while
  // its signals stand at the other end, from 336 to 337.
  struct Case {
    int direction;
    float x0, x1, z0, z1;       // the tiles (world units)
    float sx0, sx1, sz0, sz1;   // the signal boxes
  };
  // Start tile (10, 20), three tiles long.
  const Case cases[] = {
      {0, 160, 208, 320, 336, 159, 160, 320.5f, 335.5f},
      {1, 160, 176, 288, 336, 160.5f, 175.5f, 336, 337},
      {2, 128, 176, 320, 336, 176, 177, 320.5f, 335.5f},
      {3, 160, 176, 320, 368, 160.5f, 175.5f, 319, 320},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    record.stations.clear();
    elements.clear();
    AddStation({10, 20, 3, 7}, c.direction);
    CMineTrainRide ride(nullptr, &record);
    Build(ride, 3.0f);
    ASSERT_EQ(drawn.size(), 5u);
    ExpectBox(BoxOf(Deck()), c.x0, c.x1, 14.25f, 14.25f, c.z0, c.z1);
    ExpectBox(BoxOf(Walkway(0)), c.x0, c.x1, 14, 14.5f, c.z0, c.z1);
    ExpectBox(BoxOf(SignalBox()), c.sx0, c.sx1, 17.5f, 20.5f, c.sz0, c.sz1);
    // Deck texture repeats once per 16 units: three tiles give v up to 3.
    float maxUV = 0.0f;
    // The larger of u and v is taken, so this proves the repeat count and not which coordinate
    // runs along the platform.
    for (const Drawn* d : WithState(Deck()))
      for (const SceneVertex& v : d->vertices) maxUV = std::max({maxUV, v.u, v.v});
    EXPECT_NEAR(maxUV, 3.0f, 1e-5f);
    ExpectFacesWindLikeTheirNormals();
  }
}

TEST_F(StationTest, SecondGameHeightIsDoubled) {
  record.secondGame = 1;
  AddStation({10, 20, 1, 5}, 1, 2);
  CMineTrainRide ride(nullptr, &record);
  Build(ride, 3.0f);
  const Box deck = BoxOf(Deck());
  EXPECT_NEAR(deck.min.y, 20.25f, 1e-5f);
  EXPECT_NEAR(deck.max.y, 20.25f, 1e-5f);
  EXPECT_EQ(WithState(Walkway(2)).size(), 1u) << "walkways take the scheme's support colour";
}

TEST_F(StationTest, InvertedRideWalkwaysCoverTheTileAndEveryTileGetsAGantry) {
  AddStation({4, 6, 2, 10}, 2, 1);
  CInvertedRide ride(nullptr, &record);
  // Preparing the ride for riding measures its track profile, which reaches y = 1.
  ride.m_pHost = &host;
  int counter = 0;
  ride.BuildTrains(&record, nullptr, nullptr, counter);
  Build(ride, 3.0f);  // the inverted ride widens the walkways to 8 whatever it is given
  // The two walkway tops (drawn first in their group) meet in the middle of the tile.
  const auto walkways = WithState(Walkway(1));
  ASSERT_EQ(walkways.size(), 1u);
  Box left, right;
  for (int k = 0; k < 6; ++k) left.Add(walkways[0]->vertices[static_cast<std::size_t>(k)].position);
  for (int k = 6; k < 12; ++k) right.Add(walkways[0]->vertices[static_cast<std::size_t>(k)].position);
  // Direction 2: x along the platform, local x (across) along world z, tile row 6 spans z 96..112.
  EXPECT_NEAR(std::min(left.min.z, right.min.z), 96.0f, 1e-4f);
  EXPECT_NEAR(std::max(left.max.z, right.max.z), 112.0f, 1e-4f);
  EXPECT_NEAR(std::max(left.min.z, right.min.z), 104.0f, 1e-4f);
  EXPECT_NEAR(std::min(left.max.z, right.max.z), 104.0f, 1e-4f);

  // Track profile up to y 1 and height offset 14: legs from the platform 13 high, the top bar
  // centred at 15.5 and 1 thick.
  const auto gantries = WithState(Gantry(1));
  ASSERT_EQ(gantries.size(), 2u) << "one gantry per station tile";
  const float y = 20.0f;  // first game: 2 x 10
  std::vector<float> centres;
  for (const Drawn* g : gantries) {
    EXPECT_EQ(g->group->m_primitiveCount, 40u);
    Box box;
    for (const SceneVertex& v : g->vertices) box.Add(v.position);
    EXPECT_NEAR(box.min.y, y, 1e-4f);
    EXPECT_NEAR(box.max.y, y + 16.0f, 1e-4f);
    EXPECT_NEAR(box.min.z, 96.5f, 1e-4f);
    EXPECT_NEAR(box.max.z, 111.5f, 1e-4f);
    EXPECT_NEAR(box.max.x - box.min.x, 1.0f, 1e-4f) << "a tube 1 thick along the platform";
    centres.push_back(0.5f * (box.min.x + box.max.x));
  }
  std::sort(centres.begin(), centres.end());
  // Tiles 3 and 4 of row 6: gantries across their middles.
  EXPECT_NEAR(centres[0], 56.0f, 1e-4f);
  EXPECT_NEAR(centres[1], 72.0f, 1e-4f);
  ExpectFacesWindLikeTheirNormals();
}

TEST_F(StationTest, RideWithoutTrackProfileGetsNoGantry) {
  AddStation({4, 6, 2, 10}, 0);
  CInvertedRide ride(nullptr, &record);  // bounds still empty
  Build(ride, 8.0f);
  EXPECT_EQ(drawn.size(), 5u);
}

TEST_F(StationTest, EachStationGetsItsOwnSignalSlotStartingRed) {
  AddStation({4, 4, 1, 5}, 0);
  AddStation({4, 8, 2, 5}, 0);
  // Green is put in first so that finding red afterwards shows Build wrote the slot.
  env.m_textures[75].texture = green;
  env.m_textures[76].texture = green;
  CMineTrainRide ride(nullptr, &record);
  Build(ride, 3.0f);
  EXPECT_EQ(drawn.size(), 10u) << "two sets of five groups";
  for (int slot : {75, 76}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(env.m_textures[static_cast<std::size_t>(slot)].texture, red);
    const auto lamps = WithState(Lamp(slot));
    ASSERT_EQ(lamps.size(), 1u);
    EXPECT_EQ(lamps[0]->group->m_state->Texture(), red);
  }
  // The lamps follow their station's signal as the trains come and go.
  ride.SetStationSignal(1, 1);
  // The batch is not rebuilt here: the render state looks the texture up through its slot, so
  // changing the slot is enough.
  EXPECT_EQ(WithState(Lamp(76))[0]->group->m_state->Texture(), green);
  EXPECT_EQ(WithState(Lamp(75))[0]->group->m_state->Texture(), red);
}

TEST_F(StationTest, SignalSlotsFollowTheRidesSetUpBeforeAndRunOutRed) {
  for (int i = 0; i < 3; ++i) AddStation({4, 4 + 2 * i, 1, 5}, 0);
  CMineTrainRide ride(nullptr, &record);
  // Slots start at 75, so with 8 taken this ride's first is 83 and its second 84, the last index
  // of the 85 entries.
  ride.m_stationBase = 8;  // earlier rides took slots 75 to 82
  env.m_textures[82].texture = green;
  Build(ride, 3.0f);
  EXPECT_EQ(env.m_textures.size(), 85u);
  EXPECT_EQ(env.m_textures[82].texture, green) << "an earlier ride's slot is left alone";
  EXPECT_EQ(env.m_textures[83].texture, red);
  EXPECT_EQ(env.m_textures[84].texture, red);
  EXPECT_EQ(WithState(Lamp(83)).size(), 1u);
  EXPECT_EQ(WithState(Lamp(84)).size(), 1u);
  // The third station has no slot: its lamps draw the red lamp's own slot.
  const auto beyond = WithState(Lamp(12));
  ASSERT_EQ(beyond.size(), 1u);
  EXPECT_EQ(beyond[0]->group->m_state->Texture(), red);
  // Running out of slots costs the third station only its own signal; all five of its groups are
  // still drawn.
  EXPECT_EQ(drawn.size(), 15u);
}

TEST_F(StationTest, StationsWithoutAPieceOrAStartTileGetNoPlatform) {
  AddStation({4, 4, 1, 5}, 0);
  // Packs to 0xFFFF, no start tile; the station after it has a start tile but length 0.
  AddStation({0xFF, 0xFF, 1, 5}, 0);
  AddStation({4, 8, 0, 5}, 0);
  AddStation({4, 10, 1, 5}, 0);
  CMineTrainRide ride(nullptr, &record);
  segments.clear();
  Build(ride, 3.0f);
  EXPECT_EQ(drawn.size(), 10u) << "stations 0 and 3 only";
  // Now the last station's piece is not on the circuit.
  circuit.m_stations[3] = nullptr;
  ride.m_pStationBatch = nullptr;
  ride.m_pCircuit = &circuit;
  ride.BuildStations(3.0f);
  Read(*ride.m_pStationBatch);
  EXPECT_EQ(drawn.size(), 5u);
}

// Entrance and exit elements on a composed map: the building each one gets, by its kind byte.
TEST_F(StationTest, EntranceAndExitElementsGetTheirBuildings) {
  fixture::TileMap map = fixture::Sv6Map(16);
  auto put = [&map](int x, int y, int kind, int direction) {
    fixture::Element e = fixture::Entrance(6, kind);
    e.b[0] = static_cast<uint8_t>(e.b[0] | direction);
    map.At(x, y).push_back(e);
  };
  put(3, 4, 0, 1);  // a ride entrance
  put(5, 4, 1, 2);  // a ride exit
  put(7, 4, 2, 0);  // the park's own entrance
  CMovakDoc doc;
  ASSERT_NO_FATAL_FAILURE(fixture::LoadSv6Map(doc, map, 16));
  TrackMeshScene scene;
  scene.environment = &env;
  scene.document = &doc;

  auto tile = [](int x, int y) { return static_cast<std::uint16_t>(x | (y << 8)); };
  struct Case {
    const char* what;
    std::uint16_t entrance, exit;
    std::size_t entrances, exits;
  };
  const std::vector<Case> cases = {
      {"entrance and exit", tile(3, 4), tile(5, 4), 1, 1},
      {"the model follows the element, not the array", tile(5, 4), tile(3, 4), 1, 1},
      {"the park entrance", tile(7, 4), tile(7, 4), 0, 0},
      {"a tile without an entrance element", tile(9, 4), tile(9, 5), 0, 0},
      {"absent (255)", 0xFFFF, 0xFFFF, 0, 0},
      {"outside the map", tile(40, 4), tile(3, 40), 0, 0},
  };
  CSceneryMesh entranceModel, exitModel;
  ASSERT_EQ(entranceModel.Create(&env, "stationentry.x"), D3D_OK);
  ASSERT_EQ(exitModel.Create(&env, "stationexit.x"), D3D_OK);
  const DWORD entranceVertices = entranceModel.m_pSysMemMesh->GetNumVertices();
  const DWORD exitVertices = exitModel.m_pSysMemMesh->GetNumVertices();
  ASSERT_NE(entranceVertices, exitVertices);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    record.stations.clear();
    elements.clear();
    AddStation({4, 8, 1, 5, c.entrance, c.exit}, 0);
    CMineTrainRide ride(nullptr, &record);
    ride.m_pGeometryScene = &scene;
    Build(ride, 3.0f);
    ASSERT_EQ(ride.m_entranceBuildings.size(), c.entrances);
    ASSERT_EQ(ride.m_exitBuildings.size(), c.exits);
    EXPECT_EQ(drawn.size(), 5u) << "the platform does not depend on the buildings";
    for (const auto* buildings : {&ride.m_entranceBuildings, &ride.m_exitBuildings})
      for (const MeshPlacement& b : *buildings) {
        const bool onEntrance = b.world._41 == 56.0f;
        EXPECT_EQ(b.mesh->m_pSysMemMesh->GetNumVertices(), onEntrance ? entranceVertices : exitVertices);
        // The tile's middle at the element's floor (second game: 2 x 2 x 6), turned its way.
        EXPECT_FLOAT_EQ(b.world._41, onEntrance ? 56.0f : 88.0f);
        EXPECT_FLOAT_EQ(b.world._42, 24.0f);
        EXPECT_FLOAT_EQ(b.world._43, 72.0f);
        const D3DXMATRIX& turn = *DirectionMatrix(onEntrance ? 1 : 2);
        EXPECT_FLOAT_EQ(b.world._11, turn._11);
        EXPECT_FLOAT_EQ(b.world._13, turn._13);
        EXPECT_NE(b.mesh->m_pLocalMesh, nullptr) << "the model is on the device";
      }
    ride.ReleaseGeometry();
    EXPECT_TRUE(ride.m_entranceBuildings.empty());
    EXPECT_TRUE(ride.m_exitBuildings.empty());
  }
  entranceModel.DestroyWithRoles();
  exitModel.DestroyWithRoles();
}

// A building raised above its tile stands on a wooden block down to the ground; one on the ground
// gets none. Both go through the ride's one block structure.
TEST_F(StationTest, ARaisedBuildingStandsOnABlock) {
  fixture::TileMap map = fixture::Sv6Map(16);
  map.At(3, 4).push_back(fixture::Entrance(4, 0));   // on the surface (height 4)
  map.At(5, 4).push_back(fixture::Entrance(14, 1));  // 40 above it
  CMovakDoc doc;
  ASSERT_NO_FATAL_FAILURE(fixture::LoadSv6Map(doc, map, 16));
  TrackMeshScene scene;
  scene.environment = &env;
  scene.document = &doc;
  scene.alphaMesh = env.NewAlphaBatch();
  auto tile = [](int x, int y) { return static_cast<std::uint16_t>(x | (y << 8)); };
  struct Case {
    const char* what;
    std::uint16_t entrance, exit;
    bool blocks;
  };
  const Case cases[] = {
      {"on the ground", tile(3, 4), 0xFFFF, false},
      {"raised", 0xFFFF, tile(5, 4), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    record.stations.clear();
    elements.clear();
    AddStation({4, 8, 1, 5, c.entrance, c.exit}, 0);
    CMineTrainRide ride(nullptr, &record);
    ride.m_pGeometryScene = &scene;
    Build(ride, 3.0f);
    ASSERT_EQ(ride.m_entranceBuildings.size() + ride.m_exitBuildings.size(), 1u);
    ASSERT_NE(ride.m_pStationSupports, nullptr) << "made with the first building";
    ASSERT_NE(ride.m_pStationSupports->m_blocks, nullptr);
    EXPECT_EQ(ride.m_pStationSupports->m_blocks->QuadCount() > 0, c.blocks);
  }
}

TEST_F(StationTest, NoStationsCommitAnEmptyBatch) {
  CMineTrainRide ride(nullptr, &record);
  // Build asserts that a batch exists, so zero stations must give an empty batch and not a null
  // pointer.
  Build(ride, 3.0f);
  EXPECT_TRUE(drawn.empty());
}

}  // namespace
