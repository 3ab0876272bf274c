// Code that real programs get from the monitor statement, the camera pragma, initialisers and
// subroutine calls, through whole compiles: the instructions of task main and the messages.
#include "tests/compiler/codegen/code_operations_fixture.h"
#include "compiler/codegen/camera_code.h"
#include "compiler/codegen/datalog_sources.h"
#include "compiler/frontend/compile_fields.h"
#include "core/platform_model.h"
#include "core/robot_config.h"
#include "core/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class StatementExtrasTest : public CodeOperationsFixture {
  protected:
    void SetUp() override {
        CodeOperationsFixture::SetUp();
        theSettings.PlatformType = PLATFORM_NXT;
    }
    // Task main's code without the set-up code of its prolog (what follows the controller table).
    std::vector<std::string> MainCode() {
        std::vector<std::string> all = Operations("main");
        std::vector<std::string> code;
        for (const std::string& line : all)
            if (line.rfind("defineMUXes", 0) != 0 && line.rfind("56:", 0) != 0 && line.rfind("57:", 0) != 0 &&
                line.rfind("24:14:", 0) != 0)
                code.push_back(line);
        return code;
    }
};

// The monitor's code: the start instruction aims at the first catch clause, the block leaves the
// monitor and jumps to the end, a masked clause tests the task's event flags and passes on to the
// next clause; a catch-any clause has no test.
TEST_F(StatementExtrasTest, MonitorCode) {
    ASSERT_TRUE(
        CompileText("task main()\n{\n  short i;\n  monitor(0x03)\n  {\n    i = 1;\n  }\n"
                    "  catch(0x01)\n  {\n    i = 2;\n  }\n  catch\n  {\n    i = 3;\n  }\n  i = 4;\n}\n"))
        << DescribeMessages();
    EXPECT_EQ(Problems(), std::vector<std::string>{});
    // Label addresses say nothing here.
    std::vector<std::string> code;
    for (std::string line : MainCode()) {
        const size_t nLabel = line.find("L0");
        if (nLabel != std::string::npos)
            line = line.substr(0, nLabel) + "L)";
        code.push_back(line);
    }
    EXPECT_EQ(code, (std::vector<std::string>{
                        "StartEventMonitorShort(3, L)", "43:0:short = #1", "ExitEventMonitor()",
                        "BranchNear(L)", "43:1:short = 23:10:short", "43:1:short &= #1",
                        "TestAndBranchIntFar(0 == G01, L)", "43:0:short = #2", "BranchNear(L)",
                        "43:0:short = #3", "BranchNear(L)", "43:0:short = #4", "Return()"}))
        << Dump(code);
    // The branches: the block's and each clause's to the end (the instruction after the last
    // clause); the masked clause's test to the catch-any clause.
    CInstruction* pStart = nullptr;
    std::vector<CInstruction*> jumps;
    for (CInstruction* p = FindSegment("main")->code.instructions.GetFirst(); p; p = p->GetNext()) {
        if (!p->EmitsCode() || !p->GetTarget())
            continue;
        if (!pStart)
            pStart = p;
        else
            jumps.push_back(p);
    }
    ASSERT_EQ(jumps.size(), 4u);
    auto nextCode = [](CInstruction* p) {
        while (p && !p->EmitsCode())
            p = p->GetNext();
        return p;
    };
    auto describe = [&](CInstruction* p) { return p ? Describe(p) : std::string("none"); };
    EXPECT_EQ(describe(nextCode(pStart->GetTarget())), "43:1:short = 23:10:short");
    EXPECT_EQ(describe(nextCode(jumps[0]->GetTarget())), "43:0:short = #4"); // after the block
    EXPECT_EQ(describe(nextCode(jumps[1]->GetTarget())), "43:0:short = #3"); // masked test fails
    EXPECT_EQ(describe(nextCode(jumps[2]->GetTarget())), "43:0:short = #4");
    EXPECT_EQ(describe(nextCode(jumps[3]->GetTarget())), "43:0:short = #4");
}

