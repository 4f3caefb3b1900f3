/*
 * Runs a CWinApp on Qt's event loop. AfxWinMain makes the QApplication, passes it the arguments,
 * installs the layer and calls InitInstance and then Run, whose hook is RunLoop. An
 * application-wide event filter turns key events into MSG records for PreTranslateMessage and
 * restarts a zero-interval timer that calls OnIdle until it answers FALSE. A count of open modal
 * scopes holds back both idle work and accelerators while a dialog is up. RemoveQtLayer takes the
 * windows, the filter and the hooks away again and has to run while the QApplication still exists.
 */
#include "platform/mfc/qt/AppLoop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/mfc/MessageBox.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/qt/DocTemplate.h"
#include "platform/mfc/qt/FrameWnd.h"
#include "platform/win32/Shell.h"
#include "platform/win32/WinUser.h"

namespace plat::mfc {
namespace {

// Number of live ModalScope objects. Scopes may nest, so the count reaches 0 only when the
// outermost one ends.
int g_modalDepth = 0;
// A QPointer becomes null by itself when its widget is destroyed, so LastFocusOutWidget never
// hands out a dangling pointer.
QPointer<QWidget> g_lastFocusOut;

// The virtual key of a key event, as the platform numbers keys; 0 for a key it has no number for.
int VirtualKey(const QKeyEvent& e) {
    const int key = e.key();
    // Qt gives the keypad and the main keys the same key codes; only this modifier tells them
    // apart.
    const bool keypad = (e.modifiers() & Qt::KeypadModifier) != 0;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    // Keypad 7 becomes VK_NUMPAD0 + 7, while 7 on the main row becomes the character code '7'.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keypad ? VK_NUMPAD0 + (key - Qt::Key_0) : '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Plus:
        return keypad ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Equal:
        return VK_OEM_PLUS;
    case Qt::Key_Minus:
        return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
    // Off the keypad the asterisk, slash and period give 0. TranslateKey then sends no key-down
    // message for them, and they arrive as WM_CHAR only.
    case Qt::Key_Asterisk:
        return keypad ? VK_MULTIPLY : 0;
    case Qt::Key_Slash:
        return keypad ? VK_DIVIDE : 0;
    case Qt::Key_Period:
        return keypad ? VK_DECIMAL : 0;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    // Qt reports Shift+Tab as a key of its own, Key_Backtab. Both are VK_TAB here, and the shift
    // state is passed on separately.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Print:
        return VK_SNAPSHOT;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    default:
        return 0;
    }
}

// The application's event filter: every key message goes through the application's
// PreTranslateMessage (and so the main frame's accelerators) before any window sees it, and
// every message that the platform counts as one restarts idle processing.
class QtLayer : public QObject {
public:
    // A timer with interval 0 fires once the waiting events are handled, which makes its timeout
    // the idle moment. It stays stopped until the first RestartIdle.
    explicit QtLayer(CWinApp& app) : m_app(app) {
        m_idle.setInterval(0);
        QObject::connect(&m_idle, &QTimer::timeout, this, [this] { OnIdleTimer(); });
    }

