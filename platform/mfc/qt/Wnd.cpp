/*
 * Puts the window interface on top of Qt widgets: each CWnd holds an Impl with a pointer to its
 * widget, its timers and its child controls. AttachWidget ties the two together and leaves the
 * address of the CWnd in a property of the widget, which WndFromWidget reads to get from a Qt
 * widget back to its window. With no widget attached, calls such as ShowWindow and SetTimer do
 * nothing and return zero or FALSE. DestroyWindow, DetachWidget and the destructor stop the
 * timers, drop the children and clear that property before they let the widget go.
 */
#include "platform/mfc/qt/Wnd.h"

#include <QObject>
#include <QTimerEvent>
#include <QVariant>
#include <map>

#include "platform/mfc/qt/QtBridge.h"

namespace {

constexpr const char* kWndProperty = "qv_cwnd";

// Receives the Qt timers of one window and hands them to its OnTimer.
class TimerSink : public QObject {
public:
    explicit TimerSink(CWnd& wnd) : m_wnd(wnd) {}

    std::map<UINT_PTR, int> byId;  // window timer id -> Qt timer id

protected:
    void timerEvent(QTimerEvent* event) override {
        // The loop must end right after OnTimer: the handler may call SetTimer or KillTimer, which
        // change byId and can invalidate the loop's iterator.
        for (const auto& [id, qtId] : byId) {
            if (qtId == event->timerId()) {
                m_wnd.OnTimer(id);
                return;
            }
        }
    }

private:
    CWnd& m_wnd;
};

}  // namespace

struct CWnd::Impl {
    explicit Impl(CWnd& wnd) : timers(wnd) {}
    // Turns null by itself when Qt deletes the widget, for example together with its parent, so
    // methods fetch it anew and test it.
    QPointer<QWidget> widget;
    bool owned = false;
    TimerSink timers;
    std::vector<std::unique_ptr<CWnd>> children;
};

CWnd::CWnd() : m_impl(std::make_unique<Impl>(*this)) {}

CWnd::~CWnd() {
    for (const auto& [id, qtId] : m_impl->timers.byId)
        m_impl->timers.killTimer(qtId);
    m_impl->timers.byId.clear();
    // Child controls do not own their widgets, so this removes the CWnd objects and leaves the Qt
    // widgets to their Qt parent.
    m_impl->children.clear();
    if (m_impl->widget) {
        // An invalid QVariant removes the property, so WndFromWidget no longer finds this object
        // while the widget is being deleted, or later if it lives on.
        m_impl->widget->setProperty(kWndProperty, QVariant());
        if (m_impl->owned)
            delete m_impl->widget.data();
    }
}

BOOL CWnd::ShowWindow(int command) {
    QWidget* w = m_impl->widget;
    if (!w)
        return FALSE;
    const BOOL wasVisible = w->isVisible() ? TRUE : FALSE;
    if (command == SW_HIDE)
        w->hide();
    else
        w->show();
    return wasVisible;
}

void CWnd::UpdateWindow() {
    if (QWidget* w = m_impl->widget)
        w->repaint();
}

void CWnd::Invalidate(BOOL) {
    // Only schedules a paint, and several requests may be merged into one; repaint in UpdateWindow
    // paints before it returns.
    if (QWidget* w = m_impl->widget)
        w->update();
}

void CWnd::SetWindowText(const std::string& text) {
    if (QWidget* w = m_impl->widget)
        w->setWindowTitle(QString::fromStdString(text));
}

std::string CWnd::GetWindowText() const {
    QWidget* w = m_impl->widget;
    return w ? w->windowTitle().toStdString() : std::string();
}

