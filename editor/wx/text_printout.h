// Printing a text view on wx's printing framework: pages of whole lines drawn as the screen draws
// them (colours, selection, whitespace marks) in the view font scaled to the printer, a header
// naming the file and a footer with the page number, inside the margins of "TextView::PageSetup".
// The same printout serves the print preview.
#pragma once
#include "editor/print_layout.h"

#include <wx/font.h>
#include <wx/print.h>

class CTextView;

class CTextPrintout : public wxPrintout {
  public:
    explicit CTextPrintout(CTextView& view);

    void OnPreparePrinting() override;
    void OnBeginPrinting() override;
    void OnEndPrinting() override;
    bool HasPage(int nPage) override;
    void GetPageInfo(int* pnMinPage, int* pnMaxPage, int* pnSelFrom, int* pnSelTo) override;
    bool OnPrintPage(int nPage) override;

    const CPrintPagination& GetPagination() const { return m_pagination; }
    // The header and footer texts of the last page printed.
    const std::string& GetLastHeader() const { return m_strLastHeader; }
    const std::string& GetLastFooter() const { return m_strLastFooter; }

  private:
    void MapPagePixels(wxDC& dc);
    // The page's layout on the printer's device context with the printer font selected.
    PageLayout Layout(wxDC& dc);
    void DrawRows(wxDC& dc, const PageLayout& layout, int nFirstLine, int& nNextLine);

    CTextView& m_view;
    wxFont m_printerFont; // from OnBeginPrinting to OnEndPrinting
    CPrintPagination m_pagination;
    PageSetupValues m_setup;
    std::string m_strLastHeader;
    std::string m_strLastFooter;
};

// 57605, 57607 and 57609 of a text view: the page set-up dialog (its values stored on OK), the
// print dialog and the print, and the preview window.
void RunPageSetup(wxWindow* pParent);
void PrintTextView(CTextView& view);
void PreviewTextView(CTextView& view);
// The print data of this run, its orientation from "PageOrientation".
wxPrintData& GetTextPrintData();
