/*
 * Implements the shared half of a Direct3D 8 style device: it checks arguments, holds the current
 * fixed-function state and leaves the real clearing, drawing, presenting and resetting to DoClear,
 * Draw, DoPresent and DoReset. State setters write into state_ and raise a dirty flag or, between
 * BeginStateBlock and EndStateBlock, write into recording_ and set a mask bit. Finished blocks sit
 * in blocks_ under a token; capturing copies state_ into a block, applying replays the block
 * through the public setters. Draw calls check the vertex format, stride and data ranges first,
 * then pass a DrawRequest on. Bound textures and buffers are held by reference count, and link_
 * ties a resource to the device that made it.
 */
#include "platform/gfx/BaseDevice.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/PixelFormat.h"
#include "platform/gfx/PresentTarget.h"

namespace plat::gfx {

namespace {

// Gives the bit pattern of a float, so that a float argument fits the integer list Record takes:
// 1.0f becomes 0x3F800000. The memcpy avoids reading a float through an integer pointer, which the
// language leaves undefined.
inline uint64_t F(float f) {
  uint32_t d;
  std::memcpy(&d, &f, 4);
  return d;
}
// A recorded pointer is its address alone; what it points to does not enter the list.
inline uint64_t P(const void* p) { return uint64_t(reinterpret_cast<uintptr_t>(p)); }

// Puts a counted reference into a slot and drops the one it held. A null value just empties the
// slot, which is how unbinding works.
template <class T>
void Hold(T*& slot, T* value) {
  // AddRef has to come before Release: when the same object is bound again and the slot holds its
  // last reference, releasing first would destroy it.
  if (value) value->AddRef();
  if (slot) slot->Release();
  slot = value;
}

// Guards the index into the renderStates array and its mask. Numbers inside the range that name no
// Direct3D render state pass as well and are simply stored.
bool ValidRenderState(uint32_t state) {
  return state < kRenderStateCount;
}
// Direct3D 8 numbers its stage states from 1 and leaves 12 unassigned, so both 0 and 12 are
// refused although they would fit the array.
bool ValidStageState(uint32_t type) { return type >= 1 && type < kStageStateCount && type != 12; }

}  // namespace

// Number of vertices a draw of this many primitives reads, or of indices if it is indexed. Four
// triangles take 12 as a list but 6 as a strip or fan, since there each triangle after the first
// adds one vertex.
UINT VertexCountOf(D3DPRIMITIVETYPE type, UINT count) {
  switch (type) {
    case D3DPT_POINTLIST:
      return count;
    case D3DPT_LINELIST:
      return count * 2;
    case D3DPT_LINESTRIP:
      return count + 1;
    case D3DPT_TRIANGLELIST:
      return count * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
      return count + 2;
  }
  // An unknown type gives 0, which the draw calls turn into D3DERR_INVALIDCALL.
  return 0;
}

// Adds up the bytes of one vertex as its FVF code describes it. Position, normal, one colour and
// one two-float texture set give 12 + 12 + 4 + 8 = 36. The result is the smallest stride the draw
// calls accept.
UINT FvfVertexSize(DWORD fvf) {
  UINT size = 0;
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ:
      size = 12;
      break;
    case D3DFVF_XYZRHW:
      size = 16;
      break;
    case D3DFVF_XYZB1:
    case D3DFVF_XYZB2:
    case D3DFVF_XYZB3:
    case D3DFVF_XYZB4:
    case D3DFVF_XYZB5:
      size = 12 + 4 * (((fvf & D3DFVF_POSITION_MASK) - D3DFVF_XYZ) / 2);
      break;
    default:
      // Without a known position type the code is no usable vertex format. Callers read 0 as
      // "invalid", so SetVertexShader and the draws refuse it.
      return 0;
  }
  if (fvf & D3DFVF_NORMAL) size += 12;
  if (fvf & D3DFVF_PSIZE) size += 4;
  if (fvf & D3DFVF_DIFFUSE) size += 4;
  if (fvf & D3DFVF_SPECULAR) size += 4;
  // The count field could name more than 8 sets. The cap keeps the shift below at 16 + 2 * 7 = 30
  // or less, inside the 32-bit code.
  const UINT sets = std::min<UINT>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT, 8);
  for (UINT i = 0; i < sets; ++i) {
    // Each set has a two-bit format field from bit 16 upwards, so set 1 is in bits 18 and 19. A
    // field of 0 means two floats, so a code that gives just a set count gets 8 bytes a set.
    switch ((fvf >> (16 + 2 * i)) & 3) {
      case D3DFVF_TEXTUREFORMAT1:
        size += 4;
        break;
      case D3DFVF_TEXTUREFORMAT2:
        size += 8;
        break;
      case D3DFVF_TEXTUREFORMAT3:
        size += 12;
        break;
      default:
        size += 16;
        break;
    }
  }
  return size;
}

// mode_ must be in place before SetPresentParameters, which falls back on its format, and
// ResetState must come last because it takes the back buffer size from pp_.
BaseDevice::BaseDevice(const D3DPRESENT_PARAMETERS& pp, const D3DCAPS8& caps,
                       const D3DDISPLAYMODE& mode)
    : link_(std::make_shared<DeviceLink>()), caps_(caps), mode_(mode) {
  link_->device = this;
  SetPresentParameters(pp);
  ResetState();
}

// Gives up the device's own references while link_ still names it, and clears the link last. The
// link is shared, so a resource the program still holds can find a null device there instead of a
// dangling pointer.
BaseDevice::~BaseDevice() {
  if (recording_) recording_.reset();
  blocks_.clear();
  for (auto& t : state_.textures) SafeRelease(t);
  SafeRelease(state_.stream);
  SafeRelease(state_.indices);
  SafeRelease(backBuffer_);
  SafeRelease(depthBuffer_);
  link_->device = nullptr;
}

ULONG BaseDevice::AddRef() { return ++refs_; }

// The count is copied first because refs_ is gone once the object deletes itself. The device must
// therefore live on the heap, and a caller must not touch it after a result of 0.
ULONG BaseDevice::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

