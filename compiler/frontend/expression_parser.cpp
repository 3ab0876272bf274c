// The expression parser: tokens to a tree of expression nodes, which is then checked, brought
// into standard order and simplified. Binary operators go by precedence climbing over the
// operator table's precedence (operator_table.h); everything else is read by ParseUnary.
//
// Token convention: every operand parser looks at the token consumed last (the previous token of
// the token source) and leaves the token after its operand current, so callers consume the first
// token of an expression before they call ParseUnary.
//
// The same parser reads the preprocessor's #if expressions: while the macro table is the current
// symbol table, identifiers become macro references, and sizeof and casts are not available.
#include "compiler/frontend/calls.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/compiler_tables.h"
#include "compiler/frontend/macros.h"
#include "compiler/frontend/parser.h"
#include "compiler/frontend/preprocessor.h"
#include "compiler/frontend/preprocessor_helpers.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/frontend/symbols.h"
#include "compiler/ir/compile_options.h"
#include "core/compile_message.h"

#include <cstdio>

namespace {

CExpression* ParseConditional(CExpression* pCondition);
CExpression* ParsePostfixOperand();
CExpression* ParseReferenceOperand(const CToken& identifier, bool bUpdate);
void MarkParameterWritten(CVariableSymbol* pSymbol);
void MarkOperandWritten(int nOperator, CExpression* pTarget);
CExpression* ParseIdentifierOperand(const CToken& identifier, bool bUpdate);
CExpression* ParseMacroOperand(const CToken& identifier, bool bUpdate);
CExpression* ParseAssignment(int nOperator, CExpression* pTarget);
CExpression* ParseMemberAccess(const std::string& strName, int nOperator, CExpression* pNode);
void ParseCallArguments(CProcedureCallExpr* pCall);
void SkipToEndOfArgument();

// cast-opener = type-keyword | typedef-name   (the token after "(" that makes it a cast)
bool StartsCast(const CToken& token) {
    if (KeywordHasClass(token.nCode, kwcStartsCast))
        return true;
    if (token.nCode != tokIdentifier)
        return false;
    CSymbol* pSymbol = TheCompilation().pGlobalSymbolTable
                           ? LookupSymbol(TheCompilation().pGlobalSymbolTable, token.GetOwnText(), true)
                           : nullptr;
    return pSymbol && pSymbol->IsTypedef();
}

// assignment-operator = "=" | "+=" | "-=" | "*=" | "/=" | "%=" | "&=" | "|=" | "<<=" | ">>="
bool IsAssignmentToken(int nCode) {
    return OperatorHasFlag(nCode, opfParsedAssignment);
}

// number = integer | float | character   (a character constant is byte-sized)
CExpression* MakeNumericConstant(const CToken& token) {
    const std::string& strText = token.GetOwnText(); // a number's text is its own
    if (token.bIsFloat)
        return new CNumericConstExpr(token.fValue, g_typeFloat, strText);
    const bool bCharacter = !strText.empty() && strText[0] == '\'';
    return new CNumericConstExpr(token.nValue, bCharacter ? GetByteSizedIntType() : g_typeInt, strText);
}

// signed-number = ("+" | "-" | "!") number   (one constant node)
// The arithmetic is done in 64 bits and wraps to 32, so the negation of 2147483648 (read as the
// most negative long) stays that value.
CExpression* FoldSignedConstant(int nOperator, const CToken& number) {
    CExpression* pResult;
    if (number.bIsFloat) {
        const float fValue = number.fValue;
        const float fResult = nOperator == tokMinus ? -fValue
                              : nOperator == tokNot ? (fValue == 0.0f ? 1.0f : 0.0f)
                                                    : fValue;
        pResult = new CNumericConstExpr(fResult, g_typeFloat, "");
    } else {
        const int64_t nValue = number.nValue;
        const int64_t nWide = nOperator == tokMinus ? -nValue
                              : nOperator == tokNot ? (nValue == 0 ? 1 : 0)
                                                    : nValue;
        const int32_t nResult = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(nWide)));
        const bool bShort = nResult >= -32768 && nResult <= 32767;
        pResult = new CNumericConstExpr(nResult, bShort ? g_typeInt : g_typeLong, "");
    }
    pResult->pos = number.pos;
    return pResult;
}

} // namespace

// ---- entry points --------------------------------------------------------------------------------

