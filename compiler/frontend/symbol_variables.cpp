// The variable symbols: a variable's type and storage from its declaration record, its constant
// value, dimensions and element count, its memory location and byte address; the declared
// variables (struct members and the copies an inline procedure's body makes of them).
#include "compiler/frontend/symbols.h"

#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/initializer_queries.h"
#include "compiler/frontend/symbol_table.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A count of 0 marks an unused dimension and prints nothing; counts of 4 and 10 give "[4][10]".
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

// ---- CVariableSymbol --------------------------------------------------------------------------

CVariableSymbol::CVariableSymbol(const std::string& strNameIn, const CDeclarationType& decl,
                                 const CSourcePosition& position, CBlockStatement* pBlock, bool bAddToLevel,
                                 bool bCheckFree)
    : CSymbol(strNameIn, bAddToLevel, position, pBlock, bCheckFree) {
    bVoidSeen = decl.bVoidSeen;
    bDeprecated = decl.bDeprecated;
    // A pointer kind in the declaration itself wins over the indirection that comes with the type.
    nIndirection = decl.nPointerKind != indNone ? decl.nPointerKind : decl.type.nIndirection;
    bConstructorFlag = decl.bIntrinsicVariable;
    dimensions = decl.bounds;
    bConst = decl.bConst || decl.bCompileConst;
    bVolatile = decl.bVolatile;
    bExtern = decl.bExtern;
    bUnsignedDeclared = decl.bUnsigned;
    bNotInVariableMemory = decl.bNotInVariableMemory;
    nOperandIndex = decl.nOperandIndex;
    // Must come last: InitFromType reads bUnsignedDeclared and nOperandIndex, which are set just
    // above.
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
// source type. A typedef alias's operand is an immediate that names no value: a variable of the
// alias keeps its own, or a constant of it could not take its value (it read 0) and a parameter
// of it would be a constant 0 until a call bound it.
void CVariableSymbol::InitFromType(const CTypeDescriptor& type, int nSourceType) {
    pTypedef = type.pTypedef;
    nBaseType = type.nBaseType;
    int nData = type.nDataType;
    const auto* pTypedefVariable = dynamic_cast<const CVariableSymbol*>(pTypedef);
    bool bUnsigned = bUnsignedDeclared;
    if (pTypedefVariable && pTypedefVariable != this) {
        // A struct typedef passes on only its data type; the variable keeps the operand source its
        // declaration gave.
        if (!pTypedefVariable->IsStruct() && nBaseType != btStruct) {
            const int nTypedefSource = pTypedefVariable->opValue.GetSourceType();
            if (!(pTypedefVariable->IsTypedefAlias() && nTypedefSource == srcImmediate))
                nSourceType = nTypedefSource;
            // An alias of "unsigned byte" makes unsigned bytes.
            bUnsigned = bUnsigned || !pTypedefVariable->IsSigned();
        }
        nData = pTypedefVariable->opValue.GetDataType();
    }
    // Unsigned has an effect on bytes only; a short declared unsigned still gets a signed operand.
    const bool bSignedValue = !(bUnsigned && nData == dtByte);
    // Without a source there is no operand index to store, so the marker stands in until
    // SetConstantValue or SetMemoryLocation supplies a value.
    const int32_t nValue = nSourceType == srcUndefined ? kUndefinedConstantMarker : nOperandIndex;
    opValue.SetOperand(nullptr, bSignedValue, nSourceType, nValue, nData, scCleared, -1, -1, nullptr);
}

CVariableSymbol::~CVariableSymbol() {
    DeleteInitializerTree(pInitializer);
    pInitializer = nullptr;
}

// The symbol owns its initialiser tree and deletes the one it replaces. Handing in the same
// pointer again must not delete it, and null simply drops the old tree.
void CVariableSymbol::SetInitializer(CInitializer* pInit) {
    if (pInitializer && pInitializer != pInit)
        DeleteInitializerTree(pInitializer);
    pInitializer = pInit;
}

// A variable of a typedef is never void here, whatever the typedef stands for.
bool CVariableSymbol::IsVoid() const {
    return pTypedef == nullptr && nBaseType == btVoid;
}

void CVariableSymbol::FormatTypeAndName(std::string& strText) const {
    strText = GetTypeText() + strName;
    AppendBounds(GetDimensions(), strText);
}

// Const alone is not enough: struct members, struct variables and parameters are ruled out first,
// then base types outside the list. What remains is constant without an initialiser, and otherwise
// as constant as its initialiser.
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
    // The list holds every variable whose question is still open, so longer circles end as well:
    // for a = b and b = a, asking a asks b, which asks a again and gets false.
    if (std::find(asking.begin(), asking.end(), this) != asking.end())
        return false;
    asking.push_back(this);
    const bool bConstant = pInitializer->IsConstant();
    // The list is shared by all symbols and outlives the call. A return between push and pop would
    // leave this variable in it and make it non-constant from then on.
    asking.pop_back();
    return bConstant;
}

