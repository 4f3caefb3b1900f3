// Building first-edition batches: how records are classified and ordered, how strips are joined
// and closed (with generated normals), and how indexed strips grow.
#include <cmath>
#include <vector>

#include "E1Fixture.h"
#include "render/PointList.h"

namespace {

using e1test::E1Fixture;
using e1test::V;

::testing::AssertionResult NormalIs(const SceneVertex& v, float x, float y, float z)
{
    if (std::fabs(v.normal.x - x) < 1e-5f && std::fabs(v.normal.y - y) < 1e-5f && std::fabs(v.normal.z - z) < 1e-5f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "normal (" << v.normal.x << ", " << v.normal.y << ", " << v.normal.z
                                         << ") want (" << x << ", " << y << ", " << z << ")";
}

using BuildTest = E1Fixture;

TEST_F(BuildTest, RecordsAreTransparentWhenTheMaterialIsNotOpaqueOrTheSlotHasAlpha)
{
    const struct {
        const char* what;
        float alpha;
        uint32_t slotAlpha;
        uint32_t slot; // 0: the material's own slot
        bool transparent;
    } cases[] = {
        {"alpha exactly 1, slot without alpha flag", 1.0f, 0, 1, false},
        {"alpha 0.999", 0.999f, 0, 1, true},
        {"alpha 1, slot with alpha flag", 1.0f, 1, 1, true},
        {"alpha 1, the material's own slot has the alpha flag", 1.0f, 1, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        env.m_materials[40].material.Diffuse.a = c.alpha;
        env.m_materials[40].textureSlot = 1;
        env.m_textures[1].alpha = c.slotAlpha;
        CE1GeometryBatch* b = env.NewE1GeometryBatch();
        AddRecord(b, 40, c.slot, 0);
        ASSERT_EQ(b->Records().size(), 1u);
        EXPECT_EQ(b->Records()[0]->textureSlot, 1u);
        EXPECT_EQ(b->Records()[0]->Is(CE1DrawRecord::kTransparent), c.transparent);
    }
}

TEST_F(BuildTest, FinishOrdersOpaqueRecordsBySlotThenMaterialAndTransparentOnesLast)
{
    env.m_materials[7].material.Diffuse.a = 0.5f;
    AddRecord(batch, 7, 1, 0);  // transparent, built first
    AddRecord(batch, 5, 2, 2);
    AddRecord(batch, 9, 1, 4);
    AddRecord(batch, 3, 1, 6);
    ASSERT_TRUE(batch->Commit("Test", false));
    std::vector<std::pair<uint32_t, uint32_t>> order;
    for (const auto& r : batch->Records())
        order.emplace_back(r->textureSlot, r->material);
    const std::vector<std::pair<uint32_t, uint32_t>> want{{1, 3}, {1, 9}, {2, 5}, {1, 7}};
    EXPECT_EQ(order, want);
    EXPECT_EQ(batch->PrimitiveTotal(), 4u);
}

TEST_F(BuildTest, ClosingWithMadeNormalsGivesEachVertexTheFacesItLiesIn)
{
    const D3DXVECTOR3 wrong(0.0f, 0.0f, 1.0f);
    // A strip of three vertices: one face, facing up.
    {
        CE1GeometryBatch* b = env.NewE1GeometryBatch();
        CE1DrawRecord r;
        b->AddTriangle(r, V(0, 0, 0, wrong), V(0, 0, 16, wrong), V(16, 0, 0, wrong), nullptr, true);
        b->CloseGroup(r, nullptr, true);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(NormalIs(b->VertexPool()[i], 0, 1, 0)) << "vertex " << i;
    }
    // A flat zig-zag strip of five vertices: faces of both windings all face up.
    {
        CE1GeometryBatch* b = env.NewE1GeometryBatch();
        CE1DrawRecord r;
        b->AddTriangle(r, V(0, 0, 0, wrong), V(0, 0, 16, wrong), V(16, 0, 0, wrong), nullptr, true);
        b->AddTriangle(r, V(0, 0, 16, wrong), V(16, 0, 16, wrong), V(16, 0, 0, wrong), nullptr, true);
        b->AddTriangle(r, V(16, 0, 0, wrong), V(16, 0, 16, wrong), V(32, 0, 0, wrong), nullptr, true);
        ASSERT_EQ(r.primitiveCount, 3u);
        b->CloseGroup(r, nullptr, true);
        ASSERT_EQ(b->Records().size(), 1u);
        EXPECT_EQ(b->Records()[0]->vertexCount, 5u);
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(NormalIs(b->VertexPool()[i], 0, 1, 0)) << "vertex " << i;
    }
    // A strip folded along its middle edge: the end vertices keep their own face, the two on
    // the fold share the sum of both.
    {
        CE1GeometryBatch* b = env.NewE1GeometryBatch();
        CE1DrawRecord r;
        b->AddTriangle(r, V(0, 0, 0, wrong), V(0, 0, 16, wrong), V(16, 0, 0, wrong), nullptr, true);
        b->AddTriangle(r, V(0, 0, 16, wrong), V(16, 16, 16, wrong), V(16, 0, 0, wrong), nullptr, true);
        b->CloseGroup(r, nullptr, true);
        const float s = 1.0f / std::sqrt(3.0f);
        const SceneVertex* v = b->VertexPool();
        EXPECT_TRUE(NormalIs(v[0], 0, 1, 0));
        EXPECT_TRUE(NormalIs(v[3], -s, s, -s));
        const float len = std::sqrt(s * s + (1 + s) * (1 + s) + s * s);
        EXPECT_TRUE(NormalIs(v[1], -s / len, (1 + s) / len, -s / len));
        EXPECT_TRUE(NormalIs(v[2], -s / len, (1 + s) / len, -s / len));
    }
    // A list: every triangle's vertices take its own face normal; a degenerate triangle gets a
    // zero normal, never NaN.
    {
        CE1GeometryBatch* b = env.NewE1GeometryBatch();
        CE1DrawRecord r;
        b->AddTriangle(r, V(0, 0, 0, wrong), V(0, 0, 16, wrong), V(16, 0, 0, wrong), nullptr, true);
        b->AddTriangle(r, V(0, 0, 0, wrong), V(16, 0, 0, wrong), V(0, 16, 0, wrong), nullptr, true);
        b->AddTriangle(r, V(0, 0, 0, wrong), V(1, 0, 0, wrong), V(2, 0, 0, wrong), nullptr, true);
        ASSERT_TRUE(r.IsList());
        b->CloseGroup(r, nullptr, true);
        const SceneVertex* v = b->VertexPool();
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(NormalIs(v[i], 0, 1, 0)) << "vertex " << i;
        for (int i = 3; i < 6; ++i)
            EXPECT_TRUE(NormalIs(v[i], 0, 0, 1)) << "vertex " << i;
        for (int i = 6; i < 9; ++i)
            EXPECT_TRUE(NormalIs(v[i], 0, 0, 0)) << "vertex " << i;
    }
}

TEST_F(BuildTest, NormalsDecideWhetherATriangleContinuesAStrip)
{
    AddRecord(batch, 3, 1, 100); // the batch's first record, so later ones are strips
    const D3DXVECTOR3 up(0, 1, 0), tilted(0, 0.8f, 0.6f);
    const struct {
        const char* what;
        bool makeNormals;
        size_t records;
    } cases[] = {
        {"compared normals differ: a new record", false, 3},
        {"normals are made: the strip goes on", true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CE1GeometryBatch* b = env.NewE1GeometryBatch();
        AddRecord(b, 3, 1, 100);
        CE1DrawRecord r;
        r.material = 4;
        b->AddTriangle(r, V(0, 0, 0, up), V(0, 0, 16, up), V(16, 0, 0, up), nullptr, c.makeNormals);
        b->AddTriangle(r, V(0, 0, 16, tilted), V(16, 0, 16, tilted), V(16, 0, 0, tilted), nullptr, c.makeNormals);
        b->CloseGroup(r, nullptr, c.makeNormals);
        EXPECT_EQ(b->Records().size(), c.records);
    }
    // The triangle that breaks a strip decides: made normals replace the closed strip's own.
    CE1DrawRecord r;
    const D3DXVECTOR3 wrong(1, 0, 0);
    batch->AddTriangle(r, V(0, 0, 0, wrong), V(0, 0, 16, wrong), V(16, 0, 0, wrong), nullptr, false);
    const uint32_t first = r.start;
    batch->AddTriangle(r, V(50, 0, 0), V(50, 0, 16), V(66, 0, 0), nullptr, true);
    ASSERT_EQ(batch->Records().size(), 2u);
    for (uint32_t i = first; i < first + 3; ++i)
        EXPECT_TRUE(NormalIs(batch->VertexPool()[i], 0, 1, 0)) << "vertex " << i;
}

TEST_F(BuildTest, IndexedTrianglesGrowStripsByTheParityOfTheirIndexCount)
{
    CE1DrawRecord quad;
    batch->AddIndexedQuad(quad, 0, 1, 2, 3, nullptr); // the batch's index pool is past 3 from here
    CE1DrawRecord r;
    batch->AddIndexedTriangle(r, 3, 4, 5, nullptr);
    batch->AddIndexedTriangle(r, 4, 6, 5, nullptr); // odd count: the third index must match, 6 joins
    batch->AddIndexedTriangle(r, 5, 6, 7, nullptr); // even count after ..., 5, 6: 7 joins
    EXPECT_EQ(r.primitiveCount, 3u);
    EXPECT_EQ(batch->IndexPoolCount(), 4u + 5u);
    EXPECT_EQ(batch->IndexPool()[batch->IndexPoolCount() - 1], 7u);
    batch->AddIndexedTriangle(r, 20, 21, 22, nullptr); // continues nothing: a new record
    EXPECT_EQ(r.start, 9u);
    batch->CloseGroup(r, nullptr, false);

    ASSERT_EQ(batch->Records().size(), 3u);
    const auto& strip = *batch->Records()[1];
    EXPECT_TRUE(strip.Is(CE1DrawRecord::kIndexed));
    EXPECT_TRUE(strip.IsStrip());
    EXPECT_EQ(strip.start, 4u);
    EXPECT_EQ(strip.primitiveCount, 3u);
    EXPECT_EQ(strip.minIndex, 3u);
    EXPECT_EQ(strip.vertexCount, 5u);
    const auto& last = *batch->Records()[2];
    EXPECT_EQ(last.minIndex, 20u);
    EXPECT_EQ(last.vertexCount, 3u);
    EXPECT_FALSE(r.Is(CE1DrawRecord::kSphereCulled));
    EXPECT_TRUE(r.Is(CE1DrawRecord::kIndexed)); // a closed indexed record stays indexed

    // The batch's very first triangle followed by one that does not continue it: a list.
    CE1GeometryBatch* b = env.NewE1GeometryBatch();
    CE1DrawRecord list;
    b->AddIndexedTriangle(list, 0, 1, 2, nullptr);
    b->AddIndexedTriangle(list, 7, 8, 9, nullptr);
    b->AddIndexedTriangle(list, 4, 5, 6, nullptr);
    EXPECT_TRUE(list.IsList());
    b->CloseGroup(list, nullptr, false);
    ASSERT_EQ(b->Records().size(), 1u);
    EXPECT_EQ(b->Records()[0]->primitiveCount, 3u);
    EXPECT_EQ(b->Records()[0]->minIndex, 0u);
    EXPECT_EQ(b->Records()[0]->vertexCount, 10u);
}

TEST_F(BuildTest, AQuadAfterOpenTrianglesKeepsThem)
{
    CE1DrawRecord r;
    batch->AddIndexedTriangle(r, 0, 1, 2, nullptr);
    batch->AddIndexedQuad(r, 3, 4, 5, 6, nullptr);
    ASSERT_EQ(batch->Records().size(), 2u);
    EXPECT_EQ(batch->Records()[0]->primitiveCount, 1u);
    EXPECT_EQ(batch->Records()[1]->primitiveCount, 2u);
    EXPECT_EQ(batch->Records()[1]->start, 3u);
    EXPECT_EQ(batch->Records()[1]->minIndex, 3u);
    EXPECT_EQ(batch->Records()[1]->vertexCount, 4u);
}

TEST_F(BuildTest, StoringARecordResolvesItsSlotAndSphereAndKeepsItsLookForTheNext)
{
    env.m_materials[66].textureSlot = 2;
    AddRecord(batch, 3, 1, 200); // the batch's first record, so the next ones are strips
    CPointList points;
    CE1DrawRecord r;
    r.material = 66;
    r.flags |= CE1DrawRecord::kBillboard;
    r.billboardPosition = D3DXVECTOR3(5, 6, 7);
    batch->AddTriangle(r, V(0, 0, 0), V(0, 0, 16), V(16, 0, 0), &points, false);
    batch->AddTriangle(r, V(100, 0, 0), V(100, 0, 16), V(116, 0, 0), &points, false);
    batch->CloseGroup(r, &points, false);
    ASSERT_EQ(batch->Records().size(), 3u);
    for (size_t i = 1; i < 3; ++i) {
        const auto& stored = batch->Records()[i];
        EXPECT_EQ(stored->textureSlot, 2u);
        EXPECT_TRUE(stored->Is(CE1DrawRecord::kSphereCulled));
        EXPECT_TRUE(stored->Is(CE1DrawRecord::kBillboard));
        EXPECT_GT(stored->radius, 8.0f);
        EXPECT_LT(stored->radius, 12.0f);
    }
    // Each record's sphere is made from its own triangle's points.
    EXPECT_LT(batch->Records()[1]->centre.x, 16.0f);
    EXPECT_GT(batch->Records()[2]->centre.x, 100.0f);
    EXPECT_TRUE(points.IsEmpty());
    // The working record is ready for the next draw call with its material and billboard kept.
    EXPECT_EQ(r.primitiveCount, 0u);
    EXPECT_EQ(r.textureSlot, 0u);
    EXPECT_EQ(r.minIndex, CE1DrawRecord::kOpenMinIndex);
    EXPECT_EQ(r.material, 66u);
    EXPECT_TRUE(r.Is(CE1DrawRecord::kBillboard));
    EXPECT_FALSE(r.Is(CE1DrawRecord::kSphereCulled));
    EXPECT_TRUE(r.IsStrip());
}

} // namespace