// expression = binary-expression   (checked, standardised and simplified)
CExpression* ParseExpression(bool bValueUnused) {
    CExpression* pExpr = ParseBinaryExpression();
    if (!pExpr)
        return nullptr;
    if (IsParseAbandoned()) {
        // What was built before a limit is dropped whole: no statement keeps half an expression.
        delete pExpr;
        return nullptr;
    }
    pExpr->CheckSemantics(bValueUnused);
    pExpr->StandardizeExpression();
    // The simplification loop opens with the finishing walk of the standard order.
    return SimplifyExpressionTree(pExpr);
}

// current-expression = expression   (from the current token, which is consumed first)
CExpression* ParseExpressionAfterToken(bool bValueUnused) {
    SkipToken();
    return ParseExpression(bValueUnused);
}

// checked-operand = binary-expression   (checked only: neither standardised nor simplified)
CExpression* ParseCheckedOperand() {
    SkipToken();
    CExpression* pExpr = ParseBinaryExpression();
    if (pExpr && IsParseAbandoned()) {
        delete pExpr;
        return nullptr;
    }
    if (pExpr)
        pExpr->CheckSemantics(true);
    return pExpr;
}

// binary-expression = unary { binary-operator unary }
CExpression* ParseBinaryExpression() {
    CExpressionParseScope expression;
    CExpression* pLeft = ParseUnary();
    if (!pLeft)
        return nullptr;
    return ParseBinaryOperators(pLeft, 0);
}

// constant-expression = expression   (its value known at compile time)
bool ParseConstantExpression(int32_t& nValue, CTypeDescriptor& type) {
    nValue = 0;
    type = g_typeInt;
    CExpression* pExpr = ParseExpressionAfterToken(false);
    if (!pExpr || !pExpr->IsConstant()) {
        ReportAtCurrentToken(sevSevere, "%s", "Constant Expression Expected");
        delete pExpr;
        return false;
    }
    pExpr->GetResultType(type);
    nValue = pExpr->GetIntegerValue();
    delete pExpr;
    return true;
}

// The preprocessor's conditions and duration pragmas read their constant expressions here.
bool ReadConstantExpression(int32_t& nValue, CTypeDescriptor& type) {
    return ParseConstantExpression(nValue, type);
}

// ---- operands ------------------------------------------------------------------------------------

// unary = string | number | postfix-operand | "sizeof" "(" expression ")" | signed-number
//       | ("+" | "-" | "!" | "~" | "&" | "++" | "--") (reference-operand | unary)
//       | "(" declaration-specifiers ")" unary | "(" binary-expression ")"
// (sizeof and casts only in program text, not in #if conditions)
CExpression* ParseUnary() {
    CNestingLevel level;
    if (!level.IsAllowed())
        return nullptr;
    // Only the code and position are kept: the token itself is read where it is used, before
    // the parse moves on (a copy of every operand's token cost a text copy each).
    const CToken& previous = PreviousToken();
    const int nCode = previous.nCode;
    const CSourcePosition posToken = previous.pos;
    switch (nCode) {
    case tokString:
        return new CStringConstExpr(previous.pos, previous.GetText(), g_typeString);
    case tokNumeric:
        return MakeNumericConstant(previous);
    case tokIdentifier:
        return ParsePostfixOperand();
    case tokSizeof: {
        if (!IsProgramTableCurrent())
            break;
        if (!CountExpressionOperator())
            return nullptr;
        const CSourcePosition posParen = CurrentToken().pos;
        if (!ExpectToken(tokLeftParen))
            return nullptr;
        SkipToken();
        CExpression* pOperand = ParseExpression(false);
        if (!pOperand)
            return nullptr;
        if (!ExpectCloseParen(posParen)) {
            delete pOperand;
            return nullptr;
        }
        return new CUnaryExpr(pOperand, tokSizeof, false);
    }
    case tokPlus:
    case tokMinus:
    case tokNot:
        if (CurrentCode() == tokNumeric) {
            const CToken number = CurrentToken();
            SkipToken();
            return FoldSignedConstant(nCode, number);
        }
        [[fallthrough]];
    case tokTilde:
    case tokAmpersand:
    case tokIncrement:
    case tokDecrement: {
        if (!CountExpressionOperator())
            return nullptr;
        CExpression* pOperand;
        if (CurrentCode() == tokIdentifier) {
            const CToken identifier = CurrentToken();
            SkipToken();
            pOperand = ParseReferenceOperand(identifier, nCode == tokIncrement || nCode == tokDecrement);
        } else {
            SkipToken();
            pOperand = ParseUnary();
        }
        if (!pOperand)
            return nullptr;
        // Its address taken, a parameter may be written through it.
        if (nCode == tokAmpersand)
            MarkParameterWritten(pOperand->GetSymbol());
        MarkOperandWritten(nCode, pOperand);
        CExpression* pUnary = new CUnaryExpr(pOperand, nCode, false);
        if (nCode == tokAmpersand && pOperand->IsConstant())
            ReportAtCurrentToken(sevError, "%s", "Illegal unary '&' operator");
        return pUnary;
    }
    case tokLeftParen: {
        const CSourcePosition posParen = posToken;
        if (IsProgramTableCurrent() && StartsCast(CurrentToken())) {
            if (!CountExpressionOperator())
                return nullptr;
            CDeclarationType record;
            InitDeclarationType(record);
            ParseDeclSpecifiers(record);
            if (!ExpectCloseParen(posParen))
                return nullptr;
            SkipToken();
            CExpression* pOperand = ParseUnary();
            if (!pOperand) {
                ReportAtCurrentToken(sevError, "%s", "Invalid expression after cast");
                return nullptr;
            }
            return new CCastExpr(record, pOperand);
        }
        SkipToken();
        CExpression* pInner = ParseBinaryExpression();
        if (!ExpectCloseParen(posParen))
            return pInner;
        return pInner ? new CParenExpr(pInner) : nullptr;
    }
    default:
        break;
    }
    ReportUnexpectedPrevious();
    return nullptr;
}

