// zyk3d's cars in their ride's colours: a first-game colour c is the first edition's material row
// 78 + c, and with colours by car (scheme type 2) the car with index 3 takes record bytes 12 and 13.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "edition1/E1Doc.h"
#include "edition1/render/E1Environment.h"
#include "park/RideRecord.h"
#include "platform/gfx/RecordingDevice.h"
#include "render/MeshObject.h"
#include "rides/Vehicle.h"
#include "tests/park/TempFile.h"
#include "tests/support/ParkWriter.h"
#include "tests/support/ScriptedMessageBox.h"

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

// The colour pair a car takes by the ride's colour scheme type (record byte 5, low two bits): the
// train's index with 1, the car's with 2, the first pair otherwise.
TEST(E1CarColours, TheSchemeTypePicksTheCarsColourPair) {
    struct Case {
        int type, car, train;
        int bodyByte;  // the trim is the byte after
    };
    const Case cases[] = {
        {0, 3, 1, 6}, {1, 3, 1, 8}, {1, 0, 2, 10}, {2, 3, 0, 12}, {2, 0, 2, 6}, {3, 3, 1, 6}, {6, 3, 1, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + ", car " + std::to_string(c.car) + ", train " +
                     std::to_string(c.train));
        fixture::Bytes image = fixture::Sv4Image();
        fixture::Sv4Ride ride;
        ride.cars = 4;
        ride.trains = 3;
        fixture::PutSv4Ride(image, ride);
        uint8_t* record = image.data() + fixture::kSv4RideRecords;
        record[5] = static_cast<uint8_t>(c.type);
        // Pair i is colours 2i + 1 and 2i + 2: every byte tells which pair it belongs to.
        for (int i = 0; i < 8; ++i)
            record[6 + i] = static_cast<uint8_t>(i + 1);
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
        for (int m = 0; m < 123; ++m)
            env.m_materials[static_cast<size_t>(m)].material.Diffuse = {m / 256.0f, 0, 0, 1};
        auto vehicle = CVehicle::CreateVehicle(static_cast<uint8_t>(kept->GetVehicleKind()), nullptr, kept, &doc);
        ASSERT_NE(vehicle, nullptr);
        vehicle->LoadMeshes(c.car, &env);
        CMeshObject* model = vehicle->GetCarMesh(c.car);
        ASSERT_NE(model, nullptr);
        D3DXMATRIX world;
        D3DXMatrixTranslation(&world, 0.0f, 0.0f, 50.0f);
        const size_t before = device->Draws().size();
        vehicle->RenderCar(&env, model, world, c.car, c.train);
        std::set<int> rows;
        for (size_t i = before; i < device->Draws().size(); ++i)
            rows.insert(static_cast<int>(device->Draws()[i].state.material.Diffuse.r * 256.0f + 0.5f));
        const int body = 78 + (c.bodyByte - 6) + 1, trim = body + 1;
        EXPECT_TRUE(rows.count(body)) << "no part of the car in row " << body;
        EXPECT_TRUE(rows.count(trim)) << "no part of the car in row " << trim;
        for (int row : rows)
            EXPECT_TRUE(row == body || row == trim || row < 78 || row > 78 + 8) << "a part in the other pair's row " << row;
        vehicle->ReleaseMeshes();
        env.Destroy();
    }
}
