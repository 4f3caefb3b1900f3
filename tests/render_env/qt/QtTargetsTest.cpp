// The device's Qt targets: frames shown in a child widget and in a full-screen window, the
// full-screen device lost when its window is minimised, and the screens as adapters. Runs on the
// test run's display (xvfb-run), or on Qt's offscreen platform without one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QScreen>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/gfx/qt/QtTargets.h"

namespace {

using plat::gfx::PresentTarget;
using plat::gfx::qt::FullScreenTarget;
using plat::gfx::qt::WindowTarget;

// The application is built on the first call and kept in a function-local static, so later calls
// get the same object. It is never deleted and so outlives the tests.
QApplication& App()
{
    // Static because QApplication keeps a reference to argc and uses argv for its whole life.
    static int argc = 1;
    static char name[] = "test_render_env_qt";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // The environment must be set before QApplication is constructed, since Qt picks its
        // platform plugin there.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("GALLIUM_DRIVER", "llvmpipe", 1);
        // The final 0 keeps a QT_QPA_PLATFORM the caller has already set, while the two settings
        // above overwrite theirs.
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QApplication(argc, argv);
    }();
    return *app;
}

void Settle()
{
    // processEvents does not wait, and handling one event can post others, as a show leads to a
    // resize and a paint, so one pass may not be enough.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

QRgb CentreOf(QWidget* widget)
{
    // grab() paints the widget into an image measured in device pixels, so the middle is taken
    // from the image's size and not the widget's.
    const QImage image = widget->grab().toImage();
    return image.pixel(image.width() / 2, image.height() / 2);
}

class QtTargetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        std::string why;
        d3d = plat::gfx::qt::CreateQtDirect3D(&why);
        // A skip leaves out the test body but still runs TearDown, here with both pointers null.
        if (!d3d)
            GTEST_SKIP() << "no OpenGL: " << why;
    }
    void TearDown() override
    {
        // The device goes before the interface that created it. A test's target is a local of its
        // body, so it is already destroyed by now.
        SafeRelease(device);
        SafeRelease(d3d);
    }

    // Stores the new device in the fixture, where TearDown releases it; a second successful call
    // in one test would overwrite that pointer. A windowed device may pass 0 x 0 to take the
    // target's size.
    HRESULT Create(PresentTarget* target, bool windowed, UINT width, UINT height, UINT adapter = 0)
    {
        D3DPRESENT_PARAMETERS pp{};
        pp.Windowed = windowed;
        pp.BackBufferWidth = width;
        pp.BackBufferHeight = height;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.hDeviceWindow = target;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D16;
        // Direct3D 8 accepts an explicit presentation interval only for full-screen devices;
        // windowed ones keep the default of zero.
        if (!windowed)
            pp.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_ONE;
        return d3d->CreateDevice(adapter, D3DDEVTYPE_HAL, target, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device);
    }

    // Returns Present's result alone, so a lost device shows up here as D3DERR_DEVICELOST. Events
    // are processed after Present so that the widget has painted before a test grabs it.
    HRESULT Frame(D3DCOLOR colour)
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0);
        const HRESULT hr = device->Present(nullptr, nullptr, nullptr, nullptr);
        Settle();
        return hr;
    }

    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
};

