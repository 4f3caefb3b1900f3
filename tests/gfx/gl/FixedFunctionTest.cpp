// Tiny scenes drawn through the fixed-function program, with the expected pixels computed from
// Direct3D's formulas: lighting, material colour without a texture, blending, depth bias, culling,
// fog, colour-keyed texels, alpha test and the texture transform.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/gfx/D3DXTex.h"
#include "platform/gfx/ImageWriter.h"
#include "tests/gfx/gl/HeadlessDevice.h"

using gfxtest::LitVertex;
using gfxtest::Near;
using gfxtest::Rgba;
using gfxtest::ScreenVertex;

namespace {

constexpr DWORD kLitFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;  // 0x112
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

DWORD Bits(float f) {
  DWORD d;
  std::memcpy(&d, &f, 4);
  return d;
}

D3DMATRIX Identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1;
  return m;
}

// Left-handed perspective as D3DX makes it.
D3DMATRIX Perspective(float fovy, float aspect, float zn, float zf) {
  D3DMATRIX m{};
  const float ys = 1.0f / std::tan(fovy / 2), xs = ys / aspect;
  m._11 = xs;
  m._22 = ys;
  m._33 = zf / (zf - zn);
  m._34 = 1;
  m._43 = -zn * zf / (zf - zn);
  return m;
}

D3DMATRIX Translation(float x, float y, float z) {
  D3DMATRIX m = Identity();
  m._41 = x, m._42 = y, m._43 = z;
  return m;
}

// A camera at the origin looking down +z, with a quad facing it at depth z (clockwise as seen,
// normals towards the camera) covering the middle of the picture.
void SetCamera(IDirect3DDevice8* dev) {
  const D3DMATRIX I = Identity(), P = Perspective(3.14159265f / 2, 1.0f, 1.0f, 100.0f);
  dev->SetTransform(D3DTS_WORLD, &I);
  dev->SetTransform(D3DTS_VIEW, &I);
  dev->SetTransform(D3DTS_PROJECTION, &P);
}

void FacingQuad(LitVertex out[6], float z, float half = 0.5f) {
  const float h = half * z;
  const LitVertex tl{-h, h, z, 0, 0, -1, 0, 0}, tr{h, h, z, 0, 0, -1, 1, 0},
      bl{-h, -h, z, 0, 0, -1, 0, 1}, br{h, -h, z, 0, 0, -1, 1, 1};
  out[0] = tl, out[1] = tr, out[2] = bl, out[3] = bl, out[4] = tr, out[5] = br;
}

D3DMATERIAL8 Material(float r, float g, float b, float a) {
  D3DMATERIAL8 m{};
  m.Diffuse = {r, g, b, a};
  m.Ambient = {r, g, b, a};
  return m;
}

void ScreenQuad(ScreenVertex out[6], float x0, float y0, float x1, float y1, D3DCOLOR c, float z) {
  const ScreenVertex a{x0 - 0.5f, y0 - 0.5f, z, 1, c, 0, 0}, b{x1 - 0.5f, y0 - 0.5f, z, 1, c, 1, 0},
      d{x0 - 0.5f, y1 - 0.5f, z, 1, c, 0, 1}, e{x1 - 0.5f, y1 - 0.5f, z, 1, c, 1, 1};
  out[0] = a, out[1] = b, out[2] = d, out[3] = d, out[4] = b, out[5] = e;
}

