/*
 * Lays out variable memory for a compiled program: a variable gets an aligned offset in its block,
 * and blocks and procedures then get base addresses. Variables come first, through
 * FinishVariableAllocation, which moves the block's nTempBase forward. ComputeProgramMemorySize
 * then makes two walks: one sizes the statement tree bottom up and places the code segments one
 * behind another, the other hands base addresses down to nested blocks. The second walk reads the
 * classes and sizes that the first left in the blocks, so it must come later. Sibling blocks share
 * bytes, while code segments lie side by side.
 */
#include "compiler/codegen/memory_allocation.h"

#include "compiler/codegen/statement_dispatch.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/parser.h"
#include "compiler/frontend/program_node.h"
#include "compiler/frontend/symbol_report.h"
#include "compiler/ir/compile_options.h"
#include "core/format.h"
#include "core/platform_model.h"

#include <algorithm>

namespace {

// Sizes are reckoned in 64 bits and held at this cap: far above any variable memory, and low
// enough that alignment and an address added to a capped size still fit 32 bits.
constexpr int64_t kSizeCap = int64_t{1} << 30;

// The argument has to be 64 bits wide already, so that a product is formed in full before it is
// cut to the cap and narrowed.
int32_t CappedSize(int64_t nSize) {
    return static_cast<int32_t>(std::min(nSize, kSizeCap));
}

int32_t MemoryLimit() {
    return GetPlatformDescriptor().nVariableMemory;
}

bool TracingAllocation() {
    return CompileOptions().bTraceRegisterAllocation != 0;
}

// Size and class of one element of a type as the variable sees it.
int32_t TypeMemorySize(const CVariableSymbol& symbol, int32_t& nClass) {
    CTypeDescriptor type;
    symbol.GetResolvedType(type);
    if (auto* pStruct = dynamic_cast<CStructTypedefSymbol*>(type.pTypedef)) {
        // A struct without a recorded alignment counts as class 1. The size is rounded up to the
        // class so that the elements of an array of structs stay aligned: 5 bytes of class 3
        // become 8.
        nClass = pStruct->GetStructAlignment() > 0 ? pStruct->GetStructAlignment() : 1;
        return AlignAddress(pStruct->GetStructSize(), nClass);
    }
    switch (type.nBaseType) {
    case btNumeric:
    case btBool:
    case btBaseTypedef:
        switch (type.nDataType) {
        case dtByte:
            nClass = 1;
            return 1;
        case dtShort:
            nClass = 2;
            return 2;
        case dtLong:
        case dtFloat:
            nClass = 3;
            return 4;
        default:
            // Size 0 with class 0 means that the type has no storage; AllocateVariableMemory gives
            // such a variable no address.
            nClass = 0;
            return 0;
        }
    case btString:
        nClass = 1;
        return 20;
    default:
        nClass = 0;
        return 0;
    }
}

// Multiplies the element counts up to the first zero, which ends the list. A symbol without
// dimensions gives 1, so callers can multiply by the result without asking whether it is an array.
// Capping after each factor keeps the running product from overflowing, however many dimensions
// follow.
int32_t DimensionProduct(const CArrayBounds& bounds) {
    int64_t n = 1;
    for (const CArrayDimension& dim : bounds.dims) {
        if (dim.nElementCount == 0)
            break;
        n = CappedSize(n * dim.nElementCount);
    }
    return static_cast<int32_t>(n);
}

// A symbol without a block of its own belongs to the program's block. That one can be null too, so
// callers must check the result.
CBlockStatement* DefiningBlockOf(const CVariableSymbol& symbol) {
    CBlockStatement* pBlock = symbol.GetDefiningBlock();
    return pBlock ? pBlock : TheCompilation().pProgramNodeBlock;
}

// The next free byte of the variable's block, aligned: the variable's address.
int32_t AssignVariableMemory(CVariableSymbol& symbol, int32_t nClass, int32_t nSize) {
    CBlockStatement* pBlock = DefiningBlockOf(symbol);
    const int32_t nAddress = AlignAddress(pBlock ? pBlock->GetTempBase() : 0, nClass);
    if (TracingAllocation())
        symbol.ReportMessage(sevInfo, FormatText("Assigning variable '%s' memory at %d. Pass '%s'",
                                                 symbol.GetName().c_str(), static_cast<int>(nAddress),
                                                 GetCompilePassName(TheCompilation().nCompilePass)));
    if (!pBlock)
        return nAddress;
    // The block's class only rises here, to the strictest class among its variables;
    // AllocateBlockMemory starts from it when it works out the class of the whole block.
    pBlock->nBlockAlignment = std::max(pBlock->nBlockAlignment, nClass);
    // The variable's end must stay below the limit less one: with a limit of 100, an end of 98 is
    // accepted and 99 is not. After a refusal nTempBase stays where it was, so a smaller variable
    // that follows may still fit, and the address is returned all the same.
    if (int64_t{nAddress} + nSize < MemoryLimit() - 1)
        pBlock->SetTempBase(nAddress + nSize);
    else
        symbol.ReportMessage(sevSevere, "Out of memory for variable allocation.");
    return nAddress;
}

// Appends the member to its struct and returns its offset, while the struct's size and class grow
// with it. With a struct size of 5, a 4-byte member of class 3 goes to offset 8 and the size
// becomes 12. Padding after the last member is left to TypeMemorySize.
int32_t AllocateStructMember(CVariableSymbol& member, int32_t nClass, int32_t nSize) {
    auto* pStruct = dynamic_cast<CStructTypedefSymbol*>(member.pOwner);
    if (!pStruct)
        return 0;
    const int32_t nOffset = AlignAddress(pStruct->GetStructSize(), nClass);
    pStruct->SetStructSize(CappedSize(int64_t{nOffset} + nSize),
                           std::max(pStruct->GetStructAlignment(), nClass));
    return nOffset;
}

} // namespace

