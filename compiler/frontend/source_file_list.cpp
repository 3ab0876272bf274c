/*
 * Keeps the registry of the files a compile uses, resolves and opens them by name, and writes
 * their lines and messages as listings. An include goes from name to path in FindSourceFile, is
 * reused or loaded as a document, and then gets its index from RegisterSourceFile. The registry
 * holds plain pointers, and the documents belong to the editor or to the loaded list kept here.
 * Positions and include links refer to files by index, so an index must stay put until Reset. The
 * listing walkers share each file's current line as the mark of what has been written, which
 * ResetListingPositions sets back.
 */
#include "compiler/frontend/source_file_list.h"

#include "compiler/frontend/compile_messages.h"
#include "compiler/ir/compile_options.h"
#include "core/file_locations.h"
#include "core/info_output.h"
#include "core/message_box.h"
#include "core/paths.h"
#include "core/slot.h"
#include "core/text_line.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace {

// The string starts empty and TryFolder refuses an empty folder, so a location that yields no text
// just drops out of the search.
std::string LocationPath(FileLocationId nId) {
    std::string strPath;
    LoadFileLocation(strPath, nId);
    return strPath;
}

// Not owned. While it is null, lookups see only the files the compiler loaded itself.
ISourceDocumentHost* s_pSourceDocumentHost = nullptr;

// While set, ForgetSourceFile clears the registry slots but leaves the loaded list alone.
bool s_bDeletingLoadedFiles = false;

// The documents the compiler loaded itself, kept between compiles. At exit they go with the list,
// which they must not search while it is being destroyed.
struct CLoadedSourceFiles {
    std::vector<std::unique_ptr<CSourceFile>> files;
    // The flag is never lowered here, because the list is gone for good afterwards.
    ~CLoadedSourceFiles() {
        s_bDeletingLoadedFiles = true;
        files.clear();
    }
};
std::vector<std::unique_ptr<CSourceFile>>& LoadedFiles() {
    static CLoadedSourceFiles s_loaded;
    return s_loaded.files;
}

std::string UpperCase(std::string strText) {
    // std::toupper is undefined for negative values, so a char above 127 has to pass through
    // unsigned char first.
    for (char& c : strText)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return strText;
}

// Decides whether FindSourceFile also searches the NXT folders.
bool IsNxtFamilySources() {
    int nPlatform = CompileOptions().PlatformType;
    return nPlatform == 1 || nPlatform == 15;
}

bool IsAbsolutePath(const std::string& strPath) {
    return !strPath.empty() && strPath[0] == '/';
}

// "%s%s" after a separator, "%s/%s" otherwise.
std::string JoinFolder(const std::string& strFolder, const std::string& strName) {
    if (!strFolder.empty() && strFolder.back() == '/')
        return strFolder + strName;
    // An empty folder would turn "x.h" into "/x.h" in the root, which is why TryFolder rejects
    // empty folders before joining.
    return strFolder + "/" + strName;
}

// "./x" and "a/../x" name the same file as "x"; the registry compares paths as text.
std::string NormalPath(const std::string& strPath) {
    // This works on the text alone: links are not followed, so two names that reach one file
    // through a link remain different paths.
    std::string strNormal = std::filesystem::path(strPath).lexically_normal().string();
    return strNormal.empty() ? strPath : strNormal;
}

// The name is written only on success, so a caller can try one place after another with the same
// variable.
bool TryPath(const std::string& strCandidate, std::string& strName) {
    if (strCandidate.empty() || !FileExists(strCandidate))
        return false;
    strName = NormalPath(strCandidate);
    return true;
}

// An absolute name is refused because joining it would build a path such as "/inc//a.h" from
// "/inc" and "/a.h".
bool TryFolder(const std::string& strFolder, const std::string& strFile, std::string& strName) {
    if (strFolder.empty() || IsAbsolutePath(strFile))
        return false;
    return TryPath(JoinFolder(strFolder, strFile), strName);
}

void DestroyNewDocument(CSourceFile* pFile) {
    auto& files = LoadedFiles();
    for (auto it = files.begin(); it != files.end(); ++it)
        if (it->get() == pFile) {
            // Ownership leaves the list before the erase, and the file dies at the return. Its
            // destructor therefore runs against a list that is whole and no longer holds the file.
            std::unique_ptr<CSourceFile> pOwned = std::move(*it);
            files.erase(it);
            return; // deleted here
        }
    delete pFile;
}

// Besides the fatal message, this clears bAllOpened, which stays false until the next Reset.
void ReportRefusedInclude(const char* pszFormat, const std::string& strPath) {
    ReportAtCurrentToken(sevFatal, pszFormat, strPath.c_str());
    TheCompilation().sourceFiles.bAllOpened = false;
}

} // namespace

