// Writers of the image files our build makes itself (the program's art) and of test images:
// DDS (DXTn blocks or 32-bit A8R8G8B8, with mip levels), TGA (24 or 32-bit, plain or run-length,
// either origin) and 8-bit palettised BMP.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/ImageCodec.h"

namespace plat::gfx {

// Every level of `image` as one DDS file (BGRA8 levels are written as A8R8G8B8).
std::vector<uint8_t> EncodeDds(const DecodedImage& image);

struct TgaOptions {
  unsigned bits = 32;      // 24 or 32
  bool rle = false;        // run-length packets
  bool topOrigin = false;  // rows stored top first (descriptor bit 5)
};

// BGRA8 pixels (top row first, packed) as a TGA file.
std::vector<uint8_t> EncodeTga(const uint8_t* bgra, uint32_t width, uint32_t height,
                               const TgaOptions& options);

// One byte per pixel (top row first) with a palette of up to 256 BGRA entries, as an 8-bit BMP
// file with its file header, rows bottom-up.
std::vector<uint8_t> EncodeBmp8(const uint8_t* indices, uint32_t width, uint32_t height,
                                const std::vector<uint32_t>& paletteArgb);

}  // namespace plat::gfx
