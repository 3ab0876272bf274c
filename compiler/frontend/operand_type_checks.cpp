// The check of one binary operation's operand types.
#include "compiler/frontend/operand_type_checks.h"

#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/frontend/symbols.h"
#include "compiler/frontend/syntax_node.h"
#include "compiler/frontend/token.h"
#include "compiler/frontend/type_texts.h"
#include "core/syntax_object.h"

#include <cstdio>

namespace {

// Fills a format that takes up to three strings. The result is cut at 511 characters, so very long
// type texts shorten the message instead of overrunning the buffer.
std::string FormatTypeText(const char* pszFormat, const std::string& a, const std::string& b,
                           const std::string& c) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, pszFormat, a.c_str(), b.c_str(), c.c_str());
    return buffer;
}

// The shared refusal of CheckOperandTypes. The message is only a Warning, but the false result
// still tells the caller that the operation is invalid. The types are named as they were passed
// in, not in their effective form.
bool ReportInvalid(const CSyntaxNode* pNode, int nOperatorToken, const CTypeDescriptor& left,
                   const CTypeDescriptor& right) {
    ReportTextAtNode(pNode, sevWarning,
                     FormatTypeText("Invalid '%s' operation for types '%s' and '%s'",
                                    GetTokenName(nOperatorToken), GetTypeDescriptorText(left),
                                    GetTypeDescriptorText(right)));
    return false;
}

} // namespace

