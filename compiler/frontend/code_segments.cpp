// Code segments as the parser makes them: tasks, procedures, inline and intrinsic procedures. A
// segment defines its procedure symbol when it is constructed; the subroutine numbering and the
// main-task search run over the finished tree (the program node's whole-program walks).
#include "compiler/frontend/code_segments.h"

#include "compiler/frontend/calls.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/initializers.h"
#include "compiler/frontend/parser.h"
#include "compiler/frontend/preprocessor.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/ir/compile_options.h"
#include "core/compile_message.h"
#include "core/platform_model.h"

#include <algorithm>
#include <cstdio>

void CProgramCounters::Reset() {
    nTaskCounter = 0;
    m_nSubroutineCounter = -1;
    ProgramNumber = CompileOptions().ProgramNumber;
}

// ---- CCodeSegment --------------------------------------------------------------------------------

CCodeSegment::CCodeSegment() : CBlockStatement("Code Segment block") {}

void CCodeSegment::Accept(IStatementVisitor& visitor) {
    visitor.Visit(*this);
}
void CExpandableProcedureCodeSegment::Accept(IStatementVisitor& visitor) {
    visitor.Visit(*this);
}

CCodeSegment* CExpandableProcedureCodeSegment::GetCodeListSegment() {
    if (bExpanding && pExpandedInto)
        if (CCodeSegment* pCaller = pExpandedInto->GetEnclosingCodeSegment())
            return pCaller->GetCodeListSegment();
    return this;
}

void CExpandableProcedureCodeSegment::EnterScope(CBlockStatement* pParent, CBlockStatement** ppSavedScope) {
    if (!bExpanding) {
        CProcedureCodeSegment::EnterScope(pParent, ppSavedScope);
        return;
    }
    if (ppSavedScope)
        *ppSavedScope = TheCompilation().pCurrentScope;
    TheCompilation().pCurrentScope = this;
    bScopeOpened = false;
}

CCodeSegment::~CCodeSegment() {
    delete pDeferredInitializers;
    pDeferredInitializers = nullptr;
    if (TheCompilation().pMainTaskSegment == this)
        TheCompilation().pMainTaskSegment = nullptr;
}

void CCodeSegment::FindMainTaskSegment() {
    if (pProcedureSymbol && pProcedureSymbol->IsTask() && pProcedureSymbol->nProcedureIndex == 0 &&
        this != TheCompilation().pProgramNodeBlock)
        TheCompilation().pMainTaskSegment = this;
    CBlockStatement::FindMainTaskSegment();
}

std::string CCodeSegment::GetSegmentName() const {
    return pProcedureSymbol ? pProcedureSymbol->GetName() : std::string("BadName");
}

void CCodeSegment::AddDeclaredLabel(int32_t nValue, const std::string& strName) {
    declaredLabels.push_back(DeclaredLabel{nValue, strName});
}

void CCodeSegment::DetachFromSymbol() {
    if (!pProcedureSymbol)
        return;
    if (pProcedureSymbol->pCodeSegment == this)
        pProcedureSymbol->pCodeSegment = nullptr;
    if (pProcedureSymbol->pDefiningBlock == this)
        pProcedureSymbol->pDefiningBlock = nullptr;
    pProcedureSymbol = nullptr;
}

// ---- tasks ---------------------------------------------------------------------------------------

CTaskCodeSegment::CTaskCodeSegment(const CSourcePosition& position, const std::string& strName) {
    pos = position;
    posEnd = position;
    pParentBlock =
        TheCompilation().pCurrentScope ? TheCompilation().pCurrentScope->GetEnclosingCodeSegment() : nullptr;
    CDeclarationType record;
    InitDeclarationType(record);
    pProcedureSymbol = DefineProcedure(this, procTask, strName, record, position, this);
    if (pProcedureSymbol && pProcedureSymbol->nScopeLevel > 1)
        pProcedureSymbol->ReportMessage(sevError, "Tasks must be defined at main scope level");
    bAutoStart = TheCompilation().pPreprocessor && TheCompilation().pPreprocessor->GetAutoStartTasks();
}

// ---- procedures ----------------------------------------------------------------------------------

CProcedureCodeSegment::CProcedureCodeSegment(const CDeclarationType& declaration, int nKind,
                                             const std::string& strName) {
    pProcedureSymbol = DefineProcedure(this, nKind, strName, declaration, PreviousToken().pos, this);
    if (pProcedureSymbol && pProcedureSymbol->nScopeLevel > 1)
        pProcedureSymbol->ReportMessage(sevError, "Functions must be defined at main scope level");
}

CProcedureCodeSegment::~CProcedureCodeSegment() {
    delete pParameterDeclarations;
    pParameterDeclarations = nullptr;
}

void CProcedureCodeSegment::AddParameterDeclaration(CVariableDeclaration* pDeclaration) {
    if (!pDeclaration)
        return;
    CVariableDeclaration** ppLink = &pParameterDeclarations;
    while (*ppLink)
        ppLink = &(*ppLink)->pNextDeclaration;
    *ppLink = pDeclaration;
}

