/*
 * Turns the document's circuits into sorted list items, keeps the selected ride indices as bits,
 * and passes the current flag round the view's entries. Items carry their circuit index, so
 * sorting does not break the link to the document.
 */
#include "app/view/RideList.h"

#include <algorithm>
#include <cctype>

#include "park/MovakDoc.h"
#include "park/RideListName.h"

bool RideListLess(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // tolower is undefined for negative values, which a plain char above 127 can have.
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

std::vector<RideListItem> BuildRideList(const CMovakDoc& doc) {
    std::vector<RideListItem> items;
    if (!doc.HasPark())
        return items;
    for (size_t i = 0; i < doc.m_circuits.size(); ++i) {
        const RideCircuit* circuit = doc.m_circuits[i].get();
        if (!circuit || !circuit->m_pRecord)
            continue;
        // Skipped circuits still count in i, so the item data is not a list position.
        items.push_back({RideListName(doc, *circuit->m_pRecord), static_cast<int>(i)});
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const RideListItem& a, const RideListItem& b) { return RideListLess(a.text, b.text); });
    return items;
}

void SelectedRides::Clear() { std::fill(std::begin(words), std::end(words), 0u); }

void SelectedRides::Set(int rideIndex) {
    if (rideIndex < 0 || rideIndex >= 256)
        return;
    // Index 70 sets bit 6 of word 2.
    words[rideIndex / 32] |= 1u << (rideIndex % 32);
}

bool SelectedRides::Has(int rideIndex) const {
    if (rideIndex < 0 || rideIndex >= 256)
        return false;
    return (words[rideIndex / 32] >> (rideIndex % 32)) & 1u;
}

int AdvanceCurrentEntry(std::vector<ViewRideEntry>& entries) {
    if (entries.empty())
        return -1;
    // Stays 0 when no entry is current, which makes the first one current.
    int next = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].current) {
            entries[i].current = 0;
            // With three entries, index 2 wraps to 0; a lone entry gets its own flag back.
            next = static_cast<int>((i + 1) % entries.size());
            break;
        }
    }
    entries[static_cast<size_t>(next)].current = 1;
    return next;
}
