// veltra-probe debug FILE --platform RCX|NXT (--port PATH | --transport sim|usb|bluetooth)
//                         [--polls N] [--until-end] [--step] [--max-failures N] [--program-folder DIR]
// The debugger without a screen: the program is compiled and downloaded as `download` does, then
// the program-debug window opens on the robot with the global variables window, its Start button
// starts the program, its own poll machine runs N cycles (each the status read, then the globals
// window's reads), every global is printed as "name = value" from what the window shows, and its
// Stop button stops the program. With --until-end the cycles go on until a status read finds every
// task ended or the program stopped on a fault, and the N cycles are counted from there, so the
// globals shown are those the program left (as `run` prints them). A global whose value no read of
// the counted cycles brought (the window shows none, or one from before) is not printed: a line
// "message: globals not read: " names them. The debugger retries a request that failed as it is
// designed to; after --max-failures of them in a row (default 100) the probe gives up on the robot.
// With --step the program is not started but stepped to its end with the window's Step Into, each
// step given to the next task that holds a place in the program (as a user picks its row), and a
// step that moves its task on neither in its program counter nor in its state fails the run
// ("message: step N of task T ran nothing"); the N cycles then count as with --until-end.
// The requests on the link are the IDE's, byte for byte. Message boxes are printed ("message: ")
// and answered with their default button. Exit 0 when every global was read, 1 when the download
// or the debugger failed or a global could not be read, 2 for bad arguments or an unreadable file,
// 4 when the program stopped on a fault (its globals are printed as for 0, "result: exception").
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

#include <algorithm>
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
                         "sim|usb|bluetooth) [--polls N] [--until-end] [--step] [--max-failures N] "
                         "[--program-folder DIR]\n");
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
    int nMaxFailures = 100;
    bool bUntilEnd = false;
    bool bStep = false;
};

