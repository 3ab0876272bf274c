// The "Memory Map" window: where the compiled program's variables live in the robot's variable
// memory. One line per block (its base, variable and temporary sizes, alignment) and, indented
// by nesting, one line per variable with its byte address and size.
#pragma once
#include <string>

class CDocumentWithText;
class CStatement;
class CVariableSymbol;

// The suffix every map line carries after its 80 columns; always empty here, cleared at the start
// of the map and of the assembly listing.
void ClearMemoryMapLineSuffix();
// The whole map of the last compile into the document (nothing without a compiled program).
void DumpMemoryMap(CDocumentWithText* pDocument);
// One level deeper, the statement's own map, back.
void WriteChildMemoryMap(CStatement* pStatement, CDocumentWithText* pDocument);
void WriteOwnMemoryMap(CStatement* pStatement, CDocumentWithText* pDocument);
// The variable's line, when code reaches it through variable memory.
void WriteVariableMemoryLine(CVariableSymbol& variable, CDocumentWithText* pDocument);
