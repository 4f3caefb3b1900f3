// D3DX texture and surface loading on small generated files, damaged ones included, and saving a
// surface as a BMP; on the recording device, so these run under the sanitizers.
#include "platform/gfx/D3DXTex.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/ImageWriter.h"
#include "platform/gfx/RecordingDevice.h"
#include "platform/win32/Resources.h"

using plat::gfx::RecordingDevice;

namespace {

// The device is reference counted, so the smart pointer must give up its reference with Release
// instead of deleting it.
struct DeviceDeleter {
  void operator()(RecordingDevice* d) const { d->Release(); }
};
using DevicePtr = std::unique_ptr<RecordingDevice, DeviceDeleter>;

// BGRA8 pixels of one colour (0xAARRGGBB) with one different pixel at (x, y).
std::vector<uint8_t> Solid(uint32_t w, uint32_t h, uint32_t argb, uint32_t x = ~0u, uint32_t y = 0,
                           uint32_t other = 0) {
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (uint32_t j = 0; j < h; ++j)
    for (uint32_t i = 0; i < w; ++i) {
      // The default x of ~0u matches no column, so without the last three arguments the picture
      // stays one colour.
      const uint32_t c = (i == x && j == y) ? other : argb;
      uint8_t* p = &px[(size_t(j) * w + i) * 4];
      // Blue comes first in memory: 0xFF8040C0 is stored as C0 40 80 FF.
      p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16), p[3] = uint8_t(c >> 24);
    }
  return px;
}

// Builds a DDS file in memory: a one-colour BGRA picture, its smaller levels if asked for, each
// level compressed to DXT1. The smaller levels are made before compression because the box filter
// averages texels, not blocks.
std::vector<uint8_t> Dxt1File(uint32_t w, uint32_t h, uint32_t argb, bool mips) {
  plat::gfx::DecodedImage img;
  img.layout = plat::gfx::PixelLayout::BGRA8;
  img.levels.push_back({w, h, Solid(w, h, argb)});
  if (mips) plat::gfx::GenerateMipChain(img.levels, 0, plat::gfx::ImageFilter::Box);
  plat::gfx::DecodedImage dxt;
  dxt.layout = plat::gfx::PixelLayout::DXT1;
  for (const auto& l : img.levels)
    dxt.levels.push_back(
        {l.width, l.height, plat::gfx::CompressDxt1(l.data.data(), l.width, l.height, false)});
  return plat::gfx::EncodeDds(dxt);
}

// Returns one texel as 0xAARRGGBB whatever the texture's format, since ReadBgra8 yields four bytes
// per texel for DXT levels too. The cast relies on the surface coming from this project's own
// device. GetSurfaceLevel adds a reference, so the surface is released before returning.
uint32_t TexelArgb(IDirect3DTexture8* tex, UINT level, UINT x, UINT y) {
  IDirect3DSurface8* s = nullptr;
  EXPECT_EQ(tex->GetSurfaceLevel(level, &s), D3D_OK);
  std::vector<uint8_t> px;
  EXPECT_TRUE(static_cast<plat::gfx::Surface*>(s)->ReadBgra8(px));
  D3DSURFACE_DESC d{};
  s->GetDesc(&d);
  s->Release();
  const uint8_t* p = &px[(size_t(y) * d.Width + x) * 4];
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Fixes the arguments these tests do not vary: no usage flags, the managed pool and the default
// filters. A key of 0 turns colour keying off, and D3DFMT_UNKNOWN takes the format from the file.
HRESULT Load(IDirect3DDevice8* dev, const std::vector<uint8_t>& file, UINT w, UINT h, UINT mips,
             D3DFORMAT format, D3DCOLOR key, IDirect3DTexture8** out,
             D3DXIMAGE_INFO* info = nullptr) {
  return D3DXCreateTextureFromFileInMemoryEx(dev, file.data(), UINT(file.size()), w, h, mips, 0,
                                             format, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                             key, info, nullptr, out);
}

}  // namespace

