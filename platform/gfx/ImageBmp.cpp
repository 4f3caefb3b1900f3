// BMP files and bare bitmap resources (a DIB without the 14-byte file header): 1, 4 and 8-bit
// palettes (plain or run-length encoded), 16-bit (555 or bit fields), 24 and 32-bit, bottom-up or
// top-down.
#include <cstring>
#include <vector>

#include "platform/gfx/ImageDecoders.h"

namespace plat::gfx::detail {
namespace {

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitFields = 3;
constexpr uint32_t kBiAlphaBitFields = 6;

bool KnownInfoSize(uint32_t s) {
  return s == 12 || s == 40 || s == 52 || s == 56 || s == 108 || s == 124;
}

// Decodes run-length encoded indices (bottom-up) into `indices`, one byte per pixel, rows top
// first. Pixels that the runs skip keep index 0.
bool DecodeRle(const uint8_t* src, size_t size, bool four, uint32_t width, uint32_t height,
               std::vector<uint8_t>& indices) {
  indices.assign(size_t{width} * height, 0);
  size_t pos = 0;
  uint32_t x = 0, y = 0;  // y counts rows from the bottom
  auto put = [&](uint8_t index) {
    if (x < width && y < height) indices[size_t{height - 1 - y} * width + x] = index;
    ++x;
  };
  while (pos + 2 <= size) {
    const uint8_t count = src[pos];
    const uint8_t value = src[pos + 1];
    pos += 2;
    if (count > 0) {
      for (unsigned i = 0; i < count; ++i) {
        put(four ? static_cast<uint8_t>((i & 1) ? (value & 0x0F) : (value >> 4)) : value);
      }
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      return true;
    } else if (value == 2) {  // delta
      if (pos + 2 > size) return false;
      x += src[pos];
      y += src[pos + 1];
      pos += 2;
    } else {  // absolute run of `value` pixels, padded to a 16-bit boundary
      const size_t bytes = four ? (size_t{value} + 1) / 2 : value;
      if (pos + bytes > size) return false;
      for (unsigned i = 0; i < value; ++i) {
        const uint8_t b = src[pos + (four ? i / 2 : i)];
        put(four ? static_cast<uint8_t>((i & 1) ? (b & 0x0F) : (b >> 4)) : b);
      }
      pos += (bytes + 1) & ~size_t{1};
    }
    if (y >= height) return true;
  }
  // A run-length bitmap without its end marker: accept what was decoded only when it reached the
  // last row, otherwise the file is cut short.
  return y >= height;
}

}  // namespace

bool LooksLikeBmp(const uint8_t* data, size_t size) {
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') return true;
  // A bitmap resource starts with its info header; its size field is one of the known sizes and
  // planes must be 1.
  ByteReader r(data, size);
  if (!r.Has(0, 16)) return false;
  const uint32_t infoSize = r.U32(0);
  if (!KnownInfoSize(infoSize)) return false;
  const uint16_t planes = infoSize == 12 ? r.U16(8) : r.U16(12);
  return planes == 1;
}

bool DecodeBmp(const uint8_t* data, size_t size, DecodedImage& out, std::string* error) {
  ByteReader r(data, size);
  const bool fileHeader = size >= 2 && data[0] == 'B' && data[1] == 'M';
  const size_t info = fileHeader ? 14 : 0;
  if (!r.Has(info, 16)) return SetError(error, "BMP file is truncated in its header");
  const uint32_t infoSize = r.U32(info);
  if (!KnownInfoSize(infoSize)) return SetError(error, "BMP header size is not supported");
  if (!r.Has(info, infoSize)) return SetError(error, "BMP file is truncated in its header");

  int64_t width = 0, height = 0;
  uint32_t bitCount = 0, compression = kBiRgb, colorsUsed = 0;
  uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  bool haveMasks = false;
  bool core = infoSize == 12;
  if (core) {
    width = r.U16(info + 4);
    height = r.U16(info + 6);  // core headers are always bottom-up
    bitCount = r.U16(info + 10);
  } else {
    width = r.S32(info + 4);
    height = r.S32(info + 8);
    bitCount = r.U16(info + 14);
    compression = r.U32(info + 16);
    colorsUsed = r.U32(info + 32);
    // Headers past 40 bytes hold the masks themselves; they count only with bit fields (a plain
    // bitmap's header may leave them zero).
    const bool bitFields = compression == kBiBitFields || compression == kBiAlphaBitFields;
    if (infoSize >= 52 && bitFields) {
      masks[0] = r.U32(info + 40);
      masks[1] = r.U32(info + 44);
      masks[2] = r.U32(info + 48);
      haveMasks = true;
      if (infoSize >= 56) masks[3] = r.U32(info + 52);
    }
  }
  size_t pos = info + infoSize;
  if (!core && infoSize == 40 && (compression == kBiBitFields || compression == kBiAlphaBitFields)) {
    const unsigned n = compression == kBiAlphaBitFields ? 4 : 3;
    if (!r.Has(pos, 4 * n)) return SetError(error, "BMP file is truncated in its colour masks");
    for (unsigned i = 0; i < n; ++i) masks[i] = r.U32(pos + 4 * i);
    pos += 4 * n;
    haveMasks = true;
  }

  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (!SizeAcceptable(static_cast<uint64_t>(width < 0 ? 0 : width), static_cast<uint64_t>(height))) {
    return SetError(error, "BMP image size is out of range");
  }
  const uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);

