/*
 * Runs the logic behind the Find, Find in All Files and Find and Replace dialogs without any
 * window. Opening a dialog loads its options from the last search or the stored profile and
 * proposes the view's one-line selection as the find text; a search then selects its match in the
 * view. Find resumes from searchPos, while Replace tracks the match itself in currentPos and
 * bFound and checks it against the view's selection before changing it. Dialog text is UTF-8 and
 * is converted to the document's bytes before it is searched for, measured or inserted. Options
 * and histories are written back after a search or replace, and the last search stays in globals
 * for the next dialog.
 */
#include "editor/find_replace_model.h"

#include "compiler/frontend/source_file.h"
#include "compiler/frontend/source_file_list.h"
#include "core/info_output.h"
#include "core/message_box.h"
#include "core/profile_store.h"
#include "core/text_document.h"
#include "editor/edit_target.h"
#include "editor/search_engine.h"

#include <algorithm>

const char kFindSection[] = "TextView::Find";

namespace {

// Numbers the keys from 0, so index 3 gives the prefix followed by "3". LoadHistory and
// SaveHistory must build keys the same way or stored entries are lost.
std::string HistoryKey(const char* pszPrefix, int nIndex) {
    return std::string(pszPrefix) + std::to_string(nIndex);
}

// Strict text order, line first and then column: a position is not before itself, which the stop
// test of Replace All relies on.
bool IsBefore(const TextPosition& a, const TextPosition& b) {
    return a.nLine < b.nLine || (a.nLine == b.nLine && a.nColumn < b.nColumn);
}

} // namespace

// ---- the history combo -------------------------------------------------------------------------

int CHistoryComboModel::FindExactEntry(const std::string& strText) const {
    // The comparison is case-sensitive, so "Foo" and "foo" are separate history entries.
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i] == strText)
            return int(i);
    return -1;
}

// strCurrent goes both ways: a text passed in is kept as the edit text, while an empty one is
// filled with the first stored entry, the most recently used.
void CHistoryComboModel::LoadHistory(std::string& strCurrent) {
    entries.clear();
    for (int i = 0; i < nMaxHistory; ++i) {
        std::string strEntry = GetProfileString(pszSection, HistoryKey(pszKeyPrefix, i), "");
        // The first empty key ends the list; SaveHistory writes one behind the last entry for this
        // purpose.
        if (strEntry.empty())
            break;
        // Of two equal stored entries the later one stays: A, B, A loads as B, A.
        int nEqual = FindExactEntry(strEntry);
        if (nEqual >= 0)
            entries.erase(entries.begin() + nEqual);
        entries.push_back(strEntry);
        if (strCurrent.empty())
            strCurrent = strEntry;
    }
    nSelection = -1;
    strEditText = strCurrent;
}

// Keeps the list ordered by last use and free of duplicates: a known text moves to the front, a
// new one pushes out the oldest when the list is full.
void CHistoryComboModel::AddToHistory(const std::string& strText) {
    if (!entries.empty() && entries.front() == strText) {
        strEditText = strText;
        return;
    }
    // Removing the equal entry comes before the size check, so reusing a text in a full list frees
    // its own slot and costs no other entry.
    int nEqual = FindExactEntry(strText);
    if (nEqual >= 0)
        entries.erase(entries.begin() + nEqual);
    if (int(entries.size()) >= nMaxHistory)
        entries.pop_back();
    entries.insert(entries.begin(), strText);
    nSelection = 0;
    strEditText = strText;
}

// The list is written whenever there is a text: leaving the combo for a button already put the
// text first, and skipping the write then would lose a new entry.
void CHistoryComboModel::SaveHistory() {
    if (strEditText.empty())
        return;
    AddToHistory(std::string(strEditText));
    CProfileBatch batch;
    int n = std::min(int(entries.size()), nMaxHistory);
    for (int i = 0; i < n; ++i)
        WriteProfileString(pszSection, HistoryKey(pszKeyPrefix, i), entries[size_t(i)]);
    // Ends the stored list. With three entries, keys 0 to 2 hold them and key 3 becomes empty, so
    // leftovers of a longer list behind it are not read back.
    WriteProfileString(pszSection, HistoryKey(pszKeyPrefix, n), "");
}

