// A ride's drawing every frame and its release: what each view toggle hides, the headlight in the
// tunnels of an unlit ride, the current train drawn last, and the release leaving nothing behind.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/gfx/RecordingDevice.h"
#include "render/D3DEnvironment.h"
#include "render/GeometryBatch.h"
#include "render/MeshObject.h"
#include "render/PrimitiveGroup.h"
#include "rides/MineTrainRide.h"
#include "rides/Ride.h"
#include "tests/rides_train/TrainFixture.h"

using plat::gfx::RecordingDevice;
using trainfix::Piece;
using trainfix::StubRecord;
using trainfix::Track;

namespace {

// Gives the ride the environment it draws through. The pointer is borrowed: SetUp aims it at the
// fixture's own environment, and it is null until then.
class DeviceHost : public TrainHost {
 public:
  CD3DEnvironment* Environment() const override { return environment; }
  CD3DEnvironment* environment = nullptr;
};

// Records which train each drawn car belongs to; like a real car, it leaves its own world matrix
// on the device.
class TrainRecordingVehicle : public CVehicle {
 public:
  // The matrix left behind matters: after the cars the device no longer holds the scene's world,
  // so the station test passes only if Render sets that world again before the stations.
  void RenderCar(CD3DEnvironment* environment, CMeshObject*, const D3DXMATRIX& world, int,
                 int train) override {
    trains.push_back(train);
    if (environment && environment->m_device)
      environment->m_device->SetTransform(D3DTS_WORLD, &world);
  }
  // One entry per car in drawing order, so a two-car train 1 adds 1, 1. Entries pile up over
  // frames until a test clears them.
  std::vector<int> trains;
};

SceneVertex V(float x, float y, float z) {
  SceneVertex out;
  out.position = D3DXVECTOR3(x, y, z);
  out.normal = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
  return out;
}

// Each test makes its ride as a local, so the ride is destroyed before the fixture members it
// points to. Tests call Prepare first and Unlink before the ride goes away.
class RideRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device = RecordingDevice::Create(64, 48);
    ASSERT_NE(device, nullptr);
    env.Attach(device, nullptr);
    env.LoadMaterials();
    host.environment = &env;
    // A closed loop with a station of three pieces, long enough for three trains.
    track.Lay(D3DXVECTOR3(0, 0, 0),
              {{track.Station(2), {0, 0, 32}},
               {track.Station(3), {0, 0, 64}},
               {track.Station(1), {0, 0, 96}},
               {track.Plain(), {0, 0, 160}, 4},
               {track.Plain(), {0, 40, 260}, 8},
               {track.Plain(), {60, 40, 260}, 4},
               {track.Plain(), {60, 0, 160}, 8},
               {track.Plain(), {60, 0, -40}, 10},
               {track.Plain(), {0, 0, -40}, 4},
               {track.Plain(), {0, 0, 0}, 2}},
              true);
    // With cars 6.5 apart, the offset between the first two on straight level track has a squared
    // length of 42.25, well above the 1.0 the headlight test asks for.
    vehicle.m_carSpacing = 6.5f;
    vehicle.m_firstCarOffset = 6.5f;
    vehicle.Drag = 0.0f;
    vehicle.BBOn = 0;
    // The recording RenderCar ignores its mesh argument, so a mesh with only a name is enough.
    vehicle.m_pCarMesh = std::make_unique<CMeshObject>("stand-in");
  }

  // Gives the ride two trains, tunnel and station batches, and two track pieces, each batch one
  // triangle on the device.
  void Prepare(CRide& ride, int trains = 2) {
    // The ride already holds a pointer to this record, so the counts are filled in here, before
    // BuildTrains is given it.
    record.trains = static_cast<unsigned>(trains);
    record.cars = 2;
    vehicle.m_carsPerTrain = 2;
    ride.m_pHost = &host;
    // Both paths share the fixture's one list of nodes, which the ride must not free; hence Unlink
    // at the end of each test.
    ride.m_pPath = track.head;
    ride.m_pAltPath = track.head;
    int counter = 0;
    ride.BuildTrains(&record, &vehicle, &track.circuit, counter);
    D3DXVECTOR3 camera(0, 0, 0);
    D3DXQUATERNION orientation(0, 0, 0, 1);
    float moved = 0.0f;
    ride.AdvanceTrains(-200.0f, &camera, &orientation, &moved);
    ASSERT_NE(ride.m_pTunnelBatch, nullptr);
    ASSERT_NE(ride.m_pStationBatch, nullptr);
    Fill(ride.m_pTunnelBatch);
    Fill(ride.m_pStationBatch);
    for (int i = 0; i < 2; ++i) {
      // Two batches, which is why "track" appears twice in the expected drawings.
      ride.m_pieceBatches.push_back(env.NewGeometryBatch());
      Fill(ride.m_pieceBatches.back());
    }
  }
  // One group with one triangle makes one draw per batch, so draws can be counted as batches. The
  // group has to be closed into the batch before Commit, which makes the vertex buffer that Drawn
  // later compares.
  void Fill(CGeometryBatch* batch) {
    CPrimitiveGroup group;
    group.m_state = env.CreateRenderState(12, 0);
    batch->AddTriangle(group, V(0, 0, 0), V(16, 0, 0), V(0, 0, 16), nullptr);
    batch->CloseGroup(group, nullptr);
    ASSERT_TRUE(batch->Commit("test", false));
  }
  // The draws of the last frame by what they drew: "tunnel", "track", "station".
  std::vector<std::string> Drawn(const CRide& ride) const {
    // Walks every draw the device still has on record, so a caller interested in one frame notes
    // the count beforehand and drops that many from the front.
    std::vector<std::string> out;
    for (const auto& draw : device->Draws()) {
      const IDirect3DVertexBuffer8* vb = draw.state.stream;
      // Batches are told apart by the address of their vertex buffer. Whatever is neither tunnel
      // nor station counts as track, so this suits only rides without other geometry, such as
      // entrance buildings.
      if (vb == ride.m_pTunnelBatch->m_vertexBuffer) out.push_back("tunnel");
      else if (vb == ride.m_pStationBatch->m_vertexBuffer) out.push_back("station");
      else out.push_back("track");
    }
    return out;
  }
  void Unlink(CRide& ride) {
    // The fixture's nodes are not the ride's own.
    ride.m_pPath = nullptr;
    ride.m_pAltPath = nullptr;
  }

  CD3DEnvironment env;
  RecordingDevice* device = nullptr;
  DeviceHost host;
  Track track;
  StubRecord record;
  TrainRecordingVehicle vehicle;
};

