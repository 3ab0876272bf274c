// A source file of a compile: a text document whose lines can carry compile messages
// (CMessageSourceLine) and which owns the reader that scans them. The main program file is
// usually the editor's document; include files the editor does not show are loaded by the
// compiler itself and stay loaded between compiles, reloaded when their disk copy is newer.
#pragma once
#include "compiler/frontend/tokenizer.h"
#include "core/compile_message.h"
#include "core/veltra_doc.h"

#include <cstdint>
#include <string>

// Grows by one with every reload of a source that changed on disk, so the shell sees that the
// messages it lists refer to lines that are gone.
extern int g_nSourceReloads;

class CMessageSourceLine;

enum eSourceFileKind : int32_t {
    sfMain = 0,
    sfUserInclude = 1,
    sfSystemInclude = 2,
    sfFeatureInclude = 3,
};
// "Main", "User Include", "Sys  Include", "Feat Include"; "" for any other kind.
const char* GetSourceFileKindName(int nKind);

// The debugger's breakpoint slots of a file. The debugger derives its CBreakpointList from this
// and registers the factory; a file makes its list on first use and keeps it for its life.
class CBreakpointListBase {
  public:
    virtual ~CBreakpointListBase() = default;
};
using PfnMakeBreakpointList = CBreakpointListBase* (*)();
PfnMakeBreakpointList SetBreakpointListFactory(PfnMakeBreakpointList pfnFactory);

class CSourceFile : public CVeltraDoc {
  public:
    CSourceFile();
    ~CSourceFile() override;

    bool IsSourceFile() const override { return true; }
    // The text is saved (without its trailing empty lines, which the file never holds), the
    // recorded tokens are dropped.
    bool OnSaveDocument(const std::string& strPath) override;
    // A modification makes the recorded tokens out of date; a change of the flag tells the views
    // (hintModifiedChanged), whose window titles show "*" while modified.
    void SetModifiedFlag(bool bModified = true) override;
    // A main file or user include with a C source extension; never the system include header.
    bool IsUserProgram() const override;

    // The line factory of source files.
    static CTextLine* CreateLine(const CSourcePosition& position, uint32_t nRefId, int nTextLength);

    CSourceReader& GetReader() { return reader; }
    // While compiling the line the reader is on; while listing the last line written; -1 before.
    int GetCurrentLine() const { return reader.nLineIndex; }
    void SetCurrentLine(int nLine) { reader.nLineIndex = nLine; }
    bool IsRescanNeeded() const { return reader.bRescanNeeded; }
    void SetRescanNeeded() { reader.bRescanNeeded = true; }
    int GetFileIndex() const { return nFileIndex; }
    int GetKind() const { return nKind; }

    // Gives the file its registry index, and every line's position too.
    void SetLineFileIndex(int nIndex);
    // Readies the file for a compile as the given kind: messages dropped, positions renumbered
    // after edits, newer disk copy read again (never over unsaved edits), reader rewound.
    void PrepareForCompile(int nNewKind);
    // False when the recording is out of date, the file is missing, or its disk copy is newer (it
    // is then read again).
    bool IsUnchangedSinceCompile();
    // Reads the file again when its disk copy is newer than the text and the text has no unsaved
    // edits; answers whether it did.
    bool ReloadIfNewerOnDisk();
    // With unsaved edits and a newer disk copy, asks once for that copy whether to keep the
    // window's text or reload the file (undoably); answers whether it reloaded.
    bool CheckNewerOnDisk();

    // Records a message at the line (-1: the first line); a line outside the file puts it in the
    // file's own list. Answers whether the message was kept (the registry counts it,
    // CSourceFileList::AddFileMessage).
    bool AddFileMessage(int nLine, int nSeverity, const std::string& strText, bool bAttachedToCode,
                        bool bAlwaysDeduplicate);
    CCompileMessageList* GetFileMessages() const { return pFileMessages; }

    CMessageSourceLine* GetMessageLine(int nLine) const; // null outside the lines
    // Number of line objects after the first.
    int CountLines() const;
    bool GetLineSerial(int nLine, uint32_t& nSerialOut) const;
    bool FindLineBySerial(uint32_t nSerialWanted, CSourcePosition& posOut) const;
    CBreakpointListBase* GetBreakpointList();
    bool HasBreakpointList() const { return pBreakpoints != nullptr; }
    // The extension is empty, ".c" or ".cpp" (any case) and the file is not the system header.
    bool HasCSourceExtension() const;
    bool IsSystemOrFeatureInclude() const { return nKind == sfSystemInclude || nKind == sfFeatureInclude; }

    // The editor closes the document. Answers true when the caller deletes it (the main file);
    // otherwise the compiler keeps it loaded, with any unsaved edits the user discarded dropped.
    bool OnCloseDocument();

    int32_t nFileIndex = -1;
    uint8_t bSystemFileMark = 0; // the "systemFile" pragma
    int32_t nKind = sfMain;
    int32_t nIncluderFileIndex = -1;
    int32_t nIncluderLine = -1;
    bool bDescendPending = false;

  private:
    bool ReadAgainFromDisk();
    int64_t m_nKeptDiskTime = 0; // the disk copy the user chose to keep the window's text over

    class CFileReader : public CSourceReader {
      public:
        explicit CFileReader(CSourceFile& fileIn) : file(fileIn) {}
        bool ReadNextLine(const char*& pszText, int& nLength) override;

      private:
        CSourceFile& file;
    };

    void DropMessages();

    CFileReader reader;
    CCompileMessageList* pFileMessages = nullptr;
    CBreakpointListBase* pBreakpoints = nullptr;
};
