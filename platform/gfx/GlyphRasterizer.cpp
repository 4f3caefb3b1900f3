/*
 * Keeps one process-wide factory pointer and opens glyph rasterisers through it.
 */
#include "platform/gfx/GlyphRasterizer.h"

namespace plat::gfx {

namespace {
GlyphRasterizerFactory g_factory = nullptr;
}

void SetGlyphRasterizerFactory(GlyphRasterizerFactory factory) { g_factory = factory; }

GlyphRasterizerFactory GetGlyphRasterizerFactory() { return g_factory; }

std::unique_ptr<GlyphRasterizer> OpenGlyphRasterizer(const char* face, int pixelHeight, bool bold,
                                                     bool italic) {
  // A null face or a height of 0 or less is answered here, without calling the factory.
  if (!g_factory || !face || pixelHeight <= 0) return nullptr;
  return g_factory(face, pixelHeight, bold, italic);
}

}  // namespace plat::gfx
