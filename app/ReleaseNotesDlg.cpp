/*
 * Reads a text file into lines and fills the dialog's list box with them; a file that cannot be
 * opened leaves the list empty.
 */
#include "app/ReleaseNotesDlg.h"

#include <fstream>

#include "app/core/MovakApp.h"

std::vector<std::string> ReadReleaseNotes(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    if (!in)
        return lines;
    std::string line;
    while (std::getline(in, line)) {
        // Notes written on Windows end their lines with a carriage return as well.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

void CReleaseNotes::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, 1025, m_list);
    if (dx->m_bSaveAndValidate || !m_list.HasWindow())
        return;
    m_list.ResetContent();
    // The separator is added here because m_startDir has no trailing one; an empty folder, as for
    // the root, gives "/readme.txt".
    for (const std::string& line : ReadReleaseNotes(theApp.m_startDir + "/readme.txt"))
        m_list.AddString(line);
}
