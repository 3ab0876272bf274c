// The procedure parser: procedures, inline and intrinsic procedures with their parameter lists,
// bodies and asm operand lists, and the old "sub" form. A procedure body that follows its
// prototype takes the prototype's symbol over: the new symbol is superseded, and the body's
// parameters give way to the prototype's.
#include "compiler/frontend/calls.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/initializers.h"
#include "compiler/frontend/parser.h"
#include "compiler/frontend/preprocessor_system_include.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/frontend/symbols.h"
#include "compiler/ir/compile_options.h"
#include "core/compile_message.h"
#include "core/view_services.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// procedure = "(" [parameter { "," parameter } ["," "..."]] ")" (";" | block | "asm" asm-list ";")
// parameter = declaration-specifiers identifier ["=" initializer]
CProcedureCodeSegment* ParseProcedure(CBlockStatement* pEnclosing, const std::string& strName,
                                      CDeclarationType& record, bool bHasParameterList) {
    // The record belongs to the caller and is used twice: first for the procedure's own type, then
    // again for each parameter's specifiers. The segment is therefore created before the list is
    // read, and a caller must not expect the procedure's type in the record afterwards.
    record.bConst = false;
    record.bStatic = false;
    CProcedureCodeSegment* pSegment;
    int nKind;
    // Intrinsic is tested first, so a procedure marked both intrinsic and inline becomes an
    // intrinsic one.
    if (record.bIntrinsic) {
        pSegment = new CIntrinsicProcedureCodeSegment(record, strName);
        nKind = procBuiltIn;
    } else if (record.bInline) {
        pSegment = new CInlineProcedureCodeSegment(record, strName);
        nKind = procInline;
    } else {
        pSegment = new CProcedureCodeSegment(record, procSubroutine, strName);
        nKind = procSubroutine;
    }
    pSegment->EnterScope(pEnclosing);
    bool bOpenArguments = false;
    if (bHasParameterList) {
        // The caller has already taken the '('. Stopping at tokEOF as well keeps an unclosed list
        // from looping at the end of the input.
        while (CurrentCode() != tokRightParen && CurrentCode() != tokEOF) {
            if (CurrentCode() == tokEllipsis) {
                bOpenArguments = true;
                SkipToken();
                if (CurrentCode() == tokRightParen)
                    break;
                ExpectToken(tokRightParen);
                if (!AcceptToken(tokComma))
                    break;
                continue;
            }
            ParseDeclSpecifiers(record);
            // The name is copied before ExpectToken moves past the identifier.
            const std::string strParameter = CurrentToken().GetText();
            const bool bNamed = ExpectToken(tokIdentifier);
            const bool bChecked = CheckDeclarationType(record, strParameter, declKindParameter);
            CProcedureSymbol* pProcedure = pSegment->pProcedureSymbol;
            // A parameter without a name or with a refused type is not declared, but the loop goes
            // on at the next comma, so later parameters are still read.
            if (bNamed && bChecked && pProcedure && pProcedure->IsProcedure()) {
                CVariableDeclaration* pParameter = ParseVariableDeclarator(
                    pSegment, strParameter, record, nullptr, pProcedure, CurrentToken().pos);
                if (pParameter) {
                    pSegment->AddParameterDeclaration(pParameter);
                    FinishSymbolAllocation(pParameter->pVariable);
                    // The call supplies the value, so a parameter counts as assigned even if no
                    // statement in the body writes to it.
                    pParameter->pVariable->bAssigned = 1;
                }
            }
            if (!AcceptToken(tokComma))
                break;
        }
        ExpectCloseParen(pSegment->pos);
    }
    // For a definition this must run after ReconcileProcedureDefinition, which may put the
    // prototype's symbol in the segment; run earlier, the flag would land on the superseded
    // symbol.
    auto ApplyOpenArguments = [&]() {
        CProcedureSymbol* pProcedure = pSegment->pProcedureSymbol;
        if (!bOpenArguments || !pProcedure)
            return;
        pProcedure->bOpenArguments = 1;
        if (!pProcedure->IsBuiltIn())
            ReportTextAtNode(pSegment, sevError,
                             "Variable Argument list (i.e. '...') only supported for intrinsic functions");
    };
    // The scope the segment entered is left exactly once, whichever form follows.
    bool bScopeLeft = false;
    auto ParseBody = [&]() {
        if (CurrentCode() == tokLeftBrace) {
            pSegment->bHasBody = true;
            ParseBlockBody(pSegment, false, false, nullptr);
        } else {
            ReportTextAtNode(pSegment, sevError, "No body declared for procedure");
        }
        // The scope is left while the '}' is still to be taken, so the token after it is read with
        // the enclosing scope back in force.
        pSegment->FindMainTaskSegment();
        pSegment->LeaveScope(pEnclosing);
        bScopeLeft = true;
        ExpectToken(tokRightBrace);
    };
    // A prototype: the ';' is left current for the caller, and ParseSub, for one, takes it
    // afterwards. The scope is left at the end of the function.
    if (CurrentCode() == tokSemicolon) {
        if (pSegment->pProcedureSymbol)
            pSegment->pProcedureSymbol->nDeclarationState = declPrototype;
        ApplyOpenArguments();
    } else {
        // Done before the body is parsed, so that its statements are read with the segment already
        // tied to the symbol that remains.
        ReconcileProcedureDefinition(pSegment, nKind);
        ApplyOpenArguments();
        CProcedureSymbol* pSymbol = pSegment->pProcedureSymbol;
        if (pSymbol && pSymbol->IsBuiltIn()) {
            if (CurrentCode() == tokLeftBrace) {
                ReportTextAtNode(pSegment, sevError,
                                 "internal 'intrinsic' qualifier must be paired with 'asm' definition");
                ParseBody();
            } else if (CurrentCode() == tokAsm) {
                ParseAsmList(pSegment);
                pSegment->LeaveScope(pEnclosing);
                bScopeLeft = true;
                ExpectToken(tokSemicolon);
            } else {
                // Neither '{' nor "asm" follows, so nothing is read here and the scope is left
                // below.
                ReportTextAtNode(pSegment, sevError, "No 'asm' instructions declared for intrinsic");
            }
        } else {
            ParseBody();
        }
    }
    if (!bScopeLeft)
        pSegment->LeaveScope(pEnclosing);
    return pSegment;
}

