// The system-defines generator. Each table line is a value part and a comment part in their own
// colours on one document line: the value goes in through the trimming writer, the comment is
// appended raw to the end of that line. Opcodes without a TVMOpcode member keep their slot (an
// empty line or the invalid handler), so the firmware's tables stay indexed by opcode.
#include "compiler/codegen/system_defines.h"

#include "compiler/codegen/listing_progress.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/frontend/symbols.h"
#include "core/format.h"
#include "core/info_output.h"
#include "core/opcodes.h"
#include "core/text_document.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

// These colour numbers go unchanged to the document writers. The pieces of one output line can
// each carry a different one, so a line is built piece by piece instead of as a single string.
constexpr int kPlain = 15;
constexpr int kKeyword = 20;
constexpr int kComment = 25;
constexpr int kDeclaration = 27;
// Upper bound on the member chain walk in WriteEnumSystemDefines. Members past the 400th are
// neither printed nor counted when the hex width is chosen.
constexpr int kMaxEnumMembers = 400;

// Starts a new document line. Every Tail call depends on it, because Tail extends whichever line
// was written last.
void Line(CDocumentWithText* pDocument, const std::string& strText, int nColour) {
    AppendTextToDocument(pDocument, 0, strText, uint32_t(nColour));
}

// Appended to the end of the last line.
void Tail(CDocumentWithText* pDocument, const std::string& strText, int nColour) {
    // Only a CDocumentTextFile can have its last line extended. For another kind of document the
    // piece goes out as a line of its own, so the text is kept but the columns are split over
    // several lines.
    if (auto* pFile = dynamic_cast<CDocumentTextFile*>(pDocument)) {
        AppendRawTextToDocument(pFile, strText, uint32_t(nColour), true);
        return;
    }
    Line(pDocument, strText, nColour);
}

// Writes seven lines: blank, slashes, "//", title, "//", slashes, blank. The title is written as
// given, so callers must put the leading "//" into it themselves or the generated source would not
// treat it as a comment.
void Banner(CDocumentWithText* pDocument, const std::string& strTitle) {
    const std::string strSlashes(85, '/');
    for (const std::string& s : {std::string(), strSlashes, std::string("//"), strTitle, std::string("//"),
                                 strSlashes, std::string()})
        Line(pDocument, s, kComment);
}

// The banner, the declaration line and the opening brace of a table.
void OpenTable(CDocumentWithText* pDocument, const std::string& strTitle, const std::string& strDeclaration) {
    Banner(pDocument, strTitle);
    Line(pDocument, "", kComment);
    Line(pDocument, strDeclaration, kDeclaration);
    Line(pDocument, "{", kPlain);
}

// Must follow the last entry of a table begun with OpenTable, which leaves its brace open. The
// colour applies to the closing brace only.
void CloseTable(CDocumentWithText* pDocument, int nColour = kPlain) {
    Line(pDocument, "};", nColour);
    Line(pDocument, "", kPlain);
}

// Spaces needed to bring strBefore up to nWidth. "   &invalidOpcode," has 18 characters, so a
// width of 44 gives 26 spaces. Text that is already wider gives none; without the clamp the
// negative difference would become a huge size_t.
std::string Padding(int nWidth, const std::string& strBefore) {
    return std::string(size_t(std::max(0, nWidth - int(strBefore.size()))), ' ');
}

// The member of that value, "" when none (a name beginning with '~' counts as none).
std::string MemberName(const CEnumTypedefSymbol& enumeration, int nValue) {
    std::string strName;
    if (!enumeration.GetValueName(nValue, strName) || (!strName.empty() && strName[0] == '~'))
        return std::string();
    return strName;
}

// Drops the first nPrefix characters by count, without checking what they are, then capitalises
// the next one and puts the rest into the format. With a prefix of 3, "opcadd" and "executes%s"
// style formats give a capitalised "Add". A name no longer than the prefix leaves the bare handler
// stem.
std::string HandlerName(const std::string& strMember, size_t nPrefix, const char* pszFormat) {
    std::string strRest = strMember.size() > nPrefix ? strMember.substr(nPrefix) : std::string();
    // The cast to unsigned char matters because toupper is undefined for negative values, which a
    // plain char can hold.
    if (!strRest.empty())
        strRest[0] = char(std::toupper(static_cast<unsigned char>(strRest[0])));
    return FormatText(pszFormat, strRest.c_str());
}

