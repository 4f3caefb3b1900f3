// Every image here is our own, drawn procedurally. Textures that the materials tint are kept
// light and neutral so that the tint gives their colour; those drawn with a colour key have
// transparent gaps (DXT1 punch-through texels, or pure black in the 8-bit bitmaps).
#include "ArtTextures.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "ArtCanvas.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/ImageWriter.h"

namespace art {
namespace {

using plat::gfx::DecodedImage;
using plat::gfx::ImageLevel;
using plat::gfx::PixelLayout;

constexpr float kPi = 3.14159265f;

// A DXT1 DDS with a full mip chain (or one level), punch-through where the canvas is clear.
std::vector<uint8_t> Dds(const Canvas& c, bool keyed, bool mips = true) {
  // The canvas becomes level 0. Mips are made from these uncompressed pixels and each level is
  // compressed afterwards, so block compression errors do not pass from one level to the next.
  // Bgra and the compressor must get the same keyed flag, as Bgra is what turns clear pixels into
  // transparent black.
  std::vector<ImageLevel> levels = {{uint32_t(c.w), uint32_t(c.h), c.Bgra(keyed)}};
  if (mips) plat::gfx::GenerateMipChain(levels, 0, plat::gfx::ImageFilter::Box);
  DecodedImage img;
  img.layout = PixelLayout::DXT1;
  for (const ImageLevel& l : levels) {
    img.levels.push_back({l.width, l.height, plat::gfx::CompressDxt1(l.data.data(), l.width, l.height, keyed)});
  }
  return plat::gfx::EncodeDds(img);
}

// An 8-bit BMP: the most frequent colours make the palette, the rest map to the nearest entry.
std::vector<uint8_t> Bmp8(const Canvas& c) {
  const std::vector<uint8_t> bgra = c.Bgra();
  std::map<uint32_t, int> counts;
  for (size_t i = 0; i < bgra.size(); i += 4) {
    counts[uint32_t(bgra[i]) | (uint32_t(bgra[i + 1]) << 8) | (uint32_t(bgra[i + 2]) << 16)]++;
  }
  std::vector<std::pair<int, uint32_t>> byCount;
  // Negated counts make an ascending sort put the most frequent colour first; equal counts fall
  // back to the colour value, so the palette comes out the same on each run.
  for (auto [colour, n] : counts) byCount.push_back({-n, colour});
  std::sort(byCount.begin(), byCount.end());
  std::vector<uint32_t> palette;
  // At most 256 entries fit an 8-bit index. An image with no more colours than that is stored
  // exactly; otherwise the rarest ones are dropped and approximated below.
  for (size_t i = 0; i < byCount.size() && i < 256; ++i) palette.push_back(byCount[i].second | 0xFF000000u);
  std::vector<uint8_t> idx(size_t(c.w) * c.h);
  for (size_t p = 0; p < idx.size(); ++p) {
    const int b = bgra[p * 4], g = bgra[p * 4 + 1], r = bgra[p * 4 + 2];
    int best = 0, bestD = 1 << 30;
    for (size_t k = 0; k < palette.size(); ++k) {
      const int pb = palette[k] & 0xFF, pg = (palette[k] >> 8) & 0xFF, pr = (palette[k] >> 16) & 0xFF;
      const int d = (b - pb) * (b - pb) + (g - pg) * (g - pg) + (r - pr) * (r - pr);
      // The strict comparison keeps the earlier entry on a tie, which is at least as frequent. The
      // largest distance, 3 * 255 * 255 = 195075, is well below the start value, so each pixel
      // finds a match.
      if (d < bestD) {
        bestD = d;
        best = int(k);
        if (d == 0) break;
      }
    }
    idx[p] = uint8_t(best);
  }
  return plat::gfx::EncodeBmp8(idx.data(), uint32_t(c.w), uint32_t(c.h), palette);
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// ---- ground -----------------------------------------------------------------------------------

Canvas Grass() {  // tinted green by its material: light, faintly green grey
  Canvas c(128, 128);
  c.Fill([](float u, float v, int x, int y) {
    const float n = Fbm(u, v, 8, 4, 11);
    const float blade = Hash(x, y / 3, 12);  // short vertical strokes
    // k runs from about 0.66 to 1.04, so the brightest channel reaches 240 * 1.04 = 250 and does
    // not clip.
    float k = 0.74f + 0.22f * n + (blade > 0.85f ? 0.08f : blade < 0.12f ? -0.08f : 0.0f);
    return Scale(Rgb(230, 240, 222), k);
  });
  return c;
}

Canvas Clumps() {  // grass with darker clumps, in its own colours
  Canvas c(128, 128);
  c.Fill([](float u, float v, int x, int y) {
    const float n = Fbm(u, v, 8, 4, 21);
    const Cell cell = Cells(u, v, 6, 22);
    // 1 at the middle of a clump and 0 from 1 / 2.6 = 0.38 of a cell outwards, which leaves plain
    // grass between the clumps.
    const float clump = Clamp01(1.0f - cell.f1 * 2.6f);
    const float blade = Hash(x, y / 3, 23) > 0.8f ? 0.06f : 0.0f;
    Col base = Scale(Rgb(104, 160, 64), 0.85f + 0.25f * n + blade);
    return Mix(base, Scale(Rgb(58, 104, 34), 0.9f + 0.2f * n), clump);
  });
  return c;
}

Canvas Rocks() {  // grey stones with dark joints
  Canvas c(128, 128);
  c.Fill([](float u, float v, int, int) {
    const Cell cell = Cells(u, v, 5, 31);
    // f2 - f1 is 0 on the border between two cells and grows inwards; full brightness returns once
    // the difference reaches 1 / 6 of a cell.
    const float edge = Clamp01((cell.f2 - cell.f1) * 6.0f);
    // Hashing cell.id gives one base tone per stone, and since the id comes from the wrapped cell,
    // a stone cut by the image edge has the same tone on both sides.
    const float tone = 0.72f + 0.2f * Hash(cell.id, 0, 32) + 0.12f * (Fbm(u, v, 16, 3, 33) - 0.5f);
    const float shade = 1.0f - 0.35f * cell.f1;
    return Scale(Rgb(190, 186, 178), tone * shade * (0.45f + 0.55f * edge));
  });
  return c;
}

Canvas Sand() {  // tinted pale yellow: light beige grain with faint ripples
  Canvas c(128, 128);
  c.Fill([](float u, float v, int x, int y) {
    // 6 ripples along v and one bend along u are whole numbers, so the wave meets itself at the
    // edges.
    const float ripple = 0.04f * std::sin((v * 6 + 0.15f * std::sin(u * 2 * kPi)) * 2 * kPi);
    const float grain = 0.08f * (Hash(x, y, 41) - 0.5f);
    return Scale(Rgb(245, 238, 220), 0.9f + ripple + grain + 0.06f * Fbm(u, v, 4, 3, 42));
  });
  return c;
}

Canvas Dirt() {
  Canvas c(128, 128);
  c.Fill([](float u, float v, int x, int y) {
    const float n = Fbm(u, v, 8, 5, 51);
    const float pebble = Cells(u, v, 12, 52).f1 < 0.18f ? 0.12f : 0.0f;
    return Scale(Rgb(150, 110, 72), 0.75f + 0.35f * n + pebble + 0.05f * (Hash(x, y, 53) - 0.5f));
  });
  return c;
}

Canvas Mars() {  // tinted orange: light warm grey with craters
  Canvas c(128, 128);
  c.Fill([](float u, float v, int, int) {
    const float n = Fbm(u, v, 6, 5, 61);
    const Cell cr = Cells(u, v, 4, 62);
    // A bell-shaped ridge 0.3 cells from the crater's middle. Its peak adds 0.12; 1 / 12 of a cell
    // to either side it has fallen to 0.044. The bowl inside the same radius takes 0.1 away.
    const float rim = std::exp(-std::pow((cr.f1 - 0.3f) * 12.0f, 2.0f)) * 0.12f;
    const float bowl = cr.f1 < 0.3f ? -0.1f : 0.0f;
    return Scale(Rgb(235, 225, 215), 0.75f + 0.25f * n + rim + bowl);
  });
  return c;
}

Canvas Ice() {  // light blue-white with fine cracks; light enough to take a tint on walls
  Canvas c(128, 128);
  c.Fill([](float u, float v, int, int) {
    const Cell cell = Cells(u, v, 4, 71);
    const float crack = (cell.f2 - cell.f1) < 0.04f ? -0.12f : 0.0f;
    const float streak = 0.05f * Noise(u * 0.25f, v, 16, 72);
    return Scale(Rgb(232, 240, 248), 0.9f + 0.08f * Fbm(u, v, 4, 3, 73) + streak + crack);
  });
  return c;
}

Canvas LogRoof() {  // tinted brown: light logs lying along u
  Canvas c(128, 128);
  c.Fill([](float u, float v, int x, int y) {
    const float logs = v * 8;
    const float t = logs - std::floor(logs);
    // Half a sine over the log's width: 0 at its joints and 1 along its crown, so brightness goes
    // from 0.6 to 0.95 and the log looks round.
    const float round = std::sin(t * kPi);
    const float grain = 0.06f * std::sin((u * 24 + 3 * Noise(u, v, 8, 81)) * 2 * kPi);
    const float seam = (t < 0.06f || t > 0.94f) ? -0.35f : 0.0f;
    (void)x;
    (void)y;
    return Scale(Rgb(236, 222, 200), 0.6f + 0.35f * round + grain + seam);
  });
  return c;
}

Canvas RoofTile() {  // terracotta roof tiles in overlapping rows
  Canvas c(128, 128);
  c.Fill([](float u, float v, int, int) {
    const float row = v * 8;
    const int r = int(std::floor(row));
    const float t = row - r;
    // Odd rows shift by half a tile. There are 8 rows, an even number, so the bond also continues
    // from the last row to the first when the image repeats.
    const float uu = u * 8 + (r % 2) * 0.5f;
    const float s = uu - std::floor(uu);
    const float curve = std::sin(s * kPi);
    const float shadow = t > 0.85f ? -0.3f : 0.0f;
    // On odd rows uu runs up to 8.5; & 7 turns column 8 back into 0, so both halves of the tile
    // cut by the edge share a tone.
    const float tone = 0.85f + 0.15f * Hash(int(std::floor(uu)) & 7, r, 91);
    return Scale(Rgb(214, 130, 96), tone * (0.7f + 0.3f * curve) + shadow);
  });
  return c;
}

Canvas Water() {  // the named water texture: blue with ripples
  Canvas c(128, 128);
  c.Fill([](float u, float v, int, int) {
    const float a = std::sin((u * 3 + 0.3f * Noise(u, v, 4, 101)) * 2 * kPi);
    const float b = std::sin((v * 4 + u * 1 + 0.3f * Noise(u, v, 4, 102)) * 2 * kPi);
    const float k = 0.85f + 0.08f * a + 0.08f * b + 0.1f * Fbm(u, v, 8, 3, 103);
    return Scale(Rgb(120, 170, 225), k);
  });
  return c;
}

// ---- walls, cliffs, roofs ---------------------------------------------------------------------

Canvas Bricks(Col brick, Col mortar, int courses, int seed) {
  Canvas c(128, 128);
  c.Fill([=](float u, float v, int, int) {
    const float row = v * courses;
    const int r = int(std::floor(row));
    const float t = row - r;
    // Half as many bricks as courses makes a brick twice as long as high: with 8 courses it is 32
    // x 16 pixels.
    const float cols = courses / 2.0f;
    const float uu = u * cols + (r % 2) * 0.5f;
    const int b = int(std::floor(uu));
    const float s = uu - b;
    // The two limits differ to give joints of equal width: with 8 courses, 0.12 * 16 and 0.06 * 32
    // are both 1.92 pixels.
    const bool joint = t < 0.12f || s < 0.06f;
    if (joint) return Scale(mortar, 0.95f + 0.1f * Hash(int(u * 128), int(v * 128), seed));
    // Shifted rows reach one brick past the last, and the modulo gives that half brick the tone of
    // the first, whose other half it is: with courses = 8, b = 4 becomes 0. courses must be at
    // least 2, or the divisor int(cols) is 0.
    const float tone = 0.85f + 0.2f * Hash(((b % int(cols)) + int(cols)) % int(cols), r, seed + 1);
    return Scale(brick, tone + 0.08f * (Fbm(u, v, 16, 2, seed + 2) - 0.5f));
  });
  return c;
}

Canvas RockEdge() {  // layered rock cliff face
  Canvas c(128, 128);
  c.Fill([](float u, float v, int, int) {
    const float warp = 0.06f * Noise(u, v, 4, 111);
    const float layer = std::sin((v * 7 + warp * 6) * 2 * kPi);
    // v is folded in two, so the 4 cells per side become 32 pixels wide but 16 high, and the
    // blocks look flattened.
    const Cell cell = Cells(u, v * 2 - std::floor(v * 2), 4, 112);
    const float joint = (cell.f2 - cell.f1) < 0.05f ? -0.25f : 0.0f;
    return Scale(Rgb(176, 168, 156), 0.75f + 0.1f * layer + 0.2f * Fbm(u, v, 8, 4, 113) + joint);
  });
  return c;
}

Canvas MetalPanels(Col base, int panelsX, int panelsY, int seed, bool rust) {
  Canvas c(128, 128);
  c.Fill([=](float u, float v, int, int) {
    const float pu = u * panelsX - std::floor(u * panelsX), pv = v * panelsY - std::floor(v * panelsY);
    float k = 0.85f + 0.08f * Fbm(u, v, 8, 3, seed);
    if (pu < 0.03f || pv < 0.03f) k -= 0.3f;          // seams
    else if (pu > 0.97f || pv > 0.97f) k += 0.12f;    // highlight edges
    // Mirrors the panel about its middle, so one test serves the rivets in all four corners: pu =
    // 0.08 and pu = 0.92 both give 0.
    const float rivetU = pu < 0.5f ? pu - 0.08f : 0.92f - pu;
    const float rivetV = pv < 0.5f ? pv - 0.08f : 0.92f - pv;
    // Each axis is scaled by the other one's panel count to keep rivets round on long panels. With
    // 1 x 4 panels of 128 x 32 pixels, both offsets come out in units of 32 pixels, and the radius
    // is 0.09 * 32 = 2.9.
    if (std::hypot(rivetU * panelsY, rivetV * panelsX) < 0.09f) k += 0.25f;
    Col col = Scale(base, k);
    if (rust) {
      const float r = Fbm(u, v, 4, 5, seed + 3);
      if (r > 0.55f) col = Mix(col, Scale(Rgb(150, 80, 40), k), Clamp01((r - 0.55f) * 4));
    }
    return col;
  });
  return c;
}

Canvas Corrugated() {  // vertical corrugations of light metal
  Canvas c(128, 128);
  c.Fill([](float u, float v, int, int) {
    const float wave = std::sin(u * 16 * 2 * kPi);
    return Scale(Rgb(205, 210, 214), 0.82f + 0.14f * wave + 0.05f * Fbm(u, v, 4, 3, 121));
  });
  return c;
}

Canvas Rusty() {
  Canvas c(128, 128);
  c.Fill([](float u, float v, int x, int y) {
    const float n = Fbm(u, v, 6, 5, 131);
    const float pit = Hash(x, y, 132) > 0.93f ? -0.15f : 0.0f;
    const Col metal = Rgb(150, 120, 100), rust = Rgb(170, 84, 36);
    return Scale(Mix(metal, rust, Clamp01(n * 1.6f - 0.3f)), 0.8f + 0.3f * n + pit);
  });
  return c;
}

// Light planks running along v, for the wooden cliff edge.
Canvas WoodPlanks(int planks, int seed, Col base) {
  Canvas c(128, 128);
  c.Fill([=](float u, float v, int, int) {
    const float p = u * planks;
    const int i = int(std::floor(p));
    const float t = p - i;
    // t restarts at each plank, so the grain breaks at the gaps; along v the factors 2 * 3 give 6
    // whole periods, which tile.
    const float grain = 0.05f * std::sin((t * 3 + v * 2 + 0.8f * Noise(u, v, 8, seed)) * 2 * kPi * 3);
    const float tone = 0.85f + 0.15f * Hash(i % planks, 0, seed + 1);
    const float gap = (t < 0.05f) ? -0.35f : 0.0f;
    const float knot = Cells(u, v, 4, seed + 2).f1 < 0.08f ? -0.15f : 0.0f;
    return Scale(base, tone + grain + gap + knot);
  });
  return c;
}

Canvas Edge() {  // neutral light grey ashlar for the many tinted cliff edges
  Canvas c(128, 128);
  c.Fill([](float u, float v, int, int) {
    const int r = int(std::floor(v * 4));
    const float uu = u * 2 + (r % 2) * 0.5f;
    const float s = uu - std::floor(uu), t = v * 4 - r;
    float k = 0.9f + 0.07f * Fbm(u, v, 8, 3, 141);
    if (s < 0.03f || t < 0.05f) k -= 0.3f;
    return Scale(Rgb(228, 228, 226), k);
  });
  return c;
}

Canvas IceEdge() {
  Canvas c(128, 128);
  c.Fill([](float u, float v, int, int) {
    const float streak = Noise(u, v * 0.25f, 16, 151);
    const float shine = 0.08f * std::sin((u * 5 + 0.5f * Noise(u, v, 4, 152)) * 2 * kPi);
    return Scale(Rgb(214, 232, 246), 0.78f + 0.2f * streak + shine);
  });
  return c;
}

Canvas Stone(int seed) {  // r2stone: irregular stone blocks
  Canvas c(128, 128);
  c.Fill([=](float u, float v, int, int) {
    const int r = int(std::floor(v * 5));
    // Each course gets its own shift of up to 0.7 of a block, so the vertical joints do not line
    // up. uu can then reach 3.7, and the % 3 below gives block 3 the tone of block 0, its
    // continuation at the other edge.
    const float uu = u * 3 + Hash(r, 0, seed) * 0.7f;
    const float s = uu - std::floor(uu), t = v * 5 - r;
    const float tone = 0.8f + 0.2f * Hash(int(std::floor(uu)) % 3, r, seed + 1);
    float k = tone + 0.12f * (Fbm(u, v, 16, 3, seed + 2) - 0.5f);
    if (s < 0.04f || t < 0.07f) k *= 0.55f;
    return Scale(Rgb(186, 180, 170), k);
  });
  return c;
}

Canvas StationWall() {  // white-based wall with boards and a dado line
  Canvas c(128, 128);
  c.Fill([](float u, float v, int, int) {
    float k = 0.94f + 0.04f * Fbm(u, v, 8, 2, 161);
    const float board = u * 8 - std::floor(u * 8);
    if (board < 0.05f) k -= 0.12f;
    if (v > 0.62f && v < 0.66f) k -= 0.2f;
    return Scale(Rgb(248, 246, 240), k);
  });
  return c;
}

// ---- paths ------------------------------------------------------------------------------------

Canvas Queue(Col colour) {  // queue line surface; runs along v
  Canvas c(128, 128);
  c.Fill([=](float u, float v, int x, int y) {
    float k = 0.88f + 0.08f * Fbm(u, v, 8, 2, 171) + 0.04f * (Hash(x, y, 172) - 0.5f);
    // Distance from the middle of the path, 0 to 0.5, so that one test covers both kerbs. The
    // outer 0.06 of 128 pixels makes a kerb of 8 pixels on each side.
    const float across = std::abs(u - 0.5f);
    if (across > 0.44f) k *= 0.7f;                           // kerbs
    if (across < 0.02f && (v * 4 - std::floor(v * 4)) < 0.6f) // dashed centre line
      return Scale(Rgb(240, 240, 240), k);
    return Scale(colour, k);
  });
  return c;
}

Canvas Tarmac() {  // light neutral tarmac (tinted)
  Canvas c(128, 128);
  c.Fill([](float u, float v, int x, int y) {
    const float chip = Hash(x, y, 181);
    return Scale(Rgb(214, 214, 212), 0.84f + 0.1f * Fbm(u, v, 8, 3, 182) + (chip > 0.9f ? 0.08f : chip < 0.1f ? -0.08f : 0));
  });
  return c;
}

Canvas DirtPath() {
  Canvas c(128, 128);
  c.Fill([](float u, float v, int x, int y) {
    // The cosine is 1 in the middle and at both sides and -1 at u = 0.25 and 0.75, which darkens
    // two wheel tracks.
    const float rut = 0.06f * std::cos((u - 0.5f) * 4 * kPi);
    const float pebble = Cells(u, v, 14, 191).f1 < 0.16f ? 0.1f : 0.0f;
    return Scale(Rgb(226, 214, 196), 0.78f + 0.2f * Fbm(u, v, 8, 4, 192) + rut + pebble + 0.04f * (Hash(x, y, 193) - 0.5f));
  });
  return c;
}

Canvas Tiles(Col colour, int seed) {
  Canvas c(128, 128);
  c.Fill([=](float u, float v, int, int) {
    const float s = u * 4 - std::floor(u * 4), t = v * 4 - std::floor(v * 4);
    if (s < 0.05f || t < 0.05f) return Rgb(200, 198, 190);  // grout
    const float tone = 0.88f + 0.12f * Hash(int(u * 4), int(v * 4), seed);
    // The dark edge is tested first, so it wins in the corners where both apply. After the 2
    // pixels of grout comes 1 light pixel, and the last 2 of the tile's 32 are dark.
    const float bevel = (s > 0.93f || t > 0.93f) ? -0.1f : (s < 0.1f || t < 0.1f) ? 0.06f : 0;
    return Scale(colour, tone + bevel + 0.04f * Fbm(u, v, 8, 2, seed + 1));
  });
  return c;
}

Canvas Crazy() {  // crazy paving: irregular flat stones in mortar
  Canvas c(128, 128);
  c.Fill([](float u, float v, int, int) {
    const Cell cell = Cells(u, v, 6, 201);
    if (cell.f2 - cell.f1 < 0.07f) return Rgb(150, 146, 138);
    const float h = Hash(cell.id, 1, 202);
    const Col stone = h < 0.33f ? Rgb(214, 200, 176) : h < 0.66f ? Rgb(196, 192, 186) : Rgb(222, 186, 160);
    return Scale(stone, 0.88f + 0.1f * Fbm(u, v, 16, 2, 203));
  });
  return c;
}

Canvas PathBase() {  // underside and sides of raised paths: concrete with formwork lines
  Canvas c(128, 128);
  c.Fill([](float u, float v, int, int) {
    float k = 0.82f + 0.12f * Fbm(u, v, 8, 4, 211);
    if (v * 4 - std::floor(v * 4) < 0.03f) k -= 0.15f;
    return Scale(Rgb(190, 188, 182), k);
  });
  return c;
}

// ---- colour-keyed structures ------------------------------------------------------------------

Col Wood(int x, int y, int seed, bool alongX) {
  // The noise is looked up by canvas position, not by beam, so pieces with the same seed and
  // direction join without a seam.
  const float g = alongX ? Noise(x / 128.0f, y / 128.0f * 0.25f, 16, seed) : Noise(x / 128.0f * 0.25f, y / 128.0f, 16, seed);
  return Scale(Rgb(232, 214, 186), 0.8f + 0.2f * g);
}

// Paints beams into a clear canvas; beams are wood-grained and shaded at their edges.
struct Framer {
  // Later calls paint over earlier ones, so the order of the Beam, Post and Rail calls decides
  // what lies in front.
  Canvas c;
  int seed;
  Framer(int w, int h, int s) : c(w, h, kClear), seed(s) {}
  void Beam(float x0, float y0, float x1, float y1, float width) {
    const bool alongX = std::abs(x1 - x0) >= std::abs(y1 - y0);
    // The line goes into a scratch canvas that serves as a mask: only its alpha is read, so the
    // white never reaches the picture. A beam end beyond the canvas wraps round to the opposite
    // side, as Line does.
    Canvas tmp(c.w, c.h, kClear);
    tmp.Line(x0, y0, x1, y1, width, Rgb(255, 255, 255));
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        if (tmp.at(x, y).a > 0.5f) c.at(x, y) = Wood(x, y, seed, alongX);
  }
  void Post(int x0, int x1) {
    for (int y = 0; y < c.h; ++y)
      for (int x = x0; x < x1; ++x) {
        const float edge = (x == x0 || x == x1 - 1) ? 0.8f : 1.0f;
        c.at(x, y) = Scale(Wood(x, y, seed, false), edge);
      }
  }
  void Rail(int y0, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < c.w; ++x) {
        const float edge = (y == y0 || y == y1 - 1) ? 0.8f : 1.0f;
        c.at(x, y) = Scale(Wood(x, y, seed, true), edge);
      }
  }
};

Canvas TrestleFace(int seed, bool crossBraced, bool heavyTop) {
  Framer f(128, 128, seed);
  if (crossBraced) {
    f.Beam(0, 0, 128, 128, 10);
    f.Beam(128, 0, 0, 128, 10);
  } else {
    f.Beam(0, 128, 128, 0, 10);
    f.Rail(58, 70);
  }
  f.Rail(0, heavyTop ? 16 : 10);
  f.Rail(118, 128);
  // The posts come last and cover the ends of the rails and diagonals. With the face repeated
  // sideways, the two 12-pixel posts join into one of 24.
  f.Post(0, 12);
  f.Post(116, 128);
  return f.c;
}

Canvas Boards(int w, int h, int boards, int seed, bool alongX) {  // planks with clear gaps
  Canvas c(w, h, kClear);
  const int n = alongX ? h : w;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int across = alongX ? y : x;
      // The remainder is taken in integers, so it is exact. With n = 128 and 8 boards each takes
      // 16 pixels: across = 14 gives 112 / 128 = 0.875 and 15 gives 0.94, both gap; 0 and 13 are
      // the darker edges, and 1 to 12 are full wood.
      const float t = float(across * boards % n) / n;
      if (t > 0.86f) continue;
      const float k = (t < 0.06f || t > 0.8f) ? 0.82f : 1.0f;
      // across * boards / n is the board's number, so each board has its own grain.
      c.at(x, y) = Scale(Wood(x, y, seed + across * boards / n, alongX), k);
    }
  return c;
}

Canvas FootFace(int h, int seed) {  // the foot of a box support: sill at v = 0 (image top)
  Framer f(128, h, seed);
  // The sill is h / 8 + 2 rows high, 10 for h = 64, while the braces start at row h / 8, inside
  // it, so no gap shows where they meet.
  f.Rail(0, h / 8 + 2);
  f.Post(0, 12);
  f.Post(116, 128);
  f.Beam(12, float(h) / 8, 64, float(h), 9);
  f.Beam(116, float(h) / 8, 64, float(h), 9);
  f.Rail(h - 8, h);
  return f.c;
}

Canvas MineSide() {
  Framer f(128, 128, 221);
  for (int b = 0; b < 4; ++b) f.Rail(b * 32 + 2, b * 32 + 12);
  f.Beam(10, 128, 118, 0, 8);
  f.Post(0, 10);
  f.Post(59, 69);
  f.Post(118, 128);
  return f.c;
}

Canvas MineMiddle() {
  Framer f(64, 128, 222);
  f.Beam(0, 0, 64, 64, 7);
  f.Beam(64, 0, 0, 64, 7);
  f.Beam(0, 64, 64, 128, 7);
  f.Beam(64, 64, 0, 128, 7);
  f.Post(0, 8);
  f.Post(56, 64);
  return f.c;
}

Canvas MineFlatTri() {  // planks over the triangle (0,0), (1,0), (0,1), a beam on its long side
  Canvas boards = Boards(128, 128, 8, 223, true);
  Canvas c(128, 128, kClear);
  // The boards stop at x + y = 124, and the 8-pixel beam centred on that line hides their stepped
  // ends.
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x)
      if (x + y < 124) c.at(x, y) = boards.at(x, y);
  Framer f(128, 128, 224);
  f.Beam(0, 124, 124, 0, 8);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x)
      if (f.c.at(x, y).a > 0.5f) c.at(x, y) = f.c.at(x, y);
  return c;
}

