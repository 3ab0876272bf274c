// The editing commands of the editable view. A command opens an undo step before a composite
// change and ends it afterwards, so that one user action is one Undo.
#include "editor/edit_engine.h"

#include "core/settings.h"
#include "core/text_encoding.h"
#include "core/veltra_doc.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

bool IsBlankOrTab(char c) {
    return c == ' ' || c == '\t';
}

// Unlike IsBlankOrTab this also accepts a line feed, for OnlyBlanksBeforeCaret.
bool IsBlankLfOrTab(char c) {
    return c == ' ' || c == '\n' || c == '\t';
}

// Splits a code point into six-bit groups from the low end, with the sequence length marked in the
// first byte. 0xE9 gives C3 A9, and 0x20AC gives E2 82 AC. The value is taken as a valid code
// point; nothing is checked here.
std::string EncodeUtf8(uint32_t ch) {
    std::string s;
    if (ch < 0x80) {
        s += char(ch);
    } else if (ch < 0x800) {
        s += char(0xC0 | (ch >> 6));
        s += char(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        s += char(0xE0 | (ch >> 12));
        s += char(0x80 | ((ch >> 6) & 0x3F));
        s += char(0x80 | (ch & 0x3F));
    } else {
        s += char(0xF0 | (ch >> 18));
        s += char(0x80 | ((ch >> 12) & 0x3F));
        s += char(0x80 | ((ch >> 6) & 0x3F));
        s += char(0x80 | (ch & 0x3F));
    }
    return s;
}

} // namespace

EditEngine::EditEngine() {
    // The qualified name runs this class's version; a derived class is not yet constructed at this
    // point.
    EditEngine::ResetView();
}

void EditEngine::ResetView() {
    TextViewModel::ResetView();
    bOverwrite = 0;
}

// A true result also means that m_pTextFile is not null, which the commands rely on when they use
// it without another test. Listings shown through a CVeltraDoc refuse changes whatever their
// read-only flag says.
bool EditEngine::CanEdit() const {
    if (!m_pTextFile || bReadOnlyView || m_pTextFile->bReadOnly)
        return false;
    if (auto* pDoc = dynamic_cast<CVeltraDoc*>(m_pTextFile))
        if (pDoc->IsSourceListing() || pDoc->IsAssemblyListing())
            return false;
    return true;
}

bool EditEngine::UseSpacesForTabs() const {
    return theSettings.UseSpacesForTabs != 0;
}

void EditEngine::SetCaretAndUpdate(const TextPosition& pos) {
    SetCaretPosition(pos);
    UpdateCaretPos();
}

TextPosition EditEngine::NextCharPosition(const TextPosition& pos) const {
    return TextPosition{m_pTextFile->NextCharIndex(pos.nLine, pos.nColumn), pos.nLine};
}

// Returns the position after the inserted text. With no document or an empty text that is the
// clamped start, so callers can pass the result to GoToPosition without a test.
TextPosition EditEngine::InsertAt(const TextPosition& pos, const std::string& strText, int nKind) {
    TextPosition end = ClampPosition(pos);
    if (m_pTextFile && !strText.empty())
        m_pTextFile->InsertText(ClampPosition(pos), end, strText, nKind, 1);
    return end;
}

void EditEngine::DeleteRange(const TextPosition& start, const TextPosition& end, int nKind) {
    // An empty range is skipped, so callers such as Outdent need not test for one.
    if (m_pTextFile && start != end)
        m_pTextFile->DeleteTextRange(nKind, start, end);
}

// Measures from column 0, with every byte other than a tab one column wide. With tabs of 4,
// "ab\tc" goes 2, 4, 5.
int EditEngine::DisplayWidthOf(const std::string& strText) const {
    const int nTab = GetTabWidth();
    int nColumn = 0;
    for (char c : strText)
        nColumn += c == '\t' ? nTab - nColumn % nTab : 1;
    return nColumn;
}

// Also true with the caret in column 0, which is why OnChar tests the column as well before it
// removes anything.
bool EditEngine::OnlyBlanksBeforeCaret() const {
    const std::string s = GetLineText(m_caret.nLine);
    for (int i = 0; i < m_caret.nColumn && i < int(s.size()); ++i)
        if (!IsBlankLfOrTab(s[size_t(i)]))
            return false;
    return true;
}

