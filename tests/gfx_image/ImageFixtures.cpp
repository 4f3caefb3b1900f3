/*
 * Builds a computed BGRA picture and turns BGRA pixels into JPEG or PNG bytes in memory. Both
 * encoders read tightly packed rows of four bytes per pixel and return a vector that owns the
 * result. The byte writers at the end build headers by appending fields and then patching a 32-bit
 * field in place.
 */
#include "ImageFixtures.h"

#include <png.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>

namespace fixtures {

std::vector<uint8_t> Pattern(uint32_t width, uint32_t height, bool withAlpha) {
  std::vector<uint8_t> px(size_t{width} * height * 4);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* p = &px[(size_t{y} * width + x) * 4];
      p[0] = static_cast<uint8_t>(17 * x + 3 * y);
      p[1] = static_cast<uint8_t>(40 * y + 5);
      p[2] = static_cast<uint8_t>(200 - 9 * x * y);
      // Alpha falls by 20 per step of x + y: 215 at (1, 1), 15 at a sum of 12, and a sum of 13
      // wraps to 251.
      p[3] = withAlpha ? static_cast<uint8_t>(255 - 20 * (x + y)) : 255;
    }
  }
  return px;
}

std::vector<uint8_t> EncodeJpeg(const uint8_t* bgra, uint32_t width, uint32_t height, bool grey) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = grey ? 1 : 3;
  cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  // The defaults depend on in_color_space, so that is set first.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 95, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(size_t{width} * 3);
  while (cinfo.next_scanline < height) {
    const uint8_t* src = bgra + size_t{cinfo.next_scanline} * width * 4;
    for (uint32_t x = 0; x < width; ++x) {
      if (grey) {
        // Grey takes the green byte alone and fills just the first width bytes of row.
        row[x] = src[x * 4 + 1];
      } else {
        row[x * 3 + 0] = src[x * 4 + 2];
        row[x * 3 + 1] = src[x * 4 + 1];
        row[x * 3 + 2] = src[x * 4 + 0];
      }
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  // libjpeg settles buffer and size in jpeg_finish_compress, so the copy comes after it; the
  // buffer it allocated is then ours to free.
  std::vector<uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

std::vector<uint8_t> EncodePng(const uint8_t* bgra, uint32_t width, uint32_t height, bool alpha) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
  std::vector<uint8_t> src;
  if (alpha) {
    src.assign(bgra, bgra + size_t{width} * height * 4);
  } else {
    for (size_t p = 0; p < size_t{width} * height; ++p) src.insert(src.end(), bgra + p * 4, bgra + p * 4 + 3);
  }
  png_alloc_size_t size = 0;
  // With a null target libpng only reports the size; the second call writes the bytes.
  png_image_write_to_memory(&image, nullptr, &size, 0, src.data(), 0, nullptr);
  std::vector<uint8_t> out(size);
  png_image_write_to_memory(&image, out.data(), &size, 0, src.data(), 0, nullptr);
  out.resize(size);
  return out;
}

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Overwrites four bytes already present, so at + 4 must not exceed out.size().
void Set32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace fixtures
