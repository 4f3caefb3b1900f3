// The terrain tables that an open builds: corner heights by slope, cliff faces where neighbouring
// tiles differ, ground patches merged over matching tiles, and the invariants of real parks.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <filesystem>
#include <set>
#include <tuple>

#include <gtest/gtest.h>

#include "park/MovakDoc.h"
#include "tests/park/TempFile.h"
#include "tests/support/ParkWriter.h"
#include "tests/support/ScriptedMessageBox.h"

namespace {

// A second-game map of size n whose every tile is flat at stored height `stored` (element height
// twice that), changed by the caller before it is opened.
struct Sv6Map {
    // The height is the stored one, so the default of 5 becomes 10 in the opened document. Each
    // tile starts with a single surface element.
    explicit Sv6Map(int n, int stored = 5) : size(n), map(fixture::Sv6Map(n)) {
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                map.At(x, y) = {fixture::Surface(stored)};
    }
    // Relies on the surface being the tile's first element. Tests that add paths append them, so
    // this still finds the surface afterwards. The result is a reference, so writing to its bytes
    // changes the map that Open saves.
    fixture::Element& Surface(int x, int y) { return map.At(x, y).front(); }
    // Changes byte 2 only, so a slope or edge style set in byte 4 stays. A stored 7 gives a tile
    // at 14, one raised corner (4) above the default ground at 10.
    void SetHeight(int x, int y, int stored) { Surface(x, y).b[2] = static_cast<uint8_t>(stored); }
    int size;
    fixture::TileMap map;
};

::testing::AssertionResult Open(CMovakDoc& doc, const Sv6Map& m) {
    // The map goes through a real file, so the tables are those the document builds while loading.
    // Anything that affects them, in the map or in theApp, must be set before this call.
    fixture::Sv6Park park;
    park.SetMap(m.map);
    park.SetMapSize(m.size);
    // Footpaths of slot 0 are tarmac, a path that draws a surface over a paved tile.
    park.SetObject(fixture::kSv6FootpathSlot0, "TARMAC");
    fixture::ScriptedMessageBoxes boxes;
    TempFile file("terrain.sv6", fixture::WriteSv6(park));
    if (!doc.OnOpenDocument(file.Path()))
        return ::testing::AssertionFailure() << "the park did not open";
    return ::testing::AssertionSuccess();
}

// Rebuilds the tables after a test has added openings or shafts to the open document.
void Rebuild(CMovakDoc& doc) {
    // An open leaves m_pCornerGrid null, so the corner heights come first, ahead of the faces and
    // patches. Openings added after an open show in the tables only once this has run.
    doc.BuildCornerHeights();
    doc.BuildTerrainEdges();
    doc.BuildGroundPatches();
}

using Corners = std::array<int, 4>;  // top-left, top-right, bottom-left, bottom-right

// The grid keeps two rows and two columns for each tile, and At takes the row first. Tile (1, 2)
// is read from rows 4 and 5, columns 2 and 3. Neighbours therefore never share a cell, which lets
// their heights differ at a common corner, as a cliff needs.
Corners TileCorners(const CornerHeightGrid& g, int x, int y) {
    return {g.At(2 * y, 2 * x), g.At(2 * y, 2 * x + 1), g.At(2 * y + 1, 2 * x), g.At(2 * y + 1, 2 * x + 1)};
}

using Face = std::tuple<int, int, int, std::array<std::array<int, 3>, 4>>;  // tile x, tile y, side, corners

// Turns a face into a tuple so that a whole face compares with one EXPECT_EQ. Material and flags
// are left out; tests that care about them check them separately.
Face FaceOf(const CliffFace& f) {
    std::array<std::array<int, 3>, 4> c{};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            c[i][k] = f.corners[i][k];
    return {f.tileX, f.tileY, f.side, c};
}

// The low four slope bits each raise one corner: 1 bottom-right, 2 top-right, 4 top-left, 8
// bottom-left; 0x10 marks a steep slope. For 0x1E, bits 2, 4 and 8 lift three corners to 14,
// bottom-right stays at 10, and the steep bit lifts top-left, opposite it, to 18.
TEST(CornerHeights, RaisedAndSteepCornersOfEachSlope) {
    struct Case {
        int slope;
        Corners want;
    };
    // Height 10; a raised corner is 4 higher, a steep slope raises the corner opposite its low one.
    const Case cases[] = {
        {0x00, {10, 10, 10, 10}}, {0x01, {10, 10, 10, 14}}, {0x02, {10, 14, 10, 10}},
        {0x04, {14, 10, 10, 10}}, {0x08, {10, 10, 14, 10}}, {0x0F, {14, 14, 14, 14}},
        {0x1E, {18, 14, 14, 10}}, {0x17, {14, 18, 10, 14}}, {0x1D, {14, 10, 18, 14}},
        {0x1B, {10, 14, 14, 18}},
    };
    for (const Case& c : cases) {
        CornerHeightGrid grid(3, 3);
        MapElement e{};
        e.b[4] = static_cast<uint8_t>(c.slope);
        grid.SetTile(1, 2, e, 10);
        EXPECT_EQ(TileCorners(grid, 1, 2), c.want) << "slope " << c.slope;
        // The min and max lookups take row then column, so (2, 1) is the tile that SetTile was
        // given as x 1, y 2. Swapping the arguments would read a tile that was not set.
        EXPECT_EQ(grid.MaxTileCorner(2, 1), *std::max_element(c.want.begin(), c.want.end()));
        EXPECT_EQ(grid.MinTileCorner(2, 1), *std::min_element(c.want.begin(), c.want.end()));
        // Tile (2, 2) was not set, so its zeros also show that a new grid starts at height 0.
        EXPECT_EQ(TileCorners(grid, 2, 2), (Corners{0, 0, 0, 0})) << "the neighbour keeps its own corners";
    }
}

// A stored 5 becomes 10, and slope 0x02 then adds 4 to the top-right corner. The raised corner is
// not doubled again.
TEST(CornerHeights, SecondGameHeightsAreDoubledAndTheGridIsFreedAfterTheOpen) {
    Sv6Map m(5);
    m.Surface(2, 2).b[4] = 0x02;
    CMovakDoc doc;
    ASSERT_TRUE(Open(doc, m));
    // The grid is only a working table during the open, so any test that reads it must call
    // BuildCornerHeights first.
    EXPECT_EQ(doc.m_pCornerGrid, nullptr);
    doc.BuildCornerHeights();
    ASSERT_NE(doc.m_pCornerGrid, nullptr);
    EXPECT_EQ(TileCorners(*doc.m_pCornerGrid, 2, 2), (Corners{10, 14, 10, 10}));
    // Tile (4, 4) is the last one of a map of size 5, so this shows that the grid reaches the
    // map's far edge.
    EXPECT_EQ(TileCorners(*doc.m_pCornerGrid, 4, 4), (Corners{10, 10, 10, 10}));
}

// Checks the normal at the point where tiles (1, 1), (2, 1), (1, 2) and (2, 2) meet. A tile that
// does not meet its neighbour at equal heights along their shared edge must be left out, or the
// light would bend across a cliff.
TEST(CornerNormals, EachTileAveragesWithTheNeighboursItRunsOnInto) {
    struct Tile {
        int x, y, slope, h;
    };
    struct Case {
        const char* what;
        std::vector<Tile> tiles;  // on ground flat at 10
        D3DXVECTOR3 want;         // before normalising
    };
    // A level tile adds (0, 1, 0) and one rising by 4 along x adds (-4, 1, 0). The second case is
    // thus (-4, 1, 0) + (0, 1, 0) + (0, 1, 0) = (-4, 3, 0). In the third, two equal slopes sum to
    // (-8, 2, 0), which has the same direction as (-4, 1, 0). In the last, two slopes along z and
    // one level tile give (0, 3, -8).
    const Case cases[] = {
        {"flat", {}, {0, 1, 0}},
        // Rising towards +x beside level ground: the tile to the left and the one above-left run on.
        {"slope beside level ground", {{2, 2, 0x03, 10}}, {-4, 3, 0}},
        // The tile above rises the same way, the one to the left is higher: only the tile above.
        {"slope below the same slope", {{2, 2, 0x03, 10}, {2, 1, 0x03, 10}, {1, 2, 0, 14}}, {-4, 1, 0}},
        // Rising towards +z with the same slope to the left, whose upper neighbour is higher; the
        // level tile above continues along x.
        {"slope beside the same slope", {{2, 2, 0x09, 10}, {1, 2, 0x09, 10}, {1, 1, 0, 18}}, {0, 3, -8}},
    };
    for (const Case& c : cases) {
        // The constructor takes the highest tile index, not a count: the loops below fill tiles 0
        // to 4 in both directions.
        CornerHeightGrid grid(4, 4);
        MapElement flat{};
        for (int y = 0; y <= 4; ++y)
            for (int x = 0; x <= 4; ++x)
                grid.SetTile(x, y, flat, 10);
        // Runs after the level ground is laid, because SetTile replaces all four corners of a
        // tile.
        for (const Tile& t : c.tiles) {
            MapElement e{};
            e.b[4] = static_cast<uint8_t>(t.slope);
            grid.SetTile(t.x, t.y, e, t.h);
        }
        D3DXVECTOR3 n;
        grid.GetCornerNormal(2, 2, n);
        // Only the direction is compared: the expected sum is divided by its own length, so it
        // need not be an average.
        const float length = std::sqrt(c.want.x * c.want.x + c.want.y * c.want.y + c.want.z * c.want.z);
        EXPECT_NEAR(n.x, c.want.x / length, 1e-6) << c.what;
        EXPECT_NEAR(n.y, c.want.y / length, 1e-6) << c.what;
        EXPECT_NEAR(n.z, c.want.z / length, 1e-6) << c.what;
    }
}

// The same steep slope 0x1E as in the table test, on a tile stored at 10, gives 18, 14, 14, 10.
// Doubling the height as for a second-game park would give 28, 24, 24, 20. The neighbour shows the
// map's default height of 8, also unchanged.
TEST(CornerHeights, FirstGameHeightsAreTakenAsStored) {
    fixture::TileMap map(128, 128, 8);
    fixture::Element steep = fixture::Surface(10);
    steep.b[4] = 0x1E;
    map.At(5, 6) = {steep};
    fixture::Bytes image = fixture::Sv4Image();
    fixture::PutSv4Map(image, map);
    fixture::ScriptedMessageBoxes boxes;
    TempFile file("terrain.sv4", fixture::WriteSv4(image, {}));
    CMovakDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(file.Path()));
    doc.BuildCornerHeights();
    EXPECT_EQ(TileCorners(*doc.m_pCornerGrid, 5, 6), (Corners{18, 14, 14, 10}));
    EXPECT_EQ(TileCorners(*doc.m_pCornerGrid, 6, 6), (Corners{8, 8, 8, 8}));
}

