// Expression nodes of the syntax tree: constants, references to variables and procedures, member
// accesses, calls, and unary, binary, conditional and cast operators. Operators are kept as token
// codes. The parser builds the tree; the result types and checks (expression_checks.cpp), the
// standard order, simplification and constant folding (constant_folding.cpp) and the dump work
// on it through CExpression's virtual operations, code generation through IExpressionVisitor.
//
// A node owns its operands, indices, condition and branches; a reference does not own its symbol.
// A node is never shared between two parents.
#pragma once
#include "compiler/frontend/syntax_node.h"
#include "compiler/frontend/types.h"
#include "compiler/ir/operand.h"

#include <cstdint>
#include <string>
#include <type_traits>

class CSymbol;
class CVariableSymbol;
class CProcedureSymbol;
class CInstruction;
class CStatement;
class CExpression;
class CBinaryExpr;
class CConditionalExpr;
class CUnaryExpr;
class CCastExpr;
class CParenExpr;
class CNumericConstExpr;
class CStringConstExpr;
class CVariableRefExpr;
class CProcedureRefExpr;
class CMemberAccessExpr;
class CProcedureCallExpr;

// Code generation's walk over the expressions: one Visit per expression class with code
// generation of its own; any other is visited as its nearest base among them.
class IExpressionVisitor {
  public:
    virtual ~IExpressionVisitor() = default;
    virtual void Visit(CExpression& expression) = 0;
    virtual void Visit(CBinaryExpr& expression) = 0;
    virtual void Visit(CConditionalExpr& expression) = 0;
    virtual void Visit(CUnaryExpr& expression) = 0;
    virtual void Visit(CCastExpr& expression) = 0;
    virtual void Visit(CParenExpr& expression) = 0;
    virtual void Visit(CNumericConstExpr& expression) = 0;
    virtual void Visit(CStringConstExpr& expression) = 0;
    virtual void Visit(CVariableRefExpr& expression) = 0;
    virtual void Visit(CProcedureRefExpr& expression) = 0;
    virtual void Visit(CMemberAccessExpr& expression) = 0;
    virtual void Visit(CProcedureCallExpr& expression) = 0;
};

// The assignment operators in the sense of this family: "=" and the compound assignments
// except "%=" and "^=" (those two are neither assignments for the result type, nor for the
// constant test, nor for folding).
bool IsAssignmentOperator(int nOperator);
// Whether evaluating the expression does something besides giving its value: a call, an
// assignment, ++ or --. Such an operand is never folded away.
bool HasSideEffects(CExpression* pExpr);
// The reference and alias walks of a call look into the called procedure's body, and so on into
// the procedures it calls: at most this many calls deep ("Program is nested too deeply to compile
// (more than %d levels)", Fatal; the walk looks no deeper).
constexpr int kMaxBodyWalkDepth = 1000;
// The comparisons == != > < >= <=.
bool IsComparisonOperator(int nOperator);
// == and !=, > and <=, < and >= exchanged; other operators unchanged.
int NegateComparison(int nOperator);

// The class of an expression node, as its class answers it: code generation and the checks ask a
// node's class at every node, which a dynamic_cast through the virtual syntax-node base makes
// slow. The classes follow the class tree in pre-order, so each class and its subclasses hold one
// range, and Is<T>() is a virtual call and a comparison. A class without a tag of its own (the
// parser's macro reference) answers as its base.
enum eExpressionClass : uint8_t {
    ecExpression,
    ecOperator,
    ecBinary,
    ecConditional,
    ecUnaryBase,
    ecUnary,
    ecCast,
    ecParen,
    ecNumericConst,
    ecStringConst,
    ecVariableRef,
    ecStructElementRef,
    ecProcedureRef,
    ecMemberAccess,
    ecProcedureCall,
};

// Declares the class's tag and the last tag of its subclasses; Is<T>() refuses to compile for a
// class that does not declare its own (it would answer for its base).
#define VELTRA_EXPRESSION_TAGS(Self, First, Last)                                                            \
    using ExpressionClassOwner = Self;                                                                       \
    static constexpr eExpressionClass kClassFirst = First;                                                   \
    static constexpr eExpressionClass kClassLast = Last
