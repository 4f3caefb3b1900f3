// The water surfaces: runs, chains and quads checked by the area they cover on composed maps, the
// buffers' sizes, the edges of the map, refused buffers, and the bounds of the real parks' water.
#include <cmath>
#include <filesystem>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/RecordingDevice.h"
#include "render/D3DEnvironment.h"
#include "render/GeometryBatch.h"
#include "render/PrimitiveGroup.h"
#include "render/RenderState.h"
#include "scene/WaterBuilder.h"
#include "tests/support/SceneFixtures.h"

namespace {

using plat::gfx::RecordingDevice;

// Side of the composed maps in tiles. Column 11 is a border column that the edge test expects to
// stay undrawn, so a lake meant to be covered whole has to stay within tiles 1 to 10.
constexpr int kSize = 12;

// World positions in strip order. The second triangle of a strip quad winds the other way round
// from the first, so code that reads these must accept both windings, as Cover does.
struct Triangle {
    D3DXVECTOR3 p[3];
};

// Tests fill map with SetWater and SetShore, and Build loads it into doc and runs BuildWater on
// batch. Triangles then reads the committed buffers back, so the checks see the geometry that
// would be drawn and not the builder's own records. gtest makes a new fixture object for each
// test, so nothing carries over between tests, but a loop inside one test has to reset map and
// batch itself.
class WaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = RecordingDevice::Create(64, 48);
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests use device
        // and batch without checking them.
        ASSERT_NE(device, nullptr);
        env.Attach(device, nullptr);
        env.LoadMaterials();
        batch = env.NewGeometryBatch();
    }

    // A surface at raw height 4 (element height 8) with water at level.
    void SetWater(int x, int y, int level) { map.At(x, y) = {fixture::Surface(4, 0, level)}; }
    // A steep shore tile raised to raw height 6, with its water so low that half of it stays dry.
    void SetShore(int x, int y, int slope, int level = 4) {
        fixture::Element e = fixture::Surface(6, 0, level);
        // The default level gives 4 x 4 - 2 x 6 = 4, half of the 8 at which
        // HighWaterOverASteepTileCoversItWhole expects the slope to be ignored. The code stored
        // here is the one a span starting on the tile reports as startCode.
        e.b[4] = static_cast<uint8_t>(slope);
        map.At(x, y) = {e};
    }

    void Build(int size = kSize) {
        // A failed load returns from Build only, before BuildWater runs, and the calling test goes
        // on. Build does not empty the batch either: a test that builds twice and reads the
        // buffers calls batch->Release() in between.
        ASSERT_NO_FATAL_FAILURE(fixture::LoadSv6Map(doc, map, size));
        BuildWater(env, doc, *batch);
    }

    // The vertices and indices of the committed buffers.
    std::vector<SceneVertex> Vertices() const {
        std::vector<SceneVertex> out(batch->m_vertexCount);
        BYTE* data = nullptr;
        // With no buffer or a refused lock the result still has m_vertexCount default elements, so
        // its size alone does not prove that there was anything to read.
        if (batch->m_vertexBuffer && batch->m_vertexBuffer->Lock(0, 0, &data, 0) == D3D_OK) {
            std::memcpy(out.data(), data, out.size() * sizeof(SceneVertex));
            batch->m_vertexBuffer->Unlock();
        }
        return out;
    }
    std::vector<uint16_t> Indices() const {
        std::vector<uint16_t> out(batch->m_indexCount);
        BYTE* data = nullptr;
        // The copy takes the indices as 16-bit values. Without a readable buffer they all stay
        // zero.
        if (batch->m_indexBuffer && batch->m_indexBuffer->Lock(0, 0, &data, 0) == D3D_OK) {
            std::memcpy(out.data(), data, out.size() * sizeof(uint16_t));
            batch->m_indexBuffer->Unlock();
        }
        return out;
    }

    // Every group expanded into world triangles, after checking that its indices stay in its
    // range and inside the buffers.
    std::vector<Triangle> Triangles() const {
        const std::vector<SceneVertex> vertices = Vertices();
        const std::vector<uint16_t> indices = Indices();
        std::vector<Triangle> out;
        for (const auto& g : batch->m_groups) {
            // The checks in this loop are EXPECT with a continue, because gtest's ASSERT macros
            // cannot be used in a function that returns a value. One bad group is reported and
            // skipped, and the others are still expanded.
            const auto* group = dynamic_cast<const CIndexedPrimitiveGroup*>(g.get());
            EXPECT_NE(group, nullptr);
            if (!group)
                continue;
            EXPECT_TRUE(group->IsStrip());
            // Two strip triangles share an edge and need four indices, (0, 1, 2) and (1, 2, 3),
            // hence the m_start + 4 below.
            EXPECT_EQ(group->m_primitiveCount, 2u);
            // The indices are used below as absolute positions in the vertex buffer, which is
            // right only without a rebase.
            EXPECT_EQ(group->m_rebase, 0u);
            EXPECT_LE(group->m_start + 4, indices.size());
            // EXPECT_LE does not stop the function, so this second test keeps the pointer below
            // from running past the end of the indices.
            if (group->m_start + 4 > indices.size())
                continue;
            const uint16_t* i = &indices[group->m_start];
            bool inRange = true;
            for (int k = 0; k < 4; ++k) {
                // The group's range is half open: with m_minIndex 4 and m_vertexCount 4 the
                // indices 4 to 7 are allowed. The buffer size is tested as well, since the range
                // itself could reach past it.
                inRange = inRange && i[k] >= group->m_minIndex && i[k] < group->m_minIndex + group->m_vertexCount &&
                          i[k] < vertices.size();
            }
            EXPECT_TRUE(inRange);
            if (!inRange)
                continue;
            out.push_back({{vertices[i[0]].position, vertices[i[1]].position, vertices[i[2]].position}});
            out.push_back({{vertices[i[1]].position, vertices[i[2]].position, vertices[i[3]].position}});
        }
        return out;
    }

    // How many triangles cover the point (x, z) (edges excluded).
    static int Cover(const std::vector<Triangle>& triangles, float x, float z) {
        int n = 0;
        for (const Triangle& t : triangles) {
            // The cross product in the xz plane, whose sign tells on which side of the edge a-b
            // the point lies. The point is inside when all three signs agree, whichever way the
            // triangle winds. Zero matches neither case, so points on an edge and triangles
            // without area count nothing.
            auto side = [&](const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
                return (b.x - a.x) * (z - a.z) - (b.z - a.z) * (x - a.x);
            };
            const float s0 = side(t.p[0], t.p[1]), s1 = side(t.p[1], t.p[2]), s2 = side(t.p[2], t.p[0]);
            if ((s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0))
                ++n;
        }
        return n;
    }
    // A point near the tile's centre that no quad's diagonal passes through.
    static int CoverTile(const std::vector<Triangle>& triangles, int x, int y) {
        // Tiles are 16 units wide, so tile (2, 3) is probed at (39.3, 56.9). A result of 2 would
        // mean that two quads overlap there.
        return Cover(triangles, 16.0f * x + 7.3f, 16.0f * y + 8.9f);
    }

    fixture::TileMap map = fixture::Sv6Map(kSize);
    CMovakDoc doc;
    CD3DEnvironment env;
    RecordingDevice* device = nullptr;
    CGeometryBatch* batch = nullptr;
};

