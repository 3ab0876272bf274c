// Source files and their registry, on small trees of real files: the include search and its
// order, the openers' kinds, indexes, links and refusals, reading from open documents, the reload
// policy, the listing walkers, serial renumbering and the precompiled-header list.
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/precompiled_headers.h"
#include "compiler/frontend/program_node.h"
#include "compiler/frontend/source_file_list.h"
#include "core/file_locations.h"
#include "core/settings.h"
#include "core/text_line.h"
#include "core/veltra_doc.h"
#include "platform/modal.h"
#include "tests/compiler/compiler_fixture.h"

#include <set>
#include <sys/time.h>
#include <unistd.h>

namespace {

// A null file gives an empty list, so a failed lookup shows up as a mismatch in the comparison
// instead of a crash.
std::vector<std::string> FileLines(const CSourceFile* pFile) {
    return pFile ? DocumentLines(*pFile) : std::vector<std::string>{};
}

// Moves the file's modification time well past now, as an outside editor saving it later would.
void MakeNewer(const std::string& strPath) {
    struct timeval times[2];
    ::gettimeofday(&times[0], nullptr);
    // The step of 100 seconds is far coarser than file timestamps, so the new time differs from
    // one recorded moments earlier in the same test.
    times[0].tv_sec += 100;
    // utimes takes the access time first and the modification time second; both get the same value
    // here.
    times[1] = times[0];
    ::utimes(strPath.c_str(), times);
}

// Answers true to IsSourceListing, which makes the listing walkers write plain source lines into
// it; an ordinary CVeltraDoc gets the remaining lines only where they carry messages.
class CSourceListingDoc : public CVeltraDoc {
  public:
    bool IsSourceListing() const override { return true; }
};

// Changes the working folder for the lifetime of the object. The folder belongs to the whole
// process, so leaving it changed would affect relative paths in tests that run later.
class CCurrentFolder {
  public:
    explicit CCurrentFolder(const std::string& strFolder) {
        char szFolder[4096];
        // An empty string records that the old folder could not be read; the destructor then makes
        // no attempt to go back.
        strSaved = ::getcwd(szFolder, sizeof szFolder) ? szFolder : "";
        EXPECT_EQ(::chdir(strFolder.c_str()), 0);
    }
    // A failure is recorded with ADD_FAILURE because the fatal assertions return from the
    // function, which a destructor does not allow.
    ~CCurrentFolder() {
        if (!strSaved.empty() && ::chdir(strSaved.c_str()) != 0)
            ADD_FAILURE() << "cannot return to " << strSaved;
    }

  private:
    std::string strSaved;
};

// The tests share the global compilation object: they open files through the real openers, set the
// current line with AtLine and compare the registry, the documents and the collected messages with
// expected values.
class SourceFilesTest : public CompilerFixture {
  protected:
    std::vector<MessageRow> Rows() const { return Messages(); }

