// Text documents: an array of lines with one line interface for every subsystem (counts,
// lengths, texts, ranges, display columns, markers), reading and saving plain text files, and
// raw inserts and deletes that tell the views what changed. CDocumentTextFile adds editing with
// undo and ties the modified state to the undo position. These are plain classes; the
// application's window documents wrap them and register their views.
#pragma once
#include "core/syntax_object.h"
#include "core/text_line.h"
#include "core/text_position.h"
#include "core/undo.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IDocumentView;

// Flags of a view update (the low 16 bits of the hint number); the line travels in full beside.
enum : uint32_t {
    hintTextChanged = 0x0003,     // any text change: re-scan from the line on
    hintResetFromLine = 0x0002,   // lexer states and widths from the line on are stale
    hintOneLine = 0x0101,         // a change within one line whose end state stayed the same
    hintMarkers = 0x0300,         // marker bits changed
    hintRescanAll = 0x1000,       // the whole document must be scanned again
    hintModifiedChanged = 0x2000, // the modified flag (title) changed
    hintProgramCounter = 0x4000,  // the debugger redraws the execution position
};

// Tells a view how a change moves its caret and selection.
class CTextChangeHint {
  public:
    virtual ~CTextChangeHint() = default;
    virtual void ShiftPosition(TextPosition& position) const = 0;
    void FillChangeHint(bool bMultiLineChange, uint8_t nFlag, int nHintLine, const TextPosition& posStart,
                        const TextPosition& posEnd);

    uint8_t bMultiLine = 0;
    uint8_t nHintFlag = 0;
    int32_t nLine = 0;
    TextPosition start;
    TextPosition end;
};

class CTextInsertHint : public CTextChangeHint {
  public:
    void ShiftPosition(TextPosition& position) const override;
};

class CTextDeleteHint : public CTextChangeHint {
  public:
    void ShiftPosition(TextPosition& position) const override;
};

// The line markers of the program counter: where a task stands stopped, and where a running task
// was seen last.
constexpr uint32_t kStoppedProgramCounterMarker = 0x80000000u;
constexpr uint32_t kRunningProgramCounterMarker = 0x40000000u;

// How many times any document has told its views of a change (text, markers, modified flag)
// in this run: the commands' states that read documents are stale when it moved.
unsigned GetDocumentChangeCount();

// The position after inserting or deleting start..end, as views and undo records move it.
void ShiftPositionForInsert(TextPosition& position, const TextPosition& start, const TextPosition& end);
void ShiftPositionForDelete(TextPosition& position, const TextPosition& start, const TextPosition& end);

// Makes the lines of a document; a line may keep room for a text of nTextLength in its own
// allocation (NewLineWithText).
using PfnLineFactory = CTextLine* (*)(const CSourcePosition& position, uint32_t nRefId, int nTextLength);
CTextLine* MakeSourceTextLine(const CSourcePosition& position, uint32_t nRefId, int nTextLength);

class CDocumentWithText {
  public:
    CDocumentWithText();
    virtual ~CDocumentWithText();
    CDocumentWithText(const CDocumentWithText&) = delete;
    CDocumentWithText& operator=(const CDocumentWithText&) = delete;

    // The document part that the window layer's document sees.
    virtual void DeleteContents();
    virtual bool OnOpenDocument(const std::string& strPath);
    virtual bool OnSaveDocument(const std::string& strPath);
    virtual void SetPathName(const std::string& strPath, bool bAddToRecentFiles = true);
    const std::string& GetPathName() const { return m_strPathName; }
    virtual bool IsModified() const { return m_bModified; }
    virtual void SetModifiedFlag(bool bModified = true) { m_bModified = bModified; }

    // Views.
    void AddView(IDocumentView* pView);
    void RemoveView(IDocumentView* pView);
    const std::vector<IDocumentView*>& GetViews() const { return m_views; }
    // Every view gets the flags, the line (in full) and the hint object.
    void UpdateAllViews(uint32_t nFlags, int nLine, CTextChangeHint* pHint);

