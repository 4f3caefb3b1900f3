/*
 * Builds the ride view's entries as all or nothing, and places the ride music. SetupRideEntries
 * checks and fills one entry at a time, and on a failure hands the whole list to Unmake. Linking
 * waits for a second loop because each ride needs its successor to exist.
 */
#include "app/view/ViewRideEntry.h"

#include "app/view/RideList.h"
#include "park/MovakDoc.h"

namespace {

// Entries not reached yet hold nulls and are skipped, while one with a ride but no vehicle still
// goes to destroy.
void Unmake(std::vector<ViewRideEntry>& entries, const RideFactories& factories) {
    for (ViewRideEntry& e : entries)
        if (e.ride || e.vehicle)
            factories.destroy(e);
    entries.clear();
}

}  // namespace

bool SetupRideEntries(CMovakDoc& doc, const std::vector<int>& selectedCircuits, const RideFactories& factories,
                      std::vector<ViewRideEntry>& entries, SelectedRides& selected) {
    entries.clear();
    // Returning here leaves `selected` as it was.
    if (selectedCircuits.empty())
        return false;
    selected.Clear();
    entries.resize(selectedCircuits.size());
    for (size_t i = 0; i < selectedCircuits.size(); ++i) {
        const int c = selectedCircuits[i];
        RideCircuit* circuit = c >= 0 && static_cast<size_t>(c) < doc.m_circuits.size()
                                   ? doc.m_circuits[static_cast<size_t>(c)].get()
                                   : nullptr;
        if (!circuit || !circuit->m_pRecord) {
            Unmake(entries, factories);
            return false;
        }
        ViewRideEntry& e = entries[i];
        selected.Set(circuit->m_rideIndex);
        e.record = circuit->m_pRecord;
        e.circuit = circuit;
        e.ride = factories.makeRide(e.record);
        e.vehicle = e.ride ? factories.makeVehicle(e.record, e.ride) : nullptr;
        if (!e.ride || !e.vehicle) {
            Unmake(entries, factories);
            return false;
        }
    }
    entries[0].current = 1;
    // Three entries link 0 to 1, 1 to 2 and 2 to 0.
    for (size_t i = 0; i < entries.size(); ++i)
        factories.link(entries[i].ride, entries[(i + 1) % entries.size()].ride, i == 0);
    return true;
}

D3DXVECTOR3 RideMusicPosition(int x, int y, int h) {
    // Tile y becomes world z: tile (2, 3) with h 10 gives (40, 36, 56).
    return D3DXVECTOR3(static_cast<float>(x * 16 + 8), static_cast<float>(2 * h + 16), static_cast<float>(y * 16 + 8));
}
