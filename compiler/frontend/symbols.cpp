// The symbol classes: construction from declaration records, references, qualified names,
// superseding and retiring, and the typed queries the checks and the code generator ask. A
// symbol files itself into the current table when it is made and takes itself out of every
// list that still holds it when it is deleted, so no table is ever left pointing at a dead one.
#include "compiler/frontend/symbols.h"

#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/frontend/statements.h"
#include "compiler/frontend/symbol_report.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/frontend/type_texts.h"
#include "compiler/ir/compile_options.h"
#include "core/slot.h"

#include <algorithm>
#include <cstdio>
#include <vector>

// ---- services ---------------------------------------------------------------------------------

std::string ISymbolServices::GetCodeSegmentName(CBlockStatement*) {
    return std::string();
}
CBlockStatement* ISymbolServices::GetEnclosingCodeSegment(CBlockStatement* pBlock) {
    return pBlock;
}
int32_t ISymbolServices::GetBlockBaseAddress(CBlockStatement*) {
    return 0;
}
// The file kinds come from the compile's source-file registry.
bool ISymbolServices::IsRegisteredFile(int nFileIndex) {
    return nFileIndex >= 0 && nFileIndex < TheCompilation().sourceFiles.GetCount() &&
           TheCompilation().sourceFiles.GetFile(nFileIndex);
}
bool ISymbolServices::IsSystemIncludeFile(int nFileIndex) {
    return ::IsSystemIncludeFile(nFileIndex);
}
bool ISymbolServices::IsFeatureIncludeFile(int nFileIndex) {
    return IsSystemOrFeatureFileIndex(nFileIndex) && !::IsSystemIncludeFile(nFileIndex);
}
bool ISymbolServices::IsFlaggedSystemFile(int nFileIndex) {
    return IsMarkedSourceFile(nFileIndex);
}
bool ISymbolServices::IsInitializerConstant(CInitializer*) {
    return false;
}
void ISymbolServices::DeleteInitializer(CInitializer*) {}
void ISymbolServices::UnlinkFromFunctionLibrary(CSymbol* pSymbol) {
    if (pSymbol->m_pTemplateRecord && GetFunctionLibrarySink())
        GetFunctionLibrarySink()->UnlinkSymbol(pSymbol);
}
CBlockStatement* ISymbolServices::GetCurrentScope() {
    return TheCompilation().pCurrentScope;
}
int ISymbolServices::GetCompilePass() {
    return TheCompilation().nCompilePass;
}

namespace {
IFunctionLibrarySink* g_pFunctionLibrarySink = nullptr;
ISymbolServices g_defaultSymbolServices;
ISymbolServices* g_pSymbolServices = &g_defaultSymbolServices;

void AppendBounds(const CArrayBounds& bounds, std::string& strText) {
    for (const CArrayDimension& dim : bounds.dims) {
        if (dim.nElementCount == 0)
            continue;
        char buffer[24];
        std::snprintf(buffer, sizeof buffer, "[%d]", int(dim.nElementCount));
        strText += buffer;
    }
}
} // namespace

ISymbolServices* SetSymbolServices(ISymbolServices* pServices) {
    return ReplaceSlot(g_pSymbolServices, pServices, &g_defaultSymbolServices);
}

ISymbolServices& SymbolServices() {
    return *g_pSymbolServices;
}

IFunctionLibrarySink* SetFunctionLibrarySink(IFunctionLibrarySink* pSink) {
    IFunctionLibrarySink* pOld = g_pFunctionLibrarySink;
    g_pFunctionLibrarySink = pSink;
    return pOld;
}

IFunctionLibrarySink* GetFunctionLibrarySink() {
    return g_pFunctionLibrarySink;
}

// ---- CSymbol ----------------------------------------------------------------------------------

CSymbol::CSymbol(const std::string& strNameIn, bool bAddToLevel, const CSourcePosition& position,
                 CBlockStatement* pBlock, bool bCheckFree)
    : strName(strNameIn), pDefiningBlock(pBlock), posDeclared(position), posDefined(position) {
    CSymbolTable* pTable = TheCompilation().pCurrentSymbolTable;
    if (bCheckFree && pTable)
        CheckSymbolRedefinition(pTable, strName, position);
    if (pTable)
        pTable->nSymbolCount++;
    bInSystemFile = SymbolServices().IsSystemIncludeFile(position.nFileIndex) ? 1 : 0;
    if (pTable) {
        InsertSymbolAlphabetical(pTable, this);
        if (bAddToLevel)
            EnterSymbol(pTable, this, pTable->nScopeLevel);
    }
}

CSymbol::~CSymbol() {
    SymbolServices().UnlinkFromFunctionLibrary(this);
    TakeSymbolOutOfTable(this);
    ClearReferences();
}

void CSymbol::WriteListingLine(CDocumentWithText* pDocument) {
    // The macro classes write their own line; the guard keeps one that does not from looping.
    if (!IsMacro())
        WriteSymbolListingLine(this, pDocument);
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
    return nFile != 0 && SymbolServices().IsFlaggedSystemFile(nFile);
}

