// The one instruction of a built-in procedure call: the bytes of its "asm" item list, with the
// call's arguments put in where the list names the procedure's parameters. Both passes prepare
// the operands (conversions may take temporaries, so addresses come out the same); only pass 2
// builds the instruction. Each item kind is one row of the item table: how its operand is
// prepared, how its bytes are put, how many there are.
#include "compiler/codegen/expression_dispatch.h"
#include "compiler/codegen/expression_generation.h"
#include "compiler/codegen/instruction_kinds.h"
#include "compiler/codegen/operand_text.h"
#include "compiler/codegen/operation_generation.h"
#include "compiler/codegen/temporaries.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/expressions.h"
#include "compiler/frontend/program_node.h"
#include "compiler/frontend/symbols.h"
#include "core/format.h"
#include "core/opcodes.h"
#include "core/paths.h"

#include <array>
#include <string>

namespace {

enum eAsmKind : int32_t {
    asmByte = 0,
    asmWord = 1,
    asmFunctionReturn = 2,
    asmParameterIndex = 3,
    asmParameterIndexByte = 4,
    asmTaskNameConstant = 5,
    asmTaskNameVariable = 6,
    asmVariable = 7,
    asmShortVariable = 8,
    asmRefByte = 9,
    asmRefWord = 10,
    asmRefLong = 11,
    asmRefFloat = 12,
    asmRefRam = 13,
    asmRefPointer = 14,
    asmRefString = 15,
    asmVoidPointer = 16,
    asmVarArgList = 17,
    asmStringConstant = 18,
    asmFileNameExists = 19,
    asmValidNxtFileName = 20,
    asmRefFileNameExists = 21,
};

bool InEmitIntrinsics() {
    return TheCompilation().nCompilePass == passEmitCode;
}

bool IsValidNxtFileName(const std::string& strName) {
    return strName.find('*') == std::string::npos && strName.size() <= 19 && HasThreeCharExtension(strName);
}

// The name in the robot's file-name form, recorded among the files the program refers to (the
// NXT download sends them); a name that was not already in that form is an error, and the
// converted form takes its place.
void CheckNxtFileName(std::string& strName, const CSourcePosition& position) {
    std::string strConverted = strName;
    bool bRecorded = false;
    const int nCount =
        TheCompilation().pProgramNode ? TheCompilation().pProgramNode->GetReferencedFileCount() : 0;
    for (int i = 0; i < nCount && !bRecorded; ++i)
        bRecorded = TheCompilation().pProgramNode->GetReferencedFile(i).strFileName == strName;
    if (TheCompilation().pProgramNode && !bRecorded && nCount < CProgramNode::kMaxReferencedFiles) {
        AddRobotFileExtension(strConverted, nullptr);
        if (!strConverted.empty())
            TheCompilation().pProgramNode->AddReferencedFile(strConverted, true);
    }
    if (strName.empty() || strConverted != strName) {
        ReportTextAt(position, sevError,
                     FormatText("Bad conversion of '%s' to NXT format filename", strName.c_str()));
        strName = strConverted;
    }
}

// The operand moved into a new temporary of the type, which then stands for it in the listing.
void MoveToTemporary(COperand& operand, int nDataType, CExpression* pExpression) {
    COperand T;
    AllocateTemporary(T, pExpression, nDataType);
    const std::string strText = FormatOperandText(operand);
    EmitOperation(pExpression, T, gopAssign, operand);
    T.SetComment(strText);
    operand = T;
}

// The call's argument for the parameter the item names, or null.
CExpression* MapParameterSymbol(CProcedureCallExpr& call, CVariableSymbol* pSymbol) {
    if (!pSymbol || !call.pProcedure)
        return nullptr;
    CCallArgument* pArgument = call.pFirstArgument;
    for (CSymbol* p = call.pProcedure->GetFirstParameter(); p && pArgument;) {
        auto* pParameter = dynamic_cast<CIntrinsicParameterSymbol*>(p);
        if (!pParameter)
            break;
        if (pParameter == pSymbol)
            return pArgument->pExpression;
        pArgument = pArgument->pNextArgument;
        p = pParameter->GetNextParameter();
    }
    return nullptr;
}

// One expansion's state, which the item rows share: the call, what the list has made so far.
struct CAsmExpansion {
    CProcedureCallExpr& call;
    CProcedureSymbol& procedure;
    const std::string& strName;
    const std::vector<COperand>& extraArguments;
    int nByteIndex = 0; // where the item being prepared begins, for the messages
    CGenericOpcodeInstruction* pInstruction = nullptr;
    int nBytes = 0; // set so far