// The clauses against a constant event mask.
TEST_F(StatementExtrasTest, MonitorClauseMessages) {
    struct Row {
        const char* pszClauses;
        std::vector<std::string> messages;
    };
    const Row rows[] = {
        {"catch(0x04) { i = 2; }",
         {"4: Warning: Catch handlers do not exist for all monitored events",
          "8: Error: 'Catch' block for non-monitored events"}},
        {"catch(0x01) { i = 2; }", {"4: Warning: Catch handlers do not exist for all monitored events"}},
        {"catch(0x01) { i = 2; }\n  catch(0x03) { i = 3; }",
         {"9: Warning: Previous catch clause already captures some of these events"}},
        {"catch { i = 2; }\n  catch(0x01) { i = 3; }",
         {"9: Warning: Previous 'catch any' handler. Code unreachable."}},
        {"catch { i = 2; }\n  catch { i = 3; }",
         {"9: Warning: 'Catch' block for any event already encountered"}},
        {"catch(0x03) { i = 2; }\n  catch { i = 3; }",
         {"9: Warning: Catch handlers already exist for all events"}},
        {"catch(0x02) { i = 2; }\n  catch(0x01) { i = 3; }", {}},
    };
    int nFile = 0;
    for (const Row& row : rows) {
        const std::string strFile = FormatText("mon%d.c", nFile++);
        CompileText(std::string("task main()\n{\n  short i;\n  monitor(0x03)\n  {\n    i = 1;\n  }\n  ") +
                        row.pszClauses + "\n  i = i;\n}\n",
                    strFile);
        std::vector<std::string> expected;
        for (const std::string& message : row.messages)
            expected.push_back(strFile + ":" + message);
        EXPECT_EQ(Problems(), expected) << row.pszClauses;
    }
}

// A monitor without any clause only informs; a monitored mask known only at run time is not
// checked.
TEST_F(StatementExtrasTest, MonitorWithoutClauses) {
    CompileText("task main()\n{\n  short i;\n  monitor(0x03)\n  {\n    i = 1;\n  }\n  i = i;\n}\n", "none.c");
    EXPECT_EQ(MessageLines(),
              (std::vector<std::string>{"none.c:4: Info: No catch handlers for 'monitor' statement"}));
    CompileText("short m = 3;\ntask main()\n{\n  short i;\n  monitor(m)\n  {\n    i = 1;\n  }\n"
                "  catch(0x40) { i = 2; }\n  i = i;\n}\n",
                "variable.c");
    EXPECT_EQ(Problems(), std::vector<std::string>{});
    // m's initial value, then the monitor of what m holds.
    ASSERT_GE(MainCode().size(), 2u);
    EXPECT_EQ(MainCode()[1].rfind("StartEventMonitorShort(G00, ", 0), 0u) << Dump(MainCode());
}

// The camera pragma: task main's prolog sends each kind (at offsets 0, 8, 12 and 16 of the
// camera's configuration) and starts the camera; its epilog stops it.
TEST_F(StatementExtrasTest, CameraSetUp) {
    for (int nPlatform : {PLATFORM_NXT, PLATFORM_RCX}) {
        theSettings.PlatformType = nPlatform;
        ASSERT_TRUE(CompileText("#pragma camera(Config, 1, 2, 3, 4, 5, 6, 7, 8)\n"
                                "#pragma camera(basicRegisters, 9, 10, 11, 12)\n"
                                "#pragma camera(ViewPort, 10, 20, 70, 90)\n"
                                "#pragma camera(TrackingColor, 21, 22, 23, 24, 25, 26, 27, 28)\n"
                                "task main()\n{\n  short i;\n  i = 1;\n}\n",
                                FormatText("camera%d.c", nPlatform)))
            << DescribeMessages();
        std::vector<std::string> code = MainCode();
        if (nPlatform == PLATFORM_RCX)
            code.erase(std::remove(code.begin(), code.end(), "StopAllMotors()"), code.end());
        EXPECT_EQ(code,
                  (std::vector<std::string>{
                      "setCameraConfig(1, 2, 3, 4, 5, 6, 7, 8)", "setCameraRegisters(9, 10, 11, 12)",
                      "setCameraViewPort(10, 20, 70, 90)", "setCameraColor(21, 22, 23, 24, 25, 26, 27, 28)",
                      "StartCamera()", "43:0:short = #1", "StopCamera()", "Return()"}))
            << Dump(code);
        std::vector<std::vector<int>> bytes;
        for (CInstruction* p = FindSegment("main")->code.instructions.GetFirst(); p; p = p->GetNext()) {
            auto* pGeneric = dynamic_cast<CGenericOpcodeInstruction*>(p);
            if (!pGeneric || pGeneric->GetMnemonic().find("Camera") == std::string::npos)
                continue;
            std::vector<int> row;
            for (int i = 0; i < pGeneric->GetSize() && i < 6; ++i)
                row.push_back(pGeneric->GetByte(i));
            bytes.push_back(row);
        }
        EXPECT_EQ(bytes, (std::vector<std::vector<int>>{{0x67, 0x12, 3, 0, 8, 1},
                                                        {0x67, 0x12, 3, 8, 4, 9},
                                                        {0x67, 0x12, 3, 12, 4, 10},
                                                        {0x67, 0x12, 3, 16, 8, 21},
                                                        {0x67, 0x12, 1},
                                                        {0x67, 0x12, 0}}));
    }
}

