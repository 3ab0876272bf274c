// Constant evaluation: the compile-time value of a checked constant expression, an operand with its
// type, and two constants folded into one. Integer arithmetic is 32-bit two's complement and never
// undefined: overflow wraps, INT_MIN / -1 gives INT_MIN and INT_MIN % -1 gives 0, a division by a
// constant 0 or a shift count outside 0..31 is an Error and gives 0; a float converts to an integer
// toward zero, saturating.
#include "compiler/frontend/compile_interfaces.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/constant_folding_helpers.h"
#include "compiler/frontend/expressions.h"
#include "compiler/frontend/symbols.h"
#include "compiler/frontend/token.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace {

// Toward zero, saturating where the value does not fit, 0 for NaN.
int32_t TruncateTowardZero(float fValue) {
    // NaN has to be tested first: both range comparisons below are false for it, so it would reach
    // the cast, which C++ leaves undefined for a value no int can hold.
    if (std::isnan(fValue))
        return 0;
    // The bound is 2^31 and not INT32_MAX because INT32_MAX has no exact float. The next float
    // below 2^31 is 2147483520, which fits, so every value that passes this test and the next can
    // be cast.
    if (fValue >= 2147483648.0f)
        return INT32_MAX;
    if (fValue <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(fValue);
}

// nCompare is a three-way result of which only the sign counts, so both Compare3 and
// std::string::compare can feed it. The operator must be one of the six comparisons, since the
// default branch takes whatever is left as "<=".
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

// Built from comparisons because the sign of a - b would be wrong once the subtraction overflows,
// as for INT_MIN and 1.
template <typename T> int Compare3(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The type is set first because the data type of the constant is read from it.
void SetBool(COperand& opResult, CTypeDescriptor& type, bool bValue) {
    type = GetBoolType();
    opResult.SetIntegerConstant(bValue ? 1 : 0, type.nDataType, nullptr);
}

} // namespace

// The data type is itself the index, so the rows must stay in the order of the dt values from
// dtByte to dtString. A data type outside that range gets the row of dtShort, which is int. The
// reference stays valid for the whole run because the table is static.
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
    // An integer beyond 2^24 may be rounded here: 16777217 becomes 16777216.0 and then compares
    // equal to that float.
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
    // The comparisons work on the floats directly and not through CompareValues, because NaN has
    // no place in a three-way result. Compare3 would call NaN equal to everything, while here "=="
    // gives false and "!=" gives true, as in IEEE arithmetic.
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
    // An operator not listed leaves the result as FoldBinaryConstants prepared it: a cleared
    // operand of type int.
    default:
        return;
    }
}

// The value of an arithmetic or bitwise operator on two integers, in 32-bit two's complement;
// false for an operator that is none of these.
bool IntegerArithmetic(CSyntaxNode* pNode, int32_t a, int nOperator, int32_t b, int32_t& nValue) {
    // Sums, products and left shifts run on unsigned copies because signed overflow is undefined
    // in C++, while unsigned arithmetic is modulo 2^32. So 2147483647 + 1 comes out as INT_MIN
    // after Wrap.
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
        // After the message the function still answers true, so the caller goes on with a typed 0
        // and the expression around it can be folded as usual.
        if (b == 0) {
            ReportAtNode(pNode, sevError, "Constant expression division by zero", std::string());
            nValue = 0;
        } else if (a == INT32_MIN && b == -1) {
            nValue = nOperator == tokSlash ? INT32_MIN : 0; // the quotient wraps, the remainder is 0
        } else {
            // With the two undefined cases taken out above, the C++ operators apply. They round
            // toward zero and the remainder takes the sign of the dividend: -7 / 2 is -3 and -7 %
            // 2 is -1.
            nValue = nOperator == tokSlash ? a / b : a % b;
        }
        return true;
    case tokShiftLeft:
    case tokShiftRight:
        if (b < 0 || b > 31) {
            ReportAtNode(pNode, sevError, "Shift value is out of range 0..31", std::string());
            nValue = 0;
        } else {
            // The left shift takes the unsigned copy, so 1 << 31 gives INT_MIN. The right shift
            // takes the signed value and so keeps the sign: -8 >> 1 is -4.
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

// Comparisons and logical operators give a bool whatever the operand widths. Only the arithmetic
// and bitwise operators go on to the lower part, where the data types of the two operands choose
// the type of the result.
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
    // Leaves the cleared operand and the int type that FoldBinaryConstants set.
    if (!IntegerArithmetic(pNode, a, nOperator, b, nValue))
        return;
    const int nLeftType = left.GetDataType();
    const int nRightType = right.GetDataType();
    const auto isSmall = [](int n) { return n == dtByte || n == dtShort; };
    const auto isInteger = [](int n) { return n == dtByte || n == dtShort || n == dtLong; };
    // Two bytes also compute as a short, so 200 + 100 is 300 and is not cut to a byte.
    if (isSmall(nLeftType) && isSmall(nRightType)) {
        opResult.SetIntegerConstant(nValue, dtShort, nullptr); // a value past a short widens to long
        type = g_typeInt;
    } else if (isInteger(nLeftType) && isInteger(nRightType)) {
        // One long operand is enough to make the result long, even when the value would fit a
        // short: 40000 - 39999 is a long 1.
        opResult.SetIntegerConstant(nValue, dtLong, nullptr);
        type = g_typeLong;
    } else {
        // An operand without a value of its own (its evaluation left it cleared).
        opResult.SetIntegerConstant(nValue, dtFloat, nullptr);
        type = g_typeFloat;
    }
}

} // namespace

