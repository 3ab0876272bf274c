// The statement parser, the top of the recursive descent: ParseStatement looks at the current
// token and hands it to the parser of one statement form. Every statement that opens a scope
// enters it on its own node with the enclosing block and leaves it when its parts are parsed;
// nested statements are parsed with the new node as their enclosing block, except the branches
// of an if, which belong to the if's own enclosing block.
#include "compiler/frontend/calls.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/parser.h"
#include "compiler/frontend/preprocessor.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/frontend/symbols.h"
#include "core/compile_message.h"

#include <algorithm>
#include <vector>

namespace {

// ParseStatement stands outside this namespace and ahead of the definitions, and the forms call
// back into it, so they are declared up front. The definitions sit in the second unnamed namespace
// below, which is the same one within this file.
CStatement* ParseNullStatement(CBlockStatement* pEnclosing);
CStatement* ParseBreak(CBlockStatement* pEnclosing);
CStatement* ParseContinue(CBlockStatement* pEnclosing);
CStatement* ParseGoto(CBlockStatement* pEnclosing);
CStatement* ParseReturn(CBlockStatement* pEnclosing);
CStatement* ParseIf(CBlockStatement* pEnclosing);
CStatement* ParseWhile(CBlockStatement* pEnclosing, bool bIsWhile);
CStatement* ParseDo(CBlockStatement* pEnclosing);
CStatement* ParseFor(CBlockStatement* pEnclosing);
CStatement* ParseForInitializer(CBlockStatement* pEnclosing);
CStatement* ParseRepeat(CBlockStatement* pEnclosing);
CStatement* ParseSwitch(CBlockStatement* pEnclosing);
CStatement* ParseCase(CBlockStatement* pEnclosing);
CStatement* ParseDefault(CBlockStatement* pEnclosing);
CStatement* ParseMonitor(CBlockStatement* pEnclosing);
CStatement* ParseProgramNumber(CBlockStatement* pEnclosing);
CStatement* ParseMainBody(CBlockStatement* pEnclosing);
CStatement* ParseMisplacedElse(CBlockStatement* pEnclosing);

// The keywords that start a declaration.
bool StartsDeclaration(int nCode) {
    // Typedef names are identifiers, not keywords, so callers test those separately with
    // NamesTypedef.
    return KeywordHasClass(nCode, kwcStartsDeclaration);
}

bool NamesTypedef(const CToken& token) {
    // Until there is a symbol table no identifier can name a type, and the token is then read as
    // the start of an expression or label.
    if (token.nCode != tokIdentifier || !TheCompilation().pGlobalSymbolTable)
        return false;
    CSymbol* pSymbol = LookupSymbol(TheCompilation().pGlobalSymbolTable, token.GetOwnText(), true);
    return pSymbol && pSymbol->IsTypedef();
}

bool SameLine(const CSourcePosition& a, const CSourcePosition& b) {
    return a.nFileIndex == b.nFileIndex && a.nLine == b.nLine;
}

// The blocks inside a statement, the statement itself included.
void CollectBlocks(CStatement* pStatement, std::vector<CBlockStatement*>& blocks) {
    for (; pStatement; pStatement = pStatement->pNextStatement) {
        // An if is not treated as a block, so only the blocks inside its branches are collected.
        // Its siblings are reached by the outer loop.
        if (auto* pIf = dynamic_cast<CIfStatement*>(pStatement)) {
            CollectBlocks(pIf->pThenStatement, blocks);
            CollectBlocks(pIf->pElseStatement, blocks);
            continue;
        }
        auto* pBlock = dynamic_cast<CBlockStatement*>(pStatement);
        if (!pBlock)
            continue;
        // The block goes in before its contents; Discard needs the node itself, since symbols may
        // point straight at it.
        blocks.push_back(pBlock);
        CollectBlocks(pBlock->pFirstChild, blocks);
        // A loop keeps its initializer and body in fields of their own, which the walk over
        // pFirstChild would miss.
        if (auto* pLoop = dynamic_cast<CForStatement*>(pBlock)) {
            CollectBlocks(pLoop->pInitializer, blocks);
            CollectBlocks(pLoop->pBody, blocks);
        }
        // The catch blocks are likewise held outside the child chain.
        if (auto* pMonitor = dynamic_cast<CMonitorStatement*>(pBlock))
            for (int i = 0; i < pMonitor->nCatchCount && i < CMonitorStatement::nMaxCatches; ++i)
                CollectBlocks(pMonitor->pCatchBlocks[i], blocks);
    }
}

// A failed form: its node goes. Symbols it declared (a loop variable, an implicit variable of its
// condition) stay in the table, so they are handed to the enclosing block first.
CStatement* Discard(CStatement* pStatement, CBlockStatement* pEnclosing) {
    // The blocks must be gathered while the tree still exists. Any symbol whose pDefiningBlock
    // lies in that set would point at freed memory after the delete.
    std::vector<CBlockStatement*> blocks;
    CollectBlocks(pStatement, blocks);
    if (!blocks.empty() && TheCompilation().pGlobalSymbolTable) {
        // The whole table is walked, because a symbol of the failed form may stand anywhere in the
        // list. For "for (int i = 0; i < 5 {" the loop is dropped at the missing semicolon, and i
        // passes from the loop's node to pEnclosing.
        for (CSymbol* pSymbol = TheCompilation().pGlobalSymbolTable->pFirstSymbol; pSymbol;
             pSymbol = pSymbol->pAlphaNext)
            if (std::find(blocks.begin(), blocks.end(), pSymbol->pDefiningBlock) != blocks.end())
                pSymbol->pDefiningBlock = pEnclosing;
    }
    delete pStatement;
    // The answer is always null, so a form can end with "return Discard(...)".
    return nullptr;
}

} // namespace