#define VELTRA_EXPRESSION_CLASS(Self, First, Last)                                                           \
    VELTRA_EXPRESSION_TAGS(Self, First, Last);                                                               \
    eExpressionClass GetExpressionClass() const override {                                                   \
        return First;                                                                                        \
    }

class CExpression : public CSyntaxNode {
  public:
    VELTRA_EXPRESSION_TAGS(CExpression, ecExpression, ecProcedureCall);
    CExpression() = default;
    ~CExpression() override = default;

    // The node's class: T or one of its subclasses. As answers null for another class.
    virtual eExpressionClass GetExpressionClass() const { return ecExpression; }
    template <class T> bool Is() const {
        using U = std::remove_cv_t<T>;
        static_assert(std::is_same_v<typename U::ExpressionClassOwner, U>,
                      "the class declares no tag of its own");
        const eExpressionClass nClass = GetExpressionClass();
        return nClass >= U::kClassFirst && nClass <= U::kClassLast;
    }
    template <class T> T* As() { return Is<T>() ? static_cast<T*>(this) : nullptr; }

    virtual bool IsConstant() = 0;
    virtual bool IsBooleanValue() = 0;
    virtual bool IsSimpleOperand() = 0;
    virtual bool QueryStructBase() { return false; }
    virtual int GetOrderRank(CExpression* pTarget) = 0;
    virtual void GetResultType(CTypeDescriptor& type) = 0;
    virtual bool IsReadOnly() { return IsConstant(); }
    virtual bool GetConstantAssignment(CVariableSymbol*& pSymbol, int32_t& nValue);
    virtual std::string GetStringValue() { return std::string(); }
    // Whether the expression folds to true with the constant in place of the symbol's plain
    // references among its direct operands; the value is an integer or a float constant. With a
    // target, only references to the same storage count (a[0] is not a[1], p.x not q.x).
    virtual bool IsTrueWhenSymbolHolds(CSymbol* pSymbol, const COperand& value,
                                       CExpression* pTarget = nullptr);
    bool IsTrueWhenSymbolEquals(CSymbol* pSymbol, int32_t nValue);
    virtual bool HasConstantAddress() { return false; }
    virtual bool IsProcedureCall() { return false; }
    virtual int32_t GetSizeof();
    virtual bool RewriteStep(int nContext);
    virtual CExpression* GetMemberExpression() { return nullptr; }
    virtual bool IsDotAccess() { return false; }
    virtual void StandardizeExpression() {}
    virtual void FinishStandardize() {}
    virtual bool IsOperator(int /*nCode*/) { return false; }
    virtual bool IsBinaryOperator(int /*nCode*/) { return false; }
    // One simplification step; pReplacement starts as the node itself, and a different answer
    // is a new node that takes the old one's place (the caller deletes the old one).
    virtual bool Simplify(CExpression*& pReplacement);
    virtual int32_t GetIntegerValue();
    // The compile-time value; outputs stay as the caller set them when there is none.
    virtual void Evaluate(COperand& opResult, CTypeDescriptor& type) = 0;
    virtual bool IsIndexed() { return false; }
    virtual bool IsSameAs(CExpression* /*pOther*/) { return false; }
    bool IsDirectMemoryOperand() { return false; }
    virtual bool IsIntrinsicOperand() { return false; }
    bool IsMemoryOperand() { return false; }
    virtual bool IsBinary() { return false; }
    virtual int GetOperator() { return 1; }
    virtual void SetOperator(int /*nCode*/) {}
    virtual bool IsUnaryOperator(int /*nCode*/) { return false; }
    // Whether the expression does nothing as a whole statement; with bReport the warning is
    // reported at the node.
    virtual bool IsMeaninglessStatement(bool bReport);
    virtual bool IsTypeName() { return false; }
    virtual bool IsStorageReference() { return false; }
    virtual int32_t GetConstantAddress() { return 0; }
    // Code generation.
    virtual void Accept(IExpressionVisitor& visitor);
    void GenerateLocation(COperand& opResult);
    void GenerateValue(COperand& opResult);
    void StoreIntoSymbol(CVariableSymbol* pSymbol, int nOperator);
    void StoreIntoSymbolIndirect(CVariableSymbol* pSymbol, int nOperator);
    // The store contract of an assignment "destination op= this":
    // - AssignInPlace puts the destination's location into the result (the caller releases it
    //   when the store is complete) and answers whether it defined a temporary for the result
    //   that the caller must take back; it never does, so the answer is false.
    // - EvaluateInto stores the node's value into the destination with the operator (60 "=" or a
    //   compound assignment) and answers as AssignInPlace.
    // - GenerateStore stores the node's value into the location the result already holds; with a
    //   typedef, a constant value's listing comment becomes the typedef's name for it.
    // - GenerateStoreInPlace is GenerateStore without typedef; a binary node builds its value in
    //   the location itself, one operand at a time.
    bool AssignInPlace(CExpression* pDestination, int nOperator, COperand& opResult);
    bool EvaluateInto(COperand& opResult, CExpression* pDestination, int nOperator);
    void GenerateStore(COperand& opResult, int nOperator, CSymbol* pTypedef);
    void GenerateStoreInPlace(COperand& opResult, int nOperator);
    // 0 none, 1 strict comparison, 2 inclusive comparison.
    virtual int GetComparisonKind() { return 0; }
    void GenerateConditionalJump(CInstruction* pTrueLabel, CInstruction* pFalseLabel);
    // The node's semantic check; bStatementLevel is set when the expression is a whole
    // statement, so its value is not used.
    virtual bool CheckSemantics(bool bStatementLevel);
    virtual bool MayReferenceSymbol(CSymbol* pSymbol) = 0;
    virtual bool MayAliasExpression(CExpression* pExpr) = 0;
    virtual std::string GetText() = 0;
    virtual CVariableSymbol* GetSymbol() { return nullptr; }
    virtual CExpression* GetIndex(int /*i*/) { return nullptr; }
    virtual bool CheckAsCondition() { return true; }

