// The cliff faces cut at the openings of footpaths and ridden rides, and the ground batch that takes
// the prepared terrain vertices and indices, checked on the recording device.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "park/MovakDoc.h"
#include "platform/gfx/RecordingDevice.h"
#include "render/CullBounds.h"
#include "render/D3DEnvironment.h"
#include "render/GeometryBatch.h"
#include "render/PrimitiveGroup.h"
#include "scene/GroundBuilder.h"
#include "tests/support/ScriptedMessageBox.h"

namespace {

using plat::gfx::RecordingDevice;

// A face of side 0 on column x between rows y and y + 1, tops t0 (row y + 1 end) and t1, bottoms b0, b1.
CliffFace SideZeroFace(int t0, int t1, int b0, int b1, int material = 16) {
    CliffFace f{};
    const int x = 2, y = 2;
    // Each corner is stored as column, height, row, in the order top of end 0, top of end 1,
    // bottom of end 0, bottom of end 1. End 0 is the row y + 1 end, so the default tile gives rows
    // 3 and 2.
    const int c[4][3] = {{x, t0, y + 1}, {x, t1, y}, {x, b0, y + 1}, {x, b1, y}};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            f.corners[i][k] = static_cast<uint16_t>(c[i][k]);
    f.material = material;
    f.tileX = static_cast<uint8_t>(x);
    f.tileY = static_cast<uint8_t>(y);
    f.side = 0;
    return f;
}

// One opening on side 0 of a tile. A ride of -1 stands for a footpath, which cuts the face
// whatever the ridden set holds; another number cuts it when that ride is in the set.
struct Opening {
    int height;
    int ride;
};

// Calls CutCliffFace directly and flattens each piece to top 0, top 1, bottom 0, bottom 1. The
// faces passed in carry no kHasOpenings flag and are still expected to be cut, so the flag has to
// be tested by the caller, BuildGround.
std::vector<std::array<int, 4>> Cut(const CliffFace& face, const std::vector<Opening>& openings,
                                    std::set<int> ridden) {
    TileOpenings tile;
    for (const Opening& o : openings)
        tile.AddOpening(0, o.height, o.ride);
    // The order of the pieces is kept, because the comparison with the wanted list is ordered:
    // pieces are expected from the bottom of the face upwards.
    std::vector<std::array<int, 4>> out;
    for (const CliffPiece& p : CutCliffFace(face, tile.First(0), [&](int r) { return ridden.count(r) > 0; }))
        out.push_back({p.top0, p.top1, p.bottom0, p.bottom1});
    return out;
}

TEST(CliffPieces, FacesAreCutAtTheOpeningsOfFootpathsAndRiddenRides) {
    using Pieces = std::vector<std::array<int, 4>>;
    struct Case {
        const char* what;
        CliffFace face;
        std::vector<Opening> openings;
        std::set<int> ridden;
        Pieces want;
    };
    // An opening is 8 height units tall. With a face from 0 to 16 and an opening at 4, the lower
    // piece runs from 0 to 4 and the upper one from 4 + 8 = 12 to 16. An opening at 8 reaches the
    // top, so no upper piece follows. Openings are taken in the order they were added, not sorted:
    // after the one at 12 the running bottom is 20, so the one at 0 no longer cuts anything.
    const Case cases[] = {
        {"no openings", SideZeroFace(8, 8, 0, 0), {}, {}, {{8, 8, 0, 0}}},
        {"footpath at the bottom opens the face fully", SideZeroFace(8, 8, 0, 0), {{0, -1}}, {}, {{0, 0, 0, 0}}},
        {"footpath halfway", SideZeroFace(16, 16, 0, 0), {{4, -1}}, {}, {{4, 4, 0, 0}, {16, 16, 12, 12}}},
        {"ride not ridden", SideZeroFace(16, 16, 0, 0), {{4, 7}}, {3}, {{16, 16, 0, 0}}},
        {"ride ridden", SideZeroFace(16, 16, 0, 0), {{4, 7}}, {3, 7}, {{4, 4, 0, 0}, {16, 16, 12, 12}}},
        {"two openings", SideZeroFace(32, 32, 0, 0), {{4, -1}, {16, -1}}, {},
         {{4, 4, 0, 0}, {16, 16, 12, 12}, {32, 32, 24, 24}}},
        {"an opening below the running bottom is passed over", SideZeroFace(24, 24, 0, 0), {{12, -1}, {0, -1}}, {},
         {{12, 12, 0, 0}, {24, 24, 20, 20}}},
        {"opening at the top leaves the wall below", SideZeroFace(16, 16, 0, 0), {{8, -1}}, {}, {{8, 8, 0, 0}}},
        // Cut above the face's low end: that end closes to a point instead of crossing over.
        {"sloped face cut above its low end", SideZeroFace(24, 8, 0, 0), {{4, -1}}, {},
         {{4, 4, 0, 0}, {24, 8, 12, 8}}},
        // Two tiles whose edges cross: the whole face fills the gap on both sides.
        {"crossing edges without openings", SideZeroFace(10, 14, 14, 10), {}, {}, {{10, 14, 14, 10}}},
        {"sloped bottom cut low", SideZeroFace(16, 16, 0, 8), {{4, -1}}, {}, {{4, 4, 0, 4}, {16, 16, 12, 12}}},
    };
    // The pieces include ones without height, such as 0, 0, 0, 0 for a fully open face. Dropping
    // them is left to the step that makes the groups, which the fixture tests below check.
    for (const Case& c : cases)
        EXPECT_EQ(Cut(c.face, c.openings, c.ridden), c.want) << c.what;
}

class GroundBuildTest : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so the tests can use device
    // without checking it again. The materials are loaded before any build, and the two batches
    // start out empty.
    void SetUp() override {
        device = RecordingDevice::Create(64, 48);
        ASSERT_NE(device, nullptr);
        env.Attach(device, nullptr);
        env.LoadMaterials();
        edges = env.NewGeometryBatch();
        ground = env.NewGeometryBatch();
    }
    // Fills both of the fixture's batches and leaves them finished, so a test that builds a second
    // time asks env for a new batch and calls BuildGround itself. Either batch argument may be
    // null when a test needs just the other, and so may the ride predicate.
    void Build(std::set<int> ridden = {}) {
        BuildGround(doc, [ridden](int r) { return ridden.count(r) > 0; }, env, edges, ground);
    }
    // The result has m_vertexCount elements even when there is no buffer or the lock is refused;
    // the elements then keep their initial values. A matching size therefore does not show that a
    // buffer was read.
    std::vector<SceneVertex> Vertices(CRenderBatch* batch) {
        std::vector<SceneVertex> out(batch->m_vertexCount);
        BYTE* data = nullptr;
        // Offset 0 with size 0 locks the whole buffer. The copy is made before Unlock because the
        // pointer is valid just while the lock is held.
        if (batch->m_vertexBuffer && batch->m_vertexBuffer->Lock(0, 0, &data, 0) == D3D_OK) {
            std::memcpy(out.data(), data, out.size() * sizeof(SceneVertex));
            batch->m_vertexBuffer->Unlock();
        }
        return out;
    }
    std::vector<uint16_t> Indices(CRenderBatch* batch) {
        std::vector<uint16_t> out(batch->m_indexCount);
        BYTE* data = nullptr;
        if (batch->m_indexBuffer && batch->m_indexBuffer->Lock(0, 0, &data, 0) == D3D_OK) {
            std::memcpy(out.data(), data, out.size() * sizeof(uint16_t));
            batch->m_indexBuffer->Unlock();
        }
        return out;
    }
    // A flat patch of one tile and a sloped 1 x 1 patch with its shaft ride.
    void TwoPatches(int shaftRide) {
        const D3DXVECTOR3 up(0, 1, 0);
        // One tile is 16 world units wide and one height unit is 2, so height 10 becomes y 20 and
        // height 14 becomes y 28. The first four vertices lie in strip order; the last four belong
        // to the sloped patch, with a single corner raised.
        doc.m_groundVertices = {
            {{16, 20, 16}, up, 0, 0}, {{16, 20, 32}, up, 1, 0}, {{32, 20, 16}, up, 0, 1}, {{32, 20, 32}, up, 1, 1},
            {{32, 20, 16}, up, 0, 0}, {{48, 28, 16}, up, 0, 1}, {{32, 20, 32}, up, 1, 0}, {{48, 20, 32}, up, 1, 1},
        };
        // These indices count from the sloped patch's own first vertex, not from the start of the
        // table: index 0 means vertex 4.
        doc.m_groundIndices = {0, 2, 3, 3, 1, 0};
        // After the tile range come the material, the shaft ride, the lowest and highest height,
        // the first vertex and the first index. The flat patch has -1 as its first index, since it
        // is drawn as a strip without indices.
        doc.m_groundPatches = {{1, 1, 2, 2, 0, -1, 10, 10, 0, -1}, {2, 1, 3, 2, 3, shaftRide, 10, 14, 4, 0}};
    }

