// The "System Defines" window: the tables that the robot firmware's virtual machine must share
// with this compiler (opcode lengths, message types, long replies, the dispatch of opcodes and
// operand source types to their handlers), written as C text from the opcode table and from the
// system include file's enumerations TVMOpcode and TOpCodeSourceTypes; before them, every
// enumeration of the table as defines.
#pragma once
#include <string>

class CDocumentWithText;
class CSymbolTable;
class CEnumTypedefSymbol;

void DrawSystemDefines(CSymbolTable* pTable, CDocumentWithText* pDocument);
// One enumeration's members as "#define" lines, the last member first.
void WriteEnumSystemDefines(const CEnumTypedefSymbol& enumeration, CDocumentWithText* pDocument);
// "execute%s" of a TVMOpcode member (its "opc" prefix dropped) and "executeSrce%s" of a
// TOpCodeSourceTypes member (its "sourceType" prefix dropped).
std::string OpcodeHandlerName(const std::string& strMember);
std::string SourceHandlerName(const std::string& strMember);
