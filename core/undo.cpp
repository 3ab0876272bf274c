// Undo records and the undoable editing of CDocumentTextFile, with the line transforms of the
// indent actions (tabify, untabify, automatic indentation).
#include "core/undo.h"

#include "core/settings.h"
#include "core/text_document.h"
#include "core/text_encoding.h"

#include <algorithm>
#include <string_view>

namespace {
// At most this many actions are kept, and the actions before the last one together at most
// this much memory.
constexpr int kMaxUndoActions = 1024;
// 64 << 20 is 67,108,864 bytes. The limit is tested before a record is added, so the history can
// stand above it until the next action starts.
constexpr int64_t kMaxUndoBytes = int64_t(64) << 20;

struct UndoNameRow {
    int nKind;
    int nStringId;
    const char* pszName;
};
// Kind, string-table id, name. Kind 10 is never recorded and has no name.
const UndoNameRow g_undoNames[] = {
    {0, 8619, "Unknown"},   {1, 8620, "Paste"},         {2, 8621, "Delete Selection"},
    {3, 8622, "Cut"},       {4, 8624, "Typing"},        {5, 8625, "Backspace"},
    {6, 8626, "Indent"},    {7, 8627, "Drag And Drop"}, {8, 8628, "Replace"},
    {9, 8623, "Delete"},    {11, 8629, "Auto Indent"},  {12, 8630, "Tabify"},
    {13, 8631, "Untabify"}, {14, 8632, "Auto Format"},  {15, 8633, "Configuration Edit"},
};

// Stays null until a loader is set; the names in the table above then serve as they are.
PfnUndoStringLoader g_pfnUndoStringModule = nullptr;

bool IsBlankOrTab(char c) {
    return c == ' ' || c == '\t';
}
// Wider than IsBlankOrTab because it trims the tail of a line, where line-break characters and
// form feeds go too. Indentation is measured with IsBlankOrTab alone.
bool IsWhiteInUndo(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}
} // namespace

CUndoRecord::CUndoRecord(uint32_t nRecordFlags, const TextPosition& posStart, const TextPosition& posEnd,
                         int32_t nActionKind, const std::string& strRecordText)
    : nFlags(nRecordFlags), start(posStart), end(posEnd), nKind(nActionKind), strText(strRecordText) {}

// The direction follows the record's own kind of edit, so this moves a position the way doing or
// redoing the edit does, not the way undoing it does.
void CUndoRecord::ShiftPosition(TextPosition& position) const {
    if (IsInsertion())
        ShiftPositionForInsert(position, start, end);
    else
        ShiftPositionForDelete(position, start, end);
}

void SetUndoStringModule(PfnUndoStringLoader pfnLoader) {
    g_pfnUndoStringModule = pfnLoader;
}
PfnUndoStringLoader GetUndoStringModule() {
    return g_pfnUndoStringModule;
}

// The loader gets the first say. The built-in name is used when there is no loader or it answers
// false, and a kind without a row, such as 10, gives an empty string.
std::string GetUndoActionNameOfKind(int nKind) {
    for (const UndoNameRow& row : g_undoNames) {
        if (row.nKind != nKind)
            continue;
        std::string strName;
        if (g_pfnUndoStringModule && g_pfnUndoStringModule(row.nStringId, strName))
            return strName;
        return row.pszName;
    }
    return std::string();
}

// Null gives an empty name, so the answer of GetLastUndoRecord can be passed on unchecked.
std::string GetUndoActionName(const CUndoRecord* pRecord) {
    return pRecord ? GetUndoActionNameOfKind(pRecord->nKind) : std::string();
}

// ---- Undoable editing ----

bool CDocumentTextFile::InsertText(const TextPosition& start, TextPosition& end, const std::string& strText,
                                   int nKind, uint8_t nHintFlag, bool bColoured, uint32_t nColourIndex) {
    // The text changes first, because the record needs the end position this call fills in. A
    // failed insertion leaves the history untouched.
    if (!InsertTextRaw(start, end, strText, nHintFlag, bColoured, nColourIndex))
        return false;
    // Inside an open action the record joins it. Otherwise this one insertion opens and closes an
    // action of its own, and so becomes one undo step.
    bool bOwnAction = !m_bActionOpen;
    if (bOwnAction)
        PrepareUndoRecord(false);
    AddUndoRecord(true, ClampPosition(start), end, strText, nKind);
    if (bOwnAction)
        BeginEndUndoGroup();
    return true;
}

