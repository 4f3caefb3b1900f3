// Ride circuits on hand-built maps with the real track catalogue: closed and open tracks, the order
// and marks of the segments, the station table, and every bad input that must leave a ride without
// a circuit (and without an endless walk).
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "CircuitMap.h"
#include "rides/RideCircuit.h"
#include "track/Tel.h"
#include "track/TelCatalogue.h"

namespace {

class RideCircuitTest : public ::testing::Test {
protected:
    void TearDown() override { theTelCatalogue.DeleteAll(); }
};

void ExpectEmpty(const RideCircuit& c) {
    EXPECT_EQ(c.m_count, 0);
    EXPECT_TRUE(c.m_segments.empty());
    EXPECT_TRUE(c.m_stations.empty());
}

void ExpectSameSegment(const TrackSegment& a, const TrackSegment& b) {
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.placement, b.placement);
    EXPECT_EQ(a.tel, b.tel);
    EXPECT_EQ(a.element, b.element);
    EXPECT_EQ(a.prev, b.prev);
    EXPECT_EQ(a.next, b.next);
}

// A lift-and-drop oval of twelve pieces in running order: station, climb, quarter turns, descent.
// Heights are in height units; the descending pieces are stored at their lower end, and a circuit
// gives every segment its entry height.
struct OvalPiece {
    int type, column, row, direction, height, entryX, entryY, entryHeight;
};
const OvalPiece kOval[] = {
    {1, 7, 4, 2, 20, 112, 72, 20},   {6, 8, 4, 2, 20, 128, 72, 20},   {4, 9, 4, 2, 22, 144, 72, 22},
    {9, 10, 4, 2, 26, 160, 72, 26},  {16, 11, 4, 2, 28, 176, 72, 28}, {16, 13, 7, 1, 28, 216, 112, 28},
    {12, 10, 9, 0, 26, 176, 152, 28}, {10, 9, 9, 0, 22, 160, 152, 26}, {15, 8, 9, 0, 20, 144, 152, 22},
    {0, 7, 9, 0, 20, 128, 152, 20},  {16, 6, 9, 0, 20, 112, 152, 20}, {16, 4, 6, 3, 20, 72, 112, 20},
};
constexpr int kOvalSize = static_cast<int>(std::size(kOval));

// The oval for ride 5, its station 0 on piece `startPiece`; returns the elements in running order.
std::vector<int> LayOval(CircuitMap& map, int startPiece, int mode = 0) {
    std::vector<int> ids;
    for (const OvalPiece& p : kOval)
        ids.push_back(map.Add({p.column, p.row, p.type, p.direction, p.height, 0, 0, false, 5}));
    const OvalPiece& s = kOval[startPiece];
    map.Ride(5).SetMode(mode).SetStation(0, s.column, s.row, map.Stored(s.height));
    return ids;
}

TEST_F(RideCircuitTest, ClosedLoopStartsAtStationZeroAndRingsBack) {
    struct Case {
        int format, startPiece;
    } cases[] = {{0, 0}, {3, 0}, {0, 9}, {3, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format) + " start piece " + std::to_string(c.startPiece));
        theTelCatalogue.BuildCatalogue(c.format == 3);
        CircuitMap map(20, 16, c.format);
        const std::vector<int> ids = LayOval(map, c.startPiece);
        CMovakDoc& doc = map.Build();
        RideCircuit circuit;
        ASSERT_EQ(circuit.Build(&doc, 5), 1);
        EXPECT_EQ(circuit.m_pRecord, doc.m_rideRecords[5].get());
        EXPECT_EQ(circuit.m_rideIndex, 5);
        EXPECT_EQ(circuit.m_open, 0);
        ASSERT_EQ(circuit.m_count, kOvalSize);
        ASSERT_EQ(circuit.m_segments.size(), static_cast<size_t>(kOvalSize) + 1);
        for (int i = 0; i < kOvalSize; ++i) {
            SCOPED_TRACE("segment " + std::to_string(i));
            const int piece = (c.startPiece + i) % kOvalSize;
            const OvalPiece& p = kOval[piece];
            const TrackSegment& s = *circuit.Segment(i);
            EXPECT_EQ(s.element, map.Element(ids[piece]));
            EXPECT_EQ(s.tel, theTelCatalogue[p.type]);
            EXPECT_EQ(s.x, p.entryX);
            EXPECT_EQ(s.y, p.entryY);
            EXPECT_EQ(s.height, p.entryHeight);
            EXPECT_EQ(s.GetDirection(), p.direction);
            EXPECT_FALSE(s.IsOpenEnd());
            EXPECT_FALSE(s.IsUnderground());
            EXPECT_EQ(s.next, circuit.Segment((i + 1) % kOvalSize));
            EXPECT_EQ(s.prev, circuit.Segment((i + kOvalSize - 1) % kOvalSize));
            // Only the end station piece has a speed setting of its own.
            EXPECT_EQ(s.GetSpeedSetting(), p.type == 1 ? 8 : 0);
        }
        ExpectSameSegment(*circuit.Segment(kOvalSize), *circuit.Segment(0));
        ASSERT_EQ(circuit.m_stations.size(), 1u);
        EXPECT_EQ(circuit.m_stations[0], circuit.Segment(0));
        theTelCatalogue.DeleteAll();
    }
}

