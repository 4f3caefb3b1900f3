// Rasterising single characters of a font into an 8-bit coverage bitmap: what the texture font
// needs of a text renderer. The implementation (FreeType with fontconfig) lives with the GL layer
// and installs itself when a Direct3D object is made; tests may install their own.
#pragma once

#include <cstdint>
#include <memory>

namespace plat::gfx {

class GlyphRasterizer {
 public:
  virtual ~GlyphRasterizer() = default;
  // The cell of one character: its advance and the font's line height, both in pixels. The
  // height is the same for every character.
  virtual int Advance(char c) = 0;
  virtual int CellHeight() const = 0;
  // Draws the character opaque with its cell's top left at (x, y): the cell is cleared to 0, then
  // the glyph's coverage (0 to 255) is combined in with max(). Every write is clipped to the
  // bitmap of width × height bytes, `pitch` bytes a row.
  virtual void Draw(char c, uint8_t* bitmap, int pitch, int width, int height, int x, int y) = 0;
};

// Opens a rasteriser for the face name (a family such as "Arial", matched to an installed font),
// an em height in pixels, and the bold and italic styles. Null when the face cannot be had.
using GlyphRasterizerFactory = std::unique_ptr<GlyphRasterizer> (*)(const char* face, int pixelHeight,
                                                                    bool bold, bool italic);

// Sets the factory that OpenGlyphRasterizer uses (null: none).
void SetGlyphRasterizerFactory(GlyphRasterizerFactory factory);
GlyphRasterizerFactory GetGlyphRasterizerFactory();
// Null when no factory is installed or it cannot open the face.
std::unique_ptr<GlyphRasterizer> OpenGlyphRasterizer(const char* face, int pixelHeight, bool bold,
                                                     bool italic);

}  // namespace plat::gfx