BOOL CWnd::EnableWindow(BOOL enable) {
    QWidget* w = m_impl->widget;
    if (!w)
        return FALSE;
    // Qt also reports a widget as disabled when its parent is, so TRUE may come from an enclosing
    // window.
    const BOOL wasDisabled = w->isEnabled() ? FALSE : TRUE;
    w->setEnabled(enable != FALSE);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const {
    QWidget* w = m_impl->widget;
    return w && w->isEnabled() ? TRUE : FALSE;
}

BOOL CWnd::IsWindowVisible() const {
    QWidget* w = m_impl->widget;
    return w && w->isVisible() ? TRUE : FALSE;
}

void CWnd::GetClientRect(RECT* rect) const {
    if (!rect)
        return;
    QWidget* w = m_impl->widget;
    *rect = {0, 0, w ? w->width() : 0, w ? w->height() : 0};
}

void CWnd::GetWindowRect(RECT* rect) const {
    if (!rect)
        return;
    QWidget* w = m_impl->widget;
    if (!w) {
        *rect = {0, 0, 0, 0};
        return;
    }
    // Right and bottom lie just outside the window: an origin of (100, 50) and a size of 640 x 480
    // give {100, 50, 740, 530}.
    const QPoint origin = w->mapToGlobal(QPoint(0, 0));
    *rect = {origin.x(), origin.y(), origin.x() + w->width(), origin.y() + w->height()};
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse) {
    if (!m_impl->widget || id == 0)
        return 0;
    // Without this the old Qt timer would run on after its entry in byId is overwritten, and
    // nothing could stop it by id.
    KillTimer(id);
    const int qtId = m_impl->timers.startTimer(static_cast<int>(elapse));
    if (qtId == 0)
        return 0;
    m_impl->timers.byId[id] = qtId;
    return id;
}

BOOL CWnd::KillTimer(UINT_PTR id) {
    auto& byId = m_impl->timers.byId;
    const auto it = byId.find(id);
    if (it == byId.end())
        return FALSE;
    m_impl->timers.killTimer(it->second);
    byId.erase(it);
    return TRUE;
}

void CWnd::OnTimer(UINT_PTR) {}
void CWnd::OnLButtonDown(UINT, POINT) {}
void CWnd::OnLButtonUp(UINT, POINT) {}
void CWnd::OnRButtonDown(UINT, POINT) {}
void CWnd::OnRButtonUp(UINT, POINT) {}
void CWnd::OnMouseMove(UINT, POINT) {}
BOOL CWnd::OnMouseWheel(UINT, short, POINT) {
    return FALSE;
}
void CWnd::OnSize(UINT, int, int) {}
void CWnd::OnSetFocus(CWnd*) {}
void CWnd::OnKillFocus(CWnd*) {}

CWnd* CWnd::GetDlgItem(int id) const {
    for (const auto& child : m_impl->children)
        if (child->m_controlId == id)
            return child.get();
    return nullptr;
}

BOOL CWnd::DestroyWindow() {
    for (const auto& [id, qtId] : m_impl->timers.byId)
        m_impl->timers.killTimer(qtId);
    m_impl->timers.byId.clear();
    m_impl->children.clear();
    QWidget* w = m_impl->widget;
    if (!w)
        return FALSE;
    w->setProperty(kWndProperty, QVariant());
    // HasWindow is false from here on, although an owned widget lives until the event loop carries
    // out deleteLater.
    m_impl->widget = nullptr;
    if (m_impl->owned) {
        // Never deleted at once: the request may come from inside one of the widget's own handlers.
        w->hide();
        w->deleteLater();
    }
    return TRUE;
}

bool CWnd::HasWindow() const {
    return m_impl->widget != nullptr;
}

namespace plat::mfc {

QWidget* WidgetOf(const CWnd* wnd) {
    return wnd ? wnd->GetImpl().widget.data() : nullptr;
}

void AttachWidget(CWnd& wnd, QWidget* widget, bool owned) {
    auto& impl = wnd.GetImpl();
    impl.widget = widget;
    impl.owned = owned;
    if (widget)
        widget->setProperty(kWndProperty, QVariant::fromValue(reinterpret_cast<quintptr>(&wnd)));
}

}  // namespace plat::mfc

struct CWndAccess {
    static CWnd& AddChild(CWnd& parent, QWidget* widget, int id) {
        auto child = std::make_unique<CWnd>();
        child->m_controlId = id;
        plat::mfc::AttachWidget(*child, widget, false);
        parent.GetImpl().children.push_back(std::move(child));
        return *parent.GetImpl().children.back();
    }
    // Unlike DestroyWindow this leaves the widget itself alone, even an owned one: it is neither
    // hidden nor deleted, and the CWnd gives up its claim to it.
    static void Detach(CWnd& wnd) {
        auto& impl = wnd.GetImpl();
        for (const auto& [id, qtId] : impl.timers.byId)
            impl.timers.killTimer(qtId);
        impl.timers.byId.clear();
        impl.children.clear();
        if (impl.widget)
            impl.widget->setProperty(kWndProperty, QVariant());
        impl.widget = nullptr;
        impl.owned = false;
    }
};

namespace plat::mfc {

void DetachWidget(CWnd& wnd) {
    CWndAccess::Detach(wnd);
}

CWnd& AddChildControl(CWnd& parent, QWidget* widget, int id) {
    return CWndAccess::AddChild(parent, widget, id);
}

CWnd* WndFromWidget(QWidget* widget) {
    // Climbs to the nearest widget that carries the property, so a plain Qt widget inside a window
    // resolves to that window.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kWndProperty);
        if (v.isValid())
            return reinterpret_cast<CWnd*>(v.value<quintptr>());
    }
    return nullptr;
}

}  // namespace plat::mfc
