// Inline and intrinsic expansion: the statements of an inline procedure (or a built-in's "asm" byte
// list) generated again at the call, with the arguments bound to the parameters, and the
// expansion's memory inside the calling block.
#include "compiler/codegen/call_checks.h"
#include "compiler/codegen/call_generation_helpers.h"
#include "compiler/codegen/codegen_state.h"
#include "compiler/codegen/element_addresses.h"
#include "compiler/codegen/expression_dispatch.h"
#include "compiler/codegen/expression_generation.h"
#include "compiler/codegen/instruction_kinds.h"
#include "compiler/codegen/memory_allocation.h"
#include "compiler/codegen/operation_generation.h"
#include "compiler/codegen/segment_code.h"
#include "compiler/codegen/segment_generation.h"
#include "compiler/codegen/statement_dispatch.h"
#include "compiler/codegen/temporaries.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/expressions.h"
#include "compiler/frontend/initializers.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/frontend/symbols.h"
#include "compiler/frontend/token.h"
#include "compiler/ir/compile_options.h"
#include "compiler/ir/instruction_list.h"
#include "core/format.h"
#include "core/opcodes.h"

#include <algorithm>
#include <type_traits>
#include <vector>

namespace {

std::string DisplayText(CExpression& expression) {
    std::string strText = expression.GetText();
    EscapeStringForDisplay(strText);
    return strText;
}

int32_t BlockNeed(CBlockStatement& block) {
    int32_t nSize = 0, nHigh = 0, nClass = 1;
    AllocateBlockMemory(block, nSize, nHigh, nClass);
    return std::max(nSize, nHigh);
}

// The expansion's frame is laid out from a base that is a multiple of 4 whenever it, or any
// block nested in it, holds a long or a float: it is reserved as that type.
int ExpansionDataType(CBlockStatement& block) {
    int32_t nSize = 0, nHigh = 0, nClass = 1;
    AllocateBlockMemory(block, nSize, nHigh, nClass);
    return std::max({nClass, block.nBlockAlignment, block.nTempAlignment}) >= 3 ? dtLong : dtShort;
}

int OperandBytes(const COperand& operand) {
    switch (operand.GetDataType()) {
    case dtByte:
        return 1;
    case dtLong:
    case dtFloat:
        return 4;
    default:
        return 2;
    }
}

// Whether a constant lies outside the values of a byte or short parameter.
bool ConstantOutsideType(int nType, bool bSigned, int32_t nValue) {
    if (nType == dtByte)
        return bSigned ? nValue < -128 || nValue > 127 : nValue < 0 || nValue > 255;
    if (nType == dtShort)
        return nValue < -32768 || nValue > 32767;
    return false;
}

// Whether a value bound to a parameter may be changed by the store of the call's result into
// the target: the target is a variable (not a temporary of the expansion) and the two share a
// byte, or either is an element reached through an index or an address, which may lie anywhere
// or be indexed by the target. The body's first partial store into the target would then change
// what it still reads ("x = f(x)" with "return 1 + v" becomes x = 1; x += x).
bool TargetMayChangeValue(const COperand& value, const COperand& target) {
    if (target.GetStorageClass() == scTemporary || target.GetStorageClass() == scHandedOver)
        return false;
    const bool bTargetMemory = IsMemorySourceType(target.GetSourceType()) || target.IsIndirectAccess();
    const bool bValueMemory = IsMemorySourceType(value.GetSourceType()) || value.IsIndirectAccess();
    if (!bTargetMemory || !bValueMemory)
        return false;
    if (value.IsIndirectAccess() || value.IsIndexed() || target.IsIndirectAccess() || target.IsIndexed())
        return true;
    // A temporary is no part of a variable. Nor are its bytes final before addresses are
    // assigned: compared there, it could seem to lie on the target in one pass and not in the
    // other, and the two passes would lay out the block's temporaries differently.
    if (value.GetStorageClass() == scTemporary || value.GetStorageClass() == scHandedOver)
        return false;
    const int a = value.GetByteAddress();
    const int b = target.GetByteAddress();
    if (a < 0 || b < 0)
        return value.Overlaps(target) || target.Overlaps(value);
    return a < b + OperandBytes(target) && b < a + OperandBytes(value);
}

// A binding is followed to what it is bound to, through every enclosing inline expansion, or an
// index that is itself a parameter is taken as one that may change. A parameter of an enclosing
// expansion bound straight to its argument is that argument's place, not a variable of its own:
// a body that changes the argument's variables changes it without ever naming the parameter.
// Every binding is followed here (each expansion records its parameters' arguments while it
// runs), so no index need be taken as changing for being a parameter alone. Each binding's
// argument names only parameters bound before it, so every walk ends.

constexpr size_t kEveryBinding = static_cast<size_t>(-1);

// The binding of an enclosing expansion's parameter among the first nBelow, at nAt; null when
// the symbol is no such parameter.
const CActiveBinding* FindBinding(const CSymbol* pSymbol, size_t nBelow, size_t& nAt) {
    const std::vector<CActiveBinding>& bindings = CodeGenState().activeBindings;
    for (size_t i = std::min(nBelow, bindings.size()); i-- > 0;)
        if (bindings[i].pParameter == pSymbol) {
            nAt = i;
            return &bindings[i];
        }
    return nullptr;
}

// Whether `where` may name the symbol: itself, or through an enclosing expansion's parameter
// that stands for an argument naming it. Only an argument can name such a parameter; a body
// names the parameters of its own procedure alone.
template <class TWhere> bool MayName(TWhere& where, CSymbol* pSymbol, size_t nBelow) {
    if (where.MayReferenceSymbol(pSymbol))
        return true;
    if constexpr (std::is_base_of_v<CExpression, TWhere>) {
        const std::vector<CActiveBinding>& bindings = CodeGenState().activeBindings;
        for (size_t j = std::min(nBelow, bindings.size()); j-- > 0;) {
            const CActiveBinding& binding = bindings[j];
            if (!binding.bCopy && where.MayReferenceSymbol(binding.pParameter) &&
                MayName(*binding.pArgument, pSymbol, j))
                return true;
        }
    }
    return false;
}

template <class TWhere> bool BodyMayChangePlace(TWhere& body, CExpression* E, size_t nBelow = kEveryBinding);

// Whether the body may change a variable the symbol stands for: the symbol, or what an
// enclosing expansion's parameter is bound to.
template <class TWhere> bool BodyMayChangeSymbol(TWhere& body, CSymbol* pSymbol, size_t nBelow) {
    if (MayName(body, pSymbol, kEveryBinding))
        return true;
    size_t nAt = 0;
    const CActiveBinding* pBinding = FindBinding(pSymbol, nBelow, nAt);
    return pBinding && !pBinding->bCopy && BodyMayChangePlace(body, pBinding->pArgument, nAt);
}

// Whether the body (or another argument) names a variable that the argument's place is made of:
// the variable, the array and the variables of an element's index, the sides of a member access.
template <class TWhere> bool BodyMayChangePlace(TWhere& body, CExpression* E, size_t nBelow) {
    if (!E || E->IsConstant())
        return false;
    if (auto* pReference = dynamic_cast<CVariableRefExpr*>(E))
        return (pReference->pSymbol && BodyMayChangeSymbol(body, pReference->pSymbol, nBelow)) ||
               BodyMayChangePlace(body, pReference->pIndices[0], nBelow) ||
               BodyMayChangePlace(body, pReference->pIndices[1], nBelow);
    if (auto* pMember = dynamic_cast<CMemberAccessExpr*>(E))
        return BodyMayChangePlace(body, pMember->pStructSide, nBelow) ||
               BodyMayChangePlace(body, pMember->pMemberSide, nBelow);
    if (auto* pConditional = dynamic_cast<CConditionalExpr*>(E))
        if (BodyMayChangePlace(body, pConditional->pCondition, nBelow))
            return true;
    if (auto* pOperator = dynamic_cast<COperatorExpr*>(E))
        return BodyMayChangePlace(body, pOperator->pLeft, nBelow) ||
               BodyMayChangePlace(body, pOperator->pRight, nBelow);
    if (auto* pUnary = dynamic_cast<CUnaryBaseExpr*>(E))
        return BodyMayChangePlace(body, pUnary->pOperand, nBelow);
    CSymbol* pSymbol = E->GetSymbol();
    return !pSymbol || BodyMayChangeSymbol(body, pSymbol, nBelow);
}

// Whether the body (or another argument) names a variable that an element's index is made of:
// the variables of its indexes, of the indexes of a struct element whose member it is, of the
// element an enclosing expansion's parameter is bound to.
template <class TWhere> bool IndexMayChange(TWhere& body, CExpression* E, size_t nBelow = kEveryBinding) {
    if (auto* pReference = dynamic_cast<CVariableRefExpr*>(E)) {
        if (BodyMayChangePlace(body, pReference->pIndices[0], nBelow) ||
            BodyMayChangePlace(body, pReference->pIndices[1], nBelow))
            return true;
        size_t nAt = 0;
        const CActiveBinding* pBinding =
            pReference->pSymbol ? FindBinding(pReference->pSymbol, nBelow, nAt) : nullptr;
        return pBinding && pBinding->bIndexed && IndexMayChange(body, pBinding->pArgument, nAt);
    }
    if (auto* pMember = dynamic_cast<CMemberAccessExpr*>(E))
        return IndexMayChange(body, pMember->pStructSide, nBelow) ||
               IndexMayChange(body, pMember->pMemberSide, nBelow);
    return false;
}

// One parameter's binding for the length of an expansion: its declared operand comes back after.
struct CBoundParameter {
    CVariableSymbol* pParameter;
    COperand declared;
    // The bound operand is a temporary of this call's own, given back at its end; one that an
    // enclosing expansion lends (its own parameter passed on) stays that expansion's.
    bool bOwnTemporary = false;
};

class CExpansion {
  public:
    CExpansion(CProcedureCallExpr& callIn, bool bIntrinsicIn)
        : call(callIn), pProcedure(callIn.pProcedure), bIntrinsic(bIntrinsicIn) {}

