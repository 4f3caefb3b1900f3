// The park file reader on small hand-made files: kinds, the whole-file checksum, the run-length
// stream, the four chunk encodings, skipping packed objects, and every chunk error.
#include <fcntl.h>
#include <unistd.h>

#include <memory>

#include <gtest/gtest.h>

#include "park/ParkFileReader.h"
#include "resources/StringTable.h"
#include "tests/park/TempFile.h"
#include "tests/support/ParkWriter.h"
#include "tests/support/ScriptedMessageBox.h"

using fixture::Bytes;

namespace {

// An opened reader over bytes written to a temporary file of the given name.
struct OpenedReader {
    // Members are built in declaration order, so the temporary file is written before the body
    // opens it. They are destroyed in reverse, so the reader goes before TempFile deletes the file
    // under it.
    OpenedReader(const std::string& name, const Bytes& bytes, int kind) : file(name, bytes) {
        ok = reader.Open(file.Path(), CFile::modeRead | CFile::shareExclusive, kind, format, &error);
    }
    TempFile file;
    CParkFileReader reader;
    CFileException error;
    int format = -7;  // a value the reader must leave alone unless an edition is named
    bool ok = false;
};

// Chunks are laid end to end with no padding and the checksum covers them all, so even a
// deliberately malformed chunk sits in a file that opens without a question.
Bytes Sv6File(std::initializer_list<Bytes> chunks) {
    Bytes body;
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    return fixture::WithSv6Checksum(body);
}

Bytes Read(CParkFileReader& reader, unsigned count) {
    Bytes out(count + 16, 0xEE);  // room past count shows any write beyond it
    // The guard bytes must be checked before the resize below cuts them off. The result is trimmed
    // to the count the reader returned, so comparing with Bytes{} means that Read reported zero.
    const unsigned n = reader.Read(out.data(), count);
    for (size_t i = count; i < out.size(); ++i)
        EXPECT_EQ(out[i], 0xEE) << "written past the requested count at " << i;
    out.resize(n);
    return out;
}

}  // namespace

TEST(ParkFileReader, KindFromName) {
    // Only the end of the name counts: "dir.sc4/park.sv4" is 1 despite its folder, and "x6" is 6
    // without any dot. Case is ignored, and a name that matches nothing, such as "ab", the empty
    // one or one with a trailing blank, falls back to 1.
    const std::pair<const char*, int> cases[] = {
        {"a.sv4", 1}, {"A.SC4", 2}, {"a.Sc6", 5}, {"a.sv6", 6}, {"x6", 6},  {"a.sc4 ", 1},
        {"6", 6},     {"ab", 1},    {"", 1},      {".sc6", 5},  {"b.SV6", 6}, {"dir.sc4/park.sv4", 1},
    };
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(CParkFileReader::KindFromName(name), kind) << '"' << name << '"';
}

TEST(ParkFileReader, FilesOfFourBytesOrLessAreTooSmall) {
    // The last four bytes are the checksum, so a length of 4 means an empty body. Four zero bytes
    // would even match, as the sum of no bytes is 0, so it is the length check that has to refuse
    // them.
    for (size_t length = 0; length <= 4; ++length) {
        fixture::ScriptedMessageBoxes boxes;
        OpenedReader r("short.sv6", Bytes(length, 0), PARK_KIND_SV6);
        EXPECT_FALSE(r.ok) << length;
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"File length too small"}) << length;
        EXPECT_FALSE(r.reader.IsOpen());
    }
    // Five bytes with a matching checksum open.
    fixture::ScriptedMessageBoxes boxes;
    OpenedReader r("five.sv6", fixture::WithSv6Checksum(Bytes{7}), PARK_KIND_SV6);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(boxes.Boxes().empty());
    // The checksum is not counted as data: 5 bytes in the file less 4 leaves 1.
    EXPECT_EQ(r.reader.GetBytesLeft(), 1u);
}