// One ride goes through all the cases, so each toggle has to act on the next frame without a
// rebuild. Prepare adds no terrain or supports, so those two toggles must leave the drawing
// unchanged, and the station stays even with everything hidden.
TEST_F(RideRenderTest, TogglesHideWhatTheyName) {
  struct Case {
    const char* what;
    RideDrawToggles toggles;
    std::vector<std::string> drawn;
    bool trains;
  };
  const std::vector<Case> cases = {
      {"nothing hidden", {}, {"tunnel", "track", "track", "station"}, true},
      {"track (T)", {1, 0, 0, 0, 0}, {"tunnel", "station"}, true},
      {"terrain (0)", {0, 1, 0, 0, 0}, {"tunnel", "track", "track", "station"}, true},
      {"paths and tunnels (9)", {0, 0, 1, 0, 0}, {"track", "track", "station"}, true},
      {"supports (5)", {0, 0, 0, 1, 0}, {"tunnel", "track", "track", "station"}, true},
      {"cars", {0, 0, 0, 0, 1}, {"tunnel", "track", "track", "station"}, false},
      {"everything", {1, 1, 1, 1, 1}, {"station"}, false},
  };
  CRide ride(nullptr, &record);
  Prepare(ride);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ride.m_drawToggles = c.toggles;
    device->ClearCalls();
    vehicle.trains.clear();
    // Taken after ClearCalls, so the subtraction below holds whether or not that call also empties
    // the draws.
    const std::size_t before = device->Draws().size();
    ride.Render(1.5f);
    std::vector<std::string> drawn = Drawn(ride);
    drawn.erase(drawn.begin(), drawn.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_EQ(drawn, c.drawn);
    EXPECT_EQ(vehicle.trains.empty(), !c.trains);
  }
  Unlink(ride);
}