Canvas ChairSupport() {  // steel lattice post face
  Canvas c(64, 64, kClear);
  const Col steel = Rgb(196, 200, 206);
  c.Rect(0, 0, 8, 64, steel);
  c.Rect(56, 0, 64, 64, steel);
  // The two braces meet at (56, 32) and lie at x = 8 on both the top and the bottom edge, so the
  // zigzag runs on when the face repeats upwards.
  c.Line(8, 0, 56, 32, 5, Scale(steel, 0.9f));
  c.Line(56, 32, 8, 64, 5, Scale(steel, 0.9f));
  c.Rect(0, 30, 64, 34, Scale(steel, 0.85f));
  c.Rect(1, 0, 3, 64, Scale(steel, 1.15f));
  c.Rect(57, 0, 59, 64, Scale(steel, 1.15f));
  return c;
}

Canvas Weave() {  // basket weave: strips over and under, clear between them
  Canvas c(64, 64, kClear);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const int sx = x % 16, sy = y % 16;
      const bool inH = sy >= 2 && sy < 14, inV = sx >= 2 && sx < 14;
      if (!inH && !inV) continue;
      const bool hOnTop = ((x / 16) + (y / 16)) % 2 == 0;
      // A strip shows where it is alone, or where the chequer of 16-pixel cells puts it on top;
      // neighbouring cells swap the order, which gives the over and under.
      const bool horizontal = inH && (!inV || hOnTop);
      const int along = horizontal ? sy : sx;
      // along counts across the strip, 2 to 13, so brightness climbs from 0.75 at one edge to 1 in
      // the middle and falls again.
      const float round = 0.75f + 0.25f * std::sin((along - 2) / 12.0f * kPi);
      c.at(x, y) = Scale(Rgb(226, 206, 164), round);
    }
  return c;
}

