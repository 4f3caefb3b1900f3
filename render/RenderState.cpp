/*
 * Compares looks and sends the device the difference between two of them. Both jobs depend on
 * where the texture comes from: a plain state keeps a fixed pointer, while a signal state looks
 * its slot up in the table whenever Texture is called.
 */
#include "render/RenderState.h"

#include <cstddef>

const D3DMATERIAL8& DefaultMaterial()
{
    static const D3DMATERIAL8 zero{};
    return zero;
}

CRenderState::CRenderState(const D3DMATERIAL8* material, const std::vector<TextureEntry>* table, int signalSlot,
                           uint32_t alpha)
    : m_material(material), m_texture(nullptr), m_alpha(alpha), m_signalTable(table), m_signalSlot(signalSlot)
{
    // The table and slot are already set by the initialiser list, so this reads the slot as it is
    // now; later lookups bypass the copy.
    m_texture = Texture();
}

IDirect3DTexture8* CRenderState::Texture() const
{
    if (!m_signalTable)
        return m_texture;
    // A slot outside the table yields null, which Apply treats as an untextured look.
    if (m_signalSlot < 0 || static_cast<std::size_t>(m_signalSlot) >= m_signalTable->size())
        return nullptr;
    return (*m_signalTable)[static_cast<std::size_t>(m_signalSlot)].texture;
}

bool CRenderState::Equals(const CRenderState& other) const
{
    if (m_material != other.m_material || m_alpha != other.m_alpha)
        return false;
    // A signal state never equals a plain one, even while both show the same texture, because the
    // plain state's table is null.
    if (IsSignal() || other.IsSignal())
        return m_signalTable == other.m_signalTable && m_signalSlot == other.m_signalSlot;
    return m_texture == other.m_texture;
}

HRESULT CRenderState::Apply(IDirect3DDevice8* device, const CRenderState* previous, bool force) const
{
    // Without a previous state there is nothing to compare with: send everything.
    if (!previous)
        force = true;
    HRESULT result = D3D_OK;
    // Keeps the first failure but lets the remaining calls go ahead.
    auto keep = [&result](HRESULT hr) {
        if (FAILED(hr) && SUCCEEDED(result))
            result = hr;
    };

    if (force || m_material != previous->m_material)
        keep(device->SetMaterial(m_material));

    IDirect3DTexture8* texture = Texture();
    IDirect3DTexture8* before = previous ? previous->Texture() : nullptr;
    if (force || texture != before) {
        keep(device->SetTexture(0, texture));
        // The colour operation only changes between textured and untextured looks.
        if (texture && !before)
            keep(device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE));
        else if (!texture && before)
            keep(device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE));
    }

    if (force || m_alpha != previous->m_alpha)
        keep(device->SetRenderState(D3DRS_ALPHABLENDENABLE, m_alpha));

    return result;
}
