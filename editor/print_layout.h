// The arithmetic of printing a text view and of its font: page set-up values and their store
// ("TextView::PageSetup", margins in thousandths of an inch), margins and font sizes in device
// pixels, the split of a page into header, body and footer, and the page starts of a print job,
// which are known one page after another. The wx printout draws with these numbers.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CDocumentWithText;

extern const char kPageSetupSection[]; // "TextView::PageSetup"

struct PageSetupValues {
    int32_t nLeftMargin = 1000; // thousandths of an inch
    int32_t nRightMargin = 1000;
    int32_t nTopMargin = 1000;
    int32_t nBottomMargin = 1000;
    int32_t nOrientation = 1; // 1 portrait, 2 landscape
    bool IsPortrait() const { return nOrientation == 1; }
};
PageSetupValues LoadPageSetup();
void SavePageSetup(const PageSetupValues& values);

// a × b ÷ c rounded to the nearest (halves away from zero); -1 when c is 0.
int MulDiv(int a, int b, int c);
// Thousandths of an inch in device pixels (× pixels per inch ÷ 1000).
int MarginToPixels(int nThousandths, int nPixelsPerInch);
// The font height of a point size: −(points × pixels per inch ÷ 72).
int FontHeightForPoints(int nPoints, int nPixelsPerInch);
// A screen font dimension on the printer.
int ScaleToPrinter(int nScreenValue, int nPrinterPixelsPerInch, int nScreenPixelsPerInch);

// The view font as the settings describe it ("FontName", "FontSize"): normal weight, upright,
// character set 0, the face name cut to the 31 characters its field holds.
struct FontDescription {
    int nHeight = 0; // negative: the character height in pixels
    int nWidth = 0;  // 0: the face's own
    int nWeight = 400;
    bool bItalic = false;
    int nCharSet = 0;
    std::string strFaceName;
};
FontDescription MakeViewFontDescription(const std::string& strFontName, int nFontSize,
                                        int nScreenPixelsPerInchY);
// The printer font of a print job: height by the vertical, width by the horizontal ratio of the
// printer's pixels per inch to the screen's.
FontDescription ScaleFontToPrinter(const FontDescription& screenFont, int nPrinterPixelsPerInchX,
                                   int nPrinterPixelsPerInchY, int nScreenPixelsPerInchX,
                                   int nScreenPixelsPerInchY);

struct PrintRect {
    int nLeft = 0;
    int nTop = 0;
    int nRight = 0;
    int nBottom = 0;
    int Width() const { return nRight - nLeft; }
    int Height() const { return nBottom - nTop; }
    bool operator==(const PrintRect& o) const {
        return nLeft == o.nLeft && nTop == o.nTop && nRight == o.nRight && nBottom == o.nBottom;
    }
};

struct PageLayout {
    PrintRect page;   // the drawing rectangle less the margins
    PrintRect header; // the top of the page, 7/4 line high
    PrintRect footer; // the bottom line of the page
    PrintRect body;   // the page less a header height at the top and at the bottom
    int nLineHeight = 0;
    int nLinesPerPage = 1; // never less than one: a tiny body still prints a line a page
    int nPageCount = 0;
};
// nLineHeight is the printer font's character height plus its external leading.
PageLayout LayoutPage(const PrintRect& drawRect, const PageSetupValues& setup, int nPixelsPerInchX,
                      int nPixelsPerInchY, int nLineHeight, int nLineCount);

// "File: %s" and "Page %d of %d".
std::string FormatPageHeader(const std::string& strPath);
std::string FormatPageFooter(unsigned nPage, unsigned nPageCount);

// Prints one page's rows from nFirstLine: fnDrawLine (line, row rectangle) for every line with
// text whose whole row fits the body (an empty line keeps its row blank). Answers the line after
// the last one printed; past the last line nothing is printed and nFirstLine comes back.
int PrintPageRows(const PageLayout& layout, const CDocumentWithText& document, int nFirstLine,
                  const std::function<void(int nLine, const PrintRect& row)>& fnDrawLine);

// The page starts of one print job: page n starts at entry n − 1; the next page's start is
// known once a page was printed.
class CPrintPagination {
  public:
    // Page 1 starts at line 0.
    void BeginPrinting();
    void EndPrinting();
    // Whether the job goes on with the page: not once it is beyond the known page count (page 1
    // always prints).
    bool ContinuePrinting(unsigned nPage) const;
    // The first line of the page; pages not laid out yet are laid out first through fnLayout
    // (page, first line) → the line after that page.
    int GetPageStart(unsigned nPage, int nLineCount,
                     const std::function<int(unsigned nPage, int nFirstLine)>& fnLayout);
    // The page was printed up to nNextLine: when it was the last known page and lines remain,
    // nNextLine starts the next one.
    void PagePrinted(unsigned nPage, int nNextLine, int nLineCount);

    void SetPageCount(unsigned nCount) { nPageCount = nCount; }
    unsigned GetPageCount() const { return nPageCount; }
    const std::vector<int>& GetPageStarts() const { return pageStarts; }

  private:
    std::vector<int> pageStarts;
    unsigned nPageCount = 0;
};
