// DDS files: DXT1, DXT3 and DXT5 blocks (DXT2 and DXT4 read as their non-premultiplied twins)
// and uncompressed pixels described by channel masks, with the file's mip levels.
#include <algorithm>
#include <cstring>

#include "platform/gfx/ImageDecoders.h"

namespace plat::gfx::detail {
namespace {

constexpr size_t kHeaderStart = 4;  // after "DDS "
// The magic and the 124-byte header put the first pixel byte at offset 128.
constexpr size_t kDataStart = kHeaderStart + 124;

constexpr uint32_t kFlagMipMapCount = 0x20000;
constexpr uint32_t kPfAlphaPixels = 0x1;
constexpr uint32_t kPfAlpha = 0x2;
constexpr uint32_t kPfFourCC = 0x4;
constexpr uint32_t kPfRgb = 0x40;
constexpr uint32_t kPfLuminance = 0x20000;
constexpr uint32_t kCapsMipMap = 0x400000;
constexpr uint32_t kCaps2Volume = 0x200000;

// Packs the first character into the lowest byte, the order in which the code reads as a
// little-endian word. The casts through uint8_t prevent sign extension where char is signed.
constexpr uint32_t FourCC(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
         (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

// True when some DXT1 block uses the transparent entry of a three-colour block.
bool Dxt1HasTransparentTexel(const uint8_t* blocks, size_t size) {
  // Steps over whole 8-byte blocks and ignores a shorter tail.
  for (size_t b = 0; b + 8 <= size; b += 8) {
    const uint16_t c0 = static_cast<uint16_t>(blocks[b] | (blocks[b + 1] << 8));
    const uint16_t c1 = static_cast<uint16_t>(blocks[b + 2] | (blocks[b + 3] << 8));
    // With c0 above c1 the block has four opaque colours and index 3 is an ordinary one, so only
    // the other order can hold transparency.
    if (c0 > c1) continue;
    for (int i = 4; i < 8; ++i) {
      const uint8_t bits = blocks[b + i];
      for (int k = 0; k < 8; k += 2) {
        if (((bits >> k) & 3) == 3) return true;
      }
    }
  }
  return false;
}

}  // namespace

bool LooksLikeDds(const uint8_t* data, size_t size) {
  return size >= 4 && std::memcmp(data, "DDS ", 4) == 0;
}

// Validates the header, then walks the levels from largest to smallest with a running offset,
// since they follow one another without gaps. The image is built locally and moved out at the end,
// so a file that breaks off in a later level yields no levels at all.
bool DecodeDds(const uint8_t* data, size_t size, DecodedImage& out, std::string* error) {
  ByteReader r(data, size);
  // This one check covers all the fixed-offset header reads below; the last of them ends at byte
  // 116 of 128.
  if (!r.Has(0, kDataStart)) return SetError(error, "DDS file is truncated in its header");
  const uint32_t headerSize = r.U32(kHeaderStart + 0);
  const uint32_t flags = r.U32(kHeaderStart + 4);
  const uint32_t height = r.U32(kHeaderStart + 8);
  const uint32_t width = r.U32(kHeaderStart + 12);
  const uint32_t mipCount = r.U32(kHeaderStart + 24);
  const uint32_t pfSize = r.U32(kHeaderStart + 72);
  const uint32_t pfFlags = r.U32(kHeaderStart + 76);
  const uint32_t fourCC = r.U32(kHeaderStart + 80);
  const uint32_t bitCount = r.U32(kHeaderStart + 84);
  const uint32_t rMask = r.U32(kHeaderStart + 88);
  const uint32_t gMask = r.U32(kHeaderStart + 92);
  const uint32_t bMask = r.U32(kHeaderStart + 96);
  const uint32_t aMask = r.U32(kHeaderStart + 100);
  const uint32_t caps = r.U32(kHeaderStart + 104);
  const uint32_t caps2 = r.U32(kHeaderStart + 108);

  if (headerSize != 124 || pfSize != 32) return SetError(error, "DDS header has a wrong size");
  // Must come before the level sizes are computed, because they multiply these values straight
  // from the file.
  if (!SizeAcceptable(width, height)) return SetError(error, "DDS image size is out of range");
  if (caps2 & kCaps2Volume) return SetError(error, "DDS volume textures are not supported");

  uint32_t levels = 1;
  // The count is meant when the header flags it or the caps call the file a mip map.
  if (((flags & kFlagMipMapCount) || (caps & kCapsMipMap)) && mipCount > 1) {
    // The file's count is capped at the full chain, so an 8 x 8 image claiming 50 levels is read
    // as 4 and the loops do not go on repeating 1 x 1 levels.
    levels = std::min(mipCount, FullMipLevelCount(width, height));
  }

  DecodedImage img;
  img.fileFormat = kImageFileDds;
  size_t offset = kDataStart;

  if (pfFlags & kPfFourCC) {
    if (fourCC == FourCC('D', 'X', 'T', '1')) {
      img.layout = PixelLayout::DXT1;
    } else if (fourCC == FourCC('D', 'X', 'T', '2') || fourCC == FourCC('D', 'X', 'T', '3')) {
      img.layout = PixelLayout::DXT3;
    } else if (fourCC == FourCC('D', 'X', 'T', '4') || fourCC == FourCC('D', 'X', 'T', '5')) {
      img.layout = PixelLayout::DXT5;
    } else {
      return SetError(error, "DDS pixel format is not supported");
    }
    uint32_t w = width, h = height;
    for (uint32_t i = 0; i < levels; ++i) {
      // Small levels still occupy a whole block. An 8 x 8 DXT1 chain takes 32, 8, 8 and 8 bytes,
      // at offsets 128, 160, 168 and 176.
      const size_t bytes = DxtLevelSize(img.layout, w, h);
      if (!r.Has(offset, bytes)) return SetError(error, "DDS file is truncated in its pixels");
      ImageLevel level;
      level.width = w;
      level.height = h;
      level.data.assign(data + offset, data + offset + bytes);
      offset += bytes;
      img.levels.push_back(std::move(level));
      w = w > 1 ? w / 2 : 1;
      h = h > 1 ? h / 2 : 1;
    }
    // DXT3 and DXT5 count as having alpha whatever their contents. For DXT1 only the full-size
    // level is scanned, so the answer does not depend on the smaller ones.
    img.hasAlpha = img.layout != PixelLayout::DXT1 ||
                   Dxt1HasTransparentTexel(img.levels[0].data.data(), img.levels[0].data.size());
    out = std::move(img);
    return true;
  }

  const bool rgb = (pfFlags & kPfRgb) != 0;
  const bool luminance = (pfFlags & kPfLuminance) != 0;
  // Alpha counts as the sole content only when neither colour flag is set; otherwise the colour
  // flags decide how the pixel is read.
  const bool alphaOnly = (pfFlags & kPfAlpha) != 0 && !rgb && !luminance;
  if (!rgb && !luminance && !alphaOnly) return SetError(error, "DDS pixel format is not supported");
  // Restricting the depth to whole bytes makes the division by 8 below exact and keeps a pixel
  // within the 32-bit word it is gathered into.
  if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) {
    return SetError(error, "DDS bit count is not supported");
  }
  // Both a flag and a non-zero mask are required. Without them the pixels are written opaque and
  // the image reports no alpha.
  const bool alpha = (pfFlags & (kPfAlphaPixels | kPfAlpha)) != 0 && aMask != 0;
  img.layout = PixelLayout::BGRA8;
  img.hasAlpha = alpha;
  const unsigned bytesPerPixel = bitCount / 8;

  uint32_t w = width, h = height;
  for (uint32_t i = 0; i < levels; ++i) {
    // Rows are taken as tightly packed; the header's own pitch field is not consulted.
    const size_t pitch = size_t{w} * bytesPerPixel;
    const size_t bytes = pitch * h;
    if (!r.Has(offset, bytes)) return SetError(error, "DDS file is truncated in its pixels");
    ImageLevel level;
    level.width = w;
    level.height = h;
    level.data.resize(size_t{w} * h * 4);
    const uint8_t* src = data + offset;
    uint8_t* dst = level.data.data();
    for (size_t p = 0; p < size_t{w} * h; ++p, src += bytesPerPixel, dst += 4) {
      uint32_t pixel = 0;
      // Gathers the pixel lowest byte first, so the masks apply alike at each depth. The 16-bit
      // bytes 1F 00 become 0x001F, which a blue mask of 0x001F selects in full.
      for (unsigned k = 0; k < bytesPerPixel; ++k) pixel |= static_cast<uint32_t>(src[k]) << (8 * k);
      const uint8_t a = alpha ? MaskChannel(pixel, aMask, 255) : 255;
      if (alphaOnly) {
        dst[0] = dst[1] = dst[2] = 0;
      } else if (luminance) {
        // Grey files describe their single channel with the red mask, so its value is copied to
        // all three colours.
        dst[0] = dst[1] = dst[2] = MaskChannel(pixel, rMask, 0);
      } else {
        // Each channel is found through its mask, so files storing red first and files storing
        // blue first both come out as BGRA.
        dst[0] = MaskChannel(pixel, bMask, 0);
        dst[1] = MaskChannel(pixel, gMask, 0);
        dst[2] = MaskChannel(pixel, rMask, 0);
      }
      dst[3] = a;
    }
    // Advances by exactly the bytes that were checked and read, which keeps the next level's
    // bounds check correct.
    offset += bytes;
    img.levels.push_back(std::move(level));
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
  }
  out = std::move(img);
  return true;
}

}  // namespace plat::gfx::detail