    // The data type of the result type.
    int GetResultDataType();
};

// The node as T when it is one, else null; null for null, as a dynamic_cast answers.
template <class T> T* ExpressionAs(CExpression* pExpression) {
    return pExpression ? pExpression->As<T>() : nullptr;
}

// Repeats Simplify until nothing changes; answers the final node (the old ones deleted).
CExpression* SimplifyExpression(CExpression* pNode);
// The loop the parser runs after checking an expression: standard order, rewrites and
// simplification until nothing changes.
CExpression* SimplifyExpressionTree(CExpression* pNode);

// An operator with two operands.
class COperatorExpr : public CExpression {
  public:
    VELTRA_EXPRESSION_CLASS(COperatorExpr, ecOperator, ecConditional);
    COperatorExpr(CExpression* pLeftIn, int nOperatorIn, CExpression* pRightIn)
        : nOperator(nOperatorIn), pRight(pRightIn), pLeft(pLeftIn) {}
    ~COperatorExpr() override;

    bool IsSimpleOperand() override { return false; }
    bool IsOperator(int nCode) override { return nOperator == nCode; }
    bool MayReferenceSymbol(CSymbol* pSymbol) override;
    bool MayAliasExpression(CExpression* pExpr) override;
    // Give up an operand without deleting it.
    virtual void ReleaseRight() { pRight = nullptr; }
    virtual void ReleaseLeft() { pLeft = nullptr; }

    int32_t nOperator;
    CExpression* pRight;
    CExpression* pLeft;
};

class CBinaryExpr : public COperatorExpr {
  public:
    VELTRA_EXPRESSION_CLASS(CBinaryExpr, ecBinary, ecBinary);
    void Accept(IExpressionVisitor& visitor) override;
    CBinaryExpr(CExpression* pLeftIn, int nOperatorIn, CExpression* pRightIn)
        : COperatorExpr(pLeftIn, nOperatorIn, pRightIn) {}