// Value 0 and anything outside 1 to 3 fall into the default, so each opcode yields a name and no
// field of the packed table is left out. The longest name has 20 characters, which is the column
// width used in WriteMessageTypes.
const char* MessageTypeName(int nType) {
    switch (nType) {
    case 1:
        return "opTypeMessageAlways";
    case 2:
        return "opTypeMessageFlipped";
    case 3:
        return "opTypeMessageSetMsg";
    default:
        return "opTypeMessageNone";
    }
}

void WriteOpcodeLengths(const CEnumTypedefSymbol& opcodes, CDocumentWithText* pDocument) {
    OpenTable(pDocument, "//                   Opcode Lengths", "const romtype ubyte nOpcodeLengths[256] =");
    for (int op = 0; op < 256; ++op) {
        Line(pDocument, FormatText("  %2d", GetOpcodeLength(int16_t(op))), kDeclaration);
        // The comma separating the entries travels with the comment piece. Entry 0xFF is the last
        // initializer and gets a space instead, which keeps the comments aligned.
        Tail(pDocument,
             FormatText(op == 0xFF ? "   // 0x%02X %s" : ",  // 0x%02X %s", op,
                        MemberName(opcodes, op).c_str()),
             kComment);
        // A blank line after each group of eight, such as after 0x07 and 0x0F. The last group
        // needs none because the closing brace follows it.
        if ((op & 7) == 7 && op != 0xFF)
            Line(pDocument, "", kPlain);
    }
    CloseTable(pDocument);
}

// Packs four opcodes into each byte, two bits apiece, giving 64 bytes. The low two bits of the
// opcode choose the shift: 0x12 is in byte 4, and 0x12 & 3 = 2 selects the part shifted by 4. The
// first part opens the parenthesis and the fourth closes it, so the order of kParts must match the
// shifts.
void WriteMessageTypes(const CEnumTypedefSymbol& opcodes, CDocumentWithText* pDocument) {
    static const char* const kParts[4] = {"((%-20s << 0) |", " (%-20s << 2) |", " (%-20s << 4) |",
                                          " (%-20s << 6)),"};
    OpenTable(pDocument, "//                  Message Opcode Types",
              "const ubyte romtype messageOpMap[256 / 4] =");
    for (int op = 0; op < 256; ++op) {
        // The final part is the fourth of its byte but ends the array, so it swaps the comma for a
        // space.
        const char* pszPart = op == 0xFF ? " (%-20s << 6)) " : kParts[op & 3];
        const std::string strPart = FormatText(pszPart, MessageTypeName(GetMessageOpcodeType(uint8_t(op))));
        Line(pDocument, "  " + strPart, kDeclaration);
        Tail(pDocument, FormatText("  //  0x%02X %s", op, MemberName(opcodes, op).c_str()), kComment);
        if ((op & 3) == 3 && op != 0xFF)
            Line(pDocument, "", kPlain);
    }
    CloseTable(pDocument);
}

