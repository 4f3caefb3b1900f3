// The park document's open sequence on synthetic parks of both games: what a loaded document holds,
// every refusal with its messages, and that every failed open leaves the document empty.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "park/MovakDoc.h"
#include "tests/park/TempFile.h"
#include "tests/support/ParkWriter.h"
#include "tests/support/ScriptedMessageBox.h"

using fixture::Bytes;

namespace {

// A small second-game park: map size 6, a surface on every tile, a path and a track piece, vehicle
// slots 2 "NEMT" and 5 "AMT1", footpath slot 0 "TARMAC".
fixture::Sv6Park SmallSv6(int size = 6) {
    // The map and its stated size go in separately: SetMap supplies the elements, SetMapSize only
    // the number stored in the park data. DamagedSecondGameParksAreRefused relies on that split to
    // make the two disagree.
    fixture::Sv6Park park;
    fixture::TileMap map = fixture::Sv6Map(size);
    // Each tile from Sv6Map already has its surface, so the path and the track piece become second
    // elements on their tiles. Both tiles must lie inside the map, which therefore needs a size of
    // at least 4.
    map.At(1, 1).push_back(fixture::Path(4, 0));
    map.At(2, 3).push_back(fixture::Track(10, 0x75, 0, 7));
    park.SetMap(map);
    park.SetMapSize(size);
    park.SetObject(fixture::kSv6RideVehicleSlot0 + 2, "NEMT");
    park.SetObject(fixture::kSv6RideVehicleSlot0 + 5, "AMT1");
    park.SetObject(fixture::kSv6FootpathSlot0, "TARMAC");
    // Encoding 1 is the run-length layer alone, without copy tokens.
    park.parkEncoding = 1;
    return park;
}

// Must match the text of the application's open-error report exactly. An err of -1 stands for a
// refusal by the reader without a system error, and strerror(-1) then supplies the reason.
std::string CannotOpen(const std::string& path, int err) {
    return "Cannot open " + path + " - " + std::strerror(err);
}

// The state shared by a new, a closed and a refused document. The checks are EXPECTs, so one
// leftover member does not hide the others, and `what` tells which case of a table failed.
void ExpectEmpty(const CMovakDoc& doc, const std::string& what) {
    EXPECT_EQ(doc.GetParkImage(), nullptr) << what;
    EXPECT_EQ(doc.m_pElementBlock, nullptr) << what;
    EXPECT_TRUE(doc.m_tileRows.empty()) << what;
    EXPECT_TRUE(doc.m_surfaceRows.empty()) << what;
    EXPECT_FALSE(doc.HasPark()) << what;
}

// Opens bytes under name with the scripted answers; returns whether the open succeeded.
bool Open(CMovakDoc& doc, const std::string& name, const Bytes& bytes, fixture::ScriptedMessageBoxes& boxes,
          std::string* path = nullptr) {
    // The TempFile object lives only until this function returns. Its path is therefore copied out
    // before the open, for callers that compare it with the "Cannot open" text.
    TempFile file(name, bytes);
    if (path)
        *path = file.Path();
    (void)boxes;
    // Nothing here reads `boxes`; the parameter makes each caller have a message box script in
    // place before the document can show a message.
    return doc.OnOpenDocument(file.Path());
}

}  // namespace

