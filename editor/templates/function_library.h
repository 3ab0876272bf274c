// The Function Library tree: groups (the template categories, "Undefined Entries", "User
// Defined" and the fixed "_C Constructs"), their subcategories and, as leaves, the template texts
// that the last compile matched. The tree is reached through a small interface so that the
// rebuild runs the same over the pane's tree control and over a plain model in tests. The tree is
// changed only under the named lock "Templates".
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

struct TemplateRecord;
class CSymbol;
class CSymbolTable;
class CDocumentWithText;

using TemplateTreeItem = intptr_t; // 0 is no item (and, as a parent, the root)

class ITemplateTree {
  public:
    virtual ~ITemplateTree() = default;
    virtual TemplateTreeItem GetFirstChild(TemplateTreeItem parent) const = 0;
    virtual TemplateTreeItem GetNextSibling(TemplateTreeItem item) const = 0;
    virtual TemplateTreeItem GetParentItem(TemplateTreeItem item) const = 0;
    virtual std::string GetItemText(TemplateTreeItem item) const = 0;
    virtual TemplateRecord* GetItemRecord(TemplateTreeItem item) const = 0;
    virtual void SetItemRecord(TemplateTreeItem item, TemplateRecord* pRecord) = 0;
    // Appended as the last child.
    virtual TemplateTreeItem AppendItem(TemplateTreeItem parent, const std::string& strText) = 0;
    // The top-level items in alphabetical order.
    virtual void SortTopLevel() = 0;
    virtual void DeleteItem(TemplateTreeItem item) = 0;
    virtual void DeleteChildren(TemplateTreeItem item) = 0;
    virtual void DeleteAllItems() = 0;
    // Set while a rebuild runs: selection changes are then no help requests.
    bool bRebuilding = false;

    bool HasChildren(TemplateTreeItem item) const { return GetFirstChild(item) != 0; }
    bool IsEmpty() const { return GetFirstChild(0) == 0; }
    TemplateTreeItem FindChild(TemplateTreeItem parent, const std::string& strText) const;
    TemplateTreeItem FindOrAddChild(TemplateTreeItem parent, const std::string& strText);
    // While a rebuild adds items, children are found by name through an index instead of a walk
    // over their siblings (a compile can add many thousand entries to one group). Nothing may be
    // deleted while the index is on.
    void StartChildIndex();
    void StopChildIndex();

  private:
    using ChildNames = std::unordered_map<std::string, TemplateTreeItem>;
    const ChildNames& IndexedChildren(TemplateTreeItem parent) const;
    bool m_bIndexing = false;
    mutable std::map<TemplateTreeItem, ChildNames> m_childIndex;
};

// The plain tree: the model the tests read and the pane's control mirrors.
class CTemplateTreeModel : public ITemplateTree {
  public:
    TemplateTreeItem GetFirstChild(TemplateTreeItem parent) const override;
    TemplateTreeItem GetNextSibling(TemplateTreeItem item) const override;
    TemplateTreeItem GetParentItem(TemplateTreeItem item) const override;
    std::string GetItemText(TemplateTreeItem item) const override;
    TemplateRecord* GetItemRecord(TemplateTreeItem item) const override;
    void SetItemRecord(TemplateTreeItem item, TemplateRecord* pRecord) override;
    TemplateTreeItem AppendItem(TemplateTreeItem parent, const std::string& strText) override;
    void SortTopLevel() override;
    void DeleteItem(TemplateTreeItem item) override;
    void DeleteChildren(TemplateTreeItem item) override;
    void DeleteAllItems() override;

  private:
    struct Node {
        std::string strText;
        TemplateRecord* pRecord = nullptr;
        TemplateTreeItem parent = 0;
        std::vector<TemplateTreeItem> children;
        bool bLive = false;
    };
    std::vector<TemplateTreeItem>& ChildrenOf(TemplateTreeItem parent);
    const std::vector<TemplateTreeItem>& ChildrenOf(TemplateTreeItem parent) const;
    std::vector<Node> m_nodes{Node{}}; // node 0 is the root
};

