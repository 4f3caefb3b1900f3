// Wall and small-scenery items: registration, reference points, stacking and merging, colours and
// the skip flags, on small maps composed in memory, and their bounds on the real parks.
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "park/MovakDoc.h"
#include "tests/park/TempFile.h"
#include "tests/support/ParkWriter.h"
#include "tests/support/ScriptedMessageBox.h"

namespace {

constexpr int kSize = 16;  // map size of the composed second-game maps
// The second game's object entries are 16 bytes each, so slot n of a kind lies at the kind's
// offset plus 16 * n. Small-scenery slot 10 is at 0x820 + 0xA0 = 0x8C0.
constexpr size_t kSmallSceneryEntries = 0x820;
constexpr size_t kWallEntries = 0x1fe0;

// Writes one whole 16-byte entry: four zero bytes, the name in eight bytes, four zero bytes. The
// caller must leave 16 bytes of room at the offset. A short name is filled up with blanks, so
// "TNS" is stored as "TNS" and five blanks, the form under which the parameters are keyed; a name
// of more than eight characters is cut.
void PutEntry(uint8_t* image, size_t offset, const char* name) {
    std::memset(image + offset, 0, 4);
    for (size_t i = 0; i < 8; ++i)
        image[offset + 4 + i] = static_cast<uint8_t>(i < std::strlen(name) ? name[i] : ' ');
    std::memset(image + offset + 12, 0, 4);
}

// Packs colours of 0 to 31 into a wall's bytes. Colour 2 is split: its low three bits go above
// colour 1 in byte 6, its high two bits into bits 5 and 6 of byte 1. With colours 19 and 21, byte
// 6 becomes 0x13 + 0xA0 = 0xB3 and byte 1 gains 0x40. The element is taken by value, so the
// caller's own stays as it was.
fixture::Element WithColours(fixture::Element e, int colour1, int colour2 = 0, int colour3 = 0) {
    e.b[6] = static_cast<uint8_t>((colour1 & 0x1F) | ((colour2 & 7) << 5));
    // OR keeps what byte 1 already holds, so bits 5 and 6 must be clear on entry. Bytes 5 and 6
    // are overwritten outright.
    e.b[1] = static_cast<uint8_t>(e.b[1] | (((colour2 >> 3) & 3) << 5));
    e.b[5] = static_cast<uint8_t>(colour3 & 0x1F);
    return e;
}

// A second-game park in memory: a flat map at raw height 4 (element height 8) with object entries.
class Sv6Scenery : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so no objects, elements or document
    // carry over. A test names its objects and adds elements in any order between kinds, then
    // calls Build; until then the document knows nothing of them.
    Sv6Scenery() : map(fixture::Sv6Map(kSize)) {}

    // Only notes the slot and name; Build writes the entry. If a slot is named twice, the later
    // name wins because entries are written in the order they were noted.
    void SetWallObject(int slot, const char* name) { walls.emplace_back(slot, name); }
    void SetSceneryObject(int slot, const char* name) { scenery.emplace_back(slot, name); }
    // Takes column, then row. The element goes behind those already on the tile, so the order of
    // the calls is the stored order, which decides the piece a search meets first.
    void Add(int x, int y, fixture::Element e) { map.At(x, y).push_back(e); }