// statement = block | ";" | monitor | program | task | if | switch | case | default | return
//           | break | continue | goto | for | do | while | until | repeat | declaration
//           | typedef | enum | struct | union | sub | expression-statement | label
CStatement* ParseStatement(CBlockStatement* pEnclosing, bool bMainBody) {
    // The object lives until the function returns, so it spans the parsing of everything nested in
    // this statement. When the level is refused no token has been consumed; ParseStatementList
    // then skips one and so still moves on.
    CNestingLevel level;
    if (!level.IsAllowed())
        return nullptr;
    const CToken& current = CurrentToken();
    // The code is copied because the form parsers advance the tokens, while the checks on the kind
    // below still need the one that started the statement.
    const int nCode = current.nCode;
    CStatement* pStatement = nullptr;
    switch (nCode) {
    case tokLeftBrace:
        // Only a caller that passes bMainBody makes a brace the body of task main; the nested
        // calls in this file pass false and get a plain block.
        pStatement = bMainBody ? ParseMainBody(pEnclosing) : ParseBlock("Stmt Block", pEnclosing);
        break;
    case tokSemicolon:
        pStatement = ParseNullStatement(pEnclosing);
        break;
    case tokMonitor:
        pStatement = ParseMonitor(pEnclosing);
        break;
    case tokProgram:
        // This form never yields a node: its effect is the program number stored in the compile
        // state.
        pStatement = ParseProgramNumber(pEnclosing);
        break;
    case tokTask:
        pStatement = ParseTask(pEnclosing);
        break;
    case tokIf:
        pStatement = ParseIf(pEnclosing);
        break;
    // ParseIf takes the "else" that belongs to it, so one that arrives here has no if to join.
    case tokElse:
        pStatement = ParseMisplacedElse(pEnclosing);
        break;
    case tokSwitch:
        pStatement = ParseSwitch(pEnclosing);
        break;
    case tokCase:
        pStatement = ParseCase(pEnclosing);
        break;
    case tokDefault:
        pStatement = ParseDefault(pEnclosing);
        break;
    case tokReturn:
        pStatement = ParseReturn(pEnclosing);
        break;
    case tokBreak:
        pStatement = ParseBreak(pEnclosing);
        break;
    case tokContinue:
        pStatement = ParseContinue(pEnclosing);
        break;
    case tokGoto:
        pStatement = ParseGoto(pEnclosing);
        break;
    case tokFor:
        pStatement = ParseFor(pEnclosing);
        break;
    case tokDo:
        pStatement = ParseDo(pEnclosing);
        break;
    case tokWhile:
    case tokUntil:
        pStatement = ParseWhile(pEnclosing, nCode == tokWhile);
        break;
    case tokLoop:
    case tokRepeat:
        pStatement = ParseRepeat(pEnclosing);
        break;
    case tokTypedef:
    case tokEnum:
    case tokStruct:
    case tokUnion:
        // Type definitions are accepted only while the program table is current. Otherwise the
        // keyword is reported and no statement is made.
        if (!IsProgramTableCurrent()) {
            ReportUnexpectedCurrent();
            break;
        }
        if (nCode == tokTypedef)
            pStatement = ParseTypedef(pEnclosing);
        else if (nCode == tokEnum)
            pStatement = ParseEnum(pEnclosing, true);
        else
            pStatement = ParseStruct(pEnclosing);
        break;
    case tokSub:
        pStatement = ParseSub(pEnclosing);
        break;
    case tokIdentifier:
        // An identifier is ambiguous: a typedef name begins a declaration, while any other begins
        // an expression or a label, which ParseExpressionStatement tells apart by the colon.
        pStatement = NamesTypedef(current) ? ParseDeclaration(pEnclosing, nullptr)
                                           : ParseExpressionStatement(pEnclosing);
        break;
    case tokIncrement:
    case tokDecrement:
        pStatement = ParseExpressionStatement(pEnclosing);
        break;
    default:
        if (StartsDeclaration(nCode)) {
            pStatement = ParseDeclaration(pEnclosing, nullptr);
            break;
        }
        // "semaphore" among them: it is consumed like every other unexpected token.
        ReportUnexpectedCurrent();
        break;
    }
    // The check waits until the form is complete, so that it sees the children too. Its answer is
    // not used: an unsound statement stays in the tree, and the failure is known only through the
    // messages reported.
    if (pStatement)
        pStatement->CheckSemantics();
    return pStatement;
}

