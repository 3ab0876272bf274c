// The USB infrared tower link.
#include "link/usb_tower_link.h"

#include "core/elapsed_time.h"
#include "core/info_output.h"
#include "core/link_services.h"
#include "core/message_box.h"
#include "core/settings.h"
#include "link/com_port_list.h"
#include "link/link_format.h"
#include "link/link_window.h"
#include "link/serial_link.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace {

// Settings are read directly on the user interface thread. Any other thread goes through
// ReadSetting, so code that may run on a link thread should fetch its values here instead of
// touching theSettings.
int Setting(int32_t CVeltraSettingsData::*pMember) {
    return IsUserInterfaceThread() ? theSettings.*pMember : ReadSetting(pMember);
}

} // namespace

// Index 1 gives 4800 and indexes 2 and 6 both give 9600. Everything else, including an index out
// of range, falls back to 2400, so the caller gets no sign that its index was unknown.
int UsbTowerSpeedForBaudIndex(int nBaudIndex) {
    switch (nBaudIndex) {
    case 1:
        return platform::TOWER_SPEED_4800;
    case 2:
    case 6:
        return platform::TOWER_SPEED_9600;
    default:
        return platform::TOWER_SPEED_2400;
    }
}

// Fills one duty value for each of the ranges 1 to 3 and returns how many entries are valid. On 0
// the arrays are left untouched, so callers must loop on the returned count.
int UsbTowerDutyCycles(int nKHz, int (&anRanges)[3], int (&anValues)[3]) {
    static const int k38[3] = {800, 250, 800};
    static const int k76[3] = {400, 125, 400};
    // The nearest carrier wins within 19 kHz, and 38 is tested first: 19 to 57 takes k38, 58 to 95
    // takes k76. For example 57 is 19 away from both and gets k38, while 18 or 96 matches neither.
    const int* pValues = std::abs(nKHz - 38) <= 19 ? k38 : std::abs(nKHz - 76) <= 19 ? k76 : nullptr;
    if (!pValues)
        return 0;
    for (int i = 0; i < 3; ++i) {
        anRanges[i] = i + 1;
        anValues[i] = pValues[i];
    }
    return 3;
}

// Can be called repeatedly: without a tower it does nothing. The device is released under the link
// lock, which keeps it alive for other code that holds the lock while using it.
void CCommLinkUsbTower::CloseUsbTower() {
    platform::CNamedLockGuard lock(g_commLinkLock);
    if (!pUsbTower)
        return;
    if (LinkTraceLevel() >= 3 && GetActiveLinkWindow())
        LogMessage("\nClose Communication Link", 15);
    pUsbTower.reset();
}

CCommLinkUsbTower::CCommLinkUsbTower() {
    nDriverErrorsShown = 0;
}

CCommLinkUsbTower::~CCommLinkUsbTower() {
    CloseUsbTower();
}

void CCommLinkUsbTower::Close() {
    CloseUsbTower();
}

bool CCommLinkUsbTower::IsOpen() {
    return pUsbTower != nullptr;
}

// Replaces whatever tower was open. strErrorText is empty on success and otherwise holds the text
// made from the system error.
bool CCommLinkUsbTower::Open(std::string& strErrorText) {
    strErrorText.clear();
    platform::CNamedLockGuard lock(g_commLinkLock);
    // Open already holds g_commLinkLock here and CloseUsbTower takes it again, so the lock has to
    // admit the thread that owns it.
    CloseUsbTower();
    std::string strSystemError;
    pUsbTower = platform::OpenUsbTowerDevice(strPortName, strSystemError);
    if (!pUsbTower) {
        strErrorText = ReportPortOpenFailure(strSystemError);
        return false;
    }
    // Leftover input is drained before the link is used, so bytes from an earlier exchange are not
    // taken for a reply.
    Purge();
    // The range that was really set is stored back. If long (2) is refused, nTransmitRange becomes
    // 1 and the next Open asks for medium straight away.
    int nApplied = nTransmitRange;
    SetTransmitRange(nTransmitRange, nApplied);
    nTransmitRange = nApplied;
    return true;
}