// Ties a definition to its earlier prototype. If one is found, the prototype's symbol survives: it
// takes over the flags, the defining block and the segment, and the body's symbol is superseded.
// Without a symbol, or when HasBody is false, nothing changes.
void ReconcileProcedureDefinition(CProcedureCodeSegment* pSegment, int nKind) {
    CProcedureSymbol* pSymbol = pSegment ? pSegment->pProcedureSymbol : nullptr;
    if (!pSymbol || !pSymbol->HasBody())
        return;
    CProcedureSymbol* pPrototype = FindMatchingPrototype(pSegment, nKind);
    // The duplicate check asks for a score of 5 or more, so two bodies whose parameters differ in
    // const alone are not reported.
    if (!pPrototype) {
        // A second body for the same procedure would be a further procedure that nothing calls.
        for (CSymbol* pOther = FindNextOverload(pSymbol); pOther; pOther = FindNextOverload(pOther)) {
            auto* pDefined = dynamic_cast<CProcedureSymbol*>(pOther);
            if (pDefined && pDefined->HasBody() && pDefined->nProcedureKind == nKind &&
                CompareParameterLists(pSymbol, pDefined) >= 5) {
                ReportTextAtNode(pSegment, sevError,
                                 "Procedure '" + pSymbol->GetSignatureText() + "' already has a body");
                break;
            }
        }
        if (pSymbol->nDeclarationState == declBodyOnly) {
            pSymbol->nDeclarationState = declBodyAndPrototype;
            pSymbol->posDeclared = PreviousToken().pos;
        }
        return;
    }
    // Both symbols end with the union of their flags: if one was read and the other assigned, both
    // are then read and assigned.
    pPrototype->bRead |= pSymbol->bRead;
    pPrototype->bAssigned |= pSymbol->bAssigned;
    pPrototype->bUpdated |= pSymbol->bUpdated;
    pSymbol->bRead = pPrototype->bRead;
    pSymbol->bAssigned = pPrototype->bAssigned;
    pSymbol->bUpdated = pPrototype->bUpdated;
    if (pSymbol->bDeprecated && !pPrototype->bDeprecated) {
        pPrototype->ReportMessage(
            sevError,
            "'deprecated' attribute found on procedure definition but not on  prototype declaration");
        // Set in spite of the error, so that the surviving symbol carries the attribute.
        pPrototype->bDeprecated = 1;
    }
    pPrototype->pDefiningBlock = pSymbol->pDefiningBlock;
    pPrototype->pCodeSegment = pSegment;
    CIntrinsicParameterSymbol* pBody = GetFirstParameter(pSymbol);
    CIntrinsicParameterSymbol* pProto = GetFirstParameter(pPrototype);
    CVariableDeclaration* pDeclaration = pSegment->pParameterDeclarations;
    // Walks the body's parameters, the prototype's parameters and the segment's declarations in
    // step. Each declaration is turned to the prototype's parameter, because the body's own
    // parameters go out of use with their symbol.
    while (pBody && pProto) {
        // Fetched before CheckPrototypeAgainstBody is called, so the walk does not depend on what
        // that call does to pBody.
        CIntrinsicParameterSymbol* pNextBody = GetNextParameter(pBody);
        if (pDeclaration && pDeclaration->pVariable == pBody)
            pDeclaration->pVariable = pProto;
        CheckPrototypeAgainstBody(pBody, pProto);
        pBody = pNextBody;
        pProto = GetNextParameter(pProto);
        if (pDeclaration)
            pDeclaration = pDeclaration->pNextDeclaration;
    }
    // Comes after the loop, which still needs the parameter list of pSymbol.
    pSymbol->Supersede(pPrototype);
    if (pPrototype->bInSystemFile && !pSymbol->bInSystemFile)
        ForgetSystemIncludeState(); // the system prototype now holds the user's body
    pSegment->pProcedureSymbol = pPrototype;
    pPrototype->nDeclarationState = declBodyAndPrototype;
}