// Sides are numbered 0 left (-x), 1 bottom (+z), 2 right (+x) and 3 top (-z). Each corner is x,
// height, z, with the two upper corners first and the lower two beneath them in the same order.
// The faces come in the order top, left, right, bottom around the raised tile.
TEST(CliffFaces, ARaisedTileHasOneFacePerEdgeInRowOrderWithItsEdgeMaterial) {
    Sv6Map m(5);
    m.SetHeight(2, 2, 7);  // 14 among tiles at 10
    m.Surface(2, 2).b[4] |= 1 << 5;  // edge style 9: low bits 1, high bit from byte 0
    m.Surface(2, 2).b[0] |= 0x80;
    CMovakDoc doc;
    ASSERT_TRUE(Open(doc, m));
    const std::vector<Face> want = {
        {2, 2, 3, {{{2, 14, 2}, {3, 14, 2}, {2, 10, 2}, {3, 10, 2}}}},
        {2, 2, 0, {{{2, 14, 3}, {2, 14, 2}, {2, 10, 3}, {2, 10, 2}}}},
        {2, 2, 2, {{{3, 14, 2}, {3, 14, 3}, {3, 10, 2}, {3, 10, 3}}}},
        {2, 2, 1, {{{3, 14, 3}, {2, 14, 3}, {3, 10, 3}, {2, 10, 3}}}},
    };
    ASSERT_EQ(doc.m_cliffFaces.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(FaceOf(doc.m_cliffFaces[i]), want[i]) << "face " << i;
        // Edge materials start at 16: the style is 1 + 8 = 9, so the material is 16 + 9 = 25.
        EXPECT_EQ(doc.m_cliffFaces[i].material, 25);
        EXPECT_EQ(doc.m_cliffFaces[i].flags, 0);
    }
}

