/*
 * Builds the contents of two docking panes, a template tree and a fixed sample file tree, and
 * finds them again through the main frame by pane id. The library side keeps no pointer to its
 * pane: a rebuild or clear goes through a host object that looks the pane up, and then brings the
 * pane's empty state up to date. The explorer side puts off its toolbar and tree until the first
 * show or getter call. Until then both pointers are null, which its focus, paint and image code
 * allow for, and the chosen colour depth is kept for the images made later.
 */
#include "app/wx/shell_panes.h"

#include "app/command_ids.h"
#include "app/wx/editor_tool_windows.h"
#include "app/wx/frame_look.h"
#include "app/wx/main_frame.h"
#include "app/wx/shell_commands.h"
#include "app/wx/veltra_app.h"
#include "editor/templates/wx/function_library_pane.h"

#include <functional>
#include <iterator>
#include <memory>
#include <wx/artprov.h>
#include <wx/dcclient.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>
#include <wx/treectrl.h>

namespace {
// Holds no state of its own: the pane and the application are looked up at each call, so the one
// global instance can be constructed before either of them exists.
class CAppFunctionLibraryHost : public IFunctionLibraryHost {
  public:
    ITemplateTree* GetFunctionLibraryTree() override {
        CBuiltInVariablesListView* pPane = GetFunctionLibraryPane();
        return pPane ? &pPane->GetTree() : nullptr;
    }
    // A reference must refer to something even without an application, so a static flag stands in.
    // What a caller writes to it then reaches no application.
    bool& TemplatesNeedRebuild() override {
        static bool s_bNoApp = false;
        return theApp ? theApp->m_bTemplatesNeedRebuild : s_bNoApp;
    }
    // The leading :: picks the free function; without it the method would call itself without end.
    void ForgetTemplateWindowItem() override { ::ForgetTemplateWindowItem(); }
};
CAppFunctionLibraryHost g_functionLibraryHost;

// The explorer's fixed sample tree: {depth, text, expanded}.
struct ExplorerRow {
    int nDepth;
    const char* pszText;
    bool bExpanded;
};
// Rows stand in tree order, each belonging to the nearest row above with a smaller depth. Only the
// first row may have depth 0, and depth may rise by at most one from row to row, because
// MakeContents takes the last item on its parent path as the parent.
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

// Adds the item's line before those of its children, collapsed ones included. An expanded item at
// depth 1 gives two spaces, "+" and its text.
void Describe(const wxTreeCtrl& tree, const wxTreeItemId& item, int nDepth, std::vector<std::string>& lines) {
    lines.push_back(std::string(size_t(nDepth) * 2, ' ') + (tree.IsExpanded(item) ? "+" : "") +
                    tree.GetItemText(item).utf8_string());
    // Each recursion level needs a cookie of its own, or the inner walk would disturb the outer
    // one.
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
    // The template help refresh: posted, so the tree's selection has settled first.
    tree.fnShowItemHelp = [pPane](TemplateTreeItem item) {
        // The item is captured by value, since the callback's argument is gone when the posted
        // call runs.
        pPane->CallAfter([item] { ShowTemplateItemHelp(item); });
    };
    pPane->UpdateEmptyState();
    return pPane;
}

// Gives null without a frame, without a window under that id, or when the window is of another
// class; callers must test for it.
CBuiltInVariablesListView* GetFunctionLibraryPane() {
    CMainFrame* pFrame = GetMainFrame();
    return pFrame ? dynamic_cast<CBuiltInVariablesListView*>(pFrame->GetPaneWindow(ID_FUNCTION_LIBRARY_PANE))
                  : nullptr;
}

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

namespace {
// The tree's images: a group closed and open, and a file, 16 pixels each.
enum { kImageFolder, kImageFolderOpen, kImageFile };

// The images go in by the order of the enum above, whose values serve as indexes into the list.
// The caller owns the result and hands it to AssignImageList.
wxImageList* MakeExplorerImages(bool bHiColour = true) {
    const wxSize size(16, 16);
    auto* pImages = new wxImageList(size.x, size.y, true, 3);
    const wxArtID ids[] = {wxART_FOLDER, wxART_FOLDER_OPEN, wxART_NORMAL_FILE};
    for (const wxArtID& id : ids)
        pImages->Add(ImageForColourDepth(wxArtProvider::GetBitmap(id, wxART_OTHER, size), bHiColour));
    return pImages;
}

struct ExplorerTool {
    int nID;
    const char* pszLabel;
    wxArtID art;
};
const ExplorerTool kExplorerTools[] = {
    {CFileExplorerPane::kCut, "Cut", wxART_CUT},
    {CFileExplorerPane::kCopy, "Copy", wxART_COPY},
    {CFileExplorerPane::kRemove, "Remove", wxART_DELETE},
};

wxBitmap ExplorerToolImage(const ExplorerTool& tool, bool bHiColour) {
    return ImageForColourDepth(wxArtProvider::GetBitmap(tool.art, wxART_TOOLBAR, wxSize(16, 16)), bHiColour);
}
} // namespace

CFileExplorerPane::CFileExplorerPane(wxWindow* pParent, int nID)
    : wxPanel(pParent, nID, wxDefaultPosition, wxSize(200, 200)) {
    SetSizer(new wxBoxSizer(wxVERTICAL));
    Bind(wxEVT_PAINT, &CFileExplorerPane::OnPaint, this);
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent&) {
        if (m_pTree)
            m_pTree->SetFocus();
    });
}

