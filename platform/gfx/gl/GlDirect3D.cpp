/*
 * Answers the Direct3D 8 questions about adapters, modes, formats and caps from fixed tables, one
 * monitor rectangle and a few limits read from OpenGL. CreateHeadless makes a probe context first,
 * since the OpenGL queries need one, and stores its results in the fields the later checks read.
 * The mode list is rebuilt from the monitor rectangle on each request, so a new rectangle takes
 * effect at once. CreateDevice tests the request against these same tables and lists before it
 * makes a separate context and hands it to the new device.
 */
#include "platform/gfx/gl/GlDirect3D.h"

// Must come before the include: without it glcorearb.h declares only the function pointer types,
// not the functions called below.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/gfx/RecordingDevice.h"
#include "platform/gfx/gl/EglContext.h"
#include "platform/gfx/gl/FreeTypeRasterizer.h"
#include "platform/gfx/gl/GlDevice.h"

namespace plat::gfx {

namespace {

struct Size {
  UINT w, h;
};
constexpr Size kStandardSizes[] = {{640, 480},   {800, 600},   {1024, 768},  {1152, 864},
                                   {1280, 720},  {1280, 960},  {1280, 1024}, {1366, 768},
                                   {1440, 900},  {1600, 900},  {1600, 1200}, {1680, 1050},
                                   {1920, 1080}, {1920, 1200}, {2560, 1440}};
constexpr D3DFORMAT kModeFormats[] = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
// Reported in each mode, but not compared when CreateDevice looks for a full-screen mode.
constexpr UINT kRefresh = 60;

// Wider than kModeFormats: A8R8G8B8 and X1R5G5B5 pass here but are in no listed mode, so
// CreateDevice takes them only for windowed devices.
bool IsBackBufferFormat(D3DFORMAT f) {
  return f == D3DFMT_R5G6B5 || f == D3DFMT_X8R8G8B8 || f == D3DFMT_A8R8G8B8 ||
         f == D3DFMT_X1R5G5B5;
}
bool IsTextureFormat(D3DFORMAT f) {
  return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8 || f == D3DFMT_R5G6B5 ||
         f == D3DFMT_A1R5G5B5 || f == D3DFMT_X1R5G5B5 || f == D3DFMT_A4R4G4B4 ||
         f == D3DFMT_DXT1 || f == D3DFMT_DXT3 || f == D3DFMT_DXT5 || f == D3DFMT_L8 ||
         f == D3DFMT_A8;
}
bool IsDepthFormat(D3DFORMAT f) {
  return f == D3DFMT_D16 || f == D3DFMT_D24S8 || f == D3DFMT_D24X8 || f == D3DFMT_D32;
}

// The standard sizes that fit the monitor, plus its own size, in each format.
std::vector<D3DDISPLAYMODE> ModesFor(const RECT& monitor) {
  // An inverted rectangle counts as size 0 instead of wrapping round to a huge unsigned number.
  const UINT mw = UINT(std::max(0, monitor.right - monitor.left));
  const UINT mh = UINT(std::max(0, monitor.bottom - monitor.top));
  std::vector<D3DDISPLAYMODE> modes;
  for (D3DFORMAT f : kModeFormats) {
    std::vector<Size> sizes;
    for (const Size& s : kStandardSizes)
      if (s.w <= mw && s.h <= mh) sizes.push_back(s);
    // A 3440 by 1440 monitor fits all 15 standard sizes and adds its own, which makes 16 sizes
    // and, over two formats, 32 modes. The default 1024 by 768 fits three sizes and gives 6 modes.
    if (std::none_of(sizes.begin(), sizes.end(), [&](const Size& s) { return s.w == mw && s.h == mh; }) &&
        mw && mh)
      sizes.push_back({mw, mh});
    // 640 by 480 is offered even on a smaller or empty monitor, so the list always has entries.
    if (std::none_of(sizes.begin(), sizes.end(), [](const Size& s) { return s.w == 640 && s.h == 480; }))
      sizes.push_back({640, 480});
    // The sizes added above sit at the end until this sort. Mode indices therefore run by rising
    // width, then height, with the whole X8R8G8B8 block before the R5G6B5 one.
    std::sort(sizes.begin(), sizes.end(),
              [](const Size& a, const Size& b) { return a.w != b.w ? a.w < b.w : a.h < b.h; });
    for (const Size& s : sizes) modes.push_back(D3DDISPLAYMODE{s.w, s.h, kRefresh, f});
  }
  return modes;
}

}  // namespace

GlDirect3D* GlDirect3D::CreateHeadless(std::string* error) {
  std::unique_ptr<EglContext> probe = EglContext::Create(error);
  if (!probe) return nullptr;
  // The texture font rasterises its glyphs with FreeType.
  InstallFreeTypeRasterizer();
  auto* d3d = new GlDirect3D;
  d3d->renderer_ = probe->Renderer();
  d3d->version_ = probe->Version();
  // If the query writes nothing, the 0 is clamped up to 64. A GPU that reports 16384 is held to
  // 4096, and GetDeviceCaps passes the result on as the largest texture width and height.
  GLint maxTex = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTex);
  d3d->maxTextureSize_ = std::clamp(maxTex, 64, 4096);
  // The number of counts is asked first to size the vector for the second query. When it is 0 the
  // list stays empty and only D3DMULTISAMPLE_NONE is accepted later.
  GLint count = 0;
  glGetInternalformativ(GL_RENDERBUFFER, GL_RGBA8, GL_NUM_SAMPLE_COUNTS, 1, &count);
  if (count > 0) {
    d3d->sampleCounts_.resize(size_t(count));
    glGetInternalformativ(GL_RENDERBUFFER, GL_RGBA8, GL_SAMPLES, count, d3d->sampleCounts_.data());
  }
  d3d->probe_ = std::move(probe);
  return d3d;
}

