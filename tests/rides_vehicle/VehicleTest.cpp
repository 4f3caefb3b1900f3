/*
 * Checks that vehicles are made, configured, spaced, given models and drawn as their ride asks. A
 * type number, looked up in a document's ride-object table when one is passed, picks the class,
 * and the vehicle takes that class's defaults or the values stored under the class's name. ParkDoc
 * supplies ride records whose bytes the tests write directly. The settings key of theApp and the
 * program's resource table outlive a test, so they are set before a vehicle is made and cleared in
 * TearDown.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/core/MovakApp.h"
#include "park/MovakDoc.h"
#include "park/RideRecord.h"
#include "platform/gfx/RecordingDevice.h"
#include "platform/win32/Resources.h"
#include "render/D3DEnvironment.h"
#include "render/MeshObject.h"
#include "rides/Vehicle.h"
#include "tests/app_core/SettingsFolder.h"

namespace {

using plat::gfx::RecordingDevice;

// Byte offsets into the park image: the first ride record, the distance from one record to the
// next, and the cars-per-train byte within a record. Slot 1, for example, starts 608 bytes after
// slot 0.
constexpr size_t kSv6Records = 0x27f288;
constexpr size_t kRecord = 608;
constexpr size_t kSv6CarsPerTrain = 0xc9;

// A second-game document with a zero image, its ride-object table mapping slot 5 to the mine
// train, 6 to the inverted coaster and 7 to nothing.
struct ParkDoc {
    // Every table entry becomes -1 first, so a type not listed below maps to no vehicle, even one
    // such as 29 that is a valid kind by itself. The fill has to come before the three entries or
    // it would wipe them.
    ParkDoc() {
        doc.m_pParkImage.reset(CMovakApp::AllocBuffer(CMovakDoc::kSv6ImageSize));
        doc.m_parkImageSize = CMovakDoc::kSv6ImageSize;
        doc.m_parkFormat = 3;
        for (int& m : doc.m_rideObjectMap) m = -1;
        doc.m_rideObjectMap[5] = 29;
        doc.m_rideObjectMap[6] = 80;
        doc.m_rideObjectMap[3] = 3;
    }
    // Points into the document's own image, so it is valid only while that image is. The slot is
    // not range-checked.
    uint8_t* Record(int slot) { return doc.GetParkImage() + kSv6Records + kRecord * slot; }
    // The two bytes go into the image before the record is created over it. Cars are cut to one
    // byte, and byte 5 selects the colour scheme. The record is created with the address of doc,
    // so the ParkDoc should outlive it.
    std::unique_ptr<CRideRecord> Ride(int slot, int cars, int scheme = 0) {
        Record(slot)[kSv6CarsPerTrain] = static_cast<uint8_t>(cars);
        Record(slot)[5] = static_cast<uint8_t>(scheme);
        return CRideRecord::Create(&doc, slot);
    }
    CMovakDoc doc;
};

// Each test has a settings file of its own, empty at the start.
class VehicleTest : public ::testing::Test {
protected:
    // The key comes first because the tests write and read settings through theApp straight away.
    void SetUp() override { theApp.SetRegistryKey("Quorvane"); }
    // theApp is shared by all tests in the program, so the key is dropped here rather than left
    // for the next one.
    void TearDown() override { theApp.SetRegistryKey(static_cast<const char*>(nullptr)); }
    SettingsFolder folder;
};

// Runs each type through both CreateVehicle and IsSupportedKind, which have to agree: a type that
// gives no vehicle must also be reported as unsupported.
TEST_F(VehicleTest, FactoryMakesTheClassOfTheMappedKind) {
    ParkDoc park;
    struct Case {
        int type;
        bool mapped;
        const char* className;  // null: no vehicle
    };
    // Unmapped types are class numbers themselves; mapped ones are table slots. So 29 alone is the
    // mine train, but mapped 29 finds -1 and gives nothing, while mapped 5 finds 29 and gives the
    // mine train.
    const Case cases[] = {
        {3, false, "CVInverted"}, {29, false, "CVMineTrain"}, {80, false, "CVInvertedCoaster"},
        {17, false, nullptr},     {0, false, nullptr},         {255, false, nullptr},
        {5, true, "CVMineTrain"}, {6, true, "CVInvertedCoaster"}, {3, true, "CVInverted"},
        {7, true, nullptr},       {29, true, nullptr},         {200, true, nullptr},
    };
    for (const Case& c : cases) {
        const CMovakDoc* doc = c.mapped ? &park.doc : nullptr;
        auto vehicle = CVehicle::CreateVehicle(static_cast<uint8_t>(c.type), nullptr, nullptr, doc);
        if (!c.className) {
            EXPECT_EQ(vehicle, nullptr) << c.type << (c.mapped ? " mapped" : "");
            EXPECT_EQ(CVehicle::IsSupportedKind(static_cast<uint8_t>(c.type), doc), 0) << c.type;
            continue;
        }
        ASSERT_NE(vehicle, nullptr) << c.type;
        EXPECT_STREQ(vehicle->GetClassName(), c.className);
        // The vehicle keeps the type it was asked for, not the kind found in the table: mapped 5
        // stays 5 although its class is that of 29.
        EXPECT_EQ(vehicle->m_vehicleType, c.type);
        EXPECT_EQ(vehicle->m_reversed, 0);
        EXPECT_EQ(CVehicle::IsSupportedKind(static_cast<uint8_t>(c.type), doc), 1) << c.type;
    }
    // Types of 128 and above are never supported, mapped or not.
    EXPECT_EQ(CVehicle::IsSupportedKind(131), 0);
}

TEST_F(VehicleTest, ClassDefaultsWithoutStoredSettings) {
    struct Case {
        int kind;
        D3DXVECTOR3 eye;
        float spacing;
    };
    // Kind, eye offset and spacing. The offset of the first car is expected to equal the spacing
    // in all three classes.
    const Case cases[] = {{3, {-1.5f, -6, 1}, 4.0f}, {80, {-4, -4, 1}, 4.0f}, {29, {-2, 7, -3}, 6.5f}};
    // The "VehicleDrag" setting of the base is replaced by each class's own drag.
    theApp.WriteProfileFloat("VehicleDrag", 0.5f, "Physics");
    for (const Case& c : cases) {
        auto v = CVehicle::CreateVehicle(static_cast<uint8_t>(c.kind));
        ASSERT_NE(v, nullptr);
        EXPECT_FLOAT_EQ(v->m_eyeOffset.x, c.eye.x) << c.kind;
        EXPECT_FLOAT_EQ(v->m_eyeOffset.y, c.eye.y) << c.kind;
        EXPECT_FLOAT_EQ(v->m_eyeOffset.z, c.eye.z) << c.kind;
        EXPECT_FLOAT_EQ(v->m_carSpacing, c.spacing);
        EXPECT_FLOAT_EQ(v->m_firstCarOffset, c.spacing);
        EXPECT_FLOAT_EQ(v->GetMass(), 300.0f);
        EXPECT_FLOAT_EQ(v->Drag, 0.01f);
        // 0.01 x 50 = 0.5. This happens to equal the stored "VehicleDrag", so it is the check of
        // Drag itself that shows the class value has replaced the setting.
        EXPECT_FLOAT_EQ(v->GetDrag(50.0f), 0.5f);
        EXPECT_FLOAT_EQ(v->Gravity, 32.147f);
        EXPECT_FLOAT_EQ(v->LiftSpeed, 6.0f);
        EXPECT_FLOAT_EQ(v->StaticFriction, 0.1f);
        EXPECT_FLOAT_EQ(v->DynamicFriction, 0.0f);
        EXPECT_EQ(v->BBOn, 1);
        EXPECT_FLOAT_EQ(v->GetThrust(), 0.0f);
        EXPECT_EQ(v->HasSecondPart(), 0);
        // No ride record was passed, so there is no car count to take.
        EXPECT_EQ(v->m_carsPerTrain, 0);
    }
    // Built directly as the base class, so no class drag replaces the stored 0.5.
    CVehicle base(29, nullptr, nullptr, 5.0f, 250, 1);
    EXPECT_FLOAT_EQ(base.Drag, 0.5f);
    EXPECT_FLOAT_EQ(base.m_eyeOffset.y, 8.0f);
    EXPECT_EQ(base.m_reversed, 1);
    // The default constructor does not pick up the stored drag: it leaves 0, and a mass of 500
    // where the three classes have 300.
    CVehicle prototype;
    EXPECT_FLOAT_EQ(prototype.GetMass(), 500.0f);
    EXPECT_FLOAT_EQ(prototype.Drag, 0.0f);
    EXPECT_STREQ(prototype.GetClassName(), "CVehicle");
}

// Writes every value under the class's name before making the vehicle, then changes one to show
// when settings are read.
TEST_F(VehicleTest, StoredValuesOfTheClassAreReadEachTimeAVehicleIsMade) {
    theApp.WriteProfileFloat("Drag", 0.02f, "CVMineTrain");
    theApp.WriteProfileFloat("Mass", 420.0f, "CVMineTrain");
    theApp.WriteProfileFloat("Gravity", 30.0f, "CVMineTrain");
    theApp.WriteProfileFloat("StaticFriction", 0.2f, "CVMineTrain");
    theApp.WriteProfileFloat("DynamicFriction", 0.05f, "CVMineTrain");
    theApp.WriteProfileFloat("LiftSpeed", 9.0f, "CVMineTrain");
    // The argument order differs from the calls above: WriteProfileInt takes section, key, value,
    // while WriteProfileFloat takes key, value, section.
    theApp.WriteProfileInt("CVMineTrain", "BBOn", 0);
    auto mine = CVehicle::CreateVehicle(29);
    EXPECT_FLOAT_EQ(mine->Drag, 0.02f);
    EXPECT_FLOAT_EQ(mine->Mass, 420.0f);
    EXPECT_FLOAT_EQ(mine->Gravity, 30.0f);
    EXPECT_FLOAT_EQ(mine->StaticFriction, 0.2f);
    EXPECT_FLOAT_EQ(mine->DynamicFriction, 0.05f);
    EXPECT_FLOAT_EQ(mine->LiftSpeed, 9.0f);
    EXPECT_EQ(mine->BBOn, 0);
    // Another class's section is its own.
    EXPECT_FLOAT_EQ(CVehicle::CreateVehicle(3)->Mass, 300.0f);
    // A later change is seen by the next vehicle made.
    theApp.WriteProfileFloat("Mass", 100.0f, "CVMineTrain");
    EXPECT_FLOAT_EQ(CVehicle::CreateVehicle(29)->Mass, 100.0f);
    // This vehicle was made before the change, so it still holds 420: the section is read at
    // creation and not followed afterwards.
    EXPECT_FLOAT_EQ(mine->Mass, 420.0f);
}

TEST_F(VehicleTest, EmptyOrDamagedStoredValuesGiveTheDefaults) {
    // Covers an empty string, plain text, a malformed sign, and numbers that parse but are not
    // finite; 1e999 is beyond the range of a double. Each pass overwrites the values of the one
    // before.
    for (const char* bad : {"", "abc", "nan", "inf", "1e999", "--3"}) {
        for (const char* key : {"Drag", "Mass", "Gravity", "LiftSpeed"})
            theApp.WriteProfileString("CVInvertedCoaster", key, bad);
        // Stored as text under a key that is read as an integer. The default is 1, so a reader
        // that turned bad text into 0 would fail here.
        theApp.WriteProfileString("CVInvertedCoaster", "BBOn", bad);
        auto v = CVehicle::CreateVehicle(80);
        EXPECT_FLOAT_EQ(v->Drag, 0.01f) << bad;
        EXPECT_FLOAT_EQ(v->Mass, 300.0f) << bad;
        EXPECT_FLOAT_EQ(v->Gravity, 32.147f) << bad;
        EXPECT_FLOAT_EQ(v->LiftSpeed, 6.0f) << bad;
        EXPECT_EQ(v->BBOn, 1) << bad;
    }
}

TEST_F(VehicleTest, CarsAreSpacedWithHalfACarBeforeTheFirstAndAfterTheLast) {
    ParkDoc park;
    auto record = park.Ride(0, 5);
    // Type 5 maps to the mine train, whose spacing and first-car offset are both 6.5.
    auto v = CVehicle::CreateVehicle(5, nullptr, record.get(), &park.doc);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->m_carsPerTrain, 5);
    const float s = 6.5f;
    // Offsets are in feet, before the 1.6 scale to world units: 6.5 for one car and 5 x 6.5 = 32.5
    // for five.
    EXPECT_FLOAT_EQ(v->GetCarOffset(1), s);
    EXPECT_FLOAT_EQ(v->GetCarOffset(5), 5 * s);
    // Entry 0 spans only half a car, 0.8 x 6.5 = 5.2 world units; the later ones span a whole
    // spacing, 10.4. A null mesh pointer asks for the length alone.
    EXPECT_FLOAT_EQ(v->GetCarMeshAndLength(0, nullptr), 0.8f * s);
    EXPECT_FLOAT_EQ(v->GetCarMeshAndLength(1, nullptr), 1.6f * s);
    EXPECT_FLOAT_EQ(v->GetCarMeshAndLength(4, nullptr), 1.6f * s);
    // Front end point to back end point: 1.6 x ((c - 1) s + f) world units, the sum of the gaps
    // between entries.
    float sum = 0.0f;
    // 5.2 + 4 x 10.4 = 46.8; the half car after the last adds 5.2, giving 52, which is 32.5 x 1.6.
    for (int k = 0; k < 5; ++k) sum += v->GetCarMeshAndLength(k, nullptr);
    EXPECT_FLOAT_EQ(sum + 0.8f * s, v->GetCarOffset(5) * 1.6f);
}

// A car model: a body triangle and a trim triangle.
std::string CarModel(float width) {
    // The two triangles have three vertices each and share none, and the face list gives the first
    // material 0 and the second material 1, so the mesh splits into two subsets.
    const std::string w = std::to_string(width);
    return "xof 0303txt 0032\nMesh { 6; 0;0;0;, " + w + ";0;0;, 0;1;0;, 0;0;1;, " + w +
           ";0;1;, 0;1;1;; 2; 3;0,1,2;, 3;3,4,5;;\n"
           " MeshMaterialList { 2; 2; 0, 1;;\n"
           "  Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { \"body.bmp\"; } }\n"
           "  Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { \"trim.bmp\"; } } } }\n";
}

// Adds a resource table to the settings fixture. The table holds bare pointers into this object's
// strings, so it must not stay installed after the fixture is gone.
class VehicleModelTest : public VehicleTest {
protected:
    // The program's resources for this test: a model under each name. The entries point into
    // names_ and store, which live as long as the test.
    void Use(const std::vector<std::string>& names) {
        names_ = names;
        store.clear();
        table.clear();
        // All models are stored before any entry takes a pointer to one, because a growing vector
        // moves its strings and could leave earlier pointers dangling. Each model is one unit
        // wider than the one before.
        for (size_t i = 0; i < names_.size(); ++i) store.push_back(CarModel(1.0f + static_cast<float>(i)));
        for (size_t i = 0; i < names_.size(); ++i)
            table.push_back({plat::ResourceType::RcData, names_[i].c_str(),
                             reinterpret_cast<const uint8_t*>(store[i].data()), store[i].size()});
        plat::SetResourceTable(table);
    }
    void TearDown() override {
        // Runs while names_ and store still exist, so the installed table never points at
        // destroyed strings. The base TearDown has to be called by hand because this one overrides
        // it.
        plat::SetResourceTable({});
        VehicleTest::TearDown();
    }
    std::vector<std::string> store, names_;
    std::vector<plat::ResourceEntry> table;
    ParkDoc park;
};

// With one car, car 0 is both first and last. All three models are available, yet neither end
// model may be taken.
TEST_F(VehicleModelTest, OneCarTrainLoadsOnlyTheOrdinaryModel) {
    Use({"CVMineTrain-f.x", "CVMineTrain-c.x", "CVMineTrain-b.x"});
    auto record = park.Ride(0, 1);
    auto v = CVehicle::CreateVehicle(5, nullptr, record.get(), &park.doc);
    v->LoadMeshes(0, nullptr);
    EXPECT_EQ(v->m_pFrontMesh, nullptr);
    EXPECT_EQ(v->m_pBackMesh, nullptr);
    ASSERT_NE(v->m_pCarMesh, nullptr);
    EXPECT_EQ(v->GetCarMesh(0), v->m_pCarMesh.get());
}

TEST_F(VehicleModelTest, FrontAndBackModelsGoToTheFirstAndLastCars) {
    struct Case {
        std::vector<std::string> files;
        bool front, back;
    };
    // The flags say which end models should be found; a missing one falls back to the ordinary
    // model, as the GetCarMesh checks below expect.
    const Case cases[] = {
        {{"CVInverted-f.x", "CVInverted-c.x", "CVInverted-b.x"}, true, true},
        {{"cvinverted-F.X", "CVInverted-c.x"}, true, false},  // names are found without case
        {{"CVInverted-c.x", "CVInverted-b.x"}, false, true},
        {{"CVInverted-c.x"}, false, false},
    };
    for (const Case& c : cases) {
        Use(c.files);
        auto record = park.Ride(1, 4);
        auto v = CVehicle::CreateVehicle(3, nullptr, record.get(), &park.doc);
        // Loading goes car by car: index 0 can bring in the front model and index 3, the last of
        // four, the back model.
        for (int i = 0; i < 4; ++i) v->LoadMeshes(i, nullptr);
        ASSERT_NE(v->m_pCarMesh, nullptr);
        EXPECT_EQ(v->m_pFrontMesh != nullptr, c.front);
        EXPECT_EQ(v->m_pBackMesh != nullptr, c.back);
        EXPECT_EQ(v->GetCarMesh(0), c.front ? v->m_pFrontMesh.get() : v->m_pCarMesh.get());
        EXPECT_EQ(v->GetCarMesh(1), v->m_pCarMesh.get());
        EXPECT_EQ(v->GetCarMesh(2), v->m_pCarMesh.get());
        EXPECT_EQ(v->GetCarMesh(3), c.back ? v->m_pBackMesh.get() : v->m_pCarMesh.get());
        CMeshObject* model = nullptr;
        v->GetCarMeshAndLength(3, &model);
        EXPECT_EQ(model, v->GetCarMesh(3));
        // model still holds the last car's mesh here, so reading null afterwards proves that the
        // call wrote to it.
        v->GetSecondMesh(&model);
        EXPECT_EQ(model, nullptr);
        v->ReleaseMeshes();
        EXPECT_EQ(v->m_pCarMesh, nullptr);
    }
}

TEST_F(VehicleModelTest, MissingModelsLeaveTheCarsWithoutOne) {
    Use({"CVMineTrain-c.x"});  // another class's model
    auto record = park.Ride(0, 3);
    // Type 6 maps to the inverted coaster, while the only resource is for the mine train. The
    // missing files must leave null meshes and not stop the loading.
    auto v = CVehicle::CreateVehicle(6, nullptr, record.get(), &park.doc);
    for (int i = 0; i < 3; ++i) v->LoadMeshes(i, nullptr);
    EXPECT_EQ(v->GetCarMesh(0), nullptr);
    EXPECT_EQ(v->GetCarMesh(1), nullptr);
}

TEST_F(VehicleModelTest, CarsDrawWithTheRideColoursUnlessOutOfView) {
    Use({"CVMineTrain-c.x"});
    RecordingDevice* device = RecordingDevice::Create(64, 48);
    CD3DEnvironment env;
    env.Attach(device, nullptr);
    env.SetProjection(64, 48);
    // An identity view puts the camera at the origin looking along +z, so z = 50 is in front of it
    // and z = -500 behind.
    D3DXMatrixIdentity(&env.m_view);
    // Each material's red value encodes its index, and m / 256 is exact in a float, so a recorded
    // draw tells which material it used. Green is 0 throughout, which the last check relies on.
    for (int m = 0; m < 156; ++m) env.m_materials[static_cast<size_t>(m)].material.Diffuse = {m / 256.0f, 0, 0, 1};

    // Scheme type 1: colours by train. Train 1's pair is bytes 8 and 9 of the record.
    auto record = park.Ride(0, 2, 1);
    // Writes through r change the image after the record was created, and later draws are expected
    // to follow them.
    uint8_t* r = park.Record(0);
    r[6] = 1; r[7] = 2; r[8] = 3; r[9] = 4;
    auto v = CVehicle::CreateVehicle(5, nullptr, record.get(), &park.doc);
    v->LoadMeshes(0, &env);
    v->LoadMeshes(1, &env);
    CMeshObject* model = v->GetCarMesh(0);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->m_pLocalMesh, nullptr);
    // Added to a colour byte to get the index of its material.
    const int base = record->GetColourBase();

    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 0.0f, 0.0f, 50.0f);
    const size_t before = device->Draws().size();
    // The last two arguments are the car, 0, and the train, 1. By train, the second pair (3, 4)
    // applies, one draw for the body and one for the trim.
    v->RenderCar(&env, model, world, 0, 1);
    ASSERT_EQ(device->Draws().size(), before + 2);
    EXPECT_FLOAT_EQ(device->Draws()[before].state.material.Diffuse.r, (3 + base) / 256.0f);
    EXPECT_FLOAT_EQ(device->Draws()[before + 1].state.material.Diffuse.r, (4 + base) / 256.0f);
    EXPECT_FLOAT_EQ(device->Draws()[before].state.transforms[plat::gfx::TransformSlot(D3DTS_WORLD)].m[3][2], 50.0f);

    // Scheme type 2: by car; scheme 0: always the first pair.
    r[5] = 2;
    const size_t second = device->Draws().size();
    // The same car and train, now coloured by car: car 0 takes the first pair, so the body uses
    // byte value 1.
    v->RenderCar(&env, model, world, 0, 1);
    EXPECT_FLOAT_EQ(device->Draws()[second].state.material.Diffuse.r, (1 + base) / 256.0f);

    // Behind the camera: not drawn.
    D3DXMatrixTranslation(&world, 0.0f, 0.0f, -500.0f);
    const size_t behind = device->Draws().size();
    v->RenderCar(&env, model, world, 0, 1);
    EXPECT_EQ(device->Draws().size(), behind);

    // A colour byte past the material table draws plain white instead of reading past it.
    r[5] = 0;
    r[6] = 250;
    D3DXMatrixTranslation(&world, 0.0f, 0.0f, 50.0f);
    const size_t damaged = device->Draws().size();
    v->RenderCar(&env, model, world, 0, 0);
    ASSERT_EQ(device->Draws().size(), damaged + 2);
    // No material in the table has any green, so 1 here can come only from the white fallback.
    EXPECT_FLOAT_EQ(device->Draws()[damaged].state.material.Diffuse.g, 1.0f);
    // The meshes were loaded with env, so they are released before it is destroyed.
    v->ReleaseMeshes();
    env.Destroy();
}

}  // namespace
