// The glyph rasteriser on FreeType, with the font file chosen by fontconfig.
#pragma once

#include <memory>
#include <string>

#include "platform/gfx/GlyphRasterizer.h"

namespace plat::gfx {

// Makes OpenGlyphRasterizer use FreeType and fontconfig. Called when a Direct3D object is made.
void InstallFreeTypeRasterizer();

// The font file fontconfig picks for the family and styles; empty when it finds none.
std::string MatchFontFile(const char* family, bool bold, bool italic, int* faceIndex = nullptr);

// A rasteriser for a font file (face index within it); null when FreeType cannot open it.
// `embolden` and `oblique` synthesise the styles the file itself lacks.
std::unique_ptr<GlyphRasterizer> OpenFreeTypeRasterizer(const std::string& file, int faceIndex,
                                                        int pixelHeight, bool embolden,
                                                        bool oblique);

}  // namespace plat::gfx
