// The assembly listing. It walks each code segment's instructions in order and lays every one
// out in fixed columns: "%4s: " address, 17 characters of bytes (two per four hex digits, up to
// ten bytes on a line, more bytes continue on lines of their own), the label column (six
// characters and the nesting indentation), the instruction text in 35 characters and the
// comment. The trick is keeping the columns when something overflows: a long byte run eats the
// blanks of the label column, a long label eats the indentation, and a label that cannot fit
// gets a line of its own. Runs of five or more no-ops are folded into one line.
#include "compiler/codegen/assembly_listing.h"

#include "compiler/codegen/codegen_state.h"
#include "compiler/codegen/instruction_kinds.h"
#include "compiler/codegen/listing_progress.h"
#include "compiler/codegen/memory_map_listing.h"
#include "compiler/codegen/statement_dispatch.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/compile_interfaces.h"
#include "compiler/frontend/program_node.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/ir/compile_options.h"
#include "compiler/ir/instruction.h"
#include "core/compile_message.h"
#include "core/format.h"
#include "core/info_output.h"

namespace {

// Labels arrive with their colon already appended, so a name of five characters is the longest
// that fits without borrowing from the indentation.
constexpr int kLabelWidth = 6;         // the target's listing name width
// Sixteen hex digits and one blank. A line is flushed only once it holds at least this many
// characters, so a fifth word still joins it and makes 20.
constexpr int kBytesWidth = 4 * 4 + 1; // four words a line
// Bounds the look-ahead that counts a run of labels. In a run of 6000 the first fold ends at the
// 5000th, which then starts a new run of 1001.
constexpr int kMaxNoOpRun = 5000;

// Null when nobody watches the listing. It is borrowed, not owned: nothing here deletes it.
IListingProgress* s_pProgress = nullptr;

// As wide as the column built for a short label, so lines without a label keep the instruction
// text in place.
std::string BlankLabelColumn() {
    return FormatText("%-*s %s", kLabelWidth, " ", g_strCurrentIndent.c_str());
}

std::string Hex16(uint32_t nValue) {
    std::string s;
    FormatHex16(s, nValue);
    return s;
}

// Adds the instruction's size to the progress; answers whether the user cancelled.
bool AdvanceProgress(const CInstruction& instruction) {
    // Sizes are collected until they reach a two-hundredth of the total, which keeps the number of
    // position updates small. A cancel is noticed only at such a step, and not at all without a
    // progress object.
    CodeGenState().listing.nProgressCounter += instruction.GetSize();
    if (CodeGenState().listing.nProgressCounter < CodeGenState().listing.nTotal / 200)
        return false;
    CodeGenState().listing.nRunningTotal += CodeGenState().listing.nProgressCounter;
    CodeGenState().listing.nProgressCounter = 0;
    if (!s_pProgress)
        return false;
    s_pProgress->SetPosition(CodeGenState().listing.nRunningTotal);
    return s_pProgress->IsCancelled();
}

bool BeginListing(const char* pszText) {
    // Clears what an earlier listing left behind, a pending label flag and the progress counts
    // included, so it must come before the total is set.
    CodeGenState().listing = CListingState{};
    if (TheCompilation().pProgramNode)
        CodeGenState().listing.nTotal = CodeGeneration().GetCodeSize(*TheCompilation().pProgramNode);
    if (s_pProgress) {
        s_pProgress->SetText(pszText);
        s_pProgress->SetRange(0, CodeGenState().listing.nTotal);
    }
    return TheCompilation().pProgramNode != nullptr;
}

// Subroutines and the program list the source lines up to their own position; tasks and the
// expanded procedures do not.
bool ListsOwnSourceLines(const CCodeSegment& segment) {
    // The program is recognised by identity, before its procedure symbol is looked at.
    if (&segment == TheCompilation().pProgramNode)
        return true;
    const CProcedureSymbol* pSymbol = segment.pProcedureSymbol;
    return pSymbol && pSymbol->nProcedureKind == procSubroutine;
}

void WriteCommentLine(CCommentInstruction& comment, CDocumentWithText* pDocument, int nMode, int nColour) {
    if (nMode != listFull)
        return;
    // A jump may refer to the comment, which prints no label itself. The flag hands the label on
    // to the next instruction that is listed, even if that one has no referrers.
    if (comment.GetReferrerCount() > 0)
        CodeGenState().listing.bShowNextLabel = true;
    // A comment that is being eliminated is not written as an instruction line; the source is
    // listed up to its position instead.
    if (CompileOptions().EliminateComments && !comment.MustKeep())
        ListSourceLinesUpTo(pDocument, comment.pos);
    else
        comment.WriteTaggedLine(pDocument, nColour, "//" + comment.GetText());
    if (const CCompileMessageList* pMessages = comment.GetMessages())
        pMessages->Write(pDocument, sevInfo, false);
}

} // namespace

