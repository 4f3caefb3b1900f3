// Window timers, the recent-file list and the single-document template.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QApplication>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/mfc/Document.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/qt/AppLoop.h"
#include "platform/mfc/qt/DocTemplate.h"
#include "platform/mfc/qt/FrameWnd.h"
#include "platform/mfc/qt/View.h"
#include "tests/app_core/SettingsFolder.h"
#include "tests/support/QtTestApp.h"

namespace fs = std::filesystem;

namespace {

// The fixture registers a template that makes TestDoc, CFrameWnd and TickingView, and the tests
// work through the document manager, which keeps the template and the recent-file list. The view
// counts timer ticks and initial updates and the document counts its open attempts, so a test can
// tell a real read from one that was skipped. A temporary settings folder also holds the small
// park files that are opened.
class TickingView : public CView {
public:
    void OnTimer(UINT_PTR id) override { ticks.push_back(id); }
    void OnInitialUpdate() override { ++initialUpdates; }
    std::vector<UINT_PTR> ticks;
    int initialUpdates = 0;
};

// A document that opens any file whose name does not contain "bad".
class TestDoc : public CDocument {
public:
    // Refused files are counted as well, so opens is the number of attempts. The search covers the
    // whole path, folders included.
    bool OnOpenDocument(const std::string& path) override {
        ++opens;
        return path.find("bad") == std::string::npos;
    }
    int opens = 0;
};

class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixture::QtTestApp();
        plat::mfc::InstallQtLayer(app);
        // The key is set before the recent-file list is loaded, as that list is read from the
        // application's profile.
        app.SetRegistryKey("Quorvane");
        AfxGetDocManager().AddDocTemplate(std::make_unique<CSingleDocTemplate>(
            128, [] { return std::make_unique<TestDoc>(); }, [] { return std::make_unique<CFrameWnd>(); },
            [] { return std::make_unique<TickingView>(); }));
        AfxGetDocManager().LoadStdProfileSettings(app, 8);
        // TestDoc looks only at the name, so one byte of content is enough.
        for (const char* name : {"a.sv6", "b.sv6", "bad.sv6"})
            std::ofstream(folder.Root() / name) << "x";
    }
    void TearDown() override { plat::mfc::RemoveQtLayer(); }
    std::string Park(const char* name) const { return (folder.Root() / name).string(); }
    // The unchecked casts here and in View hold because the template's factories make exactly
    // these types. Both give null when the template has no document or view.
    TestDoc* Doc() const { return static_cast<TestDoc*>(AfxGetDocManager().GetTemplate()->GetDocument()); }
    TickingView* View() const { return static_cast<TickingView*>(AfxGetDocManager().GetTemplate()->GetView()); }

    // Declared before app, so the folder is created first and removed last.
    SettingsFolder folder;
    CWinApp app{"Quorvane"};
};

TEST_F(DocumentTest, WindowTimerTicksUntilKilled) {
    AfxGetDocManager().OnFileNew();
    TickingView* view = View();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->SetTimer(1, 10), 1u);
    QElapsedTimer clock;
    clock.start();
    // Waits for three ticks of a 10 ms timer, with two seconds as the limit on a slow machine.
    while (view->ticks.size() < 3 && clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_GE(view->ticks.size(), 3u);
    EXPECT_EQ(view->ticks.front(), 1u);
    EXPECT_TRUE(view->KillTimer(1));
    const size_t ticks = view->ticks.size();
    // A timer still running would tick about six times in 60 ms and change the count.
    plat::mfc::PumpEvents(60);
    EXPECT_EQ(view->ticks.size(), ticks);
    // The timer is already gone, so a second kill reports failure.
    EXPECT_FALSE(view->KillTimer(1));
}

TEST_F(DocumentTest, OpeningSetsTitleAndRecentFilesAndTheSameFileIsNotReadAgain) {
    ASSERT_NE(AfxGetDocManager().OpenDocumentFile(Park("a.sv6").c_str()), nullptr);
    CFrameWnd* frame = AfxGetMainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetWindowText(), "a.sv6 - Quorvane");
    EXPECT_EQ(View()->initialUpdates, 1);
    // The same file spelled with an extra "." must be recognised: the call still returns a
    // document, but opens stays at 1.
    ASSERT_NE(AfxGetDocManager().OpenDocumentFile((folder.Root() / "." / "a.sv6").string().c_str()), nullptr);
    EXPECT_EQ(Doc()->opens, 1) << "already open";
    ASSERT_NE(AfxGetDocManager().OpenDocumentFile(Park("b.sv6").c_str()), nullptr);
    EXPECT_EQ(frame->GetWindowText(), "b.sv6 - Quorvane");
    // The newest file comes first, so opening b moves a to entry 1.
    EXPECT_EQ((*AfxGetDocManager().GetRecentFileList())[0], Park("b.sv6"));
    EXPECT_EQ((*AfxGetDocManager().GetRecentFileList())[1], Park("a.sv6"));
}