// Pieces in a row heading +x (direction 2) from column `column`, each starting where the one before
// ends; a piece of n tiles gets its other tiles' elements (sequence 1 to n - 1) too.
struct RowPiece {
    int type;
    int height;         // height units
    int tiles = 1;
    int byte5High = 0;  // speed nibble
    bool chain = false;
};
std::vector<int> LayRow(CircuitMap& map, int column, int row, const std::vector<RowPiece>& pieces, int ride = 0) {
    std::vector<int> ids;
    for (const RowPiece& p : pieces) {
        ids.push_back(map.Add({column, row, p.type, 2, p.height, 0, p.byte5High, p.chain, ride}));
        for (int t = 1; t < p.tiles; ++t)
            map.Add({column + t, row, p.type, 2, p.height, t, 0, false, ride});
        column += p.tiles;
    }
    return ids;
}

TEST_F(RideCircuitTest, OpenTrackRunsFromItsFirstPieceToItsDeadEnd) {
    struct Case {
        const char* name;
        int before;  // flat pieces in front of the station
        int after;   // flat pieces after it, the last one a dead end
    } cases[] = {
        {"pieces before the station", 2, 2},
        {"nothing leads into the station", 0, 1},
        {"the station alone", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theTelCatalogue.BuildCatalogue(false);
        CircuitMap map(16, 8);
        std::vector<RowPiece> row(static_cast<size_t>(c.before), RowPiece{0, 20});
        row.push_back({1, 20});
        row.insert(row.end(), static_cast<size_t>(c.after), RowPiece{0, 20});
        const std::vector<int> ids = LayRow(map, 3, 4, row);
        map.Ride(0).SetMode(2).SetStation(0, 3 + c.before, 4, 20);
        CMovakDoc& doc = map.Build();
        RideCircuit circuit;
        ASSERT_EQ(circuit.Build(&doc, 0), 1);
        EXPECT_EQ(circuit.m_open, 1);
        const int n = static_cast<int>(ids.size());
        ASSERT_EQ(circuit.m_count, n);
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE("segment " + std::to_string(i));
            const TrackSegment& s = *circuit.Segment(i);
            EXPECT_EQ(s.element, map.Element(ids[static_cast<size_t>(i)]));
            EXPECT_EQ(s.x, 16 * (3 + i));
            EXPECT_EQ(s.y, 16 * 4 + 8);
            EXPECT_EQ(s.IsOpenEnd(), i == 0 || i == n - 1);
            EXPECT_EQ(s.prev, i == 0 ? nullptr : circuit.Segment(i - 1));
            EXPECT_EQ(s.next, i == n - 1 ? nullptr : circuit.Segment(i + 1));
        }
        ExpectSameSegment(*circuit.Segment(n), *circuit.Segment(0));
        EXPECT_EQ(circuit.m_stations[0], circuit.Segment(c.before));
        theTelCatalogue.DeleteAll();
    }
}

TEST_F(RideCircuitTest, DeadEndFailsWhereTheTrackMustCloseButKeepsRaisedSequences) {
    for (int mode : {0, 0x22}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        theTelCatalogue.BuildCatalogue(false);
        CircuitMap map(16, 8);
        // A twist of three tiles stored at the station's height, then a dead end.
        LayRow(map, 3, 4, {{1, 20}, {52, 20, 3}});
        map.Ride(0).SetMode(mode).SetStation(0, 3, 4, 20);
        CMovakDoc& doc = map.Build();
        RideCircuit circuit;
        EXPECT_EQ(circuit.Build(&doc, 0), 0);
        ExpectEmpty(circuit);
        EXPECT_EQ(theTelCatalogue[52]->m_lastSequence, 2);
        EXPECT_EQ(theTelCatalogue[0]->m_lastSequence, 0);
        theTelCatalogue.DeleteAll();
    }
}

