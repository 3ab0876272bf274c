// The lines every text document is made of. A line owns its characters and carries what the
// editor and the compiler hang on it: the lexer state at its end, marker bits (breakpoints,
// bookmark, message flags, the line being executed) and the serial of the object it was written
// for. CSourceTextLine is the lexed program line, CColoredTextLine the pre-coloured line of the
// information windows, CMessageSourceLine a source line of a compiled file with its messages.
#pragma once
#include "core/syntax_object.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

class CCompileMessageList;
class CMessageSourceLine;
class CDocumentWithText;

// The colour scanner's state at a line end; the next line starts from it.
enum : uint32_t {
    lexLineComment = 0x01,
    lexPreprocessor = 0x02,
    lexBlockComment = 0x04,
    lexString = 0x08,
    lexCharConstant = 0x10,
    lexEscape = 0x20,
    lexNotScanned = 0x40,
};

struct LexerState {
    uint32_t nFlags = 0;
    uint8_t nBraceLevel = 0;
    uint8_t nContinuation = 0;
    uint8_t nLabel = 0;

    bool operator==(const LexerState& other) const {
        return nFlags == other.nFlags && nBraceLevel == other.nBraceLevel &&
               nContinuation == other.nContinuation && nLabel == other.nLabel;
    }
    bool operator!=(const LexerState& other) const { return !(*this == other); }
};

// The state of a line nobody has scanned since it or a line above it changed.
constexpr LexerState kLexStateNotScanned{lexNotScanned, 0, 0, 0};

// Stores a state value and the three low bytes of the packed word into a state record.
void PackColourSpan(LexerState& state, uint32_t nValue, uint32_t nPacked);

// Marker bits of nLineMarkers.
enum : uint32_t {
    markerBookmark = 0x00000001,
    markerBreakpointSlots = 0x0003FFFC, // slot n is 4 << n, n = 0..15
    markerMessageInfo = 0x04000000,     // a message of severity 1 or 2
    markerMessageWarning = 0x08000000,  // severity 3
    markerMessageError = 0x10000000,    // severity 4, 5 or 6
    markerMessages = 0x1C000000,
    markerExecuting = 0x20000000, // the line being executed
    markerGroupHigh = 0xE0000000, // cleared together, never set together
};
constexpr uint32_t BreakpointSlotMarker(int nSlot) {
    return 4u << nSlot;
}
// The message marker of a severity (0 for severities without one).
uint32_t SeverityMarkerBits(int nSeverity);

constexpr int kMaxColourSpans = 100;

struct ColourSpan {
    uint16_t nStartColumn = 0;
    uint32_t nColourIndex = 0;
};

struct ColourSpanTable {
    int nCount = 0;
    ColourSpan spans[kMaxColourSpans];
    // A table that takes any number of spans (the text views draw them all) keeps those past
    // the first kMaxColourSpans here; other tables stop at kMaxColourSpans.
    bool bUnlimited = false;
    std::vector<ColourSpan> more;

    ColourSpan& At(int i) { return i < kMaxColourSpans ? spans[i] : more[size_t(i - kMaxColourSpans)]; }
    const ColourSpan& At(int i) const {
        return i < kMaxColourSpans ? spans[i] : more[size_t(i - kMaxColourSpans)];
    }
    void Reset(uint32_t nColourIndex) {
        nCount = 1;
        spans[0] = ColourSpan{0, nColourIndex};
        more.clear();
    }
};

// Adds a span from the column on, merging with the last one; a full table takes no more.
void AddColourSpan(ColourSpanTable& table, int nColumn, uint32_t nColourIndex);

// The tab width of all text (the setting "TabStops", default 2); whoever applies the settings
// keeps it in step. GetTabWidth never answers less than 1.
extern int g_nTabWidth;
int GetTabWidth();

class CTextLine : public virtual CSyntaxObject {
  public:
    CTextLine(uint32_t nRefId, const CSourcePosition& position);
    ~CTextLine() override;
    CTextLine(const CTextLine&) = delete;
    CTextLine& operator=(const CTextLine&) = delete;

    virtual void InitBuffer(int nLength);
    virtual void SetText(const char* pszChars, int nCount);
    virtual void AppendText(const char* pszChars, int nCount, uint32_t nColourIndex);
    virtual void MoveTail(int nTo, int nFrom);
    // Cells of the view: a tab reaches the next tab stop, any other character takes one cell,
    // a byte of an 8-bit text and a character of a UTF-8 one (bEightBit false) alike.
    virtual int ColumnToDisplay(int nIndex, bool bEightBit = true) const;
    virtual int DisplayToColumn(int nDisplayColumn, bool bEightBit = true) const;
    virtual void GetColourSpans(const LexerState& stateStart, ColourSpanTable& spans, LexerState& stateEnd,
                                bool bBracesOnly) const = 0;
    virtual bool EndsInCommentOrDirective(const LexerState& stateStart, int nColumn) const = 0;
    virtual bool IsColouredLine() const = 0;
    virtual uint8_t GetLineAttribute() const = 0;
    virtual bool IsSourceLine() const { return false; }
    // The line as a line that carries compile messages, else null: what a dynamic_cast answers,
    // without comparing type names for every line of every file at every compile.
    virtual CMessageSourceLine* AsMessageSourceLine() { return nullptr; }
    virtual void FreeBuffer(bool bResetLength);
    virtual void GrowBuffer(int nLength);

    int GetDisplayWidth(bool bEightBit = true);
    void ForgetDisplayWidth() { nDisplayWidth = -1; }
    void TerminateAtLength();
    // Sets the length (the caller shortens a line) and writes the NUL there.
    void SetLength(int nNewLength);