  switch (bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return SetError(error, "BMP bit count is not supported");
  }
  const bool rle = compression == kBiRle8 || compression == kBiRle4;
  if (compression == kBiRle8 && bitCount != 8) return SetError(error, "BMP compression is invalid");
  if (compression == kBiRle4 && bitCount != 4) return SetError(error, "BMP compression is invalid");
  if ((compression == kBiBitFields || compression == kBiAlphaBitFields) && bitCount != 16 &&
      bitCount != 32) {
    return SetError(error, "BMP compression is invalid");
  }
  if (compression != kBiRgb && !rle && compression != kBiBitFields &&
      compression != kBiAlphaBitFields) {
    return SetError(error, "BMP compression is not supported");
  }
  if (rle && topDown) return SetError(error, "BMP run-length images cannot be top-down");

  // The palette.
  std::vector<uint8_t> palette;  // BGRA entries
  if (bitCount <= 8) {
    const uint32_t maxColors = 1u << bitCount;
    uint32_t count = colorsUsed == 0 ? maxColors : colorsUsed;
    if (count > maxColors) count = maxColors;  // larger counts name entries no pixel can use
    const unsigned entry = core ? 3 : 4;
    if (!r.Has(pos, size_t{count} * entry)) return SetError(error, "BMP file is truncated in its palette");
    palette.assign(size_t{maxColors} * 4, 0);
    for (uint32_t i = 0; i < count; ++i) {
      palette[i * 4 + 0] = data[pos + i * entry + 0];
      palette[i * 4 + 1] = data[pos + i * entry + 1];
      palette[i * 4 + 2] = data[pos + i * entry + 2];
      palette[i * 4 + 3] = 255;
    }
    for (uint32_t i = count; i < maxColors; ++i) palette[i * 4 + 3] = 255;
    pos += size_t{count} * entry;
  }

  // The pixels start at the file header's offset; a bare resource has them right after the
  // palette.
  if (fileHeader) {
    const uint32_t offBits = r.U32(10);
    if (offBits < pos && offBits != 0) {
      // Some writers store a wrong offset; the pixels cannot overlap the headers.
      return SetError(error, "BMP pixel offset is invalid");
    }
    if (offBits != 0) pos = offBits;
  }
  if (pos > size) return SetError(error, "BMP file is truncated in its pixels");

  DecodedImage img;
  img.fileFormat = kImageFileBmp;
  img.layout = PixelLayout::BGRA8;
  ImageLevel level;
  level.width = w;
  level.height = h;

  if (rle) {
    std::vector<uint8_t> indices;
    if (!DecodeRle(data + pos, size - pos, compression == kBiRle4, w, h, indices)) {
      return SetError(error, "BMP run-length data is damaged or truncated");
    }
    level.data.resize(size_t{w} * h * 4);
    for (size_t p = 0; p < indices.size(); ++p) {
      std::memcpy(&level.data[p * 4], &palette[size_t{indices[p]} * 4], 4);
    }
    img.levels.push_back(std::move(level));
    out = std::move(img);
    return true;
  }

  const size_t stride = ((size_t{w} * bitCount + 31) / 32) * 4;
  if (!r.Has(pos, stride * h)) {
    // The last row of many writers lacks its padding; accept that, nothing less.
    const size_t lastRow = (size_t{w} * bitCount + 7) / 8;
    if (!r.Has(pos, stride * (h - 1) + lastRow)) {
      return SetError(error, "BMP file is truncated in its pixels");
    }
  }

  if (!haveMasks) {
    if (bitCount == 16) {
      masks[0] = 0x7C00;
      masks[1] = 0x03E0;
      masks[2] = 0x001F;
    } else if (bitCount == 32) {
      masks[0] = 0x00FF0000;
      masks[1] = 0x0000FF00;
      masks[2] = 0x000000FF;
    }
  }
  // A plain 32-bit bitmap keeps its fourth byte unused (X8R8G8B8); only bit fields with an alpha
  // mask carry alpha.
  const bool maskAlpha = haveMasks && masks[3] != 0 && bitCount >= 16;
  img.hasAlpha = maskAlpha;

  level.data.resize(size_t{w} * h * 4);
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* row = data + pos + stride * (topDown ? y : h - 1 - y);
    uint8_t* dst = &level.data[size_t{y} * w * 4];
    for (uint32_t x = 0; x < w; ++x, dst += 4) {
      switch (bitCount) {
        case 1: case 4: case 8: {
          const size_t bit = size_t{x} * bitCount;
          const uint8_t byte = row[bit / 8];
          const unsigned shift = 8 - bitCount - static_cast<unsigned>(bit % 8);
          const uint8_t index = static_cast<uint8_t>((byte >> shift) & ((1u << bitCount) - 1));
          std::memcpy(dst, &palette[size_t{index} * 4], 4);
          break;
        }
        case 24:
          dst[0] = row[x * 3 + 0];
          dst[1] = row[x * 3 + 1];
          dst[2] = row[x * 3 + 2];
          dst[3] = 255;
          break;
        default: {  // 16 and 32 by masks
          const unsigned bytes = bitCount / 8;
          uint32_t pixel = 0;
          for (unsigned k = 0; k < bytes; ++k) pixel |= static_cast<uint32_t>(row[x * bytes + k]) << (8 * k);
          dst[0] = MaskChannel(pixel, masks[2], 0);
          dst[1] = MaskChannel(pixel, masks[1], 0);
          dst[2] = MaskChannel(pixel, masks[0], 0);
          dst[3] = maskAlpha ? MaskChannel(pixel, masks[3], 255) : 255;
          break;
        }
      }
    }
  }
  img.levels.push_back(std::move(level));
  out = std::move(img);
  return true;
}

}  // namespace plat::gfx::detail
