// The syntax-tree dump. Every node writes its lines at the current indentation through its own
// syntax object, which first lists the source lines up to the node's line, so source and tree
// interleave. A parent hands each child a header: statements write it as a line of their own,
// expressions put it in front of their first line ("IF:  Var: ..."). One dispatch on the node's
// class chooses the row of the dump; the most derived classes are asked first.
#include "compiler/codegen/syntax_tree_dump.h"

#include "compiler/codegen/operand_text.h"
#include "compiler/codegen/segment_generation.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/expressions.h"
#include "compiler/frontend/initializers.h"
#include "compiler/frontend/parser.h"
#include "compiler/frontend/program_node.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/frontend/statements.h"
#include "compiler/frontend/symbol_report.h"
#include "compiler/frontend/symbols.h"
#include "compiler/frontend/token.h"
#include "compiler/frontend/type_texts.h"
#include "compiler/ir/compile_options.h"
#include "compiler/ir/operand.h"
#include "core/format.h"

namespace {

// Passed with each line that DumpLine writes, so the whole tree carries the same colour value.
constexpr int kDumpColour = 34;

// The tree's own lines go out through here. Empty text writes nothing, which lets callers pass an
// empty header without testing it first. The node supplies the source position, and the
// indentation is the global one at the moment of the call, so a caller has to change it before
// writing.
void DumpLine(CSyntaxObject* pNode, CDocumentWithText* pDocument, const std::string& strText) {
    if (strText.empty() || !pNode)
        return;
    pNode->WriteTaggedLine(pDocument, kDumpColour, g_strCurrentIndent + strText);
}

// Writes a statement one level deeper than its parent. A null child returns before the indentation
// is touched, and the early returns inside DumpStatementNode come back here, so the two indent
// calls stay paired.
void DumpChild(CStatement* pChild, CDocumentWithText* pDocument, const std::string& strHeader = "") {
    if (!pChild)
        return;
    IndentMore();
    DumpStatementNode(pChild, pDocument, strHeader);
    IndentLess();
}

// The same for an expression. The header is not a line of its own here: DumpExpressionNode joins
// it to the first line of the child, so it must bring its own trailing spaces or colon.
void DumpChild(CExpression* pChild, CDocumentWithText* pDocument, const std::string& strHeader = "") {
    if (!pChild)
        return;
    IndentMore();
    DumpExpressionNode(pChild, pDocument, strHeader);
    IndentLess();
}

// True for a node positioned in a system include file while the option to view include files is
// off. It looks only at the node's own position, not at its children.
bool HiddenSystemNode(const CSyntaxObject& node) {
    return !CompileOptions().ViewIncludeFiles && IsSystemIncludeFile(node.pos.nFileIndex);
}

// A null symbol gives an empty text, so the callers can format a name without testing the pointer.
std::string QualifiedName(const CSymbol* pSymbol) {
    std::string s;
    if (pSymbol)
        pSymbol->FormatQualifiedName(s);
    return s;
}

// Printed as "object address", but taken from the block's serial number and not from a pointer, so
// dumps of two runs can be compared. Serial 18 appears as 0x00000012.
unsigned BlockIdentity(const CBlockStatement& block) {
    return block.nSerial & 0x00FFFFFFu; // unique within the run, and the same from run to run
}

// Writes a block between a START and an END line that carry the same identity, so that the ends of
// nested blocks can be matched. Procedures, switches and monitors come here with bWriteHeader
// false, because they write their own heading lines.
void DumpBlock(CBlockStatement& block, CDocumentWithText* pDocument, const std::string& strHeader,
               bool bWriteHeader = true) {
    if (bWriteHeader)
        DumpLine(&block, pDocument, strHeader);
    DumpLine(&block, pDocument,
             FormatText("START BLOCK. Type: '%s', object address: 0x%08X", block.GetKindName().c_str(),
                        BlockIdentity(block)));
    DumpLine(&block, pDocument,
             FormatText("             Allocation: Local vars %d, Temps: %d", block.nTempBase,
                        block.nTempHighWaterMark));
    // The statements of a block form a list linked through pNextStatement. Each is written one
    // level deeper than the START and END lines, and an empty block simply has none between its
    // frame lines.
    for (CStatement* p = block.pFirstChild; p; p = p->pNextStatement)
        DumpChild(p, pDocument);
    DumpLine(&block, pDocument,
             FormatText("END BLOCK.   Type: '%s', object address: 0x%08X", block.GetKindName().c_str(),
                        BlockIdentity(block)));
}

// Walks nested initializer lists down to their single values and lets the header grow by one index
// per level. For {{1, 2}, {3, 4}} the value 3 arrives with "Initializer 1: " from the declaration
// and is written behind "Initializer 1:  #0:". The indentation stays the same at every depth; only
// the header shows the nesting.
void DumpInitializer(CInitializer* pInit, CSyntaxNode* pOwner, CDocumentWithText* pDocument,
                     const std::string& strHeader) {
    if (!pInit)
        return;
    if (!pInit->IsList()) {
        // An entry without an expression writes nothing, but it keeps its index, so the numbers of
        // the entries after it still match their places in the list.
        if (CExpression* pValue = pInit->GetExpression())
            DumpExpressionNode(pValue, pDocument, strHeader);
        return;
    }
    for (int i = 0; i < pInit->GetCount(); ++i)
        DumpInitializer(pInit->GetItem(i), pOwner, pDocument, FormatText("%s #%d:", strHeader.c_str(), i));
}

// Writes the optional header, one line describing the variable, and then its initial values. A
// declaration without a symbol ends after the header.
void DumpVariableDeclaration(CVariableDeclaration& declaration, CDocumentWithText* pDocument,
                             const std::string& strHeader) {
    DumpLine(&declaration, pDocument, strHeader);
    CVariableSymbol* pVariable = declaration.pVariable;
    if (!pVariable)
        return;
    std::string strType = pVariable->GetTypeText();
    if (pVariable->GetConstructorFlag())
        strType += " " + FormatOperandText(pVariable->opValue) + " ";
    // A variable that belongs to no block is reported with "Intrinsic" in place of a block kind.
    CBlockStatement* pBlock = pVariable->GetDefiningBlock();
    const std::string strBlock = pBlock ? pBlock->GetKindName() : "Intrinsic";
    // Taken only after strType has its final text: appending to the string later could move its
    // buffer and leave this pointer dangling.
    const char* pszType = strType.c_str();
    const char* pszName = pVariable->strName.c_str();
    std::string strLine;
    // The order of these tests decides what is shown. Parameters of built-in and inline procedures
    // get no address, even if they are constant too; then constants show their value. Parameters
    // and frame storage show a decimal address and everything else a hexadecimal one: word 18 is
    // "@ 18" in a frame and "@ 0x0012" elsewhere.
    if (pVariable->IsParameter() && (pVariable->IsOfBuiltInProcedure() || pVariable->IsOfInlineProcedure()))
        strLine = FormatText("Var: %s %s, defining block: %s", pszType, pszName, strBlock.c_str());
    else if (pVariable->IsConstant())
        strLine = FormatText("Var: %s %s = %d", pszType, pszName, pVariable->GetConstantValue());
    else if (pVariable->IsParameter() || IsFrameStorage(pVariable))
        strLine = FormatText("Var: %s %s, addr: @ %d, defining block: %s", pszType, pszName,
                             pVariable->GetWordAddress(), strBlock.c_str());
    else
        strLine = FormatText("Var: %s %s, addr: @ 0x%04X, defining block: %s", pszType, pszName,
                             unsigned(pVariable->GetWordAddress()), strBlock.c_str());
    DumpLine(&declaration, pDocument, strLine);

    CInitializer* pInit = pVariable->pInitializer;
    if (!pInit)
        return;
    // A plain initial value is written as a child expression, without an "Initializer" label.
    if (!pInit->IsList()) {
        DumpChild(pInit->GetExpression(), pDocument);
        return;
    }
    // A list holding one plain value is written like a value without braces, so "{5}" and "5" give
    // the same rows. A single entry that is itself a list does not qualify and is numbered below.
    if (pInit->GetCount() == 1 && pInit->GetItem(0) && !pInit->GetItem(0)->IsList()) {
        DumpChild(pInit->GetItem(0)->GetExpression(), pDocument); // exactly one value
        return;
    }
    for (int i = 0; i < pInit->GetCount(); ++i)
        DumpInitializer(pInit->GetItem(i), &declaration, pDocument, FormatText("Initializer %d: ", i));
}

// Handles two kinds of procedure. An intrinsic one shows its parameters and the operands of its
// asm list and returns early; the other kind shows its state, its parameters and then its
// statements as a block.
void DumpProcedure(CProcedureCodeSegment& procedure, CDocumentWithText* pDocument,
                   const std::string& strHeader) {
    DumpLine(&procedure, pDocument, strHeader);
    CProcedureSymbol* pSymbol = procedure.pProcedureSymbol;
    if (auto* pIntrinsic = dynamic_cast<CIntrinsicProcedureCodeSegment*>(&procedure)) {
        DumpLine(&procedure, pDocument,
                 FormatText("Intrinsic Procedure '%s'", pSymbol ? pSymbol->strName.c_str() : ""));
        for (CVariableDeclaration* p = procedure.pParameterDeclarations; p; p = p->pNextDeclaration) {
            IndentMore();
            DumpVariableDeclaration(
                *p, pDocument, FormatText("Procedure parameter '%s'", QualifiedName(p->pVariable).c_str()));
            IndentLess();
        }
        DumpLine(&procedure, pDocument, "Intrinsic code generation");
        // The loop belongs to this test: an intrinsic procedure without an asm list ends after the
        // title line above.
        if (CAsmStatement* pAsm = pIntrinsic->pAsmList)
            for (int i = 0; i < pAsm->nOperandCount; ++i) {
                // An empty operand slot gets a line of its own instead of being skipped, so the
                // rows can still be counted off against the operands.
                if (!pAsm->pOperandExpressions[i])
                    DumpLine(&procedure, pDocument, "NULL Asm code parameter found");
                else
                    DumpChild(pAsm->pOperandExpressions[i], pDocument, "ASM Field");
            }
        return;
    }
    // Asked only after the intrinsic branch has returned, so at this point the test concerns
    // ordinary procedures alone.
    if (HiddenSystemNode(procedure))
        return;
    DumpLine(&procedure, pDocument,
             FormatText("Procedure '%s', %s, %s", pSymbol ? pSymbol->strName.c_str() : "",
                        pSymbol ? pSymbol->GetDeclarationStateText().c_str() : "",
                        procedure.bHasBody ? "Body" : "Hdr"));
    // The title stays at the procedure's level and the declaration goes one level deeper. The
    // title is written here, so the declaration receives an empty header.
    for (CVariableDeclaration* p = procedure.pParameterDeclarations; p; p = p->pNextDeclaration) {
        DumpLine(&procedure, pDocument,
                 FormatText("-->Procedure parameter '%s'", QualifiedName(p->pVariable).c_str()));
        IndentMore();
        DumpVariableDeclaration(*p, pDocument, "");
        IndentLess();
    }
    // The procedure node is itself the block that holds its statements, so the local and temporary
    // counts in the block lines are the procedure's own.
    DumpBlock(procedure, pDocument, "", false);
}

// A missing symbol is written as a nameless "ENUM ". The null test has to stay in front of
// IsEnumTypedef, and it also guarantees that the last branch has a symbol to name.
void DumpTypedef(CTypedefStatement& statement, CDocumentWithText* pDocument) {
    CSymbol* pTypedef = statement.pTypedefSymbol;
    if (pTypedef && pTypedef->IsStruct())
        DumpLine(&statement, pDocument, "TYPEDEF STRUCT " + QualifiedName(pTypedef));
    else if (!pTypedef || pTypedef->IsEnumTypedef())
        DumpLine(&statement, pDocument, pTypedef ? "TYPEDEF ENUM " + QualifiedName(pTypedef) : "ENUM ");
    else
        DumpLine(&statement, pDocument, "TYPEDEF Type " + QualifiedName(pTypedef));
}

// The base type chooses the wording, and only a numeric type goes on to its data type. A base type
// not listed, or a typedef without its symbol, gives an empty name and leaves the text after "Cast
// as: " blank.
std::string CastTypeName(const CTypeDescriptor& type) {
    switch (type.nBaseType) {
    case btNumeric:
        return GetDataTypeName(type.nDataType);
    case btBool:
        return "bool";
    case btBaseTypedef:
        return type.pTypedef ? type.pTypedef->GetName() : std::string();
    case btString:
        return "string";
    case btTypedef:
        return "typedef";
    default:
        return std::string();
    }
}

std::string ConstantValueText(const CNumericConstExpr& constant) {
    // Asked before the data type, so that a boolean constant is written as a word and not as a
    // number. Any value other than zero reads "true".
    if (constant.type.nBaseType == btBool)
        return constant.nIntegerValue ? "true" : "false";
    switch (constant.type.nDataType) {
    case dtByte:
    case dtShort:
    case dtLong:
        return FormatText("%d", constant.nIntegerValue);
    case dtFloat: {
        std::string s;
        FormatFloatValue(constant.fFloatValue, s);
        return s;
    }
    default:
        return std::string();
    }
}

} // namespace

