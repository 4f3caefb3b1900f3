#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "render/RenderBatch.h"

class CMeshObject;

// One placed copy of a mesh: its world matrix and the material indices for the mesh's colour
// roles 1, 2 and 3.
struct MeshInstance {
    CMeshObject* mesh = nullptr; // one of the batch's meshes
    D3DXMATRIX world;
    int32_t colour1 = 0;
    int32_t colour2 = 0;
    int32_t colour3 = 0;
};

// Placed copies of .x meshes (scenery objects). The batch owns its meshes.
class CInstanceBatch : public CRenderBatch {
public:
    explicit CInstanceBatch(CD3DEnvironment* environment);
    ~CInstanceBatch() override;

    // Takes a mesh into the batch's list and returns it for AddMeshInstance.
    CMeshObject* AddMesh(std::unique_ptr<CMeshObject> mesh);
    // Appends an instance of a mesh already in the batch (the matrix is copied). False, and
    // nothing added, for a mesh the batch does not hold.
    bool AddMeshInstance(CMeshObject* mesh, const D3DXMATRIX& world, int32_t colour1, int32_t colour2,
                         int32_t colour3);
    // Releases and deletes every mesh, then empties the mesh and instance lists.
    void ReleaseMeshes();

    // Draws each instance whose mesh sphere may be seen, with its own world matrix and colours;
    // afterwards the environment's world matrix is the world transform again. The last result (0
    // when every draw succeeded); a failing draw ends the list.
    HRESULT DrawInstances();

    std::vector<std::unique_ptr<CMeshObject>> m_meshes;
    std::vector<MeshInstance> m_instances;
};