TEST(D3DXTexture, DxtFileKeepsItsBlocksAndLevels) {
  DevicePtr dev(RecordingDevice::Create());
  const auto file = Dxt1File(16, 8, 0xFF8040C0, true);
  IDirect3DTexture8* tex = nullptr;
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(Load(dev.get(), file, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_UNKNOWN, 0,
                 &tex, &info),
            D3D_OK);
  EXPECT_EQ(info.Width, 16u);
  EXPECT_EQ(info.Height, 8u);
  EXPECT_EQ(info.Format, D3DFMT_DXT1);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_DDS);
  EXPECT_EQ(tex->GetLevelCount(), 5u);  // 16x8, 8x4, 4x2, 2x1, 1x1
  D3DSURFACE_DESC d{};
  tex->GetLevelDesc(0, &d);
  EXPECT_EQ(d.Format, D3DFMT_DXT1);
  // DXT1 stores each block of 4x4 texels in 8 bytes, so 16x8 texels are 4 x 2 blocks, or 64 bytes.
  EXPECT_EQ(d.Size, 4u * 2 * 8);
  tex->Release();

  // Asked for A8R8G8B8 (no DXT1 on the adapter) and one level: decoded and converted.
  ASSERT_EQ(Load(dev.get(), file, D3DX_DEFAULT, D3DX_DEFAULT, 1, D3DFMT_A8R8G8B8, 0, &tex), D3D_OK);
  EXPECT_EQ(tex->GetLevelCount(), 1u);
  tex->GetLevelDesc(0, &d);
  EXPECT_EQ(d.Format, D3DFMT_A8R8G8B8);
  const uint32_t t = TexelArgb(tex, 0, 3, 3);
  // DXT1 keeps red and blue in five bits, a step of about 8 in an eight-bit channel, so the colour
  // comes back close to the original but not exact.
  EXPECT_NEAR(int((t >> 16) & 0xFF), 0x80, 8);
  EXPECT_NEAR(int(t & 0xFF), 0xC0, 8);
  EXPECT_EQ(t >> 24, 0xFFu);
  tex->Release();
}

// The colour key compares the whole ARGB value exactly: only that colour turns transparent.
TEST(D3DXTexture, ColourKeyIsExact) {
  DevicePtr dev(RecordingDevice::Create());
  // The second entry differs from the key by a single step of red, which a comparison with any
  // tolerance would also catch.
  const std::vector<uint32_t> palette = {0xFF000000, 0xFF010000, 0xFFFFFFFF};
  const uint8_t idx[4] = {0, 1, 2, 0};
  const auto bmp = plat::gfx::EncodeBmp8(idx, 4, 1, palette);
  IDirect3DTexture8* tex = nullptr;
  ASSERT_EQ(Load(dev.get(), bmp, D3DX_DEFAULT, D3DX_DEFAULT, 1, D3DFMT_A8R8G8B8, 0xFF000000, &tex),
            D3D_OK);
  // A keyed texel loses its colour as well as its alpha: it becomes zero throughout.
  EXPECT_EQ(TexelArgb(tex, 0, 0, 0), 0x00000000u);
  EXPECT_EQ(TexelArgb(tex, 0, 1, 0), 0xFF010000u);  // one step from the key: kept
  EXPECT_EQ(TexelArgb(tex, 0, 2, 0), 0xFFFFFFFFu);
  EXPECT_EQ(TexelArgb(tex, 0, 3, 0), 0x00000000u);
  tex->Release();

  // Keyed into DXT1: the keyed texels become the punch-through transparent black.
  const auto dds = Dxt1File(4, 4, 0xFF000000, false);
  ASSERT_EQ(Load(dev.get(), dds, D3DX_DEFAULT, D3DX_DEFAULT, 1, D3DFMT_DXT1, 0xFF000000, &tex),
            D3D_OK);
  EXPECT_EQ(TexelArgb(tex, 0, 1, 1), 0x00000000u);
  tex->Release();
}