    CMovakDoc doc;
    CD3DEnvironment env;
    RecordingDevice* device = nullptr;
    CGeometryBatch* edges = nullptr;
    CGeometryBatch* ground = nullptr;
};

TEST_F(GroundBuildTest, AWholeFaceIsOneStripFromBottomToTop) {
    doc.m_cliffFaces = {SideZeroFace(8, 8, 0, 0, 19)};
    Build();
    ASSERT_TRUE(edges->IsFinished());
    // The four vertices make one strip of two triangles, so a face that is not cut costs a single
    // draw.
    ASSERT_EQ(edges->m_groups.size(), 1u);
    const CPrimitiveGroup& g = *edges->m_groups[0];
    EXPECT_TRUE(g.IsStrip());
    EXPECT_EQ(g.m_primitiveCount, 2u);
    EXPECT_EQ(g.m_state, env.CreateRenderState(19, 0));
    ASSERT_NE(dynamic_cast<const CQuadBounds*>(g.m_bounds.get()), nullptr);
    // The strip D, A, C, B: end 0 at row 3 (z 48), end 1 at row 2 (z 32), facing -x; v from 0 at the
    // bottom to 1 at the top, u from 0 to -1 (the face runs towards -z).
    struct V {
        float y, z, u, v;
    };
    // Height 8 doubles to y 16. The face is 8 height units tall and one tile long, so the texture
    // fits exactly once each way.
    const V want[] = {{0, 48, 0, 0}, {16, 48, 0, 1}, {0, 32, -1, 0}, {16, 32, -1, 1}};
    const auto vertices = Vertices(edges);
    ASSERT_EQ(vertices.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const SceneVertex& v = vertices[g.m_start + i];
        EXPECT_EQ(v.position.x, 32.0f) << i;
        EXPECT_EQ(v.position.y, want[i].y) << i;
        EXPECT_EQ(v.position.z, want[i].z) << i;
        EXPECT_EQ(v.u, want[i].u) << i;
        EXPECT_EQ(v.v, want[i].v) << i;
        EXPECT_EQ(v.normal.x, -1.0f) << i;
    }
}

