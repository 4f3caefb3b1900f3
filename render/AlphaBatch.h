#pragma once

#include <vector>

#include "render/GeometryBatch.h"

// Transparent, two-sided geometry, drawn farthest first. Every group added to it has culling
// bounds, which give the distance it is sorted by.
class CAlphaBatch : public CGeometryBatch {
public:
    explicit CAlphaBatch(CD3DEnvironment* environment) : CGeometryBatch(environment) { m_flags |= kTwoSided; }

    // Draws the visible groups farthest from the eye first, billboards turned by the billboard
    // matrix moved to their position. Called after all opaque geometry. 0, or the first failing
    // draw's result; the cull mode, depth bias and world transform are put back on every path, and
    // the heap is empty afterwards.
    HRESULT DrawSorted();

    // Owned by the ride view, which sets it each frame to a rotation that faces the camera.
    const D3DXMATRIX* m_billboardMatrix = nullptr;
    // The visible groups of the frame being drawn, as a max-heap on their sort keys; empty between
    // frames.
    std::vector<CPrimitiveGroup*> m_visibleHeap;
};