// Updates the list in memory alone; the profile is written by SaveHistory.
void CHistoryComboModel::OnKillFocus() {
    if (!strEditText.empty())
        AddToHistory(std::string(strEditText));
}

// ---- the dialogs' base ---------------------------------------------------------------------------

int32_t CFindDialogModel::GetSearchFlags() const {
    // Direction 0 searches up; other values leave findUp out and search down.
    return (bMatchCase ? findMatchCase : 0) | (bWholeWord ? findWholeWord : 0) |
           (nDirection == 0 ? findUp : 0);
}

// Gives an empty string without a view, a document or a selection, and for a selection over
// several lines, so callers need just one test for "nothing to propose".
std::string CFindDialogModel::GetSingleLineSelection() const {
    TextPosition start, end;
    CDocumentTextFile* pDocument = pView ? pView->GetTextDocument() : nullptr;
    if (!pDocument || !pView->GetSelection(start, end) || start.nLine != end.nLine)
        return std::string();
    std::string strText;
    pDocument->GetRangeText(start, end, strText);
    return strText;
}

void CFindDialogModel::ReportNotFound() const {
    VeltraMessageBox(FormatCannotFindMessage(GetFindText()), MB_OK);
}

void CFindDialogModel::OnInitDialog() {
    LoadOptions();
}

// A search already made in this session wins over the profile. The find text is chosen in this
// order: the one-line selection, the last find text, then the newest history entry, which
// LoadHistory fills in.
void CFindDialogModel::LoadOptions() {
    std::string strProposal = GetSingleLineSelection();
    if (g_bLastFindValid) {
        bMatchCase = (g_nLastFindFlags & findMatchCase) != 0;
        bWholeWord = (g_nLastFindFlags & findWholeWord) != 0;
        nDirection = (g_nLastFindFlags & findUp) != 0 ? 0 : 1;
        if (strProposal.empty())
            strProposal = g_strLastFindText;
    } else {
        g_strLastFindText.clear();
        bMatchCase = GetProfileInt(kFindSection, "MatchCase", 0);
        bWholeWord = GetProfileInt(kFindSection, "WholeWord", 0);
        // The direction is not kept in the profile, so the first dialog of a session searches
        // down.
        nDirection = 1;
    }
    findCombo.LoadHistory(strProposal);
    bFindNextEnabled = !GetFindText().empty();
    // The search starts at the caret as it stands when the dialog opens.
    searchPos = pView ? pView->GetCaret() : TextPosition{};
}

void CFindDialogModel::SaveOptions() {
    g_bLastFindValid = true;
    g_nLastFindFlags = GetSearchFlags();
    CProfileBatch batch;
    WriteProfileInt(kFindSection, "MatchCase", bMatchCase);
    WriteProfileInt(kFindSection, "WholeWord", bWholeWord);
    // Later dialogs read these globals before the profile, so flags and text must be set together
    // with g_bLastFindValid.
    g_strLastFindText = GetFindText();
    findCombo.SaveHistory();
}

// bForce enables the button even while the find text is empty.
void CFindDialogModel::UpdateButtons(bool bForce) {
    bFindNextEnabled = bForce || !GetFindText().empty();
}

// ---- Find ----------------------------------------------------------------------------------------