// Shows at most two errors for the life of the link object, since the constructor zeroes the
// count. Further calls return before the log as well as before the box, so a dead tower cannot
// flood the user with boxes.
void CCommLinkUsbTower::ReportUsbDriverError(const char* pszFunction) {
    if (nDriverErrorsShown >= 2)
        return;
    ++nDriverErrorsShown;
    std::string strError = pUsbTower ? pUsbTower->LastErrorText() : "The USB tower is not open";
    std::string strText =
        LinkFormat("USB Device\tDriver function\t'%s' error:\n\t '%s'", pszFunction, strError.c_str());
    LogMessage(strText, 15);
    VeltraMessageBox(strText, MB_OK | MB_ICONERROR);
}

// The link's own checksum counts are cleared even with no tower open. The tower's statistics are
// reset only if the platform offers that request.
void CCommLinkUsbTower::ResetCounters() {
    nBadReplyChecksums = nPseudoChecksums = 0;
    if (pUsbTower && platform::UsbTowerHasRequest("ResetCommStats") && !pUsbTower->ResetCommStats())
        ReportUsbDriverError("ResetCommStats");
}

// Slots 3 and 4 are filled from the link itself and slots 0 to 2 from the tower. On false the
// record is still fully written, with zeros in the first three, so it can be shown without further
// checks.
bool CCommLinkUsbTower::GetCounters(int (&anRecord)[5]) {
    anRecord[3] = nBadReplyChecksums;
    anRecord[4] = 0;
    uint32_t anCounters[3] = {0, 0, 0};
    // The tower keeps no statistics we can ask for: they are unknown, not an error.
    if (!pUsbTower || !platform::UsbTowerHasRequest("GetCommStats") || !pUsbTower->GetCommStats(anCounters)) {
        anRecord[0] = anRecord[1] = anRecord[2] = 0;
        return false;
    }
    for (int i = 0; i < 3; ++i)
        anRecord[i] = int(anCounters[i]);
    return true;
}

// The carrier frequency is appended only when it differs from 38, the usual case.
void CCommLinkUsbTower::GetSettingsText(bool bComplement, std::string& strText) {
    strText = LinkFormat("Complement\t%s %s", bComplement ? "ON" : "OFF", BaudRateText(nBaudIndex));
    if (nCarrierFrequency != 38)
        strText = LinkFormat("%s %dKhz", strText.c_str(), nCarrierFrequency);
}

// Cancels pending transfers, then reads and discards until a read brings nothing. A failed cancel
// is reported but does not stop the draining.
void CCommLinkUsbTower::Purge() {
    if (!pUsbTower)
        return;
    if (!pUsbTower->CancelIo())
        ReportCommError("Failure\ton clearing\toutput buffer");
    int nFlushed = 0;
    CReceiveRingBuffer scratch;
    // The bound of 20 passes keeps a source that sends without pause from holding the caller here.
    // The sleeps add at most 20 x 5 = 100 ms to the time the reads take.
    for (int nPass = 0; nPass < 20; ++nPass) {
        scratch.Empty();
        ReadRaw(scratch, 100);
        if (scratch.Count() == 0)
            break;
        nFlushed += scratch.Count();
        Clock().SleepMsec(5);
    }
    if (nFlushed)
        LinkLog(3,
                LinkFormat("Purging I/O.\tFlushed\t%d characters\talready\tin USB Tower receiver\tbuffer",
                           nFlushed),
                15);
    LinkLog(3, "Purge\tinput\t+\toutput buffer", 15);
}

// Maps 1 to medium, 2 to long and any other value to short. nApplied differs from nRange only
// after long was refused, when it is 1. With no tower open the wanted range is returned as
// applied, and Open sends it to the device later.
void CCommLinkUsbTower::SetTransmitRange(int nRange, int& nApplied) {
    LogMessage("Updating USB transmitter range", 15);
    if (ILinkWindow* pWindow = GetActiveLinkWindow())
        pWindow->PostStatisticsRefresh();
    nApplied = nRange;
    if (!pUsbTower)
        return;
    int nTowerRange = nRange == 1   ? platform::TOWER_RANGE_MEDIUM
                      : nRange == 2 ? platform::TOWER_RANGE_LONG
                                    : platform::TOWER_RANGE_SHORT;
    bool bOk = pUsbTower->SetRange(nTowerRange);
    // Refusing long range is an expected answer of some towers, so it is logged and medium is
    // tried. An error box appears only if that fails too, or if short or medium was refused at
    // first.
    if (!bOk && nTowerRange == platform::TOWER_RANGE_LONG) {
        LinkLog(3, "\nUSB\tTower\tnot\tconfigured to\t support long\trange");
        nApplied = 1;
        bOk = pUsbTower->SetRange(platform::TOWER_RANGE_MEDIUM);
    }
    if (!bOk) {
        ReportUsbDriverError("SetRange");
        LinkLog(3, "\nFailed to\tset\trange\tfor\tUSB\tTower: " + pUsbTower->LastErrorText());
        return;
    }
    // The range read back is not compared with the one set. The call only shows whether the tower
    // still answers.
    int nReadBack = 0;
    if (!pUsbTower->GetRange(nReadBack))
        ReportUsbDriverError("GetRange");
}

