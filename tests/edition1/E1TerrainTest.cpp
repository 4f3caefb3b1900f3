// The first edition's terrain tables as an open builds them from the surfaces of a written park: the
// corner grid, the terrain record of each tile, and the shared vertices with their smoothed normals.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "edition1/E1Doc.h"
#include "tests/park/TempFile.h"
#include "tests/support/ParkWriter.h"
#include "tests/support/ScriptedMessageBox.h"

using fixture::Bytes;

namespace {

constexpr int kGround = 8;
constexpr size_t kFlatMapVertices = 127 * 127;  // one per grid point of the inner tiles

// Opens a park of map's surfaces in doc.
void OpenMap(CE1Doc& doc, const fixture::TileMap& map) {
    Bytes image = fixture::Sv4Image();
    fixture::PutSv4Map(image, map);
    TempFile file("terrain.sv4", fixture::WriteSv4(image, {}));
    fixture::ScriptedMessageBoxes boxes;
    ASSERT_TRUE(doc.OnOpenDocument(file.Path()));
}

// The four corner values of tile (x, y) in the grid: corners 0, 1, 2, 3.
std::array<int, 4> Corners(const CE1Doc& doc, int x, int y) {
    const CornerHeightGrid& g = *doc.m_cornerHeights;
    return {g.At(2 * y, 2 * x), g.At(2 * y + 1, 2 * x), g.At(2 * y + 1, 2 * x + 1), g.At(2 * y, 2 * x + 1)};
}

void ExpectVector(const float* v, float x, float y, float z, const std::string& what) {
    EXPECT_NEAR(v[0], x, 1e-5f) << what;
    EXPECT_NEAR(v[1], y, 1e-5f) << what;
    EXPECT_NEAR(v[2], z, 1e-5f) << what;
}

}  // namespace

TEST(E1Terrain, SlopeCodesRaiseTheirCornersAndSetTheTileFlags) {
    struct Case {
        int slope;
        std::array<int, 4> rise;  // corners 0..3 above the base
        int flags;
    };
    const Case cases[] = {
        {0x00, {0, 0, 0, 0}, TerrainTile::kFlat},
        {0x01, {0, 0, 4, 0}, 0},
        {0x02, {0, 0, 0, 4}, TerrainTile::kSplit},
        {0x04, {4, 0, 0, 0}, 0},
        {0x08, {0, 4, 0, 0}, TerrainTile::kSplit},
        {0x05, {4, 0, 4, 0}, 0},
        {0x0F, {4, 4, 4, 4}, 0},
        {0x17, {4, 0, 4, 8}, 0},  // steep: the corner without a bit raises its opposite again
        {0x1B, {0, 4, 8, 4}, 0},
        {0x1D, {4, 8, 4, 0}, 0},
        {0x1E, {8, 4, 0, 4}, 0},
    };
    fixture::TileMap map(128, 128, kGround);
    for (size_t i = 0; i < std::size(cases); ++i)
        map.At(10 + 2 * static_cast<int>(i), 20) = {fixture::Surface(kGround, 11, 0, cases[i].slope)};
    CE1Doc doc;
    OpenMap(doc, map);
    ASSERT_NE(doc.m_cornerHeights, nullptr);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const int x = 10 + 2 * static_cast<int>(i);
        SCOPED_TRACE("slope " + std::to_string(c.slope));
        const std::array<int, 4> grid = Corners(doc, x, 20);
        const TerrainTile& t = doc.Terrain(x, 20);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(grid[static_cast<size_t>(k)], kGround + c.rise[static_cast<size_t>(k)]) << "corner " << k;
            EXPECT_EQ(t.corners[k][1], 2.0f * (kGround + c.rise[static_cast<size_t>(k)])) << "corner " << k;
        }
        EXPECT_EQ(t.flags, c.flags);
        EXPECT_EQ(t.style, 11);
    }
}

TEST(E1Terrain, CornerPositionsNormalsAndTheEmptyBorder) {
    fixture::TileMap map(128, 128, kGround);
    map.At(30, 40) = {fixture::Surface(kGround, 0, 0, 0x01)};  // corner 2 raised, split the other way
    map.At(32, 40) = {fixture::Surface(kGround, 0, 0, 0x02)};  // corner 3 raised, split along 0 - 2
    CE1Doc doc;
    OpenMap(doc, map);

    const TerrainTile& a = doc.Terrain(30, 40);
    const float h = 2.0f * kGround;
    ExpectVector(a.corners[0], 480, h, 640, "corner 0");
    ExpectVector(a.corners[1], 480, h, 656, "corner 1");
    ExpectVector(a.corners[2], 496, h + 8, 656, "corner 2");
    ExpectVector(a.corners[3], 496, h, 640, "corner 3");
    // Triangle A (0, 1, 3) lies flat; B (1, 2, 3) leans away from the raised corner:
    // (16, 8, 0) x (16, 0, -16) = (-128, 256, -128).
    const float s = 1.0f / std::sqrt(6.0f);
    ExpectVector(a.normals[0], 0, 1, 0, "tile A, triangle A");
    ExpectVector(a.normals[1], -s, 2 * s, -s, "tile A, triangle B");

    // Split along 0 - 2: A (0, 1, 2) lies flat; B (0, 2, 3) leans away from the raised corner 3:
    // (c3 - c2) x (c0 - c2) = (0, 8, -16) x (-16, 0, -16) = (-128, 256, 128).
    const TerrainTile& b = doc.Terrain(32, 40);
    ExpectVector(b.normals[0], 0, 1, 0, "tile B, triangle A");
    ExpectVector(b.normals[1], -s, 2 * s, s, "tile B, triangle B");

    for (int i = 0; i < 128; ++i) {
        for (const TerrainTile* t : {&doc.Terrain(i, 0), &doc.Terrain(i, 127), &doc.Terrain(0, i), &doc.Terrain(127, i)}) {
            EXPECT_EQ(t->vertexIds[0] | t->vertexIds[1] | t->vertexIds[2] | t->vertexIds[3], 0);
            EXPECT_EQ(t->corners[2][0], 0.0f);
            EXPECT_EQ(t->style, 0);
            EXPECT_FALSE(std::isnan(t->normals[0][1]));
        }
    }
}

