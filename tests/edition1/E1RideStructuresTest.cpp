// The first-game demo park's coasters built as zyk3d builds them, on the first edition's
// environment and the recording device: each piece's colour scheme picks its track and support
// colours from the ride record, the stations draw in this edition's rows and slots, and no support
// stands in the ground over the mine train's underground pieces; with Only One Car Visible a train
// draws its current car alone; station buildings draw with their body and trim rows.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "edition1/E1Doc.h"
#include "edition1/render/E1Environment.h"
#include "edition1/render/E1GeometryBatch.h"
#include "park/MapElement.h"
#include "park/RideRecord.h"
#include "platform/gfx/RecordingDevice.h"
#include "render/AlphaBatch.h"
#include "rides/Ride.h"
#include "rides/RideCircuit.h"
#include "rides/TrackMesh.h"
#include "rides/Train.h"
#include "rides/TrainHost.h"
#include "rides/Vehicle.h"
#include "scene/SupportSet.h"
#include "tests/park/TempFile.h"
#include "track/PathNode.h"
#include "tests/support/DemoParks.h"
#include "tests/support/ScriptedMessageBox.h"

namespace {

constexpr int kMineTrainSlot = 0;

// The view's side of a ride as the station build reads it: the environment.
class Host : public TrainHost {
public:
    CD3DEnvironment* environment = nullptr;
    int oneCar = 0;  // Only One Car Visible
    CD3DEnvironment* Environment() const override { return environment; }
    int OneCarVisible() const override { return oneCar; }
};

class E1RideStructures : public ::testing::Test {
protected:
    void SetUp() override { Open(); }
    plat::gfx::RecordingDevice* device() const { return static_cast<plat::gfx::RecordingDevice*>(env_->m_device); }
    void TearDown() override { Close(); }

    // The demo park opened afresh, on a new environment.
    void Open()
    {
        Close();
        doc_ = std::make_unique<CE1Doc>();
        TempFile file("demo.sv4", fixture::FirstGameDemoPark());
        fixture::ScriptedMessageBoxes boxes;
        ASSERT_TRUE(doc_->OnOpenDocument(file.Path()));
        env_ = std::make_unique<CE1Environment>();
        plat::gfx::RecordingDevice* device = plat::gfx::RecordingDevice::Create(64, 48);
        ASSERT_NE(device, nullptr);
        // A texture table of the edition's slot count, every slot empty.
        env_->ReleaseDeviceObjects();
        env_->Attach(device, nullptr);
        env_->LoadMaterials();
        scene = TrackMeshScene();
    }
    void Close()
    {
        ride.reset();
        vehicle.reset();
        if (env_)
            env_->Destroy();
        env_.reset();
        doc_.reset();
    }

    RideCircuit* Circuit(int slot)
    {
        for (auto& c : doc_->m_circuits)
            if (c->m_rideIndex == slot)
                return c.get();
        return nullptr;
    }
    // The ride record's own bytes in the park image.
    uint8_t* Record(int slot) { return doc_->GetParkImage() + fixture::kSv4RideRecords + fixture::kSv4RideRecordBytes * slot; }

    // Builds the ride of `slot`'s stations, supports and track as the ride view does, with only
    // that ride ridden.
    void Build(int slot)
    {
        RideCircuit* circuit = Circuit(slot);
        ASSERT_NE(circuit, nullptr);
        scene.environment = env_.get();
        scene.document = doc_.get();
        scene.alphaMesh = env_->NewSceneAlphaBatch();
        scene.selectedRides.set(static_cast<size_t>(slot));
        const CRide prototype(nullptr, nullptr);
        ride.reset(prototype.CreateRide(static_cast<uint8_t>(circuit->m_pRecord->GetRideType()), circuit->m_pRecord));
        ASSERT_NE(ride, nullptr);
        ride->m_pCircuit = circuit;
        host.environment = env_.get();
        ride->m_pHost = &host;
        ride->PrepareCrossSections();
        ride->BuildPath(0);
        ride->BuildPath(1);
        ride->m_pTunnelBatch = env_->NewSceneBatch();
        ASSERT_EQ(ride->BuildGeometry(scene), 1);
    }
    // The rows of every record of the ride's piece batches.
    std::set<uint32_t> TrackRows() const
    {
        std::set<uint32_t> rows;
        for (CGeometryBatch* batch : ride->m_pieceBatches)
            if (auto* e1 = dynamic_cast<CE1GeometryBatch*>(batch))
                for (const auto& r : e1->Records())
                    rows.insert(r->material);
        return rows;
    }
    // This edition's rows of the support structure's own faces.
    std::set<int> SupportRows() const
    {
        std::set<int> rows;
        if (auto* set = dynamic_cast<const CSupportSet*>(ride->m_pSupports.get()))
            for (const auto& q : set->m_quads)
                rows.insert(env_->MaterialRow(q->material));
        return rows;
    }

