/*
 * Plays a robot behind a serial tower on a pseudo-terminal. A thread in Run writes replies that
 * are due, gives the program its turn, reads the line, echoes the bytes as a tower does and feeds
 * them to TakeByte, which builds frames; Dispatch has Answer work out the reply and queues its
 * bytes with the times they are due. m_mutex guards the state shared with other threads,
 * m_clockMutex the clock and m_hookMutex the message hook; where m_mutex and m_clockMutex are both
 * held, m_mutex is taken first. On a virtual clock, IsSettled and NextDueTicks tell when time may
 * move on.
 */
#include "sim/rcx_sim.h"

#include "core/elapsed_time.h"
#include "link/link_names.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {
constexpr int kFrameGapMsec = 150; // a frame that stalls this long is dropped
constexpr int kTickMsec = 20;
// Below full speed, a virtual clock gives the program at most 40 instructions per 20 msec of its
// time. On the system's clock it gets them on each pass of Run's loop, so traffic on the line
// speeds it up.
constexpr int kInstructionsPerTick = 40;
// At full speed the program runs for this long at a time before the robot looks at its line.
constexpr int kFullSpeedSliceMicros = 2000;

bool IsPreambleByte(uint8_t b) {
    return b == 0x55 || b == 0xFF || b == 0x00;
}

void SleepMsec(int nMsec) {
    if (nMsec > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(nMsec));
}

std::mutex g_clockChoiceMutex;
CVirtualClock* g_pRobotClock = nullptr;
std::function<CSimulatedRcx::PcLine()> g_fnRobotPcLine;
} // namespace

void CSimulatedRcx::UseVirtualClock(CVirtualClock* pClock, std::function<PcLine()> fnPcLine) {
    std::lock_guard<std::mutex> guard(g_clockChoiceMutex);
    g_pRobotClock = pClock;
    g_fnRobotPcLine = pClock ? std::move(fnPcLine) : nullptr;
}

// The length of a message without its checksum, as far as the bytes so far tell, or 0 for an
// unknown opcode. TakeByte asks again with each new byte, since 0x45 and 0x67 carry a count that
// decides their length.
int CSimulatedRcx::MessageLength(const std::vector<uint8_t>& head) {
    if (head.empty())
        return 1;
    auto at = [&](size_t i) { return i < head.size() ? int(head[i]) : 0; };
    switch (head[0] & 0xF7) {
    case 0x10:
    case 0x40:
    case 0x50:
    case 0x70:
    case 0x46:
    case 0xB6:
    case 0xD6:
    case 0x16:
        return 1;
    case 0x81:
    case 0x51: // play a system sound (the link test's "Blip" ping)
    case 0x71:
    case 0x61:
    case 0xC1:
    case 0x87:
    case 0xF7:
        return 2;
    case 0x12:
    case 0xC7:
    case 0x01:
    case 0xE2:
        return 3;
    case 0x04:
    case 0x63:
    case 0xD4:
        return 4;
    case 0xA4:
    case 0xE4:
    case 0xF4:
        return 5;
    case 0x05:
    case 0x15:
    case 0x25:
    case 0x35:
    case 0x75:
    case 0x65:
    case 0xA5:
    case 0xE6:
        return 6;
    case 0xD3:
        return 7;
    case 0x45:
        // The count is in bytes 3 and 4: 0x14 0x00 makes 6 + 20 = 26. Until they are in, 5 keeps
        // the frame open, because TakeByte adds one for the checksum and so waits for a sixth
        // byte.
        return head.size() >= 5 ? 6 + (at(3) | (at(4) << 8)) : 5;
    case 0x67:
        return head.size() >= 3 ? 3 + 3 * at(2) : 3;
    default:
        return 0; // not a message this robot takes
    }
}

