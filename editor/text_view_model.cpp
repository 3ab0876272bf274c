// The text view's logic: the document it shows and its lines, the lexer states the comment and
// string questions read, following the document's changes, the clipboard, undo steps, bookmarks and
// the status panes. Everything here works in text positions and client pixels; the host turns
// invalidations, scrolls, the caret and the scroll bars into window calls. The caret and the
// selection (text_view_caret.cpp), layout and scrolling (text_view_layout.cpp), the mouse, focus
// and commands (text_view_input.cpp) and what a row paints (text_view_row_paint.cpp) live beside it.
#include "editor/text_view_model.h"

#include "core/settings.h"
#include "core/text_encoding.h"

#include <algorithm>
#include <cstdio>

// ---- construction and the document ----

TextViewModel::TextViewModel() {
    spans.bUnlimited = true; // a line with many colour changes is coloured to its end
    TextViewModel::ResetView();
}

TextViewModel::~TextViewModel() {
    if (m_pSplitter)
        m_pSplitter->RemovePane(this);
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

void TextViewModel::SetDocument(CDocumentWithText* pDocument) {
    if (m_pDocument)
        m_pDocument->RemoveView(this);
    m_pDocument = pDocument;
    m_pTextFile = dynamic_cast<CDocumentTextFile*>(pDocument);
    if (m_pDocument)
        m_pDocument->AddView(this);
    nMaxLineWidth = -1;
    ResetView();
    UpdateVertScrollBar(false);
    UpdateHorzScrollBar(false);
}

void TextViewModel::ResetView() {
    m_caret = m_anchor = m_selStart = m_selEnd = m_paintSelStart = m_paintSelEnd = TextPosition{0, 0};
    dragStart = dragEnd = TextPosition{0, 0};
    bHasFocus = 0;
    bClickInSelection = bDraggingFromHere = bMouseCaptured = bWordSelect = bLineSelect = 0;
    bSmoothScroll = 0;
    nTopLine = 0;
    nLeftColumn = 0;
    ForgetFontMetrics();
    nMaxLineWidth = -1;
    nGoalColumn = -1;
    if (theSettings.TabStops != g_nTabWidth) {
        g_nTabWidth = theSettings.TabStops;
        if (m_pDocument)
            for (int n = 0; n < m_pDocument->GetLineCount(); ++n)
                m_pDocument->RecomputeDisplayWidth(n);
    }
    if (nScrollTimer) {
        m_pHost->SetScrollTimer(false);
        nScrollTimer = 0;
    }
    bKeepSelectionVisible = 1;
    bFoundByFindNext = 0;
    if (m_pHost->WindowExists()) {
        m_pHost->MakeFont();
        ForgetFontMetrics();
        UpdateVertScrollBar(false);
        UpdateHorzScrollBar(false);
        m_pHost->InvalidateAll();
    }
}

// ---- the document's lines ----

int TextViewModel::GetLineCount() const {
    return m_pDocument ? m_pDocument->GetLineCount() : 0;
}

int TextViewModel::GetLineLength(int nLine) const {
    return m_pDocument ? m_pDocument->GetLineLength(nLine) : 0;
}

std::string TextViewModel::GetLineText(int nLine) const {
    return m_pDocument ? m_pDocument->GetLineString(nLine) : std::string();
}

int TextViewModel::CharToColumn(int nLine, int nIndex) const {
    return m_pDocument ? m_pDocument->LineColumnToDisplay(nLine, nIndex) : 0;
}

void TextViewModel::GetTextRange(const TextPosition& start, const TextPosition& end,
                                 std::string& strText) const {
    strText.clear();
    if (m_pDocument)
        m_pDocument->GetRangeText(start, end, strText);
}

uint32_t TextViewModel::GetLineMarkers(int nLine) const {
    return m_pDocument ? m_pDocument->GetLineMarkers(nLine) : 0;
}

int TextViewModel::FindLineByReference(uint32_t nId) const {
    if (!m_pDocument)
        return -1;
    for (int n = 0; n < m_pDocument->GetLineCount(); ++n)
        if (m_pDocument->GetLine(n)->nLineRefId == nId)
            return n;
    return -1;
}

uint32_t TextViewModel::GetLineReference(int nLine) const {
    CTextLine* pLine = m_pDocument ? m_pDocument->GetLine(nLine) : nullptr;
    return pLine ? pLine->nLineRefId : 0;
}

void TextViewModel::SetLineMarker(int nLine, uint32_t nBits, bool bSet, bool bExclusive) {
    if (m_pDocument)
        m_pDocument->SetLineMarker(nBits, nLine, bSet, bExclusive);
}

TextPosition TextViewModel::ClampPosition(const TextPosition& pos) const {
    if (!m_pDocument)
        return TextPosition{0, 0};
    return m_pDocument->ClampPosition(pos);
}

void TextViewModel::FillColourSpans(int nLine, const LexerState& state, ColourSpanTable& table) {
    LexerState stateEnd;
    if (m_pDocument)
        m_pDocument->GetLineColourSpans(nLine, state, table, stateEnd, false);
    else
        table.nCount = 0;
}

void TextViewModel::GetLexerStateBefore(int nLine, LexerState& state) {
    state = LexerState{};
    if (!m_pDocument || nLine < 0 || nLine >= m_pDocument->GetLineCount())
        return;
    // Back to the nearest line whose end state is known, then forward scanning each line.
    int k = std::min(nLine, m_pDocument->GetFirstUnscannedLine() - 1);
    while (k >= 0 && m_pDocument->GetLineLexerState(k).nFlags == lexNotScanned)
        --k;
    if (k >= 0)
        state = m_pDocument->GetLineLexerState(k);
    // The lines between are not drawn: only their end states are wanted, which the quick pass
    // gives at a fraction of a colour scan (the first Ctrl+End in a long program passes them all).
    ColourSpanTable scratch;
    for (int j = k + 1; j <= nLine; ++j) {
        LexerState stateEnd;
        m_pDocument->GetLineColourSpans(j, state, scratch, stateEnd, true);
        state = m_pDocument->GetLineLexerState(j);
    }
}

bool TextViewModel::IsCaretInCommentOrString() {
    return IsPositionInCommentOrString(m_caret);
}

// Whether the characters before the position leave it inside a comment of either kind, a
// string, a character constant or a directive line: the lexer's own rules, stopped at the column.
bool TextViewModel::IsPositionInCommentOrString(const TextPosition& posIn) {
    const TextPosition pos = ClampPosition(posIn);
    if (GetLineCount() == 0)
        return false;
    LexerState state;
    GetLexerStateBefore(pos.nLine - 1, state);
    if (state.nFlags == lexNotScanned)
        state = LexerState{};
    const std::string strText = GetLineText(pos.nLine);
    const int nEnd = std::min(pos.nColumn, int(strText.size()));
    const uint32_t nFlags =
        ScanLineLexerFlags(strText.data(), int(strText.size()), nEnd,
                           state.nFlags & (lexBlockComment | lexString | lexCharConstant));
    return (nFlags & (lexLineComment | lexPreprocessor | lexBlockComment | lexString | lexCharConstant)) != 0;
}

// ---- clipboard and drag source ----

bool TextViewModel::CanPaste() {
    return m_pHost->ClipboardHasText();
}

// The clipboard and drag and drop carry UTF-8; the document's bytes are converted on the way.
bool TextViewModel::PutTextOnClipboard(const std::string& strText) {
    if (strText.empty())
        return false;
    return m_pHost->PutClipboardText(m_pDocument ? m_pDocument->ToUtf8(strText) : strText);
}

bool TextViewModel::GetClipboardText(std::string& strText) {
    strText.clear();
    return m_pHost->GetClipboardText(strText);
}

void TextViewModel::CopySelection() {
    if (!HasSelection())
        return;
    std::string strText;
    GetTextRange(m_selStart, m_selEnd, strText);
    PutTextOnClipboard(strText);
}

bool TextViewModel::GetSelectionAsGlobal(std::string& strText) {
    if (!HasSelection())
        return false;
    GetTextRange(m_selStart, m_selEnd, strText);
    dragStart = m_selStart;
    dragEnd = m_selEnd;
    return true;
}

// ---- the document changed ----

void TextViewModel::OnDocumentChanged(CTextChangeHint* pHint, uint32_t nFlags, int nLine) {
    if (nFlags & 0x800) {
        m_pHost->MakeFont();
        ForgetFontMetrics();
        nMaxLineWidth = -1;
    }
    if (nFlags & 0x1000) {
        ResetView();
        UpdateVertScrollBar(false);
        UpdateHorzScrollBar(false);
        UpdateCaretPos();
        m_pHost->InvalidateAll();
        return;
    }
    // The modified flag alone changes no text: nothing to rescan or repaint (the window's title
    // follows it elsewhere). Else the first key after each save repainted and rescanned it all.
    if (nFlags == hintModifiedChanged)
        return;
    const int nFirst = nLine < 0 ? 0 : nLine;
    if (m_pDocument && !(nFlags & 0x200)) {
        if (nFlags & 0x100) {
            // The document rescanned the line and its end state stayed: the lines below keep theirs.
            m_pDocument->RecomputeDisplayWidth(nFirst);
        } else if (!(nFlags & 0x2)) {
            // The document itself resets from the line on whenever it reports 0x2. Widths
            // follow the text and the tab width, which keep them up to date themselves.
            m_pDocument->ForgetLexStatesFrom(nFirst);
        }
    }
    // A change that stayed inside one line repaints that line only.
    if (nFlags & 0x100)
        InvalidateLines(nFirst, nFirst);
    else
        InvalidateLines(nFirst, -1);
    if (pHint) {
        for (TextPosition* p : {&m_caret, &m_selStart, &m_selEnd, &m_anchor}) {
            pHint->ShiftPosition(*p);
            *p = ClampPosition(*p);
        }
        if (bDraggingFromHere) {
            pHint->ShiftPosition(dragStart);
            pHint->ShiftPosition(dragEnd);
            dragStart = ClampPosition(dragStart);
            dragEnd = ClampPosition(dragEnd);
        }
        TextPosition top{0, nTopLine};
        pHint->ShiftPosition(top);
        nTopLine = std::max(ClampPosition(top).nLine, 0);
        UpdateCaretPos();
    }
    if (nFlags & 0x2)
        UpdateVertScrollBar(false);
    if (nFlags & 0x1) {
        // Measuring every line on each key would make an edit cost the length of the document.
        if (!pHint || !FollowMaxLineWidth(*pHint))
            nMaxLineWidth = -1;
        UpdateHorzScrollBar(false);
    }
}

// ---- undo steps ----

void TextViewModel::BeginUndoAction() {
    if (m_pTextFile)
        m_pTextFile->BeginEndUndoGroup();
}

void TextViewModel::PrepareUndoStep() {
    if (m_pTextFile)
        m_pTextFile->PrepareUndoRecord(false);
}

// ---- bookmarks ----

void TextViewModel::ToggleBookmark() {
    if (!m_pDocument)
        return;
    bool bSet = !(GetLineMarkers(m_caret.nLine) & markerBookmark);
    SetLineMarker(m_caret.nLine, markerBookmark, bSet, false);
    bHasBookmarks = m_pDocument->FindFirstMarkedLine(markerBookmark) >= 0 ? 1 : 0;
}

void TextViewModel::GoToBookmark(bool bForward) {
    if (!m_pDocument)
        return;
    int n = m_pDocument->FindNextMarkedLine(m_caret.nLine, bForward);
    if (n >= 0)
        GoToPosition(TextPosition{0, n});
}

void TextViewModel::ClearBookmarks() {
    if (!m_pDocument)
        return;
    for (int n = 0; n < m_pDocument->GetLineCount(); ++n)
        if (m_pDocument->GetLineMarkers(n) & markerBookmark)
            SetLineMarker(n, markerBookmark, false, false);
    bHasBookmarks = 0;
}

// ---- the status panes ----

std::string TextViewModel::GetLineColumnPaneText() const {
    char sz[64];
    // Col counts characters, not the bytes a UTF-8 character takes.
    int nColumn = m_caret.nColumn;
    if (m_pDocument && !m_pDocument->bEightBit)
        if (const CTextLine* pLine = m_pDocument->GetLine(m_caret.nLine))
            nColumn = CharCountBefore(std::string_view(pLine->GetText(), size_t(pLine->GetLength())),
                                      m_caret.nColumn, false);
    std::snprintf(sz, sizeof sz, "Ln %d, Col %d", m_caret.nLine + 1, nColumn + 1);
    return sz;
}

std::string TextViewModel::GetReadOnlyPaneText() const {
    if (!m_pDocument)
        return std::string();
    return m_pDocument->bReadOnly ? "R/O" : "R/W";
}