// binary-operators = { binary-operator unary | "?" expression ":" expression }   (after a left operand)
// Precedence climbing: operators of equal precedence group to the left.
CExpression* ParseBinaryOperators(CExpression* pLeft, int nMinimumPrecedence) {
    for (;;) {
        const int nPrecedence = GetOperatorPrecedence(CurrentCode());
        if (nPrecedence == 0 || nPrecedence < nMinimumPrecedence)
            return pLeft;
        // The tree is not built past the limit: no walk of it may meet a deeper one.
        if (!CountExpressionOperator()) {
            delete pLeft;
            return nullptr;
        }
        if (CurrentCode() == tokQuestion) {
            pLeft = ParseConditional(pLeft);
            if (!pLeft)
                return nullptr;
            continue;
        }
        const int nOperator = CurrentCode();
        SkipToken();
        SkipToken();
        CExpression* pRight = ParseUnary();
        if (!pRight) {
            delete pLeft;
            return nullptr;
        }
        for (;;) {
            const int nNext = GetOperatorPrecedence(CurrentCode());
            if (nNext == 0 || nNext <= nPrecedence)
                break;
            pRight = ParseBinaryOperators(pRight, nNext);
            if (!pRight) {
                delete pLeft;
                return nullptr;
            }
        }
        MarkOperandWritten(nOperator, pLeft);
        pLeft = new CBinaryExpr(pLeft, nOperator, pRight);
    }
}

