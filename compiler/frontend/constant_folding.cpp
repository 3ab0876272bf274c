// Constant evaluation and folding. Reads an expression tree that has been checked; produces the
// compile-time value of constant expressions (an operand with its type) and a simpler tree:
// commutative chains put in a standard order, constant subtrees folded into constant nodes, a
// few comparisons rewritten. Integer arithmetic is 32-bit two's complement and never undefined:
// overflow wraps, INT_MIN / -1 gives INT_MIN and INT_MIN % -1 gives 0, a division by a constant 0
// or a shift count outside 0..31 is an Error and gives 0. An operand that does something besides
// giving its value (a call, an assignment, ++ or --) is never folded away.
#include "compiler/frontend/compile_interfaces.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/expressions.h"
#include "compiler/frontend/symbols.h"
#include "compiler/frontend/token.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace {

// Simplification steps give up after this many rounds at one node; every step makes the tree
// smaller or settles, so the limit only guards against a fault.
constexpr int kMaxSimplifyRounds = 10000;
constexpr int kMaxStandardizeIterations = 500;

int32_t Wrap(uint32_t nValue) {
    return static_cast<int32_t>(nValue);
}
int32_t Negate(int32_t nValue) {
    return Wrap(0u - static_cast<uint32_t>(nValue));
}

