// The views of the window documents and the child frame that holds a view in its tab. Text views
// (sources, listings, information texts) show their document through the text window that the
// factory of app/wx/text_window_factory.h makes; the picture and web-page views draw themselves.
#pragma once
#include "app/command_table.h"

#include <cstdint>
#include <string>
#include <wx/docview.h>
#include <wx/panel.h>

class CDocumentWithText;
class CShellDocument;

// The palette entry of the source view's line numbers (the editor's normal-text colour).
constexpr uint32_t kLineNumberColour = 0;

// A view's window inside a notebook tab. Closing the tab closes the view the way the framework
// closes a child frame: the view (and with the last view its document) decides, then the tab goes.
class CChildFrame : public wxPanel, public wxDocChildFrameAnyBase {
  public:
    CChildFrame(wxWindow* pParent, wxDocument* pDocument, wxView* pView);
    ~CChildFrame() override;
    void SetContent(wxWindow* pContent);
    wxWindow* GetContent() const { return m_pContent; }
    // The view goes: its window goes at once, while the document it shows still exists.
    void DestroyContent();
    // False when the view or document refused (a save question answered Cancel).
    bool CloseChild(bool bForce);

  protected:
    bool TryBefore(wxEvent& event) override;

  private:
    wxWindow* m_pContent = nullptr;
};

class CVeltraView : public wxView, public ICommandTarget {
  public:
    ~CVeltraView() override;
    bool OnCreate(wxDocument* pDocument, long nFlags) override;
    void OnDraw(wxDC*) override {}
    void OnUpdate(wxView* pSender, wxObject* pHint) override;
    void OnChangeFilename() override;
    void OnActivateView(bool bActivate, wxView* pActivated, wxView* pDeactivated) override;

    CShellDocument* GetShellDocument() const;
    CDocumentWithText* GetTextDocument() const;
    CChildFrame* GetChildFrame() const;
    wxWindow* GetContentWindow() const;

    // The view's own operations.
    virtual int GetViewKind() const { return 3; } // source 2, listing 0, assembly 1, others 3
    virtual bool IsDocumentModified() const;
    // Pixels between the margin and the text (the breakpoint column).
    virtual int GetTextGap() const { return 0; }
    // Width of the line-number margin in characters.
    virtual int GetMarginWidth() const { return 0; }
    // The margin text of a line and its palette colour index; false for none.
    virtual bool GetMarginText(int nLine, std::string& strText, uint32_t& nColour) const;
    virtual bool QueryViewProperty() const { return false; }
    // Marks the line a stopped (0x80000000) or running (0x40000000) task runs next and brings it
    // in sight; line -1 only takes the marker off. Views without program code show none.
    virtual void ShowProgramCounterLine(int /*nLine*/, uint32_t /*nMarker*/) {}
    // The text window tells the view where the caret is (status panes 32881 and 32883).
    void OnCaretMoved(int nLine, int nColumn);
    // The text window took the focus.
    void OnViewFocused();

    bool OnCommand(int nID) override;
    bool OnUpdateCommand(CCmdUI& cmdUI) override;
    // The editor's commands and update questions, passed on to the text window.
    bool ForwardCommand(int nID);
    bool ForwardUpdate(CCmdUI& cmdUI);

  protected:
    CChildFrame* m_pChild = nullptr; // kept past the framework's reset of the frame pointer
    friend class CChildFrame;

    // The window inside the tab; null fails the view's creation.
    virtual wxWindow* CreateContent(wxWindow* pParent);
    // The command enabling table: -1 not decided here, else enabled (1) or disabled (0).
    virtual int CommandEnabling(int nID) const;
    // The view's column in that table.
    virtual int EnablingColumn() const { return 0; }

    wxDECLARE_DYNAMIC_CLASS(CVeltraView);
};

class CVeltraCodeView : public CVeltraView {
  public:
    int GetTextGap() const override { return 20; }
    int GetMarginWidth() const override { return 6; }
    bool GetMarginText(int nLine, std::string& strText, uint32_t& nColour) const override;
    void ShowProgramCounterLine(int nLine, uint32_t nMarker) override;
    // 32900 at the caret line: the line's breakpoint inserted or removed (the compiler's listing
    // sets none).
    bool OnCommand(int nID) override;

  protected:
    // The text window with the right-click menus and the breakpoint column's click.
    wxWindow* CreateContent(wxWindow* pParent) override;

  private:
    // Where the left button went down: in the breakpoint column or not, and on which line.
    bool m_bPressInGap = false;
    int m_nPressLine = -1;
    wxDECLARE_DYNAMIC_CLASS(CVeltraCodeView);
};

class CVeltraViewSourceFile : public CVeltraCodeView {
  public:
    int GetViewKind() const override { return 2; }
    int GetMarginWidth() const override;
    bool GetMarginText(int nLine, std::string& strText, uint32_t& nColour) const override;
    bool QueryViewProperty() const override { return true; }

  protected:
    int EnablingColumn() const override { return 1; }
    wxDECLARE_DYNAMIC_CLASS(CVeltraViewSourceFile);
};

class CVeltraViewListing : public CVeltraCodeView {
  public:
    int GetViewKind() const override { return 0; }

  protected:
    int EnablingColumn() const override { return 2; }
    wxDECLARE_DYNAMIC_CLASS(CVeltraViewListing);
};

class CVeltraViewAssembler : public CVeltraCodeView {
  public:
    int GetViewKind() const override { return 1; }

  protected:
    int EnablingColumn() const override { return 3; }
    wxDECLARE_DYNAMIC_CLASS(CVeltraViewAssembler);
};

class CVeltraViewTextInfo : public CVeltraView {
  public:
    int GetTextGap() const override;
    int GetMarginWidth() const override;
    bool GetMarginText(int nLine, std::string& strText, uint32_t& nColour) const override;
    int GetInfoKind() const;

  protected:
    int EnablingColumn() const override { return 4; }
    wxDECLARE_DYNAMIC_CLASS(CVeltraViewTextInfo);
};

// A PNG picture (the document's file) on white, at the top left.
class CPictureDocView : public CVeltraView {
  public:
    bool OnCommand(int nID) override;

  protected:
    wxWindow* CreateContent(wxWindow* pParent) override;
    int CommandEnabling(int nID) const override;
    wxDECLARE_DYNAMIC_CLASS(CPictureDocView);
};

// A web page: the document's path or URL in an HTML window.
class CWebPageView : public CVeltraView {
  public:
    void Navigate(const std::string& strUrl);

  protected:
    wxWindow* CreateContent(wxWindow* pParent) override;
    int CommandEnabling(int nID) const override;
    wxDECLARE_DYNAMIC_CLASS(CWebPageView);
};
