#include "park/TerrainOpenings.h"

TileOpenings::TileOpenings(const TileOpenings& other)
    : m_verticalShaft(other.m_verticalShaft),
      m_shaftRide(other.m_shaftRide),
      m_edges(other.m_edges),
      m_linksWritten(other.m_linksWritten) {
    for (auto& list : m_edges)
        Relink(list);
}

TileOpenings& TileOpenings::operator=(const TileOpenings& other) {
    if (this != &other) {
        m_verticalShaft = other.m_verticalShaft;
        m_shaftRide = other.m_shaftRide;
        m_edges = other.m_edges;
        m_linksWritten = other.m_linksWritten;
        for (auto& list : m_edges)
            Relink(list);
    }
    return *this;
}

// A damaged park may put a great many footpaths under one tile, so an append must not walk the
// list: it links the new node to the old last one, and only when the vector has moved its nodes
// (which it does at doubling sizes) is that one edge linked anew. The work stays linear.
void TileOpenings::AddOpening(int edge, int height, int ride) {
    if (edge < 0 || edge > 3)
        return;
    std::vector<OpeningNode>& list = m_edges[static_cast<size_t>(edge)];
    const OpeningNode* before = list.data();
    OpeningNode node;
    node.height = height & ~3;
    node.ride = ride;
    list.push_back(node);
    if (list.data() != before) {
        Relink(list);
    } else if (list.size() > 1) {
        list[list.size() - 2].next = &list.back();
        ++m_linksWritten;
    }
}

const OpeningNode* TileOpenings::First(int edge) const {
    if (edge < 0 || edge > 3 || m_edges[static_cast<size_t>(edge)].empty())
        return nullptr;
    return &m_edges[static_cast<size_t>(edge)].front();
}

// Links one edge's nodes in order, after a copy or a move of its vector's storage.
void TileOpenings::Relink(std::vector<OpeningNode>& list) {
    for (size_t i = 0; i < list.size(); ++i)
        list[i].next = i + 1 < list.size() ? &list[i + 1] : nullptr;
    m_linksWritten += list.size();
}
