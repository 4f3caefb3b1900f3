// The 3D environment on the headless OpenGL device: the sky seen from inside, text of the
// texture font, and transparent groups blended farthest first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/gfx/BaseDevice.h"
#include "platform/gfx/PresentTarget.h"
#include "platform/gfx/gl/FreeTypeRasterizer.h"
#include "platform/gfx/gl/GlDirect3D.h"
#include "render/AlphaBatch.h"
#include "render/CullBounds.h"
#include "render/D3DDeviceSetup.h"
#include "render/D3DEnvironment.h"
#include "render/GeometryBatch.h"
#include "render/InstanceBatch.h"
#include "render/MeshObject.h"
#include "render/PrimitiveGroup.h"
#include "render/RenderState.h"
#include "render/TextureFont.h"

namespace {

// The software rasteriser everywhere, so pixel values do not depend on the machine's GPU.
const bool kSoftware = [] {
    // The OpenGL library reads these variables when it starts up, so they have to be set before
    // the first context is made. An initialiser at namespace scope does that ahead of the tests;
    // the last argument overwrites values already set.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    return true;
}();

// Signed ints rather than bytes, so that the channel differences in Near can go below zero before
// abs is taken.
struct Rgb {
    int r, g, b;
};

::testing::AssertionResult Near(const Rgb& got, const Rgb& want, int tolerance = 3)
{
    // The tolerance holds for each channel on its own and includes its limit: with 3, a wanted 128
    // accepts 125 to 131.
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << ") want ("
                                         << want.r << ", " << want.g << ", " << want.b << ")";
}

constexpr UINT kWidth = 64, kHeight = 48;

// SetUp prepares the request but makes no device. Each test calls CreateDevice itself, because the
// font and the install directory have to be settled before that call. After it, a test sets the
// camera with Look, draws between Begin and End, and reads the result with Pixel.
class EnvironmentPixelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)kSoftware;
        std::string why;
        // Without OpenGL the test is skipped, not failed. TearDown still runs after a skip in
        // SetUp, which is why it checks its pointers for null.
        d3d = plat::gfx::GlDirect3D::CreateHeadless(&why);
        if (!d3d)
            GTEST_SKIP() << "no headless OpenGL: " << why;
        request.windowed = true;
        request.mainWindowRect = {10, 10, 500, 400};
        request.width = kWidth;
        request.height = kHeight;
        // The request points into the fixture, so the target has to live as long as the device
        // that presents to it.
        request.viewWindow = &target;
    }
    void TearDown() override
    {
        // What was made from the device goes first, then the environment, and last the Direct3D
        // object the device came from. The cursor textures in setup are references held by the
        // test and are released here.
        font.reset();
        if (setup.cursorMove)
            setup.cursorMove->Release();
        if (setup.cursorRoll)
            setup.cursorRoll->Release();
        env.Destroy();
        if (d3d)
            d3d->Release();
    }

    // A borrowed pointer, usable once CreateDevice has succeeded; callers do not release it.
    IDirect3DDevice8* Device() const { return env.m_device; }

    // Paints every texel of level 0 in one colour.
    void Paint(IDirect3DTexture8* texture, D3DCOLOR colour)
    {
        // A failed ASSERT in a helper ends the helper, not the test that called it, though the
        // test is still marked as failed.
        ASSERT_NE(texture, nullptr);
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(0, &desc);
        // Both formats take 32 bits a texel, which is what writing whole uint32_t values below
        // relies on.
        ASSERT_TRUE(desc.Format == D3DFMT_A8R8G8B8 || desc.Format == D3DFMT_X8R8G8B8) << desc.Format;
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < desc.Height; ++y) {
            // Rows are stepped by the pitch in bytes, since a locked row may be longer than width
            // × 4.
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
            for (UINT x = 0; x < desc.Width; ++x)
                row[x] = colour;
        }
        texture->UnlockRect(0);
    }

    // Puts the eye at the origin. The direction should have length 1 and must not be parallel to
    // up, or the view matrix has no sideways axis.
    void Look(const D3DXVECTOR3& direction, const D3DXVECTOR3& up)
    {
        const D3DXVECTOR3 eye(0, 0, 0);
        D3DXMatrixLookAtLH(&env.m_view, &eye, &direction, &up);
        D3DXMatrixIdentity(&env.m_world);
        // With the world at identity, world times view is just the view.
        env.m_worldView = env.m_view;
        env.m_eye = eye;
        env.m_viewDirection = direction;
        // The environment's own copies must agree with the matrices sent to the device, or culling
        // would judge another view than the one drawn. The plane passes through the eye, so its
        // last term is 0: looking along +z, a point at z 50 gives +50 and one at z -10 gives -10.
        env.m_eyePlane = D3DXPLANE(direction.x, direction.y, direction.z, 0.0f);
        Device()->SetTransform(D3DTS_VIEW, &env.m_view);
        Device()->SetTransform(D3DTS_WORLD, &env.m_world);
        Device()->SetTransform(D3DTS_PROJECTION, &env.m_projection);
    }

    // Depth is cleared to 1, the far end, so that nothing from an earlier frame hides this one;
    // the sky test draws several frames on one device.
    void Begin(D3DCOLOR clear = 0xFF000000)
    {
        Device()->BeginScene();
        Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0);
    }

    // Copies the finished frame into pixels, which Pixel then reads until the next End. Reading
    // back is not part of the Direct3D interface, hence the cast to the device's base class.
    void End()
    {
        Device()->EndScene();
        ASSERT_EQ(Device()->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        auto* base = dynamic_cast<plat::gfx::BaseDevice*>(Device());
        ASSERT_NE(base, nullptr);
        ASSERT_TRUE(base->ReadBackBuffer(pixels));
    }

    Rgb Pixel(UINT x, UINT y) const
    {
        // Four bytes a pixel in the order blue, green, red, so red is the third byte. Pixel (1, 1)
        // starts at (64 + 1) × 4 = 260. A row past the bottom makes at() throw, but an x past the
        // right edge would read from the next row.
        const uint8_t* p = &pixels.at((size_t(y) * kWidth + x) * 4);
        return Rgb{p[2], p[1], p[0]};
    }

    plat::gfx::GlDirect3D* d3d = nullptr;
    plat::gfx::HeadlessTarget target{kWidth, kHeight};
    D3DDeviceRequest request;
    D3DDeviceSetup setup;
    CD3DEnvironment env;
    std::unique_ptr<CTextureFont> font;
    std::vector<uint8_t> pixels;
};

