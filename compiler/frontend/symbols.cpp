// The symbol base class (symbol_base.h): construction and filing into the current table, references,
// qualified names, superseding and retiring. A symbol files itself into the current table when it is made and
// takes itself out of every list that still holds it when it is deleted, so no table is ever left pointing at
// a dead one. The typed kinds are in symbol_variables.cpp, symbol_typedefs.cpp and symbol_procedures.cpp.
#include "compiler/frontend/symbols.h"

#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/frontend/symbol_table.h"

// ---- CSymbol ----------------------------------------------------------------------------------

CSymbol::CSymbol(const std::string& strNameIn, bool bAddToLevel, const CSourcePosition& position,
                 CBlockStatement* pBlock, bool bCheckFree)
    : strName(strNameIn), pDefiningBlock(pBlock), posDeclared(position), posDefined(position) {
    CSymbolTable* pTable = TheCompilation().pCurrentSymbolTable;
    if (bCheckFree && pTable)
        CheckSymbolRedefinition(pTable, strName, position);
    if (pTable)
        pTable->nSymbolCount++;
    bInSystemFile = IsSystemIncludeFile(position.nFileIndex) ? 1 : 0;
    if (pTable) {
        InsertSymbolAlphabetical(pTable, this);
        if (bAddToLevel)
            EnterSymbol(pTable, this, pTable->nScopeLevel);
    }
}

CSymbol::~CSymbol() {
    // Its function-library item forgets it.
    if (m_pTemplateRecord && GetFunctionLibrarySink())
        GetFunctionLibrarySink()->UnlinkSymbol(this);
    TakeSymbolOutOfTable(this);
    ClearReferences();
}

std::string CSymbol::GetText() const {
    std::string strText;
    FormatQualifiedName(strText);
    return strText;
}

void CSymbol::FormatQualifiedName(std::string& strText) const {
    strText = strName;
}

bool CSymbol::IsUnreferenced() const {
    return !bAssigned && !bRead && !bUpdated;
}

void CSymbol::ReportMessage(int nSeverity, const std::string& strText) const {
    if (nSeverity != 0)
        ReportTextAt(posDeclared, nSeverity, strText);
}

void CSymbol::Report(int nSeverity, const char* pszFormat, const std::string& strArgument) const {
    ReportAt(posDeclared, nSeverity, pszFormat, strArgument.c_str());
}

bool CSymbol::IsCompatibleWith(const CTypeDescriptor& type) const {
    return TypesCompatible(GetResolvedTypeDescriptor(), type);
}

void CSymbol::GetType(CTypeDescriptor& type) const {
    type = CTypeDescriptor();
}
void CSymbol::GetResolvedType(CTypeDescriptor& type) const {
    GetType(type);
}

CTypeDescriptor CSymbol::GetTypeDescriptor() const {
    CTypeDescriptor type;
    GetType(type);
    return type;
}

CTypeDescriptor CSymbol::GetResolvedTypeDescriptor() const {
    CTypeDescriptor type;
    GetResolvedType(type);
    return type;
}

int CSymbol::GetDataType() const {
    return GetTypeDescriptor().nDataType;
}
int CSymbol::GetBaseType() const {
    return GetTypeDescriptor().nBaseType;
}

namespace {

// The order of a reference list: positions in the symbol's own declaration file first, by line;
// then the other files by file index and line.
bool ReferencePrecedes(int32_t nOwnFile, int32_t nFileA, int32_t nLineA, int32_t nFileB, int32_t nLineB) {
    const bool bOtherA = nFileA != nOwnFile, bOtherB = nFileB != nOwnFile;
    if (bOtherA != bOtherB)
        return !bOtherA;
    if (nFileA != nFileB)
        return nFileA < nFileB;
    return nLineA < nLineB;
}

bool IsSamePlace(const CSymbolReference* pRef, const CSourcePosition& position) {
    return pRef->nFileIndex == position.nFileIndex && pRef->nLine == position.nLine;
}

} // namespace

void CSymbol::AddReference(const CSourcePosition& position) {
    if (position.IsNone())
        return;
    bReferencesAsKept = false;
    const int32_t nOwnFile = posDeclared.nFileIndex;
    if (!pReferences) {
        pLastReference = pLastOwnFileReference = pLastVisitedReference = nullptr;
        bReferencesOrdered = true;
        nReferenceOrderFile = nOwnFile;
    } else if (nOwnFile != nReferenceOrderFile) {
        CheckReferenceOrder();
    }
    auto precedes = [nOwnFile](const CSymbolReference* pRef, const CSourcePosition& pos) {
        return ReferencePrecedes(nOwnFile, pRef->nFileIndex, pRef->nLine, pos.nFileIndex, pos.nLine);
    };
    if (!bReferencesOrdered) {
        // The declaration moved to another file after references were recorded: the list is no
        // longer in its own order, so it is searched and walked in full.
        for (const CSymbolReference* pRef = pReferences; pRef; pRef = pRef->pNext)
            if (IsSamePlace(pRef, position))
                return;
        CSymbolReference** ppLink = &pReferences;
        while (*ppLink && precedes(*ppLink, position))
            ppLink = &(*ppLink)->pNext;
        *ppLink = new CSymbolReference{position.nFileIndex, position.nLine, *ppLink};
        return;
    }
    // Ordered list: the own file's positions form its head, the other files' its tail. A new
    // position goes after the last one of its segment when it follows it, else the segment is
    // walked; an equal position met on the way is already listed.
    if (position.nFileIndex == nOwnFile) {
        if (!pLastOwnFileReference) {
            InsertReferenceAfter(&pReferences, position);
            return;
        }
        if (IsSamePlace(pLastOwnFileReference, position))
            return;
        if (precedes(pLastOwnFileReference, position)) {
            InsertReferenceAfter(&pLastOwnFileReference->pNext, position);
            return;
        }
        InsertIntoSegment(&pReferences, position);
        return;
    }
    if (!pLastReference || pLastReference == pLastOwnFileReference) {
        InsertReferenceAfter(pLastReference ? &pLastReference->pNext : &pReferences, position);
        return;
    }
    if (IsSamePlace(pLastReference, position))
        return;
    if (precedes(pLastReference, position)) {
        InsertReferenceAfter(&pLastReference->pNext, position);
        return;
    }
    InsertIntoSegment(pLastOwnFileReference ? &pLastOwnFileReference->pNext : &pReferences, position);
}

