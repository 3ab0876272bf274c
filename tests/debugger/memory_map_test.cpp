// The program memory map: ranges, gaps, locations and the dumps of both layouts, and the names
// a location takes from a real compile.
#include "compiler/codegen/segment_code.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/program_node.h"
#include "compiler/ir/instruction_list.h"
#include "core/debugger_services.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "core/text_document.h"
#include "debugger/memory_map.h"
#include "support/compile_helper.h"

#include <gtest/gtest.h>

namespace {

// Fixture for both map layouts. Each test starts on the NXT with a newly created map and switches
// with UsePlatform where it needs the RCX. The map, the settings and DebugStatusBlock are global,
// so TearDown resets the status block and the table address that a test may have set.
class MemoryMapTest : public ::testing::Test {
  protected:
    void SetUp() override { UsePlatform(PLATFORM_NXT); }
    void TearDown() override {
        DebugStatusBlock = CDebugStatusBlock{};
        g_nMemoryMapLocation = 0;
    }
    // The setting comes first because the map created afterwards depends on it. Assigning the
    // field directly goes round SetPlatformType, hence the explicit creation. Take the reference
    // from GetProgramMemoryMap after this call, since the call puts another map in place.
    void UsePlatform(int nType) {
        theSettings.PlatformType = nType;
        RegisterProgramMemoryMapFactory();
        CreateProgramMemoryMap();
        DebugStatusBlock = CDebugStatusBlock{};
    }
    static std::vector<std::string> Dump() {
        CDocumentTextFile doc;
        GetProgramMemoryMap().Dump(&doc);
        return DocumentLines(doc);
    }
};

// With every start at 0, only address 0 resolves, as a task at offset 0. Any other address comes
// out of FormatCodeLocation as BAD_LOC with the whole address as its offset.
TEST_F(MemoryMapTest, AClearedMapFindsOnlyAddressZero) {
    for (int nType : {PLATFORM_RCX, PLATFORM_NXT}) {
        SCOPED_TRACE(nType);
        UsePlatform(nType);
        CProgramMemoryMap& map = GetProgramMemoryMap();
        bool bTask = false;
        int nNumber = -1;
        // Starting from 9 and from false shows that Locate really writes its results, which a
        // start of 0 would hide.
        uint32_t nOffset = 9;
        EXPECT_TRUE(map.Locate(-1, 0, bTask, nNumber, nOffset));
        EXPECT_TRUE(bTask);
        EXPECT_EQ(0u, nOffset);
        EXPECT_FALSE(map.Locate(-1, 0x10, bTask, nNumber, nOffset));
        EXPECT_EQ("Task offset start (0)", FormatCodeLocation(0, 0));
        EXPECT_EQ("BAD_LOC +0x0010", FormatCodeLocation(0, 0x10));
        EXPECT_EQ("BAD_LOC +0x1234", FormatCodeLocation(-1, 0x1234));
    }
    UsePlatform(PLATFORM_NXT);
    // Sizes print as five digits with leading zeros, such as (00064), while an empty entry prints
    // (empty), so "(0" would betray an entry with a size.
    for (const std::string& strLine : Dump())
        EXPECT_EQ(std::string::npos, strLine.find("(0")) << strLine << ": every entry is empty";
    std::vector<std::string> lines = Dump();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ("Subroutines:", lines[0]);
    EXPECT_EQ(" 0:  00000000(empty)", lines[1]) << "subroutine 0 is always shown";
}

// Builds a sparse NXT table and checks what FillGaps makes of it. Used entries keep their starts
// and unused ones collapse to zero length at the next used start, so each range can end where the
// following entry begins.
TEST_F(MemoryMapTest, TaskMapRangesAfterFillingTheGaps) {
    CProgramMemoryMap& map = GetProgramMemoryMap();
    map.SetTaskStart(0, 0x100);
    map.SetTaskStart(2, 0x180);
    map.SetSubStart(158, 0x200);
    map.SetSubStart(159, 0x240);
    // Task 5 goes back to 0 and so counts as unused, but the highest start seen stays 0x280. That
    // gives subroutine 159 the range 0x240 up to 0x280.
    map.SetTaskStart(5, 0x280); // an odd table: the running maximum becomes the end
    map.SetTaskStart(5, 0);
    map.FillGaps();
    EXPECT_EQ(0x180u, map.GetTaskStart(1)) << "an empty task takes the next used start";
    EXPECT_EQ(0x180u, map.GetTaskEnd(1));
    EXPECT_EQ(0x200u, map.GetTaskStart(19)) << "an empty task 19 takes subroutine 0's start";
    EXPECT_EQ(0x200u, map.GetSubStart(0));
    EXPECT_EQ(0x280u, map.GetSubEnd(159));
    struct Row {
        uint32_t nAddress;
        bool bFound, bTask;
        int nNumber;
        uint32_t nOffset;
    };
    // Ranges include their start and exclude their end: 0x17F is still task 0 at offset 0x7F,
    // while 0x180 is offset 0 of the next one. That address is reported as task 2, not as the
    // empty task 1 that shares it. 0x280 and 0x0FF lie just outside the code.
    const Row rows[] = {
        {0x100, true, true, 0, 0},    {0x17F, true, true, 0, 0x7F},    {0x180, true, true, 2, 0},
        {0x1FF, true, true, 2, 0x7F}, {0x200, true, false, 158, 0},    {0x23F, true, false, 158, 0x3F},
        {0x240, true, false, 159, 0}, {0x27F, true, false, 159, 0x3F}, {0x280, false, false, 0, 0},
        {0x0FF, false, false, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.nAddress);
        bool bTask = false;
        int nNumber = -1;
        uint32_t nOffset = 0;
        ASSERT_EQ(row.bFound, map.Locate(-1, row.nAddress, bTask, nNumber, nOffset));
        if (!row.bFound)
            continue;
        EXPECT_EQ(row.bTask, bTask);
        EXPECT_EQ(row.nNumber, nNumber);
        EXPECT_EQ(row.nOffset, nOffset);
    }
    bool bTask = false;
    int nNumber = -1;
    uint32_t nOffset = 0;
    EXPECT_FALSE(map.Locate(0, 0x180, bTask, nNumber, nOffset)) << "a task asked for searches only itself";
    EXPECT_TRUE(map.Locate(0, 0x240, bTask, nNumber, nOffset)) << "but every subroutine";
    // The last code address is the end less one, 0x280 - 1 = 0x27F, and taking 0x80 from it leaves
    // 0x1FF.
    EXPECT_EQ(0x1FFu, map.GetLastCodeAddress() - 0x80);
    std::vector<std::string> lines = Dump();
    ASSERT_GE(lines.size(), 34u);
    EXPECT_EQ("Subroutines:", lines[0]);
    EXPECT_EQ(" 0:  00000200(empty) 00000200(empty) 00000200(empty) 00000200(empty) 00000200(empty)",
              lines[1]);
    EXPECT_EQ("155:  00000200(empty) 00000200(empty) 00000200(empty) 00000200(00064) 00000240(00064)",
              lines[32]);
    EXPECT_EQ("", lines[33]);
    EXPECT_EQ("Tasks:", lines[34]);
    ASSERT_GE(lines.size(), 39u);
    EXPECT_EQ(" 0:  00000100(00128) 00000180(empty) 00000180(00128) 00000200(empty) 00000200(empty)",
              lines[35]);
    EXPECT_EQ(39u, lines.size()) << "20 tasks in four lines";
}

// The datalog section and the total line of the RCX dump, with the table read from the robot.
TEST_F(MemoryMapTest, RcxDumpShowsSlotsDatalogAndTotal) {
    UsePlatform(PLATFORM_RCX);
    // The address of the table in the robot, from which the dump labels its lines. Entries take
    // two bytes: eight subroutines make 0x10 a program, so five programs put the tasks at 3C50,
    // and ten listed tasks a program put the datalog words at 3CB4.
    g_nMemoryMapLocation = 0x3C00;
    struct Row {
        uint32_t nFirstFree;
        const char* pszHead;
        const char* pszFree;
    };
    // Only the first free address varies, and the datalog size is that address less the head at
    // 0x40A0. Both results agree with three bytes an entry and one entry taken off: 16 / 3 = 5,
    // less 1, is 4, and size 0 gives -1.
    const Row rows[] = {
        {0x40B0, "3CB4:  Datalog head block                 40A0(16544), size 16 (4 entries)",
         "3CB8:  First free allocation address      40B0(16560)"},
        {0x40A0, "3CB4:  Datalog head block                 40A0(16544), size 0 (-1 entries)",
         "3CB8:  First free allocation address      40A0(16544)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.nFirstFree);
        CProgramMemoryMap& map = GetProgramMemoryMap();
        // Both rows use the same map, so the starts filled in for the first must go before the
        // second.
        map.Clear();
        map.SetProgramSubStart(0, 0, 0x4000);
        map.SetProgramSubStart(0, 1, 0x4020);
        map.SetProgramTaskStart(0, 0, 0x4030);
        map.SetProgramTaskStart(0, 1, 0x4070);
        // Memory words by index: 0 is the datalog head, 1 the next datalog address, 2 the first
        // free address and 3 the last available one. The head also ends the last task: 0x40A0 -
        // 0x4070 = 48 bytes.
        map.SetMemoryInfo(0, 0x40A0);
        map.SetMemoryInfo(1, 0x40A6);
        map.SetMemoryInfo(2, row.nFirstFree);
        map.SetMemoryInfo(3, 0x7FFF);
        map.FillGaps();
        // Slot 2 is neither the first nor the last of the five programs, so a dump that left the
        // slot at either end of its walk would be noticed.
        DebugStatusBlock.byProgramSlot = 2;
        std::vector<std::string> lines = Dump();
        EXPECT_EQ(2, DebugStatusBlock.byProgramSlot) << "the robot's slot is restored";
        const std::vector<std::string> expected = {
            "Subroutines:",
            "3C00:  Program 0:   4000(00032) 4020(00016) 4030(empty) 4030(empty) 4030(empty)",
            "                    4030(empty) 4030(empty) 4030(empty)",
            "3C10:  Program 1:   4030(empty) 4030(empty) 4030(empty) 4030(empty) 4030(empty)",
        };
        ASSERT_GE(lines.size(), 23u);
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(expected[i], lines[i]);
        EXPECT_EQ("Tasks:", lines[12]);
        EXPECT_EQ("3C50:  Program 0:   4030(00064) 4070(00048) 40A0(empty) 40A0(empty) 40A0(empty)",
                  lines[13]);
        // The total runs from the first subroutine to the last available address, both included:
        // 0x7FFF - 0x4000 + 1 = 16384.
        const std::vector<std::string> tail = {
            "",          "Datalog:",
            row.pszHead, "3CB6:  Next datalog                       40A6(16550), offset 6 (index 2)",
            "",          "Free Space:",
            row.pszFree, "3CBA:  Last available memory              7FFF(32767)",
            "",          "Total available space for subs/tasks/datalog:  16384 [4000 - 7FFF]",
        };
        ASSERT_EQ(23u + tail.size(), lines.size());
        for (size_t i = 0; i < tail.size(); ++i)
            EXPECT_EQ(tail[i], lines[23 + i]);
    }
}

// The getters take no program number: they answer for the slot in DebugStatusBlock, which starts
// at 0 here. FillGaps is not called, so each end checked is read straight from the neighbouring
// entry that was set.
TEST_F(MemoryMapTest, RcxRangesFollowTheRobotsProgramSlot) {
    UsePlatform(PLATFORM_RCX);
    CProgramMemoryMap& map = GetProgramMemoryMap();
    map.SetProgramSubStart(0, 7, 0x1000);
    map.SetProgramSubStart(1, 0, 0x1100);
    map.SetProgramTaskStart(4, 19, 0x1800);
    map.SetMemoryInfo(0, 0x1900);
    map.SetMemoryInfo(3, 0x2000);
    EXPECT_EQ(0x1100u, map.GetSubEnd(7)) << "program 0's last subroutine ends at program 1's first";
    DebugStatusBlock.byProgramSlot = 1;
    EXPECT_EQ(0x1100u, map.GetSubStart(0));
    DebugStatusBlock.byProgramSlot = 4;
    EXPECT_EQ(0x1900u, map.GetTaskEnd(19)) << "the last task place ends at the datalog";
    EXPECT_EQ(0x18FFu, map.GetLastCodeAddress());
}

// Task 0 runs from 0x10 to the datalog at 0x40, so 0x18 is offset 8 in it, with no name before the
// offset. After the switch the same address is unknown, which shows that no ranges carry over to
// the new map.
TEST_F(MemoryMapTest, ChangingThePlatformReplacesTheMap) {
    UsePlatform(PLATFORM_RCX);
    GetProgramMemoryMap().SetProgramTaskStart(0, 0, 0x10);
    GetProgramMemoryMap().SetMemoryInfo(0, 0x40);
    GetProgramMemoryMap().FillGaps();
    EXPECT_EQ("Task: +0x0008", FormatCodeLocation(0, 0x18));
    SetPlatformType(theSettings, PLATFORM_NXT);
    EXPECT_NE(nullptr, dynamic_cast<CTaskMemoryMap*>(&GetProgramMemoryMap()));
    EXPECT_EQ("BAD_LOC +0x0018", FormatCodeLocation(0, 0x18));
}

// Names come from the compiled program's task and subroutine tables.
TEST_F(MemoryMapTest, LocationsNameTheCompiledTasksAndSubroutines) {
    CCompileHelper helper;
    helper.AddFile("main.c", "int nCount;\n"
                             "void bump()\n{\n  nCount = nCount + 1;\n}\n"
                             "task second()\n{\n  bump();\n}\n"
                             "task main()\n{\n  bump();\n}\n");
    CompileResult result = helper.Compile("main.c");
    ASSERT_EQ(0, result.nErrors) << DescribeMessages(result.messages);
    ASSERT_NE(nullptr, TheCompilation().pProgramNode);
    RegisterCodeSegments(*TheCompilation().pProgramNode);
    CCodeSegment* pMain = GetTaskSegment(0);
    ASSERT_NE(nullptr, pMain);
    ASSERT_NE(nullptr, pMain->pProcedureSymbol);
    // The numbers are looked up by name, so the test does not depend on the order in which the
    // compiler fills the 20 task and 160 subroutine places. A place may be null.
    int nSecond = -1, nBump = -1;
    for (int i = 0; i < 20; ++i)
        if (GetTaskSegment(i) && GetTaskSegment(i)->pProcedureSymbol->strName == "second")
            nSecond = i;
    for (int i = 0; i < 160; ++i)
        if (GetSubroutineSegment(i) && GetSubroutineSegment(i)->pProcedureSymbol->strName == "bump")
            nBump = i;
    ASSERT_GE(nSecond, 0);
    ASSERT_GE(nBump, 0);
    CProgramMemoryMap& map = GetProgramMemoryMap();
    map.SetTaskStart(0, 0x2000);
    // The start addresses are made up, but main's length is the compiled one, so second begins
    // right behind main's last byte.
    map.SetTaskStart(nSecond, 0x2000 + uint32_t(pMain->code.instructions.GetTotalSize()));
    map.SetSubStart(nBump, 0x2400);
    // A start for the following place ends bump at 0x2480, so that 0x2410 falls inside it.
    map.SetSubStart(nBump + 1, 0x2480);
    map.FillGaps();
    EXPECT_EQ(pMain->pProcedureSymbol->strName, "main");
    EXPECT_EQ("Task: main+0x0002", FormatCodeLocation(0, 0x2002));
    // Task 0 is asked for, yet the subroutine is found, because a search limited to one task still
    // covers the subroutines.
    EXPECT_EQ("Sub: bump+0x0010", FormatCodeLocation(0, 0x2410));
    EXPECT_EQ("Task: second+0x0001", FormatCodeLocation(nSecond, map.GetTaskStart(nSecond) + 1));
    // The instruction at a task's program counter is the one the compiler placed there.
    DebugStatusBlock.aTaskEntries[0].nAddress = 0x2000;
    // The status block holds an address in the robot's memory, while FindByAddress takes an offset
    // in the segment: 0x2000 less main's start is 0.
    EXPECT_EQ(pMain->code.instructions.FindByAddress(0), FindInstructionAtTaskPC(0));
    DebugStatusBlock.aTaskEntries[0].nAddress = 0x1FFF;
    EXPECT_EQ(nullptr, FindInstructionAtTaskPC(0)) << "a counter outside every range";
    // Tasks are numbered 0 to 19, so 20 is the first number out of range.
    EXPECT_EQ(nullptr, FindInstructionAtTaskPC(20));
    EXPECT_EQ(0x2400u, GetCodeSegmentStartAddress(*GetSubroutineSegment(nBump)));
    // Segment numbers run through the 20 tasks first, so subroutine n is number n + 20 and a task
    // keeps its own number.
    EXPECT_EQ(nBump + 20, GetCodeSegmentNumber(*GetSubroutineSegment(nBump)));
    EXPECT_EQ(nSecond, GetCodeSegmentNumber(*GetTaskSegment(nSecond)));
}

} // namespace
