// The caret, the anchor and the selection of the text view, and the caret movements of the keys:
// by character, word, line, page and document, extending the selection or not. Up and down keep a
// goal column; words are the characters the views call word characters.
#include "editor/text_view_model.h"

#include <algorithm>
#include <cctype>

namespace {

// Keeps three things in step: the caret, the anchor where an extended selection began, and the
// selection itself, which SetSelection stores with its start before its end. Most key movements
// change m_caret directly and finish in AfterCaretMove, which resets the goal column, scrolls,
// places the caret and rebuilds the selection from the anchor. Vertical movement has its own
// ending, since it must keep the goal column. Mouse code uses the smaller setters and the word
// selection helpers, which return where the caret belongs and leave moving it to the caller.
bool Before(const TextPosition& a, const TextPosition& b) {
    return a.nLine < b.nLine || (a.nLine == b.nLine && a.nColumn < b.nColumn);
}

} // namespace

// The cast matters: isspace is undefined for negative values, which bytes above 127 would give
// where char is signed.
bool IsBlankChar(char c) {
    return std::isspace((unsigned char)c) != 0;
}

// Works on single bytes and the current C locale; in the default locale a UTF-8 byte such as 0xC3
// is no word character and ends a word.
bool IsWordChar(char c) {
    return std::isalnum((unsigned char)c) != 0 || c == '_';
}

// ---- caret and selection ----

void TextViewModel::UpdateCaretPos() {
    // Clamped even when no caret can be placed, so a caret left behind by a changed text is
    // corrected before the early return.
    m_caret = ClampPosition(m_caret);
    if (!m_pHost->WindowExists() || !m_pDocument || !(bHasFocus || bDropCaret))
        return;
    int x = 0, y = 0;
    PositionToPoint(m_caret, x, y);
    m_pHost->PlaceCaret(x, y);
}

void TextViewModel::RefreshCaret() {
    // Passing the caret its own position skips the move and its notification, but still recomputes
    // the goal column.
    SetCaretPosition(m_caret);
    UpdateCaretPos();
}

void TextViewModel::SetCaretPosition(const TextPosition& pos) {
    if (pos != m_caret) {
        TextPosition old = m_caret;
        m_caret = ClampPosition(pos);
        // A step of one column to the right in the same line, such as 5 to 6, is not reported
        // through OnCaretMoved.
        bool bOneRight = m_caret.nLine == old.nLine && m_caret.nColumn == old.nColumn + 1;
        if (bHasFocus && !bOneRight)
            OnCaretMoved();
    }
    // Done even when the position is unchanged, so a later up or down starts from the column the
    // caret is in now.
    nGoalColumn = CharToColumn(m_caret.nLine, m_caret.nColumn);
    UpdateCaretPos();
}

// The lighter setter: unlike SetCaretPosition it leaves the goal column alone, does not place the
// caret on screen and reports the move without asking for the focus.
void TextViewModel::MoveCaretTo(const TextPosition& pos) {
    if (pos == m_caret)
        return;
    TextPosition old = m_caret;
    m_caret = ClampPosition(pos);
    if (!(m_caret.nLine == old.nLine && m_caret.nColumn == old.nColumn + 1))
        OnCaretMoved();
}

void TextViewModel::SetAnchor(const TextPosition& pos) {
    m_anchor = ClampPosition(pos);
}

void TextViewModel::GetSelection(TextPosition& start, TextPosition& end) const {
    start = m_selStart;
    end = m_selEnd;
    if (Before(end, start))
        std::swap(start, end);
}

void TextViewModel::SetSelection(const TextPosition& aIn, const TextPosition& bIn) {
    TextPosition a = ClampPosition(aIn), b = ClampPosition(bIn);
    if (Before(b, a))
        std::swap(a, b);
    // An unchanged selection costs no repaint, which matters while a drag sends many mouse moves.
    if (a == m_selStart && b == m_selEnd)
        return;
    if (a == m_selStart) {
        InvalidateLines(m_selEnd.nLine, b.nLine);
    } else if (b == m_selEnd) {
        InvalidateLines(m_selStart.nLine, a.nLine);
    } else {
        InvalidateLines(m_selStart.nLine, m_selEnd.nLine);
        InvalidateLines(a.nLine, b.nLine);
    }
    m_selStart = a;
    m_selEnd = b;
}

