/*
 * Runs the batches' draw calls on a recording device, which logs the calls and keeps a copy of the
 * device state at each successful draw, and checks order, arguments and state without a pixel
 * being rendered. The fixture attaches an environment to that device and sets known matrices, cull
 * mode and depth bias. A test then builds a batch by hand from a buffer, groups and bounds, draws
 * it, and compares the draws with what the bounds and flags call for. State seen at a draw comes
 * from the recorded copy, and state left afterwards comes from the device.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gfx/RecordingDevice.h"
#include "render/AlphaBatch.h"
#include "render/CullBounds.h"
#include "render/D3DEnvironment.h"
#include "render/GeometryBatch.h"
#include "render/InstanceBatch.h"
#include "render/MeshObject.h"
#include "render/PrimitiveGroup.h"
#include "render/RenderState.h"

namespace {

using plat::gfx::RecordingDevice;

// The environment and the recorder are shared by the helpers. The values SetUp leaves on the
// device are the baseline that the restoring tests compare with, so changing one there means
// changing the expectations too.
class DrawBatchesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = RecordingDevice::Create(64, 48);
        ASSERT_NE(device, nullptr);
        ASSERT_EQ(env.Attach(device, nullptr), D3D_OK);
        env.LoadMaterials();
        // Eye at the origin looking along +z, world and view identity.
        D3DXMatrixIdentity(&env.m_world);
        D3DXMatrixIdentity(&env.m_view);
        D3DXMatrixIdentity(&env.m_worldView);
        env.SetProjection(64, 48);
        // The device gets the same world matrix as the environment, so a translation found on it
        // after a draw must come from the batch.
        device->SetTransform(D3DTS_WORLD, &env.m_world);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        // The bias is 1 so that it differs from the 0 the two-sided batch asks for; with equal
        // values a missing restore would go unnoticed.
        device->SetRenderState(D3DRS_ZBIAS, 1);
    }

    // Gives a batch a committed vertex buffer of `count` vertices.
    static void GiveBuffer(CGeometryBatch* batch, uint32_t count)
    {
        // Brings the batch into its drawable state without Commit: unlock, forget the lock
        // pointer, set the finished flag. No vertices are written, so tests built on this can
        // judge the recorded calls but not a picture.
        ASSERT_NE(batch->CreateVertexBuffer(count, sizeof(SceneVertex)), nullptr);
        batch->m_vertexBuffer->Unlock();
        batch->m_vertexLock = nullptr;
        batch->m_flags |= CRenderBatch::kFinished;
    }

    // A one-triangle list group starting at vertex `start`.
    static CPrimitiveGroup* AddGroup(CRenderBatch* batch, CRenderState* state, uint32_t start,
                                     std::unique_ptr<CCullBounds> bounds = nullptr)
    {
        // The batch owns the group and the group owns its bounds; the state is only pointed at.
        // The returned pointer stays good when more groups are added, because the list holds
        // pointers and the group itself does not move.
        auto group = std::make_unique<CPrimitiveGroup>();
        group->m_type = D3DPT_TRIANGLELIST;
        group->m_primitiveCount = 1;
        group->m_start = start;
        group->m_state = state;
        group->m_bounds = std::move(bounds);
        batch->m_groups.push_back(std::move(group));
        return batch->m_groups.back().get();
    }

    // Names the draws by their start, in drawing order. This identifies groups because the tests
    // give them different starts, 0, 3, 6 and so on, one triangle apart.
    std::vector<UINT> DrawnStarts() const
    {
        std::vector<UINT> starts;
        for (const auto& d : device->Draws())
            starts.push_back(d.request.indexed ? d.request.startIndex : d.request.startVertex);
        return starts;
    }

    // Reads the value the device holds now, which after a draw shows whether the batch put it
    // back. The value in force during a draw is in that draw's own state copy.
    DWORD RenderState(D3DRENDERSTATETYPE state)
    {
        DWORD value = 0;
        device->GetRenderState(state, &value);
        return value;
    }

    D3DMATRIX WorldNow()
    {
        D3DMATRIX m;
        device->GetTransform(D3DTS_WORLD, &m);
        return m;
    }

    // The recorder stores transforms in a compact array, so the Direct3D transform number has to
    // be turned into a slot before indexing.
    static D3DMATRIX WorldAtDraw(const RecordingDevice::Draw& draw)
    {
        return draw.state.transforms[plat::gfx::TransformSlot(D3DTS_WORLD)];
    }

    CD3DEnvironment env;
    RecordingDevice* device = nullptr;
};

// The saving rests on the environment remembering the current state: the first group applies it,
// and the other nine find the same pointer there and go straight to their draw.
TEST_F(DrawBatchesTest, GroupsSharingOneStateApplyItOnce)
{
    CGeometryBatch* batch = env.NewGeometryBatch();
    GiveBuffer(batch, 30);
    CRenderState* state = env.CreateRenderState(5, 0);
    for (uint32_t i = 0; i < 10; ++i)
        AddGroup(batch, state, 3 * i);
    // Attaching and creating the state may have made calls of their own; clearing here makes the
    // counts below those of Draw alone.
    device->ClearCalls();

    ASSERT_EQ(batch->Draw(), D3D_OK);
    EXPECT_EQ(device->CountCalls("DrawPrimitive"), 10u);
    EXPECT_EQ(device->CountCalls("SetMaterial"), 1u);
    EXPECT_EQ(env.m_currentState, state);
    // The scene's vertex format and stride, and no cull or bias change for a plain batch.
    ASSERT_FALSE(device->Draws().empty());
    EXPECT_EQ(device->Draws()[0].state.fvf, 0x112u);
    // Position and normal take three floats apiece and the texture coordinates two: 8 floats of 4
    // bytes make 32.
    EXPECT_EQ(device->Draws()[0].request.stride, 32u);
    EXPECT_EQ(device->CountCalls("SetRenderState"), 0u) << device->Transcript();
}

// A group without bounds is drawn regardless. The quads share their corners at z 10 and differ in
// the normal: from an eye at the origin, (0,0,10) · (0,0,-1) is -10, facing the eye, while the
// opposite normal gives +10 and the group is dropped.
TEST_F(DrawBatchesTest, BoundsDecideWhichGroupsAreDrawn)
{
    CGeometryBatch* batch = env.NewGeometryBatch();
    GiveBuffer(batch, 12);
    CRenderState* state = env.CreateRenderState(5, 0);
    const D3DXVECTOR3 a(-1, -1, 10), b(1, -1, 10), c(1, 1, 10), d(-1, 1, 10);
    AddGroup(batch, state, 0);                                                              // no bounds
    AddGroup(batch, state, 3, std::make_unique<CQuadBounds>(a, b, c, d, D3DXVECTOR3(0, 0, -1))); // faces the eye
    AddGroup(batch, state, 6, std::make_unique<CQuadBounds>(a, b, c, d, D3DXVECTOR3(0, 0, 1)));  // seen from behind
    AddGroup(batch, state, 9, std::make_unique<CSphereBounds>(0.0f, 0.0f, -500.0f, 1.0f));       // behind the eye

    ASSERT_EQ(batch->Draw(), D3D_OK);
    EXPECT_EQ(DrawnStarts(), (std::vector<UINT>{0, 3}));
}

// The batch's own sphere is tested before anything is sent. At z -500 with radius 5 it lies wholly
// behind the eye, so even the stream and vertex format calls are left out, and the result is still
// D3D_OK.
TEST_F(DrawBatchesTest, SphereCulledBatchOutOfSightDrawsNothing)
{
    CGeometryBatch* batch = env.NewGeometryBatch();
    GiveBuffer(batch, 3);
    AddGroup(batch, env.CreateRenderState(5, 0), 0);
    batch->m_flags |= CRenderBatch::kSphereCulled;
    batch->m_sphereCentre = D3DXVECTOR3(0, 0, -500);
    batch->m_sphereRadius = 5;
    device->ClearCalls();
    EXPECT_EQ(batch->Draw(), D3D_OK);
    EXPECT_TRUE(device->Calls().empty()) << device->Transcript();

    // The same batch moved ahead of the eye draws its group, which shows that the sphere is tested
    // anew on each Draw and that being culled leaves no mark.
    batch->m_sphereCentre = D3DXVECTOR3(0, 0, 100);
    EXPECT_EQ(batch->Draw(), D3D_OK);
    EXPECT_EQ(device->Draws().size(), 1u);
}

// Cull mode and bias are device-wide, so a batch that returned early on an error without restoring
// them would change how later batches look. The failing pass covers that early way out.
TEST_F(DrawBatchesTest, TwoSidedBiasedBatchRestoresCullAndBiasEvenWhenADrawFails)
{
    for (const bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "failing draw" : "all drawn");
        CGeometryBatch* batch = env.NewGeometryBatch();
        GiveBuffer(batch, 6);
        CRenderState* state = env.CreateRenderState(5, 0);
        AddGroup(batch, state, 0);
        AddGroup(batch, state, 3);
        batch->m_flags |= CRenderBatch::kTwoSided;
        batch->m_depthBias = 0;
        // The log is cleared on each pass, otherwise the second pass would also count the two
        // draws of the first.
        device->ClearCalls();
        if (fail)
            device->FailCalls("DrawPrimitive", D3DERR_INVALIDCALL);

        EXPECT_EQ(batch->Draw(), fail ? D3DERR_INVALIDCALL : D3D_OK);
        if (!fail) {
            ASSERT_EQ(device->Draws().size(), 2u);
            EXPECT_EQ(device->Draws()[0].state.renderStates[D3DRS_CULLMODE], DWORD(D3DCULL_NONE));
            EXPECT_EQ(device->Draws()[0].state.renderStates[D3DRS_ZBIAS], 0u);
        }
        // A failure stops the batch at its first group.
        EXPECT_EQ(device->CountCalls("DrawPrimitive"), fail ? 1u : 2u);
        EXPECT_EQ(RenderState(D3DRS_CULLMODE), DWORD(D3DCULL_CCW));
        EXPECT_EQ(RenderState(D3DRS_ZBIAS), 1u);
    }
}

// A rebased group passes its lowest vertex as the base and counts indices from there: minIndex 6
// becomes base 6 with minimum 0. In Direct3D 8 the base is set together with the index buffer and
// stays until set again, so the plain group after it needs it put back to 0.
TEST_F(DrawBatchesTest, IndexedGroupsUseTheirOwnBaseVertex)
{
    CGeometryBatch* batch = env.NewGeometryBatch();
    GiveBuffer(batch, 12);
    ASSERT_NE(batch->CreateIndexBuffer(12), nullptr);
    batch->m_indexBuffer->Unlock();
    batch->m_indexLock = nullptr;
    CRenderState* state = env.CreateRenderState(5, 0);
    auto rebased = std::make_unique<CIndexedPrimitiveGroup>();
    rebased->m_type = D3DPT_TRIANGLELIST;
    rebased->m_primitiveCount = 1;
    rebased->m_vertexCount = 3;
    rebased->m_minIndex = 6;
    rebased->m_rebase = 1;
    rebased->m_state = state;
    auto plain = std::make_unique<CIndexedPrimitiveGroup>();
    plain->m_type = D3DPT_TRIANGLELIST;
    plain->m_primitiveCount = 1;
    plain->m_vertexCount = 3;
    plain->m_minIndex = 3;
    plain->m_start = 3;
    plain->m_state = state;
    batch->m_groups.push_back(std::move(rebased));
    batch->m_groups.push_back(std::move(plain));

    ASSERT_EQ(batch->Draw(), D3D_OK);
    ASSERT_EQ(device->Draws().size(), 2u);
    EXPECT_EQ(device->Draws()[0].request.baseVertex, 6);
    EXPECT_EQ(device->Draws()[0].request.minIndex, 0u);
    // The group after a rebased one does not inherit its base.
    EXPECT_EQ(device->Draws()[1].request.baseVertex, 0);
    EXPECT_EQ(device->Draws()[1].request.minIndex, 3u);
    EXPECT_EQ(device->Draws()[1].request.startIndex, 3u);
}

// The groups are added at depths 50, 100, -300 and 75. The one behind is dropped and the rest come
// out as 100, 75, 50, which are starts 3, 9, 0. The heap of visible groups is used up by drawing.
TEST_F(DrawBatchesTest, AlphaGroupsAreDrawnFarthestFirst)
{
    CAlphaBatch* batch = env.NewAlphaBatch();
    GiveBuffer(batch, 12);
    CRenderState* state = env.CreateRenderState(64, 0);
    AddGroup(batch, state, 0, std::make_unique<CSphereBounds>(0.0f, 0.0f, 50.0f, 1.0f));
    AddGroup(batch, state, 3, std::make_unique<CSphereBounds>(0.0f, 0.0f, 100.0f, 1.0f));
    AddGroup(batch, state, 6, std::make_unique<CSphereBounds>(0.0f, 0.0f, -300.0f, 1.0f)); // behind
    AddGroup(batch, state, 9, std::make_unique<CSphereBounds>(5.0f, 0.0f, 75.0f, 1.0f));

    ASSERT_EQ(batch->DrawSorted(), D3D_OK);
    EXPECT_EQ(DrawnStarts(), (std::vector<UINT>{3, 9, 0}));
    EXPECT_TRUE(batch->m_visibleHeap.empty());
    EXPECT_EQ(device->Draws()[0].state.renderStates[D3DRS_CULLMODE], DWORD(D3DCULL_NONE));
    EXPECT_EQ(RenderState(D3DRS_CULLMODE), DWORD(D3DCULL_CCW));
}

TEST_F(DrawBatchesTest, BillboardIsMovedToItsPositionAndThePlainGroupAfterItUsesTheWorldMatrix)
{
    CAlphaBatch* batch = env.NewAlphaBatch();
    GiveBuffer(batch, 6);
    D3DXMATRIX billboard;
    D3DXMatrixRotationY(&billboard, 0.5f);
    // The batch keeps a plain pointer to this local matrix, so the matrix has to outlive the
    // DrawSorted call.
    batch->m_billboardMatrix = &billboard;
    env.m_world._41 = 7.0f; // a world matrix the billboard must not keep
    // The combined matrix is kept in step with the changed world by hand. The device still holds
    // the identity, so the 7 expected below can only arrive if the batch sends the environment's
    // matrix itself.
    D3DXMatrixMultiply(&env.m_worldView, &env.m_world, &env.m_view);
    CRenderState* state = env.CreateRenderState(64, 0);
    AddGroup(batch, state, 0, std::make_unique<CBillboardBounds>(0.0f, 0.0f, 100.0f, 1.0f, 3.0f, 4.0f, 100.0f));
    AddGroup(batch, state, 3, std::make_unique<CSphereBounds>(0.0f, 0.0f, 50.0f, 1.0f));

    ASSERT_EQ(batch->DrawSorted(), D3D_OK);
    ASSERT_EQ(DrawnStarts(), (std::vector<UINT>{0, 3}));
    const D3DMATRIX first = WorldAtDraw(device->Draws()[0]);
    // The rotation part comes from the shared billboard matrix and the translation from the
    // group's bounds, (3, 4, 100). A trace of the environment's world would show up as 7 in the
    // translation.
    EXPECT_FLOAT_EQ(first._11, billboard._11);
    EXPECT_FLOAT_EQ(first._13, billboard._13);
    EXPECT_FLOAT_EQ(first._41, 3.0f);
    EXPECT_FLOAT_EQ(first._42, 4.0f);
    EXPECT_FLOAT_EQ(first._43, 100.0f);
    EXPECT_FLOAT_EQ(WorldAtDraw(device->Draws()[1])._41, 7.0f);
    EXPECT_FLOAT_EQ(WorldAtDraw(device->Draws()[1])._11, 1.0f);
    EXPECT_FLOAT_EQ(WorldNow()._41, 7.0f);
}

// A billboard's texture is clamped at its edges, so that the bottom of a tree's trunk never shows
// over its crown; the other groups keep the frame's addressing, and so does the device afterwards.
TEST_F(DrawBatchesTest, BillboardsAreDrawnWithClampedAddressingAndTheFramesAddressingReturns)
{
    CAlphaBatch* batch = env.NewAlphaBatch();
    GiveBuffer(batch, 9);
    D3DXMATRIX billboard;
    D3DXMatrixIdentity(&billboard);
    batch->m_billboardMatrix = &billboard;
    // The two directions get different modes, neither of them clamp, so a restore that swaps them
    // or writes one fixed mode is caught.
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_MIRROR);
    CRenderState* state = env.CreateRenderState(64, 0);
    // Farthest first: a billboard, a plain quad, a billboard.
    AddGroup(batch, state, 0, std::make_unique<CBillboardBounds>(0.0f, 0.0f, 100.0f, 1.0f, 0.0f, 0.0f, 100.0f));
    // The plain group sits between billboards so that clamping has to be switched on, off and on
    // again within one call.
    AddGroup(batch, state, 3, std::make_unique<CSphereBounds>(0.0f, 0.0f, 80.0f, 1.0f));
    AddGroup(batch, state, 6, std::make_unique<CBillboardBounds>(0.0f, 0.0f, 60.0f, 1.0f, 0.0f, 0.0f, 60.0f));

    ASSERT_EQ(batch->DrawSorted(), D3D_OK);
    ASSERT_EQ(DrawnStarts(), (std::vector<UINT>{0, 3, 6}));
    const struct {
        DWORD u, v;
    } expected[] = {{D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP},
                    {D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR},
                    {D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(device->Draws()[i].state.stageStates[0][D3DTSS_ADDRESSU], expected[i].u);
        EXPECT_EQ(device->Draws()[i].state.stageStates[0][D3DTSS_ADDRESSV], expected[i].v);
    }
    // The last group drawn was a billboard, so no plain group follows to switch the addressing
    // back; the batch has to do it on its way out.
    DWORD u = 0, v = 0;
    device->GetTextureStageState(0, D3DTSS_ADDRESSU, &u);
    device->GetTextureStageState(0, D3DTSS_ADDRESSV, &v);
    EXPECT_EQ(u, DWORD(D3DTADDRESS_WRAP));
    EXPECT_EQ(v, DWORD(D3DTADDRESS_MIRROR));
}

// The billboard is farthest and so drawn first, which means the failure strikes while its matrix,
// clamping and cull mode are in force and the nearer group is still waiting in the heap.
TEST_F(DrawBatchesTest, FailedAlphaDrawLeavesNoGroupsBehindAndRestoresTheWorld)
{
    CAlphaBatch* batch = env.NewAlphaBatch();
    GiveBuffer(batch, 6);
    D3DXMATRIX billboard;
    D3DXMatrixIdentity(&billboard);
    batch->m_billboardMatrix = &billboard;
    CRenderState* state = env.CreateRenderState(64, 0);
    AddGroup(batch, state, 0, std::make_unique<CBillboardBounds>(0.0f, 0.0f, 100.0f, 1.0f, 9.0f, 9.0f, 100.0f));
    AddGroup(batch, state, 3, std::make_unique<CSphereBounds>(0.0f, 0.0f, 50.0f, 1.0f));
    device->FailCalls("DrawPrimitive", D3DERR_INVALIDCALL);

    EXPECT_EQ(batch->DrawSorted(), D3DERR_INVALIDCALL);
    // Groups left in the heap would be drawn a second time by the next DrawSorted, which adds the
    // visible ones afresh.
    EXPECT_TRUE(batch->m_visibleHeap.empty());
    // A billboard matrix left on the device would show here as 9.
    EXPECT_FLOAT_EQ(WorldNow()._41, 0.0f);
    EXPECT_EQ(RenderState(D3DRS_CULLMODE), DWORD(D3DCULL_CCW));

    // The next frame draws each visible group once.
    ASSERT_EQ(batch->DrawSorted(), D3D_OK);
    // The log was not cleared in between: the failure applied to one call, and a failed draw is
    // not recorded, so just the second run's draws are listed.
    EXPECT_EQ(DrawnStarts(), (std::vector<UINT>{0, 3}));
}

// The instances lie at z -400, 40 and 60. The first is culled before its matrix is set, the second
// sets its matrix and then fails for want of a device copy, and the third is not tried.
TEST_F(DrawBatchesTest, InstanceBehindTheEyeIsSkippedAndAFailingMeshEndsTheList)
{
    CInstanceBatch* batch = env.NewInstanceBatch();
    // A mesh without a device copy: drawing it fails.
    CMeshObject* mesh = batch->AddMesh(std::make_unique<CMeshObject>());
    mesh->m_sphereRadius = 2.0f;
    D3DXMATRIX behind, ahead, after;
    D3DXMatrixTranslation(&behind, 0, 0, -400);
    D3DXMatrixTranslation(&ahead, 0, 0, 40);
    D3DXMatrixTranslation(&after, 0, 0, 60);
    ASSERT_TRUE(batch->AddMeshInstance(mesh, behind, 1, 2, 3));
    ASSERT_TRUE(batch->AddMeshInstance(mesh, ahead, 1, 2, 3));
    ASSERT_TRUE(batch->AddMeshInstance(mesh, after, 1, 2, 3));
    device->ClearCalls();

    EXPECT_EQ(batch->DrawInstances(), E_FAIL);
    // One world transform for the instance ahead, one to put the environment's back.
    const auto& calls = device->Calls();
    std::vector<uint64_t> worlds;
    // The recorder keeps pointer arguments as numbers, so comparing addresses tells which matrix
    // object was passed, not merely one with equal contents. Instance 1 is the one ahead, second
    // in order of adding.
    for (const auto& call : calls)
        if (call.op == "SetTransform")
            worlds.push_back(call.args[1]);
    ASSERT_EQ(worlds.size(), 2u) << device->Transcript();
    EXPECT_EQ(worlds[0], reinterpret_cast<uint64_t>(&batch->m_instances[1].world));
    EXPECT_EQ(worlds[1], reinterpret_cast<uint64_t>(&env.m_world));
    // The combined matrix is back as well; that of the failed instance would leave 40 here.
    EXPECT_FLOAT_EQ(env.m_worldView._43, 0.0f);
}

} // namespace
