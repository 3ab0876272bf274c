// The compiler's program-wide objects: made once when the application starts, kept (and reset,
// not re-made) between compiles, deleted when it ends. Here too: the two built-in functions
// parameterType and parameterIndex, which the system header uses to reach an argument's operand,
// and the struct-member lookup that forgives a difference of letter case.
#pragma once
#include "compiler/frontend/compile_state.h"
#include <cstdint>
#include <string>

class CStatement;
class CSymbol;
class CVariableSymbol;

// The top-level statements kept from precompiled system headers. They are held as statements,
// which they all are: each compile walks them, and a dynamic_cast from the node base compared
// type names for every one.
struct CKeptSystemNodes {
    static constexpr int kMaxNodes = 2500;
    CStatement* apNodes[kMaxNodes] = {};
    int32_t nCount = 0;
    uint8_t bFlag = 0;
    void Clear();
};

// Start-up: the kept-node table cleared, the tables made, the built-in functions declared, the
// colour scanner's name lookup and the compile-time configuration hooks registered.
void InitCompiler();
void CreateCompilerTables();
// Declares parameterType and parameterIndex in the global table unless they exist. They are
// marked as system symbols, so the compile-start reset keeps them.
void DefineParameterIntrinsics();
// Exit: the program dropped, the kept nodes deleted, the tables deleted.
void ShutdownCompiler();
void DeleteCompilerTables();

// The member of that name (exact first; else the first that differs only in letter case, with the
// "Substituting similar variable" warning); null when there is none.
CVariableSymbol* FindStructMember(CSymbol* pStruct, const std::string& strName);

// The colour class of a name from the tables of the last compile (5 intrinsic, 2 constant), or -1.
int GetCompilerNameColourClass(const std::string& strName);
