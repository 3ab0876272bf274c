/*
 * Connects the editor's template tree to the application and builds a static sample tree with
 * wxWidgets. Rebuilding and clearing the library go through one host object that looks up the pane
 * and the application's rebuild flag at each call, so it holds no pointer that could go stale. The
 * pane's empty state is refreshed after each of these operations. The explorer tree is built from
 * a table in one pass, and a recursive walk turns it back into text lines.
 */
#include "app/shell_panes.h"

#include "app/command_ids.h"
#include "app/main_frame.h"
#include "app/shell_commands.h"
#include "app/veltra_app.h"
#include "editor/templates/function_library_pane.h"

#include <functional>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/treectrl.h>

namespace {
class CAppFunctionLibraryHost : public IFunctionLibraryHost {
  public:
    // Null while there is no frame or no such pane.
    ITemplateTree* GetFunctionLibraryTree() override {
        CBuiltInVariablesListView* pPane = GetFunctionLibraryPane();
        return pPane ? &pPane->GetTree() : nullptr;
    }
    // Has to return a reference, so without an application object the flag is read from and
    // written to a static that nothing else here uses.
    bool& TemplatesNeedRebuild() override {
        static bool s_bNoApp = false;
        return theApp ? theApp->m_bTemplatesNeedRebuild : s_bNoApp;
    }
};
CAppFunctionLibraryHost g_functionLibraryHost;

// The explorer's fixed sample tree: {depth, text, expanded}.
struct ExplorerRow {
    // 0 for the root; a row's parent is the nearest earlier row one level up.
    int nDepth;
    const char* pszText;
    bool bExpanded;
};
// Rows stand in depth-first order: the only depth 0 row comes first, and depth grows by at most
// one from row to row, which the building loop relies on.
const ExplorerRow kExplorerRows[] = {
    {0, "FakeApp files", true},
    {1, "FakeApp Source Files", true},
    {2, "FakeApp.cpp", false},
    {2, "FakeApp.rc", false},
    {2, "FakeAppDoc.cpp", false},
    {2, "FakeAppView.cpp", false},
    {2, "MainFrm.cpp", false},
    {2, "StdAfx.cpp", false},
    {1, "FakeApp Header Files", true},
    {2, "FakeApp.h", false},
    {2, "FakeAppDoc.h", false},
    {2, "FakeAppView.h", false},
    {2, "Resource.h", false},
    {2, "MainFrm.h", false},
    {2, "StdAfx.h", false},
    {1, "FakeApp Resource Files", false},
    {2, "FakeApp.ico", false},
    {2, "FakeApp.rc2", false},
    {2, "FakeAppDoc.ico", false},
    {2, "FakeToolbar.bmp", false},
};

// Children of collapsed items are listed too; only the "+" tells the states apart. "FakeApp Source
// Files" at depth 1 gives two spaces, "+" and the text.
void Describe(const wxTreeCtrl& tree, const wxTreeItemId& item, int nDepth, std::vector<std::string>& lines) {
    lines.push_back(std::string(size_t(nDepth) * 2, ' ') + (tree.IsExpanded(item) ? "+" : "") +
                    tree.GetItemText(item).utf8_string());
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk();
         child = tree.GetNextChild(item, cookie))
        Describe(tree, child, nDepth + 1, lines);
}
} // namespace

wxWindow* CreateFunctionLibraryPane(wxWindow* pParent, int nID) {
    auto* pPane = new CBuiltInVariablesListView(pParent);
    pPane->SetId(nID);
    pPane->SetSize(wxSize(200, 200));
    CBuiltInVariablesTreeView& tree = pPane->GetTree();
    tree.fnShowHelpKeyword = [](const std::string& strKeyword) { return ShowHelpKeyword(strKeyword); };
    tree.fnContentsChanged = [pPane] { pPane->UpdateEmptyState(); };
    // Set once by hand, as the callback above runs only when the contents change.
    pPane->UpdateEmptyState();
    return pPane;
}

// Null also when the window under that ID is of another class, so callers have to test the result.
CBuiltInVariablesListView* GetFunctionLibraryPane() {
    CMainFrame* pFrame = GetMainFrame();
    return pFrame ? dynamic_cast<CBuiltInVariablesListView*>(pFrame->GetPaneWindow(ID_FUNCTION_LIBRARY_PANE))
                  : nullptr;
}

// The pane is looked up again after the rebuild, and its empty state must follow the new contents.
void RebuildShellFunctionLibrary() {
    RebuildFunctionLibrary(g_functionLibraryHost);
    if (CBuiltInVariablesListView* pPane = GetFunctionLibraryPane())
        pPane->UpdateEmptyState();
}

void ClearShellFunctionLibrary() {
    ClearFunctionLibraryTree(g_functionLibraryHost);
    if (CBuiltInVariablesListView* pPane = GetFunctionLibraryPane())
        pPane->UpdateEmptyState();
}

wxWindow* CreateFileExplorerPane(wxWindow* pParent, int nID) {
    auto* pTree = new wxTreeCtrl(pParent, nID, wxDefaultPosition, wxSize(200, 200),
                                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxNO_BORDER);
    std::vector<wxTreeItemId> parents;
    // Expanding waits until the whole tree exists, because a row has no children yet when it is
    // appended.
    std::vector<wxTreeItemId> expand;
    for (const ExplorerRow& row : kExplorerRows) {
        // Cuts the path back to the row's ancestors, so back() is its parent. After "StdAfx.cpp"
        // the path holds three items; the next row, at depth 1, cuts it to the root alone.
        parents.resize(size_t(row.nDepth));
        wxTreeItemId item =
            row.nDepth == 0 ? pTree->AddRoot(row.pszText) : pTree->AppendItem(parents.back(), row.pszText);
        parents.push_back(item);
        if (row.bExpanded)
            expand.push_back(item);
    }
    for (const wxTreeItemId& item : expand)
        pTree->Expand(item);
    // A right click selects the item under the pointer and offers the explorer's commands, which do
    // nothing in this sample tree.
    pTree->Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, [pTree](wxTreeEvent& event) {
        if (event.GetItem().IsOk())
            pTree->SelectItem(event.GetItem());
        pTree->SetFocus();
        wxMenu menu;
        menu.Append(wxID_ANY, "Open");
        menu.AppendSeparator();
        menu.Append(wxID_ANY, "Cut");
        menu.Append(wxID_ANY, "Copy");
        menu.Append(wxID_ANY, "Remove");
        // Returns only once the menu is closed, so the local menu object lives long enough.
        pTree->PopupMenu(&menu);
    });
    return pTree;
}

std::vector<std::string> DescribeFileExplorerTree(const wxTreeCtrl& tree) {
    std::vector<std::string> lines;
    if (tree.GetRootItem().IsOk())
        Describe(tree, tree.GetRootItem(), 0, lines);
    return lines;
}
