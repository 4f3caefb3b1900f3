// The first edition's park document, opened from files as the program opens them: the editions and
// kinds it reads, its refusals and their messages, the tile walk's fix-ups and its end, the rides it
// keeps and the circuits it builds by its own rules, and its ride list.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/view/RideList.h"
#include "edition1/E1Catalogue.h"
#include "edition1/E1Doc.h"
#include "tests/park/TempFile.h"
#include "tests/support/ParkWriter.h"
#include "tests/support/ScriptedMessageBox.h"
#include "track/Tel.h"
#include "track/TelCatalogue.h"

using fixture::Bytes;

namespace {

// Builds first-game parks in memory, opens them through a CE1Doc and compares the document's
// public state and the message boxes with what is expected. Most tests follow one path: lay
// elements in a TileMap, put the map and the ride records into an Sv4Image, encode it with
// WriteSv4 and open the result through a temporary file. Map and rides are put in separately, so a
// test with both must do both before encoding. A ScriptedMessageBoxes object is set up before each
// open, to supply answers and keep the texts shown. The track catalogue and theApp are globals
// shared by all the tests.
constexpr int kGround = 8;  // the park writer's surface height

// The temporary file object lives only as long as this call, so callers examine a document whose
// file object is already gone. The path is handed out before the open, which lets a caller compare
// it with an error message even when the open fails.
bool Open(CE1Doc& doc, const std::string& name, const Bytes& bytes, std::string* path = nullptr) {
    TempFile file(name, bytes);
    if (path)
        *path = file.Path();
    return doc.OnOpenDocument(file.Path());
}

// Holds the document to the same empty state whether it is new, closed or has refused a park: no
// image, no rows, records, circuits or terrain, and a null corner height table. The label tells
// which situation failed, since several callers share these checks.
void ExpectEmpty(const CE1Doc& doc, const std::string& what) {
    EXPECT_FALSE(doc.HasPark()) << what;
    EXPECT_TRUE(doc.m_tileRows.empty()) << what;
    EXPECT_TRUE(doc.m_surfaceRows.empty()) << what;
    EXPECT_TRUE(doc.m_rideRecords.empty()) << what;
    EXPECT_TRUE(doc.m_circuits.empty()) << what;
    EXPECT_TRUE(doc.m_terrainTiles.empty()) << what;
    EXPECT_TRUE(doc.m_terrainVertices.empty()) << what;
    EXPECT_EQ(doc.m_cornerHeights, nullptr) << what;
}

// A row of track heading +x on row y from column x: begin, middle and end station, then flats;
// the ride's station 0 starts on the first tile.
void LayStationRow(fixture::TileMap& map, Bytes& image, fixture::Sv4Ride ride, int x, int y, int flats) {
    // The order matters because each type takes the next column: with x = 10 the begin piece lies
    // in column 10, the middle in 11 and the end in 12, and the first flat in 13.
    const int types[] = {2, 3, 1};
    int column = x;
    for (int t : types)
        map.At(column++, y).push_back(fixture::Track(kGround, t, 0, ride.slot, 2));
    for (int i = 0; i < flats; ++i)
        map.At(column++, y).push_back(fixture::Track(kGround, 0, 0, ride.slot, 2));
    // This reaches the track piece through back(), so it must run before anything else is pushed
    // onto these tiles. Column has already moved one past the last piece, hence the strict
    // comparison.
    for (int c = x; c < column; ++c)
        map.At(c, y).back().b[1] = 0x0F;
    // The ride was passed by value, so these station fields reach the image but not the caller's
    // copy. A caller that changes its copy and puts it again has to set the station fields itself.
    ride.stationX = x;
    ride.stationY = y;
    ride.stationHeight = kGround;
    ride.stationLength = 3;
    fixture::PutSv4Ride(image, ride);
}

// For tests that need elements but no ride: the image starts fresh, so any ride record put into
// another image is not carried over.
Bytes WithMap(const fixture::TileMap& map) {
    Bytes image = fixture::Sv4Image();
    fixture::PutSv4Map(image, map);
    return image;
}

}  // namespace

