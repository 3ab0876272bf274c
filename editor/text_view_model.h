// The text view without a window: layout of the rows (margin, gap, marker column, text), the
// conversions between pixels and text positions, the caret, anchor and selection, scrolling with
// its limits and smooth steps, the caret movements, mouse selection, bookmarks, and what a row
// paints, as a list of fills, texts and an icon. The window class (editor/wx/text_view.h) measures
// the font, executes the paint list and forwards its events; everything it must do to the screen
// goes through ITextViewHost, which tests replace with a recorder. Its sources: the document and
// lines (text_view_model.cpp), the caret and selection (text_view_caret.cpp), layout and scrolling
// (text_view_layout.cpp), mouse, focus and commands (text_view_input.cpp), the rows' paint lists
// (text_view_row_paint.cpp).
#pragma once
#include "core/text_document.h"
#include "core/view_services.h"
#include "editor/marker_icons.h"

#include <cstdint>
#include <string>
#include <vector>

// Drop effects of a drag, as the platform's drag loop reports them.
enum : int {
    dropEffectNone = 0,
    dropEffectCopy = 1,
    dropEffectMove = 2,
};

// Command ids of the text views.
enum : int {
    ID_EDIT_DELETE_CHAR = 33000,
    ID_EDIT_BACKSPACE = 33001,
    ID_EDIT_DELETE_WORD = 33002,
    ID_EDIT_TAB = 33003,
    ID_EDIT_SHIFT_TAB = 33004,
    ID_EDIT_OVERWRITE = 33005,
    ID_CARET_LEFT = 33100, // each movement: id, id + 1 extends the selection
    ID_CARET_RIGHT = 33102,
    ID_CARET_WORD_LEFT = 33104,
    ID_CARET_WORD_RIGHT = 33106,
    ID_CARET_UP = 33108,
    ID_CARET_DOWN = 33110,
    ID_SCROLL_LINE_UP = 33112,
    ID_SCROLL_LINE_DOWN = 33113,
    ID_CARET_PAGE_UP = 33114,
    ID_CARET_PAGE_DOWN = 33116,
    ID_CARET_END = 33118,
    ID_CARET_HOME = 33120,
    ID_CARET_DOC_START = 33122,
    ID_CARET_DOC_END = 33124,
    ID_BOOKMARK_TOGGLE = 33200,
    ID_BOOKMARK_NEXT = 33224,
    ID_BOOKMARK_PREVIOUS = 33225,
    ID_BOOKMARK_CLEAR = 33226,
    ID_INDENT_SELECTION = 32926,
    ID_OUTDENT_SELECTION = 32927,
    ID_INCREASE_INDENT = 32928,
    ID_DECREASE_INDENT = 32929,
    ID_TABIFY_SELECTION = 32870,
    ID_UNTABIFY_SELECTION = 32871,
    ID_FORMAT_SELECTION = 32872,
    ID_TABIFY_FILE = 32873,
    ID_UNTABIFY_FILE = 32874,
    ID_FORMAT_FILE = 32875,
    ID_PANE_READ_ONLY = 32881,
    ID_PANE_LINE_COLUMN = 32883,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_REPLACE = 57641,
    ID_EDIT_SELECT_ALL = 57642,
    ID_EDIT_UNDO = 57643,
    ID_EDIT_REDO = 57644,
    ID_EDIT_FIND = 57636,
    ID_EDIT_REPEAT = 57640, // Repeat / Find Next
    ID_EDIT_FIND_PREVIOUS = 33126,
    ID_FIND_IN_ALL_FILES = 33323,
    ID_FILE_PAGE_SETUP = 57605,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_DIRECT = 57608,
    ID_FILE_PRINT_PREVIEW = 57609,
};

constexpr unsigned kDragScrollTimer = 1001;
constexpr unsigned kDragScrollMsec = 100;

