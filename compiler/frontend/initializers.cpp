// Initialisers: checking their shape against the variable, and the
// deferred list of initial-value assignments of a code segment.
//
// The array check fills in a bound written "[]" from the values and flattens a list of lists into
// one list of values in element order, so that code generation finds element e at item e.
#include "compiler/frontend/initializers.h"

#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/expressions.h"
#include "compiler/frontend/initializer_queries.h"
#include "compiler/frontend/parser_state.h"
#include "compiler/frontend/statements.h"
#include "compiler/frontend/symbols.h"
#include "core/compile_message.h"

// An initialiser starts where the parse stands when it is made.
CInitializer::CInitializer() : pos(CurrentToken().pos) {}

// ---- items ---------------------------------------------------------------------------------------

void CInitializerItem::ReleaseValues(bool bDelete) {
    if (bDelete)
        delete pValue;
    pValue = nullptr;
}

bool CInitializerItem::MayReferenceSymbol(CSymbol* pSymbol) {
    return pValue && pValue->MayReferenceSymbol(pSymbol);
}

bool CInitializerItem::IsConstant() {
    return pValue && pValue->IsConstant();
}

bool CInitializerItem::RewriteStep(int nContext) {
    return pValue && pValue->RewriteStep(nContext);
}

bool CInitializerItem::CheckValues() {
    return !pValue || pValue->CheckSemantics(false);
}

bool CInitializerItem::MayAliasExpression(CExpression* pExpr) {
    return pValue && pValue->MayAliasExpression(pExpr);
}

namespace {

// Reports at the initialiser, deletes it and answers null.
CInitializer* Reject(CInitializer* pInitializer, const char* pszFormat, CVariableSymbol* pSymbol) {
    ReportAt(pInitializer->pos, sevError, pszFormat, pSymbol ? pSymbol->GetName().c_str() : "");
    DeleteInitializerTree(pInitializer);
    return nullptr;
}

} // namespace

CInitializer* CInitializerItem::CheckArrayInitializer(CVariableSymbol* pSymbol) {
    return Reject(this, "Invalid initialization for array variable '%s'", pSymbol);
}

// ---- lists ---------------------------------------------------------------------------------------

void CInitializerList::ReleaseValues(bool bDelete) {
    for (size_t i = children.size(); i-- > 0;) {
        if (!children[i])
            continue;
        children[i]->ReleaseValues(bDelete);
        delete children[i];
        children[i] = nullptr;
    }
}

// From the last child to the first: values only (0), lists only (1), both (2), none (4).
int CInitializerList::GetShape() const {
    int nState = 4;
    for (size_t i = children.size(); i-- > 0;) {
        const bool bList = children[i] && children[i]->IsList();
        switch (nState) {
        case 4:
            nState = bList ? 1 : 0;
            break;
        case 0:
            nState = bList ? 2 : 0;
            break;
        case 1:
            nState = bList ? 1 : 2;
            break;
        default:
            break;
        }
    }
    return nState;
}

bool CInitializerList::MayReferenceSymbol(CSymbol* pSymbol) {
    for (size_t i = children.size(); i-- > 0;)
        if (children[i] && children[i]->MayReferenceSymbol(pSymbol))
            return true;
    return false;
}

bool CInitializerList::IsConstant() {
    for (size_t i = children.size(); i-- > 0;)
        if (!children[i] || !children[i]->IsConstant())
            return false;
    return true;
}

bool CInitializerList::RewriteStep(int nContext) {
    bool bChanged = false;
    for (size_t i = children.size(); i-- > 0;)
        if (children[i] && children[i]->RewriteStep(nContext))
            bChanged = true;
    return bChanged;
}

bool CInitializerList::CheckValues() {
    bool bAllPassed = true;
    for (size_t i = children.size(); i-- > 0;)
        if (children[i] && !children[i]->CheckValues())
            bAllPassed = false;
    return bAllPassed;
}

bool CInitializerList::MayAliasExpression(CExpression* pExpr) {
    for (size_t i = children.size(); i-- > 0;)
        if (children[i] && children[i]->MayAliasExpression(pExpr))
            return true;
    return false;
}

CInitializer* CInitializerList::GetItem(int nIndex) {
    return (nIndex >= 0 && nIndex < GetCount()) ? children[size_t(nIndex)] : nullptr;
}

CInitializer* CInitializerList::CheckScalarInitializer(CVariableSymbol* pSymbol) {
    return Reject(this, "Invalid initialization for scalar variable '%s'", pSymbol);
}

