#pragma once

#include <gtest/gtest.h>

#include "edition1/render/E1Environment.h"
#include "edition1/render/E1GeometryBatch.h"
#include "platform/gfx/RecordingDevice.h"

namespace e1test {

inline SceneVertex V(float x, float y, float z, D3DXVECTOR3 normal = D3DXVECTOR3(0.0f, 1.0f, 0.0f))
{
    SceneVertex out;
    out.position = D3DXVECTOR3(x, y, z);
    out.normal = normal;
    out.u = x / 16.0f;
    out.v = z / 16.0f;
    return out;
}

// A first-edition environment on the recording device with its materials built and two
// textures of our own in slots 1 and 2 (slot 2 without alpha, slot 1 without alpha unless a test
// sets it).
class E1Fixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = plat::gfx::RecordingDevice::Create(64, 48);
        ASSERT_NE(device, nullptr);
        env.Attach(device, nullptr);
        env.LoadMaterials();
        for (int slot : {1, 2, 9}) {
            IDirect3DTexture8* texture = nullptr;
            ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
            env.m_textures[static_cast<size_t>(slot)].texture = texture;
        }
        env.m_textures[9].textureTransform = 1;
        batch = env.NewE1GeometryBatch();
        device->ClearCalls();
    }
    void TearDown() override { env.Destroy(); }

    // One separate triangle stored as its own record.
    void AddRecord(CE1GeometryBatch* into, uint32_t material, uint32_t slot, float x, float z = 0.0f)
    {
        CE1DrawRecord record;
        record.material = material;
        record.textureSlot = slot;
        into->AddTriangle(record, V(x, 0, z), V(x, 0, z + 1), V(x + 1, 0, z), nullptr, false);
        into->CloseGroup(record, nullptr, false);
    }

    CE1Environment env;
    plat::gfx::RecordingDevice* device = nullptr;
    CE1GeometryBatch* batch = nullptr;
};

} // namespace e1test
