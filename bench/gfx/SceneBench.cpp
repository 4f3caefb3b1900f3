// A static scene of about 200,000 triangles in 315 batches at 1024 x 768 on the headless device
// (lit, textured, fogged, each batch with its own texture and material as the scene's batches
// have), beside the same triangles drawn in one call with a trivial shader: the floor of this
// machine. Each frame is cleared, drawn, presented and waited for.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/PresentTarget.h"
#include "platform/gfx/gl/GlBaseline.h"
#include "platform/gfx/gl/GlDevice.h"
#include "platform/gfx/gl/GlDirect3D.h"

namespace {

constexpr UINT kWidth = 1024, kHeight = 768;
// 316 x 316 is 99,856 vertices, more than 16-bit indices can address, so the index buffer uses
// 32-bit ones.
constexpr int kGrid = 316;  // vertices per side: 315 x 315 quads, 198,450 triangles
constexpr int kTextures = 8, kMaterials = 4;

// Eight packed floats, 32 bytes: position, normal, one texture coordinate pair. The order must
// match the vertex format 0x112 (XYZ, normal, one texture set) given to the device, since the
// array is copied into the vertex buffer byte for byte.
struct Vertex {
  float x, y, z, nx, ny, nz, u, v;
};

struct Scene {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;  // one row of quads per batch
  D3DMATRIX world, view, projection;
};

D3DMATRIX Identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1;
  return m;
}

// Row-vector convention: the left matrix is applied first, so world, view and projection are
// multiplied in that order.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
  return r;
}

// Rolling terrain seen from above at an angle, filling the picture.
Scene MakeScene() {
  Scene s;
  for (int j = 0; j < kGrid; ++j)
    for (int i = 0; i < kGrid; ++i) {
      // x is centred on the view axis, from -158 to 157, while z runs from 0 to 315 away from the
      // eye. The texture repeats every eight quads.
      const float x = float(i) - kGrid / 2.0f, z = float(j);
      const float y = 2.0f * std::sin(x * 0.15f) * std::cos(z * 0.11f);
      s.vertices.push_back({x, y, z, 0, 1, 0, float(i) / 8, float(j) / 8});
    }
  for (int j = 0; j + 1 < kGrid; ++j)
    for (int i = 0; i + 1 < kGrid; ++i) {
      // The first quad has a = 0, b = 1, c = 316 and d = 317, giving triangles (0, 316, 1) and (1,
      // 316, 317). Rows are appended whole, which lets DrawFrame find a batch from its row number
      // alone.
      const uint32_t a = uint32_t(j * kGrid + i), b = a + 1, c = a + kGrid, d = c + 1;
      // Clockwise as seen from above.
      s.indices.insert(s.indices.end(), {a, c, b, b, c, d});
    }
  s.world = Identity();
  // View: eye at (0, 60, -20) looking at (0, 0, 120), left-handed.
  const float ex = 0, ey = 60, ez = -20, tx = 0, ty = 0, tz = 120;
  // The forward axis is (0, -60, 140) before it is divided by its length, about 152.3.
  float zx = tx - ex, zy = ty - ey, zz = tz - ez;
  const float zl = std::sqrt(zx * zx + zy * zy + zz * zz);
  zx /= zl, zy /= zl, zz /= zl;
  // x = up x z with up (0, 1, 0); y = z x x.
  float xx = zz, xy = 0, xz = -zx;
  // This length is zero when the eye looks straight up or down, so a changed target must keep some
  // horizontal distance from the eye.
  const float xl = std::sqrt(xx * xx + xz * xz);
  xx /= xl, xz /= xl;
  const float yx = zy * xz - zz * xy, yy = zz * xx - zx * xz, yz = zx * xy - zy * xx;
  D3DMATRIX v = Identity();
  v._11 = xx, v._12 = yx, v._13 = zx;
  v._21 = xy, v._22 = yy, v._23 = zy;
  v._31 = xz, v._32 = yz, v._33 = zz;
  // The last row is minus the eye's dot product with each axis, which moves the eye to the origin
  // of view space.
  v._41 = -(xx * ex + xy * ey + xz * ez);
  v._42 = -(yx * ex + yy * ey + yz * ez);
  v._43 = -(zx * ex + zy * ey + zz * ez);
  s.view = v;
  // A 45 degree vertical field of view, with xs narrowed for 4:3 to match 1024 x 768. Changing the
  // picture's shape means changing this ratio too.
  const float zn = 1, zf = 1000, ys = 1.0f / std::tan(3.14159265f / 8), xs = ys / (4.0f / 3.0f);
  D3DMATRIX p{};
  // Depth maps to 0..1 after the divide by w, which is view z: at z = 1 the terms cancel to 0, and
  // at z = 1000 they give 1000 / 1000 = 1.
  p._11 = xs, p._22 = ys, p._33 = zf / (zf - zn), p._34 = 1, p._43 = -zn * zf / (zf - zn);
  s.projection = p;
  return s;
}

