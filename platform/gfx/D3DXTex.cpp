/*
 * Turns encoded image bytes into textures or into pixels of an existing surface, and writes a
 * surface out as BMP. The texture creators fetch bytes from a path, a resource or the caller and
 * meet in D3DXCreateTextureFromFileInMemoryEx, which decodes them and hands the image to
 * MakeTexture. The surface loaders meet in StoreInSurface, those starting from encoded bytes by
 * way of LoadSurfaceFromBytes. In between, pixels travel as ImageLevel values of four bytes each,
 * so keying, cropping and resampling need to know one layout only. No state is kept between calls.
 */
#include "platform/gfx/D3DXTex.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/DeviceResources.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/PixelFormat.h"
#include "platform/win32/Resources.h"

using plat::gfx::DecodedImage;
using plat::gfx::ImageFilter;
using plat::gfx::ImageLevel;
using plat::gfx::PixelLayout;

namespace {

// Only the low byte picks the filter, so flag bits above it, such as dithering, are dropped. A low
// byte that matches no case gives the fallback, which lets each caller choose its own default:
// triangle for resizing, box for mip levels.
ImageFilter FilterOf(DWORD filter, ImageFilter fallback) {
  if (filter == D3DX_DEFAULT) return fallback;
  switch (filter & 0xFF) {
    case D3DX_FILTER_NONE: return ImageFilter::None;
    case D3DX_FILTER_POINT: return ImageFilter::Point;
    case D3DX_FILTER_LINEAR: return ImageFilter::Linear;
    case D3DX_FILTER_TRIANGLE: return ImageFilter::Triangle;
    case D3DX_FILTER_BOX: return ImageFilter::Box;
    default: return fallback;
  }
}

// The alpha flag matters only for uncompressed layouts; a DXT layout gives its own format whatever
// the flag says.
D3DFORMAT FormatOfLayout(PixelLayout layout, bool alpha) {
  switch (layout) {
    case PixelLayout::DXT1: return D3DFMT_DXT1;
    case PixelLayout::DXT3: return D3DFMT_DXT3;
    case PixelLayout::DXT5: return D3DFMT_DXT5;
    default: return alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  }
}

// Callers run this straight after decoding, before the image is decompressed or resized, so info
// describes the file and not the resulting texture or surface. A null info is accepted and
// skipped.
void FillInfo(const DecodedImage& img, D3DXIMAGE_INFO* info) {
  if (!info) return;
  info->Width = img.levels.empty() ? 0 : img.levels[0].width;
  info->Height = img.levels.empty() ? 0 : img.levels[0].height;
  info->Depth = 1;
  info->MipLevels = UINT(img.levels.size());
  info->Format = FormatOfLayout(img.layout, img.hasAlpha);
  info->ResourceType = D3DRTYPE_TEXTURE;
  info->ImageFileFormat = D3DXIMAGE_FILEFORMAT(img.fileFormat);
}

// Paths may come in Windows form: backslashes become slashes and each component is matched
// without regard to case where the exact name is missing (game files come in any case).
bool ReadFile(const char* path, std::vector<uint8_t>& out) {
  // D3DXLoadSurfaceFromFile passes its path on unchecked, so this test is what turns a null path
  // there into D3DERR_NOTFOUND.
  if (!path || !*path) return false;
  const auto found = plat::FindInstallFile(std::string_view(), path);
  return found && plat::ReadWholeFile(*found, out);
}

// The bytes of a resource: by number a bitmap (or an RCDATA of that number), by name an RCDATA
// (or a bitmap of that name).
std::span<const uint8_t> FindResource(const char* resource) {
  // MAKEINTRESOURCEA(0) is a null pointer as well, so resource number 0 ends here as not found.
  if (!resource) return {};
  // A numbered resource carries its number in the pointer value itself, so this has to be settled
  // before anything reads the pointer as a string.
  if (IS_INTRESOURCE(resource)) {
    const unsigned id = unsigned(reinterpret_cast<uintptr_t>(resource));
    auto data = plat::FindBitmapResource(id);
    // The fallback looks for the number written in decimal as a name: 101 is searched as "101".
    if (data.empty()) data = plat::FindResourceData(std::to_string(id));
    return data;
  }
  auto data = plat::FindResourceData(plat::ResourceType::RcData, resource);
  if (data.empty()) data = plat::FindResourceData(plat::ResourceType::Bitmap, resource);
  return data;
}

// Builds the texture from a decoded image following D3DX's order: colour key, resampling to the
// requested size, mip levels, conversion to the requested format.
HRESULT MakeTexture(IDirect3DDevice8* device, DecodedImage& img, UINT width, UINT height,
                    UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                    DWORD mipFilter, D3DCOLOR key, IDirect3DTexture8** out) {
  // Level 0 is read without a test, so the caller must have refused an image without levels. The
  // image is also changed in place from here on.
  const uint32_t srcW = img.levels[0].width, srcH = img.levels[0].height;
  const UINT w = (width == 0 || width == D3DX_DEFAULT) ? srcW : width;
  const UINT h = (height == 0 || height == D3DX_DEFAULT) ? srcH : height;
  // A size the device cannot hold fails before any resampling work.
  D3DCAPS8 caps{};
  if (FAILED(device->GetDeviceCaps(&caps)) || w > caps.MaxTextureWidth ||
      h > caps.MaxTextureHeight)
    return D3DERR_INVALIDCALL;
  const D3DFORMAT fileFormat = FormatOfLayout(img.layout, img.hasAlpha);
  D3DFORMAT target = format == D3DFMT_UNKNOWN ? fileFormat : format;
  // A request for more levels than the size allows is cut down: where the full chain has 9 levels,
  // asking for 12 gives 9.
  const bool fullChain = mipLevels == 0 || mipLevels == D3DX_DEFAULT;
  const UINT wantLevels = fullChain ? plat::gfx::FullMipLevelCount(w, h)
                                    : std::min(mipLevels, plat::gfx::FullMipLevelCount(w, h));

  // Blocks pass through unchanged when nothing asks to change them.
  const bool keepBlocks = img.layout != PixelLayout::BGRA8 && target == fileFormat && key == 0 &&
                          w == srcW && h == srcH && img.levels.size() >= wantLevels;
  std::vector<std::vector<uint8_t>> levelData;
  // A DXT3 file loaded with default size and format, no key and enough levels of its own stays
  // DXT3. With a colour key, or with too few levels, the same file takes the other branch and ends
  // as A8R8G8B8.
  if (keepBlocks) {
    for (UINT i = 0; i < wantLevels; ++i) levelData.push_back(img.levels[i].data);
  } else {
    // Keying, resizing and mip generation work on single pixels, so blocks have to be unpacked
    // first.
    if (!plat::gfx::DecompressImage(img)) return D3DXERR_INVALIDDATA;
    // Only compression to DXT1 is available; other compressed targets load uncompressed.
    if (target == D3DFMT_DXT3 || target == D3DFMT_DXT5 || !plat::gfx::IsSupportedColorFormat(target))
      target = D3DFMT_A8R8G8B8;
    std::vector<ImageLevel>& levels = img.levels;
    // The key matches exact colours, so it must run before any resampling, which would blend key
    // pixels with their neighbours and leave shades that no longer match. All levels are keyed
    // because the file's smaller ones may be kept below.
    for (auto& level : levels) plat::gfx::ApplyColorKey(level, key);
    const bool resized = w != srcW || h != srcH;
    if (resized) {
      // The smaller levels belong to the old size, so they go; if more than one level is wanted,
      // the chain is rebuilt from the resized level 0.
      levels.resize(1);
      levels[0] = plat::gfx::ResizeImage(levels[0], w, h, FilterOf(filter, ImageFilter::Triangle));
    }
    // The file's own levels are used where they are complete; the rest are made from level 0.
    bool ownLevelsFit = levels.size() >= wantLevels;
    // Each level must be half the one before, rounded down but at least 1. For a 64x16 texture
    // level 5 has to be 2x1, since 64 >> 5 is 2 and 16 >> 5 is 0, raised to 1. Level 0 needs no
    // test, as it already has size w by h.
    for (size_t i = 1; i < levels.size() && i < wantLevels && ownLevelsFit; ++i)
      ownLevelsFit = levels[i].width == std::max(1u, w >> i) && levels[i].height == std::max(1u, h >> i);
    // It is all or nothing: a file with 3 levels where 7 are wanted has its levels 1 and 2
    // discarded, and levels 1 to 6 are generated.
    if (!ownLevelsFit || levels.size() < wantLevels) {
      levels.resize(1);
      plat::gfx::GenerateMipChain(levels, wantLevels, FilterOf(mipFilter, ImageFilter::Box));
    }
    // Cuts surplus levels, such as a file's full chain when only one level was asked for, so that
    // levelData ends up with one entry per texture level.
    levels.resize(wantLevels);
    // Transparent texels are requested from the DXT1 compressor when the key may have made some or
    // the file brought alpha; otherwise the blocks are made opaque.
    const bool punchThrough = key != 0 || img.hasAlpha;
    for (const auto& level : levels) {
      if (target == D3DFMT_DXT1) {
        levelData.push_back(
            plat::gfx::CompressDxt1(level.data.data(), level.width, level.height, punchThrough));
      } else {
        std::vector<uint8_t> bytes(plat::gfx::LevelSize(target, level.width, level.height));
        plat::gfx::FromBgra8(target, level.data.data(), size_t(level.width) * level.height,
                             bytes.data());
        levelData.push_back(std::move(bytes));
      }
    }
  }
  // The texture is created only once every level is converted, so the failures above have nothing
  // to release.
  IDirect3DTexture8* tex = nullptr;
  HRESULT hr = device->CreateTexture(w, h, wantLevels, usage, target, pool, &tex);
  if (FAILED(hr)) return hr;
  for (UINT i = 0; i < wantLevels; ++i) {
    D3DLOCKED_RECT lr{};
    hr = tex->LockRect(i, &lr, nullptr, 0);
    if (FAILED(hr)) {
      // The half-filled texture is dropped here, and *out keeps the null that the caller stored in
      // it.
      tex->Release();
      return hr;
    }
    D3DSURFACE_DESC desc{};
    tex->GetLevelDesc(i, &desc);
    // The level is copied as one block, not row by row, which relies on the locked memory having
    // the same row layout as levelData. The smaller of the two sizes bounds the copy.
    std::memcpy(lr.pBits, levelData[i].data(), std::min<size_t>(desc.Size, levelData[i].size()));
    tex->UnlockRect(i);
  }
  *out = tex;
  return D3D_OK;
}

}  // namespace

