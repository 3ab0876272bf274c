#include "compiler/frontend/compile_messages.h"

#include "compiler/frontend/source_file_list.h"
#include "compiler/ir/compile_options.h"
#include "core/slot.h"
#include "core/text_line.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {

ICodeMessageSink* s_pCodeMessageSink = nullptr;

std::string FormatV(const char* pszFormat, va_list args) {
    if (!pszFormat)
        return std::string();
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

std::string FormatMessageText(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
std::string FormatMessageText(const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    std::string strText = FormatV(pszFormat, args);
    va_end(args);
    return strText;
}

CSourcePosition CurrentTokenPosition() {
    return TheCompilation().pCurrentTokenSource ? TheCompilation().pCurrentTokenSource->currentToken.pos
                                                : g_posNone;
}

} // namespace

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

bool AddCompileMessage(const CSourcePosition& position, CSourceFileList& registry, int nSeverity,
                       const std::string& strText, bool bAttachedToCode, bool bAlwaysDeduplicate) {
    if (TheCompilation().bMessagesHeld)
        return false;
    CSourceFile* pFile = registry.GetFile(position.nFileIndex);
    if (!pFile)
        return false;
    bool bKept = pFile->AddFileMessage(registry, position.nLine, nSeverity, strText, bAttachedToCode,
                                       bAlwaysDeduplicate);
    // Inside nested inline expansions each call site gets a line that says what was expanded.
    const int nDepth = registry.nInlineExpansionDepth;
    for (int i = 1; i < nDepth && i + 1 <= kMaxInlineExpansionLevels; ++i) {
        const CSourcePosition& posCall = registry.aInlineExpansionPositions[i];
        const std::string& strName = registry.astrInlineExpansionNames[i + 1];
        std::string strContext =
            nDepth == 2
                ? FormatMessageText("Expansion of inline procedure call '%s'. Pass '%s'\n          %s",
                                    strName.c_str(), GetCompilePassName(TheCompilation().nCompilePass),
                                    strText.c_str())
                : FormatMessageText(
                      "Expansion (nesting %d of %d) of inline procedure call '%s'. Pass '%s'\n          %s",
                      i, nDepth - 1, strName.c_str(), GetCompilePassName(TheCompilation().nCompilePass),
                      strText.c_str());
        if (CSourceFile* pCallFile = registry.GetFile(posCall.nFileIndex))
            pCallFile->AddFileMessage(registry, posCall.nLine, nSeverity, strContext, false,
                                      bAlwaysDeduplicate);
    }
    return bKept;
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
    std::string strText = FormatV(pszFormat, args);
    va_end(args);
    ReportTextAt(position, nSeverity, strText);
}

void ReportTextAtCurrentToken(int nSeverity, const std::string& strText) {
    ReportTextAt(CurrentTokenPosition(), nSeverity, strText);
}

void ReportAtCurrentToken(int nSeverity, const char* pszFormat, ...) {
    if (nSeverity == sevNone)
        return;
    va_list args;
    va_start(args, pszFormat);
    std::string strText = FormatV(pszFormat, args);
    va_end(args);
    ReportTextAtCurrentToken(nSeverity, strText);
}

void ReportAtNode(const CSyntaxObject* pNode, int nSeverity, const char* pszFormat,
                  const std::string& strArgument) {
    if (TheCompilation().nCompilePass < passBuildSyntax || TheCompilation().nCompilePass > passEmitCode)
        return;
    // The format names its argument with %s (its other conversions are literal text here).
    std::string strText;
    const char* pszFormatText = pszFormat ? pszFormat : "";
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
    const CSourcePosition position = pNode ? pNode->pos : g_posNone;
    if (TheCompilation().nCompilePass == passEmitCode && s_pCodeMessageSink)
        s_pCodeMessageSink->AttachToCurrentInstruction(position, nSeverity, strText);
    ReportTextAt(position, nSeverity, strText);
}

void ReportTextAtNode(const CSyntaxObject* pNode, int nSeverity, const std::string& strText) {
    ReportTextAt(pNode ? pNode->pos : g_posNone, nSeverity, strText);
}

void ReportOnce(const CSourcePosition& position, int nSeverity, const std::string& strText) {
    CSourceFileList& registry = TheCompilation().sourceFiles;
    if (CompileOptions().SingleTypedefConversionError)
        for (int i = 1; i <= registry.nOnceOnlyCount && i <= kMaxOnceOnlyTexts; ++i)
            if (registry.astrOnceOnlyTexts[i] == strText)
                return;
    ReportTextAt(position, nSeverity, strText);
    if (registry.nOnceOnlyCount < kMaxOnceOnlyTexts)
        registry.astrOnceOnlyTexts[++registry.nOnceOnlyCount] = strText;
}

void ReportUnexpectedToken() {
    if (!TheCompilation().pCurrentTokenSource)
        return;
    ReportAtCurrentToken(sevError, "Unexpected scanner token-> '%s'",
                         TheCompilation().pCurrentTokenSource->previousToken.GetText().c_str());
    if (TheCompilation().pCurrentTokenSource->currentToken.nCode != tokNewLine)
        TheCompilation().pCurrentTokenSource->NextToken();
}

void ReportUnexpectedCurrentToken() {
    if (!TheCompilation().pCurrentTokenSource)
        return;
    ReportAtCurrentToken(sevError, "Unexpected scanner token-> '%s'",
                         TheCompilation().pCurrentTokenSource->currentToken.GetText().c_str());
    if (TheCompilation().pCurrentTokenSource->currentToken.nCode != tokNewLine)
        TheCompilation().pCurrentTokenSource->NextToken();
}

void ReportConstantOutOfRange(int64_t nValue, const std::string& strTypeName,
                              const CSourcePosition& position) {
    int nSeverity = CompileOptions().TreatOutOfRangeConstantInitializationsAsWarning ? sevWarning : sevError;
    ReportAt(position, nSeverity,
             "Numeric constant '%lld' outside of '%s' value range. It will be truncated.",
             static_cast<long long>(nValue), strTypeName.c_str());
}

ICodeMessageSink* SetCodeMessageSink(ICodeMessageSink* pSink) {
    return ReplaceSlot(s_pCodeMessageSink, pSink);
}

// ---- inline-expansion context ----

void PushInlineExpansion(const CSourcePosition& position, const std::string& strName) {
    CSourceFileList& registry = TheCompilation().sourceFiles;
    int nLevel = registry.nInlineExpansionDepth + 1;
    if (nLevel <= kMaxInlineExpansionLevels) {
        registry.aInlineExpansionPositions[nLevel] = position;
        registry.astrInlineExpansionNames[nLevel] = strName;
    }
    registry.nInlineExpansionDepth = nLevel;
}

void PopInlineExpansion() {
    if (TheCompilation().sourceFiles.nInlineExpansionDepth > 0)
        --TheCompilation().sourceFiles.nInlineExpansionDepth;
}

CSourcePosition GetInlineExpansionPosition() {
    int nLevel = TheCompilation().sourceFiles.nInlineExpansionDepth;
    if (nLevel < 1 || nLevel > kMaxInlineExpansionLevels)
        return g_posNone;
    return TheCompilation().sourceFiles.aInlineExpansionPositions[nLevel];
}

void SetInlineExpansionName(const std::string& strName) {
    int nLevel = TheCompilation().sourceFiles.nInlineExpansionDepth;
    if (nLevel >= 1 && nLevel <= kMaxInlineExpansionLevels)
        TheCompilation().sourceFiles.astrInlineExpansionNames[nLevel] = strName;
}

int GetInlineExpansionDepth() {
    return TheCompilation().sourceFiles.nInlineExpansionDepth;
}

// ---- the message listing ----

void WriteCompileMessageListing(CDocumentWithText* pDocument, bool bListSourceLines) {
    CSourceFileList& registry = TheCompilation().sourceFiles;
    registry.ResetListingPositions();
    for (int nKind : {int(sfSystemInclude), int(sfFeatureInclude), int(sfMain)})
        for (int i = registry.GetCount() - 1; i >= 0; --i) {
            CSourceFile* pFile = registry.GetFile(i);
            if (pFile && pFile->nKind == nKind)
                registry.WriteFileListing(pFile, pDocument, bListSourceLines);
        }
    WriteProgramStatistics(pDocument);
    ListRemainingMainFileLines(pDocument);
}

void CollectCompileMessages(const CSourceFileList& registry, std::vector<CompileMessageRow>& rows) {
    rows.clear();
    for (int nFile = 0; nFile < registry.GetCount(); ++nFile) {
        const CSourceFile* pFile = registry.GetFile(nFile);
        if (!pFile)
            continue;
        auto addAll = [&](const CCompileMessageList* pList, int nLine) {
            for (const CCompileMessage* p = pList ? pList->GetHead() : nullptr; p; p = p->pNext)
                rows.push_back(
                    CompileMessageRow{nFile, pFile->GetPathName(), nLine, p->nSeverity, p->strText});
        };
        for (int nLine = 0; nLine < pFile->GetLineCount(); ++nLine)
            if (const CMessageSourceLine* pLine = pFile->GetMessageLine(nLine))
                addAll(pLine->GetMessages(), nLine);
        addAll(pFile->GetFileMessages(), -1);
    }
}

void CollectCompileMessages(std::vector<CompileMessageRow>& rows) {
    CollectCompileMessages(TheCompilation().sourceFiles, rows);
}
