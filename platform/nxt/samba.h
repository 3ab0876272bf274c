// The boot loader of a brick in firmware download mode (USB 0x03EB:0x6124). It takes text
// commands ending in '#', numbers in hexadecimal: "N#" (binary replies; answered "\n\r"),
// "W<address>,<word>#" (write a word), "w<address>,4#" (read a word, 4 bytes back),
// "R<address>,<count>#" (count bytes back), "S<address>,<count>#" (count bytes follow), and
// "G<address>#" (run from there).
//
// Flashing without code of our own on the brick: each 256-byte page is put into the flash
// controller's latch by word writes to its flash address, then the controller is told to
// erase and program that page (MC_FCR) and its status (MC_FSR) is read until ready. One
// transfer carries a page's writes, its program command and the status read, so a page takes
// two transfers. The whole flash is read back and compared before the brick is restarted:
// a download is never reported done unless the flash holds the image.
#pragma once
#include "platform/nxt/nxt_pipe.h"

#include <cstdint>
#include <string>

namespace platform::nxt {

constexpr uint32_t kFlashBase = 0x00100000;
constexpr uint32_t kFlashSize = 0x40000;
constexpr uint32_t kFlashPageSize = 256;
constexpr uint32_t kFlashPages = kFlashSize / kFlashPageSize;
constexpr uint32_t MC_FMR = 0xFFFFFF60;
constexpr uint32_t MC_FCR = 0xFFFFFF64;
constexpr uint32_t MC_FSR = 0xFFFFFF68;
constexpr uint32_t kFlashKey = 0x5A000000;
constexpr uint32_t kFlashWritePage = 0x01;
constexpr uint32_t kFsrReady = 0x01;
constexpr uint32_t kFsrLockError = 0x04;
constexpr uint32_t kFsrProgramError = 0x08;
// Flash mode: 48 cycles a microsecond (FMCN) and one wait state (FWS) for the 48 MHz clock.
constexpr uint32_t kFlashModeValue = 0x00300100;

std::string SambaWriteWord(uint32_t nAddress, uint32_t nValue);
std::string SambaReadWord(uint32_t nAddress);
std::string SambaReceive(uint32_t nAddress, uint32_t nCount);
std::string SambaGo(uint32_t nAddress);

// Writes the image (kFlashSize bytes) into the flash, checks it and restarts the brick.
bool SambaDownloadFirmware(INxtPipe& pipe, const uint8_t* pImage, size_t nLength, std::string& strError);

} // namespace platform::nxt
