// The template windows' logic over the template store and the help index.
#include "editor/templates/template_window_model.h"

#include "compiler/frontend/symbols.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "editor/templates/help_xref.h"
#include "editor/templates/template_store.h"

#include <algorithm>

namespace {
// The sample box shows '\n' line breaks; the keyword positions count CR LF as one character, so
// they are positions in this text too.
std::string ToViewText(const std::string& strText) {
    std::string strOut;
    strOut.reserve(strText.size());
    for (size_t n = 0; n < strText.size(); ++n) {
        // The CR of a CR LF pair is dropped and its LF is copied on the next pass, while a CR on
        // its own becomes a line break. So "a", CR, LF, "b", CR, "c" (6 characters) comes out as
        // "a", LF, "b", LF, "c" (5).
        if (strText[n] == '\r') {
            if (n + 1 < strText.size() && strText[n + 1] == '\n')
                continue;
            strOut += '\n';
            continue;
        }
        strOut += strText[n];
    }
    return strOut;
}
// The description box's form of a help text.
std::string DescriptionOf(const std::string& strHelp) {
    std::string strText = HelpEscapesToText(strHelp);
    std::replace(strText.begin(), strText.end(), '\r', '\n');
    return strText;
}
} // namespace

// The new texts are built in locals first, so that they can be compared with the ones shown.
// Without an item or a record everything is cleared and the result is true, even if the fields
// were empty before.
bool CTemplateHelpModel::Refresh(const ITemplateTree& tree, TemplateTreeItem item) {
    hItem = item;
    TemplateRecord* pRecord = item ? tree.GetItemRecord(item) : nullptr;
    std::string strNewName, strNewDescription, strNewDeclaration;
    if (item && pRecord) {
        strNewName = tree.GetItemText(item);
        strNewDescription = DescriptionOf(pRecord->strHelp);
        if (pRecord->pSymbol) {
            pRecord->pSymbol->FormatTypeAndName(strNewDeclaration);
            strNewDeclaration += ";";
        }
    }
    // Taken over before the comparison, so the model points at the new item's record even when its
    // three texts equal the old ones and false is returned.
    m_pRecord = pRecord;
    if (!item || !pRecord) {
        strName.clear();
        strDescription.clear();
        strDeclaration.clear();
        sampleNames.clear();
        nSelectedSample = -1;
        strSampleText.clear();
        nSelStart = nSelEnd = nTopLine = 0;
        return true;
    }
    if (strNewName == strName && strNewDescription == strDescription && strNewDeclaration == strDeclaration)
        return false;
    strName = strNewName;
    strDescription = strNewDescription;
    strDeclaration = strNewDeclaration;
    FillSampleList();
    return true;
}

void CTemplateHelpModel::FillSampleList() {
    sampleNames.clear();
    nSelectedSample = -1;
    strSampleText.clear();
    nSelStart = nSelEnd = nTopLine = 0;
    if (!hItem || !m_pRecord)
        return;
    // Only samples whose platform mask contains the current platform's bit are listed, in the
    // order the index gives them. With none left, nSelectedSample stays -1 and the text stays
    // empty.
    const uint32_t nPlatformBit = PlatformFeatureBit(GetPlatformType());
    for (uint32_t nIndex : g_helpXRefIndex.FindKeyword(m_pRecord->strText)) {
        std::string strFile;
        uint32_t nMask = 0;
        if (g_helpXRefIndex.GetXRefFileEntry(nIndex, strFile, nMask) && (nMask & nPlatformBit) != 0 &&
            IsSafeSampleName(strFile))
            sampleNames.push_back(strFile);
    }
    if (!sampleNames.empty())
        ShowSelectedSample(0);
}

// nPosition must be an offset inside strSampleText, since it is added to begin(). The selection
// covers the name only as far as CutKeywordAtDelimiter keeps it. With 5 line breaks before the
// use, nTopLine is 4; on the first line it is held at 0.
void CTemplateHelpModel::SelectKeywordAt(int nPosition) {
    nSelStart = nPosition;
    nSelEnd = nPosition + int(CutKeywordAtDelimiter(strName).size());
    const int nLine = int(std::count(strSampleText.begin(), strSampleText.begin() + nPosition, '\n'));
    nTopLine = std::max(0, nLine - 1); // the use stands one line below the top
}

void CTemplateHelpModel::ShowSelectedSample(int nIndex) {
    strSampleText.clear();
    nSelStart = nSelEnd = nTopLine = 0;
    if (nIndex < 0 || nIndex >= int(sampleNames.size()))
        return;
    // Set before the file is read, so a sample that can't be read stays the chosen one, with an
    // empty text and no selection.
    nSelectedSample = nIndex;
    std::string strFile;
    if (!ReadWholeFile(MakeSampleProgramPath(sampleNames[size_t(nIndex)]), strFile))
        return;
    strSampleText = ToViewText(strFile);
    const int nFound = FindKeywordFrom(strName, 0, strSampleText);
    if (nFound >= 0)
        SelectKeywordAt(nFound);
}

