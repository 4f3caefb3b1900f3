#pragma once
// The built-in tables of the park loader: the object names that a second-game park's object entries
// are matched against, and the second game's surface and footpath numbering in the first game's.
#include <cstdint>

// Ride-vehicle object names, indexed as the ride code numbers vehicles; "" is an empty slot (matched
// only by an entry whose name begins with a blank); ended by null.
extern const char* const kRideObjectNames[];
// Footpath object names, indexed by the first game's path type; ended by null.
extern const char* const kPathObjectNames[];

// The first game's terrain style for each of the second game's sixteen.
extern const uint8_t kSv6TerrainStyle[16];

// How a second-game footpath is rewritten, by the index p of its path object (row p + 1; row 0 is
// an unmatched object). -1 keeps the field as it is.
struct PathRewrite {
    int8_t queueKind, queueVariant;     // a queue: K and V (its path type becomes 0)
    int8_t type, kind, variant;         // any other path: T, K and V
};
extern const PathRewrite kSv6PathRewrite[17];
