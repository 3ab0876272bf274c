// The preprocessor. Reads raw tokens from the top input frame (a file or a macro expansion),
// carries out the directive lines it meets and hands every other token of an active section to
// the parser. Its one trick: directives, macro expansion and conditions all happen inside
// getToken, so the parser never sees a '#'; a directive line is read with line ends significant
// and ends at its own line end, whatever it holds.
#include "compiler/frontend/preprocessor.h"
#include "compiler/frontend/preprocessor_system_include.h"

#include "compiler/frontend/compile_fields.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/config_compile.h"
#include "compiler/frontend/macros.h"
#include "compiler/frontend/preprocessor_helpers.h"
#include "compiler/frontend/source_file.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/ir/compile_options.h"
#include "core/elapsed_time.h"
#include "core/paths.h"

#include <algorithm>
#include <cstdio>

// A macro symbol that goes while a frame replays it is forgotten by the preprocessor's frames.
std::string FormatPreprocessorText(const char* pszFormat, const std::string& strArgument) {
    char szText[512];
    std::snprintf(szText, sizeof szText, pszFormat, strArgument.c_str());
    return szText;
}

// ---- messages -------------------------------------------------------------------------------------

CSourcePosition GetPreprocessorMessagePosition() {
    if (TheCompilation().pPreprocessor && TheCompilation().pPreprocessor->GetCurrentFile())
        return TheCompilation().pPreprocessor->GetCurrentFile()->GetReader().currentToken.pos;
    return CSourcePosition(0, 59999);
}

void ReportPreprocessorMessage(int nSeverity, const std::string& strText) {
    ReportTextAt(GetPreprocessorMessagePosition(), nSeverity, strText);
}

void ReportPreprocessorMessageFormatted(int nSeverity, const char* pszFormat,
                                        const std::string& strArgument) {
    if (!TheCompilation().pPreprocessor || !TheCompilation().pPreprocessor->GetCurrentFile())
        return;
    ReportTextAt(GetPreprocessorMessagePosition(), nSeverity, FormatPreprocessorText(pszFormat, strArgument));
}

// ---- file frames ------------------------------------------------------------------------------

CFileInputFrame::CFileInputFrame(CPreprocessor& owner, CSourceFile* pFileIn, CSourceFile* pIncludingFileIn)
    : preprocessor(owner), pFile(pFileIn), pIncludingFile(pIncludingFileIn),
      nIncludingFileIndex(pIncludingFileIn ? pIncludingFileIn->GetFileIndex() : -1),
      nFileIndex(pFileIn->GetFileIndex()) {
    pFileReader = &pFileIn->GetReader();
}

CFileInputFrame::~CFileInputFrame() {
    if (!preprocessor.bClearing)
        preprocessor.SetCurrentFile(pIncludingFile);
}

void CFileInputFrame::SetMode(int nMode) {
    nWhitespaceMode = nMode;
    pFile->GetReader().nWhitespaceMode = nMode;
}

int CFileInputFrame::GetMode() const {
    return pFile->GetReader().nWhitespaceMode;
}

void CFileInputFrame::SkipLine() {
    pFile->GetReader().SkipRestOfLine();
}

bool CFileInputFrame::NextToken(CToken& token) {
    if (bEnded)
        return false;
    CSourceReader& reader = pFile->GetReader();
    // The reader's own previous token is read by no one here: the preprocessor keeps its own.
    reader.ScanNextToken();
    token.TakeFrom(reader.currentToken);
    if (token.nCode == tokEOF) {
        bEnded = true;
        return false;
    }
    return true;
}

// ---- the preprocessor -------------------------------------------------------------------------

CPreprocessor::CPreprocessor() {
    TheCompilation().pCurrentTokenSource = this;
    if (!TheCompilation().pPreprocessor)
        TheCompilation().pPreprocessor = this;
}