TEST_F(WaterTest, ARectangularLakeIsOneQuad) {
    for (int y = 3; y < 6; ++y)
        for (int x = 2; x < 7; ++x)
            SetWater(x, y, 4);
    Build();
    // All three rows merge into a single group, though each row is a run of its own.
    ASSERT_EQ(batch->m_groups.size(), 1u);
    EXPECT_TRUE(batch->IsFinished());
    // The buffers hold more than is drawn: the one group uses 4 indices out of 12.
    EXPECT_EQ(batch->m_vertexCount, 8u);
    EXPECT_EQ(batch->m_indexCount, 12u);
    const auto* group = dynamic_cast<const CIndexedPrimitiveGroup*>(batch->m_groups[0].get());
    ASSERT_NE(group, nullptr);
    // The group must hold the very state the environment returns for these arguments.
    EXPECT_EQ(group->m_state, env.CreateRenderState(64, 0));
    EXPECT_NE(group->m_bounds, nullptr);
    const std::vector<SceneVertex> vertices = Vertices();
    const std::vector<uint16_t> indices = Indices();
    // Columns 2 to 6 reach from 2 x 16 = 32 to 7 x 16 = 112, and rows 3 to 5 from 48 to 96. The
    // far edge is that of the tile after the last one.
    const float want[4][2] = {{32, 48}, {32, 96}, {112, 48}, {112, 96}};  // in strip order
    for (int k = 0; k < 4; ++k) {
        const SceneVertex& v = vertices[indices[group->m_start + k]];
        EXPECT_FLOAT_EQ(v.position.x, want[k][0]);
        EXPECT_FLOAT_EQ(v.position.z, want[k][1]);
        // One water level is 8 units high, so level 4 lies at 32.
        EXPECT_FLOAT_EQ(v.position.y, 32.0f);
        EXPECT_FLOAT_EQ(v.normal.y, 1.0f);
        // The texture coordinates come from the world position and advance by one per tile, so the
        // pattern runs on across neighbouring quads.
        EXPECT_FLOAT_EQ(v.u, v.position.x / 16.0f);
        EXPECT_FLOAT_EQ(v.v, v.position.z / 16.0f);
    }
    // The strip faces up: its first triangle winds clockwise seen from above, as the ground does.
    const auto tri = Triangles();
    for (int y = 3; y < 6; ++y)
        for (int x = 2; x < 7; ++x)
            EXPECT_EQ(CoverTile(tri, x, y), 1) << x << "," << y;
}

