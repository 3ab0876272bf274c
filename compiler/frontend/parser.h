// The recursive-descent parser of the robot language: statements (statement_parser.cpp),
// declarations (declaration_parser.cpp), type definitions (type_parser.cpp) and expressions
// (expression_parser.cpp), with the services they share (parser.cpp): token expectations that
// repair common typing mistakes with a message instead of failing, the declaration record and
// its array-bound reader, and the operator precedence table.
//
// Every parse function has one shape: it reads pCurrentTokenSource (the preprocessor during a
// compile), whose current token is the look-ahead and whose previous token is the one consumed
// last, and answers a node or a status. The grammar rule stands as a comment above each function
// in one notation: terminals in double quotes, [optional], {repeated}, | for alternatives.
//
// The parser never stops on an error: every problem becomes a compile message and parsing goes
// on with the current token.
#pragma once
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/expressions.h"
#include "compiler/frontend/parser_state.h"
#include "compiler/frontend/statements.h"
#include "compiler/frontend/token.h"
#include "compiler/frontend/tokenizer.h"
#include "compiler/frontend/types.h"

#include <cstdint>
#include <string>

class CCodeSegment;
class CProcedureCodeSegment;
class CTaskCodeSegment;
class CPreprocessorSymbol;
class CStructTypedefSymbol;
class CVariableSymbol;
class CProcedureSymbol;

// Also ends a hold of the compile messages left by an abandoned parse.
void ResetParserState();

// ---- limits ------------------------------------------------------------------------------------

// A program nested or built up further than these cannot be compiled: the recursive descent and
// every walk of the tree it builds recurse once per level, and the standard order of an operator
// chain gives up past kMaxExpressionOperators steps. No real program comes near either.
constexpr int kMaxNestingDepth = 256;        // statements, blocks, parentheses, unary operators,
                                             // casts, operands and initialiser lists inside each other
constexpr int kMaxExpressionOperators = 500; // operators of one expression, its nested parts included

// One level of a recursive parse function. Past kMaxNestingDepth (and once the parse has been
// abandoned) the level is refused: the function answers at once with no node.
// Inline: every parse function opens one, for every token it reads; only a refusal is out of line.
class CNestingLevel {
  public:
    CNestingLevel() {
        CParserState& state = TheCompilation().parserState;
        ++state.nNestingDepth;
        bAllowed = !state.bParseAbandoned;
        if (bAllowed && state.nNestingDepth > kMaxNestingDepth)
            bAllowed = RefuseTooDeep();
    }
    ~CNestingLevel() { --TheCompilation().parserState.nNestingDepth; }
    CNestingLevel(const CNestingLevel&) = delete;
    CNestingLevel& operator=(const CNestingLevel&) = delete;
    bool IsAllowed() const { return bAllowed; }

  private:
    // Reports the level past the limit and abandons the parse; answers false.
    static bool RefuseTooDeep();

    bool bAllowed;
};
// One expression parse; the outermost starts the operator count of a new expression.
class CExpressionParseScope {
  public:
    CExpressionParseScope();
    ~CExpressionParseScope();
    CExpressionParseScope(const CExpressionParseScope&) = delete;
    CExpressionParseScope& operator=(const CExpressionParseScope&) = delete;
};
// Counts one operator node about to be made; false (and the parse abandoned) past the limit, when
// the node must not be made.
bool CountExpressionOperator();
// The end of an abandoned parse: the rest of the input is read (as after the error limit) and the
// messages are let through again.
void FinishAbandonedParse();

// Start-up: the default declaration type. Called once, at start-up.
void InitParser();

// ---- operator precedence -----------------------------------------------------------------------

// The binary precedence of the operator table (operator_table.h); 0: the token is no binary
// operator and ends an operand sequence.
int GetOperatorPrecedence(int nCode);

// ---- the token source --------------------------------------------------------------------------

inline int CurrentCode() {
    return CurrentToken().nCode;
}
// Whether the program's symbol table is the current one (not the preprocessor's macro table).
bool IsProgramTableCurrent();

// ---- expectations and their repairs --------------------------------------------------------------

