// The window documents: wx's document class around the program's plain text documents. The
// text document holds the lines and the modified state; the window document gives it a place among
// the frame's tabs, a title, the save and close questions, and tells its views about changes.
#pragma once
#include "core/view_services.h"

#include <memory>
#include <string>
#include <wx/docview.h>

class CVeltraDoc;
class CSourceFile;

class CShellDocument : public wxDocument, public IDocumentView {
  public:
    CShellDocument();
    ~CShellDocument() override;

    // The plain document, null for pictures and web pages.
    CVeltraDoc* GetTextDocument() const { return m_pText; }
    virtual CSourceFile* GetSourceFile() const { return nullptr; }
    // The path with '/' separators, empty while untitled.
    std::string GetPath() const;
    void SetPath(const std::string& strPath);
    // The title the tab shows.
    virtual std::string MakeTitle() const;
    // Sets the title and tells the views, whose tabs show it.
    void RefreshTitle();
    // The title of an untitled document (an information window takes its kind's title).
    void SetUntitledTitle(const std::string& strTitle) {
        m_strUntitled = strTitle;
        RefreshTitle();
    }
    // The template's default extension with its dot, "" for none.
    std::string GetDefaultExtension() const;

    bool OnCreate(const wxString& path, long flags) override;
    bool OnNewDocument() override;
    bool OnOpenDocument(const wxString& filename) override;
    bool OnSaveDocument(const wxString& filename) override;
    bool OnCloseDocument() override;
    bool IsModified() const override;
    void Modify(bool bModified) override;
    bool OnSaveModified() override;
    bool Save() override;
    bool SaveAs() override;

    // Save (no path: the document's own, asking for one when untitled) and Save As: the document
    // takes the new path when bReplace is set.
    bool DoSave(const std::string& strPath, bool bReplace);
    // When the window holds unsaved edits and its file is newer on disk, asks (once for that
    // version of the file) whether to keep the edits or reload the file.
    void CheckFileOnDisk();

  protected:
    // Made when the window document is made; null for documents without text.
    virtual CVeltraDoc* MakeTextDocument() { return nullptr; }
    virtual bool CanSave() const { return false; }
    void AttachText(CVeltraDoc* pText, bool bOwned);
    template <class TText> CVeltraDoc* MakeOwnedText() {
        AttachText(new TText(), true);
        return m_pText;
    }
    // The text document's change reaches every window view.
    void OnDocumentChanged(CTextChangeHint* pHint, uint32_t nFlags, int nLine) override;

    CVeltraDoc* m_pText = nullptr;
    std::unique_ptr<CVeltraDoc> m_pOwned;
    std::string m_strUntitled; // the title of an untitled document, without "*"
    bool m_bClosing = false;
    wxDECLARE_DYNAMIC_CLASS(CShellDocument);
};

// A program source: the compiler's CSourceFile, made here or handed over by the compiler when it
// had loaded the file for an include.
class CSourceFileDocument : public CShellDocument {
  public:
    ~CSourceFileDocument() override;
    CSourceFile* GetSourceFile() const override { return m_pSource; }
    std::string MakeTitle() const override;
    bool OnOpenDocument(const wxString& filename) override;
    bool OnNewDocument() override;

    // The next document made takes this file instead of a new one (set around the template's open).
    static void AdoptNext(CSourceFile* pFile) { s_pAdoptNext = pFile; }

  protected:
    CVeltraDoc* MakeTextDocument() override;
    bool CanSave() const override { return true; }

  private:
    CSourceFile* m_pSource = nullptr;
    static CSourceFile* s_pAdoptNext;
    wxDECLARE_DYNAMIC_CLASS(CSourceFileDocument);
};

// Information text of one kind (also the listings and the source-reference lists).
class CInfoTextDocument : public CShellDocument {
  protected:
    CVeltraDoc* MakeTextDocument() override;
    wxDECLARE_DYNAMIC_CLASS(CInfoTextDocument);
};
class CSourceListingDocument : public CShellDocument {
  protected:
    CVeltraDoc* MakeTextDocument() override;
    wxDECLARE_DYNAMIC_CLASS(CSourceListingDocument);
};
class CAssemblyListingDocument : public CShellDocument {
  protected:
    CVeltraDoc* MakeTextDocument() override;
    wxDECLARE_DYNAMIC_CLASS(CAssemblyListingDocument);
};
class CSourceReferencesDocument : public CShellDocument {
  protected:
    CVeltraDoc* MakeTextDocument() override;
    wxDECLARE_DYNAMIC_CLASS(CSourceReferencesDocument);
};

// Documents without data: a picture and a web page. They never save and never count as modified.
class CDocumentNull : public CShellDocument {
  public:
    bool OnOpenDocument(const wxString& filename) override;
    wxDECLARE_DYNAMIC_CLASS(CDocumentNull);
};
class CDocumentPicture : public CDocumentNull {
    wxDECLARE_DYNAMIC_CLASS(CDocumentPicture);
};
class CDocumentWebPage : public CDocumentNull {
    wxDECLARE_DYNAMIC_CLASS(CDocumentWebPage);
};
