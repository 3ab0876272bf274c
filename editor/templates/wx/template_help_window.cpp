// The template windows' controls; every rule lives in the models.
#include "editor/templates/wx/template_help_window.h"

#include "core/settings.h"
#include "editor/templates/wx/function_library_pane.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {
// Two dialogs present one model: UpdateControls copies the model's UTF-8 texts into the controls,
// and ReadControls copies the editable ones back. ShowItem and the editor's buttons read first,
// let the model work, then update, so typed text reaches the model before the controls are
// overwritten. Both constructors go through the protected one, which stores the model and the
// tree, and then call Build, which creates the controls; reading or updating before Build would
// use null pointers. The editor dialog overrides both copy methods to add its three fields.
// Keyword search and leaf movement also run through the model's state.
enum : int {
    IDC_NAME = 1541,
    IDC_DESCRIPTION = 1546,
    IDC_DECLARATION = 1558,
    IDC_SAMPLE_COMBO = 1565,
    IDC_SAMPLE_TEXT = 1559,
    IDC_NEXT = 1548,
    IDC_PREVIOUS = 1549,
    IDC_LEVEL = 1543,
    IDC_PLATFORMS = 1544,
    IDC_FEATURES = 1547,
    IDC_REVERT = 1550,
    IDC_SAVE = 1557,
    IDC_DESCRIPTION_LABEL = 1562,
    IDC_SAMPLE_LABEL = 1563,
};
} // namespace

CTemplateHelpWnd::CTemplateHelpWnd(wxWindow* pParent, CBuiltInVariablesTreeView* pTree)
    : CTemplateHelpWnd(pParent, pTree, std::make_unique<CTemplateHelpModel>(), "Built-In Variables Help") {
    // Build is called here and not in the delegated constructor, because the editor has to make
    // its extra row before the shared layout is put together.
    Build(nullptr);
}

// Takes ownership of the model but just borrows the tree, which may be null. No controls exist yet
// when this constructor returns.
CTemplateHelpWnd::CTemplateHelpWnd(wxWindow* pParent, CBuiltInVariablesTreeView* pTree,
                                   std::unique_ptr<CTemplateHelpModel> pModel, const wxString& strTitle)
    : wxDialog(pParent, wxID_ANY, strTitle, wxDefaultPosition, wxSize(520, 460),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_pModel(std::move(pModel)), m_pTree(pTree) {
    SetMinSize(wxSize(350, 300));
    // Closing switches the help window off, so the Function Library shows tooltips again.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        SetBuiltInVariablesHelp(0);
        // The handler does not skip the event, so wxDialog's own close handling does not run; the
        // window is hidden and keeps its controls and model for the next time it is shown.
        Hide();
    });
}