// The range is read before the caret moves, because moving it can change the selection. The kind
// ends up in the undo record.
void EditEngine::DeleteSelectionAs(int nKind) {
    TextPosition s, e;
    GetSelection(s, e);
    GoToPosition(s);
    DeleteRange(s, e, nKind);
}

// The caret goes to the start of the range first, then the range goes.
void EditEngine::DeleteFromCaretTo(const TextPosition& other, int nKind) {
    TextPosition start = m_caret, end = other;
    // Backspace passes a position before the caret, the other delete keys one after it; the swap
    // lets both share the code below.
    if (end.nLine < start.nLine || (end.nLine == start.nLine && end.nColumn < start.nColumn))
        std::swap(start, end);
    GoToPosition(start);
    DeleteRange(start, end, nKind);
}

// The delete keys with a selection delete it; without a document that may change, nothing.
bool EditEngine::DeletedSelectionOrCannotEdit() {
    if (!CanEdit())
        return true;
    if (!HasSelection())
        return false;
    DeleteSelectionAs(undoDelete);
    return true;
}

// Does not ask CanEdit; the editing commands that call it do so first.
bool EditEngine::DeleteSelection() {
    if (!HasSelection())
        return false;
    DeleteSelectionAs(undoDeleteSelection);
    return true;
}

// ---- typing ----

void EditEngine::OnChar(uint32_t ch, bool bMouseButtonDown) {
    if (bMouseButtonDown)
        return;
    // With smart indenting, '#' and '}' typed after nothing but blanks also move to the left. The
    // step opened here covers both the removal of blanks and the character.
    if (IsSmartIndenting() && !bOverwrite && CanEdit() && !HasSelection() && (ch == '#' || ch == '}')) {
        PrepareUndoStep();
        if (OnlyBlanksBeforeCaret() && m_caret.nColumn > 0) {
            int nFrom = 0;
            if (ch == '#') {
                nFrom = 0; // a preprocessor line begins in the first column
            } else {
                // The closing brace moves back one tab stop.
                const int c = CharToColumn(m_caret.nLine, m_caret.nColumn);
                // With tabs of 4 and eight spaces before the caret, c is 8 and the search stops at
                // index 4, so four spaces go. If no index lies far enough left, nFrom stays 0 and
                // all the blanks go.
                for (int i = m_caret.nColumn - 1; i >= 0; --i) {
                    if (CharToColumn(m_caret.nLine, i) <= c - GetTabWidth()) {
                        nFrom = i;
                        break;
                    }
                }
            }
            SetSelection(TextPosition{nFrom, m_caret.nLine}, m_caret);
            DeleteSelection();
        }
        // Both characters are ASCII, so a plain byte will do and no conversion to the document's
        // encoding is needed.
        TextPosition end = InsertAt(m_caret, std::string(1, char(ch)), undoTyping);
        GoToPosition(end);
        BeginUndoAction();
        return;
    }
    InsertChar(ch);
}

// Line ends are ignored because Enter has its own command. The tests run in this order since the
// 8-bit test reads the document, which CanEdit has shown to exist.
void EditEngine::InsertChar(uint32_t ch) {
    if (ch == '\n' || ch == '\r')
        return;
    if (ch < 0x20 && ch != '\t') {
        Host().Beep();
        return;
    }
    if (!CanEdit()) {
        Host().Beep(); // a text that may not change says so
        return;
    }
    if (m_pTextFile->bEightBit && !EightBitCanHold(ch)) {
        Host().Beep(); // an 8-bit file has no byte for it
        return;
    }
    bool bMerge = false;
    // A blank or tab starts a new undo step, and the letters after it join that step: "ab cd" is
    // undone as " cd" and then "ab". A typing record must end at the caret, so typing elsewhere
    // does not join; after an automatic indent the first character joins in any case.
    if (ch != ' ' && ch != '\t') {
        const CUndoRecord* pLast = m_pTextFile->GetLastUndoRecord();
        if (pLast && pLast->nKind == undoTyping)
            bMerge = !HasSelection() && pLast->end == m_caret;
        else if (pLast && pLast->nKind == undoAutoIndent)
            bMerge = true;
    }
    m_pTextFile->PrepareUndoRecord(bMerge);
    // A selection is replaced even in overwrite mode. Otherwise overwriting removes one character,
    // and at the end of a line nothing, so the line break survives.
    if (HasSelection())
        DeleteSelection();
    else if (bOverwrite && m_caret.nColumn < GetLineLength(m_caret.nLine))
        DeleteRange(m_caret, NextCharPosition(m_caret), undoTyping);
    std::string strText;
    if (ch == '\t' && UseSpacesForTabs()) {
        // Fills up to the next tab stop: with tabs of 4 and the caret at column 6 this is two
        // spaces. It is worked out after the deletion above, which may have moved the caret.
        const int nTab = GetTabWidth();
        strText.assign(size_t(nTab - CharToColumn(m_caret.nLine, m_caret.nColumn) % nTab), ' ');
    } else {
        strText = m_pTextFile->FromUtf8(EncodeUtf8(ch));
    }
    GoToPosition(InsertAt(m_caret, strText, undoTyping));
    std::string strCompletion;
    // Comes after the caret has moved past the new character, because completion reads the text to
    // the left of the caret. Text handed back goes into the same undo step.
    if (TriggerCompletion(0, strCompletion))
        GoToPosition(InsertAt(m_caret, strCompletion, undoTyping));
    BeginUndoAction();
}

