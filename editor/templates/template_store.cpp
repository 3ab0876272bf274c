// The template store and the template file. The file is plain text, one record per logical
// line ("category, subcategory, platforms, features, level, text // help"); a line ending in a
// backslash continues on the next. The writer writes every bit with letters the reader reads
// back, so a save and a later load give the same records.
#include "editor/templates/template_store.h"

#include "compiler/frontend/symbols.h"
#include "core/message_box.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "editor/templates/help_xref.h"
#include "platform/files.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <unordered_map>

const char* const g_pszUserDefinedCategory = "User Defined";
const char* const g_pszUndefinedEntriesCategory = "Undefined Entries";
const char* const g_pszNoInformationAvailable = "No information available";

namespace {

std::vector<std::unique_ptr<TemplateRecord>> g_records;
// The records of each name as FindTemplateRecord compares names (letter case ignored, a trailing
// semicolon left out), in the order of the list: a look-up holds only these against the name, not
// every record (a compile offers every user symbol, many thousand of them, and after the first
// compile each has a record of its own).
std::unordered_map<std::string, std::vector<TemplateRecord*>> g_recordNames;
std::string g_astrCategories[kMaxTemplateCategories];
int g_nCategoryCount = 0;
std::string g_astrSubcategories[kMaxTemplateSubcategories];
bool g_bTemplatesLoaded = false;
int64_t g_nRecordsCompared = 0;
const std::string g_strEmpty;

void ResetSubcategories() {
    for (std::string& str : g_astrSubcategories)
        str.clear();
    g_astrSubcategories[0] = "Intrinsics";
    g_astrSubcategories[1] = "Variables";
    g_astrSubcategories[2] = "Pragmas";
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string Trim(const std::string& str) {
    size_t nStart = 0, nEnd = str.size();
    while (nStart < nEnd && IsBlank(str[nStart]))
        ++nStart;
    while (nEnd > nStart && IsBlank(str[nEnd - 1]))
        --nEnd;
    return str.substr(nStart, nEnd - nStart);
}

int CompareNoCase(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string WithoutTrailingSemicolon(const std::string& str) {
    return !str.empty() && str.back() == ';' ? str.substr(0, str.size() - 1) : str;
}

std::string NameKey(const std::string& strText) {
    std::string strKey = WithoutTrailingSemicolon(strText);
    for (char& c : strKey)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return strKey;
}

void ReplaceAllInTemplate(std::string& str, const std::string& strFrom, const std::string& strTo) {
    for (size_t nPos = 0; (nPos = str.find(strFrom, nPos)) != std::string::npos; nPos += strTo.size())
        str.replace(nPos, strFrom.size(), strTo);
}

// A full table refuses the name once per run and table, so a long file does not bring one box
// per line.
void ReportTableFull(bool& bReported, const char* pszFormat, const std::string& strName) {
    if (bReported)
        return;
    bReported = true;
    std::string strText(pszFormat);
    ReplaceAllInTemplate(strText, "%s", strName);
    VeltraMessageBox(strText, MB_ICONERROR);
}
bool g_bCategoryFullReported = false;
bool g_bSubcategoryFullReported = false;

// Platform letters, in the writer's order; a lower-case letter may read more bits.
struct PlatformLetterRow {
    const char* pszUpper;
    const char* pszLower;
    uint32_t nUpperBits;
    uint32_t nLowerBits;
};
const PlatformLetterRow g_platformLetters[] = {
    {"R", "r", 0x1, 0x1 | 0x400}, {"N", "n", 0x2, 0x2},    {"T", "t", 0x8000, 0x8000},
    {"V1", "v1", 0x4, 0x4},       {"V2", "v2", 0x8, 0x8},  {"F", "f", 0x800, 0x800},
    {"P", "p", 0x1000, 0x1000},   {"A", "a", 0x40, 0x100}, {"G", nullptr, 0x80, 0},
    {"S", "s", 0x10000, 0x10000},
};

// Feature letters; bit 4 (the NXT + TETRIX controllers) is written "T" and read as "T" or "F".
struct FeatureLetterRow {
    char cLetter;
    uint32_t nBit;
};
const FeatureLetterRow g_featureLetters[] = {{'B', 1}, {'I', 2}, {'T', 4}, {'F', 4}, {'D', 16}};

struct LevelRow {
    char cLetter;
    const char* pszName;
};
const LevelRow g_levels[] = {{'B', "Basic"}, {'A', "Advanced"}, {'S', "Super User"}, {'I', "Internal"}};

std::string PadRight(const std::string& str, size_t nWidth) {
    return str.size() >= nWidth ? str : str + std::string(nWidth - str.size(), ' ');
}

} // namespace

// ---- the store --------------------------------------------------------------------------------

int GetTemplateRecordCount() {
    return int(g_records.size());
}

TemplateRecord* GetTemplateRecord(int nIndex) {
    return nIndex >= 0 && nIndex < GetTemplateRecordCount() ? g_records[size_t(nIndex)].get() : nullptr;
}

int GetTemplateCategoryCount() {
    return g_nCategoryCount;
}

const std::string& GetTemplateCategoryName(int nIndex) {
    return nIndex >= 0 && nIndex < g_nCategoryCount ? g_astrCategories[nIndex] : g_strEmpty;
}

const std::string& GetTemplateSubcategoryName(int nIndex) {
    return nIndex >= 0 && nIndex < kMaxTemplateSubcategories ? g_astrSubcategories[nIndex] : g_strEmpty;
}

void FreeTemplateRecords() {
    for (auto& pRecord : g_records) {
        if (pRecord->pSymbol)
            pRecord->pSymbol->m_pTemplateRecord = nullptr;
    }
    g_records.clear();
    g_recordNames.clear();
    g_nRecordsCompared = 0;
    g_nCategoryCount = 0;
    for (std::string& str : g_astrCategories)
        str.clear();
}

void ResetCodeTemplates() {
    FreeTemplateRecords();
    ResetSubcategories();
    g_bTemplatesLoaded = false;
    g_bCategoryFullReported = false;
    g_bSubcategoryFullReported = false;
}

int FindOrAddCategory(const std::string& strName) {
    for (int n = 0; n < g_nCategoryCount; ++n) {
        if (g_astrCategories[n] == strName)
            return n;
    }
    if (g_nCategoryCount < kMaxTemplateCategories) {
        g_astrCategories[g_nCategoryCount] = strName;
        return g_nCategoryCount++;
    }
    ReportTableFull(g_bCategoryFullReported, "Too many code template categories: '%s' is not added", strName);
    return -1;
}

int FindOrAddSubcategory(const std::string& strName) {
    if (g_astrSubcategories[0].empty())
        ResetSubcategories();
    for (int n = 0; n < kMaxTemplateSubcategories; ++n) {
        if (g_astrSubcategories[n] == strName)
            return n;
        if (g_astrSubcategories[n].empty()) {
            g_astrSubcategories[n] = strName;
            return n;
        }
    }
    ReportTableFull(g_bSubcategoryFullReported, "Too many code template subcategories: '%s' is not added",
                    strName);
    return -1;
}

TemplateRecord* AddTemplateRecord(const std::string& strCategory, int nSubcategory,
                                  const std::string& strText, CSymbol* pSymbol, uint32_t nPlatformMask,
                                  uint32_t nFeatureFlags, int nLevel, const std::string& strHelp) {
    const int nCategory = FindOrAddCategory(strCategory);
    if (nCategory < 0 || nSubcategory < 0)
        return nullptr;
    // The records stay in order of category, subcategory and text (letter case ignored): the new
    // one goes after its equals, found by halving (a compile adds many thousand user symbols),
    // unless an equal one has its platforms already.
    auto Compare = [&](const TemplateRecord& other) {
        if (other.nCategory != nCategory)
            return other.nCategory < nCategory ? -1 : 1;
        if (other.nSubcategory != nSubcategory)
            return other.nSubcategory < nSubcategory ? -1 : 1;
        return CompareNoCase(other.strText, strText);
    };
    const auto stop =
        std::partition_point(g_records.begin(), g_records.end(),
                             [&](const std::unique_ptr<TemplateRecord>& p) { return Compare(*p) <= 0; });
    for (auto it = stop; it != g_records.begin() && Compare(**(it - 1)) == 0; --it)
        if ((*(it - 1))->nPlatformMask == nPlatformMask)
            return nullptr;
    const size_t nStop = size_t(stop - g_records.begin());
    auto pRecord = std::make_unique<TemplateRecord>();
    pRecord->strText = strText;
    pRecord->nSubcategory = nSubcategory;
    pRecord->nCategory = nCategory;
    pRecord->nLevel = nLevel;
    pRecord->nPlatformMask = nPlatformMask;
    pRecord->nFeatureFlags = nFeatureFlags;
    pRecord->strHelp = strHelp;
    TemplateRecord* pAdded = pRecord.get();
    g_records.insert(g_records.begin() + std::ptrdiff_t(nStop), std::move(pRecord));
    std::vector<TemplateRecord*>& named = g_recordNames[NameKey(strText)];
    named.insert(std::partition_point(named.begin(), named.end(),
                                      [&](const TemplateRecord* p) { return Compare(*p) <= 0; }),
                 pAdded);
    LinkTemplateSymbol(pAdded, pSymbol);
    return pAdded;
}

bool FindTemplateRecord(const std::string& strName, TemplateRecord*& pRecord) {
    pRecord = nullptr;
    const auto found = g_recordNames.find(NameKey(strName));
    if (found == g_recordNames.end())
        return false;
    // The variants of one entry stand together: the first for the current platform, else the
    // entry's last. A record of this name is never the variant of one of another name.
    const std::vector<TemplateRecord*>& named = found->second;
    const uint32_t nPlatformBit = PlatformFeatureBit(GetPlatformType());
    for (size_t n = 0; n < named.size(); ++n) {
        const TemplateRecord& record = *named[n];
        ++g_nRecordsCompared;
        bool bTake = (record.nPlatformMask & nPlatformBit) != 0 || n + 1 == named.size();
        if (!bTake) {
            const TemplateRecord& next = *named[n + 1];
            bTake = CompareNoCase(next.strText, record.strText) != 0 || next.nCategory != record.nCategory ||
                    next.nSubcategory != record.nSubcategory;
        }
        if (bTake) {
            pRecord = named[n];
            return true;
        }
    }
    return false;
}

int64_t GetTemplateRecordsCompared() {
    return g_nRecordsCompared;
}

void LinkTemplateSymbol(TemplateRecord* pRecord, CSymbol* pSymbol) {
    if (!pRecord)
        return;
    if (pRecord->pSymbol)
        pRecord->pSymbol->m_pTemplateRecord = nullptr;
    pRecord->pSymbol = pSymbol;
    if (!pSymbol)
        return;
    if (pRecord->strText.empty() || pRecord->strText.back() != ';') {
        pRecord->bSemicolonAdded = pSymbol->IsProcedure() && pSymbol->IsVoid();
        if (pRecord->bSemicolonAdded)
            pRecord->strText += ";";
    }
    if (pSymbol->m_pTemplateRecord && pSymbol->m_pTemplateRecord != pRecord)
        pSymbol->m_pTemplateRecord->pSymbol = nullptr;
    pSymbol->m_pTemplateRecord = pRecord;
}

void UnlinkSymbolFromTemplateTree(CSymbol* pSymbol) {
    if (!pSymbol || !pSymbol->m_pTemplateRecord)
        return;
    pSymbol->m_pTemplateRecord->pSymbol = nullptr;
    pSymbol->m_pTemplateRecord = nullptr;
}

// ---- the letter codings -----------------------------------------------------------------------

std::string PlatformMaskToLetters(uint32_t nMask) {
    if (nMask == kAllTemplateBits)
        return "ALL";
    std::string strLetters;
    for (const PlatformLetterRow& row : g_platformLetters) {
        // A lower-case letter is written only for the bits that need it, so it reads back the same.
        const bool bLowerNeeded = row.pszLower && row.nLowerBits != row.nUpperBits &&
                                  (nMask & row.nLowerBits & ~row.nUpperBits) != 0;
        if (bLowerNeeded && (row.nLowerBits & row.nUpperBits) != 0) {
            strLetters += row.pszLower; // its bits include the upper-case letter's
            continue;
        }
        if (nMask & row.nUpperBits)
            strLetters += row.pszUpper;
        if (bLowerNeeded)
            strLetters += row.pszLower;
    }
    // The reader takes this one spelling as all platforms; the same letters in another order
    // read back as exactly these bits.
    if (strLetters == "RNTV1V2FPAS")
        strLetters = "RNTV1V2FPSA";
    return strLetters;
}

uint32_t LettersToPlatformMask(const std::string& strLetters) {
    if (strLetters == "All" || strLetters == "ALL" || strLetters == "RNTV1V2FPAS")
        return kAllTemplateBits;
    uint32_t nMask = 0;
    for (const PlatformLetterRow& row : g_platformLetters) {
        if (strLetters.find(row.pszUpper) != std::string::npos)
            nMask |= row.nUpperBits;
        if (row.pszLower && strLetters.find(row.pszLower) != std::string::npos)
            nMask |= row.nLowerBits;
    }
    return nMask;
}

std::string FeatureFlagsToLetters(uint32_t nFlags) {
    if (nFlags == kAllTemplateBits)
        return "ALL";
    std::string strLetters;
    for (const FeatureLetterRow& row : g_featureLetters) {
        if (row.cLetter != 'F' && (nFlags & row.nBit))
            strLetters += row.cLetter;
    }
    return strLetters;
}

uint32_t LettersToFeatureFlags(const std::string& strLetters) {
    if (strLetters == "All" || strLetters == "ALL")
        return kAllTemplateBits;
    uint32_t nFlags = 0;
    for (char c : strLetters) {
        const char cUpper = char(std::toupper(static_cast<unsigned char>(c)));
        for (const FeatureLetterRow& row : g_featureLetters) {
            if (row.cLetter == cUpper)
                nFlags |= row.nBit;
        }
    }
    if ((nFlags & 16) == 0)
        nFlags |= 8;
    return nFlags;
}

int ParseLevelLetter(const std::string& strField) {
    if (strField.empty())
        return 0;
    const char c = char(std::toupper(static_cast<unsigned char>(strField[0])));
    for (int n = 0; n < 4; ++n) {
        if (g_levels[n].cLetter == c)
            return n;
    }
    return 0;
}

bool IsLevelLetter(const std::string& strField) {
    return strField.size() == 1 && std::string("BASIbasi").find(strField[0]) != std::string::npos;
}

const char* GetLevelName(int nLevel) {
    return nLevel >= 0 && nLevel < 4 ? g_levels[nLevel].pszName : "";
}

char GetLevelLetter(int nLevel) {
    return nLevel >= 0 && nLevel < 4 ? g_levels[nLevel].cLetter : 'B';
}

// ---- the template file ------------------------------------------------------------------------

void FormatTemplateLine(std::string& strLine, const TemplateRecord& record) {
    std::string strHelp = record.strHelp;
    ReplaceAllInTemplate(strHelp, "\r", "\\r");
    ReplaceAllInTemplate(strHelp, "\n", "\\n");
    ReplaceAllInTemplate(strHelp, "\\r\\n", "\\n");
    strLine = PadRight(GetTemplateCategoryName(record.nCategory) + ",", 25) + " " +
              PadRight(GetTemplateSubcategoryName(record.nSubcategory) + ",", 13) + " " +
              PadRight(PlatformMaskToLetters(record.nPlatformMask) + ",", 10) + " " +
              PadRight(FeatureFlagsToLetters(record.nFeatureFlags) + ",", 10) + " " +
              PadRight(std::string(1, GetLevelLetter(record.nLevel)) + ",", 4) + " " +
              PadRight(record.strText, 25);
    // A text that begins with "//" is read whole, so without a help text it takes no "//" of
    // its own, and an empty text without help none either: each line reads back as it was.
    const bool bBareText = record.strText.empty() || record.strText.compare(0, 2, "//") == 0;
    if (!(bBareText && strHelp.empty()))
        strLine += "//" + strHelp;
    while (!strLine.empty() && strLine.back() == ' ')
        strLine.pop_back();
    // A line ending in a backslash would continue on the next one; the reader trims the blank.
    if (strLine.back() == '\\')
        strLine += ' ';
}

bool CTemplateLineReader::ReadPhysicalLine(std::string& strLine) {
    if (m_nPos >= m_strBytes.size())
        return false;
    size_t nEnd = m_strBytes.find('\n', m_nPos);
    if (nEnd == std::string::npos)
        nEnd = m_strBytes.size();
    strLine = m_strBytes.substr(m_nPos, nEnd - m_nPos);
    if (!strLine.empty() && strLine.back() == '\r')
        strLine.pop_back();
    m_nPos = nEnd + 1;
    return true;
}

std::string CTemplateLineReader::ReadTemplateLine() {
    std::string strLogical;
    std::string strLine;
    while (ReadPhysicalLine(strLine)) {
        size_t nStart = 0;
        while (nStart < strLine.size() && IsBlank(strLine[nStart]))
            ++nStart;
        strLine.erase(0, nStart);
        if (strLine.empty()) {
            if (!strLogical.empty())
                return strLogical;
            continue;
        }
        if (strLine.back() == '\\') {
            strLine.pop_back();
            while (!strLine.empty() && IsBlank(strLine.back()))
                strLine.pop_back();
            strLogical += strLine + " ";
            continue;
        }
        return strLogical + strLine;
    }
    return strLogical;
}

namespace {
// Splits "text // help" as the reader does: a "//" at the very start belongs to the text.
void SplitTextAndHelp(const std::string& strRestIn, std::string& strText, std::string& strHelp) {
    const std::string strRest = Trim(strRestIn);
    const size_t nComment = strRest.find("//");
    strHelp.clear();
    // The written form pads an empty text to its whole column: the "//" after it starts the help.
    const bool bPaddedEmptyText = nComment == 0 && strRestIn.find_first_not_of(" \t") >= 25;
    if (nComment != std::string::npos && (nComment > 0 || bPaddedEmptyText)) {
        strHelp = Trim(strRest.substr(nComment + 2));
        ReplaceAllInTemplate(strHelp, "\\n ", "\\n");
        strText = Trim(strRest.substr(0, nComment));
    } else {
        strText = Trim(strRest);
    }
}
} // namespace

void ReadTemplateRecordLine(const std::string& strLine) {
    std::string strRest = strLine;
    std::string astrFields[5];
    std::string strAfterFour;
    for (int n = 0; n < 5; ++n) {
        if (n == 4)
            strAfterFour = strRest;
        strRest = Trim(strRest);
        const size_t nComma = strRest.find(',');
        if (nComma == std::string::npos) {
            astrFields[n] = strRest;
            continue;
        }
        astrFields[n] = strRest.substr(0, nComma);
        strRest.erase(0, nComma + 1);
    }
    std::string strText, strHelp, strFeatures, strLevel;
    if (IsLevelLetter(astrFields[4])) {
        strFeatures = astrFields[3];
        strLevel = astrFields[4];
        SplitTextAndHelp(strRest, strText, strHelp);
    } else {
        // The older form has no feature letters; its text is all that follows the level, commas
        // and all.
        strLevel = astrFields[3];
        SplitTextAndHelp(strAfterFour, strText, strHelp);
    }
    const int nSubcategory = FindOrAddSubcategory(astrFields[1]);
    if (nSubcategory < 0)
        return;
    AddTemplateRecord(astrFields[0], nSubcategory, strText, nullptr, LettersToPlatformMask(astrFields[2]),
                      LettersToFeatureFlags(strFeatures), ParseLevelLetter(strLevel), strHelp);
}

void ReadCodeTemplatesFrom(const std::string& strBytes) {
    CTemplateLineReader reader(strBytes);
    for (std::string strLine = reader.ReadTemplateLine(); !strLine.empty();
         strLine = reader.ReadTemplateLine()) {
        if (strLine.compare(0, 2, "//") == 0)
            continue;
        ReadTemplateRecordLine(strLine);
    }
}

std::string FormatCodeTemplates() {
    std::string strOut;
    const TemplateRecord* pPrevious = nullptr;
    for (const auto& pRecord : g_records) {
        const std::string& strCategory = GetTemplateCategoryName(pRecord->nCategory);
        if (strCategory == g_pszUserDefinedCategory || strCategory == g_pszUndefinedEntriesCategory)
            continue;
        if (pPrevious &&
            (pPrevious->nCategory != pRecord->nCategory || pPrevious->nSubcategory != pRecord->nSubcategory))
            strOut += "\n";
        std::string strLine;
        FormatTemplateLine(strLine, *pRecord);
        strOut += strLine + "\n";
        pPrevious = pRecord.get();
    }
    return strOut;
}

namespace {
void ReportTemplateFileNotOpened(const std::string& strPath) {
    std::string strText = "Template file '%s' could not be opened";
    ReplaceAllInTemplate(strText, "%s", strPath);
    VeltraMessageBox(strText, MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
}
} // namespace

void LoadCodeTemplates() {
    if (g_bTemplatesLoaded)
        return;
    g_bTemplatesLoaded = true;
    FreeTemplateRecords();
    ResetSubcategories();
    std::string strPath, strBackup;
    GetBuiltInVariablesFilePath(strPath, strBackup, "txt");
    std::string strBytes;
    if (!platform::ReadWholeFile(strPath, strBytes)) {
        ReportTemplateFileNotOpened(strPath);
        return;
    }
    ReadCodeTemplatesFrom(strBytes);
    LoadHelpXRefIndex();
}

bool AreCodeTemplatesLoaded() {
    return g_bTemplatesLoaded;
}

bool SaveCodeTemplates() {
    std::string strPath, strBackup;
    GetBuiltInVariablesFilePath(strPath, strBackup, "txt");
    // The old file becomes the backup only once the new one can be written: both writes are
    // atomic, so a failure leaves the template file as it was.
    std::string strOld;
    if (platform::ReadWholeFile(strPath, strOld) && !platform::WriteFileAtomically(strBackup, strOld)) {
        ReportTemplateFileNotOpened(strBackup);
        return false;
    }
    if (!platform::WriteFileAtomically(strPath, FormatCodeTemplates())) {
        ReportTemplateFileNotOpened(strPath);
        return false;
    }
    return true;
}

std::string WrapTemplateLine(const std::string& strLineIn) {
    std::string strResult;
    std::string strLine = strLineIn;
    const std::string strIndent(81, ' ');
    for (;;) {
        const size_t nEscape = strLine.find("\\n");
        if (nEscape != std::string::npos && nEscape < 180) {
            strResult += strLine.substr(0, nEscape) + "\\n\\\n";
            strLine = strIndent + strLine.substr(nEscape + 2);
            continue;
        }
        if (strLine.size() <= 180) {
            strResult += strLine;
            return strResult;
        }
        size_t nCut = 100;
        for (size_t n = 180; n >= 101; --n) {
            if (strLine[n] == ' ') {
                nCut = n;
                break;
            }
        }
        strResult += strLine.substr(0, nCut) + "\\\n";
        strLine = strIndent + strLine.substr(nCut);
    }
}
