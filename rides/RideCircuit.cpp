#include "rides/RideCircuit.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>

#include "park/MapElement.h"
#include "park/MovakDoc.h"
#include "park/RideRecord.h"
#include "track/Tel.h"
#include "track/TelCatalogue.h"
#include "track/TelClasses.h"

namespace {

constexpr int kTile = 16;
// Operating modes under which a ride's track must close on itself: a dead end there is a broken
// track, not an open course.
constexpr unsigned kModeNormal = 0;
constexpr unsigned kModeClosedCircuit = 0x22;
// Station piece types (end, begin, middle).
constexpr int kFirstStationType = 1;
constexpr int kLastStationType = 3;
constexpr int kEndStationType = 1;
// A station piece's speed setting, and a cable lift's.
constexpr std::uint8_t kStationSpeed = 8;
constexpr std::uint8_t kCableLiftSpeed = 7;

// A track element of ride `ride`: type track with a quadrant bit set and the ride's index.
bool IsRideTrack(const MapElement& e, int ride) {
    return e.GetType() == MapElement::TYPE_TRACK && (e.b[1] & 0x0F) != 0 && e.GetRideIndex() == ride;
}

// A piece found on the map (the first element of a track piece of the ride).
struct Piece {
    CTel* tel;
    MapElement* element;
    int entry[2];      // entry point in world units
    int next = -1;     // index of the piece that continues it, -1 for none yet
    int station = -1;  // the station that starts on it
};

// The entry point of a piece on tile (column, row): the middle of the tile edge by which a train
// enters, or the tile centre for a piece that starts vertical.
void EntryPoint(const CTel& tel, int direction, int column, int row, int entry[2]) {
    const int x = kTile * column;
    const int y = kTile * row;
    if (tel.m_flags & TF_START_VERTICAL) {
        entry[0] = x + 8;
        entry[1] = y + 8;
        return;
    }
    switch (direction) {
    case 0: entry[0] = x + 16; entry[1] = y + 8; break;
    case 1: entry[0] = x + 8; entry[1] = y; break;
    case 2: entry[0] = x; entry[1] = y + 8; break;
    default: entry[0] = x + 8; entry[1] = y + 16; break;
    }
}

// The tile's first element, or null outside the document's grid.
MapElement* TileStart(const CMovakDoc& doc, int column, int row) {
    if (row < 0 || column < 0 || row > doc.m_maxY || column > doc.m_maxX)
        return nullptr;
    const auto r = static_cast<std::size_t>(row);
    const auto c = static_cast<std::size_t>(column);
    if (r >= doc.m_tileRows.size() || c >= doc.m_tileRows[r].size())
        return nullptr;
    return doc.m_tileRows[r][c];
}

// A surface element follows e in its tile's list: the piece runs under the ground.
bool UnderSurface(const MapElement* e) {
    while (!e->IsLast()) {
        ++e;
        if (e->GetType() == MapElement::TYPE_SURFACE)
            return true;
    }
    return false;
}

}  // namespace

int RideCircuit::Clear() {
    m_segments.clear();
    m_segments.shrink_to_fit();
    m_stations.clear();
    m_stations.shrink_to_fit();
    m_count = 0;
    m_open = 0;
    return 0;
}

int RideCircuit::Build(CMovakDoc* document, int rideIndex) {
    return Build(document, rideIndex, CircuitRules{});
}

