// The main frame made from resource set 128: accelerator keys reach the view's commands whatever
// has the focus, disabled commands are dropped, commands route view -> frame -> application, and the
// menu and toolbar show which commands can run.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>
#include <QWindow>
#include <memory>
#include <vector>

#include "platform/mfc/Document.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/qt/AppLoop.h"
#include "platform/mfc/qt/DocTemplate.h"
#include "platform/mfc/qt/FrameWnd.h"
#include "platform/mfc/qt/ListBox.h"
#include "platform/mfc/qt/QtBridge.h"
#include "platform/mfc/qt/View.h"
#include "tests/support/QtTestApp.h"

namespace {

// The fixture builds a frame, view and list from a document template, and the recording classes
// append the id of a handled command to this global. Tests send keys, clicks or commands and
// compare the whole vector, so an extra, missing or misordered command fails. SetUp empties it
// before each test, and a test can clear it again between batches of input. Window changes and key
// presses are followed by a pump of the event loop, so that their effects have arrived before the
// checks.
std::vector<UINT> g_commands;  // every command a handler received, in order

// Form view on dialog template 101 that logs what reaches it. Commands go to g_commands, while
// mouse, size and focus messages go to fields of the view that a test reads or clears.
class RecordingView : public CFormView {
public:
    RecordingView() : CFormView(101) {
        // The id is captured by value because the handler runs long after the loop variable is
        // gone.
        for (UINT id : {32828u, 32829u, 32830u, 32780u, 32779u, 57601u, 32840u, 32841u, 32842u, 32773u, 32914u, 1000u})
            MapCommand(id, [id] { g_commands.push_back(id); });
        // The handler reads stopEnabled whenever the state of 32829 is asked for, so a test
        // disables Stop just by setting the field.
        MapUpdateCommandUI(32829, [this](CCmdUI* ui) { ui->Enable(stopEnabled); });
    }
    void OnLButtonDown(UINT flags, POINT p) override { Input("LDown", flags, p); }
    void OnLButtonUp(UINT flags, POINT p) override { Input("LUp", flags, p); }
    void OnRButtonDown(UINT flags, POINT p) override { Input("RDown", flags, p); }
    void OnRButtonUp(UINT flags, POINT p) override { Input("RUp", flags, p); }
    void OnMouseMove(UINT flags, POINT p) override { Input("Move", flags, p); }
    BOOL OnMouseWheel(UINT flags, short delta, POINT p) override {
        Input("Wheel " + std::to_string(delta), flags, p);
        return TRUE;
    }
    void OnSize(UINT, int cx, int cy) override { lastSize = {cx, cy}; }
    void OnSetFocus(CWnd* old) override { focus.push_back({"set", old}); }
    void OnKillFocus(CWnd* next) override { focus.push_back({"kill", next}); }