TEST(MovakDoc, OpensASecondGamePark) {
    fixture::Sv6Park park = SmallSv6();
    // A packed object is a 16-byte entry followed by a chunk, here 40 bytes in encoding 2. It
    // stands between the header and the object list, so a wrong skip would spoil everything read
    // after it.
    park.packed.push_back({Bytes(16, 0x11), 2, Bytes(40, 3)});
    fixture::ScriptedMessageBoxes boxes;
    CMovakDoc doc;
    ASSERT_TRUE(Open(doc, "small.sv6", fixture::WriteSv6(park), boxes));
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(doc.m_parkFormat, 3);
    // The document keeps the highest tile index, not the size: 6 tiles a side give 5.
    EXPECT_EQ(doc.m_maxX, 5);
    EXPECT_EQ(doc.m_maxY, 5);
    EXPECT_EQ(doc.m_packedObjects, 1);
    // A map of size 6 stores 6 rows of 256 tiles with one surface each, 1536 elements, and the
    // path and the track piece make 1538.
    EXPECT_EQ(doc.m_elementCount, 6u * 256 + 2);
    const uint8_t* image = doc.GetParkImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(doc.GetParkImageSize(), CMovakDoc::kSv6ImageSize);
    EXPECT_EQ(image[2] | (image[3] << 8), 0);  // the skip loop counts the header's number down
    // Chunk 4 fills 0x2d30 to 0x2d3f and the park data starts at 0x2d48, so this number lies in
    // the gap between them: the open puts the element count there, no chunk does.
    EXPECT_EQ(image[0x2d44] | (image[0x2d45] << 8), 6 * 256 + 2);
    // The object list starts at 0x20 with 16 bytes an entry, and the name is 8 characters from
    // byte 4, padded with spaces. Slot 2 is therefore at 0x20 + 32 + 4.
    EXPECT_EQ(std::memcmp(image + 0x20 + 2 * 16 + 4, "NEMT    ", 8), 0);
    EXPECT_EQ(image[0x2751c4], 6);

    // The maps lead from a slot of this park to the program's own number for the object with that
    // name. A slot without an object gives -1.
    EXPECT_EQ(doc.m_rideObjectMap[2], 3);
    EXPECT_EQ(doc.m_rideObjectMap[5], 29);
    EXPECT_EQ(doc.m_rideObjectMap[0], -1);
    EXPECT_EQ(doc.m_pathObjectMap[0], 1);
    EXPECT_EQ(doc.m_pathObjectMap[1], -1);

    ASSERT_EQ(doc.m_tileRows.size(), 6u);
    // The rows point into the element block instead of holding copies, so they are valid only as
    // long as the block is. ExpectEmpty checks that both go together.
    EXPECT_EQ(doc.m_tileRows[0][0], reinterpret_cast<MapElement*>(doc.m_pElementBlock.get()));
    const MapElement* path = doc.FindElement({1, 1}, MapElement::TYPE_PATH);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->GetPathType(), 1);  // TARMAC, renumbered
    const MapElement* track = doc.FindElement({2, 3}, MapElement::TYPE_TRACK);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->GetBaseHeight(), 14);  // the splash piece is raised by 4
    EXPECT_EQ(track->GetRideIndex(), 7);
    EXPECT_EQ(doc.GetElementHeight(doc.m_surfaceRows[0][0]), 8);
}

TEST(MovakDoc, TwistHeightsFollowTheFixTwistsOption) {
    // Both pieces start at height 20 and differ only in track type, so each expected height shows
    // the correction for that type alone.
    fixture::Sv6Park park = SmallSv6();
    fixture::TileMap map = fixture::Sv6Map(6);
    map.At(4, 4).push_back(fixture::Track(20, 0x36));
    map.At(4, 5).push_back(fixture::Track(20, 0x75));
    park.SetMap(map);
    // The option belongs to the global application object, which outlives this test, so its value
    // is kept and put back at the end.
    const int saved = theApp.m_fixTwists;
    for (int fix : {1, 0}) {
        theApp.m_fixTwists = fix;
        fixture::ScriptedMessageBoxes boxes;
        CMovakDoc doc;
        ASSERT_TRUE(Open(doc, "twist.sv6", fixture::WriteSv6(park), boxes));
        // Type 0x36 goes down by 4 only with the option on, 20 to 16. Type 0x75 goes up by 4 in
        // both rounds, 20 to 24, so the option must not govern it.
        EXPECT_EQ(doc.FindElement({4, 4}, MapElement::TYPE_TRACK)->GetBaseHeight(), fix ? 16 : 20);
        EXPECT_EQ(doc.FindElement({4, 5}, MapElement::TYPE_TRACK)->GetBaseHeight(), 24);
    }
    theApp.m_fixTwists = saved;
}

