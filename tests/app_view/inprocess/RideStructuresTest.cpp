// The ride structures of the real park as the ride view builds and draws them: View Ride on both
// coasters of bpb.sv6 with a recording device, then the scene's batches and one frame's draws.
// Goldmine (the mine train) runs mostly underground; Danglefeet (the inverted coaster) hangs high
// above its stations.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "app/D3DView.h"
#include "app/core/MovakApp.h"
#include "app/view/Commands.h"
#include "platform/gfx/DeviceState.h"
#include "platform/gfx/RecordingDevice.h"
#include "platform/gfx/ScriptedDirect3D.h"
#include "render/AlphaBatch.h"
#include "render/GeometryBatch.h"
#include "render/MeshObject.h"
#include "render/PrimitiveGroup.h"
#include "rides/InvertedRide.h"
#include "rides/MineTrainRide.h"
#include "rides/Ride.h"
#include "rides/Vehicle.h"
#include "scene/StationSupports.h"
#include "scene/SupportColumn.h"
#include "scene/SupportSet.h"
#include "tests/app/AppFixture.h"

namespace fs = std::filesystem;
using plat::gfx::RecordingDevice;
using plat::gfx::ScriptedDirect3D;

namespace {

class RideStructuresTest : public AppFixture {
protected:
    std::string Park() { return std::string(QV_PARKS_DIR) + "/bpb.sv6"; }
    CD3DView* View() {
        CFrameWnd* frame = AfxGetMainFrame();
        return frame ? dynamic_cast<CD3DView*>(frame->GetActiveView()) : nullptr;
    }
    // Rides both coasters of the park on a recording device.
    CD3DView* RideBoth() {
        plat::SetDirect3DFactory([] { return static_cast<IDirect3D8*>(ScriptedDirect3D::Create()); });
        if (!Start({Park()}))
            return nullptr;
        CD3DView* v = View();
        if (!v)
            return nullptr;
        for (int i = 0; i < v->m_rideList.GetCount(); ++i)
            v->m_rideList.SetSel(i, TRUE);
        v->OnViewRide();
        return v->m_active3D ? v : nullptr;
    }
    template <class T>
    CRide* RideOf(CD3DView* v) {
        for (ViewRideEntry& e : v->m_rides)
            if (IsRideKind<T>(e.ride))
                return e.ride;
        return nullptr;
    }
    static std::size_t Triangles(const CGeometryBatch* batch) {
        std::size_t n = 0;
        if (batch)
            for (const auto& g : batch->m_groups)
                n += g->m_primitiveCount;
        return n;
    }
    static std::size_t IndexedGroups(const CGeometryBatch* batch) {
        std::size_t n = 0;
        if (batch)
            for (const auto& g : batch->m_groups)
                n += dynamic_cast<const CIndexedPrimitiveGroup*>(g.get()) ? 1 : 0;
        return n;
    }
};

TEST_F(RideStructuresTest, TheSceneBuildGivesBothCoastersTheirTunnelsStationsGantriesAndSupports) {
    if (!fs::exists(Park()))
        GTEST_SKIP() << "the real park " << Park() << " is absent; skipping";
    CD3DView* v = RideBoth();
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->m_rides.size(), 2u);
    CRide* mine = RideOf<CMineTrainRide>(v);
    CRide* inverted = RideOf<CInvertedRide>(v);
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(inverted, nullptr);

    // Most of Goldmine runs underground: its tunnels batch holds walls.
    ASSERT_NE(mine->m_pTunnelBatch, nullptr);
    EXPECT_TRUE(mine->m_pTunnelBatch->IsFinished());
    EXPECT_GT(Triangles(mine->m_pTunnelBatch), 100u);

    // Both rides have their platforms; only the inverted coaster's stand under gantries.
    for (CRide* ride : {mine, inverted}) {
        SCOPED_TRACE(ride->GetClassName());
        ASSERT_NE(ride->m_pStationBatch, nullptr);
        EXPECT_GE(ride->m_pStationBatch->m_groups.size(), 5u);
        EXPECT_FALSE(ride->m_pieceBatches.empty());
    }
    EXPECT_EQ(IndexedGroups(mine->m_pStationBatch), 0u);
    EXPECT_GT(IndexedGroups(inverted->m_pStationBatch), 0u) << "a gantry over every station tile";

