/*
 * Backs the Direct3D 8 resource interfaces with plain byte vectors that callers write through lock
 * pointers. Texture and buffer changes are signalled by raising `core.version`: a texture does it
 * on each unlock, a buffer when its outermost lock ends and at least one of the locks could write.
 * A surface is either storage of its own or a window onto one texture level, and in the second
 * case it passes locks to the texture, so that the texture's counters stay right. All of them
 * reach the device through the shared DeviceLink, whose pointer may already be null.
 */
#include "platform/gfx/DeviceResources.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/BaseDevice.h"
#include "platform/gfx/PixelFormat.h"

namespace plat::gfx {

ResourceCore::ResourceCore(std::shared_ptr<DeviceLink> link, D3DPOOL pool)
    : link_(std::move(link)), pool_(pool) {
  // The count lives in the shared link, so it can still be lowered after the device is gone. The
  // destructor tests the same condition, which keeps the two in balance.
  if (link_ && pool_ == D3DPOOL_DEFAULT) ++link_->defaultPoolResources;
}

ResourceCore::~ResourceCore() {
  // Members are destroyed only after this body, and `link_` before `gpu`. The explicit reset makes
  // the GPU object go first, while the link is still held and the resource still counted.
  gpu.reset();
  if (link_ && pool_ == D3DPOOL_DEFAULT) --link_->defaultPoolResources;
}

// On success the caller owns one reference to the device and must release it. Once the link is
// cleared, the call fails and leaves null in the output.
HRESULT ResourceCore::GetDeviceRef(IDirect3DDevice8** ppDevice) const {
  if (!ppDevice) return D3DERR_INVALIDCALL;
  *ppDevice = link_ ? link_->device : nullptr;
  if (!*ppDevice) return D3DERR_INVALIDCALL;
  (*ppDevice)->AddRef();
  return D3D_OK;
}

// ---- Texture ----------------------------------------------------------------------------------------

Texture::Texture(std::shared_ptr<DeviceLink> link, UINT width, UINT height, UINT levels,
                 DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : core(std::move(link), pool), format_(format), pool_(pool), usage_(usage) {
  // Counts the levels down to 1 x 1, where a side that reaches 1 stays there. For 8 x 2 the chain
  // is 8 x 2, 4 x 1, 2 x 1, 1 x 1, so `full` is 4; a request for 0 or 9 levels gives 4, a request
  // for 2 gives 2.
  UINT full = 1;
  for (UINT w = width, h = height; w > 1 || h > 1; w = std::max(1u, w / 2), h = std::max(1u, h / 2))
    ++full;
  const UINT count = (levels == 0 || levels > full) ? full : levels;
  levels_.resize(count);
  UINT w = width, h = height;
  for (auto& level : levels_) {
    level.width = w;
    level.height = h;
    level.data.assign(LevelSize(format, w, h), 0);
    w = std::max(1u, w / 2);
    h = std::max(1u, h / 2);
  }
  locks_.assign(count, 0);
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (!desc || level >= levels_.size()) return D3DERR_INVALIDCALL;
  const auto& l = levels_[level];
  *desc = D3DSURFACE_DESC{format_,          D3DRTYPE_SURFACE, usage_,  pool_, UINT(l.data.size()),
                          D3DMULTISAMPLE_NONE, l.width,          l.height};
  return D3D_OK;
}

// Each call makes a new Surface whose initial reference belongs to the caller. Two surfaces of one
// level have separate lock flags but share the texture's bytes and lock count.
HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) {
  if (!surface || level >= levels_.size()) return D3DERR_INVALIDCALL;
  *surface = new Surface(this, level);
  return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
  if (!locked || level >= levels_.size()) return D3DERR_INVALIDCALL;
  auto& l = levels_[level];
  const size_t pitch = RowPitch(format_, l.width);
  size_t offset = 0;
  if (rect) {
    if (rect->left < 0 || rect->top < 0 || rect->right > int32_t(l.width) ||
        rect->bottom > int32_t(l.height) || rect->left >= rect->right ||
        rect->top >= rect->bottom)
      return D3DERR_INVALIDCALL;
    if (IsDxtFormat(format_)) {
      // Compressed data is addressed in blocks of 4 x 4 pixels, so a rectangle must start on a
      // block corner. In DXT1, left 8 and top 4 give one row of blocks plus 2 * 8 = 16 bytes.
      if ((rect->left | rect->top) & 3) return D3DERR_INVALIDCALL;
      offset = size_t(rect->top / 4) * pitch + size_t(rect->left / 4) * (format_ == D3DFMT_DXT1 ? 8 : 16);
    } else {
      offset = size_t(rect->top) * pitch + size_t(rect->left) * BytesPerPixel(format_);
    }
  }
  locked->Pitch = INT(pitch);
  locked->pBits = l.data.data() + offset;
  ++locks_[level];
  return D3D_OK;
}

// Locks are counted per level, and an unlock without a lock fails. LockRect ignores its flags, so
// every successful unlock counts as a change, even if nothing was written.
HRESULT Texture::UnlockRect(UINT level) {
  if (level >= levels_.size() || locks_[level] == 0) return D3DERR_INVALIDCALL;
  --locks_[level];
  ++core.version;
  return D3D_OK;
}

// ---- Surface ----------------------------------------------------------------------------------------

Surface::Surface(std::shared_ptr<DeviceLink> link, UINT width, UINT height, D3DFORMAT format)
    : kind_(Kind::Image), link_(std::move(link)), width_(width), height_(height), format_(format) {
  data_.assign(LevelSize(format, width, height), 0);
}

// `level` must be in range, since the initialisers index the level list unchecked; GetSurfaceLevel
// tests it first. The reference taken here keeps the texture's storage alive for as long as the
// surface exists.
Surface::Surface(Texture* texture, UINT level)
    : kind_(Kind::TextureLevel),
      link_(texture->core.Link()),
      width_(texture->Levels()[level].width),
      height_(texture->Levels()[level].height),
      format_(texture->Format()),
      texture_(texture),
      level_(level) {
  texture_->AddRef();
}

Surface::Surface(std::shared_ptr<DeviceLink> link, Kind kind, UINT width, UINT height,
                 D3DFORMAT format)
    : kind_(kind), link_(std::move(link)), width_(width), height_(height), format_(format) {}

Surface::~Surface() {
  if (texture_) texture_->Release();
}

HRESULT Surface::GetDevice(IDirect3DDevice8** ppDevice) {
  if (!ppDevice) return D3DERR_INVALIDCALL;
  *ppDevice = link_ ? link_->device : nullptr;
  if (!*ppDevice) return D3DERR_INVALIDCALL;
  (*ppDevice)->AddRef();
  return D3D_OK;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  const DWORD usage = kind_ == Kind::BackBuffer     ? D3DUSAGE_RENDERTARGET
                      : kind_ == Kind::DepthStencil ? D3DUSAGE_DEPTHSTENCIL
                                                    : 0;
  *desc = D3DSURFACE_DESC{format_, D3DRTYPE_SURFACE, usage,
                          kind_ == Kind::Image ? D3DPOOL_SYSTEMMEM : D3DPOOL_DEFAULT,
                          UINT(LevelSize(format_, width_, height_)), D3DMULTISAMPLE_NONE, width_,
                          height_};
  return D3D_OK;
}

// For a texture level the pointer leads into the texture's own storage. Writing through it does
// not raise the version, so the writer must call Touch() on the texture, as WriteBgra8 does.
uint8_t* Surface::Bits() {
  if (kind_ == Kind::TextureLevel) return texture_->MutableLevels()[level_].data.data();
  return data_.data();
}

size_t Surface::Pitch() const { return RowPitch(format_, width_); }

HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  // A surface takes one lock at a time, unlike a texture level or a buffer, which count nested
  // locks.
  if (!locked || locked_) return D3DERR_INVALIDCALL;
  if (kind_ == Kind::TextureLevel) {
    const HRESULT hr = texture_->LockRect(level_, locked, rect, flags);
    if (SUCCEEDED(hr)) locked_ = true;
    return hr;
  }
  if (kind_ == Kind::DepthStencil) return D3DERR_INVALIDCALL;
  // The back buffer's pixels live with the device, so each lock fetches them anew and converts
  // them into `data_` in the surface's format. The lock fails if the device is gone or cannot
  // deliver them.
  if (kind_ == Kind::BackBuffer) {
    std::vector<uint8_t> bgra;
    if (!ReadBgra8(bgra)) return D3DERR_INVALIDCALL;
    data_.assign(LevelSize(format_, width_, height_), 0);
    FromBgra8(format_, bgra.data(), size_t(width_) * height_, data_.data());
  }
  size_t offset = 0;
  if (rect) {
    if (rect->left < 0 || rect->top < 0 || rect->right > int32_t(width_) ||
        rect->bottom > int32_t(height_) || rect->left >= rect->right || rect->top >= rect->bottom ||
        IsDxtFormat(format_))
      return D3DERR_INVALIDCALL;
    offset = size_t(rect->top) * Pitch() + size_t(rect->left) * BytesPerPixel(format_);
  }
  locked->Pitch = INT(Pitch());
  locked->pBits = data_.data() + offset;
  // Set last, so that a refused rectangle or a failed read leaves the surface unlocked.
  locked_ = true;
  return D3D_OK;
}

