// PNG files through libpng's simplified reading interface, which reports every error through the
// image structure and never ends the program.
#include <png.h>

#include <cstring>

#include "platform/gfx/ImageDecoders.h"

namespace plat::gfx::detail {

// The length is tested first, so memcmp never reads past a shorter buffer.
bool LooksLikePng(const uint8_t* data, size_t size) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return size >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

bool DecodePng(const uint8_t* data, size_t size, DecodedImage& out, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  // libpng compares this with its own version and refuses the image if it differs; the other
  // fields must be zero before the first call.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) {
    if (error) *error = std::string("PNG file is damaged: ") + image.message;
    png_image_free(&image);
    return false;
  }
  // Has to be read before format is overwritten below: it still describes the file here, and the
  // output always has an alpha byte.
  const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  if (!SizeAcceptable(image.width, image.height)) {
    png_image_free(&image);
    return SetError(error, "PNG image size is out of range");
  }
  // Asks png_image_finish_read to convert whatever the file holds, palette and greyscale included,
  // to four bytes per pixel.
  image.format = PNG_FORMAT_BGRA;
  ImageLevel level;
  level.width = image.width;
  level.height = image.height;
  level.data.resize(size_t{image.width} * image.height * 4);
  // The row stride is positive, so the top row comes first. No background colour is needed because
  // alpha is kept.
  if (!png_image_finish_read(&image, nullptr, level.data.data(),
                             static_cast<png_int_32>(image.width * 4), nullptr)) {
    if (error) *error = std::string("PNG file is damaged: ") + image.message;
    png_image_free(&image);
    return false;
  }
  png_image_free(&image);
  DecodedImage img;
  img.fileFormat = kImageFilePng;
  img.layout = PixelLayout::BGRA8;
  img.hasAlpha = alpha;
  img.levels.push_back(std::move(level));
  out = std::move(img);
  return true;
}

}  // namespace plat::gfx::detail
