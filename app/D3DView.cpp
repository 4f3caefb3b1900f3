#include "app/D3DView.h"

#include "park/MovakDoc.h"

CD3DView::CD3DView() : CFormView(101) {}

CMovakDoc* CD3DView::GetDocument() const {
    return dynamic_cast<CMovakDoc*>(CFormView::GetDocument());
}

BOOL CD3DView::PreCreateWindow(CREATESTRUCT& cs) {
    return CFormView::PreCreateWindow(cs);
}

void CD3DView::DoDataExchange(CDataExchange* dx) {
    CFormView::DoDataExchange(dx);
}

void CD3DView::OnInitialUpdate() {
    CFormView::OnInitialUpdate();
}

void CD3DView::OnActivateView(BOOL activate, CView* activated, CView* deactivated) {
    CFormView::OnActivateView(activate, activated, deactivated);
}

void CD3DView::OnDraw(CDC*) {}