void CFindModel::DoFind() {
    CDocumentTextFile* pDocument = pView ? pView->GetTextDocument() : nullptr;
    if (!pDocument)
        return;
    const int32_t nFlags = GetSearchFlags();
    // Converted once, because the size in the document's own bytes is also the length to select
    // below.
    const std::string strFind = pDocument->FromUtf8(GetFindText());
    TextPosition found;
    // Wraps around the document's end. A failed search returns before SaveOptions, so its text and
    // flags are not remembered.
    if (!SearchEngine(*pDocument).FindInDocument(strFind, searchPos, nFlags, true, found)) {
        ReportNotFound();
        return;
    }
    pView->SelectRange(found, int(strFind.size()));
    // SelectRange leaves the caret at the match's end. For a match of 3 characters at column 4, a
    // search down goes on from column 7 and a search up from column 4.
    searchPos = (nFlags & findUp) ? found : pView->GetCaret();
    SaveOptions();
}

void CFindModel::OnMarkAll() {
    CDocumentTextFile* pDocument = pView ? pView->GetTextDocument() : nullptr;
    if (!pDocument)
        return;
    // Drops findUp: the loop below walks down the lines and detects the wrap by a falling line
    // number.
    const int32_t nFlags = GetSearchFlags() & (findMatchCase | findWholeWord);
    const SearchEngine engine(*pDocument);
    searchPos = TextPosition{0, 0};
    const std::string strFind = pDocument->FromUtf8(GetFindText());
    TextPosition found;
    bool bFound = engine.FindInDocument(strFind, searchPos, nFlags, true, found);
    if (!bFound)
        ReportNotFound();
    while (bFound) {
        pDocument->SetLineMarker(markerBookmark, found.nLine, true, false);
        if (found.nLine < searchPos.nLine)
            break; // the search wrapped: every line is marked
        searchPos = TextPosition{0, found.nLine + 1};
        bFound = engine.FindInDocument(strFind, searchPos, nFlags, true, found);
    }
    // Asks the document instead of using bFound, so bookmarks set earlier still count when this
    // search finds nothing.
    pView->SetHasBookmarks(pDocument->FindFirstMarkedLine(markerBookmark) >= 0);
    SaveOptions();
}

// ---- Find in All Files -----------------------------------------------------------------------------

void CFindInFilesModel::DoFind() {
    bEndDialog = true;
    nHits = 0;
    if (GetFindText().empty()) {
        SaveOptions();
        return;
    }
    // The whole-word option is ignored for a find text that ContainsFindWordChar rejects.
    const bool bWhole = bWholeWord && ContainsFindWordChar(GetFindText());
    // Without an output the hits are still counted, but no result lines are written.
    CDocumentWithText* pResults = pOutput ? pOutput->GetFindInFilesDocument() : nullptr;
    if (pResults)
        ClearTextDocumentAndMessages(pResults);
    for (const FindInFilesSource& source : sources) {
        if (!source.pDocument)
            continue;
        bool bFileNamed = false;
        // The dialog's text is UTF-8; each file is searched in its own bytes, as Find does.
        const std::string strFind = source.pDocument->FromUtf8(GetFindText());
        // Without match case both sides are converted to upper case; the text is prepared once per
        // file and each line as it is tested.
        const std::string strText = bMatchCase ? strFind : UpperCaseText(strFind);
        for (int nLine = 0; nLine < source.pDocument->GetLineCount(); ++nLine) {
            const CTextLine* pLine = source.pDocument->GetLine(nLine);
            std::string strLine = pLine->GetString();
            // A line counts once however many matches it holds, so nHits is the number of matching
            // lines.
            if (FindInLine(bMatchCase ? strLine : UpperCaseText(strLine), strText, 0, bWhole) < 0)
                continue;
            const CSourcePosition position{source.nFileIndex, nLine};
            if (pResults) {
                // The file's heading is written just before its first hit, so files without hits
                // leave no trace in the results.
                if (!bFileNamed)
                    AppendTextLines(pResults, 0, 20, "File: " + source.strPath, position, pLine->nSerial);
                AppendTextLines(pResults, 0, 0, source.pDocument->ToUtf8(strLine), position, pLine->nSerial);
            }
            bFileNamed = true;
            ++nHits;
        }
    }
    if (pResults)
        ClearTextDocument(pResults);
    if (pOutput) {
        pOutput->ShowFindInFilesPane();
        pOutput->SetCompileStatusPane(nHits == 0 ? std::string("No items found")
                                                 : std::to_string(nHits) + " occurences found");
    }
    SaveOptions();
}