CSimulatedRcx::CSimulatedRcx() : m_pClock(&SystemClock()), m_memory(65536, 0) {
    CVirtualClock* pClock = nullptr;
    std::function<PcLine()> fnPcLine;
    {
        std::lock_guard<std::mutex> guard(g_clockChoiceMutex);
        pClock = g_pRobotClock;
        fnPcLine = g_fnRobotPcLine;
    }
    // A failure here returns with the port path empty and no thread, which is how a caller can
    // tell.
    m_nMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_nMaster < 0 || ::grantpt(m_nMaster) != 0 || ::unlockpt(m_nMaster) != 0)
        return;
    const char* pszName = ::ptsname(m_nMaster);
    if (!pszName)
        return;
    m_strPortPath = pszName;
    // The robot keeps its end open, so the line stays up while the link opens and closes.
    m_nSlave = ::open(pszName, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    if (m_nSlave >= 0 && ::tcgetattr(m_nSlave, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(m_nSlave, TCSANOW, &tio);
    }
    // Neither end may block: Run drains the pipe until a read fails, and a full pipe must not stop
    // a thread that wakes the robot.
    if (::pipe2(m_anWake, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_values[{24, 62}] = 798; // firmwareVersion
    m_runner.SetDeviceCounts(3, 3);
    // Comes after the pipe, into which RunOnClock writes, and before the thread, whose first
    // reading of the time is then on the chosen clock.
    if (pClock)
        RunOnClock(pClock, std::move(fnPcLine));
    m_thread = std::thread([this] { Run(); });
}

// Moves the robot to another clock, or back to the system's on null. The old clock lets go of the
// robot first. AddPeer runs without m_mutex, because IsSettled and other peer calls lock it, and
// one thread can't lock it twice.
void CSimulatedRcx::RunOnClock(CVirtualClock* pClock, std::function<PcLine()> fnPcLine) {
    if (CVirtualClock* pOld = m_pVirtualClock.exchange(nullptr))
        pOld->RemovePeer(this);
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_fnPcLine = pClock ? std::move(fnPcLine) : nullptr;
        // The counts agree from here: the PC's side as it is now is the robot's as it is now.
        PcLine pc = m_fnPcLine ? m_fnPcLine() : PcLine{m_nBytesIn, m_nBytesOut, this};
        m_pPcCounter = pc.pCounter;
        // If the PC has sent 100 bytes and the robot has read 90, the offset is 10, and IsSettled
        // later takes a difference of 10 to mean that nothing is on its way.
        m_nInOffset = pc.nSent - m_nBytesIn;
        m_nOutOffset = m_nBytesOut - pc.nTaken;
        m_lastMove = std::chrono::steady_clock::now();
        std::lock_guard<std::mutex> clockGuard(m_clockMutex);
        m_pClock = pClock ? static_cast<IClock*>(pClock) : &SystemClock();
    }
    m_pVirtualClock = pClock;
    if (pClock)
        pClock->AddPeer(this);
    TimeMoved();
}

void CSimulatedRcx::ClockGone() {
    m_pVirtualClock = nullptr;
    {
        // The robot's thread may be reading the clock that is going: it is done before it goes.
        std::lock_guard<std::mutex> clockGuard(m_clockMutex);
        m_pClock = &SystemClock();
    }
    TimeMoved();
}

int64_t CSimulatedRcx::ClockMsec() {
    std::lock_guard<std::mutex> clockGuard(m_clockMutex);
    return m_pClock.load()->NowMsec();
}

int64_t CSimulatedRcx::ClockTicks() {
    std::lock_guard<std::mutex> clockGuard(m_clockMutex);
    return m_pClock.load()->NowTicks();
}

// The order matters: leave the clock before the object goes, set the stop flag before the wake-up
// that makes Run look at it, and join before closing the descriptors the thread uses.
CSimulatedRcx::~CSimulatedRcx() {
    if (CVirtualClock* pClock = m_pVirtualClock.exchange(nullptr))
        pClock->RemovePeer(this);
    m_bStop = true;
    if (m_anWake[1] >= 0) {
        char c = 1;
        [[maybe_unused]] ssize_t n = ::write(m_anWake[1], &c, 1);
    }
    if (m_thread.joinable())
        m_thread.join();
    for (int fd : {m_nMaster, m_nSlave, m_anWake[0], m_anWake[1]})
        if (fd >= 0)
            ::close(fd);
}

// Whether the clock may move on: no message being worked on, no output due, and no bytes between
// the PC and the robot that either side has yet to take. A pulled cable or a missing terminal
// counts as settled, or the clock would wait for a robot that can't answer.
bool CSimulatedRcx::IsSettled(int64_t nNow) {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_bPulled || m_nMaster < 0)
        return true;
    if (m_bBusy || !m_pendingUnsolicited.empty())
        return false;
    if (!m_output.empty() && m_output.front().nDue <= nNow)
        return false;
    PcLine pc = m_fnPcLine ? m_fnPcLine() : PcLine{m_nBytesIn, m_nBytesOut, this};
    auto now = std::chrono::steady_clock::now();
    if (pc.nSent != m_lastLine.nSent || pc.nTaken != m_lastLine.nTaken || m_nBytesIn != m_nLastIn ||
        m_nBytesOut != m_nLastOut) {
        m_lastLine = pc;
        m_nLastIn = m_nBytesIn;
        m_nLastOut = m_nBytesOut;
        m_lastMove = now;
    }
    if (pc.pCounter != m_pPcCounter) {
        // A new link counts from nothing: once nothing has moved for a moment, its counts and
        // the robot's are taken to agree.
        if (now - m_lastMove < std::chrono::milliseconds(5))
            return false;
        m_pPcCounter = pc.pCounter;
        m_nInOffset = pc.nSent - m_nBytesIn;
        m_nOutOffset = m_nBytesOut - pc.nTaken;
        return true;
    }
    // While a reply is on its way the robot reads nothing: what the PC sent meanwhile waits.
    bool bInTaken = !m_output.empty() || pc.nSent - m_nBytesIn == m_nInOffset;
    bool bOutTaken = m_nBytesOut - pc.nTaken == m_nOutOffset;
    return bInTaken && bOutTaken;
}

int64_t CSimulatedRcx::NextDueTicks() {
    std::lock_guard<std::mutex> guard(m_mutex);
    // The queue is written front first, so the front's time is the next that matters; with no
    // output the largest value sets no limit.
    return m_output.empty() ? std::numeric_limits<int64_t>::max() : m_output.front().nDue;
}

void CSimulatedRcx::TimeMoved() {
    char c = 1;
    [[maybe_unused]] ssize_t n = ::write(m_anWake[1], &c, 1);
}

int64_t CSimulatedRcx::Progress() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_nBytesIn + m_nBytesOut + m_lastLine.nSent + m_lastLine.nTaken;
}

