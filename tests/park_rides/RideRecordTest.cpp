// The ride record views of both games over composed images, and GetUserString.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "park/MovakDoc.h"
#include "park/RideRecord.h"

namespace {

// Slot 0's record starts at this offset of the first game's park image, and slot n lies kRecord *
// n bytes further on. In both games the records begin 4 bytes after the 1024 user strings of 32
// bytes: the last second-game string is at 0x27f264, and 32 + 4 more bytes give 0x27f288.
constexpr size_t kSv4Records = 0x1a38a0;
constexpr size_t kSv6Records = 0x27f288;
constexpr size_t kRecord = 608;

// A document holding a zero image of the given game, without a file.
struct ImageDoc {
    // The fields that opening a park would fill are set by hand, with format 3 for the second game
    // and 0 for the first. The ride object map starts at -1 throughout, so a vehicle kind has no
    // object until a test assigns one.
    explicit ImageDoc(bool secondGame) {
        const size_t size = secondGame ? CMovakDoc::kSv6ImageSize : CMovakDoc::kSv4ImageSize;
        doc.m_pParkImage.reset(CMovakApp::AllocBuffer(size));
        doc.m_parkImageSize = size;
        doc.m_parkFormat = secondGame ? 3 : 0;
        for (int& m : doc.m_rideObjectMap)
            m = -1;
    }
    // The pointer goes straight into the image, so a write through it is seen by views that
    // already exist. The slot is not checked here and must be 0 to 254. Slot 254 of the second
    // game gives 0x27f288 + 608 * 254 = 0x2a4dc8.
    uint8_t* Record(int slot) {
        return doc.GetParkImage() + (doc.IsSecondGame() ? kSv6Records : kSv4Records) + kRecord * slot;
    }
    // Fills slot's record with a pattern in which neighbouring bytes differ.
    void Pattern(int slot) {
        // Because 7 is odd, the byte values repeat only after 256 bytes. A getter that used the
        // other game's offset therefore reads a different value: the station count is 0x42 at 0x77
        // but 0x72 at 0xc7.
        uint8_t* r = Record(slot);
        for (size_t i = 0; i < kRecord; ++i)
            r[i] = static_cast<uint8_t>(i * 7 + 1);
    }
    CMovakDoc doc;
};

// This must stay the same formula as in Pattern, since the expected values come from here and not
// from the image.
unsigned PatternByte(size_t offset) {
    return static_cast<uint8_t>(offset * 7 + 1);
}
// The low byte comes first, as in the image. Offset 0x2a holds 0x27 and 0x2b holds 0x2e, which
// makes 0x2e27.
unsigned PatternU16(size_t offset) {
    return PatternByte(offset) | (PatternByte(offset + 1) << 8);
}
// The low half comes first too. The four bytes at 0x24 are fd 04 0b 12, which makes 0x120b04fd.
uint32_t PatternU32(size_t offset) {
    return PatternU16(offset) | (static_cast<uint32_t>(PatternU16(offset + 2)) << 16);
}

// One getter with the record offsets that the two games read it from, and its width in bytes.
struct Field {
    const char* name;
    // Each getter is wrapped to return a plain unsigned, so that one loop can compare them all.
    // Getters that fill a caller's variable return a pointer to it, which the lambda dereferences
    // while the variable is still alive.
    std::function<unsigned(const CRideRecord&)> get;
    size_t sv4, sv6;
    int width;
};

// The array getters are mostly tested with an index above 0 so that the step between entries is
// checked as well: start 0 at 0x2a and start 2 at 0x2e show positions of two bytes, height 0 at
// 0x32 and height 2 at 0x34 show heights of one. Ride type, vehicle kind, scheme type and vehicle
// colours share their offsets between the games.
const Field kFields[] = {
    {"track main 0", [](const CRideRecord& r) { return r.GetTrackColourMain(0); }, 0x16c, 0x1bc, 1},
    {"track main 3", [](const CRideRecord& r) { return r.GetTrackColourMain(3); }, 0x16f, 0x1bf, 1},
    {"track additional 2", [](const CRideRecord& r) { return r.GetTrackColourAdditional(2); }, 0x172, 0x1c2, 1},
    {"track supports 1", [](const CRideRecord& r) { return r.GetTrackColourSupports(1); }, 0x175, 0x1c5, 1},
    {"station count", [](const CRideRecord& r) { return r.GetStationCount(); }, 0x77, 0xc7, 1},
    {"station length 3", [](const CRideRecord& r) { return r.GetStationLength(3); }, 0x39, 0x61, 1},
    {"station height 0", [](const CRideRecord& r) { return r.GetStationHeight(0); }, 0x32, 0x5a, 1},
    {"station height 2", [](const CRideRecord& r) { return r.GetStationHeight(2); }, 0x34, 0x5c, 1},
    {"entrance 1", [](const CRideRecord& r) { uint16_t v; return unsigned{*r.GetStationEntrance(&v, 1)}; },
     0x44, 0x6c, 2},
    {"exit 3", [](const CRideRecord& r) { uint16_t v; return unsigned{*r.GetStationExit(&v, 3)}; }, 0x50, 0x78, 2},
    {"start 0", [](const CRideRecord& r) { uint16_t v; return unsigned{*r.GetStationStart(&v, 0)}; }, 0x2a, 0x52, 2},
    {"start 2", [](const CRideRecord& r) { uint16_t v; return unsigned{*r.GetStationStart(&v, 2)}; }, 0x2e, 0x56, 2},
    {"cars per train", [](const CRideRecord& r) { return r.GetCarsPerTrain(); }, 0x79, 0xc9, 1},
    {"operation option", [](const CRideRecord& r) { return r.GetOperationOption(); }, 0x80, 0xd0, 1},
    {"depart flags", [](const CRideRecord& r) { uint8_t v; return unsigned{*r.GetDepartFlags(&v)}; }, 0x76, 0xc6, 1},
    {"min wait", [](const CRideRecord& r) { return r.GetMinWaitTime(); }, 0x7e, 0xce, 1},
    {"scheme type", [](const CRideRecord& r) { uint8_t v; return unsigned{*r.GetColourSchemeType(&v)}; }, 5, 5, 1},
    {"vehicle colour 0", [](const CRideRecord& r) { return r.GetVehicleColour(0); }, 6, 6, 1},
    {"vehicle colour 5", [](const CRideRecord& r) { return r.GetVehicleColour(5); }, 11, 11, 1},
    {"ride type", [](const CRideRecord& r) { return r.GetRideType(); }, 0, 0, 1},
    {"vehicle kind", [](const CRideRecord& r) { return r.GetVehicleKind(); }, 1, 1, 1},
    {"music", [](const CRideRecord& r) { return r.GetMusicTrack(); }, 0x178, 0x1c8, 1},
    {"trains", [](const CRideRecord& r) { return r.GetTrainCount(); }, 0x78, 0xc8, 1},
    {"name arguments", [](const CRideRecord& r) { return unsigned{r.GetNameArguments()}; }, 0x24, 0x4c, 4},
};

}  // namespace

