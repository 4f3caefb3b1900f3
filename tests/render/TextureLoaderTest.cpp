/*
 * Builds tiny one-colour images in memory and checks what CD3DEnvironment makes of them: pixel
 * format, level count, first texel, alpha flag and stored name. The fixture registers the images
 * as resources, attaches a recording device and points the install folder at a temporary
 * directory, so a test can place a file against a resource of the same name. Load fills an entry
 * whose texture then belongs to the test, while GetTexture goes through the environment's own
 * table and hands out counted references. The last test leaves the fixture aside and loads the
 * whole built-in texture table, with and without DXT1.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/ImageWriter.h"
#include "platform/gfx/D3DXTex.h"
#include "platform/gfx/RecordingDevice.h"
#include "platform/win32/Resources.h"
#include "render/D3DEnvironment.h"
#include "render/RenderTables.h"

namespace {

namespace fs = std::filesystem;
using plat::gfx::RecordingDevice;

// Colours are 0xAARRGGBB. Their channels are 0 or 255, which the 5:6:5 endpoints of a DXT1 block
// hold exactly, so a compressed texture can be compared with no tolerance.
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu;

// The low byte goes first, giving B, G, R, A in memory: kRed (0xFFFF0000) becomes 00 00 FF FF.
// Read back as a little-endian 32-bit word, the four bytes are the ARGB value again, which Texel
// relies on.
std::vector<uint8_t> SolidBgra(uint32_t argb, uint32_t w, uint32_t h)
{
    std::vector<uint8_t> out(size_t(w) * h * 4);
    for (size_t i = 0; i < out.size(); i += 4) {
        out[i] = uint8_t(argb);
        out[i + 1] = uint8_t(argb >> 8);
        out[i + 2] = uint8_t(argb >> 16);
        out[i + 3] = uint8_t(argb >> 24);
    }
    return out;
}

// A DXT1 DDS of one colour with a full chain of its own levels (8 x 8 down to 1 x 1).
std::vector<uint8_t> Dds(uint32_t argb)
{
    plat::gfx::DecodedImage image;
    image.layout = plat::gfx::PixelLayout::DXT1;
    image.fileFormat = plat::gfx::kImageFileDds;
    // The sizes run 8, 4, 2, 1; then 1 / 2 gives 0 and ends the loop. These four levels are the 4
    // that the mip test expects of "grass" at high resolution.
    for (uint32_t size = 8; size >= 1; size /= 2) {
        plat::gfx::ImageLevel level;
        level.width = level.height = size;
        const auto pixels = SolidBgra(argb, size, size);
        level.data = plat::gfx::CompressDxt1(pixels.data(), size, size, false);
        image.levels.push_back(std::move(level));
    }
    return plat::gfx::EncodeDds(image);
}

std::vector<uint8_t> Tga(uint32_t argb)
{
    const auto pixels = SolidBgra(argb, 2, 2);
    return plat::gfx::EncodeTga(pixels.data(), 2, 2, plat::gfx::TgaOptions{});
}

// An 8-bit bitmap whose indices are all 0, so the single palette entry colours the whole picture.
// The default 4 x 4 size is what gives "car.bmp" its three levels (4, 2, 1).
std::vector<uint8_t> Bmp(uint32_t argb, uint32_t size = 4)
{
    std::vector<uint8_t> indices(size_t(size) * size, 0);
    return plat::gfx::EncodeBmp8(indices.data(), size, size, {argb});
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    // Binary mode keeps the bytes from newline translation. The stream closes when the function
    // returns, so the loader finds the complete file.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The ARGB colour of texel (0, 0) of level 0, or 0 when it cannot be read.
uint32_t Texel(IDirect3DTexture8* texture)
{
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    IDirect3DSurface8* from = nullptr;
    if (desc.Format != D3DFMT_A8R8G8B8) {
        // Read a compressed texture through an A8R8G8B8 copy of its first level.
        IDirect3DDevice8* device = nullptr;
        // GetDevice and GetSurfaceLevel each add a reference, so both are released below, or every
        // read would leave one behind.
        texture->GetDevice(&device);
        IDirect3DSurface8* copy = nullptr;
        device->CreateImageSurface(desc.Width, desc.Height, D3DFMT_A8R8G8B8, &copy);
        texture->GetSurfaceLevel(0, &from);
        D3DXLoadSurfaceFromSurface(copy, nullptr, nullptr, from, nullptr, nullptr, D3DX_FILTER_NONE, 0);
        from->Release();
        device->Release();
        // The copy takes the place of the source surface, so the lock and the final Release below
        // serve both branches.
        from = copy;
    } else {
        texture->GetSurfaceLevel(0, &from);
    }
    D3DLOCKED_RECT rect{};
    uint32_t argb = 0;
    if (SUCCEEDED(from->LockRect(&rect, nullptr, 0))) {
        std::memcpy(&argb, rect.pBits, 4);
        from->UnlockRect();
    }
    from->Release();
    return argb;
}

D3DFORMAT FormatOf(IDirect3DTexture8* texture)
{
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    return desc.Format;
}

class TextureLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep test runs that go on at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("qv_textures_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        add(plat::ResourceType::RcData, "grass.dds", Dds(kGreen));
        add(plat::ResourceType::RcData, "pathrail.dds", Dds(kWhite));
        add(plat::ResourceType::RcData, "Tree01S.tga", Tga(0x80FF0000u));
        add(plat::ResourceType::RcData, "car.bmp", Bmp(kBlue));
        add(plat::ResourceType::RcData, "onlyjpg.jpg", Bmp(kRed)); // content decides, not the name
        // The decimal name stands for a numeric id: a description without a name, such as
        // TextureDesc{2, 198, nullptr, 0}, finds this entry through its 198.
        add(plat::ResourceType::Bitmap, "198", Bmp(kWhite, 32));
        // The table borrows the names and bytes held in store and copies neither, so store has to
        // stay alive while the table is in use.
        for (auto& [type, name, bytes] : store)
            table.push_back({type, name.c_str(), bytes.data(), bytes.size()});
        plat::SetResourceTable(table);

        device = RecordingDevice::Create(64, 48);
        ASSERT_NE(device, nullptr);
        // The environment takes over the reference that Create returned. TearDown therefore has no
        // Release of its own for the device and leaves it to Destroy.
        env.Attach(device, nullptr);
        env.m_installDir = dir.string() + "/";
        env.m_dxt1 = 1;
    }
    void TearDown() override
    {
        env.Destroy();
        plat::SetResourceTable({});
        // The error_code overload reports a failed removal without throwing, so a leftover folder
        // does not fail the test.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Keeps the bytes but does not publish them: the loader sees an image once it has a row in
    // table and the table has been passed to SetResourceTable.
    void add(plat::ResourceType type, const char* name, std::vector<uint8_t> bytes)
    {
        store.push_back({type, name, std::move(bytes)});
    }

    // Loads into a fresh entry; the test owns the texture it returns.
    HRESULT Load(const TextureDesc& desc, TextureEntry& entry)
    {
        // The old contents are overwritten with no Release, so a test that uses one entry twice
        // must release its first texture before it loads again.
        entry = TextureEntry{};
        return env.LoadTexture(entry, desc);
    }

    struct Stored {
        plat::ResourceType type;
        std::string name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Stored> store;
    std::vector<plat::ResourceEntry> table;
    fs::path dir;
    CD3DEnvironment env;
    RecordingDevice* device = nullptr;
};

TEST_F(TextureLoaderTest, SearchOrderOfNamedTextures)
{
    WriteFile(dir / "override.dds", Dds(kRed));
    WriteFile(dir / "Mixed.JPG", Bmp(kBlue)); // found without regard to case
    add(plat::ResourceType::RcData, "override.dds", Dds(kGreen));
    table.push_back({plat::ResourceType::RcData, store.back().name.c_str(), store.back().bytes.data(),
                     store.back().bytes.size()});
    plat::SetResourceTable(table);

    // The last column is the entry's alpha flag, not the alpha of the texel: "grass" has an opaque
    // texel (0xFF) and the flag 0, while the TGA has 0x80 and the flag 1.
    struct Case {
        const char* name;
        uint32_t dxt1;
        bool found;
        D3DFORMAT format;
        uint32_t texel;
        uint32_t alpha;
    };
    const Case cases[] = {
        {"grass", 1, true, D3DFMT_DXT1, kGreen, 0},        // resource .dds
        {"override", 1, true, D3DFMT_DXT1, kRed, 0},       // the install folder's file wins
        {"mixed", 1, true, D3DFMT_A8R8G8B8, kBlue, 0},     // no .dds anywhere: the .jpg file
        {"onlyjpg", 1, true, D3DFMT_A8R8G8B8, kRed, 0},    // the .jpg resource
        {"car.bmp", 1, true, D3DFMT_A8R8G8B8, kBlue, 0},   // a name with an extension
        {"Tree01S.tga", 1, true, D3DFMT_A8R8G8B8, 0x80FF0000u, 1}, // TGAs blend
        {"grass", 0, true, D3DFMT_A8R8G8B8, kGreen, 0},    // converted in software
        {"missing", 1, false, D3DFMT_UNKNOWN, 0, 0},
        {"missing.bmp", 1, false, D3DFMT_UNKNOWN, 0, 0},
        {"missing.tga", 1, false, D3DFMT_UNKNOWN, 0, 0},
    };
    for (const Case& c : cases) {
        // Set anew for each row because "grass" appears with both values: DXT1 stays compressed
        // with 1 and becomes A8R8G8B8 with 0, the texel being green either way.
        env.m_dxt1 = c.dxt1;
        TextureEntry entry;
        const HRESULT hr = Load(TextureDesc{0, 0, c.name, 0}, entry);
        EXPECT_EQ(SUCCEEDED(hr), c.found) << c.name;
        if (!c.found) {
            // A failed load must leave neither a texture nor a name, since a name left behind
            // would make the entry look loaded. The continue also keeps the null pointer away from
            // the reads below.
            EXPECT_EQ(entry.texture, nullptr) << c.name;
            EXPECT_STREQ(entry.name, "") << c.name;
            continue;
        }
        ASSERT_NE(entry.texture, nullptr) << c.name;
        EXPECT_EQ(FormatOf(entry.texture), c.format) << c.name;
        EXPECT_EQ(Texel(entry.texture), c.texel) << c.name;
        EXPECT_EQ(entry.alpha, c.alpha) << c.name;
        EXPECT_STREQ(entry.name, c.name) << c.name;
        entry.texture->Release();
    }
}

// A full chain has one level more than the number of halvings down to 1: 8 x 8 gives 4, 4 x 4
// gives 3 and 256 x 256 gives 9. The sky key holds a texture to one level even with high
// resolution on, and the TGA keeps its nine with it off.
TEST_F(TextureLoaderTest, MipLevelsFollowTheOptionExceptForTheSkyAndCarriedTgas)
{
    struct Case {
        const char* name;
        uint32_t key;
        bool highResolution;
        DWORD levels;
    };
    const Case cases[] = {
        {"grass", 0, false, 1},
        {"grass", 0, true, 4},
        {"grass", RenderTables::kKeySky, true, 1},
        {"car.bmp", 0, false, 1},
        {"car.bmp", 0, true, 3},
        {"Tree01S.tga", 0, false, 9}, // the carried TGA, scaled to 256 x 256, always has a full chain
    };
    for (const Case& c : cases) {
        env.m_highResolutionTextures = c.highResolution;
        TextureEntry entry;
        ASSERT_EQ(Load(TextureDesc{0, 0, c.name, c.key}, entry), D3D_OK) << c.name;
        EXPECT_EQ(entry.texture->GetLevelCount(), c.levels) << c.name << " " << c.highResolution;
        entry.texture->Release();
    }
}

TEST_F(TextureLoaderTest, BitmapsAreNamelessAndFollowTheDxt1Flag)
{
    for (uint32_t dxt1 : {1u, 0u}) {
        env.m_dxt1 = dxt1;
        TextureEntry entry;
        // Calls LoadTexture directly, because Load would clear the entry first and hide whether
        // the loader itself wipes an old name.
        std::strcpy(entry.name, "stale");
        ASSERT_EQ(env.LoadTexture(entry, TextureDesc{2, 198, nullptr, 0}), D3D_OK);
        EXPECT_EQ(FormatOf(entry.texture), dxt1 ? D3DFMT_DXT1 : D3DFMT_A8R8G8B8);
        EXPECT_STREQ(entry.name, "");
        EXPECT_EQ(entry.alpha, 0u);
        entry.texture->Release();
    }
    TextureEntry missing;
    // No resource is registered under 208, so this is the failing path for a numbered bitmap.
    EXPECT_TRUE(FAILED(env.LoadTexture(missing, TextureDesc{9, 208, nullptr, 0})));
    EXPECT_EQ(missing.texture, nullptr);
}

// Both images are plain white and hold no black texel, so the flag follows from the key in the
// description and not from what the pixels contain.
TEST_F(TextureLoaderTest, AColourKeySetsTheAlphaFlagOnEveryPath)
{
    TextureEntry entry;
    ASSERT_EQ(Load(TextureDesc{60, 0, "pathrail", RenderTables::kKeyBlack}, entry), D3D_OK);
    EXPECT_EQ(entry.alpha, 1u); // also when the .dds was loaded without the key
    entry.texture->Release();
    ASSERT_EQ(Load(TextureDesc{14, 198, nullptr, RenderTables::kKeyBlack}, entry), D3D_OK);
    EXPECT_EQ(entry.alpha, 1u);
    entry.texture->Release();
}

// The resource "pathrail.dds" does exist, and an unkeyed .dds is converted in software when m_dxt1
// is 0, as "grass" shows. It is the colour key that rules the conversion out here.
TEST_F(TextureLoaderTest, WithoutDxt1AKeyedTextureWithoutAJpegStaysEmpty)
{
    env.m_dxt1 = 0;
    TextureEntry entry;
    EXPECT_TRUE(FAILED(Load(TextureDesc{60, 0, "pathrail", RenderTables::kKeyBlack}, entry)));
    EXPECT_EQ(entry.texture, nullptr);
}

// With m_dxt1 at 0 the texture is A8R8G8B8, so the first four bytes of a locked level are one
// texel. Reading every level catches a chain that was created but filled only at the top.
TEST_F(TextureLoaderTest, SoftwareConversionFillsEveryLevelItMakes)
{
    env.m_dxt1 = 0;
    for (bool high : {false, true}) {
        env.m_highResolutionTextures = high;
        TextureEntry entry;
        ASSERT_EQ(Load(TextureDesc{73, 0, "grass", 0}, entry), D3D_OK);
        const DWORD levels = entry.texture->GetLevelCount();
        EXPECT_EQ(levels, high ? 4u : 1u);
        for (DWORD level = 0; level < levels; ++level) {
            D3DLOCKED_RECT rect{};
            ASSERT_EQ(entry.texture->LockRect(level, &rect, nullptr, 0), D3D_OK);
            uint32_t argb = 0;
            std::memcpy(&argb, rect.pBits, 4);
            entry.texture->UnlockRect(level);
            EXPECT_EQ(argb, kGreen) << "level " << level;
        }
        entry.texture->Release();
    }
}

// The table starts with 85 slots, so the first unknown name lands at index 85 and makes the size
// 86. Asking again in other letter case must find that slot and not append another.
TEST_F(TextureLoaderTest, GetTextureLoadsUnknownNamesIntoNewSlotsOnce)
{
    IDirect3DTexture8* first = env.GetTexture("car.bmp");
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(env.m_textures.size(), 86u);
    EXPECT_EQ(env.m_textures[85].texture, first);
    IDirect3DTexture8* again = env.GetTexture("CAR.BMP");
    EXPECT_EQ(again, first);
    EXPECT_EQ(env.m_textures.size(), 86u);
    // Release returns the count that is left, so AddRef followed by Release reads it: 3 goes to 4
    // and back to 3. The two releases after it give back the callers' references and leave the
    // table's.
    first->AddRef();
    EXPECT_EQ(first->Release(), 3u); // the table's and two callers'
    first->Release();
    again->Release();

    // A name that cannot be loaded must not grow the table, or each repeated request would add an
    // empty slot.
    EXPECT_EQ(env.GetTexture("nothing.bmp"), nullptr);
    EXPECT_EQ(env.m_textures.size(), 86u);
}

// The 53-character name is stored as its first 31, "a_texture_name_that_is_far_too_". The file is
// still found by the full name, but a later lookup has to match the cut form, or it would append a
// second slot.
TEST_F(TextureLoaderTest, LongNamesAreCutAndStillShareTheirSlot)
{
    const std::string longName = "a_texture_name_that_is_far_too_long_for_its_field.bmp";
    WriteFile(dir / longName, Bmp(kRed));
    IDirect3DTexture8* first = env.GetTexture(longName.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::strlen(env.m_textures[85].name), 31u);
    IDirect3DTexture8* again = env.GetTexture(longName.c_str());
    EXPECT_EQ(again, first);
    EXPECT_EQ(env.m_textures.size(), 86u);
    first->Release();
    again->Release();
}

TEST_F(TextureLoaderTest, EmptyInstallDirMeansTheCurrentFolder)
{
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    // The file is red and the resource of the same name green, so a red texel proves that the
    // current folder was searched.
    WriteFile(dir / "grass.dds", Dds(kRed));
    env.m_installDir.clear();
    TextureEntry entry;
    const HRESULT hr = Load(TextureDesc{73, 0, "grass", 0}, entry);
    // The current folder belongs to the whole process, so it is restored before the assertion. An
    // early return would otherwise leave later tests in a folder that TearDown deletes.
    fs::current_path(before);
    ASSERT_EQ(hr, D3D_OK);
    EXPECT_EQ(Texel(entry.texture), kRed);
    entry.texture->Release();
}

TEST(BuiltInTextures, EveryRowOfTheTextureTableLoads)
{
    plat::SetResourceTable({});
    RecordingDevice* device = RecordingDevice::Create(64, 48);
    ASSERT_NE(device, nullptr);
    for (uint32_t dxt1 : {1u, 0u}) {
        CD3DEnvironment env;
        env.Attach(device, nullptr);
        // Create gives one reference and each round adds one for its environment to release, so
        // one is left after both rounds for the final Release.
        device->AddRef(); // each environment releases one reference
        env.m_dxt1 = dxt1;
        // The folder does not exist, so no stray file can stand in for a resource. It and m_dxt1
        // have to be set before the load that reads them.
        env.m_installDir = "/nonexistent-quorvane-folder/";
        env.LoadTexturesAndMaterials();
        for (const TextureDesc& row : RenderTables::TextureDescs()) {
            const TextureEntry& entry = env.m_textures[static_cast<size_t>(row.slot)];
            // Without DXT1 the keyed .dds textures have no fallback: they stay empty.
            const bool keyedDds = row.name && !std::strchr(row.name, '.') && row.colourKey != 0;
            // A keyed name without a dot is the case that cannot be converted. The continue skips
            // the alpha check as well, since nothing was loaded into the slot.
            if (!dxt1 && keyedDds) {
                EXPECT_EQ(entry.texture, nullptr) << row.slot;
                continue;
            }
            EXPECT_NE(entry.texture, nullptr) << "slot " << row.slot << " " << (row.name ? row.name : "bitmap");
            const bool blends = row.colourKey != 0 || (row.name && std::strstr(row.name, ".tga"));
            EXPECT_EQ(entry.alpha, blends ? 1u : 0u) << row.slot;
        }
        // Slots 4 and 74 stay empty in both rounds, so code that indexes the table has to allow
        // for a null texture there.
        EXPECT_EQ(env.m_textures[4].texture, nullptr);
        EXPECT_EQ(env.m_textures[74].texture, nullptr);
    }
    device->Release();
}

} // namespace
