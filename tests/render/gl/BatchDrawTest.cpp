#include <gtest/gtest.h>

#include "render/D3DEnvironment.h"
#include "render/GeometryBatch.h"
#include "render/PrimitiveGroup.h"
#include "render/RenderState.h"
#include "tests/gfx/gl/HeadlessDevice.h"

namespace {

// Vertices straight in clip space (identity transforms), facing the camera.
SceneVertex V(float x, float y, float u, float v)
{
    SceneVertex out;
    out.position = D3DXVECTOR3(x, y, 0.5f);
    out.normal = D3DXVECTOR3(0.0f, 0.0f, -1.0f);
    out.u = u;
    out.v = v;
    return out;
}

// Draws every group of a committed batch the way a frame does: the group's state through the
// environment's cache, then the primitives from the batch's vertex buffer.
void DrawBatch(CD3DEnvironment& env, CGeometryBatch& batch)
{
    IDirect3DDevice8* device = env.m_device;
    device->SetVertexShader(batch.m_fvf);
    device->SetStreamSource(0, batch.m_vertexBuffer, sizeof(SceneVertex));
    for (const auto& group : batch.m_groups) {
        if (group->m_state != env.m_currentState) {
            group->m_state->Apply(device, env.m_currentState, false);
            env.m_currentState = group->m_state;
        }
        ASSERT_EQ(device->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(group->m_type & 7), group->m_start,
                                        group->m_primitiveCount),
                  D3D_OK);
    }
}

// A quad of two triangles in the caller's order (both clockwise on screen, so front-facing under
// the default culling), which the batch joins into one strip.
void AddQuad(CGeometryBatch& batch, CPrimitiveGroup& group, float left, float right)
{
    const SceneVertex tl = V(left, 1, 0, 0), tr = V(right, 1, 1, 0), bl = V(left, -1, 0, 1), br = V(right, -1, 1, 1);
    batch.AddTriangle(group, tl, tr, bl, nullptr);
    batch.AddTriangle(group, tr, br, bl, nullptr);
}

TEST(BatchDraw, JoinedStripsKeepTheirWindingAndShowTheMaterialAndTexture)
{
    QV_HEADLESS_DEVICE(device, 32, 16);
    CD3DEnvironment env;
    device->AddRef(); // the environment takes a reference of its own
    ASSERT_EQ(env.Attach(device.get(), nullptr), D3D_OK);
    env.LoadMaterials();

    // A solid blue texture in slot 2 (material 5's own slot, which is white).
    IDirect3DTexture8* blue = nullptr;
    ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &blue), D3D_OK);
    D3DLOCKED_RECT rect{};
    ASSERT_EQ(blue->LockRect(0, &rect, nullptr, 0), D3D_OK);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(rect.pBits) + y * rect.Pitch)[x] = 0xFF0000FFu;
    blue->UnlockRect(0);
    env.m_textures[2].texture = blue; // the table now owns this reference

    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    for (D3DTRANSFORMSTATETYPE t : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION})
        device->SetTransform(t, &identity);
    // No lights: the picture shows each material's ambient colour, which equals its diffuse.
    device->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFFu);
    device->SetRenderState(D3DRS_ZENABLE, 0);

    CGeometryBatch* batch = env.NewGeometryBatch();
    CPrimitiveGroup group;
    group.m_state = env.CreateRenderState(67, 0); // red, untextured
    AddQuad(*batch, group, -1.0f, 0.0f);
    EXPECT_TRUE(group.IsStrip());
    EXPECT_EQ(group.m_primitiveCount, 2u);
    batch->CloseGroup(group, nullptr);
    group.m_state = env.CreateRenderState(5, 0); // white material with its blue texture
    AddQuad(*batch, group, 0.0f, 1.0f);
    batch->CloseGroup(group, nullptr);
    ASSERT_TRUE(batch->Commit("Ground", false));

    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    device->BeginScene();
    DrawBatch(env, *batch);
    device->EndScene();
    env.ResetRenderStateCache();
    device.Read();

    // Both triangles of each strip are drawn: the corners of each half show its colour.
    for (UINT x : {1u, 14u})
        for (UINT y : {1u, 14u})
            EXPECT_TRUE(gfxtest::Near(device.Pixel(x, y), {255, 0, 0, 255})) << x << "," << y;
    for (UINT x : {17u, 30u})
        for (UINT y : {1u, 14u})
            EXPECT_TRUE(gfxtest::Near(device.Pixel(x, y), {0, 0, 255, 255})) << x << "," << y;
}

} // namespace
