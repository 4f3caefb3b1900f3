#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/GlyphRasterizer.h"
#include "platform/gfx/RecordingDevice.h"
#include "render/TextureFont.h"

namespace {

using plat::gfx::GlyphRasterizer;
using plat::gfx::RecordingDevice;

// Cells of 10 × 12 pixels; the whole cell of a character is covered with a level of its own:
// 'A' full, 'B' just visible, 'C' just below visible, the rest half.
constexpr int kAdvance = 10;
// The cell size does not follow the requested pixel height. Tests that care about the request read
// g_lastPixelHeight instead.
constexpr int kCellHeight = 12;
// The factory is a free function without an object to write to, so it leaves the last request in
// these globals.
int g_lastPixelHeight = 0;
bool g_lastBold = false;

uint8_t LevelOf(char c)
{
    // The texture has 4 bits of alpha, so the upper half of the level counts: 0x10 gives 1, the
    // lowest visible step, while 0x0F gives 0.
    return c == 'A' ? 0xFF : c == 'B' ? 0x10 : c == 'C' ? 0x0F : 0x80;
}

class CellRasterizer final : public GlyphRasterizer {
public:
    int Advance(char) override { return kAdvance; }
    int CellHeight() const override { return kCellHeight; }
    void Draw(char c, uint8_t* bitmap, int pitch, int width, int height, int x, int y) override
    {
        // The bitmap has one byte per pixel with rows pitch bytes apart. Cells are clipped at the
        // right and bottom edges but not at the left and top, so x and y must not be negative.
        for (int row = y; row < y + kCellHeight && row < height; ++row)
            for (int col = x; col < x + kAdvance && col < width; ++col)
                bitmap[row * pitch + col] = LevelOf(c);
    }
};

std::unique_ptr<GlyphRasterizer> OpenCells(const char* face, int pixelHeight, bool bold, bool)
{
    g_lastPixelHeight = pixelHeight;
    g_lastBold = bold;
    // One face name is set aside to act as a font that cannot be opened. The request is noted
    // before this, so it is recorded in that case too.
    if (std::strcmp(face, "Missing") == 0)
        return nullptr;
    return std::make_unique<CellRasterizer>();
}

class TextureFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = plat::gfx::GetGlyphRasterizerFactory();
        plat::gfx::SetGlyphRasterizerFactory(&OpenCells);
        device = RecordingDevice::Create(640, 480);
    }
    void TearDown() override
    {
        // The font holds objects of the device, so it goes first, then the device. The factory is
        // put back last.
        font.reset();
        device->Release();
        plat::gfx::SetGlyphRasterizerFactory(previous);
    }

    CTextureFont& MakeFont(const char* face = "Arial", uint32_t height = 12, uint32_t flags = CTextureFont::kBold)
    {
        // This replaces the font of an earlier call, so a reference returned before is no longer
        // valid. The checks are EXPECT because ASSERT needs a function that returns void.
        font = std::make_unique<CTextureFont>(face, height, flags);
        EXPECT_EQ(font->InitDeviceObjects(device), D3D_OK);
        EXPECT_EQ(font->RestoreDeviceObjects(), D3D_OK);
        // Drops the calls made while the font was built, so that counts start at DrawText.
        device->ClearCalls();
        return *font;
    }

    // The screen vertices of draw i.
    std::vector<CTextureFont::ScreenVertex> VerticesOf(size_t i) const
    {
        const auto& request = device->Draws().at(i).request;
        // A triangle list has 3 vertices per primitive, so one character gives 6. The copy comes
        // from the vertices stored with the draw; at() throws if there is no draw i.
        std::vector<CTextureFont::ScreenVertex> out(request.primitiveCount * 3);
        std::memcpy(out.data(), request.vertices, out.size() * sizeof(CTextureFont::ScreenVertex));
        return out;
    }

    uint16_t Texel(int x, int y)
    {
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(font->m_texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        // Pitch is in bytes, so the row is found on a byte pointer before the cast to 16-bit
        // texels.
        const uint16_t t = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch)[x];
        font->m_texture->UnlockRect(0);
        return t;
    }

    plat::gfx::GlyphRasterizerFactory previous = nullptr;
    RecordingDevice* device = nullptr;
    std::unique_ptr<CTextureFont> font;
};

