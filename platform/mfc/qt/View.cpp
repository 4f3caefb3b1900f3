/*
 * Joins Qt widgets to views and dialogs: Qt events become calls of a view's virtual methods, and
 * dialog templates become controls whose clicks become commands. CreateView makes the widget,
 * hands it to the frame's window and then calls OnCreate; from there ViewArea passes on painting,
 * mouse, size and focus. DoModal builds its window on the stack, fills it through OnInitDialog and
 * runs a nested loop until EndDialog. Forms and dialogs move their values through the same
 * Exchange helper, and the running dialogs share one stack, which TopModal searches.
 */
#include "platform/mfc/qt/View.h"

#include <QApplication>
#include <algorithm>
#include <QDialog>
#include <QMainWindow>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QWheelEvent>
#include <functional>
#include <vector>

#include "platform/mfc/MessageBox.h"
#include "platform/mfc/qt/AppLoop.h"
#include "platform/mfc/qt/DialogBuilder.h"
#include "platform/mfc/qt/FrameWnd.h"
#include "platform/mfc/qt/QtBridge.h"

namespace {

// The client area of a view: paints through the view's OnDraw.
class ViewArea : public QWidget {
public:
    // Strong focus lets the area take the keyboard by click as well as by Tab.
    explicit ViewArea(CView& view) : m_view(&view) { setFocusPolicy(Qt::StrongFocus); }
    // The view is going; the widget may live a little longer inside its frame.
    void Forget() { m_view = nullptr; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (m_view)
            m_view->OnDraw(nullptr);
    }
    // Enter in a form presses its default button, as in a dialog.
    void keyPressEvent(QKeyEvent* e) override {
        if (m_view && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
            // A key pressed in a child control gets here only if that control left it unused. The
            // first default button that is shown and enabled takes it; with none, the key goes on
            // to Qt's own handling.
            for (QPushButton* button : findChildren<QPushButton*>()) {
                if (button->isDefault() && button->isEnabled() && button->isVisible()) {
                    button->click();
                    return;
                }
            }
        }
        QWidget::keyPressEvent(e);
    }
    void mousePressEvent(QMouseEvent* e) override { Mouse(e, true); }
    void mouseReleaseEvent(QMouseEvent* e) override { Mouse(e, false); }
    void mouseMoveEvent(QMouseEvent* e) override {
        // Qt sends moves without a pressed button only when mouse tracking is on for the widget.
        if (m_view)
            m_view->OnMouseMove(Flags(e->buttons(), e->modifiers()), Point(e->position()));
    }
    void wheelEvent(QWheelEvent* e) override {
        const int dy = e->angleDelta().y();
        // A sideways wheel has no message of its own here.
        if (!m_view || dy == 0) {
            e->ignore();
            return;
        }
        // One usual wheel notch is 120. The clamp keeps a large turn from wrapping in the cast:
        // 40000 becomes 32767, where a bare cast to short would give -25536.
        m_view->OnMouseWheel(Flags(e->buttons(), e->modifiers()), static_cast<short>(std::clamp(dy, -32768, 32767)),
                             Point(e->position()));
    }
    void resizeEvent(QResizeEvent* e) override {
        if (m_view)
            m_view->OnSize(SIZE_RESTORED, e->size().width(), e->size().height());
    }
    void focusInEvent(QFocusEvent* e) override {
        QWidget::focusInEvent(e);
        // A popup, such as an open menu, borrows the focus for a while; the view is told neither
        // of that loss nor of the return.
        if (m_view && e->reason() != Qt::PopupFocusReason) {
            QWidget* old = plat::mfc::LastFocusOutWidget();
            // WndFromWidget climbs through the ancestors, so a plain Qt widget inside a control
            // still gives that control's CWnd.
            m_view->OnSetFocus(old == this ? nullptr : plat::mfc::WndFromWidget(old));
        }
    }
    void focusOutEvent(QFocusEvent* e) override {
        QWidget::focusOutEvent(e);
        // The application's focus has already moved on to the widget that gets it.
        QWidget* next = QApplication::focusWidget();
        if (m_view && e->reason() != Qt::PopupFocusReason)
            m_view->OnKillFocus(next == this ? nullptr : plat::mfc::WndFromWidget(next));
    }

private:
    // buttons() is the state after the event: a left press with Shift held gives MK_LBUTTON and
    // MK_SHIFT, its release MK_SHIFT alone.
    static UINT Flags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
        UINT flags = 0;
        if (buttons & Qt::LeftButton)
            flags |= MK_LBUTTON;
        if (buttons & Qt::RightButton)
            flags |= MK_RBUTTON;
        if (buttons & Qt::MiddleButton)
            flags |= MK_MBUTTON;
        if (mods & Qt::ShiftModifier)
            flags |= MK_SHIFT;
        if (mods & Qt::ControlModifier)
            flags |= MK_CONTROL;
        return flags;
    }
    // The casts drop the fraction toward zero: 10.9 becomes 10 and -0.5 becomes 0.
    static POINT Point(const QPointF& p) { return {static_cast<int32_t>(p.x()), static_cast<int32_t>(p.y())}; }
    // The second press of a double click comes here too, since Qt's default double-click handler
    // calls mousePressEvent. The middle button has no call of its own and shows only in the flags.
    void Mouse(QMouseEvent* e, bool down) {
        if (!m_view)
            return;
        const UINT flags = Flags(e->buttons(), e->modifiers());
        const POINT pt = Point(e->position());
        if (e->button() == Qt::LeftButton)
            down ? m_view->OnLButtonDown(flags, pt) : m_view->OnLButtonUp(flags, pt);
        else if (e->button() == Qt::RightButton)
            down ? m_view->OnRButtonDown(flags, pt) : m_view->OnRButtonUp(flags, pt);
    }

