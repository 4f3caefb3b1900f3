/*
 * Creates the first edition's batches, translates the program's material and slot numbers into the
 * edition's own, and caches the device state that draw records set. A drawing pass calls
 * BeginRecords, then the Select methods, which skip a device call when the cache already holds the
 * value, then EndRecords. The cache holds true only while nothing else sets the same device
 * states, so it is emptied after interned states were applied. Batches belong to m_batches;
 * m_alphaMesh merely points at one of them.
 */
#include "edition1/render/E1Environment.h"

#include <algorithm>
#include <memory>

#include "edition1/render/E1GeometryBatch.h"
#include "edition1/render/E1RenderTables.h"
#include "render/SkyTables.h"

CE1Environment::CE1Environment() : CD3DEnvironment(E1RenderTables::Profile()) {}

CE1GeometryBatch* CE1Environment::NewE1GeometryBatch()
{
    auto batch = std::make_unique<CE1GeometryBatch>(this);
    CE1GeometryBatch* out = batch.get();
    m_batches.push_back(std::move(batch));
    return out;
}

CE1AlphaBatch* CE1Environment::NewE1AlphaBatch()
{
    auto batch = std::make_unique<CE1AlphaBatch>(this);
    CE1AlphaBatch* out = batch.get();
    m_batches.push_back(std::move(batch));
    return out;
}

CGeometryBatch* CE1Environment::NewSceneBatch()
{
    return NewE1GeometryBatch();
}

// Only the shared batch is returned. The edition's own is reached through m_alphaMesh, which
// CommitEditionBatches and DrawEditionTransparent use.
CAlphaBatch* CE1Environment::NewSceneAlphaBatch()
{
    m_alphaMesh = NewE1AlphaBatch();
    return NewAlphaBatch();
}

void CE1Environment::CommitEditionBatches()
{
    // The IsFinished test keeps a batch that is already finished from being committed again.
    if (m_alphaMesh && !m_alphaMesh->IsFinished())
        m_alphaMesh->Commit("AlphaMesh", false);
}

HRESULT CE1Environment::DrawEditionTransparent(const D3DXMATRIX* billboard)
{
    if (!m_alphaMesh || !m_device)
        return D3D_OK;
    m_alphaMesh->m_billboardMatrix = billboard;
    return m_alphaMesh->DrawSorted();
}

void CE1Environment::ReleaseDeviceObjects()
{
    // The batch goes with the others.
    m_alphaMesh = nullptr;
    CD3DEnvironment::ReleaseDeviceObjects();
}

int CE1Environment::SlotFromProgram(int programSlot)
{
    // Zero means "the material's own slot" and is no slot to translate.
    if (programSlot == 0)
        return 0;
    const int firstSignal = ProgramRenderProfile().firstSignalSlot;
    const int signals = ProgramRenderProfile().signalSlotCount;
    // Signal slots keep their place within the range: program slot 78, the fourth from 75, becomes
    // 71 + (78 - 75) = 74.
    if (programSlot >= firstSignal && programSlot < firstSignal + signals)
        return E1RenderTables::kFirstSignalSlot + (programSlot - firstSignal);
    return E1RenderTables::TextureSlotFromProgram(programSlot);
}

int CE1Environment::MaterialRow(int programRow) const
{
    return E1RenderTables::MaterialFromProgram(programRow);
}

// Both arguments are in the program's numbering. Passing a row or slot of this edition would
// translate it a second time.
CRenderState* CE1Environment::CreateRenderState(int material, int textureSlot)
{
    const int row = MaterialRow(material);
    // A slot this edition does not carry draws with the material's own.
    return CD3DEnvironment::CreateRenderState(row, SlotFromProgram(textureSlot));
}

CGeometryBatch* CE1Environment::BuildSky()
{
    CE1GeometryBatch* sky = NewE1GeometryBatch();
    uint32_t firstVertex = 0, firstIndex = 0;
    SceneVertex* vertices = sky->AllocVertices(SkyTables::Vertices().size(), firstVertex);
    for (const SkyTables::SkyVertex& v : SkyTables::Vertices()) {
        vertices->position = D3DXVECTOR3(v.x, v.y, v.z);
        vertices->normal = D3DXVECTOR3(v.nx, v.ny, v.nz);
        vertices->u = v.u;
        vertices->v = v.v;
        ++vertices;
    }
    for (int k = 0; k < SkyTables::kFaceCount; ++k) {
        // Each face owns four consecutive vertices. With firstVertex 0, face 2 has base 8 and the
        // triangles 8, 10, 9 and 8, 11, 10.
        const auto base = static_cast<uint16_t>(firstVertex + 4 * k);
        const uint16_t face[6] = {base, static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 1),
                                  base, static_cast<uint16_t>(base + 3), static_cast<uint16_t>(base + 2)};
        std::copy(face, face + 6, sky->AllocIndices(6, firstIndex));
        CE1DrawRecord record;
        record.flags = static_cast<uint16_t>(uint32_t{D3DPT_TRIANGLELIST} | CE1DrawRecord::kIndexed);
        record.start = firstIndex;
        record.primitiveCount = 2;
        // Material and slot go into the record untranslated, because records do not pass through
        // CreateRenderState.
        record.material = SkyTables::kSkyMaterial;
        record.textureSlot = static_cast<uint32_t>(m_profile->skyFaceSlots[static_cast<size_t>(k)]);
        // With no points the record gets no sphere, so a sky face is not culled by one.
        sky->CreateDrawGroup(record, nullptr);
    }
    sky->Commit("Sky", false);
    return sky;
}

