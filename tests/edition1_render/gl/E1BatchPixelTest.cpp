// The first edition's batches on the headless OpenGL device: the sky that device creation makes
// from draw records, and the transparent pass, in which records added nearest first are blended
// farthest first and a billboard is drawn where its position puts it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "edition1/render/E1Environment.h"
#include "edition1/render/E1GeometryBatch.h"
#include "platform/gfx/BaseDevice.h"
#include "platform/gfx/PresentTarget.h"
#include "platform/gfx/gl/GlDirect3D.h"
#include "render/D3DDeviceSetup.h"

namespace {

// The software rasteriser everywhere, so pixel values do not depend on the machine's GPU.
const bool kSoftware = [] {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    return true;
}();

struct Rgb {
    int r, g, b;
};

::testing::AssertionResult Near(const Rgb& got, const Rgb& want, int tolerance = 3)
{
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << ") want ("
                                         << want.r << ", " << want.g << ", " << want.b << ")";
}

constexpr UINT kWidth = 64, kHeight = 48;

class E1BatchPixelTest : public ::testing::Test {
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
    }
    void TearDown() override
    {
        if (setup.cursorMove)
            setup.cursorMove->Release();
        if (setup.cursorRoll)
            setup.cursorRoll->Release();
        env.Destroy();
        if (d3d)
            d3d->Release();
    }

    IDirect3DDevice8* Device() const { return env.m_device; }

    // A texture of one colour in a slot, blending, in place of what the slot held; the table
    // owns it.
    void SolidSlot(int slot, D3DCOLOR colour)
    {
        TextureEntry& entry = env.m_textures[static_cast<size_t>(slot)];
        if (entry.texture) {
            entry.texture->Release();
            entry.texture = nullptr;
        }
        IDirect3DTexture8* t = nullptr;
        ASSERT_EQ(Device()->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < 2; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
            row[0] = row[1] = colour;
        }
        t->UnlockRect(0);
        entry.texture = t;
        entry.alpha = 1;
    }

    // A square facing the eye, half-size e, centred on (cx, cy) at depth z, as one record.
    void Square(CE1AlphaBatch* batch, uint32_t slot, float cx, float cy, float z, float e, bool billboard)
    {
        CE1DrawRecord r;
        r.material = 65;
        r.textureSlot = slot;
        // A billboard's vertices are local to its position.
        const float ox = billboard ? 0.0f : cx, oy = billboard ? 0.0f : cy, oz = billboard ? 0.0f : z;
        auto v = [&](float x, float y) {
            SceneVertex out;
            out.position = D3DXVECTOR3(ox + x, oy + y, oz);
            out.normal = D3DXVECTOR3(0, 0, -1);
            out.u = out.v = 0.5f;
            return out;
        };
        r.centre = D3DXVECTOR3(cx, cy, z);
        r.radius = e;
        if (billboard) {
            r.flags |= CE1DrawRecord::kBillboard;
            r.billboardPosition = D3DXVECTOR3(cx, cy, z);
        }
        batch->AddTriangle(r, v(-e, e), v(e, e), v(-e, -e), nullptr, false);
        batch->AddTriangle(r, v(e, e), v(e, -e), v(-e, -e), nullptr, false);
        batch->CloseGroup(r, nullptr, false);
    }

    void Look(const D3DXVECTOR3& at, const D3DXVECTOR3& up)
    {
        const D3DXVECTOR3 eye(0, 0, 0);
        D3DXMatrixLookAtLH(&env.m_view, &eye, &at, &up);
        D3DXMatrixIdentity(&env.m_world);
        env.m_worldView = env.m_view;
        env.m_eye = eye;
        env.m_eyePlane = D3DXPLANE(at.x, at.y, at.z, 0);
        Device()->SetTransform(D3DTS_VIEW, &env.m_view);
        Device()->SetTransform(D3DTS_WORLD, &env.m_world);
        Device()->SetTransform(D3DTS_PROJECTION, &env.m_projection);
    }

