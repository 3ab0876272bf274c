/*
 * Runs a table of I2C messages against the brick's sensor ports, once or continuously, and shows
 * replies and error counts per row. StartTest sets the mode, and each StepMode call then makes one
 * pass in which each port takes one step of its own small state machine: send, await the reply, or
 * send and await a read-back that verifies a write. Ports work through their ticked rows
 * independently, sharing the rows, the abort flag and the continuous flag. When no port has work
 * left, StopTest restores the buttons. Settings are loaded when the dialog opens and saved before
 * it is replaced.
 */
#include "robot_tools/nxt_i2c_test.h"

#include "core/elapsed_time.h"
#include "core/format.h"
#include "core/info_output.h"
#include "core/message_box.h"
#include "core/profile_store.h"
#include "core/settings.h"
#include "core/view_services.h"
#include "platform/nxt/nxt_transport.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

using platform::nxt::CKestrafon;

namespace {

constexpr const char* kSection = "TestI2C";
constexpr int kStatusPending = 32, kStatusNotConfigured = -32, kStatusBusError = -35;

void I2cMessage(const std::string& strText) {
    VeltraMessageBox(strText, MB_OK | MB_ICONERROR | MB_TOPMOST);
}

std::string RowKey(const char* pszName, int nRow) {
    return FormatText("%s%1d", pszName, nRow);
}

// Gives -1 for a character that is no hex digit, which the parser then skips.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = char(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

void LogText(const char* pszText, int nColour) {
    LogMessageChars(pszText, uint32_t(nColour));
}

} // namespace

// Each run of characters between spaces becomes one byte. Characters that are not hex digits are
// skipped and only the low eight bits are kept, so "0x42" gives 42 and "1FF" gives FF. An empty
// text gives a single zero byte, so the result is never empty.
std::vector<uint8_t> ParseI2CMessage(const std::string& strText) {
    std::vector<uint8_t> bytes;
    size_t i = 0;
    // Stops at 32 bytes, above the 16 a row may send, so RunTestPass still sees that a message is
    // too long and refuses it instead of sending a shortened one.
    while (i < strText.size() && bytes.size() < 32) {
        while (i < strText.size() && strText[i] == ' ')
            ++i;
        if (i >= strText.size())
            break;
        unsigned nValue = 0;
        for (; i < strText.size() && strText[i] != ' '; ++i)
            if (int d = HexDigit(strText[i]); d >= 0)
                nValue = (nValue << 4) | unsigned(d);
        bytes.push_back(uint8_t(nValue));
    }
    if (bytes.empty())
        bytes.push_back(0);
    return bytes;
}

std::string FormatI2CReply(const uint8_t* pBytes, int nCount) {
    std::string strHex;
    FormatHexDump(pBytes, nCount, strHex);
    std::string strChars;
    for (int i = 0; i < nCount; ++i)
        strChars += std::isprint(pBytes[i]) ? char(pBytes[i]) : '.';
    return FormatText("%s  [%s]", strHex.c_str(), strChars.c_str());
}

CNxtI2CTestDlg::CNxtI2CTestDlg() {
    for (int nId : {IDC_I2C_ONCE, IDC_I2C_CONTINUOUS, IDC_I2C_CLEAR_COUNTS, IDC_I2C_CLEAR_FIELDS,
                    IDC_I2C_SLOW, IDC_I2C_FASTER, IDC_I2C_FASTEST, IDC_I2C_FIRMWARE_STANDARD,
                    IDC_I2C_FIRMWARE_OURS, IDC_I2C_RETRIES, IDC_I2C_CHECK_ACKS, IDC_I2C_VERIFY})
        AddControl(nId);
    // OnCommand compares this caption to tell starting from stopping, so the texts set here, in
    // StartTest and in StopTest must match the one it tests.
    SetDlgItemTextIfChanged(IDC_I2C_CONTINUOUS, "Send Continuous");
    for (int p = 0; p < kPorts; ++p) {
        AddControl(IDC_I2C_TYPE + p);
        AddControl(IDC_I2C_MODE + p);
    }
    // A row's control is its base id plus the row number, so the base ids must lie at least kRows
    // apart.
    for (int r = 0; r < kRows; ++r)
        for (int nBase : {IDC_I2C_PORT, IDC_I2C_OUTPUT, IDC_I2C_REPLY_LENGTH, IDC_I2C_REPLY, IDC_I2C_SELECT,
                          IDC_I2C_FAILED, IDC_I2C_COUNT, IDC_I2C_BUS_ERRORS, IDC_I2C_TURNED_BAD,
                          IDC_I2C_NO_REPLY, IDC_I2C_DIFF_MSG})
            AddControl(nBase + r);
}

