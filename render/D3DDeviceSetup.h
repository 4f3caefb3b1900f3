#pragma once

#include <string>

#include "platform/gfx/D3D8.h"

class CAlphaBatch;
class CGeometryBatch;
class CInstanceBatch;

// What device creation needs from the application and the ride view: the 3D options, the main
// window's rectangle on the desktop, and the windows the device presents to.
struct D3DDeviceRequest {
    // "Windowed3D": in the view's window at the desktop's format, else full screen.
    bool windowed = true;
    // "DisplayMode": the full-screen size and format (refresh is the screen's).
    UINT displayWidth = 640;
    UINT displayHeight = 480;
    D3DFORMAT displayFormat = D3DFMT_R5G6B5;
    // "MultiSampleType": 0 for none.
    int multiSampleType = 0;
    // "DefaultAdapter": the adapter of full-screen devices.
    UINT defaultAdapter = 0;
    // The main window's rectangle in desktop pixels: a windowed device goes on the first adapter
    // whose monitor it overlaps.
    RECT mainWindowRect{0, 0, 0, 0};
    // The window's client size in pixels (the 3D window, windowed).
    UINT width = 0;
    UINT height = 0;
    // The view's 3D window, and the full-screen popup with the call that shows it; the popup is
    // shown before the device is created on it.
    HWND viewWindow = nullptr;
    HWND fullScreenWindow = nullptr;
    void (*showFullScreenWindow)(void* context) = nullptr;
    void* showContext = nullptr;
    // What texture loading reads: the "InstallDir" prefix of override files, the "High
    // Resolution Textures" option, and whether the current ride draws its track unlit.
    std::string installDir;
    bool highResolutionTextures = false;
    bool currentRideUnlit = false;
};

// What device creation fills in for the ride view. The device pointer is a copy of the
// environment's (no reference of its own); the cursor surfaces are the view's to release.
struct D3DDeviceSetup {
    IDirect3DDevice8* device = nullptr;
    D3DPRESENT_PARAMETERS parameters{};
    // The viewport size, and full screen half of it (the screen centre the mouse returns to).
    UINT width = 0;
    UINT height = 0;
    UINT halfWidth = 0;
    UINT halfHeight = 0;
    // The monitor of the adapter the main window lies on.
    RECT monitorRect{0, 0, 0, 0};
    D3DCAPS8 caps{};
    D3DLIGHT8 light{};
    // The scene's batches, owned by the environment.
    CGeometryBatch* paths = nullptr;
    CGeometryBatch* pathTunnels = nullptr;
    CGeometryBatch* water = nullptr;
    CGeometryBatch* ground = nullptr;
    CGeometryBatch* edges = nullptr;
    CGeometryBatch* scenery = nullptr;
    CAlphaBatch* alphaMesh = nullptr;
    CInstanceBatch* instances = nullptr;
    CGeometryBatch* sky = nullptr;
    // 32 × 32 A8R8G8B8 images of the two mouse-look cursors (null when they cannot be made).
    IDirect3DSurface8* cursorMove = nullptr;
    IDirect3DSurface8* cursorRoll = nullptr;
};
