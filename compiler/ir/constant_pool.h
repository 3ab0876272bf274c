// The constant pool: constants that do not fit an instruction's operand (strings, and numbers the
// code generator puts in memory) are stored once each in one program-wide byte area, low byte
// first, and operands refer to them by byte offset (source type 50). Equal constants share an
// entry. The pool is listed with the code, counted in the statistics and copied into the NXT
// program image.
#pragma once
#include "core/syntax_object.h"

#include <cstdint>
#include <string>

struct ConstantPoolEntry {
    int32_t nDataType;
    int16_t nOffset;
    int16_t nLength;
};

// One for the program, emptied with the code generator's per-compile state.
struct CConstantPool {
    static constexpr int kMaxEntries = 400;
    static constexpr int kByteAreaSize = 3200; // the used size stays below it
    static constexpr int kStringSize = 20;     // pool strings, the terminating zero included

    int32_t nUsedSize = 0;
    int32_t nEntryCount = 0;
    uint8_t bytes[kByteAreaSize] = {};
    ConstantPoolEntry entries[kMaxEntries] = {};
};

// Empties the pool and zeroes its bytes, so two compiles of one program give the same bytes.
void ClearConstantPool();
// The byte offset of the value (an equal entry's when there is one), or -1 with "Constant pool
// overflow" when it does not fit.
int32_t AddConstant(int nDataType, const void* pBytes, int nLength, const CSourcePosition& position);
int32_t AddByteConstant(int32_t nValue, const CSourcePosition& position);
int32_t AddShortConstant(int32_t nValue, const CSourcePosition& position);
int32_t AddLongConstant(int32_t nValue, const CSourcePosition& position);
int32_t AddFloatConstant(float fValue, const CSourcePosition& position);
// At most nSize bytes: the text cut to nSize - 1 characters and its terminating zero.
int32_t AddStringConstant(const std::string& strText, int nSize, const CSourcePosition& position);

// 0xFF outside the used part.
uint8_t GetPoolByte(int32_t nOffset);
int32_t GetConstantPoolSize();
int32_t GetConstantPoolCount();
const ConstantPoolEntry* GetConstantPoolEntry(int i);
const CConstantPool& GetConstantPool();
// The display text of the value at the offset.
std::string FormatPoolValue(int nDataType, int32_t nOffset);
