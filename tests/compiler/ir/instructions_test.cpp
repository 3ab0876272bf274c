// Instructions in a code segment's list: referrers, insertion, removal, and each kind's size,
// bytes and listing text.
#include "compiler/codegen/codegen_state.h"
#include "compiler/codegen/instruction_kinds.h"
#include "compiler/codegen/operand_text.h"
#include "compiler/codegen/segment_code.h"
#include "compiler/ir/instruction_list.h"
#include "core/opcodes.h"
#include "tests/compiler/codegen/codegen_fixture.h"

#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

// Builds instructions in a code segment's linked list and checks their links, sizes, bytes and
// listing texts. Factories and constructors put a new instruction at the insertion point of the
// current scope's list. A branch or switch knows its targets and a target knows its referrers, so
// redirecting, removing or deleting has to update both ends. Encodings depend on distance, which
// is why those tests set addresses by hand and choose the size before they read the bytes. The
// current scope is shared state, and tests that point it at another segment set it back.
class InstructionTest : public CodegenFixture {};

TEST_F(InstructionTest, ReferrersStayInAddressOrder) {
    CLabelInstruction* pLabel = NewLabel("target");
    // Made without a target so that the addresses can be set first: a referrer is sorted in by the
    // address it has when it is linked.
    CBranchInstruction* pLate = NewBranch(at, nullptr);
    CBranchInstruction* pEarly = NewBranch(at, nullptr);
    CBranchInstruction* pMiddle = NewBranch(at, nullptr);
    pLate->SetAddress(30);
    pEarly->SetAddress(10);
    pMiddle->SetAddress(20);

    pLate->SetTarget(pLabel);
    EXPECT_EQ(pLabel->GetReferrerCount(), 1);
    EXPECT_EQ(pLabel->GetReferrer(5), pLate); // a single referrer answers every index
    pEarly->SetTarget(pLabel);
    pMiddle->SetTarget(pLabel);
    ASSERT_EQ(pLabel->GetReferrerCount(), 3);
    EXPECT_EQ(pLabel->GetReferrer(0), pEarly);
    EXPECT_EQ(pLabel->GetReferrer(1), pMiddle);
    EXPECT_EQ(pLabel->GetReferrer(2), pLate);

    // Takes the count from three back to one, so the way from many referrers to a single one is
    // covered too.
    pMiddle->ClearTarget();
    pEarly->ClearTarget();
    EXPECT_EQ(pLabel->GetReferrerCount(), 1);
    EXPECT_EQ(pLabel->GetReferrer(0), pLate);

    // Redirecting three branches leaves the old label with none and the new with all three.
    pEarly->SetTarget(pLabel);
    pMiddle->SetTarget(pLabel);
    CLabelInstruction* pOther = NewLabel("other");
    pLabel->RedirectReferrersTo(pOther);
    EXPECT_EQ(pLabel->GetReferrerCount(), 0);
    EXPECT_EQ(pOther->GetReferrerCount(), 3);
    for (CBranchInstruction* p : {pEarly, pMiddle, pLate}) {
        EXPECT_EQ(p->GetTarget(), pOther);
    }
    // Deleting the target leaves no branch pointing at it.
    delete pOther;
    // The deleted label has to clear the target of its referrers, or these branches would hold a
    // dangling pointer.
    for (CBranchInstruction* p : {pEarly, pMiddle, pLate}) {
        EXPECT_EQ(p->GetTarget(), nullptr);
    }
    // Labels and comments are never recorded as referrers.
    pLabel->AddReferrer(NewLabel("x"));
    EXPECT_EQ(pLabel->GetReferrerCount(), 0);
}

TEST_F(InstructionTest, FactoriesOfPassTwoMakeNothingInPassOne) {
    TheCompilation().nCompilePass = passAssignAddresses;
    COperand index(srcGlobalWord, 3, dtShort, "");
    // These factories return null in this pass and leave the list alone, so code that runs in both
    // passes must check the result before using it.
    EXPECT_EQ(NewLabel("l"), nullptr);
    EXPECT_EQ(NewBranch(at, nullptr), nullptr);
    EXPECT_EQ(NewReturnBranch(at, nullptr), nullptr);
    EXPECT_EQ(NewCallSub(at, 1, "f"), nullptr);
    EXPECT_EQ(NewBoundsCheck(at, index, 10), nullptr);
    EXPECT_EQ(NewReleaseTemp(at, index), nullptr);
    EXPECT_EQ(List().GetCount(), 0);
    // Comments and return points are made in every pass.
    EXPECT_NE(NewComment(at, "c", false, false), nullptr);
    EXPECT_NE(NewReturnPoint(at, false), nullptr);
    EXPECT_EQ(List().GetCount(), 2);
}