CPreprocessor::~CPreprocessor() {
    DeleteAllFrames();
    if (TheCompilation().pPreprocessor == this)
        TheCompilation().pPreprocessor = nullptr;
}

void CPreprocessor::DeleteAllFrames() {
    bClearing = true;
    while (!frames.empty()) {
        CInputFrame* pFrame = frames.back();
        frames.pop_back();
        delete pFrame;
    }
    bClearing = false;
}

void CPreprocessor::Clear() {
    DeleteAllFrames();
    conditionals.Clear();
    pCurrentFile = nullptr;
    bHasPushedBack = false;
    nGetTokenDepth = 0;
    nExpansionTokens = 0;
}

bool CPreprocessor::OpenMainFile(CSourceFile* pFile) {
    if (!pFile)
        return false;
    Clear();
    // The fields the pragmas write start at their defaults whether or not the driver reset them.
    ResetCompileFields();
    pCurrentFile = nullptr;
    bActive = true;
    bReturnLineEnds = false;
    bInCondition = false;
    bAutoStartTasks = false;
    bLocalScope = false;
    DefineMacro("__Name__", PathFileTitle(pFile->GetPathName()).c_str());
    pFile->nFileIndex = 0;
    if (!TheCompilation().sourceFiles.RegisterMainSourceFile(pFile))
        return false;
    PushFileFrame(pFile);
    return true;
}

bool CPreprocessor::OpenFileOfKind(const std::string& strPath, int nKind) {
    CSourceFile* pFile = OpenSourceFile(strPath, nKind);
    if (!pFile)
        return false;
    PushFileFrame(pFile);
    return true;
}

void CPreprocessor::PushFileFrame(CSourceFile* pFile) {
    if (!pFile)
        return;
    PushFrame(new CFileInputFrame(*this, pFile, pCurrentFile));
    pCurrentFile = pFile;
    currentToken.SetFileIndex(pFile->GetFileIndex());
    if (pFile->IsSystemOrFeatureInclude())
        TheCompilation().compileFields.nUserSourceStartTime = 0;
    DefineMacro("__File__", PathFileTitle(pFile->GetPathName()).c_str());
}

void CPreprocessor::SetCurrentFile(CSourceFile* pFile) {
    pCurrentFile = pFile;
    if (!pFile) {
        currentToken.SetFileIndex(0);
        return;
    }
    int nKind = pFile->GetKind();
    if ((nKind == sfMain || nKind == sfUserInclude) &&
        TheCompilation().compileFields.nUserSourceStartTime == 0)
        TheCompilation().compileFields.nUserSourceStartTime =
            std::max<int64_t>(ElapsedTime(), 1); // 0 means "not yet"
    currentToken.SetFileIndex(pFile->GetFileIndex());
    DefineMacro("__File__", PathFileTitle(pFile->GetPathName()).c_str());
}

void CPreprocessor::PushFrame(CInputFrame* pFrame) {
    pFrame->bSavedAutoStart = bAutoStartTasks;
    pFrame->bSavedLocalScope = bLocalScope;
    frames.push_back(pFrame);
    if (pFrame->GetFile() || IsParseAbandoned())
        return;
    int nDepth = 0;
    for (auto it = frames.rbegin(); it != frames.rend() && !(*it)->GetFile(); ++it)
        ++nDepth;
    if (nDepth > kMaxMacroExpansionDepth)
        StopMacroExpansion("Macro expansion is nested too deeply to compile (more than %d levels)",
                           kMaxMacroExpansionDepth);
}

void CPreprocessor::StopMacroExpansion(const char* pszFormat, int nLimit) {
    char szText[128];
    std::snprintf(szText, sizeof szText, pszFormat, nLimit);
    ReportPreprocessorMessage(sevFatal, szText);
    // Nothing after the limit is compiled; the rest of the input is read raw, without expansion.
    AbandonParse();
}

