// Tunnels on a small made-up row of straight pieces: tubes only over underground pieces, one run
// per stretch of one cliff material, portals only where a run meets the open air, and the
// whole-circuit and wrap-around cases of a closed circuit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "park/MapElement.h"
#include "park/MovakDoc.h"
#include "platform/gfx/RecordingDevice.h"
#include "render/D3DEnvironment.h"
#include "render/GeometryBatch.h"
#include "render/PrimitiveGroup.h"
#include "render/RenderState.h"
#include "rides/Ride.h"
#include "rides/RideCircuit.h"
#include "rides/TrackMesh.h"
#include "rides/TrainHost.h"
#include "track/Tel.h"
#include "track/TelCatalogue.h"

using plat::gfx::RecordingDevice;

namespace {

const TelCatalogue& Catalogue() {
  static TelCatalogue* catalogue = [] {
    auto* c = new TelCatalogue;
    c->BuildCatalogue(true);
    return c;
  }();
  return *catalogue;
}

MapElement Element(int type, int height) {
  MapElement e{};
  e.b[0] = static_cast<uint8_t>(type << 2);
  e.b[2] = static_cast<uint8_t>(height);
  return e;
}

// A second-game 16 x 16 map and a row of straight pieces along +x from tile (4, 4) at height
// 20, each piece's element in its own tile after the tile's surface. `layout` gives each piece:
// '.' above ground, 'r' underground under edge style 0 (rock), 's' under edge style 1.
struct Scene {
  Scene(const std::string& layout, bool open) {
    const int n = static_cast<int>(layout.size());
    tiles.resize(16 * 16);
    for (int i = 0; i < 16 * 16; ++i) {
      tiles[static_cast<std::size_t>(i)].push_back(Element(MapElement::TYPE_SURFACE, 4));
      const int column = i % 16, row = i / 16;
      const int piece = column - 4;
      if (row == 4 && piece >= 0 && piece < n) {
        if (layout[static_cast<std::size_t>(piece)] == 's') tiles[static_cast<std::size_t>(i)][0].b[4] = 1 << 5;
        MapElement track = Element(MapElement::TYPE_TRACK, 10);
        track.b[4] = 0;  // a flat piece
        tiles[static_cast<std::size_t>(i)].push_back(track);
      }
      tiles[static_cast<std::size_t>(i)].back().b[1] |= 0x80;
    }
    doc.m_parkFormat = 3;
    doc.m_maxX = doc.m_maxY = 15;
    doc.m_tileRows.assign(16, std::vector<MapElement*>(16, nullptr));
    doc.m_surfaceRows.assign(16, std::vector<MapElement*>(16, nullptr));
    for (int row = 0; row < 16; ++row)
      for (int column = 0; column < 16; ++column) {
        auto& tile = tiles[static_cast<std::size_t>(row * 16 + column)];
        doc.m_tileRows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = tile.data();
        doc.m_surfaceRows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = tile.data();
      }
    circuit.m_count = n;
    circuit.m_open = open ? 1 : 0;
    circuit.m_segments.assign(static_cast<std::size_t>(n) + 1, TrackSegment{});
    for (int i = 0; i < n; ++i) {
      TrackSegment& s = circuit.m_segments[static_cast<std::size_t>(i)];
      s.tel = Catalogue()[0];
      s.x = static_cast<std::int16_t>(64 + 16 * i);
      s.y = 72;
      s.height = 20;
      s.placement = 2;
      if (layout[static_cast<std::size_t>(i)] != '.') s.placement |= TS_UNDERGROUND;
      s.element = &tiles[static_cast<std::size_t>(4 * 16 + 4 + i)][1];
      if (i > 0 || !open) s.prev = &circuit.m_segments[static_cast<std::size_t>((i + n - 1) % n)];
      if (i < n - 1 || !open) s.next = &circuit.m_segments[static_cast<std::size_t>((i + 1) % n)];
    }
    if (open) {
      circuit.m_segments[0].placement |= TS_OPEN_END;
      circuit.m_segments[static_cast<std::size_t>(n - 1)].placement |= TS_OPEN_END;
    }
    circuit.m_segments[static_cast<std::size_t>(n)] = circuit.m_segments[0];
  }
  std::vector<std::vector<MapElement>> tiles;
  CMovakDoc doc;
  RideCircuit circuit;
};

// One side strip as drawn.
struct Strip {
  CRenderState* state;
  std::vector<SceneVertex> vertices;
};

class TunnelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device = RecordingDevice::Create(64, 48);
    ASSERT_NE(device, nullptr);
    env.Attach(device, nullptr);
    env.LoadMaterials();
  }
  // Builds the ride's geometry on the scene and returns the tunnel strips as they are drawn.
  std::vector<Strip> Build(CRide& ride, Scene& scene) {
    ride.m_pCircuit = &scene.circuit;
    ride.PrepareCrossSections();
    ride.BuildPath(0);
    ride.BuildPath(1);
    ride.m_pTunnelBatch = env.NewGeometryBatch();
    TrackMeshScene tms;
    tms.environment = &env;
    tms.document = &scene.doc;
    tms.selectedRides.set(0);
    EXPECT_EQ(ride.BuildGeometry(tms), 1);
    EXPECT_TRUE(ride.m_pTunnelBatch->IsFinished());
    EXPECT_EQ(ride.m_pTunnelBatch->m_depthBias, 0);
    const std::size_t before = device->Draws().size();
    ride.m_pTunnelBatch->Draw();
    std::vector<Strip> strips;
    for (std::size_t i = before; i < device->Draws().size(); ++i) {
      const auto& r = device->Draws()[i].request;
      EXPECT_EQ(r.type, D3DPT_TRIANGLESTRIP);
      const auto* v = reinterpret_cast<const SceneVertex*>(r.vertices) + r.startVertex;
      strips.push_back({nullptr, std::vector<SceneVertex>(v, v + r.primitiveCount + 2)});
    }
    std::size_t g = 0;
    for (const auto& group : ride.m_pTunnelBatch->m_groups)
      if (g < strips.size()) strips[g++].state = group->m_state;
    return strips;
  }
  CD3DEnvironment env;
  RecordingDevice* device = nullptr;
};