// Railings 4 units high, 16 along: the top bar sits in the image's bottom rows (v = 1 is the top
// of the face), posts at both ends and in the middle, gaps clear.
Canvas Railing(Col metal, int handrail, int post, bool midRail, bool lattice, bool tube) {
  Canvas c(128, 32, kClear);
  auto shade = [&](int offset, int width) {
    // Brightness across a bar. A tube 6 pixels wide goes from 0.82 at its first pixel to 1.13 near
    // the middle, which makes it look round; flat bars keep 1.
    if (!tube) return 1.0f;
    const float t = (offset + 0.5f) / width;
    return 0.7f + 0.45f * std::sin(t * kPi);
  };
  for (int y = 32 - handrail; y < 32; ++y) c.Rect(0, y, 128, y + 1, Scale(metal, shade(y - (32 - handrail), handrail)));
  if (midRail) {
    for (int y = 13; y < 13 + std::max(2, handrail / 2); ++y) c.Rect(0, y, 128, y + 1, Scale(metal, 0.9f));
  }
  if (lattice) {
    c.Line(post, 2, 64, 32 - handrail, 3, Scale(metal, 0.85f));
    c.Line(64, 2, 128 - post, 32 - handrail, 3, Scale(metal, 0.85f));
    c.Line(post, 32 - handrail, 64, 2, 3, Scale(metal, 0.85f));
    c.Line(64, 32 - handrail, 128 - post, 2, 3, Scale(metal, 0.85f));
    c.Rect(0, 0, 128, 2, Scale(metal, 0.85f));
  }
  // Half a post stands at each end, so two railings side by side form a whole one. With post = 6
  // the right edge takes shade offsets 0 to 2 and the left edge 3 to 5, which reads as 0 to 5
  // across the seam.
  for (int x = 0; x < post / 2; ++x) {
    c.Rect(x, 0, x + 1, 32, Scale(metal, shade(x + post / 2, post)));
    c.Rect(127 - x, 0, 128 - x, 32, Scale(metal, shade(post / 2 - 1 - x, post)));
  }
  for (int x = 0; x < post; ++x) c.Rect(64 - post / 2 + x, 0, 64 - post / 2 + x + 1, 32, Scale(metal, shade(x, post)));
  return c;
}