void CSymbol::Retire() {
    bSuperseded = 1;
    TakeSymbolOutOfTable(this);
    delete this;
}

// ---- CVariableSymbol --------------------------------------------------------------------------

CVariableSymbol::CVariableSymbol(const std::string& strNameIn, const CDeclarationType& decl,
                                 const CSourcePosition& position, CBlockStatement* pBlock, bool bAddToLevel,
                                 bool bCheckFree)
    : CSymbol(strNameIn, bAddToLevel, position, pBlock, bCheckFree) {
    bVoidSeen = decl.bVoidSeen;
    bDeprecated = decl.bDeprecated;
    nIndirection = decl.nPointerKind != indNone ? decl.nPointerKind : decl.type.nIndirection;
    bConstructorFlag = decl.bIntrinsicVariable;
    dimensions = decl.bounds;
    bConst = decl.bConst || decl.bCompileConst;
    bVolatile = decl.bVolatile;
    bExtern = decl.bExtern;
    bUnsignedDeclared = decl.bUnsigned;
    bNotInVariableMemory = decl.bNotInVariableMemory;
    nOperandIndex = decl.nOperandIndex;
    InitFromType(decl.type, decl.nOperandSourceType);
}

CVariableSymbol::CVariableSymbol(const std::string& strNameIn, const CTypeDescriptor& type, int nSourceType,
                                 const CSourcePosition& position, CBlockStatement* pBlock, bool bAddToLevel,
                                 bool bCheckFree)
    : CSymbol(strNameIn, bAddToLevel, position, pBlock, bCheckFree) {
    nIndirection = type.nIndirection;
    InitFromType(type, nSourceType);
}

// A variable of a typedef takes the typedef's data type and, unless it is a struct, its operand
// source type.
void CVariableSymbol::InitFromType(const CTypeDescriptor& type, int nSourceType) {
    pTypedef = type.pTypedef;
    nBaseType = type.nBaseType;
    int nData = type.nDataType;
    const auto* pTypedefVariable = dynamic_cast<const CVariableSymbol*>(pTypedef);
    if (pTypedefVariable && pTypedefVariable != this) {
        if (!pTypedefVariable->IsStruct() && nBaseType != btStruct)
            nSourceType = pTypedefVariable->opValue.GetSourceType();
        nData = pTypedefVariable->opValue.GetDataType();
    }
    const bool bSignedValue = !(bUnsignedDeclared && nData == dtByte);
    const int32_t nValue = nSourceType == srcUndefined ? kUndefinedConstantMarker : nOperandIndex;
    opValue.SetOperand(nullptr, bSignedValue, nSourceType, nValue, nData, scCleared, -1, -1, nullptr);
}

CVariableSymbol::~CVariableSymbol() {
    if (pInitializer)
        SymbolServices().DeleteInitializer(pInitializer);
    pInitializer = nullptr;
}

void CVariableSymbol::SetInitializer(CInitializer* pInit) {
    if (pInitializer && pInitializer != pInit)
        SymbolServices().DeleteInitializer(pInitializer);
    pInitializer = pInit;
}

bool CVariableSymbol::IsVoid() const {
    return pTypedef == nullptr && nBaseType == btVoid;
}

void CVariableSymbol::FormatTypeAndName(std::string& strText) const {
    strText = GetTypeText() + strName;
    AppendBounds(GetDimensions(), strText);
}

bool CVariableSymbol::IsConstant() const {
    if (!bConst || IsStructMember() || IsStructVariable() || IsParameter())
        return false;
    switch (nBaseType) {
    case btNumeric:
    case btBool:
    case btBaseTypedef:
    case btString:
    case btTypedef:
        break;
    default:
        return false;
    }
    if (!pInitializer)
        return true;
    // A constant whose initialiser refers to itself (const int f = f;) is not constant: the
    // question would otherwise ask itself again for ever.
    static std::vector<const CVariableSymbol*> asking;
    if (std::find(asking.begin(), asking.end(), this) != asking.end())
        return false;
    asking.push_back(this);
    const bool bConstant = SymbolServices().IsInitializerConstant(pInitializer);
    asking.pop_back();
    return bConstant;
}

CSymbol* CVariableSymbol::GetStructType() const {
    return (pTypedef && pTypedef != this) ? pTypedef->GetStructType() : nullptr;
}

void CVariableSymbol::GetType(CTypeDescriptor& type) const {
    type = CTypeDescriptor(pTypedef, nBaseType, opValue.GetDataType(), nIndirection);
}

void CVariableSymbol::GetResolvedType(CTypeDescriptor& type) const {
    if (pTypedef && pTypedef != this) {
        pTypedef->GetResolvedType(type);
        if (nIndirection != indNone)
            type.nIndirection = nIndirection;
        return;
    }
    GetType(type);
}

int32_t CVariableSymbol::GetConstantValue() const {
    return opValue.GetDataType() == dtString ? 0 : opValue.GetValue();
}