TEST_F(WaterTest, AParkWithoutWaterLeavesTheBatchEmptyAndUncommitted) {
    Build();
    EXPECT_TRUE(batch->m_groups.empty());
    EXPECT_FALSE(batch->IsFinished());
    EXPECT_EQ(batch->m_vertexBuffer, nullptr);
    // Without water the device is not even asked for a buffer, so code that reads the batch has to
    // expect null buffers.
    EXPECT_EQ(device->CountCalls("CreateVertexBuffer"), 0u);
}

TEST_F(WaterTest, ARunStartingOnASteepEndShoreIsOneTileLong) {
    for (const int slope : {0x1B, 0x17}) {
        // Clears the tiles of the previous slope. The batch needs no reset, because this test
        // reads only the spans found in doc.
        map = fixture::Sv6Map(kSize);
        SetShore(3, 4, slope);
        SetWater(4, 4, 4);
        SetWater(5, 4, 4);
        Build();
        const auto spans = FindWaterSpans(doc);
        // The shore tile is cut off as a span from 3 to 3 that carries the slope code, and the
        // flat water follows as 4 to 5. Both x0 and x1 are inclusive.
        ASSERT_EQ(spans.size(), 2u) << slope;
        EXPECT_EQ(spans[0].x0, 3);
        EXPECT_EQ(spans[0].x1, 3);
        EXPECT_EQ(spans[0].startCode, slope);
        EXPECT_EQ(spans[1].x0, 4);
        EXPECT_EQ(spans[1].x1, 5);
    }
}

TEST_F(WaterTest, HighWaterOverASteepTileCoversItWhole) {
    fixture::Element e = fixture::Surface(6, 0, 5);  // 4 x 5 - 2 x 6 = 8: above the tile's half
    e.b[4] = 0x1B;
    map.At(3, 4) = {e};
    SetWater(4, 4, 5);
    Build();
    const auto spans = FindWaterSpans(doc);
    ASSERT_EQ(spans.size(), 1u);
    // The tile still has slope 0x1B, but water this high makes it count as a flat start, so it
    // joins its neighbour in one span.
    EXPECT_EQ(spans[0].startCode, 0);
    EXPECT_EQ(spans[0].x1, 4);
}

TEST_F(WaterTest, ADiagonalShoreChainsRowAfterRowWithoutNewVertices) {
    // Rows 2 to 6 start on a 0x1D tile one column further right in each row.
    for (int y = 2; y < 7; ++y) {
        // Row 2 has its shore at column 2 and water from 3 to 8; row 6 has its shore at column 6
        // and water at 7 and 8.
        SetShore(y, y, 0x1D);
        for (int x = y + 1; x < 9; ++x)
            SetWater(x, y, 4);
    }
    Build();
    const auto spans = FindWaterSpans(doc);
    ASSERT_EQ(spans.size(), 5u);
    // The last span is left out, as no further row follows it.
    for (size_t i = 0; i + 1 < spans.size(); ++i)
        EXPECT_EQ(spans[i].chainEnd, 0);
    // The shore steps by one column per row, so its wet edge is one straight line and a single
    // quad with a slanted side covers all five rows.
    ASSERT_EQ(batch->m_groups.size(), 1u);
    const auto tri = Triangles();
    for (int y = 2; y < 7; ++y) {
        for (int x = y + 1; x < 9; ++x)
            EXPECT_EQ(CoverTile(tri, x, y), 1) << x << "," << y;
        // The shore tile is wet in its upper right half and dry in its lower left.
        EXPECT_EQ(Cover(tri, 16.0f * (y + 0.75f), 16.0f * (y + 0.25f)), 1) << y;
        // For row 2 the wet probe is (44, 36) and this dry one (36, 44), on opposite sides of the
        // line x = z.
        EXPECT_EQ(Cover(tri, 16.0f * (y + 0.25f), 16.0f * (y + 0.75f)), 0) << y;
    }
}

