#include "debugger/wx/joystick_control.h"

#include "platform/joystick.h"

#include <wx/panel.h>

CJoystickControlDlg::CJoystickControlDlg(bool bGame) : m_bGame(bGame) {}

CJoystickControlDlg::~CJoystickControlDlg() = default;

void CJoystickControlDlg::AddOwnControls(CWxCommViewWindow& view) {
    // The panel draws on a part of the window above the status lines.
    auto* pHost = new wxPanel(&view, wxID_ANY);
    m_pPanel = std::make_unique<CJoystickControlPanel>(pHost, m_bGame);
    m_pPanel->InitControls(GetDialogTemplateId());
    auto fit = [pHost, pView = &view] {
        pHost->SetMinSize(pHost->GetSize());
        pView->GetSizer()->SetSizeHints(pView);
        pView->Fit();
        pView->KeepOnScreen(); // grown after it was placed
    };
    m_pPanel->fnHostResized = fit;
    pHost->SetMinSize(pHost->GetSize());
    // At its own width: the layout of one joystick cuts the second one off.
    view.GetOwnControlsSizer()->Add(pHost, 0);
    // Nothing to use until the link is open.
    pHost->Disable();
}

void CJoystickControlDlg::DestroyDialogWindow() {
    // The panel's timer stops with it, before its controls go.
    m_pPanel.reset();
    TWxCommWindow<CNxtToolDlg>::DestroyDialogWindow();
}

void CJoystickControlDlg::AbortOperation() {
    if (m_pPanel)
        m_pPanel->Pause();
}

void CJoystickControlDlg::StepMode(int) {
    if (m_bStarted || !m_pPanel)
        return;
    m_bStarted = true;
    m_pPanel->pHostDlg->Enable();
    m_pPanel->Restart();
}

bool CJoystickControlDlg::IsMinimized() {
    return GetView() && GetView()->IsIconized();
}

void CJoystickControlDlg::Close(bool bShowErrors) {
    if (m_pPanel)
        m_pPanel->StopTimer();
    platform::ReleaseAllJoysticks();
    TWxCommWindow<CNxtToolDlg>::Close(bShowErrors); // the window is gone after this
}

void OnJoystickControl(bool bGame) {
    OpenNxtToolWindow(bGame ? 20 : 19, [bGame] { return new CJoystickControlDlg(bGame); });
}
