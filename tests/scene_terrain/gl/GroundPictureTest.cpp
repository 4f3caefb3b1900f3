// A small park's ground and cliff faces drawn on the headless OpenGL device: seen from above the
// ground has no holes; seen from the side at the height of a step, the cliff face closes it.
#include <cstdio>

#include <gtest/gtest.h>

#include "park/MovakDoc.h"
#include "render/D3DEnvironment.h"
#include "render/GeometryBatch.h"
#include "render/PrimitiveGroup.h"
#include "render/RenderState.h"
#include "scene/GroundBuilder.h"
#include "tests/gfx/gl/HeadlessDevice.h"
#include "tests/park/TempFile.h"
#include "tests/support/ParkWriter.h"
#include "tests/support/ScriptedMessageBox.h"

namespace {

constexpr D3DCOLOR kClear = 0xFFFF00FFu;  // magenta: no terrain material has it

// Map size 8 at element height 10: a step up to 14 on tile (3, 3), a ramp rising towards +x over
// column 5 with columns 6 and 7 at 14, and one tile of another terrain style.
bool OpenPark(CMovakDoc& doc) {
    fixture::TileMap map = fixture::Sv6Map(8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            fixture::Element e = fixture::Surface(x >= 6 ? 7 : 5);
            if (x == 5)
                e.b[4] = 0x03;
            map.At(x, y) = {e};
        }
    map.At(3, 3).front().b[2] = 7;
    map.At(2, 5).front().b[5] = static_cast<uint8_t>(2 << 5);
    fixture::Sv6Park park;
    park.SetMap(map);
    park.SetMapSize(8);
    fixture::ScriptedMessageBoxes boxes;
    TempFile file("ground.sv6", fixture::WriteSv6(park));
    return doc.OnOpenDocument(file.Path());
}

void DrawBatch(CD3DEnvironment& env, CRenderBatch& batch) {
    IDirect3DDevice8* device = env.m_device;
    if (!batch.m_vertexBuffer)
        return;
    device->SetVertexShader(batch.m_fvf);
    device->SetStreamSource(0, batch.m_vertexBuffer, sizeof(SceneVertex));
    for (const auto& group : batch.m_groups) {
        if (group->m_state != env.m_currentState) {
            group->m_state->Apply(device, env.m_currentState, false);
            env.m_currentState = group->m_state;
        }
        const auto type = static_cast<D3DPRIMITIVETYPE>(group->m_type & 7);
        if (auto* indexed = dynamic_cast<const CIndexedPrimitiveGroup*>(group.get())) {
            device->SetIndices(batch.m_indexBuffer, indexed->m_minIndex);
            ASSERT_EQ(device->DrawIndexedPrimitive(type, 0, indexed->m_vertexCount, indexed->m_start,
                                                   indexed->m_primitiveCount),
                      D3D_OK);
        } else {
            ASSERT_EQ(device->DrawPrimitive(type, group->m_start, group->m_primitiveCount), D3D_OK);
        }
    }
}

class GroundPicture : public ::testing::Test {
protected:
    // Draws the ground (and the edges when asked) from eye towards at, then reads the picture.
    void Draw(gfxtest::HeadlessDevice& device, const D3DXVECTOR3& eye, const D3DXVECTOR3& at,
              const D3DXVECTOR3& up, float fov, bool withEdges) {
        CD3DEnvironment env;
        device->AddRef();  // the environment takes a reference of its own
        ASSERT_EQ(env.Attach(device.get(), nullptr), D3D_OK);
        env.LoadMaterials();
        CGeometryBatch* edges = env.NewGeometryBatch();
        CGeometryBatch* ground = env.NewGeometryBatch();
        BuildGround(doc, nullptr, env, edges, ground);

        D3DXMATRIX world, view, projection;
        D3DXMatrixIdentity(&world);
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&projection, fov, 1.0f, 1.0f, 1000.0f);
        device->SetTransform(D3DTS_WORLD, &world);
        device->SetTransform(D3DTS_VIEW, &view);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        device->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFFu);
        device->SetRenderState(D3DRS_ZENABLE, 1);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
        device->BeginScene();
        DrawBatch(env, *ground);
        if (withEdges)
            DrawBatch(env, *edges);
        device->EndScene();
        env.ResetRenderStateCache();
        device.Read();
    }
    static bool IsClear(const gfxtest::Rgba& p) { return p.r > 250 && p.g < 5 && p.b > 250; }

    CMovakDoc doc;
};

TEST_F(GroundPicture, FromAboveTheGroundHasNoHoles) {
    QV_HEADLESS_DEVICE(device, 64, 64);
    ASSERT_TRUE(OpenPark(doc));
    // Straight down on the inner tiles (world 16 to 112), +z up the picture.
    Draw(device, D3DXVECTOR3(64, 400, 64), D3DXVECTOR3(64, 0, 64), D3DXVECTOR3(0, 0, 1), 0.3f, false);
    int holes = 0;
    for (UINT y = 10; y < 54; ++y)
        for (UINT x = 10; x < 54; ++x)
            holes += IsClear(device.Pixel(x, y));
    EXPECT_EQ(holes, 0);
    // Outside the inner tiles (the border has no ground) the clear colour shows.
    EXPECT_TRUE(IsClear(device.Pixel(0, 0)));
}

TEST_F(GroundPicture, TheCliffFaceClosesTheStepSeenFromTheSide) {
    QV_HEADLESS_DEVICE(device, 32, 32);
    ASSERT_TRUE(OpenPark(doc));
    // At height 24, between the ground (20) and the raised tile's top (28), facing its -z face.
    const D3DXVECTOR3 eye(56, 24, -40), at(56, 24, 48), up(0, 1, 0);
    Draw(device, eye, at, up, 0.4f, false);
    EXPECT_TRUE(IsClear(device.Pixel(16, 16))) << "without its faces the step is open";
    Draw(device, eye, at, up, 0.4f, true);
    const gfxtest::Rgba face = device.Pixel(16, 16);
    EXPECT_FALSE(IsClear(face)) << "the cliff face fills the step";
}

}  // namespace
