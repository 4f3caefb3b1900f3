// The Direct3D object on OpenGL: adapters, display modes, format and multisample checks, caps and
// device creation. Without a window system it offers one headless adapter whose devices render
// into their framebuffer objects only.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/gfx/D3D8.h"

namespace plat::gfx {

class EglContext;

class GlDirect3D final : public IDirect3D8 {
 public:
  // Probes OpenGL with a context of its own. Null, with the reason in `error`, when no OpenGL 3.3
  // core context can be made.
  static GlDirect3D* CreateHeadless(std::string* error = nullptr);

  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override;

  UINT GetAdapterCount() override { return 1; }
  HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER8* id) override;
  UINT GetAdapterModeCount(UINT adapter) override;
  HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* out) override;
  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) override;
  HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT display, D3DFORMAT back,
                          BOOL windowed) override;
  HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                            D3DRESOURCETYPE rtype, D3DFORMAT format) override;
  HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT format,
                                     BOOL windowed, D3DMULTISAMPLE_TYPE samples) override;
  HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                 D3DFORMAT target, D3DFORMAT depth) override;
  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override;
  HMONITOR GetAdapterMonitor(UINT adapter) override;
  HRESULT GetAdapterMonitorRect(UINT adapter, RECT* rect) override;
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behaviour,
                       D3DPRESENT_PARAMETERS* pp, IDirect3DDevice8** out) override;

  // The headless monitor (default 0, 0, 1024, 768); its size is the current display mode.
  void SetMonitorRect(const RECT& rect) { monitor_ = rect; }
  // Makes CheckDeviceFormat refuse a format (a machine without DXT1 textures, say).
  void RefuseFormat(D3DFORMAT format) { refused_.insert(format); }
  // Why the last CreateDevice failed.
  const std::string& LastError() const { return lastError_; }

 private:
  GlDirect3D() = default;
  ~GlDirect3D();

  ULONG refs_ = 1;
  std::unique_ptr<EglContext> probe_;
  std::string renderer_, version_;
  int maxTextureSize_ = 4096;
  std::vector<int> sampleCounts_;
  RECT monitor_{0, 0, 1024, 768};
  std::set<uint32_t> refused_;
  std::string lastError_;
};

}  // namespace plat::gfx

// The program's Direct3D object: null when no OpenGL 3.3 context can be made (start-up then
// reports that 3D is unavailable). The SDK version is accepted for shape.
IDirect3D8* Direct3DCreate8(UINT sdkVersion);
constexpr UINT D3D_SDK_VERSION = 220;
