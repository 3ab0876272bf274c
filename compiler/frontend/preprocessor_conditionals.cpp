// The conditional sections: the stack of open #if sections and its states, the "defined" test,
// the value of a #if or #elif line's constant expression, and the conditional directives
// themselves. A section inside an inactive one is never evaluated: its names need not exist.
#include "compiler/frontend/preprocessor.h"

#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/macros.h"
#include "compiler/frontend/preprocessor_helpers.h"
#include "compiler/frontend/symbol_table.h"

// Decides which source text the rest of the preprocessor sees. DoConditional turns each
// conditional directive into one change of the stack, then copies the top entry's state into
// bActive, which the other directives test before acting. Conditions are read by running getToken
// inside itself, so EvaluateCondition sets up the shared reading flags and puts them back
// afterwards. The sentinel is active, so text outside any section is compiled and reading the top
// entry needs no emptiness check.
void CConditionalStack::Clear() {
    entries.clear();
    entries.push_back({stateActive, CSourcePosition(0, -1), false});
}

// The parent's state is read before the new entry covers it. Under an inactive parent the entry
// starts as stateDone whatever bValue says, so no later branch of that section can become active.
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
    // Only a waiting section turns active here; after a taken branch, 1 becomes 0, and 0 stays 0.
    top.nState = top.nState == stateWaiting ? stateActive : stateDone;
    // A second #else, or an #elif after this one, is now refused until the section is popped.
    top.bElseAllowed = false;
    return true;
}

// For "#if 0", "#elif 1", "#elif 1" the state runs 2, 1, 0: the third branch stays inactive
// although its value is true.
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

// Reads raw tokens so that the tested name is not replaced by its macro's expansion. On success
// the closing parenthesis is left as the current token.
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
        // The token belongs to whatever follows the test, so the next raw read must return it
        // again.
        PushBackCurrentToken();
    }
    return bDefined;
}

bool CPreprocessor::EvaluateCondition(int32_t& nValue) {
    nValue = 0;
    // Names in the expression are looked up among the macros while this object lives.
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
        // An #elif is evaluated while its section is still inactive, so reading has to be switched
        // on for the expression itself.
        bActive = true;
        bReturnLineEnds = true;
        bInCondition = true;
        // Loads the first token, from which the expression parser starts.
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

void CPreprocessor::DoConditional(int nCode) {
    // Saved first, because reading a name or condition moves currentToken on.
    CSourcePosition posDirective = currentToken.pos;
    switch (nCode) {
    case tokIfdef:
    case tokIfndef: {
        CToken name;
        bool bDefined = false;
        if (ReadDirectiveName(name, "No symbol for '#ifdef/#ifndef/defined' directive"))
            bDefined = IsMacroDefined(name) != nullptr;
        // Pushed even when the name is missing, so that the matching #endif still finds its entry;
        // #ifdef then counts as false and #ifndef as true.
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
        // In the other states Elif ignores the value, so the expression is left unread and
        // EndDirectiveLine skips it.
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
    // Recomputed after each directive, even a refused one, since a push, branch change or pop may
    // expose a different state.
    bActive = conditionals.IsActive();
    EndDirectiveLine();
}