void CSimulatedRcx::Resync() {
    std::lock_guard<std::mutex> guard(m_mutex);
    PcLine pc = m_fnPcLine ? m_fnPcLine() : PcLine{m_nBytesIn, m_nBytesOut, this};
    m_pPcCounter = pc.pCounter;
    // With a reply still queued the robot is not reading, so bytes from the PC may be waiting; a
    // new offset would count them as read, so the old one stays.
    if (m_output.empty())
        m_nInOffset = pc.nSent - m_nBytesIn;
    m_nOutOffset = m_nBytesOut - pc.nTaken;
}

void CSimulatedRcx::WriteLocked(const std::vector<uint8_t>& bytes) {
    if (m_bPulled || m_nMaster < 0 || bytes.empty())
        return;
    ssize_t n = ::write(m_nMaster, bytes.data(), bytes.size());
    if (n > 0)
        m_nBytesOut += n;
}

// The caller holds m_mutex. Stops at the first entry that is not due, even if a later one is,
// which keeps the bytes in order.
void CSimulatedRcx::WriteDueOutput() {
    const int64_t nNow = ClockTicks();
    while (!m_output.empty() && m_output.front().nDue <= nNow) {
        WriteLocked(m_output.front().bytes);
        m_output.pop_front();
    }
}

void CSimulatedRcx::Run() {
    int64_t nLastByte = ClockMsec();
    int64_t nLastTick = nLastByte;
    bool bProgramRuns = false; // at full speed: a task took its turns in the last slice
    while (!m_bStop) {
        const bool bFullSpeed = m_bFullSpeed.load() && !m_pVirtualClock.load();
        int nTimeout = kTickMsec;
        bool bOutputWaiting;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            if (m_bPulled)
                break;
            if (!m_pendingUnsolicited.empty()) {
                std::vector<uint8_t> bytes;
                bytes.swap(m_pendingUnsolicited);
                WriteLocked(bytes);
            }
            WriteDueOutput();
            bOutputWaiting = !m_output.empty();
            // On the system's clock the wait ends when the next byte is due; a virtual clock
            // wakes the robot when it moves on.
            if (bOutputWaiting && !m_pVirtualClock.load()) {
                // Ticks are microseconds, rounded up to msec: 1500 left gives (1500 + 999) / 1000
                // = 2. Rounding down would wake the loop too early and make it spin with a timeout
                // of 0.
                int64_t nLeft = m_output.front().nDue - ClockTicks();
                nTimeout = int(std::clamp<int64_t>((nLeft + 999) / 1000, 0, kTickMsec));
            }
        }
        // A reply on its way holds back the input, as a robot busy sending reads nothing.
        pollfd fds[2] = {{m_anWake[0], POLLIN, 0}, {m_nMaster, POLLIN, 0}};
        // With output waiting, the count of 1 leaves the line out of the poll. While the program
        // runs at full speed the timeout is 0, so the robot just glances at the line between
        // slices.
        int rc = ::poll(fds, bOutputWaiting ? 1 : 2, bFullSpeed && bProgramRuns ? 0 : nTimeout);
        {
            // The program runs a few instructions per tick, between the link's messages; on a
            // virtual clock once per tick of its time; at full speed for a slice of real time.
            std::lock_guard<std::mutex> guard(m_mutex);
            int64_t nNow = ClockMsec();
            if (bFullSpeed) {
                bProgramRuns = m_runner.RunFor(kFullSpeedSliceMicros);
            } else if (!m_pVirtualClock.load() || nNow - nLastTick >= kTickMsec) {
                nLastTick = nNow;
                m_runner.Tick(kInstructionsPerTick);
            }
        }
        if (rc < 0)
            continue;
        if (fds[0].revents & POLLIN) {
            char buffer[16];
            while (::read(m_anWake[0], buffer, sizeof buffer) > 0) {
            }
        }
        if (bOutputWaiting)
            continue;
        if (!(fds[1].revents & POLLIN)) {
            // poll returns at once on a hang-up or error, so the pause keeps the loop from
            // spinning.
            if (fds[1].revents & (POLLHUP | POLLERR))
                SleepMsec(5);
            continue;
        }
        {
            // Without the flag IsSettled could find the bytes counted as read and no reply queued
            // yet, and let the clock pass the moment of the answer.
            std::lock_guard<std::mutex> guard(m_mutex);
            m_bBusy = true; // from before the read until the reply is queued
        }
        uint8_t buffer[512];
        ssize_t n = ::read(m_nMaster, buffer, sizeof buffer);
        if (n <= 0) {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_bBusy = false;
            continue;
        }
        int64_t nNow = ClockMsec();
        // The gap is measured between reads: bytes that come 151 msec after the read before them
        // begin a new frame, while at 150 they still join the old one.
        if (nNow - nLastByte > kFrameGapMsec)
            m_frame.clear();
        nLastByte = nNow;
        // The tower echoes what it sends, before the robot can answer.
        std::vector<uint8_t> echo(buffer, buffer + n);
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_received.insert(m_received.end(), buffer, buffer + n);
            m_nBytesIn += n;
            for (size_t i = 0; i < echo.size() && m_nEchoCorruptions > 0; ++i)
                if (!IsPreambleByte(echo[i])) {
                    echo[i] ^= 0x5A;
                    --m_nEchoCorruptions;
                }
        }
        m_changed.notify_all();
        WriteBytes(echo);
        for (ssize_t i = 0; i < n; ++i) {
            bool bLost;
            {
                std::lock_guard<std::mutex> guard(m_mutex);
                // A lost byte has already been echoed and recorded, since the tower did send it.
                // The lock ends before TakeByte, because Dispatch locks m_mutex itself and the
                // hook may too.
                bLost = LoseLineByte();
            }
            if (!bLost)
                TakeByte(buffer[i]);
        }
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_bBusy = false;
        }
    }
}

