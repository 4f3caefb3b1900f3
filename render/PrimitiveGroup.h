#pragma once

#include <cstdint>
#include <memory>

#include "platform/gfx/D3D8.h"

class CCullBounds;
class CD3DEnvironment;
class CRenderBatch;
class CRenderState;

// One draw call inside a batch: a run of vertices (or, indexed, of indices) drawn with one render
// state and, optionally, skipped when its culling bounds are out of sight. Builders keep a working
// group on their own stack; closing it stores a heap copy in the batch.
class CPrimitiveGroup {
public:
    CPrimitiveGroup();
    CPrimitiveGroup(const CPrimitiveGroup&) = delete;
    CPrimitiveGroup& operator=(const CPrimitiveGroup&) = delete;
    virtual ~CPrimitiveGroup();

    // A heap copy that takes over the bounds: this group's bounds become null.
    virtual std::unique_ptr<CPrimitiveGroup> Clone();

    bool IsStrip() const { return (m_type & 7) == D3DPT_TRIANGLESTRIP; }
    bool IsList() const { return (m_type & 7) == D3DPT_TRIANGLELIST; }

    // Null when the group is always drawn.
    std::unique_ptr<CCullBounds> m_bounds;
    // Not owned: the environment owns every state.
    CRenderState* m_state = nullptr;
    uint32_t m_primitiveCount = 0;
    // First vertex in the batch's vertex buffer, or for an indexed group the first index.
    uint32_t m_start = 0;
    // Direct3D primitive type in the low three bits: a strip for a new or reset group.
    uint16_t m_type = D3DPT_TRIANGLESTRIP;
    // Distance from the camera, written by the transparent batch before drawing.
    float m_sortKey = 0.0f;

    // Applies the group's state through the environment's cache, then draws the group from the
    // batch's buffers (bound by the caller). The device's result of the draw call.
    virtual HRESULT Draw(CD3DEnvironment* environment, CRenderBatch* batch);

protected:
    // Applies the state when it is not the environment's current one.
    static void SelectState(CD3DEnvironment* environment, CRenderState* state);
    // Copies every field into `copy` and hands it the bounds.
    void MoveInto(CPrimitiveGroup& copy);
};

// A group drawn from the batch's index buffer.
class CIndexedPrimitiveGroup : public CPrimitiveGroup {
public:
    std::unique_ptr<CPrimitiveGroup> Clone() override;
    HRESULT Draw(CD3DEnvironment* environment, CRenderBatch* batch) override;

    // The number of vertices the indices span.
    uint32_t m_vertexCount = 0;
    // The smallest index, or with m_rebase set the base vertex index that the index buffer is bound
    // with before drawing.
    uint32_t m_minIndex = 0;
    uint32_t m_rebase = 0;
};