TEST_F(TextureFontTest, TextureSizeFollowsTheHeight)
{
    const struct {
        uint32_t height;
        uint32_t size;
        int pixels;
    } cases[] = {{12, 256, 16}, {20, 256, 27}, {21, 512, 28}, {40, 512, 53}, {41, 1024, 55}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        CTextureFont& f = MakeFont("Arial", c.height);
        EXPECT_EQ(f.m_textureWidth, c.size);
        EXPECT_EQ(f.m_textureHeight, c.size);
        EXPECT_EQ(f.m_textScale, 1.0f);
        EXPECT_EQ(g_lastPixelHeight, c.pixels);
        EXPECT_TRUE(g_lastBold);
        D3DSURFACE_DESC desc{};
        f.m_texture->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Format, D3DFMT_A4R4G4B4);
        EXPECT_EQ(desc.Width, c.size);
    }
}

TEST_F(TextureFontTest, SmallMaximumTextureShrinksTheFontAndScalesItBack)
{
    D3DCAPS8 caps = RecordingDevice::DefaultCaps();
    caps.MaxTextureWidth = caps.MaxTextureHeight = 128;
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 64;
    pp.BackBufferHeight = 48;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.Windowed = TRUE;
    device->Release();
    // The capabilities are given when the device is created, so the fixture's device has to be
    // replaced before the font is made.
    device = RecordingDevice::Create(pp, caps, D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8});
    CTextureFont& f = MakeFont("Arial", 12);
    EXPECT_EQ(f.m_textureWidth, 128u);
    // Height 12 would take a texture of 256. Limited to 128, the scale is 128 / 256 = 0.5 and the
    // requested pixel height falls from 16 to 8.
    EXPECT_FLOAT_EQ(f.m_textScale, 0.5f);
    EXPECT_EQ(g_lastPixelHeight, 8);
    // Drawn at the size of the unscaled font.
    ASSERT_EQ(f.DrawText(0, 0, 0xFFFFFFFF, "a\nb"), D3D_OK);
    const auto v = VerticesOf(0);
    // Vertices 1 and 3 are the top corners of the first quad, and vertex 7 is the top left of the
    // second. Dividing by the scale of 0.5 doubles the cell of 10 by 12 to 20 by 24.
    EXPECT_FLOAT_EQ(v[3].x - v[1].x, 2.0f * kAdvance);
    EXPECT_FLOAT_EQ(v[6 + 1].y - v[1].y, 2.0f * kCellHeight);
}

TEST_F(TextureFontTest, CharactersAreLaidOutInRowsAndConvertedToAlpha)
{
    CTextureFont& f = MakeFont();
    // 23 cells of 10 + 1 fit a row of 256; the 24th character ('7') starts the second row.
    const float* space = f.m_texCoords[0];
    EXPECT_FLOAT_EQ(space[0], 0.0f);
    EXPECT_FLOAT_EQ(space[2], 10.0f / 256);
    EXPECT_FLOAT_EQ(space[3], 12.0f / 256);
    const float* seven = f.m_texCoords['7' - 32];
    EXPECT_FLOAT_EQ(seven[0], 0.0f);
    EXPECT_FLOAT_EQ(seven[1], 13.0f / 256);
    EXPECT_FLOAT_EQ(seven[3], 25.0f / 256);
    const float* six = f.m_texCoords['6' - 32];
    // '6' has index 22 and starts at 22 * 11 = 242. The next cell would start at 253 and end at
    // 263, past 256, so '7' wraps to a row 13 pixels lower.
    EXPECT_FLOAT_EQ(six[0], 242.0f / 256);
    const float* tilde = f.m_texCoords['~' - 32];
    EXPECT_FLOAT_EQ(tilde[1], 4 * 13.0f / 256); // 95 characters: rows of 23, the last in row 4

    const struct {
        char c;
        uint16_t texel;
    } cases[] = {{'A', 0xFFFF}, {'B', 0x1FFF}, {'C', 0x0000}, {'D', 0x8FFF}};
    for (const auto& c : cases) {
        const float* tc = f.m_texCoords[c.c - 32];
        // Three pixels in from the corner lies well inside the cell. A multiple of 1/256 is exact
        // in a float, so the casts do not lose a pixel.
        const int x = static_cast<int>(tc[0] * 256) + 3, y = static_cast<int>(tc[1] * 256) + 3;
        EXPECT_EQ(Texel(x, y), c.texel) << c.c;
    }
    // Between cells the texture stays empty.
    EXPECT_EQ(Texel(10, 0), 0);
    EXPECT_EQ(Texel(0, 12), 0);
}

