// The link family: one current link carries every exchange with the robot. CCommLinkHandler is
// the base of every link; CCommLinkMessaging the byte-stream links that frame RCX messages
// (framing and the exchange in byte_protocol.cpp, the receive state machine in
// receive_machine.cpp); the serial tower link is in serial_link.h. Each link object holds the
// whole state of its connection (rings, buffers, counts, statistics, the receive machine, the
// last reply and error, the complement options) and reads its time from the clock it was given,
// so that two links can be open at once and tests can run a link on a clock that costs no real
// time. Callers read an exchange's reply and error from the link they sent through.
#pragma once
#include "core/opcodes.h"
#include "link/link_statistics.h"
#include "link/receive_ring.h"
#include "platform/clock.h"
#include "platform/serial_port.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CCommLinkHandler;

// The most bytes one read or one write of a byte-stream link carries.
constexpr int kSerialBufferSize = 1500;
namespace platform::nxt {
class CKestrafon;
}

// The current link, null when there is none; owned by the robot window that made it.
extern CCommLinkHandler* g_pCurrentLink;
// Set until the first robot window of the session has set its link's complement mode on; read
// and cleared by the robot window.
extern bool g_bComplementChangePending;
// The complement options of the current link; without one, those a new link starts with.
bool CurrentComplementSend();
bool CurrentComplementReply();

// The communications trace level (setting "bTraceTowerMessages"), safe from any thread.
int LinkTraceLevel();
// LogMessage when the trace level is at least nLevel.
void LinkLog(int nLevel, const std::string& strText, uint32_t nColourIndex = 15);

// The firmware notice of the first link. A new link only marks it; the window shows it with
// ShowPendingFirmwareNotice once it no longer holds "Messaging" (never inside an idle step).
void ShowFirmwareNoticeOnce();
bool IsFirmwareNoticePending();
void ShowPendingFirmwareNotice();
// Boxes an exchange found necessary (the weak tower battery), shown on the user-interface thread
// by whoever has just released "Messaging"; elsewhere nothing happens.
void ShowPendingLinkNotices();

// The clock new links read their time from (null: the system's clock); answers the one it
// replaced. Tests pass one that moves on when the link waits.
IClock* SetNewLinkClock(IClock* pClock);

// Puts the link layer's process-wide state back to its start (tests).
void ResetLinkLayerForTests();
void ResetByteProtocolForTests();

class CCommLinkHandler {
  public:
    CCommLinkHandler();
    virtual ~CCommLinkHandler();
    CCommLinkHandler(const CCommLinkHandler&) = delete;
    CCommLinkHandler& operator=(const CCommLinkHandler&) = delete;

    virtual void Close() = 0;
    virtual bool IsOpen() = 0;
    virtual bool Open(std::string& strErrorText) = 0;
    virtual bool Connect(std::string& /*strErrorText*/, bool& /*bCancelled*/) { return false; }
    virtual void FlushInput() {}
    virtual bool IsSerialPort() { return false; }
    virtual bool IsIrTower() { return false; }
    virtual void SetInterCharTimeout(int /*nMsec*/) {}
    // A null name starts the brick's default program.
    virtual bool StartProgram(const char* /*pszName*/, bool /*bFlag*/) { return false; }
    virtual bool GetCurrentProgramName(std::string& strName) {
        strName.clear();
        return true;
    }
    virtual void AnnounceLinkSettings() {}
    virtual void ResetStatistics() {}
    virtual void ResetCounters() {}
    virtual bool GetCounters(int (&/*anRecord*/)[5]) { return false; }
    virtual void GetSettingsText(bool /*bComplement*/, std::string& strText) { strText.clear(); }
    // Sets both complement options (and the mode the next link starts with).
    virtual void SetComplementMode(bool bOn, bool bForce);
    virtual bool IsUsbTower() { return false; }
    // The NXT link's transport object; null on every other link and while closed.
    virtual platform::nxt::CKestrafon* GetNxtTransport() { return nullptr; }
    virtual bool SendMessageAndGetReply(const uint8_t* pMsg, int nLength, int nReplyLength, int nAttempts,
                                        bool bComplementSend, bool bComplementReply) = 0;
    virtual bool CheckTowerPresent() { return true; }
    virtual void UseShortLinkDelay() {}
    virtual void UseDefaultLinkDelay() {}
    virtual void SetLinkDelay(int /*nMsec*/) {}
    virtual int GetLinkDelay() { return 0; }
    // The message log line of one attempt.
    virtual void LogOutgoingMessage(int nAttempt, int nLength, const uint8_t* pMsg, bool bComplement);
    virtual bool PollUnsolicitedInput() { return false; }
    virtual void GetSizeLimits(int& nFirst, int& nSecond) {
        nFirst = 100000;
        nSecond = 100000;
    }
    virtual void ReportStatistics() {}
    virtual void SetPreambleSize(int /*nSize*/) {}
    virtual bool IsByteStream() { return false; }
    bool AreSystemParametersSent() const { return bSystemParametersSent; }
    void SetSystemParametersSent(bool bSent) { bSystemParametersSent = bSent; }
    // The link's time: every stamp, wait and time-out of this link.
    IClock& Clock() const { return *m_pClock; }
    void SetClock(IClock& clock) { m_pClock = &clock; }
    int64_t Now() const { return m_pClock->NowTicks(); }

