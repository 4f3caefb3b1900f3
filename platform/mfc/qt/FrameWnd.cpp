/*
 * Builds the main window with its menu and toolbar from resources, and turns menu entries, buttons
 * and keys into command numbers. These all end in SendCommand, which asks the update handlers
 * first and then runs the command over the same route through OnCmdMsg. LoadFrame has to come
 * before CToolBar::CreateEx, which needs the window, and CreateEx before LoadToolBar, which needs
 * the bar. Menu and toolbar both record their actions in the shared FrameImpl, and UpdateCommandUI
 * walks those lists to enable or grey them.
 */
#include "platform/mfc/qt/FrameWnd.h"

#include <QAction>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QToolBar>
#include <vector>

#include "platform/mfc/Document.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/qt/DocTemplate.h"
#include "platform/mfc/qt/QtBridge.h"
#include "platform/mfc/qt/View.h"
#include "platform/win32/Resources.h"
#include "resources/StringTable.h"

namespace {

// The frame's window: closing it ends the message loop.
class MainWindow : public QMainWindow {
public:
    MainWindow() = default;

protected:
    void closeEvent(QCloseEvent* event) override {
        event->accept();
        QCoreApplication::quit();
    }
};

// A menu text for a recent file: "&1 name", with the name's own ampersands doubled.
QString RecentFileText(int index, const std::string& path) {
    QString name = QString::fromStdString(path);
    // Only a long path is cut, to "..." and its last part, and this happens before the ampersands
    // are doubled, so the limit counts real characters. A path over 40 characters ending in
    // "/a&b.sv6" at index 0 becomes "&1 .../a&&b.sv6".
    if (name.size() > 40) {
        const int slash = name.lastIndexOf(QLatin1Char('/'));
        if (slash > 0)
            name = QStringLiteral("...") + name.mid(slash);
    }
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // The name goes in last, so a "%1" inside a file name is not taken for a placeholder.
    return QStringLiteral("&%1 %2").arg(index + 1).arg(name);
}

QIcon ProgramIcon(unsigned id) {
    const char* name = IconResourceName(id);
    const auto data = name ? plat::FindResourceData(name) : std::span<const uint8_t>();
    QImage image;
    // An unknown id, missing data and an undecodable image all end here with a null icon.
    if (data.empty() || !image.loadFromData(data.data(), static_cast<int>(data.size())))
        return {};
    return QIcon(QPixmap::fromImage(image));
}

}  // namespace

struct CFrameWnd::FrameImpl {
    MainWindow* window = nullptr;
    std::vector<std::pair<UINT, QAction*>> menuActions;
    std::vector<std::pair<UINT, QAction*>> toolActions;
    QMenu* recentMenu = nullptr;
    QAction* recentAnchor = nullptr;  // the entry after the recent files
    // Entry 0 comes from the menu resource and stays, changing only its text; UpdateCommandUI
    // replaces the ones after it. When recentMenu is set, this list is not empty.
    std::vector<QAction*> recentActions;
};

CFrameWnd::CFrameWnd() : m_frame(std::make_unique<FrameImpl>()) {
    // What the platform's frame does by itself: leaving the program and the recent files.
    MapCommand(ID_APP_EXIT, [this] {
        if (m_frame->window)
            m_frame->window->close();
    });
    MapCommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST,
                    [](UINT id) { AfxGetDocManager().OnOpenRecentFile(static_cast<int>(id - ID_FILE_MRU_FILE1)); });
    // Only the first recent entry needs an update handler: it stays in the menu when there are no
    // files, while the others are made just for files that exist.
    MapUpdateCommandUI(ID_FILE_MRU_FILE1, [](CCmdUI* ui) {
        const CRecentFileList* list = AfxGetDocManager().GetRecentFileList();
        ui->Enable(list && !(*list)[0].empty());
    });
}

