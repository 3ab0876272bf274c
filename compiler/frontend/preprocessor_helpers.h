// What the preprocessor's files share: the one-argument message text, the switch of a frame's
// whitespace mode for a while, the constant expressions of conditions and duration pragmas, and the
// registered reader of "#pragma config" lines.
#pragma once
#include "compiler/frontend/parser_state.h"
#include "compiler/frontend/preprocessor.h"
#include "compiler/frontend/types.h"

#include <cstdint>
#include <string>

std::string FormatPreprocessorText(const char* pszFormat, const std::string& strArgument);

// The constant expression of a #if or #elif line and of the duration pragmas: the parser's own
// (expression_parser.cpp), as a C preprocessor evaluates its conditions with the compiler's
// expression rules. The one call from the preprocessor up to the parser.
bool ReadConstantExpression(int32_t& nValue, CTypeDescriptor& type);
class CConditionEvaluator {
  public:
    bool ParseConstantExpression(int32_t& nValue) {
        CTypeDescriptor type;
        return ReadConstantExpression(nValue, type);
    }
};

inline CConditionEvaluator ExpressionEvaluator() {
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
