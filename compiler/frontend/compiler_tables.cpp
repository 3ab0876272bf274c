// Set-up and tear-down of the compiler's tables, the built-in parameter functions and the
// struct-member lookup. The colour scanner of the editor sits below the compiler; it asks the
// tables of the last compile what a name is through the lookup registered here.
#include "compiler/frontend/compiler_tables.h"

#include "compiler/frontend/compile_interfaces.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/config_compile.h"
#include "compiler/frontend/preprocessor.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/frontend/symbols.h"
#include "compiler/frontend/types.h"
#include "core/colour_scanner.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Only forgets the statements: the pointers are set to null and nothing they point to is deleted
// here.
void CKeptSystemNodes::Clear() {
    nCount = 0;
    bFlag = 0;
    std::memset(apNodes, 0, sizeof apNodes); // one call, not a loop over 2,500 entries every compile
}

namespace {

// Holds no state of its own. Each question goes to the compilation that is current at that moment,
// so the one registered object stays valid when a reset replaces the compilation.
class CCompilerColourNames : public IColourNameLookup {
  public:
    int GetNameColourClass(const std::string& strName) override {
        return GetCompilerNameColourClass(strName);
    }
};
CCompilerColourNames g_colourNames;

bool IsSystemOrFeatureOrFlagged(int nFile) {
    return IsSystemIncludeFile(nFile) || IsFeatureIncludeFile(nFile) || IsMarkedSourceFile(nFile);
}

// Changes only the letters A to Z, whatever the locale; bytes above 127 come back as they are.
int LowerTableByte(int c) {
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

// Both names are cut to nLimit bytes before their lengths are compared. "Speed" equals "speed" but
// not "speeds", while two names that share their first nLimit bytes count as equal whatever
// follows.
bool EqualNoCase(const std::string& a, const std::string& b, size_t nLimit) {
    const size_t na = std::min(a.size(), nLimit), nb = std::min(b.size(), nLimit);
    if (na != nb)
        return false;
    for (size_t i = 0; i < na; ++i)
        if (LowerTableByte((unsigned char)a[i]) != LowerTableByte((unsigned char)b[i]))
            return false;
    return true;
}

// A name that already exists ends the call at once, so declaring again after a reset adds neither
// a second symbol nor a second parameter.
void DefineOneParameterIntrinsic(const char* pszName, int32_t nBuiltInArgument) {
    if (LookupSymbolExact(TheCompilation().pGlobalSymbolTable, pszName))
        return;
    CProcedureSymbol* pProcedure = DefineIntrinsicProcedure(TheCompilation().pGlobalSymbolTable, pszName,
                                                            procIntrinsic, nBuiltInArgument, g_typeInt);
    if (!pProcedure)
        return;
    // The parameter is added with the global table as the current one, whichever table was current
    // on entry.
    CCurrentTableSwitch current(TheCompilation().pGlobalSymbolTable);
    CSymbol* pParameter = pProcedure->AddIntrinsicParameter("value", g_typeInt);
    // Built in, like the system header's symbols: the compile-start reset must keep them.
    pProcedure->bInSystemFile = 1;
    if (pParameter)
        pParameter->bInSystemFile = 1;
}

} // namespace

// The tables must be made before the built-in functions are declared: DefineParameterIntrinsics
// returns without a message when there is no global table.
void InitCompiler() {
    TheCompilation().keptSystemNodes.Clear();
    CreateCompilerTables();
    DefineParameterIntrinsics();
    SetColourNameLookup(&g_colourNames);
    InstallConfigCompileHooks();
}

void CreateCompilerTables() {
    // Without "()": every member has its own initialiser, and a value-initialised table would be
    // cleared twice, its 36 KB of chains and indexes first as a whole.
    if (!TheCompilation().pGlobalSymbolTable)
        TheCompilation().pGlobalSymbolTable = new CGlobalSymbolTable;
    if (!TheCompilation().pMacroSymbolTable)
        TheCompilation().pMacroSymbolTable = new CMacroSymbolTable;
    // Set on every call, even when both tables already exist, so a caller always goes on with the
    // global table.
    TheCompilation().pCurrentSymbolTable = TheCompilation().pGlobalSymbolTable;
    if (!TheCompilation().pPreprocessor)
        TheCompilation().pPreprocessor = new CPreprocessor();
}

void DefineParameterIntrinsics() {
    if (!TheCompilation().pGlobalSymbolTable)
        return;
    DefineOneParameterIntrinsic("parameterType", 2);
    DefineOneParameterIntrinsic("parameterIndex", 1);
}

// Safe to repeat, since each pointer is tested before the delete and set to null after it.
void DeleteCompilerTables() {
    if (TheCompilation().pPreprocessor) {
        delete TheCompilation().pPreprocessor;
        TheCompilation().pPreprocessor = nullptr;
    }
    if (TheCompilation().pGlobalSymbolTable) {
        // The table about to go is made the current one, so code that its destructor runs finds
        // that table, not the other one, through pCurrentSymbolTable.
        TheCompilation().pCurrentSymbolTable = TheCompilation().pGlobalSymbolTable;
        delete TheCompilation().pGlobalSymbolTable;
        TheCompilation().pGlobalSymbolTable = nullptr;
    }
    if (TheCompilation().pMacroSymbolTable) {
        TheCompilation().pCurrentSymbolTable = TheCompilation().pMacroSymbolTable;
        delete TheCompilation().pMacroSymbolTable;
        TheCompilation().pMacroSymbolTable = nullptr;
    }
    // Both tables are gone by now; without this the current table would point to freed memory.
    TheCompilation().pCurrentSymbolTable = nullptr;
    CodeGeneration().DeleteVariableAllocator();
}

// A null symbol, or one that is no typedef symbol, gives null.
CVariableSymbol* FindStructMember(CSymbol* pStruct, const std::string& strName) {
    auto* pTypedef = dynamic_cast<CTypedefSymbol*>(pStruct);
    if (!pTypedef)
        return nullptr;
    for (CVariableSymbol* pMember = pTypedef->pMembers; pMember; pMember = pMember->pNextMember)
        if (pMember->strName == strName)
            return pMember;
    // A second walk, so that an exact match late in the list wins over a similar name before it:
    // with members "Speed" and "speed", looking for "speed" gives the second one and no warning.
    for (CVariableSymbol* pMember = pTypedef->pMembers; pMember; pMember = pMember->pNextMember) {
        if (EqualNoCase(pMember->strName, strName, 200)) {
            // Each name is cut to 200 bytes in the message, so both names and the fixed text fit
            // into 600.
            char szText[600];
            std::snprintf(
                szText, sizeof szText,
                "Substituting similar variable '%.200s' for '%.200s'. Check spelling and letter case.",
                pMember->strName.c_str(), strName.c_str());
            ReportTextAtCurrentToken(sevWarning, szText);
            return pMember;
        }
    }
    return nullptr;
}

// Macros are asked first, and a macro that is found settles the answer: a global symbol of the
// same name is then not looked at.
int GetCompilerNameColourClass(const std::string& strName) {
    if (strName.empty())
        return -1;
    if (TheCompilation().pMacroSymbolTable) {
        CCurrentTableSwitch current(TheCompilation().pMacroSymbolTable);
        if (CSymbol* pMacro = FindSymbolByName(TheCompilation().pMacroSymbolTable, strName)) {
            const int nFile = pMacro->GetDefinitionPosition().nFileIndex;
            if (!IsRegisteredSourceFile(nFile))
                return -1;
            return IsSystemOrFeatureOrFlagged(nFile) ? 5 : -1;
        }
    }
    if (TheCompilation().pGlobalSymbolTable) {
        CCurrentTableSwitch current(TheCompilation().pGlobalSymbolTable);
        if (CSymbol* pSymbol = FindSymbolByName(TheCompilation().pGlobalSymbolTable, strName)) {
            // Tested before scope level and file, so a constant from a system include file gives 2
            // and not 5.
            if (pSymbol->IsTypedefAliasOfConstant())
                return 2;
            const int nLevel = pSymbol->nScopeLevel < 0 ? -pSymbol->nScopeLevel : pSymbol->nScopeLevel;
            // At level 0 the file does not matter; only symbols at other levels, and struct
            // members, go on to the file test below.
            if (nLevel == 0 && !pSymbol->IsStructMember())
                return 5;
            const int nFile = pSymbol->GetDefinitionPosition().nFileIndex;
            if (!IsRegisteredSourceFile(nFile))
                return -1;
            if (IsSystemOrFeatureOrFlagged(nFile) && !pSymbol->IsParameter())
                return 5;
        }
    }
    return -1;
}
