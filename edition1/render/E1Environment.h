#pragma once

#include <cstdint>

#include "render/D3DEnvironment.h"

class CE1AlphaBatch;
class CE1GeometryBatch;
struct CE1DrawRecord;

// The first edition's 3D environment: its own tables (81 texture slots, 123 materials, signal
// slots 71 to 80, the sky in slots 63 to 68, the far plane at 2000) and, in place of interned
// render states, a cache of the last texture, blending, texture transform and material that its
// draw records set on the device.
class CE1Environment : public CD3DEnvironment {
public:
    CE1Environment();

    CE1GeometryBatch* NewE1GeometryBatch();
    CE1AlphaBatch* NewE1AlphaBatch();

    // Every batch the scene and ride builders fill is a batch of draw records.
    CGeometryBatch* NewSceneBatch() override;
    // Two transparent batches: this edition's own of draw records (m_alphaMesh), for the
    // edition's own builders, and one of the shared kind, which the shared support builders fill
    // with faces in this edition's rows and slots (through CreateRenderState).
    CAlphaBatch* NewSceneAlphaBatch() override;
    void CommitEditionBatches() override;
    HRESULT DrawEditionTransparent(const D3DXMATRIX* billboard) override;
    void ReleaseDeviceObjects() override;

    // The shared builders ask for materials and slots in the program's numbering: the state is
    // made from this edition's row and slot that draw the same (MaterialFromProgram,
    // TextureSlotFromProgram; the program's signal slots 75 to 84 are this edition's 71 to 80).
    // A row this edition lacks gives the default state.
    CRenderState* CreateRenderState(int material, int textureSlot) override;
    int MaterialRow(int programRow) const override;
    // The slot of this edition that stands for the program's slot `programSlot` (0 stays 0).
    static int SlotFromProgram(int programSlot);

    // The sky cube as a batch of draw records, one per face, each with its face's sky slot.
    CGeometryBatch* BuildSky() override;

    // Forgets the cache and puts the device in the state the forgotten cache stands for: no
    // texture (colour operation off), no blending, no texture transform. The next record then
    // sets what it needs, whatever a mesh or the font left on the device.
    void ResetRenderStateCache() override;

    // Around every drawing of records. Batches that the shared builders make in the shared form
    // (the footpaths' transparent faces) draw through interned states, which set the device
    // behind this cache: a records pass after one forgets the cache first, and leaves the shared
    // states knowing nothing of the device, so that the next one is applied in full.
    void BeginRecords();
    void EndRecords();

    // The texture slot's entry, or an empty entry for a slot outside the table.
    const TextureEntry& Slot(uint32_t slot) const;
    // The material row, or null for a row outside the table.
    const MaterialEntry* Material(uint32_t row) const;
    // The texture slot a record with `textureSlot` draws with: the material's own slot for 0.
    uint32_t ResolveSlot(uint32_t material, uint32_t textureSlot) const;
    // Whether a record of this material and slot blends: the material is not fully opaque, or the
    // slot's texture carries an alpha flag.
    bool IsTransparent(uint32_t material, uint32_t textureSlot) const;

    // Stage-0 texture change of one record through the cache. With `full`, the colour operation
    // follows textured/untextured changes and blending follows the slot's alpha flag; the
    // transparent pass, which sets both for the whole pass, asks for the texture alone.
    void SelectTexture(uint32_t slot, bool full);
    // Sets the material row when it is not the cached one; the device's result.
    HRESULT SelectMaterial(uint32_t row);
    // Sets a record's texture matrix when it differs from the cached one.
    void SelectTextureMatrix(const D3DXMATRIX* matrix);
    // Turns stage 0's texture transform on or off to match the slot's flag.
    void SelectTextureTransform(uint32_t slot);

    // The state cache.
    IDirect3DTexture8* m_cachedTexture = nullptr;
    uint32_t m_cachedAlphaBlend = 0;
    const D3DXMATRIX* m_cachedTextureMatrix = nullptr;
    uint32_t m_cachedTextureTransform = 0;
    int m_cachedMaterial = -1;

    // Triangles sent to the device since the counter was last cleared.
    uint64_t m_triangleCount = 0;

    // The transparent batch of the scene between device creation and release; null otherwise.
    CE1AlphaBatch* m_alphaMesh = nullptr;

private:
    // Empties the cache and puts the device in the state the empty cache stands for.
    void ForgetCache();
    // Set when the cache was emptied and no records were drawn since.
    bool m_cacheEmpty = true;
};
