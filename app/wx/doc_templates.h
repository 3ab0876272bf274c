// The eight document templates and the operations that find, open, activate and show program
// documents and source lines. A template makes a window document, its view and the view's tab.
#pragma once
#include "core/syntax_object.h"

#include <string>
#include <vector>
#include <wx/docview.h>

class CShellDocument;
class CSourceFile;
class CVeltraView;
class CVeltraDoc;

// The templates in creation order (m_pDocTemplates).
enum EDocTemplateIndex : int {
    tplSourceFile = 0,
    tplPicture = 1,
    tplWebPage = 2,
    tplSourceListing = 3,
    tplAssemblyListing = 4,
    tplFindInFiles = 5,
    tplErrorList = 6,
    tplTextInfo = 7,
    kDocTemplateCount = 8,
};

class CVeltraDocTemplate : public wxDocTemplate {
  public:
    CVeltraDocTemplate(wxDocManager* pManager, int nIndex, const wxString& descr, const wxString& filter,
                       const wxString& ext, wxClassInfo* pDocClass, wxClassInfo* pViewClass, long flags);
    int GetIndex() const { return m_nIndex; }
    // ".c" for sources, "" for the templates that have no default extension.
    std::string GetDefaultExtensionWithDot() const;
    // Every open window document of the template.
    std::vector<CShellDocument*> GetOpenDocuments() const;
    // The find-in-files and error-list templates close their documents whatever the reason.
    bool ClosesAlways() const { return m_nIndex == tplFindInFiles || m_nIndex == tplErrorList; }

    // The source template's open: an open document of the path is reused (with a window made for
    // it when the compiler had only loaded it); otherwise a new document, view and tab. Null on
    // failure (after the framework's message).
    CShellDocument* OpenDocumentFile(const std::string& strPath, bool bMakeVisible = true);
    // A new untitled document with its window.
    CShellDocument* OpenNewDocument();
    // Every modified document of the template saved without a question; false when one was not.
    bool SaveAllModifiedSilently();

  private:
    CShellDocument* MakeDocument(const std::string& strPath, CSourceFile* pAdopt);
    int m_nIndex;
};

// Resource string 128, the templates' document string.
extern const char kDocumentString[];
extern CVeltraDocTemplate* g_pSourceFileTemplate;

// Makes and registers the eight templates with the manager, in order; fills apTemplates.
void RegisterDocTemplates(wxDocManager* pManager, CVeltraDocTemplate* apTemplates[kDocTemplateCount]);
// "SourceCode1", "SourceCode2", ... for untitled documents of the template.
std::string MakeUntitledName(wxDocTemplate* pTemplate);

// Every open window document of every template.
std::vector<CShellDocument*> GetAllShellDocuments();
CShellDocument* FindShellDocument(const CVeltraDoc* pText);
// The first open program document of any template with that path.
CShellDocument* FindOpenProgramDocument(const std::string& strPath);
// An open program document of the path, or the source template's open; activated; its first view.
CVeltraView* OpenSourceDocumentWindow(const std::string& strPath);
CVeltraView* OpenSourceFileByIndex(int nFileIndex);
// Marks and shows the line of a compiler position (current-line marker 0x20000000).
void ShowSourceLine(const CSourcePosition& position);
// A run starts with no source line shown yet.
void ForgetLastShownSourceLine();
// Marks the line of a task's program counter in its source file (marker 0x80000000 stopped,
// 0x40000000 running) and takes the markers off every other file of the compile. A stop at a new
// place opens the file's view (an include as any source file) and brings it forward.
void ShowProgramCounterInSource(int nFileIndex, int nLine, uint32_t nMarker);
// The same in the open source listing and disassembly (information kinds 1 and 0), on the line
// of the instruction, in a listing that lists its source position.
void ShowProgramCounterInListings(uint32_t nInstructionSerial, const CSourcePosition& position,
                                  uint32_t nMarker);
// Takes the program-counter markers off every file of the compile and the listings, but the
// document given.
void ClearProgramCounterMarkers(const CDocumentWithText* pKept = nullptr);

CVeltraView* GetFirstVeltraView(wxDocument* pDocument);
wxView* GetFirstView(wxDocument* pDocument);
CVeltraView* GetActiveVeltraView();
CShellDocument* GetActiveVeltraDocument();
void ActivateViewFrame(wxView* pView);
void ActivateDocument(wxDocument* pDocument);

// The document of the current (last compiled) program.
void SetCurrentProgramDocument(CShellDocument* pDocument);
CShellDocument* GetCurrentProgramDocument();
void OnProgramDocumentClosed(CShellDocument* pDocument);

// The compiler finds the editor's open sources through this (registered at start-up).
void InstallSourceDocumentHost();
