// Symbol tables: every symbol is filed three ways at once — in one alphabetical list (listings,
// the editor, scans by name; a first-letter index finds a letter's run), in one of 4095 hash
// chains (the visible declaration of a name: newer declarations stand nearer the head), and in
// the list of its scope level (leaving a scope touches only that list). Levels run from 0
// (built-in and predefined) and 1 (program globals) to 29. Closing a scope takes its symbols out
// of the hash and the level but leaves them in the alphabetical list, so listings and look-ups
// by name still see them. Scans by name and alphabetical unlinks hold the named lock "TableScan".
#pragma once
#include "compiler/frontend/compile_state.h"
#include "core/syntax_object.h"

#include <cstdint>
#include <map>
#include <string>

class CSymbol;
class CDocumentWithText;

constexpr int kSymbolHashBuckets = 4095;
constexpr int kScopeLevels = 30;
constexpr int kProbeHistogramSize = 21;

// The index of the alphabetical list: every distinct name with the first and last symbol of its
// run of equal names, so that an insertion finds its place in logarithmic time instead of walking
// its letter's run. A name's key is the name itself in byte order and, without case, the name
// with its capitals made small letters: the keys then compare as plain bytes in either order, one
// fold a name instead of one a comparison.
struct CAlphaRun {
    CSymbol* pFirst;
    CSymbol* pLast;
};
using CAlphaIndex = std::map<std::string, CAlphaRun, std::less<>>;

class CSymbolTable {
  public:
    CSymbolTable();
    // Deletes every symbol (reset mode 0).
    virtual ~CSymbolTable();
    CSymbolTable(const CSymbolTable&) = delete;
    CSymbolTable& operator=(const CSymbolTable&) = delete;

    // Asked for every symbol by ResetSymbolTable; the global table answers true, the macro table
    // false (the parser reads it as "the program's table is current").
    virtual bool OnResetSymbol(CSymbol*) { return false; }
    virtual bool AddToFunctionLibrary(bool bMainFileOnly);
    virtual bool VerifyLinks();
    virtual bool IsAtOutermostLevel() const;
    virtual void DrawSystemDefines(CDocumentWithText* /*pDocument*/) {}

    CSymbol* GetFirstSymbol();
    CSymbol* GetNextSymbol();
    void AddImplicitSymbol(CSymbol* pSymbol);
    float GetAverageProbeCount() const;
    int GetScopeLevel() const { return nScopeLevel; }
    bool IsGlobalTable() const;

    int32_t nSymbolCount = 0;
    CSymbol* pFirstSymbol = nullptr;
    CSymbol* pIterCursor = nullptr;
    CSymbol* pFirstByLetter[256] = {};
    CSymbol* pHashBuckets[kSymbolHashBuckets] = {};
    CSymbol* pLastSymbol = nullptr;
    int32_t nScopeLevel = 0;
    int32_t nProbeHistogram[kProbeHistogramSize] = {};
    int32_t nScopeIds[kScopeLevels] = {};
    CSymbol* pLevelFirst[kScopeLevels] = {};
    CSymbol* pLevelLast[kScopeLevels] = {};

    // The index serves while the list is sorted, and its first-letter entries are right, for the
    // sort order nAlphaIndexOrder (1 without case, 0 by bytes); -1 means not checked yet. When the
    // setting "SortSymbolsNoCase" differs from it the list is checked again; a list that is out of
    // order is walked letter by letter as before.
    CAlphaIndex alphaIndex;
    int nAlphaIndexOrder = -1;
    bool bAlphaIndexValid = false;
    // The run the last insertion went to, while it is in the index: a name declared again (a
    // local of the same name in the next block) joins it without a search of the index.
    CAlphaIndex::iterator itLastInsertedRun;
    bool bLastInsertedRunValid = false;
};

class CGlobalSymbolTable : public CSymbolTable {
  public:
    bool OnResetSymbol(CSymbol*) override { return true; }
    // The "System Defines" text (system_defines.cpp).
    void DrawSystemDefines(CDocumentWithText* pDocument) override;
    bool AddToFunctionLibrary(bool bMainFileOnly) override;

    // The workspace of the declaration output.
    std::string strDeclarationWorkspace;
};

