// Empty statements' comments: a statement comment directly followed by the next one marks a line
// that left no code, and goes unless it must be kept.
#include "compiler/codegen/optimiser.h"

#include "compiler/codegen/optimiser_helpers.h"

#include <string>

using optimiser::ListOf;

bool RemoveEmptyStatementComments(CCodeSegment& segment) {
    static const std::string kPrefix = "Statement Code for line";
    bool bAny = false;
    for (CInstruction* p = ListOf(segment).GetFirst(); p;) {
        CInstruction* pNext = p->GetNext();
        const auto* pComment = p->As<CCommentInstruction>();
        const auto* pFollowing = pNext ? pNext->As<CCommentInstruction>() : nullptr;
        if (pComment && pFollowing && !pComment->MustKeep() && pComment->GetText().rfind(kPrefix, 0) == 0 &&
            pFollowing->GetText().rfind(kPrefix, 0) == 0) {
            p->Remove(true);
            bAny = true;
        }
        p = pNext;
    }
    return bAny;
}