// statement-list = statement { statement }   (up to "}" or the end of the input)
CStatement* ParseStatementList(CBlockStatement* pBlock) {
    CStatement* pHead = nullptr;
    CStatement* pTail = nullptr;
    do {
        // The counter is noted before the statement so that a null answer can be judged. A null
        // with tokens consumed, as from "program(2);", is normal; a null with none consumed would
        // repeat forever.
        const uint32_t nConsumedBefore = TheCompilation().parserState.nTokensConsumed;
        // The loop tests its end only after a statement, so a caller must rule out an empty list
        // first. ParseBlockBody and ParseTaskBody both look for the closing brace before they
        // call.
        CStatement* pStatement = ParseStatement(pBlock, false);
        if (pStatement) {
            if (pTail)
                pTail->pNextStatement = pStatement;
            else
                pHead = pStatement;
            pTail = pStatement;
            // One form may return several linked statements. If it returns A followed by B, the
            // tail has to move to B, or linking the next statement to A would cut B off.
            while (pTail->pNextStatement)
                pTail = pTail->pNextStatement;
        } else if (TheCompilation().parserState.nTokensConsumed == nConsumedBefore) {
            // A form that neither made a statement nor consumed a token would be met again.
            SkipToken();
        }
    } while (CurrentCode() != tokRightBrace && CurrentCode() != tokEOF);
    return pHead;
}

// block = "{" statement-list "}"
CBlockStatement* ParseBlock(const char* pszKindName, CBlockStatement* pEnclosing) {
    // A missing brace gives null without a message, so the caller has to test for the brace or
    // report its absence.
    if (CurrentCode() != tokLeftBrace)
        return nullptr;
    auto* pBlock = new CBlockStatement(pszKindName);
    ParseBlockBody(pBlock, true, true, pEnclosing);
    return pBlock;
}

void ParseBlockBody(CBlockStatement* pBlock, bool bEnterScope, bool bConsumeCloseBrace,
                    CBlockStatement* pEnclosing) {
    // The return comes before the scope is entered, so entering and leaving stay paired. A switch
    // without "{" ends here with no children, and its own check then reports the empty block.
    if (!ExpectToken(tokLeftBrace))
        return;
    // With bEnterScope false the caller is responsible for entering and leaving the scope.
    if (bEnterScope)
        pBlock->EnterScope(pEnclosing);
    // An empty block keeps a null pFirstChild, since ParseStatementList would try to read a
    // statement at the brace.
    if (CurrentCode() != tokRightBrace)
        pBlock->pFirstChild = ParseStatementList(pBlock);
    // The position is taken while the closing brace, or the end of the input, is still the current
    // token.
    pBlock->posEnd = CurrentToken().pos;
    if (bEnterScope)
        pBlock->LeaveScope(pEnclosing);
    // The block ends at its closing brace (as a task's body does), not at the token after it:
    // that one may begin the next statement's line, which the block's end would then claim.
    if (bConsumeCloseBrace) {
        ExpectCloseBrace(pBlock->GetStartPosition());
    } else if (CurrentCode() != tokRightBrace) {
        // A caller that keeps the brace for itself gets only the check that it is there; the token
        // is not consumed.
        ReportTextAt(pBlock->GetStartPosition(), sevError, "Ummatched left brace '{'");
    }
}

// expression-statement = expression ";"      label = identifier ":"
CStatement* ParseExpressionStatement(CBlockStatement* /*pEnclosing*/) {
    // The first token is consumed before it is known what it starts, because only the next one
    // shows whether this is a label. That is why the expression is read with ParseExpression,
    // which starts from a first token already taken, and not with ParseExpressionAfterToken as in
    // the other forms.
    SkipToken();
    if (CurrentCode() == tokColon) {
        auto* pLabel = new CLabelStatement(PreviousToken().GetText());
        SkipToken();
        return pLabel;
    }
    CExpression* pExpr = ParseExpression(true);
    if (!pExpr)
        return nullptr;
    auto* pStatement = new CExpressionStatement(pExpr);
    // The result is ignored: a statement with a sound expression is kept even if its semicolon is
    // missing.
    ExpectToken(tokSemicolon);
    return pStatement;
}

