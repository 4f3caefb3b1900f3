// DXT blocks, the colour key, resampling and mip chains.
#include <gtest/gtest.h>

#include <cstring>

#include "ImageFixtures.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/ImageWriter.h"

using namespace plat::gfx;

namespace {

// Reads one pixel as a number. On a little-endian machine the bytes B, G, R, A come out as
// 0xAARRGGBB, the form of the expected values below.
uint32_t Texel(const std::vector<uint8_t>& bgra, uint32_t width, uint32_t x, uint32_t y) {
  uint32_t v;
  std::memcpy(&v, &bgra[(size_t{y} * width + x) * 4], 4);
  return v;
}

// A DXT1 block with colours c0, c1 and the 16 two-bit indices given row by row.
std::vector<uint8_t> Dxt1Block(uint16_t c0, uint16_t c1, const int (&idx)[16]) {
  std::vector<uint8_t> b = {static_cast<uint8_t>(c0), static_cast<uint8_t>(c0 >> 8),
                            static_cast<uint8_t>(c1), static_cast<uint8_t>(c1 >> 8), 0, 0, 0, 0};
  // Texel i lands in byte 4 + i / 4, two bits each, leftmost texel lowest: the row 0, 1, 2, 3
  // packs to 0 + 4 + 32 + 192 = 0xE4.
  for (int i = 0; i < 16; ++i) b[4 + i / 4] = static_cast<uint8_t>(b[4 + i / 4] | (idx[i] << (2 * (i % 4))));
  return b;
}

}  // namespace

