/*
 * Builds the boot loader's text commands and uses them to fill the brick's flash through an
 * INxtPipe. SambaDownloadFirmware runs a fixed order: handshake, flash mode, pages in ascending
 * order, read-back and compare, then the jump into the flash. A step that fails ends the download,
 * so the jump is sent only after the compare has succeeded.
 */
#include "platform/nxt/samba.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace platform::nxt {

namespace {

constexpr int kTimeoutMsec = 1000;
constexpr int kReadyPolls = 20;
constexpr size_t kVerifyChunk = 16384;

// A page is 65 of these and a firmware image 66,000: they are written straight into the
// page's command text.
void AppendWriteWord(std::string& strOut, uint32_t nAddress, uint32_t nValue) {
    static const char kHex[] = "0123456789ABCDEF";
    // 'W', eight digits, ',', eight digits and '#' make 19 characters. There is no terminating
    // zero, so the append must pass the length.
    char sz[19];
    sz[0] = 'W';
    sz[9] = ',';
    sz[18] = '#';
    // Digits are filled from the lowest upwards: i = 0 sets sz[8] and sz[17]. Address 0x00100100
    // with value 1 gives "W00100100,00000001#".
    for (int i = 0; i < 8; ++i) {
        sz[8 - i] = kHex[(nAddress >> (4 * i)) & 0xF];
        sz[17 - i] = kHex[(nValue >> (4 * i)) & 0xF];
    }
    strOut.append(sz, sizeof sz);
}

bool WriteText(INxtPipe& pipe, const std::string& s, std::string& strError) {
    return pipe.Write(reinterpret_cast<const uint8_t*>(s.data()), s.size(), strError);
}

// Exactly nCount bytes, over as many transfers as the brick needs.
bool ReadExactly(INxtPipe& pipe, std::vector<uint8_t>& out, size_t nCount, std::string& strError) {
    out.clear();
    std::vector<uint8_t> piece;
    while (out.size() < nCount) {
        // The time-out applies to each transfer, not to the whole count.
        if (!pipe.Read(piece, std::min(kVerifyChunk, nCount - out.size()), kTimeoutMsec, strError))
            return false;
        // An empty piece would keep the loop running without progress, and surplus bytes mean that
        // replies and requests are out of step.
        if (piece.empty() || out.size() + piece.size() > nCount) {
            strError = "Unexpected reply from the boot loader";
            return false;
        }
        out.insert(out.end(), piece.begin(), piece.end());
    }
    return true;
}

bool ReadStatusWord(INxtPipe& pipe, uint32_t& nValue, std::string& strError) {
    std::vector<uint8_t> bytes;
    if (!ReadExactly(pipe, bytes, 4, strError))
        return false;
    // Little-endian. The top byte is widened to unsigned first, because shifting it by 24 as an
    // int could reach the sign bit.
    nValue = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (uint32_t(bytes[3]) << 24);
    return true;
}

// The page's writes, its program command and the first status read travel in one transfer.
bool ProgramPage(INxtPipe& pipe, uint32_t nPage, const uint8_t* pPage, std::string& strError) {
    std::string strCommands;
    // 64 word writes and the program command take 65 * 19 = 1235 characters; the status read adds
    // 12.
    strCommands.reserve(19 * (kFlashPageSize / 4 + 1) + 12);
    for (uint32_t i = 0; i < kFlashPageSize; i += 4) {
        uint32_t nWord =
            pPage[i] | (pPage[i + 1] << 8) | (pPage[i + 2] << 16) | (uint32_t(pPage[i + 3]) << 24);
        AppendWriteWord(strCommands, kFlashBase + nPage * kFlashPageSize + i, nWord);
    }
    // The page number sits above the command byte: page 3 gives 0x5A000301.
    AppendWriteWord(strCommands, MC_FCR, kFlashKey | (nPage << 8) | kFlashWritePage);
    strCommands += SambaReadWord(MC_FSR);
    if (!WriteText(pipe, strCommands, strError))
        return false;
    // The first status request went out with the page, so only later rounds send one.
    for (int nPoll = 0; nPoll < kReadyPolls; ++nPoll) {
        uint32_t nStatus = 0;
        if ((nPoll > 0 && !WriteText(pipe, SambaReadWord(MC_FSR), strError)) ||
            !ReadStatusWord(pipe, nStatus, strError))
            return false;
        // Errors are tested before readiness, so a status with both bits set fails the page.
        if (nStatus & (kFsrLockError | kFsrProgramError)) {
            strError = "Flash page " + std::to_string(nPage) + " could not be programmed";
            return false;
        }
        if (nStatus & kFsrReady)
            return true;
    }
    strError = "Flash controller did not finish page " + std::to_string(nPage);
    return false;
}

} // namespace

std::string SambaWriteWord(uint32_t nAddress, uint32_t nValue) {
    std::string s;
    AppendWriteWord(s, nAddress, nValue);
    return s;
}
std::string SambaReadWord(uint32_t nAddress) {
    char sz[32];
    std::snprintf(sz, sizeof sz, "w%08X,4#", nAddress);
    return sz;
}
std::string SambaReceive(uint32_t nAddress, uint32_t nCount) {
    char sz[32];
    std::snprintf(sz, sizeof sz, "R%08X,%X#", nAddress, nCount);
    return sz;
}
std::string SambaGo(uint32_t nAddress) {
    char sz[32];
    std::snprintf(sz, sizeof sz, "G%08X#", nAddress);
    return sz;
}

bool SambaDownloadFirmware(INxtPipe& pipe, const uint8_t* pImage, size_t nLength, std::string& strError) {
    // The page loop and the compare read kFlashSize bytes from pImage, so any other length is
    // refused before the brick is touched.
    if (nLength != kFlashSize) {
        strError = "Firmware image must be " + std::to_string(kFlashSize) + " bytes";
        return false;
    }
    std::vector<uint8_t> reply;
    if (!WriteText(pipe, "N#", strError) || !ReadExactly(pipe, reply, 2, strError))
        return false;
    if (reply[0] != '\n' || reply[1] != '\r') {
        strError = "Boot loader did not answer";
        return false;
    }
    if (!WriteText(pipe, SambaWriteWord(MC_FMR, kFlashModeValue), strError))
        return false;
    for (uint32_t nPage = 0; nPage < kFlashPages; ++nPage)
        if (!ProgramPage(pipe, nPage, pImage + nPage * kFlashPageSize, strError))
            return false;
    std::vector<uint8_t> flash;
    if (!WriteText(pipe, SambaReceive(kFlashBase, kFlashSize), strError) ||
        !ReadExactly(pipe, flash, kFlashSize, strError))
        return false;
    if (std::memcmp(flash.data(), pImage, kFlashSize) != 0) {
        strError = "Flash does not hold the firmware image after download";
        return false;
    }
    return WriteText(pipe, SambaGo(kFlashBase), strError);
}

} // namespace platform::nxt