// Long comment texts are kept once and shared among the instructions that carry them: whatever
// the others do (another text set, the same text again, deleted), each instruction keeps its own
// text. Four hundred texts against the shared table's slots make texts meet in a slot too.
TEST_F(InstructionTest, CommentsKeepTheirTextsWhateverTheOthersDo) {
    std::vector<std::string> texts;
    for (int i = 0; i < 400; ++i)
        texts.push_back(i % 5 == 0 ? "short " + std::to_string(i) // kept in place
                                   : "Block 'Compound Block " + std::to_string(i) + "' start");
    std::vector<std::pair<CInstruction*, std::string>> live;
    // Overwritten on each turn, so a comment that kept a view of this buffer instead of its own
    // text would change and fail the check below.
    std::string strBuffer; // reused, as the block labels' names are
    unsigned nStep = 1;
    for (int nRound = 0; nRound < 6; ++nRound) {
        for (size_t i = 0; i < texts.size(); ++i) {
            // A fixed seed and unsigned arithmetic, which wraps without undefined behaviour, give
            // the same sequence on each run. The low bits of such a generator repeat quickly, so
            // they are shifted out before the remainder is taken.
            nStep = nStep * 1103515245u + 12345u;
            const std::string& strText = texts[(nStep >> 8) % texts.size()];
            strBuffer = strText;
            // Three ways to hand over a text take turns: a view at construction, a string that is
            // copied, and a temporary that may be moved from.
            if (i % 3 == 0) {
                live.emplace_back(NewLabel(std::string_view(strBuffer)), strText);
            } else {
                CInstruction* p = NewLabel("first");
                if (i % 3 == 1)
                    p->SetComment(strBuffer);
                else
                    p->SetComment(std::string(strBuffer));
                live.emplace_back(p, strText);
            }
        }
        // Even rounds start at entry 0 and odd ones at entry 1. An index is used because erasing
        // from the vector invalidates iterators.
        for (size_t i = nRound % 2; i < live.size(); i += 3) {
            nStep = nStep * 1103515245u + 12345u;
            if (nStep & 0x100) {
                delete live[i].first;
                live.erase(live.begin() + std::ptrdiff_t(i));
            } else {
                // Bit 8 has just decided between deleting and replacing, so the shift by 9 leaves
                // it out of the choice of text.
                live[i].second = texts[(nStep >> 9) % texts.size()];
                live[i].first->SetComment(live[i].second);
            }
        }
        // All surviving instructions are compared after each round, so damage to a shared text
        // shows in the round that caused it.
        for (const auto& [pInstruction, strExpected] : live) {
            ASSERT_NE(pInstruction->GetComment(), nullptr) << strExpected;
            ASSERT_EQ(*pInstruction->GetComment(), strExpected) << "round " << nRound;
        }
    }
    // An empty text takes the comment away, a shared one as much as one of its own.
    live.front().first->SetComment(std::string());
    // No comment is a null pointer, not an empty string, so callers must test the pointer before
    // reading through it.
    EXPECT_EQ(live.front().first->GetComment(), nullptr);
}

// A statement's comment names the line the statement had when the comment was made, whatever
// position the comment is handed later.
TEST_F(InstructionTest, StatementCommentsNameTheStatementsLine) {
    const struct {
        int nFile;
        int nLine;
        const char* pszText;
    } rows[] = {
        {0, 0, "Statement Code for line 1"},
        {0, 41999, "Statement Code for line 42000"},
        {3, 6, "Statement Code for line 3.7"},
        {-1, -1, "Statement Code for line -1.0"},
    };
    for (const auto& row : rows) {
        CSyntaxObject statement;
        statement.pos = CSourcePosition(row.nFile, row.nLine);
        CCommentInstruction* p = NewStatementComment(statement, true);
        EXPECT_EQ(p->pos, statement.pos);
        EXPECT_TRUE(p->IsUserLine() && p->IsStatementStart());
        // Moves the comment, not the statement. The text must still name the old line, so it
        // cannot be worked out from the comment's current position.
        p->pos = CSourcePosition(0, 7);
        EXPECT_EQ(p->GetText(), row.pszText) << row.nFile << "." << row.nLine;
        EXPECT_EQ(p->GetText(), row.pszText) << "read again";
    }
}

