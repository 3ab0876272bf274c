/*
 * These tests drive text documents through their public calls and compare the results with literal
 * text and bytes. The file tests write raw bytes into a temporary folder, open them with
 * CDocumentTextFile, look at the lines in memory, save, and compare the bytes on disk. The editing
 * tests skip the disk: they fill a CDocumentWithText with SetDocumentLines, change it, and check
 * lines, positions, markers or the updates a recording view received. Failures are staged by
 * setting a fault record before the open or save, while a scripted modal hook supplies the answers
 * to dialogs and keeps their texts.
 */
#include "core/paths.h"
#include "core/text_document.h"
#include "core/veltra_doc.h"
#include "platform/modal.h"
#include "text_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class TextDocumentTest : public TextModelTest {
  protected:
    // GoogleTest builds a new fixture object for each test, so each test has its own folder. That
    // is why names such as in.c and prog.c can be used again in different tests without one seeing
    // the files of another.
    CTempFolder folder;
};

TEST_F(TextDocumentTest, ReadingSplitsAtEveryKindOfLineEndAndSavingWritesCrLf) {
    const struct {
        const char* pszName;
        std::string bytes;
        // The lines as held in memory. A break at the end of the file leaves one more, empty line:
        // "a\r\nb\r\n" gives a, b and "". LF followed by CR is two breaks here, so "a\n\rb" has an
        // empty line in the middle, and blanks at line ends are already gone after reading.
        std::vector<std::string> lines;
        // The bytes after a save. Each line written ends in CR LF, and empty lines at the end are
        // dropped, so a, b and "" come out as two lines. At least one line end is written: the
        // empty file and the file of nothing but breaks both save as a single CR LF.
        std::string saved;
    } rows[] = {
        {"crlf", "a\r\nb", {"a", "b"}, "a\r\nb\r\n"},
        {"final crlf", "a\r\nb\r\n", {"a", "b", ""}, "a\r\nb\r\n"},
        {"lf", "a\nb", {"a", "b"}, "a\r\nb\r\n"},
        {"cr", "a\rb", {"a", "b"}, "a\r\nb\r\n"},
        {"lf cr", "a\n\rb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
        {"cr cr lf", "a\r\r\nb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
        {"trailing blanks", "a \t \r\nb\t\n  c  ", {"a", "b", "  c"}, "a\r\nb\r\n  c\r\n"},
        {"empty", "", {""}, "\r\n"},
        {"only breaks", "\r\n\n\r\n", {"", "", "", ""}, "\r\n"},
        {"tabs and bytes kept", "\tx\xe9\x80y\n", {"\tx\xe9\x80y", ""}, "\tx\xe9\x80y\r\n"},
        // The file is read in blocks of 32 KB: line ends and lines that the block end cuts apart.
        {"crlf cut by the block end",
         std::string(32767, 'a') + "\r\nb",
         {std::string(32767, 'a'), "b"},
         std::string(32767, 'a') + "\r\nb\r\n"},
        {"lf ends the block",
         std::string(32767, 'a') + "\n\nb",
         {std::string(32767, 'a'), "", "b"},
         std::string(32767, 'a') + "\r\n\r\nb\r\n"},
        {"a line across two block ends",
         "x\n" + std::string(70000, 'y') + "\nz",
         {"x", std::string(70000, 'y'), "z"},
         "x\r\n" + std::string(70000, 'y') + "\r\nz\r\n"},
    };
    // In the rows about the block end, 32767 letters fill all but the last byte of a 32768-byte
    // block. The CR is then the last byte of one block and the LF the first of the next, and the
    // reader must still count them as one break. The line of 70000 letters starts at byte 2 and
    // runs across the block ends at 32768 and 65536.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszName);
        std::string strPath = folder.File("in.c");
        WriteBytes(strPath, row.bytes);
        CDocumentTextFile document;
        ASSERT_TRUE(document.OnOpenDocument(strPath));
        EXPECT_EQ(row.lines, DocumentLines(document));
        EXPECT_FALSE(document.IsModified());
        EXPECT_EQ(strPath, document.GetPathName());
        // Every line but the last refers to no object (-1); the last has reference id 0.
        for (int n = 0; n < document.GetLineCount(); ++n) {
            // The id is unsigned, so -1 is compared as 0xFFFFFFFF.
            EXPECT_EQ(n + 1 == document.GetLineCount() ? 0u : 0xFFFFFFFFu, document.GetLine(n)->nLineRefId);
            // The second value of the source position is the line's own index, counted from 0.
            EXPECT_EQ(CSourcePosition(0, n), document.GetLine(n)->pos);
        }
        std::string strOut = folder.File("out.c");
        ASSERT_TRUE(document.SaveToFile(strOut));
        EXPECT_EQ(row.saved, ReadBytes(strOut));
    }
}

// A line end is found wherever it falls within the bytes read at once: at every offset of a
// word and across two words, for each kind of line end.
TEST_F(TextDocumentTest, ReadingFindsALineEndAtEveryOffset) {
    for (const char* pszEnd : {"\n", "\r", "\r\n"}) {
        // Lengths 0 to 17 move the first line end across two 8-byte words and beyond. With 7
        // characters and CR LF, the CR is byte 7 and the LF byte 8, so the pair itself is cut by a
        // word boundary.
        for (int nLength = 0; nLength <= 17; ++nLength) {
            const std::string strLine(size_t(nLength), 'x');
            SCOPED_TRACE(testing::Message() << nLength << " characters, end " << int(pszEnd[0]));
            const std::string strPath = folder.File("in.c");
            // The second line end follows two letters after the first, so one file tries two
            // offsets. The last line has no break after it; at length 0 the file therefore ends in
            // a break and the expected last line is empty.
            WriteBytes(strPath, strLine + pszEnd + "yy" + pszEnd + strLine);
            CDocumentTextFile document;
            ASSERT_TRUE(document.OnOpenDocument(strPath));
            EXPECT_EQ((std::vector<std::string>{strLine, "yy", strLine}), DocumentLines(document));
        }
    }
}

// One encoding per file: valid UTF-8 throughout, else 8-bit for every line.
TEST_F(TextDocumentTest, ReadingFindsTheFilesEncodingAndEditsKeepIt) {
    const struct {
        const char* pszName;
        std::string bytes;
        // True when one bad sequence anywhere makes the whole file 8-bit. A lone A9 is a
        // continuation byte with no lead byte, E2 98 lacks its third byte, and ED A0 80 would be
        // the surrogate D800, which UTF-8 forbids. In the rows with 21 letters the first byte
        // above ASCII is at offset 24, after three full 8-byte words. In the rows with 40000
        // letters it is past the first 32768 bytes, so the first block alone cannot settle the
        // encoding.
        bool bEightBit;
    } rows[] = {
        {"ASCII", "int x;\n", false},
        {"UTF-8", "// \xC3\xA9t\xC3\xA9\n", false},
        {"Latin-1 on one line", "// \xA9\n// \xC3\xA9\n", true},
        {"a cut-off sequence", "// \xE2\x98\n", true},
        {"an encoded surrogate", "// \xED\xA0\x80\n", true},
        {"a long ASCII run before Latin-1", "// " + std::string(21, 'x') + "\xA9\n", true},
        {"a long ASCII run before UTF-8", "// " + std::string(21, 'x') + "\xC3\xA9\n", false},
        {"Latin-1 only past the first block read", std::string(40000, 'x') + "\n// \xA9\n", true},
        {"UTF-8 only past the first block read", std::string(40000, 'x') + "\n// \xC3\xA9\n", false},
    };
    for (const auto& row : rows) {
        std::string strPath = folder.File("enc.c");
        WriteBytes(strPath, row.bytes);
        CDocumentTextFile document;
        ASSERT_TRUE(document.OnOpenDocument(strPath));
        EXPECT_EQ(row.bEightBit, document.bEightBit) << row.pszName;
    }
    // An 8-bit file: the pasted copy of a line is the same bytes, and the other lines are saved
    // exactly as read.
    std::string strPath = folder.File("latin.c");
    // The A9 on the first line makes the file 8-bit, so the C3 A9 on the second line is two
    // separate characters and must come back as the same two bytes.
    WriteBytes(strPath, "// \xA9 1998\r\n// \xC3\xA9\r\nint x;\r\n");
    CDocumentTextFile document;
    ASSERT_TRUE(document.OnOpenDocument(strPath));
    TextPosition end;
    // Text from outside is UTF-8 and has to pass through FromUtf8 before it goes into the
    // document. Here C2 A9 becomes the single byte A9; inserted as it was, the saved copy would
    // have one byte more than the line it was copied from.
    document.InsertText(TextPosition{0, 2}, end, document.FromUtf8("// \xC2\xA9 1998\r\n"), undoPaste);
    EXPECT_EQ("\xC2\xA9", document.ToUtf8("\xA9"));
    ASSERT_TRUE(document.SaveToFile(strPath));
    EXPECT_EQ("// \xA9 1998\r\n// \xC3\xA9\r\n// \xA9 1998\r\nint x;\r\n", ReadBytes(strPath));
    document.ResetContents();
    EXPECT_FALSE(document.bEightBit) << "a new text is UTF-8";
}

// A save replaces the file a link names, never the link: a symbolic link stays a link to the
// saved text, and every hard link sees the new text.
TEST_F(TextDocumentTest, SavingThroughALinkKeepsTheLink) {
    // The whole check runs twice, once with the old version going to the trash and once without,
    // as the link must survive either way of replacing the file.
    for (bool bToTrash : {false, true}) {
        theSettings.MoveFilesToRecycleBin = bToTrash;
        const std::string strReal = folder.File("real.c"), strSymlink = folder.File("sym.c");
        const std::string strHard = folder.File("hard.c");
        // The links from the first pass have to go first, because symlink and link fail when the
        // name already exists.
        std::remove(strSymlink.c_str());
        std::remove(strHard.c_str());
        WriteBytes(strReal, "old\r\n");
        // The target is a relative name, which the system resolves from the folder of the link and
        // not from the working directory of the test.
        ASSERT_EQ(0, ::symlink("real.c", strSymlink.c_str()));
        ASSERT_EQ(0, ::link(strReal.c_str(), strHard.c_str()));
        for (const std::string& strOpened : {strSymlink, strHard}) {
            CDocumentTextFile document;
            ASSERT_TRUE(document.OnOpenDocument(strOpened));
            SetDocumentLines(document, {strOpened == strSymlink ? "via symlink" : "via hard link"});
            ASSERT_TRUE(document.SaveToFile(strOpened));
            const std::string strExpected = strOpened == strSymlink ? "via symlink\r\n" : "via hard link\r\n";
            struct stat st {};
            // lstat looks at the link itself. With stat the link would be followed and the check
            // for a link could never succeed.
            ASSERT_EQ(0, ::lstat(strSymlink.c_str(), &st));
            EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the symbolic link stays a link";
            EXPECT_EQ(strExpected, ReadBytes(strReal)) << strOpened;
            EXPECT_EQ(strExpected, ReadBytes(strHard)) << strOpened;
            struct stat stReal {
            }, stHard{};
            ::stat(strReal.c_str(), &stReal);
            ::stat(strHard.c_str(), &stHard);
            // A new file renamed over real.c would have its own inode and leave hard.c with the
            // old text. Equal inode numbers show that both names still lead to one file.
            EXPECT_EQ(stReal.st_ino, stHard.st_ino) << "the hard link still names the same file";
            // The document keeps the name it was opened by, even where that name is a link to
            // another file.
            EXPECT_EQ(strOpened, document.GetPathName());
        }
    }
    theSettings.MoveFilesToRecycleBin = 0;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.File("")))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no fixed order, so the names are sorted before the
    // comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::vector<std::string>({"hard.c", "real.c", "sym.c"}), names) << "no temporary left";
}