TEST(E1Doc, ReadsEveryEditionAsSavedParkAndScenario) {
    // A marker inside the scrambled range reads back exactly, and the checksum names the edition.
    struct Case {
        fixture::Edition edition;
        bool scenario;
        int format;
    };
    // The same format number is expected for an edition whichever of the two file kinds it comes
    // in. The mixed case of .SV4 and .sc4 below also has the extension accepted in either case.
    const Case cases[] = {
        {fixture::Edition::First, false, 0}, {fixture::Edition::Second, false, 1}, {fixture::Edition::Third, false, 2},
        {fixture::Edition::First, true, 0},  {fixture::Edition::Second, true, 1},  {fixture::Edition::Third, true, 2},
    };
    Bytes image = fixture::Sv4Image();
    image[0x100001] = 0x5A;
    for (const Case& c : cases) {
        const std::string what = "edition " + std::to_string(c.format) + (c.scenario ? " .sc4" : " .sv4");
        fixture::ScriptedMessageBoxes boxes;
        CE1Doc doc;
        ASSERT_TRUE(Open(doc, c.scenario ? "p.sc4" : "p.SV4", fixture::WriteSv4(image, {c.edition, c.scenario})))
            << what;
        EXPECT_TRUE(boxes.Boxes().empty()) << what;
        EXPECT_EQ(doc.m_parkFormat, c.format) << what;
        EXPECT_EQ(doc.GetParkImage()[0x100001], 0x5A) << what;
        EXPECT_EQ(doc.m_tileRows.size(), 128u) << what;
        EXPECT_NE(doc.m_surfaceRows[127][127], nullptr) << what;
        EXPECT_EQ(doc.m_terrainTiles.size(), 128u * 128u) << what;
        EXPECT_EQ(theTelCatalogue.Count(), 190) << what;
    }
}

// The question is asked once for each open. No ends the open with no second message and an empty
// document; Yes goes on and still recognises the third edition, format 2, because only the inner
// checksum is wrong.
TEST(E1Doc, BadInnerChecksumAsksAndNoLeavesTheDocumentEmpty) {
    const Bytes image = fixture::Sv4Image();
    for (bool scenario : {false, true}) {
        const Bytes file = fixture::WriteSv4(image, {fixture::Edition::Third, scenario, /*innerChecksum=*/false});
        {
            // The inner braces end this script and its document before the next ones are made, so
            // the answer No and its recorded text cannot mix with the run that answers Yes.
            fixture::ScriptedMessageBoxes boxes({IDNO});
            CE1Doc doc;
            EXPECT_FALSE(Open(doc, scenario ? "i.sc4" : "i.sv4", file));
            EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Invalid checksum - continue?"});
            ExpectEmpty(doc, "No");
        }
        fixture::ScriptedMessageBoxes boxes({IDYES});
        CE1Doc doc;
        EXPECT_TRUE(Open(doc, scenario ? "i.sc4" : "i.sv4", file));
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Invalid checksum - continue?"});
        EXPECT_EQ(doc.m_parkFormat, 2);
    }
}

// A second-game file gets the same checksum question as a damaged first-game one. Answering No
// here brings a second box naming the path, unlike the bad inner checksum, where No is the end of
// it.
TEST(E1Doc, SecondGameFilesFailTheChecksumAndAreNeverRefusedAsBadSaveFiles) {
    fixture::Sv6Park park;
    park.SetMap(fixture::Sv6Map(8));
    park.SetMapSize(8);
    const Bytes sv6 = fixture::WriteSv6(park);
    for (const char* name : {"second.sv6", "second.SC6"}) {
        SCOPED_TRACE(name);
        fixture::ScriptedMessageBoxes boxes({IDNO});
        CE1Doc doc;
        std::string path;
        EXPECT_FALSE(Open(doc, name, sv6, &path));
        ASSERT_EQ(boxes.Texts().size(), 2u);
        EXPECT_EQ(boxes.Texts()[0], "Invalid checksum - continue?");
        // rfind with position 0 can match only at the start, so this is a prefix test. The reason
        // after the dash is left open, and the whole text is printed if the prefix differs.
        EXPECT_EQ(boxes.Texts()[1].rfind("Cannot open " + path + " - ", 0), 0u) << boxes.Texts()[1];
        ExpectEmpty(doc, name);
    }
    // Continued, its chunks are read as one first-game stream: far too short for a map, which is then
    // inconsistent.
    fixture::ScriptedMessageBoxes boxes({IDYES});
    CE1Doc doc;
    EXPECT_FALSE(Open(doc, "second.sv6", sv6));
    EXPECT_EQ(boxes.Texts(),
              (std::vector<std::string>{"Invalid checksum - continue?", "Inconsistency in map entries"}));
    ExpectEmpty(doc, "continued");
}

