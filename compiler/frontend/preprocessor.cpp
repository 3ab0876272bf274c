// The preprocessor. Reads raw tokens from the top input frame (a file or a macro expansion),
// carries out the directive lines it meets and hands every other token of an active section to
// the parser. Its one trick: directives, macro expansion and conditions all happen inside
// getToken, so the parser never sees a '#'; a directive line is read with line ends significant
// and ends at its own line end, whatever it holds.
#include "compiler/frontend/preprocessor.h"

#include "compiler/frontend/compile_fields.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/macros.h"
#include "compiler/frontend/parser.h"
#include "compiler/frontend/source_file.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/ir/compile_options.h"
#include "core/clock.h"
#include "core/paths.h"
#include "core/platform_model.h"
#include "core/slot.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

IPragmaConfigHandler* g_pPragmaConfigHandler = nullptr;

bool EqualsNoCase(const std::string& strA, const char* pszB) {
    size_t i = 0;
    for (; i < strA.size() && pszB[i]; ++i) {
        if (std::tolower(static_cast<unsigned char>(strA[i])) !=
            std::tolower(static_cast<unsigned char>(pszB[i])))
            return false;
    }
    return i == strA.size() && pszB[i] == 0;
}

bool IsNameToken(const CToken& token) {
    return token.nCode == tokString || token.nCode == tokIdentifier;
}

std::string FormatPreprocessorText(const char* pszFormat, const std::string& strArgument) {
    char szText[512];
    std::snprintf(szText, sizeof szText, pszFormat, strArgument.c_str());
    return szText;
}

std::string FormatNumber(const char* pszFormat, int nValue) {
    char szText[256];
    std::snprintf(szText, sizeof szText, pszFormat, nValue);
    return szText;
}

// The pragmas, looked up without regard to case.
enum ePragma : int {
    pragmaNone = 0, // a name that is not an identifier
    pragmaFileExtension = 1,
    pragmaDefaultFile = 2,
    pragmaPlatform = 3,
    pragmaConfig = 4,
    pragmaDeviceDriver = 5,
    pragmaCompetitionControl = 6,
    pragmaAutonomousDuration = 7,
    pragmaUserControlDuration = 8,
    pragmaCamera = 9,
    pragmaAutoTaskStart = 10,
    pragmaSystemFile = 11,
    pragmaNoProlog = 12,
    pragmaAutoStartTasks = 13,
    pragmaLocalScope = 14,
};

struct PragmaRow {
    int nCode;
    const char* pszName;
};
const PragmaRow g_pragmaTable[] = {
    {pragmaFileExtension, "fileExtension"},
    {pragmaDefaultFile, "defaultFile"},
    {pragmaPlatform, "platform"},
    {pragmaConfig, "config"},
    {pragmaDeviceDriver, "deviceDriver"},
    {pragmaCompetitionControl, "competitionControl"},
    {pragmaAutonomousDuration, "AutonomousDuration"},
    {pragmaUserControlDuration, "userControlDuration"},
    {pragmaCamera, "camera"},
    {pragmaAutoTaskStart, "autoTaskStart"},
    {pragmaSystemFile, "systemFile"},
    {pragmaNoProlog, "noProlog"},
    {pragmaAutoStartTasks, "autoStartTasks"},
    {pragmaLocalScope, "localScope"},
};

// Platform names of "#pragma platform" with their platform types.
struct PlatformNameRow {
    const char* pszName;
    int nType;
};
const PlatformNameRow g_platformNameTable[] = {
    {"VEX2", 3},     {"VEXPRO", 5},  {"ARDUINO", 6}, {"TESSNAK", 10}, {"GENERIC", 7},
    {"STM3210E", 4}, {"TETRIX", 15}, {"FTC", 15},    {"NXT", 1},      {"VEX", 2},
    {"FRC", 11},     {"PIC24", 12},  {"RCX", 0},     {"ARM", 8},      {"SX256", 16},
};