// A portal vertex lies on the tile's side, 8 units from the centre line; the tube's walls 7.9.
bool OnPortal(const SceneVertex& v) { return std::fabs(std::fabs(v.position.z - 72.0f) - 8.0f) < 1e-3f; }

TEST_F(TunnelTest, RunsAndPortalsFollowTheUndergroundPieces) {
  struct Case {
    const char* layout;
    bool open;
    int runs;
    // Per run in drawing order: a portal at its start, at its end.
    std::vector<std::pair<bool, bool>> portals;
  };
  const std::vector<Case> cases = {
      {"......", false, 0, {}},
      {"..rr..", false, 1, {{true, true}}},
      {".r..r.", false, 2, {{true, true}, {true, true}}},
      {"..rrss..", false, 2, {{true, false}, {false, true}}},  // rock into sand: a seamless join
      {"rr..rr", false, 2, {{false, true}, {true, false}}},    // the wrap-around meets at piece 0
      {"rr....", false, 1, {{true, true}}},                     // a run at piece 0 keeps its entry
      {"rrrrrr", false, 1, {{false, false}}},                   // one closed tube
      {"rr..rr", true, 2, {{false, true}, {true, false}}},     // an open circuit ends in the ground
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + (c.open ? " open" : " closed"));
    Scene scene(c.layout, c.open);
    CRide ride(nullptr, nullptr);
    std::vector<Strip> strips = Build(ride, scene);
    ASSERT_EQ(strips.size(), static_cast<std::size_t>(4 * c.runs));
    // The batch draws its groups by render state, whose order is that of the states in memory:
    // put the runs (four sides each) back in the order of the pieces along x.
    std::vector<std::vector<Strip>> byRun;
    for (std::size_t i = 0; i < strips.size(); i += 4)
      byRun.emplace_back(strips.begin() + static_cast<std::ptrdiff_t>(i),
                         strips.begin() + static_cast<std::ptrdiff_t>(i + 4));
    auto startX = [](const std::vector<Strip>& run) {
      float x = std::numeric_limits<float>::infinity();
      for (const SceneVertex& v : run[0].vertices) x = std::min(x, v.position.x);
      return x;
    };
    std::stable_sort(byRun.begin(), byRun.end(),
                     [&](const auto& a, const auto& b) { return startX(a) < startX(b); });
    strips.clear();
    for (const auto& run : byRun) strips.insert(strips.end(), run.begin(), run.end());
    for (int r = 0; r < c.runs; ++r) {
      for (int k = 0; k < 4; ++k) {
        const Strip& s = strips[static_cast<std::size_t>(4 * r + k)];
        ASSERT_GE(s.vertices.size(), 4u);
        EXPECT_EQ(OnPortal(s.vertices[0]) && OnPortal(s.vertices[1]), c.portals[static_cast<std::size_t>(r)].first) << r << " " << k;
        EXPECT_EQ(OnPortal(s.vertices.back()) && OnPortal(s.vertices[s.vertices.size() - 2]),
                  c.portals[static_cast<std::size_t>(r)].second) << r << " " << k;
        // Every vertex lies over an underground piece's tile (or on a portal at its edge).
        for (const SceneVertex& v : s.vertices) {
          const int piece = static_cast<int>(std::floor((v.position.x - 64.0f) / 16.0f + 1e-4f));
          const bool edge = std::fabs(std::remainder(v.position.x - 64.0f, 16.0f)) < 1e-3f;
          const int n = static_cast<int>(std::string(c.layout).size());
          auto under = [&](int p) { return c.layout[static_cast<std::size_t>(((p % n) + n) % n)] != '.'; };
          EXPECT_TRUE(under(piece) || (edge && under(piece - 1))) << v.position.x;
        }
        // v only grows along the strip.
        for (std::size_t i = 2; i < s.vertices.size(); ++i) EXPECT_GE(s.vertices[i].v, s.vertices[i - 2].v - 1e-5f);
      }
    }
  }
}

