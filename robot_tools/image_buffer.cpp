/*
 * Holds a block of memory as addressed cells and moves it to and from S-record text. Reading takes
 * the file line by line through the decoder into the image and, when asked, relocates code found
 * behind a trailer; writing builds the whole text before handing it over in one call. Patching
 * searches a loaded image for fixed word sequences. The end mark, one past the last byte, bounds
 * trimming, comparison and the patch search; setting a byte does not move it, so whoever adds data
 * must.
 */
#include "robot_tools/image_buffer.h"

#include "platform/files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

// Sits above the eight data bits, so a byte written as zero differs from a cell that was not set;
// a cast to uint8_t strips it.
constexpr uint16_t kWritten = 0x100;

// The hex pair at position i; -1 when either character is no hex digit.
int HexPair(const std::string& s, size_t i) {
    // Both characters are tested first because strtol would also accept a blank or a sign, as in "
    // 7" or "-1". The casts keep a char above 127 from reaching isxdigit as a negative value.
    if (i + 1 >= s.size() || !std::isxdigit(uint8_t(s[i])) || !std::isxdigit(uint8_t(s[i + 1])))
        return -1;
    return int(std::strtol(s.substr(i, 2).c_str(), nullptr, 16));
}

// Address digits by record type; 0 for a type without an address (S4, S6).
int AddressDigits(int nType) {
    static const int kDigits[10] = {4, 4, 6, 8, 0, 4, 0, 8, 6, 4};
    return nType >= 0 && nType <= 9 ? kDigits[nType] : 0;
}

std::string FileNamePart(const std::string& strPath) {
    size_t n = strPath.find_last_of("/\\");
    return n == std::string::npos ? strPath : strPath.substr(n + 1);
}

// No record is longer than this: a byte count of at most 37 makes 78 characters.
constexpr size_t kMaxRecordText = 80;

bool IsBlank(int c) {
    return c == ' ' || c == '\t';
}

// The lines of a record file, as a text file has them: CR LF, LF and a lone CR each end one.
// Blanks and tabs before the text are passed over and those after it dropped; of the text no more
// than one character past kMaxRecordText is kept, and a line with more is marked too long, its
// rest left unread.
class CRecordLines {
  public:
    explicit CRecordLines(std::istream& in) : m_pBuffer(in.rdbuf()) {}
    // False at the end of the file.
    bool Next(std::string& strText, bool& bTooLong) {
        strText.clear();
        bTooLong = false;
        // Reading the buffer directly lets its exceptions through to the caller; the istream's own
        // functions would catch them and set badbit.
        int c = m_pBuffer->sbumpc();
        if (c == std::char_traits<char>::eof())
            return false;
        size_t nTextEnd = 0; // the text without the blanks after it
        for (; c != std::char_traits<char>::eof(); c = m_pBuffer->sbumpc()) {
            if (c == '\n')
                break;
            if (c == '\r') {
                if (m_pBuffer->sgetc() == '\n')
                    m_pBuffer->sbumpc();
                break;
            }
            if (IsBlank(c) && nTextEnd == 0)
                continue;
            // Blanks inside the text are kept for now, since more text may follow; the size test
            // stops a long run of them from growing the string without end.
            if (IsBlank(c)) {
                if (strText.size() <= kMaxRecordText)
                    strText.push_back(char(c));
                continue;
            }
            strText.push_back(char(c));
            nTextEnd = strText.size();
            if (nTextEnd > kMaxRecordText) {
                bTooLong = true;
                return true;
            }
        }
        strText.resize(nTextEnd);
        return true;
    }

  private:
    std::streambuf* m_pBuffer;
};

// The code of a line longer than any record: its start may already say more.
int OverlongLineResult(const std::string& strText) {
    CSRecord record;
    // Only the type and byte count are decoded. A good start such as "S107" comes back as
    // SREC_TOO_SHORT, which would mislead, so a result other than the three below becomes
    // SREC_TOO_LONG.
    const int nHead = DecodeSRecordLine(strText.substr(0, 4), record);
    return nHead == SREC_INVALID_HEADER || nHead == SREC_BAD_DIGIT || nHead == SREC_INVALID_TYPE
               ? nHead
               : SREC_TOO_LONG;
}

std::string FormatImageText(const char* pszFormat, const std::string& a, const std::string& b, int n) {
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, pszFormat, a.c_str(), b.c_str(), n);
    return buffer;
}

} // namespace

// ---- The image ----

