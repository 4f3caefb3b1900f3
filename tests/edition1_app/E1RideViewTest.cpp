// Riding in zyk3d's own view, in the test's process: View Ride on the first-game demo park makes the
// first edition's environment and park scene, whose batches draw from sorted draw records in its
// own material rows and texture slots (track colours from row 78, station lamps in signal slots 71
// up); both coasters run five minutes without crashing, the mine
// train climbing its lift at the vehicle's "LiftSpeed" setting; the camera stays inside the map's
// drawn tiles.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/D3DView.h"
#include "app/view/Commands.h"
#include "edition1/app/E1Resources.h"
#include "edition1/app/E1Startup.h"
#include "edition1/app/E1ViewScene.h"
#include "edition1/render/E1Environment.h"
#include "edition1/render/E1GeometryBatch.h"
#include "edition1/render/E1RenderTables.h"
#include "park/RideRecord.h"
#include "render/AlphaBatch.h"
#include "render/PrimitiveGroup.h"
#include "render/RenderState.h"
#include "resources/StringTable.h"
#include "rides/Ride.h"
#include "rides/Train.h"
#include "tests/app/AppFixture.h"
#include "tests/support/DemoParks.h"

namespace {

constexpr const char* kMineTrain = "Demo Mine Train - Mine Train Roller Coaster";
constexpr const char* kInverted = "Demo Inverted Coaster - Inverted Roller Coaster";

// Notes the steps of an edition's park scene as the view calls them.
class NotingScene : public CEditionScene {
public:
    explicit NotingScene(std::vector<std::string>* notes) : m_notes(notes) {}
    void BuildGround(const EditionSceneInput& in) override { Note("ground", in); }
    void BuildWater(const EditionSceneInput& in) override { Note("water", in); }
    void BuildPaths(const EditionSceneInput& in) override { Note("paths", in); }
    void BuildScenery(const EditionSceneInput& in) override { Note("scenery", in); }
    void BuildPeeps(const EditionSceneInput& in) override { Note("peeps", in); }
    void DrawAfterRides(CD3DEnvironment&) override { m_notes->push_back("draw"); }
    void Release() override { m_notes->push_back("release"); }

private:
    void Note(const char* step, const EditionSceneInput& in) {
        // Every step sees the park, the first edition's environment and its draw-record batches.
        const bool complete = in.doc && dynamic_cast<CE1Environment*>(in.environment) && in.selected && in.setup &&
                              dynamic_cast<CE1GeometryBatch*>(in.setup->ground) &&
                              dynamic_cast<CE1GeometryBatch*>(in.setup->paths);
        m_notes->push_back(std::string(step) + (complete ? "" : " (incomplete)"));
    }
    std::vector<std::string>* m_notes;
};

class E1RideView : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        InstallE1Resources();
        InstallMovakAppWindowing(Profile());
        theApp.m_imperial = 1;
        theApp.m_showPhysics = 0;
    }
    void TearDown() override {
        AppFixture::TearDown();
        InstallMovakAppWindowing();
        SetResourceOverrides(nullptr);
        SetOptionKeys({});
        theApp.m_pszAppName = "Quorvane";
    }
    virtual MovakStartupProfile Profile() { return E1StartupProfile(); }
    std::string WriteDemoPark() {
        const std::string path = (folder.Root() / "demo.sv4").string();
        EXPECT_TRUE(fixture::WriteFile(path, fixture::FirstGameDemoPark()));
        return path;
    }
    CD3DView* View() {
        CFrameWnd* frame = AfxGetMainFrame();
        return frame ? dynamic_cast<CD3DView*>(frame->GetActiveView()) : nullptr;
    }
    bool Select(CD3DView* v, const std::string& text) {
        for (int i = 0; i < v->m_rideList.GetCount(); ++i)
            if (v->m_rideList.GetText(i) == text)
                return v->m_rideList.SetSel(i, TRUE) != LB_ERR;
        return false;
    }
    // Starts zyk3d on the demo park and rides both coasters; `liftSpeed`, when given, is stored as
    // the mine train's "LiftSpeed" first, as the physics dialog stores it.
    CD3DView* RideBoth(float liftSpeed = 0.0f) {
        if (!Start({WriteDemoPark()}))
            return nullptr;
        if (liftSpeed > 0.0f)
            theApp.WriteProfileFloat("LiftSpeed", liftSpeed, "CVMineTrain");
        CD3DView* v = View();
        if (!v || !Select(v, kMineTrain) || !Select(v, kInverted))
            return nullptr;
        v->OnViewRide();
        return v->m_active3D && v->m_sceneBuilt ? v : nullptr;
    }
    static ViewRideEntry* Entry(CD3DView* v, const char* typeName) {
        for (ViewRideEntry& e : v->m_rides)
            if (e.record && std::string(e.record->GetTypeName()) == typeName)
                return &e;
        return nullptr;
    }
};

}  // namespace

