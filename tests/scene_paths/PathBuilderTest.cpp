// The footpath builder: the walking surface of each path patch, the tunnels of paths under the
// ground, the tiles that get fittings, and the hidden-paths option, on small written first-game
// parks (heights in world units are twice the stored ones) and on the real parks.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/MovakApp.h"
#include "park/MovakDoc.h"
#include "platform/gfx/RecordingDevice.h"
#include "render/D3DEnvironment.h"
#include "render/GeometryBatch.h"
#include "render/PrimitiveGroup.h"
#include "scene/PathBuilder.h"
#include "tests/park/TempFile.h"
#include "tests/support/ParkWriter.h"
#include "tests/support/ScriptedMessageBox.h"

namespace {

using plat::gfx::RecordingDevice;

constexpr int kGround = 8;  // stored height of the writer's first-game ground: world height 16

struct Triangle {
    SceneVertex v[3];
};

// One drawn group: its triangles as the device would assemble them.
struct Group {
    // Groups unpacks lists and strips alike into separate triangles, so a test reads corners
    // without knowing how the batch stored them.
    std::vector<Triangle> triangles;
    int material = -1;
    float MinX() const { return Extreme([](const SceneVertex& v) { return v.position.x; }, false); }
    float MaxX() const { return Extreme([](const SceneVertex& v) { return v.position.x; }, true); }
    float MinZ() const { return Extreme([](const SceneVertex& v) { return v.position.z; }, false); }
    float MaxZ() const { return Extreme([](const SceneVertex& v) { return v.position.z; }, true); }
    float MinU() const { return Extreme([](const SceneVertex& v) { return v.u; }, false); }
    float MaxU() const { return Extreme([](const SceneVertex& v) { return v.u; }, true); }
    float MinV() const { return Extreme([](const SceneVertex& v) { return v.v; }, false); }
    float MaxV() const { return Extreme([](const SceneVertex& v) { return v.v; }, true); }
    // The heights of the vertices at (x, z).
    std::set<float> HeightsAt(float x, float z) const {
        // Coordinates are compared exactly, which holds because the tests ask for corners at whole
        // world units. Triangles that share a corner at one height give a single entry, and a
        // position with no vertex gives an empty set, so a misplaced corner fails the comparison
        // too.
        std::set<float> out;
        for (const Triangle& t : triangles)
            for (const SceneVertex& v : t.v)
                if (v.position.x == x && v.position.z == z)
                    out.insert(v.position.y);
        return out;
    }
    template <typename F>
    float Extreme(F f, bool max) const {
        // The start value lies far outside the map, so the first vertex replaces it. A group
        // without triangles returns it unchanged, as -1e9 for a maximum and 1e9 for a minimum.
        float r = max ? -1e9f : 1e9f;
        for (const Triangle& t : triangles)
            for (const SceneVertex& v : t.v)
                r = max ? std::max(r, f(v)) : std::min(r, f(v));
        return r;
    }
};

struct Fitting {
    int column, row;
    bool raised;
    // Ordering by column, then row, then raised lets the fittings test sort what it collected, and
    // the equality below is derived from this order so the two cannot disagree.
    bool operator<(const Fitting& o) const {
        return std::tie(column, row, raised) < std::tie(o.column, o.row, o.raised);
    }
    bool operator==(const Fitting& o) const { return !(*this < o) && !(o < *this); }
};

// A written park's footpaths built on the recording device.
class PathScene {
public:
    PathScene() {
        // A fatal assertion cannot stand in a constructor, so the device pointer is only checked
        // at the start of Build.
        device = RecordingDevice::Create(64, 48);
        env.Attach(device, nullptr);
        env.LoadMaterials();
        paths = env.NewGeometryBatch();
        tunnels = env.NewGeometryBatch();
    }
    // The element goes on top of what the tile already holds, so repeated calls for one tile stack
    // up in the order they are made.
    void Put(int x, int y, const fixture::Element& e) { map.At(x, y).push_back(e); }
    // A tile whose ground lies at stored height `ground` with a path at `path` below it.
    void PutUnder(int x, int y, const fixture::Element& path, int ground) {
        // The tile's whole list is replaced, with the path first and the surface after it, because
        // the elements of a tile run from the lowest to the highest. Anything put on the tile
        // before is dropped.
        map.At(x, y) = {path, fixture::Surface(ground)};
    }
    // Takes the written map through a real park file and the document's own loader before
    // building, so BuildPaths works on patches the document found itself. A fatal failure in here
    // only leaves this method, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE. The
    // fittings are appended and never cleared, so a scene is built once.
    void Build(bool hide = false) {
        ASSERT_NE(device, nullptr);
        fixture::Bytes image = fixture::Sv4Image();
        fixture::PutSv4Map(image, map);
        fixture::ScriptedMessageBoxes boxes;
        TempFile file("footpaths.sv4", fixture::WriteSv4(image, fixture::Sv4File{}));
        ASSERT_TRUE(doc.OnOpenDocument(file.Path()));
        // BuildPaths reports each tile that should get fittings through this callback. The scene
        // only records the position and whether the tile is raised, so no supports are made in
        // these tests.
        counts = BuildPaths(env, doc, hide, *paths, *tunnels, [this](int c, int r, const MapElement&, bool raised) {
            fittings.push_back({c, r, raised});
        });
    }
    // Copies the batch's vertices out under one lock, then assembles the triangles of each group
    // from its start vertex and primitive count. The checked access with at() throws if a group
    // points past the batch's vertices.
    std::vector<Group> Groups(CGeometryBatch* batch) {
        std::vector<SceneVertex> vertices(batch->m_vertexCount);
        BYTE* data = nullptr;
        if (batch->m_vertexBuffer && batch->m_vertexBuffer->Lock(0, 0, &data, 0) == D3D_OK) {
            std::memcpy(vertices.data(), data, vertices.size() * sizeof(SceneVertex));
            batch->m_vertexBuffer->Unlock();
        }
        std::vector<Group> out;
        for (const auto& g : batch->m_groups) {
            Group group;
            for (uint32_t i = 0; i < g->m_primitiveCount; ++i) {
                const size_t s = g->m_start;
                Triangle t;
                // A list takes three fresh vertices per triangle, so triangle 2 of a group
                // starting at s uses s + 6 to s + 8. A strip moves on by just one vertex per
                // triangle.
                if (g->IsList()) {
                    for (int k = 0; k < 3; ++k)
                        t.v[k] = vertices.at(s + 3 * i + k);
                } else {
                    t.v[0] = vertices.at(s + i);
                    // Every second triangle of a strip has its last two corners swapped to keep
                    // the winding the same: triangle 0 is vertices 0, 1, 2 and triangle 1 is 1, 3,
                    // 2.
                    t.v[1] = vertices.at(s + i + (i % 2 ? 2 : 1));
                    t.v[2] = vertices.at(s + i + (i % 2 ? 1 : 2));
                }
                group.triangles.push_back(t);
            }
            out.push_back(group);
        }
        return out;
    }

