// What the optimiser's passes share: the settings test, the bound of their loops and its report,
// the marker and target questions several passes ask, the collection of candidates, and the
// immediates the arithmetic rewrites make.
#pragma once
#include "compiler/codegen/instruction_kinds.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/ir/instruction_list.h"
#include "compiler/ir/operand.h"

#include <cstdint>
#include <string>
#include <vector>

namespace optimiser {

inline bool On(int32_t nSetting) {
    return nSetting != 0;
}

// Each loop of the driver may run at most this often for a list of n instructions.
inline int LoopBound(const CInstructionList& list) {
    return 64 + 4 * list.GetCount();
}

void ReportUnsettled(CCodeSegment& segment, const char* pszLoop);

inline CInstructionList& ListOf(CCodeSegment& segment) {
    return segment.code.instructions;
}

inline bool IsZeroSizeMarker(const CInstruction* p) {
    const int k = p->GetKind();
    return p->GetSize() == 0 &&
           (k == ikLabel || k == ikReleaseTemp || k == ikComment || k == ikReturnPlaceholder);
}

// The first instruction with code at or after the target.
inline CInstruction* EffectiveTarget(CInstruction* pTarget) {
    while (pTarget && IsZeroSizeMarker(pTarget)) {
        pTarget = pTarget->GetNext();
    }
    return pTarget;
}

// Into a vector that the caller keeps from pass to pass: large blocks made afresh at every pass
// cost the allocator more than the walk.
std::vector<CInstruction*>& Collect(CCodeSegment& segment, bool (*pWanted)(const CInstruction*),
                                    std::vector<CInstruction*>& v);

// The instruction goes; its referrers follow to pTo (the next instruction when null).
void DeleteRedirecting(CInstruction* p, CInstruction* pTo);

inline CArithInstruction* AsArith(CInstruction* p) {
    if (!p || p->Is<CStringInstruction>()) {
        return nullptr;
    }
    return p->As<CArithInstruction>();
}

inline bool IsIntegerType(int nType) {
    return nType == dtShort || nType == dtLong;
}

inline bool IsIntegerImmediate(const COperand& op) {
    return op.GetSourceType() == srcImmediate && op.GetDataType() != dtFloat && op.GetDataType() != dtString;
}

// A value as the destination holds it: shorts wrap at 16 bits, longs at 32.
inline int32_t WrapTo(int nType, int64_t v) {
    if (nType == dtShort) {
        return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(v) & 0xFFFFu));
    }
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v) & 0xFFFFFFFFu));
}

// Short when the value lies in -32768..32767, else long.
COperand MakeImmediate(int32_t v, const std::string& strComment);

// Whether anything on the way from pFrom to pTo (both excluded) reads the operand; the way is
// the one NextExecutedInstruction took.
bool PathReads(CInstruction* pFrom, CInstruction* pTo, const COperand& operand);

} // namespace optimiser
