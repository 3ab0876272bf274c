// Temporaries: the words of variable memory that hold intermediate results for the length of
// one statement. Every block keeps a map of 512 words behind its locals; allocation is first fit
// from the lowest word, so the same requests give the same words in pass 1 and pass 2, and pass
// 2 may not exceed the high-water marks pass 1 recorded. Releases are checked against the map,
// and a statement that leaves words in use is reported. Units: the temporaries base, the memory
// base and the high-water marks are bytes; the map and the operands' extents are words.
#pragma once
#include "compiler/ir/operand.h"
#include "core/syntax_object.h"

#include <cstdint>
#include <string>

class CBlockStatement;

// A temporary of the data type in the current block (pCurrentScope), described in the result;
// "Not enought memory to allocate temporary variable" (Severe) and a cleared result when the map
// is full. Messages go to the node.
void AllocateTemporary(COperand& result, const CSyntaxObject* pNode, int nDataType);
// Frees a block temporary's words and clears the operand; every other operand stays. In pass 2,
// unless bNoMarker, a release marker goes into the code.
void ReleaseTemporary(COperand& operand, const CSyntaxObject* pNode, bool bNoMarker = false);
// After destination op= source: the source is released unless it lies in the destination's
// temporary.
void ReleaseUnlessSameTemporary(const COperand& destination, COperand& source, const CSyntaxObject* pNode);
// Reports every run of words still in use ("Failed to release temporary registers", Fatal), then
// frees the whole map.
void CheckBlockTemporariesReleased(CBlockStatement& block, const CSyntaxObject* pNode);
// Raises the block's alignment maxima and high-water mark to cover the byte offset.
void AllocateTemporarySlot(CBlockStatement& block, const CSyntaxObject* pNode, int32_t nLastByteOffset,
                           int nAlignment);
// The byte address of the block's variable area: its code segment's frame.
int32_t GetBlockMemoryBase(const CBlockStatement& block);
// True for a block temporary whose words hold the data type where it lies.
bool CanConvertInPlace(int nDataType, const COperand& operand);

// "%s:%d": the pass name and the sequence counter.
std::string FormatPassSeq();
// The trace name of a temporary: "G%02d(short)" and so on; empty for other data types.
std::string FormatTemporaryName(int32_t nByteBase, int32_t nWordOffset, int nDataType);

// A string operand for an instruction: a number is converted into a string temporary (true);
// a string constant not yet placed goes into the constant pool (false).
bool PlaceStringConstant(COperand& operand, CBlockStatement* pBlock, const CSourcePosition& position);
// A number moved into a new string temporary, which the operand becomes; false for other types.
bool ConvertToStringTemporary(COperand& operand, CBlockStatement* pBlock);
