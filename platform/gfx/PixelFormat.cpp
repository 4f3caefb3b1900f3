/*
 * Computes how Direct3D surface formats are laid out in memory and converts their pixels to and
 * from 8-bit BGRA. BytesPerPixel gives 0 for anything not stored pixel by pixel, and the size
 * functions and LevelToBgra8 build on that. LevelToBgra8 checks the buffer against LevelSize, then
 * passes DXT data to DecompressDxt and the rest to ToBgra8; FromBgra8 goes the other way for
 * uncompressed formats only. A new uncompressed format needs a case in BytesPerPixel and in both
 * converters. No state is kept between calls.
 */
#include "platform/gfx/PixelFormat.h"

#include <cstring>
#include <vector>

#include "platform/gfx/ImageCodec.h"

namespace plat::gfx {

// Includes DXT2 and DXT4, whose sizes can be computed although LevelToBgra8 refuses to decode
// them.
bool IsDxtFormat(D3DFORMAT format) {
  return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 ||
         format == D3DFMT_DXT4 || format == D3DFMT_DXT5;
}

uint32_t BytesPerPixel(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
      return 4;
    case D3DFMT_R8G8B8:
      return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8L8:
      return 2;
    case D3DFMT_A8:
    case D3DFMT_L8:
      return 1;
    default:
      return 0;
  }
}

// Names the three DXT formats instead of calling IsDxtFormat, so that DXT2 and DXT4 are left out.
bool IsSupportedColorFormat(D3DFORMAT format) {
  return BytesPerPixel(format) != 0 || format == D3DFMT_DXT1 || format == D3DFMT_DXT3 ||
         format == D3DFMT_DXT5;
}

// For DXT a row is a row of 4x4 blocks, 8 bytes each for DXT1 and 16 for the others. Width 5 in
// DXT1 needs 2 blocks, so 16 bytes. Plain rows are packed without padding.
size_t RowPitch(D3DFORMAT format, uint32_t width) {
  if (IsDxtFormat(format)) return size_t((width + 3) / 4) * (format == D3DFMT_DXT1 ? 8 : 16);
  return size_t(width) * BytesPerPixel(format);
}

// Partial blocks count as whole ones: a DXT height of 6 is stored as 2 block rows.
uint32_t StoredRows(D3DFORMAT format, uint32_t height) {
  return IsDxtFormat(format) ? (height + 3) / 4 : height;
}

// A 5x6 DXT1 level takes 16 * 2 = 32 bytes. An unknown format gives 0, so a size test alone does
// not reject it.
size_t LevelSize(D3DFORMAT format, uint32_t width, uint32_t height) {
  return RowPitch(format, width) * StoredRows(format, height);
}

namespace {

inline uint8_t Expand(uint32_t v, unsigned bits) {
  // Replicates the high bits into the low ones, so the largest value gives 255.
  const uint32_t max = (1u << bits) - 1;
  // Half of max is added so that the division rounds to the nearest value: 5-bit 16 gives 4095 /
  // 31 = 132.
  return uint8_t((v * 255 + max / 2) / max);
}
// Rounds to the nearest step, so an expanded value returns to its origin: 132 in 5 bits gives 4219
// / 255 = 16.
inline uint32_t Reduce(uint8_t v, unsigned bits) {
  const uint32_t max = (1u << bits) - 1;
  return (uint32_t(v) * max + 127) / 255;
}
inline uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline void Write16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

}  // namespace

// Takes count tightly packed pixels. The defaults are black and opaque, so a format without alpha
// gives 255 and A8 gives black with its own alpha.
void ToBgra8(D3DFORMAT format, const uint8_t* src, size_t count, uint8_t* out) {
  for (size_t i = 0; i < count; ++i, out += 4) {
    uint8_t b = 0, g = 0, r = 0, a = 255;
    switch (format) {
      case D3DFMT_A8R8G8B8:
        b = src[4 * i], g = src[4 * i + 1], r = src[4 * i + 2], a = src[4 * i + 3];
        break;
      case D3DFMT_X8R8G8B8:
        b = src[4 * i], g = src[4 * i + 1], r = src[4 * i + 2];
        break;
      case D3DFMT_R8G8B8:
        b = src[3 * i], g = src[3 * i + 1], r = src[3 * i + 2];
        break;
      case D3DFMT_R5G6B5: {
        const uint32_t v = Read16(src + 2 * i);
        r = Expand(v >> 11, 5), g = Expand((v >> 5) & 63, 6), b = Expand(v & 31, 5);
        break;
      }
      case D3DFMT_X1R5G5B5:
      case D3DFMT_A1R5G5B5: {
        const uint32_t v = Read16(src + 2 * i);
        r = Expand((v >> 10) & 31, 5), g = Expand((v >> 5) & 31, 5), b = Expand(v & 31, 5);
        if (format == D3DFMT_A1R5G5B5) a = (v & 0x8000) ? 255 : 0;
        break;
      }
      case D3DFMT_A4R4G4B4:
      case D3DFMT_X4R4G4B4: {
        const uint32_t v = Read16(src + 2 * i);
        r = Expand((v >> 8) & 15, 4), g = Expand((v >> 4) & 15, 4), b = Expand(v & 15, 4);
        if (format == D3DFMT_A4R4G4B4) a = Expand(v >> 12, 4);
        break;
      }
      case D3DFMT_A8L8:
        r = g = b = src[2 * i], a = src[2 * i + 1];
        break;
      case D3DFMT_L8:
        r = g = b = src[i];
        break;
      case D3DFMT_A8:
        a = src[i];
        break;
      default:
        break;
    }
    out[0] = b, out[1] = g, out[2] = r, out[3] = a;
  }
}

