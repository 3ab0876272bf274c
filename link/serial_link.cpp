// The serial link on the termios port, its watch thread and the serial infrared tower.
#include "link/serial_link.h"

#include "core/elapsed_time.h"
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

// The watch thread's side of a link: the thread reads into its own buffer and hands the bytes to
// the link while one is attached. A thread that would not stop is detached from its link, so it
// never writes into a link that is gone.
struct CSerialWatch {
    std::thread thread;
    // The thread polls the read end together with the port, so one byte written to the other end
    // wakes it from an endless wait.
    int anStopPipe[2] = {-1, -1};
    std::mutex mutex; // guards pLink and bRunning
    std::condition_variable stopped;
    // Set before the thread starts and cleared as its last act, which is what StopWatchThread
    // waits for.
    bool bRunning = false;
    CCommLinkSerial* pLink = nullptr;
    uint8_t abyBuffer[kSerialBufferSize] = {};

    // Runs when the last owner lets go. A detached thread shares ownership, so the pipe it polls
    // stays open as long as it runs.
    ~CSerialWatch() {
        for (int fd : anStopPipe)
            if (fd >= 0)
                ::close(fd);
    }
};

namespace {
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

// Runs fn on the attached link, under the watch's lock; false when the link let go of its thread.
template <class Fn> bool WithLink(CSerialWatch& watch, Fn fn) {
    // The lock is held while fn runs, so the link cannot be detached halfway. The mutex is not
    // recursive: fn must not come back here. It must not wait for g_commLinkLock either, because
    // StopWatchThread takes this mutex while holding that lock.
    std::lock_guard<std::mutex> guard(watch.mutex);
    if (!watch.pLink)
        return false;
    fn(*watch.pLink);
    return true;
}

void TakeErrorCounts(CSerialWatch& watch, platform::ISerialPort* pPort) {
    platform::SerialErrorCounts counts = pPort->TakeErrorCounts();
    WithLink(watch, [&](CCommLinkSerial& link) {
        // Both kinds of overrun go into one counter: 2 from the line and 1 from the buffer add 3.
        // The counters are kept at every trace level; only the texts below depend on it.
        link.nReceiveOverruns += counts.nOverruns + counts.nBufferOverruns;
        link.nReceiveFramingErrors += counts.nFraming;
        link.nReceiveParityErrors += counts.nParity;
        if (LinkTraceLevel() < 3)
            return;
        const std::string strError = SerialLineErrorText(counts);
        if (!strError.empty())
            link.ReportCommError(strError);
        const std::string strEvents = SerialLineEventText(counts);
        if (!strEvents.empty())
            LogMessage("COMPortEvent::" + strEvents, 22);
    });
}

void ReportCommErrorOf(CSerialWatch& watch, const std::string& strText) {
    WithLink(watch, [&](CCommLinkSerial& link) { link.ReportCommError(strText); });
}

// n bytes of the watch's buffer into the link's port ring.
void Deliver(CSerialWatch& watch, int n) {
    WithLink(watch, [&](CCommLinkSerial& link) {
        // AddReceivedBytes takes its bytes from the link's own read buffer, so they are copied
        // there first. The interval of 0 lets it spread the time stamps itself.
        std::memcpy(link.abyReadBuffer, watch.abyBuffer, size_t(n));
        int64_t nUsed = 0;
        link.AddReceivedBytes(n, link.Now(), 0, nUsed);
    });
}

int PortRingCount(CSerialWatch& watch) {
    int n = 0;
    // With no link attached the count stays 0.
    WithLink(watch, [&](CCommLinkSerial& link) { n = link.portRing.Count(); });
    return n;
}

// One pass over what the driver holds, at most what keeps the port ring at 1,500 bytes. False
// when the port is gone: it says input is ready and then has none to give.
bool ReadQueuedBytes(CSerialWatch& watch, platform::ISerialPort* pPort) {
    TakeErrorCounts(watch, pPort);
    int nQueued = pPort->QueuedInput();
    if (nQueued < 0) {
        ReportCommErrorOf(watch, "Clearing Communications errors");
        // Treated as an empty queue, so the one-byte read below decides whether the port is still
        // alive.
        nQueued = 0;
    }
    if (nQueued == 0) {
        // Ready with nothing queued: a hung-up line reads as an error, a live one as nothing.
        int n = pPort->Read(watch.abyBuffer, 1, 0);
        if (n < 0)
            return false;
        if (n > 0)
            Deliver(watch, n);
        return true;
    }
    // Limits the pass to the room left: with a limit of 1,500, 2,000 bytes queued and 400 in the
    // ring, 1,100 are read. The room cannot shrink meanwhile, since this thread is the one that
    // fills the ring. With no room the loop is skipped and the bytes stay in the driver.
    int nRemaining = std::min(nQueued, kSerialBufferSize - PortRingCount(watch));
    int nFailed = 0;
    while (nRemaining > 0 && nFailed < kMaxFailedReads) {
        int nChunk = std::min(nRemaining, kSerialBufferSize);
        int n = pPort->Read(watch.abyBuffer, nChunk, 0);
        if (n <= 0) {
            ReportCommErrorOf(watch, "Incorrect read failure");
            ++nFailed;
            continue;
        }
        if (LinkTraceLevel() >= 3) {
            std::string strHex, strChars;
            FormatHexDump(watch.abyBuffer, n, strHex);
            strChars = BytesWithControlNames(watch.abyBuffer, n);
            LogMessage(LinkFormat("COMPortEvent::Buffer adding '%ld' chars; inter-time %0.2f; added %s ::%s",
                                  long(n), 0.0, strHex.c_str(), strChars.c_str()),
                       22);
        }
        Deliver(watch, n);
        nRemaining -= n;
    }
    return true;
}

// Once per loss, whatever the trace level: the user sees why the robot stopped answering. The
// report is written before the link says it is lost, so whoever sees the loss finds its report.
void ReportPortLost(CSerialWatch& watch, const std::string& strPortName) {
    LogMessageChars(LinkFormat("Communication link lost on '%s'. Check the cable; the link opens again "
                               "when the robot window connects.",
                               strPortName.c_str())
                        .c_str(),
                    20);
    WithLink(watch, [](CCommLinkSerial& link) { link.bPortLost = true; });
}

// The shared pointer and the name are held by value, so both outlive a link that had to detach
// this thread. The port is a plain pointer: it stays valid because StopWatchThread either joins
// the thread before the port may be closed or gives the port object up.
void WatchThreadProc(std::shared_ptr<CSerialWatch> pWatch, platform::ISerialPort* pPort,
                     std::string strPortName) {
    CSerialWatch& watch = *pWatch;
    int nFd = pPort->GetDescriptor();
    int nStopFd = watch.anStopPipe[0];
    bool bWatchingPort = true; // a dead port is not waited on again: it would wake the poll at once
    for (;;) {
        pollfd fds[2] = {{nStopFd, POLLIN, 0}, {nFd, POLLIN, 0}};
        int rc = ::poll(fds, bWatchingPort ? 2 : 1, -1);
        WithLink(watch, [](CCommLinkSerial& link) { ++link.nWatchWakes; });
        if (rc < 0) {
            if (errno == EINTR)
                continue;
            ReportCommErrorOf(watch, "Invalid response from 'WaitForMultipleObjects'");
            // Keeps a poll that fails again and again from taking the whole processor.
            SleepMsec(15);
            continue;
        }
        // The stop byte is looked at before the port, so a stop is not delayed by input that keeps
        // coming.
        if (fds[0].revents)
            break;
        if (!bWatchingPort)
            continue;
        bool bGone = (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
        if (fds[1].revents & POLLIN) {
            // What came before the line went is still delivered.
            if (!ReadQueuedBytes(watch, pPort))
                bGone = true;
            // A full ring waits for its reader instead of spinning.
            else if (PortRingCount(watch) >= kSerialBufferSize)
                SleepMsec(1);
        }
        if (bGone) {
            if (LinkTraceLevel() >= 3)
                LogMessage("COMPortEvent::Line status error occurred. ", 22);
            ReportPortLost(watch, strPortName);
            // The thread does not end here. It goes on waiting for the stop byte alone, so a lost
            // port is shut down in the same way as a working one.
            bWatchingPort = false;
        }
    }
    // Changed under the mutex, so that the waiting StopWatchThread cannot miss the notification
    // between its test and its sleep.
    std::lock_guard<std::mutex> guard(watch.mutex);
    watch.bRunning = false;
    watch.stopped.notify_all();
}
} // namespace

// An earlier thread must have been stopped first, as SetupPort does. Replacing m_pWatch under a
// running thread would leave it reading the same port with nobody able to stop it.
bool CCommLinkSerial::StartWatchThread(std::string& strError) {
    if (!pCommDevice)
        return false;
    bPortLost = false;
    m_pWatch = std::make_shared<CSerialWatch>();
    if (::pipe2(m_pWatch->anStopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        strError = platform::SystemErrorText(errno);
        return false;
    }
    {
        // Set before the thread exists, so that its first bytes find a link and a stop that
        // follows at once sees it as running.
        std::lock_guard<std::mutex> guard(m_pWatch->mutex);
        m_pWatch->bRunning = true;
        m_pWatch->pLink = this;
    }
    try {
        m_pWatch->thread = std::thread(WatchThreadProc, m_pWatch, pCommDevice.get(), strPortName);
    } catch (const std::system_error& error) {
        // The watch stays behind with a thread that cannot be joined, which StopWatchThread and
        // IsWatchThreadRunning both take as not running.
        std::lock_guard<std::mutex> guard(m_pWatch->mutex);
        m_pWatch->bRunning = false;
        m_pWatch->pLink = nullptr;
        strError = error.what();
        return false;
    }
    return true;
}

bool CCommLinkSerial::IsWatchThreadRunning() const {
    // Stays true after the port is lost, since the thread then still waits for its stop byte;
    // IsPortLost tells that case apart.
    return m_pWatch && m_pWatch->thread.joinable();
}

namespace {
CCommLinkSerial* CurrentSerialLink() {
    // Null both when there is no current link and when it is of another kind, so callers have to
    // test it.
    return dynamic_cast<CCommLinkSerial*>(g_pCurrentLink);
}
} // namespace

// Names one error only, the first in this order: with both framing and parity errors counted, the
// answer is the framing error.
std::string SerialLineErrorText(const platform::SerialErrorCounts& counts) {
    if (counts.nBreaks)
        return "Break condition detected. ";
    if (counts.nFraming)
        return "Framing error. ";
    if (counts.nOverruns)
        return "Character-buffer overrun. ";
    if (counts.nBufferOverruns)
        return "Input buffer overflow. ";
    if (counts.nParity)
        return "Receive parity error. ";
    return std::string();
}

// Unlike the error text, this one collects everything that happened: a parity error together with
// a CTS change gives two sentences.
std::string SerialLineEventText(const platform::SerialErrorCounts& counts) {
    std::string strText;
    if (!SerialLineErrorText(counts).empty())
        strText += "Line status error occurred. ";
    if (counts.nCtsChanges)
        strText += "CTS changed state. ";
    if (counts.nDsrChanges)
        strText += "DSR changed state. ";
    if (counts.nRlsdChanges)
        strText += "RLSD changed state. ";
    return strText;
}

bool IsSerialPortLost() {
    CCommLinkSerial* pLink = CurrentSerialLink();
    return pLink && pLink->IsPortLost();
}

long WatchThreadWakeCount() {
    CCommLinkSerial* pLink = CurrentSerialLink();
    return pLink ? pLink->WatchWakeCount() : 0;
}

void CCommLinkMessaging::ReportCommError(const std::string& strText) {
    if (LinkTraceLevel() < 3)
        return;
    // Without a port object the text comes from errno, so this has to be called before anything
    // else can change errno.
    std::string strSystem = pCommDevice ? pCommDevice->LastErrorText() : platform::SystemErrorText(errno);
    LogMessage(LinkFormat("%s: %s", strText.c_str(), strSystem.c_str()), 20);
}

// Expects the n bytes in abyReadBuffer already. nEndTime is the time of the last byte; the earlier
// ones are dated back from it by the given interval, or by one worked out here when that is 0.
void CCommLinkMessaging::AddReceivedBytes(int n, int64_t nEndTime, int64_t nPerByteInterval,
                                          int64_t& nUsedInterval) {
    statistics.RecordReadSize(n);
    if (n <= 0)
        return;
    // The window is told best-effort; the bytes are kept either way.
    if (ILinkWindow* pWindow = GetLinkNotifyWindow())
        pWindow->PostBytesReceived();
    int64_t nLast = portRing.GetLastByteTime();
    // Keeps the worked-out interval from turning negative when the end time lies before the last
    // recorded byte; all n bytes then get that last time.
    if (nEndTime < nLast)
        nEndTime = nLast;
    // Spreads the bytes over the time since the last one: last byte at 100, end at 130 and 3 bytes
    // give an interval of 10 and the stamps 110, 120 and 130.
    nUsedInterval = nPerByteInterval ? nPerByteInterval : std::max<int64_t>((nEndTime - nLast) / n, 0);
    for (int i = 0; i < n; ++i)
        portRing.Append(abyReadBuffer[i], nEndTime - int64_t(n - 1 - i) * nUsedInterval);
    // Set after the bytes are in the ring, so a thread woken by it finds them there.
    receiveDataEvent.Set();
    nPortBytesIn += n;
}

void CCommLinkMessaging::CloseSerialPort() {
    platform::CNamedLockGuard lock(g_commLinkLock);
    if (!pCommDevice || !pCommDevice->IsOpen())
        return;
    if (LinkTraceLevel() >= 3 && GetActiveLinkWindow())
        LogMessage("\nClose Communication Link", 15);
    pCommDevice->Close();
    pCommDevice.reset();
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
    // A negative count becomes an empty write, since the conversion to size_t would make it a huge
    // one.
    int n = std::max(nCount, 0);
    std::memcpy(abyWriteBuffer, pBuffer, size_t(n));
    nBytesToWrite = n;
    if (LinkTraceLevel() >= 2 && n > 0 && ShellServices().GetMessageLogDocument()) {
        std::string strText = LinkFormat("Write %d bytes: ", n);
        for (int i = 0; i < n; ++i) {
            strText += LinkFormat("%02X ", abyWriteBuffer[i]);
            // Breaks the dump after index 25, 50 and so on, so the first row has 26 bytes and the
            // later ones 25.
            if (i > 0 && i % 25 == 0)
                strText += "\n            ";
        }
        LogMessage(strText, 15);
    }
    int nWritten = 0;
    bool bOk = WriteRaw(n, nWritten);
    nPortBytesOut += nWritten;
    // Starts the clock for the answer: AddReceivedBytes spreads time stamps from this moment, not
    // from the last byte received before the write, which may lie far back.
    portRing.SetLastByteTime(Now());
    statistics.traffic.nBytesOut += n;
    if (!bOk)
        ReportCommError("Output");
    return bOk;
}

// ---- CCommLinkSerial ----

CCommLinkSerial::CCommLinkSerial() = default;

CCommLinkSerial::~CCommLinkSerial() {
    CCommLinkSerial::Close();
}

void CCommLinkSerial::Close() {
    // The thread goes first because it reads through the port object that the next call destroys.
    StopWatchThread();
    CloseSerialPort();
}

void CCommLinkSerial::ResetCounters() {
    CCommLinkMessaging::ResetCounters();
    nReceiveParityErrors = nReceiveFramingErrors = nReceiveOverruns = 0;
}

bool CCommLinkSerial::GetCounters(int (&anRecord)[5]) {
    anRecord[0] = nReceiveOverruns;
    anRecord[1] = nReceiveFramingErrors;
    anRecord[2] = nReceiveParityErrors;
    anRecord[3] = 0;
    anRecord[4] = 0;
    return true;
}

// A closed port or a failed query counts as complete, so a caller that waits for the output to
// drain is not held up by a dead port.
bool CCommLinkSerial::IsTransmitComplete() {
    if (!pCommDevice || pCommDevice->GetDescriptor() < 0)
        return true; // nothing can be pending on a closed port
    int nPending = 0;
    if (::ioctl(pCommDevice->GetDescriptor(), TIOCOUTQ, &nPending) != 0)
        return true;
    return nPending == 0;
}

void CCommLinkSerial::Purge() {
    if (!pCommDevice || !pCommDevice->Purge())
        ReportCommError("Failure on clearing output buffer");
}

// The parameter is inverted: true switches the line off, false switches it on.
bool CCommLinkSerial::SetRts(bool bOff) {
    LinkLog(3, bOff ? "Clear RTS" : "Set RTS");
    if (!pCommDevice || !pCommDevice->SetRts(!bOff)) {
        ReportCommError("Failure changing RTS status");
        return false;
    }
    return true;
}

bool CCommLinkSerial::GetCts() {
    bool bOn = false;
    if (!pCommDevice || !pCommDevice->GetCts(bOn)) {
        ReportCommError("Failure gettting 'CTS' status");
        // A failed query reads as CTS on, which CheckTowerPresent takes in its first test as no
        // tower.
        return true;
    }
    return bOn;
}

bool CCommLinkSerial::WriteRaw(int nCount, int& nWritten) {
    nWritten = 0;
    if (!pCommDevice)
        return false;
    int n = pCommDevice->Write(abyWriteBuffer, nCount);
    nWritten = std::max(n, 0);
    // A short write is a failure: 10 of 12 bytes accepted gives false, with nWritten at 10.
    return n == nCount;
}

// Wakes the thread with a byte, waits up to two seconds for it to finish and cuts it off from the
// link in either case. Does nothing when no thread was started or it has been stopped already.
void CCommLinkSerial::StopWatchThread() {
    platform::CNamedLockGuard lock(g_commLinkLock);
    if (!m_pWatch || !m_pWatch->thread.joinable())
        return;
    char c = 1;
    if (::write(m_pWatch->anStopPipe[1], &c, 1) != 1)
        ReportCommError("Stopping the watch thread");
    std::unique_lock<std::mutex> guard(m_pWatch->mutex);
    CSerialWatch* pWatch = m_pWatch.get();
    // The wait releases the mutex, which the thread needs to deliver its last bytes and to clear
    // bRunning.
    bool bStopped = pWatch->stopped.wait_for(guard, std::chrono::milliseconds(kWatchStopWaitMsec),
                                             [pWatch] { return !pWatch->bRunning; });
    // Cleared while the mutex is still held, so from here on WithLink turns the thread away even
    // if it is still running.
    pWatch->pLink = nullptr;
    guard.unlock();
    if (bStopped) {
        pWatch->thread.join();
    } else {
        // A stuck thread is reported, not waited for without end; the window stays usable. The
        // thread may still read its port, so that port object is given up, never freed under it.
        LinkLog(1, "Serial watch thread did not stop", 20);
        // The thread keeps its own share of the watch, so the reset below does not free the pipe
        // and mutex under it.
        pWatch->thread.detach();
        [[maybe_unused]] platform::ISerialPort* pAbandoned = pCommDevice.release();
    }
    m_pWatch.reset();
}

// Stops the watch thread, sets the line up, then starts a new thread, so the settings never change
// under a reader. The error text is filled in only when bReportErrors is set.
bool CCommLinkSerial::SetupPort(int nBaudIndexIn, int nParityIn, std::string& strErrorText,
                                bool bResetStatistics, bool bReportErrors) {
    LinkLog(3, LinkFormat("\nSetup tower at %s baud.", BaudRateText(nBaudIndexIn)));
    StopWatchThread();
    // Tested after the stop, because a thread that would not end has taken the port object with
    // it.
    if (!pCommDevice)
        return false;
    std::string strError;
    if (!pCommDevice->Setup(PortSpeed(nBaudIndexIn), nParityIn, 8, 1, strError)) {
        if (bReportErrors) {
            strErrorText = LinkFormat("Failure setting up file DCB block: %s", strError.c_str());
            ReportCommError("Failure setting up file DCB block");
        }
        return false;
    }
    // For a serial tower the argument is false, which switches RTS on; on other platforms RTS is
    // switched off.
    if (!SetRts(!GetPlatformDescriptor().bSerialTower)) {
        if (bReportErrors) {
            strErrorText = LinkFormat("Failure setting RTS status: %s", pCommDevice->LastErrorText().c_str());
            ReportCommError("Failure setting RTS status");
        }
        return false;
    }
    // Recorded only once the port has accepted the speed, so a refused one does not show up in the
    // settings text.
    nBaudIndex = nBaudIndexIn;
    if (!StartWatchThread(strError)) {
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
    // The base destructor closes once more and then finds neither thread nor port, so the second
    // call does nothing.
    CCommLinkSerial::Close();
}

void CCommLinkSerialTower::GetSettingsText(bool bComplement, std::string& strText) {
    strText = LinkFormat("Complement %s %s", bComplement ? "ON" : "OFF", BaudRateText(nBaudIndex));
    // The frequency is shown only when it differs from 38: a value of 76 adds " 76Khz" to the
    // text.
    if (nCarrierFrequency != 38)
        strText = LinkFormat("%s %dKhz", strText.c_str(), nCarrierFrequency);
}

// Present means that CTS follows RTS both ways. A CTS line stuck on fails the first test and one
// stuck off fails the second; the pauses give the line time to settle after each change.
bool CCommLinkSerialTower::CheckTowerPresent() {
    SetRts(true);
    Clock().SleepMsec(40);
    if (GetCts())
        return false;
    SetRts(false);
    Clock().SleepMsec(40);
    if (!GetCts())
        return false;
    Clock().SleepMsec(40);
    return true;
}

// ---- The keep-alive byte ----

void CCommLinkMessaging::SendTowerKeepAlive(bool bAfterFrame, bool bShortInterval) {
    if (!NeedsKeepAlive())
        return;
    // Milliseconds since the last transmission before the byte is due. After 1,800 ms of silence a
    // finished frame triggers it (500 or 1,500), while the call in each ReceiveStep waits until
    // 2,500.
    int nInterval = bAfterFrame ? (bShortInterval ? 500 : 1500) : 2500;
    int64_t nNow = Now();
    if (nLastTransmitTime.load() + MsecToTicks(nInterval) > nNow)
        return;
    // Zero is one of the preamble values, which a receiver working like ReceiveStep skips between
    // frames.
    static const uint8_t kKeepAlive = 0x00;
    WriteStamped(&kKeepAlive, 1);
    if (LinkTraceLevel() >= 1 || WindowSkipsRobotSetup())
        LogMessageLine("Serial tower keep alive byte '00' sent.", nNow, 27);
}