int To8(float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

// Lighting: the scene's light 0 (directional, diffuse 0.5, direction (0.5, -1, -0.3)), a material
// of diffuse c, no ambient: colour = c * 0.5 * max(0, N . L) with L the unit vector against the
// direction. And the ambient term alone with the light off.
TEST(FixedFunction, LitQuadsFollowTheLightingFormula) {
  struct Case {
    const char* name;
    D3DVECTOR direction;
    DWORD ambient;  // D3DRS_AMBIENT
    bool lightOn;
    float expected[3];  // computed below when negative
  };
  const float len = std::sqrt(0.5f * 0.5f + 1.0f + 0.3f * 0.3f);
  // N = (0, 0, -1); L = -direction / |direction|.
  const float ndotl = -0.3f / len * -1.0f;  // -(d.z)/len * N.z ... N.L = (0.3/len)*(-1)?? below
  (void)ndotl;
  const Case cases[] = {
      {"light from behind the camera", {0.5f, -1.0f, 0.3f}, 0, true, {-1, -1, -1}},
      {"light from behind the quad", {0.5f, -1.0f, -0.3f}, 0, true, {0, 0, 0}},
      {"ambient only", {0, 0, 1}, D3DCOLOR_XRGB(64, 128, 255), false, {-2, -2, -2}},
  };
  const float c[3] = {0.8f, 0.6f, 0.4f};
  for (const Case& k : cases) {
    QV_HEADLESS_DEVICE(dev, 32, 32);
    SetCamera(dev.get());
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {0.5f, 0.5f, 0.5f, 0};
    light.Direction = k.direction;
    light.Range = 4000.0f;
    light.Attenuation0 = 1.0f;
    dev->SetLight(0, &light);
    dev->LightEnable(0, k.lightOn);
    dev->SetRenderState(D3DRS_AMBIENT, k.ambient);
    const D3DMATERIAL8 m = Material(c[0], c[1], c[2], 1);
    dev->SetMaterial(&m);
    dev->SetVertexShader(kLitFvf);
    LitVertex v[6];
    FacingQuad(v, 10);
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(LitVertex)), D3D_OK);
    dev.Read();
    Rgba want{};
    if (k.expected[0] == -1) {
      // N . L with N = (0, 0, -1) and L = -d/|d|: d.z / |d|.
      const float dl = std::sqrt(k.direction.x * k.direction.x + k.direction.y * k.direction.y +
                                 k.direction.z * k.direction.z);
      const float nl = std::max(0.0f, k.direction.z / dl);
      want = {To8(c[0] * 0.5f * nl), To8(c[1] * 0.5f * nl), To8(c[2] * 0.5f * nl), 255};
    } else if (k.expected[0] == -2) {
      want = {To8(c[0] * 64 / 255.f), To8(c[1] * 128 / 255.f), To8(c[2] * 1.0f), 255};
    } else {
      want = {To8(k.expected[0]), To8(k.expected[1]), To8(k.expected[2]), 255};
    }
    EXPECT_TRUE(Near(dev.Pixel(16, 16), want)) << k.name;
    EXPECT_TRUE(Near(dev.Pixel(1, 1), {0, 0, 0, 255})) << k.name;
  }
  (void)len;
}

// Point and spot lights: attenuation 1 / (a0 + a1 d + a2 d^2) inside the range, nothing beyond it;
// a spot's cone cuts the light off outside phi. Lighting is per vertex: the four corners of the
// small quad are lit alike, so the centre shows the value at a corner.
TEST(FixedFunction, PointAndSpotLightsAttenuate) {
  struct Case {
    const char* name;
    D3DLIGHTTYPE type;
    float range, a0, a1;
    float cone;  // spot: theta = phi = cone
    bool lit;
  };
  const Case cases[] = {
      {"point, constant", D3DLIGHT_POINT, 100, 1, 0, 0, true},
      {"point, linear", D3DLIGHT_POINT, 100, 0, 0.5f, 0, true},
      {"point, out of range", D3DLIGHT_POINT, 4, 1, 0, 0, false},
      {"spot, inside the cone", D3DLIGHT_SPOT, 100, 1, 0, 1.0f, true},
      {"spot, outside the cone", D3DLIGHT_SPOT, 100, 1, 0, 0.2f, false},
  };
  // Light at (0, 0, 5); the quad's corners at (+-1, +-1, 10).
  const float d = std::sqrt(27.0f), nl = 5.0f / d;
  for (const Case& k : cases) {
    QV_HEADLESS_DEVICE(dev, 32, 32);
    SetCamera(dev.get());
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    D3DLIGHT8 light{};
    light.Type = k.type;
    light.Diffuse = {1, 1, 1, 0};
    light.Position = {0, 0, 5};
    light.Direction = {0, 0, 1};
    light.Range = k.range;
    light.Attenuation0 = k.a0;
    light.Attenuation1 = k.a1;
    light.Theta = k.cone;
    light.Phi = k.cone;
    light.Falloff = 1;
    dev->SetLight(0, &light);
    dev->LightEnable(0, TRUE);
    const D3DMATERIAL8 m = Material(0.8f, 0.8f, 0.8f, 1);
    dev->SetMaterial(&m);
    dev->SetVertexShader(kLitFvf);
    LitVertex v[6];
    FacingQuad(v, 10, 0.1f);
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(LitVertex)), D3D_OK);
    dev.Read();
    const float factor = k.lit ? nl / (k.a0 + k.a1 * d) : 0.0f;
    const int g = To8(0.8f * factor);
    EXPECT_TRUE(Near(dev.Pixel(16, 16), {g, g, g, 255})) << k.name;
  }
}