CSymbol* CVariableSymbol::GetStructType() const {
    return (pTypedef && pTypedef != this) ? pTypedef->GetStructType() : nullptr;
}

void CVariableSymbol::GetType(CTypeDescriptor& type) const {
    type = CTypeDescriptor(pTypedef, nBaseType, opValue.GetDataType(), nIndirection);
}

// Follows the typedefs down to the final type. The variable's own indirection replaces the one
// found there, so a pointer declared through an alias stays a pointer; without one, the alias's
// indirection is kept.
void CVariableSymbol::GetResolvedType(CTypeDescriptor& type) const {
    if (pTypedef && pTypedef != this) {
        pTypedef->GetResolvedType(type);
        if (nIndirection != indNone)
            type.nIndirection = nIndirection;
        return;
    }
    GetType(type);
}

// A string has no numeric value and answers 0, which a caller can't tell from a real 0 without
// looking at the data type.
int32_t CVariableSymbol::GetConstantValue() const {
    return opValue.GetDataType() == dtString ? 0 : opValue.GetValue();
}

bool CVariableSymbol::GetValueName(int32_t, std::string& strNameOut) const {
    strNameOut.clear();
    return false;
}

// Reports the error itself, so a caller that gets false need not add a message.
bool CVariableSymbol::CheckStructElement() const {
    if (pOwner)
        return true;
    Report(sevError, "variable '%s' is not a structure element", strName);
    return false;
}

// A constant takes its value once: the first call turns srcUndefined into srcImmediate, and later
// calls find that and only warn. Storage class 4 is the one SetMemoryLocation also maps to an
// immediate.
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

// The type a variable occupies in memory, which can differ from the type of its value: a struct's
// descriptor says dtShort but its storage is counted in bytes, and a bool is a byte or a short
// depending on the platform.
int CVariableSymbol::GetStorageDataType() const {
    switch (nBaseType) {
    case btVoid:
        return dtLong;
    case btBool: {
        const bool bBytes = PlatformHasByteVariables();
        // The error does not stop the work: dtShort is still returned, so the compile can go on
        // and find further errors.
        if (!bBytes && opValue.GetDataType() != dtShort)
            Report(sevError, "Symbol '%s'. Byte-size variables not supported on platform", strName);
        return bBytes ? dtByte : dtShort;
    }
    case btStruct:
        return dtByte;
    case btTypedef: {
        const auto* pAliased = dynamic_cast<const CVariableSymbol*>(pTypedef);
        // An alias asks the type it names, so an alias of bool gets the platform's choice too. The
        // test against this keeps a self-referring typedef from recursing for ever.
        return (pAliased && pAliased != this) ? pAliased->GetStorageDataType() : opValue.GetDataType();
    }
    default:
        return opValue.GetDataType();
    }
}

// The nearest dimensions along the typedef chain win and are not combined with those further on.
// The reference points into a symbol or the shared empty bounds, so it must not outlive the
// symbol.
const CArrayBounds& CVariableSymbol::GetDimensions() const {
    static const CArrayBounds emptyBounds;
    const CVariableSymbol* pSymbol = this;
    // The depth limit ends a circle of several typedefs; one that points to itself is caught
    // below.
    for (int nDepth = 0; pSymbol && nDepth < 64; ++nDepth) {
        // Only the first dimension is tested, so an array must fill dims[0] before the others.
        if (pSymbol->dimensions.dims[0].nElementCount != 0)
            return pSymbol->dimensions;
        const auto* pNext = dynamic_cast<const CVariableSymbol*>(pSymbol->pTypedef);
        if (pNext == pSymbol)
            break;
        pSymbol = pNext;
    }
    return emptyBounds;
}

// A plain variable counts as 1 and [3][4] as 12. Unused dimensions are skipped, as their 0 would
// wipe out the product.
int32_t CVariableSymbol::GetElementCount() const {
    const CArrayBounds& bounds = GetDimensions();
    int32_t nCount = 1;
    for (const CArrayDimension& dim : bounds.dims)
        if (dim.nElementCount > 0)
            nCount *= dim.nElementCount;
    return nCount;
}

