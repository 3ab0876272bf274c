// The serial link on the termios port, its watch thread and the serial infrared tower.
#include "link/serial_link.h"

#include "core/clock.h"
#include "core/format.h"
#include "core/info_output.h"
#include "core/link_services.h"
#include "core/platform_model.h"
#include "core/view_services.h"
#include "link/com_port_list.h"
#include "link/link_format.h"
#include "link/link_statistics.h"
#include "link/link_window.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

std::unique_ptr<platform::ISerialPort> g_pCommDevice;

namespace {
uint8_t g_abyWriteBuffer[kSerialBufferSize];
int g_nBytesToWrite = 0;

// The watch thread and its stop handshake: a pipe wakes its poll, the stopped flag answers.
struct WatchThreadState {
    std::thread thread;
    int anStopPipe[2] = {-1, -1};
    std::mutex mutex;
    std::condition_variable stopped;
    bool bRunning = false;
};
WatchThreadState g_watch;
std::atomic<bool> g_bPortLost{false};
std::atomic<long> g_nWatchWakes{0};

constexpr int kWatchStopWaitMsec = 2000;
// A read pass ends after this many reads that failed without bringing a byte.
constexpr int kMaxFailedReads = 3;

// The port speed of a baud index: 250,000 for index 8.
int PortSpeed(int nBaudIndex) {
    static const int kSpeeds[9] = {2400, 4800, 9600, 19200, 38400, 57600, 115200, 128000, 250000};
    return nBaudIndex >= 0 && nBaudIndex <= 8 ? kSpeeds[nBaudIndex] : 2400;
}

void SleepMsec(int nMsec) {
    std::this_thread::sleep_for(std::chrono::milliseconds(nMsec));
}

void TakeErrorCounts(platform::ISerialPort* pPort) {
    platform::SerialErrorCounts counts = pPort->TakeErrorCounts();
    g_nReceiveOverruns += counts.nOverruns;
    g_nReceiveFramingErrors += counts.nFraming;
    g_nReceiveParityErrors += counts.nParity;
    if (LinkTraceLevel() >= 3 && (counts.nOverruns || counts.nFraming || counts.nParity))
        ReportCommError(counts.nFraming    ? "Framing error. "
                        : counts.nOverruns ? "Character-buffer overrun. "
                                           : "Receive parity error. ");
}

// One pass over what the driver holds, at most what keeps the shared ring at 1,500 bytes. False
// when the port is gone: it says input is ready and then has none to give.
bool ReadQueuedBytes(platform::ISerialPort* pPort) {
    TakeErrorCounts(pPort);
    int nQueued = pPort->QueuedInput();
    if (nQueued < 0) {
        ReportCommError("Clearing Communications errors");
        nQueued = 0;
    }
    if (nQueued == 0) {
        // Ready with nothing queued: a hung-up line reads as an error, a live one as nothing.
        int n = pPort->Read(g_abySerialReceiveBuffer, 1, 0);
        if (n < 0)
            return false;
        if (n > 0) {
            int64_t nUsed = 0;
            AddReceivedBytes(n, ElapsedTime(), 0, nUsed);
        }
        return true;
    }
    int nRemaining = std::min(nQueued, kSerialBufferSize - g_serialReceiveRing.Count());
    int nFailed = 0;
    while (nRemaining > 0 && nFailed < kMaxFailedReads) {
        int nChunk = std::min(nRemaining, kSerialBufferSize);
        int n = pPort->Read(g_abySerialReceiveBuffer, nChunk, 0);
        if (n <= 0) {
            ReportCommError("Incorrect read failure");
            ++nFailed;
            continue;
        }
        int64_t nTime = ElapsedTime();
        if (LinkTraceLevel() >= 3) {
            std::string strHex, strChars;
            FormatHexDump(g_abySerialReceiveBuffer, n, strHex);
            FormatBytesWithControlNames(strChars, n);
            LogMessage(LinkFormat("COMPortEvent::Buffer adding '%ld' chars; inter-time %0.2f; added %s ::%s",
                                  long(n), 0.0, strHex.c_str(), strChars.c_str()),
                       22);
        }
        int64_t nUsed = 0;
        AddReceivedBytes(n, nTime, 0, nUsed);
        nRemaining -= n;
    }
    return true;
}

// Once per loss, whatever the trace level: the user sees why the robot stopped answering.
void ReportPortLost(const std::string& strPortName) {
    g_bPortLost = true;
    LogMessageChars(LinkFormat("Communication link lost on '%s'. Check the cable; the link opens again "
                               "when the robot window connects.",
                               strPortName.c_str())
                        .c_str(),
                    20);
}

void WatchThreadProc(platform::ISerialPort* pPort, int nStopFd, std::string strPortName) {
    int nFd = pPort->GetDescriptor();
    bool bWatchingPort = true; // a dead port is not waited on again: it would wake the poll at once
    for (;;) {
        pollfd fds[2] = {{nStopFd, POLLIN, 0}, {nFd, POLLIN, 0}};
        int rc = ::poll(fds, bWatchingPort ? 2 : 1, -1);
        ++g_nWatchWakes;
        if (rc < 0) {
            if (errno == EINTR)
                continue;
            ReportCommError("Invalid response from 'WaitForMultipleObjects'");
            SleepMsec(15);
            continue;
        }
        if (fds[0].revents)
            break;
        if (!bWatchingPort)
            continue;
        bool bGone = (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
        if (fds[1].revents & POLLIN) {
            // What came before the line went is still delivered.
            if (!ReadQueuedBytes(pPort))
                bGone = true;
            // A full ring waits for its reader instead of spinning.
            else if (g_serialReceiveRing.Count() >= kSerialBufferSize)
                SleepMsec(1);
        }
        if (bGone) {
            if (LinkTraceLevel() >= 3)
                LogMessage("COMPortEvent::Line status error occurred. ", 22);
            ReportPortLost(strPortName);
            bWatchingPort = false;
        }
    }
    std::lock_guard<std::mutex> guard(g_watch.mutex);
    g_watch.bRunning = false;
    g_watch.stopped.notify_all();
}

bool StartWatchThread(const std::string& strPortName, std::string& strError) {
    if (!g_pCommDevice)
        return false;
    g_bPortLost = false;
    if (g_watch.anStopPipe[0] < 0 && ::pipe2(g_watch.anStopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        strError = platform::SystemErrorText(errno);
        return false;
    }
    char c;
    while (::read(g_watch.anStopPipe[0], &c, 1) == 1) {
    }
    {
        std::lock_guard<std::mutex> guard(g_watch.mutex);
        g_watch.bRunning = true;
    }
    try {
        g_watch.thread =
            std::thread(WatchThreadProc, g_pCommDevice.get(), g_watch.anStopPipe[0], strPortName);
    } catch (const std::system_error& error) {
        std::lock_guard<std::mutex> guard(g_watch.mutex);
        g_watch.bRunning = false;
        strError = error.what();
        return false;
    }
    return true;
}
} // namespace

uint8_t* SerialReadBuffer() {
    return g_abySerialReceiveBuffer;
}

uint8_t* SerialWriteBuffer() {
    return g_abyWriteBuffer;
}

bool IsWatchThreadRunning() {
    return g_watch.thread.joinable();
}

bool IsSerialPortLost() {
    return g_bPortLost;
}

long WatchThreadWakeCount() {
    return g_nWatchWakes;
}

void ReportCommError(const std::string& strText) {
    if (LinkTraceLevel() < 3)
        return;
    std::string strSystem = g_pCommDevice ? g_pCommDevice->LastErrorText() : platform::SystemErrorText(errno);
    LogMessage(LinkFormat("%s: %s", strText.c_str(), strSystem.c_str()), 20);
}

void ResetSerialState() {
    platform::CNamedLockGuard lock(g_commLinkLock);
    if (!IsWatchThreadRunning())
        g_pCommDevice.reset();
    g_nBytesToWrite = 0;
    g_serialReceiveRing.Empty();
    g_receiveDataEvent.Reset();
}

void AddReceivedBytes(int n, int64_t nEndTime, int64_t nPerByteInterval, int64_t& nUsedInterval) {
    LinkStatistics::RecordReadSize(n);
    if (n <= 0)
        return;
    // The window is told best-effort; the bytes are kept either way.
    if (ILinkWindow* pWindow = GetLinkNotifyWindow())
        pWindow->PostBytesReceived();
    int64_t nLast = g_serialReceiveRing.GetLastByteTime();
    if (nEndTime < nLast)
        nEndTime = nLast;
    nUsedInterval = nPerByteInterval ? nPerByteInterval : std::max<int64_t>((nEndTime - nLast) / n, 0);
    for (int i = 0; i < n; ++i)
        g_serialReceiveRing.Append(g_abySerialReceiveBuffer[i],
                                   nEndTime - int64_t(n - 1 - i) * nUsedInterval);
    g_receiveDataEvent.Set();
}

void CloseSerialPort() {
    platform::CNamedLockGuard lock(g_commLinkLock);
    if (!g_pCommDevice || !g_pCommDevice->IsOpen())
        return;
    if (LinkTraceLevel() >= 3 && GetActiveLinkWindow())
        LogMessage("\nClose Communication Link", 15);
    g_pCommDevice->Close();
    g_pCommDevice.reset();
}

// ---- CCommLinkMessaging::WriteBytes (every byte-stream link writes through here) ----

bool CCommLinkMessaging::WriteBytes(const uint8_t* pBuffer, int nCount) {
    platform::CNamedLockGuard lock(g_commLinkLock);
    if (nCount > kSerialBufferSize) {
        // Never a silent truncation: the robot would take the first part for the whole.
        LinkLog(1,
                LinkFormat("Write of %d bytes refused: at most %d bytes fit one write", nCount,
                           kSerialBufferSize),
                20);
        return false;
    }
    int n = std::max(nCount, 0);
    std::memcpy(g_abyWriteBuffer, pBuffer, size_t(n));
    g_nBytesToWrite = n;
    if (LinkTraceLevel() >= 2 && n > 0 && ShellServices().GetMessageLogDocument()) {
        std::string strText = LinkFormat("Write %d bytes: ", n);
        for (int i = 0; i < n; ++i) {
            strText += LinkFormat("%02X ", g_abyWriteBuffer[i]);
            if (i > 0 && i % 25 == 0)
                strText += "\n            ";
        }
        LogMessage(strText, 15);
    }
    int nWritten = 0;
    bool bOk = WriteRaw(n, nWritten);
    g_serialReceiveRing.SetLastByteTime(ElapsedTime());
    g_trafficCounters.nBytesOut += n;
    if (!bOk)
        ReportCommError("Output");
    return bOk;
}

// ---- CCommLinkSerial ----

CCommLinkSerial::~CCommLinkSerial() {
    CCommLinkSerial::Close();
}

void CCommLinkSerial::Close() {
    StopWatchThread();
    CloseSerialPort();
}

void CCommLinkSerial::ResetCounters() {
    CCommLinkMessaging::ResetCounters();
    g_nReceiveParityErrors = g_nReceiveFramingErrors = g_nReceiveOverruns = 0;
}

bool CCommLinkSerial::GetCounters(int (&anRecord)[5]) {
    anRecord[0] = g_nReceiveOverruns;
    anRecord[1] = g_nReceiveFramingErrors;
    anRecord[2] = g_nReceiveParityErrors;
    anRecord[3] = 0;
    anRecord[4] = 0;
    return true;
}

bool CCommLinkSerial::IsTransmitComplete() {
    if (!g_pCommDevice || g_pCommDevice->GetDescriptor() < 0)
        return true; // nothing can be pending on a closed port
    int nPending = 0;
    if (::ioctl(g_pCommDevice->GetDescriptor(), TIOCOUTQ, &nPending) != 0)
        return true;
    return nPending == 0;
}

void CCommLinkSerial::Purge() {
    if (!g_pCommDevice || !g_pCommDevice->Purge())
        ReportCommError("Failure on clearing output buffer");
}

bool CCommLinkSerial::SetRts(bool bOff) {
    LinkLog(3, bOff ? "Clear RTS" : "Set RTS");
    if (!g_pCommDevice || !g_pCommDevice->SetRts(!bOff)) {
        ReportCommError("Failure changing RTS status");
        return false;
    }
    return true;
}

bool CCommLinkSerial::GetCts() {
    bool bOn = false;
    if (!g_pCommDevice || !g_pCommDevice->GetCts(bOn)) {
        ReportCommError("Failure gettting 'CTS' status");
        return true;
    }
    return bOn;
}

bool CCommLinkSerial::WriteRaw(int nCount, int& nWritten) {
    nWritten = 0;
    if (!g_pCommDevice)
        return false;
    int n = g_pCommDevice->Write(g_abyWriteBuffer, nCount);
    nWritten = std::max(n, 0);
    return n == nCount;
}

void CCommLinkSerial::StopWatchThread() {
    platform::CNamedLockGuard lock(g_commLinkLock);
    if (!g_watch.thread.joinable())
        return;
    char c = 1;
    if (::write(g_watch.anStopPipe[1], &c, 1) != 1)
        ReportCommError("Stopping the watch thread");
    std::unique_lock<std::mutex> guard(g_watch.mutex);
    bool bStopped = g_watch.stopped.wait_for(guard, std::chrono::milliseconds(kWatchStopWaitMsec),
                                             [] { return !g_watch.bRunning; });
    guard.unlock();
    if (bStopped) {
        g_watch.thread.join();
    } else {
        // A stuck thread is reported, not waited for without end; the window stays usable. The
        // thread may still read its port, so that port object is given up, never freed under it.
        LinkLog(1, "Serial watch thread did not stop", 20);
        g_watch.thread.detach();
        [[maybe_unused]] platform::ISerialPort* pAbandoned = g_pCommDevice.release();
    }
}

bool CCommLinkSerial::SetupPort(int nBaudIndexIn, int nParityIn, std::string& strErrorText,
                                bool bResetStatistics, bool bReportErrors) {
    LinkLog(3, LinkFormat("\nSetup tower at %s baud.", BaudRateText(nBaudIndexIn)));
    StopWatchThread();
    if (!g_pCommDevice)
        return false;
    std::string strError;
    if (!g_pCommDevice->Setup(PortSpeed(nBaudIndexIn), nParityIn, 8, 1, strError)) {
        if (bReportErrors) {
            strErrorText = LinkFormat("Failure setting up file DCB block: %s", strError.c_str());
            ReportCommError("Failure setting up file DCB block");
        }
        return false;
    }
    if (!SetRts(!GetPlatformDescriptor().bSerialTower)) {
        if (bReportErrors) {
            strErrorText =
                LinkFormat("Failure setting RTS status: %s", g_pCommDevice->LastErrorText().c_str());
            ReportCommError("Failure setting RTS status");
        }
        return false;
    }
    nBaudIndex = nBaudIndexIn;
    if (!StartWatchThread(strPortName, strError)) {
        if (bReportErrors) {
            strErrorText = LinkFormat("Failed to create comm watch thread: %s", strError.c_str());
            ReportCommError("Failed to create comm watch thread");
        }
        return false;
    }
    std::this_thread::yield();
    if (bResetStatistics)
        ResetStatistics();
    WarmUpLink();
    LinkLog(3, LinkFormat("\nSetup tower at %s baud completed", BaudRateText(nBaudIndexIn)));
    return true;
}

// ---- CCommLinkSerialTower ----

CCommLinkSerialTower::~CCommLinkSerialTower() {
    CCommLinkSerial::Close();
}

void CCommLinkSerialTower::GetSettingsText(bool bComplement, std::string& strText) {
    strText = LinkFormat("Complement %s %s", bComplement ? "ON" : "OFF", BaudRateText(nBaudIndex));
    if (nCarrierFrequency != 38)
        strText = LinkFormat("%s %dKhz", strText.c_str(), nCarrierFrequency);
}

bool CCommLinkSerialTower::CheckTowerPresent() {
    SetRts(true);
    SleepMsec(40);
    if (GetCts())
        return false;
    SetRts(false);
    SleepMsec(40);
    if (!GetCts())
        return false;
    SleepMsec(40);
    return true;
}

// ---- The keep-alive byte ----

void CCommLinkMessaging::SendTowerKeepAlive(bool bAfterFrame, bool bShortInterval) {
    if (!NeedsKeepAlive())
        return;
    int nInterval = bAfterFrame ? (bShortInterval ? 500 : 1500) : 2500;
    int64_t nNow = ElapsedTime();
    if (nLastTransmitTime.load() + MsecToTicks(nInterval) > nNow)
        return;
    static const uint8_t kKeepAlive = 0x00;
    WriteStamped(&kKeepAlive, 1);
    if (LinkTraceLevel() >= 1 || WindowSkipsRobotSetup())
        LogMessageLine("Serial tower keep alive byte '00' sent.", nNow, 27);
}