Canvas ChairTrack() {  // a steel cable: twisted strands
  Canvas c(64, 64);
  c.Fill([](float u, float v, int, int) {
    const float strand = std::sin((u * 4 + v * 4) * 2 * kPi);
    return Scale(Rgb(180, 184, 190), 0.75f + 0.2f * strand);
  });
  return c;
}

// ---- sky --------------------------------------------------------------------------------------

// The colour of the sky box by height: v = 0 at the top of a side face, 0.5 at the horizon. Sides
// depend on v alone (plus clouds that tile across the face), so that neighbouring faces meet.
Col SkyAt(float v) {
  const Col zenith = Rgb(70, 120, 200), horizon = Rgb(200, 222, 240), ground = Rgb(120, 136, 110);
  // The exponent keeps the zenith colour longer: halfway to the horizon, at v = 0.25, just 0.33 of
  // the horizon colour is mixed in.
  if (v < 0.5f) return Mix(zenith, horizon, std::pow(v / 0.5f, 1.6f));
  // Starts from another colour than the sky ends with, which draws the horizon line, and reaches
  // the ground colour at v = 0.7.
  return Mix(Rgb(170, 186, 170), ground, Clamp01((v - 0.5f) / 0.2f));
}

Canvas SkySide(int seed) {
  Canvas c(256, 256);
  c.Fill([=](float u, float v, int, int) {
    Col sky = SkyAt(v);
    if (v > 0.1f && v < 0.49f) {
      // Half a sine over v = 0.1 to 0.49, 0 at both ends, so clouds fade out before the zenith and
      // the horizon instead of being cut off.
      const float band = std::sin((v - 0.1f) / 0.39f * kPi);
      const float cloud = Clamp01((Fbm(u, v * 0.5f, 4, 5, seed) - 0.52f) * 4.0f) * band;
      sky = Mix(sky, Rgb(246, 246, 250), cloud * 0.85f);
    }
    return sky;
  });
  return c;
}

