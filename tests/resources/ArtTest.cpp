// Every texture and bitmap the texture table names is carried by the program and decodes, in the
// form the loader expects of it.
#include <gtest/gtest.h>

#include <cstring>
#include <strings.h>
#include <string>

#include "platform/gfx/ImageCodec.h"
#include "platform/win32/Resources.h"

using namespace plat::gfx;

namespace {

struct NamedTexture {
  const char* name;
  bool keyed;  // drawn with the colour key opaque black
};

// The named rows of the texture table (slot 59 repeats "tarmac").
constexpr NamedTexture kNamed[] = {
    {"rocks", false}, {"clumps", false}, {"crazy", false}, {"water", false},
    {"rooftile", false}, {"chairsupport", true}, {"VWoodSupport", true}, {"HWoodSupport", true},
    {"TWoodSupport", true}, {"SWoodSupport", true}, {"BWoodSupport", true}, {"BSWoodSupport", true},
    {"BBWoodSupport", true}, {"FSWoodSupport", true}, {"FBWoodSupport", true}, {"TFWoodSupport", true},
    {"MineSide", true}, {"MineFlat", true}, {"MineMiddle", true}, {"MineFlatTri", true},
    {"ChairTrack", false}, {"weave", true}, {"sand", false}, {"bricks", false},
    {"dirt", false}, {"ice", false}, {"logroof", false}, {"ironroof", false},
    {"rockedge", false}, {"ironedge", false}, {"corrugated", false}, {"rusty", false},
    {"woodedge", false}, {"edge", false}, {"iceedge", false}, {"mars", false},
    {"queueblue", false}, {"queuered", false}, {"queueyellow", false}, {"queuegreen", false},
    {"tarmac", false}, {"dirtpath", false}, {"tilebrown", false}, {"tileblue", false},
    {"tilered", false}, {"tilegreen", false}, {"tarmac", false}, {"pathrail", true},
    {"pathbase", false}, {"skinnyrail", true}, {"steelrail", true}, {"towerrail", true},
    {"station", false}, {"skyboxtop", false}, {"skyboxbottom", false}, {"skyboxfront", false},
    {"skyboxback", false}, {"skyboxleft", false}, {"skyboxright", false}, {"r2stone", false},
    {"grass", false},
};

size_t CountTexels(const ImageLevel& l, bool transparent) {
  size_t n = 0;
  for (size_t i = 3; i < l.data.size(); i += 4) n += (l.data[i] == 0) == transparent;
  return n;
}

}  // namespace

TEST(Art, EveryNamedTextureIsADxt1DdsResource) {
  ASSERT_EQ(std::size(kNamed), 61u);
  for (const NamedTexture& t : kNamed) {
    SCOPED_TRACE(t.name);
    const std::string name = std::string(t.name) + ".dds";
    const auto data = plat::FindResourceData(name);
    ASSERT_FALSE(data.empty());
    DecodedImage img;
    std::string error;
    ASSERT_TRUE(DecodeImage(data.data(), data.size(), img, &error)) << error;
    EXPECT_EQ(img.fileFormat, kImageFileDds);
    EXPECT_EQ(img.layout, PixelLayout::DXT1);
    // Colour-keyed textures carry their transparency themselves, since the DDS tries load
    // without the key; the others have none.
    EXPECT_EQ(img.hasAlpha, t.keyed);
    const bool sky = std::strncmp(t.name, "skybox", 6) == 0;
    const ImageLevel& top = img.levels[0];
    EXPECT_EQ(img.levels.size(), sky ? 1u : FullMipLevelCount(top.width, top.height));
    ASSERT_TRUE(DecompressImage(img));
    if (t.keyed) {
      EXPECT_GT(CountTexels(img.levels[0], true), 0u);
      EXPECT_GT(CountTexels(img.levels[0], false), 0u);
    }
    // No opaque texel of a keyed texture is pure black, and no sky texel is pure white, so that
    // the keys take away only what is meant to be transparent.
    for (size_t i = 0; i < img.levels[0].data.size(); i += 4) {
      uint32_t texel;
      std::memcpy(&texel, &img.levels[0].data[i], 4);
      if (t.keyed) {
        ASSERT_NE(texel, 0xFF000000u) << i / 4;
      }
      if (sky) {
        ASSERT_NE(texel, 0xFFFFFFFFu) << i / 4;
      }
    }
  }
}

