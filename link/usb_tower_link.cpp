// The USB infrared tower link.
#include "link/usb_tower_link.h"

#include "core/clock.h"
#include "core/info_output.h"
#include "core/link_services.h"
#include "core/message_box.h"
#include "core/settings.h"
#include "link/com_port_list.h"
#include "link/link_format.h"
#include "link/link_window.h"
#include "link/serial_link.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// The open tower; like the serial device there is one per process.
std::unique_ptr<platform::IUsbTowerDevice> g_pUsbTower;

void CloseUsbTower() {
    platform::CNamedLockGuard lock(g_commLinkLock);
    if (!g_pUsbTower)
        return;
    if (LinkTraceLevel() >= 3 && GetActiveLinkWindow())
        LogMessage("\nClose Communication Link", 15);
    g_pUsbTower.reset();
}

int Setting(int32_t CVeltraSettingsData::*pMember) {
    return IsUserInterfaceThread() ? theSettings.*pMember : ReadSetting(pMember);
}

} // namespace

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

int UsbTowerDutyCycles(int nKHz, int (&anRanges)[3], int (&anValues)[3]) {
    static const int k38[3] = {800, 250, 800};
    static const int k76[3] = {400, 125, 400};
    const int* pValues = std::abs(nKHz - 38) <= 19 ? k38 : std::abs(nKHz - 76) <= 19 ? k76 : nullptr;
    if (!pValues)
        return 0;
    for (int i = 0; i < 3; ++i) {
        anRanges[i] = i + 1;
        anValues[i] = pValues[i];
    }
    return 3;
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
    return g_pUsbTower != nullptr;
}

bool CCommLinkUsbTower::Open(std::string& strErrorText) {
    strErrorText.clear();
    platform::CNamedLockGuard lock(g_commLinkLock);
    CloseUsbTower();
    std::string strSystemError;
    g_pUsbTower = platform::OpenUsbTowerDevice(strPortName, strSystemError);
    if (!g_pUsbTower) {
        strErrorText = LinkFormat("Failure opening '%s' serial file:", strPortName.c_str());
        if (LinkTraceLevel() >= 3)
            LogMessage(LinkFormat("%s: %s", strErrorText.c_str(), strSystemError.c_str()), 20);
        strErrorText += "\n" + strSystemError;
        g_strLastCommError = strErrorText;
        return false;
    }
    Purge();
    int nApplied = nTransmitRange;
    SetTransmitRange(nTransmitRange, nApplied);
    nTransmitRange = nApplied;
    return true;
}

void CCommLinkUsbTower::ReportUsbDriverError(const char* pszFunction) {
    if (nDriverErrorsShown >= 2)
        return;
    ++nDriverErrorsShown;
    std::string strError = g_pUsbTower ? g_pUsbTower->LastErrorText() : "The USB tower is not open";
    std::string strText =
        LinkFormat("USB Device\tDriver function\t'%s' error:\n\t '%s'", pszFunction, strError.c_str());
    LogMessage(strText, 15);
    VeltraMessageBox(strText, MB_OK | MB_ICONERROR);
}

void CCommLinkUsbTower::ResetCounters() {
    g_nBadReplyChecksums = g_nPseudoChecksums = 0;
    if (g_pUsbTower && !g_pUsbTower->ResetCommStats())
        ReportUsbDriverError("ResetCommStats");
}

bool CCommLinkUsbTower::GetCounters(int (&anRecord)[5]) {
    anRecord[3] = g_nBadReplyChecksums;
    anRecord[4] = 0;
    uint32_t anCounters[3] = {0, 0, 0};
    if (!g_pUsbTower || !g_pUsbTower->GetCommStats(anCounters)) {
        anRecord[0] = anRecord[1] = anRecord[2] = 0;
        return false;
    }
    for (int i = 0; i < 3; ++i)
        anRecord[i] = int(anCounters[i]);
    return true;
}

void CCommLinkUsbTower::GetSettingsText(bool bComplement, std::string& strText) {
    strText = LinkFormat("Complement\t%s %s", bComplement ? "ON" : "OFF", BaudRateText(nBaudIndex));
    if (nCarrierFrequency != 38)
        strText = LinkFormat("%s %dKhz", strText.c_str(), nCarrierFrequency);
}

