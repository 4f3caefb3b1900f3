#pragma once
// The document's map of tile openings: for each tile with an underground footpath or track piece
// that meets one of its edges, or with a vertical shaft, its TileOpenings, keyed (y << 8) + x.
#include <map>

#include "park/TerrainOpenings.h"

class CTileOpeningMap : public std::map<int, TileOpenings> {
public:
    static constexpr int Key(int x, int y) { return (y << 8) + x; }

    // Removes every entry and with it every opening of every edge.
    void RemoveAllOpenings() { clear(); }
};
