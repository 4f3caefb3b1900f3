// Scenery made drawable: the shapes' extents, faces and texture repeats for each kind and direction,
// trees shared per object, models loaded by name with their colours, Hide Scenery, refused buffers,
// and the bounds of the real parks' scenery.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "park/MovakDoc.h"
#include "platform/gfx/RecordingDevice.h"
#include "render/AlphaBatch.h"
#include "render/CullBounds.h"
#include "render/D3DEnvironment.h"
#include "render/GeometryBatch.h"
#include "render/InstanceBatch.h"
#include "render/MeshObject.h"
#include "render/PrimitiveGroup.h"
#include "scene/SceneryBuilder.h"
#include "tests/support/ScriptedMessageBox.h"

namespace {

using plat::gfx::RecordingDevice;

// Makes the parameters of one scenery object. A colour of -1 means the object fixes none. The name
// field takes exactly eight bytes of the key and no terminator, so it must be read with a length,
// as Register does.
SceneryParams Block(const char* id, uint32_t kind, int height, int width = 0, int colour1 = -1, int colour2 = -1,
                    int texture1 = 0, int texture2 = 0) {
    SceneryParams p;
    p.kind = kind;
    p.height = static_cast<uint16_t>(height);
    p.width = static_cast<uint16_t>(width);
    p.colour1 = colour1;
    p.colour2 = colour2;
    p.texture1 = texture1;
    p.texture2 = texture2;
    const std::string key = SceneryKey(id);
    std::memcpy(p.name, key.data(), 8);
    return p;
}

// Holds a document, an environment on a recording device and the three batches that BuildScenery
// fills. A test registers objects, places items that point to them, builds once, then reads back
// the buffers and groups. Building again for another case needs the items cleared and the scenery
// batch released first, or the old shapes would be measured too.
class SceneryTest : public ::testing::Test {
protected:
    // The device is attached before materials are loaded, and the batches are made from the
    // environment last. The device pointer is kept so that a test can make its calls fail.
    void SetUp() override {
        device = RecordingDevice::Create(64, 48);
        ASSERT_NE(device, nullptr);
        env.Attach(device, nullptr);
        env.LoadMaterials();
        batches.scenery = env.NewGeometryBatch();
        batches.alpha = env.NewAlphaBatch();
        batches.instances = env.NewInstanceBatch();
    }

    // Returns the address of the document's copy, not of p, because items hold that pointer as
    // their params. Registering the same eight-byte name again overwrites the copy in place.
    const SceneryParams* Register(const SceneryParams& p) {
        return &(doc.m_sceneryParams[std::string(p.name, 8)] = p);
    }
    // The default is a single tile. The reference is to the item inside the document, so a test
    // can set its colours before Build; finish with it before the next Place, which may move the
    // stored items.
    SceneryItem& Place(const SceneryParams* p, int x, int y, int z, int direction, int run = 1, int count = 1) {
        SceneryItem item;
        item.x = static_cast<uint16_t>(x);
        item.y = static_cast<uint16_t>(y);
        item.z = static_cast<uint16_t>(z);
        item.params = p;
        item.direction = direction;
        item.run = static_cast<uint8_t>(run);
        item.count = static_cast<uint8_t>(count);
        doc.m_sceneryItems.push_back(item);
        return doc.m_sceneryItems.back();
    }

    // Supplies a model loader that opens no files: it returns an empty mesh, or null when
    // missingModels is set.
    void Build(bool hide = false) {
        BuildScenery(env, doc, hide, batches, [this](const std::string& name) -> std::unique_ptr<CMeshObject> {
            // Noted before the missing-model test, so loads counts failed requests as well as
            // successful ones.
            loads.push_back(name);
            if (missingModels)
                return nullptr;
            return std::make_unique<CSceneryMesh>();
        });
    }

