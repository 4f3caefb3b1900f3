/*
 * Turns the park document into drawable geometry: cliff faces and ground, water, footpaths with
 * their tunnels, and billboard trees, written to the batches the caller passes in. Tiles are 16
 * units wide and element heights are doubled to get world y, so a tile (x, y) starts at x = 16x, z
 * = 16y. The ground step hides tiles while it makes the cliff faces, so the faces come before the
 * terrain triangles. Water is first gathered into row spans, which are linked into vertical chains
 * and then drawn as few large quads. Footpaths below the surface become tunnels, and the others
 * become surface quads that may also be reported to a sink for their supports. Trees share a small
 * set of quads, with one draw record per tree.
 */
#include "edition1/scene/E1SceneBuilders.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "edition1/E1Doc.h"
#include "edition1/render/E1Environment.h"
#include "edition1/render/E1GeometryBatch.h"
#include "edition1/render/E1RenderTables.h"
#include "park/MapElement.h"
#include "park/TerrainOpenings.h"
#include "park/TerrainTables.h"
#include "render/PointList.h"

namespace e1scene {

namespace {

constexpr int kN = CE1Doc::kMapSize;
// Tiles are built only from 1 to 126, which leaves out the border ring, so a built tile has a
// neighbour on each of its four sides.
constexpr int kFirstInner = 1;
constexpr int kLastInner = kN - 2;  // 126

D3DXVECTOR3 Minus(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

SceneVertex Vertex(float x, float y, float z, float u, float v, const D3DXVECTOR3& normal)
{
    SceneVertex out;
    out.position = D3DXVECTOR3(x, y, z);
    out.normal = normal;
    out.u = u;
    out.v = v;
    return out;
}

// Adds a triangle that faces `facing`: the corners are taken in the order whose winding
// ((b - a) x (c - a)) points along it, so that normals made from the triangle agree.
void AddFacing(CE1GeometryBatch& batch, CE1DrawRecord& record, const SceneVertex& a, const SceneVertex& b,
               const SceneVertex& c, const D3DXVECTOR3& facing, bool makeNormals)
{
    const D3DXVECTOR3 n = Cross(Minus(b.position, a.position), Minus(c.position, a.position));
    // A triangle with no area, or one edge-on to the direction, gives 0 and keeps the order it was
    // given in.
    if (Dot(n, facing) < 0.0f)
        batch.AddTriangle(record, a, c, b, nullptr, makeNormals);
    else
        batch.AddTriangle(record, a, b, c, nullptr, makeNormals);
}

// Returns null for a tile off the map and also for a row or column the document has not filled, so
// callers can pass neighbour coordinates without checking them first.
const MapElement* SurfaceOf(const CE1Doc& doc, int x, int y)
{
    if (x < 0 || y < 0 || x >= kN || y >= kN || static_cast<size_t>(y) >= doc.m_surfaceRows.size())
        return nullptr;
    const auto& row = doc.m_surfaceRows[static_cast<size_t>(y)];
    return static_cast<size_t>(x) < row.size() ? row[static_cast<size_t>(x)] : nullptr;
}

// Gives the head of the tile's element list. Walk it with e + 1 until IsLast(), since the elements
// of a tile lie next to each other in memory.
const MapElement* FirstOf(const CE1Doc& doc, int x, int y)
{
    if (x < 0 || y < 0 || x >= kN || y >= kN || static_cast<size_t>(y) >= doc.m_tileRows.size())
        return nullptr;
    const auto& row = doc.m_tileRows[static_cast<size_t>(y)];
    return static_cast<size_t>(x) < row.size() ? row[static_cast<size_t>(x)] : nullptr;
}

// A tile without a surface falls back to style 0, so a cliff face still gets a material.
int EdgeStyleOf(const MapElement* surface) { return surface ? surface->GetEdgeStyle() : 0; }

// ---- Cliff faces ------------------------------------------------------------------------------

// One face on a tile edge: its two ends in the x-z plane, the direction it faces and its edges.
struct Face {
    float x0, z0, x1, z1;
    D3DXVECTOR3 normal;
    // Heights at end 0 and end 1, in element units. The top pair comes from the higher tile and
    // the bottom pair from the lower one.
    int top0, top1, bottom0, bottom1;
    const OpeningNode* openings;
};

void EmitFace(CE1GeometryBatch& edges, CE1DrawRecord& record, const Face& f, const RideSelected& selected,
              bool makeNormals)
{
    for (const CliffSlice& s : SliceCliffFace(f.top0, f.top1, f.bottom0, f.bottom1, f.openings, selected)) {
        const auto at = [&](bool end1, int height) {
            // Texture v repeats every 8 height units, which is 16 world units and so as tall as a
            // tile is wide. Height 12, for example, gives y = 24 and v = 1.5.
            return Vertex(end1 ? f.x1 : f.x0, 2.0f * static_cast<float>(height), end1 ? f.z1 : f.z0, end1 ? 1.0f : 0.0f,
                          static_cast<float>(height) * 0.125f, f.normal);
        };
        const SceneVertex b0 = at(false, s.bottom0), t0 = at(false, s.top0);
        const SceneVertex b1 = at(true, s.bottom1), t1 = at(true, s.top1);
        // An end whose top and bottom meet has no height, so the slice shrinks from a quad to a
        // single triangle there. With both ends closed nothing is added, which lets SliceCliffFace
        // return empty slices.
        const bool open0 = s.top0 != s.bottom0, open1 = s.top1 != s.bottom1;
        if (open0)
            AddFacing(edges, record, b0, t0, b1, f.normal, makeNormals);
        if (open1)
            AddFacing(edges, record, open0 ? t0 : b0, t1, b1, f.normal, makeNormals);
    }
}

// Needs the corner height grid and a full terrain tile array; BuildGround checks both before
// calling. Besides adding faces, it updates the hidden flag that BuildTerrain reads.
void BuildEdges(CE1Doc& doc, const RideSelected& selected, CE1GeometryBatch& edges)
{
    const CornerHeightGrid& g = *doc.m_cornerHeights;
    CE1DrawRecord record;
    record.material = static_cast<uint32_t>(-1);
    const auto setMaterial = [&](const MapElement* higher) {
        const auto material = static_cast<uint32_t>(kCliffMaterialBase + EdgeStyleOf(higher));
        // The triangles gathered so far belong to the old material, so their group is closed
        // before the record takes the new one.
        if (material != record.material) {
            edges.CloseGroup(record, nullptr, false);
            record.material = material;
        }
    };

    // Faces across rows, on the line z = 16y between tile (x, y - 1) and tile (x, y).
    for (int y = 1; y <= kN - 1; ++y) {
        // Inner tiles in x, but y runs on to 127: the 126 inner rows have 127 edges, counting the
        // two they share with the border rows.
        for (int x = kFirstInner; x <= kLastInner; ++x) {
            // The grid keeps two rows and two columns per tile, so tiles that meet can differ in
            // height along their shared edge. For x = 3, y = 5, row 9 is the bottom edge of tile
            // (3, 4) and row 10 the top edge of tile (3, 5), both at columns 6 and 7.
            const int a0 = g.At(2 * y - 1, 2 * x), a1 = g.At(2 * y - 1, 2 * x + 1);
            const int b0 = g.At(2 * y, 2 * x), b1 = g.At(2 * y, 2 * x + 1);
            if (a0 != b0 || a1 != b1) {
                // End 0 decides which tile is higher, and end 1 only breaks a tie. The higher tile
                // supplies the material, the top heights and the openings.
                const bool aboveHigher = a0 > b0 || (a0 == b0 && a1 > b1);
                const int hx = x, hy = aboveHigher ? y - 1 : y;
                setMaterial(SurfaceOf(doc, hx, hy));
                Face f{};
                f.x0 = 16.0f * static_cast<float>(x);
                f.x1 = f.x0 + 16.0f;
                f.z0 = f.z1 = 16.0f * static_cast<float>(y);
                // The face looks from the higher tile towards the lower one, where it can be seen;
                // AddFacing winds the triangles to match.
                f.normal = D3DXVECTOR3(0.0f, 0.0f, aboveHigher ? 1.0f : -1.0f);
                f.top0 = aboveHigher ? a0 : b0;
                f.top1 = aboveHigher ? a1 : b1;
                f.bottom0 = aboveHigher ? b0 : a0;
                f.bottom1 = aboveHigher ? b1 : a1;
                // The side is counted from the higher tile: 1 is its edge towards larger y and 3
                // the one towards smaller y. The column pass below uses 2 for larger x and 0 for
                // smaller x.
                f.openings = doc.GetTileOpenings(hx, hy, aboveHigher ? 1 : 3);
                EmitFace(edges, record, f, selected, false);
            }
            edges.CloseGroup(record, nullptr, false);
        }
    }

    // Faces across columns, on the line x = 16x between tile (x - 1, y) and tile (x, y); each is its
    // own record, with normals made from its triangles.
    for (int y = kFirstInner; y <= kLastInner; ++y) {
        for (int x = 1; x <= kN - 1; ++x) {
            const int l0 = g.At(2 * y, 2 * x - 1), l1 = g.At(2 * y + 1, 2 * x - 1);
            const int r0 = g.At(2 * y, 2 * x), r1 = g.At(2 * y + 1, 2 * x);
            if (l0 != r0 || l1 != r1) {
                const bool leftHigher = l0 > r0 || (l0 == r0 && l1 > r1);
                const int hx = leftHigher ? x - 1 : x, hy = y;
                setMaterial(SurfaceOf(doc, hx, hy));
                Face f{};
                f.x0 = f.x1 = 16.0f * static_cast<float>(x);
                f.z0 = 16.0f * static_cast<float>(y);
                f.z1 = f.z0 + 16.0f;
                f.normal = D3DXVECTOR3(leftHigher ? 1.0f : -1.0f, 0.0f, 0.0f);
                f.top0 = leftHigher ? l0 : r0;
                f.top1 = leftHigher ? l1 : r1;
                f.bottom0 = leftHigher ? r0 : l0;
                f.bottom1 = leftHigher ? r1 : l1;
                f.openings = doc.GetTileOpenings(hx, hy, leftHigher ? 2 : 0);
                EmitFace(edges, record, f, selected, true);
                edges.CloseGroup(record, nullptr, true);
            }
            edges.CloseGroup(record, nullptr, false);
            // The last edge, x = 127, borders a tile that is never drawn, so only inner tiles get
            // their flag updated.
            if (x <= kLastInner) {
                TerrainTile& tile = doc.m_terrainTiles[static_cast<size_t>(y) * kN + static_cast<size_t>(x)];
                const int shaft = doc.GetVerticalShaftRide(x, y);
                // The flag is cleared as well as set, because it stays in the document between
                // builds: ground hidden for a ride's vertical shaft has to come back once that
                // ride is no longer selected.
                if (shaft >= 0 && selected && selected(shaft))
                    tile.flags |= kTerrainHidden;
                else
                    tile.flags &= ~kTerrainHidden;
            }
        }
    }
    edges.Commit("Edges", false);
}

void BuildTerrain(const CE1Doc& doc, CE1GeometryBatch& ground)
{
    const std::vector<SceneVertex>& vertices = doc.m_terrainVertices;
    void* out = vertices.empty()
                    ? nullptr
                    : ground.CreateVertexBuffer(static_cast<uint32_t>(vertices.size()), sizeof(SceneVertex));
    if (!out) {
        // No vertices on the device: triangles by index would draw from nothing.
        ground.Release();
        ground.Commit("Ground", false);
        return;
    }
    // The vertices are copied whole and in the document's order, so a tile's vertex ids serve
    // directly as indices into this buffer.
    std::memcpy(out, vertices.data(), vertices.size() * sizeof(SceneVertex));

    CE1DrawRecord record;
    record.material = static_cast<uint32_t>(-1);
    CPointList points;
    // Id 0 and below count as no vertex, and ids above 65535 are refused because the index is cast
    // to 16 bits: 65536 would wrap to 0 and join the triangle to the wrong corner.
    const auto valid = [&](int32_t id) { return id > 0 && static_cast<size_t>(id) < vertices.size() && id <= 0xFFFF; };
    const auto add = [&](int32_t i0, int32_t i1, int32_t i2) {
        ground.AddIndexedTriangle(record, static_cast<uint16_t>(i0), static_cast<uint16_t>(i1),
                                  static_cast<uint16_t>(i2), &points);
        // The point list holds the corner positions of the open group. A corner shared by two
        // triangles is added once for each, which does no harm to a set of positions.
        for (int32_t id : {i0, i1, i2})
            points.AddVertexPositions(&vertices[static_cast<size_t>(id)], 1);
    };
    for (int y = kFirstInner; y <= kLastInner; ++y) {
        for (int x = kFirstInner; x <= kLastInner; ++x) {
            const TerrainTile& t = doc.Terrain(x, y);
            if (t.flags & kTerrainHidden)
                continue;
            const int32_t* c = t.vertexIds;
            // A tile without its four vertices (one without a surface element) has no ground.
            if (!valid(c[0]) || !valid(c[1]) || !valid(c[2]) || !valid(c[3]))
                continue;
            // Order matters here: close the group under its old material with its own points,
            // empty the list, then switch. Otherwise the next group would start with corners from
            // tiles it does not contain.
            if (static_cast<uint32_t>(t.style) != record.material) {
                ground.CloseGroup(record, &points, false);
                points.RemoveAll();
                record.material = static_cast<uint32_t>(t.style);
            }
            // The flag picks the diagonal along which the tile folds: corners 0 and 2 when it is
            // split this way, corners 1 and 3 otherwise. On a sloped tile the two choices give
            // different ground shapes.
            if (t.flags & TerrainTile::kSplit) {
                add(c[1], c[2], c[0]);
                add(c[2], c[3], c[0]);
            } else {
                add(c[0], c[1], c[3]);
                add(c[1], c[2], c[3]);
            }
        }
    }
    // The loop closes a group only when the material changes, so the last one is still open here.
    ground.CloseGroup(record, &points, false);
    ground.Commit("Ground", false);
}

// ---- Water ------------------------------------------------------------------------------------

constexpr int kShore23 = 23;  // ends on the tile's diagonal at the top edge
constexpr int kShore27 = 27;  // ends on the diagonal at the bottom edge
constexpr int kShore29 = 29;  // starts on the diagonal at the bottom edge
constexpr int kShore30 = 30;  // starts on the diagonal at the top edge

// A run of water tiles of equal level in row y, from x0 to x1 inclusive. The classes are the shore
// shapes of its first and last tile, 0 meaning a straight edge.
struct Span {
    int x0, y, x1;
    int startClass, endClass;
    // Set when the next span in the list lies below this one and joins it; a span without it ends
    // its chain.
    bool continues;
};

// Level 0 means no water, and a tile without a surface counts as dry.
int WaterLevel(const CE1Doc& doc, int x, int y)
{
    const MapElement* s = SurfaceOf(doc, x, y);
    return s ? s->GetWaterLevel() : 0;
}

int ShoreClass(const CE1Doc& doc, int x, int y)
{
    const MapElement* s = SurfaceOf(doc, x, y);
    if (!s)
        return 0;
    const int slope = s->GetSlope();
    // The diagonal shape counts only where the water stands at most 4 height units above the
    // tile's base; deeper water covers the whole square. With level 5 and base 16 the difference
    // is 4 and the slope is returned, while base 14 gives 6 and so 0.
    return slope >= 16 && 4 * s->GetWaterLevel() - s->GetBaseHeight() <= 4 ? slope : 0;
}

// True when the top edge of the lower span n matches the bottom edge of the upper span s at both
// ends, as TopLeft, TopRight, BottomLeft and BottomRight would compute them. If n starts at 4 with
// class 30, its top begins at x = 80; an upper span of class 0 must then start at 5. End classes
// that are not listed never match, so such a span begins a chain of its own.
bool Continues(const Span& n, const Span& s)
{
    const bool start = ((n.startClass == 0 || n.startClass == kShore29) && s.x0 == n.x0 &&
                        (s.startClass == 0 || s.startClass == kShore30)) ||
                       (n.startClass == kShore30 && s.x0 == n.x0 + 1 && (s.startClass == 0 || s.startClass == kShore30)) ||
                       ((n.startClass == 0 || n.startClass == kShore29) && s.x0 == n.x0 - 1 && s.startClass == kShore29) ||
                       (n.startClass == kShore30 && s.x0 == n.x0 && s.startClass == kShore29);
    const bool end = ((n.endClass == 0 || n.endClass == kShore27) && n.x1 == s.x1 &&
                      (s.endClass == 0 || s.endClass == kShore23)) ||
                     (n.endClass == kShore23 && n.x1 == s.x1 + 1 && (s.endClass == 0 || s.endClass == kShore23)) ||
                     ((n.endClass == 0 || n.endClass == kShore27) && n.x1 == s.x1 - 1 && s.endClass == kShore27) ||
                     (n.endClass == kShore23 && n.x1 == s.x1 && s.endClass == kShore27);
    return start && end;
}

std::vector<Span> WaterSpans(const CE1Doc& doc)
{
    std::vector<Span> spans;
    for (int y = kFirstInner; y <= kLastInner; ++y) {
        // Runs stay on the inner tiles: the border column is never drawn.
        for (int x = kFirstInner; x <= kLastInner; ++x) {
            const int level = WaterLevel(doc, x, y);
            if (level == 0)
                continue;
            const int startClass = ShoreClass(doc, x, y);
            int last = x;
            // In these two classes the water already ends on the first tile's own diagonal, so the
            // span stays one tile long.
            if (startClass != kShore23 && startClass != kShore27)
                while (last + 1 <= kLastInner && WaterLevel(doc, last + 1, y) == level)
                    ++last;
            const Span span{x, y, last, startClass, ShoreClass(doc, last, y), false};
            // Only the row directly above can be joined. Inserting the new span right behind its
            // match, rather than at the end, keeps each chain contiguous, and BuildWater relies on
            // that to follow it.
            auto it = std::find_if(spans.begin(), spans.end(),
                                   [&](const Span& s) { return s.y == y - 1 && Continues(span, s); });
            if (it != spans.end()) {
                // Set before the insert, which may move the vector's storage and leave the
                // iterator invalid.
                it->continues = true;
                spans.insert(it + 1, span);
            } else {
                spans.push_back(span);
            }
            // Continues after the run, since the loop's own increment steps past its last tile.
            x = last;
        }
    }
    return spans;
}

// These four give a span's corners in world x. A diagonal shore moves one corner in by a tile: a
// span starting at 4 with class 30 has its top left at 80 but its bottom left at 64.
float TopLeft(const Span& s) { return 16.0f * static_cast<float>(s.startClass == kShore30 ? s.x0 + 1 : s.x0); }
float TopRight(const Span& s) { return 16.0f * static_cast<float>(s.endClass == kShore23 ? s.x1 : s.x1 + 1); }
float BottomLeft(const Span& s) { return 16.0f * static_cast<float>(s.startClass == kShore29 ? s.x0 + 1 : s.x0); }
float BottomRight(const Span& s) { return 16.0f * static_cast<float>(s.endClass == kShore27 ? s.x1 : s.x1 + 1); }

SceneVertex WaterVertex(float x, float y, float z)
{
    // Texture coordinates come from the world position, one repeat per tile, so the pattern runs
    // on unbroken between quads and chains of any size.
    return Vertex(x, y, z, x / 16.0f, z / 16.0f, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
}

// ---- Footpaths --------------------------------------------------------------------------------

// Connection bits of a path element's byte 6, one per tile side.
constexpr int kLeft = 1, kBottom = 2, kRight = 4, kTop = 8;
constexpr float kTunnelHeight = 15.9f;  // just under a tile's height, so the roof never meets the ground

// The tile side (kLeft ..) that a sloped path raises, 0 for a flat path.
int RaisedSide(const MapElement& path)
{
    // Bit 4 marks a slope and the low two bits give its direction, so the masked value is 4 to 7;
    // 6, for example, raises the right side.
    if (!(path.b[4] & 4))
        return 0;
    switch (path.b[4] & 7) {
    case 4: return kLeft;
    case 5: return kBottom;
    case 6: return kRight;
    default: return kTop;
    }
}

int Opposite(int side)
{
    switch (side) {
    case kLeft: return kRight;
    case kRight: return kLeft;
    case kTop: return kBottom;
    case kBottom: return kTop;
    default: return 0;
    }
}

// The sides (kLeft ..) a corner of the tile lies on.
int CornerSides(bool right, bool bottom) { return (right ? kRight : kLeft) | (bottom ? kBottom : kTop); }

// Builds a closed box around an underground path: floor, roof, and a wall on each side without a
// connection. It becomes one draw record.
void BuildTunnel(CE1GeometryBatch& tunnels, const MapElement& path, const MapElement& surface, int x, int y)
{
    const float x0 = 16.0f * static_cast<float>(x), z0 = 16.0f * static_cast<float>(y);
    const float floorY = 2.0f * static_cast<float>(path.GetBaseHeight());
    const int raised = RaisedSide(path);
    const int edges = path.b[6];
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    // The floor's corner (right, bottom), raised on the path's high side.
    const auto floorAt = [&](bool right, bool bottom) {
        const float px = x0 + (right ? 16.0f : 0.0f), pz = z0 + (bottom ? 16.0f : 0.0f);
        // A corner rises when either of its two sides is the raised one, so a slope to the right
        // lifts both right corners by 8 and leaves the left ones on the floor.
        const float py = floorY + ((CornerSides(right, bottom) & raised) ? 8.0f : 0.0f);
        return Vertex(px, py, pz, px / 16.0f, pz / 16.0f, up);
    };
    const SceneVertex lt = floorAt(false, false), lb = floorAt(false, true), rt = floorAt(true, false),
                      rb = floorAt(true, true);
    // Works on a copy, so one floor corner can serve for the floor, the roof and two walls.
    const auto lift = [](SceneVertex v, float dy, float vv) {
        v.position.y += dy;
        v.v = vv;
        return v;
    };
    std::vector<SceneVertex> list = {lt, lb, rt, lb, rb, rt};
    // The roof: the floor raised, wound the other way so that it faces down into the tunnel.
    for (const SceneVertex& v : {lt, rt, lb, lb, rt, rb})
        list.push_back(lift(v, kTunnelHeight, v.v));
    // A wall along each closed side, facing into the tunnel: (first, second) run along the side.
    struct Side {
        int bit;
        SceneVertex a, b;
    };
    // The two corners of each side are ordered so that the wall triangles face inwards; swapping a
    // pair would turn that wall outwards.
    const Side sides[] = {{kLeft, lb, lt}, {kRight, rt, rb}, {kTop, lt, rt}, {kBottom, rb, lb}};
    for (const Side& s : sides) {
        // A connected side stays open, so neighbouring tunnel tiles join into one passage.
        if (edges & s.bit)
            continue;
        SceneVertex a = s.a, b = s.b;
        a.u = 0.0f;
        b.u = 1.0f;
        const SceneVertex a0 = lift(a, 0.0f, 0.0f), b0 = lift(b, 0.0f, 0.0f);
        const SceneVertex a1 = lift(a, kTunnelHeight, 1.0f), b1 = lift(b, kTunnelHeight, 1.0f);
        list.insert(list.end(), {a0, b0, a1, a1, b0, b1});
    }
    uint32_t first = 0;
    // The space is exactly list.size() vertices: 6 for the floor, 6 for the roof and 6 per closed
    // side. A straight tunnel with two open sides takes 24, which makes 8 triangles.
    SceneVertex* out = tunnels.AllocVertices(list.size(), first);
    std::copy(list.begin(), list.end(), out);
    CE1DrawRecord record;
    record.material = static_cast<uint32_t>(kTunnelMaterialBase + surface.GetEdgeStyle());
    record.start = first;
    record.SetType(D3DPT_TRIANGLELIST);
    record.primitiveCount = static_cast<uint32_t>(list.size() / 3);
    tunnels.CloseGroup(record, nullptr, true);
}

// Material row of a path drawn on or above the ground; -1 for a type that is not drawn.
int PathMaterial(const MapElement& path)
{
    // The upper half of byte 4 is the path's type and the low two bits of byte 0 its kind; type 1
    // with kind 2 gives row 38. Types 3 and 4 have one row each, whatever the kind.
    const int kind = path.b[0] & 3;
    switch (path.b[4] >> 4) {
    case 0: return 32 + kind;
    case 1: return 36 + kind;
    case 2: return 40 + kind;
    case 3: return 42;
    case 4: return 43;
    case 5: return 44 + kind;
    default: return -1;
    }
}

void BuildSurfacePath(CE1GeometryBatch& paths, const MapElement& path, int x, int y)
{
    const int material = PathMaterial(path);
    if (material < 0 || path.b[4] >= 96)
        return;
    const int edges = path.b[6];
    const int raised = RaisedSide(path);
    // The opposite side of a slope is lifted a little where it ends open, so it does not sink into
    // the ground it rises from.
    const int lifted = raised && !(edges & Opposite(raised)) ? Opposite(raised) : 0;
    // With a connection to the left or right, u and v trade places, which turns the texture a
    // quarter so that v runs along x.
    const bool swapUv = (edges & (kLeft | kRight)) != 0;
    const float x0 = 16.0f * static_cast<float>(x), z0 = 16.0f * static_cast<float>(y);
    const float baseY = 2.0f * static_cast<float>(path.GetBaseHeight());
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    const auto corner = [&](bool right, bool bottom) {
        // A side without a connection is drawn 2 units short of the tile's edge, while a connected
        // one reaches it and meets its neighbour. On tile x = 3 with only the right side
        // connected, the path spans x = 50 to 64.
        const float px = x0 + (right ? ((edges & kRight) ? 16.0f : 14.0f) : ((edges & kLeft) ? 0.0f : 2.0f));
        const float pz = z0 + (bottom ? ((edges & kBottom) ? 16.0f : 14.0f) : ((edges & kTop) ? 0.0f : 2.0f));
        const int sides = CornerSides(right, bottom);
        float py = baseY;
        // The raised side and the lifted one are opposite, so no corner lies on both and it gets
        // either 8 or 1.
        if (sides & raised)
            py += 8.0f;
        else if (sides & lifted)
            py += 1.0f;
        return swapUv ? Vertex(px, py, pz, pz / 16.0f, px / 16.0f, up) : Vertex(px, py, pz, px / 16.0f, pz / 16.0f, up);
    };
    SceneVertex lt = corner(false, false), lb = corner(false, true), rt = corner(true, false), rb = corner(true, true);
    // Gives a corner the texture coordinates of the one diagonally opposite, which mirrors the
    // texture along the other diagonal. On a bend this carries the pattern round from one
    // connected side to the other.
    const auto takeUv = [](SceneVertex& to, const SceneVertex& from) {
        to.u = from.u;
        to.v = from.v;
    };

    CE1DrawRecord record;
    record.material = static_cast<uint32_t>(material);
    const auto tri = [&](const SceneVertex& a, const SceneVertex& b, const SceneVertex& c) {
        paths.AddTriangle(record, a, b, c, nullptr, true);
    };
    const auto plain = [&] {
        tri(lt, lb, rt);
        tri(lb, rb, rt);
    };
    // Splits the quad from left top to right bottom, where plain splits it from left bottom to
    // right top. A bend must be split along its mirror line, or the copied coordinates would skew
    // the texture.
    const auto across = [&] {
        tri(rt, lt, rb);
        tri(lt, lb, rb);
    };
    const int type = path.b[4] >> 4;
    const int c = edges & 0x0F;
    // Only type 0 bends its texture. The pairs below are tested in order, so a tile with three or
    // four connections takes the first pair that fits; one connected on all sides is treated as
    // right and bottom.
    if (type != 0) {
        plain();
    } else if ((c & kRight) && (c & kBottom)) {
        takeUv(lb, rt);
        across();
    } else if ((c & kBottom) && (c & kLeft)) {
        takeUv(rb, lt);
        plain();
    } else if ((c & kRight) && (c & kTop)) {
        takeUv(lt, rb);
        plain();
    } else if ((c & kTop) && (c & kLeft)) {
        takeUv(rt, lb);
        across();
    } else if (c != 0) {
        plain();
    } else {
        // With no connection at all, opposite corners share texture coordinates and four triangles
        // fan out from the middle.
        takeUv(rb, lt);
        takeUv(rt, lb);
        const SceneVertex centre = Vertex(x0 + 8.0f, baseY, z0 + 8.0f, 0.5f, 0.5f, up);
        tri(centre, lt, lb);
        tri(centre, lb, rb);
        tri(centre, rb, rt);
        tri(centre, rt, lt);
    }
    paths.CloseGroup(record, nullptr, true);
}

}  // namespace

// Returns 0 for an object that is not drawn as a tree, and callers test for that. Any other value
// must have an entry in the tree size table, because BuildScenery uses the entry without checking
// it.
int TreeMaterial(int object)
{
    switch (object) {
    case 19: return 116;
    case 25: return 113;
    case 27: return 115;
    case 28: return 114;
    case 31: return 111;
    case 32: return 117;
    case 33: return 118;
    case 37: return 119;
    case 119: return 110;
    case 131: return 112;
    default: return 0;
    }
}

// Cuts a cliff face into slices from the bottom up, leaving a hole 8 units high at each opening of
// a selected ride. With top 40, bottom 16 and an opening at 24, it returns 16 to 24 and 32 to 40.
// The openings should come in ascending height, since one below the current bottom is skipped.
std::vector<CliffSlice> SliceCliffFace(int top0, int top1, int bottom0, int bottom1, const OpeningNode* openings,
                                       const RideSelected& selected)
{
    std::vector<CliffSlice> slices;
    const OpeningNode* node = openings;
    // A list that runs on without end (it never does) still ends here.
    for (int guard = 0; node && guard < 1024; ++guard, node = node->next) {
        if (node->ride < 0 || !selected || !selected(node->ride) || node->height < bottom0)
            continue;
        // A hole above the face's top leaves the face whole below it.
        CliffSlice s{std::min(node->height, top0), std::min(node->height, top1), 0, 0};
        // An opening at the foot of the face, or a sloping end already below it, would turn the
        // slice upside down; the clamp gives it no height instead, and EmitFace then draws nothing
        // for it.
        s.bottom0 = std::min(bottom0, s.top0);
        s.bottom1 = std::min(bottom1, s.top1);
        slices.push_back(s);
        // Above a hole the next slice starts level at both ends, even if the foot of the face
        // slopes. A second opening at 28 after one at 24 falls below the new bottom of 32 and is
        // passed over.
        bottom0 = bottom1 = node->height + 8;
    }
    if (slices.empty()) {
        slices.push_back({top0, top1, bottom0, bottom1});
    } else {
        // The rest of the face above the last hole. A hole reaching past the top leaves nothing:
        // an opening at 36 under a top of 40 moves the bottom to 44, which is clamped back to 40.
        slices.push_back({top0, top1, std::min(bottom0, top0), std::min(bottom1, top1)});
    }
    return slices;
}

void BuildGround(CE1Doc& doc, const RideSelected& selected, CE1GeometryBatch* edges, CE1GeometryBatch* ground)
{
    // BuildEdges and BuildTerrain index these without checks of their own, so an incomplete
    // document stops here, with the batches committed but no faces or ground added.
    if (!doc.m_cornerHeights || doc.m_terrainTiles.size() < static_cast<size_t>(kN) * kN) {
        if (edges)
            edges->Commit("Edges", false);
        if (ground)
            ground->Commit("Ground", false);
        return;
    }
    // The faces go first because BuildEdges sets or clears the hidden flag that BuildTerrain then
    // obeys. Without an edges batch the ground uses the flags as an earlier build left them.
    if (edges)
        BuildEdges(doc, selected, *edges);
    if (ground)
        BuildTerrain(doc, *ground);
}

void BuildWater(const CE1Doc& doc, CE1GeometryBatch& water)
{
    const std::vector<Span> spans = WaterSpans(doc);
    if (spans.empty())
        return;
    // A chain of n spans needs at most n + 1 vertex pairs: one at the top, one per change of shape
    // and one at the bottom. That gives 2 * spans + 2 * chains vertices as the upper limit for the
    // reserve and the device buffer.
    size_t chains = 0;
    for (const Span& s : spans)
        chains += s.continues ? 0 : 1;

    std::vector<SceneVertex> vertices;
    vertices.reserve(2 * spans.size() + 2 * chains);
    CE1DrawRecord record;
    record.material = kWaterMaterial;
    CPointList points;
    // 16-bit indices reach this many vertices.
    constexpr size_t kIndexLimit = 0x10000;
    const auto pair = [&](float left, float right, float y, float z) {
        vertices.push_back(WaterVertex(left, y, z));
        vertices.push_back(WaterVertex(right, y, z));
        // The new pair closes a quad with the pair before it: n - 4 and n - 3 are the upper
        // corners, n - 2 and n - 1 the lower ones. Each pair thus serves as the bottom of one quad
        // and the top of the next.
        const size_t n = vertices.size();
        if (n >= 4) {
            points.AddVertexPositions(&vertices[n - 4], 4);
            water.AddIndexedQuad(record, static_cast<uint16_t>(n - 4), static_cast<uint16_t>(n - 2),
                                 static_cast<uint16_t>(n - 3), static_cast<uint16_t>(n - 1), &points);
        }
    };
    size_t first = 0;
    while (first < spans.size()) {
        size_t last = first;
        while (spans[last].continues && last + 1 < spans.size())
            ++last;
        // Tested with the chain's largest possible size before any of it is added, so no index can
        // pass 65535 and wrap. Building stops at the first chain that does not fit.
        if (vertices.size() + 2 + 2 * (last - first + 1) > kIndexLimit)
            break;
        const Span& f = spans[first];
        // One water level is 8 world units, or 4 height units, so level 5 lies at y = 40.
        const float height = 8.0f * static_cast<float>(WaterLevel(doc, f.x0, f.y));
        const size_t chainStart = vertices.size();
        const auto chainPair = [&](float left, float right, float z) {
            // A chain's first pair starts no quad with the chain before it.
            if (vertices.size() == chainStart) {
                vertices.push_back(WaterVertex(left, height, z));
                vertices.push_back(WaterVertex(right, height, z));
            } else {
                pair(left, right, height, z);
            }
        };
        chainPair(TopLeft(f), TopRight(f), 16.0f * static_cast<float>(f.y));
        const Span* shape = &f;
        const Span* previous = &f;
        for (size_t i = first + 1; i <= last; ++i) {
            const Span& s = spans[i];
            // Rows with unchanged classes have straight sides, so a single quad covers them all.
            // Three rows from y = 2 with start class 30 at x0 = 6, 5 and 4 give one line from
            // (112, 32) to (64, 80).
            if (s.startClass != shape->startClass || s.endClass != shape->endClass) {
                // The stretch of one shore shape ends at the bottom edge of its own last row.
                chainPair(BottomLeft(*previous), BottomRight(*previous), 16.0f * static_cast<float>(previous->y + 1));
                shape = &s;
            }
            previous = &s;
        }
        const Span& l = spans[last];
        chainPair(BottomLeft(l), BottomRight(l), 16.0f * static_cast<float>(l.y + 1));
        first = last + 1;
    }
    auto* out = static_cast<SceneVertex*>(water.CreateVertexBuffer(
        static_cast<uint32_t>(2 * spans.size() + 2 * chains), sizeof(SceneVertex)));
    // The quads already added index a buffer that does not exist, so they are dropped and the
    // batch is not committed.
    if (!out) {
        water.Release();
        water.FreePools();
        return;
    }
    // May fill less than the buffer, whose size is the upper limit; the indices refer only to
    // vertices copied here.
    std::copy(vertices.begin(), vertices.end(), out);
    water.Commit("Water", false);
}

void BuildPaths(const CE1Doc& doc, bool hidePaths, CE1GeometryBatch& paths, CE1GeometryBatch& tunnels,
                const PathPostSink& posts)
{
    // A flat path can lie in the same plane as the ground beneath it, so the paths get a depth
    // bias to be told apart from it; tunnels lie below and need none.
    paths.m_depthBias = 2;
    tunnels.m_depthBias = 0;
    if (!hidePaths && doc.HasPark()) {
        for (int y = kFirstInner; y <= kLastInner; ++y) {
            for (int x = kFirstInner; x <= kLastInner; ++x) {
                const MapElement* surface = SurfaceOf(doc, x, y);
                const MapElement* e = FirstOf(doc, x, y);
                // The document's tile walk ends every tile's list inside the element table.
                for (; e; e = e->IsLast() ? nullptr : e + 1) {
                    if (e->GetType() != MapElement::TYPE_PATH)
                        continue;
                    // A path below the surface's base height is drawn as a tunnel and is not
                    // reported to the sink. Without a surface there is nothing to be below, so the
                    // path is drawn as a surface one.
                    if (surface && e->GetBaseHeight() < surface->GetBaseHeight()) {
                        BuildTunnel(tunnels, *e, *surface, x, y);
                        continue;
                    }
                    BuildSurfacePath(paths, *e, x, y);
                    const int ground = surface ? surface->GetBaseHeight() : 0;
                    // A path also counts as above the ground when it starts level with a flat
                    // surface but slopes up from it. With the surface at 16, a path at 20 or a
                    // sloped one at 16 is above, while a flat one at 16 is not.
                    const bool above = e->GetBaseHeight() > ground ||
                                       (e->GetBaseHeight() == ground && surface && surface->GetSlope() == 0 &&
                                        e->IsPathSloped());
                    const bool queue = (e->b[4] >> 4) == 0;
                    // Queue paths are reported even when they lie on the ground; the last argument
                    // tells the sink which case it has.
                    if (posts && (above || queue))
                        posts(x, y, *e, above);
                }
            }
        }
    }
    paths.Commit("Paths", false);
    tunnels.Commit("PathTunnels", false);
}

void BuildScenery(const CE1Doc& doc, bool hideScenery, CE1Environment& environment, CE1AlphaBatch& alpha)
{
    if (hideScenery || !doc.HasPark())
        return;
    struct Tree {
        int x, y;
        const MapElement* element;
        int material;
    };
    // Trees are collected first, so a park without any allocates no vertices in the batch.
    std::vector<Tree> trees;
    for (int y = kFirstInner; y <= kLastInner; ++y) {
        for (int x = kFirstInner; x <= kLastInner; ++x) {
            for (const MapElement* e = FirstOf(doc, x, y); e; e = e->IsLast() ? nullptr : e + 1) {
                if (e->GetType() != MapElement::TYPE_SCENERY)
                    continue;
                // Only the tile's first small-scenery item is looked at.
                if (const int m = TreeMaterial(e->GetSceneryObject()))
                    trees.push_back({x, y, e, m});
                break;
            }
        }
    }
    if (trees.empty())
        return;

    // One quad per tree row, shared by all its trees.
    uint32_t first = 0;
    // Quads are made for all tree rows, used or not, so a tree finds its own by its row number
    // alone.
    SceneVertex* quads = alpha.AllocVertices(4 * E1RenderTables::kTreeMaterialCount, first);
    const D3DXVECTOR3 facing(0.0f, 0.0f, 1.0f);
    for (int i = 0; i < E1RenderTables::kTreeMaterialCount; ++i) {
        const E1RenderTables::TreeSize* size = E1RenderTables::TreeSizeOf(E1RenderTables::kFirstTreeMaterial + i);
        const float w = size->halfWidth, h = size->height;
        SceneVertex* q = quads + 4 * i;
        // The corners stand around a local origin at the foot of the tree, in strip order: bottom
        // left, top left, bottom right, top right. The record's billboard position then places
        // them in the park.
        q[0] = Vertex(-w, 0.0f, 0.0f, 0.0f, 1.0f, facing);
        q[1] = Vertex(-w, h, 0.0f, 0.0f, 0.0f, facing);
        q[2] = Vertex(w, 0.0f, 0.0f, 1.0f, 1.0f, facing);
        q[3] = Vertex(w, h, 0.0f, 1.0f, 0.0f, facing);
    }
    for (const Tree& t : trees) {
        const E1RenderTables::TreeSize* size = E1RenderTables::TreeSizeOf(t.material);
        CE1DrawRecord record;
        record.SetType(D3DPT_TRIANGLESTRIP);
        // Four vertices per row: a material three rows past the first starts at first + 12.
        record.start = first + 4 * static_cast<uint32_t>(t.material - E1RenderTables::kFirstTreeMaterial);
        record.vertexCount = 4;
        record.primitiveCount = 2;
        record.material = static_cast<uint32_t>(t.material);
        record.textureSlot = environment.ResolveSlot(record.material, 0);
        // The middle of the tile at the element's base height: tile (3, 5) with base 16 gives (56,
        // 32, 88).
        record.billboardPosition = D3DXVECTOR3(16.0f * static_cast<float>(t.x) + 8.0f,
                                               2.0f * static_cast<float>(t.element->GetBaseHeight()),
                                               16.0f * static_cast<float>(t.y) + 8.0f);
        record.centre = record.billboardPosition;
        // The billboard position is the tree's foot, so the culling sphere's centre is moved up by
        // half the height.
        record.centre.y += size->height / 2.0f;
        record.radius = std::max(size->halfWidth, size->height / 2.0f);
        record.flags |= CE1DrawRecord::kBillboard | CE1DrawRecord::kSphereCulled;
        alpha.CreateDrawGroup(record, nullptr);
    }
}

}  // namespace e1scene
