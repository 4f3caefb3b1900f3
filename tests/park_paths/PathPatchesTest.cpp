// How an open groups the park's footpaths into path patches, and that the ground of every real park
// is covered: where the ground builder leaves a paved tile to its footpath, a path surface lies.
#include <algorithm>
#include <filesystem>
#include <set>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "park/MovakDoc.h"
#include "tests/park/TempFile.h"
#include "tests/support/ParkWriter.h"
#include "tests/support/ScriptedMessageBox.h"

namespace {

constexpr int kGround = 8;  // the writer's flat first-game ground (element height 8)

// A first-game park of 128 x 128 flat tiles; the footpaths need no object names there.
struct Park {
    Park() : map(128, 128, kGround) {}
    // Puts a footpath on the ground of tile (x, y), after its surface element.
    void Put(int x, int y, const fixture::Element& path) { map.At(x, y).push_back(path); }
    fixture::TileMap map;
};

::testing::AssertionResult Open(CMovakDoc& doc, const Park& p) {
    fixture::Bytes image = fixture::Sv4Image();
    fixture::PutSv4Map(image, p.map);
    fixture::ScriptedMessageBoxes boxes;
    TempFile file("paths.sv4", fixture::WriteSv4(image, fixture::Sv4File{}));
    if (!doc.OnOpenDocument(file.Path()))
        return ::testing::AssertionFailure() << "the park did not open";
    return ::testing::AssertionSuccess();
}

using Patch = std::tuple<int, int, int, int, int, int>;  // x, y, columns, rows, level flags, height

std::multiset<Patch> Patches(const CMovakDoc& doc) {
    std::multiset<Patch> out;
    for (const PathPatch& p : doc.m_pathPatches)
        out.emplace(p.x, p.y, p.columns, p.rows, p.levelFlags, doc.GetElementHeight(p.element));
    return out;
}

fixture::Element Paved(int height = kGround, int type = 1) { return fixture::Path(height, type, 0, 0xFF); }

TEST(PathPatches, FootpathsAreGroupedIntoRunsAndPavedAreas) {
    struct Case {
        const char* what;
        void (*lay)(Park&);
        std::multiset<Patch> want;
    };
    const Case cases[] = {
        {"a 10 x 3 paved square: 8 x 3 and 2 x 3",
         [](Park& p) {
             for (int y = 5; y < 8; ++y)
                 for (int x = 5; x < 15; ++x)
                     p.Put(x, y, Paved());
         },
         {{5, 5, 8, 3, 0, 8}, {13, 5, 2, 3, 0, 8}}},
        {"a straight of 12 tiles along x: 8 and 4",
         [](Park& p) {
             for (int x = 20; x < 32; ++x)
                 p.Put(x, 9, fixture::Path(kGround, 0, 0, 0x05, true));
         },
         {{20, 9, 8, 1, 0, 8}, {28, 9, 4, 1, 0, 8}}},
        {"a straight along y of 3 tiles, then a tile of another type",
         [](Park& p) {
             for (int y = 30; y < 33; ++y)
                 p.Put(4, y, fixture::Path(kGround, 2, 0, 0x0A));
             p.Put(4, 33, fixture::Path(kGround, 3, 0, 0x0A));
         },
         {{4, 30, 1, 3, 0, 8}, {4, 33, 1, 1, 0, 8}}},
        {"a paved area split where its height changes by one step",
         [](Park& p) {
             for (int x = 40; x < 44; ++x) {
                 p.Put(x, 40, Paved(x < 42 ? kGround : kGround + 1));
                 p.Put(x, 41, Paved(x < 42 ? kGround : kGround + 1));
             }
         },
         {{40, 40, 2, 2, 0, 8}, {42, 40, 2, 2, 0, 9}}},
        {"sloped, sunken and raised paths stay single tiles with their level flags",
         [](Park& p) {
             for (int x = 50; x < 53; ++x)
                 p.Put(x, 50, fixture::Path(kGround, 0, 4, 0x05));
             p.Put(50, 52, fixture::Path(kGround + 6, 0, 0, 0x05));
             p.Put(51, 52, fixture::Path(kGround + 6, 0, 0, 0x05));
             // Paths below the ground, stored before the surface element as the games store them,
             // and after it in a damaged tile order.
             p.map.At(50, 54).insert(p.map.At(50, 54).begin(), fixture::Path(kGround - 4, 0, 0, 0x05));
             p.map.At(51, 54).insert(p.map.At(51, 54).begin(), fixture::Path(kGround - 4, 0, 0, 0x05));
             p.Put(50, 55, fixture::Path(kGround - 4, 0, 0, 0x05));
             p.Put(51, 55, fixture::Path(kGround - 4, 0, 0, 0x05));
             // Two above the surface but within 2 units: still on the ground, so they run on.
             p.Put(50, 56, fixture::Path(kGround + 2, 0, 0, 0x05));
             p.Put(51, 56, fixture::Path(kGround + 2, 0, 0, 0x05));
         },
         {{50, 50, 1, 1, 0, 8}, {51, 50, 1, 1, 0, 8}, {52, 50, 1, 1, 0, 8},
          {50, 52, 1, 1, 2, 14}, {51, 52, 1, 1, 2, 14},
          {50, 54, 1, 1, 1, 4}, {51, 54, 1, 1, 1, 4}, {50, 55, 1, 1, 1, 4}, {51, 55, 1, 1, 1, 4},
          {50, 56, 2, 1, 0, 10}}},
        {"a path under a bridge: two patches on one tile",
         [](Park& p) {
             p.Put(60, 60, fixture::Path(kGround, 0, 0, 0x05));
             p.Put(60, 60, fixture::Path(kGround + 8, 1, 0, 0x0A));
         },
         {{60, 60, 1, 1, 0, 8}, {60, 60, 1, 1, 2, 16}}},
        {"border tiles never take part",
         [](Park& p) {
             for (int x = 0; x < 128; ++x) {
                 p.Put(x, 0, Paved());
                 p.Put(x, 127, Paved());
             }
             for (int y = 1; y < 127; ++y) {
                 p.Put(0, y, Paved());
                 p.Put(127, y, Paved());
             }
             // Runs towards the border stop before it.
             for (int x = 122; x < 128; ++x)
                 p.Put(x, 70, fixture::Path(kGround, 0, 0, 0x05));
             for (int y = 122; y < 128; ++y)
                 p.Put(70, y, fixture::Path(kGround, 0, 0, 0x0A));
         },
         {{122, 70, 5, 1, 0, 8}, {70, 122, 1, 5, 0, 8}}},
        {"footpaths stacked on two tiles join level by level",
         [](Park& p) {
             for (int level = 0; level < 3; ++level)
                 for (int x = 90; x < 92; ++x)
                     p.Put(x, 90, fixture::Path(kGround, 0, 0, 0x05));
             p.Put(91, 90, fixture::Path(kGround, 1, 0, 0x05));
         },
         {{90, 90, 2, 1, 0, 8}, {90, 90, 2, 1, 0, 8}, {90, 90, 2, 1, 0, 8}, {91, 90, 1, 1, 0, 8}}},
        {"a paved column that is not whole ends the area's columns",
         [](Park& p) {
             for (int y = 80; y < 83; ++y)
                 p.Put(80, y, Paved());
             p.Put(81, 80, Paved());
             p.Put(81, 81, Paved());
         },
         {{80, 80, 1, 3, 0, 8}, {81, 80, 1, 2, 0, 8}}},
    };
    for (const Case& c : cases) {
        Park p;
        c.lay(p);
        CMovakDoc doc;
        ASSERT_TRUE(Open(doc, p)) << c.what;
        EXPECT_EQ(Patches(doc), c.want) << c.what;
        // Every footpath at or above an inner tile's surface now carries the skip flag.
        for (int y = 1; y < 127; ++y)
            for (int x = 1; x < 127; ++x)
                EXPECT_EQ(doc.FindPath(y, x, -1, -1, -1, -1), nullptr) << c.what << " at " << x << "," << y;
    }
}

TEST(PathPatches, EmptiedWithTheDocumentAndBuiltAnewOnEachOpen) {
    Park paved;
    paved.Put(3, 3, Paved());
    CMovakDoc doc;
    ASSERT_TRUE(Open(doc, paved));
    EXPECT_EQ(doc.m_pathPatches.size(), 1u);
    // The paved tile's ground is left to the path, and the path covers it.
    EXPECT_EQ(CountUncoveredTiles(doc), 0);
    ASSERT_TRUE(Open(doc, Park()));
    EXPECT_TRUE(doc.m_pathPatches.empty());
    ASSERT_TRUE(Open(doc, paved));
    doc.DeleteContents();
    EXPECT_TRUE(doc.m_pathPatches.empty());
    doc.BuildPathPatches();
    EXPECT_TRUE(doc.m_pathPatches.empty());
}

// A paved tile of a path type that draws no surface keeps its ground: otherwise it is a hole.
TEST(PathPatches, APavedTileWithoutAPathSurfaceKeepsItsGround) {
    for (int type : {6, 7, 10, 15}) {
        Park p;
        p.Put(3, 3, Paved(kGround, type));
        CMovakDoc doc;
        ASSERT_TRUE(Open(doc, p));
        EXPECT_EQ(CountUncoveredTiles(doc), 0) << "type " << type;
    }
}

TEST(RealParks, EveryTileLeftOutOfTheGroundIsCoveredByAPathSurface) {
    const std::filesystem::path dir = QV_PARKS_DIR;
    if (!std::filesystem::is_directory(dir))
        GTEST_SKIP() << "real parks folder " << dir << " is absent";
    int parks = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const auto ext = entry.path().extension();
        if (ext != ".sv6" && ext != ".sv4")
            continue;
        fixture::ScriptedMessageBoxes boxes;
        CMovakDoc doc;
        if (!doc.OnOpenDocument(entry.path().string()))
            continue;  // a park refused on purpose; the open's own tests cover it
        ++parks;
        EXPECT_EQ(CountUncoveredTiles(doc), 0) << entry.path();
        for (const PathPatch& patch : doc.m_pathPatches) {
            EXPECT_TRUE(patch.x >= 1 && patch.x + patch.columns <= doc.m_maxX) << entry.path();
            EXPECT_TRUE(patch.y >= 1 && patch.y + patch.rows <= doc.m_maxY) << entry.path();
            EXPECT_TRUE(patch.levelFlags == 0 || (patch.columns == 1 && patch.rows == 1)) << entry.path();
        }
    }
    EXPECT_GT(parks, 0);
}

}  // namespace
