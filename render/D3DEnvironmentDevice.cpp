// Device creation for the ride view, and the sky.
#include <algorithm>

#include "platform/gfx/D3DXTex.h"
#include "render/AlphaBatch.h"
#include "render/D3DDeviceSetup.h"
#include "render/D3DEnvironment.h"
#include "render/GeometryBatch.h"
#include "render/InstanceBatch.h"
#include "render/PrimitiveGroup.h"
#include "render/SkyTables.h"
#include "render/TextureFont.h"

namespace {

bool Intersects(const RECT& a, const RECT& b)
{
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// A 32 × 32 cursor image from a resource; opaque black becomes transparent.
IDirect3DSurface8* LoadCursorImage(IDirect3DDevice8* device, const char* resource)
{
    IDirect3DSurface8* surface = nullptr;
    if (FAILED(device->CreateImageSurface(32, 32, D3DFMT_A8R8G8B8, &surface)))
        return nullptr;
    D3DXLoadSurfaceFromResource(surface, nullptr, nullptr, nullptr, resource, nullptr, D3DX_DEFAULT, 0xFF000000,
                                nullptr);
    return surface;
}

} // namespace

HRESULT CD3DEnvironment::CreateDevice(IDirect3D8* d3d, const D3DDeviceRequest& request, CTextureFont* font,
                                      D3DDeviceSetup& setup)
{
    if (!d3d)
        return D3DERR_INVALIDCALL;

    // 1. The adapter whose monitor the main window lies on; the adapter count when none.
    const UINT adapterCount = d3d->GetAdapterCount();
    UINT adapter = adapterCount;
    for (UINT i = 0; i < adapterCount; ++i) {
        RECT monitor{};
        if (d3d->GetAdapterMonitorRect(i, &monitor) == D3D_OK && Intersects(monitor, request.mainWindowRect)) {
            adapter = i;
            setup.monitorRect = monitor;
            break;
        }
    }
    // Full screen goes on the chosen adapter, or the first one when that one is gone (a screen
    // unplugged); the checks below ask the adapter that creation uses.
    if (!request.windowed)
        adapter = request.defaultAdapter < adapterCount ? request.defaultAdapter : 0;

    // 2. The back-buffer format: the desktop's in a window, else the chosen mode's. The mode stays
    // zero when the adapter number is invalid; creation then reports the error.
    D3DDISPLAYMODE mode{};
    d3d->GetAdapterDisplayMode(adapter, &mode);
    const D3DFORMAT format = request.windowed ? mode.Format : request.displayFormat;

    // 3. Compressed textures when the adapter can make them.
    m_dxt1 = d3d->CheckDeviceFormat(adapter, D3DDEVTYPE_HAL, format, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT1) == D3D_OK;

    // 4. Presentation parameters.
    D3DPRESENT_PARAMETERS pp{};
    const auto samples = static_cast<D3DMULTISAMPLE_TYPE>(request.multiSampleType);
    if (request.multiSampleType != 0 &&
        d3d->CheckDeviceMultiSampleType(adapter, D3DDEVTYPE_HAL, format, request.windowed ? TRUE : FALSE, samples) ==
            D3D_OK)
        pp.MultiSampleType = samples;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    pp.BackBufferCount = 2;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.BackBufferFormat = format;
    if (request.windowed) {
        pp.Windowed = TRUE;
        pp.hDeviceWindow = request.viewWindow;
        setup.width = request.width;
        setup.height = request.height;
    } else {
        pp.Windowed = FALSE;
        pp.BackBufferWidth = request.displayWidth;
        pp.BackBufferHeight = request.displayHeight;
        pp.FullScreen_RefreshRateInHz = D3DPRESENT_RATE_DEFAULT;
        pp.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_ONE;
        pp.hDeviceWindow = request.fullScreenWindow;
        if (request.showFullScreenWindow)
            request.showFullScreenWindow(request.showContext);
        setup.width = request.displayWidth;
        setup.height = request.displayHeight;
        setup.halfWidth = request.displayWidth / 2;
        setup.halfHeight = request.displayHeight / 2;
    }

    // 5. Hardware vertex processing, else software; short of video memory, one back buffer fewer.
    IDirect3DDevice8* device = nullptr;
    for (;;) {
        D3DPRESENT_PARAMETERS attempt = pp;
        HRESULT hr = d3d->CreateDevice(adapter, D3DDEVTYPE_HAL, pp.hDeviceWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                       &attempt, &device);
        if (hr != D3D_OK) {
            attempt = pp;
            hr = d3d->CreateDevice(adapter, D3DDEVTYPE_HAL, pp.hDeviceWindow, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                   &attempt, &device);
        }
        if (hr == D3D_OK) {
            pp = attempt;
            break;
        }
        device = nullptr;
        if (hr == D3DERR_OUTOFVIDEOMEMORY && pp.BackBufferCount > 1) {
            --pp.BackBufferCount;
            continue;
        }
        setup.parameters = pp;
        return hr;
    }
    setup.parameters = pp;

    // 6. The environment holds the device's one reference; the view keeps a copy of the pointer.
    Attach(device, m_ownerView);
    setup.device = device;
    device->GetDeviceCaps(&setup.caps);

    // 7. Viewport.
    D3DVIEWPORT8 viewport{0, 0, setup.width, setup.height, 0.0f, 1.0f};
    if (const HRESULT hr = device->SetViewport(&viewport); hr != D3D_OK)
        return hr;

    // 8. Light 0: a dim directional light from above.
    D3DLIGHT8& light = setup.light;
    light = D3DLIGHT8{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {0.5f, 0.5f, 0.5f, 0.0f};
    light.Direction = {0.5f, -1.0f, -0.3f};
    light.Range = 4000.0f;
    light.Attenuation0 = 1.0f;
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);

    // 9. Projection for the viewport's size.
    m_fieldOfView = 0.78539816f;
    SetProjection(static_cast<float>(setup.width), static_cast<float>(setup.height));

    // 10.-11. Tables and the heads-up font; neither can fail creation.
    m_installDir = request.installDir;
    m_highResolutionTextures = request.highResolutionTextures;
    m_currentRideUnlit = request.currentRideUnlit;
    LoadTexturesAndMaterials();
    if (font) {
        font->InitDeviceObjects(device);
        font->RestoreDeviceObjects();
    }

    // 12. The scene's batches, in the order the scene build fills them.
    setup.paths = NewSceneBatch();
    setup.pathTunnels = NewSceneBatch();
    setup.water = NewSceneBatch();
    setup.ground = NewSceneBatch();
    setup.edges = NewSceneBatch();
    setup.scenery = NewSceneBatch();
    setup.alphaMesh = NewSceneAlphaBatch();
    setup.instances = NewInstanceBatch();

    // 13. Cursor images for mouse look.
    setup.cursorMove = LoadCursorImage(device, "lrud.jpg");
    setup.cursorRoll = LoadCursorImage(device, "roll.jpg");

    // 15. The sky.
    setup.sky = BuildSky();
    return D3D_OK;
}

CGeometryBatch* CD3DEnvironment::BuildSky()
{
    CGeometryBatch* sky = NewGeometryBatch();
    uint32_t firstVertex = 0, firstIndex = 0;
    SceneVertex* vertices = sky->AllocVertices(SkyTables::Vertices().size(), firstVertex);
    for (const SkyTables::SkyVertex& v : SkyTables::Vertices()) {
        vertices->position = D3DXVECTOR3(v.x, v.y, v.z);
        vertices->normal = D3DXVECTOR3(v.nx, v.ny, v.nz);
        vertices->u = v.u;
        vertices->v = v.v;
        ++vertices;
    }
    uint16_t* indices = sky->AllocIndices(6 * SkyTables::kFaceCount, firstIndex);
    for (int k = 0; k < SkyTables::kFaceCount; ++k) {
        const auto base = static_cast<uint16_t>(firstVertex + 4 * k);
        const uint16_t face[6] = {base, static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 1),
                                  base, static_cast<uint16_t>(base + 3), static_cast<uint16_t>(base + 2)};
        std::copy(face, face + 6, indices + 6 * k);

        CIndexedPrimitiveGroup group;
        group.m_type = D3DPT_TRIANGLELIST;
        group.m_primitiveCount = 2;
        group.m_start = firstIndex + 6 * k;
        group.m_vertexCount = 4;
        group.m_minIndex = base;
        group.m_rebase = 0;
        group.m_state = CreateRenderState(SkyTables::kSkyMaterial, m_profile->skyFaceSlots[static_cast<size_t>(k)]);
        sky->CloseGroup(group, nullptr);
    }
    sky->Commit("Sky", false);
    return sky;
}