// The palette argument is ignored.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice8* device, const void* data, UINT size,
                                            UINT width, UINT height, UINT mipLevels, DWORD usage,
                                            D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                            DWORD mipFilter, D3DCOLOR key, D3DXIMAGE_INFO* info,
                                            PALETTEENTRY*, IDirect3DTexture8** out) {
  // Cleared before any check, so that every failure after this leaves the caller with null and not
  // a stale pointer.
  if (out) *out = nullptr;
  if (!device || !data || !out || size == 0) return D3DERR_INVALIDCALL;
  DecodedImage img;
  if (!plat::gfx::DecodeImage(static_cast<const uint8_t*>(data), size, img) || img.levels.empty())
    return D3DXERR_INVALIDDATA;
  // Must come before MakeTexture, which alters img. The info therefore stays filled in even when
  // making the texture fails.
  FillInfo(img, info);
  return MakeTexture(device, img, width, height, mipLevels, usage, format, pool, filter, mipFilter,
                     key, out);
}

HRESULT D3DXCreateTextureFromFileEx(IDirect3DDevice8* device, const char* path, UINT width,
                                    UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                    D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR key,
                                    D3DXIMAGE_INFO* info, PALETTEENTRY* palette,
                                    IDirect3DTexture8** out) {
  if (out) *out = nullptr;
  if (!device || !path || !out) return D3DERR_INVALIDCALL;
  std::vector<uint8_t> bytes;
  // An empty file counts as not found, while a file with bytes that cannot be decoded gives
  // D3DXERR_INVALIDDATA from the in-memory call.
  if (!ReadFile(path, bytes) || bytes.empty()) return D3DERR_NOTFOUND;
  return D3DXCreateTextureFromFileInMemoryEx(device, bytes.data(), UINT(bytes.size()), width,
                                             height, mipLevels, usage, format, pool, filter,
                                             mipFilter, key, info, palette, out);
}