HRESULT Surface::UnlockRect() {
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  // The texture's unlock raises the version. If the level was already unlocked through the texture
  // itself, its error is returned, but this surface's flag is cleared all the same.
  if (kind_ == Kind::TextureLevel) return texture_->UnlockRect(level_);
  return D3D_OK;
}

bool Surface::ReadBgra8(std::vector<uint8_t>& bgra) {
  if (kind_ == Kind::DepthStencil) return false;
  if (kind_ == Kind::BackBuffer) {
    BaseDevice* device = link_ ? link_->device : nullptr;
    return device && device->ReadBackBuffer(bgra);
  }
  // The output is resized and zeroed before the conversion is tried, so the caller's old contents
  // are lost even when the result is false.
  bgra.assign(size_t(width_) * height_ * 4, 0);
  const size_t size = kind_ == Kind::TextureLevel
                          ? texture_->Levels()[level_].data.size()
                          : data_.size();
  return LevelToBgra8(format_, Bits(), size, width_, height_, bgra.data());
}

bool Surface::WriteBgra8(const std::vector<uint8_t>& bgra) {
  if (kind_ == Kind::BackBuffer || kind_ == Kind::DepthStencil) return false;
  // A longer input is accepted and its excess ignored. Formats for which BytesPerPixel gives 0 are
  // refused.
  if (bgra.size() < size_t(width_) * height_ * 4 || BytesPerPixel(format_) == 0) return false;
  FromBgra8(format_, bgra.data(), size_t(width_) * height_, Bits());
  // The bytes were written without a lock, so no unlock will raise the version; without this call
  // a GPU copy would look current.
  if (texture_) texture_->Touch();
  return true;
}