// The order of the tests is the rule for mixed operands: a string on either side wins over a
// float, and a float wins over an integer. The operand and type set at the start are what a caller
// sees when a fold function returns without a value. Because opResult is cleared before left and
// right are read, it must not be the same object as either. The node serves only to place error
// messages.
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

// The two sides are parameters and not simply the members because Simplify also folds the left
// side with the constant inside a nested right side, for c1 op (c2 op x). Both sides are evaluated
// even for && and ||, so a message from the right side appears though the left one decides the
// value. A missing side takes part as a freshly constructed operand.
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

// For a symbol that is missing or not constant, the error is reported and both outputs stay as the
// caller passed them in.
void CVariableRefExpr::Evaluate(COperand& opResult, CTypeDescriptor& type) {
    if (!pSymbol || !pSymbol->IsConstant()) {
        ReportAtNode(this, sevError, "expression '%s' is not constant",
                     pSymbol ? pSymbol->GetName() : GetText());
        return;
    }
    // A procedure has its constant value wrapped as a short with its name as the comment. Any
    // other constant symbol hands over its whole operand, data type included.
    if (pSymbol->IsProcedure())
        opResult.SetIntegerConstant(pSymbol->GetConstantValue(), dtShort, pSymbol->GetName().c_str());
    else
        opResult.CopyFrom(pSymbol->opValue);
    pSymbol->GetType(type);
}

// Only the member side supplies the value; nothing to the left of it is evaluated here.
void CMemberAccessExpr::Evaluate(COperand& opResult, CTypeDescriptor& type) {
    if (pMemberSide)
        pMemberSide->Evaluate(opResult, type);
}

void CConditionalExpr::Evaluate(COperand& opResult, CTypeDescriptor& type) {
    if (!pCondition)
        return;
    // Only the chosen arm is evaluated, so "1 ? 2 : 1 / 0" gives 2 without a division message.
    CExpression* pSelected = pCondition->GetIntegerValue() != 0 ? pLeft : pRight;
    if (!pSelected)
        return;
    pSelected->Evaluate(opResult, type);
    // The value has the conditional's type whichever arm gives it: "(1 ? 2 : 40000) + 5" is a
    // long 7, and as the short 7 it made the sum around it a short.
    const int nValueType = opResult.GetDataType();
    // Only byte, short and long values may need widening below. A float, a string or an operand
    // without a value passes through unchanged.
    if (nValueType < dtByte || nValueType > dtLong)
        return;
    const int nWhole = ResultDataType(this);
    if (nWhole == dtLong && nValueType != dtLong) {
        opResult.ForceDataType(dtLong, true);
        type = g_typeLong;
    } else if (nWhole == dtFloat) {
        // An integer arm of a float conditional becomes a float, so the 2 of "1 ? 2 : 0.5" comes
        // out as 2.0.
        opResult.SetFloatConstant(float(opResult.GetValue()), nullptr);
        type = g_typeFloat;
    }
}

