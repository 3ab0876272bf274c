/*
 * Prints the constant pool as comment lines after the last instruction of task 0: a heading, a hex
 * dump with at least one row per entry, then the totals. The segment method picks out that task
 * and leaves other segments to its base class; the free function does the printing, with the
 * current scope pointed at the segment meanwhile.
 */
#include "compiler/codegen/constant_pool_listing.h"

#include "compiler/codegen/instruction_kinds.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/compile_state.h"
#include "compiler/ir/constant_pool.h"
#include "compiler/ir/instruction_list.h"

#include <cstdio>
#include <string>

void ListConstantPool(CCodeSegment& segment) {
    const CConstantPool& pool = GetConstantPool();
    // Without a first instruction there is no last one to serve as the insertion point below.
    // Leaving here, before the scope is switched, means there is nothing to restore.
    if (TheCompilation().nCompilePass != passEmitCode || !segment.code.instructions.GetFirst() ||
        pool.nEntryCount == 0 || pool.nUsedSize == 0) {
        return;
    }
    CBlockStatement* pSavedScope = TheCompilation().pCurrentScope;
    TheCompilation().pCurrentScope = &segment;
    CInstructionList& list = segment.code.instructions;
    list.SetInsertionPoint(list.GetLast());
    auto line = [](const std::string& strText) { NewComment(g_posNone, strText, false, true); };
    line("");
    line(" Constants Pool:");
    line("");
    // Indexed directly by data type, so the order must match the values from dtByte, which has to
    // be 0, up to dtString.
    static const char* const kTypeNames[] = {"byte   ", "short  ", "long   ", "float  ", "string "};
    auto write = [&](const std::string& strOffset, const std::string& strBytes, const std::string& strType,
                     const std::string& strValue) {
        char sz[160];
        std::snprintf(sz, sizeof sz, "%4s: %-57s %8s \"%s\"", strOffset.c_str(), strBytes.c_str(),
                      strType.c_str(), strValue.c_str());
        line(sz);
    };
    for (int e = 0; e < pool.nEntryCount; ++e) {
        const ConstantPoolEntry& entry = pool.entries[e];
        char szOffset[8];
        std::snprintf(szOffset, sizeof szOffset, "%04X", static_cast<unsigned>(entry.nOffset));
        std::string strOffset = szOffset;
        std::string strType =
            entry.nDataType >= dtByte && entry.nDataType <= dtString ? kTypeNames[entry.nDataType] : "";
        std::string strValue = entry.nLength == 0 ? "\"\"" : FormatPoolValue(entry.nDataType, entry.nOffset);
        std::string strBytes;
        for (int i = 0; i < entry.nLength; ++i) {
            // Tested before a byte is added: 26 bytes make 52 digits and 6 spaces, 58 characters,
            // so the 27th opens a new row.
            if (strBytes.size() >= 57) {
                // Long entries continue with their bytes alone.
                write(strOffset, strBytes, strType, strValue);
                strBytes.clear();
                strOffset.clear();
                strType.clear();
                strValue.clear();
            }
            if (i > 0 && i % 4 == 0) {
                strBytes += ' ';
            }
            char szByte[4];
            std::snprintf(szByte, sizeof szByte, "%02X", pool.bytes[entry.nOffset + i]);
            strBytes += szByte;
        }
        // Writes the last or only row; an entry of length zero still gets one, without bytes.
        write(strOffset, strBytes, strType, strValue);
    }
    char sz[80];
    // The end of the pool in the style of the row offsets: 26 used bytes show as 001A here and as
    // 26 in the summary.
    std::snprintf(sz, sizeof sz, "%04X:", static_cast<unsigned>(pool.nUsedSize));
    line(sz);
    line("");
    std::snprintf(sz, sizeof sz, "Constants Summary    Items: %d, Size: %d bytes", pool.nEntryCount,
                  pool.nUsedSize);
    line(sz);
    line("");
    TheCompilation().pCurrentScope = pSavedScope;
}

// For task 0 the result is true even when ListConstantPool returns without printing.
bool CCodeSegment::PlaceConstantPoolListing() {
    if (pProcedureSymbol && pProcedureSymbol->nProcedureKind == procTask &&
        pProcedureSymbol->nProcedureIndex == 0) {
        ListConstantPool(*this);
        return true;
    }
    return CBlockStatement::PlaceConstantPoolListing();
}