// Lays the controls out from top to bottom. The sizers take over the nested sizers added to them,
// and the dialog owns the controls as their parent, so nothing here is deleted by hand.
void CTemplateHelpWnd::Build(wxSizer* pExtraRow) {
    auto* pSizer = new wxBoxSizer(wxVERTICAL);
    auto* pTop = new wxBoxSizer(wxHORIZONTAL);
    m_pName = new wxTextCtrl(this, IDC_NAME, "", wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    pTop->Add(m_pName, 1, wxEXPAND | wxRIGHT, 3);
    pTop->Add(new wxButton(this, IDC_NEXT, "Next"), 0, wxRIGHT, 3);
    pTop->Add(new wxButton(this, IDC_PREVIOUS, "Previous"), 0);
    pSizer->Add(pTop, 0, wxEXPAND | wxALL, 3);
    m_pDeclaration =
        new wxTextCtrl(this, IDC_DECLARATION, "", wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    m_pDeclaration->SetFont(wxFont(wxFontInfo(9).Family(wxFONTFAMILY_TELETYPE)));
    pSizer->Add(m_pDeclaration, 0, wxEXPAND | wxLEFT | wxRIGHT, 3);
    // The help window passes null; the editor's fields and buttons land between the declaration
    // and the description.
    if (pExtraRow)
        pSizer->Add(pExtraRow, 0, wxEXPAND | wxALL, 3);
    pSizer->Add(new wxStaticText(this, IDC_DESCRIPTION_LABEL, "Description"), 0, wxLEFT | wxTOP, 3);
    // The model decides whether the description can be typed in, so m_pModel has to be set before
    // Build runs.
    m_pDescription = new wxTextCtrl(this, IDC_DESCRIPTION, "", wxDefaultPosition, wxDefaultSize,
                                    wxTE_MULTILINE | (m_pModel->IsHelpWindow() ? wxTE_READONLY : 0));
    pSizer->Add(m_pDescription, 1, wxEXPAND | wxLEFT | wxRIGHT, 3);
    pSizer->Add(new wxStaticText(this, IDC_SAMPLE_LABEL, "Sample Code Snippett"), 0, wxLEFT | wxTOP, 3);
    m_pSampleCombo = new wxChoice(this, IDC_SAMPLE_COMBO);
    pSizer->Add(m_pSampleCombo, 0, wxEXPAND | wxLEFT | wxRIGHT, 3);
    m_pSampleText = new wxTextCtrl(this, IDC_SAMPLE_TEXT, "", wxDefaultPosition, wxDefaultSize,
                                   wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP | wxHSCROLL);
    m_pSampleText->SetFont(wxFont(wxFontInfo(9).Family(wxFONTFAMILY_TELETYPE)));
    pSizer->Add(m_pSampleText, 1, wxEXPAND | wxALL, 3);
    SetSizer(pSizer);

    // Button events travel up from the button to its parent, so binding on the dialog with the id
    // is enough and the buttons need no members.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { MoveToLeaf(true); }, IDC_NEXT);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { MoveToLeaf(false); }, IDC_PREVIOUS);
    m_pSampleCombo->Bind(wxEVT_CHOICE, [this](wxCommandEvent& event) {
        m_pModel->ShowSelectedSample(event.GetSelection());
        UpdateControls();
    });
    m_pSampleText->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        const int nKey = event.GetKeyCode();
        // Shift is passed on as the direction: F3 and Ctrl+F search forwards, Shift+F3 and
        // Ctrl+Shift+F backwards.
        if (nKey == WXK_F3 || (event.ControlDown() && (nKey == 'F' || nKey == 'f'))) {
            FindKeyword(event.ShiftDown());
            return;
        }
        // Other keys must go on to the text control; without this, arrows and copying would stop
        // working in the sample.
        event.Skip();
    });
}

void CTemplateHelpWnd::ShowItem(TemplateTreeItem item) {
    // The call is virtual, so in the editor the three extra fields are stored too before Refresh
    // turns the model to another item.
    ReadControls();
    if (m_pTree)
        m_pModel->Refresh(*m_pTree, item);
    UpdateControls();
}

void CTemplateHelpWnd::ReadControls() {
    m_pModel->strDescription = m_pDescription->GetValue().utf8_string();
}

// ChangeValue is used instead of SetValue because it sends no text event, so filling the controls
// does not look like typing.
void CTemplateHelpWnd::UpdateControls() {
    m_pName->ChangeValue(wxString::FromUTF8(m_pModel->strName));
    m_pDeclaration->ChangeValue(wxString::FromUTF8(m_pModel->strDeclaration));
    m_pDescription->ChangeValue(wxString::FromUTF8(m_pModel->strDescription));
    // The list is rebuilt on each update, which loses its selection; the model's index restores it
    // below, and a negative index leaves no sample chosen.
    m_pSampleCombo->Clear();
    for (const std::string& strName : m_pModel->sampleNames)
        m_pSampleCombo->Append(wxString::FromUTF8(strName));
    if (m_pModel->nSelectedSample >= 0)
        m_pSampleCombo->SetSelection(m_pModel->nSelectedSample);
    m_pSampleText->ChangeValue(wxString::FromUTF8(m_pModel->strSampleText));
    // Comes after the sample text is replaced, because the selection offsets refer to the new
    // text.
    ShowSampleSelection();
}