CSourceFileList::CSourceFileList() = default;

CSourceFileList::~CSourceFileList() = default;

// Empties the registry and its counters for a new compile. The documents themselves stay open with
// their owners.
void CSourceFileList::Reset() {
    nErrorCount = 0;
    nWarningCount = 0;
    nInformationCount = 0;
    nHighestSeverity = 2;
    nOnceOnlyCount = 0;
    for (auto& strText : astrOnceOnlyTexts)
        strText.clear();
    nInlineExpansionDepth = 0;
    // The bound is inclusive, so both arrays need kMaxInlineExpansionLevels + 1 entries.
    for (int i = 0; i <= kMaxInlineExpansionLevels; ++i) {
        aInlineExpansionPositions[i] = g_posNone;
        astrInlineExpansionNames[i].clear();
    }
    bAllOpened = true;
    files.clear();
    // The precompiled-header list outlives the registry: a compile that keeps the system symbols
    // registers its files again. The compile command empties it before a full build.
    if (this == &TheCompilation().sourceFiles && (g_nNextSerial & 0x00FFFFFFu) >= kSerialRestartThreshold)
        RenumberSourceLineSerials();
}

// Null has two causes: an index out of range, including -1, and a slot that UnregisterFile
// emptied. Callers must check even for an index below GetCount.
CSourceFile* CSourceFileList::GetFile(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetCount())
        return nullptr;
    return files[size_t(nIndex)];
}

int CSourceFileList::GetMainFileLineCount() const {
    const CSourceFile* pMain = GetFile(0);
    return pMain ? pMain->GetLineCount() : 0;
}

std::string CSourceFileList::GetSourceFilePathName(int nIndex) const {
    const CSourceFile* pFile = GetFile(nIndex);
    return pFile ? pFile->GetPathName() : std::string();
}

std::string CSourceFileList::GetSourceFileName(int nIndex) const {
    const CSourceFile* pFile = GetFile(nIndex);
    return pFile ? PathFileName(pFile->GetPathName()) : std::string();
}

// CountLines leaves out each file's first line object, so files with 10 and 5 line objects add up
// to 9 + 4 = 13.
int CSourceFileList::CountSourceLines() const {
    int nLines = 0;
    for (const CSourceFile* pFile : files)
        if (pFile)
            nLines += pFile->CountLines();
    return nLines;
}

// Index -1, which stands for no file, counts as system include.
bool CSourceFileList::IsSystemIncludeFile(int nIndex) const {
    if (nIndex == -1)
        return true;
    const CSourceFile* pFile = GetFile(nIndex);
    return pFile && pFile->nKind == sfSystemInclude;
}

// Compares the paths as text, so the caller must pass the normalized form that FindSourceFile
// produces.
CSourceFile* CSourceFileList::FindRegisteredSourceFile(const std::string& strPath) const {
    for (CSourceFile* pFile : files)
        if (pFile && pFile->GetPathName() == strPath)
            return pFile;
    return nullptr;
}

// The search starts at 1, so the file in the main slot is not reported.
bool CSourceFileList::ContainsFile(const CSourceFile* pFile) const {
    for (int i = 1; i < GetCount(); ++i)
        if (files[size_t(i)] == pFile)
            return true;
    return false;
}

// The index is the slot number taken before the push. The file in slot 0 gets its breakpoint list
// at once, the others when it is first asked for.
void CSourceFileList::AppendSourceFile(CSourceFile* pFile) {
    int nIndex = GetCount();
    files.push_back(pFile);
    pFile->SetLineFileIndex(nIndex);
    if (nIndex == 0)
        pFile->GetBreakpointList();
}

// nCheck does two jobs: it is the file kind handed to PrepareForCompile, and any value but 0
// (sfMain) turns on the duplicate checks. A refused file is left unregistered and still belongs to
// the caller.
bool CSourceFileList::RegisterSourceFile(int nCheck, CSourceFile* pFile) {
    if (!pFile)
        return false;
    if (nCheck) {
        const std::string& strPath = pFile->GetPathName();
        if (FindRegisteredSourceFile(strPath)) {
            ReportRefusedInclude("Include file '%s' has already been opened in precompiled header", strPath);
            return false;
        }
        if (HasMainSourceFile() && GetFile(0)->GetPathName() == strPath) {
            ReportRefusedInclude("Include file '%s' is also main source file name!!", strPath);
            return false;
        }
    }
    // Appending comes first so that the file and its lines already carry the new index when
    // PrepareForCompile renumbers positions.
    AppendSourceFile(pFile);
    pFile->PrepareForCompile(nCheck);
    pFile->SetCurrentLine(-1);
    pFile->bDescendPending = false;
    return true;
}

