// Groups the park's footpaths into patches while a park is opened: the last load-time table.
#include "park/PathPatches.h"

#include "park/MovakDoc.h"

#include <algorithm>
#include <vector>

int PathSurfaceMaterial(int pathType, int kind) {
    kind &= 3;
    switch (pathType) {
    case 0: return 32 + kind;
    case 1: return 36 + kind;
    case 2: return 40 + kind;
    case 3: return 42;
    case 4: return 43;
    case 5: return 44 + kind;
    case 8: return 38;
    case 9: return 39;
    default: return -1;
    }
}

void CMovakDoc::BuildPathPatches() {
    m_pathPatches.clear();
    if (m_surfaceRows.empty() || m_maxX < 2 || m_maxY < 2)
        return;
    auto surfaceAt = [&](int x, int y) { return m_surfaceRows[static_cast<size_t>(y)][static_cast<size_t>(x)]; };

    // Footpaths at or above the surface start unmarked; those below keep the flag as loaded.
    for (int y = 1; y < m_maxY; ++y) {
        for (int x = 1; x < m_maxX; ++x) {
            MapElement* e = surfaceAt(x, y);
            for (; e; ++e) {
                if (e->GetType() == MapElement::TYPE_PATH)
                    e->SetSkip(false);
                if (e->IsLast())
                    break;
            }
        }
    }

    // Per tile, where a search for a footpath to join may start: every element before it is marked
    // or no footpath, so a tile with many stacked footpaths is not walked again for each of them.
    const size_t width = static_cast<size_t>(m_maxX) + 1;
    std::vector<MapElement*> from((static_cast<size_t>(m_maxY) + 1) * width, nullptr);
    for (int y = 1; y < m_maxY; ++y)
        for (int x = 1; x < m_maxX; ++x)
            from[static_cast<size_t>(y) * width + static_cast<size_t>(x)] = surfaceAt(x, y);
    // The first unmarked footpath of tile (x, y) at or above its surface with this slope, height,
    // path type and edges, or null: what FindPath finds.
    auto find = [&](int y, int x, int slope, int height, int type, int edges) -> MapElement* {
        MapElement*& start = from[static_cast<size_t>(y) * width + static_cast<size_t>(x)];
        while (start && (start->GetType() != MapElement::TYPE_PATH || start->IsSkipped()))
            start = start->IsLast() ? nullptr : start + 1;
        for (MapElement* e = start; e; e = e->IsLast() ? nullptr : e + 1) {
            if (e->GetType() == MapElement::TYPE_PATH && !e->IsSkipped() && e->GetPathSlope() == slope &&
                GetElementHeight(e) == height && e->GetPathType() == type && e->GetPathEdges() == edges)
                return e;
        }
        return nullptr;
    };

    for (int y = 1; y < m_maxY; ++y) {
        for (int x = 1; x < m_maxX; ++x) {
            MapElement* surface = surfaceAt(x, y);
            if (!surface)
                continue;
            const int g = GetElementHeight(surface);
            // The footpaths stored before the surface element run under the ground: each is a
            // tunnel of its own tile. Their skip flags are left as loaded.
            for (MapElement* e = m_tileRows[static_cast<size_t>(y)][static_cast<size_t>(x)]; e && e != surface; ++e) {
                if (e->GetType() == MapElement::TYPE_PATH) {
                    const int p = GetElementHeight(e);
                    PathPatch patch;
                    patch.x = x;
                    patch.y = y;
                    patch.element = e;
                    patch.levelFlags = static_cast<uint8_t>((p < g ? PathPatch::kBelowSurface : 0) |
                                                            (p > g + 2 ? PathPatch::kRaised : 0));
                    m_pathPatches.push_back(patch);
                }
                if (e->IsLast())
                    break;
            }
            // Every footpath before the cursor is marked (patches only grow towards later tiles),
            // so the tile is walked once however many footpaths it holds.
            for (MapElement* e = surface;; ++e) {
                if (e->GetType() == MapElement::TYPE_PATH && !e->IsSkipped()) {
                    const int p = GetElementHeight(e);
                    e->SetSkip(true);
                    PathPatch patch;
                    patch.x = x;
                    patch.y = y;
                    patch.element = e;
                    patch.levelFlags = static_cast<uint8_t>((p < g ? PathPatch::kBelowSurface : 0) |
                                                            (p > g + 2 ? PathPatch::kRaised : 0));
                    const int edges = e->GetPathEdges();
                    const int slope = e->GetPathSlope();
                    const int type = e->GetPathType();
                    if (slope < 4 && patch.levelFlags == 0) {
                        if (edges == 0xFF) {
                            // A paved area: down the rows first, then whole columns to the right.
                            for (int y2 = y + 1; y2 < m_maxY && patch.rows < 8; ++y2) {
                                MapElement* next = find(y2, x, 0, p, type, 0xFF);
                                if (!next)
                                    break;
                                next->SetSkip(true);
                                ++patch.rows;
                            }
                            for (int x2 = x + 1; x2 < m_maxX && patch.columns < 8; ++x2) {
                                MapElement* column[8] = {};
                                bool whole = true;
                                for (int j = 0; j < patch.rows && whole; ++j) {
                                    column[j] = find(y + j, x2, 0, p, type, 0xFF);
                                    whole = column[j] != nullptr;
                                }
                                if (!whole)
                                    break;
                                for (int j = 0; j < patch.rows; ++j)
                                    column[j]->SetSkip(true);
                                ++patch.columns;
                            }
                        } else if (edges == 5) {
                            for (int x2 = x + 1; x2 < m_maxX && patch.columns < 8; ++x2) {
                                MapElement* next = find(y, x2, slope, p, type, 5);
                                if (!next)
                                    break;
                                next->SetSkip(true);
                                ++patch.columns;
                            }
                        } else if (edges == 10) {
                            for (int y2 = y + 1; y2 < m_maxY && patch.rows < 8; ++y2) {
                                MapElement* next = find(y2, x, slope, p, type, 10);
                                if (!next)
                                    break;
                                next->SetSkip(true);
                                ++patch.rows;
                            }
                        }
                    }
                    m_pathPatches.push_back(patch);
                }
                if (e->IsLast())
                    break;
            }
        }
    }
}

