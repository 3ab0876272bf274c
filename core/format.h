// Formatting helpers that windows, listings and link traces share: numbers typed into edit
// fields, wrapping for boxes, durations, float values, C escapes, hexadecimal forms, the received
// link bytes and the indentation of listing writers.
#pragma once
#include <cstdint>
#include <string>

// printf-style formatting into a string of any length.
std::string FormatText(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));

bool ParseUnsignedDecimal(const std::string& strText, uint32_t& nValue);
// The edit field's text (already read from its control); on failure the field is emptied and
// the caller writes it back so the box shows empty.
bool ParseEditInt(std::string& strField, int32_t& nValue);

void WrapTextAt100(std::string& strText);
// The wrapping of WrapTextAt100 and the message box: width nWidth, lines joined by strSeparator.
std::string WrapText(const std::string& strText, size_t nWidth, const std::string& strSeparator);

void FormatElapsedMsec(uint32_t nMsec, std::string& strText);
void FormatFloatValue(float fValue, std::string& strText);
void EscapeStringForDisplay(std::string& strText);
void FormatHex16(std::string& strText, uint32_t nValue);
void FormatHex8(std::string& strText, uint8_t nValue);
// Bytes as readable text: control characters by their names.
std::string BytesWithControlNames(const uint8_t* pBytes, int nCount);
void FormatHexDump(const uint8_t* pBytes, int nCount, std::string& strText);

// Indentation of the listing and dump writers: two blanks a level, looked up for levels 0 to 19.
extern int g_nIndentLevel;
extern std::string g_strCurrentIndent;
void ResetIndentation();
void IndentMore();
void IndentLess();

// Decimal digits in groups of three from the right: 1,000 and -1,000,000.
std::string FormatThousands(int64_t nValue);

// Appends the path separator when the path does not end with one; an empty path becomes the
// separator alone.
bool AddTrailingBackslash(std::string& strPath);
