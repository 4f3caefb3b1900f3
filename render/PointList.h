#pragma once

#include <cstddef>
#include <vector>

#include "platform/gfx/D3DX8Math.h"
#include "render/SceneVertex.h"

// Positions collected while a primitive group is built; closing the group makes its culling
// sphere from them.
class CPointList {
public:
    void AddVertexPositions(const SceneVertex* vertices, size_t n);
    void RemoveAll() { m_points.clear(); }

    bool IsEmpty() const { return m_points.empty(); }
    size_t GetSize() const { return m_points.size(); }
    const D3DXVECTOR3* GetData() const { return m_points.data(); }

private:
    std::vector<D3DXVECTOR3> m_points;
};
