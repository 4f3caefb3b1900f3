// The headless Direct3D object and the GL device's life: adapters, modes and checks, creation
// errors, present and the front buffer, reset, multisampling, device loss, and resources that
// outlive their device.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gfx/D3DXTex.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/ImageWriter.h"
#include "tests/gfx/gl/HeadlessDevice.h"

using gfxtest::Near;
using gfxtest::Rgba;
using gfxtest::ScreenVertex;

namespace {

constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

void ScreenQuad(ScreenVertex out[6], float x0, float y0, float x1, float y1, D3DCOLOR c) {
  const ScreenVertex a{x0 - 0.5f, y0 - 0.5f, 0.5f, 1, c, 0, 0},
      b{x1 - 0.5f, y0 - 0.5f, 0.5f, 1, c, 1, 0}, d{x0 - 0.5f, y1 - 0.5f, 0.5f, 1, c, 0, 1},
      e{x1 - 0.5f, y1 - 0.5f, 0.5f, 1, c, 1, 1};
  out[0] = a, out[1] = b, out[2] = d, out[3] = d, out[4] = b, out[5] = e;
}

struct D3DRelease {
  void operator()(IDirect3D8* d) const { d->Release(); }
};

D3DPRESENT_PARAMETERS Windowed(HWND target) {
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.BackBufferCount = 2;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.hDeviceWindow = target;
  pp.Windowed = TRUE;
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D16;
  return pp;
}

}  // namespace

TEST(HeadlessDirect3D, AdaptersModesAndChecks) {
  std::string why;
  std::unique_ptr<plat::gfx::GlDirect3D, D3DRelease> d3d(plat::gfx::GlDirect3D::CreateHeadless(&why));
  if (!d3d) GTEST_SKIP() << "no headless OpenGL: " << why;
  EXPECT_EQ(d3d->GetAdapterCount(), 1u);
  D3DADAPTER_IDENTIFIER8 id{};
  ASSERT_EQ(d3d->GetAdapterIdentifier(0, 0, &id), D3D_OK);
  EXPECT_EQ(std::string(id.Description).rfind("OpenGL ", 0), 0u) << id.Description;
  EXPECT_EQ(d3d->GetAdapterIdentifier(1, 0, &id), D3DERR_INVALIDCALL);
  RECT monitor{};
  ASSERT_EQ(d3d->GetAdapterMonitorRect(0, &monitor), D3D_OK);
  EXPECT_EQ(monitor.right - monitor.left, 1024);
  EXPECT_EQ(d3d->GetAdapterMonitor(1), nullptr);

  // The standard sizes that fit 1024 x 768, in each of the two formats.
  const UINT modes = d3d->GetAdapterModeCount(0);
  ASSERT_EQ(modes, 6u);
  bool has640x480R5G6B5 = false, has800x600X8R8G8B8 = false;
  for (UINT i = 0; i < modes; ++i) {
    D3DDISPLAYMODE m{};
    ASSERT_EQ(d3d->EnumAdapterModes(0, i, &m), D3D_OK);
    EXPECT_LE(m.Width, 1024u);
    has640x480R5G6B5 |= m.Width == 640 && m.Height == 480 && m.Format == D3DFMT_R5G6B5;
    has800x600X8R8G8B8 |= m.Width == 800 && m.Height == 600 && m.Format == D3DFMT_X8R8G8B8;
  }
  EXPECT_TRUE(has640x480R5G6B5);
  EXPECT_TRUE(has800x600X8R8G8B8);
  D3DDISPLAYMODE current{};
  ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &current), D3D_OK);
  EXPECT_EQ(current.Format, D3DFMT_X8R8G8B8);

  struct {
    D3DFORMAT format;
    DWORD usage;
    D3DRESOURCETYPE type;
    HRESULT result;
  } const formats[] = {
      {D3DFMT_DXT1, 0, D3DRTYPE_TEXTURE, D3D_OK},
      {D3DFMT_A4R4G4B4, 0, D3DRTYPE_TEXTURE, D3D_OK},
      {D3DFMT_D16, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3D_OK},
      {D3DFMT_P8, 0, D3DRTYPE_TEXTURE, D3DERR_NOTAVAILABLE},
  };
  for (const auto& f : formats)
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, f.usage, f.type, f.format),
              f.result)
        << f.format;
  d3d->RefuseFormat(D3DFMT_DXT1);
  EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, 0, D3DRTYPE_TEXTURE,
                                   D3DFMT_DXT1),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE,
                                            D3DMULTISAMPLE_NONE),
            D3D_OK);
  EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE,
                                            D3DMULTISAMPLE_3_SAMPLES),
            D3DERR_NOTAVAILABLE);
  D3DCAPS8 caps{};
  ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
  EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
  EXPECT_TRUE(caps.RasterCaps & D3DPRASTERCAPS_ZBIAS);
  EXPECT_GE(caps.MaxTextureWidth, 1024u);
  EXPECT_EQ(caps.MaxActiveLights, 8u);
}