    // Setting the count to 0 makes the next OnIdle call a first one again, the call in which the
    // base updates menus and toolbar. A running timer is left as it is.
    void RestartIdle() {
        m_idleCount = 0;
        if (!m_idle.isActive())
            m_idle.start();
    }
    bool IdleActive() const { return m_idle.isActive(); }

protected:
    // Returns true, which makes Qt drop the event, only for a key message that PreTranslateMessage
    // dealt with. The other events are just watched and go on to their receiver.
    bool eventFilter(QObject* receiver, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            RestartIdle();
            // A key event is taken where the window system delivers it, its window; Qt then hands
            // it on to the focus widget and its parents, which must not see it twice here.
            if (!receiver->isWindowType())
                return false;
            return TranslateKey(receiver, *static_cast<QKeyEvent*>(event));
        }
        case QEvent::MouseMove: {
            const QPointF pos = static_cast<QMouseEvent*>(event)->globalPosition();
            // A move event at an unchanged position does not count as a message, so repeated ones
            // cannot keep idle processing going.
            if (pos != m_lastMouse) {
                m_lastMouse = pos;
                RestartIdle();
            }
            return false;
        }
        // The idle timer's own ticks are left out. If they counted, each tick would set the count
        // back to 0 and idle processing would never come to an end.
        case QEvent::Timer:
            if (receiver != &m_idle)
                RestartIdle();
            return false;
        // Window objects that are not widgets can lose the focus too; the type check keeps them
        // out of the cast.
        case QEvent::FocusOut:
            if (receiver->isWidgetType())
                g_lastFocusOut = static_cast<QWidget*>(receiver);
            RestartIdle();
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::FocusIn:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
        case QEvent::Show:
        case QEvent::Resize:
        case QEvent::Close:
            RestartIdle();
            return false;
        default:
            if (event->type() >= QEvent::User)
                RestartIdle();
            return false;
        }
    }

private:
    // Sends up to two messages for one press: the key-down and, if nobody took that, the
    // character. Pressing A without modifiers gives WM_KEYDOWN with 'A' (0x41), then WM_CHAR with
    // 'a' (0x61). A true result from either ends the work.
    bool TranslateKey(QObject* receiver, const QKeyEvent& e) {
        const Qt::KeyboardModifiers mods = e.modifiers();
        const bool alt = (mods & Qt::AltModifier) != 0;
        // Done before any message goes out, so that a handler asking for the modifier keys gets
        // the state belonging to this event.
        SetModifierKeyState((mods & Qt::ShiftModifier) != 0, (mods & Qt::ControlModifier) != 0, alt);
        MSG msg;
        msg.hwnd = receiver;
        msg.wParam = static_cast<uintptr_t>(VirtualKey(e));
        // The low bits hold a repeat count of 1, and bit 29 says that Alt is down.
        msg.lParam = 1 | (alt ? (1 << 29) : 0);
        if (e.type() == QEvent::KeyRelease) {
            // While a key is held Qt sends release and press pairs, but the platform sends
            // key-downs alone, so the repeated releases are not passed on.
            if (e.isAutoRepeat() || msg.wParam == 0)
                return false;
            msg.message = alt ? WM_SYSKEYUP : WM_KEYUP;
            // Bits 30 and 31 mark a key that was down before and is now being released.
            msg.lParam |= static_cast<intptr_t>(0xC0000000u);
            return m_app.PreTranslateMessage(&msg) != FALSE;
        }
        // Bit 30 tells a repeated key-down from the first one.
        if (e.isAutoRepeat())
            msg.lParam |= 1 << 30;
        if (msg.wParam != 0) {
            msg.message = alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
            if (m_app.PreTranslateMessage(&msg))
                return true;
        }
        const QString text = e.text();
        // Only a single character from 0x20 to 0x7E becomes WM_CHAR. Control characters, such as
        // 0x03 from Ctrl+C, and longer or non-ASCII texts do not.
        if (text.size() == 1 && text[0].unicode() >= 0x20 && text[0].unicode() < 0x7F) {
            msg.message = WM_CHAR;
            msg.wParam = text[0].unicode();
            if (m_app.PreTranslateMessage(&msg))
                return true;
        }
        return false;
    }

    void OnIdleTimer() {
        // A modal loop (a dialog, a message box, the file dialog) has no idle processing; it starts
        // again with the first message after the loop ends.
        if (InModalLoop()) {
            m_idle.stop();
            return;
        }
        // The first call after a restart gets 0, the next 1, and so on. FALSE stops the timer
        // until the next RestartIdle.
        if (!m_app.OnIdle(m_idleCount++))
            m_idle.stop();
    }

    CWinApp& m_app;
    QTimer m_idle;
    LONG m_idleCount = 0;
    // A position far off every screen, so that the first real mouse move counts as a change.
    QPointF m_lastMouse{-1e9, -1e9};
};

// Null while no layer is installed; ModalScope, RunLoop and PumpEvents check for that before using
// it.
std::unique_ptr<QtLayer> g_layer;

