/*
 * Checks how a mesh object loads an .x model, sorts its subsets by texture name and draws them,
 * using a device that records each draw with its state. The fixture builds a ten-subset car in
 * memory, offers it as a resource, and fills the environment's texture and material tables with
 * recognisable entries. The usual path is Create, RestoreDeviceObjects, a render call and
 * DestroyWithRoles, after which recorded draws and reference counts are compared with the tables.
 * Clear marks where the draws of interest begin.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "XFixtures.h"
#include "platform/gfx/DeviceState.h"
#include "platform/gfx/RecordingDevice.h"
#include "platform/win32/Resources.h"
#include "render/D3DEnvironment.h"
#include "render/MeshObject.h"

namespace {

namespace fs = std::filesystem;
using plat::gfx::RecordingDevice;

// Release returns the count left after undoing the AddRef, so the count is read without changing
// it. p must be a live object.
ULONG RefCount(IUnknown* p)
{
    p->AddRef();
    return p->Release();
}

TEST(MeshRoles, TextureNamesGiveRolesInTableOrderWithoutCase)
{
    struct Case {
        const char* name;
        uint32_t role;
        bool loads;
    };
    // body.bmp must match whole, so body.bmpx gets no role, while the wheel names match as
    // prefixes and the longer one wins: wheelrigh.bmp still counts as a plain wheel. Wheels have a
    // role and load their texture as well; an empty name does neither.
    const Case cases[] = {
        {"mat1", 0x10, false},        {"MAT2", 0x20, false},      {"Mat3", 0x30, false},
        {"mat4", 0x00, true},         {"Body.BMP", 0x04, false},  {"body.bmpx", 0x00, true},
        {"trim.bmp", 0x08, false},    {"wheelRight_2.bmp", 0x03, true},
        {"WHEELRIGHT", 0x03, true},   {"wheelrigh.bmp", 0x02, true}, {"wheels.bmp", 0x02, true},
        {"whee.bmp", 0x00, true},     {"rocks.dds", 0x00, true},  {"", 0x00, false},
    };
    for (const Case& c : cases) {
        const MeshRoleInfo info = ClassifyTextureName(c.name);
        EXPECT_EQ(info.role, c.role) << c.name;
        EXPECT_EQ(info.loadsTexture, c.loads) << c.name;
    }
    // A null name is accepted and counts as no role.
    EXPECT_EQ(ClassifyTextureName(nullptr).role, 0u);
}

// Subsets of the test car, one triangle each, in this order.
enum Subset { kMat1, kBody, kRightWheel, kWheel, kPlain, kBare, kMat2, kMat3, kTrim, kGlass, kSubsets };

class MeshObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name keep test processes running side by side out of each other's
        // folders.
        dir = fs::temp_directory_path() /
              ("qv_mesh_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        // One name and one alpha per subset, in the order of Subset; the two lists and the enum
        // must change together. The last entry repeats trim.bmp with alpha 0.5, a translucent
        // subset that still has the trim role.
        model = xfix::Strip({"Mat1", "Body.BMP", "wheelRight_2.bmp", "wheels.bmp", "tex.bmp", "", "mat2", "mat3",
                             "trim.bmp", "trim.bmp"},
                            {1, 1, 1, 1, 1, 1, 1, 1, 1, 0.5f});
        // The entry holds a raw pointer into model, so model must stay unchanged until TearDown
        // clears the table.
        table.push_back({plat::ResourceType::RcData, "car.x", reinterpret_cast<const uint8_t*>(model.data()),
                         model.size()});
        plat::SetResourceTable(table);

        device = RecordingDevice::Create(64, 48);
        ASSERT_NE(device, nullptr);
        env.Attach(device, nullptr);
        env.m_installDir = dir.string() + "/";
        // Textures the model names, already in the table so that no image needs decoding.
        for (const char* name : {"wheelRight_2.bmp", "wheels.bmp", "tex.bmp"}) {
            // CreateTexture hands over one reference, which passes to the table entry; that is why
            // the counts later read 1 with no mesh and 2 with one.
            TextureEntry entry;
            EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &entry.texture), D3D_OK);
            SetTextureName(entry, name);
            env.m_textures.push_back(entry);
        }
        for (int i = 0; i < 3; ++i)
            named[i] = env.m_textures[env.m_textures.size() - 3 + static_cast<size_t>(i)].texture;
        // Distinct table materials to recognise.
        for (int m : {20, 80, 90, 100, 120}) {
            // Red tells the entries apart: index 20 gives 0.1, 80 gives 0.4 and 120 gives 0.6.
            env.m_materials[static_cast<size_t>(m)].material.Diffuse = {m / 200.0f, 0.0f, 0.0f, 1.0f};
        }
        // Ties materials 20 and 120 to texture slots 3 and 4, so drawing with these colours also
        // brings in a texture.
        env.m_materials[20].textureSlot = 3;
        env.m_materials[120].textureSlot = 4;
        for (int slot : {3, 4})
            device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                  &env.m_textures[static_cast<size_t>(slot)].texture);
    }
    void TearDown() override
    {
        env.Destroy();
        plat::SetResourceTable({});
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void WriteFile(const std::string& name, const std::string& text)
    {
        // The temporary stream is flushed and closed at the end of the statement, so a following
        // Create reads the whole text. An existing file is replaced.
        std::ofstream(dir / name, std::ios::binary) << text;
    }

    // Starts a new stretch of draws to look at.
    void Clear()
    {
        device->ClearCalls();
        mark = device->Draws().size();
    }
    // The subset each draw since the last Clear drew (each subset is one triangle).
    std::vector<int> DrawnSubsets() const
    {
        // A triangle takes three indices, so startIndex 9 means subset 3. This holds only while
        // subset i is triangle i of the model.
        std::vector<int> out;
        for (size_t i = mark; i < device->Draws().size(); ++i)
            out.push_back(static_cast<int>(device->Draws()[i].request.startIndex / 3));
        return out;
    }
    // Looks for the first draw of the subset since mark. When there is none it records a failure
    // and returns the state of the first recorded draw just to have something to refer to, so at
    // least one draw must exist.
    const plat::gfx::DeviceState& StateOfDraw(int subset) const
    {
        for (size_t i = mark; i < device->Draws().size(); ++i)
            if (static_cast<int>(device->Draws()[i].request.startIndex / 3) == subset)
                return device->Draws()[i].state;
        ADD_FAILURE() << "subset " << subset << " not drawn";
        return device->Draws().front().state;
    }

    fs::path dir;
    std::string model;
    std::vector<plat::ResourceEntry> table;
    CD3DEnvironment env;
    RecordingDevice* device = nullptr;
    // Borrowed pointers to the right wheel, wheel and plain textures, in that order; the
    // environment's table holds the references.
    IDirect3DTexture8* named[3] = {};
    size_t mark = 0;
};

TEST_F(MeshObjectTest, CreateTakesRolesAmbientTexturesAndBounds)
{
    CMeshObject mesh;
    ASSERT_EQ(mesh.Create(&env, "car.x"), D3D_OK);
    ASSERT_EQ(mesh.m_dwNumMaterials, static_cast<DWORD>(kSubsets));
    const uint32_t roles[kSubsets] = {0x10, 0x04, 0x03, 0x02, 0, 0, 0x20, 0x30, 0x08, 0x08};
    for (int i = 0; i < kSubsets; ++i) {
        EXPECT_EQ(mesh.m_roles[static_cast<size_t>(i)], roles[i]) << i;
        EXPECT_FLOAT_EQ(mesh.m_materials[static_cast<size_t>(i)].Ambient.g,
                        mesh.m_materials[static_cast<size_t>(i)].Diffuse.g);
    }
    // Only the wheels and the plain textured subset load their textures, each with a reference.
    for (int i = 0; i < kSubsets; ++i) {
        IDirect3DTexture8* expected = i == kRightWheel ? named[0] : i == kWheel ? named[1] : i == kPlain ? named[2]
                                                                                                        : nullptr;
        EXPECT_EQ(mesh.m_textures[static_cast<size_t>(i)], expected) << i;
    }
    // One reference is the table's, the other the mesh's.
    EXPECT_EQ(RefCount(named[1]), 2u);
    // Triangle i has corners (2i,0,0), (2i+1,0,0) and (2i,1,0): the sphere holds them all.
    for (int i = 0; i < kSubsets; ++i)
        for (const auto& [x, y] : {std::pair{2 * i, 0}, std::pair{2 * i + 1, 0}, std::pair{2 * i, 1}}) {
            const float dx = x - mesh.m_sphereCentre.x, dy = y - mesh.m_sphereCentre.y;
            EXPECT_LE(std::sqrt(dx * dx + dy * dy + mesh.m_sphereCentre.z * mesh.m_sphereCentre.z),
                      mesh.m_sphereRadius + 1e-4f);
        }
    // The corner x values of triangle i average 2i + 1/3, and i averages 4.5 over ten triangles: 9
    // + 1/3.
    EXPECT_NEAR(mesh.m_sphereCentre.x, 9.0f + 1.0f / 3.0f, 1e-4f);  // the mean of the corners
    mesh.DestroyWithRoles();
    EXPECT_EQ(RefCount(named[1]), 1u);
}

// Walks the order the calls need: RestoreDeviceObjects fails before Create, and the render calls
// fail until both have run and again after InvalidateDeviceObjects, which drops the local mesh.
TEST_F(MeshObjectTest, NothingDrawsBeforeTheMeshIsLoadedAndRestored)
{
    CMeshObject mesh;
    EXPECT_EQ(mesh.RestoreDeviceObjects(device), E_FAIL);
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    EXPECT_EQ(mesh.Render(&env, 80, 90, 100), E_FAIL);
    ASSERT_EQ(mesh.Create(&env, "car.x"), D3D_OK);
    EXPECT_EQ(mesh.RenderWithColours(&env, 0.0f, 20, 120, nullptr, world), E_FAIL);
    ASSERT_EQ(mesh.RestoreDeviceObjects(device), D3D_OK);
    EXPECT_EQ(mesh.Render(&env, 80, 90, 100), D3D_OK);
    mesh.InvalidateDeviceObjects();
    EXPECT_EQ(mesh.m_pLocalMesh, nullptr);
    D3DMATERIAL8 body{}, trim{};
    EXPECT_EQ(mesh.RenderWithMaterials(&env, 0.0f, body, trim, nullptr, world), E_FAIL);
    mesh.DestroyWithRoles();
}

TEST_F(MeshObjectTest, SceneryColoursComeFromTheMaterialTable)
{
    CSceneryMesh mesh;
    ASSERT_EQ(mesh.Create(&env, "car.x"), D3D_OK);
    ASSERT_EQ(mesh.RestoreDeviceObjects(device), D3D_OK);
    Clear();
    ASSERT_EQ(mesh.Render(&env, 80, 90, 100), D3D_OK);
    EXPECT_EQ(DrawnSubsets().size(), static_cast<size_t>(kSubsets));
    EXPECT_FLOAT_EQ(StateOfDraw(kMat1).material.Diffuse.r, 80 / 200.0f);
    EXPECT_FLOAT_EQ(StateOfDraw(kMat2).material.Diffuse.r, 90 / 200.0f);
    EXPECT_FLOAT_EQ(StateOfDraw(kMat3).material.Diffuse.r, 100 / 200.0f);
    EXPECT_FLOAT_EQ(StateOfDraw(kBody).material.Diffuse.r, 0.5f);  // the model's own
    EXPECT_EQ(StateOfDraw(kPlain).textures[0], named[2]);
    EXPECT_EQ(StateOfDraw(kMat1).stageStates[0][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_MODULATE));

    // An index outside the table (a damaged park byte) leaves the last material in place.
    Clear();
    // 500 and -1 lie beyond either end of the table. The 0.4 and 0.45 checked below come from the
    // render before, so the mesh keeps its materials between calls.
    ASSERT_EQ(mesh.Render(&env, 500, -1, 100), D3D_OK);
    EXPECT_FLOAT_EQ(StateOfDraw(kMat1).material.Diffuse.r, 80 / 200.0f);
    EXPECT_FLOAT_EQ(StateOfDraw(kMat2).material.Diffuse.r, 90 / 200.0f);
    mesh.DestroyWithRoles();
}

TEST_F(MeshObjectTest, CarsDrawOpaqueSubsetsFirstWithBodyAndTrimMaterials)
{
    CMeshObject mesh;
    ASSERT_EQ(mesh.Create(&env, "car.x"), D3D_OK);
    ASSERT_EQ(mesh.RestoreDeviceObjects(device), D3D_OK);
    D3DMATERIAL8 body{}, trim{};
    // Green tells the source of a material: 0.2 is body, 0.8 is trim and 0.6 is the model's own.
    // Trim also colours the wheels.
    body.Diffuse = {0.1f, 0.2f, 0.3f, 1.0f};
    trim.Diffuse = {0.9f, 0.8f, 0.7f, 1.0f};
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 1.0f, 2.0f, 3.0f);
    Clear();
    ASSERT_EQ(mesh.RenderWithMaterials(&env, 0.0f, body, trim, nullptr, world), D3D_OK);
    // The translucent trim subset takes the opaque trim material before its alpha is tested, so
    // every subset is drawn in the first pass, in subset order.
    const std::vector<int> drawn = DrawnSubsets();
    ASSERT_EQ(drawn.size(), static_cast<size_t>(kSubsets));
    for (int i = 0; i < kSubsets; ++i)
        EXPECT_EQ(drawn[static_cast<size_t>(i)], i);
    EXPECT_FLOAT_EQ(StateOfDraw(kBody).material.Diffuse.g, 0.2f);
    EXPECT_FLOAT_EQ(StateOfDraw(kTrim).material.Diffuse.g, 0.8f);
    EXPECT_FLOAT_EQ(StateOfDraw(kWheel).material.Diffuse.g, 0.8f);
    EXPECT_FLOAT_EQ(StateOfDraw(kPlain).material.Diffuse.g, 0.6f);
    mesh.DestroyWithRoles();
}

TEST_F(MeshObjectTest, TranslucentSubsetsAreDrawnAfterEveryOpaqueOne)
{
    // Only car.x is in the resource table, so this model is found through the install folder. None
    // of its names has a role, so subset 1 keeps its alpha of 0.5 and is drawn last.
    WriteFile("glass.x", xfix::Strip({"", "", "tex.bmp"}, {1.0f, 0.5f, 1.0f}));
    CMeshObject mesh;
    ASSERT_EQ(mesh.Create(&env, "glass.x"), D3D_OK);
    ASSERT_EQ(mesh.RestoreDeviceObjects(device), D3D_OK);
    D3DMATERIAL8 body{}, trim{};
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    Clear();
    ASSERT_EQ(mesh.RenderWithMaterials(&env, 0.0f, body, trim, nullptr, world), D3D_OK);
    EXPECT_EQ(DrawnSubsets(), (std::vector<int>{0, 2, 1}));
    mesh.DestroyWithRoles();
}

TEST_F(MeshObjectTest, WheelsTurnByTextureTransformOrByWheelMatrix)
{
    CMeshObject mesh;
    ASSERT_EQ(mesh.Create(&env, "car.x"), D3D_OK);
    ASSERT_EQ(mesh.RestoreDeviceObjects(device), D3D_OK);
    D3DMATERIAL8 body{}, trim{};
    // Value-initialised materials have alpha 0; 1 keeps the body, trim and wheel subsets in the
    // opaque pass.
    trim.Diffuse.a = 1.0f;
    body.Diffuse.a = 1.0f;
    D3DXMATRIX world, wheel;
    D3DXMatrixTranslation(&world, 1.0f, 2.0f, 3.0f);
    D3DXMatrixRotationX(&wheel, 0.3f);
    const int tex0 = plat::gfx::TransformSlot(D3DTS_TEXTURE0);
    const int world0 = plat::gfx::TransformSlot(D3DTS_WORLD);

    // Angle 0, no wheel matrix: identity texture transform for each wheel, switched off after it.
    Clear();
    ASSERT_EQ(mesh.RenderWithMaterials(&env, 0.0f, body, trim, nullptr, world), D3D_OK);
    for (int s : {kWheel, kRightWheel}) {
        EXPECT_EQ(StateOfDraw(s).stageStates[0][D3DTSS_TEXTURETRANSFORMFLAGS], static_cast<DWORD>(D3DTTFF_COUNT2));
        EXPECT_FLOAT_EQ(StateOfDraw(s).transforms[tex0].m[1][1], 1.0f);
        EXPECT_FLOAT_EQ(StateOfDraw(s).transforms[tex0].m[1][2], 0.0f);
    }
    // The plain subset is drawn after the wheels, so a flag left on would show here.
    EXPECT_EQ(StateOfDraw(kPlain).stageStates[0][D3DTSS_TEXTURETRANSFORMFLAGS], static_cast<DWORD>(D3DTTFF_DISABLE));
    EXPECT_EQ(StateOfDraw(kTrim).stageStates[0][D3DTSS_TEXTURETRANSFORMFLAGS], static_cast<DWORD>(D3DTTFF_DISABLE));

    // A turned angle: the right wheel turns the other way.
    Clear();
    ASSERT_EQ(mesh.RenderWithMaterials(&env, 0.5f, body, trim, nullptr, world), D3D_OK);
    EXPECT_NEAR(StateOfDraw(kWheel).transforms[tex0].m[1][2], std::sin(0.5f), 1e-6f);
    EXPECT_NEAR(StateOfDraw(kRightWheel).transforms[tex0].m[1][2], -std::sin(0.5f), 1e-6f);

    // With a wheel matrix the wheels draw at wheel x world, everything else at world.
    Clear();
    ASSERT_EQ(mesh.RenderWithMaterials(&env, 0.5f, body, trim, &wheel, world), D3D_OK);
    D3DXMATRIX expected;
    // Direct3D uses row vectors, so wheel x world turns the wheel about its own origin first and
    // then moves it with the car.
    D3DXMatrixMultiply(&expected, &wheel, &world);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(StateOfDraw(kWheel).transforms[world0].m[r][c], expected.m[r][c]);
    // Row 3 holds the translation, so z is 3; a leftover wheel rotation would make m[1][1]
    // cos(0.3), about 0.955.
    EXPECT_FLOAT_EQ(StateOfDraw(kPlain).transforms[world0].m[3][2], 3.0f);
    EXPECT_FLOAT_EQ(StateOfDraw(kPlain).transforms[world0].m[1][1], 1.0f);
    // Given a wheel matrix, the 0.5 angle is not used: the texture transform stays off.
    EXPECT_EQ(StateOfDraw(kWheel).stageStates[0][D3DTSS_TEXTURETRANSFORMFLAGS], static_cast<DWORD>(D3DTTFF_DISABLE));
    mesh.DestroyWithRoles();
}

TEST_F(MeshObjectTest, ColoursBorrowTableTexturesAndDestroyGivesEveryReferenceBack)
{
    IDirect3DTexture8* bodyTexture = env.m_textures[3].texture;
    IDirect3DTexture8* trimTexture = env.m_textures[4].texture;
    // Taken before the mesh exists, as the figure to return to after destruction.
    const ULONG bodyRefs = RefCount(bodyTexture);
    {
        CMeshObject mesh;
        ASSERT_EQ(mesh.Create(&env, "car.x"), D3D_OK);
        ASSERT_EQ(mesh.RestoreDeviceObjects(device), D3D_OK);
        D3DXMATRIX world;
        D3DXMatrixIdentity(&world);
        Clear();
        ASSERT_EQ(mesh.RenderWithColours(&env, 0.0f, 20, 120, nullptr, world), D3D_OK);
        EXPECT_FLOAT_EQ(StateOfDraw(kBody).material.Diffuse.r, 20 / 200.0f);
        EXPECT_EQ(StateOfDraw(kBody).textures[0], bodyTexture);
        EXPECT_FLOAT_EQ(StateOfDraw(kTrim).material.Diffuse.r, 120 / 200.0f);
        // The wheels draw with the trim material's texture in place of their own, while the plain
        // subset keeps what it loaded.
        EXPECT_EQ(StateOfDraw(kWheel).textures[0], trimTexture);
        EXPECT_EQ(StateOfDraw(kPlain).textures[0], named[2]);
        EXPECT_EQ(StateOfDraw(kBody).stageStates[0][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_MODULATE));
        mesh.DestroyWithRoles();
    }
    Clear();  // the log holds no references, but keep it short
    EXPECT_EQ(RefCount(bodyTexture), bodyRefs);
    // The wheel textures the mesh took itself are given back although drawing replaced them.
    EXPECT_EQ(RefCount(named[0]), 1u);
    EXPECT_EQ(RefCount(named[1]), 1u);
    EXPECT_EQ(RefCount(named[2]), 1u);
}

TEST_F(MeshObjectTest, AFileUnderTheInstallFolderOverridesTheResource)
{
    // One subset here against ten in the resource, so the material count tells which source was
    // loaded.
    WriteFile("car.x", xfix::Strip({"tex.bmp"}, {1.0f}));
    CMeshObject mesh;
    ASSERT_EQ(mesh.Create(&env, "car.x"), D3D_OK);
    EXPECT_EQ(mesh.m_dwNumMaterials, 1u);
    mesh.DestroyWithRoles();

    // A damaged file falls back to the resource.
    WriteFile("car.x", "xof 0303txt 0032\nMesh { 3; ");
    ASSERT_EQ(mesh.Create(&env, "car.x"), D3D_OK);
    EXPECT_EQ(mesh.m_dwNumMaterials, static_cast<DWORD>(kSubsets));
    mesh.DestroyWithRoles();

    // Found nowhere: the loader's error, and the mesh stays empty.
    EXPECT_TRUE(FAILED(mesh.Create(&env, "missing.x")));
    // A failed Create leaves nothing half loaded: no mesh, a material count of 0, and
    // RestoreDeviceObjects refuses as it does before a first load.
    EXPECT_EQ(mesh.m_pSysMemMesh, nullptr);
    EXPECT_EQ(mesh.m_dwNumMaterials, 0u);
    EXPECT_EQ(mesh.RestoreDeviceObjects(device), E_FAIL);
}

// A device error inside a render call must come back to the caller unchanged, and the texture
// transform must be off afterwards so that later drawing is not affected.
TEST_F(MeshObjectTest, AFailedDrawIsReportedAndTheWheelStatesAreRestored)
{
    CMeshObject mesh;
    ASSERT_EQ(mesh.Create(&env, "car.x"), D3D_OK);
    ASSERT_EQ(mesh.RestoreDeviceObjects(device), D3D_OK);
    D3DMATERIAL8 body{}, trim{};
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    // Subset 2 is the first wheel to draw.
    device->FailCalls("DrawIndexedPrimitive", D3DERR_INVALIDCALL, 1, 2);
    EXPECT_EQ(mesh.RenderWithMaterials(&env, 0.5f, body, trim, nullptr, world), D3DERR_INVALIDCALL);
    // Starts at a value the query must overwrite, so the check cannot pass by chance.
    DWORD flags = 99;
    device->GetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, &flags);
    EXPECT_EQ(flags, static_cast<DWORD>(D3DTTFF_DISABLE));
    device->FailCalls("DrawIndexedPrimitive", D3DERR_INVALIDCALL, 1, 0);
    EXPECT_EQ(mesh.Render(&env, 80, 90, 100), D3DERR_INVALIDCALL);
    mesh.DestroyWithRoles();
}

}  // namespace