    // Null after Forget, so every handler tests it before use.
    CView* m_view;
};

// A dialog whose Escape and close box go to the dialog's OnCancel.
class ModalDialog : public QDialog {
public:
    ModalDialog(CDialog& dialog, QWidget* parent) : QDialog(parent), m_dialog(dialog) {}
    // Qt calls this for Escape and the close box. The dialog stays open unless OnCancel gets to
    // EndDialog, so an override can refuse to close.
    void reject() override { m_dialog.OnCancel(); }
    void Finish(int result) { QDialog::done(result); }

private:
    CDialog& m_dialog;
};

}  // namespace

CView::~CView() {
    // A derived view may have made another kind of widget, hence the cast. ViewArea has no
    // Q_OBJECT, so qobject_cast would not do.
    if (auto* area = dynamic_cast<ViewArea*>(plat::mfc::WidgetOf(this)))
        area->Forget();
}

BOOL CView::PreCreateWindow(CREATESTRUCT&) {
    return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT) {
    return 0;
}

void CView::OnInitialUpdate() {
    Invalidate();
}

void CView::OnActivateView(BOOL, CView*, CView*) {}

void CView::OnDraw(CDC*) {}

void CView::CreateViewWidget(const CREATESTRUCT&) {
    // Not owned by the view, because CreateView gives the widget to the frame's window.
    plat::mfc::AttachWidget(*this, new ViewArea(*this), false);
}

BOOL CView::CreateView(CFrameWnd& frame, CDocument* document) {
    // Set before the virtual calls below, so that PreCreateWindow, CreateViewWidget and OnCreate
    // can already use the frame and document.
    m_pFrame = &frame;
    m_pDocument = document;
    CREATESTRUCT cs;
    if (!PreCreateWindow(cs))
        return FALSE;
    CreateViewWidget(cs);
    auto* window = qobject_cast<QMainWindow*>(plat::mfc::WidgetOf(&frame));
    QWidget* widget = plat::mfc::WidgetOf(this);
    if (!window || !widget)
        return FALSE;
    // The frame's window owns the view's widget from now on.
    window->setCentralWidget(widget);
    if (OnCreate(&cs) == -1) {
        // The window disposes of its old central widget here, so the view must forget it and its
        // child controls.
        window->setCentralWidget(nullptr);
        plat::mfc::DetachWidget(*this);
        return FALSE;
    }
    return TRUE;
}

BOOL CView::OnCmdMsg(UINT id, int code, CCmdUI* ui) {
    return CWnd::OnCmdMsg(id, code, ui);
}

void CFormView::CreateViewWidget(const CREATESTRUCT& cs) {
    // The base makes the area first, as the controls need it for their parent. When the template
    // is not found, the form stays empty and its size 0 by 0.
    CView::CreateViewWidget(cs);
    QWidget* widget = plat::mfc::WidgetOf(this);
    if (const DialogResource* form = FindDialogResource(m_nIDHelp)) {
        // SendCommand asks the update handlers first, so a click on a disabled command is dropped.
        const QSize size = plat::mfc::BuildDialogControls(*this, *widget, *form, [this](unsigned id) {
            // A button of the form: its command goes to the frame's routing, which starts at the view.
            if (CFrameWnd* frame = GetParentFrame())
                frame->SendCommand(id);
            else
                OnCmdMsg(id, CN_COMMAND, nullptr);
        });
        m_templateWidth = size.width();
        m_templateHeight = size.height();
        widget->setMinimumSize(size);
    }
}

