// Element and member addresses: where an indexed variable, a struct member or an element of an
// array of structs lives. Constant parts of an index fold into the operand's address; a part known
// only at run time becomes one of the virtual machine's packed element forms (base and index word
// in one value) when both fit a byte, and address arithmetic through a word holding a RAM address
// otherwise. Both passes take the same temporaries, except where a rule names pass 2.
#pragma once
#include "compiler/ir/operand.h"

#include <cstdint>

class CSyntaxObject;
class CExpression;
class CVariableSymbol;
class CVariableRefExpr;

// The element index of v[I0][I1]: a run-time part X (a short value, the short 0 when every index
// is constant) plus the constant part c, in elements, row-major. Messages at the node.
void GenerateArrayIndex(CVariableSymbol& variable, CExpression* pNode, CExpression* const apIndices[2],
                        COperand& opIndex, int32_t& nConstantIndex);
// X := X * factor.
void ScaleIndex(int32_t nFactor, COperand& opIndex, const CSyntaxObject* pNode);
// X := X + constant.
void AddConstantToOperand(int32_t nConstant, COperand& opTarget, const CSyntaxObject* pNode);
// target := target + addend (either may become the other's temporary).
void AddOperands(COperand& opAddend, COperand& opTarget, const CSyntaxObject* pNode);
// The operand names the storage d bytes behind what it named; code only where its form cannot
// carry the offset.
void AddConstantByteOffset(const CSyntaxObject* pNode, COperand& operand, int32_t nByteOffset);
// The operand becomes an indirect access (58) through a word holding its RAM address.
void MakeAddressOperand(COperand& operand, const CSyntaxObject* pNode);
// A struct of nSize bytes at source copied into the one at destination, word by word (and a last
// odd byte) when both lie on even addresses, else byte by byte; both locations' temporaries are
// given back, and the destination stays only when it names the struct without one.
void CopyWholeStruct(const CSyntaxObject* pNode, COperand& destination, COperand& source, int32_t nSize,
                     bool bWordAligned);
// B names the element at B + k + I * e, I known only at run time; bSignedElement picks the signed
// byte-element form.
void ApplyVariableIndex(COperand& opIndex, const CSyntaxObject* pNode, COperand& opBase, int32_t nByteOffset,
                        int32_t nElementSize, bool bSignedElement);
// For an indexed reference: its symbol's signed flag and data type, the constant byte part of its
// address (symbol's byte address plus constant element times element size) and the run-time part
// already multiplied by the element size.
void ComputeElementAddress(CVariableRefExpr& reference, bool& bSigned, int32_t& nConstantBytes,
                           COperand& opIndex, int& nDataType);
// A reference argument's operand in its address form: the word forms 43, 45 and 52 read as 58, 49
// as 59, anything else converted through "= addrOf"; only data types short and long change.
void FixUpReferenceOperand(COperand& operand, int nDataType, const CSyntaxObject* pNode);
// The operand becomes an indirect access (58) through a word holding its RAM address.
void ConvertToRamAddress(COperand& operand, const CSyntaxObject* pNode);
// Bytes of one element of the variable's type (a struct: its aligned size).
int32_t GetElementSize(const CVariableSymbol& variable);
