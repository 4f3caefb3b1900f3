#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/D3D8.h"
#include "platform/gfx/D3DX8Math.h"

class CD3DEnvironment;
class CPrimitiveGroup;

// The unit in which the scene is built and drawn: one vertex buffer of scene vertices, one 16-bit
// index buffer and the primitive groups drawn from them. The environment creates and owns every
// batch.
class CRenderBatch {
public:
    enum : uint32_t {
        kFinished = 1,     // committed and sorted
        kTwoSided = 2,     // drawn without back-face culling
        kSphereCulled = 4, // skipped as a whole when its bounding sphere is out of sight
    };

    explicit CRenderBatch(CD3DEnvironment* environment);
    CRenderBatch(const CRenderBatch&) = delete;
    CRenderBatch& operator=(const CRenderBatch&) = delete;
    virtual ~CRenderBatch();

    // Unlocks the buffers, sorts the groups so that equal states are adjacent, marks the batch
    // finished. Batches that keep their draw calls in another form sort those too.
    virtual void Finish();
    // Releases both device buffers and deletes every group (device loss and teardown).
    virtual void Release();

    bool IsFinished() const { return (m_flags & kFinished) != 0; }

    CD3DEnvironment* m_environment;
    IDirect3DVertexBuffer8* m_vertexBuffer = nullptr;
    uint32_t m_vertexCount = 0;
    void* m_vertexLock = nullptr;
    IDirect3DIndexBuffer8* m_indexBuffer = nullptr;
    uint32_t m_indexCount = 0;
    void* m_indexLock = nullptr;
    uint32_t m_fvf;
    std::vector<std::unique_ptr<CPrimitiveGroup>> m_groups;
    uint32_t m_flags = 0;
    // Depth bias of the whole batch; builders set another value before committing.
    int32_t m_depthBias = 1;
    // Valid when kSphereCulled is set.
    float m_sphereRadius = 0.0f;
    D3DXVECTOR3 m_sphereCentre{0.0f, 0.0f, 0.0f};

    // Draws a finished batch: its visible groups in list order (the state order of the commit).
    // 0, or the first failing group's result; the cull mode and depth bias it changed are put back
    // on every path.
    virtual HRESULT Draw();
};

// The order of two groups by the identity of their render states (negative, 0, positive); groups
// that share a state compare equal.
int CompareGroupsByState(const CPrimitiveGroup* a, const CPrimitiveGroup* b);
