// The program's start-up in its order, the game folder, the park reopened from the last run, the
// failures that end start-up, and the shut-down that keeps every setting.
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "app/D3DView.h"
#include "platform/win32/Resources.h"
#include "platform/win32/Shell.h"
#include "resources/FrameResources.h"
#include "tests/app/AppFixture.h"

namespace {

using StartupTest = AppFixture;

// Drives whole runs of the application: a test writes the machine store and the settings file,
// calls Start with a command line, and looks at theApp, the main frame, the open park and the
// message boxes. Both stores have to be written before Start, because the folder, the options and
// File1 are taken from them during that call. The fixture's sound counters and box list record
// what start-up tried, so attempts can be told from results. Tests that work through a table call
// Stop at the end of each row, and several then read the settings file to see what the run left in
// it.
TEST_F(StartupTest, GameFolderComesFromTheSecondGameKeyElseTheFirstGameKey) {
    struct Case {
        const char* name;
        std::string store;
        std::string folder;
    };
    const std::string rct2 = "[Software\\Infogrames\\RollerCoaster Tycoon 2 Setup]\nPath=/games/rct2\n";
    const std::string rct2NoPath = "[Software\\Infogrames\\RollerCoaster Tycoon 2 Setup]\nInstall=1\n";
    const std::string rct1 = "[Software\\Fish Technology Group\\RollerCoaster Tycoon Setup]\nPath=/games/rct1\n";
    // The second row is the subtle one. The second game's key exists without a Path, and that ends
    // the search with an empty folder, although the first game's key holds /games/rct1. The first
    // game counts only when the second game's key is absent.
    const Case cases[] = {
        {"both games", rct2 + rct1, "/games/rct2"},
        {"second game's key without Path", rct2NoPath + rct1, ""},
        {"only the first game", rct1, "/games/rct1"},
        {"none", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteMachineStore(c.store);
        // The list grows with each sound start. Without this, the true from the "both games" row
        // would still be there when the next row expects an empty list.
        soundStarts.clear();
        ASSERT_TRUE(Start());
        EXPECT_EQ(theApp.m_gameDir, c.folder);
        // Sound needs the game's sound bank: it starts only with a folder, once the window shows.
        EXPECT_EQ(soundStarts, c.folder.empty() ? std::vector<bool>{} : std::vector<bool>{true});
        EXPECT_EQ(theApp.m_soundReady, c.folder.empty() ? 0 : 1);
        Stop();
    }
}

TEST_F(StartupTest, SoundStartFollowsTheOptionAndItsResult) {
    // A game folder is needed in all three rows. Without one sound is not started at all, and the
    // option and the result could not be told apart.
    WriteMachineStore("[Software\\Infogrames\\RollerCoaster Tycoon 2 Setup]\nPath=/games/rct2\n");
    struct Case {
        const char* name;
        const char* noSound;
        int result;
        size_t starts;
        int ready;
    };
    // Attempt and outcome are checked separately. With result -1 the sound start is tried once,
    // yet m_soundReady stays 0, while NoSound=1 gives no attempt at all.
    const Case cases[] = {
        {"enabled", "0", 0, 1, 1},
        {"disabled", "1", 0, 0, 0},
        {"engine fails", "0", -1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettings(std::string("[Options]\nNoSound=") + c.noSound + "\n");
        soundStarts.clear();
        soundStops = 0;
        // Set before Start, because the sound start that receives this result happens inside that
        // call.
        soundResult = c.result;
        ASSERT_TRUE(Start());
        EXPECT_EQ(soundStarts.size(), c.starts);
        EXPECT_EQ(theApp.m_soundReady, c.ready);
        EXPECT_TRUE(boxes->Boxes().empty()) << "a sound failure is silent";
        Stop();
        // The ready flag serves as the expected number of stops: 1 for the row whose sound ran, 0
        // for the disabled and the failed one. The count is reset in each row for this comparison.
        EXPECT_EQ(soundStops, c.ready) << "shut down at exit only when it ran";
        EXPECT_EQ(theApp.m_soundReady, 0);
    }
}

TEST_F(StartupTest, TheLastRunsParkReplacesAParkOnTheCommandLine) {
    const std::string a = WritePark("a.sv6"), b = WritePark("b.sv6");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string file1;
        std::string open;
    };
    // File1 is reopened after the command line was handled, so with a as argument and b as File1
    // the park left open is b. With no File1 the park from the command line stays.
    const Case cases[] = {
        {"different park as File1", {a}, b, b},
        {"same park as File1", {a}, a, a},
        {"no command line", {}, b, b},
        {"no File1", {a}, "", a},
        {"neither", {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written even when the row has no File1. The "no command line" row before it leaves
        // File1=b in the file, and "no File1" would reopen that park if the text were not
        // replaced.
        WriteSettings(c.file1.empty() ? "" : "[Recent File List]\nFile1=" + c.file1 + "\n");
        ASSERT_TRUE(Start(c.args));
        EXPECT_EQ(OpenPark(), c.open);
        // The title shows the file name without its folder, so a park stored as b.sv6 in the
        // test's folder gives "b.sv6 - Quorvane".
        const std::string title = c.open.empty() ? "Untitled" : std::filesystem::path(c.open).filename().string();
        EXPECT_EQ(AfxGetMainFrame()->GetWindowText(), title + " - Quorvane");
        EXPECT_TRUE(AfxGetMainFrame()->IsWindowVisible());
        EXPECT_TRUE(boxes->Boxes().empty());
        Stop();
        // Read after Stop, so that the file is seen as the finished run left it. In the rows with
        // an open park, that park must now be File1.
        const std::string stored = SettingsFolder::ReadFile(folder.UserFile());
        if (!c.open.empty()) {
            EXPECT_NE(stored.find("File1=" + c.open + "\n"), std::string::npos) << stored;
        }
    }
}

TEST_F(StartupTest, AMissingFile1ParkIsReportedAndStartUpGoesOn) {
    const std::string a = WritePark("a.sv6");
    WriteSettings("[Recent File List]\nFile1=" + (folder.Root() / "gone.sv6").string() + "\n");
    // The park on the command line is valid, so the single message box belongs to File1. The
    // failed reopening does not fall back to a.sv6, and Start still succeeds.
    ASSERT_TRUE(Start({a}));
    ASSERT_EQ(boxes->Boxes().size(), 1u);
    EXPECT_NE(boxes->Boxes()[0].text.find("gone.sv6"), std::string::npos) << boxes->Boxes()[0].text;
    EXPECT_EQ(OpenPark(), "") << "the failed open leaves the document empty";
    EXPECT_TRUE(AfxGetMainFrame()->IsWindowVisible());
}

TEST_F(StartupTest, FailuresStopStartUpWithTheirMessageAfterTheStepsBeforeThem) {
    const std::string a = WritePark("a.sv6"), b = WritePark("b.sv6");
    const std::string damaged = (folder.Root() / "damaged.sv6").string();
    // The file exists but its content is no park, so the failure comes from reading it and not
    // from a missing file.
    std::ofstream(damaged) << "not a park";
    WriteMachineStore("[Software\\Infogrames\\RollerCoaster Tycoon 2 Setup]\nPath=/games/rct2\n");
    struct Case {
        const char* name;
        int direct3d;  // 0 none, 1 real, 2 without hardware
        std::string park;
        const char* message;
        unsigned type;
        bool mainWindow;
    };
    // The rows fail at different depths. Only the missing 3D hardware is met late enough for a
    // main window to exist, and there the command line's park is already open. A null message
    // means that the row checks only that some box was shown.
    const Case cases[] = {
        {"no Direct3D", 0, a, "Unable to create 3D device - check DirectX installation", MB_ICONSTOP, false},
        {"no 3D hardware", 2, a, "No 3D hardware", MB_ICONSTOP, true},
        {"damaged park on the command line", 1, damaged, nullptr, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // File1 names b while the command line names a, so the park that is open after the failure
        // tells which of the two steps was reached.
        WriteSettings("[Options]\nInstallDir=/opt/qv/\nHidePeople=1\n[Recent File List]\nFile1=" + b + "\n");
        // Each row sets the factory, also the row that wants the real one, because the setting
        // outlasts a run. Otherwise the damaged park row would still get the object without
        // hardware from the row before.
        if (c.direct3d == 0)
            plat::SetDirect3DFactory([] { return static_cast<IDirect3D8*>(nullptr); });
        else if (c.direct3d == 2)
            plat::SetDirect3DFactory([] { return new NoHardwareDirect3D; });
        else
            plat::SetDirect3DFactory({});
        soundStarts.clear();
        CFrameWnd* frameAtFailure = nullptr;
        EXPECT_FALSE(Start({c.park}));
        // Taken before Stop and compared only with null, to learn whether the failed start-up had
        // got as far as the main window.
        frameAtFailure = AfxGetMainFrame();
        ASSERT_FALSE(boxes->Boxes().empty());
        if (c.message) {
            EXPECT_EQ(boxes->Boxes().back().text, c.message);
            // The mask keeps the icon bits, so the button flags in the type do not affect the
            // comparison.
            EXPECT_EQ(boxes->Boxes().back().type & MB_ICONMASK, c.type);
        }
        // The steps before the failure ran; the ones after it did not.
        EXPECT_EQ(theApp.m_installDir, "/opt/qv/");
        EXPECT_EQ(theApp.m_gameDir, "/games/rct2");
        EXPECT_EQ(frameAtFailure != nullptr, c.mainWindow);
        if (c.mainWindow) {
            EXPECT_EQ(OpenPark(), a) << "the command line was processed, File1 not reopened";
        }
        // The machine store gives a game folder and NoSound is not set, so sound would have
        // started in a full run. An empty list therefore shows that start-up ended before that
        // step.
        EXPECT_TRUE(soundStarts.empty());
        Stop();
        EXPECT_EQ(theDirect3D, nullptr);
        const std::string stored = SettingsFolder::ReadFile(folder.UserFile());
        EXPECT_NE(stored.find("HidePeople=1"), std::string::npos) << "no setting lost";
        // The search leaves out the key name, because b need not be File1 any longer: in the row
        // without 3D hardware, park a was opened as well.
        EXPECT_NE(stored.find("=" + b + "\n"), std::string::npos) << "the recent files kept\n" << stored;
    }
}

TEST_F(StartupTest, AMainWindowWithoutItsToolbarCancelsStartUpWithAMessage) {
    // A resource table without the toolbar's bitmap: the frame cannot make its toolbar.
    static const uint8_t none[] = {0};
    static const plat::ResourceEntry table[] = {{plat::ResourceType::RcData, "nothing", none, sizeof none}};
    plat::SetResourceTable(table);
    EXPECT_FALSE(Start());
    // Undone before the checks, since a failed ASSERT leaves the test at once and would keep the
    // nearly empty table in force for the tests after it.
    plat::SetResourceTable({});
    EXPECT_EQ(AfxGetMainFrame(), nullptr);
    ASSERT_EQ(boxes->Boxes().size(), 1u);
    EXPECT_EQ(boxes->Boxes()[0].text, "Failed to create empty document.");
}

TEST_F(StartupTest, AStoredAdapterThatNoLongerExistsFallsBackToTheFirst) {
    WriteSettings("[Options]\nDefaultAdapter=3\n");
    ASSERT_TRUE(Start());
    // The loaded option itself is changed from 3 to 0, and this happens without a message box.
    EXPECT_EQ(theApp.m_defaultAdapter, 0);
    EXPECT_TRUE(boxes->Boxes().empty());
    EXPECT_NE(theDirect3D, nullptr);
}

TEST_F(StartupTest, ExitSavesTheSettingsReleasesDirect3DAndKeepsWhatNothingChanged) {
    const std::string a = WritePark("a.sv6");
    // The rectangle is four 32-bit numbers with the low byte first: 0a000000 is 10, and the others
    // are 20, 30 and 40.
    WriteSettings("[Options]\nFrameRect=hex:0a000000140000001e00000028000000\nDisplayOpts=5\nHidePeople=1\n"
                  "InstallDir=/opt/qv/\n");
    ASSERT_TRUE(Start({a}));
    ASSERT_NE(theDirect3D, nullptr);
    EXPECT_EQ(Stop(), 0);
    EXPECT_EQ(theDirect3D, nullptr);
    const std::string stored = SettingsFolder::ReadFile(folder.UserFile());
    // Four of these texts were in the file before the run. Windowed3D=1 was not: it is a default
    // that saving adds.
    for (const char* kept : {"FrameRect=hex:0a000000140000001e00000028000000", "DisplayOpts=5", "HidePeople=1",
                             "InstallDir=/opt/qv/", "Windowed3D=1"})
        EXPECT_NE(stored.find(kept), std::string::npos) << kept << "\n" << stored;
    EXPECT_NE(stored.find("File1=" + a), std::string::npos);
}

TEST_F(StartupTest, PrintScreenKeyUpIsTakenOnlyInRidingMode) {
    ASSERT_TRUE(Start());
    auto* view = dynamic_cast<CD3DView*>(AfxGetMainFrame()->GetActiveView());
    ASSERT_NE(view, nullptr);
    MSG up;
    up.message = WM_KEYUP;
    up.wParam = VK_SNAPSHOT;
    EXPECT_FALSE(theApp.PreTranslateMessage(&up)) << "the list is shown: passed on";
    EXPECT_EQ(view->m_screenshotRequest, 0);
    // Riding mode is imitated by setting the flag alone, so no ride has to be started. It is set
    // back to 0 at the end, before the application is shut down.
    view->m_active3D = 1;
    EXPECT_TRUE(theApp.PreTranslateMessage(&up));
    EXPECT_EQ(view->m_screenshotRequest, 1);
    MSG down = up;
    down.message = WM_KEYDOWN;
    // Cleared first, because the key-up above left a 1 here that would look like a request made by
    // the key-down.
    view->m_screenshotRequest = 0;
    theApp.PreTranslateMessage(&down);
    EXPECT_EQ(view->m_screenshotRequest, 0) << "one screenshot per press: the key-down asks for none";
    view->m_active3D = 0;
}

TEST_F(StartupTest, WebOpensTheStoredAddressOnlyWhenItIsAWebAddress) {
    std::vector<std::string> opened;
    struct Case {
        std::string settings;
        std::vector<std::string> opened;
    };
    // An empty settings file gives the built-in address, a stored https address replaces it, and a
    // stored file address opens nothing. The last one does not fall back to the built-in address.
    const Case cases[] = {
        {"", {"https://quorvane.org/"}},
        {"[Options]\nWebPage=https://example.org/quorvane\n", {"https://example.org/quorvane"}},
        {"[Options]\nWebPage=file:///etc/passwd\n", {}},
    };
    for (const Case& c : cases) {
        WriteSettings(c.settings);
        ASSERT_TRUE(Start());
        // Stands in for the desktop's browser: it notes the address and reports success.
        plat::SetUrlOpener([&](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        opened.clear();
        // The command counts as handled in the last row too, where no address is opened.
        EXPECT_TRUE(AfxGetMainFrame()->SendCommand(ID_WEB));
        EXPECT_EQ(opened, c.opened);
        Stop();
    }
}

TEST_F(StartupTest, FileOpenOffersTheParksOfBothGamesInEitherCaseAndOpensTheChosenOne) {
    const std::string b = WritePark("b.SV6");
    ASSERT_TRUE(Start());
    QStringList filters;
    QTimer poll;
    int tries = 0;
    // Answers the dialog once it is up.
    QObject::connect(&poll, &QTimer::timeout, qApp, [&] {
        // Runs on each tick. With no modal window up it just waits, and a modal window that is not
        // the file dialog is closed after 250 ticks, about 5 seconds at 20 ms, so that the test
        // cannot hang on it.
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog) {
            if (modal && ++tries > 250)
                modal->close();
            return;
        }
        filters = dialog->nameFilters();
        // As a user would: type the park's path into the name box and accept.
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(QString::fromStdString(b));
        // Called by name because QFileDialog declares accept as protected. The queued call runs
        // after this handler has returned, so the dialog is not closed from within it.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        if (++tries > 250)
            dialog->close();
    });
    // The timer must run before the command is sent, because the command returns only after the
    // modal dialog has closed. The dialog's own event loop delivers the ticks.
    poll.start(20);
    EXPECT_TRUE(AfxGetMainFrame()->SendCommand(ID_FILE_OPEN));
    // Also covers a dialog that never came up: the list would be empty, and reading filters[0]
    // below would be out of range.
    ASSERT_EQ(filters.size(), 2);
    EXPECT_TRUE(filters[0].startsWith(QStringLiteral("RollerCoaster Tycoon Save Files (*.sv4,*.sv6)")));
    // Both spellings are needed where file names are matched by case. The park chosen here ends in
    // .SV6 and would be hidden by *.sv6 alone.
    for (const char* pattern : {"*.sv4", "*.SV4", "*.sv6", "*.SV6"})
        EXPECT_TRUE(filters[0].contains(QString::fromLatin1(pattern))) << pattern;
    EXPECT_EQ(OpenPark(), b);
    EXPECT_EQ(AfxGetMainFrame()->GetWindowText(), "b.SV6 - Quorvane");
}

TEST_F(StartupTest, AboutBoxShowsTheProgramsTextsAndClosesWithOK) {
    ASSERT_TRUE(Start());
    QString title;
    QStringList texts;
    bool icon = false;
    // Registered before the command, since the modal box holds up SendCommand until something
    // closes it. The handler collects the texts first and clicks afterwards.
    auto answer = fixture::WhenModal([&](QWidget* dialog) {
        title = dialog->windowTitle();
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (!label->text().isEmpty())
                texts << label->text();
            if (!label->pixmap().isNull())
                icon = true;
        }
        // The button is found by its object name "1", which is the number of IDOK in Win32.
        if (auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("1")))
            ok->click();
        return true;
    });
    EXPECT_TRUE(AfxGetMainFrame()->SendCommand(ID_APP_ABOUT));
    EXPECT_EQ(title, QStringLiteral("About Quorvane"));
    EXPECT_TRUE(icon) << "the program's icon";
    // The list is searched for a complete label text, so a label that merely contains these words
    // would not match.
    EXPECT_TRUE(texts.contains(QStringLiteral("Quorvane Version 1.0"))) << texts.join("|").toStdString();
    EXPECT_TRUE(texts.contains(
        QStringLiteral("This program allows the user to 'ride', in a virtual sense, tracks designed using the "
                       "RollerCoasterTycoon program.")));
}

}  // namespace
