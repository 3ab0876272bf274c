// The base of the symbol family, CSymbol, as the type rules and the symbol tables below the
// symbols see it: the name, the links by which its table files it (alphabetical list, hash chain,
// scope level), where it was declared and defined, where it is referenced and how it is used, and
// the virtual operations by which the kinds of symbol differ (the base answers false or does
// nothing). The kinds themselves, and the code of the base, are the symbols' (symbols.h,
// symbols.cpp): the base files itself in its table, which stands above this header.
#pragma once
#include "compiler/ir/compile_pool.h"
#include "core/syntax_object.h"

#include <cstdint>
#include <string>
#include <vector>

class CBlockStatement;
class CDocumentWithText;
class CSymbolTable;
class CVariableSymbol;
struct CTypeDescriptor;
struct TemplateRecord;

// A place where a symbol is referenced.
struct CSymbolReference {
    int32_t nFileIndex;
    int32_t nLine;
    CSymbolReference* pNext;

    VELTRA_POOLED_OBJECT
};

class CSymbol {
  public:
    // Enters the symbol alphabetically into the current table (and at its current level when
    // bAddToLevel); with bCheckFree a name already visible at that level is reported, and the
    // symbol is made all the same.
    CSymbol(const std::string& strNameIn, bool bAddToLevel, const CSourcePosition& position,
            CBlockStatement* pBlock, bool bCheckFree);
    // Leaves every list of its table that still holds it, its function-library item and its
    // references.
    virtual ~CSymbol();
    CSymbol(const CSymbol&) = delete;
    CSymbol& operator=(const CSymbol&) = delete;
    // Symbols come from the compiler's pool (compile_pool.h).
    VELTRA_POOLED_OBJECT

    // ---- virtual operations of every symbol --------------------------------------------------
    virtual void OnScopeChange() {}
    virtual bool AddToFunctionLibrary() { return false; }
    // Its line of the "Templates Definitions" listing, when the template store has none for it.
    virtual void WriteTemplateDefinition(CDocumentWithText* /*pDocument*/) {}
    virtual bool IsVoid() const { return false; }
    virtual bool IsParameter() const { return false; }
    virtual bool IsEnumTypedef() const { return false; }
    virtual bool IsMacro() const { return false; }
    // The macro classes' own test of the relink walk: a macro that answers true is not entered
    // again after a reuse of the precompiled system headers.
    virtual bool SkipsRelink() const { return false; }
    virtual void WriteSystemDefines(CDocumentWithText* /*pDocument*/) {}
    std::string GetText() const;
    virtual void FormatQualifiedName(std::string& strText) const;
    virtual void FormatTypeAndName(std::string& /*strText*/) const {}
    virtual bool IsUnreferenced() const;
    virtual bool CheckLinks() const { return true; }
    virtual CBlockStatement* GetDefiningBlock() const { return pDefiningBlock; }
    virtual void ReportMessage(int nSeverity, const std::string& strText) const;

    // Queries the typed classes answer; asked of any symbol of a table.
    virtual bool IsConstant() const { return false; }
    virtual bool IsInlineCopy() const { return false; }
    virtual bool IsStruct() const { return false; }
    virtual bool IsTypedef() const { return false; }
    virtual bool IsPlainVariable() const { return false; }
    virtual bool IsTypedefAlias() const { return false; }
    virtual CSymbol* GetStructType() const { return nullptr; }
    virtual bool IsStructVariable() const { return false; }
    virtual bool IsProcedure() const { return false; }
    virtual bool IsInlineProcedure() const { return false; }
    virtual bool IsOfInlineProcedure() const { return false; }
    virtual bool IsOfBuiltInProcedure() const { return false; }
    virtual bool IsBuiltIn() const { return false; }
    virtual bool IsTask() const { return false; }
    virtual bool IsTypedefAliasOfConstant() const { return false; }
    virtual bool IsArray() const { return false; }
    virtual bool IsCompatibleWith(const CTypeDescriptor& type) const;
    virtual bool IsCompileConst() const { return false; }
    virtual bool IsDeclaredVariable() const { return false; }
    // The symbol's declared type and the type behind its typedef aliases.
    virtual void GetType(CTypeDescriptor& type) const;
    virtual void GetResolvedType(CTypeDescriptor& type) const;
    virtual int32_t GetConstantValue() const { return 0; }
    virtual std::string GetTypeText() const { return std::string(); }
    virtual std::string GetValueText() const { return std::string(); }

