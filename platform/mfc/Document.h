#pragma once
// The document base of the single-document program: the virtual operations that a document class
// overrides, and its path and modified flag. The window layer (views, frames, titles) joins later.
#include <string>

class CDocument {
public:
    CDocument() = default;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;
    virtual ~CDocument() = default;

    // Frees what the document holds; the base holds nothing.
    virtual void DeleteContents() {}
    // Starts an empty document: deletes the contents, clears the modified flag and the path.
    virtual bool OnNewDocument();
    // The base has no file format of its own: it deletes the contents and accepts.
    virtual bool OnOpenDocument(const std::string& pathName);
    // The base writes nothing and reports failure.
    virtual bool OnSaveDocument(const std::string& pathName);
    // Closes the document: deletes the contents and forgets the path.
    virtual void OnCloseDocument();

    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }
    bool IsModified() const { return m_bModified; }

    const std::string& GetPathName() const { return m_strPathName; }
    virtual void SetPathName(const std::string& pathName) { m_strPathName = pathName; }
    const std::string& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const std::string& title) { m_strTitle = title; }

protected:
    std::string m_strPathName;
    std::string m_strTitle;
    bool m_bModified = false;
};