    void Put(int nValue) { pInstruction->SetInstructionByte(nBytes++, static_cast<uint8_t>(nValue & 0xFF)); }
    void PutOperand(const COperand& operand) {
        Put(operand.GetSourceType());
        Put(operand.GetValue());
        Put(operand.GetValue() >> 8);
    }
    void PutText(const std::string& strText) {
        Put(static_cast<int>(strText.size()) + 1);
        for (char c : strText)
            Put(static_cast<unsigned char>(c));
        Put(0);
    }
};

constexpr int kNoType = -1;
struct AsmItemRow;
// Both passes: the item's operand from its expression (conversions included).
using PrepareItem = void (*)(CAsmExpansion&, const AsmItemRow&, CExpression*, COperand&);
// Pass 2: the item's bytes, with their checks.
using EmitItem = void (*)(CAsmExpansion&, COperand&);
// The bytes the item puts into the instruction.
using CountItemBytes = int (*)(const COperand&, int nExtraCount);

struct AsmItemRow {
    int nKind;
    PrepareItem pfnPrepare;
    EmitItem pfnEmit;
    CountItemBytes pfnCount;
    int nRequiredType;   // the reference kinds: the data type the operand must have (else kNoType)
    bool bPoolsConstant; // a constant operand goes to the constant pool before its bytes
    bool bNeedsOperand;  // an undefined operand is an error (the others take none)
};

// ---- preparing ---------------------------------------------------------------------------------

void PrepareNothing(CAsmExpansion&, const AsmItemRow&, CExpression*, COperand&) {}

void PrepareValue(CAsmExpansion&, const AsmItemRow&, CExpression* pExpression, COperand& operand) {
    if (pExpression)
        codegen::GenerateValue(*pExpression, operand);
}

void PrepareConstant(CAsmExpansion& expansion, const AsmItemRow&, CExpression* pExpression,
                     COperand& operand) {
    if (pExpression && pExpression->IsConstant()) {
        codegen::GenerateValue(*pExpression, operand);
    } else if (InEmitIntrinsics()) {
        ReportTextAtNode(pExpression ? static_cast<const CSyntaxObject*>(pExpression) : &expansion.call,
                         sevError,
                         FormatText("ASM code byte %d of intrinsic '%s' must evaluate to constant expression",
                                    expansion.nByteIndex, expansion.strName.c_str()));
    }
}

// The kinds the expansion does not make (and any unknown kind).
void PrepareRefused(CAsmExpansion& expansion, const AsmItemRow&, CExpression*, COperand&) {
    if (!InEmitIntrinsics())
        ReportTextAt(expansion.call.pos, sevError,
                     FormatText("ASM code byte %d of intrinsic '%s' is invalid parmType",
                                expansion.nByteIndex, expansion.strName.c_str()));
}

void PrepareFunctionReturn(CAsmExpansion& expansion, const AsmItemRow&, CExpression*, COperand& operand) {
    operand.CopyFrom(expansion.procedure.opReturnValue);
}

void PrepareVariable(CAsmExpansion&, const AsmItemRow&, CExpression* pExpression, COperand& operand) {
    if (pExpression)
        codegen::GenerateValue(*pExpression, operand);
    if (operand.GetSourceType() >= srcWordAddressed && IsWordSourceType(operand.GetSourceType()))
        EmitConvertToShort(pExpression, operand);
}

// A variable of the row's data type stays; anything else is copied into a temporary of it.
void PrepareTypedReference(CAsmExpansion&, const AsmItemRow& row, CExpression* pExpression,
                           COperand& operand) {
    if (pExpression)
        codegen::GenerateValue(*pExpression, operand);
    if (!(operand.GetDataType() == row.nRequiredType && IsMemorySourceType(operand.GetSourceType())) &&
        !operand.IsUndefined())
        MoveToTemporary(operand, row.nRequiredType, pExpression);
}

void PrepareRamReference(CAsmExpansion& expansion, const AsmItemRow&, CExpression* pExpression,
                         COperand& operand) {
    if (pExpression)
        codegen::GenerateValue(*pExpression, operand);
    if (!IsMemorySourceType(operand.GetSourceType()))
        operand.AddToConstantPool(operand.GetDataType(), expansion.call.pos);
    if (IsMemorySourceType(operand.GetSourceType()) || operand.IsUndefined())
        return;
    if (!operand.IsConstant())
        MoveToTemporary(operand, operand.GetDataType(), pExpression);
    else if (operand.GetSourceType() != srcConstantPool)
        ReportTextAt(expansion.call.pos, sevError,
                     "Constant value cannot be used for procedure parameter requiring variable address.");
}

void PreparePointer(CAsmExpansion& expansion, const AsmItemRow&, CExpression* pExpression,
                    COperand& operand) {
    if (pExpression)
        codegen::GenerateValue(*pExpression, operand);
    // A pointer or reference argument already is the address.
    CExpression* pArgument =
        pExpression ? MapParameterSymbol(expansion.call, pExpression->GetSymbol()) : nullptr;
    CTypeDescriptor argumentType;
    if (pArgument)
        pArgument->GetResultType(argumentType);
    if ((pArgument && argumentType.nIndirection != indNone) || operand.IsUndefined())
        return;
    COperand T;
    AllocateTemporary(T, pExpression, dtShort);
    const std::string strText = FormatOperandText(operand);
    EmitOperation(pExpression, T, opcAddressOf, operand);
    T.SetComment(strText);
    operand = T;
}

void PrepareString(CAsmExpansion&, const AsmItemRow&, CExpression* pExpression, COperand& operand) {
    if (!pExpression)
        return;
    codegen::GenerateValue(*pExpression, operand);
    operand.SetPooledString(-1, pExpression->GetStringValue());
}

// ---- emitting ----------------------------------------------------------------------------------

void ReportUnlessImmediate(CAsmExpansion& expansion, const COperand& operand, const char* pszFormat) {
    if (operand.GetSourceType() != srcImmediate)
        ReportTextAt(expansion.call.pos, sevError, FormatText(pszFormat, FormatOperandText(operand).c_str()));
}

void EmitOperand(CAsmExpansion& expansion, COperand& operand) {
    expansion.PutOperand(operand);
}

void EmitValueByte(CAsmExpansion& expansion, COperand& operand) {
    expansion.Put(operand.GetValue());
}

void EmitValueWord(CAsmExpansion& expansion, COperand& operand) {
    expansion.Put(operand.GetValue());
    expansion.Put(operand.GetValue() >> 8);
}

void EmitConstantByte(CAsmExpansion& expansion, COperand& operand) {
    ReportUnlessImmediate(expansion, operand, "Parameter '%s' must evaluate to constant byte value");
    EmitValueByte(expansion, operand);
}

void EmitConstantWord(CAsmExpansion& expansion, COperand& operand) {
    ReportUnlessImmediate(expansion, operand, "Parameter '%s' must evaluate to constant word value");
    EmitValueWord(expansion, operand);
}

void EmitFunctionReturn(CAsmExpansion& expansion, COperand& operand) {
    if (operand.IsConstant())
        ReportTextAt(expansion.call.pos, sevError,
                     "Return location for intrinsc function cannot evaluate to constant");
    else if (!IsMemorySourceType(operand.GetSourceType()))
        ReportTextAt(expansion.call.pos, sevError,
                     "Internal: Return location for intrinsc function must be a RAM variable and not "
                     "built-in variable");
    expansion.PutOperand(operand);
}

void EmitShortVariable(CAsmExpansion& expansion, COperand& operand) {
    const int nHigh = (operand.GetValue() >> 8) & 0xFF;
    if (nHigh != 0x00 && nHigh != 0xFF)
        ReportTextAt(expansion.call.pos, sevError,
                     FormatText("Parameter '%s' index must evaluation to one byte value",
                                FormatOperandText(operand).c_str()));
    expansion.Put(operand.GetSourceType());
    expansion.Put(operand.GetValue());
}

void EmitVarArgList(CAsmExpansion& expansion, COperand&) {
    expansion.Put(static_cast<int>(expansion.extraArguments.size()));
    for (const COperand& extra : expansion.extraArguments)
        expansion.PutOperand(extra);
}

void EmitString(CAsmExpansion& expansion, COperand& operand) {
    expansion.PutText(operand.GetStringValue());
}

void EmitFileName(CAsmExpansion& expansion, COperand& operand) {
    std::string strText = operand.GetStringValue();
    AddRobotFileExtension(strText, nullptr);
    expansion.PutText(strText);
}

// A pooled name is checked (and recorded) in the robot's form; the bytes refer to the pool.
void EmitFileNameReference(CAsmExpansion& expansion, COperand& operand) {
    if (operand.GetSourceType() == srcConstantPool) {
        std::string strText = operand.GetStringValue();
        CheckNxtFileName(strText, expansion.call.pos);
        AddRobotFileExtension(strText, nullptr);
        if (!IsValidNxtFileName(strText))
            ReportTextAt(expansion.call.pos, sevError,
                         FormatText("Illegal NXT filename '%s'", strText.c_str()));
    }
    expansion.PutOperand(operand);
}

// ---- counting ----------------------------------------------------------------------------------

template <int N> int FixedBytes(const COperand&, int) {
    return N;
}

int VarArgListBytes(const COperand&, int nExtraCount) {
    return 1 + 3 * nExtraCount;
}

// The text, its length byte and its closing 0.
int StringBytes(const COperand& operand, int) {
    return static_cast<int>(operand.GetStringValue().size()) + 2;
}

int FileNameBytes(const COperand& operand, int) {
    std::string strText = operand.GetStringValue();
    AddRobotFileExtension(strText, nullptr);
    return static_cast<int>(strText.size()) + 2;
}

// ---- the items ---------------------------------------------------------------------------------

// By kind, in the order of the kinds' numbers: kind, prepare, emit, byte count, required type,
// pools a constant, needs an operand.
const AsmItemRow kAsmItems[] = {
    {asmByte, PrepareConstant, EmitConstantByte, FixedBytes<1>, kNoType, false, true},
    {asmWord, PrepareConstant, EmitConstantWord, FixedBytes<2>, kNoType, false, true},
    {asmFunctionReturn, PrepareFunctionReturn, EmitFunctionReturn, FixedBytes<3>, kNoType, false, false},
    {asmParameterIndex, PrepareRefused, EmitValueWord, FixedBytes<2>, kNoType, false, true},
    {asmParameterIndexByte, PrepareRefused, EmitValueByte, FixedBytes<1>, kNoType, false, true},
    {asmTaskNameConstant, PrepareValue, EmitValueByte, FixedBytes<1>, kNoType, false, true},
    {asmTaskNameVariable, PrepareValue, EmitOperand, FixedBytes<3>, kNoType, false, true},
    {asmVariable, PrepareVariable, EmitOperand, FixedBytes<3>, kNoType, false, true},
    {asmShortVariable, PrepareValue, EmitShortVariable, FixedBytes<2>, kNoType, false, true},
    {asmRefByte, PrepareTypedReference, EmitOperand, FixedBytes<3>, dtByte, true, true},
    {asmRefWord, PrepareTypedReference, EmitOperand, FixedBytes<3>, dtShort, true, true},
    {asmRefLong, PrepareTypedReference, EmitOperand, FixedBytes<3>, dtLong, true, true},
    {asmRefFloat, PrepareTypedReference, EmitOperand, FixedBytes<3>, dtFloat, true, true},
    {asmRefRam, PrepareRamReference, EmitOperand, FixedBytes<3>, kNoType, true, true},
    {asmRefPointer, PreparePointer, EmitOperand, FixedBytes<3>, kNoType, false, true},
    {asmRefString, PrepareTypedReference, EmitOperand, FixedBytes<3>, dtString, true, true},
    {asmVoidPointer, PrepareRefused, EmitOperand, FixedBytes<3>, kNoType, true, true},
    {asmVarArgList, PrepareNothing, EmitVarArgList, VarArgListBytes, kNoType, false, false},
    {asmStringConstant, PrepareString, EmitString, StringBytes, kNoType, false, true},
    {asmFileNameExists, PrepareString, EmitFileName, FileNameBytes, kNoType, false, true},
    {asmValidNxtFileName, PrepareString, EmitString, StringBytes, kNoType, false, true},
    {asmRefFileNameExists, PrepareTypedReference, EmitFileNameReference, FixedBytes<3>, dtString, true, true},
};

// A kind the parser never gives: refused, three bytes of its operand.
const AsmItemRow kUnknownAsmItem = {-1, PrepareRefused, EmitOperand, FixedBytes<3>, kNoType, false, true};

const AsmItemRow& AsmItemOfKind(int nKind) {
    for (const AsmItemRow& row : kAsmItems)
        if (row.nKind == nKind)
            return row;
    return kUnknownAsmItem;
}

} // namespace

