/*
 * Simulates a Direct3D 8 device in memory: it logs calls, keeps each draw with a copy of the
 * device state, and holds the back and front images as plain BGRA bytes. The public overrides
 * first ask whether a scripted failure is due; if so, the call is logged and its error returned
 * before BaseDevice sees it, otherwise BaseDevice carries it out. The Do overrides are the back
 * end: clears write pixels, draws are only stored, and a present copies the back image to the
 * front one. Both images always have the same size, set in the constructor and again on reset.
 */
#include "platform/gfx/RecordingDevice.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace plat::gfx {

// The structure starts zeroed, so a capability not set here reads as absent.
// ScriptedDirect3D::GetDeviceCaps hands out the same values, so a change here also changes what
// device-creation code sees there.
D3DCAPS8 RecordingDevice::DefaultCaps() {
  D3DCAPS8 c{};
  c.DeviceType = D3DDEVTYPE_HAL;
  c.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
  c.CursorCaps = D3DCURSORCAPS_COLOR;
  c.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION |
              D3DDEVCAPS_DRAWPRIMITIVES2 | D3DDEVCAPS_DRAWPRIMITIVES2EX |
              D3DDEVCAPS_TEXTUREVIDEOMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX;
  c.PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW |
                        D3DPMISCCAPS_CULLCCW | D3DPMISCCAPS_COLORWRITEENABLE |
                        D3DPMISCCAPS_BLENDOP;
  c.RasterCaps = D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE |
                 D3DPRASTERCAPS_MIPMAPLODBIAS | D3DPRASTERCAPS_ZBIAS | D3DPRASTERCAPS_FOGRANGE |
                 D3DPRASTERCAPS_WFOG | D3DPRASTERCAPS_ZFOG;
  c.ZCmpCaps = c.AlphaCmpCaps = D3DPCMPCAPS_ALL;
  c.SrcBlendCaps = c.DestBlendCaps = D3DPBLENDCAPS_ALL;
  c.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP;
  c.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR |
                        D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR |
                        D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
  c.TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR |
                         D3DPTADDRESSCAPS_CLAMP | D3DPTADDRESSCAPS_BORDER;
  c.MaxTextureWidth = c.MaxTextureHeight = 4096;
  c.MaxTextureRepeat = 8192;
  c.MaxTextureAspectRatio = 4096;
  c.MaxAnisotropy = 1;
  c.MaxVertexW = 1e10f;
  c.FVFCaps = 8;
  c.MaxTextureBlendStages = 4;
  c.MaxSimultaneousTextures = 4;
  c.MaxActiveLights = 8;
  c.MaxUserClipPlanes = 0;
  c.MaxPointSize = 64.0f;
  // 0xFFFFF is 1,048,575, used for both the primitive and the vertex index limit.
  c.MaxPrimitiveCount = 0xFFFFF;
  c.MaxVertexIndex = 0xFFFFF;
  c.MaxStreams = 1;
  c.MaxStreamStride = 256;
  return c;
}

// The display mode stays at 1024x768 whatever size is asked for; the device is windowed, so its
// back buffer need not match the mode.
RecordingDevice* RecordingDevice::Create(UINT width, UINT height) {
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = width;
  pp.BackBufferHeight = height;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.BackBufferCount = 1;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.Windowed = TRUE;
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D16;
  return Create(pp, DefaultCaps(), D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8});
}

RecordingDevice* RecordingDevice::Create(const D3DPRESENT_PARAMETERS& pp, const D3DCAPS8& caps,
                                         const D3DDISPLAYMODE& mode) {
  return new RecordingDevice(pp, caps, mode);
}

RecordingDevice::RecordingDevice(const D3DPRESENT_PARAMETERS& pp, const D3DCAPS8& caps,
                                 const D3DDISPLAYMODE& mode)
    : BaseDevice(pp, caps, mode) {
  // The size is read back from the base class, which is already constructed here, rather than from
  // pp. Widening to size_t before multiplying keeps the product out of 32-bit arithmetic; 640x480
  // gives 1,228,800 bytes.
  back_.assign(size_t(BackBufferWidth()) * BackBufferHeight() * 4, 0);
  // The front image gets its full size at once, so reading it before the first present yields a
  // whole frame of zeros.
  front_ = back_;
}

// The name and arguments are copied, so an entry stays valid after the caller's list is gone. The
// log grows until ClearCalls, which leaves the stored draws alone.
void RecordingDevice::Record(const char* op, std::initializer_list<uint64_t> args) {
  calls_.push_back(Call{op, std::vector<uint64_t>(args)});
}

