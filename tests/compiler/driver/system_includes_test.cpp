// The installed system include files, compiled as a user's program gets them: a program that drives
// a motor and waits for a touch sensor compiles cleanly on every controller, nothing is reported
// from the system files, and the names they declare agree with the device tables, the operand
// source types and the built-in variables' places in the virtual machine.
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/config_compile.h"
#include "compiler/frontend/expressions.h"
#include "compiler/frontend/statements.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/frontend/symbols.h"
#include "compiler/ir/operand.h"
#include "core/compile_message.h"
#include "core/device_types.h"
#include "core/opcodes.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "support/compile_helper.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>

namespace {

struct PlatformProgram {
    const char* pszName;
    int nPlatform;
    const char* pszDeviceLine; // a statement with a device only this controller has
};

const PlatformProgram kPrograms[] = {
    {"NXT", PLATFORM_NXT, "nMotorEncoder[motorB] = 0; SensorType[S4] = sensorSONAR;"},
    {"TETRIX", PLATFORM_TETRIX,
     "motor[mtr_S1_C1_1] = 20; bMotorReflected[motorA] = true; servo[srvo_S1_C1_2] = 128;"},
    {"RCX", PLATFORM_RCX, "bFloatDuringInactivePWM[motorC] = false; SensorType[S3] = sensorRotation;"},
};

void PrintTo(const PlatformProgram& program, std::ostream* pStream) {
    *pStream << program.pszName;
}

std::string DriveProgram(const char* pszDeviceLine) {
    return std::string("task beep()\n"
                       "{\n"
                       "  PlayTone(440, 20);\n"
                       "  wait10Msec(20);\n"
                       "}\n"
                       "task main()\n"
                       "{\n"
                       "  SensorType[S1] = sensorTouch;\n"
                       "  SensorMode[S1] = modeBoolean;\n"
                       "  ") +
           pszDeviceLine +
           "\n"
           "  motor[motorA] = 75;\n"
           "  wait1Msec(1000);\n"
           "  motor[motorA] = 0;\n"
           "  Timer1[T1] = 0;\n"
           "  while (Sensor[S1] == 0 && Timer10[T1] < 500)\n"
           "    wait10Msec(1);\n"
           "  startTask(beep);\n"
           "  PlaySound(1);\n"
           "  stopTask(beep);\n"
           "  if (nSysTime > 0 && immediateBatteryLevel > 0)\n"
           "    StopAllTasks();\n"
           "}\n";
}

class SystemIncludes : public ::testing::TestWithParam<PlatformProgram> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(helper.UseInstalledSystemIncludes()) << "no Includes/ beside the test program";
        theSettings.PlatformType = GetParam().nPlatform;
    }

    // The program compiled with the default settings.
    CompileResult CompileDriveProgram() {
        helper.AddFile("main.c", DriveProgram(GetParam().pszDeviceLine));
        return helper.Compile("main.c");
    }

    CCompileHelper helper;
};

TEST_P(SystemIncludes, ADrivingProgramCompilesWithoutWarningsAndNothingComesFromTheSystemFiles) {
    const CompileResult result = CompileDriveProgram();
    ASSERT_TRUE(result.bOpened);
    EXPECT_LT(result.nHighestSeverity, int(sevWarning)) << DescribeMessages(result.messages);
    EXPECT_EQ(0, result.nErrors);
    EXPECT_EQ(0, result.nWarnings);
    for (const MessageRow& row : result.messages)
        EXPECT_EQ("main.c", row.strFile) << row;
}

