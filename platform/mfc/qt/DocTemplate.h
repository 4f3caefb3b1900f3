#pragma once
// The single-document machinery: one document, one frame and one view made by a template; the
// recent-file list; the command line and the shell command it gives.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/WinTypes.h"

class CDocument;
class CFrameWnd;
class CView;
class CWinApp;

// The last files opened, most recent first, kept in the profile section "Recent File List" as
// "File1" and up. Read at start, kept in memory while the program runs, written back at exit.
class CRecentFileList {
public:
    CRecentFileList(const char* section, const char* entryFormat, int size);

    void ReadList(CWinApp& app);
    void WriteList(CWinApp& app) const;
    // Puts path first (removing an equal entry further down); the list keeps its size.
    void Add(const std::string& path);
    void Remove(int index);
    int GetSize() const { return m_size; }
    // Entries in order; empty strings where there is none.
    const std::vector<std::string>& Entries() const { return m_entries; }
    const std::string& operator[](int index) const { return m_entries[static_cast<size_t>(index)]; }

private:
    std::string m_section;
    std::string m_entryFormat;
    int m_size;
    std::vector<std::string> m_entries;
};

class CSingleDocTemplate {
public:
    using DocumentFactory = std::function<std::unique_ptr<CDocument>()>;
    using FrameFactory = std::function<std::unique_ptr<CFrameWnd>()>;
    using ViewFactory = std::function<std::unique_ptr<CView>()>;

    // Fields of the template string (string resourceId, fields separated by newlines).
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };

    CSingleDocTemplate(UINT resourceId, DocumentFactory document, FrameFactory frame, ViewFactory view);
    ~CSingleDocTemplate();

    UINT GetResourceId() const { return m_nIDResource; }
    std::string GetDocString(DocStringIndex index) const;

    // path null: a new empty document. Otherwise opens path into the one document (making the
    // frame and view the first time); a path equal to the open document's gives that document
    // without opening it again. On success the view gets its initial update and the frame is
    // shown (makeVisible). Null when the open failed: a frame made for it is gone again, an older
    // document is left empty and untitled, and the view gets no initial update.
    CDocument* OpenDocumentFile(const char* path, BOOL makeVisible = TRUE);

    CDocument* GetDocument() const { return m_document.get(); }
    CFrameWnd* GetFrame() const { return m_frame.get(); }
    CView* GetView() const { return m_view.get(); }

    // Removes view, frame and document (at exit).
    void CloseAll();

private:
    bool CreateFrame();
    void SetDefaultTitle();
    void UpdateTitle();

    UINT m_nIDResource;
    std::vector<std::string> m_fields;
    DocumentFactory m_makeDocument;
    FrameFactory m_makeFrame;
    ViewFactory m_makeView;
    std::unique_ptr<CDocument> m_document;
    std::unique_ptr<CFrameWnd> m_frame;
    std::unique_ptr<CView> m_view;
};

// What the command line asks for.
class CCommandLineInfo {
public:
    enum { FileNew, FileOpen, FileNothing } m_nShellCommand = FileNew;
    std::string m_strFileName;
};

// The application's templates, recent files and the File commands that use them.
class CDocManager {
public:
    CDocManager();
    ~CDocManager();

    void AddDocTemplate(std::unique_ptr<CSingleDocTemplate> docTemplate);
    CSingleDocTemplate* GetTemplate() const { return m_template.get(); }

    // Reads the recent-file list of maxEntries entries from the profile.
    void LoadStdProfileSettings(CWinApp& app, int maxEntries);
    // Writes it back (at exit).
    void SaveStdProfileSettings(CWinApp& app);
    CRecentFileList* GetRecentFileList() const { return m_recent.get(); }

    // The first argument that is not an option ("-x") is a file to open.
    void ParseCommandLine(const CWinApp& app, CCommandLineInfo& info) const;
    // New document or open the named file. FALSE when that failed; the main window then is gone.
    BOOL ProcessShellCommand(CWinApp& app, const CCommandLineInfo& info);

    // Opens path through the template; on success the path joins the recent-file list.
    CDocument* OpenDocumentFile(const char* path);
    void OnFileNew();
    // Asks for a park with the open-file dialog and opens it.
    void OnFileOpen();
    // Opens recent file number index (0 = "File1"); an entry that fails to open leaves the list.
    BOOL OnOpenRecentFile(int index);

    void CloseAll();

private:
    std::unique_ptr<CSingleDocTemplate> m_template;
    std::unique_ptr<CRecentFileList> m_recent;
};

// The application's document manager.
CDocManager& AfxGetDocManager();
