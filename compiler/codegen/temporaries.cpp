/*
 * Gives out and takes back the words of a block's temporary map and turns operands into string
 * temporaries or constant pool entries. AllocateTemporary searches the map of the current scope,
 * marks the words and lets AllocateTemporarySlot raise the block's high-water mark;
 * ReleaseTemporary clears the same words through the extent kept in the operand. Both work on
 * pCurrentScope, so a temporary has to be released under the scope that allocated it. The
 * operand's value is an absolute address while its first word is relative to the block's map, and
 * the release compares the two.
 */
#include "compiler/codegen/temporaries.h"

#include "compiler/codegen/codegen_state.h"
#include "compiler/codegen/instruction_kinds.h"
#include "compiler/codegen/operand_text.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/ir/compile_options.h"
#include "compiler/ir/constant_pool.h"
#include "core/format.h"
#include "core/opcodes.h"
#include "core/platform_model.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kMapWords = CBlockStatement::nTemporaryWords;

void Report(const CSyntaxObject* pNode, int nSeverity, const std::string& strText) {
    ReportTextAtNode(pNode, nSeverity, strText);
}

bool TracingTemporaries() {
    return CompileOptions().bTraceRegisterAllocation != 0;
}

// Words and the last byte offset of a temporary of the type; no room in the map gives -1.
int FindFreeWord(const CBlockStatement& block, int nStart, int nDataType) {
    // The search starts at nStart, because the words below it belong to the block's variables. It
    // returns an index into the map and marks nothing; the caller does that.
    const CTemporaryWordMap& map = block.TemporaryWordMap;
    for (int w = nStart; w < kMapWords; ++w) {
        switch (nDataType) {
        case dtLong:
        case dtFloat:
            // A four-byte value needs two free words starting at an even one. From nStart 3 in an
            // empty map the result is 4, and word 3 stays free for a later byte or short. The
            // bound on w keeps map[w + 1] inside the map.
            if (w % 2 == 0 && w < kMapWords - 1 && !map[w] && !map[w + 1]) {
                return w;
            }
            break;
        case dtString:
            // A string takes ten words in a row at an odd or even start. The bound is tested
            // first, so all_of does not read beyond the map; the last possible start is 502.
            if (w + 10 <= kMapWords && std::all_of(map + w, map + w + 10, [](uint8_t b) { return b == 0; })) {
                return w;
            }
            break;
        default:
            if (!map[w]) {
                return w;
            }
            break;
        }
    }
    return -1;
}

} // namespace

// Allocations and releases both advance the counter, so the number shows where in the pass a
// message arose.
std::string FormatPassSeq() {
    return FormatText("%s:%d", GetCompilePassName(TheCompilation().nCompilePass),
                      static_cast<int>(CodeGenState().nTempSequence));
}

// The number is the absolute word index: byte base 100 and word offset 6 give G56.
// ReleaseTemporary already has the absolute index and passes it with a base of 0, which yields the
// same name.
std::string FormatTemporaryName(int32_t nByteBase, int32_t nWordOffset, int nDataType) {
    const int g = static_cast<int>(nByteBase / 2 + nWordOffset);
    switch (nDataType) {
    case dtByte:
        return FormatText("G%02d(byte)", g);
    case dtShort:
        return FormatText("G%02d(short)", g);
    case dtLong:
        return FormatText("G%02d(long)", g);
    case dtFloat:
        return FormatText("G%02d(float)", g);
    case dtString:
        return FormatText("G%02dL(string)", g);
    default:
        return "";
    }
}

// A block that is not itself its enclosing code segment answers with its own base address. The
// const_cast is there only to call the lookup on a const block.
int32_t GetBlockMemoryBase(const CBlockStatement& block) {
    const CCodeSegment* pSegment = const_cast<CBlockStatement&>(block).GetEnclosingCodeSegment();
    if (pSegment != &block)
        return block.nBlockBaseAddress;
    // The block is the segment here; a base address that is not positive counts as 0.
    return pSegment && pSegment->nVariableBaseAddress > 0 ? pSegment->nVariableBaseAddress : 0;
}

