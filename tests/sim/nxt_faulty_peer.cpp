/*
 * Wraps each pipe the inner bus opens, so that one chosen reply is spoiled on its way to the
 * reader while writes pass straight through. Bus and pipes share one fault record, so the count of
 * replies runs on across pipes and a fault armed later still reaches a pipe already open. A fault
 * strikes once, then replies pass unchanged until the next Arm. Replies held back belong to the
 * pipe that read them.
 */
#include "sim/nxt_faulty_peer.h"

#include "platform/nxt/nxt_protocol.h"

namespace sim {

using platform::nxt::EPipeError;
using platform::nxt::INxtPipe;

namespace {

// The file replies that name a handle: opening, reading, writing, closing and the file search.
bool NamesHandle(const std::vector<uint8_t>& data) {
    // Byte 2 is the status: a reply reporting an error does not count as naming a handle.
    if (data.size() < 4 || data[0] != platform::nxt::kReplyTelegram || data[2] != 0)
        return false;
    const uint8_t n = data[1];
    return (n >= 0x80 && n <= 0x84) || n == 0x86 || n == 0x87;
}

class CFaultyNxtPipe : public INxtPipe {
  public:
    CFaultyNxtPipe(std::unique_ptr<INxtPipe> pInner, std::shared_ptr<CPeerFaults> pFaults)
        : m_pInner(std::move(pInner)), m_pFaults(std::move(pFaults)) {}

    bool Write(const uint8_t* pData, size_t nLength, std::string& strError) override {
        m_eError = EPipeError::None;
        return m_pInner->Write(pData, nLength, strError);
    }
    bool Read(std::vector<uint8_t>& data, size_t nMax, int nTimeoutMsec, std::string& strError) override {
        m_eError = EPipeError::None;
        // This path skips the inner pipe and the count, so a held reply is never spoiled again.
        if (!m_late.empty()) { // the reply held back arrives now, ahead of what came since
            data = m_late.front();
            m_late.pop_front();
            return true;
        }
        if (!m_pInner->Read(data, nMax, nTimeoutMsec, strError))
            return false;
        CPeerFaults& f = *m_pFaults;
        if (data.empty() || f.eKind == EPeerFault::None || f.bTriggered)
            return true;
        if (f.eKind == EPeerFault::OtherHandle && !NamesHandle(data))
            return true;
        // With nAtReply 3, replies 1 and 2 pass and the third is hit; 0 and 1 both hit the first.
        if (++f.nReplies < f.nAtReply)
            return true;
        f.bTriggered = true;
        switch (f.eKind) {
        case EPeerFault::Corrupt:
            if (f.nCorruptAt < data.size())
                data[f.nCorruptAt] ^= 0x5A;
            return true;
        case EPeerFault::Truncate:
            // Rounds down: 5 bytes leave 2.
            data.resize(data.size() / 2);
            return true;
        case EPeerFault::LateCopy: // nothing reads again before the next request goes
            m_late.push_back(data);
            return true;
        case EPeerFault::OtherHandle:
            // NamesHandle has made sure of at least four bytes; handle 255 wraps to 0.
            data[3] = uint8_t(data[3] + 1);
            return true;
        case EPeerFault::Delay:
            // Must be saved before the shared path below clears data.
            m_late.push_back(data);
            [[fallthrough]];
        case EPeerFault::Drop:
            data.clear();
            // The inner read succeeded, so the time-out has to be recorded here for LastError.
            m_eError = EPipeError::Timeout;
            strError = "Simulated peer time-out";
            return false;
        case EPeerFault::None:
            break;
        }
        return true;
    }
    // A reply held back arrives after this look, so it still comes ahead of the next one.
    size_t DiscardWaiting() override { return m_pInner->DiscardWaiting(); }
    EPipeError LastError() const override {
        return m_eError != EPipeError::None ? m_eError : m_pInner->LastError();
    }
    bool IsBluetooth() const override { return m_pInner->IsBluetooth(); }
    bool IsBootLoader() const override { return m_pInner->IsBootLoader(); }

  private:
    std::unique_ptr<INxtPipe> m_pInner;
    std::shared_ptr<CPeerFaults> m_pFaults;
    std::deque<std::vector<uint8_t>> m_late;
    EPipeError m_eError = EPipeError::None;
};

} // namespace

std::unique_ptr<INxtPipe> CFaultyNxtBus::Open(const std::string& strResource, std::string& strError) {
    std::unique_ptr<INxtPipe> pPipe = m_pInner->Open(strResource, strError);
    if (!pPipe)
        return nullptr;
    return std::make_unique<CFaultyNxtPipe>(std::move(pPipe), faults);
}

} // namespace sim
