#pragma once
// The Release Notes dialog (template 154): the lines of "readme.txt" in the start-up folder.
#include <string>
#include <vector>

#include "platform/mfc/qt/ListBox.h"
#include "platform/mfc/qt/View.h"

// The lines of the file at path, without their line ends ("\n" or "\r\n"), in file order; empty
// when the file does not open.
std::vector<std::string> ReadReleaseNotes(const std::string& path);

class CReleaseNotes : public CDialog {
public:
    explicit CReleaseNotes(CWnd* parent = nullptr) : CDialog(154, parent) {}

    void DoDataExchange(CDataExchange* dx) override;

    CListBox m_list;  // 1025
};