Canvas SkyTop() {
  Canvas c(256, 256);
  // The colour the side faces start from at v = 0, so the top joins them without a step.
  const Col top = SkyAt(0.0f);
  c.Fill([=](float, float, int, int) { return top; });
  return c;
}

Canvas SkyBottom() {
  Canvas c(256, 256);
  const Col bottom = SkyAt(1.0f);
  c.Fill([=](float u, float v, int, int) { return Scale(bottom, 0.97f + 0.03f * Noise(u, v, 4, 231)); });
  return c;
}

// ---- trees (TGA with alpha; tinted green by their materials) ----------------------------------

enum class TreeShape { Round, Conifer, Poplar };

std::vector<uint8_t> Tree(TreeShape shape, int seed) {
  Canvas c(256, 256, Rgb(200, 210, 190, 0.0f));  // clear texels keep a leaf-like colour for filtering
  // Trunk at the bottom centre.
  const int trunkHalf = shape == TreeShape::Poplar ? 7 : 10;
  for (int y = 150; y < 256; ++y)
    for (int x = 128 - trunkHalf; x < 128 + trunkHalf; ++x) {
      const float k = 0.75f + 0.25f * std::sin((x - 128 + trunkHalf) / float(2 * trunkHalf) * kPi);
      c.at(x, y) = Scale(Rgb(214, 196, 170), k * (0.9f + 0.1f * Noise(x / 256.0f, y / 64.0f, 8, seed)));
    }
  auto inside = [&](float x, float y) {
    // Moves the outline by up to 0.06 of the crown's radius, for a ragged edge; the conifer works
    // in pixels and scales it by 60, at most 3.6.
    const float wobble = 0.12f * (Fbm(x / 256.0f, y / 256.0f, 8, 3, seed + 1) - 0.5f);
    switch (shape) {
      case TreeShape::Round: {
        const float d = std::hypot((x - 128) / 112.0f, (y - 100) / 96.0f);
        return d + wobble < 1.0f;
      }
      case TreeShape::Conifer: {
        if (y < 6 || y > 214) return false;
        // Each tier is 52 rows, and four make up the 208 rows of the crown. The width factor
        // swells from 0.75 to 1 within a tier and then steps back: the half width is almost 50
        // just above y = 110 and 37.5 at y = 110.
        const float tier = std::fmod((y - 6) / 52.0f, 1.0f);  // layered skirts
        const float half = (y - 6) / 208.0f * 100.0f * (0.75f + 0.25f * tier);
        return std::abs(x - 128) + wobble * 60 < half;
      }
      case TreeShape::Poplar: {
        const float d = std::hypot((x - 128) / 60.0f, (y - 112) / 108.0f);
        return d + wobble < 1.0f;
      }
    }
    return false;
  };
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      if (!inside(x + 0.5f, y + 0.5f)) continue;
      const Cell leaf = Cells(x / 256.0f, y / 256.0f, 24, seed + 2);
      const float clump = 0.8f + 0.2f * (1.0f - leaf.f1);
      // Light from the upper left: up to a quarter is lost towards the right and 0.15 towards the
      // bottom.
      const float light = 1.0f - 0.25f * Clamp01((x - 60.0f) / 200.0f) - 0.15f * Clamp01(y / 256.0f);
      const float speck = Hash(x, y, seed + 3) > 0.92f ? -0.15f : 0.0f;
      c.at(x, y) = Scale(Rgb(226, 236, 220), clump * light + speck);
    }
  // Gaps in the foliage let the sky through.
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      Col& p = c.at(x, y);
      // Rows from 150 down are left alone, as the trunk is there and would get holes. Only alpha
      // is cleared; the leaf colour stays, so filtering across a gap brings in no dark fringe.
      if (p.a > 0.5f && y < 150 && Fbm(x / 256.0f, y / 256.0f, 16, 2, seed + 4) > 0.74f) p.a = 0.0f;
    }
  const std::vector<uint8_t> px = c.Bgra();
  return plat::gfx::EncodeTga(px.data(), 256, 256, plat::gfx::TgaOptions{32, true, false});
}

