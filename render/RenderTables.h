#pragma once

#include <span>

#include "render/MaterialEntry.h"
#include "render/TextureEntry.h"

// The program's constant look tables, copied into the environment when a device is created.
namespace RenderTables {

constexpr int kTextureSlotCount = 85;    // slots 0 to 84 at creation; named mesh textures follow
constexpr int kMaterialCount = 156;
constexpr int kFirstSignalSlot = 75;     // station signal slots 75 to 84
constexpr int kSignalSlotCount = 10;
constexpr int kRedSignalSlot = 12;
constexpr int kGreenSignalSlot = 13;

// First colour material of each game: a park colour c (0 to 31) is drawn with base + c.
constexpr int kFirstGameColourBase = 79;
constexpr int kSecondGameColourBase = 111;

// Colour keys with a meaning of their own: opaque black becomes transparent; opaque white is the
// sky's key and also asks for a single mip level.
constexpr uint32_t kKeyBlack = 0xFF000000u;
constexpr uint32_t kKeySky = 0xFFFFFFFFu;

std::span<const TextureDesc> TextureDescs();   // 72 rows, in load order
std::span<const MaterialDesc> MaterialDescs(); // applied in order, later rows winning

} // namespace RenderTables
