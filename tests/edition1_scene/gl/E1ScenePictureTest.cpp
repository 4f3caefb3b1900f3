// The first edition's park scene drawn on the headless OpenGL device the way its frame draws it:
// ground and cliff faces, then the guests, then the transparent pass with the trees. A guest and a
// tree stand in view; a cliff face is cut open where a ridden ride's tunnel leaves the ground.
// With QV_PICTURE_DIR set, the pictures are saved there as bitmaps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "edition1/E1Doc.h"
#include "edition1/render/E1Environment.h"
#include "edition1/render/E1GeometryBatch.h"
#include "edition1/scene/E1Scene.h"
#include "platform/gfx/BaseDevice.h"
#include "platform/gfx/D3DXTex.h"
#include "platform/gfx/PresentTarget.h"
#include "platform/gfx/gl/GlDirect3D.h"
#include "render/D3DDeviceSetup.h"
#include "render/AlphaBatch.h"
#include "render/MeshObject.h"
#include "scene/PathSupports.h"
#include "tests/park/TempFile.h"
#include "tests/support/ParkWriter.h"
#include "tests/support/ScriptedMessageBox.h"

namespace {

// The software rasteriser everywhere, so pixel values do not depend on the machine's GPU.
const bool kSoftware = [] {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    return true;
}();

constexpr UINT kWidth = 160, kHeight = 120;
constexpr D3DCOLOR kClear = 0xFFFF00FFu;  // magenta: nothing in the scene has it

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

// Tile (20, 20) raised to 32 over ground at 8, the tile in front of it at 6, a ride's tunnel
// opening at 16 on the raised tile's +z edge; a tree on tile (22, 28) and a guest on tile (19, 28);
// a lone footpath of style 1 raised to 20 on tile (26, 28).
bool OpenPark(CE1Doc& doc)
{
    fixture::TileMap map(128, 128, 8);
    map.At(20, 20) = {fixture::Surface(32)};
    map.At(20, 21) = {fixture::Surface(6)};
    map.At(22, 28) = {fixture::Surface(8), fixture::SmallScenery(8, 19)};
    fixture::Element raised = fixture::Path(20, 1, 0, 0);
    raised.b[1] = static_cast<uint8_t>(raised.b[1] | 1 << 5);
    map.At(26, 28) = {fixture::Surface(8), raised};
    fixture::Bytes image = fixture::Sv4Image();
    fixture::PutSv4Map(image, map);
    fixture::Sv4Guest guest;
    guest.x = 19 * 32 + 16;
    guest.y = 28 * 32 + 16;
    guest.z = 8 * 4;
    guest.direction = 16;  // facing the camera
    fixture::PutSv4Guest(image, 0, guest);
    TempFile file("picture.sv4", fixture::WriteSv4(image, {}));
    fixture::ScriptedMessageBoxes boxes;
    if (!doc.OnOpenDocument(file.Path()))
        return false;
    doc.m_tileOpenings[CTileOpeningMap::Key(20, 20)].AddOpening(1, 16, 3);
    return true;
}

class E1ScenePicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)kSoftware;
        std::string why;
        d3d = plat::gfx::GlDirect3D::CreateHeadless(&why);
        if (!d3d)
            GTEST_SKIP() << "no headless OpenGL: " << why;
        request.windowed = true;
        request.mainWindowRect = {10, 10, 500, 400};
        request.width = kWidth;
        request.height = kHeight;
        request.viewWindow = &target;
        ASSERT_TRUE(OpenPark(doc));
        ASSERT_EQ(env.CreateDevice(d3d, request, nullptr, setup), D3D_OK);
    }
    void TearDown() override
    {
        scene.Release();
        if (setup.cursorMove)
            setup.cursorMove->Release();
        if (setup.cursorRoll)
            setup.cursorRoll->Release();
        env.Destroy();
        if (d3d)
            d3d->Release();
    }
    IDirect3DDevice8* Device() const { return env.m_device; }

    // The scene build for the rides that `ridden` selects, as the view runs it.
    void Build(bool ridden, bool hidePeople, bool hidePaths = false)
    {
        e1scene::E1SceneInput in;
        in.doc = &doc;
        in.environment = &env;
        in.selected = [ridden](int r) { return ridden && r == 3; };
        in.hidePeople = hidePeople;
        in.hidePaths = hidePaths;
        in.edges = edges = env.NewE1GeometryBatch();
        in.ground = ground = env.NewE1GeometryBatch();
        in.water = env.NewE1GeometryBatch();
        in.paths = paths = env.NewE1GeometryBatch();
        in.pathTunnels = env.NewE1GeometryBatch();
        in.alpha = alpha = env.NewE1AlphaBatch();
        scene.Build(in);
        ASSERT_TRUE(alpha->Commit("AlphaMesh", false));
    }

    void Look(const D3DXVECTOR3& eye, const D3DXVECTOR3& at)
    {
        const D3DXVECTOR3 up(0, 1, 0);
        D3DXMatrixLookAtLH(&env.m_view, &eye, &at, &up);
        D3DXMatrixIdentity(&env.m_world);
        env.m_worldView = env.m_view;
        env.m_eye = eye;
        D3DXVECTOR3 d = at - eye;
        D3DXVec3Normalize(&d, &d);
        env.m_viewDirection = d;
        env.m_eyePlane = D3DXPLANE(d.x, d.y, d.z, -(d.x * eye.x + d.y * eye.y + d.z * eye.z));
        env.SetProjection(static_cast<float>(kWidth), static_cast<float>(kHeight));
        Device()->SetTransform(D3DTS_VIEW, &env.m_view);
        Device()->SetTransform(D3DTS_WORLD, &env.m_world);
        Device()->SetTransform(D3DTS_PROJECTION, &env.m_projection);
        // Billboards turned to face this camera: the view's rotation undone.
        billboard = env.m_view;
        billboard._41 = billboard._42 = billboard._43 = 0.0f;
        D3DXMatrixTranspose(&billboard, &billboard);
        alpha->m_billboardMatrix = &billboard;
    }

    // One frame as the ride view draws it, then the picture read back (and saved when asked).
    // With `withPaths` the footpaths and their supports are drawn as well, the rails with the
    // transparent faces.
    void Frame(const std::string& name, bool withPaths = false)
    {
        FrameStates();
        Device()->BeginScene();
        Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
        ASSERT_EQ(ground->Draw(), D3D_OK);
        ASSERT_EQ(edges->Draw(), D3D_OK);
        if (withPaths)
            scene.DrawPaths(paths);
        ASSERT_EQ(scene.DrawPeeps(env), D3D_OK);
        if (withPaths) {
            env.ResetRenderStateCache();
            ASSERT_EQ(scene.DrawPathRails(), D3D_OK);
            env.ResetRenderStateCache();
        }
        ASSERT_EQ(alpha->DrawSorted(), D3D_OK);
        Device()->EndScene();
        ASSERT_EQ(Device()->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        auto* base = dynamic_cast<plat::gfx::BaseDevice*>(Device());
        ASSERT_NE(base, nullptr);
        ASSERT_TRUE(base->ReadBackBuffer(pixels));
        if (const char* dir = std::getenv("QV_PICTURE_DIR")) {
            IDirect3DSurface8* back = nullptr;
            Device()->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
            const std::string file = std::string(dir) + "/" + name + ".bmp";
            EXPECT_EQ(D3DXSaveSurfaceToFile(file.c_str(), D3DXIFF_BMP, back, nullptr, nullptr), D3D_OK);
            if (back)
                back->Release();
        }
    }

    // The states the ride view's frame sets before it draws.
    void FrameStates()
    {
        IDirect3DDevice8* d = Device();
        d->SetRenderState(D3DRS_ZENABLE, TRUE);
        d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        d->SetRenderState(D3DRS_LIGHTING, TRUE);
        d->SetRenderState(D3DRS_AMBIENT, 0xC0C0C0C0u);
        d->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
        d->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        env.ResetRenderStateCache();
    }

    Rgb Pixel(UINT x, UINT y) const
    {
        const uint8_t* p = &pixels.at((size_t(y) * kWidth + x) * 4);
        return Rgb{p[2], p[1], p[0]};
    }
    static bool IsClear(const Rgb& p) { return p.r > 250 && p.g < 5 && p.b > 250; }

    // The pixels in which two pictures differ, and the box around them.
    struct Difference {
        int count = 0;
        int x0 = kWidth, y0 = kHeight, x1 = -1, y1 = -1;
    };
    static Difference Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
    {
        Difference d;
        for (UINT y = 0; y < kHeight; ++y)
            for (UINT x = 0; x < kWidth; ++x) {
                const size_t i = (size_t(y) * kWidth + x) * 4;
                if (a[i] == b[i] && a[i + 1] == b[i + 1] && a[i + 2] == b[i + 2])
                    continue;
                ++d.count;
                d.x0 = std::min(d.x0, int(x));
                d.y0 = std::min(d.y0, int(y));
                d.x1 = std::max(d.x1, int(x));
                d.y1 = std::max(d.y1, int(y));
            }
        return d;
    }

    plat::gfx::GlDirect3D* d3d = nullptr;
    plat::gfx::HeadlessTarget target{kWidth, kHeight};
    D3DDeviceRequest request;
    D3DDeviceSetup setup;
    CE1Environment env;
    CE1Doc doc;
    e1scene::CE1Scene scene;
    CE1GeometryBatch* edges = nullptr;
    CE1GeometryBatch* ground = nullptr;
    CE1AlphaBatch* alpha = nullptr;
    CE1GeometryBatch* paths = nullptr;
    D3DXMATRIX billboard;
    std::vector<uint8_t> pixels;
};

