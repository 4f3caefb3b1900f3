// Finds where underground footpaths and track leave each tile, and the tiles that a ride's track
// rises through vertically. Built first while a park is opened; the terrain builders read it.
#include "park/TileOpenings.h"

#include <utility>

#include "app/core/MovakApp.h"
#include "park/MovakDoc.h"
#include "track/Tel.h"
#include "track/TelCatalogue.h"

namespace {

// A sloped footpath rises towards one edge (slope 4 + edge): its opening there is one step higher.
int PathOpeningHeight(const MapElement& path, int edge, int h) {
    return path.GetPathSlope() == 4 + edge ? h + 4 : h;
}

}  // namespace

uint32_t CMovakDoc::VerticalTrackFlags() const {
    return TF_END_VERTICAL | TF_START_VERTICAL;
}

void CMovakDoc::BuildTileOpenings() {
    m_tileOpenings.RemoveAllOpenings();
    size_t count = 0;
    const MapElement* area = ElementArea(count);
    if (!area || m_tileRows.empty())
        return;
    const MapElement* areaEnd = area + count;
    const bool hidePaths = theApp.m_hidePaths != 0;
    const uint32_t verticalFlags = VerticalTrackFlags();

    // Only the inner tiles: the outermost rows and columns never lie under the park's ground.
    for (int y = 1; y < m_maxY; ++y) {
        for (int x = 1; x < m_maxX; ++x) {
            if (static_cast<size_t>(y) >= m_tileRows.size() || static_cast<size_t>(x) >= m_tileRows[y].size())
                continue;
            const MapElement* first = m_tileRows[y][x];
            if (!first || first < area || first >= areaEnd)
                continue;
            const MapElement* surface = y < static_cast<int>(m_surfaceRows.size()) &&
                                                x < static_cast<int>(m_surfaceRows[y].size())
                                            ? m_surfaceRows[y][x]
                                            : nullptr;
            TileOpenings openings;
            bool added = false;
            // The elements below the surface: up to the surface element, or the whole tile when it
            // has none; never past the end of the element area.
            for (const MapElement* e = first; e < areaEnd && e != surface; ++e) {
                const int h = GetElementHeight(e);
                if (e->GetType() == MapElement::TYPE_PATH) {
                    if (!hidePaths) {
                        for (int edge = 0; edge < 4; ++edge) {
                            if (e->GetPathEdges() & (1 << edge)) {
                                openings.AddOpening(edge, PathOpeningHeight(*e, edge, h), -1);
                                added = true;
                            }
                        }
                    }
                } else if (e->GetType() == MapElement::TYPE_TRACK) {
                    if (const CTel* tel = theTelCatalogue[static_cast<size_t>(e->GetTrackType())]) {
                        const int sequence = e->GetSequence();
                        const int ride = e->GetRideIndex();
                        if (sequence == 0 && (tel->m_flags & verticalFlags)) {
                            openings.m_verticalShaft = 1;
                            openings.m_shaftRide = ride;
                            added = true;
                        } else {
                            const int offset = tel->HeightOffset(e, true);
                            if (sequence == 0) {
                                // A negative entry offset: the entry lies that far above the element.
                                openings.AddOpening((e->b[0] - 2) & 3, offset < 0 ? h - offset : h, ride);
                                added = true;
                            }
                            if (sequence == tel->m_lastSequence) {
                                uint8_t direction = static_cast<uint8_t>(e->GetDirection());
                                tel->TurnDirection(&direction);
                                openings.AddOpening(direction & 3, offset >= 0 ? h + offset : h, ride);
                                added = true;
                            }
                        }
                    }
                }
                if (e->IsLast())
                    break;
            }
            if (added)
                m_tileOpenings[CTileOpeningMap::Key(x, y)] = std::move(openings);
        }
    }
}
