// The whole park scene of the real park converted to a first-game park, built as the first
// edition's ride view builds it with both its coasters ridden: every part has content, every
// vertex is a finite point on the map, and every tree stands on a tile whose first small-scenery
// item is a tree.
#include <cmath>
#include <filesystem>

#include "E1SceneFixture.h"
#include "edition1/scene/E1Scene.h"
#include "park/MapElement.h"

namespace {

class E1RealParkScene : public e1scenetest::SceneTest {};

TEST_F(E1RealParkScene, TheConvertedParkBuildsEveryPartOfItsScene)
{
    const std::filesystem::path park = std::filesystem::path(QV_PARKS_DIR) / "bpb-first-game.sv4";
    if (!std::filesystem::exists(park))
        GTEST_SKIP() << park << " is absent; skipping the real park's scene";
    {
        fixture::ScriptedMessageBoxes boxes;
        ASSERT_TRUE(doc.OnOpenDocument(park.string()));
    }
    ASSERT_EQ(doc.m_circuits.size(), 2u);

    e1scene::E1SceneInput in;
    in.doc = &doc;
    in.environment = &env;
    in.selected = [](int ride) { return ride == 26 || ride == 101; };
    CE1GeometryBatch* edges = env.NewE1GeometryBatch();
    CE1GeometryBatch* ground = env.NewE1GeometryBatch();
    CE1GeometryBatch* water = env.NewE1GeometryBatch();
    CE1GeometryBatch* paths = env.NewE1GeometryBatch();
    CE1GeometryBatch* tunnels = env.NewE1GeometryBatch();
    CE1AlphaBatch* alpha = env.NewE1AlphaBatch();
    in.edges = edges;
    in.ground = ground;
    in.water = water;
    in.paths = paths;
    in.pathTunnels = tunnels;
    in.alpha = alpha;
    int posts = 0;
    in.pathPosts = [&](int, int, const MapElement&, bool) { ++posts; };
    e1scene::CE1Scene scene;
    scene.Build(in);
    ASSERT_TRUE(alpha->Commit("AlphaMesh", false));

    const struct {
        const char* name;
        CE1GeometryBatch* batch;
    } parts[] = {{"Edges", edges}, {"Ground", ground}, {"Water", water}, {"Paths", paths}, {"AlphaMesh", alpha}};
    for (const auto& part : parts) {
        SCOPED_TRACE(part.name);
        EXPECT_FALSE(part.batch->Records().empty());
        EXPECT_TRUE(part.batch->IsFinished());
        const auto vertices = e1scenetest::Vertices(*part.batch);
        EXPECT_FALSE(vertices.empty());
        if (part.batch == alpha)
            continue;  // tree quads are local to their billboard positions
        for (const SceneVertex& v : vertices) {
            ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.position.z));
            ASSERT_TRUE(std::isfinite(v.normal.x) && std::isfinite(v.normal.y) && std::isfinite(v.normal.z));
            EXPECT_GE(v.position.x, 0.0f);
            EXPECT_LE(v.position.x, 2048.0f);
            EXPECT_GE(v.position.z, 0.0f);
            EXPECT_LE(v.position.z, 2048.0f);
        }
    }
    EXPECT_GT(posts, 0) << "its queue lines ask for rails";

    // Each tree on its tile's first small-scenery item.
    for (const auto& r : alpha->Records()) {
        const int x = static_cast<int>(r->billboardPosition.x) / 16, y = static_cast<int>(r->billboardPosition.z) / 16;
        ASSERT_GE(x, 1);
        ASSERT_LE(x, 126);
        ASSERT_GE(y, 1);
        ASSERT_LE(y, 126);
        const MapElement* e = doc.m_tileRows[static_cast<size_t>(y)][static_cast<size_t>(x)];
        while (e->GetType() != MapElement::TYPE_SCENERY && !e->IsLast())
            ++e;
        ASSERT_EQ(e->GetType(), MapElement::TYPE_SCENERY);
        EXPECT_EQ(static_cast<int>(r->material), e1scene::TreeMaterial(e->GetSceneryObject()));
        EXPECT_EQ(r->billboardPosition.y, 2.0f * static_cast<float>(e->GetBaseHeight()));
    }
    // The park was converted without its guests.
    EXPECT_TRUE(scene.Peeps().Instances().empty());
}

}  // namespace
