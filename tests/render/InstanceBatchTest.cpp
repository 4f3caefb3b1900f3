/*
 * Checks how an instance batch owns meshes and places them in the world. A mesh is handed over
 * first, and instances may then refer to it by the pointer AddMesh returns. A counting mesh
 * records each clean-up step, so the tests can tell whether a release reached every mesh and how
 * often.
 */
#include <gtest/gtest.h>

#include <memory>

#include "render/D3DEnvironment.h"
#include "render/InstanceBatch.h"
#include "render/MeshObject.h"

namespace {

// The counters live outside the mesh, since its own deletion is one of the things counted.
struct Counts {
    int invalidated = 0;
    int destroyed = 0;
    int deleted = 0;
};

class CountingMesh : public CMeshObject {
public:
    explicit CountingMesh(Counts& counts) : m_counts(counts) {}
    ~CountingMesh() override { ++m_counts.deleted; }
    void InvalidateDeviceObjects() override { ++m_counts.invalidated; }
    void DestroyWithRoles() override { ++m_counts.destroyed; }

private:
    Counts& m_counts;
};

D3DXMATRIX Translation(float x)
{
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, x, 0.0f, 0.0f);
    return m;
}

TEST(InstanceBatch, InstancesCopyTheirMatrixAndNeedAMeshOfTheBatch)
{
    CD3DEnvironment env;
    CInstanceBatch* batch = env.NewInstanceBatch();
    Counts counts;
    CMeshObject* mesh = batch->AddMesh(std::make_unique<CountingMesh>(counts));
    D3DXMATRIX world = Translation(16.0f);
    EXPECT_TRUE(batch->AddMeshInstance(mesh, world, 111, 112, 113));
    // Changing the caller's matrix must not move the instance already added. Its x translation,
    // element _41, stays 16.
    world = Translation(32.0f);
    ASSERT_EQ(batch->m_instances.size(), 1u);
    EXPECT_EQ(batch->m_instances[0].world._41, 16.0f);
    EXPECT_EQ(batch->m_instances[0].mesh, mesh);
    EXPECT_EQ(batch->m_instances[0].colour3, 113);

    // This mesh was never handed to the batch. It is refused just like null, and neither attempt
    // adds an instance.
    CountingMesh stranger(counts);
    EXPECT_FALSE(batch->AddMeshInstance(&stranger, world, 0, 0, 0));
    EXPECT_FALSE(batch->AddMeshInstance(nullptr, world, 0, 0, 0));
    EXPECT_EQ(batch->m_instances.size(), 1u);
}

TEST(InstanceBatch, ReleaseMeshesReleasesDestroysAndDeletesEveryMesh)
{
    CD3DEnvironment env;
    CInstanceBatch* batch = env.NewInstanceBatch();
    Counts counts;
    CMeshObject* a = batch->AddMesh(std::make_unique<CountingMesh>(counts));
    batch->AddMesh(std::make_unique<CountingMesh>(counts));
    // Only one of the two meshes gets an instance, so the counts of 2 below show that unused
    // meshes are released as well.
    batch->AddMeshInstance(a, Translation(1.0f), 0, 0, 0);
    batch->ReleaseMeshes();
    EXPECT_EQ(counts.invalidated, 2);
    EXPECT_EQ(counts.destroyed, 2);
    EXPECT_EQ(counts.deleted, 2);
    EXPECT_TRUE(batch->m_meshes.empty());
    // Instances point at the meshes and must go with them.
    EXPECT_TRUE(batch->m_instances.empty());
}

TEST(InstanceBatch, TheEnvironmentsReleaseDeletesTheMeshesWithTheBatch)
{
    Counts counts;
    {
        CD3DEnvironment env;
        env.NewInstanceBatch()->AddMesh(std::make_unique<CountingMesh>(counts));
        env.ReleaseDeviceObjects();
        EXPECT_TRUE(env.m_batches.empty());
    }
    // Read after the environment is gone too: exactly 1 means that its destructor did not delete
    // the mesh a second time.
    EXPECT_EQ(counts.deleted, 1);
}

} // namespace
