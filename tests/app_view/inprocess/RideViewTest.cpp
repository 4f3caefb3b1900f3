// The ride view in the program's own process: the real park's list, View Ride with its device and
// scene, the trains running at a fixed time step, a screenshot and its status line, Close view
// releasing everything; and a device that cannot be made.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <filesystem>

#include "app/D3DView.h"
#include "platform/gfx/gl/GlDirect3D.h"
#include "app/view/Commands.h"
#include "platform/mfc/qt/AppLoop.h"
#include "platform/mfc/qt/QtBridge.h"
#include "park/MovakDoc.h"
#include "resources/FrameResources.h"
#include "render/GeometryBatch.h"
#include "rides/Ride.h"
#include "rides/Train.h"
#include "tests/app/AppFixture.h"

namespace fs = std::filesystem;

namespace {

// The real Direct3D object, except that no device can be made.
class NoDeviceDirect3D final : public IDirect3D8 {
public:
    // Takes the one reference that Direct3DCreate8 hands out; the last Release of this wrapper
    // gives it back.
    NoDeviceDirect3D() : inner(Direct3DCreate8(220)) {}
    ULONG AddRef() override { return ++refs; }
    // The new count is kept in a local because refs no longer exists once the object has deleted
    // itself. That also means the object must be made with new, as the factory in the test does.
    ULONG Release() override {
        const ULONG left = --refs;
        if (left == 0) {
            inner->Release();
            delete this;
        }
        return left;
    }
    // This and the other queries go to the real object, so the view finds true adapters, modes and
    // formats and gets as far as CreateDevice before anything fails.
    UINT GetAdapterCount() override { return inner->GetAdapterCount(); }
    HRESULT GetAdapterIdentifier(UINT a, DWORD f, D3DADAPTER_IDENTIFIER8* i) override {
        return inner->GetAdapterIdentifier(a, f, i);
    }
    UINT GetAdapterModeCount(UINT a) override { return inner->GetAdapterModeCount(a); }
    HRESULT EnumAdapterModes(UINT a, UINT m, D3DDISPLAYMODE* d) override { return inner->EnumAdapterModes(a, m, d); }
    HRESULT GetAdapterDisplayMode(UINT a, D3DDISPLAYMODE* d) override { return inner->GetAdapterDisplayMode(a, d); }
    HRESULT CheckDeviceType(UINT a, D3DDEVTYPE t, D3DFORMAT f, D3DFORMAT b, BOOL w) override {
        return inner->CheckDeviceType(a, t, f, b, w);
    }
    HRESULT CheckDeviceFormat(UINT a, D3DDEVTYPE t, D3DFORMAT f, DWORD u, D3DRESOURCETYPE r, D3DFORMAT c) override {
        return inner->CheckDeviceFormat(a, t, f, u, r, c);
    }
    HRESULT CheckDeviceMultiSampleType(UINT a, D3DDEVTYPE t, D3DFORMAT f, BOOL w, D3DMULTISAMPLE_TYPE m) override {
        return inner->CheckDeviceMultiSampleType(a, t, f, w, m);
    }
    HRESULT CheckDepthStencilMatch(UINT a, D3DDEVTYPE t, D3DFORMAT f, D3DFORMAT r, D3DFORMAT d) override {
        return inner->CheckDepthStencilMatch(a, t, f, r, d);
    }
    HRESULT GetDeviceCaps(UINT a, D3DDEVTYPE t, D3DCAPS8* c) override { return inner->GetDeviceCaps(a, t, c); }
    HMONITOR GetAdapterMonitor(UINT a) override { return inner->GetAdapterMonitor(a); }
    HRESULT GetAdapterMonitorRect(UINT a, RECT* r) override { return inner->GetAdapterMonitorRect(a, r); }
    // Clears the caller's pointer as well as failing, so no stale device can be taken for a new
    // one. The name of this error code is what the message box is expected to show.
    HRESULT CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*, IDirect3DDevice8** out) override {
        if (out)
            *out = nullptr;
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    IDirect3D8* inner;
    // Starts at one for the creator's reference, as COM objects do, so a single Release without
    // any AddRef destroys the wrapper.
    ULONG refs = 1;
};

class RideViewTest : public AppFixture {
protected:
    // Null when there is no main frame or its active view is of another type; the tests assert on
    // it before using it.
    CD3DView* View() {
        CFrameWnd* frame = AfxGetMainFrame();
        return frame ? dynamic_cast<CD3DView*>(frame->GetActiveView()) : nullptr;
    }
    // False for a control that is missing as well as for one that is hidden, so a false result
    // alone does not tell the two apart.
    bool Shown(CD3DView* v, int id) {
        CWnd* control = v->GetDlgItem(id);
        return control && control->IsWindowVisible();
    }
    // Selects the first item whose whole text matches and reports false if there is none. Items
    // that were already selected are not cleared here.
    bool Select(CD3DView* v, const std::string& text) {
        for (int i = 0; i < v->m_rideList.GetCount(); ++i)
            if (v->m_rideList.GetText(i) == text)
                return v->m_rideList.SetSel(i, TRUE) != LB_ERR;
        return false;
    }
    std::string Park() { return std::string(QV_PARKS_DIR) + "/bpb.sv6"; }
};

}  // namespace