int64_t CNxtI2CTestDlg::NowMsec() {
    return ElapsedTimeMsec();
}

void CNxtI2CTestDlg::SleepMsec(int nMsec) {
    std::this_thread::sleep_for(std::chrono::milliseconds(nMsec));
}

// ---- Settings ----

void CNxtI2CTestDlg::LoadSettings() {
    nFirmwareType = GetProfileInt(kSection, "FirmwareType", 1) ? 1 : 0;
    // Stored numbers are clamped to the ranges the rest of the dialog relies on; the port, for
    // example, indexes the ports array.
    nRetryCount = std::clamp(GetProfileInt(kSection, "I2CRetryCount", 3), 0, 5);
    bCheckAcks = GetProfileInt(kSection, "I2CCheckAllACKs", 1) != 0;
    bVerifyWrite = GetProfileInt(kSection, "I2CVerifyWrite", 1) != 0;
    for (int r = 0; r < kRows; ++r) {
        Row& row = rows[r];
        row.strMessage = GetProfileString(kSection, RowKey("Message", r), "");
        row.nReplyLength = std::clamp(GetProfileInt(kSection, RowKey("ReplySize", r), 0), 0, 16);
        row.nPort = std::clamp(GetProfileInt(kSection, RowKey("Port", r), 0), 0, 3);
        row.bSelected = GetProfileInt(kSection, RowKey("TestSelected", r), 0) != 0;
    }
    ShowAll();
}

void CNxtI2CTestDlg::SaveSettings() {
    WriteProfileInt(kSection, "FirmwareType", nFirmwareType);
    WriteProfileInt(kSection, "I2CRetryCount", nRetryCount);
    WriteProfileInt(kSection, "I2CCheckAllACKs", bCheckAcks ? 1 : 0);
    WriteProfileInt(kSection, "I2CVerifyWrite", bVerifyWrite ? 1 : 0);
    for (int r = 0; r < kRows; ++r) {
        const Row& row = rows[r];
        WriteProfileString(kSection, RowKey("Message", r), row.strMessage);
        WriteProfileInt(kSection, RowKey("ReplySize", r), row.nReplyLength);
        WriteProfileInt(kSection, RowKey("Port", r), row.nPort);
        WriteProfileInt(kSection, RowKey("TestSelected", r), row.bSelected ? 1 : 0);
    }
}

void CNxtI2CTestDlg::CloseForReplacement() {
    // The rows are written to the profile before the window closes.
    SaveSettings();
    Close(true);
}

void CNxtI2CTestDlg::OnInitDialog() {
    CNxtToolDlg::OnInitDialog();
    for (Row& row : rows)
        row.nPort = 0;
    LoadSettings();
}

void CNxtI2CTestDlg::ShowRow(int r) {
    const Row& row = rows[r];
    SetDlgItemTextIfChanged(IDC_I2C_OUTPUT + r, row.strMessage);
    SetDlgItemTextIfChanged(IDC_I2C_REPLY_LENGTH + r, FormatText("%d", row.nReplyLength));
    SetDlgItemTextIfChanged(IDC_I2C_REPLY + r, row.strReply);
}

// Check boxes, radios and drop-downs carry no text: the dialog reads their state from the fields
// when OnControlsRefilled tells it.
void CNxtI2CTestDlg::ShowAll() {
    for (int r = 0; r < kRows; ++r)
        ShowRow(r);
    SetDlgItemTextIfChanged(IDC_I2C_RETRIES, FormatText("%d", nRetryCount));
    // The retry count and the ACK check are sent only with firmware type 1, so their controls are
    // disabled for the other type.
    EnableWindowIfChanged(IDC_I2C_RETRIES, nFirmwareType == 1);
    EnableWindowIfChanged(IDC_I2C_CHECK_ACKS, nFirmwareType == 1);
    OnControlsRefilled();
}

// ---- Ports and the firmware's I2C parameters ----

