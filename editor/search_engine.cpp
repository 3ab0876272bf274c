/*
 * Finds a literal text in a document and repeats the last dialog search. RepeatLastFind turns the
 * stored text and flags into a call of FindInDocument, which gives FindText the whole document as
 * its range. FindText walks the lines and leaves the columns to FindInLine and FindLastInLine;
 * without findMatchCase, the text and each line are upper-cased before they are compared. The
 * three globals form one state: the stored text and flags count only while g_bLastFindValid is
 * true.
 */
#include "editor/search_engine.h"

#include "core/message_box.h"
#include "core/text_document.h"
#include "editor/edit_target.h"

#include <cctype>

bool g_bLastFindValid = false;
int32_t g_nLastFindFlags = 0;
std::string g_strLastFindText;

void ResetLastFind() {
    g_bLastFindValid = false;
    g_nLastFindFlags = 0;
    g_strLastFindText.clear();
}

bool IsFindWordChar(char c) {
    // isalnum is undefined for negative values other than EOF, so a byte above 0x7F has to go
    // through unsigned char.
    unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_';
}

bool ContainsFindWordChar(const std::string& strText) {
    for (char c : strText)
        if (IsFindWordChar(c))
            return true;
    return false;
}

std::string UpperCaseText(const std::string& strText) {
    // The copy keeps the length of the text, so a column found in it is also the column in the
    // original line.
    std::string strUpper(strText);
    for (char& c : strUpper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return strUpper;
}

namespace {

bool IsWholeWordAt(const std::string& strLine, size_t nPos, size_t nLength) {
    // Only the two neighbours are tested, not the match itself. The start and the end of the line
    // count as word borders.
    if (nPos > 0 && IsFindWordChar(strLine[nPos - 1]))
        return false;
    size_t nAfter = nPos + nLength;
    return nAfter >= strLine.size() || !IsFindWordChar(strLine[nAfter]);
}

} // namespace

int FindInLine(const std::string& strLine, const std::string& strText, int nFrom, bool bWholeWord) {
    // find would report an empty text at every column, so it is refused here.
    if (strText.empty())
        return -1;
    if (nFrom < 0)
        nFrom = 0;
    size_t nPos = size_t(nFrom);
    while ((nPos = strLine.find(strText, nPos)) != std::string::npos) {
        if (!bWholeWord || IsWholeWordAt(strLine, nPos, strText.size()))
            return int(nPos);
        // Whole word "cat" in "concat cat": column 3 is rejected because of the 'n' before it, and
        // the search from column 4 finds column 7.
        ++nPos;
    }
    return -1;
}

int FindLastInLine(const std::string& strLine, const std::string& strText, int nLimit, bool bWholeWord) {
    int nLast = -1;
    // Each step goes on one column after the last hit, so overlapping occurrences count. For "a"
    // in "a-a-a" with limit 4 the hits are 0, 2 and 4, and the result is 2.
    for (int nPos = FindInLine(strLine, strText, 0, bWholeWord); nPos >= 0 && nPos < nLimit;
         nPos = FindInLine(strLine, strText, nPos + 1, bWholeWord))
        nLast = nPos;
    return nLast;
}

std::string FormatCannotFindMessage(const std::string& strText) {
    return "Cannot find string\"" + strText + "\"";
}

std::string SearchEngine::LineForSearch(int nLine, bool bMatchCase) const {
    std::string strLine = m_document.GetLineString(nLine);
    return bMatchCase ? strLine : UpperCaseText(strLine);
}

TextPosition SearchEngine::GetDocumentEnd() const {
    int nLast = m_document.GetLineCount() - 1;
    if (nLast < 0)
        return TextPosition{0, 0};
    // TextPosition takes the column first, then the line.
    return TextPosition{m_document.GetLineLength(nLast), nLast};
}

bool SearchEngine::FindText(const std::string& strTextIn, const TextPosition& startIn,
                            const TextPosition& rangeStartIn, const TextPosition& rangeEndIn, int32_t nFlags,
                            bool bWrap, TextPosition& found) const {
    if (strTextIn.empty())
        return false;
    TextPosition start = m_document.ClampPosition(startIn);
    const TextPosition rangeStart = m_document.ClampPosition(rangeStartIn);
    const TextPosition rangeEnd = m_document.ClampPosition(rangeEndIn);
    if (rangeStart == rangeEnd)
        return false;
    // A start before the range is moved to its beginning. A start on a line after the range is
    // left alone: the forward loop then runs over no line and goes straight to the wrap.
    if (start.nLine < rangeStart.nLine ||
        (start.nLine == rangeStart.nLine && start.nColumn < rangeStart.nColumn))
        start = rangeStart;

    const bool bMatchCase = (nFlags & findMatchCase) != 0;
    const std::string strText = bMatchCase ? strTextIn : UpperCaseText(strTextIn);
    // Whole word means nothing for a text of operator characters only.
    const bool bWholeWord = (nFlags & findWholeWord) != 0 && ContainsFindWordChar(strText);

    if ((nFlags & findUp) == 0) {
        int nLine = start.nLine;
        int nColumn = start.nColumn;
        for (;;) {
            for (; nLine <= rangeEnd.nLine; ++nLine, nColumn = 0) {
                int nPos = FindInLine(LineForSearch(nLine, bMatchCase), strText, nColumn, bWholeWord);
                // FindInLine returns the leftmost match, so if that one begins at or after the end
                // column of the last line, no other on the line can fit.
                if (nPos < 0 || (nLine == rangeEnd.nLine && nPos >= rangeEnd.nColumn))
                    continue;
                found = TextPosition{nPos, nLine};
                return true;
            }
            if (!bWrap)
                return false;
            // Clearing the flag allows one more pass and ends the loop after it. That pass covers
            // the whole range, including the part already searched.
            bWrap = false;
            nLine = rangeStart.nLine;
            nColumn = rangeStart.nColumn;
        }
    }

    // Backward: every occurrence that begins before the start, then the whole of each earlier
    // line; after line 0 once more from the end of the last line.
    int nLine = start.nLine;
    int nLimit = start.nColumn;
    for (;;) {
        for (; nLine >= 0; --nLine) {
            std::string strLine = LineForSearch(nLine, bMatchCase);
            // A negative limit stands for the whole line. Only the start line has a column limit;
            // the reset to -1 below frees the lines after it.
            if (nLimit < 0)
                nLimit = int(strLine.size());
            int nPos = FindLastInLine(strLine, strText, nLimit, bWholeWord);
            nLimit = -1;
            if (nPos >= 0) {
                found = TextPosition{nPos, nLine};
                return true;
            }
        }
        if (!bWrap)
            return false;
        bWrap = false;
        nLine = m_document.GetLineCount() - 1;
        nLimit = -1;
    }
}

bool SearchEngine::FindInDocument(const std::string& strText, const TextPosition& start, int32_t nFlags,
                                  bool bWrap, TextPosition& found) const {
    return FindText(strText, start, TextPosition{0, 0}, GetDocumentEnd(), nFlags, bWrap, found);
}

bool IsRepeatFindEnabled() {
    return g_bLastFindValid;
}

std::string GetRepeatFindMenuText() {
    return g_bLastFindValid ? "Find Next" : "Repeat";
}

bool RepeatLastFind(IEditTarget& target, bool bPrevious) {
    if (!g_bLastFindValid)
        return false;
    CDocumentTextFile* pDocument = target.GetTextDocument();
    if (!pDocument)
        return false;
    int32_t nFlags = g_nLastFindFlags;
    // The bit is toggled in a local copy, so the stored direction stays as it was: 0x1 becomes
    // 0x11, and 0x11 becomes 0x1.
    if (bPrevious)
        nFlags ^= findUp;
    TextPosition start = target.GetCaret();
    TextPosition selStart, selEnd;
    // Upwards the current match must not be found again: search before the selection.
    if ((nFlags & findUp) != 0 && target.GetSelection(selStart, selEnd))
        start = selStart;
    TextPosition found;
    if (!SearchEngine(*pDocument).FindInDocument(g_strLastFindText, start, nFlags, true, found)) {
        VeltraMessageBox(FormatCannotFindMessage(g_strLastFindText), MB_OK);
        return false;
    }
    // The match is as long as the stored text, with or without letter case.
    target.SelectRange(found, int(g_strLastFindText.size()));
    return true;
}