TEST_F(RideViewTest, RidesTheRealInvertedCoasterAndReleasesEverythingOnClose) {
    if (!fs::exists(Park()))
        GTEST_SKIP() << "the real park " << Park() << " is absent; skipping";
    ASSERT_TRUE(Start({Park()}));
    CD3DView* v = View();
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->m_rideList.GetCount(), 2);
    EXPECT_EQ(v->m_rideList.GetText(0), "Danglefeet - Inverted Roller Coaster");
    EXPECT_EQ(v->m_rideList.GetText(1), "Goldmine - Mine Train Coaster");
    EXPECT_EQ(v->m_rideList.GetSelCount(), 0);  // nothing starts selected

    ASSERT_TRUE(Select(v, "Danglefeet - Inverted Roller Coaster"));
    v->OnViewRide();
    ASSERT_EQ(v->m_active3D, 1);
    ASSERT_NE(v->m_env.m_device, nullptr);
    EXPECT_EQ(v->m_sceneBuilt, 1);
    // One selected item gives one entry, which is therefore also the current ride.
    ASSERT_EQ(v->m_rides.size(), 1u);
    EXPECT_EQ(v->m_rides[0].current, 1);
    EXPECT_TRUE(v->m_selectedRides.Has(101));
    EXPECT_FALSE(Shown(v, 1001));
    EXPECT_FALSE(Shown(v, 1000));
    CRide* ride = v->m_pCurrentRide;
    ASSERT_NE(ride, nullptr);
    EXPECT_EQ(ride->m_pNextRide, ride);  // a single ride links to itself
    ASSERT_FALSE(ride->m_trains.empty());

    v->RunCommand(viewcmd::kPlay);
    EXPECT_EQ(v->m_running, 1);
    v->m_frameTime = 1.0f / 60.0f;
    v->RenderFrame();
    // The starting point is read after a first frame has been drawn while running, so the distance
    // measured below comes from the ride and not from the camera being placed for it.
    const D3DXVECTOR3 start = v->m_cameraPos;
    // 300 steps of 1/60 second make five seconds of ride time, however fast the machine draws
    // them. The time is set again before each frame so that every step has the same length.
    for (int i = 0; i < 300; ++i) {
        v->m_frameTime = 1.0f / 60.0f;  // a fixed time step
        v->RenderFrame();
    }
    const D3DXVECTOR3 moved = v->m_cameraPos - start;
    EXPECT_GT(D3DXVec3Length(&moved), 1.0f) << "the camera did not ride the train";
    const CTrain& train = *ride->m_trains[static_cast<size_t>(ride->m_currentTrain)];
    // After five seconds the train may be moving or waiting, so either a speed or some remaining
    // dwell time is accepted.
    EXPECT_TRUE(train.m_speed != 0.0f || train.m_dwell > 0.0f);

    // Print Screen while running: the next frame writes the picture, the one after shows the status.
    const fs::path shot = fs::path(theApp.m_startDir) / "QVMScreenShot1.bmp";
    // If a picture of this name is already there, finding it afterwards would prove nothing. The
    // checks are then skipped, and the file is left alone because the test did not make it.
    const bool existed = fs::exists(shot);
    v->RunCommand(viewcmd::kScreenshot);
    v->RenderFrame();
    if (!existed) {
        EXPECT_TRUE(fs::exists(shot));
        EXPECT_EQ(v->m_status.Text(), "Screenshot written to QVMScreenShot1.bmp");
        // With an error code, remove does not throw, so a failed clean-up cannot fail the test.
        std::error_code ec;
        fs::remove(shot, ec);
    }

    // Close view has to undo all that View Ride set up: the device, scene, rides and font go, the
    // current ride is cleared so that it does not point at a deleted one, and the form's controls
    // come back.
    v->RunCommand(viewcmd::kCloseView);
    EXPECT_EQ(v->m_active3D, 0);
    EXPECT_EQ(v->m_running, 0);
    EXPECT_EQ(v->m_env.m_device, nullptr);
    EXPECT_EQ(v->m_sceneBuilt, 0);
    EXPECT_TRUE(v->m_rides.empty());
    EXPECT_EQ(v->m_pCurrentRide, nullptr);
    EXPECT_EQ(v->m_pFont, nullptr);
    EXPECT_TRUE(Shown(v, 1001));
    EXPECT_TRUE(Shown(v, 1000));

    // After Close view the riding commands find no rides.
    v->RunCommand(viewcmd::kStop);
    // With no current ride left, these commands must do nothing. Play in particular must not set
    // the view running again.
    v->RunCommand(viewcmd::kNextRide);
    v->RunCommand(viewcmd::kPlay);
    EXPECT_EQ(v->m_running, 0);
    EXPECT_TRUE(boxes->Texts().empty());
}