TEST_F(TextDocumentTest, SavingStripsTrailingBlanksAndTrailingEmptyLines) {
    CDocumentTextFile document;
    // Blanks are cut at the end of a line only: the tab in front of y stays and the one behind it
    // goes.
    SetDocumentLines(document, {"x  ", "\ty\t", "", "", ""});
    std::string strPath = folder.File("a.c");
    ASSERT_TRUE(document.SaveToFile(strPath));
    EXPECT_EQ("x\r\n\ty\r\n", ReadBytes(strPath));
    // The trailing empty lines are told by the text as it stands in memory. The last line is empty
    // and is dropped; the one before it holds two blanks, so it counts as text and stays, although
    // nothing but its line end is written. Two line ends remain.
    SetDocumentLines(document, {"", "  ", ""});
    ASSERT_TRUE(document.SaveToFile(strPath));
    EXPECT_EQ("\r\n\r\n", ReadBytes(strPath)) << "a blank line is not empty; its blanks go when written";
}

TEST_F(TextDocumentTest, ALargeFileReadsAcrossBlocks) {
    std::string bytes;
    for (int i = 0; i < 10000; ++i)
        bytes += "line " + std::to_string(i) + "\r\n";
    // Makes sure the text really spans more than three blocks of 32768 bytes; the lines add up to
    // 108890 bytes.
    ASSERT_GT(bytes.size(), 3u * 32768u);
    std::string strPath = folder.File("big.c");
    WriteBytes(strPath, bytes);
    CDocumentTextFile document;
    ASSERT_TRUE(document.OnOpenDocument(strPath));
    // Ten thousand lines and the empty one after the final line break. That last line is dropped
    // again on saving, so the bytes match the original.
    ASSERT_EQ(10001, document.GetLineCount());
    EXPECT_EQ("line 9999", document.GetLineString(9999));
    ASSERT_TRUE(document.SaveToFile(strPath));
    EXPECT_EQ(bytes, ReadBytes(strPath));
}

