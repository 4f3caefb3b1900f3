// The first edition's JPEG image of every DDS texture: carried by zyk3d once its resources are
// installed, found by the texture loader on an adapter without DXT1 in place of the converted DDS,
// showing the DDS's picture; with DXT1 the DDS itself.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <strings.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/core/OptionKeys.h"
#include "edition1/app/E1Resources.h"
#include "edition1/render/E1Environment.h"
#include "platform/gfx/D3DXTex.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/ImageWriter.h"
#include "platform/gfx/RecordingDevice.h"
#include "platform/win32/Resources.h"
#include "render/RenderTables.h"

namespace {

using plat::gfx::DecodedImage;

class E1JpegTwins : public ::testing::Test {
protected:
    void SetUp() override { InstallE1Resources(); }
    void TearDown() override {
        SetResourceOverrides(nullptr);
        SetOptionKeys({});
        plat::SetProgramResources({});
    }
};

bool EndsWithNoCase(const std::string& s, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

// The stems of the RCDATA resources "STEM.dds" of the table in use.
std::vector<std::string> DdsStems() {
    std::vector<std::string> stems;
    for (const plat::ResourceEntry& e : plat::ResourceTable()) {
        const std::string name = e.name ? e.name : "";
        if (e.type == plat::ResourceType::RcData && EndsWithNoCase(name, ".dds"))
            stems.push_back(name.substr(0, name.size() - 4));
    }
    return stems;
}

DecodedImage DecodeBgra(std::span<const uint8_t> data) {
    DecodedImage image;
    std::string error;
    EXPECT_TRUE(plat::gfx::DecodeImage(data.data(), data.size(), image, &error)) << error;
    EXPECT_TRUE(plat::gfx::DecompressImage(image));
    return image;
}

// Level 0 of a texture as BGRA8 texels, through an A8R8G8B8 copy.
std::vector<uint8_t> TopLevel(IDirect3DDevice8* device, IDirect3DTexture8* texture, D3DSURFACE_DESC& desc) {
    texture->GetLevelDesc(0, &desc);
    IDirect3DSurface8* from = nullptr;
    IDirect3DSurface8* copy = nullptr;
    device->CreateImageSurface(desc.Width, desc.Height, D3DFMT_A8R8G8B8, &copy);
    texture->GetSurfaceLevel(0, &from);
    D3DXLoadSurfaceFromSurface(copy, nullptr, nullptr, from, nullptr, nullptr, D3DX_FILTER_NONE, 0);
    from->Release();
    std::vector<uint8_t> out(size_t(desc.Width) * desc.Height * 4);
    D3DLOCKED_RECT rect{};
    if (SUCCEEDED(copy->LockRect(&rect, nullptr, 0))) {
        for (UINT y = 0; y < desc.Height; ++y)
            std::memcpy(out.data() + size_t(y) * desc.Width * 4,
                        static_cast<const uint8_t*>(rect.pBits) + size_t(y) * rect.Pitch, desc.Width * 4);
        copy->UnlockRect();
    }
    copy->Release();
    return out;
}

// A texture loaded by zyk3d's environment from its own resources, as BGRA8 level 0.
struct Loaded {
    HRESULT hr = E_FAIL;
    D3DSURFACE_DESC desc{};
    std::vector<uint8_t> bgra;
};

Loaded LoadE1Texture(const std::string& name, uint32_t colourKey, uint32_t dxt1,
                     const std::string& installDir = "/nonexistent-qv-dir/") {
    Loaded result;
    plat::gfx::RecordingDevice* device = plat::gfx::RecordingDevice::Create(64, 48);
    EXPECT_NE(device, nullptr);
    if (!device)
        return result;
    CE1Environment env;
    env.Attach(device, nullptr);
    env.m_installDir = installDir;
    env.m_dxt1 = dxt1;
    TextureEntry entry;
    result.hr = env.LoadTexture(entry, TextureDesc{11, 0, name.c_str(), colourKey});
    if (SUCCEEDED(result.hr) && entry.texture) {
        result.bgra = TopLevel(device, entry.texture, result.desc);
        entry.texture->Release();
    }
    env.Destroy();
    return result;
}

}  // namespace

TEST_F(E1JpegTwins, EveryDdsTextureHasAJpegImageOfItsSize) {
    const std::vector<std::string> stems = DdsStems();
    EXPECT_GE(stems.size(), 60u);
    for (const std::string& stem : stems) {
        SCOPED_TRACE(stem);
        const auto jpg = plat::FindResourceData(stem + ".jpg");
        ASSERT_FALSE(jpg.empty());
        DecodedImage twin, dds;
        std::string error;
        ASSERT_TRUE(plat::gfx::DecodeImage(jpg.data(), jpg.size(), twin, &error)) << error;
        EXPECT_EQ(twin.fileFormat, plat::gfx::kImageFileJpg);
        const auto ddsData = plat::FindResourceData(stem + ".dds");
        dds = DecodeBgra(ddsData);
        ASSERT_FALSE(dds.levels.empty());
        EXPECT_EQ(twin.levels[0].width, dds.levels[0].width);
        EXPECT_EQ(twin.levels[0].height, dds.levels[0].height);
    }
}

// On an adapter without DXT1 every texture named without extension is its JPEG image: the texels
// are exactly those of the decoded ".jpg" resource, and within JPEG error of the DDS's top level.
// Colour-keyed textures, which the DDS conversion cannot serve, keep most of their black surround
// transparent.
TEST_F(E1JpegTwins, WithoutDxt1TheJpegImageShowsTheDdsPicture) {
    for (const std::string& stem : DdsStems()) {
        SCOPED_TRACE(stem);
        const DecodedImage dds = DecodeBgra(plat::FindResourceData(stem + ".dds"));
        const DecodedImage twin = DecodeBgra(plat::FindResourceData(stem + ".jpg"));
        ASSERT_FALSE(dds.levels.empty());
        ASSERT_FALSE(twin.levels.empty());
        const uint32_t key = dds.hasAlpha ? RenderTables::kKeyBlack : 0;
        const Loaded loaded = LoadE1Texture(stem, key, 0);
        ASSERT_EQ(loaded.hr, D3D_OK);
        EXPECT_EQ(loaded.desc.Format, D3DFMT_A8R8G8B8);
        const std::vector<uint8_t>& want = dds.levels[0].data;
        ASSERT_EQ(loaded.bgra.size(), want.size());
        double error = 0;
        size_t opaque = 0, clearKept = 0, clear = 0, notTwin = 0;
        for (size_t i = 0; i < want.size(); i += 4) {
            const uint8_t* t = &twin.levels[0].data[i];
            const uint8_t* l = &loaded.bgra[i];
            // Keyed texels read back as transparent black; the others as the decoded JPEG.
            const bool keyed = key && t[0] == 0 && t[1] == 0 && t[2] == 0;
            notTwin += keyed ? l[3] != 0 : std::memcmp(t, l, 3) != 0 || l[3] != 255;
            if (want[i + 3] == 0) {
                ++clear;
                clearKept += l[3] == 0;
                continue;
            }
            ++opaque;
            for (int c = 0; c < 3; ++c)
                error += std::abs(int(l[c]) - int(want[i + c]));
        }
        EXPECT_EQ(notTwin, 0u);
        ASSERT_GT(opaque, 0u);
        EXPECT_LT(error / (3.0 * double(opaque)), 3.0);
        // JPEG cannot keep every black texel exact beside an edge; the rest stay see-through.
        if (key && clear) {
            EXPECT_GT(double(clearKept) / double(clear), 0.75);
        }
    }
}

// With DXT1 the DDS itself is loaded, compressed as it is carried.
TEST_F(E1JpegTwins, WithDxt1TheDdsIsUsed) {
    for (const char* stem : {"water", "grass", "MineSide"}) {
        SCOPED_TRACE(stem);
        const Loaded loaded = LoadE1Texture(stem, 0, 1);
        ASSERT_EQ(loaded.hr, D3D_OK);
        EXPECT_EQ(loaded.desc.Format, D3DFMT_DXT1);
        EXPECT_EQ(loaded.bgra, DecodeBgra(plat::FindResourceData(std::string(stem) + ".dds")).levels[0].data);
    }
}

// A ".jpg" file under "InstallDir" takes the place of the carried image, its name matched without
// regard to case.
TEST_F(E1JpegTwins, AnInstallFileOverridesTheCarriedJpeg) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qv-e1-jpeg-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::vector<uint8_t> indices(16, 0);
    const std::vector<uint8_t> bmp = plat::gfx::EncodeBmp8(indices.data(), 4, 4, {0xFFFF0000u});
    std::ofstream(dir / "WATER.JPG", std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()),
                                                             std::streamsize(bmp.size()));
    const Loaded loaded = LoadE1Texture("water", 0, 0, dir.string() + "/");
    std::filesystem::remove_all(dir);
    ASSERT_EQ(loaded.hr, D3D_OK);
    ASSERT_EQ(loaded.desc.Width, 4u);
    EXPECT_EQ(loaded.bgra[0], 0);
    EXPECT_EQ(loaded.bgra[2], 255);
}
