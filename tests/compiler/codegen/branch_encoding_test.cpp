// Test-and-branch opcodes and bytes, and the relaxation that settles near and far branches.
#include "compiler/codegen/instruction_kinds.h"
#include "compiler/codegen/segment_code.h"
#include "core/opcodes.h"
#include "tests/compiler/codegen/codegen_fixture.h"

#include <vector>

namespace {

class BranchEncodingTest : public CodegenFixture {};

TEST_F(BranchEncodingTest, TestOpcodesFollowTheDataTypes) {
    struct Row {
        COperand a;
        int nRelation;
        COperand b;
        int nOpcode;
        const char* pszMixed; // null: no message
    } rows[] = {
        {Var(45, 8, dtByte), relLessEqual, Var(45, 10, dtByte), 0x34, nullptr},
        {Var(45, 8, dtByte), relLessEqual, Var(52, 11, dtByte, false), 0x37, nullptr},
        {Var(43, 3, dtLong), relEqual, Imm(3), 0x3D, nullptr}, // the constant moves first
        {Var(43, 3, dtShort), relLessEqual, Var(43, 4, dtLong), 0x3D, "long/short"},
        {Var(43, 3, dtShort), relLessEqual, Var(43, 4, dtShort), 0x3E, nullptr},
        {Var(43, 3, dtFloat), relLessEqual, Var(43, 4, dtFloat), 0x3F, nullptr},
        {Var(43, 3, dtString), relLessEqual, Var(43, 4, dtString), 0x9B, nullptr},
        {Var(43, 3, dtLong), relLessEqual, Var(43, 4, dtShort), 0x3E, "short/long"},
        {Var(58, 3, dtShort), relLessEqual, Var(45, 4, dtByte), 0x3E, "byte/short"},
        {Imm(7), relLessEqual, Var(52, 4, dtByte, false), 0x37, nullptr},
        {Var(43, 3, dtString), relLessEqual, Var(43, 4, dtFloat), 0x3E, "float/string"},
    };
    for (Row& row : rows) {
        TearDown();
        SetUp();
        auto* p = new CTestAndBranchInstruction(row.a, row.nRelation, row.b, nullptr, g_posNone);
        EXPECT_EQ(p->GetOpcode(), row.nOpcode) << row.nRelation;
        EXPECT_EQ(p->GetSize(), 10);
        if (row.pszMixed) {
            EXPECT_TRUE(
                HasMessage(std::string("Mixed mode (") + row.pszMixed + ") comparison in conditional branch"))
                << DescribeMessages();
        } else {
            EXPECT_TRUE(Messages().empty()) << DescribeMessages();
        }
    }
}

TEST_F(BranchEncodingTest, TestAndBranchBytesAndText) {
    CLabelInstruction* pTop = NewLabel("top");
    Filler(6);
    auto* p = new CTestAndBranchInstruction(Var(43, 5, dtShort), relEqual, Imm(5), pTop, g_posNone);
    CLabelInstruction* pAfter = NewLabel("after");
    (void)pAfter;
    AssignInstructionAddresses(*pSegment, false);
    // The constant went first; the displacement counts back from the target field.
    EXPECT_EQ(Bytes(*p), (std::vector<int>{0x3E, 3, 2, 5, 0, 43, 5, 0, 0xF2, 0xFF}));
    std::string strText;
    p->GetListingText(strText);
    EXPECT_EQ(strText, "TestAndBranchIntFar(5 == G05, L0000)");
    // An undefined operand compares as the long 0xFFFF.
    auto* pBad = new CTestAndBranchInstruction(COperand(), relLessEqual, Imm(1), pTop, g_posNone);
    EXPECT_EQ(pBad->GetFirst().GetValue(), 0xFFFF);
    EXPECT_EQ(pBad->GetFirst().GetComment(), "Undefined/BAD)");
    // The near twin is never the final opcode.
    p->SetTestOpcode(opcTestAndBranchIntNear);
    EXPECT_EQ(p->GetOpcode(), opcTestAndBranchIntFar);
}

TEST_F(BranchEncodingTest, BackwardAndForwardBranchesRelax) {
    // A short backward jump of -3, counted from the target field one byte into the branch.
    CLabelInstruction* pBack = NewLabel("back");
    Filler(2);
    CBranchInstruction* pShort = NewBranch(g_posNone, pBack);
    // A loop body of 200 bytes: the jump back takes the far form with bit 7 of byte 1.
    CLabelInstruction* pLoop = NewLabel("loop");
    Filler(100);
    Filler(100);
    CBranchInstruction* pFar = NewBranch(g_posNone, pLoop);
    RelaxBranches(*pSegment);
    EXPECT_EQ(Bytes(*pShort), (std::vector<int>{0x27, 0x83}));
    EXPECT_EQ(pFar->GetOpcode(), opcBranchFar);
    EXPECT_TRUE(pFar->GetByte(1) & 0x80);
    const int nMagnitude = (pFar->GetByte(1) & 0x7F) + 128 * pFar->GetByte(2);
    EXPECT_EQ(pFar->GetAddress() + 1 - nMagnitude, pLoop->GetAddress());
    EXPECT_TRUE(Messages().empty()) << DescribeMessages();
}

TEST_F(BranchEncodingTest, AChainOfGrowingBranchesSettles) {
    // Each forward branch jumps over the next one and 124 bytes: when one grows, the one before
    // it no longer fits the near form either.
    std::vector<CBranchInstruction*> branches;
    std::vector<CLabelInstruction*> labels;
    for (int i = 0; i < 6; ++i) {
        labels.push_back(new CLabelInstruction(g_posNone, "", false));
        SetInsertionPoint(pSegment->code.instructions.GetLast());
    }
    SetInsertionPoint(nullptr);
    for (int i = 0; i < 6; ++i) {
        branches.push_back(NewBranch(g_posNone, labels[static_cast<size_t>(i)]));
        Filler(i == 5 ? 130 : 124);
    }
    // The labels go to the end, in order.
    for (CLabelInstruction* pLabel : labels) {
        pSegment->code.instructions.Unlink(pLabel);
        pSegment->code.instructions.Insert(pSegment->code.instructions.GetLast(), pLabel);
    }
    RelaxBranches(*pSegment);
    for (CBranchInstruction* p : branches) {
        const int nMagnitude =
            (p->GetByte(1) & 0x7F) + (p->GetOpcode() == opcBranchFar ? 128 * p->GetByte(2) : 0);
        EXPECT_EQ(p->GetAddress() + 1 + nMagnitude, p->GetTarget()->GetAddress());
    }
    EXPECT_EQ(branches.back()->GetOpcode(), opcBranchFar);
    EXPECT_FALSE(HasMessage("Internal: branch sizes did not settle in code segment 'BadName'"))
        << DescribeMessages();
}

// An instruction that changes its size at every encoding never lets the addresses settle.
class CRestlessInstruction : public COpcodeInstruction {
  public:
    CRestlessInstruction() : COpcodeInstruction(g_posNone) {}
    int GetKind() const override { return ikGeneric; }
    int GetSize() const override { return nSize; }
    void GetListingText(std::string& strText) const override { strText = "restless"; }
    void Reencode() override { nSize = 3 - nSize; }

