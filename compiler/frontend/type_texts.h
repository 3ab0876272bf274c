// The texts of types and symbols that listings, the symbol table window, the syntax-tree dump and
// messages show: a type descriptor's text, the qualified type text of a variable symbol (with its
// qualifiers and one trailing blank, so that a name can follow directly) and the value annotation
// of the symbol listing.
#pragma once
#include "compiler/frontend/types.h"

#include <string>

// "void", the data type's name for numeric types, "bool", "word", "base typedef", "string",
// "typedef struct", "typedef"; nothing for base type 3 and "bad" for anything else.
std::string GetBaseTypeName(int nBaseType, int nDataType);
// The typedef's name, else the base type's name; then " *" or " &".
std::string GetTypeDescriptorText(const CTypeDescriptor& type);