std::vector<std::string> RecordingDevice::CallNames(
    std::initializer_list<std::string_view> only) const {
  std::vector<std::string> names;
  // An empty filter lets every call through; otherwise a name must match one of the entries
  // exactly. Repeated calls appear once for each time they were logged.
  for (const auto& c : calls_)
    if (only.size() == 0 || std::find(only.begin(), only.end(), c.op) != only.end())
      names.push_back(c.op);
  return names;
}

size_t RecordingDevice::CountCalls(std::string_view op) const {
  return size_t(std::count_if(calls_.begin(), calls_.end(),
                              [&](const Call& c) { return c.op == op; }));
}

std::string RecordingDevice::Transcript() const {
  std::ostringstream out;
  for (const auto& c : calls_) {
    out << c.op << '(';
    for (size_t i = 0; i < c.args.size(); ++i) out << (i ? ", " : "") << c.args[i];
    out << ")\n";
  }
  return out.str();
}

// A second script for the same name replaces the first, even if that one was not used up. The name
// is not checked, so a misspelt one is stored and has no effect.
void RecordingDevice::FailCalls(std::string op, HRESULT hr, int times, int skip) {
  failures_[std::move(op)] = Failure{hr, times, skip};
}

// Decides whether this call must fail and uses up one step of the script. With skip 1 and times 2,
// the first call passes, the second and third fail, and the fourth passes again. The result is
// written only when true is returned.
bool RecordingDevice::Injected(const char* op, HRESULT* hr) {
  // The map's std::less<> comparison allows a lookup by string_view without building a std::string
  // for each call.
  auto it = failures_.find(std::string_view(op));
  if (it == failures_.end()) return false;
  Failure& f = it->second;
  if (f.skip > 0) {
    --f.skip;
    return false;
  }
  // A used-up script stays in the map with times at 0 and lets calls through from then on.
  if (f.times <= 0) return false;
  --f.times;
  *hr = f.hr;
  return true;
}

// Returns from the enclosing method when a failure is due, so it must come before the call to the
// base class. The failing call is logged here because BaseDevice never gets to see it; a call that
// passes is not logged here. The arguments are evaluated only on failure. The do/while wrapper
// makes the macro a single statement.
#define QV_INJECT(name, ...)                            \
  do {                                                  \
    HRESULT injected;                                   \
    if (Injected(name, &injected)) {                    \
      Record(name, {__VA_ARGS__});                      \
      return injected;                                  \
    }                                                   \
  } while (0)

HRESULT RecordingDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT count) {
  QV_INJECT("DrawPrimitive", type, startVertex, count);
  return BaseDevice::DrawPrimitive(type, startVertex, count);
}

HRESULT RecordingDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex,
                                              UINT numVertices, UINT startIndex, UINT count) {
  // The base vertex is not a parameter of this call but part of the device state, so it is added
  // to the log entry as the last argument.
  QV_INJECT("DrawIndexedPrimitive", type, minIndex, numVertices, startIndex, count,
            State().baseVertex);
  return BaseDevice::DrawIndexedPrimitive(type, minIndex, numVertices, startIndex, count);
}

HRESULT RecordingDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data,
                                         UINT stride) {
  // The vertex data is logged as an address only and is not read here.
  QV_INJECT("DrawPrimitiveUP", type, count, uint64_t(uintptr_t(data)), stride);
  return BaseDevice::DrawPrimitiveUP(type, count, data, stride);
}

HRESULT RecordingDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex,
                                                UINT numVertices, UINT count,
                                                const void* indices, D3DFORMAT indexFormat,
                                                const void* vertices, UINT stride) {
  QV_INJECT("DrawIndexedPrimitiveUP", type, minIndex, numVertices, count);
  return BaseDevice::DrawIndexedPrimitiveUP(type, minIndex, numVertices, count, indices,
                                            indexFormat, vertices, stride);
}

HRESULT RecordingDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage,
                                       D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** out) {
  // The output is cleared before the failure check, so a scripted failure leaves the caller with
  // null and not an old pointer. The other create methods keep the same order.
  if (out) *out = nullptr;
  QV_INJECT("CreateTexture", width, height, levels, usage, format, pool);
  return BaseDevice::CreateTexture(width, height, levels, usage, format, pool, out);
}

HRESULT RecordingDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                            IDirect3DVertexBuffer8** out) {
  if (out) *out = nullptr;
  QV_INJECT("CreateVertexBuffer", length, usage, fvf, pool);
  return BaseDevice::CreateVertexBuffer(length, usage, fvf, pool, out);
}

HRESULT RecordingDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format,
                                           D3DPOOL pool, IDirect3DIndexBuffer8** out) {
  if (out) *out = nullptr;
  QV_INJECT("CreateIndexBuffer", length, usage, format, pool);
  return BaseDevice::CreateIndexBuffer(length, usage, format, pool, out);
}

