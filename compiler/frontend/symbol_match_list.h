// The symbols of one name for the program views' right-click menus: up to ten distinct symbols
// (the global table's first, then the preprocessor's), and a primary symbol looked up in the
// global table alone. The menus offer a go-to entry per symbol and the members of a struct or
// enum type.
#pragma once
#include <string>

class CSymbol;

class CSymbolMatchList {
  public:
    static constexpr int kMaxSymbols = 10;

    // Ignored when the list is full, or already holds the symbol or one defined at the same
    // file and line.
    void Add(CSymbol* pSymbol);
    // The first symbol of the name in the global table becomes the primary symbol.
    CSymbol* FindGlobal(const std::string& strName);
    // Empties the list, then adds every symbol of the name in the global table and then in the
    // macro table.
    void CollectAll(const std::string& strName);
    // The struct or enum typedef of the primary symbol's resolved type, null when the primary
    // symbol is a type itself or its type has no such symbol.
    CSymbol* GetPrimaryTypeSymbol() const;
    // With exactly one symbol: the struct or enum typedef it names or that its type resolves to;
    // null otherwise.
    CSymbol* GetSingleTypeSymbol() const;

    int GetCount() const { return m_nCount; }
    CSymbol* GetSymbol(int i) const { return i >= 0 && i < m_nCount ? m_apSymbols[i] : nullptr; }
    CSymbol* GetPrimary() const { return m_pPrimary; }
    void Clear() { m_nCount = 0; }

  private:
    CSymbol* m_apSymbols[kMaxSymbols] = {};
    int m_nCount = 0;
    CSymbol* m_pPrimary = nullptr;
};

// The type-symbol test of the menus: a typedef whose members a popup can list (struct or enum).
bool IsMemberListingTypeSymbol(const CSymbol* pSymbol);
// A preprocessor macro, object-like or function-like (a macro's parameter is none).
bool IsPreprocessorMacro(const CSymbol* pSymbol);