TEST_F(InstructionTest, InsertionFollowsTheInsertionPoint) {
    CLabelInstruction* pFirst = NewLabel("a");
    CLabelInstruction* pSecond = NewLabel("b");
    EXPECT_EQ(List().GetFirst(), pFirst);
    EXPECT_EQ(List().GetLast(), pSecond);
    EXPECT_TRUE(pSegment->code.bChanged);

    // A null insertion point puts the next instruction at the front.
    SetInsertionPoint(nullptr);
    CLabelInstruction* pFront = NewLabel("front");
    EXPECT_EQ(List().GetFirst(), pFront);
    EXPECT_EQ(pFront->GetNext(), pFirst);
    // The insertion point moves on to the new instruction, so further ones would follow it instead
    // of piling up in reverse at the front.
    EXPECT_EQ(List().GetInsertionPoint(), pFront);

    // Unlinking the block end label moves the field to the following instruction, then to none.
    pSegment->pEndLabel = pFirst;
    // The segment keeps plain pointers to its end and return labels. Unlinking has to move them
    // on, or they would point at an instruction that is deleted next.
    List().Unlink(pFirst);
    EXPECT_EQ(pSegment->pEndLabel, pSecond);
    // Unlinking only takes the instruction out of the list; whoever unlinks it must delete it.
    delete pFirst;
    pSegment->code.pReturnLabel = pSecond;
    pSegment->pEndLabel = pSecond;
    // This one is last, so there is no following instruction to take over and both fields become
    // null.
    List().Unlink(pSecond);
    EXPECT_EQ(pSegment->pEndLabel, nullptr);
    EXPECT_EQ(pSegment->code.pReturnLabel, nullptr);
    delete pSecond;
    EXPECT_EQ(List().GetCount(), 1);

    // An instruction of another list is reported, and still becomes the insertion point.
    CCodeSegment other;
    // New instructions go to the current scope's list, so switching the scope is what makes the
    // label foreign.
    TheCompilation().pCurrentScope = &other;
    CLabelInstruction* pForeign = NewLabel("foreign");
    TheCompilation().pCurrentScope = pSegment;
    SetInsertionPoint(pForeign);
    EXPECT_EQ(List().GetInsertionPoint(), pForeign);
    EXPECT_EQ(pForeign->GetHighestSeverity(), sevError);
    // The foreign label belongs to a local segment, so the fixture's list must let go of it before
    // that segment goes out of scope.
    List().SetInsertionPoint(nullptr);
}

TEST_F(InstructionTest, RemoveRetargetsAndHandsOverMessages) {
    CLabelInstruction* pLabel = NewLabel("doomed");
    CReturnInstruction* pReturn = NewReturnPoint(at, false);
    CBranchInstruction* pA = NewBranch(at, pLabel);
    CBranchInstruction* pB = NewBranch(at, pLabel);
    pLabel->AddMessage(sevWarning, "kept");
    pLabel->Remove(true);
    // The return directly follows the label, so it inherits both branches and the warning. Jumps
    // to the removed label therefore still reach the same code.
    EXPECT_EQ(pA->GetTarget(), pReturn);
    EXPECT_EQ(pB->GetTarget(), pReturn);
    EXPECT_EQ(pReturn->GetReferrerCount(), 2);
    ASSERT_NE(pReturn->GetMessages(), nullptr);
    EXPECT_EQ(pReturn->GetMessages()->GetHead()->strText, "kept");
    EXPECT_EQ(List().GetFirst(), pReturn);

    // The last instruction gives its messages to its predecessor; its bytes count as removed.
    pB->AddMessage(sevError, "last");
    // Nothing follows this branch, so its error goes back to the branch before it. It is a near
    // branch of two bytes, which is the whole removed count, as the label had none. The return
    // also loses it as a referrer.
    pB->Remove(false);
    EXPECT_EQ(pA->GetHighestSeverity(), sevError);
    EXPECT_EQ(pSegment->code.nBytesRemoved, 2);
    EXPECT_EQ(pReturn->GetReferrerCount(), 1);
}