// The inverse of ToBgra8, with loss where channels have fewer bits. dst must hold count times
// BytesPerPixel bytes; formats outside the switch write nothing.
void FromBgra8(D3DFORMAT format, const uint8_t* in, size_t count, uint8_t* dst) {
  for (size_t i = 0; i < count; ++i, in += 4) {
    const uint8_t b = in[0], g = in[1], r = in[2], a = in[3];
    switch (format) {
      case D3DFMT_A8R8G8B8:
      case D3DFMT_X8R8G8B8:
        dst[4 * i] = b, dst[4 * i + 1] = g, dst[4 * i + 2] = r;
        // The unused byte of X8R8G8B8 is set to 255, so the pixel stays opaque if it is read as
        // A8R8G8B8.
        dst[4 * i + 3] = format == D3DFMT_A8R8G8B8 ? a : 255;
        break;
      case D3DFMT_R8G8B8:
        dst[3 * i] = b, dst[3 * i + 1] = g, dst[3 * i + 2] = r;
        break;
      case D3DFMT_R5G6B5:
        Write16(dst + 2 * i, (Reduce(r, 5) << 11) | (Reduce(g, 6) << 5) | Reduce(b, 5));
        break;
      case D3DFMT_X1R5G5B5:
      case D3DFMT_A1R5G5B5:
        // One bit of alpha: 128 and above become opaque, 127 and below transparent. X1R5G5B5
        // always sets the bit.
        Write16(dst + 2 * i, (Reduce(r, 5) << 10) | (Reduce(g, 5) << 5) | Reduce(b, 5) |
                                 ((format == D3DFMT_X1R5G5B5 || a >= 128) ? 0x8000u : 0u));
        break;
      case D3DFMT_A4R4G4B4:
      case D3DFMT_X4R4G4B4:
        Write16(dst + 2 * i, (Reduce(format == D3DFMT_A4R4G4B4 ? a : 255, 4) << 12) |
                                 (Reduce(r, 4) << 8) | (Reduce(g, 4) << 4) | Reduce(b, 4));
        break;
      case D3DFMT_A8L8:
        // The weights 77, 150 and 29 add up to 256, so the shift by 8 divides by their sum and
        // white stays 255; the 128 rounds to nearest.
        dst[2 * i] = uint8_t((r * 77 + g * 150 + b * 29 + 128) >> 8), dst[2 * i + 1] = a;
        break;
      case D3DFMT_L8:
        dst[i] = uint8_t((r * 77 + g * 150 + b * 29 + 128) >> 8);
        break;
      case D3DFMT_A8:
        dst[i] = a;
        break;
      default:
        break;
    }
  }
}

// Decodes one level into bgra, which must hold width * height * 4 bytes. Data beyond the level's
// size is ignored; too little gives false before anything is written.
bool LevelToBgra8(D3DFORMAT format, const uint8_t* data, size_t size, uint32_t width,
                  uint32_t height, uint8_t* bgra) {
  if (size < LevelSize(format, width, height)) return false;
  if (IsDxtFormat(format)) {
    PixelLayout layout = format == D3DFMT_DXT1   ? PixelLayout::DXT1
                         : format == D3DFMT_DXT5 ? PixelLayout::DXT5
                                                 : PixelLayout::DXT3;
    // The choice above would treat these two as DXT3, so they must be turned away before
    // DecompressDxt is called.
    if (format == D3DFMT_DXT2 || format == D3DFMT_DXT4) return false;
    std::vector<uint8_t> out;
    if (!DecompressDxt(layout, data, size, width, height, out)) return false;
    // Guards the memcpy, which reads exactly width * height * 4 bytes from the decompressed data.
    if (out.size() < size_t(width) * height * 4) return false;
    std::memcpy(bgra, out.data(), size_t(width) * height * 4);
    return true;
  }
  // Needed besides the size test, which an unknown format passes because its LevelSize is 0.
  if (BytesPerPixel(format) == 0) return false;
  // Rows have no padding, so the whole level is converted as one run of pixels.
  ToBgra8(format, data, size_t(width) * height, bgra);
  return true;
}

}  // namespace plat::gfx