// A face belongs to the higher of the two tiles, and its side is counted from that tile. The wall
// above the sunken tile's top edge is therefore side 1 (bottom) of tile (2, 1). The order around
// the sunken tile is again top, left, right, bottom.
TEST(CliffFaces, ALowTileGivesItsNeighboursTheFaces) {
    Sv6Map m(5);
    m.SetHeight(2, 2, 3);  // 6 among tiles at 10
    CMovakDoc doc;
    ASSERT_TRUE(Open(doc, m));
    const std::vector<Face> want = {
        {2, 1, 1, {{{3, 10, 2}, {2, 10, 2}, {3, 6, 2}, {2, 6, 2}}}},
        {1, 2, 2, {{{2, 10, 2}, {2, 10, 3}, {2, 6, 2}, {2, 6, 3}}}},
        {3, 2, 0, {{{3, 10, 3}, {3, 10, 2}, {3, 6, 3}, {3, 6, 2}}}},
        {2, 3, 3, {{{2, 10, 3}, {3, 10, 3}, {2, 6, 3}, {3, 6, 3}}}},
    };
    ASSERT_EQ(doc.m_cliffFaces.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(FaceOf(doc.m_cliffFaces[i]), want[i]) << "face " << i;
}

TEST(CliffFaces, OnlyTheEdgeWithOpeningsIsFlagged) {
    Sv6Map m(5);
    m.SetHeight(2, 2, 7);
    CMovakDoc doc;
    ASSERT_TRUE(Open(doc, m));
    // The key packs both tile coordinates into one number, one of them shifted up by 8 bits; tile
    // (2, 2) gives 514. The opening's edge number uses the same numbering as a face's side, so
    // only side 1 may be flagged.
    doc.m_tileOpenings[(2 << 8) + 2].AddOpening(1, 10, -1);
    Rebuild(doc);
    ASSERT_EQ(doc.m_cliffFaces.size(), 4u);
    for (const CliffFace& f : doc.m_cliffFaces)
        EXPECT_EQ(f.flags, f.side == 1 ? CliffFace::kHasOpenings : 0) << "side " << f.side;
}

// The outer ring of tiles gets no ground, which leaves tiles 1 to 126. Steps of 8 make 16 patches
// each way, the last only 6 wide (121 to 126), so 16 x 16 = 256 patches with 4 vertices each. Flat
// patches need no index list and keep firstIndex at -1.
TEST(GroundPatches, AFlatParkIsCoveredByPatchesOfUpToEightByEightTiles) {
    Sv6Map m(128);
    CMovakDoc doc;
    ASSERT_TRUE(Open(doc, m));
    EXPECT_TRUE(doc.m_cliffFaces.empty());
    ASSERT_EQ(doc.m_groundPatches.size(), 256u);
    EXPECT_EQ(doc.m_groundVertices.size(), 1024u);
    EXPECT_TRUE(doc.m_groundIndices.empty());
    for (size_t i = 0; i < doc.m_groundPatches.size(); ++i) {
        const GroundPatch& p = doc.m_groundPatches[i];
        const int col = static_cast<int>(i % 16), row = static_cast<int>(i / 16);
        EXPECT_EQ(p.x0, 1 + 8 * col);
        EXPECT_EQ(p.y0, 1 + 8 * row);
        // x1 and y1 are one past the last tile, so the final patch ends at 127 although its last
        // tile is 126.
        EXPECT_EQ(p.x1, col == 15 ? 127 : p.x0 + 8);
        EXPECT_EQ(p.y1, row == 15 ? 127 : p.y0 + 8);
        EXPECT_EQ(p.firstIndex, -1);
        EXPECT_EQ(p.firstVertex, static_cast<int>(4 * i));
        EXPECT_EQ(p.shaftRide, -1);
    }
    // The first patch's four corners, texture coordinates counted in tiles (u along z, v along x).
    struct V {
        float x, y, z, u, v;
    };
    // One tile is 16 units wide and one height step is 2 units, so height 10 lies at y 20. A flat
    // patch lists its vertices along z first, unlike a sloped patch, whose rows run along x.
    const V want[] = {{16, 20, 16, 0, 0}, {16, 20, 144, 8, 0}, {144, 20, 16, 0, 8}, {144, 20, 144, 8, 8}};
    for (int i = 0; i < 4; ++i) {
        const SceneVertex& v = doc.m_groundVertices[i];
        EXPECT_EQ(v.position.x, want[i].x);
        EXPECT_EQ(v.position.y, want[i].y);
        EXPECT_EQ(v.position.z, want[i].z);
        EXPECT_EQ(v.u, want[i].u);
        EXPECT_EQ(v.v, want[i].v);
        EXPECT_EQ(v.normal.y, 1.0f);
    }
}

// A patch grows along its row first, then down while whole rows still fit. From (1, 1) it stops
// before the raised tile at x 3, then takes all four rows. The raised tile stands alone, column 4
// follows, and the rest of column 3 is found last, when the scan reaches row 2. The four patches
// cover 8 + 1 + 4 + 3 = 16 tiles.
TEST(GroundPatches, CliffsStopTheGrowthAlongTheRowAndDownTheRows) {
    Sv6Map m(6);  // inner tiles 1 .. 4
    m.SetHeight(3, 1, 7);
    CMovakDoc doc;
    ASSERT_TRUE(Open(doc, m));
    std::vector<std::array<int, 4>> got;
    for (const GroundPatch& p : doc.m_groundPatches)
        got.push_back({p.x0, p.y0, p.x1, p.y1});
    const std::vector<std::array<int, 4>> want = {{1, 1, 3, 5}, {3, 1, 4, 2}, {4, 1, 5, 5}, {3, 2, 4, 5}};
    EXPECT_EQ(got, want);
}

TEST(GroundPatches, AStyleChangeStartsANewPatch) {
    Sv6Map m(5);
    CMovakDoc probe;
    m.Surface(2, 1).b[5] = static_cast<uint8_t>(2 << 5);
    ASSERT_TRUE(Open(probe, m));
    // m_surfaceRows is indexed by row first, so [1][2] is tile (2, 1), the one that was changed.
    const int other = probe.m_surfaceRows[1][2]->GetTerrainStyle();
    // If both elements gave the same style, the patches would merge and the list below would mean
    // nothing, so the test stops here.
    ASSERT_NE(other, probe.m_surfaceRows[1][1]->GetTerrainStyle());
    // The fifth number is 1 for a patch of the changed style and 0 for the others.
    std::vector<std::array<int, 5>> got;
    for (const GroundPatch& p : probe.m_groundPatches)
        got.push_back({p.x0, p.y0, p.x1, p.y1, p.style == other});
    const std::vector<std::array<int, 5>> want = {{1, 1, 2, 4, 0}, {2, 1, 3, 2, 1}, {3, 1, 4, 4, 0}, {2, 2, 3, 4, 0}};
    EXPECT_EQ(got, want);
}

// Ground is dropped for a whole patch or not at all. Here the nine inner tiles form one patch, and
// a single tile that is not fully paved at ground level keeps the ground under all nine.
TEST(GroundPatches, APavedSquareAtGroundLevelHasNoGroundUnlessThePathsAreHidden) {
    struct Case {
        const char* what;
        int centreEdges;
        int centreStored;
        int hidePaths;
        size_t patches;
    };
    const Case cases[] = {
        {"fully paved", 0xFF, 5, 0, 0},
        {"one path not paved all round", 0x0F, 5, 0, 1},
        {"one path a step above the ground", 0xFF, 6, 0, 1},
        {"paths hidden", 0xFF, 5, 1, 1},
    };
    for (const Case& c : cases) {
        Sv6Map m(5);  // inner 3 x 3
        for (int y = 1; y <= 3; ++y)
            for (int x = 1; x <= 3; ++x) {
                const bool centre = x == 2 && y == 2;
                m.map.At(x, y).push_back(
                    fixture::Path(centre ? c.centreStored : 5, 0, 0, centre ? c.centreEdges : 0xFF));
            }
        // The setting is global and is read while the tables are built, so it has to be in place
        // before Open. It is put back before the ASSERT, because a failed ASSERT leaves the test
        // at once and would carry the setting into later tests.
        const int saved = theApp.m_hidePaths;
        theApp.m_hidePaths = c.hidePaths;
        CMovakDoc doc;
        const bool opened = Open(doc, m);
        theApp.m_hidePaths = saved;
        ASSERT_TRUE(opened) << c.what;
        EXPECT_EQ(doc.m_groundPatches.size(), c.patches) << c.what;
        if (c.patches == 1) {
            const GroundPatch& p = doc.m_groundPatches[0];
            EXPECT_EQ((std::array<int, 4>{p.x0, p.y0, p.x1, p.y1}), (std::array<int, 4>{1, 1, 4, 4})) << c.what;
        }
    }
}

// The shaft tile matches its neighbours in height and style, so only the shaft keeps it from
// merging. The eight tiles around it form patches of their own with no ride (-1), and all areas
// must add up to the 3 x 3 inner tiles.
TEST(GroundPatches, AShaftTileIsItsOwnPatchAndRecordsItsRide) {
    Sv6Map m(5);
    CMovakDoc doc;
    ASSERT_TRUE(Open(doc, m));
    TileOpenings& shaft = doc.m_tileOpenings[(2 << 8) + 2];
    shaft.m_verticalShaft = 1;
    shaft.m_shaftRide = 3;
    Rebuild(doc);
    int covered = 0;
    for (const GroundPatch& p : doc.m_groundPatches) {
        // Both ranges are half open, matching x1 and y1: a patch from 1 to 2 does not hold tile 2.
        const bool holdsShaft = p.x0 <= 2 && 2 < p.x1 && p.y0 <= 2 && 2 < p.y1;
        if (holdsShaft) {
            EXPECT_EQ((std::array<int, 4>{p.x0, p.y0, p.x1, p.y1}), (std::array<int, 4>{2, 2, 3, 3}));
            EXPECT_EQ(p.shaftRide, 3);
        } else {
            EXPECT_EQ(p.shaftRide, -1);
        }
        covered += p.Columns() * p.Rows();
    }
    EXPECT_EQ(covered, 9);
}

// Patches merge tiles of different heights as long as their shared edges meet. The ramp climbs
// from 10 to 14 and joins both levels, so all 16 inner tiles make one patch with 5 x 5 = 25
// vertices and 16 x 6 = 96 indices.
TEST(GroundPatches, ARampIsOneGridOfVerticesWithSlopedNormals) {
    Sv6Map m(6);  // inner 1 .. 4: column 1 low, column 2 rises towards +x, columns 3 and 4 high
    // Rows 0 and 5 are shaped too, although they get no ground themselves; otherwise cliffs would
    // arise along the inner tiles and the normals there would change.
    for (int y = 0; y < 6; ++y) {
        m.Surface(2, y).b[4] = 0x03;
        for (int x = 3; x < 6; ++x)
            m.SetHeight(x, y, 7);
    }
    CMovakDoc doc;
    ASSERT_TRUE(Open(doc, m));
    ASSERT_EQ(doc.m_groundPatches.size(), 1u);
    const GroundPatch& p = doc.m_groundPatches[0];
    EXPECT_EQ((std::array<int, 4>{p.x0, p.y0, p.x1, p.y1}), (std::array<int, 4>{1, 1, 5, 5}));
    EXPECT_EQ(p.minHeight, 10);
    EXPECT_EQ(p.maxHeight, 14);
    ASSERT_EQ(doc.m_groundVertices.size(), 25u);
    ASSERT_EQ(doc.m_groundIndices.size(), 96u);
    for (int r = 0; r <= 4; ++r)
        for (int c = 0; c <= 4; ++c) {
            // Vertex column c lies at tile corner x = c + 1. Columns 0 and 1 are at or before the
            // foot of the ramp (10, so y 20); from column 2 on they are at its top (14, so y 28).
            const SceneVertex& v = doc.m_groundVertices[r * 5 + c];
            EXPECT_EQ(v.position.x, 16.0f * (c + 1));
            EXPECT_EQ(v.position.z, 16.0f * (r + 1));
            EXPECT_EQ(v.position.y, c <= 1 ? 20.0f : 28.0f) << r << "," << c;
            EXPECT_EQ(v.u, static_cast<float>(r));
            EXPECT_EQ(v.v, static_cast<float>(c));
        }
    // Foot of the ramp inside the park: its own slope averaged with the level tile to the left, the
    // tile above-left and the slope above: (-4 + 0 + 0 - 4, 4, 0) / 4, normalised.
    const SceneVertex& foot = doc.m_groundVertices[1 * 5 + 1];
    // The sum (-8, 4, 0) points the same way as (-2, 1, 0), whose length is the square root of 5.
    const float s = 1.0f / std::sqrt(5.0f);
    EXPECT_NEAR(foot.normal.x, -2.0f * s, 1e-6);
    EXPECT_NEAR(foot.normal.y, s, 1e-6);
    EXPECT_NEAR(foot.normal.z, 0.0f, 1e-6);
    // Level ground far from the ramp points straight up.
    EXPECT_NEAR(doc.m_groundVertices[3 * 5 + 4].normal.y, 1.0f, 1e-6);
    // The first tile's two triangles: its slope is 0, so the split runs from top-right to bottom-left.
    const std::vector<uint16_t> first(doc.m_groundIndices.begin(), doc.m_groundIndices.begin() + 6);
    EXPECT_EQ(first, (std::vector<uint16_t>{0, 5, 1, 6, 1, 5}));
}

// The split keeps the one raised corner in a triangle of its own and the other three level. Slope
// 2 raises vertex 1 and slope 8 vertex 2, so both split from 0 to 3; slope 1 raises vertex 3 and
// splits from 1 to 2.
TEST(GroundPatches, SlopesTwoAndEightSplitAlongTheOtherDiagonalAndEqualListsAreShared) {
    Sv6Map m(8);
    // Single sloped tiles of their own terrain style, so that no neighbour joins them.
    const int slopes[4][3] = {{2, 2, 0x02}, {5, 5, 0x02}, {2, 5, 0x01}, {5, 2, 0x08}};
    for (const auto& t : slopes) {
        m.Surface(t[0], t[1]).b[4] = static_cast<uint8_t>(t[2]);
        m.Surface(t[0], t[1]).b[5] = static_cast<uint8_t>(2 << 5);
    }
    CMovakDoc doc;
    ASSERT_TRUE(Open(doc, m));
    std::map<std::pair<int, int>, int> firstIndex;
    for (const GroundPatch& p : doc.m_groundPatches)
        if (!p.IsFlat()) {
            EXPECT_EQ(p.Columns() * p.Rows(), 1);
            firstIndex[{p.x0, p.y0}] = p.firstIndex;
        }
    ASSERT_EQ(firstIndex.size(), 4u);
    const int a = firstIndex[{2, 2}], b = firstIndex[{5, 5}], c = firstIndex[{5, 2}], d = firstIndex[{2, 5}];
    // Indices count from the patch's own first vertex, so patches of equal shape and split can use
    // one list wherever they lie. Four sloped tiles need just two lists of 6, hence 12 indices.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    EXPECT_NE(a, d);
    ASSERT_EQ(doc.m_groundIndices.size(), 12u);
    auto list = [&](int x, int y) {
        const auto at = doc.m_groundIndices.begin() + firstIndex[{x, y}];
        return std::vector<uint16_t>(at, at + 6);
    };
    EXPECT_EQ(list(2, 2), (std::vector<uint16_t>{0, 2, 3, 3, 1, 0}));
    EXPECT_EQ(list(2, 5), (std::vector<uint16_t>{0, 2, 1, 3, 1, 2}));
}

// The document is filled by hand, without opening a file. The limits are the highest tile indices,
// so 3 means rows of 4 tiles, of which the inner 2 x 2 must merge into one patch.
TEST(GroundPatches, ATileWithoutSurfaceIsLevelGroundAtZero) {
    CMovakDoc doc;
    doc.m_maxX = doc.m_maxY = 3;
    MapElement path{};
    path.b[0] = MapElement::TYPE_PATH << 2;
    path.b[1] = 0x80;
    doc.m_tileRows.assign(4, std::vector<MapElement*>(4, &path));
    doc.m_surfaceRows.assign(4, std::vector<MapElement*>(4, nullptr));
    Rebuild(doc);
    EXPECT_TRUE(doc.m_cliffFaces.empty());
    ASSERT_EQ(doc.m_groundPatches.size(), 1u);
    EXPECT_EQ(doc.m_groundPatches[0].maxHeight, 0);
    EXPECT_EQ(doc.m_groundPatches[0].style, 0);
}

TEST(TerrainTables, DeletingTheContentsEmptiesThem) {
    Sv6Map m(5);
    m.SetHeight(2, 2, 7);
    CMovakDoc doc;
    ASSERT_TRUE(Open(doc, m));
    // The opening and the corner grid are made only so that there is something to clear: after an
    // open the grid is null, and the last check would hold even if DeleteContents ignored it.
    doc.m_tileOpenings[(2 << 8) + 2].AddOpening(0, 10, -1);
    doc.BuildCornerHeights();
    ASSERT_FALSE(doc.m_cliffFaces.empty());
    doc.DeleteContents();
    EXPECT_TRUE(doc.m_cliffFaces.empty());
    EXPECT_TRUE(doc.m_groundPatches.empty());
    EXPECT_TRUE(doc.m_groundVertices.empty());
    EXPECT_TRUE(doc.m_groundIndices.empty());
    EXPECT_TRUE(doc.m_tileOpenings.empty());
    EXPECT_EQ(doc.m_pCornerGrid, nullptr);
}

// Edges run from 0 to 3; an opening for edge 5 is ignored, and asking for that edge gives null.
// Height 15 becomes 12, while 8 is already a multiple of 4 and stays.
TEST(TileOpeningLists, NodesKeepTheirOrderAndHeightsAreRoundedDownToFours) {
    TileOpenings t;
    t.AddOpening(2, 15, -1);
    t.AddOpening(2, 8, 4);
    t.AddOpening(5, 8, 4);  // no such edge
    TileOpenings copy = t;
    // Emptying the source before the copy is read proves that the copy has its own nodes. If the
    // two shared them, the reads below would reach nodes already released.
    t = TileOpenings();
    const OpeningNode* n = copy.First(2);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->height, 12);
    EXPECT_EQ(n->ride, -1);
    ASSERT_NE(n->next, nullptr);
    EXPECT_EQ(n->next->height, 8);
    EXPECT_EQ(n->next->ride, 4);
    EXPECT_EQ(n->next->next, nullptr);
    EXPECT_EQ(copy.First(0), nullptr);
    EXPECT_EQ(copy.First(5), nullptr);
}