void CNxtI2CTestDlg::OnLinkOpened() {
    // A new link starts from the brick's own port settings, then receives this dialog's
    // parameters. The counters begin at zero, and StopTest comes last to set the buttons from the
    // ticked rows.
    for (int p = 0; p < kPorts; ++p)
        ReadPortTypeAndMode(p);
    SendRetryCount();
    SendCheckAcks();
    for (int r = 0; r < kRows; ++r)
        ResetRowCounters(r);
    StopTest();
}

void CNxtI2CTestDlg::ReadPortTypeAndMode(int nPort) {
    CKestrafon* pTransport = GetCurrentNxtTransport();
    int nType = 0, nMode = 0, a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    // When there is no link or the query fails, the port keeps its earlier type and mode, and the
    // dialog is still refreshed.
    if (pTransport && pTransport->getInputValues(nPort, nType, nMode, a, b, c, d, e, f)) {
        ports[nPort].nType = nType;
        ports[nPort].nMode = nMode;
    }
    ShowAll();
}

void CNxtI2CTestDlg::SetPortTypeAndMode(int nPort) {
    if (CKestrafon* pTransport = GetCurrentNxtTransport())
        pTransport->setInputMode(nPort, ports[nPort].nType, ports[nPort].nMode);
    ShowAll();
}

void CNxtI2CTestDlg::SetAllI2CSpeed(int nSpeed) {
    static const int kTypes[] = {10, 16, 15};
    for (int p = 0; p < kPorts; ++p) {
        // The speed picks a sensor type only with firmware type 1: 0, 1 and 2 give types 10, 16
        // and 15. Otherwise each port gets type 10 whatever button was pressed.
        ports[p].nType = nFirmwareType == 1 ? kTypes[std::clamp(nSpeed, 0, 2)] : 10;
        ports[p].nMode = 0;
        SetPortTypeAndMode(p);
    }
    SendCheckAcks();
    SendRetryCount();
}

void CNxtI2CTestDlg::SendCheckAcks() {
    // Without firmware type 1 or without a link nothing is sent; the setting stays in the field
    // until a later call.
    if (nFirmwareType == 1 && GetCurrentNxtTransport())
        SetValue(24, 87, bCheckAcks ? 1 : 0);
}

void CNxtI2CTestDlg::SendRetryCount() {
    if (nFirmwareType == 1 && GetCurrentNxtTransport())
        SetValue(24, 71, nRetryCount);
}

// ---- The test ----

void CNxtI2CTestDlg::StartTest(bool bContinuousTest) {
    bAbort = false;
    EnableWindowIfChanged(IDC_I2C_ONCE, !bContinuousTest);
    SetDlgItemTextIfChanged(IDC_I2C_CONTINUOUS, bContinuousTest ? "Stop Continuous" : "Send Continuous");
    // Must be set before SetMode, which runs the first pass at once and reads this flag. If that
    // pass finds nothing to do, StopTest has already restored the buttons when SetMode returns.
    bContinuous = bContinuousTest;
    SetMode(I2C_MODE_TEST);
}

void CNxtI2CTestDlg::StopTest() {
    bAbort = false;
    bContinuous = false;
    EnableWindowIfChanged(IDC_I2C_ONCE, true);
    SetDlgItemTextIfChanged(IDC_I2C_CONTINUOUS, "Send Continuous");
    // Recomputes the buttons from the ticked rows, since the line above enabled the single send
    // even if no row is ticked.
    UpdateRowControls();
}

void CNxtI2CTestDlg::SetMode(int nNewMode) {
    if (nMode == I2C_MODE_TEST)
        StepMode(STEP_EVENT_STOP);
    // These are placeholder values: the start event below makes RunTestPass look up each port's
    // first ticked row.
    for (Port& port : ports) {
        port.nRow = 0;
        port.nState = PORT_SEND;
    }
    nMode = nNewMode;
    if (nMode == I2C_MODE_TEST)
        StepMode(STEP_EVENT_START);
}

void CNxtI2CTestDlg::StepMode(int nHow) {
    if (nMode == I2C_MODE_TEST && RunTestPass(nHow))
        nMode = I2C_MODE_NONE;
}