// A tower without this request keeps its own carrier, which is logged and not treated as an error.
// After a successful change the duty cycles of all three ranges are set to suit the new carrier,
// for example 400, 125 and 400 at 76.
void CCommLinkUsbTower::SetCarrierFrequency(int& nKHz) {
    if (pUsbTower && !platform::UsbTowerHasRequest("SetCarrierFrequency")) {
        LinkLog(3, "USB tower: the carrier frequency cannot be set; the tower keeps its own", 15);
        return;
    }
    if (!pUsbTower || !pUsbTower->SetCarrierFrequency(nKHz)) {
        ReportUsbDriverError("SetCarrierFrequency");
        return;
    }
    int anRanges[3], anValues[3];
    int n = UsbTowerDutyCycles(nKHz, anRanges, anValues);
    for (int i = 0; i < n; ++i)
        SetCarrierDutyCycle(anRanges[i], anValues[i]);
}

void CCommLinkUsbTower::SetCarrierDutyCycle(int nRange, int nValue) {
    if (pUsbTower && !pUsbTower->SetCarrierDutyCycle(nRange, nValue))
        ReportUsbDriverError("SetCarrierDutyCycle");
}

void CCommLinkUsbTower::SetTimeouts(int nFirst, int nBetween, int nWrite) {
    LogMessage(LinkFormat("Changing\tUSB\ttower\ttimeouts:\tRead first %d, read\tother\t%d;\twrite\t%d",
                          nFirst, nBetween, nWrite),
               15);
    if (!pUsbTower || !pUsbTower->SetTimeouts(nFirst, nBetween, nWrite))
        ReportUsbDriverError("SetTimeouts");
}

int CCommLinkUsbTower::GetCarrierFrequency() {
    // 0: unknown (no tower, or one that cannot say).
    if (!pUsbTower || !platform::UsbTowerHasRequest("GetCarrierFrequency"))
        return 0;
    int nKHz = 0;
    if (!pUsbTower->GetCarrierFrequency(nKHz)) {
        ReportUsbDriverError("GetCarrierFrequency");
        return 0;
    }
    return nKHz;
}

// The parity, error text and error reporting arguments are ignored, so a caller gets no text back
// on failure. Failing timeouts are reported but do not make the setup fail.
bool CCommLinkUsbTower::SetupPort(int nBaudIndexIn, int, std::string&, bool bResetStatistics, bool) {
    if (!IsOpen())
        return false;
    LinkLog(3, LinkFormat("\nSetup tower at\t%s baud.", BaudRateText(nBaudIndexIn)), 15);
    int nSpeed = UsbTowerSpeedForBaudIndex(nBaudIndexIn);
    if (!pUsbTower->SetIRSpeed(nSpeed, nSpeed)) {
        ReportUsbDriverError("SetIRSpeed");
        return false;
    }
    // Reads the speed back twice and discards the values. A failed read ends the setup before the
    // new baud index is stored.
    for (int nRead = 0; nRead < 2; ++nRead) {
        int nTransmit = 0, nReceive = 0;
        if (!pUsbTower->GetIRSpeed(nTransmit, nReceive)) {
            ReportUsbDriverError("GetIRSpeed");
            return false;
        }
    }
    // Stored only once the tower has taken the speed, so after a failure nBaudIndex still names
    // the earlier setting.
    nBaudIndex = nBaudIndexIn;
    SetTimeouts(Setting(&CVeltraSettingsData::USBFirstCharTimeout),
                Setting(&CVeltraSettingsData::USBInterCharTimeout),
                Setting(&CVeltraSettingsData::USBWriteTimeout));
    if (bResetStatistics)
        ResetStatistics();
    WarmUpLink();
    return true;
}