TEST_F(GroundBuildTest, TextureRepeatsEveryEightUnitsFromTheMultipleBelowTheBottom) {
    doc.m_cliffFaces = {SideZeroFace(30, 30, 10, 10)};
    Build();
    const auto vertices = Vertices(edges);
    ASSERT_EQ(vertices.size(), 4u);
    // The start values lie far outside any expected coordinate, so the checks fail if no vertex is
    // found at y 20 or y 60, which are heights 10 and 30 doubled.
    float lowest = 1e9f, highest = -1e9f;
    for (const SceneVertex& v : vertices) {
        if (v.position.y == 20.0f)
            lowest = v.v;
        if (v.position.y == 60.0f)
            highest = v.v;
    }
    EXPECT_FLOAT_EQ(lowest, 0.25f);   // 10 is a quarter above 8
    EXPECT_FLOAT_EQ(highest, 2.75f);  // 30 is 22 above 8
}

// An end whose top equals its bottom gives one vertex instead of two, which leaves a single
// triangle. Edges that cross keep all four vertices and so two triangles, although the top lies
// below the bottom at end 0 (10 against 14).
TEST_F(GroundBuildTest, TriangularFacesAreOneTriangleAndFullyOpenFacesDrawNothing) {
    struct Case {
        const char* what;
        CliffFace face;
        bool openAtBottom;
        size_t groups;
        uint32_t primitives;
    };
    const Case cases[] = {
        {"end 0 a point", SideZeroFace(0, 8, 0, 0), false, 1, 1},
        {"end 1 a point", SideZeroFace(8, 0, 0, 0), false, 1, 1},
        {"cut open at its bottom", SideZeroFace(8, 8, 0, 0), true, 0, 0},
        {"edges that cross", SideZeroFace(10, 14, 14, 10), false, 1, 2},
    };
    for (const Case& c : cases) {
        CGeometryBatch* batch = env.NewGeometryBatch();
        doc.m_cliffFaces = {c.face};
        // The document is shared by all the cases, so openings left from an earlier one would
        // otherwise still be on the tile.
        doc.m_tileOpenings.clear();
        if (c.openAtBottom) {
            // The key packs the two tile coordinates into one number, 2 * 256 + 2 = 514 for the
            // tile of SideZeroFace. An opening under another key would not reach this face.
            doc.m_tileOpenings[(2 << 8) + 2].AddOpening(0, 0, -1);
            doc.m_cliffFaces[0].flags = CliffFace::kHasOpenings;
        }
        // A null predicate does not stop footpath openings from cutting: the case that is open at
        // its bottom still expects no group.
        BuildGround(doc, nullptr, env, batch, nullptr);
        ASSERT_EQ(batch->m_groups.size(), c.groups) << c.what;
        if (c.groups) {
            EXPECT_EQ(batch->m_groups[0]->m_primitiveCount, c.primitives) << c.what;
        }
    }
}