TEST_F(EnvironmentPixelTest, EachSkyFaceIsSeenAtTheScreenCentreInItsDirection)
{
    ASSERT_EQ(env.CreateDevice(d3d, request, nullptr, setup), D3D_OK);
    // The rows stand in the order of the faces' vertices in the sky batch, because the loop below
    // finds a row from a group's lowest vertex. Top and bottom take z as their up vector, as y
    // would be parallel to the view.
    const struct {
        const char* face;
        int slot;
        D3DCOLOR colour;
        D3DXVECTOR3 direction, up;
    } faces[] = {
        {"front", 68, 0xFFFF0000, {0, 0, 1}, {0, 1, 0}},   {"back", 69, 0xFF00FF00, {0, 0, -1}, {0, 1, 0}},
        {"left", 70, 0xFF0000FF, {-1, 0, 0}, {0, 1, 0}},   {"right", 71, 0xFFFFFF00, {1, 0, 0}, {0, 1, 0}},
        {"top", 66, 0xFF00FFFF, {0, 1, 0}, {0, 0, 1}},     {"bottom", 67, 0xFFFF00FF, {0, -1, 0}, {0, 0, 1}},
    };
    // Each face's state shows a solid colour of its own in place of the sky art.
    std::vector<IDirect3DTexture8*> solid;
    ASSERT_EQ(setup.sky->m_groups.size(), 6u);
    for (const auto& group : setup.sky->m_groups) {
        const auto* indexed = static_cast<const CIndexedPrimitiveGroup*>(group.get());
        // A face has four vertices, so its lowest index divided by 4 is its row: 8 / 4 = 2 is the
        // left face. This works whatever order the groups are stored in.
        const auto& f = faces[indexed->m_minIndex / 4];
        // Checked before the texture is replaced below: this is the part that ties the face's
        // geometry to its own slot of sky art.
        ASSERT_EQ(group->m_state->m_texture, env.m_textures[static_cast<size_t>(f.slot)].texture) << f.face;
        IDirect3DTexture8* t = nullptr;
        ASSERT_EQ(Device()->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
        Paint(t, f.colour);
        group->m_state->m_texture = t;
        solid.push_back(t);
    }

    // Without lighting the texture's colour reaches the screen unchanged, as vertices without a
    // colour of their own count as white.
    Device()->SetRenderState(D3DRS_LIGHTING, FALSE);
    for (const auto& f : faces) {
        SCOPED_TRACE(f.face);
        Look(f.direction, f.up);
        Begin();
        ASSERT_EQ(setup.sky->Draw(), D3D_OK);
        End();
        const Rgb want{int(f.colour >> 16 & 0xFF), int(f.colour >> 8 & 0xFF), int(f.colour & 0xFF)};
        EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), want));
        // The whole view lies inside the cube: a corner shows sky too, not the clear colour.
        const Rgb corner = Pixel(1, 1);
        // A corner may show a neighbouring face, so its exact colour is left open. Any face colour
        // adds up to at least 255, the black clear colour to 0, and 200 tells them apart.
        EXPECT_GT(corner.r + corner.g + corner.b, 200);
    }
    env.ResetRenderStateCache();
    for (IDirect3DTexture8* t : solid)
        t->Release();
}

