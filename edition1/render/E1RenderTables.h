#pragma once

#include <span>

#include "render/MaterialEntry.h"
#include "render/RenderProfile.h"
#include "render/TextureEntry.h"

// The first edition's constant look tables and the profile that hands them to the 3D environment.
namespace E1RenderTables {

constexpr int kTextureSlotCount = 81; // slots 0 to 80
constexpr int kMaterialCount = 123;
constexpr int kFirstSignalSlot = 71;  // station signal slots 71 to 80
constexpr int kSignalSlotCount = 10;
// A park colour c (0 to 31) is drawn with material 78 + c.
constexpr int kColourBase = 78;
// Rows 110 to 119 are the tree billboards.
constexpr int kFirstTreeMaterial = 110;
constexpr int kTreeMaterialCount = 10;
constexpr float kProjectionFar = 2000.0f;

// 68 rows, in load order; slots 4 and 70 have no row.
std::span<const TextureDesc> TextureDescs();
// 123 rows, row i at index i: the program's rows with this edition's texture slots, shifted as
// the first edition numbers them.
std::span<const MaterialDesc> MaterialDescs();

// The first edition's row that draws what the program's material row `programRow` draws, or -1
// where the first edition has no such row (the program's row 72 and its second-game colours).
int MaterialFromProgram(int programRow);
// The first edition's texture slot of the program's texture slot: the slot whose descriptor
// names the same image; 0 where the first edition does not carry that image.
int TextureSlotFromProgram(int programSlot);

// The half-width and height, in world units, of the billboard a tree material row draws.
struct TreeSize {
    float halfWidth;
    float height;
};
// For rows 110 to 119; null for any other row.
const TreeSize* TreeSizeOf(int material);

const RenderProfile& Profile();

} // namespace E1RenderTables
