#include "render/SceneVertex.h"

bool SameVertex(const SceneVertex& a, const SceneVertex& b, bool compareTexCoords)
{
    // Exact float comparison on purpose: strips are joined only where builders emitted the very
    // same corner twice.
    if (a.position.x != b.position.x || a.position.y != b.position.y || a.position.z != b.position.z)
        return false;
    if (compareTexCoords && (a.u != b.u || a.v != b.v))
        return false;
    return true;
}