// Subroutines are numbered in source order. The counter admits exactly the platform's number of
// subroutines, numbered 0 to limit - 1; each one beyond it is reported and gets no number.
void CProcedureCodeSegment::AssignSubroutineNumbers() {
    CProcedureSymbol* pSymbol = pProcedureSymbol;
    if (pSymbol) {
        const int nKind = pSymbol->nProcedureKind;
        if (nKind < procSubroutine) {
            pSymbol->nProcedureIndex = -1;
        } else if (nKind == procSubroutine) {
            const bool bNeedsNumber =
                bHasBody || (pSymbol->nDeclarationState == declBodyAndPrototype && pSymbol->bRead);
            if (bNeedsNumber && pSymbol->nProcedureIndex < 0) {
                const int nLimit = GetPlatformDescriptor().nMaxSubroutines;
                if (TheCompilation().programCounters.m_nSubroutineCounter + 1 < nLimit) {
                    ++TheCompilation().programCounters.m_nSubroutineCounter;
                    pSymbol->nProcedureIndex = TheCompilation().programCounters.m_nSubroutineCounter;
                } else {
                    char buffer[400];
                    std::snprintf(buffer, sizeof(buffer),
                                  "Exceeded subroutine limit (%d entries). Procedure/task '%s'.", nLimit,
                                  pSymbol->GetName().c_str());
                    pSymbol->ReportMessage(sevFatal, buffer);
                }
            }
        } else if (nKind != procTask && nKind != procMainBody) {
            pSymbol->nProcedureIndex = -1;
        }
    }
    CBlockStatement::AssignSubroutineNumbers();
}

CIntrinsicProcedureCodeSegment::CIntrinsicProcedureCodeSegment(const CDeclarationType& declaration,
                                                               const std::string& strName)
    : CExpandableProcedureCodeSegment(declaration, procBuiltIn, strName), pAsmList(new CAsmStatement) {}

CIntrinsicProcedureCodeSegment::~CIntrinsicProcedureCodeSegment() {
    delete pAsmList;
    pAsmList = nullptr;
}

// ---- the symbols' services -----------------------------------------------------------------------

namespace {

class CFrontEndSymbolServices : public ISymbolServices {
  public:
    std::string GetCodeSegmentName(CBlockStatement* pBlock) override {
        CCodeSegment* pSegment = pBlock ? pBlock->GetEnclosingCodeSegment() : nullptr;
        if (!pSegment || pSegment == TheCompilation().pProgramNodeBlock)
            return std::string();
        return pSegment->GetSegmentName();
    }
    CBlockStatement* GetEnclosingCodeSegment(CBlockStatement* pBlock) override {
        if (!pBlock)
            return nullptr;
        CCodeSegment* pSegment = pBlock->GetEnclosingCodeSegment();
        return pSegment ? pSegment : pBlock;
    }
    int32_t GetBlockBaseAddress(CBlockStatement* pBlock) override {
        if (!pBlock)
            return 0;
        if (pBlock == pBlock->GetEnclosingCodeSegment())
            return std::max<int32_t>(pBlock->GetSegmentValue(), 0);
        return pBlock->nBlockBaseAddress;
    }
    bool IsRegisteredFile(int nFileIndex) override {
        return nFileIndex >= 0 && nFileIndex < TheCompilation().sourceFiles.GetCount() &&
               TheCompilation().sourceFiles.GetFile(nFileIndex);
    }
    bool IsSystemIncludeFile(int nFileIndex) override { return ::IsSystemIncludeFile(nFileIndex); }
    bool IsFeatureIncludeFile(int nFileIndex) override {
        CSourceFile* pFile = (nFileIndex >= 0 && nFileIndex < TheCompilation().sourceFiles.GetCount())
                                 ? TheCompilation().sourceFiles.GetFile(nFileIndex)
                                 : nullptr;
        return pFile && pFile->GetKind() == sfFeatureInclude;
    }
    bool IsFlaggedSystemFile(int nFileIndex) override {
        return nFileIndex != 0 && IsMarkedSourceFile(nFileIndex);
    }
    bool IsInitializerConstant(CInitializer* pInitializer) override {
        return pInitializer && pInitializer->IsConstant();
    }
    void DeleteInitializer(CInitializer* pInitializer) override { DeleteInitializerTree(pInitializer); }
    CBlockStatement* GetCurrentScope() override {
        return TheCompilation().pCurrentScope ? TheCompilation().pCurrentScope
                                              : TheCompilation().pProgramNodeBlock;
    }
    int GetCompilePass() override { return TheCompilation().nCompilePass; }
};

CFrontEndSymbolServices g_frontEndSymbolServices;

} // namespace

void InstallFrontEndSymbolServices() {
    SetSymbolServices(&g_frontEndSymbolServices);
}
