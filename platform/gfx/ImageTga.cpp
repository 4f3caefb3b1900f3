// TGA files: colour-mapped (8-bit indices), true-colour (15/16, 24 and 32-bit) and greyscale
// (8-bit, or 16-bit grey with alpha), plain or run-length encoded, with the descriptor's origin
// bits (bit 5: top row first, bit 4: right to left).
#include <vector>

#include "platform/gfx/ImageDecoders.h"

namespace plat::gfx::detail {
namespace {

// Filled field by field from fixed offsets, never copied over the file's bytes, so the compiler's
// padding does not matter.
struct TgaHeader {
  uint8_t idLength, colorMapType, imageType;
  uint16_t mapFirst, mapLength;
  uint8_t mapEntryBits;
  uint16_t width, height;
  uint8_t pixelBits, descriptor;
};

// Expects the caller to have checked that 18 bytes are present. Bytes 8 to 11, the image's x and y
// origin, are skipped because nothing here uses them.
TgaHeader ReadHeader(const ByteReader& r) {
  TgaHeader h{};
  h.idLength = r.U8(0);
  h.colorMapType = r.U8(1);
  h.imageType = r.U8(2);
  h.mapFirst = r.U16(3);
  h.mapLength = r.U16(5);
  h.mapEntryBits = r.U8(7);
  h.width = r.U16(12);
  h.height = r.U16(14);
  h.pixelBits = r.U8(16);
  h.descriptor = r.U8(17);
  return h;
}

// TGA has no signature at its start, so LooksLikeTga relies on these field checks alone. Bit 3 of
// the type means run-length: type 10 has base 2, run-length true colour.
bool Valid(const TgaHeader& h) {
  const uint8_t base = h.imageType & ~8u;
  if (h.imageType != base && h.imageType != base + 8) return false;
  if (base < 1 || base > 3) return false;
  if (h.colorMapType > 1) return false;
  if (h.width == 0 || h.height == 0) return false;
  if (h.descriptor & 0xC0) return false;  // interleaving, never written in practice
  // Checked for true-colour and grey images too: they may carry a colour map, and DecodeTga has to
  // know its size to step over it.
  if (h.colorMapType == 1) {
    if (h.mapEntryBits != 15 && h.mapEntryBits != 16 && h.mapEntryBits != 24 &&
        h.mapEntryBits != 32) {
      return false;
    }
  }
  switch (base) {
    case 1: return h.colorMapType == 1 && h.pixelBits == 8;
    case 2: return h.pixelBits == 15 || h.pixelBits == 16 || h.pixelBits == 24 || h.pixelBits == 32;
    case 3: return h.pixelBits == 8 || h.pixelBits == 16;
  }
  return false;
}

// One pixel of `bytes` bytes to BGRA. 16-bit true colour is A1R5G5B5; its top bit is alpha only
// when the descriptor declares an attribute bit.
void ToBgra(const uint8_t* p, unsigned bits, bool isGrey, bool attrAlpha, uint8_t* dst) {
  // 16-bit grey is a grey byte followed by an alpha byte, not a packed colour.
  if (isGrey) {
    dst[0] = dst[1] = dst[2] = p[0];
    dst[3] = bits == 16 ? p[1] : 255;
    return;
  }
  switch (bits) {
    case 15:
    case 16: {
      // Little-endian, with blue in the low five bits. For example 0x7C00 gives red 31, which
      // expands to 255, with green and blue 0.
      const uint16_t v = static_cast<uint16_t>(p[0] | (p[1] << 8));
      dst[0] = ExpandBits(v & 0x1F, 5);
      dst[1] = ExpandBits((v >> 5) & 0x1F, 5);
      dst[2] = ExpandBits((v >> 10) & 0x1F, 5);
      dst[3] = (bits == 16 && attrAlpha) ? ((v & 0x8000) ? 255 : 0) : 255;
      break;
    }
    case 24:
      dst[0] = p[0];
      dst[1] = p[1];
      dst[2] = p[2];
      dst[3] = 255;
      break;
    default:
      dst[0] = p[0];
      dst[1] = p[1];
      dst[2] = p[2];
      dst[3] = p[3];
      break;
  }
}

}  // namespace

bool LooksLikeTga(const uint8_t* data, size_t size) {
  ByteReader r(data, size);
  if (!r.Has(0, 18)) return false;
  return Valid(ReadHeader(r));
}

// Works in three steps: expand the colour map, unpack the pixels into raw, then convert and place
// them. Any error returns before out is assigned, so the caller's image stays as it was.
bool DecodeTga(const uint8_t* data, size_t size, DecodedImage& out, std::string* error) {
  ByteReader r(data, size);
  if (!r.Has(0, 18)) return SetError(error, "TGA file is truncated in its header");
  const TgaHeader h = ReadHeader(r);
  if (!Valid(h)) return SetError(error, "TGA header is invalid");
  if (!SizeAcceptable(h.width, h.height)) return SetError(error, "TGA image size is out of range");

  const uint8_t base = h.imageType & ~8u;
  const bool rle = (h.imageType & 8) != 0;
  const bool mapped = base == 1;
  const bool grey = base == 3;
  // The low four descriptor bits count the attribute bits per pixel. They matter only for 16-bit
  // colours; 32-bit pixels keep their fourth byte whatever the count says.
  const bool attrAlpha = (h.descriptor & 0x0F) != 0;
  // The image id, up to 255 bytes, lies between the header and the colour map and is skipped.
  size_t pos = 18 + size_t{h.idLength};

  // The colour map, as BGRA entries.
  std::vector<uint8_t> map;
  // Read whenever present, even if the pixels do not use it, because pos must end up at the first
  // pixel byte.
  if (h.colorMapType == 1) {
    // Rounded up to whole bytes, so a 15-bit entry takes (15 + 7) / 8 = 2.
    const unsigned entryBytes = (h.mapEntryBits + 7) / 8;
    const size_t bytes = size_t{h.mapLength} * entryBytes;
    if (!r.Has(pos, bytes)) return SetError(error, "TGA file is truncated in its colour map");
    map.resize(size_t{h.mapLength} * 4);
    for (size_t i = 0; i < h.mapLength; ++i) {
      ToBgra(data + pos + i * entryBytes, h.mapEntryBits, false, attrAlpha,
             &map[i * 4]);
    }
    pos += bytes;
  }

  const unsigned pixelBytes = (h.pixelBits + 7) / 8;
  const size_t count = size_t{h.width} * h.height;
  // Raw pixels in file order, then placed by the origin bits.
  std::vector<uint8_t> raw(count * pixelBytes);
  if (!rle) {
    if (!r.Has(pos, raw.size())) return SetError(error, "TGA file is truncated in its pixels");
    std::copy(data + pos, data + pos + raw.size(), raw.begin());
  } else {
    size_t done = 0;
    // Counts pixels of the whole image, not of a row, so packets that cross a row end are
    // accepted.
    while (done < count) {
      if (!r.Has(pos, 1)) return SetError(error, "TGA run-length data is truncated");
      const uint8_t packet = data[pos++];
      // The low seven bits hold the count less one: 0x83 repeats one pixel 4 times, and 0x03 is
      // followed by 4 literal pixels.
      const size_t n = (packet & 0x7F) + 1u;
      // Must precede the copies below, which write n pixels into raw without another check.
      if (n > count - done) return SetError(error, "TGA run-length packet runs past the image");
      if (packet & 0x80) {
        if (!r.Has(pos, pixelBytes)) return SetError(error, "TGA run-length data is truncated");
        for (size_t i = 0; i < n; ++i) {
          std::copy(data + pos, data + pos + pixelBytes, raw.begin() + (done + i) * pixelBytes);
        }
        pos += pixelBytes;
      } else {
        if (!r.Has(pos, n * pixelBytes)) return SetError(error, "TGA run-length data is truncated");
        std::copy(data + pos, data + pos + n * pixelBytes, raw.begin() + done * pixelBytes);
        pos += n * pixelBytes;
      }
      done += n;
    }
  }

  DecodedImage img;
  img.fileFormat = kImageFileTga;
  img.layout = PixelLayout::BGRA8;
  // For colour-mapped images the map entry's depth decides, since the pixels themselves are only
  // indices.
  img.hasAlpha = (!grey && !mapped && (h.pixelBits == 32 || (h.pixelBits == 16 && attrAlpha))) ||
                 (grey && h.pixelBits == 16) ||
                 (mapped && (h.mapEntryBits == 32 || (h.mapEntryBits == 16 && attrAlpha)));
  ImageLevel level;
  level.width = h.width;
  level.height = h.height;
  level.data.resize(count * 4);
  const bool topFirst = (h.descriptor & 0x20) != 0;
  const bool rightToLeft = (h.descriptor & 0x10) != 0;
  for (uint32_t fy = 0; fy < h.height; ++fy) {
    // Output is always top row first. In a bottom-up file 4 rows high, file row 0 goes to output
    // row 3.
    const uint32_t y = topFirst ? fy : h.height - 1 - fy;
    for (uint32_t fx = 0; fx < h.width; ++fx) {
      const uint32_t x = rightToLeft ? h.width - 1 - fx : fx;
      const uint8_t* p = &raw[(size_t{fy} * h.width + fx) * pixelBytes];
      uint8_t* dst = &level.data[(size_t{y} * h.width + x) * 4];
      if (mapped) {
        // Indices count from mapFirst: with mapFirst 16, pixel value 18 is entry 2. The
        // subtraction is signed so that a value below mapFirst turns negative and is caught.
        const int index = int{p[0]} - int{h.mapFirst};
        if (index < 0 || index >= int{h.mapLength}) {
          return SetError(error, "TGA pixel names a colour outside the colour map");
        }
        std::copy(&map[size_t(index) * 4], &map[size_t(index) * 4] + 4, dst);
      } else {
        ToBgra(p, h.pixelBits, grey, attrAlpha, dst);
      }
    }
  }
  img.levels.push_back(std::move(level));
  out = std::move(img);
  return true;
}

}  // namespace plat::gfx::detail