TEST_F(E1RideView, BuildsBothCoastersFromDrawRecordsInTheFirstEditionsRowsAndSlots) {
    CD3DView* v = RideBoth();
    ASSERT_NE(v, nullptr) << "View Ride did not start riding";
    auto* env = dynamic_cast<CE1Environment*>(&v->m_env);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->m_textures.size(), 81u);
    EXPECT_EQ(env->m_materials.size(), 123u);
    // The edition's own transparent batch is committed with the scene; the shared one holds the
    // mine train's trestle faces, in this edition's rows.
    ASSERT_NE(env->m_alphaMesh, nullptr);
    EXPECT_TRUE(env->m_alphaMesh->IsFinished());
    ASSERT_NE(v->m_setup.alphaMesh, nullptr);
    EXPECT_FALSE(v->m_setup.alphaMesh->m_groups.empty()) << "no support faces";
    for (const auto& group : v->m_setup.alphaMesh->m_groups) {
        ASSERT_NE(group->m_state, nullptr);
        EXPECT_GE(group->m_state->m_materialRow, 0);
        EXPECT_LT(group->m_state->m_materialRow, 123);
    }
    ASSERT_EQ(v->m_rides.size(), 2u);

    for (const ViewRideEntry& e : v->m_rides) {
        CRide* ride = e.ride;
        ASSERT_NE(ride, nullptr);
        ASSERT_FALSE(ride->m_pieceBatches.empty());
        const uint32_t mainColour = 78 + e.record->GetTrackColourMain(0);
        bool hasMainColour = false;
        size_t records = 0;
        for (CGeometryBatch* batch : ride->m_pieceBatches) {
            auto* e1 = dynamic_cast<CE1GeometryBatch*>(batch);
            ASSERT_NE(e1, nullptr) << "a piece batch is not a draw-record batch";
            EXPECT_TRUE(e1->m_groups.empty());
            EXPECT_TRUE(e1->IsFinished());
            records += e1->Records().size();
            for (const auto& record : e1->Records()) {
                EXPECT_LT(record->material, 123u);
                hasMainColour = hasMainColour || record->material == mainColour;
            }
            // Finished records are in drawing order: opaque first, then by slot and material.
            EXPECT_TRUE(std::is_sorted(e1->Records().begin(), e1->Records().end(),
                                       [](const auto& a, const auto& b) { return CompareDrawGroups(*a, *b) < 0; }));
        }
        EXPECT_GT(records, 0u) << e.record->GetTypeName();
        EXPECT_TRUE(hasMainColour) << e.record->GetTypeName() << " has no record in row " << mainColour;
    }
    // The park around the rides is the first edition's own: its ground, water and footpaths as
    // draw records, trees in its transparent batch, and the park's guests.
    for (CGeometryBatch* batch : {v->m_setup.ground, v->m_setup.water, v->m_setup.paths}) {
        auto* e1 = dynamic_cast<CE1GeometryBatch*>(batch);
        ASSERT_NE(e1, nullptr);
        EXPECT_FALSE(e1->Records().empty());
    }
    EXPECT_FALSE(env->m_alphaMesh->Records().empty()) << "no trees";
    auto* scene = dynamic_cast<CE1ViewScene*>(v->m_editionScene.get());
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(scene->Scene().Peeps().Instances().empty()) << "no guests";

    // The station signals live in slots 71 up, one per station in ride order: red (slot 12's lamp)
    // when the trains are built, green (slot 13's) for every station 0 at the first Play.
    const auto slot = [env](int s) { return env->m_textures[static_cast<size_t>(s)].texture; };
    ASSERT_NE(slot(12), nullptr);
    ASSERT_NE(slot(13), nullptr);
    EXPECT_EQ(slot(71), slot(12));
    const int second = 71 + std::max(v->m_rides[0].ride->m_stationBase, v->m_rides[1].ride->m_stationBase);
    EXPECT_EQ(second, 72);
    v->RunCommand(viewcmd::kPlay);
    EXPECT_EQ(slot(71), slot(13));
    EXPECT_EQ(slot(second), slot(13));
    // The program's signal slots are other textures here and stay untouched.
    for (int s : {75, 76})
        EXPECT_NE(slot(s), slot(13)) << s;

    // A frame draws the records: triangles reach the device through the edition's cache.
    env->m_triangleCount = 0;
    v->m_frameTime = 1.0f / 60.0f;
    v->RenderFrame();
    EXPECT_GT(env->m_triangleCount, 0u);
    // Key O: white linear fog by range from the eye out to the cull distance of 1000, which is
    // also where drawing stops.
    EXPECT_EQ(env->m_cullDistance, 1000.0f);
    v->RunCommand(viewcmd::kToggleFog);
    ASSERT_EQ(env->m_distanceCull, 1u);
    v->RenderFrame();
    const auto state = [env](D3DRENDERSTATETYPE s) {
        DWORD value = 0;
        env->m_device->GetRenderState(s, &value);
        return value;
    };
    const auto floatState = [&](D3DRENDERSTATETYPE s) {
        const DWORD bits = state(s);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    };
    EXPECT_EQ(state(D3DRS_FOGENABLE), static_cast<DWORD>(TRUE));
    EXPECT_EQ(state(D3DRS_FOGCOLOR), 0xFFFFFFu);
    EXPECT_EQ(state(D3DRS_RANGEFOGENABLE), static_cast<DWORD>(TRUE));
    EXPECT_EQ(floatState(D3DRS_FOGSTART), 0.0f);
    EXPECT_EQ(floatState(D3DRS_FOGEND), 1000.0f);

    v->OnCloseView();
    EXPECT_EQ(env->m_alphaMesh, nullptr);
    EXPECT_EQ(env->m_device, nullptr);
}

