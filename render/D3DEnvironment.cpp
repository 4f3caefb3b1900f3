/*
 * Owns what riding draws with and ties its lifetime to the attached device. After Attach has made
 * the default state, the tables are loaded, and CreateRenderState combines a material row and a
 * texture slot into a shared state that groups point to. Batches and states are handed out as
 * borrowed pointers that end with ReleaseDeviceObjects. Because groups refer to states and states
 * to material rows, both the loading order and the release order matter.
 */
#include "render/D3DEnvironment.h"

#include "render/AlphaBatch.h"
#include "render/GeometryBatch.h"
#include "render/InstanceBatch.h"
#include "render/RenderState.h"

CD3DEnvironment::CD3DEnvironment(const RenderProfile& profile)
    : m_profile(&profile),
      m_textures(static_cast<size_t>(profile.textureSlotCount)),
      m_materials(static_cast<size_t>(profile.materialCount))
{
    // A base-class member, so it is set in the body; SetProjection reads it later.
    m_projectionFar = profile.projectionFar;
}

CD3DEnvironment::~CD3DEnvironment()
{
    // During destruction this reaches this class's ReleaseDeviceObjects, not an override, so a
    // derived class must release its own objects in its own destructor.
    Destroy();
}

HRESULT CD3DEnvironment::Attach(IDirect3DDevice8* device, CD3DView* ownerView)
{
    m_device = device;
    m_ownerView = ownerView;
    // This becomes element 0 only when the list is empty, so call Destroy before attaching again.
    m_states.push_back(std::make_unique<CRenderState>(&DefaultMaterial(), nullptr, 0));
    m_currentState = m_states.front().get();
    if (!m_device)
        return D3DERR_INVALIDCALL;
    // Nothing is known of a new device's states, hence no previous state and a forced apply.
    return m_currentState->Apply(m_device, nullptr, true);
}

void CD3DEnvironment::ReleaseTextures()
{
    const int firstSignal = m_profile->firstSignalSlot;
    const int endSignal = firstSignal + m_profile->signalSlotCount;
    // Slot 0 stands for no texture and is never loaded, so the loop starts at 1.
    for (size_t slot = 1; slot < m_textures.size(); ++slot) {
        // The signal slots only borrow the lamp textures of slots 12 and 13.
        const bool signal = static_cast<int>(slot) >= firstSignal && static_cast<int>(slot) < endSignal;
        if (!signal && m_textures[slot].texture)
            m_textures[slot].texture->Release();
    }
    // Fresh entries replace the released pointers, so a second call does not release them again.
    m_textures.assign(static_cast<size_t>(m_profile->textureSlotCount), TextureEntry{});
}

void CD3DEnvironment::ReleaseDeviceObjects()
{
    ReleaseTextures();
    // Groups point at states, so the batches go first.
    for (auto& batch : m_batches)
        batch->Release();
    m_batches.clear();
    m_states.clear();
    // Nothing is current until the next attach makes a new default state.
    m_currentState = nullptr;
}

void CD3DEnvironment::Destroy()
{
    ReleaseDeviceObjects();
    if (m_device) {
        m_device->Release();
        // Clearing the pointer lets the destructor run Destroy again after an explicit call
        // without a second Release.
        m_device = nullptr;
    }
}

int CD3DEnvironment::SignalSlot(int station)
{
    using namespace RenderTables;
    if (station < 0 || station >= kSignalSlotCount)
        return 0;
    // Uses the program's numbering, not m_profile. The 0 returned above is also what
    // CreateRenderState takes as "the material's own slot".
    return kFirstSignalSlot + station;
}

void CD3DEnvironment::LoadTexturesAndMaterials()
{
    for (const TextureDesc& row : m_profile->textures) {
        if (row.slot <= 0 || static_cast<size_t>(row.slot) >= m_textures.size())
            continue;
        TextureEntry& entry = m_textures[static_cast<size_t>(row.slot)];
        LoadTexture(entry, row); // a missing texture leaves its slot empty
        entry.textureTransform = (row.flags & kTextureTransform) ? 1u : 0u;
    }
    LoadMaterials();
}

