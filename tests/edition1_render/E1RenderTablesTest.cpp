// The first edition's look tables and the environment made from them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "edition1/render/E1Environment.h"
#include "edition1/render/E1RenderTables.h"
#include "platform/gfx/RecordingDevice.h"
#include "render/RenderTables.h"

namespace {

using namespace E1RenderTables;

// The row must lie in the program's table: a negative one, such as the -1 of RowInProgram, would
// become a huge index in the cast.
const MaterialDesc& ProgramRow(int row)
{
    return RenderTables::MaterialDescs()[static_cast<size_t>(row)];
}

// Searches by slot number because the table has a gap at slot 4, so a slot is not a position in
// it. Returns null for a slot the table lacks.
const TextureDesc* E1Texture(int slot)
{
    for (const TextureDesc& desc : TextureDescs())
        if (desc.slot == slot)
            return &desc;
    return nullptr;
}

// The program's row for a first-edition row, found through the mapping the other way.
int RowInProgram(int row)
{
    // Tries each program row in turn and returns the first that maps here, so 78 gives 79 and 122
    // gives 155. A row that nothing maps to gives -1.
    for (int p = 0; p < RenderTables::kMaterialCount; ++p)
        if (MaterialFromProgram(p) == row)
            return p;
    return -1;
}

// Exact comparison works because both sides are table constants and not computed values. Index and
// texture slot are left out, as the two tables number them differently.
bool SameColour(const MaterialDesc& a, const MaterialDesc& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

TEST(E1RenderTables, TextureTableFillsSlotsOneToSixtyNineExceptFourAndSeventy)
{
    ASSERT_EQ(TextureDescs().size(), 68u);
    std::set<int> slots;
    for (const TextureDesc& desc : TextureDescs()) {
        // No slot may appear twice. With 68 different slots from 1 to 69 and none of them 4, every
        // other number in that range must be present.
        EXPECT_TRUE(slots.insert(desc.slot).second) << "slot " << desc.slot << " twice";
        EXPECT_EQ(desc.flags != 0, desc.slot == 9 || desc.slot == 10 || desc.slot == 33) << desc.slot;
    }
    EXPECT_EQ(slots.count(4), 0u);
    EXPECT_EQ(*slots.begin(), 1);
    EXPECT_EQ(*slots.rbegin(), 69);
    const struct {
        int slot;
        const char* name;
        uint32_t key;
    } cases[] = {
        {11, "water", 0},        {57, "pathrail", RenderTables::kKeyBlack},
        {28, "TFWoodSupport", RenderTables::kKeyBlack}, {63, "skyboxtop", RenderTables::kKeySky},
        {68, "skyboxright", RenderTables::kKeySky},     {69, "grass", 0},
        {62, "station", 0},      {8, "Tree01S.tga", 0},
    };
    for (const auto& c : cases) {
        const TextureDesc* desc = E1Texture(c.slot);
        ASSERT_NE(desc, nullptr) << c.slot;
        EXPECT_STREQ(desc->name, c.name);
        EXPECT_EQ(desc->colourKey, c.key) << c.name;
    }
    EXPECT_EQ(E1Texture(14)->bitmap, 212);
    EXPECT_EQ(E1Texture(14)->colourKey, RenderTables::kKeyBlack);
}

TEST(E1RenderTables, MaterialRowsAreTheProgramsRowsRenumbered)
{
    ASSERT_EQ(MaterialDescs().size(), 123u);
    // Rows are looked up by position, so each row's stored index has to equal its place in the
    // table.
    for (int row = 0; row < 123; ++row)
        EXPECT_EQ(MaterialDescs()[static_cast<size_t>(row)].index, row);
    // The first game's 32 colours start at row 78, the program's 79.
    for (int c = 0; c < 32; ++c)
        EXPECT_TRUE(SameColour(MaterialDescs()[static_cast<size_t>(kColourBase + c)],
                               ProgramRow(RenderTables::kFirstGameColourBase + c)))
            << "colour " << c;
    // Program row 72 has no counterpart here, so from there on the numbers are one lower: row 72
    // is the program's 73, and row 109 its 110.
    for (int row = 72; row <= 109; ++row)
        EXPECT_TRUE(SameColour(MaterialDescs()[static_cast<size_t>(row)], ProgramRow(row + 1))) << row;
    // Below the gap both tables use the same numbers. Row 64 is left out because its colour is
    // checked on its own further down.
    for (int row = 0; row < 72; ++row) {
        if (row == 64)
            continue;
        EXPECT_TRUE(SameColour(MaterialDescs()[static_cast<size_t>(row)], ProgramRow(row))) << row;
    }

    const struct {
        int row;
        int slot;
    } slots[] = {
        {0, 69},   // grass: program slot 73
        {43, 51},  // tarmac: program slot 59
        {32, 47},  // the blue queue: program slot 49
        {76, 62},  // the station: the program's row 77, slot 65
        {73, 12},  // the red lamp, the program's row 74
        {74, 13},  // the green lamp
        {64, 11},  // water
        {110, 6}, {111, 7}, {112, 8}, {119, 6},
        {120, 9}, {121, 11}, {122, 10},
    };
    for (const auto& s : slots)
        EXPECT_EQ(MaterialDescs()[static_cast<size_t>(s.row)].textureSlot, s.slot) << "row " << s.row;

    // Colours in the table run from 0 to 255. Alpha 128 becomes about 0.5 in the environment,
    // which makes records of this material transparent.
    const MaterialDesc& water = MaterialDescs()[64];
    EXPECT_EQ(water.red, 0.0f);
    EXPECT_EQ(water.green, 0.0f);
    EXPECT_EQ(water.blue, 255.0f);
    EXPECT_EQ(water.alpha, 128.0f);

    // Every texture slot a row names is one this edition carries, and no row lost the texture
    // its program row has.
    for (const MaterialDesc& row : MaterialDescs()) {
        if (row.index != 64) {
            // Only whether there is a texture can be compared, since the slot numbers differ:
            // grass is slot 69 here and 73 in the program.
            EXPECT_EQ(row.textureSlot == 0, ProgramRow(RowInProgram(row.index)).textureSlot == 0) << row.index;
        }
        if (row.textureSlot == 0)
            continue;
        EXPECT_NE(E1Texture(row.textureSlot), nullptr) << "row " << row.index;
    }

    EXPECT_EQ(MaterialFromProgram(79), 78);
    // -1 marks program rows that this edition does not have; callers must check for it before
    // using the result as an index.
    EXPECT_EQ(MaterialFromProgram(72), -1);
    EXPECT_EQ(MaterialFromProgram(111), -1); // second-game colours
    EXPECT_EQ(MaterialFromProgram(155), 122);
    ASSERT_NE(TreeSizeOf(111), nullptr);
    EXPECT_EQ(TreeSizeOf(111)->height, 78.0f);
    EXPECT_EQ(TreeSizeOf(119)->height, 32.0f);
    // A row without a tree size gives null, so the result has to be checked before it is read.
    EXPECT_EQ(TreeSizeOf(109), nullptr);
}

// Stops after Attach, without loading anything, so that a test can look at the tables first and
// choose when to load.
class E1EnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = plat::gfx::RecordingDevice::Create(64, 48);
        ASSERT_NE(device, nullptr);
        env.Attach(device, nullptr);
    }
    void TearDown() override { env.Destroy(); }
    CE1Environment env;
    plat::gfx::RecordingDevice* device = nullptr;
};

