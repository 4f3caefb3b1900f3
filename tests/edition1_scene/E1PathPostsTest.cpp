// The posts, decks and rails of the first edition's footpaths, built through its scene object's
// footpath step on small written first-game parks: where a path finds its ground, which tiles
// keep a deck or rails on the ground, and the rows and rail images of queues and styles.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "E1SceneFixture.h"
#include "edition1/render/E1RenderTables.h"
#include "edition1/scene/E1Scene.h"
#include "render/AlphaBatch.h"
#include "render/PrimitiveGroup.h"
#include "scene/PathSupports.h"

namespace {

constexpr int kC = 30, kR = 40;

// A footpath of this type (0 a queue), style and connections, `slope` in its low bits.
fixture::Element PathOf(int stored, int type, int style, int edges, int slope = 0)
{
    fixture::Element e = fixture::Path(stored, type, slope, edges);
    e.b[1] = static_cast<uint8_t>(e.b[1] | (style << 5));
    return e;
}

// What lies under the path: its top (byte 3) set apart from its base.
fixture::Element Under(fixture::Element e, int top)
{
    e.b[3] = static_cast<uint8_t>(top);
    return e;
}

// The image a texture slot in the program's numbering stands for in this edition.
std::string ImageOf(int programSlot)
{
    const int slot = E1RenderTables::TextureSlotFromProgram(programSlot);
    for (const TextureDesc& d : E1RenderTables::TextureDescs())
        if (d.slot == slot && d.name)
            return d.name;
    return {};
}

class E1PathPosts : public e1scenetest::SceneTest {
protected:
    const CPathSupports* Build(const std::vector<fixture::Element>& tile)
    {
        fixture::TileMap map(128, 128, 8);
        map.At(kC, kR) = tile;
        if (!e1scenetest::Open(doc, map))
            return nullptr;
        e1scene::E1SceneInput in;
        in.doc = &doc;
        in.environment = &env;
        in.paths = env.NewE1GeometryBatch();
        in.pathTunnels = env.NewE1GeometryBatch();
        in.pathPosts = [this](int, int, const MapElement&, bool raised) { given.push_back(raised); };
        scene.BuildPaths(in);
        return scene.PathSupports();
    }

    e1scene::CE1Scene scene;
    std::vector<bool> given;
};

// The deck's triangles: the box batch's records that are not a column's rebased pattern.
uint32_t DeckTriangles(const CPathSupports& s, std::vector<const CE1DrawRecord*>* decks = nullptr)
{
    uint32_t n = 0;
    const auto* box = dynamic_cast<const CE1GeometryBatch*>(s.m_boxBatch);
    if (!box)
        return 0;
    for (const auto& r : box->Records())
        if (!r->Is(CE1DrawRecord::kIndexed)) {
            n += r->primitiveCount;
            if (decks)
                decks->push_back(r.get());
        }
    return n;
}

TEST_F(E1PathPosts, GroundDeckAndRailsFollowTheTilesOwnRules)
{
    // Surface(8) has its top at 10: world 20. A path at stored 10 stands exactly on it.
    struct Case {
        const char* name;
        std::vector<fixture::Element> tile;
        int supports, deckTriangles, rails;
        int railRow;              // this edition's row of every rail
        const char* railImage;    // of every rail
    };
    const Case cases[] = {
        {"ground at the path's height: no supports", {fixture::Surface(8), PathOf(10, 1, 1, 0)}, 0, 0, 0, 0, ""},
        {"ground at the path's height, sloped: deck and rails stay", {fixture::Surface(8), PathOf(10, 1, 1, 1 | 4, 5)},
         0, 12, 2, 71, "steelrail"},
        {"ground two units below: raised", {Under(fixture::Surface(8), 9), PathOf(10, 1, 1, 0)}, 2, 12, 4, 71,
         "steelrail"},
        {"queue on the ground joined on two opposite sides", {fixture::Surface(10), PathOf(10, 0, 0, 1 | 4)}, 0, 0, 2,
         65, "pathrail"},
        {"isolated queue on the ground", {fixture::Surface(10), PathOf(10, 0, 0, 0)}, 0, 0, 0, 0, ""},
        {"raised tile of style 2", {fixture::Surface(8), PathOf(20, 1, 2, 2)}, 2, 12, 3, 70, "towerrail"},
        {"raised tile of style 3", {fixture::Surface(8), PathOf(20, 1, 3, 2 | 8)}, 2, 12, 2, 72, "skinnyrail"},
        {"raised queue of style 0: queue rails", {fixture::Surface(8), PathOf(20, 0, 0, 2 | 8)}, 1, 12, 2, 65,
         "pathrail"},
        {"raised over a wall: the ground is what the wall stands on",
         {fixture::Surface(8), fixture::Wall(10, 1), PathOf(20, 1, 1, 1 | 2 | 4 | 8)}, 2, 12, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        given.clear();
        const CPathSupports* s = Build(c.tile);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(given.size(), 1u) << "the tile is given to the supports once";
        EXPECT_EQ(s->m_supports, c.supports);
        EXPECT_EQ(DeckTriangles(*s), static_cast<uint32_t>(c.deckTriangles));
        EXPECT_EQ(s->m_rails, c.rails);
        int rails = 0;
        for (const auto& q : s->m_quads) {
            if (ImageOf(q->texture).find("rail") == std::string::npos)
                continue;  // a post's or block's own faces
            ++rails;
            EXPECT_EQ(E1RenderTables::MaterialFromProgram(q->material), c.railRow);
            EXPECT_EQ(ImageOf(q->texture), c.railImage);
        }
        EXPECT_EQ(rails, c.rails);
    }
}

TEST_F(E1PathPosts, TheDeckStandsFromTheSurfaceDownAndEachFaceHasItsOwnNormal)
{
    // A raised sloped tile rising towards +z (slope 5), style 1 (material 71).
    const CPathSupports* s = Build({fixture::Surface(8), PathOf(20, 1, 1, 1 | 4, 5)});
    ASSERT_NE(s, nullptr);
    std::vector<const CE1DrawRecord*> decks;
    ASSERT_EQ(DeckTriangles(*s, &decks), 12u);
    ASSERT_EQ(decks.size(), 1u);
    const CE1DrawRecord& d = *decks[0];
    EXPECT_TRUE(d.IsList());
    EXPECT_EQ(d.material, 71u);
    const auto v = e1scenetest::Vertices(*s->m_boxBatch);
    ASSERT_LE(d.start + 36, v.size());
    float low = 1e9f, high = -1e9f;
    for (uint32_t t = 0; t < 12; ++t) {
        const SceneVertex* f = &v[d.start + 3 * t];
        D3DXVECTOR3 ab = f[1].position - f[0].position, ac = f[2].position - f[0].position, n;
        D3DXVec3Cross(&n, &ab, &ac);
        D3DXVec3Normalize(&n, &n);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(f[k].normal.x, n.x, 1e-5f) << t;
            EXPECT_NEAR(f[k].normal.y, n.y, 1e-5f) << t;
            EXPECT_NEAR(f[k].normal.z, n.z, 1e-5f) << t;
            low = std::min(low, f[k].position.y);
            high = std::max(high, f[k].position.y);
        }
    }
    // From the path's surface at 40 down by one, the high side 8 higher.
    EXPECT_EQ(low, 39.0f);
    EXPECT_EQ(high, 48.0f);
}

}  // namespace
