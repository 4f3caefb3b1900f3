// Every coaster of the real parks builds its track mesh: one batch per piece, every draw inside
// its buffers, no NaN, every ring on its profile around the path.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "MeshChecks.h"
#include "park/MovakDoc.h"
#include "park/RideRecord.h"
#include "platform/gfx/RecordingDevice.h"
#include "render/D3DEnvironment.h"
#include "rides/Ride.h"
#include "rides/RideCircuit.h"
#include "rides/TrackMesh.h"

using namespace meshtest;

namespace {

TEST(RealParkTrackMesh, EveryCoasterBuildsItsTrack) {
  if (!std::filesystem::is_directory(QV_PARKS_DIR))
    GTEST_SKIP() << "the real parks folder " << QV_PARKS_DIR << " is absent; skipping";
  std::vector<std::string> parks;
  for (const auto& entry : std::filesystem::directory_iterator(QV_PARKS_DIR))
    if (entry.path().extension() == ".sv6") parks.push_back(entry.path().string());
  std::sort(parks.begin(), parks.end());
  int rides = 0;
  for (const std::string& file : parks) {
    SCOPED_TRACE(file);
    CMovakDoc doc;
    if (!doc.OnOpenDocument(file)) continue;  // a park the document refuses offers no ride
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
      scene.selectedRides.set(static_cast<std::size_t>(circuit->m_rideIndex & 0xFF));
      const CRide prototype(nullptr, nullptr);
      std::unique_ptr<CRide> ride(prototype.CreateRide(
          static_cast<std::uint8_t>(circuit->m_pRecord->GetRideType()), circuit->m_pRecord));
      ASSERT_NE(ride, nullptr);
      ride->m_pCircuit = circuit.get();
      ride->PrepareCrossSections();
      ride->BuildPath(0);
      ASSERT_NE(ride->m_pPath, nullptr);
      ride->BuildTrackMesh(scene);
      // The ride's own support builder: the inverted coaster's columns join the shared buffer.
      std::vector<std::uint16_t> supportIndices;
      if (ride->m_pSupports && ride->m_pSupports->GetIndices())
        supportIndices.assign(ride->m_pSupports->GetIndices(),
                              ride->m_pSupports->GetIndices() + ride->m_pSupports->GetIndexCount());
      CheckMesh(*ride, supportIndices);
      std::size_t groups = 0;
      for (const CGeometryBatch* batch : ride->m_pieceBatches) groups += batch->m_groups.size();
      EXPECT_GT(groups, static_cast<std::size_t>(circuit->m_count)) << "the track is drawn";
      ++rides;
    }
  }
  EXPECT_GT(rides, 0) << "the real parks hold coasters";
}

}  // namespace
