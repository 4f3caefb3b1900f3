// Damaged and truncated files: every decoder gives an error and an empty image, never a crash or
// a read outside the buffer (these tests also run under AddressSanitizer).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "ImageFixtures.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/ImageWriter.h"

using namespace plat::gfx;

namespace {

struct Sample {
  std::string name;
  std::vector<uint8_t> file;
};

// One small valid file for each format and variant; the names are the keys that Corruption::sample
// refers to. A size of 9 x 6 forces row padding in the BMPs (27 bytes become 28 at 24 bits, 9
// become 12 at 8 bits) and partly filled DXT blocks.
std::vector<Sample> ValidSamples() {
  std::vector<Sample> s;
  const std::vector<uint8_t> px = fixtures::Pattern(9, 6, true);
  s.push_back({"tga32", EncodeTga(px.data(), 9, 6, TgaOptions{32, false, false})});
  s.push_back({"tga24_rle_top", EncodeTga(px.data(), 9, 6, TgaOptions{24, true, true})});
  std::vector<uint8_t> idx(9 * 6);
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<uint8_t>(i % 3);
  s.push_back({"bmp8", EncodeBmp8(idx.data(), 9, 6, {0xFF000000, 0xFF808080, 0xFFFFFFFF})});
  s.push_back({"bmp24", EncodeBmp24(px.data(), 9, 6, 9 * 4)});
  DecodedImage dds;
  dds.levels.push_back({9, 6, px});
  GenerateMipChain(dds.levels, 0, ImageFilter::Box);
  s.push_back({"dds_rgba_mips", EncodeDds(dds)});
  DecodedImage dxt;
  dxt.layout = PixelLayout::DXT5;
  for (const ImageLevel& l : dds.levels) {
    // Any bytes make valid DXT5 blocks; the size is what matters here.
    dxt.levels.push_back({l.width, l.height, std::vector<uint8_t>(DxtLevelSize(PixelLayout::DXT5, l.width, l.height), 0x5A)});
  }
  s.push_back({"dds_dxt5_mips", EncodeDds(dxt)});
  s.push_back({"jpeg", fixtures::EncodeJpeg(px.data(), 9, 6)});
  s.push_back({"png", fixtures::EncodePng(px.data(), 9, 6, true)});
  return s;
}

// A refusal has three parts: a false result, a message, and no levels left over from before the
// call.
void ExpectRefused(const std::vector<uint8_t>& file, const std::string& what) {
  DecodedImage img;
  img.levels.push_back({1, 1, {1, 2, 3, 4}});  // must be cleared
  std::string error;
  EXPECT_FALSE(DecodeImage(file.data(), file.size(), img, &error)) << what;
  EXPECT_FALSE(error.empty()) << what;
  EXPECT_TRUE(img.levels.empty()) << what;
}

// A decoded image is consistent: every level holds exactly the bytes its size needs.
void ExpectConsistent(const DecodedImage& img) {
  ASSERT_FALSE(img.levels.empty());
  for (const ImageLevel& l : img.levels) {
    ASSERT_GE(l.width, 1u);
    ASSERT_GE(l.height, 1u);
    // Widening first keeps the product from wrapping at 32 bits. A 9 x 6 DXT5 level needs 3 x 2
    // blocks of 16 bytes, 96 in all.
    const size_t want = img.layout == PixelLayout::BGRA8 ? size_t{l.width} * l.height * 4
                                                         : DxtLevelSize(img.layout, l.width, l.height);
    ASSERT_EQ(l.data.size(), want);
  }
}

}  // namespace

TEST(DamagedImage, EveryTruncationIsRefused) {
  for (const Sample& s : ValidSamples()) {
    DecodedImage whole;
    // The untouched file has to decode, or refusing its prefixes would prove nothing.
    ASSERT_TRUE(DecodeImage(s.file.data(), s.file.size(), whole)) << s.name;
    // A BMP's last row may lack its padding and a PNG's end chunk carries no pixels: cut at least
    // past those.
    const size_t spare = s.name == "png" ? 12 : 4;
    // Starts with the empty file. The longest prefix lacks spare + 1 bytes: 5 for bmp8, whose last
    // row has 3 padding bytes, so pixels are lost too. Adding spare to n avoids an unsigned
    // underflow on a short file.
    for (size_t n = 0; n + spare < s.file.size(); ++n) {
      std::vector<uint8_t> cut(s.file.begin(), s.file.begin() + static_cast<long>(n));
      ExpectRefused(cut, s.name + " cut to " + std::to_string(n));
    }
  }
}

