// Symbol tables: filing, hashing, scopes, lookups and the resets between compiles. Two indexes
// keep the alphabetical list cheap: the first-letter entries, at which scans by name start and
// beyond whose letter's run they never go, and an ordered map of the distinct names with their
// runs of equal names, in which an insertion finds its place without walking the list (a program
// declares the same local name in block after block).
#include "compiler/frontend/symbol_table.h"

#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/symbol_base.h"
#include "compiler/frontend/tokenizer.h"
#include "compiler/ir/compile_options.h"
#include "platform/named_lock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

namespace {

// The mutex is built on first use, so it doesn't depend on the initialization order of other
// globals. It is held while names are scanned, a symbol is unlinked or the list is sorted again.
// The helpers called under it in this file don't take it themselves; keep it that way when adding
// calls to them.
platform::CNamedMutex& TableScanLock() {
    static platform::CNamedMutex mutex("TableScan");
    return mutex;
}

// Folds only the 26 ASCII capitals, whatever the locale: 'Q' (81) becomes 'q' (113), while digits,
// '_' and bytes above 127 pass through. The index keys, the letter entries and the comparisons all
// fold through here and therefore agree on which names are equal.
unsigned char LowerSymbolByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}
unsigned char UpperByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c;
}

bool SortNoCase() {
    return CompileOptions().SortSymbolsNoCase != 0;
}

// The byte by which the first-letter index files a name.
unsigned char LetterOf(const std::string& strName) {
    unsigned char c = strName.empty() ? 0 : (unsigned char)strName[0];
    return SortNoCase() ? LowerSymbolByte(c) : c;
}