class CMacroSymbolTable : public CSymbolTable {
  public:
    bool OnResetSymbol(CSymbol*) override { return false; }
};

// Makes a table current for a scope and restores the previous one.
class CCurrentTableSwitch {
  public:
    explicit CCurrentTableSwitch(CSymbolTable* pTable) : pSaved(TheCompilation().pCurrentSymbolTable) {
        TheCompilation().pCurrentSymbolTable = pTable;
    }
    ~CCurrentTableSwitch() { TheCompilation().pCurrentSymbolTable = pSaved; }
    CCurrentTableSwitch(const CCurrentTableSwitch&) = delete;
    CCurrentTableSwitch& operator=(const CCurrentTableSwitch&) = delete;

  private:
    CSymbolTable* pSaved;
};

// ---- maintenance ------------------------------------------------------------------------------
uint32_t HashSymbolName(const std::string& strName);
void InsertSymbolAlphabetical(CSymbolTable* pTable, CSymbol* pSymbol);
void UnlinkSymbolAlphabetical(CSymbolTable* pTable, CSymbol* pSymbol);
void HashInsertSymbol(CSymbolTable* pTable, CSymbol* pSymbol);
void HashRemoveSymbol(CSymbolTable* pTable, CSymbol* pSymbol);
void AddSymbolToLevel(CSymbolTable* pTable, CSymbol* pSymbol, int nLevel);
void RemoveSymbolFromLevel(CSymbolTable* pTable, CSymbol* pSymbol);
void EnterSymbol(CSymbolTable* pTable, CSymbol* pSymbol, int nLevel);
void MoveSymbolToCurrentLevel(CSymbolTable* pTable, CSymbol* pSymbol);
// Re-files the symbol under its new name in the current table.
void RenameSymbol(CSymbol* pSymbol, const std::string& strNewName);
// Takes the symbol out of its table's hash chain, level and alphabetical list (it is not deleted).
void TakeSymbolOutOfTable(CSymbol* pSymbol);

// ---- lookups ----------------------------------------------------------------------------------
// The visible symbol of that name; with bAllowSimilar and the setting "UseSymbolsNoCase" also one
// that differs only in letter case, with the "Substituting similar variable" warning.
CSymbol* LookupSymbol(CSymbolTable* pTable, const std::string& strName, bool bAllowSimilar);
CSymbol* LookupSymbolExact(CSymbolTable* pTable, const std::string& strName);
// The first symbol of that name in alphabetical order, after pAfter when given (closed scopes
// included).
CSymbol* FindSymbolByName(CSymbolTable* pTable, const std::string& strName, CSymbol* pAfter = nullptr);
// The next procedure of the same name further along the symbol's hash chain.
CSymbol* FindNextOverload(CSymbol* pSymbol);
// False, with "Variable '%s' redefinition.", when the name is visible at the current level.
bool CheckSymbolRedefinition(CSymbolTable* pTable, const std::string& strName,
                             const CSourcePosition& position);

// ---- scopes -----------------------------------------------------------------------------------
void PushScope(CSymbolTable* pTable, int32_t& nScopeId);
void PopScope(CSymbolTable* pTable);

// ---- lifecycle --------------------------------------------------------------------------------
// KeepSystemSymbols (every compile) keeps the symbols of system include files; the other kinds
// empty the table.
void ResetSymbolTable(CSymbolTable* pTable, eCompileReset kind);
void HandSymbolsToProgramNode(CSymbolTable* pTable);
void RelinkKeptSymbols(CSymbolTable* pTable);

// ---- the editor's identifier under the caret ---------------------------------------------------
// Lines come as their texts (the view's line count is lines.size()).
class ILineSource {
  public:
    virtual ~ILineSource() = default;
    virtual int GetLineCount() const = 0;
    virtual std::string GetLine(int nLine) const = 0;
    virtual std::string GetSelectedWord() const = 0;
};
bool GetIdentifierAtPosition(const ILineSource& view, int nColumn, int nLine, std::string& strName,
                             bool& bSameAsSelection);
bool GetIdentifierBeforeDot(int nColumn, int nLine, const ILineSource& view, std::string& strName);