// Stores the parameters with their blanks filled in and replaces the back and depth surfaces to
// match. In windowed mode a zero width or height is taken from the window, each on its own: 0 x
// 480 over an 800 x 600 window becomes 800 x 480.
void BaseDevice::SetPresentParameters(const D3DPRESENT_PARAMETERS& pp) {
  pp_ = pp;
  if (pp_.Windowed && pp_.hDeviceWindow) {
    if (pp_.BackBufferWidth == 0) pp_.BackBufferWidth = pp_.hDeviceWindow->Width();
    if (pp_.BackBufferHeight == 0) pp_.BackBufferHeight = pp_.hDeviceWindow->Height();
  }
  // A window of zero size, no window at all or a full-screen request without a size ends here as
  // 1, so the surfaces below do not get a zero dimension.
  if (pp_.BackBufferWidth == 0) pp_.BackBufferWidth = 1;
  if (pp_.BackBufferHeight == 0) pp_.BackBufferHeight = 1;
  if (pp_.BackBufferFormat == D3DFMT_UNKNOWN) pp_.BackBufferFormat = mode_.Format;
  if (pp_.BackBufferCount == 0) pp_.BackBufferCount = 1;
  // Drops just the device's reference; a surface the program fetched earlier remains valid for it
  // but is no longer the current one.
  SafeRelease(backBuffer_);
  SafeRelease(depthBuffer_);
  backBuffer_ = new Surface(link_, Surface::Kind::BackBuffer, pp_.BackBufferWidth,
                            pp_.BackBufferHeight, pp_.BackBufferFormat);
  // Without an automatic depth buffer the pointer stays null, which GetDepthStencilSurface reports
  // as D3DERR_NOTFOUND.
  if (pp_.EnableAutoDepthStencil)
    depthBuffer_ = new Surface(link_, Surface::Kind::DepthStencil, pp_.BackBufferWidth,
                               pp_.BackBufferHeight, pp_.AutoDepthStencilFormat);
}

// Returns the pipeline state to its defaults for the current back buffer. The references are
// released before SetDefaults, while the slots still hold them, and everything is marked dirty
// because any part may have changed.
void BaseDevice::ResetState() {
  for (auto& t : state_.textures) SafeRelease(t);
  SafeRelease(state_.stream);
  SafeRelease(state_.indices);
  state_.SetDefaults(pp_.EnableAutoDepthStencil != 0, pp_.BackBufferWidth, pp_.BackBufferHeight);
  MarkDirty(kDirtyAll);
}

// ---- device and presentation ----------------------------------------------------------------------

HRESULT BaseDevice::TestCooperativeLevel() {
  Record("TestCooperativeLevel", {});
  // A lost window counts in full screen only, while lost_ is reported in either mode.
  const bool targetLost = pp_.hDeviceWindow && pp_.hDeviceWindow->IsLost();
  if ((lost_ || targetLost) && !pp_.Windowed) return D3DERR_DEVICELOST;
  return lost_ ? D3DERR_DEVICELOST : D3D_OK;
}

HRESULT BaseDevice::GetDeviceCaps(D3DCAPS8* caps) {
  if (!caps) return D3DERR_INVALIDCALL;
  *caps = caps_;
  return D3D_OK;
}

HRESULT BaseDevice::GetDisplayMode(D3DDISPLAYMODE* mode) {
  if (!mode) return D3DERR_INVALIDCALL;
  *mode = mode_;
  // In full screen the display runs in the mode the device was given, so the back buffer's size
  // and format replace the desktop values.
  if (!pp_.Windowed) {
    mode->Width = pp_.BackBufferWidth;
    mode->Height = pp_.BackBufferHeight;
    mode->Format = pp_.BackBufferFormat;
  }
  return D3D_OK;
}

HRESULT BaseDevice::SetCursorProperties(UINT x, UINT y, IDirect3DSurface8* bitmap) {
  Record("SetCursorProperties", {x, y, P(bitmap)});
  auto* s = dynamic_cast<Surface*>(bitmap);
  // The cast gives null both for a null bitmap and for a surface of another class, so one test
  // covers both. The hot spot must lie inside the image: for a 32 x 32 cursor, 31 is the largest x
  // or y.
  if (!s || s->Format() != D3DFMT_A8R8G8B8 || x >= s->Width() || y >= s->Height())
    return D3DERR_INVALIDCALL;
  std::vector<uint8_t> bgra;
  if (!s->ReadBgra8(bgra)) return D3DERR_INVALIDCALL;
  cursor_.hotX = x;
  cursor_.hotY = y;
  cursor_.width = s->Width();
  cursor_.height = s->Height();
  // The device keeps its own copy of the pixels, and the window is handed a pointer into that
  // copy, not into the caller's bitmap.
  cursor_.bgra = std::move(bgra);
  if (pp_.hDeviceWindow)
    pp_.hDeviceWindow->SetCursorImage(cursor_.bgra.data(), cursor_.width, cursor_.height, x, y);
  return D3D_OK;
}

void BaseDevice::SetCursorPosition(int x, int y, DWORD flags) {
  // Widening through int64_t keeps the sign of a negative position: -1 is recorded as 64 one bits.
  Record("SetCursorPosition", {uint64_t(int64_t(x)), uint64_t(int64_t(y)), flags});
  cursor_.x = x;
  cursor_.y = y;
  if (pp_.hDeviceWindow) pp_.hDeviceWindow->MoveCursor(x, y);
}

BOOL BaseDevice::ShowCursor(BOOL show) {
  Record("ShowCursor", {uint64_t(show)});
  const BOOL was = cursor_.visible;
  cursor_.visible = show != 0;
  if (pp_.hDeviceWindow) pp_.hDeviceWindow->ShowCursorImage(cursor_.visible);
  // The result is the visibility before this call, so a caller can restore it later.
  return was;
}

HRESULT BaseDevice::Reset(D3DPRESENT_PARAMETERS* pp) {
  Record("Reset", {P(pp)});
  if (!pp) return D3DERR_INVALIDCALL;
  // As Direct3D: every default-pool resource must be released first.
  if (link_->defaultPoolResources > 0) return D3DERR_INVALIDCALL;
  // Kept for going back: SetPresentParameters overwrites pp_ and both surfaces before DoReset can
  // say whether the new setup works.
  const D3DPRESENT_PARAMETERS previous = pp_;
  SetPresentParameters(*pp);
  const HRESULT hr = DoReset(pp_);
  if (FAILED(hr)) {
    // On failure the old parameters are set up again and the caller gets the first error. The
    // surfaces are new objects by then, but state_, recording_ and lost_ are as before.
    SetPresentParameters(previous);
    DoReset(pp_);
    return hr;
  }
  // Tells the caller the size really used: a windowed request of 0 x 0 over an 800 x 600 window
  // comes back as 800 x 600.
  pp->BackBufferWidth = pp_.BackBufferWidth;
  pp->BackBufferHeight = pp_.BackBufferHeight;
  // A block still being recorded is dropped, so the setters write to the live state again.
  // ResetState then relies on pp_ already holding the new size.
  recording_.reset();
  ResetState();
  lost_ = false;
  inScene_ = false;
  return D3D_OK;
}

