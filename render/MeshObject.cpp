/*
 * Loads an .x model into a system-memory mesh and draws it subset by subset, with the colours of
 * some subsets chosen at draw time. Create fills arrays that run in parallel, one element per
 * material, and RestoreDeviceObjects must then clone the mesh onto a device, since the drawing
 * methods return E_FAIL without that clone. Render handles instances with three colours;
 * RenderWithMaterials and RenderWithColours write the car colours into the arrays and leave the
 * drawing to DrawCar. What drawing writes there stays until it is overwritten or the mesh is
 * destroyed.
 */
#include "render/MeshObject.h"

#include <string>

#include "render/D3DEnvironment.h"

namespace {

// The environment's material of a table index, or null for an index outside the table (colour
// indices come from park bytes plus a colour base).
const MaterialEntry* TableMaterial(const CD3DEnvironment* environment, int programRow)
{
    // A missing environment gives -1, so it ends in the same null result as a row outside the
    // table. With 156 materials, index 155 is the last one accepted.
    const int index = environment ? environment->MaterialRow(programRow) : -1;
    if (!environment || index < 0 || index >= static_cast<int>(environment->m_materials.size()))
        return nullptr;
    return &environment->m_materials[static_cast<size_t>(index)];
}

// Returns the slot's pointer without adding a reference, so callers must not release it. A slot
// outside the table gives null, which draws untextured.
IDirect3DTexture8* SlotTexture(const CD3DEnvironment* environment, int slot)
{
    if (!environment || slot < 0 || slot >= static_cast<int>(environment->m_textures.size()))
        return nullptr;
    return environment->m_textures[static_cast<size_t>(slot)].texture;
}

// The device the device mesh draws on, with a reference the caller releases.
IDirect3DDevice8* DeviceOf(ID3DXMesh* mesh)
{
    // Stays null when there is no mesh, which callers test before drawing.
    IDirect3DDevice8* device = nullptr;
    if (mesh)
        mesh->GetDevice(&device);
    return device;
}

}  // namespace

CMeshObject::CMeshObject(const char* name) : m_name(name ? name : "") {}

CMeshObject::~CMeshObject()
{
    Destroy();
}

HRESULT CMeshObject::Create(CD3DEnvironment* environment, const char* name)
{
    // Reloading starts from an empty object. This runs before the name check, so a null name also
    // drops the mesh held so far.
    if (m_pSysMemMesh)
        DestroyWithRoles();
    if (!name)
        return D3DERR_INVALIDCALL;
    IDirect3DDevice8* device = environment ? environment->m_device : nullptr;
    // The two parts are joined as they are, with no separator put between them.
    const std::string path = (environment ? environment->m_installDir : std::string()) + name;

    ID3DXBuffer* adjacency = nullptr;
    ID3DXBuffer* materials = nullptr;
    DWORD count = 0;
    ID3DXMesh* mesh = nullptr;
    HRESULT hr = D3DXLoadMeshFromX(path.c_str(), D3DXMESH_SYSTEMMEM, device, &adjacency, &materials,
                                   &count, &mesh);
    if (FAILED(hr))
        hr = D3DXLoadMeshFromXResource(nullptr, name, "RCDATA", D3DXMESH_SYSTEMMEM, device, &adjacency,
                                       &materials, &count, &mesh);
    if (FAILED(hr))
        return hr;

    // Attribute sorting gathers the faces of a subset into one run, which suits the DrawSubset
    // call made per material. The adjacency from the loader is needed here, so its buffer is
    // released only afterwards.
    hr = mesh->OptimizeInplace(D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE,
                               static_cast<const DWORD*>(adjacency->GetBufferPointer()), nullptr,
                               nullptr, nullptr);
    if (FAILED(hr)) {
        SafeRelease(adjacency);
        SafeRelease(materials);
        mesh->Release();
        return hr;
    }
    // The member is set only once optimising has succeeded; after an earlier failure it stays null
    // and RestoreDeviceObjects refuses to run.
    m_pSysMemMesh = mesh;

    // A model without materials keeps a count of 0, so the drawing loops have nothing to do and
    // report success.
    if (materials && count) {
        const auto* table = static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer());
        m_dwNumMaterials = count;
        m_materials.resize(count);
        m_textures.assign(count, nullptr);
        m_ownedTextures.assign(count, nullptr);
        m_roles.assign(count, kRolePlain);
        for (DWORD i = 0; i < count; ++i) {
            m_materials[i] = table[i].MatD3D;
            // An .x material carries no ambient colour, so the diffuse one stands in and the
            // subset also responds to ambient light.
            m_materials[i].Ambient = m_materials[i].Diffuse;
            const char* textureName = table[i].pTextureFilename;
            if (!textureName || !*textureName)
                continue;
            const MeshRoleInfo info = ClassifyTextureName(textureName);
            m_roles[i] = info.role;
            if (info.loadsTexture && environment) {
                // A texture that cannot be loaded leaves the subset untextured.
                m_textures[i] = environment->GetTexture(textureName);
                // The pointer is stored twice because RenderWithColours may overwrite the entry in
                // m_textures; Destroy releases through this second array.
                m_ownedTextures[i] = m_textures[i];
            }
        }
    }
    // The texture names read in the loop point into the materials buffer, so it can go only now.
    SafeRelease(adjacency);
    SafeRelease(materials);

    BYTE* vertices = nullptr;
    // If the lock fails the sphere keeps its former values and the load still counts as a success.
    if (SUCCEEDED(m_pSysMemMesh->LockVertexBuffer(D3DLOCK_READONLY, &vertices)) && vertices) {
        D3DXComputeBoundingSphere(vertices, m_pSysMemMesh->GetNumVertices(), m_pSysMemMesh->GetFVF(),
                                  &m_sphereCentre, &m_sphereRadius);
        m_pSysMemMesh->UnlockVertexBuffer();
    }
    return D3D_OK;
}

