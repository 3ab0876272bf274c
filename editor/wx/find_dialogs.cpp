// The find dialogs' windows. The layout is sizers: the find text and the options on the left,
// the buttons in a column on the right, as the dialogs have always looked.
#include "editor/wx/find_dialogs.h"

#include "editor/wx/wx_text.h"
#include "platform/modal.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace {
// Borrowed pointer: nothing here deletes it, so the registered object must outlive the dialogs
// that receive it. Until SetFindInFilesOutput is called it is null, and RunFindInFilesDialog
// passes it on as it stands.
IFindInFilesOutput* g_pFindInFilesOutput = nullptr;
// The room between a group's frame and the choices inside it.
constexpr int kGroupRoom = 4;

} // namespace

void SetFindInFilesOutput(IFindInFilesOutput* pOutput) {
    g_pFindInFilesOutput = pOutput;
}

IFindInFilesOutput* GetFindInFilesOutput() {
    return g_pFindInFilesOutput;
}

// ---- the history combo ----

CHistoryComboBox::CHistoryComboBox(wxWindow* pParent, int nId, CHistoryComboModel& model)
    : wxComboBox(pParent, nId, wxEmptyString, wxDefaultPosition, wxSize(260, -1), 0, nullptr, wxCB_DROPDOWN),
      m_model(model) {
    Bind(wxEVT_KILL_FOCUS, &CHistoryComboBox::OnKillFocus, this);
}

// Clear drops the edit text along with the list, so the text is put back last. ChangeValue is used
// because, unlike SetValue, it sends no text event.
void CHistoryComboBox::ShowModel() {
    Clear();
    for (const std::string& strEntry : m_model.GetEntries())
        Append(FromUtf8OrLatin1(strEntry));
    ChangeValue(FromUtf8OrLatin1(m_model.strEditText));
}

void CHistoryComboBox::ReadEditText() {
    m_model.strEditText = GetValue().utf8_string();
}

// The model's handler runs on strEditText, so the box is read first. Skip lets the native control
// finish its own focus handling.
void CHistoryComboBox::OnKillFocus(wxFocusEvent& event) {
    ReadEditText();
    m_model.OnKillFocus();
    event.Skip();
}

// ---- the base ----

CFindDialogBase::CFindDialogBase(wxWindow* pParent, const char* pszTitle, CFindDialogModel& model)
    : wxDialog(pParent, wxID_ANY, pszTitle), m_model(model) {}

// The window id is folded, so a handler must be bound to the same folded id: 33497 becomes 729,
// while wxID_CANCEL and the 8607 of IDC_REPLACE pass unchanged. The dialog owns the button; the
// returned pointer is only for later use.
wxButton* CFindDialogBase::AddButton(wxSizer* pSizer, int nId, const char* pszLabel) {
    auto* pButton = new wxButton(this, ToControlWindowId(nId), pszLabel);
    pSizer->Add(pButton, 0, wxEXPAND | wxBOTTOM, 5);
    return pButton;
}