    // The reply of the last successful exchange: the reply opcode, then its data bytes.
    std::string strLinkReply;
    // The last error text of this link: why its last open, send or exchange failed.
    std::string strLastCommError;
    // A failure of this link: kept as its last error and logged at trace level 1.
    void NoteFailure(const std::string& strText, uint32_t nColourIndex = 15);
    // Complement each sent byte; expect each reply byte complemented. A new link takes the mode
    // the robot was left in: the RCX keeps it from one link to the next.
    bool bComplementSend = true;
    bool bComplementReply = true;
    // Cleared by the robot window once an exchange has succeeded in the link's complement mode.
    bool bComplementStateUnconfirmed = true;
    // The open failure of the port: logged at trace level 3, kept as the link's last error; the text.
    std::string ReportPortOpenFailure(const std::string& strSystemError);
    // The frame the receive state machine delivered last without a request.
    std::string strReceivedText;
    std::atomic<int64_t> nLastByteTime{0};
    bool bResponded = false;
    // The traffic block: counted only by the byte-stream exchange.
    int nTotalMessages = 0;
    int nSuccessfulMessages = 0;
    int anAttempts[6] = {0, 0, 0, 0, 0, 0}; // [0] failed, [n] succeeded on attempt n
    int64_t nTotalResponseTime = 0;
    int64_t nShortestResponseTime = 0; // of the replies nTotalResponseTime sums; 0 while none
    int64_t nTotalReplyTime = 0;
    int nReplyBytesAfterFirst = 0;
    // A successful exchange into the traffic block: its attempt, and its reply's response time
    // net of one byte's time (0 when the reply came sooner) into the summed and the shortest time.
    void CountSuccessfulReply(int nAttempt, int64_t nResponseTicks, int64_t nByteTicks);
    bool bCountingOff = false;
    std::string strPortName;
    bool bSystemParametersSent = false;
    bool bSkipsRobotSetup = false;
    // What the link counts per opcode and per read, and its traffic (link_statistics.h).
    CLinkStatistics statistics;
    // Error counts; the receive errors are counted by the serial watch thread.
    std::atomic<int> nBadReplyChecksums{0};
    std::atomic<int> nPseudoChecksums{0};
    std::atomic<int> nReceiveParityErrors{0};
    std::atomic<int> nReceiveFramingErrors{0};
    std::atomic<int> nReceiveOverruns{0};

  protected:
    void SetComplementOptions(bool bOn);

  private:
    IClock* m_pClock;
};

// One delay timer per byte-stream link, in ticks.
struct CDelayTimer {
    int64_t nDuration = 0;
    int64_t nStart = 0;
};

// The receive machine's states, one per field of an RCX frame (the preamble is skipped in the
// first two); their names are the ones the trace prints.
enum eReceiveState : int {
    waitFirstHdrByteOrOpcode = 0,
    waitMoreHdrBytesOrOpcode = 1,
    waitOpcodeInverse = 2,
    waitData = 3,
    waitDataInverse = 4,
    waitChecksum = 5,
    waitChecksumInverse = 6,
    kReceiveStateCount = 7,
};

