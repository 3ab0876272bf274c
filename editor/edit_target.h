// What the editor's headless logic (search, find and replace, code completion) needs of the text
// view it works for: the document, the caret and the selection, and the few editing steps it
// drives. The text view implements it; tests use a plain one over a document.
#pragma once
#include "core/text_position.h"

#include <string>

class CDocumentTextFile;

class IEditTarget {
  public:
    virtual ~IEditTarget() = default;

    // Null for a view without a text document (it behaves as an empty view).
    virtual CDocumentTextFile* GetTextDocument() = 0;
    virtual TextPosition GetCaret() const = 0;
    // False without a selection; otherwise its start and end in text order.
    virtual bool GetSelection(TextPosition& start, TextPosition& end) const = 0;
    // Selects nLength characters from the position (a find result); the caret goes to the end.
    virtual void SelectRange(const TextPosition& pos, int nLength) = 0;
    virtual void SetSelection(const TextPosition& start, const TextPosition& end) = 0;
    // Replaces the selection by the text as a "Replace" change and selects the new text; false
    // without a selection.
    virtual bool ReplaceSelection(const std::string& strText) = 0;
    // Deletes the selected text (nothing without a selection); the caret goes to its start.
    virtual void DeleteSelection() = 0;
    // Puts the caret there, without a selection, and brings it into view.
    virtual void GoToPosition(const TextPosition& pos) = 0;
    // The document's current undo step is complete: the next change starts a new one.
    virtual void BeginUndoAction() = 0;
    virtual bool CanEdit() const = 0;
    virtual void MessageBeep() {}
    // The position stands in a comment or a string (the view's lexer-state test).
    virtual bool IsInCommentOrString(const TextPosition& /*pos*/) const { return false; }
    // The Replace dialog records the selection it works inside, so that the view selects it
    // again afterwards (bOn false clears the record).
    virtual void SetReplaceInSelection(bool /*bOn*/, const TextPosition& /*start*/,
                                       const TextPosition& /*end*/) {}
    // Many changes in a row: while held the view does not scroll to each one; the end of the hold
    // brings the caret into view once.
    virtual void HoldScrolling(bool /*bHold*/) {}
    // Mark All tells the view whether any line now carries a bookmark.
    virtual void SetHasBookmarks(bool /*bHas*/) {}
};
