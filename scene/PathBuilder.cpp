/*
 * Builds the footpath geometry of the view: walking surfaces into one batch, tunnels into another,
 * and fittings through CPathSupports. BuildFootpaths prepares the supports, lets BuildPaths walk
 * the document's path patches with a callback that adds the fittings, and finishes the supports
 * after the last patch. Both batches are committed at the end of BuildPaths, so their geometry has
 * to be added before that point.
 */
#include "scene/PathBuilder.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "park/MovakDoc.h"
#include "render/D3DEnvironment.h"
#include "render/GeometryBatch.h"
#include "render/PointList.h"
#include "render/PrimitiveGroup.h"
#include "scene/PathSupports.h"

namespace {

constexpr float kTunnelHeight = 15.9f;
// A rise of 8 across a 16-unit tile is a gradient of 1 in 2. PathSurfaceNormal holds the matching
// normal, so the two have to change together.
constexpr float kSlopeRise = 8.0f;

// The four corners of a tile-aligned rectangle, named by side: x0 the -x side, z0 the -z side.
struct Corners {
    float x0, x1, z0, z1;
    float y00, y01, y10, y11;  // heights at (x0, z0), (x0, z1), (x1, z0), (x1, z1)
};

// Raises the corners of a sloped path's high side: slope 4 the -x side, 5 the +z side, 6 the +x
// side, 7 the -z side.
void RaiseSide(Corners& c, int slope, float by) {
    switch (slope) {
    case 4: c.y00 += by; c.y01 += by; break;
    case 5: c.y01 += by; c.y11 += by; break;
    case 6: c.y10 += by; c.y11 += by; break;
    case 7: c.y00 += by; c.y10 += by; break;
    default: break;
    }
}

SceneVertex Vertex(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
    return SceneVertex{D3DXVECTOR3(x, y, z), D3DXVECTOR3(nx, ny, nz), u, v};
}

// Floor, ceiling and the walls of the closed sides of a path that runs under the ground. Every face
// is lit from inside the tunnel: its normal points inwards.
void AddTunnel(CD3DEnvironment& environment, const CMovakDoc& doc, CGeometryBatch& tunnels, int tx, int ty,
               const MapElement& e, int k) {
    const MapElement* surface = doc.m_surfaceRows[static_cast<size_t>(ty)][static_cast<size_t>(tx)];
    const int edgeStyle = surface ? surface->GetEdgeStyle() : 0;
    Corners c{16.0f * tx, 16.0f * tx + 16.0f, 16.0f * ty, 16.0f * ty + 16.0f, 0, 0, 0, 0};
    // A base height of 14 gives 28 when k is 1 and 56 when k is 2, the same height BuildPaths
    // gives the walking surface.
    const float h = static_cast<float>(e.GetBaseHeight() * k * 2);
    c.y00 = c.y01 = c.y10 = c.y11 = h;
    const int slope = e.GetPathSlope();
    RaiseSide(c, slope >= 4 ? slope : 0, kSlopeRise);
    float nx = 0, ny = 1, nz = 0;
    PathSurfaceNormal(slope, nx, ny, nz);
    auto uv = [&](float x, float z, float y, float nxx, float nyy, float nzz) {
        return Vertex(x, y, z, nxx, nyy, nzz, (x - 16.0f * tx) / 16.0f, (z - 16.0f * ty) / 16.0f);
    };
    std::vector<SceneVertex> v;
    // Two triangles each for floor, ceiling and up to four walls: 6 x 6 = 36 vertices.
    v.reserve(36);
    auto tri = [&v](const SceneVertex& a, const SceneVertex& b, const SceneVertex& d) {
        v.push_back(a);
        v.push_back(b);
        v.push_back(d);
    };
    // Floor.
    tri(uv(c.x0, c.z0, c.y00, nx, ny, nz), uv(c.x0, c.z1, c.y01, nx, ny, nz), uv(c.x1, c.z0, c.y10, nx, ny, nz));
    tri(uv(c.x0, c.z1, c.y01, nx, ny, nz), uv(c.x1, c.z1, c.y11, nx, ny, nz), uv(c.x1, c.z0, c.y10, nx, ny, nz));
    // Ceiling, facing down.
    const float t = kTunnelHeight;
    // Each ceiling corner lies kTunnelHeight above its floor corner, so the ceiling slopes with
    // the floor. Its triangles wind the other way round, in keeping with the negated normal.
    tri(uv(c.x1, c.z0, c.y10 + t, -nx, -ny, -nz), uv(c.x1, c.z1, c.y11 + t, -nx, -ny, -nz),
        uv(c.x0, c.z0, c.y00 + t, -nx, -ny, -nz));
    tri(uv(c.x1, c.z1, c.y11 + t, -nx, -ny, -nz), uv(c.x0, c.z1, c.y01 + t, -nx, -ny, -nz),
        uv(c.x0, c.z0, c.y00 + t, -nx, -ny, -nz));
    // A wall from corner A to corner B, floor to ceiling.
    auto wall = [&](float ax, float az, float ay, float bx, float bz, float by, float wx, float wz) {
        const SceneVertex af = Vertex(ax, ay, az, wx, 0, wz, 0, 0), at = Vertex(ax, ay + t, az, wx, 0, wz, 0, 1);
        const SceneVertex bf = Vertex(bx, by, bz, wx, 0, wz, 1, 0), bt = Vertex(bx, by + t, bz, wx, 0, wz, 1, 1);
        tri(af, at, bf);
        tri(at, bt, bf);
    };
    const int edges = e.GetPathEdges();
    // Set bits mark connected sides, which stay open: 1 is -x, 2 is +z, 4 is +x and 8 is -z. A
    // tile with edges 5 gets walls on the two z sides.
    if (!(edges & 4))
        wall(c.x1, c.z1, c.y11, c.x1, c.z0, c.y10, -1, 0);
    if (!(edges & 1))
        wall(c.x0, c.z0, c.y00, c.x0, c.z1, c.y01, 1, 0);
    if (!(edges & 2))
        wall(c.x0, c.z1, c.y01, c.x1, c.z1, c.y11, 0, -1);
    if (!(edges & 8))
        wall(c.x1, c.z0, c.y10, c.x0, c.z0, c.y00, 0, 1);
    AddTriangleList(tunnels, environment.CreateRenderState(48 + edgeStyle, 0), v.data(), v.size());
}

}  // namespace