// The class is a code, not a byte count: 2 asks for an even offset, 3 for a multiple of four, and
// other values for nothing. Offset 5 needs 1 byte of padding in class 2 and 3 bytes in class 3. A
// higher class also satisfies the lower ones, which is why classes are combined with std::max
// throughout.
int32_t GetAlignmentPadding(int32_t nClass, int32_t nOffset) {
    switch (nClass) {
    case 2:
        return (nOffset & 1) ? 1 : 0;
    case 3:
        return (nOffset % 4) != 0 ? 4 - nOffset % 4 : 0;
    default:
        return 0;
    }
}

int32_t AlignAddress(int32_t nAddress, int32_t nClass) {
    return nAddress + GetAlignmentPadding(nClass, nAddress);
}

int32_t GetTypeMemorySize(const CVariableSymbol& symbol, int32_t& nClass) {
    nClass = 0;
    return TypeMemorySize(symbol, nClass);
}

// The number of elements that the symbol's typedef alone contributes, 1 if it has none. The test
// against the symbol itself keeps a typedef that points to itself from counting its own
// dimensions.
int32_t GetTypedefElementProduct(const CVariableSymbol& symbol) {
    if (auto* pTypedef = dynamic_cast<CVariableSymbol*>(symbol.pTypedef); pTypedef && pTypedef != &symbol)
        return DimensionProduct(pTypedef->dimensions);
    return 1;
}

// Element size times the typedef's dimensions times the variable's own: a 4-byte element, a
// typedef of [3] and a variable of [2] give 24. The product is capped after each step, so a huge
// array comes out as the cap and fails the memory check instead of wrapping round to a small size.
int32_t GetVariableMemorySize(const CVariableSymbol& symbol, int32_t& nClass) {
    nClass = 0;
    if (symbol.IsProcedure())
        return 0;
    // The pointed-to type does not matter here: the platform sets both size and class.
    if (symbol.nIndirection == indPointer || symbol.nIndirection == indReference) {
        const PlatformDescriptor& platform = GetPlatformDescriptor();
        nClass = platform.nPointerAlignment;
        return platform.nPointerSize;
    }
    int64_t nElement = TypeMemorySize(symbol, nClass);
    if (auto* pTypedef = dynamic_cast<CVariableSymbol*>(symbol.pTypedef); pTypedef && pTypedef != &symbol)
        nElement = CappedSize(nElement * DimensionProduct(pTypedef->dimensions));
    return CappedSize(nElement * DimensionProduct(symbol.dimensions));
}