TEST_F(E1RideView, BothCoastersRunFiveMinutesAndTheMineTrainClimbsAtTheVehiclesLiftSpeed) {
    // The physics dialog's value for the mine train's vehicle class, read when View Ride makes it.
    CD3DView* v = RideBoth(10.0f);
    ASSERT_NE(v, nullptr) << "View Ride did not start riding";
    ViewRideEntry* mine = Entry(v, "Mine Train Roller Coaster");
    ViewRideEntry* inverted = Entry(v, "Inverted Roller Coaster");
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(inverted, nullptr);
    ASSERT_FALSE(mine->ride->m_trains.empty());
    ASSERT_FALSE(inverted->ride->m_trains.empty());
    EXPECT_TRUE(mine->ride->m_rules.liftSpeedFromVehicle);

    v->RunCommand(viewcmd::kPlay);
    const float lift = 10.0f * 1.46666f;
    int onLift = 0, atLiftSpeed = 0;
    float fastest[2] = {0.0f, 0.0f};
    D3DXVECTOR3 position(0.0f, 0.0f, 0.0f);
    D3DXQUATERNION orientation(0.0f, 0.0f, 0.0f, 1.0f);
    float moved = 0.0f;
    // Five minutes in the frame's longest steps, every ride as the frame advances it.
    for (int step = 0; step < 6000; ++step) {
        int r = 0;
        for (ViewRideEntry* e : {mine, inverted}) {
            e->ride->AdvanceTrains(0.05f, &position, &orientation, &moved);
            for (const auto& train : e->ride->m_trains)
                fastest[r] = std::max(fastest[r], std::fabs(train->m_speed));
            ++r;
        }
        for (const auto& train : mine->ride->m_trains)
            if (train->m_onLift && train->m_dwell <= 0.0f) {
                ++onLift;
                atLiftSpeed += std::fabs(train->m_speed - lift) < 1e-3f ? 1 : 0;
            }
    }
    EXPECT_EQ(mine->ride->m_crashed, 0);
    EXPECT_EQ(inverted->ride->m_crashed, 0);
    EXPECT_GT(fastest[0], lift) << "the mine train never ran faster than its lift";
    EXPECT_GT(fastest[1], 5.0f) << "the inverted coaster never ran";
    ASSERT_GT(onLift, 100) << "the mine train was never on its lift";
    // The lift holds the train at its speed; only the steps where it joins or crests the hill differ.
    EXPECT_GT(atLiftSpeed, onLift * 8 / 10) << atLiftSpeed << " of " << onLift << " steps at " << lift;

    // After the run the view still draws, and the camera cannot leave the drawn map.
    v->RunCommand(viewcmd::kToggleRideView);  // the free camera, which the trains do not move
    ASSERT_EQ(v->m_rideView, 0);
    v->m_cameraPos = D3DXVECTOR3(5000.0f, 100.0f, -50.0f);
    v->m_frameTime = 1.0f / 60.0f;
    v->RenderFrame();
    EXPECT_EQ(v->m_cameraPos.x, 2032.0f);
    EXPECT_EQ(v->m_cameraPos.z, 16.0f);
}

namespace {

class E1RideViewWithScene : public E1RideView {
protected:
    MovakStartupProfile Profile() override {
        MovakStartupProfile profile = E1StartupProfile();
        profile.viewEdition.makeScene = [this] { return std::make_unique<NotingScene>(&notes); };
        return profile;
    }
    std::vector<std::string> notes;
};

}  // namespace

// The first edition's park scene joins the scene build in place of the shared builders, is drawn
// every frame and goes with the device.
TEST_F(E1RideViewWithScene, TheEditionsParkSceneIsBuiltDrawnAndReleasedByTheView) {
    CD3DView* v = RideBoth();
    ASSERT_NE(v, nullptr) << "View Ride did not start riding";
    // View Ride draws its first frame at once.
    EXPECT_EQ(notes, (std::vector<std::string>{"ground", "water", "paths", "scenery", "peeps", "draw"}));
    notes.clear();
    v->m_frameTime = 1.0f / 60.0f;
    v->RenderFrame();
    v->RenderFrame();
    EXPECT_EQ(notes, (std::vector<std::string>{"draw", "draw"}));
    notes.clear();
    v->OnCloseView();
    EXPECT_EQ(notes, (std::vector<std::string>{"release"}));
}