TEST_F(E1EnvironmentTest, TablesSlotsAndFarPlaneFollowTheEdition)
{
    // The tables have their full size before anything is loaded. There are more texture slots (81)
    // than described textures (68).
    EXPECT_EQ(env.m_textures.size(), 81u);
    EXPECT_EQ(env.m_materials.size(), 123u);
    env.LoadTexturesAndMaterials();
    for (int slot : {9, 10, 33})
        EXPECT_EQ(env.m_textures[static_cast<size_t>(slot)].textureTransform, 1u) << slot;
    EXPECT_EQ(env.m_textures[11].textureTransform, 0u);
    EXPECT_NE(env.m_textures[12].texture, nullptr) << "the red lamp bitmap is ours";
    EXPECT_FLOAT_EQ(env.m_materials[64].material.Diffuse.a, 128.0f / 255.0f);
    EXPECT_EQ(env.m_materials[64].textureSlot, 11);

    // The projection's far plane lies at 2000: depth 2000 maps to 1.
    env.SetProjection(64, 48);
    const float far = 2000.0f, near = CCullCamera::kProjectionNear;
    // With a perspective projection w equals the view depth, so at 2000 the projected z must also
    // be 2000 for z / w to be 1. The tolerance is wider here because the values are in the
    // thousands.
    EXPECT_NEAR(env.m_projection._33 * far + env.m_projection._43, far, 1e-2f);
    EXPECT_NEAR(env.m_projection._33, far / (far - near), 1e-5f);
}

TEST_F(E1EnvironmentTest, SignalSlotsBorrowTheirTextureAndAreNotReleasedWithTheTable)
{
    IDirect3DTexture8* lamp = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &lamp), D3D_OK);
    lamp->AddRef(); // our own reference, to see how many the table gives back
    // Slot 12 takes over the reference from CreateTexture. The signal slots below get the bare
    // pointer without an AddRef, so they own nothing.
    env.m_textures[12].texture = lamp;
    for (int slot = kFirstSignalSlot; slot < kFirstSignalSlot + kSignalSlotCount; ++slot)
        env.m_textures[static_cast<size_t>(slot)].texture = lamp;
    env.ReleaseDeviceObjects();
    // Creation and AddRef made two references. The table must give back exactly one, for slot 12,
    // so that this call drops the last. A release for each signal slot as well would have
    // destroyed the texture too early.
    EXPECT_EQ(lamp->Release(), 0u);
    EXPECT_EQ(env.m_textures.size(), 81u);
}

} // namespace
