// The Function Library tree and its rebuild from the template store and the compiler's symbols.
#include "editor/templates/function_library.h"

#include "compiler/codegen/listing_progress.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/frontend/symbols.h"
#include "core/info_output.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "editor/templates/template_store.h"
#include "platform/named_lock.h"

#include <algorithm>

// The leading '_' makes GetAdjacentLeaf pass over this group. In the byte order of
// CTemplateTreeModel it also sorts after names that begin with a capital letter.
const char* const g_pszCConstructsGroup = "_C Constructs";
const char* const g_pszEmptyFunctionLibraryText =
    "Data in the Function Library is not available until a user program has been compiled (Robot, "
    "Compile Program). It is currently empty.";

// A backslash is a line break of the inserted text; two at the end leave a blank line.
const std::vector<CConstructTemplateGroup> CConstructTemplates = {
    {"Tasks/Subroutines",
     {"task taskname()\\{\\  body\\}\\\\", "StartTask(taskname);\\",
      "void subname(arguments)\\{\\  body\\}\\\\"}},
    {"Variable Definitions",
     {"bool name;\\", "int name;\\", "long name;\\", "float name;\\",
      "typedef enum\\{\\  enum1,\\  enum2\\} enumTypeName;", "#define macro() definition\\", "#undef macro\\",
      "#include \"filename\"\\"}},
    {"If Statements",
     {"if (condition) statement;\\", "if (condition)\\  statement;\\",
      "if (condition)\\  statement;\\else\\  statement;\\", "if (condition)\\{\\  body\\}\\",
      "if (condition)\\{\\  body\\}\\else\\{\\  body\\}\\"}},
    {"Control Structures",
     {"for (initial; condition; increment)\\{\\  body\\}\\", "while (condition)\\{\\  body\\}\\",
      "do\\{\\  body\\}\\while (condition)\\",
      "switch (var)\\{\\case num:\\  body\\  break;\\\\default:\\  body\\}\\"}},
};

namespace {
// One mutex object serves the whole process, made on first use. RebuildFunctionLibrary holds it
// while it calls ClearFunctionLibraryTree, which locks it again, so the mutex must let the owning
// thread in twice. Otherwise the inner call would give up and leave the old tree standing.
platform::CNamedMutex& TemplatesLock() {
    static platform::CNamedMutex mutex("Templates");
    return mutex;
}
// When the wait runs out, the rebuild or the clearing is skipped and not queued.
constexpr unsigned kRebuildWaitMsec = 300;

// The tree the symbols offer their items to while a rebuild runs.
ITemplateTree* g_pRebuildTree = nullptr;

// The way back from the compiler's symbols to this file. An offer names no tree, so AddSymbol
// takes it from g_pRebuildTree; the other two calls work without a rebuild.
class CLibrarySymbolSink : public IFunctionLibrarySink {
  public:
    bool AddSymbol(CSymbol* pSymbol, int nSubcategory, const std::string& strText) override {
        // Outside a rebuild the pointer is null and the offer is refused, which matters because
        // the listing registers the same sink.
        return g_pRebuildTree && AddSymbolToTemplates(*g_pRebuildTree, pSymbol, nSubcategory, strText);
    }
    void UnlinkSymbol(CSymbol* pSymbol) override { UnlinkSymbolFromTemplateTree(pSymbol); }
    void WriteUndefinedTemplateLine(CDocumentWithText* pDocument, int nSubcategory,
                                    const std::string& strText) override {
        ::WriteUndefinedTemplateLine(pDocument, nSubcategory, strText);
    }
};
// The registered pointer outlives the call that registers it, so the sink has static storage.
CLibrarySymbolSink g_librarySymbolSink;

// The search goes on after the inserted text, so a replacement is not replaced again. strFrom must
// not be empty, or the loop would not end.
void ReplaceAllInHelp(std::string& str, const std::string& strFrom, const std::string& strTo) {
    for (size_t nPos = 0; (nPos = str.find(strFrom, nPos)) != std::string::npos; nPos += strTo.size())
        str.replace(nPos, strFrom.size(), strTo);
}
} // namespace

// ---- the tree -----------------------------------------------------------------------------------

