// The ini file: what it reads, what it writes back, and how it survives damage.
#include "platform/files.h"
#include "platform/ini_file.h"
#include "store_fault_loop.h"
#include "support/unreadable_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Gives each test a folder of its own and deletes it with its contents at the end of the scope.
// Declared first in a test, it is destroyed after the ini objects that use its paths.
struct IniTempDir {
    std::string strPath;
    IniTempDir() {
        // mkdtemp replaces the six X characters in place, so the template has to be a writable
        // array and not a string literal.
        char templ[] = "/tmp/veltra-ini-XXXXXX";
        strPath = mkdtemp(templ);
    }
    ~IniTempDir() { std::filesystem::remove_all(strPath); }
    std::string File(const char* psz) const { return strPath + "/" + psz; }
};

// Binary mode keeps CR, LF and control bytes as given, which the byte comparisons need. The stream
// closes on return, so the contents are there for the next reader.
void Write(const std::string& strPath, const std::string& bytes) {
    std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A file that cannot be opened reads as an empty string, so a comparison with expected text still
// fails for it.
std::string Read(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The marker keeps a missing key apart from a key whose value is empty, a difference that
// ReadsValuesAsTheProfileFunctionsDo checks.
std::string Get(const platform::CIniFile& ini, const char* pszSection, const char* pszKey) {
    std::string s;
    return ini.GetValue(pszSection, pszKey, s) ? s : "<absent>";
}

TEST(IniFile, ReadsValuesAsTheProfileFunctionsDo) {
    platform::CIniFile ini;
    std::string strError;
    ASSERT_TRUE(ini.Parse("; comment\r\n[Editor]\r\n  TabStops = 4  \r\nFontName=\"  Mono \"\r\n=1\r\n"
                          "[editor]\r\nLate=1\r\n[Other]\r\nx='q'\r\ny=a=b\r\nempty=\r\n",
                          strError))
        << strError;
    // Names match in any case, and the second [editor] adds Late to the first section. Blanks
    // around a value go, but double quotes protect those inside them; a pair of single quotes is
    // also removed. A line splits at its first equals sign, so y is "a=b", and "=1" is a key with
    // an empty name.
    const struct {
        const char *pszSection, *pszKey, *pszValue;
    } rows[] = {
        {"Editor", "TabStops", "4"},  {"EDITOR", "tabstops", "4"}, {"Editor", "FontName", "  Mono "},
        {"Editor", "", "1"},          {"Editor", "Late", "1"},     {"Other", "x", "q"},
        {"Other", "y", "a=b"},        {"Other", "empty", ""},      {"Other", "missing", "<absent>"},
        {"Missing", "x", "<absent>"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.pszValue, Get(ini, r.pszSection, r.pszKey)) << r.pszSection << "/" << r.pszKey;
}

TEST(IniFile, WritesBackWhatReadsAsItself) {
    // Several of these would change if written as they are: the reader trims " leading" to
    // "leading" and strips a pair of quotes. The writer must protect such values so that they come
    // back exact.
    const char* const kValues[] = {"plain",    " leading", "trailing ", "\"quoted\"",
                                   "'single'", "\"half",   "",          "a;b"};
    for (const char* psz : kValues) {
        platform::CIniFile ini;
        ini.SetValue("S", "k", psz);
        // A second object reads the serialized text, so the value cannot come from the first one's
        // memory.
        platform::CIniFile back;
        std::string strError;
        ASSERT_TRUE(back.Parse(ini.Serialize(), strError));
        EXPECT_EQ(psz, Get(back, "S", "k")) << ini.Serialize();
    }
}

TEST(IniFile, KeepsCommentsOrderAndLineEndsWhenItWrites) {
    IniTempDir dir;
    std::string strPath = dir.File("VELTRA.ini");
    Write(strPath, "; mine\r\n[A]\r\nx=1\r\n\r\n; about B\r\n[B]\r\ny=2\r\n");
    platform::CIniFile ini(strPath);
    ASSERT_TRUE(ini.Load());
    // Outside a batch each SetValue writes the file at once, so no Flush is needed before the
    // comparison. The new key goes after x, ahead of the blank line that closes the section; "X"
    // changes the existing line and leaves its spelling as x; the new section is set off by a
    // blank line, with the file's CR LF.
    ini.SetValue("A", "z", "3");
    ini.SetValue("a", "X", "9");
    ini.SetValue("C", "w", "4");
    EXPECT_EQ("; mine\r\n[A]\r\nx=9\r\nz=3\r\n\r\n; about B\r\n[B]\r\ny=2\r\n\r\n[C]\r\nw=4\r\n",
              Read(strPath));
}

// CR alone ends a line as LF and CR LF do: every setting is read, and a change lands in its line.
TEST(IniFile, EachKindOfLineEndIsALineEnd) {
    const struct {
        const char* pszName;
        const char* pszEol;
    } rows[] = {{"CR LF", "\r\n"}, {"LF", "\n"}, {"CR", "\r"}};
    for (const auto& row : rows) {
        IniTempDir dir;
        std::string strPath = dir.File("VELTRA.ini");
        const std::string e = row.pszEol;
        Write(strPath, "; mine" + e + "[A]" + e + "x=1" + e + "y=2" + e + "[B]" + e + "z=3" + e);
        platform::CIniFile ini(strPath);
        ASSERT_TRUE(ini.Load()) << row.pszName;
        EXPECT_EQ("1", Get(ini, "A", "x")) << row.pszName;
        EXPECT_EQ("2", Get(ini, "A", "y")) << row.pszName;
        EXPECT_EQ("3", Get(ini, "B", "z")) << row.pszName;
        ini.SetValue("A", "x", "9");
        // A key that was not in the file must get the file's own line end too, so w=4 ends in CR
        // in the CR file.
        ini.SetValue("B", "w", "4");
        EXPECT_EQ("; mine" + e + "[A]" + e + "x=9" + e + "y=2" + e + "[B]" + e + "z=3" + e + "w=4" + e,
                  Read(strPath))
            << row.pszName;
    }
}

// A load and a save keep every byte that was not changed, whatever the reader made of it.
TEST(IniFile, EveryLineNotChangedIsWrittenBackByteForByte) {
    const struct {
        const char* pszName;
        std::string strText;
        std::string strValue;    // of [Compiler] k, as read
        std::string strAfterSet; // after k=5 is set
    } rows[] = {
        {"a note after a header",
         "[Settings]   ; written by hand: keep this note\r\nx=1\r\n[Compiler]\r\nk=1\r\n", "1",
         "[Settings]   ; written by hand: keep this note\r\nx=1\r\n[Compiler]\r\nk=5\r\n"},
        {"junk after a header", "[Compiler] junk\nk=1\n", "1", "[Compiler] junk\nk=5\n"},
        {"a lone CR in a header line", "[Compiler]\rtail\nk=1\n", "1", "[Compiler]\rtail\nk=5\n"},
        {"a value ending in CR", "[Compiler]\r\nk=1\r\r\nother=2\r\r\n", "1",
         "[Compiler]\r\nk=5\r\r\nother=2\r\r\n"},
        {"mixed line ends", "[A]\nx = 1 \r\n[Compiler]\nk=1", "1", "[A]\nx = 1 \r\n[Compiler]\nk=5\n"},
    };
    for (const auto& row : rows) {
        platform::CIniFile ini;
        std::string strError;
        // The result is not checked, because some rows hold junk the reader may report; the text
        // must survive either way.
        ini.Parse(row.strText, strError);
        EXPECT_EQ(row.strText, ini.Serialize()) << row.pszName;
        EXPECT_EQ(row.strValue, Get(ini, "Compiler", "k")) << row.pszName;
        // Only the value's own characters may change: the second CR after k=1 stays, and so does
        // the note behind a header. In the last row the file has no final line end, which is kept
        // on a plain save, while the changed line gains an LF.
        ini.SetValue("Compiler", "k", "5");
        EXPECT_EQ(row.strAfterSet, ini.Serialize()) << row.pszName;
    }
}

TEST(IniFile, DeletingTheLastKeyDropsTheSection) {
    platform::CIniFile ini;
    ini.SetValue("A", "x", "1");
    ini.SetValue("B", "y", "2");
    // "Y" finds y, and as it is the section's only key the [B] header goes as well. The repeated
    // delete returns false because nothing is left to find.
    EXPECT_TRUE(ini.DeleteKey("B", "Y"));
    EXPECT_FALSE(ini.DeleteKey("B", "y"));
    EXPECT_EQ("[A]\nx=1\n", ini.Serialize());
    EXPECT_TRUE(ini.DeleteSection("a"));
    EXPECT_EQ("", ini.Serialize());
}

TEST(IniFile, ADamagedFileIsReportedAndKeptWhole) {
    IniTempDir dir;
    std::string strPath = dir.File("VELTRA.ini");
    std::string strText = std::string("[A]\nx=1\nno equals here\n\x01\x02\n[B\ny=2\n");
    Write(strPath, strText);
    platform::CIniFile ini(strPath);
    EXPECT_FALSE(ini.Load());
    EXPECT_NE(std::string::npos, ini.GetLoadError().find("line 3")) << ini.GetLoadError();
    EXPECT_EQ("1", Get(ini, "A", "x"));
    // A failed load does not block changes here: x is still found and set, and the damaged lines,
    // the open "[B" among them, go back to the file as they were.
    ini.SetValue("A", "x", "5");
    EXPECT_EQ(std::string("[A]\nx=5\nno equals here\n\x01\x02\n[B\ny=2\n"), Read(strPath));
}

TEST(IniFile, ADamagedFileIsCopiedAsideBeforeAnythingIsWrittenIntoIt) {
    IniTempDir dir;
    std::string strPath = dir.File("VELTRA.ini");
    // The length is passed because the second byte is NUL, where a plain C string would end.
    std::string strGarbage("\x7F\x00garbage\xFF\n[A]\nx=1\n", 17);
    Write(strPath, strGarbage);
    platform::CIniFile ini(strPath);
    EXPECT_FALSE(ini.Load());
    EXPECT_NE(std::string::npos, ini.GetLoadError().find("NUL bytes")) << ini.GetLoadError();
    EXPECT_NE(std::string::npos, ini.GetLoadError().find(".corrupt")) << ini.GetLoadError();
    ini.SetValue("A", "x", "2");
    // The comparison comes after the change, so it shows that the copy holds the bytes as they
    // were before anything was written.
    EXPECT_EQ(strGarbage, Read(strPath + ".corrupt"));
}

TEST(IniFile, AFileThatCannotBeReadIsNeverReplaced) {
    IniTempDir dir;
    std::filesystem::create_directory(dir.File("folder.ini")); // there, but no file to read
    platform::CIniFile ini(dir.File("folder.ini"));
    EXPECT_FALSE(ini.Load());
    // The refusal does not come back from SetValue; a caller learns of it through GetSaveError.
    ini.SetValue("A", "x", "2");
    EXPECT_NE(std::string::npos, ini.GetSaveError().find("could not be read")) << ini.GetSaveError();
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder.ini")));
}

// Whatever is there but is no file to read (a pipe's open would wait for a writer, a device may
// never end) is read by no one and replaced by no settings.
TEST(IniFile, WhatIsNoFileToReadIsRefusedAndNeverReplaced) {
    IniTempDir dir;
    for (const UnreadablePath& row : MakeUnreadablePaths(dir.strPath)) {
        SCOPED_TRACE(row.pszWhat);
        std::string bytes, strError;
        // Cleared first so that the ENOENT check below sees what this read left behind and not an
        // older error.
        errno = 0;
        EXPECT_FALSE(platform::ReadWholeFile(row.strPath, bytes, &strError));
        EXPECT_NE(ENOENT, errno) << "it is there";
        EXPECT_NE(std::string::npos, strError.find("'" + row.strPath + "'")) << strError;
        EXPECT_TRUE(bytes.empty());
        // rfind with start 0 is a test for a leading "/dev/". For those rows only the plain read
        // is tried.
        if (row.strPath.rfind("/dev/", 0) == 0)
            continue; // the ini file is not written into the system's devices
        platform::CIniFile ini(row.strPath);
        EXPECT_FALSE(ini.Load());
        ini.SetValue("A", "x", "2");
        EXPECT_NE(std::string::npos, ini.GetSaveError().find("could not be read")) << ini.GetSaveError();
    }
    EXPECT_TRUE(std::filesystem::is_fifo(dir.File("a-pipe.mot")));
}

TEST(IniFile, ZeroBytesAreReported) {
    platform::CIniFile ini;
    std::string strError;
    // The length 9 covers both lines with the NUL at index 7 and the LF after it; without it the
    // text would stop at x=1.
    EXPECT_FALSE(ini.Parse(std::string("[A]\nx=1\0\n", 9), strError));
    EXPECT_FALSE(strError.empty());
}

TEST(IniFile, ABatchWritesOnceAndAnUnchangedValueNever) {
    IniTempDir dir;
    platform::CIniFile ini(dir.File("VELTRA.ini"));
    ASSERT_TRUE(ini.Load());
    ini.BeginBatch();
    // Twenty changes inside the batch give no write, and its end gives exactly one. Setting k3 to
    // the 3 it already holds must not write again.
    for (int i = 0; i < 20; ++i)
        ini.SetValue("S", "k" + std::to_string(i), std::to_string(i));
    EXPECT_EQ(0, ini.GetWriteCount());
    ini.EndBatch();
    EXPECT_EQ(1, ini.GetWriteCount());
    ini.SetValue("S", "k3", "3");
    ini.EndBatch(); // unbalanced end: no effect
    EXPECT_EQ(1, ini.GetWriteCount());
    platform::CIniFile back(dir.File("VELTRA.ini"));
    ASSERT_TRUE(back.Load());
    EXPECT_EQ("19", Get(back, "S", "k19"));
}

TEST(IniFile, AMissingFileIsEmptyAndAnUnreadableOneIsReported) {
    IniTempDir dir;
    platform::CIniFile missing(dir.File("none.ini"));
    EXPECT_TRUE(missing.Load());
    std::filesystem::create_directory(dir.File("folder.ini"));
    platform::CIniFile folder(dir.File("folder.ini"));
    EXPECT_FALSE(folder.Load());
    EXPECT_FALSE(folder.GetLoadError().empty());
}

TEST(IniFile, AFailedWriteKeepsTheOldFileAndTriesAgain) {
    IniTempDir dir;
    std::filesystem::create_directory(dir.File("prog"));
    std::string strPath = dir.File("prog/VELTRA.ini");
    Write(strPath, "[S]\nk=1\n");
    platform::CIniFile ini(strPath);
    ASSERT_TRUE(ini.Load());
    std::filesystem::rename(dir.File("prog"), dir.File("moved"));
    // An ordinary file now stands where the folder was, so the ini path cannot be opened whoever
    // runs the test, which removed permissions would not ensure for root.
    Write(dir.File("prog"), "a file where the folder was");
    ini.SetValue("S", "k", "2");
    EXPECT_FALSE(ini.GetSaveError().empty());
    EXPECT_EQ("[S]\nk=1\n", Read(dir.File("moved/VELTRA.ini")));
    // The file has to go first, as a folder cannot be renamed onto it. Flush then writes the
    // pending k=2 without another SetValue.
    std::filesystem::remove(dir.File("prog"));
    std::filesystem::rename(dir.File("moved"), dir.File("prog"));
    EXPECT_TRUE(ini.Flush());
    EXPECT_EQ("[S]\nk=2\n", Read(strPath));
}

} // namespace

// ---- faults while writing ------------------------------------------------------------------------

namespace {

class CIniUnderTest : public IStoreUnderTest {
  public:
    // Loads at once, so a newly made store begins with what the file holds; a missing file loads
    // as empty.
    explicit CIniUnderTest(const std::string& strPath) : ini(strPath) { ini.Load(); }
    // A negative step puts in the starting setting. Even steps add a section and delete TabStops
    // in one write: step 2 adds [Section2] with 200 times 'c'. Odd steps set TabStops again, so
    // the next even step has something to delete.
    void Change(int nStep) override {
        if (nStep < 0) {
            ini.SetValue("Editor", "TabStops", "4");
            return;
        }
        // A batch writes once at its end; a single change writes at once.
        if (nStep % 2 == 0) {
            ini.BeginBatch();
            ini.SetValue("Section" + std::to_string(nStep), "Key", std::string(200, char('a' + nStep)));
            ini.DeleteKey("Editor", "TabStops");
            ini.EndBatch();
        } else {
            ini.SetValue("Editor", "TabStops", std::to_string(nStep));
        }
    }
    // Gives the text in memory, which includes changes a failed write has not yet brought to the
    // file.
    std::string Held() const override { return ini.Serialize(); }
    bool Flush() override {
        // A failed write leaves the changes pending; a good one leaves nothing to do.
        return ini.Flush() && ini.GetSaveError().empty();
    }

  private:
    platform::CIniFile ini;
};

} // namespace

TEST(IniFile, EveryFailedWriteLeavesAWholeFile) {
    IniTempDir dir;
    RunStoreFaultLoop(
        dir.File("store"), "VELTRA.ini",
        [](const std::string& strPath) { return std::make_unique<CIniUnderTest>(strPath); }, 5);
}
