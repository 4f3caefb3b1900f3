// The fittings of footpath tiles, built through the scene's footpath step on small written
// first-game parks: the supports of each style under raised tiles, the decks, the rails along
// open sides, and where a raised path finds its ground; and the raised paths of the real park.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "park/MovakDoc.h"
#include "platform/gfx/RecordingDevice.h"
#include "render/AlphaBatch.h"
#include "render/D3DEnvironment.h"
#include "render/GeometryBatch.h"
#include "render/PrimitiveGroup.h"
#include "scene/PathBuilder.h"
#include "scene/PathSupports.h"
#include "tests/park/TempFile.h"
#include "tests/support/ParkWriter.h"
#include "tests/support/ScriptedMessageBox.h"

namespace {

using plat::gfx::RecordingDevice;

constexpr int kGround = 8;   // stored: world 16
constexpr int kRaised = 14;  // stored: world 28, well above the ground
// The tile that the written scenes fill. Its corner lies at world (160, 320), which the expected
// columns and rails are measured from.
constexpr int kC = 10, kR = 20;

// The variant, which selects the style of supports and rails, goes into the top three bits of byte
// 1, so variant 3 sets 0x60. It is merged with OR to keep the lower bits that fixture::Path wrote,
// and has to lie between 0 and 7.
fixture::Element RaisedPath(int edges, int variant, int slope = 0, int stored = kRaised) {
    fixture::Element e = fixture::Path(stored, 1, slope, edges);
    e.b[1] = static_cast<uint8_t>(e.b[1] | (variant << 5));
    return e;
}

// A column's centre and its lowest and highest points, from the vertices of one indexed group.
struct Column {
    float x, z, bottom, top;
};

class Scene {
public:
    // The alpha batch is made along with the two geometry batches because BuildFootpaths takes it
    // for the fittings. The device is checked in Build, where a fatal assertion is possible.
    Scene() {
        device = RecordingDevice::Create(64, 48);
        env.Attach(device, nullptr);
        env.LoadMaterials();
        paths = env.NewGeometryBatch();
        tunnels = env.NewGeometryBatch();
        alpha = env.NewAlphaBatch();
    }
    // The given elements replace the whole tile, so the caller has to include the surface and list
    // them from the lowest to the highest. The path step always runs with the footpaths shown
    // here; the hidden case does its own build.
    void Build(const std::vector<fixture::Element>& tile) {
        ASSERT_NE(device, nullptr);
        map.At(kC, kR) = tile;
        fixture::Bytes image = fixture::Sv4Image();
        fixture::PutSv4Map(image, map);
        fixture::ScriptedMessageBoxes boxes;
        TempFile file("fittings.sv4", fixture::WriteSv4(image, fixture::Sv4File{}));
        ASSERT_TRUE(doc.OnOpenDocument(file.Path()));
        supports = BuildFootpaths(env, doc, false, *paths, *tunnels, alpha);
        ASSERT_NE(supports, nullptr);
    }
    // A null batch gives an empty list. Without a buffer, or if the lock fails, the list has the
    // batch's length but holds none of its data. The copy relies on the batch storing SceneVertex.
    std::vector<SceneVertex> VerticesOf(CRenderBatch* batch) {
        std::vector<SceneVertex> out(batch ? batch->m_vertexCount : 0);
        BYTE* data = nullptr;
        if (batch && batch->m_vertexBuffer && batch->m_vertexBuffer->Lock(0, 0, &data, 0) == D3D_OK) {
            std::memcpy(out.data(), data, out.size() * sizeof(SceneVertex));
            batch->m_vertexBuffer->Unlock();
        }
        return out;
    }
    // Each indexed group is one column, while the plain groups of the same batch are decks and are
    // passed over. The centre is the average of the group's vertices, and bottom and top are their
    // extremes.
    std::vector<Column> Columns(CGeometryBatch* batch) {
        const std::vector<SceneVertex> v = VerticesOf(batch);
        std::vector<Column> out;
        for (const auto& g : batch->m_groups) {
            auto* indexed = dynamic_cast<const CIndexedPrimitiveGroup*>(g.get());
            if (!indexed)
                continue;
            Column c{0, 0, 1e9f, -1e9f};
            for (uint32_t i = 0; i < indexed->m_vertexCount; ++i) {
                // A group's vertices are the m_vertexCount entries from m_minIndex on, so its
                // index list need not be read.
                const SceneVertex& p = v.at(indexed->m_minIndex + i);
                c.x += p.position.x / indexed->m_vertexCount;
                c.z += p.position.z / indexed->m_vertexCount;
                c.bottom = std::min(c.bottom, p.position.y);
                c.top = std::max(c.top, p.position.y);
            }
            out.push_back(c);
        }
        // Sorting by x + z makes the result independent of the build order. The two columns of a
        // straight differ along one axis only, for example 168 + 322 = 490 before 168 + 334 = 502.
        std::sort(out.begin(), out.end(), [](const Column& a, const Column& b) { return a.x + a.z < b.x + b.z; });
        return out;
    }
    // The triangles of the box batch's plain (not indexed) groups: the decks.
    uint32_t DeckTriangles() {
        uint32_t n = 0;
        for (const auto& g : supports->m_boxBatch->m_groups)
            if (!dynamic_cast<const CIndexedPrimitiveGroup*>(g.get()))
                n += g->m_primitiveCount;
        return n;
    }
    // The rails: the set's own faces of a rail texture, as (x0, z0, x1, z1) of their bottom edge.
    std::vector<std::array<float, 4>> Rails(int texture) {
        std::vector<std::array<float, 4>> out;
        for (const auto& q : supports->m_quads) {
            if (q->texture != texture)
                continue;
            // A rail is an upright face, so seen from above its bounds shrink to a line: one of
            // the two extents is zero.
            float x0 = 1e9f, z0 = 1e9f, x1 = -1e9f, z1 = -1e9f;
            for (uint32_t i = 0; i < q->vertexCount; ++i) {
                x0 = std::min(x0, q->vertices[i].position.x);
                x1 = std::max(x1, q->vertices[i].position.x);
                z0 = std::min(z0, q->vertices[i].position.z);
                z1 = std::max(z1, q->vertices[i].position.z);
            }
            // Subtracting the tile's corner leaves values from 0 to 16, so a rail along x on the
            // low z side reads 0, 2, 16, 2.
            out.push_back({x0 - 16 * kC, z0 - 16 * kR, x1 - 16 * kC, z1 - 16 * kR});
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // Returns -1e9 when no face has the texture, so a comparison with a real height fails if the
    // part was not built.
    float HighestOfTexture(int texture) {
        float y = -1e9f;
        for (const auto& q : supports->m_quads)
            if (q->texture == texture)
                for (uint32_t i = 0; i < q->vertexCount; ++i)
                    y = std::max(y, q->vertices[i].position.y);
        return y;
    }

    RecordingDevice* device = nullptr;
    CD3DEnvironment env;
    CGeometryBatch* paths = nullptr;
    CGeometryBatch* tunnels = nullptr;
    CAlphaBatch* alpha = nullptr;
    fixture::TileMap map{128, 128, kGround};
    CMovakDoc doc;
    // Declared last and therefore destroyed first, while the environment, the document and the
    // batches' owner are still alive.
    std::unique_ptr<CPathSupports> supports;
};

using Rails = std::vector<std::array<float, 4>>;

TEST(PathSupports, BoxColumnsStandAcrossARaisedStraightWithADeckAndRailsOnItsOpenSides) {
    struct Case {
        const char* what;
        int edges;
        std::vector<Column> columns;
        Rails rails;
    };
    const float x = 16 * kC, z = 16 * kR;
    const Case cases[] = {
        {"connected along x", 0x05, {{x + 8, z + 2, 16, 27}, {x + 8, z + 14, 16, 27}},
         {{0, 2, 16, 2}, {0, 14, 16, 14}}},
        {"connected along z", 0x0A, {{x + 2, z + 8, 16, 27}, {x + 14, z + 8, 16, 27}},
         {{2, 0, 2, 16}, {14, 0, 14, 16}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        ASSERT_NO_FATAL_FAILURE(s.Build({fixture::Surface(kGround), RaisedPath(c.edges, 1)}));
        const std::vector<Column> columns = s.Columns(s.supports->m_boxBatch);
        ASSERT_EQ(columns.size(), c.columns.size());
        for (size_t i = 0; i < columns.size(); ++i) {
            // The centres are sums of rounded fractions and need a tolerance; the heights are
            // taken straight from vertices and do not.
            EXPECT_NEAR(columns[i].x, c.columns[i].x, 1e-3f);
            EXPECT_NEAR(columns[i].z, c.columns[i].z, 1e-3f);
            EXPECT_FLOAT_EQ(columns[i].bottom, c.columns[i].bottom);
            EXPECT_FLOAT_EQ(columns[i].top, c.columns[i].top);
        }
        // One deck has 12 triangles, two for each of a box's six faces.
        EXPECT_EQ(s.DeckTriangles(), 12u);
        EXPECT_EQ(s.supports->m_decks, 1);
        EXPECT_EQ(s.Rails(63), c.rails);
        EXPECT_TRUE(s.supports->m_boxBatch->IsFinished());
        EXPECT_TRUE(s.supports->m_tubeBatch->IsFinished());
    }
}

TEST(PathSupports, EachVariantHasItsOwnSupportsAndRails) {
    struct Case {
        const char* what;
        fixture::Element path;
        size_t boxColumns, tubeColumns, decks;
        int railTexture;
        size_t rails;
    };
    // Each variant has its own rail texture: 60, 63, 64 and 62 for variants 0 to 3. Only box and
    // tube columns are indexed groups, so the block of variant 0 and the square posts of variant 2
    // count as zero columns although they hold the path up.
    const Case cases[] = {
        {"an isolated raised tile of variant 0: a box block and four rails", RaisedPath(0x00, 0), 0, 0, 1, 60, 4},
        {"connected on all four sides: no rails", RaisedPath(0x0F, 1), 2, 0, 1, 63, 0},
        {"variant 3: two tubes", RaisedPath(0x05, 3), 0, 2, 1, 62, 2},
        {"variant 2: square posts", RaisedPath(0x05, 2), 0, 0, 1, 64, 2},
        {"on the ground: rails only", RaisedPath(0x05, 1, 0, kGround), 0, 0, 0, 63, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        ASSERT_NO_FATAL_FAILURE(s.Build({fixture::Surface(kGround), c.path}));
        EXPECT_EQ(s.Columns(s.supports->m_boxBatch).size(), c.boxColumns);
        EXPECT_EQ(s.Columns(s.supports->m_tubeBatch).size(), c.tubeColumns);
        EXPECT_EQ(s.DeckTriangles(), 12 * c.decks);
        const Rails rails = s.Rails(c.railTexture);
        EXPECT_EQ(rails.size(), c.rails);
        // Byte 6 holds the edges. With none connected, each rail is cut 2 units in at both ends,
        // 16 - 4 = 12 long; on a straight it runs from border to border. The larger extent is the
        // length, as the other one is zero.
        for (const auto& r : rails)
            EXPECT_FLOAT_EQ(std::max(r[2] - r[0], r[3] - r[1]), c.path.b[6] == 0 ? 12.0f : 16.0f);
    }
    // A block under a tile high above the ground rises from the ground to just under the deck.
    Scene s;
    ASSERT_NO_FATAL_FAILURE(s.Build({fixture::Surface(kGround), RaisedPath(0x00, 0, 0, 20)}));
    // Without faces the two extremes below would keep their start values and say nothing about the
    // block.
    ASSERT_GT(s.supports->m_blocks->QuadCount(), 0u);
    float low = 1e9f, high = -1e9f;
    for (const auto& q : s.supports->m_blocks->m_quads)
        for (uint32_t i = 0; i < q->vertexCount; ++i) {
            low = std::min(low, q->vertices[i].position.y);
            high = std::max(high, q->vertices[i].position.y);
        }
    EXPECT_GE(low, 16.0f);
    EXPECT_LE(low, 24.0f);
    // The path is stored at 20, world 40, so the block ends one unit below it, just as the columns
    // do. Its lowest face may begin up to 8 units above the ground.
    EXPECT_FLOAT_EQ(high, 39.0f);
}

TEST(PathSupports, ARaisedSlopeLiftsItsPostsAndAWallUnderThePathIsSteppedOver) {
    {
        Scene s;
        ASSERT_NO_FATAL_FAILURE(s.Build({fixture::Surface(kGround), RaisedPath(0x05, 2, 4)}));
        // The posts reach h + 3 (28 + 3); the high side's rails reach h + 8 + 4.
        EXPECT_FLOAT_EQ(s.HighestOfTexture(18), 31.0f);
        EXPECT_FLOAT_EQ(s.HighestOfTexture(64), 40.0f);
    }
    {
        // The ground of a path over a wall is the top of what lies under the wall: here the
        // surface's clearance (stored 10, world 20).
        Scene s;
        ASSERT_NO_FATAL_FAILURE(
            s.Build({fixture::Surface(kGround), fixture::Wall(kGround, 1), RaisedPath(0x05, 1)}));
        const std::vector<Column> columns = s.Columns(s.supports->m_boxBatch);
        ASSERT_EQ(columns.size(), 2u);
        // The same path without a wall has its columns start at 16, as the first test shows.
        EXPECT_FLOAT_EQ(columns[0].bottom, 20.0f);
    }
}

TEST(PathSupports, WithTheFootpathsHiddenTheSupportsExistAndHoldNothing) {
    Scene s;
    // Scene::Build never hides the footpaths, so its steps are repeated here with the option on.
    // The raised, isolated tile would otherwise get a deck, supports and rails.
    s.map.At(kC, kR) = {fixture::Surface(kGround), RaisedPath(0x00, 1)};
    fixture::Bytes image = fixture::Sv4Image();
    fixture::PutSv4Map(image, s.map);
    fixture::ScriptedMessageBoxes boxes;
    TempFile file("hidden.sv4", fixture::WriteSv4(image, fixture::Sv4File{}));
    ASSERT_TRUE(s.doc.OnOpenDocument(file.Path()));
    std::unique_ptr<CPathSupports> supports = BuildFootpaths(s.env, s.doc, true, *s.paths, *s.tunnels, s.alpha);
    // The caller gets a usable object even when nothing is drawn, with its blocks and both batches
    // present and empty.
    ASSERT_NE(supports, nullptr);
    EXPECT_EQ(supports->QuadCount(), 0u);
    EXPECT_EQ(supports->m_blocks->QuadCount(), 0u);
    EXPECT_TRUE(supports->m_boxBatch->IsFinished());
    EXPECT_TRUE(supports->m_boxBatch->m_groups.empty());
    EXPECT_TRUE(supports->m_tubeBatch->m_groups.empty());
    EXPECT_TRUE(s.paths->m_groups.empty());
}

TEST(RealParks, TheRaisedPathsOfTheRealParkStandOnTheGround) {
    const std::filesystem::path park = std::filesystem::path(QV_PARKS_DIR) / "bpb.sv6";
    if (!std::filesystem::exists(park))
        GTEST_SKIP() << "the real park " << park << " is absent";
    fixture::ScriptedMessageBoxes boxes;
    CMovakDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(park.string()));
    RecordingDevice* device = RecordingDevice::Create(64, 48);
    ASSERT_NE(device, nullptr);
    CD3DEnvironment env;
    env.Attach(device, nullptr);
    env.LoadMaterials();
    CGeometryBatch* paths = env.NewGeometryBatch();
    CGeometryBatch* tunnels = env.NewGeometryBatch();
    CAlphaBatch* alpha = env.NewAlphaBatch();
    PathBuildCounts counts;
    std::unique_ptr<CPathSupports> supports = BuildFootpaths(env, doc, false, *paths, *tunnels, alpha, &counts);
    int raised = 0;
    for (const PathPatch& p : doc.m_pathPatches)
        raised += (p.levelFlags & PathPatch::kRaised) ? 1 : 0;
    // A park without raised paths would leave the checks on decks and columns with nothing to
    // prove.
    ASSERT_GT(raised, 0);
    EXPECT_GT(supports->m_decks, 0);
    // A raised patch gets at most one deck, and some may get none.
    EXPECT_LE(supports->m_decks, raised);
    EXPECT_GT(supports->m_supports, 0);
    EXPECT_GT(supports->m_rails, 0);
    EXPECT_GT(counts.tunnels, 0);
    // Every column stands on the ground (or on what lies under its path) and reaches up to it.
    for (CGeometryBatch* batch : {supports->m_boxBatch, supports->m_tubeBatch}) {
        std::vector<SceneVertex> v(batch->m_vertexCount);
        BYTE* data = nullptr;
        // A batch without a vertex buffer is accepted here. The data pointer then stays null and
        // the copy is skipped.
        ASSERT_EQ(batch->m_vertexBuffer ? batch->m_vertexBuffer->Lock(0, 0, &data, 0) : D3D_OK, D3D_OK);
        if (data) {
            std::memcpy(v.data(), data, v.size() * sizeof(SceneVertex));
            batch->m_vertexBuffer->Unlock();
        }
        for (const auto& g : batch->m_groups) {
            auto* column = dynamic_cast<const CIndexedPrimitiveGroup*>(g.get());
            if (!column)
                continue;
            float low = 1e9f, high = -1e9f, x = 0, z = 0;
            for (uint32_t i = 0; i < column->m_vertexCount; ++i) {
                const SceneVertex& p = v.at(column->m_minIndex + i);
                low = std::min(low, p.position.y);
                high = std::max(high, p.position.y);
                x += p.position.x / column->m_vertexCount;
                z += p.position.z / column->m_vertexCount;
            }
            // The averaged centre lies inside the column's tile, so dividing by the tile width of
            // 16 finds it: a centre at x = 162 gives column 10. The surface table is indexed by
            // row first.
            const int tx = static_cast<int>(x) / 16, ty = static_cast<int>(z) / 16;
            const MapElement* surface = doc.m_surfaceRows[ty][tx];
            ASSERT_NE(surface, nullptr);
            // Stored heights count double in world units. The column may start above the surface,
            // because a path can stand on something else, as in the test with the wall.
            EXPECT_GE(low, 2.0f * doc.GetElementHeight(surface)) << tx << "," << ty;
            EXPECT_LT(low, high) << tx << "," << ty;
        }
    }
}

}  // namespace
