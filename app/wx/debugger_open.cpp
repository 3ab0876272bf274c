/*
 * Decides whether the debugger may open, then opens it. The menu command brings an already open
 * debugger forward, or else has the open communication window closed, and only then reaches the
 * download check that ends in a new debugger window.
 */
#include "app/wx/debugger_open.h"

#include "app/wx/veltra_app.h"
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/source_file_list.h"
#include "core/message_box.h"
#include "core/settings.h"
#include "debugger/wx/program_debug_pane.h"
#include "robot_tools/comm_window.h"

void OpenDebugger() {
    // A debugger over a program the robot does not hold would show the wrong lines.
    const bool bDownloaded = theApp && theApp->m_bProgramDownloaded;
    // A compile of one source line or none, or a main file that is not C source, passes without a
    // question.
    if (!bDownloaded && TheCompilation().sourceFiles.CountSourceLines() > 1 && MainFileIsCSource()) {
        if (theSettings.UseAdvancedMenus == 0) {
            VeltraMessageBox("Debugger cannot be opened until compiled source is downloaded to Robot",
                             MB_OK | MB_ICONERROR);
            return;
        }
        VeltraMessageBox("Last compilation has not been downloaded to Robot", MB_OK);
    }
    auto* pWindow = new CProgramDebugWindow();
    pWindow->OpenOrClose();
}

void OnOpenDebugger() {
    if (auto* pOpen = dynamic_cast<CProgramDebugDlg*>(GetActiveCommWindowDlg())) {
        pOpen->RestoreForeground();
        pOpen->ShowAndFocusWindow();
        if (theApp)
            theApp->RefreshDynamicMenus(true);
        return;
    }
    // A refused close ends the command here, before the download check.
    if (!CloseCommWindow(false))
        return;
    OpenDebugger();
}
