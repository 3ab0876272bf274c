#include "compiler/frontend/config_compile.h"
#include "tests/compiler/compiler_fixture.h"
#include "core/config_pragma.h"
#include "core/text_document.h"

#include <string>
#include <vector>

namespace {

std::string Pos(const CSourcePosition& p) {
    return std::to_string(p.nFileIndex) + "." + std::to_string(p.nLine);
}

// Records what the configuration code declares and emits.
class CRecordingCompile : public IConfigCompileServices, public IConfigProgramServices {
  public:
    bool IsSymbolPass() override { return TheCompilation().nCompilePass == passBuildSyntax; }
    // Accepts the name by returning true. After a refusal the parser tries another spelling of the
    // port, which CRefusingNumbers below provokes.
    bool DefineConfigAlias(const std::string& strPort, const std::string& strName,
                           const CSourcePosition& position) override {
        calls.push_back("alias " + strName + "=" + strPort + " @" + Pos(position));
        return true;
    }
    void DefineServoPositionMacro(const std::string& strName, const uint8_t abyValues[8]) override {
        std::string strCall = "macro " + strName;
        for (int i = 0; i < 8; ++i)
            strCall += " " + std::to_string(abyValues[i]);
        calls.push_back(strCall);
    }
    MotorSensorConfig* GetProgramConfig() override { return &config; }
    // Null until a test assigns pDocument. The recorder does not own the document, so the test's
    // local must outlive the calls.
    const CDocumentWithText* GetCurrentProgramDocument() override { return pDocument; }
    void EmitAssignConstant(int nSourceType, int nIndex, int nConstant,
                            const CSourcePosition& position) override {
        calls.push_back("assign " + std::to_string(nSourceType) + "," + std::to_string(nIndex) + " = " +
                        std::to_string(nConstant) + " @" + Pos(position));
    }
    void EmitGenericOpcode(const std::string& strMnemonic, const std::vector<uint8_t>& bytes,
                           const std::vector<std::string>& operandTexts,
                           const CSourcePosition& position) override {
        std::string strCall = strMnemonic + " @" + Pos(position) + ":";
        for (uint8_t b : bytes)
            strCall += " " + std::to_string(b);
        strCall += " |";
        for (const auto& s : operandTexts)
            strCall += " " + s;
        calls.push_back(strCall);
    }

    MotorSensorConfig config;
    const CDocumentWithText* pDocument = nullptr;
    std::vector<std::string> calls;
};

class ConfigCompile : public CompilerFixture {
  protected:
    void SetUp() override {
        CompilerFixture::SetUp();
        pOldCompile = SetConfigCompileServices(&recorder);
        pOldProgram = SetConfigProgramServices(&recorder);
    }
    // The services go back before the fixture is destroyed; otherwise the globals would keep
    // pointing at a dead recorder.
    void TearDown() override {
        SetConfigCompileServices(pOldCompile);
        SetConfigProgramServices(pOldProgram);
        CompilerFixture::TearDown();
    }
    static void Fill(CDocumentTextFile& doc, const std::vector<std::string>& lines) {
        doc.DeleteContents();
        // Line numbers count from zero, so lines[3] gets position 0.3, the form used in the
        // expected lists.
        for (size_t i = 0; i < lines.size(); ++i)
            doc.AddLine(CSourcePosition(0, int(i)), 0, lines[i].c_str());
    }