// What the model needs of the window around it. Co-ordinates are client pixels.
class ITextViewHost {
  public:
    virtual ~ITextViewHost() = default;
    virtual bool WindowExists() { return false; }
    // Measures the view font: average character width and line height (each at least 1).
    virtual void MeasureFont(int& nCharWidth, int& nLineHeight) {
        nCharWidth = 8;
        nLineHeight = 16;
    }
    virtual void MakeFont() {}
    virtual void InvalidateRect(int /*x0*/, int /*y0*/, int /*x1*/, int /*y1*/) {}
    virtual void InvalidateAll() {}
    // Moves the contents; with a left edge only the part right of it moves.
    virtual void ScrollContents(int /*dx*/, int /*dy*/, int /*nLeftEdge*/) {}
    virtual void UpdateWindow() {}
    virtual void PlaceCaret(int /*x*/, int /*y*/) {}
    virtual void MakeCaret(bool /*bDropShape*/) {}
    virtual void DestroyCaret() {}
    virtual void SetScrollBar(bool /*bVertical*/, bool /*bShow*/, int /*nRange*/, int /*nPage*/,
                              int /*nPos*/) {}
    virtual void SetScrollPos(bool /*bVertical*/, int /*nPos*/) {}
    virtual void CaptureMouse(bool /*bCapture*/) {}
    virtual void SetScrollTimer(bool /*bRun*/) {}
    virtual void SetIBeamCursor() {}
    // Runs the platform's drag loop offering the text; answers the effect of the drop.
    virtual int RunDragLoop(const std::string& /*strText*/, int /*nEffects*/) { return dropEffectNone; }
    virtual bool PutClipboardText(const std::string& /*strText*/) { return false; }
    virtual bool GetClipboardText(std::string& /*strText*/) { return false; }
    virtual bool ClipboardHasText() { return false; }
    virtual void Beep() {}
    virtual void TakeFocus() {}
    // The Find and Replace dialog for this view, run modally.
    virtual void RunReplaceDialog() {}
};

// One drawing step of a row, in row co-ordinates (y from the row's top).
struct RowPaintOp {
    enum Kind { Fill, Text, Icon } kind = Fill;
    int x = 0;
    int nWidth = 0; // Fill: width; Text: the clip width from nClipLeft
    uint32_t nBack = 0;
    uint32_t nFore = 0;
    std::string strText; // Text: UTF-8, tabs expanded
    int nIcon = -1;
    int nClipLeft = 0; // Text: the left edge of its clip rectangle
    int nCells = 0;    // Text: character cells the text takes
};

// The colour of a colour index: the editor colour settings below 8, palette entries above.
uint32_t GetColourOfIndex(uint32_t nIndex);

// Whether the C library calls the character a blank, and the word characters of the views.
bool IsBlankChar(char c);
bool IsWordChar(char c);

class TextViewModel;

// Panes of one splitter window: one row shares the top line, one column the left column.
class CSplitterPaneGroup {
  public:
    void AddPane(TextViewModel* pView, int nRow, int nColumn);
    void RemovePane(TextViewModel* pView);
    TextViewModel* GetPane(int nRow, int nColumn) const;
    bool FindPane(const TextViewModel* pView, int& nRow, int& nColumn) const;

  private:
    struct Pane {
        TextViewModel* pView;
        int nRow;
        int nColumn;
    };
    std::vector<Pane> m_panes;
};

class TextViewModel : public IDocumentView {
  public:
    TextViewModel();
    ~TextViewModel() override;
    TextViewModel(const TextViewModel&) = delete;
    TextViewModel& operator=(const TextViewModel&) = delete;

    // The document shown (registers as its view); null shows an empty view.
    void SetDocument(CDocumentWithText* pDocument);
    CDocumentWithText* GetDocument() const { return m_pDocument; }
    CDocumentTextFile* GetTextFile() const { return m_pTextFile; }
    void SetHost(ITextViewHost* pHost) { m_pHost = pHost ? pHost : &m_nullHost; }
    ITextViewHost& Host() const { return *m_pHost; }
    // The window's client size changed (WM_SIZE).
    void OnSize(int nWidth, int nHeight);
    int GetClientWidth() const { return m_nClientWidth; }
    int GetClientHeight() const { return m_nClientHeight; }
    // Drops the measured font metrics (the font was made anew).
    void ForgetFontMetrics();

