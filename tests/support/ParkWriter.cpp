/*
 * Builds park files of two formats in memory for tests. Small helpers pack a map item into 8
 * bytes, a TileMap gathers them by tile and flattens them, and the Put functions set fields in a
 * byte image. For a first-game park the caller finishes one flat image, then WriteSv4 adds the
 * checksums and turns it into a single run-length stream. For a second-game park Sv6Park holds the
 * parts separately and WriteSv6 encodes each as its own chunk before summing the file. No state is
 * kept between calls: everything lives in the buffers and objects passed in.
 */
#include "tests/support/ParkWriter.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace fixture {
namespace {

// n must be 1 to 31, since a shift by 32 is undefined for n = 0.
uint32_t Rotl(uint32_t v, int n) {
    return (v << n) | (v >> (32 - n));
}

// v is widened to int before the shift, so the bits pushed above bit 7 survive until the cast
// drops them: 0x81 rotated by 1 gives 0x03. n is 1 to 7 here.
uint8_t Rotl8(uint8_t v, int n) {
    return static_cast<uint8_t>((v << n) | (v >> (8 - n)));
}

// Differences of the whole-file checksum by which the first game's editions mark saved parks.
constexpr int32_t kEditionDifference[3] = {108156, 110001, 120001};

}  // namespace

// Greedy, left to right. Bytes 5 5 5 7 8 become FE 05 (1 - 3 = -2) and then 01 07 08, a literal
// run of two. Empty input gives empty output.
Bytes RunLengthEncode(std::span<const uint8_t> data) {
    Bytes out;
    size_t i = 0;
    const size_t n = data.size();
    while (i < n) {
        size_t run = 1;
        // The cap of 129 keeps 1 - run within a signed byte: 129 gives -128, stored as 0x80. A run
        // of 130 leaves its last byte to the next pass.
        while (i + run < n && run < 129 && data[i + run] == data[i])
            ++run;
        if (run >= 2) {
            out.push_back(static_cast<uint8_t>(static_cast<int8_t>(1 - static_cast<int>(run))));
            out.push_back(data[i]);
            i += run;
            continue;
        }
        // A literal run up to the next pair of equal bytes.
        size_t len = 1;
        // Byte i is known to differ from the next one, so len can start at 1. The cap of 128 keeps
        // the control byte at 0x7F or less, apart from the repeat codes 0x80 to 0xFF.
        while (i + len < n && len < 128 && !(i + len + 1 < n && data[i + len] == data[i + len + 1]))
            ++len;
        out.push_back(static_cast<uint8_t>(len - 1));
        out.insert(out.end(), data.begin() + static_cast<long>(i), data.begin() + static_cast<long>(i + len));
        i += len;
    }
    return out;
}

Bytes CopyTokens(std::span<const uint8_t> data) {
    Bytes tokens;
    const size_t n = data.size();
    size_t i = 0;
    while (i < n) {
        // Long runs of one byte are the bulk of a park: copy 7 from 1 back without searching.
        if (i >= 1 && i + 7 <= n && std::all_of(data.begin() + static_cast<long>(i), data.begin() + static_cast<long>(i + 7),
                                                [&](uint8_t b) { return b == data[i - 1]; })) {
            // 0xFE is the ordinary token for back 1 and length 7: (32 - 1) << 3 is 0xF8, and 7 - 1
            // fills the low three bits.
            tokens.push_back(0xFE);
            i += 7;
            continue;
        }
        size_t bestLen = 0, bestBack = 0;
        for (size_t back = 1; back <= 32 && back <= i; ++back) {
            // back 1 with 8 bytes would be token 0xFF, the literal marker.
            const size_t maxLen = std::min<size_t>(back == 1 ? 7 : 8, n - i);
            size_t len = 0;
            // The source may run on into the bytes being matched. That is valid because a copy
            // made byte by byte has already produced them, so A B A B A B becomes two literals and
            // one copy of 4 from 2 back, token 0xF3.
            while (len < maxLen && data[i - back + len] == data[i + len])
                ++len;
            // Only a strictly longer match replaces the best, so the nearest of equal matches
            // wins.
            if (len > bestLen) {
                bestLen = len;
                bestBack = back;
                if (len == 8)
                    break;
            }
        }
        // A match of a single byte is written as a literal. The same branch serves the first byte,
        // which has nothing before it to copy.
        if (bestLen >= 2) {
            tokens.push_back(static_cast<uint8_t>(((32 - bestBack) << 3) | (bestLen - 1)));
            i += bestLen;
        } else {
            tokens.push_back(0xFF);
            tokens.push_back(data[i]);
            ++i;
        }
    }
    return tokens;
}

