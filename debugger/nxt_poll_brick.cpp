/*
 * Hosts the device panel in a tool window and decides when its requests run. Buttons start a read
 * or a reset, and IdleStep then advances the pending request by one step per call. nPollMode tells
 * whether a finished read is followed by another, and tPollStart, set by the poll buttons, limits
 * how long continuous polling lasts. The panel keeps the request state itself; this class starts,
 * steps and drops it.
 */
#include "debugger/nxt_poll_brick.h"

#include "core/settings.h"
#include "link/comm_link.h"

CNxtDeviceDisplayDlg::CNxtDeviceDisplayDlg(IDebugClock& clock, std::unique_ptr<CNxtDevicePanel> pPanel)
    : m_clock(clock), m_pPanel(pPanel ? std::move(pPanel) : std::make_unique<CNxtDevicePanel>()) {
    SetDlgItemTextIfChanged(IDC_NXT_TRACE_ACTIVITY, "Trace  Activity");
    AddControl(IDC_POLL_ONCE, "Poll Once");
    AddControl(IDC_POLL_CONTINUOUS, "Poll Continuous");
    AddControl(IDC_PANEL_RESET_DEVICES, "Reset Devices");
    AddControl(IDC_PANEL_TACHO_RESET, "Tacho Reset");
    AddControl(IDC_PANEL_USER_RESET, "User Reset");
    AddControl(IDC_PANEL_LESS_MORE, "Less");
}

void CNxtDeviceDisplayDlg::OnInitDialog() {
    CNxtToolDlg::OnInitDialog();
    m_pPanel->InitControls();
}

void CNxtDeviceDisplayDlg::OnCommand(int nId) {
    switch (nId) {
    case IDC_POLL_ONCE:
        OnPollOnce();
        break;
    case IDC_POLL_CONTINUOUS:
        OnPollContinuous();
        break;
    case IDC_PANEL_RESET_DEVICES:
        OnResetButton(PANEL_RESET_DEVICES);
        break;
    case IDC_PANEL_TACHO_RESET:
        OnResetButton(PANEL_TACHO_RESET);
        break;
    case IDC_PANEL_USER_RESET:
        OnResetButton(PANEL_USER_RESET);
        break;
    case IDC_PANEL_LESS_MORE:
        m_pPanel->OnLessMore();
        ShowTraceControls();
        break;
    default:
        CNxtToolDlg::OnCommand(nId);
        break;
    }
}

void CNxtDeviceDisplayDlg::ShowTraceControls() {
    if (theSettings.UseAdvancedMenus < 3) {
        // Cleared before the last line tests it, so below menu level 3 the clear button is hidden
        // along with the trace box.
        nTraceFlag = 0;
        ShowControl(IDC_NXT_TRACE_ACTIVITY, false);
    } else {
        ShowControl(IDC_NXT_TRACE_ACTIVITY, true);
    }
    ShowControl(IDC_CLEAR_BUFFER, nTraceFlag != 0);
}

CNxtDeviceDisplayDlg::~CNxtDeviceDisplayDlg() = default;

void CNxtDeviceDisplayDlg::AbortOperation() {
    nPollMode = POLL_MODE_NONE;
    // Drops the request without a further step. The step counter may stay where it was, since
    // StartRequest sets it back to 0.
    m_pPanel->nRequest = PANEL_REQUEST_NONE;
    UpdatePollButtonText();
}

void CNxtDeviceDisplayDlg::OnLinkOpened() {
    m_pPanel->PrepareEdits();
}

void CNxtDeviceDisplayDlg::UpdatePollButtonText() {
    SetDlgItemTextIfChanged(IDC_POLL_CONTINUOUS,
                            nPollMode == POLL_MODE_CONTINUOUS ? "Stop Polling" : "Poll Continuous");
}

void CNxtDeviceDisplayDlg::OnPollOnce() {
    if (!HasControl(IDC_POLL_ONCE) || !IsControlEnabled(IDC_POLL_ONCE))
        return;
    tPollStart = m_clock.NowMsec();
    // Pressed during continuous polling, this also ends the repetition: IdleStep starts a new read
    // only in continuous mode.
    nPollMode = POLL_MODE_ONCE;
    SetMode(PANEL_READ_ALL);
    UpdatePollButtonText();
}

void CNxtDeviceDisplayDlg::OnPollContinuous() {
    if (!HasControl(IDC_POLL_CONTINUOUS) || !IsControlEnabled(IDC_POLL_CONTINUOUS))
        return;
    tPollStart = m_clock.NowMsec();
    // The saved choice is the opposite of what the button just did, as the window has always
    // stored it.
    if (nPollMode == POLL_MODE_CONTINUOUS) {
        nPollMode = POLL_MODE_NONE;
        SetMode(PANEL_REQUEST_NONE);
        theSettings.AutostartContinuousPolling = 1;
    } else {
        nPollMode = POLL_MODE_CONTINUOUS;
        SetMode(PANEL_READ_ALL);
        theSettings.AutostartContinuousPolling = 0;
    }
    SerializeAutostartContinuousPolling(PROFILE_SAVE);
    UpdatePollButtonText();
}

bool CNxtDeviceDisplayDlg::IdleStep(int /*nIdleCount*/) {
    if (!g_pCurrentLink)
        return true;
    // While minimized the request stays pending and goes on from the same step once the window is
    // restored.
    if (IsMinimized())
        return false;
    if (OpenStep(false) && !bCancelled) {
        const int64_t nDuration = theSettings.PollingDuration;
        // The duration is in minutes, and 1 or less means no limit: 5 allows 5 * 60000 = 300000
        // ms. Running out only stops further reads; one already under way still steps to its end.
        if (nDuration > 1 && m_clock.NowMsec() - tPollStart > nDuration * 60000) {
            nPollMode = POLL_MODE_NONE;
            UpdatePollButtonText();
        }
        int r = m_pPanel->ContinueRequest(STEP_EVENT_IDLE);
        // The step that finishes a read returns PANEL_STEP_READ_DONE, so the next read starts one
        // idle call later, when nothing is pending. A reset that ends here returns
        // PANEL_STEP_NO_REQUEST, and polling resumes at once.
        if (r == PANEL_STEP_NO_REQUEST && nPollMode == POLL_MODE_CONTINUOUS)
            SetMode(PANEL_READ_ALL);
    }
    return true;
}
