// The plain parts of the application object's loop: the idle pass with its count, messages posted
// to the main frame with coalescing, and timers by id. The wx application and frame drive them;
// tests drive them directly.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

class CCommWindowStatus;

// One idle pass (the framework's idle count from 0): below count 2 the answer is true so that the
// framework calls again; from count 2 the link lock "Messaging" is tried, never waited for (a worker
// may hold it for a whole exchange), and the robot window's step runs under it. bBaseResult is the
// base class's answer; the step asking for more makes the answer true.
bool RunIdlePass(int nIdleCount, bool bBaseResult, CCommWindowStatus* pActiveWindow);

// Messages posted to the main frame that must not pile up: while one is queued, a second post of
// the same message is dropped. A queued wx event cannot be taken back out of the queue, so each
// message keeps an atomic pending flag that the post sets and the handler clears before it runs.
class CPostedMessages {
  public:
    using Poster = std::function<void(std::function<void()>)>; // queues a call on the UI thread
    using Handler = std::function<void()>;

    explicit CPostedMessages(Poster fnPoster) : m_fnPoster(std::move(fnPoster)) {}
    // The message's handler; messages without one are dropped.
    void SetHandler(unsigned nMessage, Handler fnHandler);
    // Any thread. Answers whether a new event was queued (false: one was pending already).
    bool Post(unsigned nMessage);
    bool IsPending(unsigned nMessage) const;
    // Number of events queued since the start (for tests and the log).
    int GetQueuedCount() const { return m_nQueued.load(); }

  private:
    struct Slot {
        std::atomic<bool> bPending{false};
        Handler fnHandler;
    };
    Slot* FindSlot(unsigned nMessage);
    const Slot* FindSlot(unsigned nMessage) const;
    void Deliver(unsigned nMessage);

    Poster m_fnPoster;
    std::map<unsigned, std::unique_ptr<Slot>> m_slots; // filled at start-up, before any thread posts
    std::atomic<int> m_nQueued{0};
};

// Timers by the system's ids: setting a running timer again restarts it with the new period.
class ITimerHost {
  public:
    virtual ~ITimerHost() = default;
    // False when the timer could not be started.
    virtual bool SetTimer(int nID, int nMsec, std::function<void()> fnTick) = 0;
    virtual void KillTimer(int nID) = 0;
    virtual bool IsTimerRunning(int nID) const = 0;
};

// The robot tools' closing of the active robot window after a transfer (and the debugger that may
// follow it), message 0x407; the tools define it (tools/comm_window.cpp).
void CloseActiveCommWindow();

// The rules of the frame that are plain arithmetic.
// "FontSize" after Font Increase (bUp) or Font Decrease.
int NextEditorFontSize(int nSize, bool bUp);
// The splash time in milliseconds: the setting in seconds, at most 10 s.
int SplashDisplayMsec(int nSeconds);
