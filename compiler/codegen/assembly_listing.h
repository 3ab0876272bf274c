// The assembly listing ("Disassembly" window) and the error listing: the code of every task and
// subroutine, address, bytes, label, instruction text and comment per line, interleaved with the
// source lines that made it and with the messages attached to the instructions.
#pragma once
#include <string>

class CDocumentWithText;
class CCodeSegment;
class CInstruction;

enum eListingMode {
    listFull = 2,   // every instruction
    listErrors = 3, // only instructions with a warning or worse
};

// The whole "Disassembly" window: listing positions reset, document cleared, the listing, then
// the main file's lines that no code listed.
void WriteDisassemblyDocument(CDocumentWithText* pDocument);
void DrawAssemblyListing(CDocumentWithText* pDocument);
void DrawAssemblyErrorListing(CDocumentWithText* pDocument);
// Answers whether the user cancelled.
bool ListCodeSegment(CCodeSegment& segment, CDocumentWithText* pDocument, int nMode);

// One instruction's listing line(s) in the mode; comments and user labels write their comment
// line, hidden labels without referrers nothing.
void WriteInstructionListingLine(CInstruction& instruction, CDocumentWithText* pDocument, int nMode,
                                 int nColour);
void FormatListingLine(CInstruction& instruction, CDocumentWithText* pDocument, int nMode,
                       const std::string& strLabel, const std::string& strText, int nColour, bool bShowBytes);
void EmitListingLine(CInstruction& instruction, CDocumentWithText* pDocument, const std::string& strAddress,
                     const std::string& strBytes, const std::string& strLabelColumn,
                     const std::string& strText, const std::string& strComment, int nColour);