// Collects one frame and checks it after each byte. Message 0x10 is complete as 10 10 on a plain
// line, message and checksum, and as 10 EF 10 EF with complements.
void CSimulatedRcx::TakeByte(uint8_t b) {
    if (m_frame.empty()) {
        if (IsPreambleByte(b) || MessageLength({b}) == 0)
            return; // keep-alive, warm-up and fill bytes, or nothing this robot knows
        m_frame.push_back(b);
        return;
    }
    m_frame.push_back(b);
    // The frame's second byte tells how it is sent; m_bComplement decides the form of the replies,
    // not how a message is read.
    bool bComplemented = m_frame.size() >= 2 && m_frame[1] == uint8_t(~m_frame[0]);
    std::vector<uint8_t> plain;
    for (size_t i = 0; i < m_frame.size(); i += bComplemented ? 2 : 1)
        plain.push_back(m_frame[i]);
    size_t nNeeded = size_t(MessageLength(plain)) + 1;
    size_t nRaw = bComplemented ? 2 * nNeeded : nNeeded;
    if (m_frame.size() < nRaw)
        return;
    bool bValid = true;
    if (bComplemented)
        for (size_t i = 0; i + 1 < m_frame.size(); i += 2)
            bValid = bValid && m_frame[i + 1] == uint8_t(~m_frame[i]);
    // The sum covers all but the last byte, modulo 256: 12 00 05 needs the checksum 17 (hex).
    uint8_t nSum = 0;
    for (size_t i = 0; i + 1 < plain.size(); ++i)
        nSum = uint8_t(nSum + plain[i]);
    bValid = bValid && nSum == plain.back();
    m_frame.clear();
    if (!bValid)
        return; // the robot ignores a garbled frame
    plain.pop_back();
    Dispatch(plain);
}