    // Every station of both rides has its entrance and its exit building, each model loaded on the
    // device and standing on its tile.
    for (CRide* ride : {mine, inverted}) {
        SCOPED_TRACE(ride->GetClassName());
        EXPECT_FALSE(ride->m_entranceBuildings.empty());
        EXPECT_FALSE(ride->m_exitBuildings.empty());
        for (const auto* buildings : {&ride->m_entranceBuildings, &ride->m_exitBuildings})
            for (const MeshPlacement& b : *buildings) {
                ASSERT_NE(b.mesh, nullptr);
                EXPECT_NE(b.mesh->m_pLocalMesh, nullptr);
                EXPECT_EQ(static_cast<int>(b.world._41) % 16, 8) << "at the middle of its tile";
                EXPECT_EQ(static_cast<int>(b.world._43) % 16, 8);
            }
        ASSERT_FALSE(ride->m_entranceBuildings.empty() || ride->m_exitBuildings.empty());
        EXPECT_NE(ride->m_entranceBuildings.front().mesh->m_pSysMemMesh->GetNumVertices(),
                  ride->m_exitBuildings.front().mesh->m_pSysMemMesh->GetNumVertices())
            << "the entrance and the exit are different models";
    }

    // The supports: the mine train's trestles are faces of the transparent batch, the inverted
    // coaster's columns stand in its track pieces; both rides have the blocks for their buildings.
    const auto* trestles = dynamic_cast<const CSupportSet*>(mine->m_pSupports.get());
    ASSERT_NE(trestles, nullptr);
    EXPECT_GT(trestles->QuadCount(), 0u);
    const auto* columns = dynamic_cast<const CSupportColumn*>(inverted->m_pSupports.get());
    ASSERT_NE(columns, nullptr);
    EXPECT_GT(columns->m_columnCount, 0u);
    EXPECT_NE(mine->m_pStationSupports, nullptr);
    EXPECT_NE(inverted->m_pStationSupports, nullptr);
    const std::size_t quads = trestles->QuadCount(), columnCount = columns->m_columnCount;
    ASSERT_NE(v->m_setup.alphaMesh, nullptr);
    const std::size_t alphaGroups = v->m_setup.alphaMesh->m_groups.size();
    EXPECT_GE(alphaGroups, quads) << "the trestle faces are drawn in the transparent batch";

    // A new device builds the same scene again, not a second copy of it.
    const std::size_t entrances = mine->m_entranceBuildings.size(), exits = inverted->m_exitBuildings.size();
    const std::size_t tunnelTriangles = Triangles(mine->m_pTunnelBatch);
    v->ReleaseDeviceObjects();
    EXPECT_TRUE(mine->m_entranceBuildings.empty());
    EXPECT_EQ(mine->m_pTunnelBatch, nullptr);
    v->OnSize(0, 640, 480);
    ASSERT_EQ(v->m_sceneBuilt, 1);
    EXPECT_EQ(mine->m_entranceBuildings.size(), entrances);
    EXPECT_EQ(inverted->m_exitBuildings.size(), exits);
    EXPECT_EQ(Triangles(mine->m_pTunnelBatch), tunnelTriangles);
    EXPECT_EQ(trestles->QuadCount(), quads);
    EXPECT_EQ(columns->m_columnCount, columnCount);
    ASSERT_NE(v->m_setup.alphaMesh, nullptr);
    EXPECT_EQ(v->m_setup.alphaMesh->m_groups.size(), alphaGroups) << "the trestles are drawn again";
    EXPECT_FALSE(mine->m_trains.empty());
    v->m_frameTime = 1.0f / 60.0f;
    v->RenderFrame();
    v->RunCommand(viewcmd::kCloseView);
    EXPECT_EQ(v->m_active3D, 0);
}

