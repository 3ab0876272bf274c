// The memory map. It walks the syntax tree: blocks write their line and go one level deeper for
// their children, declarations write their variables, procedures their return value and
// parameters. Every line is cut of trailing blanks and padded to 80 columns before the suffix,
// so the suffix column lines up.
#include "compiler/codegen/memory_map_listing.h"

#include "compiler/codegen/codegen_state.h"
#include "compiler/codegen/memory_allocation.h"
#include "compiler/codegen/segment_generation.h"
#include "compiler/codegen/temporaries.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/program_node.h"
#include "compiler/frontend/statements.h"
#include "compiler/frontend/symbols.h"
#include "compiler/ir/operand.h"
#include "core/format.h"
#include "core/info_output.h"

namespace {

// Only blanks and tabs at the end go. With "ab \t" the last other character is at index 1, so
// erase(2) leaves "ab"; an empty or all-blank string gives npos and is erased from 0, which
// empties it.
std::string TrimRight(std::string s) {
    const size_t n = s.find_last_not_of(" \t");
    s.erase(n == std::string::npos ? 0 : n + 1);
    return s;
}

// The padding sets a minimum width and doesn't cut, so a text longer than 80 characters pushes the
// suffix to the right.
void WriteMapLine(CDocumentWithText* pDocument, const std::string& strText) {
    const std::string strLine = FormatText("%-80s%s", TrimRight(strText).c_str(),
                                           TrimRight(CodeGenState().strMemoryMapLineSuffix).c_str());
    AppendTextLines(pDocument, 0, 27, strLine); // the line break is the document's
}

// The enclosing segment's name, blank-padded and cut to exactly 12 characters.
std::string SegmentColumn(const std::string& strName) {
    std::string s = strName;
    s.resize(12, ' ');
    return s;
}

// A null block, or a block without an enclosing segment, is listed under "main".
std::string SegmentNameOf(CBlockStatement* pBlock) {
    if (!pBlock)
        return "main";
    CCodeSegment* pSegment = pBlock->GetEnclosingCodeSegment();
    return pSegment ? pSegment->GetSegmentName() : "main";
}

// Names the alignment classes of memory_allocation.h. Class 0 (no alignment) has no case of its
// own and prints "Bad" like an unknown value.
const char* AlignmentName(int nClass) {
    switch (nClass) {
    case 1:
        return "Byte";
    case 2:
        return "Word";
    case 3:
        return "Long";
    default:
        return "Bad";
    }
}

// The block bases must already be recorded by ComputeProgramMemorySize when this runs. A size of
// zero drops its part of the line: nTempBase 6 and nTempHighWaterMark 10 give ", vars = 6 bytes,
// vars+temps = 10 bytes", while two zeros leave just the base and the alignment.
void WriteBlockLine(CBlockStatement& block, CDocumentWithText* pDocument) {
    const std::string strVars = block.nTempBase > 0 ? FormatText(", vars = %d bytes", block.nTempBase) : "";
    const std::string strTemps =
        block.nTempHighWaterMark > 0 ? FormatText(", vars+temps = %d bytes", block.nTempHighWaterMark) : "";
    WriteMapLine(pDocument,
                 FormatText("%s %2d %s%s base = %d bytes%s%s%s ::Align:%s",
                            SegmentColumn(SegmentNameOf(&block)).c_str(), 0, g_strCurrentIndent.c_str(),
                            block.GetKindName().c_str(), GetBlockMemoryBase(block), strVars.c_str(),
                            strTemps.c_str(), "", AlignmentName(block.nBlockAlignment)));
}

void WriteChildrenMemoryMaps(CBlockStatement& block, CDocumentWithText* pDocument) {
    for (CStatement* p = block.pFirstChild; p; p = p->pNextStatement)
        WriteChildMemoryMap(p, pDocument);
}

bool IsListedNumericOrBool(int nBaseType) {
    return nBaseType == btNumeric || nBaseType == btBool;
}

} // namespace

void ClearMemoryMapLineSuffix() {
    CodeGenState().strMemoryMapLineSuffix.clear();
}

