// A link test's world on a virtual clock: new links and the simulated robots run on it, and the
// robots tell from the link's port counts whether their bytes have arrived.
#pragma once
#include "core/elapsed_time.h"
#include "link/comm_link.h"
#include "sim/rcx_sim.h"
#include "sim/virtual_clock.h"

#include <functional>

namespace sim {

class CVirtualLinkWorld {
  public:
    using PcLineFunction = std::function<CSimulatedRcx::PcLine()>;

    // The robots of the test made before the world are passed to run on it too.
    explicit CVirtualLinkWorld(PcLineFunction fnPcLine = CurrentLinkLine)
        : clock(ElapsedTime()), m_fnPcLine(std::move(fnPcLine)) {
        m_pPreviousLinkClock = SetNewLinkClock(&clock);
        CSimulatedRcx::UseVirtualClock(&clock, m_fnPcLine);
    }
    ~CVirtualLinkWorld() {
        CSimulatedRcx::UseVirtualClock(nullptr, nullptr);
        SetNewLinkClock(m_pPreviousLinkClock);
    }
    CVirtualLinkWorld(const CVirtualLinkWorld&) = delete;
    CVirtualLinkWorld& operator=(const CVirtualLinkWorld&) = delete;

    void Adopt(CSimulatedRcx& robot) { robot.RunOnClock(&clock, m_fnPcLine); }

    // The current byte-stream link's port counts.
    static CSimulatedRcx::PcLine CurrentLinkLine() {
        auto* pLink = dynamic_cast<CCommLinkMessaging*>(g_pCurrentLink);
        return pLink ? LineOf(*pLink) : CSimulatedRcx::PcLine{};
    }
    static CSimulatedRcx::PcLine LineOf(CCommLinkMessaging& link) {
        return CSimulatedRcx::PcLine{link.nPortBytesOut.load(), link.nPortBytesIn.load(), &link};
    }

    CVirtualClock clock;

  private:
    PcLineFunction m_fnPcLine;
    IClock* m_pPreviousLinkClock = nullptr;
};

} // namespace sim