    void Frame(CRenderBatch* batch, bool sorted)
    {
        Device()->BeginScene();
        Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        if (sorted)
            ASSERT_EQ(static_cast<CE1AlphaBatch*>(batch)->DrawSorted(), D3D_OK);
        else
            ASSERT_EQ(batch->Draw(), D3D_OK);
        Device()->EndScene();
        ASSERT_EQ(Device()->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        auto* base = dynamic_cast<plat::gfx::BaseDevice*>(Device());
        ASSERT_NE(base, nullptr);
        ASSERT_TRUE(base->ReadBackBuffer(pixels));
    }

    Rgb Pixel(UINT x, UINT y) const
    {
        const uint8_t* p = &pixels.at((size_t(y) * kWidth + x) * 4);
        return Rgb{p[2], p[1], p[0]};
    }

    plat::gfx::GlDirect3D* d3d = nullptr;
    plat::gfx::HeadlessTarget target{kWidth, kHeight};
    D3DDeviceRequest request;
    D3DDeviceSetup setup;
    CE1Environment env;
    std::vector<uint8_t> pixels;
};

TEST_F(E1BatchPixelTest, RecordsAddedNearestFirstBlendFarthestFirst)
{
    ASSERT_EQ(env.CreateDevice(d3d, request, nullptr, setup), D3D_OK);
    SolidSlot(4, 0x80FF0000);  // half-transparent red
    SolidSlot(70, 0x800000FF); // half-transparent blue
    SolidSlot(80, 0xFFFFFFFF); // opaque white
    CE1AlphaBatch* batch = env.NewE1AlphaBatch();
    // Added nearest first: drawing in this order would show blue over red and hide the
    // billboard behind the red square's depth.
    Square(batch, 4, 0, 0, 50.0f, 50.0f, false);
    Square(batch, 80, 10, 0, 60.0f, 2.0f, true);
    Square(batch, 70, 0, 0, 100.0f, 100.0f, false);
    ASSERT_TRUE(batch->Commit("AlphaMesh", false));
    D3DXMATRIX facing;
    D3DXMatrixIdentity(&facing);
    batch->m_billboardMatrix = &facing;

    Look(D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(0, 1, 0));
    Device()->SetRenderState(D3DRS_LIGHTING, FALSE);
    Device()->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    Device()->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    env.ResetRenderStateCache();

    Frame(batch, true);

    // Blue over black, then red over that: red 128, blue 64.
    EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), Rgb{128, 0, 64}));
    // The billboard, 10 units to the right at depth 60 (about 9.7 pixels right of the centre):
    // white, with the red square over it.
    EXPECT_TRUE(Near(Pixel(kWidth / 2 + 10, kHeight / 2), Rgb{255, 128, 128}));
    EXPECT_TRUE(Near(Pixel(kWidth / 2 + 16, kHeight / 2), Rgb{128, 0, 64}));
}

TEST_F(E1BatchPixelTest, EachSkyFaceShowsItsOwnSlotInItsDirection)
{
    ASSERT_EQ(env.CreateDevice(d3d, request, nullptr, setup), D3D_OK);
    ASSERT_NE(dynamic_cast<CE1GeometryBatch*>(setup.sky), nullptr);
    const struct {
        const char* face;
        int slot;
        D3DCOLOR colour;
        D3DXVECTOR3 direction, up;
    } faces[] = {
        {"front", 65, 0xFFFF0000, {0, 0, 1}, {0, 1, 0}},   {"back", 66, 0xFF00FF00, {0, 0, -1}, {0, 1, 0}},
        {"left", 67, 0xFF0000FF, {-1, 0, 0}, {0, 1, 0}},   {"right", 68, 0xFFFFFF00, {1, 0, 0}, {0, 1, 0}},
        {"top", 63, 0xFF00FFFF, {0, 1, 0}, {0, 0, 1}},     {"bottom", 64, 0xFFFF00FF, {0, -1, 0}, {0, 0, 1}},
    };
    // Solid colours of our own in place of the sky art.
    for (const auto& f : faces)
        SolidSlot(f.slot, f.colour);
    Device()->SetRenderState(D3DRS_LIGHTING, FALSE);
    for (const auto& f : faces) {
        SCOPED_TRACE(f.face);
        Look(f.direction, f.up);
        env.ResetRenderStateCache();
        Frame(setup.sky, false);
        const Rgb want{int(f.colour >> 16 & 0xFF), int(f.colour >> 8 & 0xFF), int(f.colour & 0xFF)};
        EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), want));
        const Rgb corner = Pixel(1, 1);
        EXPECT_GT(corner.r + corner.g + corner.b, 200) << "the whole view lies inside the cube";
    }
}

} // namespace
