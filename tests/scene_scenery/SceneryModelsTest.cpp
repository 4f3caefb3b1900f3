// The program carries a model for every object it draws as a model, and each one loads, takes the
// item's colours and stays on its tile.
#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "park/SceneryItems.h"
#include "park/SceneryTables.h"
#include "platform/gfx/RecordingDevice.h"
#include "render/D3DEnvironment.h"
#include "render/MeshObject.h"
#include "scene/SceneryBuilder.h"

namespace {

TEST(SceneryModels, EveryModelObjectLoadsWithItsColoursOnItsTile) {
    plat::gfx::RecordingDevice* device = plat::gfx::RecordingDevice::Create(64, 48);
    ASSERT_NE(device, nullptr);
    CD3DEnvironment env;
    env.Attach(device, nullptr);
    int models = 0;
    struct Table {
        const SceneryObjectRow* rows;
        size_t count;
    };
    for (const Table& table : {Table{kWallObjects, kWallObjectCount}, Table{kSceneryObjects, kSceneryObjectCount}}) {
        const SceneryObjectRow* rows = table.rows;
        const size_t count = table.count;
        const bool wall = rows == kWallObjects;
        for (size_t i = 0; i < count; ++i) {
            if (rows[i].kind != SceneryParams::KIND_MODEL)
                continue;
            ++models;
            char id[8];
            std::memcpy(id, SceneryKey(rows[i].id).data(), 8);
            const std::string file = SceneryModelFileName(id);
            std::unique_ptr<CMeshObject> mesh = LoadSceneryMesh(env, file);
            ASSERT_NE(mesh, nullptr) << file;
            bool coloured = false;
            for (uint32_t role : mesh->m_roles)
                coloured = coloured || role == kRoleColour1;
            EXPECT_TRUE(coloured) << file << " has no subset for the item's colour";
            // Roof pieces cover their tile around the item's point; walls stand inside the tile on
            // the edge through it.
            const D3DXVECTOR3 c = mesh->m_sphereCentre;
            EXPECT_TRUE(std::isfinite(mesh->m_sphereRadius)) << file;
            EXPECT_LE(std::fabs(c.x), 8.0f) << file;
            EXPECT_GE(c.y, 0.0f) << file;
            if (wall) {
                EXPECT_LE(c.z, 0.0f) << file;
                EXPECT_GE(c.z, -2.0f) << file;
            } else {
                EXPECT_LE(std::fabs(c.z), 8.0f) << file;
            }
            EXPECT_LE(mesh->m_sphereRadius, 24.0f) << file;
            mesh->DestroyWithRoles();
        }
    }
    EXPECT_EQ(models, 15);
}

}  // namespace