// Tests against the painted selection, refreshed first. The end is excluded: columns 3 to 7
// contain 3 and 6 but not 7, so an empty selection contains nothing.
bool TextViewModel::IsInSelection(const TextPosition& posIn) {
    RefreshPaintSelection();
    TextPosition p = ClampPosition(posIn);
    const TextPosition& s = m_paintSelStart;
    const TextPosition& e = m_paintSelEnd;
    if (s.nLine == e.nLine)
        return p.nLine == s.nLine && s.nColumn <= p.nColumn && p.nColumn < e.nColumn;
    if (p.nLine > s.nLine && p.nLine < e.nLine)
        return true;
    if (p.nLine == s.nLine)
        return p.nColumn >= s.nColumn;
    if (p.nLine == e.nLine)
        return p.nColumn < e.nColumn;
    return false;
}

// Drops the selection and puts caret and anchor on one spot, so a following Shift movement extends
// from there.
void TextViewModel::GoToPosition(const TextPosition& pos) {
    SetSelection(pos, pos);
    SetCaretPosition(pos);
    SetAnchor(pos);
    EnsureLineVisible(m_caret, false);
}

bool TextViewModel::SelectRange(const TextPosition& posIn, int nLength) {
    TextPosition pos = ClampPosition(posIn);
    MoveCaretTo(pos);
    // TextPosition takes the column first and the line second. The length counts characters in the
    // same line.
    m_caret = ClampPosition(TextPosition{m_caret.nColumn + nLength, m_caret.nLine});
    // The anchor goes to the end of the range along with the caret, so a later extending movement
    // starts from there.
    SetAnchor(m_caret);
    SetSelection(pos, m_caret);
    UpdateCaretPos();
    // The start is brought into view first and the end second; when both do not fit, the end wins.
    EnsureLineVisible(pos, false);
    EnsureLineVisible(m_caret, false);
    return true;
}

void TextViewModel::SelectAll() {
    int nLast = std::max(GetLineCount() - 1, 0);
    m_caret = ClampPosition(TextPosition{GetLineLength(nLast), nLast});
    SetSelection(TextPosition{0, 0}, m_caret);
    UpdateCaretPos();
}

void TextViewModel::InvalidateSelection() {
    if (m_selStart != m_selEnd)
        InvalidateLines(m_selStart.nLine, m_selEnd.nLine);
}

// ---- word boundaries ----

TextPosition TextViewModel::WordStart(const TextPosition& pos) const {
    const std::string s = GetLineText(pos.nLine);
    int i = std::min(pos.nColumn, int(s.size()));
    // Looks at the character before the position: in "foo bar" column 5 gives 4, and column 3,
    // just behind "foo", gives 0. With no word character before it the position stays.
    while (i > 0 && IsWordChar(s[size_t(i - 1)]))
        --i;
    return TextPosition{i, pos.nLine};
}

TextPosition TextViewModel::WordEnd(const TextPosition& pos) const {
    const std::string s = GetLineText(pos.nLine);
    int i = std::min(pos.nColumn, int(s.size()));
    // Looks at the character at the position: in "foo bar" column 5 gives 7, while column 3, on
    // the blank, stays 3.
    while (i < int(s.size()) && IsWordChar(s[size_t(i)]))
        ++i;
    return TextPosition{i, pos.nLine};
}

TextPosition TextViewModel::SelectFromAnchor(const TextPosition& mouse, bool bWords) {
    if (bWords)
        return SelectWordsFromAnchor(mouse);
    SetSelection(m_anchor, mouse);
    return mouse;
}

TextPosition TextViewModel::SelectWordsFromAnchor(const TextPosition& mouse) {
    // The anchor's word stays wholly selected in both directions. In "one two three" with the
    // anchor at 5, a mouse at 9 selects 4 to 13 with the caret at 13; a mouse at 1 selects 0 to 7
    // with the caret at 0.
    if (!Before(mouse, m_anchor)) {
        TextPosition caret = WordEnd(mouse);
        SetSelection(WordStart(m_anchor), caret);
        return caret;
    }
    TextPosition caret = WordStart(mouse);
    SetSelection(caret, WordEnd(m_anchor));
    return caret;
}

