// The tile walk, the normalisation of second-game elements, the track-height adjustments, the
// object-name mapping and the element finders, on element areas composed in memory.
#include <cstring>

#include <gtest/gtest.h>

#include "park/ElementNormalise.h"
#include "park/MovakDoc.h"
#include "park/ParkTables.h"
#include "tests/support/ParkWriter.h"
#include "tests/support/ScriptedMessageBox.h"

using fixture::Bytes;

namespace {

// Copies the raw 8 bytes between two separate types with the same layout, so the normalisers can
// be run on a single element without a document or a walk.
MapElement ToElement(const fixture::Element& e) {
    MapElement m;
    std::memcpy(m.b, e.b, 8);
    return m;
}

// A document holding a second-game element area of the given bytes, map size size.
void LoadSv6Area(CMovakDoc& doc, const Bytes& elements, int size) {
    // The finder test loads the same document twice, so whatever an earlier load left has to go
    // before the new area is set up.
    doc.DeleteContents();
    doc.m_parkFormat = 3;
    // The document keeps the highest tile index, not the size: size 5 is stored as 4.
    doc.m_maxX = doc.m_maxY = size - 1;
    // The block has its full fixed size however few elements follow; m_elementCount, set at the
    // end, is what tells the walk where the area stops.
    doc.m_pElementBlock.reset(CMovakApp::AllocBuffer(CMovakDoc::kElementBlockSize));
    // A fatal assertion in a helper leaves only the helper. The calling test goes on with a
    // document whose element count was not set here.
    ASSERT_LE(elements.size(), CMovakDoc::kElementBlockSize);
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes. The "no elements" case comes through here.
    if (!elements.empty())
        std::memcpy(doc.m_pElementBlock.get(), elements.data(), elements.size());
    doc.m_elementCount = static_cast<uint32_t>(elements.size() / 8);
}

// First-game parks keep their map inside the park image, so this helper fills m_pParkImage where
// LoadSv6Area fills the separate element block. Outside the map the image stays zero.
void LoadSv4Area(CMovakDoc& doc, const fixture::TileMap& map) {
    doc.DeleteContents();
    doc.m_parkFormat = 0;
    doc.m_maxX = doc.m_maxY = 127;
    Bytes image(CMovakDoc::kSv4ImageSize, 0);
    fixture::PutSv4Map(image, map);
    doc.m_pParkImage.reset(CMovakApp::AllocBuffer(image.size()));
    std::memcpy(doc.m_pParkImage.get(), image.data(), image.size());
    doc.m_parkImageSize = image.size();
}

// Builds object entries of 4 + 8 + 4 = 16 bytes: flags, name, and a zero word. "PATH" gives four
// flag bytes, the four letters, four blanks and four zero bytes; a name longer than eight
// characters would be cut.
Bytes Entries(std::initializer_list<std::pair<uint32_t, const char*>> entries) {
    Bytes out;
    for (const auto& [flags, name] : entries) {
        fixture::AppendU32(out, flags);
        for (size_t i = 0; i < 8; ++i)
            out.push_back(static_cast<uint8_t>(i < std::strlen(name) ? name[i] : ' '));
        fixture::AppendU32(out, 0);
    }
    return out;
}

}  // namespace