// Without the pragma there is no camera code; with only the configuration kind, each missing kind
// is an Error at task main and the camera is still started and stopped.
TEST_F(StatementExtrasTest, CameraKindsMissing) {
    ASSERT_TRUE(CompileText("task main()\n{\n  short i;\n  i = 1;\n}\n", "plain.c"));
    EXPECT_EQ(MainCode(), (std::vector<std::string>{"43:0:short = #1", "Return()"}));
    EXPECT_FALSE(CompileText("#pragma camera(Config, 1, 2, 3, 4, 5, 6, 7, 8)\ntask main()\n{\n  short i;\n"
                             "  i = 1;\n}\n",
                             "config.c"));
    EXPECT_EQ(Problems(), (std::vector<std::string>{
                              "config.c:2: Error: Missing \"#pragma camera(basicRegisters, ...)\"",
                              "config.c:2: Error: Missing \"#pragma camera(ViewPort, ...)\"",
                              "config.c:2: Error: Missing \"#pragma camera(TrackingColor, ...)\""}));
    EXPECT_EQ(MainCode(),
              (std::vector<std::string>{"setCameraConfig(1, 2, 3, 4, 5, 6, 7, 8)", "StartCamera()",
                                        "43:0:short = #1", "StopCamera()", "Return()"}));
}

// The view port: a high value below its low value is raised to it, and an empty port is the
// whole frame.
TEST(CameraViewPort, NormalizedAndClamped) {
    struct Row {
        std::vector<uint8_t> port;
        bool bEmpty;
        std::vector<uint8_t> normalized;
        std::vector<uint8_t> clamped;
    };
    const Row rows[] = {
        {{10, 20, 70, 90}, false, {10, 20, 70, 90}, {10, 20, 70, 90}},
        {{10, 20, 5, 90}, false, {10, 20, 10, 90}, {10, 20, 10, 90}},
        {{10, 20, 5, 6}, true, {10, 20, 10, 20}, {0, 0, 255, 255}},
        {{0, 0, 0, 0}, true, {0, 0, 0, 0}, {0, 0, 255, 255}},
    };
    for (const Row& row : rows) {
        std::vector<uint8_t> port = row.port;
        EXPECT_EQ(NormalizeCameraRange(port.data()), row.bEmpty);
        EXPECT_EQ(port, row.normalized);
        CCameraConfig camera;
        std::copy(row.port.begin(), row.port.end(), camera.GetKindValues(3));
        ClampCameraViewPort(camera);
        EXPECT_EQ(std::vector<uint8_t>(camera.GetKindValues(3), camera.GetKindValues(3) + 4), row.clamped);
    }
}

// Initial values: the globals' in task main's prolog (each element, strings too), the locals'
// where they are declared (a string array without values gets empty strings).
TEST_F(StatementExtrasTest, InitialValues) {
    ASSERT_TRUE(CompileText("short g = 5;\nshort ga[3] = {1, 2, 3};\nstring gs[2] = {\"a\", \"b\"};\n"
                            "unsigned byte ub = 200;\nshort gm[2][2] = {{1, 2}, {3, 4}};\n"
                            "task main()\n{\n  short i = 4;\n  short la[2] = {7, 8};\n  string ls[2];\n"
                            "  string s1 = \"x\";\n  i = g + ga[0] + ub + gm[1][1] + la[1];\n  s1 = ls[1];\n"
                            "  s1 = gs[0];\n}\n",
                            "init.c"))
        << DescribeMessages();
    const int i = Variable("i")->GetWordAddress();
    const int la = Variable("la")->GetWordAddress();
    const int ls = Variable("ls")->GetByteAddress();
    const int s1 = Variable("s1")->GetByteAddress();
    const int gs = Variable("gs")->GetByteAddress();
    const int gm = Variable("gm")->GetWordAddress();
    const std::vector<std::string> code = MainCode();
    const std::vector<std::string> start(code.begin(), code.begin() + std::min<size_t>(code.size(), 18));
    EXPECT_EQ(start, (std::vector<std::string>{
                         "43:0:short = #5", "43:1:short = #1", "43:2:short = #2", "43:3:short = #3",
                         FormatText("45:%d:string = 50:0:string", gs),
                         FormatText("45:%d:string = 50:2:string", gs + 20),
                         FormatText("52:%d:byte = #200", Variable("ub")->GetByteAddress()),
                         FormatText("43:%d:short = #1", gm), FormatText("43:%d:short = #2", gm + 1),
                         FormatText("43:%d:short = #3", gm + 2), FormatText("43:%d:short = #4", gm + 3),
                         FormatText("43:%d:short = #4", i), FormatText("43:%d:short = #7", la),
                         FormatText("43:%d:short = #8", la + 1), FormatText("45:%d:string = 50:4:string", ls),
                         FormatText("45:%d:string = 50:4:string", ls + 20),
                         FormatText("45:%d:string = 50:5:string", s1), code.size() > 17 ? code[17] : ""}))
        << Dump(code);
}