TEST(HeadlessDirect3D, CreateDeviceRefusesWhatItCannotMake) {
  std::string why;
  std::unique_ptr<plat::gfx::GlDirect3D, D3DRelease> d3d(plat::gfx::GlDirect3D::CreateHeadless(&why));
  if (!d3d) GTEST_SKIP() << "no headless OpenGL: " << why;
  plat::gfx::HeadlessTarget target(64, 48);
  IDirect3DDevice8* dev = reinterpret_cast<IDirect3DDevice8*>(1);
  D3DPRESENT_PARAMETERS pp = Windowed(&target);
  // An adapter number past the last, as the view passes when no monitor holds the window.
  EXPECT_EQ(d3d->CreateDevice(1, D3DDEVTYPE_HAL, &target, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                              &pp, &dev),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(dev, nullptr);
  // Full screen in a mode the adapter does not list.
  pp = Windowed(&target);
  pp.Windowed = FALSE;
  pp.BackBufferWidth = 1000, pp.BackBufferHeight = 700, pp.BackBufferFormat = D3DFMT_R5G6B5;
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, &target, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                              &pp, &dev),
            D3DERR_INVALIDCALL);
  // Full screen at 800 x 600 R5G6B5: the back buffer has the mode's size whatever the window.
  pp.BackBufferWidth = 800, pp.BackBufferHeight = 600;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, &target, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                              &pp, &dev),
            D3D_OK);
  D3DVIEWPORT8 vp{};
  dev->GetViewport(&vp);
  EXPECT_EQ(vp.Width, 800u);
  EXPECT_EQ(vp.Height, 600u);
  IDirect3DSurface8* bb = nullptr;
  ASSERT_EQ(dev->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &bb), D3D_OK);
  D3DSURFACE_DESC desc{};
  bb->GetDesc(&desc);
  EXPECT_EQ(desc.Format, D3DFMT_R5G6B5);
  EXPECT_EQ(desc.Width, 800u);
  bb->Release();
  // A full-screen device whose window lost the focus is lost; a windowed one never is.
  target.SetLost(true);
  EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(dev->Release(), 0u);
  pp = Windowed(&target);
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, &target, 0, &pp, &dev), D3D_OK);
  EXPECT_EQ(pp.BackBufferWidth, 64u);  // windowed size 0: the target's client size
  EXPECT_EQ(pp.BackBufferHeight, 48u);
  EXPECT_EQ(dev->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(dev->Release(), 0u);
}

