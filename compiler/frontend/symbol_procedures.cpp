// The procedure symbols (tasks, subroutines, inline and built-in procedures): their parameter
// lists, the superseding of a prototype by its body, the declaration state and the return check;
// and the parameters of the intrinsic and inline procedures with their constant values.
#include "compiler/frontend/symbols.h"

#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/symbol_table.h"

// ---- procedures -------------------------------------------------------------------------------

CProcedureSymbol::CProcedureSymbol(int nKind, const std::string& strNameIn, const CDeclarationType& decl,
                                   const CSourcePosition& position, CBlockStatement* pBlock,
                                   CBlockStatement* pCodeSegmentIn)
    : CVariableSymbol(strNameIn, decl, position, pBlock, true, false), nProcedureKind(nKind),
      pCodeSegment(pCodeSegmentIn) {
    // Has to follow the initializers, because the check reads nProcedureKind and the declared
    // type.
    CheckReturnType();
}

// The parameters are unlinked, not deleted. Clearing their back pointers keeps a parameter that
// outlives the procedure from calling RemoveParameter on a destroyed object.
CProcedureSymbol::~CProcedureSymbol() {
    while (pParameters) {
        auto* pParameter = dynamic_cast<CIntrinsicParameterSymbol*>(pParameters);
        if (!pParameter)
            break;
        // The next link is read before SetProcedureLink resets it; in the other order the rest of
        // the list would be lost.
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
    // The two texts are joined as they are, with no separator added here.
    strText = GetTypeText() + strQualified;
}

// Checks that each listed parameter points back to this procedure.
// CIntrinsicParameterSymbol::CheckLinks tests the opposite direction, that a parameter can be
// reached from its procedure.
bool CProcedureSymbol::CheckLinks() const {
    for (const CSymbol* pParameter = pParameters; pParameter;) {
        const auto* pLinked = dynamic_cast<const CIntrinsicParameterSymbol*>(pParameter);
        if (!pLinked || pLinked->pProcedure != this)
            return false;
        pParameter = pLinked->pNextParameter;
    }
    return true;
}

// A task used as a constant stands for its procedure index: the task with index 2 yields 2.
int32_t CProcedureSymbol::GetConstantValue() const {
    return IsTask() ? nProcedureIndex : CVariableSymbol::GetConstantValue();
}

// Walks to the null link at the end of the list and stores the parameter there, so the order of
// the calls is the order of the signature.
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

// ppLink is the address of the link that leads to the current parameter, so the head needs no
// special case. With a, b and c in the list, removing b makes a's link point to c. A parameter
// that is not listed changes nothing.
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
    // The flags tell which lists of the scope table hold the symbol, and only those are left. The
    // alphabetical list is not touched here.
    if (bInHash)
        HashRemoveSymbol(pScopeTable, this);
    if (bInLevelList)
        RemoveSymbolFromLevel(pScopeTable, this);
    if (pReplacing) {
        posDefined = pReplacing->posDefined;
        // Must precede AddReference, which orders references by the file of the declaration
        // position.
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
    // A state outside 0 to 3 falls back to row 0, "Bad". The rows stand in the order of the state
    // values, so state 3 gives "Body & Prototype" with colour 15.
    const StateRow& row = rows[(nDeclarationState >= 0 && nDeclarationState <= 3) ? nDeclarationState : 0];
    if (pnColour)
        *pnColour = row.nColour;
    return row.pszText;
}

// Sets the operand through which a caller receives the result, or reports a type that cannot be
// returned. It is cleared first, so void, string and rejected types leave no return location.
void CProcedureSymbol::CheckReturnType() {
    opReturnValue.Clear();
    // Only procSubroutine gets a return location; for the other kinds nothing but the range of the
    // kind is checked.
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
        // A byte comes back widened to a short, while long and float keep their own type. A
        // numeric or bool type with any other data type is an error.
        if (type.nDataType == dtByte || type.nDataType == dtShort)
            returnIn(dtShort);
        else if (type.nDataType == dtLong || type.nDataType == dtFloat)
            returnIn(type.nDataType);
        else
            Report(sevError, "%s", "Invalid procedure return type");
        return;
    // A value of a base typedef travels as a short, whatever its data type says.
    case btBaseTypedef:
        returnIn(dtShort);
        return;
    case btString: // accepted by the declaration; no shared location carries a string back
        return;
    default:
        Report(sevError, "%s", "Invalid procedure return type");
    }
}