TEST(E1Doc, TileWalkRaisesSplashPiecesAlwaysAndLowersTwistsWithFixTwists) {
    struct Case {
        int type, sequence;
        bool fixTwists;
        int height;  // after the open
    };
    // Each piece is written at height 20, so the expected heights read as 20 + 4 = 24 and 20 - 8 =
    // 12, and 20 means untouched. Type 0x75 is raised with the setting on or off, but only at
    // sequence 0; 0x36 and 0x37 are lowered only at sequence 0 and with the setting on. Type 0 is
    // the control.
    const Case cases[] = {
        {0x75, 0, true, 24},  {0x75, 0, false, 24}, {0x75, 1, true, 20},  // splash: +4 on its first element
        {0x36, 0, true, 12},  {0x37, 0, true, 12},  {0x36, 0, false, 20}, // twists: -8 with FixTwists
        {0x37, 2, true, 20},  {0x00, 0, true, 20},
    };
    const int saved = theApp.m_fixTwists;
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " sequence " + std::to_string(c.sequence) +
                     (c.fixTwists ? " FixTwists" : ""));
        fixture::TileMap map(128, 128, kGround);
        map.At(20, 30).push_back(fixture::Track(20, c.type, c.sequence, 4));
        // Set before the open because the walk that moves the elements runs during it; changing
        // the setting afterwards would not show in the height read below.
        theApp.m_fixTwists = c.fixTwists ? 1 : 0;
        fixture::ScriptedMessageBoxes boxes;
        CE1Doc doc;
        ASSERT_TRUE(Open(doc, "t.sv4", fixture::WriteSv4(WithMap(map), {})));
        const MapElement* e = doc.FindElement({20, 30}, MapElement::TYPE_TRACK);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->GetBaseHeight(), c.height);
    }
    theApp.m_fixTwists = saved;
}

TEST(E1Doc, ATableFilledToItsLastElementIsInconsistent) {
    // 16384 surfaces and 32768 more elements fill the table; one fewer leaves it open.
    constexpr size_t kTable = 0x60000 / 8;
    // The table has 0x60000 / 8 = 49152 places of 8 bytes. Less the 16384 surfaces, that leaves
    // 32768 extras for a full table and 32767 for one with a single place free.
    for (size_t extra : {kTable - 128 * 128, kTable - 128 * 128 - 1}) {
        SCOPED_TRACE(extra);
        fixture::TileMap map(128, 128, kGround);
        // All the extras go on the last tile, so every other tile keeps just its surface and the
        // table's end falls in tile 127, 127.
        map.At(127, 127).insert(map.At(127, 127).end(), extra, fixture::SmallScenery(kGround, 1));
        fixture::ScriptedMessageBoxes boxes;
        CE1Doc doc;
        const bool full = map.ElementCount() == kTable;
        // Opening must succeed exactly when the table is not full. Taking that from the map's own
        // count, not from the loop value, also checks that the fixture really built the intended
        // size.
        EXPECT_EQ(Open(doc, "full.sv4", fixture::WriteSv4(WithMap(map), {})), !full);
        if (full) {
            EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Inconsistency in map entries"});
            ExpectEmpty(doc, "full");
        } else {
            EXPECT_TRUE(boxes.Boxes().empty());
        }
    }
}