bool CheckOperandTypes(const CSyntaxNode* pNode, int nOperatorToken, const CTypeDescriptor& left,
                       const CTypeDescriptor& right, const std::optional<int32_t>& rightConstant) {
    // The rule tables are asked with the effective types, while the compatibility tests, the
    // typedef tests and the messages use the original descriptors. Mixing the two up would change
    // which conversions are noticed.
    const CTypeDescriptor effLeft = GetEffectiveType(left);
    const CTypeDescriptor effRight = GetEffectiveType(right);
    const bool bBaseTypedef = left.nBaseType == btBaseTypedef || right.nBaseType == btBaseTypedef;

    // The typedef-conversion step: the operation is valid, with a once-only message.
    auto convert = [&]() -> bool {
        // Only a left side that carries a typedef can be converted to. With a typedef on the right
        // alone the operation is refused here.
        if (!left.pTypedef)
            return ReportInvalid(pNode, nOperatorToken, left, right);
        const CSourcePosition position = pNode ? static_cast<const CSyntaxObject*>(pNode)->pos : g_posNone;
        const std::string strLeft = GetTypeDescriptorText(left);
        const std::string strRight = GetTypeDescriptorText(right);
        std::string strValue;
        const auto* pLeftTypedef = dynamic_cast<const CVariableSymbol*>(left.pTypedef);
        if (rightConstant && !(pLeftTypedef && pLeftTypedef->GetValueName(*rightConstant, strValue))) {
            ReportOnce(
                position, sevError,
                FormatTypeText("Mismatched typedefs. Converting typedef '%s' to typedef '%s', value '%s'",
                               strRight, strLeft, "??"));
        } else {
            if (!rightConstant)
                strValue.clear();
            ReportOnce(
                position, sevWarning,
                FormatTypeText("Converting '%s' to typedef '%s', value '%s'", strRight, strLeft, strValue));
        }
        // Valid even after the mismatch Error: the message is the only consequence.
        return true;
    };

    switch (GetOperatorClass(nOperatorToken)) {
    case opAssignment: {
        // A string on the left can only be assigned or appended to; "-=" and the like are refused
        // before any table is asked.
        if (left.nDataType == dtString && nOperatorToken != tokAssign && nOperatorToken != tokPlusAssign)
            return ReportInvalid(pNode, nOperatorToken, left, right);
        // Compatibility is asked in one direction only, since an assignment converts right to
        // left. A typedef value going into a left side without typedef passes this test and is
        // left to the rules below.
        if (!TypesCompatible(left, right) && !(right.pTypedef && !left.pTypedef))
            return ReportInvalid(pNode, nOperatorToken, left, right);
        if (GetRuleResult(ruleAssignment, effLeft.nBaseType, effRight.nBaseType) != 0)
            return true;
        // Identical types that the table does not accept still pass as a reference taking a plain
        // value or another reference, or as pointer to pointer. A pointer and a plain value do
        // not.
        if (!bBaseTypedef && left.nBaseType == right.nBaseType && left.pTypedef == right.pTypedef) {
            if (left.nIndirection == indReference &&
                (right.nIndirection == indNone || right.nIndirection == indReference))
                return true;
            if (left.nIndirection == indPointer && right.nIndirection == indPointer)
                return true;
        }
        if (bBaseTypedef)
            return convert();
        return ReportInvalid(pNode, nOperatorToken, left, right);
    }
    case opComparison: {
        const bool bCompatible = TypesCompatible(left, right) || TypesCompatible(right, left);
        // The rule must yield a bool here; any other nonzero result is not enough, unlike in the
        // assignment and arithmetic cases.
        if (bCompatible && GetRuleResult(ruleComparison, effLeft.nBaseType, effRight.nBaseType) == btBool)
            return true;
        if (bBaseTypedef) {
            // The side opposite the typedef; when both sides are typedefs it is the right one. If
            // it is not numeric and the arithmetic rule accepts the pair, the comparison passes
            // without a conversion message.
            const CTypeDescriptor& other = left.nBaseType == btBaseTypedef ? effRight : effLeft;
            if (other.nBaseType != btNumeric &&
                GetRuleResult(ruleArithmetic, effLeft.nBaseType, effRight.nBaseType) != 0)
                return true;
            return convert();
        }
        return ReportInvalid(pNode, nOperatorToken, left, right);
    }
    case opArithmetic: {
        if (left.nDataType == dtString && nOperatorToken != tokPlus)
            return ReportInvalid(pNode, nOperatorToken, left, right);
        // Refused only when neither direction is compatible and the effective base types differ
        // too. Equal base types go on to the table even if the descriptors are incompatible.
        if (!TypesCompatible(left, right) && !TypesCompatible(right, left) &&
            effLeft.nBaseType != effRight.nBaseType)
            return ReportInvalid(pNode, nOperatorToken, left, right);
        if (GetRuleResult(ruleArithmetic, effLeft.nBaseType, effRight.nBaseType) != 0)
            return true;
        if (bBaseTypedef)
            return convert();
        return ReportInvalid(pNode, nOperatorToken, left, right);
    }
    // Shifts have no table of their own and share the arithmetic one, without the compatibility
    // and typedef steps.
    case opShift:
        if (GetRuleResult(ruleArithmetic, effLeft.nBaseType, effRight.nBaseType) != 0)
            return true;
        return ReportInvalid(pNode, nOperatorToken, left, right);
    case opConditional:
        return true;
    case opBitwise: {
        // Each operand is judged alone: it must be compatible with int or bool, in either
        // direction. The two sides need not match each other.
        auto accepts = [](const CTypeDescriptor& side) {
            return TypesCompatible(g_typeInt, side) || TypesCompatible(side, g_typeInt) ||
                   TypesCompatible(GetBoolType(), side) || TypesCompatible(side, GetBoolType());
        };
        if (accepts(left) && accepts(right))
            return true;
        return ReportInvalid(pNode, nOperatorToken, left, right);
    }
    case opLogical: {
        // Logical operators follow a different table while the global symbol table is current.
        // With no current table the other one is used.
        const int nTable = (TheCompilation().pCurrentSymbolTable &&
                            TheCompilation().pCurrentSymbolTable == TheCompilation().pGlobalSymbolTable)
                               ? ruleLogicalGlobal
                               : ruleLogicalOther;
        if (GetRuleResult(nTable, effLeft.nBaseType, effRight.nBaseType) != 0)
            return true;
        return ReportInvalid(pNode, nOperatorToken, left, right);
    }
    default:
        return ReportInvalid(pNode, nOperatorToken, left, right);
    }
}