TEST(D3DXTexture, SizesAndMipChains) {
  DevicePtr dev(RecordingDevice::Create());
  const auto px = Solid(8, 4, 0xFF336699);
  const auto tga = plat::gfx::EncodeTga(px.data(), 8, 4, {32, false, false});
  // Each row gives the size and level count asked for, then what the texture should have. Zero
  // works like D3DX_DEFAULT: the file's size and a full chain, here 8x4, 4x2, 2x1 and 1x1. A
  // square of 16 goes through 8, 4 and 2 down to 1, five levels, and a given count is taken as it
  // is.
  struct Case {
    UINT w, h, mips;
    UINT wantW, wantH, wantLevels;
  } const cases[] = {
      {D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 8, 4, 4},
      {0, 0, 0, 8, 4, 4},
      {D3DX_DEFAULT, D3DX_DEFAULT, 1, 8, 4, 1},
      {D3DX_DEFAULT, D3DX_DEFAULT, 2, 8, 4, 2},
      {16, 16, D3DX_DEFAULT, 16, 16, 5},
      {256, 256, 1, 256, 256, 1},
  };
  for (const auto& c : cases) {
    IDirect3DTexture8* tex = nullptr;
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(Load(dev.get(), tga, c.w, c.h, c.mips, D3DFMT_UNKNOWN, 0, &tex, &info), D3D_OK);
    D3DSURFACE_DESC d{};
    tex->GetLevelDesc(0, &d);
    EXPECT_EQ(d.Width, c.wantW);
    EXPECT_EQ(d.Height, c.wantH);
    EXPECT_EQ(d.Format, D3DFMT_A8R8G8B8);  // a 32-bit TGA has alpha
    EXPECT_EQ(tex->GetLevelCount(), c.wantLevels);
    EXPECT_EQ(info.Width, 8u);  // the file's size, whatever was asked
    // The smallest level has been through every scaling step. Averaging equal texels leaves them
    // equal, so the colour must still match exactly.
    const UINT last = tex->GetLevelCount() - 1;
    EXPECT_EQ(TexelArgb(tex, last, 0, 0), 0xFF336699u);
    tex->Release();
  }
}

TEST(D3DXTexture, DamagedFilesGiveErrorsAndNoTexture) {
  DevicePtr dev(RecordingDevice::Create());
  auto dds = Dxt1File(16, 16, 0xFF00FF00, true);
  auto bmp = plat::gfx::EncodeBmp8(std::vector<uint8_t>(64, 1).data(), 8, 8, {0xFF000000, 0xFFFF0000});
  const auto px = Solid(4, 4, 0xFF112233);
  auto tga = plat::gfx::EncodeTga(px.data(), 4, 4, {24, true, true});
  // Each entry is cut or filled so that a different decoder or stage has to notice. The DDS header
  // takes 128 bytes and the first level of 16x16 texels another 128, so 40 bytes hold just five of
  // its 16 blocks.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"garbage", std::vector<uint8_t>(100, 0x5A)},
      {"dds header only", std::vector<uint8_t>(dds.begin(), dds.begin() + 128)},
      {"dds cut in its first level", std::vector<uint8_t>(dds.begin(), dds.begin() + 128 + 40)},
      {"bmp cut in its pixels", std::vector<uint8_t>(bmp.begin(), bmp.end() - 20)},
      {"bmp magic only", std::vector<uint8_t>{'B', 'M', 0, 0}},
      {"tga cut in a packet", std::vector<uint8_t>(tga.begin(), tga.begin() + 22)},
      {"png signature only", std::vector<uint8_t>{0x89, 'P', 'N', 'G', 13, 10, 26, 10}},
      {"jpeg start only", std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xE0, 0, 16}},
  };
  for (auto& c : cases) {
    // Starts as a non-null dummy that is not dereferenced, so the check below proves that a failed
    // load sets the output to null.
    IDirect3DTexture8* tex = reinterpret_cast<IDirect3DTexture8*>(1);
    EXPECT_EQ(Load(dev.get(), c.bytes, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_UNKNOWN, 0,
                   &tex),
              D3DXERR_INVALIDDATA)
        << c.name;
    EXPECT_EQ(tex, nullptr) << c.name;
    D3DXIMAGE_INFO info{};
    // Asking only for the image's information must fail too, even where the header itself is
    // complete and just the pixels are cut short.
    EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(c.bytes.data(), UINT(c.bytes.size()), &info),
              D3DXERR_INVALIDDATA)
        << c.name;
  }
  IDirect3DTexture8* tex = nullptr;
  // A requested size beyond the device's limit fails before any resampling.
  EXPECT_EQ(Load(dev.get(), dds, 100000, 100000, 1, D3DFMT_A8R8G8B8, 0, &tex), D3DERR_INVALIDCALL);
  EXPECT_EQ(tex, nullptr);
  // Three failures have their own codes: no data at all is an invalid call, a file that does not
  // exist is not found, and damaged content, as above, is invalid data.
  EXPECT_EQ(D3DXCreateTextureFromFileInMemory(dev.get(), nullptr, 0, &tex), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateTextureFromFile(dev.get(), "/nonexistent/none.dds", &tex), D3DERR_NOTFOUND);
  EXPECT_EQ(tex, nullptr);
}