// Widths are measured when asked, not when the file is read.
TEST_F(TextDocumentTest, AnOpenedFilesLinesHaveTheirWidthsWhenAsked) {
    std::string strPath = folder.File("tabs.c");
    WriteBytes(strPath, "ab\tc\nx\n\t\tz");
    CDocumentTextFile document;
    ASSERT_TRUE(document.OnOpenDocument(strPath));
    // Two letters fill columns 0 and 1, the tab moves on to column 4, and c makes the width 5. On
    // the third line two tabs give 4 and z makes 5.
    EXPECT_EQ(5, document.GetLineDisplayWidth(0));
    EXPECT_EQ(1, document.GetLineDisplayWidth(1));
    EXPECT_EQ(5, document.GetLineDisplayWidth(2)); // the tests' tab width is 2
    // Measuring a width does not run the lexer over the line: its state is still the mark for a
    // line not scanned.
    EXPECT_EQ(kLexStateNotScanned, document.GetLine(2)->lexState);
}

TEST_F(TextDocumentTest, AReadErrorPartWayFailsTheOpen) {
    std::string bytes(40000, 'x');
    std::string strPath = folder.File("big.c");
    WriteBytes(strPath, bytes);
    platform::CScriptedModalHook hook;
    TextFileIoFaults faults;
    // The 40000 bytes need two blocks, so the first is read well and the fault strikes when part
    // of the text is already there.
    faults.nFailReadBlock = 2;
    SetTextFileIoFaults(faults);
    CDocumentTextFile document;
    EXPECT_FALSE(document.OnOpenDocument(strPath));
    // A failed open keeps none of the text it had read. The user gets one message, which names the
    // file.
    EXPECT_EQ(0, document.GetLineCount());
    ASSERT_EQ(1u, hook.Texts().size());
    EXPECT_NE(std::string::npos, hook.Texts()[0].find("big.c"));

    faults.nFailReadBlock = 1; // the first block: the open fails quietly, as for a missing file
    SetTextFileIoFaults(faults);
    EXPECT_FALSE(document.OnOpenDocument(strPath));
    // The fault is lifted so that the next two opens fail for reasons of their own: one name does
    // not exist, the other is a folder.
    SetTextFileIoFaults(TextFileIoFaults{});
    EXPECT_FALSE(document.OnOpenDocument(folder.File("missing.c")));
    EXPECT_FALSE(document.OnOpenDocument(folder.Path()));
    // Still the one message from the failure part way; the three opens after it failed without a
    // dialog.
    EXPECT_EQ(1u, hook.Texts().size());
}