void AddTriangleList(CGeometryBatch& batch, CRenderState* state, const SceneVertex* vertices, size_t count) {
    // Leftover vertices that make no whole triangle are dropped: 8 become 6.
    const size_t n = count - count % 3;
    if (n == 0 || !vertices)
        return;
    uint32_t first = 0;
    // AllocVertices also sets first, the place of the new vertices in the batch, which the group
    // below needs as its start.
    SceneVertex* out = batch.AllocVertices(n, first);
    std::copy(vertices, vertices + n, out);
    CPointList points;
    points.AddVertexPositions(vertices, n);
    CPrimitiveGroup group;
    group.m_type = D3DPT_TRIANGLELIST;
    group.m_start = first;
    group.m_primitiveCount = static_cast<uint32_t>(n / 3);
    group.m_state = state;
    batch.CloseGroup(group, &points);
}

void PathSurfaceNormal(int slope, float& x, float& y, float& z) {
    // The unit vector of (0, 128, -64) turned towards the slope.
    constexpr float kSide = 0.4472136f, kUp = 0.8944272f;
    x = 0.0f;
    y = 1.0f;
    z = 0.0f;
    // The normal leans towards the low side: slope 4 is high at -x, so its x is positive. Any
    // value outside 4 to 7 keeps the upright normal.
    switch (slope) {
    case 4: x = kSide; y = kUp; break;
    case 5: z = kSide; y = kUp; break;
    case 6: x = -kSide; y = kUp; break;
    case 7: z = -kSide; y = kUp; break;
    default: break;
    }
}

