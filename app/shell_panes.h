// The contents of two docking panes: the Function Library (the editor's template tree, rebuilt
// after each compile and change of menu level) and the File Explorer with its fixed tree.
#pragma once
#include <string>
#include <vector>

class wxWindow;
class wxTreeCtrl;
class CBuiltInVariablesListView;

wxWindow* CreateFunctionLibraryPane(wxWindow* pParent, int nID);
CBuiltInVariablesListView* GetFunctionLibraryPane();
// The application's side of the library: rebuilt from the last compile's symbols, or emptied
// when the platform or the features change.
void RebuildShellFunctionLibrary();
void ClearShellFunctionLibrary();

wxWindow* CreateFileExplorerPane(wxWindow* pParent, int nID);
// The explorer's tree as lines: two spaces per level, "+" before an expanded item.
std::vector<std::string> DescribeFileExplorerTree(const wxTreeCtrl& tree);
