#pragma once
// The one view of the main window: the form of template 101 that lists the rides of the open park
// and becomes the 3D ride view. This is its frame: the form and the state the application reads
// (riding mode, running trains, the screenshot request).
#include "platform/mfc/qt/View.h"

class CMovakDoc;

class CD3DView : public CFormView {
public:
    CD3DView();

    CMovakDoc* GetDocument() const;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnInitialUpdate() override;
    void OnActivateView(BOOL activate, CView* activated, CView* deactivated) override;
    // Draws one frame while riding; nothing outside riding mode.
    void OnDraw(CDC* dc) override;

    int m_active3D = 0;           // riding mode is on
    int m_running = 0;            // the trains run
    int m_started = 0;            // riding has been started with Play since the last Stop
    int m_screenshotRequest = 0;  // write a screenshot in the next frame
};