// The contents are made before the base class shows the panel, so it never appears empty. Hiding
// makes nothing.
bool CFileExplorerPane::Show(bool bShow) {
    if (bShow)
        MakeContents();
    return wxPanel::Show(bShow);
}

wxTreeCtrl* CFileExplorerPane::GetTree() {
    MakeContents();
    return m_pTree;
}

wxToolBar* CFileExplorerPane::GetToolBar() {
    MakeContents();
    return m_pToolBar;
}

// The toolbar and the tree with their images, made when the pane first shows or is asked for
// them: the pane starts hidden, and its theme images and tree cost every start of the IDE.
void CFileExplorerPane::MakeContents() {
    // The tree pointer guards both controls: they are made in the same call, so a tree implies a
    // toolbar.
    if (m_pTree)
        return;
    const wxSize toolSize(16, 16);
    m_pToolBar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxTB_HORIZONTAL | wxTB_FLAT | wxTB_NODIVIDER);
    m_pToolBar->SetToolBitmapSize(toolSize);
    for (const ExplorerTool& tool : kExplorerTools)
        m_pToolBar->AddTool(tool.nID, tool.pszLabel, ExplorerToolImage(tool, m_bHiColour), tool.pszLabel);
    m_pToolBar->Realize();
    // Nothing handles the explorer's commands: their buttons stay disabled, as the menu's rows.
    m_pToolBar->Bind(
        wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(false); }, kCut, kRemove);
    // The empty handler does not skip the event, which keeps it from travelling on to the parent
    // windows. The bound range runs from kCut to kRemove, so the three ids must stay consecutive.
    m_pToolBar->Bind(
        wxEVT_TOOL, [](wxCommandEvent&) {}, kCut, kRemove);
    for (int nTool : {kCut, kCopy, kRemove})
        m_pToolBar->EnableTool(nTool, false);

    m_pTree = new wxTreeCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                             wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxNO_BORDER);
    // The tree takes ownership of the list and deletes it when another is assigned.
    m_pTree->AssignImageList(MakeExplorerImages(m_bHiColour));
    std::vector<wxTreeItemId> parents;
    std::vector<wxTreeItemId> expand;
    for (size_t i = 0; i < std::size(kExplorerRows); ++i) {
        const ExplorerRow& row = kExplorerRows[i];
        // A row is a group when the next row is deeper, so the last row cannot be one. "FakeApp
        // Resource Files" counts as a group although it starts collapsed.
        const bool bGroup = i + 1 < std::size(kExplorerRows) && kExplorerRows[i + 1].nDepth > row.nDepth;
        // Cuts the path back to the row's ancestors. After "StdAfx.cpp" at depth 2 the path has
        // three items; "FakeApp Header Files" at depth 1 cuts it to the root alone, which becomes
        // its parent.
        parents.resize(size_t(row.nDepth));
        wxTreeItemId item = row.nDepth == 0 ? m_pTree->AddRoot(row.pszText)
                                            : m_pTree->AppendItem(parents.back(), row.pszText);
        m_pTree->SetItemImage(item, bGroup ? kImageFolder : kImageFile, wxTreeItemIcon_Normal);
        if (bGroup)
            m_pTree->SetItemImage(item, kImageFolderOpen, wxTreeItemIcon_Expanded);
        parents.push_back(item);
        if (row.bExpanded)
            expand.push_back(item);
    }
    // Expanding waits until the rows are all in, as an item without children has nothing to open.
    for (const wxTreeItemId& item : expand)
        m_pTree->Expand(item);
    // A right click selects the item under the pointer and offers the explorer's commands, which do
    // nothing in this sample tree.
    m_pTree->Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, [this](wxTreeEvent& event) {
        if (event.GetItem().IsOk())
            m_pTree->SelectItem(event.GetItem());
        m_pTree->SetFocus();
        // PopupMenu does not take the menu over; it returns once the menu is closed, and the
        // pointer then deletes it.
        std::unique_ptr<wxMenu> pMenu(CreateExplorerMenu());
        m_pTree->PopupMenu(pMenu.get());
    });

    // The toolbar at its height on top, the tree below inset by one pixel inside a shadow frame.
    GetSizer()->Add(m_pToolBar, 0, wxEXPAND);
    GetSizer()->Add(m_pTree, 1, wxEXPAND | wxALL, 1);
    // The panel may already have its final size, in which case no size event would arrange the new
    // controls.
    Layout();
}