// The position lies inside its segment of the ordered list (the segment's last reference does not
// precede it), so the walk ends within the segment; a position already listed changes nothing.
void CSymbol::InsertIntoSegment(CSymbolReference** ppSegmentStart, const CSourcePosition& position) {
    const int32_t nOwnFile = posDeclared.nFileIndex;
    auto precedes = [nOwnFile](const CSymbolReference* pRef, const CSourcePosition& pos) {
        return ReferencePrecedes(nOwnFile, pRef->nFileIndex, pRef->nLine, pos.nFileIndex, pos.nLine);
    };
    CSymbolReference** ppLink = ppSegmentStart;
    // Everything up to a preceding reference precedes the position too: the list is in order.
    if (pLastVisitedReference && precedes(pLastVisitedReference, position))
        ppLink = &pLastVisitedReference->pNext;
    while (precedes(*ppLink, position))
        ppLink = &(*ppLink)->pNext;
    if (!IsSamePlace(*ppLink, position))
        InsertReferenceAfter(ppLink, position);
    pLastVisitedReference = *ppLink;
}

// Links a new reference at *ppLink of an ordered list and keeps the segment ends.
void CSymbol::InsertReferenceAfter(CSymbolReference** ppLink, const CSourcePosition& position) {
    CSymbolReference* pNew = new CSymbolReference{position.nFileIndex, position.nLine, *ppLink};
    *ppLink = pNew;
    if (!pNew->pNext)
        pLastReference = pNew;
    if (position.nFileIndex == nReferenceOrderFile &&
        (!pLastOwnFileReference || pLastOwnFileReference->pNext == pNew))
        pLastOwnFileReference = pNew;
}

// After the declaration moved to another file: is the list still in the order for that file?
void CSymbol::CheckReferenceOrder() {
    const int32_t nOwnFile = posDeclared.nFileIndex;
    nReferenceOrderFile = nOwnFile;
    bReferencesOrdered = true;
    pLastReference = pLastOwnFileReference = pLastVisitedReference = nullptr;
    for (CSymbolReference* pRef = pReferences; pRef; pRef = pRef->pNext) {
        if (pLastReference && !ReferencePrecedes(nOwnFile, pLastReference->nFileIndex, pLastReference->nLine,
                                                 pRef->nFileIndex, pRef->nLine)) {
            bReferencesOrdered = false;
            return;
        }
        if (pRef->nFileIndex == nOwnFile)
            pLastOwnFileReference = pRef;
        pLastReference = pRef;
    }
}

void CSymbol::ClearReferences() {
    while (pReferences) {
        CSymbolReference* pNext = pReferences->pNext;
        delete pReferences;
        pReferences = pNext;
    }
    pLastReference = pLastOwnFileReference = pLastVisitedReference = nullptr;
    bReferencesOrdered = true;
    bReferencesAsKept = false;
}

void CSymbol::RecordKeptReferences() {
    keptReferences.clear();
    for (const CSymbolReference* pRef = pReferences; pRef; pRef = pRef->pNext)
        keptReferences.emplace_back(pRef->nFileIndex, pRef->nLine);
    bKeptReferencesRecorded = true;
}

void CSymbol::ResetKeptReferences() {
    if (bReferencesAsKept)
        return;
    ClearReferences();
    if (bKeptReferencesRecorded) {
        for (const CSourcePosition& position : keptReferences)
            AddReference(position);
    } else {
        AddReference(posDeclared);
        AddReference(posDefined);
    }
    bReferencesAsKept = bKeptReferencesRecorded;
}

int CSymbol::GetReferenceCount() const {
    int n = 0;
    for (const CSymbolReference* pRef = pReferences; pRef; pRef = pRef->pNext)
        ++n;
    return n;
}

CSourcePosition CSymbol::GetDefinitionPosition() const {
    return posDefined.IsNone() ? posDeclared : posDefined;
}

bool CSymbol::IsDefinedInFlaggedFile() const {
    const int nFile = GetDefinitionPosition().nFileIndex;
    return IsMarkedSourceFile(nFile);
}

void CSymbol::Retire() {
    bSuperseded = 1;
    TakeSymbolOutOfTable(this);
    delete this;
}
