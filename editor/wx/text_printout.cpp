// The printout measures the printer font on the printer's device context and lets the view's own
// row builder lay out each line with it, so paper shows what the screen shows. Page n + 1 starts
// where page n ended; a preview that jumps ahead lays out the pages before first.
#include "editor/wx/text_printout.h"

#include "core/text_document.h"
#include "editor/wx/text_view.h"
#include "editor/wx/wx_text.h"
#include "platform/modal.h"
#include "platform/wx/show_at_once.h"

#include <wx/printdlg.h>

#include <cstdlib>

namespace {

// Millimetres (what the page set-up dialog speaks) and thousandths of an inch (what is stored).
int ToMillimetres(int nThousandths) {
    return MulDiv(nThousandths, 254, 10000);
}
int ToThousandths(int nMillimetres) {
    return MulDiv(nMillimetres, 10000, 254);
}
// A margin the user left alone keeps its stored value: millimetres are coarser than the store.
int MarginFromDialog(int nMillimetres, int nStored) {
    return nMillimetres == ToMillimetres(nStored) ? nStored : ToThousandths(nMillimetres);
}

} // namespace

wxPrintData& GetTextPrintData() {
    static wxPrintData s_data;
    return s_data;
}

CTextPrintout::CTextPrintout(CTextView& view) : wxPrintout("VELTRA"), m_view(view) {}

void CTextPrintout::MapPagePixels(wxDC& dc) {
    // The printer draws in its own pixels; the preview's bitmap is smaller: the page in printer
    // pixels is scaled onto whatever the device context is.
    int nWidth = 0, nHeight = 0, nDcWidth = 0, nDcHeight = 0;
    GetPageSizePixels(&nWidth, &nHeight);
    dc.GetSize(&nDcWidth, &nDcHeight);
    if (nWidth > 0 && nHeight > 0 && nDcWidth > 0 && nDcHeight > 0) {
        dc.SetDeviceOrigin(0, 0);
        dc.SetUserScale(double(nDcWidth) / nWidth, double(nDcHeight) / nHeight);
    }
}

PageLayout CTextPrintout::Layout(wxDC& dc) {
    wxCoord w = 0, h = 0, descent = 0, leading = 0;
    dc.GetTextExtent("M", &w, &h, &descent, &leading);
    int nPpiX = 0, nPpiY = 0;
    GetPPIPrinter(&nPpiX, &nPpiY);
    int nWidth = 0, nHeight = 0;
    GetPageSizePixels(&nWidth, &nHeight);
    const CDocumentWithText* pDocument = m_view.Model().GetDocument();
    return LayoutPage(PrintRect{0, 0, nWidth, nHeight}, m_setup, std::max(nPpiX, 1), std::max(nPpiY, 1),
                      int(h + leading), pDocument ? pDocument->GetLineCount() : 0);
}

void CTextPrintout::OnPreparePrinting() {
    // The page count is known before the first page, so the preview can offer every page.
    m_setup = LoadPageSetup();
    OnBeginPrinting();
    if (wxDC* pDC = GetDC()) {
        MapPagePixels(*pDC);
        pDC->SetFont(m_printerFont);
        m_pagination.SetPageCount(unsigned(Layout(*pDC).nPageCount));
    }
}

void CTextPrintout::OnBeginPrinting() {
    if (m_pagination.GetPageStarts().empty())
        m_pagination.BeginPrinting();
    if (m_printerFont.IsOk() || !m_view.m_font.IsOk())
        return;
    int nPrinterX = 0, nPrinterY = 0, nScreenX = 0, nScreenY = 0;
    GetPPIPrinter(&nPrinterX, &nPrinterY);
    GetPPIScreen(&nScreenX, &nScreenY);
    FontDescription screen;
    screen.nHeight = -std::max(m_view.m_font.GetPixelSize().y, 1);
    screen.strFaceName = m_view.m_font.GetFaceName().utf8_string();
    const FontDescription printer = ScaleFontToPrinter(screen, std::max(nPrinterX, 1), std::max(nPrinterY, 1),
                                                       std::max(nScreenX, 1), std::max(nScreenY, 1));
    m_printerFont = m_view.m_font;
    m_printerFont.SetPixelSize(wxSize(0, std::max(std::abs(printer.nHeight), 1)));
}

void CTextPrintout::OnEndPrinting() {
    m_pagination.EndPrinting();
    m_printerFont = wxFont();
}

bool CTextPrintout::HasPage(int nPage) {
    return nPage >= 1 && m_pagination.ContinuePrinting(unsigned(nPage));
}

void CTextPrintout::GetPageInfo(int* pnMinPage, int* pnMaxPage, int* pnSelFrom, int* pnSelTo) {
    const int nPages = std::max(int(m_pagination.GetPageCount()), 1);
    *pnMinPage = 1;
    *pnMaxPage = nPages;
    *pnSelFrom = 1;
    *pnSelTo = nPages;
}

void CTextPrintout::DrawRows(wxDC& dc, const PageLayout& layout, int nFirstLine, int& nNextLine) {
    TextViewModel& model = m_view.Model();
    std::vector<RowPaintOp> ops;
    const int nLeftColumn = model.nLeftColumn;
    model.nLeftColumn = 0; // paper shows every line from its first column, the whole width
    model.nPrintRowWidth =
        layout.body.Width() + model.GetMarginWidth() + model.GetTextGap() + 2 * model.GetCharWidth();
    dc.SetClippingRegion(layout.body.nLeft, layout.body.nTop, layout.body.Width(), layout.body.Height());
    nNextLine = PrintPageRows(layout, *model.GetDocument(), nFirstLine, [&](int nLine, const PrintRect& row) {
        model.BuildRow(nLine, ops);
        // The line's own text, from the body's left edge: the margin, the marker column and the
        // fills around the text stay paper white.
        for (const RowPaintOp& op : ops) {
            if (op.kind != RowPaintOp::Text || op.nClipLeft == 0)
                continue;
            dc.SetTextBackground(ToColour(op.nBack));
            dc.SetTextForeground(ToColour(op.nFore));
            dc.DrawText(FromUtf8OrLatin1(op.strText), row.nLeft + op.x - op.nClipLeft, row.nTop);
        }
    });
    dc.DestroyClippingRegion();
    model.nLeftColumn = nLeftColumn;
    model.nPrintRowWidth = 0;
}

