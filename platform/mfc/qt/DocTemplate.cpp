/*
 * Keeps the program's single document with its frame and view, and the list of recent files.
 * CDocManager takes the commands and passes them to its one template, whose OpenDocumentFile makes
 * document, frame and view on first use and afterwards loads into the same objects. A file that
 * opens moves to the front of the recent list, and a recent entry that fails to open is dropped.
 * The list exists only after LoadStdProfileSettings, and SaveStdProfileSettings writes it back to
 * the profile.
 */
#include "platform/mfc/qt/DocTemplate.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <filesystem>

#include "platform/mfc/Document.h"
#include "platform/mfc/MessageBox.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/qt/AppLoop.h"
#include "platform/mfc/qt/FrameWnd.h"
#include "platform/mfc/qt/QtBridge.h"
#include "platform/mfc/qt/View.h"
#include "resources/StringTable.h"

namespace fs = std::filesystem;

namespace {

// The full path of a file as the program keeps it: absolute, with "." and ".." resolved.
std::string FullPath(const std::string& path) {
    std::error_code ec;
    // weakly_canonical accepts a path whose last parts do not exist. When resolving fails, the
    // path is returned as it was given.
    fs::path full = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? path : full.string();
}

// The file system is asked first, so two names linked to one file count as the same. That fails
// for missing files, and then the full paths are compared. An empty path matches nothing, which
// keeps unused list slots and unsaved documents out.
bool SameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty())
        return false;
    std::error_code ec;
    if (fs::equivalent(a, b, ec))
        return true;
    return FullPath(a) == FullPath(b);
}

std::string FileTitle(const std::string& path) {
    return fs::path(path).filename().string();
}

}  // namespace

// ---- CRecentFileList ------------------------------------------------------------------------------

CRecentFileList::CRecentFileList(const char* section, const char* entryFormat, int size)
    : m_section(section), m_entryFormat(entryFormat), m_size(size < 1 ? 1 : size),
      m_entries(static_cast<size_t>(m_size)) {}

// Entry names count from 1: with "File" as the format, slot 0 is read from "File1". A missing
// entry leaves its slot empty.
void CRecentFileList::ReadList(CWinApp& app) {
    for (int i = 0; i < m_size; ++i) {
        const std::string key = m_entryFormat + std::to_string(i + 1);
        m_entries[static_cast<size_t>(i)] = app.GetProfileString(m_section.c_str(), key.c_str(), "");
    }
}

void CRecentFileList::WriteList(CWinApp& app) const {
    // Gathers the removal and the new entries into one write of the profile.
    plat::ProfileWriteBatch batch(app);
    // The null entry removes the whole section; otherwise old entries beyond the end of a shorter
    // list would stay.
    app.WriteProfileString(m_section.c_str(), nullptr, nullptr);
    for (int i = 0; i < m_size; ++i) {
        const std::string& entry = m_entries[static_cast<size_t>(i)];
        // The first empty slot ends the list, as Add and Remove keep the used slots together at
        // the front.
        if (entry.empty())
            break;
        const std::string key = m_entryFormat + std::to_string(i + 1);
        app.WriteProfileString(m_section.c_str(), key.c_str(), entry.c_str());
    }
}

void CRecentFileList::Add(const std::string& path) {
    if (path.empty())
        return;
    // Starts at the last slot, so a path that is not in the list pushes out the oldest. With A, B,
    // C, D, adding C finds slot 2 and gives C, A, B, D; adding E gives E, A, B, C.
    size_t found = m_entries.size() - 1;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (SameFile(m_entries[i], path) || m_entries[i] == path) {
            found = i;
            break;
        }
    }
    for (size_t i = found; i > 0; --i)
        m_entries[i] = m_entries[i - 1];
    m_entries[0] = path;
}

void CRecentFileList::Remove(int index) {
    if (index < 0 || index >= m_size)
        return;
    m_entries.erase(m_entries.begin() + index);
    // An empty slot at the end keeps the list at m_size entries, which the loops over m_size rely
    // on.
    m_entries.emplace_back();
}

// ---- CSingleDocTemplate ---------------------------------------------------------------------------

