// The typedef symbols: a struct's and an enum's type with its members, the type an alias names,
// and the enum members with their values; a struct definition completing its forward declaration.
#include "compiler/frontend/symbols.h"

#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/symbol_table.h"

// ---- typedefs ---------------------------------------------------------------------------------

CTypedefSymbol::CTypedefSymbol(const std::string& strNameIn, const CTypeDescriptor& type, int nSourceType,
                               const CSourcePosition& position, CBlockStatement* pBlock)
    : CVariableSymbol(strNameIn, type, nSourceType, position, pBlock, true, false) {}

// One referenced member keeps the whole type referenced, so a type is reported unused only when
// neither it nor a member of it was used. A type without members rests on the symbol's own answer
// alone.
bool CTypedefSymbol::IsUnreferenced() const {
    if (!CSymbol::IsUnreferenced())
        return false;
    for (const CVariableSymbol* pMember = pMembers; pMember; pMember = pMember->pNextMember)
        if (!pMember->IsUnreferenced())
            return false;
    return true;
}

// Structs match by identity: two structs with the same members are still different types. An enum
// accepts itself and plain numbers, but not another enum, whose pTypedef differs and whose base
// type is not btNumeric.
bool CTypedefSymbol::IsCompatibleWith(const CTypeDescriptor& type) const {
    if (IsStruct())
        return type.pTypedef == this;
    if (IsEnumTypedef())
        return type.pTypedef == this || type.nBaseType == btNumeric;
    return CVariableSymbol::IsCompatibleWith(type);
}

// Appends in constant time through pMembersTail and keeps declaration order. The link lives in the
// member itself, so a member can be in one chain only; appending one that is already linked would
// cut off those behind it.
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
    // While the base was built the typedef was null, so InitFromType took the data type from the
    // descriptor. From here on the enum is its own type, and code that follows pTypedef has to
    // stop at a symbol pointing to itself or it would never end.
    pTypedef = this;
    if (strName == "TOpCodeSourceTypes")
        TheCompilation().pSourceTypesEnum = this;
}

CEnumTypedefSymbol::~CEnumTypedefSymbol() {
    // Only the registered enum clears the pointer: when a later enum of that name has taken the
    // place, deleting the earlier one must leave it alone.
    if (TheCompilation().pSourceTypesEnum == this)
        TheCompilation().pSourceTypesEnum = nullptr;
}

// The data type is read from opValue at each call, because ChooseDataType may change it after the
// enum was created.
void CEnumTypedefSymbol::GetType(CTypeDescriptor& type) const {
    type =
        CTypeDescriptor(const_cast<CEnumTypedefSymbol*>(this), btBaseTypedef, opValue.GetDataType(), indNone);
}

void CEnumTypedefSymbol::GetResolvedType(CTypeDescriptor& type) const {
    GetType(type);
}

// The first member in declaration order wins: with A = 1 and B = 1 the value 1 gives A. Without a
// match the output is cleared, so no earlier text of the caller survives.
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

