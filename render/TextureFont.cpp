/*
 * Draws text from one glyph texture, prepared in two stages. InitDeviceObjects rasterises the
 * characters into coverage bytes, packs them as texels and keeps each cell's texture rectangle;
 * RestoreDeviceObjects then makes the vertex buffer and the state blocks, which record that
 * texture. DrawText turns a string into quads and draws them in runs that fit the buffer.
 * InvalidateDeviceObjects undoes the second stage and DeleteDeviceObjects the first. The text
 * scale links preparation and drawing: glyphs shrunk to fit a small texture are enlarged again on
 * screen.
 */
#include "render/TextureFont.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gfx/GlyphRasterizer.h"

namespace {

// Texels: white with the glyph's coverage, in 16 steps, as alpha.
uint16_t TexelOf(uint8_t coverage)
{
    // Keeps the top four bits: coverage 255 gives 0xFFFF, 16 gives 0x1FFF, and anything below 16
    // becomes fully transparent 0.
    const uint16_t a = coverage >> 4;
    return a > 0 ? static_cast<uint16_t>(0x0FFF | (a << 12)) : 0;
}

// Rounded a × b / c, as the font height is scaled from points to pixels.
int MulDiv(int a, int b, int c)
{
    return static_cast<int>(std::lround(static_cast<double>(a) * b / c));
}

// Text is laid out at 96 pixels to the inch, whatever the screen.
constexpr int kPixelsPerInch = 96;

} // namespace

CTextureFont::CTextureFont(const char* faceName, uint32_t height, uint32_t flags)
    : m_height(height), m_flags(flags)
{
    // The field starts zeroed and its last byte is never written, so a cut name stays terminated.
    if (faceName)
        std::strncpy(m_faceName, faceName, sizeof(m_faceName) - 1);
}

CTextureFont::~CTextureFont()
{
    // This order matters: deleting the state blocks needs the device pointer that
    // DeleteDeviceObjects clears.
    InvalidateDeviceObjects();
    DeleteDeviceObjects();
}

HRESULT CTextureFont::InitDeviceObjects(IDirect3DDevice8* device)
{
    if (!device)
        return E_FAIL;
    // A second call replaces the glyphs of the first.
    SafeRelease(m_texture);
    m_device = device;

    m_textScale = 1.0f;
    uint32_t size = m_height > 40 ? 1024 : m_height > 20 ? 512 : 256;
    D3DCAPS8 caps{};
    if (device->GetDeviceCaps(&caps) == D3D_OK && caps.MaxTextureWidth > 0 && caps.MaxTextureWidth < size) {
        // If the device allows 512 where 1024 is wanted, the scale is 0.5: glyphs are rasterised
        // at half size and DrawText divides by 0.5 to restore their size on screen.
        m_textScale = static_cast<float>(caps.MaxTextureWidth) / static_cast<float>(size);
        size = caps.MaxTextureWidth;
    }
    m_textureWidth = m_textureHeight = size;

    HRESULT hr = device->CreateTexture(size, size, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &m_texture);
    if (FAILED(hr)) {
        m_texture = nullptr;
        return hr;
    }

    // A height of 12 points at scale 1 gives 12 × 96 / 72 = 16 pixels.
    const int pixelHeight = MulDiv(static_cast<int>(m_height), static_cast<int>(kPixelsPerInch * m_textScale), 72);
    auto rasterizer = plat::gfx::OpenGlyphRasterizer(m_faceName, pixelHeight, (m_flags & kBold) != 0,
                                                     (m_flags & kItalic) != 0);
    if (!rasterizer) {
        // Without glyphs the font draws nothing rather than empty quads.
        SafeRelease(m_texture);
        return E_FAIL;
    }

    // Coverage of white text on black, one byte a pixel.
    const int side = static_cast<int>(size);
    std::vector<uint8_t> coverage(static_cast<size_t>(size) * size, 0);
    const int cellHeight = rasterizer->CellHeight();
    const float fsize = static_cast<float>(size);
    int x = 0, y = 0;
    for (int c = kFirstChar; c <= kLastChar; ++c) {
        const int width = rasterizer->Advance(static_cast<char>(c));
        // Starts a new row when the glyph and its one-texel gap no longer fit. The gaps beside and
        // below the cells keep linear filtering from blending in a neighbour.
        if (x + width + 1 > side) {
            x = 0;
            y += cellHeight + 1;
        }
        // Writes outside the bitmap are clipped by the rasteriser.
        rasterizer->Draw(static_cast<char>(c), coverage.data(), side, side, side, x, y);
        float* tc = m_texCoords[c - kFirstChar];
        // Stored as fractions of the texture: a cell 16 texels wide at x = 32 in a 256 texture
        // runs from 0.125 to 0.1875.
        tc[0] = static_cast<float>(x) / fsize;
        tc[1] = static_cast<float>(y) / fsize;
        tc[2] = static_cast<float>(x + width) / fsize;
        tc[3] = static_cast<float>(y + cellHeight) / fsize;
        x += width + 1;
    }

    D3DLOCKED_RECT locked{};
    hr = m_texture->LockRect(0, &locked, nullptr, 0);
    if (FAILED(hr) || !locked.pBits)
        return FAILED(hr) ? hr : E_FAIL;
    auto* bytes = static_cast<uint8_t*>(locked.pBits);
    for (uint32_t row = 0; row < size; ++row) {
        // Pitch is the byte distance between rows and may exceed two bytes per texel times the
        // width, so each row start is computed from it.
        auto* texels = reinterpret_cast<uint16_t*>(bytes + static_cast<size_t>(row) * static_cast<size_t>(locked.Pitch));
        for (uint32_t col = 0; col < size; ++col)
            texels[col] = TexelOf(coverage[static_cast<size_t>(row) * size + col]);
    }
    m_texture->UnlockRect(0);
    return D3D_OK;
}