// Clears the counters but not the registry, so the file gets index 0 only when Reset has run
// before.
bool CSourceFileList::RegisterMainSourceFile(CSourceFile* pFile) {
    nWarningCount = 0;
    nErrorCount = 0;
    nOnceOnlyCount = 0;
    return RegisterSourceFile(0, pFile);
}

// The slot is set to null instead of erased, since other files are addressed by index: with files
// 0, 1 and 2, dropping 1 leaves 2 at index 2. The cached list is closed up instead.
void CSourceFileList::UnregisterFile(const CSourceFile* pFile) {
    for (auto& pSlot : files)
        if (pSlot == pFile)
            pSlot = nullptr;
    cachedFiles.erase(std::remove(cachedFiles.begin(), cachedFiles.end(), pFile), cachedFiles.end());
}

void CSourceFileList::ResetListingPositions() {
    for (CSourceFile* pFile : files)
        if (pFile) {
            pFile->SetCurrentLine(-1);
            pFile->bDescendPending = false;
        }
}

// With nothing cached, or files cached for another platform, nothing is checked and the answer is
// true. Otherwise an emptied slot after the main file makes the headers invalid, as does a changed
// system or feature include. The check can read a changed file again.
bool CSourceFileList::PrecompiledIncludesValid() {
    if (cachedFiles.empty() || nPrecompiledPlatform != CompileOptions().PlatformType)
        return true;
    for (int i = 1; i < GetCount(); ++i) {
        CSourceFile* pFile = files[size_t(i)];
        if (!pFile)
            return false;
        if (pFile->IsSystemOrFeatureInclude() && !pFile->IsUnchangedSinceCompile())
            return false;
    }
    return true;
}

// Writes a file with its user includes nested after their include lines, then the messages that
// belong to the file as a whole. A system include is held to severity 3 and shows no source lines
// unless include files are viewed.
void CSourceFileList::WriteFileListing(CSourceFile* pFile, CDocumentWithText* pDocument,
                                       bool bListSourceLines) {
    if (!pFile)
        return;
    const bool bViewIncludes = CompileOptions().ViewIncludeFiles != 0;
    int nColour = 15;
    int nMinimum = 2;
    bool bList = bListSourceLines;
    if (pFile->nKind == sfSystemInclude) {
        nColour = 33;
        nMinimum = bViewIncludes ? 2 : 3;
        bList = bViewIncludes && bListSourceLines;
    }
    for (int i = 0; i < pFile->GetLineCount(); ++i) {
        CMessageSourceLine* pLine = pFile->GetMessageLine(i);
        if (!pLine)
            continue;
        // Without source lines only the messages that reach the minimum are written. Otherwise the
        // line object decides what it shows.
        if (!bList) {
            if (pLine->GetMessages() && pLine->GetHighestSeverity() >= nMinimum)
                pLine->GetMessages()->Write(pDocument, nMinimum, false);
        } else {
            pLine->AddMessageIfShown(pDocument, nMinimum, nColour);
        }
        int nIncluded = pLine->nIncludedFileIndex;
        // Only a higher index is followed, so the recursion must end. A line without an include
        // holds -1 and fails this test.
        if (nIncluded > pFile->nFileIndex && !IsSystemOrFeatureFileIndex(nIncluded))
            WriteFileListing(GetFile(nIncluded), pDocument, bListSourceLines);
    }
    // Marks the file as written to its end, so a later walk that starts after the current line
    // finds nothing left.
    pFile->SetCurrentLine(pFile->GetLineCount());
    if (CCompileMessageList* pOwn = pFile->GetFileMessages())
        pOwn->Write(pDocument, nMinimum, true);
}

// ---- registry queries ----

bool IsRegisteredSourceFile(int nIndex) {
    return nIndex >= 0 && nIndex < TheCompilation().sourceFiles.GetCount() &&
           TheCompilation().sourceFiles.GetFile(nIndex);
}

// Index 0 is never a system include, whatever kind that file has, while -1 is one.
bool IsSystemIncludeFile(int nIndex) {
    if (nIndex == 0)
        return false;
    return TheCompilation().sourceFiles.IsSystemIncludeFile(nIndex);
}

// Unlike the system tests, -1 answers false here.
bool IsFeatureIncludeFile(int nIndex) {
    const CSourceFile* pFile =
        IsRegisteredSourceFile(nIndex) ? TheCompilation().sourceFiles.GetFile(nIndex) : nullptr;
    return pFile && pFile->GetKind() == sfFeatureInclude;
}

bool IsSystemOrFeatureFileIndex(int nIndex) {
    if (nIndex == -1)
        return true;
    const CSourceFile* pFile = TheCompilation().sourceFiles.GetFile(nIndex);
    return pFile && pFile->IsSystemOrFeatureInclude();
}

