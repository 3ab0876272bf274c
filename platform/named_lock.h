// Named locks: every object made with the same name shares one recursive timed mutex,
// as two mutex objects of one system name do ("Messaging", "debugText", "DC Update",
// "Templates", "TableScan", "statusText").
#pragma once
#include <memory>
#include <mutex>
#include <string>

namespace platform {

constexpr unsigned INFINITE_WAIT = 0xFFFFFFFFu;

class CNamedMutex {
  public:
    explicit CNamedMutex(const std::string& strName);
    // Waits at most nTimeoutMsec (INFINITE_WAIT: no limit); re-entrant for its owner.
    bool Lock(unsigned nTimeoutMsec = INFINITE_WAIT);
    void Unlock();
    const std::string& GetName() const { return m_strName; }

    struct State; // the mutex every object of the name shares, and who waits for it

  private:
    std::string m_strName;
    std::shared_ptr<State> m_pState;
};

// How many threads wait for the lock of that name at this moment (a test sees that a thread has
// reached a lock another holds, without sleeping).
int CountNamedLockWaiters(const std::string& strName);

// Scoped hold of a named mutex; IsLocked tells whether the wait succeeded.
class CNamedLockGuard {
  public:
    CNamedLockGuard(CNamedMutex& mutex, unsigned nTimeoutMsec = INFINITE_WAIT);
    ~CNamedLockGuard();
    CNamedLockGuard(const CNamedLockGuard&) = delete;
    CNamedLockGuard& operator=(const CNamedLockGuard&) = delete;
    bool IsLocked() const { return m_bLocked; }
    void Unlock();

  private:
    CNamedMutex& m_mutex;
    bool m_bLocked;
};

} // namespace platform
