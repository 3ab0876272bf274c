// A clock that costs no real time: it stands still while the code computes and moves on only
// when the code waits, straight to the earliest time anything is waiting for. Before it moves it
// lets the simulated world settle (its peers: the robots and what is on their lines), so a reply
// on its way is never taken for silence. Real time is spent only while bytes travel.
#pragma once
#include "platform/clock.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>
#include <set>
#include <vector>

namespace sim {

class CVirtualClock : public IClock {
  public:
    // A part of the simulated world: busy or with bytes in flight, or with work due at a time.
    class IPeer {
      public:
        virtual ~IPeer() = default;
        // Nothing of the peer is on its way at virtual time nNow.
        virtual bool IsSettled(int64_t nNow) = 0;
        // When the peer next acts by itself (ticks); the maximum for never.
        virtual int64_t NextDueTicks() { return std::numeric_limits<int64_t>::max(); }
        // The time moved on: a peer waiting for it looks again.
        virtual void TimeMoved() {}
        // The world stayed unsettled with nothing moving: whatever the peer waits for is lost (a
        // purged line); it counts from here.
        virtual void Resync() {}
        // Grows whenever the peer's counts move (the world is not stuck while it does).
        virtual int64_t Progress() { return 0; }
        // The clock is going away: the peer keeps time by the system's clock from here.
        virtual void ClockGone() {}
    };

    explicit CVirtualClock(int64_t nStartTicks = 0) : m_nNow(nStartTicks) {}
    ~CVirtualClock() override;

    int64_t NowMsec() override { return m_nNow.load() / 1000; }
    int64_t NowTicks() override { return m_nNow.load(); }
    void SleepMsec(int nMsec) override { Wait(nullptr, nMsec); }
    bool WaitForEvent(CManualResetEvent& event, int nMsec) override { return Wait(&event, nMsec); }

    void AddPeer(IPeer* pPeer);
    void RemovePeer(IPeer* pPeer);
    // Moves the time on by hand (a test's own pause).
    void Advance(int nMsec);
    // How often the world was found stuck and its peers counted afresh.
    int ResyncCount() const { return m_nResyncs.load(); }

  private:
    bool Wait(CManualResetEvent* pEvent, int nMsec);
    // Waits in real time until the world has settled, the event is set or nDeadline has come;
    // answers the earliest time a peer is due.
    int64_t Settle(CManualResetEvent* pEvent, int64_t nDeadline);
    void TellPeersTimeMoved();

    std::atomic<int64_t> m_nNow;
    std::atomic<int> m_nResyncs{0};
    std::mutex m_mutex;
    std::multiset<int64_t> m_deadlines; // of every thread waiting
    // Held while a peer is asked, so that a peer removed is never asked again.
    std::mutex m_peerMutex;
    std::vector<IPeer*> m_peers;
};

} // namespace sim
