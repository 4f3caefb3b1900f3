// Small images made in the tests, in every format the codec reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fixtures {

// A BGRA test picture of the given size whose every pixel differs from its neighbours.
std::vector<uint8_t> Pattern(uint32_t width, uint32_t height, bool withAlpha);

// Writes BGRA pixels through libjpeg (quality 95) and libpng.
std::vector<uint8_t> EncodeJpeg(const uint8_t* bgra, uint32_t width, uint32_t height, bool grey = false);
std::vector<uint8_t> EncodePng(const uint8_t* bgra, uint32_t width, uint32_t height, bool alpha);

// Little-endian helpers for hand-made headers.
void Put16(std::vector<uint8_t>& out, uint32_t v);
void Put32(std::vector<uint8_t>& out, uint32_t v);
void Set32(std::vector<uint8_t>& out, size_t at, uint32_t v);

}  // namespace fixtures
