// Sizes of the device's pixel formats and conversion between them and BGRA8.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gfx/D3D8Types.h"

namespace plat::gfx {

bool IsDxtFormat(D3DFORMAT format);
// Bytes per pixel of an uncompressed format the device stores (0 for DXTn and unknown formats).
uint32_t BytesPerPixel(D3DFORMAT format);
// True for the colour formats textures and surfaces can hold.
bool IsSupportedColorFormat(D3DFORMAT format);
// Bytes of one row of a level (DXTn: one row of 4x4 blocks).
size_t RowPitch(D3DFORMAT format, uint32_t width);
// Rows of a level as stored (DXTn: rows of blocks).
uint32_t StoredRows(D3DFORMAT format, uint32_t height);
size_t LevelSize(D3DFORMAT format, uint32_t width, uint32_t height);

// Converts `count` pixels of an uncompressed format to BGRA8 (formats without alpha give 255).
void ToBgra8(D3DFORMAT format, const uint8_t* src, size_t count, uint8_t* bgra);
// Converts `count` BGRA8 pixels to an uncompressed format (rounding to nearest).
void FromBgra8(D3DFORMAT format, const uint8_t* bgra, size_t count, uint8_t* dst);

// A whole level of any supported format (DXTn included) as packed BGRA8; false when `size` is too
// small for the level.
bool LevelToBgra8(D3DFORMAT format, const uint8_t* data, size_t size, uint32_t width,
                  uint32_t height, uint8_t* bgra);

}  // namespace plat::gfx