TEST(E1Doc, KeepsEveryInvertedCoasterAndMineTrainWhateverItsVehicle) {
    struct Case {
        int rideType, vehicle;
        bool listed;
    };
    // The two rejected rows use vehicles 29 and 3, which accepted rows use too, so the ride type
    // alone decides: 3 and 17 are kept, 5 and 0 are not. Vehicles 80, 99 and 0 show that no
    // vehicle value gets a kept type refused.
    const Case cases[] = {{17, 29, true}, {3, 3, true}, {3, 80, true}, {17, 99, true}, {3, 0, true},
                          {5, 29, false}, {0, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.rideType) + " vehicle " + std::to_string(c.vehicle));
        fixture::TileMap map(128, 128, kGround);
        Bytes image = fixture::Sv4Image();
        fixture::Sv4Ride ride;
        ride.slot = 7;
        ride.rideType = c.rideType;
        ride.vehicle = c.vehicle;
        // Every case has the same valid station and track, so a missing circuit can only come from
        // the ride type or vehicle.
        LayStationRow(map, image, ride, 10, 20, 1);
        fixture::PutSv4Map(image, map);
        fixture::ScriptedMessageBoxes boxes;
        CE1Doc doc;
        ASSERT_TRUE(Open(doc, "v.sv4", fixture::WriteSv4(image, {})));
        EXPECT_EQ(doc.m_circuits.size(), c.listed ? 1u : 0u);
        EXPECT_EQ(BuildRideList(doc).size(), c.listed ? 1u : 0u);
    }
}

// The row is three station pieces and two flats with nothing joining its ends, so the circuit has
// five segments and both outer ones are open ends. The mode changes from case to case but the
// expected result does not.
TEST(E1Doc, ADeadEndGivesAnOpenCircuitInEveryOperatingMode) {
    for (int mode : {0, 0x22, 1, 5}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        fixture::TileMap map(128, 128, kGround);
        Bytes image = fixture::Sv4Image();
        fixture::Sv4Ride ride;
        ride.slot = 2;
        ride.mode = mode;
        LayStationRow(map, image, ride, 10, 20, 2);
        fixture::PutSv4Map(image, map);
        fixture::ScriptedMessageBoxes boxes;
        CE1Doc doc;
        ASSERT_TRUE(Open(doc, "d.sv4", fixture::WriteSv4(image, {})));
        ASSERT_EQ(doc.m_circuits.size(), 1u);
        const RideCircuit& c = *doc.m_circuits[0];
        EXPECT_EQ(c.m_open, 1);
        ASSERT_EQ(c.m_count, 5);
        EXPECT_TRUE(c.Segment(0)->IsOpenEnd());
        EXPECT_TRUE(c.Segment(4)->IsOpenEnd());
        // Pieces heading +x start at the middle of their tile's -x edge.
        for (int i = 0; i < 5; ++i) {
            // Tiles are 16 units wide, so the segment in column 10 starts at x = 160 and the one
            // in column 14 at x = 224, while y stays at 16 * 20 + 8 = 328.
            EXPECT_EQ(c.Segment(i)->x, 16 * (10 + i));
            EXPECT_EQ(c.Segment(i)->y, 16 * 20 + 8);
        }
    }
}

