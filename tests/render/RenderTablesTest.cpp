/*
 * Checks the fixed tables that describe textures and materials. Texture rows are found by slot and
 * material rows by index, and a material names the slot it is drawn with, 0 meaning none. Material
 * indices may occur more than once, so the tests look up the last row for an index, while texture
 * slots must be unique. Some tests check rules for whole tables, others compare chosen rows with
 * their expected values.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "render/RenderTables.h"

namespace {

using namespace RenderTables;

// The first match is enough here, as a slot may appear only once. Null means that no row fills the
// slot.
const TextureDesc* FindTextureRow(int slot)
{
    for (const TextureDesc& row : TextureDescs())
        if (row.slot == slot)
            return &row;
    return nullptr;
}

const MaterialDesc* LastMaterialRow(int index)
{
    // The search runs on to the end instead of stopping at the first match. Material 10, for
    // example, has two rows, and the later one counts.
    const MaterialDesc* found = nullptr;
    for (const MaterialDesc& row : MaterialDescs())
        if (row.index == index)
            found = &row; // later rows win
    return found;
}

TEST(RenderTables, TextureRowsFillSlotsOneToSeventyThreeExceptFour)
{
    std::set<int> slots;
    for (const TextureDesc& row : TextureDescs()) {
        EXPECT_TRUE(slots.insert(row.slot).second) << "slot " << row.slot << " appears twice";
        // An image comes either from a bitmap number or from a name. Comparing the two conditions
        // rejects rows that have both as well as rows that have neither.
        EXPECT_TRUE((row.bitmap != 0) != (row.name != nullptr)) << "slot " << row.slot;
    }
    // Together these checks fix the set: 72 different slots between 1 and 73 leave room for a
    // single gap, and that gap is 4.
    EXPECT_EQ(slots.size(), 72u);
    EXPECT_EQ(*slots.begin(), 1);
    EXPECT_EQ(*slots.rbegin(), 73);
    EXPECT_EQ(slots.count(4), 0u);
    EXPECT_EQ(slots.count(0), 0u);
}

TEST(RenderTables, TextureRowsCarryTheirImagesAndKeys)
{
    struct Case {
        int slot;
        int bitmap;
        const char* name;
        uint32_t key;
    };
    const Case cases[] = {
        {1, 0, "rocks", 0},           {2, 198, nullptr, 0},          {6, 0, "Tree02S.tga", 0},
        {12, 210, nullptr, 0},        {13, 211, nullptr, 0},         {14, 212, nullptr, kKeyBlack},
        {16, 214, nullptr, 0},        {18, 0, "chairsupport", kKeyBlack},
        {28, 0, "TFWoodSupport", kKeyBlack}, {33, 0, "ChairTrack", 0}, {34, 0, "weave", kKeyBlack},
        {59, 0, "tarmac", 0},         {60, 0, "pathrail", kKeyBlack}, {65, 0, "station", 0},
        {66, 0, "skyboxtop", kKeySky}, {71, 0, "skyboxright", kKeySky}, {73, 0, "grass", 0},
    };
    for (const Case& c : cases) {
        const TextureDesc* row = FindTextureRow(c.slot);
        ASSERT_NE(row, nullptr) << "slot " << c.slot;
        EXPECT_EQ(row->bitmap, c.bitmap) << "slot " << c.slot;
        EXPECT_EQ(row->colourKey, c.key) << "slot " << c.slot;
        // Rows with a bitmap number must have a null name, not just an empty one, so the two kinds
        // are checked differently.
        if (c.name) {
            EXPECT_STREQ(row->name, c.name) << "slot " << c.slot;
        } else {
            EXPECT_EQ(row->name, nullptr) << "slot " << c.slot;
        }
    }
}

TEST(RenderTables, EveryMaterialHasARowAndValidTextureSlot)
{
    std::set<int> seen;
    for (const MaterialDesc& row : MaterialDescs()) {
        ASSERT_GE(row.index, 0);
        ASSERT_LT(row.index, kMaterialCount);
        seen.insert(row.index);
        EXPECT_GE(row.textureSlot, 0) << row.index;
        EXPECT_LE(row.textureSlot, 73) << row.index;
        // Slot 0 has no row in the texture table, so only other slots are looked up.
        if (row.textureSlot != 0) {
            EXPECT_NE(FindTextureRow(row.textureSlot), nullptr) << "material " << row.index;
        }
        // Colours are given from 0 to 255 although they are stored as floats.
        for (float channel : {row.red, row.green, row.blue, row.alpha}) {
            EXPECT_GE(channel, 0.0f) << row.index;
            EXPECT_LE(channel, 255.0f) << row.index;
        }
    }
    // The indices are already known to be in range, so as many different ones as there are
    // materials means that none is left out. Repeated rows do not disturb the count.
    EXPECT_EQ(seen.size(), static_cast<size_t>(kMaterialCount));
}

TEST(RenderTables, EffectiveMaterialsOfNamedRoles)
{
    struct Case {
        int index;
        int slot;
        float r, g, b, a;
    };
    const Case cases[] = {
        {0, 73, 99, 166, 57, 255},    // grass
        {10, 38, 170, 108, 34, 255},  // the later of its two rows
        {11, 38, 163, 157, 146, 255},
        {64, 0, 91, 163, 255, 128},   // water blends
        {65, 0, 255, 255, 255, 255},  // sky faces and station plates take an explicit slot
        {69, 0, 0, 0, 255, 128},
        {74, 12, 255, 255, 255, 255}, // red lamp
        {75, 13, 255, 255, 255, 255}, // green lamp
        {79, 0, 47, 67, 67, 255},     // first game's colour 0
        {110, 0, 143, 211, 243, 255}, // first game's colour 31
        {111, 0, 63, 63, 63, 255},    // second game's colour 0
        {142, 0, 255, 171, 63, 255},  // second game's colour 31
        {145, 8, 64, 128, 0, 255},    // a tree
        {155, 10, 255, 255, 255, 255},
    };
    for (const Case& c : cases) {
        const MaterialDesc* row = LastMaterialRow(c.index);
        ASSERT_NE(row, nullptr) << c.index;
        // Values are compared exactly, which works because whole numbers this small have exact
        // float forms.
        EXPECT_EQ(row->textureSlot, c.slot) << c.index;
        EXPECT_EQ(row->red, c.r) << c.index;
        EXPECT_EQ(row->green, c.g) << c.index;
        EXPECT_EQ(row->blue, c.b) << c.index;
        EXPECT_EQ(row->alpha, c.a) << c.index;
    }
}

TEST(RenderTables, ColourMaterialsAreUntexturedAndOpaque)
{
    // One loop covers both colour blocks because they adjoin: colour 31 of the first game is
    // material 110 and colour 0 of the second is 111, and each block has 32 entries.
    for (int index = kFirstGameColourBase; index < kSecondGameColourBase + 32; ++index) {
        const MaterialDesc* row = LastMaterialRow(index);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->textureSlot, 0) << index;
        // Full alpha together with no texture means that neither source of blending applies to
        // these materials by themselves.
        EXPECT_EQ(row->alpha, 255.0f) << index;
    }
}

} // namespace