namespace {

// conditional = condition "?" expression ":" expression
CExpression* ParseConditional(CExpression* pCondition) {
    CNestingLevel level;
    if (!level.IsAllowed()) {
        delete pCondition;
        return nullptr;
    }
    if (!ExpectToken(tokQuestion))
        return pCondition;
    CExpression* pThen = ParseExpressionAfterToken(false);
    if (!pThen) {
        delete pCondition;
        return nullptr;
    }
    if (!ExpectToken(tokColon)) {
        delete pCondition;
        delete pThen;
        return nullptr;
    }
    CExpression* pElse = ParseExpressionAfterToken(false);
    if (!pElse) {
        delete pCondition;
        delete pThen;
        return nullptr;
    }
    return new CConditionalExpr(pCondition, pThen, pElse);
}

// postfix-operand = reference-operand ["++" | "--"]
CExpression* ParsePostfixOperand() {
    const CToken& identifier = PreviousToken(); // read before the parse moves on
    CExpression* pOperand = ParseReferenceOperand(identifier, false);
    if (pOperand && (CurrentCode() == tokIncrement || CurrentCode() == tokDecrement)) {
        if (!CountExpressionOperator()) {
            delete pOperand;
            return nullptr;
        }
        const int nOperator = CurrentCode();
        SkipToken();
        MarkOperandWritten(nOperator, pOperand);
        pOperand = new CUnaryExpr(pOperand, nOperator, true);
    }
    return pOperand;
}

// An expanded procedure's parameter that its body writes gets a copy of its argument.
void MarkParameterWritten(CVariableSymbol* pSymbol) {
    // Only the parameter classes answer IsParameter.
    if (pSymbol && pSymbol->IsParameter())
        static_cast<CIntrinsicParameterSymbol*>(pSymbol)->bWrittenByBody = 1;
}

// Every operator that writes its operand, by the operator table, wherever it is parsed: after an
// identifier, as "^=" among the binary operators, "++" and "--" before or after, on an operand
// in brackets.
void MarkOperandWritten(int nOperator, CExpression* pTarget) {
    if (!OperatorHasFlag(nOperator, opfWritesOperand))
        return;
    while (auto* pParen = ExpressionAs<CParenExpr>(pTarget))
        pTarget = pParen->pOperand;
    if (pTarget)
        MarkParameterWritten(pTarget->GetSymbol());
}

// reference-operand = identifier-operand | macro-operand   (the latter in #if conditions)
CExpression* ParseReferenceOperand(const CToken& identifier, bool bUpdate) {
    if (IsProgramTableCurrent())
        return ParseIdentifierOperand(identifier, bUpdate);
    return ParseMacroOperand(identifier, bUpdate);
}

// An intrinsic "function" variable, or an intrinsic variable when the setting allows it, is
// indexed with round braces.
bool UsesRoundBraceIndex(const std::string& strName) {
    if (!IsProgramTableCurrent() || !TheCompilation().pGlobalSymbolTable)
        return false;
    CSymbol* pFound = LookupSymbol(TheCompilation().pGlobalSymbolTable, strName, true);
    CVariableSymbol* pSymbol = pFound ? pFound->AsVariableSymbol() : nullptr;
    if (!pSymbol || !pSymbol->IsArray())
        return false;
    return pSymbol->GetDimensions().bIsFunction ||
           (pSymbol->GetConstructorFlag() && CompileOptions().AllowRoundBracesForIntrinsicVariables);
}

// identifier-operand = procedure-call
//     | identifier [index-list] { ("." | "->") member } [assignment-operator binary-expression]
CExpression* ParseIdentifierOperand(const CToken& identifier, bool bUpdate) {
    // The token may be the token source's previous one, which the index list replaces.
    const std::string strName = identifier.GetText();
    const CSourcePosition posName = identifier.pos;
    bool bRound = false;
    if (CurrentCode() == tokLeftParen) {
        if (!UsesRoundBraceIndex(strName))
            return ParseProcedureCall(strName, posName);
        bRound = true;
    }
    CExpression* pNode;
    const int nCode = CurrentCode();
    if (nCode == tokLeftParen || nCode == tokLeftBracket || nCode == tokLeftBrace) {
        CExpression* pFirst = nullptr;
        CExpression* pSecond = nullptr;
        if (!ParseIndexList(pFirst, pSecond, bRound))
            return nullptr;
        pNode = MakeIdentifierNode(strName, pFirst, pSecond, posName);
        if (CVariableSymbol* pSymbol = pNode->GetSymbol())
            pSymbol->bRead = 1;
    } else {
        pNode = MakeIdentifierNode(strName, nullptr, nullptr, posName);
    }
    while (CurrentCode() == tokArrow || CurrentCode() == tokDot) {
        if (!CountExpressionOperator()) {
            delete pNode;
            return nullptr;
        }
        const int nOperator = CurrentCode();
        SkipToken();
        pNode = ParseMemberAccess(strName, nOperator, pNode);
    }
    if (IsAssignmentToken(CurrentCode())) {
        const int nOperator = CurrentCode();
        SkipToken();
        return ParseAssignment(nOperator, pNode);
    }
    if (CVariableSymbol* pSymbol = pNode->GetSymbol()) {
        if (bUpdate) {
            pSymbol->bUpdated = 1;
        } else {
            pSymbol->bRead = 1;
        }
    }
    return pNode;
}

// macro-operand = identifier   (a macro's value; a name that is no macro counts as 0)
CExpression* ParseMacroOperand(const CToken& identifier, bool bUpdate) {
    CPreprocessorSymbol* pMacro = LookupConditionMacro(identifier);
    if (pMacro) {
        if (bUpdate)
            pMacro->bUpdated = 1;
        else
            pMacro->bRead = 1;
    }
    return new CMacroReferenceExpr(pMacro, identifier.GetText());
}

// assignment = target assignment-operator binary-expression   (a = b = c is a = (b = c))
CExpression* ParseAssignment(int nOperator, CExpression* pTarget) {
    if (!CountExpressionOperator()) {
        delete pTarget;
        return nullptr;
    }
    if (!pTarget) {
        ReportAtCurrentToken(sevError, "%s", "Invalid assignment to a non-variable");
        return nullptr;
    }
    if (!pTarget->IsStorageReference()) {
        if (pTarget->IsReadOnly()) {
            ReportAtCurrentToken(sevError, "%s", "Invalid assignment to a 'const'");
        } else {
            ReportAtCurrentToken(sevError, "%s", "Invalid assignment to a non-variable");
            delete pTarget;
            return nullptr;
        }
    }
    if (CVariableSymbol* pSymbol = pTarget->GetSymbol()) {
        if (nOperator == tokAssign)
            pSymbol->bAssigned = 1;
        else
            pSymbol->bUpdated = 1;
    }
    MarkOperandWritten(nOperator, pTarget);
    SkipToken();
    CExpression* pValue = ParseBinaryExpression();
    if (!pValue) {
        ReportAtCurrentToken(sevError, "%s", "Invalid assignment expression");
        return pTarget;
    }
    return new CBinaryExpr(pTarget, nOperator, pValue);
}

// member = identifier [index-list]
CExpression* ParseMemberAccess(const std::string& strName, int nOperator, CExpression* pNode) {
    CVariableSymbol* pSymbol = pNode ? pNode->GetSymbol() : nullptr;
    if (!pSymbol) {
        ReportAtCurrentToken(sevError, "'%s' is undefined struct variable", strName.c_str());
        return pNode;
    }
    pSymbol->bRead = 1;
    CSymbol* pStruct = pSymbol->GetStructType();
    const std::string strMember = CurrentToken().GetText();
    if (!ExpectToken(tokIdentifier))
        return pNode;
    CExpression* pFirst = nullptr;
    CExpression* pSecond = nullptr;
    int nIndices = 0;
    if (!ParseIndexList(pFirst, pSecond, false, &nIndices) && nIndices < 0)
        return pNode;
    if (!pStruct) {
        ReportAtCurrentToken(sevError, "'%s' is not a 'struct' variable", strName.c_str());
        delete pFirst;
        delete pSecond;
        return pNode;
    }
    CVariableSymbol* pMember = FindStructMember(pStruct, strMember);
    if (!pMember) {
        ReportAtCurrentToken(sevError, "'%s' is not a 'struct' element of struct variable '%s'",
                             strMember.c_str(), strName.c_str());
        delete pFirst;
        delete pSecond;
        return pNode;
    }
    return new CMemberAccessExpr(pNode, nOperator, new CStructElementRefExpr(pMember, pFirst, pSecond));
}

// call-arguments = { expression "," } [expression]   (a doubled "," ends the list)
void ParseCallArguments(CProcedureCallExpr* pCall) {
    for (;;) {
        if (CurrentCode() == tokComma) {
            while (CurrentCode() == tokComma)
                SkipToken();
            return;
        }
        if (CurrentCode() == tokRightParen)
            return;
        CExpression* pArgument = ParseExpressionAfterToken(false);
        if (!pArgument) {
            SkipToEndOfArgument();
            return;
        }
        pCall->AddArgument(pArgument);
        if (!AcceptToken(tokComma))
            return;
    }
}

// After a bad argument: up to the ")", ";", the end of the input, an undefined token or the end
// of the line on which the skipping began. On a directive line the line's end is a token, and
// the preprocessor answers it again at every read: it ends the skipping too.
void SkipToEndOfArgument() {
    const CSourcePosition posStart = CurrentToken().pos;
    for (;;) {
        const CToken& token = CurrentToken();
        if (token.nCode == tokRightParen || token.nCode == tokSemicolon || token.nCode == tokEOF ||
            token.nCode == tokUndefined || token.nCode == tokNewLine || token.pos != posStart)
            return;
        SkipToken();
    }
}

} // namespace

