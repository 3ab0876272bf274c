// The Function Library pane's windows; the tree's contents come from RebuildFunctionLibrary.
#include "editor/templates/wx/function_library_pane.h"

#include "editor/templates/template_store.h"
#include "platform/named_lock.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dnd.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace {
// Ties a tree item to its record. The control owns this object and deletes it with the item; the
// record itself is only pointed to and is not freed here.
class CRecordData : public wxTreeItemData {
  public:
    explicit CRecordData(TemplateRecord* pRecordIn) : pRecord(pRecordIn) {}
    TemplateRecord* pRecord;
};
constexpr unsigned kToolTipWaitMsec = 15;
} // namespace

CBuiltInVariablesTreeView::CBuiltInVariablesTreeView(wxWindow* pParent)
    : wxTreeCtrl(pParent, 2, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE | wxTR_NO_LINES) {
    // The root is hidden by wxTR_HIDE_ROOT and stands for item 0 of ITemplateTree, so its children
    // are the top level the user sees.
    m_root = AddRoot("Function Library");
    Bind(wxEVT_TREE_SEL_CHANGED, &CBuiltInVariablesTreeView::OnSelChanged, this);
    Bind(wxEVT_TREE_BEGIN_DRAG, &CBuiltInVariablesTreeView::OnBeginDrag, this);
    Bind(wxEVT_TREE_BEGIN_RDRAG, &CBuiltInVariablesTreeView::OnBeginDrag, this);
    Bind(wxEVT_TREE_ITEM_ACTIVATED, &CBuiltInVariablesTreeView::OnActivated, this);
    Bind(wxEVT_TREE_ITEM_GETTOOLTIP, &CBuiltInVariablesTreeView::OnGetToolTip, this);
    Bind(wxEVT_TREE_KEY_DOWN, &CBuiltInVariablesTreeView::OnKeyDown, this);
}

// An item handle is the control's own item pointer as an integer, and an invalid id becomes 0. It
// is therefore good only as long as the item exists.
TemplateTreeItem CBuiltInVariablesTreeView::ToItem(const wxTreeItemId& id) {
    return id.IsOk() ? reinterpret_cast<TemplateTreeItem>(id.GetID()) : 0;
}

// The two conversions are not exact opposites: 0 becomes the root, but the root's id converts to a
// handle other than 0. Code that may meet the root has to map it back itself, as GetParentItem
// does.
wxTreeItemId CBuiltInVariablesTreeView::ToId(TemplateTreeItem item) const {
    return item ? wxTreeItemId(reinterpret_cast<void*>(item)) : m_root;
}

TemplateTreeItem CBuiltInVariablesTreeView::GetFirstChild(TemplateTreeItem parent) const {
    // wxTreeCtrl demands a cookie for its own child iteration; it is dropped here because callers
    // go on with GetNextSibling.
    wxTreeItemIdValue cookie;
    return ToItem(wxTreeCtrl::GetFirstChild(ToId(parent), cookie));
}

TemplateTreeItem CBuiltInVariablesTreeView::GetNextSibling(TemplateTreeItem item) const {
    return item ? ToItem(wxTreeCtrl::GetNextSibling(ToId(item))) : 0;
}

TemplateTreeItem CBuiltInVariablesTreeView::GetParentItem(TemplateTreeItem item) const {
    if (!item)
        return 0;
    const wxTreeItemId parent = GetItemParent(ToId(item));
    return parent == m_root ? 0 : ToItem(parent);
}

std::string CBuiltInVariablesTreeView::GetItemText(TemplateTreeItem item) const {
    return item ? wxTreeCtrl::GetItemText(ToId(item)).utf8_string() : std::string();
}

TemplateRecord* CBuiltInVariablesTreeView::GetItemRecord(TemplateTreeItem item) const {
    // The cast relies on SetItemRecord being the one that attaches data to the items. An item
    // without data gives null.
    auto* pData = item ? static_cast<CRecordData*>(GetItemData(ToId(item))) : nullptr;
    return pData ? pData->pRecord : nullptr;
}

void CBuiltInVariablesTreeView::SetItemRecord(TemplateTreeItem item, TemplateRecord* pRecord) {
    if (item)
        SetItemData(ToId(item), new CRecordData(pRecord));
}

TemplateTreeItem CBuiltInVariablesTreeView::AppendItem(TemplateTreeItem parent, const std::string& strText) {
    const TemplateTreeItem item = ToItem(wxTreeCtrl::AppendItem(ToId(parent), wxString::FromUTF8(strText)));
    // Only a new top-level item can turn an empty tree into a filled one, so items added deeper
    // don't raise the callback.
    if (parent == 0 && fnContentsChanged)
        fnContentsChanged();
    return item;
}

