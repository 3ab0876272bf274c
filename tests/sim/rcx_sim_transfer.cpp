// The simulated RCX's side of the transfers: program slots that hold the code of each task and
// subroutine downloaded (begin message, then opcTransferData blocks numbered 1, 2, ..., 0), deletes, and the
// firmware download into RAM from 0x8000 with its checksum and unlock. A block repeated because
// its reply was lost is taken again in its place; a block out of order is an index error.
#include "core/opcodes.h"
#include "sim/rcx_sim.h"

#include <algorithm>

namespace sim {

namespace {
constexpr int kFirmwareBase = 0x8000;
// The checksum covers addresses up to and including this one. Image bytes above it are stored but
// not summed.
constexpr int kFirmwareChecksumEnd = 0xCBFF;
// The robot's firmware gives it all its ROM lacks; an image smaller than this, run from its start
// address, is some other code: the robot is left without a working firmware, answering from its
// ROM alone.
constexpr int kSmallestRunnableFirmware = 0x1000;
} // namespace

// Runs under m_mutex. It appends only what follows the opcode in the answer, and returns false
// with reply untouched when the message is not a transfer, so the caller can handle it.
bool CSimulatedRcx::AnswerTransfer(const std::vector<uint8_t>& m, std::vector<uint8_t>& reply) {
    // Reading past the end gives 0, so a short message never indexes outside the vector. Words are
    // low byte first: 0x34 0x12 is 0x1234.
    auto at = [&](size_t i) { return i < m.size() ? int(m[i]) : 0; };
    auto word = [&](size_t i) { return at(i) | (at(i + 1) << 8); };
    // The current slot is a robot value. If it was never set, the map lookup creates it as 0, and
    // the clamp keeps the array indexes below in range.
    const int nSlot = std::clamp(int(m_values[{24, 61}]), 0, kProgramSlots - 1);
    // Clearing bit 0x08 lets both forms of an opcode, with and without that bit, reach the same
    // case.
    switch (m[0] & 0xF7) {
    case opcDeleteAllTasks:
        for (int n = 0; n < kTasks; ++n) {
            m_anTaskSizes[nSlot][n] = 0;
            m_taskCode[nSlot][n].clear();
        }
        return true;
    case opcDeleteAllSubs:
        for (int n = 0; n < kSubroutines; ++n) {
            m_anSubroutineSizes[nSlot][n] = 0;
            m_subroutineCode[nSlot][n].clear();
        }
        return true;
    case opcDeleteTask:
        if (at(1) < kTasks) {
            m_anTaskSizes[nSlot][at(1)] = 0;
            m_taskCode[nSlot][at(1)].clear();
        }
        return true;
    case opcDeleteSubroutine:
        if (at(1) < kSubroutines) {
            m_anSubroutineSizes[nSlot][at(1)] = 0;
            m_subroutineCode[nSlot][at(1)].clear();
        }
        return true;
    case opcStartTaskDL:
    case opcStartProcDL: {
        bool bTask = (m[0] & 0xF7) == opcStartTaskDL;
        int nNumber = word(2), nSize = word(4);
        // Counts the code of every slot except the segment being replaced, whose space is freed.
        // With 5900 bytes used, 300 of them in that task, nUsed is 5600 and a new size of 400 just
        // fits into 6000.
        int nUsed = 0;
        for (int s = 0; s < kProgramSlots; ++s) {
            for (int n = 0; n < kTasks; ++n)
                nUsed += bTask && s == nSlot && n == nNumber ? 0 : m_anTaskSizes[s][n];
            for (int n = 0; n < kSubroutines; ++n)
                nUsed += !bTask && s == nSlot && n == nNumber ? 0 : m_anSubroutineSizes[s][n];
        }
        // A refused begin message, 2 for a bad number or 1 for too little memory, leaves a
        // download already in progress as it was.
        uint8_t nStatus = 0;
        if (nNumber >= (bTask ? kTasks : kSubroutines))
            nStatus = 2;
        else if (nUsed + nSize > kProgramMemory)
            nStatus = 1;
        else {
            m_download = DownloadContext{true, bTask, nNumber, nSize, 0};
            m_transfer = TransferState{};
        }
        reply.push_back(nStatus);
        return true;
    }
    case opcStartFWDL:
        // Firmware has no number and declares no length, so the limit is the room from 0x8000 to
        // the top of the 64K memory, 0x8000 bytes.
        m_download = DownloadContext{true, true, -1, 0x10000 - kFirmwareBase, 0};
        m_transfer = TransferState{};
        m_transfer.bFirmware = true;
        m_transfer.nFirmwareStart = word(1);
        m_transfer.nFirmwareChecksum = word(3);
        // Set at the start, so an unlock before the last block has passed its checksum starts
        // nothing.
        m_bFirmwareIncomplete = true;
        reply.push_back(0);
        return true;
    case opcTransferData: {
        // The block number is in bytes 1-2, the length in 3-4, the data from 5, and the one-byte
        // sum of the data follows it.
        int nBlock = word(1), nLength = word(3);
        uint8_t nSum = 0;
        for (int i = 0; i < nLength; ++i)
            nSum = uint8_t(nSum + at(5 + size_t(i)));
        uint8_t nStatus = 0;
        // A retry is recognised by number and length alone; the data is not compared. The -1 set
        // by a begin message matches no block.
        bool bRepeat = m_transfer.nLastBlock >= 0 && nBlock == m_transfer.nLastBlock &&
                       nLength == m_transfer.nLastLength && m_download.bActive;
        // Checks run from no download (6) through a bad sum (3) to order and size (1). A refused
        // block changes no state, so the PC can send it again. Block 0 may follow any block, as it
        // marks the last.
        if (!m_download.bActive)
            nStatus = 6;
        else if (nSum != at(5 + size_t(nLength)))
            nStatus = 3;
        else if (!bRepeat && nBlock != 0 && nBlock != m_transfer.nLastBlock + 1 &&
                 !(m_transfer.nLastBlock < 0 && nBlock == 1))
            nStatus = 1;
        else if (!bRepeat && m_download.nReceived + nLength > m_download.nSize)
            nStatus = 1;
        else {
            // After blocks 1 and 2 of 200 bytes each, nReceived is 400 and the last offset 200.
            // Block 2 sent again overwrites bytes 200 to 399, and the count stays 400.
            int nOffset = bRepeat ? m_transfer.nLastOffset : m_download.nReceived;
            if (m_transfer.code.size() < size_t(nOffset + nLength))
                m_transfer.code.resize(size_t(nOffset + nLength));
            for (int i = 0; i < nLength; ++i)
                m_transfer.code[size_t(nOffset + i)] = uint8_t(at(5 + size_t(i)));
            if (!bRepeat)
                m_download.nReceived += nLength;
            m_transfer.nLastBlock = nBlock;
            m_transfer.nLastOffset = nOffset;
            m_transfer.nLastLength = nLength;
        }
        // Only an accepted block 0 ends the download, and it does so whatever the checks below
        // decide. Further blocks then get status 6 until a new begin message.
        if (nStatus == 0 && nBlock == 0) {
            m_download.bActive = false;
            if (m_transfer.bFirmware) {
                for (size_t i = 0; i < m_transfer.code.size(); ++i)
                    m_memory[(kFirmwareBase + i) & 0xFFFF] = m_transfer.code[i];
                // The last address summed. An image of 0x1000 bytes ends at 0x8FFF; one of 0x5000
                // would end at 0xCFFF and is cut to 0xCBFF.
                int nEnd = std::min(kFirmwareBase + int(m_transfer.code.size()) - 1, kFirmwareChecksumEnd);
                uint32_t nChecksum = 0;
                for (int a = kFirmwareBase; a <= nEnd; ++a)
                    nChecksum += m_memory[size_t(a)];
                // Only the low 16 bits of the sum count. On a mismatch the image stays in memory,
                // but m_bFirmwareIncomplete stays set too.
                if ((nChecksum & 0xFFFF) != uint32_t(m_transfer.nFirmwareChecksum)) {
                    nStatus = 4;
                } else {
                    m_bFirmwareIncomplete = false;
                    m_nFirmwareStart = m_transfer.nFirmwareStart;
                    const int nSize = int(m_transfer.code.size());
                    // The start address must lie inside the image: for 0x1000 bytes, from 0x8000
                    // to 0x8FFF. An image that fails this still counts as a good download, but
                    // unlock will not start it.
                    m_bFirmwareRuns = nSize >= kSmallestRunnableFirmware &&
                                      m_nFirmwareStart >= kFirmwareBase &&
                                      m_nFirmwareStart < kFirmwareBase + nSize;
                    ++m_nGoodFirmwareDownloads;
                }
            } else if (m_download.nReceived != m_download.nSize) {
                // A program must arrive in exactly its declared size; otherwise the code stored
                // before is kept.
                nStatus = 1;
            } else if (m_download.bTask) {
                m_anTaskSizes[nSlot][m_download.nNumber] = m_download.nReceived;
                m_taskCode[nSlot][m_download.nNumber] = m_transfer.code;
                // New code can move every segment after it, so the whole layout is rebuilt.
                LoadDownloadedProgram();
            } else {
                m_anSubroutineSizes[nSlot][m_download.nNumber] = m_download.nReceived;
                m_subroutineCode[nSlot][m_download.nNumber] = m_transfer.code;
                LoadDownloadedProgram();
            }
        }
        reply.push_back(nStatus);
        return true;
    }
    case opcDeleteFW:
        // Deleted firmware is gone: an unlock starts nothing until a whole firmware comes.
        m_bFirmware = false;
        m_bFirmwareIncomplete = true;
        return true;
    case opcUnlockFW: {
        static const char kText[] = "Just a bit off the block!";
        // The 25 characters go out without the terminating zero.
        reply.insert(reply.end(), kText, kText + 25);
        // Firmware whose download did not complete does not start, nor does code that is no firmware.
        m_bFirmware = !m_bFirmwareIncomplete && m_bFirmwareRuns;
        return true;
    }
    default:
        return false;
    }
}

// Counts down over successive replies and leaves eFault and nFaultByte alone until the byte is
// reached. Armed with 12 and frames of 7 bytes, the first reply leaves 5, and the second is hit at
// index 4.
void CSimulatedRcx::TakeNthByteFault(int nOpcode, size_t nFrameBytes, EReplyFault& eFault, int& nFaultByte) {
    if (m_nNthFaultByte <= 0)
        return;
    if (m_nNthFaultFromOpcode >= 0) {
        if (nOpcode != m_nNthFaultFromOpcode)
            return;
        // The wait ends here, and the reply to this very message is the first one counted.
        m_nNthFaultFromOpcode = -1;
    }
    if (m_nNthFaultByte <= int64_t(nFrameBytes)) {
        eFault = m_eNthFault;
        nFaultByte = int(m_nNthFaultByte - 1);
        // Zero disarms the fault, so it strikes once.
        m_nNthFaultByte = 0;
        m_bNthFaultApplied = true;
        return;
    }
    m_nNthFaultByte -= int64_t(nFrameBytes);
}

// Arming replaces a fault still pending. An nNth of 0 or less arms nothing.
void CSimulatedRcx::InjectNthReplyByteFault(EReplyFault eFault, int nNth, int nFromOpcode) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_nNthFaultFromOpcode = nFromOpcode;
    m_eNthFault = eFault;
    m_nNthFaultByte = nNth;
    m_bNthFaultApplied = false;
}

