// Expression nodes: ownership, the constant and boolean tests, order ranks, text forms, the
// identity test and the two walks that tell whether an expression may touch a variable or a
// storage place. The variable and procedure references are reference_expressions.cpp's, result
// types and checks live in expression_checks.cpp, evaluation in constant_evaluation.cpp and
// simplification in constant_folding.cpp.
//
// The walks through calls (call_expressions.cpp, above the statements) answer from the called
// procedure's body; a procedure whose body the current walk has already entered is not entered
// again, so recursion cannot loop and each body is walked at most once per question.
#include "compiler/frontend/expressions.h"
#include "compiler/frontend/operator_table.h"

#include "compiler/frontend/symbols.h"
#include "compiler/frontend/token.h"
#include "core/format.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <type_traits>
#include <vector>

// The class tags must follow the class tree: a class's range holds exactly its subclasses' tags.
namespace {

// For one pair, B's first tag must lie in A's range exactly when B is A or derives from it.
// std::is_base_of_v is true for a class and itself, so pairing a class with itself also proves
// that its range is not reversed.
template <class A, class B> constexpr bool TagsAgree() {
    const bool bInRange = B::kClassFirst >= A::kClassFirst && B::kClassFirst <= A::kClassLast;
    return bInRange == std::is_base_of_v<A, B>;
}

template <class A, class... B> constexpr bool RowAgrees() {
    return (TagsAgree<A, B>() && ...);
}

// The inner pack is expanded whole for each T of the outer one, so every ordered pair is tested.
// Both directions matter: a base must contain its subclass, and the subclass must not contain its
// base.
template <class... T> constexpr bool AllTagsAgree() {
    return (RowAgrees<T, T...>() && ...);
}

// The list is kept by hand: a new expression class is checked only once it is added here. With
// fifteen classes this makes 225 pairs, all settled at compile time.
static_assert(
    AllTagsAgree<CExpression, COperatorExpr, CBinaryExpr, CConditionalExpr, CUnaryBaseExpr, CUnaryExpr,
                 CCastExpr, CParenExpr, CNumericConstExpr, CStringConstExpr, CVariableRefExpr,
                 CStructElementRefExpr, CProcedureRefExpr, CMemberAccessExpr, CProcedureCallExpr>(),
    "an expression class's tag range does not match its subclasses");

} // namespace

bool IsAssignmentOperator(int nOperator) {
    return OperatorHasFlag(nOperator, opfExpressionAssignment);
}

bool IsComparisonOperator(int nOperator) {
    return GetOperatorClass(nOperator) == opComparison;
}

// An operator with no table row, or with a zero nNegated, comes back unchanged, so a caller that
// needs a real negation must compare the result with what it passed in.
int NegateComparison(int nOperator) {
    const OperatorRow* pRow = FindOperatorRow(nOperator);
    return pRow && pRow->nNegated ? pRow->nNegated : nOperator;
}

// True means the caller may go into the body now; false means it was already entered. The list
// only grows here, so a walk object reused for a second question would skip the bodies the first
// one visited.
bool CBodyWalk::Enter(const CProcedureSymbol* pProcedure) {
    if (std::find(entered.begin(), entered.end(), pProcedure) != entered.end())
        return false;
    entered.push_back(pProcedure);
    return true;
}

namespace {

// A missing operand gives empty text, which lets the GetText methods print an incomplete tree
// without testing each child.
std::string TextOf(CExpression* pExpr) {
    return pExpr ? pExpr->GetText() : std::string();
}

} // namespace

// ---- CExpression -------------------------------------------------------------------------------

int CExpression::GetResultDataType() {
    // A node that leaves the descriptor alone, as a CParenExpr without an operand does, yields the
    // data type of a default descriptor.
    CTypeDescriptor type;
    GetResultType(type);
    return type.nDataType;
}