// A ride that cannot be started is dropped without a message, and the park still opens. The good
// row covers columns 10 to 13 of row 20 at the ground's height, and each case spoils one thing
// about how the record points at it.
TEST(E1Doc, RideRefusals) {
    struct Case {
        const char* what;
        int stations, stationX, stationY, stationHeight;
    };
    const Case cases[] = {
        {"no station", 0, 10, 20, kGround},
        {"no start tile column", 1, 0xFF, 20, kGround},
        {"no start tile row", 1, 10, 0xFF, kGround},
        {"start tile off the map", 1, 200, 20, kGround},
        {"no piece at the station's height", 1, 10, 20, kGround + 2},
        {"no piece on the start tile", 1, 30, 20, kGround},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::TileMap map(128, 128, kGround);
        Bytes image = fixture::Sv4Image();
        fixture::Sv4Ride ride;
        LayStationRow(map, image, ride, 10, 20, 1);
        // LayStationRow has already put a good record for this slot, so the spoiled one must be
        // put after it to replace it. The track itself stays on the map in every case, which
        // leaves the record as the sole cause of the refusal.
        ride.stations = c.stations;
        ride.stationX = c.stationX;
        ride.stationY = c.stationY;
        ride.stationHeight = c.stationHeight;
        fixture::PutSv4Ride(image, ride);
        fixture::PutSv4Map(image, map);
        fixture::ScriptedMessageBoxes boxes;
        CE1Doc doc;
        ASSERT_TRUE(Open(doc, "r.sv4", fixture::WriteSv4(image, {})));
        EXPECT_TRUE(doc.m_circuits.empty());
        EXPECT_TRUE(boxes.Boxes().empty());
    }
}

TEST(E1Doc, VerticalPiecesMoveByTheirOwnArgumentsAndStartAtTheTileCentre) {
    // The first edition's catalogue: 190 types, the program's except the six vertical pieces.
    BuildE1Catalogue();
    EXPECT_EQ(theTelCatalogue.Count(), 190);
    struct Row {
        int id, forward;
        uint32_t flags;
    };
    const Row rows[] = {{126, 0, TF_E1_VERTICAL}, {127, 0, TF_E1_VERTICAL}, {128, 0, 0},
                        {129, 16, TF_E1_VERTICAL}, {130, 16, TF_E1_VERTICAL}, {131, 0, 0}};
    for (const Row& r : rows) {
        ASSERT_NE(theTelCatalogue[r.id], nullptr) << r.id;
        EXPECT_EQ(theTelCatalogue[r.id]->m_forward, r.forward) << r.id;
        EXPECT_EQ(theTelCatalogue[r.id]->m_flags, r.flags) << r.id;
    }
    // Ids without a type in this edition must give null when looked up, including ones well above
    // the count of 190, so the count is of types present and not the highest id.
    for (int id : {110, 111, 115, 116, 118, 119, 121, 122, 123, 206, 210, 216, 254})
        EXPECT_EQ(theTelCatalogue[id], nullptr) << id;

    // A ride whose station 0 starts on a piece of type 129 under the ground, in each direction: its
    // segment starts at its tile's centre, and its tile is a vertical shaft of the ride.
    for (int direction = 0; direction < 4; ++direction) {
        SCOPED_TRACE("direction " + std::to_string(direction));
        fixture::TileMap map(128, 128, kGround);
        Bytes image = fixture::Sv4Image();
        fixture::Sv4Ride ride;
        ride.slot = 3;
        // This row only supplies a valid ride record to start from. The station is then moved to
        // 40, 50 and the record put again, so the circuit starts at the vertical piece and not
        // here.
        LayStationRow(map, image, ride, 10, 20, 0);
        // Below the ground: listed before its tile's surface.
        fixture::Element v = fixture::Track(kGround - 4, 129, 0, 3, direction);
        v.b[1] = 0x0F;
        map.At(40, 50).insert(map.At(40, 50).begin(), v);
        ride.stationX = 40;
        ride.stationY = 50;
        ride.stationHeight = kGround - 4;
        fixture::PutSv4Ride(image, ride);
        fixture::PutSv4Map(image, map);
        fixture::ScriptedMessageBoxes boxes;
        CE1Doc doc;
        ASSERT_TRUE(Open(doc, "v.sv4", fixture::WriteSv4(image, {})));
        ASSERT_EQ(doc.m_circuits.size(), 1u);
        const RideCircuit& c = *doc.m_circuits[0];
        // The segment is searched for by its catalogue entry because its index in the circuit is
        // not part of what is being tested.
        const TrackSegment* vertical = nullptr;
        for (int i = 0; i < c.m_count; ++i)
            if (c.Segment(i)->tel == theTelCatalogue[129])
                vertical = c.Segment(i);
        ASSERT_NE(vertical, nullptr);
        // Both coordinates carry the + 8 of a tile's centre, giving 648 and 808 in all four
        // directions. A flat piece heading +x has it only in y, since it starts on the tile's
        // edge.
        EXPECT_EQ(vertical->x, 16 * 40 + 8);
        EXPECT_EQ(vertical->y, 16 * 50 + 8);
        // The shaft lookup answers with the ride's slot, 3 here, so it also shows that the tile is
        // tied to the right ride.
        EXPECT_EQ(doc.GetVerticalShaftRide(40, 50), 3);
    }
}

