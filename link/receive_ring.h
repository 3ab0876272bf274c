// The time-stamped receive ring of the byte-stream links. One writer advances the write index
// and one reader the read index, each an atomic store, so the serial watch thread fills the
// shared ring while the exchanging thread empties it without a lock. Fixed arrays: appends and
// reads never allocate.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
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

// A manual-reset event: set stays set until reset; waiters wake when it is set.
class CManualResetEvent {
  public:
    void Set();
    void Reset();
    bool IsSet() const;
    // Waits at most nMsec; answers whether the event was set.
    bool Wait(int nMsec);

  private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_bSet = false;
};

// The ring the serial read path fills for the whole process, and its event: set while the ring
// holds bytes.
extern CReceiveRingBuffer g_serialReceiveRing;
extern CManualResetEvent g_receiveDataEvent;

// Moves n bytes of the shared ring into the given one and updates the event.
void TakeFromReceiveRing(CReceiveRingBuffer& into, int n);