// Moves the port to the next ticked row assigned to it. With rows 1 and 3 ticked, row 1 leads to
// row 3; after row 3 the search returns to row 1 when bWrap is set and otherwise ends the port.
void CNxtI2CTestDlg::AdvanceToNextRow(int nPort, int nAfterRow, bool bWrap) {
    Port& port = ports[nPort];
    port.nState = PORT_SEND;
    int r = nAfterRow;
    // kRows steps are enough to come back to the starting row, so with bWrap a port with a single
    // ticked row repeats that row.
    for (int n = 0; n < kRows; ++n) {
        ++r;
        if (r >= kRows) {
            if (!bWrap) {
                port.nState = PORT_DONE;
                return;
            }
            r = 0;
        }
        if (rows[r].bSelected && rows[r].nPort == nPort) {
            SleepMsec(5);
            port.nRow = r;
            // Starts the clock for the row's time limits.
            port.nStart = NowMsec();
            port.nState = PORT_SEND;
            return;
        }
    }
    // Reached when the whole table holds no ticked row for this port, also on the first search
    // from -1. RunTestPass then skips the port until OnSelectRow gives it a row.
    port.nRow = kNoRow;
    port.nState = PORT_DONE;
}

// Makes one step for each port and returns true once none has work left. Nothing here waits for a
// reply: an unanswered port stays in its state and is asked again on the next pass.
bool CNxtI2CTestDlg::RunTestPass(int nHow) {
    if (nHow == STEP_EVENT_STOP)
        return false;
    if (nHow == STEP_EVENT_START)
        for (int p = 0; p < kPorts; ++p)
            AdvanceToNextRow(p, -1, false);
    bool bRunning = false;
    for (int p = 0; p < kPorts; ++p) {
        Port& port = ports[p];
        if (port.nRow == kNoRow)
            continue;
        // Copied first because the helpers below may move the port to another row, while the rest
        // of this step still concerns this one.
        const int r = port.nRow;
        // Counted from the start of the row, not of the state: sending, awaiting and verifying all
        // draw on the same clock.
        const int64_t nElapsed = NowMsec() - port.nStart;
        // An abort ends the waiting of a single run at once. In a continuous run a message already
        // sent may still get its reply within the limit.
        const bool bLate = bAbort && !bContinuous;
        switch (port.nState) {
        case PORT_SEND:
        case PORT_SEND_VERIFY:
            if (!bAbort && nElapsed <= 5000) {
                if (port.nState == PORT_SEND && ParseI2CMessage(rows[r].strMessage).size() > kMaxMessage) {
                    SetReply(r, "Message longer than 16 bytes: not sent");
                    AdvanceToNextRow(p, r, bContinuous);
                } else if (port.nState == PORT_SEND ? SendRowMessage(r, p) : SendVerifyRead(r, p)) {
                    // On false the state is left alone: either the send is tried again next pass,
                    // or the helper has already moved the port to another row and this must not
                    // overwrite that.
                    port.nState = port.nState == PORT_SEND ? PORT_AWAIT_REPLY : PORT_AWAIT_VERIFY;
                }
            } else {
                if (!bContinuous)
                    SetReply(r, bAbort ? "Aborted" : "Timed Out");
                AdvanceToNextRow(p, r, !bAbort);
            }
            break;
        case PORT_AWAIT_REPLY:
            if (!bLate && nElapsed <= (bContinuous ? 2500 : 5000)) {
                // A row that expects no reply is a plain write. With verifying on, its status is
                // checked by SendVerifyRead before the bytes are read back.
                if (rows[r].nReplyLength == 0 && bVerifyWrite)
                    port.nState = PORT_SEND_VERIFY;
                else if (CheckReplyAndRead(r, p))
                    AdvanceToNextRow(p, r, bContinuous);
            } else {
                if (!bContinuous)
                    SetReply(r, bAbort ? "Aborted" : "I2C Read Timed Out");
                bAbort = false;
                port.nState = PORT_DONE;
            }
            break;
        case PORT_AWAIT_VERIFY:
            if (!bLate && nElapsed <= (bContinuous ? 500 : 1500)) {
                if (ReadVerify(r, p))
                    AdvanceToNextRow(p, r, bContinuous);
            } else {
                if (!bContinuous)
                    SetReply(r, bAbort ? "Aborted" : "Write Verify Timed Out");
                bAbort = false;
                AdvanceToNextRow(p, r, true);
            }
            break;
        default:
            break;
        }
        // One port still at work keeps the test going, even if the others are done.
        if (port.nState != PORT_DONE && port.nRow != kNoRow)
            bRunning = true;
    }
    if (bRunning)
        return false;
    StopTest();
    return true;
}

