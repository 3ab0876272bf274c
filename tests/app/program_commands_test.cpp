// The error list's row rules and the program commands' texts, without a display.
#include "app/wx/error_list.h"
#include "app/wx/program_commands.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
// Checks the row arithmetic of an error list on plain numbers, then the message and the command
// table of the program commands. The parameterised cases give FindReferenceRow a row count, a
// callback from row to position, a start row and a step; two tables after them cover the row a
// reset aims at and the line that then comes to the top. The command tests read the real table and
// look commands up by number.
struct ReferenceCase {
    const char* pszName;
    std::vector<CSourcePosition> rows;
    int nStart;
    int nStep;
    int nExpected;
};

// Marks a row that belongs to no source position, such as a summary row. A step passes over these
// rows.
const CSourcePosition kNone = g_posNone;

class ReferenceRows : public testing::TestWithParam<ReferenceCase> {};

// The search compares positions, not row numbers. From row 0 of 3, 3, 7 a step forward passes row
// 1, which has the same position, and stops at row 2. From row 2 a step back stops at row 1, the
// first row that differs, although it continues row 0. A step of 0 keeps the row, and a start
// outside the rows gives -1.
TEST_P(ReferenceRows, StepLandsOnTheNextOtherPosition) {
    const ReferenceCase& c = GetParam();
    auto positionOf = [&c](int nRow) { return c.rows[size_t(nRow)]; };
    EXPECT_EQ(c.nExpected, FindReferenceRow(int(c.rows.size()), positionOf, c.nStart, c.nStep));
}

// Lines 3, 3, 7 of the main file: the second row continues the first message.
const std::vector<CSourcePosition> kThreeThreeSeven = {{0, 2}, {0, 2}, {0, 6}};
// Rows 1 and 3 have no position. Starting on row 3 is allowed: a step forward wraps past the end
// to row 0.
const std::vector<CSourcePosition> kWithSummary = {{0, 2}, kNone, {0, 6}, kNone};
// No other position exists here, so the walk goes round once and ends on its start row instead of
// looping on.
const std::vector<CSourcePosition> kAllSame = {{0, 4}, {0, 4}, {0, 4}};

INSTANTIATE_TEST_SUITE_P(
    ErrorList, ReferenceRows,
    testing::Values(ReferenceCase{"NextSkipsTheContinuation", kThreeThreeSeven, 0, 1, 2},
                    ReferenceCase{"NextWrapsToTheFirstRow", kThreeThreeSeven, 2, 1, 0},
                    ReferenceCase{"PreviousWrapsToTheLastRow", kThreeThreeSeven, 0, -1, 2},
                    ReferenceCase{"PreviousFromTheLastSkipsTheContinuation", kThreeThreeSeven, 2, -1, 1},
                    ReferenceCase{"CurrentStays", kThreeThreeSeven, 1, 0, 1},
                    ReferenceCase{"NextSkipsSummaryRows", kWithSummary, 0, 1, 2},
                    ReferenceCase{"NextFromTheLastSummaryWraps", kWithSummary, 3, 1, 0},
                    ReferenceCase{"PreviousSkipsSummaryRows", kWithSummary, 2, -1, 0},
                    ReferenceCase{"OnePositionEndsAtTheStart", kAllSame, 1, 1, 1},
                    ReferenceCase{"StartOutsideTheRows", kThreeThreeSeven, 3, 1, -1},
                    ReferenceCase{"EmptyList", {}, 0, 1, -1}),
    [](const testing::TestParamInfo<ReferenceCase>& info) { return std::string(info.param.pszName); });