bool CVariableSymbol::GetValueName(int32_t, std::string& strNameOut) const {
    strNameOut.clear();
    return false;
}

bool CVariableSymbol::CheckStructElement() const {
    if (pOwner)
        return true;
    Report(sevError, "variable '%s' is not a structure element", strName);
    return false;
}

void CVariableSymbol::SetConstantValue(int32_t nValue) {
    nStorageClass = 4;
    if (opValue.GetSourceType() == srcUndefined) {
        opValue.SetSourceType(srcImmediate);
        opValue.SetValue(nValue);
        opValue.SetStorageClass(scNamed);
        return;
    }
    Report(sevWarning, "%s", "Trying to set constant value to a non-constant");
}

std::string CVariableSymbol::GetStringValue() const {
    return opValue.GetStringValue();
}

void CVariableSymbol::SetPooledStringValue(const std::string& strText) {
    opValue.SetPooledString(-1, strText);
}

int CVariableSymbol::GetStorageDataType() const {
    switch (nBaseType) {
    case btVoid:
        return dtLong;
    case btBool: {
        const bool bBytes = PlatformHasByteVariables();
        if (!bBytes && opValue.GetDataType() != dtShort)
            Report(sevError, "Symbol '%s'. Byte-size variables not supported on platform", strName);
        return bBytes ? dtByte : dtShort;
    }
    case btStruct:
        return dtByte;
    case btTypedef: {
        const auto* pAliased = dynamic_cast<const CVariableSymbol*>(pTypedef);
        return (pAliased && pAliased != this) ? pAliased->GetStorageDataType() : opValue.GetDataType();
    }
    default:
        return opValue.GetDataType();
    }
}

const CArrayBounds& CVariableSymbol::GetDimensions() const {
    static const CArrayBounds emptyBounds;
    const CVariableSymbol* pSymbol = this;
    for (int nDepth = 0; pSymbol && nDepth < 64; ++nDepth) {
        if (pSymbol->dimensions.dims[0].nElementCount != 0)
            return pSymbol->dimensions;
        const auto* pNext = dynamic_cast<const CVariableSymbol*>(pSymbol->pTypedef);
        if (pNext == pSymbol)
            break;
        pSymbol = pNext;
    }
    return emptyBounds;
}

int32_t CVariableSymbol::GetElementCount() const {
    const CArrayBounds& bounds = GetDimensions();
    int32_t nCount = 1;
    for (const CArrayDimension& dim : bounds.dims)
        if (dim.nElementCount > 0)
            nCount *= dim.nElementCount;
    return nCount;
}

void CVariableSymbol::SetMemoryLocation(int nStorageClassIn, int32_t nAddressIn, int nAlignmentClass) {
    bAllocated = 1;
    nStorageClass = nStorageClassIn;
    nAddress = nAddressIn;
    const bool bSignedFlag = opValue.GetSignedFlag();
    switch (nStorageClassIn) {
    case 1:
        if (nAlignmentClass == 1) {
            opValue.ForceDataType(nBaseType == btString ? dtString : dtByte, bSignedFlag);
            opValue.SetSourceType(bSignedFlag ? srcSignedByte : srcUnsignedByte);
            opValue.SetValue(nAddressIn);
        } else {
            opValue.SetSourceType(srcGlobalWord);
            opValue.SetValue(nAddressIn / 2);
        }
        break;
    case 2:
        opValue.SetSourceType(srcSecondAreaWord);
        opValue.SetValue(nAddressIn / 2);
        break;
    case 3:
        opValue.SetSourceType(srcConstantPool);
        opValue.SetValue(nAddressIn);
        break;
    case 4:
        opValue.SetSourceType(srcImmediate);
        opValue.SetValue(nAddressIn);
        break;
    default:
        return;
    }
    opValue.SetStorageClass(scNamed);
}

int32_t CVariableSymbol::GetByteAddress() const {
    if (IsProcedure() || bConstructorFlag || bImplicit)
        return 0;
    if (pOwner)
        return nAddress;
    if (!bAllocated) {
        if (IsOfBuiltInProcedure())
            const_cast<CVariableSymbol*>(this)->bAllocated = 1;
        return 0;
    }
    const int32_t nBase = pDefiningBlock ? SymbolServices().GetBlockBaseAddress(pDefiningBlock) : 0;
    switch (opValue.GetSourceType()) {
    case srcGlobalWord:
        return nBase + opValue.GetValue() * 2;
    case srcSignedByte:
    case srcUnsignedByte:
        return nBase + opValue.GetValue();
    default:
        return nBase - 1;
    }
}

// ---- declared variables -----------------------------------------------------------------------

CStructMemberSymbol::CStructMemberSymbol(const std::string& strNameIn, const CDeclarationType& decl,
                                         const CSourcePosition& position, CBlockStatement* pBlock,
                                         CSymbol* pOwnerIn)
    : CVariableSymbol(strNameIn, decl, position, pBlock, pOwnerIn == nullptr, false) {
    const bool bGlobal = !pOwnerIn && TheCompilation().pCurrentSymbolTable &&
                         TheCompilation().pCurrentSymbolTable->nScopeLevel == 1;
    bStatic = bGlobal ? 1 : decl.bStatic;
    bNoInit = decl.bNoInit;
    if (pOwnerIn) {
        pOwner = pOwnerIn;
        if (auto* pStruct = dynamic_cast<CTypedefSymbol*>(pOwnerIn); pStruct && pStruct->IsStruct())
            pStruct->AppendMember(this);
    }
}

