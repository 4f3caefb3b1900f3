/*
 * Keeps the openings of each tile edge as a chain of next pointers over nodes held in vectors.
 * Copying and appending both end in Relink, because a copied node would still point into the other
 * object and a grown vector leaves old addresses behind.
 */
#include "park/TerrainOpenings.h"

TileOpenings::TileOpenings(const TileOpenings& other)
    : m_verticalShaft(other.m_verticalShaft), m_shaftRide(other.m_shaftRide), m_edges(other.m_edges) {
    Relink();
}

TileOpenings& TileOpenings::operator=(const TileOpenings& other) {
    if (this != &other) {
        m_verticalShaft = other.m_verticalShaft;
        m_shaftRide = other.m_shaftRide;
        m_edges = other.m_edges;
        Relink();
    }
    return *this;
}

void TileOpenings::AddOpening(int edge, int height, int ride) {
    if (edge < 0 || edge > 3)
        return;
    OpeningNode node;
    // Clearing the two low bits rounds down to a multiple of 4: 14 becomes 12.
    node.height = height & ~3;
    node.ride = ride;
    m_edges[static_cast<size_t>(edge)].push_back(node);
    Relink();
}

const OpeningNode* TileOpenings::First(int edge) const {
    if (edge < 0 || edge > 3 || m_edges[static_cast<size_t>(edge)].empty())
        return nullptr;
    return &m_edges[static_cast<size_t>(edge)].front();
}

// The nodes live in vectors, which move when they grow: the links are made anew after each change.
void TileOpenings::Relink() {
    for (auto& list : m_edges)
        for (size_t i = 0; i < list.size(); ++i)
            list[i].next = i + 1 < list.size() ? &list[i + 1] : nullptr;
}