TEST_F(E1ScenePicture, AGuestAndATreeStandInView)
{
    // From the ground between the raised tile and the guest (x 312, z 456) and the tree (x 360,
    // z 456), looking along +z.
    const D3DXVECTOR3 eye(336, 26, 400), at(336, 24, 456);
    Build(false, false);
    ASSERT_EQ(scene.Peeps().Instances().size(), 1u);
    ASSERT_NE(scene.Peeps().Instances()[0].mesh, nullptr);
    Look(eye, at);
    if (std::getenv("QV_PICTURE_DIR")) {
        // Close-ups of the figure from the front and from behind, for whoever looks at the pictures.
        Look(D3DXVECTOR3(312, 21, 445), D3DXVECTOR3(312, 19, 456));
        Frame("e1scene-guest-front");
        Look(D3DXVECTOR3(330, 26, 470), D3DXVECTOR3(312, 22, 456));
        Frame("e1scene-guest-back");
        Look(eye, at);
    }
    Frame("e1scene-guest-tree");
    const std::vector<uint8_t> withGuest = pixels;
    for (UINT x = 0; x < kWidth; ++x)
        EXPECT_FALSE(IsClear(Pixel(x, kHeight - 1))) << "the ground fills the bottom row at " << x;

    // Hide People: the picture loses exactly the guest, left of the middle.
    Build(false, true);
    Look(eye, at);
    Frame("e1scene-tree");
    const Difference guest = Compare(withGuest, pixels);
    EXPECT_GT(guest.count, 20) << "the guest covers some pixels";
    EXPECT_LT(guest.x1, int(kWidth / 2)) << "and only where it stands";
    EXPECT_GT(guest.x0, 0);

    // The tree: the transparent pass left out shows where it stood, right of the middle.
    const std::vector<uint8_t> withTree = pixels;
    FrameStates();
    Device()->BeginScene();
    Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
    ASSERT_EQ(ground->Draw(), D3D_OK);
    ASSERT_EQ(edges->Draw(), D3D_OK);
    Device()->EndScene();
    auto* base = dynamic_cast<plat::gfx::BaseDevice*>(Device());
    ASSERT_TRUE(base->ReadBackBuffer(pixels));
    const Difference tree = Compare(withTree, pixels);
    EXPECT_GT(tree.count, 100) << "the tree covers a good part of the view";
    EXPECT_GT(tree.x0, int(kWidth / 2)) << "right of the middle, where it stands";
    EXPECT_GT(tree.y1 - tree.y0, guest.y1 - guest.y0) << "taller than the guest";
}