// Returns the previous object so that a caller can put it back when its own listing is done.
IListingProgress* SetListingProgress(IListingProgress* pProgress) {
    IListingProgress* pPrevious = s_pProgress;
    s_pProgress = pProgress;
    return pPrevious;
}

IListingProgress* GetListingProgress() {
    return s_pProgress;
}

void EmitListingLine(CInstruction& instruction, CDocumentWithText* pDocument, const std::string& strAddress,
                     const std::string& strBytes, const std::string& strLabelColumn,
                     const std::string& strText, const std::string& strComment, int nColour) {
    std::string strJoined = FormatText("%-*s %s", kBytesWidth, strBytes.c_str(), strLabelColumn.c_str());
    // Five words make 20 characters, 3 over the width; nine bytes make 19 with the trailing blank,
    // 2 over. The same number of characters must vanish from the label column to keep the text
    // aligned.
    const size_t nExcess = strBytes.size() > size_t(kBytesWidth) ? strBytes.size() - kBytesWidth : 0;
    // Cuts only blanks. A label at the start of the column is left whole and the rest of the line
    // moves right; a wholly blank column gives npos, which passes the test.
    if (nExcess > 0 && strLabelColumn.find_first_not_of(' ') >= nExcess)
        strJoined.erase(20, nExcess); // the instruction column keeps its place
    instruction.WriteTaggedLine(pDocument, nColour,
                                FormatText("%4s: %s%-35s%s", strAddress.c_str(), strJoined.c_str(),
                                           strText.c_str(), strComment.c_str()));
}

void FormatListingLine(CInstruction& instruction, CDocumentWithText* pDocument, int nMode,
                       const std::string& strLabel, const std::string& strText, int nColour,
                       bool bShowBytes) {
    // The mode doubles as the lowest severity shown. The test is needed here as well because the
    // line for skipped no-ops comes straight to this function.
    if (nMode != listFull && instruction.GetHighestSeverity() < nMode)
        return;
    const std::string* pComment = instruction.GetComment();
    std::string strComment = pComment && !pComment->empty() ? " // " + *pComment : std::string();
    std::string strInstruction = strText;
    std::string strAddress = Hex16(instruction.GetAddress());

    std::string strLabelColumn;
    bool bLabelAlone = false;
    if (int(strLabel.size()) <= kLabelWidth) {
        strLabelColumn = FormatText("%-*s %s", kLabelWidth, strLabel.c_str(), g_strCurrentIndent.c_str());
    } else {
        // A label of 9 characters is 3 over. With 8 characters of indentation, 5 are kept, and 9 +
        // 1 + 5 gives the same 15 columns as 6 + 1 + 8.
        const size_t nExcess = strLabel.size() - kLabelWidth;
        if (g_strCurrentIndent.size() >= nExcess) {
            strLabelColumn =
                strLabel + " " + g_strCurrentIndent.substr(0, g_strCurrentIndent.size() - nExcess);
        } else {
            bLabelAlone = true;
            strLabelColumn = BlankLabelColumn();
        }
    }

    std::string strBytes;
    if (bShowBytes) {
        const int nSize = instruction.GetSize();
        for (int i = 0; i < nSize; i += 2) {
            // Tested before the next word is added, so an instruction of exactly ten bytes stays
            // on one line, while one of twelve puts its last word on a second.
            if (strBytes.size() >= size_t(kBytesWidth)) {
                if (bLabelAlone) {
                    // The label takes this line together with the first bytes; the instruction
                    // text and comment are kept for the next one.
                    EmitListingLine(instruction, pDocument, strAddress, strBytes, strLabel, "", "", nColour);
                } else {
                    EmitListingLine(instruction, pDocument, strAddress, strBytes, strLabelColumn,
                                    strInstruction, strComment, nColour);
                    strInstruction.clear();
                    strComment.clear();
                }
                // Continuation lines carry neither address nor label, and the label must not be
                // written a second time after the loop.
                strAddress.clear();
                strBytes.clear();
                bLabelAlone = false;
                strLabelColumn = BlankLabelColumn();
            }
            if (i + 1 < nSize)
                strBytes += FormatText("%02X%02X", instruction.GetByte(i), instruction.GetByte(i + 1));
            else
                strBytes += FormatText("%02X ", instruction.GetByte(i));
        }
    }
    // Reached when the bytes never filled a line. They go out beside the label, and are cleared so
    // that the text line below does not repeat them.
    if (bLabelAlone) {
        EmitListingLine(instruction, pDocument, strAddress, strBytes, strLabel, "", "", nColour);
        strBytes.clear();
        strLabelColumn = BlankLabelColumn();
    }
    EmitListingLine(instruction, pDocument, strAddress, strBytes, strLabelColumn, strInstruction, strComment,
                    nColour);
    if (const CCompileMessageList* pMessages = instruction.GetMessages())
        pMessages->Write(pDocument, nMode, false);
}