// Must run before anything else uses m_pFindCombo, the check boxes or m_pTextRows, to which
// CReplaceDialog adds a second row. Without bDirection, m_pUp and m_pDown stay null, and
// ReadControls and ShowModel take a null m_pUp to mean there is no direction group.
void CFindDialogBase::AddOptions(wxSizer* pSizer, bool bDirection) {
    m_pTextRows = new wxFlexGridSizer(2, 8, 5);
    m_pTextRows->AddGrowableCol(1);
    m_pTextRows->Add(new wxStaticText(this, wxID_ANY, "Fi&nd what:"), 0, wxALIGN_CENTER_VERTICAL);
    m_pFindCombo = new CHistoryComboBox(this, IDC_FIND_TEXT, m_model.findCombo);
    m_pTextRows->Add(m_pFindCombo, 1, wxEXPAND);
    pSizer->Add(m_pTextRows, 0, wxEXPAND | wxBOTTOM, 8);

    auto* pOptions = new wxBoxSizer(wxHORIZONTAL);
    auto* pChecks = new wxBoxSizer(wxVERTICAL);
    m_pWholeWord = new wxCheckBox(this, IDC_WHOLE_WORD, "Match &whole word only");
    m_pMatchCase = new wxCheckBox(this, IDC_MATCH_CASE, "Match &case");
    pChecks->Add(m_pWholeWord, 0, wxBOTTOM, 4);
    pChecks->Add(m_pMatchCase, 0);
    pOptions->Add(pChecks, 1, wxALIGN_BOTTOM);
    if (bDirection) {
        auto* pGroup = new wxStaticBoxSizer(wxHORIZONTAL, this, "Direction");
        // wxRB_GROUP starts a new radio group and the next button joins it, so choosing one clears
        // the other.
        m_pUp = new wxRadioButton(pGroup->GetStaticBox(), IDC_DIRECTION_UP, "&Up", wxDefaultPosition,
                                  wxDefaultSize, wxRB_GROUP);
        m_pDown = new wxRadioButton(pGroup->GetStaticBox(), IDC_DIRECTION_DOWN, "&Down");
        // The group's frame keeps its room around the choices.
        pGroup->Add(m_pUp, 0, wxALL, kGroupRoom);
        pGroup->Add(m_pDown, 0, wxALL, kGroupRoom);
        pOptions->Add(pGroup, 0, wxLEFT, 8);
    }
    pSizer->Add(pOptions, 0, wxEXPAND);

    m_pFindCombo->Bind(wxEVT_TEXT, &CFindDialogBase::OnFindTextChanged, this);
    m_pFindCombo->Bind(wxEVT_COMBOBOX, &CFindDialogBase::OnFindTextChosen, this);
}

