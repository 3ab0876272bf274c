// Every operator and punctuation token in one table, one row per token code from "=" (60) to
// "..." (107): its spelling, its binary precedence, its class for the type rules, whether constant
// folding combines it, whether its chains are re-associated, and the comparison that negates it.
// The token names, the precedence climb, the type rules, the folding predicates and the
// tokenizer's longest-match scan all read this table, so an operator is described once.
#pragma once
#include "compiler/frontend/token.h"

#include <cstdint>
#include <iterator>

// The class of an operator for the rule table; opNone for tokens no rule knows.
enum eOperatorClass : int32_t {
    opNone = 0,
    opAssignment,  // = and the compound assignments
    opComparison,  // == != > < >= <=
    opArithmetic,  // + - * / %
    opShift,       // << >>
    opConditional, // ?
    opBitwise,     // & | ^
    opLogical,     // && ||
};

enum eOperatorFlags : uint8_t {
    opfFolds = 1,       // constant folding combines constant operands of it
    opfAssociative = 2, // its chains are re-associated and their constants gathered
    // The assignment operators of the expression checks and folding: "%=" and "^=" are not
    // among them (such a node with two constants counts as constant).
    opfExpressionAssignment = 4,
    // The tokens the parser reads as an assignment after an operand: "^=" is not among them.
    opfParsedAssignment = 8,
    // Every operator that writes its operand: "=", all compound assignments, "++" and "--". An
    // inline procedure's parameter written by one of them gets a copy of its argument.
    opfWritesOperand = 16,
};

struct OperatorRow {
    int32_t nToken;
    const char* pszSpelling;
    int8_t nPrecedence; // as a binary operator; 0: ends an operand sequence
    eOperatorClass nClass;
    uint8_t nFlags;
    int32_t nNegated; // the negated comparison; 0 for other operators
};

// clang-format off
inline constexpr OperatorRow kOperatorTable[] = {
    // token               spelling prec class          flags                                                   negated
    {tokAssign,            "=",   1,  opAssignment,  opfExpressionAssignment | opfParsedAssignment | opfWritesOperand, 0},
    {tokAt,                "@",   0,  opNone,        0,                                                  0},
    {tokEqual,             "==",  8,  opComparison,  opfFolds,                                           tokNotEqual},
    {tokNotEqual,          "!=",  8,  opComparison,  opfFolds,                                           tokEqual},
    {tokGreater,           ">",   9,  opComparison,  opfFolds,                                           tokLessEqual},
    {tokLess,              "<",   9,  opComparison,  opfFolds,                                           tokGreaterEqual},
    {tokGreaterEqual,      ">=",  9,  opComparison,  opfFolds,                                           tokLess},
    {tokLessEqual,         "<=",  9,  opComparison,  opfFolds,                                           tokGreater},
    {tokPlus,              "+",   11, opArithmetic,  opfFolds | opfAssociative,                          0},
    {tokMinus,             "-",   11, opArithmetic,  opfFolds,                                           0},
    {tokStar,              "*",   12, opArithmetic,  opfFolds | opfAssociative,                          0},
    {tokSlash,             "/",   12, opArithmetic,  opfFolds,                                           0},
    {tokPercent,           "%",   12, opArithmetic,  opfFolds,                                           0},
    {tokShiftLeft,         "<<",  10, opShift,       opfFolds,                                           0},
    {tokShiftRight,        ">>",  10, opShift,       opfFolds,                                           0},
    {tokIncrement,         "++",  0,  opNone,        opfWritesOperand,                                   0},
    {tokDecrement,         "--",  0,  opNone,        opfWritesOperand,                                   0},
    {tokQuestion,          "?",   2,  opConditional, 0,                                                  0},
    {tokAmpersand,         "&",   7,  opBitwise,     opfFolds | opfAssociative,                          0},
    {tokBar,               "|",   5,  opBitwise,     opfFolds | opfAssociative,                          0},
    {tokLogicalAnd,        "&&",  4,  opLogical,     opfFolds,                                           0},
    {tokLogicalOr,         "||",  3,  opLogical,     opfFolds,                                           0},
    {tokNot,               "!",   0,  opNone,        opfFolds,                                           0},
    {tokTilde,             "~",   0,  opNone,        opfFolds,                                           0},
    {tokCaret,             "^",   6,  opBitwise,     opfFolds | opfAssociative,                          0},
    {tokLeftParen,         "(",   0,  opNone,        0,                                                  0},
    {tokRightParen,        ")",   0,  opNone,        0,                                                  0},
    {tokLeftBrace,         "{",   0,  opNone,        0,                                                  0},
    {tokRightBrace,        "}",   0,  opNone,        0,                                                  0},
    {tokLeftBracket,       "[",   0,  opNone,        0,                                                  0},
    {tokRightBracket,      "]",   0,  opNone,        0,                                                  0},
    {tokPlusAssign,        "+=",  1,  opAssignment,  opfExpressionAssignment | opfParsedAssignment | opfWritesOperand, 0},
    {tokMinusAssign,       "-=",  1,  opAssignment,  opfExpressionAssignment | opfParsedAssignment | opfWritesOperand, 0},
    {tokAndAssign,         "&=",  1,  opAssignment,  opfExpressionAssignment | opfParsedAssignment | opfWritesOperand, 0},
    {tokOrAssign,          "|=",  1,  opAssignment,  opfExpressionAssignment | opfParsedAssignment | opfWritesOperand, 0},
    {tokTimesAssign,       "*=",  1,  opAssignment,  opfExpressionAssignment | opfParsedAssignment | opfWritesOperand, 0},
    {tokDivideAssign,      "/=",  1,  opAssignment,  opfExpressionAssignment | opfParsedAssignment | opfWritesOperand, 0},
    {tokModAssign,         "%=",  1,  opAssignment,  opfParsedAssignment | opfWritesOperand,             0},
    {tokShiftLeftAssign,   "<<=", 1,  opAssignment,  opfExpressionAssignment | opfParsedAssignment | opfWritesOperand, 0},
    {tokShiftRightAssign,  ">>=", 1,  opAssignment,  opfExpressionAssignment | opfParsedAssignment | opfWritesOperand, 0},
    {tokXorAssign,         "^=",  1,  opAssignment,  opfWritesOperand,                                   0},
    {tokSemicolon,         ";",   0,  opNone,        0,                                                  0},
    {tokColon,             ":",   0,  opNone,        0,                                                  0},
    {tokComma,             ",",   0,  opNone,        0,                                                  0},
    {tokArrow,             "->",  0,  opNone,        0,                                                  0},
    {tokDot,               ".",   0,  opNone,        0,                                                  0},
    {tokDotDot,            "..",  0,  opNone,        0,                                                  0},
    {tokEllipsis,          "...", 0,  opNone,        0,                                                  0},
};
// clang-format on

