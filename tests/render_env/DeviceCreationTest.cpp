/*
 * Runs CD3DEnvironment::CreateDevice against a scripted Direct3D that records every creation call
 * and returns the results a test has lined up. A test adjusts the request, calls Create, and then
 * compares the recorded parameters with what came back in the setup and the environment. The cases
 * cover the choice of adapter and format, full screen, the retries after a refusal, and the scene
 * objects built on a new device, down to the sky's index ranges.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/gfx/PresentTarget.h"
#include "platform/gfx/RecordingDevice.h"
#include "platform/gfx/ScriptedDirect3D.h"
#include "render/AlphaBatch.h"
#include "render/D3DDeviceSetup.h"
#include "render/D3DEnvironment.h"
#include "render/GeometryBatch.h"
#include "render/InstanceBatch.h"
#include "render/PrimitiveGroup.h"
#include "render/RenderState.h"

namespace {

using plat::gfx::HeadlessTarget;
using plat::gfx::ScriptedDirect3D;

class DeviceCreationTest : public ::testing::Test {
protected:
    // The default request is windowed, with a main window that lies wholly on the first monitor.
    // Tests change single fields before they call Create.
    void SetUp() override
    {
        d3d = ScriptedDirect3D::Create();
        request.windowed = true;
        request.mainWindowRect = {100, 100, 700, 500};
        request.width = 64;
        request.height = 48;
        request.viewWindow = &view;
        request.fullScreenWindow = &popup;
    }
    void TearDown() override
    {
        // The cursor surfaces belong to whoever holds the setup, so the test releases them itself.
        // The environment goes next and the Direct3D object it was created from last.
        SafeRelease(setup.cursorMove);
        SafeRelease(setup.cursorRoll);
        env.Destroy();
        d3d->Release();
    }

    HRESULT Create() { return env.CreateDevice(d3d, request, nullptr, setup); }

    // One entry for each creation attempt, in call order, so it lines up index by index with
    // Behaviours().
    std::vector<UINT> BackBufferCounts() const
    {
        std::vector<UINT> counts;
        for (const auto& call : d3d->createCalls)
            counts.push_back(call.parameters.BackBufferCount);
        return counts;
    }

    std::vector<DWORD> Behaviours() const
    {
        std::vector<DWORD> out;
        for (const auto& call : d3d->createCalls)
            out.push_back(call.behaviour);
        return out;
    }

    ScriptedDirect3D* d3d = nullptr;
    // The two targets differ in size, so a device created on the wrong one shows in the reported
    // width and height.
    HeadlessTarget view{64, 48};
    HeadlessTarget popup{800, 600};
    D3DDeviceRequest request;
    D3DDeviceSetup setup;
    CD3DEnvironment env;
};

constexpr DWORD kHardware = D3DCREATE_HARDWARE_VERTEXPROCESSING;
constexpr DWORD kSoftware = D3DCREATE_SOFTWARE_VERTEXPROCESSING;

TEST_F(DeviceCreationTest, WindowedDeviceTakesTheDesktopFormatAndTheWindowsSize)
{
    ASSERT_EQ(Create(), D3D_OK);
    ASSERT_EQ(d3d->createCalls.size(), 1u);
    const auto& call = d3d->createCalls[0];
    EXPECT_EQ(call.adapter, 0u);
    EXPECT_EQ(call.behaviour, kHardware);
    EXPECT_TRUE(call.parameters.Windowed);
    // In windowed mode Direct3D takes a zero size from the device window, so the 64 x 48 checked
    // below comes from the view.
    EXPECT_EQ(call.parameters.BackBufferWidth, 0u);
    EXPECT_EQ(call.parameters.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(call.parameters.BackBufferCount, 2u);
    EXPECT_EQ(call.parameters.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(call.parameters.hDeviceWindow, &view);
    EXPECT_TRUE(call.parameters.EnableAutoDepthStencil);
    EXPECT_EQ(call.parameters.AutoDepthStencilFormat, D3DFMT_D16);
    EXPECT_EQ(call.parameters.MultiSampleType, D3DMULTISAMPLE_NONE);

    EXPECT_EQ(setup.device, env.m_device);
    EXPECT_EQ(env.m_dxt1, 1u);
    EXPECT_EQ(setup.width, 64u);
    EXPECT_EQ(setup.height, 48u);
    EXPECT_EQ(setup.monitorRect.right, 1024);
    D3DVIEWPORT8 viewport{};
    env.m_device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 64u);
    EXPECT_EQ(viewport.Height, 48u);
    EXPECT_FLOAT_EQ(viewport.MaxZ, 1.0f);
    // The projection's aspect is the viewport's: x scale = y scale × 48 / 64.
    EXPECT_NEAR(env.m_projection._11, env.m_projection._22 * 48.0f / 64.0f, 1e-5f);
    // A quarter of pi, which is 45 degrees in radians.
    EXPECT_NEAR(env.m_fieldOfView, 0.785398f, 1e-5f);

    D3DLIGHT8 light{};
    env.m_device->GetLight(0, &light);
    EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_FLOAT_EQ(light.Diffuse.r, 0.5f);
    EXPECT_FLOAT_EQ(light.Direction.y, -1.0f);
    EXPECT_FLOAT_EQ(light.Range, 4000.0f);
    BOOL enabled = FALSE;
    env.m_device->GetLightEnable(0, &enabled);
    EXPECT_TRUE(enabled);

    // Eight scene batches and the sky, in that order.
    ASSERT_EQ(env.m_batches.size(), 9u);
    // The setup holds plain pointers to batches that the environment owns, so they are no longer
    // usable once the environment has dropped its batches.
    EXPECT_EQ(setup.paths, env.m_batches[0].get());
    EXPECT_EQ(setup.scenery, env.m_batches[5].get());
    EXPECT_EQ(setup.alphaMesh, env.m_batches[6].get());
    EXPECT_EQ(setup.instances, env.m_batches[7].get());
    EXPECT_EQ(setup.sky, env.m_batches[8].get());
    // The default state and one state per sky face, each with its own texture.
    EXPECT_EQ(env.m_states.size(), 7u);

    // The cursor images are 32 × 32 with the program's art in them.
    ASSERT_NE(setup.cursorMove, nullptr);
    ASSERT_NE(setup.cursorRoll, nullptr);
    D3DSURFACE_DESC desc{};
    setup.cursorMove->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 32u);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
}

TEST_F(DeviceCreationTest, AdapterRefusalsGiveAPlainerDeviceNotAFailure)
{
    d3d->adapters[0].refusedFormats.insert(D3DFMT_DXT1);
    // An unsupported type falls back to no multisampling at all, not to the nearest type the
    // adapter does take.
    request.multiSampleType = 8; // the adapter takes 2 and 4
    ASSERT_EQ(Create(), D3D_OK);
    EXPECT_EQ(env.m_dxt1, 0u);
    EXPECT_EQ(d3d->createCalls[0].parameters.MultiSampleType, D3DMULTISAMPLE_NONE);
}

TEST_F(DeviceCreationTest, AcceptedMultisampleTypeIsRequested)
{
    request.multiSampleType = 4;
    ASSERT_EQ(Create(), D3D_OK);
    EXPECT_EQ(d3d->createCalls[0].parameters.MultiSampleType, D3DMULTISAMPLE_4_SAMPLES);
}

TEST_F(DeviceCreationTest, FullScreenUsesTheDisplayModeAndShowsThePopupFirst)
{
    d3d->adapters.push_back(ScriptedDirect3D::Adapter{});
    d3d->adapters[1].monitor = {1024, 0, 2048, 768};
    request.windowed = false;
    request.displayWidth = 800;
    request.displayHeight = 600;
    request.displayFormat = D3DFMT_R5G6B5;
    request.defaultAdapter = 1;
    struct Shown {
        ScriptedDirect3D* d3d;
        // The expected value is 0, so the field starts at 99 to tell a callback that ran before
        // any creation call from one that never ran.
        size_t callsWhenShown = 99;
    } shown{d3d};
    request.showContext = &shown;
    // A lambda without captures converts to a plain function pointer, so its state has to travel
    // through showContext.
    request.showFullScreenWindow = [](void* context) {
        auto* s = static_cast<Shown*>(context);
        s->callsWhenShown = s->d3d->createCalls.size();
    };

    ASSERT_EQ(Create(), D3D_OK);
    EXPECT_EQ(shown.callsWhenShown, 0u);
    ASSERT_EQ(d3d->createCalls.size(), 1u);
    const auto& call = d3d->createCalls[0];
    // The adapter comes from defaultAdapter, although the main window is on the first monitor. The
    // monitor rectangle checked at the end still follows the window.
    EXPECT_EQ(call.adapter, 1u);
    EXPECT_FALSE(call.parameters.Windowed);
    EXPECT_EQ(call.parameters.BackBufferWidth, 800u);
    EXPECT_EQ(call.parameters.BackBufferHeight, 600u);
    EXPECT_EQ(call.parameters.BackBufferFormat, D3DFMT_R5G6B5);
    EXPECT_EQ(call.parameters.FullScreen_PresentationInterval, D3DPRESENT_INTERVAL_ONE);
    EXPECT_EQ(call.parameters.hDeviceWindow, &popup);
    EXPECT_EQ(setup.width, 800u);
    EXPECT_EQ(setup.height, 600u);
    EXPECT_EQ(setup.halfWidth, 400u);
    EXPECT_EQ(setup.halfHeight, 300u);
    D3DVIEWPORT8 viewport{};
    env.m_device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 800u);
    EXPECT_EQ(viewport.Height, 600u);
    EXPECT_NEAR(env.m_projection._11, env.m_projection._22 * 600.0f / 800.0f, 1e-5f);
    // The main window lies on the first monitor.
    EXPECT_EQ(setup.monitorRect.left, 0);
}

TEST_F(DeviceCreationTest, FullScreenOnAnAdapterThatIsGoneUsesTheFirst)
{
    request.windowed = false;
    // There is one adapter, so index 3 names none and the request falls back to adapter 0.
    request.defaultAdapter = 3;
    ASSERT_EQ(Create(), D3D_OK);
    ASSERT_EQ(d3d->createCalls.size(), 1u);
    EXPECT_EQ(d3d->createCalls[0].adapter, 0u);
}

TEST_F(DeviceCreationTest, WindowedDeviceGoesOnTheMonitorOfTheMainWindow)
{
    d3d->adapters.push_back(ScriptedDirect3D::Adapter{});
    d3d->adapters[1].monitor = {1024, 0, 2048, 768};
    // The window spans x from 1100 to 1500, inside the second monitor's 1024 to 2048, so adapter 1
    // is picked without defaultAdapter being set.
    request.mainWindowRect = {1100, 100, 1500, 400};
    ASSERT_EQ(Create(), D3D_OK);
    EXPECT_EQ(d3d->createCalls[0].adapter, 1u);
    EXPECT_EQ(setup.monitorRect.left, 1024);
}

TEST_F(DeviceCreationTest, CreationFallsBackAndGivesUpBackBuffers)
{
    // Each attempt tries hardware and then software vertex processing. When software too runs out
    // of video memory, the pair is tried again with one back buffer in place of two; with one
    // already, the error is returned. Any other error from software ends the search at once, as
    // the last row shows with two attempts.
    const struct {
        const char* what;
        std::vector<HRESULT> results;
        HRESULT expected;
        std::vector<DWORD> behaviours;
        std::vector<UINT> backBuffers;
    } cases[] = {
        {"hardware refused, software accepted", {D3DERR_NOTAVAILABLE, D3D_OK}, D3D_OK, {kHardware, kSoftware}, {2, 2}},
        {"out of video memory twice",
         {D3DERR_OUTOFVIDEOMEMORY, D3DERR_OUTOFVIDEOMEMORY, D3DERR_OUTOFVIDEOMEMORY, D3DERR_OUTOFVIDEOMEMORY},
         D3DERR_OUTOFVIDEOMEMORY,
         {kHardware, kSoftware, kHardware, kSoftware},
         {2, 2, 1, 1}},
        {"out of video memory, then one buffer fits",
         {D3DERR_OUTOFVIDEOMEMORY, D3DERR_OUTOFVIDEOMEMORY, D3D_OK},
         D3D_OK,
         {kHardware, kSoftware, kHardware},
         {2, 2, 1}},
        {"software refused with another error", {D3DERR_OUTOFVIDEOMEMORY, D3DERR_INVALIDCALL}, D3DERR_INVALIDCALL,
         {kHardware, kSoftware}, {2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SafeRelease(setup.cursorMove);
        SafeRelease(setup.cursorRoll);
        // One environment serves all the cases, so the device and cursors of the previous case go
        // before the setup that points to them is reset and the call log is cleared.
        env.Destroy();
        setup = D3DDeviceSetup{};
        d3d->createCalls.clear();
        // The results are used up in call order: the third row fails twice and then succeeds,
        // which gives hardware 2, software 2, hardware 1.
        d3d->createResults.assign(c.results.begin(), c.results.end());
        EXPECT_EQ(Create(), c.expected);
        EXPECT_EQ(Behaviours(), c.behaviours);
        EXPECT_EQ(BackBufferCounts(), c.backBuffers);
        EXPECT_EQ(env.m_device != nullptr, c.expected == D3D_OK);
        if (c.expected != D3D_OK) {
            // No batches may be left after a failure, as they would have no device to draw with.
            EXPECT_TRUE(env.m_batches.empty());
        }
    }
}

TEST_F(DeviceCreationTest, MainWindowOffEveryMonitorFailsWindowedButNotFullScreen)
{
    request.mainWindowRect = {5000, 5000, 5400, 5300};
    EXPECT_EQ(Create(), D3DERR_INVALIDCALL);
    EXPECT_EQ(env.m_device, nullptr);
    ASSERT_FALSE(d3d->createCalls.empty());
    // With one adapter, index 1 is one past the last: no monitor matched the window, and the
    // creation call is made with that index and refused.
    EXPECT_EQ(d3d->createCalls[0].adapter, 1u);

    // The window stays off every monitor, but full screen does not choose its adapter by the
    // window. The second Create also shows that a failed one leaves the environment ready for
    // another try.
    request.windowed = false;
    request.displayWidth = 640;
    request.displayHeight = 480;
    EXPECT_EQ(Create(), D3D_OK);
}

TEST_F(DeviceCreationTest, SkyHasOneIndexedGroupPerFaceWithItsTexture)
{
    ASSERT_EQ(Create(), D3D_OK);
    CGeometryBatch* sky = setup.sky;
    ASSERT_TRUE(sky->IsFinished());
    // Six faces of four vertices make 24, and two triangles for each face make 6 x 6 = 36 indices.
    EXPECT_EQ(sky->m_vertexCount, 24u);
    EXPECT_EQ(sky->m_indexCount, 36u);
    EXPECT_EQ(sky->m_flags & CRenderBatch::kSphereCulled, 0u);
    ASSERT_EQ(sky->m_groups.size(), 6u);
    for (const auto& group : sky->m_groups) {
        auto* indexed = dynamic_cast<CIndexedPrimitiveGroup*>(group.get());
        ASSERT_NE(indexed, nullptr);
        // The low three bits of m_type hold the primitive type, so the rest is masked off before
        // the comparison.
        EXPECT_EQ(indexed->m_type & 7, D3DPT_TRIANGLELIST);
        EXPECT_EQ(indexed->m_primitiveCount, 2u);
        EXPECT_EQ(indexed->m_vertexCount, 4u);
        // Dividing by 4 gives the face number and each face has 6 indices: the face whose vertices
        // begin at 8 is face 2, and its indices begin at 12.
        EXPECT_EQ(indexed->m_start, indexed->m_minIndex / 4 * 6);
        EXPECT_EQ(indexed->m_rebase, 0u);
        EXPECT_EQ(indexed->m_bounds, nullptr);
        EXPECT_EQ(indexed->m_state->m_material, &env.m_materials[65].material);
        // Maps the face number to its texture slot: faces 0 to 3 use 68 to 71, and faces 4 and 5
        // use 66 and 67.
        const int slot = std::vector<int>{68, 69, 70, 71, 66, 67}[indexed->m_minIndex / 4];
        EXPECT_EQ(indexed->m_state->m_texture, env.m_textures[static_cast<size_t>(slot)].texture);
        // Two null pointers would pass the comparison above, so this makes sure the texture was
        // really loaded.
        EXPECT_NE(indexed->m_state->m_texture, nullptr) << slot;
    }
}

} // namespace
