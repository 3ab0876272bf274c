// veltra-probe debug FILE --platform RCX|NXT (--port PATH | --transport sim|usb|bluetooth)
//                         [--polls N] [--until-end] [--program-folder DIR]
// The debugger without a screen: the program is compiled and downloaded as `download` does, then
// the program-debug window opens on the robot with the global variables window, its Start button
// starts the program, its own poll machine runs N cycles (each the status read, then the globals
// window's reads), every global is printed as "name = value" from what the window shows, and its
// Stop button stops the program. With --until-end the cycles go on until a status read finds every
// task ended, and the N cycles are counted from there, so the globals shown are those the program
// left (as `run` prints them). The requests on the link are the IDE's, byte for byte. Message
// boxes are printed ("message: ") and answered with their default button. Exit 0 when the globals
// were read, 1 when the download or the debugger failed, 2 for bad arguments or an unreadable file.
#include "compiler/driver/compile_driver.h"
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/source_file_list.h"
#include "core/info_output.h"
#include "core/link_services.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "core/text_document.h"
#include "core/view_services.h"
#include "debugger/debugger_shell.h"
#include "debugger/global_variables_window.h"
#include "debugger/list_window_factory.h"
#include "debugger/program_debug.h"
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
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: veltra-probe debug FILE --platform RCX|NXT (--port PATH | --transport "
                         "sim|usb|bluetooth) [--polls N] [--until-end] [--program-folder DIR]\n");
    return 2;
}

// Start is offered on NXT when a compiled program exists, as the IDE offers it.
class CProbeDebuggerShell : public IDebuggerShell {
  public:
    bool HasCompiledProgram() override { return TheCompilation().pProgramNode != nullptr; }
};

struct Options {
    std::string strFile, strPlatform = "RCX", strPort, strTransport, strFolder;
    int nPolls = 3;
    bool bUntilEnd = false;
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
        else if (args[i] == "--until-end")
            options.bUntilEnd = true;
        else if (args[i] == "--program-folder" && bHasValue)
            options.strFolder = args[++i];
        else if (args[i] == "--polls" && bHasValue) {
            char* pEnd = nullptr;
            long n = std::strtol(args[++i].c_str(), &pEnd, 10);
            if (*pEnd || n < 1 || n > 1000)
                return false;
            options.nPolls = int(n);
        } else if (args[i].rfind("--", 0) != 0 && options.strFile.empty())
            options.strFile = args[i];
        else
            return false;
    }
    return !options.strFile.empty();
}

bool ValidLinkOptions(const Options& options, int nPlatform) {
    if (nPlatform == PLATFORM_RCX)
        return !options.strPort.empty();
    return nPlatform == PLATFORM_NXT && (options.strTransport == "sim" || options.strTransport == "usb" ||
                                         options.strTransport == "bluetooth");
}

// The settings, the log, the boxes, the robot and the debugger's windows of one run; undone when
// it goes.
class CDebugRun {
  public:
    CDebugRun(const Options& options, int nPlatform) {
        LoadProbeSettings(options.strFolder, nPlatform);
        theSettings.FirstCommunication = 0;
        if (theSettings.bTraceTowerMessages < 1)
            theSettings.bTraceTowerMessages = 1; // the failure texts are log lines
        theSettings.RCXCommPort = options.strPort;
        theSettings.AutostartContinuousPolling = 1;
        SetShellServices(&shell);
        SetUserInterfaceThread();
        RegisterUsbTowerLink();
        m_pPreviousHook = platform::SetModalHook(&hook);
        SetTransferWindowFactory([](int nKind) -> CDownloadStatusDlg* {
            if (nKind == 7)
                return new CNxtProgramDownloadDlg;
            if (nKind == 8)
                return new CRcxProgramDownloadDlg;
            return nullptr;
        });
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
        RegisterDebugWindowKinds();
        SetDebuggerShell(&debuggerShell);
    }
    ~CDebugRun() {
        CloseCommWindow(true);
        DestroyDebugWindows();
        SetDebugWindowFactory(nullptr);
        SetDebuggerShell(nullptr);
        SetTransferWindowFactory(nullptr);
        platform::SetModalHook(m_pPreviousHook);
        SetShellServices(nullptr);
        m_pWorld.reset();
        platform::nxt::SetNxtBuses({});
    }
    // Idle passes as the application runs them, with the window's posted messages, until the
    // condition holds; false when the window went or the passes ran out.
    template <typename Fn> bool IdleUntil(CCommWindowDlg* pWindow, Fn done, int nMaxPasses) {
        for (int nPass = 0; nPass < nMaxPasses; ++nPass) {
            if (GetActiveCommWindowDlg() != pWindow)
                return false;
            if (done())
                return true;
            RunCommWindowIdle(2 + nPass);
            if (GetActiveCommWindowDlg() == pWindow)
                pWindow->DispatchPostedMessages();
        }
        return done();
    }

    CProbeShell shell;
    CPrintingModalHook hook;
    CProbeDebuggerShell debuggerShell;

