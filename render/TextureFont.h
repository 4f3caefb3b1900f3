#pragma once

#include <cstdint>

#include "platform/gfx/D3D8.h"

// Screen-space text of one font face: the printable characters are rasterised once into a
// texture with their coverage as alpha, and each string is drawn as textured quads in screen
// pixels. The font records its own device state blocks and never goes through the render-state
// cache; the caller's device state is back in force after each DrawText.
class CTextureFont {
public:
    enum : uint32_t {
        kBold = 1,
        kItalic = 2,
        kZEnable = 4, // accepted; the depth test stays off
    };
    // DrawText flag: linear filtering of the glyphs.
    static constexpr uint32_t kFiltered = 4;

    // The characters that have glyphs.
    static constexpr int kFirstChar = 32;
    static constexpr int kLastChar = 126;
    // Screen vertices in the buffer, and the most triangles drawn in one call.
    static constexpr uint32_t kMaxVertices = 300;
    static constexpr uint32_t kScreenVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

    struct ScreenVertex {
        float x, y, z, rhw;
        D3DCOLOR colour;
        float u, v;
    };

    // The face name is cut to the field's length.
    CTextureFont(const char* faceName, uint32_t height, uint32_t flags = 0);
    CTextureFont(const CTextureFont&) = delete;
    CTextureFont& operator=(const CTextureFont&) = delete;
    ~CTextureFont();

    // Rasterises the glyphs into a new texture. The texture's error, or E_FAIL when the face
    // cannot be found or the texture cannot be filled.
    HRESULT InitDeviceObjects(IDirect3DDevice8* device);
    // Makes the vertex buffer and records the two state blocks.
    HRESULT RestoreDeviceObjects();
    // Releases the vertex buffer and deletes both state blocks.
    void InvalidateDeviceObjects();
    // Releases the texture and forgets the device.
    void DeleteDeviceObjects();

    // Draws a zero-terminated string with its top left at screen pixel (x, y) in the ARGB colour;
    // a newline goes back to x one line lower, characters outside 32 to 126 are skipped. E_FAIL
    // without a device or before the device objects are made; else 0, or the first failing draw.
    HRESULT DrawText(float x, float y, D3DCOLOR colour, const char* text, uint32_t flags = 0);

    char m_faceName[80] = {};
    uint32_t m_height;
    uint32_t m_flags;
    IDirect3DDevice8* m_device = nullptr;      // not owned
    IDirect3DTexture8* m_texture = nullptr;    // owned
    IDirect3DVertexBuffer8* m_vertexBuffer = nullptr; // owned
    uint32_t m_textureWidth = 0;
    uint32_t m_textureHeight = 0;
    float m_textScale = 1.0f;
    // Left, top, right and bottom texture coordinates of the characters 32 up.
    float m_texCoords[96][4] = {};
    DWORD m_savedStateBlock = 0;
    DWORD m_drawTextStateBlock = 0;

private:
    void RecordTextState();
};