void CSimulatedRcx::Dispatch(const std::vector<uint8_t>& message) {
    std::vector<uint8_t> frame;
    EReplyFault eFault;
    int nFaultByte, nFaultDelay, nByteDelay;
    bool bByteByByte, bSilent;
    std::vector<bool> lost;
    int nBaudAfter = -1;
    {
        // The hook runs without m_mutex, so it may call methods such as InjectReplyFault or
        // SetSilent, and before the answer, so what it sets applies to this message's reply. It
        // must not call SetMessageHook, which waits for the same lock.
        std::lock_guard<std::mutex> hook(m_hookMutex);
        if (m_fnMessageHook)
            m_fnMessageHook(message);
    }
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_messages.push_back(message);
        bool bModeAfter = m_bComplement;
        std::vector<uint8_t> reply = Answer(message, bModeAfter, nBaudAfter);
        m_bComplement = bModeAfter; // the reply to a mode change is already in the new mode
        // The new baud holds from the end of this reply; it is recorded before the reply goes out,
        // so that whoever has read the reply sees it.
        if (nBaudAfter >= 0 && !m_bSilent)
            m_nBaudIndex = nBaudAfter;
        frame = BuildReply(reply, m_bComplement);
        eFault = m_eFault;
        nFaultByte = m_nFaultByte;
        nFaultDelay = m_nFaultDelay;
        bByteByByte = m_bByteByByte;
        nByteDelay = m_nByteDelay;
        bSilent = m_bSilent;
        // A silent robot has still recorded and carried out the message. A fault stays set until a
        // reply is sent.
        if (!bSilent) {
            m_eFault = EReplyFault::None;
            ++m_nReplies;
            TakeNthByteFault(message[0] & 0xF7, frame.size(), eFault, nFaultByte);
            if (m_nLossOneIn > 0)
                for (size_t i = 0; i < frame.size(); ++i)
                    lost.push_back(LoseLineByte());
        }
    }
    m_changed.notify_all();
    if (bSilent)
        return;
    // The reply as bytes due at their times: at once, or a late byte after its delay, or each
    // byte its delay after the one before.
    std::deque<DueBytes> output;
    int64_t nDue = ClockTicks();
    if (eFault == EReplyFault::None && !bByteByByte && lost.empty()) {
        output.push_back({nDue, frame});
    } else {
        for (size_t i = 0; i < frame.size(); ++i) {
            if (i < lost.size() && lost[i])
                continue;
            // The index counts from the start of the frame: 0 to 2 are the preamble, 3 is the
            // reply's first byte.
            bool bHere = int(i) == nFaultByte;
            if (bHere && eFault == EReplyFault::LoseByte)
                continue;
            // nDue carries over, so the bytes after a late one are late too. Sent byte by byte at
            // 5 msec, byte 0 is due now, byte 1 after 5000 ticks and byte 2 after 10000.
            if (bHere && eFault == EReplyFault::LateByte)
                nDue += int64_t(nFaultDelay) * 1000;
            uint8_t b = bHere && eFault == EReplyFault::CorruptByte ? uint8_t(frame[i] ^ 0x5A) : frame[i];
            output.push_back({nDue, {b}});
            if (bHere && eFault == EReplyFault::DoubleByte)
                output.push_back({nDue, {b}});
            if (bByteByByte)
                nDue += int64_t(nByteDelay) * 1000;
        }
    }
    std::lock_guard<std::mutex> guard(m_mutex);
    for (DueBytes& due : output)
        m_output.push_back(std::move(due));
    WriteDueOutput();
}