TEST_F(TextDocumentTest, AFailedRenameLeavesTheOldFileAsItWas) {
    std::string strPath = folder.File("prog.c");
    WriteBytes(strPath, "old text\r\n");
    CDocumentTextFile document;
    ASSERT_TRUE(document.OnOpenDocument(strPath));
    TextPosition end;
    document.InsertText(TextPosition{0, 0}, end, "new ", undoTyping);
    ASSERT_TRUE(document.IsModified());

    platform::CScriptedModalHook hook;
    platform::FileWriteFaults faults;
    // The first rename fails, which is the step that would put the new text in the place of the
    // old file.
    faults.nFailRename = 1;
    platform::SetFileWriteFaults(faults);
    EXPECT_FALSE(document.SaveToFile(strPath));
    EXPECT_EQ("old text\r\n", ReadBytes(strPath));
    EXPECT_EQ(std::vector<std::string>{"prog.c"}, folder.Entries()) << "no temporary file is left";
    ASSERT_EQ(1u, hook.Texts().size());
    EXPECT_EQ("Failed to save file", hook.Texts()[0]);
    // The edits are still unsaved after the failure, so the modified flag must stay set. The same
    // document can then be saved again once the fault is gone.
    EXPECT_TRUE(document.IsModified());

    platform::SetFileWriteFaults({});
    EXPECT_TRUE(document.SaveToFile(strPath));
    EXPECT_EQ("new old text\r\n", ReadBytes(strPath));
    EXPECT_FALSE(document.IsModified());
}

TEST_F(TextDocumentTest, EveryFailedWriteLeavesTheOldFileAndNoTemporary) {
    std::string strOld = "old\r\n";
    std::vector<std::string> lines;
    std::string strNew;
    // These lines make 142890 bytes, enough for the save to need several writes, each of which can
    // be made to fail in turn.
    for (int i = 0; i < 9000; ++i) {
        lines.push_back("text line " + std::to_string(i));
        strNew += lines.back() + "\r\n";
    }
    std::string strPath = folder.File("prog.c");
    platform::CScriptedModalHook hook;
    // The number of writes a save takes need not be known. The first turn fails write 1, the next
    // write 2, and so on, until the number is higher than the writes the save makes; then the save
    // succeeds and the loop ends.
    for (int nFail = 1;; ++nFail) {
        SCOPED_TRACE(nFail);
        // Each turn starts from the old text and a new document, so what one failure leaves behind
        // cannot hide the effect of the next.
        WriteBytes(strPath, strOld);
        CDocumentTextFile document;
        SetDocumentLines(document, lines);
        platform::FileWriteFaults faults;
        faults.nFailWrite = nFail;
        platform::SetFileWriteFaults(faults);
        bool bSaved = document.SaveToFile(strPath);
        EXPECT_EQ(std::vector<std::string>{"prog.c"}, folder.Entries());
        if (bSaved) {
            EXPECT_EQ(strNew, ReadBytes(strPath));
            EXPECT_GT(nFail, 3) << "the text takes several writes";
            break;
        }
        EXPECT_EQ(strOld, ReadBytes(strPath));
        // Stops the test if saving never succeeds, as the loop has no other limit.
        ASSERT_LT(nFail, 100);
    }
}

TEST_F(TextDocumentTest, NoTemporaryFileMeansNoSave) {
    std::string strPath = folder.File("prog.c");
    WriteBytes(strPath, "old\r\n");
    CDocumentTextFile document;
    SetDocumentLines(document, {"new"});
    platform::CScriptedModalHook hook;
    platform::FileWriteFaults faults;
    // Creating the temporary file fails, before any new text could reach the disk. The old file
    // must stay as it was and the user must be told once.
    faults.bFailCreate = true;
    platform::SetFileWriteFaults(faults);
    EXPECT_FALSE(document.SaveToFile(strPath));
    EXPECT_EQ("old\r\n", ReadBytes(strPath));
    EXPECT_EQ(std::vector<std::string>{"Failed to save file"}, hook.Texts());
    // A folder that does not exist cannot take the temporary file either.
    platform::SetFileWriteFaults({});
    EXPECT_FALSE(document.SaveToFile(folder.File("no/such/prog.c")));
}

TEST_F(TextDocumentTest, SavingAReadOnlyFileAsksFirst) {
    std::string strPath = folder.File("ro.c");
    WriteBytes(strPath, "old\r\n");
    ::chmod(strPath.c_str(), 0444);
    CDocumentTextFile document;
    ASSERT_TRUE(document.OnOpenDocument(strPath));
    EXPECT_TRUE(document.bReadOnly);
    SetDocumentLines(document, {"new"});

    platform::CScriptedModalHook hook;
    // The hook hands out the pushed answers in place of a user. Cancel must leave both the old
    // text and the read-only attribute alone.
    hook.PushResult(IDCANCEL);
    EXPECT_FALSE(document.SaveToFile(strPath));
    EXPECT_EQ("old\r\n", ReadBytes(strPath));
    auto requests = hook.Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ(platform::EModalKind::DontShowAgain, requests[0].eKind);
    EXPECT_EQ("Preserve Read/Only Attribute", requests[0].strCheckBox);
    // The mask leaves the button set and removes the other style bits, such as the icon, from the
    // comparison.
    EXPECT_EQ(unsigned(MB_OKCANCEL), requests[0].nStyle & MB_TYPEMASK);
    EXPECT_NE(std::string::npos, requests[0].strText.find("File '" + strPath + "' is read-only."));
    EXPECT_NE(std::string::npos, requests[0].strText.find("Do you want to save anyway?"));
    EXPECT_TRUE(IsFileReadOnly(strPath));

    platform::ModalAnswer keep;
    keep.nResult = IDOK;
    // The checked box asks for the attribute to be kept. The save has to write the new text and
    // still leave the file read-only, so the save after this one asks again and needs an answer of
    // its own.
    keep.bChecked = true;
    hook.Push(keep);
    EXPECT_TRUE(document.SaveToFile(strPath));
    EXPECT_EQ("new\r\n", ReadBytes(strPath));
    EXPECT_TRUE(IsFileReadOnly(strPath));

    platform::ModalAnswer failing = keep;
    hook.Push(failing);
    platform::FileWriteFaults faults;
    faults.nFailRename = 1;
    platform::SetFileWriteFaults(faults);
    SetDocumentLines(document, {"newer"});
    EXPECT_FALSE(document.SaveToFile(strPath));
    EXPECT_TRUE(IsFileReadOnly(strPath)) << "a failed save restores the attribute";
    // The text is that of the last good save, not "newer".
    EXPECT_EQ("new\r\n", ReadBytes(strPath));
    platform::SetFileWriteFaults({});

    platform::ModalAnswer drop;
    drop.nResult = IDOK;
    // With the box cleared the save goes through and the file stays writable afterwards.
    drop.bChecked = false;
    hook.Push(drop);
    EXPECT_TRUE(document.SaveToFile(strPath));
    EXPECT_EQ("newer\r\n", ReadBytes(strPath));
    EXPECT_FALSE(IsFileReadOnly(strPath));
}