CInstruction* GenerateIntrinsicAsmCode(CCodeSegment& segment, CProcedureCallExpr& call,
                                       std::vector<COperand>& extraArguments) {
    auto* pIntrinsic = dynamic_cast<CIntrinsicProcedureCodeSegment*>(&segment);
    CProcedureSymbol* pProcedure = call.pProcedure;
    CAsmStatement* pList = pIntrinsic ? pIntrinsic->pAsmList : nullptr;
    if (!pList || !pProcedure)
        return nullptr;
    const std::string strName = pProcedure->GetName();
    CBlockStatement* pSavedScope = nullptr;
    segment.EnterScope(segment.pParentBlock, &pSavedScope);

    CAsmExpansion expansion{call, *pProcedure, strName, extraArguments};
    const int nItems = std::min<int>(pList->nOperandCount, CAsmStatement::nMaxOperands);
    const int nExtra = static_cast<int>(extraArguments.size());
    std::array<COperand, CAsmStatement::nMaxOperands> operands;
    for (int i = 0; i < nItems; ++i) {
        const AsmItemRow& row = AsmItemOfKind(pList->nOperandKinds[i]);
        operands[i].Clear();
        row.pfnPrepare(expansion, row, pList->pOperandExpressions[i], operands[i]);
        expansion.nByteIndex += row.pfnCount(operands[i], nExtra);
    }

    if (InEmitIntrinsics()) {
        expansion.pInstruction = new CGenericOpcodeInstruction(call.pos, strName);
        for (int i = 0; i < nItems; ++i) {
            const AsmItemRow& row = AsmItemOfKind(pList->nOperandKinds[i]);
            COperand& operand = operands[i];
            if (row.bNeedsOperand && operand.IsUndefined()) {
                ReportTextAt(call.pos, sevError,
                             "Undefined expression in intrinsic function code generation");
                operand = COperand(srcImmediate, -1, dtShort, "");
            }
            if (row.bPoolsConstant && operand.IsConstant())
                operand.AddToConstantPool(operand.GetDataType(), call.pos);
            row.pfnEmit(expansion, operand);
        }
        CGenericOpcodeInstruction* pInstruction = expansion.pInstruction;
        pInstruction->SetByteCount(expansion.nBytes);
        // The task a call names is listed by its name, as the start of an auto-started task is.
        for (int i = 0; i < nItems; ++i) {
            if (pList->nOperandKinds[i] != asmTaskNameConstant || !pList->pOperandExpressions[i])
                continue;
            CExpression* pArgument = MapParameterSymbol(call, pList->pOperandExpressions[i]->GetSymbol());
            if (pArgument) {
                pInstruction->SetOperandCount(1);
                pInstruction->SetOperandText(0, pArgument->GetText());
            }
            break;
        }
        if (expansion.nBytes > 0 && !IsVariableLengthOpcode(pInstruction->GetByte(0)))
            pInstruction->CheckIntrinsicOpcodeLength();
    }
    for (COperand& operand : operands)
        ReleaseTemporary(operand, &segment);
    segment.LeaveScope(pSavedScope, pSavedScope);
    return expansion.pInstruction;
}
