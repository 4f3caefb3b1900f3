/*
 * Keeps a batch's meshes together with the placed copies that point into them. A mesh has to be
 * added before an instance can name it. Instances hold bare pointers, so both lists are emptied
 * together.
 */
#include "render/InstanceBatch.h"

#include <algorithm>

#include "render/MeshObject.h"

CInstanceBatch::CInstanceBatch(CD3DEnvironment* environment) : CRenderBatch(environment) {}

CInstanceBatch::~CInstanceBatch()
{
    m_meshes.clear();
    m_instances.clear();
}

CMeshObject* CInstanceBatch::AddMesh(std::unique_ptr<CMeshObject> mesh)
{
    m_meshes.push_back(std::move(mesh));
    // The pointer stays valid when the list grows, since only the unique_ptr moves and not the
    // mesh.
    return m_meshes.back().get();
}

bool CInstanceBatch::AddMeshInstance(CMeshObject* mesh, const D3DXMATRIX& world, int32_t colour1,
                                     int32_t colour2, int32_t colour3)
{
    // An instance of a mesh the batch does not own would outlive it.
    const bool held = std::any_of(m_meshes.begin(), m_meshes.end(),
                                  [mesh](const std::unique_ptr<CMeshObject>& m) { return m.get() == mesh; });
    if (!mesh || !held)
        return false;
    MeshInstance instance;
    instance.mesh = mesh;
    instance.world = world;
    instance.colour1 = colour1;
    instance.colour2 = colour2;
    instance.colour3 = colour3;
    m_instances.push_back(instance);
    return true;
}

void CInstanceBatch::ReleaseMeshes()
{
    // Borrowed table textures are forgotten while the mesh still exists; clear() then deletes it.
    for (auto& mesh : m_meshes) {
        mesh->InvalidateDeviceObjects();
        mesh->DestroyWithRoles();
    }
    m_meshes.clear();
    m_instances.clear();
}