void EditEngine::OnEnterKey() {
    // In overwrite mode Enter is a caret movement, so it comes before the CanEdit test and works
    // in a read-only text too. On the last line nothing happens.
    if (bOverwrite) {
        if (m_caret.nLine + 1 < GetLineCount())
            GoToPosition(TextPosition{0, m_caret.nLine + 1});
        return;
    }
    if (!CanEdit()) {
        Host().Beep();
        return;
    }
    PrepareUndoStep();
    DeleteSelection();
    GoToPosition(InsertAt(m_caret, "\r\n", undoTyping));
    // Works on the caret's line, so the caret must already be on the new one. Break, removed
    // selection and indent share one undo step.
    AutoIndentNewLine();
    BeginUndoAction();
}

// Gives the caret's line the indentation of the code above it, one level more after a '{' and one
// level less when the caret stands before a '}'.
void EditEngine::AutoIndentNewLine() {
    if (bOverwrite || !IsSmartIndenting() || !CanEdit())
        return;
    const int nLine = m_caret.nLine;
    const std::string strCaretLine = GetLineText(nLine);
    // Looked up before the leading blanks go, as the caret's column refers to the line as it is
    // now.
    const bool bOnBrace =
        m_caret.nColumn < int(strCaretLine.size()) && strCaretLine[size_t(m_caret.nColumn)] == '}';
    int nLead = 0;
    while (nLead < int(strCaretLine.size()) && IsBlankOrTab(strCaretLine[size_t(nLead)]))
        ++nLead;
    // Blanks carried down from a split line would otherwise add to the new indentation.
    if (nLead > 0)
        DeleteRange(TextPosition{0, nLine}, TextPosition{nLead, nLine}, undoAutoIndent);

    // The reference line: the nearest line above that holds code.
    int k = nLine - 1;
    if (k < 0)
        return;
    auto Skipped = [&](int n) {
        const std::string s = GetLineText(n);
        size_t i = s.find_first_not_of(" \t");
        return i == std::string::npos || s.compare(i, 2, "//") == 0;
    };
    while (k > 0 && Skipped(k))
        --k;
    const std::string strRef = GetLineText(k);
    size_t i = 0;
    while (i < strRef.size() && IsBlankOrTab(strRef[i]))
        ++i;
    size_t nLast = strRef.find_last_not_of(" \t");
    const char cLast = nLast == std::string::npos ? '\0' : strRef[nLast];
    // A reference line that starts in the first column and opens no block leaves the new line
    // without indentation.
    if (i == 0 && cLast != '{')
        return;
    // Copied as it stands, so a mixture of tabs and spaces is kept.
    std::string strIndent = strRef.substr(0, i);
    const int nTab = GetTabWidth();
    if (cLast == '{') {
        // A tab adds a full level just when the indent ends on a tab stop. With tabs of 4 and two
        // leading spaces, a tab would reach column 4, while four spaces reach 6.
        if (!UseSpacesForTabs() && DisplayWidthOf(strIndent) % nTab == 0)
            strIndent += '\t';
        else
            strIndent.append(size_t(nTab), ' ');
    }
    if (bOnBrace) {
        int nDropped = 0;
        // Takes off one level from the end: up to nTab characters, or fewer once a tab has gone.
        // After "    if (x) {" with tabs of 4 the indent grew to 8 and falls back to 4, below the
        // "if".
        while (!strIndent.empty() && nDropped < nTab) {
            char c = strIndent.back();
            strIndent.pop_back();
            ++nDropped;
            if (c == '\t')
                break;
        }
    }
    GoToPosition(InsertAt(TextPosition{0, nLine}, strIndent, undoAutoIndent));
}

