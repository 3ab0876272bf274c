/*
 * Turns text into numbers and numbers, times and bytes into text for edit fields, messages,
 * listings and traces. Most functions stand alone and work only on their arguments. The
 * indentation functions are the exception: they share g_nIndentLevel, and each change of level
 * through them refreshes g_strCurrentIndent, the text to put before a line. FormatText is the
 * printf-style builder that returns a string of whatever length the result needs.
 */
#include "core/format.h"

#include "core/link_services.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

bool ParseUnsignedDecimal(const std::string& strText, uint32_t& nValue) {
    // Leading spaces are skipped, but a sign, a tab or a trailing space makes the parse fail.
    // After a failure nValue may hold the digits read so far, as 12 for "12x", so only the return
    // value tells whether it counts.
    nValue = 0;
    size_t i = 0;
    while (i < strText.size() && strText[i] == ' ')
        ++i;
    if (i == strText.size())
        return false;
    uint64_t nWide = 0;
    for (; i < strText.size(); ++i) {
        char c = strText[i];
        if (c < '0' || c > '9')
            return false;
        nWide = nWide * 10 + uint64_t(c - '0');
        // Testing after each digit also keeps nWide far below the 64-bit limit, however long the
        // text is.
        if (nWide > 0xFFFFFFFFull)
            return false; // a value that does not fit is not a number here
        nValue = uint32_t(nWide);
    }
    return true;
}

bool ParseEditInt(std::string& strField, int32_t& nValue) {
    long long nScanned = 0;
    // "%d" semantics: optional white space, optional sign, digits; the rest is ignored.
    if (!strField.empty() && std::sscanf(strField.c_str(), "%lld", &nScanned) == 1) {
        // Values outside 32 bits keep their low 32 bits: 4294967295 becomes -1.
        if (nScanned > INT32_MAX)
            nScanned = int32_t(uint32_t(nScanned));
        if (nScanned < INT32_MIN)
            nScanned = int32_t(uint32_t(uint64_t(nScanned)));
        nValue = int32_t(nScanned);
        // The lowest value is moved up by one, so the result can be negated without overflow.
        if (nValue == INT32_MIN)
            nValue = -2147483647;
        return true;
    }
    // The field is emptied when it holds no number, while nValue keeps its old value.
    strField.clear();
    return false;
}

std::string WrapText(const std::string& strText, size_t nWidth, const std::string& strSeparator) {
    std::string strResult;
    size_t p = 0;
    while (p < strText.size()) {
        size_t nRest = strText.size() - p;
        // nWidth must be at least 1, since the search for a space starts at nWidth - 1.
        size_t nLook = nRest < nWidth ? nRest : nWidth;
        size_t nLine = nRest, nAdvance = nRest;
        size_t nFeed = strText.find('\n', p);
        // A line feed within the width ends the line first; it is skipped and the separator takes
        // its place.
        if (nFeed != std::string::npos && nFeed - p < nLook) {
            nLine = nFeed - p;
            nAdvance = nLine + 1;
        } else if (nRest > nWidth) {
            nLine = nWidth;
            nAdvance = nWidth;
            // The last space in the window wins, and a word without one is cut at the width. At
            // width 8, "hello world foo" breaks after "hello" and after "world". Index 0 is not
            // tried, as it would give an empty line.
            for (size_t i = nWidth - 1; i >= 1; --i)
                if (strText[p + i] == ' ') {
                    nLine = i;
                    nAdvance = i + 1;
                    break;
                }
        }
        if (strResult.empty())
            strResult = strText.substr(p, nLine);
        else
            strResult += strSeparator + strText.substr(p, nLine);
        p += nAdvance;
    }
    const char* pszSpace = " \t\r\n";
    size_t nFirst = strResult.find_first_not_of(pszSpace);
    if (nFirst == std::string::npos)
        return std::string();
    size_t nLast = strResult.find_last_not_of(pszSpace);
    return strResult.substr(nFirst, nLast - nFirst + 1);
}

void WrapTextAt100(std::string& strText) {
    strText = WrapText(strText, 100, "\r\n");
}

