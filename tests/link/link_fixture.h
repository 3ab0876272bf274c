// The link tests' start: RCX settings, an in-memory settings store, a message log that the test
// reads, the link layer's process-wide state reset, and a robot window that records what the
// link told it.
#pragma once
#include "core/info_output.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "core/text_document.h"
#include "core/view_services.h"
#include "link/comm_link.h"
#include "link/link_window.h"
#include "message_log_lines.h"
#include "platform/modal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A byte-stream link whose port is its own port ring: a test puts the bytes there itself,
// stamped as it likes, and writes go nowhere.
class CRingFedLink : public CCommLinkMessaging {
  public:
    void Close() override {}
    void Purge() override {}
    bool SetupPort(int, int, std::string&, bool, bool) override { return true; }
    bool IsBaudIndexSupported(int nIndex) override { return nIndex >= 0 && nIndex <= 8; }
    bool ReadRaw(CReceiveRingBuffer& into, int nCount) override { return ReadExpected(into, nCount); }
    bool WriteRaw(int nCount, int& nWritten) override {
        nWritten = nCount;
        return true;
    }
};

class CLogShell : public IShellServices {
  public:
    CDocumentWithText* GetMessageLogDocument() override { return &log; }
    CDocumentTextFile log;
};

class CRecordingLinkWindow : public ILinkWindow {
  public:
    bool IsCancelled() override { return bCancelled; }
    int GetFirmwareState() override { return nFirmwareState; }
    bool SkipsRobotSetup() override { return bSkipsSetup; }
    void PostLinkSettingsChanged(int nBaudIndex, bool bComplementReply) override {
        settingsPosts.push_back({nBaudIndex, bComplementReply});
    }
    void ShowLinkDescription(int nBaudIndex, bool) override { descriptions.push_back(nBaudIndex); }
    void ForwardToLinkWindow(const std::string& strText) override { forwarded.push_back(strText); }
    void LogUnsolicitedInput(const std::string& strOpcodeText, bool bIsReply) override {
        unsolicited.push_back({strOpcodeText, bIsReply});
    }
    bool bCancelled = false;
    int nFirmwareState = 2;
    bool bSkipsSetup = false;
    std::vector<std::pair<int, bool>> settingsPosts;
    std::vector<int> descriptions;
    std::vector<std::string> forwarded;
    std::vector<std::pair<std::string, bool>> unsolicited;
};

class LinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetSettingsForTests();
        theSettings.PlatformType = PLATFORM_RCX;
        theSettings.bTraceTowerMessages = 1;
        theSettings.FirstCommunication = 0;
        theSettings.RCXCommPort = "/dev/null-tower";
        ResetInfoOutputForTests();
        SetShellServices(&shell);
        ResetLinkLayerForTests();
    }
    void TearDown() override {
        ResetLinkLayerForTests();
        SetShellServices(nullptr);
        ResetInfoOutputForTests();
        ResetSettingsForTests();
    }
    // The message log's lines without their time stamps.
    std::vector<std::string> LogLines() const { return MessageLogLines(shell.log); }
    bool LogHas(const std::string& strText) const {
        for (const std::string& strLine : LogLines())
            if (strLine.find(strText) != std::string::npos)
                return true;
        return false;
    }
    void ClearLog() { shell.log.DeleteContents(); }

    CLogShell shell;
};