// Takes the offset of the last byte used, not a size: a short in word 4 ends at byte 9, so nEnd is
// 10. The alignment maxima rise even when the mark already covers the temporary.
void AllocateTemporarySlot(CBlockStatement& block, const CSyntaxObject* pNode, int32_t nLastByteOffset,
                           int nAlignment) {
    block.nBlockAlignment = std::max(block.nBlockAlignment, nAlignment);
    block.nTempAlignment = std::max(block.nTempAlignment, nAlignment);
    const int32_t nEnd = nLastByteOffset + 1;
    if (nEnd <= block.nTempHighWaterMark) {
        return;
    }
    // Variable addresses were laid out from the marks of pass 1, so going above one in pass 2 is
    // an overrun. While another layout round may follow, the overrun is only noted; in the last
    // round it is Fatal.
    if (TheCompilation().nCompilePass == passEmitCode && CodeGenState().bAnotherLayoutRound) {
        // The mark is raised below: the next round's pass 1 starts from it.
        CodeGenState().bTemporariesAboveMark = true;
    } else if (TheCompilation().nCompilePass == passEmitCode) {
        Report(
            pNode, sevFatal,
            FormatText("Compiler error allocating new temporary (HWM mismatch %d (temp) vs %d (pass 1 max)). "
                       "Pass/Seq: '%s",
                       static_cast<int>(nEnd), static_cast<int>(block.nTempHighWaterMark),
                       FormatPassSeq().c_str()));
    }
    // The map's 512 words are 1024 bytes. An Error, so that such a program is never downloaded.
    if (nEnd >= 2 * kMapWords) {
        // Reached only when the mark is about to rise, so a later temporary that fits below the
        // mark does not repeat the message. A mark of exactly 1024 is already refused.
        Report(
            pNode, sevError,
            "Out of memory for allocating temporary variables. Move some local function variables to global "
            "scope level \nto make more memory available within task and proedure definitions");
    }
    // The mark rises after an error as well, which keeps later requests of the same extent from
    // reporting again.
    block.nTempHighWaterMark = nEnd;
}

// Finds the words, marks them, raises the high-water mark and then describes them in the result.
// The sequence counter advances even when the request fails. A caller detects failure by the
// cleared result.
void AllocateTemporary(COperand& result, const CSyntaxObject* pNode, int nDataType) {
    ++CodeGenState().nTempSequence;
    CBlockStatement* pBlock = TheCompilation().pCurrentScope;
    // An odd byte base is rounded up to the next whole word: base 5 gives word 3, since byte 5
    // shares word 2 with a variable. Without a current scope the start lies at the map's end,
    // which leads to the "no room" message below.
    const int nStart = pBlock ? (pBlock->GetTempBase() + 1) / 2 : kMapWords;
    const int w = nStart < kMapWords ? FindFreeWord(*pBlock, nStart, nDataType) : -1;
    if (w < 0) {
        Report(pNode, sevSevere, "Not enought memory to allocate temporary variable");
        result.Clear();
        return;
    }
    const int nWords = TemporaryWordCount(nDataType);
    std::fill(pBlock->TemporaryWordMap + w, pBlock->TemporaryWordMap + w + nWords, uint8_t{1});
    // The offsets name the last byte taken, relative to the block: at word 4 a byte or short ends
    // at 9, a long or float at 11, a string at 27. A byte still occupies its whole word.
    switch (nDataType) {
    case dtByte:
    case dtShort:
        AllocateTemporarySlot(*pBlock, pNode, 2 * w + 1, 2);
        break;
    case dtLong:
    case dtFloat:
        AllocateTemporarySlot(*pBlock, pNode, 2 * w + 3, 3);
        break;
    case dtString:
        AllocateTemporarySlot(*pBlock, pNode, 2 * w + 19, 2);
        break;
    default:
        break;
    }
    const int32_t nMemoryBase = GetBlockMemoryBase(*pBlock);
    if (TracingTemporaries()) {
        Report(pNode, sevDebug,
               FormatText(
                   "Assigning temporary. %s. Offset %d(words). Size %d(bytes). HWM %d(bytes). Pass/Seq: %s",
                   FormatTemporaryName(nMemoryBase, w, nDataType).c_str(), w, OperandDataSize(nDataType),
                   static_cast<int>(pBlock->nTempHighWaterMark), FormatPassSeq().c_str()));
    }
    // With a memory base of 100 bytes and w of 6 the absolute word is 56. A byte operand is
    // addressed in bytes and so carries 112; the others carry 56. The relative w goes along as the
    // first word, which the release needs to find the map entries.
    const int32_t nWordIndex = nMemoryBase / 2 + w;
    if (nDataType == dtByte) {
        result.SetOperand(pBlock, true, srcSignedByte, 2 * nWordIndex, dtByte, scTemporary, w, nWords, "");
    } else {
        result.SetOperand(pBlock, true, srcGlobalWord, nWordIndex, nDataType, scTemporary, w, nWords, "");
    }
}

