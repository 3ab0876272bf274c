// The root of everything the compiler ties to a place in the program text: document lines
// that carry compile messages, the messages themselves, syntax-tree nodes and intermediate
// instructions. Each object holds its source position and a serial number that is unique for
// the whole run; listings and dumps tag their lines with that serial so that a double-click on
// a line can find its way back to the source (GetPositionOfSerial).
#pragma once
#include <cstdint>
#include <string>

class CDocumentWithText;

// Where an object stands: the source file's index in the compile's source-file registry (0 is
// the main file) and the 0-based line in that file.
struct CSourcePosition {
    int32_t nFileIndex = 0;
    int32_t nLine = -1;

    constexpr CSourcePosition() = default;
    constexpr CSourcePosition(int32_t nFile, int32_t nLineIndex) : nFileIndex(nFile), nLine(nLineIndex) {}
    constexpr bool operator==(const CSourcePosition& other) const {
        return nFileIndex == other.nFileIndex && nLine == other.nLine;
    }
    constexpr bool operator!=(const CSourcePosition& other) const { return !(*this == other); }
    constexpr bool IsNone() const { return nFileIndex == 0 && nLine == -1; }
};

// The no-position value {0, -1}.
extern const CSourcePosition g_posNone;

// The line of file 0 that messages about no line of the program stand at (those of the
// preprocessor without a current file, the variables' size); no line from it on carries messages.
constexpr int32_t kNoProgramLine = 59999;

// The object kind kept in the top byte of nSerial.
enum eSyntaxObjectKind : uint32_t {
    kindSyntaxObject = 0,   // a plain object, or a text line without a reference
    kindSourceLine = 1,     // a source line that carries compile messages
    kindInstruction = 2,    // an intermediate instruction
    kindCompileMessage = 3, // a compile message
    kindSyntaxNode = 4,     // a statement or expression node
};

// Counts every syntax object made in this run; never reset, so serials stay unique across
// compiles (modulo 2^24 in the low bits).
extern uint32_t g_nNextSerial;

// An instruction inherits this as a virtual base; a syntax node as a plain one.
class CSyntaxObject {
  public:
    CSyntaxObject();
    CSyntaxObject(const CSyntaxObject& other);
    CSyntaxObject& operator=(const CSyntaxObject& other);
    virtual ~CSyntaxObject();

    // Lists the not-yet-listed source lines of the object's file up to its line, then appends
    // the text tagged with the object's serial.
    virtual void WriteTaggedLine(CDocumentWithText* pDocument, int nColourIndex, const std::string& strText);
    // The object (or one of its children) with that serial, or with a message of that serial.
    virtual CSyntaxObject* FindBySerial(uint32_t nSerialWanted);
    // True when nSerial is the argument (a message-carrying line also answers for its messages).
    virtual bool HasSerial(uint32_t nSerialWanted) const;

    // Replaces the kind in the top byte, keeping the counter part.
    void SetKind(uint32_t nKind) { nSerial = (nSerial & 0x00FFFFFFu) | (nKind << 24); }
    uint32_t GetKind() const { return nSerial >> 24; }

    // Margin text of listing and dump lines (empty without a position); see FormatPositionText.
    void GetPositionText(std::string& strText, uint32_t& nColour) const;

    CSourcePosition pos;
    uint32_t nSerial;
};

// "%5d" of line+1 for the main file, "%1d.%03d" of file index and line+1 otherwise; the colour
// becomes that of the editor's normal text. A negative member gives an empty text and leaves the
// colour alone.
void FormatPositionText(int nFileIndex, int nLine, std::string& strText, uint32_t& nColour);

// Finds the source position behind a serial (a line's reference id): kinds 1 and 3 among the
// lines of the registered source files, kinds 2 and 3 in the compiled program's code.
bool GetPositionOfSerial(uint32_t nSerialWanted, CSourcePosition& posOut);

// What the core needs of the compiler above it: the source-file registry, the compiled program
// and the source-line listing walker. The compiler registers its implementation; without one
// there are no source files and no program (the defaults below).
class ISyntaxObjectServices {
  public:
    virtual ~ISyntaxObjectServices() = default;
    // Number of files in the compile's source-file registry, and the document of file i (null
    // when it has none).
    virtual int GetSourceFileCount() { return 0; }
    virtual CDocumentWithText* GetSourceFileDocument(int /*nFileIndex*/) { return nullptr; }
    // Whether a compiled program (the program node) exists, and its FindSerialPosition.
    virtual bool HasCompiledProgram() { return false; }
    virtual bool FindProgramSerialPosition(uint32_t /*nSerialWanted*/, CSourcePosition& /*posOut*/) {
        return false;
    }
    // Lists the not-yet-listed lines of the position's file into the document, up to its line.
    virtual void ListSourceLinesUpTo(CDocumentWithText* /*pDocument*/, const CSourcePosition& /*pos*/) {}
    // The serial of the compiler's line at the position (GetSourceLineSerial); false without one.
    virtual bool GetSourceLineSerial(const CSourcePosition& /*pos*/, uint32_t& /*nSerialOut*/) {
        return false;
    }
    // Every source file's listing position back to its first line (ResetListingPositions).
    virtual void ResetListingPositions() {}
};

// Installs the services (null: none) and answers the ones replaced.
ISyntaxObjectServices* SetSyntaxObjectServices(ISyntaxObjectServices* pServices);
ISyntaxObjectServices* GetSyntaxObjectServices();
