// The "Editor" page: the editor's behaviour, one font face and size for all text, and the eight
// text colours shown as samples that open the font and colour chooser.
#pragma once
#include "app/dialogs/preference_page.h"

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
    bool OwnsControlText(int nId) override { return nId == 1850 || (nId >= 1128 && nId <= 1135); }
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