TEST(MovakDoc, PackedObjectsOfEveryEncodingAreSkipped) {
    fixture::Sv6Park park = SmallSv6();
    // The lengths differ as well, 50 to 53 bytes, so a skip has to follow each chunk's own length
    // field.
    for (int encoding = 0; encoding <= 3; ++encoding)
        park.packed.push_back({Bytes(16, static_cast<uint8_t>(encoding)), encoding, Bytes(50 + encoding, 0x5A)});
    fixture::ScriptedMessageBoxes boxes;
    CMovakDoc doc;
    ASSERT_TRUE(Open(doc, "packed.sv6", fixture::WriteSv6(park), boxes));
    EXPECT_EQ(doc.m_packedObjects, 4);
    // The map size comes from the park data, the last chunk, so a correct value here shows that
    // all four skips ended on a chunk boundary.
    EXPECT_EQ(doc.m_maxX, 5);
}

TEST(MovakDoc, DamagedSecondGameParksAreRefused) {
    // One way to spoil a good park. `damage` changes the fixture before it is written, so the file
    // still gets a matching checksum and the refusal comes from the decoding.
    struct Case {
        const char* what;
        std::function<void(fixture::Sv6Park&)> damage;
        std::vector<std::string> messages;  // before "Cannot open"
    };
    // Length matters differently by encoding: a stored chunk (encoding 0) longer than its
    // destination is refused, while an oversized run-length or copy chunk is cut off, as
    // OversizedChunksAreCutOffAndTheRestStillReads shows. The two "too long" cases therefore set
    // encoding 0. Map size 257 is just past the largest size, 256.
    const Case cases[] = {
        {"header of 31 bytes", [](fixture::Sv6Park& p) { p.header.resize(31); }, {"Bad save file"}},
        {"object list one entry short", [](fixture::Sv6Park& p) { p.objectList.resize(0x2d00); }, {"Bad save file"}},
        {"chunk 4 of 15 bytes", [](fixture::Sv6Park& p) { p.chunk4.resize(15); }, {"Bad save file"}},
        {"stored chunk 4 of 17 bytes", [](fixture::Sv6Park& p) { p.chunk4.resize(17); p.chunk4Encoding = 0; },
         {"Bad save file"}},
        {"elements not a multiple of 8", [](fixture::Sv6Park& p) { p.elements.push_back(0); }, {"Bad save file"}},
        {"no elements", [](fixture::Sv6Park& p) { p.elements.clear(); }, {"Bad save file"}},
        {"park data one byte short", [](fixture::Sv6Park& p) { p.parkData.pop_back(); }, {"Bad save file"}},
        {"stored park data one byte long", [](fixture::Sv6Park& p) { p.parkData.push_back(0); p.parkEncoding = 0; },
         {"Bad save file"}},
        {"map size 0", [](fixture::Sv6Park& p) { p.SetMapSize(0); }, {"Bad save file"}},
        {"map size 257", [](fixture::Sv6Park& p) { p.SetMapSize(257); }, {"Bad save file"}},
        {"map larger than its elements", [](fixture::Sv6Park& p) { p.SetMapSize(7); },
         {"Inconsistency in map entries"}},
        {"packed object cut short", [](fixture::Sv6Park& p) { p.packed.resize(3); p.parkData.clear(); p.elements.clear(); },
         {"Bad save file"}},
    };
    for (const Case& c : cases) {
        fixture::Sv6Park park = SmallSv6();
        c.damage(park);
        fixture::ScriptedMessageBoxes boxes;
        CMovakDoc doc;
        // A good park is opened first in the same document, so ExpectEmpty below also proves that
        // a failed open drops the earlier park.
        ASSERT_TRUE(Open(doc, "before.sv6", fixture::WriteSv6(SmallSv6()), boxes)) << c.what;
        std::string path;
        EXPECT_FALSE(Open(doc, "damaged.sv6", fixture::WriteSv6(park), boxes, &path)) << c.what;
        std::vector<std::string> expected = c.messages;
        // The whole list is compared: a park refused while decoding shows its own message and no
        // "Cannot open" after it.
        EXPECT_EQ(boxes.Texts(), expected) << c.what;
        ExpectEmpty(doc, c.what);
    }
}