TEST(TileWalk, GridsPointAtEachTilesElements) {
    // Every tile gets a height of its own, so a swapped row and column shows.
    fixture::TileMap map = fixture::Sv6Map(5);
    // Rows are filled to their full 256 tiles, since the walk passes through the columns beyond
    // the map too. Tile (3, 2) gets path height 3 + 14 = 17 and surface height 23; with row and
    // column swapped it would show 23 and 32.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 256; ++x)
            map.At(x, y) = {fixture::Path((x + 7 * y) & 0xFF, 0), fixture::Surface(y * 10 + x % 10)};
    map.At(2, 3) = {fixture::SmallScenery(1, 1)};  // a tile without a surface
    fixture::ScriptedMessageBoxes boxes;
    CMovakDoc doc;
    LoadSv6Area(doc, map.Serialise(), 5);
    ASSERT_TRUE(doc.BuildTileGrids(true));
    EXPECT_TRUE(boxes.Boxes().empty());
    // Rows come first in both grids, so the tile at (x, y) is [y][x]. They hold the 5 columns of
    // the map, not the 256 of the stored row.
    ASSERT_EQ(doc.m_tileRows.size(), 5u);
    ASSERT_EQ(doc.m_tileRows[0].size(), 5u);
    ASSERT_EQ(doc.m_surfaceRows.size(), 5u);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            // The tile still has its first element; a null surface pointer is how the grid marks a
            // missing surface.
            if (x == 2 && y == 3) {
                EXPECT_EQ(doc.m_tileRows[y][x]->GetType(), MapElement::TYPE_SCENERY);
                EXPECT_EQ(doc.m_surfaceRows[y][x], nullptr);
                continue;
            }
            EXPECT_EQ(doc.m_tileRows[y][x]->GetBaseHeight(), (x + 7 * y) & 0xFF) << x << "," << y;
            ASSERT_NE(doc.m_surfaceRows[y][x], nullptr);
            EXPECT_EQ(doc.m_surfaceRows[y][x]->GetBaseHeight(), y * 10 + x % 10) << x << "," << y;
            // The surface was stored right behind the path, so the two grids must point to
            // neighbouring elements of one block and not to copies.
            EXPECT_EQ(doc.m_surfaceRows[y][x], doc.m_tileRows[y][x] + 1);
        }
    }
}

TEST(TileWalk, SecondGameRowsAreWalked256TilesWide) {
    // Map size 150: 150 rows of 256 tiles. Tiles beyond the edge hold two elements each, so a walk
    // that skipped them would find the wrong first element in the next row.
    fixture::TileMap map = fixture::Sv6Map(150);
    for (int y = 0; y < 150; ++y)
        for (int x = 150; x < 256; ++x)
            map.At(x, y).push_back(fixture::Wall(99, 1));
    // The marker lies behind 149 rows of 150 single and 106 double tiles, 149 * 362 = 53938
    // elements. A walk that treats the extra columns wrongly lands on another element, and the
    // height 77 shows it.
    map.At(0, 149)[0] = fixture::Surface(77);
    fixture::ScriptedMessageBoxes boxes;
    CMovakDoc doc;
    LoadSv6Area(doc, map.Serialise(), 150);
    ASSERT_TRUE(doc.BuildTileGrids(true));
    EXPECT_EQ(doc.m_maxX, 149);
    EXPECT_EQ(doc.m_tileRows.size(), 150u);
    EXPECT_EQ(doc.m_tileRows[149].size(), 150u);
    EXPECT_EQ(doc.m_tileRows[149][0]->GetBaseHeight(), 77);
}

TEST(TileWalk, AreaMustHoldEveryTileToItsLastElement) {
    fixture::TileMap map = fixture::Sv6Map(3);
    // A second element on the very last tile separates the two short cases: one element less cuts
    // the tile in half, two less remove it whole. Column 255 is far outside a map of size 3, yet
    // it must be complete as well.
    map.At(255, 2).push_back(fixture::Path(4, 0));
    const Bytes whole = map.Serialise();
    struct Case {
        const char* what;
        size_t elements;
        bool ok;
    };
    const Case cases[] = {
        {"ends exactly after the last tile", whole.size() / 8, true},
        {"ends inside the last tile", whole.size() / 8 - 1, false},
        {"ends a tile early", whole.size() / 8 - 2, false},
        {"no elements", 0, false},
    };
    // A fresh document and message recorder for each length keep one case's grids and messages out
    // of the next. Failure must give exactly one message, success none.
    for (const Case& c : cases) {
        fixture::ScriptedMessageBoxes boxes;
        CMovakDoc doc;
        LoadSv6Area(doc, Bytes(whole.begin(), whole.begin() + static_cast<long>(c.elements * 8)), 3);
        EXPECT_EQ(doc.BuildTileGrids(true), c.ok) << c.what;
        if (!c.ok)
            EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Inconsistency in map entries"}) << c.what;
        else
            EXPECT_TRUE(boxes.Boxes().empty()) << c.what;
    }
    // A last tile whose final element lacks the last flag also runs past the end.
    Bytes unterminated = whole;
    // size() - 8 is where the last element starts and + 1 its flags byte; 0x7F clears the top bit,
    // which marks a tile's last element. The length stays right, so the missing end mark alone
    // causes the failure.
    unterminated[unterminated.size() - 8 + 1] &= 0x7F;
    fixture::ScriptedMessageBoxes boxes;
    CMovakDoc doc;
    LoadSv6Area(doc, unterminated, 3);
    EXPECT_FALSE(doc.BuildTileGrids(true));
}

