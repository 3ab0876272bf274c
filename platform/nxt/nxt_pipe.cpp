/*
 * Supplies the list of buses through which bricks are found and opened, and moves Bluetooth
 * telegrams into and out of a byte stream. The list is shared by the whole process behind one lock
 * and is built at the first request unless SetNxtBuses has installed one. Framing puts a length
 * before a telegram; the deframer gathers bytes in portions of arbitrary size and gives back whole
 * telegrams in order.
 */
#include "platform/nxt/nxt_pipe.h"

#include "platform/nxt/nxt_bluetooth.h"
#include "platform/nxt/nxt_usb.h"

#include <mutex>

namespace platform::nxt {

namespace {
std::mutex g_busLock;
std::vector<std::shared_ptr<INxtBus>> g_buses;
bool g_bBusesSet = false;
} // namespace

std::vector<std::shared_ptr<INxtBus>> GetNxtBuses() {
    std::lock_guard<std::mutex> lock(g_busLock);
    if (!g_bBusesSet) {
        g_buses = {MakeUsbNxtBus(), MakeBluetoothNxtBus()};
        g_bBusesSet = true;
    }
    return g_buses;
}

void SetNxtBuses(std::vector<std::shared_ptr<INxtBus>> buses) {
    std::lock_guard<std::mutex> lock(g_busLock);
    g_buses = std::move(buses);
    g_bBusesSet = !g_buses.empty();
}

std::vector<uint8_t> FrameBluetoothTelegram(const uint8_t* pData, size_t nLength) {
    std::vector<uint8_t> framed;
    framed.reserve(nLength + 2);
    framed.push_back(uint8_t(nLength));
    framed.push_back(uint8_t(nLength >> 8));
    framed.insert(framed.end(), pData, pData + nLength);
    return framed;
}

void CTelegramDeframer::Add(const uint8_t* pData, size_t nLength) {
    m_buffer.insert(m_buffer.end(), pData, pData + nLength);
}

bool CTelegramDeframer::Take(std::vector<uint8_t>& telegram) {
    if (m_buffer.size() < 2)
        return false;
    // The bytes 05 00 announce 5 bytes, so nothing is taken until 7 are buffered.
    size_t nLength = m_buffer[0] | (size_t(m_buffer[1]) << 8);
    if (m_buffer.size() < nLength + 2)
        return false;
    telegram.assign(m_buffer.begin() + 2, m_buffer.begin() + 2 + long(nLength));
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + 2 + long(nLength));
    return true;
}

} // namespace platform::nxt