TEST_F(RideCircuitTest, EntryPointPerDirectionAndAtTheTileCentreForVerticalStarts) {
    struct Case {
        int type, direction, x, y;
    } cases[] = {
        {1, 0, 16 * 5 + 16, 16 * 6 + 8},
        {1, 1, 16 * 5 + 8, 16 * 6},
        {1, 2, 16 * 5, 16 * 6 + 8},
        {1, 3, 16 * 5 + 8, 16 * 6 + 16},
        {130, 2, 16 * 5 + 8, 16 * 6 + 8},  // starts vertical
    };
    theTelCatalogue.BuildCatalogue(true);
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " direction " + std::to_string(c.direction));
        ASSERT_TRUE(c.type == 1 || (theTelCatalogue[c.type]->m_flags & TF_START_VERTICAL));
        CircuitMap map(12, 12, 3);
        map.Add({5, 6, c.type, c.direction, 20});
        map.Add({1, 1, 1, 2, 20});  // a station piece of the ride elsewhere
        map.Ride(0).SetMode(2).SetStation(0, 5, 6, 10);
        CMovakDoc& doc = map.Build();
        RideCircuit circuit;
        ASSERT_EQ(circuit.Build(&doc, 0), 1);
        ASSERT_EQ(circuit.m_count, 1);
        EXPECT_EQ(circuit.Segment(0)->x, c.x);
        EXPECT_EQ(circuit.Segment(0)->y, c.y);
        EXPECT_EQ(circuit.Segment(0)->GetDirection(), c.direction);
    }
}

TEST_F(RideCircuitTest, SpeedSettingsAndChainLiftsComeFromTheElements) {
    theTelCatalogue.BuildCatalogue(false);
    CircuitMap map(16, 8);
    // End station (its own setting), begin station, brake and booster (their nibbles), a flat piece
    // whose nibble means nothing, and the chain bit of byte 0.
    LayRow(map, 2, 3,
           {{1, 20, 1, 3}, {2, 20, 1, 4}, {99, 20, 1, 5}, {0, 20, 1, 9, true}, {100, 20, 1, 12}});
    map.Ride(0).SetMode(2).SetStation(0, 2, 3, 20);
    CMovakDoc& doc = map.Build();
    RideCircuit circuit;
    ASSERT_EQ(circuit.Build(&doc, 0), 1);
    ASSERT_EQ(circuit.m_count, 5);
    const int speed[] = {8, 0, 5, 0, 12};
    const bool chain[] = {false, false, false, true, false};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("segment " + std::to_string(i));
        EXPECT_EQ(circuit.Segment(i)->GetSpeedSetting(), speed[i]);
        EXPECT_EQ(circuit.Segment(i)->HasChainLift(), chain[i]);
    }
}

TEST_F(RideCircuitTest, CableLiftHaulsAndChainsTheClimbUpToIt) {
    theTelCatalogue.BuildCatalogue(true);
    CircuitMap map(20, 8, 3);
    // Station, a level piece, up from level, a steady climb, then the cable lift (second game).
    const std::vector<int> ids = LayRow(map, 2, 3, {{1, 20}, {0, 20}, {6, 20}, {4, 22}, {123, 26, 4}});
    map.Ride(0).SetMode(2).SetStation(0, 2, 3, 10);
    CMovakDoc& doc = map.Build();
    RideCircuit circuit;
    ASSERT_EQ(circuit.Build(&doc, 0), 1);
    ASSERT_EQ(circuit.m_count, 5);
    const bool chain[] = {false, false, true, true, true};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("segment " + std::to_string(i));
        EXPECT_EQ(circuit.Segment(i)->HasChainLift(), chain[i]);
    }
    EXPECT_EQ(circuit.Segment(4)->GetSpeedSetting(), 7);
    EXPECT_EQ(theTelCatalogue[123]->m_lastSequence, 3);
}