void CD3DEnvironment::LoadMaterials()
{
    for (const MaterialDesc& row : m_profile->materials) {
        if (row.index < 0 || static_cast<size_t>(row.index) >= m_materials.size())
            continue;
        MaterialEntry entry;
        D3DMATERIAL8& m = entry.material;
        // 255 becomes exactly 1.0, which CreateRenderState needs to see a material as opaque; 128
        // becomes about 0.502.
        m.Diffuse = {row.red / 255.0f, row.green / 255.0f, row.blue / 255.0f, row.alpha / 255.0f};
        m.Ambient = m.Diffuse;
        // The mine train's tunnels stay dark: half the ambient colour on its tunnel materials.
        if (m_currentRideUnlit && row.index >= 48 && row.index <= 55)
            m.Ambient = {row.red / 510.0f, row.green / 510.0f, row.blue / 510.0f, row.alpha / 510.0f};
        entry.textureSlot = row.textureSlot;
        // Overwritten in place, so states already pointing at this row see the new colours, though
        // their alpha flag stays as it was at creation.
        m_materials[static_cast<size_t>(row.index)] = entry;
    }
}

CRenderState* CD3DEnvironment::CreateRenderState(int material, int textureSlot)
{
    // Before Attach there is no default state to fall back on, and the result is null.
    if (material < 0 || static_cast<size_t>(material) >= m_materials.size())
        return m_states.empty() ? nullptr : m_states.front().get();
    const MaterialEntry& entry = m_materials[static_cast<size_t>(material)];
    const int slot = textureSlot != 0 ? textureSlot : entry.textureSlot;
    // A slot outside the table draws untextured, like a slot whose texture is missing.
    static const TextureEntry none{};
    const TextureEntry& texture =
        slot > 0 && static_cast<size_t>(slot) < m_textures.size() ? m_textures[static_cast<size_t>(slot)] : none;
    // Either source is enough: an opaque texture on a material with alpha 128 still counts as
    // transparent.
    const uint32_t alpha = (texture.alpha != 0 || entry.material.Diffuse.a != 1.0f) ? 1u : 0u;
    // A station's lamp follows its signal slot, which the train logic switches between the red and
    // the green lamp while riding.
    std::unique_ptr<CRenderState> state;
    if (slot >= m_profile->firstSignalSlot && slot < m_profile->firstSignalSlot + m_profile->signalSlotCount)
        state = std::make_unique<CRenderState>(&entry.material, &m_textures, slot, alpha);
    else
        state = std::make_unique<CRenderState>(&entry.material, texture.texture, alpha);
    // Set before interning, which may delete this state and return an earlier equal one.
    state->m_materialRow = material;
    state->m_textureSlot = slot > 0 && static_cast<size_t>(slot) < m_textures.size() ? slot : 0;
    return InternRenderState(std::move(state));
}

// Equal states share one object, so ResetRenderStateCache can compare pointers. Growing the list
// moves only the owning pointers, so addresses already handed out stay valid.
CRenderState* CD3DEnvironment::InternRenderState(std::unique_ptr<CRenderState> state)
{
    if (!state)
        return nullptr;
    for (auto& existing : m_states) {
        if (existing->Equals(*state))
            return existing.get();
    }
    m_states.push_back(std::move(state));
    return m_states.back().get();
}

void CD3DEnvironment::ResetRenderStateCache()
{
    if (m_states.empty())
        return;
    CRenderState* defaultState = m_states.front().get();
    // If the default is already current, nothing is sent to the device. Without a device only the
    // pointer changes.
    if (m_currentState != defaultState && m_device)
        defaultState->Apply(m_device, m_currentState, false);
    m_currentState = defaultState;
}

// The environment keeps ownership; the returned pointer is valid until ReleaseDeviceObjects.
CGeometryBatch* CD3DEnvironment::NewGeometryBatch()
{
    auto batch = std::make_unique<CGeometryBatch>(this);
    CGeometryBatch* out = batch.get();
    m_batches.push_back(std::move(batch));
    return out;
}

CAlphaBatch* CD3DEnvironment::NewAlphaBatch()
{
    auto batch = std::make_unique<CAlphaBatch>(this);
    // Taken before the move, which leaves batch empty; it also keeps the derived type that
    // DrawSorted needs.
    CAlphaBatch* out = batch.get();
    m_batches.push_back(std::move(batch));
    return out;
}

CInstanceBatch* CD3DEnvironment::NewInstanceBatch()
{
    auto batch = std::make_unique<CInstanceBatch>(this);
    CInstanceBatch* out = batch.get();
    // All kinds share this list, so they are released in the order they were made.
    m_batches.push_back(std::move(batch));
    return out;
}