// The sum covers the reply, not the preamble or the complements. Reply EF becomes 55 FF 00 EF EF
// on a plain line and 55 FF 00 EF 10 EF 10 with complements.
std::vector<uint8_t> CSimulatedRcx::BuildReply(const std::vector<uint8_t>& reply, bool bComplement) const {
    std::vector<uint8_t> frame = {0x55, 0xFF, 0x00};
    uint8_t nSum = 0;
    for (uint8_t b : reply) {
        frame.push_back(b);
        if (bComplement)
            frame.push_back(uint8_t(~b));
        nSum = uint8_t(nSum + b);
    }
    frame.push_back(nSum);
    if (bComplement)
        frame.push_back(uint8_t(~nSum));
    return frame;
}

// Under m_mutex.
std::vector<uint8_t> CSimulatedRcx::Answer(const std::vector<uint8_t>& m, bool& bModeAfter, int& nBaudAfter) {
    auto at = [&](size_t i) { return i < m.size() ? int(m[i]) : 0; };
    auto word = [&](size_t i) { return at(i) | (at(i + 1) << 8); };
    std::vector<uint8_t> reply = {uint8_t(~m[0])};
    auto put16 = [&](int v) {
        reply.push_back(uint8_t(v));
        reply.push_back(uint8_t(v >> 8));
    };
    auto mask = [&] {
        for (size_t i = 1; i < reply.size(); i += 2)
            reply[i] ^= kReplyMask;
    };
    if (AnswerTransfer(m, reply))
        return reply;
    // The program state comes before the cases below. It refuses 0xD6 while no sensors are set,
    // and the case below then gives zeros; a refused debugReply is dropped with what it holds.
    if (std::vector<uint8_t> debugReply; m_program.AnswerDebugRequest(m, debugReply))
        return debugReply;
    switch (m[0] & 0xF7) {
    case 0xC7: // clear items: the program's timers and motors
        if (m_runner.IsLoaded())
            m_runner.Vm().Robot().ClearItems(word(1));
        break;
    case 0x10:
    case 0x50:
    case 0x81:
    case 0x16:
        break;
    case 0x12:
        // A loaded program's variables are the interpreter's.
        put16(m_runner.IsLoaded() && at(1) == 0 ? m_runner.Vm().ReadInteger(43, at(2), 1)
                                                : int(m_values[{at(1), at(2)}]));
        break;
    case 0x04: {
        uint32_t v = uint32_t(m_values[{at(1), word(2)}]);
        for (int i = 0; i < 4; ++i)
            reply.push_back(uint8_t(v >> (8 * i)));
        break;
    }
    case 0xD3:
        // The index is in bytes 2 and 3 and the value in bytes 5 and 6, low byte first; the value
        // is signed, so FE FF stores -2.
        m_values[{at(1), word(2)}] = int16_t(word(5));
        if (at(1) == 43) // a word of variable memory is the variable that 0xD4 reads
            m_values[{0, word(2)}] = int16_t(word(5));
        // A loaded program's variables and devices are the interpreter's.
        if (m_runner.IsLoaded() && at(1) != 0x21)
            m_runner.Vm().WriteInteger(at(1), word(2), 1, int16_t(word(5)));
        break;
    case 0x05:
        m_values[{at(1), at(2)}] = word(4);
        if (m_runner.IsLoaded() && at(1) != 0x21)
            m_runner.Vm().WriteInteger(at(1), at(2), 1, int16_t(word(4)));
        // Source 0x21 holds settings of the line, which the interpreter is not told of. Index 0x12
        // bit 0x02 sets complement mode and index 0x13 bit 0x01 the baud index; both go back to
        // Dispatch, which brings them into force around the reply.
        if (at(1) == 0x21 && at(2) == 0x12)
            bModeAfter = (word(4) & 0x02) != 0;
        if (at(1) == 0x21 && at(2) == 0x13)
            nBaudAfter = (word(4) & 0x01) ? 1 : 0;
        break;
    case 0x15: {
        static const uint8_t kRom[4] = {0x00, 0x03, 0x00, 0x01};
        static const uint8_t kFirmware[4] = {0x00, 0x07, 0x98, 0x00};
        reply.insert(reply.end(), kRom, kRom + 4);
        for (int i = 0; i < 4; ++i)
            reply.push_back(m_bFirmware ? kFirmware[i] : 0);
        break;
    }
    case 0x63:
        for (int i = 0; i < at(3); ++i)
            reply.push_back(m_memory[size_t((word(1) + i) & 0xFFFF)]);
        break;
    case 0xE6: {
        // The address has 32 bits, but the memory 64 KB: 0x18000 reads the byte at 0x8000.
        uint32_t nAddress = uint32_t(word(1)) | (uint32_t(word(3)) << 16);
        for (int i = 0; i < at(5); ++i)
            reply.push_back(m_memory[(nAddress + uint32_t(i)) & 0xFFFF]);
        break;
    }
    case 0x01:
        for (int i = 0; i < at(2); ++i)
            reply.push_back(uint8_t(at(1) + i));
        mask();
        break;
    case 0x67:
        AnswerSystemValues(
            m,
            [&](int nSource, int nIndex) {
                return m_values[{nSource, nIndex}];
            },
            reply);
        break;
    case 0x46:
        reply.resize(17, 0);
        mask();
        break;
    case 0x87:
        reply.resize(19, 0);
        mask();
        break;
    case 0xA4:
        reply.resize(1 + 3 * size_t(word(3)), 0);
        break;
    case 0xB6:
        reply.resize(25, 0);
        mask();
        break;
    case 0xD4:
        for (int i = 0; i < at(3); ++i) { // the words of variable memory, high byte first
            // High byte first, unlike the index of 0xD3: 01 04 is variable 260.
            const int nIndex = at(1) * 256 + at(2) + i;
            int v =
                m_runner.IsLoaded() ? m_runner.Vm().ReadInteger(43, nIndex, 1) : int(m_values[{0, nIndex}]);
            reply.push_back(uint8_t(v >> 8));
            reply.push_back(uint8_t(v));
        }
        mask();
        break;
    case 0xD6:
        reply.resize(19, 0);
        mask();
        break;
    case 0xE2:
    case 0xE4:
    case 0xF4:
        reply.push_back(0);
        break;
    default:
        break;
    }
    return reply;
}

