/*
 * Checks a Direct3D object whose answers are set by the test through public fields. CreateDevice
 * takes its results from createResults and logs the attempts in createCalls, while format and
 * monitor queries are answered from the adapters table. The script or table must therefore be
 * filled in before the calls that depend on it.
 */
#include "platform/gfx/ScriptedDirect3D.h"

#include <gtest/gtest.h>

#include "platform/gfx/PresentTarget.h"
#include "platform/gfx/RecordingDevice.h"

using plat::gfx::ScriptedDirect3D;

// Device creation that falls back from hardware to software vertex processing and gives up back
// buffers on video-memory shortage is tested against scripted results like these.
TEST(ScriptedDirect3D, CreateDeviceAnswersFromTheScript) {
  ScriptedDirect3D* d3d = ScriptedDirect3D::Create();
  // Results are used up in order, one for each of the three attempts below: the first two fail and
  // the third makes a device.
  d3d->createResults = {D3DERR_NOTAVAILABLE, D3DERR_OUTOFVIDEOMEMORY, D3D_OK};
  plat::gfx::HeadlessTarget window(320, 200);
  // The back buffer size stays 0 here, which lets a successful windowed creation fill it in from
  // the window.
  D3DPRESENT_PARAMETERS pp{};
  pp.Windowed = TRUE;
  pp.BackBufferCount = 2;
  pp.hDeviceWindow = &window;
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D16;
  IDirect3DDevice8* dev = nullptr;
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, &window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                              &dev),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, &window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                              &dev),
            D3DERR_OUTOFVIDEOMEMORY);
  // Neither failed attempt may leave a pointer behind, since a caller would take it for a usable
  // device.
  EXPECT_EQ(dev, nullptr);
  pp.BackBufferCount = 1;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, &window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                              &dev),
            D3D_OK);
  ASSERT_NE(dev, nullptr);
  EXPECT_EQ(pp.BackBufferWidth, 320u);  // the window's client size
  ASSERT_EQ(d3d->createCalls.size(), 3u);
  // The log keeps failed attempts too, so entry 1 is the software attempt that ran out of video
  // memory.
  EXPECT_EQ(d3d->createCalls[1].behaviour, D3DCREATE_SOFTWARE_VERTEXPROCESSING);
  EXPECT_EQ(d3d->createCalls[2].parameters.BackBufferCount, 1u);
  // An adapter past the last fails at once and takes no scripted result.
  d3d->createResults = {D3D_OK};
  IDirect3DDevice8* none = nullptr;
  EXPECT_EQ(d3d->CreateDevice(1, D3DDEVTYPE_HAL, &window, 0, &pp, &none), D3DERR_INVALIDCALL);
  EXPECT_EQ(d3d->createResults.size(), 1u);
  dev->Release();
  d3d->Release();
}

TEST(ScriptedDirect3D, ChecksFollowTheAdapterTable) {
  ScriptedDirect3D* d3d = ScriptedDirect3D::Create();
  // The refusal belongs to adapter 0 alone. Adapter 1, added with default values, still accepts
  // DXT1 below.
  d3d->adapters[0].refusedFormats = {D3DFMT_DXT1};
  d3d->adapters.push_back({});
  // Left, top, right, bottom: a 1024 x 768 monitor whose left edge is at x = 1024.
  d3d->adapters[1].monitor = {1024, 0, 2048, 768};
  EXPECT_EQ(d3d->GetAdapterCount(), 2u);
  EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE,
                                   D3DFMT_DXT1),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(d3d->CheckDeviceFormat(1, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE,
                                   D3DFMT_DXT1),
            D3D_OK);
  EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE,
                                            D3DMULTISAMPLE_4_SAMPLES),
            D3D_OK);
  // Without any setup the table allows 4 samples but not 8, so code that steps down through sample
  // counts can be tested.
  EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE,
                                            D3DMULTISAMPLE_8_SAMPLES),
            D3DERR_NOTAVAILABLE);
  RECT r{};
  ASSERT_EQ(d3d->GetAdapterMonitorRect(1, &r), D3D_OK);
  EXPECT_EQ(r.left, 1024);
  EXPECT_NE(d3d->GetAdapterMonitor(0), d3d->GetAdapterMonitor(1));
  // With two adapters, 2 is the first number past the end.
  EXPECT_EQ(d3d->GetAdapterMonitorRect(2, &r), D3DERR_INVALIDCALL);
  d3d->Release();
}
