// The first edition's static scene from written parks: trees as billboards, cliff faces cut open
// where a ridden ride's tunnel leaves the ground, water along a diagonal shore, footpaths and
// their tunnels.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "E1SceneFixture.h"
#include "edition1/render/E1RenderTables.h"
#include "edition1/scene/E1SceneBuilders.h"

using e1scenetest::Indices;
using e1scenetest::Vertices;
using fixture::Element;
using fixture::TileMap;

namespace {

class SceneBuild : public e1scenetest::SceneTest {};

// ---- Trees -------------------------------------------------------------------------------------

TEST_F(SceneBuild, EachTileShowsItsFirstSmallSceneryItemWhenThatIsATree)
{
    TileMap map(128, 128, 8);
    map.At(10, 20) = {fixture::Surface(8), fixture::SmallScenery(8, 19), fixture::SmallScenery(8, 25)};
    map.At(11, 20) = {fixture::Surface(8), fixture::SmallScenery(8, 5), fixture::SmallScenery(8, 19)};
    map.At(12, 21) = {fixture::Surface(8), fixture::Path(12, 1), fixture::SmallScenery(14, 131)};
    map.At(0, 5) = {fixture::Surface(8), fixture::SmallScenery(8, 19)};  // border: never drawn
    ASSERT_TRUE(e1scenetest::Open(doc, map));

    CE1AlphaBatch* alpha = env.NewE1AlphaBatch();
    e1scene::BuildScenery(doc, false, env, *alpha);
    ASSERT_TRUE(alpha->Commit("AlphaMesh", false));
    ASSERT_EQ(alpha->Records().size(), 2u);
    std::vector<const CE1DrawRecord*> records;
    for (const auto& r : alpha->Records())
        records.push_back(r.get());
    std::sort(records.begin(), records.end(), [](auto* a, auto* b) { return a->material > b->material; });

    struct Want {
        int material;
        float x, y, z;
    };
    const Want wants[] = {{116, 168, 16, 328}, {112, 200, 28, 344}};
    const auto vertices = Vertices(*alpha);
    ASSERT_EQ(vertices.size(), 40u) << "one quad for each tree row";
    for (size_t i = 0; i < 2; ++i) {
        const CE1DrawRecord& r = *records[i];
        const Want& w = wants[i];
        SCOPED_TRACE("material " + std::to_string(w.material));
        const E1RenderTables::TreeSize& size = *E1RenderTables::TreeSizeOf(w.material);
        EXPECT_EQ(r.material, static_cast<uint32_t>(w.material));
        // The tree rows draw with texture slots 6, 7 and 8 in turn from row 110.
        EXPECT_EQ(r.textureSlot, static_cast<uint32_t>(6 + (w.material - 110) % 3));
        EXPECT_TRUE(r.Is(CE1DrawRecord::kBillboard));
        EXPECT_TRUE(r.Is(CE1DrawRecord::kSphereCulled));
        EXPECT_TRUE(r.IsStrip());
        EXPECT_EQ(r.primitiveCount, 2u);
        EXPECT_EQ(r.billboardPosition, D3DXVECTOR3(w.x, w.y, w.z));
        EXPECT_EQ(r.centre, D3DXVECTOR3(w.x, w.y + size.height / 2, w.z));
        EXPECT_FLOAT_EQ(r.radius, std::max(size.halfWidth, size.height / 2));
        // The strip is the row's quad: its width and height, standing on the position.
        ASSERT_LE(r.start + 4, vertices.size());
        const SceneVertex* q = &vertices[r.start];
        EXPECT_EQ(q[0].position, D3DXVECTOR3(-size.halfWidth, 0, 0));
        EXPECT_EQ(q[3].position, D3DXVECTOR3(size.halfWidth, size.height, 0));
        EXPECT_EQ(q[1].v, 0.0f);
        EXPECT_EQ(q[2].u, 1.0f);
    }

    // Hide Scenery leaves the trees out.
    CE1AlphaBatch* hidden = env.NewE1AlphaBatch();
    e1scene::BuildScenery(doc, true, env, *hidden);
    EXPECT_TRUE(hidden->Records().empty());
}

TEST(TreeTable, ObjectsOfTheTreeTableAndNoOthers)
{
    const std::pair<int, int> trees[] = {{19, 116}, {25, 113}, {27, 115}, {28, 114}, {31, 111},
                                         {32, 117}, {33, 118}, {37, 119}, {119, 110}, {131, 112}};
    int count = 0;
    for (int object = 0; object < 256; ++object) {
        const int m = e1scene::TreeMaterial(object);
        if (m)
            ++count;
        for (const auto& [o, material] : trees)
            if (o == object) {
                EXPECT_EQ(m, material) << object;
            }
    }
    EXPECT_EQ(count, 10);
}

// ---- Cliff faces -------------------------------------------------------------------------------

TEST(CliffSlices, RiddenRideOpeningsCutHolesEightUnitsHigh)
{
    struct Opening {
        int height, ride;
    };
    using Slices = std::vector<std::array<int, 4>>;
    struct Case {
        const char* what;
        std::array<int, 4> face;  // top0, top1, bottom0, bottom1
        std::vector<Opening> openings;
        Slices want;
    };
    const Case cases[] = {
        {"no openings", {32, 32, 8, 8}, {}, {{32, 32, 8, 8}}},
        {"ridden ride 10 above the bottom", {32, 32, 6, 6}, {{16, 3}}, {{16, 16, 6, 6}, {32, 32, 24, 24}}},
        {"ride not ridden", {32, 32, 6, 6}, {{16, 4}}, {{32, 32, 6, 6}}},
        {"footpath openings do not cut", {32, 32, 6, 6}, {{16, -1}}, {{32, 32, 6, 6}}},
        {"below the bottom", {32, 32, 8, 8}, {{4, 3}}, {{32, 32, 8, 8}}},
        {"two openings", {48, 48, 0, 0}, {{8, 3}, {28, 3}}, {{8, 8, 0, 0}, {28, 28, 16, 16}, {48, 48, 36, 36}}},
        {"hole reaching the top", {20, 20, 8, 8}, {{16, 3}}, {{16, 16, 8, 8}, {20, 20, 20, 20}}},
        {"sloped face cut above its low end", {24, 8, 0, 0}, {{4, 3}}, {{4, 4, 0, 0}, {24, 8, 12, 8}}},
        {"opening above the top", {16, 16, 0, 0}, {{24, 3}}, {{16, 16, 0, 0}, {16, 16, 16, 16}}},
    };
    for (const Case& c : cases) {
        TileOpenings tile;
        for (const Opening& o : c.openings)
            tile.AddOpening(1, o.height, o.ride);
        Slices got;
        for (const e1scene::CliffSlice& s : e1scene::SliceCliffFace(c.face[0], c.face[1], c.face[2], c.face[3],
                                                                      tile.First(1), [](int r) { return r == 3; }))
            got.push_back({s.top0, s.top1, s.bottom0, s.bottom1});
        EXPECT_EQ(got, c.want) << c.what;
    }
}

// A raised tile (20, 20) at 32 with its neighbour below at 6, everything else at 8, and a ride's
// tunnel opening at 16 on the raised tile's +z edge.
class CliffBuild : public SceneBuild {
protected:
    void SetUp() override
    {
        SceneBuild::SetUp();
        TileMap map(128, 128, 8);
        map.At(20, 20) = {fixture::Surface(32)};
        map.At(20, 21) = {fixture::Surface(6)};
        ASSERT_TRUE(e1scenetest::Open(doc, map));
        doc.m_tileOpenings[CTileOpeningMap::Key(20, 20)].AddOpening(1, 16, 3);
        edges = env.NewE1GeometryBatch();
        ground = env.NewE1GeometryBatch();
    }
    // Whether a vertex belongs to the face on the line z = 336 from x = 320 to 336 (the faces
    // across columns that end on that line face along x).
    static bool OnFace(const SceneVertex& v)
    {
        return v.position.z == 336.0f && v.position.x >= 320.0f && v.position.x <= 336.0f && v.normal.z != 0.0f;
    }
    // The heights (world y) of that face's vertices.
    std::set<float> FaceHeights(const std::vector<SceneVertex>& vertices) const
    {
        std::set<float> out;
        for (const SceneVertex& v : vertices)
            if (OnFace(v))
                out.insert(v.position.y);
        return out;
    }
    CE1GeometryBatch* edges = nullptr;
    CE1GeometryBatch* ground = nullptr;
};

TEST_F(CliffBuild, ARiddenRidesTunnelOpensTheFaceWithAnEightUnitHole)
{
    e1scene::BuildGround(doc, [](int r) { return r == 3; }, edges, ground);
    const auto vertices = Vertices(*edges);
    // Two slices, 6 to 16 and 24 to 32 height units: world heights 12, 32 and 48, 64.
    EXPECT_EQ(FaceHeights(vertices), (std::set<float>{12, 32, 48, 64}));
    for (const SceneVertex& v : vertices) {
        if (!OnFace(v))
            continue;
        // Facing the lower tile, u across the face, v an eighth of the height.
        EXPECT_EQ(v.normal, D3DXVECTOR3(0, 0, 1));
        EXPECT_EQ(v.u, v.position.x == 320.0f ? 0.0f : 1.0f);
        EXPECT_FLOAT_EQ(v.v, v.position.y / 2 * 0.125f);
    }
    // The faces across columns (x = 320 and 336) get normals from their triangles, facing away from
    // the raised tile.
    int side = 0;
    for (const SceneVertex& v : vertices) {
        if ((v.position.x == 320.0f || v.position.x == 336.0f) && v.position.z > 320.0f && v.position.z < 336.0f) {
            ++side;
            EXPECT_NEAR(v.normal.x, v.position.x == 320.0f ? -1.0f : 1.0f, 1e-5f);
            EXPECT_NEAR(v.normal.y, 0.0f, 1e-5f);
            EXPECT_NEAR(v.normal.z, 0.0f, 1e-5f);
        }
    }
    EXPECT_EQ(side, 0) << "vertices only at the face ends";
    // Every record of the edges has its cliff material: 16 + the edge style (0 here).
    ASSERT_FALSE(edges->Records().empty());
    for (const auto& r : edges->Records())
        EXPECT_EQ(r->material, 16u);
}

TEST_F(CliffBuild, WithoutTheRideTheFaceIsWhole)
{
    e1scene::BuildGround(doc, [](int) { return false; }, edges, ground);
    EXPECT_EQ(FaceHeights(Vertices(*edges)), (std::set<float>{12, 64}));
}

TEST_F(CliffBuild, SideFacesFaceAwayFromTheRaisedTile)
{
    e1scene::BuildGround(doc, nullptr, edges, ground);
    const auto vertices = Vertices(*edges);
    int count[2] = {0, 0};
    for (const SceneVertex& v : vertices) {
        if (v.position.x != 320.0f && v.position.x != 336.0f)
            continue;
        // The faces' ends on z = 320, which no other face shares.
        if (v.position.z != 320.0f || v.normal.z != 0.0f)
            continue;
        const bool right = v.position.x == 336.0f;
        ++count[right];
        EXPECT_NEAR(v.normal.x, right ? 1.0f : -1.0f, 1e-5f) << v.position.x << " " << v.position.z;
    }
    EXPECT_GT(count[0], 0);
    EXPECT_GT(count[1], 0);
}

TEST_F(CliffBuild, ARiddenShaftHidesItsTilesGround)
{
    doc.m_tileOpenings[CTileOpeningMap::Key(30, 30)].m_verticalShaft = 1;
    doc.m_tileOpenings[CTileOpeningMap::Key(30, 30)].m_shaftRide = 3;
    ASSERT_EQ(doc.GetVerticalShaftRide(30, 30), 3);
    const auto triangles = [&](CE1GeometryBatch* batch) {
        uint32_t n = 0;
        for (const auto& r : batch->Records())
            n += r->primitiveCount;
        return n;
    };
    e1scene::BuildGround(doc, [](int r) { return r == 3; }, edges, ground);
    EXPECT_TRUE(doc.Terrain(30, 30).flags & e1scene::kTerrainHidden);
    EXPECT_EQ(triangles(ground), 2u * 126 * 126 - 2);
    // The ground draws from the document's own vertices, all of them.
    EXPECT_EQ(ground->m_vertexCount, doc.m_terrainVertices.size());

    // The next scene build, without that ride, shows the tile again.
    CE1GeometryBatch* edges2 = env.NewE1GeometryBatch();
    CE1GeometryBatch* ground2 = env.NewE1GeometryBatch();
    e1scene::BuildGround(doc, [](int) { return false; }, edges2, ground2);
    EXPECT_FALSE(doc.Terrain(30, 30).flags & e1scene::kTerrainHidden) << "the mark follows the ridden rides";
    EXPECT_EQ(triangles(ground2), 2u * 126 * 126);
}

// ---- Water -------------------------------------------------------------------------------------

TEST_F(SceneBuild, ADiagonalShoreMovesTheWatersEdgeOneTilePerRow)
{
    struct Case {
        const char* what;
        int shore;            // slope of each row's first tile
        int firstColumn[3];   // of rows 30, 31, 32
        float topLeft, bottomLeft;
    };
    const Case cases[] = {
        {"shore rising to the left (class 30)", 0x1E, {12, 11, 10}, 16 * 13, 16 * 10},
        {"shore rising to the right (class 29)", 0x1D, {10, 11, 12}, 16 * 10, 16 * 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CE1Doc park;
        TileMap map(128, 128, 8);
        for (int row = 0; row < 3; ++row) {
            const int first = c.firstColumn[row];
            for (int x = first; x <= 15; ++x) {
                Element e = fixture::Surface(8, 0, 3);
                if (x == first)
                    e.b[4] = static_cast<uint8_t>(c.shore);
                map.At(x, 30 + row) = {e};
            }
        }
        ASSERT_TRUE(e1scenetest::Open(park, map));
        CE1GeometryBatch* water = env.NewE1GeometryBatch();
        e1scene::BuildWater(park, *water);
        const auto vertices = Vertices(*water);
        const auto indices = Indices(*water);
        // One chain of three rows with one shore shape: a single quad from its top to its bottom.
        ASSERT_GE(vertices.size(), 4u);
        ASSERT_EQ(water->Records().size(), 1u);
        EXPECT_EQ(water->Records()[0]->material, 64u);
        EXPECT_EQ(water->Records()[0]->primitiveCount, 2u);
        EXPECT_EQ(indices, (std::vector<uint16_t>{0, 2, 1, 3}));
        EXPECT_EQ(vertices[0].position, D3DXVECTOR3(c.topLeft, 24, 480));
        EXPECT_EQ(vertices[1].position, D3DXVECTOR3(256, 24, 480));
        EXPECT_EQ(vertices[2].position, D3DXVECTOR3(c.bottomLeft, 24, 528));
        EXPECT_EQ(vertices[3].position, D3DXVECTOR3(256, 24, 528));
        EXPECT_FLOAT_EQ(vertices[2].u, c.bottomLeft / 16);
        EXPECT_FLOAT_EQ(vertices[2].v, 33.0f);
        EXPECT_EQ(vertices[0].normal, D3DXVECTOR3(0, 1, 0));
    }
}

TEST_F(SceneBuild, NoWaterLeavesTheWaterBatchEmpty)
{
    ASSERT_TRUE(e1scenetest::Open(doc, TileMap(128, 128, 8)));
    CE1GeometryBatch* water = env.NewE1GeometryBatch();
    e1scene::BuildWater(doc, *water);
    EXPECT_TRUE(water->Records().empty());
    EXPECT_EQ(water->m_vertexBuffer, nullptr);
}

TEST_F(SceneBuild, ABufferTheDeviceRefusesLeavesTheGroundOrWaterEmpty)
{
    TileMap map(128, 128, 8);
    map.At(30, 30) = {fixture::Surface(8, 0, 3)};
    ASSERT_TRUE(e1scenetest::Open(doc, map));
    for (const char* what : {"ground", "water"}) {
        SCOPED_TRACE(what);
        CE1GeometryBatch* batch = env.NewE1GeometryBatch();
        device->FailCalls("CreateVertexBuffer", D3DERR_OUTOFVIDEOMEMORY);
        if (std::string(what) == "ground")
            e1scene::BuildGround(doc, nullptr, nullptr, batch);
        else
            e1scene::BuildWater(doc, *batch);
        EXPECT_EQ(batch->m_vertexBuffer, nullptr);
        EXPECT_TRUE(batch->Records().empty());
        device->ClearCalls();
        EXPECT_EQ(batch->Draw(), D3D_OK);
        EXPECT_TRUE(device->Draws().empty()) << "nothing is drawn from a buffer that does not exist";
    }
}

// ---- Footpaths ---------------------------------------------------------------------------------

TEST_F(SceneBuild, FootpathsOnTheGroundAndInTunnels)
{
    TileMap map(128, 128, 8);
    // A footpath on the ground joined left and right, a lone one, and one under a raised tile.
    map.At(40, 40) = {fixture::Surface(8), fixture::Path(8, 1, 0, 1 | 4)};
    map.At(42, 40) = {fixture::Surface(8), fixture::Path(8, 1, 0, 0)};
    map.At(44, 40) = {fixture::Surface(24), fixture::Path(8, 1, 0, 1 | 4)};
    ASSERT_TRUE(e1scenetest::Open(doc, map));
    CE1GeometryBatch* paths = env.NewE1GeometryBatch();
    CE1GeometryBatch* tunnels = env.NewE1GeometryBatch();
    std::vector<std::pair<int, bool>> posts;
    e1scene::BuildPaths(doc, false, *paths, *tunnels,
                        [&](int x, int y, const MapElement&, bool raised) { posts.push_back({y * 128 + x, raised}); });
    EXPECT_EQ(paths->m_depthBias, 2);
    EXPECT_EQ(tunnels->m_depthBias, 0);
    const auto surface = Vertices(*paths);
    // The joined path reaches both side edges and stays inset at the top and bottom; the lone one
    // is inset all round.
    float minX[2] = {1e9f, 1e9f}, maxX[2] = {-1e9f, -1e9f}, minZ[2] = {1e9f, 1e9f};
    for (const SceneVertex& v : surface) {
        const int tile = v.position.x < 672.0f ? 0 : 1;
        minX[tile] = std::min(minX[tile], v.position.x);
        maxX[tile] = std::max(maxX[tile], v.position.x);
        minZ[tile] = std::min(minZ[tile], v.position.z);
        EXPECT_EQ(v.position.y, 16.0f);
        EXPECT_NEAR(v.normal.y, 1.0f, 1e-5f) << "surfaces face up";
    }
    EXPECT_EQ(minX[0], 640.0f);
    EXPECT_EQ(maxX[0], 656.0f);
    EXPECT_EQ(minZ[0], 642.0f);
    EXPECT_EQ(minX[1], 674.0f);
    EXPECT_EQ(maxX[1], 686.0f);
    EXPECT_EQ(minZ[1], 642.0f);
    EXPECT_TRUE(posts.empty()) << "paths on flat ground carry no posts";

    // The tunnel: floor, roof and the two closed walls, 24 vertices in one list, material 48.
    ASSERT_EQ(tunnels->Records().size(), 1u);
    const CE1DrawRecord& t = *tunnels->Records()[0];
    EXPECT_TRUE(t.IsList());
    EXPECT_EQ(t.primitiveCount, 8u);
    EXPECT_EQ(t.material, 48u);
    const auto tunnel = Vertices(*tunnels);
    ASSERT_EQ(tunnel.size(), 24u);
    for (size_t i = 0; i < tunnel.size(); ++i) {
        const SceneVertex& v = tunnel[i];
        // Floor and roof face into the tunnel; walls (at z = 640 and 656) face its middle.
        if (i < 6)
            EXPECT_NEAR(v.normal.y, 1.0f, 1e-5f) << i;
        else if (i < 12)
            EXPECT_NEAR(v.normal.y, -1.0f, 1e-5f) << i;
        else
            EXPECT_NEAR(v.normal.z, v.position.z == 640.0f || (i % 6 != 0 && v.position.z < 648.0f) ? 1.0f : -1.0f,
                        1e-5f)
                << i;
    }

    // With Hide Paths both batches stay empty.
    CE1GeometryBatch* hiddenPaths = env.NewE1GeometryBatch();
    CE1GeometryBatch* hiddenTunnels = env.NewE1GeometryBatch();
    e1scene::BuildPaths(doc, true, *hiddenPaths, *hiddenTunnels);
    EXPECT_TRUE(hiddenPaths->Records().empty());
    EXPECT_TRUE(hiddenTunnels->Records().empty());
    EXPECT_TRUE(hiddenPaths->IsFinished());
}

}  // namespace
