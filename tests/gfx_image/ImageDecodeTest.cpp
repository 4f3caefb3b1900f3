// Decoding of every format from small files made here, compared texel by texel.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ImageFixtures.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/ImageWriter.h"

using namespace plat::gfx;
using fixtures::Pattern;
using fixtures::Put16;
using fixtures::Put32;

namespace {

uint32_t PixelAt(const ImageLevel& l, uint32_t x, uint32_t y) {
  uint32_t v;
  std::memcpy(&v, &l.data[(size_t{y} * l.width + x) * 4], 4);
  return v;  // 0xAARRGGBB on a little-endian machine
}

DecodedImage MustDecode(const std::vector<uint8_t>& file) {
  DecodedImage img;
  std::string error;
  EXPECT_TRUE(DecodeImage(file.data(), file.size(), img, &error)) << error;
  return img;
}

// A BMP with a 40-byte info header (or the 12-byte core header), built field by field.
struct BmpFields {
  uint32_t infoSize = 40;
  int32_t width = 0, height = 0;
  uint16_t bits = 24;
  uint32_t compression = 0;
  std::vector<uint32_t> masks;     // written after a 40-byte header (bit fields)
  std::vector<uint32_t> palette;   // 0x00RRGGBB
  std::vector<uint8_t> pixels;     // as stored
  bool fileHeader = true;
};

std::vector<uint8_t> MakeBmp(const BmpFields& s) {
  std::vector<uint8_t> info;
  Put32(info, s.infoSize);
  if (s.infoSize == 12) {
    Put16(info, static_cast<uint32_t>(s.width));
    Put16(info, static_cast<uint32_t>(s.height));
    Put16(info, 1);
    Put16(info, s.bits);
  } else {
    Put32(info, static_cast<uint32_t>(s.width));
    Put32(info, static_cast<uint32_t>(s.height));
    Put16(info, 1);
    Put16(info, s.bits);
    Put32(info, s.compression);
    Put32(info, static_cast<uint32_t>(s.pixels.size()));
    Put32(info, 0);
    Put32(info, 0);
    Put32(info, static_cast<uint32_t>(s.palette.size()));
    Put32(info, 0);
    // Headers past 40 bytes carry the colour masks themselves.
    const bool inHeader = s.infoSize > 40;
    if (inHeader) {
      for (uint32_t m : s.masks) Put32(info, m);
    }
    while (info.size() < s.infoSize) Put32(info, 0);
    if (inHeader) {
      info.resize(s.infoSize);
    }
  }
  if (s.infoSize <= 40) {
    for (uint32_t m : s.masks) Put32(info, m);
  }
  for (uint32_t c : s.palette) {
    info.push_back(static_cast<uint8_t>(c));
    info.push_back(static_cast<uint8_t>(c >> 8));
    info.push_back(static_cast<uint8_t>(c >> 16));
    if (s.infoSize != 12) info.push_back(0);
  }
  std::vector<uint8_t> out;
  if (s.fileHeader) {
    out = {'B', 'M'};
    Put32(out, static_cast<uint32_t>(14 + info.size() + s.pixels.size()));
    Put32(out, 0);
    Put32(out, static_cast<uint32_t>(14 + info.size()));
  }
  out.insert(out.end(), info.begin(), info.end());
  out.insert(out.end(), s.pixels.begin(), s.pixels.end());
  return out;
}

}  // namespace

// ---- TGA ---------------------------------------------------------------------------------------

struct TgaCase {
  unsigned bits;
  bool rle;
  bool topOrigin;
};

void PrintTo(const TgaCase& c, std::ostream* os) {
  *os << c.bits << "-bit" << (c.rle ? " rle" : "") << (c.topOrigin ? " top-first" : "");
}

class TgaRoundTrip : public ::testing::TestWithParam<TgaCase> {};