void FormatElapsedMsec(uint32_t ms, std::string& strText) {
    char buffer[64];
    // The form grows with the time: 59999 gives "59.999 sec", 61005 "1:01.005 sec" and 3661005
    // "1:01:01.005", the last without a unit.
    if (ms < 60000)
        std::snprintf(buffer, sizeof buffer, "%d.%03d sec", int(ms / 1000), int(ms % 1000));
    else if (ms < 3600000)
        std::snprintf(buffer, sizeof buffer, "%d:%02d.%03d sec", int(ms / 60000), int((ms / 1000) % 60),
                      int(ms % 1000));
    else
        std::snprintf(buffer, sizeof buffer, "%d:%02d:%02d.%03d", int(ms / 3600000), int((ms / 60000) % 60),
                      int((ms / 1000) % 60), int(ms % 1000));
    strText = buffer;
}

void FormatFloatValue(float fValue, std::string& strText) {
    double a = std::fabs(double(fValue));
    char buffer[64];
    if (a == 0) {
        strText = "0";
        return;
    }
    if (a < 0.000001 || a > 1000000) {
        std::snprintf(buffer, sizeof buffer, "%.4e", double(fValue));
        strText = buffer;
        return;
    }
    std::snprintf(buffer, sizeof buffer, a > 1000 ? "%.2f" : "%.3f", double(fValue));
    strText = buffer;
    while (!strText.empty()) {
        // This test must come before the removal of a zero: 2 goes from "2.000" to "2.0" and then
        // to "2". It avoids a bare point at the end and keeps the zeros of whole numbers, so 100
        // does not shrink to 1.
        if (strText.size() >= 2 && strText.compare(strText.size() - 2, 2, ".0") == 0) {
            strText.resize(strText.size() - 2);
            break;
        }
        if (strText.back() != '0')
            break;
        strText.pop_back();
    }
}

void EscapeStringForDisplay(std::string& strText) {
    size_t nLen = strText.size();
    bool bNeeded = false;
    for (size_t i = 0; i < nLen && strText[i] != '\0'; ++i) {
        // As a signed char, a byte from 0x80 up is negative and so falls below 0x20; it is shown
        // as '.', one for each byte of a multi-byte character.
        signed char c = static_cast<signed char>(strText[i]);
        if (c < 0x20 || c == 0x7F || c == '\'' || (c == '"' && i != 0 && i != nLen - 1)) {
            bNeeded = true;
            break;
        }
    }
    if (!bNeeded)
        return;
    std::string strOut;
    for (size_t i = 0; i < nLen; ++i) {
        signed char c = static_cast<signed char>(strText[i]);
        switch (c) {
        case '\t':
            strOut += "\\t";
            break;
        case '\n':
            strOut += "\\n";
            break;
        case '\r':
            strOut += "\\r";
            break;
        case '\'':
            strOut += "\\'";
            break;
        case '"':
            // A quote at either end is taken as the string's own delimiter and stays bare.
            strOut += (i == 0 || i == nLen - 1) ? "\"" : "\\\"";
            break;
        default:
            // DEL is a control character as those below the space are.
            strOut += c < 0x20 || c == 0x7F ? '.' : char(c);
            break;
        }
    }
    strText = strOut;
}

void FormatHex16(std::string& strText, uint32_t nValue) {
    char buffer[8];
    // The mask holds the text to four digits: 0x12345 gives "2345".
    std::snprintf(buffer, sizeof buffer, "%04X", unsigned(nValue & 0xFFFF));
    strText = buffer;
}

void FormatHex8(std::string& strText, uint8_t nValue) {
    char buffer[4];
    std::snprintf(buffer, sizeof buffer, "%02X", unsigned(nValue));
    strText = buffer;
}

std::string BytesWithControlNames(const uint8_t* pBytes, int nCount) {
    // The names the traces have always used; 3 and 16 have none and show as '.'.
    static const struct {
        uint8_t nByte;
        const char* pszName;
    } names[] = {
        {0, "<NUL>"},  {1, "<SOH>"},  {2, "<STX>"},  {4, "<ETX>"},   {5, "<DLE>"}, {6, "<ACK>"},
        {7, "<BEL>"},  {8, "<BS>"},   {9, "\t"},     {10, "\n"},     {13, "\r"},   {15, "<STX>"},
        {21, "<NAK>"}, {24, "<CAN>"}, {27, "<ESC>"}, {127, "<DEL>"},
    };
    std::string strOut;
    for (int i = 0; i < nCount; ++i) {
        uint8_t c = pBytes[i];
        // isprint depends on the locale above 0x7F, so those bytes are kept from it and show as
        // '.'.
        if (c < 0x80 && std::isprint(c)) {
            strOut += char(c);
            continue;
        }
        const char* pszName = ".";
        for (const auto& n : names)
            if (n.nByte == c)
                pszName = n.pszName;
        strOut += pszName;
    }
    return strOut;
}