TEST_F(TextureFontTest, DrawTextWritesTwoTrianglesPerCharacter)
{
    CTextureFont& f = MakeFont();
    ASSERT_EQ(f.DrawText(20, 30, 0xFF00FF00, "AB"), D3D_OK);
    ASSERT_EQ(device->Draws().size(), 1u);
    EXPECT_EQ(device->Draws()[0].request.primitiveCount, 4u);
    EXPECT_EQ(device->Draws()[0].state.fvf, CTextureFont::kScreenVertexFvf);
    // Four floats of position, a 4-byte colour and two floats of texture coordinates make 28
    // bytes.
    EXPECT_EQ(device->Draws()[0].request.stride, 28u);
    const auto v = VerticesOf(0);
    const float* a = f.m_texCoords['A' - 32];
    const struct {
        float x, y, u, v;
    } want[] = {{19.5f, 41.5f, a[0], a[3]}, {19.5f, 29.5f, a[0], a[1]}, {29.5f, 41.5f, a[2], a[3]},
                {29.5f, 29.5f, a[2], a[1]}, {29.5f, 41.5f, a[2], a[3]}, {19.5f, 29.5f, a[0], a[1]}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(v[i].x, want[i].x);
        EXPECT_FLOAT_EQ(v[i].y, want[i].y);
        EXPECT_FLOAT_EQ(v[i].u, want[i].u);
        EXPECT_FLOAT_EQ(v[i].v, want[i].v);
        EXPECT_FLOAT_EQ(v[i].z, 0.9f);
        EXPECT_FLOAT_EQ(v[i].rhw, 1.0f);
        EXPECT_EQ(v[i].colour, 0xFF00FF00u);
    }
    // 'B' follows at the next cell.
    EXPECT_FLOAT_EQ(v[7].x, 29.5f);
}

TEST_F(TextureFontTest, NewlineReturnsToTheStartAndOtherCharactersOutsideTheRangeAreSkipped)
{
    CTextureFont& f = MakeFont();
    // The literal is split because the B would otherwise be read as another digit of the hex
    // escape. The bytes cover both ends of the range: a tab below 32, 0x7f just past '~', and two
    // above 0x7f, which are negative where char is signed.
    ASSERT_EQ(f.DrawText(5, 7, 0xFFFFFFFF, "A\t\x7f\xc3\xa9" "B\nC"), D3D_OK);
    ASSERT_EQ(device->Draws().size(), 1u);
    const auto v = VerticesOf(0);
    ASSERT_EQ(v.size(), 18u); // A, B and C only
    // Skipped characters take no width either, so B stands at 5 + 10 - 0.5 = 14.5.
    EXPECT_FLOAT_EQ(v[6 + 1].x, 5 + kAdvance - 0.5f);  // B right after A
    EXPECT_FLOAT_EQ(v[6 + 1].y, 7 - 0.5f);
    EXPECT_FLOAT_EQ(v[12 + 1].x, 5 - 0.5f);            // C at the start of the next line
    EXPECT_FLOAT_EQ(v[12 + 1].y, 7 + kCellHeight - 0.5f);
}

TEST_F(TextureFontTest, LongTextIsDrawnInCallsOfAHundredTriangles)
{
    CTextureFont& f = MakeFont();
    // 51 characters need 102 triangles, one quad more than a call of 100 holds.
    const std::string text(51, 'x');
    ASSERT_EQ(f.DrawText(0, 0, 0xFFFFFFFF, text.c_str()), D3D_OK);
    ASSERT_EQ(device->Draws().size(), 2u);
    EXPECT_EQ(device->Draws()[0].request.primitiveCount, 100u);
    EXPECT_EQ(device->Draws()[1].request.primitiveCount, 2u);
    // The last quad continues where the first call stopped.
    EXPECT_FLOAT_EQ(VerticesOf(1)[1].x, 50 * kAdvance - 0.5f);

    device->ClearCalls();
    // Exactly 50 characters fill one call, and no empty second call may follow.
    ASSERT_EQ(f.DrawText(0, 0, 0xFFFFFFFF, std::string(50, 'x').c_str()), D3D_OK);
    EXPECT_EQ(device->CountCalls("DrawPrimitive"), 1u);
}