// ---- bitmaps ----------------------------------------------------------------------------------

Canvas Chequer() {  // 198: a 2 x 2 chequer of 16 x 16 squares
  Canvas c(32, 32);
  c.Fill([](float, float, int x, int y) { return ((x / 16) + (y / 16)) % 2 ? Rgb(0, 0, 0) : Rgb(255, 255, 255); });
  return c;
}

Canvas RippledWater() {  // 208
  Canvas c(32, 32);
  c.Fill([](float u, float v, int, int) {
    const float r = std::sin((u + 0.5f * v) * 3 * 2 * kPi + 2 * std::sin(v * 2 * kPi)) * 0.5f + 0.5f;
    // Rounding to sevenths leaves at most 8 shades, which fit the palette of Bmp8 exactly and give
    // the ripples hard bands.
    return Mix(Rgb(40, 90, 170), Rgb(120, 180, 240), std::round(r * 7) / 7);
  });
  return c;
}

Canvas GreyStripes() {  // 209
  Canvas c(32, 32);
  c.Fill([](float, float, int, int y) { return (y % 8) < 2 ? Rgb(190, 190, 190) : Rgb(64, 64, 64); });
  return c;
}

// 210 and 211: a lamp housing with two lamps. The lit lamp's colour also fills a small tab in the
// top-left corner, which is all of the image that a lamp face shows when it maps one repeat per
// 16 world units.
Canvas SignalLamp(bool green) {
  Canvas c(32, 32, Rgb(28, 28, 30));
  c.Rect(3, 1, 29, 31, Rgb(52, 52, 56));
  const Col red = green ? Rgb(80, 24, 24) : Rgb(255, 40, 30);
  const Col grn = green ? Rgb(40, 255, 70) : Rgb(20, 70, 30);
  c.Disc(16, 9, 7, Rgb(20, 20, 20));
  c.Disc(16, 23, 7, Rgb(20, 20, 20));
  c.Disc(16, 9, 5.5f, grn);
  c.Disc(16, 23, 5.5f, red);
  const Col lit = green ? grn : red;
  // The glint sits 1.5 pixels up and left of the lit lamp's centre: y = 7.5 against 9 for green,
  // 21.5 against 23 for red.
  c.Disc(green ? 14.5f : 14.5f, green ? 7.5f : 21.5f, 1.6f, Mix(lit, Rgb(255, 255, 255), 0.6f));
  // Drawn last, since the housing starts at (3, 1) and would otherwise cover part of the tab.
  c.Rect(0, 0, 4, 8, lit);
  return c;
}

Canvas FenceBars() {  // 212: white bars on black (black is keyed out)
  Canvas c(64, 16, Rgb(0, 0, 0));
  for (int x = 0; x < 64; x += 8) c.Rect(x, 0, x + 3, 16, Rgb(240, 240, 240));
  c.Rect(0, 0, 64, 2, Rgb(240, 240, 240));
  return c;
}