TEST_F(TextDocumentTest, ASaveKeepsTheFileModeAndEntersTheRecentFiles) {
    CFakeShell shell;
    SetShellServices(&shell);
    std::string strPath = folder.File("mode.c");
    WriteBytes(strPath, "x\r\n");
    ::chmod(strPath.c_str(), 0640);
    CDocumentTextFile document;
    ASSERT_TRUE(document.OnOpenDocument(strPath));
    EXPECT_TRUE(shell.recentFiles.empty()) << "an open does not enter the recent files";
    // Saves under the document's own path. The fake shell records the recent files, and the list
    // may gain the path here but not at the open before it.
    ASSERT_TRUE(document.OnFileSave());
    struct stat st {};
    ASSERT_EQ(0, ::stat(strPath.c_str(), &st));
    // The mask removes the file type and leaves the permission bits. A save that puts a new file
    // in place of the old one must carry 0640 over to it.
    EXPECT_EQ(0640u, st.st_mode & 0777);
    EXPECT_EQ(std::vector<std::string>{strPath}, shell.recentFiles);
}

TEST_F(TextDocumentTest, TheOldVersionMayGoToTheTrash) {
    // The desktop trash lives below XDG_DATA_HOME. Pointing that at a second temporary folder
    // keeps the old file out of the real trash of whoever runs the tests.
    CTempFolder data;
    ::setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
    theSettings.MoveFilesToRecycleBin = 1;
    std::string strPath = folder.File("t.c");
    WriteBytes(strPath, "old\r\n");
    CDocumentTextFile document;
    SetDocumentLines(document, {"new"});
    ASSERT_TRUE(document.SaveToFile(strPath));
    EXPECT_EQ("new\r\n", ReadBytes(strPath));
    // Neither the old version nor a temporary file may be left beside the saved one.
    EXPECT_EQ(std::vector<std::string>{"t.c"}, folder.Entries());
}

TEST_F(TextDocumentTest, RangeText) {
    CDocumentWithText document;
    SetDocumentLines(document, {"abcd", "ef", "ghi"});
    const struct {
        TextPosition start, end;
        const char* pszText;
    } rows[] = {
        {{2, 0}, {1, 2}, "cd\r\nef\r\ng"},
        {{1, 0}, {3, 0}, "bc"},
        {{1, 1}, {1, 1}, ""},
        {{0, 0}, {3, 2}, "abcd\r\nef\r\nghi"},
        {{4, 0}, {0, 1}, "\r\n"},
        {{1, 2}, {2, 0}, "cd\r\nef\r\ng"}, // ends in either order
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszText);
        // The old content shows that the call replaces the string and does not append to it, also
        // when the range is empty.
        std::string strText = "junk";
        document.GetRangeText(row.start, row.end, strText);
        EXPECT_EQ(row.pszText, strText);
    }
}

TEST_F(TextDocumentTest, InsertingSplitsAtLineBreaks) {
    const struct {
        std::vector<std::string> before;
        TextPosition at;
        std::string text;
        std::vector<std::string> after;
        TextPosition end;
    } rows[] = {
        {{"abc"}, {1, 0}, "x\r\ny", {"ax", "ybc"}, {1, 1}},
        {{"abc"}, {3, 0}, "\n", {"abc", ""}, {0, 1}},
        {{"abc"}, {0, 0}, "1\n\r2\r3", {"1", "2", "3abc"}, {1, 2}},
        {{"abc"}, {1, 0}, "\r\n\r\n", {"a", "", "bc"}, {0, 2}},
        {{"a", "b"}, {1, 1}, "zz", {"a", "bzz"}, {3, 1}},
        {{"abc"}, {9, 5}, "!", {"abc!"}, {4, 0}}, // clamped to the end of the text
    };
    // Inserted text treats LF CR as one break, unlike the file reader, which sees two. So
    // "1\n\r2\r3" gives three lines with no empty one between 1 and 2, and the rest of the split
    // line, "abc", follows the 3.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        CDocumentWithText document;
        SetDocumentLines(document, row.before);
        TextPosition end;
        EXPECT_TRUE(document.InsertTextRaw(row.at, end, row.text, 1, false, 15));
        EXPECT_EQ(row.after, DocumentLines(document));
        EXPECT_EQ(row.end, end);
        EXPECT_TRUE(document.IsModified());
    }
}

TEST_F(TextDocumentTest, InsertingIntoAnEmptyDocument) {
    CDocumentWithText document;
    TextPosition end{5, 5};
    // Inserting nothing into a document without lines succeeds, sets the end to the origin and
    // still makes no line. The first real text creates the lines.
    EXPECT_TRUE(document.InsertTextRaw(TextPosition{0, 0}, end, "", 1, false, 15));
    EXPECT_EQ(TextPosition(0, 0), end);
    EXPECT_EQ(0, document.GetLineCount());
    EXPECT_TRUE(document.InsertTextRaw(TextPosition{0, 0}, end, "a\nb", 1, true, 27));
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), DocumentLines(document));
    EXPECT_TRUE(document.GetLine(0)->IsColouredLine());
    EXPECT_TRUE(document.GetLine(1)->IsColouredLine());
}