TEST_F(RideViewTest, ADeviceThatCannotBeMadeIsReportedAndCloseViewShowsTheForm) {
    if (!fs::exists(Park()))
        GTEST_SKIP() << "the real park " << Park() << " is absent; skipping";
    // Installed before the program starts, so View Ride meets the failing object. The cast gives
    // the lambda the interface pointer as its return type, which the factory expects in place of
    // the derived class.
    plat::SetDirect3DFactory([] { return static_cast<IDirect3D8*>(new NoDeviceDirect3D); });
    ASSERT_TRUE(Start({Park()}));
    CD3DView* v = View();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(Select(v, "Goldmine - Mine Train Coaster"));
    v->OnViewRide();
    // Compares the whole list, so a second message box would fail the test as well as a wrong
    // text.
    EXPECT_EQ(boxes->Texts(), std::vector<std::string>{"Failed to create 3D device - D3DERR_OUTOFVIDEOMEMORY"});
    EXPECT_EQ(v->m_active3D, 0);
    EXPECT_EQ(v->m_env.m_device, nullptr);
    EXPECT_FALSE(Shown(v, 1001));  // hidden until Close view
    // The ride survives the failed device, and the form stays hidden; both are dealt with by Close
    // view, not by the failure itself.
    EXPECT_EQ(v->m_rides.size(), 1u);
    v->RenderFrame();  // draws nothing, and does not crash
    v->RunCommand(viewcmd::kCloseView);
    EXPECT_TRUE(Shown(v, 1001));
    EXPECT_TRUE(v->m_rides.empty());
}

TEST_F(RideViewTest, ViewRideWithoutASelectionShowsTheFormAgain) {
    if (!fs::exists(Park()))
        GTEST_SKIP() << "the real park " << Park() << " is absent; skipping";
    ASSERT_TRUE(Start({Park()}));
    CD3DView* v = View();
    ASSERT_NE(v, nullptr);
    // Nothing is selected, so no ride is made and the view falls back to its form without a
    // message box.
    v->OnViewRide();
    EXPECT_EQ(v->m_active3D, 0);
    EXPECT_TRUE(Shown(v, 1001));
    EXPECT_TRUE(v->m_rides.empty());
    EXPECT_TRUE(boxes->Texts().empty());
}