class CCommLinkMessaging : public CCommLinkHandler {
  public:
    CCommLinkMessaging();
    ~CCommLinkMessaging() override;

    bool IsOpen() override;
    bool Open(std::string& strErrorText) override;
    void FlushInput() override;
    void SetInterCharTimeout(int nMsec) override { nInterCharTimeoutSetting = nMsec; }
    void AnnounceLinkSettings() override;
    void ResetStatistics() override;
    void ResetCounters() override;
    void SetComplementMode(bool bOn, bool bForce) override;
    bool SendMessageAndGetReply(const uint8_t* pMsg, int nLength, int nReplyLength, int nAttempts,
                                bool bComplementSend, bool bComplementReply) override;
    void UseShortLinkDelay() override;
    void UseDefaultLinkDelay() override;
    void SetLinkDelay(int nMsec) override { nLinkDelay = nMsec; }
    int GetLinkDelay() override { return nLinkDelay; }
    bool PollUnsolicitedInput() override;
    void ReportStatistics() override;
    void SetPreambleSize(int nSize) override { nPreambleSize = nSize; }
    bool IsByteStream() override { return true; }

    // The logged write; false when the port refused it or the bytes do not fit one write.
    virtual bool WriteBytes(const uint8_t* pBuffer, int nCount);
    virtual bool IsTransmitComplete() { return true; }
    virtual void Purge() = 0;
    virtual bool IsTowerLink() { return false; }
    virtual void SetTransmitRange(int /*nRange*/, int& /*nApplied*/) {}
    virtual void SetCarrierFrequency(int& /*nKHz*/) {}
    virtual void SetTimeouts(int /*nFirst*/, int /*nBetween*/, int /*nWrite*/) {}
    virtual bool SetupPort(int nBaudIndex, int nParity, std::string& strErrorText, bool bResetStatistics,
                           bool bReportErrors) = 0;
    virtual int GetCarrierFrequency() { return 0; }
    virtual bool IsBaudIndexSupported(int nIndex) = 0;
    bool WriteStamped(const uint8_t* pBuffer, int nCount);
    virtual bool ReadRaw(CReceiveRingBuffer& into, int nCount) = 0;
    int64_t ByteTimeTicks() const;
    int ByteTimeMsec() const;
    bool WindowSkipsRobotSetup();
    virtual bool EchoesOwnOutput() { return false; }
    virtual bool SetRts(bool /*bOff*/) { return false; }
    virtual bool GetCts() { return false; }
    virtual bool IsParitySupported(int nParity);
    virtual bool StatisticsText(std::string& strText);
    virtual bool NeedsKeepAlive() { return false; }
    bool ReadExpected(CReceiveRingBuffer& into, int nCount);
    // The write of the current write buffer (count bytes).
    virtual bool WriteRaw(int nCount, int& nWritten) = 0;

    void Configure(int nBaudIndexIn, int nParityIn, int nCarrierKHz, int nPreambleSizeIn,
                   int nTransmitRangeIn);

    // The delay timer.
    void StartDelayTimer(const char* pszName, int64_t nTicks);
    void StartDelayTimer(const std::string& strName, int64_t nTicks) {
        StartDelayTimer(strName.c_str(), nTicks);
    }
    void AddToDelayTimer(const char* pszName, int64_t nTicks);
    void AddToDelayTimer(const std::string& strName, int64_t nTicks) {
        AddToDelayTimer(strName.c_str(), nTicks);
    }
    void ResetDelayTimer();
    int64_t DelayTimerDeadline() const;
    int DelayTimerRemainingMsec() const;
    int DelayTimerRemainingMsecRoundedUp() const;
    bool WaitDelayTimer(bool bSleep);
    // The sleep WaitDelayTimer takes with this many milliseconds left.
    static int WaitQuantum(int nRemaining);

