#pragma once
// The first edition's park document: reads first-game parks only (.sv4, and .sc4 by name) into a
// fixed 128 x 128 map. Besides the shared document's image, tile grids, tile openings and ride
// circuits it keeps a corner-height grid, one terrain record per tile and one shared terrain vertex
// array, from which its own scene builders draw the ground; it builds none of the shared
// document's cliff faces, ground patches or scenery items.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "park/MovakDoc.h"
#include "render/SceneVertex.h"

// The terrain of one tile. Corners: 0 (16x, h0, 16y), 1 (16x, h1, 16y + 16), 2 (16x + 16, h2,
// 16y + 16), 3 (16x + 16, h3, 16y), each h twice its corner-grid value.
struct TerrainTile {
    enum : int32_t {
        kSplit = 1,  // split along the corner 0 - corner 2 diagonal
        kFlat = 2,
    };

    float corners[4][3];
    int32_t vertexIds[4];  // index into the terrain vertex array; 0 = none
    float normals[2][3];   // unit normals of triangles A and B
    int32_t style;         // terrain style 0..15
    int32_t flags;

    // Triangle A is (0, 1, 2) and B (0, 2, 3) on a split tile, else A (0, 1, 3) and B (1, 2, 3).
    // Whether corner k lies in triangle A (t = 0) or B (t = 1).
    bool CornerInTriangle(int k, int t) const;
};

class CE1Doc : public CMovakDoc {
public:
    static constexpr int kMapSize = 128;

    CE1Doc();
    ~CE1Doc() override;

    void DeleteContents() override;
    bool OnNewDocument() override;
    bool OnOpenDocument(const std::string& pathName) override;
    void OnCloseDocument() override;

    // The walk stays on the 128-tile map.
    int WalkLimit() const override { return 16 * kMapSize; }

    // The corner grid, the terrain records and the shared vertex array, from the surface table.
    void BuildTileTables();

    // The tile's terrain record; (x, y) must lie on the map.
    const TerrainTile& Terrain(int x, int y) const {
        return m_terrainTiles[static_cast<size_t>(y) * kMapSize + static_cast<size_t>(x)];
    }

    // Terrain records, row-major (row y, column x); the border tiles stay all zero.
    std::vector<TerrainTile> m_terrainTiles;
    // Four corner heights per tile in the first game's height steps, kept until the document is
    // emptied (the edge builder reads them). Null without a park.
    std::unique_ptr<CornerHeightGrid> m_cornerHeights;
    // The shared terrain vertices; entry 0 stands for no vertex, so the array holds one more entry
    // than there are vertices. Empty without a park.
    std::vector<SceneVertex> m_terrainVertices;

protected:
    uint32_t VerticalTrackFlags() const override;

private:
    // The tile walk over the whole element table with the first edition's fix-ups, then the surface
    // table. False (after "Inconsistency in map entries") when the table runs out, also when the last
    // tile's last element is the table's last element.
    bool WalkTiles(bool fixTwists);
    void BuildCircuits();
};