// Both outputs are cleared even though the answer is no, so a caller cannot pick up values left
// from an earlier query.
bool CExpression::GetConstantAssignment(CVariableSymbol*& pSymbol, int32_t& nValue) {
    pSymbol = nullptr;
    nValue = 0;
    return false;
}

bool CExpression::IsTrueWhenSymbolHolds(CSymbol* /*pSymbol*/, const COperand& /*value*/,
                                        CExpression* /*pTarget*/) {
    return false;
}

// Shorthand for the operand form: the integer is wrapped as a dtShort constant and the virtual
// test does the work, so subclasses need to override only IsTrueWhenSymbolHolds.
bool CExpression::IsTrueWhenSymbolEquals(CSymbol* pSymbol, int32_t nValue) {
    COperand value;
    value.SetIntegerConstant(nValue, dtShort, nullptr);
    return IsTrueWhenSymbolHolds(pSymbol, value);
}

// Nothing here checks that the expression is constant. The callers in these classes ask IsConstant
// first and use the value only when it says yes.
int32_t CExpression::GetIntegerValue() {
    COperand opScratch;
    CTypeDescriptor type(nullptr, btVoid, dtShort, indNone);
    Evaluate(opScratch, type);
    return opScratch.GetValue();
}

// The Accept bodies read alike but cannot be merged into this one: *this has a different static
// type in each class, and that type selects the Visit overload. A class without its own Accept is
// visited as its nearest base that has one.
void CExpression::Accept(IExpressionVisitor& visitor) {
    visitor.Visit(*this);
}
void CBinaryExpr::Accept(IExpressionVisitor& visitor) {
    visitor.Visit(*this);
}
void CConditionalExpr::Accept(IExpressionVisitor& visitor) {
    visitor.Visit(*this);
}
void CUnaryExpr::Accept(IExpressionVisitor& visitor) {
    visitor.Visit(*this);
}
void CCastExpr::Accept(IExpressionVisitor& visitor) {
    visitor.Visit(*this);
}
void CParenExpr::Accept(IExpressionVisitor& visitor) {
    visitor.Visit(*this);
}
void CNumericConstExpr::Accept(IExpressionVisitor& visitor) {
    visitor.Visit(*this);
}
void CStringConstExpr::Accept(IExpressionVisitor& visitor) {
    visitor.Visit(*this);
}
void CVariableRefExpr::Accept(IExpressionVisitor& visitor) {
    visitor.Visit(*this);
}
void CProcedureRefExpr::Accept(IExpressionVisitor& visitor) {
    visitor.Visit(*this);
}
void CMemberAccessExpr::Accept(IExpressionVisitor& visitor) {
    visitor.Visit(*this);
}
void CProcedureCallExpr::Accept(IExpressionVisitor& visitor) {
    visitor.Visit(*this);
}
// ---- operators ---------------------------------------------------------------------------------

COperatorExpr::~COperatorExpr() {
    // The node owns both operands. Code that moves an operand into another tree must clear the
    // pointer here first, or the operand is deleted twice.
    delete pLeft;
    delete pRight;
}

// One operand that may touch the symbol is enough for a yes, and a missing operand counts as a no.
bool COperatorExpr::MayReferenceSymbol(CSymbol* pSymbol) {
    return (pLeft && pLeft->MayReferenceSymbol(pSymbol)) || (pRight && pRight->MayReferenceSymbol(pSymbol));
}

bool COperatorExpr::MayAliasExpression(CExpression* pExpr) {
    return (pLeft && pLeft->MayAliasExpression(pExpr)) || (pRight && pRight->MayAliasExpression(pExpr));
}