// A non-null m_currentState means an interned state was applied since EndRecords cleared it, so
// the cached values may no longer be those on the device. Between consecutive record passes the
// cache survives, and a batch skips what the batch before it already set.
void CE1Environment::BeginRecords()
{
    // Nothing was applied since the last records pass; or the cache was just emptied and the
    // device holds the default state, which is what an empty cache stands for.
    if (!m_currentState || (m_cacheEmpty && !m_states.empty() && m_currentState == m_states.front().get()))
        return;
    ForgetCache();
}

void CE1Environment::EndRecords()
{
    m_currentState = nullptr;
    m_cacheEmpty = false;
}

void CE1Environment::ResetRenderStateCache()
{
    // Batches made in the shared form still draw through interned states.
    CD3DEnvironment::ResetRenderStateCache();
    ForgetCache();
}

// The last texture matrix may stay on the device, as it has no effect while the texture transform
// is disabled. Without a device only the cached values are emptied.
void CE1Environment::ForgetCache()
{
    m_cacheEmpty = true;
    m_cachedTexture = nullptr;
    m_cachedAlphaBlend = 0;
    m_cachedTextureMatrix = nullptr;
    m_cachedTextureTransform = 0;
    m_cachedMaterial = -1;
    if (!m_device)
        return;
    // Meshes and the font set the device directly: make the device match the empty cache, or a
    // record without texture or blending would inherit theirs.
    m_device->SetTexture(0, nullptr);
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    m_device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
}

const TextureEntry& CE1Environment::Slot(uint32_t slot) const
{
    // Static because a reference to it is returned.
    static const TextureEntry none{};
    return slot < m_textures.size() ? m_textures[slot] : none;
}

const MaterialEntry* CE1Environment::Material(uint32_t row) const
{
    return row < m_materials.size() ? &m_materials[row] : nullptr;
}

uint32_t CE1Environment::ResolveSlot(uint32_t material, uint32_t textureSlot) const
{
    if (textureSlot != 0)
        return textureSlot;
    const MaterialEntry* entry = Material(material);
    // The test for a positive slot keeps a negative one from turning into a huge unsigned number.
    // A result of 0 means the record is untextured.
    return entry && entry->textureSlot > 0 ? static_cast<uint32_t>(entry->textureSlot) : 0u;
}

bool CE1Environment::IsTransparent(uint32_t material, uint32_t textureSlot) const
{
    const MaterialEntry* entry = Material(material);
    if (entry && entry->material.Diffuse.a < 1.0f)
        return true;
    // Slot 0 stands for no texture here, so table entry 0 is not consulted. Callers pass a slot
    // that ResolveSlot has already settled.
    return textureSlot != 0 && Slot(textureSlot).alpha != 0;
}

void CE1Environment::SelectTexture(uint32_t slot, bool full)
{
    const TextureEntry& entry = Slot(slot);
    // Textures are compared by pointer, so two slots that share one cost no device call. The
    // colour operation changes only between textured and untextured; going from one texture to
    // another leaves it alone.
    if (entry.texture != m_cachedTexture) {
        m_device->SetTexture(0, entry.texture);
        if (full) {
            if (!m_cachedTexture && entry.texture)
                m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
            else if (!entry.texture)
                m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
        }
        m_cachedTexture = entry.texture;
    }
    // Tested apart from the texture, since slots may share a texture pointer and still differ in
    // their alpha flag.
    if (full && entry.alpha != m_cachedAlphaBlend) {
        m_cachedAlphaBlend = entry.alpha;
        m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, entry.alpha ? TRUE : FALSE);
    }
}

HRESULT CE1Environment::SelectMaterial(uint32_t row)
{
    if (static_cast<int>(row) == m_cachedMaterial)
        return D3D_OK;
    // A row outside the table draws with the all-zero material, as an interned state would.
    static const D3DMATERIAL8 zero{};
    const MaterialEntry* entry = Material(row);
    const HRESULT hr = m_device->SetMaterial(entry ? &entry->material : &zero);
    if (FAILED(hr))
        return hr;
    // Recorded only after success, so that a row the device refused is tried again by the next
    // record.
    m_cachedMaterial = static_cast<int>(row);
    return D3D_OK;
}

void CE1Environment::SelectTextureMatrix(const D3DXMATRIX* matrix)
{
    // Matrices are compared by address: new contents at the same address reach the device only
    // after the cache was forgotten. A null matrix leaves the last one in place.
    if (!matrix || matrix == m_cachedTextureMatrix)
        return;
    m_cachedTextureMatrix = matrix;
    m_device->SetTransform(D3DTS_TEXTURE0, matrix);
}

void CE1Environment::SelectTextureTransform(uint32_t slot)
{
    // The flag comes from the texture slot, not from whether the record carries a matrix.
    const uint32_t flag = Slot(slot).textureTransform;
    if (flag == m_cachedTextureTransform)
        return;
    m_cachedTextureTransform = flag;
    m_device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, flag ? D3DTTFF_COUNT2 : D3DTTFF_DISABLE);
}