// RegisterOperandName admits only declared variables with the constructor flag, so only those
// can be named there; the full scan of the map is spared every other variable.
CStructMemberSymbol::~CStructMemberSymbol() {
    if (bConstructorFlag)
        ForgetOperandName(this);
}

bool CStructMemberSymbol::IsStructVariable() const {
    return GetStructType() != nullptr;
}

void CStructMemberSymbol::FormatQualifiedName(std::string& strText) const {
    const std::string strSegment = pDefiningBlock ? SymbolServices().GetCodeSegmentName(pDefiningBlock) : "";
    strText = strSegment.empty() ? strName : strSegment + "::" + strName;
}

CBlockStatement* CStructMemberSymbol::GetDefiningBlock() const {
    if (!pDefiningBlock)
        return nullptr;
    return bStatic ? SymbolServices().GetEnclosingCodeSegment(pDefiningBlock) : pDefiningBlock;
}

CInlineVariableCopy::CInlineVariableCopy(const std::string& strNameIn, const CDeclarationType& decl,
                                         const CSourcePosition& position, CBlockStatement* pBlock,
                                         CVariableSymbol* pOriginalIn)
    : CStructMemberSymbol(strNameIn, decl, position, pBlock, nullptr), pOriginal(pOriginalIn) {}

// ---- typedefs ---------------------------------------------------------------------------------

CTypedefSymbol::CTypedefSymbol(const std::string& strNameIn, const CTypeDescriptor& type, int nSourceType,
                               const CSourcePosition& position, CBlockStatement* pBlock)
    : CVariableSymbol(strNameIn, type, nSourceType, position, pBlock, true, false) {}

bool CTypedefSymbol::IsUnreferenced() const {
    if (!CSymbol::IsUnreferenced())
        return false;
    for (const CVariableSymbol* pMember = pMembers; pMember; pMember = pMember->pNextMember)
        if (!pMember->IsUnreferenced())
            return false;
    return true;
}

bool CTypedefSymbol::IsCompatibleWith(const CTypeDescriptor& type) const {
    if (IsStruct())
        return type.pTypedef == this;
    if (IsEnumTypedef())
        return type.pTypedef == this || type.nBaseType == btNumeric;
    return CVariableSymbol::IsCompatibleWith(type);
}

void CTypedefSymbol::AppendMember(CVariableSymbol* pMember) {
    pMember->pNextMember = nullptr;
    if (pMembersTail)
        pMembersTail->pNextMember = pMember;
    else
        pMembers = pMember;
    pMembersTail = pMember;
}

int CTypedefSymbol::GetMemberCount() const {
    int n = 0;
    for (const CVariableSymbol* pMember = pMembers; pMember; pMember = pMember->pNextMember)
        ++n;
    return n;
}

CEnumTypedefSymbol::CEnumTypedefSymbol(const std::string& strNameIn, const CSourcePosition& position,
                                       CBlockStatement* pBlock)
    : CTypedefSymbol(strNameIn,
                     CTypeDescriptor(nullptr, btBaseTypedef, GetByteSizedIntType().nDataType, indNone),
                     srcUndefined, position, pBlock) {
    pTypedef = this;
    if (strName == "TOpCodeSourceTypes")
        TheCompilation().pSourceTypesEnum = this;
}

CEnumTypedefSymbol::~CEnumTypedefSymbol() {
    if (TheCompilation().pSourceTypesEnum == this)
        TheCompilation().pSourceTypesEnum = nullptr;
}

void CEnumTypedefSymbol::GetType(CTypeDescriptor& type) const {
    type =
        CTypeDescriptor(const_cast<CEnumTypedefSymbol*>(this), btBaseTypedef, opValue.GetDataType(), indNone);
}

void CEnumTypedefSymbol::GetResolvedType(CTypeDescriptor& type) const {
    GetType(type);
}

bool CEnumTypedefSymbol::GetValueName(int32_t nValue, std::string& strNameOut) const {
    for (const CVariableSymbol* pMember = pMembers; pMember; pMember = pMember->pNextMember) {
        if (pMember->GetConstantValue() == nValue) {
            strNameOut = pMember->strName;
            return true;
        }
    }
    strNameOut.clear();
    return false;
}

CVariableSymbol* CEnumTypedefSymbol::FindMember(const std::string& strMemberName) const {
    for (CVariableSymbol* pMember = pMembers; pMember; pMember = pMember->pNextMember)
        if (pMember->strName == strMemberName)
            return pMember;
    return nullptr;
}