HRESULT BaseDevice::Present(const RECT* src, const RECT* dst, HWND wnd, const void* dirty) {
  Record("Present", {P(src), P(dst), P(wnd), P(dirty)});
  // A frame cannot be presented between BeginScene and EndScene. The rectangles, window and dirty
  // region are recorded above but not passed to DoPresent.
  if (inScene_) return D3DERR_INVALIDCALL;
  const HRESULT hr = DoPresent();
  if (FAILED(hr)) return hr;
  if (PresentTarget* target = pp_.hDeviceWindow; target && target->WantsFrames()) {
    // Straight into the target's memory where it offers some, else through the device's own
    // buffer, which lives from frame to frame.
    if (uint8_t* memory = target->FrameMemory(BackBufferWidth(), BackBufferHeight())) {
      // The target is told of a frame only if the read succeeded; after a failed read Present
      // still carries on to its normal result.
      if (ReadFrontBufferInto(memory)) target->FrameWritten();
    } else if (ReadFrontBuffer(presented_)) {
      target->ShowFrame(presented_.data(), BackBufferWidth(), BackBufferHeight());
    }
  }
  // Loss is reported after the frame has been handed over, and a lost window again matters in full
  // screen only.
  const bool targetLost = pp_.hDeviceWindow && pp_.hDeviceWindow->IsLost() && !pp_.Windowed;
  return (lost_ || targetLost) ? D3DERR_DEVICELOST : D3D_OK;
}

HRESULT BaseDevice::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** out) {
  Record("GetBackBuffer", {index, type});
  // Each index below BackBufferCount leads to the same surface, since the device keeps just one.
  if (!out || index >= pp_.BackBufferCount || type != D3DBACKBUFFER_TYPE_MONO)
    return D3DERR_INVALIDCALL;
  // The caller receives a reference of its own and must release it.
  backBuffer_->AddRef();
  *out = backBuffer_;
  return D3D_OK;
}

HRESULT BaseDevice::GetRenderTarget(IDirect3DSurface8** out) {
  Record("GetRenderTarget", {});
  if (!out) return D3DERR_INVALIDCALL;
  backBuffer_->AddRef();
  *out = backBuffer_;
  return D3D_OK;
}

HRESULT BaseDevice::GetDepthStencilSurface(IDirect3DSurface8** out) {
  Record("GetDepthStencilSurface", {});
  if (!out) return D3DERR_INVALIDCALL;
  *out = depthBuffer_;
  // At this point the caller's pointer is already null, so a device without a depth buffer leaves
  // no stale value behind.
  if (!depthBuffer_) return D3DERR_NOTFOUND;
  depthBuffer_->AddRef();
  return D3D_OK;
}

// Reads the frame into presented_ and copies it on. The memory must have room for the whole frame,
// width * height * 4 bytes; after a failed read it is left untouched.
bool BaseDevice::ReadFrontBufferInto(uint8_t* bgra) {
  if (!ReadFrontBuffer(presented_)) return false;
  std::memcpy(bgra, presented_.data(), presented_.size());
  return true;
}

HRESULT BaseDevice::GetFrontBuffer(IDirect3DSurface8* dest) {
  Record("GetFrontBuffer", {P(dest)});
  auto* s = dynamic_cast<Surface*>(dest);
  if (!s || s->GetKind() != Surface::Kind::Image || s->Format() != D3DFMT_A8R8G8B8)
    return D3DERR_INVALIDCALL;
  std::vector<uint8_t> frame;
  if (!ReadFrontBuffer(frame)) return D3DERR_INVALIDCALL;
  // The frame goes to the surface's top left; the rest is black.
  std::vector<uint8_t> out(size_t(s->Width()) * s->Height() * 4, 0);
  // Byte 3 of each BGRA pixel is alpha. Setting it makes the area outside the frame opaque black
  // instead of transparent.
  for (size_t i = 3; i < out.size(); i += 4) out[i] = 0xFF;
  // The copy covers the part both have in common. An 800 x 600 frame on a 1024 x 768 surface
  // copies 600 rows of 3200 bytes, placed 4096 bytes apart; a smaller surface gets the frame's top
  // left corner.
  const UINT w = std::min(s->Width(), pp_.BackBufferWidth);
  const UINT h = std::min(s->Height(), pp_.BackBufferHeight);
  for (UINT y = 0; y < h; ++y)
    std::memcpy(&out[size_t(y) * s->Width() * 4], &frame[size_t(y) * pp_.BackBufferWidth * 4],
                size_t(w) * 4);
  s->WriteBgra8(out);
  return D3D_OK;
}

// ---- resources ----------------------------------------------------------------------------------------

HRESULT BaseDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage,
                                  D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** out) {
  Record("CreateTexture", {width, height, levels, usage, format, pool});
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  // The caller's pointer was set to null before these checks, so a refused call cannot leave an
  // old pointer that looks like a new texture. The other Create calls for resources do the same.
  if (width == 0 || height == 0 || width > caps_.MaxTextureWidth ||
      height > caps_.MaxTextureHeight || !IsSupportedColorFormat(format))
    return D3DERR_INVALIDCALL;
  *out = new Texture(link_, width, height, levels, usage, format, pool);
  return D3D_OK;
}

HRESULT BaseDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer8** out) {
  Record("CreateVertexBuffer", {length, usage, fvf, pool});
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  // An fvf of 0 declares no vertex layout and needs no size check. Otherwise the buffer must hold
  // at least one vertex: with a 36-byte format, 35 bytes are refused.
  if (length == 0 || (fvf != 0 && length < FvfVertexSize(fvf))) return D3DERR_INVALIDCALL;
  *out = new VertexBuffer(link_, length, usage, fvf, pool);
  return D3D_OK;
}

HRESULT BaseDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer8** out) {
  Record("CreateIndexBuffer", {length, usage, format, pool});
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
    return D3DERR_INVALIDCALL;
  *out = new IndexBuffer(link_, length, usage, format, pool);
  return D3D_OK;
}

