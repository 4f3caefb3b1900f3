// The ride list: which rides it shows, their texts and order, the selected-ride set, and the ring of
// current entries that R walks.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/view/RideList.h"
#include "park/MovakDoc.h"

// Covers the way from a document to the rides on show: BuildRideList turns circuits into sorted
// texts, SelectedRides remembers ride indices as bits, and AdvanceCurrentEntry moves the current
// mark. An empty document is valid input and gives an empty list. The tests on plain values need
// no park, while the one on a real park is skipped when its file is absent.
TEST(RideList, EmptyWithoutAPark) {
    CMovakDoc doc;
    EXPECT_TRUE(BuildRideList(doc).empty());
}

TEST(RideList, SortOrderIsCaseInsensitive) {
    // Texts that differ only in case are not less in either direction, as sorting requires of
    // equal items. When one text begins with the other, the shorter comes first.
    struct Case {
        const char* a;
        const char* b;
        bool less;
    } cases[] = {
        {"Mine Train Coaster 1", "Mine Train Coaster 2", true},
        {"Mine Train Coaster 2", "Mine Train Coaster 1", false},
        {"goldmine - Mine Train Coaster", "Danglefeet - Inverted Roller Coaster", false},
        {"danglefeet", "Goldmine", true},
        {"ABC", "abc", false},
        {"abc", "ABC", false},
        {" - Inverted Roller Coaster", "Aardvark", true},  // an empty custom name sorts first
        {"Ride", "Ride 1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " < " + c.b);
        EXPECT_EQ(RideListLess(c.a, c.b), c.less);
    }
}

TEST(RideList, RealParkListsItsTwoCoastersByName) {
    const std::string path = std::string(QV_PARKS_DIR) + "/bpb.sv6";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "the real park " << path << " is absent; skipping";
    CMovakDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    const std::vector<RideListItem> items = BuildRideList(doc);
    // Stops the test here if the count is wrong, because the lines below index both items.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].text, "Danglefeet - Inverted Roller Coaster");
    EXPECT_EQ(items[1].text, "Goldmine - Mine Train Coaster");
    // The item data, not the position, leads to the circuit.
    ASSERT_LT(static_cast<size_t>(items[0].circuit), doc.m_circuits.size());
    ASSERT_LT(static_cast<size_t>(items[1].circuit), doc.m_circuits.size());
    EXPECT_EQ(doc.m_circuits[static_cast<size_t>(items[0].circuit)]->m_rideIndex, 101);
    EXPECT_EQ(doc.m_circuits[static_cast<size_t>(items[1].circuit)]->m_rideIndex, 26);
}

TEST(RideList, SelectedRidesSetHoldsOnlyValidIndices) {
    SelectedRides set;
    // The last three values lie outside 0 to 255 and must be ignored, not written past the array
    // or wrapped onto another ride.
    for (int i : {0, 31, 32, 101, 255, -1, 256, 1000})
        set.Set(i);
    EXPECT_TRUE(set.Has(0));
    EXPECT_TRUE(set.Has(31));
    EXPECT_TRUE(set.Has(32));
    EXPECT_TRUE(set.Has(101));
    EXPECT_TRUE(set.Has(255));
    EXPECT_FALSE(set.Has(1));
    EXPECT_FALSE(set.Has(-1));
    EXPECT_FALSE(set.Has(256));
    // 101 = 3 x 32 + 5. The neighbours 31 and 32 in the list above test the border between two
    // words.
    EXPECT_EQ(set.words[3], 1u << 5);  // ride 101: bit 5 of word 3
    EXPECT_EQ(set.words[0], (1u << 0) | (1u << 31));
    set.Clear();
    EXPECT_FALSE(set.Has(101));
}

// An empty ring has no current entry and gives -1, and a single entry stays current.
TEST(RideList, NextRideWalksTheEntriesInOrder) {
    std::vector<ViewRideEntry> none;
    EXPECT_EQ(AdvanceCurrentEntry(none), -1);

    std::vector<ViewRideEntry> one(1);
    one[0].current = 1;
    EXPECT_EQ(AdvanceCurrentEntry(one), 0);
    EXPECT_EQ(one[0].current, 1);

    std::vector<ViewRideEntry> three(3);
    three[0].current = 1;
    // From entry 0 the walk goes 1, 2, back to 0 and on to 1. The count inside the loop makes sure
    // that the old mark is removed whenever the new one is set.
    for (int expected : {1, 2, 0, 1}) {
        EXPECT_EQ(AdvanceCurrentEntry(three), expected);
        int currents = 0;
        for (const ViewRideEntry& e : three)
            currents += e.current;
        EXPECT_EQ(currents, 1);
        EXPECT_EQ(three[static_cast<size_t>(expected)].current, 1);
    }
}