// Present copies the back buffer to the front buffer; GetFrontBuffer gives the last presented
// frame even after the back buffer has moved on.
TEST(HeadlessDevice, PresentFillsTheFrontBuffer) {
  QV_HEADLESS_DEVICE(dev, 8, 4);
  dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
  ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
  IDirect3DSurface8* front = nullptr;
  ASSERT_EQ(dev->CreateImageSurface(10, 5, D3DFMT_A8R8G8B8, &front), D3D_OK);
  ASSERT_EQ(dev->GetFrontBuffer(front), D3D_OK);
  D3DLOCKED_RECT lr{};
  front->LockRect(&lr, nullptr, D3DLOCK_READONLY);
  uint32_t inside, outside;
  std::memcpy(&inside, static_cast<uint8_t*>(lr.pBits) + 3 * lr.Pitch + 7 * 4, 4);
  std::memcpy(&outside, static_cast<uint8_t*>(lr.pBits) + 4 * lr.Pitch + 9 * 4, 4);
  front->UnlockRect();
  EXPECT_EQ(inside, 0xFF00FF00u);
  EXPECT_EQ(outside, 0xFF000000u);
  front->Release();
  // Present inside a scene is refused, as Direct3D refuses it.
  dev->BeginScene();
  EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
  dev->EndScene();
}

// Reset is refused while a default-pool resource lives; afterwards the device has its new size
// and Direct3D's initial states again, and draws.
TEST(HeadlessDevice, ResetRebuildsTheBackBuffer) {
  QV_HEADLESS_DEVICE(dev, 16, 16);
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(dev->CreateVertexBuffer(8400, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT,
                                    &vb),
            D3D_OK);
  dev->SetRenderState(D3DRS_LIGHTING, FALSE);
  plat::gfx::HeadlessTarget bigger(32, 24);
  D3DPRESENT_PARAMETERS pp = Windowed(&bigger);
  EXPECT_EQ(dev->Reset(&pp), D3DERR_INVALIDCALL);
  vb->Release();
  ASSERT_EQ(dev->Reset(&pp), D3D_OK);
  DWORD lighting = 0;
  dev->GetRenderState(D3DRS_LIGHTING, &lighting);
  EXPECT_EQ(lighting, DWORD(TRUE));
  dev->SetRenderState(D3DRS_LIGHTING, FALSE);
  dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  dev->SetVertexShader(kScreenFvf);
  ScreenVertex v[6];
  ScreenQuad(v, 20, 10, 32, 24, 0xFF0000FF);
  ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(ScreenVertex)), D3D_OK);
  std::vector<uint8_t> px;
  ASSERT_TRUE(dev.gl()->ReadBackBuffer(px));
  ASSERT_EQ(px.size(), 32u * 24 * 4);
  EXPECT_EQ(px[(23 * 32 + 31) * 4 + 0], 255);  // blue at the new bottom right
  EXPECT_EQ(px[(0 * 32 + 0) * 4 + 0], 0);
}

// A multisampled back buffer resolves for read-back: a half-covered pixel on a triangle's edge is
// a mix, an inside pixel the full colour.
TEST(HeadlessDevice, MultisampledBackBufferResolves) {
  std::string why;
  auto holder = gfxtest::HeadlessDevice::Make(16, 16, &why, D3DMULTISAMPLE_4_SAMPLES);
  if (!holder) GTEST_SKIP() << "no 4-sample headless OpenGL: " << why;
  auto& dev = *holder;
  dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  dev->SetRenderState(D3DRS_LIGHTING, FALSE);
  dev->SetVertexShader(kScreenFvf);
  // A triangle whose diagonal edge crosses pixel centres.
  const ScreenVertex v[3] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                             {15.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                             {-0.5f, 15.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0}};
  ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(ScreenVertex)), D3D_OK);
  dev.Read();
  EXPECT_TRUE(Near(dev.Pixel(2, 2), {255, 255, 255, 255}, 0));
  const Rgba edge = dev.Pixel(8, 7);
  EXPECT_GT(edge.r, 20);
  EXPECT_LT(edge.r, 235);
  EXPECT_TRUE(Near(dev.Pixel(14, 14), {0, 0, 0, 255}, 0));
}