bool CBinaryExpr::IsConstant() {
    // An assignment is not constant even when both sides are, because its store still has to
    // happen.
    if (IsAssignmentOperator(nOperator) || !pLeft || !pRight)
        return false;
    const bool bLeft = pLeft->IsConstant();
    const bool bRight = pRight->IsConstant();
    if (bLeft && bRight)
        return true;
    // 0 * x is 0, unless x must still be evaluated for what it does.
    if (nOperator == tokStar) {
        // The bLeft test must come first, since GetIntegerValue has a meaning only for a constant
        // side. So 0 * n is constant, while 0 * f() is not, because HasSideEffects counts every
        // call.
        if (bLeft && pLeft->GetIntegerValue() == 0 && !HasSideEffects(pRight))
            return true;
        if (bRight && pRight->GetIntegerValue() == 0 && !HasSideEffects(pLeft))
            return true;
    }
    return false;
}

bool CBinaryExpr::IsBooleanValue() {
    // The value of an assignment is the value assigned, so a = (b < c) is boolean because its
    // right side is.
    if (nOperator == tokAssign)
        return pRight && pRight->IsBooleanValue();
    return IsTruthOperator(nOperator) || nOperator == tokNot;
}

// The rank depends on the operator alone; the target is ignored, and operators not listed take 11.
int CBinaryExpr::GetOrderRank(CExpression* /*pTarget*/) {
    switch (nOperator) {
    case tokEqual:
    case tokNotEqual:
    case tokGreater:
    case tokLess:
    case tokLogicalAnd:
    case tokLogicalOr:
        return 9;
    case tokPlus:
    case tokMinus:
        return 6;
    case tokStar:
    case tokSlash:
    case tokPercent:
        return 7;
    case tokAmpersand:
    case tokBar:
    case tokCaret:
        return 8;
    default:
        return 11;
    }
}

// Recognises a plain store of a constant: n = 5 returns n's symbol and 5, while n += 5 is refused
// because its operator is not tokAssign. On a refusal the outputs stay null and 0.
bool CBinaryExpr::GetConstantAssignment(CVariableSymbol*& pSymbol, int32_t& nValue) {
    pSymbol = nullptr;
    nValue = 0;
    if (nOperator != tokAssign || !pLeft || !pRight)
        return false;
    // The left side must be a simple operand that is not itself constant. A member access
    // qualifies when both its sides are simple, and the symbol returned is then the member side's,
    // not the structure's.
    if (!pLeft->IsSimpleOperand() || pLeft->IsConstant() || !pRight->IsConstant())
        return false;
    pSymbol = pLeft->GetSymbol();
    nValue = pRight->GetIntegerValue();
    return true;
}

// Each operator brings its own parentheses, so the grouping of the tree shows without precedence
// rules: a + b * c prints as (a + (b * c)).
std::string CBinaryExpr::GetText() {
    return "(" + TextOf(pLeft) + " " + GetTokenName(nOperator) + " " + TextOf(pRight) + ")";
}

// Kind 1 is a strict comparison, 2 one that includes equality, and 0 anything else, == and !=
// among them. && and || combine the kinds of their operands.
int CBinaryExpr::GetComparisonKind() {
    switch (nOperator) {
    case tokGreater:
    case tokLess:
        return 1;
    case tokGreaterEqual:
    case tokLessEqual:
        return 2;
    case tokLogicalAnd: {
        const int nLeft = pLeft ? pLeft->GetComparisonKind() : 0;
        const int nRight = pRight ? pRight->GetComparisonKind() : 0;
        // && keeps a kind only when both sides share it: a > 1 && b < 5 gives 1, but a > 1 && b <=
        // 5 pairs 1 with 2 and gives 0.
        if (nLeft == 1 && nRight != 0 && nRight != 2)
            return 1;
        if (nLeft == 2 && nRight != 0 && nRight != 1)
            return 2;
        return 0;
    }
    case tokLogicalOr: {
        const int nLeft = pLeft ? pLeft->GetComparisonKind() : 0;
        const int nRight = pRight ? pRight->GetComparisonKind() : 0;
        // For || a strict side wins whichever side it is on, and 2 needs both sides to be 2. So a
        // >= 1 || b < 5 gives 1, and a >= 1 || b == 5 gives 0.
        if (nLeft == 1)
            return 1;
        if (nLeft == 2)
            return nRight == 0 ? 0 : (nRight == 1 ? 1 : 2);
        return nRight == 1 ? 1 : 0;
    }
    default:
        return 0;
    }
}