void CEnumTypedefSymbol::ChooseDataType(bool bHasExplicitType, int nDataTypeIn) {
    uint32_t nLargest = 0;
    for (const CVariableSymbol* pMember = pMembers; pMember; pMember = pMember->pNextMember)
        if (uint32_t(pMember->GetConstantValue()) > nLargest)
            nLargest = uint32_t(pMember->GetConstantValue());
    nWord1 = int32_t(nLargest);
    int nData = nDataTypeIn;
    if (!bHasExplicitType)
        nData = (nLargest <= 255 && PlatformHasByteVariables()) ? dtByte : dtShort;
    for (CVariableSymbol* pMember = pMembers; pMember; pMember = pMember->pNextMember)
        pMember->opValue.SetDataType(nData, pMember->opValue.GetSignedFlag());
    opValue.SetDataType(nData, opValue.GetSignedFlag());
}

CStructTypedefSymbol::CStructTypedefSymbol(const std::string& strNameIn, const CSourcePosition& position,
                                           CBlockStatement* pBlock)
    : CTypedefSymbol(strNameIn, CTypeDescriptor(nullptr, btStruct, dtShort, indNone), srcUndefined, position,
                     pBlock) {
    pTypedef = this;
}

CTypedefAliasSymbol::CTypedefAliasSymbol(const std::string& strNameIn, const CDeclarationType& decl,
                                         const CSourcePosition& position, CBlockStatement* pBlock)
    : CVariableSymbol(strNameIn, decl, position, pBlock, true, false) {}

bool CTypedefAliasSymbol::IsStruct() const {
    return pTypedef && pTypedef != this && pTypedef->IsStruct();
}

// A typedef declared const names a constant of its type (the configured names of "#pragma config"
// and the colour of constants in the editor depend on it).
bool CTypedefAliasSymbol::IsTypedefAliasOfConstant() const {
    return bConst != 0;
}

bool CTypedefAliasSymbol::IsCompatibleWith(const CTypeDescriptor& type) const {
    return TypesCompatible(GetResolvedTypeDescriptor(), type);
}

CSymbol* CTypedefAliasSymbol::GetStructType() const {
    return (pTypedef && pTypedef != this) ? pTypedef->GetStructType() : nullptr;
}

void CTypedefAliasSymbol::GetType(CTypeDescriptor& type) const {
    CVariableSymbol::GetType(type);
}
void CTypedefAliasSymbol::GetResolvedType(CTypeDescriptor& type) const {
    CVariableSymbol::GetResolvedType(type);
}

void CTypedefAliasSymbol::FormatTypeAndName(std::string& strText) const {
    CVariableSymbol::FormatTypeAndName(strText);
}

// ---- enum members -----------------------------------------------------------------------------

CEnumMemberSymbol::CEnumMemberSymbol(const std::string& strNameIn, CEnumTypedefSymbol* pEnum, int32_t nValue,
                                     const CSourcePosition& position)
    : CVariableSymbol(strNameIn,
                      pEnum ? CTypeDescriptor(pEnum, btBaseTypedef, pEnum->opValue.GetDataType(), indNone)
                            : CTypeDescriptor(nullptr, btNumeric, dtShort, indNone),
                      srcUndefined, position, SymbolServices().GetCurrentScope(), true, false) {
    if (pEnum)
        pEnum->AppendMember(this);
    bConst = 1;
    SetConstantValue(nValue);
}

CEnumTypedefSymbol* CEnumMemberSymbol::GetEnum() const {
    return dynamic_cast<CEnumTypedefSymbol*>(pTypedef);
}

void CEnumMemberSymbol::FormatQualifiedName(std::string& strText) const {
    const CEnumTypedefSymbol* pEnum = GetEnum();
    strText = pEnum ? pEnum->strName + "::" + strName : strName;
}

void CEnumMemberSymbol::GetType(CTypeDescriptor& type) const {
    CVariableSymbol::GetType(type);
}

void CEnumMemberSymbol::GetResolvedType(CTypeDescriptor& type) const {
    GetType(type);
}

// ---- procedures -------------------------------------------------------------------------------

CProcedureSymbol::CProcedureSymbol(int nKind, const std::string& strNameIn, const CDeclarationType& decl,
                                   const CSourcePosition& position, CBlockStatement* pBlock,
                                   CBlockStatement* pCodeSegmentIn)
    : CVariableSymbol(strNameIn, decl, position, pBlock, true, false), nProcedureKind(nKind),
      pCodeSegment(pCodeSegmentIn) {
    CheckReturnType();
}

CProcedureSymbol::~CProcedureSymbol() {
    while (pParameters) {
        auto* pParameter = dynamic_cast<CIntrinsicParameterSymbol*>(pParameters);
        if (!pParameter)
            break;
        pParameters = pParameter->pNextParameter;
        pParameter->SetProcedureLink(nullptr, nullptr);
    }
    pParameters = nullptr;
}

