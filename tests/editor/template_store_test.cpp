// The template file: reading record lines in both forms, continuation lines, the letter codings,
// the writer's exact columns, the save and load identity, the table limits and the look-up rule.
#include "core/platform_model.h"
#include "template_test_support.h"

#include <map>

namespace {

struct RecordRow {
    const char* pszLine;
    const char* pszCategory;
    const char* pszSubcategory;
    uint32_t nPlatformMask;
    uint32_t nFeatureFlags;
    int nLevel;
    const char* pszText;
    const char* pszHelp;
};

const RecordRow g_recordRows[] = {
    {"Motors, Intrinsics, NT, B, B, setMotor(m, p); // Sets\\n power", "Motors", "Intrinsics", 0x8002, 1 | 8,
     0, "setMotor(m, p);", "Sets\\npower"},
    // The older four-field form: no feature letters, and the text keeps its commas.
    {"Motors, Intrinsics, R, A, setMotor(m, p); // Sets power", "Motors", "Intrinsics", 0x1, 8, 1,
     "setMotor(m, p);", "Sets power"},
    // A blank before a comma stays in the field: the level field is then no level letter.
    {"Motors , Intrinsics, R, B, B ,x // h", "Motors ", "Intrinsics", 0x1, 8, 0, "B ,x", "h"},
    // A text that begins with "//" is taken whole; a help text may hold "//".
    {"Misc, Variables, ALL, ALL, S, //x", "Misc", "Variables", 0xFFFFFFFF, 0xFFFFFFFF, 2, "//x", ""},
    {"Misc, Variables, r, D, I, y // see // here", "Misc", "Variables", 0x401, 16, 3, "y", "see // here"},
    {"Misc, Pragmas, nta, iT, b, z //", "Misc", "Pragmas", 0x8102, 2 | 4 | 8, 0, "z", ""},
    // Fewer than five commas: the later fields repeat the rest.
    {"Solo, Sub, N", "Solo", "Sub", 0x2, 8, 0, "N", ""},
};

class TemplateRecordLines : public TemplateFixture, public ::testing::WithParamInterface<RecordRow> {};

TEST_P(TemplateRecordLines, ReadAsFieldsAndLetters) {
    const RecordRow& row = GetParam();
    ReadTemplateRecordLine(row.pszLine);
    ASSERT_EQ(GetTemplateRecordCount(), 1) << row.pszLine;
    const TemplateRecord& record = *GetTemplateRecord(0);
    EXPECT_EQ(GetTemplateCategoryName(record.nCategory), row.pszCategory);
    EXPECT_EQ(GetTemplateSubcategoryName(record.nSubcategory), row.pszSubcategory);
    EXPECT_EQ(record.nPlatformMask, row.nPlatformMask);
    EXPECT_EQ(record.nFeatureFlags, row.nFeatureFlags);
    EXPECT_EQ(record.nLevel, row.nLevel);
    EXPECT_EQ(record.strText, row.pszText);
    EXPECT_EQ(record.strHelp, row.pszHelp);
}
INSTANTIATE_TEST_SUITE_P(Rows, TemplateRecordLines, ::testing::ValuesIn(g_recordRows));

// The padding is part of what is checked. The input has a blank after the \n escape and the output
// has none, because the reader has already dropped it.
TEST_F(TemplateFixture, WritesTheRecordInItsColumns) {
    ReadTemplateRecordLine("Motors, Intrinsics, NT, B, B, setMotor(m, p); // Sets\\n power");
    std::string strLine;
    FormatTemplateLine(strLine, *GetTemplateRecord(0));
    EXPECT_EQ(strLine,
              "Motors,                   Intrinsics,   NT,        B,         B,   setMotor(m, p);          "
              "//Sets\\npower");
}

// What the writer writes reads back as the same template, again and again.
TEST_F(TemplateFixture, EveryTextAndHelpRoundTripsUnchanged) {
    // The pairs are chosen for the slashes, which can start a help text or be the text itself: //x
    // as a text must not come back as an empty text with the help x.
    const struct {
        const char* pszText;
        const char* pszHelp;
    } rows[] = {
        {"setMotor(m, p);", "Sets power"},
        {"", "an empty text"},
        {"", ""},
        {"//x", ""},
        {"// two words", ""},
        {"y", ""},
    };
    for (const auto& row : rows) {
        ResetCodeTemplates();
        TemplateRecord record;
        record.strText = row.pszText;
        record.strHelp = row.pszHelp;
        record.nPlatformMask = 0x2;
        record.nFeatureFlags = 8;
        record.nCategory = std::max(FindOrAddCategory("Motors"), 0);
        record.nSubcategory = std::max(FindOrAddSubcategory("Intrinsics"), 0);
        std::string strLine;
        // Formatting comes before the reset in the loop, since the record holds only indices and
        // the names Motors and Intrinsics are looked up in the tables.
        FormatTemplateLine(strLine, record);
        // The second round reads a line written from a record that was itself read, so a blank or
        // slash gained or lost per trip shows even if the first trip hides it.
        for (int nRound = 0; nRound < 2; ++nRound) {
            ResetCodeTemplates();
            ReadTemplateRecordLine(strLine);
            ASSERT_EQ(GetTemplateRecordCount(), 1) << strLine;
            EXPECT_EQ(GetTemplateRecord(0)->strText, row.pszText) << strLine;
            EXPECT_EQ(GetTemplateRecord(0)->strHelp, row.pszHelp) << strLine;
            FormatTemplateLine(strLine, *GetTemplateRecord(0));
        }
    }
}

// A backslash before the line end, CR LF or LF alone, joins the next line, and the blanks that
// indent that line shrink to one. The \n escape inside the help is two ordinary characters to this
// reader and stays.
TEST_F(TemplateFixture, ContinuationLinesAndBlankLinesMakeOneLogicalLine) {
    const std::string strFile =
        "  // comment\r\n\r\nA, B, R, B, B, f(x) //one\\n\\\r\n      two\\\n   three\n\n"
        "A, B, R, B, B, g()\n";
    CTemplateLineReader reader(strFile);
    EXPECT_EQ(reader.ReadTemplateLine(), "// comment");
    EXPECT_EQ(reader.ReadTemplateLine(), "A, B, R, B, B, f(x) //one\\n two three");
    EXPECT_EQ(reader.ReadTemplateLine(), "A, B, R, B, B, g()");
    EXPECT_EQ(reader.ReadTemplateLine(), "");
    // Read as records, the comment line yields none. The blank that joining left after the \n
    // escape is taken out by the record reader, not by the line reader, hence the difference from
    // the line above.
    ReadCodeTemplatesFrom(strFile);
    ASSERT_EQ(GetTemplateRecordCount(), 2);
    EXPECT_EQ(GetTemplateRecord(0)->strHelp, "one\\ntwo three");
}

struct LetterRow {
    uint32_t nMask;
    const char* pszLetters;
};

// Each row is taken both ways, so a mask must give exactly this spelling and the spelling exactly
// this mask. The letters add up as bits: A is 0x40 and a is 0x100, so 0x140 is Aa.
TEST_F(TemplateFixture, PlatformAndFeatureLettersReadBackEveryBit) {
    const LetterRow platformRows[] = {
        {0x2, "N"},
        {0x8000, "T"},
        {0x8002, "NT"},
        {0x1, "R"},
        {0x401, "r"},
        {0x140, "Aa"},
        {0x100, "a"},
        {0xFFFFFFFF, "ALL"},
        {0x1 | 0x2 | 0x8000 | 0x4 | 0x800, "RNTV1F"},
        {0x1 | 0x2 | 0x8000 | 0x4 | 0x8 | 0x800 | 0x1000 | 0x40 | 0x10000, "RNTV1V2FPSA"},
        {0x80 | 0x10000, "GS"},
    };
    for (const LetterRow& row : platformRows) {
        EXPECT_EQ(PlatformMaskToLetters(row.nMask), row.pszLetters) << std::hex << row.nMask;
        EXPECT_EQ(LettersToPlatformMask(row.pszLetters), row.nMask) << row.pszLetters;
    }
    const LetterRow featureRows[] = {
        {1 | 8, "B"}, {2 | 8, "I"},       {4 | 8, "T"}, {16, "D"}, {1 | 2 | 4 | 16, "BITD"},
        {8, ""},      {0xFFFFFFFF, "ALL"}};
    for (const LetterRow& row : featureRows) {
        EXPECT_EQ(FeatureFlagsToLetters(row.nMask), row.pszLetters) << row.nMask;
        EXPECT_EQ(LettersToFeatureFlags(row.pszLetters), row.nMask) << row.pszLetters;
    }
    EXPECT_EQ(LettersToFeatureFlags("f"), 4u | 8u); // the letter files written before
    // The order of the letters counts. This string, ending in AS, reads as the full mask, while
    // the row above ending in SA reads as just the bits of its letters. Sorting the letters first
    // would merge the two.
    EXPECT_EQ(LettersToPlatformMask("RNTV1V2FPAS"), 0xFFFFFFFFu);
}

TEST_F(TemplateFixture, SaveThenLoadGivesTheSameRecords) {
    WriteFile(TemplatePath(), "Motors, Intrinsics, NT, B, B, setMotor(m, p); // Sets\\n power\n"
                              "Motors, Intrinsics, r, BITD, A, a()\n"
                              "Motors, Variables, Aa, T, S, motor[] // power\n"
                              "Sound, Intrinsics, ALL, ALL, I, PlayTone(f, d); // a tone\n"
                              "Sound, Intrinsics, T, I, B, PlayTone(f, d); // the TETRIX variant\n"
                              "Sound, Pragmas, RNTV1V2FPSA, D, B, x\n");
    LoadCodeTemplates();
    // A record in the user's own category lives only in the store: it must stay out of the written
    // file, and so it is left out of the expected list as well.
    AddTemplateRecord(g_pszUserDefinedCategory, 1, "mine", nullptr, 0x7FFFFFFF, 0, 0,
                      g_pszNoInformationAvailable);
    // A help text ending in a backslash is no continuation: the record after it stays its own.
    AddTemplateRecord("Sound", 1, "soundFolder", nullptr, 0x1, 9, 0, "the folder, as in C:\\");
    std::vector<TemplateRecord> saved;
    for (int n = 0; n < GetTemplateRecordCount(); ++n) {
        if (GetTemplateCategoryName(GetTemplateRecord(n)->nCategory) != g_pszUserDefinedCategory)
            saved.push_back(*GetTemplateRecord(n));
    }
    const std::string strBefore = ReadFile(TemplatePath());
    ASSERT_TRUE(SaveCodeTemplates());
    EXPECT_EQ(ReadFile(strFolder + "/inc/BuiltInVariables Old.txt"), strBefore);
    const std::string strWritten = ReadFile(TemplatePath());
    EXPECT_EQ(strWritten.find("mine"), std::string::npos);
    EXPECT_NE(strWritten.find("\n\nMotors,                   Variables,"),
              std::string::npos); // a group break

    ResetCodeTemplates();
    LoadCodeTemplates();
    ASSERT_EQ(GetTemplateRecordCount(), int(saved.size()));
    for (size_t n = 0; n < saved.size(); ++n) {
        const TemplateRecord& record = *GetTemplateRecord(int(n));
        EXPECT_EQ(record.strText, saved[n].strText);
        EXPECT_EQ(record.strHelp, saved[n].strHelp);
        EXPECT_EQ(record.nPlatformMask, saved[n].nPlatformMask) << record.strText;
        EXPECT_EQ(record.nFeatureFlags, saved[n].nFeatureFlags) << record.strText;
        EXPECT_EQ(record.nLevel, saved[n].nLevel);
        // Plain indices can be compared because the reloaded file names the categories in the
        // order they were first added, Motors and then Sound. The user's category came after both
        // and shifts neither.
        EXPECT_EQ(record.nCategory, saved[n].nCategory);
        EXPECT_EQ(record.nSubcategory, saved[n].nSubcategory);
    }
}

TEST_F(TemplateFixture, AMissingFileIsReportedOnceAndLeavesTheStoreEmpty) {
    LoadCodeTemplates();
    // The failed first load still counts as loaded, so the second call does not try again and no
    // second box appears.
    LoadCodeTemplates();
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], "Template file '" + TemplatePath() + "' could not be opened");
    EXPECT_EQ(GetTemplateRecordCount(), 0);
    EXPECT_TRUE(AreCodeTemplatesLoaded());
}