// Splits type into its icon bits and its button bits, shows the box and returns the platform's id
// of the chosen button. An unlisted icon value shows a warning sign, and an unlisted button value
// shows OK alone.
int QtMessageBox(const std::string& text, unsigned type) {
    QMessageBox::Icon icon = QMessageBox::Warning;
    switch (type & MB_ICONMASK) {
    case MB_ICONSTOP:
        icon = QMessageBox::Critical;
        break;
    case MB_ICONQUESTION:
        icon = QMessageBox::Question;
        break;
    case MB_ICONINFORMATION:
        icon = QMessageBox::Information;
        break;
    default:
        break;
    }
    struct Choice {
        QMessageBox::StandardButton button;
        int id;
    };
    // The order matters: the first choice becomes the default button, and the last one is the
    // answer when the box is closed without a button.
    std::vector<Choice> choices;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO:
        choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        break;
    case MB_YESNOCANCEL:
        choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_RETRYCANCEL:
        choices = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_ABORTRETRYIGNORE:
        choices = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
        break;
    default:
        choices = {{QMessageBox::Ok, IDOK}};
        break;
    }
    QMessageBox::StandardButtons buttons;
    for (const auto& c : choices)
        buttons |= c.button;
    const QString title = AfxGetApp() ? QString::fromStdString(AfxGetApp()->m_pszAppName) : QString();
    QMessageBox box(icon, title, QString::fromStdString(text), buttons, QApplication::activeWindow());
    box.setDefaultButton(choices.front().button);
    int pressed;
    {
        // The scope covers exec alone, so idle processing is restarted before the caller acts on
        // the answer.
        ModalScope modal;
        pressed = box.exec();
    }
    for (const auto& c : choices)
        if (c.button == pressed)
            return c.id;
    // Closed without a button: the box's cancel answer, or its only one.
    return (type & MB_TYPEMASK) == MB_YESNO ? IDNO : choices.back().id;
}

