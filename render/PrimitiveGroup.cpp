/*
 * Clones groups through a virtual call: each override allocates its own type, has MoveInto
 * transfer the common fields, then adds its own.
 */
#include "render/PrimitiveGroup.h"

#include "render/CullBounds.h"

CPrimitiveGroup::CPrimitiveGroup() = default;
CPrimitiveGroup::~CPrimitiveGroup() = default;

void CPrimitiveGroup::MoveInto(CPrimitiveGroup& copy)
{
    // Moved, not copied: a second clone of the same group gets null bounds.
    copy.m_bounds = std::move(m_bounds);
    copy.m_state = m_state;
    copy.m_primitiveCount = m_primitiveCount;
    copy.m_start = m_start;
    copy.m_type = m_type;
    copy.m_sortKey = m_sortKey;
}

std::unique_ptr<CPrimitiveGroup> CPrimitiveGroup::Clone()
{
    auto copy = std::make_unique<CPrimitiveGroup>();
    MoveInto(*copy);
    return copy;
}

std::unique_ptr<CPrimitiveGroup> CIndexedPrimitiveGroup::Clone()
{
    auto copy = std::make_unique<CIndexedPrimitiveGroup>();
    MoveInto(*copy);
    copy->m_vertexCount = m_vertexCount;
    copy->m_minIndex = m_minIndex;
    copy->m_rebase = m_rebase;
    return copy;
}