    // The byte protocol. The bounded retry policy of an exchange: every count and time-out it
    // keeps besides the link delay and the failure pause of the platform.
    struct ExchangePolicy {
        static constexpr int kQuietLinePasses = 15; // stray input restarts the pause at most this often
        static constexpr int kFlushReadsPerPass = 100;
        static constexpr int kTransmitSlackMsec = 15; // beyond the frame's byte times
        static constexpr int kEchoWaitSlackMsec = 100;
        static constexpr int kEchoMismatchesTolerated = 2;
        static constexpr int kFirstReplyByteMsec = 100; // after the robot's processing delay
        static constexpr int kRestOfReplySlackMsec = 60;
        static constexpr int kLongReplyLength = 7; // a longer reply is followed by a longer pause
        static constexpr int kLongReplyPauseMsec = 20;
        static constexpr int kWeakBatteryLongReplyPauseMsec = 35;
        static constexpr int kCountedAttempts = 5; // anAttempts[1] to [5]
        static constexpr int kWeakBatteryFailures = 30;
    };
    // The frame of one request, built once for all its attempts.
    struct ExchangeFrame {
        uint8_t nOriginal = 0;    // the opcode asked for
        uint8_t nOpcode = 0;      // as sent: a repeat goes out with bit 0x08 flipped
        uint8_t nReplyOpcode = 0; // its complement
        int nPreamble = 0;
        std::vector<uint8_t> bytes;
        bool IsAlive() const { return nOpcode == opcAlive || nOpcode == (opcAlive ^ 0x08); }
    };
    // What one attempt received and when.
    struct ReplyReception {
        int nExpected = 0; // bytes, the preamble taken off once it is found
        bool bUnlockCase = false;
        int64_t nResponseTime = 0;
        int64_t nFirstReadNewest = 0;
        int64_t nLastReplyByteTime = 0;
        int nBytesAfterFirst = 0;
        uint8_t nSum = 0; // of the reply bytes, and the checksum byte that came with them
        uint8_t nReceivedChecksum = 0;
    };
    ExchangeFrame BuildFrame(const uint8_t* pMsg, int nLength, bool bComplementSend);
    void StartPauseBeforeAttempt(int nAttempt);
    // False when the window was cancelled.
    bool WaitForQuietLine();
    bool SendFrame(const ExchangeFrame& frame, int64_t& nTransmitEnd, bool& bEchoFailed);
    void ReceiveReply(const ExchangeFrame& frame, int64_t nTransmitEnd, ReplyReception& reply);
    bool CheckReply(const ExchangeFrame& frame, int nReplyLength, bool bComplementReply,
                    ReplyReception& reply);
    bool CheckReplyFirstByte(const ExchangeFrame& frame);
    bool CheckReplyLength(bool bComplementReply, const ReplyReception& reply, bool& bPseudo);
    bool TakeReplyBytes(bool bComplementReply, bool bPseudo, ReplyReception& reply);
    bool CheckReplyChecksum(const ExchangeFrame& frame, int nReplyLength, const ReplyReception& reply);
    bool CheckReplyOpcode(const ExchangeFrame& frame);
    void RecordSuccess(const ExchangeFrame& frame, const uint8_t* pMsg, int nLength, int nAttempt,
                       const ReplyReception& reply);
    void RecordFailure(const ExchangeFrame& frame);
    bool TransmitAndDiscardEcho(int nFrameLength, const uint8_t* pFrame, int64_t& nTransmitEnd);
    bool AnalyzeReplyPreamble(uint8_t nReplyOpcode, std::string& strText, bool& bIrregular);
    void WarmUpLink();
    void SendFillCharacters();
    void SendTowerKeepAlive(bool bAfterFrame, bool bShortInterval);

    // The receive state machine.
    int ReceiveStepLogged(std::string& strOpcodeText, bool& bIsReply, std::string& strErrorText);
    int ReceiveStep(std::string& strErrorText, bool& bGotByte, uint8_t& nByte);
    int ExpectedMessageLength(uint8_t nByte, std::string& strOpcodeText, bool& bIsReply);
    void ReportReceiveError(const std::string& strText, int64_t nTime);