TEST(MovakDoc, DamagedChunkBytesAreRefused) {
    // A copy token that reaches before the element block's first byte.
    Bytes file = fixture::WriteSv6(SmallSv6());
    fixture::Sv6Park park = SmallSv6();
    park.elementEncoding = 0;  // stored, so the element chunk's bytes are easy to find and replace
    file = fixture::WriteSv6(park);
    // The search takes the chunk header along with the elements, so the replacement swaps header
    // and data as one piece and the length field stays right.
    const Bytes stored = fixture::Chunk(0, park.elements);
    auto at = std::search(file.begin(), file.end(), stored.begin(), stored.end());
    ASSERT_NE(at, file.end());
    // In the run-length layer 0x00 means one literal byte, 0xF8. As a copy token that is 32 -
    // (0xF8 >> 3) = 1 byte back and (0xF8 & 7) + 1 = 1 byte long, but at the start of the block no
    // byte has been written yet to copy from.
    const Bytes bad = fixture::RawChunk(2, Bytes{0x00, 0xF8}, 2);
    file.erase(at, at + static_cast<long>(stored.size()));
    file.insert(at, bad.begin(), bad.end());
    // Without a matching checksum the reader would ask its question first, and the bad token would
    // not be what the first message is about.
    fixture::FixSv6Checksum(file);
    fixture::ScriptedMessageBoxes boxes;
    CMovakDoc doc;
    EXPECT_FALSE(Open(doc, "token.sv6", file, boxes));
    ASSERT_FALSE(boxes.Texts().empty());
    EXPECT_EQ(boxes.Texts()[0], "Bad save file");
    ExpectEmpty(doc, "token");
}

TEST(MovakDoc, OversizedChunksAreCutOffAndTheRestStillReads) {
    // Elements beyond the block (a later program's extension) and park data beyond what is read.
    fixture::Sv6Park park = SmallSv6();
    // The block takes 0x180000 bytes, and at 8 bytes an element that is the 196608 expected below;
    // the 4096 bytes beyond it must be dropped.
    park.elements.resize(CMovakDoc::kElementBlockSize + 4096, 0);
    // 0x33 marks the last byte that belongs in the image and 0x44 fills what follows. Finding 0x33
    // at the image's end shows the cut falls exactly there.
    park.parkData.back() = 0x33;
    park.parkData.resize(fixture::kSv6ParkDataSize + 100, 0x44);
    park.parkEncoding = 2;
    fixture::ScriptedMessageBoxes boxes;
    CMovakDoc doc;
    ASSERT_TRUE(Open(doc, "big.sv6", fixture::WriteSv6(park), boxes));
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(doc.m_elementCount, 196608u);
    EXPECT_EQ(doc.m_maxX, 5);
    EXPECT_EQ(doc.GetParkImage()[CMovakDoc::kSv6ImageSize - 1], 0x33);
}

TEST(MovakDoc, LargestMapSize) {
    fixture::Sv6Park park;
    // 256 is the largest size accepted; one more is among the refusals in
    // DamagedSecondGameParksAreRefused.
    park.SetMap(fixture::Sv6Map(256));
    park.SetMapSize(256);
    fixture::ScriptedMessageBoxes boxes;
    CMovakDoc doc;
    ASSERT_TRUE(Open(doc, "large.sv6", fixture::WriteSv6(park), boxes));
    EXPECT_EQ(doc.m_maxX, 255);
    EXPECT_NE(doc.m_surfaceRows[255][255], nullptr);
}

TEST(MovakDoc, MissingFileReportsTheSystemErrorAndTheOldParkIsGone) {
    fixture::ScriptedMessageBoxes boxes;
    CMovakDoc doc;
    ASSERT_TRUE(Open(doc, "first.sv6", fixture::WriteSv6(SmallSv6()), boxes));
    const std::string missing = ::testing::TempDir() + "no such park.sv6";
    EXPECT_FALSE(doc.OnOpenDocument(missing));
    // Here the open itself fails, so "Cannot open" with the system's reason is the only message.
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{CannotOpen(missing, ENOENT)});
    ExpectEmpty(doc, "missing");
}