    // Added operations.
    virtual void GetLineColourSpans(int n, const LexerState& stateStart, ColourSpanTable& spans,
                                    LexerState& stateEnd, bool bBracesOnly);
    virtual void ResetContents();
    virtual void ResetFileState();
    virtual int RecomputeDisplayWidth(int n);
    virtual bool SaveToFile(const std::string& strPath);
    virtual int GetLineLength(int n) const;
    virtual int LineColumnToDisplay(int n, int nIndex) const;
    virtual int GetLineDisplayWidth(int n);
    virtual int LineColumnToDisplayGuarded(int n, int nIndex) const;
    virtual int LineDisplayToColumn(int n, int nDisplayColumn) const;
    virtual const char* GetLineText(int n) const;
    virtual void GetRangeText(const TextPosition& start, const TextPosition& end, std::string& strText) const;
    virtual void SetLineLength(int n, int nLength);
    virtual CTextLine* AddLine(const CSourcePosition& position, uint32_t nRefId, const char* pszText,
                               int nLength = -1, int nIndex = -1, bool bColoured = false,
                               uint32_t nColourIndex = 15, uint8_t nAttribute = 0);

    // Reading and writing files. A file of more than kMaxTextFileBytes is refused before it is
    // read (errno EFBIG), as one that is not there.
    static constexpr int64_t kMaxTextFileBytes = 16 * 1024 * 1024;
    bool ReadTextFile(const std::string& strPath);
    bool SaveTextFile(const std::string& strPath);

    // Lines.
    int GetLineCount() const { return int(m_lines.size()); }
    CTextLine* GetLine(int n) const; // null outside the lines
    std::string GetLineString(int n) const;
    uint32_t GetLineMarkers(int n) const;
    int FindFirstMarkedLine(uint32_t nMask) const;
    int FindNextMarkedLine(int nFrom, bool bForward) const;
    bool SetLineMarker(uint32_t nMask, int n, bool bSet, bool bExclusive);
    int GetBreakpointSlotOfLine(int n) const;
    bool GetBreakpointSlotOfLine(int n, int& nSlot) const {
        nSlot = GetBreakpointSlotOfLine(n);
        return nSlot >= 0;
    }
    bool FindLineByReference(uint32_t nRefId, int& nIndex) const;
    int FindLineByReference(uint32_t nRefId) const; // -1 when none
    CSourcePosition GetLineSourcePosition(int n) const;
    // Inside the text and at the start of a character.
    TextPosition ClampPosition(const TextPosition& position) const;
    std::unique_ptr<CTextLine> RemoveLine(int n);
    LexerState GetLineLexerState(int n) const;
    void ResetLineLexState(int n);
    // Every line from this one on counts as not yet scanned (the count or more: none). A change
    // only lowers it, a scan in line order raises it, so an edit costs the same in any length.
    int GetFirstUnscannedLine() const { return m_nFirstStaleLine; }
    void ForgetLexStatesFrom(int n);
    bool IsInCommentOrDirective(int n, const LexerState& stateStart, int nColumn) const;
    void AppendToLine(int n, const char* pszText, int nLength, uint32_t nColourIndex);

    // Editing without undo (the undo layer builds on these).
    bool InsertTextRaw(const TextPosition& start, TextPosition& end, const std::string& strText,
                       uint8_t nHintFlag, bool bColoured, uint32_t nColourIndex);
    void DeleteTextRaw(uint8_t nHintFlag, const TextPosition& start, const TextPosition& end);
    void UpdateViewsFromLine(int nLine, uint32_t nFlags, CTextChangeHint* pHint);

    // Where the text output appended the first line of each severity, -1 while none.
    int32_t nFirstLineOfSeverity[7];
    bool bReadOnly = false; // the file had the read-only attribute when it was read
    // The file was not valid UTF-8 when it was read: its bytes are 8-bit characters (Latin-1 on
    // screen). Every edit keeps to the encoding the file came in.
    bool bEightBit = false;
    // The file began with a UTF-8 byte-order mark: not part of the text, written back on save.
    bool bByteOrderMark = false;
    static constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
    // Character steps on a line, and text converted between UTF-8 and the document's bytes.
    int NextCharIndex(int n, int nIndex) const;
    int PrevCharIndex(int n, int nIndex) const;
    std::string FromUtf8(const std::string& strText) const;
    std::string ToUtf8(const std::string& strText) const;
    PfnLineFactory pfnLineFactory = &MakeSourceTextLine;
    int64_t nFileTime = 0; // modification time at the last read or save (or the last reset)