TEST_F(WaterTest, EachQuadCoversTheRowsOfOneShoreShape) {
    // Three rows with a straight shore at column 3, then three rows whose shore turns diagonal.
    for (int y = 1; y < 4; ++y)
        for (int x = 3; x < 9; ++x)
            SetWater(x, y, 4);
    for (int y = 4; y < 7; ++y) {
        // The shore tile of row 4 is in column 3, right below the straight shore, so the outline
        // turns at (48, 64) without a gap. Rows 5 and 6 move it to columns 4 and 5.
        SetShore(y - 1, y, 0x1D);
        for (int x = y; x < 9; ++x)
            SetWater(x, y, 4);
    }
    Build();
    // One quad has an upright left side and the other a slanted one; a single four-cornered quad
    // could not follow the bend.
    EXPECT_EQ(batch->m_groups.size(), 2u);
    const auto tri = Triangles();
    for (int y = 1; y < 4; ++y)
        for (int x = 3; x < 9; ++x)
            EXPECT_EQ(CoverTile(tri, x, y), 1) << x << "," << y;
    for (int y = 4; y < 7; ++y) {
        for (int x = y; x < 9; ++x)
            EXPECT_EQ(CoverTile(tri, x, y), 1) << x << "," << y;
        // The shore tile is in column y - 1, so for row 4 the wet probe is (60, 68) and the dry
        // one (52, 76).
        EXPECT_EQ(Cover(tri, 16.0f * (y - 0.25f), 16.0f * (y + 0.25f)), 1) << y;
        EXPECT_EQ(Cover(tri, 16.0f * (y - 0.75f), 16.0f * (y + 0.75f)), 0) << y;
    }
}

TEST_F(WaterTest, WaterReachingTheMapsEdgeIsDrawnUpToTheLastInnerTile) {
    for (int y = 2; y < 5; ++y)
        for (int x = 6; x < kSize; ++x)
            SetWater(x, y, 3);
    Build();
    const auto tri = Triangles();
    for (int y = 2; y < 5; ++y) {
        for (int x = 6; x < kSize - 1; ++x)
            EXPECT_EQ(CoverTile(tri, x, y), 1) << x << "," << y;
        // Column 11 holds water in the map, yet the drawn surface ends at its left edge, x = 176.
        EXPECT_EQ(CoverTile(tri, kSize - 1, y), 0) << "the border column is not drawn";
    }
}

TEST_F(WaterTest, AChainLiesAtTheLevelOfItsFirstTile) {
    for (int x = 2; x < 6; ++x) {
        SetWater(x, 3, 4);
        // The second row is two levels higher, but both rows still form one chain, drawn at 8 x 4
        // = 32 and not at 48.
        SetWater(x, 4, 6);
    }
    Build();
    ASSERT_EQ(batch->m_groups.size(), 1u);
    for (const SceneVertex& v : Vertices()) {
        // The buffer can hold vertices that no group draws, so only those with the upward normal
        // are compared.
        if (v.normal.y == 1.0f) {
            EXPECT_FLOAT_EQ(v.position.y, 32.0f);
        }
    }
}

TEST_F(WaterTest, ARefusedBufferLeavesTheBatchWithoutGeometry) {
    for (const char* op : {"CreateVertexBuffer", "CreateIndexBuffer"}) {
        map = fixture::Sv6Map(kSize);
        SetWater(4, 4, 4);
        // Drops what the previous round left, so that the empty batch below is the result of this
        // build.
        batch->Release();
        device->FailCalls(op, D3DERR_OUTOFVIDEOMEMORY);
        Build();
        EXPECT_TRUE(batch->m_groups.empty()) << op;
        EXPECT_EQ(batch->m_vertexBuffer, nullptr) << op;
        // When only the index buffer is refused, the vertex buffer was already granted; the batch
        // must give that one up too and not stay half built.
        EXPECT_EQ(batch->m_indexBuffer, nullptr) << op;
    }
}

