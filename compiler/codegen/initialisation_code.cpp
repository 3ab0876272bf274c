// Initial values of variables. A global's initialiser becomes "=" assignments, one per element,
// that task main's prolog runs (the code segment's deferred list); a local's values are stored
// where its declaration stands, each time the block is entered. A static local keeps its value
// from call to call, so its constant values are given once, with the globals'. String elements
// without a value are set to the empty string, so a string array never starts with stale text.
#include "compiler/codegen/element_addresses.h"
#include "compiler/codegen/expression_dispatch.h"
#include "compiler/codegen/operation_generation.h"
#include "compiler/codegen/segment_generation.h"
#include "compiler/codegen/temporaries.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/expressions.h"
#include "compiler/frontend/initializers.h"
#include "compiler/frontend/program_node.h"
#include "compiler/frontend/statements.h"
#include "compiler/frontend/symbols.h"
#include "compiler/frontend/token.h"
#include "core/format.h"
#include "core/opcodes.h"

#include <cstdlib>

namespace {

bool IsGlobalLevel(const CVariableSymbol& variable) {
    return variable.nScopeLevel == 1 || variable.nScopeLevel == -1;
}

bool IsStaticLocal(const CVariableSymbol& variable) {
    const auto* pDeclared = dynamic_cast<const CStructMemberSymbol*>(&variable);
    return pDeclared && pDeclared->IsStatic() && !variable.pOwner && !variable.bExtern &&
           !IsGlobalLevel(variable);
}

bool IsNumericDataType(int nDataType) {
    return nDataType >= dtByte && nDataType <= dtFloat;
}

bool IsStructTyped(const CVariableSymbol& variable) {
    CTypeDescriptor type;
    variable.GetResolvedType(type);
    return variable.nBaseType == btStruct || variable.IsStructVariable() ||
           dynamic_cast<CStructTypedefSymbol*>(type.pTypedef) != nullptr;
}

// A scalar of a simple type that is neither one of the firmware's values nor a struct member.
bool IsPlainValue(const CVariableSymbol& variable) {
    if (variable.GetConstructorFlag() || variable.pOwner || variable.IsArray() || IsStructTyped(variable))
        return false;
    switch (variable.nBaseType) {
    case btNumeric:
    case btBool:
    case btBaseTypedef:
    case btString:
    case btTypedef:
        return true;
    default:
        return false;
    }
}

// The initialiser item of element n: a flat list by position, a list of lists by row and column.
CInitializer* ItemForElement(CVariableSymbol& variable, int32_t nElement) {
    CInitializer* pInitializer = variable.pInitializer;
    if (!pInitializer)
        return nullptr;
    if (!pInitializer->IsList())
        return nElement == 0 ? pInitializer : nullptr;
    const int32_t nColumns = variable.GetDimensions().dims[1].nElementCount;
    if (nColumns > 0 && pInitializer->GetCount() > 0 && pInitializer->GetItem(0) &&
        pInitializer->GetItem(0)->IsList()) {
        CInitializer* pRow = pInitializer->GetItem(nElement / nColumns);
        return pRow ? pRow->GetItem(nElement % nColumns) : nullptr;
    }
    return pInitializer->GetItem(nElement);
}

CExpression* ValueOfElement(CVariableSymbol& variable, int32_t nElement) {
    CInitializer* pItem = ItemForElement(variable, nElement);
    return pItem ? pItem->GetExpression() : nullptr;
}

// [element = value] where the code is being generated.
void StoreElement(CVariableSymbol& variable, int32_t nElement, CExpression* pValue) {
    CVariableRefExpr reference(&variable, variable.IsArray() ? nElement : 0);
    if (!variable.IsArray())
        reference.SetIndices(nullptr, nullptr);
    reference.pos = variable.posDeclared;
    COperand destination;
    codegen::GenerateLocation(reference, destination);
    COperand source;
    std::string strComment;
    if (pValue) {
        codegen::GenerateValue(*pValue, source);
    } else {
        source.SetPooledString(-1, "");
        strComment = "Initialize to empty string";
    }
    if (!destination.IsUndefined() && !source.IsUndefined())
        EmitOperation(&reference, destination, gopAssign, source, strComment);
    else
        ReleaseTemporary(source, &reference);
    ReleaseTemporary(destination, &reference);
}

// Every string element gets its value, or the empty string.
void ElementStores(CVariableSymbol& variable) {
    if (IsPlainValue(variable) && variable.GetElementCount() <= 1)
        return;
    for (int32_t i = 0; i < variable.GetElementCount(); ++i)
        StoreElement(variable, i, ValueOfElement(variable, i));
}

// One store per initialiser value that is there.
void ItemStores(CVariableSymbol& variable) {
    if (variable.pOwner && !variable.IsArray())
        return;
    if (!variable.IsArray()) {
        if (CExpression* pValue = ValueOfElement(variable, 0))
            codegen::StoreIntoSymbol(*pValue, &variable, tokAssign);
        return;
    }
    for (int32_t i = 0; i < variable.GetElementCount(); ++i) {
        CExpression* pValue = ValueOfElement(variable, i);
        if (!pValue)
            continue;
        CVariableRefExpr reference(&variable, i);
        reference.pos = variable.posDeclared;
        COperand T;
        codegen::EvaluateInto(*pValue, T, &reference, tokAssign);
        ReleaseTemporary(T, &reference, true);
    }
}

// The assignment "element = value" in the deferred list of the segment whose start gives it.
void QueueAssignment(CCodeSegment* pStart, CVariableSymbol& variable, int32_t nElement, CExpression* pValue,
                     bool bOwnsValue) {
    auto* pTarget = new CVariableRefExpr(&variable, variable.IsArray() ? nElement : 0);
    if (!variable.IsArray())
        pTarget->SetIndices(nullptr, nullptr);
    auto* pAssignment = new CBinaryExpr(pTarget, tokAssign, pValue);
    // Messages of the store (a value out of the element's range) point at the declaration.
    pTarget->pos = variable.posDeclared;
    pAssignment->pos = pValue ? pValue->pos : variable.posDeclared;
    variable.bAssigned = 1;
    AddDeferredInitializerTo(pStart, pAssignment, true, bOwnsValue);
}

void QueueElementInitializers(CCodeSegment* pStart, CVariableSymbol& variable) {
    const int nDataType = variable.opValue.GetDataType();
    const bool bString = nDataType == dtString;
    if (nDataType < dtByte || nDataType > dtString)
        return;
    if (!bString && (!variable.pInitializer || (variable.IsConstant() && !variable.IsArray())))
        return;
    // A const string has its value in the constant pool; a const string array, even of one
    // element, is memory like any other.
    if (bString && variable.IsConstant() && !variable.IsArray())
        return;
    for (int32_t i = 0; i < variable.GetElementCount(); ++i) {
        CExpression* pValue = ValueOfElement(variable, i);
        if (!bString) {
            if (!pValue) {
                variable.ReportMessage(
                    sevError, FormatText("Bad initializer for variable '%s'", variable.GetName().c_str()));
                continue;
            }
            QueueAssignment(pStart, variable, i, pValue, false);
            continue;
        }
        if (pValue) {
            QueueAssignment(pStart, variable, i, pValue, false);
            continue;
        }
        QueueAssignment(pStart, variable, i, new CStringConstExpr(variable.posDeclared, "", g_typeString),
                        true);
    }
}

void QueueScalarInitializer(CCodeSegment* pStart, CVariableSymbol& variable) {
    CInitializer* pInitializer = variable.pInitializer;
    if (!pInitializer || pInitializer->IsList())
        return;
    CExpression* pValue = pInitializer->GetExpression();
    if (!pValue)
        return;
    if (variable.opValue.GetDataType() == dtByte && pValue->IsConstant() &&
        pValue->GetResultDataType() != dtFloat) {
        const int32_t nValue = pValue->GetIntegerValue();
        const bool bSigned = variable.IsSigned();
        if ((bSigned && (nValue < -128 || nValue > 127)) || (!bSigned && (nValue < 0 || nValue > 255)))
            ReportConstantOutOfRange(nValue, bSigned ? "signed char" : "unsigned char", pValue->pos);
    }
    QueueAssignment(pStart, variable, 0, pValue, false);
}

// The values a static local can be given before its code first runs: constants (a string
// variable without initialiser starts empty). A value read from elsewhere is still stored where
// the declaration stands.
bool GivenAtProgramStart(const CVariableSymbol& variable) {
    if (IsStructTyped(variable))
        return false;
    if (!variable.pInitializer)
        return variable.opValue.GetDataType() == dtString;
    return variable.pInitializer->IsConstant();
}

} // namespace