// The heads-up font's way of drawing, on the GL device: an A4R4G4B4 glyph texture, the text
// state block (blend, alpha test 8, stage 0 texture x diffuse), pretransformed quads in a
// dynamic buffer; afterwards the caller's state is back.
TEST(HeadlessDevice, FontStyleTextDrawsAndRestoresState) {
  QV_HEADLESS_DEVICE(dev, 16, 8);
  IDirect3DTexture8* glyphs = nullptr;
  ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &glyphs), D3D_OK);
  D3DLOCKED_RECT lr{};
  glyphs->LockRect(0, &lr, nullptr, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      // Left half white with full coverage, right half no coverage.
      const uint16_t t = x < 2 ? 0xFFFF : 0x0000;
      std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * 2, &t, 2);
    }
  glyphs->UnlockRect(0);
  DWORD blocks[2] = {};
  for (DWORD& token : blocks) {
    dev->BeginStateBlock();
    dev->SetTexture(0, glyphs);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dev->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    dev->SetRenderState(D3DRS_ALPHAREF, 0x08);
    dev->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    dev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    dev->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    ASSERT_EQ(dev->EndStateBlock(&token), D3D_OK);
  }
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(dev->CreateVertexBuffer(8400, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT,
                                    &vb),
            D3D_OK);
  dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000080, 1.0f, 0);
  dev->CaptureStateBlock(blocks[0]);
  dev->ApplyStateBlock(blocks[1]);
  dev->SetVertexShader(kScreenFvf);
  dev->SetStreamSource(0, vb, sizeof(ScreenVertex));
  for (int pass = 0; pass < 2; ++pass) {
    BYTE* p = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &p, D3DLOCK_DISCARD), D3D_OK);
    ScreenVertex q[6];
    // Yellow text over the left 8 pixels in pass 0, then the right 8 in pass 1.
    ScreenQuad(q, float(8 * pass), 0, float(8 * pass + 8), 8, 0xFFFFFF00);
    std::memcpy(p, q, sizeof q);
    vb->Unlock();
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
  }
  dev->ApplyStateBlock(blocks[0]);
  dev.Read();
  EXPECT_TRUE(Near(dev.Pixel(1, 4), {255, 255, 0, 255}, 0));   // covered texel: text colour
  EXPECT_TRUE(Near(dev.Pixel(6, 4), {0, 0, 128, 255}, 0));     // no coverage: background
  EXPECT_TRUE(Near(dev.Pixel(9, 4), {255, 255, 0, 255}, 0));   // the relocked buffer's quad
  DWORD z = 0, blend = 1;
  dev->GetRenderState(D3DRS_ZENABLE, &z);
  dev->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
  EXPECT_EQ(z, DWORD(D3DZB_TRUE));
  EXPECT_EQ(blend, DWORD(FALSE));
  IDirect3DBaseTexture8* bound = reinterpret_cast<IDirect3DBaseTexture8*>(1);
  dev->GetTexture(0, &bound);
  EXPECT_EQ(bound, nullptr);
  dev->SetStreamSource(0, nullptr, 0);
  dev->DeleteStateBlock(blocks[0]);
  dev->DeleteStateBlock(blocks[1]);
  EXPECT_EQ(vb->Release(), 0u);
  EXPECT_EQ(glyphs->Release(), 0u);
}