// The array holds the first row for each severity, -1 where there is none. The last three entries
// rank equally and the smallest row wins: 14, 9 and 20 give 9. Only when all three are -1 does the
// highest lower severity count, as with 0, 2 and 5, where 5 wins.
TEST(ErrorList, TheResetTargetFollowsSeverity) {
    struct {
        int32_t anFirst[7];
        int nTarget;
    } const cases[] = {
        {{-1, -1, -1, 5, 12, -1, -1}, 12}, // warnings at 5 and 9, an error at 12: the error
        {{0, 2, -1, 5, -1, -1, -1}, 5},    // no error: the highest severity below it
        {{0, -1, -1, 3, 14, 9, 20}, 9},    // among errors, severe and fatal the smallest line
        {{-1, -1, -1, -1, -1, -1, -1}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.nTarget, FindMostImportantRow(c.anFirst));
}

// The top line is the target, but at most the line count less the visible lines, and never below
// 0. With target 12, 15 lines and 10 visible, 15 - 10 gives 5. With 1 visible line, 3 are counted,
// so 13 - 3 gives 10.
TEST(ErrorList, TheTopLineKeepsTheLastScreenfulFull) {
    struct {
        int nTarget, nLines, nVisible, nTop;
    } const cases[] = {
        {12, 40, 10, 12}, // enough rows follow the target
        {12, 15, 10, 5},  // the last screenful stays full
        {12, 13, 1, 10},  // at least three lines count as visible
        {-1, 40, 10, 0},  // no target
        {3, 2, 10, 0},    // fewer rows than fit
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.nTop, ComputeResetTopLine(c.nTarget, c.nLines, c.nVisible))
            << c.nTarget << " " << c.nLines << " " << c.nVisible;
}

TEST(ProgramCommands, TheSeveralProgramsMessageListsEveryFile) {
    // The spacing is part of the expected text: the first file is indented by four spaces and the
    // next by five, and the blank line holds one space.
    EXPECT_EQ("There are multiple user programs open. Bring the desired user program to the top (visible) "
              "window.\n \nThe open user program files are:\n    /p/a.c,\n     /p/b.c",
              FormatMultipleProgramsMessage({"/p/a.c", "/p/b.c"}));
}

TEST(ProgramCommands, TheCommandTableHasOneRowPerCommand) {
    const std::vector<AppCommandRow>& rows = GetAppCommandRows();
    std::vector<std::pair<int, int>> ranges;
    for (const AppCommandRow& row : rows) {
        EXPECT_LE(row.nFirst, row.nLast);
        EXPECT_NE(nullptr, row.pfnRun) << row.nFirst;
        // Ranges include both ends, so two rows are apart only if one ends before the other
        // begins. Each row is compared with the earlier ones, which covers every pair.
        for (const auto& [nFirst, nLast] : ranges)
            EXPECT_TRUE(row.nLast < nFirst || row.nFirst > nLast) << "two rows for " << row.nFirst;
        ranges.emplace_back(row.nFirst, row.nLast);
    }
    // Returns the first row whose range holds the number, or null. The ASSERT_NE checks below come
    // before a result is dereferenced for that reason.
    auto find = [&rows](int nID) -> const AppCommandRow* {
        for (const AppCommandRow& row : rows)
            if (nID >= row.nFirst && nID <= row.nLast)
                return &row;
        return nullptr;
    };
    ASSERT_NE(nullptr, find(32839));
    EXPECT_STREQ("Compile Program", find(32839)->pszText);
    EXPECT_STREQ("F7", find(32839)->pszKey);
    EXPECT_NE(nullptr, find(32839)->pfnUpdate);
    ASSERT_NE(nullptr, find(57601));
    EXPECT_STREQ("Open and Compile", find(57601)->pszText);
    EXPECT_NE(nullptr, find(33312));
    for (int nID : {32841, 32842, 32843}) {
        ASSERT_NE(nullptr, find(nID)) << nID;
        // Comparing the function pointers shows that the three commands share one handler. 32841
        // is first in the list, so its row is known to exist before the other two are compared
        // with it.
        EXPECT_EQ(find(32841)->pfnRun, find(nID)->pfnRun) << nID << " compiles and downloads";
    }
}
} // namespace
