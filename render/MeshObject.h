#pragma once

// A mesh loaded from an .x model with its material roles. The instance batch owns its meshes
// through this class; loading and drawing join it with the mesh code.
class CMeshObject {
public:
    CMeshObject() = default;
    CMeshObject(const CMeshObject&) = delete;
    CMeshObject& operator=(const CMeshObject&) = delete;
    virtual ~CMeshObject();

    // Releases the copy of the mesh on the device.
    virtual void InvalidateDeviceObjects();
    // Releases the mesh and the textures of its subsets, colour and wheel roles included.
    virtual void DestroyWithRoles();
};