CSingleDocTemplate::CSingleDocTemplate(UINT resourceId, DocumentFactory document, FrameFactory frame,
                                       ViewFactory view)
    : m_nIDResource(resourceId), m_makeDocument(std::move(document)), m_makeFrame(std::move(frame)),
      m_makeView(std::move(view)) {
    if (const char* text = FindStringResource(resourceId)) {
        std::string rest = text;
        // Cuts the text at each line break and keeps empty fields, since GetDocString finds a
        // field by its position: "A\n\nB" gives "A", "" and "B".
        for (;;) {
            const size_t nl = rest.find('\n');
            m_fields.push_back(rest.substr(0, nl));
            if (nl == std::string::npos)
                break;
            rest = rest.substr(nl + 1);
        }
    }
}

CSingleDocTemplate::~CSingleDocTemplate() {
    CloseAll();
}

std::string CSingleDocTemplate::GetDocString(DocStringIndex index) const {
    const auto i = static_cast<size_t>(index);
    return i < m_fields.size() ? m_fields[i] : std::string();
}

// The members are set only after every step has worked, so a failure leaves m_frame and m_view as
// they were. A frame whose view cannot be created is destroyed again.
bool CSingleDocTemplate::CreateFrame() {
    auto frame = m_makeFrame();
    auto view = m_makeView();
    if (!frame || !view)
        return false;
    if (!frame->LoadFrame(m_nIDResource))
        return false;
    if (!view->CreateView(*frame, m_document.get())) {
        frame->DestroyWindow();
        return false;
    }
    frame->SetActiveView(view.get());
    m_frame = std::move(frame);
    m_view = std::move(view);
    // The frame becomes the main window only if the application has none yet.
    if (CWinApp* app = AfxGetApp(); app && !app->m_pMainWnd)
        app->m_pMainWnd = m_frame.get();
    return true;
}

void CSingleDocTemplate::SetDefaultTitle() {
    if (m_document)
        m_document->SetTitle("Untitled");
}

void CSingleDocTemplate::UpdateTitle() {
    if (m_frame)
        m_frame->OnUpdateFrameTitle(TRUE);
}

// A null path asks for a new document. Returns null on failure; a file that is already open is
// returned without calling OnInitialUpdate or showing the frame.
CDocument* CSingleDocTemplate::OpenDocumentFile(const char* path, BOOL makeVisible) {
    bool created = false;
    if (!m_document) {
        m_document = m_makeDocument();
        if (!m_document)
            return nullptr;
        created = true;
    } else if (path && SameFile(m_document->GetPathName(), path)) {
        // Already open: nothing is read again.
        return m_document.get();
    }
    // Remembers whether this call made the frame. If loading then fails, a new frame is closed
    // with everything else, while one that was already there stays open.
    bool frameCreated = false;
    if (!m_frame) {
        if (!CreateFrame()) {
            AfxMessageBox("Failed to create empty document.", MB_ICONEXCLAMATION);
            if (created)
                m_document.reset();
            return nullptr;
        }
        frameCreated = true;
    }

    if (!path) {
        SetDefaultTitle();
        if (!m_document->OnNewDocument()) {
            if (frameCreated)
                CloseAll();
            return nullptr;
        }
        // With an empty path the next open cannot be mistaken for a file that is already open.
        m_document->SetPathName("");
    } else {
        if (!m_document->OnOpenDocument(path)) {
            if (frameCreated) {
                CloseAll();
            } else {
                // The failed open has emptied the document: it must not keep the old park's name
                // and path, or the old park could never be opened again ("already open").
                m_document->SetPathName("");
                SetDefaultTitle();
                UpdateTitle();
            }
            return nullptr;
        }
        // The full path is kept so that the document and its recent entry do not depend on the
        // current directory.
        const std::string full = FullPath(path);
        m_document->SetPathName(full);
        m_document->SetTitle(FileTitle(full));
    }
    UpdateTitle();
    // Runs after each load, also for a view that is being reused, and before the frame is shown.
    if (m_view)
        m_view->OnInitialUpdate();
    if (makeVisible && m_frame)
        m_frame->ShowWindow(SW_SHOW);
    return m_document.get();
}

// Can be called again when everything is closed, as RunLoop, RemoveQtLayer and the destructor do
// in turn. The main window pointer and the frame's active view are cleared before their objects
// go. The document goes last, because the view was created with a pointer to it.
void CSingleDocTemplate::CloseAll() {
    if (m_frame) {
        CWinApp* app = AfxGetApp();
        if (app && app->m_pMainWnd == m_frame.get())
            app->m_pMainWnd = nullptr;
        m_frame->SetActiveView(nullptr);
    }
    // The frame's window owns the view's widget; it goes with the frame.
    m_view.reset();
    if (m_frame) {
        m_frame->DestroyWindow();
        m_frame.reset();
    }
    m_document.reset();
}

