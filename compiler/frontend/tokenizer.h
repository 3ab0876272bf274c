// The tokenizer. A CSourceReader reads the lines of one source document character by character
// and scans them into CToken records: identifiers and keywords, directive words (a '#' word at
// the start of a line), decimal, float, hexadecimal, binary and character constants, strings
// with escapes, operators, and, when the whitespace mode asks for them, blanks and line ends.
// Comments are skipped and a final backslash joins a line to the next.
//
// Its one trick: every token it scans is also recorded, and a reader whose recording is still
// valid when it is rewound hands the recorded tokens out again instead of scanning. The recording
// lasts until the parse ends (ReleaseRecording); the next compile scans the text afresh.
#pragma once
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/token.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The abstract producer of tokens that the parser reads.
class CTokenSource {
  public:
    CTokenSource();
    virtual ~CTokenSource();
    CTokenSource(const CTokenSource&) = delete;
    CTokenSource& operator=(const CTokenSource&) = delete;

    // Advances: the current token becomes the previous one and the next token is produced.
    virtual void NextToken() = 0;

    const CToken& GetCurrentToken() const { return currentToken; }
    const CToken& GetPreviousToken() const { return previousToken; }

    CToken currentToken;  // the token just produced
    CToken previousToken; // the token before it: the last token consumed
};

// Whitespace modes of a reader.
enum eWhitespaceMode : int32_t {
    wsSkipAll = 0,       // blanks and line ends are skipped
    wsLineEnds = 1,      // line ends are tokens (code 5)
    wsBlanksAndEnds = 2, // blanks (code 4) and line ends are tokens
};

// Identifier and number texts keep this many characters; further ones are read and dropped.
constexpr int kMaxTokenText = 199;

class CSourceReader : public CTokenSource {
  public:
    CSourceReader();
    ~CSourceReader() override;

    void NextToken() override;
    // NextToken without keeping the token before: the preprocessor's file frames take each token
    // as it is scanned and keep their own previous token.
    void ScanNextToken();
    // The file name of an "#include": "name" or <name> on the same line, as a string token.
    virtual bool ReadIncludeFileName();
    // Appends a copy of the current token to the recorded stream.
    virtual void RecordToken();
    // Fetches the next line: advances the line index and, when that line exists, points the
    // reader at its characters and sets the current token's position to it.
    virtual bool ReadNextLine(const char*& pszText, int& nLength) = 0;

    // Skips to the end of the current line unless a new line has already begun.
    void SkipRestOfLine();
    void ClearRecordedTokens();
    // The parse is over: the recorded tokens go, their count stays (the statistics and the empty
    // file check read it). Code generation reads no token, and the next pass scans the text again.
    void ReleaseRecording();
    // Prepares a new pass: a recording that is out of date is dropped; a valid one is replayed.
    void Rewind();

    // Characters: 0..255, '\n' once at the end of each line, -1 at the end of the input.
    int ReadSourceChar() {
        if (nColumn < nLineLength)
            return static_cast<unsigned char>(pLineText[nColumn++]);
        return ReadSourceCharSlow();
    }
    void UnreadSourceChar() {
        if (!bAtEnd && nColumn > 0)
            --nColumn;
    }

    int GetRecordedCount() const { return nRecordedCount; }
    // A copy of recorded token i (0 .. count-1) with its recorded position.
    CToken GetRecordedToken(int i) const;

    bool bAtEnd = false;
    int32_t nLineIndex = -1; // 0-based index of the current line; set by ReadNextLine
    int32_t nWhitespaceMode = wsSkipAll;
    bool bNewLine = false; // a line was fetched since the last scanned token
    int32_t nFileIndex = -1;
    bool bRescanNeeded = false; // the recording is out of date
    bool bReplaying = false;
    int32_t nReplayIndex = -1;

  protected:
    int ReadSourceCharSlow();
    bool SkipWhitespace(int& c);
    void ScanToken(int c);
    bool SkipBlanksAndComments(int& c);
    bool SkipLineComment();
    bool SkipBlockComment();
    void ScanName(int c);
    void ScanStrayBackslash();
    void ScanNumber(int c, bool bStartsWithDot);
    void ScanHexOrBinary(bool bHex);
    void ScanCharConstant();
    void ScanString();
    void ScanUnknown(int c);
    int ScanOperator(int c);
    void ConsumeRestOfLine(); // up to, not including, the line end
    void ReportNumberTooLarge();
    bool ReplayNextToken();

    const char* pLineText = "";
    int32_t nLineLength = 0;
    int32_t nColumn = 0;

  private:
    // The recording, kept compact: a whole file's tokens stay recorded until the parse ends, so
    // each takes 16 bytes and its text sits in one shared pool, where the next token's text starts
    // where its own ends. Blocks of 1500 are added as needed, never copied.
    struct CRecordedToken {
        int32_t nLine;
        uint32_t nValueBits; // the float's bits when bIsFloat, else the integer
        uint32_t nTextOffset;
        int16_t nCode;
        uint8_t bIsFloat;
        uint8_t bHasText;
    };
    static_assert(sizeof(CRecordedToken) == 16);
    static_assert(kTokenCodeCount <= INT16_MAX);
    static constexpr int kRecordBlock = 1500;
    void CopyRecordedToken(int i, CToken& token) const;
    const CRecordedToken& RecordedAt(int i) const {
        return recordedBlocks[size_t(i / kRecordBlock)][size_t(i % kRecordBlock)];
    }

    std::vector<std::unique_ptr<CRecordedToken[]>> recordedBlocks;
    // The next free record of the last block and that block's end; equal when a block is due.
    CRecordedToken* pRecordFree = nullptr;
    CRecordedToken* pRecordEnd = nullptr;
    std::string strRecordedText;
    int32_t nRecordedCount = 0;
    bool bRecordingReleased = false; // the count stays, the tokens are gone
};

// ---- reports at the current token ----
// At the position of the current token of the current token source (compile_messages.h: severity
// 0 reports nothing).
void ReportAtCurrentToken(int nSeverity, const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
void ReportTextAtCurrentToken(int nSeverity, const std::string& strText);
// "Unexpected scanner token-> '%s'" naming the token last consumed; then, unless the current token
// is a line end, the token source advances.
void ReportUnexpectedToken();
// The same naming the current token.
void ReportUnexpectedCurrentToken();