    // Puts the document in the state the item builders need without going through a file. The
    // order matters: the image and element block must be filled before the tile grids are built,
    // and the grids before the items. A failed ASSERT here leaves only Build, not the test that
    // called it.
    void Build() {
        doc.DeleteContents();
        doc.m_parkFormat = 3;
        // These hold the last tile index, 15 for a map of 16, not the size.
        doc.m_maxX = doc.m_maxY = kSize - 1;
        doc.m_pParkImage.reset(CMovakApp::AllocBuffer(CMovakDoc::kSv6ImageSize));
        uint8_t* image = doc.m_pParkImage.get();
        std::memset(image, 0, CMovakDoc::kSv6ImageSize);
        // Marks every object entry as empty: 0x2d10 bytes from 0x20 are 721 entries of 16 bytes,
        // which take in both tables used here. It must come after the zero fill and before
        // PutEntry, or it would wipe out the named objects.
        std::memset(image + 0x20, 0xFF, 0x2d10);
        for (const auto& [slot, name] : walls)
            PutEntry(image, kWallEntries + 16 * static_cast<size_t>(slot), name.c_str());
        for (const auto& [slot, name] : scenery)
            PutEntry(image, kSmallSceneryEntries + 16 * static_cast<size_t>(slot), name.c_str());
        doc.m_parkImageSize = CMovakDoc::kSv6ImageSize;
        const fixture::Bytes elements = map.Serialise();
        // The block gets its full size even for a small map; the elements fill only its front, and
        // m_elementCount tells how far. The size check has to stand before the copy.
        doc.m_pElementBlock.reset(CMovakApp::AllocBuffer(CMovakDoc::kElementBlockSize));
        ASSERT_LE(elements.size(), CMovakDoc::kElementBlockSize);
        std::memcpy(doc.m_pElementBlock.get(), elements.data(), elements.size());
        // An element takes 8 bytes.
        doc.m_elementCount = static_cast<uint32_t>(elements.size() / 8);
        fixture::ScriptedMessageBoxes boxes;
        ASSERT_TRUE(doc.BuildTileGrids(false));
        // Walls come before scenery, the same order of items that a full open gives in the test
        // further down. Tests that pick items by index rely on it.
        doc.BuildWallItems();
        doc.BuildSceneryItems();
    }

    // The name is a field of exactly eight characters that is not relied on to end in a zero,
    // hence the explicit length. Comparisons must include the blanks: a shorter name such as "TNS"
    // is padded to eight.
    std::string Id(const SceneryItem& item) const { return std::string(item.params->name, 8); }

    fixture::TileMap map;
    std::vector<std::pair<int, std::string>> walls;
    std::vector<std::pair<int, std::string>> scenery;
    CMovakDoc doc;
};

TEST_F(Sv6Scenery, RegistersEveryWallAndSceneryObject) {
    Build();
    // The map holds no walls or scenery and every object entry is empty, so all 102 registrations
    // come from the builders themselves and not from what the park uses.
    EXPECT_EQ(doc.m_sceneryParams.size(), 63u + 39u);
    const SceneryParams& wall = doc.m_sceneryParams.at("WALLRS16");
    EXPECT_EQ(wall.kind, 5u);
    EXPECT_EQ(wall.height, 4);
    EXPECT_EQ(wall.colour1, 65);
    EXPECT_EQ(wall.texture1, 44);
    EXPECT_EQ(wall.colour3, -1);
    const SceneryParams& tree = doc.m_sceneryParams.at("TNS     ");
    EXPECT_EQ(tree.kind, 1u);
    EXPECT_EQ(tree.height, 66);
    EXPECT_EQ(tree.width, 8);
    EXPECT_EQ(tree.colour1, 143);
    EXPECT_EQ(tree.texture1, 6);
    const SceneryParams& roof = doc.m_sceneryParams.at("ROOF8   ");
    EXPECT_EQ(roof.kind, 4u);
    EXPECT_EQ(roof.colour1, 65);
    EXPECT_EQ(roof.colour2, 71);
    EXPECT_EQ(roof.texture2, 17);
    EXPECT_TRUE(doc.m_sceneryItems.empty());
}

