// The help cross-reference index: the binary reader and its limits, the generated index over the
// installed samples, sample paths and the keyword search.
#include "compiler/frontend/symbol_table.h"
#include "core/paths.h"
#include "core/platform_model.h"
#include "editor/templates/function_library.h"
#include "editor/templates/template_window_model.h"
#include "support/compile_helper.h"
#include "template_test_support.h"

namespace {

// Checks the reader against a hand-made index whose samples exist on disk except one, because the
// platform mask depends both on the sample's folder and on the file being there.
TEST_F(TemplateFixture, ReadsTheIndexAndItsLimits) {
    WriteFile(strFolder + "/samples/NXT/a.c", "x");
    WriteFile(strFolder + "/samples/RCX/b.c", "x");
    WriteFile(strFolder + "/samples/any.c", "x");
    const std::string strLong(250, 'k');
    // The layout is a file count and the names, then a keyword count and, for each keyword, its
    // name, the number of its file indexes and the indexes. "motor" claims 0, 9 and 2, but there
    // are only four files, so 9 has nothing to point at.
    const std::string strIndex = U16(4) + Str("NXT/a.c") + Str("RCX\\b.c") + Str("any.c") +
                                 Str("NXT/missing.c") + U16(4) + Str("motor") + U16(3) + U16(0) + U16(9) +
                                 U16(2) + Str("unused") + U16(0) + Str(strLong) + U16(1) + U16(1) +
                                 Str("after") + U16(1) + U16(2);
    WriteFile(IndexPath(), strIndex);
    ASSERT_TRUE(LoadHelpXRefIndex());
    const CHelpXRefIndex& index = g_helpXRefIndex;
    ASSERT_EQ(index.files.size(), 4u);
    // A mask has one bit for each platform number: a sample under NXT gets bits 1 and 15 (0x8002),
    // one under RCX gets bit 0, and one outside both folders gets every bit.
    EXPECT_EQ(index.files[0].platformMask, 0x8002u);
    EXPECT_EQ(index.files[1].platformMask, 0x1u);
    EXPECT_EQ(index.files[2].platformMask, 0xFFFFFFFFu);
    EXPECT_EQ(index.files[3].platformMask, 0u);                             // not installed
    EXPECT_EQ(index.FindKeyword("motor[]"), (std::vector<uint32_t>{0, 2})); // index 9 dropped
    EXPECT_TRUE(index.FindKeyword("unused").empty());
    // The 250-character name answers to its first 199 characters. The reader must still step over
    // all 250 bytes, or the "after" entry behind it would be read from the wrong place.
    EXPECT_EQ(index.FindKeyword(strLong.substr(0, 199)), (std::vector<uint32_t>{1}));
    EXPECT_EQ(index.FindKeyword("after(x);"), (std::vector<uint32_t>{2})); // read from its own place
    std::string strName;
    uint32_t nMask = 0;
    EXPECT_TRUE(index.GetXRefFileEntry(1, strName, nMask));
    // The name keeps its backslash as stored, although the RCX folder was recognised for the mask.
    EXPECT_EQ(strName, "RCX\\b.c");
    // With four files, 4 is the first index out of range.
    EXPECT_FALSE(index.GetXRefFileEntry(4, strName, nMask));
}

// A file that opens counts as loaded even if it yields nothing; only a missing file makes the load
// fail.
TEST_F(TemplateFixture, ShortOrEmptyIndexesLoadNothing) {
    // The keyword refers to file 0 of an empty file list, and the reader keeps no keywords at all.
    WriteFile(IndexPath(), U16(0) + U16(1) + Str("motor") + U16(1) + U16(0));
    ASSERT_TRUE(LoadHelpXRefIndex());
    EXPECT_TRUE(g_helpXRefIndex.keywords.empty());
    // One byte is too short for the 16-bit file count.
    WriteFile(IndexPath(), "\x01");
    ASSERT_TRUE(LoadHelpXRefIndex());
    EXPECT_TRUE(g_helpXRefIndex.files.empty());
    std::filesystem::remove(IndexPath());
    EXPECT_FALSE(LoadHelpXRefIndex());
    // A single box also shows that the two loads before it raised no message.
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], "Binary file '" + IndexPath() + "' could not be opened");
}