    // ---- virtual operations the derived views answer differently
    virtual bool IsSmartIndenting() const { return true; }
    virtual bool IsDontIndentPreprocessor() const { return true; }
    virtual bool IsMatchCurlyBraces() const { return true; }
    virtual void OnCaretMoved() {}
    virtual void ResetView();
    virtual void SetAnchor(const TextPosition& pos);
    virtual int GetTextGap() const { return 1; }
    virtual int GetCharWidth();
    virtual int GetMarginWidth() { return 6 * GetCharWidth(); }
    virtual int FindLineByReference(uint32_t nId) const;
    virtual uint32_t GetLineReference(int nLine) const;
    virtual void CopySelection();
    virtual void SelectAll();
    virtual void SetSelection(const TextPosition& a, const TextPosition& b);
    virtual bool HasSelection() const { return m_selStart != m_selEnd; }
    virtual bool IsInSelection(const TextPosition& pos);
    virtual void GoToPosition(const TextPosition& pos);
    virtual void GetSelection(TextPosition& start, TextPosition& end) const;
    virtual void SetLineMarker(int nLine, uint32_t nBits, bool bSet, bool bExclusive);
    virtual int ComputeMaxLineWidth();
    // Keeps the widest line's width through a text change that only touched its own lines; false
    // when it may have shrunk and must be measured again.
    bool FollowMaxLineWidth(const CTextChangeHint& hint);
    virtual int GetMaxLineWidth();
    virtual int GetVisibleLineCount();
    virtual int GetVisibleColumnCount();
    virtual void UpdateVertScrollBar(bool bPosOnly);
    virtual void UpdateHorzScrollBar(bool bPosOnly);
    virtual bool NeedsHorzScrollBar();
    virtual void ScrollToColumn(int nColumn, bool bIgnored, bool bUpdateBar);
    virtual void ScrollToLine(int nLine, bool bImmediate, bool bUpdateBar);
    virtual int GetLineCount() const;
    virtual int GetLineLength(int nLine) const;
    virtual std::string GetLineText(int nLine) const;
    virtual int CharToColumn(int nLine, int nIndex) const;
    virtual void GetTextRange(const TextPosition& start, const TextPosition& end, std::string& strText) const;
    virtual uint32_t GetLineMarkers(int nLine) const;
    virtual void GetLexerStateBefore(int nLine, LexerState& state);
    virtual bool CanPaste();
    virtual bool PutTextOnClipboard(const std::string& strText);
    virtual bool GetClipboardText(std::string& strText);
    virtual bool GetSelectionAsGlobal(std::string& strText);
    virtual int GetDragEffects() const { return dropEffectCopy; }
    virtual void OnDragSourceEnd(int /*nEffect*/) {}
    virtual bool IsDraggingFromHere() const { return bDraggingFromHere; }
    virtual void GetLineColours(int nLine, int64_t& nBack, int64_t& nText, bool& bHasBack) const;
    virtual uint32_t GetSelectionBackColour() const;
    virtual uint32_t GetSelectionTextColour() const;
    virtual bool GetMarginText(int /*nLine*/, std::string& /*strText*/, uint32_t& /*nColour*/) {
        return false;
    }
    virtual bool IsInGapColumn(int x);
    virtual void FillColourSpans(int nLine, const LexerState& state, ColourSpanTable& spans);
    virtual bool GetShowWhitespace() const { return bShowWhitespace != 0; }
    virtual void SetShowWhitespace(bool bOn);
    virtual void SetTabSize(int nSize);
    virtual bool GetSmoothScroll() const { return bSmoothScroll != 0; }
    virtual void SetSmoothScroll(bool bOn) { bSmoothScroll = bOn ? 1 : 0; }
    void OnDocumentChanged(CTextChangeHint* pHint, uint32_t nFlags, int nLine) override;
    virtual void RefreshCaret();
    virtual void SetCaretPosition(const TextPosition& pos);
    virtual void MoveCaretTo(const TextPosition& pos);
    virtual bool SelectRange(const TextPosition& pos, int nLength);
    virtual void SyncSplitterPanes(bool bVertical);
    virtual void SyncScrollFrom(TextViewModel* pOther, bool bVertical);
    virtual void MoveLeft(bool bExtend);
    virtual void MoveRight(bool bExtend);
    virtual void MoveWordLeft(bool bExtend);
    virtual void MoveWordRight(bool bExtend);
    virtual void MoveUp(bool bExtend);
    virtual void MoveDown(bool bExtend);
    virtual void MoveHome(bool bExtend);
    virtual void MoveEnd(bool bExtend);
    virtual void MovePageUp(bool bExtend);
    virtual void MovePageDown(bool bExtend);
    virtual void MoveDocStart(bool bExtend);
    virtual void MoveDocEnd(bool bExtend);
    virtual void AfterCaretMove(bool bExtend);
    // Whether the view may change its text; the text view never does.
    virtual bool CanEdit() const { return false; }

