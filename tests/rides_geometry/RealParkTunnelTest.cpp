// Every coaster of the real parks builds its geometry with tunnels only where its track runs
// underground: finite vertices, every strip drawn within its buffer, and each vertex near an
// underground piece.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "park/MovakDoc.h"
#include "park/RideRecord.h"
#include "platform/gfx/RecordingDevice.h"
#include "render/D3DEnvironment.h"
#include "render/GeometryBatch.h"
#include "rides/Ride.h"
#include "rides/RideCircuit.h"
#include "rides/TrackMesh.h"
#include "track/PathNode.h"

namespace {

// Each circuit of each park gets a recording device and a ride of its own. The ride's tunnel batch
// is then held against the circuit's underground pieces: with none the batch must have no groups,
// and with some each drawn vertex must lie near one of them.
TEST(RealParkTunnels, TunnelsOnlyAroundUndergroundTrack) {
  if (!std::filesystem::is_directory(QV_PARKS_DIR))
    GTEST_SKIP() << "the real parks folder " << QV_PARKS_DIR << " is absent; skipping";
  std::vector<std::string> parks;
  for (const auto& entry : std::filesystem::directory_iterator(QV_PARKS_DIR))
    if (entry.path().extension() == ".sv6") parks.push_back(entry.path().string());
  // Directory iteration has no specified order, so sorting keeps the sequence of parks the same
  // from run to run.
  std::sort(parks.begin(), parks.end());
  int rides = 0, tunnelled = 0;
  for (const std::string& file : parks) {
    SCOPED_TRACE(file);
    CMovakDoc doc;
    // A park that does not open is passed over without a failure; if none opens, the counts at the
    // end fail the test.
    if (!doc.OnOpenDocument(file)) continue;
    for (const auto& circuit : doc.m_circuits) {
      SCOPED_TRACE("ride slot " + std::to_string(circuit->m_rideIndex));
      plat::gfx::RecordingDevice* device = plat::gfx::RecordingDevice::Create(64, 48);
      ASSERT_NE(device, nullptr);
      CD3DEnvironment env;
      env.Attach(device, nullptr);
      env.LoadMaterials();
      TrackMeshScene scene;
      scene.environment = &env;
      scene.document = &doc;
      // The mask keeps the slot within 0 to 255, so a negative index cannot become a huge
      // std::size_t.
      scene.selectedRides.set(static_cast<std::size_t>(circuit->m_rideIndex & 0xFF));
      const CRide prototype(nullptr, nullptr);
      std::unique_ptr<CRide> ride(prototype.CreateRide(
          static_cast<std::uint8_t>(circuit->m_pRecord->GetRideType()), circuit->m_pRecord));
      ASSERT_NE(ride, nullptr);
      ride->m_pCircuit = circuit.get();
      ride->PrepareCrossSections();
      ride->BuildPath(0);
      ride->BuildPath(1);
      // The batch has to exist before BuildGeometry, which puts the tunnel strips into it.
      ride->m_pTunnelBatch = env.NewGeometryBatch();
      ride->BuildGeometry(scene);
      ++rides;

      std::vector<const TrackSegment*> underground;
      for (int i = 0; i < circuit->m_count; ++i)
        if (circuit->Segment(i)->IsUnderground()) underground.push_back(circuit->Segment(i));
      if (underground.empty()) {
        EXPECT_TRUE(ride->m_pTunnelBatch->m_groups.empty());
        continue;
      }
      EXPECT_FALSE(ride->m_pTunnelBatch->m_groups.empty());
      ++tunnelled;
      // Only draws recorded from this index on belong to the tunnel batch, which issues one draw
      // per group.
      const std::size_t before = device->Draws().size();
      EXPECT_EQ(ride->m_pTunnelBatch->Draw(), D3D_OK);
      ASSERT_EQ(device->Draws().size() - before, ride->m_pTunnelBatch->m_groups.size());
      for (std::size_t d = before; d < device->Draws().size(); ++d) {
        const auto& r = device->Draws()[d].request;
        const auto* v = reinterpret_cast<const SceneVertex*>(r.vertices) + r.startVertex;
        // A strip of n triangles has n + 2 vertices, so 6 triangles mean 8 vertices to check.
        for (UINT i = 0; i < r.primitiveCount + 2; ++i) {
          const D3DXVECTOR3& p = v[i].position;
          ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) &&
                      std::isfinite(v[i].v));
          // Beside the unbanked path of an underground piece (or the node that closes its
          // run): within the tube's half-width and half a node step of one of its nodes.
          float nearest = 1e9f;
          for (const TrackSegment* s : underground) {
            const PathNode* node = s->firstAltNode;
            // The <= takes in one node past the piece's own, the one that closes it; the null test
            // stops the walk where the path ends sooner.
            for (int k = 0; k <= s->nodeCount && node; ++k, node = node->next) {
              // Height is left out: only the distance in the ground plane counts.
              const float dx = p.x - node->position.x, dz = p.z - node->position.z;
              nearest = std::min(nearest, std::sqrt(dx * dx + dz * dz));
            }
          }
          // Offsets of 8 and 6 give 10 and pass, while 16 and 18 give about 24.1 and fail. If no
          // node was found, nearest is still 1e9 and fails too.
          EXPECT_LT(nearest, 24.0f) << p.x << " " << p.z;
        }
      }
    }
  }
  // Without these two counts the test would pass when the loops had checked nothing.
  EXPECT_GT(rides, 0) << "the real parks hold coasters";
  EXPECT_GT(tunnelled, 0) << "some of them run underground";
}

}  // namespace