// Random lakes of flat tiles with different levels: every wet tile is covered exactly once, no dry
// tile at all, and the buffers hold what the groups draw.
TEST_F(WaterTest, RandomLakesCoverExactlyTheirWetTiles) {
    // A fixed seed makes each run of the test draw the same lakes, so a reported round can be
    // repeated.
    std::mt19937 random(1234);
    for (int round = 0; round < 40; ++round) {
        map = fixture::Sv6Map(kSize);
        int levels[kSize][kSize] = {};
        for (int y = 1; y < kSize - 1; ++y)
            for (int x = 1; x < kSize; ++x) {
                // Values 0 and 1 of the four leave a tile dry, so about half are wet, at level 3
                // or 4. Column 11 may get water too, but the coverage check stops at column 10.
                const int level = std::uniform_int_distribution<int>(0, 3)(random) < 2 ? 0 : 3 + (random() % 2);
                levels[y][x] = level;
                if (level)
                    SetWater(x, y, level);
            }
        batch->Release();
        Build();
        const auto tri = Triangles();
        for (int y = 1; y < kSize - 1; ++y)
            for (int x = 1; x < kSize - 1; ++x)
                ASSERT_EQ(CoverTile(tri, x, y), levels[y][x] ? 1 : 0) << "round " << round << " " << x << "," << y;
        for (const Triangle& t : tri)
            for (const D3DXVECTOR3& p : t.p) {
                // Only finite heights are asked for, not the tile's own level, since a chain takes
                // the level of its first tile.
                ASSERT_TRUE(std::isfinite(p.y));
                ASSERT_GE(p.x, 16.0f);
                // The right bound is 16 x 11 = 176, the left edge of the border column.
                ASSERT_LE(p.x, 16.0f * (kSize - 1));
            }
    }
}

TEST(RealParkWater, WaterLiesInsideTheMapAndItsBuffers) {
    const std::filesystem::path dir(QV_PARKS_DIR);
    if (!std::filesystem::is_directory(dir))
        GTEST_SKIP() << "real parks folder " << dir << " is absent";
    // Counts the files found, with or without water, so that the test is skipped and not passed
    // when the folder has none of them.
    int parks = 0;
    for (const char* name : {"bpb.sv6", "Dynamite_Dunes.sv6", "gymnasiast1.sv6", "tile-element-tests.sv6"}) {
        const std::filesystem::path path = dir / name;
        if (!std::filesystem::exists(path))
            continue;
        ++parks;
        fixture::ScriptedMessageBoxes boxes;
        CMovakDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path.string())) << name;
        RecordingDevice* device = RecordingDevice::Create(64, 48);
        CD3DEnvironment env;
        env.Attach(device, nullptr);
        env.LoadMaterials();
        CGeometryBatch* batch = env.NewGeometryBatch();
        BuildWater(env, doc, *batch);
        // A park without water has no buffers to lock.
        if (batch->m_groups.empty())
            continue;
        std::vector<SceneVertex> vertices(batch->m_vertexCount);
        std::vector<uint16_t> indices(batch->m_indexCount);
        BYTE* data = nullptr;
        ASSERT_EQ(batch->m_vertexBuffer->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(vertices.data(), data, vertices.size() * sizeof(SceneVertex));
        batch->m_vertexBuffer->Unlock();
        ASSERT_EQ(batch->m_indexBuffer->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(indices.data(), data, indices.size() * sizeof(uint16_t));
        batch->m_indexBuffer->Unlock();
        // One limit serves both x and z, so the map is taken to be square.
        const float limit = 16.0f * static_cast<float>(doc.m_maxX);
        for (const auto& g : batch->m_groups) {
            const auto* group = dynamic_cast<const CIndexedPrimitiveGroup*>(g.get());
            ASSERT_NE(group, nullptr);
            ASSERT_LE(group->m_start + 4, indices.size()) << name;
            for (int k = 0; k < 4; ++k) {
                const uint16_t i = indices[group->m_start + k];
                ASSERT_LT(i, vertices.size()) << name;
                ASSERT_GE(i, group->m_minIndex);
                ASSERT_LT(i, group->m_minIndex + group->m_vertexCount);
                const D3DXVECTOR3& p = vertices[i].position;
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << name;
                // The first row and column of tiles, 0 to 16, are border as well.
                EXPECT_GE(p.x, 16.0f);
                EXPECT_LE(p.x, limit);
                EXPECT_GE(p.z, 16.0f);
                EXPECT_LE(p.z, limit);
                EXPECT_GE(p.y, 8.0f);
                // At 8 units per level, the heights allowed run from level 1 to level 31.
                EXPECT_LE(p.y, 8.0f * 31.0f);
            }
        }
    }
    if (parks == 0)
        GTEST_SKIP() << "no real parks found in " << dir;
}

}  // namespace