void ITemplateTree::StartChildIndex() {
    // The index starts empty and is filled one parent at a time by IndexedChildren.
    m_childIndex.clear();
    m_bIndexing = true;
}

void ITemplateTree::StopChildIndex() {
    // Items may be deleted or renamed once the index is off, so nothing of it is kept for the next
    // start.
    m_childIndex.clear();
    m_bIndexing = false;
}

// A parent's children are walked once, the first time it is asked about; the first of equal names
// is the one found, as the walk finds it.
const ITemplateTree::ChildNames& ITemplateTree::IndexedChildren(TemplateTreeItem parent) const {
    auto it = m_childIndex.find(parent);
    if (it != m_childIndex.end())
        return it->second;
    // The entry is made even for a parent without children, so that one is not walked again
    // either. The map is mutable because lookups are const.
    ChildNames& names = m_childIndex[parent];
    for (TemplateTreeItem item = GetFirstChild(parent); item; item = GetNextSibling(item))
        names.emplace(GetItemText(item), item);
    return names;
}

TemplateTreeItem ITemplateTree::FindChild(TemplateTreeItem parent, const std::string& strText) const {
    if (m_bIndexing) {
        const ChildNames& names = IndexedChildren(parent);
        auto it = names.find(strText);
        // Both ways report a missing child as 0, which is no valid item.
        return it == names.end() ? 0 : it->second;
    }
    for (TemplateTreeItem item = GetFirstChild(parent); item; item = GetNextSibling(item)) {
        if (GetItemText(item) == strText)
            return item;
    }
    return 0;
}

TemplateTreeItem ITemplateTree::FindOrAddChild(TemplateTreeItem parent, const std::string& strText) {
    TemplateTreeItem item = FindChild(parent, strText);
    if (item)
        return item;
    item = AppendItem(parent, strText);
    // FindChild has just indexed this parent, so adding the one new name keeps its entry complete.
    // Without this, the next call with the same text would append a second item.
    if (m_bIndexing)
        m_childIndex[parent].emplace(strText, item);
    // Only the groups are sorted; subcategories and leaves stay in the order they were added. The
    // item is returned after the sort, so SortTopLevel must keep item values valid.
    if (parent == 0)
        SortTopLevel();
    return item;
}

std::vector<TemplateTreeItem>& CTemplateTreeModel::ChildrenOf(TemplateTreeItem parent) {
    // An item is its index in m_nodes. The returned reference must not be held across AppendItem,
    // which can move the nodes.
    return m_nodes[size_t(parent)].children;
}
const std::vector<TemplateTreeItem>& CTemplateTreeModel::ChildrenOf(TemplateTreeItem parent) const {
    return m_nodes[size_t(parent)].children;
}

TemplateTreeItem CTemplateTreeModel::GetFirstChild(TemplateTreeItem parent) const {
    const auto& children = ChildrenOf(parent);
    return children.empty() ? 0 : children.front();
}

TemplateTreeItem CTemplateTreeModel::GetNextSibling(TemplateTreeItem item) const {
    if (!item)
        return 0;
    // Finding the item among its siblings is linear, so walking a whole group costs the square of
    // its size. The last item gives 0, and so does a deleted one, since its parent no longer lists
    // it.
    const auto& siblings = ChildrenOf(m_nodes[size_t(item)].parent);
    auto it = std::find(siblings.begin(), siblings.end(), item);
    return it == siblings.end() || it + 1 == siblings.end() ? 0 : *(it + 1);
}

TemplateTreeItem CTemplateTreeModel::GetParentItem(TemplateTreeItem item) const {
    return item ? m_nodes[size_t(item)].parent : 0;
}

std::string CTemplateTreeModel::GetItemText(TemplateTreeItem item) const {
    return m_nodes[size_t(item)].strText;
}

TemplateRecord* CTemplateTreeModel::GetItemRecord(TemplateTreeItem item) const {
    return m_nodes[size_t(item)].pRecord;
}