TEST(TileWalk, FirstGameMapIs128By128) {
    fixture::TileMap map(128, 128, 8);
    // The far corner is the last tile of the walk, so finding both of its elements there means
    // that every tile before it was counted correctly.
    map.At(127, 127) = {fixture::Track(20, 5), fixture::Surface(33)};
    CMovakDoc doc;
    LoadSv4Area(doc, map);
    fixture::ScriptedMessageBoxes boxes;
    ASSERT_TRUE(doc.BuildTileGrids(true));
    EXPECT_EQ(doc.m_surfaceRows[127][127]->GetBaseHeight(), 33);
    EXPECT_EQ(doc.m_tileRows[127][127]->GetTrackType(), 5);
    // First-game surfaces keep their style bits: only second-game parks are renumbered.
    fixture::TileMap styled(128, 128, 8);
    // Style 7 is a telling choice: the second game's renumbering would turn it into 8.
    styled.At(0, 0) = {fixture::Surface(8, 7)};
    LoadSv4Area(doc, styled);
    ASSERT_TRUE(doc.BuildTileGrids(true));
    EXPECT_EQ(doc.m_surfaceRows[0][0]->GetTerrainStyle(), 7);
}

TEST(ElementNormalise, SecondGameTerrainStyles) {
    // The index is the stored style, the value the one after renumbering: 7 becomes 8, 8 becomes
    // 12, 12 becomes 10. Several stored styles end as 8, so the step cannot be undone, and a
    // second pass would change many styles again.
    const int expected[16] = {0, 1, 2, 3, 4, 5, 6, 8, 12, 13, 14, 15, 10, 11, 8, 8};
    for (int s = 0; s < 16; ++s) {
        MapElement e = ToElement(fixture::Surface(10, s, 0x15));
        e.b[0] |= 0x80;  // edge style bit 3 shares byte 0 and must stay
        NormaliseSv6Surface(e);
        EXPECT_EQ(e.GetTerrainStyle(), expected[s]) << s;
        // A style has four bits in two places: the low three at the top of byte 5, the fourth in
        // bit 0 of byte 0. Style 12, binary 1100, is stored as 4 and 1.
        EXPECT_EQ(e.b[5] >> 5, expected[s] & 7) << s;
        EXPECT_EQ(e.b[0] & 1, expected[s] >> 3) << s;
        EXPECT_EQ(e.GetWaterLevel(), 0x15) << s;
        EXPECT_EQ(e.GetType(), MapElement::TYPE_SURFACE) << s;
        EXPECT_TRUE(e.b[0] & 0x80) << s;
    }
}

TEST(ElementNormalise, SecondGameFootpaths) {
    // Start from kind 0/1 (queue), variant 1 and slope bits 0x5; "kept" fields keep those values.
    struct Case {
        int p;  // the path object's index in the name table, or -1
        bool queue;
        int kind, variant, type;
    };
    // Queues end with type 0 whatever their object. Other paths whose object is not one of the
    // handled ones (p of -1, 0, 5, 7 or 12) get type 7 and keep kind 0 and variant 1. Queues with
    // such an object (p of -1 or 15) get kind 2 and variant 3.
    const Case cases[] = {
        {1, true, 0, 0, 0},   {1, false, 0, 0, 1},  {2, true, 2, 3, 0},   {2, false, 0, 3, 2},
        {3, false, 0, 1, 3},  {4, true, 2, 3, 0},   {4, false, 0, 1, 4},  {5, false, 0, 1, 7},
        {7, false, 0, 1, 7},  {8, true, 2, 0, 0},   {8, false, 2, 1, 1},  {9, true, 3, 1, 0},
        {9, false, 3, 1, 1},  {10, true, 1, 2, 0},  {10, false, 1, 2, 1}, {11, true, 2, 3, 0},
        {11, false, 1, 3, 2}, {-1, false, 0, 1, 7}, {-1, true, 2, 3, 0},  {0, false, 0, 1, 7},
        {12, false, 0, 1, 7}, {15, true, 2, 3, 0},
    };
    for (const Case& c : cases) {
        // The other slots stay at -1, so a lookup in a wrong slot gives the result of an unknown
        // object and not that of p.
        int pathMap[16];
        for (int& v : pathMap)
            v = -1;
        pathMap[6] = c.p;  // the element uses footpath slot 6
        MapElement e = ToElement(fixture::Path(10, 6, 5, 0x0A, c.queue));
        e.b[1] |= 1 << 5;  // variant 1
        NormaliseSv6Path(e, pathMap);
        const std::string what = "p " + std::to_string(c.p) + (c.queue ? " queue" : "");
        EXPECT_EQ(e.GetPathKind(), c.kind) << what;
        EXPECT_EQ(e.GetPathVariant(), c.variant) << what;
        EXPECT_EQ(e.GetPathType(), c.type) << what;
        EXPECT_EQ(e.GetPathSlope(), 5) << what;
        // Compares the low four bits together: 5 is binary 0101, so bit 3 beside the slope must
        // still be clear after the type was rewritten.
        EXPECT_EQ(e.b[4] & 0x0F, 5) << what;
        EXPECT_EQ(e.GetPathEdges(), 0x0A) << what;
        EXPECT_EQ(e.GetType(), MapElement::TYPE_PATH) << what;
    }
}