HRESULT BaseDevice::CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                                       IDirect3DSurface8** out) {
  Record("CreateImageSurface", {width, height, format});
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  // The size limit also bounds memory: 16384 x 16384 pixels at 4 bytes each come to 2^30 bytes,
  // which still fits in 32 bits.
  if (width == 0 || height == 0 || width > 16384 || height > 16384 ||
      !IsSupportedColorFormat(format))
    return D3DERR_INVALIDCALL;
  *out = new Surface(link_, width, height, format);
  return D3D_OK;
}

// Copies rectangles between two surfaces of the same uncompressed format by way of BGRA copies of
// both. Back and depth buffers are refused as destinations, and so is copying a surface to itself.
HRESULT BaseDevice::CopyRects(IDirect3DSurface8* src, const RECT* rects, UINT count,
                              IDirect3DSurface8* dst, const POINT* points) {
  Record("CopyRects", {P(src), P(rects), count, P(dst), P(points)});
  auto* s = dynamic_cast<Surface*>(src);
  auto* d = dynamic_cast<Surface*>(dst);
  if (!s || !d || s == d || s->Format() != d->Format() || IsDxtFormat(s->Format()) ||
      d->GetKind() == Surface::Kind::BackBuffer || d->GetKind() == Surface::Kind::DepthStencil)
    return D3DERR_INVALIDCALL;
  std::vector<uint8_t> from, to;
  if (!s->ReadBgra8(from) || !d->ReadBgra8(to)) return D3DERR_INVALIDCALL;
  const RECT whole{0, 0, int32_t(s->Width()), int32_t(s->Height())};
  // Without rectangles, or with a count of 0, one pass copies the whole source.
  const UINT n = (rects && count) ? count : 1;
  for (UINT i = 0; i < n; ++i) {
    const RECT r = (rects && count) ? rects[i] : whole;
    // With no points given, a rectangle lands at the same position it has in the source.
    const POINT p = points ? points[i] : POINT{r.left, r.top};
    // Empty or inverted rectangles are refused along with those that leave either surface. Nothing
    // is written to the destination before the loop ends, so a bad rectangle late in the list
    // cancels the whole call.
    if (r.left < 0 || r.top < 0 || r.right > whole.right || r.bottom > whole.bottom ||
        r.left >= r.right || r.top >= r.bottom || p.x < 0 || p.y < 0 ||
        p.x + (r.right - r.left) > int32_t(d->Width()) ||
        p.y + (r.bottom - r.top) > int32_t(d->Height()))
      return D3DERR_INVALIDCALL;
    // Source row y goes to row p.y + y - r.top. For the rectangle (10,20)-(30,40) and the point
    // (0,5), source row 20 goes to row 5, and each row copies 20 * 4 = 80 bytes.
    for (int32_t y = r.top; y < r.bottom; ++y)
      std::memcpy(&to[(size_t(p.y + y - r.top) * d->Width() + size_t(p.x)) * 4],
                  &from[(size_t(y) * s->Width() + size_t(r.left)) * 4],
                  size_t(r.right - r.left) * 4);
  }
  return d->WriteBgra8(to) ? D3D_OK : D3DERR_INVALIDCALL;
}

// ---- scene ----------------------------------------------------------------------------------------------

HRESULT BaseDevice::BeginScene() {
  Record("BeginScene", {});
  // Scenes do not nest, and a successful Reset also closes an open one.
  if (inScene_) return D3DERR_INVALIDCALL;
  inScene_ = true;
  return D3D_OK;
}

HRESULT BaseDevice::EndScene() {
  Record("EndScene", {});
  if (!inScene_) return D3DERR_INVALIDCALL;
  inScene_ = false;
  return D3D_OK;
}

HRESULT BaseDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                          DWORD stencil) {
  Record("Clear", {count, P(rects), flags, color, F(z), stencil});
  // Refuses a count without rectangles and flag bits other than target, depth and stencil.
  if ((count && !rects) || (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
    return D3DERR_INVALIDCALL;
  // Clearing depth or stencil needs the automatic depth buffer, the one depth surface the device
  // makes here.
  if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !pp_.EnableAutoDepthStencil)
    return D3DERR_INVALIDCALL;
  return DoClear(count, rects, flags, color, z, stencil);
}

// ---- fixed-function state -------------------------------------------------------------------------

HRESULT BaseDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* m) {
  Record("SetTransform", {state, P(m)});
  // Direct3D's transform numbers are sparse; TransformSlot turns them into an array index, with a
  // negative result for one it does not know.
  const int slot = TransformSlot(state);
  if (slot < 0 || !m) return D3DERR_INVALIDCALL;
  // During recording the value goes into the block alone: state_ stays as it was, no dirty flag is
  // raised, and getters still return the live value. The other setters below follow the same
  // pattern.
  if (recording_) {
    recording_->mask.transforms.set(size_t(slot));
    recording_->values.transforms[size_t(slot)] = *m;
    return D3D_OK;
  }
  state_.transforms[size_t(slot)] = *m;
  MarkDirty(kDirtyTransforms);
  return D3D_OK;
}

HRESULT BaseDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* m) {
  const int slot = TransformSlot(state);
  if (slot < 0 || !m) return D3DERR_INVALIDCALL;
  *m = state_.transforms[size_t(slot)];
  return D3D_OK;
}

// Combines the given matrix, as the first factor, with the live transform and stores the product
// through SetTransform. During recording the product therefore still builds on state_, not on a
// transform recorded earlier in the block.
HRESULT BaseDevice::MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* m) {
  const int slot = TransformSlot(state);
  if (slot < 0 || !m) return D3DERR_INVALIDCALL;
  const D3DMATRIX product = MultiplyMatrices(*m, state_.transforms[size_t(slot)]);
  return SetTransform(state, &product);
}

HRESULT BaseDevice::SetViewport(const D3DVIEWPORT8* vp) {
  Record("SetViewport", {P(vp)});
  // The sums are made in 64 bits because in 32 bits an X of 0xFFFFFFFF with a width of 2 would
  // wrap to 1 and pass. The depth tests are written with a negation so that NaN is refused too.
  if (!vp || vp->Width == 0 || vp->Height == 0 || uint64_t(vp->X) + vp->Width > pp_.BackBufferWidth ||
      uint64_t(vp->Y) + vp->Height > pp_.BackBufferHeight || !(vp->MinZ >= 0.0f) ||
      !(vp->MaxZ <= 1.0f) || vp->MinZ > vp->MaxZ)
    return D3DERR_INVALIDCALL;
  if (recording_) {
    recording_->mask.viewport = true;
    recording_->values.viewport = *vp;
    return D3D_OK;
  }
  state_.viewport = *vp;
  MarkDirty(kDirtyViewport);
  return D3D_OK;
}

