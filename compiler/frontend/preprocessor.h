// The preprocessor: the token source the parser reads. It draws tokens from a stack of input
// frames (the source files being read and the macro expansions in progress), carries out the
// directives, drops the tokens of inactive conditional sections, expands macros and keeps the
// predefined symbols. Its #pragma lines write the per-compile fields (compile_fields.h), check
// the target platform and hand "#pragma config" lines to the configuration reader.
#pragma once
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/input_frame.h"
#include "compiler/frontend/token.h"
#include "compiler/frontend/tokenizer.h"
#include "core/syntax_object.h"

#include <cstdint>
#include <string>
#include <vector>

class CSourceFile;
class CPreprocessor;
class CPreprocessorSymbol;
class CFunctionMacroSymbol;

// The open #if sections. The bottom entry is a sentinel that is never popped; the stack counts
// as empty when only the sentinel remains.
class CConditionalStack {
  public:
    // 0: inactive, and no later branch may become active (the enclosing section is inactive or a
    // branch was already taken); 1: active; 2: inactive, a later #elif or #else may become active.
    enum eState : int32_t { stateDone = 0, stateActive = 1, stateWaiting = 2 };

    struct Entry {
        int32_t nState;
        CSourcePosition pos; // of the opening directive's token
        bool bElseAllowed;
    };

    CConditionalStack() { Clear(); }

    // Back to the sentinel alone.
    void Clear();
    bool IsEmpty() const { return entries.size() <= 1; }
    bool IsActive() const { return entries.back().nState == stateActive; }
    int GetTopState() const { return entries.back().nState; }
    bool IsElseAllowed() const { return entries.back().bElseAllowed; }
    const CSourcePosition& GetTopPosition() const { return entries.back().pos; }
    int GetDepth() const { return int(entries.size()) - 1; }

    void Push(bool bValue, const CSourcePosition& position);
    bool Else();
    bool Elif(bool bValue);
    bool Pop();

  private:
    std::vector<Entry> entries;
};

class CFileInputFrame : public CInputFrame {
  public:
    CFileInputFrame(CPreprocessor& owner, CSourceFile* pFileIn, CSourceFile* pIncludingFileIn);
    // Makes the including file the current file again.
    ~CFileInputFrame() override;

    void SetMode(int nMode) override;
    int GetMode() const override;
    void SkipLine() override;
    bool NextToken(CToken& token) override;
    CSourceFile* GetFile() const override { return pFile; }

    CPreprocessor& preprocessor;
    CSourceFile* pFile;
    CSourceFile* pIncludingFile; // the current file when the frame was pushed; may be null
    int32_t nIncludingFileIndex;
    int32_t nFileIndex;
    bool bEnded = false;
};

// A macro use that expands to more tokens than this before the next token of a file, or whose
// expansion opens more macro frames inside each other than this, cannot be compiled (a macro
// whose body names the one before it twice doubles at each level). No real program comes near.
constexpr int kMaxMacroExpansionTokens = 100000;
constexpr int kMaxMacroExpansionDepth = 1000;

class CPreprocessor : public CTokenSource {
  public:
    // Makes itself pCurrentTokenSource.
    CPreprocessor();
    ~CPreprocessor() override;

    // getToken: the next token of an active section for the parser.
    void NextToken() override { getToken(); }
    void getToken();

    // Pops and deletes every frame; the conditional stack back to the sentinel; no current file.
    void Clear();
    // A compile's start: Clear, pragma flags cleared, __Name__ defined, the file registered as
    // the main file (index 0) and its frame pushed. False without a file.
    bool OpenMainFile(CSourceFile* pFile);
    // Opens a system (2) or feature (3) include file through the registry and pushes its frame.
    bool OpenFileOfKind(const std::string& strPath, int nKind);
    void PushFileFrame(CSourceFile* pFile);
    void SetCurrentFile(CSourceFile* pFile);
    CSourceFile* GetCurrentFile() const { return pCurrentFile; }
    // The predefined symbols of the platform, the optimisation level and the feature bits.
    void DefinePredefinedSymbols();

    // The next token of the top frame into the current token: exhausted frames are popped,
    // reference tokens open their argument, blanks and line ends are skipped by the frame's mode.
    void NextRawToken();
    // NextRawToken with "defined" and macro expansion while active.
    void FetchToken();
    // The next token of a directive line: like NextRawToken, but the end of the directive's own
    // frame reads as end of input instead of running on into the frame below.
    void NextPragmaToken();
    // The current token goes back; the next raw read answers it again.
    void PushBackCurrentToken();
    // Skips the rest of the current file's line, unless that line has already ended.
    void SkipRestOfLine();
    // #if and #elif: the value of the line's constant expression; false when it has none.
    bool EvaluateCondition(int32_t& nValue);