// task = "task" identifier ["(" ")"] (";" | task-body)
// A task's code segment defines its task as it is made.
CTaskCodeSegment::CTaskCodeSegment(const CSourcePosition& position, const std::string& strName) {
    pos = position;
    // Start and end coincide at first; ParseTaskBody moves the end to the closing brace.
    posEnd = position;
    pParentBlock =
        TheCompilation().pCurrentScope ? TheCompilation().pCurrentScope->GetEnclosingCodeSegment() : nullptr;
    CDeclarationType record;
    InitDeclarationType(record);
    // The new segment is passed along both as the enclosing block and as the code of the
    // procedure. The answer may be null, so later uses of the symbol test it.
    pProcedureSymbol = DefineProcedure(this, procTask, strName, record, position, this);
    if (pProcedureSymbol && pProcedureSymbol->nScopeLevel > 1)
        pProcedureSymbol->ReportMessage(sevError, "Tasks must be defined at main scope level");
    // Without a preprocessor the task does not start by itself.
    bAutoStart = TheCompilation().pPreprocessor && TheCompilation().pPreprocessor->GetAutoStartTasks();
}

CStatement* ParseTask(CBlockStatement* pEnclosing) {
    ExpectToken(tokTask);
    // The name is copied before the identifier is consumed, because the current token changes with
    // it.
    const std::string strName = CurrentToken().GetText();
    if (!ExpectToken(tokIdentifier))
        return nullptr;
    // A nested task is reported but still parsed, which consumes its body instead of leaving those
    // tokens to raise further errors.
    if (TheCompilation().pCurrentSymbolTable && TheCompilation().pCurrentSymbolTable->nScopeLevel != 1)
        ReportAtCurrentToken(sevError, "Task '%s' is not defined at global scope level", strName.c_str());
    // The parentheses must be empty: the closing one is expected right after the opening one, so
    // "task a(int n)" fails here.
    if (CurrentCode() == tokLeftParen) {
        const CSourcePosition posParen = CurrentToken().pos;
        SkipToken();
        if (!ExpectCloseParen(posParen))
            return nullptr;
    }
    // A semicolon after the name means a declaration without code, as in "task a;" or "task a();".
    // Anything else is handed on as a body.
    if (CurrentCode() == tokSemicolon) {
        CProcedureSymbol* pTask = DeclareTaskPrototype(pEnclosing, strName);
        return new CTaskPrototypeStatement(pTask, PreviousToken().pos);
    }
    return ParseTaskBody(pEnclosing, strName, PreviousToken().pos);
}

CProcedureSymbol* DeclareTaskPrototype(CBlockStatement* pEnclosing, const std::string& strName) {
    CDeclarationType record;
    InitDeclarationType(record);
    CProcedureSymbol* pTask = DefineProcedure(pEnclosing, procTask, strName, record, PreviousToken().pos);
    // A prototype defined at an inner level is moved to level 1. It has to leave its present level
    // list first, or it would be linked into two lists at once.
    if (pTask && TheCompilation().pGlobalSymbolTable && pTask->nScopeLevel != 1) {
        if (pTask->bInLevelList)
            RemoveSymbolFromLevel(TheCompilation().pGlobalSymbolTable, pTask);
        AddSymbolToLevel(TheCompilation().pGlobalSymbolTable, pTask, 1);
    }
    if (pTask)
        pTask->nDeclarationState = declPrototype;
    return pTask;
}

// task-body = "{" statement-list "}"
CTaskCodeSegment* ParseTaskBody(CBlockStatement* pEnclosing, const std::string& strName,
                                const CSourcePosition& position) {
    // The constructor defines the task's symbol, so the name is known before the body is parsed
    // and the body can refer to its own task.
    auto* pTask = new CTaskCodeSegment(position, strName);
    pTask->EnterScope(pEnclosing);
    const CSourcePosition posBrace = CurrentToken().pos;
    if (ExpectToken(tokLeftBrace)) {
        pTask->bHasBody = true;
        // An empty body gets a null statement because a null pFirstChild is the sign of failure
        // further down: without it "task a() { }" would be discarded.
        if (CurrentCode() == tokRightBrace)
            pTask->pFirstChild = new CNullStatement;
        else
            pTask->pFirstChild = ParseStatementList(pTask);
        pTask->posEnd = CurrentToken().pos;
        ExpectCloseBrace(posBrace);
        pTask->FindMainTaskSegment();
    }
    pTask->LeaveScope(pEnclosing);
    // This covers a missing opening brace as well as a body from which no statement could be made.
    // The scope has been left by now, so the node can go.
    if (!pTask->pFirstChild) {
        // The symbol outlives the segment, so the tie between them is cut before Discard deletes
        // the node.
        pTask->DetachFromSymbol();
        // A discarded statement of the body may have handed its symbols to the task.
        Discard(pTask, pEnclosing);
        return nullptr;
    }
    CProcedureSymbol* pSymbol = pTask->pProcedureSymbol;
    // Either state ends as declBodyAndPrototype once the body is parsed; a symbol in another state
    // keeps it.
    if (pSymbol &&
        (pSymbol->nDeclarationState == declBodyOnly || pSymbol->nDeclarationState == declPrototype))
        pSymbol->nDeclarationState = declBodyAndPrototype;
    return pTask;
}