void CBuiltInVariablesTreeView::SortTopLevel() {
    // Sorts the root's direct children only; the order inside each of them stays as it was
    // appended.
    SortChildren(m_root);
}

void CBuiltInVariablesTreeView::DeleteItem(TemplateTreeItem item) {
    if (!item)
        return;
    // OnSelChanged later takes the bold off m_boldItem, so it is forgotten before the deletion
    // when it is the deleted item or a direct child of it.
    if (m_boldItem.IsOk() &&
        (m_boldItem == ToId(item) || ToId(GetParentItem(ToItem(m_boldItem))) == ToId(item)))
        m_boldItem = wxTreeItemId();
    Delete(ToId(item));
    if (fnContentsChanged)
        fnContentsChanged();
}

void CBuiltInVariablesTreeView::DeleteChildren(TemplateTreeItem item) {
    m_boldItem = wxTreeItemId();
    wxTreeCtrl::DeleteChildren(ToId(item));
    if (fnContentsChanged)
        fnContentsChanged();
}

void CBuiltInVariablesTreeView::DeleteAllItems() {
    m_boldItem = wxTreeItemId();
    // The hidden root is kept, unlike in wxTreeCtrl's own DeleteAllItems, so m_root stays valid
    // and new items can be appended at once.
    wxTreeCtrl::DeleteChildren(m_root);
    if (fnContentsChanged)
        fnContentsChanged();
}

void CBuiltInVariablesTreeView::OnSelChanged(wxTreeEvent& event) {
    if (m_boldItem.IsOk())
        SetItemBold(m_boldItem, false);
    // The bold mark follows the selection. When nothing is selected any more the id is invalid and
    // the handler stops after removing the old mark.
    m_boldItem = event.GetItem();
    if (!m_boldItem.IsOk())
        return;
    SetItemBold(m_boldItem, true);
    const TemplateTreeItem item = ToItem(m_boldItem);
    // Help is shown for leaves only, and not for selection changes that happen while the tree is
    // being rebuilt.
    if (!bRebuilding && !ITemplateTree::HasChildren(item) && fnShowItemHelp)
        fnShowItemHelp(item);
}

void CBuiltInVariablesTreeView::OnBeginDrag(wxTreeEvent& event) {
    const TemplateTreeItem item = ToItem(event.GetItem());
    if (!item || ITemplateTree::HasChildren(item))
        return;
    // The event is not allowed, so the control starts no drag of its own. DoDragDrop returns only
    // when the drag is over, which lets the data and the source live on the stack.
    wxTextDataObject data(wxString::FromUTF8(GetTemplateInsertText(GetItemText(item), true)));
    wxDropSource source(data, this);
    source.DoDragDrop(wxDrag_CopyOnly);
}

bool CBuiltInVariablesTreeView::CopySelected() {
    const TemplateTreeItem item = ToItem(GetSelection());
    if (!item || ITemplateTree::HasChildren(item))
        return false;
    // Paste inserts text as it stands, so the copy has no "<=>" marks.
    strLastCopied = GetTemplateInsertText(GetItemText(item), false);
    wxClipboardLocker locker;
    if (!locker)
        return false;
    // The clipboard takes ownership of the data object. strLastCopied was set before the lock, so
    // it holds the text even when the clipboard could not be opened.
    return wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(strLastCopied)));
}

void CBuiltInVariablesTreeView::OnKeyDown(wxTreeEvent& event) {
    const wxKeyEvent& key = event.GetKeyEvent();
    if (key.ControlDown() && (key.GetKeyCode() == 'C' || key.GetKeyCode() == WXK_INSERT)) {
        CopySelected();
        return;
    }
    // Keys other than Ctrl+C and Ctrl+Insert go on to the control, which needs them for moving
    // through the tree.
    event.Skip();
}

void CBuiltInVariablesTreeView::OnActivated(wxTreeEvent& event) {
    const TemplateTreeItem item = ToItem(event.GetItem());
    if (!item || !fnShowHelpKeyword)
        return;
    SelectItem(event.GetItem());
    // ShowHelpForItem takes a plain function and a context pointer, so the lambda captures nothing
    // and gets fnShowHelpKeyword through the context, cast back to its exact type.
    ShowHelpForItem(
        *this, item,
        [](const std::string& strKeyword, void* pContext) {
            return (*static_cast<std::function<bool(const std::string&)>*>(pContext))(strKeyword);
        },
        &fnShowHelpKeyword);
}

