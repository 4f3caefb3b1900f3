#pragma once
// The application base of the program: its name, its profile settings and the virtual operations
// that an application class overrides. The profile lives in the user's settings file of our
// registry (platform/win32/Registry.h) under "Software\<registry key>\<application name>".
// The message loop joins later through the window layer; here the operations have neutral bodies.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/CmdTarget.h"
#include "platform/win32/Registry.h"
#include "platform/win32/WinTypes.h"

// A window message as the application's pre-translation sees it.
struct MSG {
    void* hwnd = nullptr;
    UINT message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    DWORD time = 0;
    POINT pt{0, 0};
};

class CWnd;
class CWinApp;

namespace plat::mfc {

// What the window layer (platform/mfc/qt) adds to the application object: the message loop, the
// command-UI update of the main window in idle time and the main window's accelerators. Without it
// the application has no windows: Run ends at once and idle time updates nothing.
struct WindowLayer {
    int (*run)(CWinApp& app) = nullptr;
    void (*updateCommandUi)(CWinApp& app) = nullptr;
    BOOL (*translateAccelerator)(CWinApp& app, MSG* msg) = nullptr;
    // The platform's part of the shut-down (the recent-file list is written back).
    void (*exitInstance)(CWinApp& app) = nullptr;
};
void InstallWindowLayer(const WindowLayer& layer);
const WindowLayer& GetWindowLayer();

}  // namespace plat::mfc

class CWinApp : public CCmdTarget {
public:
    // appName null: the name is the string table's application title (string 57344).
    explicit CWinApp(const char* appName = nullptr);
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;
    virtual ~CWinApp();

    // Start-up; FALSE ends the program. The base accepts.
    virtual BOOL InitInstance();
    // Shut-down; returns the exit code (0 in the base).
    virtual int ExitInstance();
    // Idle processing for the count-th call since the last message; TRUE asks for more calls.
    // The base updates the main window's menus and toolbar at count 0 and then asks for no more.
    virtual BOOL OnIdle(LONG count);
    // Sees a message before it is dispatched; TRUE when it was dealt with. The base gives key
    // messages to the main window's accelerators and passes everything else on.
    virtual BOOL PreTranslateMessage(MSG* msg);
    // The message loop until the program ends; returns ExitInstance's exit code. Without a window
    // layer the base has no messages to wait for and ends at once through ExitInstance.
    virtual int Run();

    // From now on the profile is HKCU "Software\<registryKey>\<application name>".
    void SetRegistryKey(const char* registryKey);
    // The same with a string of the string table.
    void SetRegistryKey(UINT stringId);

    // Profile values; before SetRegistryKey there is no profile: reads give their defaults and
    // writes fail. Section and entry names are found without regard to case.
    int GetProfileInt(const char* section, const char* entry, int defaultValue);
    BOOL WriteProfileInt(const char* section, const char* entry, int value);
    std::string GetProfileString(const char* section, const char* entry, const char* defaultValue = nullptr);
    // value null removes the entry; entry null removes the whole section.
    BOOL WriteProfileString(const char* section, const char* entry, const char* value);
    // The raw bytes of a value; FALSE (and data empty) when there is none.
    BOOL GetProfileBinary(const char* section, const char* entry, std::vector<BYTE>& data);
    BOOL WriteProfileBinary(const char* section, const char* entry, const void* data, UINT bytes);

    // The profile file, or null before SetRegistryKey.
    plat::ProfileStore* GetProfileStore() { return m_profile.get(); }

    // The main window, or null before it is made (owned by the window layer).
    CWnd* m_pMainWnd = nullptr;
    // The program's arguments after its name, as the command line parser reads them.
    std::vector<std::string> m_commandLine;

    std::string m_pszAppName;
    std::string m_pszRegistryKey;
    std::string m_pszProfileName;

private:
    std::unique_ptr<plat::ProfileStore> m_profile;
};

// The program's application object (the last one constructed), or null.
CWinApp* AfxGetApp();

namespace plat {

// Writes the profile changes made during its life in one go, as the registry would have them after
// the same calls.
class ProfileWriteBatch {
public:
    explicit ProfileWriteBatch(CWinApp& app);
    ~ProfileWriteBatch();
    ProfileWriteBatch(const ProfileWriteBatch&) = delete;
    ProfileWriteBatch& operator=(const ProfileWriteBatch&) = delete;

private:
    ProfileStore* m_store;
};

}  // namespace plat