void CDocumentTextFile::DeleteTextRange(int nKind, const TextPosition& startIn, const TextPosition& endIn) {
    // The range may come with its ends in either order. The copies are swapped so that the
    // clamping, reading and deleting below can rely on start not lying after end.
    TextPosition start = startIn, end = endIn;
    if (end.nLine < start.nLine || (end.nLine == start.nLine && end.nColumn < start.nColumn))
        std::swap(start, end);
    if (end.nLine == GetLineCount() && end.nColumn == 0 && GetLineCount() > 0)
        end = TextPosition{GetLineLength(GetLineCount() - 1), GetLineCount() - 1};
    start = ClampPosition(start);
    end = ClampPosition(end);
    // Tested after clamping, so a range that collapses to nothing inside the text leaves no empty
    // undo step.
    if (start == end)
        return;
    // The text has to be read before the deletion; the record's copy is what Undo puts back.
    std::string strText;
    GetRangeText(start, end, strText);
    DeleteTextRaw(1, start, end);
    bool bOwnAction = !m_bActionOpen;
    if (bOwnAction)
        PrepareUndoRecord(false);
    AddUndoRecord(false, start, end, strText, nKind);
    if (bOwnAction)
        BeginEndUndoGroup();
}

// Opens an action. With bMerge the next record may join the action before it; without it, or with
// nothing left to undo, the next record starts a new one. The flag set here is consumed by
// AddUndoRecord.
void CDocumentTextFile::PrepareUndoRecord(bool bMerge) {
    m_bActionOpen = true;
    if (m_nUndoPosition == 0 || !bMerge) {
        m_bNextStartsAction = true;
        return;
    }
    // Typing merges until a line break is typed; nothing joins an automatic indent.
    const CUndoRecord& last = *m_undoRecords[size_t(m_nUndoPosition - 1)];
    // Typing "a", "b" and a line break with bMerge gives three records in one action. The next
    // character finds "\r\n" as the last text and starts a new action.
    if (last.nKind == undoTyping)
        m_bNextStartsAction = last.strText == "\r\n";
    else
        m_bNextStartsAction = last.nKind == undoAutoIndent;
}

// Leaves the start flag set, so a record added later without PrepareUndoRecord still begins its
// own action instead of joining the closed one.
void CDocumentTextFile::BeginEndUndoGroup() {
    m_bActionOpen = false;
    m_bNextStartsAction = true;
}

namespace {
// What a record holds in memory: the record, its slot in the list and a text too long to stay
// inline.
int64_t RecordBytes(const CUndoRecord& record) {
    // The capacity of an empty string is what fits inside the string object itself; a text up to
    // that size costs no allocation of its own.
    const size_t nInline = std::string().capacity();
    return int64_t(sizeof(CUndoRecord) + sizeof(void*) + 16 +
                   (record.strText.size() > nInline ? record.strText.capacity() + 1 : 0));
}
} // namespace

// nSign is 1 when a record enters the list and -1 when it leaves. Both totals steer the dropping
// of old actions, so a change to the list that bypasses this must set them itself, as
// ClearUndoRecords does.
void CDocumentTextFile::CountRecord(const CUndoRecord& record, int nSign) {
    m_nUndoBytes += nSign * RecordBytes(record);
    if (record.StartsAction())
        m_nUndoActions += nSign;
}

// Takes the half-open range from nFrom up to but not including nTo. The undo and saved positions
// are left to the caller to adjust.
void CDocumentTextFile::EraseUndoRecords(int nFrom, int nTo) {
    // Counted down before the erase, which destroys the records the sizes are read from.
    for (int i = nFrom; i < nTo; ++i)
        CountRecord(*m_undoRecords[size_t(i)], -1);
    m_undoRecords.erase(m_undoRecords.begin() + nFrom, m_undoRecords.begin() + nTo);
}