// A count between 1 and nMax, or false.
bool ParseCount(const std::string& strText, int nMax, int& nCount) {
    char* pEnd = nullptr;
    long n = std::strtol(strText.c_str(), &pEnd, 10);
    if (strText.empty() || *pEnd || n < 1 || n > nMax)
        return false;
    nCount = int(n);
    return true;
}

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
        else if (args[i] == "--step")
            options.bStep = options.bUntilEnd = true;
        else if (args[i] == "--program-folder" && bHasValue)
            options.strFolder = args[++i];
        else if (args[i] == "--polls" && bHasValue) {
            if (!ParseCount(args[++i], 1000, options.nPolls))
                return false;
        } else if (args[i] == "--max-failures" && bHasValue) {
            if (!ParseCount(args[++i], 100000, options.nMaxFailures))
                return false;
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

// What the probe keeps of its debugger window, which may go at any idle pass (a connect that
// failed closes it from inside its own step, and it is deleted there): whether it has gone, its
// status lines as its closing began, and how many of its requests failed in a row.
struct CDebuggerWatch {
    bool bGone = false;
    bool bClosing = false;
    std::vector<std::string> closingStatusHistory;
    int nFailuresInARow = 0;
    bool bGaveUp = false; // the probe gave up on the robot after those
};

// The program-debug window as the IDE opens it, watched by the probe.
class CProbeDebugDlg : public CProgramDebugDlg {
  public:
    explicit CProbeDebugDlg(CDebuggerWatch& watch) : m_watch(watch) {}
    ~CProbeDebugDlg() override {
        KeepStatusHistory();
        m_watch.bGone = true;
    }
    void Close(bool bShowErrors) override {
        KeepStatusHistory();
        CProgramDebugDlg::Close(bShowErrors);
    }
    bool SendMessageAndGetReply(const uint8_t* pMsg, int nLength, int nReplyLength, int nRetries) override {
        const bool bOk = CProgramDebugDlg::SendMessageAndGetReply(pMsg, nLength, nReplyLength, nRetries);
        // The connect machine gives up by itself; once connected the poll retries for ever.
        if (nLinkState == LINK_CONNECTED)
            m_watch.nFailuresInARow = bOk ? 0 : m_watch.nFailuresInARow + 1;
        return bOk;
    }

  private:
    // Closing adds the link's own lines: the ones before tell why the window went.
    void KeepStatusHistory() {
        if (m_watch.bClosing)
            return;
        m_watch.bClosing = true;
        m_watch.closingStatusHistory = GetStatusHistory();
    }

    CDebuggerWatch& m_watch;
};

// The settings, the log, the boxes, the robot and the debugger's windows of one run; undone when
// it goes.
class CDebugRun {
  public:
    CDebugRun(const Options& options, int nPlatform) : m_nMaxFailures(options.nMaxFailures) {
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
            auto pBrick = m_pWorld->AddBrick("Brick1", "001653A1B2C3");
            pBrick->bInBluetoothReach = false;
            pBrick->bFullSpeed = true; // nothing here measures the robot's pace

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
    // condition holds; false when the window went, the robot stopped answering (said here) or the
    // passes ran out. The condition is asked only while the window is there.
    template <typename Fn>
    bool IdleUntil(CProbeDebugDlg* pWindow, CDebuggerWatch& watch, Fn done, int nMaxPasses) {
        auto there = [&] { return !watch.bGone && GetActiveCommWindowDlg() == pWindow; };
        for (int nPass = 0; nPass < nMaxPasses; ++nPass) {
            if (!there())
                return false;
            if (done())
                return true;
            if (watch.nFailuresInARow >= m_nMaxFailures) {
                std::printf("message: the robot stopped answering: %d requests in a row failed\n",
                            watch.nFailuresInARow);
                watch.bGaveUp = true;
                return false;
            }
            RunCommWindowIdle(2 + nPass);
            if (there())
                pWindow->DispatchPostedMessages();
        }
        return there() && done();
    }

    CProbeShell shell;
    CPrintingModalHook hook;
    CProbeDebuggerShell debuggerShell;
    // The debugger window's watch lives as long as the window can.
    CDebuggerWatch watch;

  private:
    int m_nMaxFailures;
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

enum class EDebugResult { Failed, Done, Exception };

// The value cells of the globals window emptied: a value shown later is one read since.
void ForgetShownValues(CGlobalVariablesWnd& globals) {
    for (int r = 0; r < globals.GetListRowCount(); ++r)
        if (!globals.GetCellText(r, 2).empty())
            globals.UpdateColumn2(r, std::string());
}

// Each global with its value as "name = value"; those no read brought are named on one line
// instead (a row whose kind has no value text at all is printed as it shows). False when one
// could not be read.
bool PrintGlobals(CGlobalVariablesWnd& globals) {
    std::string strNotRead;
    for (int r = 0; r < globals.GetListRowCount(); ++r) {
        const std::string strName = globals.GetCellText(r, 1), strValue = globals.GetCellText(r, 2);
        if (strValue.empty() && !globals.FormatGlobalValue(r).empty())
            strNotRead += (strNotRead.empty() ? "" : ", ") + strName;
        else
            std::printf("%s = %s\n", strName.c_str(), strValue.c_str());
    }
    if (!strNotRead.empty())
        std::printf("message: globals not read: %s\n", strNotRead.c_str());
    std::fflush(stdout);
    return strNotRead.empty();
}

constexpr int kMaxSteps = 20000;

bool IsActiveTaskState(int nState) {
    return nState >= TASK_STATE_RUNNING && nState <= TASK_STATE_AT_BREAKPOINT;
}

// Step Into until the program is over or stopped on a fault, each step given to the next task
// after the one stepped last that is active (the first step starts the program held at main's
// first instruction); false when a step ran nothing or the steps ran out (said here).
bool StepToTheEnd(CDebugRun& run, CProbeDebugDlg* pDebugger) {
    const int nTasks = std::min<int>(GetPlatformDescriptor().nMaxTasks, 20);
    const CDebugStatusBlock& b = DebugStatusBlock;
    int nTask = 0;
    for (int nStep = 0; nStep < kMaxSteps; ++nStep) {
        if (nStep > 0) {
            if (b.nState == DEBUG_STATE_ALL_STOPPED || b.nState == DEBUG_STATE_EXCEPTION)
                return true;
            for (int k = 1; k <= nTasks; ++k)
                if (IsActiveTaskState(b.anTaskStates[(nTask + k) % nTasks])) {
                    nTask = (nTask + k) % nTasks;
                    break;
                }
        }
        pDebugger->SetSelectedTask(nTask);
        const int nPc = b.aTaskEntries[nTask].nAddress, nState = b.anTaskStates[nTask];
        pDebugger->OnButton(IDC_DEBUG_STEP);
        if (!run.IdleUntil(
                pDebugger, run.watch, [&] { return pDebugger->nPendingCommand == 0; }, kMaxPasses))
            return false;
        if (nStep > 0 && b.aTaskEntries[nTask].nAddress == nPc && b.anTaskStates[nTask] == nState) {
            std::printf("message: step %d of task %d ran nothing: it stands at 0x%04X in state %d\n", nStep,
                        nTask, unsigned(nPc), nState);
            return false;
        }
    }
    std::printf("message: the program did not end within %d steps\n", kMaxSteps);
    return false;
}

// Start (or the steps), N poll cycles, the globals, stop.
EDebugResult Debug(CDebugRun& run, int nPolls, bool bUntilEnd, bool bStep) {
    CDebuggerWatch& watch = run.watch;
    auto* pDebugger = new CProbeDebugDlg(watch);
    if (!pDebugger->CreateAndShow()) {
        pDebugger->Close(true);
        std::printf("message: the debugger could not open\n");
        return EDebugResult::Failed;
    }
    CreateDebugWindow(2);
    auto* pGlobals = dynamic_cast<CGlobalVariablesWnd*>(GetDebugWindow(2));
    if (!pGlobals)
        return EDebugResult::Failed;
    pGlobals->ShowPane(1);
    // The first cycle shows the robot's state; Start is enabled from then on.
    if (!run.IdleUntil(
            pDebugger, watch,
            [&] { return g_debugger.bStatusShown && pDebugger->nPollState >= POLL_BEGIN_DELAY; },
            kMaxPasses)) {
        std::vector<std::string> history =
            watch.bClosing ? watch.closingStatusHistory : pDebugger->GetStatusHistory();
        std::printf("message: %s\n", history.empty() ? "the robot did not answer" : history.back().c_str());
        return EDebugResult::Failed;
    }
    if (bStep) {
        if (!StepToTheEnd(run, pDebugger))
            return EDebugResult::Failed;
    } else {
        pDebugger->OnButton(IDC_DEBUG_START);
        if (!run.IdleUntil(
                pDebugger, watch, [&] { return pDebugger->nPendingCommand == 0; }, kMaxPasses))
            return EDebugResult::Failed;
    }
    // A cycle is counted when the refresh pass that followed a status read the probe saw begin is
    // done and the delay begins; with bUntilEnd the cycles count from the first whose status
    // found every task ended or the program stopped on a fault. Until the first counted cycle the
    // values shown are forgotten as each status read begins, so that every value printed was read
    // in a counted cycle.
    int nCycles = 0;
    bool bEnded = !bUntilEnd, bFaulted = false, bSawStatusRead = false;
    bool bInPass = pDebugger->nPollState < POLL_BEGIN_DELAY;
    auto counted = [&] {
        const int nState = pDebugger->nPollState;
        if (nState <= POLL_READ_STATUS) {
            bSawStatusRead = true;
            if (nCycles == 0)
                ForgetShownValues(*pGlobals);
        }
        const bool bNow = nState < POLL_BEGIN_DELAY;
        if (bInPass && !bNow && bSawStatusRead) {
            const int nRobotState = DebugStatusBlock.nState;
            bFaulted = bFaulted || nRobotState == DEBUG_STATE_EXCEPTION;
            bEnded = bEnded || nRobotState == DEBUG_STATE_ALL_STOPPED || nRobotState == DEBUG_STATE_EXCEPTION;
            if (bEnded)
                ++nCycles;
            bSawStatusRead = false;
        }
        bInPass = bNow;
        return nCycles >= nPolls;
    };
    if (!run.IdleUntil(pDebugger, watch, counted, bUntilEnd ? 50 * kMaxPasses : kMaxPasses)) {
        if (!bEnded && !watch.bGone && !watch.bGaveUp)
            std::printf("message: the program did not end\n");
        return EDebugResult::Failed;
    }
    const bool bAllRead = PrintGlobals(*pGlobals);
    if (pDebugger->GetControlText(IDC_DEBUG_START) == "Stop") {
        pDebugger->OnButton(IDC_DEBUG_START);
        run.IdleUntil(
            pDebugger, watch, [&] { return pDebugger->nPendingCommand == 0; }, kMaxPasses);
    }
    if (!bAllRead)
        return EDebugResult::Failed;
    return bFaulted ? EDebugResult::Exception : EDebugResult::Done;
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
        const EDebugResult eResult = Download(run, pMain)
                                         ? Debug(run, options.nPolls, options.bUntilEnd, options.bStep)
                                         : EDebugResult::Failed;
        std::printf("result: %s\n", eResult == EDebugResult::Done        ? "done"
                                    : eResult == EDebugResult::Exception ? "exception"
                                                                         : "failed");
        nResult = eResult == EDebugResult::Done ? 0 : eResult == EDebugResult::Exception ? 4 : 1;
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
