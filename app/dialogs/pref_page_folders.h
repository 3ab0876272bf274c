// The folder pages "Directories", "RCX Directories" and "NXT Directories": one path field and a
// "Browse" button per remembered file or folder.
#pragma once
#include "app/dialogs/preference_page.h"
#include "core/file_locations.h"

// The "Directories" page's controls: each path field and its "Browse" button.
enum : int {
    IDC_PREF_SOURCE_DIR = 1160,
    IDC_PREF_SOURCE_DIR_BROWSE = 1108,
    IDC_PREF_INCLUDE_DIR = 1163,
    IDC_PREF_INCLUDE_DIR_BROWSE = 1109,
    IDC_PREF_SAMPLE_DIR = 1166,
    IDC_PREF_SAMPLE_DIR_BROWSE = 1112,
    IDC_PREF_SYSTEM_INCLUDE_FILE = 1159,
    IDC_PREF_SYSTEM_INCLUDE_FILE_BROWSE = 1148,
    IDC_PREF_USER_DEFINITIONS_FILE = 1164,
    IDC_PREF_USER_DEFINITIONS_FILE_BROWSE = 1145,
    IDC_PREF_SPARE_FILE = 1161,
    IDC_PREF_SPARE_FILE_BROWSE = 1143,
    IDC_PREF_RTTTL_FILE = 1162,
    IDC_PREF_RTTTL_FILE_BROWSE = 1144,
};

// The "RCX Directories" page's controls.
enum : int {
    IDC_PREF_FAST_LOADER_2400 = 1085,
    IDC_PREF_FAST_LOADER_2400_BROWSE = 1145,
    IDC_PREF_FAST_LOADER_4800 = 1157,
    IDC_PREF_FAST_LOADER_4800_BROWSE = 1146,
    IDC_PREF_FAST_LOADER_4800_COMPLEMENTS = 1158,
    IDC_PREF_FAST_LOADER_4800_COMPLEMENTS_BROWSE = 1147,
};

// The "NXT Directories" page's controls.
enum : int {
    IDC_PREF_UPLOAD_DIR = 1163,
    IDC_PREF_UPLOAD_DIR_BROWSE = 1109,
    IDC_PREF_NXT_SYSTEM_DIR = 1164,
    IDC_PREF_NXT_SYSTEM_DIR_BROWSE = 1110,
    IDC_PREF_NXT_RESOURCE_DIR = 1165,
    IDC_PREF_NXT_RESOURCE_DIR_BROWSE = 1111,
    IDC_PREF_NXT_SOUND_DIR = 1166,
    IDC_PREF_NXT_SOUND_DIR_BROWSE = 1112,
    IDC_PREF_NXT_ICON_DIR = 1167,
    IDC_PREF_NXT_ICON_DIR_BROWSE = 1113,
};

struct FolderRow {
    int nField;
    const char* pszLabel;
    FileLocationId nEntry;
    int nBrowse;
    unsigned nFlags; // 0: a folder
};

class FolderPage : public PreferencePage {
  public:
    FolderPage(int nSlot, const char* pszTitle, const FolderRow* pRows, int nRows, bool bRelative);
    void LoadFromSettings() override;
    void StoreToSettings() override;
    void OnInitDialog() override;
    void OnButton(int nId) override;

    std::vector<std::string> m_paths; // one per row, in table order

  protected:
    void DescribeControls(std::vector<PrefControl>& controls) override;

  private:
    const FolderRow* m_pRows;
    int m_nRows;
    bool m_bRelative;
};

class DirectoriesPage : public FolderPage {
  public:
    DirectoriesPage();
};
class RcxDirectoriesPage : public FolderPage {
  public:
    RcxDirectoriesPage();
};
class NxtDirectoriesPage : public FolderPage {
  public:
    NxtDirectoriesPage();
};
