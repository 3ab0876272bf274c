// The time-stamped receive ring of the byte-stream links. One writer advances the write index
// and one reader the read index, each an atomic store, so the serial watch thread fills a
// link's port ring while the exchanging thread empties it without a lock. Fixed arrays: appends and
// reads never allocate.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

class CReceiveRingBuffer {
  public:
    static constexpr int kSlots = 3000;

    CReceiveRingBuffer();
    int Count() const;
    // No check for a full ring: callers stay far below 2,999 bytes.
    void Append(uint8_t nByte, int64_t nTime);
    void Consume(int n);
    uint8_t PeekByte(int i) const;
    int64_t PeekTime(int i) const;
    // Appends the n oldest bytes of the source with their times and consumes them there.
    void MoveFrom(CReceiveRingBuffer& source, int n);
    // The held bytes, oldest first, one character a byte; the ring is not changed.
    void PendingText(std::string& strText) const;
    void Empty() { m_nRead.store(m_nWrite.load(std::memory_order_acquire), std::memory_order_release); }

    int64_t GetLastByteTime() const { return m_nLastByteTime.load(std::memory_order_acquire); }
    void SetLastByteTime(int64_t nTime) { m_nLastByteTime.store(nTime, std::memory_order_release); }
    int GetReadIndex() const { return m_nRead.load(); }
    int GetWriteIndex() const { return m_nWrite.load(); }
    // Places both indexes (an empty ring that wraps soon, in tests).
    void SetIndexes(int nRead, int nWrite);

  private:
    std::atomic<int64_t> m_nLastByteTime;
    int64_t m_anTimes[kSlots];
    uint8_t m_abyBytes[kSlots];
    std::atomic<int> m_nWrite{0};
    std::atomic<int> m_nRead{0};
};