void CBinaryExpr::Evaluate(COperand& opResult, CTypeDescriptor& type) {
    // A plain assignment has the value of its right side. It is dealt with before the other
    // assignment operators, which have no constant value and come out below as a cleared void.
    if (nOperator == tokAssign) {
        if (pRight)
            pRight->Evaluate(opResult, type);
        return;
    }
    // A product with a constant 0 is settled without evaluating the other side, which may be a
    // variable: evaluating x in "x * 0" would report that it is not constant. The zero takes the
    // type of the whole product, so a long x still gives a long 0.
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
    // sizeof and & are answered before the operand is evaluated, since they need its size or
    // address and not its value. Evaluating a plain variable here would raise the "is not
    // constant" error.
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
    // Both forms are read whatever the data type is; bFloat decides below which of them counts.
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
        // Nothing is stored back, so only the value of the expression matters: postfix gives the
        // old value and prefix the changed one, 5 and 6 for an operand of 5 under ++.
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
        // A float is compared as a float, because truncating first would turn 0.5 into 0 and make
        // !0.5 true.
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

// The cast is unsigned when it says so itself or when its typedef names an unsigned type. Without
// a typedef, or with one that is not a CVariableSymbol, dynamic_cast gives null and only bUnsigned
// counts.
bool CCastExpr::MakesUnsigned() const {
    const auto* pAlias = dynamic_cast<const CVariableSymbol*>(declType.type.pTypedef);
    return declType.bUnsigned || (pAlias && !pAlias->IsSigned());
}

int32_t CCastExpr::CastValue(int32_t nValue) const {
    // A pointer keeps its address whatever it points at.
    if (declType.type.nIndirection != indNone)
        return nValue;
    // Narrowing keeps the low bits and reads them in the target's signedness. As a byte, 200
    // becomes -56, or stays 200 when unsigned, and 300 becomes 44 either way. For a short, 100000
    // leaves 34464 in the low 16 bits, which reads as -31072.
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
    // Recorded now because the conversions below overwrite the data type in opResult, and the test
    // at the end still needs to know what the operand was before the cast.
    const bool bFloat = opResult.GetDataType() == dtFloat;
    const int nTarget = target.nDataType;
    // A cast to a string changes only the type; the operand keeps the value it was evaluated to.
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
        // A float has gone through two steps by now, first to a 32-bit integer and then to the
        // target width. So a byte cast of 300.7 goes over 300 to 44, and a short cast of 1e10
        // saturates to 2147483647, whose low 16 bits read as -1.
        opResult.SetIntegerConstant(nValue, nTarget, nullptr);
    }
    if (!bFloat && target.pTypedef)
        opResult.SetComment("");
}

void CProcedureCallExpr::Evaluate(COperand& opResult, CTypeDescriptor& type) {
    opResult.Clear();
    type = g_typeInt;
    const int nFunction = GetParameterFunction();
    // A call that is not one of the two parameter functions has no constant value and leaves a
    // cleared int.
    if (!nFunction)
        return;
    type = g_typeNumericByte;
    // The argument's operand is worked out only in the pass that emits code. The other passes get
    // a 0 of the same byte type, so the type agrees between passes while the value does not.
    if (TheCompilation().nCompilePass != passEmitCode) {
        opResult.SetIntegerConstant(0, dtByte, "PassZeroValue");
        return;
    }
    // The argument goes through code generation and not Evaluate, because what is wanted is the
    // operand that describes it, and it need not be constant.
    COperand opArgument;
    if (pFirstArgument && pFirstArgument->pExpression)
        CodeGeneration().GenerateValue(*pFirstArgument->pExpression, opArgument);
    // parameterType (2) gives the argument's source type, parameterIndex (1) its value.
    const int32_t nValue = nFunction == 2 ? opArgument.GetSourceType() : opArgument.GetValue();
    opResult.SetIntegerConstant(nValue, dtByte, nullptr);
}
