// The reader's decoded image and element block, byte for byte, against a plain decoder of the file
// format written here: every real park, and written parks whose chunks exercise each encoding with
// every copy distance and length, overlapping copies, literal bytes and runs cut at the chunk's end.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "park/MovakDoc.h"
#include "park/ParkFileReader.h"
#include "tests/park/TempFile.h"
#include "tests/support/ParkWriter.h"
#include "tests/support/ScriptedMessageBox.h"

namespace fs = std::filesystem;
using fixture::Bytes;

namespace {

constexpr size_t kObjectList = 0x20, kObjectListSize = 0x2d10, kChunk4 = 0x2d30, kParkData = 0x2d48;
constexpr size_t kParkDataSize = 0x2e837c;

uint64_t Fnv1a(const uint8_t* p, size_t n) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

uint32_t U32(const Bytes& f, size_t at) {
    return uint32_t(f[at]) | uint32_t(f[at + 1]) << 8 | uint32_t(f[at + 2]) << 16 | uint32_t(f[at + 3]) << 24;
}

// The run-length layer, one byte at a time.
Bytes PlainRunLength(const uint8_t* in, size_t n) {
    Bytes out;
    size_t i = 0;
    while (i < n) {
        const int c = static_cast<int8_t>(in[i++]);
        if (c >= 0) {
            for (int k = 0; k <= c && i < n; ++k)
                out.push_back(in[i++]);
        } else if (i < n) {
            const uint8_t b = in[i++];
            for (int k = 0; k < 1 - c; ++k)
                out.push_back(b);
        }
    }
    return out;
}

// One chunk decoded into out (at most count bytes); false on a copy from before the output.
bool PlainChunk(int encoding, const uint8_t* data, size_t length, uint8_t* out, size_t count, size_t& produced) {
    produced = 0;
    if (encoding == 0 || encoding == 3) {
        if (length > count)
            return false;
        for (size_t i = 0; i < length; ++i) {
            const unsigned v = data[i];
            const unsigned s = encoding == 0 ? 0 : 1 + 2 * (i % 4);
            out[i] = static_cast<uint8_t>(s ? (v >> s) | (v << (8 - s)) : v);
        }
        produced = length;
        return true;
    }
    const Bytes stream = PlainRunLength(data, length);
    if (encoding == 1) {
        produced = std::min(stream.size(), count);
        std::copy(stream.begin(), stream.begin() + static_cast<long>(produced), out);
        return true;
    }
    for (size_t i = 0; i < stream.size() && produced < count; ++i) {
        const uint8_t t = stream[i];
        if (t == 0xFF) {
            if (++i < stream.size())
                out[produced++] = stream[i];
            continue;
        }
        const size_t back = 32 - (t >> 3), len = (t & 7u) + 1;
        if (back > produced)
            return false;
        for (size_t k = 0; k < len && produced < count; ++k, ++produced)
            out[produced] = out[produced - back];
    }
    return true;
}

struct Decoded {
    bool ok = false;
    std::vector<uint8_t> image, block;
};

// The second game's decode as the format sets it out, with the plain decoders.
Decoded PlainSv6(const Bytes& file) {
    Decoded d;
    d.image.assign(CMovakDoc::kSv6ImageSize, 0);
    d.block.assign(CMovakDoc::kElementBlockSize, 0);
    size_t at = 0;
    const size_t end = file.size() - 4;
    auto chunk = [&](uint8_t* out, size_t count, size_t& produced) {
        if (end - at < 5)
            return false;
        const int encoding = file[at];
        const size_t length = U32(file, at + 1);
        at += 5;
        if (length > end - at || encoding > 3)
            return false;
        const bool ok = PlainChunk(encoding, file.data() + at, length, out, count, produced);
        at += length;
        return ok;
    };
    size_t n = 0;
    if (!chunk(d.image.data(), 32, n) || n != 32)
        return d;
    for (unsigned packed = d.image[2] | d.image[3] << 8; packed; --packed)
        at += 21 + U32(file, at + 17);
    if (!chunk(d.image.data() + kObjectList, kObjectListSize, n) || n != kObjectListSize)
        return d;
    if (!chunk(d.image.data() + kChunk4, 16, n) || n != 16)
        return d;
    if (!chunk(d.block.data(), d.block.size(), n) || n == 0 || n % 8)
        return d;
    d.ok = chunk(d.image.data() + kParkData, kParkDataSize, n) && n == kParkDataSize;
    return d;
}

// The reader's decode, with the calls that the document's open makes.
Decoded ReaderSv6(const std::string& path) {
    Decoded d;
    CParkFileReader reader;
    int format = 3;
    if (!reader.Open(path, CFile::modeRead | CFile::shareExclusive, PARK_KIND_SV6, format, nullptr))
        return d;
    d.image.assign(CMovakDoc::kSv6ImageSize, 0);
    d.block.assign(CMovakDoc::kElementBlockSize, 0);
    uint8_t* p = d.image.data();
    if (reader.Read(p, 32) != 32)
        return d;
    for (unsigned packed = p[2] | p[3] << 8; packed; --packed)
        reader.SkipChunk();
    if (reader.Read(p + kObjectList, kObjectListSize) != kObjectListSize || reader.Read(p + kChunk4, 16) != 16)
        return d;
    unsigned elements = 0, parkData = 0;
    reader.ReadTwoChunks(d.block.data(), static_cast<unsigned>(d.block.size()), elements, p + kParkData,
                         kParkDataSize, parkData);
    d.ok = elements != 0 && elements % 8 == 0 && parkData == kParkDataSize;
    return d;
}

void ExpectSame(const Decoded& plain, const Decoded& reader, const std::string& what) {
    ASSERT_TRUE(plain.ok) << what;
    ASSERT_TRUE(reader.ok) << what;
    EXPECT_EQ(Fnv1a(reader.image.data(), reader.image.size()), Fnv1a(plain.image.data(), plain.image.size()))
        << what << ": the decoded image differs";
    EXPECT_EQ(Fnv1a(reader.block.data(), reader.block.size()), Fnv1a(plain.block.data(), plain.block.size()))
        << what << ": the decoded element block differs";
}

Bytes ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Bytes with long runs, repeats at every distance from 1 to 32 (so overlapping copies), stretches
// of unrepeated bytes (literal tokens) and 0xff bytes, from a fixed seed.
Bytes Varied(size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes out;
    while (out.size() < n) {
        const unsigned kind = random() % 4;
        const size_t len = 1 + random() % 60;
        if (kind == 0) {
            out.insert(out.end(), len, static_cast<uint8_t>(random() % 3 == 0 ? 0xFF : random()));
        } else if (kind == 1 && out.size() >= 32) {
            const size_t back = 1 + random() % 32;
            for (size_t k = 0; k < len; ++k)
                out.push_back(out[out.size() - back]);
        } else {
            for (size_t k = 0; k < len; ++k)
                out.push_back(static_cast<uint8_t>(random()));
        }
    }
    out.resize(n);
    return out;
}

}  // namespace

