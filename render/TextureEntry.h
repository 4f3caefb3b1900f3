#pragma once

#include <cstdint>

class IDirect3DTexture8;

// One slot of the environment's texture table. Scene data and builders name a look by slot number;
// slot 0 is always empty and means "no texture".
struct TextureEntry {
    // The table holds one reference, except in the station signal slots, which only borrow the
    // pointer of the red or green lamp slot.
    IDirect3DTexture8* texture = nullptr;
    // 1 when the image has a colour key or is a TGA: states made with this slot blend.
    uint32_t alpha = 0;
    // 1 when the slot's texture is drawn with stage 0's texture transform on (the descriptor's
    // kTextureTransform flag); only the first edition's draw records read it.
    uint32_t textureTransform = 0;
    // Descriptor name for textures loaded by name, empty for bitmap resources. Longer names are cut
    // to fit (31 characters and the terminator).
    char name[32] = {};
};

// One row of the program's constant texture table.
struct TextureDesc {
    int slot;
    int bitmap;         // bitmap resource number, 0 when the texture is named
    const char* name;   // null for bitmaps
    uint32_t colourKey; // ARGB, 0 for none
    uint32_t flags = 0; // kTextureTransform, or 0
};

// TextureDesc::flags: the slot's texture is drawn with stage 0's texture transform on.
constexpr uint32_t kTextureTransform = 2;

// Stores a name in the entry, cut to fit its field.
void SetTextureName(TextureEntry& entry, const char* name);
// True when the entry has a name and it matches `name` without regard to case, as far as the
// field holds (a long name matches the cut form it was stored in).
bool TextureNameMatches(const TextureEntry& entry, const char* name);