    CRecordingCompile recorder;
    IConfigCompileServices* pOldCompile = nullptr;
    IConfigProgramServices* pOldProgram = nullptr;
};

TEST_F(ConfigCompile, ServoPositionNamesMustNotBeKeywords) {
    BuildTokenNames();
    for (const auto& entry : g_keywordTable)
        EXPECT_FALSE(IsConfigIdentifier(entry.pszText)) << entry.pszText;
    EXPECT_TRUE(IsConfigIdentifier("motorD"));
    EXPECT_TRUE(IsConfigIdentifier("_open2"));
}

TEST_F(ConfigCompile, ControllerAliasesSkipNamesGivenToAnotherSlot) {
    theSettings.PlatformType = 15;
    TheCompilation().nCompilePass = passBuildSyntax;
    MotorSensorConfig config;
    config.hubType[0] = hubHTMotor;
    config.hubType[1] = hubHTServo;
    config.motorName[4] = "motorD"; // the user swapped the names of the first controller's motors
    config.motor[4].position = CSourcePosition(0, 3);
    // Slot 4 is mtr_S1_C1_2, whose standard name is motorE. That name is declared at the position
    // stored for the slot, while motorD, the standard name of the neighbouring slot, is left out
    // because slot 4 already holds it. The servos have no source line and show 0.-1.
    DefineControllerAliases(config);
    EXPECT_EQ((std::vector<std::string>{
                  "alias motorE=mtr_S1_C1_2 @0.3",
                  "alias servo1=srvo_S1_C2_1 @0.-1",
                  "alias servo2=srvo_S1_C2_2 @0.-1",
                  "alias servo3=srvo_S1_C2_3 @0.-1",
                  "alias servo4=srvo_S1_C2_4 @0.-1",
                  "alias servo5=srvo_S1_C2_5 @0.-1",
                  "alias servo6=srvo_S1_C2_6 @0.-1",
              }),
              recorder.calls);
    EXPECT_TRUE(config.bDefaultsApplied);

    recorder.calls.clear();
    TheCompilation().nCompilePass = passEmitCode; // symbols are declared in the first pass only
    DefineControllerAliases(config);
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(ConfigCompile, ParsedLinesDeclareTheirNames) {
    theSettings.PlatformType = 15;
    TheCompilation().nCompilePass = passBuildSyntax;
    // A numeric port 1 is refused first and then retried as motorB, since ports count from zero
    // here, and both attempts are recorded. Servo positions missing after the given ones become
    // 128, but an empty first position declares no macro although the line still parses.
    struct {
        const char* pszLine;
        std::vector<std::string> calls;
    } rows[] = {
        {"Sensor, S1, touch, sensorTouch", {"alias touch=S1 @0.7"}},
        {"Sensor, S2, , sensorTouch", {}},
        {"Motor, motorA, left, tmotorNormal", {"alias left=motorA @0.7"}},
        {"Motor, motorB, , tmotorNormal", {}},
        {"Motor, 1, right, tmotorNormal", {"alias right=1 @0.7", "alias right=motorB @0.7"}},
        {"Servo, srvo_S1_C1_1, claw, tServoNormal", {"alias claw=srvo_S1_C1_1 @0.7"}},
        {"SrvoPosition, open, 1, 2, 3", {"macro open 1 2 3 128 128 128 128 128"}},
        {"SrvoPosition, empty, , 2", {}},
    };
    for (const auto& r : rows) {
        recorder.calls.clear();
        // The recorder refuses no alias; the numeric port retry needs a refusal.
        struct CRefusingNumbers : CRecordingCompile {
            bool DefineConfigAlias(const std::string& strPort, const std::string& strName,
                                   const CSourcePosition& position) override {
                // Records the attempt before judging it, so a refused numeric port appears in the
                // list ahead of its retry.
                outer->DefineConfigAlias(strPort, strName, position);
                return !(strPort[0] >= '0' && strPort[0] <= '9');
            }
            void DefineServoPositionMacro(const std::string& strName, const uint8_t abyValues[8]) override {
                outer->DefineServoPositionMacro(strName, abyValues);
            }
            CRecordingCompile* outer = nullptr;
        } refusing;
        refusing.outer = &recorder;
        // Installed for this row alone. The recorder must be put back before the loop body ends,
        // because refusing lives on this iteration's stack.
        SetConfigCompileServices(&refusing);
        MotorSensorConfig config;
        ConfigLineTokens tokens;
        TokenizePragmaLine(std::string("#pragma config(") + r.pszLine + ")", tokens);
        std::string strError;
        EXPECT_TRUE(ParseConfigLine(config, tokens, true, strError, true, CSourcePosition(0, 7)))
            << r.pszLine << ": " << strError;
        EXPECT_EQ(r.calls, recorder.calls) << r.pszLine;
        SetConfigCompileServices(&recorder);
    }
}

TEST_F(ConfigCompile, SetUpCodeOfTaskMain) {
    theSettings.PlatformType = 1;
    CDocumentTextFile doc;
    Fill(doc, {"#pragma config(Sensor, S2,     touch,               sensorTouch)",
               "#pragma config(Motor,  motorA,          left,          tmotorNormal, openLoop, reversed)", "",
               "task main() {}"});
    recorder.pDocument = &doc;
    const CSourcePosition posMain(0, 3);

    TheCompilation().nCompilePass = passAssignAddresses;
    ReadConfigForCompile(posMain);
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(1, recorder.config.sensorType[1]); // the block is read in every pass

    TheCompilation().nCompilePass = passEmitCode;
    ReadConfigForCompile(posMain);
    // The hub table comes first, then a pair of assignments for each of the three motors, then the
    // sensor. Motor A, whose line says openLoop and reversed, gets 1 and 0, while the two motors
    // without a line get 0 and 1. Index 1 in the last entry is S2, and its value 1 is the sensor
    // type read above.
    EXPECT_EQ(
        (std::vector<std::string>{
            "defineMUXes @0.3: 103 24 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 | none none none none none none none "
            "none none none none none none none none none",
            "assign 57,0 = 1 @0.-1",
            "assign 56,0 = 0 @0.-1",
            "assign 57,1 = 0 @0.-1",
            "assign 56,1 = 1 @0.-1",
            "assign 57,2 = 0 @0.-1",
            "assign 56,2 = 1 @0.-1",
            "assign 10,1 = 1 @0.3",
        }),
        recorder.calls);

    // Without the prolog flag nothing is emitted, the hub table included, even in the emitting
    // pass.
    recorder.calls.clear();
    TheCompilation().compileFields.bCreateMotorSetupProlog = false; // #pragma noProlog
    ReadConfigForCompile(posMain);
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(ConfigCompile, MuxTableOfTetrixControllers) {
    theSettings.PlatformType = 15;
    TheCompilation().nCompilePass = passEmitCode;
    MotorSensorConfig config;
    config.hubType[0] = hubHTMotor;
    config.hubType[1] = hubHTServo;
    // Filling the last of the sixteen slots shows that the table runs to its end: 6 is the final
    // byte and NXTSlave the final name.
    config.hubType[15] = hubNXTSlave;
    DefineMuxTable(config, CSourcePosition(0, 9));
    ASSERT_EQ(1u, recorder.calls.size());
    EXPECT_EQ(
        "defineMUXes @0.9: 103 24 1 2 0 0 0 0 0 0 0 0 0 0 0 0 0 6 | HTMotor HTServo none none none none none "
        "none none none none none none none none NXTSlave",
        recorder.calls[0]);
}

TEST_F(ConfigCompile, RcxSetUpIsSensorsOnly) {
    theSettings.PlatformType = 0;
    TheCompilation().nCompilePass = passEmitCode;
    CDocumentTextFile doc;
    Fill(doc, {"#pragma config(Sensor, S3,     light,               sensorReflection)", "task main() {}"});
    recorder.pDocument = &doc;
    ReadConfigForCompile(CSourcePosition(0, 1));
    EXPECT_EQ((std::vector<std::string>{"assign 10,2 = 3 @0.1"}), recorder.calls);
}

TEST_F(ConfigCompile, WithoutACompiledProgramNothingHappens) {
    // Both functions have to cope with null program services. The compile side recorder stays
    // installed, so a stray declaration would still be caught.
    SetConfigProgramServices(nullptr);
    TheCompilation().nCompilePass = passEmitCode;
    ReadConfigForCompile(CSourcePosition(0, 1));
    DefineMuxTable(MotorSensorConfig(), CSourcePosition(0, 1));
    EXPECT_TRUE(recorder.calls.empty());
}

} // namespace

// ---- Through the preprocessor -------------------------------------------------------------------

#include "tests/compiler/frontend/preprocessor_fixture.h"

namespace {

class ConfigPreprocess : public PreprocessorFixture {
  protected:
    // Just the program services are replaced. Macros go through the installed hooks and not into
    // the recorder, which is why a later test can look up the macro open.
    void SetUp() override {
        PreprocessorFixture::SetUp();
        InstallConfigCompileHooks();
        pOldProgram = SetConfigProgramServices(&program);
    }
    void TearDown() override {
        SetConfigProgramServices(pOldProgram);
        RemoveConfigCompileHooks();
        PreprocessorFixture::TearDown();
    }
    // Message lines count from one, unlike the zero-based CSourcePosition: the third source line
    // is 3 here and 2 in a stored position.
    static MessageRow Row(int nLine, int nSeverity, const std::string& strText) {
        MessageRow row;
        row.strFile = "main.c";
        row.nLine = nLine;
        row.nSeverity = nSeverity;
        row.strText = strText;
        return row;
    }

    CRecordingCompile program; // only its configuration and emitters are used here
    IConfigProgramServices* pOldProgram = nullptr;
};

TEST_F(ConfigPreprocess, HubsLineNeedsTetrix) {
    theSettings.PlatformType = 1;
    const PreprocessResult result = Run("#pragma config(Hubs,  S1, HTMotor,  none,     none,     none)\nx");
    EXPECT_EQ("x", result.strTokens);
    const std::vector<MessageRow> expected = {
        Row(1, 4, "Invalid syntax: \"#pragma config(Hubs, ...)\" requires IDE platform type of \"TETRIX\""),
        Row(1, 4, "Illegal #pragma 'config' definition"),
    };
    EXPECT_EQ(expected, result.messages) << DescribeMessages(result.messages);
}

TEST_F(ConfigPreprocess, LinesFillTheProgramsConfiguration) {
    theSettings.PlatformType = 15;
    const PreprocessResult result =
        Run("#pragma config(Hubs,  S1, HTMotor,  HTServo,  none,     none)\n"
            "#pragma config(Sensor, S2,     sonar,  sensorSONAR)\n"
            "#pragma config(Motor,  mtr_S1_C1_2,     lift,  tmotorNormal, PIDControl)\n"
            "#pragma Config (Servo, srvo_S1_C2_1, , tServoNormal)\n"
            "#pragma config(SrvoPosition, open, 10, , 30)\n"
            "task main() {}\n");
    EXPECT_EQ("task main ( ) { }", result.strTokens);
    EXPECT_TRUE(result.messages.empty()) << DescribeMessages(result.messages);
    const MotorSensorConfig& config = program.config;
    EXPECT_EQ(hubHTMotor, config.hubType[0]);
    EXPECT_EQ(hubHTServo, config.hubType[1]);
    EXPECT_EQ(23, config.sensorType[1]);
    EXPECT_EQ("sonar", config.sensorName[1]);
    EXPECT_EQ("lift", config.motorName[4]);
    EXPECT_EQ(1, config.motor[4].pidControl);
    EXPECT_EQ(CSourcePosition(0, 2), config.motor[4].position);
    // The servo line left its name empty, so slot 8 falls back to the standard name servo1.
    EXPECT_EQ("servo1", config.servoName[8]);
    EXPECT_EQ(1, config.servoType[8]);
    ASSERT_EQ(1, config.servoPositionCount);
    EXPECT_EQ(128, config.servoPositionValues[0][1]);
    CPreprocessorSymbol* pMacro = IsMacroDefined("open");
    ASSERT_NE(nullptr, pMacro);
    // The gap between 10 and 30 and the five missing values at the end become 128, which makes
    // eight numbers in the body.
    EXPECT_EQ("10, 128, 30, 128, 128, 128, 128, 128", pMacro->GetBodyText());
}

TEST_F(ConfigPreprocess, BadLinesAreReportedWithTheParsersText) {
    theSettings.PlatformType = 1;
    const PreprocessResult result = Run("#pragma config(Sensor, S1, touch, sensorFoo)\n"
                                        "#pragma config(motor, motorA, left, tmotorNormal, pidcontrol)\n"
                                        "#pragma config(Driving, none, Y1, Y2, Q)\n");
    // A bad line yields two messages, the parser's reason and then the general one, and reading
    // goes on with the next line. The second line shows that the kind may be written in lower
    // case, while the parameter pidcontrol does not match PIDControl.
    const std::vector<MessageRow> expected = {
        Row(1, 4, "Invalid syntax: Bad sensor type 'sensorFoo'"),
        Row(1, 4, "Illegal #pragma 'config' definition"),
        Row(2, 4, "Invalid syntax: Bad motor config parm 'pidcontrol'"),
        Row(2, 4, "Illegal #pragma 'config' definition"),
        Row(3, 4, "Invalid syntax: Invalid #pragma 'Game Xontroller #' parm 'Q'"),
        Row(3, 4, "Illegal #pragma 'config' definition"),
    };
    EXPECT_EQ(expected, result.messages) << DescribeMessages(result.messages);
}

} // namespace