Bytes CopyTokenEncode(std::span<const uint8_t> data) {
    return RunLengthEncode(CopyTokens(data));
}

Bytes RotateEncode(std::span<const uint8_t> data) {
    static constexpr int kShift[4] = {1, 3, 5, 7};
    Bytes out(data.size());
    for (size_t i = 0; i < data.size(); ++i)
        out[i] = Rotl8(data[i], kShift[i & 3]);
    return out;
}

// The length is taken as given and not compared with the payload, so the two may disagree on
// purpose.
Bytes RawChunk(int encoding, std::span<const uint8_t> payload, uint32_t length) {
    Bytes out;
    out.push_back(static_cast<uint8_t>(encoding));
    AppendU32(out, length);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

Bytes Chunk(int encoding, std::span<const uint8_t> data) {
    Bytes payload;
    switch (encoding) {
    case 0:
        payload.assign(data.begin(), data.end());
        break;
    case 1:
        payload = RunLengthEncode(data);
        break;
    case 2:
        payload = CopyTokenEncode(data);
        break;
    case 3:
        payload = RotateEncode(data);
        break;
    default:
        throw std::invalid_argument("chunk encoding");
    }
    // The length field counts the encoded bytes, not the bytes they decode to.
    return RawChunk(encoding, payload, static_cast<uint32_t>(payload.size()));
}

// Each byte is added to the low 8 bits only and the carry is dropped, then the whole word turns,
// so byte order matters. For FF 10 the sum goes 0xFF, 0x7F8, then 0x708 (F8 + 10 keeps 08), and
// ends as 0x3840.
uint32_t Sv4FileChecksum(std::span<const uint8_t> body) {
    uint32_t sum = 0;
    for (uint8_t b : body) {
        sum = (sum & 0xFFFFFF00u) | ((sum + b) & 0xFFu);
        sum = Rotl(sum, 3);
    }
    return sum;
}

// A plain sum modulo 2^32, which does not depend on byte order.
uint32_t Sv6FileChecksum(std::span<const uint8_t> body) {
    uint32_t sum = 0;
    for (uint8_t b : body)
        sum += b;
    return sum;
}

// Unlike the whole-file sum, this one starts at 0x31 and rotates before it adds. A single byte 01
// gives 0x31 << 13 = 0x62000, then 0x62001.
uint32_t Sv4InnerChecksum(std::span<const uint8_t> bytes) {
    uint32_t v = 0x31;
    for (uint8_t b : bytes) {
        v = Rotl(v, 13);
        v = (v & 0xFFFFFF00u) | ((v + b) & 0xFFu);
    }
    return v;
}

// Low byte first, whatever the byte order of the host.
void AppendU32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Overwrites in place and never grows the buffer; at() throws std::out_of_range when the field
// does not fit.
void PutU16(Bytes& out, size_t offset, uint16_t v) {
    out.at(offset) = static_cast<uint8_t>(v);
    out.at(offset + 1) = static_cast<uint8_t>(v >> 8);
}

void PutU32(Bytes& out, size_t offset, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.at(offset + i) = static_cast<uint8_t>(v >> (8 * i));
}

// ---- Map elements ----------------------------------------------------------------------------

namespace {

// Byte 0 holds the type in bits 2 to 5 and the direction in bits 0 and 1, so type 3 with direction
// 1 gives 0x0D. Byte 3 is set two steps above the height for every kind. Byte 1 stays 0 until
// Serialise flags it.
Element Make(int type, int height, int direction) {
    Element e;
    e.b[0] = static_cast<uint8_t>(((type & 0x0F) << 2) | (direction & 3));
    e.b[2] = static_cast<uint8_t>(height);
    e.b[3] = static_cast<uint8_t>(height + 2);
    return e;
}

}  // namespace

// The terrain style is split: its low three bits go to the top of byte 5 and its fourth bit to bit
// 0 of byte 0, which is free because a surface has direction 0. Style 9 with water level 3 gives 1
// in byte 0 and 0x23 in byte 5.
Element Surface(int height, int terrainStyle, int waterLevel, int corners) {
    Element e = Make(0, height, 0);
    e.b[0] = static_cast<uint8_t>(e.b[0] | ((terrainStyle >> 3) & 1));
    e.b[4] = static_cast<uint8_t>(corners & 0x1F);
    e.b[5] = static_cast<uint8_t>((waterLevel & 0x1F) | ((terrainStyle & 7) << 5));
    return e;
}

// A path has no direction of its own; the queue flag takes the lowest direction bit.
Element Path(int height, int pathType, int slope, int edges, bool queue) {
    Element e = Make(1, height, queue ? 1 : 0);
    e.b[4] = static_cast<uint8_t>(((pathType & 0x0F) << 4) | (slope & 7));
    e.b[6] = static_cast<uint8_t>(edges);
    return e;
}

Element Track(int height, int trackType, int sequence, int ride, int direction) {
    Element e = Make(2, height, direction);
    e.b[4] = static_cast<uint8_t>(trackType);
    e.b[5] = static_cast<uint8_t>(sequence & 0x0F);
    e.b[7] = static_cast<uint8_t>(ride);
    return e;
}

Element SmallScenery(int height, int object, int direction) {
    Element e = Make(3, height, direction);
    e.b[4] = static_cast<uint8_t>(object);
    return e;
}

Element Wall(int height, int object, int direction) {
    Element e = Make(5, height, direction);
    e.b[4] = static_cast<uint8_t>(object & 0x7F);
    return e;
}

Element Entrance(int height, int kind) {
    Element e = Make(4, height, 0);
    e.b[4] = static_cast<uint8_t>(kind);
    return e;
}

TileMap::TileMap(int width, int rows, int surfaceHeight)
    : m_width(width), m_rows(rows),
      m_tiles(static_cast<size_t>(width) * rows, std::vector<Element>{Surface(surfaceHeight)}) {}

// The flag is set on a copy, so tiles can still be added to and serialised again. It is the only
// mark between tiles in the output, so each tile needs at least one element.
Bytes TileMap::Serialise() const {
    Bytes out;
    out.reserve(ElementCount() * 8);
    for (const auto& tile : m_tiles) {
        for (size_t i = 0; i < tile.size(); ++i) {
            Element e = tile[i];
            // Clearing the bit on the other elements matters too: one left set in the middle of a
            // tile would end that tile early.
            e.b[1] = static_cast<uint8_t>(i + 1 == tile.size() ? (e.b[1] | 0x80) : (e.b[1] & 0x7F));
            out.insert(out.end(), e.b, e.b + 8);
        }
    }
    return out;
}

size_t TileMap::ElementCount() const {
    size_t n = 0;
    for (const auto& tile : m_tiles)
        n += tile.size();
    return n;
}

// ---- First-game parks ------------------------------------------------------------------------

Bytes Sv4Image() {
    Bytes image(kSv4ImageSize, 0);
    PutSv4Map(image, TileMap(128, 128, 8));
    return image;
}

// The area holds 0x60000 / 8 = 49152 elements, and a larger map throws before the image is
// touched. The image must already have its full size, because the fill and copy are not
// bounds-checked.
void PutSv4Map(Bytes& image, const TileMap& map) {
    const Bytes elements = map.Serialise();
    if (elements.size() > 0x60000)
        throw std::length_error("first-game element area");
    // Zeroes what an earlier, longer map left behind the new one.
    std::fill(image.begin() + kSv4ElementsOffset, image.begin() + kSv4ElementsOffset + 0x60000, 0);
    std::copy(elements.begin(), elements.end(), image.begin() + kSv4ElementsOffset);
}

// Bytes 00 00 02 00 form the word 0x20000, which turns right by 9 to 0x100; its second byte 01
// turns left by 3 to 08, and the XOR leaves 9C 94 9C 9C. The image must reach at least 0x1f8354.
void ScrambleSv4(Bytes& image) {
    // The reader XORs every byte, then per word rotates the second byte right by 3 and the word left
    // by 9; this undoes those steps in the opposite order.
    for (size_t i = 0x60018; i + 4 <= 0x1f8354; i += 4) {
        uint32_t w = image[i] | (image[i + 1] << 8) | (image[i + 2] << 16) | (static_cast<uint32_t>(image[i + 3]) << 24);
        w = (w >> 9) | (w << 23);
        const uint8_t b1 = Rotl8(static_cast<uint8_t>(w >> 8), 3);
        w = (w & 0xFFFF00FFu) | (static_cast<uint32_t>(b1) << 8);
        PutU32(image, i, w);
    }
    for (size_t i = 0x60018; i < 0x1f8354; ++i)
        image[i] ^= kScenarioXor;
}

// The last 4 bytes are a slot to be overwritten and are left out of the sum, so the file must
// already have them.
void FixSv4Checksum(Bytes& file, Edition edition, bool scenario) {
    const std::span<const uint8_t> body(file.data(), file.size() - 4);
    uint32_t stored = Sv4FileChecksum(body);
    // Unnamed has no entry in the table, and its plain sum gives the reader a difference of 0.
    if (edition != Edition::Unnamed) {
        const uint32_t d = static_cast<uint32_t>(kEditionDifference[static_cast<int>(edition)]);
        // The reader takes computed - stored: -d for a saved park, +d for a scenario.
        stored = scenario ? stored - d : stored + d;
    }
    PutU32(file, file.size() - 4, stored);
}

// The order is fixed: the inner checksum covers the plain image, so it comes before scrambling,
// and the file checksum covers the encoded stream, so it comes last. The image is a copy, padded
// with zeros or cut to size. The inner checksum lies beyond the scrambled range and is stored
// plain.
Bytes WriteSv4(Bytes image, const Sv4File& options) {
    image.resize(kSv4ImageSize, 0);
    const bool laterEdition = options.edition == Edition::Second || options.edition == Edition::Third;
    if (options.innerChecksum && (laterEdition || options.innerChecksumForUnnamed))
        PutU32(image, kSv4InnerChecksumOffset,
               Sv4InnerChecksum(std::span<const uint8_t>(image.data(), kSv4InnerChecksumOffset)));
    if (options.scenario && laterEdition)
        ScrambleSv4(image);
    Bytes file = RunLengthEncode(image);
    // Makes room for the checksum that the next call writes.
    AppendU32(file, 0);
    FixSv4Checksum(file, options.edition, options.scenario);
    return file;
}

// ---- Second-game parks -----------------------------------------------------------------------

Sv6Park::Sv6Park() : objectList(kSv6ObjectListSize, 0xFF), parkData(kSv6ParkDataSize, 0) {}

// The list has 0x2d10 / 16 = 721 entries, so an index above 720 throws. Longer names are cut at 8
// characters.
void Sv6Park::SetObject(int index, const std::string& name, uint32_t flags, uint32_t checksum) {
    const size_t at = static_cast<size_t>(index) * 16;
    PutU32(objectList, at, flags);
    for (size_t i = 0; i < 8; ++i)
        objectList.at(at + 4 + i) = static_cast<uint8_t>(i < name.size() ? name[i] : ' ');
    PutU32(objectList, at + 12, checksum);
}

void Sv6Park::SetMapSize(int size) {
    // The constant is an offset in the whole image, while parkData starts at kSv6ParkDataOffset
    // within it, hence the subtraction.
    PutU16(parkData, kSv6MapSizeOffset - kSv6ParkDataOffset, static_cast<uint16_t>(size));
}

// Replaces the elements only; the map size is a separate field, set by SetMapSize.
void Sv6Park::SetMap(const TileMap& map) {
    if (map.Width() != 256)
        throw std::invalid_argument("a second-game map is stored 256 tiles wide");
    elements = map.Serialise();
}

TileMap Sv6Map(int size) {
    return TileMap(256, size, 4);
}

Bytes WithSv6Checksum(Bytes body) {
    AppendU32(body, Sv6FileChecksum(body));
    return body;
}

void FixSv6Checksum(Bytes& file) {
    PutU32(file, file.size() - 4, Sv6FileChecksum(std::span<const uint8_t>(file.data(), file.size() - 4)));
}

// The header is copied so that the count can be written without changing the park. It goes in
// bytes 2 and 3, so the header needs at least 4 bytes and the count is kept to 16 bits. An
// encoding outside 0 to 3 throws from Chunk.
Bytes WriteSv6(const Sv6Park& park) {
    Bytes header = park.header;
    PutU16(header, 2, static_cast<uint16_t>(park.packed.size()));
    Bytes file = Chunk(park.headerEncoding, header);
    for (const PackedObject& object : park.packed) {
        // The 16-byte entry goes in raw, with no chunk header; only the object's data is a chunk.
        file.insert(file.end(), object.entry.begin(), object.entry.end());
        const Bytes chunk = Chunk(object.encoding, object.data);
        file.insert(file.end(), chunk.begin(), chunk.end());
    }
    // Chunks carry no name or number, so their place in the file alone tells them apart and this
    // order must stay. The pairs hold pointers to avoid copying the large buffers.
    for (const auto& [encoding, data] : {std::pair{park.objectEncoding, &park.objectList},
                                          std::pair{park.chunk4Encoding, &park.chunk4},
                                          std::pair{park.elementEncoding, &park.elements},
                                          std::pair{park.parkEncoding, &park.parkData}}) {
        const Bytes chunk = Chunk(encoding, *data);
        file.insert(file.end(), chunk.begin(), chunk.end());
    }
    return WithSv6Checksum(std::move(file));
}

bool WriteFile(const std::string& path, std::span<const uint8_t> bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write, and its result
    // counts because buffered bytes may fail only then. A failed write can leave a partial file.
    return std::fclose(f) == 0 && ok;
}

}  // namespace fixture