void CImageBuffer::Init(int nCount, int nBase) {
    nCellCount = nCount < 0 ? 0 : nCount;
    cells.assign(size_t(nCellCount), 0);
    nBaseAddress = nBase;
    nLowestWritten = -1;
    nEndMark = 0;
    nChecksum = 0;
}

bool CImageBuffer::SetByte(int nAddress, uint8_t nByte) {
    if (!Contains(nAddress))
        return false;
    cells[size_t(nAddress - nBaseAddress)] = uint16_t(nByte | kWritten);
    if (nLowestWritten < 0 || nAddress < nLowestWritten)
        nLowestWritten = nAddress;
    return true;
}

uint8_t CImageBuffer::GetByte(int nAddress) const {
    return Contains(nAddress) ? uint8_t(cells[size_t(nAddress - nBaseAddress)]) : 0;
}

bool CImageBuffer::IsWritten(int nAddress) const {
    return Contains(nAddress) && (cells[size_t(nAddress - nBaseAddress)] & kWritten) != 0;
}

// Stores the high byte first: 0x1234 puts 0x12 at nAddress and 0x34 after it. Both addresses are
// tested before either byte is set, so a word that does not fit leaves the image unchanged.
bool CImageBuffer::SetWord(int nAddress, int nWord) {
    if (!Contains(nAddress) || !Contains(nAddress + 1))
        return false;
    SetByte(nAddress, uint8_t(nWord >> 8));
    SetByte(nAddress + 1, uint8_t(nWord));
    return true;
}

// Adds the bytes from nFrom through nTo, both included, and keeps the low 16 bits. The result also
// goes into nChecksum, which later changes to the bytes do not update.
uint16_t CImageBuffer::Checksum(int nFrom, int nTo) {
    uint32_t nSum = 0;
    for (int a = nFrom; a <= nTo; ++a)
        nSum += GetByte(a);
    nChecksum = uint16_t(nSum);
    return nChecksum;
}

void CImageBuffer::TrimEnd() {
    while (nEndMark - 1 > nBaseAddress && GetByte(nEndMark - 1) == 0)
        --nEndMark;
}

// Unwritten bytes count as zeros. If one image begins at 0x8000 and the other at 0x8010, the 16
// bytes between must be zero in the first; from 0x8010 up to the common end mark both must agree.
bool CImageBuffer::Compare(const CImageBuffer& other) const {
    if (nEndMark != other.nEndMark || nStartAddress != other.nStartAddress)
        return false;
    int nMine = nLowestWritten < 0 ? nEndMark : nLowestWritten;
    int nTheirs = other.nLowestWritten < 0 ? other.nEndMark : other.nLowestWritten;
    const CImageBuffer& lower = nMine <= nTheirs ? *this : other;
    int nLow = std::min(nMine, nTheirs), nHigh = std::max(nMine, nTheirs);
    for (int a = nLow; a < nHigh; ++a)
        if (lower.GetByte(a) != 0)
            return false;
    for (int a = nHigh; a < nEndMark; ++a)
        if (GetByte(a) != other.GetByte(a))
            return false;
    return true;
}

// Source and destination may overlap: the block is copied out, the source cleared, then the copy
// written, as clearing last would wipe the overlap. An empty range succeeds without change, and a
// block that does not fit is refused before a cell is touched.
bool CImageBuffer::MoveBlock(int nFrom, int nTo, int nDestination) {
    if (nTo < nFrom)
        return true;
    int nDelta = nDestination - nFrom;
    if (!Contains(nFrom) || !Contains(nTo) || !Contains(nFrom + nDelta) || !Contains(nTo + nDelta))
        return false;
    std::vector<uint16_t> block(cells.begin() + (nFrom - nBaseAddress),
                                cells.begin() + (nTo - nBaseAddress) + 1);
    for (int a = nFrom; a <= nTo; ++a)
        cells[size_t(a - nBaseAddress)] = 0;
    for (size_t i = 0; i < block.size(); ++i)
        SetByte(nDestination + int(i), uint8_t(block[i]));
    // The end mark follows when it lies in the block or just behind it: moving 0xF002 through
    // 0xF101 to 0xC000 takes it from 0xF102 to 0xC100.
    if (nEndMark >= nFrom && nEndMark <= nTo + 1)
        nEndMark += nDelta;
    return true;
}

// ---- Lines ----