// Built on the first call and shared by both benchmarks, so they draw identical geometry. Both
// call it before their timed loops.
const Scene& TheScene() {
  static const Scene scene = MakeScene();
  return scene;
}

// Owns the device and its resources for one benchmark run. Init must succeed before DrawFrame is
// called; after a failed Init, `error` holds the reason and the destructor releases whatever was
// made.
struct DeviceScene {
  plat::gfx::GlDirect3D* d3d = nullptr;
  std::unique_ptr<plat::gfx::HeadlessTarget> target;
  IDirect3DDevice8* device = nullptr;
  IDirect3DVertexBuffer8* vb = nullptr;
  IDirect3DIndexBuffer8* ib = nullptr;
  IDirect3DTexture8* textures[kTextures] = {};
  D3DMATERIAL8 materials[kMaterials] = {};
  std::string error;

  bool Init() {
    d3d = plat::gfx::GlDirect3D::CreateHeadless(&error);
    if (!d3d) return false;
    target = std::make_unique<plat::gfx::HeadlessTarget>(kWidth, kHeight);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = target.get();
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    if (FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, target.get(), 0, &pp, &device))) {
      error = d3d->LastError();
      return false;
    }
    const Scene& s = TheScene();
    device->CreateVertexBuffer(UINT(s.vertices.size() * sizeof(Vertex)), D3DUSAGE_WRITEONLY, 0x112,
                               D3DPOOL_MANAGED, &vb);
    BYTE* p = nullptr;
    vb->Lock(0, 0, &p, 0);
    std::memcpy(p, s.vertices.data(), s.vertices.size() * sizeof(Vertex));
    vb->Unlock();
    device->CreateIndexBuffer(UINT(s.indices.size() * 4), D3DUSAGE_WRITEONLY, D3DFMT_INDEX32,
                              D3DPOOL_MANAGED, &ib);
    ib->Lock(0, 0, &p, 0);
    std::memcpy(p, s.indices.data(), s.indices.size() * 4);
    ib->Unlock();
    for (int t = 0; t < kTextures; ++t) {
      // Seven levels are the full chain for 64 x 64: 64, 32, 16, 8, 4, 2 and 1.
      device->CreateTexture(64, 64, 7, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &textures[t]);
      for (UINT level = 0; level < textures[t]->GetLevelCount(); ++level) {
        D3DLOCKED_RECT lr{};
        D3DSURFACE_DESC d{};
        textures[t]->GetLevelDesc(level, &d);
        textures[t]->LockRect(level, &lr, nullptr, 0);
        for (UINT y = 0; y < d.Height; ++y)
          for (UINT x = 0; x < d.Width; ++x) {
            // Bit 2 of x ^ y gives a checker of 4 x 4 texel squares. Levels of 4 x 4 and smaller
            // never set that bit and are one colour. The texture number changes blue only: texture
            // 7 gives 0x80 + 0x70 = 0xF0, with no carry into green.
            const uint32_t c = ((x ^ y) & 4) ? 0xFFC0C0C0u : 0xFF406080u + uint32_t(t) * 0x10;
            // Rows are stepped by Pitch, since a locked row may be longer than Width * 4 bytes.
            std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * UINT(lr.Pitch) + x * 4, &c, 4);
          }
        textures[t]->UnlockRect(level);
      }
    }
    for (int m = 0; m < kMaterials; ++m) {
      // Grey levels 0.6, 0.7, 0.8 and 0.9.
      const float g = 0.6f + 0.1f * float(m);
      materials[m].Diffuse = {g, g, g, 1};
      materials[m].Ambient = {g, g, g, 1};
    }
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {0.5f, 0.5f, 0.5f, 0};
    light.Direction = {0.5f, -1.0f, -0.3f};
    light.Range = 4000;
    light.Attenuation0 = 1;
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    device->SetRenderState(D3DRS_AMBIENT, 0xFF606060);
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    float start = 200, end = 400;
    DWORD bits;
    // SetRenderState takes a DWORD, so the float's bits are copied unchanged; a cast would pass
    // the integer 200 instead.
    std::memcpy(&bits, &start, 4);
    device->SetRenderState(D3DRS_FOGSTART, bits);
    std::memcpy(&bits, &end, 4);
    device->SetRenderState(D3DRS_FOGEND, bits);
    // The same colour as the clear in DrawFrame, so distant rows fade towards the background. The
    // farthest row is about 331 deep, roughly two thirds of the way from fog start to fog end.
    device->SetRenderState(D3DRS_FOGCOLOR, 0xFF8090A0);
    device->SetRenderState(D3DRS_ZBIAS, 1);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
    device->SetTransform(D3DTS_WORLD, &s.world);
    device->SetTransform(D3DTS_VIEW, &s.view);
    device->SetTransform(D3DTS_PROJECTION, &s.projection);
    return true;
  }

  // Sets the buffers, format, textures and materials again each frame; lights, fog, filters and
  // transforms persist from Init.
  void DrawFrame() {
    const UINT rowIndices = (kGrid - 1) * 6;
    const UINT rows = kGrid - 1;
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF8090A0, 1.0f, 0);
    device->BeginScene();
    device->SetVertexShader(0x112);
    device->SetStreamSource(0, vb, sizeof(Vertex));
    device->SetIndices(ib, 0);
    for (UINT r = 0; r < rows; ++r) {
      // Neighbouring batches differ in both texture and material, so every draw carries a state
      // change. Row 5 takes texture 5 and material 1.
      device->SetTexture(0, textures[r % kTextures]);
      device->SetMaterial(&materials[r % kMaterials]);
      // Each row has 1,890 indices, or 630 triangles, so row 2 starts at index 3,780. The indices
      // are absolute, hence the vertex range spans the whole grid.
      device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, kGrid * kGrid, r * rowIndices,
                                   rowIndices / 3);
    }
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    // Finish is called through GlDevice, hence the cast. Without the wait, the loop could time the
    // queuing of commands rather than the drawing.
    static_cast<plat::gfx::GlDevice*>(device)->Finish();
  }

  // Bindings are cleared before the resources go, then the device is released before the object
  // that created it. The target is a member, so it is destroyed after this body and outlives the
  // device.
  ~DeviceScene() {
    if (device) {
      device->SetStreamSource(0, nullptr, 0);
      device->SetIndices(nullptr, 0);
      device->SetTexture(0, nullptr);
    }
    for (auto* t : textures)
      if (t) t->Release();
    if (vb) vb->Release();
    if (ib) ib->Release();
    if (device) device->Release();
    if (d3d) d3d->Release();
  }
};