// Missing files are skipped, but each source keeps its index in the compilation's list, which the
// result positions refer to.
std::vector<FindInFilesSource> GetCompiledSourceFiles() {
    std::vector<FindInFilesSource> sources;
    for (int i = 0; i < TheCompilation().sourceFiles.GetCount(); ++i)
        if (CSourceFile* pFile = TheCompilation().sourceFiles.GetFile(i))
            sources.push_back(
                FindInFilesSource{i, TheCompilation().sourceFiles.GetSourceFilePathName(i), pFile});
    return sources;
}

// ---- Find and Replace ------------------------------------------------------------------------------

void CReplaceModel::LoadOptions() {
    CFindDialogModel::LoadOptions();
    // An empty proposal makes LoadHistory put the newest replacement into the edit field.
    std::string strNone;
    replaceCombo.LoadHistory(strNone);
}

void CReplaceModel::OnInitDialog() {
    CFindDialogModel::OnInitDialog();
    std::string strSelected = GetSingleLineSelection();
    replaceCombo.LoadHistory(strSelected);
    TextPosition start, end;
    const bool bSelection = pView && pView->GetSelection(start, end);
    // A one-line selection counts as a match already found, so Replace can act on it without
    // searching; IsCurrentMatchSelected still compares it with the find text first.
    if (bSelection && start.nLine == end.nLine && start != end) {
        bFound = 1;
        currentPos = start;
    }
    CDocumentTextFile* pDocument = pView ? pView->GetTextDocument() : nullptr;
    // nReplaceIn is 1 for the whole document and 0 for the selection. Only a selection over
    // several lines becomes the search range; a shorter one is taken as find text.
    if (!bSelection || start.nLine == end.nLine) {
        nReplaceIn = 1;
        bSelectionAllowed = 0;
        if (pView)
            pView->SetReplaceInSelection(false, TextPosition{}, TextPosition{});
        searchPos = rangeStart = pView ? pView->GetCaret() : TextPosition{};
        rangeEnd = pDocument ? SearchEngine(*pDocument).GetDocumentEnd() : TextPosition{};
    } else {
        // pView needs no test here, since this branch requires bSelection, which is false without
        // a view.
        pView->SetReplaceInSelection(true, start, end);
        nReplaceIn = 0;
        bSelectionAllowed = 1;
        searchPos = rangeStart = start;
        rangeEnd = end;
    }
    UpdateButtons(false);
}

void CReplaceModel::UpdateButtons(bool bForce) {
    CFindDialogModel::UpdateButtons(bForce);
    bReplaceEnabled = bFindNextEnabled;
}

void CReplaceModel::SaveOptions() {
    CFindDialogModel::SaveOptions();
    replaceCombo.SaveHistory();
    WriteProfileInt(kFindSection, "ReplaceInSelectionOnly", nReplaceIn);
}

int CReplaceModel::LoadStoredReplaceIn() {
    return GetProfileInt(kFindSection, "ReplaceInSelectionOnly", 1);
}