// An operand that fails one of the first three tests returns unchanged and uncleared, so callers
// may pass operands that are not temporaries. After those tests the operand is cleared in any
// case, even when its index proves bad.
void ReleaseTemporary(COperand& operand, const CSyntaxObject* pNode, bool bNoMarker) {
    if (operand.GetStorageClass() != scTemporary ||
        !IsMemoryOrIndirectIntrinsicSourceType(operand.GetSourceType())) {
        return;
    }
    if (IsOutsideVariableWords(operand.GetSourceType())) {
        return;
    }
    const int32_t v = operand.GetValue();
    int32_t nWordIndex;
    // Brings the operand's value back to an absolute word index: byte sources hold a byte address,
    // the listed word sources hold the index itself, and the rest keep it in the low eight bits.
    switch (operand.GetSourceType()) {
    case srcSignedByte:
    case srcUnsignedByte:
        nWordIndex = v / 2;
        break;
    case srcIndirectIntrinsic:
    case srcGlobalWord:
    case srcIndirectWord:
    case srcWordAddressed:
        nWordIndex = v;
        break;
    default:
        nWordIndex = v & 0xFF;
        break;
    }
    if (nWordIndex < 0 || nWordIndex >= GetPlatformDescriptor().nVariableMemory / 2) {
        return;
    }
    // The marker is built from the operand, so it has to be made before the operand is cleared at
    // the end. It exists only in pass 2 and needs a node for its position.
    if (TheCompilation().nCompilePass == passEmitCode && !bNoMarker && pNode) {
        NewReleaseTemp(pNode->pos, operand);
    }
    ++CodeGenState().nTempSequence;
    CBlockStatement* pBlock = TheCompilation().pCurrentScope;
    // Undoes the addition made at allocation: word 56 with a memory base of 100 bytes gives offset
    // 6, which should match the first word kept in the operand.
    const int32_t nWordOffset = nWordIndex - (pBlock ? GetBlockMemoryBase(*pBlock) / 2 : 0);
    const int f = operand.GetFirstWord();
    // An offset from two words below the first word to one above it is accepted; anything further
    // away is reported. The words freed below follow f and n, not this offset.
    const int n = operand.GetWordCount();
    // The name is only for the reports: every release of every temporary passes here.
    if (f >= 0 && nWordOffset != f && nWordOffset != f + 1 && nWordOffset != f - 1 && nWordOffset != f - 2) {
        Report(pNode, sevError,
               FormatText(
                   "Internal. Bad temp index in releasing temporary. %s. Allocation Index %d/%dPass/Seq: %s",
                   FormatTemporaryName(0, nWordIndex, operand.GetDataType()).c_str(), f,
                   static_cast<int>(nWordOffset), FormatPassSeq().c_str()));
    }
    if (TracingTemporaries()) {
        Report(pNode, sevDebug,
               FormatText("Releasing temporary. %s. Pass/Seq: %s",
                          FormatTemporaryName(0, nWordIndex, operand.GetDataType()).c_str(),
                          FormatPassSeq().c_str()));
    }
    if (!pBlock || f < 0 || f + n > kMapWords) {
        Report(pNode, sevSevere,
               FormatText("Bad temporary index. '%s' [%d]. Pass/Seq: %s", "Bad Name",
                          static_cast<int>(nWordIndex), FormatPassSeq().c_str()));
    } else {
        // A word that is already free means a second release or a wrong extent. It is reported,
        // and the loop still goes on to free the remaining words.
        for (int w = f; w < f + n; ++w) {
            if (!pBlock->TemporaryWordMap[w]) {
                Report(pNode, sevSevere,
                       FormatText("Bad temporary bitmap for index. '%s' [%d]. Pass/Seq: %s", "Bad Name",
                                  static_cast<int>(nWordIndex), FormatPassSeq().c_str()));
            }
            pBlock->TemporaryWordMap[w] = 0;
        }
    }
    operand.Clear();
}

