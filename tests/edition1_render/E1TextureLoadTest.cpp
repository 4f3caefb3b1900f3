// How zyk3d finds a texture named without extension: on an adapter without DXT1 its ".jpg" image
// comes first; with DXT1, or without a ".jpg" image, the ".dds" image as the program loads it.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "edition1/render/E1Environment.h"
#include "platform/gfx/D3DXTex.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/ImageWriter.h"
#include "platform/gfx/RecordingDevice.h"
#include "platform/win32/Resources.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u;

std::vector<uint8_t> SolidBgra(uint32_t argb, uint32_t w, uint32_t h) {
    std::vector<uint8_t> out(size_t(w) * h * 4);
    for (size_t i = 0; i < out.size(); i += 4) {
        out[i] = uint8_t(argb);
        out[i + 1] = uint8_t(argb >> 8);
        out[i + 2] = uint8_t(argb >> 16);
        out[i + 3] = uint8_t(argb >> 24);
    }
    return out;
}

std::vector<uint8_t> Dds(uint32_t argb) {
    plat::gfx::DecodedImage image;
    image.layout = plat::gfx::PixelLayout::DXT1;
    image.fileFormat = plat::gfx::kImageFileDds;
    plat::gfx::ImageLevel level;
    level.width = level.height = 4;
    const auto pixels = SolidBgra(argb, 4, 4);
    level.data = plat::gfx::CompressDxt1(pixels.data(), 4, 4, false);
    image.levels.push_back(std::move(level));
    return plat::gfx::EncodeDds(image);
}

// An image the loader knows by its content, whatever its name says.
std::vector<uint8_t> Bmp(uint32_t argb) {
    std::vector<uint8_t> indices(16, 0);
    return plat::gfx::EncodeBmp8(indices.data(), 4, 4, {argb});
}

// The ARGB colour of texel (0, 0), read through an A8R8G8B8 copy of level 0.
uint32_t Texel(IDirect3DDevice8* device, IDirect3DTexture8* texture) {
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    IDirect3DSurface8* from = nullptr;
    IDirect3DSurface8* copy = nullptr;
    device->CreateImageSurface(desc.Width, desc.Height, D3DFMT_A8R8G8B8, &copy);
    texture->GetSurfaceLevel(0, &from);
    D3DXLoadSurfaceFromSurface(copy, nullptr, nullptr, from, nullptr, nullptr, D3DX_FILTER_NONE, 0);
    from->Release();
    D3DLOCKED_RECT rect{};
    uint32_t argb = 0;
    if (SUCCEEDED(copy->LockRect(&rect, nullptr, 0))) {
        std::memcpy(&argb, rect.pBits, 4);
        copy->UnlockRect();
    }
    copy->Release();
    return argb;
}

}  // namespace

TEST(E1TextureLoad, WithoutDxt1TheJpegImageComesFirst) {
    const std::vector<uint8_t> waterDds = Dds(kGreen), waterJpg = Bmp(kRed), grassDds = Dds(kGreen);
    const plat::ResourceEntry table[] = {
        {plat::ResourceType::RcData, "water.dds", waterDds.data(), waterDds.size()},
        {plat::ResourceType::RcData, "water.jpg", waterJpg.data(), waterJpg.size()},
        {plat::ResourceType::RcData, "grass.dds", grassDds.data(), grassDds.size()},
    };
    plat::SetResourceTable(table);
    struct Case {
        bool firstEdition;
        uint32_t dxt1;
        const char* name;
        uint32_t colour;
    };
    const Case cases[] = {
        {true, 0, "water", kRed},     // "water" from "water.jpg"
        {true, 1, "water", kGreen},   // with DXT1 the ".dds" image
        {true, 0, "grass", kGreen},   // no ".jpg" image: the converted ".dds" image
        {false, 0, "water", kGreen},  // the program converts its ".dds" image
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.firstEdition ? " first edition" : " program") +
                     (c.dxt1 ? " DXT1" : ""));
        plat::gfx::RecordingDevice* device = plat::gfx::RecordingDevice::Create(64, 48);
        ASSERT_NE(device, nullptr);
        std::unique_ptr<CD3DEnvironment> env =
            c.firstEdition ? std::make_unique<CE1Environment>() : std::make_unique<CD3DEnvironment>();
        env->Attach(device, nullptr);
        env->m_installDir = "/nonexistent-qv-dir/";
        env->m_dxt1 = c.dxt1;
        TextureEntry entry;
        ASSERT_EQ(env->LoadTexture(entry, TextureDesc{11, 0, c.name, 0}), D3D_OK);
        ASSERT_NE(entry.texture, nullptr);
        EXPECT_EQ(Texel(device, entry.texture), c.colour);
        entry.texture->Release();
        env->Destroy();
    }
    plat::SetResourceTable({});
}
