#pragma once

#include "platform/gfx/D3D8.h"

// One of the environment's 156 materials. Render states point at `material`, so an entry must not
// move while the device exists.
struct MaterialEntry {
    D3DMATERIAL8 material{};
    int textureSlot = 0; // the material's own texture slot, 0 for none
};

// One row of the program's constant material table: colour channels from 0 to 255.
struct MaterialDesc {
    int index;
    int textureSlot;
    float red, green, blue, alpha;
};