HRESULT BaseDevice::GetViewport(D3DVIEWPORT8* vp) {
  if (!vp) return D3DERR_INVALIDCALL;
  *vp = state_.viewport;
  return D3D_OK;
}

HRESULT BaseDevice::SetMaterial(const D3DMATERIAL8* m) {
  Record("SetMaterial", {P(m)});
  if (!m) return D3DERR_INVALIDCALL;
  if (recording_) {
    recording_->mask.material = true;
    recording_->values.material = *m;
    return D3D_OK;
  }
  state_.material = *m;
  MarkDirty(kDirtyMaterial);
  return D3D_OK;
}

HRESULT BaseDevice::GetMaterial(D3DMATERIAL8* m) {
  if (!m) return D3DERR_INVALIDCALL;
  *m = state_.material;
  return D3D_OK;
}

HRESULT BaseDevice::SetLight(DWORD index, const D3DLIGHT8* light) {
  Record("SetLight", {index, P(light)});
  if (!light || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL ||
      light->Range < 0.0f)
    return D3DERR_INVALIDCALL;
  if (recording_) {
    // A light's mask is a pair: first says the block holds its settings, second its on/off switch.
    // Either can be recorded without the other.
    recording_->mask.lights[index].first = true;
    recording_->values.lights[index].light = *light;
    return D3D_OK;
  }
  // Lights live in a map, so indices may be large and have gaps. Writing just the light member
  // leaves an existing light switched on or off as it was.
  state_.lights[index].light = *light;
  MarkDirty(kDirtyLights);
  return D3D_OK;
}

HRESULT BaseDevice::GetLight(DWORD index, D3DLIGHT8* light) {
  // Looking up with find keeps a query from creating a light; an index neither set nor enabled
  // before is an error.
  auto it = state_.lights.find(index);
  if (!light || it == state_.lights.end()) return D3DERR_INVALIDCALL;
  *light = it->second.light;
  return D3D_OK;
}

HRESULT BaseDevice::LightEnable(DWORD index, BOOL enable) {
  Record("LightEnable", {index, uint64_t(enable)});
  if (recording_) {
    recording_->mask.lights[index].second = true;
    recording_->values.lights[index].enabled = enable != 0;
    return D3D_OK;
  }
  auto it = state_.lights.find(index);
  if (it == state_.lights.end()) {
    // As Direct3D: enabling a light never set gives it the default directional light.
    LightSlot slot;
    slot.light.Type = D3DLIGHT_DIRECTIONAL;
    slot.light.Diffuse = {1, 1, 1, 0};
    slot.light.Direction = {0, 0, 1};
    it = state_.lights.emplace(index, slot).first;
  }
  // A first call with FALSE also gets this far with a new default light, so GetLight succeeds for
  // that index afterwards.
  it->second.enabled = enable != 0;
  MarkDirty(kDirtyLights);
  return D3D_OK;
}

HRESULT BaseDevice::GetLightEnable(DWORD index, BOOL* enable) {
  auto it = state_.lights.find(index);
  if (!enable || it == state_.lights.end()) return D3DERR_INVALIDCALL;
  *enable = it->second.enabled ? TRUE : FALSE;
  return D3D_OK;
}

HRESULT BaseDevice::SetClipPlane(DWORD index, const float* plane) {
  Record("SetClipPlane", {index, P(plane)});
  if (!plane || index >= kMaxClipPlanes) return D3DERR_INVALIDCALL;
  // Picks the block or the live state as target; the plane pointer must offer four floats.
  auto& dst = recording_ ? recording_->values.clipPlanes[index] : state_.clipPlanes[index];
  std::copy(plane, plane + 4, dst.begin());
  if (recording_)
    recording_->mask.clipPlanes.set(index);
  else
    MarkDirty(kDirtyClipPlanes);
  return D3D_OK;
}

HRESULT BaseDevice::GetClipPlane(DWORD index, float* plane) {
  if (!plane || index >= kMaxClipPlanes) return D3DERR_INVALIDCALL;
  std::copy(state_.clipPlanes[index].begin(), state_.clipPlanes[index].end(), plane);
  return D3D_OK;
}

HRESULT BaseDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  Record("SetRenderState", {state, value});
  if (!ValidRenderState(state)) return D3DERR_INVALIDCALL;
  if (recording_) {
    recording_->mask.renderStates.set(state);
    recording_->values.renderStates[state] = value;
    return D3D_OK;
  }
  state_.renderStates[state] = value;
  MarkDirty(kDirtyRender);
  return D3D_OK;
}

HRESULT BaseDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  // The value comes from the live state, even while a block is being recorded.
  if (!value || !ValidRenderState(state)) return D3DERR_INVALIDCALL;
  *value = state_.renderStates[state];
  return D3D_OK;
}

HRESULT BaseDevice::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) {
  if (!texture || stage >= kTextureStageCount) return D3DERR_INVALIDCALL;
  *texture = state_.textures[stage];
  // The caller owns this extra reference and must release it; an empty stage yields null and
  // D3D_OK.
  if (*texture) (*texture)->AddRef();
  return D3D_OK;
}

HRESULT BaseDevice::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
  Record("SetTexture", {stage, P(texture)});
  if (stage >= kTextureStageCount) return D3DERR_INVALIDCALL;
  // Only this device's own resources: another device's GL names mean nothing here.
  auto* own = dynamic_cast<Texture*>(texture);
  // Null is allowed and unbinds the stage. Any other pointer must be a Texture whose link is this
  // device's.
  if (texture && (!own || own->core.Link() != link_)) return D3DERR_INVALIDCALL;
  if (recording_) {
    recording_->mask.textures.set(stage);
    // The block takes a reference of its own, so the texture outlives the program's release of it
    // and can still be bound when the block is applied.
    Hold(recording_->values.textures[stage], texture);
    return D3D_OK;
  }
  Hold(state_.textures[stage], texture);
  MarkDirty(kDirtyTextures);
  return D3D_OK;
}

