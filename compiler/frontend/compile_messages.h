// The reporter every diagnostic of the compiler goes through. A report names a severity, a text
// and a source position; the message lands on the line object of that position in its source
// file (or in the file's own list when the line has none), duplicates on one line are dropped,
// and the source-file registry counts what was kept. Also here: the once-only reports, the
// context lines of inline expansions, the compile pass, and the message listing.
#pragma once
#include "compiler/frontend/compile_state.h"
#include "core/compile_message.h"
#include "core/syntax_object.h"

#include <cstdint>
#include <string>
#include <vector>

class CSourceFileList;
class CDocumentWithText;

enum eCompilePass : int { passBuildSyntax = 0, passAssignAddresses = 1, passEmitCode = 2 };
// The pass's name as messages and traces show it; "" outside 0..2.
const char* GetCompilePassName(int nPass);

// The central entry: records the message at the position's file and line and adds one context
// line per enclosing inline expansion. A position outside the registry records nothing.
// Answers whether the message itself was kept (not dropped as a duplicate).
bool AddCompileMessage(const CSourcePosition& position, CSourceFileList& registry, int nSeverity,
                       const std::string& strText, bool bAttachedToCode, bool bAlwaysDeduplicate);

// While held, every message is dropped: the parser holds them while it unwinds from a limit it
// gave up at (its Fatal message already given), so the levels that end without their closing
// tokens add nothing to it.
void HoldCompileMessages(bool bHold);
bool AreCompileMessagesHeld();

// Report functions: severity 0 reports nothing. The format takes one argument, printf-style.
void ReportAt(const CSourcePosition& position, int nSeverity, const char* pszFormat, ...)
    __attribute__((format(printf, 3, 4)));
void ReportTextAt(const CSourcePosition& position, int nSeverity, const std::string& strText);
// At the position of the current token of the current token source.
void ReportAtCurrentToken(int nSeverity, const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
void ReportTextAtCurrentToken(int nSeverity, const std::string& strText);
// At a node; only during passes 0 to 2, and in pass 2 also attached to the instruction being
// generated (through the code-message sink below).
void ReportAtNode(const CSyntaxObject* pNode, int nSeverity, const char* pszFormat,
                  const std::string& strArgument);
// An already formatted text at a node, in every pass.
void ReportTextAtNode(const CSyntaxObject* pNode, int nSeverity, const std::string& strText);
// Once per compile for each of the first nine texts while "SingleTypedefConversionError" is on.
void ReportOnce(const CSourcePosition& position, int nSeverity, const std::string& strText);
// "Unexpected scanner token-> '%s'" naming the token last consumed; then, unless the current token
// is a line end, the token source advances.
void ReportUnexpectedToken();
// The same naming the current token.
void ReportUnexpectedCurrentToken();
// A constant that does not fit its type: a warning or an error by
// "TreatOutOfRangeConstantInitializationsAsWarning".
void ReportConstantOutOfRange(int64_t nValue, const std::string& strTypeName,
                              const CSourcePosition& position);

// The code generator attaches messages reported during pass 2 to its current instruction.
class ICodeMessageSink {
  public:
    virtual ~ICodeMessageSink() = default;
    // Attaches the message when a code segment is being generated and has a current instruction.
    virtual void AttachToCurrentInstruction(const CSourcePosition& position, int nSeverity,
                                            const std::string& strText) = 0;
};
ICodeMessageSink* SetCodeMessageSink(ICodeMessageSink* pSink); // answers the one replaced

// Inline-expansion context (the code segments fill it while they expand inline procedures).
void PushInlineExpansion(const CSourcePosition& position, const std::string& strName);
void PopInlineExpansion();
CSourcePosition GetInlineExpansionPosition();
void SetInlineExpansionName(const std::string& strName);
int GetInlineExpansionDepth();

// The message listing of all registered files: system include files, then feature include files,
// then the main file (user include files inside their includers), each pass from the last file to
// the first; then the compile statistics and the main file's remaining lines.
void WriteCompileMessageListing(CDocumentWithText* pDocument, bool bListSourceLines);
// The compiled program's statistics in the listing (the program node's; nothing without a
// program).
void WriteProgramStatistics(CDocumentWithText* pDocument);

// Every kept message of the compile, file by file in registry order, each file's lines in order
// and its own list last. For tools and tests that want the messages as data.
struct CompileMessageRow {
    int32_t nFileIndex;
    std::string strFilePath;
    int32_t nLine; // 0-based; -1 for a message of the file's own list
    int32_t nSeverity;
    std::string strText;
};
void CollectCompileMessages(const CSourceFileList& registry, std::vector<CompileMessageRow>& rows);
void CollectCompileMessages(std::vector<CompileMessageRow>& rows); // of g_sourceFiles