HRESULT CMeshObject::RestoreDeviceObjects(IDirect3DDevice8* device)
{
    if (!m_pSysMemMesh || !device)
        return E_FAIL;
    // Drops an earlier clone first, so repeated calls do not leak one.
    SafeRelease(m_pLocalMesh);
    if (FAILED(m_pSysMemMesh->CloneMeshFVF(D3DXMESH_WRITEONLY, m_pSysMemMesh->GetFVF(), device,
                                           &m_pLocalMesh))) {
        m_pLocalMesh = nullptr;
        return E_FAIL;
    }
    return D3D_OK;
}

void CMeshObject::InvalidateDeviceObjects()
{
    SafeRelease(m_pLocalMesh);
}

void CMeshObject::Destroy()
{
    // Textures are released through m_ownedTextures alone; m_textures is just cleared, as it may
    // hold borrowed table pointers.
    SafeRelease(m_pLocalMesh);
    for (IDirect3DTexture8*& texture : m_ownedTextures)
        SafeRelease(texture);
    m_ownedTextures.clear();
    m_textures.clear();
    m_materials.clear();
    m_roles.clear();
    SafeRelease(m_pSysMemMesh);
    m_dwNumMaterials = 0;
}

void CMeshObject::DestroyWithRoles()
{
    for (size_t i = 0; i < m_textures.size() && i < m_roles.size(); ++i)
        if (m_roles[i] & (kRoleWheel | kRoleBody | kRoleTrim))
            m_textures[i] = nullptr;
    m_roles.clear();
    Destroy();
}

HRESULT CMeshObject::Render(CD3DEnvironment* environment, int colour1, int colour2, int colour3)
{
    if (!m_pLocalMesh)
        return E_FAIL;
    IDirect3DDevice8* device = DeviceOf(m_pLocalMesh);
    if (!device)
        return E_FAIL;
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    HRESULT result = D3D_OK;
    for (DWORD i = 0; i < m_dwNumMaterials; ++i) {
        const uint32_t role = m_roles[i];
        // Compared for equality rather than by mask, because kRoleColour3 (0x30) contains the bits
        // of both kRoleColour1 (0x10) and kRoleColour2 (0x20).
        if (role == kRoleColour1 || role == kRoleColour2 || role == kRoleColour3) {
            const int colour = role == kRoleColour1 ? colour1 : role == kRoleColour2 ? colour2 : colour3;
            // An index outside the material table keeps the subset's last material.
            if (const MaterialEntry* entry = TableMaterial(environment, colour))
                m_materials[i] = entry->material;
        }
        device->SetMaterial(&m_materials[i]);
        device->SetTexture(0, m_textures[i]);
        const HRESULT hr = m_pLocalMesh->DrawSubset(i);
        if (FAILED(hr)) {
            // Leaves the loop instead of returning, so that the device reference from DeviceOf is
            // still released below.
            result = hr;
            break;
        }
    }
    device->Release();
    return result;
}