// An untextured quad under the default stage states shows its material colour, and with a
// material alpha of 128/255 blends with what is behind it.
TEST(FixedFunction, UntexturedMaterialShowsAndBlends) {
  QV_HEADLESS_DEVICE(dev, 32, 32);
  SetCamera(dev.get());
  dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
  dev->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);  // ambient light only: colour = material
  D3DMATERIAL8 m = Material(1.0f, 0.5f, 0.0f, 1.0f);
  dev->SetMaterial(&m);
  dev->SetVertexShader(kLitFvf);
  LitVertex v[6];
  FacingQuad(v, 10, 0.25f);
  ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(LitVertex)), D3D_OK);
  dev.Read();
  EXPECT_TRUE(Near(dev.Pixel(16, 16), {255, 128, 0, 255}));

  m = Material(1.0f, 1.0f, 1.0f, 128 / 255.0f);
  dev->SetMaterial(&m);
  dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  dev->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
  FacingQuad(v, 10, 0.5f);
  ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(LitVertex)), D3D_OK);
  dev.Read();
  const float a = 128 / 255.0f;
  // Over the orange quad and over the blue background.
  EXPECT_TRUE(Near(dev.Pixel(16, 16), {To8(a + (1 - a)), To8(a + (1 - a) * 128 / 255.f), To8(a), 255}));
  EXPECT_TRUE(Near(dev.Pixel(9, 9), {To8(a), To8(a), To8(a + (1 - a)), 255}));
}

// Coplanar quads: the one with the higher depth bias wins whatever the order of drawing.
TEST(FixedFunction, DepthBiasOrdersCoplanarQuads) {
  QV_HEADLESS_DEVICE(dev, 32, 32);
  SetCamera(dev.get());
  dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  dev->SetRenderState(D3DRS_LIGHTING, FALSE);
  dev->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFF0000);
  dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  dev->SetVertexShader(kLitFvf);
  LitVertex v[6];
  FacingQuad(v, 20);
  dev->SetRenderState(D3DRS_ZBIAS, 2);
  dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(LitVertex));  // red, bias 2
  dev->SetRenderState(D3DRS_ZBIAS, 1);
  dev->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF00FF00);
  dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(LitVertex));  // green, bias 1: hidden
  dev.Read();
  EXPECT_TRUE(Near(dev.Pixel(16, 16), {255, 0, 0, 255}, 0));
  dev->SetRenderState(D3DRS_ZBIAS, 3);
  dev->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF0000FF);
  dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(LitVertex));  // blue, bias 3: in front
  dev.Read();
  EXPECT_TRUE(Near(dev.Pixel(16, 16), {0, 0, 255, 255}, 0));
}

// The default culling removes triangles that are counter-clockwise as seen; D3DCULL_CW removes
// the clockwise ones; D3DCULL_NONE draws both.
TEST(FixedFunction, CullModesFollowTheApparentWinding) {
  struct Case {
    DWORD cull;
    bool clockwise;
    bool drawn;
  };
  const Case cases[] = {{D3DCULL_CCW, true, true},  {D3DCULL_CCW, false, false},
                        {D3DCULL_CW, true, false},  {D3DCULL_CW, false, true},
                        {D3DCULL_NONE, false, true}};
  for (const Case& k : cases) {
    QV_HEADLESS_DEVICE(dev, 16, 16);
    SetCamera(dev.get());
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetRenderState(D3DRS_CULLMODE, k.cull);
    dev->SetVertexShader(kLitFvf);
    LitVertex v[6];
    FacingQuad(v, 10);
    if (!k.clockwise) {
      std::swap(v[1], v[2]);
      std::swap(v[4], v[5]);
    }
    dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(LitVertex));
    dev.Read();
    const Rgba want = k.drawn ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 255};
    EXPECT_TRUE(Near(dev.Pixel(8, 8), want, 0)) << "cull " << k.cull << " cw " << k.clockwise;
  }
}

