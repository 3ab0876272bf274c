#include "debugger/wx/program_debug_pane.h"

#include "robot_tools/wx/comm_window_view.h"

#include <algorithm>
#include <iterator>
#include <wx/accel.h>
#include <wx/app.h>
#include <wx/aui/aui.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

CWxProgramDebugPaneWindow::CWxProgramDebugPaneWindow(wxWindow* pParent, CProgramDebugDlg& model)
    : wxPanel(pParent, wxID_ANY), m_pModel(&model) {
    auto* pSizer = new wxBoxSizer(wxVERTICAL);
    auto button = [&](int nId) {
        auto* p = new wxButton(this, nId, wxString::FromUTF8(model.GetControlText(nId)));
        m_controls[nId] = p;
        return p;
    };
    auto* pRun = new wxGridSizer(2, 4, 4);
    const int anRunButtons[] = {IDC_DEBUG_START,    IDC_DEBUG_SUSPEND,   IDC_DEBUG_STEP, IDC_DEBUG_STEP_OVER,
                                IDC_DEBUG_STEP_OUT, IDC_DEBUG_CLEAR_ALL, IDC_CLEAR_LOG};
    for (int nId : anRunButtons)
        if (model.HasControl(nId))
            pRun->Add(button(nId), 0, wxEXPAND);
    pSizer->Add(pRun, 0, wxEXPAND | wxALL, 6);

    auto* pStatusBox = new wxStaticBoxSizer(wxVERTICAL, this, "Debug Status");
    m_pDebugState = new wxStaticText(pStatusBox->GetStaticBox(), wxID_ANY, wxEmptyString);
    // Wide enough for the longest debug state and a usual task row in the desktop's font; a longer
    // row (a long task name, a wait text) wraps rather than running past the edge.
    int nWidest = 0;
    for (int nState = 0; nState <= 10; ++nState)
        nWidest = std::max(nWidest, m_pDebugState->GetTextExtent(GetDebugModeName(nState)).GetWidth());
    m_pDebugState->SetMinSize(wxSize(nWidest, -1));
    m_pTasks = new wxTextCtrl(pStatusBox->GetStaticBox(), wxID_ANY, wxEmptyString, wxDefaultPosition,
                              wxDefaultSize, wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP);
    const int nRow = m_pTasks->GetTextExtent("main  BrkPtSuspend  Task: main+0x0004").GetWidth();
    // The row, the box's frame and padding, and room for its scroll bar.
    m_pTasks->SetMinSize(wxSize(std::max(240, nRow + 40), TextLinesHeight(*m_pTasks, 5)));
    pStatusBox->Add(m_pDebugState, 0, wxEXPAND | wxALL, 4);
    pStatusBox->Add(m_pTasks, 1, wxEXPAND | wxALL, 4);
    pSizer->Add(pStatusBox, 1, wxEXPAND | wxLEFT | wxRIGHT, 6);

    auto* pRefreshBox = new wxStaticBoxSizer(wxHORIZONTAL, this, "Refresh Rate");
    pRefreshBox->Add(button(IDC_DEBUG_ONCE), 1, wxALL, 2);
    pRefreshBox->Add(button(IDC_DEBUG_CONTINUOUS), 1, wxALL, 2);
    auto* pRate = new wxStaticText(this, IDC_LINK_DESCRIPTION, wxEmptyString);
    m_controls[IDC_LINK_DESCRIPTION] = pRate;
    pRefreshBox->Add(pRate, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    pSizer->Add(pRefreshBox, 0, wxEXPAND | wxALL, 6);

    auto* pStatus = new wxTextCtrl(this, IDC_STATUS_LINES, wxEmptyString, wxDefaultPosition, wxSize(240, 60),
                                   wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
    m_controls[IDC_STATUS_LINES] = pStatus;
    pSizer->Add(pStatus, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
    // Takes Enter so that it never reaches a button that starts or stops the program.
    auto* pAbsorb = new wxButton(this, IDC_ABSORB_RETURN, "Absorb Return");
    pAbsorb->Hide();
    SetSizer(pSizer);
    Bind(wxEVT_BUTTON, &CWxProgramDebugPaneWindow::OnButton, this);
    // The window's own keys, translated before the frame's while it has the focus; each presses
    // its button (which acts only while it is there and enabled). Escape cancels, as in any robot
    // window: the window closes as from its close box.
    wxAcceleratorEntry keys[] = {
        {wxACCEL_NORMAL, WXK_F5, IDC_DEBUG_START},     {wxACCEL_NORMAL, WXK_F10, IDC_DEBUG_STEP},
        {wxACCEL_NORMAL, WXK_F11, IDC_DEBUG_SUSPEND},  {wxACCEL_NORMAL, WXK_F12, IDC_DEBUG_ONCE},
        {wxACCEL_CTRL, WXK_F12, IDC_DEBUG_CONTINUOUS}, {wxACCEL_NORMAL, WXK_ESCAPE, wxID_CANCEL},
    };
    SetAcceleratorTable(wxAcceleratorTable(int(std::size(keys)), keys));
    for (const wxAcceleratorEntry& key : keys)
        Bind(wxEVT_MENU, &CWxProgramDebugPaneWindow::OnKey, this, key.GetCommand());
}

void CWxProgramDebugPaneWindow::OnKey(wxCommandEvent& event) {
    if (!m_pModel)
        return;
    if (event.GetId() == wxID_CANCEL)
        m_pModel->OnCancel();
    else
        m_pModel->OnButton(event.GetId());
}

void CWxProgramDebugPaneWindow::SyncControl(int nId) {
    SyncMirroredControl(m_pModel, m_controls, nId, *this);
}

void CWxProgramDebugPaneWindow::SyncAll() {
    for (const auto& control : m_controls)
        SyncControl(control.first);
    ShowTaskRows();
}

void CWxProgramDebugPaneWindow::ShowTaskRows() {
    if (!m_pModel)
        return;
    const CTaskStatusRows& rows = m_pModel->taskRows;
    m_pDebugState->SetLabel(wxString::FromUTF8(rows.strDebugState));
    wxString strText;
    for (const CTaskStatusRow& row : rows.aTasks)
        if (!row.strName.empty())
            strText += wxString::FromUTF8(row.strName + "  " + row.strState + "  " + row.strPc) + "\n";
    m_pTasks->ChangeValue(strText);
    Layout();
}

void CWxProgramDebugPaneWindow::OnButton(wxCommandEvent& event) {
    if (m_pModel)
        m_pModel->OnButton(event.GetId());
}

// ---- the model on screen ----------------------------------------------------------------------------

namespace {

wxAuiManager* FrameManager(wxWindow*& pFrame) {
    pFrame = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    return pFrame ? wxAuiManager::GetManager(pFrame) : nullptr;
}

} // namespace

bool CProgramDebugWindow::CreateDialogWindow() {
    wxWindow* pFrame = nullptr;
    wxAuiManager* pManager = FrameManager(pFrame);
    if (!pManager)
        return false;
    m_pPane = new CWxProgramDebugPaneWindow(pFrame, *this);
    // Floated, the pane keeps the room its docked place gives it (its caption above): at its
    // smallest size the task rows would have none.
    const wxSize best(std::max(280, m_pPane->GetBestSize().GetWidth()),
                      std::max(420, m_pPane->GetBestSize().GetHeight()));
    pManager->AddPane(m_pPane, wxAuiPaneInfo()
                                   .Name(kPaneName)
                                   .Caption("Program Debug")
                                   .Right()
                                   .Layer(1)
                                   .BestSize(std::max(280, m_pPane->GetBestSize().GetWidth()), 420)
                                   .FloatingSize(best.GetWidth(), best.GetHeight() + 24)
                                   .MinSize(std::max(220, m_pPane->GetBestSize().GetWidth()), 300)
                                   .CloseButton(true)
                                   .Show());
    pManager->Bind(wxEVT_AUI_PANE_CLOSE, &CProgramDebugWindow::OnPaneClose, this);
    pManager->Update();
    m_pPane->SyncAll();
    return true;
}

// The pane's close box closes the window as its own close does: the docking layout saved, the
// normal context back, the link released; the pane goes with the window, not hidden on its own.
void CProgramDebugWindow::OnPaneClose(wxAuiManagerEvent& event) {
    if (!m_pPane || !event.GetPane() || event.GetPane()->window != m_pPane) {
        event.Skip();
        return;
    }
    event.Veto();
    // After the docking manager's click: the pane may not go inside its own handler.
    m_pPane->CallAfter([pPane = m_pPane] { pPane->CloseModel(); });
}

void CProgramDebugWindow::DestroyDialogWindow() {
    CProgramDebugDlg::DestroyDialogWindow();
    if (!m_pPane)
        return;
    m_pPane->Detach();
    wxWindow* pFrame = nullptr;
    if (wxAuiManager* pManager = FrameManager(pFrame)) {
        pManager->Unbind(wxEVT_AUI_PANE_CLOSE, &CProgramDebugWindow::OnPaneClose, this);
        pManager->DetachPane(m_pPane);
        pManager->Update();
    }
    m_pPane->Destroy();
    m_pPane = nullptr;
}

// The pane is minimised with the frame it is in (the main frame, or its floating frame).
bool CProgramDebugWindow::IsWindowMinimised() {
    auto* pTop = m_pPane ? dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(m_pPane)) : nullptr;
    return pTop && pTop->IsIconized();
}

void CProgramDebugWindow::ShowAndFocusWindow() {
    if (!m_pPane)
        return;
    wxWindow* pFrame = nullptr;
    if (wxAuiManager* pManager = FrameManager(pFrame); pManager && !pManager->GetPane(m_pPane).IsShown()) {
        pManager->GetPane(m_pPane).Show();
        pManager->Update();
    }
    if (auto* pTop = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(m_pPane))) {
        if (pTop->IsIconized())
            pTop->Iconize(false);
        pTop->Raise();
    }
    m_pPane->SetFocus();
}

bool CProgramDebugWindow::IsWindowShown() {
    return m_pPane && m_pPane->IsShownOnScreen();
}

void CProgramDebugWindow::OnControlChanged(int nId) {
    SyncControlFromAnyThread(m_pPane, nId);
}

void CProgramDebugWindow::OnMessagePosted() {
    if (m_pPane)
        m_pPane->CallAfter([this] { DispatchPostedMessages(); });
}

void CProgramDebugWindow::OnTaskRowsChanged() {
    if (m_pPane)
        m_pPane->ShowTaskRows();
}