TEST(ElementNormalise, TrackHeightAdjustments) {
    struct Case {
        bool secondGame, fixTwists;
        int trackType, sequence;
        int height;  // from 100
    };
    // Types 0x36 and 0x37 sink by 4 stored units in the second game and 8 in the first, but only
    // with fixTwists. As second-game heights are doubled on reading, both are a drop of 8. Type
    // 0x75 rises by 4 or 2 whatever fixTwists says. Elements with a sequence other than 0 stay
    // where they are.
    const Case cases[] = {
        {true, true, 0x36, 0, 96},   {true, true, 0x37, 0, 96},   {false, true, 0x36, 0, 92},
        {false, true, 0x37, 0, 92},  {true, false, 0x36, 0, 100}, {false, false, 0x37, 0, 100},
        {true, true, 0x75, 0, 104},  {false, true, 0x75, 0, 102}, {true, false, 0x75, 0, 104},
        {false, false, 0x75, 0, 102}, {true, true, 0x36, 1, 100},  {false, true, 0x75, 2, 100},
        {true, true, 0x38, 0, 100},
    };
    for (const Case& c : cases) {
        MapElement e = ToElement(fixture::Track(100, c.trackType, c.sequence));
        AdjustTrackHeight(e, c.secondGame, c.fixTwists);
        EXPECT_EQ(e.GetBaseHeight(), c.height) << c.trackType << " seq " << c.sequence << " game2 " << c.secondGame
                                               << " fix " << c.fixTwists;
    }
    // Only track elements move.
    MapElement path = ToElement(fixture::Path(100, 0));
    // Gives the path the byte value that would raise a track element, so that the element type
    // alone can hold the height at 100.
    path.b[4] = 0x75;
    AdjustTrackHeight(path, true, true);
    EXPECT_EQ(path.GetBaseHeight(), 100);
}

TEST(ElementNormalise, WalkAppliesNormalisationAndHeightsOnce) {
    fixture::TileMap map = fixture::Sv6Map(2);
    // The values expose a second pass: style 7 becomes 8 but would go on to 12, and the track
    // rises from 40 to 44 but would reach 48.
    map.At(1, 1) = {fixture::Surface(4, 7), fixture::Path(4, 3), fixture::Track(40, 0x75)};
    fixture::ScriptedMessageBoxes boxes;
    CMovakDoc doc;
    LoadSv6Area(doc, map.Serialise(), 2);
    for (int& v : doc.m_pathObjectMap)
        v = -1;
    // Has to be set before the walk, which looks the path's slot 3 up here while it normalises.
    // Index 8 without a queue gives type 1 and kind 2.
    doc.m_pathObjectMap[3] = 8;  // TARMACB
    ASSERT_TRUE(doc.BuildTileGrids(true));
    const MapElement* tile = doc.m_tileRows[1][1];
    EXPECT_EQ(tile[0].GetTerrainStyle(), 8);
    EXPECT_EQ(tile[1].GetPathType(), 1);
    EXPECT_EQ(tile[1].GetPathKind(), 2);
    EXPECT_EQ(tile[2].GetBaseHeight(), 44);
}

