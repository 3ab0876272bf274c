// What the instructions and the constant pool need of the compile around them: its message
// lists, which files are system include files, the segment new instructions go into and the
// program's count of bytes the optimiser removed. The front end answers (it installs its answers
// when it starts); until then nothing is reported, no file is a system include file and a new
// instruction goes into no list.
#pragma once
#include "core/syntax_object.h"

#include <cstdint>
#include <string>

struct CSegmentCode;

class ICodeContext {
  public:
    virtual ~ICodeContext() = default;
    // The message in its file's list (and on the call lines of the inline expansions it lies in);
    // answers whether it was kept.
    virtual bool AddMessage(const CSourcePosition& /*position*/, int /*nSeverity*/,
                            const std::string& /*strText*/, bool /*bAttachedToCode*/,
                            bool /*bAlwaysDeduplicate*/) {
        return false;
    }
    // A system include file: index 0 never, -1 always.
    virtual bool IsSystemIncludeFile(int /*nFileIndex*/) const { return false; }
    // The registry's own answer: kind "system include", with no exception for index 0.
    virtual bool IsRegisteredSystemIncludeFile(int /*nFileIndex*/) const { return false; }
    // The code of the segment being generated; null outside one.
    virtual CSegmentCode* GetCurrentSegmentCode() { return nullptr; }
    virtual void AddOptimisedBytes(int32_t /*nBytes*/) {}
    // Pass 2, where the code is emitted: only then is an insertion point checked and moved.
    virtual bool IsEmittingCode() const { return false; }
};
// Null restores the default (no compile around); answers the one replaced (null for the default).
ICodeContext* SetCodeContext(ICodeContext* pContext);
ICodeContext& CodeContext();