void AllocateVariableMemory(CVariableSymbol& symbol) {
    if (symbol.IsOfBuiltInProcedure()) {
        symbol.bAllocated = 1;
        return;
    }
    // A scalar constant takes no variable memory, but a constant array does, because its elements
    // need an address.
    if ((symbol.IsConstant() && !symbol.IsArray()) || symbol.GetConstructorFlag())
        return;
    int32_t nClass = 0;
    const int32_t nSize = GetVariableMemorySize(symbol, nClass);
    if (nSize == 0)
        return;
    const PlatformDescriptor& platform = GetPlatformDescriptor();
    CTypeDescriptor type;
    symbol.GetResolvedType(type);
    const bool bNumeric =
        type.nBaseType == btNumeric || type.nBaseType == btBool || type.nBaseType == btBaseTypedef;
    // These errors do not end the allocation: the variable still gets its address below, and the
    // compilation can go on to find further errors.
    if (bNumeric && type.nDataType == dtByte && !platform.bByteVariables)
        symbol.ReportMessage(sevError, "'byte' sized variables not supported on platform");
    else if (bNumeric && type.nDataType == dtLong && !platform.bLongVariables)
        symbol.ReportMessage(sevError, "'long' type variables not supported on platform");
    else if (bNumeric && type.nDataType == dtFloat && !platform.bFloatVariables)
        symbol.ReportMessage(sevError, "'float' type variables not supported on platform");
    else if (type.nBaseType == btString && !platform.bStringVariables)
        symbol.ReportMessage(sevError, "'string' type variables not supported on platform");
    // A member gets an offset within its struct and takes nothing from the block; the bytes are
    // counted when a variable of the struct type is allocated.
    if (symbol.pOwner) {
        symbol.SetMemoryLocation(4, AllocateStructMember(symbol, nClass, nSize), nClass);
        return;
    }
    const int32_t nAddress = AssignVariableMemory(symbol, nClass, nSize);
    symbol.SetMemoryLocation(1, nAddress, nClass);
    if (TracingAllocation()) {
        CBlockStatement* pBlock =
            symbol.pDefiningBlock ? symbol.pDefiningBlock : TheCompilation().pProgramNodeBlock;
        symbol.ReportMessage(sevInfo, FormatText("Allocate %s '%s' at address %d. Pass '%s'. HWM %d",
                                                 "global variable", symbol.GetName().c_str(),
                                                 static_cast<int>(nAddress),
                                                 GetCompilePassName(TheCompilation().nCompilePass),
                                                 static_cast<int>(pBlock ? pBlock->GetTempBase() : 0)));
    }
}

// Allocates a declared variable or an intrinsic's parameter, then registers its operand name. The
// name is registered even when AllocateVariableMemory gave the symbol no memory, as for a scalar
// constant.
void FinishVariableAllocation(CVariableSymbol* pSymbol) {
    if (!pSymbol || pSymbol->IsProcedure() || pSymbol->IsTypedef())
        return;
    // Parameters of expanded procedures take their arguments' operands; a subroutine's live in
    // its frame. Only the parameter classes answer IsParameter: the casts are asked of them alone.
    CIntrinsicParameterSymbol* pParameter = nullptr;
    if (pSymbol->IsParameter()) {
        if (dynamic_cast<CParameterSymbol*>(pSymbol))
            return;
        pParameter = dynamic_cast<CIntrinsicParameterSymbol*>(pSymbol);
    }
    if (!pSymbol->IsDeclaredVariable() && !pParameter)
        return;
    AllocateVariableMemory(*pSymbol);
    RegisterOperandName(pSymbol);
}

// ---- blocks ------------------------------------------------------------------------------------