// ---- delete keys ----

void EditEngine::DeleteChar() {
    if (DeletedSelectionOrCannotEdit())
        return;
    const int nLength = GetLineLength(m_caret.nLine);
    TextPosition end;
    // At the end of a line the range reaches to the start of the next one, so the line break goes
    // and the lines join. On the last line there is nothing to delete.
    if (m_caret.nColumn >= nLength) {
        if (m_caret.nLine + 1 >= GetLineCount())
            return;
        end = TextPosition{0, m_caret.nLine + 1};
    } else {
        end = NextCharPosition(m_caret);
    }
    DeleteFromCaretTo(end, undoDelete);
}

void EditEngine::Backspace() {
    if (DeletedSelectionOrCannotEdit())
        return;
    if (m_caret == TextPosition{0, 0})
        return;
    // In column 0 the range begins at the end of the line above, which removes the break between
    // them. Elsewhere the document finds the previous character, which may be longer than one
    // byte.
    TextPosition start =
        m_caret.nColumn == 0
            ? TextPosition{GetLineLength(m_caret.nLine - 1), m_caret.nLine - 1}
            : TextPosition{m_pTextFile->PrevCharIndex(m_caret.nLine, m_caret.nColumn), m_caret.nLine};
    DeleteFromCaretTo(start, undoBackspace);
}

void EditEngine::DeleteWord() {
    if (DeletedSelectionOrCannotEdit())
        return;
    const std::string s = GetLineText(m_caret.nLine);
    const int n = int(s.size());
    int i = m_caret.nColumn;
    TextPosition end;
    if (i >= n) {
        // At the end of a line the word delete joins the next line, as Delete does.
        if (m_caret.nLine + 1 >= GetLineCount())
            return;
        end = TextPosition{0, m_caret.nLine + 1};
    } else {
        // The byte at the caret goes in any case, and its class decides how far the deletion runs
        // on. A run of blanks is deleted by itself, without the word behind it.
        const unsigned char c = (unsigned char)s[size_t(i)];
        ++i;
        if (IsBlankOrTab(char(c))) {
            while (i < n && IsBlankOrTab(s[size_t(i)]))
                ++i;
        } else if (std::isalnum(c)) {
            while (i < n && std::isalpha((unsigned char)s[size_t(i)]))
                ++i;
        } else {
            while (i < n && !std::isalpha((unsigned char)s[size_t(i)]) && !IsBlankOrTab(s[size_t(i)]))
                ++i;
        }
        end = TextPosition{i, m_caret.nLine};
    }
    DeleteFromCaretTo(end, undoDelete);
}

// ---- tabs and indentation ----

void EditEngine::TabKey() {
    TextPosition s, e;
    GetSelection(s, e);
    // A selection that spans exactly one full line is indented like several lines; a selected part
    // of a line is replaced by the tab.
    const bool bWholeLine = s.nColumn == 0 && e.nLine == s.nLine && e.nColumn == GetLineLength(s.nLine);
    if (!HasSelection() || (s.nLine == e.nLine && !bWholeLine)) {
        const std::string strLine = GetLineText(m_caret.nLine);
        if (bOverwrite && m_caret.nColumn < int(strLine.size())) {
            const int nTab = GetTabWidth();
            // Overwriting leaves the text alone and moves the caret to the next tab stop: with
            // tabs of 4, column 5 needs three steps. A tab character ends the walk early, since
            // passing it already reaches a stop.
            int nSteps = nTab - CharToColumn(m_caret.nLine, m_caret.nColumn) % nTab;
            int i = m_caret.nColumn;
            while (nSteps-- > 0 && i < int(strLine.size())) {
                if (strLine[size_t(i++)] == '\t')
                    break;
            }
            GoToPosition(TextPosition{i, m_caret.nLine});
        } else {
            InsertChar('\t');
        }
        return;
    }
    Indent(false);
}