Canvas DeckPlates() {  // 213: dark plates with bolt rings
  Canvas c(64, 64);
  c.Fill([](float, float, int x, int y) {
    const int px = x % 32, py = y % 32;
    if (px == 0 || py == 0) return Rgb(30, 30, 32);
    if (px == 1 || py == 1) return Rgb(96, 96, 100);
    return Rgb(66, 67, 70);
  });
  for (int py = 0; py < 64; py += 32)
    for (int px = 0; px < 64; px += 32)
      for (auto [bx, by] : {std::pair{5, 5}, std::pair{27, 5}, std::pair{5, 27}, std::pair{27, 27}}) {
        c.Ring(px + bx + 0.5f, py + by + 0.5f, 1.5f, 3.0f, Rgb(140, 140, 146));
        c.Disc(px + bx + 0.5f, py + by + 0.5f, 1.2f, Rgb(44, 44, 48));
      }
  return c;
}

Canvas WalkwayStripes() {  // 214: white vertical stripes (tinted by the support colour)
  Canvas c(64, 32);
  c.Fill([](float, float, int x, int) { return (x % 8) < 4 ? Rgb(250, 250, 250) : Rgb(196, 196, 196); });
  return c;
}

// ---- cursors (32 x 32 BMP data, black is keyed out) -------------------------------------------

// ---- the program's toolbar buttons and icon ------------------------------------------------------

// Bitmap 128: the four 16 x 15 toolbar buttons side by side (Open, Play, Stop, Close view) on the
// button-face grey that the toolbar shows through.
Canvas ToolBarButtons() {
  const Col face = Rgb(192, 192, 192), dark = Rgb(40, 40, 40);
  Canvas c(64, 15, face);
  // Open: a yellow folder with its flap lifted.
  c.Rect(1, 4, 12, 13, dark);
  c.Rect(2, 5, 11, 12, Rgb(240, 200, 60));
  c.Rect(1, 3, 6, 4, dark);
  c.Line(4.0f, 12.0f, 8.0f, 7.5f, 1.0f, dark);
  c.Line(8.0f, 7.5f, 15.0f, 7.5f, 1.0f, dark);
  c.Line(15.0f, 7.5f, 11.5f, 12.0f, 1.0f, dark);
  c.Line(10.0f, 2.0f, 13.0f, 1.0f, 1.0f, dark);
  c.Line(13.0f, 1.0f, 14.5f, 3.0f, 1.0f, dark);
  // Play: a green triangle pointing right.
  for (int y = 2; y <= 12; ++y) {
    // Row 7 holds the tip: half = 5 gives 1 + 2 * 5 = 11 pixels, while rows 2 and 12 give half = 0
    // and a single pixel.
    const int half = 5 - std::abs(y - 7);
    c.Rect(16 + 4, y, 16 + 5 + 2 * half, y + 1, Rgb(30, 150, 40));
  }
  // Stop: a red square.
  c.Rect(32 + 3, 3, 32 + 13, 13, dark);
  c.Rect(32 + 4, 4, 32 + 12, 12, Rgb(200, 30, 30));
  // Close view: a window with a cross.
  c.Rect(48 + 1, 1, 48 + 15, 14, dark);
  c.Rect(48 + 2, 4, 48 + 14, 13, Rgb(250, 250, 250));
  c.Rect(48 + 2, 2, 48 + 14, 3, Rgb(20, 60, 160));
  c.Line(48 + 5.0f, 6.0f, 48 + 11.0f, 11.5f, 1.5f, Rgb(200, 30, 30));
  c.Line(48 + 11.0f, 6.0f, 48 + 5.0f, 11.5f, 1.5f, Rgb(200, 30, 30));
  return c;
}

// Icon 128: a coaster's loop against the sky, 32 x 32.
Canvas ProgramIcon() {
  Canvas c(32, 32, Rgb(90, 160, 230));
  c.Fill([](float, float v, int, int) { return Mix(Rgb(120, 185, 245), Rgb(60, 120, 210), v); });
  c.Rect(0, 25, 32, 32, Rgb(70, 150, 60));
  // The ring's lowest point is at y = 14 + 10 = 24, where the two track pieces below end, so loop
  // and track join.
  c.Ring(16.0f, 14.0f, 7.0f, 10.0f, Rgb(210, 40, 40));
  c.Line(1.0f, 27.0f, 12.0f, 24.0f, 2.5f, Rgb(210, 40, 40));
  c.Line(20.0f, 24.0f, 31.0f, 27.0f, 2.5f, Rgb(210, 40, 40));
  for (float x = 8.0f; x <= 24.0f; x += 8.0f) c.Line(x, 24.0f, x, 30.0f, 1.5f, Rgb(230, 230, 230));
  return c;
}

std::vector<uint8_t> CursorBmp(const Canvas& c) {
  const std::vector<uint8_t> px = c.Bgra();
  // The pixels still hold 4 bytes each, hence the row stride of w * 4 although the file has 24
  // bits a pixel.
  return plat::gfx::EncodeBmp24(px.data(), uint32_t(c.w), uint32_t(c.h), size_t(c.w) * 4);
}

// Draws a shaft from the fixed middle (16, 16) to the tip (x0, y0). (dx, dy) must be a unit vector
// pointing outwards, as the head's size is measured along it.
void Arrow(Canvas& c, float x0, float y0, float dx, float dy, const Col& col, float w) {
  c.Line(16, 16, x0, y0, w, col);
  const float px = -dy, py = dx;  // perpendicular
  // The head is a fan of lines from the tip to a base 5 pixels behind it. For tip (16, 2) and
  // direction (0, -1) the base runs from (11, 7) to (21, 7); steps of 0.25 leave no gaps.
  for (float t = 0; t <= 5.0f; t += 0.25f) {
    c.Line(x0, y0, x0 - dx * 5 + px * t, y0 - dy * 5 + py * t, w * 0.8f, col);
    c.Line(x0, y0, x0 - dx * 5 - px * t, y0 - dy * 5 - py * t, w * 0.8f, col);
  }
}

Canvas CursorMove() {  // lrud: a four-way arrow
  Canvas c(32, 32, Rgb(0, 0, 0));
  const Col outline = Rgb(48, 48, 48), fill = Rgb(250, 250, 250);
  // All four arms are outlined before any is filled; done arm by arm, a later outline would cut
  // through the fill in the middle. The outline is dark grey because pure black would be keyed
  // out.
  for (int pass = 0; pass < 2; ++pass) {
    const float w = pass == 0 ? 5.0f : 2.5f;
    const Col col = pass == 0 ? outline : fill;
    Arrow(c, 16, 2, 0, -1, col, w);
    Arrow(c, 16, 30, 0, 1, col, w);
    Arrow(c, 2, 16, -1, 0, col, w);
    Arrow(c, 30, 16, 1, 0, col, w);
  }
  return c;
}