TEST(Dxt, FourColourAndThreeColourBlocks) {
  const int idx[16] = {0, 1, 2, 3, 3, 2, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1};
  std::vector<uint8_t> out;
  // c0 = red 0xF800 > c1 = blue 0x001F: four colours, two thirds in between.
  auto four = Dxt1Block(0xF800, 0x001F, idx);
  ASSERT_TRUE(DecompressDxt(PixelLayout::DXT1, four.data(), four.size(), 4, 4, out));
  EXPECT_EQ(Texel(out, 4, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(Texel(out, 4, 1, 0), 0xFF0000FFu);
  EXPECT_EQ(Texel(out, 4, 2, 0), 0xFFAA0055u);  // (2 * 255 + 0) / 3 = 170, 255 / 3 = 85
  EXPECT_EQ(Texel(out, 4, 3, 0), 0xFF5500AAu);
  // c0 <= c1: three colours, the half-way colour and transparent black.
  auto three = Dxt1Block(0x001F, 0xF800, idx);
  ASSERT_TRUE(DecompressDxt(PixelLayout::DXT1, three.data(), three.size(), 4, 4, out));
  EXPECT_EQ(Texel(out, 4, 0, 0), 0xFF0000FFu);
  EXPECT_EQ(Texel(out, 4, 2, 0), 0xFF7F007Fu);
  EXPECT_EQ(Texel(out, 4, 3, 0), 0x00000000u);
  EXPECT_EQ(Texel(out, 4, 0, 1), 0x00000000u);

  // In a DXT3 block the same colour half is always four-colour; alpha comes from the nibbles.
  std::vector<uint8_t> dxt3 = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
  dxt3.insert(dxt3.end(), three.begin(), three.end());
  ASSERT_TRUE(DecompressDxt(PixelLayout::DXT3, dxt3.data(), dxt3.size(), 4, 4, out));
  EXPECT_EQ(Texel(out, 4, 0, 0), 0x000000FFu);  // alpha nibble 0
  // Each alpha byte holds two texels, the low nibble first, and nibble n widens to n * 17: texel 3
  // takes the high nibble of 0x32, so 51, and texel 15 gets 15 * 17 = 255.
  EXPECT_EQ(Texel(out, 4, 3, 0) >> 24, 3u * 17);
  // Index 3 mixes one part c0 blue with two parts c1 red: red 2 * 255 / 3 = 170 and blue 255 / 3 =
  // 85.
  EXPECT_EQ(Texel(out, 4, 3, 0) & 0xFFFFFF, 0xAA0055u);  // four-colour third, not transparent
  EXPECT_EQ(Texel(out, 4, 3, 3) >> 24, 255u);
}

TEST(Dxt, Dxt5AlphaInterpolationBothModes) {
  const int zero[16] = {};
  auto colour = Dxt1Block(0xFFFF, 0x0000, zero);
  // Indices 0..7 for texels 0..7, then 0 for the rest.
  uint64_t bits = 0;
  // Three bits per texel, texel 0 lowest; texels 8 to 15 keep index 0. All 16 need 48 bits, the
  // six bytes that block() appends after the two end points.
  for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(i) << (3 * i);
  auto block = [&](uint8_t a0, uint8_t a1) {
    std::vector<uint8_t> b = {a0, a1};
    for (int i = 0; i < 6; ++i) b.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    b.insert(b.end(), colour.begin(), colour.end());
    return b;
  };
  std::vector<uint8_t> out;
  auto eight = block(210, 70);
  ASSERT_TRUE(DecompressDxt(PixelLayout::DXT5, eight.data(), eight.size(), 4, 4, out));
  // a0 > a1 gives six steps between the ends, in sevenths: index 2 is (6 * 210 + 70) / 7 = 190.
  const int want8[8] = {210, 70, 190, 170, 150, 130, 110, 90};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(int(out[i * 4 + 3]), want8[i]) << i;
  auto six = block(70, 210);
  ASSERT_TRUE(DecompressDxt(PixelLayout::DXT5, six.data(), six.size(), 4, 4, out));
  // a0 <= a1 gives four steps in fifths, index 2 being (4 * 70 + 210) / 5 = 98, and indices 6 and
  // 7 stand for fixed 0 and 255.
  const int want6[8] = {70, 210, 98, 126, 154, 182, 0, 255};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(int(out[i * 4 + 3]), want6[i]) << i;
}

TEST(Dxt, LevelsSmallerThanABlockAndShortInput) {
  // Rows in a block stay four indices wide even for a 2 x 2 level, so texel (1, 1) is idx[5] = 1,
  // black; counting by the level's width would read idx[3] = 0, white.
  const int idx[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  auto b = Dxt1Block(0xFFFF, 0x0000, idx);
  std::vector<uint8_t> out;
  ASSERT_TRUE(DecompressDxt(PixelLayout::DXT1, b.data(), b.size(), 2, 2, out));
  ASSERT_EQ(out.size(), 16u);
  EXPECT_EQ(Texel(out, 2, 0, 0), 0xFF000000u);
  EXPECT_EQ(Texel(out, 2, 1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(Texel(out, 2, 1, 1), 0xFF000000u);
  // A DXT1 block takes 8 bytes and a DXT5 block 16, so 7 bytes here and 8 bytes below both fall
  // short.
  EXPECT_FALSE(DecompressDxt(PixelLayout::DXT1, b.data(), 7, 2, 2, out));
  EXPECT_FALSE(DecompressDxt(PixelLayout::DXT5, b.data(), b.size(), 4, 4, out));
  // Sizes round up to whole blocks: 5 x 1 needs two blocks of 8 bytes, 1 x 1 one block of 16.
  EXPECT_EQ(DxtLevelSize(PixelLayout::DXT1, 5, 1), 16u);
  EXPECT_EQ(DxtLevelSize(PixelLayout::DXT3, 1, 1), 16u);
}

TEST(Dxt, DdsChainWithPunchThroughReportsAlpha) {
  // 8 x 8 picture: opaque grey except one fully transparent texel; its DXT1 chain down to 1 x 1.
  std::vector<uint8_t> px(8 * 8 * 4, 128);
  for (size_t p = 0; p < 64; ++p) px[p * 4 + 3] = 255;
  std::memset(&px[(2 * 8 + 5) * 4], 0, 4);
  DecodedImage src;
  src.layout = PixelLayout::DXT1;
  std::vector<ImageLevel> bgra = {{8, 8, px}};
  // Point copies texels instead of averaging, so each level keeps alpha at 0 or 255, the two
  // values DXT1 can hold.
  GenerateMipChain(bgra, 0, ImageFilter::Point);
  ASSERT_EQ(bgra.size(), 4u);
  for (const ImageLevel& l : bgra) {
    src.levels.push_back({l.width, l.height, CompressDxt1(l.data.data(), l.width, l.height, true)});
  }
  const auto file = EncodeDds(src);
  DecodedImage img;
  std::string error;
  ASSERT_TRUE(DecodeImage(file.data(), file.size(), img, &error)) << error;
  EXPECT_EQ(img.layout, PixelLayout::DXT1);
  EXPECT_TRUE(img.hasAlpha);
  ASSERT_EQ(img.levels.size(), 4u);
  EXPECT_EQ(img.levels[3].width, 1u);
  EXPECT_EQ(img.levels[3].data.size(), 8u);
  ASSERT_TRUE(DecompressImage(img));
  EXPECT_EQ(img.layout, PixelLayout::BGRA8);
  EXPECT_EQ(Texel(img.levels[0].data, 8, 5, 2), 0x00000000u);
  // Red and blue round to 16 of 31, which widens to 132 = 0x84; green rounds to 32 of 63, which
  // widens to 130 = 0x82.
  EXPECT_EQ(Texel(img.levels[0].data, 8, 4, 2), 0xFF848284u);  // 128 through 565 and back
  EXPECT_EQ(img.levels[2].data.size(), 2u * 2 * 4);
}

struct CompressCase {
  const char* name;
  uint32_t colour;  // ARGB of the whole block
  bool punchThrough;
  uint32_t expected;
};

// GoogleTest finds this by overload lookup and prints the case name in failure messages in place
// of the raw bytes of the struct.
void PrintTo(const CompressCase& c, std::ostream* os) { *os << c.name; }

class CompressSolid : public ::testing::TestWithParam<CompressCase> {};

TEST_P(CompressSolid, ExactForRepresentableColours) {
  const CompressCase& c = GetParam();
  std::vector<uint8_t> px(6 * 5 * 4);
  for (size_t p = 0; p < 30; ++p) std::memcpy(&px[p * 4], &c.colour, 4);
  const auto blocks = CompressDxt1(px.data(), 6, 5, c.punchThrough);
  // 6 x 5 texels need 2 x 2 blocks; the right and bottom blocks are only partly covered, and the
  // loop below checks that the uncovered part does not tint the real texels.
  ASSERT_EQ(blocks.size(), 4u * 8);
  std::vector<uint8_t> out;
  ASSERT_TRUE(DecompressDxt(PixelLayout::DXT1, blocks.data(), blocks.size(), 6, 5, out));
  for (uint32_t y = 0; y < 5; ++y)
    for (uint32_t x = 0; x < 6; ++x) EXPECT_EQ(Texel(out, 6, x, y), c.expected);
}

// Channels of 0 and 255 survive 565 exactly, so equality can be asked for. With punchThrough,
// alpha 0 gives transparent black and the colour is lost; without it, alpha is ignored and the
// block comes back opaque.
INSTANTIATE_TEST_SUITE_P(
    Colours, CompressSolid,
    ::testing::Values(CompressCase{"black", 0xFF000000, false, 0xFF000000},
                      CompressCase{"white", 0xFFFFFFFF, false, 0xFFFFFFFF},
                      CompressCase{"red", 0xFFFF0000, true, 0xFFFF0000},
                      CompressCase{"clear_keyed", 0x00123456, true, 0x00000000},
                      CompressCase{"clear_unkeyed", 0x00FFFFFF, false, 0xFFFFFFFF}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Dxt, CompressedGradientStaysClose) {
  const uint32_t w = 8, h = 8;
  std::vector<uint8_t> px(w * h * 4);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* p = &px[(y * w + x) * 4];
      // Colours along one line through colour space, as texture blocks mostly are.
      const uint32_t t = x + y;
      // t goes up to 14, so the largest byte is 100 + 5 * 14 = 170 and nothing wraps. Within one
      // block t spans 6, hence 72 in blue; four palette colours then lie 24 apart, at most 12 from
      // a texel, which leaves 4 of the tolerance for rounding.
      p[0] = static_cast<uint8_t>(12 * t);
      p[1] = static_cast<uint8_t>(20 + 10 * t);
      p[2] = static_cast<uint8_t>(100 + 5 * t);
      p[3] = 255;
    }
  const auto blocks = CompressDxt1(px.data(), w, h, false);
  std::vector<uint8_t> out;
  ASSERT_TRUE(DecompressDxt(PixelLayout::DXT1, blocks.data(), blocks.size(), w, h, out));
  for (size_t i = 0; i < px.size(); ++i) EXPECT_NEAR(out[i], px[i], 16) << i;  // a third of a 72-step block range, plus 565 rounding
}

TEST(ColorKey, OnlyTheExactColourBecomesTransparentBlack) {
  ImageLevel l{4, 1, {}};
  // One match, one texel off by a blue step, one off only in alpha, and one already transparent:
  // the key compares all 32 bits.
  const uint32_t texels[4] = {0xFF000000, 0xFF000001, 0xFE000000, 0x00000000};
  l.data.resize(16);
  std::memcpy(l.data.data(), texels, 16);
  EXPECT_EQ(ApplyColorKey(l, 0xFF000000), 1u);
  EXPECT_EQ(Texel(l.data, 4, 0, 0), 0u);
  EXPECT_EQ(Texel(l.data, 4, 1, 0), 0xFF000001u);
  EXPECT_EQ(Texel(l.data, 4, 2, 0), 0xFE000000u);
  // A key of 0 is no key: transparent black stays what it is and nothing is counted.
  EXPECT_EQ(ApplyColorKey(l, 0), 0u);
  ImageLevel sky{2, 1, {}};
  const uint32_t skyTexels[2] = {0xFFFFFFFF, 0xFFFFFFFE};
  sky.data.resize(8);
  std::memcpy(sky.data.data(), skyTexels, 8);
  EXPECT_EQ(ApplyColorKey(sky, 0xFFFFFFFF), 1u);
  EXPECT_EQ(Texel(sky.data, 2, 0, 0), 0u);
  EXPECT_EQ(Texel(sky.data, 2, 1, 0), 0xFFFFFFFEu);
}

TEST(Resize, BoxHalvesByAveragingAndPointPicksTexels) {
  ImageLevel src{4, 2, {}};
  // One channel value per texel in blue; the rest fixed.
  const uint8_t blue[8] = {0, 40, 100, 100, 80, 120, 100, 100};
  for (int i = 0; i < 8; ++i) src.data.insert(src.data.end(), {blue[i], 10, 20, 255});
  ImageLevel box = ResizeImage(src, 2, 1, ImageFilter::Box);
  ASSERT_EQ(box.data.size(), 8u);
  EXPECT_EQ(box.data[0], 60);   // (0 + 40 + 80 + 120) / 4
  EXPECT_EQ(box.data[4], 100);
  EXPECT_EQ(box.data[1], 10);
  EXPECT_EQ(box.data[3], 255);
  ImageLevel point = ResizeImage(src, 2, 1, ImageFilter::Point);
  ASSERT_EQ(point.data.size(), 8u);
  EXPECT_EQ(point.data[0], 120);  // centre (1, 1) of the 2 x 2 footprint
  EXPECT_EQ(point.data[4], 100);
  // Enlarging with Point repeats each texel.
  ImageLevel big = ResizeImage(src, 8, 4, ImageFilter::Point);
  ASSERT_EQ(big.data.size(), 8u * 4 * 4);
  EXPECT_EQ(big.data[(0 * 8 + 3) * 4], 40);
  EXPECT_EQ(big.data[(3 * 8 + 7) * 4], 100);
}

TEST(Resize, EveryFilterKeepsAConstantImageAndCopiesAtSameSize) {
  ImageLevel flat{7, 3, {}};
  for (int i = 0; i < 21; ++i) flat.data.insert(flat.data.end(), {11, 22, 33, 44});
  for (ImageFilter f : {ImageFilter::None, ImageFilter::Point, ImageFilter::Linear,
                        ImageFilter::Triangle, ImageFilter::Box}) {
    for (auto [w, h] : {std::pair{256u, 256u}, std::pair{3u, 1u}, std::pair{1u, 1u}}) {
      // 7 x 3 goes up to 256 x 256 and down to 1 x 1; a filter whose weights did not add up to one
      // would shift the constant values.
      ImageLevel out = ResizeImage(flat, w, h, f);
      ASSERT_EQ(out.data.size(), size_t{w} * h * 4);
      for (size_t i = 0; i < out.data.size(); i += 4) {
        ASSERT_EQ(out.data[i], 11);
        ASSERT_EQ(out.data[i + 3], 44);
      }
    }
  }
  const std::vector<uint8_t> px = fixtures::Pattern(5, 4, true);
  ImageLevel same = ResizeImage(ImageLevel{5, 4, px}, 5, 4, ImageFilter::Triangle);
  // At the same size the pixels come back unchanged, even from Triangle, which blends neighbours
  // when it scales.
  EXPECT_EQ(same.data, px);
  // Three bytes cannot fill 5 x 4 pixels, so the result has no data.
  EXPECT_TRUE(ResizeImage(ImageLevel{5, 4, {1, 2, 3}}, 2, 2, ImageFilter::Box).data.empty());
}

TEST(Resize, LinearAndTriangleBlendNeighbours) {
  ImageLevel src{2, 1, {0, 0, 0, 255, 200, 200, 200, 255}};
  // Output centre x maps to (x + 0.5) / 2 - 0.5 in the source: x = 1 gives 0.25 and 0.25 * 200 =
  // 50, x = 2 gives 0.75 and 150.
  ImageLevel lin = ResizeImage(src, 4, 1, ImageFilter::Linear);
  ASSERT_EQ(lin.data.size(), 16u);
  EXPECT_EQ(lin.data[0], 0);     // the outer quarter clamps to the first texel's centre
  EXPECT_EQ(lin.data[4], 50);    // a quarter of the way
  EXPECT_EQ(lin.data[8], 150);
  EXPECT_EQ(lin.data[12], 200);
  // A plain 2:1 average would give exactly 0 and 240; the strict bounds show that texels beyond
  // each pair count too.
  ImageLevel tri = ResizeImage(ImageLevel{4, 1, {0, 0, 0, 0, 0, 0, 0, 0, 240, 0, 0, 0, 240, 0, 0, 0}},
                               2, 1, ImageFilter::Triangle);
  ASSERT_EQ(tri.data.size(), 8u);
  EXPECT_GT(tri.data[0], 0);  // the tent reaches across the edge
  EXPECT_LT(tri.data[4], 240);
}

TEST(MipChain, SizesCountsAndLimits) {
  EXPECT_EQ(FullMipLevelCount(1, 1), 1u);
  EXPECT_EQ(FullMipLevelCount(256, 256), 9u);
  EXPECT_EQ(FullMipLevelCount(64, 16), 7u);
  // Halving rounds down: 5, 2, 1 makes three levels.
  EXPECT_EQ(FullMipLevelCount(5, 3), 3u);
  std::vector<ImageLevel> levels = {{64, 16, std::vector<uint8_t>(64 * 16 * 4, 9)}};
  GenerateMipChain(levels, 0, ImageFilter::Box);
  ASSERT_EQ(levels.size(), 7u);
  const uint32_t widths[7] = {64, 32, 16, 8, 4, 2, 1};
  const uint32_t heights[7] = {16, 8, 4, 2, 1, 1, 1};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(levels[i].width, widths[i]);
    EXPECT_EQ(levels[i].height, heights[i]);
    EXPECT_EQ(levels[i].data.size(), size_t{widths[i]} * heights[i] * 4);
    EXPECT_EQ(levels[i].data.back(), 9);
  }
  // Each call starts from the chain the last one left. A count below the present one cuts the
  // chain, and 50 is capped at the full 7. Level 0 is kept, so a chain cut to one level can grow
  // again.
  GenerateMipChain(levels, 3, ImageFilter::Box);
  EXPECT_EQ(levels.size(), 3u);
  GenerateMipChain(levels, 1, ImageFilter::Box);
  EXPECT_EQ(levels.size(), 1u);
  GenerateMipChain(levels, 50, ImageFilter::Box);
  EXPECT_EQ(levels.size(), 7u);
}
