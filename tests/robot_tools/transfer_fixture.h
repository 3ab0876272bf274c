// The transfer tests' start: the robot window fixture, a compiler for program text, and a shell
// that records the transfer-done message so the test closes the window as the main frame would.
// The links the windows make and the simulated RCX run on a virtual clock: a transfer takes as
// long as its computation, not its time-outs.
#pragma once
#include "comm_window_fixture.h"
#include "compiler/frontend/compile_state.h"
#include "robot_tools/transfer_commands.h"
#include "robot_tools/transfer_windows.h"
#include "sim/virtual_link_world.h"
#include "support/compile_helper.h"

#include <atomic>
#include <chrono>
#include <thread>

class CTransferTestShell : public CToolsLogShell {
  public:
    void PostMainFrameMessage(uint32_t nMessage) override {
        if (nMessage == WM_TRANSFER_DONE)
            ++nTransfersDone;
    }
    std::atomic<int> nTransfersDone{0};
};

class TransferTest : public CommWindowTest {
  protected:
    void SetUp() override {
        CommWindowTest::SetUp();
        pWorld = std::make_unique<sim::CVirtualLinkWorld>();
        pWorld->Adopt(robot);
        SetShellServices(&transferShell);
        theSettings.IncludeSystemDefinitions = 0;
        theSettings.IncrementalDownload = 1;
        InitRcxSegmentImages();
        g_bWarnFirmwareVersionThisRun = true;
    }
    void TearDown() override {
        CommWindowTest::TearDown(); // the windows and their links are gone before their clock
        pWorld.reset();
        InitRcxSegmentImages();
    }
    bool Compile(const std::string& strText, const std::string& strName = "program.c") {
        compiler.AddFile(strName, strText);
        CompileResult result = compiler.Compile(strName);
        EXPECT_EQ(0, result.nErrors) << DescribeMessages(result.messages);
        return result.nErrors == 0 && TheCompilation().pProgramNode;
    }
    // As the compile-and-download command: the window of the platform, then idle passes and its
    // posted messages until the transfer-done message closes it. Answers whether the body said
    // it reached its end.
    bool Transfer(int nKind, const std::string& strPath = std::string()) {
        if (!CloseCommWindow(false))
            return false;
        CDownloadStatusDlg* pWindow = MakeTransferWindow(nKind);
        pWindow->strFilePath = strPath;
        return pWindow->OpenOrClose() && RunToEnd(pWindow);
    }
    // nDone: the transfer-done count before the worker could have ended (-1: now).
    bool RunToEnd(CDownloadStatusDlg* pWindow, int nDoneBefore = -1) {
        const int nDone = nDoneBefore >= 0 ? nDoneBefore : int(transferShell.nTransfersDone);
        // A safety bound only: every run ends by the transfer-done message or a failed connect.
        for (int nPass = 0; nPass < 300000; ++nPass) {
            if (GetActiveCommWindowDlg() != pWindow)
                return false;
            if (transferShell.nTransfersDone > nDone) {
                bool bSucceeded = pWindow->bTransferSucceeded;
                nLastPercent = pWindow->nPercent;
                strLastProgress = pWindow->GetControlText(IDC_TRANSFER_PROGRESS);
                pWindow->DispatchPostedMessages();
                nLastPercent = pWindow->nPercent;
                CloseActiveCommWindow();
                return bSucceeded;
            }
            RunCommWindowIdle(2 + nPass);
            if (GetActiveCommWindowDlg() == pWindow)
                pWindow->DispatchPostedMessages();
            std::this_thread::sleep_for(std::chrono::microseconds(200)); // the worker takes the link
        }
        ADD_FAILURE() << "the transfer did not end";
        return false;
    }
    // The opcodes the robot took since the history was cleared (bit 0x08 of a repeat removed).
    std::vector<int> Opcodes() const {
        std::vector<int> ops;
        for (const auto& msg : robot.Messages())
            ops.push_back(msg[0] & 0xF7);
        return ops;
    }
    bool TransferLogHas(const std::string& strText) const {
        for (const std::string& strLine : MessageLogLines(transferShell.log))
            if (strLine.find(strText) != std::string::npos)
                return true;
        return false;
    }

    std::unique_ptr<sim::CVirtualLinkWorld> pWorld;
    CCompileHelper compiler;
    CTransferTestShell transferShell;
    int nLastPercent = 0;
    std::string strLastProgress;
};