void FormatHexDump(const uint8_t* pBytes, int nCount, std::string& strText) {
    static const char digits[] = "0123456789ABCDEF";
    if (nCount < 0)
        nCount = 0;
    // Each byte takes two digits and a blank, plus one blank at the end: 0A FF fills 7 characters,
    // and a count of 0 gives a single blank.
    strText.assign(size_t(3 * nCount + 1), ' ');
    for (int i = 0; i < nCount; ++i) {
        strText[size_t(3 * i)] = digits[pBytes[i] >> 4];
        strText[size_t(3 * i + 1)] = digits[pBytes[i] & 15];
    }
}

int g_nIndentLevel = 0;
std::string g_strCurrentIndent;

namespace {
std::string g_astrIndents[20];
bool g_bIndentsBuilt = false;

void BuildIndents() {
    if (g_bIndentsBuilt)
        return;
    // Entry 0 stays empty and each next one adds two spaces, up to 38 at level 19.
    for (int i = 1; i < 20; ++i)
        g_astrIndents[i] = g_astrIndents[i - 1] + "  ";
    g_bIndentsBuilt = true;
}

void SetCurrentIndent() {
    BuildIndents();
    // Only the index is limited, not the level itself, so nested IndentMore and IndentLess calls
    // still balance beyond either end.
    int n = g_nIndentLevel < 0 ? 0 : (g_nIndentLevel > 19 ? 19 : g_nIndentLevel);
    g_strCurrentIndent = g_astrIndents[n];
}
} // namespace

void ResetIndentation() {
    g_nIndentLevel = 0;
    SetCurrentIndent();
}

void IndentMore() {
    ++g_nIndentLevel;
    SetCurrentIndent();
}

void IndentLess() {
    --g_nIndentLevel;
    SetCurrentIndent();
}

bool AddTrailingBackslash(std::string& strPath) {
    // An empty path becomes "/", so a caller for whom empty means "no folder" must test before the
    // call.
    if (strPath.empty() || (strPath.back() != '/' && strPath.back() != '\\'))
        strPath += '/';
    return true;
}

std::string FormatThousands(int64_t nValue) {
    const bool bNegative = nValue < 0;
    // Negating as unsigned also works for the lowest int64_t, whose magnitude does not fit the
    // signed type.
    uint64_t nMagnitude = bNegative ? uint64_t(0) - uint64_t(nValue) : uint64_t(nValue);
    std::string strText;
    char szGroup[8];
    while (nMagnitude >= 1000) {
        // The zero padding keeps inner groups whole: 1234005 gives ",005", then ",234", then "1",
        // so "1,234,005".
        std::snprintf(szGroup, sizeof szGroup, ",%03d", int(nMagnitude % 1000));
        strText.insert(0, szGroup);
        nMagnitude /= 1000;
    }
    std::snprintf(szGroup, sizeof szGroup, "%d", int(nMagnitude));
    strText.insert(0, szGroup);
    if (bNegative)
        strText.insert(0, "-");
    return strText;
}

std::string FormatText(const char* pszFormat, ...) {
    // One pass into a buffer on the stack holds nearly every text (operand names, listing
    // comments, messages); only a longer one is formatted a second time at its length.
    char szShort[256];
    va_list args;
    va_start(args, pszFormat);
    va_list copy;
    // The first pass uses up its argument list, so it runs on a copy and leaves args for the
    // second.
    va_copy(copy, args);
    const int n = std::vsnprintf(szShort, sizeof szShort, pszFormat, copy);
    va_end(copy);
    std::string strText;
    if (n > 0 && size_t(n) < sizeof szShort) {
        strText.assign(szShort, size_t(n));
    } else if (n > 0) {
        // One more character makes room for the terminating null, which the last resize drops. An
        // empty result or a formatting error skips both branches and returns an empty text.
        strText.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(strText.data(), strText.size(), pszFormat, args);
        strText.resize(static_cast<size_t>(n));
    }
    va_end(args);
    return strText;
}
