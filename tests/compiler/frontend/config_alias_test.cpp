// A name given to a port by a configuration line is a program name for that port: with the
// installed system include file, `motor[left]` drives the motor configured as `left`.
#include "compiler/frontend/symbol_table.h"
#include "compiler/frontend/symbols.h"
#include "core/compile_message.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "support/compile_helper.h"

#include <gtest/gtest.h>

namespace {

// One platform to run the test on. Despite its name, pszPortName holds the platform's short name
// and serves only as the suffix of the test's name.
struct AliasCase {
    int nPlatform;
    const char* pszPortName;
};

class ConfigAlias : public ::testing::TestWithParam<AliasCase> {
  protected:
    // The program uses names it does not declare itself, such as motor and wait1Msec, so the test
    // stops here if the include files are not found.
    void SetUp() override {
        ASSERT_TRUE(helper.UseInstalledSystemIncludes()) << "no Includes/ beside the test program";
        theSettings.PlatformType = GetParam().nPlatform;
    }
    CCompileHelper helper;
};

TEST_P(ConfigAlias, ConfiguredNamesStandForTheirPorts) {
    // Both names are used as array indexes without a declaration in the program, so a compile
    // without errors already shows that the configuration lines declared them.
    helper.AddFile("main.c", "#pragma config(Sensor, S2,     touch,          sensorTouch)\n"
                             "#pragma config(Motor,  motorB,          left,          tmotorNormal)\n"
                             "task main()\n"
                             "{\n"
                             "  motor[left] = 50;\n"
                             "  while (Sensor[touch] == 0)\n"
                             "    wait1Msec(10);\n"
                             "  motor[left] = 0;\n"
                             "}\n");
    const CompileResult result = helper.Compile("main.c");
    ASSERT_TRUE(result.bOpened);
    EXPECT_EQ(0, result.nErrors) << DescribeMessages(result.messages);
    EXPECT_EQ(0, result.nWarnings) << DescribeMessages(result.messages);
    // The cast gives null for a missing name and for a symbol of another kind; both are caught
    // before the pointers are used.
    auto* pLeft =
        dynamic_cast<CVariableSymbol*>(FindSymbolByName(TheCompilation().pGlobalSymbolTable, "left"));
    auto* pTouch =
        dynamic_cast<CVariableSymbol*>(FindSymbolByName(TheCompilation().pGlobalSymbolTable, "touch"));
    ASSERT_NE(nullptr, pLeft);
    ASSERT_NE(nullptr, pTouch);
    EXPECT_TRUE(pLeft->IsConstant());
    // Ports count from 0, so the second motor and the second sensor both have the value 1.
    EXPECT_EQ(1, pLeft->GetConstantValue());  // motorB
    EXPECT_EQ(1, pTouch->GetConstantValue()); // S2
}

// The suffixes must differ from each other and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Platforms, ConfigAlias,
                         ::testing::Values(AliasCase{PLATFORM_NXT, "NXT"}, AliasCase{PLATFORM_RCX, "RCX"}),
                         [](const auto& info) { return std::string(info.param.pszPortName); });

} // namespace