// ---- CDocManager ----------------------------------------------------------------------------------

CDocManager::CDocManager() = default;
CDocManager::~CDocManager() = default;

// A template that was set before is destroyed here, and its destructor closes its windows.
void CDocManager::AddDocTemplate(std::unique_ptr<CSingleDocTemplate> docTemplate) {
    m_template = std::move(docTemplate);
}

void CDocManager::LoadStdProfileSettings(CWinApp& app, int maxEntries) {
    m_recent = std::make_unique<CRecentFileList>("Recent File List", "File", maxEntries);
    m_recent->ReadList(app);
}

void CDocManager::SaveStdProfileSettings(CWinApp& app) {
    if (m_recent)
        m_recent->WriteList(app);
}

// The first argument that is neither empty nor starts with '-' is the file to open; later ones are
// ignored. Without one, info keeps the defaults of a fresh CCommandLineInfo.
void CDocManager::ParseCommandLine(const CWinApp& app, CCommandLineInfo& info) const {
    info = CCommandLineInfo();
    for (const std::string& arg : app.m_commandLine) {
        if (arg.empty() || arg[0] == '-')
            continue;
        info.m_nShellCommand = CCommandLineInfo::FileOpen;
        info.m_strFileName = arg;
        break;
    }
}

BOOL CDocManager::ProcessShellCommand(CWinApp&, const CCommandLineInfo& info) {
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        // OnFileNew returns nothing, so success is judged by whether there is a main frame
        // afterwards.
        OnFileNew();
        return AfxGetMainFrame() ? TRUE : FALSE;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(info.m_strFileName.c_str()) ? TRUE : FALSE;
    case CCommandLineInfo::FileNothing:
        return TRUE;
    }
    return FALSE;
}

CDocument* CDocManager::OpenDocumentFile(const char* path) {
    // A null path is refused here because the template would take it as a request for a new
    // document.
    if (!m_template || !path)
        return nullptr;
    CDocument* doc = m_template->OpenDocumentFile(path);
    if (doc && m_recent)
        m_recent->Add(doc->GetPathName());
    return doc;
}

void CDocManager::OnFileNew() {
    if (m_template)
        m_template->OpenDocumentFile(nullptr);
}

void CDocManager::OnFileOpen() {
    if (!m_template)
        return;
    // The template's filter names the extensions; the patterns match them in either case, since
    // the games' files come in any case.
    QString patterns;
    for (const QString& ext : QString::fromStdString(m_template->GetDocString(CSingleDocTemplate::filterExt))
                                  .split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // An extension list of ".abc;.xyz" becomes "*.abc *.ABC *.xyz *.XYZ" after trimming.
        patterns += QStringLiteral(" *") + ext.toLower() + QStringLiteral(" *") + ext.toUpper();
    }
    const QString filters = QString::fromStdString(m_template->GetDocString(CSingleDocTemplate::filterName)) +
                            QStringLiteral(" (") + patterns.trimmed() + QStringLiteral(");;All Files (*)");
    QString chosen;
    {
        // The scope ends before the chosen file is opened, so the opening does not count as part
        // of the modal loop.
        plat::mfc::ModalScope modal;
        chosen = QFileDialog::getOpenFileName(plat::mfc::WidgetOf(AfxGetMainFrame()), QStringLiteral("Open"),
                                              QDir::currentPath(), filters, nullptr,
                                              QFileDialog::HideNameFilterDetails);
    }
    if (!chosen.isEmpty())
        OpenDocumentFile(chosen.toStdString().c_str());
}

BOOL CDocManager::OnOpenRecentFile(int index) {
    if (!m_recent || index < 0 || index >= m_recent->GetSize())
        return FALSE;
    // A copy, since a successful open moves the entries of the list about.
    const std::string path = (*m_recent)[index];
    if (path.empty())
        return FALSE;
    if (!OpenDocumentFile(path.c_str())) {
        // The index still fits, because a failed open has not changed the list.
        m_recent->Remove(index);
        return FALSE;
    }
    return TRUE;
}

void CDocManager::CloseAll() {
    if (m_template)
        m_template->CloseAll();
}

// Made on the first call and destroyed only at program exit, after the QApplication in AfxWinMain
// has gone. The windows therefore have to be closed earlier through CloseAll.
CDocManager& AfxGetDocManager() {
    static CDocManager manager;
    return manager;
}
