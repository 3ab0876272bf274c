// A place in a text document: 0-based character index and line.
#pragma once
#include <cstdint>

struct TextPosition {
    int32_t nColumn = 0;
    int32_t nLine = 0;

    constexpr TextPosition() = default;
    constexpr TextPosition(int32_t nCol, int32_t nLineIndex) : nColumn(nCol), nLine(nLineIndex) {}
    constexpr bool operator==(const TextPosition& other) const {
        return nColumn == other.nColumn && nLine == other.nLine;
    }
    constexpr bool operator!=(const TextPosition& other) const { return !(*this == other); }
};