TEST_F(Sv6Scenery, WallsSitAtTheMiddleOfTheirEdgeWithTheirColours) {
    SetWallObject(3, "WALLBR16");
    const int x = 5, y = 7;
    for (int d = 0; d < 4; ++d)
        Add(x, y, WithColours(fixture::Wall(4, 3, d), 19, 21, 7));
    Build();
    ASSERT_EQ(doc.m_sceneryItems.size(), 4u);
    // Indexed by direction, as x and z. A tile is 16 world units wide, so tile (5, 7) starts at
    // (80, 112) and its edges have their middles at (80, 120), (88, 128), (96, 120) and (88, 112).
    const int want[4][2] = {{16 * x, 16 * y + 8}, {16 * x + 8, 16 * y + 16}, {16 * x + 16, 16 * y + 8},
                            {16 * x + 8, 16 * y}};
    for (const SceneryItem& item : doc.m_sceneryItems) {
        // The direction is used as an index into want, so a value out of range has to end the test
        // first.
        ASSERT_GE(item.direction, 0);
        ASSERT_LT(item.direction, 4);
        EXPECT_EQ(item.x, want[item.direction][0]) << item.direction;
        EXPECT_EQ(item.z, want[item.direction][1]) << item.direction;
        EXPECT_EQ(item.y, 16);  // raw 4, doubled, then world = 2 x that
        EXPECT_EQ(item.colour1, 19);
        // 21 has bits in both halves of the split colour 2, so reading only one of its bytes would
        // give 5 or 16.
        EXPECT_EQ(item.colour2, 21);
        EXPECT_EQ(item.colour3, 7);
        EXPECT_EQ(item.run, 1);
        EXPECT_EQ(item.count, 1);
        EXPECT_EQ(item.object, 3);
        EXPECT_EQ(Id(item), "WALLBR16");
    }
}

TEST_F(Sv6Scenery, NineFenceTilesGiveRunsOfEightAndOne) {
    SetWallObject(0, "WALLWD16");
    // Edge 1 runs along the columns, edge 0 along the rows.
    for (int i = 0; i < 9; ++i) {
        // Nine columns, 2 to 10, on row 3; the next line lays rows 2 to 10 on column 13. The two
        // lines share no tile.
        Add(2 + i, 3, fixture::Wall(4, 0, 1));
        Add(13, 2 + i, fixture::Wall(4, 0, 0));
    }
    Build();
    ASSERT_EQ(doc.m_sceneryItems.size(), 4u);
    // Element 0 counts runs of eight, element 1 the single tiles left over.
    int alongX[2] = {}, alongZ[2] = {};
    for (const SceneryItem& item : doc.m_sceneryItems) {
        if (item.direction == 1) {
            // The reference point is the middle of the run's edge.
            if (item.run == 8) {
                // The middle moves by half a tile, 8 units, for each tile after the first. Columns
                // 2 to 9 span 32 to 192, with the middle at 40 + 56 = 96; the ninth tile then
                // stands alone at 168.
                EXPECT_EQ(item.x, 16 * 2 + 8 + 8 * 7);
                ++alongX[0];
            } else {
                EXPECT_EQ(item.run, 1);
                EXPECT_EQ(item.x, 16 * 10 + 8);
                ++alongX[1];
            }
            EXPECT_EQ(item.z, 16 * 3 + 16);
        } else {
            ASSERT_EQ(item.direction, 0);
            if (item.run == 8) {
                EXPECT_EQ(item.z, 16 * 2 + 8 + 8 * 7);
                ++alongZ[0];
            } else {
                EXPECT_EQ(item.run, 1);
                EXPECT_EQ(item.z, 16 * 10 + 8);
                ++alongZ[1];
            }
            EXPECT_EQ(item.x, 16 * 13);
        }
    }
    EXPECT_EQ(alongX[0], 1);
    EXPECT_EQ(alongX[1], 1);
    EXPECT_EQ(alongZ[0], 1);
    EXPECT_EQ(alongZ[1], 1);
}