void AllocateBlockMemory(CBlockStatement& block, int32_t& S, int32_t& H, int32_t& C) {
    const int32_t L = MemoryLimit();
    // V is the end of the block's variables, so they must all have been allocated before this
    // runs. S, H and C return the block's size, high-water mark and class.
    const int32_t V = block.nTempBase;
    C = block.nBlockAlignment;
    H = 0;
    int32_t nMaxSize = 0;
    int32_t nMaxHigh = 0;
    bool bFailed = false;
    // The children lie behind the padded variables (AssignNestedBases): each is padded from
    // there by its own class, whatever the block's class already is, so that a long in a nested
    // block is as aligned as one of the block's own.
    const int32_t nChildOffset = V + GetAlignmentPadding(block.nTempAlignment, V) +
                                 GetAlignmentPadding(block.nTempAlignment, block.nTempHighWaterMark);
    for (CStatement* p = block.pFirstChild; p; p = p->pNextStatement) {
        int32_t s = 0, h = 0, c = 1;
        codegen::AllocateMemory(*p, s, h, c);
        // The padding is charged to the child, since the parent's room must cover it: behind
        // offset 6, a class 3 child of 4 bytes counts as 6.
        const int32_t nPad = GetAlignmentPadding(c, nChildOffset);
        s += nPad;
        h += nPad;
        C = std::max(C, c);
        if (s > L) {
            ReportTextAtNode(&block, sevSevere, "Out of memory space to allocate sub-block memory needs");
            bFailed = true;
            break;
        }
        if (s > h)
            ReportTextAtNode(
                p, sevError,
                FormatText("Internal error: Mismatched memory allocation results. Block: %d, HWM: %d",
                           static_cast<int>(s), static_cast<int>(h)));
        // The maximum, not the sum: sibling blocks are given the same base and overlap.
        nMaxSize = std::max(nMaxSize, s);
        nMaxHigh = std::max(nMaxHigh, h);
    }
    const int32_t PV = GetAlignmentPadding(block.nTempAlignment, V);
    const int32_t PT = GetAlignmentPadding(block.nTempAlignment, block.nTempHighWaterMark);
    // The padded mark is written back to the block. A second run finds it aligned already and adds
    // nothing: 6 in class 3 becomes 8 and then stays 8.
    block.nTempHighWaterMark += PT;
    const int32_t T = block.nTempHighWaterMark;
    const int32_t P = PV + PT;
    // The room behind the variables must hold the largest child, and the block must also cover its
    // temporaries. With V 5, temporary class 3, a mark of 8 and no children, PV is 3 and S starts
    // at 8; that is below PV + T = 11, so S becomes 11. H comes to 8 + max(3, 0), also 11.
    S = V + P + std::max(nMaxSize, nMaxHigh);
    if (S < PV + T)
        S = T + P;
    H = V + P + std::max(T - V, nMaxHigh);
    block.nAllocatedClass = C;
    // The oversized child has been reported, so the checks below are skipped. S and H then cover
    // only the children measured before it.
    if (bFailed)
        return;
    if (V + PV > L) {
        ReportTextAtNode(&block, sevSevere, "Out of memory space to allocate variables");
        // With both results at 0, the nested-block check below does not fire as well, and the
        // enclosing block does not report the same overflow again.
        S = H = 0;
    } else if (T > L) {
        ReportTextAtNode(&block, sevSevere, "Out of memory space to allocate temporary 'registers'");
        S = H = 0;
    }
    if (S > L) {
        ReportTextAtNode(&block, sevSevere,
                         FormatText("Out of memory space for nested { .. } blocks or procedures "
                                    "(%d/%d):Nested:%d/%dPad:%dVar/Temp:%d/%d",
                                    static_cast<int>(S), static_cast<int>(L), static_cast<int>(nMaxSize),
                                    static_cast<int>(nMaxHigh), static_cast<int>(PV), static_cast<int>(V),
                                    static_cast<int>(T)));
        ReportTextAtNode(&block, sevSevere, "Out of memory space for nested { .. } blocks or procedures");
        S = H = 0;
    }
}

// ---- the statement forms -------------------------------------------------------------------------

void CBlockStatement::AllocateMemory(int32_t& nSize, int32_t& nHighWaterMark, int32_t& nClass) {
    AllocateBlockMemory(*this, nSize, nHighWaterMark, nClass);
}