namespace fixture {

// Only the fields named here are written; the rest of the record keeps what the image held. Slot 1
// starts at 0x1a38a0 + 0x260 = 0x1a3b00. Values are cut to their low byte.
void PutSv4Ride(Bytes& image, const Sv4Ride& r) {
    const size_t base = kSv4RideRecords + kSv4RideRecordBytes * static_cast<size_t>(r.slot);
    auto put = [&](size_t field, int v) { image.at(base + field) = static_cast<uint8_t>(v); };
    put(0x00, r.rideType);
    put(0x01, r.vehicle);
    put(0x04, r.mode);
    put(0x05, 0);  // one colour for the whole train
    // The 16 pairs cover 0x06 to 0x25, which takes in the track colours and the name written
    // below, so this loop must run before them.
    for (size_t i = 0; i < 32; i += 2) {
        put(0x06 + i, r.body);
        put(0x07 + i, r.trim);
    }
    put(0x1e, r.trackMain);
    put(0x1f, r.trackAdditional);
    put(0x20, r.trackSupports);
    // The top bit marks a user string and the low ten bits are its index: string 5 is stored as
    // 0x8005, bytes 05 80. No custom name is stored as 0.
    const int name = r.nameString >= 0 ? 0x8000 | (r.nameString & 0x3ff) : 0;
    put(0x22, name & 0xFF);
    put(0x23, name >> 8);
    put(0x26, r.number);
    // 0xFF in both bytes marks a position as unset for all four stations; station 0 is then filled
    // in below, so the order matters.
    for (size_t s = 0; s < 4; ++s) {
        put(0x2a + 2 * s, 0xFF);
        put(0x2b + 2 * s, 0xFF);
        put(0x42 + 2 * s, 0xFF);
        put(0x43 + 2 * s, 0xFF);
        put(0x4a + 2 * s, 0xFF);
        put(0x4b + 2 * s, 0xFF);
    }
    put(0x2a, r.stationX);
    put(0x2b, r.stationY);
    put(0x32, r.stationHeight);
    put(0x36, r.stationLength);
    put(0x42, r.entranceX);
    put(0x43, r.entranceY);
    put(0x77, r.stations);
    put(0x78, r.trains);
    put(0x79, r.cars);
    put(0x7e, 10);  // minimum wait, seconds
    for (size_t s = 0; s < 4; ++s) {
        put(0x16c + s, r.trackMain);
        put(0x170 + s, r.trackAdditional);
        put(0x174 + s, r.trackSupports);
    }
}

// All 32 bytes are written, so a shorter text leaves nothing of an earlier one, and the last byte
// is 0 however long the text is.
void PutSv4UserString(Bytes& image, int index, const std::string& text) {
    const size_t at = kSv4UserStrings + kSv4UserStringBytes * static_cast<size_t>(index);
    for (size_t i = 0; i < kSv4UserStringBytes; ++i)
        image.at(at + i) = i + 1 < kSv4UserStringBytes && i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
}

// Positions are stored as 16-bit two's complement, so -1 becomes 0xFFFF. Other bytes of the record
// stay as they were.
void PutSv4Guest(Bytes& image, int index, const Sv4Guest& g) {
    const size_t at = kSv4Guests + kSv4GuestBytes * static_cast<size_t>(index);
    image.at(at + 0x00) = static_cast<uint8_t>(g.kind);
    PutU16(image, at + 0x0e, static_cast<uint16_t>(g.x));
    PutU16(image, at + 0x10, static_cast<uint16_t>(g.y));
    PutU16(image, at + 0x12, static_cast<uint16_t>(g.z));
    image.at(at + 0x1e) = static_cast<uint8_t>(g.direction);
    image.at(at + 0x2b) = static_cast<uint8_t>(g.state);
    image.at(at + 0x2d) = static_cast<uint8_t>(g.mesh);
    image.at(at + 0x2e) = static_cast<uint8_t>(g.outside);
}

Element SlopedSurface(const int corners[4], int terrainStyle, int waterLevel) {
    int base = corners[0];
    for (int k = 1; k < 4; ++k)
        base = std::min(base, corners[k]);
    // Raising bits by corner: 0 -> 4, 1 -> 8, 2 -> 1, 3 -> 2.
    constexpr int kBit[4] = {4, 8, 1, 2};
    int slope = 0;
    int steepCorner = -1;
    for (int k = 0; k < 4; ++k) {
        const int rise = corners[k] - base;
        // A rise of less than 4 is dropped. Heights 8, 12, 8, 8 give base 8 and slope 8, corner 1
        // alone raised.
        if (rise >= 4)
            slope |= kBit[k];
        if (rise >= 8)
            steepCorner = k;
    }
    if (steepCorner >= 0) {
        // A steep tile raises three corners, the one opposite the steep corner left low; the steep
        // corner is raised twice through its neighbour's missing bit.
        constexpr int kOpposite[4] = {2, 3, 0, 1};
        // This replaces the bits gathered above, so the two side corners count as raised whatever
        // their heights. Heights 8, 12, 16, 12 make corner 2 steep and corner 0 low: 0x0F without
        // 4 is 0x0B, and the steep flag makes it 0x1B.
        slope = (0x0F & ~kBit[kOpposite[steepCorner]]) | 0x10;
    }
    return Surface(base, terrainStyle, waterLevel, slope);
}

}  // namespace fixture