    // Copies the vertices back out of the buffer. If the buffer is missing or cannot be locked,
    // the result still has m_vertexCount entries, but they hold no data from the batch.
    std::vector<SceneVertex> Vertices() const {
        const CGeometryBatch& b = *batches.scenery;
        std::vector<SceneVertex> out(b.m_vertexCount);
        BYTE* data = nullptr;
        // An offset and size of 0 lock the whole buffer.
        if (b.m_vertexBuffer && b.m_vertexBuffer->Lock(0, 0, &data, 0) == D3D_OK) {
            std::memcpy(out.data(), data, out.size() * sizeof(SceneVertex));
            b.m_vertexBuffer->Unlock();
        }
        return out;
    }
    // The index counterpart of Vertices, with 16-bit indices and the same result when there is no
    // buffer.
    std::vector<uint16_t> Indices() const {
        const CGeometryBatch& b = *batches.scenery;
        std::vector<uint16_t> out(b.m_indexCount);
        BYTE* data = nullptr;
        if (b.m_indexBuffer && b.m_indexBuffer->Lock(0, 0, &data, 0) == D3D_OK) {
            std::memcpy(out.data(), data, out.size() * sizeof(uint16_t));
            b.m_indexBuffer->Unlock();
        }
        return out;
    }

    // The triangles that the "Scenery" batch's groups draw, as vertex triples, checked against the
    // group's range and the buffers.
    std::vector<std::array<SceneVertex, 3>> Triangles() const {
        const auto vertices = Vertices();
        const auto indices = Indices();
        std::vector<std::array<SceneVertex, 3>> out;
        // Shapes are expected to be indexed triangle lists only. A group of another type fails the
        // check and is passed over, since its range could not be read.
        for (const auto& g : batches.scenery->m_groups) {
            const auto* group = dynamic_cast<const CIndexedPrimitiveGroup*>(g.get());
            EXPECT_NE(group, nullptr);
            if (!group)
                continue;
            EXPECT_TRUE(group->IsList());
            // With rebase on, a group's indices count from its own m_minIndex rather than from the
            // start of the buffer; the sum below depends on it.
            EXPECT_EQ(group->m_rebase, 1u);
            EXPECT_LE(group->m_start + 3 * group->m_primitiveCount, indices.size());
            for (uint32_t t = 0; t < group->m_primitiveCount; ++t) {
                std::array<SceneVertex, 3> tri;
                for (int k = 0; k < 3; ++k) {
                    // at() throws if the group runs past the indices, because the EXPECT above
                    // reports the error but does not stop the loop.
                    const uint32_t i = indices.at(group->m_start + 3 * t + k);
                    EXPECT_LT(i, group->m_vertexCount);
                    // For example, index 3 in a group whose m_minIndex is 24 means vertex 27 of
                    // the buffer.
                    const uint32_t v = group->m_minIndex + i;
                    EXPECT_LT(v, vertices.size());
                    // EXPECT_LT does not leave the function, so this return is what prevents a
                    // read past the vertices.
                    if (v >= vertices.size())
                        return out;
                    tri[k] = vertices[v];
                }
                out.push_back(tri);
            }
        }
        return out;
    }

    // The limits start reversed, so the first vertex replaces them all. With no vertices they stay
    // reversed, with min above max.
    struct Box {
        D3DXVECTOR3 min{1e9f, 1e9f, 1e9f}, max{-1e9f, -1e9f, -1e9f};
        float maxU = 0, maxV = 0;
    };
    // Takes in the whole scenery batch, so it gives one shape's size only when a single item was
    // built.
    Box Extent() const {
        Box box;
        for (const SceneVertex& v : Vertices()) {
            box.min.x = std::min(box.min.x, v.position.x);
            box.min.y = std::min(box.min.y, v.position.y);
            box.min.z = std::min(box.min.z, v.position.z);
            box.max.x = std::max(box.max.x, v.position.x);
            box.max.y = std::max(box.max.y, v.position.y);
            box.max.z = std::max(box.max.z, v.position.z);
            box.maxU = std::max(box.maxU, v.u);
            box.maxV = std::max(box.maxV, v.v);
        }
        return box;
    }

