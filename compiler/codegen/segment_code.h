// Code generation's operations on whole segments: the release of a segment's code between the
// passes, the lookups by serial and position that the listing and the debugger use, and the
// program-wide task and subroutine tables through which downloads and the NXT image find the
// segments.
#pragma once
#include "core/syntax_object.h"

#include <cstdint>

class CInstruction;
class CCodeSegment;
class CStatement;

// The segment's code: instructions deleted, insertion point cleared (the list checked first in
// pass 2). Answers whether there was any.
bool ReleaseSegmentCode(CCodeSegment& segment);
// The insertion point of the segment being generated (pass 2 checks the list's structure).
void SetInsertionPoint(CInstruction* pLabel);
// The segment's first instruction of that serial, else the earliest answer among its children.
CInstruction* FindSegmentInstructionBySerial(CCodeSegment& segment, uint32_t nSerial);
// Source-position lookup: blocks take their children's earliest answer, segments compare it
// with their own list's.
CInstruction* FindInstructionByPosition(CStatement* pStatement, const CSourcePosition& position);

// The program's tasks and subroutines, refilled before each download.
constexpr int kTaskTableSize = 161;
constexpr int kSubroutineTableSize = 160;
// Clears both tables and lets every top-level statement register its segment.
void RegisterCodeSegments(CCodeSegment& program);
CCodeSegment* GetTaskSegment(int nTask);
CCodeSegment* GetSubroutineSegment(int nSubroutine);
