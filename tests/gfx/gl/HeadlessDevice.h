// A headless GL device for pixel tests: llvmpipe through EGL, no display server.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/PresentTarget.h"
#include "platform/gfx/gl/GlDevice.h"
#include "platform/gfx/gl/GlDirect3D.h"

namespace gfxtest {

struct Rgba {
  int r, g, b, a;
};

class HeadlessDevice {
 public:
  // Null (and a reason) when no GL context can be made on this machine.
  static std::unique_ptr<HeadlessDevice> Make(UINT width, UINT height, std::string* why,
                                              D3DMULTISAMPLE_TYPE samples = D3DMULTISAMPLE_NONE);
  ~HeadlessDevice();

  IDirect3DDevice8* operator->() const { return device_; }
  IDirect3DDevice8* get() const { return device_; }
  plat::gfx::GlDevice* gl() const { return static_cast<plat::gfx::GlDevice*>(device_); }
  plat::gfx::GlDirect3D* d3d() const { return d3d_; }

  // Reads the back buffer once (top row first); Pixel(x, y) from that read.
  void Read();
  Rgba Pixel(UINT x, UINT y) const;
  UINT width, height;

 private:
  HeadlessDevice() = default;
  plat::gfx::GlDirect3D* d3d_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
  std::unique_ptr<plat::gfx::HeadlessTarget> target_;
  std::vector<uint8_t> pixels_;
};

// A device for the current test, or GTEST_SKIP when the machine has no usable GL.
#define QV_HEADLESS_DEVICE(var, w, h)                                    \
  std::string var##_why;                                                 \
  auto var##_holder = gfxtest::HeadlessDevice::Make(w, h, &var##_why);   \
  if (!var##_holder) GTEST_SKIP() << "no headless OpenGL: " << var##_why; \
  gfxtest::HeadlessDevice& var = *var##_holder

inline ::testing::AssertionResult Near(const Rgba& got, const Rgba& want, int tolerance = 2) {
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance && std::abs(got.a - want.a) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << ", "
                                       << got.a << ") want (" << want.r << ", " << want.g << ", "
                                       << want.b << ", " << want.a << ")";
}

// Vertex layouts of the tests.
struct ScreenVertex {  // XYZRHW | DIFFUSE | TEX1
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};
struct LitVertex {  // XYZ | NORMAL | TEX1 (the scene's 0x112)
  float x, y, z, nx, ny, nz, u, v;
};

}  // namespace gfxtest