TEST_P(SystemIncludes, ADeviceOfAnotherControllerIsUnknown) {
    // Each controller's own line names something the next one in the table does not have.
    const size_t nCount = std::size(kPrograms);
    size_t nSelf = 0;
    while (kPrograms[nSelf].nPlatform != GetParam().nPlatform)
        ++nSelf;
    const PlatformProgram& other = kPrograms[(nSelf + 1) % nCount];
    helper.AddFile("main.c", std::string("task main()\n{\n  ") + other.pszDeviceLine + "\n}\n");
    const CompileResult result = helper.Compile("main.c");
    EXPECT_GT(result.nErrors, 0) << other.pszName << " line on " << GetParam().pszName
                                 << DescribeMessages(result.messages);
}

// Every member of the device enumerations has the value the device tables give its identifier on
// this controller, so a configuration line and a program name mean the same device.
TEST_P(SystemIncludes, DeviceIdentifiersAgreeWithTheDeviceTables) {
    ASSERT_LT(CompileDriveProgram().nErrors, 1);
    struct Enumeration {
        const char* pszName;
        int (*pLookup)(const std::string&);
        bool bTetrixOnly;
    };
    const Enumeration kEnumerations[] = {
        {"tMotors", LookupMotorPortByName, false},
        {"tSensors", LookupSensorPortByName, false},
        {"TSensorTypes", LookupSensorTypeByName, false},
        {"TSensorModes", [](const std::string& s) { return LookupTypeByName(g_SensorModeTable, s); }, false},
        {"TMotorTypes", LookupMotorTypeByName, false},
        {"TServoTypes", LookupServoTypeByName, false},
        {"TServoIndex", LookupServoPortByName, true},
    };
    for (const Enumeration& enumeration : kEnumerations) {
        auto* pEnum = dynamic_cast<CEnumTypedefSymbol*>(
            FindSymbolByName(TheCompilation().pGlobalSymbolTable, enumeration.pszName));
        if (enumeration.bTetrixOnly && GetParam().nPlatform != PLATFORM_TETRIX) {
            EXPECT_EQ(nullptr, pEnum) << enumeration.pszName;
            continue;
        }
        ASSERT_NE(nullptr, pEnum) << enumeration.pszName;
        int nMembers = 0;
        for (CVariableSymbol* pMember = pEnum->GetFirstMember(); pMember; pMember = pMember->pNextMember) {
            ++nMembers;
            EXPECT_EQ(enumeration.pLookup(pMember->GetName()), pMember->GetConstantValue())
                << enumeration.pszName << "::" << pMember->GetName();
        }
        EXPECT_GT(nMembers, 0) << enumeration.pszName;
    }
}

// The built-in variables name the places the debugger windows and the configuration code use.
TEST_P(SystemIncludes, BuiltInVariablesHaveTheirSourceTypesAndIndexes) {
    ASSERT_LT(CompileDriveProgram().nErrors, 1);
    struct Place {
        const char* pszName;
        int nSourceType;
        int nIndex; // -1 for an array indexed by a device
    };
    const Place kPlaces[] = {
        {"motor", 5, -1},
        {"Sensor", 9, -1},
        {"SensorType", configSourceSensorType, -1},
        {"SensorMode", 11, -1},
        {"SensorRaw", 12, -1},
        {"Timer1", 22, -1},
        {"Timer10", 26, -1},
        {"Timer100", 1, -1},
        {"nSysTime", 24, 16},
        {"nPgmTime", 24, 54},
        {"nClockMinutes", 24, 60},
        {"immediateBatteryLevel", 24, 0},
        {"nVolume", 24, 30},
        {"averageBatteryLevel", 24, 59},
    };
    for (const Place& place : kPlaces) {
        auto* pSymbol = dynamic_cast<CVariableSymbol*>(
            FindSymbolByName(TheCompilation().pGlobalSymbolTable, place.pszName));
        ASSERT_NE(nullptr, pSymbol) << place.pszName;
        EXPECT_EQ(place.nSourceType, pSymbol->opValue.GetSourceType()) << place.pszName;
        if (place.nIndex >= 0)
            EXPECT_EQ(place.nIndex, pSymbol->opValue.GetValue()) << place.pszName;
        else
            EXPECT_TRUE(pSymbol->IsArray()) << place.pszName;
    }
}

