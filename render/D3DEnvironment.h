#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/D3D8.h"
#include "platform/gfx/D3DX8Math.h"
#include "render/CullBounds.h"
#include "render/MaterialEntry.h"
#include "render/RenderProfile.h"
#include "render/RenderTables.h"
#include "render/TextureEntry.h"

class CAlphaBatch;
class CD3DView;
class CGeometryBatch;
class CInstanceBatch;
class CRenderBatch;
class CRenderState;
class CTextureFont;
struct D3DDeviceRequest;
struct D3DDeviceSetup;

// The render core's context, embedded in the ride view: the device, the camera and its culling
// (the base class), the texture and material tables, the render-state cache and every batch. A
// device is attached each time riding starts and released when it ends. Device creation, the sky,
// the font and drawing build on this class.
class CD3DEnvironment : public CCullCamera {
public:
    // The tables, slot counts, signal slots, sky slots and far plane come from `profile`, which
    // must outlive the environment.
    explicit CD3DEnvironment(const RenderProfile& profile = ProgramRenderProfile());
    CD3DEnvironment(const CD3DEnvironment&) = delete;
    CD3DEnvironment& operator=(const CD3DEnvironment&) = delete;
    virtual ~CD3DEnvironment();

    // Takes over the caller's reference to the device, creates the default render state, makes it
    // current and applies it with force. Returns the result of that apply.
    HRESULT Attach(IDirect3DDevice8* device, CD3DView* ownerView);
    // Releases the tables' textures (the signal slots own none), every batch and every render state.
    virtual void ReleaseDeviceObjects();
    // ReleaseDeviceObjects, then releases the device.
    void Destroy();

    // Device creation ----------------------------------------------------------------------

    // Creates the device for the ride view and everything riding draws with: the adapter, the
    // presentation parameters (multisampled when the adapter allows the requested type), the
    // device (hardware vertex processing, else software, giving up back buffers when video memory
    // runs short), the viewport, light 0, the projection, the textures and materials, the font's
    // device objects, the scene batches, the cursor images and the sky. 0, or the error of device
    // creation or of the viewport; a missing texture, font or cursor does not fail it.
    HRESULT CreateDevice(IDirect3D8* d3d, const D3DDeviceRequest& request, CTextureFont* font,
                         D3DDeviceSetup& setup);
    // The sky cube around the origin, one face per sky texture slot of the profile, committed as
    // its batch. Device creation calls it last.
    virtual CGeometryBatch* BuildSky();

    // Textures and materials -----------------------------------------------------------------

    // Fills the texture slots from the profile's texture table (a texture that cannot be found
    // leaves its slot empty) and builds the materials (156 in the program). Called once by device
    // creation, after Attach.
    void LoadTexturesAndMaterials();
    // Builds the materials from the profile's material rows (the second half of
    // LoadTexturesAndMaterials).
    void LoadMaterials();
    // Loads one texture into `entry` by the descriptor's bitmap number or name. Success leaves the
    // texture, alpha flag and name in the entry; failure returns the error and leaves the texture null.
    HRESULT LoadTexture(TextureEntry& entry, const TextureDesc& desc);
    // The texture of that name (compared without case), loaded into a new slot when no slot has it
    // yet. The caller receives one reference; null when it cannot be loaded.
    IDirect3DTexture8* GetTexture(const char* name);

    // The texture slot that mirrors station `station` (0 up) of the running count over the
    // selected rides, or 0 when the signal slots are used up.
    static int SignalSlot(int station);

    // Render states ----------------------------------------------------------------------------

    // The interned state of material m with texture slot t (0: the material's own slot). Indices
    // outside the tables are refused: a bad material gives the default state, a bad slot no texture.
    // Builders ask in the program's numbering of materials and slots; an edition with other
    // tables translates them.
    virtual CRenderState* CreateRenderState(int material, int textureSlot);
    // The row of this environment's material table that draws what the program's row draws
    // (the row itself in the program; -1 where the edition has no such row). Whoever indexes the
    // table with a program row, such as a colour base plus a park colour, goes through it.
    virtual int MaterialRow(int programRow) const { return programRow; }
    // Returns the existing state equal to `state` (deleting it), or keeps it in the list.
    CRenderState* InternRenderState(std::unique_ptr<CRenderState> state);
    // Applies the default state when another one is current, and makes it current. Callers that
    // set device states directly (meshes, the font) call this afterwards. An edition that draws
    // without interned states resets its own cache instead.
    virtual void ResetRenderStateCache();

    // Batches ----------------------------------------------------------------------------------

    CGeometryBatch* NewGeometryBatch();
    CAlphaBatch* NewAlphaBatch();
    CInstanceBatch* NewInstanceBatch();

    // A batch that the scene and ride builders fill (the named scene batches of device creation,
    // a ride's pieces, tunnels and stations, the path supports), and the shared transparent batch
    // "AlphaMesh" (null for none). An edition that draws its own way makes its own kinds; one with
    // a transparent batch of its own besides commits and draws it through the two calls after.
    virtual CGeometryBatch* NewSceneBatch() { return NewGeometryBatch(); }
    virtual CAlphaBatch* NewSceneAlphaBatch() { return NewAlphaBatch(); }
    // Commits the edition's own transparent batch at the end of the scene build.
    virtual void CommitEditionBatches() {}
    // Draws the edition's own transparent batch, farthest first, billboards turned by `billboard`.
    virtual HRESULT DrawEditionTransparent(const D3DXMATRIX* /*billboard*/) { return D3D_OK; }

    // Strip joining compares texture coordinates too when set; it stays 0.
    uint32_t m_compareTexCoords = 0;

    // Holds the environment's one reference.
    IDirect3DDevice8* m_device = nullptr;
    CD3DView* m_ownerView = nullptr;

    // 1 when the adapter can create DXT1 textures in the back-buffer format.
    uint32_t m_dxt1 = 0;

    // What the texture and material loading reads of the application and the view, filled before
    // LoadTexturesAndMaterials: the "InstallDir" prefix of override files, the "High Resolution
    // Textures" option, and whether the current ride exists and draws its track unlit (the mine
    // train), which halves the ambient colour of the tunnel materials 48 to 55.
    std::string m_installDir;
    bool m_highResolutionTextures = false;
    bool m_currentRideUnlit = false;

    const RenderProfile* m_profile;
    std::vector<TextureEntry> m_textures;
    // Sized once from the profile: render states point into it, so it never reallocates.
    std::vector<MaterialEntry> m_materials;
    std::vector<std::unique_ptr<CRenderBatch>> m_batches;
    // Element 0 is the default state.
    std::vector<std::unique_ptr<CRenderState>> m_states;
    CRenderState* m_currentState = nullptr;

private:
    void ReleaseTextures();
};