    // ---- plain operations ---------------------------------------------------------------------
    const std::string& GetName() const { return strName; }
    // Positions in the declaration file first, by line; then other files by index and line.
    // No position and a position already listed change nothing.
    void AddReference(const CSourcePosition& position);
    void ClearReferences();
    // A system symbol's references as the system include file left them (RecordKeptReferences,
    // where the file ends in a full build), which a compile that keeps the system symbols starts
    // from (ResetKeptReferences); a symbol never recorded starts from its declaration and
    // definition. A list left as the last reset made it is kept: untouched kept symbols cost no
    // allocation at each compile.
    void RecordKeptReferences();
    void ResetKeptReferences();
    int GetReferenceCount() const;
    const CSymbolReference* GetReferences() const { return pReferences; }
    CSourcePosition GetDefinitionPosition() const;
    // Formats the text with one argument and reports it at the declaration.
    void Report(int nSeverity, const char* pszFormat, const std::string& strArgument) const;
    CTypeDescriptor GetTypeDescriptor() const;
    CTypeDescriptor GetResolvedTypeDescriptor() const;
    int GetDataType() const;
    int GetBaseType() const;
    // A variable owned by a struct typedef. Asked of every kept symbol at each compile: a virtual
    // answer, where a dynamic_cast compared type names.
    virtual bool IsStructMember() const { return false; }
    // The symbol as a typed symbol, null for a macro: the parser asks it at every name it meets,
    // where a dynamic_cast walked the class tree.
    virtual CVariableSymbol* AsVariableSymbol() { return nullptr; }
    // The definition lies in a file marked by the "systemFile" pragma (never the main file).
    bool IsDefinedInFlaggedFile() const;
    // Marks it superseded and deletes it, after taking it out of every list of its table.
    void Retire();

    // ---- the links of the table ----------------------------------------------------------------
    // The members go by size, pointers first and the one-byte flags last, so that a symbol has no
    // padding between them: a compile makes one for every local of every block.
    std::string strName;
    CSymbol* pLevelNext = nullptr;
    CSymbol* pLevelPrev = nullptr;
    CSymbol* pAlphaNext = nullptr;
    CSymbol* pAlphaPrev = nullptr;
    CSymbol* pHashNext = nullptr;
    CSymbolTable* pTable = nullptr;      // the table whose alphabetical list holds the symbol
    CSymbolTable* pScopeTable = nullptr; // the table whose hash chain or level list holds it
    int32_t nScopeLevel = 0;             // negated when the symbol's scope is closed
    int32_t nHashValue = 0;
    uint8_t bInLevelList = 0;
    uint8_t bInHash = 0;

    uint8_t bSuperseded = 0;
    uint8_t bInSystemFile = 0;
    uint8_t bImplicit = 0; // declared by its first use
    uint8_t bAssigned = 0; // assigned with "="
    uint8_t bRead = 0;     // read or called
    uint8_t bUpdated = 0;  // changed by a compound assignment or an in-place update
    CBlockStatement* pDefiningBlock = nullptr;
    CSourcePosition posDeclared;
    CSourcePosition posDefined;
    // Changed only by AddReference and ClearReferences: the tail pointers below follow it.
    CSymbolReference* pReferences = nullptr;
    // The function-library record that describes the symbol; its back link is set and cleared
    // together with this one.
    TemplateRecord* m_pTemplateRecord = nullptr;

  private:
    // References mostly arrive in source order, so a new one is first compared with the last one
    // of its segment (the declaration file's, or the other files'). That holds while the list is
    // known to be ordered for the declaration file nReferenceOrderFile; when the declaration
    // position moves to another file the order is checked again.
    void CheckReferenceOrder();
    // Code generation records every use again, in source order but behind the parse's last one:
    // a walk starts at the reference the previous walk stopped at when that one precedes.
    void InsertIntoSegment(CSymbolReference** ppSegmentStart, const CSourcePosition& position);
    void InsertReferenceAfter(CSymbolReference** ppLink, const CSourcePosition& position);
    CSymbolReference* pLastReference = nullptr;
    CSymbolReference* pLastOwnFileReference = nullptr;
    CSymbolReference* pLastVisitedReference = nullptr;
    // The record, and whether the list is as the last reset made it: AddReference and
    // ClearReferences clear that (even a position already listed moves the walk's cursor).
    std::vector<CSourcePosition> keptReferences;
    int32_t nReferenceOrderFile = 0;
    bool bReferencesOrdered = true;
    bool bKeptReferencesRecorded = false;
    bool bReferencesAsKept = false;
};

// The operand name map (symbols.h) forgets every entry; a new table clears it, since it may still
// name symbols of an earlier one.
void ClearOperandNameMap();
