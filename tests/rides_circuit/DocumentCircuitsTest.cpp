// Opening a park builds the ride records and circuits: a record per ride slot, kept only for a ride
// and vehicle the program can show; a kept ride whose track cannot be walked keeps its record but
// gets no circuit; the next open, failed or not, starts from an empty document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "park/MovakDoc.h"
#include "park/RideListName.h"
#include "rides/RideCircuit.h"
#include "tests/park/TempFile.h"
#include "tests/support/ParkWriter.h"
#include "tests/support/ScriptedMessageBox.h"
#include "track/TelCatalogue.h"

using fixture::Bytes;

namespace {

// The oval of the circuit tests (type, column, row, direction, height in height units).
struct OvalPiece {
    int type, column, row, direction, height;
};
const OvalPiece kOval[] = {
    {1, 7, 4, 2, 20},  {6, 8, 4, 2, 20},  {4, 9, 4, 2, 22},   {9, 10, 4, 2, 26},
    {16, 11, 4, 2, 28}, {16, 13, 7, 1, 28}, {12, 10, 9, 0, 26}, {10, 9, 9, 0, 22},
    {15, 8, 9, 0, 20}, {0, 7, 9, 0, 20},  {16, 6, 9, 0, 20},  {16, 4, 6, 3, 20},
};

struct RideFields {
    int slot, type, vehicle, mode;
    int stationX, stationY, stationHeight;  // stored height
    int customName = -1;                    // user-string index, or none
    int number = 1;
};

struct Game {
    bool second;
    size_t records;  // where the image keeps ride record 0
    size_t stationCount, stationStart, stationHeight, nameId, nameArguments;
    int scale;  // stored height steps per height unit
};
constexpr Game kSv4 = {false, 0x1a38a0, 0x77, 0x2a, 0x32, 0x22, 0x24, 1};
constexpr Game kSv6 = {true, 0x27f288, 0xc7, 0x52, 0x5a, 0x4a, 0x4c, 2};

void PutRide(Bytes& image, size_t imageOffset, const Game& g, const RideFields& f) {
    const size_t at = g.records + 608 * static_cast<size_t>(f.slot) - imageOffset;
    image.at(at) = static_cast<uint8_t>(f.type);
    image.at(at + 1) = static_cast<uint8_t>(f.vehicle);
    image.at(at + 4) = static_cast<uint8_t>(f.mode);
    image.at(at + g.stationCount) = 1;
    image.at(at + g.stationStart) = static_cast<uint8_t>(f.stationX);
    image.at(at + g.stationStart + 1) = static_cast<uint8_t>(f.stationY);
    image.at(at + g.stationHeight) = static_cast<uint8_t>(f.stationHeight);
    fixture::PutU16(image, at + g.nameId, static_cast<uint16_t>(f.customName >= 0 ? 0x8000 | f.customName : 0));
    fixture::PutU32(image, at + g.nameArguments, static_cast<uint32_t>(f.number) << 16);
}

void LayOval(fixture::TileMap& map, const Game& g, int ride) {
    for (const OvalPiece& p : kOval) {
        fixture::Element e = fixture::Track(p.height / g.scale, p.type, 0, ride, p.direction);
        e.b[1] |= 0x0F;
        map.At(p.column, p.row).push_back(e);
    }
}

// A park of game g with ride slot 0 on the oval, and the other rides given.
Bytes WritePark(const Game& g, const std::vector<RideFields>& rides) {
    if (!g.second) {
        Bytes image = fixture::Sv4Image();
        fixture::TileMap map(128, 128, 8);
        LayOval(map, g, 0);
        fixture::PutSv4Map(image, map);
        for (const RideFields& r : rides)
            PutRide(image, 0, g, r);
        // User string 3: a custom name.
        const char name[] = "Rattler";
        std::copy(name, name + sizeof name, image.begin() + 0x19b89c + 32 * 3);
        return fixture::WriteSv4(image, {});
    }
    fixture::Sv6Park park;
    fixture::TileMap map = fixture::Sv6Map(16);
    LayOval(map, g, 0);
    park.SetMap(map);
    park.SetMapSize(16);
    park.SetObject(fixture::kSv6RideVehicleSlot0 + 2, "NEMT");
    park.SetObject(fixture::kSv6RideVehicleSlot0 + 5, "AMT1");
    park.SetObject(fixture::kSv6RideVehicleSlot0 + 9, "SKYTR");
    for (const RideFields& r : rides)
        PutRide(park.parkData, fixture::kSv6ParkDataOffset, g, r);
    const char name[] = "Rattler";
    std::copy(name, name + sizeof name, park.parkData.begin() + (0x27e824 - 941 * 32 + 32 * 3 - fixture::kSv6ParkDataOffset));
    return fixture::WriteSv6(park);
}

TEST(DocumentCircuits, OpenKeepsShownRidesAndBuildsTheirCircuits) {
    for (const Game& g : {kSv4, kSv6}) {
        SCOPED_TRACE(g.second ? "second game" : "first game");
        // Vehicle kinds the program shows: first game by type (3, 29, 80), second game by slot object.
        const int coaster = g.second ? 5 : 29;
        const int inverted = g.second ? 2 : 3;
        const int unknown = g.second ? 9 : 4;
        const std::vector<RideFields> rides = {
            {0, 17, coaster, 0, 7, 4, 20 / g.scale, 3},
            {1, 3, inverted, 0, 2, 2, 20 / g.scale},  // no track on its station tile
            {2, 17, unknown, 0, 7, 4, 20 / g.scale},  // a vehicle the program has no cars for
            {3, 5, coaster, 0, 7, 4, 20 / g.scale},   // a ride type it does not show
            {4, 17, 200, 0, 7, 4, 20 / g.scale},      // a vehicle slot past the park's 128
        };
        TempFile file(g.second ? "rides.sv6" : "rides.sv4", WritePark(g, rides));
        fixture::ScriptedMessageBoxes boxes;
        CMovakDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(file.Path()));
        EXPECT_TRUE(boxes.Texts().empty());
        ASSERT_EQ(doc.m_rideRecords.size(), 255u);
        std::vector<int> kept;
        for (int slot = 0; slot < 255; ++slot)
            if (doc.m_rideRecords[slot])
                kept.push_back(slot);
        EXPECT_EQ(kept, (std::vector<int>{0, 1}));
        ASSERT_EQ(doc.m_circuits.size(), 1u);
        const RideCircuit& circuit = *doc.m_circuits[0];
        EXPECT_EQ(circuit.m_rideIndex, 0);
        EXPECT_EQ(circuit.m_pRecord, doc.m_rideRecords[0].get());
        EXPECT_EQ(circuit.m_count, static_cast<int>(std::size(kOval)));
        EXPECT_EQ(circuit.m_open, 0);
        EXPECT_EQ(circuit.Segment(0)->height, 20);
        EXPECT_EQ(theTelCatalogue.Count(), g.second ? 243 : 190);
        EXPECT_EQ(RideListName(doc, *doc.m_rideRecords[0]),
                  g.second ? "Rattler - Mine Train Coaster" : "Rattler - Mine Train Roller Coaster");
        EXPECT_EQ(RideListName(doc, *doc.m_rideRecords[1]), "Inverted Roller Coaster 1");

        // A failed open leaves nothing of the park behind, records and circuits included.
        boxes.Clear();
        EXPECT_FALSE(doc.OnOpenDocument(file.Path() + ".missing"));
        EXPECT_TRUE(doc.m_rideRecords.empty());
        EXPECT_TRUE(doc.m_circuits.empty());
        ASSERT_TRUE(doc.OnOpenDocument(file.Path()));
        EXPECT_EQ(doc.m_circuits.size(), 1u);
        doc.DeleteContents();
        EXPECT_TRUE(doc.m_rideRecords.empty());
        EXPECT_TRUE(doc.m_circuits.empty());
    }
    theTelCatalogue.DeleteAll();
}

}  // namespace
