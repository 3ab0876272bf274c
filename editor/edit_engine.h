// The editable text view without a window: typing with overwrite mode and undo merging, Enter
// with automatic indentation, the typed "#" and "}", the delete keys, Tab and Shift+Tab, block
// indent and outdent, tabify, untabify and auto format, cut, paste, undo and redo with their
// menu texts, and dropping text. Every change goes through the document's insert and delete
// operations with an undo kind, so undo, redo and every view of the document follow by themselves.
#pragma once
#include "editor/completion.h"
#include "editor/edit_target.h"
#include "editor/text_view_model.h"

#include <memory>

class EditEngine;

// The editable view as search, find and replace and code completion drive it.
class CViewEditTarget : public IEditTarget {
  public:
    explicit CViewEditTarget(EditEngine& engine) : m_engine(engine) {}
    CDocumentTextFile* GetTextDocument() override;
    TextPosition GetCaret() const override;
    bool GetSelection(TextPosition& start, TextPosition& end) const override;
    void SelectRange(const TextPosition& pos, int nLength) override;
    void SetSelection(const TextPosition& start, const TextPosition& end) override;
    bool ReplaceSelection(const std::string& strText) override;
    void DeleteSelection() override;
    void GoToPosition(const TextPosition& pos) override;
    void BeginUndoAction() override;
    bool CanEdit() const override;
    void MessageBeep() override;
    bool IsInCommentOrString(const TextPosition& pos) const override;
    void SetReplaceInSelection(bool bOn, const TextPosition& start, const TextPosition& end) override;
    void SetHasBookmarks(bool bHas) override;
    void HoldScrolling(bool bHold) override;

  private:
    EditEngine& m_engine;
};

class EditEngine : public TextViewModel {
  public:
    EditEngine();
    IEditTarget& GetEditTarget() { return m_editTarget; }

    // ---- virtual operations added by the editable view
    virtual void SetCaretAndUpdate(const TextPosition& pos);
    // False without a document, for read-only files, listings, and views made read-only.
    bool CanEdit() const override;
    // One typed character (a Unicode code point).
    virtual void InsertChar(uint32_t ch);
    virtual bool UseSpacesForTabs() const;
    // Code completion's hook after every typed character; true hands back text to insert.
    virtual bool TriggerCompletion(int /*nMode*/, std::string& /*strText*/) { return false; }
    // The Replace dialog, which the window provides.
    virtual void RunReplaceDialog() { Host().RunReplaceDialog(); }

    void ResetView() override;
    // A text that may not change is only ever copied out.
    int GetDragEffects() const override {
        return CanEdit() ? dropEffectCopy | dropEffectMove : dropEffectCopy;
    }
    void OnDragSourceEnd(int nEffect) override;
    void OnDocumentChanged(CTextChangeHint* pHint, uint32_t nFlags, int nLine) override;
    bool OnCommand(int nId) override;
    bool IsCommandEnabled(int nId) override;
    bool HandlesCommand(int nId) const override;
    bool IsCommandChecked(int nId) const { return nId == ID_EDIT_OVERWRITE && bOverwrite; }
    // "&Undo %s\tCtrl+Z", "Can't &Undo\tCtrl+Z" and the two Redo texts.
    std::string GetUndoMenuText() const;
    std::string GetRedoMenuText() const;

    // ---- keys
    // A typed character (WM_CHAR); nothing while a mouse button is down.
    void OnChar(uint32_t ch, bool bMouseButtonDown = false);
    void OnEnterKey();
    void AutoIndentNewLine();
    void DeleteChar();
    void Backspace();
    void DeleteWord();
    void TabKey();
    void ShiftTabKey();
    void Indent(bool bKeepSelection);
    void Outdent(bool bKeepSelection);
    // Kinds 12 (tabify), 13 (untabify), 14 (auto format) of the selection or of the whole file.
    void TransformLines(int nKind, bool bWholeFile);
    void Cut();
    void Paste();
    void Undo();
    void Redo();
    void ToggleOverwrite() { bOverwrite = !bOverwrite; }
    // The Replace command: the dialog runs with the selection kept visible.
    void Replace();

    bool DeleteSelection();
    void InsertAtCaret(const std::string& strText);
    bool ReplaceSelection(const std::string& strText);

    // ---- dropping text into the view
    int OnDragEnter(bool bCtrl, bool bHasText);
    int OnDragOver(int x, int y, bool bCtrl, bool bHasText);
    void OnDragLeave();
    bool OnDrop(int x, int y, int nEffect, bool bHasText, const std::string& strText);
    // Scrolling near the edges while dragging over; true when it scrolled.
    bool OnDragScroll(int x, int y);
    bool InsertDroppedText(int x, int y, const std::string& strText);

    TextPosition savedCaret{-1, -1};
    int32_t bReplaceInSelection = 0;
    TextPosition replaceStart, replaceEnd;
    // Information and reference windows show their text without letting it change.
    bool bReadOnlyView = false;

  protected:
    CViewEditTarget m_editTarget{*this};
    TextPosition InsertAt(const TextPosition& pos, const std::string& strText, int nKind);
    TextPosition NextCharPosition(const TextPosition& pos) const;
    void DeleteRange(const TextPosition& start, const TextPosition& end, int nKind);
    int DisplayWidthOf(const std::string& strText) const;
    bool OnlyBlanksBeforeCaret() const;
    void DeleteSelectionAs(int nKind);
    bool DeletedSelectionOrCannotEdit();
    void DeleteFromCaretTo(const TextPosition& other, int nKind);
};

// The view of a program's source file: smart indenting by the setting, a 20-pixel gap, and line
// numbers in the margin when "SourceLineNumbersInMargin" is on.
class CSourceFileEditModel : public EditEngine {
  public:
    CSourceFileEditModel();
    ~CSourceFileEditModel() override;
    // Code completion of this view (null until the first completion) and the list font's
    // measures it sizes the list with.
    CCodeCompletion* GetCompletion() const { return m_pCompletion.get(); }
    void SetCompletionMetrics(const IListMetrics* pMetrics) { m_pListMetrics = pMetrics; }
    bool TriggerCompletion(int nMode, std::string& strText) override;
    void OnCaretMoved() override;

    bool IsSmartIndenting() const override;
    bool IsDontIndentPreprocessor() const override;
    bool IsMatchCurlyBraces() const override;
    int GetTextGap() const override { return 20; }
    int GetMarginWidth() override;
    bool GetMarginText(int nLine, std::string& strText, uint32_t& nColour) override;

  private:
    CCodeCompletion& Completion();
    std::unique_ptr<CCodeCompletion> m_pCompletion;
    const IListMetrics* m_pListMetrics = nullptr;
};
