#pragma once

#include <cstdint>

#include "platform/gfx/D3D8.h"
#include "platform/gfx/D3DX8Math.h"

// One draw call of a first-edition batch. It names its look by numbers (a material row and a
// texture slot of the environment's tables) instead of an interned render state, and carries
// its own bounding sphere instead of a culling-bounds object. Builders keep one working record
// per batch and part; closing it stores a heap copy in the batch.
struct CE1DrawRecord {
    enum : uint16_t {
        kTypeMask = 7,          // Direct3D primitive type: D3DPT_TRIANGLELIST or D3DPT_TRIANGLESTRIP
        kBehindEye = 1u << 3,   // left out of the transparent pass of the frame being drawn
        kTransparent = 1u << 5, // sorted after every opaque record
        kIndexed = 1u << 6,     // drawn from the batch's index buffer
        kRebased = 1u << 7,     // the index buffer is bound with minIndex as its base vertex
        kBillboard = 1u << 8,   // drawn with the billboard matrix moved to billboardPosition
        kSphereCulled = 1u << 9 // skipped when its sphere is out of sight
    };
    static constexpr uint32_t kOpenMinIndex = 0xFFFF;

    // Non-indexed: the vertices of the strip or list; indexed: highest index - lowest index + 1.
    uint32_t vertexCount = 0;
    uint32_t primitiveCount = 0;
    // First vertex, or first index when indexed.
    uint32_t start = 0;
    uint32_t minIndex = kOpenMinIndex;
    uint32_t material = 0;
    // 0: the material's own slot (resolved when the record is stored).
    uint32_t textureSlot = 0;
    uint16_t flags = D3DPT_TRIANGLESTRIP;
    D3DXVECTOR3 billboardPosition{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 centre{0.0f, 0.0f, 0.0f};
    float radius = 0.0f;
    // Stage 0's texture transform for this record; null for none. Not owned.
    const D3DXMATRIX* textureMatrix = nullptr;

    uint32_t Type() const { return flags & kTypeMask; }
    bool IsStrip() const { return Type() == D3DPT_TRIANGLESTRIP; }
    bool IsList() const { return Type() == D3DPT_TRIANGLELIST; }
    bool Is(uint16_t flag) const { return (flags & flag) != 0; }
    void SetType(uint32_t type) { flags = static_cast<uint16_t>((flags & ~kTypeMask) | (type & kTypeMask)); }
};

// Opaque before transparent, then by texture slot, then by material (negative, 0, positive), so
// that consecutive draws share textures and materials.
int CompareDrawGroups(const CE1DrawRecord& a, const CE1DrawRecord& b);