PathBuildCounts BuildPaths(CD3DEnvironment& environment, const CMovakDoc& doc, bool hidePaths, CGeometryBatch& paths,
                           CGeometryBatch& tunnels, const PathFittingsSink& fittings) {
    PathBuildCounts counts;
    const int k = doc.IsSecondGame() ? 2 : 1;
    const bool draw = !hidePaths && !doc.m_surfaceRows.empty();
    for (const PathPatch& patch : doc.m_pathPatches) {
        // With drawing off the loop ends at once, but both commits below still run and the counts
        // are returned as they started.
        if (!draw)
            break;
        if (!patch.element || patch.x < 0 || patch.y < 0 || patch.x > doc.m_maxX || patch.y > doc.m_maxY)
            continue;
        const MapElement& e = *patch.element;
        const int tx = patch.x, ty = patch.y, nx = patch.columns, ny = patch.rows;
        if (patch.levelFlags & PathPatch::kBelowSurface) {
            AddTunnel(environment, doc, tunnels, tx, ty, e, k);
            ++counts.tunnels;
        }
        // A tunnel has already been added by now, so a patch without a surface material can still
        // have one.
        const int material = PathSurfaceMaterial(e.GetPathType(), e.GetPathKind());
        if (material < 0)
            continue;
        const int edges = e.GetPathEdges();
        const int slope = e.GetPathSlope();
        // The walking surface: inset 2 from every side that does not connect.
        const float left = (edges & 1) ? 0.0f : 2.0f, right = (edges & 4) ? 16.0f : 14.0f;
        const float top = (edges & 8) ? 0.0f : 2.0f, bottom = (edges & 2) ? 16.0f : 14.0f;
        // The far sides are measured in the first tile, then the other tiles are added. A patch
        // three tiles wide at tx = 2, connected at both x sides, spans x = 32 to 32 + 16 + 32 =
        // 80.
        Corners c{16.0f * tx + left, 16.0f * tx + right + 16.0f * (nx - 1), 16.0f * ty + top,
                  16.0f * ty + bottom + 16.0f * (ny - 1), 0, 0, 0, 0};
        const float h = static_cast<float>(e.GetBaseHeight() * k * 2);
        c.y00 = c.y01 = c.y10 = c.y11 = h;
        if (slope >= 4) {
            RaiseSide(c, slope, kSlopeRise);
            // An open low end is lifted by 1, so that the slope does not sink into the ground there.
            static constexpr int kLowSideBit[4] = {4, 8, 1, 2};
            // The low side lies opposite the high one, two steps on in the cycle 4 to 7: for slope
            // 4, (0 + 2) & 3 = 2 gives side 6, which is +x with edge bit 4.
            if (!(edges & kLowSideBit[slope - 4]))
                RaiseSide(c, ((slope - 4 + 2) & 3) + 4, 1.0f);
        }
        float nxv = 0, nyv = 1, nzv = 0;
        PathSurfaceNormal(slope, nxv, nyv, nzv);
        // The texture runs along a path connected in x.
        const bool alongX = (edges & 5) != 0;
        // u and v are swapped to make the texture follow x. On a patch of several tiles they run
        // past 1, to about 3 for three tiles.
        auto vertex = [&](float x, float z, float y) {
            const float a = (x - 16.0f * tx) / 16.0f, b = (z - 16.0f * ty) / 16.0f;
            return Vertex(x, y, z, nxv, nyv, nzv, alongX ? b : a, alongX ? a : b);
        };
        CPrimitiveGroup group;
        group.m_state = environment.CreateRenderState(material, 0);
        CPointList points;
        paths.AddTriangle(group, vertex(c.x0, c.z0, c.y00), vertex(c.x0, c.z1, c.y01), vertex(c.x1, c.z0, c.y10),
                          &points);
        paths.AddTriangle(group, vertex(c.x0, c.z1, c.y01), vertex(c.x1, c.z1, c.y11), vertex(c.x1, c.z0, c.y10),
                          &points);
        paths.CloseGroup(group, &points);
        ++counts.surfaces;

        if (!fittings)
            continue;
        // Rails line the open sides of queue lines and of single tiles; paved areas need none.
        if (nx > 1 && ny > 1)
            continue;
        // At most one of nx and ny is above 1 here, so the strip is walked tile by tile along that
        // one, with the same element passed for each tile. Strips with a path type other than 0
        // get no fittings.
        if (nx > 1 || ny > 1) {
            if (e.GetPathType() == 0)
                for (int i = 0; i < (nx > 1 ? nx : ny); ++i)
                    fittings(nx > 1 ? tx + i : tx, nx > 1 ? ty : ty + i, e, false);
        } else if (patch.levelFlags & PathPatch::kRaised) {
            fittings(tx, ty, e, true);
        } else if (!(e.b[5] & 0x10)) {
            fittings(tx, ty, e, false);
        }
    }
    paths.m_depthBias = 2;
    tunnels.m_depthBias = 0;
    paths.Commit("Paths", false);
    tunnels.Commit("PathTunnels", false);
    return counts;
}

std::unique_ptr<CPathSupports> BuildFootpaths(CD3DEnvironment& environment, const CMovakDoc& doc, bool hidePaths,
                                              CGeometryBatch& paths, CGeometryBatch& tunnels, CAlphaBatch* alpha,
                                              PathBuildCounts* counts) {
    const auto start = std::chrono::steady_clock::now();
    auto supports = std::make_unique<CPathSupports>();
    SupportContext owner;
    owner.environment = &environment;
    owner.document = &doc;
    owner.alphaMesh = alpha;
    supports->Build(owner, nullptr);
    // The callback captures this raw pointer; supports keeps the ownership and outlives the
    // BuildPaths call.
    CPathSupports* s = supports.get();
    const PathBuildCounts made =
        BuildPaths(environment, doc, hidePaths, paths, tunnels, [s](int column, int row, const MapElement& e, bool raised) {
            s->AddPathFittings(&column, &row, &e, raised ? 1 : 0);
        });
    // Comes after BuildPaths, whose callback adds the last fittings.
    supports->Finish();
    supports->m_buildSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (counts)
        *counts = made;
    return supports;
}
