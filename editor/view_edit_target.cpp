// The edit target that search, replace and completion work through (the view's caret, selection and
// undo steps), and the source-file view's model: its completion, its indenting and brace settings
// and its margin of line numbers.
#include "editor/edit_engine.h"

#include "core/settings.h"
#include "core/text_encoding.h"
#include "core/veltra_doc.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

// ---- the edit target of search, replace and completion ----

CDocumentTextFile* CViewEditTarget::GetTextDocument() {
    return m_engine.GetTextFile();
}
TextPosition CViewEditTarget::GetCaret() const {
    return m_engine.GetCaret();
}
// Both ends are filled in even when the result is false; they are then the same position.
bool CViewEditTarget::GetSelection(TextPosition& start, TextPosition& end) const {
    m_engine.GetSelection(start, end);
    return start != end;
}
void CViewEditTarget::SelectRange(const TextPosition& pos, int nLength) {
    m_engine.SelectRange(pos, nLength);
}
void CViewEditTarget::SetSelection(const TextPosition& start, const TextPosition& end) {
    m_engine.SetSelection(start, end);
}
bool CViewEditTarget::ReplaceSelection(const std::string& strText) {
    return m_engine.ReplaceSelection(strText);
}
void CViewEditTarget::DeleteSelection() {
    m_engine.DeleteSelection();
}
void CViewEditTarget::GoToPosition(const TextPosition& pos) {
    m_engine.GoToPosition(pos);
}
void CViewEditTarget::HoldScrolling(bool bHold) {
    m_engine.HoldScrolling(bHold);
}

void CViewEditTarget::BeginUndoAction() {
    m_engine.BeginUndoAction();
}
bool CViewEditTarget::CanEdit() const {
    return m_engine.CanEdit();
}
// The beep goes through the engine's host, so this class needs no window of its own.
void CViewEditTarget::MessageBeep() {
    m_engine.Host().Beep();
}
bool CViewEditTarget::IsInCommentOrString(const TextPosition& pos) const {
    return m_engine.IsPositionInCommentOrString(pos);
}
// The range is stored whether the flag is turned on or off, so callers pass positions in both
// cases.
void CViewEditTarget::SetReplaceInSelection(bool bOn, const TextPosition& start, const TextPosition& end) {
    m_engine.bReplaceInSelection = bOn ? 1 : 0;
    m_engine.replaceStart = start;
    m_engine.replaceEnd = end;
}
void CViewEditTarget::SetHasBookmarks(bool bHas) {
    m_engine.bHasBookmarks = bHas ? 1 : 0;
}

// ---- the source-file view ----

CSourceFileEditModel::CSourceFileEditModel() = default;
CSourceFileEditModel::~CSourceFileEditModel() = default;

// The completion object is made on first use and then kept for the life of this model. The symbol
// source is static: one instance serves all source views. m_pListMetrics is read only at that
// first call, and a later change to it is not passed on here.
CCodeCompletion& CSourceFileEditModel::Completion() {
    static const CCompilerCompletionSymbols s_symbols;
    if (!m_pCompletion)
        m_pCompletion = std::make_unique<CCodeCompletion>(GetEditTarget(), s_symbols, m_pListMetrics);
    return *m_pCompletion;
}

// The string parameter is neither read nor filled in.
bool CSourceFileEditModel::TriggerCompletion(int nMode, std::string&) {
    return Completion().TriggerCompletion(nMode);
}

void CSourceFileEditModel::OnCaretMoved() {
    // The tests come first so that moving the caret does not create the completion object while
    // completion is off or no file is loaded.
    if (theSettings.CodeCompletion && GetTextFile())
        Completion().OnCaretMoved();
}

// Read from the settings at each call, as in the methods below, so a changed option counts from
// the next query without telling the view.
bool CSourceFileEditModel::IsSmartIndenting() const {
    return theSettings.SmartIndenting != 0;
}

bool CSourceFileEditModel::IsDontIndentPreprocessor() const {
    return theSettings.DontIndentPreprocessor != 0;
}

bool CSourceFileEditModel::IsMatchCurlyBraces() const {
    return theSettings.MatchCurlyBraces != 0;
}

int CSourceFileEditModel::GetMarginWidth() {
    // Six characters hold the five of a line number from GetMarginText() and one blank before the
    // text. Width 0 means no margin.
    return theSettings.SourceLineNumbersInMargin ? 6 * GetCharWidth() : 0;
}

bool CSourceFileEditModel::GetMarginText(int nLine, std::string& strText, uint32_t& nColour) {
    char sz[32];
    if (nLine >= 0 && nLine < GetLineCount())
        std::snprintf(sz, sizeof sz, "%5d", nLine + 1);
    else
        std::snprintf(sz, sizeof sz, ".....");
    strText = sz;
    nColour = GetColourOfIndex(1); // the comment colour keeps numbers out of the way
    return true;
}