void CVariableSymbol::GenerateInitializer() {
    const bool bStaticLocal = IsStaticLocal(*this);
    if (bStaticLocal && (bHasInitialiserCode || !GivenAtProgramStart(*this)))
        return;
    if (!pInitializer && !bStaticLocal)
        return;
    // Other locals are set by their declaration statements.
    if (std::abs(nScopeLevel) > 1 && !bStaticLocal)
        return;
    // A static local's values go where the globals' do, whichever code segment declares it.
    CCodeSegment* pStart = bStaticLocal ? TheCompilation().pProgramNode : GetCurrentCodeSegment();
    // An array of structs too: a value per element would land in each element's first member.
    if (IsStructTyped(*this)) {
        if (TheCompilation().nCompilePass == passBuildSyntax)
            ReportMessage(sevWarning, "No code generation yet for static struct initialization");
        return;
    }
    if (IsArray() || opValue.GetDataType() == dtString || nBaseType == btString) {
        QueueElementInitializers(pStart, *this);
    } else if (!IsConstant()) {
        QueueScalarInitializer(pStart, *this);
    } else {
        return;
    }
    bHasInitialiserCode = 1;
}

void CVariableSymbol::GenerateInitialisationCode() {
    if (pOwner || IsGlobalLevel(*this) || (bHasInitialiserCode && IsStaticLocal(*this)))
        return;
    const bool bString = opValue.GetDataType() == dtString;
    if (!pInitializer && !bString)
        return;
    if (IsStructTyped(*this)) {
        // Nothing would initialise it correctly, so no code at all is made for it.
        if (TheCompilation().nCompilePass != passEmitCode)
            ReportMessage(sevError, "No code generation yet for dynamic initializaion of struct variables");
        return;
    }
    if (IsPlainValue(*this) && !IsArray())
        return;
    if (IsNumericDataType(opValue.GetDataType()))
        ItemStores(*this);
    else
        ElementStores(*this);
}

void CVariableSymbol::GenerateDeclarationInitialisation() {
    if (IsGlobalLevel(*this) || pOwner || IsStructTyped(*this) || IsArray() ||
        (bHasInitialiserCode && IsStaticLocal(*this)))
        return;
    if (!IsNumericDataType(opValue.GetDataType()))
        ElementStores(*this);
    ItemStores(*this);
}