TEST(ParkFileReader, FailedFileOpenShowsNothingAndKeepsTheSystemError) {
    fixture::ScriptedMessageBoxes boxes;
    CParkFileReader reader;
    // Starting from no cause and a system error of -1 shows that Open itself filled in the values
    // checked below.
    CFileException error(CFileException::none, -1);
    int format = 0;
    EXPECT_FALSE(reader.Open(::testing::TempDir() + "no-such-park.sv6", CFile::modeRead, PARK_KIND_SV6, format, &error));
    EXPECT_EQ(error.m_lOsError, ENOENT);
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    // A folder is no park, although Linux would open it for reading.
    EXPECT_FALSE(reader.Open(::testing::TempDir(), CFile::modeRead, PARK_KIND_SV6, format, &error));
    EXPECT_EQ(error.m_lOsError, EISDIR);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST(ParkFileReader, FileTooLargeToMapIsRefused) {
    TempFile file("huge.sv6");
    const int fd = ::open(file.Path().c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // This is one byte past 4 GiB. Cut to 32 bits the length would be 1 and give the "too small"
    // message, so the mapping message expected below also shows that the full length is examined.
    // The file is sparse, so it needs hardly any disk space.
    const bool sparse = ::ftruncate(fd, 0x100000001LL) == 0;
    ::close(fd);
    if (!sparse)
        GTEST_SKIP() << "the temporary folder cannot hold a sparse file of 4 GiB";
    fixture::ScriptedMessageBoxes boxes;
    CParkFileReader reader;
    int format = 0;
    EXPECT_FALSE(reader.Open(file.Path(), CFile::modeRead, PARK_KIND_SV6, format, nullptr));
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Cannot map file into memory"});
    EXPECT_FALSE(reader.IsOpen());
}

TEST(ParkFileReader, SecondGameScenarioIsRefusedWithoutAQuestion) {
    // The checksum is correct and a Yes stands ready, so the refusal can come only from the kind,
    // and the single expected text shows that no question was asked.
    fixture::ScriptedMessageBoxes boxes({IDYES});
    OpenedReader r("park.SC6", fixture::WithSv6Checksum(Bytes(64, 1)), PARK_KIND_SC6);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Bad save file"});
    EXPECT_FALSE(r.reader.IsOpen());
}

TEST(ParkFileReader, FirstGameChecksumNamesTheEdition) {
    // d = computed - stored; -1 stands for a mismatch.
    struct Case {
        int kind;
        int64_t d;
        // 0 to 2 is the edition the reader must name, -7 means the file opens but format keeps its
        // starting value, and -1 means the question is asked and answered No.
        int format;
    };
    // The sign belongs to the kind: kind 1 accepts the negative differences and kind 2 the
    // positive ones, so the same amount with the other sign is a mismatch. A difference of 0 is a
    // plain match that names no edition.
    const Case cases[] = {
        {1, -108156, 0}, {1, -110001, 1}, {1, -120001, 2}, {1, 0, -7},      {1, 108156, -1}, {1, 110001, -1},
        {1, 5, -1},      {2, 108156, 0},  {2, 110001, 1},  {2, 120001, 2},  {2, 0, -7},      {2, -110001, -1},
        {2, -120001, -1}, {2, 1, -1},
    };
    const Bytes body = fixture::RunLengthEncode(Bytes{1, 2, 3, 4, 5, 6});
    for (const Case& c : cases) {
        Bytes file = body;
        // Solving d = computed - stored for the stored value gives computed - d, modulo 2^32. For
        // d = -108156 the file therefore stores computed + 108156.
        fixture::AppendU32(file, fixture::Sv4FileChecksum(body) - static_cast<uint32_t>(c.d));
        fixture::ScriptedMessageBoxes boxes({IDNO});
        OpenedReader r(c.kind == 1 ? "p.sv4" : "p.sc4", file, c.kind);
        const std::string what = "kind " + std::to_string(c.kind) + " d " + std::to_string(c.d);
        if (c.format == -1) {
            EXPECT_FALSE(r.ok) << what;
            EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Invalid checksum - continue?"}) << what;
            EXPECT_EQ(boxes.Boxes()[0].type & MB_TYPEMASK, MB_YESNO) << what;
            EXPECT_EQ(r.format, -7) << what;
            EXPECT_FALSE(r.reader.IsOpen()) << what;
        } else {
            EXPECT_TRUE(r.ok) << what;
            EXPECT_TRUE(boxes.Boxes().empty()) << what;
            EXPECT_EQ(r.format, c.format) << what;
        }
    }
}

TEST(ParkFileReader, SecondGameChecksumIsAWrappingByteSum) {
    const Bytes body(0x1010110, 0xFF);  // sum 0xfffffff0 * ... wraps past 2^32
    Bytes file = body;
    // 16,843,024 bytes of 255 add up to 4,294,971,120, which is 3,824 more than 2^32, so the
    // stored sum is 3824 (0xef0). The product is formed in 64 bits and the cast drops the carry.
    const uint32_t sum = static_cast<uint32_t>(0xFFull * body.size());
    fixture::AppendU32(file, sum);
    {
        fixture::ScriptedMessageBoxes boxes;
        OpenedReader r("w.sv6", file, PARK_KIND_SV6);
        EXPECT_TRUE(r.ok);
        EXPECT_TRUE(boxes.Boxes().empty());
        EXPECT_EQ(r.format, -7);
    }
    // The first-game editions' differences mean nothing to a second-game park.
    fixture::PutU32(file, file.size() - 4, sum + 108156);
    fixture::ScriptedMessageBoxes boxes({IDYES});
    OpenedReader r("w.sv6", file, PARK_KIND_SV6);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Invalid checksum - continue?"});
    EXPECT_EQ(r.format, -7);
    EXPECT_EQ(Read(r.reader, 4), Bytes{});  // the body is no chunk: 0xff is no encoding
}

TEST(ParkFileReader, YesToTheChecksumQuestionReadsOn) {
    fixture::ScriptedMessageBoxes boxes({IDYES});
    Bytes file = fixture::RunLengthEncode(Bytes{'a', 'b', 'c'});
    // The encoded body 02 61 62 63 has the checksum 64920. Less 12345 that is 52575, which is
    // neither 0 nor an edition's difference, so opening depends on the Yes.
    fixture::AppendU32(file, 12345);
    OpenedReader r("p.sv4", file, PARK_KIND_SV4);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.format, -7);
    EXPECT_EQ(Read(r.reader, 3), (Bytes{'a', 'b', 'c'}));
}

TEST(ParkFileReader, FirstGameStreamContinuesAcrossCalls) {
    // "ab" + 5 x 'z' + "cdef": runs cut off by the count go on in the next call.
    Bytes body{0x01, 'a', 'b', 0xFC, 'z', 0x03, 'c', 'd', 'e', 'f'};
    Bytes file = body;
    fixture::AppendU32(file, fixture::Sv4FileChecksum(body));
    fixture::ScriptedMessageBoxes boxes;
    OpenedReader r("s.sv4", file, PARK_KIND_SV4);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.reader.GetBytesLeft(), 10u);
    EXPECT_EQ(Read(r.reader, 1), (Bytes{'a'}));
    EXPECT_EQ(Read(r.reader, 3), (Bytes{'b', 'z', 'z'}));
    // GetBytesLeft counts encoded bytes, not decoded ones. The literal run (3 bytes) and the
    // repeat run (2) are already taken from the 10, although three of the five 'z' have still to
    // be delivered from the reader's own state.
    EXPECT_EQ(r.reader.GetBytesLeft(), 5u);
    EXPECT_EQ(Read(r.reader, 4), (Bytes{'z', 'z', 'z', 'c'}));
    EXPECT_EQ(Read(r.reader, 100), (Bytes{'d', 'e', 'f'}));
    EXPECT_EQ(r.reader.GetBytesLeft(), 0u);
    EXPECT_EQ(Read(r.reader, 100), Bytes{});
}