// False means there was no link or the query failed, and the operation has been aborted. An error
// status still returns true, so callers must look at nStatus before they trust nBytes.
bool CNxtI2CTestDlg::GetI2CStatus(int nPort, int nRow, bool bShowBox, int& nStatus, int& nBytes) {
    CKestrafon* pTransport = GetCurrentNxtTransport();
    uint8_t nReady = 0;
    if (!pTransport || !pTransport->lsGetStatus(nPort, nStatus, nReady)) {
        AbortOperation();
        return false;
    }
    nBytes = nReady;
    if (nStatus == kStatusNotConfigured) {
        SetReply(nRow, "Not configured as I2C");
        if (bShowBox) {
            I2cMessage("Please configure sensor port as I2C!!");
            AbortOperation();
        }
    } else if (nStatus == kStatusBusError) {
        // After a bus error the byte count is dropped, so no caller tries to read a reply.
        nBytes = 0;
    }
    return true;
}

bool CNxtI2CTestDlg::SendRowMessage(int r, int nPort) {
    if (bAbort)
        return true;
    CKestrafon* pTransport = GetCurrentNxtTransport();
    if (!pTransport)
        return false;
    Row& row = rows[r];
    // The port is checked only before a row's first send. Ticking the row, or having it unticked
    // when the controls are updated, arms the check again.
    if (row.bFirstSend) {
        int nStatus = 0, nBytes = 0;
        if (!GetI2CStatus(nPort, r, true, nStatus, nBytes))
            return false;
        // The port is still busy. bFirstSend stays set, so the next pass repeats the whole check.
        if (nStatus == kStatusPending)
            return false;
        if (nStatus == kStatusNotConfigured) {
            SetReply(r, "Not configured as I2C");
            I2cMessage("Please configure sensor port as I2C!! [i.e. 'lowSpeed0' or 'lowSpeed9V0'");
            // The row ends here with its reason shown (the abort would overwrite it otherwise).
            AdvanceToNextRow(nPort, r, false);
            return false;
        }
        if (nStatus != 0 && nStatus != kStatusBusError)
            SetReply(r, "Bad Reply Status");
        row.bFirstSend = false;
        UpdateRowCells(r);
        // Bytes left from an earlier transfer are read away, or they would be taken for the reply
        // to this message.
        if (nBytes > 0)
            DiscardExtraReplyBytes(r);
    }
    std::vector<uint8_t> bytes = ParseI2CMessage(row.strMessage);
    pTransport->setLogCallback(LogText);
    bool bOk = pTransport->lsWrite(nPort, bytes.data(), int(bytes.size()), row.nReplyLength, 0, 0);
    // Counts attempts: a write that fails is counted too, and once more when the next pass repeats
    // it.
    RecordResult(RESULT_SENT, r);
    return bOk;
}

// True means the row is finished, with a reply or with an error shown, and the caller moves on.
// False means ask again on the next pass, until the time limit.
bool CNxtI2CTestDlg::CheckReplyAndRead(int r, int nPort) {
    int nStatus = 0, nBytes = 0;
    if (!GetI2CStatus(nPort, r, false, nStatus, nBytes))
        return false;
    if (nStatus == kStatusBusError) {
        RecordResult(RESULT_BUS_ERROR, r);
        SetReply(r, "I2C Bus Error");
        return true;
    }
    if (nStatus == kStatusNotConfigured) {
        SetReply(r, "Not configured as I2C");
        return true;
    }
    if (nStatus == kStatusPending)
        return false;
    if (nStatus != 0) {
        SetReply(r, "Bad Reply Status");
        return true;
    }
    Row& row = rows[r];
    // A partial reply is left on the brick until all expected bytes are there.
    if (nBytes < row.nReplyLength)
        return false;
    // Reached for a write with verifying off: a zero status is all there is to wait for.
    if (row.nReplyLength == 0) {
        SetReply(r, std::string());
        return true;
    }
    uint8_t buffer[64] = {};
    // The transport is used without a test because GetI2CStatus returns true only when it found
    // one.
    if (!GetCurrentNxtTransport()->lsRead(nPort, buffer)) {
        RecordResult(RESULT_NO_REPLY, r);
        return true;
    }
    // The first byte holds the number of bytes read and the data follows it; the count is capped
    // at 16, the longest reply a row can ask for.
    int nCount = std::min<int>(buffer[0], 16);
    std::string strText = FormatI2CReply(buffer + 1, nCount);
    if (strText == row.strReference) {
        RecordResult(RESULT_REPLY_SAME, r);
    } else {
        RecordResult(RESULT_REPLY_DIFFERS, r);
        // The reference follows the latest reply, so the counter shows changes, not distance from
        // a fixed value. From an empty reference, replies A, A, B, B, A count three differences.
        row.strReference = strText;
    }
    SetReply(r, strText);
    return true;
}