// Searches down from currentPos, in the selected range or the whole document; bWrap has no effect
// in the range. A match is selected and becomes currentPos. On failure currentPos stays, and
// searchPos goes back to the start of the range or document for the next attempt.
bool CReplaceModel::FindNextMatch(bool bShowMessage, bool bWrap) {
    CDocumentTextFile* pDocument = pView ? pView->GetTextDocument() : nullptr;
    if (!pDocument)
        return false;
    const int32_t nFlags = GetSearchFlags() & (findMatchCase | findWholeWord);
    const SearchEngine engine(*pDocument);
    const std::string strFind = pDocument->FromUtf8(GetFindText());
    TextPosition found;
    const bool bMatch = nReplaceIn == 0
                            ? engine.FindText(strFind, currentPos, rangeStart, rangeEnd, nFlags, false, found)
                            : engine.FindInDocument(strFind, currentPos, nFlags, bWrap, found);
    if (bMatch) {
        pView->SelectRange(found, int(strFind.size()));
        currentPos = found;
        return true;
    }
    if (bShowMessage)
        ReportNotFound();
    searchPos = nReplaceIn == 0 ? rangeStart : TextPosition{0, 0};
    return false;
}

// The current match is only trusted while the view still selects the find text there: the find
// text or the selection may have changed since it was found.
bool CReplaceModel::IsCurrentMatchSelected() const {
    CDocumentTextFile* pDocument = pView ? pView->GetTextDocument() : nullptr;
    TextPosition start, end;
    if (!bFound || !pDocument || !pView->GetSelection(start, end) || start != currentPos)
        return false;
    std::string strSelected;
    pDocument->GetRangeText(start, end, strSelected);
    const std::string strFind = pDocument->FromUtf8(GetFindText());
    // Compares under the same case rule as the search, so a match found as "FOO" for "foo" is
    // still accepted.
    if (GetSearchFlags() & findMatchCase)
        return strSelected == strFind;
    return UpperCaseText(strSelected) == UpperCaseText(strFind);
}

void CReplaceModel::DoFind() {
    if (!bFound) {
        currentPos = searchPos;
    } else {
        // Moves one column past the match's start, not its end, so overlapping matches are found:
        // "aa" in "aaa" matches at column 0 and then at column 1.
        currentPos.nColumn += 1;
    }
    bFound = FindNextMatch(true, true);
    SaveOptions();
}

// A position at or after the end of a replaced match follows the text behind it: along its line
// by the change in length, and down by the line breaks the replacement holds; a position on a
// later line moves down by those breaks alone.
namespace {
void ShiftBehindReplacement(TextPosition& pos, const TextPosition& match, int nFindLength,
                            const TextPosition& newEnd) {
    // A match of 3 at column 4 ends at 7. If 5 characters replace it, newEnd is column 9 and a
    // position at column 10 moves to 9 + 10 - 7 = 12. Positions before or inside the match stay.
    const int nMatchEnd = match.nColumn + nFindLength;
    if (pos.nLine == match.nLine && pos.nColumn >= nMatchEnd)
        pos = TextPosition{newEnd.nColumn + pos.nColumn - nMatchEnd, newEnd.nLine};
    else if (pos.nLine > match.nLine)
        pos.nLine += newEnd.nLine - match.nLine;
}
} // namespace

// Expects the view to select the match at currentPos. Replaces it, moves the range ends and the
// followers along with the text, then selects the next match, leaving bFound to tell whether there
// is one.
void CReplaceModel::ReplaceCurrent(bool bWrap, std::initializer_list<TextPosition*> followers) {
    CDocumentTextFile* pDocument = pView->GetTextDocument();
    const TextPosition match = currentPos;
    const std::string strReplace = pDocument->FromUtf8(GetReplaceText());
    const int nFindLength = int(pDocument->FromUtf8(GetFindText()).size());
    TextPosition newStart = match, newEnd = match;
    if (pView->ReplaceSelection(strReplace)) {
        // The new text is selected: its end is where the text behind the match now begins.
        if (!pView->GetSelection(newStart, newEnd))
            newEnd = pView->GetCaret();
        // The range must follow the change in length, or later matches near its end would be
        // missed or text behind it searched.
        for (TextPosition* pPos : {&rangeStart, &rangeEnd})
            ShiftBehindReplacement(*pPos, match, nFindLength, newEnd);
        for (TextPosition* pPos : followers)
            ShiftBehindReplacement(*pPos, match, nFindLength, newEnd);
    }
    // The search goes on after the new text, so a replacement is never searched again.
    currentPos = newEnd;
    bFound = FindNextMatch(false, bWrap);
}

