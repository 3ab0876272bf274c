// Macros: the preprocessor's symbols. Object-like and function-like #defines, the predefined
// symbols and the rows of "#pragma config" all are CFunctionMacroSymbol; while a function-like
// macro is expanded its parameters (CMacroParameterSymbol, in no table) hold the arguments. A
// definition's body is a list of token copies in which every use of a parameter is a reference
// token (code 111). Expanding pushes a CMacroInputFrame that replays the body at the position of
// the macro's name; the tokens it hands out are examined again by the preprocessor, so macros in
// a body, and the arguments behind its references, are expanded in turn.
#pragma once
#include "compiler/frontend/input_frame.h"
#include "compiler/frontend/symbols.h"
#include "compiler/frontend/token.h"

#include <cstdint>
#include <string>
#include <vector>

class CPreprocessor;

class CFunctionMacroSymbol;

class CPreprocessorSymbol : public CSymbol {
  public:
    // Made in the current table (the macro table) with the name token's text and position;
    // bEnter also enters it at the table's current level (and so in its hash chain).
    CPreprocessorSymbol(const CToken& name, bool bEnter);
    ~CPreprocessorSymbol() override;

    bool IsMacro() const override { return true; }
    // A parameter that belongs to a macro is never entered in a level, so the relink leaves it out.
    bool SkipsRelink() const override { return HasOwner(); }
    // The name text of a macro is its display name.
    void FormatQualifiedName(std::string& strText) const override { strText = GetDisplayName(); }

    // The macro table listing: the display name padded to 28 characters, then the body text.
    // Parameters and superseded symbols are not listed; symbols of system include files (and
    // predefined ones) only when "ViewIncludeSymbols" is above 1.

    virtual std::string GetDisplayName() const { return strName; }
    // Empties the body and takes the symbol out of its table (it is not deleted).
    virtual void Release();
    // The body as text: at most 30 tokens (the first 25 and " ..." beyond that).
    std::string GetBodyText() const;
    virtual bool HasOwner() const = 0;
    virtual bool HasNoOwner() const = 0;
    virtual int GetParameterCount() const = 0;
    virtual std::string GetParameterName(int nIndex) const = 0;
    void EmptyBody() { body.clear(); }
    // The object-like expansion: a frame for the body, or "Circular Definition of '%s'".
    virtual void Expand(CPreprocessor& preprocessor);
    virtual void BeginExpansion() { bInUse = true; }
    virtual void EndExpansion() { bInUse = false; }

    void AppendBodyToken(const CToken& token) { body.push_back(token); }
    void CopyBodyToken(int nIndex, CToken& token) const { token = body[size_t(nIndex)]; }
    int GetBodyCount() const { return int(body.size()); }
    const CToken& GetBodyToken(int nIndex) const { return body[size_t(nIndex)]; }
    bool IsInUse() const { return bInUse; }

    std::vector<CToken> body; // blanks and line ends are never stored
    bool bInUse = false;      // an expansion of this symbol is being read
};

class CMacroParameterSymbol : public CPreprocessorSymbol {
  public:
    CMacroParameterSymbol(const CToken& name, CFunctionMacroSymbol* pOwnerMacro);
    // Leaves its owner's parameter list.
    ~CMacroParameterSymbol() override;

    void Release() override;
    bool HasOwner() const override { return pOwner != nullptr; }
    bool HasNoOwner() const override { return pOwner == nullptr; }
    int GetParameterCount() const override { return 0; }
    std::string GetParameterName(int) const override { return std::string(); }

    CFunctionMacroSymbol* pOwner; // the macro it belongs to
};

class CFunctionMacroSymbol : public CPreprocessorSymbol {
  public:
    CFunctionMacroSymbol(const CToken& name, bool bEnter);
    // Deletes its parameters.
    ~CFunctionMacroSymbol() override;

    std::string GetDisplayName() const override;
    void Release() override;
    bool HasOwner() const override { return false; }
    bool HasNoOwner() const override { return false; }
    int GetParameterCount() const override { return int(parameters.size()); }
    std::string GetParameterName(int nIndex) const override;
    // ExpandMacro: collects the arguments of a function-like use, then pushes the frame.
    void Expand(CPreprocessor& preprocessor) override;
    void BeginExpansion() override;
    void EndExpansion() override;

    // An object-like macro with nothing in its body (counts as 0 in a condition).
    bool IsEmptyObjectLike() const { return !bFunctionLike && parameters.empty() && body.empty(); }
    // The argument of parameter i, up to the terminator (',' for all but the last, ')').
    bool CollectMacroArguments(CPreprocessor& preprocessor, int nIndex, int nTerminator);

    int32_t nScopeId = -1;                          // the macro-table scope level opened by the expansion
    bool bFunctionLike = false;                     // a '(' followed the name directly in the #define
    std::vector<CMacroParameterSymbol*> parameters; // owned, in declaration order

  private:
    bool bScopePushed = false;
};

// Replays the body of a macro or a macro parameter, each token at the expansion position.
class CMacroInputFrame : public CInputFrame {
  public:
    // Opens the symbol's expansion (BeginExpansion); the destructor ends it.
    CMacroInputFrame(CPreprocessorSymbol* pSymbolIn, const CSourcePosition& position);
    ~CMacroInputFrame() override;
    CMacroInputFrame(const CMacroInputFrame&) = delete;
    CMacroInputFrame& operator=(const CMacroInputFrame&) = delete;

    bool NextToken(CToken& token) override;
    CPreprocessorSymbol* GetSymbol() const override { return pSymbol; }
    // The symbol is being deleted while this frame replays it: nothing more is handed out.
    void ForgetSymbol() override { pSymbol = nullptr; }

    CPreprocessorSymbol* pSymbol;
    CSourcePosition posExpansion;
    int nNextToken = 0;
};

// ---- the macro table ---------------------------------------------------------------------------
// The macro of that exact name, or null (an empty name: null).
CPreprocessorSymbol* IsMacroDefined(const std::string& strName);
CPreprocessorSymbol* IsMacroDefined(const CToken& name);
// Removes every macro of the name, then makes a new one entered in the macro table; null for an
// empty name.
CFunctionMacroSymbol* DefineMacro(const CToken& name);
// A macro without source position; with a value its body is one string token of that text.
CFunctionMacroSymbol* DefineMacro(const std::string& strName, const char* pszValue);
// Releases and deletes every macro of the name.
void UndefineMacro(const std::string& strName);
CMacroParameterSymbol* AddMacroParameter(CFunctionMacroSymbol* pMacro, const CToken& name);
// Compares from the last parameter to the first.
CMacroParameterSymbol* FindMacroParameter(CFunctionMacroSymbol* pMacro, const std::string& strName);

// An identifier of a condition that is no macro: reports "Undefined preprocessor variable '%s'."
// at the token and answers null; the name stays undefined, so a later #ifdef of it is false. A
// macro of that name is answered with a reference added. The expression parser's macro operand
// calls it; null counts as 0.
CPreprocessorSymbol* LookupConditionMacro(const CToken& name);
// The value of a macro in a condition: its first body token's integer value; an empty body 0.
// False for a float or text body token (not a constant).
bool GetConditionMacroValue(const CPreprocessorSymbol* pSymbol, int32_t& nValue);
