// The NXT program image of real programs: header, offset table, pool and code laid out as the
// brick reads them, the builder's refusals, and the executable file written beside the source
// when "CreateExecutableFileOnPC" is on.
#include "tests/compiler/codegen/codegen_fixture.h"
#include "compiler/codegen/codegen_state.h"
#include "compiler/codegen/instruction_kinds.h"
#include "compiler/codegen/nxt_program_image.h"
#include "compiler/codegen/segment_code.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "tests/compiler/driver/driver_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int Word(const std::vector<uint8_t>& image, int nBodyOffset) {
    const size_t i = size_t(200 + nBodyOffset);
    return i + 1 < image.size() ? image[i] | (image[i + 1] << 8) : -1;
}

class ProgramImageTest : public DriverFixture {
  protected:
    std::vector<uint8_t> ImageOf(const std::string& strProgram, int nPlatform = PLATFORM_NXT) {
        theSettings.PlatformType = nPlatform;
        EXPECT_TRUE(CompileText(strProgram, "p" + std::to_string(nProgram++) + ".c")) << strProgram;
        std::vector<uint8_t> image;
        std::string strError;
        EXPECT_TRUE(MakeNxtProgramImage(image, strError)) << strError;
        return image;
    }
    int nProgram = 0;
};

TEST_F(ProgramImageTest, HeaderTableAndPoolOfAFloatProgram) {
    const std::vector<uint8_t> image = ImageOf("float f;\ntask main()\n{\n  f = 1.5;\n}\n");
    ASSERT_GT(image.size(), 260u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data())), "VeltraNXT");
    for (int i = 9; i < 200; ++i) {
        if (i != 76 && i != 77) {
            EXPECT_EQ(image[size_t(i)], 0) << "header byte " << i;
        }
    }
    EXPECT_EQ(image[76], 0x1E);
    EXPECT_EQ(image[77], 0x03);

    const int T = GetPlatformDescriptor().nMaxTasks, S = 1, n = T + S;
    EXPECT_EQ(Word(image, 0), int(image.size()) - 200); // the body length
    EXPECT_EQ(Word(image, 2), n + 1);
    EXPECT_EQ(Word(image, 4 + 2 * n), int(image.size()) - 200);
    EXPECT_EQ(Word(image, 6 + 2 * n), 798);
    const int A = (12 + 2 * n + 3) / 4 * 4;
    const int P = Word(image, 8 + 2 * n);
    EXPECT_EQ(Word(image, 10 + 2 * n), (A - 4) / 2);
    EXPECT_EQ(P, 4);
    const std::vector<uint8_t> pool(image.begin() + 200 + A, image.begin() + 200 + A + P);
    EXPECT_EQ(pool, (std::vector<uint8_t>{0x00, 0x00, 0xC0, 0x3F}));
    // Task 0 starts right after the pool, the empty task slots and the one subroutine entry at
    // the end of the code.
    EXPECT_EQ(Word(image, 4), A + P);
    EXPECT_GT(Word(image, 6), A + P);
    for (int i = 1; i < n; ++i)
        EXPECT_EQ(Word(image, 4 + 2 * i), Word(image, 4 + 2 * n)) << "entry " << i;
    // The code is task main's bytes as its instructions hold them.
    ASSERT_NE(GetTaskSegment(0), nullptr);
    const std::vector<uint8_t> code = GetSegmentCodeBytes(*GetTaskSegment(0));
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + 200 + Word(image, 4), image.end()), code);
}

TEST_F(ProgramImageTest, OffsetTableFollowsTasksAndSubroutines) {
    const std::vector<uint8_t> image =
        ImageOf("int g;\nvoid one()\n{\n  g = 1;\n}\nvoid two()\n{\n  g = 2;\n}\n"
                "task helper()\n{\n  g = 3;\n}\n"
                "task main()\n{\n  one();\n  two();\n}\n");
    const int T = GetPlatformDescriptor().nMaxTasks;
    const int nEntries = Word(image, 2) - 1;
    ASSERT_GE(nEntries, T + 2);
    const int S = nEntries - T;
    const int L = Word(image, 0);
    std::vector<int> offsets;
    for (int i = 0; i <= nEntries; ++i)
        offsets.push_back(Word(image, 4 + 2 * i));
    EXPECT_EQ(offsets.back(), L);
    for (size_t i = 1; i < offsets.size(); ++i)
        EXPECT_LE(offsets[i - 1], offsets[i]) << "entry " << i; // code back to back in table order
    // Both tasks and both subroutines have code; task 0 starts at the first multiple of 4 after
    // the table when the pool is empty.
    EXPECT_EQ(Word(image, 8 + 2 * nEntries), 0);
    EXPECT_EQ(offsets[0], (12 + 2 * nEntries + 3) / 4 * 4);
    EXPECT_LT(offsets[0], offsets[1]);
    EXPECT_LT(offsets[1], offsets[2]);
    int nSubroutinesWithCode = 0;
    for (int j = 0; j < S; ++j)
        nSubroutinesWithCode += offsets[size_t(T + j)] < offsets[size_t(T + j + 1)] ? 1 : 0;
    EXPECT_EQ(nSubroutinesWithCode, 2);
}

