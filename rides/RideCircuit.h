#pragma once
// A ride's track as found on the park map: its pieces in the order a train runs through them, and
// the piece on which each station starts. The document builds one per ride it keeps when a park is
// opened; everything that later builds paths, meshes, stations and trains walks these segments,
// never the map.
#include <cstdint>
#include <vector>

class CMovakDoc;
class CRideRecord;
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

// How a program builds circuits where programs differ. The defaults are the rules for parks of both
// games; a first-game-only program opens every dead end and starts its vertical pieces at the tile
// centre by its own flag.
struct CircuitRules {
    // A dead end gives an open circuit whatever the ride's operating mode (otherwise the modes that
    // must close their track fail the build there).
    bool deadEndsOpen = false;
    // Track type flags of pieces whose segment starts 8 units further on, at the tile centre, after
    // the walk; 0 for none.
    std::uint32_t centreShiftFlags = 0;
};

class RideCircuit {
public:
    RideCircuit() = default;
    virtual ~RideCircuit() = default;
    RideCircuit(const RideCircuit&) = delete;
    RideCircuit& operator=(const RideCircuit&) = delete;

    // Builds the circuit of the ride in slot rideIndex of the document's ride records: 1 on success,
    // 0 on failure, which leaves the circuit empty. Every walk over the map and over the pieces is
    // bounded, so a damaged map ends the build rather than looping. Raises the highest tile sequence
    // of the catalogue types that the ride's elements use, also when the build then fails.
    int Build(CMovakDoc* document, int rideIndex);
    int Build(CMovakDoc* document, int rideIndex, const CircuitRules& rules);

    // Frees the segments and the station table; both counts become 0. Returns 0.
    int Clear();

    // The segment at position i of the running order; i == m_count is the sentinel (a copy of 0).
    TrackSegment* Segment(int i) { return &m_segments[static_cast<std::size_t>(i)]; }
    const TrackSegment* Segment(int i) const { return &m_segments[static_cast<std::size_t>(i)]; }

    CRideRecord* m_pRecord = nullptr;  // not owned: the document owns the records
    // The pieces in running order, then the sentinel: m_count + 1 entries in one block (empty when
    // there is no circuit). The block is never resized once built, so the pointers into it hold.
    std::vector<TrackSegment> m_segments;
    int m_count = 0;
    int m_open = 0;  // 1 when the track runs off at an end, 0 for a closed loop
    // One entry per station of the record: the segment on which that station starts, or null.
    std::vector<TrackSegment*> m_stations;
    int m_rideIndex = 0;
};
