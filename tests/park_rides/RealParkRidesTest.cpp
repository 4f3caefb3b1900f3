// The ride records of the real second-game parks, checked against facts read with an independent
// reader of the format (the parks folder's README), and their names as the ride list shows them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "park/MovakDoc.h"
#include "park/RideRecord.h"

namespace {

bool HaveParks() {
    return std::filesystem::is_directory(QV_PARKS_DIR);
}

#define SKIP_WITHOUT_PARKS()                                                                          \
    if (!HaveParks())                                                                                 \
    GTEST_SKIP() << "the real parks folder " << QV_PARKS_DIR << " is absent; skipping"

// The name the ride list gives a ride: "%s - %s" with the custom name, else "%s %d" with the ride
// number.
std::string ListName(const CMovakDoc& doc, const CRideRecord& r) {
    char buf[128];
    if (r.HasCustomName())
        std::snprintf(buf, sizeof buf, "%s - %s", doc.GetUserString(static_cast<int>(r.GetNameIndex())).c_str(),
                      r.GetTypeName());
    else
        std::snprintf(buf, sizeof buf, "%s %d", r.GetTypeName(), static_cast<int>((r.GetNameArguments() >> 16) & 0xFF));
    return buf;
}

}  // namespace

TEST(RealParkRides, CoastersOfTheRealParks) {
    SKIP_WITHOUT_PARKS();
    struct Case {
        const char* file;
        int slot;
        unsigned type, stations, trains, cars;
        const char* name;  // null: not checked
    } cases[] = {
        {"bpb.sv6", 26, 17, 1, 3, 2, "Goldmine - Mine Train Coaster"},
        {"bpb.sv6", 101, 3, 1, 2, 9, "Danglefeet - Inverted Roller Coaster"},
        {"Dynamite_Dunes.sv6", 0, 17, 1, 3, 5, nullptr},
        {"gymnasiast1.sv6", 6, 17, 1, 2, 7, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " slot " + std::to_string(c.slot));
        CMovakDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(std::string(QV_PARKS_DIR) + "/" + c.file));
        auto r = CRideRecord::Create(&doc, c.slot);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->IsSecondGame(), 1);
        EXPECT_EQ(r->IsSupported(), 1);
        EXPECT_EQ(r->GetRideType(), c.type);
        EXPECT_EQ(r->GetStationCount(), c.stations);
        EXPECT_EQ(r->GetTrainCount(), c.trains);
        EXPECT_EQ(r->GetCarsPerTrain(), c.cars);
        EXPECT_STRNE(r->GetTypeName(), "");
        if (c.name) {
            EXPECT_EQ(ListName(doc, *r), c.name);
        }
        // The first station starts on a tile of the map that holds this ride's track at the
        // station's height.
        uint16_t start = 0;
        r->GetStationStart(&start, 0);
        const int x = start & 0xFF, y = start >> 8;
        ASSERT_LE(x, doc.m_maxX);
        ASSERT_LE(y, doc.m_maxY);
        bool found = false;
        const unsigned height = r->GetStationHeight(0);
        for (MapElement* e = doc.m_tileRows[y][x]; e; ++e) {
            if (e->GetType() == MapElement::TYPE_TRACK && e->GetRideIndex() == c.slot &&
                static_cast<unsigned>(e->GetBaseHeight()) == height)
                found = true;
            if (e->IsLast())
                break;
        }
        EXPECT_TRUE(found) << "no track of the ride at tile " << x << "," << y << " height " << height;
    }
}

TEST(RealParkRides, EveryRideSlotReadsWithinItsRecord) {
    SKIP_WITHOUT_PARKS();
    CMovakDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(std::string(QV_PARKS_DIR) + "/bpb.sv6"));
    int supported = 0;
    for (int slot = 0; slot < 255; ++slot) {
        auto r = CRideRecord::Create(&doc, slot);
        ASSERT_TRUE(r) << slot;
        if (!r->IsSupported())
            continue;
        ++supported;
        // This park's custom names lie below index 941, which the second game's table also holds.
        if (r->HasCustomName()) {
            EXPECT_LT(r->GetNameIndex(), 941u) << slot;
            EXPECT_NE(doc.GetUserString(static_cast<int>(r->GetNameIndex())), "") << slot;
        }
    }
    EXPECT_EQ(supported, 2);
}