TEST_F(TextDocumentTest, AnEmptyLineOfTheOtherKindIsReplaced) {
    CDocumentWithText document;
    // An empty plain line with a source position. The coloured insert below cannot use a line of
    // this kind and puts a coloured one in its place, which must take over the position {0, 3}.
    document.AddLine(CSourcePosition{0, 3}, 0, "", 0);
    ASSERT_FALSE(document.GetLine(0)->IsColouredLine());
    TextPosition end;
    document.InsertTextRaw(TextPosition{0, 0}, end, "coloured", 1, true, 20);
    ASSERT_TRUE(document.GetLine(0)->IsColouredLine());
    EXPECT_EQ(CSourcePosition(0, 3), document.GetLine(0)->pos);
    ColourSpanTable spans;
    LexerState state;
    document.GetLineColourSpans(0, LexerState{}, spans, state, false);
    // The colour index is the last argument of the insert, and the last span of the line must
    // carry it.
    EXPECT_EQ(20u, spans.spans[spans.nCount - 1].nColourIndex);
}

TEST_F(TextDocumentTest, Deleting) {
    const struct {
        std::vector<std::string> before;
        TextPosition start, end;
        std::vector<std::string> after;
    } rows[] = {
        {{"abc", "def", "ghi"}, {2, 0}, {0, 2}, {"abghi"}},
        {{"abc", "def", "ghi"}, {1, 1}, {3, 1}, {"abc", "d", "ghi"}},
        {{"abc", "def"}, {1, 0}, {2, 0}, {"ac", "def"}},
        {{"abc", "def"}, {3, 0}, {0, 1}, {"abcdef"}},
        {{"abc", "def"}, {1, 1}, {0, 2}, {"abc", "d"}}, // the line after the last one
        {{"abc"}, {1, 0}, {1, 0}, {"abc"}},
        {{"abc", "def"}, {1, 1}, {2, 0}, {"abef"}}, // ends in either order
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.start.nColumn << "," << row.start.nLine);
        CDocumentWithText document;
        SetDocumentLines(document, row.before);
        document.DeleteTextRaw(1, row.start, row.end);
        EXPECT_EQ(row.after, DocumentLines(document));
    }
}

TEST_F(TextDocumentTest, ChangeHintsMoveCaretsAsTheTextMoves) {
    const TextPosition s{2, 1}, e{3, 3};
    const struct {
        TextPosition p, afterInsert, afterDelete;
    } rows[] = {
        {{5, 0}, {5, 0}, {5, 0}}, // above
        {{2, 1}, {2, 1}, {2, 1}}, // exactly at the start stays
        {{1, 1}, {1, 1}, {1, 1}}, // before the start on its line
        {{4, 1}, {5, 3}, {2, 1}}, // after the start on its line
        {{0, 2}, {0, 4}, {2, 1}}, // a middle line
        {{1, 3}, {1, 5}, {2, 1}}, // on the end line before the end
        {{3, 3}, {3, 5}, {2, 1}}, // at the end
        {{7, 3}, {7, 5}, {6, 1}}, // after the end on its line
        {{4, 6}, {4, 8}, {4, 4}}, // below
    };
    CTextInsertHint insert;
    insert.FillChangeHint(true, 1, s.nLine, s, e);
    CTextDeleteHint remove;
    remove.FillChangeHint(true, 1, s.nLine, s, e);
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.p.nColumn << "," << row.p.nLine);
        TextPosition p = row.p;
        insert.ShiftPosition(p);
        EXPECT_EQ(row.afterInsert, p);
        p = row.p;
        remove.ShiftPosition(p);
        EXPECT_EQ(row.afterDelete, p);
    }
}

TEST_F(TextDocumentTest, ViewsLearnWhatChangedWithTheFullLineNumber) {
    CDocumentWithText document;
    // Enough lines for index 70000, which does not fit in 16 bits, so a line number cut short on
    // its way to the view would show.
    std::vector<std::string> lines(70001, "x");
    SetDocumentLines(document, lines);
    CRecordingView view;
    document.AddView(&view);
    TextPosition end;
    document.InsertTextRaw(TextPosition{1, 70000}, end, "a", 1, false, 15);
    ASSERT_EQ(1u, view.updates.size());
    EXPECT_EQ(70000, view.updates[0].nLine);
    EXPECT_EQ(uint32_t(hintTextChanged), view.updates[0].nFlags) << "the line had never been scanned";
    EXPECT_TRUE(view.updates[0].bHint);
    ColourSpanTable spans; // the view draws the line, which scans it
    LexerState state;
    document.GetLineColourSpans(70000, document.GetLineLexerState(69999), spans, state, false);
    document.InsertTextRaw(TextPosition{2, 70000}, end, "b", 1, false, 15);
    EXPECT_EQ(uint32_t(hintOneLine), view.updates.back().nFlags) << "the end state stayed the same";
    document.InsertTextRaw(TextPosition{0, 69999}, end, "\r\n", 1, false, 15);
    EXPECT_EQ(uint32_t(hintTextChanged), view.updates.back().nFlags);
    EXPECT_EQ(69999, view.updates.back().nLine);
    // The new line break moved the scanned line from 70000 to 70001, and its lexer state was
    // dropped with the change.
    EXPECT_EQ(kLexStateNotScanned, document.GetLineLexerState(70001));
    document.DeleteTextRaw(1, TextPosition{0, 70001}, TextPosition{1, 70001});
    EXPECT_EQ(uint32_t(hintTextChanged), view.updates.back().nFlags);
    document.RemoveView(&view);
    document.DeleteTextRaw(1, TextPosition{0, 1}, TextPosition{1, 1});
    // Two inserts of a letter, one line break and one delete were seen. The last delete came after
    // the view was removed and must not reach it.
    EXPECT_EQ(4u, view.updates.size());
}