    const char* GetText() const { return pszText ? pszText : ""; }
    std::string GetString() const { return std::string(GetText(), size_t(nLength)); }
    int GetLength() const { return nLength; }
    int GetCapacity() const { return nCapacity; }
    bool HasBuffer() const { return pszText != nullptr; }

    LexerState lexState = kLexStateNotScanned;
    uint32_t nLineMarkers = 0;
    uint32_t nLineRefId = 0;

    // A line is deleted through its class: one made with room for its text (NewLineWithText) is one
    // allocation larger than its class.
    static void* operator new(std::size_t nBytes) { return ::operator new(nBytes); }
    static void operator delete(void* p) { ::operator delete(p); }

  protected:
    template <class T, class... Args> friend T* NewLineWithText(int nTextLength, Args&&... args);

    char* pszText = nullptr; // capacity + 1 bytes, NUL-terminated
    int nLength = 0;
    int nDisplayWidth : 31 = -1;
    bool bWidthOfBytes : 1 = true; // the encoding nDisplayWidth was measured in
    // The flag shares the capacity's word: a program's lines are many, a line's length is not.
    int nCapacity : 31 = 0;
    bool bTextInLine : 1 = false; // pszText is the room after the object, not an array of its own
};

// A line made with room for nTextLength characters and the NUL right after it, in one allocation:
// a file's lines cost one allocation each and lie with their text. The line's InitBuffer and
// SetText use the room for a text that fits; a longer text moves to an array of its own.
template <class T, class... Args> T* NewLineWithText(int nTextLength, Args&&... args) {
    const size_t nRoom = size_t(nTextLength > 0 ? nTextLength : 0);
    void* pMemory = ::operator new(sizeof(T) + nRoom + 1);
    T* pLine = nullptr;
    try {
        pLine = ::new (pMemory) T(std::forward<Args>(args)...);
    } catch (...) {
        ::operator delete(pMemory);
        throw;
    }
    pLine->pszText = static_cast<char*>(pMemory) + sizeof(T);
    pLine->pszText[0] = '\0';
    pLine->nCapacity = int(nRoom);
    pLine->bTextInLine = true;
    return pLine;
}

// The line lexer's walk over the first nEnd characters of a line (positions past its nLength
// characters read as NUL) from the start state's flags: the comment, string, character-constant,
// escape and directive flags it ends with. Both the per-line comment test and completion's test at
// the caret read a line through it, so they cannot drift apart.
uint32_t ScanLineLexerFlags(const char* pszText, int nLength, int nEnd, uint32_t nStartFlags);

// The default line of a document: coloured by the colour scanner.
class CSourceTextLine : public CTextLine {
  public:
    CSourceTextLine(uint32_t nRefId, const CSourcePosition& position);
    void GetColourSpans(const LexerState& stateStart, ColourSpanTable& spans, LexerState& stateEnd,
                        bool bBracesOnly) const override;
    bool EndsInCommentOrDirective(const LexerState& stateStart, int nColumn) const override;
    bool IsColouredLine() const override { return false; }
    uint8_t GetLineAttribute() const override { return 0; }
    bool IsSourceLine() const override { return true; }
    bool IsBlankLine() const { return false; }
};

// The colour scanner of source lines; the scanner registers itself. Without one a line is one
// span of normal text and hands the start state on, marked scanned.
using PfnScanSourceLineColours = void (*)(const CSourceTextLine& line, const LexerState& stateStart,
                                          ColourSpanTable& spans, LexerState& stateEnd, bool bBracesOnly);
PfnScanSourceLineColours SetSourceLineScanner(PfnScanSourceLineColours pfnScanner);

// A line of an information window or listing, with its own colour spans.
class CColoredTextLine : public CTextLine {
  public:
    CColoredTextLine(uint32_t nDefaultColour, const CSourcePosition& position, uint32_t nRefId,
                     uint8_t nAttribute);
    void AppendText(const char* pszChars, int nCount, uint32_t nColourIndex) override;
    void GetColourSpans(const LexerState& stateStart, ColourSpanTable& spans, LexerState& stateEnd,
                        bool bBracesOnly) const override;
    bool EndsInCommentOrDirective(const LexerState&, int) const override { return true; }
    bool IsColouredLine() const override { return true; }
    uint8_t GetLineAttribute() const override { return nAttribute; }
    void FreeBuffer(bool bResetLength) override;

    void AddColourSpan(int nColumn, uint32_t nColourIndex) {
        ::AddColourSpan(spanTable, nColumn, nColourIndex);
    }
    const ColourSpanTable& GetSpanTable() const { return spanTable; }

  private:
    ColourSpanTable spanTable;
    uint8_t nAttribute;
};

// A source line of a compiled file: it may include another file and carries compile messages.
class CMessageSourceLine : public CSourceTextLine {
  public:
    CMessageSourceLine(const CSourcePosition& position, uint32_t nRefId);
    ~CMessageSourceLine() override;

    CMessageSourceLine* AsMessageSourceLine() override { return this; }
    virtual void AddMessage(int nSeverity, const std::string& strText, bool bAttachedToCode,
                            bool bAlwaysDeduplicate = true);
    virtual int GetHighestSeverity() const;
    bool HasSerial(uint32_t nSerialWanted) const override { return RefersToSerial(nSerialWanted); }
    bool RefersToSerial(uint32_t nSerialWanted) const;
    void DetachMessages();
    void WriteLine(CDocumentWithText* pDocument, int nColourIndex);
    // Writes the line when it includes a file, when nMinSeverity is 0, or when its messages reach
    // it; its messages follow.
    void AddMessageIfShown(CDocumentWithText* pDocument, int nMinSeverity, int nColourIndex);

    CCompileMessageList* GetMessages() const { return pMessages; }

    int32_t nIncludedFileIndex = -1;

  private:
    CCompileMessageList* pMessages = nullptr;
};