void EditEngine::ShiftTabKey() {
    TextPosition s, e;
    GetSelection(s, e);
    if (HasSelection() && s.nLine != e.nLine) {
        Outdent(false);
        return;
    }
    const int nTab = GetTabWidth();
    const int d = CharToColumn(m_caret.nLine, m_caret.nColumn);
    // The tab stop before the caret, with tabs of 4: column 6 gives 4, and column 8, being a stop
    // itself, gives 4 as well. Column 0 stays.
    int t = d / nTab * nTab;
    if (t == d && d > 0)
        t -= nTab;
    int nIndex = 0;
    if (t > 0) {
        const int nLength = GetLineLength(m_caret.nLine);
        nIndex = nLength;
        // Turns the column back into an index, which differs from it when tabs precede the caret.
        // The first index that reaches the column is taken.
        for (int i = 0; i <= nLength; ++i) {
            if (CharToColumn(m_caret.nLine, i) >= t) {
                nIndex = i;
                break;
            }
        }
    }
    GoToPosition(TextPosition{nIndex, m_caret.nLine});
}

// With bKeepSelection false it needs a selection and widens it to whole lines. With true the
// selection is not widened, and without one the caret's line is indented.
void EditEngine::Indent(bool bKeepSelection) {
    if (!CanEdit() || (!bKeepSelection && !HasSelection()))
        return;
    TextPosition s, e;
    GetSelection(s, e);
    int nFirst = s.nLine, nLast = e.nLine;
    if (!bKeepSelection) {
        if (e.nColumn == 0 && e.nLine > s.nLine)
            --nLast;
        s = TextPosition{0, nFirst};
        e = TextPosition{GetLineLength(nLast), nLast};
        SetAnchor(s);
        SetSelection(s, e);
    }
    m_caret = ClampPosition(e);
    EnsureLineVisible(m_caret, false);
    UpdateCaretPos();
    PrepareUndoStep();
    for (int n = nFirst; n <= nLast; ++n)
        InsertAt(TextPosition{0, n}, "\t", undoIndent);
    UpdateHorzScrollBar(false);
    BeginUndoAction();
}

void EditEngine::Outdent(bool bKeepSelection) {
    if (!CanEdit() || (!bKeepSelection && !HasSelection()))
        return;
    PrepareUndoStep();
    TextPosition s, e;
    GetSelection(s, e);
    int nFirst = s.nLine, nLast = e.nLine;
    if (!bKeepSelection) {
        if (e.nColumn == 0 && e.nLine > s.nLine)
            --nLast;
        s = TextPosition{0, nFirst};
        // The selection runs to the start of the following line. Repeating the command covers the
        // same lines, as an end in column 0 is not counted.
        e = StartOfLineAfter(nLast);
        SetAnchor(s);
        SetSelection(s, e);
    }
    m_caret = ClampPosition(e);
    UpdateCaretPos();
    const int nTab = GetTabWidth();
    for (int n = nFirst; n <= nLast; ++n) {
        const std::string strLine = GetLineText(n);
        int k = 0;
        // Removes up to one tab width of spaces, or fewer spaces and the tab behind them. With
        // tabs of 4, six spaces lose four, and two spaces followed by a tab lose all three
        // characters. A line without indentation gives an empty range.
        while (k < nTab && k < int(strLine.size()) && strLine[size_t(k)] == ' ')
            ++k;
        if (k < nTab && k < int(strLine.size()) && strLine[size_t(k)] == '\t')
            ++k;
        DeleteRange(TextPosition{0, n}, TextPosition{k, n}, undoIndent);
    }
    UpdateHorzScrollBar(false);
    BeginUndoAction();
}

void EditEngine::TransformLines(int nKind, bool bWholeFile) {
    if (!CanEdit())
        return;
    if (bWholeFile)
        SelectAll();
    const int nCount = GetLineCount();
    // A document without text is left before an undo step is opened.
    if (nCount == 0 || (nCount == 1 && GetLineLength(0) == 0))
        return;
    TextPosition s, e;
    GetSelection(s, e);
    const int nFirst = s.nLine, nLast = e.nLine;
    PrepareUndoStep();
    // Goes from top to bottom, so the lexer state asked for at each line already reflects the
    // lines rewritten above it.
    for (int n = nFirst; n <= nLast; ++n) {
        std::string strText;
        bool bChanged;
        if (nKind == undoAutoFormat) {
            LexerState stateAbove, stateOwn;
            GetLexerStateBefore(n - 1, stateAbove);
            GetLexerStateBefore(n, stateOwn); // brings the line's own stored state up to date
            bChanged = m_pTextFile->AutoIndentLine(n, stateAbove, strText);
        } else {
            bChanged = m_pTextFile->TabifyRange(n, nKind, strText);
        }
        // Lines that come out the same are not touched and add nothing to the undo step.
        if (!bChanged)
            continue;
        DeleteRange(TextPosition{0, n}, TextPosition{GetLineLength(n), n}, nKind);
        InsertAt(TextPosition{0, n}, strText, nKind);
    }
    BeginUndoAction();
    s = TextPosition{0, nFirst};
    // The length is read again here, because the last line may have been rewritten.
    e = TextPosition{GetLineLength(nLast), nLast};
    SetAnchor(s);
    SetSelection(s, e);
    SetCaretPosition(e);
}