Canvas CursorRoll() {  // roll: a circular arrow
  Canvas c(32, 32, Rgb(0, 0, 0));
  const Col outline = Rgb(48, 48, 48), fill = Rgb(250, 250, 250);
  for (int pass = 0; pass < 2; ++pass) {
    const float w = pass == 0 ? 5.0f : 2.5f;
    const Col col = pass == 0 ? outline : fill;
    // The arc runs from 0.6 to about 6 radians and leaves an opening beside the arrowhead.
    // Segments span 0.06 at steps of 0.05, so each overlaps the next.
    for (float a = 0.6f; a < 2 * kPi - 0.3f; a += 0.05f) {
      c.Line(16 + 10 * std::cos(a), 16 + 10 * std::sin(a), 16 + 10 * std::cos(a + 0.06f), 16 + 10 * std::sin(a + 0.06f), w, col);
    }
    const float ax = 16 + 10 * std::cos(0.6f), ay = 16 + 10 * std::sin(0.6f);
    // A fan again: from an apex 5 pixels above the arc's start to a base 2 below it, 5 to each
    // side, so the arrow points up the image.
    for (float t = -5; t <= 5; t += 0.25f) c.Line(ax, ay - 5, ax + t, ay + 2, w * 0.6f, col);
  }
  return c;
}

}  // namespace

// Builds the images one after another and returns them in call order. The bool is true for the
// numbered bitmaps and false for the names with an extension.
std::vector<ArtFile> MakeAllArt() {
  std::vector<ArtFile> out;
  auto dds = [&](const char* name, const Canvas& c, bool keyed, bool mips = true) {
    // keyed has to be true for a canvas with clear parts, as its gaps become transparent black
    // only then.
    out.push_back({std::string(name) + ".dds", false, Dds(c, keyed, mips)});
  };
  // Ground.
  dds("grass", Grass(), false);
  dds("clumps", Clumps(), false);
  dds("rocks", Rocks(), false);
  dds("sand", Sand(), false);
  dds("dirt", Dirt(), false);
  dds("mars", Mars(), false);
  dds("ice", Ice(), false);
  dds("logroof", LogRoof(), false);
  dds("rooftile", RoofTile(), false);
  dds("water", Water(), false);
  // Walls, cliffs and roofs.
  dds("bricks", Bricks(Rgb(236, 228, 222), Rgb(170, 168, 164), 8, 241), false);
  dds("rockedge", RockEdge(), false);
  dds("ironedge", MetalPanels(Rgb(196, 200, 204), 2, 2, 242, false), false);
  dds("ironroof", MetalPanels(Rgb(176, 182, 188), 1, 4, 243, false), false);
  dds("corrugated", Corrugated(), false);
  dds("rusty", Rusty(), false);
  dds("woodedge", WoodPlanks(6, 244, Rgb(236, 220, 196)), false);
  dds("edge", Edge(), false);
  dds("iceedge", IceEdge(), false);
  dds("r2stone", Stone(245), false);
  dds("station", StationWall(), false);
  // Paths.
  dds("queueblue", Queue(Rgb(70, 110, 200)), false);
  dds("queuered", Queue(Rgb(196, 60, 52)), false);
  dds("queueyellow", Queue(Rgb(226, 196, 60)), false);
  dds("queuegreen", Queue(Rgb(70, 156, 76)), false);
  dds("tarmac", Tarmac(), false);
  dds("dirtpath", DirtPath(), false);
  dds("tilebrown", Tiles(Rgb(160, 110, 72), 251), false);
  dds("tileblue", Tiles(Rgb(84, 120, 190), 252), false);
  dds("tilered", Tiles(Rgb(186, 76, 64), 253), false);
  dds("tilegreen", Tiles(Rgb(80, 150, 90), 254), false);
  dds("crazy", Crazy(), false);
  dds("pathbase", PathBase(), false);
  dds("pathrail", Railing(Rgb(236, 232, 224), 5, 6, true, false, false), true);
  dds("skinnyrail", Railing(Rgb(210, 214, 220), 3, 3, false, false, false), true);
  dds("steelrail", Railing(Rgb(200, 206, 214), 6, 6, true, false, true), true);
  dds("towerrail", Railing(Rgb(214, 210, 200), 5, 5, false, true, false), true);
  // Support structures.
  dds("chairsupport", ChairSupport(), true);
  dds("VWoodSupport", TrestleFace(261, true, false), true);
  dds("SWoodSupport", TrestleFace(262, false, false), true);
  dds("BWoodSupport", TrestleFace(263, true, true), true);
  dds("HWoodSupport", Boards(128, 128, 8, 264, true), true);
  dds("TWoodSupport", Boards(128, 128, 8, 265, false), true);
  dds("TFWoodSupport", Boards(128, 128, 8, 266, true), true);
  dds("BSWoodSupport", FootFace(64, 267), true);
  dds("BBWoodSupport", FootFace(64, 268), true);
  dds("FSWoodSupport", FootFace(128, 269), true);
  dds("FBWoodSupport", FootFace(128, 270), true);
  dds("MineSide", MineSide(), true);
  dds("MineFlat", Boards(128, 64, 4, 271, true), true);
  dds("MineMiddle", MineMiddle(), true);
  dds("MineFlatTri", MineFlatTri(), true);
  dds("ChairTrack", ChairTrack(), false);
  dds("weave", Weave(), true);
  // The sky box: one level each, as the sky is always drawn with one.
  dds("skyboxtop", SkyTop(), false, false);
  dds("skyboxbottom", SkyBottom(), false, false);
  dds("skyboxfront", SkySide(281), false, false);
  dds("skyboxback", SkySide(282), false, false);
  dds("skyboxleft", SkySide(283), false, false);
  dds("skyboxright", SkySide(284), false, false);
  // Trees.
  out.push_back({"Tree02S.tga", false, Tree(TreeShape::Round, 291)});
  out.push_back({"Tree35S.tga", false, Tree(TreeShape::Conifer, 292)});
  out.push_back({"Tree01S.tga", false, Tree(TreeShape::Poplar, 293)});
  // Numbered 8-bit bitmaps.
  out.push_back({"198", true, Bmp8(Chequer())});
  out.push_back({"208", true, Bmp8(RippledWater())});
  out.push_back({"209", true, Bmp8(GreyStripes())});
  out.push_back({"210", true, Bmp8(SignalLamp(false))});
  out.push_back({"211", true, Bmp8(SignalLamp(true))});
  // Bmp8 calls Bgra without keying, so the black ground of this one stays exactly 0 and is not
  // lifted to 12.
  out.push_back({"212", true, Bmp8(FenceBars())});
  out.push_back({"213", true, Bmp8(DeckPlates())});
  out.push_back({"214", true, Bmp8(WalkwayStripes())});
  // Cursor images: bitmap data under names ending in ".jpg", recognised by content.
  out.push_back({"lrud.jpg", false, CursorBmp(CursorMove())});
  out.push_back({"roll.jpg", false, CursorBmp(CursorRoll())});
  // The main window's toolbar buttons and the program's icon.
  out.push_back({"128", true, Bmp8(ToolBarButtons())});
  out.push_back({"icon128.bmp", false, CursorBmp(ProgramIcon())});
  return out;
}

}  // namespace art