    bool IsConstant() override;
    bool IsBooleanValue() override;
    int GetOrderRank(CExpression* pTarget) override;
    void GetResultType(CTypeDescriptor& type) override;
    bool GetConstantAssignment(CVariableSymbol*& pSymbol, int32_t& nValue) override;
    bool IsTrueWhenSymbolHolds(CSymbol* pSymbol, const COperand& value,
                               CExpression* pTarget = nullptr) override;
    bool RewriteStep(int nContext) override;
    void StandardizeExpression() override;
    void FinishStandardize() override;
    bool IsBinaryOperator(int nCode) override { return nOperator == nCode; }
    bool Simplify(CExpression*& pReplacement) override;
    void Evaluate(COperand& opResult, CTypeDescriptor& type) override;
    bool IsBinary() override { return true; }
    int GetOperator() override { return nOperator; }
    void SetOperator(int nCode) override { nOperator = nCode; }
    bool IsMeaninglessStatement(bool bReport) override;
    int GetComparisonKind() override;
    bool CheckSemantics(bool bStatementLevel) override;
    std::string GetText() override;
    bool CheckAsCondition() override;

    void GenerateValue(COperand& opResult);
    void GenerateConditionalJump(CInstruction* pTrueLabel, CInstruction* pFalseLabel);
    bool EvaluateInto(COperand& opResult, CExpression* pDestination, int nOperator);
    void GenerateStoreInPlace(COperand& opResult, int nOperator);

    virtual bool SimplifyComparisonWithZero();
    virtual bool OrderOperands(CExpression* pTarget);
    virtual bool NormalizeBooleanComparison(CExpression*& pReplacement);
    // Evaluates both operands and folds them.
    virtual void EvaluateOperands(CExpression* pLeftIn, CExpression* pRightIn, COperand& opResult,
                                  CTypeDescriptor& type);
};

// "?:"; the left operand is the then-branch, the right operand the else-branch.
class CConditionalExpr : public COperatorExpr {
  public:
    VELTRA_EXPRESSION_CLASS(CConditionalExpr, ecConditional, ecConditional);
    void Accept(IExpressionVisitor& visitor) override;
    CConditionalExpr(CExpression* pCondition, CExpression* pThen, CExpression* pElse);
    ~CConditionalExpr() override;

    bool IsConstant() override;
    bool IsBooleanValue() override;
    int GetOrderRank(CExpression* /*pTarget*/) override { return 11; }
    void GetResultType(CTypeDescriptor& type) override;
    bool RewriteStep(int nContext) override;
    void StandardizeExpression() override;
    void FinishStandardize() override;
    void Evaluate(COperand& opResult, CTypeDescriptor& type) override;
    bool CheckSemantics(bool bStatementLevel) override;
    bool MayReferenceSymbol(CSymbol* pSymbol) override;
    bool MayAliasExpression(CExpression* pExpr) override;
    std::string GetText() override;
    virtual bool SimplifyComparisonWithZero() { return false; }
    void GenerateValue(COperand& opResult);
    bool EvaluateInto(COperand& opResult, CExpression* pDestination, int nOperator);

    CExpression* pCondition;
};

// One operand.
class CUnaryBaseExpr : public CExpression {
  public:
    VELTRA_EXPRESSION_CLASS(CUnaryBaseExpr, ecUnaryBase, ecParen);
    explicit CUnaryBaseExpr(CExpression* pOperandIn) : pOperand(pOperandIn) {}
    ~CUnaryBaseExpr() override;

    bool IsSimpleOperand() override { return false; }
    bool RewriteStep(int nContext) override;
    void StandardizeExpression() override;
    void FinishStandardize() override;
    bool Simplify(CExpression*& pReplacement) override;
    bool MayReferenceSymbol(CSymbol* pSymbol) override;
    bool MayAliasExpression(CExpression* pExpr) override;

    CExpression* pOperand;
};

// A prefix or postfix operator: sizeof + - ++ -- & ! ~.
class CUnaryExpr : public CUnaryBaseExpr {
  public:
    VELTRA_EXPRESSION_CLASS(CUnaryExpr, ecUnary, ecUnary);
    void Accept(IExpressionVisitor& visitor) override;
    CUnaryExpr(CExpression* pOperandIn, int nOperatorIn, bool bPostfixIn = false)
        : CUnaryBaseExpr(pOperandIn), nOperator(nOperatorIn), bPostfix(bPostfixIn) {}