TEST_F(InstructionTest, TooManyBytesIsSevereAndStoresNothing) {
    CGenericOpcodeInstruction* p = new CGenericOpcodeInstruction(at, "x");
    // Index 34 is the highest accepted, which makes 35 bytes with the opcode at index 0.
    p->SetInstructionByte(34, 7);
    EXPECT_EQ(p->GetByte(34), 7);
    p->SetInstructionByte(35, 9);
    // The refused byte is dropped and reads back as 0, so the message is the only sign of the
    // loss.
    EXPECT_EQ(p->GetByte(35), 0);
    EXPECT_EQ(p->GetHighestSeverity(), sevSevere);
    EXPECT_TRUE(HasMessage("Too many bytes in instruction")) << DescribeMessages();
}

TEST_F(InstructionTest, LabelsSharingAnAddressAreNumbered) {
    CLabelInstruction* pA = NewLabel("a");
    // A comment in between must not break the run of labels that are numbered together.
    NewComment(at, "between", false, false);
    CLabelInstruction* pB = NewLabel("b");
    CLabelInstruction* pC = NewLabel("c");
    for (CInstruction* p :
         {static_cast<CInstruction*>(pA), static_cast<CInstruction*>(pB), static_cast<CInstruction*>(pC)}) {
        p->SetAddress(0x12);
    }
    std::string a, b, c;
    pA->GetLabelName(a);
    pB->GetLabelName(b);
    pC->GetLabelName(c);
    // The address is printed as four hex digits. The first label there has no suffix and the later
    // ones count from 1, which keeps the names distinct.
    EXPECT_EQ(a, "L0012");
    EXPECT_EQ(b, "L0012.1");
    EXPECT_EQ(c, "L0012.2");
}

// Kind, size, bytes and listing text of each kind whose layout is its own.
TEST_F(InstructionTest, KindsSizeAndList) {
    const COperand global(srcGlobalWord, 5, dtShort, "");
    const COperand indirect(srcIndirectWord, 6, dtShort, "");
    const COperand named(srcGlobalWord, 7, dtShort, "count");

    auto* pGeneric = new CGenericOpcodeInstruction(at, "defineMUXes");
    SetBytes(*pGeneric, 0x67, {24, 1, 2});
    // The count includes the opcode: one byte for it and three for the operands.
    pGeneric->SetByteCount(4);
    // The operand count, not the number of texts set, decides what is listed, so the third text
    // stays out.
    pGeneric->SetOperandCount(2);
    pGeneric->SetOperandText(0, "a");
    pGeneric->SetOperandText(1, "b");
    pGeneric->SetOperandText(2, "ignored");
    CGenericOpcodeInstruction* pCall = NewCallSub(at, 3, "f");
    // The destination comes first, then the opcode and the two sources. With the indirect word as
    // first source the listing puts a star before it.
    auto* pThree = new CThreeOperandInstruction(named, opcSubtract3, indirect, global, at);
    auto* pAdd = new CThreeOperandInstruction(named, opcAdd3, global, global, at);
    CReleaseTempInstruction* pRelease = NewReleaseTemp(at, named);

    // An empty byte list stands for an instruction that emits nothing. The placeholder return is
    // such a case: it lists like a real return but takes no space.
    struct Row {
        CInstruction* p;
        int nKind;
        std::vector<int> bytes;
        std::string strText;
    } rows[] = {
        {NewLabel("l"), ikLabel, {}, "Noop()"},
        {NewComment(at, "c", true, true), ikComment, {}, "Noop()"},
        {pRelease, ikReleaseTemp, {}, "Noop() -- Release Temp count"},
        {NewReturnPoint(at, false), ikReturn, {0xF6}, "Return()"},
        {NewReturnPoint(at, true), ikReturnPlaceholder, {}, "Return()"},
        {pGeneric, ikGeneric, {0x67, 24, 1, 2}, "defineMUXes(a, b)"},
        {pCall, ikGeneric, {0x17, 3}, "callSub(f)"},
        {pThree,
         ikArith,
         {0xA9, 43, 7, 0, 44, 6, 0, 43, 5, 0},
         "count = *" + FormatOperandText(indirect) + " - (" + FormatOperandText(global) + ")"},
        {pAdd,
         ikArith,
         {0xA8, 43, 7, 0, 43, 5, 0, 43, 5, 0},
         "count = " + FormatOperandText(global) + " + " + FormatOperandText(global)},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.p->GetKind(), row.nKind) << row.strText;
        // An operand here is a source byte followed by its index, low byte first: global word 7
        // gives 43, 7, 0. Three operands and the opcode make ten bytes.
        EXPECT_EQ(Bytes(*row.p), row.bytes) << row.strText;
        EXPECT_EQ(Text(*row.p), row.strText);
    }
    EXPECT_FALSE(pCall->GetHighestSeverity());
    // These checks pick rows by position, so the label and the comment must stay the first two.
    EXPECT_TRUE(rows[0].p->IsLabel() && !rows[0].p->EmitsCode());
    EXPECT_TRUE(rows[1].p->IsComment() && !rows[1].p->IsCodeBearing());
}

