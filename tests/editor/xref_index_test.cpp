// The help cross-reference index: the binary reader and its limits, the generated index over the
// installed samples, sample paths and the keyword search.
#include "core/paths.h"
#include "template_test_support.h"

namespace {

TEST_F(TemplateFixture, ReadsTheIndexAndItsLimits) {
    WriteFile(strFolder + "/samples/NXT/a.c", "x");
    WriteFile(strFolder + "/samples/RCX/b.c", "x");
    WriteFile(strFolder + "/samples/any.c", "x");
    const std::string strLong(250, 'k');
    const std::string strIndex = U16(4) + Str("NXT/a.c") + Str("RCX\\b.c") + Str("any.c") +
                                 Str("NXT/missing.c") + U16(4) + Str("motor") + U16(3) + U16(0) + U16(9) +
                                 U16(2) + Str("unused") + U16(0) + Str(strLong) + U16(1) + U16(1) +
                                 Str("after") + U16(1) + U16(2);
    WriteFile(IndexPath(), strIndex);
    ASSERT_TRUE(LoadHelpXRefIndex());
    const CHelpXRefIndex& index = g_helpXRefIndex;
    ASSERT_EQ(index.files.size(), 4u);
    EXPECT_EQ(index.files[0].platformMask, 0x8002u);
    EXPECT_EQ(index.files[1].platformMask, 0x1u);
    EXPECT_EQ(index.files[2].platformMask, 0xFFFFFFFFu);
    EXPECT_EQ(index.files[3].platformMask, 0u);                             // not installed
    EXPECT_EQ(index.FindKeyword("motor[]"), (std::vector<uint32_t>{0, 2})); // index 9 dropped
    EXPECT_TRUE(index.FindKeyword("unused").empty());
    EXPECT_EQ(index.FindKeyword(strLong.substr(0, 199)), (std::vector<uint32_t>{1}));
    EXPECT_EQ(index.FindKeyword("after(x);"), (std::vector<uint32_t>{2})); // read from its own place
    std::string strName;
    uint32_t nMask = 0;
    EXPECT_TRUE(index.GetXRefFileEntry(1, strName, nMask));
    EXPECT_EQ(strName, "RCX\\b.c");
    EXPECT_FALSE(index.GetXRefFileEntry(4, strName, nMask));
}

TEST_F(TemplateFixture, ShortOrEmptyIndexesLoadNothing) {
    WriteFile(IndexPath(), U16(0) + U16(1) + Str("motor") + U16(1) + U16(0));
    ASSERT_TRUE(LoadHelpXRefIndex());
    EXPECT_TRUE(g_helpXRefIndex.keywords.empty());
    WriteFile(IndexPath(), "\x01");
    ASSERT_TRUE(LoadHelpXRefIndex());
    EXPECT_TRUE(g_helpXRefIndex.files.empty());
    std::filesystem::remove(IndexPath());
    EXPECT_FALSE(LoadHelpXRefIndex());
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], "Binary file '" + IndexPath() + "' could not be opened");
}

TEST_F(TemplateFixture, SampleNamesLeavingTheSamplesFolderAreRefused) {
    const std::pair<const char*, bool> rows[] = {
        {"NXT/a.c", true},  {"../secret.c", false},  {"NXT/../../x.c", false}, {"/etc/passwd", false},
        {"C:\\x.c", false}, {"NXT\\..\\x.c", false}, {"a..b.c", true},
    };
    for (const auto& [pszName, bSafe] : rows)
        EXPECT_EQ(IsSafeSampleName(pszName), bSafe) << pszName;
    WriteFile(strFolder + "/secret.c", "x");
    HelpXRefFileEntry entry{"../secret.c", 7};
    GetSampleFilePlatformMask(entry);
    EXPECT_EQ(entry.platformMask, 0u);
    EXPECT_EQ(MakeSampleProgramPath("NXT\\a.c"), strFolder + "/samples/NXT/a.c");
}

TEST(XRefKeywordSearch, FindsWholeWordsOutsideComments) {
    const std::string strText = "x = motor; // motor\r\n/* motor */ motors = 1;\r\nmotor[1] = 2; _motor;";
    const std::vector<int> positions = FindKeywordOccurrences("motor[]", strText);
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_EQ(positions[0], 4);
    EXPECT_EQ(positions[1], int(strText.find("motor[1]")) - 2); // two CR LF pairs before it
    EXPECT_EQ(FindKeywordFrom("motor", 5, strText), positions[1]);
    EXPECT_EQ(FindKeywordFrom("motor", positions[1] + 1, strText), -1);
    EXPECT_EQ(FindKeywordBefore("motor", positions[0], strText), positions[1]); // wraps to the last
    EXPECT_EQ(FindKeywordBefore("motor", positions[1], strText), positions[0]);
    EXPECT_EQ(FindKeywordFrom("absent", 0, strText), -1);
    EXPECT_EQ(FindKeywordFrom("", 0, strText), -1);
    EXPECT_EQ(CutKeywordAtDelimiter("(x)"), "(x)");
    EXPECT_EQ(CutKeywordAtDelimiter("f(x);"), "f");
}

// The index made at build time over the installed samples and template file.
TEST_F(TemplateFixture, TheGeneratedIndexNamesTheSamplesThatUseEachKeyword) {
    const std::string strData = GetProgramFolder();
    SaveFileLocation(strData + "Includes/VeltraIncludes.h", FLOC_SystemIncludeFileName);
    SaveFileLocation(strData + "Sample Programs/", FLOC_SampleProgramDirectory);
    ASSERT_TRUE(LoadHelpXRefIndex());
    const CHelpXRefIndex& index = g_helpXRefIndex;
    ASSERT_FALSE(index.files.empty());
    auto namesOf = [&](const std::string& strKeyword) {
        std::vector<std::string> names;
        for (uint32_t n : index.FindKeyword(strKeyword))
            names.push_back(index.files[n].name);
        return names;
    };
    EXPECT_EQ(namesOf("PlayTone(frequency, durationIn10MsecTicks);"),
              (std::vector<std::string>{"NXT/Play Tune.c", "RCX/Touch Stop.c"}));
    EXPECT_EQ(namesOf("motor[]"), (std::vector<std::string>{"NXT/Drive Forward.c", "RCX/Touch Stop.c"}));
    EXPECT_TRUE(namesOf("parameterType").empty());
    for (const HelpXRefFileEntry& entry : index.files)
        EXPECT_NE(entry.platformMask, 0u) << entry.name;
    // Every sample listed for a keyword really uses it where the template window looks.
    for (const HelpXRefKeyword& keyword : index.keywords) {
        for (uint32_t n : keyword.fileIndexes) {
            std::string strText;
            ASSERT_TRUE(ReadWholeFile(MakeSampleProgramPath(index.files[n].name), strText));
            EXPECT_GE(FindKeywordFrom(keyword.name, 0, strText), 0) << keyword.name;
        }
    }
    // And the installed template file reads.
    LoadCodeTemplates();
    EXPECT_GT(GetTemplateRecordCount(), 0);
    EXPECT_TRUE(BoxTexts().empty());
}

} // namespace