TEST(MovakDoc, ReaderRefusalsAreFollowedByCannotOpen) {
    // `answer` is the button the script gives, and `first` holds the reader's own message, which
    // comes before "Cannot open".
    struct Case {
        const char* what;
        const char* name;
        Bytes file;
        int answer;
        std::vector<std::string> first;
    };
    Bytes badSum = fixture::WriteSv6(SmallSv6());
    // The checksum is the file's last four bytes, so flipping one bit there leaves the park's
    // contents intact. That is why answering Yes further down loads it properly.
    badSum.back() ^= 1;
    const Case cases[] = {
        {"too small", "tiny.sv6", Bytes{1, 2, 3}, IDOK, {"File length too small"}},
        {"checksum, No", "sum.sv6", badSum, IDNO, {"Invalid checksum - continue?"}},
        {"second-game scenario", "park.sc6", fixture::WriteSv6(SmallSv6()), IDYES, {"Bad save file"}},
    };
    for (const Case& c : cases) {
        fixture::ScriptedMessageBoxes boxes({c.answer});
        CMovakDoc doc;
        std::string path;
        EXPECT_FALSE(Open(doc, c.name, c.file, boxes, &path)) << c.what;
        std::vector<std::string> expected = c.first;
        // These refusals happen while the reader opens the file, not while the document decodes
        // it, so a second message follows, with -1 for want of a system error.
        expected.push_back(CannotOpen(path, -1));
        EXPECT_EQ(boxes.Texts(), expected) << c.what;
        ExpectEmpty(doc, c.what);
    }
    // Yes to the checksum question reads the park.
    fixture::ScriptedMessageBoxes boxes({IDYES});
    CMovakDoc doc;
    EXPECT_TRUE(Open(doc, "sum.sv6", badSum, boxes));
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Invalid checksum - continue?"});
    EXPECT_EQ(doc.m_maxX, 5);
}

TEST(MovakDoc, FirstGameEditionsAndKinds) {
    // A marker inside the scrambled range must read back exactly whatever the edition and kind.
    Bytes image = fixture::Sv4Image();
    // The scrambled range runs from 0x60018 up to but not including 0x1f8354. One marker lies well
    // inside it and the other on its last byte, where an end that is off by one would show.
    image[0x100001] = 0x5A;
    image[0x1f8353] = 0xC3;
    struct Case {
        fixture::Edition edition;
        bool scenario;
        int format;
    };
    // The format number follows the edition and not the kind, and an unnamed edition reads as the
    // first, format 0.
    const Case cases[] = {
        {fixture::Edition::First, false, 0},  {fixture::Edition::Second, false, 1}, {fixture::Edition::Third, false, 2},
        {fixture::Edition::First, true, 0},   {fixture::Edition::Second, true, 1},  {fixture::Edition::Third, true, 2},
        {fixture::Edition::Unnamed, false, 0}, {fixture::Edition::Unnamed, true, 0},
    };
    for (const Case& c : cases) {
        const std::string what = "edition " + std::to_string(static_cast<int>(c.edition)) + (c.scenario ? " .sc4" : " .sv4");
        fixture::ScriptedMessageBoxes boxes;
        CMovakDoc doc;
        doc.m_parkFormat = 3;  // as left by a second-game park
        // The upper-case extension checks that a scenario is recognised whatever the case of its
        // name.
        ASSERT_TRUE(Open(doc, c.scenario ? "p.SC4" : "p.sv4", fixture::WriteSv4(image, {c.edition, c.scenario}), boxes))
            << what;
        EXPECT_TRUE(boxes.Boxes().empty()) << what;
        EXPECT_EQ(doc.m_parkFormat, c.format) << what;
        EXPECT_EQ(doc.m_maxX, 127) << what;
        EXPECT_EQ(doc.GetParkImage()[0x100001], 0x5A) << what;
        EXPECT_EQ(doc.GetParkImage()[0x1f8353], 0xC3) << what;
        // First-game parks already use the program's object numbers, so both maps leave a number
        // as it is.
        EXPECT_EQ(doc.m_rideObjectMap[77], 77) << what;
        EXPECT_EQ(doc.m_pathObjectMap[9], 9) << what;
        EXPECT_NE(doc.m_surfaceRows[127][127], nullptr) << what;
    }
}

