// Footpaths drawn on the headless OpenGL device over the ground they lie on: a path in the plane of
// the ground is seen in front of it however the two are ordered, by the footpaths' depth bias.
#include <gtest/gtest.h>

#include <memory>

#include "park/MovakDoc.h"
#include "render/AlphaBatch.h"
#include "render/D3DEnvironment.h"
#include "render/GeometryBatch.h"
#include "scene/GroundBuilder.h"
#include "scene/PathBuilder.h"
#include "scene/PathSupports.h"
#include "tests/gfx/gl/HeadlessDevice.h"
#include "tests/park/TempFile.h"
#include "tests/support/ParkWriter.h"
#include "tests/support/ScriptedMessageBox.h"

namespace {

constexpr D3DCOLOR kClear = 0xFFFF00FFu;
constexpr int kGround = 8;  // stored first-game height: world 16

// Flat ground with a straight tarmac path along x over columns 4 to 11 of row 6: not paved, so
// the ground stays under it, in its plane.
bool OpenPark(CMovakDoc& doc) {
    fixture::TileMap map(128, 128, kGround);
    for (int x = 4; x < 12; ++x)
        map.At(x, 6).push_back(fixture::Path(kGround, 1, 0, 0x05));
    fixture::Bytes image = fixture::Sv4Image();
    fixture::PutSv4Map(image, map);
    fixture::ScriptedMessageBoxes boxes;
    TempFile file("pathpicture.sv4", fixture::WriteSv4(image, fixture::Sv4File{}));
    return doc.OnOpenDocument(file.Path());
}

enum class Order { GroundOnly, PathsOnly, GroundThenPaths, PathsThenGround };

class PathPicture : public ::testing::Test {
protected:
    // Draws from low over the path's start, looking along it, as a rider on the path would see it.
    void Draw(gfxtest::HeadlessDevice& device, Order order) {
        CD3DEnvironment env;
        device->AddRef();
        ASSERT_EQ(env.Attach(device.get(), nullptr), D3D_OK);
        env.LoadMaterials();
        CGeometryBatch* edges = env.NewGeometryBatch();
        CGeometryBatch* ground = env.NewGeometryBatch();
        CGeometryBatch* paths = env.NewGeometryBatch();
        CGeometryBatch* tunnels = env.NewGeometryBatch();
        CAlphaBatch* alpha = env.NewAlphaBatch();
        BuildGround(doc, nullptr, env, edges, ground);
        std::unique_ptr<CPathSupports> supports = BuildFootpaths(env, doc, false, *paths, *tunnels, alpha);

        const D3DXVECTOR3 eye(40, 19, 104), at(200, 16, 104), up(0, 1, 0);
        D3DXMatrixLookAtLH(&env.m_view, &eye, &at, &up);
        D3DXMatrixIdentity(&env.m_world);
        env.m_worldView = env.m_view;
        env.m_eye = eye;
        env.SetProjection(static_cast<float>(device.width), static_cast<float>(device.height));
        device->SetTransform(D3DTS_WORLD, &env.m_world);
        device->SetTransform(D3DTS_VIEW, &env.m_view);
        device->SetTransform(D3DTS_PROJECTION, &env.m_projection);
        device->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFFu);
        device->SetRenderState(D3DRS_ZENABLE, 1);
        device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
        device->BeginScene();
        switch (order) {
        case Order::GroundOnly: ground->Draw(); break;
        case Order::PathsOnly: supports->Draw(paths); break;
        case Order::GroundThenPaths: ground->Draw(); supports->Draw(paths); break;
        case Order::PathsThenGround: supports->Draw(paths); ground->Draw(); break;
        }
        device->EndScene();
        env.ResetRenderStateCache();
        device.Read();
    }

    CMovakDoc doc;
};

TEST_F(PathPicture, APathInThePlaneOfTheGroundIsSeenInFrontOfIt) {
    QV_HEADLESS_DEVICE(device, 96, 64);
    ASSERT_TRUE(OpenPark(doc));
    // A row of pixels across the path ahead, below the horizon.
    const UINT row = 36;
    Draw(device, Order::GroundOnly);
    std::vector<gfxtest::Rgba> ground;
    for (UINT x = 0; x < device.width; ++x)
        ground.push_back(device.Pixel(x, row));
    Draw(device, Order::PathsOnly);
    std::vector<gfxtest::Rgba> path;
    for (UINT x = 0; x < device.width; ++x)
        path.push_back(device.Pixel(x, row));
    const gfxtest::Rgba centre = path[device.width / 2];
    ASSERT_FALSE(centre.r > 250 && centre.g < 5 && centre.b > 250) << "the path is not in the picture";
    ASSERT_FALSE(gfxtest::Near(centre, ground[device.width / 2], 8)) << "path and ground look alike";

    for (Order order : {Order::GroundThenPaths, Order::PathsThenGround}) {
        Draw(device, order);
        int ground_shows = 0, path_pixels = 0;
        for (UINT x = 0; x < device.width; ++x) {
            const gfxtest::Rgba p = path[x];
            if (p.r > 250 && p.g < 5 && p.b > 250)
                continue;  // not on the path
            ++path_pixels;
            ground_shows += gfxtest::Near(device.Pixel(x, row), p, 2) ? 0 : 1;
        }
        EXPECT_GT(path_pixels, 10);
        EXPECT_EQ(ground_shows, 0) << (order == Order::GroundThenPaths ? "ground, then paths" : "paths, then ground");
    }
}

}  // namespace