TEST(E1Terrain, EqualCornersShareOneVertexAndCreasesGetTheirOwn) {
    struct Case {
        const char* what;
        void (*shape)(fixture::TileMap&);
        size_t vertices;
    };
    const Case cases[] = {
        {"flat map", [](fixture::TileMap&) {}, kFlatMapVertices},
        // A tile lifted by a step meets none of its neighbours: four corners of its own. Below and to
        // the right of it, where it is the top-left tile of the grid point, the tile to the right
        // keeps an id of its own for the low corner (see below).
        {"crease", [](fixture::TileMap& m) { m.At(50, 50) = {fixture::Surface(kGround + 4)}; }, kFlatMapVertices + 5},
        // Four tiles raising the one grid point they share: still one vertex there.
        {"smooth bump",
         [](fixture::TileMap& m) {
             m.At(60, 60) = {fixture::Surface(kGround, 0, 0, 0x01)};
             m.At(61, 60) = {fixture::Surface(kGround, 0, 0, 0x08)};
             m.At(60, 61) = {fixture::Surface(kGround, 0, 0, 0x02)};
             m.At(61, 61) = {fixture::Surface(kGround, 0, 0, 0x04)};
         },
         kFlatMapVertices},
        // Only the top-left tile of a grid point raises it: the tile to the right keeps its own id for
        // the low point and the two tiles below share theirs, so two vertices lie at the low point.
        {"one of four raised", [](fixture::TileMap& m) { m.At(70, 69) = {fixture::Surface(kGround, 0, 0, 0x01)}; },
         kFlatMapVertices + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::TileMap map(128, 128, kGround);
        c.shape(map);
        CE1Doc doc;
        OpenMap(doc, map);
        ASSERT_EQ(doc.m_terrainVertices.size(), c.vertices + 1);
        // Every id names the vertex at its corner's position.
        for (int y = 1; y <= 126; ++y) {
            for (int x = 1; x <= 126; ++x) {
                const TerrainTile& t = doc.Terrain(x, y);
                for (int k = 0; k < 4; ++k) {
                    ASSERT_GT(t.vertexIds[k], 0);
                    ASSERT_LE(static_cast<size_t>(t.vertexIds[k]), c.vertices);
                    const SceneVertex& v = doc.m_terrainVertices[static_cast<size_t>(t.vertexIds[k])];
                    ASSERT_EQ(v.position.x, t.corners[k][0]);
                    ASSERT_EQ(v.position.y, t.corners[k][1]);
                    ASSERT_EQ(v.position.z, t.corners[k][2]);
                    ASSERT_EQ(v.u, t.corners[k][0] * 0.0625f);
                    ASSERT_EQ(v.v, t.corners[k][2] * 0.0625f);
                }
            }
        }
    }
}

TEST(E1Terrain, SharedVerticesSmoothTheNormalsOfEveryTriangleAtTheirPoint) {
    fixture::TileMap map(128, 128, kGround);
    map.At(60, 60) = {fixture::Surface(kGround, 0, 0, 0x01)};
    map.At(61, 60) = {fixture::Surface(kGround, 0, 0, 0x08)};
    map.At(60, 61) = {fixture::Surface(kGround, 0, 0, 0x02)};
    map.At(61, 61) = {fixture::Surface(kGround, 0, 0, 0x04)};
    CE1Doc doc;
    OpenMap(doc, map);
    // The top of the bump: its four slopes balance out.
    const SceneVertex& top = doc.m_terrainVertices[static_cast<size_t>(doc.Terrain(61, 61).vertexIds[0])];
    EXPECT_NEAR(top.normal.x, 0.0f, 1e-6f);
    EXPECT_NEAR(top.normal.y, 1.0f, 1e-6f);
    EXPECT_NEAR(top.normal.z, 0.0f, 1e-6f);
    // The point in front of it (towards -z) sees the ground rise towards +z: its normal leans to -z,
    // and the tiles left and right of it mirror each other.
    const SceneVertex& front = doc.m_terrainVertices[static_cast<size_t>(doc.Terrain(61, 60).vertexIds[0])];
    EXPECT_NEAR(front.normal.x, 0.0f, 1e-6f);
    EXPECT_LT(front.normal.z, -0.05f);
    EXPECT_GT(front.normal.y, 0.9f);
    EXPECT_NEAR(front.normal.x * front.normal.x + front.normal.y * front.normal.y + front.normal.z * front.normal.z,
                1.0f, 1e-5f);
    // Far from the bump the ground is flat.
    const SceneVertex& flat = doc.m_terrainVertices[static_cast<size_t>(doc.Terrain(20, 20).vertexIds[2])];
    EXPECT_EQ(flat.normal.y, 1.0f);
}
