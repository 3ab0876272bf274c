// A misbehaving peer between the NXT transport and any bus of bricks: from the Nth read on which
// a reply arrives, that reply comes corrupted in its header, never, late (after the read gave up,
// ahead of the next one), cut short, in time and once more late (after the next request, ahead of
// its reply), or naming another handle (then N counts only the replies that name one). Installed in place of
// the buses it wraps, it leaves the transport, the protocol and the bricks behind it as they are.
#pragma once
#include "platform/nxt/nxt_pipe.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace sim {

enum class EPeerFault { None, Corrupt, Drop, Delay, Truncate, LateCopy, OtherHandle };

struct CPeerFaults {
    EPeerFault eKind = EPeerFault::None;
    int nAtReply = 0;      // 1-based count of replies read since Arm
    size_t nCorruptAt = 0; // the header byte a corruption hits
    int nReplies = 0;
    bool bTriggered = false;
    void Arm(EPeerFault eKindIn, int nAt, size_t nByte = 0) {
        eKind = eKindIn;
        nAtReply = nAt;
        nCorruptAt = nByte;
        nReplies = 0;
        bTriggered = false;
    }
};

class CFaultyNxtBus : public platform::nxt::INxtBus {
  public:
    explicit CFaultyNxtBus(std::shared_ptr<platform::nxt::INxtBus> pInner) : m_pInner(std::move(pInner)) {}
    std::shared_ptr<CPeerFaults> faults = std::make_shared<CPeerFaults>();

    bool IsBluetooth() const override { return m_pInner->IsBluetooth(); }
    void Search(int nSeconds, std::vector<std::string>& resources) override {
        m_pInner->Search(nSeconds, resources);
    }
    bool FindBootModeBrick(std::string& strResource) override {
        return m_pInner->FindBootModeBrick(strResource);
    }
    bool Handles(const std::string& strResource) const override { return m_pInner->Handles(strResource); }
    std::unique_ptr<platform::nxt::INxtPipe> Open(const std::string& strResource,
                                                  std::string& strError) override;
    bool IsPaired(const std::string& strResource) override { return m_pInner->IsPaired(strResource); }
    bool Pair(const std::string& strResource, const std::string& strPasskey, std::string& strPaired,
              std::string& strError) override {
        return m_pInner->Pair(strResource, strPasskey, strPaired, strError);
    }
    bool RemovePairing(const std::string& strResource) override {
        return m_pInner->RemovePairing(strResource);
    }

  private:
    std::shared_ptr<platform::nxt::INxtBus> m_pInner;
};

} // namespace sim
