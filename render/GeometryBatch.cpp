/*
 * Gathers scene geometry in two growable pools and hands it to the device in one step. Triangles
 * or directly reserved runs land in the pools, and a caller-owned working group records which
 * vertices belong together; closing it stores a clone in the batch. Committing copies the pools
 * into device buffers, frees them and finishes the batch. Groups refer to vertices by position in
 * the pool, which the copy preserves, so their start values hold for the device buffer too. Close
 * the last working group before committing, or its triangles are uploaded but not drawn.
 */
#include "render/GeometryBatch.h"

#include <algorithm>
#include <cstring>

#include "render/CullBounds.h"
#include "render/D3DEnvironment.h"
#include "render/PointList.h"
#include "render/PrimitiveGroup.h"

// Keeps one spare element beyond the run handed out. With 9996 of 10000 used, n = 3 still fits
// exactly; the next call for 3 grows the pool to 20000. Growing by at least n + 1 is enough
// because count never exceeds the size.
template <typename T>
T* CGeometryBatch::Pool<T>::Alloc(size_t n, uint32_t& first)
{
    // Grow in large steps so that whole-park builds reallocate rarely.
    if (count + n + 1 > data.size())
        Grow(std::max(n + 1, kPoolStep));
    first = static_cast<uint32_t>(count);
    T* out = data.data() + count;
    count += n;
    return out;
}

CGeometryBatch::~CGeometryBatch()
{
    FreePools();
}

SceneVertex* CGeometryBatch::AllocVertices(size_t n, uint32_t& first)
{
    return m_vertexPool.Alloc(n, first);
}

uint16_t* CGeometryBatch::AllocIndices(size_t n, uint32_t& first)
{
    return m_indexPool.Alloc(n, first);
}

void CGeometryBatch::GrowVertexPool(size_t n)
{
    m_vertexPool.Grow(n);
}

void CGeometryBatch::FreePools()
{
    m_vertexPool.Free();
    m_indexPool.Free();
}

// Records the pool position as the group's start but leaves its type and state alone, so a group
// reopened after CloseGroup keeps drawing with the same state.
void CGeometryBatch::StartGroup(CPrimitiveGroup& group, const SceneVertex& a, const SceneVertex& b,
                                const SceneVertex& c, CPointList* points)
{
    uint32_t first = 0;
    SceneVertex* out = AllocVertices(3, first);
    out[0] = a;
    out[1] = b;
    out[2] = c;
    if (points)
        points->AddVertexPositions(out, 3);
    group.m_start = first;
    group.m_primitiveCount = 1;
}

// One more vertex is one more triangle in a strip. The reference must not point into the pool,
// since growing would move it; AddTriangle passes its own copies.
void CGeometryBatch::AppendStripVertex(CPrimitiveGroup& group, const SceneVertex& v, CPointList* points)
{
    if (m_vertexPool.count + 1 >= m_vertexPool.data.size())
        GrowVertexPool(kPoolStep);
    SceneVertex* out = m_vertexPool.data.data() + m_vertexPool.count;
    *out = v;
    if (points)
        points->AddVertexPositions(out, 1);
    ++m_vertexPool.count;
    ++group.m_primitiveCount;
}

void CGeometryBatch::AddTriangle(CPrimitiveGroup& group, SceneVertex a, SceneVertex b, SceneVertex c,
                                 CPointList* points)
{
    if (group.m_primitiveCount == 0) {
        StartGroup(group, a, b, c, points);
        return;
    }

    auto addToList = [&] {
        uint32_t first = 0;
        SceneVertex* out = AllocVertices(3, first);
        out[0] = a;
        out[1] = b;
        out[2] = c;
        if (points)
            points->AddVertexPositions(out, 3);
        ++group.m_primitiveCount;
    };

    if (group.IsList()) {
        addToList();
        return;
    }

    // The strip's next triangle is (P, L, new) after an even number of vertices and (L, P, new)
    // after an odd one; a caller's (P, new, L) or (P, L, new) keeps that winding.
    const size_t count = m_vertexPool.count;
    // Example: after A, B, C the strip has k = 3, P = B and L = C, so (B, D, C) appends D. Now k =
    // 4, P = C and L = D, and (C, D, E) appends E. Five vertices then hold three triangles.
    const bool compareUv = m_environment && m_environment->m_compareTexCoords != 0;
    if (group.m_start + 3 <= count) {
        const size_t k = count - group.m_start;
        const SceneVertex& p = m_vertexPool.data[count - 2];
        const SceneVertex& l = m_vertexPool.data[count - 1];
        if (SameVertex(a, p, compareUv)) {
            if (k % 2 == 0 && SameVertex(b, l, compareUv)) {
                AppendStripVertex(group, c, points);
                return;
            }
            if (k % 2 == 1 && SameVertex(c, l, compareUv)) {
                AppendStripVertex(group, b, points);
                return;
            }
        }
    }

    if (count == 3) {
        // Only the batch's very first triangle so far: turn the group into a list instead.
        group.m_type = static_cast<uint16_t>((group.m_type & ~7u) | D3DPT_TRIANGLELIST);
        // The new vertices follow directly on the first three, as a list needs: start 0, six
        // vertices, two primitives. Later triangles take the list path above until the group is
        // closed.
        addToList();
        return;
    }
    // Closing comes first so that the old group's sphere is built before the new triangle's
    // positions join the points.
    CloseGroup(group, points);
    StartGroup(group, a, b, c, points);
}