// Reads from the tower on the calling thread, passes the bytes on with their arrival time through
// AddReceivedBytes, and lets ReadExpected fill the caller's buffer and decide the result.
bool CCommLinkUsbTower::ReadRaw(CReceiveRingBuffer& into, int nCount) {
    // Limits the request to kSerialBufferSize, because the device reads into abyReadBuffer. The
    // reduced count is also what ReadExpected is asked for. Zero or less skips the device.
    nCount = std::min(nCount, kSerialBufferSize);
    int nRead = 0;
    if (pUsbTower && nCount > 0 && !pUsbTower->Read(abyReadBuffer, nCount, nRead)) {
        ReportCommError("Incorrect\tread failure");
        // A failed read may have left a count behind; zeroing it keeps those bytes from being
        // taken as received.
        nRead = 0;
    }
    int64_t nUsed = 0;
    AddReceivedBytes(nRead, Now(), ByteTimeTicks(), nUsed);
    return ReadExpected(into, nCount);
}

// A partial write counts as failure, but nWritten still tells how many bytes went out. It is 0
// when no tower is open.
bool CCommLinkUsbTower::WriteRaw(int nCount, int& nWritten) {
    nWritten = 0;
    return pUsbTower && pUsbTower->Write(abyWriteBuffer, nCount, nWritten) && nWritten == nCount;
}

CCommLinkHandler* CreateUsbTowerLinkObject() {
    return new CCommLinkUsbTower();
}

// Must run before a USB tower link is asked for, since the factory is how other code gets to
// create one.
void RegisterUsbTowerLink() {
    SetUsbTowerLinkFactory(CreateUsbTowerLinkObject);
}

// ---- The "USB Tower Info" report ----

namespace {

// Each code is a single bit and the speed is 300 times the code: 8 gives 2400, 16 gives 4800.
// Combined bits such as 3 are no speed.
const char* SpeedText(int nCode) {
    switch (nCode) {
    case 1:
        return "300";
    case 2:
        return "600";
    case 4:
        return "1200";
    case 8:
        return "2400";
    case 16:
        return "4800";
    case 32:
        return "9600";
    case 64:
        return "19200";
    case 128:
        return "38400";
    default:
        return "Bad speed";
    }
}

const char* RangeText(int nRange) {
    switch (nRange) {
    case 1:
        return "Short range (<1 m)";
    case 2:
        return "Medium range (5 - 6 m)";
    case 3:
        return "Long range (15+ m)";
    default:
        return "Bad range result";
    }
}

const char* ModeText(int nMode) {
    switch (nMode) {
    case 2:
        return "Normal Infrared I/O mode. Used for the RCX and Scout bricks, and the Mindstorms remote "
               "control";
    case 1:
        return "Visible Light Link mode. The I/O type used by the microscout brick";
    case 4:
        return "Infrared Remote Control mode. Used by the LEGO Technic RC cars and other IRC units.";
    default:
        return "Bad result";
    }
}

// Writes the report on one tower into a document. It owns neither, so both must outlive it. Run
// drives the report and calls Pass for the settings at each speed and range.
class CTowerReport {
  public:
    CTowerReport(CDocumentTextFile* pDocument, platform::IUsbTowerDevice& tower)
        : m_pDoc(pDocument), m_tower(tower) {}

