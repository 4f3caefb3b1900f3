// Drawing first-edition batches on the recording device: the state cache, the per-record base
// vertex, and the transparent pass that draws farthest first.
#include <cstring>
#include <vector>

#include "E1Fixture.h"
#include "platform/gfx/DeviceState.h"

namespace {

using e1test::E1Fixture;
using e1test::V;
using plat::gfx::RecordingDevice;

// Only the diffuse colour is compared, byte for byte. That is enough to identify a material
// because SetUp gives the first 123 rows different red values.
bool SameMaterial(const D3DMATERIAL8& a, const D3DMATERIAL8& b)
{
    return std::memcmp(&a.Diffuse, &b.Diffuse, sizeof a.Diffuse) == 0;
}

// The recorded transforms are indexed by TransformSlot, not by the raw D3DTS_WORLD value, which is
// 256.
const D3DMATRIX& World(const RecordingDevice::Draw& draw)
{
    return draw.state.transforms[static_cast<size_t>(plat::gfx::TransformSlot(D3DTS_WORLD))];
}

class DrawTest : public E1Fixture {
protected:
    // Colours of our own in a few rows so that every draw tells its material.
    void SetUp() override
    {
        E1Fixture::SetUp();
        // Red carries the row number as row / 255, and DrawnMaterials reads it back. Alpha 1 keeps
        // these rows opaque unless their texture slot has the alpha flag.
        for (int row = 0; row < 123; ++row)
            env.m_materials[static_cast<size_t>(row)].material.Diffuse = {row / 255.0f, 0.5f, 0.5f, 1.0f};
    }
    IDirect3DBaseTexture8* Texture(int slot) const { return env.m_textures[static_cast<size_t>(slot)].texture; }
    const D3DMATERIAL8& Row(int row) const { return env.m_materials[static_cast<size_t>(row)].material; }
};

TEST_F(DrawTest, TheCacheSendsOnlyChangesAndTheDeviceHoldsEachRecordsLook)
{
    // A record with slot 0 takes its material's own slot, so that must be 0 too for the record to
    // be untextured.
    env.m_materials[79].textureSlot = 0;
    AddRecord(batch, 78, 1, 0);
    AddRecord(batch, 78, 1, 2);
    AddRecord(batch, 79, 0, 4); // untextured
    AddRecord(batch, 80, 9, 6); // slot with the texture transform
    AddRecord(batch, 80, 9, 8);
    ASSERT_TRUE(batch->Commit("Test", false));
    env.ResetRenderStateCache();

    // Commit sorts opaque records by slot and then material, so material 79 with slot 0 comes
    // first although it was added third.
    const struct {
        int material;
        int slot;
        DWORD colourOp;
        DWORD transform;
    } want[] = {
        {79, 0, D3DTOP_DISABLE, D3DTTFF_DISABLE},  {78, 1, D3DTOP_MODULATE, D3DTTFF_DISABLE},
        {78, 1, D3DTOP_MODULATE, D3DTTFF_DISABLE}, {80, 9, D3DTOP_MODULATE, D3DTTFF_COUNT2},
        {80, 9, D3DTOP_MODULATE, D3DTTFF_COUNT2},
    };
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "first frame" : "after the cache is reset");
        device->ClearCalls();
        // Taken after ClearCalls, so the index is right whether or not that call also empties the
        // list of draws.
        const size_t before = device->Draws().size();
        ASSERT_EQ(batch->Draw(), D3D_OK) << device->Transcript();
        ASSERT_EQ(device->Draws().size(), before + 5);
        for (size_t i = 0; i < 5; ++i) {
            const auto& draw = device->Draws()[before + i];
            EXPECT_TRUE(SameMaterial(draw.state.material, Row(want[i].material))) << "draw " << i;
            EXPECT_EQ(draw.state.textures[0], Texture(want[i].slot)) << "draw " << i;
            EXPECT_EQ(draw.state.stageStates[0][D3DTSS_COLOROP], want[i].colourOp) << "draw " << i;
            EXPECT_EQ(draw.state.stageStates[0][D3DTSS_TEXTURETRANSFORMFLAGS], want[i].transform) << "draw " << i;
        }
        // Five records need three materials (79, 78, 80) but only two textures (slots 1 and 9). In
        // the second pass the null texture for the first record must already have been set by the
        // cache reset, before ClearCalls.
        EXPECT_EQ(device->CountCalls("SetMaterial"), 3u) << device->Transcript();
        EXPECT_EQ(device->CountCalls("SetTexture"), 2u) << device->Transcript();
        // Each record is one triangle, and the count runs on through a cache reset: 5 after the
        // first pass, 10 after the second.
        EXPECT_EQ(env.m_triangleCount, 5u * (pass + 1));
        env.ResetRenderStateCache();
    }
}

