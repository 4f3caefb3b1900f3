// zyk3d's cars in their ride's colours: a first-game colour c is the first edition's material row
// 78 + c, and with colours by car (scheme type 2) the car with index 3 takes record bytes 12 and 13.
#include <gtest/gtest.h>

#include "edition1/E1Doc.h"
#include "edition1/render/E1Environment.h"
#include "park/RideRecord.h"
#include "platform/gfx/RecordingDevice.h"
#include "render/MeshObject.h"
#include "rides/Vehicle.h"
#include "tests/park/TempFile.h"
#include "tests/support/ParkWriter.h"
#include "tests/support/ScriptedMessageBox.h"

// Opens a saved park whose only ride has four cars, draws car 3 into a recording device and looks
// for both of the ride's colours among the recorded draws. The colour bytes go into the image
// after the ride is put there and before the file is written, so the document reads them as it
// would from a real park. Each of the 123 material rows gets its own red, row / 256, before the
// meshes load. Those fractions are exact in a float, so comparing with == is sound: colour 7 gives
// row 85 and red 85 / 256. Only draws recorded after the count taken just before RenderCar are
// searched, and the meshes are released while the environment still exists.
TEST(E1CarColours, CarsDrawWithTheFirstEditionsColourRows) {
    fixture::Bytes image = fixture::Sv4Image();
    fixture::Sv4Ride ride;
    ride.cars = 4;
    fixture::PutSv4Ride(image, ride);
    uint8_t* record = image.data() + fixture::kSv4RideRecords;
    record[5] = 2;  // colours by car
    record[12] = 7;
    record[13] = 31;
    TempFile file("cars.sv4", fixture::WriteSv4(image, {}));
    fixture::ScriptedMessageBoxes boxes;
    CE1Doc doc;
    ASSERT_TRUE(doc.OnOpenDocument(file.Path()));
    const CRideRecord* kept = nullptr;
    for (const auto& r : doc.m_rideRecords)
        if (r)
            kept = r.get();
    ASSERT_NE(kept, nullptr);

    plat::gfx::RecordingDevice* device = plat::gfx::RecordingDevice::Create(64, 48);
    ASSERT_NE(device, nullptr);
    CE1Environment env;
    env.Attach(device, nullptr);
    env.SetProjection(64, 48);
    D3DXMatrixIdentity(&env.m_view);
    ASSERT_EQ(env.m_materials.size(), 123u);
    // Each row's red tells which row drew.
    for (int m = 0; m < 123; ++m)
        env.m_materials[static_cast<size_t>(m)].material.Diffuse = {m / 256.0f, 0, 0, 1};
    auto vehicle = CVehicle::CreateVehicle(static_cast<uint8_t>(kept->GetVehicleKind()), nullptr, kept, &doc);
    ASSERT_NE(vehicle, nullptr);
    for (int i = 0; i < 4; ++i)
        vehicle->LoadMeshes(i, &env);
    CMeshObject* model = vehicle->GetCarMesh(3);
    ASSERT_NE(model, nullptr);
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 0.0f, 0.0f, 50.0f);
    const size_t before = device->Draws().size();
    vehicle->RenderCar(&env, model, world, 3, 0);
    ASSERT_GE(device->Draws().size(), before + 2);
    bool body = false, trim = false;
    for (size_t i = before; i < device->Draws().size(); ++i) {
        const float red = device->Draws()[i].state.material.Diffuse.r;
        body = body || red == (78 + 7) / 256.0f;
        trim = trim || red == (78 + 31) / 256.0f;
    }
    EXPECT_TRUE(body) << "no part of the car in row 85";
    EXPECT_TRUE(trim) << "no part of the car in row 109";
    vehicle->ReleaseMeshes();
    env.Destroy();
}