TEST_P(TgaRoundTrip, DecodesWhatWasWritten) {
  const TgaCase c = GetParam();
  const uint32_t w = 7, h = 5;
  std::vector<uint8_t> px = Pattern(w, h, c.bits == 32);
  // A run so that the run-length writer emits repeat packets too.
  for (uint32_t x = 0; x < 5; ++x) std::memcpy(&px[x * 4], &px[0], 4);
  const auto file = EncodeTga(px.data(), w, h, TgaOptions{c.bits, c.rle, c.topOrigin});
  const DecodedImage img = MustDecode(file);
  ASSERT_EQ(img.levels.size(), 1u);
  EXPECT_EQ(img.fileFormat, kImageFileTga);
  EXPECT_EQ(img.hasAlpha, c.bits == 32);
  EXPECT_EQ(img.levels[0].width, w);
  EXPECT_EQ(img.levels[0].height, h);
  EXPECT_EQ(img.levels[0].data, px);
}

INSTANTIATE_TEST_SUITE_P(Formats, TgaRoundTrip,
                         ::testing::Values(TgaCase{24, false, false}, TgaCase{24, false, true},
                                           TgaCase{24, true, false}, TgaCase{24, true, true},
                                           TgaCase{32, false, false}, TgaCase{32, false, true},
                                           TgaCase{32, true, false}, TgaCase{32, true, true}));

TEST(Tga, GreyPaletteAndRightToLeft) {
  // 3 x 2 colour-mapped image, map starting at index 10, stored bottom-up and right to left.
  std::vector<uint8_t> f = {0, 1, 1};
  Put16(f, 10);   // first map entry
  Put16(f, 3);    // map length
  f.push_back(24);
  Put16(f, 0);
  Put16(f, 0);
  Put16(f, 3);
  Put16(f, 2);
  f.push_back(8);
  f.push_back(0x10);  // right to left, bottom-up
  const uint8_t map[9] = {0, 0, 255, 0, 255, 0, 255, 0, 0};  // red, green, blue (BGR)
  f.insert(f.end(), map, map + 9);
  const uint8_t idx[6] = {10, 11, 12, 12, 11, 10};  // bottom row first, right to left
  f.insert(f.end(), idx, idx + 6);
  DecodedImage img = MustDecode(f);
  ASSERT_EQ(img.levels.size(), 1u);
  const ImageLevel& l = img.levels[0];
  // Top row (stored second): right-to-left 12, 11, 10 -> left to right 10, 11, 12.
  EXPECT_EQ(PixelAt(l, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(l, 1, 0), 0xFF00FF00u);
  EXPECT_EQ(PixelAt(l, 2, 0), 0xFF0000FFu);
  // Bottom row: stored 10, 11, 12 right to left -> left to right 12, 11, 10.
  EXPECT_EQ(PixelAt(l, 0, 1), 0xFF0000FFu);
  EXPECT_EQ(PixelAt(l, 2, 1), 0xFFFF0000u);

  // A colour index outside the map is refused.
  f[f.size() - 1] = 13;
  DecodedImage bad;
  std::string error;
  EXPECT_FALSE(DecodeImage(f.data(), f.size(), bad, &error));
  EXPECT_FALSE(error.empty());

  // 8-bit greyscale, top-left origin, run-length: one repeat packet of 4.
  std::vector<uint8_t> g = {0, 0, 11};
  for (int i = 0; i < 5; ++i) g.push_back(0);
  Put16(g, 0);
  Put16(g, 0);
  Put16(g, 2);
  Put16(g, 2);
  g.push_back(8);
  g.push_back(0x20);
  g.push_back(0x83);
  g.push_back(77);
  img = MustDecode(g);
  ASSERT_EQ(img.levels.size(), 1u);
  for (uint32_t y = 0; y < 2; ++y)
    for (uint32_t x = 0; x < 2; ++x) EXPECT_EQ(PixelAt(img.levels[0], x, y), 0xFF4D4D4Du);
}

// ---- BMP ---------------------------------------------------------------------------------------

TEST(Bmp, EightBitPaletteFromWriterAndAsBareResource) {
  const uint32_t w = 5, h = 3;
  std::vector<uint8_t> idx(w * h);
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<uint8_t>(i % 4);
  const std::vector<uint32_t> pal = {0xFF102030, 0xFFFFFFFF, 0xFF000000, 0xFF00FF00};
  std::vector<uint8_t> file = EncodeBmp8(idx.data(), w, h, pal);
  for (bool bare : {false, true}) {
    SCOPED_TRACE(bare ? "bare" : "file");
    std::vector<uint8_t> data = file;
    if (bare) data.erase(data.begin(), data.begin() + 14);
    const DecodedImage img = MustDecode(data);
    ASSERT_EQ(img.levels.size(), 1u);
    EXPECT_EQ(img.fileFormat, kImageFileBmp);
    EXPECT_FALSE(img.hasAlpha);
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) EXPECT_EQ(PixelAt(img.levels[0], x, y), pal[idx[y * w + x]]);
  }
}