TEST_F(QtTargetsTest, WindowedDeviceFillsTheChildWindowAndShowsItsFrames)
{
    QWidget parent;
    parent.resize(120, 80);
    parent.show();
    Settle();
    WindowTarget target(&parent);
    Settle();
    ASSERT_NE(target.Widget(), nullptr);
    EXPECT_EQ(target.Widget()->parentWidget(), &parent);
    const qreal ratio = target.Widget()->devicePixelRatioF();
    // Target sizes are in device pixels, rounded to nearest: at a ratio of 1.5 the 120 x 80 widget
    // gives 180 x 120.
    EXPECT_EQ(target.Width(), UINT(120 * ratio + 0.5));
    EXPECT_EQ(target.Height(), UINT(80 * ratio + 0.5));

    ASSERT_EQ(Create(&target, true, 0, 0), D3D_OK);
    D3DVIEWPORT8 viewport{};
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, target.Width());
    EXPECT_EQ(viewport.Height, target.Height());

    ASSERT_EQ(Frame(0xFFFF0000), D3D_OK);
    EXPECT_EQ(CentreOf(target.Widget()) & 0xFFFFFF, 0xFF0000u);
    // A second colour proves that a new frame replaces the one already shown.
    ASSERT_EQ(Frame(0xFF0000FF), D3D_OK);
    EXPECT_EQ(CentreOf(target.Widget()) & 0xFFFFFF, 0x0000FFu);

    // The frame shows the right way up: the back buffer's top rows at the widget's top.
    const D3DRECT top{0, 0, LONG(target.Width()), LONG(target.Height() / 4)};
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    // Must follow the full clear, which would otherwise wipe the band. At a ratio of 1 the red
    // covers rows 0 to 19 of 80, so the samples at rows 2 and 77 would swap colours if the frame
    // were upside down.
    device->Clear(1, &top, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    Settle();
    const QImage shown = target.Widget()->grab().toImage();
    EXPECT_EQ(shown.pixel(shown.width() / 2, 2) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shown.pixel(shown.width() / 2, shown.height() - 3) & 0xFFFFFF, 0x00FF00u);

    // The device's cursor shows over the window while it is on, with its hot spot.
    IDirect3DSurface8* image = nullptr;
    ASSERT_EQ(device->CreateImageSurface(32, 32, D3DFMT_A8R8G8B8, &image), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(image->LockRect(&locked, nullptr, 0), D3D_OK);
    // Filled row by row because Pitch may be larger than the 128 bytes of a row's pixels.
    for (int y = 0; y < 32; ++y)
        std::memset(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, 0xFF, 32 * 4);
    image->UnlockRect();
    ASSERT_EQ(device->SetCursorProperties(3, 4, image), D3D_OK);
    image->Release();
    // Setting the cursor's image does not show it; ShowCursor does.
    EXPECT_FALSE(target.Widget()->testAttribute(Qt::WA_SetCursor));
    device->ShowCursor(TRUE);
    EXPECT_EQ(target.Widget()->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(target.Widget()->cursor().hotSpot(), QPoint(3, 4));
    device->ShowCursor(FALSE);
    EXPECT_FALSE(target.Widget()->testAttribute(Qt::WA_SetCursor));
    // The device takes back-buffer pixels while Qt reports logical ones: at a ratio of 1.5, (15,
    // 30) lands on (10, 20).
    device->SetCursorPosition(int(10 * ratio), int(20 * ratio), 0);
    EXPECT_EQ(QCursor::pos(), target.Widget()->mapToGlobal(QPoint(10, 20)));

    // The child follows its parent's size.
    parent.resize(200, 100);
    Settle();
    EXPECT_EQ(target.Widget()->size(), QSize(200, 100));
}

TEST_F(QtTargetsTest, WindowTargetOutlivedByItsParentIsHarmless)
{
    auto parent = std::make_unique<QWidget>();
    parent->resize(50, 40);
    WindowTarget target(parent.get());
    // Deleting the parent deletes its child widget too, so the target must notice and report null
    // and zero size.
    parent.reset();
    EXPECT_EQ(target.Widget(), nullptr);
    EXPECT_EQ(target.Width(), 0u);
    // Passes by returning without a crash when there is no widget to draw on.
    target.ShowFrame(nullptr, 0, 0);
}

TEST_F(QtTargetsTest, FullScreenDeviceKeepsItsModeAndIsLostWhenItsWindowIsMinimised)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    FullScreenTarget target(screen, 640, 480);
    FullScreenTarget::ShowTarget(&target);
    Settle();
    EXPECT_TRUE(target.Widget()->isVisible());
    EXPECT_FALSE(target.IsLost());
    ASSERT_EQ(Create(&target, false, 640, 480), D3D_OK);
    D3DVIEWPORT8 viewport{};
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 640u);
    EXPECT_EQ(viewport.Height, 480u);

    ASSERT_EQ(Frame(0xFF00FF00), D3D_OK);
    EXPECT_EQ(CentreOf(target.Widget()) & 0xFFFFFF, 0x00FF00u);

    // The frame is scaled into the window with its aspect kept: the centres match, and a
    // back-buffer point maps back to itself.
    const QPointF centre(target.Widget()->width() / 2.0, target.Widget()->height() / 2.0);
    // For example, a 1920 x 1080 window scales the frame by 2.25 to 1440 x 1080 with 240 at each
    // side, so (960, 540) maps to (320, 240).
    const QPointF mapped = target.WindowToBackBuffer(centre);
    EXPECT_NEAR(mapped.x(), 320.0, 1.0);
    EXPECT_NEAR(mapped.y(), 240.0, 1.0);
    // The tight tolerance rules out rounding to whole pixels on the way: at that scale 17 maps to
    // 278.25, and 278 would come back as about 16.89.
    const QPointF back = target.WindowToBackBuffer(target.BackBufferToWindow(QPointF(17, 401)));
    EXPECT_NEAR(back.x(), 17.0, 1e-6);
    EXPECT_NEAR(back.y(), 401.0, 1e-6);

    target.Widget()->showMinimized();
    Settle();
    EXPECT_TRUE(target.IsLost());
    EXPECT_EQ(Frame(0xFF00FF00), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);

    // Shown again, the device presents again.
    target.Show();
    // No Reset is called: showing the window is enough for the same device to present.
    Settle();
    EXPECT_FALSE(target.IsLost());
    EXPECT_EQ(Frame(0xFF00FF00), D3D_OK);
}