// Goes by the mark set on the file, not by its kind. Index 0 is never marked and -1 always is.
bool IsMarkedSourceFile(int nIndex) {
    if (nIndex == 0)
        return false;
    if (nIndex == -1)
        return true;
    const CSourceFile* pFile = TheCompilation().sourceFiles.GetFile(nIndex);
    return pFile && pFile->bSystemFileMark;
}

CSourceFile* FindRegisteredSourceFile(const std::string& strPath) {
    return TheCompilation().sourceFiles.FindRegisteredSourceFile(strPath);
}

bool GetSourceLineSerial(int nIndex, int nLine, uint32_t& nSerialOut) {
    const CSourceFile* pFile = TheCompilation().sourceFiles.GetFile(nIndex);
    return pFile && pFile->GetLineSerial(nLine, nSerialOut);
}

// Walks the files in index order and stops at the first hit.
bool FindSourceLineBySerial(uint32_t nSerialWanted, CSourcePosition& posOut) {
    for (const CSourceFile* pFile : TheCompilation().sourceFiles.files)
        if (pFile && pFile->FindLineBySerial(nSerialWanted, posOut))
            return true;
    return false;
}

CBreakpointListBase* GetMainFileBreakpointList() {
    CSourceFile* pMain = TheCompilation().sourceFiles.GetFile(0);
    return pMain ? pMain->GetBreakpointList() : nullptr;
}

bool MainFileIsCSource() {
    const CSourceFile* pMain = TheCompilation().sourceFiles.GetFile(0);
    return pMain && pMain->HasCSourceExtension();
}

// Every file must still be registered and exist on disk, but only main and user files are checked
// for changes. System and feature includes are left to PrecompiledIncludesValid. The walk ends at
// the first failure, so later files are not looked at.
bool CheckUserFilesUnchanged() {
    for (CSourceFile* pFile : TheCompilation().sourceFiles.files) {
        if (!pFile || !FileExists(pFile->GetPathName()))
            return false;
        if (!pFile->IsSystemOrFeatureInclude() && !pFile->IsUnchangedSinceCompile())
            return false;
    }
    return true;
}

// ---- finding and opening ----

bool FindSourceFile(std::string& strName, const CSourceFile* pIncluder) {
    // The search runs on a copy and strName changes only on success, so after a failure the caller
    // still has the name as it was given.
    const std::string strFile = SlashesToBackslashes(strName);
    std::string strFound;
    // The includer's folder comes first, as C compilers do for "name" includes.
    if (pIncluder && !IsAbsolutePath(strFile) &&
        TryFolder(PathDriveDir(pIncluder->GetPathName()), strFile, strFound)) {
        strName = strFound;
        return true;
    }
    // The name is tried as it stands first, then in the folder of each registered file in index
    // order, so the main file's folder comes before those of its includes.
    bool bFound = TryPath(strFile, strFound);
    for (int i = 0; !bFound && i < TheCompilation().sourceFiles.GetCount(); ++i)
        if (const CSourceFile* pFile = TheCompilation().sourceFiles.GetFile(i))
            bFound = TryFolder(PathDriveDir(pFile->GetPathName()), strFile, strFound);
    const bool bNxt = IsNxtFamilySources();
    // Serves only the two resource tests: "click.rso" becomes "CLICK.RSO" and matches ".RSO". The
    // folders are still searched with the name's own case.
    const std::string strUpper = UpperCase(strFile);
    if (!bFound)
        bFound = TryFolder(LocationPath(FLOC_SourceFileDirectory), strFile, strFound);
    if (!bFound && bNxt)
        bFound = TryFolder(LocationPath(FLOC_NxtSystemFilesDirectory), strFile, strFound);
    if (!bFound && bNxt)
        bFound = TryFolder(LocationPath(FLOC_NxtSystemRsrcFilesDirectory), strFile, strFound);
    if (!bFound && bNxt && strUpper.find(".RSO") != std::string::npos)
        bFound = TryFolder(LocationPath(FLOC_NxtSoundRsrcFilesDirectory), strFile, strFound);
    if (!bFound && bNxt && strUpper.find(".RIC") != std::string::npos)
        bFound = TryFolder(LocationPath(FLOC_NxtIconRsrcFilesDirectory), strFile, strFound);
    if (!bFound)
        bFound = TryFolder(GetProgramFolder(), strFile, strFound);
    if (!bFound)
        bFound = TryFolder(PathDriveDir(LocationPath(FLOC_SystemIncludeFileName)), strFile, strFound);
    if (!bFound)
        bFound = TryFolder(PathDriveDir(LocationPath(FLOC_UserIncludeFileDirectory)), strFile, strFound);
    if (!bFound)
        bFound = TryFolder(PathDriveDir(LocationPath(FLOC_SampleProgramDirectory)), strFile, strFound);
    if (bFound)
        strName = strFound;
    return bFound;
}

