// Procedures, calls and overloads. A name may be declared several times with different parameter
// lists; a call takes the overload whose parameters fit its arguments best. Each candidate keeps a
// level (3 exact, 2 numeric widening or a bool/number change, 1 a typedef or void conversion, 0 no
// match), a total cost of its conversions (lower is better) and a score of its parameters'
// qualifiers (higher is better); the highest level wins, then the lowest total, then the score.
#include "compiler/frontend/calls.h"

#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/initializers.h"
#include "compiler/frontend/parser_state.h"
#include "compiler/frontend/statements.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/frontend/symbols.h"
#include "core/compile_message.h"
#include "core/platform_model.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

std::string FormatCallText(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
std::string FormatCallText(const char* pszFormat, ...) {
    char buffer[1200];
    va_list args;
    va_start(args, pszFormat);
    std::vsnprintf(buffer, sizeof(buffer), pszFormat, args);
    va_end(args);
    return buffer;
}

constexpr int kMaxOverloadArguments = 20;
constexpr int kMaxOverloadParameters = 20;
constexpr int kMaxOverloadCandidates = 50;

} // namespace

CIntrinsicParameterSymbol* GetFirstParameter(CProcedureSymbol* pProcedure) {
    return pProcedure ? dynamic_cast<CIntrinsicParameterSymbol*>(pProcedure->pParameters) : nullptr;
}

CIntrinsicParameterSymbol* GetNextParameter(CIntrinsicParameterSymbol* pParameter) {
    return pParameter ? dynamic_cast<CIntrinsicParameterSymbol*>(pParameter->pNextParameter) : nullptr;
}

// ---- definitions ---------------------------------------------------------------------------------

// Tasks are numbered from 1 (main is 0). The counter admits exactly the platform's number of
// tasks, main included, so that every task has a slot in the task map and the debug status block.
CProcedureSymbol* DefineProcedure(CBlockStatement* pDefiningBlock, int nKind, const std::string& strName,
                                  const CDeclarationType& declaration, const CSourcePosition& position,
                                  CBlockStatement* pCodeSegment) {
    const bool bDefiningTask = nKind == procTask || nKind == procMainBody;
    CSymbol* pFound = TheCompilation().pGlobalSymbolTable
                          ? LookupSymbol(TheCompilation().pGlobalSymbolTable, strName, false)
                          : nullptr;
    if (pFound && TheCompilation().pCurrentSymbolTable &&
        pFound->nScopeLevel == TheCompilation().pCurrentSymbolTable->nScopeLevel && !pFound->IsTask() &&
        !pFound->IsProcedure())
        ReportAt(position, sevError, "Duplicate definition for name '%s'.", strName.c_str());
    if (pFound && pFound->IsTask() && bDefiningTask) {
        auto* pTask = dynamic_cast<CProcedureSymbol*>(pFound);
        if (pTask && pTask->nDeclarationState == declPrototype) {
            pTask->pDefiningBlock = pDefiningBlock;
            if (pCodeSegment)
                pTask->pCodeSegment = pCodeSegment;
            return pTask;
        }
        ReportAt(position, sevError, "Duplicate definition for task '%s'.", strName.c_str());
    }
    auto* pProcedure =
        new CProcedureSymbol(nKind, strName, declaration, position, pDefiningBlock, pCodeSegment);
    if (nKind <= procSubroutine) {
        pProcedure->nProcedureIndex = -1; // the code segments number the subroutines
    } else if (nKind == procMainBody || strName == "main") {
        pProcedure->nProcedureIndex = 0;
    } else {
        const int nLimit = GetPlatformDescriptor().nMaxTasks;
        if (TheCompilation().programCounters.nTaskCounter + 1 < nLimit) {
            ++TheCompilation().programCounters.nTaskCounter;
        } else {
            ReportAt(position, sevFatal, "%s",
                     FormatCallText("Exceeded task limit (%d entries). Procedure/task '%s'.", nLimit,
                                    strName.c_str())
                         .c_str());
        }
        pProcedure->nProcedureIndex = TheCompilation().programCounters.nTaskCounter;
    }
    pProcedure->nDeclarationState = declBodyOnly;
    return pProcedure;
}