    // Opens the main file and points the current token at its line, as the preprocessor would.
    CSourceFile* OpenMain(const std::string& strRelative) {
        // May return null after recording a failure, so callers that go on to use the file assert
        // on the result first.
        CSourceFile* pMain = OpenSourceFile(helper.PathOf(strRelative), sfMain);
        EXPECT_NE(pMain, nullptr);
        if (pMain)
            TheCompilation().pCurrentTokenSource = &pMain->GetReader();
        return pMain;
    }
    // Takes a zero-based line and moves the file, its reader's current token and the compilation's
    // token source together. Call it before OpenIncludeFile: the include link and any error
    // message must land on this line. The file has to be registered already, because the token
    // position is built from its nFileIndex.
    void AtLine(CSourceFile* pFile, int nLine) {
        pFile->SetCurrentLine(nLine);
        pFile->GetReader().currentToken.pos = CSourcePosition(pFile->nFileIndex, nLine);
        TheCompilation().pCurrentTokenSource = &pFile->GetReader();
    }
};

TEST_F(SourceFilesTest, IncludeChainGetsKindsIndexesAndLinks) {
    helper.AddFile("main.c", "#include \"a.h\"\nx;\n");
    helper.AddFile("a.h", "// a\n#include \"b.h\"\n");
    helper.AddFile("b.h", "y;\n");
    helper.AddFile("sys.h", "#include \"c.h\"\n");
    helper.AddFile("c.h", "z;\n");

    CSourceFile* pMain = OpenMain("main.c");
    ASSERT_NE(pMain, nullptr);
    AtLine(pMain, 0);
    CSourceFile* pA = OpenIncludeFile("a.h", pMain);
    ASSERT_NE(pA, nullptr);
    // b.h is included from the second line of a.h, so its expected includer line is 1 while a.h
    // itself has 0.
    AtLine(pA, 1);
    CSourceFile* pB = OpenIncludeFile("b.h", pA);
    ASSERT_NE(pB, nullptr);
    // Opened directly and not through an include line, so it has no includer and both link fields
    // stay -1.
    CSourceFile* pSys = OpenSourceFile("sys.h", sfSystemInclude);
    ASSERT_NE(pSys, nullptr);
    AtLine(pSys, 0);
    // The same call that made a.h a user include makes c.h a system include, because its includer
    // is a system file.
    CSourceFile* pC = OpenIncludeFile("c.h", pSys);
    ASSERT_NE(pC, nullptr);

    struct Row {
        CSourceFile* pFile;
        int nIndex;
        int nKind;
        int nIncluder;
        int nIncluderLine;
    };
    const std::vector<Row> rows = {
        {pMain, 0, sfMain, -1, -1},         {pA, 1, sfUserInclude, 0, 0},   {pB, 2, sfUserInclude, 1, 1},
        {pSys, 3, sfSystemInclude, -1, -1}, {pC, 4, sfSystemInclude, 3, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pFile->GetPathName());
        EXPECT_EQ(TheCompilation().sourceFiles.GetFile(row.nIndex), row.pFile);
        EXPECT_EQ(row.pFile->nFileIndex, row.nIndex);
        EXPECT_EQ(row.pFile->nKind, row.nKind);
        EXPECT_EQ(row.pFile->nIncluderFileIndex, row.nIncluder);
        EXPECT_EQ(row.pFile->nIncluderLine, row.nIncluderLine);
        // Each line carries the registry index of its file in its own position, so a message or
        // serial lookup can lead back to the file.
        EXPECT_EQ(row.pFile->GetLine(0)->pos.nFileIndex, row.nIndex);
    }
    // The link also runs the other way: the include line remembers the index of the file it
    // opened, which the listings need to step into the include at the right place.
    EXPECT_EQ(pMain->GetMessageLine(0)->nIncludedFileIndex, 1);
    EXPECT_EQ(pA->GetMessageLine(1)->nIncludedFileIndex, 2);
    EXPECT_EQ(pSys->GetMessageLine(0)->nIncludedFileIndex, 4);
    EXPECT_EQ(TheCompilation().sourceFiles.GetSourceFileName(2), "b.h");
    // An index past the end gives an empty name and no failure.
    EXPECT_EQ(TheCompilation().sourceFiles.GetSourceFilePathName(9), "");
    EXPECT_TRUE(Rows().empty());

    // Index 0 is never a system file and -1 always is.
    const std::vector<std::tuple<int, bool, bool>> queries = {{-1, true, true},  {0, false, false},
                                                              {1, false, false}, {3, true, true},
                                                              {4, true, true},   {5, false, false}};
    // Five files hold indexes 0 to 4, so 5 is the first index past the end and counts as neither
    // system nor feature file.
    for (const auto& [nIndex, bSystem, bSystemOrFeature] : queries) {
        EXPECT_EQ(IsSystemIncludeFile(nIndex), bSystem) << nIndex;
        EXPECT_EQ(IsSystemOrFeatureFileIndex(nIndex), bSystemOrFeature) << nIndex;
    }

    CVeltraDoc listing;
    ListCompiledSourceFiles(&listing);
    const std::string strFolder = helper.GetFolder();
    std::vector<std::string> expected = {
        "Compiled Source Files",
        "=====================",
        "",
        "Index   File Type        Path Name",
        "   0:   Main             " + strFolder + "/main.c",
        "   1:   User Include     " + strFolder + "/a.h",
        "   2:   User Include     " + strFolder + "/b.h",
        "   3:   Sys  Include     " + strFolder + "/sys.h",
        "   4:   Sys  Include     " + strFolder + "/c.h",
    };
    EXPECT_EQ(DocumentLines(listing), expected);
}

TEST_F(SourceFilesTest, ASecondInclusionOrTheMainFileIsRefusedAsFatal) {
    helper.AddFile("main.c", "#include \"a.h\"\n#include \"a.h\"\n#include \"main.c\"\n");
    helper.AddFile("a.h", "y;\n");
    CSourceFile* pMain = OpenMain("main.c");
    ASSERT_NE(pMain, nullptr);
    AtLine(pMain, 0);
    EXPECT_NE(OpenIncludeFile("a.h", pMain), nullptr);
    // Stays true while each open succeeds and drops to false at the first refusal.
    EXPECT_TRUE(TheCompilation().sourceFiles.bAllOpened);
    AtLine(pMain, 1);
    EXPECT_EQ(OpenIncludeFile("a.h", pMain), nullptr);
    EXPECT_FALSE(TheCompilation().sourceFiles.bAllOpened);
    AtLine(pMain, 2);
    EXPECT_EQ(OpenIncludeFile("main.c", pMain), nullptr);
    // Refused files are not registered: main.c and the first a.h remain the two entries.
    EXPECT_EQ(TheCompilation().sourceFiles.GetCount(), 2);
    // The refusal is Fatal, and the include line also says the file could not be opened. The main
    // file is registered too, so its refusal is the first check's.
    const std::string strFolder = helper.GetFolder();
    std::vector<MessageRow> expected = {
        {"main.c", 2, 6,
         "Include file '" + strFolder + "/a.h' has already been opened in precompiled header"},
        {"main.c", 2, 5, "Couldn't open '#include' file 'a.h'"},
        {"main.c", 3, 6,
         "Include file '" + strFolder + "/main.c' has already been opened in precompiled header"},
        {"main.c", 3, 5, "Couldn't open '#include' file 'main.c'"},
    };
    EXPECT_EQ(Rows(), expected);
    // Fatal messages count as errors too: two refusals with two messages each make 4.
    EXPECT_EQ(TheCompilation().sourceFiles.nErrorCount, 4);
}

TEST_F(SourceFilesTest, AMissingIncludeIsReportedOnTheIncludeLine) {
    helper.AddFile("main.c", "a;\nb;\n#include \"nothere.h\"\n");
    CSourceFile* pMain = OpenMain("main.c");
    ASSERT_NE(pMain, nullptr);
    AtLine(pMain, 2);
    EXPECT_EQ(OpenIncludeFile("nothere.h", pMain), nullptr);
    EXPECT_EQ(Rows(),
              (std::vector<MessageRow>{{"main.c", 3, 5, "Couldn't open '#include' file 'nothere.h'"}}));
}

TEST_F(SourceFilesTest, IncludeSearchOrder) {
    const std::string F = helper.GetFolder();
    helper.AddFile("prog/main.c", "");
    helper.AddFile("prog/lib/a.h", "");
    helper.AddFile("prog/lib/common.h", "");
    // common.h exists both here and in prog/lib, so the path that is found tells which folder was
    // searched first.
    helper.AddFile("cwd/common.h", "");
    helper.AddFile("cwd/only.h", "");
    helper.AddFile("prog/top.h", "");
    helper.AddFile("prog/lib/sub/deep.h", "");
    helper.AddFile("srcdir/sd.h", "");
    helper.AddFile("user/ui.h", "");
    helper.AddFile("user/inc/ui2.h", "");
    helper.AddFile("prog.h", "");
    helper.AddFile("Includes/sysdir.h", "");
    helper.AddFile("Includes/VeltraIncludes.h", "");
    helper.AddFile("sounds/beep.rso", "");
    helper.AddFile("icons/face.ric", "");
    SaveFileLocation(F + "/srcdir/", FLOC_SourceFileDirectory);
    // Without a trailing separator the last part is taken as a file name and cut off, so user is
    // searched and user/inc is not. That is why ui.h is found below and ui2.h is missed.
    SaveFileLocation(F + "/user/inc", FLOC_UserIncludeFileDirectory);
    // The sound folder is saved without a trailing separator and the icon folder with one; both
    // are expected to work, unlike the user include folder above.
    SaveFileLocation(F + "/sounds", FLOC_NxtSoundRsrcFilesDirectory);
    SaveFileLocation(F + "/icons/", FLOC_NxtIconRsrcFilesDirectory);

    CCurrentFolder cwd(F + "/cwd");
    CSourceFile* pMain = OpenMain("prog/main.c");
    ASSERT_NE(pMain, nullptr);
    AtLine(pMain, 0);
    // Serves as the includer for the rows below, which makes prog/lib the includer's folder.
    // main.c stays registered and so brings in prog, where top.h lies.
    CSourceFile* pA = OpenIncludeFile("lib/a.h", pMain);
    ASSERT_NE(pA, nullptr);

    struct Row {
        std::string strName;
        int nPlatform;
        std::string strFound; // relative to the folder ("./" kept as found); empty: not found
    };
    // Each row gives the name as written in the include, the platform setting and the expected
    // place. The sound and icon files are found on platform 1 and missed on platform 0, so the
    // setting decides whether those folders are searched. The backslash in sub\deep.h must come
    // out as a slash.
    const std::vector<Row> rows = {
        {"common.h", 1, "prog/lib/common.h"}, // the includer's folder comes before the current folder
        {"only.h", 1, "./only.h"},            // the current folder
        {"top.h", 1, "prog/top.h"},           // a registered file's folder
        {"Common.h", 1, ""},                  // names are case-sensitive
        {"sub\\deep.h", 1, "prog/lib/sub/deep.h"},
        {F + "/prog/top.h", 1, "prog/top.h"},
        {"sd.h", 1, "srcdir/sd.h"},
        {"ui.h", 1, "user/ui.h"}, // a folder without a trailing separator gives its parent
        {"ui2.h", 1, ""},
        {"prog.h", 1, "prog.h"},              // the program folder
        {"sysdir.h", 1, "Includes/sysdir.h"}, // the system include file's folder
        {"beep.rso", 1, "sounds/beep.rso"},
        {"beep.rso", 15, "sounds/beep.rso"},
        {"beep.rso", 0, ""},
        {"face.ric", 1, "icons/face.ric"},
        {"face.ric", 0, ""},
        {"lib", 1, ""}, // a folder is no file
    };
    for (const Row& row : rows) {
        theSettings.PlatformType = row.nPlatform;
        // FindSourceFile rewrites its argument, so it works on a copy and the row keeps the
        // original name for the comparison and the failure text.
        std::string strName = row.strName;
        bool bFound = FindSourceFile(strName, pA);
        EXPECT_EQ(bFound, !row.strFound.empty()) << row.strName << " on " << row.nPlatform;
        // A hit in the current folder comes back relative: "./only.h" in the table becomes the
        // expected "only.h". Other hits are full paths, so "prog/top.h" gets the test folder put
        // in front.
        std::string strExpected =
            row.strFound.rfind("./", 0) == 0 ? row.strFound.substr(2) : F + "/" + row.strFound;
        // When nothing is found the name must be left exactly as it was passed in.
        EXPECT_EQ(strName, row.strFound.empty() ? row.strName : strExpected)
            << row.strName << " on " << row.nPlatform;
    }
    // Without an includer the current folder comes first.
    std::string strName = "common.h";
    // The name stays "common.h", which is cwd/common.h; the copy in prog/lib, preferred above when
    // a.h was the includer, would have come back with its full path.
    EXPECT_TRUE(FindSourceFile(strName));
    EXPECT_EQ(strName, "common.h");
    EXPECT_TRUE(SourceFileExists("top.h"));
    EXPECT_FALSE(SourceFileExists("missing.h"));
}

TEST_F(SourceFilesTest, AModifiedOpenDocumentIsCompiledFromItsText) {
    helper.AddFile("main.c", "fromDisk;\n");
    helper.AddFile("a.h", "headerFromDisk;\n");
    CSourceFile* pDocument = helper.OpenDocument("main.c", "fromEditor;");
    CSourceFile* pHeader = helper.OpenDocument("a.h", "headerFromEditor;");
    // Both disk copies are made newer on purpose: a reload decided by time alone would throw away
    // the text in the editor.
    MakeNewer(helper.PathOf("main.c"));
    MakeNewer(helper.PathOf("a.h"));

    CompileResult result = helper.ScanTokens("main.c");
    ASSERT_TRUE(result.bOpened);
    EXPECT_EQ(TheCompilation().sourceFiles.GetFile(0), pDocument);
    // One line and no empty one after it, since the editor text has no closing newline; the disk
    // text "fromDisk;\n" reads as two lines further down.
    EXPECT_EQ(FileLines(pDocument), std::vector<std::string>{"fromEditor;"});
    ASSERT_GT(pDocument->GetReader().GetRecordedCount(), 0);
    EXPECT_EQ(pDocument->GetReader().GetRecordedToken(0).GetText(), "fromEditor");
    EXPECT_TRUE(pDocument->IsModified());

    AtLine(pDocument, 0);
    EXPECT_EQ(OpenIncludeFile("a.h", pDocument), pHeader);
    EXPECT_EQ(FileLines(pHeader), std::vector<std::string>{"headerFromEditor;"});
    // Open documents are used in place, so no second copy is loaded from disk for either file.
    EXPECT_EQ(GetLoadedSourceFileCount(), 0);

    // Saved, the same document is read again only when the disk copy is newer still.
    pDocument->SetModifiedFlag(false);
    // Zero is older than the time of the disk copy, so registration now sees a newer file; with
    // the modified flag cleared nothing protects the editor text any more.
    pDocument->nFileTime = 0;
    TheCompilation().sourceFiles.Reset();
    TheCompilation().sourceFiles.RegisterMainSourceFile(pDocument);
    EXPECT_EQ(FileLines(pDocument), (std::vector<std::string>{"fromDisk;", ""}));
}

TEST_F(SourceFilesTest, ALoadedFileIsReadAgainWhenItsDiskCopyIsNewer) {
    helper.AddFile("main.c", "m;\n");
    helper.AddFile("a.h", "old;\n");
    CSourceFile* pMain = OpenMain("main.c");
    ASSERT_NE(pMain, nullptr);
    AtLine(pMain, 0);
    CSourceFile* pA = OpenIncludeFile("a.h", pMain);
    ASSERT_NE(pA, nullptr);
    // Neither file is open in a window, so main.c and a.h both count as loaded.
    EXPECT_EQ(GetLoadedSourceFileCount(), 2);
    EXPECT_TRUE(pA->IsUnchangedSinceCompile());
    EXPECT_TRUE(CheckUserFilesUnchanged());

    helper.AddFile("a.h", "new;\nmore;\n");
    MakeNewer(helper.PathOf("a.h"));
    // This call does more than compare: it reads the newer a.h into the existing document, which
    // is why the result is taken before the next compile is set up.
    EXPECT_FALSE(CheckUserFilesUnchanged());
    // The check above read it; the next compile's registration finds the same document.
    TheCompilation().sourceFiles.Reset();
    pMain = OpenMain("main.c");
    AtLine(pMain, 0);
    // The same pointer must come back. The text is replaced inside the document, so pointers to it
    // stay valid across a reload.
    EXPECT_EQ(OpenIncludeFile("a.h", pMain), pA);
    EXPECT_EQ(FileLines(pA), (std::vector<std::string>{"new;", "more;", ""}));
    // Lines created by the reload need their file index and line number again: a.h is registered
    // second, so its second line is (1, 1).
    EXPECT_EQ(pA->GetLine(1)->pos, CSourcePosition(1, 1));
    EXPECT_EQ(GetLoadedSourceFileCount(), 2);

    // A compile registration reloads a newer copy itself.
    helper.AddFile("a.h", "newest;\n");
    MakeNewer(helper.PathOf("a.h"));
    // Both MakeNewer calls set a time 100 seconds ahead and may fall within the same second, so
    // the recorded time is cleared to make the disk copy count as newer without waiting.
    pA->nFileTime = 0;
    TheCompilation().sourceFiles.Reset();
    pMain = OpenMain("main.c");
    AtLine(pMain, 0);
    EXPECT_EQ(OpenIncludeFile("a.h", pMain), pA);
    EXPECT_EQ(FileLines(pA), (std::vector<std::string>{"newest;", ""}));
    EXPECT_EQ(pA->GetLine(0)->pos, CSourcePosition(1, 0));

    // A file that went away is not unchanged.
    ::unlink(helper.PathOf("a.h").c_str());
    EXPECT_FALSE(pA->IsUnchangedSinceCompile());
}

TEST_F(SourceFilesTest, AClosedIncludeDocumentDropsDiscardedEditsAndStaysLoaded) {
    helper.AddFile("main.c", "#include \"a.h\"\n");
    helper.AddFile("a.h", "disk;\n");
    // The last argument leaves main.c unmodified, while the header below is opened with unsaved
    // edits.
    CSourceFile* pMain = helper.OpenDocument("main.c", "#include \"a.h\"", false);
    CSourceFile* pHeader = helper.OpenDocument("a.h", "discarded;");
    helper.ScanTokens("main.c");
    AtLine(pMain, 0);
    ASSERT_EQ(OpenIncludeFile("a.h", pMain), pHeader);
    EXPECT_EQ(pHeader->nKind, sfUserInclude);

    helper.CloseDocument(pHeader); // the user closes it and does not save
    // Closing turns the header from an open document into a loaded one, so the count goes up
    // although a window went away.
    EXPECT_EQ(GetLoadedSourceFileCount(), 1);
    EXPECT_EQ(FileLines(pHeader), (std::vector<std::string>{"disk;", ""}));
    EXPECT_FALSE(pHeader->IsModified());
    // The text has changed back to the disk version, so tokens recorded from the old text must not
    // be replayed.
    EXPECT_TRUE(pHeader->IsRescanNeeded());
    EXPECT_EQ(TheCompilation().sourceFiles.GetFile(1), pHeader); // still there for the listings
    EXPECT_EQ(pHeader->GetLine(0)->pos.nFileIndex, 1);
    EXPECT_EQ(FindOpenSourceDocument(helper.PathOf("a.h")), pHeader);

    // The main file's document goes with its window.
    helper.CloseDocument(pMain);
    // The slot is cleared and does not keep a pointer to the closed document; code that walks the
    // registry must expect null at index 0.
    EXPECT_EQ(TheCompilation().sourceFiles.GetFile(0), nullptr);
    // The one that remains is the header; the main file is not kept as a loaded file when its
    // window closes.
    EXPECT_EQ(GetLoadedSourceFileCount(), 1);
}

TEST_F(SourceFilesTest, MessagesAreFoundBySerialAndListed) {
    helper.AddFile("main.c", "a;\n#include \"h.h\"\nb;");
    helper.AddFile("h.h", "x;\ny;");
    helper.AddFile("sys.h", "s;");
    // Opened before the main file, so it takes index 0 for the moment. The reset below frees the
    // indexes but keeps the document, which is registered again as index 2.
    CSourceFile* pSys = OpenSourceFile("sys.h", sfSystemInclude);
    ASSERT_NE(pSys, nullptr);
    // The main file is usually first; here the registry is built by hand.
    TheCompilation().sourceFiles.Reset();
    CSourceFile* pMain = OpenMain("main.c");
    AtLine(pMain, 1);
    CSourceFile* pH = OpenIncludeFile("h.h", pMain);
    ASSERT_NE(pH, nullptr);
    ASSERT_TRUE(TheCompilation().sourceFiles.RegisterSourceFile(sfSystemInclude, pSys));
    // Positions are file index and zero-based line: 0 is main.c, 1 is h.h and 2 is sys.h.
    ReportTextAt(CSourcePosition(1, 0), sevWarning, "w");
    ReportTextAt(CSourcePosition(0, 2), sevError, "e");
    ReportTextAt(CSourcePosition(2, 0), sevError, "s");
    ReportTextAt(CSourcePosition(2, 0), sevInfo, "hidden");

    const CCompileMessage* pWarning = pH->GetMessageLine(0)->GetMessages()->GetHead();
    CSourcePosition position;
    // A message's serial leads to the position of the line it hangs on, while the lookup below
    // starts from the serial of the line itself.
    EXPECT_TRUE(GetPositionOfSerial(pWarning->nSerial, position));
    EXPECT_EQ(position, CSourcePosition(1, 0));
    EXPECT_TRUE(FindSourceLineBySerial(pMain->GetLine(2)->nSerial, position));
    EXPECT_EQ(position, CSourcePosition(0, 2));
    uint32_t nSerial = 0;
    EXPECT_TRUE(GetSourceLineSerial(1, 1, nSerial));
    EXPECT_EQ(nSerial, pH->GetLine(1)->nSerial);
    EXPECT_FALSE(GetSourceLineSerial(1, 5, nSerial));

    CVeltraDoc messagesOnly;
    WriteCompileMessageListing(&messagesOnly, false);
    // A message below a file's minimum is still written while few were written.
    EXPECT_EQ(DocumentLines(messagesOnly),
              (std::vector<std::string>{"**Error**:s", "**Info***:hidden", "*Warning*:w", "**Error**:e"}));

    CVeltraDoc withSource;
    // Source text is added only around messages: "a;" and "y;" have none and are left out, while
    // the include line is written because it leads to the warning. The messages of sys.h appear
    // without their source line.
    WriteCompileMessageListing(&withSource, true);
    EXPECT_EQ(DocumentLines(withSource),
              (std::vector<std::string>{"**Error**:s", "**Info***:hidden", "#include \"h.h\"", "x;",
                                        "*Warning*:w", "b;", "**Error**:e"}));
}

TEST_F(SourceFilesTest, ListingWalkersInterleaveSourceLines) {
    helper.AddFile("main.c", "a;\n#include \"h.h\"\nb;\nc;");
    helper.AddFile("h.h", "x;\ny;");
    CSourceFile* pMain = OpenMain("main.c");
    AtLine(pMain, 1);
    ASSERT_NE(OpenIncludeFile("h.h", pMain), nullptr);
    ReportTextAt(CSourcePosition(0, 3), sevWarning, "late");
    // The walkers remember how far each file has been listed, so the positions must go back to the
    // start before a new listing.
    TheCompilation().sourceFiles.ResetListingPositions();

    // Code written for the include's line 0 first lists the main file up to the include line.
    CSourceListingDoc listing;
    ListSourceLinesUpTo(&listing, CSourcePosition(1, 0));
    EXPECT_EQ(DocumentLines(listing), (std::vector<std::string>{"a;", "#include \"h.h\"", "x;"}));
    // Then the main file on: the rest of the include comes first.
    ListSourceLinesUpTo(&listing, CSourcePosition(0, 2));
    EXPECT_EQ(DocumentLines(listing), (std::vector<std::string>{"a;", "#include \"h.h\"", "x;", "y;", "b;"}));
    // Only "c;" is left, since the two calls before it advanced the positions through "b;"; its
    // warning follows the line.
    ListRemainingMainFileLines(&listing);
    EXPECT_EQ(DocumentLines(listing),
              (std::vector<std::string>{"a;", "#include \"h.h\"", "x;", "y;", "b;", "c;", "*Warning*:late"}));

    // Into a document that is not a listing the remaining lines go only when they carry messages.
    TheCompilation().sourceFiles.ResetListingPositions();
    // With the positions reset, the lines that carry no message are passed over, and "c;" is
    // written for its warning.
    CVeltraDoc plain;
    ListRemainingMainFileLines(&plain);
    EXPECT_EQ(DocumentLines(plain), (std::vector<std::string>{"c;", "*Warning*:late"}));
}

TEST_F(SourceFilesTest, OpenersTellTheUserWhatCouldNotBeOpened) {
    // Collects the text and style of each message box, so the openers can be checked without a
    // user to answer them.
    platform::CScriptedModalHook modal;
    EXPECT_EQ(OpenSourceFileWithMessage("nothere.c", sfMain), nullptr);
    EXPECT_EQ(OpenSourceFileWithMessage("", sfMain), nullptr);
    std::vector<std::string> texts = modal.Texts();
    ASSERT_EQ(texts.size(), 2u);
    // rfind with start position 0 can match only at the beginning, so this tests for a prefix and
    // leaves the rest of the message open.
    EXPECT_EQ(texts[0].rfind("Couldn't open file 'nothere.c'.", 0), 0u) << texts[0];
    EXPECT_EQ(texts[1].rfind("Empty filename specified for source file.", 0), 0u) << texts[1];
    // The mask keeps just the two flags of interest; comparing with both of them requires both to
    // be set and ignores other style bits.
    EXPECT_EQ(modal.Requests()[0].nStyle & (MB_ICONERROR | MB_TOPMOST), unsigned(MB_ICONERROR | MB_TOPMOST));
}

TEST_F(SourceFilesTest, SystemIncludeFileCheck) {
    platform::CScriptedModalHook modal;
    // The path ends in a separator and names no file, which leads to the request to set one in
    // Preferences; the next case names a file that does not exist and gets the other message.
    SaveFileLocation(helper.GetFolder() + "/Includes/", FLOC_SystemIncludeFileName);
    EXPECT_FALSE(CheckSystemIncludeFile());
    SaveFileLocation(helper.GetFolder() + "/Includes/Missing.h", FLOC_SystemIncludeFileName);
    EXPECT_FALSE(CheckSystemIncludeFile());
    helper.AddFile("Includes/Present.h", "");
    SaveFileLocation(helper.GetFolder() + "/Includes/Present.h", FLOC_SystemIncludeFileName);
    EXPECT_TRUE(CheckSystemIncludeFile());
    std::vector<std::string> texts = modal.Texts();
    // Two boxes for three checks: the successful one must stay silent.
    ASSERT_EQ(texts.size(), 2u);
    // Line breaks in the box text could split a searched phrase, so they are turned into spaces
    // before the search.
    auto unwrapped = [](std::string strText) {
        for (char& c : strText)
            if (c == '\n' || c == '\r')
                c = ' ';
        return strText;
    };
    EXPECT_NE(unwrapped(texts[0]).find("Use 'Preferences' in 'View' menu to specify the name of system"),
              std::string::npos)
        << texts[0];
    EXPECT_NE(unwrapped(texts[1]).find("could not be found"), std::string::npos) << texts[1];
}

TEST_F(SourceFilesTest, MainFileExtensions) {
    // The check ignores case, and a name without an extension counts as source; a header opened as
    // the main file does not.
    const std::vector<std::pair<std::string, bool>> rows = {
        {"main.c", true}, {"main.cpp", true}, {"MAIN.C", true}, {"program", true}, {"main.h", false},
    };
    for (const auto& [strName, bSource] : rows) {
        helper.AddFile(strName, "x;");
        // Without the reset the first row's file would keep index 0 and the later files would not
        // be the main file.
        TheCompilation().sourceFiles.Reset();
        ASSERT_NE(OpenSourceFile(helper.PathOf(strName), sfMain), nullptr);
        EXPECT_EQ(MainFileIsCSource(), bSource) << strName;
    }
    TheCompilation().sourceFiles.Reset();
    EXPECT_FALSE(MainFileIsCSource());
}

TEST_F(SourceFilesTest, SerialsStayUniqueWhenTheCounterNearsItsEnd) {
    helper.AddFile("main.c", "a;\nb;\nc;\n");
    CSourceFile* pMain = OpenMain("main.c");
    ReportTextAt(CSourcePosition(0, 1), sevError, "kept on the line");
    // Serials use the low 24 bits, so this leaves 16 numbers before the counter would run into the
    // bits above them. The five lines of the next document still fit.
    g_nNextSerial = 0x00FFFFF0;
    auto pOther = MakeSourceDocument("p\nq\nr\ns\nt");
    for (int i = 0; i < pOther->GetLineCount(); ++i)
        EXPECT_GE(pOther->GetLine(i)->nSerial & 0x00FFFFFFu, 0x00FFFFF0u);
    // Hands over ownership and puts the document among the loaded files, so that the renumbering
    // and the walk below reach it.
    KeepLoadedSourceFile(pOther.release());

    TheCompilation().sourceFiles.Reset(); // the start of the next compile
    // Renumbering starts again from a small value: four lines in main.c, five in the other
    // document and one message need about ten serials.
    EXPECT_LT(g_nNextSerial, 0x100u);
    std::set<uint32_t> serials;
    int nLines = 0;
    std::vector<CSourceFile*> documents;
    GetSourceFileDocuments(documents);
    for (CSourceFile* pFile : documents)
        for (int i = 0; i < pFile->GetLineCount(); ++i, ++nLines) {
            const CTextLine* pLine = pFile->GetLine(i);
            // The low 24 bits are compared because the kind is kept in the same field; two lines
            // with one number collapse in the set and the size no longer matches the line count.
            serials.insert(pLine->nSerial & 0x00FFFFFFu);
            EXPECT_EQ(pLine->GetKind(), uint32_t(kindSourceLine));
            if (pLine->nLineRefId != 0) { // the last line read from a file has none
                // The reference must be renumbered together with the serial, or it would still
                // point to the old number.
                EXPECT_EQ(pLine->nLineRefId, pLine->nSerial);
            }
        }
    EXPECT_EQ(int(serials.size()), nLines);
    const CCompileMessage* pMessage = pMain->GetMessageLine(1)->GetMessages()->GetHead();
    // Messages draw from the same counter as lines, so the message must get a number that no line
    // has; otherwise a lookup by serial could find the wrong one.
    EXPECT_EQ(serials.count(pMessage->nSerial & 0x00FFFFFFu), 0u);
    EXPECT_EQ(pMessage->GetKind(), uint32_t(kindCompileMessage));
}

TEST_F(SourceFilesTest, PrecompiledHeaderListHoldsMainSystemAndFeatureFiles) {
    helper.AddFile("main.c", "#include \"a.h\"\n");
    helper.AddFile("a.h", "a;\n");
    helper.AddFile("sys.h", "s;\n");
    helper.AddFile("feat.c", "f;\n");
    CSourceFile* pMain = OpenMain("main.c");
    CSourceFile* pFeature = OpenSourceFile("feat.c", sfFeatureInclude);
    CSourceFile* pSys = OpenSourceFile("sys.h", sfSystemInclude);
    AtLine(pMain, 0);
    CSourceFile* pA = OpenIncludeFile("a.h", pMain);
    ASSERT_TRUE(pMain && pFeature && pSys && pA);

    SavePrecompiledHeaderList();
    // The list follows the order of opening with the user include a.h left out.
    EXPECT_EQ(TheCompilation().sourceFiles.cachedFiles, (std::vector<CSourceFile*>{pMain, pFeature, pSys}));
    EXPECT_TRUE(TheCompilation().sourceFiles.ContainsFile(pA));
    // main.c is the first entry of the cached list, yet ContainsFile does not report it.
    EXPECT_FALSE(TheCompilation().sourceFiles.ContainsFile(pMain));
    EXPECT_TRUE(IsSourceDocumentOpen(pA));

    ClearPrecompiledHeaderCache();
    EXPECT_TRUE(TheCompilation().sourceFiles.cachedFiles.empty());
    // a.h is marked as well although it was never in the list, so clearing the cache reaches
    // beyond the cached files.
    for (CSourceFile* pFile : {pMain, pFeature, pSys, pA})
        EXPECT_TRUE(pFile->IsRescanNeeded());
}

TEST_F(SourceFilesTest, ModifyingADocumentDropsItsRecordingAtTheNextRegistration) {
    helper.AddFile("main.c", "one two;\n");
    CompileResult first = helper.ScanTokens("main.c");
    CSourceFile* pMain = TheCompilation().sourceFiles.GetFile(0);
    ASSERT_NE(pMain, nullptr);
    int nTokens = pMain->GetReader().GetRecordedCount();
    // The two names and the semicolon make three; the recording holds one token more.
    EXPECT_EQ(nTokens, 4);

    // Compiling again scans again: the counts are the same, not doubled.
    helper.ScanTokens("main.c");
    EXPECT_EQ(pMain->GetReader().GetRecordedCount(), nTokens);

    TheCompilation().sourceFiles.Reset();
    // Cleared by hand so that the check after SetModifiedFlag proves the flag was raised by the
    // modification and was not left over from before.
    pMain->GetReader().bRescanNeeded = false;
    pMain->SetModifiedFlag(true);
    EXPECT_TRUE(pMain->IsRescanNeeded());
    // Setting the flag alone keeps the recording; it is dropped here, at registration.
    TheCompilation().sourceFiles.RegisterMainSourceFile(pMain);
    EXPECT_FALSE(pMain->GetReader().bReplaying);
    EXPECT_EQ(pMain->GetReader().GetRecordedCount(), 0);
}

TEST_F(SourceFilesTest, RestoringTheListRegistersItsSystemFilesAgain) {
    helper.AddFile("main.c", "m;\n");
    helper.AddFile("sys.h", "s;\n");
    CSourceFile* pMain = OpenMain("main.c");
    CSourceFile* pSys = OpenSourceFile("sys.h", sfSystemInclude);
    SavePrecompiledHeaderList();
    // A copy, so the list can be put back after the reset whatever the reset does to the original.
    std::vector<CSourceFile*> listed = TheCompilation().sourceFiles.cachedFiles;

    TheCompilation().sourceFiles.Reset();
    TheCompilation().sourceFiles.RegisterMainSourceFile(pMain);
    TheCompilation().sourceFiles.cachedFiles = listed;
    // The main file must be registered first. It is also in the list but is not added a second
    // time, so sys.h gets index 1.
    EXPECT_TRUE(RestorePrecompiledHeaders());
    EXPECT_EQ(TheCompilation().sourceFiles.GetFile(1), pSys);

    // A listed document that is gone fails the restore with a Fatal message.
    TheCompilation().sourceFiles.Reset();
    TheCompilation().sourceFiles.RegisterMainSourceFile(pMain);
    // The null entry stands for a listed document that no longer exists.
    TheCompilation().sourceFiles.cachedFiles = {pMain, nullptr};
    AtLine(pMain, 0);
    EXPECT_FALSE(RestorePrecompiledHeaders());
    // A failed restore also marks the headers invalid and empties the list, so a later compile
    // does not try the same broken list again.
    EXPECT_FALSE(TheCompilation().sourceFiles.bPrecompiledHeadersValid);
    EXPECT_TRUE(TheCompilation().sourceFiles.cachedFiles.empty());
    EXPECT_EQ(Rows(), (std::vector<MessageRow>{
                          {"main.c", 1, 6, "Cached file missing during restore precompiled headers"}}));
}

} // namespace