TEST_F(TextureFontTest, CallersStateIsBackAfterDrawing)
{
    CTextureFont& f = MakeFont();
    IDirect3DTexture8* callers = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &callers), D3D_OK);
    // Each value set here that is also checked during the draw differs from what the font needs,
    // so a state that was not restored would be noticed.
    device->SetTexture(0, callers);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);

    ASSERT_EQ(f.DrawText(0, 0, 0xFFFFFFFF, "Hi", CTextureFont::kFiltered), D3D_OK);
    ASSERT_EQ(device->Draws().size(), 1u);
    const auto& during = device->Draws()[0].state;
    EXPECT_EQ(during.renderStates[D3DRS_ZENABLE], 0u);
    EXPECT_EQ(during.renderStates[D3DRS_ALPHABLENDENABLE], 1u);
    EXPECT_EQ(during.renderStates[D3DRS_FOGENABLE], 0u);
    // The caller never set this filter. The kFiltered flag changes it for the draw, so the font
    // has to put back a value it read from the device.
    EXPECT_EQ(during.stageStates[0][D3DTSS_MAGFILTER], DWORD(D3DTEXF_LINEAR));
    EXPECT_EQ(during.stageStates[1][D3DTSS_COLOROP], DWORD(D3DTOP_DISABLE));

    DWORD value = 0;
    device->GetRenderState(D3DRS_ZENABLE, &value);
    EXPECT_EQ(value, 1u);
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(value, 0u);
    device->GetRenderState(D3DRS_FOGENABLE, &value);
    EXPECT_EQ(value, 1u);
    device->GetRenderState(D3DRS_CULLMODE, &value);
    EXPECT_EQ(value, DWORD(D3DCULL_NONE));
    device->GetTextureStageState(0, D3DTSS_MINFILTER, &value);
    EXPECT_EQ(value, DWORD(D3DTEXF_LINEAR));
    device->GetTextureStageState(0, D3DTSS_MAGFILTER, &value);
    EXPECT_EQ(value, DWORD(D3DTEXF_POINT)); // the device's default, which the caller had
    device->GetTextureStageState(1, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, DWORD(D3DTOP_MODULATE));
    IDirect3DBaseTexture8* now = nullptr;
    // GetTexture adds a reference, which is why the result is released after the comparison. The
    // texture is then unbound before the test gives up its own reference.
    device->GetTexture(0, &now);
    EXPECT_EQ(now, callers);
    SafeRelease(now);
    device->SetTexture(0, nullptr);
    callers->Release();
}

TEST_F(TextureFontTest, FontThatCannotBeMadeDrawsNothingAndFails)
{
    CTextureFont missing("Missing", 12, 0);
    EXPECT_EQ(missing.InitDeviceObjects(device), E_FAIL);
    // The result is ignored on purpose here; what counts is that the font still has no texture and
    // refuses to draw.
    missing.RestoreDeviceObjects();
    device->ClearCalls();
    EXPECT_EQ(missing.m_texture, nullptr);
    EXPECT_EQ(missing.DrawText(0, 0, 0xFFFFFFFF, "x"), E_FAIL);
    EXPECT_EQ(device->CountCalls("DrawPrimitive"), 0u);

    CTextureFont noDevice("Arial", 12, 0);
    EXPECT_EQ(noDevice.DrawText(0, 0, 0xFFFFFFFF, "x"), E_FAIL);
    EXPECT_EQ(noDevice.RestoreDeviceObjects(), E_FAIL);

    // Without its vertex buffer (the device refused it) the font draws nothing.
    CTextureFont noBuffer("Arial", 12, 0);
    ASSERT_EQ(noBuffer.InitDeviceObjects(device), D3D_OK);
    // The refusal is set up after InitDeviceObjects has succeeded, so it strikes where
    // RestoreDeviceObjects creates the buffer. The device's own error code has to come back from
    // there.
    device->FailCalls("CreateVertexBuffer", D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(noBuffer.RestoreDeviceObjects(), D3DERR_OUTOFVIDEOMEMORY);
    device->ClearCalls();
    EXPECT_EQ(noBuffer.DrawText(0, 0, 0xFFFFFFFF, "x"), E_FAIL);
    EXPECT_EQ(device->CountCalls("DrawPrimitive"), 0u);
}

TEST_F(TextureFontTest, LongFaceNameIsCut)
{
    const std::string name(200, 'f');
    CTextureFont f(name.c_str(), 12, 0);
    // The name is cut to the array less one byte for the terminating zero. The font is never
    // initialised, so no rasterizer is asked for it.
    EXPECT_EQ(std::strlen(f.m_faceName), sizeof(f.m_faceName) - 1);
}

} // namespace