// Structs, and arrays of them, get no initial values: a value per element would land in each
// element's first member.
TEST_F(StatementExtrasTest, StructInitialValues) {
    CompileText("typedef struct { short x; short y; } P;\nP pa[2] = {1, 2};\nP p1 = {5, 6};\ntask main()\n{\n"
                "  pa[1].x = p1.y;\n}\n",
                "globals.c");
    EXPECT_EQ(Problems(),
              (std::vector<std::string>{
                  "globals.c:2: Warning: No code generation yet for static struct initialization",
                  "globals.c:3: Warning: No code generation yet for static struct initialization"}));
    EXPECT_EQ(MainCode(), (std::vector<std::string>{"43:2:short = 43:5:short", "Return()"}));
    EXPECT_FALSE(CompileText("typedef struct { short x; short y; } P;\ntask main()\n{\n  P lp = {7, 8};\n"
                             "  lp.x = lp.y;\n}\n",
                             "local.c"));
    EXPECT_EQ(Problems(),
              (std::vector<std::string>{
                  "local.c:4: Error: No code generation yet for dynamic initializaion of struct variables"}));
}

// A constant beyond a byte's range is reported once, at the declaration, naming the byte's kind.
TEST_F(StatementExtrasTest, ByteInitialValueOutOfRange) {
    CompileText("byte sb = 300;\nunsigned byte ub = 300;\ntask main()\n{\n  sb = ub;\n}\n", "range.c");
    EXPECT_EQ(
        Problems(),
        (std::vector<std::string>{
            "range.c:1: Warning: Numeric constant '300' outside of 'signed char' value range. It will be "
            "truncated.",
            "range.c:2: Warning: Numeric constant '300' outside of 'unsigned char' value range. It will be "
            "truncated."}));
}

// Calls that the robot cannot run as written: a function calling itself, and a subroutine with its
// own variables called from two tasks (both would use the same variable memory).
TEST_F(StatementExtrasTest, CallChecks) {
    // Its own call generated first: reported once, at the function, when the next call comes.
    CompileText("short f(short n)\n{\n  short k;\n  k = n;\n  return f(k);\n}\ntask main()\n{\n  short r;\n"
                "  r = f(2);\n  r = r;\n}\n",
                "recursive.c");
    EXPECT_EQ(Problems(),
              (std::vector<std::string>{
                  "recursive.c:1: Error: Recursive function calls not currently supported by VELTRA"}));
    // First called from a task: at the function and at the recursive call.
    EXPECT_FALSE(CompileText("short f(short n);\ntask main()\n{\n  short r;\n  r = f(2);\n  r = r;\n}\n"
                             "short f(short n)\n{\n  short k;\n  k = n;\n  return f(k);\n}\n",
                             "recursive2.c"));
    EXPECT_EQ(Problems(),
              (std::vector<std::string>{
                  "recursive2.c:8: Error: Recursive function calls not currently supported by VELTRA",
                  "recursive2.c:12: Error: Recursive function calls not currently supported by VELTRA"}));
    // A call made by an inline body expanded in the function itself is a recursion too: the code
    // lies in the function.
    EXPECT_FALSE(CompileText("short f(short n);\ninline void h()\n{\n  f(1);\n}\nshort f(short n)\n{\n"
                             "  h();\n  return n;\n}\ntask main()\n{\n  short r;\n  r = f(2);\n  r = r;\n}\n",
                             "through_inline.c"));
    EXPECT_EQ(Problems(), (std::vector<std::string>{"through_inline.c:6: Error: Recursive function calls not "
                                                    "currently supported by VELTRA"}));
    const std::string strShared = "void g1()\n{\n  short k;\n  k = 1;\n  k = k;\n}\n#pragma autoStartTasks\n"
                                  "task other()\n{\n  g1();\n}\ntask main()\n{\n  g1();\n}\n";
    CompileText(strShared, "shared.c");
    const std::string strText =
        "Use 'inline' to avoid possible simultaneous variable memory access conflicts "
        "for\\n    \\t\\t\\tsubroutine 'g1' called from multiple tasks 'other' and 'main'?";
    std::vector<std::string> lines;
    for (const std::string& line : MessageLines())
        if (line.find("Use 'inline'") != std::string::npos)
            lines.push_back(line);
    EXPECT_EQ(lines.size(), 3u) << DescribeMessages();
    // Without variables of its own the subroutine is safe to share.
    CompileText("short g;\nvoid g2()\n{\n  g = 1;\n}\n#pragma autoStartTasks\ntask other()\n{\n  g2();\n}\n"
                "task main()\n{\n  g2();\n}\n",
                "safe.c");
    EXPECT_EQ(Problems(), std::vector<std::string>{});
}

