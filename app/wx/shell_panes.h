// The contents of two docking panes: the Function Library (the editor's template tree, rebuilt
// after each compile and change of menu level) and the File Explorer with its fixed tree.
#pragma once
#include <string>
#include <vector>
#include <wx/panel.h>

class wxMenu;
class wxToolBar;
class wxWindow;
class wxTreeCtrl;
class CBuiltInVariablesListView;

wxWindow* CreateFunctionLibraryPane(wxWindow* pParent, int nID);
CBuiltInVariablesListView* GetFunctionLibraryPane();
// The application's side of the library: rebuilt from the last compile's symbols, or emptied
// when the platform or the features change.
void RebuildShellFunctionLibrary();
void ClearShellFunctionLibrary();

// The File Explorer: its toolbar (the explorer's Cut, Copy and Remove, which nothing handles, so
// they stay disabled) above the fixed sample tree with its images.
class CFileExplorerPane : public wxPanel {
  public:
    CFileExplorerPane(wxWindow* pParent, int nID);
    // The tree and the toolbar are made on first use (first show, or asked for here).
    wxTreeCtrl* GetTree();
    wxToolBar* GetToolBar();
    bool Show(bool bShow = true) override;
    // The "Explorer" context menu as the right click shows it.
    static wxMenu* CreateExplorerMenu();
    // The tree's and the toolbar's images again, in high colour or reduced (a look's colour depth).
    void ReloadImages(bool bHiColour);
    // Command ids of the explorer's tools and menu rows.
    static constexpr int kCut = 32700, kCopy = 32701, kRemove = 32702; // ids of no other command

  private:
    void MakeContents();
    void OnPaint(wxPaintEvent& event);
    wxToolBar* m_pToolBar = nullptr;
    wxTreeCtrl* m_pTree = nullptr;
    bool m_bHiColour = true; // the images to make them with
};

wxWindow* CreateFileExplorerPane(wxWindow* pParent, int nID);
CFileExplorerPane* GetFileExplorerPane();
// The explorer's tree as lines: two spaces per level, "+" before an expanded item.
std::vector<std::string> DescribeFileExplorerTree(const wxTreeCtrl& tree);