// Builds 16 bytes with one bit per opcode: the high nibble is the byte index and the low three
// bits are the bit position. For k = 10 the opcode is 1 * 16 + 2 = 0x12, so its flag is bit 2 of
// byte 1; k = 127 reaches 0xF7.
void WriteLongReplies(const CEnumTypedefSymbol& opcodes, CDocumentWithText* pDocument) {
    OpenTable(pDocument, "//                  Long Message Replies (i.e. Not Single Byte Reply)",
              "const ubyte romtype messageOpReplyLengthMap[128 / 8] =");
    for (int k = 0; k < 128; ++k) {
        const int op = (k / 8) * 16 + (k % 8); // the opcodes with bit 0x08 clear stand for both
        const int j = op & 7;
        // Bit 0 opens the byte's expression and bit 7 closes it with a comma. The override for k =
        // 127 must come afterwards, since that entry is also a bit 7 but has nothing following it.
        const char* pszPart = j == 0 ? "((%s << %d) |" : j == 7 ? " (%s << %d))," : " (%s << %d) |";
        if (k == 127)
            pszPart = " (%s << %d)) ";
        const std::string strPart = FormatText(pszPart, IsLongReplyOpcode(uint8_t(op)) ? "1" : "0", j);
        Line(pDocument, "  " + strPart, kDeclaration);
        Tail(pDocument, FormatText("  //  0x%02X %s", op, MemberName(opcodes, op).c_str()), kComment);
        if ((k & 7) == 7 && k != 127)
            Line(pDocument, "", kPlain);
    }
    CloseTable(pDocument);
}

void WriteOpcodeSwitch(const CEnumTypedefSymbol& opcodes, CDocumentWithText* pDocument) {
    OpenTable(pDocument, "//                   Opcode Switch Statement", "switch (pCurrOp->opCode)");
    for (int op = 0; op < 256; ++op) {
        const std::string strMember = MemberName(opcodes, op);
        // A case label needs a member name, so an opcode without one produces no line at all here,
        // unlike in the indexed tables.
        if (strMember.empty())
            continue;
        const std::string strCase = FormatText("case (ubyte) (0x00FF & %s):  ", strMember.c_str());
        Line(pDocument, strCase, kDeclaration);
        // The padding is measured from the case label, so handler calls line up for labels of up
        // to 40 characters; longer labels push the call to the right.
        const std::string strCall =
            FormatText("%s  %s();", Padding(40, strCase).c_str(), OpcodeHandlerName(strMember).c_str());
        Tail(pDocument, strCall, kPlain);
        Tail(pDocument, FormatText("%s   break; ", Padding(40, strCall).c_str()), kDeclaration);
        Tail(pDocument, FormatText("  // 0x%02X", op), kComment);
        if ((op & 7) == 7 && op != 0xFF)
            Line(pDocument, "", kPlain);
    }
    CloseTable(pDocument);
}

// Defines each handler name as invalidOpcode. Where these defines are in force, an entry such as
// &executeAdd in the function table expands to &invalidOpcode, so a handler that is not
// implemented still resolves.
void WriteOpcodeDefines(const CEnumTypedefSymbol& opcodes, CDocumentWithText* pDocument) {
    Banner(pDocument, "//                   Opcode System Defines");
    Line(pDocument, "", kComment);
    for (int op = 0; op < 256; ++op) {
        const std::string strMember = MemberName(opcodes, op);
        if (strMember.empty()) {
            Line(pDocument, "", kPlain);
            continue;
        }
        Line(pDocument, "#define ", kKeyword);
        Tail(pDocument, FormatText(" %-45s  invalidOpcode", OpcodeHandlerName(strMember).c_str()), kComment);
        if ((op & 7) == 7 && op != 0xFF)
            Line(pDocument, "", kPlain);
    }
    Line(pDocument, "", kPlain);
}

// Writes exactly 256 entries, one per opcode value, because the position in the initializer is the
// index. Skipping an opcode without a member would shift all later handlers down by one, so it
// gets invalidOpcode instead.
void WriteOpcodeFunctionTable(const CEnumTypedefSymbol& opcodes, CDocumentWithText* pDocument) {
    OpenTable(pDocument, "//                   Opcode Function Table",
              "static const TOpcodeFunction * romtype pOpcodeFunctions[256] =");
    for (int op = 0; op < 256; ++op) {
        const std::string strMember = MemberName(opcodes, op);
        const std::string strHandler = strMember.empty() ? "invalidOpcode" : OpcodeHandlerName(strMember);
        const std::string strEntry = FormatText(op == 0xFF ? "   &%s" : "   &%s,", strHandler.c_str());
        Line(pDocument, strEntry, kKeyword);
        Tail(pDocument, FormatText("%s  // 0x%02X", Padding(44, strEntry).c_str(), op), kComment);
        if ((op & 7) == 7 && op != 0xFF)
            Line(pDocument, "", kPlain);
    }
    CloseTable(pDocument, kDeclaration);
}

