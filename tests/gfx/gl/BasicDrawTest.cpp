// Pixel tests of the headless device: clears, pretransformed quads on exact pixel edges, indexed
// draws with 16- and 32-bit indices and a base vertex, read-back orientation.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/gfx/gl/HeadlessDevice.h"

using gfxtest::Near;
using gfxtest::Rgba;
using gfxtest::ScreenVertex;

namespace {

// The flags must match the field order of ScreenVertex as Quad fills it: position with 1/w,
// colour, then one pair of texture coordinates.
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Two triangles covering pixels [x0, x1) x [y0, y1), with the usual -0.5 offset.
void Quad(ScreenVertex out[6], float x0, float y0, float x1, float y1, D3DCOLOR c, float z = 0.5f) {
  // Direct3D 8 puts pixel centres at whole coordinates. A quad from 4 to 10 thus spans 3.5 to 9.5
  // and covers the centres 4 to 9, with no centre on an edge.
  const ScreenVertex a{x0 - 0.5f, y0 - 0.5f, z, 1, c, 0, 0}, b{x1 - 0.5f, y0 - 0.5f, z, 1, c, 1, 0},
      d{x0 - 0.5f, y1 - 0.5f, z, 1, c, 0, 1}, e{x1 - 0.5f, y1 - 0.5f, z, 1, c, 1, 1};
  // Clockwise on screen, the front face under the default culling.
  out[0] = a, out[1] = b, out[2] = d, out[3] = d, out[4] = b, out[5] = e;
}

}  // namespace

TEST(HeadlessDevice, ClearReadsBackTopDownWithinRects) {
  QV_HEADLESS_DEVICE(dev, 16, 8);
  ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF204060, 1.0f, 0), D3D_OK);
  // The right and bottom edges are exclusive, so this clears rows 0 and 1 and leaves row 2 in the
  // first colour.
  const D3DRECT top{0, 0, 16, 2};
  ASSERT_EQ(dev->Clear(1, &top, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
  // The read comes after Present, so the picture has to survive it.
  dev.get()->Present(nullptr, nullptr, nullptr, nullptr);
  dev.Read();
  // OpenGL's rows run from the bottom up. Without the flip the red band would turn up in rows 6
  // and 7.
  EXPECT_TRUE(Near(dev.Pixel(5, 0), {255, 0, 0, 255}, 0));
  EXPECT_TRUE(Near(dev.Pixel(5, 1), {255, 0, 0, 255}, 0));
  EXPECT_TRUE(Near(dev.Pixel(5, 2), {0x20, 0x40, 0x60, 255}, 0));
  EXPECT_TRUE(Near(dev.Pixel(15, 7), {0x20, 0x40, 0x60, 255}, 0));
}

TEST(HeadlessDevice, ScreenQuadLandsOnExactPixelEdges) {
  QV_HEADLESS_DEVICE(dev, 16, 16);
  dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  dev->SetRenderState(D3DRS_LIGHTING, FALSE);
  dev->SetVertexShader(kScreenFvf);
  ScreenVertex v[6];
  Quad(v, 4, 2, 10, 12, 0xFF00FF00);
  ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(ScreenVertex)), D3D_OK);
  dev.Read();
  // The probes sit on both sides of each edge: columns 3 and 4, 9 and 10, rows 1 and 2, 11 and 12.
  // A shift by a single pixel in any direction fails at least one of them.
  struct {
    UINT x, y;
    bool inside;
  } const probes[] = {{4, 2, true},   {9, 11, true},  {3, 2, false}, {10, 2, false},
                      {4, 1, false},  {4, 12, false}, {9, 2, true},  {4, 11, true}};
  for (const auto& p : probes) {
    const Rgba want = p.inside ? Rgba{0, 255, 0, 255} : Rgba{0, 0, 0, 255};
    EXPECT_TRUE(Near(dev.Pixel(p.x, p.y), want, 0)) << p.x << "," << p.y;
  }
}

