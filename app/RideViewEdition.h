#pragma once
// What the ride view of an edition does differently; the defaults are the program's.
#include <cstdint>
#include <functional>
#include <memory>

#include "render/D3DEnvironment.h"
#include "rides/Ride.h"

struct RideViewEdition {
    // The 3D environment the view holds; empty makes the program's.
    std::function<std::unique_ptr<CD3DEnvironment>()> makeEnvironment;
    // The trains' rules, given to every ride the view makes.
    RideRules rideRules;
    // Key O's fog: its colour, whether it starts at half the cull distance (else at 0, the
    // device's default), and whether it is measured by range rather than depth.
    uint32_t fogColour = 0x808080;
    bool fogStartsAtHalf = true;
    bool rangeFog = false;
    // The cull distance, which is also the fog's end, when riding starts.
    float cullDistance = 2000.0f;
    // The camera stays within 16 and 16 * (limit + 1) on x and z; a negative limit takes the
    // park's map size.
    int cameraTileLimit = -1;
    // The ride music sounds from station 0's entrance rather than from its start tile.
    bool musicAtEntrance = false;
};
