// Printing arithmetic: margins and font sizes in device pixels, the page split, pagination with
// its page footers, the stop after the last page, preview jumps, and the page set-up store.
#include "editor/print_layout.h"
#include "editor_test_support.h"

namespace {

// Checks the print arithmetic on plain numbers and in-memory documents, with no printer involved.
// LayoutPage turns paper size, margins, resolution and line height into rectangles and a line
// count per page; PrintPageRows walks one page from a first line and returns the first line of the
// next. CPrintPagination stores those returned lines as page starts, either as pages are printed
// or by calling a layout function for pages it has not met yet. The page set-up values that feed
// the layout are finally saved and read back across a restart.
std::unique_ptr<CDocumentTextFile> MakeLines(int nCount, const std::string& strText = "line") {
    auto pDocument = std::make_unique<CDocumentTextFile>();
    pDocument->DeleteContents();
    for (int i = 0; i < nCount; ++i)
        pDocument->AddLine(g_posNone, 0, strText.c_str());
    return pDocument;
}

} // namespace

TEST(PrintLayout, DevicePixelsOfMarginsAndFonts) {
    struct Row {
        int nValue;
        int nPixelsPerInch;
        int nMargin;
        int nFontHeight;
    };
    // Margins are thousandths of an inch and are cut down, not rounded: 10 * 96 / 1000 is 0.96 and
    // gives 0. Font heights are points * dpi / 72, made negative: 10 * 96 / 72 is 13.3 and gives
    // -13.
    const Row rows[] = {
        {1000, 600, 600, -8333}, // a 1000-point font only to check the rounding
        {10, 96, 0, -13},        // font size 10 on a 96 dpi screen
        {500, 300, 150, -2083},
        {12, 72, 0, -12},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(MarginToPixels(row.nValue, row.nPixelsPerInch), row.nMargin) << row.nValue;
        EXPECT_EQ(FontHeightForPoints(row.nValue, row.nPixelsPerInch), row.nFontHeight) << row.nValue;
    }
    // -13 * 600 / 96 is -81.25.
    EXPECT_EQ(ScaleToPrinter(-13, 600, 96), -81);
    // Halves round away from zero on both sides, 3.5 to 4 and -3.5 to -4, and a zero divisor
    // yields -1 instead of a division fault.
    EXPECT_EQ(MulDiv(7, 1, 2), 4);
    EXPECT_EQ(MulDiv(-7, 1, 2), -4);
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

TEST(PrintLayout, ViewFontFromTheSettingsAndOnThePrinter) {
    const FontDescription font = MakeViewFontDescription("Courier New", 10, 96);
    EXPECT_EQ(font.nHeight, -13);
    EXPECT_EQ(font.nWeight, 400);
    EXPECT_FALSE(font.bItalic);
    EXPECT_EQ(font.strFaceName, "Courier New");
    // Face names are cut to 31 characters, which leaves room for the terminator in the
    // 32-character field of a Windows LOGFONT.
    EXPECT_EQ(MakeViewFontDescription(std::string(40, 'F'), 10, 96).strFaceName, std::string(31, 'F'));

    FontDescription screen = font;
    screen.nWidth = 8;
    // Width and height scale with their own resolutions: 8 * 300 / 96 is 25 across, -13 * 600 / 96
    // is -81 down. A printer with unequal resolutions would distort the text if one factor served
    // both.
    const FontDescription printer = ScaleFontToPrinter(screen, 300, 600, 96, 96);
    EXPECT_EQ(printer.nHeight, -81);
    EXPECT_EQ(printer.nWidth, 25);
    EXPECT_EQ(printer.strFaceName, "Courier New");
}

TEST(PrintLayout, MarginsHeaderFooterAndBody) {
    const PrintRect paper{0, 0, 5100, 6600}; // 8.5 x 11 inches at 600 dpi
    const PageLayout layout = LayoutPage(paper, PageSetupValues{}, 600, 600, 40, 120);
    EXPECT_EQ(layout.page, (PrintRect{600, 600, 4500, 6000})) << "1000 each takes 600 px off each side";
    EXPECT_EQ(layout.header, (PrintRect{600, 600, 4500, 670}));
    EXPECT_EQ(layout.footer, (PrintRect{600, 5960, 4500, 6000}));
    // The header height is 1.75 line heights, 70 for a 40-pixel line, and the body gives up that
    // much at both ends although the footer itself is only 40 high. 5260 / 40 is 131.5, so 131
    // whole lines fit.
    EXPECT_EQ(layout.body, (PrintRect{600, 670, 4500, 5930}));
    EXPECT_EQ(layout.nLinesPerPage, 131);
    EXPECT_EQ(layout.nPageCount, 1);

    // A body smaller than a line still prints one line a page.
    const PageLayout tiny = LayoutPage(PrintRect{0, 0, 1300, 1300}, PageSetupValues{}, 600, 600, 40, 3);
    // The margins leave 100 pixels and the two 70-pixel strips need 140, so nothing remains for
    // the body. With zero lines a page, printing could not advance through the text.
    EXPECT_EQ(tiny.nLinesPerPage, 1);
    EXPECT_EQ(tiny.nPageCount, 3);
}

TEST(PrintLayout, PrintsAllPagesWithTheirFootersAndStopsAfterTheLast) {
    auto pDocument = MakeLines(120);
    // 1070 px less a 35 px header height at each end leaves 50 lines of 20 px.
    const PageLayout layout = LayoutPage(PrintRect{0, 0, 1000, 1070}, PageSetupValues{0, 0, 0, 0, 1}, 600,
                                         600, 20, pDocument->GetLineCount());
    ASSERT_EQ(layout.nLinesPerPage, 50);

    CPrintPagination pagination;
    pagination.BeginPrinting();
    pagination.SetPageCount(unsigned(layout.nPageCount));
    std::vector<std::string> footers;
    std::vector<int> firstLines;
    unsigned nPage = 1;
    // Each pass asks for permission, reads the page start, prints, then reports the next line.
    // PagePrinted must come last in the pass: it supplies the start of page 2 (50) and page 3
    // (100), and after page 3 the next line equals the line count, 120, which ends the job.
    for (; pagination.ContinuePrinting(nPage); ++nPage) {
        // No layout function is needed here because the preceding page has already been reported.
        const int nFirst = pagination.GetPageStart(nPage, pDocument->GetLineCount(), nullptr);
        int nDrawn = 0;
        const int nNext = PrintPageRows(layout, *pDocument, nFirst, [&](int, const PrintRect&) { ++nDrawn; });
        footers.push_back(FormatPageFooter(nPage, pagination.GetPageCount()));
        firstLines.push_back(nFirst);
        // Holds because no line of this document is empty; empty lines advance the count without
        // being drawn.
        EXPECT_EQ(nDrawn, nNext - nFirst);
        pagination.PagePrinted(nPage, nNext, pDocument->GetLineCount());
    }
    EXPECT_EQ(footers, (std::vector<std::string>{"Page 1 of 3", "Page 2 of 3", "Page 3 of 3"}));
    EXPECT_EQ(firstLines, (std::vector<int>{0, 50, 100}));
    EXPECT_EQ(nPage, 4u) << "the request for page 4 stops the job";
    EXPECT_TRUE(pagination.ContinuePrinting(1));
    pagination.EndPrinting();
    EXPECT_TRUE(pagination.GetPageStarts().empty());
    EXPECT_EQ(FormatPageHeader("/home/s/prog.c"), "File: /home/s/prog.c");
}

TEST(PrintLayout, EmptyLinesKeepTheirRowBlank) {
    CDocumentTextFile document;
    document.DeleteContents();
    for (const char* psz : {"a", "", "b"})
        document.AddLine(g_posNone, 0, psz);
    const PageLayout layout =
        LayoutPage(PrintRect{0, 0, 100, 1000}, PageSetupValues{0, 0, 0, 0, 1}, 100, 100, 10, 3);
    std::vector<std::pair<int, int>> drawn; // line, row top
    EXPECT_EQ(PrintPageRows(layout, document, 0,
                            [&](int n, const PrintRect& row) {
                                drawn.push_back({n, row.nTop});
                            }),
              3);
    EXPECT_EQ(drawn, (std::vector<std::pair<int, int>>{{0, 17}, {2, 37}}));
    EXPECT_EQ(PrintPageRows(layout, document, 3, nullptr), 3) << "past the last line nothing is printed";
}

TEST(PrintLayout, PreviewJumpLaysOutThePagesBeforeIt) {
    auto pDocument = MakeLines(120);
    const PageLayout layout =
        LayoutPage(PrintRect{0, 0, 1000, 1070}, PageSetupValues{0, 0, 0, 0, 1}, 600, 600, 20, 120);
    CPrintPagination pagination;
    pagination.BeginPrinting();
    std::vector<unsigned> laidOut;
    // Stands in for printing: a null draw function makes PrintPageRows only work out where the
    // next page starts, and the list records which pages were asked for.
    auto fnLayout = [&](unsigned nPage, int nFirst) {
        laidOut.push_back(nPage);
        return PrintPageRows(layout, *pDocument, nFirst, nullptr);
    };
    EXPECT_EQ(pagination.GetPageStart(3, 120, fnLayout), 100);
    EXPECT_EQ(laidOut, (std::vector<unsigned>{1, 2}));
    EXPECT_EQ(pagination.GetPageStart(2, 120, fnLayout), 50);
    EXPECT_EQ(laidOut.size(), 2u) << "known pages are not laid out again";
    EXPECT_EQ(pagination.GetPageStart(9, 120, fnLayout), 100) << "beyond the text: the last page";
}

class PageSetupTest : public EditorFixture {};

TEST_F(PageSetupTest, DefaultsAndStoredValues) {
    PageSetupValues values = LoadPageSetup();
    EXPECT_EQ(values.nLeftMargin, 1000);
    EXPECT_EQ(values.nBottomMargin, 1000);
    EXPECT_TRUE(values.IsPortrait());
    // The order is left, right, top, bottom, orientation. The four margins all differ, so two
    // swapped keys would show up.
    values = PageSetupValues{500, 750, 250, 125, 2};
    SavePageSetup(values);
    // Restarting between saving and loading makes the values come from the profile and not from
    // memory.
    Restart();
    EXPECT_EQ(GetProfileInt(kPageSetupSection, "RightMargin", 0), 750);
    EXPECT_EQ(GetProfileInt(kPageSetupSection, "PageOrientation", 0), 2);
    const PageSetupValues loaded = LoadPageSetup();
    EXPECT_EQ(loaded.nLeftMargin, 500);
    EXPECT_EQ(loaded.nTopMargin, 250);
    EXPECT_EQ(loaded.nBottomMargin, 125);
    EXPECT_FALSE(loaded.IsPortrait());
}
