/*
 * Registers a factory that turns a window kind into a new on-screen window around the matching
 * model, or gives null when no wx application is running.
 */
#include "robot_tools/wx/transfer_window_view.h"

#include "robot_tools/transfer_commands.h"
#include "robot_tools/transfer_windows.h"
#include "robot_tools/wx/comm_window_view.h"

#include <wx/app.h>

void InstallTransferWindowViews() {
    SetTransferWindowScreenFactory([](int nKind) -> CDownloadStatusDlg* {
        if (!wxTheApp) // a run without a window system keeps the windows headless
            return nullptr;
        return MakeTransferWindowOfKind(
            nKind, []<class TWindow>() -> CDownloadStatusDlg* { return new TWxCommWindow<TWindow>(); });
    });
}