    CMovakDoc doc;
    CD3DEnvironment env;
    RecordingDevice* device = nullptr;
    SceneryBatches batches;
    // Names asked of the loader during the whole test; Build adds to them and does not clear them.
    std::vector<std::string> loads;
    bool missingModels = false;
};

// Places a shape, a model and a tree, one for each batch, so that hiding has to stop all three
// paths. The scenery batch is not even finished, so it has no buffers, and the loader is not
// called.
TEST_F(SceneryTest, HideSceneryBuildsNothing) {
    Place(Register(Block("WALLWD16", SceneryParams::KIND_WALL, 4)), 100, 16, 100, 1);
    Place(Register(Block("SUMRF", SceneryParams::KIND_MODEL, 0)), 100, 16, 100, 1);
    Place(Register(Block("TNS", SceneryParams::KIND_TREE, 66, 8, 143)), 100, 16, 100, 1);
    Build(true);
    EXPECT_TRUE(batches.scenery->m_groups.empty());
    EXPECT_FALSE(batches.scenery->IsFinished());
    EXPECT_EQ(batches.scenery->m_vertexBuffer, nullptr);
    EXPECT_TRUE(batches.alpha->m_groups.empty());
    EXPECT_TRUE(batches.instances->m_meshes.empty());
    EXPECT_TRUE(loads.empty());
}

TEST_F(SceneryTest, AWallIsABoxOnItsEdgeHalfItsThicknessInside) {
    // Run 3, count 2, block height 4: 48 long, 16 high, 1 thick; along x on edges 1 and 3, along z
    // on edges 0 and 2, centred 0.5 inside the edge.
    const SceneryParams* wall = Register(Block("WALLWD16", SceneryParams::KIND_WALL, 4));
    // The item's position lies on the wall's outer face, at the middle of its run. Run 3 is 3 x 16
    // = 48 units, so the box reaches 24 to either side, and its thickness of 1 goes inward: from x
    // to x + 1 for direction 0, from z - 1 to z for direction 1.
    const float x = 200, y = 20, z = 300;
    struct Case {
        int direction;
        float minX, maxX, minZ, maxZ;
    } cases[] = {
        {0, x, x + 1, z - 24, z + 24},
        {1, x - 24, x + 24, z - 1, z},
        {2, x - 1, x, z - 24, z + 24},
        {3, x - 24, x + 24, z, z + 1},
    };
    for (const Case& c : cases) {
        // Items and batch are both emptied, so Extent measures only the wall of this direction.
        doc.m_sceneryItems.clear();
        batches.scenery->Release();
        Place(wall, static_cast<int>(x), static_cast<int>(y), static_cast<int>(z), c.direction, 3, 2);
        Build();
        const Box box = Extent();
        EXPECT_FLOAT_EQ(box.min.x, c.minX) << c.direction;
        EXPECT_FLOAT_EQ(box.max.x, c.maxX) << c.direction;
        EXPECT_FLOAT_EQ(box.min.z, c.minZ) << c.direction;
        EXPECT_FLOAT_EQ(box.max.z, c.maxZ) << c.direction;
        EXPECT_FLOAT_EQ(box.min.y, y);
        // Block height 4 gives 16 units. The count of 2 does not make the wall any taller.
        EXPECT_FLOAT_EQ(box.max.y, y + 16);
        // The texture repeats once for each tile of the run, three times here, and once over the
        // height.
        EXPECT_FLOAT_EQ(box.maxU, 3.0f);
        EXPECT_FLOAT_EQ(box.maxV, 1.0f);
        EXPECT_EQ(batches.scenery->m_groups.size(), 1u);
    }
}

TEST_F(SceneryTest, ABaseCoversItsTilesWhicheverWayItFaces) {
    // Run 2 across the columns and count 3 down the rows: 32 along x, 48 along z, in every direction.
    const SceneryParams* base = Register(Block("WDBASE", SceneryParams::KIND_BASE, 2, 0, 71, -1, 45));
    for (int d = 0; d < 4; ++d) {
        doc.m_sceneryItems.clear();
        batches.scenery->Release();
        // Run 2 and count 3 stay the same for all four directions, so a build that turned the
        // footprint with the direction would swap 32 and 48 and fail.
        Place(base, 100, 8, 200, d, 2, 3);
        Build();
        const Box box = Extent();
        EXPECT_FLOAT_EQ(box.max.x - box.min.x, 32.0f) << d;
        EXPECT_FLOAT_EQ(box.max.z - box.min.z, 48.0f) << d;
        // The position is the centre of the whole base: 100 - 32 / 2 = 84 and, along z, 200 - 48 /
        // 2 = 176.
        EXPECT_FLOAT_EQ(box.min.x, 84.0f) << d;
        EXPECT_FLOAT_EQ(box.min.z, 176.0f) << d;
        // Block height 2 gives 4 units.
        EXPECT_FLOAT_EQ(box.max.y - box.min.y, 4.0f) << d;
    }
}

// For every shape and direction, each triangle faces the way its vertices' normals say, and the
// normals are unit length: a typo in the shape tables or a wrong rotation shows here.
TEST_F(SceneryTest, EveryFaceWindsTheWayItsNormalPoints) {
    // One object of each of the four shape kinds. Both roofs carry a second colour and texture as
    // well.
    const SceneryParams* kinds[] = {
        Register(Block("WDBASE", SceneryParams::KIND_BASE, 2)),
        Register(Block("ROOF1", SceneryParams::KIND_LEANTO, 4, 0, -1, 71, 38, 17)),
        Register(Block("ROOF3", SceneryParams::KIND_GABLED, 2, 0, -1, 71, 38, 17)),
        Register(Block("WALLWD16", SceneryParams::KIND_WALL, 4)),
    };
    // Sixteen items in all, each two tiles by two. Different kinds share the same places, which
    // does no harm because every triangle is checked by itself.
    for (const SceneryParams* kind : kinds)
        for (int d = 0; d < 4; ++d)
            Place(kind, 64 + 32 * d, 10, 64, d, 2, 2);
    Build();
    const auto triangles = Triangles();
    // 12 box triangles; 8 for each roof.
    EXPECT_EQ(triangles.size(), 4u * (12 + 8 + 8 + 12));
    // The cross product of the two edges from the first vertex gives the side the triangle faces
    // by its vertex order. It is compared with the normals stored for lighting, so neither can be
    // changed without the other.
    for (const auto& t : triangles) {
        D3DXVECTOR3 e1 = t[1].position - t[0].position, e2 = t[2].position - t[0].position, n;
        D3DXVec3Cross(&n, &e1, &e2);
        D3DXVec3Normalize(&n, &n);
        for (const SceneVertex& v : t) {
            EXPECT_NEAR(D3DXVec3Length(&v.normal), 1.0f, 1e-5f);
            // Both vectors have unit length, so the dot product is the cosine of their angle:
            // 0.999 allows about 2.5 degrees, while a triangle wound backwards gives about -1.
            EXPECT_GT(D3DXVec3Dot(&n, &v.normal), 0.999f)
                << "face (" << n.x << "," << n.y << "," << n.z << ") normal (" << v.normal.x << "," << v.normal.y
                << "," << v.normal.z << ")";
        }
    }
}

TEST_F(SceneryTest, ALeanToRoofSlopesFromItsEaveToItsWall) {
    Place(Register(Block("ROOF1", SceneryParams::KIND_LEANTO, 4, 0, -1, 71, 38, 17)), 100, 40, 100, 1, 1);
    Build();
    // Two groups, because the roof uses two pairs of colour and texture.
    ASSERT_EQ(batches.scenery->m_groups.size(), 2u);
    // The slope climbs 8 units over a depth of 16, along (0, 8, 16). This vector is perpendicular
    // to it, 256 x 8 - 128 x 16 = 0, and points up and out towards the eave.
    D3DXVECTOR3 want(0, 256, -128);
    D3DXVec3Normalize(&want, &want);
    const auto vertices = Vertices();
    ASSERT_EQ(vertices.size(), 18u);
    // The sloping face is the last four of the 18 vertices, so the order in which the roof's faces
    // are written matters here.
    for (size_t i = 14; i < 18; ++i) {
        EXPECT_NEAR(vertices[i].normal.y, want.y, 1e-6f);
        EXPECT_NEAR(vertices[i].normal.z, want.z, 1e-6f);
        // Low at the eave (z - 8), high at the wall (z + 8).
        EXPECT_FLOAT_EQ(vertices[i].position.y, vertices[i].position.z < 100 ? 40.0f : 48.0f);
    }
}

TEST_F(SceneryTest, ShapesTakeTheBlocksColourOrTheItemsOwn) {
    // The first colour is left open with -1 and the second is fixed at 71, so only the first may
    // come from the item.
    const SceneryParams* roof = Register(Block("ROOF1", SceneryParams::KIND_LEANTO, 4, 0, -1, 71, 38, 17));
    SceneryItem& item = Place(roof, 100, 40, 100, 1);
    // Set through the reference after placing but before Build, which reads them.
    item.colour1 = 5;
    item.colour2 = 9;
    Build();
    ASSERT_EQ(batches.scenery->m_groups.size(), 2u);
    std::vector<CRenderState*> states;
    for (const auto& g : batches.scenery->m_groups)
        states.push_back(g->m_state);
    // The open colour takes the item's 5 as material 111 + 5 = 116. The fixed 71 wins over the
    // item's 9. Looking the states up by pointer works only if CreateRenderState hands back the
    // same state for the same pair.
    EXPECT_NE(std::find(states.begin(), states.end(), env.CreateRenderState(111 + 5, 38)), states.end());
    EXPECT_NE(std::find(states.begin(), states.end(), env.CreateRenderState(71, 17)), states.end());
}

TEST_F(SceneryTest, TreesOfOneObjectShareOneQuad) {
    const SceneryParams* tall = Register(Block("TNS", SceneryParams::KIND_TREE, 66, 8, 143, -1, 6));
    const SceneryParams* low = Register(Block("TLOW", SceneryParams::KIND_TREE, 10, 8, 144, -1, 7));
    Place(tall, 40, 16, 56, 0);
    Place(tall, 72, 20, 88, 2);
    Place(low, 104, 16, 56, 1);
    Build();
    // Three trees but two objects, so the pool holds two quads of four vertices and not three.
    EXPECT_EQ(batches.alpha->VertexPoolCount(), 8u);
    ASSERT_EQ(batches.alpha->m_groups.size(), 3u);
    const struct {
        // The centre is half the height above the base, and the radius is the larger of half the
        // height and the half width. The tall tree gives 66 / 2 = 33; the low one has only 10 / 2
        // = 5, so its width of 8 decides.
        float x, y, z, radius, centreY;
    } want[] = {{40, 16, 56, 33, 16 + 33}, {72, 20, 88, 33, 20 + 33}, {104, 16, 56, 8, 16 + 5}};
    for (size_t i = 0; i < 3; ++i) {
        const CPrimitiveGroup& g = *batches.alpha->m_groups[i];
        // A strip of two triangles uses four vertices.
        EXPECT_TRUE(g.IsStrip());
        EXPECT_EQ(g.m_primitiveCount, 2u);
        // Both tall trees start at vertex 0 and the low one at 4. What sets trees of one object
        // apart is the position in their bounds.
        EXPECT_EQ(g.m_start, i < 2 ? 0u : 4u);
        const auto* bounds = dynamic_cast<const CBillboardBounds*>(g.m_bounds.get());
        ASSERT_NE(bounds, nullptr);
        D3DXVECTOR3 position;
        // The billboard position is the foot of the tree, the item's own position, unlike the
        // centre of the bounds, which is raised.
        EXPECT_EQ(bounds->GetBillboardPosition(&position), 1);
        EXPECT_FLOAT_EQ(position.x, want[i].x);
        EXPECT_FLOAT_EQ(position.y, want[i].y);
        EXPECT_FLOAT_EQ(position.z, want[i].z);
        EXPECT_FLOAT_EQ(bounds->m_radius, want[i].radius);
        EXPECT_FLOAT_EQ(bounds->m_centre.y, want[i].centreY);
    }
    // The quad stands on its base, 16 wide and as high as the tree.
    const SceneVertex* v = batches.alpha->VertexPool();
    EXPECT_FLOAT_EQ(v[0].position.x, -8.0f);
    EXPECT_FLOAT_EQ(v[3].position.x, 8.0f);
    EXPECT_FLOAT_EQ(v[1].position.y, 66.0f);
    EXPECT_FLOAT_EQ(v[2].position.y, 0.0f);
    // Trees take the object's first colour and first texture.
    EXPECT_EQ(batches.alpha->m_groups[0]->m_state, env.CreateRenderState(143, 6));
}

TEST_F(SceneryTest, ModelsAreLoadedOncePerObjectByTheirName) {
    const SceneryParams* model = Register(Block("SUMRF", SceneryParams::KIND_MODEL, 0));
    SceneryItem& first = Place(model, 40, 16, 56, 0);
    // Colours go in before the second Place, while the reference is sure to be good.
    first.colour1 = 3;
    first.colour2 = 4;
    first.colour3 = 5;
    Place(model, 72, 24, 88, 3);
    Build();
    // Two items of one object ask for the file once, and the name comes without the padding of its
    // key.
    EXPECT_EQ(loads, std::vector<std::string>{"SUMRF.x"});
    ASSERT_EQ(batches.instances->m_meshes.size(), 1u);
    ASSERT_EQ(batches.instances->m_instances.size(), 2u);
    const MeshInstance& a = batches.instances->m_instances[0];
    // Item colours become materials by adding 111: 3, 4 and 5 give 114, 115 and 116.
    EXPECT_EQ(a.colour1, 114);
    EXPECT_EQ(a.colour2, 115);
    EXPECT_EQ(a.colour3, 116);
    // Direction 0 turns +x to +z; the item's position is the translation.
    D3DXVECTOR3 local(1, 0, 0), world;
    // A point one unit along the model's x axis ends at z = 56 + 1, with x left at 40.
    D3DXVec3TransformCoord(&world, &local, &a.world);
    EXPECT_FLOAT_EQ(world.x, 40.0f);
    EXPECT_FLOAT_EQ(world.y, 16.0f);
    EXPECT_FLOAT_EQ(world.z, 57.0f);
    const MeshInstance& b = batches.instances->m_instances[1];
    D3DXVec3TransformCoord(&world, &local, &b.world);
    // Direction 3 turns +x to -x: 72 - 1 = 71, and z stays at 88.
    EXPECT_FLOAT_EQ(world.x, 71.0f);
    EXPECT_FLOAT_EQ(world.z, 88.0f);
}

TEST_F(SceneryTest, AMissingModelLeavesItsItemsOut) {
    missingModels = true;
    const SceneryParams* model = Register(Block("CORROOF", SceneryParams::KIND_MODEL, 0));
    Place(model, 40, 16, 56, 0);
    Place(model, 72, 16, 56, 0);
    Place(Register(Block("WALLWD16", SceneryParams::KIND_WALL, 4)), 100, 16, 100, 1);
    Build();
    // A failed load is not remembered, so each of the two items asks for the file again; a model
    // that loads is asked for once.
    EXPECT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0], "CORROOF.x");
    EXPECT_TRUE(batches.instances->m_instances.empty());
    // The wall placed after the missing models is still built.
    EXPECT_EQ(batches.scenery->m_groups.size(), 1u);
}

