#pragma once
// The terrain geometry that the document prepares when a park is opened: a temporary grid of corner
// heights, the vertical cliff faces where neighbouring tiles do not meet, and the ground patches of
// up to 8 x 8 tiles of one terrain style with their vertices and triangle indices. The scene only
// copies them into its batches.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/SceneVertex.h"

struct MapElement;

// A vertical face between a tile and its lower neighbour. Corners are (x in tiles, height, y in
// tiles); corners 0 and 1 lie on the edge of the face's own (higher) tile, corners 2 and 3 on the
// lower neighbour's, 0 facing 2 and 1 facing 3.
struct CliffFace {
    uint16_t corners[4][3];
    int material;  // 16 + the tile's edge style
    uint8_t tileX;
    uint8_t tileY;
    int side;   // edge of the tile: 0 towards -x, 1 towards +z, 2 towards +x, 3 towards -z
    int flags;  // kHasOpenings

    enum : int { kHasOpenings = 1 };
};

// 1 when corner i of face a and corner j of face b lie at the same place and height.
bool EdgeHeightsEqual(const CliffFace& a, int i, const CliffFace& b, int j);

// A rectangle of tiles x0 .. x1 - 1, y0 .. y1 - 1 of one terrain style.
struct GroundPatch {
    int x0;
    int y0;
    int x1;
    int y1;
    int style;
    int shaftRide;  // the ride of a vertical shaft under the (single) tile, -1 when none
    uint16_t minHeight;
    uint16_t maxHeight;
    int firstVertex;
    int firstIndex;  // -1 for a flat patch: 4 vertices, drawn as a strip

    bool IsFlat() const { return firstIndex < 0; }
    int Columns() const { return x1 - x0; }
    int Rows() const { return y1 - y0; }
};

// Four corner heights per tile, each tile with its own copies: grid row 2y and 2y + 1, column 2x
// and 2x + 1 are its top-left, top-right (row 2y), bottom-left and bottom-right (row 2y + 1) corners.
class CornerHeightGrid {
public:
    // A grid for tiles 0 .. maxX, 0 .. maxY, every corner at height 0.
    CornerHeightGrid(int maxX, int maxY);

    // Writes the tile's corners from its surface element at height h.
    void SetTile(int x, int y, const MapElement& surface, int h);
    // The highest and lowest of the four corners of the tile at (row, column).
    uint16_t MaxTileCorner(int row, int column) const;
    uint16_t MinTileCorner(int row, int column) const;
    // The unit normal at the top-left corner of the tile at (row, column), averaged with the tiles to
    // its left and above where the ground runs on smoothly. Neighbours outside the grid are not used.
    void GetCornerNormal(int row, int column, D3DXVECTOR3& out) const;

    // One corner value, by grid row and column (twice the tile row and column, plus 0 or 1).
    uint16_t At(int gridRow, int gridColumn) const {
        return m_heights[static_cast<size_t>(gridRow) * m_stride + static_cast<size_t>(gridColumn)];
    }
    int GridRows() const { return m_rows; }
    int GridColumns() const { return static_cast<int>(m_stride); }

private:
    uint16_t& Ref(int gridRow, int gridColumn) {
        return m_heights[static_cast<size_t>(gridRow) * m_stride + static_cast<size_t>(gridColumn)];
    }
    bool Inside(int gridRow, int gridColumn) const {
        return gridRow >= 0 && gridRow < m_rows && gridColumn >= 0 && gridColumn < static_cast<int>(m_stride);
    }

    size_t m_stride;
    int m_rows;
    std::vector<uint16_t> m_heights;
};
