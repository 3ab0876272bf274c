#include "platform/named_lock.h"

#include <chrono>
#include <map>

namespace platform {

namespace {
std::mutex& RegistryMutex() {
    static std::mutex m;
    return m;
}
// Entries are never removed: a name keeps its mutex for the whole run, as a system object would
// while any handle is open, and static lock objects may outlive the objects that share them.
std::map<std::string, std::shared_ptr<std::recursive_timed_mutex>>& Registry() {
    static auto* p = new std::map<std::string, std::shared_ptr<std::recursive_timed_mutex>>;
    return *p;
}
} // namespace

CNamedMutex::CNamedMutex(const std::string& strName) : m_strName(strName) {
    std::lock_guard<std::mutex> hold(RegistryMutex());
    auto& slot = Registry()[strName];
    if (!slot)
        slot = std::make_shared<std::recursive_timed_mutex>();
    m_pMutex = slot;
}

bool CNamedMutex::Lock(unsigned nTimeoutMsec) {
    if (nTimeoutMsec == INFINITE_WAIT) {
        m_pMutex->lock();
        return true;
    }
    return m_pMutex->try_lock_for(std::chrono::milliseconds(nTimeoutMsec));
}

void CNamedMutex::Unlock() { m_pMutex->unlock(); }

CNamedLockGuard::CNamedLockGuard(CNamedMutex& mutex, unsigned nTimeoutMsec)
    : m_mutex(mutex), m_bLocked(mutex.Lock(nTimeoutMsec)) {}

CNamedLockGuard::~CNamedLockGuard() { Unlock(); }

void CNamedLockGuard::Unlock() {
    if (m_bLocked) {
        m_mutex.Unlock();
        m_bLocked = false;
    }
}

} // namespace platform