// Names are tested with both separators, since an index may hold either. The last row shows that
// two dots inside a file name are not a step to the parent folder.
TEST_F(TemplateFixture, SampleNamesLeavingTheSamplesFolderAreRefused) {
    const std::pair<const char*, bool> rows[] = {
        {"NXT/a.c", true},  {"../secret.c", false},  {"NXT/../../x.c", false}, {"/etc/passwd", false},
        {"C:\\x.c", false}, {"NXT\\..\\x.c", false}, {"a..b.c", true},
    };
    for (const auto& [pszName, bSafe] : rows)
        EXPECT_EQ(IsSafeSampleName(pszName), bSafe) << pszName;
    // The file really exists, so the zero mask comes from refusing the name and not from a failed
    // lookup. Starting the entry at 7 proves that the mask is overwritten.
    WriteFile(strFolder + "/secret.c", "x");
    HelpXRefFileEntry entry{"../secret.c", 7};
    GetSampleFilePlatformMask(entry);
    EXPECT_EQ(entry.platformMask, 0u);
    EXPECT_EQ(MakeSampleProgramPath("NXT\\a.c"), strFolder + "/samples/NXT/a.c");
}

// The text holds "motor" as a word, in both comment styles, and as part of "motors" and "_motor";
// only the two whole words outside comments may be found.
TEST(XRefKeywordSearch, FindsWholeWordsOutsideComments) {
    const std::string strText = "x = motor; // motor\r\n/* motor */ motors = 1;\r\nmotor[1] = 2; _motor;";
    const std::vector<int> positions = FindKeywordOccurrences("motor[]", strText);
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_EQ(positions[0], 4);
    // Positions count a CR LF pair as one character: "motor[1]" is at byte 46 of the string and is
    // reported as 44.
    EXPECT_EQ(positions[1], int(strText.find("motor[1]")) - 2); // two CR LF pairs before it
    // The start position is included in the search, so 5 just misses the match at 4.
    EXPECT_EQ(FindKeywordFrom("motor", 5, strText), positions[1]);
    // Searching forward stops at the end of the text, unlike the backward search below, which
    // wraps.
    EXPECT_EQ(FindKeywordFrom("motor", positions[1] + 1, strText), -1);
    EXPECT_EQ(FindKeywordBefore("motor", positions[0], strText), positions[1]); // wraps to the last
    EXPECT_EQ(FindKeywordBefore("motor", positions[1], strText), positions[0]);
    EXPECT_EQ(FindKeywordFrom("absent", 0, strText), -1);
    EXPECT_EQ(FindKeywordFrom("", 0, strText), -1);
    // A delimiter in first place is not cut at, as that would leave an empty keyword.
    EXPECT_EQ(CutKeywordAtDelimiter("(x)"), "(x)");
    EXPECT_EQ(CutKeywordAtDelimiter("f(x);"), "f");
}

