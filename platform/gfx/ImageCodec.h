// Image decoding and processing for texture and surface loading.
//
// Images are recognised by their content, never by their file name ("DDS " magic, "BM" or a bare
// bitmap info header, the JPEG and PNG signatures, otherwise a TGA header that validates), and
// decoded into levels of BGRA8 pixels (4 bytes per pixel in the order blue, green, red, alpha, top
// row first, rows packed without padding) or, for compressed DDS files, into the raw DXTn blocks.
// Every read is bounded by the buffer: a damaged or truncated file gives false and a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat::gfx {

enum class PixelLayout { BGRA8, DXT1, DXT3, DXT5 };

// The file formats by D3DX's numbering of image file formats.
enum ImageFileFormat : int {
  kImageFileBmp = 0,
  kImageFileJpg = 1,
  kImageFileTga = 2,
  kImageFilePng = 3,
  kImageFileDds = 4,
};

struct ImageLevel {
  uint32_t width = 0;
  uint32_t height = 0;
  // BGRA8: width * height * 4 bytes. DXTn: ceil(width / 4) * ceil(height / 4) blocks of 8 (DXT1)
  // or 16 (DXT3, DXT5) bytes, rows of blocks top first.
  std::vector<uint8_t> data;
};

struct DecodedImage {
  PixelLayout layout = PixelLayout::BGRA8;
  int fileFormat = kImageFileBmp;  // ImageFileFormat
  // True when the file carries an alpha channel (32-bit TGA/BMP with alpha, PNG with alpha, DDS
  // with alpha masks, DXT3/DXT5, DXT1 with a punch-through block).
  bool hasAlpha = false;
  // Level 0 is the full image; further levels are the file's own mip levels (DDS only).
  std::vector<ImageLevel> levels;
};

// What D3DX reports of an image file without loading it.
struct ImageInfo {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t mipLevels = 1;
  int fileFormat = kImageFileBmp;
  PixelLayout layout = PixelLayout::BGRA8;
  bool hasAlpha = false;
};

// Decodes an image file held in memory. On failure returns false, leaves `out` empty and, when
// `error` is given, stores a short message there.
bool DecodeImage(const uint8_t* data, size_t size, DecodedImage& out, std::string* error = nullptr);

// Reads the size, level count and format of an image file (it decodes the file to validate it).
bool ReadImageInfo(const uint8_t* data, size_t size, ImageInfo& info, std::string* error = nullptr);

// Bytes of one DXTn level of the given size (0 for BGRA8).
size_t DxtLevelSize(PixelLayout layout, uint32_t width, uint32_t height);

// Expands DXTn blocks into BGRA8 pixels. False when `size` is smaller than the level needs.
bool DecompressDxt(PixelLayout layout, const uint8_t* blocks, size_t size, uint32_t width,
                   uint32_t height, std::vector<uint8_t>& bgra);

// Turns every DXTn level of `image` into BGRA8 (nothing to do for BGRA8 images).
bool DecompressImage(DecodedImage& image);

// Compresses BGRA8 pixels into DXT1 blocks. With `punchThrough`, a pixel whose alpha is below 128
// becomes the transparent black of a three-colour block; otherwise alpha is ignored.
std::vector<uint8_t> CompressDxt1(const uint8_t* bgra, uint32_t width, uint32_t height,
                                  bool punchThrough);

// Applies a colour key as D3DX does: every pixel whose colour, alpha included, equals `keyArgb`
// (0xAARRGGBB) becomes transparent black (0x00000000). A key of 0 means none and changes nothing.
// Returns the number of pixels keyed out.
size_t ApplyColorKey(ImageLevel& level, uint32_t keyArgb);

enum class ImageFilter {
  None,      // copy when the size is unchanged, else like Point
  Point,     // nearest pixel
  Linear,    // bilinear
  Triangle,  // tent filter over the source footprint
  Box,       // average over the source footprint
};

// Resamples a BGRA8 level to a new size (both at least 1).
ImageLevel ResizeImage(const ImageLevel& src, uint32_t width, uint32_t height, ImageFilter filter);

// Number of levels of a full mip chain down to 1 x 1 for the given size.
uint32_t FullMipLevelCount(uint32_t width, uint32_t height);

// Builds levels 1 and up from level 0 of a BGRA8 image, each half the size of the one before
// (odd sizes round down, never below 1). `levelCount` 0 means the full chain. Existing levels
// beyond the first are replaced.
void GenerateMipChain(std::vector<ImageLevel>& levels, uint32_t levelCount, ImageFilter filter);

// Encodes BGRA8 pixels (top row first, `stride` bytes a row) as a 24-bit BMP file with a file
// header, bottom-up rows padded to 4 bytes. Alpha is dropped.
std::vector<uint8_t> EncodeBmp24(const uint8_t* bgra, uint32_t width, uint32_t height,
                                 size_t stride);

}  // namespace plat::gfx