TEST_F(Sv6Scenery, StacksNeedExactlyTheBlockHeightBetweenPieces) {
    SetWallObject(0, "WALLWD16");  // height 4 in element height units
    // Raw heights: 4 and 6 are element heights 8 and 12 (stacked); 4 and 7 are 8 and 14 (not).
    Add(3, 3, fixture::Wall(4, 0, 1));
    // The lower piece reaches from 8 to 8 + 4 = 12, where this one starts. In the pair on row 6
    // the upper piece starts at 14, which leaves a gap of 2, so both stay single.
    Add(3, 3, fixture::Wall(6, 0, 1));
    Add(3, 6, fixture::Wall(4, 0, 1));
    Add(3, 6, fixture::Wall(7, 0, 1));
    // Ten pieces stack only eight high.
    for (int i = 0; i < 10; ++i)
        Add(3, 9, fixture::Wall(4 + 2 * i, 0, 1));
    Build();
    int stacked = 0, single = 0;
    for (const SceneryItem& item : doc.m_sceneryItems) {
        EXPECT_EQ(item.run, 1);
        // The row tells the three set-ups apart: edge 1 of rows 3, 6 and 9 lies at z 64, 112 and
        // 160.
        if (item.z == 16 * 3 + 16) {
            EXPECT_EQ(item.count, 2);
            ++stacked;
        } else if (item.z == 16 * 6 + 16) {
            EXPECT_EQ(item.count, 1);
            ++single;
        } else {
            EXPECT_EQ(item.z, 16 * 9 + 16);
            // Each piece is 4 element heights or 8 world units tall. The first eight start at 16;
            // the ninth has raw height 4 + 2 * 8 = 20, element height 40, and so starts the second
            // stack at 80.
            EXPECT_TRUE((item.count == 8 && item.y == 16) || (item.count == 2 && item.y == 16 + 8 * 8))
                << int(item.count) << " at " << item.y;
        }
    }
    EXPECT_EQ(stacked, 1);
    EXPECT_EQ(single, 2);
    EXPECT_EQ(doc.m_sceneryItems.size(), 1u + 2u + 2u);
}

TEST_F(Sv6Scenery, RunsNeedTheWholeStackOnTheNextTile) {
    SetWallObject(0, "WALLWD16");
    for (int i = 0; i < 3; ++i) {
        Add(2 + i, 4, fixture::Wall(4, 0, 1));
        if (i != 1)
            Add(2 + i, 4, fixture::Wall(6, 0, 1));  // the middle tile lacks the upper piece
    }
    Build();
    // The first stack cannot run on; the lone lower piece then runs on under the last stack, whose
    // upper piece stays an item of its own.
    ASSERT_EQ(doc.m_sceneryItems.size(), 3u);
    // The items are checked by position, so this test also fixes the order in which they are
    // found: by column along the row, and the lower piece before the upper.
    const SceneryItem& first = doc.m_sceneryItems[0];
    EXPECT_EQ(first.count, 2);
    EXPECT_EQ(first.run, 1);
    EXPECT_EQ(first.x, 16 * 2 + 8);
    const SceneryItem& lower = doc.m_sceneryItems[1];
    EXPECT_EQ(lower.count, 1);
    EXPECT_EQ(lower.run, 2);
    // Tiles 3 and 4 span 48 to 80, so the middle of the run is 64, on the border between them.
    EXPECT_EQ(lower.x, 16 * 3 + 8 + 8);
    const SceneryItem& upper = doc.m_sceneryItems[2];
    EXPECT_EQ(upper.count, 1);
    EXPECT_EQ(upper.run, 1);
    EXPECT_EQ(upper.x, 16 * 4 + 8);
    // Raw height 6 is element height 12, world height 24.
    EXPECT_EQ(upper.y, 2 * 12);
}