void CPreprocessor::PopFrame() {
    CInputFrame* pFrame = frames.back();
    frames.pop_back();
    // A compile that keeps the system symbols starts from what the system include file left.
    if (const CSourceFile* pFile = pFrame->GetFile(); pFile && pFile->nKind == sfSystemInclude)
        RecordSystemIncludeState();
    bAutoStartTasks = pFrame->bSavedAutoStart;
    bLocalScope = pFrame->bSavedLocalScope;
    delete pFrame;
}

bool CPreprocessor::IsFrameOnStack(const CInputFrame* pFrame) const {
    for (const CInputFrame* p : frames) {
        if (p == pFrame)
            return true;
    }
    return false;
}

void CPreprocessor::ForgetSymbol(CPreprocessorSymbol* pSymbol) {
    for (CInputFrame* pFrame : frames) {
        if (pFrame->GetSymbol() == pSymbol)
            pFrame->ForgetSymbol();
    }
}

void CPreprocessor::PushBackCurrentToken() {
    pushedBackToken = currentToken;
    bHasPushedBack = true;
}

void CPreprocessor::NextRawToken() {
    if (bHasPushedBack) {
        currentToken = pushedBackToken;
        bHasPushedBack = false;
        return;
    }
    for (;;) {
        if (frames.empty()) {
            if (pCurrentFile) {
                CSourceReader& reader = pCurrentFile->GetReader();
                reader.NextToken();
                currentToken = reader.currentToken;
            } else {
                currentToken.nCode = tokEOF;
                currentToken.ClearText();
            }
            return;
        }
        CInputFrame* pTop = frames.back();
        if (!pTop->NextToken(currentToken)) {
            PopFrame();
            continue;
        }
        if (pTop->pFileReader)
            nExpansionTokens = 0;
        else if (++nExpansionTokens > kMaxMacroExpansionTokens && !IsParseAbandoned())
            StopMacroExpansion("Macro expansion is too large to compile (more than %d tokens)",
                               kMaxMacroExpansionTokens);
        int nCode = currentToken.nCode;
        if (nCode == tokReference) {
            // A parameter in a body: its argument is read next. Not after the limits, when the
            // rest is only read to its end: each argument can name the argument of the expansion
            // around it, and reading them all again grew with every open level.
            if (currentToken.pReference && !IsParseAbandoned())
                currentToken.pReference->Expand(*this);
            continue;
        }
        int nMode = pTop->pFileReader ? pTop->pFileReader->nWhitespaceMode : pTop->GetMode();
        if (nCode == tokWhitespace && nMode < wsBlanksAndEnds)
            continue;
        if (nCode == tokNewLine && nMode == wsSkipAll)
            continue;
        return;
    }
}

void CPreprocessor::NextPragmaToken() {
    if (bDirectiveLineEnded)
        return; // the line is over: its end is answered again
    if (bHasPushedBack) {
        currentToken = pushedBackToken;
        bHasPushedBack = false;
        return;
    }
    CInputFrame* pTop = GetTopFrame();
    if (!pTop) {
        NextRawToken();
        if (currentToken.nCode == tokEOF || currentToken.nCode == tokNewLine)
            bDirectiveLineEnded = true;
        return;
    }
    for (;;) {
        if (!pTop->NextToken(currentToken)) {
            currentToken.nCode = tokEOF;
            currentToken.ClearText();
            bDirectiveLineEnded = true;
            return;
        }
        int nCode = currentToken.nCode;
        int nMode = pTop->GetMode();
        if (nCode == tokWhitespace && nMode < wsBlanksAndEnds)
            continue;
        if (nCode == tokNewLine && nMode == wsSkipAll)
            continue;
        if (nCode == tokNewLine)
            bDirectiveLineEnded = true;
        return;
    }
}

