// Feeds arbitrary bytes to the image decoders and to what the texture loader does next with a
// decoded image (DXT expansion, colour key, scaling, mip chain).
#include <cstddef>
#include <cstdint>

#include "platform/gfx/ImageCodec.h"

using namespace plat::gfx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DecodedImage img;
  std::string error;
  if (!DecodeImage(data, size, img, &error)) return 0;
  ImageInfo info;
  ReadImageInfo(data, size, info, nullptr);
  if (!DecompressImage(img)) __builtin_trap();  // a decoded DXT image always expands
  ImageLevel& top = img.levels[0];
  if (top.data.size() != size_t{top.width} * top.height * 4) __builtin_trap();
  ApplyColorKey(top, 0xFF000000);
  // Keep the work per input small: the processing of big images says nothing new.
  if (size_t{top.width} * top.height <= 64 * 64) {
    ImageLevel scaled = ResizeImage(top, 32, 32, ImageFilter::Triangle);
    std::vector<ImageLevel> chain = {top};
    GenerateMipChain(chain, 0, ImageFilter::Box);
    (void)scaled;
  }
  return 0;
}