// Called between BeginStateBlock and EndStateBlock, where the device records these settings
// instead of applying them.
void CTextureFont::RecordTextState()
{
    IDirect3DDevice8* d = m_device;
    // The texture becomes part of the block, so it must exist before RestoreDeviceObjects runs,
    // and replacing it calls for new blocks.
    d->SetTexture(0, m_texture);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    // Drops empty texels before blending. With an opaque colour the faintest stored alpha, 1 of
    // 15, expands to 17 and still passes the limit of 8.
    d->SetRenderState(D3DRS_ALPHAREF, 0x08);
    d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    d->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    // Both triangles of a glyph quad run clockwise on screen, so this culling keeps them.
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    d->SetRenderState(D3DRS_ZENABLE, FALSE);
    d->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    d->SetRenderState(D3DRS_CLIPPING, TRUE);
    d->SetRenderState(D3DRS_EDGEANTIALIAS, FALSE);
    d->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    d->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
    d->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE);
    d->SetRenderState(D3DRS_FOGENABLE, FALSE);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    d->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
    d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

HRESULT CTextureFont::RestoreDeviceObjects()
{
    if (!m_device)
        return E_FAIL;
    // Frees what an earlier call made, so repeated calls do not leak.
    InvalidateDeviceObjects();
    // A default-pool buffer must be released before a device reset and made again afterwards; the
    // managed glyph texture survives it.
    HRESULT hr = m_device->CreateVertexBuffer(kMaxVertices * sizeof(ScreenVertex), D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC,
                                              0, D3DPOOL_DEFAULT, &m_vertexBuffer);
    if (FAILED(hr)) {
        m_vertexBuffer = nullptr;
        return hr;
    }
    // Two identical blocks: the first captures and restores the caller's state, the second sets
    // the text state.
    for (DWORD* block : {&m_savedStateBlock, &m_drawTextStateBlock}) {
        hr = m_device->BeginStateBlock();
        if (FAILED(hr))
            return hr;
        RecordTextState();
        hr = m_device->EndStateBlock(block);
        if (FAILED(hr)) {
            *block = 0;
            return hr;
        }
    }
    return D3D_OK;
}

void CTextureFont::InvalidateDeviceObjects()
{
    SafeRelease(m_vertexBuffer);
    if (m_device) {
        if (m_savedStateBlock)
            m_device->DeleteStateBlock(m_savedStateBlock);
        if (m_drawTextStateBlock)
            m_device->DeleteStateBlock(m_drawTextStateBlock);
    }
    m_savedStateBlock = 0;
    m_drawTextStateBlock = 0;
}

