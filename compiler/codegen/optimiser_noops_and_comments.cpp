// No-op removal: labels, return placeholders and (in the last rounds) release markers that nothing
// needs any more, and comments that need not be listed, each by its setting.
#include "compiler/codegen/optimiser.h"

#include "compiler/codegen/optimiser_helpers.h"
#include "compiler/ir/compile_options.h"

using optimiser::ListOf;
using optimiser::On;

bool RemoveNoopsAndComments(CCodeSegment& segment, bool bReleaseMarkers) {
    const bool bNoops = On(CompileOptions().EliminateNoops);
    const bool bComments = On(CompileOptions().EliminateComments);
    bool bAny = false;
    for (CInstruction* p = ListOf(segment).GetLast(); p;) {
        CInstruction* pPrevious = p->GetPrevious();
        const int k = p->GetKind();
        const bool bCandidate = (bNoops && (k == ikLabel || k == ikReturnPlaceholder)) ||
                                (bNoops && bReleaseMarkers && k == ikReleaseTemp) ||
                                (bComments && k == ikComment && !p->MustKeep());
        if (bCandidate && (p->GetNext() || p->GetReferrerCount() == 0)) {
            p->Remove(true);
            bAny = true;
        }
        p = pPrevious;
    }
    return bAny;
}