// For procedures the compiler defines itself: the parameter has no source position and shares the
// procedure's defining block. Call it once per parameter, from first to last.
CParameterSymbol* CProcedureSymbol::AddIntrinsicParameter(const std::string& strParameter,
                                                          const CTypeDescriptor& type) {
    auto* pParameter = new CParameterSymbol(this, strParameter, type, g_posNone, pDefiningBlock);
    // These two base types make the parameter const; for the others the flag stays as the
    // constructor left it.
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
    // Only this constructor receives a declaration record, so only here can the flag be carried
    // over; the one below gets a bare type.
    bCompileConst = decl.bCompileConst;
}

// Parameters of built-in procedures are not entered in any scope: their names are not visible.
CIntrinsicParameterSymbol::CIntrinsicParameterSymbol(CProcedureSymbol* pProcedureIn,
                                                     const std::string& strNameIn,
                                                     const CTypeDescriptor& type,
                                                     const CSourcePosition& position, CBlockStatement* pBlock)
    : CVariableSymbol(strNameIn, type, srcUndefined, position, pBlock, false, false),
      pProcedure(pProcedureIn) {}

// Leaves the procedure's list before the object goes, so the list keeps no pointer to it.
CIntrinsicParameterSymbol::~CIntrinsicParameterSymbol() {
    RemoveFromProcedure();
}

void CIntrinsicParameterSymbol::RemoveFromProcedure() {
    // The pointer is null once the procedure's destructor has unlinked the parameter, and there is
    // then no list to leave.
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

// Needs a procedure and a constant operand, and then the kind decides. Built-in and intrinsic
// parameters are constant in every pass, inline ones only during passBuildSyntax, and those of
// other kinds never.
bool CIntrinsicParameterSymbol::IsConstant() const {
    if (!pProcedure || !opValue.IsConstant())
        return false;
    switch (pProcedure->nProcedureKind) {
    case procBuiltIn:
    case procIntrinsic:
        return true;
    case procInline:
        return TheCompilation().nCompilePass == passBuildSyntax;
    default:
        return false;
    }
}

void CIntrinsicParameterSymbol::FormatQualifiedName(std::string& strText) const {
    // Parameter x of procedure f shows as "f::x"; once unlinked it shows as "x" alone.
    strText = pProcedure ? pProcedure->strName + "::" + strName : strName;
}

// In a signature a parameter shows as a declared variable does: type text, name, bounds.
void CIntrinsicParameterSymbol::FormatTypeAndName(std::string& strText) const {
    CVariableSymbol::FormatTypeAndName(strText);
}

// A parameter without a procedure fails, as does one whose procedure no longer lists it.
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
    // A string operand has no numeric value and answers 0; its text comes from GetStringValue.
    return opValue.GetDataType() == dtString ? 0 : opValue.GetValue();
}

std::string CIntrinsicParameterSymbol::GetStringValue() const {
    // A range test, so it depends on the order of the kinds in their enumeration: a kind inserted
    // between procBuiltIn and procSubroutine would be accepted too.
    if (pProcedure && pProcedure->nProcedureKind >= procBuiltIn &&
        pProcedure->nProcedureKind <= procSubroutine)
        return opValue.GetStringValue();
    return std::string();
}

// Takes effect only for a parameter of a procSubroutine procedure. For other kinds, or without a
// procedure, the value is dropped without a message, so a caller cannot assume that it was stored.
void CIntrinsicParameterSymbol::SetConstantValue(int32_t nValue) {
    if (pProcedure && pProcedure->nProcedureKind == procSubroutine)
        CVariableSymbol::SetConstantValue(nValue);
}