INSTANTIATE_TEST_SUITE_P(Controllers, SystemIncludes, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<PlatformProgram>& info) {
                             return std::string(info.param.pszName);
                         });

// The operand source types the code generator and the configuration code use by number carry the
// same numbers in the enumeration the system-defines generator and the listings read.
TEST(SystemIncludeSourceTypes, AgreeWithTheCodeGeneratorsNumbers) {
    CCompileHelper helper;
    ASSERT_TRUE(helper.UseInstalledSystemIncludes());
    helper.AddFile("main.c", "task main()\n{\n}\n");
    ASSERT_EQ(0, helper.Compile("main.c").nErrors);
    const struct {
        const char* pszMember;
        int nValue;
    } kSourceTypes[] = {
        {"sourceTypeImmediate", srcImmediate},
        {"sourceTypeRandom", srcRandom},
        {"sourceTypeIntrinsicIndexedByVariable", srcIntrinsicIndexedByVariable},
        {"sourceTypeIndirectIntrinsic", srcIndirectIntrinsic},
        {"sourceTypeGlobalWord", srcGlobalWord},
        {"sourceTypeIndirectWord", srcIndirectWord},
        {"sourceTypeSignedByte", srcSignedByte},
        {"sourceTypeSignedByteArray", srcSignedByteArray},
        {"sourceTypeWordArray", srcWordArray},
        {"sourceTypeLongArray", srcLongArray},
        {"sourceTypeSecondAreaWord", srcSecondAreaWord},
        {"sourceTypeConstantPool", srcConstantPool},
        {"sourceTypeFunctionReturn", srcFunctionReturn},
        {"sourceTypeUnsignedByte", srcUnsignedByte},
        {"sourceTypeWordAddressed", srcWordAddressed},
        {"sourceTypeWordNoAddress", srcWordNoAddress},
        {"sourceTypeUnsignedByteArray", srcUnsignedByteArray},
        {"sourceTypeExternalAddress", srcExternalAddress},
        {"sourceTypeIndirectOffset", srcIndirectOffset},
        {"sourceTypeUndefined", srcUndefined},
        {"sourceTypeSensorType", configSourceSensorType},
        {"sourceTypeMotorPIDSpeedCtrl", configSourceMotorPidControl},
        {"sourceTypeMotorReflected", configSourceMotorReversed},
    };
    auto* pEnum = dynamic_cast<CEnumTypedefSymbol*>(
        FindSymbolByName(TheCompilation().pGlobalSymbolTable, "TOpCodeSourceTypes"));
    ASSERT_NE(nullptr, pEnum);
    for (const auto& row : kSourceTypes) {
        CVariableSymbol* pMember = pEnum->FindMember(row.pszMember);
        ASSERT_NE(nullptr, pMember) << row.pszMember;
        EXPECT_EQ(row.nValue, pMember->GetConstantValue()) << row.pszMember;
    }
    // The system-defines generator writes a source handler name from each member name past its
    // first ten characters, and an opcode handler name past the first three.
    for (CVariableSymbol* pMember = pEnum->GetFirstMember(); pMember; pMember = pMember->pNextMember)
        EXPECT_EQ(0u, pMember->GetName().rfind("sourceType", 0)) << pMember->GetName();
    auto* pOpcodes =
        dynamic_cast<CEnumTypedefSymbol*>(FindSymbolByName(TheCompilation().pGlobalSymbolTable, "TVMOpcode"));
    ASSERT_NE(nullptr, pOpcodes);
    EXPECT_EQ(177, pOpcodes->GetMemberCount());
    for (CVariableSymbol* pMember = pOpcodes->GetFirstMember(); pMember; pMember = pMember->pNextMember)
        EXPECT_EQ(0u, pMember->GetName().rfind("opc", 0)) << pMember->GetName();
}