// ---- caret movements ----

void TextViewModel::AfterCaretMove(bool bExtend) {
    nGoalColumn = CharToColumn(m_caret.nLine, m_caret.nColumn);
    EnsureLineVisible(m_caret, false);
    UpdateCaretPos();
    OnCaretMoved();
    // The anchor moves before the selection is set: without extending both ends meet and the
    // selection is empty, otherwise it spans from the old anchor.
    if (!bExtend)
        m_anchor = m_caret;
    SetSelection(m_anchor, m_caret);
}

void TextViewModel::MoveLeft(bool bExtend) {
    // A plain left with a selection just collapses it to its start, without a further step.
    if (HasSelection() && !bExtend) {
        m_caret = m_selStart;
    } else if (m_caret.nColumn == 0) {
        if (m_caret.nLine > 0)
            m_caret = TextPosition{GetLineLength(m_caret.nLine - 1), m_caret.nLine - 1};
    } else {
        // The document steps by whole characters, so the caret does not stop inside a multi-byte
        // one.
        m_caret.nColumn = m_pDocument->PrevCharIndex(m_caret.nLine, m_caret.nColumn);
    }
    AfterCaretMove(bExtend);
}

void TextViewModel::MoveRight(bool bExtend) {
    if (HasSelection() && !bExtend) {
        m_caret = m_selEnd;
    } else if (m_caret.nColumn >= GetLineLength(m_caret.nLine)) {
        if (m_caret.nLine + 1 < GetLineCount())
            m_caret = TextPosition{0, m_caret.nLine + 1};
    } else {
        m_caret.nColumn = m_pDocument->NextCharIndex(m_caret.nLine, m_caret.nColumn);
    }
    AfterCaretMove(bExtend);
}

void TextViewModel::MoveWordLeft(bool bExtend) {
    if (HasSelection() && !bExtend) {
        MoveLeft(false);
        return;
    }
    if (m_caret.nColumn == 0) {
        if (m_caret.nLine == 0)
            return;
        // From column 0 the search goes on at the end of the previous line, so one key press
        // reaches that line's last word.
        m_caret = TextPosition{GetLineLength(m_caret.nLine - 1), m_caret.nLine - 1};
    }
    const std::string s = GetLineText(m_caret.nLine);
    int i = std::min(m_caret.nColumn, int(s.size()));
    // Skips blanks, then one run of either word characters or punctuation. In "foo  += bar" the
    // caret goes from 8 to 5 and then to 0.
    while (i > 0 && IsBlankChar(s[size_t(i - 1)]))
        --i;
    if (i > 0 && IsWordChar(s[size_t(i - 1)])) {
        while (i > 0 && IsWordChar(s[size_t(i - 1)]))
            --i;
    } else {
        while (i > 0 && !IsWordChar(s[size_t(i - 1)]) && !IsBlankChar(s[size_t(i - 1)]))
            --i;
    }
    m_caret.nColumn = i;
    AfterCaretMove(bExtend);
}

void TextViewModel::MoveWordRight(bool bExtend) {
    if (HasSelection() && !bExtend) {
        MoveRight(false);
        return;
    }
    if (m_caret.nColumn >= GetLineLength(m_caret.nLine)) {
        if (m_caret.nLine + 1 >= GetLineCount())
            return;
        m_caret = TextPosition{0, m_caret.nLine + 1};
        // An empty line holds no word to pass, so MoveRight takes the caret on to the line after
        // it, if there is one.
        if (GetLineLength(m_caret.nLine) == 0) {
            MoveRight(bExtend);
            return;
        }
    }
    const std::string s = GetLineText(m_caret.nLine);
    const int n = int(s.size());
    int i = m_caret.nColumn;
    // Passes the run under the caret, then the blanks behind it, to stop at the next run: in "foo
    // += bar" from 0 to 5, then to 8.
    if (i < n && IsWordChar(s[size_t(i)])) {
        while (i < n && IsWordChar(s[size_t(i)]))
            ++i;
    } else {
        while (i < n && !IsWordChar(s[size_t(i)]) && !IsBlankChar(s[size_t(i)]))
            ++i;
    }
    while (i < n && IsBlankChar(s[size_t(i)]))
        ++i;
    m_caret.nColumn = i;
    AfterCaretMove(bExtend);
}