TEST(D3DXTexture, ResourcesByNameWithoutRegardToCaseAndByNumber) {
  DevicePtr dev(RecordingDevice::Create());
  const auto dds = Dxt1File(8, 8, 0xFFFF0000, false);
  const auto bmp = plat::gfx::EncodeBmp8(std::vector<uint8_t>(16, 0).data(), 4, 4, {0xFF00FF00});
  // The entries point into the local vectors dds and bmp, so both must stay alive and unchanged
  // while the table is in use.
  const plat::ResourceEntry table[] = {
      {plat::ResourceType::RcData, "Grass.dds", dds.data(), dds.size()},
      {plat::ResourceType::Bitmap, "208", bmp.data(), bmp.size()},
  };
  plat::SetResourceTable(table);
  IDirect3DTexture8* tex = nullptr;
  EXPECT_EQ(D3DXCreateTextureFromResourceEx(dev.get(), nullptr, "GRASS.DDS", D3DX_DEFAULT,
                                            D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                            D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &tex),
            D3D_OK);
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(TexelArgb(tex, 0, 2, 2), 0xFFFF0000u);
  tex->Release();
  // A resource given by number is matched with the entry whose name is that number in decimal,
  // here "208" of the bitmap type.
  EXPECT_EQ(D3DXCreateTextureFromResourceEx(dev.get(), nullptr, MAKEINTRESOURCEA(208),
                                            D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8,
                                            D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT, 0,
                                            nullptr, nullptr, &tex),
            D3D_OK);
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(TexelArgb(tex, 0, 0, 0), 0xFF00FF00u);
  tex->Release();
  EXPECT_EQ(D3DXCreateTextureFromResource(dev.get(), nullptr, "missing.dds", &tex),
            D3DERR_NOTFOUND);
  EXPECT_EQ(D3DXCreateTextureFromResource(dev.get(), nullptr, MAKEINTRESOURCEA(999), &tex),
            D3DERR_NOTFOUND);
  // Takes the table down before the vectors its entries point to go out of scope; otherwise a
  // later lookup could read freed memory.
  plat::SetResourceTable({});
}