// Toward zero, saturating where the value does not fit, 0 for NaN.
int32_t TruncateTowardZero(float fValue) {
    if (std::isnan(fValue))
        return 0;
    if (fValue >= 2147483648.0f)
        return INT32_MAX;
    if (fValue <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(fValue);
}

bool IsZeroConstant(CExpression* pExpr) {
    return pExpr && pExpr->IsConstant() && pExpr->GetIntegerValue() == 0;
}

bool IsFoldedOperator(int nOperator) {
    return OperatorHasFlag(nOperator, opfFolds);
}

// The operators whose chains are re-associated and whose constants are gathered.
bool IsAssociativeOperator(int nOperator) {
    return OperatorHasFlag(nOperator, opfAssociative);
}

bool CompareValues(int nOperator, int nCompare) {
    switch (nOperator) {
    case tokEqual:
        return nCompare == 0;
    case tokNotEqual:
        return nCompare != 0;
    case tokGreater:
        return nCompare > 0;
    case tokLess:
        return nCompare < 0;
    case tokGreaterEqual:
        return nCompare >= 0;
    default: // tokLessEqual
        return nCompare <= 0;
    }
}

template <typename T> int Compare3(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

void SetBool(COperand& opResult, CTypeDescriptor& type, bool bValue) {
    type = GetBoolType();
    opResult.SetIntegerConstant(bValue ? 1 : 0, type.nDataType, nullptr);
}

bool IsString(CExpression* pExpr) {
    return pExpr && pExpr->GetResultDataType() == dtString;
}

// A new constant for a folded value, standing where the node stood.
CNumericConstExpr* MakeFoldedConstant(const CSyntaxObject* pAt, const COperand& op,
                                      const CTypeDescriptor& type) {
    CNumericConstExpr* pConstant = type.nDataType == dtFloat ? new CNumericConstExpr(op.GetFloatValue(), type)
                                                             : new CNumericConstExpr(op.GetValue(), type);
    pConstant->pos = pAt->pos;
    return pConstant;
}

CNumericConstExpr* MakeIntegerConstant(const CSyntaxObject* pAt, int32_t nValue,
                                       const CTypeDescriptor& type) {
    auto* pConstant = new CNumericConstExpr(nValue, type);
    pConstant->pos = pAt->pos;
    return pConstant;
}

int ResultDataType(CExpression* pExpr) {
    CTypeDescriptor type;
    pExpr->GetResultType(type);
    return type.nDataType;
}

// A long or a float operation keeps its width when a constant 0 drops out of it: the side left
// must be of its type. "(40000 & 15) + 1" is a long 1; the short 1 made the sum around it a short.
bool MayStandFor(CExpression* pNode, CExpression* pSide) {
    const int nNode = ResultDataType(pNode);
    return (nNode != dtLong && nNode != dtFloat) || ResultDataType(pSide) == nNode;
}

// Whether a sum or product of A, B and R computes at one width however it is bracketed: "L + s + s"
// of a long L adds each short as a long, and regrouped as "L + (s + s)" the shorts' own sum
// overflowed. A bitwise chain gives the same bits at either width.
bool RegroupsAtOneWidth(int nOperator, CExpression* pA, CExpression* pB, CExpression* pR) {
    if (OperatorClassOf(nOperator) != opArithmetic)
        return true;
    const auto width = [](CExpression* p) {
        const int n = ResultDataType(p);
        return n == dtByte ? dtShort : n;
    };
    const int a = width(pA);
    const int b = width(pB);
    const int r = width(pR);
    for (int n : {a, b, r})
        if (n < dtShort || n > dtFloat)
            return true;
    // Two constants regrouped together fold at once, to a long where their value leaves a short's
    // range: "s + 30000 + 30000" is a short sum of shorts, and 60000 would make it long.
    int nInner = std::max(b, r);
    if (pB->IsConstant() && pR->IsConstant()) {
        COperand opB, opR, opFolded;
        CTypeDescriptor typeB, typeR, typeFolded;
        pB->Evaluate(opB, typeB);
        pR->Evaluate(opR, typeR);
        FoldBinaryConstants(pB, opB, nOperator, opR, opFolded, typeFolded);
        int nFolded = typeFolded.nDataType == dtByte ? int(dtShort) : typeFolded.nDataType;
        if (nFolded == dtShort && (opFolded.GetValue() < -32768 || opFolded.GetValue() > 32767))
            nFolded = dtLong;
        nInner = std::max(nInner, nFolded);
    }
    const int nWhole = std::max({a, b, r});
    return std::max(a, b) == nWhole && nInner == nWhole;
}

// The 0 a product or quotient becomes, of the operation's type: a long 0 times a short is a long.
CNumericConstExpr* MakeZeroOfType(CExpression* pNode) {
    const int nNode = ResultDataType(pNode);
    if (nNode == dtFloat) {
        auto* pConstant = new CNumericConstExpr(0.0f, g_typeFloat);
        pConstant->pos = pNode->pos;
        return pConstant;
    }
    return MakeIntegerConstant(pNode, 0, nNode == dtLong ? g_typeLong : g_typeInt);
}

} // namespace

const CTypeDescriptor& GetTypeForDataType(int nDataType) {
    static const CTypeDescriptor table[] = {g_typeNumericByte, g_typeInt, g_typeLong, g_typeFloat,
                                            g_typeString};
    if (nDataType >= dtByte && nDataType <= dtString)
        return table[nDataType];
    return table[dtShort];
}

// ---- folding two constants ---------------------------------------------------------------------

namespace {

// Strings compare by their texts and join with "+"; any other operator gives 0.
void FoldStringConstants(const COperand& left, int nOperator, const COperand& right, COperand& opResult,
                         CTypeDescriptor& type) {
    const std::string strLeft = left.GetStringValue();
    const std::string strRight = right.GetStringValue();
    if (IsComparisonOperator(nOperator))
        SetBool(opResult, type, CompareValues(nOperator, strLeft.compare(strRight)));
    else if (nOperator == tokPlus)
        opResult.SetPooledString(-1, strLeft + strRight);
    else
        opResult.SetIntegerConstant(0, dtShort, nullptr);
}

// Either side a float: the other side is taken as a float too. The integer-only operators give 0.
void FoldFloatConstants(const COperand& left, int nOperator, const COperand& right, COperand& opResult,
                        CTypeDescriptor& type) {
    const float a = left.GetDataType() == dtFloat ? left.GetFloatValue() : float(left.GetValue());
    const float b = right.GetDataType() == dtFloat ? right.GetFloatValue() : float(right.GetValue());
    switch (nOperator) {
    case tokPlus:
    case tokMinus:
    case tokStar:
    case tokSlash: {
        // A float division by zero is not checked: it gives an infinity or NaN as the robot would.
        const float r = nOperator == tokPlus    ? a + b
                        : nOperator == tokMinus ? a - b
                        : nOperator == tokStar  ? a * b
                                                : a / b;
        opResult.SetFloatConstant(r, nullptr);
        type = g_typeFloat;
        return;
    }
    case tokEqual:
        SetBool(opResult, type, a == b);
        return;
    case tokNotEqual:
        SetBool(opResult, type, a != b);
        return;
    case tokGreater:
        SetBool(opResult, type, a > b);
        return;
    case tokLess:
        SetBool(opResult, type, a < b);
        return;
    case tokGreaterEqual:
        SetBool(opResult, type, a >= b);
        return;
    case tokLessEqual:
        SetBool(opResult, type, a <= b);
        return;
    case tokLogicalAnd:
        SetBool(opResult, type, a != 0.0f && b != 0.0f);
        return;
    case tokLogicalOr:
        SetBool(opResult, type, a != 0.0f || b != 0.0f);
        return;
    case tokPercent:
    case tokShiftLeft:
    case tokShiftRight:
    case tokAmpersand:
    case tokBar:
    case tokNot:
    case tokTilde:
    case tokCaret:
        opResult.SetIntegerConstant(0, dtShort, nullptr);
        return;
    default:
        return;
    }
}

// The value of an arithmetic or bitwise operator on two integers, in 32-bit two's complement;
// false for an operator that is none of these.
bool IntegerArithmetic(CSyntaxNode* pNode, int32_t a, int nOperator, int32_t b, int32_t& nValue) {
    const uint32_t ua = static_cast<uint32_t>(a);
    const uint32_t ub = static_cast<uint32_t>(b);
    switch (nOperator) {
    case tokPlus:
        nValue = Wrap(ua + ub);
        return true;
    case tokMinus:
        nValue = Wrap(ua - ub);
        return true;
    case tokStar:
        nValue = Wrap(ua * ub);
        return true;
    case tokAmpersand:
        nValue = a & b;
        return true;
    case tokBar:
        nValue = a | b;
        return true;
    case tokCaret:
        nValue = a ^ b;
        return true;
    case tokSlash:
    case tokPercent:
        if (b == 0) {
            ReportAtNode(pNode, sevError, "Constant expression division by zero", std::string());
            nValue = 0;
        } else if (a == INT32_MIN && b == -1) {
            nValue = nOperator == tokSlash ? INT32_MIN : 0; // the quotient wraps, the remainder is 0
        } else {
            nValue = nOperator == tokSlash ? a / b : a % b;
        }
        return true;
    case tokShiftLeft:
    case tokShiftRight:
        if (b < 0 || b > 31) {
            ReportAtNode(pNode, sevError, "Shift value is out of range 0..31", std::string());
            nValue = 0;
        } else {
            nValue = nOperator == tokShiftLeft ? Wrap(ua << b) : (a >> b);
        }
        return true;
    case tokTilde:
        nValue = ~a;
        return true;
    default:
        return false;
    }
}

void FoldIntegerConstants(CSyntaxNode* pNode, const COperand& left, int nOperator, const COperand& right,
                          COperand& opResult, CTypeDescriptor& type) {
    const int32_t a = left.GetValue();
    const int32_t b = right.GetValue();
    switch (nOperator) {
    case tokEqual:
    case tokNotEqual:
    case tokGreater:
    case tokLess:
    case tokGreaterEqual:
    case tokLessEqual:
        SetBool(opResult, type, CompareValues(nOperator, Compare3(a, b)));
        return;
    case tokLogicalAnd:
        SetBool(opResult, type, a != 0 && b != 0);
        return;
    case tokLogicalOr:
        SetBool(opResult, type, a != 0 || b != 0);
        return;
    case tokNot:
        SetBool(opResult, type, a == 0);
        return;
    default:
        break;
    }
    int32_t nValue = 0;
    if (!IntegerArithmetic(pNode, a, nOperator, b, nValue))
        return;
    const int nLeftType = left.GetDataType();
    const int nRightType = right.GetDataType();
    const auto isSmall = [](int n) { return n == dtByte || n == dtShort; };
    const auto isInteger = [](int n) { return n == dtByte || n == dtShort || n == dtLong; };
    if (isSmall(nLeftType) && isSmall(nRightType)) {
        opResult.SetIntegerConstant(nValue, dtShort, nullptr); // a value past a short widens to long
        type = g_typeInt;
    } else if (isInteger(nLeftType) && isInteger(nRightType)) {
        opResult.SetIntegerConstant(nValue, dtLong, nullptr);
        type = g_typeLong;
    } else {
        // An operand without a value of its own (its evaluation left it cleared).
        opResult.SetIntegerConstant(nValue, dtFloat, nullptr);
        type = g_typeFloat;
    }
}

} // namespace

void FoldBinaryConstants(CSyntaxNode* pNode, const COperand& left, int nOperator, const COperand& right,
                         COperand& opResult, CTypeDescriptor& type) {
    opResult.Clear();
    type = g_typeInt;
    if (left.GetDataType() == dtString || right.GetDataType() == dtString)
        FoldStringConstants(left, nOperator, right, opResult, type);
    else if (left.GetDataType() == dtFloat || right.GetDataType() == dtFloat)
        FoldFloatConstants(left, nOperator, right, opResult, type);
    else
        FoldIntegerConstants(pNode, left, nOperator, right, opResult, type);
}

void CBinaryExpr::EvaluateOperands(CExpression* pLeftIn, CExpression* pRightIn, COperand& opResult,
                                   CTypeDescriptor& type) {
    COperand opLeft, opRight;
    CTypeDescriptor typeLeft, typeRight;
    if (pLeftIn)
        pLeftIn->Evaluate(opLeft, typeLeft);
    if (pRightIn)
        pRightIn->Evaluate(opRight, typeRight);
    FoldBinaryConstants(this, opLeft, nOperator, opRight, opResult, type);
}

// ---- Evaluate ----------------------------------------------------------------------------------

void CNumericConstExpr::Evaluate(COperand& opResult, CTypeDescriptor& typeOut) {
    typeOut = type;
    if (type.nDataType == dtFloat)
        opResult.SetFloatConstant(fFloatValue, strText.c_str());
    else
        opResult.SetIntegerConstant(nIntegerValue, type.nDataType, strText.c_str());
}

// A string constant always enters code generation not yet placed in the pool.
void CStringConstExpr::Evaluate(COperand& opResult, CTypeDescriptor& typeOut) {
    opValue.SetPooledString(-1, strText);
    typeOut = type;
    opResult.CopyFrom(opValue);
}

void CVariableRefExpr::Evaluate(COperand& opResult, CTypeDescriptor& type) {
    if (!pSymbol || !pSymbol->IsConstant()) {
        ReportAtNode(this, sevError, "expression '%s' is not constant",
                     pSymbol ? pSymbol->GetName() : GetText());
        return;
    }
    if (pSymbol->IsProcedure())
        opResult.SetIntegerConstant(pSymbol->GetConstantValue(), dtShort, pSymbol->GetName().c_str());
    else
        opResult.CopyFrom(pSymbol->opValue);
    pSymbol->GetType(type);
}

void CMemberAccessExpr::Evaluate(COperand& opResult, CTypeDescriptor& type) {
    if (pMemberSide)
        pMemberSide->Evaluate(opResult, type);
}

void CConditionalExpr::Evaluate(COperand& opResult, CTypeDescriptor& type) {
    if (!pCondition)
        return;
    CExpression* pSelected = pCondition->GetIntegerValue() != 0 ? pLeft : pRight;
    if (!pSelected)
        return;
    pSelected->Evaluate(opResult, type);
    // The value has the conditional's type whichever arm gives it: "(1 ? 2 : 40000) + 5" is a
    // long 7, and as the short 7 it made the sum around it a short.
    const int nValueType = opResult.GetDataType();
    if (nValueType < dtByte || nValueType > dtLong)
        return;
    const int nWhole = ResultDataType(this);
    if (nWhole == dtLong && nValueType != dtLong) {
        opResult.ForceDataType(dtLong, true);
        type = g_typeLong;
    } else if (nWhole == dtFloat) {
        opResult.SetFloatConstant(float(opResult.GetValue()), nullptr);
        type = g_typeFloat;
    }
}

void CBinaryExpr::Evaluate(COperand& opResult, CTypeDescriptor& type) {
    if (nOperator == tokAssign) {
        if (pRight)
            pRight->Evaluate(opResult, type);
        return;
    }
    if (nOperator == tokStar && (IsZeroConstant(pLeft) || IsZeroConstant(pRight))) {
        const int nDataType = ResultDataType(this);
        if (nDataType == dtFloat) {
            opResult.SetFloatConstant(0.0f, nullptr);
            type = g_typeFloat;
        } else {
            type = nDataType == dtLong ? g_typeLong : g_typeInt;
            opResult.SetIntegerConstant(0, type.nDataType, nullptr);
        }
        return;
    }
    if (IsAssignmentOperator(nOperator)) {
        opResult.Clear();
        type = g_typeVoid;
        return;
    }
    EvaluateOperands(pLeft, pRight, opResult, type);
}

void CUnaryExpr::Evaluate(COperand& opResult, CTypeDescriptor& type) {
    const std::string strOperand = pOperand ? pOperand->GetText() : std::string();
    type = g_typeInt;
    COperand opValue;
    CTypeDescriptor typeValue;
    switch (nOperator) {
    case tokSizeof:
        opResult.SetIntegerConstant(pOperand ? pOperand->GetSizeof() : 0, dtShort,
                                    ("sizeof(" + strOperand + ")").c_str());
        return;
    case tokAmpersand:
        opResult.SetIntegerConstant(pOperand ? pOperand->GetConstantAddress() : 0, dtShort,
                                    ("&(" + strOperand + ")").c_str());
        return;
    default:
        break;
    }
    if (!pOperand) {
        opResult.Clear();
        return;
    }
    pOperand->Evaluate(opValue, typeValue);
    const int nDataType = opValue.GetDataType();
    const bool bFloat = nDataType == dtFloat;
    const float f = opValue.GetFloatValue();
    const int32_t v = opValue.GetValue();
    switch (nOperator) {
    case tokMinus: {
        const std::string strComment = "-" + strOperand;
        if (bFloat)
            opResult.SetFloatConstant(-f, strComment.c_str());
        else
            opResult.SetIntegerConstant(Negate(v), nDataType, strComment.c_str());
        type = GetTypeForDataType(nDataType);
        return;
    }
    case tokIncrement:
    case tokDecrement: {
        const bool bIncrement = nOperator == tokIncrement;
        const std::string strComment =
            bPostfix ? strOperand + (bIncrement ? "++" : "--") : (bIncrement ? "++" : "--") + strOperand;
        if (bFloat) {
            const float r = bPostfix ? f : (bIncrement ? f + 1.0f : f - 1.0f);
            opResult.SetFloatConstant(r, strComment.c_str());
        } else {
            const uint32_t u = static_cast<uint32_t>(v);
            const int32_t r = bPostfix ? v : Wrap(bIncrement ? u + 1u : u - 1u);
            opResult.SetIntegerConstant(r, nDataType, strComment.c_str());
        }
        return;
    }
    case tokNot:
        opResult.SetIntegerConstant((bFloat ? f == 0.0f : v == 0) ? 1 : 0, dtShort,
                                    ("!(" + strOperand + ")").c_str());
        return;
    case tokTilde:
        // The complement of a long is a long, whatever its value: "~(40000 - 40001)" is a long 0.
        type = nDataType == dtLong ? g_typeLong : g_typeInt;
        opResult.SetIntegerConstant(~v, type.nDataType, ("~(" + strOperand + ")").c_str());
        return;
    default:
        opResult.Clear(); // unary + among them
        return;
    }
}

bool CCastExpr::MakesUnsigned() const {
    const auto* pAlias = dynamic_cast<const CVariableSymbol*>(declType.type.pTypedef);
    return declType.bUnsigned || (pAlias && !pAlias->IsSigned());
}

int32_t CCastExpr::CastValue(int32_t nValue) const {
    // A pointer keeps its address whatever it points at.
    if (declType.type.nIndirection != indNone)
        return nValue;
    switch (declType.type.nDataType) {
    case dtShort:
        return static_cast<int16_t>(nValue);
    case dtByte:
        return MakesUnsigned() ? static_cast<int32_t>(static_cast<uint8_t>(nValue))
                               : static_cast<int8_t>(nValue);
    default:
        return nValue;
    }
}

void CCastExpr::Evaluate(COperand& opResult, CTypeDescriptor& type) {
    if (!pOperand)
        return;
    pOperand->Evaluate(opResult, type);
    const CTypeDescriptor& target = declType.type;
    type = target;
    const bool bFloat = opResult.GetDataType() == dtFloat;
    const int nTarget = target.nDataType;
    if (target.nBaseType == btString || nTarget == dtString)
        return;
    if (nTarget == dtFloat) {
        if (!bFloat)
            opResult.SetFloatConstant(float(opResult.GetValue()), nullptr);
    } else if (nTarget >= dtByte && nTarget <= dtLong) {
        // The constant takes the type's width, as the cast of a variable does: "(short) 100000" is
        // -31072 in what is folded with it, not only where it is stored.
        const int32_t nValue =
            CastValue(bFloat ? TruncateTowardZero(opResult.GetFloatValue()) : opResult.GetValue());
        opResult.SetIntegerConstant(nValue, nTarget, nullptr);
    }
    if (!bFloat && target.pTypedef)
        opResult.SetComment("");
}

void CProcedureCallExpr::Evaluate(COperand& opResult, CTypeDescriptor& type) {
    opResult.Clear();
    type = g_typeInt;
    const int nFunction = GetParameterFunction();
    if (!nFunction)
        return;
    type = g_typeNumericByte;
    if (TheCompilation().nCompilePass != passEmitCode) {
        opResult.SetIntegerConstant(0, dtByte, "PassZeroValue");
        return;
    }
    COperand opArgument;
    if (pFirstArgument && pFirstArgument->pExpression)
        CodeGeneration().GenerateValue(*pFirstArgument->pExpression, opArgument);
    // parameterType (2) gives the argument's source type, parameterIndex (1) its value.
    const int32_t nValue = nFunction == 2 ? opArgument.GetSourceType() : opArgument.GetValue();
    opResult.SetIntegerConstant(nValue, dtByte, nullptr);
}

// ---- simplification ----------------------------------------------------------------------------

CExpression* SimplifyExpression(CExpression* pNode) {
    for (int nRound = 0; pNode && nRound < kMaxSimplifyRounds; ++nRound) {
        CExpression* pReplacement = pNode;
        if (!pNode->Simplify(pReplacement))
            break;
        if (pReplacement && pReplacement != pNode) {
            delete pNode;
            pNode = pReplacement;
        }
    }
    return pNode;
}

CExpression* SimplifyExpressionTree(CExpression* pNode) {
    if (!pNode)
        return nullptr;
    pNode->FinishStandardize();
    for (int nRound = 0; nRound < kMaxSimplifyRounds; ++nRound) {
        // A binary node's rewrite step is the finishing walk alone, and the walk that opens the
        // loop or closes each round has just been made: on the same tree it would change nothing.
        // (It could only if the standard order gave up on a chain, which takes more operators
        // than an expression may have.)
        bool bChanged = false;
        if (!pNode->Is<CBinaryExpr>()) {
            bChanged = pNode->RewriteStep(0);
            pNode->FinishStandardize();
        }
        CExpression* pResult = SimplifyExpression(pNode);
        if (pResult != pNode)
            bChanged = true;
        pNode = pResult;
        pNode->FinishStandardize();
        if (!bChanged)
            break;
    }
    return pNode;
}

bool CExpression::Simplify(CExpression*& pReplacement) {
    pReplacement = this;
    return false;
}

bool CExpression::RewriteStep(int /*nContext*/) {
    return false;
}

bool CProcedureCallExpr::Simplify(CExpression*& pReplacement) {
    pReplacement = nullptr;
    return false;
}

bool CUnaryBaseExpr::Simplify(CExpression*& pReplacement) {
    pReplacement = this;
    if (!pOperand)
        return false;
    CExpression* pSimplified = SimplifyExpression(pOperand);
    const bool bReplaced = pSimplified != pOperand;
    pOperand = pSimplified;
    return bReplaced;
}

bool CUnaryExpr::Simplify(CExpression*& pReplacement) {
    pReplacement = this;
    if (pOperand)
        pOperand = SimplifyExpression(pOperand);
    if (!pOperand || nOperator == tokSizeof || nOperator == tokAmpersand)
        return false;
    if (!pOperand->IsConstant()) {
        // !(a < b) is a >= b.
        if (nOperator == tokNot && pOperand->IsBinary() && IsComparisonOperator(pOperand->GetOperator())) {
            pOperand->SetOperator(NegateComparison(pOperand->GetOperator()));
            pReplacement = pOperand;
            pOperand = nullptr;
            return true;
        }
        return false;
    }
    COperand opValue;
    CTypeDescriptor typeValue;
    pOperand->Evaluate(opValue, typeValue);
    const int nDataType = opValue.GetDataType();
    if (nDataType >= dtByte && nDataType <= dtLong) {
        const int32_t v = opValue.GetValue();
        const uint32_t u = static_cast<uint32_t>(v);
        int32_t r = 0;
        switch (nOperator) {
        case tokPlus:
            r = v;
            break;
        case tokMinus:
            r = Negate(v);
            break;
        case tokIncrement:
            r = Wrap(u + 1u);
            break;
        case tokDecrement:
            r = Wrap(u - 1u);
            break;
        case tokNot:
            r = v == 0 ? 1 : 0;
            break;
        case tokTilde:
            r = ~v;
            break;
        default:
            return false;
        }
        // Of a long, the value is a long though it fits a short: "-(40000 - 39999)".
        pReplacement =
            MakeIntegerConstant(this, r, nDataType == dtLong && nOperator != tokNot ? g_typeLong : g_typeInt);
        return true;
    }
    if (nDataType == dtFloat) {
        const float f = opValue.GetFloatValue();
        float r = 0.0f;
        switch (nOperator) {
        case tokPlus:
            r = f;
            break;
        case tokMinus:
            r = -f;
            break;
        case tokIncrement:
            r = f + 1.0f;
            break;
        case tokDecrement:
            r = f - 1.0f;
            break;
        case tokNot:
            r = f == 0.0f ? 1.0f : 0.0f;
            break;
        default:
            return false; // ~ of a float is not folded
        }
        auto* pConstant = new CNumericConstExpr(r, g_typeFloat);
        pConstant->pos = pos;
        pReplacement = pConstant;
        return true;
    }
    return false;
}

bool CBinaryExpr::Simplify(CExpression*& pReplacement) {
    pReplacement = this;
    // 1. A true left side decides an || before the right side is looked at.
    if (pLeft)
        pLeft = SimplifyExpression(pLeft);
    if (nOperator == tokLogicalOr && pLeft && pLeft->IsConstant() && pLeft->GetIntegerValue() != 0) {
        pReplacement = MakeIntegerConstant(this, 1, g_typeInt);
        return true;
    }
    // 2. Nothing is simplified around a string.
    if (pRight)
        pRight = SimplifyExpression(pRight);
    if (!pLeft || !pRight || IsString(pLeft) || IsString(pRight))
        return false;
    // 3. and 4. A constant 0 on either side. Whether a side is constant is asked once: the
    // question walks an operator's whole operand tree, and nothing below changes before the rules
    // that ask it again.
    const bool bLeftConstant = pLeft->IsConstant();
    if (bLeftConstant && pLeft->GetIntegerValue() == 0) {
        if (nOperator == tokPlus && MayStandFor(this, pRight)) {
            pReplacement = pRight;
            ReleaseRight();
            return true;
        }
        if ((nOperator == tokStar || nOperator == tokSlash) && !HasSideEffects(pRight)) {
            pReplacement = MakeZeroOfType(this);
            return true;
        }
        if ((nOperator == tokShiftLeft || nOperator == tokShiftRight) && !HasSideEffects(pRight)) {
            // A shift has the width of what is shifted: a long 0 stays a long.
            pReplacement =
                MakeIntegerConstant(this, 0, ResultDataType(pLeft) == dtLong ? g_typeLong : g_typeInt);
            return true;
        }
    }
    const bool bRightConstant = pRight->IsConstant();
    if (bRightConstant && pRight->GetIntegerValue() == 0) {
        if ((nOperator == tokPlus || nOperator == tokMinus || nOperator == tokShiftLeft ||
             nOperator == tokShiftRight) &&
            MayStandFor(this, pLeft)) {
            pReplacement = pLeft;
            ReleaseLeft();
            return true;
        }
        if (nOperator == tokStar && !HasSideEffects(pLeft)) {
            pReplacement = MakeZeroOfType(this);
            return true;
        }
    }
    // 5. Two constants.
    if (bLeftConstant && bRightConstant) {
        if (!IsFoldedOperator(nOperator))
            return false;
        COperand opValue;
        CTypeDescriptor type;
        EvaluateOperands(pLeft, pRight, opValue, type);
        pReplacement = MakeFoldedConstant(this, opValue, type);
        return true;
    }
    // 6. Comparisons of two truth values.
    if (nOperator == tokEqual || nOperator == tokNotEqual)
        return NormalizeBooleanComparison(pReplacement);
    // 7. c1 op (c2 op x) becomes (c1 op c2) op x.
    if (IsAssociativeOperator(nOperator) && pRight->IsBinaryOperator(nOperator)) {
        auto* pInner = static_cast<CBinaryExpr*>(pRight);
        if (pInner->pLeft && pInner->pRight && bLeftConstant && pInner->pLeft->IsConstant()) {
            COperand opValue;
            CTypeDescriptor type;
            EvaluateOperands(pLeft, pInner->pLeft, opValue, type);
            CNumericConstExpr* pConstant = MakeIntegerConstant(this, opValue.GetValue(), type);
            CExpression* pRest = pInner->pRight;
            pInner->ReleaseRight();
            delete pInner;
            delete pLeft;
            pLeft = pConstant;
            pRight = pRest;
            return true;
        }
    }
    return false;
}

bool CBinaryExpr::NormalizeBooleanComparison(CExpression*& pReplacement) {
    pReplacement = this;
    if (nOperator != tokEqual && nOperator != tokNotEqual)
        return false;
    if (!pLeft || !pRight || !pLeft->IsBooleanValue() || !pRight->IsBooleanValue())
        return false;
    const bool bLeftTrue = pLeft->IsConstant() && pLeft->GetIntegerValue() != 0;
    const bool bRightTrue = !bLeftTrue && pRight->IsConstant() && pRight->GetIntegerValue() != 0;
    if (!bLeftTrue && !bRightTrue)
        return false;
    if (bLeftTrue) {
        delete pLeft;
        pLeft = pRight;
    } else {
        delete pRight;
    }
    auto* pFalse = new CNumericConstExpr(0, GetBoolType(), "false");
    pFalse->pos = pos;
    pRight = pFalse;
    nOperator = nOperator == tokEqual ? tokNotEqual : tokEqual;
    return true;
}

bool CBinaryExpr::SimplifyComparisonWithZero() {
    if (nOperator != tokEqual && nOperator != tokNotEqual)
        return false;
    // The constant 0 on the right is tried first.
    for (int nPass = 0; nPass < 2; ++nPass) {
        CExpression*& pZero = nPass == 0 ? pRight : pLeft;
        CExpression*& pOther = nPass == 0 ? pLeft : pRight;
        if (!pOther || !IsZeroConstant(pZero))
            continue;
        if (pOther->IsUnaryOperator(tokNot)) {
            auto* pNot = static_cast<CUnaryExpr*>(pOther);
            CExpression* pInner = pNot->pOperand;
            pNot->pOperand = nullptr;
            delete pNot;
            pOther = pInner;
            nOperator = NegateComparison(nOperator);
            return true;
        }
        if (pOther->IsBinary() && IsComparisonOperator(pOther->GetOperator())) {
            auto* pComparison = static_cast<CBinaryExpr*>(pOther);
            const int nInner = pComparison->nOperator;
            CExpression* pInnerLeft = pComparison->pLeft;
            CExpression* pInnerRight = pComparison->pRight;
            pComparison->ReleaseLeft();
            pComparison->ReleaseRight();
            delete pComparison;
            delete pZero;
            pLeft = pInnerLeft;
            pRight = pInnerRight;
            nOperator = nOperator == tokNotEqual ? nInner : NegateComparison(nInner);
            return true;
        }
    }
    return false;
}

bool CBinaryExpr::IsTrueWhenSymbolEquals(CSymbol* pSymbol, int32_t nValue) {
    const auto refersTo = [pSymbol](CExpression* pExpr) {
        return pExpr && pExpr->IsSimpleOperand() && !pExpr->IsConstant() && pExpr->GetSymbol() &&
               static_cast<CSymbol*>(pExpr->GetSymbol()) == pSymbol;
    };
    const bool bLeft = refersTo(pLeft);
    const bool bRight = refersTo(pRight);
    if (!bLeft && !bRight)
        return false;
    auto* pConstant = new CNumericConstExpr(nValue, g_typeInt);
    CBinaryExpr test(bLeft ? pConstant : pLeft, nOperator, bRight ? pConstant : pRight);
    test.pos = pos;
    const bool bTrue = test.IsConstant() && test.GetIntegerValue() != 0;
    test.ReleaseLeft();
    test.ReleaseRight();
    delete pConstant;
    return bTrue;
}

// ---- standard order ----------------------------------------------------------------------------

void CBinaryExpr::StandardizeExpression() {
    if (!pLeft || IsString(pLeft))
        return;
    for (int nIteration = 0;;) {
        pLeft->StandardizeExpression();
        if (pRight)
            pRight->StandardizeExpression();
        if (!IsAssociativeOperator(nOperator))
            return;
        if (++nIteration > kMaxStandardizeIterations) {
            ReportAtNode(this, sevSevere, "Infinite loop in standardizing expression syntax tree",
                         std::string());
            return;
        }
        // (A op B) op R becomes A op (B op R).
        if (!pLeft->IsBinaryOperator(nOperator))
            return;
        auto* pInner = static_cast<CBinaryExpr*>(pLeft);
        CExpression* pA = pInner->pLeft;
        if (!pA || !pInner->pRight || !pRight || !RegroupsAtOneWidth(nOperator, pA, pInner->pRight, pRight))
            return;
        pInner->pLeft = pInner->pRight;
        pInner->pRight = pRight;
        pLeft = pA;
        pRight = pInner;
    }
}

void CBinaryExpr::FinishStandardize() {
    if (!pLeft || IsString(pLeft))
        return;
    pLeft->FinishStandardize();
    if (pRight)
        pRight->FinishStandardize();
}

bool CBinaryExpr::RewriteStep(int /*nContext*/) {
    FinishStandardize();
    return false;
}

bool CBinaryExpr::OrderOperands(CExpression* pTarget) {
    if (!pLeft || !pRight || IsString(pLeft))
        return false;
    bool bSwapped = false;
    if (pLeft->GetOrderRank(pTarget) > pRight->GetOrderRank(pTarget)) {
        std::swap(pLeft, pRight);
        bSwapped = true;
    }
    FinishStandardize();
    return bSwapped;
}

void CConditionalExpr::StandardizeExpression() {
    for (CExpression* pPart : {pCondition, pLeft, pRight})
        if (pPart)
            pPart->StandardizeExpression();
}

void CConditionalExpr::FinishStandardize() {
    for (CExpression* pPart : {pCondition, pLeft, pRight})
        if (pPart)
            pPart->FinishStandardize();
}

bool CConditionalExpr::RewriteStep(int nContext) {
    for (CExpression* pPart : {pCondition, pLeft, pRight}) {
        if (!pPart)
            continue;
        const bool bChanged = pPart->RewriteStep(nContext);
        pPart->FinishStandardize();
        if (bChanged)
            return true;
    }
    return false;
}

void CUnaryBaseExpr::StandardizeExpression() {
    if (pOperand)
        pOperand->StandardizeExpression();
}

void CUnaryBaseExpr::FinishStandardize() {
    if (pOperand)
        pOperand->StandardizeExpression();
}

bool CUnaryBaseExpr::RewriteStep(int nContext) {
    if (!pOperand)
        return false;
    const bool bChanged = pOperand->RewriteStep(nContext);
    pOperand->FinishStandardize();
    return bChanged;
}
