// Textures, surfaces and buffers of our devices. They keep their contents in memory in the
// Direct3D format (the lockable copy); a GL device attaches its own GPU object and uploads a
// resource again whenever its version changes (every unlock).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/D3D8.h"

namespace plat::gfx {

class BaseDevice;

// The resources' link to their device. The device clears it when it is destroyed; resources that
// outlive it keep their memory but no longer reach the device.
struct DeviceLink {
  BaseDevice* device = nullptr;
  int defaultPoolResources = 0;  // live resources of D3DPOOL_DEFAULT (Reset refuses while any)
};

// Data that a rendering back end keeps for a resource (GL names). Deleted with the resource.
class GpuObject {
 public:
  virtual ~GpuObject() = default;
  uint64_t version = 0;  // the resource version it was last made from
};

// AddRef/Release for a resource interface; the object deletes itself at zero.
template <class Interface>
class RefCounted : public Interface {
 public:
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  ULONG RefCount() const { return refs_; }

 private:
  std::atomic<ULONG> refs_{1};
};

// Shared part of resources made by a device.
class ResourceCore {
 public:
  ResourceCore(std::shared_ptr<DeviceLink> link, D3DPOOL pool);
  ~ResourceCore();
  HRESULT GetDeviceRef(IDirect3DDevice8** ppDevice) const;
  const std::shared_ptr<DeviceLink>& Link() const { return link_; }

  uint64_t version = 1;  // changes whenever the contents change
  std::unique_ptr<GpuObject> gpu;

 private:
  std::shared_ptr<DeviceLink> link_;
  D3DPOOL pool_;
};

class Texture final : public RefCounted<IDirect3DTexture8> {
 public:
  struct Level {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> data;  // in the texture's format, top row first, rows of RowPitch bytes
  };

  // levels 0 means a full chain down to 1 x 1.
  Texture(std::shared_ptr<DeviceLink> link, UINT width, UINT height, UINT levels, DWORD usage,
          D3DFORMAT format, D3DPOOL pool);

  HRESULT GetDevice(IDirect3DDevice8** ppDevice) override { return core.GetDeviceRef(ppDevice); }
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD GetLevelCount() override { return DWORD(levels_.size()); }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) override;
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect(UINT level) override;
  HRESULT AddDirtyRect(const RECT*) override { return D3D_OK; }

  D3DFORMAT Format() const { return format_; }
  D3DPOOL Pool() const { return pool_; }
  const std::vector<Level>& Levels() const { return levels_; }
  std::vector<Level>& MutableLevels() { return levels_; }
  // Marks the contents as changed after a direct write into MutableLevels().
  void Touch() { ++core.version; }

  ResourceCore core;

 private:
  D3DFORMAT format_;
  D3DPOOL pool_;
  DWORD usage_;
  std::vector<Level> levels_;
  std::vector<int> locks_;
};

class Surface final : public RefCounted<IDirect3DSurface8> {
 public:
  enum class Kind { Image, TextureLevel, BackBuffer, DepthStencil };

  // An image surface (memory only) of the given size and format.
  Surface(std::shared_ptr<DeviceLink> link, UINT width, UINT height, D3DFORMAT format);
  // A view of one level of a texture; holds a reference to the texture.
  Surface(Texture* texture, UINT level);
  // The device's back buffer or depth buffer.
  Surface(std::shared_ptr<DeviceLink> link, Kind kind, UINT width, UINT height, D3DFORMAT format);
  ~Surface() override;

  HRESULT GetDevice(IDirect3DDevice8** ppDevice) override;
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect() override;

  Kind GetKind() const { return kind_; }
  UINT Width() const { return width_; }
  UINT Height() const { return height_; }
  D3DFORMAT Format() const { return format_; }
  Texture* ParentTexture() const { return texture_; }
  UINT ParentLevel() const { return level_; }

  // The pixels as packed BGRA8, top row first (back buffer: read from the device). False when the
  // surface cannot be read (depth, or a format that does not convert).
  bool ReadBgra8(std::vector<uint8_t>& bgra);
  // Replaces the pixels from packed BGRA8 of the surface's size (not for back or depth buffers).
  bool WriteBgra8(const std::vector<uint8_t>& bgra);
  // Direct access to the stored bytes (image surfaces and texture levels).
  uint8_t* Bits();
  size_t Pitch() const;

 private:
  Kind kind_;
  std::shared_ptr<DeviceLink> link_;
  UINT width_, height_;
  D3DFORMAT format_;
  std::vector<uint8_t> data_;  // image surfaces, and the read-back copy of a back buffer
  Texture* texture_ = nullptr;
  UINT level_ = 0;
  bool locked_ = false;
};

class VertexBuffer final : public RefCounted<IDirect3DVertexBuffer8> {
 public:
  VertexBuffer(std::shared_ptr<DeviceLink> link, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
  HRESULT GetDevice(IDirect3DDevice8** ppDevice) override { return core.GetDeviceRef(ppDevice); }
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
  HRESULT Unlock() override;
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

  const std::vector<uint8_t>& Data() const { return data_; }
  DWORD Usage() const { return usage_; }

  ResourceCore core;

 private:
  std::vector<uint8_t> data_;
  DWORD usage_, fvf_;
  D3DPOOL pool_;
  int locks_ = 0;
  bool readOnly_ = true;
};

class IndexBuffer final : public RefCounted<IDirect3DIndexBuffer8> {
 public:
  IndexBuffer(std::shared_ptr<DeviceLink> link, UINT length, DWORD usage, D3DFORMAT format,
              D3DPOOL pool);
  HRESULT GetDevice(IDirect3DDevice8** ppDevice) override { return core.GetDeviceRef(ppDevice); }
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
  HRESULT Unlock() override;
  HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;

  const std::vector<uint8_t>& Data() const { return data_; }
  D3DFORMAT Format() const { return format_; }
  UINT IndexSize() const { return format_ == D3DFMT_INDEX32 ? 4 : 2; }
  DWORD Usage() const { return usage_; }
  // The largest of `count` indices from index `start` (which lie inside the buffer), 0 for none.
  // Worked out from the largest index of each block of the buffer, kept for its contents since
  // the last unlock, so a draw need not read all its indices.
  uint32_t LargestIndex(size_t start, size_t count) const;

  ResourceCore core;

 private:
  uint32_t IndexAt(size_t i) const;
  static constexpr size_t kBlock = 64;  // indices per block of the known largest indices

  std::vector<uint8_t> data_;
  DWORD usage_;
  D3DFORMAT format_;
  D3DPOOL pool_;
  int locks_ = 0;
  bool readOnly_ = true;
  mutable std::vector<uint32_t> blockLargest_;
  mutable uint64_t blockVersion_ = ~uint64_t{0};
};

}  // namespace plat::gfx