TEST_F(DrawTest, AfterAResetARecordWithoutTextureOrBlendingDoesNotInheritAMeshs)
{
    env.m_materials[79].textureSlot = 0;
    AddRecord(batch, 79, 0, 0);
    ASSERT_TRUE(batch->Commit("Test", false));
    // What a mesh draw leaves on the device.
    device->SetTexture(0, env.m_textures[2].texture);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // The three calls above go straight to the device, so the cache knows nothing of them. Without
    // the reset it could take the record's look as already set and skip the calls that undo them.
    env.ResetRenderStateCache();
    ASSERT_EQ(batch->Draw(), D3D_OK);
    const auto& draw = device->Draws().back();
    EXPECT_EQ(draw.state.textures[0], nullptr);
    EXPECT_EQ(draw.state.stageStates[0][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_DISABLE));
    EXPECT_EQ(draw.state.renderStates[D3DRS_ALPHABLENDENABLE], 0u);
}

TEST_F(DrawTest, EveryIndexedRecordDrawsWithItsOwnBaseVertex)
{
    // The second allocation overwrites this value and nothing reads it. The starts 0 and 3 below
    // rely on the batch's pools being empty here.
    uint32_t first = 0;
    SceneVertex* v = batch->AllocVertices(8, first);
    for (int i = 0; i < 8; ++i)
        v[i] = V(static_cast<float>(i), 0, static_cast<float>(i % 2));
    uint16_t* ix = batch->AllocIndices(6, first);
    // The first three indices belong to the rebased record, the last three to the plain one.
    const uint16_t indices[] = {0, 1, 2, 1, 2, 3};
    std::memcpy(ix, indices, sizeof indices);

    CE1DrawRecord rebased;
    rebased.material = 78;
    // The primitive type and the flag bits share one 16-bit field, so this assignment replaces the
    // record's default type as well.
    rebased.flags = static_cast<uint16_t>(uint32_t{D3DPT_TRIANGLELIST} | CE1DrawRecord::kIndexed | CE1DrawRecord::kRebased);
    rebased.start = 0;
    rebased.primitiveCount = 1;
    // For a rebased record this is the base vertex: indices 0, 1, 2 reach vertices 4, 5, 6, and
    // the device gets a base of 4 with a minimum index of 0.
    rebased.minIndex = 4;
    rebased.vertexCount = 3;
    batch->CreateDrawGroup(rebased, nullptr);
    // Its index range is left unset and has to be found from the indices: 1, 2, 3 give a minimum
    // of 1 and 3 vertices.
    CE1DrawRecord plain;
    plain.material = 78;
    plain.flags = static_cast<uint16_t>(uint32_t{D3DPT_TRIANGLELIST} | CE1DrawRecord::kIndexed);
    plain.start = 3;
    plain.primitiveCount = 1;
    batch->CreateDrawGroup(plain, nullptr);
    ASSERT_TRUE(batch->Commit("Test", false));
    ASSERT_EQ(batch->Draw(), D3D_OK) << device->Transcript();

    ASSERT_EQ(device->Draws().size(), 2u);
    EXPECT_EQ(device->Draws()[0].request.baseVertex, 4);
    EXPECT_EQ(device->Draws()[0].request.minIndex, 0u);
    // The base must go back to 0 after the rebased record, or indices 1, 2, 3 would read vertices
    // 5, 6, 7.
    EXPECT_EQ(device->Draws()[1].request.baseVertex, 0);
    EXPECT_EQ(device->Draws()[1].request.minIndex, 1u);
    EXPECT_EQ(device->Draws()[1].request.numVertices, 3u);
}