TEST_F(Sv6Scenery, UnregisteredWallsAreMarkedAndTheEdgeSearchGoesOn) {
    SetWallObject(0, "WALLXXX");   // not a known object
    SetWallObject(1, "WALLWD16");
    Add(4, 4, fixture::Wall(4, 0, 2));
    // On the same edge as the unknown wall and stored after it, so it is found only if the search
    // does not stop at the first wall on that edge.
    Add(4, 4, fixture::Wall(9, 1, 2));
    Add(5, 4, fixture::Wall(4, 5, 2));  // an empty object slot
    Build();
    ASSERT_EQ(doc.m_sceneryItems.size(), 1u);
    EXPECT_EQ(Id(doc.m_sceneryItems[0]), "WALLWD16");
    EXPECT_EQ(doc.m_sceneryItems[0].y, 2 * 18);
    // Grids are indexed by row, then column. The elements of a tile follow one another in memory
    // up to the one flagged last, and the flag is tested after the check because the last element
    // here is itself a wall.
    for (const MapElement* e = doc.m_surfaceRows[4][4];; ++e) {
        if (e->GetType() == MapElement::TYPE_WALL) {
            EXPECT_TRUE(e->IsSkipped());
        }
        if (e->IsLast())
            break;
    }
}

TEST_F(Sv6Scenery, ModelWallsAreNeverStackedOrMerged) {
    SetWallObject(2, "WALLCFAR");  // a model of height 8
    for (int i = 0; i < 3; ++i) {
        Add(2 + i, 5, fixture::Wall(4, 2, 3));
        // Raw 4 and 8 are element heights 8 and 16, exactly the model's height apart, and the
        // three tiles adjoin. Position alone would allow both stacking and runs, so all six items
        // staying apart is due to the object's kind.
        Add(2 + i, 5, fixture::Wall(8, 2, 3));
    }
    Build();
    ASSERT_EQ(doc.m_sceneryItems.size(), 6u);
    for (const SceneryItem& item : doc.m_sceneryItems) {
        EXPECT_EQ(item.run, 1);
        EXPECT_EQ(item.count, 1);
        EXPECT_EQ(item.z, 16 * 5);
    }
}

TEST_F(Sv6Scenery, ColourOneMustMatchOnlyForObjectsThatTakeTheItemsColour) {
    SetWallObject(0, "WALLBR16");  // colour 1 from the item
    SetWallObject(1, "WALLBB16");  // fixed colour 1
    for (int i = 0; i < 2; ++i) {
        // Neighbouring tiles get colours 4 and 5, with all else equal. The row with the item's own
        // colour must stay as two items; the row of the fixed colour must become one run of two.
        Add(2 + i, 3, WithColours(fixture::Wall(4, 0, 1), 4 + i));
        Add(2 + i, 6, WithColours(fixture::Wall(4, 1, 1), 4 + i));
    }
    Build();
    int ownColour = 0, fixedColour = 0;
    for (const SceneryItem& item : doc.m_sceneryItems) {
        if (item.object == 0) {
            EXPECT_EQ(item.run, 1);
            ++ownColour;
        } else {
            EXPECT_EQ(item.run, 2);
            ++fixedColour;
        }
    }
    EXPECT_EQ(ownColour, 2);
    EXPECT_EQ(fixedColour, 1);
}

TEST_F(Sv6Scenery, BasesMergeDownTheRowsThenAcrossTheColumns) {
    SetSceneryObject(10, "WDBASE");
    // Two columns of three rows facing direction 1, and beside them the same object facing 2.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            Add(4 + c, 5 + r, fixture::SmallScenery(4, 10, 1));
    Add(6, 5, fixture::SmallScenery(4, 10, 2));
    Build();
    ASSERT_EQ(doc.m_sceneryItems.size(), 2u);
    const SceneryItem& base = doc.m_sceneryItems[0];
    // For a base, run counts columns and count counts rows. Unlike a wall's count it says nothing
    // of height, and y stays that of a single piece.
    EXPECT_EQ(base.run, 2);
    EXPECT_EQ(base.count, 3);
    // The reference point is the middle of the whole area: columns 4 and 5 span 64 to 96, middle
    // 80, and rows 5 to 7 span 80 to 128, middle 104.
    EXPECT_EQ(base.x, 16 * 4 + 8 + 8);
    EXPECT_EQ(base.z, 16 * 5 + 8 + 16);
    EXPECT_EQ(base.y, 16);
    EXPECT_EQ(base.colour3, 0);
    const SceneryItem& other = doc.m_sceneryItems[1];
    EXPECT_EQ(other.direction, 2);
    EXPECT_EQ(other.run, 1);
    EXPECT_EQ(other.count, 1);
    EXPECT_EQ(other.x, 16 * 6 + 8);
}