// Writes one expression and, through DumpChild, its operands, recursing down to the leaves. A cast
// to a base class also succeeds for the classes derived from it, so a new derived class must be
// asked before its base or it will be written as the base.
void DumpExpressionNode(CExpression* pExpression, CDocumentWithText* pDocument,
                        const std::string& strHeader) {
    if (!pExpression)
        return;
    const char* pszHeader = strHeader.c_str();
    if (auto* pConditional = dynamic_cast<CConditionalExpr*>(pExpression)) {
        DumpLine(pExpression, pDocument, FormatText("%sOperator: ?", pszHeader));
        DumpChild(pConditional->pCondition, pDocument);
        DumpChild(pConditional->pLeft, pDocument);
        DumpChild(pConditional->pRight, pDocument);
    } else if (auto* pBinary = dynamic_cast<CBinaryExpr*>(pExpression)) {
        DumpLine(pExpression, pDocument,
                 FormatText("%sOperator: %s", pszHeader, GetTokenName(pBinary->nOperator).c_str()));
        DumpChild(pBinary->pLeft, pDocument);
        DumpChild(pBinary->pRight, pDocument);
    } else if (auto* pUnary = dynamic_cast<CUnaryExpr*>(pExpression)) {
        // Both format strings must take the same arguments in the same order, since one argument
        // list serves the two.
        DumpLine(
            pExpression, pDocument,
            FormatText(pUnary->bPostfix ? "%sUnary Postfix Operator: %s  " : "%sUnary Prefix Operator: %s  ",
                       pszHeader, GetTokenName(pUnary->nOperator).c_str()));
        DumpChild(pUnary->pOperand, pDocument);
    } else if (auto* pParen = dynamic_cast<CParenExpr*>(pExpression)) {
        // Unlike the other operators, brackets put the header on a separate line. With an empty
        // header only "Braced Expression:" appears.
        DumpLine(pExpression, pDocument, strHeader);
        DumpLine(pExpression, pDocument, "Braced Expression:");
        DumpChild(pParen->pOperand, pDocument);
    } else if (auto* pCast = dynamic_cast<CCastExpr*>(pExpression)) {
        DumpLine(pExpression, pDocument,
                 FormatText("%sCast as: %s", pszHeader, CastTypeName(pCast->declType.type).c_str()));
        DumpChild(pCast->pOperand, pDocument);
    } else if (auto* pNumber = dynamic_cast<CNumericConstExpr*>(pExpression)) {
        DumpLine(pExpression, pDocument,
                 FormatText("%sConst: %s %s", pszHeader, GetTypeDescriptorText(pNumber->type).c_str(),
                            ConstantValueText(*pNumber).c_str()));
    } else if (auto* pString = dynamic_cast<CStringConstExpr*>(pExpression)) {
        DumpLine(pExpression, pDocument,
                 FormatText("%sConst: %s \"%s\"", pszHeader, GetTypeDescriptorText(pString->type).c_str(),
                            pString->strText.c_str()));
    } else if (auto* pVariable = dynamic_cast<CVariableRefExpr*>(pExpression)) {
        CVariableSymbol* pSymbol = pVariable->pSymbol;
        // Stays as constructed when the reference has no symbol; the line is still written, with
        // empty type, name and address.
        COperand operand;
        if (pSymbol)
            MakeVariableOperand(*pSymbol, operand);
        DumpLine(pExpression, pDocument,
                 FormatText("%sVar: %s '%s'   Addr:'%s'   Desc:'%s'", pszHeader,
                            pSymbol ? pSymbol->GetTypeText().c_str() : "", QualifiedName(pSymbol).c_str(),
                            pSymbol ? pSymbol->GetValueText().c_str() : "",
                            FormatOperandText(operand).c_str()));
        IndentMore();
        // There are two index slots. An unused one is skipped, and the printed number is that of
        // the slot. The index expression ends up two levels below the "Var:" line, one from here
        // and one from DumpChild.
        for (int i = 0; i < 2; ++i)
            if (pVariable->pIndices[i]) {
                DumpLine(pExpression, pDocument, FormatText("Array Index: %d", i));
                DumpChild(pVariable->pIndices[i], pDocument);
            }
        IndentLess();
    } else if (auto* pMember = dynamic_cast<CMemberAccessExpr*>(pExpression)) {
        // The first line gives the whole access as text; the two sides then follow as subtrees, so
        // a nested access such as a.b.c unfolds step by step.
        DumpLine(pExpression, pDocument,
                 FormatText("%sStruct Element Var: '%s'%s'%s'", pszHeader,
                            pMember->pStructSide ? pMember->pStructSide->GetText().c_str() : "",
                            GetTokenName(pMember->nOperator).c_str(),
                            pMember->pMemberSide ? pMember->pMemberSide->GetText().c_str() : ""));
        IndentMore();
        DumpLine(pExpression, pDocument, "Struct Var Address:");
        DumpChild(pMember->pStructSide, pDocument);
        DumpLine(pExpression, pDocument, "Element Reference:");
        DumpChild(pMember->pMemberSide, pDocument);
        IndentLess();
    } else if (auto* pCall = dynamic_cast<CProcedureCallExpr*>(pExpression)) {
        DumpLine(pExpression, pDocument,
                 FormatText("%sProcCall: '%s'", pszHeader, QualifiedName(pCall->pProcedure).c_str()));
        // A call without arguments is complete in one line and gets no "EndProcCall", which only
        // closes a list of arguments.
        if (!pCall->pFirstArgument)
            return;
        // Walks the parameters in step with the arguments, so that each value can be shown with
        // the name it is passed to.
        CSymbol* pParameter = pCall->pProcedure ? pCall->pProcedure->GetFirstParameter() : nullptr;
        for (CCallArgument* pArgument = pCall->pFirstArgument; pArgument;
             pArgument = pArgument->pNextArgument) {
            // Written for the argument node rather than the call, so the source listing follows
            // the argument's own line when a call is spread over several lines.
            DumpLine(pArgument, pDocument, "Variable");
            const std::string strParm = pParameter ? FormatText("Parm: '%s' => ", pParameter->strName.c_str())
                                                   : "Parm: 'No Variable but parameter in proc call.";
            DumpChild(pArgument->pExpression, pDocument, strParm);
            // A cast of null gives null, so once the parameters run out they stay out: with one
            // parameter and three arguments, the second and third get the fallback text. The same
            // happens after a parameter that is not of this class.
            auto* pNext = dynamic_cast<CIntrinsicParameterSymbol*>(pParameter);
            pParameter = pNext ? pNext->GetNextParameter() : nullptr;
        }
        DumpLine(pExpression, pDocument, "EndProcCall");
    } else if (auto* pMacro = dynamic_cast<CMacroReferenceExpr*>(pExpression)) {
        DumpLine(pExpression, pDocument, FormatText("%sVar: '%s'", pszHeader, pMacro->strName.c_str()));
    } else {
        // An expression of a class without a row above is written as its own source-like text
        // behind the header.
        DumpLine(pExpression, pDocument, strHeader + pExpression->GetText());
    }
}