    RecordingDevice* device = nullptr;
    CD3DEnvironment env;
    // Both batches come from the environment and are never deleted by this class.
    CGeometryBatch* paths = nullptr;
    CGeometryBatch* tunnels = nullptr;
    fixture::TileMap map{128, 128, kGround};
    CMovakDoc doc;
    PathBuildCounts counts;
    std::vector<Fitting> fittings;
};

TEST(PathBuild, SurfacesCoverTheirPatchInsetFromTheOpenSides) {
    struct Case {
        const char* what;
        // The low four bits of edges are the connected sides: 0x05 joins a path along x and 0x0A
        // along z. The paved area uses 0xFF, with the high four bits set as well.
        int edges, columns, rows;
        float x0, x1, z0, z1;  // relative to the first tile's corner
        float u0, u1, v0, v1;
    };
    // A tile is 16 units wide and an open side is drawn 2 units in, so an unconnected tile spans 2
    // to 14 and its texture 2/16 = 0.125 to 14/16 = 0.875. Along x the v coordinate follows x and
    // u follows z, which is why the 2 x 3 area expects u up to 3 and v up to 2.
    const Case cases[] = {
        {"no connections: a 12 x 12 square", 0x00, 1, 1, 2, 14, 2, 14, 0.125f, 0.875f, 0.125f, 0.875f},
        {"all four connections fill the tile", 0x0F, 1, 1, 0, 16, 0, 16, 0, 1, 0, 1},
        {"a straight of 3 along x: 48 long, 12 wide, the texture along it", 0x05, 3, 1, 0, 48, 2, 14, 0.125f,
         0.875f, 0, 3},
        {"a straight of 2 along z", 0x0A, 1, 2, 2, 14, 0, 32, 0.125f, 0.875f, 0, 2},
        {"a paved 2 x 3 area", 0xFF, 2, 3, 0, 32, 0, 48, 0, 3, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PathScene s;
        for (int j = 0; j < c.rows; ++j)
            for (int i = 0; i < c.columns; ++i)
                s.Put(10 + i, 20 + j, fixture::Path(kGround, 1, 0, c.edges));
        ASSERT_NO_FATAL_FAILURE(s.Build());
        const std::vector<Group> groups = s.Groups(s.paths);
        // The whole patch is one quad, however many tiles it covers: the straight of 3 gives two
        // triangles, not six.
        ASSERT_EQ(groups.size(), 1u);
        const Group& g = groups[0];
        ASSERT_EQ(g.triangles.size(), 2u);
        // The first tile is column 10, row 20, so its corner lies at 16 * 10 = 160 and 16 * 20 =
        // 320.
        EXPECT_FLOAT_EQ(g.MinX(), 160 + c.x0);
        EXPECT_FLOAT_EQ(g.MaxX(), 160 + c.x1);
        EXPECT_FLOAT_EQ(g.MinZ(), 320 + c.z0);
        EXPECT_FLOAT_EQ(g.MaxZ(), 320 + c.z1);
        EXPECT_FLOAT_EQ(g.MinU(), c.u0);
        EXPECT_FLOAT_EQ(g.MaxU(), c.u1);
        EXPECT_FLOAT_EQ(g.MinV(), c.v0);
        EXPECT_FLOAT_EQ(g.MaxV(), c.v1);
        for (const Triangle& t : g.triangles)
            for (const SceneVertex& v : t.v) {
                EXPECT_FLOAT_EQ(v.position.y, 2.0f * kGround);
                EXPECT_FLOAT_EQ(v.normal.y, 1.0f);
            }
        // A path lying on the ground must not open a tunnel.
        EXPECT_TRUE(s.Groups(s.tunnels).empty());
    }
}

TEST(PathBuild, ASlopedTileRisesOnItsHighSideAndLiftsAnOpenLowSide) {
    PathScene s;
    // Slope 4 rises towards -x; its +x side is not connected.
    s.Put(10, 20, fixture::Path(kGround, 1, 4, 0x01));
    ASSERT_NO_FATAL_FAILURE(s.Build());
    const std::vector<Group> groups = s.Groups(s.paths);
    ASSERT_EQ(groups.size(), 1u);
    const float h = 2.0f * kGround;
    // The connected high side reaches the tile's border at x = 160, while the unconnected z sides
    // are drawn 2 units in, hence z = 322 and 334.
    EXPECT_EQ(groups[0].HeightsAt(160, 322), (std::set<float>{h + 8}));
    // The open low side is cut 2 units before the border, where the slope has already risen by 8 *
    // 2 / 16 = 1. Leaving it at h would bend the surface away from the slope.
    EXPECT_EQ(groups[0].HeightsAt(174, 334), (std::set<float>{h + 1}));
    const SceneVertex& v = groups[0].triangles[0].v[0];
    // Rising 8 over 16 units is a gradient of one half, so the normal is (1, 2, 0) divided by the
    // square root of 5, leaning towards the low +x side.
    EXPECT_NEAR(v.normal.x, 0.4472136f, 1e-6f);
    EXPECT_NEAR(v.normal.y, 0.8944272f, 1e-6f);
    EXPECT_FLOAT_EQ(v.normal.z, 0.0f);
}

TEST(PathBuild, AnUndergroundPathGetsATunnelWithItsClosedSidesWalledAndFacingInwards) {
    struct Case {
        const char* what;
        int edges;
        size_t walls;
    };
    const Case cases[] = {{"straight along x: the +z and -z walls", 0x05, 2}, {"isolated: four walls", 0x00, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PathScene s;
        // The path at stored height 4 (world 8) under ground at 12.
        s.PutUnder(10, 20, fixture::Path(4, 1, 0, c.edges), 12);
        ASSERT_NO_FATAL_FAILURE(s.Build());
        EXPECT_EQ(s.counts.tunnels, 1);
        // The batch splits a group where its strip breaks: all of them together are the tunnel.
        Group g;
        for (const Group& part : s.Groups(s.tunnels))
            g.triangles.insert(g.triangles.end(), part.triangles.begin(), part.triangles.end());
        // Floor and ceiling take two triangles each and every wall two more: 8 for the straight
        // and 12 for the isolated tile.
        EXPECT_EQ(g.triangles.size(), 4 + 2 * c.walls);
        EXPECT_FLOAT_EQ(g.MinX(), 160);
        EXPECT_FLOAT_EQ(g.MaxX(), 176);
        // The tunnel fills the tile up to its border, unlike the walking surface. Its ceiling at
        // 23.9 stays just below the ground at 24.
        EXPECT_EQ(g.HeightsAt(160, 320), (std::set<float>{8.0f, 8.0f + 15.9f}));
        // Every face's normal points to the tunnel's middle.
        const D3DXVECTOR3 middle(168, 8 + 7.95f, 328);
        size_t walls = 0;
        for (const Triangle& t : g.triangles) {
            const D3DXVECTOR3 centre = (t.v[0].position + t.v[1].position + t.v[2].position) / 3.0f;
            const D3DXVECTOR3 in = middle - centre;
            for (const SceneVertex& v : t.v)
                EXPECT_GT(D3DXVec3Dot(&in, &v.normal), 0.0f) << centre.x << "," << centre.y << "," << centre.z << " n " << v.normal.x << "," << v.normal.y << "," << v.normal.z;
            // A wall is upright, so its normal has no y part. This separates the walls from floor
            // and ceiling, and each counts twice for its two triangles.
            walls += t.v[0].normal.y == 0.0f ? 1 : 0;
        }
        EXPECT_EQ(walls, 2 * c.walls);
        // The walking surface is drawn in the tunnel too.
        EXPECT_EQ(s.Groups(s.paths).size(), 1u);
    }
}

TEST(PathBuild, FittingsGoToQueueRunsAndSingleTilesNotToPavedAreas) {
    PathScene s;
    // A queue straight of 3 along x: each tile; a tarmac straight: none; a paved 2 x 2: none.
    for (int i = 0; i < 3; ++i) {
        s.Put(10 + i, 10, fixture::Path(kGround, 0, 0, 0x05, true));
        s.Put(10 + i, 12, fixture::Path(kGround, 1, 0, 0x05));
    }
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i)
            s.Put(20 + i, 20 + j, fixture::Path(kGround, 1, 0, 0xFF));
    // A single raised tile, a single tile on the ground, and one whose byte 5 bit 4 asks for none.
    s.Put(30, 30, fixture::Path(kGround + 6, 1, 0, 0x0A));
    s.Put(32, 30, fixture::Path(kGround, 1, 0, 0x0A));
    fixture::Element bare = fixture::Path(kGround, 1, 0, 0x00);
    bare.b[5] = 0x10;
    s.Put(34, 30, bare);
    // A path type without a surface gets nothing at all.
    s.Put(36, 30, fixture::Path(kGround, 7, 0, 0x00));
    ASSERT_NO_FATAL_FAILURE(s.Build());
    // The order in which the builder reports tiles is not part of the rule being tested.
    std::sort(s.fittings.begin(), s.fittings.end());
    EXPECT_EQ(s.fittings, (std::vector<Fitting>{{10, 10, false}, {11, 10, false}, {12, 10, false},
                                              {30, 30, true}, {32, 30, false}}));
    // The two straights and the paved area are one surface each and the single tiles of a known
    // type add three, which makes 6. The tile without fittings still has its surface, and type 7
    // adds none.
    EXPECT_EQ(s.counts.surfaces, 6);
    // These surfaces lie at exactly the height of the ground around them, so their batch carries a
    // depth bias; the tunnels need none.
    EXPECT_EQ(s.paths->m_depthBias, 2);
    EXPECT_EQ(s.tunnels->m_depthBias, 0);
}

TEST(PathBuild, HiddenPathsCommitBothBatchesEmpty) {
    PathScene s;
    // One path on the ground and one below it, so that without the option both batches and the
    // fittings would have content.
    s.Put(10, 10, fixture::Path(kGround, 1, 0, 0x05));
    s.PutUnder(12, 12, fixture::Path(4, 1, 0, 0x05), 12);
    ASSERT_NO_FATAL_FAILURE(s.Build(true));
    // An empty batch must still be finished, not left open.
    EXPECT_TRUE(s.paths->IsFinished());
    EXPECT_TRUE(s.tunnels->IsFinished());
    EXPECT_TRUE(s.paths->m_groups.empty());
    EXPECT_TRUE(s.tunnels->m_groups.empty());
    EXPECT_TRUE(s.fittings.empty());
}

TEST(RealParks, EveryPathPatchWithASurfaceIsDrawnInsideTheMap) {
    const std::filesystem::path dir = QV_PARKS_DIR;
    if (!std::filesystem::is_directory(dir))
        GTEST_SKIP() << "real parks folder " << dir << " is absent";
    int parks = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const auto ext = entry.path().extension();
        if (ext != ".sv6" && ext != ".sv4")
            continue;
        fixture::ScriptedMessageBoxes boxes;
        CMovakDoc doc;
        // A park that does not open is passed over and not counted.
        if (!doc.OnOpenDocument(entry.path().string()))
            continue;
        ++parks;
        RecordingDevice* device = RecordingDevice::Create(64, 48);
        ASSERT_NE(device, nullptr);
        CD3DEnvironment env;
        env.Attach(device, nullptr);
        env.LoadMaterials();
        CGeometryBatch* paths = env.NewGeometryBatch();
        CGeometryBatch* tunnels = env.NewGeometryBatch();
        // An empty callback is allowed: the surfaces and tunnels are built and no tile is
        // reported.
        const PathBuildCounts counts = BuildPaths(env, doc, false, *paths, *tunnels, {});
        int drawable = 0, below = 0;
        for (const PathPatch& p : doc.m_pathPatches) {
            // The expected counts come from the document's patches. A negative material means that
            // the path type has no surface, so such a patch must add nothing.
            drawable += PathSurfaceMaterial(p.element->GetPathType(), p.element->GetPathKind()) >= 0 ? 1 : 0;
            below += (p.levelFlags & PathPatch::kBelowSurface) ? 1 : 0;
        }
        EXPECT_EQ(counts.surfaces, drawable) << entry.path();
        EXPECT_EQ(counts.tunnels, below) << entry.path();
        // Each drawn patch keeps a group of its own, even beside others of the same material, with
        // at most two triangles and four vertices.
        EXPECT_EQ(paths->m_groups.size(), static_cast<size_t>(drawable)) << entry.path();
        for (const auto& g : paths->m_groups)
            EXPECT_LE(g->m_primitiveCount, 2u) << entry.path();
        EXPECT_LE(paths->m_vertexCount, static_cast<uint32_t>(4 * drawable)) << entry.path();
    }
    // Guards against a pass in which no park was opened and nothing was compared.
    EXPECT_GT(parks, 0);
}

}  // namespace
