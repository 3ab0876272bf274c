// What a row of the text view paints: the margin with its text, the gap, the marker column with
// its icon, and the text in colour spans with the selection, tabs expanded and blanks shown as the
// setting asks, as a list of fills, texts and an icon that the window or the printout draws.
#include "editor/text_view_model.h"

#include "core/colour_scanner.h"
#include "core/text_encoding.h"

#include <algorithm>

uint32_t GetColourOfIndex(uint32_t nIndex) {
    uint32_t nColour = GetPaletteColor(int(nIndex));
    // An editor colour of -1 follows the desktop's text colour.
    if (nIndex < 8 && nColour == 0xFFFFFFFFu)
        return GetSystemColour(sysWindowText);
    return nColour;
}

// ---- colours ----

void TextViewModel::GetLineColours(int nLine, int64_t& nBack, int64_t& nText, bool& bHasBack) const {
    struct Rule {
        uint32_t nBit;
        int nBack;
        int nText;
    };
    static const Rule aRules[] = {
        {0x20000000, 16, 15},
        {0x40000000, 25, 15},
        {0x80000000, 30, 15},
        {0x40000, 32, 19},
    };
    uint32_t nMarkers = GetLineMarkers(nLine);
    for (const Rule& rule : aRules) {
        if (nMarkers & rule.nBit) {
            nBack = GetColourOfIndex(uint32_t(rule.nBack));
            nText = GetColourOfIndex(uint32_t(rule.nText));
            bHasBack = true;
            return;
        }
    }
    nBack = -1;
    nText = -1;
    bHasBack = false;
}

uint32_t TextViewModel::GetSelectionBackColour() const {
    return GetColourOfIndex(bHasFocus || bKeepSelectionVisible ? 11 : 12);
}

uint32_t TextViewModel::GetSelectionTextColour() const {
    return GetColourOfIndex(bHasFocus ? 13 : 14);
}

void TextViewModel::SetShowWhitespace(bool bOn) {
    if ((bShowWhitespace != 0) == bOn)
        return;
    bShowWhitespace = bOn ? 1 : 0;
    m_pHost->InvalidateAll();
}

// ---- painting ----

void TextViewModel::BuildRow(int nLine, std::vector<RowPaintOp>& ops) {
    ops.clear();
    const int cw = GetCharWidth();
    const int nMargin = GetMarginWidth();
    const int nGap = GetTextGap();
    const int nMarkerLeft = nMargin + nGap;
    const int nTextLeft = nMarkerLeft + cw;
    const int nRight = nPrintRowWidth > 0 ? nPrintRowWidth : m_nClientWidth;
    auto Fill = [&](int x0, int x1, uint32_t nColour) {
        if (x1 > x0)
            ops.push_back(RowPaintOp{RowPaintOp::Fill, x0, x1 - x0, nColour, 0, {}, -1});
    };

    // The margin.
    Fill(0, nMargin, GetColourOfIndex(8));
    std::string strMargin;
    uint32_t nMarginColour = 0;
    if (nLine >= 0 && nMargin > 0 && GetMarginText(nLine, strMargin, nMarginColour)) {
        strMargin = strMargin.substr(0, size_t(nMargin / cw + 1));
        ops.push_back(
            RowPaintOp{RowPaintOp::Text, 0, nMargin, GetColourOfIndex(8), nMarginColour, strMargin, -1});
    }
    // The gap and the marker column.
    Fill(nMargin, nMarkerLeft, GetColourOfIndex(8));
    Fill(nMarkerLeft, nTextLeft, GetColourOfIndex(10));
    if (nLine >= 0) {
        int nIcon = GetMarkerIconIndex(GetLineMarkers(nLine));
        if (nIcon >= 0)
            // The 16-pixel icon ends at the marker cell's right edge, reaching into the gap, so
            // the text drawn after it never covers it.
            ops.push_back(
                RowPaintOp{RowPaintOp::Icon, std::max(nMargin + 1, nTextLeft - 16), 16, 0, 0, {}, nIcon});
    }

    // The text.
    if (nLine < 0) {
        Fill(nTextLeft, nRight, GetColourOfIndex(9));
        return;
    }
    int64_t nBack = -1, nText = -1;
    bool bHasBack = false;
    // Paper shows what the document holds in its syntax colours: no selection and no line
    // highlight, whose text colours are made for their own backgrounds.
    const bool bPrinting = nPrintRowWidth > 0;
    if (!bPrinting)
        GetLineColours(nLine, nBack, nText, bHasBack);
    const uint32_t nLineBack = nBack < 0 ? GetColourOfIndex(9) : uint32_t(nBack);
    const uint32_t nRestBack = bHasBack ? uint32_t(nBack) : GetColourOfIndex(8);
    const std::string strText = GetLineText(nLine);
    const int nLength = int(strText.size());
    LexerState state;
    GetLexerStateBefore(nLine - 1, state);
    static const uint32_t aKnown[] = {0, 1, 2, 4, 8, 10, 16, 64};
    if (std::find(std::begin(aKnown), std::end(aKnown), state.nFlags) == std::end(aKnown))
        state = LexerState{};
    FillColourSpans(nLine, state, spans);
    RefreshPaintSelection();
    const bool bShowSel = !bPrinting && SelectionKeptVisible();

    if (nLength == 0) {
        int x = nTextLeft;
        if (bShowSel && IsInSelection(TextPosition{0, nLine})) {
            Fill(x, std::min(x + cw, nRight), GetSelectionBackColour());
            x += cw;
        }
        Fill(x, nRight, nRestBack);
        return;
    }
    int x = nTextLeft - cw * nLeftColumn;
    if (spans.nCount <= 0)
        spans.Reset(0);
    int nPrevEnd = 0;
    for (int i = 1; i <= spans.nCount && nPrevEnd < nLength; ++i) {
        int nEnd = i == spans.nCount ? nLength : std::clamp(int(spans.At(i).nStartColumn), nPrevEnd, nLength);
        if (nEnd > nPrevEnd) {
            uint32_t nFore = nText >= 0 ? uint32_t(nText) : GetColourOfIndex(spans.At(i - 1).nColourIndex);
            DrawTextSegment(ops, x, nRight, strText.data() + nPrevEnd, nEnd - nPrevEnd, nPrevEnd, nLine,
                            nLineBack, nFore);
        }
        nPrevEnd = nEnd;
    }
    int xRest = std::max(nTextLeft, x);
    if (bShowSel && IsInSelection(TextPosition{nLength, nLine})) {
        Fill(xRest, std::min(xRest + cw, nRight), GetSelectionBackColour());
        xRest += cw;
    }
    Fill(xRest, nRight, nRestBack);
}