// The cursor images: a 32 x 32 A8R8G8B8 image surface loaded from a resource that holds a BMP
// despite its ".jpg" name, opaque black keyed out.
TEST(D3DXSurface, CursorImageFromResourceWithKey) {
  DevicePtr dev(RecordingDevice::Create());
  std::vector<uint8_t> idx(32 * 32, 1);
  // Only the first pixel uses entry 0, the opaque black that is keyed out. All others are white,
  // so the first two pixels of the surface show both outcomes.
  idx[0] = 0;
  const auto bmp = plat::gfx::EncodeBmp8(idx.data(), 32, 32, {0xFF000000, 0xFFFFFFFF});
  const plat::ResourceEntry table[] = {{plat::ResourceType::RcData, "lrud.jpg", bmp.data(), bmp.size()}};
  plat::SetResourceTable(table);
  IDirect3DSurface8* s = nullptr;
  ASSERT_EQ(dev->CreateImageSurface(32, 32, D3DFMT_A8R8G8B8, &s), D3D_OK);
  ASSERT_EQ(D3DXLoadSurfaceFromResource(s, nullptr, nullptr, nullptr, "lrud.jpg", nullptr,
                                        D3DX_DEFAULT, 0xFF000000, nullptr),
            D3D_OK);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(s->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  uint32_t first, second;
  // Both pixels lie in the first row, so the pitch of the locked surface is not needed. Copying
  // the bytes avoids reading them through a pointer of another type.
  std::memcpy(&first, lr.pBits, 4);
  std::memcpy(&second, static_cast<uint8_t*>(lr.pBits) + 4, 4);
  s->UnlockRect();
  EXPECT_EQ(first, 0x00000000u);
  EXPECT_EQ(second, 0xFFFFFFFFu);
  // The device keeps what it is given as a cursor, so the size can be read back from it without a
  // real pointer on a screen.
  EXPECT_EQ(dev->SetCursorProperties(0, 0, s), D3D_OK);
  EXPECT_EQ(dev->Cursor().width, 32u);
  s->Release();
  plat::SetResourceTable({});
}

// A DXT1 texture's levels copied into an A8R8G8B8 texture of the same shape, level by level.
TEST(D3DXSurface, LoadSurfaceFromSurfaceConvertsLevels) {
  DevicePtr dev(RecordingDevice::Create());
  const auto dds = Dxt1File(8, 8, 0xFF0000FF, true);
  IDirect3DTexture8* dxt = nullptr;
  ASSERT_EQ(Load(dev.get(), dds, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_DXT1, 0, &dxt),
            D3D_OK);
  IDirect3DTexture8* argb = nullptr;
  // The level count is taken from the loaded texture, so the loop below finds a level of equal
  // size on both sides and nothing has to be scaled.
  ASSERT_EQ(dev->CreateTexture(8, 8, dxt->GetLevelCount(), 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                               &argb),
            D3D_OK);
  for (UINT i = 0; i < dxt->GetLevelCount(); ++i) {
    IDirect3DSurface8 *from = nullptr, *to = nullptr;
    dxt->GetSurfaceLevel(i, &from);
    argb->GetSurfaceLevel(i, &to);
    EXPECT_EQ(D3DXLoadSurfaceFromSurface(to, nullptr, nullptr, from, nullptr, nullptr,
                                         D3DX_FILTER_BOX, 0),
              D3D_OK);
    // GetSurfaceLevel added a reference to each surface. Without these calls the counts checked
    // after the loop would not reach zero.
    from->Release();
    to->Release();
    // Pure blue fits the 5-6-5 colours of DXT1 without loss, so an exact comparison is possible
    // here.
    EXPECT_EQ(TexelArgb(argb, i, 0, 0), 0xFF0000FFu) << "level " << i;
  }
  // Release returns the references that remain, so zero means that neither the loading nor the
  // loop has kept one.
  EXPECT_EQ(dxt->Release(), 0u);
  EXPECT_EQ(argb->Release(), 0u);
}

TEST(D3DXSurface, SaveAsBmpRoundTrips) {
  // A width of 6 gives 18 bytes per row in a 24-bit file, which BMP pads to 20, and a height of 3
  // makes a wrong row order visible.
  DevicePtr dev(RecordingDevice::Create(6, 3));
  dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456, 1.0f, 0);
  // The right and bottom edges are exclusive, so this rectangle covers the top left pixel alone.
  const D3DRECT corner{0, 0, 1, 1};
  dev->Clear(1, &corner, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
  IDirect3DSurface8* bb = nullptr;
  ASSERT_EQ(dev->GetRenderTarget(&bb), D3D_OK);
  const auto path = (std::filesystem::temp_directory_path() / "qv_gfx_save_test.bmp").string();
  ASSERT_EQ(D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_BMP, bb, nullptr, nullptr), D3D_OK);
  bb->Release();
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(D3DXGetImageInfoFromFile(path.c_str(), &info), D3D_OK);
  EXPECT_EQ(info.Width, 6u);
  EXPECT_EQ(info.Height, 3u);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_BMP);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(plat::ReadWholeFile(path, bytes));
  EXPECT_EQ(bytes[28], 24);  // bits per pixel
  IDirect3DTexture8* tex = nullptr;
  // The 24-bit file holds no alpha, and the X8 format has none either, so the texels read back
  // with 0xFF at the top.
  ASSERT_EQ(D3DXCreateTextureFromFileEx(dev.get(), path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
                                        D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                        D3DX_DEFAULT, 0, nullptr, nullptr, &tex),
            D3D_OK);
  EXPECT_EQ(TexelArgb(tex, 0, 0, 0), 0xFFFF0000u);  // top left stays top left
  EXPECT_EQ(TexelArgb(tex, 0, 5, 2), 0xFF123456u);
  tex->Release();
  std::remove(path.c_str());
  IDirect3DSurface8* img = nullptr;
  dev->CreateImageSurface(2, 2, D3DFMT_A8R8G8B8, &img);
  // A path that cannot be written and a file format that is not supported are told apart by their
  // codes; the second is refused although its folder exists.
  EXPECT_EQ(D3DXSaveSurfaceToFile("/nonexistent-dir/x.bmp", D3DXIFF_BMP, img, nullptr, nullptr), E_FAIL);
  EXPECT_EQ(D3DXSaveSurfaceToFile(path.c_str(), D3DXIFF_PNG, img, nullptr, nullptr),
            D3DERR_INVALIDCALL);
  img->Release();
}