// Opens web addresses only: strict parsing has to succeed and the scheme must be http or https.
// Anything else, such as a file: address, returns false without reaching the desktop.
bool DesktopOpenUrl(const std::string& url) {
    const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    if (!address.isValid() || (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https")))
        return false;
    return QDesktopServices::openUrl(address);
}

// The exit code is the one from ExitInstance; the value returned by the Qt loop is dropped.
int RunLoop(CWinApp& app) {
    if (g_layer)
        g_layer->RestartIdle();
    // For the test of the real program: leave through File Exit after the given time.
    if (const char* ms = std::getenv("QUORVANE_TEST_EXIT_MS")) {
        // Text that is not a number gives 0 here, and then no timer is set.
        const int delay = std::atoi(ms);
        if (delay > 0) {
            // The main frame is looked up when the timer fires, not now, since it may have gone by
            // then; without a frame the loop is ended directly.
            QTimer::singleShot(delay, qApp, [] {
                if (CFrameWnd* frame = AfxGetMainFrame())
                    frame->SendCommand(ID_APP_EXIT);
                else
                    QCoreApplication::quit();
            });
        }
    }
    QApplication::exec();
    // The windows go before the application's own shut-down, as they do when the main window closes.
    AfxGetDocManager().CloseAll();
    return app.ExitInstance();
}

void UpdateCommandUi(CWinApp&) {
    if (CFrameWnd* frame = AfxGetMainFrame())
        frame->UpdateCommandUI();
}

// In a modal loop or with a popup such as an open menu, the keys belong to that widget. FALSE lets
// Qt deliver them there.
BOOL TranslateFrameAccelerator(CWinApp&, MSG* msg) {
    if (InModalLoop() || QApplication::activePopupWidget())
        return FALSE;
    CFrameWnd* frame = AfxGetMainFrame();
    return frame ? frame->TranslateAccelerator(msg) : FALSE;
}

void WriteRecentFiles(CWinApp& app) {
    AfxGetDocManager().SaveStdProfileSettings(app);
}

}  // namespace

ModalScope::ModalScope() {
    ++g_modalDepth;
}

// OnIdleTimer stops the timer during a modal loop, so the end of a scope has to start it again.
// When an inner scope ends, the next tick finds the outer one and stops once more.
ModalScope::~ModalScope() {
    --g_modalDepth;
    if (g_layer)
        g_layer->RestartIdle();
}

QWidget* LastFocusOutWidget() {
    return g_lastFocusOut;
}

// The count covers loops that Qt has no modal widget for, such as a file dialog of the system; the
// widget check covers dialogs run without a ModalScope.
bool InModalLoop() {
    return g_modalDepth > 0 || QApplication::activeModalWidget() != nullptr;
}

// Needs a live QApplication. On Unix its constructor takes the locale from the environment, so the
// numeric locale can be set only after it. The removal at the start makes a second call replace
// the first layer instead of adding a second filter.
void InstallQtLayer(CWinApp& app) {
    RemoveQtLayer();
    // Numbers in settings, texts and files are written with a point whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    // The program ends when its main window closes, not when a message box shown before the main
    // window appears is closed.
    QApplication::setQuitOnLastWindowClosed(false);
    g_layer = std::make_unique<QtLayer>(app);
    qApp->installEventFilter(g_layer.get());
    SetMessageBoxService(QtMessageBox);
    SetUrlOpener(DesktopOpenUrl);
    WindowLayer layer;
    layer.run = RunLoop;
    layer.updateCommandUi = UpdateCommandUi;
    layer.translateAccelerator = TranslateFrameAccelerator;
    layer.exitInstance = WriteRecentFiles;
    InstallWindowLayer(layer);
}

// Also works with nothing installed, as on the first InstallQtLayer. The windows close first,
// while the filter and the services are still in place.
void RemoveQtLayer() {
    AfxGetDocManager().CloseAll();
    // Widgets waiting for deleteLater are destroyed now, because no event loop may run again to do
    // it.
    if (QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (g_layer) {
        if (qApp)
            qApp->removeEventFilter(g_layer.get());
        g_layer.reset();
    }
    SetMessageBoxService({});
    SetUrlOpener({});
    InstallWindowLayer({});
}

// Stops after three quiet rounds in a row. A round is quiet when the idle timer is stopped; an
// active one sets the count back to 0, and the time limit ends a program that stays busy.
void PumpEvents(int maxMilliseconds) {
    QElapsedTimer clock;
    clock.start();
    int quiet = 0;
    while (clock.elapsed() < maxMilliseconds && quiet < 3) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // processEvents leaves deferred deletions alone, so they are sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        quiet = g_layer && g_layer->IdleActive() ? 0 : quiet + 1;
    }
}

}  // namespace plat::mfc

// The application object must have been constructed before this call; without one the result is 1.
int AfxWinMain(int argc, char** argv) {
    CWinApp* app = AfxGetApp();
    if (!app)
        return 1;
    // Without any display Qt would abort; say plainly what is missing instead.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "%s needs a graphical display: neither DISPLAY nor WAYLAND_DISPLAY is set.\n",
                     app->m_pszAppName.empty() ? "The program" : app->m_pszAppName.c_str());
        return 1;
    }
    QApplication qtApp(argc, argv);
    // Taken from Qt instead of argv, because QApplication removes the options it handles itself,
    // such as -platform.
    const QStringList args = QCoreApplication::arguments();
    app->m_commandLine.clear();
    for (qsizetype i = 1; i < args.size(); ++i)
        app->m_commandLine.push_back(args[i].toStdString());
    // Comes before InitInstance so that start-up can already show message boxes and open windows.
    plat::mfc::InstallQtLayer(*app);
    int code;
    if (!app->InitInstance()) {
        // A failed start still shuts down in order: what was made is released, settings kept.
        AfxGetDocManager().CloseAll();
        app->ExitInstance();
        code = 1;
    } else {
        code = app->Run();
    }
    // Must happen before the return, where qtApp is destroyed.
    plat::mfc::RemoveQtLayer();
    return code;
}
