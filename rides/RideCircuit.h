#pragma once
// A ride's track as found on the park map: its pieces in the order a train runs through them, and
// the piece on which each station starts. The document builds one per ride it keeps when a park is
// opened; everything that later builds paths, meshes, stations and trains walks these segments,
// never the map.
#include <cstdint>
#include <vector>

#include "track/TrackSegment.h"

class CMovakDoc;
class CRideRecord;
class CTel;
struct MapElement;
struct PathNode;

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