TEST_F(InstructionTest, IntrinsicLengthIsChecked) {
    auto* p = new CGenericOpcodeInstruction(at, "wait10Msec");
    SetBytes(*p, 0x43, {1, 2});
    // Opcode and two operand bytes make 3, one less than the length known for this opcode.
    p->SetByteCount(3);
    p->CheckIntrinsicOpcodeLength();
    EXPECT_TRUE(HasMessage("Intrinsic opcode length (3) differs from what compiler expected (4)"))
        << DescribeMessages();
    auto* pVariable = new CGenericOpcodeInstruction(at, "SystemFunction");
    pVariable->SetOpcode(0x67);
    pVariable->SetByteCount(9);
    // Nine bytes pass without a message, as this opcode is not held to one length.
    pVariable->CheckIntrinsicOpcodeLength();
    EXPECT_EQ(pVariable->GetHighestSeverity(), 0);
}

TEST_F(InstructionTest, GenericInstructionsThatStopTheFlow) {
    auto* pStopAll = new CGenericOpcodeInstruction(at, "StopAllTasks");
    pStopAll->SetOpcode(0x50);
    auto* pStopOther = new CGenericOpcodeInstruction(at, "StopTask");
    SetBytes(*pStopOther, 0x81, {4});
    // Whether control can reach the next instruction depends on the operand too: stopping a task
    // ends the flow here only if it is the running one.
    EXPECT_FALSE(pStopAll->FallsThrough());
    EXPECT_TRUE(pStopOther->FallsThrough()); // not a task of number 4
}

TEST_F(InstructionTest, BoundsCheckEncodings) {
    struct Row {
        int32_t nIndex;
        int32_t nSize;
        std::vector<int> bytes;
        int32_t nLimit;
    } rows[] = {
        {10, 256, {0x2A, 43, 10, 255}, 255},
        {10, 257, {0x7E, 43, 10, 0, 0, 1}, 256},
        {300, 20, {0x7E, 43, 0x2C, 1, 19, 0}, 19},
    };
    for (const Row& row : rows) {
        CBoundsCheckInstruction* p =
            NewBoundsCheck(at, COperand(srcGlobalWord, row.nIndex, dtShort, ""), row.nSize);
        EXPECT_EQ(p->GetKind(), ikBoundsCheck);
        EXPECT_EQ(Bytes(*p), row.bytes) << row.nSize;
        EXPECT_EQ(p->GetLimit(), row.nLimit);
        EXPECT_EQ(Text(*p).rfind("BoundsCheck(", 0), 0u);
    }
}

// Near and far branches, sign and magnitude from the one-byte target field.
TEST_F(InstructionTest, BranchEncodings) {
    // The distance counts from the byte after the opcode. From 0x100 to 0x180 it is 0x180 - 0x101
    // = 127, the most a near branch holds. Backwards, 0xFE - 0x101 = -3 gives 0x83: the top bit is
    // the sign and the rest the magnitude. At 128 the far form takes over, with the low seven bits
    // and the sign in the first byte and 128 >> 7 = 1 in the second.
    struct Row {
        int nFrom;
        int nTo;
        std::vector<int> bytes;
        const char* pszText;
    } rows[] = {
        {0x100, 0x100 + 1 + 127, {0x27, 0x7F}, "BranchNear(L0180)"},
        {0x100, 0x100 + 1 + 128, {0x72, 0x00, 0x01}, "BranchFar(L0181)"},
        {0x100, 0x100 + 1 - 3, {0x27, 0x83}, "BranchNear(L00FE)"},
        {0x100, 0x100 + 1 - 128, {0x72, 0x80, 0x01}, "BranchFar(L0081)"},
        {0x100, 0x102, {0x27, 0x01}, "BranchNear(L0102)"},
    };
    for (const Row& row : rows) {
        CLabelInstruction* pLabel = NewLabel("t");
        CBranchInstruction* p = NewBranch(at, pLabel);
        EXPECT_EQ(Bytes(*p), (std::vector<int>{0x27, 0xFF})); // until the distance is known
        // Both ends need their addresses before the size is chosen, since the distance decides
        // between near and far.
        pLabel->SetAddress(static_cast<uint16_t>(row.nTo));
        p->SetAddress(static_cast<uint16_t>(row.nFrom));
        EXPECT_EQ(p->ChooseSize(), ikBranch);
        EXPECT_EQ(Bytes(*p), row.bytes) << row.nTo;
        EXPECT_EQ(Text(*p), row.pszText);
        // Goes back to the near opcode even where the far one was needed, so the size has to be
        // chosen again before the bytes are used.
        p->ToShortestForm();
        EXPECT_EQ(p->GetOpcode(), opcBranchNear);
    }
    CBranchInstruction* pReturn = NewReturnBranch(at, nullptr);
    // A return branch starts in the far form, with FF in both target bytes until a distance is
    // known.
    EXPECT_EQ(Bytes(*pReturn), (std::vector<int>{0x72, 0xFF, 0xFF}));
    EXPECT_EQ(pReturn->GetBranchClass(), bcReturn);
    EXPECT_FALSE(pReturn->FallsThrough());
}

