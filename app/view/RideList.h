#pragma once
// The ride list of the form: which rides it shows, with what text and in what order, and the set of
// selected park ride indices that the scene builders read.
#include <cstdint>
#include <string>
#include <vector>

#include "app/view/ViewRideEntry.h"

class CMovakDoc;

struct RideListItem {
    std::string text;  // what the list shows
    int circuit = 0;   // the item data: the index into the document's circuits
};

// The items of the list for the open park, in the order in which the sorted list shows them: one per
// ride circuit that has a ride record. Equal texts keep the order of their circuits. Empty without a
// park.
std::vector<RideListItem> BuildRideList(const CMovakDoc& doc);

// The sorted list's order: case-insensitive, byte by byte.
bool RideListLess(const std::string& a, const std::string& b);

// A 256-bit set of park ride indices: bit (i mod 32) of word i / 32.
struct SelectedRides {
    uint32_t words[8] = {};
    void Clear();
    // Indices outside 0 to 255 are not stored.
    void Set(int rideIndex);
    bool Has(int rideIndex) const;
};

// Moves the current flag to the entry after the current one (after the last, the first) and returns
// its index; -1 when there are no entries. With no entry current, the first becomes current.
int AdvanceCurrentEntry(std::vector<ViewRideEntry>& entries);
