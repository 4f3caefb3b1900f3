#pragma once
// Writes park files for tests and the demo park, from images that the caller composes. It shares no
// code with the park reader: every encoding, checksum and scrambling step is written here from the
// file format's own rules, and its known answers are checked against hand-computed values.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fixture {

using Bytes = std::vector<uint8_t>;

// ---- Encodings and checksums -----------------------------------------------------------------

// Run-length: repeats of 2 to 129 bytes as (1 - count, byte), everything else as literal runs of 1
// to 128 bytes (count - 1, bytes...).
Bytes RunLengthEncode(std::span<const uint8_t> data);
// Copy tokens (0xFF then a literal byte, or a copy of 1 to 8 bytes from 1 to 32 bytes back), then
// run-length encoded: the second game's encoding 2.
Bytes CopyTokenEncode(std::span<const uint8_t> data);
// The tokens alone, before the run-length layer.
Bytes CopyTokens(std::span<const uint8_t> data);
// Byte i rotated left by 1, 3, 5, 7 for i mod 4 = 0..3: the second game's encoding 3.
Bytes RotateEncode(std::span<const uint8_t> data);
// One chunk: encoding byte, 32-bit length, the data encoded with that encoding (0 to 3).
Bytes Chunk(int encoding, std::span<const uint8_t> data);
// A chunk header with the given length and the payload as it stands (for damaged chunks).
Bytes RawChunk(int encoding, std::span<const uint8_t> payload, uint32_t length);

// Whole-file checksums of the body (the file without its last 4 bytes).
uint32_t Sv4FileChecksum(std::span<const uint8_t> body);
uint32_t Sv6FileChecksum(std::span<const uint8_t> body);
// The inner checksum of a first-game image of editions 1 and 2 (over its first 0x1f8508 bytes).
uint32_t Sv4InnerChecksum(std::span<const uint8_t> bytes);

void AppendU32(Bytes& out, uint32_t v);
void PutU16(Bytes& out, size_t offset, uint16_t v);
void PutU32(Bytes& out, size_t offset, uint32_t v);

// ---- Map elements ----------------------------------------------------------------------------

struct Element {
    uint8_t b[8] = {};
};

Element Surface(int height, int terrainStyle = 0, int waterLevel = 0, int corners = 0);
Element Path(int height, int pathType, int slope = 0, int edges = 0x0F, bool queue = false);
Element Track(int height, int trackType, int sequence = 0, int ride = 0, int direction = 0);
Element SmallScenery(int height, int object, int direction = 0);
Element Wall(int height, int object, int direction = 0);
Element Entrance(int height, int kind);

// A map of tiles, each a list of elements; every tile starts as one flat surface at height 8 (first
// game) or 4 (second game, whose steps are twice as high). Serialised tile after tile, row after
// row, the last element of each tile flagged.
class TileMap {
public:
    TileMap(int width, int rows, int surfaceHeight);
    std::vector<Element>& At(int x, int y) { return m_tiles[static_cast<size_t>(y) * m_width + x]; }
    int Width() const { return m_width; }
    int Rows() const { return m_rows; }
    Bytes Serialise() const;
    size_t ElementCount() const;

private:
    int m_width;
    int m_rows;
    std::vector<std::vector<Element>> m_tiles;
};

// ---- First-game parks ------------------------------------------------------------------------

constexpr size_t kSv4ImageSize = 0x1f850c;
constexpr size_t kSv4ElementsOffset = 0x10;
constexpr size_t kSv4RideRecords = 0x1a38a0;
constexpr size_t kSv4InnerChecksumOffset = 0x1f8508;
constexpr uint8_t kScenarioXor = 0x9C;

// A zero image with 128 x 128 flat tiles.
Bytes Sv4Image();
// Writes map into the image's element area (128 x 128 tiles).
void PutSv4Map(Bytes& image, const TileMap& map);

// What a first-game image holds besides its map (image offsets).
constexpr size_t kSv4RideRecordBytes = 608;
constexpr size_t kSv4UserStrings = 0x19b89c;  // 1024 strings of 32 bytes
constexpr size_t kSv4UserStringBytes = 32;
constexpr size_t kSv4Guests = 0x60014;        // 5000 records of 256 bytes
constexpr size_t kSv4GuestBytes = 256;
constexpr int kSv4GuestSlots = 5000;