// ---- procedure segments --------------------------------------------------------------------------

// A procedure's code segment defines its procedure as it is made, at the name just read: the
// segments of procedures are made where procedures are defined.
CProcedureCodeSegment::CProcedureCodeSegment(const CDeclarationType& declaration, int nKind,
                                             const std::string& strName) {
    pProcedureSymbol = DefineProcedure(this, nKind, strName, declaration, PreviousToken().pos, this);
    if (pProcedureSymbol && pProcedureSymbol->nScopeLevel > 1)
        pProcedureSymbol->ReportMessage(sevError, "Functions must be defined at main scope level");
}

CIntrinsicProcedureCodeSegment::CIntrinsicProcedureCodeSegment(const CDeclarationType& declaration,
                                                               const std::string& strName)
    : CExpandableProcedureCodeSegment(declaration, procBuiltIn, strName), pAsmList(new CAsmStatement) {}

// ---- resolving a call ----------------------------------------------------------------------------

namespace {

void DefineImplicitProcedure(CProcedureCallExpr* pCall, const std::string& strName,
                             const CSourcePosition& position, bool bAssumeGlobal) {
    CDeclarationType declaration;
    declaration = MakeDeclarationOfType(g_typeVoid);
    CProcedureSymbol* pProcedure =
        DefineProcedure(TheCompilation().pCurrentScope, bAssumeGlobal ? procSubroutine : procInline, strName,
                        declaration, position);
    // Procedures live at the global level: the call in a task body must not take its procedure
    // with it when the body's scope closes, or the body defined later would not complete it.
    if (TheCompilation().pGlobalSymbolTable && pProcedure->bInLevelList && pProcedure->nScopeLevel > 1) {
        RemoveSymbolFromLevel(TheCompilation().pGlobalSymbolTable, pProcedure);
        AddSymbolToLevel(TheCompilation().pGlobalSymbolTable, pProcedure, 1);
    }
    pProcedure->bImplicit = 1;
    pProcedure->nDeclarationState = declPrototype;
    pCall->pProcedure = pProcedure;
    pCall->bReported = true;
}

} // namespace

void ResolveProcedureCall(CProcedureCallExpr* pCall, const std::string& strName,
                          const CSourcePosition& position, bool bAssumeGlobal) {
    if (!pCall)
        return;
    CSymbol* pFound = TheCompilation().pGlobalSymbolTable
                          ? LookupSymbol(TheCompilation().pGlobalSymbolTable, strName, true)
                          : nullptr;
    if (!pFound) {
        if (bAssumeGlobal)
            ReportAtNode(pCall, sevInfo, "Undefined procedure '%s'. Global subroutine assumed.", strName);
        else
            ReportAtNode(pCall, sevError, "Undefined procedure '%s'.", strName);
        DefineImplicitProcedure(pCall, strName, position, bAssumeGlobal);
        return;
    }
    if (pFound->IsProcedure()) {
        if (pFound->IsTask())
            ReportTextAtNode(
                pCall, sevError,
                FormatCallText("Trying to call task '%s' as a function. Use 'startTask(%s)' instead",
                               pFound->GetName().c_str(), pFound->GetName().c_str()));
        pCall->pProcedure = dynamic_cast<CProcedureSymbol*>(pFound);
        pFound->bRead = 1;
        return;
    }
    ReportAtNode(pCall, sevError, "Variable '%s' is not a Procedure.", pFound->GetName());
    if (TheCompilation().nCompilePass == passBuildSyntax ||
        TheCompilation().nCompilePass == passAssignAddresses)
        pFound->Report(sevError, "Variable '%s' is subsequently used as a procedure", pFound->GetName());
    DefineImplicitProcedure(pCall, strName, position, bAssumeGlobal);
}