HRESULT BaseDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                         DWORD* value) {
  if (!value || stage >= kTextureStageCount || !ValidStageState(type)) return D3DERR_INVALIDCALL;
  *value = state_.stageStates[stage][type];
  return D3D_OK;
}

HRESULT BaseDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                         DWORD value) {
  Record("SetTextureStageState", {stage, type, value});
  if (stage >= kTextureStageCount || !ValidStageState(type)) return D3DERR_INVALIDCALL;
  if (recording_) {
    recording_->mask.stageStates[stage].set(type);
    recording_->values.stageStates[stage][type] = value;
    return D3D_OK;
  }
  state_.stageStates[stage][type] = value;
  MarkDirty(kDirtyStages);
  return D3D_OK;
}

// Reports a single pass for any state without looking at it.
HRESULT BaseDevice::ValidateDevice(DWORD* passes) {
  if (passes) *passes = 1;
  return D3D_OK;
}

// ---- state blocks --------------------------------------------------------------------------------------

HRESULT BaseDevice::BeginStateBlock() {
  Record("BeginStateBlock", {});
  // One recording at a time. A non-null recording_ is the switch that sends the setters into the
  // block.
  if (recording_) return D3DERR_INVALIDCALL;
  recording_ = std::make_unique<StateBlock>();
  return D3D_OK;
}

HRESULT BaseDevice::EndStateBlock(DWORD* token) {
  Record("EndStateBlock", {});
  if (!token || !recording_) return D3DERR_INVALIDCALL;
  *token = nextToken_++;
  // Moving the block out leaves recording_ null, which ends the recording. Tokens come from a
  // rising counter, so deleting a block does not free its number for the next one.
  blocks_[*token] = std::move(recording_);
  return D3D_OK;
}

// Replays the masked values through the public setters, which bring checks, reference counting,
// dirty flags and Record entries along. Their results are not looked at: a recorded 800 x 600
// viewport is refused once the back buffer is 640 x 480, the old viewport stays, and the call
// still returns D3D_OK.
HRESULT BaseDevice::ApplyBlock(const StateBlock& b) {
  const StateMask& m = b.mask;
  const DeviceState& v = b.values;
  for (uint32_t i = 0; i < kRenderStateCount; ++i)
    if (m.renderStates.test(i)) SetRenderState(D3DRENDERSTATETYPE(i), v.renderStates[i]);
  for (uint32_t s = 0; s < kTextureStageCount; ++s) {
    for (uint32_t i = 0; i < kStageStateCount; ++i)
      if (m.stageStates[s].test(i))
        SetTextureStageState(s, D3DTEXTURESTAGESTATETYPE(i), v.stageStates[s][i]);
    if (m.textures.test(s)) SetTexture(s, v.textures[s]);
  }
  for (uint32_t t = 0; t < kTransformSlots; ++t)
    if (m.transforms.test(t)) SetTransform(TransformOfSlot(int(t)), &v.transforms[t]);
  if (m.material) SetMaterial(&v.material);
  for (const auto& [index, which] : m.lights) {
    auto it = v.lights.find(index);
    // A light can be in the mask without values, for instance when the device did not know it at
    // capture time; there is nothing to replay then.
    if (it == v.lights.end()) continue;
    if (which.first) SetLight(index, &it->second.light);
    if (which.second) LightEnable(index, it->second.enabled);
  }
  if (m.viewport) SetViewport(&v.viewport);
  for (uint32_t i = 0; i < kMaxClipPlanes; ++i)
    if (m.clipPlanes.test(i)) SetClipPlane(i, v.clipPlanes[i].data());
  if (m.fvf) SetVertexShader(v.fvf);
  if (m.stream) SetStreamSource(0, v.stream, v.stride);
  if (m.indices) SetIndices(v.indices, v.baseVertex);
  return D3D_OK;
}

// Refreshes a block from the live state, touching just what its mask names. It fills a new block
// in CreateStateBlock and updates an existing one in CaptureStateBlock.
void BaseDevice::CaptureInto(StateBlock& b) {
  const StateMask& m = b.mask;
  DeviceState& v = b.values;
  for (uint32_t i = 0; i < kRenderStateCount; ++i)
    if (m.renderStates.test(i)) v.renderStates[i] = state_.renderStates[i];
  for (uint32_t s = 0; s < kTextureStageCount; ++s) {
    for (uint32_t i = 0; i < kStageStateCount; ++i)
      if (m.stageStates[s].test(i)) v.stageStates[s][i] = state_.stageStates[s][i];
    // Hold releases the texture captured earlier, which a plain assignment would leak.
    if (m.textures.test(s)) Hold(v.textures[s], state_.textures[s]);
  }
  for (uint32_t t = 0; t < kTransformSlots; ++t)
    if (m.transforms.test(t)) v.transforms[t] = state_.transforms[t];
  if (m.material) v.material = state_.material;
  for (const auto& [index, which] : m.lights) {
    auto it = state_.lights.find(index);
    // A light the device does not know keeps whatever the block held for it.
    if (it == state_.lights.end()) continue;
    if (which.first) v.lights[index].light = it->second.light;
    if (which.second) v.lights[index].enabled = it->second.enabled;
  }
  if (m.viewport) v.viewport = state_.viewport;
  for (uint32_t i = 0; i < kMaxClipPlanes; ++i)
    if (m.clipPlanes.test(i)) v.clipPlanes[i] = state_.clipPlanes[i];
  if (m.fvf) v.fvf = state_.fvf;
  // Buffer and stride share one mask bit and must be copied together, as must the index buffer and
  // its base vertex below.
  if (m.stream) {
    Hold(v.stream, state_.stream);
    v.stride = state_.stride;
  }
  if (m.indices) {
    Hold(v.indices, state_.indices);
    v.baseVertex = state_.baseVertex;
  }
}

HRESULT BaseDevice::ApplyStateBlock(DWORD token) {
  Record("ApplyStateBlock", {token});
  auto it = blocks_.find(token);
  // Refused during recording because ApplyBlock works through the setters, which would then write
  // into the open block instead of the live state.
  if (it == blocks_.end() || recording_) return D3DERR_INVALIDCALL;
  return ApplyBlock(*it->second);
}