// Gives -1, 0 or 1 by the folded bytes; when one name is a prefix of the other, the shorter sorts
// first. Bytes from nLimit on are ignored: with a limit of 200, two names that share their first
// 200 bytes compare equal even if one has 210.
int CompareNoCase(const std::string& a, const std::string& b, size_t nLimit = std::string::npos) {
    const size_t n = std::min({a.size(), b.size(), nLimit});
    // Names filed together share long stems: the equal bytes are passed eight at a time, and
    // only where the bytes differ are they folded.
    size_t i = 0;
    // The words are tested only for equality, so the machine's byte order has no influence. On a
    // difference i stays at the start of that word and the byte loop finds the deciding position;
    // it also handles a tail shorter than eight bytes.
    for (uint64_t wa = 0, wb = 0; i + sizeof wa <= n; i += sizeof wa) {
        std::memcpy(&wa, a.data() + i, sizeof wa);
        std::memcpy(&wb, b.data() + i, sizeof wb);
        if (wa != wb)
            break;
    }
    for (; i < n; ++i) {
        if (a[i] == b[i])
            continue;
        const int ca = LowerSymbolByte((unsigned char)a[i]);
        const int cb = LowerSymbolByte((unsigned char)b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    const size_t na = std::min(a.size(), nLimit);
    const size_t nb = std::min(b.size(), nLimit);
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

// This order has to match the order of the index keys made by AlphaKey, because a run found in the
// index is taken as a position in the list.
int CompareForSort(const std::string& a, const std::string& b) {
    if (SortNoCase())
        return CompareNoCase(a, b);
    const int n = a.compare(b); // byte order of unsigned chars
    return n < 0 ? -1 : (n > 0 ? 1 : 0);
}

bool NamesEqualForScan(const std::string& a, const std::string& b) {
    return SortNoCase() ? CompareNoCase(a, b) == 0 : a == b;
}

void ReportFatalAtCurrentToken(const char* pszText) {
    // The text goes through "%s" so that a percent sign in it is not read as a format directive.
    ReportAtCurrentToken(sevFatal, "%s", pszText);
}

// The value is stored as nAlphaIndexOrder and compared with it later; -1 there stands for an index
// not built and equals neither answer.
int CurrentSortOrder() {
    return SortNoCase() ? 1 : 0;
}

// The index's key of a name for the table's index order (see CAlphaIndex). The text lives until
// the next call.
std::string_view AlphaKey(const CSymbolTable* pTable, const std::string& strName) {
    if (pTable->nAlphaIndexOrder != 1)
        return strName;
    // Reusing one buffer per thread spares an allocation for each lookup. Whoever keeps a key must
    // copy it, as the insertions into the index do with std::string(key); the unfolded key is a
    // view of strName itself and lives only as long as that text.
    thread_local std::string strKey;
    strKey.assign(strName);
    for (char& c : strKey)
        c = static_cast<char>(LowerSymbolByte(static_cast<unsigned char>(c)));
    return strKey;
}

void ForgetAlphaIndex(CSymbolTable* pTable) {
    // The remembered iterator points into the map, so its flag has to fall together with the map's
    // contents. The order -1 makes the next EnsureAlphaIndex check the list again instead of
    // returning the stored answer.
    pTable->bLastInsertedRunValid = false;
    pTable->alphaIndex.clear();
    pTable->nAlphaIndexOrder = -1;
    pTable->bAlphaIndexValid = false;
}

// Whether the alphabetical list is sorted for the current order and every first-letter entry
// names the first symbol of its letter (null for a letter without symbols).
bool AlphabeticalListIsInOrder(const CSymbolTable* pTable) {
    bool abSeen[256] = {};
    const CSymbol* pPrev = nullptr;
    for (const CSymbol* pSymbol = pTable->pFirstSymbol; pSymbol;
         pPrev = pSymbol, pSymbol = pSymbol->pAlphaNext) {
        if (pPrev && CompareForSort(pPrev->strName, pSymbol->strName) > 0)
            return false;
        const unsigned char c = LetterOf(pSymbol->strName);
        if (!abSeen[c]) {
            if (pTable->pFirstByLetter[c] != pSymbol)
                return false;
            abSeen[c] = true;
        }
    }
    // An entry for a letter that no symbol has would send a scan to the wrong place. This happens
    // after a change of the sort setting: the entry for 'A' filled in byte order has no business
    // in a list whose names are all filed under 'a'.
    for (int c = 0; c < 256; ++c)
        if (!abSeen[c] && pTable->pFirstByLetter[c])
            return false;
    return true;
}

// Builds the index for the current sort order when it was made for another one (or not yet);
// answers whether it serves. Inserting into a sorted list and unlinking from it keep it sorted,
// so only a change of the setting calls for a new check.
bool EnsureAlphaIndex(CSymbolTable* pTable) {
    const int nOrder = CurrentSortOrder();
    // A negative answer is remembered as well: a list found out of order is not checked again on
    // each insertion, but only after ForgetAlphaIndex or another change of the setting.
    if (pTable->nAlphaIndexOrder == nOrder)
        return pTable->bAlphaIndexValid;
    pTable->bLastInsertedRunValid = false;
    pTable->alphaIndex.clear();
    pTable->nAlphaIndexOrder = nOrder;
    pTable->bAlphaIndexValid = AlphabeticalListIsInOrder(pTable);
    if (!pTable->bAlphaIndexValid)
        return false;
    CAlphaIndex& index = pTable->alphaIndex;
    for (CSymbol* pSymbol = pTable->pFirstSymbol; pSymbol; pSymbol = pSymbol->pAlphaNext) {
        const std::string_view key = AlphaKey(pTable, pSymbol->strName);
        if (!index.empty()) {
            auto itLast = std::prev(index.end());
            // Keys arrive in ascending order, so comparing with the last run is enough. For the
            // list "a", "b", "b" the third symbol only moves the end of run "b", leaving two runs
            // for three symbols.
            if (!(itLast->first < key)) {
                itLast->second.pLast = pSymbol; // sorted: not less means equal
                continue;
            }
        }
        index.emplace_hint(index.end(), std::string(key), CAlphaRun{pSymbol, pSymbol});
    }
    return true;
}

// A list left out of order by a change of "SortSymbolsNoCase" (the kept symbols of the system
// include files were sorted the other way) is sorted again; equal names keep their order.
void ResortAlphabeticalList(CSymbolTable* pTable) {
    platform::CNamedLockGuard lock(TableScanLock());
    std::vector<CSymbol*> symbols;
    for (CSymbol* pSymbol = pTable->pFirstSymbol; pSymbol; pSymbol = pSymbol->pAlphaNext)
        symbols.push_back(pSymbol);
    // The sort has to be stable because equal names stand in the order they were filed, and
    // FindSymbolByName hands them out in that order.
    std::stable_sort(symbols.begin(), symbols.end(), [](const CSymbol* a, const CSymbol* b) {
        return CompareForSort(a->strName, b->strName) < 0;
    });
    std::memset(pTable->pFirstByLetter, 0, sizeof pTable->pFirstByLetter);
    pTable->pFirstSymbol = nullptr;
    // A walk in progress would go on from a symbol whose neighbours have changed; with the cursor
    // cleared, the next GetNextSymbol returns null and the walk ends.
    pTable->pIterCursor = nullptr;
    CSymbol* pPrev = nullptr;
    for (CSymbol* pSymbol : symbols) {
        pSymbol->pAlphaPrev = pPrev;
        pSymbol->pAlphaNext = nullptr;
        if (pPrev)
            pPrev->pAlphaNext = pSymbol;
        else
            pTable->pFirstSymbol = pSymbol;
        const unsigned char c = LetterOf(pSymbol->strName);
        if (!pTable->pFirstByLetter[c])
            pTable->pFirstByLetter[c] = pSymbol;
        pPrev = pSymbol;
    }
    pTable->pLastSymbol = pPrev;
    // Without forgetting first, EnsureAlphaIndex would return the failure it stored for the
    // unsorted list and the index would stay unused.
    ForgetAlphaIndex(pTable);
    EnsureAlphaIndex(pTable);
}

} // namespace

// ---- the table object -----------------------------------------------------------------------

// The operand name map may still name symbols of an earlier table.
CSymbolTable::CSymbolTable() {
    ClearOperandNameMap();
}

// The table owns the symbols filed in it: the full reset deletes each one still in the
// alphabetical list. The current-table pointer is cleared afterwards so that it doesn't outlive
// the object.
CSymbolTable::~CSymbolTable() {
    ResetSymbolTable(this, eCompileReset::NewCompile);
    if (TheCompilation().pCurrentSymbolTable == this)
        TheCompilation().pCurrentSymbolTable = nullptr;
}

// A plain table offers nothing to the library; the global table's version does the work.
bool CSymbolTable::AddToFunctionLibrary(bool) {
    return false;
}

bool CGlobalSymbolTable::AddToFunctionLibrary(bool bMainFileOnly) {
    bool bAdded = false;
    // Procedures first, then every other symbol.
    for (int nPass = 0; nPass < 2; ++nPass) {
        for (CSymbol* pSymbol = GetFirstSymbol(); pSymbol; pSymbol = GetNextSymbol()) {
            // In pass 0 the right side is true, so whatever is not a procedure is skipped; in pass
            // 1 it is false and the procedures are skipped. Each symbol therefore gets its turn in
            // exactly one pass.
            if (pSymbol->IsProcedure() != (nPass == 0))
                continue;
            if (bMainFileOnly && pSymbol->posDeclared.nFileIndex != 0)
                continue;
            // The compound assignment evaluates the call even when bAdded is already true;
            // rewriting it with || would stop after the first symbol added.
            bAdded |= pSymbol->AddToFunctionLibrary();
        }
    }
    return bAdded;
}

bool CSymbolTable::VerifyLinks() {
    for (CSymbol* pSymbol = GetFirstSymbol(); pSymbol; pSymbol = GetNextSymbol()) {
        if (!pSymbol->CheckLinks()) {
            // The walk is given up in the middle, so the shared cursor is cleared rather than left
            // pointing into a list whose links failed their check.
            pIterCursor = nullptr;
            return false;
        }
    }
    return true;
}

// Levels 0 and 1 may hold symbols; a symbol left in level 2 or deeper means that a block's scope
// was not emptied, even if the level counter is back at 0.
bool CSymbolTable::IsAtOutermostLevel() const {
    if (nScopeLevel != 0)
        return false;
    for (int i = 2; i < kScopeLevels; ++i)
        if (pLevelFirst[i] || pLevelLast[i])
            return false;
    return true;
}

// Starts a walk over the alphabetical list. The cursor already stands on the following symbol, so
// the caller may delete the one it was given. There is one cursor per table: a second walk started
// inside the first takes it over, and the outer loop then ends early or skips symbols.
CSymbol* CSymbolTable::GetFirstSymbol() {
    pIterCursor = pFirstSymbol ? pFirstSymbol->pAlphaNext : nullptr;
    return pFirstSymbol;
}

CSymbol* CSymbolTable::GetNextSymbol() {
    CSymbol* pSymbol = pIterCursor;
    if (pSymbol)
        pIterCursor = pSymbol->pAlphaNext;
    return pSymbol;
}

// Only the level list is changed here, so the caller has to file the symbol by name and in the
// hash itself. Being marked as assigned, the symbol doesn't count as one that never got a value.
void CSymbolTable::AddImplicitSymbol(CSymbol* pSymbol) {
    MoveSymbolToCurrentLevel(this, pSymbol);
    pSymbol->bImplicit = 1;
    pSymbol->bAssigned = 1;
}

// Entry i counts the lookups that passed i symbols before the hit, hence the weight i + 1. Three
// hits at once and one on the second symbol give (3*1 + 1*2) / 4 = 1.25. Entry 20, which collects
// the longer searches, is left out, and a table without hits gives 0.
float CSymbolTable::GetAverageProbeCount() const {
    double dWeighted = 0, dCount = 0;
    for (int i = 0; i < 20; ++i) {
        dWeighted += double(i + 1) * nProbeHistogram[i];
        dCount += nProbeHistogram[i];
    }
    return dCount > 0 ? float(dWeighted / dCount) : 0.0f;
}

bool CSymbolTable::IsGlobalTable() const {
    return this == TheCompilation().pGlobalSymbolTable;
}

// ---- maintenance ------------------------------------------------------------------------------

uint32_t HashSymbolName(const std::string& strName) {
    uint32_t h = 0;
    for (char ch : strName) {
        // The cast through signed char makes bytes above 127 extend with ones on every platform,
        // whether plain char is signed there or not, so a name gets the same bucket everywhere.
        const uint32_t c = uint32_t(int32_t((signed char)ch));
        // The two shifts together rotate h left by 7 bits. For "ab" the first byte gives 97; the
        // second gives (98 ^ 97) + 97 * 128 = 3 + 12416 = 12419, which is then reduced to a bucket
        // number.
        h = (c ^ h) + (h << 7) + (h >> 25);
    }
    return h % kSymbolHashBuckets;
}

// Links the symbol into the alphabetical list and keeps index, letter entry and both list ends in
// step. A symbol that already belongs to a table is left alone, so one that moves or changes its
// name must be unlinked first. Hash and scope level are not touched; EnterSymbol sees to those.
void InsertSymbolAlphabetical(CSymbolTable* pTable, CSymbol* pSymbol) {
    if (!pTable || !pSymbol || pSymbol->pTable)
        return;
    if (pSymbol->strName == "TOpCodeSourceTypes" && pSymbol->IsEnumTypedef())
        TheCompilation().pSourceTypesEnum = pSymbol;
    const unsigned char c = LetterOf(pSymbol->strName);
    // The new symbol goes before the first one that compares greater; equal names keep their
    // order, the new one after them.
    CSymbol* pScan = nullptr;
    CSymbol* pPrev = nullptr;
    if (EnsureAlphaIndex(pTable)) {
        CAlphaIndex& index = pTable->alphaIndex;
        const std::string_view key = AlphaKey(pTable, pSymbol->strName);
        // Declaring the same name repeatedly hits the run used last and skips the search. The
        // iterator survives other insertions and erasures in an ordered map;
        // UnlinkSymbolAlphabetical drops it when its own run is erased.
        auto itRun = pTable->bLastInsertedRunValid && pTable->itLastInsertedRun->first == key
                         ? pTable->itLastInsertedRun
                         : index.lower_bound(key);
        if (itRun != index.end() && itRun->first == key) {
            pPrev = itRun->second.pLast;
            pScan = pPrev->pAlphaNext;
            itRun->second.pLast = pSymbol;
        } else {
            // lower_bound gives the first run with a greater key, and its first symbol becomes the
            // successor. With "a" and "c" filed, "b" finds run "c" and goes between the two; a
            // name greater than all has no such run and goes behind pLastSymbol.
            pScan = itRun != index.end() ? itRun->second.pFirst : nullptr;
            pPrev = pScan ? pScan->pAlphaPrev : pTable->pLastSymbol;
            itRun = index.emplace_hint(itRun, std::string(key), CAlphaRun{pSymbol, pSymbol});
        }
        pTable->itLastInsertedRun = itRun;
        pTable->bLastInsertedRunValid = true;
    } else {
        // Out of order: walk from the nearest filled letter at or below the name's first byte.
        bool bStarted = false;
        for (int nLetter = c; nLetter >= 0; --nLetter) {
            if (pTable->pFirstByLetter[nLetter]) {
                pScan = pTable->pFirstByLetter[nLetter];
                pPrev = pScan->pAlphaPrev;
                bStarted = true;
                break;
            }
        }
        if (!bStarted)
            pScan = pTable->pFirstSymbol;
        // The test is >= so that the walk also passes equal names and the new symbol lands behind
        // them, as it does with the index.
        while (pScan && CompareForSort(pSymbol->strName, pScan->strName) >= 0) {
            pPrev = pScan;
            pScan = pScan->pAlphaNext;
        }
    }
    if (!pTable->pFirstByLetter[c])
        pTable->pFirstByLetter[c] = pSymbol;
    // The symbol takes over the letter entry only if it goes directly before the old first one:
    // with "bar" and "box" filed, "bad" becomes the entry for 'b', while "baz" leaves "bar" there.
    if (pScan && pTable->pFirstByLetter[c] == pScan)
        pTable->pFirstByLetter[c] = pSymbol;
    pSymbol->pAlphaPrev = pPrev;
    pSymbol->pAlphaNext = pScan;
    if (pPrev)
        pPrev->pAlphaNext = pSymbol;
    else
        pTable->pFirstSymbol = pSymbol;
    if (pScan)
        pScan->pAlphaPrev = pSymbol;
    else
        pTable->pLastSymbol = pSymbol;
    pSymbol->pTable = pTable;
}

// Takes the symbol out of the alphabetical list, the index and the letter entries without deleting
// it. It must run while strName is still the filed name, since the run and the letter entry are
// found by it. A symbol of another table is ignored.
void UnlinkSymbolAlphabetical(CSymbolTable* pTable, CSymbol* pSymbol) {
    if (!pTable || !pSymbol || pSymbol->pTable != pTable)
        return;
    platform::CNamedLockGuard lock(TableScanLock());
    if (pTable->nAlphaIndexOrder != CurrentSortOrder()) {
        ForgetAlphaIndex(pTable); // the first-letter entries are kept for the other order now
    } else if (pTable->bAlphaIndexValid) {
        auto itRun = pTable->alphaIndex.find(AlphaKey(pTable, pSymbol->strName));
        // A name that is filed but missing from the index shows that the two have drifted apart;
        // the index is dropped and built again from the list when next needed.
        if (itRun == pTable->alphaIndex.end()) {
            ForgetAlphaIndex(pTable);
        } else if (itRun->second.pFirst == pSymbol && itRun->second.pLast == pSymbol) {
            if (pTable->bLastInsertedRunValid && pTable->itLastInsertedRun == itRun)
                pTable->bLastInsertedRunValid = false;
            pTable->alphaIndex.erase(itRun);
        } else if (itRun->second.pFirst == pSymbol) {
            // The run has more than one symbol in this branch, so the neighbour carries an equal
            // name and can take over as its end. The links must still be intact here; they are
            // cleared at the bottom.
            itRun->second.pFirst = pSymbol->pAlphaNext;
        } else if (itRun->second.pLast == pSymbol) {
            itRun->second.pLast = pSymbol->pAlphaPrev;
        }
    }
    // Moving the cursor on keeps a walk alive when its next symbol is removed, not just the one
    // last returned.
    if (pTable->pIterCursor == pSymbol)
        pTable->pIterCursor = pSymbol->pAlphaNext;
    CSymbol* pNext = pSymbol->pAlphaNext;
    if (pSymbol->pAlphaPrev)
        pSymbol->pAlphaPrev->pAlphaNext = pNext;
    else
        pTable->pFirstSymbol = pNext;
    if (pNext)
        pNext->pAlphaPrev = pSymbol->pAlphaPrev;
    else
        pTable->pLastSymbol = pSymbol->pAlphaPrev;
    const unsigned char c = LetterOf(pSymbol->strName);
    // The next symbol inherits the entry only when its name files under the same letter; otherwise
    // the letter has no symbols left and its entry becomes null.
    if (pTable->pFirstByLetter[c] == pSymbol)
        pTable->pFirstByLetter[c] = (pNext && LetterOf(pNext->strName) == c) ? pNext : nullptr;
    // An entry made under the other sort order (the setting changed since) must not keep a
    // symbol that is going away.
    if (!pSymbol->strName.empty()) {
        const unsigned char cByte = (unsigned char)pSymbol->strName[0];
        for (unsigned char cEntry : {cByte, LowerSymbolByte(cByte)})
            if (pTable->pFirstByLetter[cEntry] == pSymbol)
                pTable->pFirstByLetter[cEntry] = nullptr;
    }
    pSymbol->pAlphaNext = nullptr;
    pSymbol->pAlphaPrev = nullptr;
    pSymbol->pTable = nullptr;
}

// New symbols go to the front of their bucket, which is what makes an inner declaration hide an
// outer one of the same name: LookupSymbol meets the later one first, and when PopScope removes it
// the outer one is found again.
void HashInsertSymbol(CSymbolTable* pTable, CSymbol* pSymbol) {
    if (!pTable || !pSymbol || pSymbol->bInHash)
        return;
    const uint32_t nBucket = HashSymbolName(pSymbol->strName);
    // The bucket is stored so that HashRemoveSymbol finds the chain without hashing the name
    // again.
    pSymbol->nHashValue = int32_t(nBucket);
    pSymbol->pHashNext = pTable->pHashBuckets[nBucket];
    pTable->pHashBuckets[nBucket] = pSymbol;
    pSymbol->bInHash = 1;
    pSymbol->pScopeTable = pTable;
}

void HashRemoveSymbol(CSymbolTable* pTable, CSymbol* pSymbol) {
    if (!pTable || !pSymbol)
        return;
    if (pSymbol->bInHash && pSymbol->nHashValue >= 0 && pSymbol->nHashValue < kSymbolHashBuckets) {
        // Walking over the links rather than the symbols lets the bucket head and a link in
        // mid-chain be rewritten by the same assignment.
        CSymbol** ppLink = &pTable->pHashBuckets[pSymbol->nHashValue];
        while (*ppLink && *ppLink != pSymbol)
            ppLink = &(*ppLink)->pHashNext;
        if (*ppLink)
            *ppLink = pSymbol->pHashNext;
    }
    pSymbol->pHashNext = nullptr;
    pSymbol->bInHash = 0;
}

// Appends at the end, so a level lists its symbols in the order they were entered. A symbol can be
// in one level list at a time; one that is already in a list, or a level outside 0 to kScopeLevels
// - 1, is ignored.
void AddSymbolToLevel(CSymbolTable* pTable, CSymbol* pSymbol, int nLevel) {
    if (!pTable || !pSymbol || pSymbol->bInLevelList || nLevel < 0 || nLevel >= kScopeLevels)
        return;
    pSymbol->nScopeLevel = nLevel;
    pSymbol->pLevelNext = nullptr;
    pSymbol->pLevelPrev = pTable->pLevelLast[nLevel];
    if (pTable->pLevelLast[nLevel])
        pTable->pLevelLast[nLevel]->pLevelNext = pSymbol;
    else
        pTable->pLevelFirst[nLevel] = pSymbol;
    pTable->pLevelLast[nLevel] = pSymbol;
    pSymbol->bInLevelList = 1;
    pSymbol->pScopeTable = pTable;
}

void RemoveSymbolFromLevel(CSymbolTable* pTable, CSymbol* pSymbol) {
    if (!pTable || !pSymbol || !pSymbol->bInLevelList)
        return;
    const int nLevel = pSymbol->nScopeLevel;
    if (nLevel >= 0 && nLevel < kScopeLevels) {
        if (pSymbol->pLevelPrev)
            pSymbol->pLevelPrev->pLevelNext = pSymbol->pLevelNext;
        else if (pTable->pLevelFirst[nLevel] == pSymbol)
            pTable->pLevelFirst[nLevel] = pSymbol->pLevelNext;
        if (pSymbol->pLevelNext)
            pSymbol->pLevelNext->pLevelPrev = pSymbol->pLevelPrev;
        else if (pTable->pLevelLast[nLevel] == pSymbol)
            pTable->pLevelLast[nLevel] = pSymbol->pLevelPrev;
    }
    pSymbol->pLevelNext = nullptr;
    pSymbol->pLevelPrev = nullptr;
    // The negated number keeps the former level of a symbol that is in no list: one taken from
    // level 1 holds -1, and RelinkKeptSymbols enters it at 1 again. Level 0 stays 0, so membership
    // must be read from bInLevelList, not from the sign.
    pSymbol->nScopeLevel = -nLevel;
    pSymbol->bInLevelList = 0;
    pSymbol->OnScopeChange();
}

// Makes a symbol visible to LookupSymbol and ties it to a scope. The alphabetical list is
// separate, so InsertSymbolAlphabetical is still needed for listings and FindSymbolByName. The
// symbol must not be null.
void EnterSymbol(CSymbolTable* pTable, CSymbol* pSymbol, int nLevel) {
    AddSymbolToLevel(pTable, pSymbol, nLevel);
    HashInsertSymbol(pTable, pSymbol);
    pSymbol->OnScopeChange();
}

void MoveSymbolToCurrentLevel(CSymbolTable* pTable, CSymbol* pSymbol) {
    RemoveSymbolFromLevel(pTable, pSymbol);
    AddSymbolToLevel(pTable, pSymbol, pTable->nScopeLevel);
}

// Each structure is left under the old name and entered under the new one, because list position,
// letter entry and bucket all follow from the text. The symbol is filed in the current table,
// which may be another than the one it came from. Its place in the level list doesn't change.
void RenameSymbol(CSymbol* pSymbol, const std::string& strNewName) {
    if (!pSymbol)
        return;
    UnlinkSymbolAlphabetical(pSymbol->pTable, pSymbol);
    if (pSymbol->bInHash) {
        HashRemoveSymbol(pSymbol->pScopeTable, pSymbol);
        pSymbol->strName = strNewName;
        HashInsertSymbol(TheCompilation().pCurrentSymbolTable, pSymbol);
    } else {
        pSymbol->strName = strNewName;
    }
    InsertSymbolAlphabetical(TheCompilation().pCurrentSymbolTable, pSymbol);
}

// Hash and level list belong to pScopeTable, the alphabetical list to pTable, and the two can
// differ. The symbol is not deleted; after this call the caller is responsible for it.
void TakeSymbolOutOfTable(CSymbol* pSymbol) {
    if (!pSymbol)
        return;
    if (pSymbol->bInHash)
        HashRemoveSymbol(pSymbol->pScopeTable, pSymbol);
    if (pSymbol->bInLevelList)
        RemoveSymbolFromLevel(pSymbol->pScopeTable, pSymbol);
    UnlinkSymbolAlphabetical(pSymbol->pTable, pSymbol);
}

// ---- lookups ----------------------------------------------------------------------------------

CSymbol* LookupSymbol(CSymbolTable* pTable, const std::string& strName, bool bAllowSimilar) {
    if (!pTable)
        return nullptr;
    int nSteps = 0;
    for (CSymbol* pSymbol = pTable->pHashBuckets[HashSymbolName(strName)]; pSymbol;
         pSymbol = pSymbol->pHashNext) {
        if (pSymbol->strName == strName) {
            // The index is the number of symbols passed before the hit, and entry 20 takes every
            // search that passed 20 or more.
            pTable->nProbeHistogram[nSteps < 20 ? nSteps : 20]++;
            return pSymbol;
        }
        ++nSteps;
    }
    if (!bAllowSimilar || !CompileOptions().UseSymbolsNoCase || strName.empty())
        return nullptr;
    // The same name in other letter case: the lower-case run first, then the upper-case one.
    const unsigned char c = LowerSymbolByte((unsigned char)strName[0]);
    // A symbol is offered as a substitute only if it is in a level list no deeper than this. The
    // limit comes from the global table, even when another table is searched, and from the
    // searched table only if there is no global one.
    const int nMaxLevel = TheCompilation().pGlobalSymbolTable
                              ? TheCompilation().pGlobalSymbolTable->nScopeLevel
                              : pTable->nScopeLevel;
    auto Substitute = [&](CSymbol* pSymbol) {
        // Each name is cut to 200 characters, so with about 70 characters of fixed text the
        // message needs less than 480 of the 600 bytes.
        char szText[600];
        std::snprintf(szText, sizeof szText,
                      "Substituting similar variable '%.200s' for '%.200s'. Check spelling and letter case.",
                      pSymbol->strName.c_str(), strName.c_str());
        ReportAtCurrentToken(sevWarning, "%s", szText);
        return pSymbol;
    };
    // A list sorted without case with its index: the walk below would pass every name that
    // folds smaller and stop at the first visible one that folds equal or greater, so the
    // index's run of the folded name answers at once (names as long as the comparison's limit
    // compare by their stems only and take the walk).
    if (SortNoCase() && pTable->nAlphaIndexOrder == 1 && pTable->bAlphaIndexValid && strName.size() < 200) {
        auto itRun = pTable->alphaIndex.find(AlphaKey(pTable, strName));
        if (itRun == pTable->alphaIndex.end())
            return nullptr;
        // A run can hold several spellings and several scopes, "Count" beside "count" for
        // instance. The first visible one in list order wins, and the walk must not go past pLast,
        // where other names begin.
        for (CSymbol* pSymbol = itRun->second.pFirst; pSymbol; pSymbol = pSymbol->pAlphaNext) {
            if (pSymbol->bInLevelList && pSymbol->nScopeLevel <= nMaxLevel)
                return Substitute(pSymbol);
            if (pSymbol == itRun->second.pLast)
                break;
        }
        return nullptr;
    }
    const unsigned char runs[2] = {c, UpperByte(c)};
    for (int nRun = 0; nRun < 2; ++nRun) {
        // A name that starts with '_' or a digit has the same byte in both cases, and a second
        // pass would only repeat the first.
        if (nRun == 1 && runs[1] == runs[0])
            break;
        for (CSymbol* pSymbol = pTable->pFirstByLetter[runs[nRun]]; pSymbol; pSymbol = pSymbol->pAlphaNext) {
            if (!pSymbol->bInLevelList || pSymbol->nScopeLevel > nMaxLevel)
                continue;
            if (pSymbol->strName.empty() || LowerSymbolByte((unsigned char)pSymbol->strName[0]) != c)
                break;
            const int nCompare = CompareNoCase(pSymbol->strName, strName, 200);
            if (nCompare > 0)
                break;
            if (nCompare == 0)
                return Substitute(pSymbol);
        }
    }
    return nullptr;
}

CSymbol* LookupSymbolExact(CSymbolTable* pTable, const std::string& strName) {
    return LookupSymbol(pTable, strName, false);
}

// Passing the previous result as pAfter gives the next symbol of the same name, null at the end.
// It searches the alphabetical list, so unlike LookupSymbol it also finds symbols whose scope has
// been closed. Equality follows the sort setting, and a hit counts in entry 0 of the histogram
// however many names were passed.
CSymbol* FindSymbolByName(CSymbolTable* pTable, const std::string& strName, CSymbol* pAfter) {
    if (!pTable || strName.empty())
        return nullptr;
    platform::CNamedLockGuard lock(TableScanLock());
    const unsigned char k = LetterOf(strName);
    CSymbol* pSymbol = pAfter ? pAfter->pAlphaNext : pTable->pFirstByLetter[k];
    for (; pSymbol; pSymbol = pSymbol->pAlphaNext) {
        if (NamesEqualForScan(pSymbol->strName, strName)) {
            pTable->nProbeHistogram[0]++;
            return pSymbol;
        }
        const unsigned char cFirst = LetterOf(pSymbol->strName);
        if (cFirst != k && cFirst != '~')
            return nullptr;
    }
    return nullptr;
}

// Continues along the bucket from the given symbol, skipping other names and symbols that aren't
// procedures. A symbol that has left the hash has no successor there, so the answer is null.
CSymbol* FindNextOverload(CSymbol* pSymbol) {
    if (!pSymbol)
        return nullptr;
    for (CSymbol* pNext = pSymbol->pHashNext; pNext; pNext = pNext->pHashNext)
        if (pNext->IsProcedure() && pNext->strName == pSymbol->strName)
            return pNext;
    return nullptr;
}

// The lookup returns the symbol entered last, so one comparison of levels decides: in level 2 an
// "x" from level 1 may be hidden, but a second "x" in level 2 is reported. Only the exact spelling
// counts. A null table finds nothing and passes.
bool CheckSymbolRedefinition(CSymbolTable* pTable, const std::string& strName,
                             const CSourcePosition& position) {
    CSymbol* pFound = LookupSymbol(pTable, strName, false);
    if (pFound && pFound->nScopeLevel == pTable->nScopeLevel) {
        ReportAt(position, sevError, "Variable '%s' redefinition.", strName.c_str());
        return false;
    }
    return true;
}

// ---- scopes -----------------------------------------------------------------------------------

void PushScope(CSymbolTable* pTable, int32_t& nScopeId) {
    nScopeId = ++TheCompilation().nNextScopeId;
    if (pTable->nScopeLevel < 0) {
        ReportFatalAtCurrentToken("Bad Scope level -- internal error");
        return;
    }
    if (pTable->nScopeLevel >= kScopeLevels - 1) {
        ReportFatalAtCurrentToken("Too many scope levels");
        return;
    }
    pTable->nScopeLevel++;
    pTable->nScopeIds[pTable->nScopeLevel] = nScopeId;
}

// Level 0 holds the built-in symbols; it is never closed, so a pop there is refused like one
// outside the levels.
void PopScope(CSymbolTable* pTable) {
    const int nLevel = pTable->nScopeLevel;
    if (nLevel < 1 || nLevel >= kScopeLevels) {
        ReportFatalAtCurrentToken("Bad Scope level -- internal error");
        return;
    }
    CSymbol* pSymbol = pTable->pLevelFirst[nLevel];
    while (pSymbol) {
        // The next symbol is read first because leaving the level clears pLevelNext. The symbols
        // leave the hash and the level but remain in the alphabetical list, where the listings and
        // the unreferenced-symbol pass still reach them.
        CSymbol* pNext = pSymbol->pLevelNext;
        HashRemoveSymbol(pTable, pSymbol);
        RemoveSymbolFromLevel(pTable, pSymbol);
        pSymbol = pNext;
    }
    pTable->pLevelFirst[nLevel] = nullptr;
    pTable->pLevelLast[nLevel] = nullptr;
    pTable->nScopeIds[nLevel] = 0;
    pTable->nScopeLevel--;
    // Closing a scope uses up a number too: if a push gave 5, the pop moves the counter to 6 and
    // the next push gives 7.
    ++TheCompilation().nNextScopeId;
}

// ---- lifecycle --------------------------------------------------------------------------------

void ResetSymbolTable(CSymbolTable* pTable, eCompileReset kind) {
    if (!pTable)
        return;
    CCurrentTableSwitch current(pTable);
    const bool bKeepSystem = kind == eCompileReset::KeepSystemSymbols;
    if (!bKeepSystem) {
        // With every symbol about to go, letter entries and index are emptied at once, so the
        // unlinking below has no runs to look up and maintain.
        std::memset(pTable->pFirstByLetter, 0, sizeof pTable->pFirstByLetter);
        ForgetAlphaIndex(pTable);
    }
    for (CSymbol* pSymbol = pTable->GetFirstSymbol(); pSymbol; pSymbol = pTable->GetNextSymbol()) {
        pTable->OnResetSymbol(pSymbol);
        if (bKeepSystem && pSymbol->bInSystemFile) {
            // Undoes what HandSymbolsToProgramNode did, so that the symbol counts as having no
            // block again. The comparison works only while pProgramNodeBlock still names the block
            // of that compile, so the reset has to come before it is replaced.
            if (pSymbol->pDefiningBlock && pSymbol->pDefiningBlock == TheCompilation().pProgramNodeBlock)
                pSymbol->pDefiningBlock = nullptr;
            pSymbol->ResetKeptReferences();
            continue;
        }
        TakeSymbolOutOfTable(pSymbol);
        delete pSymbol;
    }
    // The sort setting may have changed since the kept symbols were filed. The list is sorted
    // again only if the check finds it out of order.
    if (!EnsureAlphaIndex(pTable))
        ResortAlphabeticalList(pTable);
    pTable->nSymbolCount = 0;
}

// Symbols that already have a defining block keep it; the others get the program node's. The scope
// counter returns to 0 without closing levels, so their lists stay as they are.
void HandSymbolsToProgramNode(CSymbolTable* pTable) {
    if (!pTable)
        return;
    for (CSymbol* pSymbol = pTable->GetFirstSymbol(); pSymbol; pSymbol = pTable->GetNextSymbol())
        if (!pSymbol->pDefiningBlock)
            pSymbol->pDefiningBlock = TheCompilation().pProgramNodeBlock;
    pTable->nScopeLevel = 0;
    pTable->nSymbolCount = 0;
}

// Brings the kept symbols of levels 0 and 1 back into hash and level list for the next compile.
// Those still in a level list are passed over. The walk is alphabetical and the hash is filled
// from the front, so of several equal names the one filed last is again found first.
void RelinkKeptSymbols(CSymbolTable* pTable) {
    if (!pTable)
        return;
    for (CSymbol* pSymbol = pTable->GetFirstSymbol(); pSymbol; pSymbol = pTable->GetNextSymbol()) {
        if (!(pSymbol->bInSystemFile || pSymbol->posDeclared.nFileIndex == -1) || pSymbol->bSuperseded)
            continue;
        // Leaving a level negated the number, so the sign is removed before the level is used.
        // Symbols from deeper levels belonged to blocks and stay out of reach.
        const int nLevel = pSymbol->nScopeLevel < 0 ? -pSymbol->nScopeLevel : pSymbol->nScopeLevel;
        if (nLevel > 1)
            continue;
        if (pSymbol->pDefiningBlock && pSymbol->pDefiningBlock == TheCompilation().pProgramNodeBlock)
            pSymbol->pDefiningBlock = nullptr;
        // A struct's members are found through their struct, never by name alone.
        if (!pSymbol->bInLevelList && !(pSymbol->IsMacro() && pSymbol->SkipsRelink()) &&
            !pSymbol->IsStructMember())
            EnterSymbol(pTable, pSymbol, nLevel);
    }
}

// ---- the editor's identifier under the caret ---------------------------------------------------

namespace {
bool IsIdentifierChar(char c) {
    const unsigned char u = (unsigned char)c;
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}
} // namespace

// Works from the character left of the caret outward. In "int abc;" column 5 starts at index 4,
// runs left to the blank at 3 and right to the semicolon at 7, and returns "abc". Columns 4 to 7
// all give this name, so a caret touching either edge counts. A line number out of range gives
// false and an empty name.
bool GetIdentifierAtPosition(const ILineSource& view, int nColumn, int nLine, std::string& strName,
                             bool& bSameAsSelection) {
    strName.clear();
    bSameAsSelection = false;
    if (nLine < 0 || nLine >= view.GetLineCount())
        return false;
    const std::string strLine = view.GetLine(nLine);
    const int nLength = int(strLine.size());
    int nStart = nColumn - 1 < 0 ? 0 : nColumn - 1;
    int nEnd = nStart + 1;
    while (nStart >= 0 && nStart < nLength && IsIdentifierChar(strLine[nStart]))
        --nStart;
    while (nEnd < nLength && IsIdentifierChar(strLine[nEnd]))
        ++nEnd;
    // At this point nStart is one before the name and nEnd one behind it, so no gap between them
    // means no identifier. This also covers an empty line and a caret beyond the end of the line.
    if (nStart + 1 >= nEnd || nStart + 1 >= nLength)
        return false;
    strName = strLine.substr(size_t(nStart + 1), size_t(nEnd - nStart - 1));
    bSameAsSelection = strName == view.GetSelectedWord();
    return true;
}

// A dot in the first column leaves no identifier to name; the answer is false there.
bool GetIdentifierBeforeDot(int nColumn, int nLine, const ILineSource& view, std::string& strName) {
    strName.clear();
    if (nLine < 0 || nLine >= view.GetLineCount())
        return false;
    const std::string strLine = view.GetLine(nLine);
    int i = nColumn - 1 < 0 ? 0 : nColumn - 1;
    if (i >= int(strLine.size()))
        return false;
    // Blanks after the dot are passed, blanks before it are not: "foo.  " with column 6 goes back
    // to the dot at index 3 and gives "foo", whereas "foo ." yields an empty name and false.
    while (i >= 0 && (strLine[i] == ' ' || strLine[i] == '\t'))
        --i;
    if (i < 0 || strLine[i] != '.')
        return false;
    int j = i - 1;
    while (j >= 0 && IsIdentifierChar(strLine[j]))
        --j;
    strName = strLine.substr(size_t(j + 1), size_t(i - j - 1));
    return !strName.empty();
}