    std::unique_ptr<CE1Doc> doc_;
    std::unique_ptr<CE1Environment> env_;
    TrackMeshScene scene;
    Host host;
    std::unique_ptr<CRide> ride;
    std::unique_ptr<CVehicle> vehicle;
};

TEST_F(E1RideStructures, EachPiecesColourSchemePicksItsTrackAndSupportColours)
{
    // Element byte 6 holds the scheme in its low two bits: 5 is scheme 1, 6 scheme 2.
    struct Case {
        int byte6, scheme;
    };
    for (const Case c : {Case{5, 1}, Case{6, 2}}) {
        SCOPED_TRACE("element byte 6 = " + std::to_string(c.byte6));
        Open();
        RideCircuit* circuit = Circuit(kMineTrainSlot);
        ASSERT_NE(circuit, nullptr);
        for (int i = 0; i < circuit->m_count; ++i)
            if (MapElement* e = circuit->Segment(i)->element)
                e->b[6] = static_cast<uint8_t>(c.byte6);
        // Distinct colours per scheme: main 10 + s, additional 20 + s, supports 0 + s.
        uint8_t* record = Record(kMineTrainSlot);
        for (int s = 0; s < 4; ++s) {
            record[0x16C + s] = static_cast<uint8_t>(10 + s);
            record[0x170 + s] = static_cast<uint8_t>(20 + s);
            record[0x174 + s] = static_cast<uint8_t>(s);
        }
        Build(kMineTrainSlot);
        const std::set<uint32_t> track = TrackRows();
        EXPECT_TRUE(track.count(78u + 10 + c.scheme)) << "spines, ties and braces in the scheme's main colour";
        EXPECT_TRUE(track.count(78u + 20 + c.scheme)) << "rails in the scheme's additional colour";
        for (int s = 0; s < 4; ++s) {
            if (s == c.scheme)
                continue;
            EXPECT_FALSE(track.count(78u + 10 + s)) << s;
            EXPECT_FALSE(track.count(78u + 20 + s)) << s;
        }
        const std::set<int> supports = SupportRows();
        EXPECT_TRUE(supports.count(78 + c.scheme)) << "the trestles in the scheme's supports colour";
        for (int s = 0; s < 4; ++s) {
            if (s != c.scheme) {
                EXPECT_FALSE(supports.count(78 + s)) << s;
            }
        }
        // The station's walkways take the supports colour of their piece's scheme.
        auto* stations = dynamic_cast<CE1GeometryBatch*>(ride->m_pStationBatch);
        ASSERT_NE(stations, nullptr);
        bool walkway = false;
        for (const auto& r : stations->Records())
            walkway = walkway || (r->material == 78u + c.scheme && r->textureSlot == 16u);
        EXPECT_TRUE(walkway);
    }
}

TEST_F(E1RideStructures, StationGroupsDrawInThisEditionsRowsAndSlots)
{
    Build(kMineTrainSlot);
    auto* stations = dynamic_cast<CE1GeometryBatch*>(ride->m_pStationBatch);
    ASSERT_NE(stations, nullptr);
    EXPECT_TRUE(stations->IsFinished());
    const unsigned supports = 78 + Circuit(kMineTrainSlot)->m_pRecord->GetTrackColourSupports(0);
    // The five platform groups: deck, walkways, fences, the lamp in the station's signal slot
    // (71, the first station of the park's first ride), boxes.
    struct Want {
        const char* part;
        uint32_t row, slot;
    };
    const Want wants[] = {{"deck", 65, 15}, {"walkways", supports, 16}, {"fences", 75, 0}, {"lamp", 73, 71},
                          {"boxes", 66, 0}};
    for (const Want& w : wants) {
        SCOPED_TRACE(w.part);
        bool found = false;
        for (const auto& r : stations->Records())
            found = found || (r->material == w.row && (w.slot == 0 || r->textureSlot == w.slot));
        EXPECT_TRUE(found);
    }
    // Rows the program uses for fences and lamps are other things here.
    for (const auto& r : stations->Records()) {
        EXPECT_NE(r->material, 76u);
        EXPECT_NE(r->material, 74u);
    }
}

TEST_F(E1RideStructures, NoSupportStandsInTheGroundOverTheUndergroundPieces)
{
    Build(kMineTrainSlot);
    RideCircuit* circuit = Circuit(kMineTrainSlot);
    int underground = 0;
    for (int i = 0; i < circuit->m_count; ++i) {
        const TrackSegment* s = circuit->Segment(i);
        if (!s->IsUnderground())
            continue;
        ++underground;
        // The tile under the piece's middle and the ground over it (2 x the surface's base height).
        const PathNode* middle = s->firstNode;
        for (int k = 0; middle && k < s->nodeCount / 2; ++k)
            middle = middle->next;
        ASSERT_NE(middle, nullptr);
        const int column = static_cast<int>(middle->position.x) / 16, row = static_cast<int>(middle->position.z) / 16;
        const MapElement* surface = doc_->m_surfaceRows[static_cast<size_t>(row)][static_cast<size_t>(column)];
        ASSERT_NE(surface, nullptr);
        const float ground = 2.0f * static_cast<float>(surface->b[2]);
        auto* set = dynamic_cast<const CSupportSet*>(ride->m_pSupports.get());
        ASSERT_NE(set, nullptr);
        for (const auto& q : set->m_quads)
            for (uint32_t k = 0; k < q->vertexCount; ++k) {
                const D3DXVECTOR3& p = q->vertices[k].position;
                const bool inside = p.x > 16.0f * column + 1 && p.x < 16.0f * column + 15 && p.z > 16.0f * row + 1 &&
                                    p.z < 16.0f * row + 15;
                EXPECT_FALSE(inside && p.y < ground - 0.5f)
                    << "a support face at (" << p.x << ", " << p.y << ", " << p.z << ") under the ground of tile "
                    << column << ", " << row;
            }
    }
    EXPECT_GT(underground, 0) << "the demo mine train runs under its hill";
    EXPECT_FALSE(SupportRows().empty()) << "the rest of the mine train stands on its trestles";
}

TEST_F(E1RideStructures, WithOnlyOneCarVisibleATrainDrawsOnlyItsCurrentCar)
{
    Build(kMineTrainSlot);
    RideCircuit* circuit = Circuit(kMineTrainSlot);
    CRideRecord* record = circuit->m_pRecord;
    vehicle = CVehicle::CreateVehicle(static_cast<uint8_t>(record->GetVehicleKind()), ride.get(), record, doc_.get());
    ASSERT_NE(vehicle, nullptr);
    ride->m_pVehicle = vehicle.get();
    int counter = 0;
    ride->BuildTrains(record, vehicle.get(), circuit, counter);
    ASSERT_FALSE(ride->m_trains.empty());
    CTrain& train = *ride->m_trains[0];
    ASSERT_GE(train.m_cars.size(), 4u) << "a train of at least two cars between its end links";
    // Every car in sight: the camera far above the station, looking down on all of it.
    const D3DXVECTOR3 eye(train.m_cars[1].Position() + D3DXVECTOR3(0, 1500, 1)), at(train.m_cars[1].Position()),
        up(0, 1, 0);
    D3DXMatrixLookAtLH(&env_->m_view, &eye, &at, &up);
    env_->SetProjection(64, 48);

    const auto drawsOf = [&](int oneCar) {
        host.oneCar = oneCar;
        const size_t before = device()->Draws().size();
        train.Render(0.0f);
        return device()->Draws().size() - before;
    };
    const size_t all = drawsOf(0);
    const size_t one = drawsOf(1);
    // The current car alone, as the vehicle draws it.
    const TrainCar& current = train.m_cars[static_cast<size_t>(train.m_currentCar)];
    ASSERT_NE(current.model, nullptr);
    const size_t before = device()->Draws().size();
    vehicle->RenderCar(env_.get(), current.model, current.world, train.m_currentCar - 1, 0);
    const size_t alone = device()->Draws().size() - before;
    EXPECT_GT(alone, 0u);
    EXPECT_EQ(one, alone) << "only the current car is drawn";
    EXPECT_GT(all, one) << "without the option every car is";
}

TEST_F(E1RideStructures, StationBuildingsDrawWithBodyRow76AndTrimRow77)
{
    Build(kMineTrainSlot);
    ASSERT_FALSE(ride->m_entranceBuildings.empty()) << "the demo mine train has its entrance";
    ASSERT_NE(ride->m_entranceBuildings[0].mesh, nullptr);
    // Each row's red tells which row drew.
    for (size_t m = 0; m < env_->m_materials.size(); ++m)
        env_->m_materials[m].material.Diffuse = {static_cast<float>(m) / 256.0f, 0, 0, 1};
    // Looking down on the entrance from above.
    const D3DXMATRIX& at = ride->m_entranceBuildings[0].world;
    const D3DXVECTOR3 target(at._41, at._42, at._43), eye = target + D3DXVECTOR3(0, 200, -1), up(0, 1, 0);
    D3DXMatrixLookAtLH(&env_->m_view, &eye, &target, &up);
    env_->SetProjection(64, 48);
    const auto rowsDrawn = [&] {
        const size_t before = device()->Draws().size();
        ride->Render(0.0f);
        std::set<int> rows;
        for (size_t i = before; i < device()->Draws().size(); ++i)
            rows.insert(static_cast<int>(device()->Draws()[i].state.material.Diffuse.r * 256.0f + 0.5f));
        return rows;
    };
    const std::set<int> rows = rowsDrawn();
    EXPECT_TRUE(rows.count(76)) << "the buildings' bodies";
    EXPECT_TRUE(rows.count(77)) << "the buildings' trim";
    // Nothing else of the ride draws in those rows.
    ride->m_entranceBuildings.clear();
    ride->m_exitBuildings.clear();
    const std::set<int> without = rowsDrawn();
    EXPECT_FALSE(without.count(76));
    EXPECT_FALSE(without.count(77));
}

}  // namespace
