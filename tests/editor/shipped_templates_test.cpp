// Every entry of the installed Function Library compiles, as a user fills it in, on each controller
// its record names: its arguments become parameters of an inline procedure, an empty index
// becomes [0], and an entry that is no statement is the value of an assignment.
#include "core/platform_model.h"
#include "support/compile_helper.h"
#include "template_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string Trim(const std::string& s) {
    const size_t nFrom = s.find_first_not_of(" \t");
    return nFrom == std::string::npos ? "" : s.substr(nFrom, s.find_last_not_of(" \t") + 1 - nFrom);
}

// The program that uses the template text.
std::string ProgramOfTemplate(std::string strText) {
    std::string strParameters, strArguments;
    const size_t nOpen = strText.find('('), nClose = strText.rfind(')');
    if (nOpen != std::string::npos && nClose != std::string::npos && nClose > nOpen + 1) {
        std::stringstream arguments(strText.substr(nOpen + 1, nClose - nOpen - 1));
        int n = 0;
        for (std::string strArgument; std::getline(arguments, strArgument, ',');) {
            const std::string strSeparator = n++ ? ", " : "";
            strParameters += strSeparator + "const int " + Trim(strArgument);
            strArguments += strSeparator + std::to_string(n);
        }
    }
    for (size_t at = strText.find("[]"); at != std::string::npos; at = strText.find("[]"))
        strText.replace(at, 2, "[0]");
    const std::string strStatement = Trim(strText).back() == ';' ? strText : "nResult = " + strText + ";";
    return "int nResult;\n"
           "inline void useTemplate(" +
           strParameters + ")\n{\n  " + strStatement + "\n}\ntask main()\n{\n  useTemplate(" + strArguments +
           ");\n}\n";
}

using ShippedTemplates = TemplateFixture;

TEST_F(ShippedTemplates, EveryFunctionLibraryEntryCompilesOnItsControllers) {
    std::error_code error;
    const std::filesystem::path installed =
        std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    std::ifstream in(installed / "Includes" / "BuiltInVariables.txt", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    ReadCodeTemplatesFrom(bytes.str());
    ASSERT_GT(GetTemplateRecordCount(), 0);
    int nCompiles = 0;
    for (int i = 0; i < GetTemplateRecordCount(); ++i) {
        const TemplateRecord& record = *GetTemplateRecord(i);
        for (int nPlatform : {PLATFORM_RCX, PLATFORM_NXT, PLATFORM_TETRIX}) {
            if (!(record.nPlatformMask & (1u << nPlatform)))
                continue;
            CCompileHelper helper;
            ASSERT_TRUE(helper.UseInstalledSystemIncludes());
            theSettings.PlatformType = nPlatform;
            const std::string strProgram = ProgramOfTemplate(record.strText);
            helper.AddFile("main.c", strProgram);
            const CompileResult result = helper.Compile("main.c");
            EXPECT_EQ(0, result.nErrors + result.nWarnings)
                << record.strText << " on platform " << nPlatform << "\n"
                << strProgram << DescribeMessages(result.messages);
            ++nCompiles;
        }
    }
    EXPECT_GT(nCompiles, GetTemplateRecordCount());
}

} // namespace