TEST_F(RideCircuitTest, CableLiftChainStopsAtTheChainsStart) {
    theTelCatalogue.BuildCatalogue(true);
    CircuitMap map(20, 8, 3);
    // The track begins climbing; the ride's station piece lies apart from it.
    LayRow(map, 2, 3, {{6, 20}, {4, 22}, {123, 26, 4}});
    map.Add({2, 6, 1, 2, 20});
    map.Ride(0).SetMode(2).SetStation(0, 2, 3, 10);
    CMovakDoc& doc = map.Build();
    RideCircuit circuit;
    ASSERT_EQ(circuit.Build(&doc, 0), 1);
    ASSERT_EQ(circuit.m_count, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(circuit.Segment(i)->HasChainLift()) << "segment " << i;
}

TEST_F(RideCircuitTest, UpsideDownFromAPieceThatEndsInvertedToOneThatStartsSo) {
    theTelCatalogue.BuildCatalogue(false);
    CircuitMap map(20, 8);
    // A twist that ends upside down (and drops 4), a level piece, a twist that starts upside down
    // (and climbs 4), a level piece.
    LayRow(map, 2, 3, {{1, 20}, {52, 20, 3}, {0, 16}, {54, 16, 3}, {0, 20}});
    map.Ride(0).SetMode(2).SetStation(0, 2, 3, 20);
    CMovakDoc& doc = map.Build();
    RideCircuit circuit;
    ASSERT_EQ(circuit.Build(&doc, 0), 1);
    ASSERT_EQ(circuit.m_count, 5);
    const bool inverted[] = {false, false, true, false, false};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(circuit.Segment(i)->IsInverted(), inverted[i]) << "segment " << i;
    EXPECT_EQ(theTelCatalogue[52]->m_lastSequence, 2);
    EXPECT_EQ(theTelCatalogue[54]->m_lastSequence, 2);
}

TEST_F(RideCircuitTest, PieceUnderItsTilesSurfaceIsUnderground) {
    theTelCatalogue.BuildCatalogue(false);
    CircuitMap map(16, 8);
    LayRow(map, 2, 3, {{1, 20}, {0, 20}, {0, 20}});
    map.AddSurface(3, 3);  // the second piece's tile has its ground above the track
    map.Ride(0).SetMode(2).SetStation(0, 2, 3, 20);
    CMovakDoc& doc = map.Build();
    RideCircuit circuit;
    ASSERT_EQ(circuit.Build(&doc, 0), 1);
    ASSERT_EQ(circuit.m_count, 3);
    EXPECT_FALSE(circuit.Segment(0)->IsUnderground());
    EXPECT_TRUE(circuit.Segment(1)->IsUnderground());
    EXPECT_FALSE(circuit.Segment(2)->IsUnderground());
}

TEST_F(RideCircuitTest, StationTableNamesTheStartPieceOfEachStationOnTheChain) {
    // Station 1 on oval piece 6 (tile (10, 9), stored at 26), or where no piece of the chain starts.
    struct Case {
        const char* name;
        int column, row, height;
        int segment;  // -1: no entry
    } cases[] = {
        {"on the chain", 10, 9, 26, 6},
        {"at another height", 10, 9, 28, -1},
        {"off the chain", 1, 1, 20, -1},
        {"no station tile", 0xFF, 0xFF, 20, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theTelCatalogue.BuildCatalogue(false);
        CircuitMap map(20, 16);
        LayOval(map, 0);
        map.Add({1, 1, 1, 2, 20, 0, 0, false, 5});  // a station piece of the ride, not on the loop
        map.Ride(5).SetStationCount(3).SetStation(1, c.column, c.row, c.height);
        CMovakDoc& doc = map.Build();
        RideCircuit circuit;
        ASSERT_EQ(circuit.Build(&doc, 5), 1);
        ASSERT_EQ(circuit.m_count, kOvalSize);
        ASSERT_EQ(circuit.m_stations.size(), 3u);
        EXPECT_EQ(circuit.m_stations[0], circuit.Segment(0));
        EXPECT_EQ(circuit.m_stations[1], c.segment < 0 ? nullptr : circuit.Segment(c.segment));
        EXPECT_EQ(circuit.m_stations[2], nullptr);
        theTelCatalogue.DeleteAll();
    }
}

TEST_F(RideCircuitTest, BadRidesGetNoCircuit) {
    struct Case {
        const char* name;
        int slot;
        void (*damage)(CircuitMap&);
    } cases[] = {
        {"slot below the records", -1, [](CircuitMap&) {}},
        {"slot past the records", 255, [](CircuitMap&) {}},
        {"slot far past the records", 100000, [](CircuitMap&) {}},
        {"slot without a record", 6, [](CircuitMap&) {}},
        {"ride type not shown", 5, [](CircuitMap& m) { m.Ride(5).SetType(5); }},
        {"no stations", 5, [](CircuitMap& m) { m.Ride(5).SetStationCount(0); }},
        {"station 0 without x", 5, [](CircuitMap& m) { m.Ride(5).SetStation(0, 0xFF, 4, 20); }},
        {"station 0 without y", 5, [](CircuitMap& m) { m.Ride(5).SetStation(0, 7, 0xFF, 20); }},
        {"station 0 right of the map", 5, [](CircuitMap& m) { m.Ride(5).SetStation(0, 60, 4, 20); }},
        {"station 0 below the map", 5, [](CircuitMap& m) { m.Ride(5).SetStation(0, 7, 200, 20); }},
        {"station 0's tile holds no track", 5, [](CircuitMap& m) { m.Ride(5).SetStation(0, 2, 2, 20); }},
        {"station 0's tile holds no track and no surface", 5,
         [](CircuitMap& m) {
             m.NoSurface(2, 2);
             m.Ride(5).SetStation(0, 2, 2, 20);
         }},
        {"station 0 at another height", 5, [](CircuitMap& m) { m.Ride(5).SetStation(0, 7, 4, 21); }},
        {"station 0's tile holds another ride's track", 5,
         [](CircuitMap& m) {
             m.Add({2, 2, 1, 2, 20, 0, 0, false, 4});
             m.Ride(5).SetStation(0, 2, 2, 20);
         }},
        {"a piece type the catalogue does not hold", 5,
         [](CircuitMap& m) { m.Add({1, 1, 66, 2, 20, 0, 0, false, 5}); }},
        {"a piece of the other game only", 5, [](CircuitMap& m) { m.Add({1, 1, 123, 2, 20, 0, 0, false, 5}); }},
        {"a later tile of an unknown piece", 5, [](CircuitMap& m) { m.Add({1, 1, 213, 2, 20, 2, 0, false, 5}); }},
        // A station piece in front of the loop, leading into it: the walk goes round and comes back
        // to the loop's first piece, never to the station it started from.
        {"loops back into itself without closing", 5,
         [](CircuitMap& m) {
             m.Add({6, 4, 1, 2, 19, 0, 0, false, 5});
             m.Ride(5).SetStation(0, 6, 4, 19);
         }},
        {"loops back into itself on an open course", 5,
         [](CircuitMap& m) {
             m.Add({6, 4, 1, 2, 19, 0, 0, false, 5});
             m.Ride(5).SetMode(2).SetStation(0, 6, 4, 19);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theTelCatalogue.BuildCatalogue(false);
        CircuitMap map(20, 16);
        LayOval(map, 0);
        c.damage(map);
        CMovakDoc& doc = map.Build();
        RideCircuit circuit;
        EXPECT_EQ(circuit.Build(&doc, c.slot), 0);
        ExpectEmpty(circuit);
        theTelCatalogue.DeleteAll();
    }
    RideCircuit circuit;
    EXPECT_EQ(circuit.Build(nullptr, 0), 0);
    ExpectEmpty(circuit);
}

TEST_F(RideCircuitTest, TrackWithoutAStationPieceGetsNoCircuit) {
    theTelCatalogue.BuildCatalogue(false);
    CircuitMap map(16, 8);
    LayRow(map, 2, 3, {{0, 20}, {0, 20}, {0, 20}});
    map.Ride(0).SetMode(2).SetStation(0, 2, 3, 20);
    CMovakDoc& doc = map.Build();
    RideCircuit circuit;
    EXPECT_EQ(circuit.Build(&doc, 0), 0);
    ExpectEmpty(circuit);
}

TEST_F(RideCircuitTest, ABuiltCircuitIsReplacedByTheNextBuildOrEmptiedByClear) {
    theTelCatalogue.BuildCatalogue(false);
    CircuitMap map(20, 16);
    LayOval(map, 0);
    map.Ride(5).SetType(3);
    map.Ride(7).SetMode(2).SetStation(0, 2, 13, 20);
    LayRow(map, 2, 13, {{1, 20}, {0, 20}}, 7);
    CMovakDoc& doc = map.Build();
    RideCircuit circuit;
    ASSERT_EQ(circuit.Build(&doc, 5), 1);
    ASSERT_EQ(circuit.Build(&doc, 7), 1);
    EXPECT_EQ(circuit.m_count, 2);
    EXPECT_EQ(circuit.m_open, 1);
    EXPECT_EQ(circuit.m_rideIndex, 7);
    EXPECT_EQ(circuit.Build(&doc, 6), 0);
    ExpectEmpty(circuit);
    ASSERT_EQ(circuit.Build(&doc, 5), 1);
    EXPECT_EQ(circuit.Clear(), 0);
    ExpectEmpty(circuit);
    EXPECT_EQ(circuit.m_open, 0);
}

// Dense random tracks on small maps: pieces that lead into each other in any way (several into one,
// loops that miss the station, pieces of another ride or of unknown types among them). Every build
// ends, and a circuit that is built is one chain in running order.
TEST_F(RideCircuitTest, RandomTracksEndWithASoundChainOrNoCircuit) {
    const int kTypes[] = {0, 0, 1, 1, 2, 3, 4, 6, 9, 10, 12, 15, 16, 17, 42, 43, 52, 54, 99, 123, 130, 66};
    std::mt19937 random(20261219);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    int built = 0, closed = 0;
    theTelCatalogue.BuildCatalogue(true);
    for (int round = 0; round < 3000; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int format = pick(2) ? 3 : 0;
        CircuitMap map(16, 12, format);
        // Half the maps hold the oval among the random pieces, whose stations the record may name.
        const bool oval = pick(2) == 0;
        if (oval) {
            for (const OvalPiece& p : kOval)
                map.Add({p.column, p.row, p.type, p.direction, p.height});
        }
        const int elements = oval ? pick(12) : 4 + pick(60);
        for (int i = 0; i < elements; ++i) {
            const int column = 3 + pick(12), row = 3 + pick(8);
            PieceAt p{column, row, kTypes[pick(static_cast<int>(std::size(kTypes)))], pick(4), 2 * (9 + pick(6))};
            p.sequence = pick(6) == 0 ? 1 + pick(3) : 0;
            p.ride = pick(8) == 0 ? 1 : 0;
            map.Add(p);
        }
        map.Ride(0).SetMode(pick(3) == 0 ? 2 : pick(2) ? 0 : 0x22).SetStationCount(1 + pick(4));
        for (int s = 0; s < 4; ++s) {
            if (oval && pick(2)) {
                const OvalPiece& p = kOval[pick(kOvalSize)];
                map.Ride(0).SetStation(s, p.column, p.row, map.Stored(p.height));
            } else {
                map.Ride(0).SetStation(s, 3 + pick(12), 3 + pick(8), map.Stored(2 * (9 + pick(6))));
            }
        }
        CMovakDoc& doc = map.Build();
        RideCircuit circuit;
        if (!circuit.Build(&doc, 0)) {
            ExpectEmpty(circuit);
            continue;
        }
        ++built;
        closed += circuit.m_open == 0;
        ASSERT_GE(circuit.m_count, 1);
        ASSERT_EQ(circuit.m_segments.size(), static_cast<size_t>(circuit.m_count) + 1);
        std::set<const TrackSegment*> seen;
        const TrackSegment* s = circuit.Segment(0);
        for (int i = 0; i < circuit.m_count; ++i) {
            ASSERT_EQ(s, circuit.Segment(i));
            ASSERT_TRUE(seen.insert(s).second);
            if (s->next) {
                ASSERT_EQ(s->next->prev, s);
            }
            s = s->next;
        }
        EXPECT_EQ(s, circuit.m_open ? nullptr : circuit.Segment(0));
        EXPECT_EQ(circuit.Segment(0)->prev, circuit.m_open ? nullptr : circuit.Segment(circuit.m_count - 1));
        ExpectSameSegment(*circuit.Segment(circuit.m_count), *circuit.Segment(0));
        for (const TrackSegment* st : circuit.m_stations)
            EXPECT_TRUE(!st || seen.count(st));
    }
    // The maps are dense enough that some tracks are built, open and closed.
    EXPECT_GT(built, 0);
    EXPECT_GT(closed, 0);
    EXPECT_LT(closed, built);
}

}  // namespace