void CProcedureSymbol::FormatQualifiedName(std::string& strText) const {
    std::string strList;
    for (const CSymbol* pParameter = pParameters; pParameter;) {
        std::string strOne;
        pParameter->FormatTypeAndName(strOne);
        strList = strList.empty() ? strOne : strList + ", " + strOne;
        const auto* pLinked = dynamic_cast<const CIntrinsicParameterSymbol*>(pParameter);
        pParameter = pLinked ? pLinked->pNextParameter : nullptr;
    }
    strText = strName + "(" + strList + ")";
}

void CProcedureSymbol::FormatTypeAndName(std::string& strText) const {
    std::string strQualified;
    FormatQualifiedName(strQualified);
    strText = GetTypeText() + strQualified;
}

bool CProcedureSymbol::CheckLinks() const {
    for (const CSymbol* pParameter = pParameters; pParameter;) {
        const auto* pLinked = dynamic_cast<const CIntrinsicParameterSymbol*>(pParameter);
        if (!pLinked || pLinked->pProcedure != this)
            return false;
        pParameter = pLinked->pNextParameter;
    }
    return true;
}

int32_t CProcedureSymbol::GetConstantValue() const {
    return IsTask() ? nProcedureIndex : CVariableSymbol::GetConstantValue();
}

void CProcedureSymbol::AppendParameter(CIntrinsicParameterSymbol* pParameter) {
    if (!pParameter)
        return;
    pParameter->SetProcedureLink(this, nullptr);
    CSymbol** ppLink = &pParameters;
    while (*ppLink) {
        auto* pLinked = dynamic_cast<CIntrinsicParameterSymbol*>(*ppLink);
        if (!pLinked)
            return;
        ppLink = &pLinked->pNextParameter;
    }
    *ppLink = pParameter;
}

void CProcedureSymbol::RemoveParameter(CSymbol* pParameter) {
    CSymbol** ppLink = &pParameters;
    while (*ppLink) {
        auto* pLinked = dynamic_cast<CIntrinsicParameterSymbol*>(*ppLink);
        if (!pLinked)
            return;
        if (*ppLink == pParameter) {
            *ppLink = pLinked->pNextParameter;
            pLinked->SetProcedureLink(nullptr, nullptr);
            return;
        }
        ppLink = &pLinked->pNextParameter;
    }
}

int CProcedureSymbol::GetParameterCount() const {
    int n = 0;
    for (const CSymbol* pParameter = pParameters; pParameter; ++n) {
        const auto* pLinked = dynamic_cast<const CIntrinsicParameterSymbol*>(pParameter);
        pParameter = pLinked ? pLinked->pNextParameter : nullptr;
    }
    return n;
}

void CProcedureSymbol::Supersede(CProcedureSymbol* pReplacing) {
    if (bInHash)
        HashRemoveSymbol(pScopeTable, this);
    if (bInLevelList)
        RemoveSymbolFromLevel(pScopeTable, this);
    if (pReplacing) {
        posDefined = pReplacing->posDefined;
        pReplacing->posDeclared = posDeclared;
        pReplacing->AddReference(posDeclared);
    }
    bSuperseded = 1;
}

std::string CProcedureSymbol::GetSignatureText() const {
    std::string strText;
    FormatQualifiedName(strText);
    return strText;
}

std::string CProcedureSymbol::GetDeclarationStateText(int* pnColour) const {
    struct StateRow {
        const char* pszText;
        int nColour;
    };
    static const StateRow rows[] = {
        {"Bad", 20},
        {"Body only, use Prototype dcl", 27},
        {"Prototype", 33},
        {"Body & Prototype", 15},
    };
    const StateRow& row = rows[(nDeclarationState >= 0 && nDeclarationState <= 3) ? nDeclarationState : 0];
    if (pnColour)
        *pnColour = row.nColour;
    return row.pszText;
}

void CProcedureSymbol::CheckReturnType() {
    opReturnValue.Clear();
    if (nProcedureKind != procSubroutine) {
        if (nProcedureKind < procBuiltIn || nProcedureKind > procMainBody)
            Report(sevError, "%s", "Invalid procedure return type");
        return;
    }
    // A function's value comes back in the one shared return location of its type.
    CTypeDescriptor type;
    GetResolvedType(type);
    auto returnIn = [this](int nDataType) {
        opReturnValue = COperand(srcFunctionReturn, 0, nDataType, "fcnReturn", true);
    };
    switch (ResolveBaseType(type)) {
    case btVoid:
        return;
    case btNumeric:
    case btBool:
        if (type.nDataType == dtByte || type.nDataType == dtShort)
            returnIn(dtShort);
        else if (type.nDataType == dtLong || type.nDataType == dtFloat)
            returnIn(type.nDataType);
        else
            Report(sevError, "%s", "Invalid procedure return type");
        return;
    case btBaseTypedef:
        returnIn(dtShort);
        return;
    case btString: // accepted by the declaration; no shared location carries a string back
        return;
    default:
        Report(sevError, "%s", "Invalid procedure return type");
    }
}

CParameterSymbol* CProcedureSymbol::AddIntrinsicParameter(const std::string& strParameter,
                                                          const CTypeDescriptor& type) {
    auto* pParameter = new CParameterSymbol(this, strParameter, type, g_posNone, pDefiningBlock);
    if (type.nBaseType == btSmallConstant || type.nBaseType == btWord)
        pParameter->bConst = 1;
    AppendParameter(pParameter);
    return pParameter;
}

