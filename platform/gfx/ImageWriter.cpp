/*
 * Builds complete DDS, TGA and 8-bit BMP files in memory and returns them as byte vectors. Each
 * encoder appends its header field by field through Put16 and Put32, which write little-endian,
 * and then the pixel data. A field's offset depends only on what was appended before it, so
 * adding, dropping or reordering one append shifts everything after it. Input rows are top first;
 * the TGA and BMP encoders reverse them where the file needs it, while the DDS encoder copies each
 * level's bytes unchanged.
 */
#include "platform/gfx/ImageWriter.h"

#include <algorithm>
#include <cstring>

namespace plat::gfx {
namespace {

// Keeps only the low 16 bits, so widths and heights passed here must not exceed 65535.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> EncodeDds(const DecodedImage& image) {
  std::vector<uint8_t> out;
  // An image without levels gives an empty vector, not a file with an empty header.
  if (image.levels.empty()) return out;
  const ImageLevel& top = image.levels[0];
  const bool compressed = image.layout != PixelLayout::BGRA8;
  const uint32_t levels = static_cast<uint32_t>(image.levels.size());
  out.insert(out.end(), {'D', 'D', 'S', ' '});
  // The header's size without the four-byte magic; pixel data therefore starts at byte 128.
  Put32(out, 124);
  uint32_t flags = 0x1 | 0x2 | 0x4 | 0x1000;  // caps, height, width, pixel format
  flags |= compressed ? 0x80000 : 0x8;        // linear size or pitch
  if (levels > 1) flags |= 0x20000;
  Put32(out, flags);
  Put32(out, top.height);
  Put32(out, top.width);
  // The meaning follows the flag chosen above: the byte size of the top level for blocks, the
  // bytes per row for plain pixels.
  Put32(out, compressed ? static_cast<uint32_t>(top.data.size()) : top.width * 4);
  Put32(out, 0);  // depth
  // The count is written only together with the 0x20000 flag; a single level leaves both clear.
  Put32(out, levels > 1 ? levels : 0);
  for (int i = 0; i < 11; ++i) Put32(out, 0);
  // Pixel format.
  Put32(out, 32);
  if (compressed) {
    // Flag 0x4 says that the four-character code names the format, so the bit count and four masks
    // after it stay zero. Both branches must write seven 32-bit values to fill the 32-byte block.
    Put32(out, 0x4);
    const char* fourcc = image.layout == PixelLayout::DXT1   ? "DXT1"
                         : image.layout == PixelLayout::DXT3 ? "DXT3"
                                                             : "DXT5";
    out.insert(out.end(), fourcc, fourcc + 4);
    for (int i = 0; i < 5; ++i) Put32(out, 0);
  } else {
    Put32(out, 0x40 | 0x1);
    Put32(out, 0);
    Put32(out, 32);
    // Red, green, blue and alpha masks for a little-endian 32-bit pixel, which match the B, G, R,
    // A byte order of the levels.
    Put32(out, 0x00FF0000);
    Put32(out, 0x0000FF00);
    Put32(out, 0x000000FF);
    Put32(out, 0xFF000000);
  }
  uint32_t caps = 0x1000;  // texture
  if (levels > 1) caps |= 0x8 | 0x400000;  // complex, mip map
  Put32(out, caps);
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  // Levels follow each other without padding, in vector order, so level 0 must be the largest and
  // each next one half its size.
  for (const ImageLevel& l : image.levels) out.insert(out.end(), l.data.begin(), l.data.end());
  return out;
}

std::vector<uint8_t> EncodeTga(const uint8_t* bgra, uint32_t width, uint32_t height,
                               const TgaOptions& options) {
  // Any value other than 24 is written as 32-bit.
  const unsigned bytes = options.bits == 24 ? 3 : 4;
  std::vector<uint8_t> out;
  out.push_back(0);                         // no image id
  out.push_back(0);                         // no colour map
  out.push_back(options.rle ? 10 : 2);      // true colour
  for (int i = 0; i < 5; ++i) out.push_back(0);
  Put16(out, 0);
  Put16(out, options.topOrigin ? height : 0);
  Put16(out, width);
  Put16(out, height);
  out.push_back(static_cast<uint8_t>(bytes * 8));
  // The low bits declare 8 alpha bits for 32-bit pixels; with a top origin the byte is 0x28.
  out.push_back(static_cast<uint8_t>((bytes == 4 ? 8 : 0) | (options.topOrigin ? 0x20 : 0)));
  std::vector<uint8_t> pixels;
  pixels.reserve(size_t{width} * height * bytes);
  for (uint32_t fy = 0; fy < height; ++fy) {
    const uint32_t y = options.topOrigin ? fy : height - 1 - fy;
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* p = bgra + (size_t{y} * width + x) * 4;
      // Copying only the first three of four bytes is what drops alpha for 24-bit output.
      pixels.insert(pixels.end(), p, p + bytes);
    }
  }
  if (!options.rle) {
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
  }
  // Run-length packets, each within one row as the format recommends.
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* row = &pixels[size_t{y} * width * bytes];
    uint32_t x = 0;
    while (x < width) {
      uint32_t run = 1;
      // A packet's seven-bit count holds 128 pixels at most, so longer runs are split.
      while (x + run < width && run < 128 &&
             std::memcmp(row + (x + run) * bytes, row + x * bytes, bytes) == 0) {
        ++run;
      }
      if (run >= 2) {
        out.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
        out.insert(out.end(), row + x * bytes, row + (x + 1) * bytes);
        x += run;
        continue;
      }
      // Literals stop before a pixel that equals its successor, leaving it to start a run. The row
      // A B C C becomes 0x01 A B, then 0x81 C. The last pixel of a row has no successor and joins
      // the literals.
      uint32_t raw = 1;
      while (x + raw < width && raw < 128 &&
             !(x + raw + 1 < width &&
               std::memcmp(row + (x + raw) * bytes, row + (x + raw + 1) * bytes, bytes) == 0)) {
        ++raw;
      }
      out.push_back(static_cast<uint8_t>(raw - 1));
      out.insert(out.end(), row + x * bytes, row + (x + raw) * bytes);
      x += raw;
    }
  }
  return out;
}