void CTemplateTreeModel::SetItemRecord(TemplateTreeItem item, TemplateRecord* pRecord) {
    // Item 0 is the root node; skipping it keeps the root's record null, so GetItemRecord(0) is
    // null as well.
    if (item)
        m_nodes[size_t(item)].pRecord = pRecord;
}

TemplateTreeItem CTemplateTreeModel::AppendItem(TemplateTreeItem parent, const std::string& strText) {
    Node node;
    node.strText = strText;
    node.parent = parent;
    node.bLive = true;
    m_nodes.push_back(node);
    const auto item = TemplateTreeItem(m_nodes.size() - 1);
    // The parent's list is looked up only after push_back, because growing m_nodes would
    // invalidate an earlier reference. The root holds index 0, so a new item is never 0.
    ChildrenOf(parent).push_back(item);
    return item;
}

void CTemplateTreeModel::SortTopLevel() {
    auto& top = ChildrenOf(0);
    // The comparison goes by bytes, capitals before small letters; groups with equal names keep
    // their order.
    std::stable_sort(top.begin(), top.end(), [this](TemplateTreeItem a, TemplateTreeItem b) {
        return m_nodes[size_t(a)].strText < m_nodes[size_t(b)].strText;
    });
}

void CTemplateTreeModel::DeleteChildren(TemplateTreeItem item) {
    std::vector<TemplateTreeItem> children;
    // The list is taken out first, which leaves the item without children while the recursion runs
    // over a private copy. The nodes stay in m_nodes and are only marked dead, so their indexes
    // are not given out again before DeleteAllItems.
    children.swap(ChildrenOf(item));
    for (TemplateTreeItem child : children) {
        DeleteChildren(child);
        m_nodes[size_t(child)].bLive = false;
    }
}

void CTemplateTreeModel::DeleteItem(TemplateTreeItem item) {
    // A dead item is ignored, so deleting twice does no harm.
    if (!item || !m_nodes[size_t(item)].bLive)
        return;
    DeleteChildren(item);
    auto& siblings = ChildrenOf(m_nodes[size_t(item)].parent);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), item), siblings.end());
    m_nodes[size_t(item)].bLive = false;
}

void CTemplateTreeModel::DeleteAllItems() {
    // Only a fresh root remains and numbering starts again at 1, so items kept from before must be
    // dropped by their holders.
    m_nodes.assign(1, Node{});
}

// ---- matching and building -----------------------------------------------------------------------

void AddTemplateToTree(ITemplateTree& tree, TemplateRecord* pRecord) {
    // Each level is searched before it is added to, so a template offered twice ends up in one
    // leaf, which then carries the record given last.
    const TemplateTreeItem group = tree.FindOrAddChild(0, GetTemplateCategoryName(pRecord->nCategory));
    const TemplateTreeItem subcategory =
        tree.FindOrAddChild(group, GetTemplateSubcategoryName(pRecord->nSubcategory));
    const TemplateTreeItem leaf = tree.FindOrAddChild(subcategory, pRecord->strText);
    tree.SetItemRecord(leaf, pRecord);
}

bool AddSymbolToTemplates(ITemplateTree& tree, CSymbol* pSymbol, int nSubcategory,
                          const std::string& strName) {
    TemplateRecord* pRecord = nullptr;
    const bool bFound = FindTemplateRecord(strName, pRecord);
    // A record fits when its subcategory equals the offered one or is 3 and above; an offer of
    // subcategory 2 fits none. A record of 3 fits an offer of 0, a record of 1 does not.
    bool bCompatible =
        bFound && nSubcategory != 2 && (pRecord->nSubcategory == nSubcategory || pRecord->nSubcategory >= 3);
    const CSourcePosition definition = pSymbol->GetDefinitionPosition();
    const bool bOutsideMain = definition.nFileIndex != 0;
    const bool bSystemDeclared = IsSystemIncludeFile(pSymbol->posDeclared.nFileIndex);
    if (bCompatible && bOutsideMain) {
        bCompatible = bSystemDeclared;
        if (bCompatible) {
            // One failed test is enough to refuse the symbol: the current platform's bit is
            // missing, the level is above the menu setting (2 against 1), or no feature bit is
            // shared.
            if ((pRecord->nPlatformMask & PlatformFeatureBit(GetPlatformType())) == 0 ||
                pRecord->nLevel > theSettings.UseAdvancedMenus ||
                (pRecord->nFeatureFlags & GetFeatureMask()) == 0)
                return false;
            // A record that already has a symbol keeps it.
            if (!pRecord->pSymbol)
                LinkTemplateSymbol(pRecord, pSymbol);
        }
    }
    if (!bFound) {
        // A name without a record goes to the undefined entries if it is defined outside file 0
        // and declared in a system include. Any other goes to the user's group, and only with
        // feature bit 1.
        const bool bUndefined = bOutsideMain && bSystemDeclared;
        if (!bUndefined && (GetFeatureMask() & 1) == 0)
            return false;
        pRecord = AddTemplateRecord(bUndefined ? g_pszUndefinedEntriesCategory : g_pszUserDefinedCategory,
                                    nSubcategory, strName, pSymbol, 0x7FFFFFFF, 0, bUndefined ? 1 : 0,
                                    g_pszNoInformationAvailable);
        // AddTemplateToTree reads the record unchecked, so a null must stop here.
        if (!pRecord)
            return false;
    }
    AddTemplateToTree(tree, pRecord);
    return true;
}