// Every real park that opens: patches inside the inner tiles and never overlapping, each vertex on
// the corner grid, indices inside their patch, faces inside the map and standing vertically.
TEST(RealParks, TerrainTablesAreConsistent) {
    // The folder is fixed at build time. A machine without it skips the test instead of failing.
    const std::filesystem::path dir = QV_PARKS_DIR;
    if (!std::filesystem::is_directory(dir))
        GTEST_SKIP() << "real parks folder " << dir << " is absent";
    int opened = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".sv6")
            continue;
        const std::string name = entry.path().filename().string();
        fixture::ScriptedMessageBoxes boxes;
        CMovakDoc doc;
        // A park that does not open is passed over, not counted as a failure; the check at the end
        // requires that at least one did open.
        if (!doc.OnOpenDocument(entry.path().string()))
            continue;
        ++opened;
        doc.BuildCornerHeights();
        const CornerHeightGrid& g = *doc.m_pCornerGrid;
        // One counter per tile, row by row with maxX + 1 tiles in each. The first patch over a
        // tile raises it to 1; a second would make it 2 and fail. Tiles left at 0 are allowed,
        // since fully paved ground has no patch.
        std::vector<int> cover(static_cast<size_t>((doc.m_maxX + 1) * (doc.m_maxY + 1)), 0);
        for (const GroundPatch& p : doc.m_groundPatches) {
            ASSERT_GE(p.x0, 1) << name;
            ASSERT_GE(p.y0, 1) << name;
            ASSERT_LE(p.x1, doc.m_maxX) << name;
            ASSERT_LE(p.y1, doc.m_maxY) << name;
            ASSERT_LT(p.x0, p.x1) << name;
            ASSERT_LT(p.y0, p.y1) << name;
            ASSERT_LE(p.Columns(), 8) << name;
            ASSERT_LE(p.Rows(), 8) << name;
            for (int y = p.y0; y < p.y1; ++y)
                for (int x = p.x0; x < p.x1; ++x)
                    ASSERT_EQ(++cover[static_cast<size_t>(y * (doc.m_maxX + 1) + x)], 1) << name << " tile " << x << "," << y;
            // A flat patch has its four outer corners only; a sloped one has a full grid, at most
            // 9 x 9 = 81 vertices for 8 x 8 tiles.
            const size_t count = p.IsFlat() ? 4 : static_cast<size_t>((p.Columns() + 1) * (p.Rows() + 1));
            ASSERT_LE(p.firstVertex + count, doc.m_groundVertices.size()) << name;
            for (size_t i = 0; i < count; ++i) {
                const SceneVertex& v = doc.m_groundVertices[p.firstVertex + i];
                ASSERT_TRUE(std::isfinite(v.normal.x) && std::isfinite(v.normal.y) && std::isfinite(v.normal.z)) << name;
                ASSERT_NEAR(v.normal.x * v.normal.x + v.normal.y * v.normal.y + v.normal.z * v.normal.z, 1.0f, 1e-5) << name;
                ASSERT_GE(v.position.x, 16.0f * p.x0) << name;
                ASSERT_LE(v.position.x, 16.0f * p.x1) << name;
                ASSERT_GE(v.position.z, 16.0f * p.y0) << name;
                ASSERT_LE(v.position.z, 16.0f * p.y1) << name;
                ASSERT_GE(v.position.y, 2.0f * p.minHeight) << name;
                ASSERT_LE(v.position.y, 2.0f * p.maxHeight) << name;
            }
            if (p.IsFlat())
                continue;
            // Each tile's own four corners are where its vertices are.
            const int stride = p.Columns() + 1;
            for (int y = p.y0; y < p.y1; ++y)
                for (int x = p.x0; x < p.x1; ++x) {
                    // Steps to the tile's top-left vertex. Entries 0, 1, stride and stride + 1 are
                    // then its corners in the order of Corners. One vertex serves every tile
                    // around it, so this also proves that merged tiles agree in height wherever
                    // they touch.
                    const SceneVertex* v = &doc.m_groundVertices[p.firstVertex + (y - p.y0) * stride + (x - p.x0)];
                    const Corners want = TileCorners(g, x, y);
                    ASSERT_EQ(v[0].position.y, 2.0f * want[0]) << name;
                    ASSERT_EQ(v[1].position.y, 2.0f * want[1]) << name;
                    ASSERT_EQ(v[stride].position.y, 2.0f * want[2]) << name;
                    ASSERT_EQ(v[stride + 1].position.y, 2.0f * want[3]) << name;
                }
            // Two triangles of three indices for each tile. Every index must stay below the
            // patch's vertex count because it is relative to firstVertex, not to the whole vertex
            // list.
            const size_t indexCount = static_cast<size_t>(6 * p.Columns() * p.Rows());
            ASSERT_GE(p.firstIndex, 0) << name;
            ASSERT_LE(p.firstIndex + indexCount, doc.m_groundIndices.size()) << name;
            for (size_t i = 0; i < indexCount; ++i)
                ASSERT_LT(doc.m_groundIndices[p.firstIndex + i], count) << name;
        }
        for (const CliffFace& f : doc.m_cliffFaces) {
            ASSERT_LE(f.tileX, doc.m_maxX) << name;
            ASSERT_LE(f.tileY, doc.m_maxY) << name;
            // Materials are 16 plus an edge style from 0 to 15.
            ASSERT_GE(f.material, 16) << name;
            ASSERT_LE(f.material, 31) << name;
            // Corners 0 and 1 are the upper ones, 2 and 3 those beneath them. Equal x and z in
            // each pair means that the wall does not lean.
            for (int i = 0; i < 2; ++i) {
                ASSERT_EQ(f.corners[i][0], f.corners[i + 2][0]) << name;
                ASSERT_EQ(f.corners[i][2], f.corners[i + 2][2]) << name;
            }
            // A corner may lie one past the last tile index, because the far edge of tile maxX is
            // at maxX + 1.
            ASSERT_LE(f.corners[0][0], doc.m_maxX + 1) << name;
            ASSERT_LE(f.corners[0][2], doc.m_maxY + 1) << name;
        }
    }
    EXPECT_GT(opened, 0) << "no real park opened";
}

}  // namespace
