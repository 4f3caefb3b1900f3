// Draws from buffers that follow one another in one state reach GL as one multi-draw: the picture
// must be the one that drawing them one at a time gives, whatever happens between them (a base
// vertex, a buffer's new contents, a state change, a buffer released while its draw is held back,
// overlapping draws whose order shows).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/gfx/gl/HeadlessDevice.h"

using gfxtest::Near;
using gfxtest::ScreenVertex;

namespace {

constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr UINT kWidth = 32, kHeight = 8;

// The four corners of pixels [x0, x1) x [0, 8): top left, top right, bottom left, bottom right.
void Corners(ScreenVertex out[4], float x0, float x1, D3DCOLOR c) {
  out[0] = {x0 - 0.5f, -0.5f, 0.5f, 1, c, 0, 0};
  out[1] = {x1 - 0.5f, -0.5f, 0.5f, 1, c, 1, 0};
  out[2] = {x0 - 0.5f, 7.5f, 0.5f, 1, c, 0, 1};
  out[3] = {x1 - 0.5f, 7.5f, 0.5f, 1, c, 1, 1};
}

IDirect3DVertexBuffer8* MakeVertices(IDirect3DDevice8* dev, const std::vector<ScreenVertex>& v) {
  IDirect3DVertexBuffer8* vb = nullptr;
  if (dev->CreateVertexBuffer(UINT(v.size() * sizeof v[0]), D3DUSAGE_WRITEONLY, kScreenFvf,
                              D3DPOOL_MANAGED, &vb) != D3D_OK)
    return nullptr;
  BYTE* p = nullptr;
  vb->Lock(0, 0, &p, 0);
  std::memcpy(p, v.data(), v.size() * sizeof v[0]);
  vb->Unlock();
  return vb;
}

// Draws the same steps on a fresh device, either as the program does (one after another) or
// waiting for GL after every draw, and returns the picture and how many draws GL was given.
struct Result {
  std::vector<uint8_t> pixels;
  uint64_t glCalls = 0;
  uint64_t glCallsAtRelease = 0;  // once the second buffer was released
  int draws = 0;
};

Result DrawSteps(gfxtest::HeadlessDevice& dev, bool waitEach) {
  Result result;
  auto drawn = [&](HRESULT hr) {
    EXPECT_EQ(hr, D3D_OK);
    ++result.draws;
    if (waitEach) dev.gl()->Finish();
  };
  dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  dev->SetRenderState(D3DRS_LIGHTING, FALSE);
  dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  dev->SetVertexShader(kScreenFvf);
  const uint64_t callsBefore = dev.gl()->GlDrawCalls();

  // Columns 0-3 (4 pixels each) as quads of four vertices; quad 4 spans columns 0 and 1 and is
  // drawn over them later, so the order of the draws shows.
  const D3DCOLOR colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF};
  std::vector<ScreenVertex> v(5 * 4);
  for (int q = 0; q < 4; ++q) Corners(&v[size_t(q) * 4], float(q * 4), float(q * 4 + 4), colours[q]);
  Corners(&v[16], 2, 6, colours[4]);
  IDirect3DVertexBuffer8* vb = MakeVertices(dev.get(), v);
  EXPECT_NE(vb, nullptr);
  if (!vb) return result;
  // Indices 0-5 name the first quad's corners, 6-11 those of quad 2 by their own values.
  const uint16_t indices[12] = {0, 1, 2, 2, 1, 3, 8, 9, 10, 10, 9, 11};
  IDirect3DIndexBuffer8* ib = nullptr;
  EXPECT_EQ(dev->CreateIndexBuffer(sizeof indices, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                   D3DPOOL_MANAGED, &ib),
            D3D_OK);
  BYTE* p = nullptr;
  ib->Lock(0, 0, &p, 0);
  std::memcpy(p, indices, sizeof indices);
  ib->Unlock();
  dev->SetStreamSource(0, vb, sizeof(ScreenVertex));
  dev->SetIndices(ib, 0);
  drawn(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2));   // quad 0
  dev->SetIndices(ib, 4);
  drawn(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2));   // quad 1 by its base
  dev->SetIndices(ib, 0);
  drawn(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 8, 4, 6, 2));   // quad 2 by its indices
  dev->SetIndices(ib, 16);
  drawn(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2));   // quad 4 over 0 and 1

  // Quad 4 is given new colours after the draws above were made from the old contents.
  vb->Lock(0, 0, &p, 0);
  auto* w = reinterpret_cast<ScreenVertex*>(p);
  for (int i = 0; i < 4; ++i) w[16 + i].colour = 0xFFFF00FF;
  vb->Unlock();
  dev->SetIndices(ib, 12);
  drawn(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2));   // quad 3
  dev->SetIndices(ib, 16);
  drawn(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2));   // quad 4 again, magenta

  // Plain strips from a second buffer that is released while its draws may still be held.
  std::vector<ScreenVertex> strips(8);
  Corners(&strips[0], 16, 20, 0xFF808080);
  Corners(&strips[4], 20, 24, 0xFF404040);
  IDirect3DVertexBuffer8* second = MakeVertices(dev.get(), strips);
  EXPECT_NE(second, nullptr);
  if (!second) return result;
  dev->SetStreamSource(0, second, sizeof(ScreenVertex));
  drawn(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
  drawn(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2));
  dev->SetStreamSource(0, vb, sizeof(ScreenVertex));
  EXPECT_EQ(second->Release(), 0u);
  result.glCallsAtRelease = dev.gl()->GlDrawCalls() - callsBefore;

  // A state change between two draws of the same buffers: the second blends half over black.
  dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  dev->SetRenderState(D3DRS_TEXTUREFACTOR, 0x80FFFFFF);
  dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
  dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  std::vector<ScreenVertex> last(4);
  Corners(last.data(), 24, 32, 0xFFFFFFFF);
  vb->Lock(0, 0, &p, 0);
  std::memcpy(p, last.data(), last.size() * sizeof last[0]);  // over quad 0's corners
  vb->Unlock();
  dev->SetIndices(ib, 0);
  drawn(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2));

  EXPECT_TRUE(dev.gl()->ReadBackBuffer(result.pixels));
  result.glCalls = dev.gl()->GlDrawCalls() - callsBefore;
  dev->SetStreamSource(0, nullptr, 0);
  dev->SetIndices(nullptr, 0);
  EXPECT_EQ(vb->Release(), 0u);
  EXPECT_EQ(ib->Release(), 0u);
  return result;
}

}  // namespace

