#pragma once
// The program's main window: the frame of resource set 128 with its toolbar and no status bar.
#include "platform/mfc/qt/FrameWnd.h"

class CMainFrame : public CFrameWnd {
public:
    CMainFrame() = default;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(LPCREATESTRUCT cs) override;

protected:
    CToolBar m_wndToolBar;
};
