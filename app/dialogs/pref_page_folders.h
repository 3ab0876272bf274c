// The folder pages "Directories", "RCX Directories" and "NXT Directories": one path field and a
// "Browse" button per remembered file or folder.
#pragma once
#include "app/dialogs/preference_page.h"
#include "core/file_locations.h"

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