TEST_F(EnvironmentPixelTest, TextLandsInsideItsCells)
{
    if (plat::gfx::MatchFontFile("Arial", true, false).empty())
        GTEST_SKIP() << "no font for Arial";
    font = std::make_unique<CTextureFont>("Arial", 12, CTextureFont::kBold);
    // The font is handed over with the device request so that its texture is made along with the
    // device, which the next check confirms.
    ASSERT_EQ(env.CreateDevice(d3d, request, font.get(), setup), D3D_OK);
    ASSERT_NE(font->m_texture, nullptr);

    Begin();
    ASSERT_EQ(font->DrawText(10, 10, 0xFFFFFFFF, "H\nI"), D3D_OK);
    End();

    // The table starts at the space, character 32, so 'H' (72) is entry 40. An entry holds left,
    // top, right and bottom as fractions of the texture.
    const float* h = font->m_texCoords['H' - 32];
    const float* i = font->m_texCoords['I' - 32];
    // Fractions times the texture size give the cell in pixels, and adding 0.5 rounds instead of
    // cutting off: a product of 8.9999 becomes 9, not 8.
    const int hw = int((h[2] - h[0]) * font->m_textureWidth + 0.5f), ch = int((h[3] - h[1]) * font->m_textureHeight + 0.5f);
    const int iw = int((i[2] - i[0]) * font->m_textureWidth + 0.5f);
    // Guards the pixel loop: with cells of no size the rectangles would be empty and the later
    // counts would say little about the cause.
    ASSERT_GT(hw, 4);
    ASSERT_GT(ch, 8);
    // The expected cells, right and bottom edges excluded. The line break sends the second letter
    // back to x 10, one cell height lower.
    auto inside = [&](int x, int y) {
        return (x >= 10 && x < 10 + hw && y >= 10 && y < 10 + ch) ||
               (x >= 10 && x < 10 + iw && y >= 10 + ch && y < 10 + 2 * ch);
    };
    int litH = 0, litI = 0;
    for (UINT y = 0; y < kHeight; ++y)
        for (UINT x = 0; x < kWidth; ++x) {
            const Rgb p = Pixel(x, y);
            const bool lit = p.r + p.g + p.b > 0;
            // The frame was cleared to black, so any light out here is text that left its cell.
            // Such pixels are kept out of the counts.
            if (!inside(int(x), int(y))) {
                EXPECT_FALSE(lit) << "lit outside the cells at " << x << ", " << y;
                continue;
            }
            if (lit)
                ++(int(y) < 10 + ch ? litH : litI);
        }
    // Both glyphs are there, white where they cover a pixel fully.
    EXPECT_GT(litH, 10);
    EXPECT_GT(litI, 5);
    EXPECT_GT(litH, litI);
}

