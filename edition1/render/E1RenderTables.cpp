// The first edition's texture and material tables. Its textures are a subset of the program's,
// numbered without gaps; its materials are the program's rows renumbered, so they are made from
// the program's table rather than kept as a second copy that could drift from it.
#include "edition1/render/E1RenderTables.h"

#include <array>
#include <strings.h>

#include "render/RenderTables.h"

namespace E1RenderTables {
namespace {

using RenderTables::kKeyBlack;
using RenderTables::kKeySky;

// Slot, bitmap resource number, name, colour key, flags.
constexpr TextureDesc kTextureDescs[] = {
    {1, 0, "rocks", 0},
    {2, 198, nullptr, 0},
    {3, 0, "clumps", 0},
    {17, 0, "rooftile", 0},
    {47, 0, "queueblue", 0},
    {48, 0, "queuered", 0},
    {49, 0, "queueyellow", 0},
    {50, 0, "queuegreen", 0},
    {51, 0, "tarmac", 0},
    {52, 0, "dirtpath", 0},
    {53, 0, "tilebrown", 0},
    {54, 0, "tileblue", 0},
    {55, 0, "tilered", 0},
    {56, 0, "tilegreen", 0},
    {57, 0, "pathrail", kKeyBlack},
    {58, 0, "pathbase", 0},
    {59, 0, "skinnyrail", kKeyBlack},
    {60, 0, "steelrail", kKeyBlack},
    {61, 0, "towerrail", kKeyBlack},
    {5, 0, "crazy", 0},
    {8, 0, "Tree01S.tga", 0},
    {6, 0, "Tree02S.tga", 0},
    {7, 0, "Tree35S.tga", 0},
    {9, 208, nullptr, 0, kTextureTransform},
    {10, 209, nullptr, 0, kTextureTransform},
    {11, 0, "water", 0},
    {12, 210, nullptr, 0},
    {13, 211, nullptr, 0},
    {14, 212, nullptr, kKeyBlack},
    {15, 213, nullptr, 0},
    {16, 214, nullptr, 0},
    {69, 0, "grass", 0},
    {34, 0, "weave", kKeyBlack},
    {35, 0, "sand", 0},
    {36, 0, "bricks", 0},
    {37, 0, "dirt", 0},
    {38, 0, "ice", 0},
    {39, 0, "logroof", 0},
    {40, 0, "ironroof", 0},
    {41, 0, "rockedge", 0},
    {42, 0, "ironedge", 0},
    {43, 0, "woodedge", 0},
    {44, 0, "edge", 0},
    {45, 0, "iceedge", 0},
    {46, 0, "mars", 0},
    {18, 0, "chairsupport", kKeyBlack},
    {19, 0, "VWoodSupport", kKeyBlack},
    {20, 0, "HWoodSupport", kKeyBlack},
    {21, 0, "TWoodSupport", kKeyBlack},
    {22, 0, "SWoodSupport", kKeyBlack},
    {23, 0, "BWoodSupport", kKeyBlack},
    {24, 0, "BSWoodSupport", kKeyBlack},
    {25, 0, "BBWoodSupport", kKeyBlack},
    {26, 0, "FSWoodSupport", kKeyBlack},
    {27, 0, "FBWoodSupport", kKeyBlack},
    {28, 0, "TFWoodSupport", kKeyBlack},
    {29, 0, "MineSide", kKeyBlack},
    {30, 0, "MineFlat", kKeyBlack},
    {31, 0, "MineMiddle", kKeyBlack},
    {32, 0, "MineFlatTri", kKeyBlack},
    {33, 0, "ChairTrack", 0, kTextureTransform},
    {62, 0, "station", 0},
    {63, 0, "skyboxtop", kKeySky},
    {64, 0, "skyboxbottom", kKeySky},
    {65, 0, "skyboxfront", kKeySky},
    {66, 0, "skyboxback", kKeySky},
    {67, 0, "skyboxleft", kKeySky},
    {68, 0, "skyboxright", kKeySky},
};
static_assert(sizeof(kTextureDescs) / sizeof(kTextureDescs[0]) == 68);

// The program's rows that the first edition keeps, by the first edition's row: 0 to 71 are the
// same rows, 72 to 109 the program's 73 to 110 (the program's row 72 has no counterpart), 110 to
// 119 the program's trees 143 to 152 and 120 to 122 its last three rows.
constexpr int ProgramRowOf(int row)
{
    if (row < 72)
        return row;
    if (row < 110)
        return row + 1;
    return row + 33;
}
static_assert(ProgramRowOf(78) == RenderTables::kFirstGameColourBase);
static_assert(ProgramRowOf(122) == RenderTables::kMaterialCount - 1);

constexpr int kWaterRow = 64;

constexpr std::array<TreeSize, kTreeMaterialCount> kTreeSizes{{
    {8, 66}, {8, 78}, {8, 76}, {8, 60}, {8, 56}, {8, 58}, {8, 60}, {8, 48}, {8, 66}, {8, 32},
}};

const TextureDesc* ProgramTexture(int slot)
{
    for (const TextureDesc& desc : RenderTables::TextureDescs())
        if (desc.slot == slot)
            return &desc;
    return nullptr;
}

std::array<MaterialDesc, kMaterialCount> MakeMaterials()
{
    std::array<MaterialDesc, kMaterialCount> rows{};
    const auto program = RenderTables::MaterialDescs();
    for (int row = 0; row < kMaterialCount; ++row) {
        MaterialDesc desc = program[static_cast<size_t>(ProgramRowOf(row))];
        desc.index = row;
        desc.textureSlot = TextureSlotFromProgram(desc.textureSlot);
        rows[static_cast<size_t>(row)] = desc;
    }
    // The first edition's water is a plain blue, half transparent, over its own water texture.
    rows[kWaterRow] = MaterialDesc{kWaterRow, 11, 0, 0, 255, 128};
    return rows;
}

const std::array<MaterialDesc, kMaterialCount>& Materials()
{
    static const std::array<MaterialDesc, kMaterialCount> rows = MakeMaterials();
    return rows;
}

} // namespace

std::span<const TextureDesc> TextureDescs()
{
    return kTextureDescs;
}

std::span<const MaterialDesc> MaterialDescs()
{
    return Materials();
}

int MaterialFromProgram(int programRow)
{
    if (programRow < 0)
        return -1;
    if (programRow < 72)
        return programRow;
    if (programRow >= 73 && programRow <= 110)
        return programRow - 1;
    if (programRow >= 143 && programRow < RenderTables::kMaterialCount)
        return programRow - 33;
    return -1;
}

int TextureSlotFromProgram(int programSlot)
{
    const TextureDesc* from = ProgramTexture(programSlot);
    if (!from)
        return 0;
    for (const TextureDesc& desc : kTextureDescs) {
        const bool same = from->bitmap != 0 ? desc.bitmap == from->bitmap
                                            : desc.name && from->name && strcasecmp(desc.name, from->name) == 0;
        if (same)
            return desc.slot;
    }
    return 0;
}

const TreeSize* TreeSizeOf(int material)
{
    if (material < kFirstTreeMaterial || material >= kFirstTreeMaterial + kTreeMaterialCount)
        return nullptr;
    return &kTreeSizes[static_cast<size_t>(material - kFirstTreeMaterial)];
}

const RenderProfile& Profile()
{
    // The sky faces in the environment's face order (front, back, left, right, top, bottom).
    static const RenderProfile profile{
        TextureDescs(),
        MaterialDescs(),
        kTextureSlotCount,
        kMaterialCount,
        kFirstSignalSlot,
        kSignalSlotCount,
        {65, 66, 67, 68, 63, 64},
        kProjectionFar,
        true,
    };
    return profile;
}

} // namespace E1RenderTables
