/*
 * Gives the application object its default behaviour and its saved settings. Running, idle
 * updates, accelerator keys and exit go to hooks in a shared WindowLayer, and a hook that is not
 * set has a plain fallback. The profile methods need the store that SetRegistryKey creates;
 * without one, reads give the default or fail and writes return FALSE.
 */
#include "platform/mfc/WinApp.h"

#include "resources/StringTable.h"

namespace {
CWinApp* g_app = nullptr;
plat::mfc::WindowLayer g_layer;
}

namespace plat::mfc {

void InstallWindowLayer(const WindowLayer& layer) {
    g_layer = layer;
}

const WindowLayer& GetWindowLayer() {
    return g_layer;
}

}  // namespace plat::mfc

CWinApp* AfxGetApp() {
    return g_app;
}

CWinApp::CWinApp(const char* appName) {
    if (appName) {
        m_pszAppName = appName;
    } else if (const char* title = FindStringResource(AFX_IDS_APP_TITLE)) {
        m_pszAppName = title;
    }
    // The newest object becomes the one AfxGetApp returns, which is why the destructor clears the
    // pointer only when it still names the object being destroyed.
    g_app = this;
}

CWinApp::~CWinApp() {
    if (g_app == this)
        g_app = nullptr;
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::ExitInstance() {
    if (g_layer.exitInstance)
        g_layer.exitInstance(*this);
    return 0;
}

BOOL CWinApp::OnIdle(LONG count) {
    // The update hook runs only for count 0. By MFC's convention TRUE asks for another idle call,
    // and the FALSE given to that one ends the round.
    if (count != 0)
        return FALSE;
    if (g_layer.updateCommandUi)
        g_layer.updateCommandUi(*this);
    return TRUE;
}

BOOL CWinApp::PreTranslateMessage(MSG* msg) {
    return msg && g_layer.translateAccelerator ? g_layer.translateAccelerator(*this, msg) : FALSE;
}

int CWinApp::Run() {
    // With no run hook there is no message loop, so this goes straight to the exit step and
    // returns its result.
    return g_layer.run ? g_layer.run(*this) : ExitInstance();
}

void CWinApp::SetRegistryKey(const char* registryKey) {
    m_pszRegistryKey = registryKey ? registryKey : "";
    m_pszProfileName = m_pszAppName;
    // The file is chosen from both names at this moment, so a later change to either leaves the
    // store on the same file.
    const auto file = plat::ProfileFileFor(m_pszRegistryKey, m_pszProfileName);
    m_profile = file.empty() ? nullptr : std::make_unique<plat::ProfileStore>(file);
}

void CWinApp::SetRegistryKey(UINT stringId) {
    const char* text = FindStringResource(stringId);
    SetRegistryKey(text ? text : "");
}

int CWinApp::GetProfileInt(const char* section, const char* entry, int defaultValue) {
    if (!m_profile || !section || !entry)
        return defaultValue;
    const auto text = m_profile->Get(section, entry);
    if (!text)
        return defaultValue;
    const auto value = plat::ParseDword(*text);
    // Text that does not parse counts as absent and gives the default.
    return value ? *value : defaultValue;
}

BOOL CWinApp::WriteProfileInt(const char* section, const char* entry, int value) {
    if (!m_profile || !section || !entry)
        return FALSE;
    return m_profile->Set(section, entry, plat::FormatDword(value)) ? TRUE : FALSE;
}

std::string CWinApp::GetProfileString(const char* section, const char* entry, const char* defaultValue) {
    const std::string fallback = defaultValue ? defaultValue : "";
    if (!m_profile || !section || !entry)
        return fallback;
    const auto text = m_profile->Get(section, entry);
    return text ? *text : fallback;
}

BOOL CWinApp::WriteProfileString(const char* section, const char* entry, const char* value) {
    if (!m_profile || !section)
        return FALSE;
    // The order matters: a null entry removes the whole section even when a value is given, while
    // a null value removes just that entry.
    if (!entry)
        return m_profile->RemoveSection(section) ? TRUE : FALSE;
    if (!value)
        return m_profile->Remove(section, entry) ? TRUE : FALSE;
    return m_profile->Set(section, entry, value) ? TRUE : FALSE;
}

BOOL CWinApp::GetProfileBinary(const char* section, const char* entry, std::vector<BYTE>& data) {
    // Cleared first, so a failure leaves an empty vector and not the caller's old bytes.
    data.clear();
    if (!m_profile || !section || !entry)
        return FALSE;
    const auto text = m_profile->Get(section, entry);
    if (!text)
        return FALSE;
    auto bytes = plat::ParseBinary(*text);
    if (!bytes)
        return FALSE;
    data = std::move(*bytes);
    return TRUE;
}

BOOL CWinApp::WriteProfileBinary(const char* section, const char* entry, const void* data, UINT bytes) {
    // Null data is accepted only with a length of 0.
    if (!m_profile || !section || !entry || (!data && bytes))
        return FALSE;
    return m_profile->Set(section, entry, plat::FormatBinary(static_cast<const uint8_t*>(data), bytes)) ? TRUE
                                                                                                         : FALSE;
}

namespace plat {

// The store is looked up once, for both the begin and the end of the batch; without a store both
// do nothing.
ProfileWriteBatch::ProfileWriteBatch(CWinApp& app) : m_store(app.GetProfileStore()) {
    if (m_store)
        m_store->BeginBatch();
}

ProfileWriteBatch::~ProfileWriteBatch() {
    if (m_store)
        m_store->EndBatch();
}

}  // namespace plat