// The caller owns the menu. It needs no pane, so it can be made before the explorer has contents.
wxMenu* CFileExplorerPane::CreateExplorerMenu() {
    auto* pMenu = new wxMenu();
    pMenu->Append(kCut, "Cu&t\tCtrl+X");
    pMenu->Append(kCopy, "&Copy\tCtrl+C");
    pMenu->Append(kRemove, "&Remove");
    for (int nId : {kCut, kCopy, kRemove})
        pMenu->Enable(nId, false);
    return pMenu;
}

void CFileExplorerPane::ReloadImages(bool bHiColour) {
    // Stored before the test below, so that contents made later start with the right depth.
    m_bHiColour = bHiColour;
    if (!m_pTree)
        return; // made with these images when it first shows
    m_pTree->AssignImageList(MakeExplorerImages(bHiColour));
    for (const ExplorerTool& tool : kExplorerTools)
        m_pToolBar->SetToolNormalBitmap(tool.nID, ExplorerToolImage(tool, bHiColour));
    m_pToolBar->Realize();
    m_pTree->Refresh();
}

void CFileExplorerPane::OnPaint(wxPaintEvent&) {
    // The paint DC is made even when nothing is drawn: wx requires one in every paint handler.
    wxPaintDC dc(this);
    if (!m_pTree)
        return;
    // One pixel around the tree is the border the sizer left free. A tree at 1,31 of 198 by 168
    // gives a frame at 0,30 of 200 by 170.
    const wxRect rect = m_pTree->GetRect().Inflate(1);
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(rect);
}

wxWindow* CreateFileExplorerPane(wxWindow* pParent, int nID) {
    return new CFileExplorerPane(pParent, nID);
}

CFileExplorerPane* GetFileExplorerPane() {
    CMainFrame* pFrame = GetMainFrame();
    return pFrame ? dynamic_cast<CFileExplorerPane*>(pFrame->GetPaneWindow(ID_FILE_EXPLORER_PANE)) : nullptr;
}

// A tree without a root gives an empty list.
std::vector<std::string> DescribeFileExplorerTree(const wxTreeCtrl& tree) {
    std::vector<std::string> lines;
    if (tree.GetRootItem().IsOk())
        Describe(tree, tree.GetRootItem(), 0, lines);
    return lines;
}