TEST_F(EnvironmentPixelTest, TransparentGroupsBlendFarthestFirst)
{
    ASSERT_EQ(env.CreateDevice(d3d, request, nullptr, setup), D3D_OK);
    Look(D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(0, 1, 0));
    Device()->SetRenderState(D3DRS_LIGHTING, FALSE);
    // The result becomes source × alpha + background × (1 - alpha), which depends on the drawing
    // order, and that is what the test measures.
    Device()->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    Device()->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);

    // Two half-transparent textures: red for the near quad, blue for the far one.
    auto makeTexture = [&](D3DCOLOR colour) {
        IDirect3DTexture8* t = nullptr;
        EXPECT_EQ(Device()->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
        Paint(t, colour);
        return t;
    };
    IDirect3DTexture8* red = makeTexture(0x80FF0000);
    IDirect3DTexture8* blue = makeTexture(0x800000FF);
    auto state = [&](IDirect3DTexture8* t) {
        // The environment takes over the new state and returns a pointer for the groups to use;
        // the test does not delete it.
        return env.InternRenderState(std::make_unique<CRenderState>(&env.m_materials[65].material, t, 1));
    };

    CAlphaBatch* batch = setup.alphaMesh;
    auto quad = [&](float z, CRenderState* s) {
        // Half the side equals the distance, so the quad spans 45 degrees to every side of the
        // view axis.
        const float e = z; // covers the whole view at any distance
        CPrimitiveGroup group;
        group.m_state = s;
        // Sorting goes by these bounds, so the sphere sits at the quad's depth. Its radius of 1 is
        // far smaller than the quad, which does no harm here as the centre is in plain view.
        group.m_bounds = std::make_unique<CSphereBounds>(0.0f, 0.0f, z, 1.0f);
        auto v = [&](float x, float y) {
            SceneVertex out;
            out.position = D3DXVECTOR3(x, y, z);
            out.normal = D3DXVECTOR3(0, 0, -1);
            out.u = out.v = 0.5f;
            return out;
        };
        // Both triangles run clockwise as seen by the eye. The local group merely collects them;
        // CloseGroup passes them on to the batch, so the group may go out of scope afterwards.
        batch->AddTriangle(group, v(-e, e), v(e, e), v(-e, -e), nullptr);
        batch->AddTriangle(group, v(e, e), v(e, -e), v(-e, -e), nullptr);
        batch->CloseGroup(group, nullptr);
    };
    // Added nearest first: drawing in this order would show blue over red.
    quad(50.0f, state(red));
    quad(100.0f, state(blue));
    // Commit comes after the last quad and before the first draw.
    ASSERT_TRUE(batch->Commit("AlphaMesh", false));

    Begin();
    ASSERT_EQ(batch->DrawSorted(), D3D_OK);
    End();
    // Blue over black, then red over that: red 128, blue 64.
    EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), Rgb{128, 0, 64}));
    red->Release();
    blue->Release();
}