// Keeps a match that is still selected, else searches anew from searchPos and reports a failure.
// The returned document may be non-null without a match, so callers must test bFound too.
CDocumentTextFile* CReplaceModel::SeekCurrentMatch() {
    CDocumentTextFile* pDocument = pView ? pView->GetTextDocument() : nullptr;
    if (pDocument && !IsCurrentMatchSelected()) {
        currentPos = searchPos;
        bFound = FindNextMatch(true, true);
    }
    return pDocument;
}

void CReplaceModel::OnReplace() {
    CDocumentTextFile* pDocument = SeekCurrentMatch();
    if (!pDocument || !bFound)
        return;
    pDocument->PrepareUndoRecord(false);
    ReplaceCurrent(true);
    // Closes the undo step, so the next replacement can be undone on its own.
    pView->BeginUndoAction();
    SaveOptions();
}

void CReplaceModel::OnReplaceAll() {
    CDocumentTextFile* pDocument = pView ? pView->GetTextDocument() : nullptr;
    if (!pDocument)
        return;
    // The passes meet where the search starts: the current match, else the caret. The first pass
    // never wraps, so no text is searched twice.
    if (!IsCurrentMatchSelected())
        currentPos = searchPos;
    // Copied before the first search, because currentPos moves with each match.
    TextPosition stop = currentPos;
    // The view follows the matches without scrolling to each: it selects and scrolls once, at the
    // end, and paints once.
    pView->HoldScrolling(true);
    bFound = FindNextMatch(false, false);
    pDocument->PrepareUndoRecord(false);
    const int nFindLength = int(pDocument->FromUtf8(GetFindText()).size());
    int nReplaced = 0;
    // Where the first pass made its first replacement: a match of the second pass must end
    // before it, or it would be made partly of new text.
    bool bFirstPassReplaced = false;
    TextPosition firstReplaced;
    while (bFound) {
        // Recorded before ReplaceCurrent, which already moves currentPos on to the next match.
        if (!bFirstPassReplaced)
            firstReplaced = currentPos, bFirstPassReplaced = true;
        // stop is not passed along: the first pass changes text at or behind it, so it keeps its
        // place.
        ReplaceCurrent(false);
        ++nReplaced;
    }
    currentPos = TextPosition{0, 0};
    bFound = FindNextMatch(false, false);
    while (bFound && IsBefore(currentPos, stop)) {
        const TextPosition matchEnd{currentPos.nColumn + nFindLength, currentPos.nLine};
        // Example: find "aa" in "aaa" from column 1 and replace it by "ab". The first pass leaves
        // "aab"; the second finds "aa" at column 0, ending at 2, past the replacement at 1, so it
        // stops.
        if (bFirstPassReplaced && IsBefore(firstReplaced, matchEnd))
            break;
        // Replacements now happen in front of both marks, so they must move too: 3 characters
        // turned into 5 earlier on the same line shift a stop at column 10 to 12.
        if (bFirstPassReplaced)
            ReplaceCurrent(false, {&stop, &firstReplaced});
        else
            ReplaceCurrent(false, {&stop});
        ++nReplaced;
    }
    if (nReplaced == 0)
        ReportNotFound();
    pView->BeginUndoAction();
    // Both ends have followed the replacements, so the selection covers the same passage with its
    // new text.
    if (nReplaceIn == 0)
        pView->SetSelection(rangeStart, rangeEnd);
    pView->HoldScrolling(false);
    // The next Find starts from searchPos, which the failed search ending the first pass set to
    // the start of the range or document.
    bFound = 0;
    SaveOptions();
}
