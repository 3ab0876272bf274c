/*
 * Puts the window that polls an NXT brick on screen: the poll buttons, a trace box and a clear
 * button sit above the device panel's controls in one dialog. OnPollBrick brings an open window of
 * this kind forward or makes a new one with the clock set through SetPollBrickClock.
 * AddOwnControls builds the controls and shows the panel's state in them, and DestroyDialogWindow
 * detaches them before the dialog goes.
 */
#include "debugger/windows/wx/nxt_poll_brick_view.h"

#include "core/platform_model.h"
#include "core/settings.h"
#include "platform/nxt/nxt_transport.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/utils.h>

namespace {

IDebugClock* g_pPollBrickClock = nullptr;

} // namespace

void CMirroredDevicePanel::RefuseTypedValue() {
    CNxtDevicePanel::RefuseTypedValue();
    wxBell();
}

CWxNxtPollBrickWindow::CWxNxtPollBrickWindow(IDebugClock& clock)
    : TWxCommWindow<CNxtDeviceDisplayDlg>(clock, std::make_unique<CMirroredDevicePanel>()) {}

void CWxNxtPollBrickWindow::AddOwnControls(CWxCommViewWindow& view) {
    wxSizer* pSizer = view.GetOwnControlsSizer();
    auto* pPoll = new wxBoxSizer(wxHORIZONTAL);
    for (int nId : {IDC_POLL_ONCE, IDC_POLL_CONTINUOUS}) {
        auto* pButton = new wxButton(&view, nId, wxString::FromUTF8(GetControlText(nId)));
        view.RegisterControl(nId, pButton);
        pPoll->Add(pButton, 0, wxRIGHT | wxBOTTOM, 4);
    }
    auto* pTrace = new wxCheckBox(&view, IDC_NXT_TRACE_ACTIVITY,
                                  wxString::FromUTF8(GetControlText(IDC_NXT_TRACE_ACTIVITY)));
    pTrace->SetValue(nTraceFlag != 0);
    pTrace->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event) {
        OnTraceActivity(event.IsChecked());
        // The flag is read after OnTraceActivity has run, so the Clear Buffer button follows the
        // flag as that call left it, not the state of the box.
        ShowControl(IDC_CLEAR_BUFFER, nTraceFlag != 0);
    });
    view.RegisterControl(IDC_NXT_TRACE_ACTIVITY, pTrace);
    pPoll->Add(pTrace, 0, wxLEFT | wxRIGHT | wxALIGN_CENTER_VERTICAL, 8);
    auto* pClear = new wxButton(&view, IDC_CLEAR_BUFFER, "Clear Buffer");
    view.RegisterControl(IDC_CLEAR_BUFFER, pClear);
    pPoll->Add(pClear, 0, wxRIGHT | wxBOTTOM, 4);
    pSizer->Add(pPoll, 0, wxEXPAND);

    CMirroredDevicePanel& panel = MirroredPanel();
    // The reset buttons start their request; the idle step runs it on.
    panel.controls.Create(
        &view, pSizer, [this](int nRequest) { OnResetButton(nRequest); }, [this] { ShowTraceControls(); });
    panel.controls.Mirror();
    panel.controls.ApplyLayout();
}

void CWxNxtPollBrickWindow::DestroyDialogWindow() {
    // Detached while the dialog still stands, because the base call takes it down.
    MirroredPanel().controls.Detach();
    TWxCommWindow<CNxtDeviceDisplayDlg>::DestroyDialogWindow();
}

void SetPollBrickClock(IDebugClock* pClock) {
    // Only the pointer is kept, so the clock must outlive its use here; a window already open
    // stays on the clock it was made with.
    g_pPollBrickClock = pClock;
}

void OnPollBrick() {
    // A robot window of another kind is not brought forward: it goes on to CloseCommWindow, and a
    // refusal there ends the command before the library is loaded.
    if (CCommWindowDlg* pActive = GetActiveCommWindowDlg();
        pActive && pActive->GetWindowKind() == kNxtPollBrickWindowKind) {
        pActive->RestoreForeground();
        return;
    }
    if (!CloseCommWindow(false) || !platform::nxt::LoadKestrafonLibrary())
        return;
    const int nPlatform = GetPlatformType();
    if (nPlatform != PLATFORM_NXT && nPlatform != PLATFORM_TETRIX)
        return;
    auto* pWindow = new CWxNxtPollBrickWindow(g_pPollBrickClock ? *g_pPollBrickClock : SystemDebugClock());
    pWindow->OpenOrClose();
}