void CheckCallParameterCount(CProcedureCallExpr* pCall) {
    if (!pCall)
        return;
    CProcedureSymbol* pProcedure = pCall->pProcedure;
    if (!pProcedure || !pProcedure->IsProcedure()) {
        ReportAtNode(pCall, sevError, "'%s' is not a procedure", pCall->GetText());
        return;
    }
    CCallArgument* pArgument = pCall->pFirstArgument;
    for (CIntrinsicParameterSymbol* pParameter = GetFirstParameter(pProcedure); pParameter;
         pParameter = GetNextParameter(pParameter)) {
        if (!pArgument) {
            if (!pParameter->HasInitializer()) {
                ReportAtNode(pCall, sevSevere, "Too few parameters in call to '%s'.", pProcedure->GetName());
                break;
            }
            continue;
        }
        pParameter->AddReference(pArgument->pos);
        pParameter->bAssigned = 1;
        if (pParameter->nIndirection == indReference && pArgument->pExpression) {
            CExpression* pPassedExpression = pArgument->pExpression;
            while (auto* pParen = ExpressionAs<CParenExpr>(pPassedExpression))
                pPassedExpression = pParen->pOperand;
            CVariableSymbol* pPassed = pPassedExpression ? pPassedExpression->GetSymbol() : nullptr;
            if (pPassed) {
                pPassed->bAssigned = 1;
                // The callee may write through the reference, and it needs an address: an
                // expanded procedure's parameter passed on so gets a copy of its argument, not
                // the caller's variable nor a constant.
                if (pPassed->IsParameter())
                    static_cast<CIntrinsicParameterSymbol*>(pPassed)->bWrittenByBody = 1;
            }
        }
        pArgument = pArgument->pNextArgument;
    }
    if (pArgument && !pProcedure->bOpenArguments)
        ReportAtNode(pCall, sevSevere, "Too Many parameters in call to '%s'.", pProcedure->GetName());
}

// ---- overloads -----------------------------------------------------------------------------------