TEST_F(GroundBuildTest, FacesAreCutOnlyWhenFlaggedAndOnlyForRiddenRides) {
    doc.m_cliffFaces = {SideZeroFace(16, 16, 0, 0)};
    // The opening belongs to ride 7. All three builds use the same opening; what changes is the
    // flag on the face and the ride that counts as ridden.
    doc.m_tileOpenings[(2 << 8) + 2].AddOpening(0, 4, 7);
    Build({7});
    EXPECT_EQ(edges->m_groups.size(), 1u) << "a face without its flag is not cut";

    doc.m_cliffFaces[0].flags = CliffFace::kHasOpenings;
    CGeometryBatch* other = env.NewGeometryBatch();
    BuildGround(doc, [](int r) { return r == 3; }, env, other, nullptr);
    EXPECT_EQ(other->m_groups.size(), 1u) << "another ride ridden";
    CGeometryBatch* ridden = env.NewGeometryBatch();
    BuildGround(doc, [](int r) { return r == 7; }, env, ridden, nullptr);
    ASSERT_EQ(ridden->m_groups.size(), 2u) << "its own ride ridden";
    std::set<float> heights;
    for (const SceneVertex& v : Vertices(ridden))
        heights.insert(v.position.y);
    // The pieces run from 0 to 4 and from 12 to 16, and heights double in world units, which gives
    // 0, 8, 24 and 32.
    EXPECT_EQ(heights, (std::set<float>{0, 8, 24, 32}));
}