// Looks through the other overloads of the same kind that have no body. A score of 5 or 6 is
// returned at once; a 3 or 4, where just const differs, is held back in case a full match follows.
// Among several of those the last one found is returned.
CProcedureSymbol* FindMatchingPrototype(CProcedureCodeSegment* pSegment, int nKind) {
    CProcedureSymbol* pSymbol = pSegment ? pSegment->pProcedureSymbol : nullptr;
    if (!pSymbol)
        return nullptr;
    CProcedureSymbol* pRemembered = nullptr;
    for (CSymbol* pOther = FindNextOverload(pSymbol); pOther; pOther = FindNextOverload(pOther)) {
        auto* pCandidate = dynamic_cast<CProcedureSymbol*>(pOther);
        if (!pCandidate || pCandidate == pSymbol || pCandidate->HasBody() ||
            pCandidate->nProcedureKind != nKind)
            continue;
        const int nMatch = CompareParameterLists(pSymbol, pCandidate);
        if (nMatch >= 5)
            return pCandidate;
        if (nMatch >= 3)
            pRemembered = pCandidate;
    }
    return pRemembered;
}

// Scores how well two parameter lists agree: 0 for no match, 3 or 4 when they differ in const
// alone, 5 when they are identical, 6 when they are identical and hold a compile-time constant.
// Callers compare against 3 and 5, so the order of the scores matters. Two empty lists with equal
// return types give 5.
int CompareParameterLists(CProcedureSymbol* pDefinition, CProcedureSymbol* pCandidate) {
    if (!pDefinition || !pCandidate)
        return 0;
    // The return type takes part in the match, so procedures that differ in it alone score 0.
    if (pDefinition->nBaseType != pCandidate->nBaseType || pDefinition->pTypedef != pCandidate->pTypedef)
        return 0;
    bool bCompileConstPair = false;
    bool bConstPair = false;
    bool bIdentical = true;
    CIntrinsicParameterSymbol* pD = GetFirstParameter(pDefinition);
    CIntrinsicParameterSymbol* pC = GetFirstParameter(pCandidate);
    // pC is tested at the top of each round, so GetNextParameter is not called on a null candidate
    // parameter.
    for (; pD; pD = GetNextParameter(pD), pC = GetNextParameter(pC)) {
        if (!pC)
            return 0;
        if (pD->nBaseType != pC->nBaseType || pD->GetStorageDataType() != pC->GetStorageDataType() ||
            pD->pTypedef != pC->pTypedef || pD->IsCompileConst() != pC->IsCompileConst())
            return 0;
        if (pD->IsCompileConst()) {
            bCompileConstPair = true;
        } else if (pD->bConst && pC->bConst) {
            bConstPair = true;
        } else if ((pD->bConst != 0) != (pC->bConst != 0)) {
            bIdentical = false;
        }
    }
    // The candidate has parameters left over, so the lists differ in length.
    if (pC)
        return 0;
    if (bIdentical)
        return bCompileConstPair ? 6 : 5;
    // Definition (const int a, int b) against prototype (const int a, const int b): a is const in
    // both and b differs, which gives 4. With b as the sole parameter there is no const pair and
    // the score is 3.
    return bConstPair ? 4 : 3;
}