// The two arms are stored as the base's pLeft and pRight, so the base class frees and searches
// them. Only the condition needs extra handling, which is why the overrides below add it to the
// base's answer.
CConditionalExpr::CConditionalExpr(CExpression* pConditionIn, CExpression* pThen, CExpression* pElse)
    : COperatorExpr(pThen, tokQuestion, pElse), pCondition(pConditionIn) {}

CConditionalExpr::~CConditionalExpr() {
    // The arms are freed by the COperatorExpr destructor, which runs after this one; deleting them
    // here as well would free them twice.
    delete pCondition;
}

bool CConditionalExpr::IsConstant() {
    if (!pCondition || !pCondition->IsConstant())
        return false;
    // Only the selected arm has to be constant: 1 ? 4 : n is constant and 0 ? 4 : n is not.
    CExpression* pSelected = pCondition->GetIntegerValue() != 0 ? pLeft : pRight;
    return pSelected && pSelected->IsConstant();
}

// Either arm may supply the result, so both must be boolean; the condition plays no part.
bool CConditionalExpr::IsBooleanValue() {
    return pLeft && pRight && pLeft->IsBooleanValue() && pRight->IsBooleanValue();
}

bool CConditionalExpr::MayReferenceSymbol(CSymbol* pSymbol) {
    return (pCondition && pCondition->MayReferenceSymbol(pSymbol)) ||
           COperatorExpr::MayReferenceSymbol(pSymbol);
}

bool CConditionalExpr::MayAliasExpression(CExpression* pExpr) {
    return (pCondition && pCondition->MayAliasExpression(pExpr)) || COperatorExpr::MayAliasExpression(pExpr);
}

std::string CConditionalExpr::GetText() {
    return "(" + TextOf(pCondition) + " ? " + TextOf(pLeft) + " : " + TextOf(pRight) + ")";
}

// ---- one operand -------------------------------------------------------------------------------

CUnaryBaseExpr::~CUnaryBaseExpr() {
    // The operand is owned here for all one-operand nodes, so casts and parentheses need no delete
    // of their own.
    delete pOperand;
}

bool CUnaryBaseExpr::MayReferenceSymbol(CSymbol* pSymbol) {
    return pOperand && pOperand->MayReferenceSymbol(pSymbol);
}
bool CUnaryBaseExpr::MayAliasExpression(CExpression* pExpr) {
    return pOperand && pOperand->MayAliasExpression(pExpr);
}

bool CUnaryExpr::IsConstant() {
    switch (nOperator) {
    // The operand of sizeof is not evaluated, so it need not be constant, or even be present, for
    // this answer.
    case tokSizeof:
        return true;
    case tokPlus:
    case tokMinus:
    case tokIncrement:
    case tokDecrement:
    case tokNot:
    case tokTilde:
        return pOperand && pOperand->IsConstant();
    // Taking an address asks whether the operand's place is fixed, not its value: a variable may
    // change while its address stays constant.
    case tokAmpersand:
        return pOperand && pOperand->HasConstantAddress();
    default:
        return false;
    }
}

int CUnaryExpr::GetOrderRank(CExpression* /*pTarget*/) {
    switch (nOperator) {
    case tokPlus:
    case tokMinus:
        return 6;
    case tokNot:
    case tokTilde:
        return 9;
    default:
        return 5;
    }
}

// Negation swaps strict and inclusive: !(a < b) means a >= b, so kind 1 becomes 2 and 2 becomes 1.
// An operand of kind 0 also gives 1.
int CUnaryExpr::GetComparisonKind() {
    if (nOperator != tokNot)
        return 0;
    const int nKind = pOperand ? pOperand->GetComparisonKind() : 0;
    return nKind == 1 ? 2 : 1;
}