TEST_F(RideRenderTest, CurrentTrainIsDrawnLastAndBlendingIsOffAfterwards) {
  CRide ride(nullptr, &record);
  Prepare(ride, 3);
  ASSERT_EQ(ride.m_trains.size(), 3u);
  // Train indices start at 0, so the middle of three trains is current and the expected order
  // becomes 0, 2, 1 rather than the plain 0, 1, 2.
  ride.m_currentTrain = 1;
  ride.Render(0.0f);
  ASSERT_EQ(vehicle.trains.size(), 6u);  // two cars each
  EXPECT_EQ(vehicle.trains, (std::vector<int>{0, 0, 2, 2, 1, 1}));
  BOOL lit = FALSE;
  device->GetLightEnable(1, &lit);
  // Starts at 1 so that a read that stored nothing would not pass for blending being off.
  DWORD blend = 1;
  device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
  EXPECT_EQ(blend, 0u);
  Unlink(ride);
}

TEST_F(RideRenderTest, StationsAreDrawnInTheScenesWorldAfterTheCarsAndBuildings) {
  CRide ride(nullptr, &record);
  Prepare(ride);
  // An entrance building in front of the camera, one far behind it (not drawn).
  for (float z : {60.0f, -900.0f}) {
    MeshPlacement building;
    building.mesh = std::make_unique<CSceneryMesh>();
    ASSERT_EQ(building.mesh->Create(&env, "stationentry.x"), D3D_OK);
    ASSERT_EQ(building.mesh->RestoreDeviceObjects(device), D3D_OK);
    D3DXMatrixTranslation(&building.world, 8.0f, 4.0f, z);
    // The mesh moves into the ride here, so later lines reach it through m_entranceBuildings.
    ride.m_entranceBuildings.push_back(std::move(building));
  }
  IDirect3DVertexBuffer8* buildingVertices = nullptr;
  ASSERT_EQ(ride.m_entranceBuildings[0].mesh->m_pLocalMesh->GetVertexBuffer(&buildingVertices), D3D_OK);
  // GetVertexBuffer added a reference, which is given back at once; the mesh keeps the buffer
  // alive, so the address stays good for comparing.
  buildingVertices->Release();  // compared by address only
  D3DXMatrixTranslation(&env.m_world, 1.0f, 2.0f, 3.0f);  // any world the frame set
  D3DXMATRIX worldView;
  D3DXMatrixMultiply(&worldView, &env.m_world, &env.m_view);
  // Reset to identity so that the last check passes only if Render itself works out world x view.
  D3DXMatrixIdentity(&env.m_worldView);
  const std::size_t before = device->Draws().size();
  ride.Render(0.0f);
  ASSERT_FALSE(vehicle.trains.empty()) << "the cars were drawn before the station";
  // Turns true at the first station draw; a building draw found after that breaks the order.
  bool station = false;
  int buildingDraws = 0;
  const std::size_t worldSlot = static_cast<std::size_t>(plat::gfx::TransformSlot(D3DTS_WORLD));
  for (std::size_t i = before; i < device->Draws().size(); ++i) {
    const auto& draw = device->Draws()[i];
    if (draw.state.stream == buildingVertices) {
      ++buildingDraws;
      EXPECT_FALSE(station) << "the buildings come before the stations";
      EXPECT_EQ(std::memcmp(&draw.state.transforms[worldSlot], &ride.m_entranceBuildings[0].world,
                            sizeof(D3DMATRIX)),
                0);
    }
    if (draw.state.stream != ride.m_pStationBatch->m_vertexBuffer) continue;
    station = true;
    const D3DMATRIX& drawnWorld =
        draw.state.transforms[static_cast<std::size_t>(plat::gfx::TransformSlot(D3DTS_WORLD))];
    // Compared byte by byte, so the scene's matrix must reach the device unchanged.
    EXPECT_EQ(std::memcmp(&drawnWorld, &env.m_world, sizeof drawnWorld), 0);
  }
  EXPECT_TRUE(station);
  EXPECT_GT(buildingDraws, 0) << "the building in sight is drawn";
  EXPECT_EQ(std::memcmp(&env.m_worldView, &worldView, sizeof worldView), 0)
      << "culling of the stations uses the scene's world x view";
  Unlink(ride);
}