TEST_F(TextDocumentTest, Markers) {
    CDocumentWithText document;
    SetDocumentLines(document, std::vector<std::string>(10, "x"));
    CRecordingView view;
    document.AddView(&view);
    EXPECT_TRUE(document.SetLineMarker(markerExecuting, 3, true, true));
    EXPECT_TRUE(document.SetLineMarker(markerExecuting, 7, true, true));
    EXPECT_EQ(0u, document.GetLineMarkers(3));
    EXPECT_EQ(markerExecuting, document.GetLineMarkers(7));
    ASSERT_EQ(3u, view.updates.size());
    EXPECT_EQ(3, view.updates[1].nLine);
    EXPECT_EQ(uint32_t(hintMarkers), view.updates[1].nFlags);
    EXPECT_EQ(7, view.updates[2].nLine);

    EXPECT_TRUE(document.SetLineMarker(markerExecuting, 7, true, true)); // no change, no update
    EXPECT_EQ(3u, view.updates.size());
    EXPECT_TRUE(document.SetLineMarker(markerExecuting, -1, true, false)); // -1 clears where it is
    EXPECT_EQ(0u, document.GetLineMarkers(7));
    // Line -1 stands for wherever the marker is now, and the answer is false when no line carries
    // it.
    EXPECT_FALSE(document.SetLineMarker(markerExecuting, -1, false, false)); // nowhere any more
    // With ten lines, 10 is one past the last index.
    EXPECT_FALSE(document.SetLineMarker(markerBookmark, 10, true, false));
    EXPECT_FALSE(document.SetLineMarker(markerGroupHigh, 2, true, false));
    // The setter refused to set the group just above, so the bits are written straight into the
    // line. Clearing the group then removes all three at once.
    document.GetLine(2)->nLineMarkers = 0xE0000000u;
    EXPECT_TRUE(document.SetLineMarker(markerGroupHigh, 2, false, false));
    EXPECT_EQ(0u, document.GetLineMarkers(2));
    EXPECT_EQ(0u, document.GetLineMarkers(-1));
    EXPECT_EQ(0u, document.GetLineMarkers(10));
}

TEST_F(TextDocumentTest, BookmarksAndBreakpointSlots) {
    CDocumentWithText document;
    SetDocumentLines(document, std::vector<std::string>(6, "x"));
    document.SetLineMarker(markerBookmark, 1, true, false);
    document.SetLineMarker(markerBookmark, 4, true, false);
    EXPECT_EQ(4, document.FindNextMarkedLine(1, true));
    EXPECT_EQ(1, document.FindNextMarkedLine(4, true)); // wraps
    EXPECT_EQ(4, document.FindNextMarkedLine(1, false));
    EXPECT_EQ(1, document.FindNextMarkedLine(2, false));
    document.SetLineMarker(markerBookmark, 4, false, false);
    EXPECT_EQ(-1, document.FindNextMarkedLine(1, true)) << "the start line is never the answer";
    EXPECT_EQ(1, document.FindFirstMarkedLine(markerBookmark));

    // Two breakpoint slots on one line; the lower number is the answer.
    document.SetLineMarker(BreakpointSlotMarker(5) | BreakpointSlotMarker(9), 2, true, false);
    EXPECT_EQ(5, document.GetBreakpointSlotOfLine(2));
    EXPECT_EQ(-1, document.GetBreakpointSlotOfLine(1));
    EXPECT_EQ(-1, document.GetBreakpointSlotOfLine(99));
}

TEST_F(TextDocumentTest, GuardedQueries) {
    CDocumentWithText document;
    EXPECT_EQ(LexerState{}, document.GetLineLexerState(0));
    SetDocumentLines(document, {"ab\tc", "x"});
    EXPECT_EQ(0, document.GetLineLength(2));
    EXPECT_EQ(0, document.GetLineLength(-1));
    EXPECT_STREQ("", document.GetLineText(2));
    EXPECT_EQ(0, document.GetLineDisplayWidth(2));
    EXPECT_EQ(5, document.GetLineDisplayWidth(0));
    EXPECT_EQ(0, document.LineColumnToDisplayGuarded(2, 1));
    EXPECT_EQ(0, document.LineDisplayToColumn(2, 3));
    EXPECT_EQ(TextPosition(0, 0), document.ClampPosition(TextPosition{0, 0}));
    // The line is limited first to the last one, 1, and then the column to the length of that
    // line, "x", which is 1.
    EXPECT_EQ(TextPosition(1, 1), document.ClampPosition(TextPosition{9, 7}));
    EXPECT_EQ(TextPosition(0, 0), document.ClampPosition(TextPosition{-3, -1}));
    // Cuts "ab\tc" down to its first character.
    document.SetLineLength(0, 1);
    EXPECT_EQ("a", document.GetLineString(0));
    // The removed line is handed back and can still be read, though the document no longer counts
    // it.
    auto pRemoved = document.RemoveLine(0);
    ASSERT_NE(nullptr, pRemoved);
    EXPECT_EQ("a", pRemoved->GetString());
    EXPECT_EQ(1, document.GetLineCount());
    EXPECT_EQ(nullptr, document.RemoveLine(5));
}