    // Builds one line per message, such as "LDown 1 3,4" for a left press with flags 1 at x 3, y
    // 4.
    void Input(const std::string& what, UINT flags, POINT p) {
        inputs.push_back(what + " " + std::to_string(flags) + " " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    bool stopEnabled = true;
    std::vector<std::string> inputs;
    // No real size is negative, so -1,-1 shows that OnSize has not been called.
    std::pair<int, int> lastSize{-1, -1};
    // Holds the direction and the other window: the one losing the focus for "set", the one
    // gaining it for "kill".
    std::vector<std::pair<std::string, CWnd*>> focus;
};

class RecordingApp : public CWinApp {
public:
    RecordingApp() : CWinApp("Quorvane") {
        MapCommand(57664, [] { g_commands.push_back(57664); });
        // The view handles 32828 too, so 99999 appears in g_commands only if the application is
        // asked before the view.
        MapCommand(32828, [] { g_commands.push_back(99999); });  // the view's handler comes first
    }
};

class FrameTest : public ::testing::Test {
protected:
    // The order matters: Qt needs its application object before any widget, and the template must
    // be registered before OnFileNew can make a document, frame and view from it. A failed ASSERT
    // here makes the test framework skip the test body, so tests may use the pointers without
    // checking them.
    void SetUp() override {
        fixture::QtTestApp();
        g_commands.clear();
        plat::mfc::InstallQtLayer(app);
        auto& docs = AfxGetDocManager();
        docs.AddDocTemplate(std::make_unique<CSingleDocTemplate>(
            128, [] { return std::make_unique<CDocument>(); }, [] { return std::make_unique<CFrameWnd>(); },
            [] { return std::make_unique<RecordingView>(); }));
        docs.OnFileNew();
        frame = AfxGetMainFrame();
        ASSERT_NE(frame, nullptr);
        view = dynamic_cast<RecordingView*>(frame->GetActiveView());
        ASSERT_NE(view, nullptr);
        window = qobject_cast<QMainWindow*>(plat::mfc::WidgetOf(frame));
        window->show();
        list = qobject_cast<QListWidget*>(plat::mfc::WidgetOf(view->GetDlgItem(1001)));
        ASSERT_NE(list, nullptr);
        // Five rows with the third one current leave room to move both ways, and all names start
        // with "R", so another letter typed into the list finds no match.
        for (int i = 0; i < 5; ++i)
            list->addItem(QStringLiteral("Ride %1").arg(i));
        list->setCurrentRow(2);
        list->setFocus();
        // Showing the window and moving the focus take effect through events, so they are handled
        // before the test starts.
        plat::mfc::PumpEvents(100);
    }
    // Runs before the fixture's members are destroyed, so the layer is removed while app still
    // exists.
    void TearDown() override { plat::mfc::RemoveQtLayer(); }

    // Presses and releases a key in the window that has the focus, as the window system delivers it.
    void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString()) {
        // Without a focused window, as can happen when the platform does not activate it, the key
        // goes to the main window. The target is a window and not a widget, so Qt itself picks the
        // widget that gets the key.
        QWindow* target = QGuiApplication::focusWindow() ? QGuiApplication::focusWindow() : window->windowHandle();
        QTest::sendKeyEvent(QTest::Press, target, key, text, mods);
        QTest::sendKeyEvent(QTest::Release, target, key, text, mods);
        plat::mfc::PumpEvents(50);
    }

    RecordingApp app;
    // The fixture does not own these objects; SetUp looks them up anew for each test.
    CFrameWnd* frame = nullptr;
    RecordingView* view = nullptr;
    QMainWindow* window = nullptr;
    QListWidget* list = nullptr;
};

TEST_F(FrameTest, AcceleratorKeysSendTheirCommandsWhileTheListHasTheFocus) {
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QString text;
        std::vector<UINT> commands;
    };
    // Key, modifiers and text all count. Keypad and main-row plus share Qt::Key_Plus and differ in
    // the keypad modifier, while both ways of typing 0 give 32830. With Ctrl the text is a control
    // character, such as 0x0f for O, the 15th letter.
    const Case cases[] = {
        {"P", Qt::Key_P, Qt::NoModifier, "p", {32828}},
        {"F", Qt::Key_F, Qt::NoModifier, "f", {32779}},
        {"Shift+F", Qt::Key_F, Qt::ShiftModifier, "F", {32780}},
        {"Ctrl+O", Qt::Key_O, Qt::ControlModifier, "\x0f", {57601}},
        {"keypad +", Qt::Key_Plus, Qt::KeypadModifier, "+", {32840}},
        {"keypad -", Qt::Key_Minus, Qt::KeypadModifier, "-", {32841}},
        {"main-row + is no accelerator", Qt::Key_Plus, Qt::ShiftModifier, "+", {}},
        {"typed 0", Qt::Key_0, Qt::NoModifier, "0", {32830}},
        {"keypad 0 with Num Lock", Qt::Key_0, Qt::KeypadModifier, "0", {32830}},
        {"Shift+0 types another character", Qt::Key_ParenRight, Qt::ShiftModifier, ")", {}},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, "\x1b", {32842}},
        {"Left", Qt::Key_Left, Qt::NoModifier, "", {32773}},
        {"Ctrl+P matches no entry", Qt::Key_P, Qt::ControlModifier, "\x10", {}},
        {"Print Screen is taken on its key-up by the application, not here", Qt::Key_Print, Qt::NoModifier, "", {}},
    };
    for (const Case& c : cases) {
        // Emptied per case, so an entry with no expected commands really proves that nothing was
        // sent.
        g_commands.clear();
        Press(c.key, c.mods, c.text);
        EXPECT_EQ(g_commands, c.commands) << c.name;
    }
    EXPECT_EQ(list->currentRow(), 2) << "the arrow key went to the command, not to the list";
}