// Recognises placeholder members whose name starts with "0x". Comparing from position 0 is valid
// for an empty or one-character name too, and simply yields false.
bool IsUnusedSourceName(const std::string& strMember) {
    return strMember.compare(0, 2, "0x") == 0;
}

void WriteSourceDefines(const CEnumTypedefSymbol& sources, CDocumentWithText* pDocument) {
    Banner(pDocument, "//                   Source System Defines");
    Line(pDocument, "", kComment);
    // The range runs from 0 through the largest member value, inclusive. Gaps produce an empty
    // line, and members with negative values are not visited.
    for (int v = 0; v <= sources.GetLargestValue(); ++v) {
        const std::string strMember = MemberName(sources, v);
        if (strMember.empty()) {
            Line(pDocument, "", kPlain);
            continue;
        }
        Line(pDocument, "#define ", kKeyword);
        if (IsUnusedSourceName(strMember)) {
            Tail(pDocument, FormatText(" %-45s  invalidSourceType", "//Unused"), kDeclaration);
            Tail(pDocument, FormatText("  // 0x%02X %s", v, "Unused"), kComment);
        } else {
            Tail(pDocument, FormatText(" %-45s  invalidSourceType", SourceHandlerName(strMember).c_str()),
                 kDeclaration);
            Tail(pDocument, FormatText("  // 0x%02X %s", v, strMember.c_str()), kComment);
        }
        if ((v & 7) == 7 && v != 0xFF)
            Line(pDocument, "", kPlain);
    }
    Line(pDocument, "", kPlain);
}

// Declared under its own name: the opcode table above already declares pOpcodeFunctions.
void WriteSourceFunctionTable(const CEnumTypedefSymbol& sources, CDocumentWithText* pDocument) {
    OpenTable(pDocument, "//                   Source Function Table",
              "static const TOpcodeFunction * romtype pSourceFunctions[256] =");
    for (int v = 0; v <= sources.GetLargestValue(); ++v) {
        std::string strMember = MemberName(sources, v);
        std::string strHandler;
        // Gaps and "0x" placeholders share one handler, and each still takes up an entry so that
        // later sources keep their index. strMember is replaced as well because it is printed in
        // the trailing comment.
        if (strMember.empty() || IsUnusedSourceName(strMember)) {
            strHandler = "invalidSourceType";
            strMember = "Unused";
        } else {
            strHandler = SourceHandlerName(strMember);
        }
        // Only value 0xFF drops the comma. When the largest value is lower, the last entry keeps
        // it, which a C initializer list accepts.
        const std::string strEntry = FormatText(v == 0xFF ? "   &%s" : "   &%s,", strHandler.c_str());
        Line(pDocument, strEntry, kKeyword);
        Tail(pDocument, FormatText("%s  // 0x%02X %s", Padding(44, strEntry).c_str(), v, strMember.c_str()),
             kComment);
        if ((v & 7) == 7 && v != 0xFF)
            Line(pDocument, "", kPlain);
    }
    CloseTable(pDocument, kDeclaration);
}

// Several symbols may share the name, so each hit that is not an enumeration is passed back in to
// continue the search from there. Returns the first enumeration found, or null.
const CEnumTypedefSymbol* FindEnumeration(CSymbolTable* pTable, const char* pszName) {
    for (CSymbol* p = FindSymbolByName(pTable, pszName); p; p = FindSymbolByName(pTable, pszName, p))
        if (auto* pEnum = dynamic_cast<const CEnumTypedefSymbol*>(p))
            return pEnum;
    return nullptr;
}

} // namespace

std::string OpcodeHandlerName(const std::string& strMember) {
    return HandlerName(strMember, 3, "execute%s");
}

// Drops ten characters where OpcodeHandlerName drops three: "abcdefghijkl" becomes
// "executeSrceKl". The defines and the function table both take their names from here, so they
// stay in step.
std::string SourceHandlerName(const std::string& strMember) {
    return HandlerName(strMember, 10, "executeSrce%s");
}

