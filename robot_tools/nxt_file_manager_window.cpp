/*
 * Joins the file manager logic to its robot window. Status texts go to the status line and the
 * message log, a usable connect step starts the first listing, and the menu command opens the
 * window.
 */
#include "robot_tools/nxt_file_manager_window.h"

#include "core/info_output.h"
#include "link/comm_link.h"
#include "platform/nxt/nxt_transport.h"

namespace {
std::function<CNxtFileManagerDlg*()> g_fnFileManagerFactory;
} // namespace

CNxtFileManagerDlg::CNxtFileManagerDlg() : manager([] { return GetCurrentNxtTransport(); }) {
    manager.fnStatus = [this](const std::string& strText) {
        SetStatusText(strText);
        LogMessageChars(strText.c_str(), 20);
    };
}

CNxtFileManagerDlg::~CNxtFileManagerDlg() = default;

bool CNxtFileManagerDlg::OpenStep(bool bFirstTry) {
    const bool bUsable = CCommWindowDlg::OpenStep(bFirstTry);
    if (bUsable && !manager.bListedOnce) {
        manager.OnConnected();
        // Called after OnConnected, so the dialog redraws from what that call left.
        if (fnListChanged)
            fnListChanged();
    }
    return bUsable;
}

void SetNxtFileManagerFactory(std::function<CNxtFileManagerDlg*()> fnFactory) {
    g_fnFileManagerFactory = std::move(fnFactory);
}

void OnNxtFileManagement() {
    OpenNxtToolWindow(16, [] {
        // Without a factory, or when it returns null, the plain window is made.
        CNxtFileManagerDlg* pWindow = g_fnFileManagerFactory ? g_fnFileManagerFactory() : nullptr;
        return pWindow ? pWindow : new CNxtFileManagerDlg();
    });
}
