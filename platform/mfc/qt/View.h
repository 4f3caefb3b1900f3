#pragma once
// Views and dialogs: a view shows its document in the frame's client area; a form view is a view
// laid out from a dialog template; a dialog is a modal window laid out from one.
#include <string>

#include "platform/mfc/qt/Wnd.h"

class CDocument;
class CFrameWnd;

class CView : public CWnd {
public:
    CView() = default;
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    // The frame that holds the view.
    CFrameWnd* GetParentFrame() const { return m_pFrame; }

    // May change the creation record; FALSE cancels the view.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // After the window exists; -1 cancels it.
    virtual int OnCreate(LPCREATESTRUCT cs);
    // Called by the document template after a document has been opened or made new.
    virtual void OnInitialUpdate();
    // The view became (or stopped being) the frame's active view.
    virtual void OnActivateView(BOOL activate, CView* activated, CView* deactivated);
    // Draws the view; the layer has no device context, so dc is null.
    virtual void OnDraw(CDC* dc);

    // Makes the view's window as a child of frame's client area; FALSE when it was cancelled.
    BOOL CreateView(CFrameWnd& frame, CDocument* document);

    // Routes a command to the view's own map.
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* ui) override;

protected:
    // Makes the view's widget; the base makes a plain area that draws through OnDraw.
    virtual void CreateViewWidget(const CREATESTRUCT& cs);

    CDocument* m_pDocument = nullptr;
    CFrameWnd* m_pFrame = nullptr;
};

// What a failed data exchange throws; UpdateData catches it and returns FALSE.
class CUserException {};

// Moves values between a dialog's controls and its fields.
class CDataExchange {
public:
    explicit CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
    // Ends a saving exchange whose value was refused (after its message): the last exchanged
    // control gets the keyboard focus, and the exchange stops with CUserException.
    [[noreturn]] void Fail();
    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
    int m_idLastControl = 0;  // the last edit box exchanged, for Fail
};

// A view laid out from a dialog template (a child template: no caption, no border).
class CFormView : public CView {
public:
    explicit CFormView(UINT templateId) : m_nIDHelp(templateId) {}

    void OnInitialUpdate() override;  // runs the data exchange into the controls
    virtual void DoDataExchange(CDataExchange* dx);
    // FALSE when the exchange failed (a refused value).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // The template's size in pixels at the layer's dialog units.
    int TemplateWidth() const { return m_templateWidth; }
    int TemplateHeight() const { return m_templateHeight; }

protected:
    void CreateViewWidget(const CREATESTRUCT& cs) override;

    UINT m_nIDHelp;
    int m_templateWidth = 0, m_templateHeight = 0;
};

// A modal dialog from a dialog template.
class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

    // Shows the dialog until EndDialog; returns the result (IDOK, IDCANCEL), or -1 when the
    // template does not exist. No idle processing runs meanwhile.
    virtual INT DoModal();
    void EndDialog(int result);

    virtual BOOL OnInitDialog();  // runs the data exchange into the controls; TRUE
    virtual void DoDataExchange(CDataExchange* dx);
    // FALSE when the exchange failed (a refused value, whose message has been shown).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    virtual void OnOK();      // id 1: saves the data exchange and closes with IDOK
    virtual void OnCancel();  // id 2 and Escape: closes with IDCANCEL

    BOOL OnCmdMsg(UINT id, int code, CCmdUI* ui) override;

    // The shown dialog whose modal loop runs innermost, or null when none runs.
    static CDialog* TopModal();

protected:
    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;
};
