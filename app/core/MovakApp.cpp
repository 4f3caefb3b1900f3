/*
 * Passes the framework's start-up, idle, message and command callbacks to an installed window
 * handler, or to CWinApp when there is none, so the same object works with and without a user
 * interface. Sound start and shut-down go through a replaceable pair of functions in the same way.
 * Handler and sound pair have to be installed before the calls that need them. The rest serves
 * loaders: zero-filled buffers and the message for a failed open.
 */
#include "app/core/MovakApp.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/mfc/MessageBox.h"
#include "resources/StringTable.h"

CMovakApp theApp;
IDirect3D8* theDirect3D = nullptr;

namespace {

// Built on first use, so a service can be installed even before this file's own globals exist.
plat::SoundEngineService& SoundEngine() {
    static plat::SoundEngineService service;
    return service;
}

}  // namespace

namespace plat {

SoundEngineService SetSoundEngineService(SoundEngineService service) {
    return std::exchange(SoundEngine(), std::move(service));
}

}  // namespace plat

BOOL CMovakApp::InitInstance() {
    return m_pWindowing ? m_pWindowing->InitInstance(*this) : CWinApp::InitInstance();
}

int CMovakApp::ExitInstance() {
    return m_pWindowing ? m_pWindowing->ExitInstance(*this) : CWinApp::ExitInstance();
}

BOOL CMovakApp::OnIdle(LONG count) {
    return m_pWindowing ? m_pWindowing->OnIdle(*this, count) : CWinApp::OnIdle(count);
}

BOOL CMovakApp::PreTranslateMessage(MSG* msg) {
    return m_pWindowing ? m_pWindowing->PreTranslateMessage(*this, msg) : CWinApp::PreTranslateMessage(msg);
}

BOOL CMovakApp::OnCmdMsg(UINT id, int code, CCmdUI* ui) {
    // The handler is asked first; CWinApp gets only the commands that the handler did not take.
    if (m_pWindowing && m_pWindowing->OnCmdMsg(id, code, ui))
        return TRUE;
    return CWinApp::OnCmdMsg(id, code, ui);
}

int CMovakApp::InitSound(CWnd* mainWindow) {
    const auto& engine = SoundEngine();
    // A missing start function gives -1, so callers can treat it like a failed start. m_soundReady
    // is not touched here.
    return engine.start ? engine.start(mainWindow) : -1;
}

void CMovakApp::ShutdownSound() {
    const auto& engine = SoundEngine();
    // The flag guards the engine's shutdown, so a second call does not stop it twice.
    if (m_soundReady && engine.shutdown)
        engine.shutdown();
    m_soundReady = 0;
}

CMovakDoc* GetActiveParkDocument() {
    CMovakAppWindowing* windowing = theApp.GetWindowing();
    return windowing ? windowing->GetActiveParkDocument() : nullptr;
}

// Size 0 is raised to 1 because calloc may answer null for zero bytes, which would be reported as
// out of memory.
uint8_t* CMovakApp::AllocBuffer(size_t size) {
    // calloc: large blocks come from the system already zero, without a second pass over them.
    auto* p = static_cast<uint8_t*>(std::calloc(size ? size : 1, 1));
    if (!p)
        AfxMessageBox(IDS_OUT_OF_MEMORY, MB_OK);
    return p;
}

void CMovakApp::FreeBuffer(uint8_t* buffer) {
    std::free(buffer);
}

void CMovakApp::ReportOpenError(unsigned stringId, const std::string& path, const long* errorNumber) {
    // errno is read before anything else here, since later library calls may change it.
    const int err = errorNumber ? static_cast<int>(*errorNumber) : errno;
    const std::string reason = std::strerror(err);
    const char* pattern = FindStringResource(stringId);
    // Without the string resource, path a.dat and reason "Permission denied" give "a.dat -
    // Permission denied".
    const std::string format = pattern ? pattern : "%2 - %1";
    // %1 and %2 are replaced in one pass, so a '%' inside the path or the reason stays as it is.
    std::string text;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == '1' || format[i + 1] == '2')) {
            text += format[i + 1] == '1' ? reason : path;
            ++i;
        } else {
            text += format[i];
        }
    }
    AfxMessageBox(text, MB_OK);
}
