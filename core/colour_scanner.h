// The colour scanner of source lines and the 36-entry colour palette. A source line is split
// into colour spans by token class, starting from the lexer state that the line above left and
// computing the state at its end: whether a /* */ comment, a string or a preprocessor line goes on,
// the brace level, and the continuation and label bytes that automatic indentation reads. The
// compiler, above this layer, tells the scanner which names of the last compile are built-in.
#pragma once
#include "core/text_line.h"

#include <cstdint>
#include <string>
#include <string_view>

// The token classes: palette indexes 0..7, each coloured by an editor setting.
enum eTokenColourClass : int32_t {
    clrNormalText = 0,   // "normalText"
    clrComment = 1,      // "Comments"
    clrNumber = 2,       // "Numbers": numbers, string contents, constants' names
    clrOperator = 3,     // "Operators": operators, quotes, braces, label colons
    clrKeyword = 4,      // "Keywords"
    clrIntrinsic = 5,    // "Intrinsics"
    clrPreprocessor = 6, // "Rreprocessor"
    clrAssembly = 7,     // "Assembly"
};
constexpr int kNoColourClass = -1;

// ---- the palette --------------------------------------------------------------------------------
constexpr int kPaletteEntries = 36;
extern uint32_t g_aPaletteColours[kPaletteEntries]; // COLORREF, red in the low byte

// The desktop's colours, which the window layer knows.
enum eSystemColour : int32_t {
    sysWindow = 0,
    sysScrollBar,
    sysHighlight,
    sysHighlightText,
    sysWindowText,
};
class ISystemColours {
  public:
    virtual ~ISystemColours() = default;
    virtual uint32_t GetSystemColour(int nWhich) = 0;
};
// Null restores the fallback (white window, black text, a blue highlight). Answers the one replaced.
ISystemColours* SetSystemColours(ISystemColours* pColours);
uint32_t GetSystemColour(int nWhich);

// Entries 0..7 are the editor colour settings, the others fixed or system colours; 0 outside 0..35.
uint32_t GetPaletteColor(int nIndex);
// Clears all 36 entries, then fills them from GetPaletteColor.
void InitPaletteColors();

// ---- the token tests ----------------------------------------------------------------------------
// "0x"/"0X" and hexadecimal digits, "0b"/"0B" and binary digits, or a digit followed by digits,
// '+', '-', '.', 'e', 'E' (and '_' with "NumericsAllowUnderscoresForReadability").
bool IsNumberToken(std::string_view strText);
bool IsOperatorToken(const std::string& strText); // the 43 operators, letter case ignored
bool IsOperatorText(const char* pszText, size_t nLength);
bool IsKeywordToken(const std::string& strText); // the 103 keywords, exactly

// ---- the names of the last compile ------------------------------------------------------------
class IColourNameLookup {
  public:
    virtual ~IColourNameLookup() = default;
    // The colour class of a name, or kNoColourClass.
    virtual int GetNameColourClass(const std::string& strName) = 0;
};
IColourNameLookup* SetColourNameLookup(IColourNameLookup* pLookup); // null: no names known
int GetNameColourClass(const std::string& strName);

// ---- the scanner --------------------------------------------------------------------------------
// Scans one line of nLength characters from stateStart into spans and stateEnd. With bBracesOnly
// the quick pass for a line nobody sees: the same end state, and no colours.
void ScanSourceLineColours(const char* pszText, int nLength, const LexerState& stateStart,
                           ColourSpanTable& spans, LexerState& stateEnd, bool bBracesOnly);
// Makes the scanner the one source lines use (CSourceTextLine::GetColourSpans).
void RegisterColourScanner();