int CountUncoveredTiles(const CMovakDoc& doc) {
    if (doc.m_maxX < 2 || doc.m_maxY < 2 || doc.m_tileRows.empty())
        return 0;
    const size_t width = static_cast<size_t>(doc.m_maxX) + 1;
    std::vector<char> covered(width * (static_cast<size_t>(doc.m_maxY) + 1), 0);
    auto cover = [&](int x0, int y0, int x1, int y1) {
        for (int y = std::max(y0, 0); y < y1 && y <= doc.m_maxY; ++y)
            for (int x = std::max(x0, 0); x < x1 && x <= doc.m_maxX; ++x)
                covered[static_cast<size_t>(y) * width + static_cast<size_t>(x)] = 1;
    };
    for (const GroundPatch& g : doc.m_groundPatches)
        cover(g.x0, g.y0, g.x1, g.y1);
    // A footpath on the ground fills its tiles when it connects on all four sides and its type
    // draws a surface; hidden footpaths draw nothing (the ground then stays under them).
    if (!doc.m_hidePathsAtOpen) {
        for (const PathPatch& p : doc.m_pathPatches) {
            const MapElement& e = *p.element;
            if (p.levelFlags == 0 && PathSurfaceMaterial(e.GetPathType(), e.GetPathKind()) >= 0 &&
                (e.GetPathEdges() & 0x0F) == 0x0F)
                cover(p.x, p.y, p.x + p.columns, p.y + p.rows);
        }
    }
    int uncovered = 0;
    for (int y = 1; y < doc.m_maxY; ++y)
        for (int x = 1; x < doc.m_maxX; ++x)
            uncovered += covered[static_cast<size_t>(y) * width + static_cast<size_t>(x)] ? 0 : 1;
    return uncovered;
}
