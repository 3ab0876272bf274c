/*
 * Turns page set-up values and printer resolution into rectangles, font sizes and page starts, all
 * in device pixels and line numbers. LayoutPage fixes the lines per page, PrintPageRows walks that
 * many lines and returns the line where the following page begins, and CPrintPagination collects
 * such lines, so a page's start depends on the page before it. BeginPrinting comes first in a job
 * and resets the page count, so SetPageCount has to follow it before ContinuePrinting lets page 2
 * through.
 */
#include "editor/print_layout.h"

#include "core/profile_store.h"
#include "core/text_document.h"

#include <algorithm>
#include <cstdlib>

const char kPageSetupSection[] = "TextView::PageSetup";

PageSetupValues LoadPageSetup() {
    PageSetupValues values;
    // The defaults repeat the initialisers of PageSetupValues, and the key names must match those
    // in SavePageSetup, or a saved value reads back as its default.
    values.nLeftMargin = GetProfileInt(kPageSetupSection, "LeftMargin", 1000);
    values.nRightMargin = GetProfileInt(kPageSetupSection, "RightMargin", 1000);
    values.nTopMargin = GetProfileInt(kPageSetupSection, "TopMargin", 1000);
    values.nBottomMargin = GetProfileInt(kPageSetupSection, "BottomMargin", 1000);
    values.nOrientation = GetProfileInt(kPageSetupSection, "PageOrientation", 1);
    return values;
}

void SavePageSetup(const PageSetupValues& values) {
    // Lives until the function returns, so its scope spans all the writes below.
    CProfileBatch batch;
    WriteProfileInt(kPageSetupSection, "LeftMargin", values.nLeftMargin);
    WriteProfileInt(kPageSetupSection, "RightMargin", values.nRightMargin);
    WriteProfileInt(kPageSetupSection, "TopMargin", values.nTopMargin);
    WriteProfileInt(kPageSetupSection, "BottomMargin", values.nBottomMargin);
    WriteProfileInt(kPageSetupSection, "PageOrientation", values.nOrientation);
}

int MulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    // Widened before multiplying, because the product of two ints can exceed an int even when the
    // quotient fits.
    long long nProduct = static_cast<long long>(a) * b;
    long long nHalf = std::llabs(static_cast<long long>(c)) / 2;
    bool bNegative = (nProduct < 0) != (c < 0);
    // Rounding works on magnitudes and the sign is put back afterwards: -5 × 1 ÷ 2 gives (5 + 1) /
    // 2 = 3, hence -3.
    long long nResult = (std::llabs(nProduct) + nHalf) / std::llabs(static_cast<long long>(c));
    return int(bNegative ? -nResult : nResult);
}

int MarginToPixels(int nThousandths, int nPixelsPerInch) {
    // Truncates where MulDiv would round: 333 at 96 pixels per inch is 31.968 and gives 31.
    return int(static_cast<long long>(nThousandths) * nPixelsPerInch / 1000);
}

int FontHeightForPoints(int nPoints, int nPixelsPerInch) {
    // 10 points at 96 pixels per inch: 960 / 72 rounds to 13, so the height is -13.
    return -MulDiv(nPoints, nPixelsPerInch, 72);
}

int ScaleToPrinter(int nScreenValue, int nPrinterPixelsPerInch, int nScreenPixelsPerInch) {
    return MulDiv(nScreenValue, nPrinterPixelsPerInch, nScreenPixelsPerInch);
}

FontDescription MakeViewFontDescription(const std::string& strFontName, int nFontSize,
                                        int nScreenPixelsPerInchY) {
    FontDescription font;
    font.nHeight = FontHeightForPoints(nFontSize, nScreenPixelsPerInchY);
    font.strFaceName = strFontName.substr(0, 31);
    return font;
}

FontDescription ScaleFontToPrinter(const FontDescription& screenFont, int nPrinterPixelsPerInchX,
                                   int nPrinterPixelsPerInchY, int nScreenPixelsPerInchX,
                                   int nScreenPixelsPerInchY) {
    FontDescription font = screenFont;
    font.nHeight = ScaleToPrinter(screenFont.nHeight, nPrinterPixelsPerInchY, nScreenPixelsPerInchY);
    // A width of 0 stays 0 through the scaling, so the face's own width is kept on the printer.
    font.nWidth = ScaleToPrinter(screenFont.nWidth, nPrinterPixelsPerInchX, nScreenPixelsPerInchX);
    return font;
}

