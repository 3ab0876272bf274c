/*
 * Runs the compiler inside the test process: it puts the global compile state at known values,
 * compiles or scans a main file, and copies the outcome into plain result structs. Program text
 * comes from a private temporary folder or from in-memory documents that the fake host offers in
 * place of the editor's. Messages, counts and the listing are then read from the source-file
 * registry behind TheCompilation(). Settings, registry, document host and driver are shared by the
 * whole process, so the helper sets them up and undoes them in a fixed order, and two helpers
 * alive at once would disturb each other.
 */
#include "support/compile_helper.h"

#include "compiler/driver/compile_driver.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/config_compile.h"
#include "compiler/frontend/initializer_queries.h"
#include "compiler/frontend/precompiled_headers.h"
#include "compiler/frontend/preprocessor.h"
#include "compiler/frontend/program_node.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/frontend/symbols.h"
#include "compiler/ir/compile_options.h"
#include "core/compile_message.h"
#include "core/paths.h"
#include "core/profile_store.h"
#include "core/settings.h"
#include "core/text_document.h"
#include "core/veltra_doc.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>

namespace fs = std::filesystem;

namespace {

// Leaves the compile object idle, with pass -1 and no token source. The token source is a raw
// pointer to a reader inside a source file, so it must not survive the files it belongs to.
void ResetCompilerStateForTests() {
    ResetSourceFilesForTests();
    InstallCompilerServices(); // the services a test may have replaced
    TheCompilation().nCompilePass = -1;
    TheCompilation().pCurrentTokenSource = nullptr;
}

// The store is replaced before the settings are touched, so the two later steps cannot work on a
// store that an earlier test left in place.
void ResetSettingsToDefaults() {
    SetProfileStoreForTests(nullptr);
    ResetSettingsForTests();
    SerializeAllSettings(theSettings, PROFILE_RESET);
}

// Cuts the text at each '\n' and numbers the lines from 0. The piece after the last '\n' is also a
// line, even when empty: "a\nb\n" gives "a", "b" and "", and an empty text gives one empty line.
void SetDocumentText(CSourceFile& file, const std::string& strText) {
    file.DeleteContents();
    size_t nStart = 0;
    int nLine = 0;
    for (;;) {
        size_t nEnd = strText.find('\n', nStart);
        std::string strLine =
            strText.substr(nStart, nEnd == std::string::npos ? std::string::npos : nEnd - nStart);
        file.AddLine(CSourcePosition(0, nLine++), 0xFFFFFFFFu, strLine.c_str(), int(strLine.size()));
        if (nEnd == std::string::npos)
            break;
        nStart = nEnd + 1;
    }
}

} // namespace

std::string FormatMessageRow(const MessageRow& row) {
    return row.strFile + ":" + std::to_string(row.nLine) + ": " + GetSeverityRow(row.nSeverity).pszName +
           ": " + row.strText;
}

std::ostream& operator<<(std::ostream& stream, const MessageRow& row) {
    return stream << FormatMessageRow(row);
}

// Each row begins with its own line break, so the list starts below the text of the assertion that
// prints it.
std::string DescribeMessages(const std::vector<MessageRow>& rows) {
    std::string strText;
    for (const MessageRow& row : rows)
        strText += "\n  " + FormatMessageRow(row);
    return strText.empty() ? "\n  (none)" : strText;
}

std::vector<MessageRow> CompileResult::WithSeverity(int nSeverity) const {
    std::vector<MessageRow> rows;
    for (const MessageRow& row : messages)
        if (row.nSeverity == nSeverity)
            rows.push_back(row);
    return rows;
}

std::vector<std::string> CompileResult::Texts() const {
    std::vector<std::string> texts;
    for (const MessageRow& row : messages)
        texts.push_back(row.strText);
    return texts;
}

// ---- the fake editor ----

CFakeSourceDocumentHost::CFakeSourceDocumentHost() : pPreviousHost(SetSourceDocumentHost(this)) {}

// The documents go first, while this object can still answer calls. The previous host is put back
// only if this one is still installed; after a reset or a later replacement, restoring it would
// overwrite the newer choice.
CFakeSourceDocumentHost::~CFakeSourceDocumentHost() {
    documents.clear();
    if (GetSourceDocumentHost() == this)
        SetSourceDocumentHost(pPreviousHost);
}

// Paths are compared as exact strings, so two spellings of the same file do not match. With
// duplicates the document opened first wins, and the host keeps ownership of the answer.
CSourceFile* CFakeSourceDocumentHost::FindOpenDocument(const std::string& strPath) {
    for (const auto& pDocument : documents)
        if (pDocument->GetPathName() == strPath)
            return pDocument.get();
    return nullptr;
}

// Appends to the caller's vector without clearing it.
void CFakeSourceDocumentHost::GetOpenDocuments(std::vector<CSourceFile*>& result) {
    for (const auto& pDocument : documents)
        result.push_back(pDocument.get());
}