TEST_F(GroundBuildTest, GroundBuffersHoldTheTablesAndEachPatchIsOneDraw) {
    TwoPatches(-1);
    Build();
    ASSERT_TRUE(ground->IsFinished());
    EXPECT_NE(ground->m_flags & CRenderBatch::kTwoSided, 0u);
    const auto vertices = Vertices(ground);
    ASSERT_EQ(vertices.size(), doc.m_groundVertices.size());
    // Compared byte by byte: the document's vertices go into the buffer unchanged and in the same
    // order, which the patches' first vertex numbers depend on.
    EXPECT_EQ(std::memcmp(vertices.data(), doc.m_groundVertices.data(), vertices.size() * sizeof(SceneVertex)), 0);
    EXPECT_EQ(Indices(ground), doc.m_groundIndices);
    ASSERT_EQ(ground->m_groups.size(), 2u);
    const CPrimitiveGroup* flat = nullptr;
    const CIndexedPrimitiveGroup* sloped = nullptr;
    // The groups are told apart by type rather than by position, so the test does not depend on
    // the order in which they were added.
    for (const auto& g : ground->m_groups) {
        if (auto* indexed = dynamic_cast<const CIndexedPrimitiveGroup*>(g.get())) {
            sloped = indexed;
        } else {
            flat = g.get();
        }
    }
    ASSERT_NE(flat, nullptr);
    ASSERT_NE(sloped, nullptr);
    EXPECT_TRUE(flat->IsStrip());
    EXPECT_EQ(flat->m_start, 0u);
    EXPECT_EQ(flat->m_primitiveCount, 2u);
    EXPECT_EQ(flat->m_state, env.CreateRenderState(0, 0));
    EXPECT_NE(dynamic_cast<const CQuadBounds*>(flat->m_bounds.get()), nullptr);
    EXPECT_TRUE(sloped->IsList());
    EXPECT_EQ(sloped->m_start, 0u);
    EXPECT_EQ(sloped->m_primitiveCount, 2u);
    EXPECT_EQ(sloped->m_vertexCount, 4u);
    EXPECT_EQ(sloped->m_rebase, 1u);
    // The base added to each index when drawing: the patch's indices 0 to 3 reach vertices 4 to 7.
    EXPECT_EQ(sloped->m_minIndex, 4u);
    EXPECT_EQ(sloped->m_state, env.CreateRenderState(3, 0));
    const auto* sphere = dynamic_cast<const CSphereBounds*>(sloped->m_bounds.get());
    ASSERT_NE(sphere, nullptr);
    // Every vertex of the patch lies inside its sphere.
    for (size_t i = 4; i < 8; ++i) {
        const D3DXVECTOR3 d = doc.m_groundVertices[i].position - sphere->m_centre;
        // The small margin allows for float rounding, as corner vertices may lie right on the
        // sphere.
        EXPECT_LE(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), sphere->m_radius + 1e-4f) << i;
    }
    // The patch spans 16 by 8 by 16 units, so half its diagonal is 12. A sphere around both
    // patches, 32 by 8 by 16, would need a radius of more than 18, so a limit of 16 tells the two
    // apart.
    EXPECT_LT(sphere->m_radius, 16.0f) << "the sphere is the patch's own, not the whole ground's";
}

// A patch whose shaft ride is ridden is left out, so just the flat one remains. With ride 6 ridden
// instead of 5, both patches are drawn.
TEST_F(GroundBuildTest, TheShaftOfARiddenRideStaysOpen) {
    TwoPatches(5);
    Build({5});
    EXPECT_EQ(ground->m_groups.size(), 1u);
    CGeometryBatch* other = env.NewGeometryBatch();
    BuildGround(doc, [](int r) { return r == 6; }, env, nullptr, other);
    EXPECT_EQ(other->m_groups.size(), 2u);
}

TEST_F(GroundBuildTest, OnlyFlatPatchesMakeNoIndexBuffer) {
    TwoPatches(-1);
    // The sloped patch goes together with its vertices and all the indices, so the tables still
    // agree with the one patch left.
    doc.m_groundPatches.pop_back();
    doc.m_groundVertices.resize(4);
    doc.m_groundIndices.clear();
    // Forgets the calls made during SetUp, so the count covers this build alone.
    device->ClearCalls();
    Build();
    EXPECT_EQ(device->CountCalls("CreateIndexBuffer"), 0u);
    EXPECT_EQ(ground->m_indexBuffer, nullptr);
    EXPECT_EQ(ground->m_groups.size(), 1u);
}

