#include "platform/mfc/qt/View.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QPaintEvent>

#include "platform/mfc/MessageBox.h"
#include "platform/mfc/qt/AppLoop.h"
#include "platform/mfc/qt/DialogBuilder.h"
#include "platform/mfc/qt/FrameWnd.h"
#include "platform/mfc/qt/QtBridge.h"

namespace {

// The client area of a view: paints through the view's OnDraw.
class ViewArea : public QWidget {
public:
    explicit ViewArea(CView& view) : m_view(&view) { setFocusPolicy(Qt::StrongFocus); }
    // The view is going; the widget may live a little longer inside its frame.
    void Forget() { m_view = nullptr; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (m_view)
            m_view->OnDraw(nullptr);
    }

private:
    CView* m_view;
};

// A dialog whose Escape and close box go to the dialog's OnCancel.
class ModalDialog : public QDialog {
public:
    ModalDialog(CDialog& dialog, QWidget* parent) : QDialog(parent), m_dialog(dialog) {}
    void reject() override { m_dialog.OnCancel(); }
    void Finish(int result) { QDialog::done(result); }

private:
    CDialog& m_dialog;
};

}  // namespace

CView::~CView() {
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
    plat::mfc::AttachWidget(*this, new ViewArea(*this), false);
}

BOOL CView::CreateView(CFrameWnd& frame, CDocument* document) {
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
    CView::CreateViewWidget(cs);
    QWidget* widget = plat::mfc::WidgetOf(this);
    if (const DialogResource* form = FindDialogResource(m_nIDHelp)) {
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

BOOL CFormView::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

INT CDialog::DoModal() {
    const DialogResource* resource = FindDialogResource(m_nIDTemplate);
    if (!resource)
        return -1;
    QWidget* parent = plat::mfc::WidgetOf(m_pParentWnd);
    if (!parent)
        parent = QApplication::activeWindow();
    ModalDialog dialog(*this, parent);
    plat::mfc::AttachWidget(*this, &dialog, false);
    dialog.setWindowTitle(QString::fromUtf8(resource->caption));
    const QSize size = plat::mfc::BuildDialogControls(*this, dialog, *resource, [this](unsigned id) {
        if (id == IDOK)
            OnOK();
        else if (id == IDCANCEL)
            OnCancel();
        else
            OnCmdMsg(id, CN_COMMAND, nullptr);
    });
    dialog.setFixedSize(size);
    OnInitDialog();
    int result;
    {
        plat::mfc::ModalScope modal;
        result = dialog.exec();
    }
    plat::mfc::DetachWidget(*this);
    return result;
}

void CDialog::EndDialog(int result) {
    if (auto* dialog = dynamic_cast<ModalDialog*>(plat::mfc::WidgetOf(this)))
        dialog->Finish(result);
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

void CDialog::OnOK() {
    if (UpdateData(TRUE))
        EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

BOOL CDialog::OnCmdMsg(UINT id, int code, CCmdUI* ui) {
    return CWnd::OnCmdMsg(id, code, ui);
}