    bool IsConstant() override;
    bool IsBooleanValue() override { return nOperator == 82; }
    int GetOrderRank(CExpression* pTarget) override;
    void GetResultType(CTypeDescriptor& type) override;
    bool IsOperator(int nCode) override { return nOperator == nCode; }
    bool Simplify(CExpression*& pReplacement) override;
    void Evaluate(COperand& opResult, CTypeDescriptor& type) override;
    bool IsUnaryOperator(int nCode) override { return nOperator == nCode; }
    void GenerateValue(COperand& opResult);
    void GenerateStore(COperand& opResult, int nOperator, CSymbol* pTypedef);
    void GenerateConditionalJump(CInstruction* pTrueLabel, CInstruction* pFalseLabel);
    bool IsMeaninglessStatement(bool bReport) override;
    int GetComparisonKind() override;
    bool CheckSemantics(bool bStatementLevel) override;
    bool MayReferenceSymbol(CSymbol* pSymbol) override;
    bool MayAliasExpression(CExpression* pExpr) override;
    std::string GetText() override;

    int32_t nOperator;
    bool bPostfix; // ++ and -- written after the operand
};

class CCastExpr : public CUnaryBaseExpr {
  public:
    VELTRA_EXPRESSION_CLASS(CCastExpr, ecCast, ecCast);
    void Accept(IExpressionVisitor& visitor) override;
    CCastExpr(const CDeclarationType& declaration, CExpression* pOperandIn);

    bool IsConstant() override;
    bool IsBooleanValue() override;
    int GetOrderRank(CExpression* /*pTarget*/) override { return 4; }
    void GetResultType(CTypeDescriptor& type) override { type = declType.type; }
    bool IsReadOnly() override;
    void Evaluate(COperand& opResult, CTypeDescriptor& type) override;
    bool IsMeaninglessStatement(bool bReport) override;
    bool CheckSemantics(bool bStatementLevel) override;
    std::string GetText() override;
    CVariableSymbol* GetSymbol() override;
    void GenerateValue(COperand& opResult);
    void GenerateStore(COperand& opResult, int nOperator, CSymbol* pTypedef);
    // Whether the target is an unsigned byte: "unsigned" written, or a typedef of one.
    bool MakesUnsigned() const;
    // An integer value as the cast gives it: cut to the target's width and signedness (a pointer
    // target keeps it).
    int32_t CastValue(int32_t nValue) const;

    CDeclarationType declType;
};

// A parenthesised expression: transparent for everything but the order rank and the text.
class CParenExpr : public CUnaryBaseExpr {
  public:
    VELTRA_EXPRESSION_CLASS(CParenExpr, ecParen, ecParen);
    void Accept(IExpressionVisitor& visitor) override;
    explicit CParenExpr(CExpression* pOperandIn) : CUnaryBaseExpr(pOperandIn) {}

    bool IsConstant() override { return pOperand && pOperand->IsConstant(); }
    bool IsBooleanValue() override { return pOperand && pOperand->IsBooleanValue(); }
    int GetOrderRank(CExpression* /*pTarget*/) override { return 10; }
    void GetResultType(CTypeDescriptor& type) override;
    bool IsReadOnly() override { return pOperand && pOperand->IsReadOnly(); }
    bool IsTrueWhenSymbolHolds(CSymbol* pSymbol, const COperand& value,
                               CExpression* pTarget = nullptr) override;
    void Evaluate(COperand& opResult, CTypeDescriptor& type) override;
    bool IsMeaninglessStatement(bool /*bReport*/) override { return false; }
    bool IsStorageReference() override { return pOperand && pOperand->IsStorageReference(); }
    void GenerateValue(COperand& opResult);
    void StoreIntoSymbol(CVariableSymbol* pSymbol, int nOperator);
    void StoreIntoSymbolIndirect(CVariableSymbol* pSymbol, int nOperator);
    bool AssignInPlace(CExpression* pDestination, int nOperator, COperand& opResult);
    bool EvaluateInto(COperand& opResult, CExpression* pDestination, int nOperator);
    void GenerateStore(COperand& opResult, int nOperator, CSymbol* pTypedef);
    void GenerateStoreInPlace(COperand& opResult, int nOperator);
    void GenerateConditionalJump(CInstruction* pTrueLabel, CInstruction* pFalseLabel);
    bool CheckSemantics(bool bStatementLevel) override;
    std::string GetText() override;
};