PageLayout LayoutPage(const PrintRect& drawRect, const PageSetupValues& setup, int nPixelsPerInchX,
                      int nPixelsPerInchY, int nLineHeight, int nLineCount) {
    PageLayout layout;
    // At least 1, since the height divides the body below.
    layout.nLineHeight = std::max(nLineHeight, 1);
    PrintRect& page = layout.page;
    page = drawRect;
    page.nLeft += MarginToPixels(setup.nLeftMargin, nPixelsPerInchX);
    page.nRight -= MarginToPixels(setup.nRightMargin, nPixelsPerInchX);
    page.nTop += MarginToPixels(setup.nTopMargin, nPixelsPerInchY);
    page.nBottom -= MarginToPixels(setup.nBottomMargin, nPixelsPerInchY);
    const int nHeaderHeight = layout.nLineHeight * 7 / 4;
    layout.header = PrintRect{page.nLeft, page.nTop, page.nRight, page.nTop + nHeaderHeight};
    layout.footer = PrintRect{page.nLeft, page.nBottom - layout.nLineHeight, page.nRight, page.nBottom};
    // The bottom gives up a header height too, which leaves about 3/4 of a line free above the
    // footer.
    layout.body = PrintRect{page.nLeft, page.nTop + nHeaderHeight, page.nRight, page.nBottom - nHeaderHeight};
    // A body too small for one line still takes one, so that every page makes progress.
    layout.nLinesPerPage = std::max(layout.body.Height() / layout.nLineHeight, 1);
    // Rounds up: 50 lines at 21 a page give (50 + 20) / 21 = 3 pages, and no lines give 0.
    layout.nPageCount = (std::max(nLineCount, 0) + layout.nLinesPerPage - 1) / layout.nLinesPerPage;
    return layout;
}

std::string FormatPageHeader(const std::string& strPath) {
    return "File: " + strPath;
}

std::string FormatPageFooter(unsigned nPage, unsigned nPageCount) {
    return "Page " + std::to_string(nPage) + " of " + std::to_string(nPageCount);
}

int PrintPageRows(const PageLayout& layout, const CDocumentWithText& document, int nFirstLine,
                  const std::function<void(int nLine, const PrintRect& row)>& fnDrawLine) {
    const int nLineCount = document.GetLineCount();
    if (nFirstLine >= nLineCount)
        return nFirstLine;
    int nLine = nFirstLine;
    for (int nRow = 0; nRow < layout.nLinesPerPage && nLine < nLineCount; ++nRow, ++nLine) {
        const int nTop = layout.body.nTop + nRow * layout.nLineHeight;
        const PrintRect row{layout.body.nLeft, nTop, layout.body.nRight, nTop + layout.nLineHeight};
        // An empty line still uses up its row. Without a callback nothing is drawn, yet the
        // returned line is the same.
        if (document.GetLineLength(nLine) > 0 && fnDrawLine)
            fnDrawLine(nLine, row);
    }
    return nLine;
}

void CPrintPagination::BeginPrinting() {
    pageStarts.assign(1, 0);
    nPageCount = 0;
}

void CPrintPagination::EndPrinting() {
    pageStarts.clear();
}

bool CPrintPagination::ContinuePrinting(unsigned nPage) const {
    return !(nPage > nPageCount && nPage > 1);
}

int CPrintPagination::GetPageStart(unsigned nPage, int nLineCount,
                                   const std::function<int(unsigned, int)>& fnLayout) {
    if (nPage == 0)
        return 0;
    // Restores the start of page 1 when no BeginPrinting preceded or EndPrinting has cleared the
    // list.
    if (pageStarts.empty())
        pageStarts.push_back(0);
    // A preview may jump ahead: lay out the pages before it first.
    while (pageStarts.size() < nPage && fnLayout) {
        // The number of known starts is also the number of the last known page, the one whose
        // layout yields the next start.
        const unsigned nKnown = unsigned(pageStarts.size());
        const int nNext = fnLayout(nKnown, pageStarts.back());
        // A start that does not advance would keep the loop running or repeat a page.
        if (nNext <= pageStarts.back() || nNext >= nLineCount)
            break; // nothing left to lay out
        pageStarts.push_back(nNext);
    }
    // A page past the end gets the last known start: with 40 lines at 21 a page, asking for page 3
    // returns 21.
    return nPage <= pageStarts.size() ? pageStarts[nPage - 1] : pageStarts.back();
}

void CPrintPagination::PagePrinted(unsigned nPage, int nNextLine, int nLineCount) {
    // Printing an earlier page again adds nothing, so the entries stay in step with the page
    // numbers.
    if (nPage == pageStarts.size() && nNextLine < nLineCount)
        pageStarts.push_back(nNextLine);
}
