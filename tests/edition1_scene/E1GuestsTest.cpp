// The park's guests as the first edition's scene build places them from the guest records of a
// written park: which records show a figure, which figure, and where it stands and faces.
#include <string>

#include "E1SceneFixture.h"
#include "edition1/scene/E1Peeps.h"
#include "render/MatrixHelpers.h"
#include "render/MeshObject.h"

using e1scene::CE1Peeps;
using fixture::Sv4Guest;

namespace {

enum class Shown { None, Peep, Balloon };

// Models that stand for the two figures: the test tells them apart by their names.
struct Loader {
    bool peep = true, balloon = true;
    std::unique_ptr<CMeshObject> operator()(const std::string& name) const
    {
        if ((name == "peep.x" && peep) || (name == "peepballoon.x" && balloon))
            return std::make_unique<CMeshObject>(name.c_str());
        return nullptr;
    }
};

Sv4Guest Guest(int state, int mesh, int direction = 0)
{
    Sv4Guest g;
    g.x = 1000;
    g.y = 1200;
    g.z = 96;
    g.state = state;
    g.mesh = mesh;
    g.direction = direction;
    return g;
}

class Guests : public e1scenetest::SceneTest {};

TEST_F(Guests, RecordsShowAFigureByKindStateMeshAndPlace)
{
    struct Case {
        std::string what;
        Sv4Guest guest;
        Shown shown;
    };
    std::vector<Case> cases;
    for (int state : {0, 1, 2, 5, 6, 8, 10, 13, 14, 15, 17})
        cases.push_back({"shown state " + std::to_string(state), Guest(state, 0), Shown::Peep});
    for (int state : {3, 4, 7, 9, 11, 12, 16, 18, 19, 255})
        cases.push_back({"skipped state " + std::to_string(state), Guest(state, 0), Shown::None});
    for (int mesh : {17, 19, 21, 30})
        cases.push_back({"plain selector " + std::to_string(mesh), Guest(0, mesh), Shown::Peep});
    cases.push_back({"balloon selector 16", Guest(0, 16), Shown::Balloon});
    for (int mesh : {1, 15, 20, 31, 255})
        cases.push_back({"skipped selector " + std::to_string(mesh), Guest(0, mesh), Shown::None});
    for (int direction : {0, 7, 8, 15, 16, 23, 24, 31})
        cases.push_back({"direction " + std::to_string(direction), Guest(0, 0, direction), Shown::Peep});
    cases.push_back({"direction out of range", Guest(0, 0, 32), Shown::None});
    cases.push_back({"direction 255", Guest(0, 0, 255), Shown::None});
    Sv4Guest g = Guest(0, 0);
    g.kind = 0;
    cases.push_back({"not a guest", g, Shown::None});
    g = Guest(0, 0);
    g.kind = 2;
    cases.push_back({"staff", g, Shown::None});
    g = Guest(0, 0);
    g.outside = 1;
    cases.push_back({"outside the park", g, Shown::None});
    g = Guest(0, 0);
    g.x = 0x8000;
    cases.push_back({"off the map in x", g, Shown::None});
    g = Guest(0, 0);
    g.y = 4096;
    cases.push_back({"off the map in y", g, Shown::None});
    g = Guest(0, 0);
    g.x = 4095;
    g.y = 17;
    g.z = 0;
    cases.push_back({"last column of the map", g, Shown::Peep});

    std::vector<Sv4Guest> records;
    for (const Case& c : cases)
        records.push_back(c.guest);
    ASSERT_TRUE(e1scenetest::Open(doc, fixture::TileMap(128, 128, 8), records));

    CE1Peeps peeps;
    peeps.BuildPeeps(doc, false, Loader{});
    const auto& instances = peeps.Instances();
    size_t next = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.shown == Shown::None)
            continue;
        ASSERT_LT(next, instances.size());
        const e1scene::PeepInstance& p = instances[next++];
        ASSERT_NE(p.mesh, nullptr);
        EXPECT_EQ(p.mesh->Name(), c.shown == Shown::Balloon ? "peepballoon.x" : "peep.x");
        // Turned by the quarter its direction lies in, standing at half its game position.
        const D3DXMATRIX& turn = *DirectionMatrix(c.guest.direction >> 3);
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                EXPECT_FLOAT_EQ(p.world.m[r][k], turn.m[r][k]) << r << "," << k;
        EXPECT_FLOAT_EQ(p.world._41, 0.5f * static_cast<float>(c.guest.x));
        EXPECT_FLOAT_EQ(p.world._42, 0.5f * static_cast<float>(c.guest.z));
        EXPECT_FLOAT_EQ(p.world._43, 0.5f * static_cast<float>(c.guest.y));
        EXPECT_FLOAT_EQ(p.world._44, 1.0f);
    }
    EXPECT_EQ(instances.size(), next) << "every other record shows nothing";
}