// Starting at column 124, the three station pieces fill 124 to 126 and the flat lands on 127, the
// last column of the map.
TEST(E1Doc, TheWalkEndsAtTheEdgeOfTheFixedMap) {
    // The last inner column's flat heading +x ends on x = 2048: off the map.
    fixture::TileMap map(128, 128, kGround);
    Bytes image = fixture::Sv4Image();
    fixture::Sv4Ride ride;
    LayStationRow(map, image, ride, 124, 20, 1);
    fixture::PutSv4Map(image, map);
    fixture::ScriptedMessageBoxes boxes;
    CE1Doc doc;
    ASSERT_TRUE(Open(doc, "edge.sv4", fixture::WriteSv4(image, {})));
    // 128 tiles of 16 units make 2048, the first coordinate off the map.
    EXPECT_EQ(doc.WalkLimit(), 2048);
    const MapElement* last = doc.FindElement({127, 20}, MapElement::TYPE_TRACK);
    ASSERT_NE(last, nullptr);
    // The walk starts where the flat itself starts: x = 2032 on the tile's -x edge, y = 328 in its
    // middle.
    int position[2] = {16 * 127, 16 * 20 + 8};
    MapElement* previous = nullptr;
    CTel* next = nullptr;
    // Entry 0 is the catalogue's type for the flat on that tile. The cast is needed because the
    // document hands out a const element while the walk takes a mutable one.
    EXPECT_EQ(theTelCatalogue[0]->FindNextElement(&doc, position, &previous, const_cast<MapElement*>(last), &next),
              nullptr);
    // The position moves over the piece even though no element follows: 2032 + 16 = 2048. Null
    // with an unmoved position would mean the walk had failed on the piece itself, not at the
    // edge.
    EXPECT_EQ(position[0], 2048);
}

TEST(E1Doc, RideListNamesCustomNamesAndNumbers) {
    fixture::TileMap map(128, 128, kGround);
    Bytes image = fixture::Sv4Image();
    fixture::Sv4Ride named;
    named.slot = 4;
    named.rideType = 3;
    named.vehicle = 3;
    named.nameString = 517;
    fixture::PutSv4UserString(image, 517, "Corkscrew Canyon");
    LayStationRow(map, image, named, 10, 20, 1);
    fixture::Sv4Ride numbered;
    numbered.slot = 9;
    numbered.number = 2;
    LayStationRow(map, image, numbered, 10, 30, 1);
    // A name of 40 characters is listed with its first 31 only, and the ride type follows it
    // uncut.
    fixture::Sv4Ride longName;
    longName.slot = 12;
    longName.nameString = 1023;
    fixture::PutSv4UserString(image, 1023, std::string(40, 'x'));
    LayStationRow(map, image, longName, 10, 40, 1);
    fixture::PutSv4Map(image, map);
    fixture::ScriptedMessageBoxes boxes;
    CE1Doc doc;
    ASSERT_TRUE(Open(doc, "names.sv4", fixture::WriteSv4(image, {})));
    std::vector<std::string> texts;
    for (const RideListItem& item : BuildRideList(doc))
        texts.push_back(item.text);
    // The rides appear in the order of their slots, 4, 9 and 12. One with its own name shows that
    // name, a dash and the ride type; one without shows the type and its number, 2, with no dash.
    EXPECT_EQ(texts, (std::vector<std::string>{"Corkscrew Canyon - Inverted Roller Coaster",
                                               "Mine Train Roller Coaster 2",
                                               std::string(31, 'x') + " - Mine Train Roller Coaster"}));
}