// Naming a variable inside sizeof does not read it, so the search stops there; the alias test
// below follows the same rule.
bool CUnaryExpr::MayReferenceSymbol(CSymbol* pSymbol) {
    return nOperator != tokSizeof && CUnaryBaseExpr::MayReferenceSymbol(pSymbol);
}

bool CUnaryExpr::MayAliasExpression(CExpression* pExpr) {
    return nOperator != tokSizeof && CUnaryBaseExpr::MayAliasExpression(pExpr);
}

std::string CUnaryExpr::GetText() {
    if (nOperator == tokSizeof)
        return GetTokenName(nOperator) + "(" + TextOf(pOperand) + ")";
    return "(" + GetTokenName(nOperator) + TextOf(pOperand) + ")";
}

CCastExpr::CCastExpr(const CDeclarationType& declaration, CExpression* pOperandIn)
    : CUnaryBaseExpr(pOperandIn) {
    declType = CDeclarationType();
    declType.type = g_typeVoid;
    declType = declaration;
    // A pointer kind given by the declaration replaces the indirection held in the type; zero
    // leaves the type's own value in place.
    if (declType.nPointerKind != 0)
        declType.type.nIndirection = declType.nPointerKind;
    // A typedef named only in a cast still gets its reference recorded and is marked as read.
    if (declType.type.pTypedef) {
        declType.type.pTypedef->AddReference(pos);
        declType.type.pTypedef->bRead = 1;
    }
}

bool CCastExpr::IsConstant() {
    return pOperand && pOperand->IsConstant();
}
// The target type is not consulted: a cast around a boolean operand still answers as boolean.
bool CCastExpr::IsBooleanValue() {
    return pOperand && pOperand->IsBooleanValue();
}
// A cast can add read-only but cannot remove it: a read-only operand stays so under a cast to a
// type that is not const.
bool CCastExpr::IsReadOnly() {
    return declType.bConst || (pOperand && pOperand->IsReadOnly());
}
CVariableSymbol* CCastExpr::GetSymbol() {
    return pOperand ? pOperand->GetSymbol() : nullptr;
}

// The name comes from the base type alone, so a pointer cast prints like a cast to the plain type.
// A structure or typedef without a symbol leaves the name empty.
std::string CCastExpr::GetText() {
    const CTypeDescriptor& type = declType.type;
    std::string strType;
    switch (type.nBaseType) {
    case btVoid:
        strType = "void";
        break;
    case btNumeric:
        strType = GetDataTypeName(type.nDataType);
        break;
    case btBool:
        strType = "bool";
        break;
    case btString:
        strType = "string";
        break;
    case btBaseTypedef:
    case btStruct:
    case btTypedef:
        if (type.pTypedef)
            strType = type.pTypedef->GetName();
        break;
    default:
        break;
    }
    // One opening and two closing parentheses, as the listings have always shown it.
    return "(" + strType + ") " + TextOf(pOperand) + ")";
}

// Without an operand the caller's descriptor is left as it was, so the caller should pass one that
// is already initialised.
void CParenExpr::GetResultType(CTypeDescriptor& type) {
    if (pOperand)
        pOperand->GetResultType(type);
}

bool CParenExpr::IsTrueWhenSymbolHolds(CSymbol* pSymbol, const COperand& value, CExpression* pTarget) {
    return pOperand && pOperand->IsTrueWhenSymbolHolds(pSymbol, value, pTarget);
}

void CParenExpr::Evaluate(COperand& opResult, CTypeDescriptor& type) {
    if (pOperand)
        pOperand->Evaluate(opResult, type);
}

// Empty parentheses pass this check, and the statement-level flag goes through unchanged, so the
// operand is judged as if the parentheses were absent.
bool CParenExpr::CheckSemantics(bool bStatementLevel) {
    return !pOperand || pOperand->CheckSemantics(bStatementLevel);
}