bool CSimulatedRcx::NthReplyByteFaultApplied() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_bNthFaultApplied;
}

// Returns a copy taken under the lock. The indexes are not checked, so they must be within
// kProgramSlots and kTasks.
std::vector<uint8_t> CSimulatedRcx::GetTaskCode(int nSlot, int nTask) const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_taskCode[nSlot][nTask];
}

std::vector<uint8_t> CSimulatedRcx::GetSubroutineCode(int nSlot, int nSubroutine) const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_subroutineCode[nSlot][nSubroutine];
}

void CSimulatedRcx::ClearPrograms() {
    std::lock_guard<std::mutex> guard(m_mutex);
    for (int s = 0; s < kProgramSlots; ++s) {
        for (int n = 0; n < kTasks; ++n) {
            m_anTaskSizes[s][n] = 0;
            m_taskCode[s][n].clear();
        }
        for (int n = 0; n < kSubroutines; ++n) {
            m_anSubroutineSizes[s][n] = 0;
            m_subroutineCode[s][n].clear();
        }
    }
    // Drops a download in progress, so its remaining blocks get status 6.
    m_download = DownloadContext{};
}

std::vector<uint8_t> CSimulatedRcx::GetMemory(uint32_t nAddress, size_t nCount) const {
    std::lock_guard<std::mutex> guard(m_mutex);
    std::vector<uint8_t> bytes;
    // Addresses wrap at 64K: two bytes from 0xFFFF are those at 0xFFFF and 0x0000.
    for (size_t i = 0; i < nCount; ++i)
        bytes.push_back(m_memory[(nAddress + i) & 0xFFFF]);
    return bytes;
}