CFrameWnd::~CFrameWnd() {
    // Clears the application's pointer so that AfxGetMainFrame does not return a destroyed frame.
    // Another main window's pointer is left alone.
    if (AfxGetApp() && AfxGetApp()->m_pMainWnd == this)
        AfxGetApp()->m_pMainWnd = nullptr;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT&) {
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT) {
    return 0;
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style) {
    m_nIDResource = resourceId;
    CREATESTRUCT cs;
    cs.style = style;
    // Default size, set before PreCreateWindow so that an override can change it.
    cs.cx = 800;
    cs.cy = 600;
    if (!PreCreateWindow(cs))
        return FALSE;

    auto* window = new MainWindow;
    m_frame->window = window;
    plat::mfc::AttachWidget(*this, window, true);
    window->setObjectName(QString::number(resourceId));
    window->resize(cs.cx, cs.cy);
    // A position of 0, 0 counts as "not given" and leaves the placing to the system; x = 0 with y
    // = 50 does move the window.
    if (cs.x || cs.y)
        window->move(cs.x, cs.y);
    window->setWindowIcon(ProgramIcon(resourceId));
    m_accelerators = FindAcceleratorResource(resourceId);
    // The title is the first field of the resource string: "Name\nRest" gives "Name", and a string
    // without a newline is taken whole. A missing string or an empty first field falls back to the
    // application's name below.
    if (const char* fields = FindStringResource(resourceId)) {
        const std::string text = fields;
        m_strTitle = text.substr(0, text.find('\n'));
    }
    if (m_strTitle.empty() && AfxGetApp())
        m_strTitle = AfxGetApp()->m_pszAppName;

    // The menu. Entries carry no keys of their own: the accelerator table serves every key, and the
    // text after a tab only shows the key beside the entry.
    QMenu* menu = nullptr;
    for (const auto& item : FindMenuResource(resourceId)) {
        switch (item.kind) {
        case MenuItemKind::PopupBegin:
            menu = window->menuBar()->addMenu(QString::fromUtf8(item.text));
            // Refreshing just before the menu opens makes its entries show the current state. The
            // window is the connection's context object, so the connection ends with it.
            QObject::connect(menu, &QMenu::aboutToShow, window, [this] { UpdateCommandUI(); });
            break;
        case MenuItemKind::PopupEnd:
            menu = nullptr;
            break;
        case MenuItemKind::Separator:
            if (menu) {
                QAction* sep = menu->addSeparator();
                // The first separator after the recent-file entry in the same menu becomes the
                // anchor; UpdateCommandUI inserts the further files before it.
                if (m_frame->recentMenu == menu && !m_frame->recentAnchor)
                    m_frame->recentAnchor = sep;
            }
            break;
        case MenuItemKind::RecentFiles:
        case MenuItemKind::Command:
            if (menu) {
                QAction* action = menu->addAction(QString::fromUtf8(item.text));
                const UINT id = item.id;
                QObject::connect(action, &QAction::triggered, window, [this, id] { SendCommand(id); });
                m_frame->menuActions.push_back({id, action});
                if (item.kind == MenuItemKind::RecentFiles) {
                    m_frame->recentMenu = menu;
                    m_frame->recentActions.push_back(action);
                }
            }
            break;
        }
    }

    // OnCreate runs once the menu stands, and an override can refuse with -1. The window pointer
    // is then cleared, because the exit command and CToolBar::CreateEx test it.
    if (OnCreate(&cs) == -1) {
        DestroyWindow();
        m_frame->window = nullptr;
        return FALSE;
    }
    OnUpdateFrameTitle(TRUE);
    return TRUE;
}

void CFrameWnd::SetActiveView(CView* view) {
    CView* old = m_pViewActive;
    if (old == view)
        return;
    // The pointer changes before either view is told, so a command sent from inside OnActivateView
    // already goes to the new view. The old view hears first, and either one may be null.
    m_pViewActive = view;
    if (old)
        old->OnActivateView(FALSE, view, old);
    if (view)
        view->OnActivateView(TRUE, view, old);
}

