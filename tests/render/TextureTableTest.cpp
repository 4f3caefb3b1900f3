/*
 * Checks the texture table, the signal slots and the material table of CD3DEnvironment without
 * loading an image. The fixture puts bare textures straight into slots, and reference counts then
 * show who owns what when GetTexture shares a texture or ReleaseDeviceObjects empties the table.
 * The signal and material tests need no device at all.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gfx/RecordingDevice.h"
#include "render/D3DEnvironment.h"

namespace {

using plat::gfx::RecordingDevice;

// The reference count of a texture, leaving it as it was.
ULONG RefCount(IDirect3DTexture8* texture)
{
    // Release returns the count after its decrement, which is the count before the AddRef.
    texture->AddRef();
    return texture->Release();
}

class TextureTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = RecordingDevice::Create(64, 48);
        ASSERT_NE(device, nullptr);
        env.Attach(device, nullptr);
    }

    IDirect3DTexture8* NewTexture()
    {
        IDirect3DTexture8* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
        return texture;
    }

    // Stores the pointer with no AddRef, so the reference from NewTexture passes to the table and
    // the test must not release it as well.
    void Put(int slot, IDirect3DTexture8* texture, const char* name)
    {
        env.m_textures[static_cast<size_t>(slot)].texture = texture;
        std::strncpy(env.m_textures[static_cast<size_t>(slot)].name, name, 31);
    }

    CD3DEnvironment env;
    RecordingDevice* device = nullptr;
};

TEST_F(TextureTableTest, StartsWithEightyFiveEmptySlots)
{
    CD3DEnvironment fresh;
    ASSERT_EQ(fresh.m_textures.size(), 85u);
    for (const TextureEntry& entry : fresh.m_textures) {
        EXPECT_EQ(entry.texture, nullptr);
        EXPECT_EQ(entry.alpha, 0u);
        EXPECT_EQ(entry.name[0], '\0');
    }
}

TEST_F(TextureTableTest, ReleaseFreesEverySlotButTheBorrowingSignalSlots)
{
    IDirect3DTexture8* rocks = NewTexture();
    IDirect3DTexture8* red = NewTexture();
    IDirect3DTexture8* mesh = NewTexture();
    Put(1, rocks, "rocks");
    Put(12, red, "");
    // Copying the entry copies the pointer but adds no reference. Slots 12, 75 and 80 now share
    // one, so the release must happen through slot 12 alone.
    env.m_textures[75] = env.m_textures[12]; // a station's signal borrows the red lamp
    env.m_textures[80] = env.m_textures[12];
    TextureEntry extra;
    extra.texture = mesh;
    std::strcpy(extra.name, "car.bmp");
    env.m_textures.push_back(extra);
    for (IDirect3DTexture8* t : {rocks, red, mesh})
        t->AddRef(); // the test's own reference

    env.ReleaseDeviceObjects();
    for (IDirect3DTexture8* t : {rocks, red, mesh}) {
        // Each texture had two references, the table's and the test's, so exactly one may be left.
        // Releasing a borrowing slot too would take the red lamp's count below that.
        EXPECT_EQ(RefCount(t), 1u);
        t->Release();
    }
    // The appended 86th slot is gone and the table is back at its fixed 85.
    ASSERT_EQ(env.m_textures.size(), 85u);
    for (const TextureEntry& entry : env.m_textures) {
        EXPECT_EQ(entry.texture, nullptr);
        EXPECT_EQ(entry.name[0], '\0');
    }
}

TEST_F(TextureTableTest, GetTextureFindsALoadedSlotWithoutRegardToCase)
{
    IDirect3DTexture8* rocks = NewTexture();
    Put(1, rocks, "rocks");
    IDirect3DTexture8* got = env.GetTexture("ROCKS");
    EXPECT_EQ(got, rocks);
    EXPECT_EQ(RefCount(rocks), 2u); // the table's and the caller's
    got->Release();
    EXPECT_EQ(env.m_textures.size(), 85u);
}

TEST_F(TextureTableTest, GetTextureNeverMatchesAnEmptySlot)
{
    // Empty slots, failed loads and the nameless bitmap slots all have an empty name.
    EXPECT_EQ(env.GetTexture(""), nullptr);
    EXPECT_EQ(env.GetTexture(nullptr), nullptr);
    std::strcpy(env.m_textures[3].name, "nosuchtexture"); // a name without a texture is not shared
    EXPECT_EQ(env.GetTexture("NoSuchTexture"), nullptr);
    EXPECT_EQ(env.m_textures.size(), 85u);
    env.m_textures[3].name[0] = '\0';
}

// A valid index maps to 75 + index, so 9 gives 84, the last of the 85 slots. An index outside 0 to
// 9 gives 0.
TEST(SignalSlots, TenSlotsThenNone)
{
    EXPECT_EQ(CD3DEnvironment::SignalSlot(0), 75);
    EXPECT_EQ(CD3DEnvironment::SignalSlot(9), 84);
    EXPECT_EQ(CD3DEnvironment::SignalSlot(10), 0);
    EXPECT_EQ(CD3DEnvironment::SignalSlot(-1), 0);
}

TEST(Materials, AmbientFollowsDiffuseExceptTheDarkTunnelsOfAnUnlitRide)
{
    CD3DEnvironment lit;
    lit.LoadMaterials();
    CD3DEnvironment unlit;
    // LoadMaterials reads this flag while it fills the table, so it has to be set first.
    unlit.m_currentRideUnlit = true;
    unlit.LoadMaterials();
    for (int i = 0; i < 156; ++i) {
        const D3DMATERIAL8& a = lit.m_materials[static_cast<size_t>(i)].material;
        const D3DMATERIAL8& b = unlit.m_materials[static_cast<size_t>(i)].material;
        EXPECT_EQ(a.Ambient.r, a.Diffuse.r) << i;
        EXPECT_EQ(a.Ambient.a, a.Diffuse.a) << i;
        EXPECT_EQ(a.Specular.r + a.Specular.a + a.Emissive.g + a.Power, 0.0f) << i;
        // Rows 48 to 55 get half their ambient in an unlit ride: a diffuse green of 0.5 would give
        // an ambient of 0.25. The other rows match the lit table.
        const float expected = (i >= 48 && i <= 55) ? a.Diffuse.g / 2.0f : a.Diffuse.g;
        EXPECT_FLOAT_EQ(b.Ambient.g, expected) << i;
    }
    const D3DMATERIAL8& water = lit.m_materials[64].material;
    // Colours are byte values divided by 255, so 91 becomes about 0.357 and the alpha of 128 about
    // 0.502.
    EXPECT_FLOAT_EQ(water.Diffuse.r, 91.0f / 255.0f);
    EXPECT_FLOAT_EQ(water.Diffuse.a, 128.0f / 255.0f);
    EXPECT_EQ(lit.m_materials[10].textureSlot, 38);
    EXPECT_FLOAT_EQ(lit.m_materials[10].material.Diffuse.g, 108.0f / 255.0f);
}

} // namespace
