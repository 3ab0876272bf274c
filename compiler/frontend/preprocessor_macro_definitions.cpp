// #define and #undef: the macro's name, its parameters (a function-like macro has '(' right after
// its name), and the body up to the line's end, the parameters in it made references to the new
// macro's own; a redefinition is reported, as an error unless "AllowMacroRedefinition" is on.
#include "compiler/frontend/preprocessor.h"

#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/macros.h"
#include "compiler/frontend/preprocessor_helpers.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/ir/compile_options.h"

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
            sevInfo, "Use 'Compiler' tab in 'Preferences' on 'View' menu to disable this error message.");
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
