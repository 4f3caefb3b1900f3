/*
 * Checks how render states are created, shared and sent to the device. A state joins a material
 * with a texture and a blending flag; CreateRenderState returns an existing one when the look is
 * the same. Apply compares a state with the one passed as previous and sends only the differences,
 * unless it is forced. The environment remembers which state is current, and that has to match
 * what was last applied for the comparison to hold. Tests put textures straight into the slots and
 * read the recorded device calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/RecordingDevice.h"
#include "render/D3DEnvironment.h"
#include "render/RenderState.h"

namespace {

using plat::gfx::RecordingDevice;

// Recorded arguments are plain 64-bit numbers, so pointers are converted the same way for
// comparison.
uint64_t Addr(const void* p)
{
    return reinterpret_cast<uint64_t>(p);
}

class RenderStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = RecordingDevice::Create(64, 48);
        ASSERT_NE(device, nullptr);
        ASSERT_EQ(env.Attach(device, nullptr), D3D_OK);
        env.LoadMaterials();
        ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texA), D3D_OK);
        ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texB), D3D_OK);
        device->ClearCalls();
    }
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed, so the textures are released
        // while the device still exists.
        SafeRelease(texA);
        SafeRelease(texB);
    }

    CD3DEnvironment env; // destroyed last: it releases the device
    RecordingDevice* device = nullptr;
    IDirect3DTexture8* texA = nullptr;
    IDirect3DTexture8* texB = nullptr;
};

TEST_F(RenderStateTest, AttachMakesTheDefaultStateCurrentAndSendsItWhole)
{
    CD3DEnvironment fresh;
    RecordingDevice* other = RecordingDevice::Create(64, 48);
    ASSERT_EQ(fresh.Attach(other, nullptr), D3D_OK);
    ASSERT_EQ(fresh.m_states.size(), 1u);
    EXPECT_EQ(fresh.m_currentState, fresh.m_states[0].get());
    EXPECT_EQ(fresh.m_states[0]->m_material, &DefaultMaterial());
    EXPECT_EQ(fresh.m_states[0]->m_texture, nullptr);
    EXPECT_EQ(fresh.m_states[0]->m_alpha, 0u);
    // The filter leaves out other calls made by Attach, but it does include SetTextureStageState,
    // so the expected list also says that this one is not sent.
    EXPECT_EQ(other->CallNames({"SetMaterial", "SetTexture", "SetRenderState", "SetTextureStageState"}),
              (std::vector<std::string>{"SetMaterial", "SetTexture", "SetRenderState"}));
}

TEST_F(RenderStateTest, EqualLooksShareOneState)
{
    env.m_textures[2].texture = texA;
    CRenderState* own = env.CreateRenderState(5, 0);
    // Slot 0 means the material's own slot, so both calls describe the same look.
    CRenderState* explicitSlot = env.CreateRenderState(5, 2); // material 5's own slot is 2
    EXPECT_EQ(own, explicitSlot);
    EXPECT_EQ(own->m_texture, texA);
    EXPECT_EQ(own->m_material, &env.m_materials[5].material);
    // Same colours, different material entry: a different look.
    CRenderState* otherMaterial = env.CreateRenderState(29, 2);
    EXPECT_NE(otherMaterial, own);
    // The default state, the shared one and the one for material 29 make three.
    EXPECT_EQ(env.m_states.size(), 3u);
    // The slot is emptied before the fixture releases the texture, so that it does not go on
    // pointing at it.
    env.m_textures[2].texture = nullptr;
}

TEST_F(RenderStateTest, BlendingComesFromTheSlotOrTheMaterialAlpha)
{
    env.m_textures[2].texture = texA; // opaque
    env.m_textures[14].texture = texB;
    env.m_textures[14].alpha = 1; // keyed
    struct Case {
        // Either source is enough to switch blending on: the alpha flag of the texture slot, or a
        // material whose diffuse alpha is below full. Slot 0 again stands for the material's own
        // slot.
        int material;
        int slot;
        uint32_t alpha;
    };
    const Case cases[] = {
        {5, 0, 0},  // opaque texture, opaque material
        {64, 2, 1}, // water's diffuse alpha 128/255 blends even with an opaque texture
        {69, 0, 1},
        {76, 0, 1}, // its own slot 14 is keyed
        {5, 14, 1}, // an explicit keyed slot
        {0, 0, 0},  // slot 73 empty: untextured and opaque
    };
    for (const Case& c : cases)
        EXPECT_EQ(env.CreateRenderState(c.material, c.slot)->m_alpha, c.alpha)
            << "material " << c.material << " slot " << c.slot;
    env.m_textures[2].texture = nullptr;
    env.m_textures[14].texture = nullptr;
}

TEST_F(RenderStateTest, IndicesOutsideTheTablesAreRefused)
{
    // The last valid material index is 155. An index outside the table falls back to the default
    // state, whereas a bad slot below keeps the material and only loses the texture.
    EXPECT_EQ(env.CreateRenderState(156, 0), env.m_states[0].get());
    EXPECT_EQ(env.CreateRenderState(-1, 0), env.m_states[0].get());
    CRenderState* badSlot = env.CreateRenderState(5, 4000);
    EXPECT_EQ(badSlot->m_texture, nullptr);
    EXPECT_EQ(badSlot->m_material, &env.m_materials[5].material);
    EXPECT_EQ(env.CreateRenderState(5, -3)->m_texture, nullptr);
}

TEST_F(RenderStateTest, AStateKeepsTheTextureItWasMadeWith)
{
    env.m_textures[2].texture = texA;
    CRenderState* state = env.CreateRenderState(5, 2);
    env.m_textures[2].texture = texB; // a later change of the slot does not reach the state
    EXPECT_EQ(state->m_texture, texA);
    EXPECT_EQ(state->Texture(), texA);
    // Looks are compared by the texture itself and not by the slot number, so the same arguments
    // now give a new state.
    EXPECT_NE(env.CreateRenderState(5, 2), state);
    env.m_textures[2].texture = nullptr;
}

TEST_F(RenderStateTest, StationLampsShowWhatTheirSignalSlotHoldsWhenApplied)
{
    // Slot 12 is the red lamp, 13 the green one; stations borrow them in slots 75 and up.
    env.m_textures[12].texture = texA;
    env.m_textures[13].texture = texB;
    // Both stations start with the same red texture. Comparing textures alone would merge their
    // states, and switching one signal would then switch both.
    env.m_textures[75] = env.m_textures[12];
    env.m_textures[76] = env.m_textures[12];
    CRenderState* first = env.CreateRenderState(74, 75);
    CRenderState* second = env.CreateRenderState(74, 76);
    EXPECT_NE(first, second); // each station keeps its own lamp
    EXPECT_EQ(env.CreateRenderState(74, 75), first);

    env.m_textures[75].texture = env.m_textures[13].texture; // the first station turns green
    device->ClearCalls();
    // Passing the other lamp as previous leaves the texture as the only difference: it shows texA,
    // while this slot now holds texB.
    first->Apply(device, second, false);
    EXPECT_EQ(device->CallNames({"SetTexture"}), (std::vector<std::string>{"SetTexture"}));
    ASSERT_FALSE(device->Calls().empty());
    EXPECT_EQ(device->Calls()[0].args, (std::vector<uint64_t>{0, Addr(texB)}));
    EXPECT_EQ(second->Texture(), texA);

    device->ClearCalls();
    second->Apply(device, first, false);
    EXPECT_EQ(device->Calls().size(), 1u) << device->Transcript(); // only the texture differs
    for (int slot : {12, 13, 75, 76})
        env.m_textures[static_cast<size_t>(slot)] = TextureEntry{};
}

TEST_F(RenderStateTest, ApplySendsOnlyWhatChanged)
{
    // Both materials are zeroed and equal in content, so the case with another material shows that
    // they are compared by address.
    D3DMATERIAL8 m1{}, m2{};
    struct Case {
        const char* what;
        CRenderState from, to;
        bool force;
        std::vector<std::string> calls;
        // Entry i holds the arguments of call i, so order counts as well: material first, then
        // texture, then blending.
        std::vector<std::vector<uint64_t>> args;
    };
    const std::vector<Case> cases = {
        {"textured to untextured", {&m1, texA, 0}, {&m1, nullptr, 0}, false,
         {"SetTexture", "SetTextureStageState"}, {{0, 0}, {0, D3DTSS_COLOROP, D3DTOP_DISABLE}}},
        {"untextured to textured", {&m1, nullptr, 0}, {&m1, texA, 0}, false,
         {"SetTexture", "SetTextureStageState"}, {{0, Addr(texA)}, {0, D3DTSS_COLOROP, D3DTOP_MODULATE}}},
        {"another texture", {&m1, texA, 1}, {&m1, texB, 1}, false, {"SetTexture"}, {{0, Addr(texB)}}},
        {"another material", {&m1, texA, 0}, {&m2, texA, 0}, false, {"SetMaterial"}, {{Addr(&m2)}}},
        {"blending on", {&m1, texA, 0}, {&m1, texA, 1}, false, {"SetRenderState"},
         {{D3DRS_ALPHABLENDENABLE, 1}}},
        {"same look", {&m1, texA, 1}, {&m1, texA, 1}, false, {}, {}},
        {"forced", {&m1, texA, 1}, {&m1, texA, 1}, true, {"SetMaterial", "SetTexture", "SetRenderState"},
         {{Addr(&m1)}, {0, Addr(texA)}, {D3DRS_ALPHABLENDENABLE, 1}}},
    };
    for (const Case& c : cases) {
        device->ClearCalls();
        // The previous state is only passed in and never applied to the device. Apply must
        // therefore work from that argument and not from what the device holds.
        EXPECT_EQ(c.to.Apply(device, &c.from, c.force), D3D_OK) << c.what;
        const auto& calls = device->Calls();
        ASSERT_EQ(calls.size(), c.calls.size()) << c.what << "\n" << device->Transcript();
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].op, c.calls[i]) << c.what;
            EXPECT_EQ(calls[i].args, c.args[i]) << c.what << " " << calls[i].op;
        }
    }
}

TEST_F(RenderStateTest, ResetSendsTheDefaultOnlyWhenAnotherStateIsCurrent)
{
    // The default state has been current since Attach, so there is nothing to send.
    env.ResetRenderStateCache();
    EXPECT_TRUE(device->Calls().empty()) << device->Transcript();

    env.m_textures[2].texture = texA;
    CRenderState* textured = env.CreateRenderState(5, 0);
    textured->Apply(device, env.m_currentState, false);
    // The test records the current state by hand; without this line the reset would still take the
    // default for current and send nothing.
    env.m_currentState = textured;
    device->ClearCalls();
    env.ResetRenderStateCache();
    EXPECT_EQ(env.m_currentState, env.m_states[0].get());
    // Neither state blends, so SetRenderState is missing. Dropping the texture takes two calls,
    // one to clear it and one to disable the colour stage.
    EXPECT_EQ(device->CallNames(), (std::vector<std::string>{"SetMaterial", "SetTexture", "SetTextureStageState"}));
    env.m_textures[2].texture = nullptr;
}

TEST_F(RenderStateTest, ReleaseForgetsEveryStateAndResetIsHarmlessAfterIt)
{
    env.CreateRenderState(5, 0);
    env.ReleaseDeviceObjects();
    EXPECT_TRUE(env.m_states.empty());
    EXPECT_EQ(env.m_currentState, nullptr);
    device->ClearCalls();
    // With no states left there is neither a current state nor a default to return to, and the
    // reset must cope with both.
    env.ResetRenderStateCache();
    EXPECT_TRUE(device->Calls().empty());
}

} // namespace