// Collects the members first, because the hex width depends on all their values and the lines are
// written in reverse chain order.
void WriteEnumSystemDefines(const CEnumTypedefSymbol& enumeration, CDocumentWithText* pDocument) {
    std::vector<const CVariableSymbol*> members;
    for (const CVariableSymbol* p = enumeration.GetFirstMember(); p && int(members.size()) < kMaxEnumMembers;
         p = p->pNextMember)
        members.push_back(p);
    int32_t nLowest = 0, nHighest = 0;
    for (const CVariableSymbol* p : members) {
        nLowest = std::min(nLowest, p->GetConstantValue());
        nHighest = std::max(nHighest, p->GetConstantValue());
    }
    Banner(pDocument, FormatText("//                   typedef enum  %s", enumeration.strName.c_str()));
    // One format serves the whole enumeration. With members 1 and 300, even 1 prints as 0x0001 and
    // 300 as 0x012C. A negative value also selects the wide form, and -1 then prints as 0xFFFFFFFF
    // since four digits is only a minimum.
    const char* pszFormat =
        nLowest >= 0 && nHighest <= 255 ? "#define %-35s %7d  // 0x%02X" : "#define %-35s %7d  // 0x%04X";
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        const int32_t nValue = (*it)->GetConstantValue();
        Line(pDocument, FormatText(pszFormat, (*it)->strName.c_str(), nValue, unsigned(nValue)), kPlain);
    }
    Line(pDocument, "", kPlain);
}

// Writes the defines of each enumeration that has members, then the opcode tables, then the source
// tables. Does nothing without a table or a document. The source tables come after the check for
// TVMOpcode, so without that enumeration neither group is written.
void DrawSystemDefines(CSymbolTable* pTable, CDocumentWithText* pDocument) {
    if (!pTable || !pDocument)
        return;
    // A named local, so it lives until the function returns and spans all the writers below; an
    // unnamed temporary would end with this statement.
    CCurrentTableSwitch current(pTable);
    IListingProgress* pProgress = GetListingProgress();
    if (pProgress) {
        // Counts all symbols, not just enumerations, because the position below also advances once
        // per symbol. Both loops must walk the same chain for the bar to finish at its end.
        int nCount = 0;
        for (CSymbol* p = pTable->pFirstSymbol; p; p = p->pAlphaNext)
            ++nCount;
        pProgress->SetText("Drawing System Defines");
        pProgress->SetRange(0, nCount);
    }
    int nPosition = 0;
    for (CSymbol* p = pTable->pFirstSymbol; p; p = p->pAlphaNext) {
        if (auto* pEnum = dynamic_cast<const CEnumTypedefSymbol*>(p); pEnum && pEnum->GetFirstMember())
            WriteEnumSystemDefines(*pEnum, pDocument);
        if (pProgress)
            pProgress->SetPosition(++nPosition);
    }
    // The opcode tables do not depend on the platform, so the current one is left as it is.
    const CEnumTypedefSymbol* pOpcodes = FindEnumeration(pTable, "TVMOpcode");
    if (!pOpcodes)
        return;
    WriteOpcodeLengths(*pOpcodes, pDocument);
    WriteMessageTypes(*pOpcodes, pDocument);
    WriteLongReplies(*pOpcodes, pDocument);
    WriteOpcodeSwitch(*pOpcodes, pDocument);
    WriteOpcodeDefines(*pOpcodes, pDocument);
    WriteOpcodeFunctionTable(*pOpcodes, pDocument);
    if (const CEnumTypedefSymbol* pSources = FindEnumeration(pTable, "TOpCodeSourceTypes")) {
        WriteSourceDefines(*pSources, pDocument);
        WriteSourceFunctionTable(*pSources, pDocument);
    }
}

// The leading :: in the call is required: inside the class the plain name finds this one-parameter
// member, which hides the free function.
void CGlobalSymbolTable::DrawSystemDefines(CDocumentWithText* pDocument) {
    ::DrawSystemDefines(this, pDocument);
}
