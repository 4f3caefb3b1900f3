// A Direct3D object for tests of device creation: adapters, monitors, display modes, format and
// multisample answers come from tables the test fills in, CreateDevice answers with scripted
// results and makes recording devices, and every CreateDevice call is kept for inspection.
#pragma once

#include <deque>
#include <set>
#include <vector>

#include "platform/gfx/D3D8.h"

namespace plat::gfx {

class ScriptedDirect3D final : public IDirect3D8 {
 public:
  struct Adapter {
    RECT monitor{0, 0, 1024, 768};
    D3DDISPLAYMODE current{1024, 768, 60, D3DFMT_X8R8G8B8};
    std::vector<D3DDISPLAYMODE> modes{{640, 480, 60, D3DFMT_R5G6B5},
                                      {800, 600, 60, D3DFMT_R5G6B5},
                                      {640, 480, 60, D3DFMT_X8R8G8B8},
                                      {800, 600, 60, D3DFMT_X8R8G8B8}};
    std::set<uint32_t> refusedFormats;                   // CheckDeviceFormat says no
    std::set<uint32_t> sampleCounts{2, 4};               // multisample types it accepts
  };
  struct CreateCall {
    UINT adapter;
    DWORD behaviour;
    D3DPRESENT_PARAMETERS parameters;
  };

  // One adapter with the defaults above; the caller owns the one reference.
  static ScriptedDirect3D* Create();

  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override;

  UINT GetAdapterCount() override { return UINT(adapters.size()); }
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
  // Takes the next scripted result (D3D_OK when the script is empty). A success makes a
  // RecordingDevice with the parameters; an adapter number out of range gives
  // D3DERR_INVALIDCALL without taking a result.
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behaviour,
                       D3DPRESENT_PARAMETERS* pp, IDirect3DDevice8** out) override;

  std::vector<Adapter> adapters{Adapter{}};
  std::deque<HRESULT> createResults;
  std::vector<CreateCall> createCalls;

 private:
  ScriptedDirect3D() = default;
  ULONG refs_ = 1;
};

}  // namespace plat::gfx