// Adds up the children's sizes, where AllocateBlockMemory takes their maximum; only the high-water
// mark and the class are maxima here.
void CBlockStatement::GetMemoryNeeds(int32_t& nSize, int32_t& nHighWaterMark, int32_t& nClass) {
    nSize = 0;
    nHighWaterMark = 0;
    nClass = 1;
    for (CStatement* p = pFirstChild; p; p = p->pNextStatement) {
        int32_t s = 0, h = 0, c = 1;
        codegen::GetMemoryNeeds(*p, s, h, c);
        nSize += s;
        nHighWaterMark = std::max(nHighWaterMark, h);
        nClass = std::max(nClass, c);
    }
}

// Places the code segments found among the children one behind another. A child's size includes
// the padding in front of it, so the running address stays exact. From base 10 in class 3 the
// first child starts at 12; children of 4 and 6 bytes then give a size of 12.
void CBlockStatement::AssignBlockAddresses(int32_t nBase, int32_t& nSize, int32_t& nClass) {
    nClass = std::max(nBlockAlignment, nTempAlignment);
    int32_t nRunning = nBase + GetAlignmentPadding(nClass, nBase);
    for (CStatement* p = pFirstChild; p; p = p->pNextStatement) {
        int32_t s = 0, c = 1;
        codegen::AssignBlockAddresses(*p, nRunning, s, c);
        nClass = std::max(nClass, c);
        nRunning += s;
    }
    nSize = nRunning - nBase;
}

// Only the variable end goes back to 0, so that the next allocation starts at the front of the
// block again; the block's class and high-water mark are kept.
void CBlockStatement::ResetAllocation() {
    nTempBase = 0;
    for (CStatement* p = pFirstChild; p; p = p->pNextStatement)
        codegen::ResetAllocation(*p);
}

void CBlockStatement::AssignNestedBases(int32_t nBase) {
    // The parent padded this block's room by the block's class (AllocateBlockMemory).
    nBase = AlignAddress(nBase, nAllocatedClass);
    nBlockBaseAddress = nBase;
    const int32_t nChildBase = nBase + nTempBase + GetAlignmentPadding(nTempAlignment, nTempBase) +
                               GetAlignmentPadding(nTempAlignment, nTempHighWaterMark);
    // Every child gets the same base and aligns it for itself.
    for (CStatement* p = pFirstChild; p; p = p->pNextStatement)
        codegen::AssignNestedBases(*p, nChildBase);
}

void CStatement::AssignNestedBases(int32_t /*nBase*/) {}

// A statement without an own version holds no variables: it adds no bytes and, with class 1, no
// padding.
void CStatement::AllocateMemory(int32_t& nBlockSize, int32_t& nHighWaterMark, int32_t& nClass) {
    nBlockSize = 0;
    nHighWaterMark = 0;
    nClass = 1;
}

void CStatement::GetMemoryNeeds(int32_t& nSize, int32_t& nHighWaterMark, int32_t& nClass) {
    nSize = 0;
    nHighWaterMark = 0;
    nClass = 1;
}

// No bytes, but class 2, so a block with any such child reports at least class 2 to its caller.
void CStatement::AssignBlockAddresses(int32_t /*nBaseAddress*/, int32_t& nSize, int32_t& nClass) {
    nSize = 0;
    nClass = 2;
}

void CStatement::ResetAllocation() {}

// The recursion goes through these functions rather than calling a member on CStatement directly:
// the generic lambda is built for the concrete statement class, so that class's own version runs.
void codegen::AllocateMemory(CStatement& statement, int32_t& nBlockSize, int32_t& nHighWaterMark,
                             int32_t& nClass) {
    DispatchStatement(statement,
                      [&](auto& visited) { visited.AllocateMemory(nBlockSize, nHighWaterMark, nClass); });
}
void codegen::GetMemoryNeeds(CStatement& statement, int32_t& nSize, int32_t& nHighWaterMark,
                             int32_t& nClass) {
    DispatchStatement(statement,
                      [&](auto& visited) { visited.GetMemoryNeeds(nSize, nHighWaterMark, nClass); });
}
void codegen::AssignBlockAddresses(CStatement& statement, int32_t nBaseAddress, int32_t& nSize,
                                   int32_t& nClass) {
    DispatchStatement(statement,
                      [&](auto& visited) { visited.AssignBlockAddresses(nBaseAddress, nSize, nClass); });
}
void codegen::ResetAllocation(CStatement& statement) {
    DispatchStatement(statement, [](auto& visited) { visited.ResetAllocation(); });
}
void codegen::AssignNestedBases(CStatement& statement, int32_t nBase) {
    DispatchStatement(statement, [&](auto& visited) { visited.AssignNestedBases(nBase); });
}