namespace {

struct AsmKindRow {
    const char* pszWord;
    int nKind;
};

// The operand kinds of an asm list, by their words.
const AsmKindRow g_asmKindTable[] = {
    {"byte", 0},
    {"word", 1},
    {"functionReturn", 2},
    {"parameterIndex", 3},
    {"parameterIndexByte", 4},
    {"taskNameConstant", 5},
    {"taskNameVariable", 6},
    {"variable", 7},
    {"shortVariable", 8},
    {"variableRefByte", 9},
    {"variableRefWord", 10},
    {"variableRefLong", 11},
    {"variableRefFloat", 12},
    {"variableRefRAM", 13},
    {"variableRefPointer", 14},
    {"variableRefString", 15},
    {"voidPtr", 16},
    {"varArgList", 17},
    {"stringConstant", 18},
    {"filenameExists", 19},
    {"validNxtFileName", 20},
    {"variableRefFNExists", 21},
};

// The kind a word names, or -1.
int AsmKindOfWord(const std::string& strWord) {
    for (const AsmKindRow& row : g_asmKindTable)
        if (strWord == row.pszWord)
            return row.nKind;
    return -1;
}

} // namespace

// asm-list = "asm" "(" asm-item { "," asm-item } ")"
// asm-item = kind-word ["(" expression ")"] | expression
bool ParseAsmList(CProcedureCodeSegment* pSegment) {
    auto* pIntrinsic = dynamic_cast<CIntrinsicProcedureCodeSegment*>(pSegment);
    ExpectToken(tokAsm);
    // Kept for the closing checks of the operands and of the whole list.
    const CSourcePosition posParen = CurrentToken().pos;
    if (!ExpectToken(tokLeftParen))
        return false;
    // The ';' and the end of input also stop the loop, so a list without its ')' does not run into
    // the code that follows.
    while (CurrentCode() != tokRightParen && CurrentCode() != tokSemicolon && CurrentCode() != tokEOF) {
        const CToken& current = CurrentToken();
        // "byte" and "word" have token codes of their own, so a test for identifiers alone would
        // miss these two kind words.
        const int nWordKind =
            (current.nCode == tokIdentifier || current.nCode == tokByte || current.nCode == tokWord)
                ? AsmKindOfWord(current.GetText())
                : -1;
        int nKind = 0;
        CExpression* pExpr = nullptr;
        if (nWordKind >= 0) {
            nKind = nWordKind;
            SkipToken();
            // Kinds 2 (functionReturn) and 17 (varArgList) stand alone without parentheses, so
            // their operand stays null.
            if (nKind != 2 && nKind != 17) {
                ExpectToken(tokLeftParen);
                pExpr = ParseCheckedOperand();
                ExpectCloseParen(posParen);
            }
        } else {
            // An expression without a kind word goes in as kind 0, the same as "byte".
            pExpr = ParseExpressionAfterToken(true);
        }
        // An accepted expression is left with the operand list. A refused one is still owned here
        // and is deleted before the return; for a null operand the delete does nothing.
        if (!pIntrinsic || !pIntrinsic->pAsmList->AddOperand(nKind, pExpr)) {
            ReportTextAtNode(pSegment, sevSevere, "Too many code generation commands in 'asm' statement");
            delete pExpr;
            return false;
        }
        if (!AcceptToken(tokComma))
            break;
    }
    ExpectCloseParen(posParen);
    return true;
}

// sub = "sub" identifier ["(" parameters ")"] body
CProcedureCodeSegment* ParseSub(CBlockStatement* pEnclosing) {
    ExpectToken(tokSub);
    const std::string strName = CurrentToken().GetText();
    // Without a name no segment is created, so the caller must be ready for a null result.
    if (!ExpectToken(tokIdentifier))
        return nullptr;
    CDeclarationType record;
    // A sub has no specifiers in the source, so the record holds just the defaults set here.
    InitDeclarationType(record);
    // Takes the '(' if there is one, as ParseProcedure expects to start behind it; without one, no
    // list is read.
    const bool bHasList = AcceptToken(tokLeftParen);
    CProcedureCodeSegment* pSegment = ParseProcedure(pEnclosing, strName, record, bHasList);
    // Takes the ';' that ParseProcedure leaves current after a prototype; after a body it is
    // optional.
    AcceptToken(tokSemicolon);
    return pSegment;
}