int CSimulatedRcx::GoodFirmwareDownloads() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_nGoodFirmwareDownloads;
}

int CSimulatedRcx::FirmwareStartAddress() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_nFirmwareStart;
}

// Lays the segments of all slots end to end, subroutines before tasks in each slot, but hands only
// the current slot's to the interpreter. The caller holds m_mutex.
void CSimulatedRcx::LoadDownloadedProgram() {
    const int nSlot = std::clamp(int(m_values[{24, 61}]), 0, kProgramSlots - 1);
    // The memory map: 8 subroutine starts per slot, the task starts of every slot, then datalog
    // head, next datalog, first free and last available.
    std::vector<uint16_t> entries(size_t((8 + kTasks) * kProgramSlots + 4), 0);
    std::vector<CSimProgramRunner::Segment> tasks(kTasks), subroutines(kSubroutines);
    uint16_t nAddress = kCodeBase;
    for (int s = 0; s < kProgramSlots; ++s) {
        // A segment the slot does not have is 0 in the map.
        for (int n = 0; n < kSubroutines; ++n) {
            // Slot 2, subroutine 3 is entry 19. An empty segment takes no space, so the next one
            // starts at the same address.
            entries[size_t(8 * s + n)] = m_subroutineCode[s][n].empty() ? 0 : nAddress;
            if (s == nSlot)
                subroutines[size_t(n)] = {m_subroutineCode[s][n], nAddress};
            nAddress = uint16_t(nAddress + m_subroutineCode[s][n].size());
        }
        for (int n = 0; n < kTasks; ++n) {
            // Task entries follow the 40 subroutine entries: slot 1, task 2 is entry 52.
            entries[size_t(8 * kProgramSlots + kTasks * s + n)] = m_taskCode[s][n].empty() ? 0 : nAddress;
            if (s == nSlot)
                tasks[size_t(n)] = {m_taskCode[s][n], nAddress};
            nAddress = uint16_t(nAddress + m_taskCode[s][n].size());
        }
    }
    // The last four entries start at index 90, after 18 entries for each of 5 slots.
    const size_t nInfo = size_t((8 + kTasks) * kProgramSlots);
    entries[nInfo] = entries[nInfo + 1] = nAddress;
    entries[nInfo + 2] = uint16_t(nAddress + 3);
    entries[nInfo + 3] = 0x7FFF;
    const std::vector<uint8_t> table = RcxMemoryMapTable(entries);
    for (size_t i = 0; i < table.size(); ++i)
        m_memory[(kMemoryMapAt + i) & 0xFFFF] = table[i];
    m_values[{24, 2}] = kMemoryMapAt;
    // Set before the load because the runner's numbering callback reads it: in slot 1, subroutine
    // 2 becomes 10 and task 2 becomes 62.
    m_program.nProgramSlot = uint8_t(nSlot);
    m_runner.Load(tasks, subroutines);
}

} // namespace sim