namespace {

// What one argument brings to a candidate: its expression (null when the call has none there) and
// its type.
struct CallArgument {
    CExpression* pExpression = nullptr;
    CTypeDescriptor type{nullptr, btVoid, 1, indNone};
};

struct Conversion {
    int nClass = 0;
    int nCost = 0;
    std::string strText; // for the candidate listing
};

std::string ArgumentText(CExpression* pExpression) {
    return pExpression ? pExpression->GetText() : std::string();
}

std::string TypedefName(CSymbol* pTypedef) {
    return pTypedef ? pTypedef->GetName() : std::string();
}

// The typedef behind a chain of aliases.
CSymbol* ResolvedTypedef(CSymbol* pTypedef) {
    if (!pTypedef)
        return nullptr;
    return pTypedef->GetResolvedTypeDescriptor().pTypedef;
}

// The level class of a data-type difference: equal, wider parameter, narrower parameter.
int ByWidth(int a, int nPd, int nEqual, int nWider, int nNarrower) {
    if (a == nPd)
        return nEqual;
    return a < nPd ? nWider : nNarrower;
}

// The type a declared type stands for: a typedef alias is the type it names, to the end of its
// chain; a struct or an enum is itself.
CTypeDescriptor StoodForType(const CTypeDescriptor& type) {
    return type.pTypedef ? type.pTypedef->GetResolvedTypeDescriptor() : type;
}

// Whether an argument of the type can be bound to the reference or pointer parameter: a typedef
// names the same type as the type it stands for, so both sides are compared by what they stand
// for, a struct or an enum by its identity and a number by its data type.
bool SameReferredType(CIntrinsicParameterSymbol* pParameter, const CTypeDescriptor& argumentType) {
    const CTypeDescriptor parameter = StoodForType(pParameter->GetTypeDescriptor());
    const CTypeDescriptor argument = StoodForType(argumentType);
    if (parameter.pTypedef || argument.pTypedef)
        return parameter.pTypedef == argument.pTypedef;
    return parameter.nDataType == argument.nDataType;
}

// The array an argument names whole (an array variable or member without its index), else null.
const CVariableSymbol* WholeArrayArgument(CExpression* pExpression) {
    while (pExpression && pExpression->GetMemberExpression())
        pExpression = pExpression->GetMemberExpression();
    if (!pExpression || pExpression->IsIndexed())
        return nullptr;
    const CVariableSymbol* pSymbol = pExpression->GetSymbol();
    return pSymbol && pSymbol->IsArray() ? pSymbol : nullptr;
}

// An array parameter takes a whole array of its shape, whatever typedef either is declared
// through: the procedure reaches every element it declares.
bool SameArrayShape(CIntrinsicParameterSymbol* pParameter, CExpression* pExpression) {
    if (!pParameter->IsArray())
        return true;
    const CVariableSymbol* pArray = WholeArrayArgument(pExpression);
    if (!pArray)
        return false;
    const CArrayBounds& parameter = pParameter->GetDimensions();
    const CArrayBounds& argument = pArray->GetDimensions();
    return parameter.dims[0].nElementCount == argument.dims[0].nElementCount &&
           parameter.dims[1].nElementCount == argument.dims[1].nElementCount;
}

// The qualifier score of the parameter against the argument; false when the argument cannot be
// passed at all.
bool AddQualifierScore(CIntrinsicParameterSymbol* pParameter, const CallArgument* pArgument, int& nScore) {
    CExpression* pValue = pArgument ? pArgument->pExpression : nullptr;
    const bool bDefault = !pValue;
    if (bDefault) {
        pValue = GetInitializerFirstExpression(pParameter->pInitializer);
        if (!pValue)
            return false;
    }
    const bool bReadOnly = pValue->IsReadOnly();
    if ((pParameter->nIndirection == indPointer || pParameter->nIndirection == indReference) &&
        !pParameter->bConst && !bDefault && !pParameter->bVoidSeen) {
        if (!SameReferredType(pParameter, pArgument->type) || !SameArrayShape(pParameter, pValue) ||
            pValue->IsConstant() || bReadOnly)
            return false;
    }
    if (pParameter->IsCompileConst()) {
        if (!bReadOnly && !bDefault)
            return false;
        nScore += 1000;
    }
    if (!pParameter->bConst)
        nScore += 10;
    else if (bReadOnly || bDefault)
        nScore += 100;
    else
        nScore += pValue->IsConstant() ? 100 : 10;
    return true;
}

Conversion ClassifyArgument(CIntrinsicParameterSymbol* pParameter, const CallArgument* pArgument) {
    Conversion result;
    if (!pArgument) {
        result.nClass = pParameter->HasInitializer() ? 8 : 0;
        return result;
    }
    if (pParameter->bVoidSeen) {
        result.nClass = 8;
        return result;
    }
    const CTypeDescriptor& argumentType = pArgument->type;
    CSymbol* pAt = argumentType.pTypedef;
    const int nAb = argumentType.nBaseType;
    CSymbol* pPt = pParameter->pTypedef;
    const int nPb = pParameter->nBaseType;
    const CTypeDescriptor parameterType = pParameter->GetTypeDescriptor();
    const int nRb = ResolveBaseType(parameterType);
    const int nPd = pParameter->GetStorageDataType();
    const int a = pAt ? pAt->GetResolvedTypeDescriptor().nDataType : argumentType.nDataType;
    const int nWiden = (nPd >= 0 && nPd <= 2) ? nPd - a : (nPd == 3 ? 3 : 6);
    const std::string strArgument = ArgumentText(pArgument->pExpression);

    if (ResolveBaseType(argumentType) == nRb) {
        if (!pAt) {
            const int nPtBase = pPt ? ResolveBaseType(pPt->GetTypeDescriptor()) : btVoid;
            if (!pPt || nPtBase <= btBool || (nPtBase >= btBad && nPtBase <= btString)) {
                result.nClass = ByWidth(a, nPd, 8, 7, 6);
                result.nCost = nWiden;
            }
            return result;
        }
        // A struct or an enum named through an alias on either side is the same type.
        CSymbol* pStoodFor = ResolvedTypedef(pAt);
        if (pAt == pPt || pStoodFor == pPt || (pStoodFor && pStoodFor == ResolvedTypedef(pPt))) {
            result.nClass = 8;
            return result;
        }
        if (!pAt->IsCompatibleWith(parameterType))
            return result;
        result.strText =
            pPt ? FormatCallText("Converting variable '%s' from typedef '%s' to typedef '%s'",
                                 strArgument.c_str(), TypedefName(pAt).c_str(), TypedefName(pPt).c_str())
                : FormatCallText("Converting variable '%s' from typedef '%s' to numeric '%s'",
                                 strArgument.c_str(), TypedefName(pAt).c_str(), GetDataTypeName(nPd));
        result.nClass = ByWidth(a, nPd, 4, 3, 2);
        result.nCost = result.nClass == 3 ? nWiden : 0;
        return result;
    }
    if (nAb == btNumeric && nPb == btBool) {
        result.nClass = 6;
        return result;
    }
    if (nAb == btBool && nPb == btNumeric) {
        result.nClass = 7;
        return result;
    }
    if (nPb == btVoid) {
        result.nClass = 1;
        return result;
    }
    // A truth value passes as the number it is: refused for a typedef of a number, it could
    // not be passed where the plain type took it.
    if ((nAb == btNumeric || nAb == btBool) && (nPb == btBaseTypedef || nPb == btTypedef)) {
        if (pAt && ResolvedTypedef(pAt) == pPt) {
            result.nClass = 8;
            return result;
        }
        result.strText = FormatCallText("Converting variable '%s' from numeric '%s' to typedef '%s'",
                                        strArgument.c_str(), "int", TypedefName(pPt).c_str());
        if (nPb == btBaseTypedef) {
            result.nClass = 5;
        } else {
            result.nClass = ByWidth(a, nPd, 4, 3, 2);
            result.nCost = result.nClass == 3 ? nWiden : 0;
        }
        return result;
    }
    if (nAb == btBaseTypedef && nPb == btNumeric) {
        if (pPt)
            return result;
        result.strText = FormatCallText("Converting variable '%s' from enum '%s' to numeric '%s'",
                                        strArgument.c_str(), TypedefName(pAt).c_str(), "short");
        result.nClass = ByWidth(a, nPd, 4, 3, 2);
        result.nCost = result.nClass == 3 ? nWiden : 0;
        return result;
    }
    if (nAb == btTypedef && nPb == btNumeric) {
        if (!pPt) {
            result.strText =
                FormatCallText("Converting variable '%s' from typedef '%s' to numeric '%s'",
                               strArgument.c_str(), TypedefName(pAt).c_str(), GetDataTypeName(nPd));
            result.nClass = ByWidth(a, nPd, 4, 3, 2);
            result.nCost = result.nClass == 3 ? nWiden : 0;
        } else {
            result.strText = FormatCallText("Converting variable '%s' from '%s' to '%s'", strArgument.c_str(),
                                            TypedefName(pAt).c_str(), TypedefName(pPt).c_str());
            result.nClass = 1;
        }
        return result;
    }
    return result;
}

// Level cap and added cost of each conversion class; a cap of 0 means no match, 3 no change.
struct ConversionEffect {
    int nCap;
    int nBase;
    int nCostFactor;
};
const ConversionEffect g_conversionEffects[9] = {
    {0, 0, 0},       // 0 no match
    {1, 1002000, 1}, // 1 to void, or between typedef aliases
    {1, 1001500, 1}, // 2 typedef conversion to a narrower type
    {1, 1001000, 2}, // 3 typedef conversion to a wider type
    {1, 1000500, 1}, // 4 typedef conversion of the same width
    {3, 0, 0},       // 5 number to enum
    {2, 2000100, 1}, // 6 narrowing, or number to bool
    {2, 2000050, 1}, // 7 widening, or bool to number
    {3, 0, 0},       // 8 exact
};

void ApplyConversion(const Conversion& conversion, int& nLevel, int& nTotal) {
    const ConversionEffect& effect = g_conversionEffects[conversion.nClass];
    if (effect.nCap == 0) {
        nLevel = 0;
        return;
    }
    if (effect.nCap >= 3 || nLevel < effect.nCap)
        return;
    nLevel = effect.nCap;
    nTotal += effect.nBase + effect.nCostFactor * conversion.nCost;
}

struct CandidateRecord {
    CProcedureSymbol* pProcedure;
    int nLevel;
    std::string strText;
};

} // namespace