TEST(ParkFileReader, StreamEndingInsideARunStopsThere) {
    struct Case {
        Bytes body;
        Bytes expected;
    };
    // A control byte below 0x80 announces that many plus one literals, and one from 0x80 up
    // repeats the next byte 257 minus control times. Thus 0x03 wants four literals but finds two,
    // which are kept, while 0xF0 wants 17 copies of a byte that is not there and adds nothing.
    const Case cases[] = {
        {{0x00, 'a', 0xFF, 'b'}, {'a', 'b', 'b'}},  // ends with a repeat run: produced in full
        {{0xFE, 'x', 0x00, 'y'}, {'x', 'x', 'x', 'y'}},  // ends with a literal run: last byte counts
        {{0x03, 'a', 'b'}, {'a', 'b'}},             // literal run cut off by the end of the file
        {{0x00, 'a', 0xF0}, {'a'}},                  // repeat without its byte
    };
    for (const Case& c : cases) {
        Bytes file = c.body;
        fixture::AppendU32(file, fixture::Sv4FileChecksum(c.body));
        fixture::ScriptedMessageBoxes boxes;
        OpenedReader r("e.sv4", file, PARK_KIND_SV4);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(Read(r.reader, 64), c.expected);
    }
}

TEST(ParkFileReader, ChunkEncodingsDecode) {
    struct Case {
        const char* what;
        // 0 stores the bytes as they are, 1 is run-length, 2 is run-length whose output is a list
        // of copy tokens, and 3 rotates each byte right by 1, 3, 5, 7 and then 1 again, which
        // turns five 0x01 into 80 20 08 02 80.
        int encoding;
        Bytes payload;
        Bytes expected;
    };
    // For encoding 2 the token 0xff makes the next byte a literal. Any other token copies (low
    // three bits + 1) bytes from 32 - (token >> 3) back: 0xFB copies 4 from 1 back, 0xF1 copies 2
    // from 2 back. Tokens are taken after the run-length step, so a marker and its byte may lie in
    // different runs, and a repeated token acts once per repeat.
    const Case cases[] = {
        {"stored", 0, {1, 2, 3}, {1, 2, 3}},
        {"run-length literal", 1, {0x02, 'a', 'b', 'c'}, {'a', 'b', 'c'}},
        {"run-length repeats", 1, {0xFE, 'x', 0xFF, 'b', 0x80, 0x00}, [] {
             Bytes b{'x', 'x', 'x', 'b', 'b'};
             b.insert(b.end(), 129, 0);
             return b;
         }()},
        {"run-length ending in a repeat", 1, {0x00, 'a', 0xFF, 'b'}, {'a', 'b', 'b'}},
        {"copy token reads what it writes", 2, {0x02, 0xFF, 0x41, 0xFB}, Bytes(5, 0x41)},
        {"copy token two back", 2, {0x04, 0xFF, 0x41, 0xFF, 0x42, 0xF1}, {0x41, 0x42, 0x41, 0x42}},
        {"literal token 0xff", 2, {0x03, 0xFF, 0xFF, 0xFF, 0x00}, {0xFF, 0x00}},
        {"tokens from a repeat run", 2, {0x01, 0xFF, 0x07, 0xFD, 0xFE}, Bytes(1 + 4 * 7, 0x07)},
        {"repeated token after a literal marker", 2, {0x04, 0xFF, 0x10, 0xFF, 0x11, 0xFF, 0xFE, 0xF9},
         {0x10, 0x11, 0xF9, 0xF9, 0xF9, 0xF9, 0xF9}},
        {"marker ending a run, its byte in the next", 2, {0x02, 0xFF, 0x41, 0xFF, 0x00, 0x42}, {0x41, 0x42}},
        {"four repeated markers: two literal 0xff", 2, {0xFD, 0xFF}, {0xFF, 0xFF}},
        {"three repeated markers leave one open", 2, {0xFE, 0xFF, 0x00, 0x05}, {0xFF, 0x05}},
        {"repeated copy of 8 from 32 back", 2, [] {
             // Control 0x3F announces 64 literals, exactly the 32 pairs of marker and value that
             // follow. They fill the 32 bytes that the longest copy distance needs.
             Bytes p{0x3F};
             for (int i = 0; i < 32; ++i)
                 p.insert(p.end(), {0xFF, static_cast<uint8_t>(i)});
             p.insert(p.end(), {0xFC, 0x07});  // token 0x07 five times
             return p;
         }(), [] {
             Bytes b;
             // Five copies of 8 add 40 bytes. The fifth reads positions 32 to 39, which the first
             // copy wrote, so the pattern simply goes on modulo 32.
             for (int i = 0; i < 32 + 40; ++i)
                 b.push_back(static_cast<uint8_t>(i % 32));
             return b;
         }()},
        // Control 0xff repeats token 0xf2 (3 bytes from 2 back) twice.
        {"repeated copy of 3 from 2 back", 2, {0x03, 0xFF, 'a', 0xFF, 'b', 0xFF, 0xF2},
         {'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b'}},
        {"rotated", 3, {0x01, 0x01, 0x01, 0x01, 0x01}, {0x80, 0x20, 0x08, 0x02, 0x80}},
        {"rotated all ones", 3, Bytes(8, 0xFF), Bytes(8, 0xFF)},
    };
    for (const Case& c : cases) {
        fixture::ScriptedMessageBoxes boxes;
        OpenedReader r("c.sv6", Sv6File({fixture::RawChunk(c.encoding, c.payload, c.payload.size())}), PARK_KIND_SV6);
        ASSERT_TRUE(r.ok) << c.what;
        EXPECT_EQ(Read(r.reader, 1000), c.expected) << c.what;
        // The count of 1000 exceeds every expected output, so decoding ends with the payload, and
        // the chunk must then be used up to its last byte.
        EXPECT_EQ(r.reader.GetBytesLeft(), 0u) << c.what;
    }
}

