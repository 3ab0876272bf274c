// The code-template store behind the Function Library: one record per built-in function, variable
// or macro (its insert text, help text, platforms, feature sets and minimum menu level), filed
// under a category and a subcategory, read from and written to the template file
// "BuiltInVariables.txt" beside the system include header. Help texts keep their line breaks as
// the escapes \n and \r. Records are found again by their text, without regard to case; the
// compiler's symbols are linked to the records that describe them after each compile.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CSymbol;

struct TemplateRecord {
    std::string strText; // the key
    std::string strHelp; // line breaks as the escapes \n and \r
    uint32_t nPlatformMask = 0;
    uint32_t nFeatureFlags = 0;
    int32_t nCategory = -1;
    int32_t nSubcategory = 0;
    int32_t nLevel = 0; // 0 Basic, 1 Advanced, 2 Super User, 3 Internal
    CSymbol* pSymbol = nullptr;
    bool bSemicolonAdded = false;
};

constexpr int kMaxTemplateCategories = 50;
constexpr int kMaxTemplateSubcategories = 104;
constexpr uint32_t kAllTemplateBits = 0xFFFFFFFFu;

extern const char* const g_pszUserDefinedCategory;      // "User Defined"
extern const char* const g_pszUndefinedEntriesCategory; // "Undefined Entries"
extern const char* const g_pszNoInformationAvailable;   // "No information available"

// ---- the store --------------------------------------------------------------------------------
int GetTemplateRecordCount();
TemplateRecord* GetTemplateRecord(int nIndex);
int GetTemplateCategoryCount();
const std::string& GetTemplateCategoryName(int nIndex);
const std::string& GetTemplateSubcategoryName(int nIndex);
// Empties the list and the category table; the subcategory table keeps only its fixed entries.
void FreeTemplateRecords();
// Everything back to the state before the first load (tests, and the end of the program).
void ResetCodeTemplates();

// -1 (after a message) when the table is full and the name is not in it.
int FindOrAddCategory(const std::string& strName);
int FindOrAddSubcategory(const std::string& strName);

// Added in sorted position; null for a duplicate (same category, subcategory, text without
// regard to case, and platform mask) or a name the full tables refuse.
TemplateRecord* AddTemplateRecord(const std::string& strCategory, int nSubcategory,
                                  const std::string& strText, CSymbol* pSymbol, uint32_t nPlatformMask,
                                  uint32_t nFeatureFlags, int nLevel, const std::string& strHelp);
// Looks the name up (one trailing ";" ignored on both sides, letter case ignored); among
// consecutive variants of one entry the first for the current platform, else the last.
bool FindTemplateRecord(const std::string& strName, TemplateRecord*& pRecord);
// How many stored records the look-ups have held against the name asked since the store was last
// emptied: what a compile's matching of its symbols costs, whatever the machine.
int64_t GetTemplateRecordsCompared();
void LinkTemplateSymbol(TemplateRecord* pRecord, CSymbol* pSymbol);
void UnlinkSymbolFromTemplateTree(CSymbol* pSymbol);

// ---- the letter codings of the template file ---------------------------------------------------
std::string PlatformMaskToLetters(uint32_t nMask);
uint32_t LettersToPlatformMask(const std::string& strLetters);
std::string FeatureFlagsToLetters(uint32_t nFlags);
uint32_t LettersToFeatureFlags(const std::string& strLetters);
int ParseLevelLetter(const std::string& strField);
bool IsLevelLetter(const std::string& strField);
const char* GetLevelName(int nLevel);
char GetLevelLetter(int nLevel);

// ---- the template file ------------------------------------------------------------------------
// One record in file form (no line break).
void FormatTemplateLine(std::string& strLine, const TemplateRecord& record);
// The logical lines of a template file's text: continuation lines joined, blank lines skipped.
class CTemplateLineReader {
  public:
    explicit CTemplateLineReader(const std::string& strBytes) : m_strBytes(strBytes) {}
    // Empty at the end.
    std::string ReadTemplateLine();

  private:
    bool ReadPhysicalLine(std::string& strLine);
    const std::string& m_strBytes;
    size_t m_nPos = 0;
};
// One record line read into the store (comment lines are skipped by the caller).
void ReadTemplateRecordLine(const std::string& strLine);
// Reads every record of a template file's text into the store.
void ReadCodeTemplatesFrom(const std::string& strBytes);
// The whole store in file form.
std::string FormatCodeTemplates();

// Reads the template file once per run, then the help cross-reference index.
void LoadCodeTemplates();
bool AreCodeTemplatesLoaded();
// Writes the store back; the file it replaces is kept as "BuiltInVariables Old.txt".
bool SaveCodeTemplates();

// The listing form of a record line: cut after \n escapes and at blanks beyond 180 characters.
std::string WrapTemplateLine(const std::string& strLine);