    void Run();

  private:
    void Bind(CVariableSymbol& parameter, CExpression* pExpression);
    bool ReferenceArgumentMayChangePlace(CVariableSymbol& parameter, CExpression* pExpression);
    bool ReferenceArgumentMayChangeIndex(CVariableSymbol& parameter, CExpression* pExpression);
    template <class TMay> bool AnotherReferenceArgument(CVariableSymbol& parameter, TMay fnMay);
    void BindToAddress(COperand& value, CExpression* pExpression);
    std::string BindArguments();
    bool ReserveRecordedFrame(CExpandableProcedureCodeSegment& B, const std::string& strPassSeq, int32_t& k);
    bool RecordFrame(CExpandableProcedureCodeSegment& B, CBlockStatement* C, int nDepth, int32_t M,
                     const std::string& strPassSeq, int32_t& k);
    void UnbindAll();
    bool Reserve(int32_t nStart, int32_t nSize, int32_t& k, const char* pszOutOfMemory);
    std::string Kind() const { return bIntrinsic ? "Intrinsic" : "Inline"; }

    CProcedureCallExpr& call;
    CProcedureSymbol* pProcedure;
    bool bIntrinsic;
    std::vector<CBoundParameter> bound;
    std::vector<COperand> extraArguments;
    size_t nFirstBinding = 0; // this call's first in the bindings under way
};

void CExpansion::Bind(CVariableSymbol& Q, CExpression* E) {
    CBoundParameter record{&Q, Q.opValue, false};
    bound.push_back(record);
    if (!E)
        return;
    const int nQType = record.declared.GetDataType() <= dtString ? record.declared.GetDataType()
                                                                 : Q.GetResolvedTypeDescriptor().nDataType;
    const bool bSigned = record.declared.GetSignedFlag();
    if (E->GetResultDataType() == dtString && E->IsConstant()) {
        Q.opValue.SetPooledString(-1, E->GetStringValue());
        return;
    }
    if (!bIntrinsic) {
        switch (Q.GetResolvedTypeDescriptor().nBaseType) {
        case btVoid:
        case btNumeric:
        case btBool:
        case btBaseTypedef:
        case btString:
        case btStruct:
            break;
        default:
            return;
        }
    }
    COperand V;
    GenerateValueFor(E, nQType, V);
    const bool bImmediate = V.GetSourceType() == srcImmediate;
    const bool bByValue = Q.nIndirection == indNone;
    // A reference names the element of the call: where the body, a function it calls or another
    // reference argument may change what the element's index is made of, the parameter is bound
    // to the element's address, taken once here, as a subroutine's parameter holds it.
    if (!bIntrinsic && !bByValue && !bImmediate && (V.IsIndexed() || V.IsIndirectAccess()) &&
        ((pProcedure->pCodeSegment && IndexMayChange(*pProcedure->pCodeSegment, E)) ||
         ReferenceArgumentMayChangeIndex(Q, E)))
        BindToAddress(V, E);
    bool bDirect = !(bImmediate && (nQType == dtFloat || V.GetValue() > 32767 ||
                                    (nQType == dtLong && V.GetValue() < -32768)));
    // A constant wider than the parameter is cut to it, as a subroutine's parameter store cuts it.
    if (bDirect && bImmediate && ConstantOutsideType(nQType, bSigned, V.GetValue()))
        bDirect = false;
    // A short bound to a long parameter would carry the body's arithmetic at short width.
    // Nor a byte of the other signedness: the body would read it as the argument's type.
    if (bDirect && bByValue && !bImmediate)
        bDirect =
            V.GetDataType() == nQType && (nQType != dtByte || (V.IsSigned() && V.GetSignedFlag()) == bSigned);
    // A byte reference is the caller's byte seen with the parameter's signedness, as a subroutine
    // reads it through its address.
    if (!bByValue && !bImmediate && nQType == dtByte && V.GetDataType() == dtByte &&
        (V.IsSigned() && V.GetSignedFlag()) != bSigned)
        V.Retype(dtByte, bSigned);
    // A body that changes its by-value parameter gets a copy: bound to the argument's own variable
    // (or device) it would change the caller's value, bound to a constant it could not be
    // written at all. A temporary of this call is a copy already; an element reached through a
    // temporary index is not, the element is the caller's.
    const bool bCopy = V.GetStorageClass() == scTemporary && !V.IsIndirectAccess() && !V.IsIndexed();
    // An enclosing expansion's temporary is its copy, but not when it holds the address of the
    // caller's element: that element is reached through it.
    const bool bLentCopy = V.GetStorageClass() == scHandedOver && !V.IsIndirectAccess() && !V.IsIndexed();
    auto* pParameter = dynamic_cast<CIntrinsicParameterSymbol*>(&Q);
    if (bDirect && bByValue && pParameter && pParameter->bWrittenByBody && (bImmediate || !bCopy))
        bDirect = false;
    if (bDirect && !bImmediate && TargetMayChangeValue(V, pProcedure->opReturnValue))
        bDirect = false;
    // Nor when the body names what the argument's place is made of: a by-value parameter keeps
    // the value of the call even where the body changes that variable, the array of an element
    // (a constant index of the body may name the element of a computed one) or a variable of
    // the index.
    if (bDirect && bByValue && !bImmediate && !bCopy && !bLentCopy && pProcedure->pCodeSegment &&
        BodyMayChangePlace(*pProcedure->pCodeSegment, E))
        bDirect = false;
    // Nor when another argument passed by reference or address names that place: the body
    // changes the caller's variable through that parameter without naming it ("f(g, g)" with
    // "short &r, short v" and "r++; r += v").
    if (bDirect && bByValue && !bImmediate && !bCopy && !bLentCopy && ReferenceArgumentMayChangePlace(Q, E))
        bDirect = false;
    if (bDirect && bImmediate) {
        const int nStorage = V.GetStorageDataType();
        const bool bChecked = !bIntrinsic || bByValue;
        if (bChecked && nStorage == dtFloat && nQType < dtFloat) {
            bDirect = false;
        } else {
            V.ForceDataType(nQType, bSigned);
            if (bChecked && nStorage == dtString && nQType != dtString)
                bDirect = false;
        }
    }
    if (bDirect) {
        Q.opValue = V;
    } else {
        COperand T;
        AllocateTemporary(T, E, nQType);
        if (nQType == dtByte && !bSigned)
            T.Retype(dtByte, false);
        EmitOperation(E, T, gopAssign, V);
        Q.opValue = T;
    }
    bound.back().bOwnTemporary = Q.opValue.GetStorageClass() == scTemporary;
    HoldOperandForProcedure(pProcedure, Q.opValue);
    const bool bIndexed = Q.opValue.IsIndexed();
    CodeGenState().activeBindings.push_back(
        {&Q, E, bound.back().bOwnTemporary && !bIndexed && !Q.opValue.IsIndirectAccess(), bIndexed});
}

// Whether the argument of another reference parameter of the call answers fnMay.
template <class TMay> bool CExpansion::AnotherReferenceArgument(CVariableSymbol& Q, TMay fnMay) {
    CCallArgument* pArgument = call.pFirstArgument;
    for (CSymbol* p = pProcedure->GetFirstParameter(); p;) {
        auto* R = dynamic_cast<CIntrinsicParameterSymbol*>(p);
        if (!R)
            break;
        CExpression* A = ArgumentOrDefault(pArgument, *R);
        if (R != &Q && R->nIndirection != indNone && A && fnMay(*A))
            return true;
        pArgument = pArgument ? pArgument->pNextArgument : nullptr;
        p = R->GetNextParameter();
    }
    return false;
}

bool CExpansion::ReferenceArgumentMayChangeIndex(CVariableSymbol& Q, CExpression* E) {
    return AnotherReferenceArgument(Q, [E](CExpression& A) { return IndexMayChange(A, E); });
}

// V := the address of the element V names, in a word of this call; V reads and writes through it.
void CExpansion::BindToAddress(COperand& V, CExpression* E) {
    COperand address;
    AllocateTemporary(address, E, dtShort);
    if (address.IsUndefined())
        return;
    const int nDataType = V.GetDataType();
    const bool bSigned = V.GetSignedFlag();
    EmitOperation(E, address, opcAddressOf, V);
    V.CopyFrom(address);
    V.SetSourceType(srcWordAddressed);
    V.ForceDataType(nDataType, bSigned);
}

bool CExpansion::ReferenceArgumentMayChangePlace(CVariableSymbol& Q, CExpression* E) {
    return AnotherReferenceArgument(Q, [E](CExpression& A) { return BodyMayChangePlace(A, E); });
}

void CExpansion::UnbindAll() {
    std::vector<CActiveBinding>& bindings = CodeGenState().activeBindings;
    bindings.resize(std::min(bindings.size(), nFirstBinding));
    for (CBoundParameter& record : bound) {
        COperand& operand = record.pParameter->opValue;
        if (record.bOwnTemporary && IsMemoryOrIndirectIntrinsicSourceType(operand.GetSourceType())) {
            ReleaseOperandFromProcedure(operand, pProcedure);
            ReleaseTemporary(operand, &call);
        }
        operand = record.declared;
    }
    bound.clear();
    for (COperand& operand : extraArguments)
        ReleaseTemporary(operand, &call);
    extraArguments.clear();
}

bool CExpansion::Reserve(int32_t nStart, int32_t nSize, int32_t& k, const char* pszOutOfMemory) {
    auto* B = static_cast<CExpandableProcedureCodeSegment*>(pProcedure->pCodeSegment);
    CBlockStatement* C = TheCompilation().pCurrentScope;
    // The first pass reserves on a multiple of 4 always: an expansion met later may give the
    // body a long temporary, so that the second pass lays the frame out as a long one, and it
    // must find it no higher than the first pass did.
    if (!AllocateBlockWords(nStart, nSize, k, InEmitCalls() ? ExpansionDataType(*B) : dtLong, &call)) {
        ReportTextAtNode(&call, sevSevere, pszOutOfMemory);
        return false;
    }
    B->SetSegmentValue((C ? GetBlockMemoryBase(*C) : 0) + 2 * k);
    codegen::AssignNestedBases(*B, 0);
    return true;
}

// The parameters bound to the call's arguments (an intrinsic's arguments past its parameters
// evaluated in order), and the call's text for the messages raised inside. An argument that
// calls the same procedure again ("f(f(1))") is expanded first and leaves the procedure's
// return operand and busy flag to this call again.
std::string CExpansion::BindArguments() {
    const COperand savedReturn(pProcedure->opReturnValue);
    nFirstBinding = CodeGenState().activeBindings.size();
    const std::string strName = pProcedure->GetName();
    std::string strCall = strName + "(";
    CCallArgument* pArgument = call.pFirstArgument;
    bool bFirst = true;
    for (CSymbol* p = pProcedure->GetFirstParameter(); p;) {
        auto* Q = dynamic_cast<CIntrinsicParameterSymbol*>(p);
        if (!Q)
            break;
        Bind(*Q, ArgumentOrDefault(pArgument, *Q));
        if (!bFirst)
            strCall += ", ";
        bFirst = false;
        if (pArgument && pArgument->pExpression)
            strCall += DisplayText(*pArgument->pExpression);
        pArgument = pArgument ? pArgument->pNextArgument : nullptr;
        p = Q->GetNextParameter();
    }
    if (bIntrinsic) {
        for (; pArgument; pArgument = pArgument->pNextArgument) {
            if (!pArgument->pExpression)
                continue;
            if (extraArguments.size() >= 10) {
                ReportTextAtNode(
                    &call, sevError,
                    FormatText("More than 10 extra arguments in call of intrinsic procedure '%s'",
                               strName.c_str()));
                break;
            }
            COperand extra;
            codegen::GenerateValue(*pArgument->pExpression, extra);
            extraArguments.push_back(extra);
            strCall += (bFirst ? "" : ", ") + DisplayText(*pArgument->pExpression);
            bFirst = false;
        }
    }
    strCall += ")";
    pProcedure->opReturnValue = savedReturn;
    pProcedure->bBusy = 1;
    return strCall;
}

// Pass 2: the frame the first pass recorded at this call is reserved again (from 0 when it
// recorded none).
bool CExpansion::ReserveRecordedFrame(CExpandableProcedureCodeSegment& B, const std::string& strPassSeq,
                                      int32_t& k) {
    const int32_t M = BlockNeed(B);
    if ((call.nExpansionStart < 0 || call.nExpansionSize < 0) &&
        M != call.nExpansionStart + call.nExpansionSize)
        ReportTextAtNode(
            &call, sevSevere,
            FormatText("%s proc '%s' memory [%d/%d] req't is bad value.[%d] Pass/Seq: '%s.", Kind().c_str(),
                       pProcedure->GetName().c_str(), static_cast<int>(call.nExpansionStart),
                       static_cast<int>(call.nExpansionSize), static_cast<int>(M), strPassSeq.c_str()));
    call.nExpansionStart = std::max<int32_t>(call.nExpansionStart, 0);
    call.nExpansionSize = std::max<int32_t>(call.nExpansionSize, 0);
    return Reserve(call.nExpansionStart, call.nExpansionSize, k, "Out of memory for nested inline variables");
}

// Pass 1, after the body: the frame the expansion needed (M, the body's memory need) is recorded
// at the call and reserved in the calling block C.
bool CExpansion::RecordFrame(CExpandableProcedureCodeSegment& B, CBlockStatement* C, int nDepth, int32_t M,
                             const std::string& strPassSeq, int32_t& k) {
    const std::string strName = pProcedure->GetName();
    const int32_t nStart = B.GetTempBase();
    const bool bUnset = call.nExpansionStart == -1 && call.nExpansionSize == -1;
    const bool bSame = call.nExpansionStart == nStart && call.nExpansionSize == M - nStart;
    // A nested call is expanded once per expansion of its caller, and a call in a system
    // header is walked again by the next compile: the same requirement again is no fault.
    // A nested call's frame may need a little more in one expansion of its caller than in
    // another (the padding of its temporaries): it keeps the largest, which the second pass
    // reserves at every one of them.
    const int32_t nRecorded = bUnset ? 0 : call.nExpansionStart + call.nExpansionSize;
    const bool bNested = !bUnset && nDepth >= 2;
    if (bNested && nRecorded > M)
        M = nRecorded;
    if (!bUnset && !bSame && !bNested)
        ReportTextAtNode(
            &call, sevSevere,
            FormatText("%s proc '%s' memory [%d/%d] is not uninitialized value (-1) Pass/Seq: '%s.",
                       Kind().c_str(), strName.c_str(), static_cast<int>(call.nExpansionStart),
                       static_cast<int>(call.nExpansionSize), strPassSeq.c_str()));
    call.nExpansionStart = nStart;
    call.nExpansionSize = M - nStart;
    CodeGenState().recordedFrames.push_back(&call);
    const bool bTrace = CompileOptions().bTraceRegisterAllocation != 0;
    if (bTrace) {
        ReportTextAtNode(&call, sevDebug,
                         FormatText("Allocating %s proc '%s' memory requirements [%d/%d]. Pass/Seq: '%s.",
                                    Kind().c_str(), strName.c_str(), static_cast<int>(call.nExpansionStart),
                                    static_cast<int>(call.nExpansionSize), strPassSeq.c_str()));
        ReportTextAtNode(
            C, sevDebug,
            FormatText(bIntrinsic ? "Allocating %d/%d Intrinsic proc '%s'. Current Block HWM: Variable %d; "
                                    "Temp %d; Pass/Seq: '%s (inline block)"
                                  : "Allocating %d/%d inline proc '%s'. Current Block HWM: Variable %d; "
                                    "Temp %d; Pass/Seq: '%s (inline block)",
                       static_cast<int>(call.nExpansionStart), static_cast<int>(call.nExpansionSize),
                       strName.c_str(), static_cast<int>(C ? C->GetTempBase() : 0),
                       static_cast<int>(C ? C->nTempHighWaterMark : 0), strPassSeq.c_str()));
    }
    const bool bReserved =
        Reserve(call.nExpansionStart, call.nExpansionSize, k, "Out of memory for inline variables");
    if (bReserved && bTrace)
        ReportTextAtNode(&call, sevDebug,
                         FormatText("%s proc '%s' memory starts at %d within current block. Pass/Seq: '%s.",
                                    Kind().c_str(), strName.c_str(), static_cast<int>(B.GetSegmentValue()),
                                    strPassSeq.c_str()));
    return bReserved;
}

void CExpansion::Run() {
    auto* B = dynamic_cast<CExpandableProcedureCodeSegment*>(pProcedure->pCodeSegment);
    CBlockStatement* C = TheCompilation().pCurrentScope;
    if (!B) {
        ReportTextAtNode(&call, sevSevere, "NULL pointer found for parent definition block");
        return;
    }
    if (!bIntrinsic && B->bExpanding) {
        ReportTextAtNode(&call, sevSevere, "Recursive inline procedure calls not allowed");
        return;
    }
    const std::string strName = pProcedure->GetName();
    PushInlineExpansion(call.pos, pProcedure->GetSignatureText());
    const int nDepth = GetInlineExpansionDepth();
    const std::string strStart =
        FormatText(bIntrinsic ? "Start intrinsic function '%s' call" : "Start inline function '%s' call",
                   strName.c_str());
    CCommentInstruction* pStartComment = nullptr;
    if (InEmitCalls())
        pStartComment =
            NewComment(call.pos, strStart, nDepth < 2 || !IsSystemIncludeFile(call.pos.nFileIndex), false);
    pProcedure->bBusy = 1;
    const std::string strCall = BindArguments();

    CBlockStatement* pSavedLink = B->pExpandedInto;
    const int32_t nSavedBase = B->GetSegmentValue();
    const int32_t nSavedTempBase = B->GetTempBase();
    const std::string strPassSeq = FormatPassSeq();
    int32_t k = 0;
    bool bReserved = false;
    if (InEmitCalls())
        bReserved = ReserveRecordedFrame(*B, strPassSeq, k);
    B->pExpandedInto = C;
    B->bExpanding = true;
    SetInlineExpansionName(strCall);
    if (pStartComment)
        pStartComment->SetComment(strStart);

    if (bIntrinsic)
        GenerateIntrinsicAsmCode(*B, call, extraArguments);
    else
        GenerateInlineFunctionBody(*B);
    // Both passes lay the body's memory out again here (its padding is kept in the block).
    const int32_t M = BlockNeed(*B);
    if (!InEmitCalls())
        bReserved = RecordFrame(*B, C, nDepth, M, strPassSeq, k);

    pProcedure->bBusy = 0;
    B->pExpandedInto = pSavedLink;
    B->bExpanding = false;
    B->SetSegmentValue(nSavedBase);
    B->nTempBase = nSavedTempBase;
    UnbindAll();
    if (bReserved)
        FreeBlockWords(call.nExpansionStart, call.nExpansionSize, k);
    if (InEmitCalls())
        NewComment(call.pos,
                   FormatText(bIntrinsic ? "End Intrinsic function '%s'" : "End Inline function '%s'",
                              strName.c_str()),
                   false, false);
    PopInlineExpansion();
}

} // namespace

