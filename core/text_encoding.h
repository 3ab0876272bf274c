// The two encodings a document's bytes can be in: UTF-8 (every file that is valid UTF-8, and every
// new document) or an 8-bit code page read as Latin-1 (any other file). Documents keep their bytes;
// these helpers find character boundaries and convert what enters or leaves through the clipboard
// and the keyboard, which speak UTF-8.
#pragma once
#include <string>
#include <string_view>

bool IsValidUtf8(std::string_view text);
// The length of the character at nIndex: the UTF-8 sequence starting there when it is a whole,
// valid one, else 1 (a stray byte is a character of its own, so that nothing ever splits).
int CharLengthAt(std::string_view text, int nIndex, bool bEightBit);
// The start of the character after or before nIndex, and the start of the character holding it.
int NextCharIndex(std::string_view text, int nIndex, bool bEightBit);
int PrevCharIndex(std::string_view text, int nIndex, bool bEightBit);
int CharStartIndex(std::string_view text, int nIndex, bool bEightBit);
// The characters of text before nIndex: its bytes in an 8-bit text, its characters in UTF-8 (a stray
// byte counts as one). A UTF-8 character takes one cell of the view and one column of the status bar.
int CharCountBefore(std::string_view text, int nIndex, bool bEightBit);
// UTF-8 text in a document's encoding: an 8-bit document gets one byte per character, "?" for a
// character it cannot hold. And the document's bytes as UTF-8.
std::string Utf8ToDocumentText(std::string_view text, bool bEightBit);
std::string DocumentTextToUtf8(std::string_view text, bool bEightBit);
// Whether an 8-bit document can hold the character.
inline bool EightBitCanHold(unsigned int ch) {
    return ch < 0x100;
}