// A tree billboard: clear texels above, its opaque grey trunk in the bottom row. Drawn under the
// frame's wrapped addressing, the trunk row must not show along the picture's top edge.
TEST_F(EnvironmentPixelTest, ABillboardsBottomRowNeverShowsAlongItsTop)
{
    ASSERT_EQ(env.CreateDevice(d3d, request, nullptr, setup), D3D_OK);
    Look(D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(0, 1, 0));
    Device()->SetRenderState(D3DRS_LIGHTING, FALSE);
    Device()->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    Device()->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Linear filtering is what makes the unwanted row possible. At v 0 a sample lies midway
    // between the centre of the top row and, when wrapped, that of the bottom row, so half of the
    // trunk would be mixed in.
    Device()->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    Device()->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    Device()->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    Device()->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);

    IDirect3DTexture8* tree = nullptr;
    ASSERT_EQ(Device()->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tree), D3D_OK);
    // With alpha 0 these texels add nothing to the black background, so whatever lights up below
    // comes from the trunk row.
    Paint(tree, 0x00C8D2BE);  // clear, leaf-coloured
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(tree->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // The last of the four rows starts three pitches in; the pitch is in bytes, so it is added
    // before the cast.
    auto* bottom = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + 3 * locked.Pitch);
    for (int x = 0; x < 4; ++x)
        bottom[x] = 0xFF808080;  // the trunk
    tree->UnlockRect(0);
    CRenderState* state =
        env.InternRenderState(std::make_unique<CRenderState>(&env.m_materials[65].material, tree, 1));

    // The camera looks along +z and the quad already faces -z, so the billboard needs no turning.
    D3DXMATRIX facing;
    D3DXMatrixIdentity(&facing);
    CAlphaBatch* batch = setup.alphaMesh;
    batch->m_billboardMatrix = &facing;
    CPrimitiveGroup group;
    group.m_state = state;
    // The sphere has to enclose the quad: its corners are √(10² + 10²), about 14.1, from the
    // centre, inside the radius of 15. The last three values are where the billboard is placed.
    group.m_bounds = std::make_unique<CBillboardBounds>(0.0f, 0.0f, 50.0f, 15.0f, 0.0f, 0.0f, 50.0f);
    auto v = [](float x, float y, float u, float tv) {
        SceneVertex out;
        // Depth 0, because the vertices are relative to the billboard's own position; drawing
        // moves them out to z 50.
        out.position = D3DXVECTOR3(x, y, 0.0f);
        out.normal = D3DXVECTOR3(0, 0, -1);
        out.u = u;
        out.v = tv;
        return out;
    };
    // The picture's top (v 0) at y 10, its bottom (v 1) at y -10.
    batch->AddTriangle(group, v(-10, 10, 0, 0), v(10, 10, 1, 0), v(-10, -10, 0, 1), nullptr);
    batch->AddTriangle(group, v(10, 10, 1, 0), v(10, -10, 1, 1), v(-10, -10, 0, 1), nullptr);
    batch->CloseGroup(group, nullptr);
    ASSERT_TRUE(batch->Commit("AlphaMesh", false));

    Begin();
    ASSERT_EQ(batch->DrawSorted(), D3D_OK);
    End();
    // Find the billboard's rows by its trunk, then look along its top edge.
    int top = -1, last = -1;
    // Scans the centre column downwards for the first and last rows with any light.
    for (UINT y = 0; y < kHeight; ++y)
        if (Pixel(kWidth / 2, y).r > 0) {
            if (top < 0)
                top = static_cast<int>(y);
            last = static_cast<int>(y);
        }
    ASSERT_GE(last, 0) << "the trunk is drawn";
    EXPECT_TRUE(Near(Pixel(kWidth / 2, static_cast<UINT>(last)), Rgb{128, 128, 128}, 8));
    // With clamping, the grey fades in from v 0.625, the centre of the third row, which is y 10 -
    // 0.625 × 20 = -2.5 and so below the middle. Light from the top edge would put the first row
    // above it.
    EXPECT_GT(top, static_cast<int>(kHeight) / 2) << "grey above the picture's middle: the trunk row shows at the top";
    DWORD address = 0;
    Device()->GetTextureStageState(0, D3DTSS_ADDRESSV, &address);
    EXPECT_EQ(address, DWORD(D3DTADDRESS_WRAP)) << "the frame's addressing is back";
    tree->Release();
}