// Defined here because the header only forward-declares EglContext, and destroying the unique_ptr
// needs the complete type.
GlDirect3D::~GlDirect3D() = default;

// The count starts at 1 for the creator. The result is kept in a local because refs_ no longer
// exists after the delete.
ULONG GlDirect3D::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT GlDirect3D::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER8* id) {
  if (adapter != 0 || !id) return D3DERR_INVALIDCALL;
  // Fields not filled below read as zero. snprintf cuts a long name to the array and still
  // terminates it.
  std::memset(id, 0, sizeof *id);
  std::snprintf(id->Driver, sizeof id->Driver, "%s", version_.c_str());
  std::snprintf(id->Description, sizeof id->Description, "OpenGL %s (headless)", renderer_.c_str());
  return D3D_OK;
}

UINT GlDirect3D::GetAdapterModeCount(UINT adapter) {
  return adapter == 0 ? UINT(ModesFor(monitor_).size()) : 0;
}

HRESULT GlDirect3D::EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* out) {
  const auto modes = ModesFor(monitor_);
  if (adapter != 0 || !out || mode >= modes.size()) return D3DERR_INVALIDCALL;
  *out = modes[mode];
  return D3D_OK;
}

HRESULT GlDirect3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) {
  if (adapter != 0 || !out) return D3DERR_INVALIDCALL;
  *out = D3DDISPLAYMODE{UINT(monitor_.right - monitor_.left), UINT(monitor_.bottom - monitor_.top),
                        kRefresh, D3DFMT_X8R8G8B8};
  return D3D_OK;
}

// The display format and the windowed flag play no part. Formats given to RefuseFormat are turned
// down here as well as in CheckDeviceFormat.
HRESULT GlDirect3D::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT, D3DFORMAT back,
                                    BOOL) {
  if (adapter != 0) return D3DERR_INVALIDCALL;
  if (type != D3DDEVTYPE_HAL || !IsBackBufferFormat(back) || refused_.count(back))
    return D3DERR_NOTAVAILABLE;
  return D3D_OK;
}

HRESULT GlDirect3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT, DWORD usage,
                                      D3DRESOURCETYPE rtype, D3DFORMAT format) {
  if (adapter != 0) return D3DERR_INVALIDCALL;
  if (type != D3DDEVTYPE_HAL || refused_.count(format)) return D3DERR_NOTAVAILABLE;
  bool ok;
  // Usage decides before the resource type: D16 passes with the depth-stencil usage but fails as a
  // plain texture. Without either usage, resources other than textures and surfaces are refused.
  if (usage & D3DUSAGE_DEPTHSTENCIL)
    ok = IsDepthFormat(format);
  else if (usage & D3DUSAGE_RENDERTARGET)
    ok = IsBackBufferFormat(format);
  else if (rtype == D3DRTYPE_TEXTURE || rtype == D3DRTYPE_SURFACE)
    ok = IsTextureFormat(format);
  else
    ok = false;
  return ok ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT GlDirect3D::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT format,
                                               BOOL, D3DMULTISAMPLE_TYPE samples) {
  if (adapter != 0) return D3DERR_INVALIDCALL;
  if (type != D3DDEVTYPE_HAL || !IsBackBufferFormat(format)) return D3DERR_NOTAVAILABLE;
  if (samples == D3DMULTISAMPLE_NONE) return D3D_OK;
  // The enumerator's value is taken as the sample count, so D3DMULTISAMPLE_4_SAMPLES needs a 4 in
  // the list from OpenGL.
  const bool ok = std::find(sampleCounts_.begin(), sampleCounts_.end(), int(samples)) !=
                  sampleCounts_.end();
  return ok ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT GlDirect3D::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE, D3DFORMAT, D3DFORMAT target,
                                           D3DFORMAT depth) {
  if (adapter != 0) return D3DERR_INVALIDCALL;
  return IsBackBufferFormat(target) && IsDepthFormat(depth) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT GlDirect3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) {
  if (adapter != 0 || !caps) return D3DERR_INVALIDCALL;
  if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
  *caps = RecordingDevice::DefaultCaps();
  caps->AdapterOrdinal = adapter;
  caps->MaxTextureWidth = caps->MaxTextureHeight = DWORD(maxTextureSize_);
  return D3D_OK;
}

