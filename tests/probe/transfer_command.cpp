// veltra-probe download FILE --platform RCX|NXT|TETRIX (--port PATH | --transport sim|usb|bluetooth)
//                            [--program-folder DIR]
// veltra-probe firmware FILE --platform RCX --port PATH [--program-folder DIR]
// veltra-probe rom-upload OUT --port PATH [--program-folder DIR]
// Runs a transfer as the application does, without a screen: the compile (for download), the
// transfer window with its connect from idle passes, the worker, and the close on the transfer-done
// message. Prints the window's status lines ("status: "), its message boxes ("message: ", answered
// with their default button) and the result ("result: done" or "result: failed"). Exit 0 only when
// the transfer reached its end (for a download: the robot holds the program), 1 when it did not,
// 2 for bad arguments or a file that cannot be read.
#include "compiler/driver/compile_driver.h"
#include "compiler/frontend/source_file_list.h"
#include "core/info_output.h"
#include "core/link_services.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "core/text_document.h"
#include "core/view_services.h"
#include "link/comm_link.h"
#include "link/usb_tower_link.h"
#include "platform/modal.h"
#include "platform/nxt/nxt_bluetooth.h"
#include "platform/nxt/nxt_transport.h"
#include "platform/nxt/nxt_usb.h"
#include "probe_settings.h"
#include "probe_shells.h"
#include "robot_tools/transfer_commands.h"
#include "robot_tools/transfer_windows.h"
#include "sim/nxt_brick.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: veltra-probe download FILE --platform RCX|NXT|TETRIX (--port PATH | --transport "
                 "sim|usb|bluetooth) [--program-folder DIR]\n"
                 "       veltra-probe firmware FILE --platform RCX --port PATH [--program-folder DIR]\n"
                 "       veltra-probe rom-upload OUT --port PATH [--program-folder DIR]\n");
    return 2;
}

// A transfer window of the platform's kind that prints its status lines.
template <class TWindow> class TPrintingWindow : public TWindow {
  protected:
    void OnControlChanged(int nId) override {
        if (nId == IDC_TRANSFER_STATUS)
            Print(this->GetControlText(nId));
    }
    void OnStatusHistoryChanged() override {
        TWindow::OnStatusHistoryChanged();
        std::vector<std::string> history = this->GetStatusHistory();
        if (!history.empty())
            Print(history.back());
    }

  private:
    void Print(const std::string& strText) {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (strText.empty() || strText == m_strLast)
            return;
        m_strLast = strText;
        std::printf("status: %s\n", strText.c_str());
        std::fflush(stdout);
    }
    std::mutex m_mutex;
    std::string m_strLast;
};

CDownloadStatusDlg* MakePrintingWindow(int nKind) {
    switch (nKind) {
    case 3:
        return new TPrintingWindow<CRcxRomUploadDlg>;
    case 4:
        return new TPrintingWindow<CRcxFirmwareDownloadDlg>;
    case 7:
        return new TPrintingWindow<CNxtProgramDownloadDlg>;
    case 8:
        return new TPrintingWindow<CRcxProgramDownloadDlg>;
    default:
        return nullptr;
    }
}

// Idle passes and posted messages, as the application's idle processing runs them, until the
// transfer-done message closes the window or the window closes itself.
bool RunTransfer(CProbeShell& shell, const std::function<bool()>& fnOpen, bool& bSucceeded) {
    bSucceeded = false;
    if (!fnOpen())
        return false;
    CDownloadStatusDlg* pWindow = dynamic_cast<CDownloadStatusDlg*>(GetActiveCommWindowDlg());
    for (int nPass = 0; pWindow && GetActiveCommWindowDlg() == pWindow; ++nPass) {
        if (shell.bTransferDone) {
            bSucceeded = pWindow->bTransferSucceeded;
            CloseActiveCommWindow();
            break;
        }
        RunCommWindowIdle(2 + nPass);
        if (GetActiveCommWindowDlg() == pWindow)
            pWindow->DispatchPostedMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1)); // leave the link to the worker
    }
    return true;
}

struct Options {
    std::string strFile, strPlatform = "RCX", strPort, strTransport, strFolder;
};

bool ParseOptions(const std::vector<std::string>& args, Options& options) {
    for (size_t i = 0; i < args.size(); ++i) {
        bool bHasValue = i + 1 < args.size();
        if (args[i] == "--platform" && bHasValue)
            options.strPlatform = args[++i];
        else if (args[i] == "--port" && bHasValue)
            options.strPort = args[++i];
        else if (args[i] == "--transport" && bHasValue)
            options.strTransport = args[++i];
        else if (args[i] == "--program-folder" && bHasValue)
            options.strFolder = args[++i];
        else if (args[i].rfind("--", 0) != 0 && options.strFile.empty())
            options.strFile = args[i];
        else
            return false;
    }
    return !options.strFile.empty();
}

