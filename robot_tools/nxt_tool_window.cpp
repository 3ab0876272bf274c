/*
 * Opens an NXT tool window in place of the robot window that is open, and drives its long-running
 * mode from idle calls. The trace flag depends on the menu level, which is tested in the
 * constructor, when the window is created and when the box is clicked; a click also passes the new
 * level to the transport. An idle call reaches the derived window's StepMode once there is a link,
 * the window is not minimised and the open step has succeeded.
 */
#include "robot_tools/nxt_tool_window.h"

#include "core/settings.h"
#include "core/view_services.h"
#include "link/comm_link.h"
#include "platform/nxt/nxt_transport.h"

platform::nxt::CKestrafon* GetCurrentNxtTransport() {
    return g_pCurrentLink ? g_pCurrentLink->GetNxtTransport() : nullptr;
}

void OpenNxtToolWindow(int nKind, const std::function<CCommWindowDlg*()>& fnMake) {
    if (CCommWindowDlg* pOpen = GetActiveCommWindowDlg(); pOpen && pOpen->GetWindowKind() == nKind) {
        pOpen->RestoreForeground();
        return;
    }
    if (!CloseCommWindow(false))
        return;
    if (!platform::nxt::LoadKestrafonLibrary())
        return;
    CCommWindowDlg* pWindow = fnMake();
    pWindow->OpenOrClose(&CCommWindowDlg::CreateCommWindow);
}

CNxtToolDlg::CNxtToolDlg() {
    // One rule for every NXT tool window: the trace box counts from menu level 2.
    if (theSettings.AutoDisplayMessageLog && theSettings.UseAdvancedMenus >= 2) {
        nTraceFlag = 1;
        ShellServices().ShowMessageLog();
    }
    AddControl(IDC_NXT_TRACE_ACTIVITY, "Trace all Activity");
    AddControl(IDC_CLEAR_BUFFER, "Clear Buffer");
}

void CNxtToolDlg::OnInitDialog() {
    bool bAdvanced = theSettings.UseAdvancedMenus >= 2;
    // Below menu level 2 the box is hidden, so its flag is cleared too and cannot stay on unseen.
    if (!bAdvanced)
        nTraceFlag = 0;
    ShowControl(IDC_NXT_TRACE_ACTIVITY, bAdvanced);
    ShowControl(IDC_CLEAR_BUFFER, bAdvanced);
}

void CNxtToolDlg::OnClearBuffer() {
    SetStatusText(std::string());
    PostStatisticsRefresh();
}

void CNxtToolDlg::OnTraceActivity(bool bChecked) {
    nTraceFlag = theSettings.UseAdvancedMenus >= 2 && bChecked ? 1 : 0;
    // Switching the box off falls back to the tower trace setting, not to silence.
    if (platform::nxt::CKestrafon* pTransport = GetCurrentNxtTransport())
        pTransport->setTraceLevel(nTraceFlag ? 2 : theSettings.bTraceTowerMessages);
}

bool CNxtToolDlg::IdleStep(int) {
    if (!g_pCurrentLink)
        return true;
    if (IsMinimized())
        return false;
    if (!OpenStep(false))
        return true;
    // A cancel may arrive during the open step; the mode then gets no further step.
    if (IsCancelled())
        return true;
    StepMode(STEP_EVENT_IDLE);
    return true;
}