// Belongs after the last member: one appended later would not count towards the largest value.
void CEnumTypedefSymbol::ChooseDataType(bool bHasExplicitType, int nDataTypeIn) {
    uint32_t nLargest = 0;
    // The values are compared as unsigned, so a member of -1 counts as 4294967295, exceeds 255 and
    // makes the enum a short.
    for (const CVariableSymbol* pMember = pMembers; pMember; pMember = pMember->pNextMember)
        if (uint32_t(pMember->GetConstantValue()) > nLargest)
            nLargest = uint32_t(pMember->GetConstantValue());
    nWord1 = int32_t(nLargest);
    int nData = nDataTypeIn;
    // Without a declared type, members up to 200 give a byte where the platform has byte variables
    // and members up to 300 a short. An enum without members has the largest value 0 and is
    // treated like the first case.
    if (!bHasExplicitType)
        nData = (nLargest <= 255 && PlatformHasByteVariables()) ? dtByte : dtShort;
    // A byte holds members up to 255 only unsigned (a negative member made the enum a short): the
    // members, the variables and the casts to it then keep 200 as 200.
    const bool bUnsignedByte = nData == dtByte && nLargest > 127;
    // Members and enum change together, since InitFromType gives a variable the data type and sign
    // of the enum's opValue. The sign can only be taken away here: what was unsigned before stays
    // so.
    for (CVariableSymbol* pMember = pMembers; pMember; pMember = pMember->pNextMember)
        pMember->opValue.SetDataType(nData, pMember->opValue.GetSignedFlag() && !bUnsignedByte);
    opValue.SetDataType(nData, opValue.GetSignedFlag() && !bUnsignedByte);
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

// The question passes down the chain, so an alias of an alias of a struct is a struct too, while
// an alias of a basic type has no pTypedef and is not.
bool CTypedefAliasSymbol::IsStruct() const {
    return pTypedef && pTypedef != this && pTypedef->IsStruct();
}

// A typedef declared const names a constant of its type (the configured names of "#pragma config"
// and the colour of constants in the editor depend on it).
bool CTypedefAliasSymbol::IsTypedefAliasOfConstant() const {
    return bConst != 0;
}

// Compares what the alias finally stands for, so an alias and its type are interchangeable.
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

// A non-null result is the earlier forward declaration, now completed: the caller must go on with
// it, as pNewSymbol has lost its members. Null means either that pNewSymbol got the name or that
// an error was reported. pNewSymbol is not deleted here.
CSymbol* DefineVariableSymbol(CSymbol* pNewSymbol, const std::string& strName) {
    CSymbol* pFound = LookupSymbol(TheCompilation().pGlobalSymbolTable, strName, false);
    // A symbol of an outer level is merely hidden by the new one, so only a name at the current
    // level can clash.
    if (!pFound || pFound->nScopeLevel != TheCompilation().pGlobalSymbolTable->nScopeLevel) {
        RenameSymbol(pNewSymbol, strName);
        return nullptr;
    }
    auto* pEarlier = dynamic_cast<CTypedefSymbol*>(pFound);
    auto* pNew = dynamic_cast<CTypedefSymbol*>(pNewSymbol);
    // A null pMembers is what marks a struct as still only declared; a second definition finds
    // members there and ends in the error below.
    if (pEarlier && pNew && pEarlier->IsStruct() && !pEarlier->pMembers) {
        pEarlier->nWord1 = pNew->nWord1;
        pEarlier->nWord2 = pNew->nWord2;
        pEarlier->pMembers = pNew->pMembers;
        pEarlier->pMembersTail = pNew->pMembersTail;
        // The chain hangs on one type at a time; clearing both pointers keeps pNew from walking or
        // extending members that are now pEarlier's.
        pNew->pMembers = nullptr;
        pNew->pMembersTail = nullptr;
        // The members still name pNew as their owner and would point to a dead symbol once it is
        // deleted.
        for (CVariableSymbol* pMember = pEarlier->pMembers; pMember; pMember = pMember->pNextMember)
            pMember->pOwner = pEarlier;
        return pEarlier;
    }
    ReportAt(pNewSymbol->posDeclared, sevError, "Variable '%s' redefinition.", strName.c_str());
    return nullptr;
}

// ---- enum members -----------------------------------------------------------------------------

CEnumMemberSymbol::CEnumMemberSymbol(const std::string& strNameIn, CEnumTypedefSymbol* pEnum, int32_t nValue,
                                     const CSourcePosition& position)
    : CVariableSymbol(strNameIn,
                      pEnum ? CTypeDescriptor(pEnum, btBaseTypedef, pEnum->opValue.GetDataType(), indNone)
                            : CTypeDescriptor(nullptr, btNumeric, dtShort, indNone),
                      srcUndefined, position,
                      TheCompilation().pCurrentScope ? TheCompilation().pCurrentScope
                                                     : TheCompilation().pProgramNodeBlock,
                      true, false) {
    // The member takes the enum's data type of this moment; ChooseDataType later corrects it
    // through this chain.
    if (pEnum)
        pEnum->AppendMember(this);
    bConst = 1;
    // Works because the source is still srcUndefined, as the enum's own is. A second call would
    // only warn and keep the first value.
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

// Stops at the member instead of going on to the enum: the descriptor names the enum, but the data
// type is the member's own.
void CEnumMemberSymbol::GetResolvedType(CTypeDescriptor& type) const {
    GetType(type);
}