// What the rebuild needs of the application object.
class IFunctionLibraryHost {
  public:
    virtual ~IFunctionLibraryHost() = default;
    virtual ITemplateTree* GetFunctionLibraryTree() = 0; // null without the pane
    virtual bool& TemplatesNeedRebuild() = 0;            // m_bTemplatesNeedRebuild
    virtual void ForgetTemplateWindowItem() {}           // the template window's current item
};

// After every compile and every change of the menu level.
void RebuildFunctionLibrary(IFunctionLibraryHost& app);
// When the platform type or feature mask changes (and inside the rebuild).
void ClearFunctionLibraryTree(IFunctionLibraryHost& app);
// The matching rule of one compiler symbol (subcategory 0 functions, 1 variables).
bool AddSymbolToTemplates(ITemplateTree& tree, CSymbol* pSymbol, int nSubcategory,
                          const std::string& strName);
void AddTemplateToTree(ITemplateTree& tree, TemplateRecord* pRecord);
// Registers the symbols' side of the library (their offers during a rebuild, their unlinking).
void RegisterFunctionLibrarySymbols();

// The "Templates Definitions" listing: the store in file form (each record followed by a line of
// two blanks), then, for the table's symbols in alphabetical order, a proposed line for each
// function and variable that has no record of its subcategory yet.
void WriteTemplateDefinitions(CSymbolTable* pTable, CDocumentWithText* pDocument);
// One proposed line: nothing when a record of that subcategory has the text; otherwise a
// "User Defined" record for every platform, feature 1 and level 0, as the file has it.
void WriteUndefinedTemplateLine(CDocumentWithText* pDocument, int nSubcategory, const std::string& strText);

// The fixed group of language constructs: subcategory names, each with its template texts.
struct CConstructTemplateGroup {
    const char* pszSubcategory;
    std::vector<const char*> texts;
};
extern const char* const g_pszCConstructsGroup; // "_C Constructs"
extern const std::vector<CConstructTemplateGroup> CConstructTemplates;

// ---- what the pane does with an item -----------------------------------------------------------
// The item's text with each backslash a line break; with caret marks (a drag) every line break is
// followed by "<=>" so the drop lines up the following lines under the drop column.
std::string GetTemplateInsertText(const std::string& strItemText, bool bWithCaretMarks);
// The info tip of a leaf: its insert text without marks, one trailing line break removed.
std::string GetTemplateInfoTip(const std::string& strItemText);
// A leaf's tooltip: "%s\r\n%s" of its text and its help with the escapes made line breaks; empty
// when the record has no help.
std::string GetTemplateToolTip(const ITemplateTree& tree, TemplateTreeItem item);
// The help keyword of a text: cut before the first of "()[];.".
std::string GetHelpKeyword(const std::string& strText);
// Double-click: the item's keyword, then each parent's, until the lookup finds a topic. Returns
// the keyword found, empty when none.
using PfnShowHelpKeyword = bool (*)(const std::string& strKeyword, void* pContext);
std::string ShowHelpForItem(const ITemplateTree& tree, TemplateTreeItem item, PfnShowHelpKeyword pfnShow,
                            void* pContext);
// Help texts: the escapes \n\r and \r\n become a line break, blanks before a break go, the other
// \n escapes become line feeds (the help window's form).
std::string HelpEscapesToText(const std::string& strHelp);
// The leaf after (or before) the item in display order, passing over groups whose text begins
// with '_' and wrapping around; 0 when the tree has no such leaf.
TemplateTreeItem GetAdjacentLeaf(const ITemplateTree& tree, TemplateTreeItem item, bool bForward);

// The empty library's hint, naming the menu item that compiles.
extern const char* const g_pszEmptyFunctionLibraryText;