TEST_F(InstructionTest, EventBranchEncodings) {
    CLabelInstruction* pHandler = NewLabel("handler");
    auto* p = new CEventBranchInstruction(at, COperand(srcGlobalWord, 0x0102, dtShort, "events"));
    p->SetTarget(pHandler);
    // It shares its kind with the test and branch instructions, so the kind alone does not tell
    // the two classes apart.
    EXPECT_EQ(p->GetKind(), ikTestAndBranch);
    p->SetAddress(0x10);
    // The target field comes after the opcode and three operand bytes, so the distance counts from
    // address + 4 and comes to exactly 20.
    pHandler->SetAddress(0x10 + 4 + 20);
    p->ChooseSize();
    EXPECT_EQ(Bytes(*p), (std::vector<int>{0xB4, 43, 0x02, 0x01, 20}));
    EXPECT_EQ(Text(*p), "StartEventMonitorShort(events, L0028)");
    pHandler->SetAddress(0x10 + 4 + 300);
    p->ChooseSize();
    // 300 does not fit in seven bits: 300 & 0x7F = 44 goes first and 300 >> 7 = 2 second, as 2 *
    // 128 + 44 = 300.
    EXPECT_EQ(Bytes(*p), (std::vector<int>{0xB5, 43, 0x02, 0x01, 300 & 0x7F, 300 >> 7}));
    EXPECT_EQ(Text(*p), "StartEventMonitorLong(events, L0140)");
}

// The class tags answer as the language's own casts do, for every object against every class.
template <class T> void ExpectClassAnswersAsCast(CInstruction* p, const std::string& strObject) {
    // The const overload of As is checked separately, because it is a function of its own.
    const CInstruction* pConst = p;
    EXPECT_EQ(p->Is<T>(), dynamic_cast<T*>(p) != nullptr) << strObject << " as " << typeid(T).name();
    // Comparing the pointers also covers the mismatch, where both sides must be null.
    EXPECT_EQ(p->As<T>(), dynamic_cast<T*>(p)) << strObject << " as " << typeid(T).name();
    EXPECT_EQ(pConst->As<T>(), dynamic_cast<const T*>(pConst)) << strObject << " as " << typeid(T).name();
}

// The fold over the comma operator runs one check per listed class, from left to right.
template <class... Classes> void ExpectClassesAnswerAsCasts(CInstruction* p, const std::string& strObject) {
    (ExpectClassAnswersAsCast<Classes>(p, strObject), ...);
}

