// The source-file registry: every file of one compile, the main file at index 0, then the files
// in the order they were opened; a file's index is the nFileIndex of every source position. The
// registry also lands the compile's messages in their files (through the landing it installs for
// compile_messages.h) and keeps their counters, the once-only texts and the context of inline
// expansions. Here too: the search for a named file through the configured folders,
// the openers with their checks, and the walkers that list source lines into listings.
//
// Documents: the compiler reads a file from the editor's open document when one has its path
// (through ISourceDocumentHost, registered by the shell); otherwise it loads its own document,
// which it keeps between compiles.
#pragma once
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/source_file.h"
#include "core/syntax_object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDocumentWithText;

constexpr int kMaxInlineExpansionLevels = 20;
constexpr int kMaxOnceOnlyTexts = 9;

class CSourceFileList {
  public:
    CSourceFileList();
    ~CSourceFileList();
    CSourceFileList(const CSourceFileList&) = delete;
    CSourceFileList& operator=(const CSourceFileList&) = delete;

    // The start of a compile: counters 0, highest severity 2, no expansion, no files.
    void Reset();

    int GetCount() const { return int(files.size()); }
    CSourceFile* GetFile(int nIndex) const;
    bool HasMainSourceFile() const { return GetFile(0) != nullptr; }
    int GetMainFileLineCount() const;
    std::string GetSourceFilePathName(int nIndex) const;
    std::string GetSourceFileName(int nIndex) const;
    int CountSourceLines() const;
    bool IsSystemIncludeFile(int nIndex) const; // kind 2, with no exception for index 0
    // The registered file of the path (compared case-sensitively), null when none.
    CSourceFile* FindRegisteredSourceFile(const std::string& strPath) const;
    // Whether the file is registered at index 1 or above (an include file of the last compile).
    bool ContainsFile(const CSourceFile* pFile) const;

    // Registers a file. With nCheck (the kind of an include) a file already registered under the
    // path, or the main file's path, is refused with a Fatal message.
    bool RegisterSourceFile(int nCheck, CSourceFile* pFile);
    bool RegisterMainSourceFile(CSourceFile* pFile);
    // Every slot holding the file becomes empty; the indexes of the others stay.
    void UnregisterFile(const CSourceFile* pFile);

    void ResetListingPositions();
    bool PrecompiledIncludesValid();
    // Lists the file's lines and messages into a message listing (see WriteCompileMessageListing).
    void WriteFileListing(CSourceFile* pFile, CDocumentWithText* pDocument, bool bListSourceLines);

    // The landing of a message (AddCompileMessage, compile_messages.h): recorded at the position's
    // file and line, with one context line per enclosing inline expansion. A position outside
    // the registry records nothing. Answers whether the message itself was kept.
    bool AddCompileMessage(const CSourcePosition& position, int nSeverity, const std::string& strText,
                           bool bAttachedToCode, bool bAlwaysDeduplicate);
    // A message recorded in the file (CSourceFile::AddFileMessage) and counted when it was kept.
    bool AddFileMessage(CSourceFile& file, int nLine, int nSeverity, const std::string& strText,
                        bool bAttachedToCode, bool bAlwaysDeduplicate);

    // Message counters of the compile; they count the messages that were kept.
    int32_t nHighestSeverity = 2;
    int32_t nInformationCount = 0; // severities 1 and 2
    int32_t nWarningCount = 0;     // 3
    int32_t nErrorCount = 0;       // 4 and above
    int32_t nOnceOnlyCount = 0;
    std::string astrOnceOnlyTexts[kMaxOnceOnlyTexts + 1]; // 1..9 used
    bool bAllOpened = true;                               // cleared by an opener that refused a file

    // Inline-expansion context: levels 1..20.
    int32_t nInlineExpansionDepth = 0;
    CSourcePosition aInlineExpansionPositions[kMaxInlineExpansionLevels + 1];
    std::string astrInlineExpansionNames[kMaxInlineExpansionLevels + 1];

    // Precompiled-header validity (cleared when a restore fails, set before each compile).
    bool bPrecompiledHeadersValid = true;
    // The platform the precompiled headers were made for; -1 when none were made.
    int32_t nPrecompiledPlatform = -1;

    std::vector<CSourceFile*> files;       // not owned
    std::vector<CSourceFile*> cachedFiles; // the precompiled-header file list, not owned

  private:
    void AppendSourceFile(CSourceFile* pFile);
};

// Registry queries of the compile (file index N; an index outside the registry gives false).
bool IsRegisteredSourceFile(int nIndex);     // any file the registry holds
bool IsSystemIncludeFile(int nIndex);        // kind 2; index 0 never, -1 always
bool IsFeatureIncludeFile(int nIndex);       // kind 3; -1 never
bool IsSystemOrFeatureFileIndex(int nIndex); // kind 2 or 3; -1 always
bool IsMarkedSourceFile(int nIndex);         // the "systemFile" mark; 0 never, -1 always
CSourceFile* FindRegisteredSourceFile(const std::string& strPath);
bool GetSourceLineSerial(int nIndex, int nLine, uint32_t& nSerialOut);
bool FindSourceLineBySerial(uint32_t nSerialWanted, CSourcePosition& posOut);
CBreakpointListBase* GetMainFileBreakpointList();
bool MainFileIsCSource();
bool CheckUserFilesUnchanged();