// Ends the row on an error status and returns true, with the port already moved on. Zero and
// pending both return false, so the callers must tell those two apart themselves.
bool CNxtI2CTestDlg::EndRowOnVerifyStatus(int r, int nPort, int nStatus, const char* pszBusError) {
    if (nStatus == 0 || nStatus == kStatusPending)
        return false;
    if (nStatus == kStatusBusError) {
        RecordResult(RESULT_BUS_ERROR, r);
        SetReply(r, pszBusError);
    } else {
        SetReply(r, nStatus == kStatusNotConfigured ? "Not configured as I2C" : "Bad Reply Status");
    }
    AdvanceToNextRow(nPort, r, bContinuous);
    return true;
}

bool CNxtI2CTestDlg::SendVerifyRead(int r, int nPort) {
    int nStatus = 0, nBytes = 0;
    if (!GetI2CStatus(nPort, r, false, nStatus, nBytes))
        return false;
    // False in both cases, for different reasons: after an error the port already stands on its
    // next row, while a pending status means trying again.
    if (EndRowOnVerifyStatus(r, nPort, nStatus, "I2C Bus Error on Write") || nStatus == kStatusPending)
        return false;
    if (nBytes > 0) {
        DiscardExtraReplyBytes(r);
        // The verify read goes out on a later pass, once the status shows no bytes waiting.
        return false;
    }
    std::vector<uint8_t> bytes = ParseI2CMessage(rows[r].strMessage);
    // The first two bytes of the message are sent again and the rest is what should come back. For
    // "02 42 10 20" that means sending 02 42 and asking for 2 bytes. A shorter message is padded
    // with zeros and asks for none.
    int nData = std::max(0, int(bytes.size()) - 2);
    if (bytes.size() < 2)
        bytes.resize(2, 0);
    return GetCurrentNxtTransport()->lsWrite(nPort, bytes.data(), 2, nData, 0, 0);
}

bool CNxtI2CTestDlg::ReadVerify(int r, int nPort) {
    int nStatus = 0, nBytes = 0;
    if (!GetI2CStatus(nPort, r, false, nStatus, nBytes))
        return false;
    // The row has already been advanced here. Returning true would make RunTestPass advance again
    // and pass over a row.
    if (EndRowOnVerifyStatus(r, nPort, nStatus, "I2C Bus Error on Verify"))
        return false;
    std::vector<uint8_t> bytes = ParseI2CMessage(rows[r].strMessage);
    int nData = std::max(0, int(bytes.size()) - 2);
    // Only pending is left as a nonzero status at this point, so this waits for the transfer to
    // finish and all data bytes to arrive.
    if (nStatus != 0 || nBytes < nData)
        return false;
    uint8_t buffer[64] = {};
    if (!GetCurrentNxtTransport()->lsRead(nPort, buffer)) {
        RecordResult(RESULT_NO_REPLY, r);
        return true;
    }
    int nCount = std::min<int>(buffer[0], 16);
    bool bEqual = true;
    // Reply byte i is compared with message byte i + 2. For "02 42 10 20" the reply must hold 10
    // then 20; a byte beyond the end of the message counts as a difference.
    for (int i = 0; i < nCount; ++i)
        if (2 + i >= int(bytes.size()) || buffer[1 + i] != bytes[size_t(2 + i)])
            bEqual = false;
    std::string strHex;
    FormatHexDump(buffer + 1, nCount, strHex);
    SetReply(r, FormatText("Read Verify: %s", strHex.c_str()));
    RecordResult(bEqual ? RESULT_VERIFY_SAME : RESULT_VERIFY_DIFFERS, r);
    return true;
}

