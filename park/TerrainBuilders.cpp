// The document's terrain builders, run once per open: corner heights, cliff faces, ground patches.
#include <algorithm>
#include <map>

#include "app/core/MovakApp.h"
#include "park/MovakDoc.h"

namespace {

// The tile's surface element, null when the tile has none (only in a damaged park).
const MapElement* SurfaceAt(const CMovakDoc& doc, int x, int y) {
    // The signs are tested before the casts, and the column against its own row, as rows need not
    // have equal lengths.
    if (y < 0 || x < 0 || static_cast<size_t>(y) >= doc.m_surfaceRows.size() ||
        static_cast<size_t>(x) >= doc.m_surfaceRows[static_cast<size_t>(y)].size())
        return nullptr;
    return doc.m_surfaceRows[static_cast<size_t>(y)][static_cast<size_t>(x)];
}

// A tile without a surface is taken as flat grass at height 0 with the first edge style.
int TerrainStyle(const MapElement* surface) { return surface ? surface->GetTerrainStyle() : 0; }
int EdgeStyle(const MapElement* surface) { return surface ? surface->GetEdgeStyle() : 0; }
int Slope(const MapElement* surface) { return surface ? surface->GetSlope() : 0; }

}  // namespace

// The openings are keyed by row and column in one number: tile (3, 2) has key 2 * 256 + 3 = 515.
// The result is the first node for that edge, or null when the tile has no entry.
const OpeningNode* CMovakDoc::GetTileOpenings(int x, int y, int edge) const {
    const auto it = m_tileOpenings.find((y << 8) + x);
    return it == m_tileOpenings.end() ? nullptr : it->second.First(edge);
}

// The flag decides whether there is a shaft, and -1 stands for none, as ride 0 is a valid slot.
int CMovakDoc::GetVerticalShaftRide(int x, int y) const {
    const auto it = m_tileOpenings.find((y << 8) + x);
    if (it == m_tileOpenings.end() || !it->second.m_verticalShaft)
        return -1;
    return it->second.m_shaftRide;
}

// Stores four corners per tile, so grid row 2 * y is the tile's upper edge and 2 * y + 1 its lower
// one, with columns alike for left and right. The two builders below read this grid and produce
// nothing until it exists. Neighbouring tiles keep separate corners, which is how a cliff between
// them shows.
void CMovakDoc::BuildCornerHeights() {
    m_pCornerGrid = std::make_unique<CornerHeightGrid>(m_maxX, m_maxY);
    for (int y = 0; y <= m_maxY; ++y)
        for (int x = 0; x <= m_maxX; ++x)
            if (const MapElement* surface = SurfaceAt(*this, x, y))
                m_pCornerGrid->SetTile(x, y, *surface, GetElementHeight(surface));
}