void CPreprocessor::FetchToken() {
    for (;;) {
        NextRawToken();
        if (currentToken.nCode == tokDefined) {
            if (!bActive) {
                currentToken.nCode = tokIdentifier;
                currentToken.SetText("defined");
                return;
            }
            CSourcePosition pos = currentToken.pos;
            bool bDefined = ReadDefinedTest();
            currentToken.Reset(pos);
            currentToken.nCode = tokNumeric;
            currentToken.SetInt(bDefined ? 1 : 0);
            currentToken.SetText(bDefined ? "true" : "false");
            return;
        }
        if (currentToken.nCode != tokIdentifier || !bActive)
            return;
        CPreprocessorSymbol* pSymbol = IsMacroDefined(currentToken.GetOwnText());
        // After the expansion limit nothing more is expanded: an expansion that yields only
        // circular references would otherwise walk its whole tree before this loop returns.
        if (!pSymbol || IsParseAbandoned())
            return;
        if (bInCondition && !pSymbol->IsInUse()) {
            // A name defined without a body counts as 0 in a condition.
            auto* pMacro = dynamic_cast<CFunctionMacroSymbol*>(pSymbol);
            if (pMacro && pMacro->IsEmptyObjectLike()) {
                CSourcePosition pos = currentToken.pos;
                currentToken.Reset(pos);
                currentToken.nCode = tokNumeric;
                currentToken.SetInt(0);
                currentToken.SetText("0");
                return;
            }
        }
        pSymbol->Expand(*this);
    }
}

void CPreprocessor::SkipRestOfLine() {
    if (!pCurrentFile)
        return;
    CSourceReader& reader = pCurrentFile->GetReader();
    // The line has ended already when its line end was the last token scanned.
    if (reader.currentToken.nCode == tokNewLine || reader.currentToken.nCode == tokEOF)
        return;
    reader.SkipRestOfLine();
}

void CPreprocessor::EndDirectiveLine() {
    // Tokens of macros expanded on the line that the directive did not use belong to the line.
    while (int(frames.size()) > nDirectiveFrameCount && !frames.empty())
        PopFrame();
    bHasPushedBack = false;
    // Only a line read from a file has a rest to skip.
    if (pDirectiveFrame && IsFrameOnStack(pDirectiveFrame) && pDirectiveFrame->GetFile())
        SkipRestOfLine();
}

void CPreprocessor::getToken() {
    if (bReturnLineEnds && bConditionLineEnded) {
        // A directive's expression ends with its line: a parser that reads on gets the line end
        // again instead of the next line.
        previousToken = currentToken;
        return;
    }
    // The token read last becomes the previous one: its text moves there instead of being copied.
    previousToken.TakeFrom(currentToken);
    bool bOuter = nGetTokenDepth == 0;
    if (bOuter)
        bPragmaConfigRead = false;
    ++nGetTokenDepth;
    for (;;) {
        FetchToken();
        int nCode = currentToken.nCode;
        if (nCode == tokEOF) {
            if (!conditionals.IsEmpty())
                ReportTextAt(conditionals.GetTopPosition(), sevSevere, "Unterminated '#if'");
            break;
        }
        if (nCode == tokNewLine) {
            if (bReturnLineEnds && bActive) {
                bConditionLineEnded = true;
                break;
            }
            continue;
        }
        if (IsDirective(nCode)) {
            // A condition or a duration on the line reads its tokens through getToken, which moves
            // the previous token on: the one read before the directive stays the previous one.
            CToken consumed(previousToken);
            DoDirective(nCode);
            previousToken.TakeFrom(consumed);
            continue;
        }
        if (!bActive)
            continue;
        if (CompileOptions().traceScanner)
            AddCompileMessage(currentToken.pos, TheCompilation().sourceFiles, sevDebug,
                              "getToken>> '" + currentToken.GetText() + "' <<", false, false);
        break;
    }
    --nGetTokenDepth;
    // After a getToken call that carried out a "#pragma config(" line, the configured device names
    // are declared.
    if (bOuter && bPragmaConfigRead)
        DefineConfiguredControllerAliases();
}
