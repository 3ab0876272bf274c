/*
 * Builds the pool and turns its stored values back into text. The typed adders reduce a value to
 * bytes, low byte first, and hand them to one routine, which looks for an equal entry and
 * otherwise aligns, checks the room and appends. Reading goes by offset through a bounds-checked
 * byte reader, from which the formatter assembles numbers and strings. Everything works on one
 * shared pool object, so an offset has a meaning only until the pool is next cleared.
 */
#include "compiler/ir/constant_pool.h"

#include "compiler/ir/code_context.h"
#include "compiler/ir/operand.h"
#include "core/compile_message.h"
#include "core/format.h"

#include <cstdio>
#include <cstring>

namespace {

CConstantPool g_constantPool;

CConstantPool& Pool() {
    return g_constantPool;
}

int Alignment(int nDataType) {
    switch (nDataType) {
    case dtShort:
        return 2;
    case dtLong:
    case dtFloat:
        return 4;
    default:
        return 1;
    }
}

int32_t ReadLittleEndian(int32_t nOffset, int nCount) {
    uint32_t n = 0;
    // The highest byte goes in first: the bytes 34 12 (hex) give 0x1234. Two bytes are not
    // sign-extended, so FF FF gives 65535 and the caller has to narrow the result.
    for (int i = nCount - 1; i >= 0; --i) {
        n = n << 8 | GetPoolByte(nOffset + i);
    }
    return static_cast<int32_t>(n);
}

void PutLittleEndian(uint8_t* p, uint32_t nValue, int nCount) {
    for (int i = 0; i < nCount; ++i) {
        p[i] = static_cast<uint8_t>(nValue >> (8 * i));
    }
}

} // namespace

void ClearConstantPool() {
    Pool() = CConstantPool();
}

int32_t AddConstant(int nDataType, const void* pBytes, int nLength, const CSourcePosition& position) {
    CConstantPool& pool = Pool();
    const auto* pData = static_cast<const uint8_t*>(pBytes);
    uint8_t text[CConstantPool::kStringSize + 1] = {};
    if (nDataType == dtString) {
        const std::string strText(static_cast<const char*>(pBytes));
        if (strText.size() > 20) {
            CodeContext().AddMessage(position, sevWarning,
                                     FormatText("String '%s' truncated to 20 characters", strText.c_str()),
                                     false, true);
        }
        // Always terminated: at most the size asked minus one characters, then the zero.
        if (nLength > CConstantPool::kStringSize + 1) {
            nLength = CConstantPool::kStringSize + 1;
        }
        // The length counts the zero: 25 characters with nLength 30 come to 21 bytes, 20 of them
        // text, and "abc" with nLength 10 comes to 4. The zero is not copied but left over from
        // the zeroed buffer.
        nLength = std::min<int>(static_cast<int>(strText.size()) + 1, nLength);
        if (nLength > 0) {
            std::memcpy(text, strText.data(), static_cast<size_t>(nLength - 1));
        }
        pData = text;
    }
    if (nLength < 0) {
        nLength = 0;
    }
    for (int i = 0; i < pool.nEntryCount; ++i) {
        const ConstantPoolEntry& entry = pool.entries[i];
        // The type has to match as well as the bytes: a long sharing the four bytes of a string
        // could get an offset that is not a multiple of four.
        if (entry.nDataType == nDataType && entry.nLength == nLength &&
            std::memcmp(pool.bytes + entry.nOffset, pData, static_cast<size_t>(nLength)) == 0) {
            return entry.nOffset;
        }
    }
    const int nAlign = Alignment(nDataType);
    // Rounded up to the type's alignment: with 5 bytes used, a long goes to (5 + 3) / 4 * 4 = 8,
    // and the skipped bytes stay zero.
    const int32_t nOffset = (pool.nUsedSize + nAlign - 1) / nAlign * nAlign;
    // Checked before anything is written, so a refused constant leaves the pool as it was. A long
    // at offset 3196 is refused, as 3196 + 4 reaches 3200. The same bound makes the casts to
    // int16_t below lossless.
    if (pool.nEntryCount >= CConstantPool::kMaxEntries || nOffset + nLength >= CConstantPool::kByteAreaSize) {
        CodeContext().AddMessage(position, sevError, "Constant pool overflow", false, true);
        return -1;
    }
    pool.entries[pool.nEntryCount++] = {nDataType, static_cast<int16_t>(nOffset),
                                        static_cast<int16_t>(nLength)};
    std::memcpy(pool.bytes + nOffset, pData, static_cast<size_t>(nLength));
    pool.nUsedSize = nOffset + nLength;
    return nOffset;
}