void TextViewModel::MoveUp(bool bExtend) {
    MoveVertically(-1, bExtend);
}

void TextViewModel::MoveDown(bool bExtend) {
    MoveVertically(1, bExtend);
}

// Up and down keep the goal column, not the character index.
void TextViewModel::MoveVertically(int nDirection, bool bExtend) {
    // Unlike left and right, this collapses to the edge in the direction of travel and then still
    // moves a line.
    if (HasSelection() && !bExtend)
        m_caret = nDirection < 0 ? m_selStart : m_selEnd;
    const int nLine = m_caret.nLine + nDirection;
    if (nLine >= 0 && nLine < GetLineCount()) {
        // -1 means no goal has been set; it is then taken from the caret's display column.
        if (nGoalColumn == -1)
            nGoalColumn = CharToColumn(m_caret.nLine, m_caret.nColumn);
        m_caret.nLine = nLine;
        int nIndex = m_pDocument ? m_pDocument->LineDisplayToColumn(nLine, nGoalColumn) : 0;
        // A short line holds the caret at its end while the goal stays: with goal 10, a line of
        // three characters gives 3, and the next long line returns to display column 10.
        m_caret.nColumn = std::min(nIndex, GetLineLength(nLine));
    }
    EnsureLineVisible(m_caret, true);
    UpdateCaretPos();
    if (!bExtend)
        m_anchor = m_caret;
    // Repeats the end of AfterCaretMove instead of calling it, because that would overwrite the
    // goal column.
    SetSelection(m_anchor, m_caret);
}

void TextViewModel::MoveHome(bool bExtend) {
    const std::string s = GetLineText(m_caret.nLine);
    int i = 0;
    while (i < int(s.size()) && IsBlankChar(s[size_t(i)]))
        ++i;
    // Toggles between the first non-blank character and column 0: with four leading blanks, column
    // 7 goes to 4, then 0, then 4 again. A blank line gives 0.
    m_caret.nColumn = (i == int(s.size()) || m_caret.nColumn == i) ? 0 : i;
    AfterCaretMove(bExtend);
}

void TextViewModel::MoveEnd(bool bExtend) {
    m_caret.nColumn = GetLineLength(m_caret.nLine);
    AfterCaretMove(bExtend);
}

void TextViewModel::MovePageUp(bool bExtend) {
    const int nVisible = GetVisibleLineCount();
    int nTop = std::max(nTopLine - nVisible + 1, 0);
    if (nTop != nTopLine) {
        nTop = std::min(nTop, GetLineCount() - nVisible / 2);
        ScrollToLine(nTop, false, true);
        SyncSplitterPanes(true);
    }
    m_caret.nLine = std::max(m_caret.nLine - (nVisible - 1), 0);
    m_caret.nColumn = std::min(m_caret.nColumn, GetLineLength(m_caret.nLine));
    AfterCaretMove(bExtend);
}

void TextViewModel::MovePageDown(bool bExtend) {
    const int nVisible = GetVisibleLineCount();
    int nTop = std::min(nTopLine + nVisible - 1, GetLineCount() - nVisible / 2);
    // Needed for short texts: 5 lines in 20 rows would otherwise give a top line of -5.
    nTop = std::max(nTop, 0);
    if (nTop != nTopLine) {
        ScrollToLine(nTop, false, true);
        SyncSplitterPanes(true);
    }
    m_caret.nLine = std::max(std::min(m_caret.nLine + nVisible - 1, GetLineCount() - 1), 0);
    m_caret.nColumn = std::min(m_caret.nColumn, GetLineLength(m_caret.nLine));
    AfterCaretMove(bExtend);
}

void TextViewModel::MoveDocStart(bool bExtend) {
    m_caret = TextPosition{0, 0};
    AfterCaretMove(bExtend);
}

void TextViewModel::MoveDocEnd(bool bExtend) {
    int nLast = std::max(GetLineCount() - 1, 0);
    m_caret = TextPosition{GetLineLength(nLast), nLast};
    AfterCaretMove(bExtend);
}
