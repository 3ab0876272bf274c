// The record of the compiled program: the segments' code and names, the referenced files and the
// NXT program file, copied out of the program node and code generation's tables on the
// user-interface thread. Workers only read the record they hold.
#include "compiler/driver/compiled_program.h"

#include "compiler/codegen/nxt_program_image.h"
#include "compiler/codegen/segment_code.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/program_node.h"
#include "compiler/ir/instruction.h"
#include "compiler/ir/instruction_list.h"
#include "core/platform_model.h"

#include <mutex>

namespace {

// Held only for short copies and swaps, not while a record or an image is made. It isn't
// recursive, so a function that holds it must not call another one here that locks it.
std::mutex g_programMutex; // the latest record and the image builder
std::shared_ptr<const CCompiledProgram> g_pLatestProgram;
NxtImageBuilder g_fnImageBuilder;
bool g_bCompiling = false; // user-interface thread

// Recurses through the segments that are direct children, so the copy mirrors the nesting and
// holds no pointer into the syntax tree.
CCompiledSegment CopySegment(const CCodeSegment& segment) {
    CCompiledSegment copy;
    copy.strName = segment.GetSegmentName();
    // Without a procedure symbol both flags stay false and the number stays -1, so the segment's
    // own bytes are left out of the download size.
    if (const CProcedureSymbol* pSymbol = segment.pProcedureSymbol) {
        copy.bTask = pSymbol->nProcedureKind == procTask || pSymbol->nProcedureKind == procMainBody;
        copy.bSubroutine = pSymbol->nProcedureKind == procSubroutine;
        copy.nNumber = pSymbol->nProcedureIndex;
    }
    copy.nCodeSize = segment.code.instructions.GetTotalSize();
    for (const CInstruction* p = segment.code.instructions.GetFirst(); p; p = p->GetNext())
        for (int i = 0; i < p->GetSize(); ++i)
            copy.code.push_back(p->GetByte(i));
    for (CStatement* p = segment.pFirstChild; p; p = p->pNextStatement)
        if (auto* pNested = dynamic_cast<CCodeSegment*>(p))
            copy.nested.push_back(CopySegment(*pNested));
    return copy;
}

std::string ProcedureName(const CCodeSegment* pSegment) {
    return pSegment && pSegment->pProcedureSymbol ? pSegment->pProcedureSymbol->strName : std::string();
}

// The nested segments count even when the one around them does not. A task of 40 bytes holding a
// subroutine of 10 and an inline procedure of 6 gives 50.
int32_t DownloadedCodeSize(const std::vector<CCompiledSegment>& segments) {
    int32_t nSize = 0;
    for (const CCompiledSegment& segment : segments) {
        if (segment.bTask || segment.bSubroutine)
            nSize += segment.nCodeSize;
        nSize += DownloadedCodeSize(segment.nested);
    }
    return nSize;
}

std::shared_ptr<const CCompiledProgram> MakeCompiledProgram(CProgramNode& program) {
    auto pRecord = std::make_shared<CCompiledProgram>();
    pRecord->nProgramSerial = program.nProgramSerial;
    for (CStatement* p = program.pFirstChild; p; p = p->pNextStatement)
        if (auto* pSegment = dynamic_cast<CCodeSegment*>(p))
            pRecord->segments.push_back(CopySegment(*pSegment));
    pRecord->nDownloadedCodeSize = DownloadedCodeSize(pRecord->segments);
    for (int i = 0; i < program.GetReferencedFileCount(); ++i) {
        const CReferencedFile& file = program.GetReferencedFile(i);
        pRecord->referencedFiles.push_back({file.strFileName, file.bNeedsDownload});
    }
    // Comes before the two name loops, which look the segments up by number.
    RegisterCodeSegments(program);
    // An entry is pushed for an empty slot too, so the index in the vector is the task number;
    // skipping one would shift the names after it.
    for (int i = 0; i < kTaskTableSize; ++i)
        pRecord->taskNames.push_back(ProcedureName(GetTaskSegment(i)));
    for (int i = 0; i < kSubroutineTableSize; ++i)
        pRecord->subroutineNames.push_back(ProcedureName(GetSubroutineSegment(i)));
    // On other platforms bNxtImageMade stays false with no error text, so false alone does not
    // mean that a build failed.
    if (IsNxtFamilyPlatform()) {
        NxtImageBuilder fnBuilder;
        {
            // The builder is copied out and called after the lock is released, so it may take long
            // or call SetNxtImageBuilder itself without deadlock.
            std::lock_guard<std::mutex> guard(g_programMutex);
            fnBuilder = g_fnImageBuilder;
        }
        // A builder put in place has no way to hand back a text: when it fails, strNxtImageError
        // stays empty.
        pRecord->bNxtImageMade = fnBuilder
                                     ? fnBuilder(program, pRecord->nxtImage)
                                     : MakeNxtProgramImage(pRecord->nxtImage, pRecord->strNxtImageError);
    }
    return pRecord;
}

// Accepts any number, including the -1 of a segment without a procedure, and answers an empty name
// outside the table.
std::string NameAt(const std::vector<std::string>& names, int n) {
    return n >= 0 && size_t(n) < names.size() ? names[size_t(n)] : std::string();
}

} // namespace

std::string CCompiledProgram::TaskName(int nTask) const {
    return NameAt(taskNames, nTask);
}

std::string CCompiledProgram::SubroutineName(int nSubroutine) const {
    return NameAt(subroutineNames, nSubroutine);
}

std::shared_ptr<const CCompiledProgram> GetCompiledProgram() {
    std::shared_ptr<const CCompiledProgram> pLatest;
    {
        std::lock_guard<std::mutex> guard(g_programMutex);
        // Drops only this reference; a download holding the record keeps it alive.
        if (!TheCompilation().pProgramNode || g_bCompiling)
            g_pLatestProgram.reset();
        pLatest = g_pLatestProgram;
    }
    if (g_bCompiling)
        return nullptr;
    // Without a program node pLatest was just reset, so this returns null. With one, a record of
    // serial 4 is returned for node 4 but made anew for node 5.
    if (!TheCompilation().pProgramNode ||
        (pLatest && pLatest->nProgramSerial == TheCompilation().pProgramNode->nProgramSerial))
        return pLatest;
    pLatest = MakeCompiledProgram(*TheCompilation().pProgramNode);
    std::lock_guard<std::mutex> guard(g_programMutex);
    g_pLatestProgram = pLatest;
    return pLatest;
}

// Both the start and the end of a compile drop the record, so the next request afterwards makes a
// new one even if the serial is unchanged.
void SetProgramCompiling(bool bCompiling) {
    g_bCompiling = bCompiling;
    std::lock_guard<std::mutex> guard(g_programMutex);
    g_pLatestProgram.reset();
}

// Hands back the builder it replaces, so the caller can restore it. A record already made keeps
// its image.
NxtImageBuilder SetNxtImageBuilder(NxtImageBuilder fnBuilder) {
    std::lock_guard<std::mutex> guard(g_programMutex);
    NxtImageBuilder fnOld = std::move(g_fnImageBuilder);
    g_fnImageBuilder = std::move(fnBuilder);
    return fnOld;
}