// A first-game ride record with one or more stations.
struct Sv4Ride {
    int slot = 0;
    int rideType = 17;  // 3 inverted roller coaster, 17 mine train
    int vehicle = 29;   // vehicle type: 3 inverted, 29 mine train, 80 inverted coaster
    int mode = 0;       // operating mode: 0 normal (a closed circuit)
    int stations = 1;
    int stationX = 0xFF, stationY = 0xFF;  // station 0's start tile
    int stationHeight = 0;                 // station 0's height, in stored steps
    int stationLength = 0;
    int entranceX = 0xFF, entranceY = 0xFF;  // station 0's entrance tile
    int nameString = -1;  // the user string of a custom name; -1 names the ride by its number
    int number = 1;
    int trains = 1, cars = 4;
    // The track colours of every colour scheme: both the original edition's one field per track
    // part (bytes 0x1e to 0x20) and the later editions' per-scheme fields.
    uint8_t trackMain = 0, trackAdditional = 0, trackSupports = 0;
    uint8_t body = 0, trim = 0;  // every car's colours
};
void PutSv4Ride(Bytes& image, const Sv4Ride& ride);
// User string index (0 to 1023): text cut at 31 characters, zero-terminated.
void PutSv4UserString(Bytes& image, int index, const std::string& text);

// One guest record (kind 1 is a guest). Positions in the game's units: 32 to a tile, heights 4 to a
// stored height step.
struct Sv4Guest {
    int kind = 1;
    int x = 0, y = 0, z = 0;
    int direction = 0;  // 0 to 31
    int state = 0;
    int mesh = 0;       // 16 holds a balloon
    int outside = 0;    // byte 0x2e: not 0 for a guest who is not in the park
};
void PutSv4Guest(Bytes& image, int index, const Sv4Guest& guest);

// The surface of a tile whose four corners (0 top-left, 1 bottom-left, 2 bottom-right, 3 top-right)
// lie at these heights, in stored steps: base the lowest, a corner 4 above it raised, 8 above it the
// steep corner. Corners more than 8 apart cannot be stored and are cut.
Element SlopedSurface(const int corners[4], int terrainStyle = 0, int waterLevel = 0);

// Which edition the whole-file checksum names: 0, 1 or 2, or none (a difference of 0).
enum class Edition { First = 0, Second = 1, Third = 2, Unnamed = 3 };

struct Sv4File {
    Edition edition = Edition::First;
    bool scenario = false;           // ".sc4": the opposite sign; editions 1 and 2 are scrambled
    bool innerChecksum = true;       // store the right inner checksum (editions 1 and 2)
    bool innerChecksumForUnnamed = false;  // also for Edition::Unnamed
};

// Scrambles an image the way first-game scenarios of editions 1 and 2 store it.
void ScrambleSv4(Bytes& image);
// The file: image (inner checksum stored as asked, then scrambled for scenarios), one run-length
// stream, the whole-file checksum with the edition's difference.
Bytes WriteSv4(Bytes image, const Sv4File& options);

// ---- Second-game parks -----------------------------------------------------------------------

constexpr size_t kSv6ObjectListSize = 0x2d10;
constexpr size_t kSv6ParkDataSize = 0x2e837c;
constexpr size_t kSv6ParkDataOffset = 0x2d48;  // where chunk 6 lands in the image
constexpr size_t kSv6MapSizeOffset = 0x2751c4;
constexpr int kSv6RideVehicleSlot0 = 0;    // object list index of ride-vehicle slot 0
constexpr int kSv6FootpathSlot0 = 668;     // object list index of footpath slot 0 (image 0x29e0)

struct PackedObject {
    Bytes entry = Bytes(16, 0);
    int encoding = 0;
    Bytes data;
};

struct Sv6Park {
    Sv6Park();  // empty object list (every entry 0xFF), map size 0, no elements

    Bytes header = Bytes(32, 0);
    std::vector<PackedObject> packed;
    Bytes objectList;
    Bytes chunk4 = Bytes(16, 0);
    Bytes elements;
    Bytes parkData;
    int headerEncoding = 3;
    int objectEncoding = 3;
    int chunk4Encoding = 2;
    int elementEncoding = 2;
    int parkEncoding = 2;

    // An object entry: flags, an 8-character name padded with blanks, a checksum.
    void SetObject(int index, const std::string& name, uint32_t flags = 0, uint32_t checksum = 0);
    void SetMapSize(int size);
    // The elements of map, which must be 256 tiles wide.
    void SetMap(const TileMap& map);
};

// A second-game map of size rows, stored 256 tiles wide.
TileMap Sv6Map(int size);

// The file, with the packed count written into the header and the whole-file checksum appended.
Bytes WriteSv6(const Sv6Park& park);
// Chunk bytes with a correct second-game checksum appended.
Bytes WithSv6Checksum(Bytes body);
// Recomputes the trailing checksum of a whole file in place.
void FixSv6Checksum(Bytes& file);
void FixSv4Checksum(Bytes& file, Edition edition, bool scenario);

// Writes bytes to path; false on failure.
bool WriteFile(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace fixture