// Procedures, switches and monitors are blocks too, as their use in DumpBlock shows. They must be
// asked before CBlockStatement, which would otherwise write them as plain blocks and lose their
// expressions, parameters and catch parts. A statement of a class not asked for here writes
// nothing.
void DumpStatementNode(CStatement* pStatement, CDocumentWithText* pDocument, const std::string& strHeader) {
    if (!pStatement)
        return;
    CStatement* s = pStatement;
    // Writes at this statement's position. Closing lines such as "END IF" therefore carry the
    // position of the statement, not that of its last line.
    auto Line = [&](const std::string& strText) { DumpLine(s, pDocument, strText); };
    if (auto* pProcedure = dynamic_cast<CProcedureCodeSegment*>(s)) {
        DumpProcedure(*pProcedure, pDocument, strHeader);
    } else if (auto* pSwitch = dynamic_cast<CSwitchStatement*>(s)) {
        DumpChild(pSwitch->pSwitchExpression, pDocument, "SWITCH:  ");
        DumpBlock(*pSwitch, pDocument, "", false);
    } else if (auto* pMonitor = dynamic_cast<CMonitorStatement*>(s)) {
        Line(strHeader);
        // Called directly and not through DumpChild, so the event expression stands at the level
        // of the monitor and not below it.
        DumpExpressionNode(pMonitor->pEventExpression, pDocument, "MONITOR:  ");
        Line("TRY:  ");
        // The monitor node is itself the guarded block; the catch blocks are separate children and
        // follow it.
        DumpBlock(*pMonitor, pDocument, "", false);
        for (int i = 0; i < pMonitor->nCatchCount; ++i) {
            // A mask of zero is shown as a bare "CATCH"; a mask of 3 is shown as "CATCH (0x0003)".
            Line(pMonitor->nCatchEventMasks[i] == 0
                     ? std::string("CATCH")
                     : FormatText("CATCH (0x%04X)", pMonitor->nCatchEventMasks[i]));
            DumpChild(pMonitor->pCatchBlocks[i], pDocument);
        }
        Line("END MONITOR");
    } else if (auto* pRepeat = dynamic_cast<CRepeatStatement*>(s)) {
        Line(strHeader);
        DumpChild(pRepeat->pCountExpression, pDocument, "Repeat:  ");
        Line("DO:  ");
        DumpChild(pRepeat->pBody, pDocument);
        Line("END DO");
    } else if (auto* pDo = dynamic_cast<CDoStatement*>(s)) {
        Line(strHeader);
        Line("DO:  ");
        // The body goes before the condition, as in the source. Each node first lists the source
        // up to its own line, so the other order would bring out the body's source before the
        // body's tree.
        DumpChild(pDo->pBody, pDocument);
        DumpChild(pDo->pCondition, pDocument, "WHILE:  ");
        Line("END DO");
    } else if (auto* pWhile = dynamic_cast<CWhileStatement*>(s)) {
        Line(strHeader);
        Line("WHILE:");
        DumpChild(pWhile->pCondition, pDocument);
        Line("DO:");
        DumpChild(pWhile->pBody, pDocument);
        Line("END WHILE");
    } else if (auto* pFor = dynamic_cast<CForStatement*>(s)) {
        Line(strHeader);
        // The labels of the parts are written even when a part is absent, so "for (;;)" shows
        // three labels with nothing beneath them.
        Line("FOR Initializer Expression:");
        DumpChild(pFor->pInitializer, pDocument);
        Line("FOR Condition Expression");
        DumpChild(pFor->pCondition, pDocument);
        Line("FOR Updater Expression");
        DumpChild(pFor->pUpdate, pDocument);
        Line("FOR STATEMENT:");
        DumpChild(pFor->pBody, pDocument);
        Line("END FOR");
    } else if (auto* pBlock = dynamic_cast<CBlockStatement*>(s)) {
        DumpBlock(*pBlock, pDocument, strHeader);
    } else if (auto* pIf = dynamic_cast<CIfStatement*>(s)) {
        Line(strHeader);
        DumpExpressionNode(pIf->pCondition, pDocument, "IF:  ");
        Line("THEN:  ");
        DumpChild(pIf->pThenStatement, pDocument);
        // "ELSE:" appears only when there is such a branch, so its absence in the dump means that
        // the statement has none.
        if (pIf->pElseStatement) {
            Line("ELSE:  ");
            DumpChild(pIf->pElseStatement, pDocument);
        }
        Line("END IF");
    } else if (auto* pExpression = dynamic_cast<CExpressionStatement*>(s)) {
        Line(strHeader);
        DumpExpressionNode(pExpression->pExpression, pDocument, "Expression Statement:  ");
    } else if (auto* pReturn = dynamic_cast<CReturnStatement*>(s)) {
        Line(strHeader);
        if (pReturn->pValueExpression)
            DumpExpressionNode(pReturn->pValueExpression, pDocument, "RETURN:  ");
        else
            Line("RETURN:");
    } else if (auto* pCase = dynamic_cast<CCaseStatement*>(s)) {
        Line(strHeader);
        if (pCase->pValueExpression)
            DumpExpressionNode(pCase->pValueExpression, pDocument, "CASE:  ");
        else
            Line("CASE");
    } else if (auto* pLabel = dynamic_cast<CLabelStatement*>(s)) {
        Line(strHeader);
        Line("LABEL: " + pLabel->strLabelName);
    } else if (auto* pGoto = dynamic_cast<CGotoStatement*>(s)) {
        Line(strHeader);
        Line("GOTO: " + pGoto->strLabelName);
    } else if (dynamic_cast<CBreakStatement*>(s)) {
        Line(strHeader);
        Line("BREAK");
    } else if (dynamic_cast<CContinueStatement*>(s)) {
        Line(strHeader);
        Line("CONTINUE");
    } else if (dynamic_cast<CNullStatement*>(s)) {
        Line("Null Statement");
    } else if (auto* pPrototype = dynamic_cast<CTaskPrototypeStatement*>(s)) {
        Line(strHeader);
        if (pPrototype->pTaskSymbol)
            Line(FormatText("Task Prototype: '%s'", pPrototype->pTaskSymbol->strName.c_str()));
    } else if (auto* pTypedef = dynamic_cast<CTypedefStatement*>(s)) {
        Line(strHeader);
        DumpTypedef(*pTypedef, pDocument);
    } else if (auto* pDeclaration = dynamic_cast<CDeclarationStatement*>(s)) {
        Line(strHeader);
        CVariableDeclaration* pFirst = pDeclaration->pFirstDeclaration;
        // A single variable, as in "int a;", is written at the statement's level under its
        // "DECLARE" header. Several, as in "int a, b;", share one "DECLARE" line and are each
        // written one level deeper. An empty declaration writes neither.
        if (pFirst && !pFirst->pNextDeclaration) {
            DumpVariableDeclaration(*pFirst, pDocument, "DECLARE  ");
        } else if (pFirst) {
            Line("DECLARE");
            for (CVariableDeclaration* p = pFirst; p; p = p->pNextDeclaration) {
                IndentMore();
                DumpVariableDeclaration(*p, pDocument, "");
                IndentLess();
            }
        }
    }
}

// The entry point: writes the top-level statements of the program in order. Without a document or
// a program tree it does nothing.
void DumpProgramSyntaxTree(CDocumentWithText* pDocument) {
    if (!pDocument || !TheCompilation().pProgramNode)
        return;
    // The listing positions and the indentation are shared state outside this function. Both are
    // reset before the first line, so the dump starts from a known state whatever was listed
    // earlier.
    TheCompilation().sourceFiles.ResetListingPositions();
    ResetIndentation();
    for (CStatement* p = TheCompilation().pProgramNode->pFirstChild; p; p = p->pNextStatement) {
        // A hidden node is left out with everything below it.
        if (HiddenSystemNode(*p))
            continue;
        DumpStatementNode(p, pDocument, "");
    }
    // Comes after the loop because nodes bring out the source only as far as their own lines; what
    // follows the last node in the main file is listed here. Called earlier, it would put that
    // source ahead of the tree.
    ListRemainingMainFileLines(pDocument);
}