TEST(JoinedDraws, PictureIsTheOneOfDrawsMadeOneAtATime) {
  QV_HEADLESS_DEVICE(joined, kWidth, kHeight);
  const Result together = DrawSteps(joined, false);
  QV_HEADLESS_DEVICE(single, kWidth, kHeight);
  const Result apart = DrawSteps(single, true);
  ASSERT_EQ(together.draws, 9);
  EXPECT_EQ(apart.glCalls, uint64_t(apart.draws));
  // The four draws before the new contents go as one, the two after them as one, the strips as
  // one, given to GL before their buffer went; the blended draw follows a state change.
  EXPECT_EQ(together.glCallsAtRelease, 3u);
  EXPECT_EQ(together.glCalls, 4u);
  ASSERT_EQ(together.pixels.size(), size_t(kWidth) * kHeight * 4);
  EXPECT_EQ(together.pixels, apart.pixels);

  joined.Read();
  struct Probe {
    UINT x;
    gfxtest::Rgba want;
  } const probes[] = {
      {0, {255, 0, 0, 255}},      {2, {255, 0, 255, 255}},    {5, {255, 0, 255, 255}},
      {7, {0, 255, 0, 255}},      {9, {0, 0, 255, 255}},      {13, {255, 255, 0, 255}},
      {17, {128, 128, 128, 255}}, {21, {64, 64, 64, 255}},    {28, {128, 128, 128, 255}},
  };
  for (const Probe& probe : probes)
    EXPECT_TRUE(Near(joined.Pixel(probe.x, 4), probe.want, 2)) << "column " << probe.x;
}