int32_t AddByteConstant(int32_t nValue, const CSourcePosition& position) {
    // Only the low byte counts, so -1 and 255 share an entry.
    const uint8_t b = static_cast<uint8_t>(nValue);
    return AddConstant(dtByte, &b, 1, position);
}

int32_t AddShortConstant(int32_t nValue, const CSourcePosition& position) {
    uint8_t b[2];
    PutLittleEndian(b, static_cast<uint32_t>(nValue), 2);
    return AddConstant(dtShort, b, 2, position);
}

int32_t AddLongConstant(int32_t nValue, const CSourcePosition& position) {
    uint8_t b[4];
    PutLittleEndian(b, static_cast<uint32_t>(nValue), 4);
    return AddConstant(dtLong, b, 4, position);
}

int32_t AddFloatConstant(float fValue, const CSourcePosition& position) {
    uint32_t nBits;
    // The bits are stored and compared, not the number: 0.0 and -0.0 get an entry each.
    std::memcpy(&nBits, &fValue, 4);
    uint8_t b[4];
    PutLittleEndian(b, nBits, 4);
    return AddConstant(dtFloat, b, 4, position);
}

int32_t AddStringConstant(const std::string& strText, int nSize, const CSourcePosition& position) {
    // Passed as a C string, so a zero inside the text ends it.
    return AddConstant(dtString, strText.c_str(), nSize, position);
}

uint8_t GetPoolByte(int32_t nOffset) {
    const CConstantPool& pool = Pool();
    return nOffset >= 0 && nOffset < pool.nUsedSize ? pool.bytes[nOffset] : 0xFF;
}

int32_t GetConstantPoolSize() {
    return Pool().nUsedSize;
}
int32_t GetConstantPoolCount() {
    return Pool().nEntryCount;
}

const CConstantPool& GetConstantPool() {
    return Pool();
}

const ConstantPoolEntry* GetConstantPoolEntry(int i) {
    return i >= 0 && i < Pool().nEntryCount ? &Pool().entries[i] : nullptr;
}

std::string FormatPoolValue(int nDataType, int32_t nOffset) {
    char sz[64];
    switch (nDataType) {
    case dtByte: {
        const uint8_t b = GetPoolByte(nOffset);
        std::snprintf(sz, sizeof sz, "%d ('%c')", b, b < 0x20 ? '.' : static_cast<char>(b));
        return sz;
    }
    case dtShort:
        return std::to_string(static_cast<int16_t>(ReadLittleEndian(nOffset, 2)));
    case dtLong:
        return std::to_string(ReadLittleEndian(nOffset, 4));
    case dtFloat: {
        const uint32_t nBits = static_cast<uint32_t>(ReadLittleEndian(nOffset, 4));
        float f;
        std::memcpy(&f, &nBits, 4);
        std::snprintf(sz, sizeof sz, "%f", static_cast<double>(f));
        return sz;
    }
    case dtString: {
        std::string strText;
        for (int i = 0; i < 30; ++i) {
            const uint8_t b = GetPoolByte(nOffset + i);
            // The size test is needed beside the zero: reads past the used part give 0xFF, which
            // would be shown as text up to the 30th character.
            if (b == 0 || nOffset + i >= GetConstantPoolSize()) {
                break;
            }
            strText += static_cast<char>(b);
        }
        EscapeStringForDisplay(strText);
        return strText;
    }
    default:
        return "Bad Type";
    }
}
