/*
 * Binds window kind numbers to the list window classes and serves the application commands that
 * act on those windows. Registration stores one factory per kind; a window is built only when its
 * factory is called, and is then handed to the pane attacher if one is set. The attacher is shared
 * by all the factories.
 */
#include "debugger/list_window_factory.h"

#include "core/settings.h"
#include "debugger/debug_access.h"

#include "debugger/call_stack_window.h"
#include "debugger/datalog_window.h"
#include "debugger/device_list_windows.h"
#include "debugger/event_variables_window.h"
#include "debugger/global_variables_window.h"
#include "debugger/hubs_window.h"
#include "debugger/system_parameters_window.h"
#include "debugger/task_status_window.h"

namespace {

std::function<void(CDebugListWnd&)> g_fnAttachPane;

// The constructor arguments are template values, so the lambda captures nothing and kinds 0 and 1
// can share one class, built with false and true.
template <typename T, auto... args> DebugWindowFactory ListWindow() {
    return [](int) {
        auto pWindow = std::make_unique<T>(args...);
        pWindow->CreateListWindow();
        // The attacher is looked up when a window is made, so it may be installed after
        // registration, but windows that already exist do not get a pane from it. It runs after
        // CreateListWindow and receives a reference; ownership goes to the caller.
        if (g_fnAttachPane)
            g_fnAttachPane(*pWindow);
        return std::unique_ptr<IDebugWindow>(std::move(pWindow));
    };
}

} // namespace

void SetListPaneAttacher(std::function<void(CDebugListWnd&)> fnAttach) {
    g_fnAttachPane = std::move(fnAttach);
}

void RegisterDebugWindowKinds() {
    RegisterDebugWindowKind(0, ListWindow<CTaskStatusWnd, false>());
    RegisterDebugWindowKind(1, ListWindow<CTaskStatusWnd, true>());
    RegisterDebugWindowKind(2, ListWindow<CGlobalVariablesWnd>());
    RegisterDebugWindowKind(4, ListWindow<CTimersWnd>());
    RegisterDebugWindowKind(6, ListWindow<CHubsWnd>());
    RegisterDebugWindowKind(7, ListWindow<CDatalogWnd>());
    RegisterDebugWindowKind(8, ListWindow<CCallStackWnd>());
    RegisterDebugWindowKind(9, ListWindow<CEventVariablesWnd>());
    RegisterDebugWindowKind(10, ListWindow<CSystemParametersWnd>());
    RegisterDebugWindowKind(17, ListWindow<CMotorsWnd>());
    RegisterDebugWindowKind(18, ListWindow<CSensorsWnd>());
}

bool RunListWindowCommand(int nId) {
    if (!GetProgramDebugWindow())
        return false;
    switch (nId) {
    case IDM_GLOBAL_SNAPSHOT:
        // Kind 2 is the global variables window registered above. If it is not open the cast gives
        // null, nothing is saved, and the command still counts as handled.
        if (auto* pWindow = dynamic_cast<CGlobalVariablesWnd*>(GetDebugWindow(2)))
            pWindow->WriteGlobalSnapshot();
        return true;
    case IDM_DATALOG_SNAPSHOT:
        SaveDatalogSnapshot();
        return true;
    case IDM_HEXADECIMAL_DISPLAY:
        ToggleHexadecimalDisplay();
        return true;
    default:
        return false;
    }
}

void GetListWindowCommandState(int nId, bool& bEnabled, bool& bChecked) {
    bEnabled = GetProgramDebugWindow() != nullptr;
    bChecked = nId == IDM_HEXADECIMAL_DISPLAY && theSettings.HexadecimalVariableDisplay != 0;
}
