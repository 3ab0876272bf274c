// Parser support: the token expectations with their automatic repairs, the plain accept and skip
// operations, the declaration record and its array-bound reader and the operator precedence.
//
// The repairs decide how many follow-on errors one typing error produces: a missing ';' before a
// statement keyword or a '}', a ':' typed for ';' (and the other way round), a '}' typed for ']'
// or ')', and a ')' forgotten before ';' or at the end of a line are reported and parsing goes on
// as if the right token had been there.
#include "compiler/frontend/parser.h"

#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/preprocessor.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/frontend/tokenizer.h"
#include "compiler/ir/compile_options.h"
#include "core/compile_message.h"
#include "core/slot.h"

#include <cstdio>

// The hold on messages is lifted separately from the parser state, so a hold left by an earlier
// parse cannot silence the next one.
void ResetParserState() {
    TheCompilation().parserState.Reset();
    HoldCompileMessages(false);
}

// ---- limits --------------------------------------------------------------------------------------

bool CNestingLevel::RefuseTooDeep() {
    ReportAtCurrentToken(sevFatal, "Program is nested too deeply to compile (more than %d levels)",
                         kMaxNestingDepth);
    // The limit is reported first and the parse given up afterwards; the false result tells the
    // caller not to descend further.
    AbandonParse();
    return false;
}

// Only the outermost scope clears the operator count. Scopes opened inside it add to the same
// total, so splitting an expression into nested parts does not get round the limit.
CExpressionParseScope::CExpressionParseScope() {
    if (TheCompilation().parserState.nExpressionDepth++ == 0)
        TheCompilation().parserState.nExpressionOperators = 0;
}

// Lowers the depth only. The operator count stays until the next outermost scope starts.
CExpressionParseScope::~CExpressionParseScope() {
    --TheCompilation().parserState.nExpressionDepth;
}

// Counts one operator against the limit of the whole expression. Exactly kMaxExpressionOperators
// are accepted; the next one is reported as Fatal and abandons the parse. Later calls then fail at
// once, without counting or reporting again.
bool CountExpressionOperator() {
    if (TheCompilation().parserState.bParseAbandoned)
        return false;
    if (++TheCompilation().parserState.nExpressionOperators <= kMaxExpressionOperators)
        return true;
    ReportAtCurrentToken(sevFatal, "Expression is too complex to compile (more than %d operators)",
                         kMaxExpressionOperators);
    AbandonParse();
    return false;
}

// Reads the rest of the input after a parse was given up; does nothing otherwise. The abandoned
// flag is not cleared here.
void FinishAbandonedParse() {
    if (!TheCompilation().parserState.bParseAbandoned)
        return;
    // Raw reading is possible only when the preprocessor itself is the current source. Any other
    // source is drained through its own NextToken below.
    if (TheCompilation().pPreprocessor &&
        TheCompilation().pCurrentTokenSource == TheCompilation().pPreprocessor) {
        // Raw tokens: nothing after the limit is compiled, so no macro is expanded and no
        // directive carried out (a macro whose expansion doubles at each level would otherwise
        // keep the compile going for hours); every file is still read to its end.
        while (TheCompilation().pPreprocessor->currentToken.nCode != tokEOF)
            TheCompilation().pPreprocessor->NextRawToken();
    } else {
        while (TheCompilation().pCurrentTokenSource &&
               TheCompilation().pCurrentTokenSource->currentToken.nCode != tokEOF)
            TheCompilation().pCurrentTokenSource->NextToken();
    }
    // Lifted only after the input has been drained, so that the hold covers the whole skipped
    // remainder.
    HoldCompileMessages(false);
}

// The type that ResetDeclarationType gives to each record it resets. InitParser puts it back to
// void.
CTypeDescriptor g_defaultDeclarationType = g_typeVoid;

// ---- operator precedence -----------------------------------------------------------------------

int GetOperatorPrecedence(int nCode) {
    const OperatorRow* pRow = FindOperatorRow(nCode);
    // A code outside the table gets 0, the same as a row such as ';' that ends an operand
    // sequence. Higher values bind tighter: '*' has 12 and '+' has 11, so in a + b * c the product
    // is grouped first.
    return pRow ? pRow->nPrecedence : 0;
}