HRESULT D3DXCreateTextureFromResourceEx(IDirect3DDevice8* device, void*, const char* resource,
                                        UINT width, UINT height, UINT mipLevels, DWORD usage,
                                        D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                        DWORD mipFilter, D3DCOLOR key, D3DXIMAGE_INFO* info,
                                        PALETTEENTRY* palette, IDirect3DTexture8** out) {
  if (out) *out = nullptr;
  // Resource number 0 is a null pointer and is refused here with D3DERR_INVALIDCALL, before any
  // search.
  if (!device || !resource || !out) return D3DERR_INVALIDCALL;
  const auto data = FindResource(resource);
  if (data.empty()) return D3DERR_NOTFOUND;
  return D3DXCreateTextureFromFileInMemoryEx(device, data.data(), UINT(data.size()), width, height,
                                             mipLevels, usage, format, pool, filter, mipFilter,
                                             key, info, palette, out);
}

// The defaults resolve in MakeTexture: the image's own size, a full mip chain, the file's format
// and no colour key, in the managed pool.
HRESULT D3DXCreateTextureFromFile(IDirect3DDevice8* device, const char* path,
                                  IDirect3DTexture8** out) {
  return D3DXCreateTextureFromFileEx(device, path, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                     D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                     0, nullptr, nullptr, out);
}

HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice8* device, const void* data, UINT size,
                                          IDirect3DTexture8** out) {
  return D3DXCreateTextureFromFileInMemoryEx(device, data, size, D3DX_DEFAULT, D3DX_DEFAULT,
                                             D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                             D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, out);
}

HRESULT D3DXCreateTextureFromResource(IDirect3DDevice8* device, void* module,
                                      const char* resource, IDirect3DTexture8** out) {
  return D3DXCreateTextureFromResourceEx(device, module, resource, D3DX_DEFAULT, D3DX_DEFAULT,
                                         D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                         D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, out);
}

// Fills the same fields as FillInfo, but from ReadImageInfo, so no DecodedImage is built. On
// failure info is left untouched.
HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, UINT size, D3DXIMAGE_INFO* info) {
  if (!data || !info || size == 0) return D3DERR_INVALIDCALL;
  plat::gfx::ImageInfo ii;
  if (!plat::gfx::ReadImageInfo(static_cast<const uint8_t*>(data), size, ii))
    return D3DXERR_INVALIDDATA;
  info->Width = ii.width;
  info->Height = ii.height;
  info->Depth = 1;
  info->MipLevels = ii.mipLevels;
  info->Format = FormatOfLayout(ii.layout, ii.hasAlpha);
  info->ResourceType = D3DRTYPE_TEXTURE;
  info->ImageFileFormat = D3DXIMAGE_FILEFORMAT(ii.fileFormat);
  return D3D_OK;
}

HRESULT D3DXGetImageInfoFromFile(const char* path, D3DXIMAGE_INFO* info) {
  if (!path || !info) return D3DERR_INVALIDCALL;
  std::vector<uint8_t> bytes;
  if (!ReadFile(path, bytes) || bytes.empty()) return D3DERR_NOTFOUND;
  return D3DXGetImageInfoFromFileInMemory(bytes.data(), UINT(bytes.size()), info);
}

// Neither pointer is checked here: a null resource comes back from FindResource as empty data, and
// a null info is refused by the in-memory call.
HRESULT D3DXGetImageInfoFromResource(void*, const char* resource, D3DXIMAGE_INFO* info) {
  const auto data = FindResource(resource);
  if (data.empty()) return D3DERR_NOTFOUND;
  return D3DXGetImageInfoFromFileInMemory(data.data(), UINT(data.size()), info);
}

namespace {

// Right and bottom are exclusive, so on a 64-pixel width a rectangle from 0 to 64 is the whole
// row. Empty and inverted rectangles fail, which means the sizes computed from a valid one are at
// least 1.
bool ValidRect(const RECT& r, UINT w, UINT h) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
         r.right <= int32_t(w) && r.bottom <= int32_t(h);
}

// The rectangle must have passed ValidRect against src, as nothing is clipped here. Rows are
// packed without padding: for {2, 1, 6, 3} in an image 8 wide, the result is 4x2 and its first row
// starts at byte (1 * 8 + 2) * 4 = 40.
ImageLevel Crop(const ImageLevel& src, const RECT& r) {
  ImageLevel out;
  out.width = uint32_t(r.right - r.left);
  out.height = uint32_t(r.bottom - r.top);
  out.data.resize(size_t(out.width) * out.height * 4);
  for (uint32_t y = 0; y < out.height; ++y)
    std::memcpy(&out.data[size_t(y) * out.width * 4],
                &src.data[(size_t(r.top + int32_t(y)) * src.width + size_t(r.left)) * 4],
                size_t(out.width) * 4);
  return out;
}