void CBuiltInVariablesTreeView::OnGetToolTip(wxTreeEvent& event) {
    // The named lock is held until the handler returns, as the tip is built from the templates. If
    // it isn't free within the short wait, this tip is left out rather than holding up the window.
    static platform::CNamedMutex templatesLock("Templates");
    platform::CNamedLockGuard lock(templatesLock, kToolTipWaitMsec);
    if (!lock.IsLocked())
        return;
    const TemplateTreeItem item = ToItem(event.GetItem());
    if (!item)
        return;
    std::string strTip = GetTemplateToolTip(*this, item);
    if (!strTip.empty())
        strTip.erase(std::remove(strTip.begin(), strTip.end(), '\r'), strTip.end());
    event.SetToolTip(wxString::FromUTF8(strTip));
}

CBuiltInVariablesListView::CBuiltInVariablesListView(wxWindow* pParent) : wxPanel(pParent, wxID_ANY) {
    auto* pSizer = new wxBoxSizer(wxVERTICAL);
    m_pTree = new CBuiltInVariablesTreeView(this);
    m_pHintPanel = new wxPanel(this, wxID_ANY);
    m_pHintPanel->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    auto* pHintSizer = new wxBoxSizer(wxVERTICAL);
    m_pHint = new wxStaticText(m_pHintPanel, wxID_ANY, wxString::FromUTF8(g_pszEmptyFunctionLibraryText),
                               wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    m_pHint->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK));
    m_pHint->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
    pHintSizer->AddStretchSpacer();
    pHintSizer->Add(m_pHint, 0, wxALIGN_CENTRE | wxALL, 7);
    pHintSizer->AddStretchSpacer();
    m_pHintPanel->SetSizer(pHintSizer);
    // Tree and hint panel share the sizer with equal proportions. Only one is shown at a time and
    // a sizer gives hidden windows no room, so the shown one fills the pane.
    pSizer->Add(m_pTree, 1, wxEXPAND | wxALL, 1);
    pSizer->Add(m_pHintPanel, 1, wxEXPAND | wxALL, 1);
    SetSizer(pSizer);
    // Set only after the hint panel exists, because UpdateEmptyState uses both windows.
    m_pTree->fnContentsChanged = [this] { UpdateEmptyState(); };
    // The hint wraps to the pane's width whenever that changes: a wrap measures every word, and
    // the frame's first layout sizes the pane several times to the same width.
    m_pHintPanel->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        // 14 is the hint's border of 7 on both sides: a panel 300 wide wraps at 286, one 50 wide
        // at the minimum of 60.
        const int nWidth = std::max(60, event.GetSize().GetWidth() - 14);
        if (nWidth != m_nHintWrapWidth) {
            m_nHintWrapWidth = nWidth;
            // Wrap puts line breaks into the label itself, so the full text is set again first;
            // otherwise the breaks of a narrower width would remain.
            m_pHint->SetLabel(wxString::FromUTF8(g_pszEmptyFunctionLibraryText));
            m_pHint->Wrap(nWidth);
        }
        // Done on each size event, since a change of height alone also moves the centred hint.
        m_pHintPanel->Layout();
        event.Skip();
    });
    // Shown as the contents are, and laid out when first sized: a layout now, at the panel's
    // made-up size, would wrap the hint to a few pixels only to wrap it again at once.
    const bool bEmpty = m_pTree->ITemplateTree::IsEmpty();
    m_pTree->Show(!bEmpty);
    m_pHintPanel->Show(bEmpty);
}

void CBuiltInVariablesListView::UpdateEmptyState() {
    // The class is named because wxTreeCtrl has an IsEmpty of its own, which counts the root, and
    // the hidden root is there even in an empty library.
    const bool bEmpty = m_pTree->ITemplateTree::IsEmpty();
    // This runs for each top-level item added, so it returns early unless the tree has just become
    // empty or filled, which saves a layout per item.
    if (m_pTree->IsShown() == !bEmpty && m_pHintPanel->IsShown() == bEmpty)
        return;
    m_pTree->Show(!bEmpty);
    m_pHintPanel->Show(bEmpty);
    Layout();
}

bool CBuiltInVariablesListView::IsShowingHint() const {
    // Reports the panel's own flag, so it holds even while the whole pane is hidden.
    return m_pHintPanel->IsShown();
}
