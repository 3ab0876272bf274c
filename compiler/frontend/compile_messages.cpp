/*
 * Turns formats, arguments and nodes into finished text with a position and passes it to
 * AddCompileMessage along with the current compilation's source files. The formatting and node
 * reports all end in ReportTextAt, which drops sevNone; a null node reports at g_posNone. The hold
 * flag lives in the compilation and is not tested here, so a held report is still formatted and
 * handed on.
 */
#include "compiler/frontend/compile_messages.h"

#include "compiler/ir/compile_options.h"

#include <cstdarg>
#include <cstdio>

std::string FormatReportText(const char* pszFormat, va_list args) {
    if (!pszFormat)
        return std::string();
    // The first vsnprintf uses up the copy, which leaves args intact for a second run when the
    // text is too long. A length of 511 still fits the buffer with its terminator; one of 600 gets
    // a string of 601 bytes, trimmed to 600 afterwards.
    va_list copy;
    va_copy(copy, args);
    char szBuffer[512];
    int nLength = std::vsnprintf(szBuffer, sizeof szBuffer, pszFormat, copy);
    va_end(copy);
    if (nLength < 0)
        return std::string();
    if (size_t(nLength) < sizeof szBuffer)
        return std::string(szBuffer, size_t(nLength));
    std::string strText(size_t(nLength) + 1, '\0');
    std::vsnprintf(strText.data(), strText.size(), pszFormat, args);
    strText.resize(size_t(nLength));
    return strText;
}

const char* GetCompilePassName(int nPass) {
    static const char* const s_apszPassNames[3] = {"BuildSyntax", "Assign Addresses", "Emit Code"};
    return nPass >= 0 && nPass < 3 ? s_apszPassNames[nPass] : "";
}

void HoldCompileMessages(bool bHold) {
    TheCompilation().bMessagesHeld = bHold;
}

bool AreCompileMessagesHeld() {
    return TheCompilation().bMessagesHeld;
}

void ReportTextAt(const CSourcePosition& position, int nSeverity, const std::string& strText) {
    if (nSeverity == sevNone)
        return;
    AddCompileMessage(position, TheCompilation().sourceFiles, nSeverity, strText, false, true);
}

void ReportAt(const CSourcePosition& position, int nSeverity, const char* pszFormat, ...) {
    if (nSeverity == sevNone)
        return;
    va_list args;
    va_start(args, pszFormat);
    std::string strText = FormatReportText(pszFormat, args);
    va_end(args);
    ReportTextAt(position, nSeverity, strText);
}

void ReportAtNode(const CSyntaxObject* pNode, int nSeverity, const char* pszFormat,
                  const std::string& strArgument) {
    // The resets set nCompilePass to -1, so a node report between compiles ends here.
    if (TheCompilation().nCompilePass < passBuildSyntax || TheCompilation().nCompilePass > passEmitCode)
        return;
    // The format names its argument with %s (its other conversions are literal text here).
    std::string strText;
    const char* pszFormatText = pszFormat ? pszFormat : "";
    // Only %s and %% are replaced, so "%d" stays as written. The argument is appended unscanned,
    // so a percent sign in it is kept.
    for (const char* p = pszFormatText; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            strText += strArgument;
            ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            strText += '%';
            ++p;
        } else {
            strText += *p;
        }
    }
    ReportTextAt(pNode ? pNode->pos : g_posNone, nSeverity, strText);
}

void ReportTextAtNode(const CSyntaxObject* pNode, int nSeverity, const std::string& strText) {
    ReportTextAt(pNode ? pNode->pos : g_posNone, nSeverity, strText);
}

void ReportConstantOutOfRange(int64_t nValue, const std::string& strTypeName,
                              const CSourcePosition& position) {
    int nSeverity = CompileOptions().TreatOutOfRangeConstantInitializationsAsWarning ? sevWarning : sevError;
    ReportAt(position, nSeverity,
             "Numeric constant '%lld' outside of '%s' value range. It will be truncated.",
             static_cast<long long>(nValue), strTypeName.c_str());
}
