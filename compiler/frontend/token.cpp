/*
 * Copies, resets and fills the tokens that the readers reuse from scan to scan. Each text setter
 * raises the flag that tells an empty text from none; clearing leaves that flag alone and freeing
 * lowers it. The number and reference setters overwrite one another's fields, so the last one
 * called decides what the token holds.
 */
#include "compiler/frontend/token.h"

#include <climits>

CToken::CToken(const CToken& other)
    : nCode(other.nCode), pos(other.pos), fValue(other.fValue), nValue(other.nValue),
      bIsFloat(other.bIsFloat), pReference(other.pReference), strText(other.strText),
      bHasText(other.bHasText) {}

CToken& CToken::operator=(const CToken& other) {
    if (this == &other)
        return *this;
    CopyPlainFields(other);
    if (!other.strText.empty()) {
        strText.assign(other.strText);
        bHasText = true;
    } else {
        // An empty source text empties ours but keeps it, so the copy reads "" and not "Bad String".
        strText.clear();
        bHasText = bHasText || other.bHasText;
    }
    return *this;
}

void CToken::Reset(const CSourcePosition& position) {
    FreeText();
    nCode = tokUndefined;
    pos = position;
    fValue = 0.0f;
    nValue = -1;
    bIsFloat = false;
}

void CToken::SetText(const std::string& strNewText) {
    strText = strNewText;
    bHasText = true;
}

void CToken::SetText(const char* pszChars, size_t nLength) {
    strText.assign(pszChars, nLength);
    bHasText = true;
}

void CToken::AppendChar(char c) {
    strText.push_back(c);
    bHasText = true;
}

void CToken::AppendChars(const char* pszChars, size_t nCount) {
    strText.append(pszChars, nCount);
    bHasText = true;
}

void CToken::ClearText() {
    strText.clear();
}

void CToken::FreeText() {
    strText.clear();
    bHasText = false;
}

void CToken::SetInt(int64_t nNewValue) {
    bIsFloat = false;
    fValue = 0.0f;
    pReference = nullptr;
    // 4294967294 keeps its low 32 bits and reads as -2, while 4294967295 takes this branch and
    // becomes 2147483647.
    if (nNewValue >= int64_t(UINT32_MAX))
        nValue = INT32_MAX;
    else if (nNewValue < int64_t(INT32_MIN))
        nValue = INT32_MIN;
    else
        nValue = int32_t(uint32_t(uint64_t(nNewValue)));
}

void CToken::SetFloat(int64_t nNumerator, int64_t nDenominator) {
    // Divides in double and narrows once at the end; the scanner passes 3.14 as 314 and 100. A
    // zero denominator gives 0 instead of dividing.
    fValue = nDenominator != 0 ? float(double(nNumerator) / double(nDenominator)) : 0.0f;
    bIsFloat = true;
    nValue = 0;
    pReference = nullptr;
}

void CToken::SetReference(CPreprocessorSymbol* pSymbol) {
    fValue = 0.0f;
    nValue = 0;
    bIsFloat = false;
    pReference = pSymbol;
}