TEST(MovakDoc, ScenarioDescramblingOfAHandScrambledImage) {
    // A scenario of the second edition written without the park writer's scrambling: zero words
    // stored as 9c 9c 9c 9c, and the stored bytes 12 34 56 78, which descramble by hand (XOR 9c:
    // 0xe4caa88e; byte 1 a8 rotated right by 3: 15, 0xe4ca158e; the word rotated left by 9) to the
    // word 0x942b1dc9, bytes c9 1d 2b 94.
    Bytes image = fixture::Sv4Image();
    // `plain` is the image as it must look after descrambling, and `image` becomes the stored
    // form.
    Bytes plain = image;
    plain[0x60020] = 0xC9;
    plain[0x60021] = 0x1D;
    plain[0x60022] = 0x2B;
    plain[0x60023] = 0x94;
    // The inner checksum covers the descrambled bytes, so it is taken from `plain`. Taken from the
    // stored bytes it would bring up the checksum question.
    const uint32_t inner = fixture::Sv4InnerChecksum(std::span<const uint8_t>(plain.data(), fixture::kSv4InnerChecksumOffset));
    std::fill(image.begin() + 0x60018, image.begin() + 0x1f8354, 0x9C);
    image[0x60020] = 0x12;
    image[0x60021] = 0x34;
    image[0x60022] = 0x56;
    image[0x60023] = 0x78;
    fixture::PutU32(image, fixture::kSv4InnerChecksumOffset, inner);
    // The file's own checksum is over the encoded bytes, so encoding comes first, then four bytes
    // to hold the sum, then the sum itself. The edition is given only to FixSv4Checksum, so the
    // format 1 expected below rests on that sum.
    Bytes file = fixture::RunLengthEncode(image);
    fixture::AppendU32(file, 0);
    fixture::FixSv4Checksum(file, fixture::Edition::Second, /*scenario=*/true);
    fixture::ScriptedMessageBoxes boxes;
    CMovakDoc doc;
    ASSERT_TRUE(Open(doc, "hand.sc4", file, boxes));
    EXPECT_TRUE(boxes.Boxes().empty()) << ::testing::PrintToString(boxes.Texts());
    EXPECT_EQ(doc.m_parkFormat, 1);
    // Twelve bytes from the start of the range: two words of 9c that become zero, then the word
    // worked out above.
    EXPECT_EQ((Bytes{doc.GetParkImage() + 0x60018, doc.GetParkImage() + 0x60024}),
              (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0xC9, 0x1D, 0x2B, 0x94}));
}

TEST(MovakDoc, FirstGameInnerChecksum) {
    const Bytes image = fixture::Sv4Image();
    for (bool scenario : {false, true}) {
        const Bytes file = fixture::WriteSv4(image, {fixture::Edition::Second, scenario, /*innerChecksum=*/false});
        {
            // The inner block ends this script and its document before the script that answers Yes
            // is set up.
            fixture::ScriptedMessageBoxes boxes({IDNO});
            CMovakDoc doc;
            std::string path;
            EXPECT_FALSE(Open(doc, scenario ? "i.sc4" : "i.sv4", file, boxes, &path));
            // A refusal while decoding has said why; "Cannot open" follows only a failed file open.
            EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Invalid checksum - continue?"}));
            ExpectEmpty(doc, "inner checksum No");
        }
        fixture::ScriptedMessageBoxes boxes({IDYES});
        CMovakDoc doc;
        EXPECT_TRUE(Open(doc, scenario ? "i.sc4" : "i.sv4", file, boxes));
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Invalid checksum - continue?"});
        EXPECT_EQ(doc.m_parkFormat, 1);
    }
    // The first edition has no inner checksum, nor has a park whose edition is unnamed.
    for (fixture::Edition edition : {fixture::Edition::First, fixture::Edition::Unnamed}) {
        fixture::ScriptedMessageBoxes boxes;
        CMovakDoc doc;
        // The last `false` writes a wrong inner checksum, so the absence of a question shows that
        // it is not looked at for these editions.
        EXPECT_TRUE(Open(doc, "n.sv4", fixture::WriteSv4(image, {edition, false, false}), boxes));
        EXPECT_TRUE(boxes.Boxes().empty());
    }
}

