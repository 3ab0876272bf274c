// A macro expanded: its body replayed in a frame on the preprocessor's stack, a function-like
// macro's arguments read from the preprocessor's tokens, and a macro defined from a
// "#pragma config" row with the preprocessor's redefinition warning.
#include "compiler/frontend/preprocessor.h"

#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/macros.h"
#include "core/compile_message.h"

#include <string>

void CPreprocessorSymbol::Expand(CPreprocessor& preprocessor) {
    if (bInUse) {
        ReportPreprocessorMessageFormatted(sevFatal, "Circular Definition of '%s'", strName);
        return;
    }
    preprocessor.PushFrame(new CMacroInputFrame(this, preprocessor.currentToken.pos));
}

// ExpandMacro.
void CFunctionMacroSymbol::Expand(CPreprocessor& preprocessor) {
    if (bInUse) {
        ReportPreprocessorMessageFormatted(sevFatal, "Circular Definition of '%s'", strName);
        return;
    }
    auto* pFrame = new CMacroInputFrame(this, preprocessor.currentToken.pos);
    bool bCollected = true;
    if (!parameters.empty() || bFunctionLike) {
        preprocessor.NextRawToken();
        if (preprocessor.currentToken.nCode != tokLeftParen) {
            // The token that should have been '(' is not lost: it is read again after the message.
            preprocessor.PushBackCurrentToken();
            bCollected = false;
        } else if (parameters.empty()) {
            preprocessor.NextRawToken();
            if (preprocessor.currentToken.nCode != tokRightParen) {
                preprocessor.PushBackCurrentToken();
                bCollected = false;
            }
        } else {
            int nCount = int(parameters.size());
            for (int i = 0; i < nCount && bCollected; ++i)
                bCollected =
                    CollectMacroArguments(preprocessor, i, i + 1 < nCount ? tokComma : tokRightParen);
        }
    }
    if (bCollected) {
        preprocessor.PushFrame(pFrame);
        return;
    }
    delete pFrame;
    // Reported also when the arguments ran into the end of input, where no file is current any more.
    ReportPreprocessorMessage(sevFatal, "Wrong argument count for macro '" + strName + "'");
}

bool CFunctionMacroSymbol::CollectMacroArguments(CPreprocessor& preprocessor, int nIndex, int nTerminator) {
    if (preprocessor.currentToken.nCode == tokRightParen)
        return true; // fewer arguments than parameters: the rest stay empty
    CMacroParameterSymbol* pParameter = parameters[size_t(nIndex)];
    CSourcePosition posStart = preprocessor.currentToken.pos;
    int nDepth = 0;
    for (;;) {
        preprocessor.NextRawToken();
        const CToken& token = preprocessor.currentToken;
        switch (token.nCode) {
        case tokEOF:
            ReportAt(posStart, sevSevere, "End of file found while collecting parameters for macro '%s'",
                     strName.c_str());
            return false;
        case tokWhitespace:
            continue;
        case tokNewLine:
            // Line ends come only from a directive line (a condition); its arguments end with it.
            preprocessor.PushBackCurrentToken();
            return false;
        case tokLeftParen:
            ++nDepth;
            break;
        case tokRightParen:
            if (nDepth == 0)
                return true;
            --nDepth;
            break;
        case tokComma:
            if (nDepth == 0)
                return nTerminator == tokComma;
            break;
        default:
            break;
        }
        pParameter->AppendBodyToken(token);
    }
}

CFunctionMacroSymbol* DefineNumberListMacro(const std::string& strName, const CSourcePosition& position,
                                            const uint8_t abyValues[8]) {
    if (CPreprocessorSymbol* pOld = IsMacroDefined(strName); pOld && TheCompilation().pPreprocessor)
        TheCompilation().pPreprocessor->WarnMacroRedefinition(strName, pOld->posDeclared);
    CToken name;
    name.nCode = tokIdentifier;
    name.SetText(strName);
    name.pos = position;
    CFunctionMacroSymbol* pMacro = DefineMacro(name);
    if (!pMacro)
        return nullptr;
    for (int i = 0; i < 8; ++i) {
        if (i > 0) {
            CToken comma;
            comma.nCode = tokComma;
            comma.pos = position;
            pMacro->AppendBodyToken(comma);
        }
        CToken number;
        number.nCode = tokNumeric;
        number.SetText(std::to_string(int(abyValues[i])));
        number.SetInt(abyValues[i]);
        number.pos = position;
        pMacro->AppendBodyToken(number);
    }
    return pMacro;
}
