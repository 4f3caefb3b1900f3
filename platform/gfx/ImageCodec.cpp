#include "platform/gfx/ImageCodec.h"

namespace plat::gfx {

bool DecodeImage(const uint8_t*, size_t, DecodedImage& out, std::string* error) {
  out = DecodedImage{};
  if (error) *error = "image decoding is not available yet";
  return false;
}

bool ReadImageInfo(const uint8_t* data, size_t size, ImageInfo& info, std::string* error) {
  DecodedImage img;
  if (!DecodeImage(data, size, img, error)) return false;
  info = ImageInfo{};
  return true;
}

size_t DxtLevelSize(PixelLayout layout, uint32_t width, uint32_t height) {
  if (layout == PixelLayout::BGRA8) return 0;
  const size_t blocks = ((size_t{width} + 3) / 4) * ((size_t{height} + 3) / 4);
  return blocks * (layout == PixelLayout::DXT1 ? 8 : 16);
}

bool DecompressDxt(PixelLayout, const uint8_t*, size_t, uint32_t, uint32_t, std::vector<uint8_t>&) {
  return false;
}

bool DecompressImage(DecodedImage&) { return false; }

std::vector<uint8_t> CompressDxt1(const uint8_t*, uint32_t, uint32_t, bool) { return {}; }

size_t ApplyColorKey(ImageLevel&, uint32_t) { return 0; }

ImageLevel ResizeImage(const ImageLevel& src, uint32_t, uint32_t, ImageFilter) { return src; }

uint32_t FullMipLevelCount(uint32_t width, uint32_t height) {
  uint32_t n = 1;
  while (width > 1 || height > 1) {
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
    ++n;
  }
  return n;
}

void GenerateMipChain(std::vector<ImageLevel>&, uint32_t, ImageFilter) {}

std::vector<uint8_t> EncodeBmp24(const uint8_t*, uint32_t, uint32_t, size_t) { return {}; }

}  // namespace plat::gfx
