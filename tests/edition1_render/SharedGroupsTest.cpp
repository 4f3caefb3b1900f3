// What the builders shared with the program leave in a first-edition batch: groups with render
// states asked for in the program's numbering become draw records in this edition's rows and
// slots, keeping their kind, range and sphere.
#include <cstring>
#include <memory>
#include <string>

#include "edition1/render/E1RenderTables.h"
#include "render/CullBounds.h"
#include "render/PointList.h"
#include "render/PrimitiveGroup.h"
#include "render/RenderState.h"
#include "tests/edition1_render/E1Fixture.h"

using e1test::E1Fixture;
using e1test::V;

namespace {

class SharedGroupsTest : public E1Fixture {};

// One triangle closed by the shared strip builder into `batch` with the state of (row, slot).
void AddSharedTriangle(CE1Environment& env, CGeometryBatch& batch, int programRow, int programSlot,
                       CPointList* points)
{
    CPrimitiveGroup group;
    group.m_state = env.CreateRenderState(programRow, programSlot);
    batch.AddTriangle(group, V(0, 0, 0), V(0, 0, 1), V(1, 0, 0), points);
    batch.CloseGroup(group, points);
}

} // namespace

TEST_F(SharedGroupsTest, StatesInTheProgramsNumberingDrawWithThisEditionsRowsAndSlots)
{
    struct Case {
        const char* what;
        int programRow, programSlot;
        uint32_t row, slot;
    };
    const Case cases[] = {
        // A first-game ride colour c is the program's row 79 + c and this edition's 78 + c.
        {"ride colour 5", 79 + 5, 0, 78 + 5, 0},
        {"ride colour 31", 79 + 31, 0, 78 + 31, 0},
        // Rows from 73 on are one lower; the station buildings' body row 77 is 76 here.
        {"station body", 77, 0, 76, 0},
        // Rows below 72 keep their number.
        {"terrain row", 3, 0, 3, 0},
        // The program's row 72 and its second-game colours have no row here: the all-zero material.
        {"second-game colour", 111 + 4, 0, CE1GeometryBatch::kNoMaterial, 0},
        // The first station's signal slot is the program's 75 and this edition's 71.
        {"lamp of station 0", 74, 75, 73, 71},
        {"lamp of station 9", 74, 84, 73, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CE1GeometryBatch* batch = env.NewE1GeometryBatch();
        AddSharedTriangle(env, *batch, c.programRow, c.programSlot, nullptr);
        ASSERT_TRUE(batch->Commit("test", false));
        EXPECT_TRUE(batch->m_groups.empty());
        ASSERT_EQ(batch->Records().size(), 1u);
        const CE1DrawRecord& r = *batch->Records()[0];
        EXPECT_EQ(r.material, c.row);
        const uint32_t ownSlot = c.row < env.m_materials.size()
                                     ? static_cast<uint32_t>(std::max(env.m_materials[c.row].textureSlot, 0))
                                     : 0u;
        EXPECT_EQ(r.textureSlot, c.slot != 0 ? c.slot : ownSlot);
        EXPECT_EQ(r.Type(), static_cast<uint32_t>(D3DPT_TRIANGLESTRIP));
        EXPECT_EQ(r.primitiveCount, 1u);
        EXPECT_FALSE(r.Is(CE1DrawRecord::kIndexed));
    }
}

TEST_F(SharedGroupsTest, IndexedGroupsKeepTheirRangeAndSpheresTheirCulling)
{
    CGeometryBatch& shared = *batch;
    uint32_t first = 0;
    SceneVertex* v = shared.AllocVertices(8, first);
    for (int i = 0; i < 8; ++i)
        v[i] = V(static_cast<float>(i), 0, 0);
    uint32_t at = 0;
    uint16_t* indices = shared.AllocIndices(6, at);
    const uint16_t pattern[6] = {0, 1, 2, 1, 3, 2};
    std::copy(pattern, pattern + 6, indices);
    // One copy of a shared pattern drawn at vertex 4, with a sphere.
    auto group = std::make_unique<CIndexedPrimitiveGroup>();
    group->m_state = env.CreateRenderState(79, 0);
    group->m_type = D3DPT_TRIANGLELIST;
    group->m_start = at;
    group->m_primitiveCount = 2;
    group->m_vertexCount = 4;
    group->m_minIndex = 4;
    group->m_rebase = 1;
    group->m_bounds = std::make_unique<CSphereBounds>(5.0f, 1.0f, 2.0f, 3.0f);
    shared.m_groups.push_back(std::move(group));
    ASSERT_TRUE(shared.Commit("test", false));
    ASSERT_EQ(batch->Records().size(), 1u);
    const CE1DrawRecord& r = *batch->Records()[0];
    EXPECT_EQ(r.Type(), static_cast<uint32_t>(D3DPT_TRIANGLELIST));
    EXPECT_TRUE(r.Is(CE1DrawRecord::kIndexed));
    EXPECT_TRUE(r.Is(CE1DrawRecord::kRebased));
    EXPECT_EQ(r.minIndex, 4u);
    EXPECT_EQ(r.vertexCount, 4u);
    EXPECT_EQ(r.start, at);
    EXPECT_EQ(r.material, 78u);
    EXPECT_TRUE(r.Is(CE1DrawRecord::kSphereCulled));
    EXPECT_EQ(r.centre, D3DXVECTOR3(5.0f, 1.0f, 2.0f));
    EXPECT_EQ(r.radius, 3.0f);

    // Drawn as the record it became: the index buffer rebased at the copy's first vertex.
    env.m_eye = D3DXVECTOR3(5.0f, 1.0f, -20.0f);
    env.m_viewDirection = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    env.SetProjection(64.0f, 48.0f);
    device->ClearCalls();
    ASSERT_EQ(batch->Draw(), D3D_OK);
    EXPECT_EQ(env.m_triangleCount, 2u);
}

TEST_F(SharedGroupsTest, ALampFollowsItsSignalSlotWhenDrawn)
{
    AddSharedTriangle(env, *batch, 74, 75, nullptr);
    ASSERT_TRUE(batch->Commit("test", false));
    ASSERT_EQ(batch->Records().size(), 1u);
    // The train logic turns the lamp green after the batch was built.
    env.m_textures[71].texture = env.m_textures[2].texture;
    env.ResetRenderStateCache();
    ASSERT_EQ(batch->Draw(), D3D_OK);
    EXPECT_EQ(env.m_cachedTexture, env.m_textures[2].texture);
}

TEST_F(SharedGroupsTest, RecordsDrawnAfterASharedBatchSetTheirLookAgain)
{
    AddRecord(batch, 78, 1, 0);
    ASSERT_TRUE(batch->Commit("records", false));
    // A batch in the shared form, drawn through interned states, with another texture.
    CGeometryBatch* shared = env.NewGeometryBatch();
    CPrimitiveGroup group;
    group.m_state = env.InternRenderState(std::make_unique<CRenderState>(&env.m_materials[80].material,
                                                                         env.m_textures[2].texture, 0u));
    shared->AddTriangle(group, V(0, 0, 0), V(0, 0, 1), V(1, 0, 0), nullptr);
    shared->CloseGroup(group, nullptr);
    ASSERT_TRUE(shared->Commit("shared", false));
    env.ResetRenderStateCache();
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_EQ(batch->Draw(), D3D_OK);
        ASSERT_EQ(shared->Draw(), D3D_OK);
        ASSERT_EQ(batch->Draw(), D3D_OK);
        const auto& draws = device->Draws();
        ASSERT_GE(draws.size(), 3u);
        EXPECT_EQ(draws[draws.size() - 2].state.textures[0], env.m_textures[2].texture);
        EXPECT_EQ(draws.back().state.textures[0], env.m_textures[1].texture);
        EXPECT_EQ(std::memcmp(&draws.back().state.material, &env.m_materials[78].material, sizeof(D3DMATERIAL8)), 0);
    }
}