TEST(MovakDoc, FirstEditionTrackColoursStartTheColourSchemes) {
    Bytes image = fixture::Sv4Image();
    for (int slot = 0; slot < 255; ++slot) {
        const size_t r = fixture::kSv4RideRecords + 608 * slot;
        // The three colours of a ride differ from each other and from those of the next ride, so a
        // swapped colour or a wrong record step shows up. The cast wraps: slot 254 gets 254, 255
        // and 0, hence the & 0xFF in the checks.
        image[r + 0x1e] = static_cast<uint8_t>(slot);
        image[r + 0x1f] = static_cast<uint8_t>(slot + 1);
        image[r + 0x20] = static_cast<uint8_t>(slot + 2);
        // 0xEE marks the three target bytes. The first edition must overwrite them with the
        // colours, while the second edition must keep them.
        image[r + 0x16c] = image[r + 0x170] = image[r + 0x174] = 0xEE;
    }
    for (fixture::Edition edition : {fixture::Edition::First, fixture::Edition::Second}) {
        fixture::ScriptedMessageBoxes boxes;
        CMovakDoc doc;
        ASSERT_TRUE(Open(doc, "c.sv4", fixture::WriteSv4(image, {edition}), boxes));
        const bool copied = edition == fixture::Edition::First;
        for (int slot = 0; slot < 255; ++slot) {
            const uint8_t* r = doc.GetParkImage() + fixture::kSv4RideRecords + 608 * slot;
            EXPECT_EQ(r[0x16c], copied ? slot : 0xEE) << slot;
            EXPECT_EQ(r[0x170], copied ? (slot + 1) & 0xFF : 0xEE) << slot;
            EXPECT_EQ(r[0x174], copied ? (slot + 2) & 0xFF : 0xEE) << slot;
        }
    }
}

TEST(MovakDoc, InconsistentMapLeavesTheDocumentEmpty) {
    Bytes image = fixture::Sv4Image();
    image[fixture::kSv4ElementsOffset + 1] = 0;  // the first tile never ends within its tile
    // Byte 1 of an element carries the mark that ends its tile. With 0x60000 bytes of zeros, 49152
    // elements, no such mark is left and the walk over the first tile runs out of elements.
    std::fill(image.begin() + fixture::kSv4ElementsOffset, image.begin() + fixture::kSv4ElementsOffset + 0x60000, 0);
    fixture::ScriptedMessageBoxes boxes;
    CMovakDoc doc;
    EXPECT_FALSE(Open(doc, "m.sv4", fixture::WriteSv4(image, {}), boxes));
    ASSERT_FALSE(boxes.Texts().empty());
    EXPECT_EQ(boxes.Texts()[0], "Inconsistency in map entries");
    EXPECT_EQ(boxes.Texts().size(), 1u);
    ExpectEmpty(doc, "walk");
}

