#include "sim/virtual_clock.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace sim {

namespace {
// An unsettled world where nothing moves for this long has lost what it waited for.
constexpr auto kGiveUp = std::chrono::milliseconds(250);
constexpr auto kLook = std::chrono::microseconds(20);
// Even a wait of no time lets a little pass, as a real one does: a loop that sleeps nothing until
// its deadline still reaches it.
constexpr int64_t kLeastWaitTicks = 100;
} // namespace

CVirtualClock::~CVirtualClock() {
    std::lock_guard<std::mutex> guard(m_peerMutex);
    for (IPeer* pPeer : m_peers)
        pPeer->ClockGone();
    m_peers.clear();
}

void CVirtualClock::AddPeer(IPeer* pPeer) {
    std::lock_guard<std::mutex> guard(m_peerMutex);
    m_peers.push_back(pPeer);
}

void CVirtualClock::RemovePeer(IPeer* pPeer) {
    std::lock_guard<std::mutex> guard(m_peerMutex);
    m_peers.erase(std::remove(m_peers.begin(), m_peers.end(), pPeer), m_peers.end());
}

void CVirtualClock::Advance(int nMsec) {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_nNow += int64_t(nMsec) * 1000;
    }
    TellPeersTimeMoved();
}

void CVirtualClock::TellPeersTimeMoved() {
    std::lock_guard<std::mutex> guard(m_peerMutex);
    for (IPeer* pPeer : m_peers)
        pPeer->TimeMoved();
}

int64_t CVirtualClock::Settle(CManualResetEvent* pEvent, int64_t nDeadline) {
    auto start = std::chrono::steady_clock::now();
    int64_t nProgress = -1;
    for (;;) {
        int64_t nNow = m_nNow.load();
        if ((pEvent && pEvent->IsSet()) || nNow >= nDeadline)
            return nNow;
        bool bSettled;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            // Another waiter whose time has come has not looked yet.
            bSettled = m_deadlines.empty() || *m_deadlines.begin() > nNow;
        }
        {
            std::lock_guard<std::mutex> guard(m_peerMutex);
            int64_t nDue = std::numeric_limits<int64_t>::max();
            int64_t nMoved = 0;
            for (IPeer* pPeer : m_peers) {
                bSettled = pPeer->IsSettled(nNow) && bSettled;
                nDue = std::min(nDue, pPeer->NextDueTicks());
                nMoved += pPeer->Progress();
            }
            if (bSettled)
                return nDue;
            if (nMoved != nProgress) {
                nProgress = nMoved;
                start = std::chrono::steady_clock::now();
            }
            if (std::chrono::steady_clock::now() - start > kGiveUp) {
                ++m_nResyncs;
                for (IPeer* pPeer : m_peers)
                    pPeer->Resync();
                return nDue;
            }
        }
        std::this_thread::sleep_for(kLook);
    }
}

bool CVirtualClock::Wait(CManualResetEvent* pEvent, int nMsec) {
    std::unique_lock<std::mutex> lock(m_mutex);
    const int64_t nDeadline = m_nNow.load() + std::max<int64_t>(int64_t(nMsec) * 1000, kLeastWaitTicks);
    // An event already set answers at once, yet the little time a real wait takes passes: a loop
    // that waits on an event nobody resets still reaches its deadline.
    if (pEvent && pEvent->IsSet()) {
        m_nNow += kLeastWaitTicks;
        return true;
    }
    auto it = m_deadlines.insert(nDeadline);
    bool bSet = false;
    for (;;) {
        if (pEvent && pEvent->IsSet()) {
            bSet = true;
            break;
        }
        if (m_nNow.load() >= nDeadline)
            break;
        lock.unlock();
        int64_t nDue = Settle(pEvent, nDeadline);
        lock.lock();
        if (pEvent && pEvent->IsSet()) {
            bSet = true;
            break;
        }
        int64_t nNow = m_nNow.load();
        if (nNow >= nDeadline)
            break;
        int64_t nTarget = std::min(*m_deadlines.begin(), nDue);
        if (nTarget > nNow) {
            m_nNow = nTarget;
            lock.unlock();
            TellPeersTimeMoved();
            lock.lock();
        }
    }
    m_deadlines.erase(it);
    return bSet;
}

} // namespace sim
