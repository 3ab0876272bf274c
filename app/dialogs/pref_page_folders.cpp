#include "app/dialogs/pref_page_folders.h"

#include <iterator>

namespace {

const FolderRow kDirectories[] = {
    {1160, "Directory for Source Files", FLOC_SourceFileDirectory, 1108, 0},
    {1163, "Directory for Include  Files", FLOC_UserIncludeFileDirectory, 1109, 0},
    {1166, "Directory for Sample Programs", FLOC_SampleProgramDirectory, 1112, 0},
    {1159, "System Include Header File Name", FLOC_SystemIncludeFileName, 1148, 0x1000},
    {1164, "User defined variable described", FLOC_UserDefinitionTxt, 1145, 0x802},
    {1161, "Spare Entry", FLOC_SpareEntry, 1143, 0x802},
    {1162, "RTTTL File", FLOC_RTTTLFileName, 1144, 0x1000},
};

const FolderRow kRcxDirectories[] = {
    {1085, "Fast Loader @ 2400 Baud, No Complements", FLOC_FastLoadFW2400FileName, 1145, 0x1000},
    {1157, "Fast Loader @ 4800 Baud, No Complements", FLOC_FastLoadFW4800FileName, 1146, 0x1000},
    {1158, "Fast Loader @ 4800 Baud, Complements", FLOC_FastLoadFW4800ComplementsFName, 1147, 0x1000},
};

const FolderRow kNxtDirectories[] = {
    {1163, "Upload File Directory", FLOC_SaveFileDirectory, 1109, 0},
    {1164, "NXT System Files Directory", FLOC_NxtSystemFilesDirectory, 1110, 0},
    {1165, "NXT System Resource Files Directory", FLOC_NxtSystemRsrcFilesDirectory, 1111, 0},
    {1166, "NXT Sound Resource Files Directory", FLOC_NxtSoundRsrcFilesDirectory, 1112, 0},
    {1167, "NXT Icon (Picture) Resource Files Directory", FLOC_NxtIconRsrcFilesDirectory, 1113, 0},
};

// The chooser flags of a folder row: the path must exist.
constexpr unsigned kFolderFlags = 0x800;

} // namespace

FolderPage::FolderPage(int nSlot, const char* pszTitle, const FolderRow* pRows, int nRows, bool bRelative)
    : PreferencePage(nSlot, pszTitle), m_paths(static_cast<size_t>(nRows)), m_pRows(pRows), m_nRows(nRows),
      m_bRelative(bRelative) {}

void FolderPage::LoadFromSettings() {
    for (int i = 0; i < m_nRows; ++i) {
        if (m_bRelative)
            LoadFileLocationRelative(m_pRows[i].nEntry, m_paths[static_cast<size_t>(i)]);
        else
            LoadFileLocation(m_paths[static_cast<size_t>(i)], m_pRows[i].nEntry);
    }
}

void FolderPage::StoreToSettings() {
    for (int i = 0; i < m_nRows; ++i)
        SaveFileLocation(m_paths[static_cast<size_t>(i)], m_pRows[i].nEntry);
}

void FolderPage::OnInitDialog() {
    for (int i = 0; i < m_nRows; ++i)
        // The "Directories" page leaves its RTTTL row out of the Enter rule.
        if (!(m_pRows == kDirectories && m_pRows[i].nField == 1162) &&
            !(m_pRows == kDirectories && m_pRows[i].nField == 1164))
            RegisterNumberField(m_pRows[i].nField);
}

void FolderPage::OnButton(int nId) {
    for (int i = 0; i < m_nRows; ++i) {
        const FolderRow& row = m_pRows[i];
        if (row.nBrowse != nId)
            continue;
        std::string& strMember = m_paths[static_cast<size_t>(i)];
        unsigned nFlags = row.nFlags;
        if (nFlags == 0) {
            MakeRelativePath(strMember);
            nFlags = kFolderFlags;
        }
        std::string strChosen = strMember;
        if (!BrowseFileLocation(strChosen, row.nEntry, nFlags, m_bRelative,
                                (nFlags & OFN_FILEMUSTEXIST) == 0))
            return;
        if (strChosen != strMember) {
            strMember = strChosen;
            RequestRefresh();
            SetModified();
        }
        return;
    }
}

void FolderPage::DescribeControls(std::vector<PrefControl>& c) {
    for (int i = 0; i < m_nRows; ++i) {
        c.push_back(PrefText(m_pRows[i].nField, m_pRows[i].pszLabel, m_paths[static_cast<size_t>(i)]));
        c.push_back(PrefBrowse(m_pRows[i].nBrowse, m_pRows[i].nField));
    }
}

DirectoriesPage::DirectoriesPage()
    : FolderPage(4, "Directories", kDirectories, static_cast<int>(std::size(kDirectories)), true) {}
RcxDirectoriesPage::RcxDirectoriesPage()
    : FolderPage(5, "RCX Directories", kRcxDirectories, static_cast<int>(std::size(kRcxDirectories)), false) {
}
NxtDirectoriesPage::NxtDirectoriesPage()
    : FolderPage(6, "NXT Directories", kNxtDirectories, static_cast<int>(std::size(kNxtDirectories)), true) {}