// ---- parameters -------------------------------------------------------------------------------

CIntrinsicParameterSymbol::CIntrinsicParameterSymbol(CProcedureSymbol* pProcedureIn,
                                                     const std::string& strNameIn,
                                                     const CDeclarationType& decl,
                                                     const CSourcePosition& position, CBlockStatement* pBlock)
    : CVariableSymbol(strNameIn, decl, position, pBlock, true, false), pProcedure(pProcedureIn) {
    bCompileConst = decl.bCompileConst;
}

// Parameters of built-in procedures are not entered in any scope: their names are not visible.
CIntrinsicParameterSymbol::CIntrinsicParameterSymbol(CProcedureSymbol* pProcedureIn,
                                                     const std::string& strNameIn,
                                                     const CTypeDescriptor& type,
                                                     const CSourcePosition& position, CBlockStatement* pBlock)
    : CVariableSymbol(strNameIn, type, srcUndefined, position, pBlock, false, false),
      pProcedure(pProcedureIn) {}

CIntrinsicParameterSymbol::~CIntrinsicParameterSymbol() {
    RemoveFromProcedure();
}

void CIntrinsicParameterSymbol::RemoveFromProcedure() {
    if (pProcedure)
        pProcedure->RemoveParameter(this);
    pProcedure = nullptr;
    pNextParameter = nullptr;
}

bool CIntrinsicParameterSymbol::IsOfInlineProcedure() const {
    return pProcedure && pProcedure->IsInlineProcedure();
}
bool CIntrinsicParameterSymbol::IsOfBuiltInProcedure() const {
    return pProcedure && pProcedure->IsBuiltIn();
}

bool CIntrinsicParameterSymbol::IsConstant() const {
    if (!pProcedure || !opValue.IsConstant())
        return false;
    switch (pProcedure->nProcedureKind) {
    case procBuiltIn:
    case procIntrinsic:
        return true;
    case procInline:
        return SymbolServices().GetCompilePass() == 0;
    default:
        return false;
    }
}

void CIntrinsicParameterSymbol::FormatQualifiedName(std::string& strText) const {
    strText = pProcedure ? pProcedure->strName + "::" + strName : strName;
}

// In a signature a parameter shows as a declared variable does: type text, name, bounds.
void CIntrinsicParameterSymbol::FormatTypeAndName(std::string& strText) const {
    CVariableSymbol::FormatTypeAndName(strText);
}

bool CIntrinsicParameterSymbol::CheckLinks() const {
    if (!pProcedure)
        return false;
    for (const CSymbol* pParameter = pProcedure->pParameters; pParameter;) {
        if (pParameter == this)
            return true;
        const auto* pLinked = dynamic_cast<const CIntrinsicParameterSymbol*>(pParameter);
        pParameter = pLinked ? pLinked->pNextParameter : nullptr;
    }
    return false;
}

int32_t CIntrinsicParameterSymbol::GetConstantValue() const {
    return opValue.GetDataType() == dtString ? 0 : opValue.GetValue();
}

std::string CIntrinsicParameterSymbol::GetStringValue() const {
    if (pProcedure && pProcedure->nProcedureKind >= procBuiltIn &&
        pProcedure->nProcedureKind <= procSubroutine)
        return opValue.GetStringValue();
    return std::string();
}

void CIntrinsicParameterSymbol::SetConstantValue(int32_t nValue) {
    if (pProcedure && pProcedure->nProcedureKind == procSubroutine)
        CVariableSymbol::SetConstantValue(nValue);
}

// ---- factories ---------------------------------------------------------------------------------

CDeclarationType MakeDeclarationOfType(const CTypeDescriptor& type) {
    CDeclarationType decl;
    decl.type = type;
    decl.nPointerKind = type.nIndirection;
    return decl;
}

CProcedureSymbol* DefineIntrinsicProcedure(CSymbolTable* pTable, const std::string& strName, int nKind,
                                           int32_t nBuiltInArgument, const CTypeDescriptor& type) {
    if (!pTable || !CheckSymbolRedefinition(pTable, strName, g_posNone))
        return nullptr;
    CCurrentTableSwitch current(pTable);
    auto* pProcedure = new CProcedureSymbol(nKind, strName, MakeDeclarationOfType(type), g_posNone,
                                            TheCompilation().pProgramNodeBlock, nullptr);
    pProcedure->nBuiltInArgument = nBuiltInArgument;
    return pProcedure;
}

