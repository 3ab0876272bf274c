// Every entry of the installed Function Library compiles, as a user fills it in, on each controller
// its record names: its arguments become parameters of an inline procedure, an empty index
// becomes [0], and an entry that is no statement is the value of an assignment. Its help's
// example line compiles there too, and every name the system include offers the library has its
// record on exactly the controllers where the name exists.
#include "compiler/frontend/source_file_list.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/frontend/symbols.h"
#include "core/platform_model.h"
#include "editor/tool_windows/rtttl_converter.h"
#include "support/compile_helper.h"
#include "template_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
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

// The example line of a help text: what follows "Example: ", up to the next line break escape.
std::string ExampleOfHelp(const std::string& strHelp) {
    const std::string kExample = "Example: ";
    const size_t nFrom = strHelp.find(kExample);
    if (nFrom == std::string::npos)
        return std::string();
    const size_t nStart = nFrom + kExample.size();
    return Trim(strHelp.substr(nStart, strHelp.find("\\n", nStart) - nStart));
}

// The example in a program of its own, with the task "blink" that the task examples start.
std::string ProgramOfExample(const std::string& strExample) {
    const std::string strTask = strExample.find("blink") != std::string::npos ? "task blink()\n{\n}\n" : "";
    return strTask + "task main()\n{\n  " + strExample + "\n}\n";
}

// What the compiler's symbols offer the library: the text and subcategory of every system name.
class COfferRecorder : public IFunctionLibrarySink {
  public:
    bool AddSymbol(CSymbol* pSymbol, int nSubcategory, const std::string& strText) override {
        if (IsSystemIncludeFile(pSymbol->posDeclared.nFileIndex))
            offers[strText] = nSubcategory;
        return true;
    }
    void UnlinkSymbol(CSymbol*) override {}
    std::map<std::string, int> offers;
};

class ShippedTemplates : public TemplateFixture {
  protected:
    void SetUp() override {
        TemplateFixture::SetUp();
        std::error_code error;
        const std::filesystem::path installed =
            std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
        std::ifstream in(installed / "Includes" / "BuiltInVariables.txt", std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        ReadCodeTemplatesFrom(bytes.str());
    }
};

TEST_F(ShippedTemplates, EveryFunctionLibraryEntryCompilesOnItsControllers) {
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
            const std::string strExample = ExampleOfHelp(record.strHelp);
            if (record.nLevel == 3)
                continue;
            EXPECT_NE("", strExample) << record.strText << ": a help text without its example";
            CCompileHelper example;
            ASSERT_TRUE(example.UseInstalledSystemIncludes());
            theSettings.PlatformType = nPlatform;
            example.AddFile("example.c", ProgramOfExample(strExample));
            const CompileResult exampleResult = example.Compile("example.c");
            EXPECT_EQ(0, exampleResult.nErrors + exampleResult.nWarnings)
                << record.strText << ": example \"" << strExample << "\" on platform " << nPlatform
                << DescribeMessages(exampleResult.messages);
        }
    }
    EXPECT_GT(nCompiles, GetTemplateRecordCount());
}

// Each platform's system names, as a compile offers them to the Function Library, against the
// records: every offered name has a record for that platform, in a subcategory it may go under,
// and every record of a platform (but the compiler's own, Internal, names) is offered there.
TEST_F(ShippedTemplates, EverySystemNameHasItsRecordOnItsControllers) {
    COfferRecorder recorder;
    for (int nPlatform : {PLATFORM_RCX, PLATFORM_NXT, PLATFORM_TETRIX}) {
        SCOPED_TRACE("platform " + std::to_string(nPlatform));
        CCompileHelper helper;
        ASSERT_TRUE(helper.UseInstalledSystemIncludes());
        theSettings.PlatformType = nPlatform;
        helper.AddFile("main.c", "task main()\n{\n}\n");
        const CompileResult result = helper.Compile("main.c");
        ASSERT_EQ(0, result.nErrors) << DescribeMessages(result.messages);
        recorder.offers.clear();
        IFunctionLibrarySink* pOld = SetFunctionLibrarySink(&recorder);
        TheCompilation().pGlobalSymbolTable->AddToFunctionLibrary(false);
        SetFunctionLibrarySink(pOld);
        EXPECT_GT(recorder.offers.size(), 60u);
        const uint32_t nBit = PlatformFeatureBit(nPlatform);
        for (const auto& [strText, nSubcategory] : recorder.offers) {
            TemplateRecord* pRecord = nullptr;
            EXPECT_TRUE(FindTemplateRecord(strText, pRecord) && (pRecord->nPlatformMask & nBit) != 0)
                << strText << ": a system name without its record";
            if (pRecord) {
                EXPECT_TRUE(pRecord->nSubcategory == nSubcategory || pRecord->nSubcategory >= 3)
                    << strText << " under subcategory " << pRecord->nSubcategory;
            }
        }
        for (int i = 0; i < GetTemplateRecordCount(); ++i) {
            const TemplateRecord& record = *GetTemplateRecord(i);
            if (record.nLevel == 3 || (record.nPlatformMask & nBit) == 0)
                continue;
            std::string strKey = record.strText;
            if (!strKey.empty() && strKey.back() == ';')
                strKey.pop_back();
            EXPECT_TRUE(recorder.offers.count(strKey) + recorder.offers.count(strKey + ";") > 0)
                << record.strText << ": a record for a name the platform does not have";
        }
    }
}

} // namespace

namespace {

// Every tune of the installed ring-tone file converts and the function it becomes compiles on
// every controller, called from task main.
TEST_F(ShippedTemplates, EveryShippedRingToneConvertsAndCompiles) {
    std::error_code error;
    const std::filesystem::path installed =
        std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    std::ifstream in(installed / "Sample Programs" / "Ring Tone Definitions.txt", std::ios::binary);
    ASSERT_TRUE(in.good());
    int nTunes = 0;
    for (std::string strLine; std::getline(in, strLine);) {
        if (Trim(strLine).empty())
            continue;
        ++nTunes;
        CRtttlConverter converter; // each conversion starts from the first defaults
        converter.inputText = strLine;
        ASSERT_TRUE(converter.ConvertRtttl()) << strLine << "\n" << converter.errorText;
        EXPECT_GE(converter.noteCount, 7) << strLine;
        std::string strProgram = converter.outputText;
        for (char& c : strProgram)
            if (c == '\r')
                c = '\n';
        strProgram += "task main()\n{\n  " + converter.songName + "();\n}\n";
        for (int nPlatform : {PLATFORM_RCX, PLATFORM_NXT, PLATFORM_TETRIX}) {
            CCompileHelper helper;
            ASSERT_TRUE(helper.UseInstalledSystemIncludes());
            theSettings.PlatformType = nPlatform;
            helper.AddFile("tune.c", strProgram);
            const CompileResult result = helper.Compile("tune.c");
            EXPECT_EQ(0, result.nErrors + result.nWarnings)
                << converter.songName << " on platform " << nPlatform << "\n"
                << strProgram << DescribeMessages(result.messages);
        }
    }
    EXPECT_GE(nTunes, 12);
}

} // namespace
