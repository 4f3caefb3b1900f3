#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/RenderBatch.h"
#include "render/SceneVertex.h"

class CPointList;
class CPrimitiveGroup;

// A batch that builders fill in system memory before it goes to the device: triangles are added
// one at a time (and joined into strips where they continue one) or runs of vertices and indices
// are reserved directly; Commit then copies the pools into write-only device buffers.
class CGeometryBatch : public CRenderBatch {
public:
    // Pools grow in steps of at least this many elements.
    static constexpr size_t kPoolStep = 10000;

    explicit CGeometryBatch(CD3DEnvironment* environment) : CRenderBatch(environment) {}
    ~CGeometryBatch() override;

    // n vertices to fill; `first` receives their position in the vertex buffer. The pointer is
    // valid until the pool next grows.
    SceneVertex* AllocVertices(size_t n, uint32_t& first);
    // n 16-bit indices to fill; `first` receives their place in the index buffer.
    uint16_t* AllocIndices(size_t n, uint32_t& first);
    // Enlarges the vertex pool by exactly n vertices.
    void GrowVertexPool(size_t n);

    // Adds one triangle to the working group: it continues the group's strip when it shares the
    // strip's last edge with the right winding, otherwise the group is closed and a new one begun.
    // `points`, when given, collects the positions for the group's culling sphere. The vertices are
    // taken by value: they may come from this batch's own pool, which can move as it grows.
    void AddTriangle(CPrimitiveGroup& group, SceneVertex a, SceneVertex b, SceneVertex c,
                     CPointList* points);
    // Ends the working group: a group with primitives is copied into the batch (with a sphere made
    // from `points` when it has no bounds yet); the working group is then reset.
    void CloseGroup(CPrimitiveGroup& group, CPointList* points);

    // Moves the pools into device buffers and finishes the batch. `label` names the batch for
    // readers of the calling code and is not used. When the device refuses a buffer the batch is
    // left empty (no buffers, no groups) and false is returned; it then draws nothing.
    bool Commit(const char* label, bool computeSphere);
    // Frees both pools without committing.
    void FreePools();

    // Create the batch's device buffer (write-only, default pool) and lock all of it; null when
    // the device refuses the buffer or the lock. A buffer the batch already had is released.
    void* CreateVertexBuffer(uint32_t count, uint32_t stride);
    uint16_t* CreateIndexBuffer(uint32_t count);

    size_t VertexPoolCount() const { return m_vertexPool.count; }
    size_t VertexPoolCapacity() const { return m_vertexPool.data.size(); }
    size_t IndexPoolCount() const { return m_indexPool.count; }
    size_t IndexPoolCapacity() const { return m_indexPool.data.size(); }
    const SceneVertex* VertexPool() const { return m_vertexPool.data.data(); }
    const uint16_t* IndexPool() const { return m_indexPool.data.data(); }

protected:
    // The pools' first elements, for batches that rewrite what they have already added (the
    // pointers are valid until the pool next grows).
    SceneVertex* MutableVertexPool() { return m_vertexPool.data.data(); }
    uint16_t* MutableIndexPool() { return m_indexPool.data.data(); }

private:
    template <typename T>
    struct Pool {
        std::vector<T> data; // its size is the pool's capacity
        size_t count = 0;

        T* Alloc(size_t n, uint32_t& first);
        void Grow(size_t n) { data.resize(data.size() + n); }
        void Free()
        {
            data.clear();
            data.shrink_to_fit();
            count = 0;
        }
    };

    void AppendStripVertex(CPrimitiveGroup& group, const SceneVertex& v, CPointList* points);
    void StartGroup(CPrimitiveGroup& group, const SceneVertex& a, const SceneVertex& b,
                    const SceneVertex& c, CPointList* points);

    Pool<SceneVertex> m_vertexPool;
    Pool<uint16_t> m_indexPool;
};