TEST_F(SceneryTest, ModelFileNamesDropTheIdsPadding) {
    // Neither array ends in a zero, so the name has to be limited to eight bytes. The second id
    // fills all eight and must lose nothing.
    const char padded[8] = {'S', 'U', 'M', 'R', 'F', ' ', ' ', ' '};
    const char full[8] = {'W', 'A', 'L', 'L', 'B', 'B', '3', '3'};
    EXPECT_EQ(SceneryModelFileName(padded), "SUMRF.x");
    EXPECT_EQ(SceneryModelFileName(full), "WALLBB33.x");
}

// Refuses the vertex buffer in one pass and the index buffer in the other. Shapes need both, so
// either refusal must leave the scenery batch without groups that would draw from a buffer that is
// not there. Trees keep their vertices in the alpha batch's pool instead.
TEST_F(SceneryTest, ARefusedBufferLeavesOutOnlyTheShapes) {
    for (const char* op : {"CreateVertexBuffer", "CreateIndexBuffer"}) {
        doc.m_sceneryItems.clear();
        batches.scenery->Release();
        Place(Register(Block("WALLWD16", SceneryParams::KIND_WALL, 4)), 100, 16, 100, 1);
        Place(Register(Block("TNS", SceneryParams::KIND_TREE, 66, 8, 143, -1, 6)), 100, 16, 100, 1);
        // The failure is armed just before Build, since that is where the batch creates its
        // buffers.
        device->FailCalls(op, D3DERR_OUTOFVIDEOMEMORY);
        Build();
        EXPECT_TRUE(batches.scenery->m_groups.empty()) << op;
        EXPECT_FALSE(batches.alpha->m_groups.empty()) << op;
    }
}