void InitParser() {
    g_defaultDeclarationType = g_typeVoid;
}

// ---- the token source --------------------------------------------------------------------------

bool IsProgramTableCurrent() {
    // The table answers the question itself, through OnResetSymbol called with null. Without a
    // current table the answer is false.
    return TheCompilation().pCurrentSymbolTable &&
           TheCompilation().pCurrentSymbolTable->OnResetSymbol(nullptr);
}

// Consumes the token only on a match. On a mismatch nothing is reported and the position stays,
// which lets the expectations below try one token and then another.
bool AcceptToken(int nCode) {
    if (CurrentCode() != nCode)
        return false;
    SkipToken();
    return true;
}

void ReportUnexpectedPrevious() {
    if (TheCompilation().parserState.bParseAbandoned)
        return;
    // Taken before the report, so the count depends on the token at which the error was found. A
    // line end does not count as a consumed token.
    const bool bAdvances = CurrentCode() != tokNewLine;
    ReportUnexpectedToken();
    if (bAdvances)
        ++TheCompilation().parserState.nTokensConsumed;
}

// The counterpart of ReportUnexpectedPrevious, with the same silence after an abandoned parse and
// the same counting, but reporting through ReportUnexpectedCurrentToken.
void ReportUnexpectedCurrent() {
    if (TheCompilation().parserState.bParseAbandoned)
        return;
    const bool bAdvances = CurrentCode() != tokNewLine;
    ReportUnexpectedCurrentToken();
    if (bAdvances)
        ++TheCompilation().parserState.nTokensConsumed;
}

// ---- expectations ------------------------------------------------------------------------------

int GetRepairSeverity() {
    // Applies to the repairs that ask for it. The typo warning of ExpectOrTypo and the '}' errors
    // of RepairUnexpectedToken have a fixed severity.
    return CompileOptions().TreatTokenSubstitutionsAsErrors ? sevError : sevWarning;
}

namespace {

// Statement keywords before which a missing ';' is inserted.
bool StartsStatementAfterMissingSemicolon(int nCode) {
    // These words cannot continue an expression, so a ';' expected in front of one was most likely
    // forgotten, as in "x = 1 return x;". An identifier is not in the list and gets the general
    // error instead.
    switch (nCode) {
    case tokIf:
    case tokElse:
    case tokSwitch:
    case tokCase:
    case tokDefault:
    case tokReturn:
    case tokBreak:
    case tokGoto:
    case tokContinue:
    case tokFor:
    case tokDo:
    case tokWhile:
    case tokUntil:
    case tokStatic:
    case tokExtern:
        return true;
    default:
        return false;
    }
}

// Decides the wording in RepairUnexpectedToken: before one of these the expected token is called
// missing, otherwise expected and found are both named. Square brackets are not included.
bool IsBracketOrSemicolon(int nCode) {
    return nCode == tokLeftParen || nCode == tokRightParen || nCode == tokLeftBrace ||
           nCode == tokRightBrace || nCode == tokSemicolon;
}

std::string Format2(const char* pszFormat, const std::string& a, const std::string& b) {
    char buffer[600];
    std::snprintf(buffer, sizeof(buffer), pszFormat, a.c_str(), b.c_str());
    return buffer;
}

} // namespace