// The oldest action goes whole: its records up to the next one that starts an action.
void CDocumentTextFile::DropOldestAction() {
    // Holds when no later record starts an action: the whole list is then one action. The search
    // begins at 1 because record 0 is the start of the action being dropped.
    int nDrop = GetUndoRecordCount();
    for (int i = 1; i < GetUndoRecordCount(); ++i) {
        if (m_undoRecords[size_t(i)]->StartsAction()) {
            nDrop = i;
            break;
        }
    }
    EraseUndoRecords(0, nDrop);
    m_nUndoPosition = std::max(m_nUndoPosition - nDrop, 0);
    // States before the new first record can no longer be reached.
    if (m_nSavedPosition >= 0)
        m_nSavedPosition = m_nSavedPosition >= nDrop ? m_nSavedPosition - nDrop : -1;
}

void CDocumentTextFile::AddUndoRecord(bool bInsertion, const TextPosition& start, const TextPosition& end,
                                      const std::string& strText, int nKind) {
    if (nKind == undoNotRecorded)
        return;
    // The redo part goes; when the saved text lay in it, no undo position reaches it any more.
    if (m_nUndoPosition < GetUndoRecordCount()) {
        EraseUndoRecords(m_nUndoPosition, GetUndoRecordCount());
        if (m_nSavedPosition > m_nUndoPosition)
            m_nSavedPosition = -1;
    }
    // The first record of an empty list starts an action whatever the flag says, since Undo and
    // DropOldestAction find the bounds of an action by these marks.
    const bool bStartsAction = m_bNextStartsAction || m_undoRecords.empty();
    // The history is bounded in actions, and in memory for the actions before the last: an
    // action, however many records it made (a Replace All of many thousand matches), is never
    // cut, and the action just finished always stays undoable. Records joining the open action
    // drop nothing.
    if (bStartsAction) {
        // With 1024 actions kept, one is dropped and the new one makes 1024 again. The test for
        // two or more keeps the latest action even when it alone exceeds the memory limit.
        while (m_nUndoActions >= 2 && (m_nUndoActions >= kMaxUndoActions || m_nUndoBytes > kMaxUndoBytes))
            DropOldestAction();
    }
    uint32_t nFlags = bInsertion ? uint32_t(undoFlagInsertion) : 0u;
    if (bStartsAction) {
        nFlags |= undoFlagStartsAction;
        m_bNextStartsAction = false;
    }
    m_undoRecords.push_back(std::make_unique<CUndoRecord>(nFlags, start, end, nKind, strText));
    CountRecord(*m_undoRecords.back(), 1);
    m_nUndoPosition = GetUndoRecordCount();
}

// A saved position of -1 matches no undo position, so the text then counts as modified however far
// the user undoes or redoes.
void CDocumentTextFile::SetModifiedFromUndoPosition() {
    SetModifiedFlag(m_nUndoPosition != m_nSavedPosition);
}

// Takes records back from the newest applied one up to and including the one that starts the
// action. Each step overwrites the selection, so the action's first record decides it. With
// nothing to undo the selection stays as passed in, and the answer is still true.
bool CDocumentTextFile::Undo(TextPosition& selStart, TextPosition& selEnd) {
    while (m_nUndoPosition > 0) {
        // The position counts the applied records, so the one to take back sits just below it.
        --m_nUndoPosition;
        const CUndoRecord& record = *m_undoRecords[size_t(m_nUndoPosition)];
        if (record.IsInsertion()) {
            // The raw calls change the text without recording; the recording ones would cut off
            // the redo part and add to the list being walked.
            DeleteTextRaw(1, record.start, record.end);
            selStart = selEnd = record.start;
        } else {
            TextPosition end;
            InsertTextRaw(record.start, end, record.strText, 1, false, 15);
            // Text that comes back is selected from end to end, while a removed insertion leaves
            // an empty selection at its start.
            selStart = record.start;
            selEnd = record.end;
        }
        if (record.StartsAction())
            break;
    }
    SetModifiedFromUndoPosition();
    return true;
}

// The mirror of Undo: applies records forward in their original order, and leaves the caret where
// the action's last record puts it.
bool CDocumentTextFile::Redo(TextPosition& caret) {
    while (m_nUndoPosition < GetUndoRecordCount()) {
        const CUndoRecord& record = *m_undoRecords[size_t(m_nUndoPosition)];
        if (record.IsInsertion()) {
            TextPosition end;
            InsertTextRaw(record.start, end, record.strText, 1, false, 15);
            caret = record.end;
        } else {
            DeleteTextRaw(1, record.start, record.end);
            caret = record.start;
        }
        ++m_nUndoPosition;
        // Tested after stepping on: the first record applied is itself a start, and the start of
        // the following action is where this one ends.
        if (m_nUndoPosition >= GetUndoRecordCount() || m_undoRecords[size_t(m_nUndoPosition)]->StartsAction())
            break;
    }
    SetModifiedFromUndoPosition();
    return true;
}