// Call this once every control is in its sizer: SetSizerAndFit measures the contents and fixes the
// dialog's smallest size from them. Extra width goes to the controls, and the button column keeps
// its own.
void CFindDialogBase::FinishLayout(wxSizer* pControls, wxSizer* pButtons) {
    auto* pTop = new wxBoxSizer(wxHORIZONTAL);
    pTop->Add(pControls, 1, wxEXPAND | wxALL, 10);
    pTop->Add(pButtons, 0, wxTOP | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(pTop);
    // Cancel goes straight to CloseDialog without ReadControls, so check boxes and radio buttons
    // changed since the last operation never reach the model.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { CloseDialog(wxID_CANCEL); }, wxID_CANCEL);
}

// Check boxes become 1 or 0, and the direction 0 for up and 1 for down. A dialog without the
// direction group leaves nDirection as the model had it.
void CFindDialogBase::ReadControls() {
    m_pFindCombo->ReadEditText();
    m_model.bMatchCase = m_pMatchCase->GetValue() ? 1 : 0;
    m_model.bWholeWord = m_pWholeWord->GetValue() ? 1 : 0;
    if (m_pUp)
        m_model.nDirection = m_pUp->GetValue() ? 0 : 1;
}

// Ends with the virtual ShowButtons, so a derived dialog's extra buttons are refreshed here too.
// The controls and m_pFindNext must exist by then.
void CFindDialogBase::ShowModel() {
    // Filling the combo sends text events of its own: they are not the user's typing.
    m_bShowingModel = true;
    m_pFindCombo->ShowModel();
    m_bShowingModel = false;
    m_pMatchCase->SetValue(m_model.bMatchCase != 0);
    m_pWholeWord->SetValue(m_model.bWholeWord != 0);
    if (m_pUp) {
        m_pUp->SetValue(m_model.nDirection == 0);
        m_pDown->SetValue(m_model.nDirection != 0);
    }
    ShowButtons();
}

void CFindDialogBase::ShowButtons() {
    m_pFindNext->Enable(m_model.bFindNextEnabled);
}

// ReadControls and ShowModel are virtual, so CReplaceDialog's own controls take part as well. The
// end flag is tested last, after the operation has had its chance to set it.
void CFindDialogBase::RunOperation(const std::function<void()>& fnOperation) {
    ReadControls();
    fnOperation();
    ShowModel();
    if (m_model.bEndDialog)
        CloseDialog(wxID_OK);
}

void CFindDialogBase::CloseDialog(int nCode) {
    // A dialog that the test driver answers is never shown, so it has no modal loop to end.
    if (IsModal())
        EndModal(nCode);
    else
        SetReturnCode(nCode);
}

// Refreshes the buttons only. A full ShowModel at each keystroke would refill the combo and reset
// its text while the user is typing.
void CFindDialogBase::OnFindTextChanged(wxCommandEvent& event) {
    if (m_bShowingModel)
        return;
    m_pFindCombo->ReadEditText();
    m_model.OnEditChange();
    ShowButtons();
    event.Skip();
}

void CFindDialogBase::OnFindTextChosen(wxCommandEvent& event) {
    const int nChoice = m_pFindCombo->GetSelection();
    // The text comes from the model's entry, not from the box; the index fits because
    // CHistoryComboBox::ShowModel filled the list in the same order. With three entries, 0 to 2
    // are accepted; -1, meaning no selection, leaves strEditText alone.
    if (nChoice >= 0 && nChoice < int(m_model.findCombo.GetEntries().size()))
        m_model.findCombo.strEditText = m_model.findCombo.GetEntries()[size_t(nChoice)];
    m_model.OnSelectionChange();
    ShowButtons();
    event.Skip();
}

// Only wxID_OK becomes IDOK; every other code from ShowModal counts as IDCANCEL.
int CFindDialogBase::RunModal() {
    return platform::AskModalDialog(GetTitle().utf8_string(),
                                    [this] { return ShowModal() == wxID_OK ? IDOK : IDCANCEL; });
}

// ---- Find ----

CFindDialog::CFindDialog(wxWindow* pParent, IEditTarget& view)
    : CFindDialogBase(pParent, "Find", m_find), m_find(&view) {
    // The base was handed a reference to m_find before that member was built and merely stored it,
    // so the model is first used from here on.
    auto* pControls = new wxBoxSizer(wxVERTICAL);
    AddOptions(pControls, true);
    auto* pButtons = new wxBoxSizer(wxVERTICAL);
    m_pFindNext = AddButton(pButtons, IDC_FIND_NEXT, "&Find Next");
    AddButton(pButtons, IDC_MARK_ALL, "&Mark All");
    AddButton(pButtons, wxID_CANCEL, "Cancel");
    FinishLayout(pControls, pButtons);
    m_pFindNext->SetDefault();
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { RunOperation([this] { m_find.DoFind(); }); },
        ToControlWindowId(IDC_FIND_NEXT));
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { RunOperation([this] { m_find.OnMarkAll(); }); },
        ToControlWindowId(IDC_MARK_ALL));
    // The model sets its starting state first, then ShowModel copies it out. Both come after the
    // layout because ShowModel reaches for the finished controls.
    m_find.OnInitDialog();
    ShowModel();
}

// ---- Find in All Files ----

CFindInFilesDialog::CFindInFilesDialog(wxWindow* pParent, IEditTarget& view, IFindInFilesOutput* pOutput)
    : CFindDialogBase(pParent, "Find in All Filles", m_findInFiles),
      m_findInFiles(&view, GetCompiledSourceFiles(), pOutput) {
    // With no direction group, this dialog never writes nDirection. The list of source files was
    // fetched while the model was built, so each opening asks for it again.
    auto* pControls = new wxBoxSizer(wxVERTICAL);
    AddOptions(pControls, false);
    auto* pButtons = new wxBoxSizer(wxVERTICAL);
    m_pFindNext = AddButton(pButtons, IDC_FIND_NEXT, "&Find All");
    AddButton(pButtons, wxID_CANCEL, "Cancel");
    FinishLayout(pControls, pButtons);
    m_pFindNext->SetDefault();
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { RunOperation([this] { m_findInFiles.DoFind(); }); },
        ToControlWindowId(IDC_FIND_NEXT));
    m_findInFiles.OnInitDialog();
    ShowModel();
}

// ---- Find and Replace ----

