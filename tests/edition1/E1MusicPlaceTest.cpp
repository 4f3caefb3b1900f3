// Where zyk3d's ride music sounds from: above the entrance of station 0, 16 units over the base of
// the first entrance element on that tile; without such an element, or without an entrance tile on
// the map, it has no place.
#include <string>

#include <gtest/gtest.h>

#include "app/view/MusicPlace.h"
#include "edition1/E1Doc.h"
#include "park/RideRecord.h"
#include "tests/park/TempFile.h"
#include "tests/support/ParkWriter.h"
#include "tests/support/ScriptedMessageBox.h"

namespace {

constexpr int kGround = 8;  // the park writer's surface height

}  // namespace

TEST(E1MusicPlace, TheMusicSoundsAboveStationZerosEntrance) {
    struct Case {
        const char* what;
        int entranceX, entranceY;
        bool entranceElement;  // the entrance tile holds an entrance element (at height 12)
        bool placed;
    };
    const Case cases[] = {
        {"entrance tile with its entrance", 21, 39, true, true},
        {"entrance tile without an entrance element", 21, 39, false, false},
        {"no entrance tile", 0xFF, 0xFF, false, false},
        {"entrance tile off the map", 200, 39, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::TileMap map(128, 128, kGround);
        fixture::Bytes image = fixture::Sv4Image();
        // A closed station row is not needed: the record alone names the entrance.
        const int types[] = {2, 3, 1};
        for (int i = 0; i < 3; ++i) {
            map.At(20 + i, 40).push_back(fixture::Track(kGround, types[i], 0, 0, 2));
            map.At(20 + i, 40).back().b[1] = 0x0F;
        }
        if (c.entranceElement)
            map.At(21, 39).push_back(fixture::Entrance(12, 0));
        fixture::PutSv4Map(image, map);
        fixture::Sv4Ride ride;
        ride.stationX = 20;
        ride.stationY = 40;
        ride.stationHeight = kGround;
        ride.stationLength = 3;
        ride.entranceX = c.entranceX;
        ride.entranceY = c.entranceY;
        fixture::PutSv4Ride(image, ride);
        TempFile file("music.sv4", fixture::WriteSv4(image, {}));
        fixture::ScriptedMessageBoxes boxes;
        CE1Doc doc;
        ASSERT_TRUE(doc.OnOpenDocument(file.Path()));
        ASSERT_FALSE(doc.m_rideRecords.empty());
        const CRideRecord* record = nullptr;
        for (const auto& r : doc.m_rideRecords)
            if (r)
                record = r.get();
        ASSERT_NE(record, nullptr);
        D3DXVECTOR3 at(-1.0f, -1.0f, -1.0f);
        EXPECT_EQ(EntranceMusicPosition(doc, *record, at), c.placed);
        if (c.placed)
            EXPECT_EQ(at, D3DXVECTOR3(16.0f * 21 + 8, 2.0f * 12 + 16, 16.0f * 39 + 8));
        else
            EXPECT_EQ(at, D3DXVECTOR3(-1.0f, -1.0f, -1.0f));
    }
}