TEST_F(Sv6Scenery, RoofsRunAlongTheAxisOfTheirDirection) {
    SetSceneryObject(1, "ROOF1");
    for (int i = 0; i < 3; ++i) {
        Add(3, 2 + i, fixture::SmallScenery(6, 1, 0));   // direction 0: down the rows
        Add(6 + i, 2, fixture::SmallScenery(6, 1, 1));   // direction 1: across the columns
        // These three adjoin across the columns, but direction 0 merges down the rows only, so
        // they must give three single items.
        Add(6 + i, 8, fixture::SmallScenery(6, 1, 0));   // direction 0 side by side: not merged
    }
    Build();
    int down = 0, across = 0, single = 0;
    for (const SceneryItem& item : doc.m_sceneryItems) {
        EXPECT_EQ(item.count, 1);
        if (item.run == 3 && item.direction == 0) {
            EXPECT_EQ(item.x, 16 * 3 + 8);
            // Rows 2 to 4 span 32 to 80, middle 56. The other run covers columns 6 to 8, 96 to
            // 144, middle 120.
            EXPECT_EQ(item.z, 16 * 2 + 8 + 16);
            ++down;
        } else if (item.run == 3) {
            EXPECT_EQ(item.x, 16 * 6 + 8 + 16);
            EXPECT_EQ(item.z, 16 * 2 + 8);
            ++across;
        } else {
            EXPECT_EQ(item.run, 1);
            ++single;
        }
    }
    EXPECT_EQ(down, 1);
    EXPECT_EQ(across, 1);
    EXPECT_EQ(single, 3);
}

TEST_F(Sv6Scenery, ObjectSlotsOutsideTheSmallSceneryTableAreSkipped) {
    // 251 is the last slot of the table. Slots 252 and 255 would address bytes behind it, while
    // slot 7 lies inside but was left at 0xFF, so both kinds of rejection are covered.
    SetSceneryObject(251, "TNS");
    Add(3, 3, fixture::SmallScenery(4, 251, 0));
    Add(3, 4, fixture::SmallScenery(4, 252, 0));  // past the 252 entries
    Add(3, 5, fixture::SmallScenery(4, 255, 0));
    Add(3, 6, fixture::SmallScenery(4, 7, 0));    // an empty entry
    Build();
    ASSERT_EQ(doc.m_sceneryItems.size(), 1u);
    EXPECT_EQ(Id(doc.m_sceneryItems[0]), "TNS     ");
    EXPECT_EQ(doc.m_sceneryItems[0].z, 16 * 3 + 8);
}

TEST_F(Sv6Scenery, BorderTilesAreNotRead) {
    SetWallObject(0, "WALLWD16");
    SetSceneryObject(0, "TNS");
    Add(0, 3, fixture::Wall(4, 0, 1));
    Add(kSize - 1, 3, fixture::SmallScenery(4, 0, 0));
    Add(3, kSize - 1, fixture::SmallScenery(4, 0, 0));
    // A run along the last inner row stops before the border row.
    Add(5, kSize - 2, fixture::Wall(4, 0, 0));
    Add(5, kSize - 1, fixture::Wall(4, 0, 0));
    Build();
    ASSERT_EQ(doc.m_sceneryItems.size(), 1u);
    EXPECT_EQ(doc.m_sceneryItems[0].run, 1);
}