CSourceFile* CFakeSourceDocumentHost::Open(const std::string& strPath, const std::string& strText,
                                           bool bModified) {
    auto pFile = std::make_unique<CSourceFile>();
    // As the editor does: read the file when it exists, then the user's edits replace the text.
    if (!pFile->OnOpenDocument(strPath))
        pFile->SetPathName(strPath, false);
    SetDocumentText(*pFile, strText);
    // The flag is set last, so that neither loading the file nor replacing its lines can decide
    // it. The pointer returned below is borrowed and stays owned by the host until Close.
    pFile->SetModifiedFlag(bModified);
    documents.push_back(std::move(pFile));
    return documents.back().get();
}

void CFakeSourceDocumentHost::Close(CSourceFile* pFile) {
    for (auto it = documents.begin(); it != documents.end(); ++it)
        if (it->get() == pFile) {
            // The document leaves the list before it is told to close, so a lookup made during
            // OnCloseDocument no longer finds it. The erase invalidates the iterator, which is why
            // the loop must end with the return below.
            std::unique_ptr<CSourceFile> pOwned = std::move(*it);
            documents.erase(it);
            if (!pOwned->OnCloseDocument())
                pOwned.release(); // the compiler keeps it
            return;
        }
}

// ---- the helper ----

std::string MakeTempFolder() {
    // mkdtemp writes the generated name over the X characters, so it needs this modifiable string
    // and not a constant. On failure it gives null, which becomes an empty string.
    std::string strTemplate = (fs::temp_directory_path() / "veltra-compile-XXXXXX").string();
    char* pszFolder = ::mkdtemp(strTemplate.data());
    return pszFolder ? std::string(pszFolder) : std::string();
}

// An empty name, as MakeTempFolder gives on failure, is skipped. Errors go into the unused code
// instead of being thrown, because this runs from a destructor.
void RemoveFolder(const std::string& strFolder) {
    std::error_code error;
    if (!strFolder.empty())
        fs::remove_all(strFolder, error);
}

CCompileHelper::CCompileHelper() : strFolder(MakeTempFolder()) {
    ResetSettingsToDefaults();
    theSettings.IncludeSystemDefinitions = 0; // a bare compiler unless a test asks for the system files
    ResetSourceFiles();
    ResetProgramFolderForTests(strFolder + "/");
}

// The driver stops while the state it worked on is still there, and the folder goes once the
// compiler has let go of its files. The host member is destroyed after this body, so its open
// documents outlive the registry reset.
CCompileHelper::~CCompileHelper() {
    StopCompileDriver();
    ResetCompilerStateForTests();
    ResetProgramFolderForTests("");
    ResetSettingsToDefaults();
    RemoveFolder(strFolder);
}

void CCompileHelper::ResetSourceFiles() {
    ResetCompilerStateForTests();
    SetSourceDocumentHost(&host); // the reset above took it away
}

void CCompileHelper::StartCompileDriver() {
    if (bDriverStarted)
        return;
    InitCompileDriver();
    bDriverStarted = true;
}

// The flag makes a second call harmless, so a test may stop the driver itself before the
// destructor does.
void CCompileHelper::StopCompileDriver() {
    if (!bDriverStarted)
        return;
    ShutdownCompileDriver();
    // What starting the driver installed goes too, so that no later test runs with it.
    SetConfigProgramServices(nullptr);
    bDriverStarted = false;
}

std::string CCompileHelper::PathOf(const std::string& strRelative) const {
    return strFolder + "/" + strRelative;
}

std::string CCompileHelper::AddFile(const std::string& strRelative, const std::string& strText) {
    std::string strPath = PathOf(strRelative);
    std::error_code error;
    fs::create_directories(fs::path(strPath).parent_path(), error);
    // A new file, not the old one truncated: ext4 writes a truncated file's data back to the disk
    // when it is closed, which made each rewrite of a test's main file wait for the disk.
    fs::remove(strPath, error);
    // The stream is closed when the function returns, so the text is written out before the caller
    // can compile the file.
    std::ofstream file(strPath, std::ios::binary | std::ios::trunc);
    file << strText;
    return strPath;
}

CSourceFile* CCompileHelper::OpenDocument(const std::string& strRelative, const std::string& strText,
                                          bool bModified) {
    return host.Open(PathOf(strRelative), strText, bModified);
}

