// Code completion in a program's source view: a list under the word being typed offers the names
// of the last compile (its symbols and the preprocessor's macros) that begin with what was typed,
// and right after "(" or "[" the values that fit the first argument or the index. Nothing is
// parsed for it: it reads the symbol tables as the last compile left them, through
// ICompletionSymbols, on the user-interface thread (where compiles run). CCodeCompletion is the
// view's part (when to complete, keys, insertion); CCodeCompletionListModel is the list.
#pragma once
#include "core/text_position.h"
#include "core/placeholder_list.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class IEditTarget;

// A symbol of the tables, opaque to completion.
using CompletionSymbol = const void*;

class ICompletionSymbols {
  public:
    virtual ~ICompletionSymbols() = default;
    // The global symbol table in its alphabetical order.
    virtual void ForEachGlobalSymbol(const std::function<void(CompletionSymbol)>& fnVisit) const = 0;
    // The names of the preprocessor's macro table in its order.
    virtual void ForEachMacroName(const std::function<void(const std::string&)>& fnVisit) const = 0;
    // The first global symbol of that name; null when none.
    virtual CompletionSymbol FindGlobalSymbol(const std::string& strName) const = 0;
    virtual std::string GetName(CompletionSymbol pSymbol) const = 0;
    virtual bool IsParameter(CompletionSymbol pSymbol) const = 0;
    virtual bool IsDeclaredInMainFile(CompletionSymbol pSymbol) const = 0;
    // A parameter whose procedure is defined in the main file and is neither built in nor
    // intrinsic (kinds 0 and 1).
    virtual bool IsParameterOfUserProcedure(CompletionSymbol pSymbol) const = 0;
    virtual bool IsEnumType(CompletionSymbol pSymbol) const = 0;
    // The typedef of the symbol's type with aliases resolved; null for a base type.
    virtual CompletionSymbol GetResolvedTypedef(CompletionSymbol pSymbol) const = 0;
    virtual bool IsArray(CompletionSymbol pSymbol) const = 0;
    // The typedef of the index type of an array's first dimension; null when none.
    virtual CompletionSymbol GetFirstIndexTypedef(CompletionSymbol pSymbol) const = 0;
    virtual bool IsProcedure(CompletionSymbol pSymbol) const = 0;
    virtual CompletionSymbol GetFirstParameter(CompletionSymbol pProcedure) const = 0;
    // An enumerated type's members in declaration order.
    virtual std::vector<std::string> GetEnumMemberNames(CompletionSymbol pEnum) const = 0;
};

// The list of the completion pop-up (control 1100): sorted entries, the prefix they were chosen
// for, the enumerated type whose values it offers, and whether it is shown. Where it is shown is
// the view's business: one line below the anchor.
class CCodeCompletionListModel : public CPlaceholderListBoxModel {
  public:
    CCodeCompletionListModel(const ICompletionSymbols& symbolsIn, const IListMetrics* pMetricsIn);

    void Reset(bool bClearTypeFilter);
    void Fill();
    void FilterByPrefix();
    bool UpdateForFragment(const std::string& strFragment);
    // The values that fit the first argument ('(') or the index ('[') of the named symbol.
    void ShowArgumentValues(char cBracket, const std::string& strName);
    void Show();
    bool AcceptSymbol(CompletionSymbol pSymbol) const;
    // Adds the name unless an entry of the same name (letter case aside) is there.
    void FindOrAddEntry(const std::string& strName);
    void HideByEscape();
    bool HasSelection() const { return GetSelection() >= 0; }
    void MoveSelection(int nDelta);

    bool IsVisible() const { return bVisible; }

    TextPosition anchor;
    bool bHiddenByEscape = false;
    std::string strPrefix;
    CompletionSymbol pTypeFilter = nullptr;

  private:
    // "MaxItemsInAutoCompleteList", read at every use.
    static int GetMaxItems();
    void Fit();

    const ICompletionSymbols& symbols;
    const IListMetrics* pMetrics;
    bool bVisible = false;
};

// The source view's completion: called by the view after a typed character (mode 0) and when the
// caret moved other than one character right (OnCaretMoved); keys and characters go through it
// first while the list is shown.
class CCodeCompletion {
  public:
    CCodeCompletion(IEditTarget& viewIn, const ICompletionSymbols& symbolsIn,
                    const IListMetrics* pMetricsIn = nullptr);

    // Always false (nothing for the view to insert).
    bool TriggerCompletion(int nMode);
    void OnCaretMoved();
    void InsertCompletion();
    // True when the key or character was consumed.
    bool OnKeyDown(EListKey eKey, bool bShift);
    bool OnChar(EListKey eKey, bool bControl);
    // The list's own keys (when it was clicked into).
    bool OnListChar(EListKey eKey, bool bControl);
    bool OnListKeyDown(EListKey eKey, bool bControl, bool bShift);
    void OnListDoubleClick() { InsertCompletion(); }
    void DestroyCompletionList() { pList.reset(); }

    // Null until the first completion.
    CCodeCompletionListModel* GetList() const { return pList.get(); }
    const std::string& GetFragment() const { return strFragment; }

  private:
    bool IsListActive() const;

    IEditTarget& view;
    const ICompletionSymbols& symbols;
    const IListMetrics* pMetrics;
    std::unique_ptr<CCodeCompletionListModel> pList;
    std::string strFragment;
};

// Completion over the compiler's tables: the global symbol table and the macro table.
class CCompilerCompletionSymbols : public ICompletionSymbols {
  public:
    void ForEachGlobalSymbol(const std::function<void(CompletionSymbol)>& fnVisit) const override;
    void ForEachMacroName(const std::function<void(const std::string&)>& fnVisit) const override;
    CompletionSymbol FindGlobalSymbol(const std::string& strName) const override;
    std::string GetName(CompletionSymbol pSymbol) const override;
    bool IsParameter(CompletionSymbol pSymbol) const override;
    bool IsDeclaredInMainFile(CompletionSymbol pSymbol) const override;
    bool IsParameterOfUserProcedure(CompletionSymbol pSymbol) const override;
    bool IsEnumType(CompletionSymbol pSymbol) const override;
    CompletionSymbol GetResolvedTypedef(CompletionSymbol pSymbol) const override;
    bool IsArray(CompletionSymbol pSymbol) const override;
    CompletionSymbol GetFirstIndexTypedef(CompletionSymbol pSymbol) const override;
    bool IsProcedure(CompletionSymbol pSymbol) const override;
    CompletionSymbol GetFirstParameter(CompletionSymbol pProcedure) const override;
    std::vector<std::string> GetEnumMemberNames(CompletionSymbol pEnum) const override;
};
