#include "app/MovakAppStartup.h"

#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "app/AboutDlg.h"
#include "app/D3DView.h"
#include "app/MainFrame.h"
#include "park/MovakDoc.h"
#include "platform/gfx/gl/GlDirect3D.h"
#include "platform/mfc/MessageBox.h"
#include "platform/mfc/qt/DocTemplate.h"
#include "platform/win32/Registry.h"
#include "platform/win32/Shell.h"
#include "resources/FrameResources.h"
#include "resources/StringTable.h"

namespace {

// The product's web page, opened by Help > Web; the setting "WebPage" of "Options" replaces it.
constexpr const char* kDefaultWebPage = "https://quorvane.org/";

plat::Direct3DFactory& Direct3DFactoryRef() {
    static plat::Direct3DFactory factory;
    return factory;
}

IDirect3D8* CreateDirect3D() {
    const auto& factory = Direct3DFactoryRef();
    return factory ? factory() : Direct3DCreate8(D3D_SDK_VERSION);
}

// The string value "Path" of an open machine key; empty when it cannot be read.
std::string QueryPath(HKEY key) {
    DWORD type = 0, size = 0;
    if (RegQueryValueEx(key, "Path", nullptr, &type, nullptr, &size) != ERROR_SUCCESS || size == 0)
        return {};
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return {};
    std::vector<BYTE> data(size);
    if (RegQueryValueEx(key, "Path", nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
        return {};
    std::string path(reinterpret_cast<const char*>(data.data()), size);
    path.resize(path.find('\0') == std::string::npos ? path.size() : path.find('\0'));
    return path;
}

// The game's folder from the second game's setup key; only when that key does not open, from the
// first game's. A second-game key without a readable "Path" gives no folder.
std::string FindGameFolder() {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Infogrames\\RollerCoaster Tycoon 2 Setup", 0, KEY_READ, &key) ==
        ERROR_SUCCESS) {
        std::string path = QueryPath(key);
        RegCloseKey(key);
        return path;
    }
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Fish Technology Group\\RollerCoaster Tycoon Setup", 0, KEY_READ,
                     &key) == ERROR_SUCCESS) {
        std::string path = QueryPath(key);
        RegCloseKey(key);
        return path;
    }
    return {};
}

// The current folder without a trailing separator (the root folder gives the empty string).
std::string StartFolder() {
    std::error_code ec;
    std::string folder = std::filesystem::current_path(ec).string();
    if (ec)
        return {};
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    return folder;
}

CD3DView* ActiveRideView() {
    CFrameWnd* frame = AfxGetMainFrame();
    return frame ? dynamic_cast<CD3DView*>(frame->GetActiveView()) : nullptr;
}

class CMovakAppWindows final : public CMovakAppWindowing {
public:
    MovakStartupProfile m_profile;

    CMovakAppWindows() {
        MapCommand(ID_APP_ABOUT, [] { theApp.OnAppAbout(); });
        MapCommand(ID_FILE_NEW, [] { AfxGetDocManager().OnFileNew(); });
        MapCommand(ID_FILE_OPEN, [] { AfxGetDocManager().OnFileOpen(); });
        MapCommand(ID_WEB, [] { theApp.OnWeb(); });
        MapCommand(ID_NOTHING, [] {});
    }

