#pragma once
// The main frame window: its menu, toolbar and accelerators from one resource set, its view, and the
// routing of commands from menus, buttons and keys to the view, the frame and the application.
#include <memory>
#include <span>
#include <string>

#include "platform/mfc/qt/Wnd.h"
#include "resources/FrameResources.h"

class CView;
class CDocument;
struct MSG;

// Frame and toolbar styles (their values only tell them apart).
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr DWORD FWS_ADDTOTITLE = 0x00008000;
constexpr DWORD CBRS_ALIGN_TOP = 0x1000;
constexpr DWORD CBRS_BORDER_BOTTOM = 0x0800;
constexpr DWORD CBRS_GRIPPER = 0x00400000;
constexpr DWORD CBRS_TOOLTIPS = 0x0010;
constexpr DWORD CBRS_FLYBY = 0x0020;
constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0040;
constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
constexpr DWORD TBSTYLE_FLAT = 0x0800;

class CFrameWnd;

class CToolBar : public CWnd {
public:
    // Makes the (empty) toolbar at the top of parent; FALSE when parent has no window.
    BOOL CreateEx(CFrameWnd* parent, DWORD controlStyle = TBSTYLE_FLAT, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                  RECT borders = {0, 0, 0, 0}, UINT id = AFX_IDW_TOOLBAR);
    // Fills it from toolbar resource id and its bitmap; FALSE when either is missing or unreadable.
    BOOL LoadToolBar(UINT id);

private:
    CFrameWnd* m_pFrame = nullptr;
};

class CFrameWnd : public CWnd {
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Makes the window from resource set id (menu, accelerators, icon, title): PreCreateWindow,
    // the window, then OnCreate. FALSE when PreCreateWindow refused or OnCreate returned -1 (the
    // window is then gone again).
    virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE);
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual int OnCreate(LPCREATESTRUCT cs);

    CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* view);

    // Routes to the active view, then the frame's own map, then the application's.
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* ui) override;
    // A command from a menu, a button or a key: asks the update handlers first and drops a
    // command they disabled; then runs its handler. TRUE when a handler ran.
    BOOL SendCommand(UINT id);
    // Whether id is enabled now (what a menu entry or button would show).
    BOOL IsCommandEnabled(UINT id);
    // Refreshes the enabled state of the toolbar buttons and menu entries.
    void UpdateCommandUI();

    // The accelerator table of the frame's resource set: a matching key message sends its command
    // and is used up (also when the command is disabled). TRUE when msg was an accelerator.
    BOOL TranslateAccelerator(MSG* msg);

    // The title from the document's title and the application's name ("park.sv6 - Quorvane").
    virtual void OnUpdateFrameTitle(BOOL addToTitle);

    // The resource set the frame was made from.
    UINT GetResourceId() const { return m_nIDResource; }

    struct FrameImpl;
    FrameImpl& GetFrameImpl() const { return *m_frame; }

protected:
    std::unique_ptr<FrameImpl> m_frame;
    CView* m_pViewActive = nullptr;
    UINT m_nIDResource = 0;
    std::span<const ACCEL> m_accelerators;
    std::string m_strTitle;

    friend class CToolBar;
};

// The main frame of the running application, or null.
CFrameWnd* AfxGetMainFrame();