const char* SRecordResultText(int nResult) {
    switch (nResult) {
    case SREC_OK:
        return "success";
    case SREC_NULL_STRING:
        return "null string error";
    case SREC_INVALID_HEADER:
        return "invalid header";
    case SREC_INVALID_TYPE:
        return "invalid type";
    case SREC_TOO_SHORT:
        return "line too short";
    case SREC_TOO_LONG:
        return "line too long";
    case SREC_INVALID_CHECKSUM:
        return "invalid checksum";
    default:
        return "unknown error";
    }
}

// Splits a line into S, type digit, byte count, address, data and checksum, the count covering
// what follows it. In S10510001234A4 the count 05 leaves 5 - 2 - 1 = 2 data bytes, and 0x05 + 0x10
// + 0x00 + 0x12 + 0x34 + 0xA4 = 0xFF makes the checksum right. The record is filled in only on
// success.
int DecodeSRecordLine(const std::string& s, CSRecord& record) {
    if (s.empty())
        return SREC_NULL_STRING;
    if (s.size() < 4 || s[0] != 'S')
        return SREC_INVALID_HEADER;
    int nType = std::isdigit(uint8_t(s[1])) ? s[1] - '0' : -1;
    int nCount = HexPair(s, 2);
    if (nCount < 0)
        return SREC_BAD_DIGIT;
    int nDigits = AddressDigits(nType);
    if (nType < 0 || nType > 9 || nDigits == 0)
        return SREC_INVALID_TYPE;
    const size_t nLength = s.size();
    // Together with the test for too long a line, this leaves exactly 2 * nCount + 4 characters,
    // so the loops below stay inside the text.
    if (nLength < size_t(nDigits) + 6 || nLength < size_t(2 * nCount + 4))
        return SREC_TOO_SHORT;
    if (nCount > 37 || nLength > size_t(2 * nCount + 4))
        return SREC_TOO_LONG;
    int nDataCount = nCount - nDigits / 2 - 1;
    if (nDataCount < 0)
        return SREC_TOO_SHORT;
    uint32_t nAddress = 0;
    int nSum = nCount;
    for (int i = 0; i < nDigits / 2; ++i) {
        int b = HexPair(s, 4 + 2 * size_t(i));
        if (b < 0)
            return SREC_BAD_DIGIT;
        nAddress = (nAddress << 8) | uint32_t(b);
        nSum += b;
    }
    std::vector<uint8_t> data;
    size_t nPos = 4 + size_t(nDigits);
    for (int i = 0; i < nDataCount; ++i, nPos += 2) {
        int b = HexPair(s, nPos);
        if (b < 0)
            return SREC_BAD_DIGIT;
        data.push_back(uint8_t(b));
        nSum += b;
    }
    int nChecksum = HexPair(s, nPos);
    if (nChecksum < 0)
        return SREC_BAD_DIGIT;
    if (nPos + 2 != nLength)
        return SREC_TOO_SHORT;
    // The RCX firmware files carry records in 0xD600 .. 0xD6FF whose checksums were never fixed.
    if (((nSum + nChecksum) & 0xFF) != 0xFF && !(nAddress >= 0xD600 && nAddress < 0xD700))
        return SREC_INVALID_CHECKSUM;
    record.nType = nType;
    record.nAddress = nAddress;
    record.data = std::move(data);
    return SREC_OK;
}

// Sums the bytes while writing them, starting with the byte count as the decoder does. The
// checksum is the complement of the sum's low eight bits: 0x5B gives 0xA4. A type without an
// address or a count outside 0 to 32 returns an empty string, with the reason in nResult.
std::string FormatSRecordLine(int nType, uint32_t nAddress, const uint8_t* pData, int nCount, int& nResult) {
    int nDigits = AddressDigits(nType);
    if (nType < 0 || nType > 9 || nDigits == 0) {
        nResult = SREC_INVALID_TYPE;
        return std::string();
    }
    if (nCount > 32 || nCount < 0) {
        nResult = SREC_TOO_LONG;
        return std::string();
    }
    int nAddressBytes = nDigits / 2;
    int nByteCount = nAddressBytes + nCount + 1;
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "S%1d%02X", nType, nByteCount);
    std::string strLine = buffer;
    int nSum = nByteCount;
    for (int i = nAddressBytes - 1; i >= 0; --i) {
        int b = int((nAddress >> (8 * i)) & 0xFF);
        std::snprintf(buffer, sizeof buffer, "%02X", b);
        strLine += buffer;
        nSum += b;
    }
    for (int i = 0; i < nCount; ++i) {
        std::snprintf(buffer, sizeof buffer, "%02X", pData[i]);
        strLine += buffer;
        nSum += pData[i];
    }
    std::snprintf(buffer, sizeof buffer, "%02X\n", unsigned(~nSum & 0xFF));
    strLine += buffer;
    nResult = SREC_OK;
    return strLine;
}