// The parts of an if are blocks of their own: the larger one counts, both share the bytes.
void CIfStatement::AllocateMemory(int32_t& nSize, int32_t& nHighWaterMark, int32_t& nClass) {
    nSize = nHighWaterMark = 0;
    nClass = 1;
    for (CStatement* pPart : {pThenStatement, pElseStatement}) {
        for (CStatement* p = pPart; p; p = p->pNextStatement) {
            int32_t s = 0, h = 0, c = 1;
            codegen::AllocateMemory(*p, s, h, c);
            nSize = std::max(nSize, s);
            nHighWaterMark = std::max(nHighWaterMark, h);
            nClass = std::max(nClass, c);
        }
    }
}

// Both branches start at the same base, which is why AllocateMemory above takes the maximum over
// them.
void CIfStatement::AssignNestedBases(int32_t nBase) {
    for (CStatement* pPart : {pThenStatement, pElseStatement})
        for (CStatement* p = pPart; p; p = p->pNextStatement)
            codegen::AssignNestedBases(*p, nBase);
}

void CIfStatement::ResetAllocation() {
    for (CStatement* pPart : {pThenStatement, pElseStatement})
        for (CStatement* p = pPart; p; p = p->pNextStatement)
            codegen::ResetAllocation(*p);
}

// The loop is a block with a body behind it, so here the two sizes add up. With a loop block of 6
// bytes and a class 3 body of 8, the padding is 2, the body starts at 8 and the total is 16.
void CForStatement::AllocateMemory(int32_t& nSize, int32_t& nHighWaterMark, int32_t& nClass) {
    int32_t s0 = 0, h0 = 0;
    AllocateBlockMemory(*this, s0, h0, nClass);
    nLoopBlockSize = s0;
    nSize = s0;
    nHighWaterMark = h0;
    if (!pBody)
        return;
    int32_t s1 = 0, h1 = 0, c1 = 1;
    codegen::AllocateMemory(*pBody, s1, h1, c1);
    // The body lies behind the loop's block, padded to its own class.
    const int32_t nPad = GetAlignmentPadding(c1, s0);
    s0 += nPad;
    // The padded size is kept because AssignNestedBases adds it to the loop's base to find the
    // body.
    nLoopBlockSize = s0;
    nClass = std::max(nClass, c1);
    // Raised to the body's class as well: the body's offset is aligned only relative to the loop's
    // base, so the base itself must meet that class.
    nAllocatedClass = nClass;
    nSize = s0 + s1;
    nHighWaterMark = std::max(h0, s0 + h1);
}

void CForStatement::AssignNestedBases(int32_t nBase) {
    CBlockStatement::AssignNestedBases(nBase);
    if (!pBody)
        return;
    // The body lies behind the loop's own block.
    codegen::AssignNestedBases(*pBody, nBlockBaseAddress + nLoopBlockSize);
}

void CForStatement::ResetAllocation() {
    CBlockStatement::ResetAllocation();
    if (pBody)
        codegen::ResetAllocation(*pBody);
}

// The catch blocks overlap the monitor's own block, so the largest of them all sets the size: a
// block of 10 bytes with a catch block of 14 needs 14.
void CMonitorStatement::AllocateMemory(int32_t& nSize, int32_t& nHighWaterMark, int32_t& nClass) {
    AllocateBlockMemory(*this, nSize, nHighWaterMark, nClass);
    for (int i = 0; i < nCatchCount; ++i) {
        if (!pCatchBlocks[i])
            continue;
        int32_t s = 0, h = 0, c = 1;
        codegen::AllocateMemory(*pCatchBlocks[i], s, h, c);
        nClass = std::max(nClass, c);
        nSize = std::max(nSize, s);
        nHighWaterMark = std::max(nHighWaterMark, h);
    }
    // Stored again because a catch block may need a stricter class than AllocateBlockMemory
    // recorded, and AssignNestedBases aligns the shared start by this value.
    nAllocatedClass = nClass;
}