bool CCompileHelper::UseInstalledSystemIncludes() {
    std::error_code error;
    const fs::path installed = fs::read_symlink("/proc/self/exe", error).parent_path() / "Includes";
    // The link's error has to be tested first, because is_directory overwrites the same variable.
    // After a failed read the path would be just "Includes", relative to the working directory.
    if (error || !fs::is_directory(installed, error))
        return false;
    fs::copy(installed, PathOf("Includes"),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    if (error)
        return false;
    // Turned on only after the whole copy succeeded, so a false answer leaves the setting as it
    // was.
    theSettings.IncludeSystemDefinitions = 1;
    return true;
}

// When the main file cannot be opened, the compile is skipped but a result still comes back, with
// bOpened false.
CompileResult CCompileHelper::Compile(const std::string& strMainRelative, eCompileReset kind) {
    StartCompileDriver();
    CSourceFile* pMain = OpenSourceDocument(PathOf(strMainRelative));
    if (pMain)
        CompileDocument(pMain, kind);
    return CollectResult(pMain != nullptr);
}

CompileResult CCompileHelper::ScanTokens(const std::string& strMainRelative) {
    const CCompileOptionsScope options; // as the compile command takes them
    // The registry and the precompiled header cache are emptied so that the scan does not start
    // from files or headers of an earlier compile.
    TheCompilation().sourceFiles.Reset();
    ClearPrecompiledHeaderCache();
    CSourceFile* pMain = OpenSourceDocument(PathOf(strMainRelative));
    const bool bOpened = pMain && TheCompilation().sourceFiles.RegisterMainSourceFile(pMain);
    if (bOpened) {
        CSourceReader& reader = pMain->GetReader();
        // The reader belongs to the main file, so the previous source is saved here and put back
        // after the loop; otherwise the compile object would keep pointing into a document that
        // may be closed later.
        CTokenSource* pPrevious = TheCompilation().pCurrentTokenSource;
        TheCompilation().pCurrentTokenSource = &reader;
        TheCompilation().nCompilePass = passBuildSyntax;
        // A token is read before the test, since currentToken says nothing about this text until
        // the first NextToken.
        do
            reader.NextToken();
        while (reader.currentToken.nCode != tokEOF);
        TheCompilation().nCompilePass = -1;
        TheCompilation().pCurrentTokenSource = pPrevious;
    }
    return CollectResult(bOpened);
}

std::vector<MessageRow> CCompileHelper::Messages() const {
    std::vector<CompileMessageRow> rows;
    CollectCompileMessages(rows);
    // The slash belongs to the prefix, so a sibling folder whose name only begins the same way
    // does not match. With folder /tmp/x, "/tmp/x/sub/a.h" becomes "sub/a.h", while "/tmp/xy/a.h"
    // stays whole.
    const std::string strPrefix = strFolder + "/";
    std::vector<MessageRow> messages;
    for (const CompileMessageRow& row : rows) {
        MessageRow message;
        message.strFile = row.strFilePath.rfind(strPrefix, 0) == 0 ? row.strFilePath.substr(strPrefix.size())
                                                                   : row.strFilePath;
        message.nLine = row.nLine + 1; // a message of the file as a whole (-1) reads as line 0
        message.nSeverity = row.nSeverity;
        message.strText = row.strText;
        messages.push_back(message);
    }
    return messages;
}

CompileResult CCompileHelper::CollectResult(bool bOpened) const {
    CompileResult result;
    result.bOpened = bOpened;
    result.messages = Messages();
    result.nErrors = TheCompilation().sourceFiles.nErrorCount;
    result.nWarnings = TheCompilation().sourceFiles.nWarningCount;
    result.nInformation = TheCompilation().sourceFiles.nInformationCount;
    result.nHighestSeverity = TheCompilation().sourceFiles.nHighestSeverity;

    CVeltraDoc listing;
    WriteCompileMessageListing(&listing, false);
    for (int i = 0; i < listing.GetLineCount(); ++i) {
        // The break goes between lines only, so the listing has none at its end: lines "a" and "b"
        // give "a\nb".
        if (i > 0)
            result.strListing += '\n';
        result.strListing += listing.GetLineString(i);
    }
    return result;
}

// The document is not registered and belongs to the caller. An empty strPath leaves its path
// unset, and the modified flag is cleared after the text is built so that adding lines cannot
// leave it set.
std::unique_ptr<CSourceFile> MakeSourceDocument(const std::string& strText, const std::string& strPath) {
    auto pFile = std::make_unique<CSourceFile>();
    if (!strPath.empty())
        pFile->SetPathName(strPath, false);
    SetDocumentText(*pFile, strText);
    pFile->SetModifiedFlag(false);
    return pFile;
}

std::vector<std::string> DocumentLines(const CDocumentWithText& document) {
    std::vector<std::string> lines;
    for (int i = 0; i < document.GetLineCount(); ++i)
        lines.push_back(document.GetLineString(i));
    return lines;
}

std::vector<CToken> ScanAllTokens(const std::string& strText, int nWhitespaceMode) {
    std::vector<CToken> tokens;
    TheCompilation().sourceFiles.Reset();
    auto pFile = MakeSourceDocument(strText);
    TheCompilation().sourceFiles.RegisterMainSourceFile(pFile.get());
    CSourceReader& reader = pFile->GetReader();
    reader.nWhitespaceMode = nWhitespaceMode;
    // The token is stored before the test, so the end of input is included. The limit stops a
    // reader that never reaches the end; a result of 10000 tokens may therefore lack it.
    do {
        reader.NextToken();
        tokens.push_back(reader.currentToken);
    } while (reader.currentToken.nCode != tokEOF && tokens.size() < 10000);
    pFile.reset();
    TheCompilation().sourceFiles.Reset();
    return tokens;
}
