// Looking textures up by name for meshes.
#include "render/D3DEnvironment.h"

IDirect3DTexture8* CD3DEnvironment::GetTexture(const char* name)
{
    if (!name || !*name)
        return nullptr;
    // Only slots that hold a texture can match: an empty or failed slot keeps an empty name, and
    // the signal slots copy the nameless lamp bitmaps.
    for (const TextureEntry& entry : m_textures) {
        if (entry.texture && TextureNameMatches(entry, name)) {
            entry.texture->AddRef();
            return entry.texture;
        }
    }
    TextureEntry entry;
    const TextureDesc desc{0, 0, name, 0};
    if (FAILED(LoadTexture(entry, desc)) || !entry.texture)
        return nullptr;
    entry.texture->AddRef(); // the table keeps one reference, the caller gets one
    m_textures.push_back(entry);
    return entry.texture;
}