// Searches with a copy because FindSourceFile would overwrite the name with the path it found.
bool SourceFileExists(const std::string& strName) {
    std::string strCopy = strName;
    return FindSourceFile(strCopy);
}

// Opens a document without registering it for the compile. The path is not searched for, so it
// must already be in the form the open documents carry.
CSourceFile* OpenSourceDocument(const std::string& strPath) {
    if (CSourceFile* pOpen = FindOpenSourceDocument(strPath))
        return pOpen;
    auto pFile = std::make_unique<CSourceFile>();
    if (!pFile->OnOpenDocument(strPath))
        return nullptr;
    // The plain pointer is taken before the move, which leaves pFile empty.
    CSourceFile* pLoaded = pFile.get();
    LoadedFiles().push_back(std::move(pFile));
    return pLoaded;
}

// Resolves the name, refuses an include that is already registered, then reuses or loads the
// document and registers it. Refusing before the load avoids reading a file that would be thrown
// away.
CSourceFile* OpenSourceFile(const std::string& strName, int nKind, const CSourceFile* pIncluder) {
    std::string strPath = strName;
    if (!FindSourceFile(strPath, pIncluder))
        return nullptr;
    if (nKind != sfMain) {
        if (TheCompilation().sourceFiles.FindRegisteredSourceFile(strPath)) {
            ReportRefusedInclude("Include file '%s' has already been opened in precompiled header", strPath);
            return nullptr;
        }
        if (TheCompilation().sourceFiles.HasMainSourceFile() &&
            TheCompilation().sourceFiles.GetFile(0)->GetPathName() == strPath) {
            ReportRefusedInclude("Include file '%s' is also main source file name!!", strPath);
            return nullptr;
        }
    }
    // A document open in the editor wins over the disk, so the text in its window is what gets
    // compiled.
    CSourceFile* pFile = FindOpenSourceDocument(strPath);
    bool bMadeHere = false;
    if (!pFile) {
        auto pNew = std::make_unique<CSourceFile>();
        // The kind is set before the open because queries such as IsUserProgram depend on it.
        pNew->nKind = nKind;
        if (!pNew->OnOpenDocument(strPath))
            return nullptr;
        pFile = pNew.get();
        LoadedFiles().push_back(std::move(pNew));
        bMadeHere = true;
    }
    if (!TheCompilation().sourceFiles.RegisterSourceFile(nKind, pFile)) {
        // Only a document made by this call is destroyed on refusal. A reused one belongs to the
        // editor or was loaded earlier.
        if (bMadeHere)
            DestroyNewDocument(pFile);
        return nullptr;
    }
    return pFile;
}

// For a main file the counters are cleared before the open, so they are zero even when it fails.
// Any failure ends in a message box and a null result.
CSourceFile* OpenSourceFileWithMessage(const std::string& strName, int nKind) {
    if (nKind == sfMain) {
        TheCompilation().sourceFiles.nWarningCount = 0;
        TheCompilation().sourceFiles.nErrorCount = 0;
        TheCompilation().sourceFiles.nOnceOnlyCount = 0;
    }
    CSourceFile* pFile = OpenSourceFile(strName, nKind);
    if (!pFile) {
        std::string strError;
        FormatWin32Error(strError);
        char szText[4096];
        if (strName.empty())
            std::snprintf(szText, sizeof szText, "Empty filename specified for source file. \n \n%s",
                          strError.c_str());
        else
            std::snprintf(szText, sizeof szText, "Couldn't open file '%s'. \n \n%s", strName.c_str(),
                          strError.c_str());
        VeltraMessageBox(szText, MB_ICONERROR | MB_TOPMOST);
    }
    return pFile;
}

