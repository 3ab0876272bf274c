// The base of the preprocessor's input frames, below the macros, whose expansion frame is one.
#pragma once
#include "compiler/frontend/token.h"

#include <cstdint>

class CPreprocessorSymbol;
class CSourceFile;
class CSourceReader;

// One source of raw tokens on the preprocessor's stack.
class CInputFrame {
  public:
    CInputFrame() = default;
    virtual ~CInputFrame() = default;
    CInputFrame(const CInputFrame&) = delete;
    CInputFrame& operator=(const CInputFrame&) = delete;

    // The whitespace mode: 0 skip blanks and line ends, 1 skip blanks only, 2 return everything.
    virtual void SetMode(int nMode) { nWhitespaceMode = nMode; }
    virtual int GetMode() const { return nWhitespaceMode; }
    virtual void SkipLine() {}
    // The next token into token; false when the frame has none left.
    virtual bool NextToken(CToken& token) = 0;
    // The file a file frame reads; null for a macro frame.
    virtual CSourceFile* GetFile() const { return nullptr; }
    // The symbol a macro frame replays; null for a file frame.
    virtual CPreprocessorSymbol* GetSymbol() const { return nullptr; }
    virtual void ForgetSymbol() {}

    // A file frame's reader, null for a macro frame: the preprocessor reads the mode of a file
    // frame, the one it reads most, without a virtual call.
    CSourceReader* pFileReader = nullptr;
    bool bDeviceDriver = false; // set by "#pragma deviceDriver()", read nowhere else
    bool bSavedAutoStart = false;
    bool bSavedLocalScope = false;
    int32_t nWhitespaceMode = 0;
};