TEST_F(FrameTest, AcceleratorKeysReachTheViewFromANativeSurfaceAndFromAnOwnedFullScreenWindow) {
    // The 3D device draws into a native child window inside the view, and full screen into a
    // frameless top-level window owned by the frame; keys given to either still reach the commands.
    auto* surface = new QWindow;
    // The container takes ownership of surface, so deleting the container at the end frees both.
    QWidget* container = QWidget::createWindowContainer(surface, plat::mfc::WidgetOf(view));
    container->setGeometry(0, 0, 200, 100);
    container->show();
    QWindow fullScreen;
    fullScreen.setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // The transient parent is what ties this separate top-level window to the frame.
    fullScreen.setTransientParent(window->windowHandle());
    fullScreen.setGeometry(0, 0, 320, 200);
    fullScreen.show();
    plat::mfc::PumpEvents(100);
    for (QWindow* target : {surface, &fullScreen}) {
        g_commands.clear();
        QTest::sendKeyEvent(QTest::Press, target, Qt::Key_P, QStringLiteral("p"), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, target, Qt::Key_P, QStringLiteral("p"), Qt::NoModifier);
        // Escape gets a press and no release, yet its command is expected: accelerators act on the
        // key-down.
        QTest::sendKeyEvent(QTest::Press, target, Qt::Key_Escape, QStringLiteral("\x1b"), Qt::NoModifier);
        plat::mfc::PumpEvents(50);
        EXPECT_EQ(g_commands, (std::vector<UINT>{32828, 32842})) << target->objectName().toStdString();
    }
    delete container;
}

TEST_F(FrameTest, ADisabledCommandIsDroppedButItsKeyIsStillUsedUp) {
    view->stopEnabled = false;
    // This is row 5 and the only name starting with "S", so a type-ahead search for "s" would land
    // on it and give the failure away.
    list->addItem(QStringLiteral("Splash Boats"));
    list->setCurrentRow(0);
    Press(Qt::Key_S, Qt::NoModifier, "s");
    EXPECT_TRUE(g_commands.empty());
    // The list would have moved to "Splash Boats" had it seen the key.
    EXPECT_EQ(list->currentRow(), 0);
    view->stopEnabled = true;
    // The same key now sends 32829, which shows that the earlier silence came from the disabled
    // state and not from an unmapped key.
    Press(Qt::Key_S, Qt::NoModifier, "s");
    EXPECT_EQ(g_commands, std::vector<UINT>{32829});
}

TEST_F(FrameTest, CommandsRouteToTheViewThenTheFrameThenTheApplication) {
    // Both the view and the application map 32828; the result below holds 32828 and not 99999, so
    // the search stops at the first handler.
    EXPECT_TRUE(frame->SendCommand(32828));
    EXPECT_TRUE(frame->SendCommand(57664));
    EXPECT_EQ(g_commands, (std::vector<UINT>{32828, 57664}));
    EXPECT_FALSE(frame->SendCommand(150)) << "no handler anywhere";
    // A command without a handler counts as disabled, which is why its menu entry is greyed.
    EXPECT_FALSE(frame->IsCommandEnabled(150));
    EXPECT_TRUE(frame->IsCommandEnabled(57664));
}