TEST(RideRecord, EveryFieldIsReadFromItsGamesOffset) {
    for (bool second : {false, true}) {
        SCOPED_TRACE(second ? "second game" : "first game");
        ImageDoc image(second);
        // A slot other than 0 makes the record size part of the check, as a wrong stride would
        // land off the pattern.
        image.Pattern(7);
        auto record = CRideRecord::Create(&image.doc, 7);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->IsSecondGame(), second ? 1 : 0);
        EXPECT_EQ(record->GetColourBase(), second ? 111 : 79);
        EXPECT_EQ(record->HasMusic(), 1);
        for (const Field& f : kFields) {
            const size_t at = second ? f.sv6 : f.sv4;
            const unsigned expected = f.width == 1 ? PatternByte(at) : f.width == 2 ? PatternU16(at) : PatternU32(at);
            EXPECT_EQ(f.get(*record), expected) << f.name;
        }
    }
}

TEST(RideRecord, NamesModesAndLiftSpeeds) {
    ImageDoc sv4(false), sv6(true);
    // The views are made before any byte is written, so the expectations below hold only if the
    // getters read the image at each call.
    auto a = CRideRecord::Create(&sv4.doc, 0);
    auto b = CRideRecord::Create(&sv6.doc, 254);
    ASSERT_TRUE(a && b);
    uint8_t* ra = sv4.Record(0);
    uint8_t* rb = sv6.Record(254);
    // Name word: bit 15 custom, bits 0-9 the user string.
    ra[0x22] = 0xFF, ra[0x23] = 0x83;
    // The word is stored low byte first, so these bytes make 0x03ff and the first game's make
    // 0x83ff. The index is 1023 in both cases: it is masked out of the word whether or not the
    // custom bit is set.
    rb[0x4a] = 0xFF, rb[0x4b] = 0x03;
    EXPECT_EQ(a->HasCustomName(), 1);
    EXPECT_EQ(a->GetNameIndex(), 1023u);
    EXPECT_EQ(b->HasCustomName(), 0);
    EXPECT_EQ(b->GetNameIndex(), 1023u);
    struct Mode {
        uint8_t stored;
        unsigned sv4, sv6;
    } modes[] = {{0x24, 0x24, 3}, {0x23, 0x23, 3}, {0x22, 0x22, 0x22}, {3, 3, 3}, {0, 0, 0}};
    // The second game's view turns the stored modes 0x23 and 0x24 into 3, while the first game's
    // view returns them unchanged. 0x22 lies just below that range and must pass through in both.
    for (const Mode& m : modes) {
        ra[4] = rb[4] = m.stored;
        EXPECT_EQ(a->GetOperatingMode(), m.sv4) << int{m.stored};
        EXPECT_EQ(b->GetOperatingMode(), m.sv6) << int{m.stored};
    }
    // No lift speed has been written to the first-game record, yet the full speed is expected. The
    // second game derives it from the byte at 0x1cd, where 6 gives the same speed within the
    // tolerance and 0 gives none.
    EXPECT_EQ(a->GetLiftSpeed(), 8.79996f);
    rb[0x1cd] = 6;
    EXPECT_NEAR(b->GetLiftSpeed(), 8.79996f, 1e-5f);
    rb[0x1cd] = 0;
    EXPECT_EQ(b->GetLiftSpeed(), 0.0f);
    // The setter must write through to the image at 0xc9, the byte that the getter reads, and not
    // to a copy in the view.
    b->SetCarsPerTrain(9);
    EXPECT_EQ(rb[0xc9], 9);
    EXPECT_EQ(b->GetCarsPerTrain(), 9u);
}