    // ---- non-virtual operations
    TextPosition ClampPosition(const TextPosition& pos) const;
    TextPosition PointToPosition(int x, int y, bool bAllowPastEnd);
    void PositionToPoint(const TextPosition& pos, int& x, int& y);
    void EnsureLineVisible(const TextPosition& pos, bool bStep);
    // While held (holds nest), nothing scrolls to bring a position into view; the last hold's end
    // brings the caret into view once, when anything asked for it meanwhile. Replace All holds
    // the view, so that it scrolls and paints once instead of once a match.
    void HoldScrolling(bool bHold);
    void InvalidateLines(int a, int b);
    void InvalidateSelection();
    void UpdateCaretPos();
    int GetLineHeight();
    void BeginUndoAction();
    void PrepareUndoStep();
    bool IsCaretInCommentOrString();
    bool IsPositionInCommentOrString(const TextPosition& pos);
    // Text x of the text area's left edge: margin + gap + marker column.
    int GetTextLeft();

    // Splitter panes (the program views join a group).
    void SetSplitterGroup(CSplitterPaneGroup* pGroup) {
        m_pSplitter = pGroup;
        bInSplitter = pGroup ? 1 : 0;
    }
    CSplitterPaneGroup* GetParentSplitter() const { return m_pSplitter; }
    TextViewModel* GetSplitterPane(int nRow, int nColumn) const;
    // A pane's first update takes the positions of its neighbours.
    void OnInitialSplitterUpdate();

    // ---- scroll-bar messages, the wheel and the focus
    enum ScrollCode { LineUp, LineDown, PageUp, PageDown, ThumbPosition, ThumbTrack, Top, Bottom, EndScroll };
    void OnVScroll(ScrollCode code, int nTrackPos);
    void OnHScroll(ScrollCode code, int nTrackPos);
    // One notch per call; toward the user (down) when bTowardUser.
    void OnMouseWheel(bool bTowardUser);
    void OnSetFocus();
    void OnKillFocus();
    void ScrollOneLine(bool bDown);

    // ---- mouse
    void OnLButtonDown(int x, int y, bool bShift, bool bCtrl);
    void OnLButtonDblClk(int x, int y);
    void OnMouseMove(int x, int y);
    void OnLButtonUp(int x, int y);
    void OnRButtonDown(int x, int y);
    // A tick of the drag-scroll timer with the mouse at (x, y).
    void OnScrollTimer(int x, int y);
    enum CursorKind { CursorMargin, CursorArrow, CursorIBeam };
    CursorKind GetCursorKind(int x, int y);
    bool IsInMarginArea(int x);

    // ---- bookmarks and commands
    void ToggleBookmark();
    void GoToBookmark(bool bForward);
    void ClearBookmarks();
    // Runs a command of the text view; false when the id is not one of its commands.
    virtual bool OnCommand(int nId);
    // Whether the command is enabled (unknown ids: true).
    // The commands the view carries out itself; any other id is left to the application, and
    // greyed when nothing handles it.
    virtual bool HandlesCommand(int nId) const;
    virtual bool IsCommandEnabled(int nId);
    // The status panes: "Ln %d, Col %d" and "R/O", "R/W" or "" without a document.
    std::string GetLineColumnPaneText() const;
    std::string GetReadOnlyPaneText() const;

    // ---- painting
    // The drawing steps of one row (line -1: past the last line) across the client width.
    void BuildRow(int nLine, std::vector<RowPaintOp>& ops);
    // The selection copy that painting and hit tests use.
    void RefreshPaintSelection() {
        m_paintSelStart = m_selStart;
        m_paintSelEnd = m_selEnd;
    }