  protected:
    void AfterChange(CTextChangeHint& hint);
    void ResetFirstLines();

    std::vector<std::unique_ptr<CTextLine>> m_lines;
    int m_nFirstStaleLine = INT32_MAX;
    std::string m_strPathName;
    bool m_bModified = false;
    std::vector<IDocumentView*> m_views;
};

// -1 for no position; otherwise the line of the document that refers to the compiler's line at
// the position, -1 when none.
int FindLineOfSourcePosition(const CDocumentWithText* pDocument, const CSourcePosition& position);
// The document's path names the system include header (IsSystemIncludeHeaderPath of
// core/file_locations.h).
bool IsSystemIncludeDocument(const CDocumentWithText* pDocument);

// Test seam of reading: fail the Nth read block (1-based, 0 none). Saving goes through the atomic
// file of platform/files.h, whose seam fails writes, flushes and renames.
struct TextFileIoFaults {
    int nFailReadBlock = 0;
};
void SetTextFileIoFaults(const TextFileIoFaults& faults);
const TextFileIoFaults& GetTextFileIoFaults();

class CDocumentTextFile : public CDocumentWithText {
  public:
    CDocumentTextFile();
    ~CDocumentTextFile() override;

    void DeleteContents() override;
    bool OnOpenDocument(const std::string& strPath) override;
    bool OnSaveDocument(const std::string& strPath) override;
    void ResetContents() override;
    void ResetFileState() override;
    bool SaveToFile(const std::string& strPath) override;
    // The file-save command: saves under the current path name, never asking for a new one.
    bool OnFileSave();
    virtual bool DoSave(const std::string& strPath);

    // Undoable editing (undo.cpp).
    bool InsertText(const TextPosition& start, TextPosition& end, const std::string& strText, int nKind,
                    uint8_t nHintFlag = 1, bool bColoured = false, uint32_t nColourIndex = 15);
    void DeleteTextRange(int nKind, const TextPosition& start, const TextPosition& end);
    void PrepareUndoRecord(bool bMerge);
    void BeginEndUndoGroup();
    bool Undo(TextPosition& selStart, TextPosition& selEnd);
    bool Redo(TextPosition& caret);
    const CUndoRecord* GetLastUndoRecord() const;
    std::string GetUndoName() const;
    std::string GetRedoName() const;
    void ClearUndoRecords();
    bool TabifyRange(int nLine, int nKind, std::string& strText) const;
    bool AutoIndentLine(int nLine, const LexerState& stateStart, std::string& strText) const;

    int GetUndoPosition() const { return m_nUndoPosition; }
    int GetUndoRecordCount() const { return int(m_undoRecords.size()); }
    int GetUndoActionCount() const { return m_nUndoActions; }
    int GetSavedPosition() const { return m_nSavedPosition; }
    bool CanUndo() const { return m_nUndoPosition > 0; }
    bool CanRedo() const { return m_nUndoPosition < GetUndoRecordCount(); }
    const CUndoRecord* GetUndoRecord(int i) const;
    bool IsUndoActionOpen() const { return m_bActionOpen; }

  protected:
    void AddUndoRecord(bool bInsertion, const TextPosition& start, const TextPosition& end,
                       const std::string& strText, int nKind);
    void SetModifiedFromUndoPosition();
    void CountRecord(const CUndoRecord& record, int nSign);
    void EraseUndoRecords(int nFrom, int nTo);
    void DropOldestAction();

    std::vector<std::unique_ptr<CUndoRecord>> m_undoRecords;
    bool m_bActionOpen = false;
    int m_nUndoPosition = 0;
    // -1 once the records between it and the undo position were dropped: no undo position
    // reaches the saved text any more.
    int m_nSavedPosition = 0;
    bool m_bNextStartsAction = false;
    int m_nUndoActions = 0;   // records that start an action
    int64_t m_nUndoBytes = 0; // what the records take in memory
};