TEST_F(TemplateFixture, FullTablesRefuseNewNamesWithAMessage) {
    for (int n = 0; n < kMaxTemplateCategories; ++n)
        ASSERT_EQ(FindOrAddCategory("C" + std::to_string(n)), n);
    EXPECT_EQ(FindOrAddCategory("C0"), 0);
    EXPECT_EQ(FindOrAddCategory("one too many"), -1);
    EXPECT_EQ(AddTemplateRecord("one too many", 0, "t", nullptr, 1, 1, 0, ""), nullptr);
    // The loop starts at 3 because the subcategory table already holds three names after a reset,
    // Variables among them at index 1.
    for (int n = 3; n < kMaxTemplateSubcategories; ++n)
        ASSERT_EQ(FindOrAddSubcategory("S" + std::to_string(n)), n);
    EXPECT_EQ(FindOrAddSubcategory("Variables"), 1);
    EXPECT_EQ(FindOrAddSubcategory("one too many"), -1);
    // The three refusals above, counting the one inside AddTemplateRecord, give only two boxes, so
    // a repeated refusal is not reported each time.
    ASSERT_EQ(BoxTexts().size(), 2u);
    EXPECT_NE(BoxTexts()[0].find("'one too many' is not added"), std::string::npos);
}

TEST_F(TemplateFixture, LookUpIgnoresCaseAndOneSemicolonAndPrefersTheCurrentPlatform) {
    theSettings.PlatformType = 0; // RCX
    TemplateRecord* pNxt = AddTemplateRecord("Sound", 0, "PlayTone(f, d);", nullptr, 0x8002, 9, 0, "nxt");
    TemplateRecord* pRcx = AddTemplateRecord("Sound", 0, "PlayTone(f, d);", nullptr, 0x1, 9, 0, "rcx");
    ASSERT_TRUE(pNxt && pRcx);
    // Same category, same mask 0x1 and the same name but for case: the add is refused with null,
    // although flags, level and help differ.
    EXPECT_EQ(AddTemplateRecord("Sound", 0, "playtone(F, D);", nullptr, 0x1, 1, 2, "other"), nullptr);
    TemplateRecord* pFound = nullptr;
    ASSERT_TRUE(FindTemplateRecord("PLAYTONE(f, d)", pFound));
    EXPECT_EQ(pFound, pRcx);
    theSettings.PlatformType = 1;
    ASSERT_TRUE(FindTemplateRecord("PlayTone(f, d);", pFound));
    EXPECT_EQ(pFound, pNxt);
    theSettings.PlatformType = 15;
    // The entry has only the 0x1 variant and the platform is 15, yet the look-up finds it: the
    // platform chooses among variants and does not hide a name.
    AddTemplateRecord("Sound", 0, "wait(t)", nullptr, 0x1, 9, 0, "");
    ASSERT_TRUE(FindTemplateRecord("wait(t);", pFound));
    EXPECT_EQ(pFound->strText, "wait(t)");
    EXPECT_FALSE(FindTemplateRecord("missing", pFound));
    EXPECT_EQ(pFound, nullptr);
}