HRESULT CMeshObject::DrawCar(IDirect3DDevice8* device, float wheelAngle, const D3DXMATRIX* wheelMatrix,
                             const D3DXMATRIX& world)
{
    // Two opposite rotations, so that wheels on either side can turn their textures in opposite
    // senses. They are used only when no wheel matrix is given.
    D3DXMATRIX forward, backward;
    if (wheelAngle != 0.0f) {
        D3DXMatrixRotationX(&forward, wheelAngle);
        D3DXMatrixRotationX(&backward, -wheelAngle);
    } else {
        D3DXMatrixIdentity(&forward);
        D3DXMatrixIdentity(&backward);
    }
    // Opaque subsets first, then every subset that is not exactly opaque, each in subset order.
    for (int pass = 0; pass < 2; ++pass) {
        for (DWORD i = 0; i < m_dwNumMaterials; ++i) {
            const float alpha = m_materials[i].Diffuse.a;
            // Alpha 1.0 is drawn in pass 0 and skipped in pass 1; alpha 0.5 is the reverse.
            // Translucent subsets thus blend over the opaque ones already drawn.
            if (pass == 0 ? !(alpha >= 1.0f) : alpha == 1.0f)
                continue;
            const bool wheel = (m_roles[i] & kRoleWheel) != 0;
            if (wheel) {
                if (wheelMatrix) {
                    D3DXMATRIX turned;
                    // D3DX multiplies row vectors, so the wheel matrix acts first, in the model's
                    // space, and the world matrix then places the result.
                    D3DXMatrixMultiply(&turned, wheelMatrix, &world);
                    device->SetTransform(D3DTS_WORLD, &turned);
                } else {
                    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
                    // Bit 0x01 tells kRoleWheelRight (0x03) from kRoleWheel (0x02); both pass the
                    // wheel test above.
                    device->SetTransform(D3DTS_TEXTURE0, (m_roles[i] & 0x01) ? &backward : &forward);
                }
            }
            device->SetMaterial(&m_materials[i]);
            device->SetTexture(0, m_textures[i]);
            const HRESULT hr = m_pLocalMesh->DrawSubset(i);
            // The wheel's transform state is undone before the result is checked, so a failed draw
            // does not leave it on for later subsets or callers.
            if (wheel) {
                if (wheelMatrix)
                    device->SetTransform(D3DTS_WORLD, &world);
                else
                    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
            }
            if (FAILED(hr))
                return hr;
        }
    }
    return D3D_OK;
}

HRESULT CMeshObject::RenderWithMaterials(CD3DEnvironment*, float wheelAngle, const D3DMATERIAL8& body,
                                         const D3DMATERIAL8& trim, const D3DXMATRIX* wheelMatrix,
                                         const D3DXMATRIX& world)
{
    if (!m_pLocalMesh)
        return E_FAIL;
    IDirect3DDevice8* device = DeviceOf(m_pLocalMesh);
    if (!device)
        return E_FAIL;
    for (DWORD i = 0; i < m_dwNumMaterials; ++i) {
        // Only materials change here. A wheel keeps the texture it loaded and a body subset has
        // none, unless an earlier RenderWithColours put table textures there.
        if (m_roles[i] & kRoleBody)
            m_materials[i] = body;
        else if (m_roles[i] & (kRoleWheel | kRoleTrim))
            m_materials[i] = trim;
    }
    const HRESULT hr = DrawCar(device, wheelAngle, wheelMatrix, world);
    device->Release();
    return hr;
}

HRESULT CMeshObject::RenderWithColours(CD3DEnvironment* environment, float wheelAngle, int bodyColour,
                                       int trimColour, const D3DXMATRIX* wheelMatrix,
                                       const D3DXMATRIX& world)
{
    if (!m_pLocalMesh)
        return E_FAIL;
    IDirect3DDevice8* device = DeviceOf(m_pLocalMesh);
    if (!device)
        return E_FAIL;
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    const MaterialEntry* body = TableMaterial(environment, bodyColour);
    const MaterialEntry* trim = TableMaterial(environment, trimColour);
    for (DWORD i = 0; i < m_dwNumMaterials; ++i) {
        // Both wheel roles share bit 0x02 and so take the trim entry. Plain and colour-role
        // subsets match neither mask and keep what they have, as do role subsets whose index lies
        // outside the table.
        const MaterialEntry* entry = (m_roles[i] & kRoleBody) ? body
                                   : (m_roles[i] & (kRoleWheel | kRoleTrim)) ? trim : nullptr;
        if (!entry)
            continue;
        // The table's texture is borrowed; DestroyWithRoles forgets it.
        m_materials[i] = entry->material;
        // An empty slot stores null, which replaces even a wheel's loaded texture; the mesh's own
        // reference remains in m_ownedTextures.
        m_textures[i] = SlotTexture(environment, entry->textureSlot);
    }
    const HRESULT hr = DrawCar(device, wheelAngle, wheelMatrix, world);
    device->Release();
    return hr;
}