class CNumericConstExpr : public CExpression {
  public:
    VELTRA_EXPRESSION_CLASS(CNumericConstExpr, ecNumericConst, ecNumericConst);
    void Accept(IExpressionVisitor& visitor) override;
    // An integer; a float type takes the value's bits as the float. The type then widens to fit
    // the value (byte to short, short to long).
    CNumericConstExpr(int32_t nValue, const CTypeDescriptor& typeIn, const std::string& strTextIn = "");
    CNumericConstExpr(float fValue, const CTypeDescriptor& typeIn, const std::string& strTextIn = "");

    bool IsConstant() override { return true; }
    bool IsBooleanValue() override;
    bool IsSimpleOperand() override { return true; }
    int GetOrderRank(CExpression* /*pTarget*/) override { return 1; }
    void GetResultType(CTypeDescriptor& typeOut) override { typeOut = type; }
    void Evaluate(COperand& opResult, CTypeDescriptor& typeOut) override;
    // The checks and the folding ask it of every constant: an integer's is its value, with no
    // operand made for it.
    int32_t GetIntegerValue() override {
        return type.nDataType == dtFloat ? CExpression::GetIntegerValue() : nIntegerValue;
    }
    bool IsSameAs(CExpression* pOther) override;
    bool IsMeaninglessStatement(bool bReport) override;
    void GenerateValue(COperand& opResult);
    bool MayReferenceSymbol(CSymbol* /*pSymbol*/) override { return false; }
    bool MayAliasExpression(CExpression* /*pExpr*/) override { return false; }
    std::string GetText() override;

    int32_t nIntegerValue = 0;
    float fFloatValue = 0.0f;
    std::string strText; // as written; empty when made by folding
    CTypeDescriptor type;
};

class CStringConstExpr : public CExpression {
  public:
    VELTRA_EXPRESSION_CLASS(CStringConstExpr, ecStringConst, ecStringConst);
    void Accept(IExpressionVisitor& visitor) override;
    CStringConstExpr(const CSourcePosition& position, const std::string& strTextIn,
                     const CTypeDescriptor& typeIn);

    bool IsConstant() override { return true; }
    bool IsBooleanValue() override { return false; }
    bool IsSimpleOperand() override { return true; }
    int GetOrderRank(CExpression* /*pTarget*/) override { return 1; }
    void GetResultType(CTypeDescriptor& typeOut) override { typeOut = type; }
    bool IsReadOnly() override { return true; }
    std::string GetStringValue() override { return strText; }
    void Evaluate(COperand& opResult, CTypeDescriptor& typeOut) override;
    bool IsSameAs(CExpression* pOther) override;
    bool IsMeaninglessStatement(bool /*bReport*/) override { return false; }
    void GenerateValue(COperand& opResult);
    bool MayReferenceSymbol(CSymbol* /*pSymbol*/) override { return false; }
    bool MayAliasExpression(CExpression* /*pExpr*/) override { return false; }
    std::string GetText() override;

    std::string strText;
    COperand opValue;
    CTypeDescriptor type;
};

// A reference to a variable, with up to two array indices (owned).
class CVariableRefExpr : public CExpression {
  public:
    VELTRA_EXPRESSION_CLASS(CVariableRefExpr, ecVariableRef, ecProcedureRef);
    void Accept(IExpressionVisitor& visitor) override;
    CVariableRefExpr(CVariableSymbol* pSymbolIn, CExpression* pFirstIndex = nullptr,
                     CExpression* pSecondIndex = nullptr);
    // Element n of an initialised variable: the constant indices n, or n / d2 and n % d2.
    CVariableRefExpr(CVariableSymbol* pSymbolIn, int32_t nElement);
    ~CVariableRefExpr() override;