// ---- Buffers ----------------------------------------------------------------------------------------

namespace {
// Size 0 means everything from `offset` to the end: in 100 bytes, offset 40 with size 0 covers 60.
// An offset equal to the length passes and gives an empty range.
HRESULT LockRange(std::vector<uint8_t>& data, UINT offset, UINT size, BYTE** out) {
  if (!out || offset > data.size()) return D3DERR_INVALIDCALL;
  if (size == 0) size = UINT(data.size() - offset);
  // Comparing with the remainder avoids the 32-bit wrap that `offset + size` could have; the check
  // above ensures that the subtraction cannot go below zero.
  if (size > data.size() - offset) return D3DERR_INVALIDCALL;
  *out = data.data() + offset;
  return D3D_OK;
}
}  // namespace

VertexBuffer::VertexBuffer(std::shared_ptr<DeviceLink> link, UINT length, DWORD usage, DWORD fvf,
                           D3DPOOL pool)
    : core(std::move(link), pool), data_(length, 0), usage_(usage), fvf_(fvf), pool_(pool) {}

HRESULT VertexBuffer::Lock(UINT offset, UINT size, BYTE** data, DWORD flags) {
  const HRESULT hr = LockRange(data_, offset, size, data);
  if (FAILED(hr)) return hr;
  // One writing lock marks the whole nest as writing, and later read-only locks do not undo that.
  if (!(flags & D3DLOCK_READONLY)) readOnly_ = false;
  ++locks_;
  return D3D_OK;
}