TEST_F(RideStructuresTest, StationsAreDrawnInTheScenesWorld) {
    if (!fs::exists(Park()))
        GTEST_SKIP() << "the real park " << Park() << " is absent; skipping";
    CD3DView* v = RideBoth();
    ASSERT_NE(v, nullptr);
    auto* device = dynamic_cast<RecordingDevice*>(v->m_env.m_device);
    ASSERT_NE(device, nullptr);
    const int world = plat::gfx::TransformSlot(D3DTS_WORLD);
    ASSERT_GE(world, 0);
    v->RunCommand(viewcmd::kPlay);
    // Each ride in turn carries the camera, which starts in its station; the ride's cars are drawn
    // before its station.
    for (std::size_t turn = 0; turn < v->m_rides.size(); ++turn) {
        if (turn > 0)
            v->RunCommand(viewcmd::kNextRide);
        CRide* ride = v->m_pCurrentRide;
        ASSERT_NE(ride, nullptr);
        SCOPED_TRACE(ride->GetClassName());
        v->m_frameTime = 1.0f / 60.0f;
        v->RenderFrame();
        const std::size_t before = device->Draws().size();
        v->m_frameTime = 1.0f / 60.0f;
        v->RenderFrame();
        const IDirect3DVertexBuffer8* stations = ride->m_pStationBatch->m_vertexBuffer;
        const IDirect3DVertexBuffer8* tunnels = ride->m_pTunnelBatch->m_vertexBuffer;
        int stationDraws = 0, tunnelDraws = 0;
        for (std::size_t i = before; i < device->Draws().size(); ++i) {
            const auto& draw = device->Draws()[i];
            if (tunnels && draw.state.stream == tunnels)
                ++tunnelDraws;
            if (draw.state.stream != stations)
                continue;
            ++stationDraws;
            const D3DMATRIX& m = draw.state.transforms[static_cast<std::size_t>(world)];
            EXPECT_EQ(std::memcmp(&m, &v->m_env.m_world, sizeof m), 0) << "a station drawn in a car's world";
        }
        EXPECT_GT(stationDraws, 0) << "the frame draws the ride's stations";
        if (IsRideKind<CMineTrainRide>(ride)) {
            EXPECT_GT(tunnelDraws, 0) << "the frame draws the mine train's tunnels";
        }
    }
    v->RunCommand(viewcmd::kCloseView);
    EXPECT_EQ(v->m_active3D, 0);
}

// The view's toggles reach the ride it draws: T hides the track pieces, 9 the tunnels, the Hide
// Cars option the trains; the stations always show.
TEST_F(RideStructuresTest, TheViewsTogglesHideWhatTheyNameOfTheRide) {
    if (!fs::exists(Park()))
        GTEST_SKIP() << "the real park " << Park() << " is absent; skipping";
    CD3DView* v = RideBoth();
    ASSERT_NE(v, nullptr);
    auto* device = dynamic_cast<RecordingDevice*>(v->m_env.m_device);
    ASSERT_NE(device, nullptr);
    // Goldmine carries the camera: its station, tunnels and cars are in view.
    while (!IsRideKind<CMineTrainRide>(v->m_pCurrentRide))
        v->RunCommand(viewcmd::kNextRide);
    CRide* ride = v->m_pCurrentRide;
    CMeshObject* car = v->m_pCurrentEntry->vehicle->GetCarMesh(0);
    ASSERT_NE(car, nullptr);
    IDirect3DVertexBuffer8* carVertices = nullptr;
    ASSERT_EQ(car->m_pLocalMesh->GetVertexBuffer(&carVertices), D3D_OK);
    carVertices->Release();  // compared by address only

    struct Seen {
        int track = 0, tunnels = 0, stations = 0, cars = 0;
    };
    auto frame = [&] {
        const std::size_t before = device->Draws().size();
        v->RenderFrame();
        Seen seen;
        for (std::size_t i = before; i < device->Draws().size(); ++i) {
            const IDirect3DVertexBuffer8* vb = device->Draws()[i].state.stream;
            seen.tunnels += vb == ride->m_pTunnelBatch->m_vertexBuffer;
            seen.stations += vb == ride->m_pStationBatch->m_vertexBuffer;
            seen.cars += vb == carVertices;
            for (const CGeometryBatch* piece : ride->m_pieceBatches)
                seen.track += piece->m_vertexBuffer && vb == piece->m_vertexBuffer;
        }
        return seen;
    };
    const Seen all = frame();
    EXPECT_GT(all.track, 0);
    EXPECT_GT(all.tunnels, 0);
    EXPECT_GT(all.stations, 0);
    EXPECT_GT(all.cars, 0);

    struct Case {
        const char* what;
        unsigned command;  // 0: the Hide Cars option
        bool track, tunnels, cars;
    };
    const Case cases[] = {
        {"T", viewcmd::kToggleTrack, false, true, true},
        {"9", viewcmd::kTogglePathsAndTunnels, true, false, true},
        {"5", viewcmd::kToggleSupports, true, true, true},
        {"0", viewcmd::kToggleTerrain, true, true, true},
        {"Hide Cars", 0, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.command)
            v->RunCommand(c.command);
        else
            theApp.m_hideCars = 1;
        const Seen seen = frame();
        EXPECT_EQ(seen.track > 0, c.track);
        EXPECT_EQ(seen.tunnels > 0, c.tunnels);
        EXPECT_EQ(seen.cars > 0, c.cars);
        EXPECT_GT(seen.stations, 0) << "the stations always show";
        if (c.command)
            v->RunCommand(c.command);  // back on
        else
            theApp.m_hideCars = 0;
        const Seen again = frame();
        EXPECT_GT(again.track, 0);
        EXPECT_GT(again.cars, 0);
    }
    v->RunCommand(viewcmd::kCloseView);
}

}  // namespace
