// The byte pipe under the NXT transport and the buses that find and open bricks on it.
// A pipe moves whole transfers: one Write is one USB bulk-out transfer or one Bluetooth
// telegram, one Read one bulk-in transfer or one telegram. The protocol layers above it never
// know which medium carries them, so the simulated brick can stand behind the same interface.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::nxt {

// Why a transfer failed; the transport reacts differently to a silent brick and a lost one.
enum class EPipeError { None, Timeout, Disconnected, Failed };

class INxtPipe {
  public:
    virtual ~INxtPipe() = default;
    virtual bool Write(const uint8_t* pData, size_t nLength, std::string& strError) = 0;
    // Up to nMax bytes of the next transfer; an empty read is a time-out.
    virtual bool Read(std::vector<uint8_t>& data, size_t nMax, int nTimeoutMsec, std::string& strError) = 0;
    virtual EPipeError LastError() const = 0;
    // Drops every whole transfer that has arrived unread, without waiting for more; the count
    // dropped. A reply carries nothing that ties it to its request, so one that came late or
    // twice must be gone before the next request is sent.
    virtual size_t DiscardWaiting() = 0;
    virtual bool IsBluetooth() const = 0;
    // A brick in boot mode speaks the boot loader's text commands, not telegrams.
    virtual bool IsBootLoader() const = 0;
};

// One way of reaching bricks (USB, Bluetooth, the simulated bricks of the tests).
class INxtBus {
  public:
    virtual ~INxtBus() = default;
    virtual bool IsBluetooth() const = 0;
    // Appends the resources of the bricks it reaches now; nSeconds only matters for a search
    // that has to listen (Bluetooth).
    virtual void Search(int nSeconds, std::vector<std::string>& resources) = 0;
    // The resource of a brick waiting in its boot loader, if any.
    virtual bool FindBootModeBrick(std::string& strResource) = 0;
    virtual bool Handles(const std::string& strResource) const = 0;
    virtual std::unique_ptr<INxtPipe> Open(const std::string& strResource, std::string& strError) = 0;
    // Pairing; buses without it answer false.
    virtual bool IsPaired(const std::string&) { return false; }
    virtual bool Pair(const std::string&, const std::string&, std::string&, std::string& strError) {
        strError = "Pairing is not available on this connection";
        return false;
    }
    virtual bool RemovePairing(const std::string&) { return false; }
};

// The buses every new transport uses: USB and Bluetooth unless a test installed its own.
std::vector<std::shared_ptr<INxtBus>> GetNxtBuses();
void SetNxtBuses(std::vector<std::shared_ptr<INxtBus>> buses); // an empty list restores the real ones

// Bluetooth telegrams carry their length in two bytes, least significant first.
std::vector<uint8_t> FrameBluetoothTelegram(const uint8_t* pData, size_t nLength);
// Collects telegrams out of a byte stream; Take hands out the next whole one.
class CTelegramDeframer {
  public:
    void Add(const uint8_t* pData, size_t nLength);
    bool Take(std::vector<uint8_t>& telegram);
    size_t Pending() const { return m_buffer.size(); }

  private:
    std::vector<uint8_t> m_buffer;
};

} // namespace platform::nxt
