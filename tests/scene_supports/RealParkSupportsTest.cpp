// The supports of the demo park's two coasters in bpb.sv6, built through each ride's own geometry
// build: Goldmine (mine train, slot 26) stands on trestles on its own track's tiles, Danglefeet
// (inverted coaster, slot 101) on columns with arms in its track pieces.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "park/MapElement.h"
#include "park/MovakDoc.h"
#include "park/RideRecord.h"
#include "platform/gfx/RecordingDevice.h"
#include "render/AlphaBatch.h"
#include "render/D3DEnvironment.h"
#include "render/GeometryBatch.h"
#include "render/PrimitiveGroup.h"
#include "rides/InvertedRide.h"
#include "rides/MineTrainRide.h"
#include "rides/RideCircuit.h"
#include "rides/TrackMesh.h"
#include "scene/MineTrainSupports.h"
#include "scene/SupportColumn.h"
#include "tests/support/ScriptedMessageBox.h"

namespace {

// True when tile (column, row) holds a track element of the ride.
bool TileHoldsRide(const CMovakDoc& doc, int column, int row, int ride) {
  if (row < 0 || column < 0 || row > doc.m_maxY || column > doc.m_maxX) return false;
  const MapElement* e = doc.m_tileRows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
  for (; e; ++e) {
    if (e->GetType() == MapElement::TYPE_TRACK && e->GetRideIndex() == ride) return true;
    if (e->IsLast()) break;
  }
  return false;
}

class RealParkSupports : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string file = std::string(QV_PARKS_DIR) + "/bpb.sv6";
    if (!std::filesystem::exists(file)) GTEST_SKIP() << file << " is absent; skipping the real-park supports";
    fixture::ScriptedMessageBoxes boxes;
    ASSERT_TRUE(doc.OnOpenDocument(file));
    device = plat::gfx::RecordingDevice::Create(64, 48);
    ASSERT_NE(device, nullptr);
    env.Attach(device, nullptr);
    env.LoadMaterials();
    scene.environment = &env;
    scene.document = &doc;
    scene.alphaMesh = env.NewAlphaBatch();
    scene.selectedRides.set(26);
    scene.selectedRides.set(101);
  }
  // The ride in `slot` made as the view makes it, with its geometry built.
  std::unique_ptr<CRide> Build(int slot) {
    for (const auto& circuit : doc.m_circuits) {
      if (circuit->m_rideIndex != slot) continue;
      const CRide prototype(nullptr, nullptr);
      std::unique_ptr<CRide> ride(prototype.CreateRide(
          static_cast<std::uint8_t>(circuit->m_pRecord->GetRideType()), circuit->m_pRecord));
      if (!ride) return nullptr;
      ride->m_pCircuit = circuit.get();
      ride->PrepareCrossSections();
      ride->BuildPath(0);
      EXPECT_EQ(ride->BuildGeometry(scene), 1);
      return ride;
    }
    return nullptr;
  }

  CMovakDoc doc;
  CD3DEnvironment env;
  plat::gfx::RecordingDevice* device = nullptr;
  TrackMeshScene scene;
};