TEST_F(FrameTest, MenuAndToolbarComeFromTheResourcesAndShowWhatCanRun) {
    QStringList menus;
    for (QAction* a : window->menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&Options", "&Help"}));
    QStringList help;
    for (QAction* a : window->menuBar()->actions()[2]->menu()->actions())
        help << a->text();
    EXPECT_EQ(help, (QStringList{"&About Quorvane...", "&Web", "&Release Notes"}));
    // An empty icon yields a pixmap of size zero, so the size also proves that an icon was loaded.
    EXPECT_EQ(window->windowIcon().pixmap(32, 32).size(), QSize(32, 32)) << "the program's icon 128";

    // Brings the enabled state of the actions up to date before it is read below.
    frame->UpdateCommandUI();
    auto* bar = window->findChild<QToolBar*>(QStringLiteral("59392"));
    // The frame here has no toolbar of its own (CMainFrame makes it); a plain frame has none.
    EXPECT_EQ(bar, nullptr);
    QAction* options = window->menuBar()->actions()[1]->menu()->actions()[0];
    EXPECT_EQ(options->text(), QStringLiteral("&Display"));
    EXPECT_FALSE(options->isEnabled()) << "no handler: greyed";
    QAction* about = window->menuBar()->actions()[2]->menu()->actions()[0];
    EXPECT_TRUE(about->isEnabled());
    // Triggering the action takes the same route as SendCommand and ends in the application's
    // handler, since the view has none for 57664.
    about->trigger();
    EXPECT_EQ(g_commands, std::vector<UINT>{57664});
}

TEST_F(FrameTest, ToolbarButtonsOfResource128) {
    CToolBar toolbar;
    ASSERT_TRUE(toolbar.CreateEx(frame));
    ASSERT_TRUE(toolbar.LoadToolBar(128));
    // The toolbar is found by its object name, which is its control id written as text.
    auto* bar = window->findChild<QToolBar*>(QStringLiteral("59392"));
    ASSERT_NE(bar, nullptr);
    QStringList tips;
    int separators = 0;
    for (QAction* a : bar->actions()) {
        if (a->isSeparator())
            ++separators;
        else
            tips << a->toolTip();
    }
    EXPECT_EQ(tips, (QStringList{"Open", "Play", "Stop", "Close"}));
    EXPECT_EQ(separators, 1);
    // Separators carry no image, so only real buttons are checked for the 16 by 15 size.
    for (QAction* a : bar->actions()) {
        if (!a->isSeparator()) {
            EXPECT_EQ(a->icon().pixmap(16, 15).size(), QSize(16, 15));
        }
    }
    view->stopEnabled = false;
    frame->UpdateCommandUI();
    // The separator stands before Play and takes an index of its own, so Play is action 2 and Stop
    // is action 3.
    EXPECT_FALSE(bar->actions()[3]->isEnabled()) << "Stop disabled by its update handler";
    EXPECT_TRUE(bar->actions()[2]->isEnabled());
    bar->actions()[2]->trigger();
    EXPECT_EQ(g_commands, std::vector<UINT>{32828});
}

TEST_F(FrameTest, FormControlsComeFromTemplate101AndTheButtonSendsItsCommand) {
    ASSERT_NE(view->GetDlgItem(1003), nullptr);
    ASSERT_NE(view->GetDlgItem(1000), nullptr);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::MultiSelection);
    auto* button = qobject_cast<QPushButton*>(plat::mfc::WidgetOf(view->GetDlgItem(1000)));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("&View Ride"));
    button->click();
    EXPECT_EQ(g_commands, std::vector<UINT>{1000});
    // Cleared so that the id from the click cannot be taken for the one Enter has to send.
    g_commands.clear();
    Press(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(g_commands, std::vector<UINT>{1000}) << "Enter in the list presses the default button";
}

