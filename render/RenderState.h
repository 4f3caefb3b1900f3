#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/D3D8.h"
#include "render/TextureEntry.h"

// The look of one draw call: material, stage-0 texture and whether it blends. The environment
// interns states so that equal looks share one object, and remembers the one applied last so that
// consecutive draws send the device only what changed.
class CRenderState {
public:
    CRenderState(const D3DMATERIAL8* material, IDirect3DTexture8* texture, uint32_t alpha)
        : m_material(material), m_texture(texture), m_alpha(alpha) {}
    // A state that shows whatever texture a station signal slot of `table` holds when it is
    // applied, so that a station's lamp turns from red to green as its trains come and go.
    CRenderState(const D3DMATERIAL8* material, const std::vector<TextureEntry>* table, int signalSlot,
                 uint32_t alpha);
    virtual ~CRenderState() = default;

    // Equal when material, texture and alpha flag are the same (signal states: the same slot).
    // Materials compare by identity: two entries with equal colours are different looks.
    virtual bool Equals(const CRenderState& other) const;

    // Sends the device what differs from `previous` (everything when `force`). Returns the first
    // failing device result, or D3D_OK.
    virtual HRESULT Apply(IDirect3DDevice8* device, const CRenderState* previous, bool force) const;

    // The texture the state draws with now: the signal slot's for a signal state, else m_texture.
    IDirect3DTexture8* Texture() const;
    bool IsSignal() const { return m_signalTable != nullptr; }

    // Not owned: a material of the environment's table or the shared all-zero material.
    const D3DMATERIAL8* m_material;
    // Not owned and holding no reference; copied from the texture slot when the state is made, so a
    // later change of the slot does not reach it (except for signal states, see Texture()).
    IDirect3DTexture8* m_texture;
    uint32_t m_alpha;
    // For signal states: the environment's texture table and the slot read at each apply.
    const std::vector<TextureEntry>* m_signalTable = nullptr;
    int m_signalSlot = 0;
    // The material row and texture slot the state was asked for with (the slot resolved from the
    // material's own when 0 was asked): what a batch that keeps its draw calls by number records.
    int m_materialRow = -1;
    int m_textureSlot = 0;
};

// The all-zero material of the default state, shared by every environment.
const D3DMATERIAL8& DefaultMaterial();
