#pragma once

#include <cstdint>

#include "platform/gfx/D3D8.h"

// The look of one draw call: material, stage-0 texture and whether it blends. The environment
// interns states so that equal looks share one object, and remembers the one applied last so that
// consecutive draws send the device only what changed.
class CRenderState {
public:
    CRenderState(const D3DMATERIAL8* material, IDirect3DTexture8* texture, uint32_t alpha)
        : m_material(material), m_texture(texture), m_alpha(alpha) {}
    virtual ~CRenderState() = default;

    // Equal when material, texture and alpha flag are the same. Materials compare by identity:
    // two entries with equal colours are different looks.
    virtual bool Equals(const CRenderState& other) const;

    // Sends the device what differs from `previous` (everything when `force`). Returns the first
    // failing device result, or D3D_OK.
    virtual HRESULT Apply(IDirect3DDevice8* device, const CRenderState* previous, bool force) const;

    // Not owned: a material of the environment's table or the shared all-zero material.
    const D3DMATERIAL8* m_material;
    // Not owned and holding no reference; copied from the texture slot when the state is made, so a
    // later change of the slot does not reach it.
    IDirect3DTexture8* m_texture;
    uint32_t m_alpha;
};

// The all-zero material of the default state, shared by every environment.
const D3DMATERIAL8& DefaultMaterial();