std::vector<uint8_t> EncodeBmp8(const uint8_t* indices, uint32_t width, uint32_t height,
                                const std::vector<uint32_t>& paletteArgb) {
  // Palette entries past 256 are left out, as an 8-bit index cannot reach them.
  const uint32_t colours = static_cast<uint32_t>(std::min<size_t>(paletteArgb.size(), 256));
  // BMP rows are padded to a multiple of four bytes: width 5 gives stride 8.
  const size_t stride = (size_t{width} + 3) & ~size_t{3};
  // File header, info header and palette come before the pixels: with 256 colours they start at 14
  // + 40 + 1024 = 1078.
  const uint32_t offBits = 14 + 40 + colours * 4;
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  Put32(out, static_cast<uint32_t>(offBits + stride * height));
  Put32(out, 0);
  Put32(out, offBits);
  Put32(out, 40);
  Put32(out, width);
  // A positive height tells readers that the bottom row comes first, which the row loop below must
  // match.
  Put32(out, height);
  Put16(out, 1);
  Put16(out, 8);
  Put32(out, 0);
  Put32(out, static_cast<uint32_t>(stride * height));
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, colours);
  Put32(out, 0);
  // The fourth byte of a BMP palette entry is reserved, so alpha is cleared.
  for (uint32_t i = 0; i < colours; ++i) Put32(out, paletteArgb[i] & 0x00FFFFFF);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* row = indices + size_t{height - 1 - y} * width;
    out.insert(out.end(), row, row + width);
    out.insert(out.end(), stride - width, 0);
  }
  return out;
}

}  // namespace plat::gfx