HRESULT BaseDevice::CaptureStateBlock(DWORD token) {
  Record("CaptureStateBlock", {token});
  auto it = blocks_.find(token);
  if (it == blocks_.end() || recording_) return D3DERR_INVALIDCALL;
  CaptureInto(*it->second);
  return D3D_OK;
}

HRESULT BaseDevice::DeleteStateBlock(DWORD token) {
  Record("DeleteStateBlock", {token});
  auto it = blocks_.find(token);
  if (it == blocks_.end() || recording_) return D3DERR_INVALIDCALL;
  blocks_.erase(it);
  return D3D_OK;
}

HRESULT BaseDevice::CreateStateBlock(D3DSTATEBLOCKTYPE type, DWORD* token) {
  Record("CreateStateBlock", {type});
  // A block cannot be created while another is being recorded.
  if (!token || recording_ || type < D3DSBT_ALL || type > D3DSBT_VERTEXSTATE)
    return D3DERR_INVALIDCALL;
  auto block = std::make_unique<StateBlock>();
  // The mask must be set before CaptureInto, which copies what the mask names; with an empty mask
  // the block would stay empty.
  block->mask = PredefinedMask(type, state_);
  CaptureInto(*block);
  *token = nextToken_++;
  blocks_[*token] = std::move(block);
  return D3D_OK;
}

// ---- vertex input ------------------------------------------------------------------------------------

HRESULT BaseDevice::SetVertexShader(DWORD handle) {
  Record("SetVertexShader", {handle});
  // The handle is taken as an FVF code, so one without a known position type is refused here and
  // the current format stays.
  if (FvfVertexSize(handle) == 0) return D3DERR_INVALIDCALL;
  if (recording_) {
    recording_->mask.fvf = true;
    recording_->values.fvf = handle;
    return D3D_OK;
  }
  state_.fvf = handle;
  MarkDirty(kDirtyVertexInput);
  return D3D_OK;
}

HRESULT BaseDevice::GetVertexShader(DWORD* handle) {
  if (!handle) return D3DERR_INVALIDCALL;
  *handle = state_.fvf;
  return D3D_OK;
}

HRESULT BaseDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* vb, UINT stride) {
  Record("SetStreamSource", {stream, P(vb), stride});
  auto* own = dynamic_cast<VertexBuffer*>(vb);
  // There is a single stream, number 0. A null buffer unbinds it, and a buffer from another device
  // is refused. The stride is not compared with the vertex format here, since that may be set
  // later; CheckDrawState does it at draw time.
  if (stream != 0 || (vb && (!own || own->core.Link() != link_))) return D3DERR_INVALIDCALL;
  if (recording_) {
    recording_->mask.stream = true;
    Hold(recording_->values.stream, vb);
    recording_->values.stride = stride;
    return D3D_OK;
  }
  Hold(state_.stream, vb);
  state_.stride = stride;
  MarkDirty(kDirtyVertexInput);
  return D3D_OK;
}

HRESULT BaseDevice::GetStreamSource(UINT stream, IDirect3DVertexBuffer8** vb, UINT* stride) {
  if (stream != 0 || !vb || !stride) return D3DERR_INVALIDCALL;
  *vb = state_.stream;
  if (*vb) (*vb)->AddRef();
  *stride = state_.stride;
  return D3D_OK;
}

HRESULT BaseDevice::SetIndices(IDirect3DIndexBuffer8* ib, UINT baseVertex) {
  Record("SetIndices", {P(ib), baseVertex});
  auto* own = dynamic_cast<IndexBuffer*>(ib);
  if (ib && (!own || own->core.Link() != link_)) return D3DERR_INVALIDCALL;
  if (recording_) {
    recording_->mask.indices = true;
    Hold(recording_->values.indices, ib);
    // The base vertex belongs to the index binding, as in Direct3D 8, and is added to the indices
    // in DrawIndexedPrimitive.
    recording_->values.baseVertex = baseVertex;
    return D3D_OK;
  }
  Hold(state_.indices, ib);
  state_.baseVertex = baseVertex;
  MarkDirty(kDirtyVertexInput);
  return D3D_OK;
}

HRESULT BaseDevice::GetIndices(IDirect3DIndexBuffer8** ib, UINT* baseVertex) {
  if (!ib || !baseVertex) return D3DERR_INVALIDCALL;
  *ib = state_.indices;
  if (*ib) (*ib)->AddRef();
  *baseVertex = state_.baseVertex;
  return D3D_OK;
}

// ---- drawing -----------------------------------------------------------------------------------------

namespace {

// True when every index of the range, plus the base, names a vertex inside the vertex data.
bool IndicesInRange(const uint8_t* indices, UINT indexSize, UINT count, uint64_t base,
                    uint64_t vertexCount) {
  // Indices are unsigned, so finding the largest is enough to judge them all.
  uint32_t maxIndex = 0;
  if (indexSize == 2) {
    for (UINT i = 0; i < count; ++i) {
      uint16_t v;
      // The indices come from the caller's memory, which need not be aligned; memcpy reads them at
      // any address.
      std::memcpy(&v, indices + 2 * size_t(i), 2);
      maxIndex = std::max<uint32_t>(maxIndex, v);
    }
  } else {
    for (UINT i = 0; i < count; ++i) {
      uint32_t v;
      std::memcpy(&v, indices + 4 * size_t(i), 4);
      maxIndex = std::max(maxIndex, v);
    }
  }
  // The base is 64 bits wide, so the sum cannot wrap around and slip under the limit. No indices
  // at all count as in range.
  return count == 0 || base + maxIndex < vertexCount;
}

}  // namespace

// Checks what can only be judged at draw time, since format, stream and indices are set separately
// and in any order. Success also means the stride is at least the vertex size and so above 0,
// which the divisions in the draw calls rely on.
HRESULT BaseDevice::CheckDrawState(bool indexed) {
  if (FvfVertexSize(state_.fvf) == 0) return D3DERR_INVALIDCALL;
  if (!state_.stream || state_.stride < FvfVertexSize(state_.fvf)) return D3DERR_INVALIDCALL;
  if (indexed && !state_.indices) return D3DERR_INVALIDCALL;
  return D3D_OK;
}

