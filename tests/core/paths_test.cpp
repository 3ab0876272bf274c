/*
 * Checks how paths are split and rebuilt, how robot file names are shortened, where the program
 * folder is found, and how files, libraries and system errors are handled. The tests are
 * independent and mostly run tables of inputs against expected texts. Two of them build a
 * directory of their own under /tmp and remove it at the end, because they need real files.
 */
#include "core/paths.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <stdlib.h>

// Backslashes come back as forward slashes, and the folder part keeps its final slash. The last
// point separates title and extension, so "a.b.cde" gives "a.b" and ".cde"; a path that ends in a
// slash has no name at all.
TEST(Paths, SplittingAndBuilding) {
    struct {
        const char *pszPath, *pszDriveDir, *pszName, *pszTitle, *pszExt;
    } rows[] = {
        {"/home/u/prog.c", "/home/u/", "prog.c", "prog", ".c"},
        {"C:\\Work\\a.b.cde", "C:/Work/", "a.b.cde", "a.b", ".cde"},
        {"noext", "", "noext", "noext", ""},
        {"dir/", "dir/", "", "", ""},
        {"", "", "", "", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.pszPath);
        EXPECT_EQ(r.pszDriveDir, PathDriveDir(r.pszPath));
        EXPECT_EQ(r.pszName, PathFileName(r.pszPath));
        EXPECT_EQ(r.pszTitle, PathFileTitle(r.pszPath));
        EXPECT_EQ(r.pszExt, PathExtension(r.pszPath));
    }
    // The new extension is given without its point.
    EXPECT_EQ("/home/u/prog.rxe", PathReplaceExtension("/home/u/prog.c", "rxe"));
    std::string strTitle, strExt;
    // Unlike PathExtension, this call gives the extension without the point.
    PathTitleAndExtension("/x/My Prog.c", strTitle, strExt);
    EXPECT_EQ("My Prog", strTitle);
    EXPECT_EQ("c", strExt);
    // Despite its name the function turns backslashes into forward slashes.
    EXPECT_EQ("./Firmware/Fast798.lgo", SlashesToBackslashes(".\\Firmware\\Fast798.lgo"));
    // Exactly three characters must follow the last point: "cde" passes, "rxe2" has four.
    EXPECT_TRUE(HasThreeCharExtension("a.b.cde"));
    EXPECT_FALSE(HasThreeCharExtension("abc"));
    EXPECT_FALSE(HasThreeCharExtension("a.rxe2"));
}

// A title over 15 characters loses its blanks and underscores, the letter after each becomes a
// capital, and the result is cut to 15. "long_file_name_here" becomes "longFileNameHere", 16
// characters, and then "longFileNameHer". A null extension keeps the file's own, or adds ".rxe"
// when it has none.
TEST(Paths, RobotFileNames) {
    struct {
        const char* pszName;
        const char* pszExtension;
        const char* pszExpected;
    } rows[] = {
        {"My Robot Program Name.c", nullptr, "MyRobotProgramN.c"},
        {"My Robot Program Name.c", "rxe", "MyRobotProgramN.rxe"},
        {"Fifteen chars a.c", nullptr, "Fifteen chars a.c"}, // exactly 15: blanks stay
        {"long_file_name_here", nullptr, "longFileNameHer.rxe"},
        {"a very_long name_here_x", "rso", "aVeryLongNameHe.rso"},
        {"prog.xyz", nullptr, "prog.xyz"},
    };
    for (const auto& r : rows) {
        // The name is changed in place, so each row works on a copy.
        std::string strName = r.pszName;
        EXPECT_TRUE(AddRobotFileExtension(strName, r.pszExtension));
        EXPECT_EQ(r.pszExpected, strName) << r.pszName;
    }
    std::string strEmpty, strExt;
    // An empty name cannot be shortened and is reported as a failure.
    EXPECT_FALSE(ShortenRobotFileName(strEmpty, strExt));
}

// The folder is cut when it lies under the build root, whatever the case of its name and with or
// without a final slash on the root. An empty root matches nothing, so an installed program in a
// folder named Release keeps it.
TEST(Paths, ProgramFolderCutsAReleaseFolderOnlyInTheBuildTree) {
    EXPECT_EQ("/b/Work/", ProgramFolderFromExecutable("/b/Work/Release/veltra", "/b"));
    EXPECT_EQ("/b/Work/", ProgramFolderFromExecutable("/b/Work/release/veltra", "/b/"));
    EXPECT_EQ("/opt/Release/", ProgramFolderFromExecutable("/opt/Release/veltra", "/b"));
    EXPECT_EQ("/opt/Release/", ProgramFolderFromExecutable("/opt/Release/veltra", ""));
    EXPECT_EQ("/b/bin/", ProgramFolderFromExecutable("/b/bin/veltra", "/b"));
    EXPECT_FALSE(GetProgramFolder().empty());
    // Callers can append a file name directly, because the folder ends in a slash.
    EXPECT_EQ('/', GetProgramFolder().back());
}