void WriteInstructionListingLine(CInstruction& instruction, CDocumentWithText* pDocument, int nMode,
                                 int nColour) {
    if (auto* pComment = instruction.As<CCommentInstruction>()) {
        WriteCommentLine(*pComment, pDocument, nMode, nColour);
        return;
    }
    // Returns without touching the pending label flag, so a label handed on by a comment still
    // reaches the next listed instruction.
    if (auto* pLabel = instruction.As<CLabelInstruction>();
        pLabel && pLabel->IsHiddenWhenUnreferenced() && pLabel->GetReferrerCount() == 0)
        return;
    if (nMode != listFull && instruction.GetHighestSeverity() < nMode)
        return;
    std::string strLabel;
    if (CodeGenState().listing.bShowNextLabel || instruction.GetReferrerCount() > 0) {
        std::string strName;
        instruction.GetLabelName(strName);
        strLabel = strName + ":";
        CodeGenState().listing.bShowNextLabel = true;
    }
    std::string strText;
    instruction.GetListingText(strText);
    FormatListingLine(instruction, pDocument, nMode, strLabel, strText, nColour, true);
    // Cleared only after the line is out, so one request labels one instruction.
    CodeGenState().listing.bShowNextLabel = false;
}

bool ListCodeSegment(CCodeSegment& segment, CDocumentWithText* pDocument, int nMode) {
    bool bCancelled = false;
    // Nested statements are listed before the segment's own code. A cancel in one of them is
    // remembered and keeps the instruction loop below from starting.
    for (CStatement* p = segment.pFirstChild; p; p = p->pNextStatement) {
        if (!CompileOptions().ViewIncludeFiles && IsSystemIncludeFile(p->pos.nFileIndex))
            continue;
        if (codegen::WriteListing(*p, pDocument, nMode))
            bCancelled = true;
    }
    if (ListsOwnSourceLines(segment))
        ListSourceLinesUpTo(pDocument, segment.pos);
    // The indentation is global, and the nested listings may have left theirs in it.
    ResetIndentation();

    bool bFirstCode = true;
    for (CInstruction* p = segment.code.instructions.GetFirst(); p && !bCancelled; p = p->GetNext()) {
        int nRun = 0;
        if (p->IsLabel()) {
            const int nSeverity = p->GetHighestSeverity();
            // Counts this label and those directly behind it with the same severity. A change of
            // severity ends the run, so a label with a message is not folded in among quiet ones.
            for (CInstruction* q = p;
                 q && q->IsLabel() && q->GetHighestSeverity() == nSeverity && nRun < kMaxNoOpRun;
                 q = q->GetNext())
                ++nRun;
        }
        // If the first instruction that has bytes is a return, the segment has no code of its own
        // and the listing stops before it. Labels and comments ahead of it have already been
        // written.
        if (bFirstCode && p->GetSize() > 0) {
            bFirstCode = false;
            if (p->GetKind() == ikReturnPlaceholder || p->GetKind() == ikReturn)
                break;
        }
        WriteInstructionListingLine(*p, pDocument, nMode, 34);
        if (AdvanceProgress(*p))
            bCancelled = true;
        if (nRun > 4) {
            FormatListingLine(*p, pDocument, nMode, "", "... Many NoOps skipped", 15, false);
            // Stops one short of the run's end, and the outer loop then steps to the last label
            // and lists it normally. In a run of 7 the first and seventh are written and five are
            // skipped; the skipped ones still count towards progress.
            for (int i = 0; i < nRun - 2 && p->GetNext(); ++i) {
                p = p->GetNext();
                if (AdvanceProgress(*p))
                    bCancelled = true;
            }
        }
    }
    return bCancelled;
}

bool CCodeSegment::WriteListing(CDocumentWithText* pDocument, int nMode) {
    return ListCodeSegment(*this, pDocument, nMode);
}

void DrawAssemblyListing(CDocumentWithText* pDocument) {
    if (!BeginListing("Drawing Assembly Listing"))
        return;
    ClearMemoryMapLineSuffix();
    ListCodeSegment(*TheCompilation().pProgramNode, pDocument, listFull);
}

// Neither clears the document nor resets the source listing positions; that is left to the caller.
void DrawAssemblyErrorListing(CDocumentWithText* pDocument) {
    if (!BeginListing("Drawing Assembly Error Listing"))
        return;
    ListCodeSegment(*TheCompilation().pProgramNode, pDocument, listErrors);
}

void WriteDisassemblyDocument(CDocumentWithText* pDocument) {
    if (!pDocument)
        return;
    ClearTextDocumentAndMessages(pDocument);
    // Must precede the drawing, which lists source lines from these positions onwards. The
    // remaining lines can be known only after it.
    TheCompilation().sourceFiles.ResetListingPositions();
    DrawAssemblyListing(pDocument);
    ListRemainingMainFileLines(pDocument);
}