// index-list = "[" expression "]" ["[" expression "]"]   (or in round braces)
bool ParseIndexList(CExpression*& pFirst, CExpression*& pSecond, bool bRound, int* pnIndices) {
    pFirst = nullptr;
    pSecond = nullptr;
    const int nOpen = bRound ? tokLeftParen : tokLeftBracket;
    const int nClose = bRound ? tokRightParen : tokRightBracket;
    int nRead = 0;
    for (int i = 0; i < 2; ++i) {
        if (!ExpectOrTypo(nOpen, tokLeftBrace, false))
            break;
        CExpression* pIndex = ParseExpressionAfterToken(false);
        if (!pIndex || !ExpectOrTypo(nClose, tokRightBrace, true)) {
            delete pIndex;
            delete pFirst;
            pFirst = nullptr;
            if (pnIndices)
                *pnIndices = -1;
            return false;
        }
        (i == 0 ? pFirst : pSecond) = pIndex;
        ++nRead;
    }
    if (pnIndices)
        *pnIndices = nRead;
    return nRead > 0;
}

// procedure-call = identifier "(" call-arguments ")"
CProcedureCallExpr* ParseProcedureCall(const std::string& strName, const CSourcePosition& position) {
    const CSourcePosition posParen = CurrentToken().pos;
    if (!ExpectToken(tokLeftParen))
        return nullptr;
    const bool bNoArguments = CurrentCode() == tokRightParen;
    if (bNoArguments)
        SkipToken();
    if (CurrentCode() == tokLeftBrace && strName == "main")
        ReportAtCurrentToken(sevError, "%s", "'task' keyword missing before 'main'");
    auto* pCall = new CProcedureCallExpr;
    ResolveProcedureCall(pCall, strName, position, bNoArguments);
    if (!bNoArguments) {
        ParseCallArguments(pCall);
        ExpectCloseParen(posParen);
    }
    if (ResolveOverload(pCall))
        CheckCallParameterCount(pCall);
    return pCall;
}