    void PushFrame(CInputFrame* pFrame);
    CInputFrame* GetTopFrame() const { return frames.empty() ? nullptr : frames.back(); }
    bool IsFrameOnStack(const CInputFrame* pFrame) const;
    int GetFrameCount() const { return int(frames.size()); }
    // A symbol is being deleted: frames that replay it stop.
    void ForgetSymbol(CPreprocessorSymbol* pSymbol);

    bool IsActive() const { return bActive; }
    bool IsEvaluatingCondition() const { return bInCondition; }
    const CConditionalStack& GetConditionalStack() const { return conditionals; }
    // The pragma flags: tasks defined from here on start automatically; the local-scope flag.
    bool GetAutoStartTasks() const { return bAutoStartTasks; }
    bool GetLocalScope() const { return bLocalScope; }
    bool WasPragmaConfigRead() const { return bPragmaConfigRead; }

    // WarnMacroRedefinition: the overwrite, the earlier definition, and the hint when
    // "AllowMacroRedefinition" is off.
    void WarnMacroRedefinition(const std::string& strName, const CSourcePosition& posOld);

  private:
    friend class CFileInputFrame;
    friend struct CPragmaHandlers; // the handlers of the pragma table, in preprocessor_pragmas.cpp

    static bool IsDirective(int nCode);
    void DoDirective(int nCode);
    // After a directive: macro frames opened on its line are dropped and the rest of the line is
    // skipped.
    void EndDirectiveLine();
    bool ReadDirectiveName(CToken& name, const char* pszMessage);
    bool ReadDefinedTest();
    void DoConditional(int nCode);
    void DoDefine();
    void SkipBlanks();
    bool ParseMacroParameters(CFunctionMacroSymbol* pMacro);
    void CollectDirectiveTokens(CFunctionMacroSymbol* pMacro);
    void DoUndef();
    void DoInclude();
    void DoPragma();
    bool DoPragmaPlatform();
    bool DoPragmaCamera();
    bool DoPragmaDuration(int32_t& nDuration);
    std::string ReadMessageText();
    void PopFrame();
    void DeleteAllFrames();
    // A macro limit was passed: one Fatal message (the limit as its argument), and the parse ends.
    void StopMacroExpansion(const char* pszFormat, int nLimit);

    bool bReturnLineEnds = false; // set only while a condition is evaluated
    CSourceFile* pCurrentFile = nullptr;
    std::vector<CInputFrame*> frames; // owned; the back is the top
    CConditionalStack conditionals;
    bool bActive = true;
    bool bInCondition = false;        // a #if or #elif expression is being read
    bool bConditionLineEnded = false; // the expression's line end was handed out
    bool bAutoStartTasks = false;     // "#pragma autoStartTasks"
    bool bLocalScope = false;         // "#pragma localScope"
    bool bPragmaConfigRead = false;   // a "#pragma config" line was carried out in this getToken
    bool bClearing = false;           // frames are being deleted by Clear: no file changes
    bool bHasPushedBack = false;
    CToken pushedBackToken;
    CInputFrame* pDirectiveFrame = nullptr; // the frame of the directive line being carried out
    int nDirectiveFrameCount = 0;           // frames on the stack when it began
    bool bDirectiveLineEnded = false;       // its line end (or the frame's end) was read
    int nGetTokenDepth = 0;                 // getToken runs inside itself while a condition is read
    int nExpansionTokens = 0;               // tokens of macro frames since the last token of a file
};

// A compile message at the current file's current token; at {0, 59999} without a current file.
void ReportPreprocessorMessage(int nSeverity, const std::string& strText);
// The same with one argument; nothing is recorded without a current file.
void ReportPreprocessorMessageFormatted(int nSeverity, const char* pszFormat, const std::string& strArgument);
// The position ReportPreprocessorMessage reports at.
CSourcePosition GetPreprocessorMessagePosition();

// A macro whose body is the 8 numbers separated by commas (the servo-position rows of
// "#pragma config"); an existing macro of the name is warned about as a redefinition.
CFunctionMacroSymbol* DefineNumberListMacro(const std::string& strName, const CSourcePosition& position,
                                            const uint8_t abyValues[8]);