// Builds whole parks to reach combinations of scenery that the small cases above do not. The parks
// are looked for in a folder named by QV_PARKS_DIR, and the test is skipped when the folder is
// absent.
TEST(RealParkScenery, ShapesLieInsideTheMapAndTheirBuffers) {
    const std::filesystem::path dir(QV_PARKS_DIR);
    if (!std::filesystem::is_directory(dir))
        GTEST_SKIP() << "real parks folder " << dir << " is absent";
    // Counts the parks found, since each one may be missing separately.
    int parks = 0;
    for (const char* name : {"bpb.sv6", "gymnasiast1.sv6", "tile-element-tests.sv6"}) {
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
        SceneryBatches batches{env.NewGeometryBatch(), env.NewAlphaBatch(), env.NewInstanceBatch()};
        // The loader gives no models, so only shapes and trees are built from the park.
        BuildScenery(env, doc, false, batches, [](const std::string&) { return nullptr; });
        const CGeometryBatch& b = *batches.scenery;
        EXPECT_TRUE(b.IsFinished());
        std::vector<SceneVertex> vertices(b.m_vertexCount);
        // Without a buffer there is nothing to copy, and the batch is still checked below.
        if (b.m_vertexBuffer) {
            BYTE* data = nullptr;
            ASSERT_EQ(b.m_vertexBuffer->Lock(0, 0, &data, 0), D3D_OK);
            std::memcpy(vertices.data(), data, vertices.size() * sizeof(SceneVertex));
            b.m_vertexBuffer->Unlock();
        }
        // A tile is 16 units wide and m_maxX is the last tile index, so the edge lies one tile
        // further: an m_maxX of 99 gives 1600. The same limit serves for z, which takes the map as
        // square.
        const float limit = 16.0f * static_cast<float>(doc.m_maxX + 1);
        for (const SceneVertex& v : vertices) {
            // An assertion, so the first vertex that is not finite ends the test instead of
            // repeating the failure for each one after it.
            ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.position.z));
            ASSERT_TRUE(std::isfinite(v.normal.x) && std::isfinite(v.u) && std::isfinite(v.v));
            EXPECT_GE(v.position.x, 0.0f) << name;
            EXPECT_LE(v.position.x, limit) << name;
            EXPECT_GE(v.position.z, 0.0f) << name;
            EXPECT_LE(v.position.z, limit) << name;
        }
        for (const auto& g : b.m_groups) {
            const auto* group = dynamic_cast<const CIndexedPrimitiveGroup*>(g.get());
            ASSERT_NE(group, nullptr);
            // Each primitive of a list takes three indices, so the group's last index must lie
            // within the buffer.
            EXPECT_LE(group->m_start + 3 * group->m_primitiveCount, b.m_indexCount);
            // Drawing reads the vertices from m_minIndex up to m_minIndex + m_vertexCount, so that
            // whole range must exist.
            EXPECT_LE(group->m_minIndex + group->m_vertexCount, b.m_vertexCount);
        }
        // Each tree draws a strip of four vertices from its start, and all four must be in the
        // pool.
        for (const auto& g : batches.alpha->m_groups)
            EXPECT_LE(g->m_start + 4, batches.alpha->VertexPoolCount());
    }
    // With no park found the loop has checked nothing, so the test reports a skip instead of a
    // pass.
    if (parks == 0)
        GTEST_SKIP() << "no real parks found in " << dir;
}

}  // namespace