std::string CParenExpr::GetText() {
    return "(" + TextOf(pOperand) + ")";
}

// ---- constants ---------------------------------------------------------------------------------

CNumericConstExpr::CNumericConstExpr(int32_t nValue, const CTypeDescriptor& typeIn,
                                     const std::string& strTextIn)
    : strText(strTextIn), type(typeIn) {
    // For example, nValue 0x3F800000 with type dtFloat becomes 1.0, not 1065353216.0. Copying the
    // bytes with memcpy reads the bits without breaking the aliasing rules.
    if (type.nDataType == dtFloat) {
        // The value's bits are the float: a bit pattern, not a conversion.
        uint32_t nBits = static_cast<uint32_t>(nValue);
        static_assert(sizeof(nBits) == sizeof(fFloatValue));
        std::memcpy(&fFloatValue, &nBits, sizeof(fFloatValue));
        nIntegerValue = 0;
        return;
    }
    nIntegerValue = nValue;
    // The type is only ever widened to fit the value: 200 given as dtByte becomes dtShort, 40000
    // given as dtByte ends as dtLong, and 5 given as dtLong stays dtLong.
    if (type.nDataType == dtByte && (nValue < -128 || nValue > 127))
        type.nDataType = dtShort;
    if ((type.nDataType == dtByte || type.nDataType == dtShort) && (nValue < -32768 || nValue > 32767))
        type.nDataType = dtLong;
}

CNumericConstExpr::CNumericConstExpr(float fValue, const CTypeDescriptor& typeIn,
                                     const std::string& strTextIn)
    : fFloatValue(fValue), strText(strTextIn), type(typeIn) {}

// An integer 0 counts as boolean whatever its type; another integer, such as 1, does so only when
// its base type is btBool.
bool CNumericConstExpr::IsBooleanValue() {
    return nIntegerValue == 0 || type.nBaseType == btBool;
}

bool CNumericConstExpr::IsSameAs(CExpression* pOther) {
    // A missing expression is treated as equal to the constant 0.
    if (!pOther)
        return nIntegerValue == 0;
    if (!pOther->IsConstant())
        return false;
    // Both sides are evaluated and their operands compared, so the other side may be any constant
    // expression, not just a literal. The two type descriptors are only scratch space.
    COperand opOwn, opOther;
    CTypeDescriptor typeOwn, typeOther;
    Evaluate(opOwn, typeOwn);
    pOther->Evaluate(opOther, typeOther);
    return opOwn.IsSameAs(opOther);
}

std::string CNumericConstExpr::GetText() {
    // The spelling given at construction wins over the value, so a constant written in another
    // form is printed as it was written.
    if (!strText.empty())
        return strText;
    if (type.nDataType == dtFloat) {
        std::string strValue;
        FormatFloatValue(fFloatValue, strValue);
        return strValue;
    }
    return std::to_string(nIntegerValue);
}

CStringConstExpr::CStringConstExpr(const CSourcePosition& position, const std::string& strTextIn,
                                   const CTypeDescriptor& typeIn)
    : strText(strTextIn), type(typeIn) {
    pos = position;
    // The operand is named by the quoted text but carries the bare text as its string value. Its
    // scope is the one current at construction, so the moment when the node is built matters.
    opValue.SetOperand(TheCompilation().pCurrentScope, true, srcConstantPool, 0, dtString, scNamed, -1, -1,
                       ("\"" + strText + "\"").c_str());
    opValue.SetStringText(strText);
}

bool CStringConstExpr::IsSameAs(CExpression* pOther) {
    // A missing expression matches an empty string, as it matches 0 for numbers.
    if (!pOther)
        return strText.empty();
    // The tests run in this order so that GetStringValue is asked only of a constant string
    // expression.
    return pOther->GetResultDataType() == dtString && pOther->IsConstant() &&
           pOther->GetStringValue() == strText;
}

std::string CStringConstExpr::GetText() {
    return "\"" + strText + "\"";
}