void RegisterFunctionLibrarySymbols() {
    SetFunctionLibrarySink(&g_librarySymbolSink);
}

// ---- the "Templates Definitions" listing ---------------------------------------------------------

namespace {
constexpr uint32_t kListingColour = 27;
}

void WriteUndefinedTemplateLine(CDocumentWithText* pDocument, int nSubcategory, const std::string& strText) {
    TemplateRecord* pFound = nullptr;
    if (FindTemplateRecord(strText, pFound) && pFound->nSubcategory == nSubcategory)
        return;
    TemplateRecord record;
    record.strText = strText;
    record.nPlatformMask = kAllTemplateBits;
    record.nFeatureFlags = 1;
    // A negative category index falls back to 0. The record itself is a local, used to format one
    // line and not added to the store.
    record.nCategory = std::max(FindOrAddCategory(g_pszUserDefinedCategory), 0);
    record.nSubcategory = nSubcategory;
    record.nLevel = 0;
    std::string strLine;
    FormatTemplateLine(strLine, record);
    AppendTextLines(pDocument, 0, kListingColour, WrapTemplateLine(strLine));
}

void WriteTemplateDefinitions(CSymbolTable* pTable, CDocumentWithText* pDocument) {
    if (!pDocument)
        return;
    // The sink has to be in place before the symbols are asked for their lines below.
    RegisterFunctionLibrarySymbols();
    IListingProgress* pProgress = GetListingProgress();
    if (pProgress && pTable) {
        int nCount = 0;
        // The symbols are counted first because the progress needs its range in advance.
        // GetNextSymbol takes no position, so the table keeps the place itself and two walks must
        // not be nested.
        for (CSymbol* pSymbol = pTable->GetFirstSymbol(); pSymbol; pSymbol = pTable->GetNextSymbol())
            ++nCount;
        pProgress->SetText("Drawing System Defines");
        pProgress->SetRange(0, nCount);
    }
    for (int i = 0; i < GetTemplateRecordCount(); ++i) {
        std::string strLine;
        FormatTemplateLine(strLine, *GetTemplateRecord(i));
        AppendTextLines(pDocument, 0, kListingColour, WrapTemplateLine(strLine));
        AppendTextLines(pDocument, 0, kListingColour, "  ");
    }
    // Without a table the listing ends after the stored records.
    if (!pTable)
        return;
    int nPosition = 0;
    for (CSymbol* pSymbol = pTable->GetFirstSymbol(); pSymbol; pSymbol = pTable->GetNextSymbol()) {
        pSymbol->WriteTemplateDefinition(pDocument);
        if (pProgress)
            pProgress->SetPosition(++nPosition);
    }
}

void ClearFunctionLibraryTree(IFunctionLibraryHost& app) {
    ITemplateTree* pTree = app.GetFunctionLibraryTree();
    platform::CNamedLockGuard lock(TemplatesLock(), kRebuildWaitMsec);
    if (!lock.IsLocked())
        return;
    // The window's item is forgotten before the tree's items go, so it cannot refer to a deleted
    // one. This happens even when there is no tree.
    app.ForgetTemplateWindowItem();
    if (pTree)
        pTree->DeleteAllItems();
}

