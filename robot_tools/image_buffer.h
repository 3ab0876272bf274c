// Images of robot memory and the Motorola S-record files that hold them. An image is a cell per
// address that remembers the byte and whether it was written; the transfers send it, the ROM upload
// fills it, the incremental program download compares two of them. The reader knows the two
// conventions of the RCX firmware files: a relocation trailer at 0xF000 and records in 0xD600 ..
// 0xD6FF that carry any checksum. Every address that comes from a file is checked against the image
// before it is used.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CImageBuffer {
  public:
    virtual ~CImageBuffer() = default;

    void Init(int nCount, int nBase);
    // False (nothing stored) for an address outside the image.
    bool SetByte(int nAddress, uint8_t nByte);
    // The data byte at the address; 0 outside the image.
    uint8_t GetByte(int nAddress) const;
    bool IsWritten(int nAddress) const;
    bool Contains(int nAddress) const {
        return nAddress >= nBaseAddress && nAddress - nBaseAddress < nCellCount;
    }
    // The 16-bit sum of the data bytes from nFrom to nTo inclusive, kept in nChecksum.
    uint16_t Checksum(int nFrom, int nTo);
    void TrimEnd();
    bool Compare(const CImageBuffer& other) const;
    // Moves the cells nFrom..nTo so that they start at nDestination; false (nothing moved) when
    // either range leaves the image.
    bool MoveBlock(int nFrom, int nTo, int nDestination);
    // The word at the address, high byte first.
    int GetWord(int nAddress) const { return (GetByte(nAddress) << 8) | GetByte(nAddress + 1); }
    bool SetWord(int nAddress, int nWord);

    int nStartAddress = 0;
    int nLowestWritten = -1;
    int nCellCount = 0;
    std::vector<uint16_t> cells; // low byte data, bit 8 written
    int nBaseAddress = 0;
    int nEndMark = 0;
    uint16_t nChecksum = 0;
};

// Decoding result codes of one S-record line.
enum : int {
    SREC_OK = 0,
    SREC_NULL_STRING = 1,
    SREC_INVALID_HEADER = 2,
    SREC_BAD_DIGIT = 3, // a character that is no hex digit: "unknown error"
    SREC_INVALID_TYPE = 4,
    SREC_TOO_SHORT = 5,
    SREC_TOO_LONG = 6,
    SREC_INVALID_CHECKSUM = 7,
};

struct CSRecord {
    int nType = 0;
    uint32_t nAddress = 0;
    std::vector<uint8_t> data;
};

// One line, leading white space already removed.
int DecodeSRecordLine(const std::string& strLine, CSRecord& record);
// The line with its "\n"; empty when the record cannot be written (too many bytes, bad type), with
// the code in nResult.
std::string FormatSRecordLine(int nType, uint32_t nAddress, const uint8_t* pData, int nCount, int& nResult);
const char* SRecordResultText(int nResult);

bool ReadSRecordFile(CImageBuffer& image, const std::string& strPath, std::string& strError, bool bRelocate);
// Written whole or not at all (an old file is kept when the write fails).
bool WriteSRecordFile(const std::string& strPath, const CImageBuffer& image, int nFrom, int nTo);
bool ApplyFirmwarePatches(CImageBuffer& image);
// The firmware's code occupies 0x8000 up to this (inclusive) for its checksum.
constexpr int kFirmwareChecksumLimit = 0xCBFF;
// No firmware holds fewer bytes from 0x8000 than this: the firmware gives the robot everything
// its ROM lacks (the byte-code interpreter, the program slots, the messages beyond the ROM's) in
// the 19 KB up to kFirmwareChecksumLimit, and fills most of it; a boot loader, sent the same way,
// is a few hundred bytes.
constexpr int kMinimumFirmwareBytes = 0x1000;