namespace {

// A "{" at the top level is the body of task main.
CStatement* ParseMainBody(CBlockStatement* pEnclosing) {
    // The brace is still the current token here, and its position becomes the position of the
    // task.
    return ParseTaskBody(pEnclosing, "main", CurrentToken().pos);
}

// null-statement = ";"
CStatement* ParseNullStatement(CBlockStatement* /*pEnclosing*/) {
    auto* pStatement = new CNullStatement;
    const CToken& previous = PreviousToken();
    // The warning is for a second semicolon on one line, as in "x = 1;;". A semicolon alone on the
    // next line passes, and so does one after ")", since there the previous token is not a
    // semicolon.
    if (previous.nCode == tokSemicolon && SameLine(previous.pos, CurrentToken().pos))
        ReportAtCurrentToken(sevWarning, "%s", "Null statement found on existing line. Is this intentional?");
    ExpectToken(tokSemicolon);
    return pStatement;
}

// break = "break" ";"
CStatement* ParseBreak(CBlockStatement* /*pEnclosing*/) {
    // Whether a loop or switch encloses the statement is not tested at this point.
    auto* pStatement = new CBreakStatement;
    ExpectToken(tokBreak);
    ExpectToken(tokSemicolon);
    return pStatement;
}

// continue = "continue" ";"
CStatement* ParseContinue(CBlockStatement* /*pEnclosing*/) {
    auto* pStatement = new CContinueStatement;
    ExpectToken(tokContinue);
    ExpectToken(tokSemicolon);
    return pStatement;
}

// goto = "goto" identifier ";"
CStatement* ParseGoto(CBlockStatement* /*pEnclosing*/) {
    ExpectToken(tokGoto);
    if (!ExpectToken(tokIdentifier))
        return nullptr;
    // Only the label's name is stored and nothing is looked up here, so the label may come later
    // in the source.
    auto* pStatement = new CGotoStatement(PreviousToken().GetText());
    ExpectToken(tokSemicolon);
    return pStatement;
}

// return = "return" [expression] ";"
CStatement* ParseReturn(CBlockStatement* /*pEnclosing*/) {
    auto* pStatement = new CReturnStatement;
    ExpectToken(tokReturn);
    // "return }" is read like "return;" without a value, so the parser does not try to make an
    // expression of the brace. The missing semicolon is then met by the expectation below.
    if (CurrentCode() != tokSemicolon && CurrentCode() != tokRightBrace)
        pStatement->pValueExpression = ParseExpressionAfterToken(false);
    ExpectToken(tokSemicolon);
    return pStatement;
}

// if = "if" "(" expression ")" [statement] ["else" statement]
CStatement* ParseIf(CBlockStatement* pEnclosing) {
    auto* pIf = new CIfStatement;
    ExpectToken(tokIf);
    const CSourcePosition posParen = CurrentToken().pos;
    ExpectToken(tokLeftParen);
    pIf->pCondition = ParseExpressionAfterToken(false);
    // No branch has been parsed yet, so there are no blocks to collect and Discard only deletes
    // the node.
    if (!pIf->pCondition)
        return Discard(pIf, pEnclosing);
    ExpectCloseParen(posParen);
    // "if (a) else b;" is accepted, with a null then branch. Parsing a statement at the "else"
    // would report it as misplaced.
    if (CurrentCode() != tokElse)
        pIf->pThenStatement = ParseStatement(pEnclosing, false);
    // The innermost if returns last to its own test first, so it takes the "else": in "if (a) if
    // (b) x; else y;" the else belongs to b.
    if (CurrentCode() == tokElse) {
        pIf->posElse = CurrentToken().pos;
        SkipToken();
        pIf->pElseStatement = ParseStatement(pEnclosing, false);
    }
    return pIf;
}

// while = ("while" | "until") "(" expression ")" statement
CStatement* ParseWhile(CBlockStatement* pEnclosing, bool bIsWhile) {
    auto* pLoop = new CWhileStatement(bIsWhile);
    ExpectToken(bIsWhile ? tokWhile : tokUntil);
    // The scope is entered before the condition is read, so a variable that the condition declares
    // belongs to the loop. From here the function must not return before LeaveScope, which is why
    // failures only set a flag.
    pLoop->EnterScope(pEnclosing);
    bool bFailed = false;
    const CSourcePosition posParen = CurrentToken().pos;
    if (!ExpectToken(tokLeftParen)) {
        bFailed = true;
    } else {
        pLoop->pCondition = ParseExpressionAfterToken(false);
        if (!pLoop->pCondition) {
            ReportAtCurrentToken(sevError, "%s", "Invalid 'while' condition");
            bFailed = true;
        } else {
            ExpectCloseParen(posParen);
            // The loop is the enclosing block of its body, so a break inside finds it. A body that
            // yields no statement stays null and the loop is kept.
            pLoop->pBody = ParseStatement(pLoop, false);
        }
    }
    pLoop->LeaveScope(pEnclosing);
    return bFailed ? Discard(pLoop, pEnclosing) : pLoop;
}

// do = "do" statement ("while" | "until") "(" expression ")" ";"
CStatement* ParseDo(CBlockStatement* pEnclosing) {
    ExpectToken(tokDo);
    auto* pLoop = new CDoStatement;
    pLoop->EnterScope(pEnclosing);
    pLoop->pBody = ParseStatement(pLoop, false);
    // An unreadable condition or a missing parenthesis leaves this true, so the loop survives
    // without a condition. It is discarded only when the while or until is absent or the final
    // semicolon is missing.
    bool bKeep = true;
    if (CurrentCode() == tokWhile || CurrentCode() == tokUntil) {
        pLoop->bIsWhile = CurrentCode() == tokWhile;
        SkipToken();
        const CSourcePosition posParen = CurrentToken().pos;
        if (ExpectToken(tokLeftParen)) {
            pLoop->pCondition = ParseExpressionAfterToken(false);
            if (!pLoop->pCondition) {
                ReportAtCurrentToken(sevError, "%s", "Invalid 'do' condition");
            } else {
                ExpectCloseParen(posParen);
                bKeep = ExpectToken(tokSemicolon);
            }
        }
    } else {
        // The report goes to the start of the loop, as the current token may stand far below it
        // after a long body.
        ReportTextAt(pLoop->pos, sevError, "Invalid statement following 'do'");
        bKeep = false;
    }
    pLoop->LeaveScope(pEnclosing);
    return bKeep ? pLoop : Discard(pLoop, pEnclosing);
}

// for = "for" "(" [for-initializer] ";" [expression] ";" [expression] ")" statement
CStatement* ParseFor(CBlockStatement* pEnclosing) {
    ExpectToken(tokFor);
    auto* pLoop = new CForStatement;
    pLoop->EnterScope(pEnclosing);
    // Failure is assumed and cleared only after the body, so each break out of the single-pass
    // block below counts as a failure and still reaches LeaveScope.
    bool bFailed = true;
    const CSourcePosition posParen = CurrentToken().pos;
    do {
        if (!ExpectToken(tokLeftParen))
            break;
        // With no initializer the semicolon is consumed here; otherwise it is consumed as the end
        // of the initializer's own statement. Either way the condition comes next.
        if (CurrentCode() == tokSemicolon) {
            SkipToken();
        } else {
            pLoop->pInitializer = ParseForInitializer(pLoop);
            if (!pLoop->pInitializer)
                break;
        }
        // In "for (;;)" the condition stays null, which the semantic check accepts.
        if (CurrentCode() != tokSemicolon) {
            pLoop->pCondition = ParseExpressionAfterToken(false);
            if (!pLoop->pCondition)
                break;
        }
        if (!ExpectToken(tokSemicolon))
            break;
        // A null update is not tested by itself; the closing parenthesis decides whether the
        // header was sound. The argument is true here and for an expression statement, where the
        // value is not used, and false where a value is wanted.
        if (CurrentCode() != tokRightParen)
            pLoop->pUpdate = ParseExpressionAfterToken(true);
        if (!ExpectCloseParen(posParen))
            break;
        pLoop->pBody = ParseStatement(pLoop, false);
        // "for (i = 0; i < 3; i++);" draws the warning, while a semicolon on the next line is
        // taken as intended. The body is tested for null first because a failed statement gives
        // none.
        if (pLoop->pBody && pLoop->pBody->IsNullStatement() && SameLine(pLoop->pBody->pos, pLoop->pos))
            ReportAtCurrentToken(
                sevWarning, "%s",
                "Null statement (i.e. ';') found on same line for 'for' statment. Is this intentional?");
        bFailed = false;
    } while (false);
    pLoop->LeaveScope(pEnclosing);
    // The scope has been left, so the loop variable can now be handed to the enclosing block and
    // the node deleted.
    if (bFailed)
        return Discard(pLoop, pEnclosing);
    if (pLoop->pInitializer)
        pLoop->pInitializer->CheckMeaninglessStatement();
    if (pLoop->pUpdate)
        pLoop->pUpdate->IsMeaninglessStatement(true);
    return pLoop;
}

// for-initializer = declaration | expression-statement
CStatement* ParseForInitializer(CBlockStatement* pEnclosing) {
    const CToken& current = CurrentToken();
    CStatement* pStatement = nullptr;
    // The choice follows ParseStatement's: declaration keywords and typedef names make a
    // declaration, identifiers and prefix operators an expression. Other tokens are refused.
    if (StartsDeclaration(current.nCode) || NamesTypedef(current)) {
        pStatement = ParseDeclaration(pEnclosing, nullptr);
    } else if (current.nCode == tokIdentifier || current.nCode == tokIncrement ||
               current.nCode == tokDecrement) {
        pStatement = ParseExpressionStatement(pEnclosing);
    } else if (current.nCode == tokSemaphore) {
        ReportUnexpectedPrevious();
        // A node is returned despite the report because ParseFor takes null as failure and would
        // discard the whole loop.
        pStatement = new CTypedefStatement(nullptr);
    } else {
        ReportUnexpectedPrevious();
    }
    // ParseStatement is bypassed for the initializer, so its semantic check has to be called here.
    if (pStatement)
        pStatement->CheckSemantics();
    return pStatement;
}

// repeat = ("repeat" | "loop") "(" expression ")" statement
CStatement* ParseRepeat(CBlockStatement* pEnclosing) {
    ExpectEitherToken(tokLoop, tokRepeat);
    const CSourcePosition posParen = CurrentToken().pos;
    if (!ExpectToken(tokLeftParen))
        return nullptr;
    CExpression* pCount = ParseExpressionAfterToken(false);
    if (pCount && !ExpectCloseParen(posParen)) {
        // No node owns the count yet, so it must be deleted by hand on this way out.
        delete pCount;
        return nullptr;
    }
    auto* pLoop = new CRepeatStatement(pCount);
    // The scope opens only after the count is read, so the count is parsed in the enclosing scope,
    // unlike the condition of a while.
    pLoop->EnterScope(pEnclosing);
    pLoop->pBody = ParseStatement(pLoop, false);
    pLoop->LeaveScope(pEnclosing);
    return pLoop;
}

// switch = "switch" "(" expression ")" "{" statement-list "}"
CStatement* ParseSwitch(CBlockStatement* pEnclosing) {
    const CSourcePosition posSwitch = CurrentToken().pos;
    ExpectToken(tokSwitch);
    const CSourcePosition posParen = CurrentToken().pos;
    if (!ExpectToken(tokLeftParen))
        return nullptr;
    CExpression* pExpr = ParseExpressionAfterToken(false);
    if (!pExpr)
        return nullptr;
    if (!ExpectCloseParen(posParen)) {
        // As in ParseRepeat, the expression belongs to nobody until the statement is made.
        delete pExpr;
        return nullptr;
    }
    auto* pSwitch = new CSwitchStatement(pExpr);
    // The node is made only after its header is parsed, so its position is set back to the
    // keyword; the body then moves the end to its closing brace.
    pSwitch->pos = posSwitch;
    pSwitch->posEnd = posSwitch;
    // The switch is the scope and the enclosing block of its statements, which is how a case label
    // finds it as its break target.
    ParseBlockBody(pSwitch, true, true, pEnclosing);
    return pSwitch;
}

// case = "case" expression ":"
CStatement* ParseCase(CBlockStatement* /*pEnclosing*/) {
    if (!ExpectToken(tokCase))
        return nullptr;
    CExpression* pValue = ParseExpressionAfterToken(false);
    if (!pValue) {
        ReportAtCurrentToken(sevError, "%s", "'case' label must have a following expression");
        return nullptr;
    }
    // A label holds only its value. The statements after it are not its children but follow it as
    // siblings in the list of the switch.
    auto* pCase = new CCaseStatement(pValue);
    // A missing colon does not cost the label, whereas ParseDefault makes a node only when both of
    // its tokens are there.
    ExpectToken(tokColon);
    return pCase;
}

// default = "default" ":"
CStatement* ParseDefault(CBlockStatement* /*pEnclosing*/) {
    const bool bKeyword = ExpectToken(tokDefault);
    const bool bColon = ExpectToken(tokColon);
    return (bKeyword && bColon) ? new CDefaultStatement : nullptr;
}

// monitor = "monitor" "(" expression ")" block { "catch" ["(" constant-expression ")"] block }
CStatement* ParseMonitor(CBlockStatement* pEnclosing) {
    ExpectToken(tokMonitor);
    const CSourcePosition posParen = CurrentToken().pos;
    if (!ExpectToken(tokLeftParen))
        return nullptr;
    CExpression* pEvents = ParseExpressionAfterToken(false);
    if (!pEvents)
        return nullptr;
    if (!ExpectCloseParen(posParen)) {
        delete pEvents;
        return nullptr;
    }
    // The brace is checked before the node is made, so ParseBlockBody below cannot turn back for
    // lack of one, and a monitor always has a body.
    if (CurrentCode() != tokLeftBrace) {
        ReportTextAt(pEnclosing ? pEnclosing->pos : CurrentToken().pos, sevError,
                     "Expected <stmt block> as part of 'MONITOR' statement");
        delete pEvents;
        return nullptr;
    }
    auto* pMonitor = new CMonitorStatement(pEvents);
    // The node starts at the closing parenthesis of the event expression, the last token consumed.
    pMonitor->pos = PreviousToken().pos;
    pMonitor->posEnd = pMonitor->pos;
    ParseBlockBody(pMonitor, true, true, pEnclosing);
    while (CurrentCode() == tokCatch) {
        const CSourcePosition posCatch = CurrentToken().pos;
        SkipToken();
        if (CurrentCode() == tokLeftBrace) {
            // A bare "catch" is stored with mask 0. That stays unambiguous because a written mask
            // of zero is refused below. The block gets pEnclosing, not the monitor, as its
            // enclosing block, since the monitor's scope was left with its body.
            pMonitor->AddCatch(0, ParseBlock("Catch block", pEnclosing), posCatch);
            continue;
        }
        const CSourcePosition posCatchParen = CurrentToken().pos;
        int32_t nMask = 0;
        CTypeDescriptor maskType;
        if (!ExpectToken(tokLeftParen) || !ParseConstantExpression(nMask, maskType)) {
            ReportTextAt(pMonitor->pos, sevError, "Illegal 'catch' statement format");
            // A malformed clause ends the list but not the statement: the monitor is returned with
            // the clauses read so far.
            break;
        }
        if (nMask == 0) {
            ReportTextAt(pMonitor->pos, sevError, "'catch' event list is zero!");
            break;
        }
        ExpectCloseParen(posCatchParen);
        // Every stored clause has a block: a mask without one is a malformed clause.
        if (CurrentCode() != tokLeftBrace) {
            ReportTextAt(pMonitor->pos, sevError, "Illegal 'catch' statement format");
            break;
        }
        // The brace was confirmed just above, so ParseBlock returns a block and not null.
        pMonitor->AddCatch(nMask, ParseBlock("Catch block", pEnclosing), posCatch);
    }
    return pMonitor;
}

// program = "program" "(" constant-expression ")" ";"   (the program slot 1 to 5)
CStatement* ParseProgramNumber(CBlockStatement* /*pEnclosing*/) {
    ExpectToken(tokProgram);
    const CSourcePosition posParen = CurrentToken().pos;
    if (!ExpectToken(tokLeftParen))
        return nullptr;
    CExpression* pNumber = ParseExpressionAfterToken(false);
    if (!pNumber) {
        ReportAtCurrentToken(sevError, "%s", "Invalid program number");
        return nullptr;
    }
    // Simplifying comes first so that a constant expression such as "1 + 2" can pass the test for
    // a constant. The result replaces the old pointer, and it is the one deleted below.
    pNumber = SimplifyExpressionTree(pNumber);
    if (!pNumber->IsConstant()) {
        ReportAtCurrentToken(sevError, "%s", "Program number must be constant integer");
    } else {
        const int32_t nNumber = pNumber->GetIntegerValue();
        // The number is written from 1 and stored from 0: "program(3);" stores 2. A number out of
        // range is reported and the stored one stays as it was.
        if (nNumber < 1 || nNumber > 5)
            ReportAtCurrentToken(sevError, "%s", "Program number must be 1 to 5");
        else
            TheCompilation().programCounters.ProgramNumber = nNumber - 1;
    }
    // The expression has served its purpose and enters no tree, so it is deleted whether or not
    // the number was valid.
    delete pNumber;
    ExpectCloseParen(posParen);
    ExpectToken(tokSemicolon);
    return nullptr;
}

// A statement that starts with "else": reported, and the token after it too.
CStatement* ParseMisplacedElse(CBlockStatement* /*pEnclosing*/) {
    ReportAtCurrentToken(sevError, "%s", "Unexpected 'else'. Ignored.");
    // Skipping the "else" guarantees progress, so ParseStatementList does not skip another token
    // because of the null answer.
    SkipToken();
    ReportUnexpectedCurrent();
    return nullptr;
}

} // namespace