TEST_F(EnvironmentPixelTest, MeshInstancesAreDrawnWhereTheirMatricesPutThem)
{
    namespace fs = std::filesystem;
    // The process number in the name keeps test runs going on at the same time out of each other's
    // directory.
    const fs::path dir = fs::temp_directory_path() / ("qv-env-mesh-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // A white quad of 2 × 2 units facing -z, centred on its origin.
    std::ofstream(dir / "square.x") << "xof 0303txt 0032\n"
                                       "Mesh Square {\n"
                                       " 4; -1;-1;0;, -1;1;0;, 1;1;0;, 1;-1;0;;\n"
                                       " 2; 3;0,1,2;, 3;0,2,3;;\n"
                                       " MeshMaterialList { 1; 2; 0, 0;;\n"
                                       "  Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }\n"
                                       " }\n"
                                       "}\n";
    // The mesh is later asked for by its bare file name, so the directory ends in a slash and is
    // set before CreateDevice receives the request.
    request.installDir = dir.string() + "/";
    ASSERT_EQ(env.CreateDevice(d3d, request, nullptr, setup), D3D_OK);
    CInstanceBatch* batch = setup.instances;
    // The batch owns the mesh, and the pointer is borrowed until ReleaseMeshes.
    CMeshObject* mesh = batch->AddMesh(std::make_unique<CSceneryMesh>());
    ASSERT_EQ(mesh->Create(&env, "square.x"), D3D_OK);
    // Loading the file is not enough: drawing needs the copy made on the device, and DrawInstances
    // fails on a mesh without one.
    ASSERT_EQ(mesh->RestoreDeviceObjects(env.m_device), D3D_OK);
    D3DXMATRIX ahead, behind, right;
    D3DXMatrixTranslation(&ahead, 0, 0, 10);
    D3DXMatrixTranslation(&behind, 0, 0, -10);
    // Moved 5 to the right at distance 10, the quad reaches from x 4 to 6, while the one ahead
    // reaches from -1 to 1. The gap between them is what the black pixel at x 48 checks.
    D3DXMatrixTranslation(&right, 5, 0, 10);
    ASSERT_TRUE(batch->AddMeshInstance(mesh, ahead, 0, 0, 0));
    ASSERT_TRUE(batch->AddMeshInstance(mesh, behind, 0, 0, 0));
    ASSERT_TRUE(batch->AddMeshInstance(mesh, right, 0, 0, 0));

    Look(D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(0, 1, 0));
    Device()->SetRenderState(D3DRS_LIGHTING, FALSE);
    // Culling is off so that the test depends on the matrices and not on the winding of the loaded
    // mesh.
    Device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    Begin();
    ASSERT_EQ(batch->DrawInstances(), D3D_OK);
    End();
    // The instance ahead covers the centre, the one to the right the right edge; between them
    // and elsewhere the clear colour shows.
    EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), Rgb{255, 255, 255}));
    EXPECT_TRUE(Near(Pixel(61, kHeight / 2), Rgb{255, 255, 255}));
    EXPECT_TRUE(Near(Pixel(48, kHeight / 2), Rgb{0, 0, 0}));
    EXPECT_TRUE(Near(Pixel(kWidth / 2, 2), Rgb{0, 0, 0}));
    // The environment's world matrix is in force again.
    D3DMATRIX world{};
    Device()->GetTransform(D3DTS_WORLD, &world);
    // The instances drawn have 10 here, so one of their matrices left on the device would be
    // noticed.
    EXPECT_FLOAT_EQ(world._43, 0.0f);

    // The mesh is released while the device still exists, and the mesh pointer must not be used
    // after this.
    batch->ReleaseMeshes();
    std::error_code ec;
    // The error code form does not throw, so trouble with removing the directory cannot fail the
    // test.
    fs::remove_all(dir, ec);
}

} // namespace