TEST(ParkFileReader, ChunkErrorsReadNothing) {
    struct Case {
        const char* what;
        Bytes file;
        unsigned count;
    };
    const Bytes five{1, 2, 3, 4, 5};
    // A chunk header is one encoding byte and a four-byte length. "Length beyond the file" claims
    // 6 with 5 present; the checksum behind them must not be taken for the sixth. In the last case
    // 0xF0 reaches 2 back with one byte written, and the whole read still yields nothing, not that
    // one byte.
    const Case cases[] = {
        {"fewer than 5 bytes left", Sv6File({Bytes{0, 1, 0, 0}}), 100},
        {"length beyond the file", Sv6File({fixture::RawChunk(0, five, 6)}), 100},
        {"encoding 4", Sv6File({fixture::RawChunk(4, five, 5)}), 100},
        {"encoding 0xff", Sv6File({fixture::RawChunk(0xFF, five, 5)}), 100},
        {"stored chunk longer than the count", Sv6File({fixture::RawChunk(0, five, 5)}), 4},
        {"rotated chunk longer than the count", Sv6File({fixture::RawChunk(3, five, 5)}), 4},
        {"copy token before the output's start", Sv6File({fixture::RawChunk(2, Bytes{0x00, 0xF8}, 2)}), 100},
        {"repeated copy token before the output's start", Sv6File({fixture::RawChunk(2, Bytes{0xFE, 0x07}, 2)}), 100},
        {"copy token reaching one byte too far back", Sv6File({fixture::RawChunk(2, Bytes{0x02, 0xFF, 1, 0xF0}, 4)}), 100},
    };
    for (const Case& c : cases) {
        fixture::ScriptedMessageBoxes boxes;
        OpenedReader r("c.sv6", c.file, PARK_KIND_SV6);
        // Opening checks the checksum and not the chunks, so these errors come to light only in
        // Read.
        ASSERT_TRUE(r.ok) << c.what;
        EXPECT_EQ(Read(r.reader, c.count), Bytes{}) << c.what;
    }
}

