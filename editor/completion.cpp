/*
 * Offers names that fit the text at the caret and puts the chosen one into the document. After a
 * typed character the fragment left of the caret goes to the list, which refills itself from
 * symbol and macro names or, when the fragment merely grew, drops the entries that no longer fit.
 * A caret moved elsewhere clears the list, and a bracket right before the caret fills it with the
 * values of an enumerated type. The list keeps its prefix, type filter and entries between calls,
 * so a keystroke builds on the one before it.
 */
#include "editor/completion.h"

#include "core/settings.h"
#include "core/text_document.h"
#include "editor/edit_target.h"

#include <cctype>

namespace {

// Letters, digits and '_' make the fragment; '$' also counts as part of a word right of the caret.
bool IsNameChar(char c) {
    // The cast matters: isalnum is undefined for a negative char, which a byte above 0x7F can be.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}
bool IsWordCharOrDollar(char c) {
    return IsNameChar(c) || c == '$';
}

} // namespace

// ---- the list --------------------------------------------------------------------------------------

CCodeCompletionListModel::CCodeCompletionListModel(const ICompletionSymbols& symbolsIn,
                                                   const IListMetrics* pMetricsIn)
    : symbols(symbolsIn), pMetrics(pMetricsIn) {
    SetMaxRowsAndFit(pMetrics);
}

int CCodeCompletionListModel::GetMaxItems() {
    return theSettings.MaxItemsInAutoCompleteList;
}

// Without metrics there is nothing to measure with; the entries and the selection work all the
// same.
void CCodeCompletionListModel::Fit() {
    if (pMetrics)
        FitToContents(*pMetrics);
}

void CCodeCompletionListModel::Reset(bool bClearTypeFilter) {
    // UpdateForFragment keeps the filter, so that typing after "(" still narrows by the argument's
    // type; a new start in TriggerCompletion clears it.
    if (bClearTypeFilter)
        pTypeFilter = nullptr;
    strPrefix.clear();
    ResetContent();
    Enable(false);
    bVisible = false;
    m_bPlaceholder = true;
}

bool CCodeCompletionListModel::AcceptSymbol(CompletionSymbol pSymbol) const {
    if (!pTypeFilter)
        return true;
    // The types are compared as handles, not by name. An enumerated type is refused even when it
    // resolves to the filter, because its name is not one of its values.
    if (symbols.GetResolvedTypedef(pSymbol) != pTypeFilter || symbols.IsEnumType(pSymbol))
        return false;
    return !symbols.IsParameter(pSymbol) || symbols.IsParameterOfUserProcedure(pSymbol);
}

// Whole names are compared, so a macro "MOTOR" still shows beside "motorA"; a macro that only
// differs in letter case from a listed symbol shows once, as the symbol.
void CCodeCompletionListModel::FindOrAddEntry(const std::string& strName) {
    // The first spelling added wins, and Fill visits symbols before macros.
    if (FindEntryNoCase(strName) >= 0)
        return;
    AddString(strName);
}

// Adds to whatever the list holds, so the caller resets it first and then sets strPrefix. An empty
// prefix would match everything and therefore offers nothing.
void CCodeCompletionListModel::Fill() {
    if (strPrefix.empty())
        return;
    symbols.ForEachGlobalSymbol([&](CompletionSymbol pSymbol) {
        if (!AcceptSymbol(pSymbol))
            return;
        // Parameters declared in other files are left out; other symbols are taken wherever they
        // are declared.
        if (symbols.IsParameter(pSymbol) && !symbols.IsDeclaredInMainFile(pSymbol))
            return;
        std::string strName = symbols.GetName(pSymbol);
        if (StartsWithNoCase(strName, strPrefix))
            FindOrAddEntry(strName);
    });
    symbols.ForEachMacroName([&](const std::string& strName) {
        if (StartsWithNoCase(strName, strPrefix))
            FindOrAddEntry(strName);
    });
    Show();
}

// Narrows the present entries without walking the tables. That is enough because the new prefix
// extends the old one, so no name outside the list can begin to match.
void CCodeCompletionListModel::FilterByPrefix() {
    if (GetCount() == 0)
        return;
    bool bRemoved = false;
    // Runs from the end, since a deletion moves the later entries down and a forward loop would
    // skip one.
    for (int i = GetCount() - 1; i >= 0; --i)
        if (!StartsWithNoCase(GetItemText(i), strPrefix)) {
            DeleteString(i);
            bRemoved = true;
        }
    // A single entry goes on even when nothing was removed: with "motor" listed, typing the last
    // letter of "motor" removes nothing but completes the word.
    if (!bRemoved && GetCount() != 1)
        return;
    // The comparison respects letter case, so "Motor" stays on offer for a typed "motor". The
    // reset also empties strPrefix, which makes the next fragment fill the list from the tables
    // again.
    if (GetCount() == 0 || (GetCount() == 1 && GetItemText(0) == strPrefix)) {
        Reset(false);
        return;
    }
    Fit();
    // One threshold for showing and for filtering: shown while at most that many match.
    if (GetCount() <= GetMaxItems()) {
        Enable(true);
        bVisible = true;
        SelectFirst();
    }
}

bool CCodeCompletionListModel::UpdateForFragment(const std::string& strFragment) {
    if (strPrefix.empty() && strFragment.empty())
        return false;
    // From "mo" to "mot" the list is filtered; from "mot" back to "mo" it has to be refilled, as
    // names dropped earlier fit again. A prefix for which Fill found nothing stays stored, so
    // longer fragments do not walk the tables again.
    if (!strPrefix.empty() && strFragment.compare(0, strPrefix.size(), strPrefix) == 0) {
        strPrefix = strFragment;
        FilterByPrefix();
        return true;
    }
    // The reset clears strPrefix, so it has to come before the assignment, and Fill needs the new
    // prefix.
    Reset(false);
    strPrefix = strFragment;
    Fill();
    return true;
}

// Clears the filter first, so that each early return leaves none behind. Any bracket other than
// '[' is treated as a call.
void CCodeCompletionListModel::ShowArgumentValues(char cBracket, const std::string& strName) {
    pTypeFilter = nullptr;
    CompletionSymbol pSymbol = symbols.FindGlobalSymbol(strName);
    if (!pSymbol)
        return;
    CompletionSymbol pType = nullptr;
    if (cBracket == '[') {
        if (!symbols.IsArray(pSymbol))
            return;
        pType = symbols.GetFirstIndexTypedef(pSymbol);
    } else {
        if (!symbols.IsProcedure(pSymbol))
            return;
        CompletionSymbol pParameter = symbols.GetFirstParameter(pSymbol);
        if (!pParameter)
            return;
        pType = symbols.GetResolvedTypedef(pParameter);
    }
    // Only an enumerated type has values to offer; for a plain number nothing is shown.
    if (!pType || !symbols.IsEnumType(pType))
        return;
    // Set before the walk below, because AcceptSymbol takes every symbol while the filter is null.
    // A member that the walk meets again is not added twice.
    pTypeFilter = pType;
    for (const std::string& strMember : symbols.GetEnumMemberNames(pType))
        FindOrAddEntry(strMember);
    symbols.ForEachGlobalSymbol([&](CompletionSymbol pCandidate) {
        if (AcceptSymbol(pCandidate))
            FindOrAddEntry(symbols.GetName(pCandidate));
    });
    Show();
}

void CCodeCompletionListModel::Show() {
    if (GetCount() == 0)
        return;
    Fit();
    // Too many matches hide the list but keep its entries, so FilterByPrefix can show it later:
    // with a limit of 20, 50 names for "m" stay hidden and the 12 left for "mo" appear.
    if (GetCount() > GetMaxItems() || (GetCount() == 1 && GetItemText(0) == strPrefix)) {
        bVisible = false;
        return;
    }
    Enable(true);
    bVisible = true;
    SelectFirst();
}

// The entries stay in the list; with bVisible false, IsListActive lets the keys pass to the view.
void CCodeCompletionListModel::HideByEscape() {
    bVisible = false;
    bHiddenByEscape = true;
}

void CCodeCompletionListModel::MoveSelection(int nDelta) {
    if (GetCount() == 0)
        return;
    // Without a selection either direction picks the first entry. The ends do not wrap: with three
    // entries, moving down from index 2 gives 3, which is cut back to 2.
    int nNew = GetSelection() < 0 ? 0 : GetSelection() + nDelta;
    if (nNew < 0)
        nNew = 0;
    if (nNew >= GetCount())
        nNew = GetCount() - 1;
    SetSelection(nNew);
}

// ---- the view's part ---------------------------------------------------------------------------------

CCodeCompletion::CCodeCompletion(IEditTarget& viewIn, const ICompletionSymbols& symbolsIn,
                                 const IListMetrics* pMetricsIn)
    : view(viewIn), symbols(symbolsIn), pMetrics(pMetricsIn) {}

// Mode 0 with a fragment updates the list; any other mode, or an empty fragment, starts afresh and
// offers something just after a bracket.
bool CCodeCompletion::TriggerCompletion(int nMode) {
    CDocumentTextFile* pDocument = view.GetTextDocument();
    const TextPosition caret = view.GetCaret();
    if (!theSettings.CodeCompletion || !pDocument || view.IsInCommentOrString(caret))
        return false;
    if (!pList)
        pList = std::make_unique<CCodeCompletionListModel>(symbols, pMetrics);
    const std::string strLine = pDocument->GetLineString(caret.nLine);
    const int nCaret = std::min(caret.nColumn, int(strLine.size()));
    int nStart = nCaret;
    // With "x = mot" and the caret at column 7, nStart stops at 4 and the fragment is "mot".
    while (nStart > 0 && IsNameChar(strLine[size_t(nStart - 1)]))
        --nStart;
    pList->anchor = TextPosition{nStart, caret.nLine};
    if (nCaret < int(strLine.size()) && IsWordCharOrDollar(strLine[size_t(nCaret)])) {
        // Inside a word nothing is completed; a caret that moved there takes the list away,
        // which would otherwise still offer (and insert) the names of the old place.
        if (nMode != 0)
            pList->Reset(true);
        return false;
    }
    strFragment = strLine.substr(size_t(nStart), size_t(nCaret - nStart));
    if (nMode == 0 && !strFragment.empty()) {
        pList->UpdateForFragment(strFragment);
        return false;
    }
    pList->Reset(true);
    if (strFragment.empty() && nCaret > 0 &&
        (strLine[size_t(nCaret - 1)] == '[' || strLine[size_t(nCaret - 1)] == '(')) {
        const char cBracket = strLine[size_t(nCaret - 1)];
        // For "Move(" with the caret at 5 the bracket is at index 4, the scan back reaches 0 and
        // strFragment becomes the name "Move"; the anchor is column 3, the name's last letter.
        int nNameStart = nCaret - 1;
        while (nNameStart > 0 && IsNameChar(strLine[size_t(nNameStart - 1)]))
            --nNameStart;
        strFragment = strLine.substr(size_t(nNameStart), size_t(nCaret - 1 - nNameStart));
        pList->anchor = TextPosition{nCaret - 2, caret.nLine};
        pList->ShowArgumentValues(cBracket, strFragment);
    }
    return false;
}

// When the caret lies within a selection, the list is left as it is unless the selection is on one
// line, holds word characters alone and is followed by another character that ends the word. In
// "run = 1;" selecting "run" goes on, selecting "ru" does not.
void CCodeCompletion::OnCaretMoved() {
    if (!view.CanEdit())
        return;
    CDocumentTextFile* pDocument = view.GetTextDocument();
    TextPosition start, end;
    const TextPosition caret = view.GetCaret();
    if (pDocument && view.GetSelection(start, end) && start != end) {
        const bool bInside =
            (start.nLine < caret.nLine || (start.nLine == caret.nLine && start.nColumn <= caret.nColumn)) &&
            (caret.nLine < end.nLine || (caret.nLine == end.nLine && caret.nColumn <= end.nColumn));
        if (bInside) {
            if (start.nLine != end.nLine)
                return;
            const std::string strLine = pDocument->GetLineString(start.nLine);
            for (int i = start.nColumn; i < end.nColumn && i < int(strLine.size()); ++i)
                if (!IsWordCharOrDollar(strLine[size_t(i)]))
                    return;
            if (end.nColumn >= int(strLine.size()) || IsWordCharOrDollar(strLine[size_t(end.nColumn)]))
                return;
        }
    }
    // A nonzero mode, so the old list is cleared rather than narrowed.
    TriggerCompletion(2);
}

// Replaces the typed prefix by the whole entry, which also brings in the entry's letter case:
// "mot" becomes "Motor".
void CCodeCompletion::InsertCompletion() {
    CDocumentTextFile* pDocument = view.GetTextDocument();
    if (!view.CanEdit() || !pDocument) {
        view.MessageBeep();
        return;
    }
    if (!pList || !pList->HasSelection())
        return;
    const std::string strEntry = pList->GetItemText(pList->GetSelection());
    const int n = int(pList->strPrefix.size());
    TextPosition selStart, selEnd;
    const bool bSelection = view.GetSelection(selStart, selEnd) && selStart != selEnd;
    TextPosition caret = view.GetCaret();
    // Right after typing, the insertion joins the typed characters' undo step.
    const CUndoRecord* pLast = pDocument->GetLastUndoRecord();
    const bool bMerge = pLast && ((pLast->nKind == undoTyping && pLast->end == caret && !bSelection) ||
                                  pLast->nKind == undoAutoIndent);
    // Has to precede the deletion below, so that removing the prefix and inserting the entry are
    // undone together.
    pDocument->PrepareUndoRecord(bMerge);
    TextPosition pos = caret;
    if (bSelection) {
        view.DeleteSelection();
        pos = selStart;
    } else if (n > 0) {
        // A caret at column 7 with a prefix of 3 selects columns 4 to 7. Values offered after a
        // bracket have an empty prefix and are just inserted.
        TextPosition from{std::max(caret.nColumn - n, 0), caret.nLine};
        view.SetSelection(from, caret);
        view.DeleteSelection();
        pos = from;
    }
    pos = pDocument->ClampPosition(pos);
    TextPosition end;
    pDocument->InsertText(pos, end, strEntry, undoTyping);
    view.GoToPosition(end);
    view.BeginUndoAction();
}

bool CCodeCompletion::IsListActive() const {
    return theSettings.CodeCompletion && pList && pList->GetCount() > 0 && pList->IsVisible();
}

bool CCodeCompletion::OnKeyDown(EListKey eKey, bool bShift) {
    if (!IsListActive())
        return false;
    const bool bUpDown = (eKey == EListKey::Up || eKey == EListKey::Down) && !bShift;
    // With one entry there is nothing to move to, so the list goes and the arrow key moves the
    // caret in the view.
    if (bUpDown && pList->GetCount() == 1) {
        DestroyCompletionList();
        return false;
    }
    if (eKey == EListKey::Enter) {
        if (!pList->HasSelection())
            return false;
        InsertCompletion();
        return true;
    }
    if (bUpDown) {
        pList->MoveSelection(eKey == EListKey::Up ? -1 : 1);
        return true;
    }
    return false;
}

bool CCodeCompletion::OnChar(EListKey eKey, bool bControl) {
    if (!IsListActive())
        return false;
    if (eKey == EListKey::Space && bControl) {
        if (pList->GetCount() == 1) {
            pList->SelectFirst();
            InsertCompletion();
        }
        return false; // the space is the view's as well
    }
    if (eKey == EListKey::Enter || eKey == EListKey::Tab) {
        if (!pList->HasSelection())
            return false;
        InsertCompletion();
        return true;
    }
    if (eKey == EListKey::Escape) {
        if (pList->bHiddenByEscape)
            return false;
        pList->HideByEscape();
        return true;
    }
    return false;
}

// Enter, Tab and Ctrl+Space are reported as consumed before OnChar sees them, since it would
// insert the entry for a key OnListKeyDown has to deal with.
bool CCodeCompletion::OnListChar(EListKey eKey, bool bControl) {
    if (!pList)
        return false;
    if (eKey == EListKey::Escape) {
        pList->HideByEscape();
        return true;
    }
    if (eKey == EListKey::Enter || eKey == EListKey::Tab || (eKey == EListKey::Space && bControl))
        return true; // the list box's own handling
    return OnChar(eKey, bControl);
}

bool CCodeCompletion::OnListKeyDown(EListKey eKey, bool bControl, bool bShift) {
    if (!pList)
        return false;
    // Keys the list box does not claim get the same treatment as in the view; claimed ones count
    // as consumed even when they change nothing.
    if (!pList->IsListKey(eKey, bControl, bShift))
        return OnKeyDown(eKey, bShift);
    if (eKey == EListKey::Up || eKey == EListKey::Down)
        pList->MoveSelection(eKey == EListKey::Up ? -1 : 1);
    else if ((eKey == EListKey::Enter || eKey == EListKey::Tab) && pList->HasSelection())
        InsertCompletion();
    return true;
}