// Window depth equals Direct3D's z / w: at view depth z the depth buffer holds
// zf / (zf - zn) * (1 - zn / z).
TEST(FixedFunction, DepthIsDirect3DsZOverW) {
  QV_HEADLESS_DEVICE(dev, 16, 16);
  SetCamera(dev.get());
  dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  dev->SetRenderState(D3DRS_LIGHTING, FALSE);
  dev->SetVertexShader(kLitFvf);
  LitVertex v[6];
  FacingQuad(v, 10);
  dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(LitVertex));
  const float expected = 100.0f / 99.0f * (1.0f - 1.0f / 10.0f);
  EXPECT_NEAR(dev.gl()->ReadDepth(8, 8), expected, 1.0 / 65535 * 2);
}

// Fog: linear vertex fog, exponential table fog and range fog at a known depth, blended towards
// the fog colour by f = factor.
TEST(FixedFunction, FogAtAKnownDepth) {
  struct Case {
    const char* name;
    DWORD vertexMode, tableMode;
    bool range;
    float expected;  // the fog factor at the centre (depth 10)
  };
  const Case cases[] = {
      {"linear vertex fog", D3DFOG_LINEAR, D3DFOG_NONE, false, (30.0f - 10.0f) / (30.0f - 5.0f)},
      {"exp table fog", D3DFOG_NONE, D3DFOG_EXP, false, std::exp(-0.05f * 10.0f)},
      {"exp2 table fog", D3DFOG_NONE, D3DFOG_EXP2, false, std::exp(-(0.05f * 10.0f) * (0.05f * 10.0f))},
      {"linear table fog", D3DFOG_NONE, D3DFOG_LINEAR, false, (30.0f - 10.0f) / (30.0f - 5.0f)},
  };
  for (const Case& k : cases) {
    QV_HEADLESS_DEVICE(dev, 33, 33);
    SetCamera(dev.get());
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetRenderState(D3DRS_FOGENABLE, TRUE);
    dev->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FF);
    dev->SetRenderState(D3DRS_FOGVERTEXMODE, k.vertexMode);
    dev->SetRenderState(D3DRS_FOGTABLEMODE, k.tableMode);
    dev->SetRenderState(D3DRS_RANGEFOGENABLE, k.range);
    dev->SetRenderState(D3DRS_FOGSTART, Bits(5.0f));
    dev->SetRenderState(D3DRS_FOGEND, Bits(30.0f));
    dev->SetRenderState(D3DRS_FOGDENSITY, Bits(0.05f));
    dev->SetVertexShader(kLitFvf);
    LitVertex v[6];
    FacingQuad(v, 10);
    dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(LitVertex));
    dev.Read();
    const float f = k.expected;
    EXPECT_TRUE(Near(dev.Pixel(16, 16), {To8(f), To8(f), To8(f + (1 - f)), 255})) << k.name;
  }
}

// Range fog takes the distance to the eye, not the depth: a small quad around (6, 0, 10) is
// sqrt(136) away.
TEST(FixedFunction, RangeFogUsesTheDistance) {
  for (bool range : {false, true}) {
    QV_HEADLESS_DEVICE(dev, 32, 32);
    SetCamera(dev.get());
    const D3DMATRIX W = Translation(6, 0, 0);
    dev->SetTransform(D3DTS_WORLD, &W);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetRenderState(D3DRS_FOGENABLE, TRUE);
    dev->SetRenderState(D3DRS_FOGCOLOR, 0xFF000000);
    dev->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    dev->SetRenderState(D3DRS_RANGEFOGENABLE, range);
    dev->SetRenderState(D3DRS_FOGSTART, Bits(0.0f));
    dev->SetRenderState(D3DRS_FOGEND, Bits(40.0f));
    dev->SetVertexShader(kLitFvf);
    LitVertex v[6];
    FacingQuad(v, 10, 0.05f);
    dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(LitVertex));
    dev.Read();
    // View x 6 at depth 10 under a 90-degree view: NDC 0.6, column 0.8 * 32 = 25.6.
    const float dist = range ? std::sqrt(136.0f) : 10.0f;
    const float f = (40.0f - dist) / 40.0f;
    EXPECT_TRUE(Near(dev.Pixel(25, 16), {To8(f), To8(f), To8(f), 255})) << "range " << range;
  }
}