HRESULT VertexBuffer::Unlock() {
  if (locks_ == 0) return D3DERR_INVALIDCALL;
  // Nested locks raise the version once, at the last unlock: a writing lock with a read-only one
  // inside needs two unlocks, and only the second counts. If every lock was read-only the version
  // stays, which spares a new upload.
  if (--locks_ == 0 && !readOnly_) {
    ++core.version;
    readOnly_ = true;
  }
  return D3D_OK;
}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = D3DVERTEXBUFFER_DESC{D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage_, pool_,
                               UINT(data_.size()), fvf_};
  return D3D_OK;
}

IndexBuffer::IndexBuffer(std::shared_ptr<DeviceLink> link, UINT length, DWORD usage,
                         D3DFORMAT format, D3DPOOL pool)
    : core(std::move(link), pool), data_(length, 0), usage_(usage), format_(format), pool_(pool) {}

HRESULT IndexBuffer::Lock(UINT offset, UINT size, BYTE** data, DWORD flags) {
  const HRESULT hr = LockRange(data_, offset, size, data);
  if (FAILED(hr)) return hr;
  if (!(flags & D3DLOCK_READONLY)) readOnly_ = false;
  ++locks_;
  return D3D_OK;
}

HRESULT IndexBuffer::Unlock() {
  if (locks_ == 0) return D3DERR_INVALIDCALL;
  // The version also dates the table of block maxima in LargestIndex, so a writing lock makes that
  // table stale, while read-only locks keep it.
  if (--locks_ == 0 && !readOnly_) {
    ++core.version;
    readOnly_ = true;
  }
  return D3D_OK;
}

// Does no bounds check; `i` must lie inside the buffer. Copying with memcpy reads the index from
// raw bytes without alignment or aliasing trouble.
uint32_t IndexBuffer::IndexAt(size_t i) const {
  if (IndexSize() == 2) {
    uint16_t v;
    std::memcpy(&v, data_.data() + 2 * i, 2);
    return v;
  }
  uint32_t v;
  std::memcpy(&v, data_.data() + 4 * i, 4);
  return v;
}

uint32_t IndexBuffer::LargestIndex(size_t start, size_t count) const {
  const size_t end = start + count;
  auto scan = [this](size_t from, size_t to) {
    uint32_t largest = 0;
    for (size_t i = from; i < to; ++i) largest = std::max(largest, IndexAt(i));
    return largest;
  };
  // While the buffer is locked its contents may change under the blocks: read the range itself.
  if (locks_ > 0) return scan(start, end);
  // `blockVersion_` starts at all ones and the version at 1, so the first call builds the table.
  if (blockVersion_ != core.version) {
    const size_t indices = data_.size() / IndexSize();
    // Only whole blocks get an entry. Indices left over at the end are always read directly,
    // because `lastBlock` is rounded down too.
    blockLargest_.assign(indices / kBlock, 0);
    for (size_t b = 0; b < blockLargest_.size(); ++b) blockLargest_[b] = scan(b * kBlock, (b + 1) * kBlock);
    blockVersion_ = core.version;
  }
  // The start is rounded up and the end down, leaving the blocks wholly inside the range. Start
  // 100 and count 200 give end 300 and blocks 2 and 3; only 100 to 127 and 256 to 299 are read, 72
  // indices instead of 200.
  const size_t firstBlock = (start + kBlock - 1) / kBlock, lastBlock = end / kBlock;
  // Without a whole block inside, the edge scans could leave the range: start 10 and count 20
  // would scan up to 64 although the end is 30.
  if (firstBlock >= lastBlock) return scan(start, end);
  uint32_t largest = std::max(scan(start, firstBlock * kBlock), scan(lastBlock * kBlock, end));
  for (size_t b = firstBlock; b < lastBlock; ++b) largest = std::max(largest, blockLargest_[b]);
  return largest;
}

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = D3DINDEXBUFFER_DESC{format_, D3DRTYPE_INDEXBUFFER, usage_, pool_, UINT(data_.size())};
  return D3D_OK;
}

}  // namespace plat::gfx