// The program folder is where the system include, templates, help and pictures are: beside the
// program in a build tree (build/release/bin, build/test/bin), the data folder of an installed one.
TEST(Paths, ProgramFolderIsWhereTheDataIsForEveryLayout) {
    // mkdtemp writes the final name into this buffer, so it has to be a writable array and not a
    // literal.
    char templ[] = "/tmp/veltra-layout-XXXXXX";
    const std::string strTop = mkdtemp(templ);
    // Creates a data folder with the system include in it. The temporary stream closes at the end
    // of its statement, so the file is complete before any lookup.
    auto lay = [&](const std::string& strData) {
        std::filesystem::create_directories(strTop + strData + "Includes");
        std::ofstream(strTop + strData + "Includes/VeltraIncludes.h") << "// system include\n";
    };
    lay("/clone/build/release/bin/");
    lay("/clone/build/test/bin/");
    lay("/usr/share/veltra/");
    lay("/Work/");
    struct {
        const char *pszExe, *pszBuildRoot, *pszExpected;
    } rows[] = {
        {"/clone/build/release/bin/veltra", "/clone/build/release", "/clone/build/release/bin/"},
        {"/clone/build/test/bin/veltra", "/clone/build/test", "/clone/build/test/bin/"},
        {"/clone/build/test/bin/veltra-probe", "/clone/build/test", "/clone/build/test/bin/"},
        {"/usr/bin/veltra", "/clone/build/release", "/usr/share/veltra/"},
        {"/usr/bin/veltra", "", "/usr/share/veltra/"},
        {"/Work/Release/veltra", "/Work", "/Work/"}, // a build folder named Release uses the one above
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.pszExe);
        // An empty root has to stay empty; with strTop in front it would cover the whole test
        // tree.
        std::string strRoot = r.pszBuildRoot[0] ? strTop + r.pszBuildRoot : std::string();
        // The last argument is relative to the executable's folder: "/usr/bin/" with
        // "../share/veltra/" gives "/usr/share/veltra/", with the ".." folded away. The build rows
        // find their data beside the program instead.
        EXPECT_EQ(strTop + r.pszExpected,
                  ProgramFolderFromExecutable(strTop + r.pszExe, strRoot, "../share/veltra/"));
    }
    std::filesystem::remove_all(strTop);
}

TEST(Paths, FilesAndTimes) {
    char templ[] = "/tmp/veltra-paths-XXXXXX";
    std::string strDir = mkdtemp(templ);
    // The trash of this test is its own, never the user's.
    setenv("XDG_DATA_HOME", (strDir + "/data").c_str(), 1);
    std::string strFile = strDir + "/f.c";
    std::ofstream(strFile) << "x";
    EXPECT_TRUE(FileExists(strFile));
    EXPECT_FALSE(FileExists(strDir)) << "a folder is not a file";
    EXPECT_FALSE(FileExists(strDir + "/missing.c"));
    uint32_t nTime = 0;
    EXPECT_TRUE(GetFileModTime(strFile, nTime));
    // A folder gives no time, just as it does not count as a file above.
    EXPECT_FALSE(GetFileModTime(strDir, nTime));
    EXPECT_FALSE(FormatFileTime(nTime).empty());
    EXPECT_FALSE(IsFileReadOnly(strFile));
    // The second argument says whether the file may be written: false makes it read-only, true
    // lifts that again.
    SetFileReadOnly(strFile, false);
    EXPECT_TRUE(IsFileReadOnly(strFile));
    SetFileReadOnly(strFile, true);
    EXPECT_FALSE(IsFileReadOnly(strFile));
    EXPECT_TRUE(DeleteFileToRecycleBin(strFile));
    EXPECT_FALSE(FileExists(strFile));
    // Takes the trash along, since XDG_DATA_HOME points inside this directory.
    std::filesystem::remove_all(strDir);
}

TEST(Paths, LibrariesAreLoadedOnlyByAbsolutePath) {
    std::string strName = "no-such-library.so", strPath;
    EXPECT_FALSE(FindLibraryPath(strName, strPath));
    // Even when nothing is found, strPath receives the absolute path that was tried.
    EXPECT_EQ('/', strPath[0]);
    // The system loader would find this bare name by its own search, so a null result shows that
    // the name was not handed to it.
    EXPECT_EQ(nullptr, LoadProgramLibrary("libc.so.6")) << "never through the system search";
}

TEST(Paths, SystemErrorText) {
    std::string strText;
    // Set directly before the call, which takes its code from errno; any library call in between
    // could change it.
    errno = 2;
    FormatWin32Error(strText);
    EXPECT_EQ("Err\t2(0x2):\tNo such file or directory", strText);
    // A code the system does not know still gives a full line, with the number in decimal and in
    // hexadecimal: 99999 is 0x1869F.
    FormatSystemError(99999, strText);
    EXPECT_EQ("Err\t99999(0x1869F):\tUnknown\tmessage", strText);
}