TEST_F(InstructionTest, ClassTagsAnswerAsCasts) {
    const COperand global(srcGlobalWord, 5, dtShort, "");
    const COperand text(srcGlobalWord, 8, dtString, "");
    CLabelInstruction* pDefault = NewLabel("default");
    // Each object is checked against the whole class list below, and bases such as the branch base
    // must answer for their derived classes too. A new instruction class is covered only once it
    // is added to both lists.
    const std::pair<CInstruction*, const char*> objects[] = {
        {pDefault, "label"},
        {NewReleaseTemp(at, global), "release marker"},
        {NewComment(at, "c", false, false), "comment"},
        {new CUserLabelInstruction(at, "user"), "user label"},
        {NewReturnPoint(at, false), "return"},
        {new CGenericOpcodeInstruction(at, "x"), "generic"},
        {new CCallInstruction(at, 0x17, "f"), "call"},
        {new CArithInstruction(at, gopAssign, global, COperand(srcImmediate, 1, dtShort, ""), ""),
         "arithmetic"},
        {new CStringInstruction(at, gopAssign, text, text, ""), "string"},
        {new CThreeOperandInstruction(global, opcAdd3, global, global, at), "three operands"},
        {NewBoundsCheck(at, global, 4), "bounds check"},
        {NewBranch(at, pDefault), "branch"},
        {new CTestAndBranchInstruction(global, relEqual, global, pDefault, at), "test and branch"},
        {new CEventBranchInstruction(at, global), "event branch"},
        {new CSwitchInstruction(at, global, {{1, pDefault}}, pDefault), "switch"},
    };
    for (const auto& [p, strObject] : objects) {
        ASSERT_NE(p, nullptr) << strObject;
        ExpectClassesAnswerAsCasts<CInstruction, COpcodeInstruction, CLabelInstruction,
                                   CReleaseTempInstruction, CCommentInstruction, CUserLabelInstruction,
                                   CReturnInstruction, CGenericOpcodeInstruction, CCallInstruction,
                                   CArithInstruction, CStringInstruction, CThreeOperandInstruction,
                                   CBoundsCheckInstruction, CBranchBaseInstruction, CBranchInstruction,
                                   CTestAndBranchInstruction, CEventBranchInstruction, CSwitchInstruction>(
            p, strObject);
    }
}

TEST_F(InstructionTest, SwitchForms) {
    const COperand value(srcGlobalWord, 9, dtShort, "v");
    // The form follows from the values. 1 to 3 are consecutive and take one offset byte each: 7 +
    // 3 + 1 for the default = 11. 1000 needs two value bytes, so a case takes 4 with its offset.
    // -5, 0 and 100 fit one byte, so a case takes 3. The 7 added in both is the opcode, the count,
    // three operand bytes and a two-byte default offset.
    struct Row {
        std::vector<int32_t> values;
        int nOpcode;
        int nSize;
    } rows[] = {
        {{1, 2, 3}, opcSwitchDenseByte, 11},
        {{1, 1000}, opcSwitchWordCases, 4 * 2 + 7},
        {{-5, 0, 100}, opcSwitchByteCases, 3 * 3 + 7},
    };
    for (const Row& row : rows) {
        std::vector<CSwitchInstruction::Case> cases;
        std::vector<CLabelInstruction*> labels;
        CLabelInstruction* pDefault = NewLabel("default");
        for (int32_t n : row.values) {
            labels.push_back(NewLabel("case"));
            cases.push_back({n, labels.back(), -1});
        }
        // Puts the switch in front of its labels, so the list order matches the addresses given
        // below.
        SetInsertionPoint(nullptr);
        auto* p = new CSwitchInstruction(at, value, cases, pDefault);
        EXPECT_EQ(p->GetKind(), ikSwitch);
        // The constructor registers the switch with its targets; nothing here calls AddReferrer.
        EXPECT_EQ(pDefault->GetReferrerCount(), 1);
        // Targets after the switch, a few bytes apart.
        p->SetAddress(0);
        for (size_t i = 0; i < labels.size(); ++i) {
            labels[i]->SetAddress(static_cast<uint16_t>(40 + 4 * i));
        }
        pDefault->SetAddress(60);
        // The form is picked before the size, and both need the addresses set above, as offsets
        // are measured to them.
        p->ChooseInitialForm();
        p->ChooseSize();
        EXPECT_EQ(p->GetOpcode(), row.nOpcode) << row.values.size();
        EXPECT_EQ(p->GetSize(), row.nSize);
        EXPECT_EQ(Text(*p), "switch(v)");
        if (row.nOpcode == opcSwitchDenseByte) {
            // R = 3, minimum 1 high byte first, offsets from each field, then the default.
            EXPECT_EQ(Bytes(*p),
                      (std::vector<int>{0x9E, 3, 43, 9, 0, 0, 1, 40 - 7, 44 - 8, 48 - 9, 60 - 10}));
        }
        if (row.nOpcode == opcSwitchWordCases) {
            // All the values come first and the offsets after them: bytes 5 to 8 hold 1 and 1000,
            // and the first offset is at 9, measured from that position.
            EXPECT_EQ(p->GetByte(5), 0); // 1 high byte first
            EXPECT_EQ(p->GetByte(6), 1);
            EXPECT_EQ(p->GetByte(7), 1000 >> 8);
            EXPECT_EQ(p->GetByte(8), 1000 & 0xFF);
            EXPECT_EQ(p->GetByte(9) * 256 + p->GetByte(10), 40 - 9);
        }
        // Retargeting the default first; deleting the switch leaves its targets unreferred.
        CLabelInstruction* pNew = NewLabel("new");
        pDefault->RedirectReferrersTo(pNew);
        EXPECT_EQ(p->GetDefaultTarget(), pNew);
        labels[0]->RedirectReferrersTo(pNew);
        EXPECT_EQ(p->GetCases()[0].pTarget, pNew);
        // One switch counts twice here, once for its default and once for its first case.
        EXPECT_EQ(pNew->GetReferrerCount(), 2);
        EXPECT_TRUE(p->MarkTargetReferenced());
        EXPECT_TRUE(pNew->IsReferenced());
        delete p;
        // Deleting the switch must take it off the lists of all its targets, or a label would keep
        // a pointer to freed memory.
        EXPECT_EQ(pNew->GetReferrerCount(), 0);
        EXPECT_EQ(labels.back()->GetReferrerCount(), 0);
        // Empties the list so that the next row starts without this row's labels.
        List().DeleteAll();
    }
}

