/*
 * Moves the editor options between the program settings and a page's members, and lets the user
 * pick a font and colour through an installed chooser. LoadFromSettings fills the members,
 * DescribeControls builds the controls from them, and StoreToSettings writes them back and tells
 * the host about a changed font. A press on a colour sample runs OnButton, the chooser and then
 * TakeChosenFont, which changes the page but not the settings. The eight colours share one index
 * across the sample table, the settings keys and the member array, so these must stay in the same
 * order.
 */
#include "app/dialogs/pref_page_editor.h"

#include "app/dialogs/preferences_sheet.h"
#include "core/settings.h"

#include <cstdio>

// Row i goes with control IDC_PREF_SAMPLE_NORMAL_TEXT + i, since OnButton gets the index by
// subtraction: 1130 - 1128 = 2 is "Numbers". A row moved here alone would show one colour and edit
// another.
const EditorColourCategory g_aEditorColours[8] = {
    {IDC_PREF_SAMPLE_NORMAL_TEXT, "Normal Text", "normal text"},
    {IDC_PREF_SAMPLE_COMMENTS, "Comments", "/* ... */  //"},
    {IDC_PREF_SAMPLE_NUMBERS, "Numbers", "1234  0x1A2B  3.1416"},
    {IDC_PREF_SAMPLE_OPERATORS, "Operators", "= != ++ - || ..."},
    {IDC_PREF_SAMPLE_KEYWORDS, "Keywords", "for if then do ..."},
    {IDC_PREF_SAMPLE_INTRINSICS, "Intrinsic variables", "setMotorPower ..."},
    {IDC_PREF_SAMPLE_PREPROCESSOR, "Preprocessor Symbols", "preprocessor stmts"},
    {IDC_PREF_SAMPLE_ASSEMBLY, "Assembly statements", "assembly stmts"},
};

namespace {
// While this is null, a press on a sample does nothing.
EditorFontChooser g_pfnFontChooser = nullptr;
// Pointers to settings members, in category order, let load and store copy the colours in a loop.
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
        // The inner block ends the guard's life before the host is told about the font.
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
        // Compared before the assignment, as afterwards both sides would be equal and the change
        // would be lost.
        if (s.FontName != m_strFontFace || s.FontSize != m_nFontSize) {
            s.FontName = m_strFontFace;
            s.FontSize = m_nFontSize;
            bFontChanged = true;
        }
    }
    // A page without a sheet still stores its values, but there is no host to tell.
    if (bFontChanged && m_pSheet)
        m_pSheet->Host().ApplyEditorFontToViews();
}

void EditorPage::OnInitDialog() {
    RegisterNumberField(IDC_PREF_TAB_SIZE);
    RegisterNumberField(IDC_PREF_RECENT_FILES);
}

std::string EditorPage::ControlText(int nId) {
    if (nId == IDC_PREF_FONT_LABEL) {
        // snprintf cuts a very long face name, so the text has at most 159 characters and a
        // terminator.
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
    int nIndex = nId - IDC_PREF_SAMPLE_NORMAL_TEXT;
    if (nIndex < 0 || nIndex > 7 || !g_pfnFontChooser)
        return;
    // The chooser works on copies, so a cancel leaves the page as it was.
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
    // The colour belongs to this category, while face and size are the page's single pair and so
    // change for the other samples too.
    m_anColours[nIndex] = nColour;
    m_strFontFace = strFace;
    m_nFontSize = nSize;
    RequestRefresh();
    SetModified();
    return true;
}

void EditorPage::DescribeControls(std::vector<PrefControl>& c) {
    c.push_back(PrefCheck(IDC_PREF_AUTO_SAVE, "Auto save before recompile", m_bAutoSave));
    c.push_back(PrefCheck(IDC_PREF_KEYWORD_COLORING, "Text coloring for keywords", m_bKeywordColoring));
    c.push_back(PrefCheck(IDC_PREF_LINE_NUMBERS, "Show Line Numbers for Source in Margins", m_bLineNumbers));
    c.push_back(
        PrefCheck(IDC_PREF_CODE_COMPLETION, "Enable code completion during editing", m_bCodeCompletion));
    c.push_back(
        PrefCheck(IDC_PREF_RECYCLE_BIN, "Move Source Files to recycle bin instead of delete", m_bRecycleBin));
    c.push_back(PrefCheck(IDC_PREF_SPACES_FOR_TABS, "Use spaces for tab characters", m_bSpacesForTabs));
    // A tab size of 0 would leave every view dividing by zero.
    c.push_back(PrefNumber(IDC_PREF_TAB_SIZE, "Tab size (chars)", m_nTabSize, 1, 15));
    c.push_back(PrefNumber(IDC_PREF_RECENT_FILES, "Maximum number of recent files", m_nRecentFiles, 0, 15));
    c.push_back(PrefGroup(0, "Smart Indenting"));
    c.push_back(PrefCheck(IDC_PREF_SMART_INDENTING, "Indent New Lines", m_bSmartIndenting));
    c.push_back(
        PrefCheck(IDC_PREF_DONT_INDENT_PREPROCESSOR, "Don't indent \"#\" cmds", m_bDontIndentPreprocessor));
    c.push_back(PrefCheck(IDC_PREF_MATCH_BRACES, "Match \"}\" indent with \"{\"", m_bMatchBraces));
    c.push_back(PrefEndGroup());
    c.push_back(PrefGroup(0, "Text Font, Size and Colors"));
    // The text is empty here because ControlText builds it from the current face and size.
    c.push_back(PrefLabel(IDC_PREF_FONT_LABEL, ""));
    for (const EditorColourCategory& cat : g_aEditorColours) {
        PrefControl sample{EPrefControl::Sample, cat.nSample, cat.pszLabel};
        // The loop takes rows by reference so that the address difference gives the row's index; a
        // copied row would break it. The pointer leads into this page, so the page must outlive
        // the control.
        sample.pnValue = &m_anColours[&cat - g_aEditorColours];
        c.push_back(sample);
    }
    c.push_back(PrefEndGroup());
}