struct BmpCase {
  const char* name;
  BmpFields fields;
  std::vector<uint32_t> expected;  // ARGB, top row first
};

void PrintTo(const BmpCase& c, std::ostream* os) { *os << c.name; }

class BmpDecode : public ::testing::TestWithParam<BmpCase> {};

TEST_P(BmpDecode, GivesExpectedTexels) {
  const BmpCase& c = GetParam();
  const DecodedImage img = MustDecode(MakeBmp(c.fields));
  ASSERT_EQ(img.levels.size(), 1u);
  const ImageLevel& l = img.levels[0];
  ASSERT_EQ(size_t{l.width} * l.height, c.expected.size());
  for (uint32_t y = 0; y < l.height; ++y)
    for (uint32_t x = 0; x < l.width; ++x)
      EXPECT_EQ(PixelAt(l, x, y), c.expected[y * l.width + x]) << "at " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    Variants, BmpDecode,
    ::testing::Values(
        // 24-bit bottom-up, 2 x 2: rows padded to 8 bytes.
        BmpCase{"rgb24_bottom_up",
                {40, 2, 2, 24, 0, {}, {},
                 {0, 0, 255, 0, 255, 0, 0, 0,       // bottom: red, green
                  255, 0, 0, 255, 255, 255, 0, 0},  // top: blue, white
                 true},
                {0xFF0000FF, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00}},
        // 32-bit plain, top-down: the fourth byte is unused, alpha stays opaque.
        BmpCase{"rgb32_top_down",
                {40, 2, -1, 32, 0, {}, {}, {1, 2, 3, 0, 4, 5, 6, 9}, true},
                {0xFF030201, 0xFF060504}},
        // 32-bit bit fields with an alpha mask in a V3 header.
        BmpCase{"bitfields32_alpha",
                {56, 1, 1, 32, 3, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, {},
                 {0x10, 0x20, 0x30, 0x40}, true},
                {0x40302010}},
        // 32-bit plain with a V5 header whose masks are left zero: the masks do not count.
        BmpCase{"rgb32_v5_zero_masks",
                {124, 1, 1, 32, 0, {0, 0, 0, 0}, {}, {0x10, 0x20, 0x30, 0x40}, true},
                {0xFF302010}},
        // 16-bit 565 bit fields after a 40-byte header.
        BmpCase{"bitfields16_565",
                {40, 2, 1, 16, 3, {0xF800, 0x07E0, 0x001F}, {}, {0x00, 0xF8, 0x1F, 0x00}, true},
                {0xFFFF0000, 0xFF0000FF}},
        // 16-bit default 555.
        BmpCase{"rgb16_555", {40, 1, 1, 16, 0, {}, {}, {0xE0, 0x03, 0, 0}, true}, {0xFF00FF00}},
        // 1-bit, core header with 3-byte palette entries.
        BmpCase{"core_1bit",
                {12, 3, 1, 1, 0, {}, {0x000000, 0xFFFFFF}, {0xA0, 0, 0, 0}, true},
                {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}},
        // 4-bit palette.
        BmpCase{"pal4",
                {40, 2, 1, 4, 0, {}, {0x111111, 0x222222, 0x333333}, {0x21, 0, 0, 0}, true},
                {0xFF333333, 0xFF222222}},
        // RLE8, 3 x 2: bottom row a run of 3 of index 1, end of line; top row absolute 0,1,0.
        BmpCase{"rle8",
                {40, 3, 2, 8, 1, {}, {0x0000FF, 0x00FF00},
                 {3, 1, 0, 0, 0, 3, 0, 1, 0, 0, 0, 1}, true},
                {0xFF0000FF, 0xFF00FF00, 0xFF0000FF, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00}},
        // RLE4, 4 x 1: a run of 4 alternating 1 and 2, end of bitmap.
        BmpCase{"rle4",
                {40, 4, 1, 4, 2, {}, {0x000000, 0x0000FF, 0xFF0000}, {4, 0x12, 0, 1}, true},
                {0xFF0000FF, 0xFFFF0000, 0xFF0000FF, 0xFFFF0000}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Bmp, LastRowWithoutPaddingIsAccepted) {
  // 1 x 2 24-bit: a full padded bottom row, then the top row's 3 bytes without the pad byte.
  BmpFields s{40, 1, 2, 24, 0, {}, {}, {1, 2, 3, 0, 4, 5, 6}, true};
  const DecodedImage img = MustDecode(MakeBmp(s));
  ASSERT_EQ(img.levels.size(), 1u);
  EXPECT_EQ(PixelAt(img.levels[0], 0, 0), 0xFF060504u);
}

TEST(Bmp, EncodeBmp24RoundTripDropsAlphaAndHonoursStride) {
  const uint32_t w = 3, h = 2;
  const std::vector<uint8_t> px = Pattern(w, h, true);
  // Source rows with 8 bytes of padding each.
  std::vector<uint8_t> padded;
  for (uint32_t y = 0; y < h; ++y) {
    padded.insert(padded.end(), px.begin() + y * w * 4, px.begin() + (y + 1) * w * 4);
    padded.insert(padded.end(), 8, 0xCD);
  }
  const auto file = EncodeBmp24(padded.data(), w, h, w * 4 + 8);
  ASSERT_EQ(file.size(), 54u + 12u * h);  // rows of 9 bytes padded to 12
  const DecodedImage img = MustDecode(file);
  ASSERT_EQ(img.levels.size(), 1u);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint32_t expected;
      std::memcpy(&expected, &px[(y * w + x) * 4], 4);
      EXPECT_EQ(PixelAt(img.levels[0], x, y), expected | 0xFF000000u);
    }
}

// ---- JPEG and PNG ------------------------------------------------------------------------------

TEST(Jpeg, DecodesColourAndGreyClosely) {
  const uint32_t w = 16, h = 8;
  std::vector<uint8_t> px(w * h * 4);
  for (size_t p = 0; p < w * h; ++p) {
    px[p * 4 + 0] = 40;
    px[p * 4 + 1] = 160;
    px[p * 4 + 2] = 220;
    px[p * 4 + 3] = 255;
  }
  for (bool grey : {false, true}) {
    SCOPED_TRACE(grey ? "grey" : "colour");
    const DecodedImage img = MustDecode(fixtures::EncodeJpeg(px.data(), w, h, grey));
    ASSERT_EQ(img.levels.size(), 1u);
    EXPECT_EQ(img.fileFormat, kImageFileJpg);
    EXPECT_FALSE(img.hasAlpha);
    const uint8_t* p = &img.levels[0].data[(3 * w + 5) * 4];
    const int want[3] = {grey ? 160 : 40, 160, grey ? 160 : 220};
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], want[c], 3);
    EXPECT_EQ(p[3], 255);
  }
}