TEST(MapObjectNames, MatchesByPrefixIgnoringCase) {
    // An entry's name counts up to its first blank, n characters, and matches the first table name
    // that starts with those n characters. The order of the table therefore decides between TARMAC
    // and TARMACB.
    const Bytes entries = Entries({
        {0, "TARMAC"},    // padded with blanks: n = 6 matches TARMAC before TARMACB
        {0, "TARMACB"},
        {0, "tarmacg"},
        {0xFFFFFFFF, "TARMAC"},  // empty entry
        {0, " ROAD"},     // n = 0 matches the first entry
        {0, "NOSUCH"},
        {0, "TARMACBX"},  // eight characters, longer than every name
        {0, "PATH"},      // a prefix of PATHDIRT, the first in table order
    });
    int map[8];
    MapObjectNames(8, map, entries.data(), kPathObjectNames);
    // Index 0 is a real match, here from the empty prefix of " ROAD"; -1 stands for no match, both
    // for an empty entry and for an unknown name.
    EXPECT_EQ(std::vector<int>(map, map + 8), (std::vector<int>{1, 8, 9, -1, 0, -1, -1, 2}));

    const Bytes rides = Entries({{0, "nemt"}, {0, "AMT1"}, {0, "Face-off"}, {0, "SCHT1"}, {0, "BMAIR"}, {0, "ZZZ"}});
    int rideMap[6];
    MapObjectNames(6, rideMap, rides.data(), kRideObjectNames);
    // "Face-off" fills all eight characters, so no blank ends it; it must still be matched, and
    // without regard to case.
    EXPECT_EQ(std::vector<int>(rideMap, rideMap + 6), (std::vector<int>{3, 29, 82, 0, 105, -1}));
}

TEST(Finders, FindElementSearchesTheWholeTile) {
    fixture::TileMap map = fixture::Sv6Map(3);
    // The track lies before the surface on purpose: FindElement starts at the tile's first
    // element, unlike the wall, scenery and path finders tested below.
    map.At(1, 2) = {fixture::Track(8, 1), fixture::Surface(4), fixture::Wall(6, 2)};
    fixture::ScriptedMessageBoxes boxes;
    CMovakDoc doc;
    LoadSv6Area(doc, map.Serialise(), 3);
    ASSERT_TRUE(doc.BuildTileGrids(true));
    doc.m_tileRows[2][1][0].SetSkip(true);
    EXPECT_EQ(doc.FindElement({1, 2}, MapElement::TYPE_TRACK), &doc.m_tileRows[2][1][0]);  // skip flag ignored
    EXPECT_EQ(doc.FindElement({1, 2}, MapElement::TYPE_WALL), &doc.m_tileRows[2][1][2]);
    EXPECT_EQ(doc.FindElement({1, 2}, MapElement::TYPE_PATH), nullptr);
    // The same tile with x and y swapped, which must not find the track.
    EXPECT_EQ(doc.FindElement({2, 1}, MapElement::TYPE_TRACK), nullptr);
    // One step over each of the four edges; with size 3 the last valid index is 2.
    for (TilePos outside : {TilePos{-1, 0}, TilePos{3, 0}, TilePos{0, -1}, TilePos{0, 3}})
        EXPECT_EQ(doc.FindElement(outside, MapElement::TYPE_SURFACE), nullptr) << outside.x << "," << outside.y;
    // A document that never loaded a park has no grids to index, and the search has to answer
    // null.
    CMovakDoc empty;
    EXPECT_EQ(empty.FindElement({0, 0}, 0), nullptr);
}

