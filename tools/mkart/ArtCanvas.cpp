/*
 * Holds an image as float colours and draws hard-edged shapes into it, testing coverage at pixel
 * centres. Drawing goes through at(), which wraps, so a shape that leaves one edge comes back at
 * the opposite one. The noise functions build on Hash and take their lattice modulo the period,
 * which makes them repeat over the unit square. Colours may exceed 0..1 until Bgra rounds and
 * clamps them.
 */
#include "ArtCanvas.h"

#include <algorithm>
#include <cmath>

namespace art {

Col Rgb(int r, int g, int b, float a) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }

Col Mix(const Col& a, const Col& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Col Scale(const Col& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

Canvas::Canvas(int width, int height, Col fill) : w(width), h(height), px(size_t(width) * height, fill) {}

Col& Canvas::at(int x, int y) {
  // % keeps the sign of its left side, so the second step is needed: with w = 128, x = -1 gives
  // -1, then 127.
  x = ((x % w) + w) % w;
  y = ((y % h) + h) % h;
  return px[size_t(y) * w + x];
}

const Col& Canvas::at(int x, int y) const { return const_cast<Canvas*>(this)->at(x, y); }

void Canvas::Fill(const std::function<Col(float, float, int, int)>& f) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) at(x, y) = f((x + 0.5f) / w, (y + 0.5f) / h, x, y);
}

void Canvas::Rect(int x0, int y0, int x1, int y1, const Col& c) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) at(x, y) = c;
}

// An inner radius of -1 lies below any distance, so the centre is filled too.
void Canvas::Disc(float cx, float cy, float radius, const Col& c) { Ring(cx, cy, -1, radius, c); }

void Canvas::Ring(float cx, float cy, float r0, float r1, const Col& c) {
  for (int y = int(std::floor(cy - r1)); y <= int(std::ceil(cy + r1)); ++y)
    for (int x = int(std::floor(cx - r1)); x <= int(std::ceil(cx + r1)); ++x) {
      const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      if (d <= r1 && d >= r0) at(x, y) = c;
    }
}

void Canvas::Line(float x0, float y0, float x1, float y1, float width, const Col& c) {
  const float dx = x1 - x0, dy = y1 - y0;
  // The lower limit keeps a zero-length segment from dividing by zero; it draws a round dot of
  // diameter width.
  const float len2 = std::max(dx * dx + dy * dy, 1e-6f);
  const int minX = int(std::floor(std::min(x0, x1) - width)), maxX = int(std::ceil(std::max(x0, x1) + width));
  const int minY = int(std::floor(std::min(y0, y1) - width)), maxY = int(std::ceil(std::max(y0, y1) + width));
  for (int y = minY; y <= maxY; ++y)
    for (int x = minX; x <= maxX; ++x) {
      const float px0 = x + 0.5f - x0, py0 = y + 0.5f - y0;
      // Clamping t to the segment makes pixels beyond an end measure to that end, which rounds the
      // caps.
      const float t = std::clamp((px0 * dx + py0 * dy) / len2, 0.0f, 1.0f);
      const float d = std::hypot(px0 - t * dx, py0 - t * dy);
      if (d <= width / 2) at(x, y) = c;
    }
}

std::vector<uint8_t> Canvas::Bgra(bool keyed) const {
  std::vector<uint8_t> out(px.size() * 4);
  auto q = [](float v) { return uint8_t(std::clamp(int(std::lround(v * 255.0f)), 0, 255)); };
  for (size_t i = 0; i < px.size(); ++i) {
    const Col& c = px[i];
    uint8_t* d = &out[i * 4];
    if (keyed && c.a < 0.5f) {
      d[0] = d[1] = d[2] = d[3] = 0;
      continue;
    }
    d[0] = q(c.b);
    d[1] = q(c.g);
    d[2] = q(c.r);
    d[3] = keyed ? 255 : q(c.a);
    if (keyed) {
      for (int k = 0; k < 3; ++k) d[k] = std::max<uint8_t>(d[k], 12);
    }
  }
  return out;
}

float Hash(int x, int y, int seed) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  // 24 bits fit a float exactly, so the result stays below 1.
  return (h & 0xFFFFFF) / float(0x1000000);
}

float Noise(float u, float v, int period, int seed) {
  const float x = u * period, y = v * period;
  const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  const float fx = x - x0, fy = y - y0;
  auto lattice = [&](int i, int j) {
    return Hash(((i % period) + period) % period, ((j % period) + period) % period, seed);
  };
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float a = lattice(x0, y0), b = lattice(x0 + 1, y0);
  const float c = lattice(x0, y0 + 1), d = lattice(x0 + 1, y0 + 1);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

float Fbm(float u, float v, int period, int octaves, int seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    // Whole-number periods keep each octave tileable: period 8 with 4 octaves gives 8, 16, 32 and
    // 64 cells weighted 0.5 to 0.0625, and norm = 0.9375 brings the sum back to 0..1. At least one
    // octave is needed, or norm is 0.
    sum += amp * Noise(u, v, period << i, seed + 31 * i);
    norm += amp;
    amp *= 0.5f;
  }
  return sum / norm;
}

Cell Cells(float u, float v, int cells, int seed) {
  const float x = u * cells, y = v * cells;
  const int cx = int(std::floor(x)), cy = int(std::floor(y));
  Cell best{1e9f, 1e9f, 0};
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i) {
      const int gx = cx + i, gy = cy + j;
      const int wx = ((gx % cells) + cells) % cells, wy = ((gy % cells) + cells) % cells;
      // The hash takes the wrapped cell but the position the unwrapped one, so distances across
      // the edge stay right while the pattern repeats.
      const float fx = gx + 0.15f + 0.7f * Hash(wx, wy, seed);
      const float fy = gy + 0.15f + 0.7f * Hash(wx, wy, seed + 7);
      const float d = std::hypot(x - fx, y - fy);
      if (d < best.f1) {
        // The old nearest point becomes the second nearest.
        best.f2 = best.f1;
        best.f1 = d;
        best.id = wy * cells + wx;
      } else if (d < best.f2) {
        best.f2 = d;
      }
    }
  return best;
}

}  // namespace art