TEST_F(E1ScenePicture, ARiddenRidesTunnelCutsTheCliffFaceOpen)
{
    // In front of the raised tile's +z face, at the height of the hole (height units 16 to 24,
    // world 32 to 48), looking straight at it.
    const D3DXVECTOR3 eye(328, 40, 372), at(328, 40, 300);
    Build(false, true);
    Look(eye, at);
    Frame("e1scene-face-whole");
    const Rgb whole = Pixel(kWidth / 2, kHeight / 2);
    EXPECT_FALSE(IsClear(whole)) << "the face closes the step";

    Build(true, true);
    Look(eye, at);
    Frame("e1scene-face-cut");
    EXPECT_TRUE(IsClear(Pixel(kWidth / 2, kHeight / 2))) << "the hole shows through the face";
    // Above and below the hole the face still stands.
    int belowY = -1, aboveY = -1;
    for (UINT y = kHeight / 2; y < kHeight; ++y)
        if (!IsClear(Pixel(kWidth / 2, y))) {
            belowY = int(y);
            break;
        }
    for (int y = int(kHeight / 2); y >= 0; --y)
        if (!IsClear(Pixel(kWidth / 2, UINT(y)))) {
            aboveY = y;
            break;
        }
    EXPECT_GT(belowY, 0) << "the slice below the hole";
    EXPECT_GE(aboveY, 0) << "the slice above the hole";
}

TEST_F(E1ScenePicture, ARaisedFootpathStandsOnItsColumnsWithItsRails)
{
    // From the south-west, above the ground, looking at the raised tile (x 416 to 432, z 448 to
    // 464, its surface at 40 over the ground at 16).
    const D3DXVECTOR3 eye(404, 52, 420), at(424, 30, 456);
    Build(false, true, true);
    Look(eye, at);
    Frame("e1scene-raised-path-hidden", true);
    const std::vector<uint8_t> hidden = pixels;

    Build(false, true);
    ASSERT_NE(scene.PathSupports(), nullptr);
    EXPECT_EQ(scene.PathSupports()->m_supports, 2);
    EXPECT_EQ(scene.PathSupports()->m_rails, 4);
    Look(eye, at);
    Frame("e1scene-raised-path", true);
    const Difference path = Compare(hidden, pixels);
    EXPECT_GT(path.count, 300) << "the deck, its columns and rails cover the middle of the view";
    EXPECT_LT(path.x0, int(kWidth / 2));
    EXPECT_GT(path.x1, int(kWidth / 2));
    // The columns reach from the deck down to the ground: the difference runs well below the
    // middle of the picture.
    EXPECT_GT(path.y1 - path.y0, int(kHeight / 3));
}

}  // namespace