TEST_F(Guests, HidePeopleAndMissingModels)
{
    ASSERT_TRUE(e1scenetest::Open(doc, fixture::TileMap(128, 128, 8), {Guest(0, 0), Guest(0, 16)}));
    CE1Peeps peeps;
    peeps.BuildPeeps(doc, false, Loader{});
    ASSERT_EQ(peeps.Instances().size(), 2u);

    // A new build starts from an empty list; with Hide People it stays empty.
    peeps.BuildPeeps(doc, true, Loader{});
    EXPECT_TRUE(peeps.Instances().empty());

    // Without the balloon model the balloon guest is drawn as the plain figure.
    peeps.BuildPeeps(doc, false, Loader{true, false});
    ASSERT_EQ(peeps.Instances().size(), 2u);
    EXPECT_EQ(peeps.Instances()[1].mesh, peeps.Instances()[0].mesh);
    EXPECT_EQ(peeps.Instances()[1].mesh->Name(), "peep.x");

    // Without either model the guests have no figure and drawing them sends nothing.
    peeps.BuildPeeps(doc, false, Loader{false, false});
    ASSERT_EQ(peeps.Instances().size(), 2u);
    EXPECT_EQ(peeps.Instances()[0].mesh, nullptr);
    device->ClearCalls();
    EXPECT_EQ(peeps.Draw(env), D3D_OK);
    EXPECT_TRUE(device->Draws().empty());
}

TEST_F(Guests, ThePlacedFiguresAreDrawnWithTheGuestColoursFromTheResources)
{
    // Two guests in front of the camera, one far behind it.
    Sv4Guest behind = Guest(0, 0);
    behind.y = 0;
    ASSERT_TRUE(e1scenetest::Open(doc, fixture::TileMap(128, 128, 8), {Guest(0, 0), Guest(0, 16), behind}));
    CE1Peeps peeps;
    peeps.BuildPeeps(doc, false, env);
    ASSERT_EQ(peeps.Instances().size(), 3u);
    ASSERT_NE(peeps.Instances()[0].mesh, nullptr) << "peep.x is one of the program's resources";
    ASSERT_NE(peeps.Instances()[1].mesh, nullptr) << "peepballoon.x is one of the program's resources";
    EXPECT_NE(peeps.Instances()[1].mesh, peeps.Instances()[0].mesh);
    EXPECT_GT(peeps.Instances()[1].mesh->m_sphereRadius, peeps.Instances()[0].mesh->m_sphereRadius)
        << "the balloon rises above the figure";

    // The camera at (500, 60, 400) looking along +z.
    const D3DXVECTOR3 eye(500, 60, 400), at(500, 60, 700), up(0, 1, 0);
    D3DXMatrixLookAtLH(&env.m_view, &eye, &at, &up);
    D3DXMatrixIdentity(&env.m_world);
    env.m_eye = eye;
    env.SetProjection(64, 48);
    device->ClearCalls();
    ASSERT_EQ(peeps.Draw(env), D3D_OK);
    // Each subset of the two visible figures is one draw, none of the one behind: body, trim and
    // skin of the plain figure, those and the balloon and its string of the other.
    const auto& draws = device->Draws();
    EXPECT_EQ(draws.size(), 3u + 5u);
    int bodyDraws = 0;
    for (size_t i = 0; i < draws.size(); ++i) {
        const auto& d = draws[i];
        // Each figure is drawn where it stands.
        const D3DXMATRIX& placed = peeps.Instances()[i < 3 ? 0 : 1].world;
        const D3DMATRIX& world = d.state.transforms[static_cast<size_t>(plat::gfx::TransformSlot(D3DTS_WORLD))];
        EXPECT_EQ(std::memcmp(&world, &placed, sizeof(D3DMATRIX)), 0) << "draw " << i;
        const D3DMATERIAL8& m = d.state.material;
        const D3DMATERIAL8& body = env.m_materials[e1scene::kGuestBodyMaterial].material;
        if (std::memcmp(&m.Diffuse, &body.Diffuse, sizeof(m.Diffuse)) == 0)
            ++bodyDraws;
    }
    EXPECT_EQ(bodyDraws, 2) << "one body subset per figure";
    // Afterwards the world transform is the environment's again.
    D3DMATRIX world{};
    ASSERT_EQ(device->GetTransform(D3DTS_WORLD, &world), D3D_OK);
    EXPECT_EQ(std::memcmp(&world, &env.m_world, sizeof(D3DMATRIX)), 0);
}

}  // namespace