// ---- The compile's messages in the registry (source_file_messages.cpp) ----
// Once per compile for each of the first nine texts while "SingleTypedefConversionError" is on.
void ReportOnce(const CSourcePosition& position, int nSeverity, const std::string& strText);
// Inline-expansion context (the code segments fill it while they expand inline procedures).
void PushInlineExpansion(const CSourcePosition& position, const std::string& strName);
void PopInlineExpansion();
CSourcePosition GetInlineExpansionPosition();
void SetInlineExpansionName(const std::string& strName);
int GetInlineExpansionDepth();

// Every kept message of the compile, file by file in registry order, each file's lines in order
// and its own list last. For tools and tests that want the messages as data.
struct CompileMessageRow {
    int32_t nFileIndex;
    std::string strFilePath;
    int32_t nLine; // 0-based; -1 for a message of the file's own list
    int32_t nSeverity;
    std::string strText;
};
void CollectCompileMessages(const CSourceFileList& registry, std::vector<CompileMessageRow>& rows);
void CollectCompileMessages(std::vector<CompileMessageRow>& rows); // of the compile object's registry

// ---- Finding and opening files ----
// Looks for the file in the folders of the search in turn; on success the name becomes the path
// found. pIncluder: the file whose "#include" names it, whose folder is searched first.
bool FindSourceFile(std::string& strName, const CSourceFile* pIncluder = nullptr);
bool SourceFileExists(const std::string& strName);
// Finds, opens (from an open document or from disk) and registers a file of the kind.
CSourceFile* OpenSourceFile(const std::string& strName, int nKind, const CSourceFile* pIncluder = nullptr);
// The same, telling the user in a message box when the file cannot be opened.
CSourceFile* OpenSourceFileWithMessage(const std::string& strName, int nKind);
// "#include": the kind follows the includer (a file included by the main file is a user include);
// a file that cannot be opened is reported on the include line.
CSourceFile* OpenIncludeFile(const std::string& strName, CSourceFile* pIncluder);
// The system include file named in the settings can be found; otherwise the user is told.
bool CheckSystemIncludeFile();

// The document of a path, not registered: the editor's open document when it has one, else the
// compiler's own loaded document, else one loaded now. Null when the file cannot be read.
CSourceFile* OpenSourceDocument(const std::string& strPath);

// ---- The documents of the source-file template ----
// The editor's open source documents. The shell registers its implementation; tests register a
// fake. Without one, only the compiler's own documents exist.
class ISourceDocumentHost {
  public:
    virtual ~ISourceDocumentHost() = default;
    // The open document whose path equals the path, null when none.
    virtual CSourceFile* FindOpenDocument(const std::string& strPath) = 0;
    // Every open source document.
    virtual void GetOpenDocuments(std::vector<CSourceFile*>& documents) = 0;
};
ISourceDocumentHost* SetSourceDocumentHost(ISourceDocumentHost* pHost); // answers the one replaced
ISourceDocumentHost* GetSourceDocumentHost();

// The open document of the path among the editor's and the compiler's own documents.
CSourceFile* FindOpenSourceDocument(const std::string& strPath);
// Every source document: the editor's, then the compiler's own.
void GetSourceFileDocuments(std::vector<CSourceFile*>& documents);
bool IsSourceDocumentOpen(const CSourceFile* pFile);
// The compiler's own documents: it owns them until they are released.
void KeepLoadedSourceFile(CSourceFile* pFile);                    // takes ownership (no-op if held)
CSourceFile* ReleaseLoadedSourceFile(const std::string& strPath); // hands it to the editor, null if none
void DeleteLoadedSourceFiles();
int GetLoadedSourceFileCount();
// A file being destroyed: out of the registry, the precompiled-header list and the own documents.
void ForgetSourceFile(const CSourceFile* pFile);

// ---- Listing walkers ----
void ListSourceLinesUpTo(CDocumentWithText* pDocument, const CSourcePosition& position);
void ListRemainingMainFileLines(CDocumentWithText* pDocument);
void ListCompiledSourceFiles(CDocumentWithText* pDocument);

// Serial numbers: when the 24-bit counter nears its end, the registry's reset starts it again
// and renumbers the lines of every source document, so no two live objects share a serial.
constexpr uint32_t kSerialRestartThreshold = 0x00C00000;
void RenumberSourceLineSerials();

// Test reset: the registry emptied, own documents deleted, the host back to none (StartFrontEnd
// installs the syntax objects' services again).
void ResetSourceFilesForTests();
