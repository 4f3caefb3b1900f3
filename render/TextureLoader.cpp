// The texture half of the environment: loading the constant texture rows and textures named by
// meshes, with the program's search order (override file under "InstallDir" first, then the
// resource compiled into the program).
#include <cstring>
#include <string>

#include "platform/gfx/D3DXTex.h"
#include "platform/win32/Resources.h"
#include "render/D3DEnvironment.h"

namespace {

// Gives the real spelling of an existing override file, or else the directory and name joined as
// they stand; no separator is added, so installDir must end in one.
std::string InstallPath(const std::string& installDir, const std::string& name)
{
    // Override files are found without regard to case, as on the platform the games come from;
    // a file that is not there still goes to the loader, which reports its own error.
    if (auto found = plat::FindInstallFile(installDir, name))
        return found->string();
    return installDir + name;
}

} // namespace

HRESULT CD3DEnvironment::LoadTexture(TextureEntry& entry, const TextureDesc& desc)
{
    IDirect3DDevice8* device = m_device;
    // Sky textures (key opaque white) and everything with the option off get a single level.
    const UINT mips = (m_highResolutionTextures && desc.colourKey != RenderTables::kKeySky) ? D3DX_DEFAULT : 1;
    IDirect3DTexture8* texture = nullptr;
    HRESULT hr = E_FAIL;

    if (desc.bitmap != 0) {
        hr = D3DXCreateTextureFromResourceEx(device, nullptr, MAKEINTRESOURCEA(static_cast<unsigned>(desc.bitmap)), D3DX_DEFAULT,
                                             D3DX_DEFAULT, mips, 0, m_dxt1 ? D3DFMT_DXT1 : D3DFMT_A8R8G8B8,
                                             D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT, desc.colourKey,
                                             nullptr, nullptr, &texture);
        if (FAILED(hr) || !texture) {
            entry.texture = nullptr;
            return FAILED(hr) ? hr : E_FAIL;
        }
        entry.texture = texture;
        entry.name[0] = '\0';
    } else if (desc.name && std::strchr(desc.name, '.')) {
        const std::string name = desc.name;
        const std::string file = InstallPath(m_installDir, name);
        if (name.find(".tga") != std::string::npos) {
            // TGA images carry their own alpha; they are scaled to 256 x 256.
            hr = D3DXCreateTextureFromFileEx(device, file.c_str(), 256, 256, mips, 0, D3DFMT_A8R8G8B8,
                                             D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                             &texture);
            if (FAILED(hr) || !texture) {
                texture = nullptr;
                // The carried copy always gets a full chain.
                hr = D3DXCreateTextureFromResourceEx(device, nullptr, desc.name, 256, 256, D3DX_DEFAULT, 0,
                                                     D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                     D3DX_DEFAULT, 0, nullptr, nullptr, &texture);
            }
            if (FAILED(hr) || !texture) {
                entry.texture = nullptr;
                return FAILED(hr) ? hr : E_FAIL;
            }
            entry.alpha = 1;
        } else {
            hr = D3DXCreateTextureFromFileEx(device, file.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, mips, 0,
                                             D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT,
                                             desc.colourKey, nullptr, nullptr, &texture);
            if (FAILED(hr) || !texture) {
                texture = nullptr;
                hr = D3DXCreateTextureFromResourceEx(device, nullptr, desc.name, D3DX_DEFAULT, D3DX_DEFAULT, mips,
                                                     0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                     D3DX_DEFAULT, desc.colourKey, nullptr, nullptr, &texture);
            }
            if (FAILED(hr) || !texture) {
                entry.texture = nullptr;
                return FAILED(hr) ? hr : E_FAIL;
            }
        }
        entry.texture = texture;
        SetTextureName(entry, desc.name);
    } else if (desc.name) {
        const std::string dds = std::string(desc.name) + ".dds";
        const std::string jpg = std::string(desc.name) + ".jpg";
        constexpr DWORD filter = D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER;
        constexpr DWORD mipFilter = D3DX_FILTER_BOX;
        bool converted = false;
        // The ".jpg" image: the override file, then the resource; null when neither loads.
        auto LoadJpeg = [&](const std::string& name) -> IDirect3DTexture8* {
            IDirect3DTexture8* loaded = nullptr;
            hr = D3DXCreateTextureFromFileEx(device, InstallPath(m_installDir, name).c_str(), D3DX_DEFAULT,
                                             D3DX_DEFAULT, mips, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, filter,
                                             mipFilter, desc.colourKey, nullptr, nullptr, &loaded);
            if (FAILED(hr) || !loaded) {
                loaded = nullptr;
                hr = D3DXCreateTextureFromResourceEx(device, nullptr, name.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, mips,
                                                     0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, filter, mipFilter,
                                                     desc.colourKey, nullptr, nullptr, &loaded);
            }
            if (FAILED(hr))
                loaded = nullptr;
            return loaded;
        };

        // Its JPEG image first where the edition carries one for adapters without DXT1; a texture
        // without one still gets the converted ".dds" image below.
        bool triedJpeg = false;
        if (!m_dxt1 && m_profile->jpegFirstWithoutDxt1) {
            texture = LoadJpeg(jpg);
            triedJpeg = true;
        }

        if (texture) {
            // Found as ".jpg".
        } else if (m_dxt1) {
            hr = D3DXCreateTextureFromFileEx(device, InstallPath(m_installDir, dds).c_str(), D3DX_DEFAULT,
                                             D3DX_DEFAULT, mips, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, filter, mipFilter,
                                             0, nullptr, nullptr, &texture);
            if (FAILED(hr) || !texture) {
                texture = nullptr;
                hr = D3DXCreateTextureFromResourceEx(device, nullptr, dds.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, mips,
                                                     0, D3DFMT_DXT1, D3DPOOL_MANAGED, filter, mipFilter, 0, nullptr,
                                                     nullptr, &texture);
            }
            if (FAILED(hr))
                texture = nullptr;
        } else if (desc.colourKey == 0) {
            // The adapter cannot use DXT1: convert the carried image in software, level by level.
            IDirect3DTexture8* compressed = nullptr;
            D3DXIMAGE_INFO info{};
            hr = D3DXCreateTextureFromResourceEx(device, nullptr, dds.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, mips, 0,
                                                 D3DFMT_DXT1, D3DPOOL_MANAGED, filter, mipFilter, 0, &info, nullptr,
                                                 &compressed);
            if (SUCCEEDED(hr) && compressed) {
                // The copy gets the levels the compressed texture really has (one with the option
                // off), so that every level of it is filled.
                const DWORD levels = compressed->GetLevelCount();
                IDirect3DTexture8* copy = nullptr;
                hr = device->CreateTexture(info.Width, info.Height, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                           &copy);
                if (SUCCEEDED(hr) && copy) {
                    for (DWORD level = 0; level < levels && SUCCEEDED(hr); ++level) {
                        IDirect3DSurface8* from = nullptr;
                        IDirect3DSurface8* to = nullptr;
                        hr = compressed->GetSurfaceLevel(level, &from);
                        if (SUCCEEDED(hr))
                            hr = copy->GetSurfaceLevel(level, &to);
                        if (SUCCEEDED(hr))
                            hr = D3DXLoadSurfaceFromSurface(to, nullptr, nullptr, from, nullptr, nullptr,
                                                            D3DX_FILTER_BOX, 0);
                        if (to)
                            to->Release();
                        if (from)
                            from->Release();
                    }
                    if (SUCCEEDED(hr)) {
                        texture = copy;
                        converted = true;
                    } else {
                        copy->Release();
                    }
                }
                compressed->Release();
            }
        }

        if (!texture && !converted && !triedJpeg)
            texture = LoadJpeg(jpg);
        if (!texture) {
            entry.texture = nullptr;
            return FAILED(hr) ? hr : E_FAIL;
        }
        entry.texture = texture;
        SetTextureName(entry, desc.name);
    } else {
        // A descriptor with neither a bitmap nor a name names nothing.
        entry.texture = nullptr;
        return D3DERR_INVALIDCALL;
    }

    if (desc.colourKey != 0)
        entry.alpha = 1;
    return D3D_OK;
}