// The opcode enumeration names exactly the opcodes that have a name of their own in the opcode
// table, each with its own value.
TEST(SystemIncludeOpcodes, NameEveryNamedOpcodeOnce) {
    CCompileHelper helper;
    ASSERT_TRUE(helper.UseInstalledSystemIncludes());
    helper.AddFile("main.c", "task main()\n{\n}\n");
    ASSERT_EQ(0, helper.Compile("main.c").nErrors);
    auto* pOpcodes =
        dynamic_cast<CEnumTypedefSymbol*>(FindSymbolByName(TheCompilation().pGlobalSymbolTable, "TVMOpcode"));
    ASSERT_NE(nullptr, pOpcodes);
    std::set<int> named;
    for (const OpcodeRow& row : kOpcodeTable)
        if (row.pszName)
            named.insert(row.nCode);
    std::set<int> members;
    for (CVariableSymbol* pMember = pOpcodes->GetFirstMember(); pMember; pMember = pMember->pNextMember) {
        const int nValue = pMember->GetConstantValue();
        EXPECT_TRUE(members.insert(nValue).second) << pMember->GetName() << " repeats " << nValue;
        EXPECT_EQ(0u, pMember->GetName().rfind("opc", 0)) << pMember->GetName();
    }
    EXPECT_EQ(named, members);
}

// Each intrinsic procedure's asm list makes as many bytes as the opcode table gives its opcode, so
// that every call of it becomes a whole instruction.
TEST(SystemIncludeIntrinsics, AsmListsMatchTheirOpcodeLengths) {
    CCompileHelper helper;
    ASSERT_TRUE(helper.UseInstalledSystemIncludes());
    helper.AddFile("main.c", "task main()\n{\n}\n");
    ASSERT_EQ(0, helper.Compile("main.c").nErrors);
    const char* const kIntrinsics[] = {
        "wait10Msec",    "PlaySound", "PlayTone",    "PlayImmediateTone", "ClearSound",
        "startTask",     "StartTask", "stopTask",    "StopTask",          "StopAllTasks",
        "StopAllMotors", "powerOff",  "StartCamera", "StopCamera",
    };
    for (const char* pszName : kIntrinsics) {
        auto* pProcedure =
            dynamic_cast<CProcedureSymbol*>(FindSymbolByName(TheCompilation().pGlobalSymbolTable, pszName));
        ASSERT_NE(nullptr, pProcedure) << pszName;
        EXPECT_TRUE(pProcedure->IsBuiltIn()) << pszName;
        auto* pSegment = dynamic_cast<CIntrinsicProcedureCodeSegment*>(pProcedure->pCodeSegment);
        ASSERT_NE(nullptr, pSegment) << pszName;
        const CAsmStatement& list = *pSegment->pAsmList;
        ASSERT_GT(list.nOperandCount, 0) << pszName;
        ASSERT_EQ(0, list.nOperandKinds[0]) << pszName << ": the opcode is a byte";
        CExpression* pOpcode = list.pOperandExpressions[0];
        ASSERT_TRUE(pOpcode && pOpcode->IsConstant()) << pszName;
        const int nOpcode = pOpcode->GetIntegerValue();
        int nBytes = 0;
        for (int i = 0; i < list.nOperandCount; ++i) {
            static const int kBytesOfKind[] = {1, 2, 3, 2, 1, 1, 3, 3, 2, 3, 3, 3, 3, 3, 3, 3, 3};
            const int nKind = list.nOperandKinds[i];
            ASSERT_TRUE(nKind >= 0 && nKind < int(std::size(kBytesOfKind))) << pszName << " kind " << nKind;
            nBytes += kBytesOfKind[nKind];
        }
        if (!IsVariableLengthOpcode(nOpcode)) {
            EXPECT_EQ(int(GetOpcodeLength(int16_t(nOpcode))), nBytes) << pszName;
        }
    }
}

} // namespace