bool CTemplateHelpModel::FindKeywordInSample(bool bBackwards) {
    int nFound;
    if (bBackwards) {
        nFound = FindKeywordBefore(strName, nSelStart, strSampleText);
    } else {
        // With a selection from 10 to 14 the search goes on at 15. If nothing follows, it starts
        // again at 0 and accepts a use up to and including nSelStart, so a keyword that occurs
        // once is found again at its own place and the result is still true.
        nFound = FindKeywordFrom(strName, nSelEnd + 1, strSampleText);
        if (nFound < 0) {
            const int nFirst = FindKeywordFrom(strName, 0, strSampleText);
            nFound = nFirst >= 0 && nFirst <= nSelStart ? nFirst : -1;
        }
    }
    if (nFound < 0)
        return false;
    SelectKeywordAt(nFound);
    return true;
}

// ---- the editor ---------------------------------------------------------------------------------

std::string TextToHelpEscapes(const std::string& strText) {
    std::string strOut;
    for (size_t n = 0; n < strText.size(); ++n) {
        const char c = strText[n];
        if (c == '\r' || c == '\n') {
            const char cNext = n + 1 < strText.size() ? strText[n + 1] : '\0';
            // Two different break characters in a row count as one break, two equal ones as two:
            // CR LF gives one \n escape, LF LF gives two. The \r escape is not written here.
            if ((cNext == '\r' || cNext == '\n') && cNext != c)
                ++n; // a CR LF or LF CR pair is one break
            strOut += "\\n";
            continue;
        }
        strOut += c;
    }
    return strOut;
}

// Sets the edit fields and their saved copies together, so right after it nothing counts as
// edited. The description is not set here; the base class's Refresh fills it.
void CTemplateEditorModel::LoadFromRecord() {
    if (m_pRecord) {
        strLevel = GetLevelName(m_pRecord->nLevel);
        strPlatforms = PlatformMaskToLetters(m_pRecord->nPlatformMask);
        strFeatures = FeatureFlagsToLetters(m_pRecord->nFeatureFlags);
        strSavedHelp = m_pRecord->strHelp;
    } else {
        strLevel.clear();
        strPlatforms = PlatformMaskToLetters(kAllTemplateBits);
        strFeatures = "BITD";
        strSavedHelp.clear();
    }
    strSavedLevel = strLevel;
    strSavedPlatforms = strPlatforms;
    strSavedFeatures = strFeatures;
}

bool CTemplateEditorModel::Refresh(const ITemplateTree& tree, TemplateTreeItem item) {
    // Must come first: hItem, m_pRecord and the edit fields still belong to the old item here.
    // After the next line the old edits would go into the new item's record.
    StoreEditedItem();
    m_pRecord = item ? tree.GetItemRecord(item) : nullptr;
    LoadFromRecord();
    // The help window's fields are compared anew for the new item.
    strName.clear();
    return CTemplateHelpModel::Refresh(tree, item);
}

bool CTemplateEditorModel::StoreEditedItem() {
    // ForgetItem zeroes only hItem and leaves m_pRecord set, so the item is tested too; after a
    // clearing of the tree nothing is written through the old pointer.
    if (!hItem || !m_pRecord)
        return false;
    // Compared in the description box's form, because strDescription holds real line breaks and
    // strSavedHelp holds escapes.
    const bool bHelpChanged = strDescription != DescriptionOf(strSavedHelp);
    if (!bHelpChanged && strPlatforms == strSavedPlatforms && strLevel == strSavedLevel &&
        strFeatures == strSavedFeatures)
        return false;
    if (bHelpChanged) // an unedited help keeps its own escapes
        m_pRecord->strHelp = TextToHelpEscapes(strDescription);
    m_pRecord->nPlatformMask = LettersToPlatformMask(strPlatforms);
    m_pRecord->nFeatureFlags = LettersToFeatureFlags(strFeatures);
    m_pRecord->nLevel = ParseLevelLetter(strLevel);
    // Reads the stored values back, so the fields show the letters and level name the record now
    // yields, and these become the state RevertItem returns to.
    LoadFromRecord();
    return true;
}

// Changes the fields only. Edits already stored, for instance by moving to another item, have
// become the saved state and are not undone.
void CTemplateEditorModel::RevertItem() {
    strDescription = DescriptionOf(strSavedHelp);
    strPlatforms = strSavedPlatforms;
    strLevel = strSavedLevel;
    strFeatures = strSavedFeatures;
}

bool CTemplateEditorModel::SaveChanges() {
    // SaveCodeTemplates writes the records, not these fields, so pending edits have to reach the
    // record first. The result tells only how the file write went.
    StoreEditedItem();
    return SaveCodeTemplates();
}
