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
    // A moved vector keeps its nodes where they are, so the links stay valid.
    TileOpenings(TileOpenings&& other) noexcept = default;
    TileOpenings& operator=(TileOpenings&& other) noexcept = default;

    // Appends an opening on edge (0 to 3) at height rounded down to a multiple of 4.
    void AddOpening(int edge, int height, int ride);
    // The first opening of edge, null when it has none or the edge is out of range.
    const OpeningNode* First(int edge) const;
    // How many next links this value and the values it was copied from have written: stays
    // proportional to the number of openings, however many one edge holds.
    size_t LinksWritten() const { return m_linksWritten; }

    int m_verticalShaft = 0;
    int m_shaftRide = -1;

private:
    void Relink(std::vector<OpeningNode>& list);
    std::array<std::vector<OpeningNode>, 4> m_edges;
    size_t m_linksWritten = 0;
};
