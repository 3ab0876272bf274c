// The string instruction: opcode, sub-operation, destination (type, value low, high) and source
// (type, value low, high); the concatenations carry seven bytes more, which they do not use. A
// string holds at most 19 characters and its terminating zero in 20 bytes, in variable memory
// or in the constant pool. Numbers become their decimal text (a float "%f"'s), and a text that
// would grow past 19 characters is cut there.
#include "tests/sim/bytecode_vm.h"

#include <cstdio>

namespace {

constexpr int kStringBytes = 20;

enum eStringOperation {
    soAssign = 0,
    soFromByte = 1,
    soFromShort = 2,
    soFromLong = 3,
    soFromFloat = 4,
    soAppendString = 7,
    soAppendCharacter = 8,
};

} // namespace

bool CBytecodeVm::ReadString(const Operand& op, std::string& strOut) const {
    strOut.clear();
    const std::vector<uint8_t>* pBytes = &memory;
    int nByte = 0;
    if (op.nType == 50) {
        pBytes = &constantPool;
        nByte = op.nValue & 0xFFFF;
        if (nByte > static_cast<int>(constantPool.size()))
            return false;
    } else if (!Address(op, 0, nByte)) {
        return false;
    }
    for (int i = 0; i < kStringBytes - 1 && nByte + i < static_cast<int>(pBytes->size()); ++i) {
        const uint8_t c = (*pBytes)[static_cast<size_t>(nByte + i)];
        if (c == 0)
            break;
        strOut += static_cast<char>(c);
    }
    return true;
}

bool CBytecodeVm::WriteString(const Operand& op, const std::string& strText) {
    int nByte = 0;
    if (op.nType == 50 || op.nType == 2 || !Address(op, 0, nByte) ||
        nByte + kStringBytes > static_cast<int>(memory.size()))
        return false;
    for (int i = 0; i < kStringBytes; ++i)
        memory[static_cast<size_t>(nByte + i)] = i < static_cast<int>(strText.size()) && i < kStringBytes - 1
                                                     ? static_cast<uint8_t>(strText[size_t(i)])
                                                     : 0;
    return true;
}

std::string CBytecodeVm::ReadStringAt(int nByte) const {
    std::string strText;
    ReadString({45, nByte}, strText);
    return strText;
}

bool CBytecodeVm::ExecuteStringOp(int nTask, const std::vector<uint8_t>& code) {
    Task& t = taskStates[static_cast<size_t>(nTask)];
    const int pc = t.frame.nPc;
    const int nSize = static_cast<int>(code.size());
    auto b = [&](int i) -> int { return pc + i < nSize ? code[static_cast<size_t>(pc + i)] : 0; };
    const int nSub = b(1);
    const int nLength = nSub == soAppendString || nSub == soAppendCharacter ? 15 : 8;
    if (pc + nLength > nSize)
        return false;
    const Operand d{b(2), b(3) | (b(4) << 8)};
    const int nSourceType = b(5);
    const int nSourceLow = b(6), nSourceHigh = b(7);
    const Operand s{nSourceType, nSourceType == 2 ? static_cast<int32_t>(
                                                        static_cast<int16_t>(nSourceLow | (nSourceHigh << 8)))
                                                  : (nSourceLow | (nSourceHigh << 8))};
    std::string strText, strSource;
    char sz[48];
    int32_t n = 0;
    switch (nSub) {
    case soAssign:
        if (!ReadString(s, strText))
            return false;
        break;
    case soFromByte:
    case soFromShort:
    case soFromLong:
        if (!ReadValue(s, nSub - soFromByte, n))
            return false;
        std::snprintf(sz, sizeof sz, "%d", static_cast<int>(n));
        strText = sz;
        break;
    case soFromFloat: {
        float f = 0;
        if (!ReadFloatValue(s, f))
            return false;
        std::snprintf(sz, sizeof sz, "%f", static_cast<double>(f));
        strText = sz;
        break;
    }
    case soAppendString:
        if (!ReadString(d, strText) || !ReadString(s, strSource))
            return false;
        strText += strSource;
        break;
    case soAppendCharacter:
        if (!ReadString(d, strText) || !ReadValue(s, 0, n))
            return false;
        // A zero character ends the text where it is.
        if ((n & 0xFF) != 0)
            strText += static_cast<char>(n & 0xFF);
        break;
    default:
        Fault(nTask, "unknown string operation " + std::to_string(nSub));
        return true;
    }
    t.frame.nPc = pc + nLength;
    return WriteString(d, strText);
}