TEST_F(FrameTest, SortedListBoxOrdersWithoutRegardToCaseAndItemDataStaysWithItsItem) {
    CListBox box;
    CDataExchange dx(view, FALSE);
    // Binds box to control 1001, the widget that list points to, so calls on box and clicks on
    // list act on the same rows.
    DDX_Control(&dx, 1001, box);
    ASSERT_TRUE(box.HasWindow());
    // Removes the five rides added by SetUp, which would otherwise upset the count and the order.
    box.ResetContent();
    const char* texts[] = {"mine Train 2", "Mine Train 1", "Goldmine - Mine Train", "apple", " - Mine Train"};
    // AddString returns the sorted position, which is where the data must be set. Each of these
    // strings sorts before the earlier ones and lands at index 0, pushing the others down, so the
    // data ends as 4, 3, 2, 1, 0 only if it moves with its item. By plain byte order "apple" would
    // follow the capitalised names.
    for (uintptr_t i = 0; i < 5; ++i)
        box.SetItemData(box.AddString(texts[i]), i);
    const std::vector<std::string> order = {" - Mine Train", "apple", "Goldmine - Mine Train", "Mine Train 1",
                                            "mine Train 2"};
    const std::vector<uintptr_t> data = {4, 3, 2, 1, 0};
    ASSERT_EQ(box.GetCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(box.GetText(i), order[static_cast<size_t>(i)]);
        EXPECT_EQ(box.GetItemData(i), data[static_cast<size_t>(i)]);
    }

    // A multiple-selection list: making item 0 current selects nothing; a click toggles an item.
    box.SetCurSel(0);
    EXPECT_EQ(box.GetSelCount(), 0);
    EXPECT_EQ(box.GetCaretIndex(), 0);
    // An item view takes mouse events on its viewport, and the item rectangle is in viewport
    // coordinates too.
    auto click = [&](int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    };
    // Row 3 is clicked before row 1, yet the selection is reported in row order as 1, 3. The caret
    // stays on the row clicked last.
    click(3);
    click(1);
    int selected[8] = {};
    ASSERT_EQ(box.GetSelCount(), 2);
    ASSERT_EQ(box.GetSelItems(8, selected), 2);
    EXPECT_EQ(selected[0], 1);
    EXPECT_EQ(selected[1], 3);
    EXPECT_EQ(box.GetCaretIndex(), 1);
    click(3);
    EXPECT_EQ(box.GetSelCount(), 1);
}

TEST_F(FrameTest, ViewGetsMouseSizeAndFocusMessagesInClientCoordinates) {
    QWidget* area = plat::mfc::WidgetOf(view);
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(3, 4));
    // The event is built by hand so that it carries the held left button, which must show up as
    // flag 1.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 6), area->mapToGlobal(QPointF(5, 6)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &move);
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(5, 6));
    QTest::mousePress(area, Qt::RightButton, Qt::ShiftModifier, QPoint(2, 2));
    QTest::mouseRelease(area, Qt::RightButton, Qt::ShiftModifier, QPoint(2, 2));
    for (int delta : {120, -240}) {
        // One wheel notch is 120, and -240 is two notches the other way; both must arrive
        // unscaled.
        QWheelEvent wheel(QPointF(1, 1), area->mapToGlobal(QPointF(1, 1)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(area, &wheel);
    }
    // The flags add up as left 1, right 2 and Shift 4. A right press with Shift is 6, and its
    // release is 4 because the button is already up. A left release without Shift is 0.
    EXPECT_EQ(view->inputs, (std::vector<std::string>{"LDown 1 3,4", "Move 1 5,6", "LUp 0 5,6", "RDown 6 2,2",
                                                      "RUp 4 2,2", "Wheel 120 0 1,1", "Wheel -240 0 1,1"}));

    window->resize(900, 700);
    // The new layout reaches the view through events, so its size is compared only after pumping.
    plat::mfc::PumpEvents(100);
    EXPECT_EQ(view->lastSize, std::make_pair(area->width(), area->height()));

    CWnd* listWnd = view->GetDlgItem(1001);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window)) << "focus changes need an active window";
    // The list must hold the focus first, and the log is cleared afterwards, so exactly one gain
    // and one loss remain to be seen. In both the other window is the list.
    list->setFocus(Qt::OtherFocusReason);
    view->focus.clear();
    area->setFocus(Qt::OtherFocusReason);
    list->setFocus(Qt::OtherFocusReason);
    // Fatal on a wrong count, because the entries are indexed next.
    ASSERT_EQ(view->focus.size(), 2u);
    EXPECT_EQ(view->focus[0], std::make_pair(std::string("set"), listWnd));
    EXPECT_EQ(view->focus[1], std::make_pair(std::string("kill"), listWnd));
    view->focus.clear();
    // Qt gives this reason when a popup takes the focus for a while.
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(area, &popup);
    EXPECT_TRUE(view->focus.empty()) << "a menu opening is no focus change";
}

TEST_F(FrameTest, NoAcceleratorsWhileAModalLoopRuns) {
    {
        // Press pumps events inside this block, so the key is handled while the modal state still
        // holds.
        plat::mfc::ModalScope modal;
        Press(Qt::Key_P, Qt::NoModifier, "p");
    }
    EXPECT_TRUE(g_commands.empty());
}

}  // namespace