bool CTextPrintout::OnPrintPage(int nPage) {
    wxDC* pDC = GetDC();
    CDocumentWithText* pDocument = m_view.Model().GetDocument();
    if (!pDC || !m_printerFont.IsOk() || !pDocument)
        return false; // a view without a font prints nothing
    wxDC& dc = *pDC;
    TextViewModel& model = m_view.Model();
    // The printer font stands in for the view font while the page is laid out.
    const wxFont viewFont = m_view.m_font;
    m_view.m_font = m_printerFont;
    m_view.m_pMeasureDC = &dc;
    model.ForgetFontMetrics();
    MapPagePixels(dc);
    dc.SetFont(m_printerFont);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const PageLayout layout = Layout(dc);
    m_pagination.SetPageCount(unsigned(layout.nPageCount));
    const int nLineCount = pDocument->GetLineCount();
    const int nFirst = m_pagination.GetPageStart(unsigned(nPage), nLineCount, [&](unsigned, int nFrom) {
        return PrintPageRows(layout, *pDocument, nFrom, [](int, const PrintRect&) {});
    });

    m_strLastHeader = FormatPageHeader(pDocument->GetPathName());
    m_strLastFooter = FormatPageFooter(unsigned(nPage), unsigned(layout.nPageCount));
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(FromUtf8OrLatin1(m_strLastHeader), layout.header.nLeft, layout.header.nTop);
    const wxString strFooter = FromUtf8OrLatin1(m_strLastFooter);
    const wxSize footer = dc.GetTextExtent(strFooter);
    dc.DrawText(strFooter, layout.footer.nLeft + (layout.footer.Width() - footer.x) / 2,
                layout.footer.nBottom - footer.y);

    int nNext = nFirst;
    DrawRows(dc, layout, nFirst, nNext);

    m_view.m_font = viewFont;
    m_view.m_pMeasureDC = nullptr;
    model.ForgetFontMetrics();
    m_pagination.PagePrinted(unsigned(nPage), nNext, nLineCount);
    return true;
}

// ---- the commands ----

void RunPageSetup(wxWindow* pParent) {
    const PageSetupValues stored = LoadPageSetup();
    wxPageSetupDialogData data(GetTextPrintData());
    data.GetPrintData().SetOrientation(stored.IsPortrait() ? wxPORTRAIT : wxLANDSCAPE);
    data.SetMarginTopLeft(wxPoint(ToMillimetres(stored.nLeftMargin), ToMillimetres(stored.nTopMargin)));
    data.SetMarginBottomRight(
        wxPoint(ToMillimetres(stored.nRightMargin), ToMillimetres(stored.nBottomMargin)));
    wxPageSetupDialog dialog(pParent, &data);
    if (platform::AskModalDialog(
            "Page Setup", [&dialog] { return dialog.ShowModal() == wxID_OK ? IDOK : IDCANCEL; }) != IDOK)
        return;
    const wxPageSetupDialogData& result = dialog.GetPageSetupDialogData();
    PageSetupValues values;
    values.nLeftMargin = MarginFromDialog(result.GetMarginTopLeft().x, stored.nLeftMargin);
    values.nTopMargin = MarginFromDialog(result.GetMarginTopLeft().y, stored.nTopMargin);
    values.nRightMargin = MarginFromDialog(result.GetMarginBottomRight().x, stored.nRightMargin);
    values.nBottomMargin = MarginFromDialog(result.GetMarginBottomRight().y, stored.nBottomMargin);
    values.nOrientation = result.GetPrintData().GetOrientation() == wxLANDSCAPE ? 2 : 1;
    GetTextPrintData() = result.GetPrintData();
    SavePageSetup(values);
}

void PrintTextView(CTextView& view) {
    GetTextPrintData().SetOrientation(LoadPageSetup().IsPortrait() ? wxPORTRAIT : wxLANDSCAPE);
    wxPrintDialogData data(GetTextPrintData());
    wxPrinter printer(&data);
    CTextPrintout printout(view);
    platform::AskModalDialog("Print",
                             [&] { return printer.Print(&view, &printout, true) ? IDOK : IDCANCEL; });
}

void PreviewTextView(CTextView& view) {
    GetTextPrintData().SetOrientation(LoadPageSetup().IsPortrait() ? wxPORTRAIT : wxLANDSCAPE);
    auto* pPreview =
        new wxPrintPreview(new CTextPrintout(view), new CTextPrintout(view), &GetTextPrintData());
    if (!pPreview->IsOk()) {
        delete pPreview;
        return;
    }
    auto* pFrame = new wxPreviewFrame(pPreview, wxGetTopLevelParent(&view), "Print Preview",
                                      wxDefaultPosition, wxSize(800, 700));
    ShowWithoutWaitingForDecorations(*pFrame);
    pFrame->Initialize();
    pFrame->CentreOnParent();
    pFrame->Show();
    if (view.m_pPreviewFrame)
        view.m_pPreviewFrame->Destroy();
    view.m_pPreviewFrame = pFrame;
}
