// Where underground footpaths and track leave their tiles, which tiles hold a vertical shaft, and
// that real parks build their openings within the map.
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/MovakApp.h"
#include "park/MovakDoc.h"
#include "tests/park/TempFile.h"
#include "tests/support/ParkWriter.h"
#include "tests/support/ScriptedMessageBox.h"
#include "track/Tel.h"
#include "track/TelCatalogue.h"

namespace {

constexpr int kSize = 6;       // map size: tiles 0 to 5, inner tiles 1 to 4
constexpr int kHigh = 10;      // stored surface height of a hill (element height 20)
constexpr int kPlain = 2;      // stored height of level ground (element height 4)

// A second-game map, level everywhere; tiles that the caller fills get their own element lists.
struct Park {
    Park() : map(fixture::Sv6Map(kSize)) {
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                map.At(x, y) = {fixture::Surface(kPlain)};
    }
    std::vector<fixture::Element>& At(int x, int y) { return map.At(x, y); }
    fixture::TileMap map;
};

::testing::AssertionResult Open(CMovakDoc& doc, const Park& p) {
    fixture::Sv6Park park;
    park.SetMap(p.map);
    park.SetMapSize(kSize);
    fixture::ScriptedMessageBoxes boxes;
    TempFile file("openings.sv6", fixture::WriteSv6(park));
    if (!doc.OnOpenDocument(file.Path()))
        return ::testing::AssertionFailure() << "the park did not open";
    return ::testing::AssertionSuccess();
}

using Opening = std::tuple<int, int>;  // height, ride

std::vector<Opening> Openings(const CMovakDoc& doc, int x, int y, int edge) {
    std::vector<Opening> out;
    for (const OpeningNode* n = doc.GetTileOpenings(x, y, edge); n; n = n->next)
        out.emplace_back(n->height, n->ride);
    return out;
}

// Sets the hidden-paths option for one test and restores it afterwards.
struct HidePaths {
    explicit HidePaths(int on) : saved(theApp.m_hidePaths) { theApp.m_hidePaths = on; }
    ~HidePaths() { theApp.m_hidePaths = saved; }
    int saved;
};

using E = std::vector<Opening>;

TEST(TileOpenings, UndergroundFootpathsOpenOnTheirConnectedEdges) {
    Park p;
    // A tunnel along edges 0 and 2 rising towards edge 0, under a hill: stored 4 is height 8.
    p.At(2, 2) = {fixture::Path(4, 0, 4, 0x05), fixture::Surface(kHigh)};
    // Two paths on one tile keep their element order; 0xFF connects the four edges only.
    p.At(3, 2) = {fixture::Path(4, 0, 0, 0xFF), fixture::Path(6, 0, 7, 0x08), fixture::Surface(kHigh)};
    // Height 14 rounds down to 12.
    p.At(2, 3) = {fixture::Path(7, 0, 0, 0x02), fixture::Surface(kHigh)};
    // A path on the ground (after the surface element) is no opening.
    p.At(3, 3) = {fixture::Surface(kPlain), fixture::Path(kPlain, 0, 0, 0x0F)};
    CMovakDoc doc;
    HidePaths shown(0);
    ASSERT_TRUE(Open(doc, p));

    EXPECT_EQ(Openings(doc, 2, 2, 0), (E{{12, -1}}));
    EXPECT_EQ(Openings(doc, 2, 2, 1), E{});
    EXPECT_EQ(Openings(doc, 2, 2, 2), (E{{8, -1}}));
    EXPECT_EQ(Openings(doc, 2, 2, 3), E{});
    EXPECT_EQ(Openings(doc, 3, 2, 0), (E{{8, -1}}));
    EXPECT_EQ(Openings(doc, 3, 2, 3), (E{{8, -1}, {16, -1}}));
    EXPECT_EQ(Openings(doc, 2, 3, 1), (E{{12, -1}}));
    for (int edge = 0; edge < 4; ++edge)
        EXPECT_EQ(doc.GetTileOpenings(3, 3, edge), nullptr) << "edge " << edge;
    EXPECT_EQ(doc.m_tileOpenings.size(), 3u);
    EXPECT_EQ(doc.GetVerticalShaftRide(2, 2), -1);
}

TEST(TileOpenings, HiddenPathsLeaveTheFootpathsOutButNotTheTrack) {
    Park p;
    p.At(2, 2) = {fixture::Path(4, 0, 0, 0x0F), fixture::Surface(kHigh)};
    p.At(3, 2) = {fixture::Path(4, 0, 0, 0x0F), fixture::Track(4, 0, 0, 9, 0), fixture::Surface(kHigh)};
    CMovakDoc doc;
    HidePaths hidden(1);
    ASSERT_TRUE(Open(doc, p));
    EXPECT_EQ(doc.m_tileOpenings.count(CTileOpeningMap::Key(2, 2)), 0u);
    EXPECT_EQ(Openings(doc, 3, 2, 0), (E{{8, 9}}));
    EXPECT_EQ(Openings(doc, 3, 2, 1), E{});
    EXPECT_EQ(Openings(doc, 3, 2, 2), (E{{8, 9}}));
    EXPECT_EQ(Openings(doc, 3, 2, 3), E{});
}

TEST(TileOpenings, OneElementTrackPiecesOpenAtTheirEntryAndExit) {
    struct Case {
        const char* what;
        int type, direction, stored;
        int entryEdge, entryHeight, exitEdge, exitHeight;
    };
    const Case cases[] = {
        {"straight", 0, 1, 4, 3, 8, 1, 8},
        {"straight, rounded down", 0, 0, 7, 2, 12, 0, 12},
        // Descending: the entry lies 4 above the element; the exit at the element's height.
        {"down slope", 10, 0, 4, 2, 12, 0, 8},
        // Rising: the entry at the element's height, the exit 4 above it.
        {"up slope", 4, 2, 4, 0, 8, 2, 12},
        // A quarter turn to the right leaves three quarters round from its heading.
        {"curve", 16, 1, 4, 3, 8, 0, 8},
    };
    for (const Case& c : cases) {
        Park p;
        p.At(2, 2) = {fixture::Track(c.stored, c.type, 0, 5, c.direction), fixture::Surface(kHigh)};
        CMovakDoc doc;
        ASSERT_TRUE(Open(doc, p)) << c.what;
        for (int edge = 0; edge < 4; ++edge) {
            E want;
            if (edge == c.entryEdge)
                want.emplace_back(c.entryHeight, 5);
            if (edge == c.exitEdge)
                want.emplace_back(c.exitHeight, 5);
            EXPECT_EQ(Openings(doc, 2, 2, edge), want) << c.what << ", edge " << edge;
        }
        EXPECT_EQ(doc.GetVerticalShaftRide(2, 2), -1) << c.what;
    }
}

TEST(TileOpenings, APieceOfSeveralTilesOpensAtItsFirstAndLastElement) {
    Park p;
    p.At(2, 2) = {fixture::Track(4, 16, 0, 3, 0), fixture::Surface(kHigh)};
    p.At(2, 3) = {fixture::Track(4, 16, 1, 3, 0), fixture::Surface(kHigh)};
    p.At(3, 3) = {fixture::Track(4, 16, 3, 3, 0), fixture::Surface(kHigh)};
    CMovakDoc doc;
    ASSERT_TRUE(Open(doc, p));
    CTel* curve = theTelCatalogue[16];
    ASSERT_NE(curve, nullptr);
    const auto saved = curve->m_lastSequence;
    curve->m_lastSequence = 3;
    doc.BuildTileOpenings();
    curve->m_lastSequence = saved;

    EXPECT_EQ(Openings(doc, 2, 2, 2), (E{{8, 3}}));
    EXPECT_EQ(Openings(doc, 2, 2, 3), E{});
    EXPECT_EQ(doc.m_tileOpenings.count(CTileOpeningMap::Key(2, 3)), 0u);
    EXPECT_EQ(Openings(doc, 3, 3, 3), (E{{8, 3}}));
    EXPECT_EQ(Openings(doc, 3, 3, 2), E{});
    EXPECT_EQ(doc.m_tileOpenings.size(), 2u);
}

TEST(TileOpenings, AVerticalPieceUnderTheGroundMakesAShaft) {
    Park p;
    // Types 128 and 129 carry the two vertical flags; a shaft adds no openings for its element.
    p.At(2, 2) = {fixture::Track(4, 128, 0, 11, 0), fixture::Surface(kHigh)};
    p.At(3, 2) = {fixture::Track(4, 129, 0, 12, 1), fixture::Surface(kHigh)};
    // Above the ground it is no shaft.
    p.At(2, 3) = {fixture::Surface(kPlain), fixture::Track(kPlain, 128, 0, 13, 0)};
    CMovakDoc doc;
    ASSERT_TRUE(Open(doc, p));
    EXPECT_EQ(doc.GetVerticalShaftRide(2, 2), 11);
    EXPECT_EQ(doc.GetVerticalShaftRide(3, 2), 12);
    EXPECT_EQ(doc.GetVerticalShaftRide(2, 3), -1);
    for (int edge = 0; edge < 4; ++edge) {
        EXPECT_EQ(doc.GetTileOpenings(2, 2, edge), nullptr);
        EXPECT_EQ(doc.GetTileOpenings(3, 2, edge), nullptr);
    }
    // The ground patch of a shaft tile records its ride.
    bool shaftPatch = false;
    for (const GroundPatch& g : doc.m_groundPatches)
        shaftPatch |= g.shaftRide == 11;
    EXPECT_TRUE(shaftPatch);
}

TEST(TileOpenings, TheOutermostTilesAndUnknownTrackTypesGetNoEntry) {
    Park p;
    const int last = kSize - 1;
    for (auto [x, y] : {std::pair{0, 2}, {last, 2}, {2, 0}, {2, last}, {0, 0}}) {
        p.At(x, y) = {fixture::Path(4, 0, 0, 0x0F), fixture::Track(4, 128, 0, 1, 0), fixture::Surface(kHigh)};
    }
    // Type 66 is no track piece of either game.
    p.At(2, 2) = {fixture::Track(4, 66, 0, 1, 0), fixture::Surface(kHigh)};
    CMovakDoc doc;
    HidePaths shown(0);
    ASSERT_TRUE(Open(doc, p));
    EXPECT_TRUE(doc.m_tileOpenings.empty());
    for (auto [x, y] : {std::pair{0, 2}, {last, 2}, {2, 0}, {2, last}, {-1, 2}, {2, -1}, {300, 2}, {2, 300}}) {
        for (int edge = -1; edge <= 4; ++edge)
            EXPECT_EQ(doc.GetTileOpenings(x, y, edge), nullptr) << x << "," << y << " edge " << edge;
        EXPECT_EQ(doc.GetVerticalShaftRide(x, y), -1) << x << "," << y;
    }
}

TEST(TileOpenings, ATileWithoutSurfaceIsScannedToItsLastElement) {
    Park p;
    p.At(2, 2) = {fixture::Path(4, 0, 0, 0x01), fixture::Track(8, 0, 0, 2, 0)};
    CMovakDoc doc;
    HidePaths shown(0);
    ASSERT_TRUE(Open(doc, p));
    EXPECT_EQ(Openings(doc, 2, 2, 0), (E{{8, -1}, {16, 2}}));
    EXPECT_EQ(Openings(doc, 2, 2, 2), (E{{16, 2}}));
}

// A tile whose elements would run past the park's element area (a damaged grid) is read up to the
// area's end and no further; a tile pointer outside the area is skipped.
TEST(TileOpenings, TheWalkStaysInsideTheElementArea) {
    CMovakDoc doc;
    HidePaths shown(0);
    ASSERT_TRUE(Open(doc, Park()));
    ASSERT_GT(doc.m_elementCount, 1u);
    ASSERT_LT((doc.m_elementCount + 1) * sizeof(MapElement), CMovakDoc::kElementBlockSize);
    MapElement* area = reinterpret_cast<MapElement*>(doc.m_pElementBlock.get());
    auto underground = [](MapElement& e, int edges) {
        const fixture::Element path = fixture::Path(4, 0, 0, edges);
        std::copy(std::begin(path.b), std::end(path.b), e.b);  // not flagged last
    };
    // The area's last element, then one beyond the area that must never be read.
    underground(area[doc.m_elementCount - 1], 0x01);
    underground(area[doc.m_elementCount], 0x04);
    doc.m_tileRows[2][2] = &area[doc.m_elementCount - 1];
    doc.m_surfaceRows[2][2] = nullptr;
    doc.m_tileRows[3][3] = &area[doc.m_elementCount];
    doc.m_surfaceRows[3][3] = nullptr;
    doc.m_tileRows[2][3] = nullptr;
    doc.BuildTileOpenings();
    EXPECT_EQ(Openings(doc, 2, 2, 0), (E{{8, -1}}));
    EXPECT_EQ(Openings(doc, 2, 2, 2), E{});
    EXPECT_EQ(doc.m_tileOpenings.size(), 1u);
}

// A damaged park with a great many footpaths under one tile (the file is small and its checksum
// right) must open in time linear in its elements: the links written stay a small multiple of the
// openings, where linking the whole list after every append would write some 10^10.
TEST(TileOpenings, ManyFootpathsUnderOneTileAreLinkedInLinearWork) {
    constexpr size_t kPaths = 160000;
    Park p;
    std::vector<fixture::Element>& tile = p.At(2, 2);
    tile.assign(kPaths, fixture::Path(4, 0, 0, 0x05));
    tile.push_back(fixture::Surface(kHigh));
    CMovakDoc doc;
    HidePaths shown(0);
    ASSERT_TRUE(Open(doc, p));
    const auto it = doc.m_tileOpenings.find(CTileOpeningMap::Key(2, 2));
    ASSERT_NE(it, doc.m_tileOpenings.end());
    for (int edge : {0, 2}) {
        size_t nodes = 0;
        for (const OpeningNode* n = it->second.First(edge); n; n = n->next) {
            ASSERT_EQ(n->height, 8);
            ++nodes;
        }
        EXPECT_EQ(nodes, kPaths) << "edge " << edge;
    }
    EXPECT_EQ(it->second.First(1), nullptr);
    EXPECT_LE(it->second.LinksWritten(), 3 * 2 * kPaths);
}

TEST(TileOpenings, EmptiedWithTheDocumentAndBuiltAnewOnEachOpen) {
    Park tunnel;
    tunnel.At(2, 2) = {fixture::Track(4, 0, 0, 1, 0), fixture::Surface(kHigh)};
    CMovakDoc doc;
    ASSERT_TRUE(Open(doc, tunnel));
    ASSERT_FALSE(doc.m_tileOpenings.empty());
    ASSERT_TRUE(Open(doc, Park()));
    EXPECT_TRUE(doc.m_tileOpenings.empty());
    ASSERT_TRUE(Open(doc, tunnel));
    doc.DeleteContents();
    EXPECT_TRUE(doc.m_tileOpenings.empty());
    // Without a park there is nothing to build.
    doc.BuildTileOpenings();
    EXPECT_TRUE(doc.m_tileOpenings.empty());
}

// True when the tile holds a track element of ride.
bool HasTrackOfRide(const CMovakDoc& doc, int x, int y, int ride) {
    for (const MapElement* e = doc.m_tileRows[y][x];; ++e) {
        if (e->GetType() == MapElement::TYPE_TRACK && e->GetRideIndex() == ride)
            return true;
        if (e->IsLast())
            return false;
    }
}

TEST(RealParks, OpeningsLieOnInnerTilesAtRoundedHeights) {
    const std::filesystem::path dir = QV_PARKS_DIR;
    if (!std::filesystem::is_directory(dir))
        GTEST_SKIP() << "real parks folder " << dir << " is absent";
    int parks = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".sv6")
            continue;
        fixture::ScriptedMessageBoxes boxes;
        CMovakDoc doc;
        if (!doc.OnOpenDocument(entry.path().string()))
            continue;  // a park refused on purpose; the open's own tests cover it
        ++parks;
        for (const auto& [key, openings] : doc.m_tileOpenings) {
            const int x = key & 0xFF, y = key >> 8;
            EXPECT_TRUE(x >= 1 && x < doc.m_maxX && y >= 1 && y < doc.m_maxY) << entry.path() << " " << x << "," << y;
            bool any = openings.m_verticalShaft != 0;
            for (int edge = 0; edge < 4; ++edge) {
                for (const OpeningNode* n = openings.First(edge); n; n = n->next) {
                    any = true;
                    EXPECT_EQ(n->height % 4, 0) << entry.path();
                    if (n->ride >= 0) {
                        EXPECT_TRUE(HasTrackOfRide(doc, x, y, n->ride)) << entry.path() << " " << x << "," << y;
                    }
                }
            }
            EXPECT_TRUE(any) << entry.path() << " has an empty entry at " << x << "," << y;
        }
    }
    EXPECT_GT(parks, 0);
}

}  // namespace