// Every image the program carries loads through D3DX as the loaders ask for it.
TEST(D3DXTexture, EveryBuiltInImageLoads) {
  DevicePtr dev(RecordingDevice::Create());
  size_t images = 0;
  for (const plat::ResourceEntry& e : plat::BuiltInResourceTable()) {
    const std::string name = e.name;
    const auto dot = name.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
    // Raw data may hold things other than images, so those entries are chosen by extension.
    // Entries of the bitmap type are taken whatever their name.
    if (e.type == plat::ResourceType::RcData && ext != ".dds" && ext != ".tga" && ext != ".jpg" &&
        ext != ".bmp" && ext != ".png")
      continue;
    ++images;
    IDirect3DTexture8* tex = nullptr;
    // Bitmap entries have a number as their name, which is turned back into a resource number. Raw
    // data is looked up by the name itself.
    const char* resource =
        e.type == plat::ResourceType::Bitmap ? MAKEINTRESOURCEA(unsigned(std::stoul(name))) : e.name;
    // An expectation, not an assertion, so one run reports every image that fails. That is also
    // why the release below checks for null.
    EXPECT_EQ(D3DXCreateTextureFromResourceEx(dev.get(), nullptr, resource, D3DX_DEFAULT,
                                              D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_A8R8G8B8,
                                              D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                              0xFF000000, nullptr, nullptr, &tex),
              D3D_OK)
        << name;
    if (tex) tex->Release();
  }
  // Without a lower bound the test would pass on an empty table, having loaded nothing.
  EXPECT_GT(images, 60u);
}