TEST(MovakDoc, Lifecycle) {
    fixture::ScriptedMessageBoxes boxes;
    CMovakDoc doc;
    ExpectEmpty(doc, "new");
    ASSERT_TRUE(Open(doc, "a.sv6", fixture::WriteSv6(SmallSv6()), boxes));
    // Saving is refused and must not leave even an empty file behind.
    EXPECT_FALSE(doc.OnSaveDocument(::testing::TempDir() + "never-written.sv6"));
    EXPECT_FALSE(std::filesystem::exists(::testing::TempDir() + "never-written.sv6"));
    // A first-game park with an unnamed edition after a second-game park reads as the first edition.
    ASSERT_TRUE(Open(doc, "b.sv4", fixture::WriteSv4(fixture::Sv4Image(), {fixture::Edition::Unnamed}), boxes));
    EXPECT_EQ(doc.m_parkFormat, 0);
    // A first-game park keeps its elements inside the image, so the separate block of the
    // second-game park before it must be gone.
    EXPECT_EQ(doc.m_pElementBlock, nullptr);
    ASSERT_TRUE(Open(doc, "c.sv6", fixture::WriteSv6(SmallSv6()), boxes));
    doc.OnCloseDocument();
    ExpectEmpty(doc, "closed");
    ASSERT_TRUE(Open(doc, "d.sv6", fixture::WriteSv6(SmallSv6()), boxes));
    EXPECT_TRUE(doc.OnNewDocument());
    ExpectEmpty(doc, "new document");
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST(MovakDoc, DamagedFilesNeverCrash) {
    // Cut-off files at and around every chunk boundary, and bytes changed at random with the checksum
    // made right again: each open either loads or refuses with messages, leaving the document empty.
    fixture::Sv6Park park = SmallSv6(4);
    park.packed.push_back({Bytes(16, 1), 1, Bytes(30, 2)});
    park.parkEncoding = 2;
    const Bytes good = fixture::WriteSv6(park);
    std::vector<size_t> cuts;
    // Walks the chunks by their length fields. `at` is where each begins, the last four bytes are
    // the checksum and not a chunk, and the limit of 8 is above the six chunks this park has.
    for (size_t at = 0, chunk = 0; at + 5 <= good.size() - 4 && chunk < 8; ++chunk) {
        // Six bytes to each side reach past the 5-byte chunk header, so the cuts fall before,
        // within and just after it.
        for (long d = -6; d <= 6; ++d)
            if (static_cast<long>(at) + d > 0)
                cuts.push_back(static_cast<size_t>(static_cast<long>(at) + d));
        const size_t headerAt = chunk == 1 ? at + 16 : at;  // the packed object's entry comes first
        const uint32_t length = good[headerAt + 1] | (good[headerAt + 2] << 8) | (good[headerAt + 3] << 16) |
                                (static_cast<uint32_t>(good[headerAt + 4]) << 24);
        // 5 bytes of header, one for the encoding and four for the length, then the data; the sum
        // is the next chunk's start.
        at = headerAt + 5 + length;
    }
    for (size_t i = 0; i < good.size(); i += 97)
        cuts.push_back(i);

    // The fixed seed gives the same files on every run, so a failure can be repeated.
    std::mt19937 random(1234);
    std::vector<Bytes> files;
    for (size_t cut : cuts) {
        if (cut >= good.size())
            continue;
        // Cuts start at 0, so some of these files are empty or shorter than a checksum. Those are
        // left as they are, and the longer ones get a matching sum so that the decoder is reached.
        Bytes f(good.begin(), good.begin() + static_cast<long>(cut));
        if (f.size() >= 5)
            fixture::FixSv6Checksum(f);
        files.push_back(f);
    }
    for (int i = 0; i < 150; ++i) {
        // The changes stay clear of the last four bytes, which are then computed anew. A random
        // byte may equal the one it replaces, so a file can have fewer real changes than `flips`.
        Bytes f = good;
        const int flips = 1 + static_cast<int>(random() % 3);
        for (int k = 0; k < flips; ++k)
            f[random() % (f.size() - 4)] = static_cast<uint8_t>(random());
        fixture::FixSv6Checksum(f);
        files.push_back(f);
    }
    int loaded = 0;
    for (const Bytes& f : files) {
        fixture::ScriptedMessageBoxes boxes({IDYES});
        CMovakDoc doc;
        if (Open(doc, "d.sv6", f, boxes)) {
            ++loaded;
            ASSERT_FALSE(doc.m_tileRows.empty());
        } else {
            // A refusal must say something. Which message appears depends on where the damage
            // lies, so only its presence is checked.
            EXPECT_FALSE(boxes.Boxes().empty());
            ExpectEmpty(doc, "damaged");
        }
    }
    // Both outcomes must occur, otherwise one branch of the loop above would have checked nothing.
    EXPECT_GT(loaded, 0);
    EXPECT_LT(loaded, static_cast<int>(files.size()));
}