CSourceFile* OpenIncludeFile(const std::string& strName, CSourceFile* pIncluder) {
    if (!pIncluder)
        return nullptr;
    // An include of the main file is a user include. Deeper ones inherit the kind, so whatever a
    // system header includes is a system include too.
    int nKind = pIncluder->nKind == sfMain ? sfUserInclude : pIncluder->nKind;
    // Cleared so that an EFBIG left by an earlier call is not taken for this file's size.
    errno = 0;
    CSourceFile* pFile = OpenSourceFile(strName, nKind, pIncluder);
    if (!pFile) {
        // Read at once, since the formatting and message calls below may change errno.
        const bool bTooLarge = errno == EFBIG;
        char szText[4096];
        std::snprintf(szText, sizeof szText, "Couldn't open '#include' file '%s'", strName.c_str());
        TheCompilation().sourceFiles.AddFileMessage(*pIncluder, pIncluder->GetCurrentLine(), sevSevere,
                                                    szText, false, true);
        // Refused for its size alone, the file is there: the user is told why.
        if (bTooLarge) {
            std::snprintf(szText, sizeof szText,
                          "Include file '%s' is more than %lld bytes long and is not read", strName.c_str(),
                          static_cast<long long>(CDocumentWithText::kMaxTextFileBytes));
            TheCompilation().sourceFiles.AddFileMessage(*pIncluder, pIncluder->GetCurrentLine(), sevSevere,
                                                        szText, false, true);
        }
        return nullptr;
    }
    if (CMessageSourceLine* pLine = pIncluder->GetMessageLine(pIncluder->GetCurrentLine()))
        pLine->nIncludedFileIndex = pFile->nFileIndex;
    pFile->nIncluderFileIndex = pIncluder->nFileIndex;
    pFile->nIncluderLine = pIncluder->GetCurrentLine();
    return pFile;
}

bool CheckSystemIncludeFile() {
    std::string strPath = LocationPath(FLOC_SystemIncludeFileName);
    if (PathFileName(strPath).empty()) {
        VeltraMessageBox("Use 'Preferences' in 'View' menu to specify the name of system include file",
                         MB_ICONERROR | MB_TOPMOST);
        return false;
    }
    // The search gets a copy so that the message below can show the configured path.
    std::string strFound = strPath;
    if (!FindSourceFile(strFound)) {
        char szText[4096];
        std::snprintf(szText, sizeof szText, "System include file '%s' could not be found", strPath.c_str());
        VeltraMessageBox(szText, MB_ICONERROR | MB_TOPMOST);
        return false;
    }
    return true;
}

// ---- documents of the source-file template ----

ISourceDocumentHost* SetSourceDocumentHost(ISourceDocumentHost* pHost) {
    return ReplaceSlot(s_pSourceDocumentHost, pHost);
}

ISourceDocumentHost* GetSourceDocumentHost() {
    return s_pSourceDocumentHost;
}

// The editor is asked before the loaded list, so its document is preferred when both hold the
// path.
CSourceFile* FindOpenSourceDocument(const std::string& strPath) {
    if (s_pSourceDocumentHost)
        if (CSourceFile* pOpen = s_pSourceDocumentHost->FindOpenDocument(strPath))
            return pOpen;
    for (const auto& pFile : LoadedFiles())
        if (pFile->GetPathName() == strPath)
            return pFile.get();
    return nullptr;
}

// A document can stand in both places. Adding it once keeps callers such as
// RenumberSourceLineSerials from handling it twice.
void GetSourceFileDocuments(std::vector<CSourceFile*>& documents) {
    documents.clear();
    if (s_pSourceDocumentHost)
        s_pSourceDocumentHost->GetOpenDocuments(documents);
    for (const auto& pFile : LoadedFiles())
        if (std::find(documents.begin(), documents.end(), pFile.get()) == documents.end())
            documents.push_back(pFile.get());
}

// Compares addresses only and never reads through pFile.
bool IsSourceDocumentOpen(const CSourceFile* pFile) {
    std::vector<CSourceFile*> documents;
    GetSourceFileDocuments(documents);
    return std::find(documents.begin(), documents.end(), pFile) != documents.end();
}

// The list takes ownership. A file already in it is left alone, because two owners would delete it
// twice.
void KeepLoadedSourceFile(CSourceFile* pFile) {
    if (!pFile)
        return;
    for (const auto& pLoaded : LoadedFiles())
        if (pLoaded.get() == pFile)
            return;
    LoadedFiles().emplace_back(pFile);
}

CSourceFile* ReleaseLoadedSourceFile(const std::string& strPath) {
    auto& files = LoadedFiles();
    for (auto it = files.begin(); it != files.end(); ++it)
        if ((*it)->GetPathName() == strPath) {
            // Ownership passes to the caller. Releasing first means the erase destroys only an
            // empty pointer.
            CSourceFile* pFile = it->release();
            files.erase(it);
            return pFile;
        }
    return nullptr;
}

void DeleteLoadedSourceFiles() {
    s_bDeletingLoadedFiles = true;
    std::vector<std::unique_ptr<CSourceFile>> files;
    // The files move to a local list first, so whatever looks at the loaded list during their
    // destruction finds it empty. The flag is lowered afterwards because the list goes on being
    // used.
    files.swap(LoadedFiles());
    files.clear();
    s_bDeletingLoadedFiles = false;
}

int GetLoadedSourceFileCount() {
    return int(LoadedFiles().size());
}