    bool IsConstant() override;
    bool IsBooleanValue() override;
    bool IsSimpleOperand() override { return true; }
    int GetOrderRank(CExpression* pTarget) override;
    void GetResultType(CTypeDescriptor& type) override;
    bool IsReadOnly() override;
    std::string GetStringValue() override;
    bool HasConstantAddress() override;
    int32_t GetSizeof() override;
    void GenerateValue(COperand& opResult);
    void GenerateLocation(COperand& opResult);
    bool IsDirectMemoryOperand();
    bool IsMemoryOperand();
    void Evaluate(COperand& opResult, CTypeDescriptor& type) override;
    bool IsIndexed() override { return pIndices[0] != nullptr; }
    bool IsSameAs(CExpression* pOther) override;
    bool IsMeaninglessStatement(bool bReport) override;
    bool IsTypeName() override;
    bool IsStorageReference() override;
    int32_t GetConstantAddress() override;
    bool CheckSemantics(bool bStatementLevel) override;
    bool MayReferenceSymbol(CSymbol* pSymbolIn) override;
    bool MayAliasExpression(CExpression* pExpr) override;
    std::string GetText() override;
    CVariableSymbol* GetSymbol() override { return pSymbol; }
    CExpression* GetIndex(int i) override { return (i == 0 || i == 1) ? pIndices[i] : nullptr; }

    // Replaces the indices (the old ones are deleted).
    void SetIndices(CExpression* pFirstIndex, CExpression* pSecondIndex);
    virtual bool HasConstantIndices();

    CExpression* pIndices[2] = {nullptr, nullptr};
    CVariableSymbol* pSymbol;
};

// The member named in a member access.
class CStructElementRefExpr : public CVariableRefExpr {
  public:
    VELTRA_EXPRESSION_CLASS(CStructElementRefExpr, ecStructElementRef, ecStructElementRef);
    using CVariableRefExpr::CVariableRefExpr;
};

// A procedure named without a call.
class CProcedureRefExpr : public CVariableRefExpr {
  public:
    VELTRA_EXPRESSION_CLASS(CProcedureRefExpr, ecProcedureRef, ecProcedureRef);
    void Accept(IExpressionVisitor& visitor) override;
    using CVariableRefExpr::CVariableRefExpr;

    bool IsConstant() override { return false; }
    void GetResultType(CTypeDescriptor& type) override;
    void GenerateValue(COperand& opResult);
    bool HasConstantAddress() override;
    bool CheckSemantics(bool bStatementLevel) override;
    bool MayReferenceSymbol(CSymbol* pSymbolIn) override;
    bool MayAliasExpression(CExpression* /*pExpr*/) override { return true; }
};

// A procedure reference for a procedure symbol, a variable reference otherwise.
CVariableRefExpr* MakeSymbolReference(CVariableSymbol* pSymbol, CExpression* pFirstIndex = nullptr,
                                      CExpression* pSecondIndex = nullptr);

// struct.member or pointer->member; both sides owned.
class CMemberAccessExpr : public CExpression {
  public:
    VELTRA_EXPRESSION_CLASS(CMemberAccessExpr, ecMemberAccess, ecMemberAccess);
    void Accept(IExpressionVisitor& visitor) override;
    CMemberAccessExpr(CExpression* pStruct, int nOperatorIn, CExpression* pMember)
        : pStructSide(pStruct), pMemberSide(pMember), nOperator(nOperatorIn) {}
    ~CMemberAccessExpr() override;

    bool IsConstant() override { return false; }
    bool IsBooleanValue() override;
    bool IsSimpleOperand() override;
    int GetOrderRank(CExpression* pTarget) override;
    void GetResultType(CTypeDescriptor& type) override;
    bool IsReadOnly() override;
    std::string GetStringValue() override { return GetText(); }
    bool HasConstantAddress() override;
    CExpression* GetMemberExpression() override { return pMemberSide; }
    bool IsDotAccess() override { return nOperator == 105; }
    void Evaluate(COperand& opResult, CTypeDescriptor& type) override;
    bool IsSameAs(CExpression* pOther) override;
    bool IsDirectMemoryOperand();
    bool IsMemoryOperand();
    bool IsMeaninglessStatement(bool /*bReport*/) override { return false; }
    bool IsStorageReference() override { return true; }
    void GenerateValue(COperand& opResult);
    void GenerateLocation(COperand& opResult);
    bool CheckSemantics(bool bStatementLevel) override;
    bool MayReferenceSymbol(CSymbol* pSymbol) override;
    bool MayAliasExpression(CExpression* pExpr) override;
    std::string GetText() override;
    CVariableSymbol* GetSymbol() override;