TEST(Png, DecodesExactlyWithAndWithoutAlpha) {
  const uint32_t w = 5, h = 4;
  for (bool alpha : {false, true}) {
    SCOPED_TRACE(alpha ? "alpha" : "opaque");
    const std::vector<uint8_t> px = Pattern(w, h, alpha);
    const DecodedImage img = MustDecode(fixtures::EncodePng(px.data(), w, h, alpha));
    ASSERT_EQ(img.levels.size(), 1u);
    EXPECT_EQ(img.fileFormat, kImageFilePng);
    EXPECT_EQ(img.hasAlpha, alpha);
    EXPECT_EQ(img.levels[0].data, px);
  }
}

// ---- DDS ---------------------------------------------------------------------------------------

TEST(Dds, UncompressedMipChainReadsEveryLevel) {
  DecodedImage src;
  src.layout = PixelLayout::BGRA8;
  src.levels.push_back({5, 3, Pattern(5, 3, true)});
  GenerateMipChain(src.levels, 0, ImageFilter::Box);
  ASSERT_EQ(src.levels.size(), 3u);  // 5x3, 2x1, 1x1
  const DecodedImage img = MustDecode(EncodeDds(src));
  EXPECT_EQ(img.fileFormat, kImageFileDds);
  EXPECT_EQ(img.layout, PixelLayout::BGRA8);
  EXPECT_TRUE(img.hasAlpha);
  ASSERT_EQ(img.levels.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(img.levels[i].width, src.levels[i].width);
    EXPECT_EQ(img.levels[i].height, src.levels[i].height);
    EXPECT_EQ(img.levels[i].data, src.levels[i].data);
  }
  // Writers that flag the count only in the caps still get their levels read.
  std::vector<uint8_t> capsOnly = EncodeDds(src);
  capsOnly[10] &= ~0x02;  // the flag 0x20000 of the header flags (file offset 8)
  EXPECT_EQ(MustDecode(capsOnly).levels.size(), 3u);
  ImageInfo info;
  const auto file = EncodeDds(src);
  ASSERT_TRUE(ReadImageInfo(file.data(), file.size(), info));
  EXPECT_EQ(info.width, 5u);
  EXPECT_EQ(info.height, 3u);
  EXPECT_EQ(info.mipLevels, 3u);
  EXPECT_EQ(info.fileFormat, kImageFileDds);
}