// Words of "#pragma competitionControl", in mode order.
const char* const g_apszCompetitionModes[] = {"Off", "Competition", "AutonomousTest", "UserTest"};

// Feature bits that define a predefined symbol. Bit 0 ("Basic") is never defined.
struct FeatureNameRow {
    int nBit;
    const char* pszName;
};
const FeatureNameRow g_featureNameTable[] = {
    {0, "Basic"}, {1, "IFI"},      {2, "TETRIX"}, {2, "Tetrix"},
    {2, "FTC"},   {4, "Ferrowin"}, {7, "Spare1"}, {8, "Spare2"},
};

// Names that the predefined symbols of another platform, level or feature set give; they are
// taken away before a compile defines its own, so none is left over from an earlier compile.
const char* const g_apszPredefinedVocabulary[] = {
    "VELTRA",          "_DEBUG", "_RELEASE", "_CUSTOM", "RCX",      "NXT",    "TETRIX",
    "firmwareVersion", "IFI",    "Tetrix",   "FTC",     "Ferrowin", "Spare1", "Spare2",
};

// An output file extension is one to three letters or digits.
bool IsValidFileExtension(const std::string& strExtension) {
    if (strExtension.empty() || strExtension.size() > 3)
        return false;
    for (char c : strExtension) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

// The constant expression of a #if or #elif line and of the duration pragmas: the parser's own.
class CConditionEvaluator {
  public:
    bool ParseConstantExpression(int32_t& nValue) {
        CTypeDescriptor type;
        return ::ParseConstantExpression(nValue, type);
    }
};

CConditionEvaluator ExpressionEvaluator() {
    return {};
}

// Sets a frame's whitespace mode for a while and restores it, if the frame is still there.
class CFrameModeSwitch {
  public:
    CFrameModeSwitch(CPreprocessor& preprocessorIn, int nMode)
        : preprocessor(preprocessorIn), pFrame(preprocessorIn.GetTopFrame()) {
        if (pFrame) {
            nSavedMode = pFrame->GetMode();
            pFrame->SetMode(nMode);
        }
    }
    ~CFrameModeSwitch() {
        if (pFrame && preprocessor.IsFrameOnStack(pFrame))
            pFrame->SetMode(nSavedMode);
    }
    CFrameModeSwitch(const CFrameModeSwitch&) = delete;
    CFrameModeSwitch& operator=(const CFrameModeSwitch&) = delete;

  private:
    CPreprocessor& preprocessor;
    CInputFrame* pFrame;
    int nSavedMode = 0;
};

} // namespace

