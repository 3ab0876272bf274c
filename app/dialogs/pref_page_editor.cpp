#include "app/dialogs/pref_page_editor.h"

#include "app/dialogs/preferences_sheet.h"
#include "core/settings.h"

#include <cstdio>

const EditorColourCategory g_aEditorColours[8] = {
    {1128, "Normal Text", "normal text"},
    {1129, "Comments", "/* ... */  //"},
    {1130, "Numbers", "1234  0x1A2B  3.1416"},
    {1131, "Operators", "= != ++ - || ..."},
    {1132, "Keywords", "for if then do ..."},
    {1133, "Intrinsic variables", "setMotorPower ..."},
    {1134, "Preprocessor Symbols", "preprocessor stmts"},
    {1135, "Assembly statements", "assembly stmts"},
};

namespace {
EditorFontChooser g_pfnFontChooser = nullptr;
int32_t CVeltraSettingsData::*const kColourKeys[8] = {
    &CVeltraSettingsData::normalText,   &CVeltraSettingsData::Comments, &CVeltraSettingsData::Numbers,
    &CVeltraSettingsData::Operators,    &CVeltraSettingsData::Keywords, &CVeltraSettingsData::Intrinsics,
    &CVeltraSettingsData::Rreprocessor, &CVeltraSettingsData::Assembly,
};
} // namespace

void SetEditorFontChooser(EditorFontChooser pfnChooser) {
    g_pfnFontChooser = pfnChooser;
}

EditorPage::EditorPage() : PreferencePage(12, "Editor") {}

void EditorPage::LoadFromSettings() {
    const CVeltraSettingsData& s = theSettings;
    m_bAutoSave = s.AutoSave;
    m_bKeywordColoring = s.KeywordColoring;
    m_bSpacesForTabs = s.UseSpacesForTabs;
    m_bSmartIndenting = s.SmartIndenting;
    m_bMatchBraces = s.MatchCurlyBraces;
    m_bDontIndentPreprocessor = s.DontIndentPreprocessor;
    m_nTabSize = s.TabStops;
    m_nRecentFiles = s.NumbOfRecentFiles;
    for (int i = 0; i < 8; ++i)
        m_anColours[i] = s.*kColourKeys[i];
    m_nFontSize = s.FontSize;
    m_strFontFace = s.FontName;
    m_bLineNumbers = s.SourceLineNumbersInMargin;
    m_bCodeCompletion = s.CodeCompletion;
    m_bRecycleBin = s.MoveFilesToRecycleBin;
}

void EditorPage::StoreToSettings() {
    bool bFontChanged = false;
    {
        CSettingsWriteGuard guard;
        CVeltraSettingsData& s = theSettings;
        s.AutoSave = m_bAutoSave;
        s.KeywordColoring = m_bKeywordColoring;
        s.UseSpacesForTabs = m_bSpacesForTabs;
        s.SmartIndenting = m_bSmartIndenting;
        s.MatchCurlyBraces = m_bMatchBraces;
        s.DontIndentPreprocessor = m_bDontIndentPreprocessor;
        s.TabStops = m_nTabSize;
        s.NumbOfRecentFiles = m_nRecentFiles;
        for (int i = 0; i < 8; ++i)
            s.*kColourKeys[i] = m_anColours[i];
        s.SourceLineNumbersInMargin = m_bLineNumbers;
        s.CodeCompletion = m_bCodeCompletion;
        s.MoveFilesToRecycleBin = m_bRecycleBin;
        if (s.FontName != m_strFontFace || s.FontSize != m_nFontSize) {
            s.FontName = m_strFontFace;
            s.FontSize = m_nFontSize;
            bFontChanged = true;
        }
    }
    if (bFontChanged && m_pSheet)
        m_pSheet->Host().ApplyEditorFontToViews();
}

void EditorPage::OnInitDialog() {
    RegisterNumberField(1848);
    RegisterNumberField(1852);
}

std::string EditorPage::ControlText(int nId) {
    if (nId == 1850) {
        char sz[160];
        std::snprintf(sz, sizeof sz, "Font for all text: %s,  %d pt", m_strFontFace.c_str(),
                      static_cast<int>(m_nFontSize));
        return sz;
    }
    for (const EditorColourCategory& cat : g_aEditorColours)
        if (cat.nSample == nId)
            return cat.pszSampleText;
    return "";
}

void EditorPage::OnButton(int nId) {
    int nIndex = nId - 1128;
    if (nIndex < 0 || nIndex > 7 || !g_pfnFontChooser)
        return;
    std::string strFace = m_strFontFace.substr(0, 31);
    int32_t nSize = m_nFontSize;
    int32_t nColour = m_anColours[nIndex];
    if (g_pfnFontChooser(strFace, nSize, nColour))
        TakeChosenFont(nIndex, strFace, nSize, nColour);
}

bool EditorPage::TakeChosenFont(int nIndex, const std::string& strFace, int32_t nSize, int32_t nColour) {
    if (nIndex < 0 || nIndex > 7)
        return false;
    if (nColour == m_anColours[nIndex] && strFace == m_strFontFace && nSize == m_nFontSize)
        return false;
    m_anColours[nIndex] = nColour;
    m_strFontFace = strFace;
    m_nFontSize = nSize;
    RequestRefresh();
    SetModified();
    return true;
}

void EditorPage::DescribeControls(std::vector<PrefControl>& c) {
    c.push_back(PrefCheck(1118, "Auto save before recompile", m_bAutoSave));
    c.push_back(PrefCheck(1119, "Text coloring for keywords", m_bKeywordColoring));
    c.push_back(PrefCheck(1120, "Show Line Numbers for Source in Margins", m_bLineNumbers));
    c.push_back(PrefCheck(1124, "Enable code completion during editing", m_bCodeCompletion));
    c.push_back(PrefCheck(1127, "Move Source Files to recycle bin instead of delete", m_bRecycleBin));
    c.push_back(PrefCheck(1126, "Use spaces for tab characters", m_bSpacesForTabs));
    // A tab size of 0 would leave every view dividing by zero.
    c.push_back(PrefNumber(1848, "Tab size (chars)", m_nTabSize, 1, 15));
    c.push_back(PrefNumber(1852, "Maximum number of recent files", m_nRecentFiles, 0, 15));
    c.push_back(PrefGroup(0, "Smart Indenting"));
    c.push_back(PrefCheck(1121, "Indent New Lines", m_bSmartIndenting));
    c.push_back(PrefCheck(1122, "Don't indent \"#\" cmds", m_bDontIndentPreprocessor));
    c.push_back(PrefCheck(1123, "Match \"}\" indent with \"{\"", m_bMatchBraces));
    c.push_back(PrefEndGroup());
    c.push_back(PrefGroup(0, "Text Font, Size and Colors"));
    c.push_back(PrefLabel(1850, ""));
    for (const EditorColourCategory& cat : g_aEditorColours) {
        PrefControl sample{EPrefControl::Sample, cat.nSample, cat.pszLabel};
        sample.pnValue = &m_anColours[&cat - g_aEditorColours];
        c.push_back(sample);
    }
    c.push_back(PrefEndGroup());
}