void RebuildFunctionLibrary(IFunctionLibraryHost& app) {
    ITemplateTree* pTree = app.GetFunctionLibraryTree();
    if (!pTree)
        return;
    // Giving up here leaves the rebuild flag as it is, so a pending full rebuild is done by a
    // later call.
    platform::CNamedLockGuard lock(TemplatesLock(), kRebuildWaitMsec);
    if (!lock.IsLocked())
        return;
    ITemplateTree& tree = *pTree;
    tree.bRebuilding = true;
    bool& bNeedRebuild = app.TemplatesNeedRebuild();
    bool bUserOnly = false;
    if (bNeedRebuild) {
        // The tree is emptied before the templates are loaded, so its leaves do not hold record
        // pointers across the load.
        ClearFunctionLibraryTree(app);
        LoadCodeTemplates();
    } else {
        // Without a pending full rebuild only the user's entries are renewed; the group item
        // itself and the other groups stay.
        if (TemplateTreeItem user = tree.FindChild(0, g_pszUserDefinedCategory))
            tree.DeleteChildren(user);
        bUserOnly = true;
    }
    RegisterFunctionLibrarySymbols();
    // The index is switched on after the deletions above and off again before the one below, since
    // it would still name deleted items.
    tree.StartChildIndex();
    g_pRebuildTree = &tree;
    bool bOffered = false;
    if (TheCompilation().pGlobalSymbolTable)
        bOffered |= TheCompilation().pGlobalSymbolTable->AddToFunctionLibrary(bUserOnly);
    // The macro table is asked even when the global one already gave true.
    if (TheCompilation().pMacroSymbolTable)
        bOffered |= TheCompilation().pMacroSymbolTable->AddToFunctionLibrary(bUserOnly);
    // From here on a symbol's offer is refused again.
    g_pRebuildTree = nullptr;
    tree.StopChildIndex();
    // When neither table offered anything, the user's group goes as a whole, and the window's item
    // is forgotten first.
    if (!bOffered) {
        app.ForgetTemplateWindowItem();
        if (TemplateTreeItem user = tree.FindChild(0, g_pszUserDefinedCategory))
            tree.DeleteItem(user);
    }
    // The constructs do not depend on the compile, so they are added only after the tree was
    // emptied. Their leaves get no record, and GetTemplateToolTip then shows their plain text.
    if (bNeedRebuild && (GetFeatureMask() & 1) != 0) {
        tree.StartChildIndex();
        const TemplateTreeItem group = tree.FindOrAddChild(0, g_pszCConstructsGroup);
        for (const CConstructTemplateGroup& constructs : CConstructTemplates) {
            const TemplateTreeItem subcategory = tree.FindOrAddChild(group, constructs.pszSubcategory);
            for (const char* pszText : constructs.texts)
                tree.FindOrAddChild(subcategory, pszText);
        }
        tree.StopChildIndex();
    }
    // The flag is a reference into the host and is read again for the constructs, so it is cleared
    // last.
    bNeedRebuild = false;
    tree.bRebuilding = false;
}

// ---- what the pane does with an item ---------------------------------------------------------------

std::string GetTemplateInsertText(const std::string& strItemText, bool bWithCaretMarks) {
    std::string strText;
    for (char c : strItemText) {
        if (c != '\\') {
            strText += c;
            continue;
        }
        // With marks "a;\b" becomes "a;", a line break, "<=>" and "b".
        strText += "\r\n";
        if (bWithCaretMarks)
            strText += "<=>";
    }
    // A one-line statement has no break of its own, so a drag adds one: "f();" becomes "f();", a
    // line break and "<=>". Text that contains a backslash is left as converted.
    if (bWithCaretMarks && strItemText.find('\\') == std::string::npos && !strItemText.empty() &&
        strItemText.back() == ';')
        strText += "\r\n<=>";
    return strText;
}