TEST_F(ProgramImageTest, EmptyMainWithoutPrologHasTheSmallestImage) {
    const std::vector<uint8_t> image = ImageOf("#pragma noProlog\ntask main()\n{\n}\n");
    // 200 header bytes, 56 bytes of table and pool header (21 entries, padded to 4), then the
    // code of task main alone.
    const int nCode = Word(image, 6) - Word(image, 4);
    EXPECT_EQ(Word(image, 4), 56);
    EXPECT_EQ(int(image.size()), 256 + nCode);
    EXPECT_EQ(image.size(), 261u); // task main: the motor float setting and the return
}

TEST_F(ProgramImageTest, TetrixImagesAreLittleEndianToo) {
    const std::vector<uint8_t> image = ImageOf("float f;\ntask main()\n{\n  f = 1.5;\n}\n", PLATFORM_TETRIX);
    EXPECT_EQ(Word(image, 0), int(image.size()) - 200);
    EXPECT_EQ(Word(image, 6 + 2 * (Word(image, 2) - 1)), 798);
}

class ProgramImageLimitsTest : public CodegenFixture {
  protected:
    void TearDown() override {
        CNxtImageBuilder::SetCapacityLimitForTests(0);
        std::fill(std::begin(CodeGenState().pTaskSegments), std::end(CodeGenState().pTaskSegments), nullptr);
        CodegenFixture::TearDown();
    }
    // Task 0's code: n instructions of 30 bytes.
    void FillTask(int n) {
        theSettings.PlatformType = PLATFORM_NXT;
        for (int i = 0; i < n; ++i)
            Filler(30);
        CodeGenState().pTaskSegments[0] = pSegment;
    }
};

TEST_F(ProgramImageLimitsTest, BodyBeyondSixteenBitsIsRefused) {
    FillTask(2200); // 66,000 bytes of code
    CNxtImageBuilder builder;
    EXPECT_FALSE(builder.Build());
    EXPECT_NE(builder.GetErrorText().find("too large"), std::string::npos) << builder.GetErrorText();
    EXPECT_EQ(builder.GetBuffer(), nullptr);
    EXPECT_EQ(builder.GetLength(), 0);
    builder.FinishHeader(); // no buffer: nothing written anywhere
}

TEST_F(ProgramImageLimitsTest, BufferThatCannotBeHadIsRefused) {
    FillTask(100); // 3,000 bytes: the buffer must grow past its first 2,000
    CNxtImageBuilder::SetCapacityLimitForTests(2000);
    CNxtImageBuilder builder;
    EXPECT_FALSE(builder.Build());
    EXPECT_NE(builder.GetErrorText().find("Not enough memory"), std::string::npos) << builder.GetErrorText();
    EXPECT_EQ(builder.GetBuffer(), nullptr);

    CNxtImageBuilder::SetCapacityLimitForTests(0);
    CNxtImageBuilder second;
    ASSERT_TRUE(second.Build());
    EXPECT_EQ(second.GetLength(), 200 + 56 + 3000);
}

// The executable file beside the source, by platform and setting.
TEST_F(ProgramImageTest, ExecutableFileOnPcFollowsTheSetting) {
    const struct {
        int nPlatform;
        bool bSetting;
        bool bWritten;
    } kRows[] = {
        {PLATFORM_NXT, true, true},
        {PLATFORM_TETRIX, true, true},
        {PLATFORM_NXT, false, false},
        {PLATFORM_RCX, true, false},
    };
    int n = 0;
    for (const auto& row : kRows) {
        theSettings.PlatformType = row.nPlatform;
        theSettings.CreateExecutableFileOnPC = row.bSetting;
        const std::string strName = "My Robot Program_" + std::to_string(n++) + ".c";
        ASSERT_TRUE(CompileText("task main()\n{\n}\n", strName));
        const std::string strPath = GetExecutableFilePathOnPC(helper.PathOf(strName));
        // Blanks go first, then the underscore, to fit 15 characters.
        EXPECT_EQ(strPath.substr(strPath.rfind('/') + 1), "MyRobotProgram" + std::to_string(n - 1) + ".rxe");
        std::ifstream file(strPath, std::ios::binary);
        EXPECT_EQ(bool(file), row.bWritten) << row.nPlatform << " " << row.bSetting;
        if (file && row.bWritten) {
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                             std::istreambuf_iterator<char>());
            std::vector<uint8_t> image;
            std::string strError;
            ASSERT_TRUE(MakeNxtProgramImage(image, strError));
            EXPECT_EQ(bytes, image);
        }
        std::remove(strPath.c_str());
    }
}

TEST_F(ProgramImageTest, ExecutableFileThatCannotBeWrittenIsAWarning) {
    theSettings.PlatformType = PLATFORM_NXT;
    theSettings.CreateExecutableFileOnPC = true;
    // A folder in the file's place: the rename cannot replace it.
    const std::string strBlocked = GetExecutableFilePathOnPC(helper.PathOf("blocked.c"));
    helper.AddFile("blocked.rxe/keep", "");
    EXPECT_TRUE(CompileText("task main()\n{\n}\n", "blocked.c"));
    bool bWarned = false;
    for (const MessageRow& row : helper.Messages())
        bWarned = bWarned ||
                  (row.nSeverity == sevWarning && row.strText.find("Cannot write the executable file") == 0);
    EXPECT_TRUE(bWarned) << DescribeMessages(helper.Messages());
    EXPECT_EQ(strBlocked.substr(strBlocked.rfind('/') + 1), "blocked.rxe");
}

} // namespace