// Every way a name is asked for (letter case, a semicolon on either side, the variants of one
// entry, the same text in two categories, names no record has) among thousands of names of the
// user's own, as a second compile of a large program asks: each look-up answers by the record its rule
// picks and holds only the records of that name against it.
TEST_F(TemplateFixture, LookUpComparesOnlyTheRecordsOfTheNameAskedFor) {
    // The pointers are kept while 4000 more records are added, so the store must not move its
    // records when it grows.
    std::map<std::string, TemplateRecord*> records;
    auto add = [&](const char* pszLabel, const char* pszCategory, const char* pszText, uint32_t nMask) {
        records[pszLabel] = AddTemplateRecord(pszCategory, 0, pszText, nullptr, nMask, 9, 0, "");
        // ASSERT in a lambda leaves only the lambda, so the test runs on after a failure here.
        ASSERT_NE(records[pszLabel], nullptr) << pszLabel;
    };
    add("tone nxt", "Sound", "PlayTone(f, d);", 0x8002);
    add("tone rcx", "Sound", "PlayTone(f, d);", 0x1);
    add("tone music", "Music", "playtone(f, d)", 0x8002);
    add("wait", "Sound", "wait(t)", 0x1);
    add("sensor", "Sound", "SetSensor(s)", 0x1);
    add("sensor lower", "Sound", "SetSensor(s)", 0x401);
    add("beep sound", "Sound", "beep()", 0x1);
    add("beep music", "Music", "beep()", 0x2);
    for (int n = 0; n < 4000; ++n) {
        // Odd numbers give plain names such as nValue1235, even ones are stored with a semicolon,
        // such as doIt2468;. The rows below ask for each with the semicolon the other way round.
        const std::string strName = (n % 2 ? "nValue" : "doIt") + std::to_string(n) + (n % 2 ? "" : ";");
        ASSERT_NE(AddTemplateRecord(g_pszUserDefinedCategory, n % 2, strName, nullptr, 0x7FFFFFFF, 0, 0, ""),
                  nullptr);
    }
    records["user 1235"] = nullptr;
    records["user 2468"] = nullptr;
    for (int n = 0; n < GetTemplateRecordCount(); ++n) {
        TemplateRecord* pRecord = GetTemplateRecord(n);
        if (pRecord->strText == "nValue1235")
            records["user 1235"] = pRecord;
        else if (pRecord->strText == "doIt2468;")
            records["user 2468"] = pRecord;
    }
    struct Row {
        const char* pszAsked;
        int nPlatform;        // 0 RCX, 1 NXT, 15 TETRIX
        const char* pszFound; // null: none
        int nRecordsOfTheName;
    };
    const Row rows[] = {
        {"PLAYTONE(f, d)", 0, "tone rcx", 3},   // the variant for the platform
        {"PlayTone(f, d);", 1, "tone nxt", 3},  // the first variant for the platform
        {"playtone(F, D)", 15, "tone nxt", 3},  // TETRIX reads the NXT variant's bit
        {"wait(t);", 1, "wait", 1},             // no variant for the platform: the last one
        {"SETSENSOR(s)", 1, "sensor lower", 2}, // the last of the entry's variants
        {"beep()", 1, "beep sound", 2},         // the first entry's, though another category has one
        {"NVALUE1235;", 0, "user 1235", 1},     // a name of the user's
        {"doit2468", 1, "user 2468", 1},        // stored with its semicolon
        {"doIt2468;;", 1, nullptr, 0},          // only one semicolon is left out
        {"missing", 0, nullptr, 0},
        {"nValue", 0, nullptr, 0},
    };
    for (const Row& row : rows) {
        theSettings.PlatformType = row.nPlatform;
        const int64_t nBefore = GetTemplateRecordsCompared();
        // This pointer is neither null nor a record, so a failed look-up passes only if it writes
        // null itself.
        TemplateRecord* pFound = reinterpret_cast<TemplateRecord*>(1);
        const bool bFound = FindTemplateRecord(row.pszAsked, pFound);
        EXPECT_EQ(bFound, row.pszFound != nullptr) << row.pszAsked;
        EXPECT_EQ(pFound, row.pszFound ? records[row.pszFound] : nullptr) << row.pszAsked;
        // This is an upper bound, so a look-up may stop at its match. A walk through the whole
        // store would compare thousands; for a name without records the bound is 0.
        EXPECT_LE(GetTemplateRecordsCompared() - nBefore, row.nRecordsOfTheName) << row.pszAsked;
    }
}

TEST_F(TemplateFixture, ListingLinesWrapSoTheReaderJoinsThemAgain) {
    // The line starts with 19 characters and 90 x, 109 in all, so the run of x passes column 100.
    // The break still has to fall at a blank, because the reader puts one blank at a join and a
    // cut inside the x would come back changed.
    std::string strLong = "A, B, R, B, B, t //" + std::string(90, 'x');
    for (int n = 0; n < 30; ++n)
        strLong += " word" + std::to_string(n);
    const std::string strWrapped = WrapTemplateLine(strLong);
    EXPECT_NE(strWrapped.find("\\\n"), std::string::npos);
    CTemplateLineReader reader(strWrapped);
    EXPECT_EQ(reader.ReadTemplateLine(), strLong);
    // 181 characters without a blank are cut at 100. The first 81 in the expected string is the
    // indent of the continued line, the second is the 181 - 100 characters left over.
    const std::string strNoBlank(181, 'z');
    EXPECT_EQ(WrapTemplateLine(strNoBlank),
              std::string(100, 'z') + "\\\n" + std::string(81, ' ') + std::string(81, 'z'));
}

} // namespace