bool ResolveOverload(CProcedureCallExpr* pCall) {
    if (!pCall || !pCall->pProcedure)
        return false;
    std::vector<CallArgument> arguments;
    for (CCallArgument* pItem = pCall->pFirstArgument; pItem && int(arguments.size()) < kMaxOverloadArguments;
         pItem = pItem->pNextArgument) {
        CallArgument argument;
        argument.pExpression = pItem->pExpression;
        if (pItem->pExpression)
            pItem->pExpression->GetResultType(argument.type);
        arguments.push_back(argument);
    }
    const int nArgumentCount = pCall->GetArgumentCount();

    CProcedureSymbol* pBest = nullptr;
    int nBestLevel = 0, nBestTotal = 0, nBestScore = 0;
    bool bAmbiguous = false;
    int nCandidate = 0;
    std::vector<CandidateRecord> records;
    for (CSymbol* pSymbol = pCall->pProcedure; pSymbol; pSymbol = FindNextOverload(pSymbol)) {
        auto* pProcedure = dynamic_cast<CProcedureSymbol*>(pSymbol);
        if (!pProcedure)
            continue;
        if (++nCandidate > kMaxOverloadCandidates) {
            ReportAtNode(pCall, sevSevere, "Too many procedure oversload for '%s'",
                         pCall->pProcedure->GetName());
            break;
        }
        int nLevel = 3, nTotal = 0, nScore = 0;
        std::string strConversions;
        int nIndex = 0;
        CIntrinsicParameterSymbol* pParameter = GetFirstParameter(pProcedure);
        for (; pParameter && nIndex < kMaxOverloadParameters && nLevel > 0;
             pParameter = GetNextParameter(pParameter), ++nIndex) {
            const CallArgument* pArgument =
                nIndex < int(arguments.size()) ? &arguments[size_t(nIndex)] : nullptr;
            if (!AddQualifierScore(pParameter, pArgument, nScore)) {
                nLevel = 0;
                break;
            }
            const Conversion conversion = ClassifyArgument(pParameter, pArgument);
            if (!conversion.strText.empty())
                strConversions =
                    strConversions.empty() ? conversion.strText : strConversions + "; " + conversion.strText;
            ApplyConversion(conversion, nLevel, nTotal);
        }
        if (nLevel > 0 && nIndex < nArgumentCount && !pParameter && !pProcedure->bOpenArguments)
            nLevel = 0;
        if (nLevel <= 0)
            continue;

        if (!pBest || nLevel > nBestLevel) {
            pBest = pProcedure;
            nBestLevel = nLevel;
            nBestTotal = nTotal;
            nBestScore = nScore;
            bAmbiguous = false;
        } else if (nLevel == nBestLevel) {
            if (nTotal < nBestTotal || (nTotal == nBestTotal && nScore > nBestScore)) {
                pBest = pProcedure;
                nBestTotal = nTotal;
                nBestScore = nScore;
                bAmbiguous = false;
            } else if (nTotal == nBestTotal && nScore == nBestScore) {
                bAmbiguous = true;
            }
        }
        const std::string strName = pProcedure->GetText();
        records.push_back(CandidateRecord{
            pProcedure, nLevel,
            strConversions.empty()
                ? FormatCallText("Converted%d:%d/%d %s", nCandidate, nTotal, nScore, strName.c_str())
                : FormatCallText("%s\n                     Converted:%d/%d %s", strName.c_str(), nTotal,
                                 nScore, strConversions.c_str())});
    }

    if (!pBest) {
        if (!pCall->bReported && !pCall->pProcedure->bImplicit)
            ReportAtNode(pCall, sevError, "Procedure call Parameters don't match declaration for '%s'",
                         pCall->pProcedure->GetText());
        pCall->bReported = true;
        return false;
    }
    pCall->pProcedure = pBest;
    pBest->AddReference(pCall->pos);
    pBest->bRead = 1;
    int nAtBestLevel = 0;
    for (const CandidateRecord& record : records)
        if (record.nLevel == nBestLevel)
            ++nAtBestLevel;
    if (bAmbiguous && nAtBestLevel > 1) {
        static const char* const apszAmbiguous[4] = {
            "", "Multiple overloads for '%s' match [including some numeric conversions]",
            "Multiple overloads for '%s' match [including some typedef promotions]",
            "Multiple exact overloads for '%s' match [including some 'const' parms]"};
        ReportAtNode(pCall, sevError, apszAmbiguous[nBestLevel], pBest->GetName());
        for (const CandidateRecord& record : records)
            ReportTextAtNode(pCall, sevWarning,
                             FormatCallText("%s  %s", record.pProcedure == pBest ? "Selected:" : "Worse:   ",
                                            record.strText.c_str()));
    }
    return true;
}