// ---- clipboard ----

void EditEngine::Cut() {
    if (!CanEdit() || !HasSelection())
        return;
    TextPosition s, e;
    GetSelection(s, e);
    std::string strText;
    GetTextRange(s, e, strText);
    // The text is copied out before the range is deleted, since afterwards it could no longer be
    // read.
    PutTextOnClipboard(strText);
    GoToPosition(s);
    DeleteRange(s, e, undoCut);
}

// The clipboard's UTF-8 goes into the document in the document's own encoding.
void EditEngine::Paste() {
    std::string strText;
    if (GetClipboardText(strText) && !strText.empty() && m_pTextFile)
        InsertAtCaret(m_pTextFile->FromUtf8(strText));
}

// Expects text already in the document's encoding, as Paste provides. Removing the selection and
// inserting the text are one undo step.
void EditEngine::InsertAtCaret(const std::string& strText) {
    if (!CanEdit())
        return;
    PrepareUndoStep();
    DeleteSelection();
    GoToPosition(InsertAt(m_caret, strText, undoPaste));
    BeginUndoAction();
}

// Neither opens nor ends an undo step, so the grouping of several replacements is up to the
// caller. False means that nothing was changed.
bool EditEngine::ReplaceSelection(const std::string& strText) {
    if (!HasSelection() || !CanEdit())
        return false;
    DeleteSelection();
    // DeleteSelection has left the caret at the start of the removed text, and the new text goes
    // there. It ends up selected with the caret behind it.
    const TextPosition start = m_caret;
    const TextPosition end = InsertAt(start, strText, undoReplace);
    SetAnchor(end);
    SetSelection(start, end);
    SetCaretPosition(end);
    EnsureLineVisible(end, false);
    return true;
}

// ---- undo and redo ----

void EditEngine::Undo() {
    if (!CanEdit() || !m_pTextFile->CanUndo())
        return;
    TextPosition start, end;
    m_pTextFile->Undo(start, end);
    start = ClampPosition(start);
    SetAnchor(start);
    SetCaretPosition(start);
    // The affected text is selected after the caret is set, so the caret stays at its start. Redo
    // gets a single position and selects nothing.
    SetSelection(start, end);
    EnsureLineVisible(start, false);
}

void EditEngine::Redo() {
    if (!CanEdit() || !m_pTextFile->CanRedo())
        return;
    TextPosition pos;
    m_pTextFile->Redo(pos);
    GoToPosition(pos);
}

std::string EditEngine::GetUndoMenuText() const {
    if (!m_pTextFile || !m_pTextFile->CanUndo())
        return "Can't &Undo\tCtrl+Z";
    char sz[128];
    // The '&' marks the menu's access key and the tab separates the shortcut. A name too long for
    // the buffer is cut short, not written past its end.
    std::snprintf(sz, sizeof sz, "&Undo %s\tCtrl+Z", m_pTextFile->GetUndoName().c_str());
    return sz;
}

std::string EditEngine::GetRedoMenuText() const {
    if (!m_pTextFile || !m_pTextFile->CanRedo())
        return "Can't &Redo\tCtrl+Y";
    char sz[128];
    std::snprintf(sz, sizeof sz, "&Redo %s\tCtrl+Y", m_pTextFile->GetRedoName().c_str());
    return sz;
}

// ---- the document changed ----

void EditEngine::OnDocumentChanged(CTextChangeHint* pHint, uint32_t nFlags, int nLine) {
    TextViewModel::OnDocumentChanged(pHint, nFlags, nLine);
    // While a replace is confined to a selection, its bounds move with each edit; replacing a
    // one-letter word by a longer one pushes the end along. A change without a hint leaves them
    // alone.
    if (bReplaceInSelection && pHint) {
        pHint->ShiftPosition(replaceStart);
        pHint->ShiftPosition(replaceEnd);
        replaceStart = ClampPosition(replaceStart);
        replaceEnd = ClampPosition(replaceEnd);
    }
}