CReplaceDialog::CReplaceDialog(wxWindow* pParent, IEditTarget& view)
    : CFindDialogBase(pParent, "Find and Replace Dialog", m_replace), m_replace(&view) {
    auto* pControls = new wxBoxSizer(wxVERTICAL);
    AddOptions(pControls, false);
    // The grid has two columns and fills row by row, so a label and then its box make the second
    // row, in line with the find text.
    m_pTextRows->Add(new wxStaticText(this, wxID_ANY, "Re&place with:"), 0, wxALIGN_CENTER_VERTICAL);
    m_pReplaceCombo = new CHistoryComboBox(this, IDC_REPLACE_TEXT, m_replace.replaceCombo);
    m_pTextRows->Add(m_pReplaceCombo, 1, wxEXPAND);
    auto* pGroup = new wxStaticBoxSizer(wxHORIZONTAL, this, "Replace in");
    m_pInSelection = new wxRadioButton(pGroup->GetStaticBox(), IDC_REPLACE_IN_SELECTION, "&Selection",
                                       wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_pInFile = new wxRadioButton(pGroup->GetStaticBox(), IDC_REPLACE_IN_FILE, "Wh&ole file");
    pGroup->Add(m_pInSelection, 0, wxALL, kGroupRoom);
    pGroup->Add(m_pInFile, 0, wxALL, kGroupRoom);
    pControls->Add(pGroup, 0, wxTOP, 8);

    auto* pButtons = new wxBoxSizer(wxVERTICAL);
    m_pFindNext = AddButton(pButtons, IDC_FIND_NEXT, "&Find Next");
    m_pReplace = AddButton(pButtons, IDC_REPLACE, "&Replace");
    m_pReplaceAll = AddButton(pButtons, IDC_REPLACE_ALL, "Replace &All");
    AddButton(pButtons, wxID_CANCEL, "Cancel");
    FinishLayout(pControls, pButtons);
    m_pFindNext->SetDefault();
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { RunOperation([this] { m_replace.DoFind(); }); },
        ToControlWindowId(IDC_FIND_NEXT));
    // IDC_REPLACE and IDC_REPLACE_ALL lie below 32767, where ToControlWindowId changes nothing, so
    // the plain ids match those AddButton gave the buttons.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { RunOperation([this] { m_replace.OnReplace(); }); },
        IDC_REPLACE);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { RunOperation([this] { m_replace.OnReplaceAll(); }); },
        IDC_REPLACE_ALL);
    m_replace.OnInitDialog();
    // The base part is complete by now, so this call reaches CReplaceDialog's own ShowModel and
    // ShowButtons, which need both replace buttons and the radio buttons.
    ShowModel();
}

// Adds the replace text and the scope to what the base reads: 0 for the selection, 1 for the whole
// file.
void CReplaceDialog::ReadControls() {
    CFindDialogBase::ReadControls();
    m_pReplaceCombo->ReadEditText();
    m_replace.nReplaceIn = m_pInSelection->GetValue() ? 0 : 1;
}

void CReplaceDialog::ShowModel() {
    CFindDialogBase::ShowModel();
    // No showing flag is needed around this: the text handler is bound to the find combo alone.
    m_pReplaceCombo->ShowModel();
    m_pInSelection->Enable(m_replace.bSelectionAllowed != 0);
    m_pInSelection->SetValue(m_replace.nReplaceIn == 0);
    m_pInFile->SetValue(m_replace.nReplaceIn != 0);
}

// Also reached from the base's text handlers, so both replace buttons follow each edit of the find
// text.
void CReplaceDialog::ShowButtons() {
    CFindDialogBase::ShowButtons();
    m_pReplace->Enable(m_replace.bReplaceEnabled);
    m_pReplaceAll->Enable(m_replace.bReplaceEnabled);
}

// ---- running them ----

void RunFindDialog(wxWindow* pParent, IEditTarget& view) {
    // The dialog lives on the stack and holds its model, so both are gone when this returns.
    CFindDialog dialog(pParent, view);
    dialog.RunModal();
}

void RunReplaceDialog(wxWindow* pParent, IEditTarget& view) {
    CReplaceDialog dialog(pParent, view);
    dialog.RunModal();
}

void RunFindInFilesDialog(wxWindow* pParent, IEditTarget& view) {
    CFindInFilesDialog dialog(pParent, view, GetFindInFilesOutput());
    dialog.RunModal();
}