TEST_F(RideViewTest, FullScreenRidesAtTheStoredDisplayModeAndCloseViewEndsIt) {
    if (!fs::exists(Park()))
        GTEST_SKIP() << "the real park " << Park() << " is absent; skipping";
    ASSERT_TRUE(Start({Park()}));
    CD3DView* v = View();
    ASSERT_NE(v, nullptr);
    // Both settings must be in place before OnViewRide, which makes the device from them: 640 and
    // 480 turn up again as the back buffer's width and height.
    theApp.m_windowed3D = 0;
    theApp.m_displayMode = DisplayModeRecord{640, 480, 0, 23};
    ASSERT_TRUE(Select(v, "Danglefeet - Inverted Roller Coaster"));
    v->OnViewRide();
    ASSERT_EQ(v->m_active3D, 1);
    ASSERT_NE(v->m_env.m_device, nullptr);
    EXPECT_FALSE(v->m_setup.parameters.Windowed);
    EXPECT_EQ(v->m_setup.parameters.BackBufferWidth, 640u);
    EXPECT_EQ(v->m_setup.parameters.BackBufferHeight, 480u);
    v->RunCommand(viewcmd::kPlay);
    for (int i = 0; i < 10; ++i) {
        v->m_frameTime = 1.0f / 60.0f;
        v->RenderFrame();
    }
    v->RunCommand(viewcmd::kCloseView);
    EXPECT_EQ(v->m_active3D, 0);
    EXPECT_EQ(v->m_env.m_device, nullptr);
    EXPECT_TRUE(Shown(v, 1001));
    EXPECT_TRUE(boxes->Texts().empty());
    // theApp is global, so without this a later test in the same process would start its ride full
    // screen.
    theApp.m_windowed3D = 1;
}

namespace {

// The window riding full screen: a visible top-level window that is not the main window.
QWidget* FullScreenWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isFullScreen() && !w->inherits("QMainWindow"))
            return w;
    return nullptr;
}

// Sends a left button event, press or release according to type, to the middle of the widget. held
// is the state after the event: LeftButton for a press, NoButton for a release. sendEvent returns
// after the event has been handled, so the effects can be checked at once.
void Press(QWidget* w, QEvent::Type type, Qt::MouseButtons held) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

}  // namespace

TEST_F(RideViewTest, TheFullScreenWindowRefusesTheWindowManagersRequestsAndHidesThePointer) {
    if (!fs::exists(Park()))
        GTEST_SKIP() << "the real park " << Park() << " is absent; skipping";
    ASSERT_TRUE(Start({Park()}));
    CD3DView* v = View();
    ASSERT_NE(v, nullptr);
    theApp.m_windowed3D = 0;
    theApp.m_displayMode = DisplayModeRecord{640, 480, 0, 23};
    ASSERT_TRUE(Select(v, "Danglefeet - Inverted Roller Coaster"));
    v->OnViewRide();
    ASSERT_EQ(v->m_active3D, 1);
    QWidget* window = FullScreenWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->screen(), nullptr);
    // Read before the requests below, so the window is later compared with the screen it filled at
    // the start.
    const QRect screen = window->screen()->geometry();
    v->RunCommand(viewcmd::kPlay);

    // A close request (Alt+F4), a move, a maximise and a resize: riding and the picture stay.
    EXPECT_FALSE(window->close());
    window->move(screen.topLeft() + QPoint(40, 30));
    window->showMaximized();
    window->resize(320, 200);
    // Window changes can reach the program as later events, so they are handled here before the
    // checks. A move that got through would show up as an offset of 40 and 30 in the geometry.
    plat::mfc::PumpEvents(100);
    EXPECT_EQ(FullScreenWindow(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->geometry(), screen);
    // More frames are drawn because an unchanged window alone would not show that the device
    // survived the requests.
    for (int i = 0; i < 5; ++i) {
        v->m_frameTime = 1.0f / 60.0f;
        v->RenderFrame();
    }
    EXPECT_EQ(v->m_active3D, 1);
    EXPECT_EQ(v->m_running, 1);

    // No system pointer over the picture, except the drag cursor while a button is held.
    EXPECT_EQ(window->cursor().shape(), Qt::BlankCursor);
    Press(window, QEvent::MouseButtonPress, Qt::LeftButton);
    // The press starts a drag, and that is the one state here in which a pointer is shown over the
    // picture; the release hides it again.
    EXPECT_EQ(v->m_dragging, 1);
    EXPECT_NE(window->cursor().shape(), Qt::BlankCursor);
    Press(window, QEvent::MouseButtonRelease, Qt::NoButton);
    EXPECT_EQ(window->cursor().shape(), Qt::BlankCursor);

    // A minimised full-screen window is a lost device: the next frame ends riding.
    window->showMinimized();
    // Lets the minimise take effect before the frame is drawn, since it is in RenderFrame that the
    // view finds the device lost.
    plat::mfc::PumpEvents(50);
    v->RenderFrame();
    EXPECT_EQ(v->m_active3D, 0);
    EXPECT_EQ(v->m_env.m_device, nullptr);
    // The form is back although no Close view command was sent: the lost device ended riding by
    // itself and without a message box.
    EXPECT_TRUE(Shown(v, 1001));
    EXPECT_TRUE(boxes->Texts().empty());
    theApp.m_windowed3D = 1;
}