// Only the storage class and the first word are compared, not the length. Named and handed-over
// operands never count as the same temporary here; they go on to ReleaseTemporary, which leaves
// operands of another class than scTemporary alone.
void ReleaseUnlessSameTemporary(const COperand& destination, COperand& source, const CSyntaxObject* pNode) {
    const int nDest = destination.GetStorageClass();
    const int nSource = source.GetStorageClass();
    if (nDest != scNamed && nDest != scHandedOver && nSource != scNamed && nSource != scHandedOver &&
        nDest == nSource && destination.GetFirstWord() == source.GetFirstWord()) {
        return;
    }
    ReleaseTemporary(source, pNode, false);
}

// Joins neighbouring words into one report: with words 4, 5 and 9 in use there are two, "4 to 5"
// and "9 to 9". The number in brackets adds the temporaries base in words.
void CheckBlockTemporariesReleased(CBlockStatement& block, const CSyntaxObject* pNode) {
    const CTemporaryWordMap& map = block.TemporaryWordMap;
    if (!map.AnyTaken())
        return;
    for (int i = 0; i < kMapWords;) {
        if (!map[i]) {
            ++i;
            continue;
        }
        int j = i;
        while (j < kMapWords && map[j]) {
            ++j;
        }
        Report(pNode, sevFatal,
               FormatText("Compiler error. Failed to release temporary registers %d(%d) to %d. Pass '%s'", i,
                          static_cast<int>(block.GetTempBase() / 2 + i), j - 1,
                          GetCompilePassName(TheCompilation().nCompilePass)));
        i = j;
    }
    // Emptying the map keeps one statement's leftover words from being reported again at the next
    // statement.
    block.ResetTemporaries();
}

// Checks the map of the current scope, so it has to run while that scope is still set and after
// the statement has released its operands.
void CStatement::CheckTemporariesReleased() {
    if (TheCompilation().pCurrentScope) {
        CheckBlockTemporariesReleased(*TheCompilation().pCurrentScope, this);
    }
}

// A base equal to the platform's variable memory is accepted. Beyond it the earlier base stays in
// force.
void CBlockStatement::SetTempBase(int32_t nByteOffset) {
    if (nByteOffset > GetPlatformDescriptor().nVariableMemory) {
        ReportTextAtNode(this, sevSevere, "Memory overflow in variable allocation");
        return;
    }
    nTempBase = nByteOffset;
}

// The source type test leaves out byte temporaries, which are addressed in bytes. A long's two
// words can take a short, but a short's single word cannot take a long.
bool CanConvertInPlace(int nDataType, const COperand& operand) {
    return operand.GetStorageClass() == scTemporary && operand.GetSourceType() == srcGlobalWord &&
           operand.GetWordCount() >= TemporaryWordCount(nDataType);
}

// ---- string operands -----------------------------------------------------------------------------

bool ConvertToStringTemporary(COperand& operand, CBlockStatement* pBlock) {
    const int nType = operand.GetDataType();
    if (nType < dtByte || nType > dtFloat) {
        return false;
    }
    // Allocation and release both read pCurrentScope, so it is switched to the given block for the
    // length of the conversion and restored before returning. A null pBlock keeps the current
    // scope.
    CBlockStatement* pSavedScope = TheCompilation().pCurrentScope;
    if (pBlock) {
        TheCompilation().pCurrentScope = pBlock;
    }
    COperand temporary;
    AllocateTemporary(temporary, pBlock, dtString);
    if (!temporary.IsUndefined()) {
        // The move into a string temporary writes the number's text.
        if (TheCompilation().nCompilePass == passEmitCode) {
            new CStringInstruction(pBlock ? pBlock->pos : g_posNone, gopAssign, temporary, operand, "");
        }
        // Released after the move has been emitted, because the move still reads the number from
        // these words.
        ReleaseUnlessSameTemporary(temporary, operand, pBlock);
    }
    // If no temporary could be allocated the operand becomes undefined, yet the result is still
    // true: it says that the operand was a number, not that the conversion worked.
    operand.CopyFrom(temporary);
    TheCompilation().pCurrentScope = pSavedScope;
    return true;
}