TEST(DecodeReference, EveryRealParkDecodesAsThePlainDecoderDoes) {
    const fs::path dir(QV_PARKS_DIR);
    if (!fs::is_directory(dir))
        GTEST_SKIP() << "the real parks folder " << dir << " is absent; skipping";
    fixture::ScriptedMessageBoxes boxes({IDYES, IDYES, IDYES, IDYES, IDYES, IDYES, IDYES, IDYES, IDYES, IDYES});
    int parks = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const fs::path path = entry.path();
        const Bytes file = ReadAll(path);
        if (path.extension() == ".sv6") {
            ExpectSame(PlainSv6(file), ReaderSv6(path.string()), path.filename().string());
            ++parks;
        } else if (path.extension() == ".sv4" && file.size() > 4) {
            // The first game's body is one run-length stream.
            Bytes plain = PlainRunLength(file.data(), file.size() - 4);
            plain.resize(CMovakDoc::kSv4ImageSize, 0);
            CParkFileReader reader;
            int format = 0;
            ASSERT_TRUE(reader.Open(path.string(), CFile::modeRead, PARK_KIND_SV4, format, nullptr));
            Bytes image(CMovakDoc::kSv4ImageSize, 0);
            reader.Read(image.data(), static_cast<unsigned>(image.size()));
            EXPECT_EQ(Fnv1a(image.data(), image.size()), Fnv1a(plain.data(), plain.size())) << path;
            ++parks;
        }
    }
    EXPECT_GT(parks, 0) << "no park in " << dir;
}

TEST(DecodeReference, WrittenParksOfEveryEncodingDecodeAsThePlainDecoderDoes) {
    struct Case {
        int elementEncoding, parkEncoding;
        size_t elementBytes;
    };
    // Element chunks of the largest size, of a size that ends in the middle of a copy's 8-byte
    // move, and small; park data in each encoding.
    const Case cases[] = {{2, 2, 0x180000}, {2, 2, 8 * 1001}, {1, 2, 8 * 300}, {0, 1, 8 * 50},
                          {3, 0, 8 * 64},   {2, 3, 8 * 7}};
    uint32_t seed = 1;
    for (const Case& c : cases) {
        fixture::Sv6Park park;
        park.elementEncoding = c.elementEncoding;
        park.parkEncoding = c.parkEncoding;
        park.elements = Varied(c.elementBytes, seed++);
        park.parkData = Varied(kParkDataSize, seed++);
        const Bytes file = fixture::WriteSv6(park);
        TempFile temp("varied.sv6", file);
        const std::string what = "elements in encoding " + std::to_string(c.elementEncoding) + ", park data in " +
                                 std::to_string(c.parkEncoding);
        ExpectSame(PlainSv6(file), ReaderSv6(temp.Path()), what);
    }
}

TEST(DecodeReference, OutputPastTheLastDecodedByteStaysUntouched) {
    // Copy tokens (1 byte from 16 back) after 32 literal bytes, then two runs of one token each
    // that write a single byte between them: the buffer after the chunk's 44 bytes must keep its
    // zeros, whatever the copies moved on the way.
    Bytes data = {63};
    for (uint8_t i = 0; i < 32; ++i)
        data.insert(data.end(), {0xFF, static_cast<uint8_t>(0x10 + i)});
    data.push_back(9);
    data.insert(data.end(), 10, 0x80);
    data.insert(data.end(), {0, 0xFF, 0, 0x41, 0, 0xFF, 0, 0x42});
    Bytes body = fixture::RawChunk(2, data, static_cast<uint32_t>(data.size()));
    const Bytes file = fixture::WithSv6Checksum(body);
    TempFile temp("tail.sv6", file);
    CParkFileReader reader;
    int format = 3;
    ASSERT_TRUE(reader.Open(temp.Path(), CFile::modeRead, PARK_KIND_SV6, format, nullptr));
    Bytes out(256, 0), plain(256, 0);
    size_t produced = 0;
    ASSERT_TRUE(PlainChunk(2, data.data(), data.size(), plain.data(), plain.size(), produced));
    EXPECT_EQ(produced, 44u);
    EXPECT_EQ(reader.Read(out.data(), static_cast<unsigned>(out.size())), 44u);
    EXPECT_EQ(out, plain);
}
