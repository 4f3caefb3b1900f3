/*
 * Checks how a geometry batch turns the vertices and indices collected in its memory pools into
 * Direct3D 8 buffers. The environment of each test is attached to a recording device, so a test
 * can inspect the batch's fields, read back the device calls and order a call to fail. Two routes
 * lead to a finished batch: triangles are added, groups closed and Commit copies the pools, or the
 * caller creates locked buffers, fills them and calls Finish. The environment owns the batches, so
 * the tests hold plain pointers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "platform/gfx/RecordingDevice.h"
#include "render/D3DEnvironment.h"
#include "render/GeometryBatch.h"
#include "render/PrimitiveGroup.h"
#include "render/RenderState.h"

namespace {

using plat::gfx::RecordingDevice;

SceneVertex V(float x, float y, float z)
{
    SceneVertex out;
    out.position = D3DXVECTOR3(x, y, z);
    out.normal = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    out.u = x / 16.0f;
    out.v = z / 16.0f;
    return out;
}

class CommitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = RecordingDevice::Create(64, 48);
        ASSERT_NE(device, nullptr);
        env.Attach(device, nullptr);
        env.LoadMaterials();
        batch = env.NewGeometryBatch();
        // Attaching already sends calls to the device. Dropping them here lets a test treat the
        // first recorded call as its own.
        device->ClearCalls();
    }

    // Adds a separate triangle in its own group with the given state.
    void AddGroup(CRenderState* state, float x)
    {
        // A fresh group closed after one triangle keeps neighbours apart; a group left open could
        // take in the next triangle as well.
        CPrimitiveGroup group;
        group.m_state = state;
        batch->AddTriangle(group, V(x, 0, 0), V(x + 1, 0, 0), V(x, 0, 1), nullptr);
        batch->CloseGroup(group, nullptr);
    }

    CD3DEnvironment env;
    RecordingDevice* device = nullptr;
    CGeometryBatch* batch = nullptr;
};

TEST_F(CommitTest, DeviceBuffersHoldThePoolsAndThePoolsAreFreed)
{
    CPrimitiveGroup group;
    group.m_state = env.CreateRenderState(12, 0);
    batch->AddTriangle(group, V(0, 0, 0), V(16, 0, 0), V(0, 0, 16), nullptr);
    batch->CloseGroup(group, nullptr);
    // Commit frees the pools, so the expected vertices must be copied out before it runs.
    std::vector<SceneVertex> vertices(batch->VertexPool(), batch->VertexPool() + batch->VertexPoolCount());
    uint32_t first = 0;
    uint16_t* indices = batch->AllocIndices(4, first);
    // The order is deliberately not 0, 1, 2, and 7 lies beyond the three vertices. Nothing is
    // drawn here, so the values only have to arrive unchanged.
    const uint16_t want[] = {0, 2, 1, 7};
    std::memcpy(indices, want, sizeof want);

    EXPECT_TRUE(batch->Commit("Ground", false));
    EXPECT_TRUE(batch->IsFinished());
    EXPECT_EQ(batch->m_flags & CRenderBatch::kSphereCulled, 0u);
    EXPECT_EQ(batch->VertexPoolCount(), 0u);
    // A capacity of zero shows that the memory itself was given up, not merely that the count was
    // reset.
    EXPECT_EQ(batch->VertexPoolCapacity(), 0u);
    EXPECT_EQ(batch->IndexPoolCapacity(), 0u);
    ASSERT_NE(batch->m_vertexBuffer, nullptr);
    ASSERT_NE(batch->m_indexBuffer, nullptr);
    EXPECT_EQ(batch->m_vertexLock, nullptr); // unlocked by Finish
    EXPECT_EQ(batch->m_indexLock, nullptr);
    EXPECT_EQ(batch->m_vertexCount, 3u);
    EXPECT_EQ(batch->m_indexCount, 4u);

    const auto& calls = device->Calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0].op, "CreateVertexBuffer");
    // Three vertices of 32 bytes make 96: 12 for the position, 12 for the normal and 8 for u and
    // v. The vertex format 0x112 names the same three parts.
    EXPECT_EQ(calls[0].args, (std::vector<uint64_t>{3 * 32, D3DUSAGE_WRITEONLY, 0x112, D3DPOOL_DEFAULT}));
    // The index buffer is looked up by name because other calls, such as those filling the vertex
    // buffer, may come between the two creations.
    const auto createIndex = std::find_if(calls.begin(), calls.end(),
                                          [](const RecordingDevice::Call& c) { return c.op == "CreateIndexBuffer"; });
    ASSERT_NE(createIndex, calls.end());
    EXPECT_EQ(createIndex->args, (std::vector<uint64_t>{8, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT}));

    // Offset and size 0 lock the whole buffer, so the bytes can be compared with what the pools
    // held.
    BYTE* data = nullptr;
    ASSERT_EQ(batch->m_vertexBuffer->Lock(0, 0, &data, 0), D3D_OK);
    EXPECT_EQ(std::memcmp(data, vertices.data(), 3 * sizeof(SceneVertex)), 0);
    batch->m_vertexBuffer->Unlock();
    ASSERT_EQ(batch->m_indexBuffer->Lock(0, 0, &data, 0), D3D_OK);
    EXPECT_EQ(std::memcmp(data, want, sizeof want), 0);
    batch->m_indexBuffer->Unlock();
}

TEST_F(CommitTest, EmptyPoolsMakeNoBuffersButFinishTheBatch)
{
    // A culling sphere is asked for, but without vertices there is nothing to enclose, so the flag
    // checked below stays clear while Commit still succeeds.
    EXPECT_TRUE(batch->Commit(nullptr, true));
    EXPECT_EQ(device->CountCalls("CreateVertexBuffer"), 0u);
    EXPECT_EQ(device->CountCalls("CreateIndexBuffer"), 0u);
    EXPECT_EQ(batch->m_vertexBuffer, nullptr);
    EXPECT_TRUE(batch->IsFinished());
    EXPECT_EQ(batch->m_flags & CRenderBatch::kSphereCulled, 0u);
}

TEST_F(CommitTest, SphereOfTheWholeBatchContainsEveryVertex)
{
    AddGroup(env.CreateRenderState(12, 0), 0);
    AddGroup(env.CreateRenderState(12, 0), 100);
    ASSERT_TRUE(batch->Commit("Scenery", true));
    EXPECT_NE(batch->m_flags & CRenderBatch::kSphereCulled, 0u);
    // The groups span x from 0 to 1 and from 100 to 101. The first two points are the far ends,
    // and the vertices at x 1 and 100 on the same line lie between them, so a sphere holding both
    // ends holds those too. The factor 1.0001 allows for float rounding.
    for (const SceneVertex& v : {V(0, 0, 0), V(101, 0, 0), V(100, 0, 1)}) {
        D3DXVECTOR3 offset = v.position - batch->m_sphereCentre;
        EXPECT_LE(D3DXVec3Length(&offset), batch->m_sphereRadius * 1.0001f);
    }
}

TEST_F(CommitTest, GroupsOfOneStateEndUpAdjacentInBuildOrder)
{
    CRenderState* s1 = env.CreateRenderState(12, 0);
    CRenderState* s2 = env.CreateRenderState(13, 0);
    CRenderState* s3 = env.CreateRenderState(14, 0);
    // With three vertices per group the starts are 0, 3, 6, 9, 12, 15 and 18. Gathered by state,
    // s1 has the groups built at 0, 9 and 15, s2 those at 3 and 12, and s3 those at 6 and 18.
    // Which state comes first is left open.
    CRenderState* order[] = {s1, s2, s3, s1, s2, s1, s3};
    float x = 0;
    for (CRenderState* s : order)
        AddGroup(s, x += 10);
    ASSERT_EQ(batch->m_groups.size(), 7u);
    ASSERT_TRUE(batch->Commit(nullptr, false));

    std::set<const CRenderState*> finished;
    for (size_t i = 0; i < batch->m_groups.size(); ++i) {
        const CRenderState* state = batch->m_groups[i]->m_state;
        if (i > 0 && batch->m_groups[i - 1]->m_state == state) {
            // Within a run the groups keep the order they were built in.
            EXPECT_LT(batch->m_groups[i - 1]->m_start, batch->m_groups[i]->m_start);
            continue;
        }
        // Reaching this line means a new run begins. The insertion fails if the state already had
        // a run earlier in the list.
        EXPECT_TRUE(finished.insert(state).second) << "state split into two runs at group " << i;
    }
    EXPECT_EQ(finished.size(), 3u);
}

TEST_F(CommitTest, RefusedBufferLeavesAnEmptyBatchThatDrawsNothing)
{
    struct Case {
        const char* refused;
    };
    for (const Case c : {Case{"CreateVertexBuffer"}, Case{"CreateIndexBuffer"}}) {
        CGeometryBatch* b = env.NewGeometryBatch();
        CPrimitiveGroup group;
        group.m_state = env.CreateRenderState(12, 0);
        b->AddTriangle(group, V(0, 0, 0), V(1, 0, 0), V(0, 0, 1), nullptr);
        b->CloseGroup(group, nullptr);
        uint32_t first = 0;
        // Without indices Commit would have no index buffer to create, and the second case could
        // not fail. Their values do not matter.
        b->AllocIndices(3, first);
        device->FailCalls(c.refused, D3DERR_OUTOFVIDEOMEMORY);
        EXPECT_FALSE(b->Commit(nullptr, true)) << c.refused;
        // Both pointers must be null in both cases, so a vertex buffer must not survive when only
        // the index buffer is refused.
        EXPECT_EQ(b->m_vertexBuffer, nullptr) << c.refused;
        EXPECT_EQ(b->m_indexBuffer, nullptr) << c.refused;
        EXPECT_TRUE(b->m_groups.empty()) << c.refused;
        EXPECT_EQ(b->m_flags & CRenderBatch::kSphereCulled, 0u) << c.refused;
        EXPECT_TRUE(b->IsFinished()) << c.refused;
        EXPECT_EQ(b->VertexPoolCapacity(), 0u) << c.refused;
    }
}

TEST_F(CommitTest, ReleaseDropsBuffersAndGroupsOfEveryBatch)
{
    AddGroup(env.CreateRenderState(12, 0), 0);
    ASSERT_TRUE(batch->Commit(nullptr, false));
    IDirect3DVertexBuffer8* buffer = batch->m_vertexBuffer;
    // The extra reference keeps the buffer alive past the batch's Release. The count goes from 1
    // to 2, back to 1 when the batch lets go, and the test's own Release then returns 0; a
    // reference kept by the batch would give 1.
    buffer->AddRef();
    batch->Release();
    EXPECT_EQ(batch->m_vertexBuffer, nullptr);
    EXPECT_TRUE(batch->m_groups.empty());
    EXPECT_EQ(buffer->Release(), 0u); // the batch gave its reference back
}

} // namespace

namespace {

TEST_F(CommitTest, BuffersFilledDirectlyAreUnlockedByFinish)
{
    void* first = batch->CreateVertexBuffer(6, sizeof(SceneVertex));
    ASSERT_NE(first, nullptr);
    IDirect3DVertexBuffer8* replaced = batch->m_vertexBuffer;
    // Held for the same count check as in the release test, this time across a replacement.
    replaced->AddRef();
    auto* vertices = static_cast<SceneVertex*>(batch->CreateVertexBuffer(4, sizeof(SceneVertex)));
    ASSERT_NE(vertices, nullptr);
    EXPECT_EQ(replaced->Release(), 0u); // a second creation gives the first buffer back
    uint16_t* indices = batch->CreateIndexBuffer(6);
    ASSERT_NE(indices, nullptr);
    for (int i = 0; i < 4; ++i)
        vertices[i] = V(float(i), 0, 0);
    const uint16_t quad[] = {0, 1, 2, 0, 2, 3};
    std::memcpy(indices, quad, sizeof quad);
    // No Commit is involved: the data was written straight into the locked buffers, and Finish
    // only has to unlock them. The counts below come from the latest creations, so 4 vertices and
    // not 6.
    batch->Finish();
    EXPECT_EQ(batch->m_vertexLock, nullptr);
    EXPECT_EQ(batch->m_indexLock, nullptr);
    EXPECT_EQ(batch->m_vertexCount, 4u);
    EXPECT_EQ(batch->m_indexCount, 6u);
    EXPECT_EQ(device->CountCalls("CreateVertexBuffer"), 2u);
}

TEST_F(CommitTest, RefusedDirectBufferGivesNull)
{
    device->FailCalls("CreateIndexBuffer", D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(batch->CreateIndexBuffer(6), nullptr);
    EXPECT_EQ(batch->m_indexBuffer, nullptr);
    // An environment that was never attached has no device to create buffers with, and the request
    // must give null instead of failing harder.
    CD3DEnvironment noDevice;
    EXPECT_EQ(noDevice.NewGeometryBatch()->CreateVertexBuffer(3, sizeof(SceneVertex)), nullptr);
}

} // namespace
