/*
 * Holds the loop's rules that need no window. Post marks a message's slot as pending and gives the
 * poster a call to Deliver, which clears the mark and runs the handler. The idle pass and the two
 * arithmetic rules keep no state of their own.
 */
#include "app/app_services.h"

#include "core/link_services.h"
#include "core/view_services.h"
#include "link/comm_link.h"

#include <algorithm>
#include <string>

bool RunIdlePass(int nIdleCount, bool bBaseResult, CCommWindowStatus* pActiveWindow) {
    if (nIdleCount < 2)
        return true;
    bool bMore = bBaseResult;
    {
        platform::CNamedLockGuard lock(g_commLinkLock, 0);
        if (lock.IsLocked() && pActiveWindow && pActiveWindow->OnIdleStep(nIdleCount))
            bMore = true;
    }
    // Stands after the guard's block, so this pass no longer holds the link lock here; it runs
    // even when the lock was busy.
    ShowPendingLinkNotices();
    return bMore;
}

void CPostedMessages::SetHandler(unsigned nMessage, Handler fnHandler) {
    auto& pSlot = m_slots[nMessage];
    if (!pSlot)
        pSlot = std::make_unique<Slot>();
    pSlot->fnHandler = std::move(fnHandler);
}

CPostedMessages::Slot* CPostedMessages::FindSlot(unsigned nMessage) {
    auto it = m_slots.find(nMessage);
    return it == m_slots.end() ? nullptr : it->second.get();
}

const CPostedMessages::Slot* CPostedMessages::FindSlot(unsigned nMessage) const {
    auto it = m_slots.find(nMessage);
    return it == m_slots.end() ? nullptr : it->second.get();
}

bool CPostedMessages::Post(unsigned nMessage) {
    Slot* pSlot = FindSlot(nMessage);
    // The exchange sets the flag and reads its old value in one step, so of two threads posting at
    // once only one queues an event.
    if (!pSlot || pSlot->bPending.exchange(true))
        return false;
    ++m_nQueued;
    // The queued call keeps a plain pointer to this object, which must outlive it.
    m_fnPoster([this, nMessage] { Deliver(nMessage); });
    return true;
}

bool CPostedMessages::IsPending(unsigned nMessage) const {
    const Slot* pSlot = FindSlot(nMessage);
    return pSlot && pSlot->bPending.load();
}

// The flag is cleared before the handler runs: a post during the handler queues a new event, so
// nothing appended while the handler works is left unshown.
void CPostedMessages::Deliver(unsigned nMessage) {
    Slot* pSlot = FindSlot(nMessage);
    if (!pSlot)
        return;
    pSlot->bPending.store(false);
    if (pSlot->fnHandler)
        pSlot->fnHandler();
}

// Going up gives 11, 12, 14, 16, and 13 also becomes 14; going down gives 14, 12, 11. Sizes below
// 5 shrink no further.
int NextEditorFontSize(int nSize, bool bUp) {
    if (bUp)
        return nSize < 12 ? nSize + 1 : (nSize & ~1) + 2;
    if (nSize < 5)
        return nSize;
    if (nSize <= 12)
        return nSize - 1;
    return (nSize & ~1) - 2;
}

// A negative setting gives 0, 3 gives 3000 and 15 gives 10000.
int SplashDisplayMsec(int nSeconds) {
    return std::clamp(nSeconds, 0, 10) * 1000;
}
