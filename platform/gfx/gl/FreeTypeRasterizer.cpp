/*
 * Turns a font family and style into a glyph rasteriser that writes 8-bit coverage into a caller's
 * bitmap. The installed factory asks fontconfig for the closest font file, checks which styles
 * that file really has, and opens it with FreeType, synthesising the rest. Measuring and drawing
 * both go through Load, so synthetic styles affect widths and ink alike. Each rasteriser has its
 * own FreeType library and face, and each load replaces the face's single glyph slot.
 */
#include "platform/gfx/gl/FreeTypeRasterizer.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>

namespace plat::gfx {

namespace {

class FreeTypeRasterizer final : public GlyphRasterizer {
 public:
  // Takes ownership of both handles. The face must already have its pixel size, because the
  // metrics are read here.
  FreeTypeRasterizer(FT_Library library, FT_Face face, bool embolden, bool oblique)
      : library_(library), face_(face), embolden_(embolden), oblique_(oblique) {
    const FT_Size_Metrics& m = face_->size->metrics;
    // FreeType metrics are in 1/64 pixel, so adding 32 and shifting by 6 rounds to the nearest
    // pixel: 745 gives 12. With a descender of -210, the cell height is 12 + 3 = 15.
    ascender_ = int((m.ascender + 32) >> 6);
    // The line height is ascender plus descender (the descender is negative in FreeType).
    cellHeight_ = ascender_ + int((-m.descender + 32) >> 6);
  }
  ~FreeTypeRasterizer() override {
    // The face goes first, because FT_Done_FreeType also destroys the faces the library still
    // holds.
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }

  int Advance(char c) override {
    if (!Load(c)) return 0;
    return int((face_->glyph->advance.x + 32) >> 6);
  }

  int CellHeight() const override { return cellHeight_; }

  void Draw(char c, uint8_t* bitmap, int pitch, int width, int height, int x, int y) override {
    const int advance = Advance(c);
    // The cell is drawn opaque: clear it first, clipped to the bitmap.
    for (int row = std::max(y, 0); row < std::min(y + cellHeight_, height); ++row)
      for (int col = std::max(x, 0); col < std::min(x + advance, width); ++col)
        bitmap[size_t(row) * size_t(pitch) + size_t(col)] = 0;
    if (!Load(c) || FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL) != 0) return;
    const FT_Bitmap& glyph = face_->glyph->bitmap;
    // An embedded bitmap strike can stay in another format, such as one bit per pixel, which the
    // byte copy below cannot read. The cell is then left cleared.
    if (glyph.pixel_mode != FT_PIXEL_MODE_GRAY) return;
    const int left = x + face_->glyph->bitmap_left;
    // bitmap_top counts upwards from the baseline, which lies `ascender_` rows below y. With y 10,
    // ascender 12 and bitmap_top 9, the glyph starts at row 13.
    const int top = y + ascender_ - face_->glyph->bitmap_top;
    for (int gy = 0; gy < int(glyph.rows); ++gy) {
      const int row = top + gy;
      if (row < 0 || row >= height) continue;
      const uint8_t* src = glyph.buffer + gy * glyph.pitch;
      for (int gx = 0; gx < int(glyph.width); ++gx) {
        const int col = left + gx;
        if (col < 0 || col >= width) continue;
        uint8_t& dst = bitmap[size_t(row) * size_t(pitch) + size_t(col)];
        // Ink may overhang the cleared cell, so the larger value is kept and a neighbour's pixels
        // are not darkened.
        dst = std::max(dst, src[gx]);
      }
    }
  }

 private:
  bool Load(char c) {
    // The cast keeps bytes above 127 positive: 0xE9 looks up code 233. A character the font lacks
    // gets index 0 and loads the font's missing-glyph shape instead of failing.
    const FT_UInt index = FT_Get_Char_Index(face_, FT_ULong(static_cast<unsigned char>(c)));
    if (FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT) != 0) return false;
    if (embolden_) FT_GlyphSlot_Embolden(face_->glyph);
    if (oblique_) FT_GlyphSlot_Oblique(face_->glyph);
    return true;
  }

  FT_Library library_;
  FT_Face face_;
  bool embolden_, oblique_;
  int ascender_ = 0;
  int cellHeight_ = 0;
};

std::unique_ptr<GlyphRasterizer> OpenByFamily(const char* family, int pixelHeight, bool bold,
                                              bool italic) {
  int index = 0;
  const std::string file = MatchFontFile(family, bold, italic, &index);
  if (file.empty()) return nullptr;
  // Synthesise what the matched file lacks: fontconfig may give the regular face of a family
  // that has no bold or italic one.
  bool fileBold = false, fileItalic = false;
  {
    FcPattern* pattern = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file.c_str()), index,
                                         nullptr, nullptr);
    if (pattern) {
      int weight = 0, slant = 0;
      // If a query fails the flag stays false, so a requested style is synthesised.
      if (FcPatternGetInteger(pattern, FC_WEIGHT, 0, &weight) == FcResultMatch)
        fileBold = weight >= FC_WEIGHT_BOLD;
      if (FcPatternGetInteger(pattern, FC_SLANT, 0, &slant) == FcResultMatch)
        fileItalic = slant != FC_SLANT_ROMAN;
      FcPatternDestroy(pattern);
    }
  }
  return OpenFreeTypeRasterizer(file, index, pixelHeight, bold && !fileBold, italic && !fileItalic);
}

}  // namespace

void InstallFreeTypeRasterizer() { SetGlyphRasterizerFactory(&OpenByFamily); }

std::string MatchFontFile(const char* family, bool bold, bool italic, int* faceIndex) {
  if (!family || !FcInit()) return {};
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return {};
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  std::string file;
  if (match) {
    FcChar8* path = nullptr;
    // The path belongs to `match`, so it is copied before the pattern is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
      file = reinterpret_cast<const char*>(path);
    int index = 0;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    if (faceIndex) *faceIndex = index;
    FcPatternDestroy(match);
  }
  return file;
}

std::unique_ptr<GlyphRasterizer> OpenFreeTypeRasterizer(const std::string& file, int faceIndex,
                                                        int pixelHeight, bool embolden,
                                                        bool oblique) {
  if (pixelHeight <= 0) return nullptr;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(library, file.c_str(), faceIndex, &face) != 0) {
    FT_Done_FreeType(library);
    return nullptr;
  }
  // Width 0 means the same as the height. This sets the em size, so CellHeight can differ from
  // `pixelHeight`.
  if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelHeight)) != 0) {
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return nullptr;
  }
  return std::make_unique<FreeTypeRasterizer>(library, face, embolden, oblique);
}

}  // namespace plat::gfx
