// The registry's side of the compile messages: a report lands on the line object of its position
// in its file (or in the file's own list when the line has none), with a context line at the call
// of each enclosing inline expansion, and the registry counts what was kept. Also here: the
// once-only reports, the inline-expansion context and the messages as data. The reports
// (compile_messages.h) stand below the registry, which reports too, and land here plainly
// (AddCompileMessage).
#include "compiler/frontend/source_file_list.h"

#include "compiler/frontend/compile_messages.h"
#include "compiler/ir/compile_options.h"
#include "core/text_line.h"

#include <cstdarg>
#include <cstdio>

namespace {

std::string FormatMessageText(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
// The variadic arguments are only forwarded: FormatReportText does the formatting from the
// va_list, and the attribute on the declaration lets the compiler check each call's arguments
// against its format string.
std::string FormatMessageText(const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    std::string strText = FormatReportText(pszFormat, args);
    va_end(args);
    return strText;
}

} // namespace

bool AddCompileMessage(const CSourcePosition& position, CSourceFileList& registry, int nSeverity,
                       const std::string& strText, bool bAttachedToCode, bool bAlwaysDeduplicate) {
    // While messages are held nothing reaches the registry, so neither the counters nor the
    // highest severity change.
    if (TheCompilation().bMessagesHeld)
        return false;
    return registry.AddCompileMessage(position, nSeverity, strText, bAttachedToCode, bAlwaysDeduplicate);
}

bool CSourceFileList::AddFileMessage(CSourceFile& file, int nLine, int nSeverity, const std::string& strText,
                                     bool bAttachedToCode, bool bAlwaysDeduplicate) {
    // The highest severity is raised before the file decides whether to keep the message, so a
    // message that is dropped still raises it. The counters below move only for kept messages.
    if (nSeverity > nHighestSeverity)
        nHighestSeverity = nSeverity;
    const bool bKept = file.AddFileMessage(nLine, nSeverity, strText, bAttachedToCode, bAlwaysDeduplicate);
    if (bKept) {
        // Whatever is neither debug, info nor warning counts as an error, so the severe level
        // lands in nErrorCount too.
        if (nSeverity == sevDebug || nSeverity == sevInfo)
            ++nInformationCount;
        else if (nSeverity == sevWarning)
            ++nWarningCount;
        else
            ++nErrorCount;
    }
    return bKept;
}

bool CSourceFileList::AddCompileMessage(const CSourcePosition& position, int nSeverity,
                                        const std::string& strText, bool bAttachedToCode,
                                        bool bAlwaysDeduplicate) {
    CSourceFile* pFile = GetFile(position.nFileIndex);
    // An emptied slot ends here as well as an index outside the registry: without a file there is
    // no context line either.
    if (!pFile)
        return false;
    bool bKept =
        AddFileMessage(*pFile, position.nLine, nSeverity, strText, bAttachedToCode, bAlwaysDeduplicate);
    // Inside nested inline expansions each call site gets a line that says what was expanded.
    const int nDepth = nInlineExpansionDepth;
    // Level i supplies the call position and level i + 1 the name of what was expanded there. At
    // depth 3 the loop writes two lines: position 1 with name 2 ("nesting 1 of 2"), then position
    // 2 with name 3 ("nesting 2 of 2"). Depth 1 writes none. The second bound keeps i + 1 inside
    // the name array when the depth has passed the stored levels.
    for (int i = 1; i < nDepth && i + 1 <= kMaxInlineExpansionLevels; ++i) {
        const CSourcePosition& posCall = aInlineExpansionPositions[i];
        const std::string& strName = astrInlineExpansionNames[i + 1];
        std::string strContext =
            nDepth == 2
                ? FormatMessageText("Expansion of inline procedure call '%s'. Pass '%s'\n          %s",
                                    strName.c_str(), GetCompilePassName(TheCompilation().nCompilePass),
                                    strText.c_str())
                : FormatMessageText(
                      "Expansion (nesting %d of %d) of inline procedure call '%s'. Pass '%s'\n          %s",
                      i, nDepth - 1, strName.c_str(), GetCompilePassName(TheCompilation().nCompilePass),
                      strText.c_str());
        // A context line goes through AddFileMessage like the message itself, so it is counted by
        // severity when kept. Its own outcome is not part of the answer.
        if (CSourceFile* pCallFile = GetFile(posCall.nFileIndex))
            AddFileMessage(*pCallFile, posCall.nLine, nSeverity, strContext, false, bAlwaysDeduplicate);
    }
    return bKept;
}

// ---- once-only reports ----

void ReportOnce(const CSourcePosition& position, int nSeverity, const std::string& strText) {
    CSourceFileList& registry = TheCompilation().sourceFiles;
    // The option governs only the comparison; texts are recorded below either way. Once nine are
    // stored, a tenth different text is never recorded and is therefore reported each time it
    // occurs.
    if (CompileOptions().SingleTypedefConversionError)
        for (int i = 1; i <= registry.nOnceOnlyCount && i <= kMaxOnceOnlyTexts; ++i)
            if (registry.astrOnceOnlyTexts[i] == strText)
                return;
    ReportTextAt(position, nSeverity, strText);
    if (registry.nOnceOnlyCount < kMaxOnceOnlyTexts)
        registry.astrOnceOnlyTexts[++registry.nOnceOnlyCount] = strText;
}

// ---- inline-expansion context ----

void PushInlineExpansion(const CSourcePosition& position, const std::string& strName) {
    CSourceFileList& registry = TheCompilation().sourceFiles;
    // The depth goes on counting past the last stored level, so that every push still matches one
    // pop. At depth 21 nothing is stored, and after one pop level 20 is valid again.
    int nLevel = registry.nInlineExpansionDepth + 1;
    if (nLevel <= kMaxInlineExpansionLevels) {
        registry.aInlineExpansionPositions[nLevel] = position;
        registry.astrInlineExpansionNames[nLevel] = strName;
    }
    registry.nInlineExpansionDepth = nLevel;
}

void PopInlineExpansion() {
    // A pop with no open expansion is ignored, which keeps the depth from going negative.
    if (TheCompilation().sourceFiles.nInlineExpansionDepth > 0)
        --TheCompilation().sourceFiles.nInlineExpansionDepth;
}

CSourcePosition GetInlineExpansionPosition() {
    int nLevel = TheCompilation().sourceFiles.nInlineExpansionDepth;
    // Beyond the stored levels there is no position to give, so the answer is g_posNone, as it is
    // outside any expansion.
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

void CollectCompileMessages(const CSourceFileList& registry, std::vector<CompileMessageRow>& rows) {
    rows.clear();
    for (int nFile = 0; nFile < registry.GetCount(); ++nFile) {
        const CSourceFile* pFile = registry.GetFile(nFile);
        // A slot emptied by UnregisterFile is skipped, yet nFile still advances, so each row
        // carries the real registry index.
        if (!pFile)
            continue;
        auto addAll = [&](const CCompileMessageList* pList, int nLine) {
            // A null list is treated as an empty one.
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
