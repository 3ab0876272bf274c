// The symbols the compiler makes for itself: a declaration record of a type, an intrinsic
// procedure and its parameters, and the alias a "#pragma config" line declares for a device.
#include "compiler/frontend/symbols.h"

#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/symbol_table.h"

// The pointer kind is taken from the type's own indirection, so both agree: a descriptor with
// nIndirection 1 gives nPointerKind 1. The other fields keep their defaults, and a caller that
// needs const or an operand source sets them afterwards.
CDeclarationType MakeDeclarationOfType(const CTypeDescriptor& type) {
    CDeclarationType decl;
    decl.type = type;
    decl.nPointerKind = type.nIndirection;
    return decl;
}

// Null means that there was no table or that the name failed the redefinition check, and in both
// cases nothing was made. The new procedure has no parameters yet;
// CProcedureSymbol::AddIntrinsicParameter appends them.
CProcedureSymbol* DefineIntrinsicProcedure(CSymbolTable* pTable, const std::string& strName, int nKind,
                                           int32_t nBuiltInArgument, const CTypeDescriptor& type) {
    if (!pTable || !CheckSymbolRedefinition(pTable, strName, g_posNone))
        return nullptr;
    // The symbol's constructor files it in the current table, so pTable has to be current before
    // the new below.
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
            // The constructor only notes the procedure; this call puts the parameter at the end of
            // its list, so parameters must be made in signature order.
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
    // A struct or base typedef type is unusable without the typedef symbol that describes it, so
    // it is refused before anything is allocated.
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
    // An alias found by name is reused with the type it has; only a new one passes the
    // redefinition check and takes its type from the configured symbol.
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
    // Levels 0 and 1 pass silently. At level 2, say, the warning is given and the alias is still
    // declared, after a move to the table's current level.
    if (pTable->nScopeLevel != 0 && pTable->nScopeLevel != 1) {
        ReportAt(position, sevWarning, "%s", "'#pragma config(...} should be defined at global scope level");
        MoveSymbolToCurrentLevel(pTable, pAlias);
    }
    // Runs for a new alias and a found one alike, so a repeated line for the same alias passes on
    // the value of the symbol it names now.
    pAlias->SetConstantValue(pConfigured->GetConstantValue());
    return pAlias;
}
