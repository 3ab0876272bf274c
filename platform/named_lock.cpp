#include "platform/named_lock.h"

#include <atomic>
#include <chrono>
#include <map>

namespace platform {

struct CNamedMutex::State {
    std::recursive_timed_mutex mutex;
    std::atomic<int> nWaiting{0};
};

namespace {
std::mutex& RegistryMutex() {
    static std::mutex m;
    return m;
}
// Entries are never removed: a name keeps its mutex for the whole run, as a system object would
// while any handle is open, and static lock objects may outlive the objects that share them.
std::map<std::string, std::shared_ptr<CNamedMutex::State>>& Registry() {
    static auto* p = new std::map<std::string, std::shared_ptr<CNamedMutex::State>>;
    return *p;
}
} // namespace

CNamedMutex::CNamedMutex(const std::string& strName) : m_strName(strName) {
    std::lock_guard<std::mutex> hold(RegistryMutex());
    auto& slot = Registry()[strName];
    if (!slot)
        slot = std::make_shared<State>();
    m_pState = slot;
}

bool CNamedMutex::Lock(unsigned nTimeoutMsec) {
    if (m_pState->mutex.try_lock())
        return true;
    ++m_pState->nWaiting;
    bool bLocked = true;
    if (nTimeoutMsec == INFINITE_WAIT)
        m_pState->mutex.lock();
    else
        bLocked = m_pState->mutex.try_lock_for(std::chrono::milliseconds(nTimeoutMsec));
    --m_pState->nWaiting;
    return bLocked;
}

void CNamedMutex::Unlock() {
    m_pState->mutex.unlock();
}

int CountNamedLockWaiters(const std::string& strName) {
    std::lock_guard<std::mutex> hold(RegistryMutex());
    auto it = Registry().find(strName);
    return it == Registry().end() ? 0 : it->second->nWaiting.load();
}

CNamedLockGuard::CNamedLockGuard(CNamedMutex& mutex, unsigned nTimeoutMsec)
    : m_mutex(mutex), m_bLocked(mutex.Lock(nTimeoutMsec)) {}

CNamedLockGuard::~CNamedLockGuard() {
    Unlock();
}

void CNamedLockGuard::Unlock() {
    if (m_bLocked) {
        m_mutex.Unlock();
        m_bLocked = false;
    }
}

} // namespace platform
