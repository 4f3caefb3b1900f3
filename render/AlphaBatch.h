#pragma once

#include <vector>

#include "render/GeometryBatch.h"

// Transparent, two-sided geometry, drawn farthest first. Every group added to it has culling
// bounds, which give the distance it is sorted by.
class CAlphaBatch : public CGeometryBatch {
public:
    explicit CAlphaBatch(CD3DEnvironment* environment) : CGeometryBatch(environment) { m_flags |= kTwoSided; }

    // Owned by the ride view, which sets it each frame to a rotation that faces the camera.
    const D3DXMATRIX* m_billboardMatrix = nullptr;
    // The visible groups of the frame being drawn, as a max-heap on their sort keys; empty between
    // frames.
    std::vector<CPrimitiveGroup*> m_visibleHeap;
};