// Writes BGRA8 pixels into a rectangle of a surface, resampling them to its size.
HRESULT StoreInSurface(IDirect3DSurface8* dest, const RECT* destRect, ImageLevel src, DWORD filter,
                       D3DCOLOR key) {
  // The cast gives null both for a null dest and for a surface of another class, so one test
  // covers the two.
  auto* surface = dynamic_cast<plat::gfx::Surface*>(dest);
  if (!surface) return D3DERR_INVALIDCALL;
  const UINT dw = surface->Width(), dh = surface->Height();
  const RECT whole{0, 0, int32_t(dw), int32_t(dh)};
  const RECT r = destRect ? *destRect : whole;
  if (!ValidRect(r, dw, dh)) return D3DERR_INVALIDCALL;
  // As in MakeTexture, the key comes before resampling so that it still sees the original colours.
  // src is a copy of its own and can be changed freely.
  plat::gfx::ApplyColorKey(src, key);
  const uint32_t rw = uint32_t(r.right - r.left), rh = uint32_t(r.bottom - r.top);
  if (src.width != rw || src.height != rh)
    src = plat::gfx::ResizeImage(src, rw, rh, FilterOf(filter, ImageFilter::Triangle));
  const D3DFORMAT format = surface->Format();
  if (plat::gfx::IsDxtFormat(format)) {
    // A compressed surface takes whole images only (DXT1: compressed here).
    if (format != D3DFMT_DXT1 || rw != dw || rh != dh ||
        surface->GetKind() != plat::gfx::Surface::Kind::TextureLevel)
      return D3DERR_INVALIDCALL;
    // Transparency is always allowed for, because an ImageLevel has no flag telling whether the
    // image had alpha.
    const auto blocks = plat::gfx::CompressDxt1(src.data.data(), rw, rh, true);
    D3DLOCKED_RECT lr{};
    if (FAILED(surface->LockRect(&lr, nullptr, 0))) return D3DERR_INVALIDCALL;
    std::memcpy(lr.pBits, blocks.data(), std::min(blocks.size(), plat::gfx::LevelSize(format, dw, dh)));
    surface->UnlockRect();
    return D3D_OK;
  }
  // WriteBgra8 takes the whole surface, so its present pixels are read first, the rectangle is
  // replaced in that copy and everything is written back. Without the read, the pixels around the
  // rectangle would be lost.
  std::vector<uint8_t> pixels;
  if (!surface->ReadBgra8(pixels)) return D3DERR_INVALIDCALL;
  for (uint32_t y = 0; y < rh; ++y)
    std::memcpy(&pixels[(size_t(r.top + int32_t(y)) * dw + size_t(r.left)) * 4],
                &src.data[size_t(y) * rw * 4], size_t(rw) * 4);
  return surface->WriteBgra8(pixels) ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT LoadSurfaceFromBytes(IDirect3DSurface8* dest, const RECT* destRect, const uint8_t* data,
                             size_t size, const RECT* srcRect, DWORD filter, D3DCOLOR key,
                             D3DXIMAGE_INFO* info) {
  if (!dest || !data || size == 0) return D3DERR_INVALIDCALL;
  DecodedImage img;
  if (!plat::gfx::DecodeImage(data, size, img) || img.levels.empty()) return D3DXERR_INVALIDDATA;
  FillInfo(img, info);
  if (!plat::gfx::DecompressImage(img)) return D3DXERR_INVALIDDATA;
  // Only the top level is used; StoreInSurface resamples it to whatever size the destination
  // needs.
  ImageLevel level = std::move(img.levels[0]);
  if (srcRect) {
    // The source rectangle is measured in the file's own pixels, before any resizing, and one that
    // reaches outside the image is refused, not clipped.
    if (!ValidRect(*srcRect, level.width, level.height)) return D3DERR_INVALIDCALL;
    level = Crop(level, *srcRect);
  }
  return StoreInSurface(dest, destRect, std::move(level), filter, key);
}

}  // namespace

