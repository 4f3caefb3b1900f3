/*
 * Sets up a Direct3D 8 device on a headless GL context for pixel tests and reads back what it
 * drew. Creation runs in order from GL object to target to device, and gives null with a reason
 * when the context or the device fails. Pixel looks only at the copy taken by the last Read, so
 * later drawing shows up after another Read.
 */
#include "tests/gfx/gl/HeadlessDevice.h"

#include <cstdlib>

namespace gfxtest {

namespace {
// The software rasteriser everywhere, so pixel values do not depend on the machine's GPU.
const bool kSoftware = [] {
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  setenv("GALLIUM_DRIVER", "llvmpipe", 1);
  return true;
}();
}  // namespace

std::unique_ptr<HeadlessDevice> HeadlessDevice::Make(UINT width, UINT height, std::string* why,
                                                     D3DMULTISAMPLE_TYPE samples) {
  (void)kSoftware;
  std::unique_ptr<HeadlessDevice> h(new HeadlessDevice);
  h->width = width;
  h->height = height;
  h->d3d_ = plat::gfx::GlDirect3D::CreateHeadless(why);
  if (!h->d3d_) return nullptr;
  h->target_ = std::make_unique<plat::gfx::HeadlessTarget>(width, height);
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.BackBufferCount = 1;
  pp.MultiSampleType = samples;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.hDeviceWindow = h->target_.get();
  pp.Windowed = TRUE;
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D16;
  const HRESULT hr = h->d3d_->CreateDevice(0, D3DDEVTYPE_HAL, h->target_.get(),
                                           D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &h->device_);
  if (FAILED(hr)) {
    *why = std::string(DXGetErrorString8(hr)) + ": " + h->d3d_->LastError();
    return nullptr;
  }
  return h;
}

// Either pointer is null if Make gave up early. target_ is a member, so it outlives both releases.
HeadlessDevice::~HeadlessDevice() {
  if (device_) device_->Release();
  if (d3d_) d3d_->Release();
}

void HeadlessDevice::Read() { ASSERT_TRUE(gl()->ReadBackBuffer(pixels_)); }

Rgba HeadlessDevice::Pixel(UINT x, UINT y) const {
  // Stored bytes are B, G, R, A. at() throws if Read has not filled the buffer yet.
  const uint8_t* p = &pixels_.at((size_t(y) * width + x) * 4);
  return Rgba{p[2], p[1], p[0], p[3]};
}

}  // namespace gfxtest
