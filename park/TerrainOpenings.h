#pragma once
// Where underground footpaths and track leave a tile through one of its four edges, and whether a
// ride's track rises through the tile in a vertical shaft. The cliff faces are marked and cut from
// these lists, and shaft tiles keep their ground patch apart.
#include <array>
#include <cstddef>
#include <vector>

// One opening in a tile edge: a singly linked list in the order the openings were added.
struct OpeningNode {
    const OpeningNode* next = nullptr;
    int height = 0;  // element height units, a multiple of 4
    int ride = -1;   // -1 for a footpath
};

// The openings of one tile, per edge, and its vertical shaft.
class TileOpenings {
public:
    TileOpenings() = default;
    TileOpenings(const TileOpenings& other);
    TileOpenings& operator=(const TileOpenings& other);

    // Appends an opening on edge (0 to 3) at height rounded down to a multiple of 4.
    void AddOpening(int edge, int height, int ride);
    // The first opening of edge, null when it has none or the edge is out of range.
    const OpeningNode* First(int edge) const;

    int m_verticalShaft = 0;
    int m_shaftRide = -1;

private:
    void Relink();
    std::array<std::vector<OpeningNode>, 4> m_edges;
};
