#pragma once

#include <array>
#include <span>

#include "render/MaterialEntry.h"
#include "render/TextureEntry.h"

// What the 3D environment takes from the edition it runs in: its constant texture and material
// tables, the size of both tables, where the station signal slots lie, which slots the sky faces
// use and where the projection's far plane lies. The program has one profile, the first edition
// another; the environment's code is the same for both.
struct RenderProfile {
    std::span<const TextureDesc> textures;   // loaded in this order
    std::span<const MaterialDesc> materials; // applied in order, later rows winning
    int textureSlotCount;                    // slots 0 to count - 1 at creation
    int materialCount;
    int firstSignalSlot; // the station signal slots follow on from here
    int signalSlotCount;
    // Texture slot of each sky face: front (+z), back (-z), left (-x), right (+x), top (+y),
    // bottom (-y).
    std::array<int, 6> skyFaceSlots;
    float projectionFar;
    // On an adapter that cannot use DXT1 textures, a texture named without extension is looked
    // for as ".jpg" first (the program converts its ".dds" image in software instead).
    bool jpegFirstWithoutDxt1;
};

// The program's profile: the tables of RenderTables, 85 slots, 156 materials, signal slots 75 to
// 84, the sky in slots 66 to 71, the far plane at 4000.
const RenderProfile& ProgramRenderProfile();