// ---- prototypes and bodies -----------------------------------------------------------------------

void CheckPrototypeAgainstBody(CIntrinsicParameterSymbol* pBody, CIntrinsicParameterSymbol* pPrototype) {
    if (!pBody || !pPrototype)
        return;
    if (pBody->HasInitializer()) {
        pBody->Report(sevSevere,
                      "Initializing expression should be specified in prototype declaration for '%s'",
                      pBody->GetName());
        pPrototype->Report(sevSevere, "Procedure body contains invalid initializing expression for '%s'",
                           pBody->GetName());
    }
    if (pBody->GetName() != pPrototype->GetName()) {
        ReportAt(pBody->posDeclared, sevError, "%s",
                 FormatCallText("Parameter '%s' has different name '%s' in prototype declaration",
                                pBody->GetName().c_str(), pPrototype->GetName().c_str())
                     .c_str());
        ReportAt(pPrototype->posDeclared, sevError, "%s",
                 FormatCallText("Parameter '%s' has different name '%s' in procedure body declaration",
                                pPrototype->GetName().c_str(), pBody->GetName().c_str())
                     .c_str());
        RenameSymbol(pPrototype, pBody->GetName());
    }
    const int nLevel = pBody->nScopeLevel < 0 ? -pBody->nScopeLevel : pBody->nScopeLevel;
    if (TheCompilation().pCurrentSymbolTable) {
        if (pPrototype->bInLevelList)
            RemoveSymbolFromLevel(TheCompilation().pCurrentSymbolTable, pPrototype);
        if (pPrototype->bInHash)
            HashRemoveSymbol(TheCompilation().pCurrentSymbolTable, pPrototype);
        EnterSymbol(TheCompilation().pCurrentSymbolTable, pPrototype, nLevel);
    }
    pPrototype->posDeclared = pBody->posDeclared;
    pBody->RemoveFromProcedure();
    pBody->Retire();
}
