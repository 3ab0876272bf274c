// A source file far larger than any program (a sparse file of gigabytes, megabytes of NUL bytes)
// is refused before it is read, with the reason on the include line: read whole, it ran the
// compiler out of memory or held it for seconds for one error.
#include "core/text_document.h"
#include "tests/compiler/driver/program_runner.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using SourceSizeTest = ProgramRunnerFixture;

// A file of that many bytes; sparse (no block written) unless bWritten.
bool MakeFile(const std::string& strPath, int64_t nBytes, bool bWritten) {
    const int fd = ::open(strPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    bool bDone = ::ftruncate(fd, nBytes) == 0;
    if (bWritten) {
        const std::vector<char> zeros(1 << 20, '\0');
        for (int64_t n = 0; bDone && n < nBytes; n += int64_t(zeros.size()))
            bDone =
                ::write(fd, zeros.data(), size_t(std::min<int64_t>(nBytes - n, int64_t(zeros.size())))) > 0;
    }
    return ::close(fd) == 0 && bDone;
}

TEST_F(SourceSizeTest, AnIncludeAboveTheBoundIsRefusedBeforeItIsRead) {
    const int64_t nBound = CDocumentWithText::kMaxTextFileBytes;
    const struct {
        const char* pszName;
        int64_t nBytes;
        bool bWritten;
    } kFiles[] = {{"sparse3g.h", int64_t(3) << 30, false},
                  {"justover.h", nBound + 1, false},
                  {"nul50m.h", 50000000, true}};
    for (const auto& file : kFiles) {
        SCOPED_TRACE(file.pszName);
        const std::string strPath = helper.PathOf(file.pszName);
        ASSERT_TRUE(MakeFile(strPath, file.nBytes, file.bWritten));
        const std::string strText = "#include \"" + strPath + "\"\nshort r; task main() { r = 1; }\n";
        EXPECT_FALSE(CompileAndRun(strText, optNone));
        std::vector<std::string> texts;
        for (const MessageRow& row : Messages())
            texts.push_back(row.strText);
        EXPECT_NE(std::find(texts.begin(), texts.end(), "Couldn't open '#include' file '" + strPath + "'"),
                  texts.end())
            << DescribeMessages();
        EXPECT_NE(std::find(texts.begin(), texts.end(),
                            "Include file '" + strPath + "' is more than " + std::to_string(nBound) +
                                " bytes long and is not read"),
                  texts.end())
            << DescribeMessages();
        ::unlink(strPath.c_str());
    }
}

// The bound itself is still read; a byte more is refused, as the editor's open of a document
// refuses it too (one read serves both).
TEST_F(SourceSizeTest, AFileOfTheBoundIsReadAndOneByteMoreIsNot) {
    const int64_t nBound = CDocumentWithText::kMaxTextFileBytes;
    const std::string strPath = helper.PathOf("bound.h");
    ASSERT_TRUE(MakeFile(strPath, nBound, false));
    CDocumentTextFile atBound;
    EXPECT_TRUE(atBound.ReadTextFile(strPath));
    ASSERT_TRUE(MakeFile(strPath, nBound + 1, false));
    CDocumentTextFile above;
    errno = 0;
    EXPECT_FALSE(above.ReadTextFile(strPath));
    EXPECT_EQ(errno, EFBIG);
    EXPECT_EQ(above.GetLineCount(), 0);
    ::unlink(strPath.c_str());
}

} // namespace