// The severity of an automatic repair: 3, or 4 with "TreatTokenSubstitutionsAsErrors".
int GetRepairSeverity();
// The current token must have the code: consumed (true), repaired (true, see parser.cpp) or
// reported (false).
// Inline for the usual case, the expected token; the repairs and messages are
// RepairUnexpectedToken's.
bool RepairUnexpectedToken(int nCode);
inline bool ExpectToken(int nCode);
// A current token with the first code is consumed; otherwise ExpectToken(second).
bool ExpectEitherToken(int nFirstCode, int nSecondCode);
// A "}" closing the block that opened at the position.
bool ExpectCloseBrace(const CSourcePosition& posOpen);
// A ")" closing the parenthesis that opened at the position.
bool ExpectCloseParen(const CSourcePosition& posOpen);
// The expected token, or the typo token taken for it with a Warning; with bReport a missing one
// is reported by ExpectToken.
bool ExpectOrTypo(int nExpected, int nTypo, bool bReport);
// Consumes the current token when it has the code; no message.
bool AcceptToken(int nCode);
// Consumes the current token whatever it is.
inline void SkipToken() {
    CCompilation& compilation = TheCompilation();
    if (!compilation.pCurrentTokenSource || compilation.parserState.bParseAbandoned)
        return;
    compilation.pCurrentTokenSource->NextToken();
    ++compilation.parserState.nTokensConsumed;
}
inline bool ExpectToken(int nCode) {
    if (CurrentCode() != nCode)
        return RepairUnexpectedToken(nCode);
    SkipToken();
    return true;
}
// ReportUnexpectedToken (naming the token consumed last) and ReportUnexpectedCurrentToken, counted
// as consumption when they advance.
void ReportUnexpectedPrevious();
void ReportUnexpectedCurrent();

// ---- the declaration record ----------------------------------------------------------------------

// The type a fresh record starts with: void, set at start-up.
extern CTypeDescriptor g_defaultDeclarationType;
void InitDeclarationType(CDeclarationType& record);
void ResetDeclarationType(CDeclarationType& record);
void ResetArrayBounds(CArrayBounds& bounds);
void CopyArrayBounds(const CArrayBounds& from, CArrayBounds& to);
// array-bounds = { "[" [constant-expression] "]" }   (at most two; "{" "}" taken as typos)
bool ParseArrayBounds(CDeclarationType& record);
// The product of the leading element counts, stopping at the first 0 (1 when the first is 0).
int GetArrayElementCount(const CArrayBounds& bounds);
// The sizeof of a variable, procedure or struct-element reference.
int32_t GetReferenceSizeof(CVariableRefExpr* pReference);

// ---- expressions (expression_parser.cpp) ---------------------------------------------------------

// Parses with the first token already consumed; checks, standardises and simplifies the result.
// bValueUnused is set where the value is not used (expression statements, the update of a for).
CExpression* ParseExpression(bool bValueUnused);
// Consumes the current token, then ParseExpression.
CExpression* ParseExpressionAfterToken(bool bValueUnused);
// Consumes the current token and parses a binary expression, checked at statement level but not
// simplified (asm operands).
CExpression* ParseCheckedOperand();
CExpression* ParseBinaryExpression();
CExpression* ParseUnary();
CExpression* ParseBinaryOperators(CExpression* pLeft, int nMinimumPrecedence);
// A constant expression after the current token; "Constant Expression Expected" (Severe) when
// there is none.
bool ParseConstantExpression(int32_t& nValue, CTypeDescriptor& type);
// Up to two indices in [] (or in () with bRound); nIndices is the number read. False when an
// index or its closing bracket is missing (reported).
bool ParseIndexList(CExpression*& pFirst, CExpression*& pSecond, bool bRound, int* pnIndices = nullptr);
CProcedureCallExpr* ParseProcedureCall(const std::string& strName, const CSourcePosition& position);
// The reference node an identifier of the source becomes; an undefined name is declared as an
// implicit short variable with "Undefined variable '%s'. 'short' assumed.".
CExpression* MakeIdentifierNode(const std::string& strName, CExpression* pFirstIndex,
                                CExpression* pSecondIndex, const CSourcePosition& position);

// An identifier of a preprocessor condition: the macro it names (null for a name that is none,
// which counts as the constant 0).
class CMacroReferenceExpr : public CExpression {
  public:
    explicit CMacroReferenceExpr(CPreprocessorSymbol* pSymbolIn, const std::string& strNameIn);

    bool IsConstant() override;
    bool IsBooleanValue() override { return false; }
    bool IsSimpleOperand() override { return true; }
    int GetOrderRank(CExpression* /*pTarget*/) override { return 1; }
    void GetResultType(CTypeDescriptor& type) override { type = g_defaultDeclarationType; }
    void Evaluate(COperand& opResult, CTypeDescriptor& type) override;
    bool MayReferenceSymbol(CSymbol* /*pSymbol*/) override { return false; }
    bool MayAliasExpression(CExpression* /*pExpr*/) override { return false; }
    std::string GetText() override { return strName; }

    CPreprocessorSymbol* pSymbol;
    std::string strName;
};

// ---- statements (statement_parser.cpp) -----------------------------------------------------------