HRESULT RecordingDevice::CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                                            IDirect3DSurface8** out) {
  if (out) *out = nullptr;
  QV_INJECT("CreateImageSurface", width, height, format);
  return BaseDevice::CreateImageSurface(width, height, format, out);
}

HRESULT RecordingDevice::SetViewport(const D3DVIEWPORT8* vp) {
  QV_INJECT("SetViewport", uint64_t(uintptr_t(vp)));
  return BaseDevice::SetViewport(vp);
}

HRESULT RecordingDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color,
                               float z, DWORD stencil) {
  // A failing clear is logged with its rectangle count, flags and colour; the rectangles
  // themselves, the depth and the stencil value are left out.
  QV_INJECT("Clear", count, flags, color);
  return BaseDevice::Clear(count, rects, flags, color, z, stencil);
}

HRESULT RecordingDevice::Present(const RECT* src, const RECT* dst, HWND wnd, const void* dirty) {
  QV_INJECT("Present");
  return BaseDevice::Present(src, dst, wnd, dirty);
}

#undef QV_INJECT

// Only the colour target has pixels here, so a clear of depth or stencil alone succeeds without
// touching anything.
HRESULT RecordingDevice::DoClear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color,
                                 float, DWORD) {
  if (!(flags & D3DCLEAR_TARGET)) return D3D_OK;
  const UINT w = BackBufferWidth(), h = BackBufferHeight();
  const D3DVIEWPORT8& vp = State().viewport;
  // Clips a rectangle to the viewport and then to the back buffer. The 64-bit coordinates keep X
  // plus Width from wrapping and let negative rectangle edges compare correctly. With a viewport
  // from x 100 to 150, a rectangle from 0 to 120 fills columns 100 to 119. A rectangle wholly
  // outside leaves the loops with nothing to do.
  auto fill = [&](int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    x1 = std::max<int64_t>(x1, vp.X), y1 = std::max<int64_t>(y1, vp.Y);
    x2 = std::min<int64_t>(x2, int64_t(vp.X) + vp.Width);
    y2 = std::min<int64_t>(y2, int64_t(vp.Y) + vp.Height);
    x2 = std::min<int64_t>(x2, w), y2 = std::min<int64_t>(y2, h);
    for (int64_t y = y1; y < y2; ++y)
      for (int64_t x = x1; x < x2; ++x) {
        // Rows are packed without padding: with a width of 640, pixel (2, 1) starts at byte (640 +
        // 2) * 4 = 2568.
        uint8_t* p = &back_[(size_t(y) * w + size_t(x)) * 4];
        // A D3DCOLOR holds blue in its lowest byte, so 0xFF112233 is stored as 0x33, 0x22, 0x11.
        // The alpha byte becomes 255 whatever alpha the colour has.
        p[0] = uint8_t(color), p[1] = uint8_t(color >> 8), p[2] = uint8_t(color >> 16);
        p[3] = 0xFF;
      }
  };
  // A count of zero clears the whole viewport, and the rectangle pointer is then not read.
  if (count == 0)
    fill(0, 0, w, h);
  else
    for (DWORD i = 0; i < count; ++i) fill(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
  return D3D_OK;
}

HRESULT RecordingDevice::DoDraw(const DrawRequest& request) {
  // The state is copied at the moment of the draw, so later state changes do not alter earlier
  // entries. Nothing is rasterised: the images show clears only, and drawing has to be checked
  // through the stored requests.
  draws_.push_back(Draw{request, State()});
  // The copy holds no references; clear the pointers' ownership meaning by leaving them as
  // values only (DeviceState does not release in its destructor).
  return D3D_OK;
}

HRESULT RecordingDevice::DoPresent() {
  // This is a copy and not a swap, so the back image keeps its content and drawing can continue on
  // top of the presented frame.
  front_ = back_;
  return D3D_OK;
}

HRESULT RecordingDevice::DoReset(const D3DPRESENT_PARAMETERS& pp) {
  // Both images restart as zeros at the new size. The call log, the stored draws and the scripted
  // failures survive a reset.
  back_.assign(size_t(pp.BackBufferWidth) * pp.BackBufferHeight * 4, 0);
  front_ = back_;
  return D3D_OK;
}

bool RecordingDevice::ReadBackBuffer(std::vector<uint8_t>& bgra) {
  // The caller's vector is replaced and resized to width * height * 4 bytes, top row first.
  bgra = back_;
  return true;
}

bool RecordingDevice::ReadFrontBuffer(std::vector<uint8_t>& bgra) {
  // Gives the image of the last present, or zeros if there was none since creation or reset.
  bgra = front_;
  return true;
}

}  // namespace plat::gfx