void CNxtI2CTestDlg::DiscardExtraReplyBytes(int r) {
    LogText("Some Extra reply bytes discarded", 20);
    SetReply(r, "Unexpected Reply Bytes before verify");
    uint8_t buffer[64] = {};
    if (CKestrafon* pTransport = GetCurrentNxtTransport())
        pTransport->lsRead(rows[r].nPort, buffer);
}

void CNxtI2CTestDlg::RecordResult(int nKind, int r) {
    Row& row = rows[r];
    switch (nKind) {
    case RESULT_SENT:
        ShowCount(r, COUNT_MESSAGES);
        // Returns at once, since sending says nothing about success and must not touch
        // bLastSuccess.
        return;
    case RESULT_BUS_ERROR:
        ShowCount(r, COUNT_BUS);
        break;
    case RESULT_NO_REPLY:
        ShowCount(r, COUNT_NO_REPLY);
        break;
    case RESULT_REPLY_DIFFERS:
        ShowCount(r, COUNT_DIFFERS);
        break;
    case RESULT_VERIFY_DIFFERS:
        ShowCount(r, COUNT_FAILED);
        break;
    default:
        break;
    }
    // A verify that read back other bytes is a failure as much as a bus error.
    bool bSuccess = nKind != RESULT_BUS_ERROR && nKind != RESULT_VERIFY_DIFFERS;
    // Counts only the change from good to bad: good, bad, bad, good, bad adds two. A missing or a
    // changed reply has its own counter and leaves the row good here.
    if (!bSuccess && row.bLastSuccess)
        ShowCount(r, COUNT_TURNED_BAD);
    row.bLastSuccess = bSuccess;
}

void CNxtI2CTestDlg::ShowCount(int r, int nCount) {
    // Indexed by the COUNT_ values, so the order must follow those constants.
    static const int kIds[] = {IDC_I2C_FAILED,     IDC_I2C_COUNT,    IDC_I2C_BUS_ERRORS,
                               IDC_I2C_TURNED_BAD, IDC_I2C_NO_REPLY, IDC_I2C_DIFF_MSG};
    ++rows[r].anCounts[nCount];
    SetDlgItemTextIfChanged(kIds[nCount] + r, FormatText("%d", rows[r].anCounts[nCount]));
}

void CNxtI2CTestDlg::ResetRowCounters(int r) {
    for (int& n : rows[r].anCounts)
        n = 0;
    for (int nId : {IDC_I2C_FAILED, IDC_I2C_COUNT, IDC_I2C_BUS_ERRORS, IDC_I2C_TURNED_BAD, IDC_I2C_NO_REPLY,
                    IDC_I2C_DIFF_MSG})
        SetDlgItemTextIfChanged(nId + r, "0");
    // The row counts as good after a reset, so its first failure is recorded as a turn to bad.
    rows[r].bLastSuccess = true;
}

std::string CNxtI2CTestDlg::FailedCellText(int r) const {
    const Row& row = rows[r];
    // Only a ticked row without a reply can be verified, and only while verifying is on; in other
    // rows the cell stays blank rather than showing a zero.
    return bVerifyWrite && row.bSelected && row.nReplyLength == 0
               ? FormatText("%d", row.anCounts[COUNT_FAILED])
               : std::string();
}

void CNxtI2CTestDlg::UpdateRowControls() {
    bool bAny = false;
    for (int r = 0; r < kRows; ++r) {
        // An unticked row will have its port checked again before its next send, as the port may
        // have been set up differently by then.
        if (!rows[r].bSelected)
            rows[r].bFirstSend = true;
        bAny = bAny || rows[r].bSelected;
        SetDlgItemTextIfChanged(IDC_I2C_FAILED + r, FailedCellText(r));
    }
    EnableWindowIfChanged(IDC_I2C_ONCE, bAny && !bContinuous);
    // Stays enabled during a continuous run, when the same button stops it.
    EnableWindowIfChanged(IDC_I2C_CONTINUOUS, bAny);
}

void CNxtI2CTestDlg::UpdateRowCells(int r) {
    if (rows[r].nReplyLength == 0) {
        // A row that expects no reply has no differences to count, and can miss a reply only
        // through the verify read.
        if (!bVerifyWrite)
            EmptyControlText(IDC_I2C_NO_REPLY + r);
        EmptyControlText(IDC_I2C_DIFF_MSG + r);
    }
    SetDlgItemTextIfChanged(IDC_I2C_FAILED + r, FailedCellText(r));
}