void CTextureFont::DeleteDeviceObjects()
{
    SafeRelease(m_texture);
    m_device = nullptr;
}

HRESULT CTextureFont::DrawText(float x, float y, D3DCOLOR colour, const char* text, uint32_t flags)
{
    // A font whose device objects could not be made draws nothing.
    if (!m_device || !m_vertexBuffer || !m_texture || !m_savedStateBlock || !m_drawTextStateBlock || !text)
        return E_FAIL;
    IDirect3DDevice8* d = m_device;
    // Refreshes the saved block with the current values of the states it lists. This must come
    // before the text block overwrites them.
    d->CaptureStateBlock(m_savedStateBlock);
    d->ApplyStateBlock(m_drawTextStateBlock);
    d->SetVertexShader(kScreenVertexFvf);
    d->SetStreamSource(0, m_vertexBuffer, sizeof(ScreenVertex));
    // The text block sets both filters to point, so these overrides must follow it; the saved
    // block lists them too and puts them back.
    if (flags & kFiltered) {
        d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    }

    HRESULT result = D3D_OK;
    BYTE* data = nullptr;
    // Discard hands out fresh memory, so the device can still be reading vertices from an earlier
    // draw.
    if (FAILED(m_vertexBuffer->Lock(0, 0, &data, D3DLOCK_DISCARD)) || !data) {
        d->ApplyStateBlock(m_savedStateBlock);
        return E_FAIL;
    }
    auto* v = reinterpret_cast<ScreenVertex*>(data);
    uint32_t triangles = 0;
    const float texW = static_cast<float>(m_textureWidth), texH = static_cast<float>(m_textureHeight);
    // All cells share one height, so the space glyph's rectangle supplies the line height.
    const float* space = m_texCoords[0];
    float sx = x, sy = y;
    for (const char* p = text; *p; ++p) {
        const int c = static_cast<unsigned char>(*p);
        if (c == '\n') {
            sx = x;
            sy += (space[3] - space[1]) * texH / m_textScale;
            continue;
        }
        if (c < kFirstChar || c > kLastChar)
            continue;
        const float* tc = m_texCoords[c - kFirstChar];
        // Texture fraction times texture size gives texels; dividing by the scale gives screen
        // pixels.
        const float w = (tc[2] - tc[0]) * texW / m_textScale;
        const float h = (tc[3] - tc[1]) * texH / m_textScale;
        // Direct3D 8 puts pixel centres at whole coordinates, so the half-pixel shift lines texels
        // up with pixels: a 16-pixel glyph at x = 100 spans 99.5 to 115.5 and covers pixels 100 to
        // 115.
        const float left = sx - 0.5f, top = sy - 0.5f, right = sx + w - 0.5f, bottom = sy + h - 0.5f;
        *v++ = {left, bottom, 0.9f, 1.0f, colour, tc[0], tc[3]};
        *v++ = {left, top, 0.9f, 1.0f, colour, tc[0], tc[1]};
        *v++ = {right, bottom, 0.9f, 1.0f, colour, tc[2], tc[3]};
        *v++ = {right, top, 0.9f, 1.0f, colour, tc[2], tc[1]};
        *v++ = {right, bottom, 0.9f, 1.0f, colour, tc[2], tc[3]};
        *v++ = {left, top, 0.9f, 1.0f, colour, tc[0], tc[1]};
        triangles += 2;
        // Flushes when another six vertices would not fit. After 49 glyphs 294 vertices are in use
        // and one more fits; the 50th fills all 300 and triggers the draw.
        if (3 * triangles > kMaxVertices - 6) {
            m_vertexBuffer->Unlock();
            result = d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
            triangles = 0;
            data = nullptr;
            if (FAILED(result) || FAILED(m_vertexBuffer->Lock(0, 0, &data, D3DLOCK_DISCARD)) || !data) {
                d->ApplyStateBlock(m_savedStateBlock);
                return FAILED(result) ? result : E_FAIL;
            }
            v = reinterpret_cast<ScreenVertex*>(data);
        }
        sx += w;
    }
    m_vertexBuffer->Unlock();
    // Nothing is pending if the last glyph triggered a flush or none was drawable; the result then
    // stands as it is.
    if (triangles > 0)
        result = d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
    d->ApplyStateBlock(m_savedStateBlock);
    return result;
}
