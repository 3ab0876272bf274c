// The Function Library pane: a tree control over the template tree, with the empty library's hint
// in its place while the tree has no items. A leaf drags its template (with the "<=>" marks that
// line a drop up under its column), copies it without the marks, shows its help in a tooltip or
// the template window, and double-clicks to the help file.
#pragma once
#include "editor/templates/function_library.h"

#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>

#include <functional>

class CBuiltInVariablesTreeView : public wxTreeCtrl, public ITemplateTree {
  public:
    explicit CBuiltInVariablesTreeView(wxWindow* pParent);

    // ITemplateTree over the control's items (item 0 is the hidden root).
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

    static TemplateTreeItem ToItem(const wxTreeItemId& id);
    wxTreeItemId ToId(TemplateTreeItem item) const;

    // What the pane's owner does with a selected leaf, a help look-up and an item change.
    std::function<void(TemplateTreeItem)> fnShowItemHelp;
    std::function<bool(const std::string&)> fnShowHelpKeyword;
    std::function<void()> fnContentsChanged;
    // The text Copy put on the clipboard last (also what tests read).
    std::string strLastCopied;
    bool CopySelected();

  private:
    void OnSelChanged(wxTreeEvent& event);
    void OnBeginDrag(wxTreeEvent& event);
    void OnActivated(wxTreeEvent& event);
    void OnGetToolTip(wxTreeEvent& event);
    void OnKeyDown(wxTreeEvent& event);
    wxTreeItemId m_root;
    wxTreeItemId m_boldItem;
};

class CBuiltInVariablesListView : public wxPanel {
  public:
    explicit CBuiltInVariablesListView(wxWindow* pParent);
    CBuiltInVariablesTreeView& GetTree() { return *m_pTree; }
    // Shows the hint while the tree is empty, the tree otherwise.
    void UpdateEmptyState();
    bool IsShowingHint() const;

  private:
    CBuiltInVariablesTreeView* m_pTree;
    wxPanel* m_pHintPanel;
    wxStaticText* m_pHint;
    int m_nHintWrapWidth = -1; // the width the hint was last wrapped to
};
