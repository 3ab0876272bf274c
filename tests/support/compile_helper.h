// Compiles program text for tests. A CCompileHelper owns a temporary folder: tests put files in it
// (AddFile) and, where the editor would have a file open with unsaved edits, an open document
// with its own text (OpenDocument). Compile(main) runs the compile command on the main file and
// answers the messages as (file, line, severity, text) rows and the message listing as text;
// ScanTokens(main) only scans the main file's tokens, for tests of the source files and the scanner.
//
// Each helper starts from a clean compiler state (settings at their defaults in a private
// registry store, an empty source-file registry, no open documents) and restores it when it goes.
// The compiler's test fixtures (tests/compiler/compiler_fixture.h) are built on it.
#pragma once
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/frontend/tokenizer.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

// One compile message. The file is the path relative to the helper's folder (or the full path of a
// file outside it); the line is 1-based, 0 for a message that belongs to the file as a whole.
struct MessageRow {
    std::string strFile;
    int nLine = 0;
    int nSeverity = 0;
    std::string strText;

    bool operator==(const MessageRow& other) const {
        return strFile == other.strFile && nLine == other.nLine && nSeverity == other.nSeverity &&
               strText == other.strText;
    }
};
// "file:line: Severity: text", as veltra-probe writes it.
std::string FormatMessageRow(const MessageRow& row);
std::ostream& operator<<(std::ostream& stream, const MessageRow& row);
// The rows one per line, indented, for a failing assertion's output ("(none)" without rows).
std::string DescribeMessages(const std::vector<MessageRow>& rows);

struct CompileResult {
    bool bOpened = false; // the main file could be opened
    std::vector<MessageRow> messages;
    std::string strListing; // the message listing, lines joined by '\n'
    int nErrors = 0;
    int nWarnings = 0;
    int nInformation = 0;
    int nHighestSeverity = 0;

    // The rows of one severity.
    std::vector<MessageRow> WithSeverity(int nSeverity) const;
    // The texts alone, in order.
    std::vector<std::string> Texts() const;
};

// The editor's open documents, for tests: documents the test opened, with their own text.
class CFakeSourceDocumentHost : public ISourceDocumentHost {
  public:
    CFakeSourceDocumentHost();
    ~CFakeSourceDocumentHost() override;

    CSourceFile* FindOpenDocument(const std::string& strPath) override;
    void GetOpenDocuments(std::vector<CSourceFile*>& documents) override;

    // A document of the path holding the text ('\n' separates lines), modified (unsaved) or not.
    CSourceFile* Open(const std::string& strPath, const std::string& strText, bool bModified);
    // The editor closes it: the main file is deleted, an include file goes to the compiler.
    void Close(CSourceFile* pFile);

  private:
    std::vector<std::unique_ptr<CSourceFile>> documents;
    ISourceDocumentHost* pPreviousHost;
};

class CCompileHelper {
  public:
    CCompileHelper();
    ~CCompileHelper();
    CCompileHelper(const CCompileHelper&) = delete;
    CCompileHelper& operator=(const CCompileHelper&) = delete;

    const std::string& GetFolder() const { return strFolder; }
    // The full path of a path relative to the folder.
    std::string PathOf(const std::string& strRelative) const;
    // Writes a file ('\n' separates lines; sub-folders are made); answers its full path.
    std::string AddFile(const std::string& strRelative, const std::string& strText);
    // An open editor document of the file with this text; unsaved edits unless bModified is false.
    CSourceFile* OpenDocument(const std::string& strRelative, const std::string& strText,
                              bool bModified = true);
    void CloseDocument(CSourceFile* pFile) { host.Close(pFile); }
    CFakeSourceDocumentHost& GetHost() { return host; }

    // The compile command on the main file (relative to the folder): ResetCompiler, RunCompiler and
    // the statistics, the whole front end as the Compile command runs it. The compiler's tables are
    // made on first use and deleted with the helper. "IncludeSystemDefinitions" is off in a new
    // helper, so that a test compiles against a bare compiler; UseInstalledSystemIncludes, or a
    // test that puts its own Includes/VeltraIncludes.h in the folder, turns it on. With
    // KeepSystemSymbols the compile reuses the system symbols of the last full build where the
    // compile command allows it (CanKeepSystemSymbols).
    CompileResult Compile(const std::string& strMainRelative, eCompileReset kind = eCompileReset::NewCompile);
    // Copies the system include files installed beside the test program (Includes/) into the
    // folder and turns "IncludeSystemDefinitions" on, as a user's program folder has it. False
    // when the installed files are missing.
    bool UseInstalledSystemIncludes();
    // The scanner alone: registers the main file and reads its tokens to the end of input, with no
    // preprocessor, parser or tables; answers what the scan reported.
    CompileResult ScanTokens(const std::string& strMainRelative);

    // Every message the registered files hold now, file by file; the file relative to the folder.
    std::vector<MessageRow> Messages() const;

    // The compile driver's tables and services (once), for tests that run the compile command
    // themselves; StopCompileDriver deletes the tables and takes the services away again (the
    // helper does when it goes).
    void StartCompileDriver();
    void StopCompileDriver();
    // An empty source-file registry without the compiler's own documents, for the next row of a
    // table; the documents this helper opened stay open.
    void ResetSourceFiles();

  private:
    CompileResult CollectResult(bool bOpened) const;

    std::string strFolder;
    CFakeSourceDocumentHost host;
    bool bDriverStarted = false;
};

// A source document built from text, not on disk ('\n' separates lines); its path is strPath.
std::unique_ptr<CSourceFile> MakeSourceDocument(const std::string& strText, const std::string& strPath = "");

// Every token the reader of a registered main document holding the text gives, up to and
// including the end of input, in the whitespace mode.
std::vector<CToken> ScanAllTokens(const std::string& strText, int nWhitespaceMode = wsSkipAll);

// The lines of a document (a listing, a source file), in order.
std::vector<std::string> DocumentLines(const CDocumentWithText& document);

// A fresh temporary folder (mkdtemp) and its removal.
std::string MakeTempFolder();
void RemoveFolder(const std::string& strFolder);
