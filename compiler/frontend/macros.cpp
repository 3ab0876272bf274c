// Macros: definitions, expansion frames and the display texts (the expansion and the argument
// collection, which read the preprocessor's tokens, are preprocessor_macro_expansion.cpp; a
// macro's listing line is the symbol report's). A use of a function-like macro makes its frame
// first (which opens the expansion and marks the macro in use), then collects each argument into
// its parameter's body; the body's reference tokens open the arguments again when the frame
// replays them. A macro met while it is in use is circular.
#include "compiler/frontend/macros.h"

#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/preprocessor.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/ir/compile_options.h"
#include "core/info_output.h"
#include "core/text_document.h"

#include <algorithm>
#include <bitset>
#include <cstdio>

// ---- symbols -------------------------------------------------------------------------------

namespace {
// The parser's every identifier asks whether it names a macro, and almost none does. A key made
// of a name's length and its first and last characters is marked for every macro ever made; a
// name whose key no macro had is answered without the table. Keys are never unmarked, so a macro
// deleted or a table rebuilt only costs a look-up.
constexpr size_t kMacroNameKeys = 4096;
size_t MacroNameKey(const std::string& strName) {
    const size_t nEnds = (uint8_t(strName.front()) + uint8_t(strName.back()) * 7u) & 0xFFu;
    return ((strName.size() & 0xFu) << 8) | nEnds;
}
std::bitset<kMacroNameKeys> g_macroNameKeys;
} // namespace

CPreprocessorSymbol::CPreprocessorSymbol(const CToken& name, bool bEnter)
    : CSymbol(name.GetText(), bEnter, name.pos, TheCompilation().pProgramNodeBlock, false) {
    if (!GetName().empty())
        g_macroNameKeys.set(MacroNameKey(GetName()));
}

CPreprocessorSymbol::~CPreprocessorSymbol() {
    // A frame still replaying this symbol must not reach it any more.
    if (bInUse && TheCompilation().pPreprocessor)
        TheCompilation().pPreprocessor->ForgetSymbol(this);
}

void CPreprocessorSymbol::Release() {
    EmptyBody();
    TakeSymbolOutOfTable(this);
}

namespace {

// Tokens after which the body text puts no blank, and before which it puts none.
bool NoBlankBefore(int nCode) {
    switch (nCode) {
    case tokRightParen:
    case tokRightBrace:
    case tokRightBracket:
    case tokSemicolon:
    case tokColon:
    case tokComma:
    case tokArrow:
    case tokDot:
        return true;
    default:
        return false;
    }
}

bool NoBlankAfter(int nCode) {
    switch (nCode) {
    case tokIncrement:
    case tokDecrement:
    case tokLeftParen:
    case tokLeftBrace:
    case tokLeftBracket:
    case tokArrow:
    case tokDot:
        return true;
    default:
        return false;
    }
}

} // namespace

std::string CPreprocessorSymbol::GetBodyText() const {
    constexpr int kMaxShown = 30;
    constexpr int kShownWhenLonger = 25;
    int nShown = GetBodyCount();
    bool bCut = false;
    if (nShown > kMaxShown) {
        nShown = kShownWhenLonger;
        bCut = true;
    }
    std::string strText;
    int nPreviousCode = -1;
    for (int i = 0; i < nShown; ++i) {
        const CToken& token = body[size_t(i)];
        if (token.nCode == tokWhitespace || token.nCode == tokNewLine)
            continue;
        std::string strToken;
        if (token.nCode == tokReference)
            strToken = token.pReference ? token.pReference->GetName() : std::string();
        else
            strToken = token.GetText();
        if (nPreviousCode >= 0) {
            bool bBlank = !NoBlankBefore(token.nCode) && !NoBlankAfter(nPreviousCode);
            bool bPreviousIsName = nPreviousCode == tokIdentifier || nPreviousCode == tokReference;
            if (bPreviousIsName && (token.nCode == tokLeftParen || token.nCode == tokLeftBracket))
                bBlank = false;
            if (bBlank)
                strText += ' ';
        }
        strText += strToken;
        nPreviousCode = token.nCode;
    }
    if (bCut)
        strText += " ...";
    return strText;
}

CMacroParameterSymbol::CMacroParameterSymbol(const CToken& name, CFunctionMacroSymbol* pOwnerMacro)
    : CPreprocessorSymbol(name, false), pOwner(pOwnerMacro) {}

CMacroParameterSymbol::~CMacroParameterSymbol() {
    if (pOwner) {
        auto& params = pOwner->parameters;
        params.erase(std::remove(params.begin(), params.end(), this), params.end());
    }
}

void CMacroParameterSymbol::Release() {
    if (!pOwner && bInHash && pTable)
        HashRemoveSymbol(pTable, this);
    CPreprocessorSymbol::Release();
}

CFunctionMacroSymbol::CFunctionMacroSymbol(const CToken& name, bool bEnter)
    : CPreprocessorSymbol(name, bEnter) {}

CFunctionMacroSymbol::~CFunctionMacroSymbol() {
    std::vector<CMacroParameterSymbol*> owned;
    owned.swap(parameters);
    for (CMacroParameterSymbol* pParameter : owned) {
        pParameter->pOwner = nullptr;
        delete pParameter;
    }
}

void CFunctionMacroSymbol::Release() {
    std::vector<CMacroParameterSymbol*> owned;
    owned.swap(parameters);
    for (CMacroParameterSymbol* pParameter : owned) {
        pParameter->pOwner = nullptr;
        pParameter->Release();
        delete pParameter;
    }
    if (bInHash && pTable)
        HashRemoveSymbol(pTable, this);
    CPreprocessorSymbol::Release();
}