constexpr int kFirstOperatorToken = tokAssign;
constexpr int kLastOperatorToken = tokEllipsis;
static_assert(std::size(kOperatorTable) == kLastOperatorToken - kFirstOperatorToken + 1,
              "one row per operator token");

namespace operator_table_checks {
constexpr bool SameText(const char* a, const char* b, int n) {
    for (int i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}
constexpr int Length(const char* psz) {
    int n = 0;
    while (psz[n])
        ++n;
    return n;
}
constexpr bool RowsInTokenOrder() {
    for (int i = 0; i < int(std::size(kOperatorTable)); ++i)
        if (kOperatorTable[i].nToken != kFirstOperatorToken + i)
            return false;
    return true;
}
// The scan extends a match one character at a time, so every shorter start of a spelling must be
// a spelling itself.
constexpr bool EveryPrefixIsASpelling() {
    for (const OperatorRow& row : kOperatorTable) {
        for (int n = 1; n < Length(row.pszSpelling); ++n) {
            bool bFound = false;
            for (const OperatorRow& other : kOperatorTable)
                bFound = bFound ||
                         (Length(other.pszSpelling) == n && SameText(other.pszSpelling, row.pszSpelling, n));
            if (!bFound)
                return false;
        }
    }
    return true;
}
} // namespace operator_table_checks
static_assert(operator_table_checks::RowsInTokenOrder(), "rows in token order");
static_assert(operator_table_checks::EveryPrefixIsASpelling(), "longest match needs every prefix");

// The row of an operator token; null for any other code.
constexpr const OperatorRow* FindOperatorRow(int nToken) {
    return nToken >= kFirstOperatorToken && nToken <= kLastOperatorToken
               ? &kOperatorTable[nToken - kFirstOperatorToken]
               : nullptr;
}
constexpr bool OperatorHasFlag(int nToken, uint8_t nFlag) {
    const OperatorRow* pRow = FindOperatorRow(nToken);
    return pRow && (pRow->nFlags & nFlag) != 0;
}
constexpr eOperatorClass OperatorClassOf(int nToken) {
    const OperatorRow* pRow = FindOperatorRow(nToken);
    return pRow ? pRow->nClass : opNone;
}
// The binary operators that compute a value from two numbers: arithmetic, shifts and bit
// operations.
constexpr bool IsValueOperator(int nToken) {
    const eOperatorClass nClass = OperatorClassOf(nToken);
    return nClass == opArithmetic || nClass == opShift || nClass == opBitwise;
}
// A comparison or a logical operator: its value is a truth value.
constexpr bool IsTruthOperator(int nToken) {
    const eOperatorClass nClass = OperatorClassOf(nToken);
    return nClass == opComparison || nClass == opLogical;
}