BOOL CFrameWnd::OnCmdMsg(UINT id, int code, CCmdUI* ui) {
    if (m_pViewActive && m_pViewActive->OnCmdMsg(id, code, ui))
        return TRUE;
    if (CWnd::OnCmdMsg(id, code, ui))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(id, code, ui);
}

BOOL CFrameWnd::SendCommand(UINT id) {
    CCmdUI ui(id);
    // Only an update handler that answered and disabled the command stops it. If the query returns
    // FALSE the command still goes out, whereas IsCommandEnabled reports FALSE in that case.
    if (OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui) && !ui.m_enabled)
        return FALSE;
    return OnCmdMsg(id, CN_COMMAND, nullptr);
}

BOOL CFrameWnd::IsCommandEnabled(UINT id) {
    CCmdUI ui(id);
    return OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui) && ui.m_enabled ? TRUE : FALSE;
}

void CFrameWnd::UpdateCommandUI() {
    // The recent files first, so that their entries exist when their state is set.
    if (m_frame->recentMenu) {
        const CRecentFileList* list = AfxGetDocManager().GetRecentFileList();
        // The added entries are taken out and the list is cut back to entry 0 before the rebuild,
        // so repeated updates do not pile up duplicates.
        for (size_t i = 1; i < m_frame->recentActions.size(); ++i)
            m_frame->recentMenu->removeAction(m_frame->recentActions[i]);
        m_frame->recentActions.resize(1);
        QAction* first = m_frame->recentActions[0];
        if (!list || list->Entries().empty() || (*list)[0].empty()) {
            first->setText(QStringLiteral("Recent File"));
        } else {
            first->setText(RecentFileText(0, (*list)[0]));
            // Stops at the first empty entry. With "a", "b" and then an empty string, "a" goes
            // into the fixed entry and "b" gets one new entry with id ID_FILE_MRU_FILE1 + 1.
            for (int i = 1; i < list->GetSize() && !(*list)[i].empty(); ++i) {
                auto* action = new QAction(RecentFileText(i, (*list)[i]), m_frame->recentMenu);
                const UINT id = ID_FILE_MRU_FILE1 + static_cast<UINT>(i);
                QObject::connect(action, &QAction::triggered, m_frame->window, [this, id] { SendCommand(id); });
                m_frame->recentMenu->insertAction(m_frame->recentAnchor, action);
                m_frame->recentActions.push_back(action);
            }
        }
    }
    for (const auto& [id, action] : m_frame->menuActions)
        action->setEnabled(IsCommandEnabled(id));
    for (const auto& [id, action] : m_frame->toolActions)
        action->setEnabled(IsCommandEnabled(id));
}

BOOL CFrameWnd::TranslateAccelerator(MSG* msg) {
    if (!msg || m_accelerators.empty())
        return FALSE;
    const bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    const bool character = msg->message == WM_CHAR;
    if (!keyDown && !character)
        return FALSE;
    // GetKeyState returns a negative value while the key is held, since the top bit marks "down".
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    const bool alt = GetKeyState(VK_MENU) < 0;
    for (const ACCEL& a : m_accelerators) {
        if (a.key != msg->wParam)
            continue;
        // wParam is a key code in a key-down message but a character code in WM_CHAR, so the two
        // kinds of entry must not mix: F1 has key code 0x70, which is also the letter "p".
        if (a.fVirt & FVIRTKEY) {
            if (!keyDown)
                continue;
            // The system here delivers the Print Screen key-down that Windows keeps to itself; the
            // application takes the key on its key-up, so that one press gives one command.
            if (a.key == VK_SNAPSHOT)
                continue;
            // Modifiers must match exactly in both directions: an entry for Ctrl+S does not fire
            // on Ctrl+Shift+S.
            if (((a.fVirt & FSHIFT) != 0) != shift || ((a.fVirt & FCONTROL) != 0) != control ||
                ((a.fVirt & FALT) != 0) != alt)
                continue;
        } else {
            // A typed character already holds Shift; Alt must match.
            if (!character || ((a.fVirt & FALT) != 0) != alt)
                continue;
        }
        SendCommand(a.cmd);
        return TRUE;
    }
    return FALSE;
}