// Called with the code that was expected but not found. True means the caller may go on as if that
// token had been read; false means the error was reported without a repair.
bool RepairUnexpectedToken(int nCode) {
    const CToken& current = CurrentToken();
    const int nCurrent = current.nCode;
    if (nCode == tokSemicolon) {
        if (nCurrent == tokColon) {
            // The wrong character stands in the place of the right one, so it is skipped after the
            // report.
            ReportTextAt(current.pos, GetRepairSeverity(), "':' found instead of ';'. Typing error?");
            SkipToken();
            return true;
        }
        if (StartsStatementAfterMissingSemicolon(nCurrent)) {
            // Nothing is skipped here: the keyword belongs to the next statement. The message goes
            // to the previous token, where the ';' is missing.
            ReportTextAt(PreviousToken().pos, GetRepairSeverity(),
                         "Missing ';' has been automatically inserted by compiler");
            return true;
        }
        if (nCurrent == tokRightBrace) {
            // The '}' stays unread, because the enclosing block still needs it as its end.
            ReportTextAt(PreviousToken().pos, GetRepairSeverity(),
                         "';' expected before '}'. Automatically inserted by compiler");
            return true;
        }
    }
    if (nCode == tokColon && nCurrent == tokSemicolon) {
        ReportTextAt(current.pos, GetRepairSeverity(), "';' found instead of ':'. Typing error?");
        SkipToken();
        return true;
    }
    if (nCurrent == tokRightBrace && (nCode == tokRightBracket || nCode == tokRightParen)) {
        // The '}' is consumed before the report, so the message lies at the token after it. This
        // case is an Error whatever the options say, and the answer is false.
        SkipToken();
        ReportTextAt(CurrentToken().pos, sevError,
                     nCode == tokRightBracket ? "'}' found instead of ']'. Typing error?"
                                              : "'}' found instead of ')'. Typing error?");
        return false;
    }
    const std::string strExpected = GetTokenName(nCode);
    if (IsBracketOrSemicolon(nCurrent)) {
        ReportTextAt(current.pos, sevError,
                     Format2("Missing '%s' before '%s'", strExpected, GetTokenName(nCurrent)));
    } else {
        // Identifiers and unknown tokens are shown by their own text, which tells the user more
        // than the name of the token kind.
        const std::string strFound = (nCurrent == tokIdentifier || nCurrent == tokUnknown)
                                         ? current.GetText()
                                         : GetTokenName(nCurrent);
        ReportTextAt(current.pos, sevError, Format2("Expected->'%s'. Found '%s'", strExpected, strFound));
    }
    return false;
}

// The first code is only tried silently; if neither token is there, the second is the one that is
// handled as missing.
bool ExpectEitherToken(int nFirstCode, int nSecondCode) {
    if (AcceptToken(nFirstCode))
        return true;
    return ExpectToken(nSecondCode);
}

bool ExpectCloseBrace(const CSourcePosition& posOpen) {
    if (AcceptToken(tokRightBrace))
        return true;
    // An extra message at the opening brace, since the place where the '}' is missed can be far
    // from it. ExpectToken then deals with the current token and decides the result.
    ReportTextAt(posOpen, sevError, "Ummatched left brace '{'");
    return ExpectToken(tokRightBrace);
}

bool ExpectCloseParen(const CSourcePosition& posOpen) {
    if (AcceptToken(tokRightParen))
        return true;
    const CToken& current = CurrentToken();
    // In "f(a, b;" the ')' is taken as read. The ';' is left in place for the statement that
    // expects it.
    if (current.nCode == tokSemicolon) {
        ReportTextAt(posOpen, GetRepairSeverity(),
                     "Ummatched left parenthesis '(' before ';'. Automatically inserted.");
        return true;
    }
    const CToken& previous = PreviousToken();
    // Covers a line such as "if (f(x)" where the inner ')' was read last and the next token lies
    // at another position. The outer ')' is assumed and nothing is consumed.
    if (previous.nCode == tokRightParen && previous.pos != current.pos) {
        ReportTextAt(posOpen, GetRepairSeverity(),
                     "Ummatched left parenthesis '(' at end of line. Automatically inserted.");
        return true;
    }
    ReportTextAt(posOpen, sevError, "Ummatched left parenthesis '('");
    return ExpectToken(tokRightParen);
}

// Accepts nExpected, or nTypo in its place with a Warning, and consumes whichever it found. With
// bReport false a mismatch is silent, which makes the call usable as a test for an optional token;
// with bReport true ExpectToken handles it, but the answer is still false.
bool ExpectOrTypo(int nExpected, int nTypo, bool bReport) {
    if (AcceptToken(nExpected))
        return true;
    if (CurrentCode() == nTypo) {
        const std::string strExpected = GetTokenName(nExpected);
        char buffer[300];
        std::snprintf(buffer, sizeof(buffer),
                      "expecting '%s' and found '%s'. Typing error assumed and '%s' used.",
                      strExpected.c_str(), GetTokenName(nTypo).c_str(), strExpected.c_str());
        ReportTextAt(CurrentToken().pos, sevWarning, buffer);
        SkipToken();
        return true;
    }
    if (bReport)
        ExpectToken(nExpected);
    return false;
}

// ---- the declaration record ----------------------------------------------------------------------