TEST(Sv4Scenery, FirstGameParksGiveOnlyTreesAndReadNoWalls) {
    // This test goes through a file and a full open, unlike the fixture above, so it also covers
    // which builders an open calls for a first-game park.
    fixture::TileMap map(128, 128, 8);
    map.At(3, 3).push_back(fixture::SmallScenery(8, 119));  // TNS
    map.At(4, 3).push_back(fixture::SmallScenery(8, 27));   // TRF
    map.At(5, 3).push_back(fixture::SmallScenery(8, 28));   // TRF2
    map.At(6, 3).push_back(fixture::SmallScenery(8, 1));    // not a tree
    map.At(7, 3).push_back(fixture::Wall(8, 0, 1));
    fixture::Bytes image = fixture::Sv4Image();
    fixture::PutSv4Map(image, map);
    TempFile file("trees.sv4", fixture::WriteSv4(image, {}));
    fixture::ScriptedMessageBoxes boxes;
    CMovakDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(file.Path())) << ::testing::PrintToString(boxes.Texts());
    EXPECT_TRUE(boxes.Boxes().empty());
    ASSERT_EQ(doc.m_sceneryItems.size(), 3u);
    EXPECT_EQ(std::string(doc.m_sceneryItems[0].params->name, 8), "TNS     ");
    EXPECT_EQ(std::string(doc.m_sceneryItems[1].params->name, 8), "TRF     ");
    EXPECT_EQ(doc.m_sceneryItems[1].params->height, 56);
    EXPECT_EQ(std::string(doc.m_sceneryItems[2].params->name, 8), "TRF2    ");
    EXPECT_EQ(doc.m_sceneryItems[2].params->height, 58);
    // Element height 8 gives world height 16, the same as raw height 4 in a second-game park.
    EXPECT_EQ(doc.m_sceneryItems[0].y, 16);  // first-game heights are not doubled
    // Building walls would have registered the wall objects and marked the wall element as dealt with.
    EXPECT_EQ(doc.m_sceneryParams.count("WALLWD16"), 0u);
    // An item's x divided by 16 is its column: a tree in the middle of tile 3 is at 56, which
    // gives 3. The wall's tile is column 7.
    for (const SceneryItem& item : doc.m_sceneryItems)
        EXPECT_NE(item.x / 16, 7) << "an item on the wall's tile";
    // The wall element is left as it was read, never dealt with as a wall item.
    const MapElement* wall = doc.FindElement({7, 3}, MapElement::TYPE_WALL);
    ASSERT_NE(wall, nullptr);
    EXPECT_FALSE(wall->IsSkipped());
}

// Opening a park builds its items; the next park that is opened starts from none.
TEST(OpenScenery, EveryOpenBuildsTheItemsAfreshAndFailedOpensLeaveNone) {
    // These indices agree with the byte offsets at the top: with the list starting at 0x20, 0x20 +
    // 16 * 128 = 0x820 and 0x20 + 16 * 508 = 0x1fe0.
    constexpr int kSmallScenerySlot0 = 128;  // object list index of small-scenery slot 0
    constexpr int kWallSlot0 = 508;          // object list index of wall slot 0
    fixture::Sv6Park park;
    fixture::TileMap map = fixture::Sv6Map(8);
    // The two walls share edge 1 on adjoining columns and become one item with run 2, so with the
    // tree the park gives two items from three elements.
    map.At(2, 3).push_back(fixture::Wall(4, 1, 1));
    map.At(3, 3).push_back(fixture::Wall(4, 1, 1));
    map.At(5, 5).push_back(fixture::SmallScenery(4, 2, 0));
    park.SetMap(map);
    park.SetMapSize(8);
    park.SetObject(kWallSlot0 + 1, "WALLWD16");
    park.SetObject(kSmallScenerySlot0 + 2, "TNS");
    park.parkEncoding = 1;
    fixture::ScriptedMessageBoxes boxes;
    CMovakDoc doc;
    // The same document is opened twice. Items left over from the first round would make four in
    // the second.
    for (int round = 0; round < 2; ++round) {
        TempFile file("scenery.sv6", fixture::WriteSv6(park));
        ASSERT_TRUE(doc.OnOpenDocument(file.Path()));
        ASSERT_EQ(doc.m_sceneryItems.size(), 2u) << round;
        EXPECT_EQ(std::string(doc.m_sceneryItems[0].params->name, 8), "WALLWD16");
        EXPECT_EQ(doc.m_sceneryItems[0].run, 2);
        EXPECT_EQ(std::string(doc.m_sceneryItems[1].params->name, 8), "TNS     ");
    }
    // The document still holds the good park at this point, so the refused open must have emptied
    // it. Items point into the parameter table, which is why both are checked.
    TempFile broken("broken.sv6", fixture::Bytes(40, 0));
    EXPECT_FALSE(doc.OnOpenDocument(broken.Path()));
    EXPECT_TRUE(doc.m_sceneryItems.empty());
    EXPECT_TRUE(doc.m_sceneryParams.empty());
}