  private:
    int nSize = 1;
};

TEST_F(BranchEncodingTest, ASegmentThatNeverSettlesIsReported) {
    CLabelInstruction* pTarget = NewLabel("t");
    new CRestlessInstruction;
    NewBranch(g_posNone, pTarget);
    RelaxBranches(*pSegment); // ends, with the Severe message instead of a hang
    EXPECT_TRUE(HasMessage("Internal: branch sizes did not settle in code segment 'BadName'"))
        << DescribeMessages();
}

TEST_F(BranchEncodingTest, AMovedAddressIsReported) {
    Filler(2);
    CInstruction* pSecond = Filler(3);
    AssignInstructionAddresses(*pSegment, true);
    pSecond->SetAddress(7);
    AssignInstructionAddresses(*pSegment, true);
    EXPECT_TRUE(HasMessage("Invalid address update. From '0x0007' to '0x0002'")) << DescribeMessages();
}

TEST_F(BranchEncodingTest, SwitchesResizeWithTheRelaxation) {
    CLabelInstruction* pDefault = NewLabel("default");
    std::vector<CSwitchInstruction::Case> cases;
    for (int i = 0; i < 3; ++i) {
        cases.push_back({i + 1, NewLabel("case"), -1});
    }
    SetInsertionPoint(nullptr);
    auto* pSwitch = new CSwitchInstruction(g_posNone, Var(43, 1, dtShort), cases, pDefault);
    Filler(300); // the targets lie beyond one-byte offsets
    RelaxBranches(*pSegment);
    EXPECT_EQ(pSwitch->GetOpcode(), opcSwitchDenseWord);
    EXPECT_EQ(pSwitch->GetSize(), 2 * 3 + 9);
    EXPECT_EQ(pSwitch->GetByte(7) * 256 + pSwitch->GetByte(8), cases[0].pTarget->GetAddress() - 7);
    EXPECT_TRUE(Messages().empty()) << DescribeMessages();
}

// Branch relaxation against its rule, round by round: every round gives each instruction the
// sum of the sizes before it and encodes every instruction again, until a whole round changes no
// size. Lists of fillers, labels, branches, test-and-branches and a switch, with jumps both ways
// across near and far distances, settle on the same addresses and bytes either way.
TEST_F(BranchEncodingTest, RelaxationGivesWhatRepeatedFullRoundsGive) {
    struct Placed {
        int nAddress;
        std::vector<int> bytes;
    };
    auto build = [this](uint32_t nSeed) {
        auto next = [&nSeed](uint32_t n) {
            nSeed = nSeed * 1103515245u + 12345u;
            return (nSeed >> 16) % n;
        };
        std::vector<CLabelInstruction*> labels;
        for (int i = 0; i < 12; ++i) {
            labels.push_back(new CLabelInstruction(g_posNone, "", false));
        }
        std::vector<CSwitchInstruction::Case> cases;
        for (int i = 0; i < 3; ++i) {
            cases.push_back({i + 1, labels[size_t(next(12))], -1});
        }
        for (int i = 0; i < 80; ++i) {
            switch (next(6)) {
            case 0:
                NewBranch(g_posNone, labels[size_t(next(12))]);
                break;
            case 1:
                new CTestAndBranchInstruction(Var(43, 3, dtShort), relLessEqual, Imm(int32_t(next(9))),
                                              labels[size_t(next(12))], g_posNone);
                break;
            case 2:
                if (i == 40) {
                    new CSwitchInstruction(g_posNone, Var(43, 1, dtShort), cases, labels[0]);
                    break;
                }
                [[fallthrough]];
            default:
                Filler(1 + int(next(next(4) == 0 ? 90 : 6)));
            }
        }
        // The labels go among the code in a shuffled order, so that jumps go both ways.
        std::vector<CInstruction*> code;
        for (CInstruction* p = pSegment->code.instructions.GetFirst(); p; p = p->GetNext()) {
            if (p->GetKind() != ikLabel) {
                code.push_back(p);
            }
        }
        for (CLabelInstruction* pLabel : labels) {
            pSegment->code.instructions.Unlink(pLabel);
            pSegment->code.instructions.Insert(code[size_t(next(uint32_t(code.size())))], pLabel);
        }
    };
    auto placed = [this] {
        std::vector<Placed> v;
        for (CInstruction* p = pSegment->code.instructions.GetFirst(); p; p = p->GetNext()) {
            v.push_back({p->GetAddress(), Bytes(*p)});
        }
        return v;
    };
    for (uint32_t nSeed : {1u, 7u, 42u, 99u, 2024u, 31337u}) {
        TearDown();
        SetUp();
        build(nSeed);
        RelaxBranches(*pSegment);
        const std::vector<Placed> relaxed = placed();
        TearDown();
        SetUp();
        build(nSeed);
        for (CInstruction* p = pSegment->code.instructions.GetFirst(); p; p = p->GetNext()) {
            p->ToShortestForm();
            p->ChooseInitialForm();
        }
        for (int nRound = 0; nRound < 50 && AssignInstructionAddresses(*pSegment, false); ++nRound) {
        }
        AssignInstructionAddresses(*pSegment, true);
        const std::vector<Placed> expected = placed();
        ASSERT_EQ(relaxed.size(), expected.size()) << nSeed;
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(relaxed[i].nAddress, expected[i].nAddress) << nSeed << " at " << i;
            EXPECT_EQ(relaxed[i].bytes, expected[i].bytes) << nSeed << " at " << i;
        }
        EXPECT_FALSE(HasMessage("Internal: branch sizes did not settle in code segment 'BadName'"))
            << DescribeMessages();
    }
}

} // namespace
