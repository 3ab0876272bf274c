// The directive lines: which tokens begin one, the dispatch that carries each out with its own
// line's state (a condition reads through getToken, so a directive can begin inside another's
// line), the name a directive reads, #include, and the text of #error and #warning. #define and
// #undef are in preprocessor_macro_definitions.cpp, the conditionals in preprocessor_conditionals.cpp,
// the pragmas in preprocessor_pragmas.cpp.
#include "compiler/frontend/preprocessor.h"

#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/preprocessor_helpers.h"
#include "compiler/frontend/source_file.h"
#include "compiler/frontend/source_file_list.h"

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