// The index made at build time over the installed samples and template file.
TEST_F(TemplateFixture, TheGeneratedIndexNamesTheSamplesThatUseEachKeyword) {
    const std::string strData = GetProgramFolder();
    SaveFileLocation(strData + "Includes/VeltraIncludes.h", FLOC_SystemIncludeFileName);
    // This has to be set before the index is loaded, because the load looks for each sample in
    // this folder and gives a missing one the mask 0.
    SaveFileLocation(strData + "Sample Programs/", FLOC_SampleProgramDirectory);
    ASSERT_TRUE(LoadHelpXRefIndex());
    const CHelpXRefIndex& index = g_helpXRefIndex;
    ASSERT_FALSE(index.files.empty());
    // Turns the found indexes into names, in the index's order. Subscripting without a check
    // relies on the reader having dropped indexes out of range.
    auto namesOf = [&](const std::string& strKeyword) {
        std::vector<std::string> names;
        for (uint32_t n : index.FindKeyword(strKeyword))
            names.push_back(index.files[n].name);
        return names;
    };
    // The whole declaration works as a keyword because the search cuts it at the parenthesis.
    // Adding, renaming or removing a sample that uses PlayTone changes this list.
    EXPECT_EQ(
        namesOf("PlayTone(nFrequency, nTenMsecs);"),
        (std::vector<std::string>{"NXT/Play Tune.c", "NXT/TETRIX/Claw and Tune.c", "NXT/TETRIX/Touch Stop.c",
                                  "NXT/Timers.c", "NXT/Touch Bumper.c", "RCX/Sounds and a Tune.c",
                                  "RCX/Timers.c", "RCX/Touch Stop.c", "RCX/Two Tasks.c"}));
    // These are the 7 RCX and 12 NXT and TETRIX samples that the help window test below lists by
    // name.
    EXPECT_EQ(namesOf("motor[]").size(), 19u);
    EXPECT_TRUE(namesOf("parameterType").empty());
    for (const HelpXRefFileEntry& entry : index.files)
        EXPECT_NE(entry.platformMask, 0u) << entry.name;
    // Every sample listed for a keyword really uses it where the template window looks.
    for (const HelpXRefKeyword& keyword : index.keywords) {
        for (uint32_t n : keyword.fileIndexes) {
            std::string strText;
            ASSERT_TRUE(ReadWholeFile(MakeSampleProgramPath(index.files[n].name), strText));
            // The search skips comments, so a sample that only mentions the keyword in one would
            // fail here.
            EXPECT_GE(FindKeywordFrom(keyword.name, 0, strText), 0) << keyword.name;
        }
    }
    // And the installed template file reads.
    LoadCodeTemplates();
    EXPECT_GT(GetTemplateRecordCount(), 0);
    EXPECT_TRUE(BoxTexts().empty());
}

// Owns the tree and the rebuild flag that the library code reaches through the interface, so it
// must outlive any use of the tree. The flag starts true, as each new host begins with a tree
// still to be built.
class CInstalledLibraryHost : public IFunctionLibraryHost {
  public:
    ITemplateTree* GetFunctionLibraryTree() override { return &tree; }
    bool& TemplatesNeedRebuild() override { return bNeedRebuild; }
    CTemplateTreeModel tree;
    bool bNeedRebuild = true;
};

