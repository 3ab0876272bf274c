// The robot window tests' start: RCX settings in memory, a message log the test reads, the link
// layer reset, message boxes answered by script, the simulated RCX on a pseudo-terminal, and a
// robot window whose kind and firmware need the test chooses.
#pragma once
#include "core/info_output.h"
#include "core/opcodes.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "core/text_document.h"
#include "core/view_services.h"
#include "link/comm_link.h"
#include "link/message_log_lines.h"
#include "link/serial_link.h"
#include "platform/modal.h"
#include "robot_tools/comm_window.h"
#include "robot_tools/system_parameters.h"
#include "sim/rcx_sim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class CToolsLogShell : public IShellServices {
  public:
    CDocumentWithText* GetMessageLogDocument() override { return bLogOpen ? &log : nullptr; }
    void ShowMessageLog() override { bLogOpen = true; }
    void ClearMessageLog() override { log.DeleteContents(); }
    void RestoreMainWindow() override { ++nMainWindowRestored; }
    CDocumentTextFile log;
    bool bLogOpen = true;
    int nMainWindowRestored = 0;
};

// A robot window that connects and then waits; what it is asked and what it did is recorded.
class CTestCommWindow : public CCommWindowDlg {
  public:
    explicit CTestCommWindow(int nKind = 8, bool bRamFirmware = true, bool bCanClose = true)
        : m_nKind(nKind), m_bRamFirmware(bRamFirmware), m_bCanClose(bCanClose) {
        ++nAlive;
    }
    ~CTestCommWindow() override { --nAlive; }
    int GetDialogTemplateId() override { return 160; }
    std::string GetWindowName() override { return "DownloadDisplay"; }
    int GetWindowKind() override { return m_nKind; }
    bool RequiresRamFirmware() override { return m_bRamFirmware; }
    bool CanClose() override { return m_bCanClose; }
    void AbortOperation() override { bCancelled = true; }
    bool IdleStep(int) override { return !OpenStep(false); }
    void OnLinkOpened() override { ++nLinkOpened; }
    bool CheckRobotResponding(int nBaudIndex, int nParity, int& nLevel, std::string& strError) override {
        bauds.push_back(nBaudIndex);
        return CCommWindowDlg::CheckRobotResponding(nBaudIndex, nParity, nLevel, strError);
    }
    void ReportError(const std::string& strText) override { errors.push_back(strText); }
    void SetCanClose(bool b) { m_bCanClose = b; }

    static inline int nAlive = 0;
    static inline int nLinkOpened = 0;
    static inline std::vector<int> bauds;
    static inline std::vector<std::string> errors;

  private:
    int m_nKind;
    bool m_bRamFirmware;
    bool m_bCanClose;
};

class CommWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetSettingsForTests();
        theSettings.PlatformType = PLATFORM_RCX;
        theSettings.bTraceTowerMessages = 1;
        theSettings.FirstCommunication = 0;
        theSettings.MaxOpcodesPerTimeslice = 255;
        theSettings.PowerDown = -1;
        ResetInfoOutputForTests();
        SetShellServices(&shell);
        ResetLinkLayerForTests();
        ResetSystemParametersForTests();
        CTestCommWindow::nLinkOpened = 0;
        CTestCommWindow::bauds.clear();
        CTestCommWindow::errors.clear();
    }
    void TearDown() override {
        CloseCommWindow(true);
        EXPECT_EQ(0, CTestCommWindow::nAlive) << "every window was deleted";
        ResetLinkLayerForTests();
        SetShellServices(nullptr);
        ResetInfoOutputForTests();
        ResetSettingsForTests();
    }
    void UseSimulatedRcx() {
        ASSERT_FALSE(robot.GetPortPath().empty());
        theSettings.RCXCommPort = robot.GetPortPath();
    }
    // Opens a window as the application's commands do: the gate, then the window and its link.
    CTestCommWindow* Open(int nKind = 8, bool bRamFirmware = true, bool bCanClose = true) {
        if (!CloseCommWindow(false))
            return nullptr;
        auto* pWindow = new CTestCommWindow(nKind, bRamFirmware, bCanClose);
        return pWindow->OpenOrClose() ? pWindow : nullptr;
    }
    // Idle passes until the window is connected or gone; false when it went.
    bool Connect(CTestCommWindow* pWindow, int nMaxPasses = 200) {
        for (int n = 0; n < nMaxPasses; ++n) {
            if (GetActiveCommWindowDlg() != pWindow)
                return false;
            if (pWindow->nLinkState == LINK_CONNECTED)
                return true;
            RunCommWindowIdle(2);
            if (GetActiveCommWindowDlg() == pWindow)
                pWindow->DispatchPostedMessages();
        }
        return false;
    }
    std::vector<std::string> LogLines() const { return MessageLogLines(shell.log); }
    bool LogHas(const std::string& strText) const {
        for (const std::string& strLine : LogLines())
            if (strLine.find(strText) != std::string::npos)
                return true;
        return false;
    }
    // The texts with their wrapping undone.
    static std::vector<std::string> Unwrapped(std::vector<std::string> texts) {
        for (std::string& strText : texts)
            for (char& c : strText)
                if (c == '\n')
                    c = ' ';
        return texts;
    }
    // The message boxes shown, their wrapping undone.
    virtual std::vector<std::string> Boxes() const { return Unwrapped(hook.Texts()); }
    std::string AllBoxes() const {
        std::string strAll;
        for (const std::string& strText : Boxes())
            strAll += strText + " | ";
        return strAll;
    }
    // The indexes of the system parameters the robot was told (opcSetSourceValueLong, source 24), in order.
    std::vector<int> SystemParametersWritten() const {
        std::vector<int> indexes;
        for (const auto& msg : robot.Messages())
            if (msg.size() == 7 && (msg[0] & 0xF7) == opcSetSourceValueLong && msg[1] == 24)
                indexes.push_back(msg[2] | (msg[3] << 8));
        return indexes;
    }

    CToolsLogShell shell;
    platform::CScriptedModalHook hook;
    sim::CSimulatedRcx robot;
};
