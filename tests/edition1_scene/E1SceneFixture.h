#pragma once
// Written first-game parks opened by the first edition's document, and its environment on the
// recording device, for the scene builders' tests.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "edition1/E1Doc.h"
#include "edition1/render/E1Environment.h"
#include "edition1/render/E1GeometryBatch.h"
#include "platform/gfx/DeviceState.h"
#include "platform/gfx/RecordingDevice.h"
#include "tests/park/TempFile.h"
#include "tests/support/ParkWriter.h"
#include "tests/support/ScriptedMessageBox.h"

namespace e1scenetest {

// Opens a park of this map (and these guest records) in doc.
inline bool Open(CE1Doc& doc, const fixture::TileMap& map, const std::vector<fixture::Sv4Guest>& guests = {})
{
    fixture::Bytes image = fixture::Sv4Image();
    fixture::PutSv4Map(image, map);
    for (size_t i = 0; i < guests.size(); ++i)
        fixture::PutSv4Guest(image, static_cast<int>(i), guests[i]);
    TempFile file("scene.sv4", fixture::WriteSv4(image, {}));
    fixture::ScriptedMessageBoxes boxes;
    return doc.OnOpenDocument(file.Path());
}

// What a committed batch's device buffers hold.
inline std::vector<SceneVertex> Vertices(const CRenderBatch& batch)
{
    std::vector<SceneVertex> out(batch.m_vertexCount);
    BYTE* data = nullptr;
    if (batch.m_vertexBuffer && batch.m_vertexBuffer->Lock(0, 0, &data, 0) == D3D_OK) {
        std::memcpy(out.data(), data, out.size() * sizeof(SceneVertex));
        batch.m_vertexBuffer->Unlock();
    }
    return out;
}

inline std::vector<uint16_t> Indices(const CRenderBatch& batch)
{
    std::vector<uint16_t> out(batch.m_indexCount);
    BYTE* data = nullptr;
    if (batch.m_indexBuffer && batch.m_indexBuffer->Lock(0, 0, &data, 0) == D3D_OK) {
        std::memcpy(out.data(), data, out.size() * sizeof(uint16_t));
        batch.m_indexBuffer->Unlock();
    }
    return out;
}

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = plat::gfx::RecordingDevice::Create(64, 48);
        ASSERT_NE(device, nullptr);
        env.Attach(device, nullptr);
        env.LoadMaterials();
    }
    void TearDown() override { env.Destroy(); }

    CE1Doc doc;
    CE1Environment env;
    plat::gfx::RecordingDevice* device = nullptr;
};

}  // namespace e1scenetest
