// The one instruction of a built-in procedure call: the bytes of its "asm" item list, with the
// call's arguments put in where the list names the procedure's parameters. Both passes prepare
// the operands (conversions may take temporaries, so addresses come out the same); only pass 2
// builds the instruction.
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

// The bytes an item puts into the instruction (the string kinds: their text plus two).
int ItemByteCount(int nKind, const COperand& operand, int nExtraCount) {
    switch (nKind) {
    case asmByte:
    case asmParameterIndexByte:
    case asmTaskNameConstant:
        return 1;
    case asmWord:
    case asmParameterIndex:
    case asmShortVariable:
        return 2;
    case asmVarArgList:
        return 1 + 3 * nExtraCount;
    case asmStringConstant:
    case asmFileNameExists:
    case asmValidNxtFileName: {
        std::string strText = operand.GetStringValue();
        if (nKind == asmFileNameExists)
            AddRobotFileExtension(strText, nullptr);
        return static_cast<int>(strText.size()) + 2;
    }
    default:
        return 3;
    }
}

int RequiredType(int nKind) {
    switch (nKind) {
    case asmRefByte:
        return dtByte;
    case asmRefWord:
        return dtShort;
    case asmRefLong:
        return dtLong;
    case asmRefFloat:
        return dtFloat;
    default:
        return dtString;
    }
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

    const int nItems = std::min<int>(pList->nOperandCount, CAsmStatement::nMaxOperands);
    const int nExtra = static_cast<int>(extraArguments.size());
    std::array<COperand, CAsmStatement::nMaxOperands> operands;
    int nByteIndex = 0;
    for (int i = 0; i < nItems; ++i) {
        const int nKind = pList->nOperandKinds[i];
        CExpression* pExpression = pList->pOperandExpressions[i];
        COperand& operand = operands[i];
        operand.Clear();
        switch (nKind) {
        case asmByte:
        case asmWord:
            if (pExpression && pExpression->IsConstant()) {
                codegen::GenerateValue(*pExpression, operand);
            } else if (InEmitIntrinsics()) {
                ReportTextAtNode(
                    pExpression ? static_cast<const CSyntaxObject*>(pExpression) : &call, sevError,
                    FormatText("ASM code byte %d of intrinsic '%s' must evaluate to constant expression",
                               nByteIndex, strName.c_str()));
            }
            break;
        case asmFunctionReturn:
            operand.CopyFrom(pProcedure->opReturnValue);
            break;
        case asmTaskNameConstant:
        case asmTaskNameVariable:
        case asmShortVariable:
            if (pExpression)
                codegen::GenerateValue(*pExpression, operand);
            break;
        case asmVariable:
            if (pExpression)
                codegen::GenerateValue(*pExpression, operand);
            if (operand.GetSourceType() >= srcWordAddressed && IsWordSourceType(operand.GetSourceType()))
                EmitConvertToShort(pExpression, operand);
            break;
        case asmRefByte:
        case asmRefWord:
        case asmRefLong:
        case asmRefFloat:
        case asmRefString:
        case asmRefFileNameExists: {
            if (pExpression)
                codegen::GenerateValue(*pExpression, operand);
            const int nType = RequiredType(nKind);
            if (!(operand.GetDataType() == nType && IsMemorySourceType(operand.GetSourceType())) &&
                !operand.IsUndefined())
                MoveToTemporary(operand, nType, pExpression);
            break;
        }
        case asmRefRam:
            if (pExpression)
                codegen::GenerateValue(*pExpression, operand);
            if (!IsMemorySourceType(operand.GetSourceType()))
                operand.AddToConstantPool(operand.GetDataType(), call.pos);
            if (!IsMemorySourceType(operand.GetSourceType()) && !operand.IsUndefined()) {
                if (operand.IsConstant()) {
                    if (operand.GetSourceType() != srcConstantPool)
                        ReportTextAt(
                            call.pos, sevError,
                            "Constant value cannot be used for procedure parameter requiring variable "
                            "address.");
                } else {
                    MoveToTemporary(operand, operand.GetDataType(), pExpression);
                }
            }
            break;
        case asmRefPointer: {
            if (pExpression)
                codegen::GenerateValue(*pExpression, operand);
            // A pointer or reference argument already is the address.
            CExpression* pArgument =
                pExpression ? MapParameterSymbol(call, pExpression->GetSymbol()) : nullptr;
            CTypeDescriptor argumentType;
            if (pArgument)
                pArgument->GetResultType(argumentType);
            if (pArgument && argumentType.nIndirection != indNone)
                break;
            if (!operand.IsUndefined()) {
                COperand T;
                AllocateTemporary(T, pExpression, dtShort);
                const std::string strText = FormatOperandText(operand);
                EmitOperation(pExpression, T, 0x7D, operand);
                T.SetComment(strText);
                operand = T;
            }
            break;
        }
        case asmVarArgList:
            break;
        case asmStringConstant:
        case asmFileNameExists:
        case asmValidNxtFileName:
            if (pExpression) {
                codegen::GenerateValue(*pExpression, operand);
                operand.SetPooledString(-1, pExpression->GetStringValue());
            }
            break;
        default: // parameterIndex, parameterIndexByte, voidPtr and unknown kinds
            if (!InEmitIntrinsics())
                ReportTextAt(call.pos, sevError,
                             FormatText("ASM code byte %d of intrinsic '%s' is invalid parmType", nByteIndex,
                                        strName.c_str()));
            break;
        }
        nByteIndex += ItemByteCount(nKind, operand, nExtra);
    }

    CGenericOpcodeInstruction* pInstruction = nullptr;
    if (InEmitIntrinsics()) {
        pInstruction = new CGenericOpcodeInstruction(call.pos, strName);
        int b = 0;
        auto put = [&](int nValue) {
            pInstruction->SetInstructionByte(b++, static_cast<uint8_t>(nValue & 0xFF));
        };
        auto putOperand = [&](const COperand& op) {
            put(op.GetSourceType());
            put(op.GetValue());
            put(op.GetValue() >> 8);
        };
        auto putText = [&](const std::string& strText) {
            put(static_cast<int>(strText.size()) + 1);
            for (char c : strText)
                put(static_cast<unsigned char>(c));
            put(0);
        };
        for (int i = 0; i < nItems; ++i) {
            const int nKind = pList->nOperandKinds[i];
            COperand& operand = operands[i];
            if (operand.IsUndefined() && nKind != asmFunctionReturn && nKind != asmVarArgList) {
                ReportTextAt(call.pos, sevError,
                             "Undefined expression in intrinsic function code generation");
                operand = COperand(srcImmediate, -1, dtShort, "");
            }
            if (nKind == asmFunctionReturn) {
                if (operand.IsConstant())
                    ReportTextAt(call.pos, sevError,
                                 "Return location for intrinsc function cannot evaluate to constant");
                else if (!IsMemorySourceType(operand.GetSourceType()))
                    ReportTextAt(
                        call.pos, sevError,
                        "Internal: Return location for intrinsc function must be a RAM variable and not "
                        "built-in variable");
            }
            if (((nKind >= asmRefByte && nKind <= asmRefRam) || nKind == asmRefString ||
                 nKind == asmVoidPointer || nKind == asmRefFileNameExists) &&
                operand.IsConstant())
                operand.AddToConstantPool(operand.GetDataType(), call.pos);
            switch (nKind) {
            case asmByte:
                if (operand.GetSourceType() != srcImmediate)
                    ReportTextAt(call.pos, sevError,
                                 FormatText("Parameter '%s' must evaluate to constant byte value",
                                            FormatOperandText(operand).c_str()));
                put(operand.GetValue());
                break;
            case asmWord:
                if (operand.GetSourceType() != srcImmediate)
                    ReportTextAt(call.pos, sevError,
                                 FormatText("Parameter '%s' must evaluate to constant word value",
                                            FormatOperandText(operand).c_str()));
                put(operand.GetValue());
                put(operand.GetValue() >> 8);
                break;
            case asmParameterIndex:
                put(operand.GetValue());
                put(operand.GetValue() >> 8);
                break;
            case asmParameterIndexByte:
            case asmTaskNameConstant:
                put(operand.GetValue());
                break;
            case asmShortVariable: {
                const int nHigh = (operand.GetValue() >> 8) & 0xFF;
                if (nHigh != 0x00 && nHigh != 0xFF)
                    ReportTextAt(call.pos, sevError,
                                 FormatText("Parameter '%s' index must evaluation to one byte value",
                                            FormatOperandText(operand).c_str()));
                put(operand.GetSourceType());
                put(operand.GetValue());
                break;
            }
            case asmVarArgList:
                put(nExtra);
                for (const COperand& extra : extraArguments)
                    putOperand(extra);
                break;
            case asmStringConstant:
            case asmValidNxtFileName:
                putText(operand.GetStringValue());
                break;
            case asmFileNameExists: {
                std::string strText = operand.GetStringValue();
                AddRobotFileExtension(strText, nullptr);
                putText(strText);
                break;
            }
            case asmRefFileNameExists:
                if (operand.GetSourceType() == srcConstantPool) {
                    std::string strText = operand.GetStringValue();
                    if (InEmitIntrinsics())
                        CheckNxtFileName(strText, call.pos);
                    AddRobotFileExtension(strText, nullptr);
                    if (!IsValidNxtFileName(strText))
                        ReportTextAt(call.pos, sevError,
                                     FormatText("Illegal NXT filename '%s'", strText.c_str()));
                }
                putOperand(operand);
                break;
            default:
                putOperand(operand);
                break;
            }
        }
        pInstruction->SetByteCount(b);
        if (b > 0 && !IsVariableLengthOpcode(pInstruction->GetByte(0)))
            pInstruction->CheckIntrinsicOpcodeLength();
    }
    for (COperand& operand : operands)
        ReleaseTemporary(operand, &segment);
    segment.LeaveScope(pSavedScope, pSavedScope);
    return pInstruction;
}