    BOOL InitInstance(CMovakApp& app) override {
        if (m_profile.appName)
            app.m_pszAppName = m_profile.appName;
        app.m_soundInstruments = m_profile.soundInstruments;
        app.m_noDeviceCaps = m_profile.noDeviceCaps;
        app.SetRegistryKey("Quorvane");
        app.LoadSettings();
        app.m_installDir = app.GetProfileString("Options", "InstallDir", "");
        app.m_startDir = StartFolder();
        app.m_gameDir = FindGameFolder();

        CDocManager& docs = AfxGetDocManager();
        docs.LoadStdProfileSettings(app, 8);
        // The park that was first in the recent-file list at the last exit; the list itself is
        // written back only at exit, so the stored value is still that one.
        const std::string lastPark = app.GetProfileString("Recent File List", "File1", "");
        auto makeDocument = m_profile.makeDocument;
        docs.AddDocTemplate(std::make_unique<CSingleDocTemplate>(
            IDR_MAINFRAME,
            [makeDocument]() -> std::unique_ptr<CDocument> {
                if (makeDocument)
                    return makeDocument();
                return std::make_unique<CMovakDoc>();
            },
            [] { return std::make_unique<CMainFrame>(); },
            [edition = m_profile.viewEdition] { return std::make_unique<CD3DView>(edition); }));
        CCommandLineInfo cmdInfo;
        docs.ParseCommandLine(app, cmdInfo);

        theDirect3D = CreateDirect3D();
        if (!theDirect3D) {
            if (!m_profile.noDeviceCaps)
                AfxMessageBox(IDS_NO_DIRECT3D, MB_ICONSTOP);
            return FALSE;
        }
        if (!docs.ProcessShellCommand(app, cmdInfo))
            return FALSE;

        // An adapter stored on a machine with more screens than this one falls back to the first.
        if (app.m_defaultAdapter < 0 || static_cast<UINT>(app.m_defaultAdapter) >= theDirect3D->GetAdapterCount())
            app.m_defaultAdapter = 0;
        if (!m_profile.noDeviceCaps &&
            theDirect3D->GetDeviceCaps(static_cast<UINT>(app.m_defaultAdapter), D3DDEVTYPE_HAL, &app.m_deviceCaps) !=
                D3D_OK) {
            AfxMessageBox(IDS_NO_3D_HARDWARE, MB_ICONSTOP);
            return FALSE;
        }

        if (!lastPark.empty())
            docs.OpenDocumentFile(lastPark.c_str());

        if (app.m_pMainWnd) {
            app.m_pMainWnd->ShowWindow(SW_SHOW);
            app.m_pMainWnd->UpdateWindow();
        }
        if (app.m_noSound == 0 && !app.m_gameDir.empty())
            app.m_soundReady = app.InitSound(app.m_pMainWnd) == 0 ? 1 : 0;
        return TRUE;
    }

    int ExitInstance(CMovakApp& app) override {
        app.SaveSettings();
        SafeRelease(theDirect3D);
        app.ShutdownSound();
        return app.CWinApp::ExitInstance();
    }

    BOOL OnIdle(CMovakApp& app, LONG count) override {
        CD3DView* view = ActiveRideView();
        // Frames are drawn only while riding with the trains running; the event loop handles every
        // waiting message between two calls, so one frame per call keeps input prompt.
        if (!view || !view->m_active3D || !view->m_running)
            return app.CWinApp::OnIdle(count);
        view->OnDraw(nullptr);
        return TRUE;
    }

    BOOL PreTranslateMessage(CMovakApp& app, MSG* msg) override {
        if (msg && msg->message == WM_KEYUP && msg->wParam == static_cast<uintptr_t>(VK_SNAPSHOT)) {
            CD3DView* view = ActiveRideView();
            if (view && view->m_active3D) {
                view->m_screenshotRequest = 1;
                if (!view->m_running) {
                    // The first frame writes the screenshot, the second shows its status line.
                    view->OnDraw(nullptr);
                    view->OnDraw(nullptr);
                }
                return TRUE;
            }
        }
        return app.CWinApp::PreTranslateMessage(msg);
    }

    CMovakDoc* GetActiveParkDocument() override {
        CFrameWnd* frame = AfxGetMainFrame();
        CView* view = frame ? frame->GetActiveView() : nullptr;
        return view ? dynamic_cast<CMovakDoc*>(view->GetDocument()) : nullptr;
    }
};

}  // namespace

void CMovakApp::OnAppAbout() {
    CAboutDlg about(m_pMainWnd);
    about.DoModal();
}

void CMovakApp::OnWeb() {
    // Only a plain web address is opened, and never through a shell.
    const std::string page = GetProfileString("Options", "WebPage", kDefaultWebPage);
    ShellExecute(nullptr, nullptr, page.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void InstallMovakAppWindowing() {
    InstallMovakAppWindowing(MovakStartupProfile{});
}

void InstallMovakAppWindowing(const MovakStartupProfile& profile) {
    static CMovakAppWindows windows;
    windows.m_profile = profile;
    theApp.SetWindowing(&windows);
}

namespace plat {

Direct3DFactory SetDirect3DFactory(Direct3DFactory factory) {
    return std::exchange(Direct3DFactoryRef(), std::move(factory));
}

}  // namespace plat