  private:
    platform::IModalHook* m_pPreviousHook = nullptr;
    std::unique_ptr<sim::CSimNxtWorld> m_pWorld;
};

// The download as `download` runs it; true when the robot holds the program.
bool Download(CDebugRun& run, CSourceFile* pMain) {
    if (!RunCompileAndDownload(true, [&] {
            bool bCompiled = CompileDocument(pMain);
            if (!bCompiled)
                std::printf("message: Code generation not performed. Errors during compilation.\n");
            return bCompiled;
        }))
        return false;
    auto* pWindow = dynamic_cast<CDownloadStatusDlg*>(GetActiveCommWindowDlg());
    bool bSucceeded = false;
    for (int nPass = 0; pWindow && GetActiveCommWindowDlg() == pWindow; ++nPass) {
        if (run.shell.bTransferDone) {
            bSucceeded = pWindow->bTransferSucceeded;
            CloseActiveCommWindow();
            break;
        }
        RunCommWindowIdle(2 + nPass);
        if (GetActiveCommWindowDlg() == pWindow)
            pWindow->DispatchPostedMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1)); // leave the link to the worker
    }
    return bSucceeded && g_bCompiledCodeDownloaded;
}

constexpr int kMaxPasses = 200000;

// Start, N poll cycles, the globals, stop; false when the debugger did not get through.
bool Debug(CDebugRun& run, int nPolls, bool bUntilEnd) {
    auto* pDebugger = new CProgramDebugDlg;
    if (!pDebugger->CreateAndShow()) {
        pDebugger->Close(true);
        std::printf("message: the debugger could not open\n");
        return false;
    }
    CreateDebugWindow(2);
    auto* pGlobals = dynamic_cast<CGlobalVariablesWnd*>(GetDebugWindow(2));
    if (!pGlobals)
        return false;
    pGlobals->ShowPane(1);
    // The first cycle shows the robot's state; Start is enabled from then on.
    if (!run.IdleUntil(
            pDebugger, [&] { return g_debugger.bStatusShown && pDebugger->nPollState >= POLL_BEGIN_DELAY; },
            kMaxPasses)) {
        std::vector<std::string> history = pDebugger->GetStatusHistory();
        std::printf("message: %s\n", history.empty() ? "the robot did not answer" : history.back().c_str());
        return false;
    }
    pDebugger->OnButton(IDC_DEBUG_START);
    if (!run.IdleUntil(
            pDebugger, [&] { return pDebugger->nPendingCommand == 0; }, kMaxPasses))
        return false;
    // A cycle ends when the refresh pass is done and the delay begins; with bUntilEnd the cycles
    // count from the first that found every task ended.
    int nCycles = 0;
    bool bEnded = !bUntilEnd;
    bool bInPass = pDebugger->nPollState < 9;
    auto counted = [&] {
        const bool bNow = pDebugger->nPollState < 9;
        if (bInPass && !bNow) {
            bEnded = bEnded || DebugStatusBlock.nState == DEBUG_STATE_ALL_STOPPED;
            if (bEnded)
                ++nCycles;
        }
        bInPass = bNow;
        return nCycles >= nPolls;
    };
    if (!run.IdleUntil(pDebugger, counted, bUntilEnd ? 50 * kMaxPasses : kMaxPasses)) {
        if (!bEnded)
            std::printf("message: the program did not end\n");
        return false;
    }
    for (int r = 0; r < pGlobals->GetListRowCount(); ++r)
        std::printf("%s = %s\n", pGlobals->GetCellText(r, 1).c_str(), pGlobals->GetCellText(r, 2).c_str());
    std::fflush(stdout);
    if (pDebugger->GetControlText(IDC_DEBUG_START) == "Stop") {
        pDebugger->OnButton(IDC_DEBUG_START);
        run.IdleUntil(
            pDebugger, [&] { return pDebugger->nPendingCommand == 0; }, kMaxPasses);
    }
    return true;
}

} // namespace

int RunDebugCommand(const std::vector<std::string>& args) {
    Options options;
    if (!ParseOptions(args, options))
        return Usage();
    int nPlatform = ProbePlatformType(options.strPlatform);
    if (nPlatform < 0 || !ValidLinkOptions(options, nPlatform))
        return Usage();
    CDebugRun run(options, nPlatform);
    InitCompileDriver();
    CProbeCompileShell compileShell;
    ICompileShell* pPreviousShell = SetCompileShell(&compileShell);
    int nResult = 2;
    if (CSourceFile* pMain = OpenSourceDocument(options.strFile)) {
        compileShell.pProgram = pMain;
        bool bDone = Download(run, pMain) && Debug(run, options.nPolls, options.bUntilEnd);
        std::printf("result: %s\n", bDone ? "done" : "failed");
        nResult = bDone ? 0 : 1;
    } else {
        std::fprintf(stderr, "cannot read %s\n", options.strFile.c_str());
    }
    CloseCommWindow(true);
    DestroyDebugWindows();
    SetCompileShell(pPreviousShell);
    ShutdownCompileDriver();
    DeleteLoadedSourceFiles();
    return nResult;
}