void TextViewModel::DrawTextSegment(std::vector<RowPaintOp>& ops, int& x, int nRight, const char* pszText,
                                    int nCount, int nStartIndex, int nLine, uint32_t nBack, uint32_t nFore) {
    if (nPrintRowWidth > 0 || !SelectionKeptVisible()) {
        PlainSegment(ops, x, nRight, pszText, nCount, nStartIndex, nLine, nBack, nFore);
        return;
    }
    const TextPosition& s = m_paintSelStart;
    const TextPosition& e = m_paintSelEnd;
    int a = nLine > s.nLine ? 0 : nLine == s.nLine ? std::clamp(s.nColumn - nStartIndex, 0, nCount) : nCount;
    int b = nLine < e.nLine ? nCount : nLine == e.nLine ? std::clamp(e.nColumn - nStartIndex, 0, nCount) : 0;
    if (s == e || b <= a) {
        PlainSegment(ops, x, nRight, pszText, nCount, nStartIndex, nLine, nBack, nFore);
        return;
    }
    PlainSegment(ops, x, nRight, pszText, a, nStartIndex, nLine, nBack, nFore);
    PlainSegment(ops, x, nRight, pszText + a, b - a, nStartIndex + a, nLine, GetSelectionBackColour(),
                 GetSelectionTextColour());
    PlainSegment(ops, x, nRight, pszText + b, nCount - b, nStartIndex + b, nLine, nBack, nFore);
}

void TextViewModel::PlainSegment(std::vector<RowPaintOp>& ops, int& x, int nRight, const char* pszText,
                                 int nCount, int nStartIndex, int nLine, uint32_t nBack, uint32_t nFore) {
    if (nCount <= 0)
        return;
    const int cw = GetCharWidth();
    const int nTab = GetTabWidth();
    const int nTextLeft = GetTextLeft();
    int nColumn = CharToColumn(nLine, nStartIndex);
    // The document's encoding decides how bytes read: a character of a UTF-8 text takes one cell
    // whatever its bytes; an 8-bit text's bytes, and a stray byte of a UTF-8 one, show as Latin-1.
    const bool bEightBit = m_pDocument && m_pDocument->bEightBit;
    const std::string_view segment(pszText, size_t(nCount));
    std::string strOut;
    int nCells = 0;
    for (int i = 0; i < nCount; ++i) {
        const unsigned char c = (unsigned char)pszText[i];
        if (c == '\t') {
            int nBlanks = nTab - nColumn % nTab;
            if (bShowWhitespace) {
                strOut += "\xC2\xBB";
                strOut.append(size_t(nBlanks - 1), ' ');
            } else {
                strOut.append(size_t(nBlanks), ' ');
            }
            nColumn += nBlanks;
            nCells += nBlanks;
        } else if (c == ' ') {
            strOut += bShowWhitespace ? "\xE2\x80\xA2" : " ";
            ++nColumn;
            ++nCells;
        } else if (c < 0x80) {
            strOut += char(c);
            ++nColumn;
            ++nCells;
        } else if (int nBytes = CharLengthAt(segment, i, bEightBit); nBytes > 1) {
            strOut.append(pszText + i, size_t(nBytes));
            i += nBytes - 1;
            ++nColumn;
            ++nCells;
        } else {
            strOut += char(0xC0 | (c >> 6));
            strOut += char(0x80 | (c & 0x3F));
            ++nColumn;
            ++nCells;
        }
    }
    const int nWidth = nCells * cw;
    if (x < nRight && x + nWidth > nTextLeft)
        ops.push_back(
            RowPaintOp{RowPaintOp::Text, x, nRight - nTextLeft, nBack, nFore, strOut, -1, nTextLeft, nCells});
    x += nWidth;
}