// A colour-keyed texel becomes transparent black; the alpha test with the font's reference 8 and
// greater-or-equal then discards it, and the default alpha operation (the texture's alpha) shows
// the texture's colour elsewhere.
TEST(FixedFunction, ColourKeyedTexelIsDiscardedByTheAlphaTest) {
  QV_HEADLESS_DEVICE(dev, 8, 8);
  // A 2 x 1 BMP: left texel opaque black (keyed), right texel yellow.
  const std::vector<uint32_t> palette = {0xFF000000, 0xFFFFFF00};
  const uint8_t idx[2] = {0, 1};
  const auto bmp = plat::gfx::EncodeBmp8(idx, 2, 1, palette);
  IDirect3DTexture8* tex = nullptr;
  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(dev.get(), bmp.data(), UINT(bmp.size()), D3DX_DEFAULT,
                                                D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8,
                                                D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT,
                                                0xFF000000, nullptr, nullptr, &tex),
            D3D_OK);
  dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
  dev->SetRenderState(D3DRS_LIGHTING, FALSE);
  dev->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  dev->SetRenderState(D3DRS_ALPHAREF, 0x08);
  dev->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  dev->SetTexture(0, tex);
  dev->SetVertexShader(kScreenFvf);
  ScreenVertex v[6];
  ScreenQuad(v, 0, 0, 8, 8, 0xFFFFFFFF, 0.5f);
  ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(ScreenVertex)), D3D_OK);
  dev.Read();
  EXPECT_TRUE(Near(dev.Pixel(1, 4), {0, 0, 255, 255}, 0));    // keyed: background shows
  EXPECT_TRUE(Near(dev.Pixel(6, 4), {255, 255, 0, 255}, 0));  // yellow texel
  dev->SetTexture(0, nullptr);
  EXPECT_EQ(tex->Release(), 0u);
}

// The wheels' texture transform: (u, v, 1, 0) times a rotation about the texture's centre.
TEST(FixedFunction, TextureTransformRotatesCoordinates) {
  QV_HEADLESS_DEVICE(dev, 16, 16);
  // 2 x 2 texture: red, green / blue, white.
  IDirect3DTexture8* tex = nullptr;
  ASSERT_EQ(dev->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
  D3DLOCKED_RECT lr{};
  tex->LockRect(0, &lr, nullptr, 0);
  const uint32_t texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  for (int y = 0; y < 2; ++y)
    std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, &texels[2 * y], 8);
  tex->UnlockRect(0);
  SetCamera(dev.get());
  dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  dev->SetRenderState(D3DRS_LIGHTING, FALSE);
  dev->SetTexture(0, tex);
  // u' = -u + 1, v' = -v + 1: a half turn about the centre, as row vector (u, v, 1, 0) x M.
  D3DMATRIX M{};
  M._11 = -1, M._22 = -1, M._31 = 1, M._32 = 1, M._44 = 1;
  dev->SetTransform(D3DTS_TEXTURE0, &M);
  dev->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  dev->SetVertexShader(kLitFvf);
  LitVertex v[6];
  FacingQuad(v, 10, 1.0f);  // fills the picture
  dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(LitVertex));
  dev.Read();
  EXPECT_TRUE(Near(dev.Pixel(3, 3), {255, 255, 255, 255}, 0));  // top left now shows white
  EXPECT_TRUE(Near(dev.Pixel(12, 12), {255, 0, 0, 255}, 0));    // bottom right shows red
  dev->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(LitVertex));
  dev.Read();
  EXPECT_TRUE(Near(dev.Pixel(3, 3), {255, 0, 0, 255}, 0));
  dev->SetTexture(0, nullptr);
  tex->Release();
}

