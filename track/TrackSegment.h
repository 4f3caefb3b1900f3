#pragma once
// One placed track piece of a ride's circuit: where it lies on the map, which catalogue type it
// is, and its neighbours and path nodes once the ride is built. Plain data, read by the rides, the
// track mesh and the support structures alike.
#include <cstdint>

class CTel;
struct MapElement;
struct PathNode;

// Bits of TrackSegment::flags.
enum : std::uint8_t {
    TS_SPEED_MASK = 0x0F,   // the piece's speed setting (0-15)
    TS_INVERTED = 0x40,     // the piece is ridden upside down
    TS_CHAIN_LIFT = 0x80,   // the piece carries a chain lift
};

// Bits of TrackSegment::placement.
enum : std::uint8_t {
    TS_DIRECTION_MASK = 0x03,  // the map element's direction (0-3)
    TS_UNDERGROUND = 0x04,     // the piece lies under its tile's ground surface
    TS_OPEN_END = 0x08,        // the first or last piece of an open circuit
};

// One placed track piece of a circuit.
struct TrackSegment {
    std::uint8_t flags = 0;
    std::uint8_t reserved0 = 0;
    std::int16_t x = 0;       // world x of the entry point (16 units to a tile)
    std::int16_t y = 0;       // world coordinate of the entry point along the map's rows
    std::int16_t height = 0;  // entry height in height units, second-game heights doubled
    std::uint8_t placement = 0;
    std::uint8_t reserved1[3] = {};
    CTel* tel = nullptr;              // the piece's type in the catalogue (not owned)
    MapElement* element = nullptr;    // the piece's first element in the park (not owned)
    float length = 0.0f;              // path length in feet, once the ride path is built
    TrackSegment* prev = nullptr;     // neighbours in running order; null at an open circuit's ends
    TrackSegment* next = nullptr;
    PathNode* firstNode = nullptr;    // the piece's first node of the ride's main path
    PathNode* firstAltNode = nullptr; // and of its alternative path
    int nodeCount = 0;

    int GetSpeedSetting() const { return flags & TS_SPEED_MASK; }
    bool IsInverted() const { return (flags & TS_INVERTED) != 0; }
    bool HasChainLift() const { return (flags & TS_CHAIN_LIFT) != 0; }
    int GetDirection() const { return placement & TS_DIRECTION_MASK; }
    bool IsUnderground() const { return (placement & TS_UNDERGROUND) != 0; }
    bool IsOpenEnd() const { return (placement & TS_OPEN_END) != 0; }
};