// The last applied record, which is not the last in the list while there is something to redo. The
// list owns it, so the pointer holds only until the record is dropped or cleared.
const CUndoRecord* CDocumentTextFile::GetLastUndoRecord() const {
    return m_nUndoPosition > 0 ? m_undoRecords[size_t(m_nUndoPosition - 1)].get() : nullptr;
}

const CUndoRecord* CDocumentTextFile::GetUndoRecord(int i) const {
    return i >= 0 && i < GetUndoRecordCount() ? m_undoRecords[size_t(i)].get() : nullptr;
}

std::string CDocumentTextFile::GetUndoName() const {
    bool bSkip = m_bActionOpen; // the first start found belongs to the open action
    for (int i = m_nUndoPosition - 1; i >= 0; --i) {
        if (!m_undoRecords[size_t(i)]->StartsAction())
            continue;
        if (bSkip) {
            bSkip = false;
            continue;
        }
        // An action made of records of several kinds bears the name of its first one.
        return GetUndoActionName(m_undoRecords[size_t(i)].get());
    }
    return std::string();
}

std::string CDocumentTextFile::GetRedoName() const {
    for (int i = m_nUndoPosition; i < GetUndoRecordCount(); ++i)
        if (m_undoRecords[size_t(i)]->StartsAction())
            return GetUndoActionName(m_undoRecords[size_t(i)].get());
    return std::string();
}

void CDocumentTextFile::ClearUndoRecords() {
    // The current text is the saved one only when it was before.
    m_nSavedPosition = m_nSavedPosition == m_nUndoPosition ? 0 : -1;
    // The saved position above has to be settled before this point, because it compares with the
    // undo position reset below.
    m_undoRecords.clear();
    m_nUndoActions = 0;
    m_nUndoBytes = 0;
    m_nUndoPosition = 0;
    m_bActionOpen = false;
    m_bNextStartsAction = false;
}

// ---- Line transforms ----

bool CDocumentTextFile::TabifyRange(int nLine, int nKind, std::string& strText) const {
    strText.clear();
    if (nKind != undoTabify && nKind != undoUntabify)
        return false;
    const int nWidth = GetTabWidth();
    const char* psz = GetLineText(nLine);
    const int nLength = GetLineLength(nLine);
    bool bChanged = false;
    int nColumn = 0;
    // The columns a byte takes, as the view shows it: a character of a UTF-8 text takes one
    // whatever its bytes (the first counts), a byte of an 8-bit text one.
    const std::string_view line(psz, size_t(nLength));
    auto Columns = [&](int i) {
        return bEightBit || (unsigned char)psz[i] < 0x80 || CharStartIndex(line, i, false) == i ? 1 : 0;
    };
    if (nKind == undoTabify) {
        int nRunStart = 0;
        bool bInRun = false;
        for (int i = 0; i < nLength; ++i) {
            char c = psz[i];
            if (IsBlankOrTab(c)) {
                if (!bInRun) {
                    bInRun = true;
                    // The run is remembered in display columns, not bytes, because the width of a
                    // tab depends on where it stands.
                    nRunStart = nColumn;
                }
                // With a width of 4, a tab at column 5 takes 4 - 1 = 3 columns and ends at the
                // stop at column 8.
                nColumn += c == '\t' ? nWidth - nColumn % nWidth : 1;
                continue;
            }
            if (bInRun) {
                // With a width of 4, a run from column 2 to 9 has 7 columns pending. One tab
                // reaches column 4, another column 8, and the one column left is written as a
                // blank.
                int nPending = nColumn - nRunStart;
                int nAt = nRunStart;
                int nLeft = nPending;
                bool bFirst = true;
                for (;;) {
                    int nToStop = nWidth - nAt % nWidth;
                    // A run narrower than one tab width is written as blanks even if it ends on a
                    // stop: with a width of 4, columns 2 to 4 give two blanks.
                    if (nToStop > nLeft || (bFirst && nPending < nWidth))
                        break;
                    strText += '\t';
                    bChanged = true;
                    nAt += nToStop;
                    nLeft -= nToStop;
                    bFirst = false;
                }
                strText.append(size_t(nLeft), ' ');
                bInRun = false;
            }
            strText += c;
            nColumn += Columns(i);
        }
        return bChanged; // blanks and tabs at the end are left out
    }
    for (int i = 0; i < nLength; ++i) {
        char c = psz[i];
        if (c == '\t') {
            int nBlanks = nWidth - nColumn % nWidth;
            strText.append(size_t(nBlanks), ' ');
            nColumn += nBlanks;
            bChanged = true;
        } else {
            strText += c;
            nColumn += Columns(i);
        }
    }
    // Blanks at the end go as well, including those that were tabs until the loop above, so a line
    // without tabs can also count as changed.
    if (!strText.empty() && strText.back() == ' ') {
        while (!strText.empty() && strText.back() == ' ')
            strText.pop_back();
        bChanged = true;
    }
    return bChanged;
}

