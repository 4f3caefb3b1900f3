#include "render/RenderState.h"

const D3DMATERIAL8& DefaultMaterial()
{
    static const D3DMATERIAL8 zero{};
    return zero;
}

bool CRenderState::Equals(const CRenderState& other) const
{
    return m_material == other.m_material && m_texture == other.m_texture && m_alpha == other.m_alpha;
}

HRESULT CRenderState::Apply(IDirect3DDevice8* device, const CRenderState* previous, bool force) const
{
    // Without a previous state there is nothing to compare with: send everything.
    if (!previous)
        force = true;
    HRESULT result = D3D_OK;
    auto keep = [&result](HRESULT hr) {
        if (FAILED(hr) && SUCCEEDED(result))
            result = hr;
    };

    if (force || m_material != previous->m_material)
        keep(device->SetMaterial(m_material));

    if (force || m_texture != previous->m_texture) {
        keep(device->SetTexture(0, m_texture));
        IDirect3DTexture8* before = previous ? previous->m_texture : nullptr;
        // The colour operation only changes between textured and untextured looks.
        if (m_texture && !before)
            keep(device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE));
        else if (!m_texture && before)
            keep(device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE));
    }

    if (force || m_alpha != previous->m_alpha)
        keep(device->SetRenderState(D3DRS_ALPHABLENDENABLE, m_alpha));

    return result;
}