void WriteVariableMemoryLine(CVariableSymbol& variable, CDocumentWithText* pDocument) {
    // Typedefs are types without storage, and a struct member has an offset inside its struct
    // instead of an address of its own, so neither gets a line.
    if (variable.IsTypedefAlias() || variable.IsEnumTypedef() || variable.IsTypedef() ||
        variable.IsStructMember() || variable.bNotInVariableMemory || variable.nBaseType == btTypedef)
        return;
    // The address comes from the operand built for the variable, and the operand's source type
    // decides whether there is a memory address to print.
    COperand operand;
    MakeVariableOperand(variable, operand);
    if (!IsMemorySourceType(operand.GetSourceType()))
        return;
    CBlockStatement* pBlock = variable.GetDefiningBlock();
    // Needed only as the output argument of GetVariableMemorySize; the class is not printed.
    int32_t nClass = 0;
    // The second column is 0 for a variable with a defining block and 1 without one. A 2-byte x at
    // address 4 in a block of main reads main, 0, 4, then "Variable: x; size = 2 bytes".
    WriteMapLine(pDocument, FormatText("%s %2d %2d %s Variable: %s; size = %d bytes",
                                       SegmentColumn(SegmentNameOf(pBlock)).c_str(), pBlock ? 0 : 1,
                                       operand.GetByteAddress(), g_strCurrentIndent.c_str(),
                                       variable.strName.c_str(), GetVariableMemorySize(variable, nClass)));
}

// The order of the type tests matters: loops and procedures are blocks too, so the general block
// test must stay last or it would take them first. A statement that matches no test writes
// nothing.
void WriteOwnMemoryMap(CStatement* pStatement, CDocumentWithText* pDocument) {
    if (!pStatement)
        return;
    if (auto* pIf = dynamic_cast<CIfStatement*>(pStatement)) {
        // The if has no line itself; its branches go one level deeper, and a missing else is a
        // null pointer that WriteChildMemoryMap ignores.
        WriteChildMemoryMap(pIf->pThenStatement, pDocument);
        WriteChildMemoryMap(pIf->pElseStatement, pDocument);
        return;
    }
    if (auto* pDeclaration = dynamic_cast<CDeclarationStatement*>(pStatement)) {
        for (CVariableDeclaration* p = pDeclaration->pFirstDeclaration; p; p = p->pNextDeclaration)
            if (p->pVariable)
                WriteVariableMemoryLine(*p->pVariable, pDocument);
        return;
    }
    if (auto* pLoop = dynamic_cast<CForStatement*>(pStatement)) {
        WriteBlockLine(*pLoop, pDocument);
        // The body is reached through pBody, not through the child list that other blocks walk.
        WriteChildMemoryMap(pLoop->pBody, pDocument);
        return;
    }
    if (dynamic_cast<CExpandableProcedureCodeSegment*>(pStatement))
        return; // expanded at each call: no frame of their own
    if (auto* pProcedure = dynamic_cast<CProcedureCodeSegment*>(pStatement)) {
        WriteBlockLine(*pProcedure, pDocument);
        // WriteVariableMemoryLine doesn't indent, so the level is raised here for the return value
        // and parameters. It must drop again before the children, which indent themselves.
        IndentMore();
        if (CProcedureSymbol* pSymbol = pProcedure->pProcedureSymbol) {
            // The procedure symbol itself serves as the variable that holds the return value.
            if (pSymbol->nProcedureKind == procSubroutine && IsListedNumericOrBool(pSymbol->GetBaseType()))
                WriteVariableMemoryLine(*pSymbol, pDocument);
            for (CSymbol* p = pSymbol->GetFirstParameter(); p;) {
                auto* pParameter = dynamic_cast<CIntrinsicParameterSymbol*>(p);
                if (auto* pVariable = dynamic_cast<CVariableSymbol*>(p))
                    WriteVariableMemoryLine(*pVariable, pDocument);
                // Only an intrinsic parameter symbol supplies the next link, so a symbol of
                // another type ends the walk after its own turn.
                p = pParameter ? pParameter->GetNextParameter() : nullptr;
            }
        }
        IndentLess();
        WriteChildrenMemoryMaps(*pProcedure, pDocument);
        return;
    }
    if (auto* pBlock = dynamic_cast<CBlockStatement*>(pStatement)) {
        WriteBlockLine(*pBlock, pDocument);
        WriteChildrenMemoryMaps(*pBlock, pDocument);
    }
}

// The indentation is shared global state, so each increase is paired with a decrease.
void WriteChildMemoryMap(CStatement* pStatement, CDocumentWithText* pDocument) {
    if (!pStatement)
        return;
    IndentMore();
    WriteOwnMemoryMap(pStatement, pDocument);
    IndentLess();
}

void CProgramNode::DumpMemoryMap(CDocumentWithText* pDocument) {
    if (!pDocument)
        return;
    // Indentation left over from earlier output would shift the whole map, so it is reset first.
    // The program's own line then stands at the outermost level and its children one level in.
    ResetIndentation();
    ClearMemoryMapLineSuffix();
    WriteBlockLine(*this, pDocument);
    WriteChildrenMemoryMaps(*this, pDocument);
}

void DumpMemoryMap(CDocumentWithText* pDocument) {
    if (TheCompilation().pProgramNode)
        TheCompilation().pProgramNode->DumpMemoryMap(pDocument);
}
