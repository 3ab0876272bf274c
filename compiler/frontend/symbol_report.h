// What the compiler tells about its symbols once a program is parsed: the unreferenced-symbol
// pass (declared but unused, assigned but never read, read but never assigned, prototypes without
// body), the "Symbol Table" listing, the C declarations of enums and structs, and the global
// table's name maps through which the listings and the debugger name memory addresses, timers,
// sensors, motors and procedure numbers. Nothing here changes a symbol.
#pragma once
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/symbols.h"
#include <cstdint>
#include <string>
#include <vector>

class CSymbol;
class CSymbolTable;
class CVariableSymbol;
class CDocumentWithText;

// ---- the unreferenced-symbol pass ----------------------------------------------------------------
// Every symbol of the table in alphabetical order.
void CheckUnreferencedSymbols(CSymbolTable* pTable);
void CheckUnreferencedSymbol(CSymbol* pSymbol);

// ---- the symbol listing --------------------------------------------------------------------------
// One symbol's line (and its continuation lines) in the "Symbol Table" window; macros write their
// own form.
void WriteSymbolListingLine(CSymbol* pSymbol, CDocumentWithText* pDocument);
// The place and reference columns of a symbol, appended to the document's last line (which is
// nLineLength characters long so far); used by the macro lines.
void AppendSymbolReferenceColumns(CSymbol* pSymbol, CDocumentWithText* pDocument, int nLineLength);
// Every symbol of the table in alphabetical order.
void WriteSymbolListing(CSymbolTable* pTable, CDocumentWithText* pDocument);
// The text a listing line of the symbol shows, its continuation lines after '\n' (tests and the
// probe); empty when the symbol is not listed.
std::string FormatSymbolListingLine(CSymbol* pSymbol);

// ---- C declarations ------------------------------------------------------------------------------
// Enum and struct typedefs as "typedef enum/struct { ... } name;", any other symbol as its type
// and name, at the current indentation.
void WriteDeclaration(CSymbol* pSymbol, CDocumentWithText* pDocument);
void WriteBannerComment(CDocumentWithText* pDocument, const std::string& strTitle);

// ---- name maps -----------------------------------------------------------------------------------
struct CAddressName {
    CSymbol* pSymbol = nullptr;
    std::string strName;
};

// The global table's name maps, filled by WriteAllDeclarations.
struct CGlobalNameMaps {
    static constexpr int kTimers = 4;
    static constexpr int kSensors = 42;
    static constexpr int kMotors = 43;
    static constexpr int kSubroutines = 200;
    static constexpr int kTasks = 20;
    static constexpr int kAddresses = 15000;
    static constexpr int kSourceType24Values = 106;

    CSymbol* apTimers[kTimers] = {};
    CSymbol* apSensors[kSensors] = {};
    CSymbol* apMotors[kMotors] = {};
    CSymbol* apSubroutines[kSubroutines] = {};
    CSymbol* apTasks[kTasks] = {};
    // kAddresses entries once a name is entered, empty before: a compile that lists no names
    // neither builds nor clears the map.
    std::vector<CAddressName> aAddresses;
    int32_t nAddressNamesWritten = 0;
    CSymbol* apSourceType24[kSourceType24Values] = {};
    CSymbol* apSpare16[16] = {};
    CSymbol* apSpare128[128] = {};

    void Clear();
    // The name text at a byte address; empty when none (or out of range).
    const std::string& GetAddressName(int nAddress) const;
};

// Clears the maps, then every symbol registers its names, then the address names are expanded
// into the names of array elements and struct members.
void WriteAllDeclarations(CSymbolTable* pTable);
void RegisterNames(CSymbol* pSymbol);
void RegisterMemoryName(CSymbol* pSymbol);

// The operand name map is the symbols' own (symbols.h): a table clears it, a variable leaves it.

// The storage tests the pass and the maps ask: the symbol lives in the frame of a task or
// procedure (IsFrameStorage, symbols.h), or in the code segment of an expanded procedure (inline
// and intrinsic procedures have no frame).
bool IsSegmentStorage(const CSymbol* pSymbol);
