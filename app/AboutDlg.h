#pragma once
// The About box (template 100).
#include "platform/mfc/qt/View.h"

class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(CWnd* parent = nullptr) : CDialog(100, parent) {}
};
