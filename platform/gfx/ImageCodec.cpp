/*
 * Chooses a decoder by probing the bytes, then offers the pixel work that follows loading: DXTn
 * expansion and DXT1 compression, colour keying, resampling, mip chains and BMP output. A loaded
 * image flows from DecodeImage through DecompressImage when its layout is DXTn, because
 * ApplyColorKey, ResizeImage and GenerateMipChain treat level data as 4-byte pixels. BlockPalette
 * is shared by the DXT compressor and decompressor, so both agree on the colours a block can show.
 * The functions keep no state between calls; results travel in the level vectors.
 */
#include "platform/gfx/ImageCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/ImageDecoders.h"

namespace plat::gfx {

using namespace detail;

// The output is cleared first and filled only by a successful decoder, which works on a local
// image. A decoder that fails halfway therefore cannot leave partial levels with the caller.
bool DecodeImage(const uint8_t* data, size_t size, DecodedImage& out, std::string* error) {
  out = DecodedImage{};
  if (data == nullptr || size == 0) return SetError(error, "image file is empty");
  bool ok = false;
  DecodedImage img;
  // The order of the probes matters: TGA comes last because the format has no signature at its
  // start, so its header test should see only data that the formats with firmer marks have turned
  // down.
  if (LooksLikeDds(data, size)) {
    ok = DecodeDds(data, size, img, error);
  } else if (LooksLikeJpeg(data, size)) {
    ok = DecodeJpeg(data, size, img, error);
  } else if (LooksLikePng(data, size)) {
    ok = DecodePng(data, size, img, error);
  } else if (LooksLikeBmp(data, size)) {
    ok = DecodeBmp(data, size, img, error);
  } else if (LooksLikeTga(data, size)) {
    ok = DecodeTga(data, size, img, error);
  } else {
    return SetError(error, "image format is not recognised");
  }
  if (ok) out = std::move(img);
  return ok;
}

bool ReadImageInfo(const uint8_t* data, size_t size, ImageInfo& info, std::string* error) {
  info = ImageInfo{};
  DecodedImage img;
  if (!DecodeImage(data, size, img, error)) return false;
  // Indexing level 0 relies on a successful decode delivering at least one level.
  info.width = img.levels[0].width;
  info.height = img.levels[0].height;
  info.mipLevels = static_cast<uint32_t>(img.levels.size());
  info.fileFormat = img.fileFormat;
  info.layout = img.layout;
  info.hasAlpha = img.hasAlpha;
  return true;
}

// Partial blocks count as whole ones, so a 5 x 5 level needs 2 x 2 blocks, 32 bytes in DXT1 and 64
// in DXT3 or DXT5, and a 1 x 1 level still takes one full block. The sizes are widened to size_t
// before 3 is added, so the rounding cannot wrap in 32 bits.
size_t DxtLevelSize(PixelLayout layout, uint32_t width, uint32_t height) {
  if (layout == PixelLayout::BGRA8) return 0;
  const size_t blocks = ((size_t{width} + 3) / 4) * ((size_t{height} + 3) / 4);
  return blocks * (layout == PixelLayout::DXT1 ? 8 : 16);
}

namespace {

struct Rgb {
  int r, g, b;
};

// Widens each channel to 8 bits by repeating its top bits in the freed low bits, so that full
// intensity reaches 255 instead of 248. A 5-bit 31 becomes 248 | 7 = 255, and 16 becomes 128 | 4 =
// 132.
Rgb Expand565(uint16_t c) {
  const int r = (c >> 11) & 0x1F, g = (c >> 5) & 0x3F, b = c & 0x1F;
  return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

// The four BGRA colours of a colour block. `threeColour` allows DXT1's three-colour mode, in which
// entry 3 is transparent black.
void BlockPalette(const uint8_t* block, bool threeColour, uint8_t pal[4][4]) {
  const uint16_t c0 = static_cast<uint16_t>(block[0] | (block[1] << 8));
  const uint16_t c1 = static_cast<uint16_t>(block[2] | (block[3] << 8));
  const Rgb a = Expand565(c0), b = Expand565(c1);
  auto set = [&](int i, int r, int g, int bl, int al) {
    pal[i][0] = static_cast<uint8_t>(bl);
    pal[i][1] = static_cast<uint8_t>(g);
    pal[i][2] = static_cast<uint8_t>(r);
    pal[i][3] = static_cast<uint8_t>(al);
  };
  set(0, a.r, a.g, a.b, 255);
  set(1, b.r, b.g, b.b, 255);
  // The order of the two endpoints is itself the mode switch in DXT1. DXT3 and DXT5 pass false and
  // get four colours whatever the order, since their alpha is stored separately.
  if (c0 > c1 || !threeColour) {
    set(2, (2 * a.r + b.r) / 3, (2 * a.g + b.g) / 3, (2 * a.b + b.b) / 3, 255);
    set(3, (a.r + 2 * b.r) / 3, (a.g + 2 * b.g) / 3, (a.b + 2 * b.b) / 3, 255);
  } else {
    set(2, (a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2, 255);
    set(3, 0, 0, 0, 0);
  }
}

}  // namespace

bool DecompressDxt(PixelLayout layout, const uint8_t* blocks, size_t size, uint32_t width,
                   uint32_t height, std::vector<uint8_t>& bgra) {
  if (layout == PixelLayout::BGRA8 || blocks == nullptr) return false;
  if (size < DxtLevelSize(layout, width, height)) return false;
  // Nothing is written to the output before the layout, pointer and size checks have passed. A
  // buffer larger than the level needs is accepted and its tail ignored.
  bgra.assign(size_t{width} * height * 4, 0);
  const size_t blockBytes = layout == PixelLayout::DXT1 ? 8 : 16;
  const uint32_t bw = (width + 3) / 4, bh = (height + 3) / 4;
  for (uint32_t by = 0; by < bh; ++by) {
    for (uint32_t bx = 0; bx < bw; ++bx) {
      const uint8_t* block = blocks + (size_t{by} * bw + bx) * blockBytes;
      // DXT3 and DXT5 blocks hold 8 bytes of alpha ahead of the 8 colour bytes; a DXT1 block is
      // colour only.
      const uint8_t* colour = layout == PixelLayout::DXT1 ? block : block + 8;
      uint8_t pal[4][4];
      BlockPalette(colour, layout == PixelLayout::DXT1, pal);
      uint8_t alpha[16];
      if (layout == PixelLayout::DXT3) {
        for (int i = 0; i < 16; ++i) {
          // Two texels share a byte, the even one in the low nibble. Multiplying by 17 spreads
          // 0..15 evenly over 0..255: 8 gives 136 and 15 gives 255.
          const uint8_t nibble = static_cast<uint8_t>((block[i / 2] >> ((i & 1) * 4)) & 0x0F);
          alpha[i] = static_cast<uint8_t>(nibble * 17);
        }
      } else if (layout == PixelLayout::DXT5) {
        const int a0 = block[0], a1 = block[1];
        int values[8];
        values[0] = a0;
        values[1] = a1;
        // As with the colours, endpoint order picks the mode. With a0 = 200 and a1 = 60 the six
        // steps between are 180, 160, 140, 120, 100 and 80. With a0 = 50 and a1 = 100 there are
        // four, 60, 70, 80 and 90, and the last two entries become exact 0 and 255.
        if (a0 > a1) {
          for (int i = 1; i < 7; ++i) values[i + 1] = ((7 - i) * a0 + i * a1) / 7;
        } else {
          for (int i = 1; i < 5; ++i) values[i + 1] = ((5 - i) * a0 + i * a1) / 5;
          values[6] = 0;
          values[7] = 255;
        }
        // The sixteen 3-bit indices fill 48 bits without regard to byte borders; texel 5 occupies
        // bits 15 to 17, across two bytes. Joining the six bytes into one integer first lets each
        // index be taken with a single shift.
        uint64_t bits = 0;
        for (int i = 0; i < 6; ++i) bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
        for (int i = 0; i < 16; ++i) alpha[i] = static_cast<uint8_t>(values[(bits >> (3 * i)) & 7]);
      }
      for (int ty = 0; ty < 4; ++ty) {
        const uint32_t y = by * 4 + ty;
        // Blocks on the right and bottom edges may reach past the image. Those texels are skipped,
        // so a width of 5 uses only the first column of the second block.
        if (y >= height) break;
        const uint8_t row = colour[4 + ty];
        for (int tx = 0; tx < 4; ++tx) {
          const uint32_t x = bx * 4 + tx;
          if (x >= width) break;
          const int index = (row >> (2 * tx)) & 3;
          uint8_t* dst = &bgra[(size_t{y} * width + x) * 4];
          std::memcpy(dst, pal[index], 4);
          // The palette's own alpha stands for DXT1, where it carries the punch-through; for the
          // other layouts it is 255 and gets replaced by the decoded value.
          if (layout != PixelLayout::DXT1) dst[3] = alpha[ty * 4 + tx];
        }
      }
    }
  }
  return true;
}

bool DecompressImage(DecodedImage& image) {
  if (image.layout == PixelLayout::BGRA8) return true;
  // Levels are expanded into a separate vector and swapped in once all have succeeded. If one
  // level is too short, the image keeps its blocks and its DXTn layout, which still match each
  // other.
  std::vector<ImageLevel> levels;
  for (const ImageLevel& l : image.levels) {
    ImageLevel out;
    out.width = l.width;
    out.height = l.height;
    if (!DecompressDxt(image.layout, l.data.data(), l.data.size(), l.width, l.height, out.data)) {
      return false;
    }
    levels.push_back(std::move(out));
  }
  image.levels = std::move(levels);
  image.layout = PixelLayout::BGRA8;
  return true;
}

namespace {

// Rounds to the nearest representable step rather than truncating: 128 in 5 bits is (128 * 31 +
// 127) / 255 = 16.
uint16_t To565(int r, int g, int b) {
  auto q = [](int v, int bits) {
    const int max = (1 << bits) - 1;
    return std::clamp((v * max + 127) / 255, 0, max);
  };
  return static_cast<uint16_t>((q(r, 5) << 11) | (q(g, 6) << 5) | q(b, 5));
}

// Squared colour distance with green weighted highest and blue lowest. Alpha takes no part, since
// transparent texels are assigned before this is used.
int Distance(const uint8_t* bgra, const uint8_t* pal) {
  const int db = bgra[0] - pal[0], dg = bgra[1] - pal[1], dr = bgra[2] - pal[2];
  return dr * dr * 3 + dg * dg * 4 + db * db * 2;
}

}  // namespace

std::vector<uint8_t> CompressDxt1(const uint8_t* bgra, uint32_t width, uint32_t height,
                                  bool punchThrough) {
  const uint32_t bw = (width + 3) / 4, bh = (height + 3) / 4;
  std::vector<uint8_t> out(size_t{bw} * bh * 8, 0);
  for (uint32_t by = 0; by < bh; ++by) {
    for (uint32_t bx = 0; bx < bw; ++bx) {
      // Gather the block; texels past the edge repeat the last row or column.
      uint8_t px[16][4];
      bool transparent[16];
      bool anyTransparent = false, anyOpaque = false;
      for (int i = 0; i < 16; ++i) {
        const uint32_t x = std::min(bx * 4 + (i & 3), width - 1);
        const uint32_t y = std::min(by * 4 + (i >> 2), height - 1);
        std::memcpy(px[i], bgra + (size_t{y} * width + x) * 4, 4);
        transparent[i] = punchThrough && px[i][3] < 128;
        anyTransparent |= transparent[i];
        anyOpaque |= !transparent[i];
      }
      // Endpoints: the extremes of the opaque texels along their principal colour axis.
      double mean[3] = {0, 0, 0};
      int opaque = 0;
      for (int i = 0; i < 16; ++i) {
        // Transparent texels are kept out of the mean and the covariance, as their hidden colour
        // would pull the endpoints away from what is visible.
        if (transparent[i]) continue;
        for (int c = 0; c < 3; ++c) mean[c] += px[i][c];
        ++opaque;
      }
      double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
      if (opaque > 0) {
        for (double& m : mean) m /= opaque;
        double cov[3][3] = {};
        for (int i = 0; i < 16; ++i) {
          if (transparent[i]) continue;
          for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) cov[a][b] += (px[i][a] - mean[a]) * (px[i][b] - mean[b]);
        }
        double axis[3] = {1, 1, 1};
        // Power iteration: multiplying repeatedly by the covariance matrix turns the vector
        // towards the direction of greatest colour spread. A single-colour block has a zero matrix
        // and stops at once; the axis then stays at its start value, which does no harm because
        // every projection is 0 and both endpoints equal the mean.
        for (int iter = 0; iter < 8; ++iter) {
          double next[3];
          for (int a = 0; a < 3; ++a) next[a] = cov[a][0] * axis[0] + cov[a][1] * axis[1] + cov[a][2] * axis[2];
          const double len = std::sqrt(next[0] * next[0] + next[1] * next[1] + next[2] * next[2]);
          if (len < 1e-9) break;
          for (int a = 0; a < 3; ++a) axis[a] = next[a] / len;
        }
        double tmin = 0, tmax = 0;
        for (int i = 0; i < 16; ++i) {
          if (transparent[i]) continue;
          double t = 0;
          for (int c = 0; c < 3; ++c) t += (px[i][c] - mean[c]) * axis[c];
          tmin = std::min(tmin, t);
          tmax = std::max(tmax, t);
        }
        for (int c = 0; c < 3; ++c) {
          lo[c] = std::clamp(mean[c] + tmin * axis[c], 0.0, 255.0);
          hi[c] = std::clamp(mean[c] + tmax * axis[c], 0.0, 255.0);
        }
      }
      const int loPx[3] = {int(std::lround(lo[0])), int(std::lround(lo[1])), int(std::lround(lo[2]))};
      const int hiPx[3] = {int(std::lround(hi[0])), int(std::lround(hi[1])), int(std::lround(hi[2]))};
      uint16_t c0 = 0, c1 = 0;
      if (anyOpaque) {
        // The arrays are in B, G, R order like the pixels, hence the reversed indices.
        c0 = To565(hiPx[2], hiPx[1], hiPx[0]);
        c1 = To565(loPx[2], loPx[1], loPx[0]);
      }
      // The sign of the axis is arbitrary and rounding to 565 can merge the endpoints, so their
      // order must be settled here. A block with no opaque texel keeps 0 and 0, which also selects
      // three-colour mode.
      if (anyTransparent) {
        if (c0 > c1) std::swap(c0, c1);  // three-colour block: c0 <= c1
      } else if (c0 < c1) {
        std::swap(c0, c1);
      } else if (c0 == c1) {
        // One colour: a four-colour block needs c0 > c1; index 0 then covers every texel.
        if (c0 > 0) {
          c1 = static_cast<uint16_t>(c0 - 1);
        } else {
          c0 = 1;  // all black: index 1 (c1 = 0) is exact
        }
      }
      uint8_t* block = &out[(size_t{by} * bw + bx) * 8];
      block[0] = static_cast<uint8_t>(c0 & 0xFF);
      block[1] = static_cast<uint8_t>(c0 >> 8);
      block[2] = static_cast<uint8_t>(c1 & 0xFF);
      block[3] = static_cast<uint8_t>(c1 >> 8);
      uint8_t pal[4][4];
      // The palette is rebuilt from the bytes just stored, so the search compares against the
      // rounded colours a decoder will produce, not the ideal endpoints. The endpoints must be
      // written before this call.
      BlockPalette(block, true, pal);
      // In three-colour mode entry 3 is transparent, so opaque texels may not choose it, even when
      // black would be the closest match.
      const int candidates = (c0 > c1) ? 4 : 3;
      for (int i = 0; i < 16; ++i) {
        int best = 3;
        if (!transparent[i]) {
          best = 0;
          int bestD = Distance(px[i], pal[0]);
          for (int k = 1; k < candidates; ++k) {
            const int d = Distance(px[i], pal[k]);
            if (d < bestD) {
              bestD = d;
              best = k;
            }
          }
        }
        // Indices are ORed into bytes that start at zero, two bits per texel with the leftmost
        // lowest. Texel 6 goes into byte 5, shifted by 4.
        block[4 + i / 4] = static_cast<uint8_t>(block[4 + i / 4] | (best << (2 * (i & 3))));
      }
    }
  }
  return out;
}

// The key's low byte is blue, so its little-endian split matches the pixel order: 0xFF00FF00 is
// compared as the bytes 00 FF 00 FF. The match is exact, so a pixel with the same colour but
// another alpha stays.
size_t ApplyColorKey(ImageLevel& level, uint32_t keyArgb) {
  if (keyArgb == 0) return 0;
  const uint8_t key[4] = {static_cast<uint8_t>(keyArgb), static_cast<uint8_t>(keyArgb >> 8),
                          static_cast<uint8_t>(keyArgb >> 16), static_cast<uint8_t>(keyArgb >> 24)};
  size_t keyed = 0;
  for (size_t p = 0; p + 4 <= level.data.size(); p += 4) {
    if (std::memcmp(&level.data[p], key, 4) == 0) {
      std::memset(&level.data[p], 0, 4);
      ++keyed;
    }
  }
  return keyed;
}

namespace {

// Weights of the source pixels that make up each destination pixel along one axis.
struct Tap {
  uint32_t first = 0;
  std::vector<float> weights;
};

// Maps each destination pixel's centre back to the source and weighs the source pixels around it.
// Both sizes must be at least 1, which ResizeImage checks.
std::vector<Tap> MakeTaps(uint32_t src, uint32_t dst, ImageFilter filter) {
  std::vector<Tap> taps(dst);
  const double scale = static_cast<double>(src) / dst;
  for (uint32_t i = 0; i < dst; ++i) {
    const double centre = (i + 0.5) * scale;  // in source pixel units
    Tap& t = taps[i];
    if (filter == ImageFilter::Point || filter == ImageFilter::None) {
      t.first = std::min(static_cast<uint32_t>(centre), src - 1);
      t.weights = {1.0f};
      continue;
    }
    double radius;
    if (filter == ImageFilter::Box) {
      // The footprint is one destination pixel wide, but at least one source pixel when enlarging.
      // Shrinking 5 to 2 gives the first pixel raw weights 1, 1 and 0.5, or 0.4, 0.4 and 0.2 after
      // normalising.
      radius = std::max(scale, 1.0) / 2;
    } else if (filter == ImageFilter::Triangle) {
      radius = std::max(scale, 1.0);
    } else {  // Linear
      // The radius does not grow with the scale, so strong reductions sample only near the centre:
      // at 4 to 1 just the two middle pixels count, at 0.5 each.
      radius = 1.0;
    }
    const double lo = centre - radius, hi = centre + radius;
    const int64_t first = std::max<int64_t>(0, static_cast<int64_t>(std::floor(lo)));
    const int64_t last = std::min<int64_t>(src - 1, static_cast<int64_t>(std::ceil(hi)));
    double sum = 0;
    std::vector<double> w;
    for (int64_t s = first; s <= last; ++s) {
      double weight;
      if (filter == ImageFilter::Box) {
        // Coverage of source pixel [s, s + 1) by the footprint [lo, hi).
        weight = std::max(0.0, std::min(hi, s + 1.0) - std::max(lo, static_cast<double>(s)));
      } else {
        const double d = std::abs((s + 0.5) - centre) / radius;
        weight = std::max(0.0, 1.0 - d);
      }
      w.push_back(weight);
      sum += weight;
    }
    if (sum <= 0) {  // the footprint fell between pixel centres: take the nearest
      t.first = std::min(static_cast<uint32_t>(centre), src - 1);
      t.weights = {1.0f};
      continue;
    }
    t.first = static_cast<uint32_t>(first);
    // Dividing by the sum makes the weights add up to 1, so pixels whose footprint was cut off at
    // the image edge do not darken.
    for (double x : w) t.weights.push_back(static_cast<float>(x / sum));
  }
  return taps;
}

}  // namespace

// Filters the axes separately, which costs the sum of the two tap counts per pixel instead of
// their product. Unusable sizes or too little data give an empty level, which GenerateMipChain
// takes as its signal to stop.
ImageLevel ResizeImage(const ImageLevel& src, uint32_t width, uint32_t height, ImageFilter filter) {
  ImageLevel dst;
  if (width == 0 || height == 0 || src.width == 0 || src.height == 0 ||
      src.data.size() < size_t{src.width} * src.height * 4) {
    return dst;
  }
  dst.width = width;
  dst.height = height;
  if (width == src.width && height == src.height) {
    dst.data.assign(src.data.begin(), src.data.begin() + size_t{width} * height * 4);
    return dst;
  }
  const std::vector<Tap> tx = MakeTaps(src.width, width, filter);
  const std::vector<Tap> ty = MakeTaps(src.height, height, filter);
  // Horizontal pass into floats, then vertical pass into bytes.
  std::vector<float> mid(size_t{width} * src.height * 4, 0.0f);
  for (uint32_t y = 0; y < src.height; ++y) {
    const uint8_t* row = &src.data[size_t{y} * src.width * 4];
    float* out = &mid[size_t{y} * width * 4];
    for (uint32_t x = 0; x < width; ++x) {
      const Tap& t = tx[x];
      for (size_t k = 0; k < t.weights.size(); ++k) {
        const uint8_t* p = row + (t.first + k) * 4;
        for (int c = 0; c < 4; ++c) out[x * 4 + c] += t.weights[k] * p[c];
      }
    }
  }
  dst.data.resize(size_t{width} * height * 4);
  for (uint32_t y = 0; y < height; ++y) {
    const Tap& t = ty[y];
    for (uint32_t x = 0; x < width; ++x) {
      float acc[4] = {0, 0, 0, 0};
      for (size_t k = 0; k < t.weights.size(); ++k) {
        const float* p = &mid[((t.first + k) * width + x) * 4];
        for (int c = 0; c < 4; ++c) acc[c] += t.weights[k] * p[c];
      }
      uint8_t* d = &dst.data[(size_t{y} * width + x) * 4];
      for (int c = 0; c < 4; ++c) {
        // Accumulated float error can land slightly outside the byte range, hence the clamp before
        // the cast.
        d[c] = static_cast<uint8_t>(std::clamp(std::lround(acc[c]), 0L, 255L));
      }
    }
  }
  return dst;
}

// Each side halves until it sticks at 1, so 8 x 2 goes through 4 x 1 and 2 x 1 to 1 x 1 and counts
// 4.
uint32_t FullMipLevelCount(uint32_t width, uint32_t height) {
  uint32_t n = 1;
  while (width > 1 || height > 1) {
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
    ++n;
  }
  return n;
}

void GenerateMipChain(std::vector<ImageLevel>& levels, uint32_t levelCount, ImageFilter filter) {
  if (levels.empty()) return;
  levels.resize(1);
  const uint32_t full = FullMipLevelCount(levels[0].width, levels[0].height);
  const uint32_t count = levelCount == 0 ? full : std::min(levelCount, full);
  while (levels.size() < count) {
    // This reference points into the vector and dies when push_back reallocates, so it is fetched
    // afresh in each round and not used after the push.
    const ImageLevel& prev = levels.back();
    const uint32_t w = prev.width > 1 ? prev.width / 2 : 1;
    const uint32_t h = prev.height > 1 ? prev.height / 2 : 1;
    ImageLevel next = ResizeImage(prev, w, h, filter);
    // The levels built so far are kept, so the chain can end up shorter than requested.
    if (next.data.empty()) return;
    levels.push_back(std::move(next));
  }
}

std::vector<uint8_t> EncodeBmp24(const uint8_t* bgra, uint32_t width, uint32_t height,
                                 size_t stride) {
  // Rounds the row up to a multiple of 4: 5 pixels need 15 bytes and take 16. The padding stays
  // zero from the buffer's initial fill.
  const size_t rowBytes = ((size_t{width} * 3 + 3) / 4) * 4;
  const size_t pixelBytes = rowBytes * height;
  const size_t fileSize = 54 + pixelBytes;
  std::vector<uint8_t> out(fileSize, 0);
  auto put16 = [&](size_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, static_cast<uint32_t>(fileSize));
  // Pixels begin after the 14-byte file header and the 40-byte info header.
  put32(10, 54);
  put32(14, 40);
  put32(18, width);
  put32(22, height);
  put16(26, 1);
  put16(28, 24);
  put32(30, 0);
  put32(34, static_cast<uint32_t>(pixelBytes));
  put32(38, 2835);  // 72 dots per inch
  put32(42, 2835);
  for (uint32_t y = 0; y < height; ++y) {
    // A positive height in the header means bottom-up storage, so the first row written is the
    // last source row. The stride may exceed width * 4; the extra bytes are skipped.
    const uint8_t* src = bgra + stride * (height - 1 - y);
    uint8_t* dst = &out[54 + rowBytes * y];
    for (uint32_t x = 0; x < width; ++x) {
      dst[x * 3 + 0] = src[x * 4 + 0];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 2];
    }
  }
  return out;
}

}  // namespace plat::gfx
