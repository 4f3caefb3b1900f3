// D3DX texture and surface loading and saving on our image codecs: from a file, from memory and
// from a resource compiled into the program, with D3DX's sizes, mip chains, filters and exact
// colour key; a surface saved as a 24-bit BMP.
#pragma once

#include <cstdint>

#include "platform/gfx/D3D8.h"

// A resource named by number rather than by name, as Win32's MAKEINTRESOURCE makes it.
inline const char* MAKEINTRESOURCEA(unsigned id) {
  return reinterpret_cast<const char*>(static_cast<uintptr_t>(id & 0xFFFFu));
}
inline bool IS_INTRESOURCE(const char* p) { return (reinterpret_cast<uintptr_t>(p) >> 16) == 0; }

// Width, Height: D3DX_DEFAULT or 0 for the image's size. MipLevels: D3DX_DEFAULT or 0 for a full
// chain (the file's own levels first), else that many. Format D3DFMT_UNKNOWN: the file's.
// Filter and MipFilter: D3DX_FILTER_* (D3DX_DEFAULT: triangle with dithering, and box). ColorKey:
// an ARGB value that turns every equal pixel into transparent black (0: none).
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice8* pDevice, const void* pSrcData,
                                            UINT SrcDataSize, UINT Width, UINT Height,
                                            UINT MipLevels, DWORD Usage, D3DFORMAT Format,
                                            D3DPOOL Pool, DWORD Filter, DWORD MipFilter,
                                            D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                                            PALETTEENTRY* pPalette, IDirect3DTexture8** ppTexture);
HRESULT D3DXCreateTextureFromFileEx(IDirect3DDevice8* pDevice, const char* pSrcFile, UINT Width,
                                    UINT Height, UINT MipLevels, DWORD Usage, D3DFORMAT Format,
                                    D3DPOOL Pool, DWORD Filter, DWORD MipFilter,
                                    D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                                    PALETTEENTRY* pPalette, IDirect3DTexture8** ppTexture);
// pSrcResource: a name (the RCDATA resource of that name, found without regard to case) or
// MAKEINTRESOURCEA(number) (the bitmap resource of that number). hSrcModule is accepted for shape:
// the program's own resources are searched.
HRESULT D3DXCreateTextureFromResourceEx(IDirect3DDevice8* pDevice, void* hSrcModule,
                                        const char* pSrcResource, UINT Width, UINT Height,
                                        UINT MipLevels, DWORD Usage, D3DFORMAT Format,
                                        D3DPOOL Pool, DWORD Filter, DWORD MipFilter,
                                        D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                                        PALETTEENTRY* pPalette, IDirect3DTexture8** ppTexture);
HRESULT D3DXCreateTextureFromFile(IDirect3DDevice8* pDevice, const char* pSrcFile,
                                  IDirect3DTexture8** ppTexture);
HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice8* pDevice, const void* pSrcData,
                                          UINT SrcDataSize, IDirect3DTexture8** ppTexture);
HRESULT D3DXCreateTextureFromResource(IDirect3DDevice8* pDevice, void* hSrcModule,
                                      const char* pSrcResource, IDirect3DTexture8** ppTexture);

HRESULT D3DXGetImageInfoFromFileInMemory(const void* pSrcData, UINT SrcDataSize,
                                         D3DXIMAGE_INFO* pSrcInfo);
HRESULT D3DXGetImageInfoFromFile(const char* pSrcFile, D3DXIMAGE_INFO* pSrcInfo);
HRESULT D3DXGetImageInfoFromResource(void* hSrcModule, const char* pSrcResource,
                                     D3DXIMAGE_INFO* pSrcInfo);

// Copies (and resamples) a rectangle of one surface into a rectangle of another (null: whole).
HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface8* pDestSurface,
                                   const PALETTEENTRY* pDestPalette, const RECT* pDestRect,
                                   IDirect3DSurface8* pSrcSurface,
                                   const PALETTEENTRY* pSrcPalette, const RECT* pSrcRect,
                                   DWORD Filter, D3DCOLOR ColorKey);
HRESULT D3DXLoadSurfaceFromFileInMemory(IDirect3DSurface8* pDestSurface,
                                        const PALETTEENTRY* pDestPalette, const RECT* pDestRect,
                                        const void* pSrcData, UINT SrcDataSize,
                                        const RECT* pSrcRect, DWORD Filter, D3DCOLOR ColorKey,
                                        D3DXIMAGE_INFO* pSrcInfo);
HRESULT D3DXLoadSurfaceFromFile(IDirect3DSurface8* pDestSurface, const PALETTEENTRY* pDestPalette,
                                const RECT* pDestRect, const char* pSrcFile, const RECT* pSrcRect,
                                DWORD Filter, D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo);
HRESULT D3DXLoadSurfaceFromResource(IDirect3DSurface8* pDestSurface,
                                    const PALETTEENTRY* pDestPalette, const RECT* pDestRect,
                                    void* hSrcModule, const char* pSrcResource,
                                    const RECT* pSrcRect, DWORD Filter, D3DCOLOR ColorKey,
                                    D3DXIMAGE_INFO* pSrcInfo);

// Saves a surface (or a rectangle of it) as a 24-bit bottom-up BMP file. Only D3DXIFF_BMP (and
// D3DXIFF_DIB) are written; other formats give D3DERR_INVALIDCALL, a file that cannot be
// written E_FAIL.
HRESULT D3DXSaveSurfaceToFile(const char* pDestFile, D3DXIMAGE_FILEFORMAT DestFormat,
                              IDirect3DSurface8* pSrcSurface, const PALETTEENTRY* pSrcPalette,
                              const RECT* pSrcRect);
inline HRESULT D3DXSaveSurfaceToFileA(const char* pDestFile, D3DXIMAGE_FILEFORMAT DestFormat,
                                      IDirect3DSurface8* pSrcSurface,
                                      const PALETTEENTRY* pSrcPalette, const RECT* pSrcRect) {
  return D3DXSaveSurfaceToFile(pDestFile, DestFormat, pSrcSurface, pSrcPalette, pSrcRect);
}