TEST_F(GroundBuildTest, RefusedBuffersLeaveNoGroupThatWouldDrawFromThem) {
    struct Case {
        const char* op;
        size_t groups;  // the flat patch needs no index buffer
    };
    // Without a vertex buffer neither patch can be drawn. Without an index buffer the flat strip
    // still can, and the sloped patch is dropped. The batch is finished in both cases.
    for (const Case c : {Case{"CreateVertexBuffer", 0}, Case{"CreateIndexBuffer", 1}}) {
        CGeometryBatch* batch = env.NewGeometryBatch();
        TwoPatches(-1);
        device->FailCalls(c.op, D3DERR_OUTOFVIDEOMEMORY);
        BuildGround(doc, nullptr, env, nullptr, batch);
        EXPECT_TRUE(batch->IsFinished()) << c.op;
        EXPECT_EQ(batch->m_groups.size(), c.groups) << c.op;
    }
}

// The ground and edges of every real park that opens: every group's vertices and indices inside
// the batch's buffers, no NaN anywhere.
TEST(RealParkGround, GroupsStayInsideTheirBuffers) {
    const std::filesystem::path dir = QV_PARKS_DIR;
    if (!std::filesystem::is_directory(dir))
        GTEST_SKIP() << "real parks folder " << dir << " is absent";
    RecordingDevice* device = RecordingDevice::Create(64, 48);
    ASSERT_NE(device, nullptr);
    CD3DEnvironment env;
    env.Attach(device, nullptr);
    env.LoadMaterials();
    int opened = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".sv6")
            continue;
        fixture::ScriptedMessageBoxes boxes;
        CMovakDoc doc;
        // A park that does not open is passed over rather than failed; the count at the end makes
        // sure that at least one was checked.
        if (!doc.OnOpenDocument(entry.path().string()))
            continue;
        ++opened;
        const std::string name = entry.path().filename().string();
        CGeometryBatch* edges = env.NewGeometryBatch();
        CGeometryBatch* ground = env.NewGeometryBatch();
        // Every ride counts as ridden, so all flagged faces are cut at their ride openings as well
        // as at footpaths.
        BuildGround(doc, [](int) { return true; }, env, edges, ground);
        for (CGeometryBatch* batch : {edges, ground}) {
            std::vector<SceneVertex> vertices(batch->m_vertexCount);
            BYTE* data = nullptr;
            if (batch->m_vertexBuffer && batch->m_vertexBuffer->Lock(0, 0, &data, 0) == D3D_OK) {
                std::memcpy(vertices.data(), data, vertices.size() * sizeof(SceneVertex));
                batch->m_vertexBuffer->Unlock();
            }
            std::vector<uint16_t> indices(batch->m_indexCount);
            if (batch->m_indexBuffer && batch->m_indexBuffer->Lock(0, 0, &data, 0) == D3D_OK) {
                std::memcpy(indices.data(), data, indices.size() * sizeof(uint16_t));
                batch->m_indexBuffer->Unlock();
            }
            for (const SceneVertex& v : vertices)
                for (float f : {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z, v.u, v.v})
                    ASSERT_TRUE(std::isfinite(f)) << name;
            for (const auto& g : batch->m_groups) {
                if (auto* indexed = dynamic_cast<const CIndexedPrimitiveGroup*>(g.get())) {
                    // This bound comes first because the loop below reads indices up to that end.
                    // Each triangle of a list takes three indices.
                    ASSERT_LE(indexed->m_start + 3 * indexed->m_primitiveCount, indices.size()) << name;
                    for (uint32_t i = 0; i < 3 * indexed->m_primitiveCount; ++i)
                        ASSERT_LT(indexed->m_minIndex + indices[indexed->m_start + i], vertices.size()) << name;
                } else {
                    // A strip of n triangles uses n + 2 vertices: four for a whole face, three for
                    // a triangular one.
                    ASSERT_LE(g->m_start + g->m_primitiveCount + 2, vertices.size()) << name;
                }
            }
        }
    }
    EXPECT_GT(opened, 0) << "no real park opened";
}

}  // namespace