void CSimulatedRcx::WriteBytes(const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> guard(m_mutex);
    WriteLocked(bytes);
}

// fnEdit runs under m_mutex, so the robot's thread waits for it, and it must not call other
// methods of this object that lock. The reference is not to be used after it returns.
void CSimulatedRcx::EditProgram(const std::function<void(CSimProgramState&)>& fnEdit) {
    std::lock_guard<std::mutex> guard(m_mutex);
    fnEdit(m_program);
}

void CSimulatedRcx::EditRobot(const std::function<void(CSimRobot&)>& fnEdit) {
    std::lock_guard<std::mutex> guard(m_mutex);
    fnEdit(m_runner.Vm().Robot());
}

CSimRobot CSimulatedRcx::GetRobot() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_runner.Vm().Robot();
}

int32_t CSimulatedRcx::GetGlobalWord(int nIndex) const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_runner.IsLoaded() ? m_runner.Vm().ReadInteger(43, nIndex, 1) : 0;
}

CSimProgramState CSimulatedRcx::GetProgram() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_program;
}

void CSimulatedRcx::SetFirmware(bool bInstalled) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_bFirmware = bInstalled;
    m_bFirmwareIncomplete = !bInstalled; // a robot with its ROM only has nothing to unlock
    m_bFirmwareRuns = bInstalled;
}

bool CSimulatedRcx::HasFirmware() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_bFirmware;
}

// Fills the table behind the value messages. Once a program is loaded, 0x12 reads source 0 from
// the interpreter instead, so a value set here for that source no longer shows.
void CSimulatedRcx::SetValue(int nSource, int nIndex, int32_t nValue) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_values[{nSource, nIndex}] = nValue;
}

int32_t CSimulatedRcx::GetValue(int nSource, int nIndex) const {
    std::lock_guard<std::mutex> guard(m_mutex);
    auto it = m_values.find({nSource, nIndex});
    return it == m_values.end() ? 0 : it->second;
}

void CSimulatedRcx::SetMemory(uint32_t nAddress, const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> guard(m_mutex);
    for (size_t i = 0; i < bytes.size(); ++i)
        m_memory[(nAddress + i) & 0xFFFF] = bytes[i];
}

