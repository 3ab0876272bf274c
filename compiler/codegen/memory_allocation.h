// Variable memory: every variable gets a byte address inside the block that defines it (struct
// members an offset inside their struct), and every block and code segment is sized and placed
// in the robot's variable memory. The program's frame (the globals) starts at byte 0; each task
// and subroutine frame follows in source order, aligned; nested blocks lie behind their parent's
// variables, siblings sharing the same bytes, a loop body behind the loop's own block. Inline
// and intrinsic procedures have no frame of their own.
#pragma once
#include <cstdint>

class CVariableSymbol;
class CBlockStatement;
class CCodeSegment;

// Alignment classes: 0 none, 1 byte, 2 even address, 3 multiple of 4.
int32_t GetAlignmentPadding(int32_t nClass, int32_t nOffset);
int32_t AlignAddress(int32_t nAddress, int32_t nClass);

// Size of one element of the variable's type (a struct: its aligned size) and its class.
int32_t GetTypeMemorySize(const CVariableSymbol& symbol, int32_t& nClass);
// The element count that the variable's typedef adds (1 without a typedef of its own bounds).
int32_t GetTypedefElementProduct(const CVariableSymbol& symbol);
// Whole-variable size in bytes and its alignment class.
int32_t GetVariableMemorySize(const CVariableSymbol& symbol, int32_t& nClass);
// Places the variable in its defining block (or its struct), with the platform's type checks.
void AllocateVariableMemory(CVariableSymbol& symbol);
// The parser's hook after a declaration: the variable is allocated, then entered in the operand
// name map.
void FinishVariableAllocation(CVariableSymbol* pSymbol);

// The block's size, high-water mark and class from its variables, temporaries and children.
void AllocateBlockMemory(CBlockStatement& block, int32_t& nSize, int32_t& nHighWaterMark, int32_t& nClass);
// Places every frame from the program on (base 0); answers the program's variable memory size
// and records the base address of every block on the way.
int32_t ComputeProgramMemorySize(CCodeSegment& program);
