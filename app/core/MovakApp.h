#pragma once
// The application object. It owns the program's settings and services; the park, track and ride code
// reach it through theApp. This part holds what the park loader needs: buffer allocation and the
// report of a failed open.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/audio/AudioTypes.h"
#include "platform/gfx/D3D8.h"
#include "platform/mfc/WinApp.h"

class CMovakApp;
class CMovakDoc;
class CWnd;

// The window-dependent half of the application object: start-up, idle time, key pre-translation,
// shut-down and the application's commands. The program installs it (app/MovakAppStartup.h);
// tools and tests that need only the settings run without it, and the application then behaves as
// the platform's base application.
class CMovakAppWindowing : public CCmdTarget {
public:
    virtual BOOL InitInstance(CMovakApp& app) = 0;
    virtual int ExitInstance(CMovakApp& app) = 0;
    virtual BOOL OnIdle(CMovakApp& app, LONG count) = 0;
    virtual BOOL PreTranslateMessage(CMovakApp& app, MSG* msg) = 0;
    // The document of the main window's active view, or null.
    virtual CMovakDoc* GetActiveParkDocument() = 0;
};

namespace plat {

// The sound engine as start-up and shut-down reach it: start gives 0 on success.
struct SoundEngineService {
    std::function<int(CWnd* mainWindow)> start;
    std::function<void()> shutdown;
};
// Installs service (an empty one: no engine, sound stays off) and returns the one it replaces.
SoundEngineService SetSoundEngineService(SoundEngineService service);

}  // namespace plat

#include "platform/audio/AudioTypes.h"

class CAudioPathSlot;
class CSoundSystem;
class CSynthInstrument;
struct SoundInstrumentRow;
namespace plat::audio {
class Listener;
}

// The full-screen display mode as the "DisplayMode" setting stores it: four 32-bit values.
struct DisplayModeRecord {
    uint32_t Width;
    uint32_t Height;
    uint32_t RefreshRate;
    uint32_t Format;  // 23: 16-bit R5G6B5
};

class CMovakApp : public CWinApp {
public:
    CMovakApp() = default;
    CMovakApp(const CMovakApp&) = delete;
    CMovakApp& operator=(const CMovakApp&) = delete;
    virtual ~CMovakApp() = default;

    BOOL InitInstance() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnIdle(LONG count) override;
    int ExitInstance() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* ui) override;

    // Commands of the application (defined with the program's windows, app/MovakAppStartup.cpp):
    // the About box, and the product's web page (the address in the setting "WebPage" of "Options").
    void OnAppAbout();
    void OnWeb();

    // The program's window handling; null in tools and settings-only tests.
    void SetWindowing(CMovakAppWindowing* windowing) { m_pWindowing = windowing; }
    CMovakAppWindowing* GetWindowing() const { return m_pWindowing; }

    // Starts the sound engine for the main window; 0 on success. Without an engine nothing starts
    // and the program stays silent, without a message.
    int InitSound(CWnd* mainWindow);
    // Stops the sound engine when it runs; m_soundReady becomes 0.
    void ShutdownSound();

    // A new zero-filled byte array of size bytes; when it cannot be had, shows "Out of memory!" and
    // returns null. Release it with FreeBuffer.
    static uint8_t* AllocBuffer(size_t size);
    // Frees an array from AllocBuffer; accepts null.
    static void FreeBuffer(uint8_t* buffer);

    // Shows string stringId with %1 = the runtime library's text for *errorNumber (for errno when
    // errorNumber is null) and %2 = path, in a box with an OK button.
    static void ReportOpenError(unsigned stringId, const std::string& path, const long* errorNumber);

    // The "Options" section in and out. Every option field is overwritten by LoadSettings with its
    // stored value or its default; SaveSettings writes them all back ("InstallDir" is never written).
    void LoadSettings();
    void SaveSettings();

    // Float settings, stored as "%f" strings; section null means "Physics". A value that is absent,
    // empty or not a number reads as defaultValue.
    float GetProfileFloat(const char* key, float defaultValue, const char* section = nullptr);
    void WriteProfileFloat(const char* key, float value, const char* section = nullptr);
    // Stores the empty string, so that the next read gives its default.
    void ClearProfileValue(const char* key, const char* section = nullptr);

    std::string GetInstallDir() const { return m_installDir; }

    // Folders recorded at start-up: the "InstallDir" prefix of model and texture files (no separator
    // is put after it), the current folder without a trailing separator, and the game's folder.
    std::string m_installDir;
    std::string m_startDir;
    std::string m_gameDir;

    // The options of the "Options" section (on/off options hold 0 or 1). Six keys are named
    // differently from the option that they hold; see LoadSettings.
    RECT m_frameRect{0, 0, 0, 0};
    int m_windowed3D = 1;
    int m_fixTwists = 1;
    int m_hideCars = 0;
    int m_oneCarVisible = 0;
    int m_oneTrainVisible = 0;
    int m_hideScenery = 0;
    int m_hidePaths = 0;
    int m_hidePeople = 0;
    int m_showFrameTime = 0;
    int m_highResTextures = 1;
    int m_imperial = 1;
    int m_showPhysics = 0;
    int m_multiSampleType = 0;  // 0 none, else the multisample type 2 to 16
    int m_defaultAdapter = 0;
    int m_displayOpts = 16;
    DisplayModeRecord m_displayMode{640, 480, 0, 23};

    // The capabilities of m_defaultAdapter's hardware device, read at start-up.
    D3DCAPS8 m_deviceCaps{};
    // A program that keeps no device capabilities: confirming the video options does not read them.
    bool m_noDeviceCaps = false;

    int m_soundReady = 0;       // 1 while the sound engine runs
    int m_musicVolume = -2000;  // hundredths of a decibel, -4000 to 0
    int m_muteMusic = 0;
    int m_sfxVolume = -2000;
    int m_sfxTrack = 1;
    int m_sfxLift = 1;
    int m_sfxPeople = 1;
    int m_sfxBrakes = 1;
    int m_anySfx = 1;  // 1 when any of the four sound-effect switches is on
    int m_noSound = 0;
    int m_no3D = 0;

    // The sound engine itself (sound/MovakSound.cpp); the program installs it as the service that
    // InitSound and ShutdownSound call. StartSoundEngine returns 0 once the engine, its default
    // path, the listener (unless No3D), the sound bank and the six instruments are ready; any
    // failure leaves the program silent without a message. StopSoundEngine releases all of it.
    HRESULT StartSoundEngine(HWND window);
    void StopSoundEngine();
    CSoundSystem* m_pSoundSystem = nullptr;
    CAudioPathSlot* m_pDefaultAudioPath = nullptr;
    plat::audio::Listener* m_pListener = nullptr;  // null under No3D
    DS3DLISTENER m_listenerParams;
    CSynthInstrument* m_instruments[6] = {};
    // The six instruments the engine builds from the sound bank (kSoundInstrumentCount rows);
    // null builds the program's.
    const SoundInstrumentRow* m_soundInstruments = nullptr;

private:
    CMovakAppWindowing* m_pWindowing = nullptr;
};

// The program's one application object.
extern CMovakApp theApp;

// The process-wide Direct3D object: made at start-up, released at exit; null outside that time.
extern IDirect3D8* theDirect3D;

// The document of the main window's active view; null without a main window or an active view.
CMovakDoc* GetActiveParkDocument();