void CTemplateHelpWnd::ShowSampleSelection() {
    // The range is half open: start 12 and end 17 select five characters. Equal offsets mean there
    // is nothing to mark, and the text is shown from its beginning.
    if (m_pModel->nSelEnd > m_pModel->nSelStart) {
        m_pSampleText->ShowPosition(m_pSampleText->XYToPosition(0, m_pModel->nTopLine));
        m_pSampleText->SetSelection(m_pModel->nSelStart, m_pModel->nSelEnd);
    } else {
        m_pSampleText->ShowPosition(0);
    }
}

// The search moves the selection inside the model; when it reports false, the control keeps its
// selection and scroll position.
void CTemplateHelpWnd::FindKeyword(bool bBackwards) {
    if (m_pModel->FindKeywordInSample(bBackwards))
        ShowSampleSelection();
}

void CTemplateHelpWnd::MoveToLeaf(bool bForward) {
    if (!m_pTree)
        return;
    // The neighbour is looked up from the item the model shows, not from the tree's current
    // selection. An empty result leaves both tree and dialog as they are.
    const TemplateTreeItem leaf = GetAdjacentLeaf(*m_pTree, m_pModel->hItem, bForward);
    if (!leaf)
        return;
    m_pTree->SelectItem(m_pTree->ToId(leaf));
    m_pTree->EnsureVisible(m_pTree->ToId(leaf));
    ShowItem(leaf);
}

// Hands the base a CTemplateEditorModel; the unchecked static_cast in Editor() depends on that.
CTemplateInputFileDlg::CTemplateInputFileDlg(wxWindow* pParent, CBuiltInVariablesTreeView* pTree)
    : CTemplateHelpWnd(pParent, pTree, std::make_unique<CTemplateEditorModel>(),
                       "Built-In Variables Editor") {
    auto* pRow = new wxBoxSizer(wxHORIZONTAL);
    // Adds a label and a field to the row and returns the field, so the caller can keep it for
    // ReadControls and UpdateControls.
    auto addField = [&](int nId, const char* pszLabel) {
        pRow->Add(new wxStaticText(this, wxID_ANY, pszLabel), 0, wxALIGN_CENTRE_VERTICAL | wxRIGHT, 3);
        auto* pField = new wxTextCtrl(this, nId, "", wxDefaultPosition, wxSize(90, -1));
        pRow->Add(pField, 1, wxRIGHT, 6);
        return pField;
    };
    m_pLevel = addField(IDC_LEVEL, "Type");
    m_pPlatforms = addField(IDC_PLATFORMS, "Platforms");
    m_pFeatures = addField(IDC_FEATURES, "Features");
    auto* pButtons = new wxBoxSizer(wxVERTICAL);
    pButtons->Add(pRow, 0, wxEXPAND);
    auto* pButtonRow = new wxBoxSizer(wxHORIZONTAL);
    pButtonRow->Add(new wxButton(this, IDC_REVERT, "Revert Item"), 0, wxRIGHT, 3);
    pButtonRow->Add(new wxButton(this, IDC_SAVE, "Save Changes"), 0, wxRIGHT, 3);
    pButtonRow->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0);
    pButtons->Add(pButtonRow, 0, wxTOP, 3);
    Build(pButtons);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            ReadControls();
            Editor().RevertItem();
            UpdateControls();
        },
        IDC_REVERT);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // SaveChanges works on the model's strings, so without this read it would miss what
            // was typed since the last one.
            ReadControls();
            Editor().SaveChanges();
            UpdateControls();
        },
        IDC_SAVE);
}

void CTemplateInputFileDlg::ReadControls() {
    CTemplateHelpWnd::ReadControls();
    Editor().strLevel = m_pLevel->GetValue().utf8_string();
    Editor().strPlatforms = m_pPlatforms->GetValue().utf8_string();
    Editor().strFeatures = m_pFeatures->GetValue().utf8_string();
}

void CTemplateInputFileDlg::UpdateControls() {
    CTemplateHelpWnd::UpdateControls();
    m_pLevel->ChangeValue(wxString::FromUTF8(Editor().strLevel));
    m_pPlatforms->ChangeValue(wxString::FromUTF8(Editor().strPlatforms));
    m_pFeatures->ChangeValue(wxString::FromUTF8(Editor().strFeatures));
}