// An undefined name is reported once and declared a short where it is met, so that the rest of
// the program still compiles against it.
CExpression* MakeIdentifierNode(const std::string& strName, CExpression* pFirstIndex,
                                CExpression* pSecondIndex, const CSourcePosition& position) {
    CSymbol* pFound = TheCompilation().pGlobalSymbolTable
                          ? LookupSymbol(TheCompilation().pGlobalSymbolTable, strName, true)
                          : nullptr;
    CVariableSymbol* pSymbol = pFound ? pFound->AsVariableSymbol() : nullptr;
    if (!pFound) {
        char buffer[300];
        std::snprintf(buffer, sizeof(buffer), "Undefined variable '%s'. 'short' assumed.", strName.c_str());
        AddCompileMessage(position, TheCompilation().sourceFiles, sevError, buffer, false, true);
        CDeclarationType record;
        InitDeclarationType(record);
        record.type = g_typeInt;
        pSymbol = MakeParameterSymbol(nullptr, strName, record, position, TheCompilation().pCurrentScope);
        if (pSymbol) {
            FinishSymbolAllocation(pSymbol);
            if (TheCompilation().pGlobalSymbolTable)
                TheCompilation().pGlobalSymbolTable->AddImplicitSymbol(pSymbol);
        }
    } else {
        pFound->AddReference(position);
    }
    return MakeSymbolReference(pSymbol, pFirstIndex, pSecondIndex);
}

// ---- macro references in conditions -------------------------------------------------------------

CMacroReferenceExpr::CMacroReferenceExpr(CPreprocessorSymbol* pSymbolIn, const std::string& strNameIn)
    : pSymbol(pSymbolIn), strName(strNameIn) {}

// A macro whose value is a float is not a constant; a name that is no macro counts as 0.
bool CMacroReferenceExpr::IsConstant() {
    if (!pSymbol || pSymbol->GetBodyCount() == 0)
        return true;
    return !pSymbol->GetBodyToken(0).bIsFloat;
}

// A float macro has no constant value; an integer one is a short or, past that, a long.
void CMacroReferenceExpr::Evaluate(COperand& opResult, CTypeDescriptor& type) {
    type = g_defaultDeclarationType;
    if (pSymbol && pSymbol->GetBodyCount() > 0 && pSymbol->GetBodyToken(0).bIsFloat) {
        opResult.Clear();
        return;
    }
    int32_t nValue = 0;
    if (pSymbol && !GetConditionMacroValue(pSymbol, nValue))
        nValue = 0;
    const bool bShort = nValue >= -32768 && nValue <= 32767;
    opResult.SetIntegerConstant(nValue, bShort ? dtShort : dtLong, "");
}