TEST(HeadlessDevice, IndexedDrawsUseTheirBaseVertexWith16And32BitIndices) {
  for (D3DFORMAT format : {D3DFMT_INDEX16, D3DFMT_INDEX32}) {
    // Declared inside the loop, so each index format gets a device with fresh state.
    QV_HEADLESS_DEVICE(dev, 16, 16);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetVertexShader(kScreenFvf);
    // Vertices 0-3: a red quad on the left; 4-7: a blue quad on the right.
    ScreenVertex verts[8];
    ScreenVertex tmp[6];
    Quad(tmp, 0, 0, 8, 16, 0xFFFF0000);
    // Quad repeats two corners for its second triangle; elements 0, 1, 2 and 5 are the four
    // distinct ones.
    verts[0] = tmp[0], verts[1] = tmp[1], verts[2] = tmp[2], verts[3] = tmp[5];
    Quad(tmp, 8, 0, 16, 16, 0xFF0000FF);
    verts[4] = tmp[0], verts[5] = tmp[1], verts[6] = tmp[2], verts[7] = tmp[5];
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(dev->CreateVertexBuffer(sizeof verts, D3DUSAGE_WRITEONLY, kScreenFvf,
                                      D3DPOOL_MANAGED, &vb),
              D3D_OK);
    BYTE* p = nullptr;
    vb->Lock(0, 0, &p, 0);
    std::memcpy(p, verts, sizeof verts);
    vb->Unlock();
    IDirect3DIndexBuffer8* ib = nullptr;
    const UINT isz = format == D3DFMT_INDEX32 ? 4 : 2;
    ASSERT_EQ(dev->CreateIndexBuffer(6 * isz, D3DUSAGE_WRITEONLY, format, D3DPOOL_MANAGED, &ib),
              D3D_OK);
    // This is the same corner order as in Quad, so both triangles stay clockwise and survive the
    // default culling.
    const uint32_t idx[6] = {0, 1, 2, 2, 1, 3};
    ib->Lock(0, 0, &p, 0);
    for (int i = 0; i < 6; ++i) {
      if (isz == 4)
        std::memcpy(p + 4 * i, &idx[i], 4);
      else {
        // The value is narrowed first, so the copy of 2 bytes does not depend on the byte order of
        // the 32-bit source.
        const uint16_t s = uint16_t(idx[i]);
        std::memcpy(p + 2 * i, &s, 2);
      }
    }
    ib->Unlock();
    dev->SetStreamSource(0, vb, sizeof(ScreenVertex));
    dev->SetIndices(ib, 4);  // the same indices name the blue quad
    // The vertex range 0 to 3 is relative to the base, so it really means vertices 4 to 7.
    ASSERT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
    dev.Read();
    EXPECT_TRUE(Near(dev.Pixel(12, 8), {0, 0, 255, 255}, 0)) << format;
    // The left half must still be black: if the base were ignored, the red quad would be here.
    EXPECT_TRUE(Near(dev.Pixel(3, 8), {0, 0, 0, 255}, 0)) << format;
    // Back at base 0, the unchanged index buffer draws the red quad; there is no clear in between.
    dev->SetIndices(ib, 0);
    ASSERT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
    dev.Read();
    EXPECT_TRUE(Near(dev.Pixel(3, 8), {255, 0, 0, 255}, 0)) << format;
    // Unbinding gives up the device's references, so the releases below can return 0.
    dev->SetStreamSource(0, nullptr, 0);
    dev->SetIndices(nullptr, 0);
    EXPECT_EQ(vb->Release(), 0u);
    EXPECT_EQ(ib->Release(), 0u);
  }
}

TEST(HeadlessDevice, BackBufferWithoutAlphaReadsOpaqueToTheLastColumnOfAnOddWidth) {
  QV_HEADLESS_DEVICE(dev, 7, 3);
  // The clear's alpha of 0 reaches GL's colour buffer; the X8R8G8B8 back buffer reads opaque.
  ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00112233, 1.0f, 0), D3D_OK);
  // Every pixel of the 7 x 3 picture is checked, including column 6, the last one of the odd
  // width, so a row read with the wrong length would show.
  dev.Read();
  for (UINT y = 0; y < 3; ++y)
    for (UINT x = 0; x < 7; ++x)
      EXPECT_TRUE(Near(dev.Pixel(x, y), {0x11, 0x22, 0x33, 255}, 0)) << x << "," << y;
}