TEST_F(DrawTest, ABatchTheDeviceRefusesIsLeftEmptyAndDrawsNothing)
{
    AddRecord(batch, 78, 1, 0);
    device->FailCalls("CreateVertexBuffer", E_OUTOFMEMORY);
    EXPECT_FALSE(batch->Commit("Test", false));
    EXPECT_TRUE(batch->Records().empty());
    // With its records gone the batch has nothing to draw, and that counts as success, so a frame
    // can go on after a failed Commit.
    EXPECT_EQ(batch->Draw(), D3D_OK);
    EXPECT_TRUE(device->Draws().empty());
}

// Adds an alpha batch to the opaque one and puts the eye at the origin, so a record's squared
// distance is simply x² + z² of its sphere centre.
class SortedPassTest : public DrawTest {
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        alpha = env.NewE1AlphaBatch();
        // Differs from the resting z bias of 1, so the tests can tell the pass's own value from
        // the one put back.
        alpha->m_depthBias = 2;
        // The eye at the origin looking along +z.
        D3DXMatrixIdentity(&env.m_world);
        D3DXMatrixIdentity(&env.m_view);
        env.m_worldView = env.m_view;
        env.m_eye = D3DXVECTOR3(0, 0, 0);
        // The plane equation reduces to z: positive is in front of the eye, and zero or less is
        // not drawn.
        env.m_eyePlane = D3DXPLANE(0, 0, 1, 0);
        // A turned matrix can't be mistaken for the identity world matrix. The batch keeps a
        // pointer to it, so it has to be a member that outlives the draws.
        D3DXMatrixRotationY(&billboard, 0.5f);
        alpha->m_billboardMatrix = &billboard;
    }

    // A transparent record whose sphere centre lies at (x, 0, z); its material tells it apart.
    void Add(uint32_t material, float x, float z, bool isBillboard = false)
    {
        CE1DrawRecord r;
        r.material = material;
        r.textureSlot = 1;
        // Set by hand because no point list is passed below. With one, the sphere would be made
        // from the triangle's points.
        r.centre = D3DXVECTOR3(x, 0, z);
        r.radius = 1;
        if (isBillboard) {
            r.flags |= CE1DrawRecord::kBillboard;
            // The height of 3 differs from the centre's 0, which shows that the billboard is
            // placed by this position and not by its sphere.
            r.billboardPosition = D3DXVECTOR3(x, 3, z);
        }
        alpha->AddTriangle(r, V(x, 0, z), V(x, 0, z + 1), V(x + 1, 0, z), nullptr, false);
        alpha->CloseGroup(r, nullptr, false);
    }

    std::vector<int> DrawnMaterials(size_t from) const
    {
        std::vector<int> out;
        // Undoes the colouring in SetUp. Adding 0.5 rounds to the nearest row, so a product of
        // 82.99999 still gives 83.
        for (size_t i = from; i < device->Draws().size(); ++i)
            out.push_back(static_cast<int>(device->Draws()[i].state.material.Diffuse.r * 255.0f + 0.5f));
        return out;
    }

    void ExpectStatesPutBack()
    {
        DWORD value = 0;
        device->GetRenderState(D3DRS_CULLMODE, &value);
        EXPECT_EQ(value, static_cast<DWORD>(D3DCULL_CCW));
        device->GetRenderState(D3DRS_ZBIAS, &value);
        EXPECT_EQ(value, 1u);
        device->GetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, &value);
        EXPECT_EQ(value, static_cast<DWORD>(D3DTTFF_DISABLE));
        // The cached value must agree with the device, or the next record that needs a texture
        // transform could be drawn without it.
        EXPECT_EQ(env.m_cachedTextureTransform, 0u);
        D3DMATRIX world;
        device->GetTransform(D3DTS_WORLD, &world);
        EXPECT_EQ(std::memcmp(&world, &env.m_world, sizeof world), 0);
        EXPECT_TRUE(alpha->m_workList.empty());
    }

    CE1AlphaBatch* alpha = nullptr;
    D3DXMATRIX billboard;
};

