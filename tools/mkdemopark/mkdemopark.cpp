// mkdemopark OUT.sv6: writes the project's demo park, a small second-game park of flat grass with a
// few footpaths around an open field, and in the field two complete coasters to ride: a mine train and
// an inverted coaster, each a lift-and-drop oval with a three-tile station.
#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/support/ParkWriter.h"

namespace {

constexpr int kMapSize = 40;
constexpr int kGround = 14;  // land height in stored steps

// Where the park image keeps the ride records and the custom-name strings (image offsets; chunk 6
// lands at kSv6ParkDataOffset).
constexpr size_t kRideRecords = 0x27f288;
constexpr size_t kRideRecordBytes = 608;
constexpr size_t kUserStrings = 0x27e824 - 941 * 32;
constexpr size_t kUserStringBytes = 32;

// Track piece types used by the ovals.
enum Piece : int {
    kFlat = 0,
    kEndStation = 1,
    kBeginStation = 2,
    kMiddleStation = 3,
    kUp25 = 4,
    kFlatToUp25 = 6,
    kUp25ToFlat = 9,
    kDown25 = 10,
    kFlatToDown25 = 12,
    kDown25ToFlat = 15,
    kLeftQuarterTurn5 = 16,
};

// One piece of an oval, by its first tile relative to the oval's corner, its direction and its
// stored height above the ground (descending pieces are stored at their lower end).
struct OvalPiece {
    int type, column, row, direction, rise;
    bool chain;
};
// Station heading +x on the near row, a chain-lift climb of one step, a left turn round onto the
// far row, the drop back to the ground, flats, and a left turn back into the station.
constexpr OvalPiece kOval[] = {
    {kBeginStation, 3, 0, 2, 0, false},
    {kMiddleStation, 4, 0, 2, 0, false},
    {kEndStation, 5, 0, 2, 0, false},
    {kFlatToUp25, 6, 0, 2, 0, true},
    {kUp25, 7, 0, 2, 1, true},
    {kUp25ToFlat, 8, 0, 2, 3, true},
    {kLeftQuarterTurn5, 9, 0, 2, 4, false},
    {kLeftQuarterTurn5, 11, 3, 1, 4, false},
    {kFlatToDown25, 8, 5, 0, 3, false},
    {kDown25, 7, 5, 0, 1, false},
    {kDown25ToFlat, 6, 5, 0, 0, false},
    {kFlat, 5, 5, 0, 0, false},
    {kFlat, 4, 5, 0, 0, false},
    {kFlat, 3, 5, 0, 0, false},
    {kLeftQuarterTurn5, 2, 5, 0, 0, false},
    {kLeftQuarterTurn5, 0, 2, 3, 0, false},
};
constexpr int kStationTiles = 3;

struct Coaster {
    int slot;
    int rideType;
    int vehicleSlot;        // ride-vehicle object slot
    const char* vehicle;    // its object name
    const char* name;       // custom name, kept in user string `nameString`
    int nameString;
    int column, row;        // the oval's corner
    int trains, cars;
    uint8_t trackMain, trackAdditional, trackSupports;
    uint8_t body, trim;
};

constexpr Coaster kCoasters[] = {
    {0, 17, 0, "AMT1", "Demo Mine Train", 0, 12, 12, 1, 5, 24, 1, 20, 20, 1},
    {1, 3, 1, "NEMT", "Demo Inverted Coaster", 1, 12, 22, 1, 6, 7, 2, 10, 7, 2},
};

void Put(fixture::Bytes& parkData, size_t imageOffset, uint8_t v) { parkData[imageOffset - fixture::kSv6ParkDataOffset] = v; }

void LayCoaster(fixture::Sv6Park& park, fixture::TileMap& map, const Coaster& c) {
    for (const OvalPiece& p : kOval) {
        fixture::Element e = fixture::Track(kGround + p.rise, p.type, 0, c.slot, p.direction);
        if (p.chain)
            e.b[0] = static_cast<uint8_t>(e.b[0] | 0x80);
        e.b[1] = 0x0F;  // the piece fills all four quarters of its tile
        e.b[3] = static_cast<uint8_t>(kGround + p.rise + 4);
        map.At(c.column + p.column, c.row + p.row).push_back(e);
    }

    park.SetObject(fixture::kSv6RideVehicleSlot0 + c.vehicleSlot, c.vehicle);

    const size_t r = kRideRecords + kRideRecordBytes * static_cast<size_t>(c.slot);
    auto put = [&](size_t field, unsigned v) { Put(park.parkData, r + field, static_cast<uint8_t>(v)); };
    put(0, static_cast<unsigned>(c.rideType));
    put(1, static_cast<unsigned>(c.vehicleSlot));
    put(4, 0);  // continuous circuit
    put(5, 0);  // one colour for the whole train
    for (int i = 0; i < 32; i += 2) {
        put(6 + static_cast<size_t>(i), c.body);
        put(7 + static_cast<size_t>(i), c.trim);
    }
    put(0x4a, static_cast<unsigned>(c.nameString & 0xFF));
    put(0x4b, 0x80 | static_cast<unsigned>((c.nameString >> 8) & 0x03));
    put(0x4e, static_cast<unsigned>(c.slot + 1));  // ride number
    for (int s = 0; s < 4; ++s) {
        put(0x52 + 2 * static_cast<size_t>(s), 0xFF);
        put(0x53 + 2 * static_cast<size_t>(s), 0xFF);
        put(0x6a + 2 * static_cast<size_t>(s), 0xFF);
        put(0x6b + 2 * static_cast<size_t>(s), 0xFF);
        put(0x72 + 2 * static_cast<size_t>(s), 0xFF);
        put(0x73 + 2 * static_cast<size_t>(s), 0xFF);
    }
    put(0x52, static_cast<unsigned>(c.column + kOval[0].column));
    put(0x53, static_cast<unsigned>(c.row + kOval[0].row));
    put(0x5a, kGround);
    put(0x5e, kStationTiles);
    put(0xc7, 1);
    put(0xc8, static_cast<unsigned>(c.trains));
    put(0xc9, static_cast<unsigned>(c.cars));
    put(0xce, 10);
    for (int s = 0; s < 4; ++s) {
        put(0x1bc + static_cast<size_t>(s), c.trackMain);
        put(0x1c0 + static_cast<size_t>(s), c.trackAdditional);
        put(0x1c4 + static_cast<size_t>(s), c.trackSupports);
    }
    put(0x1cd, 5);  // lift speed, mph

    const std::string name(c.name);
    const size_t text = kUserStrings + kUserStringBytes * static_cast<size_t>(c.nameString);
    for (size_t i = 0; i < name.size() && i + 1 < kUserStringBytes; ++i)
        Put(park.parkData, text + i, static_cast<uint8_t>(name[i]));
}

fixture::Bytes DemoPark() {
    fixture::Sv6Park park;
    fixture::TileMap map = fixture::Sv6Map(kMapSize);
    for (int y = 0; y < map.Rows(); ++y)
        for (int x = 0; x < map.Width(); ++x)
            map.At(x, y) = {fixture::Surface(kGround)};

    // Footpath slot 0 is tarmac; a path runs along row 4 from the entrance side and turns up column 4
    // and column 35, framing the field between them.
    park.SetObject(fixture::kSv6FootpathSlot0, "TARMAC");
    auto path = [&](int x, int y, int edges) { map.At(x, y).push_back(fixture::Path(kGround, 0, 0, edges)); };
    for (int x = 4; x <= 35; ++x)
        path(x, 4, (x > 4 ? 1 : 0) | (x < 35 ? 4 : 0) | (x == 4 || x == 35 ? 2 : 0));
    for (int y = 5; y <= 35; ++y) {
        path(4, y, 8 | (y < 35 ? 2 : 0));
        path(35, y, 8 | (y < 35 ? 2 : 0));
    }
    for (const Coaster& c : kCoasters)
        LayCoaster(park, map, c);
    park.SetMap(map);
    park.SetMapSize(kMapSize);
    return fixture::WriteSv6(park);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.sv6\n", argv[0]);
        return 2;
    }
    if (!fixture::WriteFile(argv[1], DemoPark())) {
        std::fprintf(stderr, "mkdemopark: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