    CExpression* pStructSide;
    CExpression* pMemberSide;
    int32_t nOperator; // 105 "." or 104 "->"
};

// One argument of a call; deleting it deletes its expression and the rest of the list.
class CCallArgument : public CSyntaxNode {
  public:
    explicit CCallArgument(CExpression* pExpr) : pExpression(pExpr) {}
    ~CCallArgument() override;

    CCallArgument* pNextArgument = nullptr;
    CExpression* pExpression; // null when the argument is left out
};

class CProcedureCallExpr : public CExpression {
  public:
    VELTRA_EXPRESSION_CLASS(CProcedureCallExpr, ecProcedureCall, ecProcedureCall);
    void Accept(IExpressionVisitor& visitor) override;
    explicit CProcedureCallExpr(CProcedureSymbol* pProcedureIn = nullptr) : pProcedure(pProcedureIn) {}
    ~CProcedureCallExpr() override;

    bool IsConstant() override;
    bool IsBooleanValue() override { return false; }
    bool IsSimpleOperand() override { return false; }
    int GetOrderRank(CExpression* /*pTarget*/) override { return 3; }
    void GetResultType(CTypeDescriptor& type) override;
    bool IsProcedureCall() override { return true; }
    bool Simplify(CExpression*& pReplacement) override;
    void GenerateValue(COperand& opResult);
    void GenerateStore(COperand& opResult, int nOperator, CSymbol* pTypedef);
    bool EvaluateInto(COperand& opResult, CExpression* pDestination, int nOperator);
    // The call's code by the procedure's kind, its value discarded.
    void GenerateCall();
    void Evaluate(COperand& opResult, CTypeDescriptor& type) override;
    bool IsMeaninglessStatement(bool /*bReport*/) override { return false; }
    bool CheckSemantics(bool bStatementLevel) override;
    bool MayReferenceSymbol(CSymbol* pSymbol) override;
    bool MayAliasExpression(CExpression* pExpr) override;
    std::string GetText() override;

    // Appends an argument (null for one left out); answers the new item.
    CCallArgument* AddArgument(CExpression* pExpr);
    int GetArgumentCount() const;
    // The built-in functions parameterIndex (1) and parameterType (2) with an argument; 0 else.
    int GetParameterFunction() const;

    CProcedureSymbol* pProcedure;
    CCallArgument* pFirstArgument = nullptr;
    bool bReported = false; // the mismatch message was given once
    COperand opResult;
    // An expansion's memory in the calling block, bytes: recorded in pass 1, read in pass 2.
    int32_t nExpansionStart = -1;
    int32_t nExpansionSize = -1;
};

// Folds two constant operands with a binary operator; messages are reported at pNode.
void FoldBinaryConstants(CSyntaxNode* pNode, const COperand& left, int nOperator, const COperand& right,
                         COperand& opResult, CTypeDescriptor& type);
// The type of a data type: the numeric byte, short, long, float and the string type for 0..4,
// numeric short otherwise.
const CTypeDescriptor& GetTypeForDataType(int nDataType);
// The result type of a binary operator on two operand types.
CTypeDescriptor CombineOperandTypes(const CTypeDescriptor& left, const CTypeDescriptor& right, int nOperator);

// Whether the expression may be assigned to a value of the target type: the type rules for "="
// and then the expression's own check with bTopLevel.
bool CheckAssignTo(CExpression* pExpr, const CTypeDescriptor& target, bool bTopLevel);
// The semantic checks of an expression whose value is used (a return value, a condition, a
// case or switch value), so that a postfix ++ or -- in it keeps the old value.
bool CheckUsedValueSemantics(CExpression* pExpr, bool bStatementLevel);
// The type rules of one binary operation whose right side is an expression.
bool CheckBinaryOperation(CSyntaxNode* pNode, int nOperator, const CTypeDescriptor& left,
                          CExpression* pRight);
// "Meaningless statement -- no code generated" (Warning) at the node.
void ReportMeaninglessStatement(CSyntaxNode* pNode);
// The argument rules of a kind 1 (intrinsic) procedure's call; false after any message.
bool CheckIntrinsicParameters(CProcedureCallExpr* pCall);
