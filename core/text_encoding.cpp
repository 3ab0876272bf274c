/*
 * Walks UTF-8 and 8-bit text character by character and converts between the two. Everything that
 * reads UTF-8 rests on Utf8SequenceAt, which answers 0 for a malformed sequence: IsValidUtf8 takes
 * that as failure, while the index functions and conversions treat the byte as a character of its
 * own, so their loops still advance. Steps forward and back both go through CharStartIndex, so
 * neither lands inside a character. No state is kept between calls.
 */
#include "core/text_encoding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The length of a valid UTF-8 sequence at i, 0 when none starts there.
int Utf8SequenceAt(std::string_view s, size_t i) {
    const unsigned char c = (unsigned char)s[i];
    if (c < 0x80)
        return 1;
    int nMore = 0;
    unsigned int nMin = 0;
    unsigned int ch = 0;
    if ((c & 0xE0) == 0xC0) {
        nMore = 1, nMin = 0x80, ch = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        nMore = 2, nMin = 0x800, ch = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        nMore = 3, nMin = 0x10000, ch = c & 0x07;
    } else {
        return 0;
    }
    // A sequence needs nMore bytes after i: with 3 bytes of text and a three-byte lead at i = 1, 1
    // + 2 >= 3 means it is cut off.
    if (i + size_t(nMore) >= s.size())
        return 0;
    for (int k = 1; k <= nMore; ++k) {
        const unsigned char d = (unsigned char)s[i + size_t(k)];
        if ((d & 0xC0) != 0x80)
            return 0;
        ch = (ch << 6) | (d & 0x3F);
    }
    // Each code point has one accepted spelling: C0 80 would decode to 0, below the nMin of 0x80,
    // and is refused as overlong. Surrogates and values above 0x10FFFF are not characters.
    if (ch < nMin || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
        return 0;
    return nMore + 1;
}

} // namespace

bool IsValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        // Program text is mostly ASCII: eight bytes at a time while none has its top bit set.
        while (i + 8 <= text.size()) {
            uint64_t nEight;
            std::memcpy(&nEight, text.data() + i, sizeof nEight);
            if (nEight & 0x8080808080808080ull)
                break;
            i += 8;
        }
        if (i >= text.size())
            break;
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i; // the ASCII bytes of a line's last few
            continue;
        }
        const int n = Utf8SequenceAt(text, i);
        if (n == 0)
            return false;
        i += size_t(n);
    }
    return true;
}

int CharLengthAt(std::string_view text, int nIndex, bool bEightBit) {
    if (nIndex < 0 || nIndex >= int(text.size()))
        return 0;
    if (bEightBit)
        return 1;
    const int n = Utf8SequenceAt(text, size_t(nIndex));
    return n == 0 ? 1 : n;
}

int CharStartIndex(std::string_view text, int nIndex, bool bEightBit) {
    if (nIndex <= 0)
        return 0;
    if (nIndex >= int(text.size()))
        return int(text.size());
    if (bEightBit)
        return nIndex;
    // A sequence holding nIndex starts at most three bytes before it.
    for (int k = 1; k <= 3 && nIndex - k >= 0; ++k) {
        // Every byte from the candidate's second up to nIndex must be a continuation byte; the
        // first that is not ends the search, as no sequence can cross it.
        if (((unsigned char)text[size_t(nIndex - k + 1)] & 0xC0) != 0x80)
            break;
        const int n = Utf8SequenceAt(text, size_t(nIndex - k));
        // The sequence must reach past nIndex: in E2 82 AC with nIndex 2, k = 1 finds nothing at
        // 82, then k = 2 finds length 3 > 2 and gives 0.
        if (n > k)
            return nIndex - k;
    }
    return nIndex;
}

int NextCharIndex(std::string_view text, int nIndex, bool bEightBit) {
    const int nStart = CharStartIndex(text, nIndex, bEightBit);
    if (nStart >= int(text.size()))
        return int(text.size());
    return nStart + CharLengthAt(text, nStart, bEightBit);
}

int PrevCharIndex(std::string_view text, int nIndex, bool bEightBit) {
    if (nIndex <= 0)
        return 0;
    return CharStartIndex(text, std::min(nIndex, int(text.size())) - 1, bEightBit);
}

int CharCountBefore(std::string_view text, int nIndex, bool bEightBit) {
    const int nEnd = std::clamp(nIndex, 0, int(text.size()));
    if (bEightBit)
        return nEnd;
    int nCount = 0;
    // A character counts when its first byte lies before nEnd, so nIndex 1 inside C3 A9 gives 1.
    for (int i = 0; i < nEnd; ++nCount) {
        const unsigned char c = (unsigned char)text[size_t(i)];
        i += c < 0x80 ? 1 : CharLengthAt(text, i, false);
    }
    return nCount;
}

std::string Utf8ToDocumentText(std::string_view text, bool bEightBit) {
    if (!bEightBit)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const int n = Utf8SequenceAt(text, i);
        if (n <= 1) {
            out += text[i]; // ASCII, or a stray byte that is already one
            ++i;
            continue;
        }
        unsigned int ch = (unsigned char)text[i] & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
        for (int k = 1; k < n; ++k)
            ch = (ch << 6) | ((unsigned char)text[i + size_t(k)] & 0x3F);
        // C3 A9 gives 0x03 << 6 | 0x29 = 0xE9, one byte; E2 82 AC gives 0x20AC, which becomes '?'.
        out += EightBitCanHold(ch) ? char(ch) : '?';
        i += size_t(n);
    }
    return out;
}

std::string DocumentTextToUtf8(std::string_view text, bool bEightBit) {
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = (unsigned char)text[i];
        // A stray byte in a UTF-8 document yields 0 too and is read as Latin-1, so the result is
        // valid UTF-8 either way: E9 becomes C3 A9.
        const int n = bEightBit ? (c < 0x80 ? 1 : 0) : Utf8SequenceAt(text, i);
        if (n > 0) {
            out.append(text.substr(i, size_t(n)));
            i += size_t(n);
        } else {
            out += char(0xC0 | (c >> 6)); // Latin-1
            out += char(0x80 | (c & 0x3F));
            ++i;
        }
    }
    return out;
}
