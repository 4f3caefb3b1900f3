/*
 * New, open and close run the overridable DeleteContents before clearing the modified flag, so a
 * cleanup that sets the flag leaves no trace.
 */
#include "platform/mfc/Document.h"

bool CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.clear();
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnOpenDocument(const std::string&) {
    DeleteContents();
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnSaveDocument(const std::string&) {
    return false;
}

void CDocument::OnCloseDocument() {
    DeleteContents();
    m_strPathName.clear();
    SetModifiedFlag(false);
}
