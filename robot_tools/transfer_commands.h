// The commands that open the transfer windows. The shell's menus call them: compile and download
// (32841, 32842, 32843), program upload (32848), the firmware download with its chosen file, the
// ROM upload (32849) and the firmware file conversion (32840).
#pragma once
#include <functional>
#include <string>

class CDownloadStatusDlg;

// The program download window of the platform, made the active robot window and shown; false when
// it could not be shown (it is closed again).
bool CreateProgramDownloadWindow();
// Compile and download: the one-window gate, "No program to compile and download" without a
// program, then fnCompile (the document's compile; true when code was generated) and the download
// window after a successful compile.
bool RunCompileAndDownload(bool bHaveDocument, const std::function<bool()>& fnCompile);
// Command 32848.
bool OpenProgramUploadWindow();
// The firmware download window for the file (RCX only).
bool OpenRcxFirmwareDownloadWindow(const std::string& strPath);
// The ROM upload window writing the file; OnUploadRcxRom asks for the file first (32849).
bool OpenRcxRomUploadWindow(const std::string& strPath);
bool OnUploadRcxRom();
// Command 32840: an S-record firmware file converted to download form, without a robot.
void ConvertFirmwareFile();

// The transfer windows are made through this (tests put their own windows in); null: the
// platform's windows, on screen when the application runs.
using TransferWindowFactory = std::function<CDownloadStatusDlg*(int nKind)>;
TransferWindowFactory SetTransferWindowFactory(TransferWindowFactory fnFactory);
// The platform's windows on screen: the window layer installs their maker
// (wx/transfer_window_view.h); without one, or when it makes none, the windows run headless.
void SetTransferWindowScreenFactory(TransferWindowFactory fnFactory);
CDownloadStatusDlg* MakeTransferWindow(int nKind);