std::string CFunctionMacroSymbol::GetDisplayName() const {
    if (parameters.empty())
        return bFunctionLike ? strName + "()" : strName;
    std::string strText = strName + "(" + parameters[0]->GetName();
    for (size_t i = 1; i < parameters.size(); ++i)
        strText += ", " + parameters[i]->GetName();
    return strText + ")";
}

std::string CFunctionMacroSymbol::GetParameterName(int nIndex) const {
    if (nIndex < 0 || nIndex >= int(parameters.size()))
        return std::string();
    return parameters[size_t(nIndex)]->GetName();
}

void CFunctionMacroSymbol::BeginExpansion() {
    CPreprocessorSymbol::BeginExpansion();
    bScopePushed = false;
    if (TheCompilation().pMacroSymbolTable) {
        // The level is only left again when it was really opened (the table refuses past 29).
        int nLevel = TheCompilation().pMacroSymbolTable->GetScopeLevel();
        PushScope(TheCompilation().pMacroSymbolTable, nScopeId);
        bScopePushed = TheCompilation().pMacroSymbolTable->GetScopeLevel() == nLevel + 1;
    }
}

void CFunctionMacroSymbol::EndExpansion() {
    CPreprocessorSymbol::EndExpansion();
    for (size_t i = parameters.size(); i-- > 0;)
        parameters[i]->EmptyBody();
    if (bScopePushed && TheCompilation().pMacroSymbolTable)
        PopScope(TheCompilation().pMacroSymbolTable);
    bScopePushed = false;
}

// ---- the expansion frame -----------------------------------------------------------------------

CMacroInputFrame::CMacroInputFrame(CPreprocessorSymbol* pSymbolIn, const CSourcePosition& position)
    : pSymbol(pSymbolIn), posExpansion(position) {
    pSymbol->BeginExpansion();
}

CMacroInputFrame::~CMacroInputFrame() {
    if (pSymbol)
        pSymbol->EndExpansion();
}

bool CMacroInputFrame::NextToken(CToken& token) {
    if (!pSymbol || nNextToken >= pSymbol->GetBodyCount())
        return false;
    token = pSymbol->GetBodyToken(nNextToken++);
    token.pos = posExpansion;
    return true;
}

// ---- the macro table -----------------------------------------------------------------------------

CPreprocessorSymbol* IsMacroDefined(const std::string& strName) {
    if (strName.empty() || !TheCompilation().pMacroSymbolTable ||
        !g_macroNameKeys.test(MacroNameKey(strName)))
        return nullptr;
    CCurrentTableSwitch useMacros(TheCompilation().pMacroSymbolTable);
    CSymbol* pSymbol = LookupSymbolExact(TheCompilation().pMacroSymbolTable, strName);
    return pSymbol && pSymbol->IsMacro() ? static_cast<CPreprocessorSymbol*>(pSymbol) : nullptr;
}

CPreprocessorSymbol* IsMacroDefined(const CToken& name) {
    return IsMacroDefined(name.GetText());
}

void UndefineMacro(const std::string& strName) {
    while (CPreprocessorSymbol* pSymbol = IsMacroDefined(strName)) {
        pSymbol->Release();
        delete pSymbol;
    }
}

CFunctionMacroSymbol* DefineMacro(const CToken& name) {
    std::string strName = name.GetText();
    if (strName.empty() || !TheCompilation().pMacroSymbolTable)
        return nullptr;
    UndefineMacro(strName);
    CCurrentTableSwitch useMacros(TheCompilation().pMacroSymbolTable);
    return new CFunctionMacroSymbol(name, true);
}

CFunctionMacroSymbol* DefineMacro(const std::string& strName, const char* pszValue) {
    CToken name;
    name.nCode = tokIdentifier;
    name.SetText(strName);
    name.pos = CSourcePosition(-1, 0);
    CFunctionMacroSymbol* pMacro = DefineMacro(name);
    if (pMacro && pszValue) {
        CToken value;
        value.nCode = tokString;
        value.SetText(pszValue);
        value.pos = name.pos;
        pMacro->AppendBodyToken(value);
    }
    return pMacro;
}

CMacroParameterSymbol* AddMacroParameter(CFunctionMacroSymbol* pMacro, const CToken& name) {
    if (!pMacro || !TheCompilation().pMacroSymbolTable)
        return nullptr;
    CCurrentTableSwitch useMacros(TheCompilation().pMacroSymbolTable);
    auto* pParameter = new CMacroParameterSymbol(name, pMacro);
    pMacro->parameters.push_back(pParameter);
    return pParameter;
}

CMacroParameterSymbol* FindMacroParameter(CFunctionMacroSymbol* pMacro, const std::string& strName) {
    if (!pMacro)
        return nullptr;
    for (size_t i = pMacro->parameters.size(); i-- > 0;) {
        if (pMacro->parameters[i]->GetName() == strName)
            return pMacro->parameters[i];
    }
    return nullptr;
}

CPreprocessorSymbol* LookupConditionMacro(const CToken& name) {
    CPreprocessorSymbol* pSymbol = IsMacroDefined(name);
    if (!pSymbol) {
        ReportAt(name.pos, sevError, "Undefined preprocessor variable '%s'.", name.GetText().c_str());
        return nullptr;
    }
    pSymbol->AddReference(name.pos);
    return pSymbol;
}

bool GetConditionMacroValue(const CPreprocessorSymbol* pSymbol, int32_t& nValue) {
    nValue = 0;
    if (!pSymbol || pSymbol->GetBodyCount() == 0)
        return true;
    const CToken& first = pSymbol->GetBodyToken(0);
    if (first.nCode != tokNumeric || first.bIsFloat)
        return false;
    nValue = first.nValue;
    return true;
}
