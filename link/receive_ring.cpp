/*
 * Two arrays share one slot index, one for the bytes and one for their times, and both indexes run
 * modulo kSlots. Equal indexes mean an empty ring, so one slot has to stay free. Appending,
 * peeking and consuming are separate steps: a reader peeks first and then consumes what it used.
 */
#include "link/receive_ring.h"

#include "core/elapsed_time.h"

CReceiveRingBuffer::CReceiveRingBuffer() : m_nLastByteTime(ElapsedTime()) {}

int CReceiveRingBuffer::Count() const {
    // The difference is negative once the writer has wrapped: write 5 and read 2998 give -2993 +
    // 3000 = 7 bytes.
    int n = m_nWrite.load(std::memory_order_acquire) - m_nRead.load(std::memory_order_acquire);
    return n < 0 ? n + kSlots : n;
}

void CReceiveRingBuffer::Append(uint8_t nByte, int64_t nTime) {
    int nWrite = m_nWrite.load(std::memory_order_relaxed);
    m_abyBytes[nWrite] = nByte;
    m_anTimes[nWrite] = nTime;
    m_nLastByteTime.store(nTime, std::memory_order_release);
    m_nWrite.store((nWrite + 1) % kSlots, std::memory_order_release); // publishes the slot
}

void CReceiveRingBuffer::Consume(int n) {
    m_nRead.store((m_nRead.load(std::memory_order_relaxed) + n) % kSlots, std::memory_order_release);
}

uint8_t CReceiveRingBuffer::PeekByte(int i) const {
    return m_abyBytes[(m_nRead.load(std::memory_order_acquire) + i) % kSlots];
}

int64_t CReceiveRingBuffer::PeekTime(int i) const {
    return m_anTimes[(m_nRead.load(std::memory_order_acquire) + i) % kSlots];
}

void CReceiveRingBuffer::MoveFrom(CReceiveRingBuffer& source, int n) {
    for (int i = 0; i < n; ++i)
        Append(source.PeekByte(i), source.PeekTime(i));
    // Consumed only after the copy, so the source's writer cannot reuse these slots while they are
    // read.
    source.Consume(n);
}

void CReceiveRingBuffer::PendingText(std::string& strText) const {
    int n = Count();
    strText.clear();
    strText.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        strText.push_back(char(PeekByte(i)));
}

void CReceiveRingBuffer::SetIndexes(int nRead, int nWrite) {
    m_nRead.store(nRead % kSlots);
    m_nWrite.store(nWrite % kSlots);
}
