// The reporter every diagnostic of the compiler goes through. A report names a severity, a text
// and a source position; the message lands on the line object of that position in its source
// file (or in the file's own list when the line has none), duplicates on one line are dropped,
// and the source-file registry counts what was kept: the reporter hands each message to the
// registry's AddCompileMessage (source_file_messages.cpp: a call up the front end's floors that
// its layer test lists with its reason); the once-only reports, the context of inline expansions
// and the message listing are the registry's (source_file_list.h), the reports at the current
// token the token source's (tokenizer.h). Also here: the compile pass.
#pragma once
#include "compiler/frontend/compile_state.h"
#include "core/compile_message.h"
#include "core/syntax_object.h"

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

class CSourceFileList;

enum eCompilePass : int { passBuildSyntax = 0, passAssignAddresses = 1, passEmitCode = 2 };
// The pass's name as messages and traces show it; "" outside 0..2.
const char* GetCompilePassName(int nPass);

// The central entry: records the message at the position's file and line and adds one context
// line per enclosing inline expansion. A position outside the registry records nothing.
// Answers whether the message itself was kept (not dropped as a duplicate). A held message is
// dropped. The registry, which stands above the reports since it reports too, lands it
// (source_file_messages.cpp).
bool AddCompileMessage(const CSourcePosition& position, CSourceFileList& registry, int nSeverity,
                       const std::string& strText, bool bAttachedToCode, bool bAlwaysDeduplicate);

// While held, every message is dropped: the parser holds them while it unwinds from a limit it
// gave up at (its Fatal message already given), so the levels that end without their closing
// tokens add nothing to it.
void HoldCompileMessages(bool bHold);
bool AreCompileMessagesHeld();

// The text of a printf-style format and its arguments ("" for no format).
std::string FormatReportText(const char* pszFormat, va_list args);

// Report functions: severity 0 reports nothing. The format takes one argument, printf-style.
void ReportAt(const CSourcePosition& position, int nSeverity, const char* pszFormat, ...)
    __attribute__((format(printf, 3, 4)));
void ReportTextAt(const CSourcePosition& position, int nSeverity, const std::string& strText);
// At a node; only during passes 0 to 2.
void ReportAtNode(const CSyntaxObject* pNode, int nSeverity, const char* pszFormat,
                  const std::string& strArgument);
// An already formatted text at a node, in every pass.
void ReportTextAtNode(const CSyntaxObject* pNode, int nSeverity, const std::string& strText);
// A constant that does not fit its type: a warning or an error by
// "TreatOutOfRangeConstantInitializationsAsWarning".
void ReportConstantOutOfRange(int64_t nValue, const std::string& strTypeName,
                              const CSourcePosition& position);