CVariableSymbol* MakeParameterSymbol(CProcedureSymbol* pProcedure, const std::string& strName,
                                     const CDeclarationType& decl, const CSourcePosition& position,
                                     CBlockStatement* pBlock) {
    if (pProcedure) {
        switch (pProcedure->nProcedureKind) {
        case procBuiltIn:
        case procIntrinsic:
        case procInline: {
            auto* pParameter = new CParameterSymbol(pProcedure, strName, decl, position, pBlock);
            pProcedure->AppendParameter(pParameter);
            return pParameter;
        }
        case procSubroutine: {
            auto* pParameter = new CIntrinsicParameterSymbol(pProcedure, strName, decl, position, pBlock);
            pProcedure->AppendParameter(pParameter);
            return pParameter;
        }
        default:
            return nullptr;
        }
    }
    if (!decl.type.pTypedef && (decl.type.nBaseType == btBaseTypedef || decl.type.nBaseType == btStruct))
        return nullptr;
    return new CStructMemberSymbol(strName, decl, position, pBlock, nullptr);
}

CVariableSymbol* DeclarePragmaConfigSymbol(CSymbolTable* pTable, const std::string& strConfigured,
                                           const std::string& strAlias, const CSourcePosition& position) {
    if (!pTable)
        return nullptr;
    auto* pConfigured = dynamic_cast<CVariableSymbol*>(LookupSymbol(pTable, strConfigured, false));
    // The system include file names its ports as members of the port enumerations (motorA, S1):
    // they configure as well as a typedef alias of a constant does.
    const bool bPortName = dynamic_cast<CEnumMemberSymbol*>(pConfigured) != nullptr;
    if (!pConfigured || !(pConfigured->IsTypedefAliasOfConstant() || bPortName))
        return nullptr;
    auto* pAlias = dynamic_cast<CVariableSymbol*>(LookupSymbol(pTable, strAlias, false));
    if (!pAlias) {
        if (!CheckSymbolRedefinition(pTable, strAlias, position))
            return nullptr;
        CCurrentTableSwitch current(pTable);
        CDeclarationType decl = MakeDeclarationOfType(pConfigured->GetTypeDescriptor());
        if (bPortName) {
            // A constant of the port's enumeration, like the port name itself.
            CTypeDescriptor type;
            pConfigured->GetType(type);
            decl = MakeDeclarationOfType(type);
            decl.bConst = true;
            decl.nOperandSourceType = srcImmediate;
        }
        pAlias = MakeParameterSymbol(nullptr, strAlias, decl, position, TheCompilation().pProgramNodeBlock);
        if (!pAlias)
            return nullptr;
    }
    if (pTable->nScopeLevel != 0 && pTable->nScopeLevel != 1) {
        ReportAt(position, sevWarning, "%s", "'#pragma config(...} should be defined at global scope level");
        MoveSymbolToCurrentLevel(pTable, pAlias);
    }
    pAlias->SetConstantValue(pConfigured->GetConstantValue());
    return pAlias;
}

// ---- the function library ---------------------------------------------------------------------

std::string CStructMemberSymbol::GetLibraryText() const {
    std::string strText = strName;
    const CArrayBounds& bounds = GetDimensions();
    for (const CArrayDimension& dim : bounds.dims) {
        if (dim.nElementCount != 0)
            strText += "[]";
    }
    return strText;
}

bool CStructMemberSymbol::AddToFunctionLibrary() {
    if (IsStructMember() || !GetFunctionLibrarySink())
        return false;
    return GetFunctionLibrarySink()->AddSymbol(this, 1, GetLibraryText());
}

void CStructMemberSymbol::WriteTemplateDefinition(CDocumentWithText* pDocument) {
    if (!IsStructMember() && GetFunctionLibrarySink())
        GetFunctionLibrarySink()->WriteUndefinedTemplateLine(pDocument, 1, GetLibraryText());
}

std::string CProcedureSymbol::GetLibraryText(bool bWithSemicolon) const {
    if (nDeclarationState != declBodyAndPrototype)
        return std::string();
    std::string strParameters;
    for (CSymbol* pParameter = pParameters; pParameter;) {
        if (!strParameters.empty())
            strParameters += ", ";
        strParameters += pParameter->strName;
        auto* pTyped = dynamic_cast<CIntrinsicParameterSymbol*>(pParameter);
        pParameter = pTyped ? pTyped->GetNextParameter() : nullptr;
    }
    return strName + "(" + strParameters + (bWithSemicolon ? ");" : ")");
}

bool CProcedureSymbol::AddToFunctionLibrary() {
    if (nDeclarationState != declBodyAndPrototype || !GetFunctionLibrarySink())
        return false;
    if (nProcedureKind == procIntrinsic || nProcedureKind > procMainBody)
        return false;
    const bool bSemicolon = CompileOptions().AddSemicolonsToBuiltInVariables != 0 && IsVoid();
    return GetFunctionLibrarySink()->AddSymbol(this, 0, GetLibraryText(bSemicolon));
}

void CProcedureSymbol::WriteTemplateDefinition(CDocumentWithText* pDocument) {
    if (nDeclarationState != declBodyAndPrototype || !GetFunctionLibrarySink())
        return;
    if (nProcedureKind != procBuiltIn && (nProcedureKind < procSubroutine || nProcedureKind > procMainBody))
        return;
    GetFunctionLibrarySink()->WriteUndefinedTemplateLine(pDocument, 0, GetLibraryText(false));
}
