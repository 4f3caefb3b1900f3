#pragma once
// One selected ride of the ride view, from the ride set-up to the end of riding mode.
class CRide;
class CRideRecord;
class CVehicle;
class RideCircuit;

struct ViewRideEntry {
    CRideRecord* record = nullptr;   // owned by the document
    RideCircuit* circuit = nullptr;  // owned by the document
    CRide* ride = nullptr;           // owned by the view while riding
    int current = 0;                 // 1 for the one current entry
    float distance = 0.0f;           // written by the ride's train step, passed to its drawing
    CVehicle* vehicle = nullptr;     // owned by the view while riding
};

#include <functional>
#include <vector>

#include "platform/gfx/D3DX8Math.h"

class CMovakDoc;
struct SelectedRides;

// How the ride set-up makes and unmakes the ride objects and vehicles, and links a ride into the
// ring of selected rides (next ride, and whether it is the current one).
struct RideFactories {
    std::function<CRide*(CRideRecord* record)> makeRide;
    std::function<CVehicle*(CRideRecord* record, CRide* ride)> makeVehicle;
    std::function<void(ViewRideEntry& entry)> destroy;  // deletes the entry's ride and vehicle
    std::function<void(CRide* ride, CRide* next, bool current)> link;
};

// One entry per selected circuit (indices into the document's circuits, in list order): its record,
// circuit, ride and vehicle, the set of selected park ride indices, the first entry current and the
// rides linked in a ring (a single ride to itself). Fails, leaving no entries and deleting every ride
// and vehicle made, when nothing is selected, a circuit index is not the document's, or a factory
// gives nothing.
bool SetupRideEntries(CMovakDoc& doc, const std::vector<int>& selectedCircuits, const RideFactories& factories,
                      std::vector<ViewRideEntry>& entries, SelectedRides& selected);

// Where the ride music sounds: 16 units above the base of the start tile (x, y) of the ride's first
// station, at the tile's centre; h is the height of that tile's first element.
D3DXVECTOR3 RideMusicPosition(int x, int y, int h);