TEST(RideRecord, TypeNamesPerGame) {
    ImageDoc sv4(false), sv6(true);
    auto a = CRideRecord::Create(&sv4.doc, 1);
    auto b = CRideRecord::Create(&sv6.doc, 1);
    uint8_t* ra = sv4.Record(1);
    uint8_t* rb = sv6.Record(1);
    struct Sv4Case {
        uint8_t type;
        int supported;
        const char* name;
    } sv4Cases[] = {{3, 1, "Inverted Roller Coaster"}, {17, 1, "Mine Train Roller Coaster"}, {5, 0, ""}, {0, 0, ""}};
    // In the first game the ride type alone decides: the vehicle kind byte stays zero here and the
    // names still come out.
    for (const Sv4Case& c : sv4Cases) {
        ra[0] = c.type;
        EXPECT_EQ(a->IsSupported(), c.supported) << int{c.type};
        EXPECT_STREQ(a->GetTypeName(), c.name) << int{c.type};
    }
    // In the second game the vehicle kind is an index into this map, and the name depends on the
    // mapped number together with the ride type.
    sv6.doc.m_rideObjectMap[10] = 3;
    sv6.doc.m_rideObjectMap[11] = 29;
    sv6.doc.m_rideObjectMap[12] = 80;
    sv6.doc.m_rideObjectMap[13] = 17;
    struct Sv6Case {
        uint8_t type, kind;
        const char* name;
    } sv6Cases[] = {{3, 10, "Inverted Roller Coaster"}, {17, 11, "Mine Train Coaster"}, {3, 12, ""},
                    {17, 13, ""}, {17, 14, ""} /* maps to -1 */, {17, 200, ""}, {5, 10, ""}};
    // Type and mapped object have to fit each other. Type 17 with kind 11 maps to 29 and has a
    // name, but kind 13 maps to 17 and has none, and type 5 gets none from the object that serves
    // type 3.
    for (const Sv6Case& c : sv6Cases) {
        rb[0] = c.type;
        rb[1] = c.kind;
        EXPECT_STREQ(b->GetTypeName(), c.name) << int{c.type} << " " << int{c.kind};
    }
}

