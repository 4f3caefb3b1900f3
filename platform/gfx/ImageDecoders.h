// Internal to the image codec: the per-format decoders and the bounded byte reader they share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/gfx/ImageCodec.h"

namespace plat::gfx::detail {

// Largest width or height accepted, and largest pixel count of one image: a damaged header must
// not make us allocate gigabytes.
inline constexpr uint32_t kMaxImageSide = 16384;
inline constexpr uint64_t kMaxImagePixels = uint64_t{1} << 26;

inline bool SizeAcceptable(uint64_t width, uint64_t height) {
  return width >= 1 && height >= 1 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}

// Little-endian reads bounded by the buffer: a read past the end gives 0 and marks the reader bad.
class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t size() const { return size_; }
  const uint8_t* data() const { return data_; }
  bool Has(size_t offset, size_t count) const {
    return offset <= size_ && count <= size_ - offset;
  }
  uint8_t U8(size_t offset) const { return Has(offset, 1) ? data_[offset] : Fail(); }
  uint16_t U16(size_t offset) const {
    if (!Has(offset, 2)) return Fail();
    return static_cast<uint16_t>(data_[offset] | (data_[offset + 1] << 8));
  }
  uint32_t U32(size_t offset) const {
    if (!Has(offset, 4)) return Fail();
    return static_cast<uint32_t>(data_[offset]) | (static_cast<uint32_t>(data_[offset + 1]) << 8) |
           (static_cast<uint32_t>(data_[offset + 2]) << 16) |
           (static_cast<uint32_t>(data_[offset + 3]) << 24);
  }
  int32_t S32(size_t offset) const { return static_cast<int32_t>(U32(offset)); }
  bool bad() const { return bad_; }

 private:
  uint8_t Fail() const {
    bad_ = true;
    return 0;
  }
  const uint8_t* data_;
  size_t size_;
  mutable bool bad_ = false;
};

inline bool SetError(std::string* error, const char* message) {
  if (error) *error = message;
  return false;
}

bool LooksLikeDds(const uint8_t* data, size_t size);
bool LooksLikeBmp(const uint8_t* data, size_t size);
bool LooksLikeJpeg(const uint8_t* data, size_t size);
bool LooksLikePng(const uint8_t* data, size_t size);
bool LooksLikeTga(const uint8_t* data, size_t size);

bool DecodeDds(const uint8_t* data, size_t size, DecodedImage& out, std::string* error);
bool DecodeBmp(const uint8_t* data, size_t size, DecodedImage& out, std::string* error);
bool DecodeTga(const uint8_t* data, size_t size, DecodedImage& out, std::string* error);
bool DecodeJpeg(const uint8_t* data, size_t size, DecodedImage& out, std::string* error);
bool DecodePng(const uint8_t* data, size_t size, DecodedImage& out, std::string* error);

// Scales a channel value of `bits` bits (1 to 8) to 0..255.
inline uint8_t ExpandBits(uint32_t value, unsigned bits) {
  if (bits == 0) return 255;
  if (bits >= 8) return static_cast<uint8_t>(value >> (bits - 8));
  const uint32_t max = (1u << bits) - 1;
  return static_cast<uint8_t>((value * 255 + max / 2) / max);
}

// Extracts the channel under `mask` from `pixel` and scales it to 0..255.
inline uint8_t MaskChannel(uint32_t pixel, uint32_t mask, uint8_t absent) {
  if (mask == 0) return absent;
  unsigned shift = 0;
  while (((mask >> shift) & 1u) == 0) ++shift;
  uint32_t m = mask >> shift;
  unsigned bits = 0;
  while (bits < 32 && ((m >> bits) & 1u)) ++bits;
  uint32_t v = (pixel >> shift) & m;
  if (bits > 8) {
    v >>= (bits - 8);
    bits = 8;
  }
  return ExpandBits(v, bits);
}

}  // namespace plat::gfx::detail