TEST_F(TunnelTest, WallsTakeTheCliffMaterialOfTheGroundAbove) {
  Scene scene("..rrss..", false);
  CRide ride(nullptr, nullptr);
  const std::vector<Strip> strips = Build(ride, scene);
  ASSERT_EQ(strips.size(), 8u);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(strips[static_cast<std::size_t>(k)].state, env.CreateRenderState(48, 0)) << k;
    EXPECT_EQ(strips[static_cast<std::size_t>(4 + k)].state, env.CreateRenderState(49, 0)) << k;
  }
  // The join: the rock run's last ring is the sand run's first.
  for (int k = 0; k < 4; ++k) {
    const SceneVertex& a = strips[static_cast<std::size_t>(k)].vertices.back();
    const SceneVertex& b = strips[static_cast<std::size_t>(4 + k)].vertices[1];
    EXPECT_NEAR(a.position.x, b.position.x, 1e-4f);
    EXPECT_NEAR(a.position.y, b.position.y, 1e-4f);
  }
}

TEST_F(TunnelTest, PortalSquareSpansSixteenFromTheRoundedHeight) {
  Scene scene("..r...", false);
  for (TrackSegment& s : scene.circuit.m_segments) s.height = 13;
  CRide ride(nullptr, nullptr);
  const std::vector<Strip> strips = Build(ride, scene);
  ASSERT_EQ(strips.size(), 4u);
  // Left wall from the floor corner up, ceiling at the top, right wall down, floor at the bottom.
  EXPECT_FLOAT_EQ(strips[0].vertices[0].position.y, 24.0f);
  EXPECT_FLOAT_EQ(strips[0].vertices[1].position.y, 40.0f);
  EXPECT_FLOAT_EQ(strips[1].vertices[0].position.y, 40.0f);
  EXPECT_FLOAT_EQ(strips[3].vertices[0].position.y, 24.0f);
  EXPECT_EQ(strips[1].vertices[0].normal, D3DXVECTOR3(0.0f, -1.0f, 0.0f));
  EXPECT_EQ(strips[0].vertices[0].v, 0.0f);
}