// The source is read into a separate pixel array before the destination is touched, so both may be
// the same surface with overlapping rectangles. Both palettes are ignored.
HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface8* dest, const PALETTEENTRY*,
                                   const RECT* destRect, IDirect3DSurface8* src,
                                   const PALETTEENTRY*, const RECT* srcRect, DWORD filter,
                                   D3DCOLOR key) {
  auto* from = dynamic_cast<plat::gfx::Surface*>(src);
  if (!from || !dest) return D3DERR_INVALIDCALL;
  ImageLevel level;
  level.width = from->Width();
  level.height = from->Height();
  if (!from->ReadBgra8(level.data)) return D3DERR_INVALIDCALL;
  if (srcRect) {
    if (!ValidRect(*srcRect, level.width, level.height)) return D3DERR_INVALIDCALL;
    level = Crop(level, *srcRect);
  }
  return StoreInSurface(dest, destRect, std::move(level), filter, key);
}

HRESULT D3DXLoadSurfaceFromFileInMemory(IDirect3DSurface8* dest, const PALETTEENTRY*,
                                        const RECT* destRect, const void* data, UINT size,
                                        const RECT* srcRect, DWORD filter, D3DCOLOR key,
                                        D3DXIMAGE_INFO* info) {
  return LoadSurfaceFromBytes(dest, destRect, static_cast<const uint8_t*>(data), size, srcRect,
                              filter, key, info);
}

HRESULT D3DXLoadSurfaceFromFile(IDirect3DSurface8* dest, const PALETTEENTRY*, const RECT* destRect,
                                const char* path, const RECT* srcRect, DWORD filter,
                                D3DCOLOR key, D3DXIMAGE_INFO* info) {
  std::vector<uint8_t> bytes;
  // The file is read before dest is checked, so a missing file is reported as D3DERR_NOTFOUND even
  // when dest is null.
  if (!ReadFile(path, bytes) || bytes.empty()) return D3DERR_NOTFOUND;
  return LoadSurfaceFromBytes(dest, destRect, bytes.data(), bytes.size(), srcRect, filter, key,
                              info);
}

HRESULT D3DXLoadSurfaceFromResource(IDirect3DSurface8* dest, const PALETTEENTRY*,
                                    const RECT* destRect, void*, const char* resource,
                                    const RECT* srcRect, DWORD filter, D3DCOLOR key,
                                    D3DXIMAGE_INFO* info) {
  // The module handle is ignored, and a null name or number 0 also comes out as not found.
  const auto data = FindResource(resource);
  if (data.empty()) return D3DERR_NOTFOUND;
  return LoadSurfaceFromBytes(dest, destRect, data.data(), data.size(), srcRect, filter, key,
                              info);
}

HRESULT D3DXSaveSurfaceToFile(const char* path, D3DXIMAGE_FILEFORMAT format,
                              IDirect3DSurface8* src, const PALETTEENTRY*, const RECT* srcRect) {
  auto* surface = dynamic_cast<plat::gfx::Surface*>(src);
  if (!path || !surface || (format != D3DXIFF_BMP && format != D3DXIFF_DIB))
    return D3DERR_INVALIDCALL;
  ImageLevel level;
  level.width = surface->Width();
  level.height = surface->Height();
  if (!surface->ReadBgra8(level.data)) return D3DERR_INVALIDCALL;
  if (srcRect) {
    if (!ValidRect(*srcRect, level.width, level.height)) return D3DERR_INVALIDCALL;
    level = Crop(level, *srcRect);
  }
  // The last argument is the length of a source row in bytes; ReadBgra8 and Crop both deliver rows
  // without padding, hence width times 4.
  const auto bmp = plat::gfx::EncodeBmp24(level.data.data(), level.width, level.height,
                                          size_t(level.width) * 4);
  std::string target(path);
  // Only the separators are adapted. ReadFile's search for an existing file in another case is not
  // used, so the name is created as spelled.
  std::replace(target.begin(), target.end(), '\\', '/');
  std::FILE* f = std::fopen(target.c_str(), "wb");
  if (!f) return E_FAIL;
  const bool ok = std::fwrite(bmp.data(), 1, bmp.size(), f) == bmp.size();
  // Closing writes out what is still buffered, so it can fail after a complete fwrite. It is done
  // whether or not the write succeeded, so the handle is released either way.
  const bool closed = std::fclose(f) == 0;
  if (!ok || !closed) {
    // A truncated image is not left behind. Opening with "wb" has already emptied any earlier file
    // of that name, so a failed save loses that one too.
    std::remove(target.c_str());
    return E_FAIL;
  }
  return D3D_OK;
}
