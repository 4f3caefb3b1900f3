/*
 * Lets a test drive the global application object through a whole run without sound hardware or a
 * person to answer boxes. SetUp installs the windowing and a recording sound service, Start runs
 * InitInstance, and Stop or TearDown runs ExitInstance. Tests write settings and parks before
 * Start, then check the return codes, the recorded sound calls and the open document. The
 * fixture's members hold what one test recorded, while theApp is shared by the tests of the
 * process.
 */
#pragma once
// Runs the program's start-up and shut-down in the test's process: settings, machine store and
// parks in a temporary folder, message boxes answered and recorded, sound and Direct3D replaceable.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/MovakAppStartup.h"
#include "platform/mfc/Document.h"
#include "platform/mfc/qt/AppLoop.h"
#include "platform/mfc/qt/DocTemplate.h"
#include "platform/mfc/qt/FrameWnd.h"
#include "tests/app_core/SettingsFolder.h"
#include "tests/support/ParkWriter.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScriptedMessageBox.h"

// A Direct3D object with one adapter that has no hardware device.
class NoHardwareDirect3D final : public IDirect3D8 {
public:
    ULONG AddRef() override { return ++refs; }
    // The count is copied to a local first, because the member is gone once the object deletes
    // itself.
    ULONG Release() override {
        const ULONG left = --refs;
        if (left == 0)
            delete this;
        return left;
    }
    // One adapter is reported so that callers get as far as asking about it; the device, format
    // and capability queries then fail.
    UINT GetAdapterCount() override { return 1; }
    HRESULT GetAdapterIdentifier(UINT, DWORD, D3DADAPTER_IDENTIFIER8*) override { return D3DERR_NOTAVAILABLE; }
    UINT GetAdapterModeCount(UINT) override { return 0; }
    HRESULT EnumAdapterModes(UINT, UINT, D3DDISPLAYMODE*) override { return D3DERR_NOTAVAILABLE; }
    HRESULT GetAdapterDisplayMode(UINT, D3DDISPLAYMODE*) override { return D3DERR_NOTAVAILABLE; }
    HRESULT CheckDeviceType(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, BOOL) override { return D3DERR_NOTAVAILABLE; }
    HRESULT CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT, DWORD, D3DRESOURCETYPE, D3DFORMAT) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT CheckDeviceMultiSampleType(UINT, D3DDEVTYPE, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT CheckDepthStencilMatch(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT GetDeviceCaps(UINT, D3DDEVTYPE, D3DCAPS8*) override { return D3DERR_NOTAVAILABLE; }
    HMONITOR GetAdapterMonitor(UINT) override { return nullptr; }
    HRESULT GetAdapterMonitorRect(UINT, RECT*) override { return D3DERR_NOTAVAILABLE; }
    // The output pointer is left untouched, so a caller has to go by the result code.
    HRESULT CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*, IDirect3DDevice8**) override {
        return D3DERR_NOTAVAILABLE;
    }
    // Starts at 1 for the creator's own reference, so one Release without any AddRef deletes the
    // object. It must therefore be created with new.
    ULONG refs = 1;
};

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        fixture::QtTestApp();
        InstallMovakAppWindowing();
        plat::SetSoundEngineService({[this](CWnd* wnd) {
                                         // The lambda captures the fixture, so the service must
                                         // not stay installed after the test. It records
                                         // visibility at the moment of the call, and a null window
                                         // counts as not visible.
                                         soundStarts.push_back(wnd && wnd->IsWindowVisible());
                                         // Read when the engine starts, so a test can choose the
                                         // result by setting soundResult before Start.
                                         return soundResult;
                                     },
                                     [this] { ++soundStops; }});
    }
    void TearDown() override {
        // Covers tests that end without calling Stop, including those cut short by a fatal
        // assertion. It runs before the services are reset so that the shutdown still reaches the
        // counting sound service.
        if (started)
            Stop();
        plat::SetSoundEngineService({});
        plat::SetDirect3DFactory({});
    }

    // A small second-game park of flat land.
    std::string WritePark(const std::string& name) {
        // Every tile gets a single surface element of the same height, and the park's map size
        // repeats the 20 given to the map.
        fixture::Sv6Park park;
        fixture::TileMap map = fixture::Sv6Map(20);
        for (int y = 0; y < map.Rows(); ++y)
            for (int x = 0; x < map.Width(); ++x)
                map.At(x, y) = {fixture::Surface(14)};
        park.SetMap(map);
        park.SetMapSize(20);
        const std::string path = (folder.Root() / name).string();
        // A failed write marks the test as failed but still returns the path, so the test goes on.
        EXPECT_TRUE(fixture::WriteFile(path, fixture::WriteSv6(park)));
        return path;
    }
    void WriteSettings(const std::string& text) { SettingsFolder::WriteFile(folder.UserFile(), text); }
    void WriteMachineStore(const std::string& text) {
        SettingsFolder::WriteFile(folder.Root() / "etc" / "machine.conf", text);
    }

    // InitInstance with these arguments; a failed start shuts down as the program does.
    BOOL Start(std::vector<std::string> args = {}) {
        plat::mfc::InstallQtLayer(theApp);
        // Installed before InitInstance so that a message box shown during start-up is answered
        // instead of waiting for a user.
        boxes = std::make_unique<fixture::ScriptedMessageBoxes>();
        theApp.m_commandLine = std::move(args);
        // Set before the result is known, so that a failed InitInstance is also followed by Stop.
        started = true;
        const BOOL ok = theApp.InitInstance();
        // Lets events queued during start-up be handled before the test looks at the windows.
        plat::mfc::PumpEvents(50);
        return ok;
    }
    int Stop() {
        // Cleared first so that TearDown does not shut the program down a second time.
        started = false;
        // Documents close while the application and its windows still exist; the scripted boxes
        // stay until ExitInstance has returned, so questions asked on the way out are answered
        // too.
        AfxGetDocManager().CloseAll();
        const int code = theApp.ExitInstance();
        boxes.reset();
        plat::mfc::RemoveQtLayer();
        return code;
    }
    // The placeholder text keeps a missing document distinct from a document that has an empty
    // path.
    std::string OpenPark() const {
        CSingleDocTemplate* t = AfxGetDocManager().GetTemplate();
        return t && t->GetDocument() ? t->GetDocument()->GetPathName() : std::string("(no document)");
    }

    // Declared first and so destroyed last, after the message boxes and the records.
    SettingsFolder folder;
    std::unique_ptr<fixture::ScriptedMessageBoxes> boxes;
    std::vector<bool> soundStarts;  // per start: was the main window visible
    int soundStops = 0;
    int soundResult = 0;
    bool started = false;
};