// Each datalog code belongs to the range of one source type; the item is its place in the range.
TEST(DatalogSourceTable, CodesDecodeToSourceTypeAndItem) {
    InitDatalogSourceTable();
    const struct {
        int nCode;
        int nSourceType;
        int nIndex;
    } rows[] = {{0x00, 43, 0},  {0x1F, 43, 31}, {0x20, 1, 0},   {0x27, 1, 7},  {0x28, 26, 0},
                {0x30, 22, 0},  {0x3F, 22, 15}, {0x40, 9, 0},   {0x48, 12, 0}, {0x50, 15, 0},
                {0x6F, 15, 31}, {0x70, 2, 0},   {0xFF, 2, 0x8F}};
    for (const auto& row : rows) {
        const DatalogSource source = DecodeDatalogCode(row.nCode);
        EXPECT_EQ(source.nSourceType, row.nSourceType) << row.nCode;
        EXPECT_EQ(source.nIndex, row.nIndex) << row.nCode;
    }
    int nLoggable = 0;
    for (int n = 0; n < kDatalogSourceTypes; ++n)
        nLoggable += DatalogSourceBaseTable[n] != 0xFF;
    EXPECT_EQ(nLoggable, 8);
    EXPECT_EQ(DatalogSourceBaseTable[50], 0xFF);
}

} // namespace

namespace {

// A configuration line of the program reaches the compiled program's configuration, and task main
// sets the sensor and the motor up from it.
TEST_F(StatementExtrasTest, PragmaConfigAppliesToTheProgram) {
    ASSERT_TRUE(helper.UseInstalledSystemIncludes()); // the port names S2 and motorA
    ASSERT_TRUE(CompileText(
        "#pragma config(Sensor, S2,     touch,               sensorTouch)\n"
        "#pragma config(Motor,  motorA,          left,          tmotorNormal, openLoop, reversed)\n"
        "task main()\n{\n  short i;\n  i = 1;\n}\n",
        "config.c"))
        << DescribeMessages();
    MotorSensorConfig* pConfig = TheCompilation().pProgramNode->GetMotorSensorConfig();
    ASSERT_NE(pConfig, nullptr);
    EXPECT_EQ(pConfig->sensorName[1], "touch");
    EXPECT_EQ(pConfig->motorName[0], "left");
    EXPECT_TRUE(pConfig->motor[0].reversed);
    const std::vector<std::string> code = Operations("main");
    EXPECT_NE(std::find(code.begin(), code.end(), FormatText("10:1:short = #%d", pConfig->sensorType[1])),
              code.end())
        << Dump(code);
    EXPECT_NE(std::find(code.begin(), code.end(), "57:0:short = #1"), code.end()) << Dump(code);
}

} // namespace

namespace {

// A procedure named as a value is its number; a subroutine's may not be what was meant.
TEST_F(StatementExtrasTest, ProcedureReferences) {
    CompileText("void helper()\n{\n}\ntask other()\n{\n}\ntask main()\n{\n  short n;\n  n = other;\n"
                "  n = helper;\n  helper();\n  n = n;\n}\n",
                "refs.c");
    EXPECT_EQ(Problems(), (std::vector<std::string>{
                              "refs.c:11: Warning: Invalid '=' operation for types 'short' and 'void'",
                              "refs.c:11: Warning: Possible invalid reference to procedure 'helper'"}))
        << DescribeMessages();
    const int nOther = dynamic_cast<CProcedureSymbol*>(Variable("other"))->nProcedureIndex;
    const int nHelper = dynamic_cast<CProcedureSymbol*>(Variable("helper"))->nProcedureIndex;
    EXPECT_EQ(Operations("main", 10), (std::vector<std::string>{FormatText("43:0:short = #%d", nOther)}));
    EXPECT_EQ(Operations("main", 11), (std::vector<std::string>{FormatText("43:0:short = #%d", nHelper)}));
}

} // namespace