TEST(ParkFileReader, ChunkCutOffAtTheCountLeavesTheNextChunkReadable) {
    // Only the two run-length encodings may be cut off at the count; stored and rotated chunks
    // longer than it are refused, as the error cases above show.
    for (int encoding : {1, 2}) {
        fixture::ScriptedMessageBoxes boxes;
        OpenedReader r("c.sv6", Sv6File({fixture::Chunk(encoding, Bytes(300, 9)), fixture::Chunk(0, Bytes{4, 5})}),
                       PARK_KIND_SV6);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(Read(r.reader, 10), Bytes(10, 9)) << encoding;
        // The position must advance by the length in the chunk's header, not by how far decoding
        // got. Otherwise this read would start inside the rest of the first chunk.
        EXPECT_EQ(Read(r.reader, 10), (Bytes{4, 5})) << encoding;
    }
}

TEST(ParkFileReader, SkipChunkSkipsEveryEncodingByItsLength) {
    for (int encoding = 0; encoding <= 3; ++encoding) {
        // A packed object is a 16-byte entry followed by an ordinary chunk, so SkipChunk has to
        // pass 16 + 5 + 3 = 24 bytes here. The next chunk decodes to 1, 2 only if the position is
        // exact.
        Bytes entry(16, 0xAB);
        Bytes skipped = fixture::RawChunk(encoding, Bytes{0xFF, 0xFF, 0xFF}, 3);  // not decodable as run-length
        skipped.insert(skipped.begin(), entry.begin(), entry.end());
        fixture::ScriptedMessageBoxes boxes;
        OpenedReader r("s.sv6", Sv6File({skipped, fixture::Chunk(3, Bytes{1, 2})}), PARK_KIND_SV6);
        ASSERT_TRUE(r.ok);
        EXPECT_TRUE(r.reader.SkipChunk()) << encoding;
        EXPECT_EQ(Read(r.reader, 10), (Bytes{1, 2})) << encoding;
    }
}