TEST_F(TextDocumentTest, FindLineByReferenceSearchesFromTheEnd) {
    CDocumentWithText document;
    document.AddLine(g_posNone, 7, "first");
    document.AddLine(g_posNone, 8, "other");
    document.AddLine(g_posNone, 7, "last");
    int nIndex = 0;
    EXPECT_TRUE(document.FindLineByReference(7, nIndex));
    EXPECT_EQ(2, nIndex);
    EXPECT_EQ(-1, document.FindLineByReference(9));
    // All three lines carry the empty position, yet looking for it finds none of them.
    EXPECT_EQ(-1, FindLineOfSourcePosition(&document, g_posNone));
}

TEST_F(TextDocumentTest, AppendToLineMakesTheFirstLineWhenThereIsNone) {
    CDocumentWithText document;
    // Empty text makes no line. After that, a length of -1 takes the whole string and a length of
    // 2 only "de" of "defgh".
    document.AppendToLine(0, "", -1, 15);
    EXPECT_EQ(0, document.GetLineCount());
    document.AppendToLine(0, "abc", -1, 15);
    document.AppendToLine(0, "defgh", 2, 15);
    EXPECT_EQ(std::vector<std::string>{"abcde"}, DocumentLines(document));
}

TEST_F(TextDocumentTest, ResetContentsLeavesOneEmptyLine) {
    CDocumentTextFile document;
    SetDocumentLines(document, {"a", "b"});
    document.SetModifiedFlag(true);
    // Reset must put this back to -1 along with the text, or it would point at a line that is
    // gone.
    document.nFirstLineOfSeverity[3] = 1;
    CRecordingView view;
    document.AddView(&view);
    document.ResetContents();
    EXPECT_EQ(std::vector<std::string>{""}, DocumentLines(document));
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(-1, document.nFirstLineOfSeverity[3]);
    ASSERT_EQ(1u, view.updates.size());
    EXPECT_EQ(0, view.updates[0].nLine);
}

TEST_F(TextDocumentTest, ProgramDocumentsAnswerTheirPredicates) {
    CVeltraDoc document;
    EXPECT_FALSE(document.IsSourceListing());
    EXPECT_FALSE(document.IsAssemblyListing());
    EXPECT_FALSE(document.IsUserProgram());
    EXPECT_FALSE(document.IsSourceFile());
    // A plain program document refuses to save and must not even create the file.
    EXPECT_FALSE(document.OnSaveDocument(folder.File("x.c")));
    EXPECT_TRUE(folder.Entries().empty());
}

// A UTF-8 byte-order mark at the start of a file is no text: the lines are read without it, and a
// save writes it back in front of them, so an unchanged file keeps its bytes.
TEST_F(TextDocumentTest, AByteOrderMarkIsSkippedAndWrittenBack) {
    const struct {
        const char* pszName;
        std::string bytes;
        std::vector<std::string> lines;
        // The mark comes back only if it was whole and at the very start. A file with nothing but
        // the mark still has one empty line, so it saves as the mark and a line end. The bytes EF
        // BB before an x are no complete mark and stay in the text.
        std::string saved;
    } rows[] = {
        {"mark",
         "\xEF\xBB\xBFint x;\r\nint y;\r\n",
         {"int x;", "int y;", ""},
         "\xEF\xBB\xBFint x;\r\nint y;\r\n"},
        {"mark and a line break", "\xEF\xBB\xBF\r\nx", {"", "x"}, "\xEF\xBB\xBF\r\nx\r\n"},
        {"mark alone", "\xEF\xBB\xBF", {""}, "\xEF\xBB\xBF\r\n"},
        {"mark before a UTF-8 letter",
         "\xEF\xBB\xBF// \xC3\xA9\n",
         {"// \xC3\xA9", ""},
         "\xEF\xBB\xBF// \xC3\xA9\r\n"},
        {"mark elsewhere is text", "x\xEF\xBB\xBF\n", {"x\xEF\xBB\xBF", ""}, "x\xEF\xBB\xBF\r\n"},
        {"part of a mark is text", "\xEF\xBBx\n", {"\xEF\xBBx", ""}, "\xEF\xBBx\r\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszName);
        const std::string strPath = folder.File("bom.c");
        WriteBytes(strPath, row.bytes);
        CDocumentTextFile document;
        ASSERT_TRUE(document.OnOpenDocument(strPath));
        EXPECT_EQ(row.lines, DocumentLines(document));
        ASSERT_TRUE(document.SaveToFile(strPath));
        EXPECT_EQ(row.saved, ReadBytes(strPath));
    }
    // A new text has no mark, though the text before it came with one.
    WriteBytes(folder.File("bom.c"), "\xEF\xBB\xBFx\r\n");
    CDocumentTextFile document;
    ASSERT_TRUE(document.OnOpenDocument(folder.File("bom.c")));
    // The mark belongs to the file that was read, so the reset has to forget it. Otherwise the new
    // file would start with three bytes that nobody put there.
    document.ResetContents();
    ASSERT_TRUE(document.SaveToFile(folder.File("new.c")));
    EXPECT_EQ("\r\n", ReadBytes(folder.File("new.c")));
}

// Only a regular file is opened: a device or a named pipe fails as a missing file does, quietly
// and before it is read (a device without an end ran out of memory, a pipe held the open for ever).
TEST_F(TextDocumentTest, AFileThatIsNotARegularFileIsNotRead) {
    const std::string strPipe = folder.File("pipe.c");
    // Nothing ever writes to this pipe, so opening it for reading in the usual blocking way would
    // hang the test.
    ASSERT_EQ(0, ::mkfifo(strPipe.c_str(), 0600));
    platform::CScriptedModalHook hook;
    for (const std::string& strPath : {std::string("/dev/zero"), std::string("/dev/null"), strPipe}) {
        SCOPED_TRACE(strPath);
        CDocumentTextFile document;
        EXPECT_FALSE(document.OnOpenDocument(strPath));
    }
    EXPECT_EQ(0u, hook.Texts().size());
}

} // namespace