void SetSoftware() {
  // The final 0 keeps a value already set in the environment, so a caller can choose another
  // driver. This must run before the OpenGL context is created.
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  setenv("GALLIUM_DRIVER", "llvmpipe", 0);
}

void BM_DeviceScene(benchmark::State& state) {
  SetSoftware();
  DeviceScene scene;
  if (!scene.Init()) {
    state.SkipWithError(("no headless OpenGL: " + scene.error).c_str());
    return;
  }
  scene.DrawFrame();  // uploads
  for (auto _ : state) scene.DrawFrame();
  const Scene& s = TheScene();
  state.counters["triangles"] = double(s.indices.size() / 3);
  state.counters["batches"] = double(kGrid - 1);
}
// Wall-clock time counts the work of the software renderer's own threads, which the calling
// thread's CPU time would miss.
BENCHMARK(BM_DeviceScene)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TrivialShaderFloor(benchmark::State& state) {
  SetSoftware();
  const Scene& s = TheScene();
  std::vector<float> positions;
  for (const Vertex& v : s.vertices) positions.insert(positions.end(), {v.x, v.y, v.z});
  const D3DMATRIX mvp = Multiply(Multiply(s.world, s.view), s.projection);
  std::string error;
  // The matrix is passed as sixteen consecutive floats, starting at its first element.
  auto floor = plat::gfx::GlBaseline::Create(kWidth, kHeight, positions, s.indices, &mvp._11, &error);
  if (!floor) {
    state.SkipWithError(("no headless OpenGL: " + error).c_str());
    return;
  }
  // One untimed frame first, as in BM_DeviceScene, keeps first-draw costs out of the result.
  floor->DrawFrame();
  for (auto _ : state) floor->DrawFrame();
  state.counters["triangles"] = double(s.indices.size() / 3);
  state.counters["batches"] = 1;
}
BENCHMARK(BM_TrivialShaderFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