// The object's own address serves as a non-null handle. It only identifies the adapter; the
// rectangle comes from GetAdapterMonitorRect.
HMONITOR GlDirect3D::GetAdapterMonitor(UINT adapter) {
  return adapter == 0 ? reinterpret_cast<HMONITOR>(this) : nullptr;
}

HRESULT GlDirect3D::GetAdapterMonitorRect(UINT adapter, RECT* rect) {
  if (adapter != 0 || !rect) return D3DERR_INVALIDCALL;
  *rect = monitor_;
  return D3D_OK;
}

// Checks run from cheap to costly, and the output is nulled early so that a later failure leaves
// no stale pointer. LastError stays empty when a parameter is rejected, because only the context
// and device steps write to it.
HRESULT GlDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD,
                                 D3DPRESENT_PARAMETERS* pp, IDirect3DDevice8** out) {
  lastError_.clear();
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (adapter != 0 || !pp) return D3DERR_INVALIDCALL;
  if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
  // Written into the caller's structure, where it stays even if a later check fails.
  if (!pp->hDeviceWindow) pp->hDeviceWindow = focus;
  // A windowed back buffer with a zero side takes its size from the window, so one of the two must
  // be given.
  if (pp->Windowed && !pp->hDeviceWindow && (pp->BackBufferWidth == 0 || pp->BackBufferHeight == 0))
    return D3DERR_INVALIDCALL;
  if (pp->BackBufferFormat != D3DFMT_UNKNOWN && !IsBackBufferFormat(pp->BackBufferFormat))
    return D3DERR_NOTAVAILABLE;
  if (pp->EnableAutoDepthStencil && !IsDepthFormat(pp->AutoDepthStencilFormat))
    return D3DERR_INVALIDCALL;
  if (pp->MultiSampleType != D3DMULTISAMPLE_NONE &&
      FAILED(CheckDeviceMultiSampleType(adapter, type, pp->BackBufferFormat, pp->Windowed,
                                        pp->MultiSampleType)))
    return D3DERR_INVALIDCALL;
  if (!pp->Windowed) {
    // Full screen needs a mode of the adapter's list.
    const auto modes = ModesFor(monitor_);
    // Size and format must match a listed mode exactly. D3DFMT_UNKNOWN passed the earlier format
    // check but matches no mode, so a full-screen request has to name its format.
    const bool known = std::any_of(modes.begin(), modes.end(), [&](const D3DDISPLAYMODE& m) {
      return m.Width == pp->BackBufferWidth && m.Height == pp->BackBufferHeight &&
             m.Format == pp->BackBufferFormat;
    });
    if (!known) return D3DERR_INVALIDCALL;
  }
  std::unique_ptr<EglContext> context = EglContext::Create(&lastError_);
  if (!context) return D3DERR_NOTAVAILABLE;
  D3DCAPS8 caps;
  // This call and the next cannot fail here: the adapter is 0, the type is HAL and the pointers
  // are valid.
  GetDeviceCaps(adapter, type, &caps);
  D3DDISPLAYMODE mode;
  GetAdapterDisplayMode(adapter, &mode);
  GlDevice* device = GlDevice::Create(std::move(context), *pp, caps, mode, &lastError_);
  if (!device) return D3DERR_NOTAVAILABLE;
  // Hands back the size the device settled on, which a caller that passed zeros does not know yet.
  pp->BackBufferWidth = device->BackBufferWidth();
  pp->BackBufferHeight = device->BackBufferHeight();
  *out = device;
  return D3D_OK;
}

}  // namespace plat::gfx

IDirect3D8* Direct3DCreate8(UINT) { return plat::gfx::GlDirect3D::CreateHeadless(); }