// Compares the corners on both sides of each shared tile edge and makes one face where they
// differ. The face belongs to the tile that stands higher, which supplies its edge style, side
// number and openings. The corner grid and the tile openings must therefore be filled beforehand.
void CMovakDoc::BuildTerrainEdges() {
    m_cliffFaces.clear();
    if (!m_pCornerGrid)
        return;
    const CornerHeightGrid& g = *m_pCornerGrid;
    // Corners come in tile units and height steps, the upper pair first and then the lower pair.
    auto addFace = [&](int tileX, int tileY, int side, const uint16_t (&corners)[4][3]) {
        CliffFace face{};
        std::copy(&corners[0][0], &corners[0][0] + 12, &face.corners[0][0]);
        // Edge style 0 maps to material 16, and the following styles to the materials after it.
        face.material = 16 + EdgeStyle(SurfaceAt(*this, tileX, tileY));
        face.tileX = static_cast<uint8_t>(tileX);
        face.tileY = static_cast<uint8_t>(tileY);
        face.side = side;
        face.flags = GetTileOpenings(tileX, tileY, side) ? CliffFace::kHasOpenings : 0;
        m_cliffFaces.push_back(face);
    };
    auto u16 = [](int v) { return static_cast<uint16_t>(v); };
    // Runs to m_maxY inclusive, so the edge between the last inner row and the border row is
    // covered too.
    for (int y = 1; y <= m_maxY; ++y) {
        // Edges between the tile above, (x, y - 1), and (x, y).
        for (int x = 1; x <= m_maxX - 1; ++x) {
            // For tile (3, 5), row 9 holds the lower corners of the tile above and row 10 the
            // upper corners of the tile itself, both at columns 6 and 7.
            const int ul = g.At(2 * y - 1, 2 * x), ur = g.At(2 * y - 1, 2 * x + 1);
            const int tl = g.At(2 * y, 2 * x), tr = g.At(2 * y, 2 * x + 1);
            // With both corner pairs equal the surfaces meet and there is no gap to close.
            if (tl == ul && tr == ur)
                continue;
            // One lower corner is enough to give the face to the tile above, on its side 1.
            // Otherwise this tile is the higher one and gets it on its side 3.
            if (tl < ul || tr < ur) {
                const uint16_t c[4][3] = {{u16(x + 1), u16(ur), u16(y)}, {u16(x), u16(ul), u16(y)},
                                          {u16(x + 1), u16(tr), u16(y)}, {u16(x), u16(tl), u16(y)}};
                addFace(x, y - 1, 1, c);
            } else {
                // Left and right are swapped against the other case, so that the face turns
                // towards the opposite side.
                const uint16_t c[4][3] = {{u16(x), u16(tl), u16(y)}, {u16(x + 1), u16(tr), u16(y)},
                                          {u16(x), u16(ul), u16(y)}, {u16(x + 1), u16(ur), u16(y)}};
                addFace(x, y, 3, c);
            }
        }
        // The border row takes part only through the edge above it; its left and right edges get
        // no faces.
        if (y > m_maxY - 1)
            continue;
        // Edges between the tile to the left, (x - 1, y), and (x, y).
        for (int x = 1; x <= m_maxX; ++x) {
            // Column 2 * x - 1 is the right side of the tile to the left, column 2 * x the left
            // side of this one.
            const int lt = g.At(2 * y, 2 * x - 1), lb = g.At(2 * y + 1, 2 * x - 1);
            const int tt = g.At(2 * y, 2 * x), tb = g.At(2 * y + 1, 2 * x);
            if (tt == lt && tb == lb)
                continue;
            // The same choice as above: side 2 of the left tile when that one is higher, else side
            // 0 of this tile.
            if (tt < lt || tb < lb) {
                const uint16_t c[4][3] = {{u16(x), u16(lt), u16(y)}, {u16(x), u16(lb), u16(y + 1)},
                                          {u16(x), u16(tt), u16(y)}, {u16(x), u16(tb), u16(y + 1)}};
                addFace(x - 1, y, 2, c);
            } else {
                const uint16_t c[4][3] = {{u16(x), u16(tb), u16(y + 1)}, {u16(x), u16(tt), u16(y)},
                                          {u16(x), u16(lb), u16(y + 1)}, {u16(x), u16(lt), u16(y)}};
                addFace(x, y, 0, c);
            }
        }
    }
}