    // ---- state that the window and the tests read
    TextPosition GetCaret() const { return m_caret; }
    TextPosition GetAnchor() const { return m_anchor; }
    TextPosition GetSelStart() const { return m_selStart; }
    TextPosition GetSelEnd() const { return m_selEnd; }
    int GetTopLine() const { return nTopLine; }
    int GetLeftColumn() const { return nLeftColumn; }
    int GetGoalColumn() const { return nGoalColumn; }
    bool HasFocus() const { return bHasFocus != 0; }
    bool HasBookmarks() const { return bHasBookmarks != 0; }
    bool IsMouseCaptured() const { return bMouseCaptured != 0; }
    bool IsDropCaret() const { return bDropCaret != 0; }
    bool IsOverwrite() const { return bOverwrite != 0; }

    // Fields in the system's order.
    uint8_t bShowWhitespace = 0;
    int32_t bOverwrite = 0;
    int32_t nVisibleLines = -1;
    int32_t nVisibleColumns = -1;
    TextPosition dragStart, dragEnd;
    int32_t nCaretHideCount = 1;
    uint8_t bKeepSelectionVisible = 1;
    int32_t nTopLine = 0;
    int32_t nLeftColumn = 0;
    int nPrintRowWidth = 0; // while a page prints: the width its rows are built for
    uint8_t bSmoothScroll = 0;
    ColourSpanTable spans;
    uint8_t bInSplitter = 0;
    uint8_t bHasBookmarks = 0;
    int32_t bFoundByFindNext = 0;
    int32_t nLineHeight = -1;
    int32_t nCharWidth = -1;
    int32_t nMaxLineWidth = -1;
    int32_t nMaxWidthLine = -1; // the first line of that width, while it is known
    int32_t nGoalColumn = -1;
    uint8_t bClickInSelection = 0, bDraggingFromHere = 0, bMouseCaptured = 0, bWordSelect = 0,
            bLineSelect = 0;
    uint32_t nScrollTimer = 0;
    uint8_t bHasFocus = 0;
    uint8_t bDropCaret = 0;

  protected:
    TextPosition m_caret, m_anchor, m_selStart, m_selEnd, m_paintSelStart, m_paintSelEnd;
    // Word boundaries of the mouse.
    TextPosition WordStart(const TextPosition& pos) const;
    TextPosition WordEnd(const TextPosition& pos) const;
    TextPosition MousePosition(int x, int y, bool bAllowPastEnd = false);
    // The start of the line after the line of pos (the end of the document after the last).
    TextPosition StartOfLineAfter(int nLine) const;
    void SelectMouseRange(const TextPosition& mouse);
    void MoveVertically(int nDirection, bool bExtend);
    void StartMouseCapture();
    void StopMouseCapture();
    // Selects from the anchor to the mouse, by words or by characters; answers the caret.
    TextPosition SelectFromAnchor(const TextPosition& mouse, bool bWords);
    // Ctrl+click and double-click selections snap both ends to words; answers the caret.
    TextPosition SelectWordsFromAnchor(const TextPosition& mouse);
    void StartDrag();
    bool SelectionKeptVisible() const { return bHasFocus || bKeepSelectionVisible; }
    void DrawTextSegment(std::vector<RowPaintOp>& ops, int& x, int nRight, const char* pszText, int nCount,
                         int nStartIndex, int nLine, uint32_t nBack, uint32_t nFore);
    void PlainSegment(std::vector<RowPaintOp>& ops, int& x, int nRight, const char* pszText, int nCount,
                      int nStartIndex, int nLine, uint32_t nBack, uint32_t nFore);
    void ApplyVertScroll(int nTop, bool bImmediate);
    void ApplyHorzScroll(int nLeft);

    CDocumentWithText* m_pDocument = nullptr;
    CDocumentTextFile* m_pTextFile = nullptr;
    ITextViewHost m_nullHost;
    ITextViewHost* m_pHost = &m_nullHost;
    CSplitterPaneGroup* m_pSplitter = nullptr;
    int m_nClientWidth = 0;
    int m_nClientHeight = 0;
    int m_nScrollHolds = 0;
    bool m_bScrollHeld = false;
    bool m_bScrollAtOnce = false;
};