TEST(Finders, WallSceneryAndPathSearchesFromTheSurfaceOn) {
    // Tile (1, 1) of a second-game park: heights are doubled, so stored 5 reads as 10.
    fixture::TileMap map = fixture::Sv6Map(3);
    map.At(1, 1) = {
        fixture::Wall(5, 3, 1),          // 0: below the surface element: never found
        fixture::Surface(4),             // 1
        fixture::Wall(5, 3, 1),          // 2: height 10, object 3, direction 1
        fixture::Wall(8, 4, 1),          // 3: height 16, object 4
        fixture::SmallScenery(6, 9, 2),  // 4: height 12
        fixture::SmallScenery(6, 9, 3),  // 5
        fixture::Path(7, 2, 4, 0x0F),    // 6: height 14
        fixture::Path(7, 2, 0, 0xFF),    // 7
    };
    fixture::ScriptedMessageBoxes boxes;
    CMovakDoc doc;
    LoadSv6Area(doc, map.Serialise(), 3);
    for (int& v : doc.m_pathObjectMap)
        v = -1;
    doc.m_pathObjectMap[2] = 2;  // PATHDIRT: not a queue, path type 2
    ASSERT_TRUE(doc.BuildTileGrids(true));
    MapElement* t = doc.m_tileRows[1][1];
    struct Case {
        const char* what;
        MapElement* found;
        MapElement* expected;
    };
    // For walls a height of 0 or more is a lower limit and a negative one asks for exactly that
    // height: 11 passes over the wall at 10 and finds 16, while -12 finds nothing. Scenery heights
    // are exact, with -1 for any, so 10 does not find the pieces at 12. The path arguments after
    // the tile are slope, height, type and edges.
    const Case cases[] = {
        {"wall at least 0", doc.FindWall(1, 1, 1, 0, -1), &t[2]},
        {"wall at least 11", doc.FindWall(1, 1, 1, 11, -1), &t[3]},
        {"wall exactly 16", doc.FindWall(1, 1, 1, -16, -1), &t[3]},
        {"wall exactly 12", doc.FindWall(1, 1, 1, -12, -1), nullptr},
        {"wall of object 4", doc.FindWall(1, 1, 1, 0, 4), &t[3]},
        {"wall facing 2", doc.FindWall(1, 1, 2, 0, -1), nullptr},
        {"scenery any", doc.FindSmallScenery(1, 1, -1, -1, -1), &t[4]},
        {"scenery facing 3", doc.FindSmallScenery(1, 1, 3, 12, 9), &t[5]},
        {"scenery height 10", doc.FindSmallScenery(1, 1, -1, 10, -1), nullptr},
        {"scenery object 8", doc.FindSmallScenery(1, 1, -1, -1, 8), nullptr},
        {"path any", doc.FindPath(1, 1, -1, -1, -1, -1), &t[6]},
        {"path flat", doc.FindPath(1, 1, 0, 14, 2, 0xFF), &t[7]},
        {"path edges 0x0f", doc.FindPath(1, 1, -1, -1, -1, 0x0F), &t[6]},
        {"path type 1", doc.FindPath(1, 1, -1, -1, 1, -1), nullptr},
        {"outside the map", doc.FindWall(3, 1, 1, 0, -1), nullptr},
        {"negative row", doc.FindPath(-1, 1, -1, -1, -1, -1), nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.found, c.expected) << c.what;

    // Skipped elements are passed over; the next match is found.
    t[2].SetSkip(true);
    // The results in the table were taken before these flags were set, so the searches have to be
    // made again below.
    t[4].SetSkip(true);
    t[6].SetSkip(true);
    EXPECT_EQ(doc.FindWall(1, 1, 1, 0, -1), &t[3]);
    EXPECT_EQ(doc.FindSmallScenery(1, 1, -1, -1, -1), &t[5]);
    EXPECT_EQ(doc.FindPath(1, 1, -1, -1, -1, -1), &t[7]);
    EXPECT_TRUE(t[2].IsSkipped());
    t[2].SetSkip(false);
    EXPECT_FALSE(t[2].IsSkipped());

    // A tile without a surface element has nothing to find.
    map.At(0, 0) = {fixture::Wall(5, 3, 1)};
    // The reload replaces the element block, so t and the pointers in the table must not be used
    // from here on.
    LoadSv6Area(doc, map.Serialise(), 3);
    ASSERT_TRUE(doc.BuildTileGrids(true));
    // The same wall was found on tile (1, 1); here the search has no surface to start from, though
    // the grids were built without complaint.
    EXPECT_EQ(doc.FindWall(0, 0, 1, 0, -1), nullptr);
}

// The height depends on the element passed in and on the format alone: this document holds no park
// and the element lies outside any block. Stored 21 reads as 42 in format 3 and as 21 in formats 0
// to 2.
TEST(Finders, ElementHeightIsDoubledForTheSecondGame) {
    MapElement e = ToElement(fixture::Surface(21));
    CMovakDoc doc;
    doc.m_parkFormat = 3;
    EXPECT_EQ(doc.GetElementHeight(&e), 42);
    for (int format : {0, 1, 2}) {
        doc.m_parkFormat = format;
        EXPECT_EQ(doc.GetElementHeight(&e), 21);
    }
}
