/*
 * Turns the guest records of a park image into placed figures and draws them. BuildPeeps walks the
 * records, ClassifyGuest picks a figure or rejects the record, and GuestWorld makes the matrix
 * stored with each instance. Instances point at the two models without owning them, so the list is
 * emptied before the models are destroyed. Draw borrows the environment's world-view matrix and
 * the device's world transform for each guest, then puts both back.
 */
#include "edition1/scene/E1Peeps.h"

#include "edition1/E1Doc.h"
#include "edition1/render/E1Environment.h"
#include "render/MatrixHelpers.h"
#include "render/MeshObject.h"
#include "scene/SceneryBuilder.h"

namespace e1scene {

namespace {

constexpr size_t kKind = 0x00, kX = 0x0E, kY = 0x10, kZ = 0x12, kDirection = 0x1E, kState = 0x2B, kMesh = 0x2D,
                 kOutside = 0x2E;
constexpr int kBalloonSelector = 16;
// Guest positions are 32 to a tile: a guest whose x or y lies beyond the map (the game keeps
// guests who are not placed anywhere far outside it) stands nowhere to be seen.
constexpr int kMapExtent = 32 * CE1Doc::kMapSize;

// Reads two bytes, low byte first, with no alignment needed. The result is never negative (0 to
// 65535), so ClassifyGuest needs only an upper bound on positions.
int U16(const uint8_t* p) { return p[0] | (p[1] << 8); }

// The states in which a guest stands or walks in view.
bool StateShown(int state)
{
    switch (state) {
    case 0: case 1: case 2: case 5: case 6: case 8: case 10: case 13: case 14: case 15: case 17:
        return true;
    default:
        return false;
    }
}

void DestroyMesh(std::unique_ptr<CMeshObject>& mesh)
{
    if (mesh) {
        mesh->DestroyWithRoles();
        mesh.reset();
    }
}

}  // namespace

GuestMesh ClassifyGuest(const uint8_t* r)
{
    if (r[kKind] != 1 || r[kOutside] != 0)
        return GuestMesh::None;
    if (!StateShown(r[kState]) || r[kDirection] > 31)
        return GuestMesh::None;
    if (U16(r + kX) >= kMapExtent || U16(r + kY) >= kMapExtent)
        return GuestMesh::None;
    const int selector = r[kMesh];
    if (selector == kBalloonSelector)
        return GuestMesh::Balloon;
    if (selector == 0 || (selector >= 17 && selector <= 19) || (selector >= 21 && selector <= 30))
        return GuestMesh::Peep;
    return GuestMesh::None;
}

D3DXMATRIX GuestWorld(const uint8_t* r)
{
    // The 32 directions fall into four quarters of eight: direction 13 gives 13 >> 3 = 1. The mask
    // keeps the index within 0 to 3 for any byte value.
    D3DXMATRIX world = *DirectionMatrix((r[kDirection] >> 3) & 3);
    // Halving makes a tile 16 world units wide, so a record x of 80 lands at 40.0, two and a half
    // tiles in. The record's z is the height and goes into the world's y; its y becomes the
    // world's z.
    world._41 = static_cast<float>(U16(r + kX)) * 0.5f;
    world._42 = static_cast<float>(U16(r + kZ)) * 0.5f;
    world._43 = static_cast<float>(U16(r + kY)) * 0.5f;
    return world;
}

CE1Peeps::CE1Peeps() = default;

CE1Peeps::~CE1Peeps() { Release(); }

void CE1Peeps::BuildPeeps(const CE1Doc& doc, bool hidePeople, const PeepMeshLoader& load)
{
    m_instances.clear();
    if (hidePeople)
        return;
    DestroyMesh(m_peep);
    DestroyMesh(m_balloon);
    // Without a loader both models stay null; guests are still listed, and Draw skips them.
    if (load) {
        m_peep = load("peep.x");
        m_balloon = load("peepballoon.x");
    }
    CMeshObject* peep = m_peep.get();
    CMeshObject* balloon = m_balloon ? m_balloon.get() : peep;

    const uint8_t* image = doc.GetParkImage();
    if (!image)
        return;
    const size_t size = doc.GetParkImageSize();
    for (int i = 0; i < kGuestCount; ++i) {
        const size_t at = kGuestRecords + kGuestRecordBytes * static_cast<size_t>(i);
        // An image that ends early yields only its whole records.
        if (at + kGuestRecordBytes > size)
            break;
        const uint8_t* record = image + at;
        const GuestMesh kind = ClassifyGuest(record);
        if (kind == GuestMesh::None)
            continue;
        AddPeepInstance({kind == GuestMesh::Balloon ? balloon : peep, GuestWorld(record)});
    }
}

void CE1Peeps::BuildPeeps(const CE1Doc& doc, bool hidePeople, CE1Environment& environment)
{
    BuildPeeps(doc, hidePeople,
               [&environment](const std::string& name) { return LoadSceneryMesh(environment, name); });
}

int CE1Peeps::AddPeepInstance(const PeepInstance& instance)
{
    m_instances.push_back(instance);
    return static_cast<int>(m_instances.size()) - 1;
}

HRESULT CE1Peeps::Draw(CE1Environment& env) const
{
    IDirect3DDevice8* device = env.m_device;
    if (!device || m_instances.empty())
        return D3D_OK;
    HRESULT result = D3D_OK;
    for (const PeepInstance& peep : m_instances) {
        if (!peep.mesh)
            continue;
        // The sphere passed below is the model's own, so this guest's position reaches the
        // visibility test only through m_worldView, which must be set first.
        D3DXMatrixMultiply(&env.m_worldView, &peep.world, &env.m_view);
        if (!env.IsSphereVisible(peep.mesh->m_sphereCentre, peep.mesh->m_sphereRadius))
            continue;
        device->SetTransform(D3DTS_WORLD, &peep.world);
        result = peep.mesh->RenderWithColours(&env, 0.0f, kGuestBodyMaterial, kGuestTrimMaterial, nullptr, peep.world);
        // Leaves the loop rather than the method, so the transforms and cache are restored after a
        // failure too.
        if (FAILED(result))
            break;
    }
    device->SetTransform(D3DTS_WORLD, &env.m_world);
    D3DXMatrixMultiply(&env.m_worldView, &env.m_world, &env.m_view);
    env.ResetRenderStateCache();
    return result;
}

void CE1Peeps::Release()
{
    m_instances.clear();
    DestroyMesh(m_peep);
    DestroyMesh(m_balloon);
}

}  // namespace e1scene