    void Line(const std::string& strText, uint32_t nColour) {
        AppendRawTextToDocument(m_pDoc, "\n" + strText, nColour, true);
    }
    void Value(const std::string& strLabel, const std::string& strValue) {
        // Label and colon are cut or padded to 13 characters so the values line up. "Speed:" gets
        // 7 spaces, while "Capabilities:" just fits; a longer label would lose its colon.
        std::string strHead = (strLabel + ":").substr(0, 13);
        strHead.resize(13, ' ');
        Line(strHead + " ", 27);
        AppendRawTextToDocument(m_pDoc, strValue, 15, true);
    }
    // The driver error of the report: once per function and report, so a function the tower
    // lacks does not raise a box on every pass.
    void DriverError(const char* pszFunction) {
        // The insert both tests and records the name: it fails when this function was already
        // reported.
        if (!m_reported.insert(pszFunction).second)
            return;
        std::string strText = LinkFormat("USB Device Driver Error '%s' in function '%s'",
                                         m_tower.LastErrorText().c_str(), pszFunction);
        VeltraMessageBox(strText, MB_OK | MB_ICONERROR);
        LinkLog(1, strText, 15);
    }
    // The line is written on each failure, even when DriverError suppresses a repeated box. With
    // bReport false there is neither box nor log entry.
    void Failed(const char* pszFunction, const std::string& strText, bool bReport = true) {
        if (bReport)
            DriverError(pszFunction);
        Line(strText, 20);
    }
    // What the tower cannot be asked is described, not reported as its failure.
    bool Asks(const char* pszFunction, const char* pszLabel) {
        if (platform::UsbTowerHasRequest(pszFunction))
            return true;
        Value(pszLabel, "unknown");
        return false;
    }

    // Reports the settings in force at the moment. The link mode, endianness and timeouts appear
    // only when bFirst is set, so the passes over speeds and ranges do not repeat them.
    void Pass(bool bFirst) {
        if (Asks("GetCaps", "Capabilities"))
            Failed("GetCaps", "Failed to get capabilities from USB Tower");
        int nTransmit = 0, nReceive = 0;
        if (m_tower.GetIRSpeed(nTransmit, nReceive))
            Value("Speed", LinkFormat("Xmit: %s, Rcv: %s", SpeedText(nTransmit), SpeedText(nReceive)));
        else
            Failed("GetIRSpeed", "Failed to get speed from USB Tower");
        int nRange = 0;
        bool bRange = m_tower.GetRange(nRange);
        if (bRange)
            Value("Range", RangeText(nRange));
        else
            Failed("GetRange", "Failed to get range from USB Tower");
        int nDuty = 0;
        if (Asks("GetCarrierDutyCycle", "Duty Cycle")) {
            // The duty cycle belongs to a range, so the range just read selects it. The value is
            // in hundredths of a microsecond: 800 prints as 8.00.
            if (bRange && m_tower.GetCarrierDutyCycle(nRange, nDuty))
                Value("Duty Cycle", LinkFormat("%4.2f Microseconds", nDuty / 100.0));
            else
                Failed("GetCarrierDutyCycle", "Failed to get duty cycle from USB Tower");
        }
        int nKHz = 0;
        if (Asks("GetCarrierFrequency", "Cxr Freq")) {
            if (m_tower.GetCarrierFrequency(nKHz))
                Value("Cxr Freq", LinkFormat("%d KHz", nKHz));
            else
                Failed("GetCarrierFrequency", "Failed to get frequency from USB Tower", false);
        }
        if (!bFirst)
            return;
        int nMode = 0;
        if (m_tower.GetLinkMode(nMode))
            Value("LinkMode", ModeText(nMode));
        else
            Failed("GetLinkMode", "Failed to get link mode from USB Tower");
        if (Asks("GetEndianness", "Endianness"))
            Failed("GetEndianness", "Failed to get 'endianness' from USB Tower");
        int nFirst = 0, nBetween = 0, nWrite = 0;
        if (m_tower.GetTimeouts(nFirst, nBetween, nWrite))
            Value("Timeouts",
                  LinkFormat("First Message Char: %d; Between Message Chars %d; Write %d (milli-seconds)",
                             nFirst, nBetween, nWrite));
        else
            Failed("GetTimeouts", "Failed to get 'timeouts' from USB Tower");
    }

