// The ride set-up: entries from the selected circuits, the first current, the ring of rides, and
// a clean failure that leaves nothing made.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "app/view/RideList.h"
#include "app/view/ViewRideEntry.h"
#include "park/MovakDoc.h"

namespace {

// Stand-ins: a ride and a vehicle are numbered tokens; the test only counts what lives.
struct Tokens {
    // Counts rides only. It also numbers the tokens, so it never goes down.
    int made = 0;
    // Counts rides and vehicles together. It must return to 0 after a failed set-up.
    int live = 0;
    // Counts down with each vehicle made, and the vehicle asked for at 0 fails. Starting at -1 it
    // only moves further away from 0, so no vehicle fails.
    int failAt = -1;  // the n-th vehicle (from 0) is not made
    // Maps each ride to the next one and to its current flag, exactly as the set-up linked them.
    std::map<CRide*, std::pair<CRide*, bool>> ring;

    // The functions capture this object by pointer, so it must outlive them. Each call returns a
    // new set, but all sets work on the same counters.
    RideFactories Factories() {
        RideFactories f;
        f.makeRide = [this](CRideRecord*) {
            ++live;
            // The pointer is only a number and must never be dereferenced. The first ride becomes
            // 0x1010 and the second 0x1020, so they can serve as distinct keys in the ring.
            return reinterpret_cast<CRide*>(static_cast<uintptr_t>(0x1000 + 16 * ++made));
        };
        // With failAt at 1 the first vehicle is made and lowers it to 0, and the second returns
        // null. It then stays at 0, so later vehicles would fail too.
        f.makeVehicle = [this](CRideRecord*, CRide*) -> CVehicle* {
            if (failAt == 0)
                return nullptr;
            --failAt;
            ++live;
            return reinterpret_cast<CVehicle*>(static_cast<uintptr_t>(0x9000 + 16 * made));
        };
        // Counts only the pointers that are set, so an entry with a ride but no vehicle takes off
        // 1. Clearing both makes a second destroy of the same entry count nothing.
        f.destroy = [this](ViewRideEntry& e) {
            live -= (e.ride ? 1 : 0) + (e.vehicle ? 1 : 0);
            e.ride = nullptr;
            e.vehicle = nullptr;
        };
        f.link = [this](CRide* ride, CRide* next, bool current) { ring[ride] = {next, current}; };
        return f;
    }
};

// The file is looked for first, so an absent park is never handed to the document.
bool OpenBpb(CMovakDoc& doc) {
    const std::string path = std::string(QV_PARKS_DIR) + "/bpb.sv6";
    return std::filesystem::exists(path) && doc.OnOpenDocument(path);
}

}  // namespace

TEST(RideSetup, NothingSelectedFails) {
    CMovakDoc doc;
    Tokens t;
    // Starts with two entries, so the check below proves that a failed set-up empties the list and
    // does not merely leave it alone.
    std::vector<ViewRideEntry> entries(2);
    SelectedRides selected;
    EXPECT_FALSE(SetupRideEntries(doc, {}, t.Factories(), entries, selected));
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(t.made, 0);
}

TEST(RideSetup, CircuitOutsideTheDocumentFailsCleanly) {
    CMovakDoc doc;
    Tokens t;
    std::vector<ViewRideEntry> entries;
    SelectedRides selected;
    // A new document has no circuits, so even index 0 is out of range. The negative index below
    // has to be caught as well.
    EXPECT_FALSE(SetupRideEntries(doc, {0}, t.Factories(), entries, selected));
    EXPECT_FALSE(SetupRideEntries(doc, {-1}, t.Factories(), entries, selected));
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(t.live, 0);
}

TEST(RideSetup, TwoRidesOfTheRealParkMakeARing) {
    CMovakDoc doc;
    if (!OpenBpb(doc))
        GTEST_SKIP() << "the real park bpb.sv6 is absent; skipping";
    const std::vector<RideListItem> items = BuildRideList(doc);
    ASSERT_EQ(items.size(), 2u);
    Tokens t;
    std::vector<ViewRideEntry> entries;
    SelectedRides selected;
    ASSERT_TRUE(SetupRideEntries(doc, {items[0].circuit, items[1].circuit}, t.Factories(), entries, selected));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].current, 1);
    EXPECT_EQ(entries[1].current, 0);
    EXPECT_EQ(entries[0].circuit->m_rideIndex, 101);  // Danglefeet, first in the list
    EXPECT_TRUE(selected.Has(101));
    EXPECT_TRUE(selected.Has(26));
    EXPECT_FALSE(selected.Has(0));
    // The first entry links to the second and carries the current flag. The second links back to
    // the first, which closes the ring.
    EXPECT_EQ(t.ring[entries[0].ride], std::make_pair(entries[1].ride, true));
    EXPECT_EQ(t.ring[entries[1].ride], std::make_pair(entries[0].ride, false));

    // A single ride links to itself.
    for (ViewRideEntry& e : entries)
        t.Factories().destroy(e);
    // The first set-up's links must go, so that the check below can only find the new one.
    t.ring.clear();
    // Reuses the filled list and the filled set. Both must be replaced, which is why ride 101 is
    // no longer selected afterwards.
    ASSERT_TRUE(SetupRideEntries(doc, {items[1].circuit}, t.Factories(), entries, selected));
    EXPECT_EQ(t.ring[entries[0].ride].first, entries[0].ride);
    EXPECT_FALSE(selected.Has(101));
}

TEST(RideSetup, AFactoryFailureUnmakesEverything) {
    CMovakDoc doc;
    if (!OpenBpb(doc))
        GTEST_SKIP() << "the real park bpb.sv6 is absent; skipping";
    const std::vector<RideListItem> items = BuildRideList(doc);
    Tokens t;
    t.failAt = 1;  // the second ride's vehicle
    std::vector<ViewRideEntry> entries;
    SelectedRides selected;
    EXPECT_FALSE(SetupRideEntries(doc, {items[0].circuit, items[1].circuit}, t.Factories(), entries, selected));
    EXPECT_TRUE(entries.empty());
    // Both rides were made before the second vehicle failed, so there are two rides and one
    // vehicle to undo.
    EXPECT_EQ(t.made, 2);
    EXPECT_EQ(t.live, 0);  // the second ride itself included
    // No link was made, so linking waits until every entry is complete.
    EXPECT_TRUE(t.ring.empty());
}

TEST(RideSetup, MusicSoundsAboveTheStationTile) {
    // Tiles are 16 units wide and the sound sits in the middle of one: 10 x 16 + 8 = 168 and 20 x
    // 16 + 8 = 328. The second argument goes to z and the third sets the height y.
    const D3DXVECTOR3 p = RideMusicPosition(10, 20, 7);
    EXPECT_FLOAT_EQ(p.x, 168.0f);
    EXPECT_FLOAT_EQ(p.y, 30.0f);
    EXPECT_FLOAT_EQ(p.z, 328.0f);
}