void CGeometryBatch::CloseGroup(CPrimitiveGroup& group, CPointList* points)
{
    if (group.m_primitiveCount > 0) {
        // Bounds set by the caller win, and the points are then not emptied.
        if (!group.m_bounds && points && !points->IsEmpty()) {
            group.m_bounds = std::make_unique<CSphereBounds>(*points);
            points->RemoveAll();
        }
        m_groups.push_back(group.Clone());
    }
    // The reset also runs for an empty group, so a list type chosen earlier does not carry over.
    group.m_bounds.reset();
    group.m_primitiveCount = 0;
    group.m_type = D3DPT_TRIANGLESTRIP;
}

void* CGeometryBatch::CreateVertexBuffer(uint32_t count, uint32_t stride)
{
    IDirect3DDevice8* device = m_environment ? m_environment->m_device : nullptr;
    if (!device)
        return nullptr;
    if (m_vertexBuffer) {
        if (m_vertexLock)
            m_vertexBuffer->Unlock();
        m_vertexBuffer->Release();
        m_vertexBuffer = nullptr;
        m_vertexLock = nullptr;
    }
    m_vertexCount = 0;
    IDirect3DVertexBuffer8* buffer = nullptr;
    if (FAILED(device->CreateVertexBuffer(count * stride, D3DUSAGE_WRITEONLY, m_fvf, D3DPOOL_DEFAULT, &buffer)) ||
        !buffer)
        return nullptr;
    BYTE* data = nullptr;
    if (FAILED(buffer->Lock(0, 0, &data, 0)) || !data) {
        buffer->Release();
        return nullptr;
    }
    // The members are set only once both creation and lock succeed; the buffer stays locked, with
    // the pointer kept for the later unlock.
    m_vertexBuffer = buffer;
    m_vertexLock = data;
    m_vertexCount = count;
    return data;
}

uint16_t* CGeometryBatch::CreateIndexBuffer(uint32_t count)
{
    IDirect3DDevice8* device = m_environment ? m_environment->m_device : nullptr;
    if (!device)
        return nullptr;
    if (m_indexBuffer) {
        if (m_indexLock)
            m_indexBuffer->Unlock();
        m_indexBuffer->Release();
        m_indexBuffer = nullptr;
        m_indexLock = nullptr;
    }
    m_indexCount = 0;
    IDirect3DIndexBuffer8* buffer = nullptr;
    if (FAILED(device->CreateIndexBuffer(count * sizeof(uint16_t), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                         D3DPOOL_DEFAULT, &buffer)) ||
        !buffer)
        return nullptr;
    BYTE* data = nullptr;
    if (FAILED(buffer->Lock(0, 0, &data, 0)) || !data) {
        buffer->Release();
        return nullptr;
    }
    m_indexBuffer = buffer;
    m_indexLock = data;
    m_indexCount = count;
    return reinterpret_cast<uint16_t*>(data);
}

bool CGeometryBatch::Commit(const char* /*label*/, bool computeSphere)
{
    bool ok = true;
    if (m_vertexPool.count > 0) {
        const auto count = static_cast<uint32_t>(m_vertexPool.count);
        if (computeSphere) {
            D3DXComputeBoundingSphere(&m_vertexPool.data[0].position, count, kSceneVertexFvf, &m_sphereCentre,
                                      &m_sphereRadius);
            m_flags |= kSphereCulled;
        }
        if (void* out = CreateVertexBuffer(count, sizeof(SceneVertex)))
            std::memcpy(out, m_vertexPool.data.data(), count * sizeof(SceneVertex));
        else
            ok = false;
    }
    if (m_indexPool.count > 0) {
        const auto count = static_cast<uint32_t>(m_indexPool.count);
        if (uint16_t* out = CreateIndexBuffer(count))
            std::memcpy(out, m_indexPool.data.data(), count * sizeof(uint16_t));
        else
            ok = false;
    }
    FreePools();
    // One refused buffer discards the other as well, since indexed groups need both.
    if (!ok) {
        // Groups would draw from a buffer that does not exist: the batch is left empty instead.
        Release();
        m_flags &= ~kSphereCulled;
    }
    Finish();
    return ok;
}