// Every item of a real park is a registered object, merged within 1 to 8, inside the map.
TEST(RealParkScenery, ItemsAreRegisteredAndBounded) {
    const std::filesystem::path dir(QV_PARKS_DIR);
    if (!std::filesystem::is_directory(dir))
        GTEST_SKIP() << "real parks folder " << dir << " is absent";
    int parks = 0;
    size_t items = 0;
    // Parks missing from the folder are passed over, but one that exists must open.
    for (const char* name : {"bpb.sv6", "Dynamite_Dunes.sv6", "gymnasiast1.sv6", "tile-element-tests.sv6",
                             "small_park_with_ferris_wheel.sv6"}) {
        const std::filesystem::path path = dir / name;
        if (!std::filesystem::exists(path))
            continue;
        fixture::ScriptedMessageBoxes boxes;
        CMovakDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path.string())) << name;
        ++parks;
        // The first and last tiles are border, so items lie from 16 to limit - 16, both included
        // because walls sit on tile edges. With a last index of 15 the limit is 256 and the range
        // 16 to 240. The same limit serves x and z, as these maps are square.
        const int limit = 16 * (doc.m_maxX + 1);
        for (const SceneryItem& item : doc.m_sceneryItems) {
            ASSERT_NE(item.params, nullptr);
            const std::string id(item.params->name, 8);
            const auto found = doc.m_sceneryParams.find(id);
            ASSERT_NE(found, doc.m_sceneryParams.end()) << name << " " << id;
            // Compares addresses, not contents: an item refers to the document's own table entry,
            // so that entry must live as long as the item.
            EXPECT_EQ(&found->second, item.params);
            EXPECT_GE(item.run, 1);
            EXPECT_LE(item.run, 8);
            EXPECT_GE(item.count, 1);
            EXPECT_LE(item.count, 8);
            EXPECT_GE(item.x, 16);
            EXPECT_LE(item.x, limit - 16);
            EXPECT_GE(item.z, 16);
            EXPECT_LE(item.z, limit - 16);
            // An item's colours are five-bit values from the element. Larger numbers such as the
            // 65 in an object's parameters must not turn up here.
            EXPECT_LT(item.colour1, 32);
            EXPECT_LT(item.colour2, 32);
            EXPECT_LT(item.colour3, 32);
            EXPECT_GE(item.direction, 0);
            EXPECT_LT(item.direction, 4);
        }
        // Counted before DeleteContents, which empties the list.
        items += doc.m_sceneryItems.size();
        doc.DeleteContents();
        EXPECT_TRUE(doc.m_sceneryItems.empty());
        EXPECT_TRUE(doc.m_sceneryParams.empty());
    }
    // Without this, a folder that holds none of the named parks would fail the count below instead
    // of skipping.
    if (parks == 0)
        GTEST_SKIP() << "no real parks found in " << dir;
    EXPECT_GT(items, 0u) << "the real parks hold fences and trees";
}

}  // namespace