// ---- commands ----

namespace {
// The lambdas capture nothing and so convert to plain function pointers. OnCommand and
// HandlesCommand read the same table, so one new row serves both.
struct EditCommandRow {
    int nId;
    void (*pfn)(EditEngine&);
};
// Command id, what it does.
const EditCommandRow aEditCommands[] = {
    {ID_EDIT_CUT, [](EditEngine& e) { e.Cut(); }},
    {ID_EDIT_PASTE, [](EditEngine& e) { e.Paste(); }},
    {ID_EDIT_UNDO, [](EditEngine& e) { e.Undo(); }},
    {ID_EDIT_REDO, [](EditEngine& e) { e.Redo(); }},
    {ID_EDIT_REPLACE, [](EditEngine& e) { e.Replace(); }},
    {ID_EDIT_DELETE_CHAR, [](EditEngine& e) { e.DeleteChar(); }},
    {ID_EDIT_BACKSPACE, [](EditEngine& e) { e.Backspace(); }},
    {ID_EDIT_DELETE_WORD, [](EditEngine& e) { e.DeleteWord(); }},
    {ID_EDIT_TAB, [](EditEngine& e) { e.TabKey(); }},
    {ID_EDIT_SHIFT_TAB, [](EditEngine& e) { e.ShiftTabKey(); }},
    {ID_EDIT_OVERWRITE, [](EditEngine& e) { e.ToggleOverwrite(); }},
    {ID_INDENT_SELECTION, [](EditEngine& e) { e.Indent(false); }},
    {ID_OUTDENT_SELECTION, [](EditEngine& e) { e.Outdent(false); }},
    {ID_INCREASE_INDENT, [](EditEngine& e) { e.Indent(true); }},
    {ID_DECREASE_INDENT, [](EditEngine& e) { e.Outdent(true); }},
    {ID_TABIFY_SELECTION, [](EditEngine& e) { e.TransformLines(undoTabify, false); }},
    {ID_UNTABIFY_SELECTION, [](EditEngine& e) { e.TransformLines(undoUntabify, false); }},
    {ID_FORMAT_SELECTION, [](EditEngine& e) { e.TransformLines(undoAutoFormat, false); }},
    {ID_TABIFY_FILE, [](EditEngine& e) { e.TransformLines(undoTabify, true); }},
    {ID_UNTABIFY_FILE, [](EditEngine& e) { e.TransformLines(undoUntabify, true); }},
    {ID_FORMAT_FILE, [](EditEngine& e) { e.TransformLines(undoAutoFormat, true); }},
};
} // namespace

// Runs the command without asking IsCommandEnabled; the commands that change text make their own
// CanEdit test. Ids outside the table go to the base class.
bool EditEngine::OnCommand(int nId) {
    for (const EditCommandRow& row : aEditCommands) {
        if (row.nId == nId) {
            row.pfn(*this);
            return true;
        }
    }
    return TextViewModel::OnCommand(nId);
}

void EditEngine::Replace() {
    if (!CanEdit())
        return;
    bKeepSelectionVisible = 1;
    RunReplaceDialog();
    // The bounds have been kept current by OnDocumentChanged while the dialog ran, so the same
    // stretch of text is selected again. Clearing the flag ends that tracking.
    if (bReplaceInSelection) {
        SetSelection(replaceStart, replaceEnd);
        bReplaceInSelection = 0;
    }
}

bool EditEngine::HandlesCommand(int nId) const {
    for (const EditCommandRow& row : aEditCommands)
        if (row.nId == nId)
            return true;
    return TextViewModel::HandlesCommand(nId);
}

// Answers for the ids named here; the rest go to the base class, including table entries such as
// ID_EDIT_DELETE_CHAR. Undo and redo test for a document first, as the question can come while
// there is none.
bool EditEngine::IsCommandEnabled(int nId) {
    switch (nId) {
    case ID_EDIT_CUT:
        return HasSelection();
    case ID_EDIT_PASTE:
        return CanPaste();
    case ID_EDIT_UNDO:
        return m_pTextFile && m_pTextFile->CanUndo();
    case ID_EDIT_REDO:
        return m_pTextFile && m_pTextFile->CanRedo();
    case ID_EDIT_REPLACE:
        return CanEdit();
    default:
        return TextViewModel::IsCommandEnabled(nId);
    }
}
