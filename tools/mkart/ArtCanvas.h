// Drawing helpers of the art generator: a float RGBA canvas, tileable noise and cells.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace art {

struct Col {
  float r = 0, g = 0, b = 0, a = 1;
};

Col Rgb(int r, int g, int b, float a = 1.0f);
Col Mix(const Col& a, const Col& b, float t);
Col Scale(const Col& c, float k);  // colour times k, alpha kept
inline constexpr Col kClear{0, 0, 0, 0};

struct Canvas {
  int w = 0, h = 0;
  std::vector<Col> px;
  Canvas(int width, int height, Col fill = Rgb(0, 0, 0));
  Col& at(int x, int y);              // wraps around, so shapes tile
  const Col& at(int x, int y) const;
  // Calls f(u, v, x, y) for every pixel, u and v from 0 to 1 across the canvas.
  void Fill(const std::function<Col(float u, float v, int x, int y)>& f);
  void Rect(int x0, int y0, int x1, int y1, const Col& c);  // [x0, x1) x [y0, y1), wrapping
  void Disc(float cx, float cy, float radius, const Col& c);
  void Ring(float cx, float cy, float r0, float r1, const Col& c);
  // A thick segment from (x0, y0) to (x1, y1).
  void Line(float x0, float y0, float x1, float y1, float width, const Col& c);
  // BGRA8, top row first; colours clamped to 0..255. With `keyed`, alpha below one half becomes
  // transparent black and every opaque texel keeps at least a little light so that it never
  // equals the colour key.
  std::vector<uint8_t> Bgra(bool keyed = false) const;
};

float Hash(int x, int y, int seed);
// Value noise that tiles over the unit square with `period` lattice cells per side.
float Noise(float u, float v, int period, int seed);
// Sum of octaves, starting at `period` cells and doubling; result 0..1.
float Fbm(float u, float v, int period, int octaves, int seed);

struct Cell {
  float f1, f2;  // distances (in cell units) to the nearest and second nearest feature points
  int id;        // identifies the nearest cell
};
// Tileable cellular noise with `cells` cells per side.
Cell Cells(float u, float v, int cells, int seed);

}  // namespace art