// A DXT1 texture on the GL device: a three-colour block's fourth index is transparent black,
// which the alpha test removes (the keyed support textures rely on it).
TEST(HeadlessDevice, Dxt1PunchThroughTexelsAreTransparent) {
  QV_HEADLESS_DEVICE(dev, 8, 8);
  // One 4 x 4 block, colour 0 <= colour 1 (three-colour mode): indices 0 (left) and 3 (right).
  plat::gfx::DecodedImage img;
  img.layout = plat::gfx::PixelLayout::DXT1;
  std::vector<uint8_t> block = {0x00, 0xF8, 0xFF, 0xFF,  // c0 = red (0xF800), c1 = white
                                0xF0, 0xF0, 0xF0, 0xF0};  // rows: 0, 0, 3, 3 (two bits each)
  img.levels.push_back({4, 4, block});
  const auto dds = plat::gfx::EncodeDds(img);
  IDirect3DTexture8* tex = nullptr;
  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(dev.get(), dds.data(), UINT(dds.size()),
                                                D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN,
                                                D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT, 0,
                                                nullptr, nullptr, &tex),
            D3D_OK);
  D3DSURFACE_DESC d{};
  tex->GetLevelDesc(0, &d);
  EXPECT_EQ(d.Format, D3DFMT_DXT1);
  dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF00FF00, 1.0f, 0);
  dev->SetRenderState(D3DRS_LIGHTING, FALSE);
  dev->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  dev->SetRenderState(D3DRS_ALPHAREF, 0x80);
  dev->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  dev->SetTexture(0, tex);
  dev->SetVertexShader(kScreenFvf);
  ScreenVertex v[6];
  ScreenQuad(v, 0, 0, 8, 8, 0xFFFFFFFF);
  ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(ScreenVertex)), D3D_OK);
  dev.Read();
  EXPECT_TRUE(Near(dev.Pixel(1, 1), {255, 0, 0, 255}, 4));  // index 0: red
  EXPECT_TRUE(Near(dev.Pixel(6, 1), {0, 255, 0, 255}, 0));  // index 3: background shows
  dev->SetTexture(0, nullptr);
  tex->Release();
}

// Points take the point size; lines and the wireframe fill mode draw only edges.
TEST(HeadlessDevice, PointsLinesAndWireframe) {
  QV_HEADLESS_DEVICE(dev, 16, 16);
  dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  dev->SetRenderState(D3DRS_LIGHTING, FALSE);
  dev->SetVertexShader(kScreenFvf);
  float size = 4.0f;
  DWORD bits;
  std::memcpy(&bits, &size, 4);
  dev->SetRenderState(D3DRS_POINTSIZE, bits);
  const ScreenVertex point{8.0f, 8.0f, 0.5f, 1, 0xFFFF0000, 0, 0};
  ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof(ScreenVertex)), D3D_OK);
  dev.Read();
  EXPECT_TRUE(Near(dev.Pixel(7, 7), {255, 0, 0, 255}, 0));
  EXPECT_TRUE(Near(dev.Pixel(9, 9), {255, 0, 0, 255}, 0));
  EXPECT_TRUE(Near(dev.Pixel(11, 11), {0, 0, 0, 255}, 0));

  dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  dev->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
  dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  ScreenVertex q[6];
  ScreenQuad(q, 2, 2, 14, 14, 0xFFFFFFFF);
  ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, q, sizeof(ScreenVertex)), D3D_OK);
  dev.Read();
  EXPECT_TRUE(Near(dev.Pixel(5, 11), {0, 0, 0, 255}, 0));  // inside a triangle: not filled
  int lit = 0;
  for (UINT x = 0; x < 16; ++x) lit += dev.Pixel(x, 2).r > 128;
  EXPECT_GE(lit, 8);  // the top edge is drawn
}