void CCommLinkUsbTower::Purge() {
    if (!g_pUsbTower)
        return;
    if (!g_pUsbTower->CancelIo())
        ReportCommError("Failure\ton clearing\toutput buffer");
    int nFlushed = 0;
    CReceiveRingBuffer scratch;
    for (int nPass = 0; nPass < 20; ++nPass) {
        scratch.Empty();
        ReadRaw(scratch, 100);
        if (scratch.Count() == 0)
            break;
        nFlushed += scratch.Count();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (nFlushed)
        LinkLog(3,
                LinkFormat("Purging I/O.\tFlushed\t%d characters\talready\tin USB Tower receiver\tbuffer",
                           nFlushed),
                15);
    LinkLog(3, "Purge\tinput\t+\toutput buffer", 15);
}

void CCommLinkUsbTower::SetTransmitRange(int nRange, int& nApplied) {
    LogMessage("Updating USB transmitter range", 15);
    if (ILinkWindow* pWindow = GetActiveLinkWindow())
        pWindow->PostStatisticsRefresh();
    nApplied = nRange;
    if (!g_pUsbTower)
        return;
    int nTowerRange = nRange == 1   ? platform::TOWER_RANGE_MEDIUM
                      : nRange == 2 ? platform::TOWER_RANGE_LONG
                                    : platform::TOWER_RANGE_SHORT;
    bool bOk = g_pUsbTower->SetRange(nTowerRange);
    if (!bOk && nTowerRange == platform::TOWER_RANGE_LONG) {
        LinkLog(3, "\nUSB\tTower\tnot\tconfigured to\t support long\trange");
        nApplied = 1;
        bOk = g_pUsbTower->SetRange(platform::TOWER_RANGE_MEDIUM);
    }
    if (!bOk) {
        ReportUsbDriverError("SetRange");
        LinkLog(3, "\nFailed to\tset\trange\tfor\tUSB\tTower: " + g_pUsbTower->LastErrorText());
        return;
    }
    int nReadBack = 0;
    if (!g_pUsbTower->GetRange(nReadBack))
        ReportUsbDriverError("GetRange");
}

void CCommLinkUsbTower::SetCarrierFrequency(int& nKHz) {
    if (!g_pUsbTower || !g_pUsbTower->SetCarrierFrequency(nKHz)) {
        ReportUsbDriverError("SetCarrierFrequency");
        return;
    }
    int anRanges[3], anValues[3];
    int n = UsbTowerDutyCycles(nKHz, anRanges, anValues);
    for (int i = 0; i < n; ++i)
        SetCarrierDutyCycle(anRanges[i], anValues[i]);
}

void CCommLinkUsbTower::SetCarrierDutyCycle(int nRange, int nValue) {
    if (g_pUsbTower && !g_pUsbTower->SetCarrierDutyCycle(nRange, nValue))
        ReportUsbDriverError("SetCarrierDutyCycle");
}

void CCommLinkUsbTower::SetTimeouts(int nFirst, int nBetween, int nWrite) {
    LogMessage(LinkFormat("Changing\tUSB\ttower\ttimeouts:\tRead first %d, read\tother\t%d;\twrite\t%d",
                          nFirst, nBetween, nWrite),
               15);
    if (!g_pUsbTower || !g_pUsbTower->SetTimeouts(nFirst, nBetween, nWrite))
        ReportUsbDriverError("SetTimeouts");
}

int CCommLinkUsbTower::GetCarrierFrequency() {
    if (!g_pUsbTower)
        return 0;
    int nKHz = 0;
    if (!g_pUsbTower->GetCarrierFrequency(nKHz)) {
        ReportUsbDriverError("GetCarrierFrequency");
        return 0;
    }
    return nKHz;
}

bool CCommLinkUsbTower::SetupPort(int nBaudIndexIn, int, std::string&, bool bResetStatistics, bool) {
    if (!IsOpen())
        return false;
    LinkLog(3, LinkFormat("\nSetup tower at\t%s baud.", BaudRateText(nBaudIndexIn)), 15);
    int nSpeed = UsbTowerSpeedForBaudIndex(nBaudIndexIn);
    if (!g_pUsbTower->SetIRSpeed(nSpeed, nSpeed)) {
        ReportUsbDriverError("SetIRSpeed");
        return false;
    }
    for (int nRead = 0; nRead < 2; ++nRead) {
        int nTransmit = 0, nReceive = 0;
        if (!g_pUsbTower->GetIRSpeed(nTransmit, nReceive)) {
            ReportUsbDriverError("GetIRSpeed");
            return false;
        }
    }
    nBaudIndex = nBaudIndexIn;
    SetTimeouts(Setting(&CVeltraSettingsData::USBFirstCharTimeout),
                Setting(&CVeltraSettingsData::USBInterCharTimeout),
                Setting(&CVeltraSettingsData::USBWriteTimeout));
    if (bResetStatistics)
        ResetStatistics();
    WarmUpLink();
    return true;
}

bool CCommLinkUsbTower::ReadRaw(CReceiveRingBuffer& into, int nCount) {
    nCount = std::min(nCount, kSerialBufferSize);
    int nRead = 0;
    if (g_pUsbTower && nCount > 0 && !g_pUsbTower->Read(SerialReadBuffer(), nCount, nRead)) {
        ReportCommError("Incorrect\tread failure");
        nRead = 0;
    }
    int64_t nUsed = 0;
    AddReceivedBytes(nRead, ElapsedTime(), ByteTimeTicks(), nUsed);
    return ReadExpected(into, nCount);
}

bool CCommLinkUsbTower::WriteRaw(int nCount, int& nWritten) {
    nWritten = 0;
    return g_pUsbTower && g_pUsbTower->Write(SerialWriteBuffer(), nCount, nWritten) && nWritten == nCount;
}

CCommLinkHandler* CreateUsbTowerLinkObject() {
    return new CCommLinkUsbTower();
}

void RegisterUsbTowerLink() {
    SetUsbTowerLinkFactory(CreateUsbTowerLinkObject);
}