void ForgetSourceFile(const CSourceFile* pFile) {
    // Done before the flag is tested, so no registry slot keeps a pointer to a deleted file even
    // when all files go at once.
    TheCompilation().sourceFiles.UnregisterFile(pFile);
    if (s_bDeletingLoadedFiles)
        return;
    // A file deleted by its owner outside the list must not be deleted again by it.
    auto& files = LoadedFiles();
    for (auto it = files.begin(); it != files.end(); ++it)
        if (it->get() == pFile) {
            // Released, not deleted: the file's own owner is already deleting it.
            it->release();
            files.erase(it);
            return;
        }
}

// ---- listing walkers ----

namespace {

void ListRemainingLines(CSourceFile& file, CDocumentWithText* pDocument);

// The file's lines up to the line, after its includer's lines up to its include and the lines of
// the files it included before.
void ListLinesUpTo(CSourceFile& file, CDocumentWithText* pDocument, int nLine) {
    if (nLine <= file.GetCurrentLine())
        return;
    // The includer must have a lower index, so this climb towards the main file ends.
    if ((file.nKind == sfUserInclude || file.nKind == sfSystemInclude) && file.nIncluderFileIndex >= 0 &&
        file.nIncluderFileIndex < file.nFileIndex)
        if (CSourceFile* pIncluder = TheCompilation().sourceFiles.GetFile(file.nIncluderFileIndex))
            ListLinesUpTo(*pIncluder, pDocument, file.nIncluderLine);
    const bool bViewIncludes = CompileOptions().ViewIncludeFiles != 0;
    const int nColour = file.nKind == sfSystemInclude ? 33 : 15;
    // A line past the end is held to the last one: in a file of 10 lines, 12 becomes 9.
    int nLast = nLine < file.GetLineCount() ? nLine : file.GetLineCount() - 1;
    for (int i = file.GetCurrentLine() + 1; i <= nLast; ++i) {
        // The rest of an included file is written only when its includer moves on to the next
        // line. Until then calls for positions inside the include can list it piece by piece, and
        // this adds what they left.
        if (file.bDescendPending) {
            file.bDescendPending = false;
            const CMessageSourceLine* pPrevious = file.GetMessageLine(i - 1);
            int nIncluded = pPrevious ? pPrevious->nIncludedFileIndex : -1;
            if (nIncluded > file.nFileIndex)
                if (CSourceFile* pIncluded = TheCompilation().sourceFiles.GetFile(nIncluded))
                    ListRemainingLines(*pIncluded, pDocument);
        }
        file.SetCurrentLine(i);
        CMessageSourceLine* pLine = file.GetMessageLine(i);
        if (!pLine)
            continue;
        // A hidden line still moves the current line and still marks its include as pending. Only
        // its output is dropped.
        bool bHidden =
            file.nKind == sfSystemInclude && !bViewIncludes && pLine->GetHighestSeverity() <= sevInfo;
        if (!bHidden)
            pLine->AddMessageIfShown(pDocument, 0, nColour);
        if (pLine->nIncludedFileIndex >= 0)
            file.bDescendPending = true;
    }
}

// The file's lines after the last one listed, each included file's lines after its include.
void ListRemainingLines(CSourceFile& file, CDocumentWithText* pDocument) {
    const bool bViewIncludes = CompileOptions().ViewIncludeFiles != 0;
    // The cast gives null for a document of another type, which is then treated as no listing.
    const auto* pVeltraDoc = dynamic_cast<const CVeltraDoc*>(pDocument);
    const bool bListing = pVeltraDoc && (pVeltraDoc->IsSourceListing() || pVeltraDoc->IsAssemblyListing());
    int nMinimum;
    int nColour;
    if (file.nKind == sfSystemInclude) {
        // With include files not viewed, a system include needs severity 2 in a listing and 3
        // elsewhere. With them viewed, the minimum is 0 in a listing, which writes every line, and
        // 2 elsewhere.
        nMinimum = bListing ? (bViewIncludes ? 0 : 2) : (bViewIncludes ? 2 : 3);
        nColour = 33;
    } else {
        nMinimum = bListing ? 0 : 1;
        nColour = 15;
    }
    file.bDescendPending = false;
    // An included file that has already been listed to its end has no lines left here, so it is
    // not written twice.
    for (int i = file.GetCurrentLine() + 1; i < file.GetLineCount(); ++i) {
        file.SetCurrentLine(i);
        CMessageSourceLine* pLine = file.GetMessageLine(i);
        if (!pLine)
            continue;
        int nHighest = pLine->GetHighestSeverity();
        // Minimum 0 also passes lines without messages. Above that, a system or feature include
        // line whose highest severity is sevInfo or lower stays out even if it reaches the
        // minimum.
        bool bWrite = nMinimum == 0 ||
                      (nHighest >= nMinimum && !(file.IsSystemOrFeatureInclude() && nHighest <= sevInfo));
        if (bWrite)
            pLine->AddMessageIfShown(pDocument, nMinimum, nColour);
        // Included files always stand after their includer, so this never loops.
        if (pLine->nIncludedFileIndex > file.nFileIndex)
            if (CSourceFile* pIncluded = TheCompilation().sourceFiles.GetFile(pLine->nIncludedFileIndex))
                ListRemainingLines(*pIncluded, pDocument);
    }
}

} // namespace

