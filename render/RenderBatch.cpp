/*
 * Takes a batch from building to teardown. Finish closes any open buffer locks and orders the
 * groups by render state, so that draws sharing a state sit together; Release returns the buffers
 * and groups, and is all that the destructor does.
 */
#include "render/RenderBatch.h"

#include <algorithm>
#include <functional>

#include "render/PrimitiveGroup.h"
#include "render/SceneVertex.h"

CRenderBatch::CRenderBatch(CD3DEnvironment* environment)
    : m_environment(environment), m_fvf(kSceneVertexFvf) {}

CRenderBatch::~CRenderBatch()
{
    Release();
}

int CompareGroupsByState(const CPrimitiveGroup* a, const CPrimitiveGroup* b)
{
    // std::less orders pointers to unrelated objects consistently, which a plain < does not
    // guarantee and the sort relies on.
    std::less<const CRenderState*> before;
    if (before(a->m_state, b->m_state))
        return -1;
    if (before(b->m_state, a->m_state))
        return 1;
    return 0;
}

void CRenderBatch::Finish()
{
    if (m_vertexBuffer && m_vertexLock) {
        m_vertexBuffer->Unlock();
        // A null lock pointer means unlocked, so neither a second Finish nor Release unlocks the
        // buffer again.
        m_vertexLock = nullptr;
    }
    if (m_indexBuffer && m_indexLock) {
        m_indexBuffer->Unlock();
        m_indexLock = nullptr;
    }
    // A stable sort keeps the build order among groups of one state, so that the picture (blended
    // or coplanar groups) does not change from run to run.
    std::stable_sort(m_groups.begin(), m_groups.end(),
                     [](const std::unique_ptr<CPrimitiveGroup>& a, const std::unique_ptr<CPrimitiveGroup>& b) {
                         return CompareGroupsByState(a.get(), b.get()) < 0;
                     });
    m_flags |= kFinished;
}

void CRenderBatch::Release()
{
    if (m_vertexBuffer) {
        if (m_vertexLock)
            m_vertexBuffer->Unlock();
        m_vertexBuffer->Release();
        m_vertexBuffer = nullptr;
    }
    if (m_indexBuffer) {
        if (m_indexLock)
            m_indexBuffer->Unlock();
        m_indexBuffer->Release();
        m_indexBuffer = nullptr;
    }
    m_vertexLock = nullptr;
    m_indexLock = nullptr;
    m_groups.clear();
    m_groups.shrink_to_fit();
}