void CNxtI2CTestDlg::SetReply(int r, const std::string& strText) {
    // Kept in the row as well, because ShowRow refills the cell from this field.
    rows[r].strReply = strText;
    SetDlgItemTextIfChanged(IDC_I2C_REPLY + r, strText);
}

// ---- The dialog's edits ----

void CNxtI2CTestDlg::OnSelectRow(int r, bool bSelected) {
    rows[r].bSelected = bSelected;
    if (bSelected) {
        rows[r].bFirstSend = true;
        // A port without a current row (or past the first rows) takes the newly ticked row.
        Port& port = ports[rows[r].nPort];
        // A port on one of the first rows is left alone; its next search in AdvanceToNextRow can
        // find the new row.
        if (nMode == I2C_MODE_TEST && port.nRow >= 4) {
            port.nRow = r;
            port.nState = PORT_SEND;
            port.nStart = NowMsec();
        }
    }
    UpdateRowControls();
    ShowRow(r);
}

void CNxtI2CTestDlg::OnRowPortChanged(int r, int nPort) {
    rows[r].nPort = std::clamp(nPort, 0, 3);
    // Brings in the type and mode of the newly chosen port. The counters are then cleared, as they
    // described the old one.
    ReadPortTypeAndMode(rows[r].nPort);
    ResetRowCounters(r);
}

void CNxtI2CTestDlg::OnRowMessageChanged(int r, const std::string& strText) {
    ResetRowCounters(r);
    rows[r].strMessage = strText;
}

void CNxtI2CTestDlg::OnRowReplyLengthChanged(int r, int nLength) {
    nLength = std::clamp(nLength, 0, 16);
    // Entering the same length again keeps the counters. ShowRow below runs either way, so an
    // entry of 20 is shown as the clamped 16.
    if (nLength != rows[r].nReplyLength) {
        rows[r].nReplyLength = nLength;
        ResetRowCounters(r);
    }
    ShowRow(r);
}

void CNxtI2CTestDlg::OnRowReplyTyped(int r, const std::string& strText) {
    rows[r].strReply = strText;
    // A typed text becomes the reference: the next reply counts as the same only if FormatI2CReply
    // gives exactly this text.
    rows[r].strReference = strText;
}

void CNxtI2CTestDlg::OnCommand(int nId) {
    switch (nId) {
    case IDC_I2C_ONCE:
        StartTest(false);
        break;
    case IDC_I2C_CONTINUOUS:
        if (GetControlText(IDC_I2C_CONTINUOUS) == "Send Continuous")
            StartTest(true);
        else
            AbortOperation();
        break;
    case IDC_I2C_CLEAR_COUNTS:
        for (int r = 0; r < kRows; ++r)
            ResetRowCounters(r);
        break;
    case IDC_I2C_CLEAR_FIELDS:
        for (Row& row : rows) {
            // Only the texts are cleared; ports, reply lengths, ticks and counters stay as they
            // are.
            row.strMessage.clear();
            row.strReply.clear();
        }
        ShowAll();
        break;
    case IDC_I2C_SLOW:
    case IDC_I2C_FASTER:
    case IDC_I2C_FASTEST:
        // Turns the button into speed 0, 1 or 2, which needs the three ids to be consecutive and
        // in this order.
        SetAllI2CSpeed(nId - IDC_I2C_SLOW);
        break;
    default:
        CNxtToolDlg::OnCommand(nId);
        break;
    }
}

void OpenNxtI2CTestWindow(const std::function<CNxtI2CTestDlg*()>& fnMake) {
    // An I2C test window that is already open is brought forward, with its running test and
    // counters kept.
    if (CCommWindowDlg* pActive = GetActiveCommWindowDlg(); pActive && pActive->GetWindowKind() == 17) {
        pActive->RestoreForeground();
        return;
    }
    // The other robot window has to close first. If it does not, or the transport library cannot
    // be loaded, no window is opened.
    if (!CloseCommWindow(false) || !platform::nxt::LoadKestrafonLibrary())
        return;
    // fnMake must be set and must return a window, since the result is used directly.
    CNxtI2CTestDlg* pWindow = fnMake();
    pWindow->OpenOrClose();
}
