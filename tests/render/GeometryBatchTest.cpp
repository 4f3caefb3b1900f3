/*
 * Checks how single triangles are gathered into strips and lists in the vertex pool of a geometry
 * batch, and how finished groups are handed over to it. A caller keeps one working group and
 * passes it to AddTriangle again and again; the batch extends it, turns it into a list, or closes
 * it and starts another at the current end of the pool. CloseGroup stores the group in the batch
 * and resets the working one for reuse. No device is attached, since all of this happens in
 * ordinary memory. The last tests cover cloning a group and the starting values of new batches.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/AlphaBatch.h"
#include "render/CullBounds.h"
#include "render/D3DEnvironment.h"
#include "render/GeometryBatch.h"
#include "render/InstanceBatch.h"
#include "render/PointList.h"
#include "render/PrimitiveGroup.h"
#include "render/RenderState.h"

namespace {

SceneVertex V(float x, float y, float z, float u = 0.0f, float v = 0.0f)
{
    SceneVertex out;
    out.position = D3DXVECTOR3(x, y, z);
    out.normal = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    out.u = u;
    out.v = v;
    return out;
}

// In x and z the points a to e form a ladder: a and b at z 0, c and d at z 1, e at z 2. The
// triangle f, g, h lies apart and shares no position with it, so it can never continue a strip of
// the ladder.
const SceneVertex a = V(0, 0, 0), b = V(1, 0, 0), c = V(0, 0, 1), d = V(1, 0, 1), e = V(0, 0, 2);
const SceneVertex f = V(5, 0, 5), g = V(6, 0, 5), h = V(5, 0, 6);

bool SamePosition(const SceneVertex& x, const SceneVertex& y)
{
    return SameVertex(x, y, false);
}

class GeometryBatchTest : public ::testing::Test {
protected:
    CD3DEnvironment env;
    // This initialiser uses env, so env must stay declared before it.
    CGeometryBatch* batch = env.NewGeometryBatch();
    CPrimitiveGroup group;
};

TEST_F(GeometryBatchTest, TrianglesSharingTheLastEdgeJoinOneStrip)
{
    batch->AddTriangle(group, a, b, c, nullptr);
    batch->AddTriangle(group, b, d, c, nullptr); // odd count: b, c are the last two, d appended
    batch->AddTriangle(group, c, d, e, nullptr); // even count: c, d are the last two, e appended
    // A strip of n triangles needs n + 2 vertices, so three triangles take 5 pool entries where a
    // list would take 9.
    EXPECT_EQ(group.m_primitiveCount, 3u);
    EXPECT_TRUE(group.IsStrip());
    EXPECT_EQ(group.m_start, 0u);
    ASSERT_EQ(batch->VertexPoolCount(), 5u);
    const SceneVertex expected[] = {a, b, c, d, e};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_TRUE(SamePosition(batch->VertexPool()[i], expected[i])) << i;
    batch->CloseGroup(group, nullptr);
    ASSERT_EQ(batch->m_groups.size(), 1u);
    EXPECT_EQ(batch->m_groups[0]->m_primitiveCount, 3u);
}

TEST_F(GeometryBatchTest, WrongWindingDoesNotContinueTheStrip)
{
    // After three vertices (odd) the continuing triangle must be (P, new, L); (P, L, new) would
    // flip its winding inside the strip.
    batch->AddTriangle(group, a, b, c, nullptr);
    // The batch's very first triangle is a special case that becomes a list when the next one does
    // not join. Using it up here lets the following pair show the ordinary refusal.
    batch->AddTriangle(group, f, g, h, nullptr); // make the batch hold more than one triangle
    batch->CloseGroup(group, nullptr);
    batch->AddTriangle(group, a, b, c, nullptr);
    batch->AddTriangle(group, b, c, d, nullptr);
    // The list fills entries 0 to 5 and the second a, b, c fills 6 to 8. Since b, c, d arrives in
    // the wrong order, the strip at 6 is closed with one triangle and a new one starts at 9.
    EXPECT_EQ(group.m_primitiveCount, 1u);
    EXPECT_EQ(group.m_start, 9u);
    ASSERT_EQ(batch->m_groups.size(), 2u);
    EXPECT_EQ(batch->m_groups[1]->m_start, 6u);
}

// A joined triangle gives up its own normals and texture coordinates on the shared edge, because
// the two vertices already in the pool are reused. Only d is appended, which makes four vertices.
TEST_F(GeometryBatchTest, JoiningComparesPositionsOnlyAndKeepsTheEarlierVertex)
{
    const SceneVertex bOther = V(1, 0, 0, 0.5f, 0.5f);
    const SceneVertex cOther = V(0, 0, 1, 0.25f, 0.75f);
    batch->AddTriangle(group, a, b, c, nullptr);
    batch->AddTriangle(group, bOther, d, cOther, nullptr);
    EXPECT_EQ(group.m_primitiveCount, 2u);
    ASSERT_EQ(batch->VertexPoolCount(), 4u);
    EXPECT_EQ(batch->VertexPool()[1].u, 0.0f); // the first triangle's b stays
}

TEST_F(GeometryBatchTest, FirstTriangleOfBatchBecomesAListWhenTheNextDoesNotJoin)
{
    batch->AddTriangle(group, a, b, c, nullptr);
    batch->AddTriangle(group, f, g, h, nullptr);
    // One triangle has the same three vertices as a strip or as a list, so the type can change
    // without moving anything in the pool.
    EXPECT_TRUE(group.IsList());
    EXPECT_EQ(group.m_primitiveCount, 2u);
    batch->AddTriangle(group, a, b, c, nullptr); // a list takes every triangle
    EXPECT_EQ(group.m_primitiveCount, 3u);
    EXPECT_EQ(batch->VertexPoolCount(), 9u);
    EXPECT_TRUE(batch->m_groups.empty());
    batch->CloseGroup(group, nullptr);
    ASSERT_EQ(batch->m_groups.size(), 1u);
    EXPECT_TRUE(batch->m_groups[0]->IsList());
    EXPECT_TRUE(group.IsStrip()); // reset for the next group
    EXPECT_EQ(group.m_primitiveCount, 0u);
}

TEST_F(GeometryBatchTest, LaterDisjointTriangleClosesTheGroupAndStartsANewStrip)
{
    // The state is put into the environment directly, which then owns it; the group only keeps a
    // plain pointer.
    env.m_states.push_back(std::make_unique<CRenderState>(&DefaultMaterial(), nullptr, 0));
    group.m_state = env.m_states.back().get();
    batch->AddTriangle(group, a, b, c, nullptr);
    batch->AddTriangle(group, b, d, c, nullptr);
    batch->AddTriangle(group, f, g, h, nullptr);
    // A strip of two triangles cannot be relabelled as a list, as its four vertices are shared. It
    // is closed instead, and the new strip starts behind them at entry 4.
    ASSERT_EQ(batch->m_groups.size(), 1u);
    EXPECT_EQ(batch->m_groups[0]->m_primitiveCount, 2u);
    EXPECT_EQ(batch->m_groups[0]->m_state, group.m_state);
    EXPECT_TRUE(group.IsStrip());
    EXPECT_EQ(group.m_primitiveCount, 1u);
    EXPECT_EQ(group.m_start, 4u);
    EXPECT_EQ(group.m_state, env.m_states.back().get()); // the working group keeps its state
}

TEST_F(GeometryBatchTest, PoolsGrowInLargeSteps)
{
    // The odd starting value shows that AllocIndices really writes 0 here.
    uint32_t first = 99;
    batch->AllocIndices(15000, first);
    EXPECT_EQ(first, 0u);
    // A request larger than the usual step of 10000 gets its own size plus one.
    EXPECT_EQ(batch->IndexPoolCapacity(), 15001u);
    batch->AllocIndices(1, first);
    EXPECT_EQ(first, 15000u);
    EXPECT_EQ(batch->IndexPoolCapacity(), 25001u); // 15001 + 1 + 1 > 15001 grows by 10000

    batch->AllocVertices(3, first);
    EXPECT_EQ(batch->VertexPoolCapacity(), 10000u);
    // An explicit growth adds exactly the given number and is not rounded up to the usual step.
    batch->GrowVertexPool(7);
    EXPECT_EQ(batch->VertexPoolCapacity(), 10007u);
}

TEST_F(GeometryBatchTest, StripAppendGrowsThePoolWhenFull)
{
    // Fill the pool to one below its capacity, then join a triangle to the last strip.
    uint32_t first = 0;
    // The filler also puts the strip at the odd entry 9995. When b, d, c arrives the pool holds
    // 9998 vertices, an even number, while the strip holds three. It must still join, so odd and
    // even are counted from the strip's start and not from the pool's.
    batch->AllocVertices(9995, first);
    batch->AddTriangle(group, a, b, c, nullptr); // vertices 9995 to 9997; count + 1 < 10000
    EXPECT_EQ(batch->VertexPoolCapacity(), 10000u);
    batch->AddTriangle(group, b, d, c, nullptr); // count 9998 + 1 < 10000: no growth
    EXPECT_EQ(batch->VertexPoolCapacity(), 10000u);
    batch->AddTriangle(group, c, d, e, nullptr); // count 9999 + 1 reaches the capacity
    EXPECT_EQ(batch->VertexPoolCapacity(), 20000u);
    EXPECT_EQ(group.m_primitiveCount, 3u);
    EXPECT_TRUE(SamePosition(batch->VertexPool()[9999], e));
}

TEST_F(GeometryBatchTest, VerticesTakenFromThePoolItselfSurviveItsGrowth)
{
    uint32_t first = 0;
    SceneVertex* corners = batch->AllocVertices(3, first);
    corners[0] = a;
    corners[1] = b;
    corners[2] = c;
    batch->AllocVertices(9994, first); // 9997 of 10000 used: the next three make the pool grow
    // AddTriangle gets references into the very memory that it is about to replace, so the corners
    // must be read before the old pool goes. This pointer is stale after the call, which is why
    // the checks ask for the pool again.
    const SceneVertex* pool = batch->VertexPool();
    batch->AddTriangle(group, pool[0], pool[1], pool[2], nullptr);
    ASSERT_EQ(batch->VertexPoolCount(), 10000u);
    EXPECT_EQ(batch->VertexPoolCapacity(), 20000u);
    EXPECT_TRUE(SamePosition(batch->VertexPool()[9997], a));
    EXPECT_TRUE(SamePosition(batch->VertexPool()[9998], b));
    EXPECT_TRUE(SamePosition(batch->VertexPool()[9999], c));
}

TEST_F(GeometryBatchTest, ClosingAnEmptyGroupAddsNothingAndDropsItsBounds)
{
    // Bounds left behind on an empty group would otherwise end up on whatever group is built next.
    group.m_bounds = std::make_unique<CSphereBounds>(0.0f, 0.0f, 0.0f, 1.0f);
    batch->CloseGroup(group, nullptr);
    EXPECT_TRUE(batch->m_groups.empty());
    EXPECT_EQ(group.m_bounds, nullptr);
}

TEST_F(GeometryBatchTest, ClosingWithPointsMakesASphereAroundThemAndEmptiesTheList)
{
    CPointList points;
    batch->AddTriangle(group, a, b, c, &points);
    batch->AddTriangle(group, b, d, c, &points);
    batch->AddTriangle(group, c, d, V(3, 4, 9), &points);
    // Nine corners were passed in, but only five different positions: repeated points are kept
    // once.
    EXPECT_EQ(points.GetSize(), 5u);
    batch->CloseGroup(group, &points);
    EXPECT_TRUE(points.IsEmpty());
    ASSERT_EQ(batch->m_groups.size(), 1u);
    auto* sphere = dynamic_cast<CSphereBounds*>(batch->m_groups[0]->m_bounds.get());
    ASSERT_NE(sphere, nullptr);
    for (const SceneVertex& p : {a, b, c, d, V(3, 4, 9)}) {
        // The small absolute term covers rounding in the distance itself, on top of the relative
        // tolerance on the radius.
        D3DXVECTOR3 offset = p.position - sphere->m_centre;
        EXPECT_LE(D3DXVec3Length(&offset), sphere->m_radius * 1.0001f + 1e-5f);
    }
}

TEST_F(GeometryBatchTest, ClosingKeepsBoundsTheGroupAlreadyHas)
{
    CPointList points;
    // Bounds set beforehand win over the collected points: no new sphere may be made from the
    // list.
    group.m_bounds = std::make_unique<CSphereBounds>(7.0f, 8.0f, 9.0f, 2.0f);
    // The address is noted now because closing moves the bounds out of the working group.
    CCullBounds* given = group.m_bounds.get();
    batch->AddTriangle(group, a, b, c, &points);
    batch->CloseGroup(group, &points);
    ASSERT_EQ(batch->m_groups.size(), 1u);
    EXPECT_EQ(batch->m_groups[0]->m_bounds.get(), given); // handed over, not copied
    EXPECT_EQ(group.m_bounds, nullptr);
}

// Clone is not a plain copy: the bounds have a single owner, so they move to the clone and the
// source is left without any. The result comes back as a base pointer, and the cast checks that it
// is still an indexed group with its extra fields.
TEST(PrimitiveGroup, CloneOfIndexedGroupKeepsItsFieldsAndTakesTheBounds)
{
    CIndexedPrimitiveGroup group;
    group.m_bounds = std::make_unique<CSphereBounds>(1.0f, 2.0f, 3.0f, 4.0f);
    group.m_primitiveCount = 2;
    group.m_start = 6;
    group.m_type = D3DPT_TRIANGLELIST;
    group.m_vertexCount = 4;
    group.m_minIndex = 12;
    group.m_rebase = 1;
    CCullBounds* bounds = group.m_bounds.get();
    std::unique_ptr<CPrimitiveGroup> copy = group.Clone();
    auto* indexed = dynamic_cast<CIndexedPrimitiveGroup*>(copy.get());
    ASSERT_NE(indexed, nullptr);
    EXPECT_EQ(indexed->m_bounds.get(), bounds);
    EXPECT_EQ(group.m_bounds, nullptr);
    EXPECT_EQ(indexed->m_primitiveCount, 2u);
    EXPECT_EQ(indexed->m_start, 6u);
    EXPECT_TRUE(indexed->IsList());
    EXPECT_EQ(indexed->m_vertexCount, 4u);
    EXPECT_EQ(indexed->m_minIndex, 12u);
    EXPECT_EQ(indexed->m_rebase, 1u);
}

TEST(RenderBatchFactories, NewBatchesStartAsTheEnvironmentDescribes)
{
    CD3DEnvironment env;
    CGeometryBatch* geometry = env.NewGeometryBatch();
    CAlphaBatch* alpha = env.NewAlphaBatch();
    CInstanceBatch* instances = env.NewInstanceBatch();
    ASSERT_EQ(env.m_batches.size(), 3u);
    EXPECT_EQ(env.m_batches[0].get(), geometry);
    // The environment stores its batches by base class, in the order they were made, so the
    // pointer is converted before comparing.
    EXPECT_EQ(env.m_batches[2].get(), static_cast<CRenderBatch*>(instances));
    EXPECT_EQ(geometry->m_fvf, 0x112u);
    EXPECT_EQ(geometry->m_depthBias, 1);
    EXPECT_EQ(geometry->m_flags, 0u);
    EXPECT_EQ(alpha->m_flags, CRenderBatch::kTwoSided);
    EXPECT_TRUE(alpha->m_visibleHeap.empty());
    EXPECT_EQ(instances->m_flags, 0u);
}

} // namespace