TEST(DamagedImage, RandomCorruptionNeverBreaksTheDecoder) {
  // The fixed seed repeats the same damage on each run, so a failure can be reproduced.
  std::mt19937 rng(1234);
  for (const Sample& s : ValidSamples()) {
    for (int round = 0; round < 400; ++round) {
      std::vector<uint8_t> f = s.file;
      const int flips = 1 + static_cast<int>(rng() % 6);
      for (int i = 0; i < flips; ++i) {
        // Mostly in the headers, where a wrong value changes how the rest is read.
        const size_t limit = std::min<size_t>(f.size(), (rng() % 4) ? 160 : f.size());
        // Three draws in four stay within the first 160 bytes, or the whole file if it is shorter.
        // A write may hit the same place twice or store the old value.
        f[rng() % limit] = static_cast<uint8_t>(rng());
      }
      DecodedImage img;
      std::string error;
      // Both outcomes are allowed, since damaged pixel bytes can still form a valid file. Success
      // must give consistent levels, and failure must give a message.
      if (DecodeImage(f.data(), f.size(), img, &error)) {
        ExpectConsistent(img);
        if (img.layout != PixelLayout::BGRA8) {
          ASSERT_TRUE(DecompressImage(img));
          ExpectConsistent(img);
        }
      } else {
        EXPECT_FALSE(error.empty()) << s.name;
      }
    }
  }
}

// An overwrite at a byte offset from the start of the file; the length stays the same. BMP offsets
// include the 14-byte file header, so the width is at 14 + 4 = 18.
struct Corruption {
  const char* name;
  const char* sample;
  size_t offset;
  std::vector<uint8_t> bytes;
};

void PrintTo(const Corruption& c, std::ostream* os) { *os << c.name; }

class DamagedHeader : public ::testing::TestWithParam<Corruption> {};

TEST_P(DamagedHeader, IsRefused) {
  const Corruption& c = GetParam();
  // The samples are built anew for each case, so the patch cannot leak into another.
  for (Sample& s : ValidSamples()) {
    if (s.name != c.sample) continue;
    ASSERT_LE(c.offset + c.bytes.size(), s.file.size());
    std::memcpy(&s.file[c.offset], c.bytes.data(), c.bytes.size());
    ExpectRefused(s.file, c.name);
    return;
  }
  // Reached when no sample has that name, so a misspelt key fails instead of passing untested.
  FAIL() << "no sample " << c.sample;
}

// Multi-byte fields are little-endian: {0, 0, 1, 0} is a width of 65536. The TGA byte 0xFF asks
// for a run of 128 pixels where the image has 54. The height 0x80000000 has no positive
// counterpart in 32 bits. GoogleTest needs the names to be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Fields, DamagedHeader,
    ::testing::Values(
        Corruption{"bmp_huge_width", "bmp24", 18, {0xFF, 0xFF, 0xFF, 0x7F}},
        Corruption{"bmp_most_negative_height", "bmp24", 22, {0x00, 0x00, 0x00, 0x80}},
        Corruption{"bmp_zero_width", "bmp24", 18, {0, 0, 0, 0}},
        Corruption{"bmp_odd_bit_count", "bmp24", 28, {7, 0}},
        Corruption{"bmp_unknown_compression", "bmp24", 30, {9, 0, 0, 0}},
        Corruption{"bmp_rle8_on_24_bits", "bmp24", 30, {1, 0, 0, 0}},
        Corruption{"bmp_pixels_past_end", "bmp24", 10, {0xFF, 0xFF, 0, 0}},
        Corruption{"bmp_pixels_inside_header", "bmp8", 10, {20, 0, 0, 0}},
        Corruption{"bmp_wrong_header_size", "bmp8", 14, {41, 0, 0, 0}},
        Corruption{"bmp_taller_than_data", "bmp8", 22, {60, 0, 0, 0}},
        Corruption{"tga_wider_than_data", "tga32", 12, {0xFF, 0x00}},
        Corruption{"tga_rle_run_past_image", "tga24_rle_top", 18, {0xFF}},
        Corruption{"dds_wrong_header_size", "dds_rgba_mips", 4, {100, 0, 0, 0}},
        Corruption{"dds_zero_height", "dds_rgba_mips", 12, {0, 0, 0, 0}},
        Corruption{"dds_huge_width", "dds_dxt5_mips", 16, {0, 0, 1, 0}},
        Corruption{"dds_unknown_fourcc", "dds_dxt5_mips", 84, {'A', 'T', 'I', '2'}},
        Corruption{"dds_taller_than_data", "dds_rgba_mips", 12, {60, 0, 0, 0}},
        Corruption{"jpeg_bad_marker", "jpeg", 2, {0xFF, 0x01}},
        Corruption{"png_bad_header_crc", "png", 29, {0x00, 0x00, 0x00, 0x00}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DamagedImage, UnknownAndEmptyDataAreRefused) {
  ExpectRefused({}, "empty");
  // TGA has no leading magic, and these 19 bytes exceed its 18-byte header, so length alone does
  // not rule it out.
  ExpectRefused({'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', 0, 0, 0, 0, 0, 0, 0}, "text");
  ExpectRefused({'B', 'M'}, "bare magic");
  ExpectRefused({'D', 'D', 'S', ' '}, "dds magic only");
  DecodedImage img;
  // A null pointer with a non-zero size, and no error string passed, so refusal must work without
  // one.
  EXPECT_FALSE(DecodeImage(nullptr, 10, img));
}
