/*
 * Backs three pages of path fields with one class driven by row tables. A row names the path
 * field, its browse button, the file location it is kept under and the chooser flags, and its
 * position is the index of its path in m_paths. Loading fills m_paths, the browse buttons change
 * entries there, and storing writes them back. The derived pages differ in slot, title, table and
 * whether paths are handled as relative.
 */
#include "app/dialogs/pref_page_folders.h"

#include <iterator>

namespace {

// Flags of 0 mark a folder, other values go to the chooser as they are. The system include file is
// row 3, so its path is m_paths[3].
const FolderRow kDirectories[] = {
    {IDC_PREF_SOURCE_DIR, "Directory for Source Files", FLOC_SourceFileDirectory, IDC_PREF_SOURCE_DIR_BROWSE,
     0},
    {IDC_PREF_INCLUDE_DIR, "Directory for Include  Files", FLOC_UserIncludeFileDirectory,
     IDC_PREF_INCLUDE_DIR_BROWSE, 0},
    {IDC_PREF_SAMPLE_DIR, "Directory for Sample Programs", FLOC_SampleProgramDirectory,
     IDC_PREF_SAMPLE_DIR_BROWSE, 0},
    {IDC_PREF_SYSTEM_INCLUDE_FILE, "System Include Header File Name", FLOC_SystemIncludeFileName,
     IDC_PREF_SYSTEM_INCLUDE_FILE_BROWSE, 0x1000},
    {IDC_PREF_USER_DEFINITIONS_FILE, "User defined variable described", FLOC_UserDefinitionTxt,
     IDC_PREF_USER_DEFINITIONS_FILE_BROWSE, 0x802},
    {IDC_PREF_SPARE_FILE, "Spare Entry", FLOC_SpareEntry, IDC_PREF_SPARE_FILE_BROWSE, 0x802},
    {IDC_PREF_RTTTL_FILE, "RTTTL File", FLOC_RTTTLFileName, IDC_PREF_RTTTL_FILE_BROWSE, 0x1000},
};

const FolderRow kRcxDirectories[] = {
    {IDC_PREF_FAST_LOADER_2400, "Fast Loader @ 2400 Baud, No Complements", FLOC_FastLoadFW2400FileName,
     IDC_PREF_FAST_LOADER_2400_BROWSE, 0x1000},
    {IDC_PREF_FAST_LOADER_4800, "Fast Loader @ 4800 Baud, No Complements", FLOC_FastLoadFW4800FileName,
     IDC_PREF_FAST_LOADER_4800_BROWSE, 0x1000},
    {IDC_PREF_FAST_LOADER_4800_COMPLEMENTS, "Fast Loader @ 4800 Baud, Complements",
     FLOC_FastLoadFW4800ComplementsFName, IDC_PREF_FAST_LOADER_4800_COMPLEMENTS_BROWSE, 0x1000},
};

const FolderRow kNxtDirectories[] = {
    {IDC_PREF_UPLOAD_DIR, "Upload File Directory", FLOC_SaveFileDirectory, IDC_PREF_UPLOAD_DIR_BROWSE, 0},
    {IDC_PREF_NXT_SYSTEM_DIR, "NXT System Files Directory", FLOC_NxtSystemFilesDirectory,
     IDC_PREF_NXT_SYSTEM_DIR_BROWSE, 0},
    {IDC_PREF_NXT_RESOURCE_DIR, "NXT System Resource Files Directory", FLOC_NxtSystemRsrcFilesDirectory,
     IDC_PREF_NXT_RESOURCE_DIR_BROWSE, 0},
    {IDC_PREF_NXT_SOUND_DIR, "NXT Sound Resource Files Directory", FLOC_NxtSoundRsrcFilesDirectory,
     IDC_PREF_NXT_SOUND_DIR_BROWSE, 0},
    {IDC_PREF_NXT_ICON_DIR, "NXT Icon (Picture) Resource Files Directory", FLOC_NxtIconRsrcFilesDirectory,
     IDC_PREF_NXT_ICON_DIR_BROWSE, 0},
};

// The chooser flags of a folder row: the path must exist.
constexpr unsigned kFolderFlags = 0x800;

} // namespace

// The table is kept by pointer, so it must outlive the page, as the static tables above do.
// m_paths gets its full size here because the loops index it without growing it.
FolderPage::FolderPage(int nSlot, const char* pszTitle, const FolderRow* pRows, int nRows, bool bRelative)
    : PreferencePage(nSlot, pszTitle), m_paths(static_cast<size_t>(nRows)), m_pRows(pRows), m_nRows(nRows),
      m_bRelative(bRelative) {}

void FolderPage::LoadFromSettings() {
    for (int i = 0; i < m_nRows; ++i) {
        // The two loaders take their arguments in opposite order.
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
    // The table is compared as well as the id because pages reuse ids: 1164 is the user
    // definitions file here but the system files directory on the NXT page, where it must be
    // registered.
    for (int i = 0; i < m_nRows; ++i)
        // The "Directories" page leaves its user-definitions and RTTTL rows out of the Enter rule.
        if (!(m_pRows == kDirectories && m_pRows[i].nField == IDC_PREF_RTTTL_FILE) &&
            !(m_pRows == kDirectories && m_pRows[i].nField == IDC_PREF_USER_DEFINITIONS_FILE))
            RegisterNumberField(m_pRows[i].nField);
}

void FolderPage::OnButton(int nId) {
    for (int i = 0; i < m_nRows; ++i) {
        const FolderRow& row = m_pRows[i];
        if (row.nBrowse != nId)
            continue;
        std::string& strMember = m_paths[static_cast<size_t>(i)];
        unsigned nFlags = row.nFlags;
        // A folder row has its path made relative first, so the comparison after the chooser is
        // against that form.
        if (nFlags == 0) {
            MakeRelativePath(strMember);
            nFlags = kFolderFlags;
        }
        std::string strChosen = strMember;
        // The last argument is true when the flags lack OFN_FILEMUSTEXIST, 0x1000 on Windows: true
        // for 0x802 and a folder's 0x800, false for 0x1000. A false answer ends the press without
        // marking the page as modified.
        if (!BrowseFileLocation(strChosen, row.nEntry, nFlags, m_bRelative,
                                (nFlags & OFN_FILEMUSTEXIST) == 0))
            return;
        // Choosing the same path again does not count as an edit.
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
// Unlike the other two pages, this one loads its paths through LoadFileLocation and browses with
// the relative flag off.
RcxDirectoriesPage::RcxDirectoriesPage()
    : FolderPage(5, "RCX Directories", kRcxDirectories, static_cast<int>(std::size(kRcxDirectories)), false) {
}
NxtDirectoriesPage::NxtDirectoriesPage()
    : FolderPage(6, "NXT Directories", kNxtDirectories, static_cast<int>(std::size(kNxtDirectories)), true) {}