// ---- Files ----

bool ReadSRecordFile(CImageBuffer& image, const std::string& strPath, std::string& strError, bool bRelocate) {
    // The 65535 cells cover 0 through 0xFFFE. On failure strError tells the reason and the line,
    // or stays empty when the file could not be opened or read; records taken before the failure
    // remain in the image.
    image.Init(65535, 0);
    strError.clear();
    // What is no file to read (a folder, a device, a pipe) is refused as a missing file is.
    if (!platform::IsReadableFile(strPath))
        return false;
    std::ifstream file(strPath, std::ios::binary);
    if (!file)
        return false;
    CRecordLines lines(file);
    std::string strRecord;
    bool bTooLong = false;
    int nLine = 0;
    // The lines are taken from the file's buffer, which throws when the file cannot be read on.
    auto nextLine = [&] {
        // Gives 1 for a line, 0 at the end of the file and -1 for a failed read, so that a broken
        // read is not taken for the end.
        try {
            return lines.Next(strRecord, bTooLong) ? 1 : 0;
        } catch (const std::exception&) {
            return -1;
        }
    };
    for (int nNext; (nNext = nextLine()) != 0;) {
        if (nNext < 0)
            return false; // as a file that cannot be opened: the callers name it
        ++nLine;
        if (strRecord.empty())
            continue;
        CSRecord record;
        int nResult = bTooLong ? OverlongLineResult(strRecord) : DecodeSRecordLine(strRecord, record);
        if (nResult != SREC_OK) {
            strError = FormatImageText("%s: %s on line %d", strPath, SRecordResultText(nResult), nLine);
            return false;
        }
        const int nCount = int(record.data.size());
        switch (record.nType) {
        case 0:
            break;
        case 1:
        case 2:
        case 3:
            // Summed in 64 bits because a type 3 address can fill all 32. At 0xFFF0, 15 bytes
            // pass, the last landing on 0xFFFE, and 16 are refused.
            if (int64_t(record.nAddress) + nCount > 0xFFFF) {
                strError = strPath + ": address out of bounds on line " + std::to_string(nLine);
                return false;
            }
            for (int i = 0; i < nCount; ++i)
                image.SetByte(int(record.nAddress) + i, record.data[size_t(i)]);
            image.nEndMark = std::max(image.nEndMark, int(record.nAddress) + nCount);
            break;
        case 7:
        case 8:
        case 9:
            image.nStartAddress = int(record.nAddress);
            break;
        default: {
            char buffer[1024];
            std::snprintf(buffer, sizeof buffer, "%s: Unknown SRecord type '%d' on line %d", strPath.c_str(),
                          record.nType, nLine);
            strError = buffer;
            return false;
        }
        }
    }
    image.Checksum(0x8000, std::min(image.nEndMark, kFirmwareChecksumLimit));
    if (bRelocate && image.nEndMark >= 0xF002) {
        // The trailer: a pointer P at 0xF000 to the word D where the code from 0xF002 belongs.
        int nPointer = image.GetWord(0xF000);
        // With the pointer cleared, TrimEnd can run back past 0xF000 when only zeros follow it;
        // the end mark then falls below 0xF002 and no block is moved.
        image.SetWord(0xF000, 0);
        int nDestination = image.GetWord(nPointer);
        image.TrimEnd();
        if (nPointer != 0 && nDestination != 0 && image.nEndMark > 0xF002) {
            int nLast = image.nEndMark - 1;
            // Testing P + 3 first ensures that the word written after the move has room.
            if (!image.Contains(nPointer + 3) || !image.MoveBlock(0xF002, nLast, nDestination)) {
                strError = strPath + ": address out of bounds on line " + std::to_string(nLine);
                return false;
            }
            // The word after D receives the new address of the last moved byte: with D at 0xC000
            // and nLast at 0xF101 that is 0xC0FF.
            image.SetWord(nPointer + 2, nLast - 0xF002 + nDestination);
            image.Checksum(0x8000, std::min(image.nEndMark, kFirmwareChecksumLimit));
        }
    }
    return true;
}

