/*
 * Answers the questions device-creation code asks of Direct3D from the public adapters table,
 * which a test may change between calls. Query methods check the adapter number against that table
 * before using it. CreateDevice logs the request, takes the next scripted result and, on success,
 * builds a RecordingDevice from the same table and capabilities that the queries report.
 */
#include "platform/gfx/ScriptedDirect3D.h"

#include <cstdio>
#include <cstring>

#include "platform/gfx/RecordingDevice.h"

namespace plat::gfx {

ScriptedDirect3D* ScriptedDirect3D::Create() { return new ScriptedDirect3D; }

ULONG ScriptedDirect3D::Release() {
  // The count is kept in a local because the member no longer exists after the delete.
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT ScriptedDirect3D::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER8* id) {
  if (adapter >= adapters.size() || !id) return D3DERR_INVALIDCALL;
  // Fields other than the two texts below stay zero.
  std::memset(id, 0, sizeof *id);
  std::snprintf(id->Description, sizeof id->Description, "Scripted adapter %u", adapter);
  std::snprintf(id->Driver, sizeof id->Driver, "scripted");
  return D3D_OK;
}

UINT ScriptedDirect3D::GetAdapterModeCount(UINT adapter) {
  return adapter < adapters.size() ? UINT(adapters[adapter].modes.size()) : 0;
}

// The index runs over the whole list, whatever the format: in the default table, index 2 is
// 640x480 in X8R8G8B8.
HRESULT ScriptedDirect3D::EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* out) {
  if (adapter >= adapters.size() || !out || mode >= adapters[adapter].modes.size())
    return D3DERR_INVALIDCALL;
  *out = adapters[adapter].modes[mode];
  return D3D_OK;
}

HRESULT ScriptedDirect3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) {
  if (adapter >= adapters.size() || !out) return D3DERR_INVALIDCALL;
  *out = adapters[adapter].current;
  return D3D_OK;
}

HRESULT ScriptedDirect3D::CheckDeviceType(UINT adapter, D3DDEVTYPE, D3DFORMAT, D3DFORMAT back,
                                          BOOL) {
  if (adapter >= adapters.size()) return D3DERR_INVALIDCALL;
  // Only the back buffer format decides. The set is shared with CheckDeviceFormat, so refusing a
  // format there refuses it here too.
  return adapters[adapter].refusedFormats.count(back) ? D3DERR_NOTAVAILABLE : D3D_OK;
}

HRESULT ScriptedDirect3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE, D3DFORMAT, DWORD,
                                            D3DRESOURCETYPE, D3DFORMAT format) {
  if (adapter >= adapters.size()) return D3DERR_INVALIDCALL;
  return adapters[adapter].refusedFormats.count(format) ? D3DERR_NOTAVAILABLE : D3D_OK;
}

HRESULT ScriptedDirect3D::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE, D3DFORMAT, BOOL,
                                                     D3DMULTISAMPLE_TYPE samples) {
  if (adapter >= adapters.size()) return D3DERR_INVALIDCALL;
  // No multisampling is accepted even when the set is empty. With the default set of 2 and 4, a
  // request for 3 samples is not available.
  if (samples == D3DMULTISAMPLE_NONE || adapters[adapter].sampleCounts.count(samples)) return D3D_OK;
  return D3DERR_NOTAVAILABLE;
}

HRESULT ScriptedDirect3D::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE, D3DFORMAT, D3DFORMAT,
                                                 D3DFORMAT) {
  return adapter < adapters.size() ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT ScriptedDirect3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE, D3DCAPS8* caps) {
  if (adapter >= adapters.size() || !caps) return D3DERR_INVALIDCALL;
  *caps = RecordingDevice::DefaultCaps();
  // The shared defaults leave the ordinal at 0, so it is filled in for the adapter asked about.
  caps->AdapterOrdinal = adapter;
  return D3D_OK;
}

HMONITOR ScriptedDirect3D::GetAdapterMonitor(UINT adapter) {
  if (adapter >= adapters.size()) return nullptr;
  // The handle is just the address of the table entry, which makes it distinct for each adapter.
  // Adding or removing adapters can move the entries and so change the handles.
  return reinterpret_cast<HMONITOR>(&adapters[adapter]);
}

HRESULT ScriptedDirect3D::GetAdapterMonitorRect(UINT adapter, RECT* rect) {
  if (adapter >= adapters.size() || !rect) return D3DERR_INVALIDCALL;
  *rect = adapters[adapter].monitor;
  return D3D_OK;
}

HRESULT ScriptedDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behaviour,
                                       D3DPRESENT_PARAMETERS* pp, IDirect3DDevice8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (!pp) return D3DERR_INVALIDCALL;
  // Logged before the adapter, the type and the scripted result are looked at, so refused requests
  // are kept as well. The parameters are copied as the caller passed them, before the size is
  // written back.
  createCalls.push_back({adapter, behaviour, *pp});
  if (adapter >= adapters.size() || type != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
  HRESULT hr = D3D_OK;
  // Results are used up from the front. With a script of one failure, the first call fails and the
  // second creates a device, because an empty script means success.
  if (!createResults.empty()) {
    hr = createResults.front();
    createResults.pop_front();
  }
  if (FAILED(hr)) return hr;
  // Working on a copy keeps the window filled in below out of the caller's structure; only the
  // back buffer size is written back.
  D3DPRESENT_PARAMETERS params = *pp;
  if (!params.hDeviceWindow) params.hDeviceWindow = focus;
  D3DCAPS8 caps;
  GetDeviceCaps(adapter, type, &caps);
  RecordingDevice* device = RecordingDevice::Create(params, caps, adapters[adapter].current);
  pp->BackBufferWidth = device->BackBufferWidth();
  pp->BackBufferHeight = device->BackBufferHeight();
  *out = device;
  return D3D_OK;
}

}  // namespace plat::gfx