TEST_F(RideViewTest, TheSystemPointerIsHiddenOverTheWindowedPicture) {
    if (!fs::exists(Park()))
        GTEST_SKIP() << "the real park " << Park() << " is absent; skipping";
    ASSERT_TRUE(Start({Park()}));
    CD3DView* v = View();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(Select(v, "Goldmine - Mine Train Coaster"));
    v->OnViewRide();
    ASSERT_EQ(v->m_active3D, 1);
    // In a window the picture is drawn in the view's own widget, so the cursor is checked there
    // and not on a separate top-level window.
    QWidget* area = plat::mfc::WidgetOf(v);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->cursor().shape(), Qt::BlankCursor);
    // A lost window is no reason to end riding: its frames go on.
    v->RenderFrame();
    EXPECT_EQ(v->m_active3D, 1);
    v->RunCommand(viewcmd::kCloseView);
    // The same widget carries the form after riding, so the pointer must return for the user to
    // work with it.
    EXPECT_NE(area->cursor().shape(), Qt::BlankCursor);
}

// However an open is asked for while riding (a recent file, or the file that File Open or the
// command line names), the view ends riding before the park its rides hold is deleted; File Open
// itself is refused while riding.
TEST_F(RideViewTest, EveryRouteIntoAnOpenEndsRidingFirst) {
    if (!fs::exists(Park()))
        GTEST_SKIP() << "the real park " << Park() << " is absent; skipping";
    // A park without rides, so an empty ride list later shows that it has really replaced the real
    // one.
    const std::string flat = WritePark("flat.sv6");
    ASSERT_TRUE(Start({Park()}));
    CD3DView* v = View();
    ASSERT_NE(v, nullptr);
    // True only if the device, the rides and the path supports all exist. Without that, the checks
    // in ridingEnded could pass on things that were never made.
    auto ride = [&] {
        if (!Select(v, "Goldmine - Mine Train Coaster"))
            return false;
        v->OnViewRide();
        return v->m_active3D == 1 && v->m_env.m_device != nullptr && !v->m_rides.empty() &&
               v->m_pPathSupports != nullptr;
    };
    // Checks that nothing built for the old park is left; route names the way in that failed.
    auto ridingEnded = [&](const char* route) {
        EXPECT_EQ(v->m_active3D, 0) << route;
        EXPECT_EQ(v->m_env.m_device, nullptr) << route;
        EXPECT_TRUE(v->m_rides.empty()) << route;
        EXPECT_EQ(v->m_pCurrentRide, nullptr) << route;
        EXPECT_TRUE(Shown(v, 1001)) << route;
        EXPECT_EQ(v->m_pPathSupports, nullptr) << route;
    };

    AfxGetDocManager().GetRecentFileList()->Add(flat);  // File1 the flat park, File2 the real one
    ASSERT_TRUE(ride());
    // The command is disabled, and sending it anyway is refused too, with the ride still going on
    // afterwards.
    EXPECT_FALSE(AfxGetMainFrame()->IsCommandEnabled(ID_FILE_OPEN));
    EXPECT_FALSE(AfxGetMainFrame()->SendCommand(ID_FILE_OPEN));
    EXPECT_EQ(v->m_active3D, 1);

    // First route: a recent file is opened while riding. Unlike File Open it is accepted, so the
    // view has to end riding on its own.
    EXPECT_TRUE(AfxGetMainFrame()->SendCommand(ID_FILE_MRU_FILE1));
    EXPECT_EQ(OpenPark(), flat);
    ridingEnded("recent file");
    EXPECT_EQ(v->m_rideList.GetCount(), 0);

    // The flat park is still first in the list after being opened, so the real one is the second
    // entry, one id further on. Its two rides must be listed again before another ride can start.
    EXPECT_TRUE(AfxGetMainFrame()->SendCommand(ID_FILE_MRU_FILE1 + 1));
    EXPECT_EQ(fs::path(OpenPark()).filename(), "bpb.sv6");
    ASSERT_EQ(v->m_rideList.GetCount(), 2);
    ASSERT_TRUE(ride());
    // Second route: the document manager is called directly, which goes past the disabled menu
    // command and so needs the view to end riding here as well.
    EXPECT_NE(AfxGetDocManager().OpenDocumentFile(flat.c_str()), nullptr);
    ridingEnded("the file that File Open or the command line names");
    EXPECT_EQ(OpenPark(), flat);
    EXPECT_TRUE(boxes->Texts().empty());
}