TEST(RideRecord, StationAndSchemeIndicesStayInsideTheirFields) {
    ImageDoc image(true);
    image.Pattern(3);
    auto r = CRideRecord::Create(&image.doc, 3);
    uint16_t tile = 0;
    // -1 and 4 are the nearest indices outside the four stations or schemes. The record holds the
    // pattern, so an unchecked read would show up: height 4 would return the byte at 0x5e, which
    // is 147 and belongs to the station lengths.
    for (int bad : {-1, 4, 200}) {
        EXPECT_EQ(*r->GetStationStart(&tile, bad), 0xFFFF) << bad;
        EXPECT_EQ(*r->GetStationEntrance(&tile, bad), 0xFFFF) << bad;
        EXPECT_EQ(*r->GetStationExit(&tile, bad), 0xFFFF) << bad;
        EXPECT_EQ(r->GetStationHeight(bad), 0u) << bad;
        EXPECT_EQ(r->GetStationLength(bad), 0u) << bad;
        EXPECT_EQ(r->GetTrackColourMain(bad), 0u) << bad;
        EXPECT_EQ(r->GetTrackColourAdditional(bad), 0u) << bad;
        EXPECT_EQ(r->GetTrackColourSupports(bad), 0u) << bad;
    }
    EXPECT_EQ(r->GetVehicleColour(-1), 0u);
    // Vehicle colours are bounded by the end of the record. They start at byte 6, so index 601
    // reads byte 607, the last of the 608, and index 602 would already read the next slot's
    // record.
    EXPECT_EQ(r->GetVehicleColour(601), PatternByte(607));
    EXPECT_EQ(r->GetVehicleColour(602), 0u);
    // A "no station" position comes out as it is stored, for the circuit builder to refuse.
    uint8_t* rec = image.Record(3);
    // Station 1 starts at 0x52 + 2 * 1 = 0x54. The stored 0xff07 differs from the 0xffff that a
    // bad index gives.
    rec[0x54] = 0x07, rec[0x55] = 0xFF;
    EXPECT_EQ(*r->GetStationStart(&tile, 1), 0xFF07);
}

TEST(RideRecord, ViewsLieOverTheirSlotsRecord) {
    ImageDoc sv4(false), sv6(true);
    for (int slot : {0, 100, 254}) {
        sv4.Record(slot)[0] = static_cast<uint8_t>(slot);
        // The two games get different values, and slot + 1 still fits a byte for slot 254.
        sv6.Record(slot)[0] = static_cast<uint8_t>(slot + 1);
        EXPECT_EQ(CRideRecord::Create(&sv4.doc, slot)->GetRideType(), static_cast<unsigned>(slot)) << slot;
        EXPECT_EQ(CRideRecord::Create(&sv6.doc, slot)->GetRideType(), static_cast<unsigned>(slot + 1)) << slot;
    }
    EXPECT_EQ(CRideRecord::Create(&sv6.doc, 255), nullptr);
    EXPECT_EQ(CRideRecord::Create(&sv6.doc, -1), nullptr);
    EXPECT_EQ(CRideRecord::Create(nullptr, 0), nullptr);
    CMovakDoc empty;
    EXPECT_EQ(CRideRecord::Create(&empty, 0), nullptr);
    // An image too short to hold the record.
    sv6.doc.m_parkImageSize = kSv6Records + kRecord * 10;
    // The reduced size ends exactly behind slot 9, so that record still fits and slot 10 would
    // start at the end. Only the recorded size changes, which shows that Create checks against it.
    EXPECT_NE(CRideRecord::Create(&sv6.doc, 9), nullptr);
    EXPECT_EQ(CRideRecord::Create(&sv6.doc, 10), nullptr);
}

TEST(UserStrings, EachGamesTableAndItsBounds) {
    // Both tables are one run of 1024 strings of 32 bytes. In the second game index 940 lies at
    // 0x277284 + 32 * 940 = 0x27e804 and index 941 directly after it, so nothing may jump between
    // the two.
    struct Case {
        bool second;
        int index;
        size_t offset;  // 0: the empty string
    } cases[] = {
        {false, 0, 0x19b89c},  {false, 1023, 0x19b89c + 32 * 1023}, {false, 1024, 0}, {false, -1, 0},
        {true, 941, 0x27e824}, {true, 1023, 0x27f264},             {true, 940, 0x27e804},
        {true, 0, 0x277284},   {true, 1024, 0},                     {true, -5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.second ? "second game " : "first game ") + std::to_string(c.index));
        ImageDoc image(c.second);
        if (c.offset == 0) {
            EXPECT_EQ(image.doc.GetUserString(c.index), "");
            continue;
        }
        // The nine bytes include the terminator.
        std::memcpy(image.doc.GetParkImage() + c.offset, "Goldmine", 9);
        EXPECT_EQ(image.doc.GetUserString(c.index), "Goldmine");
        // A name that fills its 32 bytes has no terminator and ends with its field.
        std::memset(image.doc.GetParkImage() + c.offset, 'A', 32);
        // The byte behind the field is set to a letter, so a reader that runs past 32 bytes
        // returns a longer string. For index 1023 this byte lies behind the table but still before
        // the first ride record.
        image.doc.GetParkImage()[c.offset + 32] = 'B';
        EXPECT_EQ(image.doc.GetUserString(c.index), std::string(32, 'A'));
    }
    CMovakDoc empty;
    EXPECT_EQ(empty.GetUserString(0), "");
}
