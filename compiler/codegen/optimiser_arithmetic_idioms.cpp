// Arithmetic idioms: negation and complement of a constant become an assignment, "<<= 1" and
// "*= 2" an addition to itself, "&= 0" and a short's "&= 0xFFFF" an assignment; shifts, products
// and quotients of a value known to be 0 go, and so does "d = d".
#include "compiler/codegen/optimiser.h"

#include "compiler/codegen/flow_questions.h"
#include "compiler/codegen/operand_text.h"
#include "compiler/codegen/optimiser_helpers.h"
#include "core/format.h"
#include "core/opcodes.h"

#include <cstdint>

using optimiser::AsArith;
using optimiser::IsIntegerType;
using optimiser::ListOf;
using optimiser::MakeImmediate;
using optimiser::WrapTo;

bool RewriteArithmeticIdioms(CCodeSegment& segment) {
    bool bAskedFlow = false;
    return RewriteArithmeticIdioms(segment, bAskedFlow);
}

bool RewriteArithmeticIdioms(CCodeSegment& segment, bool& bAskedFlow) {
    bAskedFlow = false;
    bool bAny = false;
    for (CInstruction* p = ListOf(segment).GetFirst(); p;) {
        CInstruction* pNext = p->GetNext();
        CArithInstruction* pA = AsArith(p);
        if (!pA || pA->GetSource().IsUndefined() || pA->GetOperationCode() == opcAddressOf) {
            p = pNext;
            continue;
        }
        // Read in place: nearly every instruction is asked and left alone. A rewrite copies the
        // destination first, since Set assigns it over the very operand it was read from.
        const COperand& d = pA->GetDestination();
        const COperand& s = pA->GetSource();
        const int nType = d.GetDataType();
        const int nOperation = pA->GetOperationCode();
        const bool bInteger =
            IsIntegerType(nType) && s.GetDataType() != dtFloat && s.GetDataType() != dtString;
        const bool bMemory = IsMemorySourceType(d.GetSourceType());
        if (bInteger && s.GetSourceType() == srcImmediate) {
            const int32_t v = s.GetValue();
            if (nOperation == gopNegate || nOperation == gopComplement) {
                const int32_t n = WrapTo(nType, nOperation == gopNegate ? -int64_t(v) : ~int64_t(v));
                const char* pszForm = nOperation == gopNegate ? "-(%s)" : "~(%s)";
                const COperand destination = d;
                pA->Set(gopAssign, destination,
                        MakeImmediate(n, FormatText(pszForm, FormatOperandText(s).c_str())));
                bAny = true;
            } else if (nOperation == gopShiftLeft && v == 1 && bMemory && !d.IsIndirectAccess()) {
                const COperand destination = d;
                pA->Set(gopAdd, destination, destination);
                pA->SetComment("'<<= 1' replaced with '+= source'");
                bAny = true;
            } else if (nOperation == gopMultiply && v == 2 && (bMemory || d.IsShortImmediate()) &&
                       !d.IsIndirectAccess()) {
                const COperand destination = d;
                pA->Set(gopAdd, destination, destination);
                pA->SetComment("'*= 2' replaced with '+= source'");
                bAny = true;
            } else if (nOperation == gopAnd && v == 0) {
                const COperand destination = d;
                pA->Set(gopAssign, destination, MakeImmediate(0, ""));
                bAny = true;
            } else if (nOperation == gopAnd && v == 0xFFFF && nType == dtShort) {
                // Only a value of at most 16 bits keeps all of itself; a long loses its top half.
                const COperand destination = d;
                pA->Set(gopAssign, destination, destination);
                bAny = true;
            }
        } else if (bInteger && !s.IsConstant() &&
                   (nOperation == gopShiftLeft || nOperation == gopShiftRight || nOperation == gopMultiply ||
                    nOperation == gopDivide)) {
            COperand known;
            bAskedFlow = true;
            if (FindKnownValue(d, nullptr, p, known) && known.IsShortImmediate() && known.GetValue() == 0 &&
                pA->HasNoSideEffects() && !d.IsIndirectAccess()) {
                p->Remove(true);
                bAny = true;
                p = pNext;
                continue;
            }
        }
        // "d = d" changes nothing.
        if (pA->GetOperationCode() == gopAssign && pA->GetSource().IsSameAs(pA->GetDestination()) &&
            pA->HasNoSideEffects()) {
            p->Remove(true);
            bAny = true;
        }
        p = pNext;
    }
    return bAny;
}
