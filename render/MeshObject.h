#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/D3D8.h"
#include "platform/gfx/D3DX8Math.h"
#include "platform/gfx/D3DXMesh.h"

class CD3DEnvironment;

// Material roles of a subset, decided at load from the texture name the model gives it. A role
// subset takes its colour from the park when it is drawn instead of from the model.
enum MeshRole : uint32_t {
    kRolePlain = 0x00,
    kRoleWheel = 0x02,       // wheel; takes the trim colour
    kRoleWheelRight = 0x03,  // wheel turning the other way
    kRoleBody = 0x04,
    kRoleTrim = 0x08,
    kRoleColour1 = 0x10,     // the instance colours of scenery and station meshes
    kRoleColour2 = 0x20,
    kRoleColour3 = 0x30,
};

// The role of a texture name (compared without case) and whether the subset loads that texture.
struct MeshRoleInfo {
    uint32_t role;
    bool loadsTexture;
};
MeshRoleInfo ClassifyTextureName(const char* name);

// A mesh loaded from an .x model: a system-memory mesh as loaded and optimised, a write-only copy
// on the device, and per subset a material, a texture and a role. Cars, station buildings,
// chairlift parts and scenery objects are drawn with it.
class CMeshObject {
public:
    explicit CMeshObject(const char* name = "CD3DFile_Mesh");
    CMeshObject(const CMeshObject&) = delete;
    CMeshObject& operator=(const CMeshObject&) = delete;
    virtual ~CMeshObject();

    // Loads the model from the file "InstallDir" + name, or else from the resource of that name;
    // optimises it; takes the materials (ambient = diffuse), roles and textures; computes the
    // bounding sphere. 0 on success, else the loader's error.
    HRESULT Create(CD3DEnvironment* environment, const char* name);
    // Clones the system-memory mesh onto the device, write-only, same vertex format. E_FAIL
    // without a system-memory mesh or when the clone fails.
    HRESULT RestoreDeviceObjects(IDirect3DDevice8* device);
    // Releases the copy of the mesh on the device.
    virtual void InvalidateDeviceObjects();
    // Releases the device mesh, the textures the mesh took itself, the arrays and the mesh.
    void Destroy();
    // Forgets the table textures that drawing put into body, trim and wheel subsets, then Destroy.
    // Owners call this before deleting a mesh.
    virtual void DestroyWithRoles();

    // Draws a scenery or station instance: colour-role subsets take the materials of table
    // entries c1, c2 and c3. The caller sets the world transform.
    HRESULT Render(CD3DEnvironment* environment, int colour1, int colour2, int colour3);
    // Draws a car: body subsets with the body material, trim and wheel subsets with the trim
    // material, opaque subsets before translucent ones. Wheels turn by the wheel matrix (in front
    // of the world matrix) or, without one, by a texture transform of the angle.
    HRESULT RenderWithMaterials(CD3DEnvironment* environment, float wheelAngle,
                                const D3DMATERIAL8& body, const D3DMATERIAL8& trim,
                                const D3DXMATRIX* wheelMatrix, const D3DXMATRIX& world);
    // As RenderWithMaterials, with material-table indices; the role subsets also take the
    // textures of those entries' texture slots.
    HRESULT RenderWithColours(CD3DEnvironment* environment, float wheelAngle, int bodyColour,
                              int trimColour, const D3DXMATRIX* wheelMatrix, const D3DXMATRIX& world);

    const std::string& Name() const { return m_name; }

    ID3DXMesh* m_pSysMemMesh = nullptr;  // one reference
    ID3DXMesh* m_pLocalMesh = nullptr;   // the device copy; null while there is no device
    DWORD m_dwNumMaterials = 0;
    std::vector<D3DMATERIAL8> m_materials;
    // The texture each subset draws with (null: none). Role subsets may hold table textures that
    // drawing put there, which the mesh does not own.
    std::vector<IDirect3DTexture8*> m_textures;
    std::vector<uint32_t> m_roles;
    D3DXVECTOR3 m_sphereCentre{0.0f, 0.0f, 0.0f};
    float m_sphereRadius = 0.0f;

private:
    HRESULT DrawCar(IDirect3DDevice8* device, float wheelAngle, const D3DXMATRIX* wheelMatrix,
                    const D3DXMATRIX& world);

    std::string m_name;
    // The references the mesh took itself, one per subset that loaded a texture. Kept apart from
    // m_textures so that drawing with table textures never loses or double-releases them.
    std::vector<IDirect3DTexture8*> m_ownedTextures;
};

// The mesh of scenery objects and station buildings.
class CSceneryMesh : public CMeshObject {
public:
    CSceneryMesh() : CMeshObject("CD3DFile_Mesh") {}
};
