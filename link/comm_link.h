// The link family: one current link carries every exchange with the robot. CCommLinkHandler is
// the base of every link; CCommLinkMessaging the byte-stream links that frame RCX messages
// (framing and the exchange in byte_protocol.cpp, the receive state machine in
// receive_machine.cpp); the serial tower link is in serial_link.h. The process-wide state of the
// link layer lives here.
#pragma once
#include "link/receive_ring.h"

#include <atomic>
#include <cstdint>
#include <string>

class CCommLinkHandler;
namespace platform::nxt {
class CKestrafon;
}

// The current link, null when there is none; owned by the robot window that made it.
extern CCommLinkHandler* g_pCurrentLink;
// The reply of the last successful exchange: the reply opcode, then its data bytes.
extern std::string g_strLinkReply;
extern std::string g_strLastCommError;
// The bytes of the frame the receive state machine completed last.
extern std::string g_strReceivedText;
// Complement each sent byte; expect each reply byte complemented. Both on at start.
extern bool g_bComplementSend;
extern bool g_bComplementReply;
// Held for the robot window, which reads and clears them.
extern bool g_bComplementChangePending;
extern bool g_bComplementStateUnconfirmed;

// Error counts of the link layer. The receive errors are counted by the serial watch thread.
extern std::atomic<int> g_nBadReplyChecksums;
extern std::atomic<int> g_nPseudoChecksums;
extern std::atomic<int> g_nReceiveParityErrors;
extern std::atomic<int> g_nReceiveFramingErrors;
extern std::atomic<int> g_nReceiveOverruns;

void ClearLastCommError();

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

    // The frame the receive state machine delivered last without a request.
    std::string strReceivedText;
    std::atomic<int64_t> nLastByteTime{0};
    bool bResponded = false;
    // The traffic block: counted only by the byte-stream exchange.
    int nTotalMessages = 0;
    int nSuccessfulMessages = 0;
    int anAttempts[6] = {0, 0, 0, 0, 0, 0}; // [0] failed, [n] succeeded on attempt n
    int64_t nTotalResponseTime = 0;
    int64_t nShortestResponseTime = 0;
    int64_t nTotalReplyTime = 0;
    int nReplyBytesAfterFirst = 0;
    bool bCountingOff = false;
    std::string strPortName;
    bool bSystemParametersSent = false;
    bool bSkipsRobotSetup = false;
};

// One delay timer per byte-stream link, in ticks.
struct CDelayTimer {
    int64_t nDuration = 0;
    int64_t nStart = 0;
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

    // The byte protocol.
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
    int nReceiveState = 0;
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
};

// The RCX link for the tower port setting; null on other platforms and for other port names.
CCommLinkHandler* CreateTowerLinkForPort();
CCommLinkMessaging* CreateSerialTowerLink();
// The USB tower link comes with its own subsystem; it registers its factory here.
using PfnCreateUsbTowerLink = CCommLinkHandler* (*)();
PfnCreateUsbTowerLink SetUsbTowerLinkFactory(PfnCreateUsbTowerLink pfn);
CCommLinkHandler* CreateUsbTowerLink();

// The open failure of a port: logged at trace level 3, kept as the last link error; the text.
std::string ReportPortOpenFailure(const std::string& strPortName, const std::string& strSystemError);

void SelectSupportedBaudIndex(CCommLinkMessaging* pLink, int& nIndex);
void SelectSupportedParity(CCommLinkMessaging* pLink, int& nParity);

// The byte time at each baud index, for a counter of the given frequency (11 bits a byte).
int64_t ByteTimeTicksAt(int nBaudIndex, int64_t nFrequency);

// The receive state's name in the trace.
const char* ReceiveStateName(int nState);
// The preamble detector of the receive machine: true when b starts a frame after 55 FF 00.
bool RecordReceivedByteHistory(uint8_t nByte, int nGapMsec, int nReceiveTimeout);
void ResetReceivedByteHistory();