IPragmaConfigHandler* SetPragmaConfigHandler(IPragmaConfigHandler* pHandler) {
    return ReplaceSlot(g_pPragmaConfigHandler, pHandler);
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

// ---- conditional stack ----------------------------------------------------------------------

void CConditionalStack::Clear() {
    entries.clear();
    entries.push_back({stateActive, CSourcePosition(0, -1), false});
}

void CConditionalStack::Push(bool bValue, const CSourcePosition& position) {
    int nState = stateDone;
    if (IsActive())
        nState = bValue ? stateActive : stateWaiting;
    entries.push_back({nState, position, true});
}

bool CConditionalStack::Else() {
    if (IsEmpty() || !entries.back().bElseAllowed)
        return false;
    Entry& top = entries.back();
    top.nState = top.nState == stateWaiting ? stateActive : stateDone;
    top.bElseAllowed = false;
    return true;
}

bool CConditionalStack::Elif(bool bValue) {
    if (IsEmpty() || !entries.back().bElseAllowed)
        return false;
    Entry& top = entries.back();
    if (top.nState == stateWaiting)
        top.nState = bValue ? stateActive : stateWaiting;
    else
        top.nState = stateDone;
    return true;
}

bool CConditionalStack::Pop() {
    if (IsEmpty())
        return false;
    entries.pop_back();
    return true;
}

// ---- file frames ------------------------------------------------------------------------------

CFileInputFrame::CFileInputFrame(CPreprocessor& owner, CSourceFile* pFileIn, CSourceFile* pIncludingFileIn)
    : preprocessor(owner), pFile(pFileIn), pIncludingFile(pIncludingFileIn),
      nIncludingFileIndex(pIncludingFileIn ? pIncludingFileIn->GetFileIndex() : -1),
      nFileIndex(pFileIn->GetFileIndex()) {}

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
    reader.NextToken();
    token = reader.currentToken;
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
        TheCompilation().RecordSystemIncludeState();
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
        if (pTop->GetFile())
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
        int nMode = pTop->GetMode();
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

bool CPreprocessor::ReadDefinedTest() {
    NextRawToken();
    if (currentToken.nCode == tokLeftParen)
        NextRawToken();
    else
        ReportPreprocessorMessage(sevSevere, "No '('for 'defined' macro");
    if (currentToken.nCode != tokIdentifier) {
        ReportPreprocessorMessage(sevSevere, "No symbol for '#ifdef/#ifndef/defined' directive");
        // The token that stood for the name is read again, unless it closes the test.
        if (currentToken.nCode != tokRightParen)
            PushBackCurrentToken();
        return false;
    }
    bool bDefined = IsMacroDefined(currentToken) != nullptr;
    NextRawToken();
    if (currentToken.nCode != tokRightParen) {
        ReportPreprocessorMessage(sevSevere, "No ')' for 'defined' macro");
        PushBackCurrentToken();
    }
    return bDefined;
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

bool CPreprocessor::EvaluateCondition(int32_t& nValue) {
    nValue = 0;
    CCurrentTableSwitch useMacros(TheCompilation().pMacroSymbolTable);
    CTokenSource* pSavedSource = TheCompilation().pCurrentTokenSource;
    TheCompilation().pCurrentTokenSource = this;
    bool bSavedActive = bActive;
    bool bSavedLineEnds = bReturnLineEnds;
    bool bSavedInCondition = bInCondition;
    bool bSavedLineEnded = bConditionLineEnded;
    bConditionLineEnded = false;
    bool bOk;
    {
        CFrameModeSwitch lineEnds(*this, wsLineEnds);
        bActive = true;
        bReturnLineEnds = true;
        bInCondition = true;
        getToken();
        bOk = ExpressionEvaluator().ParseConstantExpression(nValue);
    }
    bActive = bSavedActive;
    bReturnLineEnds = bSavedLineEnds;
    bInCondition = bSavedInCondition;
    bConditionLineEnded = bSavedLineEnded;
    TheCompilation().pCurrentTokenSource = pSavedSource;
    if (!bOk)
        nValue = 0;
    return bOk;
}

void CPreprocessor::getToken() {
    if (bReturnLineEnds && bConditionLineEnded) {
        // A directive's expression ends with its line: a parser that reads on gets the line end
        // again instead of the next line.
        previousToken = currentToken;
        return;
    }
    CToken savedCurrent(currentToken);
    currentToken.ClearText();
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
            DoDirective(nCode);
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
    previousToken = savedCurrent;
    if (bOuter && bPragmaConfigRead && g_pPragmaConfigHandler)
        g_pPragmaConfigHandler->DefineControllerAliases();
}

bool CPreprocessor::IsDirective(int nCode) {
    switch (nCode) {
    case tokDefine:
    case tokUndef:
    case tokInclude:
    case tokIfdef:
    case tokIfndef:
    case tokIfDirective:
    case tokElseDirective:
    case tokElif:
    case tokEndif:
    case tokPragma:
    case tokErrorDirective:
    case tokWarningDirective:
        return true;
    default:
        return false;
    }
}

void CPreprocessor::DoDirective(int nCode) {
    // A directive never nests in another one's line, but a condition reads through getToken:
    // keep the outer line's state.
    CInputFrame* pSavedFrame = pDirectiveFrame;
    int nSavedFrameCount = nDirectiveFrameCount;
    bool bSavedLineEnded = bDirectiveLineEnded;
    pDirectiveFrame = GetTopFrame();
    nDirectiveFrameCount = int(frames.size());
    bDirectiveLineEnded = false;

    switch (nCode) {
    case tokDefine:
        if (bActive)
            DoDefine();
        EndDirectiveLine();
        break;
    case tokUndef:
        if (bActive)
            DoUndef();
        EndDirectiveLine();
        break;
    case tokPragma:
        if (bActive)
            DoPragma();
        EndDirectiveLine();
        break;
    case tokInclude:
        if (bActive)
            DoInclude(); // ends the line itself, before the included file's frame goes on
        else
            EndDirectiveLine();
        break;
    case tokErrorDirective:
    case tokWarningDirective:
        if (bActive) {
            CSourcePosition pos = currentToken.pos;
            std::string strText = ReadMessageText();
            if (nCode == tokErrorDirective)
                ReportPreprocessorMessage(sevError, strText);
            else
                ReportTextAt(pos, sevWarning, strText);
        }
        EndDirectiveLine();
        break;
    default:
        DoConditional(nCode);
        break;
    }

    pDirectiveFrame = pSavedFrame;
    nDirectiveFrameCount = nSavedFrameCount;
    bDirectiveLineEnded = bSavedLineEnded;
}

bool CPreprocessor::ReadDirectiveName(CToken& name, const char* pszMessage) {
    CFrameModeSwitch lineEnds(*this, wsLineEnds);
    NextPragmaToken();
    name = currentToken;
    if (name.nCode != tokIdentifier) {
        ReportPreprocessorMessage(sevSevere, pszMessage);
        return false;
    }
    return true;
}

void CPreprocessor::DoConditional(int nCode) {
    CSourcePosition posDirective = currentToken.pos;
    switch (nCode) {
    case tokIfdef:
    case tokIfndef: {
        CToken name;
        bool bDefined = false;
        if (ReadDirectiveName(name, "No symbol for '#ifdef/#ifndef/defined' directive"))
            bDefined = IsMacroDefined(name) != nullptr;
        conditionals.Push(nCode == tokIfdef ? bDefined : !bDefined, posDirective);
        break;
    }
    case tokIfDirective: {
        // A condition inside an inactive section is not evaluated: its names need not exist.
        int32_t nValue = 0;
        bool bValue = bActive && EvaluateCondition(nValue) && nValue != 0;
        conditionals.Push(bValue, posDirective);
        break;
    }
    case tokElseDirective:
        if (!conditionals.Else())
            ReportPreprocessorMessage(sevSevere, "Unexpected  '#else'");
        break;
    case tokElif: {
        // Evaluated only when this branch can still become active.
        bool bValue = false;
        if (!conditionals.IsEmpty() && conditionals.IsElseAllowed() &&
            conditionals.GetTopState() == CConditionalStack::stateWaiting) {
            int32_t nValue = 0;
            bValue = EvaluateCondition(nValue) && nValue != 0;
        }
        if (!conditionals.Elif(bValue))
            ReportPreprocessorMessage(sevSevere, "Unexpected  '#elif'");
        break;
    }
    case tokEndif:
        if (!conditionals.Pop())
            ReportPreprocessorMessage(sevSevere, "Unexpected  '#endif'");
        break;
    default:
        break;
    }
    bActive = conditionals.IsActive();
    EndDirectiveLine();
}

void CPreprocessor::WarnMacroRedefinition(const std::string& strName, const CSourcePosition& posOld) {
    bool bAllowed = CompileOptions().AllowMacroRedefinition != 0;
    int nSeverity = bAllowed ? sevInfo : sevError;
    ReportPreprocessorMessageFormatted(nSeverity, "Overwriting Existing Preprocessor Symbol '%s' definition",
                                       strName);
    if (posOld.nFileIndex >= 0 && TheCompilation().sourceFiles.GetFile(posOld.nFileIndex))
        ReportTextAt(posOld, nSeverity,
                     FormatPreprocessorText(
                         "Preprocessor Symbol '%s' definition is subsequently redefined later.", strName));
    if (!bAllowed)
        ReportPreprocessorMessage(
            sevInfo, "Use 'Compiler' tab in 'Properties' on 'View' menu to disable this error message.");
}

void CPreprocessor::DoDefine() {
    CToken name;
    if (!ReadDirectiveName(name, "No variable name for '#define'"))
        return;
    if (CPreprocessorSymbol* pOld = IsMacroDefined(name))
        WarnMacroRedefinition(name.GetText(), pOld->posDeclared);
    CFunctionMacroSymbol* pMacro = DefineMacro(name);
    if (!pMacro)
        return;
    bool bValid;
    {
        CFrameModeSwitch blanks(*this, wsBlanksAndEnds);
        bValid = ParseMacroParameters(pMacro);
        if (bValid)
            CollectDirectiveTokens(pMacro);
    }
    if (!bValid) {
        pMacro->Release();
        delete pMacro;
    }
}

void CPreprocessor::SkipBlanks() {
    while (currentToken.nCode == tokWhitespace)
        NextPragmaToken();
}

bool CPreprocessor::ParseMacroParameters(CFunctionMacroSymbol* pMacro) {
    NextPragmaToken();
    if (currentToken.nCode != tokLeftParen)
        return true; // object-like: this token is the first of the body
    pMacro->bFunctionLike = true;
    NextPragmaToken();
    SkipBlanks();
    if (currentToken.nCode != tokRightParen) {
        for (;;) {
            if (currentToken.nCode != tokIdentifier) {
                ReportPreprocessorMessageFormatted(sevError,
                                                   "Identifier name expected for macro parameter. Found '%s'",
                                                   currentToken.GetText());
                return false;
            }
            AddMacroParameter(pMacro, currentToken);
            NextPragmaToken();
            SkipBlanks();
            if (currentToken.nCode == tokRightParen)
                break;
            if (currentToken.nCode != tokComma) {
                ReportPreprocessorMessage(sevSevere,
                                          "',' or ')' expected following macro parameter definition");
                return false;
            }
            NextPragmaToken();
            SkipBlanks();
        }
    }
    NextPragmaToken();
    return true;
}

void CPreprocessor::CollectDirectiveTokens(CFunctionMacroSymbol* pMacro) {
    for (;;) {
        int nCode = currentToken.nCode;
        if (nCode == tokNewLine || nCode == tokEOF)
            return;
        if (nCode != tokWhitespace) {
            // A directive met inside a macro's expansion reads that macro's body, whose parameters
            // come as references to it; in the new body they are names, so that the body never
            // points at a parameter of a macro that may go first.
            const bool bName = nCode == tokIdentifier || nCode == tokReference;
            CMacroParameterSymbol* pParameter =
                bName ? FindMacroParameter(pMacro, currentToken.GetText()) : nullptr;
            if (pParameter) {
                CToken reference(currentToken);
                reference.nCode = tokReference;
                reference.SetReference(pParameter);
                pMacro->AppendBodyToken(reference);
            } else if (nCode == tokReference) {
                CToken name(currentToken);
                name.nCode = tokIdentifier;
                name.SetReference(nullptr);
                pMacro->AppendBodyToken(name);
            } else {
                pMacro->AppendBodyToken(currentToken);
            }
        }
        NextPragmaToken();
    }
}

void CPreprocessor::DoUndef() {
    CToken name;
    if (ReadDirectiveName(name, "No symbol for '#undef' directive"))
        UndefineMacro(name.GetText());
}

void CPreprocessor::DoInclude() {
    CSourceFile* pIncluder = pCurrentFile;
    bool bRead = false;
    if (pIncluder) {
        CSourceReader& reader = pIncluder->GetReader();
        bRead = reader.ReadIncludeFileName();
        previousToken = currentToken;
        currentToken = reader.currentToken;
    }
    if (!bRead || currentToken.nCode != tokString) {
        ReportPreprocessorMessage(sevSevere, "No filename for '#include' directive");
        EndDirectiveLine();
        return;
    }
    CSourceFile* pFile = OpenIncludeFile(currentToken.GetText(), pIncluder);
    EndDirectiveLine();
    if (pFile)
        PushFileFrame(pFile);
}

std::string CPreprocessor::ReadMessageText() {
    CFrameModeSwitch lineEnds(*this, wsLineEnds);
    NextPragmaToken();
    bool bParenthesis = currentToken.nCode == tokLeftParen;
    if (bParenthesis)
        NextPragmaToken();
    if (currentToken.nCode != tokString) {
        ReportPreprocessorMessage(sevSevere, "Error string expected");
        return std::string();
    }
    std::string strText = currentToken.GetText();
    if (bParenthesis) {
        NextPragmaToken();
        if (currentToken.nCode != tokRightParen)
            ReportPreprocessorMessage(sevSevere, "Unmatched paranthesis");
    }
    return strText;
}

void CPreprocessor::DoPragma() {
    CFrameModeSwitch lineEnds(*this, wsLineEnds);
    NextPragmaToken();
    std::string strName = currentToken.GetText();
    int nPragma = pragmaNone;
    if (currentToken.nCode == tokNewLine || currentToken.nCode == tokEOF) {
        ReportPreprocessorMessage(sevError, "Illegal #pragma definition"); // no name at all
        return;
    }
    if (currentToken.nCode == tokIdentifier) {
        for (const PragmaRow& row : g_pragmaTable) {
            if (EqualsNoCase(strName, row.pszName)) {
                nPragma = row.nCode;
                break;
            }
        }
        if (nPragma == pragmaNone) {
            ReportPreprocessorMessage(sevError, "Illegal #pragma definition");
            return;
        }
    }

    // The pragmas without an argument list.
    switch (nPragma) {
    case pragmaDefaultFile:
        TheCompilation().compileFields.bDefaultFile = true;
        return;
    case pragmaSystemFile:
        if (pCurrentFile)
            pCurrentFile->bSystemFileMark = 1;
        return;
    case pragmaNoProlog:
        TheCompilation().compileFields.bCreateMotorSetupProlog = false;
        return;
    case pragmaAutoStartTasks:
        bAutoStartTasks = true;
        return;
    case pragmaLocalScope:
        bLocalScope = true;
        return;
    default:
        break;
    }

    NextPragmaToken();
    if (currentToken.nCode != tokLeftParen) {
        ReportPreprocessorMessageFormatted(sevError, "Illegal #pragma '%s' definition", strName);
        return;
    }

    bool bAccepted = false;
    enum { closeNext, closeCurrent, closeChecked } nClose = closeNext;
    switch (nPragma) {
    case pragmaFileExtension:
        NextPragmaToken();
        if (IsNameToken(currentToken) && IsValidFileExtension(currentToken.GetText())) {
            TheCompilation().compileFields.strFileExtension = currentToken.GetText();
            bAccepted = true;
        } else {
            ReportPreprocessorMessageFormatted(
                sevError, "Invalid file extension '%s' in '#pragma fileExtension(type)' directive",
                currentToken.GetText());
        }
        break;
    case pragmaPlatform:
        bAccepted = DoPragmaPlatform();
        nClose = closeCurrent;
        break;
    case pragmaConfig:
        bPragmaConfigRead = true;
        if (g_pPragmaConfigHandler) {
            bAccepted = g_pPragmaConfigHandler->HandlePragmaConfig(*this);
        } else {
            // Nobody reads the configuration: the line is passed over.
            do
                NextPragmaToken();
            while (currentToken.nCode != tokRightParen && !bDirectiveLineEnded);
            bAccepted = true;
        }
        nClose = closeCurrent;
        break;
    case pragmaDeviceDriver:
        if (pDirectiveFrame)
            pDirectiveFrame->bDeviceDriver = true;
        bAccepted = true;
        break;
    case pragmaCompetitionControl:
        NextPragmaToken();
        if (IsNameToken(currentToken)) {
            for (int nMode = 0; nMode < 4; ++nMode) {
                if (EqualsNoCase(currentToken.GetText(), g_apszCompetitionModes[nMode])) {
                    TheCompilation().compileFields.nCompetitionControl = nMode;
                    bAccepted = true;
                    break;
                }
            }
        }
        if (!bAccepted)
            ReportPreprocessorMessageFormatted(
                sevError, "Invalid type '%s' in '#pragma competitionControl(type)' directive",
                currentToken.GetText());
        break;
    case pragmaAutonomousDuration:
    case pragmaUserControlDuration: {
        int32_t nDuration = 0;
        bAccepted = DoPragmaDuration(nDuration);
        if (bAccepted) {
            if (nPragma == pragmaAutonomousDuration)
                TheCompilation().compileFields.nAutonomousDuration = nDuration;
            else
                TheCompilation().compileFields.nUserControlDuration = nDuration;
        }
        if (currentToken.nCode != tokRightParen)
            ReportPreprocessorMessageFormatted(sevError, "#pragma %s must end with a ')'", strName);
        nClose = closeChecked;
        break;
    }
    case pragmaCamera:
        bAccepted = DoPragmaCamera();
        nClose = closeCurrent;
        break;
    default: // autoTaskStart, and a name that is not an identifier: no action of their own
        break;
    }

    if (nClose == closeNext)
        NextPragmaToken();
    if (nClose != closeChecked && currentToken.nCode != tokRightParen)
        ReportPreprocessorMessageFormatted(sevError, "#pragma %s must end with a ')'", strName);
    if (!bAccepted)
        ReportPreprocessorMessageFormatted(sevError, "Illegal #pragma '%s' definition", strName);
}

bool CPreprocessor::DoPragmaDuration(int32_t& nDuration) {
    // Read through getToken, so that macros in the expression are expanded; the line's end stops it.
    bool bSavedLineEnds = bReturnLineEnds;
    bool bSavedLineEnded = bConditionLineEnded;
    CTokenSource* pSavedSource = TheCompilation().pCurrentTokenSource;
    TheCompilation().pCurrentTokenSource = this;
    bReturnLineEnds = true;
    bConditionLineEnded = false;
    bool bOk = false;
    if (!bDirectiveLineEnded) {
        getToken();
        bOk = ExpressionEvaluator().ParseConstantExpression(nDuration);
    }
    bReturnLineEnds = bSavedLineEnds;
    bConditionLineEnded = bSavedLineEnded;
    TheCompilation().pCurrentTokenSource = pSavedSource;
    if (currentToken.nCode == tokNewLine || currentToken.nCode == tokEOF)
        bDirectiveLineEnded = true;
    if (!bOk)
        ReportPreprocessorMessage(sevError, "Invalid duration in '#pragma xxxDuration(type)' directive");
    return bOk;
}

bool CPreprocessor::DoPragmaPlatform() {
    int nPlatform = CompileOptions().PlatformType;
    std::string strRequired;
    std::string strLast;
    bool bMatched = false;
    NextPragmaToken();
    while (IsNameToken(currentToken)) {
        std::string strText = currentToken.GetText();
        strLast = strText;
        const PlatformNameRow* pFound = nullptr;
        for (const PlatformNameRow& row : g_platformNameTable) {
            if (EqualsNoCase(strText, row.pszName)) {
                pFound = &row;
                break;
            }
        }
        if (!pFound) {
            ReportPreprocessorMessageFormatted(
                sevWarning, "Unknown platform '%s' in '#pragma platform' definition", strText);
        } else {
            if (!strRequired.empty())
                strRequired += ", ";
            strRequired += strText;
            if (pFound->nType == nPlatform || (nPlatform == 15 && pFound->nType == 1))
                bMatched = true;
        }
        NextPragmaToken();
        if (currentToken.nCode != tokComma)
            break;
        NextPragmaToken();
    }
    if (!bMatched) {
        const char* pszCurrent = GetPlatformDescriptor().pszName;
        char szText[512];
        std::snprintf(szText, sizeof szText,
                      "Platform compilation mismatch. Current selection '%s'; Required type '%s'",
                      pszCurrent ? pszCurrent : "", strRequired.c_str());
        ReportPreprocessorMessage(sevError, szText);
        return true;
    }
    if (currentToken.nCode != tokRightParen) {
        ReportPreprocessorMessageFormatted(
            sevError, "Invalid type '%s' list in '#pragma platform(<platform list>)' directive", strLast);
        return false;
    }
    return true;
}

bool CPreprocessor::DoPragmaCamera() {
    NextPragmaToken();
    const CameraKindRow* pField = nullptr;
    if (IsNameToken(currentToken)) {
        for (const CameraKindRow& row : g_cameraKindTable) {
            if (EqualsNoCase(currentToken.GetText(), row.pszPragmaName)) {
                pField = &row;
                break;
            }
        }
    }
    if (!pField) {
        ReportPreprocessorMessage(sevError, "Invalid camera field in '#pragma camera' definition");
        // Pass over the field's ", value" pairs.
        NextPragmaToken();
        while (currentToken.nCode == tokComma && !bDirectiveLineEnded) {
            NextPragmaToken();
            NextPragmaToken();
        }
        return false;
    }
    CCameraConfig& camera = TheCompilation().compileFields.camera;
    camera.abGiven[pField->nKindIndex] = true;
    if (pField->nKindIndex == 0)
        camera.bCameraUsed = true;
    uint8_t* pbyValues = camera.GetKindValues(pField->nKindIndex);
    for (int i = 0; i < pField->nValueCount; ++i) {
        NextPragmaToken();
        if (currentToken.nCode == tokRightParen) {
            ReportPreprocessorMessage(
                sevError,
                FormatNumber("Not enough camera parameters in list. Expected %d", pField->nValueCount));
            return false;
        }
        if (currentToken.nCode != tokComma) {
            ReportPreprocessorMessage(sevError, "Expected comma between parameter list");
            return false;
        }
        NextPragmaToken();
        if (currentToken.nCode != tokNumeric) {
            ReportPreprocessorMessageFormatted(
                sevError, "Non-numeric parameter '%s' in #pragma camera definition", currentToken.GetText());
            return false;
        }
        pbyValues[i] = uint8_t(uint32_t(currentToken.nValue) & 0xFF);
    }
    NextPragmaToken();
    if (currentToken.nCode != tokRightParen) {
        ReportPreprocessorMessage(
            sevError, FormatNumber("Too many camera parameters in list. Expected %d", pField->nValueCount));
        return false;
    }
    return true;
}

void CPreprocessor::DefinePredefinedSymbols() {
    for (const char* pszName : g_apszPredefinedVocabulary)
        UndefineMacro(pszName);
    DefineMacro("VELTRA", nullptr);

    switch (CompileOptions().nOptimizationLevel) {
    case 0:
        DefineMacro("_DEBUG", nullptr);
        break;
    case 1:
        DefineMacro("_RELEASE", nullptr);
        break;
    default:
        DefineMacro("_CUSTOM", nullptr);
        DefineMacro("_DEBUG", nullptr);
        break;
    }

    const char* pszPlatform = GetPlatformDescriptor().pszName;
    if (pszPlatform && *pszPlatform)
        DefineMacro(pszPlatform, nullptr);

    if (CFunctionMacroSymbol* pVersion = DefineMacro("firmwareVersion", nullptr)) {
        CToken number;
        number.nCode = tokNumeric;
        number.SetText("798");
        number.SetInt(798);
        number.pos = pVersion->posDeclared;
        pVersion->AppendBodyToken(number);
    }

    uint32_t nFeatures = CompileOptions().nFeatureMask;
    for (const FeatureNameRow& row : g_featureNameTable) {
        if (row.nBit != 0 && (nFeatures & (1u << row.nBit)) != 0)
            DefineMacro(row.pszName, nullptr);
    }
}