TEST_F(SortedPassTest, RecordsInFrontOfTheEyeAreDrawnFarthestFirst)
{
    // Must come before Add, since a record is classified when it is stored. All the records of the
    // alpha batch use slot 1.
    env.m_textures[1].alpha = 1;
    Add(81, 0, 20);
    Add(82, 0, 0);          // exactly on the eye plane
    Add(83, 5, 100);
    Add(84, 0, -50);        // behind the eye
    Add(85, 0, 60, true);   // a billboard
    Add(86, 30, 30);        // distance² 1800, farther than (0, 40)
    Add(87, 0, 40);
    Add(88, 24, 32);        // as far as (0, 40): equal distances keep the batch's order
    ASSERT_TRUE(alpha->Commit("AlphaMesh", false));

    // An opaque record with the texture transform drawn earlier in the frame.
    AddRecord(batch, 80, 9, 0);
    ASSERT_TRUE(batch->Commit("Test", false));
    // Leaves the texture transform switched on, so the sorted pass has to switch it off for its
    // own slot 1 records.
    ASSERT_EQ(batch->Draw(), D3D_OK);
    const size_t before = device->Draws().size();

    ASSERT_EQ(alpha->DrawSorted(), D3D_OK) << device->Transcript();
    // Squared distances: 83 has 10025, 85 has 3600, 86 has 1800, 87 and 88 have 1600, 81 has 400.
    // Depth alone would put 86 (z 30) after 87 (z 40).
    EXPECT_EQ(DrawnMaterials(before), (std::vector<int>{83, 85, 86, 87, 88, 81}));
    for (const auto& r : alpha->Records())
        EXPECT_EQ(r->Is(CE1DrawRecord::kBehindEye), r->material == 82 || r->material == 84) << r->material;

    // The billboard is drawn with the billboard matrix moved to its position; the record after
    // it with the environment's world matrix again.
    const D3DMATRIX& placed = World(device->Draws()[before + 1]);
    // The rotation part stays as it was. The position goes into the fourth row, where Direct3D
    // matrices keep the translation.
    EXPECT_FLOAT_EQ(placed._11, billboard._11);
    EXPECT_FLOAT_EQ(placed._13, billboard._13);
    EXPECT_FLOAT_EQ(placed._41, 0.0f);
    EXPECT_FLOAT_EQ(placed._42, 3.0f);
    EXPECT_FLOAT_EQ(placed._43, 60.0f);
    EXPECT_EQ(std::memcmp(&World(device->Draws()[before + 2]), &env.m_world, sizeof(D3DMATRIX)), 0);
    for (size_t i = before; i < device->Draws().size(); ++i) {
        EXPECT_EQ(device->Draws()[i].state.renderStates[D3DRS_ALPHABLENDENABLE], 1u);
        EXPECT_EQ(device->Draws()[i].state.renderStates[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_NONE));
        EXPECT_EQ(device->Draws()[i].state.renderStates[D3DRS_ZBIAS], 2u);
    }

    // What the pass changed is put back.
    ExpectStatesPutBack();
    EXPECT_TRUE(alpha->m_workList.empty());
}

TEST_F(SortedPassTest, AFailedDrawEndsThePassAndPutsTheStatesBack)
{
    Add(81, 0, 20);
    Add(82, 0, 30, true);
    Add(83, 0, 40);
    ASSERT_TRUE(alpha->Commit("AlphaMesh", false));
    // Lets one draw through and fails the next one only: 83 at z 40 is drawn, billboard 82 at z 30
    // fails, and 81 is never reached.
    device->FailCalls("DrawPrimitive", D3DERR_INVALIDCALL, 1, 1);
    EXPECT_EQ(alpha->DrawSorted(), D3DERR_INVALIDCALL);
    EXPECT_EQ(DrawnMaterials(0), (std::vector<int>{83}));
    ExpectStatesPutBack(); // the failed record was the billboard
    ASSERT_EQ(alpha->DrawSorted(), D3D_OK); // the next frame draws all three again
    // Starts at 1 to skip the one draw recorded before the failure; the failed draw itself was not
    // recorded.
    EXPECT_EQ(DrawnMaterials(1), (std::vector<int>{83, 82, 81}));
    // Now the very first draw fails, when the pass has already changed states but drawn nothing.
    device->FailCalls("DrawPrimitive", D3DERR_INVALIDCALL, 1, 0);
    EXPECT_EQ(alpha->DrawSorted(), D3DERR_INVALIDCALL);
    ExpectStatesPutBack();
}

} // namespace