// Material colour sources: with vertex colours on, the diffuse (and here the ambient) source
// COLOR1 takes the vertex's diffuse colour; without COLORVERTEX, or when the vertices carry no
// diffuse colour, the material's. Lit by the ambient alone: colour = source ambient.
TEST(FixedFunction, MaterialSourcesPickVertexOrMaterialColours) {
  struct Vertex {
    float x, y, z, nx, ny, nz;
    D3DCOLOR diffuse;
  };
  struct Case {
    const char* name;
    bool vertexColours;  // the vertices carry a diffuse colour
    DWORD colorVertex;
    DWORD ambientSource;
    Rgba want;
  };
  // Material ambient (0.2, 0.4, 0.6); vertex diffuse (255, 0, 128).
  const Case cases[] = {
      {"material", true, TRUE, D3DMCS_MATERIAL, {51, 102, 153, 255}},
      {"vertex colour", true, TRUE, D3DMCS_COLOR1, {255, 0, 128, 255}},
      {"vertex colours off", true, FALSE, D3DMCS_COLOR1, {51, 102, 153, 255}},
      {"no vertex colour", false, TRUE, D3DMCS_COLOR1, {51, 102, 153, 255}},
  };
  for (const Case& k : cases) {
    QV_HEADLESS_DEVICE(dev, 16, 16);
    SetCamera(dev.get());
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    dev->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
    dev->SetRenderState(D3DRS_COLORVERTEX, k.colorVertex);
    dev->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, k.ambientSource);
    dev->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    D3DMATERIAL8 m{};
    m.Ambient = {0.2f, 0.4f, 0.6f, 1};
    m.Diffuse = {0, 0, 0, 1};
    dev->SetMaterial(&m);
    const float h = 5;
    const D3DCOLOR c = D3DCOLOR_XRGB(255, 0, 128);
    const Vertex tl{-h, h, 10, 0, 0, -1, c}, tr{h, h, 10, 0, 0, -1, c}, bl{-h, -h, 10, 0, 0, -1, c},
        br{h, -h, 10, 0, 0, -1, c};
    const Vertex v[6] = {tl, tr, bl, bl, tr, br};
    if (k.vertexColours) {
      dev->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
      ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(Vertex)), D3D_OK);
    } else {
      // The same positions and normals without the colour: stride 28 over the 24-byte format.
      dev->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL);
      ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(Vertex)), D3D_OK);
    }
    dev.Read();
    EXPECT_TRUE(Near(dev.Pixel(8, 8), k.want)) << k.name;
  }
}

// Specular: a light shining along the view onto a quad facing the camera gives N . H = 1, so the
// specular colour is added in full when specular is enabled, and nothing otherwise.
TEST(FixedFunction, SpecularHighlightAddsWhenEnabled) {
  for (bool enabled : {false, true}) {
    QV_HEADLESS_DEVICE(dev, 32, 32);
    SetCamera(dev.get());
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Specular = {0.5f, 0.75f, 1.0f, 0};
    light.Direction = {0, 0, 1};
    dev->SetLight(0, &light);
    dev->LightEnable(0, TRUE);
    dev->SetRenderState(D3DRS_SPECULARENABLE, enabled);
    D3DMATERIAL8 m{};
    m.Diffuse = {0, 0, 0, 1};
    m.Specular = {1, 1, 1, 1};
    m.Power = 8;
    dev->SetMaterial(&m);
    dev->SetVertexShader(kLitFvf);
    LitVertex v[6];
    FacingQuad(v, 10, 0.01f);
    for (auto& x : v) x.x *= 5, x.y *= 5;  // covers the centre pixel, corners near the axis
    dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(LitVertex));
    dev.Read();
    const Rgba want = enabled ? Rgba{128, 191, 255, 255} : Rgba{0, 0, 0, 255};
    EXPECT_TRUE(Near(dev.Pixel(16, 16), want)) << "specular " << enabled;
  }
}