bool PlaceStringConstant(COperand& operand, CBlockStatement* pBlock, const CSourcePosition& position) {
    const int nType = operand.GetDataType();
    if (nType >= dtByte && nType <= dtFloat) {
        return ConvertToStringTemporary(operand, pBlock);
    }
    // A negative value in a constant pool operand marks a string that has no place yet. An
    // undefined operand is pooled too, as an empty string if it has no text. The size counts the
    // terminating zero and is capped at kStringSize.
    if (operand.GetSourceType() == srcUndefined ||
        (operand.GetSourceType() == srcConstantPool && operand.GetValue() < 0)) {
        const std::string strText = operand.HasStringText() ? operand.GetStringValue() : std::string();
        const int nSize = std::min<int>(static_cast<int>(strText.size()) + 1, CConstantPool::kStringSize);
        const int32_t nOffset = AddStringConstant(strText, nSize, position);
        if (nOffset >= 0) {
            operand.SetPooledString(nOffset, strText);
        }
    }
    return false;
}

// ---- operand members that belong to temporaries and the pool -------------------------------------

bool COperand::IsPrimaryTemporary() const {
    return false;
}
bool COperand::IsNewestPrimaryTemporary() const {
    return false;
}
bool COperand::HasRoomFor(int nDataTypeIn) const {
    return TemporaryFitsDataType(nDataTypeIn);
}
void COperand::MakePlainWord() {
    ToHoldingWord();
}
void COperand::UndefineTemporary() {}

// Replaces the constant's value by its pool offset and its source by the pool. The first test
// makes a second call harmless, since the value is then an offset and no longer the constant. A
// negative offset from the pool leaves the operand as it was.
void COperand::AddToConstantPool(int nDataTypeIn, const CSourcePosition& position) {
    if (!IsConstant() || (nSourceType == srcConstantPool && nValue != -1)) {
        return;
    }
    int32_t nOffset = -1;
    switch (nDataTypeIn) {
    case dtString: {
        if (nValue >= 0) {
            return;
        }
        const std::string strText = pStringText ? *pStringText : std::string();
        const std::string strCopied = strText.substr(0, 20);
        const int nLength = static_cast<int>(strCopied.size()) + 1;
        // The length includes the terminating zero: 19 characters give 20 and pass, while 25 are
        // cut to 20, give 21 and cause the warning. The message shows the full text.
        if (nLength > 20) {
            ReportAt(position, sevWarning, "String \"%s\" exceeds 19 chars", strText.c_str());
        }
        // Pool strings keep their terminating zero within their 20 bytes.
        nOffset = AddStringConstant(strCopied, std::min(nLength, CConstantPool::kStringSize), position);
        break;
    }
    case dtFloat:
        nOffset = AddFloatConstant(GetFloatValue(), position);
        break;
    case dtLong:
        nOffset = AddLongConstant(nValue, position);
        break;
    case dtShort:
        nOffset = AddShortConstant(nValue, position);
        break;
    case dtByte:
        nOffset = AddByteConstant(nValue, position);
        break;
    default:
        return;
    }
    if (nOffset >= 0) {
        nValue = nOffset;
        nSourceType = srcConstantPool;
    }
}

// Byte and short constants are left as they are; only the wider types and strings move to the
// pool.
void COperand::PoolWideConstant(const CSourcePosition& position) {
    if (nDataType == dtLong || nDataType == dtFloat || nDataType == dtString) {
        AddToConstantPool(nDataType, position);
    }
}