// Hide Paths changed after a park was opened takes effect with the next open: the ground was built
// for the footpaths as they were, and hiding them now would leave holes where they pave it.
TEST_F(RideViewTest, HidePathsTakesEffectWithTheNextOpen) {
    if (!fs::exists(Park()))
        GTEST_SKIP() << "the real park " << Park() << " is absent; skipping";
    const std::string flat = WritePark("flat.sv6");
    ASSERT_TRUE(Start({Park()}));
    CD3DView* v = View();
    ASSERT_NE(v, nullptr);
    const int saved = theApp.m_hidePaths;
    // Rides once and returns how many groups the footpath batch holds, or 0 if there is no batch
    // or the ride cannot be selected. The number is read before Close view, which releases the
    // scene. The return type is written out because the plain 0 and the size would otherwise give
    // the lambda two different types.
    auto ridePaths = [&]() -> size_t {
        if (!Select(v, "Goldmine - Mine Train Coaster"))
            return 0;
        v->OnViewRide();
        const size_t groups = v->m_setup.paths ? v->m_setup.paths->m_groups.size() : 0;
        v->RunCommand(viewcmd::kCloseView);
        return groups;
    };
    // Set after Start has opened the park, so this first ride must still draw its paths.
    theApp.m_hidePaths = 1;
    EXPECT_GT(ridePaths(), 0u) << "opened with the paths shown, they stay drawn";
    EXPECT_EQ(CountUncoveredTiles(*v->GetDocument()), 0);
    // Another park is opened in between so that the real one is opened afresh with the new
    // setting, not asked for while it is already the open document.
    ASSERT_NE(AfxGetDocManager().OpenDocumentFile(flat.c_str()), nullptr);
    ASSERT_NE(AfxGetDocManager().OpenDocumentFile(Park().c_str()), nullptr);
    EXPECT_EQ(ridePaths(), 0u) << "opened with the paths hidden, none are drawn";
    // No tile may be uncovered in either state: with the paths hidden from the start, the ground
    // has to be built where they would have paved it.
    EXPECT_EQ(CountUncoveredTiles(*v->GetDocument()), 0);
    // Puts the global setting back to what it was before the test, which need not have been 0.
    theApp.m_hidePaths = saved;
    EXPECT_TRUE(boxes->Texts().empty());
}