HRESULT BaseDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT count) {
  Record("DrawPrimitive", {type, startVertex, count});
  const UINT n = VertexCountOf(type, count);
  if (n == 0 || FAILED(CheckDrawState(false))) return D3DERR_INVALIDCALL;
  auto* vb = static_cast<VertexBuffer*>(state_.stream);
  // Counts the whole vertices in the buffer. The last one needs its own bytes but not the full
  // stride: 84 bytes with 20-byte vertices at stride 32 give (84 - 20) / 32 + 1 = 3, where 84 / 32
  // would give 2. A buffer smaller than one vertex gives 0, as the unsigned subtraction would
  // wrap.
  const uint64_t vertices = vb->Data().size() >= FvfVertexSize(state_.fvf)
                                ? (vb->Data().size() - FvfVertexSize(state_.fvf)) / state_.stride + 1
                                : 0;
  // Adding in 64 bits keeps a huge start vertex from wrapping into the valid range.
  if (uint64_t(startVertex) + n > vertices) return D3DERR_INVALIDCALL;
  DrawRequest r;
  r.type = type;
  r.primitiveCount = count;
  r.elementCount = n;
  r.startVertex = startVertex;
  // The request borrows the buffer and its data for the length of the Draw call; no reference is
  // added.
  r.vertexBuffer = vb;
  r.vertices = vb->Data().data();
  r.verticesSize = vb->Data().size();
  r.stride = state_.stride;
  return Draw(r);
}

HRESULT BaseDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices,
                                         UINT startIndex, UINT count) {
  Record("DrawIndexedPrimitive", {type, minIndex, numVertices, startIndex, count,
                                  state_.baseVertex});
  const UINT n = VertexCountOf(type, count);
  if (n == 0 || FAILED(CheckDrawState(true))) return D3DERR_INVALIDCALL;
  auto* vb = static_cast<VertexBuffer*>(state_.stream);
  auto* ib = static_cast<IndexBuffer*>(state_.indices);
  const UINT isz = ib->IndexSize();
  // Must come before LargestIndex, so that it is asked about indices the buffer really holds. Four
  // listed triangles from index 6 with 16-bit indices need (6 + 12) * 2 = 36 bytes.
  if ((uint64_t(startIndex) + n) * isz > ib->Data().size()) return D3DERR_INVALIDCALL;
  const uint64_t vertices = vb->Data().size() >= FvfVertexSize(state_.fvf)
                                ? (vb->Data().size() - FvfVertexSize(state_.fvf)) / state_.stride + 1
                                : 0;
  // Every index of the draw, plus the base, must name a vertex of the stream.
  if (uint64_t(state_.baseVertex) + ib->LargestIndex(startIndex, n) >= vertices)
    return D3DERR_INVALIDCALL;
  DrawRequest r;
  r.type = type;
  r.primitiveCount = count;
  r.elementCount = n;
  r.indexed = true;
  r.startIndex = startIndex;
  r.baseVertex = INT(state_.baseVertex);
  // minIndex and numVertices are passed on as the caller's hints; the range check above uses the
  // real indices instead.
  r.minIndex = minIndex;
  r.numVertices = numVertices;
  r.vertexBuffer = vb;
  r.indexBuffer = ib;
  r.vertices = vb->Data().data();
  r.verticesSize = vb->Data().size();
  r.stride = state_.stride;
  r.indexSize = isz;
  return Draw(r);
}

HRESULT BaseDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data,
                                    UINT stride) {
  Record("DrawPrimitiveUP", {type, count, P(data), stride});
  const UINT n = VertexCountOf(type, count);
  const UINT vsize = FvfVertexSize(state_.fvf);
  if (n == 0 || !data || vsize == 0 || stride < vsize) return D3DERR_INVALIDCALL;
  DrawRequest r;
  r.type = type;
  r.primitiveCount = count;
  r.elementCount = n;
  r.vertices = static_cast<const uint8_t*>(data);
  // The size the caller's data must have, with the last vertex counted without its padding: 3
  // vertices of 20 bytes at stride 32 take 2 * 32 + 20 = 84 bytes. The data is used in place, so
  // it must stay valid until Draw returns.
  r.verticesSize = size_t(n - 1) * stride + vsize;
  r.stride = stride;
  // The result is kept because the stream is unset whether or not the draw worked. A call refused
  // by the checks above returns earlier and leaves the stream bound.
  const HRESULT hr = Draw(r);
  // As Direct3D: the UP calls leave stream 0 unset.
  Hold<IDirect3DVertexBuffer8>(state_.stream, nullptr);
  state_.stride = 0;
  MarkDirty(kDirtyVertexInput);
  return hr;
}

HRESULT BaseDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices,
                                           UINT count, const void* indices, D3DFORMAT format,
                                           const void* vertices, UINT stride) {
  Record("DrawIndexedPrimitiveUP", {type, minIndex, numVertices, count, P(indices), format,
                                    P(vertices), stride});
  const UINT n = VertexCountOf(type, count);
  const UINT vsize = FvfVertexSize(state_.fvf);
  if (n == 0 || !indices || !vertices || vsize == 0 || stride < vsize || numVertices == 0 ||
      (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
    return D3DERR_INVALIDCALL;
  const UINT isz = format == D3DFMT_INDEX32 ? 4 : 2;
  // The vertex pointer stands for vertex 0, not for minIndex. With minIndex 10 and 20 vertices the
  // data reaches to vertex 29, so the count is 30 and 29 is the largest index allowed.
  const uint64_t vertexCount = uint64_t(minIndex) + numVertices;
  if (!IndicesInRange(static_cast<const uint8_t*>(indices), isz, n, 0, vertexCount))
    return D3DERR_INVALIDCALL;
  DrawRequest r;
  r.type = type;
  r.primitiveCount = count;
  r.elementCount = n;
  r.indexed = true;
  r.minIndex = minIndex;
  r.numVertices = numVertices;
  r.vertices = static_cast<const uint8_t*>(vertices);
  r.verticesSize = size_t(vertexCount - 1) * stride + vsize;
  r.stride = stride;
  r.indices = static_cast<const uint8_t*>(indices);
  r.indexSize = isz;
  const HRESULT hr = Draw(r);
  // Besides the stream, the indexed form also unsets the index buffer and its base, so a later
  // DrawIndexedPrimitive fails in CheckDrawState until both are set again.
  Hold<IDirect3DVertexBuffer8>(state_.stream, nullptr);
  state_.stride = 0;
  Hold<IDirect3DIndexBuffer8>(state_.indices, nullptr);
  state_.baseVertex = 0;
  MarkDirty(kDirtyVertexInput);
  return hr;
}

}  // namespace plat::gfx
