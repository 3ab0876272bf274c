// The commands that open the transfer windows: compile and download, program upload, firmware
// download, ROM upload. Each asks the one-window gate first, makes the window the active robot
// window and shows it; from there the idle processing connects and the worker transfers.
#include "robot_tools/transfer_commands.h"
#include "core/file_locations.h"
#include "core/message_box.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "core/view_services.h"
#include "robot_tools/transfer_windows.h"

#include <mutex>

namespace {

// Guards both factories. It is held only while one is copied or replaced, not while one runs, so a
// factory may itself call the setters without deadlocking on this non-recursive mutex.
std::mutex g_factoryMutex;
TransferWindowFactory g_fnFactory;
TransferWindowFactory g_fnScreenFactory;

// The screen factory gets the first try; when it is unset or returns null for this kind, the
// window is made by the plain construction below.
CDownloadStatusDlg* MakeDefaultWindow(int nKind) {
    TransferWindowFactory fnScreen;
    {
        std::lock_guard<std::mutex> guard(g_factoryMutex);
        fnScreen = g_fnScreenFactory;
    }
    if (fnScreen)
        if (CDownloadStatusDlg* pWindow = fnScreen(nKind))
            return pWindow;
    return MakeTransferWindowOfKind(nKind,
                                    []<class TWindow>() -> CDownloadStatusDlg* { return new TWindow(); });
}

// Made, active, shown; closed again when it cannot be shown.
bool OpenTransferWindow(int nKind, const std::string& strPath) {
    CDownloadStatusDlg* pWindow = MakeTransferWindow(nKind);
    if (!pWindow)
        return false;
    ::SetActiveCommWindow(pWindow);
    // The path has to be in place before OpenOrClose, because the worker thread starts as soon as
    // the link opens.
    pWindow->strFilePath = strPath;
    return pWindow->OpenOrClose();
}

} // namespace

TransferWindowFactory SetTransferWindowFactory(TransferWindowFactory fnFactory) {
    std::lock_guard<std::mutex> guard(g_factoryMutex);
    // The old factory is handed back so that a caller can restore it later.
    TransferWindowFactory fnOld = std::move(g_fnFactory);
    g_fnFactory = std::move(fnFactory);
    return fnOld;
}

void SetTransferWindowScreenFactory(TransferWindowFactory fnFactory) {
    std::lock_guard<std::mutex> guard(g_factoryMutex);
    g_fnScreenFactory = std::move(fnFactory);
}

CDownloadStatusDlg* MakeTransferWindow(int nKind) {
    TransferWindowFactory fnFactory;
    {
        std::lock_guard<std::mutex> guard(g_factoryMutex);
        fnFactory = g_fnFactory;
    }
    // An installed factory has the last word: if it returns null, the default is not tried and
    // OpenTransferWindow reports false.
    return fnFactory ? fnFactory(nKind) : MakeDefaultWindow(nKind);
}

bool CreateProgramDownloadWindow() {
    // The gate is not asked here; RunCompileAndDownload passes it before compiling.
    return OpenTransferWindow(GetPlatformType() == PLATFORM_RCX ? 8 : 7, std::string());
}

bool RunCompileAndDownload(bool bHaveDocument, const std::function<bool()>& fnCompile) {
    // Asked first, so a refusal ends the command with neither the message nor a compile.
    if (!CloseCommWindow(false))
        return false;
    if (!bHaveDocument) {
        VeltraMessageBox("No program to compile and download", MB_OK);
        return false;
    }
    // A failed compile opens no window. fnCompile must hold a callable, since an empty
    // std::function throws when called.
    return fnCompile() && CreateProgramDownloadWindow();
}

bool OpenProgramUploadWindow() {
    if (!CloseCommWindow(false))
        return false;
    return OpenTransferWindow(9, std::string());
}

bool OpenRcxFirmwareDownloadWindow(const std::string& strPath) {
    if (!CloseCommWindow(false))
        return false;
    // Both settings must agree: with UseAdvancedMenus at 1 the log stays as it is, even when
    // AutoDisplayMessageLog is set.
    if (ReadSetting(&CVeltraSettingsData::AutoDisplayMessageLog) &&
        ReadSetting(&CVeltraSettingsData::UseAdvancedMenus) >= 2)
        ShellServices().ShowMessageLog();
    if (GetPlatformType() != PLATFORM_RCX)
        return false;
    return OpenTransferWindow(4, strPath);
}

bool OpenRcxRomUploadWindow(const std::string& strPath) {
    if (!CloseCommWindow(false))
        return false;
    return OpenTransferWindow(3, strPath);
}

bool OnUploadRcxRom() {
    std::string strPath;
    // The file is chosen before the gate is asked, so backing out here leaves an open robot window
    // alone.
    if (!BrowseFileLocation(strPath, FLOC_ROMFileName, 0, false, true))
        return false;
    return OpenRcxRomUploadWindow(strPath);
}