bool CSimulatedRcx::IsComplementMode() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_bComplement;
}

int CSimulatedRcx::GetBaudIndex() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_nBaudIndex;
}

int CSimulatedRcx::GetTaskSize(int nSlot, int nTask) const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_anTaskSizes[nSlot][nTask];
}

int CSimulatedRcx::GetSubroutineSize(int nSlot, int nSubroutine) const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_anSubroutineSizes[nSlot][nSubroutine];
}

std::vector<uint8_t> CSimulatedRcx::ReceivedBytes() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_received;
}

std::vector<std::vector<uint8_t>> CSimulatedRcx::Messages() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_messages;
}

// Returns at once if n messages are already there since ClearHistory, and false when nMsec of real
// time runs out. A message counts before its reply is written, so the reply may still be under
// way.
bool CSimulatedRcx::WaitForMessages(size_t n, int nMsec) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(nMsec), [&] { return m_messages.size() >= n; });
}

bool CSimulatedRcx::WaitForBytes(size_t n, int nMsec) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(nMsec), [&] { return m_received.size() >= n; });
}

void CSimulatedRcx::ClearHistory() {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_received.clear();
    m_messages.clear();
}

// Applies to the next reply sent and is then used up; a second call before that replaces the
// first.
void CSimulatedRcx::InjectReplyFault(EReplyFault eFault, int nByteIndex, int nDelayMsec) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_eFault = eFault;
    m_nFaultByte = nByteIndex;
    m_nFaultDelay = nDelayMsec;
}

// A seed of 0 becomes 1, because the shifts and xors would keep 0 at 0, and a remainder of 0 each
// time would lose the whole line.
void CSimulatedRcx::SetLineLoss(int nOneIn, uint32_t nSeed) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_nLossOneIn = std::max(0, nOneIn);
    m_nLossState = nSeed ? nSeed : 1;
}

int64_t CSimulatedRcx::LineBytesLost() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_nLineBytesLost;
}

// The caller holds m_mutex. Both directions draw from one sequence. With a loss of one in 1 the
// remainder is 0 for any number, so the line loses everything.
bool CSimulatedRcx::LoseLineByte() {
    if (m_nLossOneIn <= 0)
        return false;
    // xorshift32: the same seed loses the same bytes on every run.
    m_nLossState ^= m_nLossState << 13;
    m_nLossState ^= m_nLossState >> 17;
    m_nLossState ^= m_nLossState << 5;
    if (m_nLossState % uint32_t(m_nLossOneIn) != 0)
        return false;
    ++m_nLineBytesLost;
    return true;
}

// The robot goes on reading, echoing and carrying out messages; replies already queued still go
// out.
void CSimulatedRcx::SetSilent(bool bSilent) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_bSilent = bSilent;
}

void CSimulatedRcx::SetByteByByte(bool bOn, int nDelayMsec) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_bByteByByte = bOn;
    m_nByteDelay = nDelayMsec;
}

void CSimulatedRcx::CorruptNextEcho(int nBytes) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_nEchoCorruptions = nBytes;
}

// Bytes are queued before the wake-up; the other way round Run could find nothing and sleep on
// until its timeout.
void CSimulatedRcx::SendUnsolicited(const std::vector<uint8_t>& bytes) {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_pendingUnsolicited.insert(m_pendingUnsolicited.end(), bytes.begin(), bytes.end());
    }
    char c = 1;
    [[maybe_unused]] ssize_t n = ::write(m_anWake[1], &c, 1);
}

// Can't be undone. Run ends at its next look at m_bPulled, and the -1 stops further writes and
// keeps the destructor from closing the descriptor again.
void CSimulatedRcx::PullCable() {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_bPulled = true;
    if (m_nMaster >= 0)
        ::close(m_nMaster);
    m_nMaster = -1;
}

// Waits while a hook runs, so once this returns the old one is done and what it refers to may go.
void CSimulatedRcx::SetMessageHook(std::function<void(const std::vector<uint8_t>&)> fnHook) {
    std::lock_guard<std::mutex> hook(m_hookMutex);
    m_fnMessageHook = std::move(fnHook);
}

int CSimulatedRcx::RepliesSent() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_nReplies;
}

} // namespace sim