// Builds the whole new line: indentation computed from the lexer states, then the old text from
// its first character that is neither blank nor tab. stateStart is the state before the line; the
// line's own state is the one at its end.
bool CDocumentTextFile::AutoIndentLine(int nLine, const LexerState& stateStart, std::string& strText) const {
    strText.clear();
    const int nWidth = GetTabWidth();
    const char* psz = GetLineText(nLine);
    const int nLength = GetLineLength(nLine);
    int nIndentWidth = 0;
    bool bHasTab = false, bHasBlank = false;
    int i = 0;
    for (; i < nLength && IsBlankOrTab(psz[i]); ++i) {
        if (psz[i] == ' ') {
            ++nIndentWidth;
            bHasBlank = true;
        } else {
            // A tab moves on to the next stop: with a width of 4, an indent of 5 becomes (5 / 4 +
            // 1) * 4 = 8.
            nIndentWidth = (nIndentWidth / nWidth + 1) * nWidth;
            bHasTab = true;
        }
    }
    // A line of nothing but blanks and tabs becomes empty, and counts as changed when it had any.
    if (i >= nLength)
        return nIndentWidth != 0;

    const char c = psz[i];
    const std::string strRest(psz + i, size_t(nLength - i));
    int nLevel = 0;
    // A line beginning with '#' skips the level computation and goes to column 0, however deep the
    // braces around it.
    if (c != '#') {
        LexerState stateOwn = GetLineLexerState(nLine);
        // The level is stored in an unsigned byte but read as signed, so 255 means -1 and ends as
        // 0 below rather than as a huge indent.
        nLevel = int8_t(stateStart.nBraceLevel);
        // The continuation of a statement goes one level deeper, except where it opens with a
        // brace or "else", which line up with the statement.
        if (stateStart.nContinuation && strRest.compare(0, 4, "else") != 0 && c != '{')
            ++nLevel;
        // A line holding just the closing brace of a block at level 2 ends at level 1, and is
        // indented by that. This replaces the continuation step too.
        if (c == '}')
            nLevel = int8_t(stateOwn.nBraceLevel);
        if (stateOwn.nLabel)
            --nLevel;
        // Has to follow the label step, which can take level 0 to -1; a negative count turned into
        // size_t below would ask for an enormous string.
        if (nLevel < 0)
            nLevel = 0;
    }
    const int nWanted = nLevel * nWidth;
    // Catches indentation of the right width made of the wrong character: with spaces wanted and a
    // width of 4, a single tab at level 1 measures 4 as it should, yet must be rewritten.
    bool bOtherCharacter;
    if (theSettings.UseSpacesForTabs) {
        strText.assign(size_t(nWanted), ' ');
        bOtherCharacter = bHasTab;
    } else {
        strText.assign(size_t(nLevel), '\t');
        bOtherCharacter = bHasBlank;
    }
    size_t nKeep = strRest.size();
    while (nKeep > 0 && IsWhiteInUndo(strRest[nKeep - 1]))
        --nKeep;
    strText.append(strRest, 0, nKeep);
    // Only the indentation decides the answer; white space trimmed from the end of the line does
    // not by itself make it true.
    return nIndentWidth != nWanted || bOtherCharacter;
}