// Stage 0 disabled shows the vertex diffuse colour; SELECTARG2 and MODULATE2X combine as named.
TEST(HeadlessDevice, StageOperationsCombineTheirArguments) {
  struct Case {
    const char* name;
    DWORD op, arg1, arg2;
    Rgba want;
  };
  // Diffuse (200, 100, 50); texture factor (64, 128, 255).
  const Case cases[] = {
      {"disabled", D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, {200, 100, 50, 255}},
      {"select factor", D3DTOP_SELECTARG2, D3DTA_DIFFUSE, D3DTA_TFACTOR, {64, 128, 255, 255}},
      {"modulate", D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TFACTOR,
       {200 * 64 / 255, 100 * 128 / 255, 50, 255}},
      {"modulate 2x", D3DTOP_MODULATE2X, D3DTA_DIFFUSE, D3DTA_TFACTOR,
       {2 * 200 * 64 / 255, 2 * 100 * 128 / 255, 100, 255}},
      {"add", D3DTOP_ADD, D3DTA_DIFFUSE, D3DTA_TFACTOR, {255, 228, 255, 255}},
      {"complement", D3DTOP_SELECTARG1, D3DTA_DIFFUSE | D3DTA_COMPLEMENT, D3DTA_TFACTOR,
       {55, 155, 205, 255}},
  };
  for (const Case& k : cases) {
    QV_HEADLESS_DEVICE(dev, 8, 8);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetRenderState(D3DRS_TEXTUREFACTOR, D3DCOLOR_XRGB(64, 128, 255));
    dev->SetTextureStageState(0, D3DTSS_COLOROP, k.op);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, k.arg1);
    dev->SetTextureStageState(0, D3DTSS_COLORARG2, k.arg2);
    dev->SetVertexShader(kScreenFvf);
    ScreenVertex v[6];
    ScreenQuad(v, 0, 0, 8, 8, D3DCOLOR_XRGB(200, 100, 50));
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(ScreenVertex)), D3D_OK);
    dev.Read();
    EXPECT_TRUE(Near(dev.Pixel(4, 4), k.want)) << k.name;
  }
}

// Textures and buffers that outlive their device keep their memory and release cleanly.
TEST(HeadlessDevice, ResourcesOutliveTheirDevice) {
  IDirect3DTexture8* tex = nullptr;
  IDirect3DVertexBuffer8* vb = nullptr;
  {
    QV_HEADLESS_DEVICE(dev, 8, 8);
    ASSERT_EQ(dev->CreateTexture(4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
    ASSERT_EQ(dev->CreateVertexBuffer(3 * 28, 0, kScreenFvf, D3DPOOL_MANAGED, &vb), D3D_OK);
    // Draw once so both have GL objects.
    dev->SetTexture(0, tex);
    dev->SetVertexShader(kScreenFvf);
    dev->SetStreamSource(0, vb, 28);
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    dev->SetTexture(0, nullptr);
    dev->SetStreamSource(0, nullptr, 0);
  }
  IDirect3DDevice8* owner = reinterpret_cast<IDirect3DDevice8*>(1);
  EXPECT_EQ(tex->GetDevice(&owner), D3DERR_INVALIDCALL);
  EXPECT_EQ(owner, nullptr);
  D3DLOCKED_RECT lr{};
  EXPECT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
  tex->UnlockRect(0);
  EXPECT_EQ(tex->Release(), 0u);
  EXPECT_EQ(vb->Release(), 0u);
}

// A screenshot: the render target saved as a 24-bit BMP reads back with the same pixels, top
// row first.
TEST(HeadlessDevice, RenderTargetSavesAsBmp) {
  QV_HEADLESS_DEVICE(dev, 12, 6);
  dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204080, 1.0f, 0);
  const D3DRECT corner{0, 0, 2, 1};
  dev->Clear(1, &corner, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
  IDirect3DSurface8* target = nullptr;
  ASSERT_EQ(dev->GetRenderTarget(&target), D3D_OK);
  const std::string path = ::testing::TempDir() + "qv_gfx_screenshot.bmp";
  ASSERT_EQ(D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_BMP, target, nullptr, nullptr), D3D_OK);
  target->Release();
  IDirect3DTexture8* tex = nullptr;
  ASSERT_EQ(D3DXCreateTextureFromFileEx(dev.get(), path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
                                        D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                        D3DX_DEFAULT, 0, nullptr, nullptr, &tex),
            D3D_OK);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(tex->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  uint32_t topLeft, bottomRight;
  std::memcpy(&topLeft, lr.pBits, 4);
  std::memcpy(&bottomRight, static_cast<uint8_t*>(lr.pBits) + 5 * lr.Pitch + 11 * 4, 4);
  tex->UnlockRect(0);
  EXPECT_EQ(topLeft, 0xFFFF0000u);
  EXPECT_EQ(bottomRight, 0xFF204080u);
  tex->Release();
  std::remove(path.c_str());
}