TEST(Dds, MaskFormatsR5G6B5AndL8) {
  auto header = [](uint32_t w, uint32_t h, uint32_t pfFlags, uint32_t bits, uint32_t r, uint32_t g,
                   uint32_t b, uint32_t a) {
    std::vector<uint8_t> f = {'D', 'D', 'S', ' '};
    Put32(f, 124);
    Put32(f, 0x100F);
    Put32(f, h);
    Put32(f, w);
    Put32(f, 0);
    Put32(f, 0);
    Put32(f, 0);
    for (int i = 0; i < 11; ++i) Put32(f, 0);
    Put32(f, 32);
    Put32(f, pfFlags);
    Put32(f, 0);
    Put32(f, bits);
    Put32(f, r);
    Put32(f, g);
    Put32(f, b);
    Put32(f, a);
    for (int i = 0; i < 5; ++i) Put32(f, 0);
    return f;
  };
  std::vector<uint8_t> f = header(2, 1, 0x40, 16, 0xF800, 0x07E0, 0x001F, 0);
  f.insert(f.end(), {0x1F, 0x00, 0xE0, 0x07});  // blue, green
  DecodedImage img = MustDecode(f);
  ASSERT_EQ(img.levels.size(), 1u);
  EXPECT_FALSE(img.hasAlpha);
  EXPECT_EQ(PixelAt(img.levels[0], 0, 0), 0xFF0000FFu);
  EXPECT_EQ(PixelAt(img.levels[0], 1, 0), 0xFF00FF00u);

  f = header(1, 1, 0x20000, 8, 0xFF, 0, 0, 0);
  f.push_back(0x7F);
  img = MustDecode(f);
  ASSERT_EQ(img.levels.size(), 1u);
  EXPECT_EQ(PixelAt(img.levels[0], 0, 0), 0xFF7F7F7Fu);
}