// The address comes in bytes, but the word areas are numbered in words: byte address 10 becomes
// word 5. Bytes, pool entries and immediates keep the number as it is. GetByteAddress turns words
// back into bytes, so the two must change together.
void CVariableSymbol::SetMemoryLocation(int nStorageClassIn, int32_t nAddressIn, int nAlignmentClass) {
    bAllocated = 1;
    nStorageClass = nStorageClassIn;
    nAddress = nAddressIn;
    // Read before ForceDataType touches the operand, since it also decides between the signed and
    // the unsigned byte source.
    const bool bSignedFlag = opValue.GetSignedFlag();
    switch (nStorageClassIn) {
    case 1:
        if (nAlignmentClass == 1) {
            // A string declared through a typedef is a string too.
            const bool bString = ResolveBaseType(GetTypeDescriptor()) == btString;
            opValue.ForceDataType(bString ? dtString : dtByte, bSignedFlag);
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
    // With another storage class the address is still recorded and the variable counts as
    // allocated, but its operand stays as it was.
    default:
        return;
    }
    opValue.SetStorageClass(scNamed);
}

// Gives the base address of the storage block plus the variable's place in it: word 5 in a block
// based at 100 gives 110, byte 5 gives 105. Symbols without a place of their own, and variables
// not yet allocated, give 0.
int32_t CVariableSymbol::GetByteAddress() const {
    if (IsProcedure() || bConstructorFlag || bImplicit)
        return 0;
    // A struct member answers with its own nAddress, without the base of a block.
    if (pOwner)
        return nAddress;
    if (!bAllocated) {
        // Variables of built-in procedures are marked allocated at the first question, which still
        // answers 0; later calls go on to the operand. The const_cast is needed because the query
        // itself is const.
        if (IsOfBuiltInProcedure())
            const_cast<CVariableSymbol*>(this)->bAllocated = 1;
        return 0;
    }
    // A static declared in a nested block lies in its code segment's variables, not the block's.
    CBlockStatement* pBlock = GetDefiningBlock();
    const int32_t nBase = pBlock ? GetBlockBaseAddress(pBlock) : 0;
    switch (opValue.GetSourceType()) {
    case srcGlobalWord:
        return nBase + opValue.GetValue() * 2;
    case srcSignedByte:
    case srcUnsignedByte:
        return nBase + opValue.GetValue();
    default:
        // Operands outside the byte and global word areas end here, one below the block's base: 99
        // for a base of 100, -1 without a block.
        return nBase - 1;
    }
}

// ---- declared variables -----------------------------------------------------------------------

CStructMemberSymbol::CStructMemberSymbol(const std::string& strNameIn, const CDeclarationType& decl,
                                         const CSourcePosition& position, CBlockStatement* pBlock,
                                         CSymbol* pOwnerIn)
    : CVariableSymbol(strNameIn, decl, position, pBlock, pOwnerIn == nullptr, false) {
    // Depends on the table and level current at construction: a variable without an owner made at
    // level 1 is a program global and counts as static, whether declared so or not.
    // GetDefiningBlock relies on that flag later.
    const bool bGlobal = !pOwnerIn && TheCompilation().pCurrentSymbolTable &&
                         TheCompilation().pCurrentSymbolTable->nScopeLevel == 1;
    bStatic = bGlobal ? 1 : decl.bStatic;
    bNoInit = decl.bNoInit;
    if (pOwnerIn) {
        pOwner = pOwnerIn;
        // The owner is recorded in any case, but only a struct typedef gets the member in its
        // chain, so the order of construction is the order of the members.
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

// The typedef chain alone decides; nIndirection plays no part.
bool CStructMemberSymbol::IsStructVariable() const {
    return GetStructType() != nullptr;
}

// A variable x in the segment Motor reads "Motor::x"; without a block or a segment name it is just
// "x".
void CStructMemberSymbol::FormatQualifiedName(std::string& strText) const {
    const std::string strSegment = pDefiningBlock ? GetEnclosingSegmentName(pDefiningBlock) : "";
    strText = strSegment.empty() ? strName : strSegment + "::" + strName;
}

// Names the block whose memory holds the variable, which for a static is not the one it was
// declared in. Null means no block, and GetByteAddress then counts from 0.
CBlockStatement* CStructMemberSymbol::GetDefiningBlock() const {
    if (!pDefiningBlock)
        return nullptr;
    return bStatic ? GetStaticStorageBlock(pDefiningBlock) : pDefiningBlock;
}

// The copy is built without an owner, so it is filed in the scope level as a variable of its own,
// and pOriginal leads back to the one it was made from.
CInlineVariableCopy::CInlineVariableCopy(const std::string& strNameIn, const CDeclarationType& decl,
                                         const CSourcePosition& position, CBlockStatement* pBlock,
                                         CVariableSymbol* pOriginalIn)
    : CStructMemberSymbol(strNameIn, decl, position, pBlock, nullptr), pOriginal(pOriginalIn) {}