    int nParity = 0;
    int nBaudIndex = 9;
    CReceiveRingBuffer receiveRing;
    int nReceiveState = waitFirstHdrByteOrOpcode;
    int nCarrierFrequency = 38;
    int nInterCharTimeoutSetting = 0;
    int nReceiveTimeout = 70;
    int nLinkDelay = 45;
    bool bReceiveErrorReported = false;
    int nPreambleSize = 3;
    int nTransmitRange = 0;
    bool bReceivingReply = false;
    std::string strOpcodeText;
    std::atomic<int64_t> nLastTransmitTime{0};
    bool bLastExchangeSucceeded = false;
    int nLastReplyLength = 0;
    int64_t nLastExchangeTime = 0;
    CDelayTimer delayTimer;

    // ---- The byte port ----
    // The bytes the port delivered, time-stamped, and its event: set while the ring holds bytes.
    // The serial watch thread fills it; the exchanging thread empties it.
    CReceiveRingBuffer portRing;
    CManualResetEvent receiveDataEvent;
    // Where a read of the port lands and where a write is prepared, at most 1,500 bytes each.
    uint8_t abyReadBuffer[kSerialBufferSize] = {};
    uint8_t abyWriteBuffer[kSerialBufferSize] = {};
    int nBytesToWrite = 0;
    // Every byte through the port since the link was made, counted once it is in the port ring
    // or written (the traffic counters start again with the statistics).
    std::atomic<int64_t> nPortBytesIn{0};
    std::atomic<int64_t> nPortBytesOut{0};
    // Moves n bytes of the port ring into the given one and updates the event.
    void TakeFromPortRing(CReceiveRingBuffer& into, int n);
    // Appends n bytes of the read buffer to the port ring, the last stamped nEndTime.
    void AddReceivedBytes(int n, int64_t nEndTime, int64_t nPerByteInterval, int64_t& nUsedInterval);
    // At trace level 3: "<text>: <system error text>" in colour 20.
    virtual void ReportCommError(const std::string& strText);

    // ---- The exchange's own state ----
    int nLastSentOpcode = -1;
    // The weak-battery rule: exchanges after a successful long-reply exchange.
    int nWeakBatterySuccesses = 0;
    int nWeakBatteryFailures = 0;
    bool bWeakBatteryShown = false;
    std::atomic<int> nWeakBatteryPercentPending{-1}; // the warning found, not shown yet
    CReceiveRingBuffer echoRing;
    int nWaitCounter = 0;

    // ---- The receive machine's own state ----
    // The frame in progress: its expected length (first byte plus data) and running checksum.
    int nExpectedLength = 0;
    uint8_t nRunningChecksum = 0;
    // The bytes of the frame the receive machine completed last.
    std::string strCompletedFrame;
    // The preamble detector: true when b starts a frame after 55 FF 00.
    bool RecordReceivedByteHistory(uint8_t nByte, int nGapMsec);
    void ResetReceivedByteHistory();
    struct HistoryEntry {
        int nByte;
        int nGapMsec;
    };
    static constexpr int kHistory = 30;
    HistoryEntry aHistory[kHistory] = {};
    int nHistoryNewest = -1;
    int nHistoryCount = 0;
    HistoryEntry HistoryAt(int i) const;

    // ---- The serial device (the USB tower keeps its own) ----
    std::unique_ptr<platform::ISerialPort> pCommDevice;
    // Closes the device under "Messaging".
    void CloseSerialPort();
};

// The RCX link for the tower port setting; null on other platforms and for other port names.
CCommLinkHandler* CreateTowerLinkForPort();
CCommLinkMessaging* CreateSerialTowerLink();
// The USB tower link comes with its own subsystem; it registers its factory here.
using PfnCreateUsbTowerLink = CCommLinkHandler* (*)();
PfnCreateUsbTowerLink SetUsbTowerLinkFactory(PfnCreateUsbTowerLink pfn);
CCommLinkHandler* CreateUsbTowerLink();

void SelectSupportedBaudIndex(CCommLinkMessaging* pLink, int& nIndex);
void SelectSupportedParity(CCommLinkMessaging* pLink, int& nParity);

// The byte time at each baud index, for a counter of the given frequency (11 bits a byte).
int64_t ByteTimeTicksAt(int nBaudIndex, int64_t nFrequency);

// The receive state's name in the trace.
const char* ReceiveStateName(int nState);