std::string GetTemplateInfoTip(const std::string& strItemText) {
    std::string strTip = GetTemplateInsertText(strItemText, false);
    // A text ending in two backslashes keeps one of its two line breaks.
    if (strTip.size() >= 2 && strTip.compare(strTip.size() - 2, 2, "\r\n") == 0)
        strTip.erase(strTip.size() - 2);
    return strTip;
}

std::string GetTemplateToolTip(const ITemplateTree& tree, TemplateTreeItem item) {
    const TemplateRecord* pRecord = tree.GetItemRecord(item);
    // Groups, subcategories and construct leaves have no record and show just their text.
    if (!pRecord)
        return tree.GetItemText(item);
    std::string strHelp = pRecord->strHelp;
    ReplaceAllInHelp(strHelp, "\\r", "\r");
    ReplaceAllInHelp(strHelp, "\\n", "\n");
    if (strHelp.empty())
        return std::string();
    return tree.GetItemText(item) + "\r\n" + strHelp;
}

std::string GetHelpKeyword(const std::string& strText) {
    // "StartTask(taskname);" gives "StartTask"; a text without any of these characters is its own
    // keyword.
    const size_t nCut = strText.find_first_of("()[];.");
    return nCut == std::string::npos ? strText : strText.substr(0, nCut);
}

std::string ShowHelpForItem(const ITemplateTree& tree, TemplateTreeItem item, PfnShowHelpKeyword pfnShow,
                            void* pContext) {
    // The climb ends at the top level, whose parent is 0. The callback's true result both stops it
    // and picks the keyword returned.
    for (; item; item = tree.GetParentItem(item)) {
        const std::string strKeyword = GetHelpKeyword(tree.GetItemText(item));
        if (pfnShow(strKeyword, pContext))
            return strKeyword;
    }
    return std::string();
}

std::string HelpEscapesToText(const std::string& strHelp) {
    std::string strText = strHelp;
    // The pairs are replaced before the single \n escapes are read, or the \n half of a pair would
    // become a line feed of its own.
    ReplaceAllInHelp(strText, "\\n\\r", "\r");
    ReplaceAllInHelp(strText, "\\r\\n", "\r");
    std::string strOut;
    for (size_t n = 0; n < strText.size(); ++n) {
        const bool bBreak = strText[n] == '\r' || strText.compare(n, 2, "\\n") == 0;
        if (bBreak) {
            // Blanks already written are taken back, so "One  \nTwo" becomes "One", a line feed
            // and "Two".
            while (!strOut.empty() && strOut.back() == ' ')
                strOut.pop_back();
        }
        if (strText.compare(n, 2, "\\n") == 0) {
            strOut += '\n';
            // The escape is two characters long: this skips the first, the loop's own step the
            // second.
            ++n;
            continue;
        }
        strOut += strText[n];
    }
    return strOut;
}

TemplateTreeItem GetAdjacentLeaf(const ITemplateTree& tree, TemplateTreeItem item, bool bForward) {
    // The leaves are gathered afresh on each call, from the third level only, in the order the
    // tree shows them.
    std::vector<TemplateTreeItem> leaves;
    for (TemplateTreeItem group = tree.GetFirstChild(0); group; group = tree.GetNextSibling(group)) {
        if (tree.GetItemText(group).compare(0, 1, "_") == 0)
            continue;
        for (TemplateTreeItem sub = tree.GetFirstChild(group); sub; sub = tree.GetNextSibling(sub)) {
            for (TemplateTreeItem leaf = tree.GetFirstChild(sub); leaf; leaf = tree.GetNextSibling(leaf))
                leaves.push_back(leaf);
        }
    }
    if (leaves.empty())
        return 0;
    auto it = std::find(leaves.begin(), leaves.end(), item);
    // An item that is not among the leaves, such as a group or 0, starts at the first leaf going
    // forward and at the last going back.
    if (it == leaves.end())
        return bForward ? leaves.front() : leaves.back();
    // With a single leaf the wrap returns that same leaf.
    if (bForward)
        return it + 1 == leaves.end() ? leaves.front() : *(it + 1);
    return it == leaves.begin() ? leaves.back() : *(it - 1);
}