// The settings, the log, the boxes and the robot of one run; undone when it goes.
class CTransferRun {
  public:
    CTransferRun(const Options& options, int nPlatform) {
        LoadProbeSettings(options.strFolder, nPlatform);
        theSettings.FirstCommunication = 0;
        if (theSettings.bTraceTowerMessages < 1)
            theSettings.bTraceTowerMessages = 1; // the failure texts are log lines
        theSettings.RCXCommPort = options.strPort;
        SetShellServices(&shell);
        SetUserInterfaceThread();
        RegisterUsbTowerLink();
        m_pPreviousHook = platform::SetModalHook(&hook);
        SetTransferWindowFactory(MakePrintingWindow);
        if (options.strTransport == "sim") {
            m_pWorld = std::make_unique<sim::CSimNxtWorld>();
            m_pWorld->AddBrick("Brick1", "001653A1B2C3")->bInBluetoothReach = false;
        } else if (options.strTransport == "usb") {
            platform::nxt::SetNxtBuses({platform::nxt::MakeUsbNxtBus()});
        } else if (options.strTransport == "bluetooth") {
            platform::nxt::SetNxtBuses({platform::nxt::MakeBluetoothNxtBus()});
        }
        bool bBluetooth = options.strTransport == "bluetooth";
        theSettings.CheckAnyUSBConnection = bBluetooth ? 0 : 1;
        theSettings.UseLastSelectedNxt = 2;
        theSettings.NxtLinkSelection = bBluetooth ? 1 : 0;
    }
    ~CTransferRun() {
        CloseCommWindow(true);
        SetTransferWindowFactory(nullptr);
        platform::SetModalHook(m_pPreviousHook);
        SetShellServices(nullptr);
        m_pWorld.reset();
        platform::nxt::SetNxtBuses({});
    }
    int Finish(bool bSucceeded) {
        std::printf("result: %s\n", bSucceeded ? "done" : "failed");
        return bSucceeded ? 0 : 1;
    }

    CProbeShell shell;
    CPrintingModalHook hook;

  private:
    platform::IModalHook* m_pPreviousHook = nullptr;
    std::unique_ptr<sim::CSimNxtWorld> m_pWorld;
};

bool ValidLinkOptions(const Options& options, int nPlatform) {
    if (nPlatform == PLATFORM_RCX)
        return !options.strPort.empty();
    return options.strTransport == "sim" || options.strTransport == "usb" ||
           options.strTransport == "bluetooth";
}

} // namespace

int RunDownloadCommand(const std::vector<std::string>& args) {
    Options options;
    if (!ParseOptions(args, options))
        return Usage();
    int nPlatform = ProbePlatformType(options.strPlatform);
    if (nPlatform < 0 || !ValidLinkOptions(options, nPlatform))
        return Usage();
    CTransferRun run(options, nPlatform);
    InitCompileDriver();
    CProbeCompileShell compileShell;
    ICompileShell* pPreviousShell = SetCompileShell(&compileShell);
    int nResult = 2;
    if (CSourceFile* pMain = OpenSourceDocument(options.strFile)) {
        compileShell.pProgram = pMain;
        bool bSucceeded = false;
        RunTransfer(
            run.shell,
            [&] {
                return RunCompileAndDownload(true, [&] {
                    bool bCompiled = CompileDocument(pMain);
                    if (!bCompiled)
                        std::printf("message: Code generation not performed. Errors during compilation.\n");
                    return bCompiled;
                });
            },
            bSucceeded);
        nResult = run.Finish(bSucceeded && g_bCompiledCodeDownloaded);
    } else {
        std::fprintf(stderr, "cannot read %s\n", options.strFile.c_str());
    }
    CloseCommWindow(true);
    SetCompileShell(pPreviousShell);
    ShutdownCompileDriver();
    DeleteLoadedSourceFiles();
    return nResult;
}

int RunFirmwareCommand(const std::vector<std::string>& args) {
    Options options;
    if (!ParseOptions(args, options))
        return Usage();
    int nPlatform = ProbePlatformType(options.strPlatform);
    if (nPlatform != PLATFORM_RCX || options.strPort.empty())
        return Usage(); // the NXT firmware download is the brick window's
    CTransferRun run(options, nPlatform);
    bool bSucceeded = false;
    RunTransfer(
        run.shell, [&] { return OpenRcxFirmwareDownloadWindow(options.strFile); }, bSucceeded);
    return run.Finish(bSucceeded);
}

int RunRomUploadCommand(const std::vector<std::string>& args) {
    Options options;
    if (!ParseOptions(args, options) || options.strPort.empty())
        return Usage();
    CTransferRun run(options, PLATFORM_RCX);
    bool bSucceeded = false;
    RunTransfer(
        run.shell, [&] { return OpenRcxRomUploadWindow(options.strFile); }, bSucceeded);
    return run.Finish(bSucceeded);
}