// The lights in force when the tunnels were drawn, by the kind of ride and who looks.
TEST_F(RideRenderTest, UnlitRideTunnelsTakeTheHeadlightOnlyWhenRidden) {
  struct Case {
    const char* what;
    bool mine;
    int current;
    int hideTerrain;
    bool light0, light1;
  };
  const std::vector<Case> cases = {
      {"lit ride", false, 1, 0, true, false},
      {"unlit ride seen from elsewhere", true, 0, 0, false, false},
      {"unlit ride ridden", true, 1, 0, false, true},
      {"unlit ride, terrain hidden", true, 1, 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<CRide> ride;
    if (c.mine)
      ride = std::make_unique<CMineTrainRide>(nullptr, &record);
    else
      ride = std::make_unique<CRide>(nullptr, &record);
    Prepare(*ride);
    ride->m_isCurrentRide = c.current;
    ride->m_drawToggles.hideTerrain = c.hideTerrain;
    // Light 0 starts on, so finding it off at the tunnel draw is Render's doing, and finding it on
    // afterwards shows it was restored.
    device->LightEnable(0, TRUE);
    const std::size_t before = device->Draws().size();
    ride->Render(0.0f);
    ASSERT_GT(device->Draws().size(), before);
    // The tunnels are expected to be the frame's first draw, and the draw carries the lights as
    // they stood at that moment, not as Render leaves them.
    const auto& tunnel = device->Draws()[before];
    ASSERT_EQ(tunnel.state.stream, ride->m_pTunnelBatch->m_vertexBuffer);
    auto enabled = [&](DWORD index) {
      // A light that was never set has no entry and counts as off.
      auto it = tunnel.state.lights.find(index);
      return it != tunnel.state.lights.end() && it->second.enabled;
    };
    EXPECT_EQ(enabled(0), c.light0);
    EXPECT_EQ(enabled(1), c.light1);
    if (c.light1) {
      const D3DLIGHT8& light = tunnel.state.lights.at(1).light;
      const CTrain& train = *ride->m_trains[0];
      const D3DXVECTOR3 front = train.m_cars[0].Position();
      // From the second car towards the first, not normalised: the light must carry the raw
      // difference.
      const D3DXVECTOR3 direction = front - train.m_cars[1].Position();
      EXPECT_EQ(light.Type, D3DLIGHT_SPOT);
      EXPECT_FLOAT_EQ(light.Position.x, front.x);
      EXPECT_FLOAT_EQ(light.Position.z, front.z);
      EXPECT_FLOAT_EQ(light.Direction.x, direction.x);
      EXPECT_FLOAT_EQ(light.Direction.z, direction.z);
      EXPECT_GT(direction.x * direction.x + direction.z * direction.z, 1.0f);
      EXPECT_FLOAT_EQ(light.Range, 50.0f);
      EXPECT_FLOAT_EQ(light.Diffuse.r, 5.0f);
    }
    // Afterwards light 0 is back on and the headlight off.
    BOOL on = FALSE;
    device->GetLightEnable(0, &on);
    EXPECT_TRUE(on);
    on = FALSE;
    device->GetLightEnable(1, &on);  // fails, leaving FALSE, when light 1 was never set
    EXPECT_FALSE(on);
    Unlink(*ride);
  }
}

TEST_F(RideRenderTest, ReleaseLeavesNoDeviceObjectAndCanBeRepeated) {
  // Counted before the ride has any batches, as the figure the device must return to at the end.
  const int baseline = device->DefaultPoolResources();
  CRide ride(nullptr, &record);
  Prepare(ride);
  ride.PrepareCrossSections();
  ride.Render(0.0f);
  EXPECT_GT(device->DefaultPoolResources(), 0);
  // Must come before the release, because the path nodes belong to the fixture.
  Unlink(ride);
  ride.ReleaseGeometry();
  EXPECT_TRUE(ride.m_trains.empty());
  EXPECT_TRUE(ride.m_sections.empty());
  EXPECT_EQ(ride.m_pTunnelBatch, nullptr);
  EXPECT_EQ(ride.m_pStationBatch, nullptr);
  EXPECT_EQ(ride.m_pPath, nullptr);
  // The second call meets null batches and empty lists and must get through them.
  ride.ReleaseGeometry();
  // Drawing after the release draws nothing and does not fail.
  EXPECT_TRUE(ride.m_pieceBatches.empty());
  const std::size_t before = device->Draws().size();
  ride.Render(0.0f);
  EXPECT_EQ(device->Draws().size(), before);
  // The device's own bindings of the last buffers drawn are the view's to drop.
  device->SetStreamSource(0, nullptr, 0);
  // A device holds references to its bound buffers, so stream and indices are unbound before the
  // resources are counted.
  device->SetIndices(nullptr, 0);
  env.ReleaseDeviceObjects();
  EXPECT_EQ(device->DefaultPoolResources(), baseline);
}

}  // namespace
