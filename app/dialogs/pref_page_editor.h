// The "Editor" page: the editor's behaviour, one font face and size for all text, and the eight
// text colours shown as samples that open the font and colour chooser.
#pragma once
#include "app/dialogs/preference_page.h"

// The page's controls.
enum : int {
    IDC_PREF_AUTO_SAVE = 1118,
    IDC_PREF_KEYWORD_COLORING = 1119,
    IDC_PREF_LINE_NUMBERS = 1120,
    IDC_PREF_CODE_COMPLETION = 1124,
    IDC_PREF_RECYCLE_BIN = 1127,
    IDC_PREF_SPACES_FOR_TABS = 1126,
    IDC_PREF_TAB_SIZE = 1848,
    IDC_PREF_RECENT_FILES = 1852,
    IDC_PREF_SMART_INDENTING = 1121, // group: smart indenting
    IDC_PREF_DONT_INDENT_PREPROCESSOR = 1122,
    IDC_PREF_MATCH_BRACES = 1123,
    IDC_PREF_FONT_LABEL = 1850, // group: font, size and colours
    // The colour samples, one per category in category order.
    IDC_PREF_SAMPLE_NORMAL_TEXT = 1128,
    IDC_PREF_SAMPLE_COMMENTS = 1129,
    IDC_PREF_SAMPLE_NUMBERS = 1130,
    IDC_PREF_SAMPLE_OPERATORS = 1131,
    IDC_PREF_SAMPLE_KEYWORDS = 1132,
    IDC_PREF_SAMPLE_INTRINSICS = 1133,
    IDC_PREF_SAMPLE_PREPROCESSOR = 1134,
    IDC_PREF_SAMPLE_ASSEMBLY = 1135,
};

struct EditorColourCategory {
    int nSample;
    const char* pszLabel;
    const char* pszSampleText;
};
extern const EditorColourCategory g_aEditorColours[8];

class EditorPage : public PreferencePage {
  public:
    EditorPage();
    void LoadFromSettings() override;
    void StoreToSettings() override;
    void OnInitDialog() override;
    std::string ControlText(int nId) override;
    bool OwnsControlText(int nId) override {
        return nId == IDC_PREF_FONT_LABEL ||
               (nId >= IDC_PREF_SAMPLE_NORMAL_TEXT && nId <= IDC_PREF_SAMPLE_ASSEMBLY);
    }
    void OnButton(int nId) override;

    // What the chooser gave back for a category; false (and nothing changed) when it equals the page's.
    bool TakeChosenFont(int nIndex, const std::string& strFace, int32_t nSize, int32_t nColour);

    int32_t m_bAutoSave = 0, m_bKeywordColoring = 0, m_bSpacesForTabs = 0, m_bSmartIndenting = 0,
            m_bMatchBraces = 0, m_bDontIndentPreprocessor = 0, m_nTabSize = 0, m_nRecentFiles = 0;
    int32_t m_anColours[8] = {};
    int32_t m_nFontSize = 0;
    std::string m_strFontFace;
    int32_t m_bLineNumbers = 0, m_bCodeCompletion = 0, m_bRecycleBin = 0;

  protected:
    void DescribeControls(std::vector<PrefControl>& controls) override;
};

// The font chooser the Editor page opens; the window layer installs one, tests their own.
// Answers false on cancel.
using EditorFontChooser = bool (*)(std::string& strFace, int32_t& nSize, int32_t& nColour);
void SetEditorFontChooser(EditorFontChooser pfnChooser);