// A position whose file is not registered lists nothing.
void ListSourceLinesUpTo(CDocumentWithText* pDocument, const CSourcePosition& position) {
    if (CSourceFile* pFile = TheCompilation().sourceFiles.GetFile(position.nFileIndex))
        ListLinesUpTo(*pFile, pDocument, position.nLine);
}

// Finds the main file by kind, from the highest index down, and walks only that one. Its includes
// are reached through their include lines.
void ListRemainingMainFileLines(CDocumentWithText* pDocument) {
    for (int i = TheCompilation().sourceFiles.GetCount() - 1; i >= 0; --i) {
        CSourceFile* pFile = TheCompilation().sourceFiles.GetFile(i);
        if (pFile && pFile->nKind == sfMain) {
            ListRemainingLines(*pFile, pDocument);
            return;
        }
    }
}

void ListCompiledSourceFiles(CDocumentWithText* pDocument) {
    const std::string strTitle = "Compiled Source Files";
    AppendTextLines(pDocument, 0, 20,
                    strTitle + "\n" + std::string(strTitle.size(), '=') +
                        "\n\nIndex   File Type        Path Name");
    for (int i = 0; i < TheCompilation().sourceFiles.GetCount(); ++i) {
        const CSourceFile* pFile = TheCompilation().sourceFiles.GetFile(i);
        // Emptied slots are skipped but keep their number, so the printed indices can have gaps.
        if (!pFile)
            continue;
        char szLine[4096];
        // The widths match the heading: the index part takes 8 characters and the padded kind 17,
        // so kinds start at column 8 and paths at column 25.
        std::snprintf(szLine, sizeof szLine, "%4d:   %-15s  %s", i, GetSourceFileKindName(pFile->nKind),
                      pFile->GetPathName().c_str());
        AppendTextLines(pDocument, 0, 27, szLine);
    }
}

// ---- serial numbers ----

namespace {

// Keeps the top 8 bits and replaces the low 24 with the next count. With the counter at 0,
// 0x05001234 becomes 0x05000001.
void GiveNewSerial(CSyntaxObject& object) {
    object.nSerial = (object.nSerial & 0xFF000000u) | (++g_nNextSerial & 0x00FFFFFFu);
}

// A null list is allowed and uses up no serial.
void GiveNewSerials(const CCompileMessageList* pList) {
    for (CCompileMessage* p = pList ? pList->GetHead() : nullptr; p; p = p->pNext)
        GiveNewSerial(*p);
}

} // namespace

// Restarts the count at 1 and numbers all open and loaded documents anew: each line, then its
// messages, and last the file's own messages. Serials held elsewhere no longer match afterwards,
// so Reset calls this only once the registry is empty.
void RenumberSourceLineSerials() {
    g_nNextSerial = 0;
    std::vector<CSourceFile*> documents;
    GetSourceFileDocuments(documents);
    for (CSourceFile* pFile : documents) {
        for (int i = 0; i < pFile->GetLineCount(); ++i) {
            CTextLine* pLine = pFile->GetLine(i);
            uint32_t nOld = pLine->nSerial;
            GiveNewSerial(*pLine);
            // A reference equal to the line's old serial points at the line itself and has to
            // follow it. If serial and reference were both 900 and the new serial is 1, both
            // become 1, while a reference to 850 stays.
            if (pLine->nLineRefId == nOld)
                pLine->nLineRefId = pLine->nSerial;
            if (auto* pMessageLine = pLine->AsMessageSourceLine())
                GiveNewSerials(pMessageLine->GetMessages());
        }
        GiveNewSerials(pFile->GetFileMessages());
    }
}

void ResetSourceFilesForTests() {
    // Reset comes first, while the host is still set, because it may renumber and then asks the
    // host for its documents. It also empties the registry before the loaded files are deleted.
    TheCompilation().sourceFiles.Reset();
    TheCompilation().sourceFiles.cachedFiles.clear();
    TheCompilation().sourceFiles.nPrecompiledPlatform = -1;
    TheCompilation().sourceFiles.bPrecompiledHeadersValid = true;
    DeleteLoadedSourceFiles();
    s_pSourceDocumentHost = nullptr;
}