// ---- expansion memory -----------------------------------------------------------------------------

bool AllocateBlockWords(int32_t a, int32_t b, int32_t& nWordIndex, int nDataType,
                        const CSyntaxObject* pNode) {
    nWordIndex = 0;
    CBlockStatement* pBlock = TheCompilation().pCurrentScope;
    const int32_t nSize = a + b;
    if (nSize <= 0 || !pBlock)
        return true;
    constexpr int kWords = CBlockStatement::nTemporaryWords;
    const int32_t nWords = (nSize + 1) / 2;
    // From the first whole word behind the block's variables: an odd base ends in a byte
    // variable, which the word it lies in still holds.
    for (int32_t i = (pBlock->GetTempBase() + 1) / 2; i <= kWords - nWords; ++i) {
        // Longs and floats lie on multiples of 4 from the block's start, as its temporaries do
        // (a block that holds them starts on a multiple of 4). Not from the block's address: an
        // expansion's frame gets its address in its caller only after its body in the first
        // pass, so the two passes would place a nested expansion differently.
        if ((nDataType == dtLong || nDataType == dtFloat) && i % 2 != 0)
            continue;
        if (!std::all_of(pBlock->TemporaryWordMap + i, pBlock->TemporaryWordMap + i + nWords,
                         [](uint8_t w) { return w == 0; }))
            continue;
        if (CompileOptions().bTraceRegisterAllocation)
            ReportTextAtNode(pNode, sevDebug,
                             FormatText("Allocating %d inline proc memory. VariableHWM %d+%d. TempHWM %d+%d. "
                                        "Pass/Seq: '%s",
                                        static_cast<int>(nSize), static_cast<int>(pBlock->GetTempBase()),
                                        static_cast<int>(a), static_cast<int>(pBlock->nTempHighWaterMark),
                                        static_cast<int>(b), FormatPassSeq().c_str()));
        std::fill(pBlock->TemporaryWordMap + i, pBlock->TemporaryWordMap + i + nWords, uint8_t{1});
        nWordIndex = i;
        AllocateTemporarySlot(*pBlock, pNode, (i + nWords) * 2 - 1,
                              nDataType == dtLong || nDataType == dtFloat ? 3 : 2);
        return true;
    }
    ReportTextAtNode(
        pNode, sevError,
        "Not enought memory to allocate variables. Move some variable definitions to global scope "
        "level to make\nroom within task and function definitions for variables");
    return false;
}