// ---- member access -----------------------------------------------------------------------------

CMemberAccessExpr::~CMemberAccessExpr() {
    delete pStructSide;
    delete pMemberSide;
}

bool CMemberAccessExpr::IsBooleanValue() {
    return pMemberSide && pMemberSide->IsBooleanValue();
}

// Both sides must be simple: a call on the structure side, for instance, would have to be
// evaluated before the member could be reached.
bool CMemberAccessExpr::IsSimpleOperand() {
    return pStructSide && pMemberSide && pStructSide->IsSimpleOperand() && pMemberSide->IsSimpleOperand();
}

int CMemberAccessExpr::GetOrderRank(CExpression* pTarget) {
    return pMemberSide ? pMemberSide->GetOrderRank(pTarget) : 2;
}

void CMemberAccessExpr::GetResultType(CTypeDescriptor& type) {
    if (pMemberSide)
        pMemberSide->GetResultType(type);
}

// One read-only side is enough, so a writable member of a read-only structure cannot be written
// either.
bool CMemberAccessExpr::IsReadOnly() {
    return (pStructSide && pStructSide->IsReadOnly()) || (pMemberSide && pMemberSide->IsReadOnly());
}

// The member's place is found from the structure's, so both must be fixed for the whole address to
// be constant.
bool CMemberAccessExpr::HasConstantAddress() {
    return pStructSide && pMemberSide && pStructSide->HasConstantAddress() &&
           pMemberSide->HasConstantAddress();
}

bool CMemberAccessExpr::IsSameAs(CExpression* pOther) {
    if (!pOther || !pOther->GetMemberExpression())
        return false;
    auto* pAccess = ExpressionAs<CMemberAccessExpr>(pOther);
    if (!pAccess || !pStructSide || !pMemberSide)
        return false;
    // Both sides must match and the access form as well, so two accesses with equal sides but
    // different operators are not the same.
    return pStructSide->IsSameAs(pAccess->pStructSide) && pMemberSide->IsSameAs(pAccess->pMemberSide) &&
           IsDotAccess() == pAccess->IsDotAccess();
}

bool CMemberAccessExpr::MayReferenceSymbol(CSymbol* pSymbol) {
    return (pStructSide && pStructSide->MayReferenceSymbol(pSymbol)) ||
           (pMemberSide && pMemberSide->MayReferenceSymbol(pSymbol));
}

bool CMemberAccessExpr::MayAliasExpression(CExpression* pExpr) {
    return (pStructSide && pStructSide->MayAliasExpression(pExpr)) ||
           (pMemberSide && pMemberSide->MayAliasExpression(pExpr));
}

std::string CMemberAccessExpr::GetText() {
    return TextOf(pStructSide) + GetTokenName(nOperator) + TextOf(pMemberSide);
}

// This is the member side's symbol; a caller that needs the structure itself must ask pStructSide.
CVariableSymbol* CMemberAccessExpr::GetSymbol() {
    return pMemberSide ? pMemberSide->GetSymbol() : nullptr;
}

// ---- calls -------------------------------------------------------------------------------------

CCallArgument::~CCallArgument() {
    delete pExpression;
    // The rest of the list is freed in a loop, not by nested destructors, so a long argument list
    // does not deepen the stack. Each node is unlinked before its delete; otherwise its destructor
    // would free the nodes after it and pNext would dangle.
    CCallArgument* pRest = pNextArgument;
    pNextArgument = nullptr;
    while (pRest) {
        CCallArgument* pNext = pRest->pNextArgument;
        pRest->pNextArgument = nullptr;
        delete pRest;
        pRest = pNext;
    }
}

CProcedureCallExpr::~CProcedureCallExpr() {
    // Deleting the first argument frees the whole list. The procedure symbol is not deleted, as
    // the call only refers to it.
    delete pFirstArgument;
}