int RideCircuit::Build(CMovakDoc* document, int rideIndex, const CircuitRules& rules) {
    Clear();
    if (!document || rideIndex < 0 || static_cast<std::size_t>(rideIndex) >= document->m_rideRecords.size())
        return 0;
    CRideRecord* record = document->m_rideRecords[static_cast<std::size_t>(rideIndex)].get();
    if (!record || !record->IsSupported())
        return 0;
    m_pRecord = record;
    m_rideIndex = rideIndex;
    const CMovakDoc& doc = *document;
    const int heightScale = doc.IsSecondGame() ? 2 : 1;

    // Stations: the table has one entry per station the record counts; the record itself answers
    // "no station" for an index beyond the ones it stores.
    const unsigned stationCount = record->GetStationCount();
    if (stationCount == 0)
        return Clear();
    m_stations.assign(stationCount, nullptr);
    struct StationStart {
        int column, row, height;
    };
    std::vector<StationStart> starts(stationCount);
    for (unsigned s = 0; s < stationCount; ++s) {
        uint16_t tile = 0;
        record->GetStationStart(&tile, static_cast<int>(s));
        const int x = tile & 0xFF;
        const int y = tile >> 8;
        if (x == 0xFF || y == 0xFF)
            starts[s] = {-1, -1, -1};
        else
            starts[s] = {x, y, static_cast<int>(record->GetStationHeight(static_cast<int>(s))) * heightScale};
    }
    if (starts[0].column < 0)
        return Clear();

    // The start element: the first piece of this ride on station 0's tile at the station's height.
    MapElement* startElement = nullptr;
    for (MapElement* e = TileStart(doc, starts[0].column, starts[0].row); e; ++e) {
        if (IsRideTrack(*e, rideIndex) && e->GetSequence() == 0 && doc.GetElementHeight(e) == starts[0].height) {
            startElement = e;
            break;
        }
        if (e->IsLast())
            break;
    }
    if (!startElement)
        return Clear();

    // Collect the ride's pieces in map order, raising each type's highest tile sequence on the way.
    std::vector<Piece> pieces;
    std::unordered_map<const MapElement*, int> pieceOf;
    int start = -1;
    bool hasStationPiece = false;
    for (int row = 0; row <= doc.m_maxY; ++row) {
        for (int column = 0; column <= doc.m_maxX; ++column) {
            for (MapElement* e = TileStart(doc, column, row); e; ++e) {
                if (IsRideTrack(*e, rideIndex)) {
                    CTel* tel = theTelCatalogue[static_cast<std::size_t>(e->GetTrackType())];
                    if (!tel)
                        return Clear();
                    const int sequence = e->GetSequence();
                    if (sequence > tel->m_lastSequence)
                        tel->m_lastSequence = static_cast<std::uint8_t>(sequence);
                    if (sequence == 0) {
                        Piece p{tel, e, {0, 0}};
                        EntryPoint(*tel, e->GetDirection(), column, row, p.entry);
                        const int height = doc.GetElementHeight(e);
                        for (unsigned s = 0; s < stationCount; ++s) {
                            if (starts[s].column == column && starts[s].row == row && starts[s].height == height) {
                                p.station = static_cast<int>(s);
                                break;
                            }
                        }
                        if (e == startElement)
                            start = static_cast<int>(pieces.size());
                        if (tel->m_type >= kFirstStationType && tel->m_type <= kLastStationType)
                            hasStationPiece = true;
                        pieceOf.emplace(e, static_cast<int>(pieces.size()));
                        pieces.push_back(p);
                    }
                }
                if (e->IsLast())
                    break;
            }
        }
    }
    if (pieces.empty() || !hasStationPiece || start < 0)
        return Clear();
    const int n = static_cast<int>(pieces.size());

    // The next piece of `from`, walked from the entry point in entry (moved to the next piece's
    // entry point); -1 when the track ends there. An element that is not one of the ride's pieces
    // counts as the end of the track.
    auto findNext = [&](int from, int entry[2]) {
        const Piece& p = pieces[static_cast<std::size_t>(from)];
        MapElement* previous = nullptr;
        CTel* nextTel = nullptr;
        MapElement* found = p.tel->FindNextElement(document, entry, &previous, p.element, &nextTel);
        if (!found)
            return -1;
        const auto it = pieceOf.find(found);
        return it == pieceOf.end() ? -1 : it->second;
    };

    // Walk from the start piece until the track ends or comes to a piece already linked. Each turn
    // links one more piece, so the walk takes at most one turn per piece.
    for (int current = start; pieces[static_cast<std::size_t>(current)].next < 0;) {
        int entry[2] = {pieces[static_cast<std::size_t>(current)].entry[0],
                        pieces[static_cast<std::size_t>(current)].entry[1]};
        const int next = findNext(current, entry);
        if (next < 0) {
            const unsigned mode = record->GetOperatingMode();
            if (!rules.deadEndsOpen && (mode == kModeNormal || mode == kModeClosedCircuit))
                return Clear();
            break;  // an open course ends here
        }
        pieces[static_cast<std::size_t>(current)].next = next;
        pieces[static_cast<std::size_t>(next)].entry[0] = entry[0];
        pieces[static_cast<std::size_t>(next)].entry[1] = entry[1];
        current = next;
    }

    // The pieces before the start piece on an open track, and any others: one step each from their
    // own entry points.
    for (int i = 0; i < n; ++i) {
        Piece& p = pieces[static_cast<std::size_t>(i)];
        if (p.next < 0) {
            int entry[2] = {p.entry[0], p.entry[1]};
            p.next = findNext(i, entry);
        }
    }

    // One segment per piece, linked as the walk found them.
    std::vector<TrackSegment> segments(static_cast<std::size_t>(n));
    std::vector<TrackSegment*> stationSegments(stationCount, nullptr);
    for (int i = 0; i < n; ++i) {
        const Piece& p = pieces[static_cast<std::size_t>(i)];
        TrackSegment& s = segments[static_cast<std::size_t>(i)];
        const MapElement* e = p.element;
        s.tel = p.tel;
        s.element = p.element;
        if (e->HasChainLift())
            s.flags |= TS_CHAIN_LIFT;
        if (p.tel->m_type == kEndStationType)
            s.flags |= kStationSpeed;
        else if (p.tel->m_flags & TF_SPEED)
            s.flags |= static_cast<std::uint8_t>(e->GetSpeedSetting());
        int height = doc.GetElementHeight(e);
        const int entryOffset = p.tel->HeightOffset(e, true);
        if (entryOffset < 0)
            height -= entryOffset;
        s.height = static_cast<std::int16_t>(height);
        s.x = static_cast<std::int16_t>(p.entry[0]);
        s.y = static_cast<std::int16_t>(p.entry[1]);
        if (p.tel->m_flags & rules.centreShiftFlags) {
            // From the middle of the entry edge to the middle of the tile.
            switch (e->GetDirection()) {
            case 0: s.x = static_cast<std::int16_t>(s.x - 8); break;
            case 1: s.y = static_cast<std::int16_t>(s.y + 8); break;
            case 2: s.x = static_cast<std::int16_t>(s.x + 8); break;
            default: s.y = static_cast<std::int16_t>(s.y - 8); break;
            }
        }
        s.placement = static_cast<std::uint8_t>(e->GetDirection());
        if (UnderSurface(e))
            s.placement |= TS_UNDERGROUND;
        if (p.station >= 0)
            stationSegments[static_cast<std::size_t>(p.station)] = &s;
    }
    for (int i = 0; i < n; ++i) {
        const int next = pieces[static_cast<std::size_t>(i)].next;
        if (next >= 0) {
            segments[static_cast<std::size_t>(i)].next = &segments[static_cast<std::size_t>(next)];
            segments[static_cast<std::size_t>(next)].prev = &segments[static_cast<std::size_t>(i)];
        }
    }

    // The chain through the start piece. A map on which two pieces lead into one can give a chain
    // that neither comes back to the start nor ends; every walk here stops after as many steps as
    // there are pieces, and such a track gets no circuit.
    TrackSegment* const startSegment = &segments[static_cast<std::size_t>(start)];
    TrackSegment* first = startSegment;
    int count = 0;
    {
        const TrackSegment* s = startSegment;
        int steps = 0;
        while (s && steps <= n) {
            ++steps;
            s = s->next;
            if (s == startSegment)
                break;
        }
        if (s == startSegment) {
            m_open = 0;
            count = steps;
        } else if (!s) {
            m_open = 1;
            int back = 0;
            while (first->prev && back < n) {
                first = first->prev;
                ++back;
            }
            if (first->prev)
                return Clear();
            count = 0;
            for (const TrackSegment* t = first; t && count <= n; t = t->next)
                ++count;
            if (count > n)
                return Clear();
        } else {
            return Clear();
        }
    }

    // The chain in running order, in one block with a sentinel after it.
    std::vector<TrackSegment> chain(static_cast<std::size_t>(count) + 1);
    bool inverted = false;
    {
        const TrackSegment* s = first;
        for (int i = 0; i < count; ++i, s = s->next) {
            TrackSegment& c = chain[static_cast<std::size_t>(i)];
            c = *s;
            c.prev = i > 0 ? &chain[static_cast<std::size_t>(i) - 1] : nullptr;
            c.next = i + 1 < count ? &chain[static_cast<std::size_t>(i) + 1] : nullptr;
            // A piece that starts from upside down rights the train; one that ends upside down
            // leaves it so for the pieces after it.
            if (c.tel->m_flags & TF_START_INVERTED)
                inverted = false;
            c.flags = static_cast<std::uint8_t>(inverted ? (c.flags | TS_INVERTED) : (c.flags & ~TS_INVERTED));
            if (c.tel->m_flags & TF_END_INVERTED)
                inverted = true;
            for (unsigned st = 0; st < stationCount; ++st) {
                if (stationSegments[st] == s)
                    m_stations[st] = &c;
            }
        }
    }

    // A cable lift hauls the train at its own speed, and the rising pieces that lead up to it carry
    // the chain as far as the climb goes.
    for (int i = 0; i < count; ++i) {
        TrackSegment& c = chain[static_cast<std::size_t>(i)];
        if (!IsTelKind<CTelCableLift>(c.tel))
            continue;
        c.flags = static_cast<std::uint8_t>((c.flags & ~TS_SPEED_MASK) | kCableLiftSpeed | TS_CHAIN_LIFT);
        for (TrackSegment* b = c.prev; b && b->tel->m_endPitch > 0; b = b->prev)
            b->flags |= TS_CHAIN_LIFT;
    }

    if (m_open) {
        chain.front().placement |= TS_OPEN_END;
        chain[static_cast<std::size_t>(count) - 1].placement |= TS_OPEN_END;
    } else {
        chain[static_cast<std::size_t>(count) - 1].next = &chain.front();
        chain.front().prev = &chain[static_cast<std::size_t>(count) - 1];
    }
    chain[static_cast<std::size_t>(count)] = chain.front();

    m_segments = std::move(chain);
    m_count = count;
    return 1;
}