void FreeBlockWords(int32_t a, int32_t b, int32_t nWordIndex) {
    CBlockStatement* pBlock = TheCompilation().pCurrentScope;
    if (!pBlock || a + b <= 0)
        return;
    const int32_t nEnd = std::min<int32_t>(nWordIndex + (a + b + 1) / 2, CBlockStatement::nTemporaryWords);
    for (int32_t i = std::max<int32_t>(nWordIndex, 0); i < nEnd; ++i)
        pBlock->TemporaryWordMap[i] = 0;
}

CCodeSegment* GenerateInlineFunctionBody(CCodeSegment& segment) {
    auto* pExpandable = dynamic_cast<CExpandableProcedureCodeSegment*>(&segment);
    CInstruction* pSavedStart = segment.pStartLabel;
    CInstruction* pSavedReturn = segment.code.pReturnLabel;
    if (pExpandable) {
        pExpandable->pSavedStartLabel = pSavedStart;
        pExpandable->pSavedReturnLabel = pSavedReturn;
    }
    const std::string strName = segment.GetSegmentName();
    CBlockStatement* pSaved = nullptr;
    codegen::GenerateEntryCode(segment, strName, &pSaved);
    if (InEmitCalls() && segment.pStartLabel)
        SetInsertionPoint(segment.pStartLabel);
    segment.ClearLabelList();
    for (CStatement* p = segment.pFirstChild; p; p = p->pNextStatement)
        codegen::GenerateStatement(*p);
    if (InEmitCalls() && segment.code.pReturnLabel)
        SetInsertionPoint(segment.code.pReturnLabel);
    if (InEmitCalls())
        if (CReturnInstruction* pReturn = NewReturnPoint(segment.posEnd, true))
            pReturn->SetComment(FormatText("%s (inline)", strName.c_str()));
    // The gotos of the body go to their labels first: the check follows them.
    codegen::ResolveLabels(segment, &segment);
    segment.CheckReturnPaths();
    segment.GenerateExitCode(pSaved);
    segment.pEndLabel = nullptr;
    segment.pStartLabel = pSavedStart;
    segment.code.pReturnLabel = pSavedReturn;
    return InEmitCalls() ? &segment : nullptr;
}

void ExpandInlineCall(CProcedureCallExpr& call) {
    CExpansion(call, false).Run();
}

void ExpandIntrinsicCall(CProcedureCallExpr& call) {
    CExpansion(call, true).Run();
}