TEST_F(TunnelTest, VerticalPieceAtARunsEndOpensAHorizontalSquareAtTheSurface) {
  // The first piece type that ends pointing straight up or down.
  CTel* vertical = nullptr;
  for (std::size_t id = 0; id < 256 && !vertical; ++id)
    if (CTel* tel = Catalogue()[id]; tel && (tel->m_flags & TF_END_VERTICAL)) vertical = tel;
  ASSERT_NE(vertical, nullptr);
  Scene scene("..rr..", false);
  TrackSegment& last = *scene.circuit.Segment(3);
  last.tel = vertical;
  CRide ride(nullptr, nullptr);
  const std::vector<Strip> strips = Build(ride, scene);
  ASSERT_EQ(strips.size(), 4u);
  // Surface height 4 in a second-game park: world height 2 x 2 x 4.
  for (int k = 0; k < 4; ++k) {
    const std::vector<SceneVertex>& v = strips[static_cast<std::size_t>(k)].vertices;
    ASSERT_GE(v.size(), 4u);
    for (std::size_t i = v.size() - 2; i < v.size(); ++i) {
      EXPECT_FLOAT_EQ(v[i].position.y, 16.0f) << k;
      EXPECT_NEAR(std::fabs(v[i].position.x - last.x), 8.0f, 1e-4f) << k;
      EXPECT_NEAR(std::fabs(v[i].position.z - last.y), 8.0f, 1e-4f) << k;
    }
  }
}

TEST_F(TunnelTest, BuildReleaseAndBuildAgainLeaveNoDeviceObjectBehind) {
  const int baseline = device->DefaultPoolResources();
  Scene scene(".rr.r.", false);
  struct Host : TrainHost {
    CD3DEnvironment* Environment() const override { return environment; }
    CD3DEnvironment* environment = nullptr;
  } host;
  host.environment = &env;
  CRide ride(nullptr, nullptr);
  ride.m_pHost = &host;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // A device reset: the ride lets go of its geometry, then the environment of its batches.
    const std::vector<Strip> strips = Build(ride, scene);
    EXPECT_EQ(strips.size(), 8u);
    EXPECT_GT(device->DefaultPoolResources(), baseline);
    ride.ReleaseGeometry();
    EXPECT_EQ(ride.m_pTunnelBatch, nullptr);
    EXPECT_EQ(ride.m_pPath, nullptr);
    EXPECT_TRUE(ride.m_sections.empty());
    EXPECT_TRUE(ride.m_pieceBatches.empty());
    device->SetStreamSource(0, nullptr, 0);
    device->SetIndices(nullptr, 0);
    env.ReleaseDeviceObjects();
    EXPECT_EQ(device->DefaultPoolResources(), baseline);
    // A frame drawn before the next build reaches none of the deleted batches.
    const std::size_t before = device->Draws().size();
    ride.Render(0.0f);
    EXPECT_EQ(device->Draws().size(), before);
    env.LoadMaterials();
  }
}

TEST_F(TunnelTest, RefusedBufferLeavesAnEmptyCommittedBatch) {
  Scene scene("..rr..", false);
  CRide ride(nullptr, nullptr);
  // The track mesh's index buffer succeeds, the piece batches' vertex buffers too; refuse all
  // vertex buffers after the pieces.
  device->FailCalls("CreateVertexBuffer", D3DERR_OUTOFVIDEOMEMORY, 100, 6);
  const std::vector<Strip> strips = Build(ride, scene);
  EXPECT_TRUE(strips.empty());
  EXPECT_EQ(ride.m_pTunnelBatch->m_vertexBuffer, nullptr);
}

}  // namespace