TEST_F(DocumentTest, AFailedOpenLeavesTheDocumentUntitledWithoutInitialUpdateAndTheOldParkOpensAgain) {
    ASSERT_NE(AfxGetDocManager().OpenDocumentFile(Park("a.sv6").c_str()), nullptr);
    EXPECT_EQ(AfxGetDocManager().OpenDocumentFile(Park("bad.sv6").c_str()), nullptr);
    // The single update came from opening a; the failed open adds none.
    EXPECT_EQ(View()->initialUpdates, 1);
    EXPECT_EQ(AfxGetMainFrame()->GetWindowText(), "Untitled - Quorvane");
    EXPECT_EQ(Doc()->GetPathName(), "");
    EXPECT_NE(AfxGetDocManager().OpenDocumentFile(Park("a.sv6").c_str()), nullptr);
    // The attempts are a, bad and a again. The failure cleared the path name, so a no longer
    // counts as already open.
    EXPECT_EQ(Doc()->opens, 3) << "the emptied document reads its old park again";
}

TEST_F(DocumentTest, AFailedFirstOpenLeavesNoWindow) {
    CCommandLineInfo info;
    info.m_nShellCommand = CCommandLineInfo::FileOpen;
    info.m_strFileName = Park("bad.sv6");
    EXPECT_FALSE(AfxGetDocManager().ProcessShellCommand(app, info));
    // Unlike a failure with a park already open, a failed first open takes away the frame made for
    // it.
    EXPECT_EQ(AfxGetMainFrame(), nullptr);
}

TEST_F(DocumentTest, RecentFilesAreWrittenOnlyAtExitAndKeepEightEntries) {
    // Ten files go into a list of eight, so p9 to p2 remain and p0 and p1 fall off the end.
    for (int i = 0; i < 10; ++i) {
        const std::string path = Park(("p" + std::to_string(i) + ".sv6").c_str());
        std::ofstream(path) << "x";
        ASSERT_NE(AfxGetDocManager().OpenDocumentFile(path.c_str()), nullptr);
    }
    EXPECT_EQ(app.GetProfileString("Recent File List", "File1", ""), "") << "not written before exit";
    // Writes the list to the profile, with entry names counted from 1: list index 0 becomes File1
    // and index 7 File8.
    app.ExitInstance();
    EXPECT_EQ(app.GetProfileString("Recent File List", "File1", ""), Park("p9.sv6"));
    EXPECT_EQ(app.GetProfileString("Recent File List", "File8", ""), Park("p2.sv6"));
    EXPECT_EQ(app.GetProfileString("Recent File List", "File9", "none"), "none");

    // A separate list starts empty, so what it returns must come from the stored profile.
    CRecentFileList reread("Recent File List", "File", 8);
    reread.ReadList(app);
    EXPECT_EQ(reread[0], Park("p9.sv6"));
    EXPECT_EQ(reread[7], Park("p2.sv6"));
}

TEST_F(DocumentTest, ARecentFileThatFailsToOpenLeavesTheList) {
    ASSERT_NE(AfxGetDocManager().OpenDocumentFile(Park("a.sv6").c_str()), nullptr);
    ASSERT_NE(AfxGetDocManager().OpenDocumentFile(Park("b.sv6").c_str()), nullptr);
    fs::rename(folder.Root() / "a.sv6", folder.Root() / "bad-now.sv6");
    // The test document refuses names with "bad"; make entry 2 such a name.
    AfxGetDocManager().GetRecentFileList()->Add(Park("bad.sv6"));
    // Adding a path already in the list moves it to the front: bad, b, a becomes b, bad, a, which
    // leaves the refused name at index 1.
    AfxGetDocManager().GetRecentFileList()->Add(Park("b.sv6"));
    ASSERT_EQ((*AfxGetDocManager().GetRecentFileList())[1], Park("bad.sv6"));
    EXPECT_FALSE(AfxGetDocManager().OnOpenRecentFile(1));
    // With the refused entry removed, a moves up from index 2 to 1.
    EXPECT_EQ((*AfxGetDocManager().GetRecentFileList())[1], Park("a.sv6"));
}

TEST_F(DocumentTest, CommandLineTakesTheFirstArgumentThatIsNoOption) {
    struct Case {
        std::vector<std::string> args;
        bool open;
        std::string file;
    };
    // An argument with a leading dash is skipped, the next one is taken with its case kept, and
    // further files are ignored. No arguments means nothing is opened.
    const Case cases[] = {
        {{}, false, ""},
        {{"/parks/x.sv6"}, true, "/parks/x.sv6"},
        {{"-style", "/parks/y.SV6", "/parks/z.sv6"}, true, "/parks/y.SV6"},
    };
    for (const Case& c : cases) {
        app.m_commandLine = c.args;
        // A new object for each case keeps a file name from an earlier case from showing through.
        CCommandLineInfo info;
        AfxGetDocManager().ParseCommandLine(app, info);
        EXPECT_EQ(info.m_nShellCommand == CCommandLineInfo::FileOpen, c.open);
        EXPECT_EQ(info.m_strFileName, c.file);
    }
}

}  // namespace
