// Every input kept in tests/fuzz/regressions (inputs that once crashed or hung the compiler, in the
// fuzz target's format: fuzz_compile.h) compiled again as the fuzz target compiles it. NAME's
// NAME.expected lists messages the compile must give, one per line as veltra-probe writes them
// ("main.c:1: Error: ..."); an empty one means the program compiles without errors. A crash is the
// sanitizer's report, a hang the test's time-out.
#include "fuzz/fuzz_compile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// The kept inputs' folder of the source tree, from a source the build generates.
const char* FuzzRegressionsFolder();

namespace {

std::string ReadRegressionFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> SplitLines(const std::string& strText) {
    std::vector<std::string> lines;
    std::istringstream stream(strText);
    for (std::string strLine; std::getline(stream, strLine);)
        if (!strLine.empty())
            lines.push_back(strLine);
    return lines;
}

std::vector<std::string> KeptInputs() {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(FuzzRegressionsFolder()))
        if (entry.is_regular_file() && entry.path().extension() != ".expected")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class FuzzRegressionTest : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzRegressionTest, CompilesWithTheExpectedMessages) {
    const fs::path input = fs::path(FuzzRegressionsFolder()) / GetParam();
    const fs::path expectedPath = fs::path(input).concat(".expected");
    ASSERT_TRUE(fs::exists(expectedPath)) << "no " << expectedPath;
    const std::string strInput = ReadRegressionFile(input);
    const std::vector<std::string> expected = SplitLines(ReadRegressionFile(expectedPath));

    CFuzzCompiler compiler;
    const CompileResult result =
        compiler.Compile(reinterpret_cast<const uint8_t*>(strInput.data()), strInput.size());
    std::vector<std::string> shown;
    for (const MessageRow& row : result.messages)
        shown.push_back(FormatMessageRow(row));
    if (expected.empty()) {
        EXPECT_EQ(result.nErrors, 0) << DescribeMessages(result.messages);
    }
    for (const std::string& strLine : expected) {
        EXPECT_NE(std::find(shown.begin(), shown.end(), strLine), shown.end())
            << "missing: " << strLine << DescribeMessages(result.messages);
    }
}

INSTANTIATE_TEST_SUITE_P(KeptInputs, FuzzRegressionTest, ::testing::ValuesIn(KeptInputs()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string strName = info.param;
                             for (char& c : strName)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return strName;
                         });

} // namespace