TEST_F(InstructionTest, ListLookups) {
    auto* pA = new CGenericOpcodeInstruction(CSourcePosition(0, 3), "a");
    pA->SetByteCount(2);
    SetBytes(*pA, 0x10, {0x11});
    NewLabel("between");
    auto* pB = new CGenericOpcodeInstruction(CSourcePosition(0, 8), "b");
    pB->SetByteCount(1);
    pB->SetOpcode(0x20);
    pB->SetAddress(2);
    // Two bytes for the first instruction and one for the second; the label between them adds
    // none.
    EXPECT_EQ(List().GetTotalSize(), 3);
    EXPECT_EQ(List().GetByteAt(1), 0x11);
    EXPECT_EQ(List().GetByteAt(2), 0x20);
    // Past the end the list answers 0, whereas the constant pool answers 0xFF.
    EXPECT_EQ(List().GetByteAt(3), 0);
    EXPECT_EQ(List().FindByPosition(0, 8), pB);
    EXPECT_EQ(List().FindByAddress(2), pB);
    EXPECT_EQ(List().FindByAddress(1), pB->GetPrevious()); // the label before it
    EXPECT_EQ(List().FindNearestAtOrAfter(CSourcePosition(0, 4)), pB);
    EXPECT_EQ(List().FindNearestAtOrAfter(CSourcePosition(0, 9)), nullptr);
    EXPECT_EQ(List().FindBySerial(pB->nSerial), pB);
    EXPECT_EQ(pSegment->FindInstructionFor(pA->nSerial), pA);
    EXPECT_EQ(List().GetHighestSeverity(), 2);
    EXPECT_TRUE(ReleaseSegmentCode(*pSegment));
    EXPECT_EQ(List().GetCount(), 0);
    // The return value tells whether there was code to release, so a second call is harmless and
    // answers false.
    EXPECT_FALSE(ReleaseSegmentCode(*pSegment));
}

TEST_F(InstructionTest, RegisteredTasksLeaveGapsEmpty) {
    StartSymbolState();
    TheCompilation().pCurrentScope = pSegment;
    auto* pTask0 = new CTaskCodeSegment(at, "main");
    auto* pTask2 = new CTaskCodeSegment(at, "other");
    // Indices 0 and 2 are set by hand to leave a gap at 1. Lookup goes by this index, not by the
    // order in which the tasks were added.
    pTask0->pProcedureSymbol->nProcedureIndex = 0;
    pTask2->pProcedureSymbol->nProcedureIndex = 2;
    pSegment->AddChild(pTask0);
    pSegment->AddChild(pTask2);
    // Registration starts from the parent segment, so the tasks must already be its children.
    RegisterCodeSegments(*pSegment);
    EXPECT_EQ(GetTaskSegment(0), pTask0);
    EXPECT_EQ(GetTaskSegment(1), nullptr);
    EXPECT_EQ(GetTaskSegment(2), pTask2);
    // An index with no task, even one far above the highest registered, gives null, so callers
    // need no range check of their own.
    EXPECT_EQ(GetTaskSegment(161), nullptr);
    // Tasks and subroutines are looked up apart: task 0 does not answer as subroutine 0.
    EXPECT_EQ(GetSubroutineSegment(0), nullptr);
    TheCompilation().pCurrentScope = pSegment;
}

} // namespace