TEST_F(QtTargetsTest, AdaptersAreTheScreensWithTheirModes)
{
    const auto screens = plat::gfx::qt::AdapterScreens();
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(screens[0], QGuiApplication::primaryScreen());
    EXPECT_EQ(d3d->GetAdapterCount(), UINT(screens.size()));
    const QRect g = screens[0]->geometry();
    RECT monitor{};
    ASSERT_EQ(d3d->GetAdapterMonitorRect(0, &monitor), D3D_OK);
    EXPECT_EQ(monitor.left, g.left());
    // RECT's right and bottom lie one past the last pixel, whereas QRect::right() is left + width
    // - 1, hence the sum.
    EXPECT_EQ(monitor.right, g.left() + g.width());
    EXPECT_EQ(monitor.bottom, g.top() + g.height());
    D3DDISPLAYMODE current{};
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &current), D3D_OK);
    EXPECT_EQ(current.Width, UINT(g.width()));

    // The screen's own size is among the modes, and no mode is larger.
    bool native = false;
    for (UINT i = 0; i < d3d->GetAdapterModeCount(0); ++i) {
        D3DDISPLAYMODE m{};
        ASSERT_EQ(d3d->EnumAdapterModes(0, i, &m), D3D_OK);
        native = native || (m.Width == UINT(g.width()) && m.Height == UINT(g.height()));
        // 640 x 480 is exempt from the limit, so it may be listed even on a smaller screen.
        if (m.Width != 640 || m.Height != 480) {
            EXPECT_LE(m.Width, UINT(g.width()));
            EXPECT_LE(m.Height, UINT(g.height()));
        }
    }
    EXPECT_TRUE(native);

    // An adapter past the last screen is refused.
    const UINT past = d3d->GetAdapterCount();
    // Indices start at 0, so the count itself is the first invalid one.
    EXPECT_EQ(d3d->GetAdapterMonitorRect(past, &monitor), D3DERR_INVALIDCALL);
    EXPECT_EQ(Create(nullptr, false, 640, 480, past), D3DERR_INVALIDCALL);
}

} // namespace
