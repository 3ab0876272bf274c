/*
 * Carries the last compile's output into the simulated interpreter and turns the interpreter's
 * variable memory back into text. Loading flattens the instructions of each task and subroutine to
 * bytes and copies the constant pool; describing walks the top-level declarations and reads each
 * variable at its allocated address. Both start from TheCompilation().pProgramNode, so they must
 * run before the compile state is reset, and the values make sense only in a vm loaded from that
 * same compile.
 */
#include "support/program_globals.h"

#include "compiler/codegen/memory_allocation.h"
#include "compiler/codegen/segment_code.h"
#include "compiler/codegen/segment_generation.h"
#include "compiler/frontend/program_node.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/frontend/statements.h"
#include "compiler/frontend/symbols.h"
#include "compiler/ir/constant_pool.h"
#include "compiler/ir/instruction.h"
#include "compiler/ir/instruction_list.h"
#include "compiler/ir/operand.h"
#include "core/platform_model.h"

#include <cstdio>
#include <cstring>

namespace {

std::vector<uint8_t> CodeOf(CCodeSegment& segment) {
    std::vector<uint8_t> code;
    for (CInstruction* p = segment.code.instructions.GetFirst(); p; p = p->GetNext())
        for (int i = 0; i < p->GetSize(); ++i)
            code.push_back(p->GetByte(i));
    return code;
}

// An index without a file counts as not a user file, so its variables are left out.
bool IsUserFile(int nFileIndex) {
    const CSourceFile* pFile = TheCompilation().sourceFiles.GetFile(nFileIndex);
    return pFile && (pFile->GetKind() == sfMain || pFile->GetKind() == sfUserInclude);
}

// One value at a byte address of variable memory, by data type.
std::string ValueAt(const CBytecodeVm& vm, int32_t nByte, int nDataType, bool bSigned) {
    if (nDataType == dtByte)
        return std::to_string(vm.ReadInteger(bSigned ? 45 : 52, nByte, dtByte));
    // Floats, shorts and longs are read by word index, so byte address 12 is passed as 6. Bytes
    // and strings keep the byte address.
    if (nDataType == dtFloat) {
        char sz[40];
        std::snprintf(sz, sizeof sz, "%g", static_cast<double>(vm.ReadFloat(43, nByte / 2)));
        return sz;
    }
    if (nDataType == dtShort || nDataType == dtLong)
        return std::to_string(vm.ReadInteger(43, nByte / 2, nDataType));
    if (nDataType == dtString)
        return "\"" + vm.ReadStringAt(nByte) + "\"";
    return "?";
}

// Multiplies the dimensions and skips counts of zero or less: 3 by 4 gives 12, and an unsized
// dimension beside a 5 gives 5.
int32_t ElementCount(const CVariableSymbol& variable) {
    const CArrayBounds& bounds = variable.GetDimensions();
    int32_t n = 1;
    for (const CArrayDimension& dim : bounds.dims)
        if (dim.nElementCount > 0)
            n *= dim.nElementCount;
    return n;
}

// Calls itself for struct members, adding each member's byte address to that of its element. With
// an array at byte 20 and a stride of 4, element 2 lies at 28 and its member at offset 2 is read
// at 30. Arrays of several dimensions are numbered straight through, so 2 by 3 runs from [0] to
// [5].
void Describe(const CBytecodeVm& vm, const CVariableSymbol& variable, const std::string& strName,
              int32_t nByte, std::vector<std::string>& lines) {
    const int32_t nCount = variable.IsArray() ? ElementCount(variable) : 1;
    const auto* pStruct = dynamic_cast<const CStructTypedefSymbol*>(variable.GetStructType());
    // Elements of a struct lie at its size rounded up to its alignment, as memory allocation lays
    // them out: a struct of a short and a byte takes four bytes, not three.
    const int32_t nElementSize =
        pStruct ? pStruct->GetElementStride() : OperandDataSize(variable.opValue.GetDataType());
    for (int32_t i = 0; i < nCount; ++i) {
        const std::string strElement = variable.IsArray() ? strName + "[" + std::to_string(i) + "]" : strName;
        const int32_t nAt = nByte + i * nElementSize;
        if (pStruct) {
            for (const CVariableSymbol* p = pStruct->GetFirstMember(); p; p = p->pNextMember)
                Describe(vm, *p, strElement + "." + p->strName, nAt + p->GetByteAddress(), lines);
        } else {
            lines.push_back(strElement + " = " +
                            ValueAt(vm, nAt, variable.opValue.GetDataType(), variable.IsSigned()));
        }
    }
}

} // namespace

int LoadCompiledProgram(CBytecodeVm& vm) {
    if (!TheCompilation().pProgramNode)
        return -1;
    // Must come before the loops below, which find the segments through the task and subroutine
    // tables.
    RegisterCodeSegments(*TheCompilation().pProgramNode);
    vm.SetBigEndian(GetPlatformDescriptor().bBigEndian != 0);
    int nMain = -1;
    // Bounded by both the compiler's table and the interpreter's capacity, whichever is smaller.
    // Empty slots are skipped and the others keep their numbers.
    for (int n = 0; n < kTaskTableSize && n < CBytecodeVm::kMaxTasks; ++n)
        if (CCodeSegment* p = GetTaskSegment(n)) {
            vm.LoadTask(n, CodeOf(*p));
            if (p->GetSegmentName() == "main")
                nMain = n;
        }
    for (int n = 0; n < kSubroutineTableSize && n < CBytecodeVm::kMaxSubroutines; ++n)
        if (CCodeSegment* p = GetSubroutineSegment(n))
            vm.LoadSubroutine(n, CodeOf(*p));
    std::vector<uint8_t> pool;
    for (int i = 0; i < GetConstantPoolSize(); ++i)
        pool.push_back(GetPoolByte(i));
    vm.SetConstantPool(pool);
    return nMain;
}

std::vector<std::string> DescribeGlobals(const CBytecodeVm& vm) {
    std::vector<std::string> lines;
    if (!TheCompilation().pProgramNode)
        return lines;
    for (CStatement* p = TheCompilation().pProgramNode->pFirstChild; p; p = p->pNextStatement) {
        auto* pDeclaration = dynamic_cast<CDeclarationStatement*>(p);
        if (!pDeclaration)
            continue;
        // One statement can declare several variables, as in "int a, b;", so its list is walked
        // too.
        for (CVariableDeclaration* d = pDeclaration->pFirstDeclaration; d; d = d->pNextDeclaration) {
            CVariableSymbol* pVariable = d->pVariable;
            if (!pVariable || !IsUserFile(pVariable->posDeclared.nFileIndex) || pVariable->IsTypedef() ||
                pVariable->IsConstant())
                continue;
            COperand operand;
            MakeVariableOperand(*pVariable, operand);
            // A variable whose operand is not in memory has no byte address to read, so it gets no
            // line.
            if (!IsMemorySourceType(operand.GetSourceType()))
                continue;
            Describe(vm, *pVariable, pVariable->strName, operand.GetByteAddress(), lines);
        }
    }
    return lines;
}