void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
    // Works on a copy, so m_strTitle keeps the bare name and repeated updates do not stack
    // document titles. Without an active view or a document, the bare name is shown.
    std::string title = m_strTitle;
    CView* view = m_pViewActive;
    CDocument* doc = view ? view->GetDocument() : nullptr;
    if (addToTitle && doc) {
        const std::string docTitle = doc->GetTitle().empty() ? "Untitled" : doc->GetTitle();
        title = docTitle + " - " + m_strTitle;
    }
    SetWindowText(title);
}

BOOL CToolBar::CreateEx(CFrameWnd* parent, DWORD, DWORD style, RECT, UINT id) {
    if (!parent || !parent->GetFrameImpl().window)
        return FALSE;
    m_pFrame = parent;
    auto* bar = new QToolBar(parent->GetFrameImpl().window);
    bar->setObjectName(QString::number(id));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(16, 15));
    parent->GetFrameImpl().window->addToolBar(Qt::TopToolBarArea, bar);
    // Of the style flags only WS_VISIBLE has an effect here.
    bar->setVisible((style & WS_VISIBLE) != 0);
    plat::mfc::AttachWidget(*this, bar, false);
    m_controlId = static_cast<int>(id);
    return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT id) {
    auto* bar = qobject_cast<QToolBar*>(plat::mfc::WidgetOf(this));
    const ToolBarResource* resource = FindToolBarResource(id);
    if (!bar || !resource || !m_pFrame)
        return FALSE;
    const auto bits = plat::FindBitmapResource(resource->bitmapId);
    QImage image;
    if (bits.empty() || !image.loadFromData(bits.data(), static_cast<int>(bits.size())))
        return FALSE;
    // The button face grey of the bitmap shows the toolbar through.
    image = image.convertToFormat(QImage::Format_ARGB32);
    // The mask drops the alpha byte before comparing, and the 0 written is a fully transparent
    // pixel. The conversion to ARGB32 has to come first, as it gives each pixel its own alpha.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == 0xC0C0C0)
                image.setPixel(x, y, 0);
    // Counts only real buttons, because separators (id 0) have no picture in the bitmap. For
    // button, separator, button at width 16, the second button's tile starts at x = 16.
    int imageIndex = 0;
    for (const auto& button : resource->buttons) {
        if (button.id == 0) {
            bar->addSeparator();
            continue;
        }
        const QImage tile = image.copy(imageIndex * resource->buttonWidth, 0, resource->buttonWidth, resource->buttonHeight);
        ++imageIndex;
        QAction* action = bar->addAction(QIcon(QPixmap::fromImage(tile)), QString());
        // The tooltip is the second field of the command's string: "Open an existing document\nOpen".
        if (const char* prompt = FindStringResource(button.id)) {
            const std::string text = prompt;
            const size_t nl = text.find('\n');
            // Without a newline, tooltip and status tip both get the whole string.
            action->setToolTip(QString::fromStdString(nl == std::string::npos ? text : text.substr(nl + 1)));
            action->setStatusTip(QString::fromStdString(text.substr(0, nl)));
            action->setText(action->toolTip());
        }
        action->setObjectName(QString::number(button.id));
        const UINT command = button.id;
        // The lambda holds a copy of the frame pointer and so does not depend on the CToolBar
        // object.
        CFrameWnd* frame = m_pFrame;
        QObject::connect(action, &QAction::triggered, bar, [frame, command] { frame->SendCommand(command); });
        m_pFrame->GetFrameImpl().toolActions.push_back({command, action});
    }
    return TRUE;
}

CFrameWnd* AfxGetMainFrame() {
    CWinApp* app = AfxGetApp();
    // The cast also gives null when the main window is some other kind of CWnd.
    return app ? dynamic_cast<CFrameWnd*>(app->m_pMainWnd) : nullptr;
}