CCallArgument* CProcedureCallExpr::AddArgument(CExpression* pExpr) {
    auto* pArgument = new CCallArgument(pExpr);
    if (!pFirstArgument) {
        pFirstArgument = pArgument;
        return pArgument;
    }
    // Appending at the end keeps the arguments in the order they were added. The new argument owns
    // pExpr, and the call owns the argument; the returned pointer is only for reference.
    CCallArgument* pLast = pFirstArgument;
    while (pLast->pNextArgument)
        pLast = pLast->pNextArgument;
    pLast->pNextArgument = pArgument;
    return pArgument;
}

int CProcedureCallExpr::GetArgumentCount() const {
    int nCount = 0;
    for (CCallArgument* p = pFirstArgument; p; p = p->pNextArgument)
        ++nCount;
    return nCount;
}

// The result is 1 or 2 only for an intrinsic procedure called with at least one argument; any
// other nBuiltInArgument value is reported as 0.
int CProcedureCallExpr::GetParameterFunction() const {
    if (!pProcedure || pProcedure->nProcedureKind != procIntrinsic || !pFirstArgument)
        return 0;
    return (pProcedure->nBuiltInArgument == 1 || pProcedure->nBuiltInArgument == 2)
               ? pProcedure->nBuiltInArgument
               : 0;
}

void CProcedureCallExpr::GetResultType(CTypeDescriptor& type) {
    if (pProcedure)
        pProcedure->GetType(type);
}

std::string CProcedureCallExpr::GetText() {
    // Only the name is printed, so calls that differ just in their arguments have the same text,
    // which therefore cannot serve to compare them.
    return pProcedure ? pProcedure->GetName() : std::string();
}

// ---- side effects ------------------------------------------------------------------------------

bool HasSideEffects(CExpression* pExpr) {
    if (!pExpr)
        return false;
    // Any call counts, whatever the procedure does, since its body is not looked at here.
    if (pExpr->IsProcedureCall())
        return true;
    // The conditional must be tested before COperatorExpr, its base: that branch would match it
    // too, but would search only the arms and miss the condition.
    if (auto* pConditional = ExpressionAs<CConditionalExpr>(pExpr))
        return HasSideEffects(pConditional->pCondition) || HasSideEffects(pConditional->pLeft) ||
               HasSideEffects(pConditional->pRight);
    if (auto* pOperator = ExpressionAs<COperatorExpr>(pExpr)) {
        const int nOperator = pOperator->nOperator;
        // These two operators are named outright, so they count as stores whatever flag the
        // operator table gives them.
        if (IsAssignmentOperator(nOperator) || nOperator == tokModAssign || nOperator == tokXorAssign)
            return true;
        return HasSideEffects(pOperator->pLeft) || HasSideEffects(pOperator->pRight);
    }
    if (auto* pUnary = ExpressionAs<CUnaryExpr>(pExpr)) {
        // sizeof(n++) changes nothing, because its operand is not evaluated; this test must come
        // before the operand is searched.
        if (pUnary->nOperator == tokSizeof)
            return false;
        if (pUnary->nOperator == tokIncrement || pUnary->nOperator == tokDecrement)
            return true;
        return HasSideEffects(pUnary->pOperand);
    }
    // Casts and parentheses reach this branch and have no effect of their own, so only their
    // operand matters.
    if (auto* pOne = ExpressionAs<CUnaryBaseExpr>(pExpr))
        return HasSideEffects(pOne->pOperand);
    if (auto* pAccess = ExpressionAs<CMemberAccessExpr>(pExpr))
        return HasSideEffects(pAccess->pStructSide) || HasSideEffects(pAccess->pMemberSide);
    // Reading a variable has no effect, but its index expressions may: a[i++] counts because of
    // i++. Unused index slots are null and answer no.
    if (auto* pReference = ExpressionAs<CVariableRefExpr>(pExpr))
        return HasSideEffects(pReference->pIndices[0]) || HasSideEffects(pReference->pIndices[1]);
    return false;
}