// The installed Function Library after a compile on each controller: the help window of motor[]
// and of PlayTone lists the samples of that controller that use them, in the index's order.
TEST_F(TemplateFixture, TheHelpWindowListsTheSamplesThatUseMotorAndPlayTone) {
    const std::string strData = GetProgramFolder();
    const std::vector<std::string> kRcxMotor = {
        "RCX/Coast and Brake.c", "RCX/Drive and Stop.c", "RCX/Line Follower.c",       "RCX/Timers.c",
        "RCX/Touch Stop.c",      "RCX/Two Tasks.c",      "RCX/Variables and Arrays.c"};
    const std::vector<std::string> kNxtMotor = {
        "NXT/Drive Forward.c", "NXT/Encoder Drive.c", "NXT/Light Follower.c", "NXT/PID Speed Control.c",
        "NXT/Timers.c",        "NXT/Touch Bumper.c",  "NXT/Two Tasks.c",      "NXT/Variables and Arrays.c"};
    // The eight NXT samples plus four from NXT/TETRIX: TETRIX also takes the plain NXT samples,
    // while the NXT list leaves the TETRIX folder out.
    const std::vector<std::string> kTetrixMotor = {"NXT/Drive Forward.c",
                                                   "NXT/Encoder Drive.c",
                                                   "NXT/Light Follower.c",
                                                   "NXT/PID Speed Control.c",
                                                   "NXT/TETRIX/Drive and Stop.c",
                                                   "NXT/TETRIX/Encoder Drive.c",
                                                   "NXT/TETRIX/Timed Moves.c",
                                                   "NXT/TETRIX/Touch Stop.c",
                                                   "NXT/Timers.c",
                                                   "NXT/Touch Bumper.c",
                                                   "NXT/Two Tasks.c",
                                                   "NXT/Variables and Arrays.c"};
    const struct {
        int nPlatform;
        std::vector<std::string> motor, playTone;
    } kRows[] = {
        {PLATFORM_RCX,
         kRcxMotor,
         {"RCX/Sounds and a Tune.c", "RCX/Timers.c", "RCX/Touch Stop.c", "RCX/Two Tasks.c"}},
        {PLATFORM_NXT, kNxtMotor, {"NXT/Play Tune.c", "NXT/Timers.c", "NXT/Touch Bumper.c"}},
        {PLATFORM_TETRIX,
         kTetrixMotor,
         {"NXT/Play Tune.c", "NXT/TETRIX/Claw and Tune.c", "NXT/TETRIX/Touch Stop.c", "NXT/Timers.c",
          "NXT/Touch Bumper.c"}},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE("platform " + std::to_string(row.nPlatform));
        // Templates and index are global, so both are emptied to keep one platform's data out of
        // the next row.
        ResetCodeTemplates();
        g_helpXRefIndex.Clear();
        CCompileHelper helper;
        ASSERT_TRUE(helper.UseInstalledSystemIncludes());
        // The platform must be chosen before compiling, since the compile reads it from the global
        // settings.
        theSettings.PlatformType = row.nPlatform;
        helper.AddFile("main.c", "task main()\n{\n  motor[motorA] = 50;\n  PlayTone(440, 10);\n}\n");
        ASSERT_EQ(0, helper.Compile("main.c").nErrors);
        // The installed index and samples, as the program folder has them.
        SaveFileLocation(strData + "Includes/VeltraIncludes.h", FLOC_SystemIncludeFileName);
        SaveFileLocation(strData + "Sample Programs/", FLOC_SampleProgramDirectory);
        CInstalledLibraryHost host;
        // Nothing is passed in from the compile: the rebuild works from the global state it left,
        // so it has to follow it.
        RebuildFunctionLibrary(host);
        const ITemplateTree& tree = host.tree;
        // Item 0 is the root and, as the asserts below rely on, also the answer for a name that
        // was not found.
        const TemplateTreeItem motor =
            tree.FindChild(tree.FindChild(tree.FindChild(0, "Motors"), "Variables"), "motor[]");
        const TemplateTreeItem playTone = tree.FindChild(
            tree.FindChild(tree.FindChild(0, "Sounds"), "Intrinsics"), "PlayTone(nFrequency, nTenMsecs);");
        ASSERT_NE(0, motor);
        ASSERT_NE(0, playTone);
        CTemplateHelpModel help;
        ASSERT_TRUE(help.Refresh(tree, motor));
        EXPECT_EQ(row.motor, help.sampleNames);
        EXPECT_NE(std::string::npos, help.strDescription.find("Example: motor[motorA] = 75;"));
        EXPECT_EQ(0, help.nSelectedSample);
        // nSelStart indexes strSampleText directly, and 5 is the length of "motor".
        EXPECT_EQ("motor", help.strSampleText.substr(size_t(help.nSelStart), 5))
            << "scrolled to its first use";
        // The same model is refreshed for the second item, so the exact list also shows that no
        // sample of motor[] stays behind.
        ASSERT_TRUE(help.Refresh(tree, playTone));
        EXPECT_EQ(row.playTone, help.sampleNames);
        EXPECT_NE(std::string::npos, help.strDeclaration.find("PlayTone")) << help.strDeclaration;
    }
}

} // namespace
