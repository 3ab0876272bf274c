// The text view's printout on a bitmap standing in for the printer: 120 lines on pages of 50 print
// three pages with their footers, a fourth page is refused, a preview that jumps to the last page
// first still starts it at line 100, and the printed page is saved as a picture.
#include "core/veltra_doc.h"
#include "editor/wx/text_printout.h"
#include "editor/wx/text_view.h"
#include "wx_test_app.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <filesystem>

namespace {

class TextPrintoutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(StartWx()) << "no display: run under xvfb-run";
        document.DeleteContents();
        for (int n = 0; n < 120; ++n)
            document.AddLine(g_posNone, 0,
                             n % 10 == 9 ? "" : ("int line" + std::to_string(n + 1) + ";").c_str());
        document.SetPathName("/tmp/printed.c", false);
        pFrame = new wxFrame(nullptr, wxID_ANY, "Veltra print", wxDefaultPosition, wxSize(600, 400));
        pView = CreateSourceTextView(pFrame, &document);
        auto* pSizer = new wxBoxSizer(wxVERTICAL);
        pSizer->Add(pView, 1, wxEXPAND);
        pFrame->SetSizer(pSizer);
        pFrame->Show();
        PumpEvents();
    }
    void TearDown() override {
        pFrame->Destroy();
        PumpEvents();
    }

    // A page of 96 dots per inch (the default margins take 96 pixels off each side) whose body
    // holds exactly 50 lines of the view font.
    wxSize PageFor50Lines(wxDC& dc) {
        dc.SetFont(pView->GetFont());
        wxCoord w = 0, h = 0, descent = 0, leading = 0;
        dc.GetTextExtent("M", &w, &h, &descent, &leading);
        const int nLine = int(h + leading);
        return wxSize(816, 50 * nLine + 2 * (nLine * 7 / 4) + 2 * 96);
    }

    CVeltraDoc document;
    wxFrame* pFrame = nullptr;
    CEditTextView* pView = nullptr;
};

} // namespace

TEST_F(TextPrintoutTest, PrintsThreePagesOfFiftyLinesWithTheirFooters) {
    wxBitmap probe(10, 10, 24);
    wxMemoryDC probeDC(probe);
    const wxSize page = PageFor50Lines(probeDC);
    probeDC.SelectObject(wxNullBitmap);

    wxBitmap bitmap(page.x, page.y, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    CTextPrintout printout(*pView);
    printout.SetPPIScreen(96, 96);
    printout.SetPPIPrinter(96, 96);
    printout.SetPageSizePixels(page.x, page.y);
    printout.SetDC(&dc);
    printout.OnPreparePrinting();
    int nMin = 0, nMax = 0, nFrom = 0, nTo = 0;
    printout.GetPageInfo(&nMin, &nMax, &nFrom, &nTo);
    EXPECT_EQ(1, nMin);
    EXPECT_EQ(3, nMax);
    printout.OnBeginPrinting();

    struct Row {
        int nPage;
        const char* pszFooter;
        int nNextStart; // the page after it starts here (-1: no page after)
    };
    const Row rows[] = {{1, "Page 1 of 3", 50}, {2, "Page 2 of 3", 100}, {3, "Page 3 of 3", -1}};
    for (const Row& row : rows) {
        ASSERT_TRUE(printout.HasPage(row.nPage)) << row.nPage;
        dc.Clear();
        ASSERT_TRUE(printout.OnPrintPage(row.nPage)) << row.nPage;
        EXPECT_EQ(row.pszFooter, printout.GetLastFooter());
        EXPECT_EQ("File: /tmp/printed.c", printout.GetLastHeader());
        const std::vector<int>& starts = printout.GetPagination().GetPageStarts();
        if (row.nNextStart >= 0) {
            ASSERT_EQ(size_t(row.nPage + 1), starts.size()) << row.nPage;
            EXPECT_EQ(row.nNextStart, starts.back()) << row.nPage;
        } else {
            EXPECT_EQ(size_t(row.nPage), starts.size()) << "no page after the last one";
        }
        if (row.nPage == 1) {
            std::filesystem::create_directories("test-output/TextPrintout");
            dc.SelectObject(wxNullBitmap);
            bitmap.SaveFile("test-output/TextPrintout/printed_page_1.png", wxBITMAP_TYPE_PNG);
            dc.SelectObject(bitmap);
        }
    }
    EXPECT_FALSE(printout.HasPage(4)) << "a fourth page stops the job";
    printout.OnEndPrinting();
    EXPECT_TRUE(printout.GetPagination().GetPageStarts().empty());

    // A preview that shows the last page first lays out the two before it.
    printout.OnBeginPrinting();
    dc.Clear();
    ASSERT_TRUE(printout.OnPrintPage(3));
    EXPECT_EQ("Page 3 of 3", printout.GetLastFooter());
    EXPECT_EQ((std::vector<int>{0, 50, 100}), printout.GetPagination().GetPageStarts());
    printout.OnEndPrinting();
    dc.SelectObject(wxNullBitmap);
    // The view drew on the printer and measures itself on the screen again.
    EXPECT_GT(pView->Model().GetLineHeight(), 0);
}