void ResetArrayBounds(CArrayBounds& bounds) {
    for (CArrayDimension& dim : bounds.dims) {
        // An element count of 0 marks a dimension as not declared; GetArrayElementCount stops at
        // it.
        dim.nElementCount = 0;
        dim.indexType = g_typeInt;
    }
    bounds.bIsFunction = false;
}

void CopyArrayBounds(const CArrayBounds& from, CArrayBounds& to) {
    to = from;
}

void ResetDeclarationType(CDeclarationType& record) {
    // The whole record is replaced first, so fields not named below fall back to their defaults.
    // The assignments after it must stay behind this line or they would be lost.
    record = CDeclarationType();
    record.type = g_defaultDeclarationType;
    record.nPointerKind = indNone;
    record.nOperandSourceType = srcUndefined;
    ResetArrayBounds(record.bounds);
}

void InitDeclarationType(CDeclarationType& record) {
    ResetDeclarationType(record);
}

// Reads up to two bounds into the record. "[4][]" stores 4 and -1. False means that there was no
// bound at all or that one was faulty; bounds read before an error remain in the record, so
// callers should reset it first.
bool ParseArrayBounds(CDeclarationType& record) {
    int nDimensions = 0;
    for (;;) {
        // Silent when neither bracket is there, as a declaration without a further bound is normal
        // and simply ends the loop.
        if (!ExpectOrTypo(tokLeftBracket, tokLeftBrace, false))
            break;
        // Must come before dims is indexed. The third opening bracket has already been consumed at
        // this point.
        if (nDimensions == 2) {
            ReportAtCurrentToken(sevError, "Too many array indices. Max allowed is '%d'.", 2);
            return false;
        }
        CArrayDimension& dim = record.bounds.dims[nDimensions];
        const int nCode = CurrentCode();
        // An empty bound is stored as -1 to keep it apart from 0, which means no dimension. The
        // '}' is included because the closing test below accepts it as a typing error for ']'.
        if (nCode == tokRightBracket || nCode == tokRightBrace) {
            dim.nElementCount = -1;
            dim.indexType = g_typeInt;
        } else {
            int32_t nCount = 0;
            CTypeDescriptor indexType = g_typeInt;
            if (!ParseConstantExpression(nCount, indexType)) {
                ReportAtCurrentToken(sevError, "%s", "Invalid array bound specification.");
                return false;
            }
            dim.nElementCount = nCount;
            dim.indexType = indexType;
        }
        if (!ExpectOrTypo(tokRightBracket, tokRightBrace, true))
            return false;
        ++nDimensions;
    }
    return nDimensions > 0;
}

int GetArrayElementCount(const CArrayBounds& bounds) {
    // No first dimension means a plain variable, which counts as one element.
    if (bounds.dims[0].nElementCount == 0)
        return 1;
    int64_t nCount = 1;
    for (const CArrayDimension& dim : bounds.dims) {
        if (dim.nElementCount == 0)
            break;
        // The product of two 32-bit values fits in 64 bits, and the range test after each step
        // keeps it so. Bounds 3 and 4 give 12; 100000 and 100000 give 10000000000, which is
        // answered as INT32_MAX. An empty bound makes the result negative: -1 and 5 give -5.
        nCount *= dim.nElementCount;
        if (nCount > INT32_MAX || nCount < INT32_MIN)
            return INT32_MAX;
    }
    return int(nCount);
}

int32_t GetReferenceSizeof(CVariableRefExpr* pReference) {
    return pReference ? pReference->GetSizeof() : 0;
}

// ---- the allocation hook -------------------------------------------------------------------------

namespace {
// Null until a hook is set; FinishSymbolAllocation does nothing in that case.
PfnFinishAllocation g_pfnFinishAllocation = nullptr;
} // namespace

PfnFinishAllocation SetFinishAllocationHook(PfnFinishAllocation pfnHook) {
    return ReplaceSlot(g_pfnFinishAllocation, pfnHook);
}

// Hands the symbol to the installed hook. A null symbol is ignored, so the hook itself never
// receives null from here.
void FinishSymbolAllocation(CVariableSymbol* pSymbol) {
    if (pSymbol && g_pfnFinishAllocation)
        g_pfnFinishAllocation(pSymbol);
}