TEST(Art, TreesAreTgaWithAlphaAndTheirTrunkAtTheBottomCentre) {
  for (const char* name : {"Tree02S.tga", "Tree35S.tga", "Tree01S.tga"}) {
    SCOPED_TRACE(name);
    const auto data = plat::FindResourceData(name);
    ASSERT_FALSE(data.empty());
    DecodedImage img;
    ASSERT_TRUE(DecodeImage(data.data(), data.size(), img));
    EXPECT_EQ(img.fileFormat, kImageFileTga);
    EXPECT_TRUE(img.hasAlpha);
    const ImageLevel& l = img.levels[0];
    EXPECT_GT(CountTexels(l, true), 0u);
    EXPECT_GT(CountTexels(l, false), 0u);
    // Top row first: the bottom row's centre is trunk, its corners are clear.
    const size_t bottom = size_t(l.height - 1) * l.width;
    EXPECT_EQ(l.data[(bottom + l.width / 2) * 4 + 3], 255);
    EXPECT_EQ(l.data[bottom * 4 + 3], 0);
  }
}

struct BitmapRow {
  unsigned id;
  uint32_t width, height;
};

TEST(Art, EveryBitmapIsAnEightBitBmpOfItsSize) {
  constexpr BitmapRow kBitmaps[] = {{198, 32, 32}, {208, 32, 32}, {209, 32, 32}, {210, 32, 32},
                                    {211, 32, 32}, {212, 64, 16}, {213, 64, 64}, {214, 64, 32}};
  for (const BitmapRow& b : kBitmaps) {
    SCOPED_TRACE(b.id);
    const auto data = plat::FindBitmapResource(b.id);
    ASSERT_GE(data.size(), 30u);
    EXPECT_EQ(data[28] | (data[29] << 8), 8);  // bits per pixel in the info header
    DecodedImage img;
    ASSERT_TRUE(DecodeImage(data.data(), data.size(), img));
    EXPECT_EQ(img.fileFormat, kImageFileBmp);
    EXPECT_EQ(img.levels[0].width, b.width);
    EXPECT_EQ(img.levels[0].height, b.height);
  }
  // Bitmap 212 is drawn with the colour key: it has opaque black to take away, and white bars.
  const auto fence = plat::FindBitmapResource(212);
  DecodedImage img;
  ASSERT_TRUE(DecodeImage(fence.data(), fence.size(), img));
  EXPECT_GT(ApplyColorKey(img.levels[0], 0xFF000000), 0u);
  EXPECT_GT(CountTexels(img.levels[0], false), 0u);
}

TEST(Art, CursorImagesAreBitmapsUnderJpgNames) {
  for (const char* name : {"lrud.jpg", "roll.jpg"}) {
    SCOPED_TRACE(name);
    const auto data = plat::FindResourceData(name);
    ASSERT_FALSE(data.empty());
    DecodedImage img;
    ASSERT_TRUE(DecodeImage(data.data(), data.size(), img));
    EXPECT_EQ(img.fileFormat, kImageFileBmp);
    EXPECT_EQ(img.levels[0].width, 32u);
    EXPECT_EQ(img.levels[0].height, 32u);
    // Black surrounds the arrow and is keyed out; the arrow itself stays.
    EXPECT_GT(ApplyColorKey(img.levels[0], 0xFF000000), 0u);
    EXPECT_GT(CountTexels(img.levels[0], false), 0u);
  }
}

// The JPEG images of the DDS textures belong to the first edition: the program's table holds none.
TEST(Art, TheProgramCarriesNoJpegImageOfItsDdsTextures) {
  EXPECT_EQ(plat::ResourceTable().data(), plat::BuiltInResourceTable().data());
  size_t dds = 0;
  for (const plat::ResourceEntry& e : plat::ResourceTable()) {
    const std::string name = e.name ? e.name : "";
    if (e.type != plat::ResourceType::RcData || name.size() < 4 ||
        strcasecmp(name.c_str() + name.size() - 4, ".dds") != 0)
      continue;
    ++dds;
    EXPECT_TRUE(plat::FindResourceData(name.substr(0, name.size() - 4) + ".jpg").empty()) << name;
  }
  EXPECT_GE(dds, 60u);
}
