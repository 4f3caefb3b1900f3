// The project's demo parks, written by tools/mkdemopark and read by the tests that start the
// programs on them: a small second-game park and the first edition's first-game park, each with a
// mine train and an inverted coaster to ride.
#include "tests/support/DemoParks.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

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

}  // namespace

namespace fixture {

Bytes DemoPark() {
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

}  // namespace fixture

namespace {

// ---- The first-game demo park ----------------------------------------------------------------

constexpr int kGround1 = 2 * kGround;  // the same land height in first-game steps

struct Coaster1 {
    int slot, rideType, vehicle;
    const char* name;
    int nameString;
    int column, row;  // the oval's corner
    int trains, cars;
    uint8_t trackMain, trackAdditional, trackSupports, body, trim;
};

constexpr Coaster1 kCoasters1[] = {
    {0, 17, 29, "Demo Mine Train", 0, 40, 40, 1, 5, 24, 1, 20, 20, 1},
    {1, 3, 3, "Demo Inverted Coaster", 1, 40, 56, 1, 6, 7, 2, 10, 7, 2},
};

// The hill over the mine train's far straight: corner heights over the grid points rise by one
// step per ring towards a plateau two steps up over the straight's tiles.
int HillStep(int gx, int gy) {
    const Coaster1& c = kCoasters1[0];
    const int x0 = c.column + 3, x1 = c.column + 6, y0 = c.row + 5, y1 = c.row + 6;
    const int dx = gx < x0 ? x0 - gx : gx > x1 ? gx - x1 : 0;
    const int dy = gy < y0 ? y0 - gy : gy > y1 ? gy - y1 : 0;
    return std::max(0, 2 - std::max(dx, dy));
}

// A track piece of the oval, before the tile's surface when the ground above it is higher (so it
// runs underground), else after it.
void AddTrack(fixture::TileMap& map, int x, int y, const fixture::Element& e) {
    std::vector<fixture::Element>& tile = map.At(x, y);
    const bool under = !tile.empty() && tile.front().b[2] > e.b[2];
    tile.insert(under ? tile.begin() : tile.end(), e);
}

void LayCoaster1(fixture::Bytes& image, fixture::TileMap& map, const Coaster1& c) {
    for (const OvalPiece& p : kOval) {
        fixture::Element e = fixture::Track(kGround1 + 2 * p.rise, p.type, 0, c.slot, p.direction);
        if (p.chain)
            e.b[0] = static_cast<uint8_t>(e.b[0] | 0x80);
        e.b[1] = 0x0F;
        e.b[3] = static_cast<uint8_t>(kGround1 + 2 * p.rise + 8);
        AddTrack(map, c.column + p.column, c.row + p.row, e);
    }
    // The entrance beside the middle of the station, and a queue from it to the main path.
    const int ex = c.column + kOval[1].column;
    map.At(ex, c.row - 1).push_back(fixture::Entrance(kGround1, 0));
    for (int y = 37; y < c.row - 1; ++y)
        map.At(ex, y).push_back(fixture::Path(kGround1, 0, 0, 2 | 8, /*queue=*/true));

    fixture::Sv4Ride ride;
    ride.slot = c.slot;
    ride.rideType = c.rideType;
    ride.vehicle = c.vehicle;
    ride.stationX = c.column + kOval[0].column;
    ride.stationY = c.row + kOval[0].row;
    ride.stationHeight = kGround1;
    ride.stationLength = kStationTiles;
    ride.entranceX = ex;
    ride.entranceY = c.row - 1;
    ride.nameString = c.nameString;
    ride.number = c.slot + 1;
    ride.trains = c.trains;
    ride.cars = c.cars;
    ride.trackMain = c.trackMain;
    ride.trackAdditional = c.trackAdditional;
    ride.trackSupports = c.trackSupports;
    ride.body = c.body;
    ride.trim = c.trim;
    fixture::PutSv4Ride(image, ride);
    fixture::PutSv4UserString(image, c.nameString, c.name);
}

}  // namespace

namespace fixture {

Bytes FirstGameDemoPark() {
    fixture::Bytes image = fixture::Sv4Image();
    fixture::TileMap map(128, 128, kGround1);

    // The hill, one sloped surface per tile from its corners' grid points.
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            const int corners[4] = {kGround1 + 4 * HillStep(x, y), kGround1 + 4 * HillStep(x, y + 1),
                                    kGround1 + 4 * HillStep(x + 1, y + 1), kGround1 + 4 * HillStep(x + 1, y)};
            map.At(x, y) = {fixture::SlopedSurface(corners)};
        }
    }
    // The lake: its bed two steps down, its water one step below the land.
    for (int y = 42; y <= 50; ++y)
        for (int x = 62; x <= 70; ++x)
            map.At(x, y) = {fixture::Surface(kGround1 - 8, 0, (kGround1 - 4) / 4)};