// Writes nFrom through nTo, both included, with unwritten bytes as zeros: 0x8000 through 0x8014
// makes one line of 16 bytes and one of 5. The header line carries the file name without its
// folder, cut to 32 characters because FormatSRecordLine refuses more.
bool WriteSRecordFile(const std::string& strPath, const CImageBuffer& image, int nFrom, int nTo) {
    std::string strText;
    int nResult = 0;
    std::string strName = FileNamePart(strPath).substr(0, 32);
    strText += FormatSRecordLine(0, 0, reinterpret_cast<const uint8_t*>(strName.data()), int(strName.size()),
                                 nResult);
    for (int a = nFrom; a <= nTo; a += 16) {
        uint8_t data[16];
        int nCount = std::min(16, nTo - a + 1);
        for (int i = 0; i < nCount; ++i)
            data[i] = image.GetByte(a + i);
        strText += FormatSRecordLine(1, uint32_t(a), data, nCount, nResult);
    }
    strText += FormatSRecordLine(9, uint32_t(image.nStartAddress) & 0xFFFF, nullptr, 0, nResult);
    return platform::WriteFileAtomically(strPath, strText);
}

// ---- Firmware patches ----

namespace {

constexpr int kAny = -1;
// Words to find and words to put in their place; kAny in a pattern matches whatever is there. Both
// lists of an entry must be equally long, so that a match inside the image leaves room for the
// replacement.
struct FirmwarePatch {
    std::vector<int> pattern;
    std::vector<int> replacement;
};

const FirmwarePatch kFirmwarePatches[] = {
    {{0x0D65, 0x6858, 0x1800, 0x6E08, 0xFA00, 0x0906, 0x6858, 0xA8FF, 0x4304, 0x5A00, kAny, 0x0900, 0x6F00,
      0xF800, 0x5900},
     {0x0D65, 0x6859, 0xF1FA, 0x6818, 0x1800, 0x0906, 0xF17C, 0x0911, 0x6910, 0x5900, 0x0000, 0x0000, 0x0000,
      0x0000, 0x0000}},
    {{0x0D45, 0x6858, 0x1800, 0x6E08, 0xFA00, 0x0904, 0x6858, 0xA8FF, 0x4304, 0x5A00, kAny, 0x0900, 0x6F00,
      0xF800, 0x5900},
     {0x0D45, 0x6859, 0xF1FA, 0x6818, 0x1800, 0x0904, 0xF17C, 0x0911, 0x6910, 0x5900, 0x0000, 0x0000, 0x0000,
      0x0000, 0x0000}},
    {{0x0D45, 0x6858, 0x1800, 0x6E08, 0xFA00, 0x0904, 0x6858, 0xA8FF, 0x4304, 0x5A00, kAny, 0x1800, 0x0900,
      0x6F00, 0xF800, 0x5900},
     {0x0D45, 0x6859, 0xF1FA, 0x6818, 0x1800, 0x0904, 0xF17C, 0x0911, 0x6910, 0x5900, 0x0000, 0x0000, 0x0000,
      0x0000, 0x0000, 0x0000}},
    {{0x0D65, 0x6858, 0x1800, 0x6E08, 0xFA00, 0x0906, 0x6858, 0xA8FF, 0x4304, 0x5A00, kAny, 0x1800, 0x0900,
      0x6F00, 0xF800, 0x5900},
     {0x0D65, 0x6859, 0xF1FA, 0x6818, 0x1800, 0x0906, 0xF17C, 0x0911, 0x6910, 0x5900, 0x0000, 0x0000, 0x0000,
      0x0000, 0x0000, 0x0000}},
};

bool MatchesAt(const CImageBuffer& image, int nAddress, const std::vector<int>& pattern) {
    if (!image.Contains(nAddress + 2 * int(pattern.size()) - 1))
        return false;
    for (size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i] != kAny && image.GetWord(nAddress + 2 * int(i)) != pattern[i])
            return false;
    return true;
}

} // namespace

// Searches the whole image for one patch before trying the next, at even addresses from 0x8000,
// and stops at the first match, so a call changes at most one place. It returns false when nothing
// matched. A patched place does not match again, since the second word of each replacement is
// 0x6859 where the patterns have 0x6858.
bool ApplyFirmwarePatches(CImageBuffer& image) {
    if (image.nEndMark <= 0x8001)
        return false;
    for (const FirmwarePatch& patch : kFirmwarePatches)
        for (int a = 0x8000; a + 1 < image.nEndMark; a += 2) {
            if (!MatchesAt(image, a, patch.pattern))
                continue;
            for (size_t i = 0; i < patch.replacement.size(); ++i)
                image.SetWord(a + 2 * int(i), patch.replacement[i]);
            image.Checksum(0x8000, std::min(image.nEndMark, kFirmwareChecksumLimit));
            return true;
        }
    return false;
}