    void Run() {
        Line("Information About USB Tower Configuration", 27);
        Line("", 15);
        Line("Current USB Tower Settings", 20);
        std::string strText;
        if (m_tower.GetCopyright(strText))
            Value("Copyright", Trimmed(strText));
        else
            Failed("GetCopyright", "Failed to get 'copyright' from USB Tower");
        platform::UsbTowerVersion v;
        if (m_tower.GetVersion(v))
            Value("Version",
                  LinkFormat("Firmware: %d.%d.%d, Driver: %d.%d.%d", v.nFirmwareMajor, v.nFirmwareMinor,
                             v.nFirmwareBuild, v.nDriverMajor, v.nDriverMinor, v.nDriverBuild));
        else
            Failed("GetVersion", "Failed to get 'version' from USB Tower");
        // The current speed and range are saved before anything is changed. If either cannot be
        // read, the report stops here, because the tower could not be put back afterwards.
        int nTransmit = 0, nReceive = 0, nRange = 0;
        if (!m_tower.GetIRSpeed(nTransmit, nReceive)) {
            Failed("GetIRSpeed", "Failed to get speed from USB Tower");
            return;
        }
        if (!m_tower.GetRange(nRange)) {
            Failed("GetRange", "Failed to get range from USB Tower");
            return;
        }
        // Pairs of speed code and range, in the codes of SpeedText and RangeText: {16, 3} is 4800
        // baud at long range.
        static const int kPasses[6][2] = {{8, 1}, {8, 2}, {8, 3}, {16, 1}, {16, 2}, {16, 3}};
        Pass(true);
        for (const auto& pass : kPasses) {
            if (!m_tower.SetIRSpeed(pass[0], pass[0])) {
                Failed("SetIRSpeed", "Failed to set speed for USB Tower");
                continue;
            }
            Line("", 15);
            Line(LinkFormat("Speed: %s; Range: %s", SpeedText(pass[0]), RangeText(pass[1])), 20);
            if (!m_tower.SetRange(pass[1])) {
                // A tower not set up for long range is a normal finding, so it gets a plain line
                // without an error box.
                if (pass[1] == 3)
                    Line("USB Tower not configured to  support long range", 27);
                else
                    Failed("SetRange", "Failed to set range for USB Tower: " + m_tower.LastErrorText());
                continue;
            }
            Pass(false);
        }
        // Puts back the saved settings, which matters when the tower belongs to a live link. The
        // loop skips failed combinations with continue, so it still arrives here.
        m_tower.SetRange(nRange);
        m_tower.SetIRSpeed(nTransmit, nReceive);
        Line("", 15);
        Line("Capabilities of the USB Tower", 20);
        for (int nMode : {2, 1, 4}) {
            Line("", 15);
            if (platform::UsbTowerHasRequest("GetCaps"))
                Failed("GetCaps", LinkFormat("Failed to get capabilities for mode %s", ModeText(nMode)));
            else
                Line(LinkFormat("Capabilities unknown for mode %s", ModeText(nMode)), 20);
        }
        Line("", 15);
        Line("Design Team Credits", 20);
        Line("", 15);
        if (m_tower.GetCredits(strText))
            Line(Trimmed(strText), 15);
        else
            Line("Failed to get 'credits' from USB Tower", 20);
    }

  private:
    // Removes only trailing line ends, so "text\r\n" becomes "text" and the report gets no stray
    // blank lines.
    static std::string Trimmed(std::string strText) {
        while (!strText.empty() && (strText.back() == '\n' || strText.back() == '\r'))
            strText.pop_back();
        return strText;
    }
    CDocumentTextFile* m_pDoc;
    platform::IUsbTowerDevice& m_tower;
    std::set<std::string> m_reported;
};

} // namespace

// Uses the tower of the current link if that link is a USB tower with an open device. Otherwise it
// opens the tower for the length of the report.
void BuildUsbTowerReport(CDocumentTextFile* pDocument) {
    if (!pDocument)
        return;
    // The live tower of a robot window changes speed and range here: only under the link lock,
    // so no exchange runs while it does.
    auto* pLink = GetActiveLinkWindow() ? dynamic_cast<CCommLinkUsbTower*>(g_pCurrentLink) : nullptr;
    if (pLink) {
        platform::CNamedLockGuard lock(g_commLinkLock);
        // Tested under the lock, because CloseUsbTower resets the pointer under the same lock.
        // Holding it until Run returns also keeps the device from being closed halfway through.
        if (pLink->pUsbTower) {
            CTowerReport(pDocument, *pLink->pUsbTower).Run();
            return;
        }
    }
    // Reached with no active link window, another kind of link, or a closed tower. The device
    // opened here closes again when pTower goes out of scope.
    std::string strError;
    std::unique_ptr<platform::IUsbTowerDevice> pTower =
        platform::OpenUsbTowerDevice("\\\\.\\LEGOTOWER1", strError);
    if (!pTower) {
        AppendRawTextToDocument(pDocument, "\nCan't open USB tower!", 20, true);
        return;
    }
    CTowerReport(pDocument, *pTower).Run();
}
