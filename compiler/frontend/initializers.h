// Initialisers of declared variables and the deferred initial values of a code segment.
//
// An initialiser is the tree the declaration parser reads after "=": an item holds one value
// expression, a list ("{" ... "}") holds items and nested lists. It is checked against the shape of
// its variable — a scalar takes one item, an array a flat list or a list of lists that fits its
// bounds (filling in a bound written "[]"), a struct either — and then belongs to the variable
// symbol. Code generation reads it through IsList, GetCount, GetItem and GetExpression and files
// the assignments it makes in the code segment's CDeferredInitializerList (code_segments.h),
// which the segment's start code runs.
#pragma once
#include "compiler/frontend/initializer_queries.h"
#include "core/syntax_object.h"

#include <cstdint>
#include <string>
#include <vector>

class CExpression;
class CBinaryExpr;
class CCodeSegment;
class CSymbol;
class CVariableSymbol;

class CInitializerItem : public CInitializer {
  public:
    explicit CInitializerItem(CExpression* pValueIn) : pValue(pValueIn) {}
    // The value is not deleted here (ReleaseValues does).
    ~CInitializerItem() override { pValue = nullptr; }

    void ReleaseValues(bool bDelete) override;
    bool IsList() const override { return false; }
    int GetShape() const override { return 3; }
    int GetCount() const override { return 1; }
    bool MayReferenceSymbol(CSymbol* pSymbol) override;
    bool IsConstant() override;
    bool RewriteStep(int nContext) override;
    CExpression* GetExpression() override { return pValue; }
    bool CheckValues() override;
    bool MayAliasExpression(CExpression* pExpr) override;
    CInitializer* GetItem(int /*nIndex*/) override { return this; }
    CInitializer* CheckScalarInitializer(CVariableSymbol* /*pSymbol*/) override { return this; }
    CInitializer* CheckArrayInitializer(CVariableSymbol* pSymbol) override;
    CInitializer* CheckStructInitializer(CVariableSymbol* /*pSymbol*/) override { return this; }

    CExpression* pValue;
};

class CInitializerList : public CInitializer {
  public:
    // The children are deleted by ReleaseValues, not here.
    ~CInitializerList() override = default;

    void ReleaseValues(bool bDelete) override;
    bool IsList() const override { return true; }
    int GetShape() const override;
    int GetCount() const override { return int(children.size()); }
    bool MayReferenceSymbol(CSymbol* pSymbol) override;
    bool IsConstant() override;
    bool RewriteStep(int nContext) override;
    CExpression* GetExpression() override { return nullptr; }
    bool CheckValues() override;
    bool MayAliasExpression(CExpression* pExpr) override;
    CInitializer* GetItem(int nIndex) override;
    CInitializer* CheckScalarInitializer(CVariableSymbol* pSymbol) override;
    CInitializer* CheckArrayInitializer(CVariableSymbol* pSymbol) override;
    CInitializer* CheckStructInitializer(CVariableSymbol* /*pSymbol*/) override { return this; }

    void Append(CInitializer* pChild) { children.push_back(pChild); }

    std::vector<CInitializer*> children;
};

// The value expression of the first item (a parameter's default value), null without one.
// The number of items at the top of the tree (0 without an initialiser).
int GetInitializerCount(const CInitializer* pInitializer);

// A string constant holds at most 19 characters and its terminating zero; a longer one is
// reported with one text wherever it is met, so that the copies of the report on one line merge.
void ReportLongStringConstant(const std::string& strText, const CSourcePosition& position);
// The string-constant items of a string variable's initialiser, checked against that length.
void CheckStringInitializerLengths(CVariableSymbol* pSymbol, CInitializer* pInitializer);

// Files the assignment in the deferred list of the current scope's code segment (made on first
// use); a null assignment files nothing.
void AddDeferredInitializer(CBinaryExpr* pAssignment, bool bOwnsLeft, bool bOwnsRight);
// The same in the given code segment's list; without one the assignment goes at once.
void AddDeferredInitializerTo(CCodeSegment* pSegment, CBinaryExpr* pAssignment, bool bOwnsLeft,
                              bool bOwnsRight);