// Works in two stages. First each inner tile not yet taken starts a patch that grows to the right,
// then downwards by whole rows, up to 8 x 8 tiles of one terrain style. Then the vertices and
// indices are written: four corners for a flat patch, a full grid of points for one with differing
// heights.
void CMovakDoc::BuildGroundPatches() {
    m_groundPatches.clear();
    m_groundVertices.clear();
    m_groundIndices.clear();
    // Below these limits the map has no inner tile.
    if (!m_pCornerGrid || m_maxX < 2 || m_maxY < 2)
        return;
    const CornerHeightGrid& g = *m_pCornerGrid;
    const int width = m_maxX + 1;
    std::vector<char> visited(static_cast<size_t>(width) * static_cast<size_t>(m_maxY + 1), 0);
    // Returns a reference, so the same call both tests and sets a tile.
    auto mark = [&](int x, int y) -> char& { return visited[static_cast<size_t>(y) * width + x]; };
    // Tile (x, y) continues the tile to its left: its left corners are that tile's right corners.
    auto meetsLeft = [&](int x, int y) {
        return g.At(2 * y, 2 * x) == g.At(2 * y, 2 * x - 1) && g.At(2 * y + 1, 2 * x) == g.At(2 * y + 1, 2 * x - 1);
    };
    auto meetsAbove = [&](int x, int y) {
        return g.At(2 * y, 2 * x) == g.At(2 * y - 1, 2 * x) && g.At(2 * y, 2 * x + 1) == g.At(2 * y - 1, 2 * x + 1);
    };
    // A tile whose first footpath is a fully paved one at exactly height h: the footpath builder
    // draws its ground. With the footpaths hidden nothing would, so then the ground stays; so it
    // does under a path type that has no surface to draw.
    auto paved = [&](int x, int y, int h) {
        if (m_hidePathsAtOpen)
            return false;
        // The search starts at the tile's entry in m_tileRows, and the first footpath met decides
        // the answer; later ones are not looked at.
        const MapElement* e = m_tileRows[static_cast<size_t>(y)][static_cast<size_t>(x)];
        for (; e; ++e) {
            if (e->GetType() == MapElement::TYPE_PATH)
                return GetElementHeight(e) == h && e->GetPathEdges() == 0xFF &&
                       PathSurfaceMaterial(e->GetPathType(), e->GetPathKind()) >= 0;
            if (e->IsLast())
                break;
        }
        return false;
    };

    // The ride of each tile's vertical shaft, -1 when none: one pass over the openings instead of
    // a look-up for every tile a patch tries to take.
    std::vector<int> shafts(visited.size(), -1);
    for (const auto& [key, openings] : m_tileOpenings) {
        // Undoes the key of GetTileOpenings: 515 gives column 3 and row 2.
        const int sx = key & 0xFF, sy = key >> 8;
        // An entry beyond the map would otherwise be written outside the vector.
        if (openings.m_verticalShaft && sx < width && sy <= m_maxY)
            shafts[static_cast<size_t>(sy) * width + sx] = openings.m_shaftRide;
    }
    auto shaftRide = [&](int x, int y) { return shafts[static_cast<size_t>(y) * width + x]; };

    for (int y = 1; y <= m_maxY - 1; ++y) {
        for (int x = 1; x <= m_maxX - 1; ++x) {
            if (mark(x, y))
                continue;
            mark(x, y) = 1;
            const int style = TerrainStyle(SurfaceAt(*this, x, y));
            // x1 and y1 are exclusive, so a single tile has x1 = x + 1. The two last values are
            // placeholders until the second stage sets the first vertex and index.
            GroundPatch p{x, y, x + 1, y + 1, style, shaftRide(x, y), g.MinTileCorner(y, x),
                          g.MaxTileCorner(y, x), 0, -1};
            // The height range is widened with each tile, because equal minimum and maximum later
            // mark the patch as flat.
            auto take = [&](int tx, int ty) {
                mark(tx, ty) = 1;
                p.minHeight = std::min(p.minHeight, g.MinTileCorner(ty, tx));
                p.maxHeight = std::max(p.maxHeight, g.MaxTileCorner(ty, tx));
            };
            auto joins = [&](int tx, int ty) {
                return TerrainStyle(SurfaceAt(*this, tx, ty)) == style && !mark(tx, ty) &&
                       shaftRide(tx, ty) < 0;
            };
            // A tile with a vertical shaft stays a patch of its own that carries the ride. It also
            // bypasses the paving test, so it is stored in any case.
            if (p.shaftRide < 0) {
                for (int nx = x + 1; nx < m_maxX && p.x1 - p.x0 < 8; ++nx) {
                    if (!(joins(nx, y) && meetsLeft(nx, y)))
                        break;
                    take(nx, y);
                    p.x1 = nx + 1;
                }
                // A row is added as a whole or not at all, which keeps the patch rectangular. All
                // its tiles are tested before the first is marked.
                for (int ny = y + 1; ny < m_maxY && p.y1 - p.y0 < 8; ++ny) {
                    bool all = true;
                    for (int tx = p.x0; tx < p.x1 && all; ++tx)
                        all = joins(tx, ny) && meetsAbove(tx, ny) && meetsLeft(tx, ny);
                    if (!all)
                        break;
                    for (int tx = p.x0; tx < p.x1; ++tx)
                        take(tx, ny);
                    p.y1 = ny + 1;
                }
                // A flat patch is dropped only if the footpath builder draws every one of its
                // tiles; a single unpaved tile keeps the whole patch.
                if (p.minHeight == p.maxHeight) {
                    bool allPaved = true;
                    for (int ty = p.y0; ty < p.y1 && allPaved; ++ty)
                        for (int tx = p.x0; tx < p.x1 && allPaved; ++tx)
                            allPaved = paved(tx, ty, p.minHeight);
                    // The tiles remain marked, so no later patch takes them up.
                    if (allPaved)
                        continue;
                }
            }
            m_groundPatches.push_back(p);
        }
    }

    // This count must agree with what the loop below writes, as that loop indexes the resized
    // vector without checking. A sloped patch of 3 x 2 tiles needs 4 * 3 = 12 vertices.
    size_t vertexCount = 0;
    for (const GroundPatch& p : m_groundPatches)
        vertexCount += p.minHeight == p.maxHeight ? 4 : static_cast<size_t>(p.Columns() + 1) * (p.Rows() + 1);
    m_groundVertices.resize(vertexCount);

    std::map<std::vector<uint16_t>, int> sharedLists;
    size_t next = 0;
    for (GroundPatch& p : m_groundPatches) {
        p.firstVertex = static_cast<int>(next);
        if (p.minHeight == p.maxHeight) {
            const float y = 2.0f * p.minHeight;
            const float fx0 = 16.0f * p.x0, fx1 = 16.0f * p.x1, fz0 = 16.0f * p.y0, fz1 = 16.0f * p.y1;
            const float rows = static_cast<float>(p.Rows()), columns = static_cast<float>(p.Columns());
            const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
            // u counts rows and v counts columns, so the texture repeats once per tile however
            // large the patch is.
            m_groundVertices[next++] = SceneVertex{D3DXVECTOR3(fx0, y, fz0), up, 0.0f, 0.0f};
            m_groundVertices[next++] = SceneVertex{D3DXVECTOR3(fx0, y, fz1), up, rows, 0.0f};
            m_groundVertices[next++] = SceneVertex{D3DXVECTOR3(fx1, y, fz0), up, 0.0f, columns};
            m_groundVertices[next++] = SceneVertex{D3DXVECTOR3(fx1, y, fz1), up, rows, columns};
            // -1 tells that the patch has no index list and consists of its four vertices alone.
            p.firstIndex = -1;
            continue;
        }
        // Both loops include the end value, since n tiles in a line have n + 1 corner points.
        for (int r = p.y0; r <= p.y1; ++r) {
            for (int c = p.x0; c <= p.x1; ++c) {
                // The vertex is its tile's top-left corner; on the last column and row the corner of
                // the patch's own tile next to it.
                const int tr = std::min(r, p.y1 - 1), tc = std::min(c, p.x1 - 1);
                // In a patch with x0 = 2 and x1 = 5, c = 4 reads column 8, but c = 5 reads column
                // 9, the right side of tile 4. Tile 5 is outside the patch and may lie at another
                // height behind a cliff.
                const int h = g.At(2 * tr + (r == p.y1 ? 1 : 0), 2 * tc + (c == p.x1 ? 1 : 0));
                SceneVertex& v = m_groundVertices[next++];
                v.position = D3DXVECTOR3(16.0f * c, 2.0f * h, 16.0f * r);
                g.GetCornerNormal(r, c, v.normal);
                v.u = static_cast<float>(r - p.y0);
                v.v = static_cast<float>(c - p.x0);
            }
        }
        const int stride = p.Columns() + 1;
        std::vector<uint16_t> list;
        list.reserve(static_cast<size_t>(6 * p.Columns() * p.Rows()));
        for (int r = 0; r < p.Rows(); ++r) {
            for (int c = 0; c < p.Columns(); ++c) {
                // Indices count from the patch's own first vertex. With three columns the stride
                // is 4, so the tile at r = 1, c = 2 has corners 6, 7, 10 and 11. The largest patch
                // has 81 vertices, well within 16 bits.
                const auto tl = static_cast<uint16_t>(r * stride + c), tr = static_cast<uint16_t>(tl + 1);
                const auto bl = static_cast<uint16_t>(tl + stride), br = static_cast<uint16_t>(bl + 1);
                const int slope = Slope(SurfaceAt(*this, p.x0 + c, p.y0 + r));
                // Chooses the diagonal along which the tile folds: from tl to br for these two
                // slopes, from tr to bl for the rest. Both lists wind the same way round.
                if (slope == 2 || slope == 8)
                    list.insert(list.end(), {tl, bl, br, br, tr, tl});
                else
                    list.insert(list.end(), {tl, bl, tr, br, tr, bl});
            }
        }
        // Patches of one size and the same slopes share one list.
        const auto found = sharedLists.find(list);
        // Sharing works because the indices do not depend on where the patch lies or on its first
        // vertex.
        if (found != sharedLists.end()) {
            p.firstIndex = found->second;
        } else {
            // Taken before the list is appended, so it is the position where the list will begin.
            p.firstIndex = static_cast<int>(m_groundIndices.size());
            sharedLists.emplace(list, p.firstIndex);
            m_groundIndices.insert(m_groundIndices.end(), list.begin(), list.end());
        }
    }
}