TEST(E1Doc, LifecycleLeavesNothingBehind) {
    fixture::TileMap map(128, 128, kGround);
    Bytes image = fixture::Sv4Image();
    LayStationRow(map, image, fixture::Sv4Ride{}, 10, 20, 1);
    fixture::PutSv4Map(image, map);
    const Bytes good = fixture::WriteSv4(image, {});
    fixture::ScriptedMessageBoxes boxes;
    // One document goes through every step, so anything left over from one park would show up in
    // the check after the next step.
    CE1Doc doc;
    ExpectEmpty(doc, "new");
    ASSERT_TRUE(Open(doc, "a.sv4", good));
    EXPECT_EQ(doc.m_circuits.size(), 1u);
    // A damaged park after a good one: the good one is gone too.
    Bytes damaged = fixture::Sv4Image();
    // Zeroing the whole element table, surfaces included, leaves the map without valid tiles, so
    // the open fails after the file itself was read.
    std::fill(damaged.begin() + fixture::kSv4ElementsOffset, damaged.begin() + fixture::kSv4ElementsOffset + 0x60000, 0);
    EXPECT_FALSE(Open(doc, "b.sv4", fixture::WriteSv4(damaged, {})));
    ExpectEmpty(doc, "after a damaged park");
    ASSERT_TRUE(Open(doc, "a.sv4", good));
    EXPECT_TRUE(doc.OnNewDocument());
    ExpectEmpty(doc, "new document");
    ASSERT_TRUE(Open(doc, "a.sv4", good));
    doc.OnCloseDocument();
    ExpectEmpty(doc, "closed");
    std::string missing = ::testing::TempDir() + "no-such-park.sv4";
    // The damaged park's open used the same script object, so its texts are cleared to let the
    // next comparison see only the message for the missing file.
    boxes.Clear();
    EXPECT_FALSE(doc.OnOpenDocument(missing));
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Cannot open " + missing + " - " + std::strerror(ENOENT)});
}

TEST(E1DocRealPark, TheFirstGameConversionOfARealParkListsItsTwoCoasters) {
    // The directory is a string fixed at build time. A machine without the park skips the test and
    // does not fail it.
    const std::string park = std::string(QV_PARKS_DIR) + "/bpb-first-game.sv4";
    if (!std::filesystem::exists(park))
        GTEST_SKIP() << "the real park " << park << " is absent; skipping";
    fixture::ScriptedMessageBoxes boxes;
    CE1Doc doc;
    ASSERT_TRUE(doc.OnOpenDocument(park));
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(doc.m_parkFormat, 0);
    std::vector<std::string> texts;
    for (const RideListItem& item : BuildRideList(doc))
        texts.push_back(item.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Danglefeet - Inverted Roller Coaster",
                                               "Goldmine - Mine Train Roller Coaster"}));
    ASSERT_EQ(doc.m_circuits.size(), 2u);
    EXPECT_EQ(doc.m_circuits[0]->m_count, 32);
    EXPECT_EQ(doc.m_circuits[0]->m_open, 0);
    EXPECT_EQ(doc.m_circuits[1]->m_count, 76);
    EXPECT_EQ(doc.m_circuits[1]->m_open, 0);
    // Its ground: every inner corner has a vertex, and every vertex a unit normal pointing up.
    ASSERT_GT(doc.m_terrainVertices.size(), 127u * 127u);
    // The loop leaves entry 0 out, which is why the count above must be strictly more than 127 *
    // 127 = 16129. The squared length is compared with 1, which needs no square root and accepts
    // rounding up to 1e-4.
    for (size_t i = 1; i < doc.m_terrainVertices.size(); ++i) {
        const D3DXVECTOR3& n = doc.m_terrainVertices[i].normal;
        ASSERT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-4f) << i;
        ASSERT_GT(n.y, 0.0f) << i;
    }
}
