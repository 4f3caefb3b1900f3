/*
 * Appends only the positions of the given vertices, after any already collected.
 */
#include "render/PointList.h"

void CPointList::AddVertexPositions(const SceneVertex* vertices, size_t n)
{
    m_points.reserve(m_points.size() + n);
    for (size_t i = 0; i < n; ++i)
        m_points.push_back(vertices[i].position);
}