void CFormView::OnInitialUpdate() {
    UpdateData(FALSE);
    CView::OnInitialUpdate();
}

void CFormView::DoDataExchange(CDataExchange*) {}

void CDataExchange::Fail() {
    // An id of 0 means that no edit box has been exchanged yet, and the focus stays where it is.
    if (m_pDlgWnd && m_idLastControl != 0)
        if (QWidget* control = plat::mfc::WidgetOf(m_pDlgWnd->GetDlgItem(m_idLastControl)))
            control->setFocus(Qt::OtherFocusReason);
    throw CUserException();
}

namespace {

// Only CUserException becomes FALSE; other exceptions pass through. Nothing is rolled back: if the
// third of five fields is refused, the first two keep what they were given and the last two are
// not reached.
BOOL Exchange(CWnd* wnd, BOOL saveAndValidate, const std::function<void(CDataExchange*)>& exchange) {
    CDataExchange dx(wnd, saveAndValidate);
    try {
        exchange(&dx);
    } catch (const CUserException&) {
        return FALSE;
    }
    return TRUE;
}

// The innermost dialog is last, since a nested DoModal pushes after its caller and pops before it.
std::vector<CDialog*>& ModalDialogs() {
    static std::vector<CDialog*> dialogs;
    return dialogs;
}

}  // namespace

BOOL CFormView::UpdateData(BOOL saveAndValidate) {
    return Exchange(this, saveAndValidate, [this](CDataExchange* dx) { DoDataExchange(dx); });
}

INT CDialog::DoModal() {
    const DialogResource* resource = FindDialogResource(m_nIDTemplate);
    if (!resource)
        return -1;
    QWidget* parent = plat::mfc::WidgetOf(m_pParentWnd);
    // Without a parent window of its own, the dialog goes over the active window, if there is one.
    if (!parent)
        parent = QApplication::activeWindow();
    ModalDialog dialog(*this, parent);
    // The window lives on this stack frame, so the CDialog must not own it and is detached before
    // the return.
    plat::mfc::AttachWidget(*this, &dialog, false);
    dialog.setWindowTitle(QString::fromUtf8(resource->caption));
    const QSize size = plat::mfc::BuildDialogControls(
        *this, dialog, *resource,
        [this](unsigned id) {
            if (id == IDOK)
                OnOK();
            else if (id == IDCANCEL)
                OnCancel();
            else
                OnCmdMsg(id, CN_COMMAND, nullptr);
        },
        [this](unsigned id, int code) { OnCmdMsg(id, code, nullptr); });
    dialog.setFixedSize(size);
    // Runs once the controls exist and before they are shown. Its return value is not used.
    OnInitDialog();
    int result;
    {
        plat::mfc::ModalScope modal;
        ModalDialogs().push_back(this);
        result = dialog.exec();
        ModalDialogs().pop_back();
    }
    // From here the controls can't be reached; a caller reads the dialog's fields, which OnOK has
    // filled.
    plat::mfc::DetachWidget(*this);
    return result;
}

void CDialog::EndDialog(int result) {
    // Without a running dialog the cast gives null and nothing happens. Otherwise the loop ends
    // once control is back in it, so code after EndDialog still runs.
    if (auto* dialog = dynamic_cast<ModalDialog*>(plat::mfc::WidgetOf(this)))
        dialog->Finish(result);
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    return Exchange(this, saveAndValidate, [this](CDataExchange* dx) { DoDataExchange(dx); });
}

CDialog* CDialog::TopModal() {
    // A dialog that has ended is hidden at once, while its loop may still be on its way out.
    for (auto it = ModalDialogs().rbegin(); it != ModalDialogs().rend(); ++it)
        if ((*it)->IsWindowVisible())
            return *it;
    return nullptr;
}

void CDialog::OnOK() {
    // A refused value leaves the dialog open for correction.
    if (UpdateData(TRUE))
        EndDialog(IDOK);
}

void CDialog::OnCancel() {
    // No exchange is run, so edits still in the controls do not reach the fields.
    EndDialog(IDCANCEL);
}

BOOL CDialog::OnCmdMsg(UINT id, int code, CCmdUI* ui) {
    return CWnd::OnCmdMsg(id, code, ui);
}