// The catch blocks share the monitor's bytes: each starts where the monitor's block does.
void CMonitorStatement::AssignNestedBases(int32_t nBase) {
    CBlockStatement::AssignNestedBases(nBase);
    for (int i = 0; i < nCatchCount; ++i)
        if (pCatchBlocks[i])
            codegen::AssignNestedBases(*pCatchBlocks[i], nBlockBaseAddress);
}

void CMonitorStatement::ResetAllocation() {
    CBlockStatement::ResetAllocation();
    for (int i = 0; i < nCatchCount; ++i)
        if (pCatchBlocks[i])
            codegen::ResetAllocation(*pCatchBlocks[i]);
}

// ---- code segments -----------------------------------------------------------------------------

void CCodeSegment::AllocateMemory(int32_t& nSize, int32_t& nHighWaterMark, int32_t& nClass) {
    // A segment nested in a block costs that block nothing, since its bytes are reserved
    // separately by AssignBlockAddresses.
    nSize = 0;
    nHighWaterMark = 0;
    nClass = 1;
}

void CCodeSegment::GetMemoryNeeds(int32_t& nSize, int32_t& nHighWaterMark, int32_t& nClass) {
    AllocateBlockMemory(*this, nSize, nHighWaterMark, nClass);
}

// Reserves the segment's own frame first and puts the segments nested in it behind that frame, so
// their variables do not overlap. With base 10, class 3 and a frame of 14 bytes, the segment
// starts at 12 and its nested segments are placed from 26 on. The size returned includes the 2
// bytes of padding.
void CCodeSegment::AssignBlockAddresses(int32_t nBase, int32_t& nSize, int32_t& nClass) {
    nClass = nBlockAlignment;
    int32_t S = 0, H = 0, c = 1;
    AllocateBlockMemory(*this, S, H, c);
    // The frame has to hold whichever is larger, the size or the high-water mark.
    const int32_t F = std::max(S, H);
    nClass = std::max(nClass, c);
    const int32_t Q = GetAlignmentPadding(nClass, nBase);
    SetSegmentValue(nBase + Q);
    int32_t t = 0, c2 = 1;
    CBlockStatement::AssignBlockAddresses(nBase + Q + F, t, c2);
    nClass = std::max(nClass, c2);
    nSize = Q + F + t;
}

void CCodeSegment::ResetAllocation() {
    SetSegmentValue(0);
    CBlockStatement::ResetAllocation();
}

// The parent's base is ignored: the segment's start was fixed by AssignBlockAddresses, and the
// blocks inside it are laid out from there. A negative segment value counts as 0.
void CCodeSegment::AssignNestedBases(int32_t /*nBase*/) {
    CBlockStatement::AssignNestedBases(std::max<int32_t>(GetSegmentValue(), 0));
}

// Takes no room and does not descend into its children, so no frame is reserved for the procedure.
void CExpandableProcedureCodeSegment::AssignBlockAddresses(int32_t /*nBase*/, int32_t& nSize,
                                                           int32_t& nClass) {
    SetSegmentValue(0);
    nSize = 0;
    nClass = 2;
}

void CProgramNode::GetMemoryNeeds(int32_t& nSize, int32_t& nHighWaterMark, int32_t& nClass) {
    nSize = 0;
    nHighWaterMark = 0;
    nClass = nBlockAlignment;
}

void CProgramNode::ResetAllocation() {
    CCodeSegment::ResetAllocation();
    SetTempBase(0);
}

int32_t ComputeProgramMemorySize(CCodeSegment& program) {
    int32_t nSize = 0, nClass = 1;
    // The qualified call runs the segment version whatever the object's own class is. It must
    // precede AssignNestedBases, which needs the segment values and block classes set here.
    program.CCodeSegment::AssignBlockAddresses(0, nSize, nClass);
    codegen::AssignNestedBases(program, 0);
    return nSize;
}
