// The "NXT I2C Test Utility" window: twelve message rows written to devices on the four sensor
// ports, their replies read (and writes read back to verify them), counted per row, once or
// continuously. The test is the tool window's mode 1, one step per port per idle pass.
#pragma once
#include "robot_tools/nxt_tool_window.h"

#include <cstdint>
#include <string>
#include <vector>

enum : int {
    IDD_NXT_I2C_TEST = 152,
    IDC_I2C_ONCE = 1945,
    IDC_I2C_CONTINUOUS = 1946,
    IDC_I2C_CLEAR_COUNTS = 1203,
    IDC_I2C_CLEAR_FIELDS = 1206,
    IDC_I2C_SLOW = 1947,
    IDC_I2C_FASTER = 1948,
    IDC_I2C_FASTEST = 1949,
    IDC_I2C_FIRMWARE_STANDARD = 1427,
    IDC_I2C_FIRMWARE_OURS = 1428,
    IDC_I2C_RETRIES = 1437,
    IDC_I2C_CHECK_ACKS = 1721,
    IDC_I2C_VERIFY = 1474,
    IDC_I2C_TYPE = 1364, // + port
    IDC_I2C_MODE = 1368, // + port
    IDC_I2C_PORT = 1600, // + row
    IDC_I2C_OUTPUT = 1612,
    IDC_I2C_REPLY_LENGTH = 1624,
    IDC_I2C_REPLY = 1636,
    IDC_I2C_SELECT = 1648,
    IDC_I2C_FAILED = 1660,
    IDC_I2C_COUNT = 1672,
    IDC_I2C_BUS_ERRORS = 1684,
    IDC_I2C_TURNED_BAD = 1917,
    IDC_I2C_NO_REPLY = 1696,
    IDC_I2C_DIFF_MSG = 1708,
};

// The bytes of a message text: blank-separated hexadecimal tokens, the low eight bits of each
// (other characters skipped), at most 32; an empty text is one byte 0.
std::vector<uint8_t> ParseI2CMessage(const std::string& strText);
// The reply text: the hex dump, two blanks and the bytes as characters in brackets.
std::string FormatI2CReply(const uint8_t* pBytes, int nCount);

class CNxtI2CTestDlg : public CNxtToolDlg {
  public:
    static constexpr int kRows = 12, kPorts = 4, kNoRow = 12;
    static constexpr size_t kMaxMessage = 16; // what one write to the brick carries

    struct Row {
        int nPort = 0;
        std::string strMessage;
        int nReplyLength = 0;
        std::string strReply;
        bool bSelected = false;
        int anCounts[6] = {}; // failed, count, bus errors, turned bad, no reply, differs
        std::string strReference;
        bool bLastSuccess = true;
        bool bFirstSend = true;
    };
    // What a port's row waits for.
    enum : int {
        PORT_SEND = 0,         // its message to be sent
        PORT_AWAIT_REPLY = 2,  // the reply to the message
        PORT_SEND_VERIFY = 3,  // the write verified: the read-back to be sent
        PORT_AWAIT_VERIFY = 4, // the bytes read back
        PORT_DONE = 5,         // nothing: the port's rows are through
    };
    struct Port {
        int nType = 0, nMode = 0;
        int nRow = 0;
        int nState = PORT_SEND;
        int64_t nStart = 0;
    };
    enum { COUNT_FAILED, COUNT_MESSAGES, COUNT_BUS, COUNT_TURNED_BAD, COUNT_NO_REPLY, COUNT_DIFFERS };
    // The window's modes: none, or the test running.
    enum : int { I2C_MODE_NONE = 0, I2C_MODE_TEST = 1 };
    // What a row's exchange came to, for its counts.
    enum : int {
        RESULT_SENT = 0,
        RESULT_BUS_ERROR = 2,
        RESULT_NO_REPLY = 3,
        RESULT_REPLY_DIFFERS = 4,
        RESULT_REPLY_SAME = 5,
        RESULT_VERIFY_DIFFERS = 6,
        RESULT_VERIFY_SAME = 7,
    };

    CNxtI2CTestDlg();

    int GetDialogTemplateId() override { return IDD_NXT_I2C_TEST; }
    void AbortOperation() override { bAbort = true; }
    void OnLinkOpened() override;
    std::string GetWindowName() override { return "NXT Test I2C"; }
    std::string GetDocumentationPage() override { return "NXT I2C Test Utility"; }
    int GetWindowKind() override { return 17; }
    void CloseForReplacement() override;
    void SetMode(int nMode) override;
    void StepMode(int nHow) override;
    void OnInitDialog() override;
    void OnCommand(int nId) override;

    // Milliseconds and a short pause; tests supply their own.
    virtual int64_t NowMsec();
    virtual void SleepMsec(int nMsec);

    void LoadSettings();
    void SaveSettings();
    void ReadPortTypeAndMode(int nPort);
    void SetPortTypeAndMode(int nPort);
    void SetAllI2CSpeed(int nSpeed);
    void SendCheckAcks();
    void SendRetryCount();
    void StartTest(bool bContinuous);
    void StopTest();
    void ResetRowCounters(int nRow);
    void UpdateRowControls();
    void OnSelectRow(int nRow, bool bSelected);
    // The dialog's edits of a row, as their handlers take them.
    void OnRowPortChanged(int nRow, int nPort);
    void OnRowMessageChanged(int nRow, const std::string& strText);
    void OnRowReplyLengthChanged(int nRow, int nLength);
    void OnRowReplyTyped(int nRow, const std::string& strText);
    // The controls show the model (the dialog refills from them).
    void ShowRow(int nRow);
    void ShowAll();
    // The fields behind the check boxes, radios and drop-downs changed.
    virtual void OnControlsRefilled() {}

    Row rows[kRows];
    Port ports[kPorts];
    int nFirmwareType = 1;
    int nRetryCount = 3;
    bool bCheckAcks = true;
    bool bVerifyWrite = true;
    bool bContinuous = false;
    bool bAbort = false;

  private:
    bool RunTestPass(int nHow);
    void AdvanceToNextRow(int nPort, int nAfterRow, bool bWrap);
    bool GetI2CStatus(int nPort, int nRow, bool bShowBox, int& nStatus, int& nBytes);
    bool SendRowMessage(int nRow, int nPort);
    bool CheckReplyAndRead(int nRow, int nPort);
    // A verify step's status other than ready or pending ends the row with its reason; true then.
    bool EndRowOnVerifyStatus(int nRow, int nPort, int nStatus, const char* pszBusError);
    bool SendVerifyRead(int nRow, int nPort);
    bool ReadVerify(int nRow, int nPort);
    void DiscardExtraReplyBytes(int nRow);
    void RecordResult(int nKind, int nRow);
    void UpdateRowCells(int nRow);
    void SetReply(int nRow, const std::string& strText);
    void ShowCount(int nRow, int nCount);
    std::string FailedCellText(int nRow) const;
};

void OpenNxtI2CTestWindow(const std::function<CNxtI2CTestDlg*()>& fnMake);