// Windows-style paths: backslashes and a different case still find the file.
TEST(D3DXTexture, FilePathsInWindowsFormFindTheFile) {
  DevicePtr dev(RecordingDevice::Create());
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "qv_gfx_paths" / "Textures";
  fs::create_directories(dir);
  const auto file = Dxt1File(4, 4, 0xFF00FF00, false);
  {
    std::FILE* f = std::fopen((dir / "Grass.dds").string().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(file.data(), 1, file.size(), f);
    // The file must be closed before it is loaded, because until then its bytes may still sit in
    // the stream's buffer.
    std::fclose(f);
  }
  // Only the part below the temporary folder is changed: the separators are backslashes, and both
  // "Textures" and "Grass.dds" are written in another case.
  const std::string windows = (fs::temp_directory_path() / "qv_gfx_paths").string() + "\\TEXTURES\\grass.DDS";
  IDirect3DTexture8* tex = nullptr;
  EXPECT_EQ(D3DXCreateTextureFromFile(dev.get(), windows.c_str(), &tex), D3D_OK);
  ASSERT_NE(tex, nullptr);
  tex->Release();
  fs::remove_all(fs::temp_directory_path() / "qv_gfx_paths");
}

// DXT3 and DXT5 files keep their format when asked for the file's, and decode to the same texels
// when asked for A8R8G8B8: texel 0 transparent, the rest opaque red.
TEST(D3DXTexture, Dxt3AndDxt5KeepTheirFormatOrDecode) {
  DevicePtr dev(RecordingDevice::Create());
  // The first endpoint is 0xF800, low byte first, which is pure red in 5-6-5, and the second is
  // black. Indices of 0 pick the first endpoint for all 16 texels.
  const std::vector<uint8_t> colour = {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0};  // red, indices 0
  struct Case {
    plat::gfx::PixelLayout layout;
    D3DFORMAT format;
    // Both blocks say the same in different ways. DXT3 has four bits per texel, low half first, so
    // 0xF0 makes texel 0 clear and texel 1 opaque. DXT5 has the endpoints 255 and 0 and then
    // three-bit indices: the 0x01 gives texel 0 index 1, which is 0, and the rest index 0, which
    // is 255.
    std::vector<uint8_t> alpha;
  } const cases[] = {
      {plat::gfx::PixelLayout::DXT3, D3DFMT_DXT3, {0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {plat::gfx::PixelLayout::DXT5, D3DFMT_DXT5, {0xFF, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00}},
  };
  for (const auto& c : cases) {
    plat::gfx::DecodedImage img;
    img.layout = c.layout;
    // A DXT3 or DXT5 block is 16 bytes long, the alpha half first and the colour half after it.
    // One block covers the whole 4x4 level.
    std::vector<uint8_t> block = c.alpha;
    block.insert(block.end(), colour.begin(), colour.end());
    img.levels.push_back({4, 4, block});
    const auto dds = plat::gfx::EncodeDds(img);
    IDirect3DTexture8* tex = nullptr;
    ASSERT_EQ(Load(dev.get(), dds, D3DX_DEFAULT, D3DX_DEFAULT, 1, D3DFMT_UNKNOWN, 0, &tex), D3D_OK);
    D3DSURFACE_DESC d{};
    tex->GetLevelDesc(0, &d);
    EXPECT_EQ(d.Format, c.format);
    // Only the alpha of the clear texel is compared; the colour beneath it is left open.
    EXPECT_EQ(TexelArgb(tex, 0, 0, 0) >> 24, 0u) << c.format;
    EXPECT_EQ(TexelArgb(tex, 0, 1, 0), 0xFFFF0000u) << c.format;
    tex->Release();
    // The same file is loaded again with a format of its own choice, so this pass goes through the
    // decoder instead of keeping the blocks.
    ASSERT_EQ(Load(dev.get(), dds, D3DX_DEFAULT, D3DX_DEFAULT, 1, D3DFMT_A8R8G8B8, 0, &tex), D3D_OK);
    tex->GetLevelDesc(0, &d);
    EXPECT_EQ(d.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(TexelArgb(tex, 0, 0, 0) >> 24, 0u) << c.format;
    EXPECT_EQ(TexelArgb(tex, 0, 3, 3), 0xFFFF0000u) << c.format;
    tex->Release();
  }
}