    // The main path along row 36, rising to a raised stretch and back down between columns 72 and
    // 79; the queues join it from the south.
    auto path = [&](int x, int y, int h, int slope, int edges) { map.At(x, y).push_back(fixture::Path(h, 0, slope, edges)); };
    for (int x = 36; x <= 71; ++x)
        path(x, 36, kGround1, 0, (x > 36 ? 1 : 0) | 4 | (x == 44 ? 2 : 0));
    path(72, 36, kGround1, 6, 1 | 4);  // rising towards +x
    path(73, 36, kGround1 + 4, 6, 1 | 4);
    for (int x = 74; x <= 77; ++x)
        path(x, 36, kGround1 + 8, 0, 1 | 4);
    path(78, 36, kGround1 + 4, 4, 1 | 4);  // falling towards +x
    path(79, 36, kGround1, 4, 1);

    for (const Coaster1& c : kCoasters1)
        LayCoaster1(image, map, c);

    // Trees: one of each first-game kind, in a row west of the coasters and around the lake.
    constexpr int kTrees[] = {19, 25, 27, 28, 31, 32, 33, 37, 119, 131};
    for (int i = 0; i < 10; ++i) {
        map.At(34, 40 + 3 * i).push_back(fixture::SmallScenery(kGround1, kTrees[i], i & 3));
        map.At(60 + i, 52).push_back(fixture::SmallScenery(kGround1, kTrees[(i + 3) % 10], 0));
    }

    fixture::PutSv4Map(image, map);

    // Twenty guests on the main path; the last six are of kinds the first edition does not draw
    // (not a guest, outside the park, an unknown figure, states it skips).
    struct G {
        int kind, outside, mesh, state;
    };
    constexpr G kGuests[] = {
        {1, 0, 0, 0},  {1, 0, 16, 1}, {1, 0, 17, 2},  {1, 0, 18, 5},  {1, 0, 19, 6},  {1, 0, 21, 8},  {1, 0, 22, 10},
        {1, 0, 23, 13}, {1, 0, 24, 14}, {1, 0, 25, 15}, {1, 0, 26, 17}, {1, 0, 27, 0}, {1, 0, 28, 1}, {1, 0, 30, 2},
        {0, 0, 0, 0},  {1, 1, 0, 0},  {1, 0, 20, 0},  {1, 0, 31, 0},  {1, 0, 0, 3},   {1, 0, 0, 4},
    };
    for (int i = 0; i < 20; ++i) {
        fixture::Sv4Guest g;
        g.kind = kGuests[i].kind;
        g.outside = kGuests[i].outside;
        g.mesh = kGuests[i].mesh;
        g.state = kGuests[i].state;
        g.x = 32 * (38 + 2 * i) + 16;
        g.y = 32 * 36 + 8 + (i % 3) * 8;
        g.z = 4 * kGround1;
        g.direction = (8 * i) % 32;
        fixture::PutSv4Guest(image, i, g);
    }
    return fixture::WriteSv4(image, {fixture::Edition::First});
}

}  // namespace fixture