TEST_F(RealParkSupports, GoldmineStandsOnTrestlesOnItsOwnTiles) {
  std::unique_ptr<CRide> ride = Build(26);
  ASSERT_NE(ride, nullptr);
  ASSERT_TRUE(IsRideKind<CMineTrainRide>(ride.get()));
  const auto* trestles = dynamic_cast<const CMineTrainSupports*>(ride->m_pSupports.get());
  ASSERT_NE(trestles, nullptr);
  // Most of the ride runs underground: its six open-air pieces stand on trestles.
  EXPECT_GT(trestles->QuadCount(), 40u);
  EXPECT_EQ(scene.alphaMesh->m_groups.size(), trestles->QuadCount()) << "every kept face is drawn";
  std::printf("Goldmine: %zu support faces, %u refused as repeats\n", trestles->QuadCount(),
              trestles->m_rejected);
  const int k = 2;
  for (const auto& q : trestles->m_quads) {
    const int column = static_cast<int>(std::floor(q->centre.x / 16.0f));
    const int row = static_cast<int>(std::floor(q->centre.z / 16.0f));
    EXPECT_TRUE(TileHoldsRide(doc, column, row, 26)) << "a trestle face off the ride's tiles at " << column << ", " << row;
    // No face reaches below the tile's surface.
    const MapElement* surface = doc.m_surfaceRows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    ASSERT_NE(surface, nullptr);
    for (std::uint32_t i = 0; i < q->vertexCount; ++i)
      EXPECT_GE(q->vertices[i].position.y, 2.0f * k * surface->GetBaseHeight() - 8.0f);
  }
  // The track mesh places no columns for a ride whose supports build themselves.
  for (const CGeometryBatch* batch : ride->m_pieceBatches)
    for (const auto& g : batch->m_groups) EXPECT_NE(g->m_state, nullptr);
}

TEST_F(RealParkSupports, DanglefeetStandsOnColumnsInItsTrackPieces) {
  std::unique_ptr<CRide> ride = Build(101);
  ASSERT_NE(ride, nullptr);
  ASSERT_TRUE(IsRideKind<CInvertedRide>(ride.get()));
  ASSERT_NE(dynamic_cast<const CInvertedSupportColumn*>(ride->m_pSupports.get()), nullptr);
  std::uint32_t supportBase = 0;
  for (std::size_t i = 1; i < ride->m_sections.size(); ++i) supportBase += ride->m_sections[i].m_triangleCount * 3;
  const CRideRecord& record = *ride->m_pRecord;
  std::size_t columns = 0, arms = 0;
  for (std::size_t p = 0; p < ride->m_pieceBatches.size(); ++p) {
    for (const auto& g : ride->m_pieceBatches[p]->m_groups) {
      const auto& group = static_cast<const CIndexedPrimitiveGroup&>(*g);
      if (group.m_start == supportBase) {
        ++columns;
        EXPECT_EQ(group.m_primitiveCount, 8u);
      } else if (group.m_start == supportBase + 24) {
        ++arms;
        EXPECT_EQ(group.m_primitiveCount, 12u);
      } else {
        continue;
      }
      const int scheme = ride->m_pCircuit->Segment(static_cast<int>(p))->element->GetColourScheme();
      EXPECT_EQ(group.m_state,
                env.CreateRenderState(static_cast<int>(record.GetTrackColourSupports(scheme)) + record.GetColourBase(), 0));
    }
  }
  std::printf("Danglefeet: %zu columns, %zu arms\n", columns, arms);
  EXPECT_GT(columns, 20u);
  EXPECT_GT(arms, 0u);
  EXPECT_LE(arms, columns);
  EXPECT_EQ(scene.alphaMesh->m_groups.size(), 0u) << "columns emit nothing transparent";
}

TEST_F(RealParkSupports, ASecondBuildAfterAReleaseBuildsTheSame) {
  std::unique_ptr<CRide> ride = Build(26);
  ASSERT_NE(ride, nullptr);
  const std::size_t first = static_cast<const CSupportSet&>(*ride->m_pSupports).QuadCount();
  ride->ReleaseGeometry();
  EXPECT_EQ(ride->m_pStationSupports, nullptr);
  // A new scene: a new transparent batch, the paths built again.
  scene.alphaMesh = env.NewAlphaBatch();
  ride->PrepareCrossSections();
  ride->BuildPath(0);
  EXPECT_EQ(ride->BuildGeometry(scene), 1);
  // The new scene's transparent batch gets every face again: the faces of the first build belong
  // to the old batch and do not count as repeats.
  EXPECT_EQ(scene.alphaMesh->m_groups.size(), first);
  EXPECT_EQ(static_cast<const CSupportSet&>(*ride->m_pSupports).QuadCount(), first);
  ride->FreeContents();
  EXPECT_EQ(ride->m_pSupports, nullptr);
  ride->FreeContents();
}

}  // namespace