// The statement at the current token, checked; null when the form yields none. bMainBody is set
// only by the program node's top-level loop (a "{" there opens the body of task main).
// The initialisers after "=" (initializer_parser.cpp); an initialiser takes the current token's
// place as it is made.
class CInitializer;
class CInitializerList;
// initializer = "{" initializer-list "}" | expression
CInitializer* ParseInitializer();
// initializer-list = initializer { "," initializer } [","]   (after the "{")
CInitializerList* ParseInitializerList();

CStatement* ParseStatement(CBlockStatement* pEnclosing, bool bMainBody);
CBlockStatement* ParseBlock(const char* pszKindName, CBlockStatement* pEnclosing);
void ParseBlockBody(CBlockStatement* pBlock, bool bEnterScope, bool bConsumeCloseBrace,
                    CBlockStatement* pEnclosing);
CStatement* ParseStatementList(CBlockStatement* pBlock);
CStatement* ParseExpressionStatement(CBlockStatement* pEnclosing);
CStatement* ParseTask(CBlockStatement* pEnclosing);
CTaskCodeSegment* ParseTaskBody(CBlockStatement* pEnclosing, const std::string& strName,
                                const CSourcePosition& position);
// The task prototype of a "task name;" statement: a kind 4 procedure moved to the global level,
// in declaration state 2.
CProcedureSymbol* DeclareTaskPrototype(CBlockStatement* pEnclosing, const std::string& strName);

// ---- declarations (declaration_parser.cpp) -------------------------------------------------------

// Kinds of CheckDeclarationType.
enum eDeclarationKind : int { declKindProcedure = 0, declKindParameter = 2, declKindVariable = 3 };

CStatement* ParseDeclaration(CBlockStatement* pEnclosing, CStructTypedefSymbol* pStruct);
void ParseDeclSpecifiers(CDeclarationType& record);
bool CheckDeclarationType(CDeclarationType& record, const std::string& strName, int nKind);
CVariableDeclaration* ParseVariableDeclarator(CBlockStatement* pEnclosing, const std::string& strName,
                                              CDeclarationType record, CStructTypedefSymbol* pStruct,
                                              CProcedureSymbol* pProcedure, const CSourcePosition& position);
void FinishVariableDeclaration(CVariableDeclaration* pDeclaration);
void CheckEmptyArrayBounds(CVariableDeclaration* pDeclaration, CBlockStatement* pEnclosing);
void ReportAutoReference(const std::string& strKindWord, const std::string& strName);
CProcedureCodeSegment* ParseProcedure(CBlockStatement* pEnclosing, const std::string& strName,
                                      CDeclarationType& record, bool bHasParameterList);
void ReconcileProcedureDefinition(CProcedureCodeSegment* pSegment, int nKind);
CProcedureSymbol* FindMatchingPrototype(CProcedureCodeSegment* pSegment, int nKind);
// 0 different, 3/4 the same types with different const-ness (4: a const pair seen), 5/6 identical
// (6: a compileConst pair seen).
int CompareParameterLists(CProcedureSymbol* pDefinition, CProcedureSymbol* pCandidate);
bool ParseAsmList(CProcedureCodeSegment* pSegment);
CStatement* ParseIntrinsicVariable(CBlockStatement* pEnclosing, CDeclarationType& record);
CProcedureCodeSegment* ParseSub(CBlockStatement* pEnclosing);

// What happens to a variable once it is declared: its memory is allocated and it is entered in
// the operand name map (the variable allocator does it). Until the allocator registers itself,
// nothing happens.
using PfnFinishAllocation = void (*)(CVariableSymbol* pSymbol);
PfnFinishAllocation SetFinishAllocationHook(PfnFinishAllocation pfnHook); // answers the one replaced
void FinishSymbolAllocation(CVariableSymbol* pSymbol);

// ---- type definitions (type_parser.cpp) ----------------------------------------------------------

// The statement of a struct or union definition: the typedef and the member declarations it owns.
class CStructTypedefStatement : public CTypedefStatement {
  public:
    CStructTypedefStatement(CSymbol* pTypedef, const CSourcePosition& position);
    ~CStructTypedefStatement() override;
    void AddMember(CStatement* pMember);

    CStatement* pFirstMember = nullptr;
};

CStatement* ParseTypedef(CBlockStatement* pEnclosing);
CStatement* ParseTypedefAlias(CBlockStatement* pEnclosing);
CSymbol* FindSameTypedef(const CDeclarationType& record, const std::string& strName);
CStatement* ParseEnum(CBlockStatement* pEnclosing, bool bPlainEnum);
CStatement* ParseStruct(CBlockStatement* pEnclosing);