// The bounds are checked whatever was declared: a flat list must hold exactly the elements, a list
// of lists as many rows as the first bound with as many values as the second. A bound written "[]"
// is filled in from the values.
CInitializer* CInitializerList::CheckArrayInitializer(CVariableSymbol* pSymbol) {
    if (!pSymbol)
        return this;
    const CArrayBounds& declared = pSymbol->GetDimensions();
    const int32_t nD1 = declared.dims[0].nElementCount;
    const int32_t nD2 = declared.dims[1].nElementCount;
    const int n = GetCount();
    int32_t b1 = nD1;
    int32_t b2 = nD2;
    const int nShape = GetShape();
    if (nShape == 0) {
        // Two unsized bounds cannot be told from a flat list.
        if (nD2 < 0)
            return Reject(this, "Incorrect number of array initialization elements for '%s'", pSymbol);
        if (nD1 == -1)
            b1 = n / (nD2 == 0 ? 1 : nD2);
        const int64_t nExpected = nD2 == 0 ? int64_t(b1) : int64_t(b1) * nD2;
        if (n != nExpected)
            return Reject(this, "Incorrect number of array initialization elements for '%s'", pSymbol);
    } else if (nShape == 1) {
        const int d = n > 0 ? children[0]->GetCount() : 0;
        for (CInitializer* pChild : children)
            if (pChild->GetCount() != d)
                return Reject(this, "Wrong number of initialization elements for second array bound of '%s'",
                              pSymbol);
        // Rows of values need a second bound to hold them, and hold values only.
        bool bRowsOfValues = true;
        for (CInitializer* pChild : children)
            if (pChild->GetShape() != 0)
                bRowsOfValues = false;
        if (nD2 == 0 || !bRowsOfValues)
            return Reject(this, "Wrong 'shape' of initialization elements for array variable '%s'", pSymbol);
        b1 = n;
        b2 = d;
    } else {
        return Reject(this, "Wrong 'shape' of initialization elements for array variable '%s'", pSymbol);
    }
    if ((nD1 == -1 && nD1 != b1) || (nD2 == -1 && nD2 != b2)) {
        CArrayBounds filled = declared;
        if (nD1 == -1)
            filled.dims[0].nElementCount = b1;
        if (nD2 == -1)
            filled.dims[1].nElementCount = b2;
        pSymbol->dimensions = filled;
    }
    const CArrayBounds& bounds = pSymbol->GetDimensions();
    if (bounds.dims[0].nElementCount != b1)
        return Reject(this, "Wrong number of initialization elements for first array bound of '%s'", pSymbol);
    if (bounds.dims[1].nElementCount != b2)
        return Reject(this, "Wrong number of initialization elements for second array bound of '%s'",
                      pSymbol);
    if (nShape == 1 && b2 > 0) {
        auto* pFlat = new CInitializerList;
        for (CInitializer* pChild : children) {
            auto* pRow = static_cast<CInitializerList*>(pChild);
            for (CInitializer*& pValue : pRow->children) {
                pFlat->Append(pValue);
                pValue = nullptr;
            }
            delete pRow;
        }
        children.clear();
        delete this;
        return pFlat;
    }
    return this;
}

// ---- helpers -------------------------------------------------------------------------------------

int GetInitializerCount(const CInitializer* pInitializer) {
    return pInitializer ? pInitializer->GetCount() : 0;
}

// ---- string lengths ------------------------------------------------------------------------------

void ReportLongStringConstant(const std::string& strText, const CSourcePosition& position) {
    if (strText.size() > 19)
        ReportAt(position, sevWarning, "String \"%s\" exceeds 19 chars", strText.c_str());
}

void CheckStringInitializerLengths(CVariableSymbol* pSymbol, CInitializer* pInitializer) {
    if (!pSymbol || !pInitializer || pSymbol->GetStorageDataType() != dtString)
        return;
    if (!pInitializer->IsList()) {
        CExpression* pValue = pInitializer->GetExpression();
        if (auto* pString = dynamic_cast<CStringConstExpr*>(pValue))
            ReportLongStringConstant(pString->strText, pString->pos);
        return;
    }
    for (int i = 0; i < pInitializer->GetCount(); ++i)
        CheckStringInitializerLengths(pSymbol, pInitializer->GetItem(i));
}

// ---- the deferred list ---------------------------------------------------------------------------

void AddDeferredInitializer(CBinaryExpr* pAssignment, bool bOwnsLeft, bool bOwnsRight) {
    AddDeferredInitializerTo(GetCurrentCodeSegment(), pAssignment, bOwnsLeft, bOwnsRight);
}

void AddDeferredInitializerTo(CCodeSegment* pSegment, CBinaryExpr* pAssignment, bool bOwnsLeft,
                              bool bOwnsRight) {
    if (!pAssignment)
        return;
    if (!pSegment) {
        // No code segment would ever run it: it goes, with the operands it owns.
        CDeferredInitializerList scratch;
        scratch.Add(pAssignment, bOwnsLeft, bOwnsRight);
        return;
    }
    if (!pSegment->pDeferredInitializers)
        pSegment->pDeferredInitializers = new CDeferredInitializerList;
    pSegment->pDeferredInitializers->Add(pAssignment, bOwnsLeft, bOwnsRight);
}
