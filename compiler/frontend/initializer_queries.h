// What the statement walks ask of a declared variable's initialiser. The initialiser tree belongs
// to the string-constant and initialiser code, which registers its answers here; until it does,
// an initialiser is taken to touch anything (the safe answer for the walks) and to pass its checks.
#pragma once

class CInitializer;
class CSymbol;
class CExpression;

class IInitializerQueries {
  public:
    virtual ~IInitializerQueries() = default;
    virtual bool MayReferenceSymbol(CInitializer* pInitializer, CSymbol* pSymbol);
    virtual bool MayAliasExpression(CInitializer* pInitializer, CExpression* pExpr);
    // The values' semantic checks; true when all passed.
    virtual bool CheckValues(CInitializer* pInitializer);
    // The expression of the first item (a parameter's default value), null without one.
    virtual CExpression* GetFirstItemExpression(CInitializer* pInitializer);
};

// Null restores the default. Answers the one replaced (null for the default).
IInitializerQueries* SetInitializerQueries(IInitializerQueries* pQueries);
IInitializerQueries& InitializerQueries();