TEST(ParkFileReader, SkipChunkFailures) {
    const Bytes entry(16, 0);
    // The claimed length and the number of data bytes are separate, so that a header can promise
    // more than the file holds.
    auto object = [&](int encoding, uint32_t length, size_t dataBytes) {
        Bytes b = entry;
        Bytes chunk = fixture::RawChunk(encoding, Bytes(dataBytes, 0), length);
        b.insert(b.end(), chunk.begin(), chunk.end());
        return b;
    };
    // The smallest object takes 21 bytes, the 16 of the entry and the 5 of the header. The last
    // case has a correct length, so only its encoding can make it fail.
    const std::pair<const char*, Bytes> cases[] = {
        {"fewer than 21 bytes", Sv6File({Bytes(20, 0)})},
        {"length beyond the file", Sv6File({object(0, 10, 9)})},
        {"bad encoding", Sv6File({object(4, 1, 1)})},
    };
    for (const auto& [what, file] : cases) {
        fixture::ScriptedMessageBoxes boxes;
        OpenedReader r("s.sv6", file, PARK_KIND_SV6);
        ASSERT_TRUE(r.ok) << what;
        EXPECT_FALSE(r.reader.SkipChunk()) << what;
    }
}

TEST(ParkFileReader, CloseReleasesTheFileAndReadsNothingAfter) {
    fixture::ScriptedMessageBoxes boxes;
    OpenedReader r("c.sv6", Sv6File({fixture::Chunk(0, Bytes{1})}), PARK_KIND_SV6);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.reader.IsOpen());
    // The chunk is still unread at this point, so the empty read below results from closing and
    // not from reaching the end of the data.
    r.reader.Close();
    EXPECT_FALSE(r.reader.IsOpen());
    EXPECT_EQ(Read(r.reader, 1), Bytes{});
    r.reader.Close();  // a second close is harmless
}

TEST(ParkFileReader, SetFilePathKeepsTheNameAsGiven) {
    CParkFileReader reader;
    // No file is opened here, and the relative path must come back without being made absolute.
    reader.SetFilePath("relative/park.sv6");
    EXPECT_EQ(reader.GetFilePath(), "relative/park.sv6");
}
