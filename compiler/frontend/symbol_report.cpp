// The symbol reports: the unreferenced-symbol pass that runs after a compile, the "Symbol Table"
// listing, the C declarations of enums and structs, and the name maps of the global table. The
// pass reads only the use flags that the expression and statement checks set (assigned, read,
// updated) and the references they recorded; it reports at the declaration, or at the first use
// where the problem is a use.
#include "compiler/frontend/symbol_report.h"

#include "compiler/frontend/compile_interfaces.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/macros.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/frontend/statements.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/frontend/symbols.h"
#include "compiler/frontend/type_texts.h"
#include "compiler/ir/compile_options.h"
#include "core/format.h"
#include "core/info_output.h"
#include "core/platform_model.h"
#include "core/text_document.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Listing colours.
constexpr uint32_t kColourType = 27;
constexpr uint32_t kColourQualifier = 25;
constexpr uint32_t kColourName = 20;
constexpr uint32_t kColourRemark = 15;
// Text shorter than this is filled with blanks up to it, so that the places line up. Longer text
// gets no filler, but stays apart from the place because each form of PlaceText begins with a
// blank.
constexpr int kPlaceColumn = 50;
constexpr int kBannerSlashes = 85;

// Drops the sign of the scope level, so that -2 and 2 count alike. Callers care chiefly about
// zero: a level 0 symbol gets no unused message and no entry from RegisterMemoryName.
int AbsLevel(const CSymbol* pSymbol) {
    return std::abs(pSymbol->nScopeLevel);
}

// Takes the head of the reference list, which is the first use only as long as the list is kept in
// the order of the uses. A symbol without references yields its declaration, so there is a
// position to report at in either case.
CSourcePosition FirstUse(const CSymbol* pSymbol) {
    if (const CSymbolReference* pRef = pSymbol->GetReferences())
        return CSourcePosition(pRef->nFileIndex, pRef->nLine);
    return pSymbol->posDeclared;
}

bool IsInSystemInclude(int nFileIndex) {
    return IsSystemIncludeFile(nFileIndex);
}

const CProcedureSymbol* AsProcedure(const CSymbol* pSymbol) {
    return dynamic_cast<const CProcedureSymbol*>(pSymbol);
}

bool ProcedureHasBody(const CSymbol* pSymbol) {
    const CProcedureSymbol* pProcedure = AsProcedure(pSymbol);
    return pProcedure && pProcedure->HasBody();
}

// Yields null for a symbol that is not an intrinsic parameter, and may pass on a null owner;
// callers test the result before they use it.
const CProcedureSymbol* ProcedureOfParameter(const CSymbol* pSymbol) {
    if (const auto* pParameter = dynamic_cast<const CIntrinsicParameterSymbol*>(pSymbol))
        return pParameter->pProcedure;
    return nullptr;
}

// A symbol that is not a variable counts as not const, which sends it down the non-const path of
// CheckWrittenOnly.
bool IsConstQualified(const CSymbol* pSymbol) {
    const auto* pVariable = dynamic_cast<const CVariableSymbol*>(pSymbol);
    return pVariable && pVariable->bConst;
}

void ReportAtUse(const CSymbol* pSymbol, int nSeverity, const char* pszFormat) {
    ReportAt(FirstUse(pSymbol), nSeverity, pszFormat, pSymbol->GetName().c_str());
}

// Step 3 of the pass: the symbol is neither assigned, read nor updated.
void CheckUnusedSymbol(CSymbol* pSymbol) {
    if (AbsLevel(pSymbol) == 0)
        return;
    const int nDeclFile = pSymbol->posDeclared.nFileIndex;
    // System includes and marked files are exempted through the severity instead of an early
    // return: the branches below still pick their message and hand sevNone to Report.
    const int nSeverity =
        (IsInSystemInclude(nDeclFile) || IsMarkedSourceFile(nDeclFile)) ? sevNone : sevWarning;
    const std::string& strName = pSymbol->GetName();
    if (pSymbol->IsProcedure()) {
        if (pSymbol->IsTask()) {
            // A program's main task is normally started without being named in the source, so a
            // lack of references says nothing about it.
            if (strName != "main")
                pSymbol->Report(nSeverity, "Unreferenced task '%s'", strName);
        } else if (pSymbol->IsInlineProcedure() || pSymbol->IsBuiltIn()) {
            // Built-ins enter this branch only to be silenced here; otherwise they would go on to
            // the test for a body below.
            if (!pSymbol->IsBuiltIn() && !IsInSystemInclude(nDeclFile) && !pSymbol->bImplicit)
                pSymbol->Report(nSeverity, "Unreferenced (non-include file) procedure '%s'", strName);
        } else if (ProcedureHasBody(pSymbol) &&
                   CompileOptions().CreateWarningMessageForUnReferencedUserVariables) {
            // Only functions with a body get here. A bodiless prototype has already had its
            // message from CheckUnreferencedSymbol and must not get a second one.
            pSymbol->Report(nSeverity, "Unreferenced function '%s'", strName);
        }
        return;
    }
    if (pSymbol->IsStruct()) {
        if (CompileOptions().CreateWarningMessageForUnreferencedMainFileStruct)
            pSymbol->Report(nSeverity, "Unreferenced struct '%s'", strName);
        return;
    }
    // Typedefs share the option that governs structs, so both kinds of type go quiet together.
    if (pSymbol->IsEnumTypedef() || pSymbol->IsTypedefAlias()) {
        if (CompileOptions().CreateWarningMessageForUnreferencedMainFileStruct)
            pSymbol->Report(nSeverity, "Unreferenced typedef '%s'", strName);
        return;
    }
    if (pSymbol->IsConstant())
        return;
    // Info in user files; silent for the symbols of system include files.
    if (!pSymbol->IsStructMember() && CompileOptions().CreateWarningMessageForUnReferencedUserVariables)
        pSymbol->Report(nSeverity == sevNone ? sevNone : sevInfo, "Unreferenced variable '%s'", strName);
}

// Step 5: assigned but never read.
void CheckWrittenOnly(CSymbol* pSymbol) {
    const int nDeclFile = pSymbol->posDeclared.nFileIndex;
    if (pSymbol->IsParameter()) {
        // A compound assignment or an increment reads the parameter (through a reference, the
        // caller's variable): it is referenced.
        if (pSymbol->bUpdated)
            return;
        const CProcedureSymbol* pProcedure = ProcedureOfParameter(pSymbol);
        // A prototype has no code that could read its parameters, so the owning procedure must be
        // known and have a body. Level 0 parameters and those declared in marked files are passed
        // over as well.
        if (AbsLevel(pSymbol) > 0 && !IsMarkedSourceFile(nDeclFile) && pProcedure && pProcedure->HasBody())
            pSymbol->Report(sevWarning, "Unreferenced function parameter '%s'", pSymbol->GetText());
        return;
    }
    if (!IsConstQualified(pSymbol)) {
        // The file of the first use decides which option applies, not the file of the declaration.
        // A variable declared in a system include but first used in a user file therefore follows
        // the user-variable option.
        const bool bUseInSystemFile = IsInSystemInclude(FirstUse(pSymbol).nFileIndex);
        const bool bEnabled = bUseInSystemFile
                                  ? !CompileOptions().IgnoreUnrefencedVariablesInIncludeFiles
                                  : CompileOptions().CreateWarningMessageForUnReferencedUserVariables != 0;
        if (!bEnabled || pSymbol->IsStructMember())
            return;
        // An update such as x += 1 does read the old value, so "no read references" would be
        // untrue for it; the message says instead that no other expression uses the variable.
        if (pSymbol->bUpdated)
            ReportAtUse(pSymbol, sevInfo, "'%s' is not referenced by any other expressions");
        else
            ReportAtUse(pSymbol, sevInfo, "'%s' is written but has no read references");
        return;
    }
    // A const variable normally has its value from its own declaration, so being assigned is no
    // sign of use. It is reported as plainly unreferenced, and at the declaration instead of the
    // first use.
    if (CompileOptions().CreateWarningMessageForUnReferencedUserVariables && !IsInSystemInclude(nDeclFile))
        pSymbol->Report(sevWarning, "Unreferenced variable '%s'", pSymbol->GetName());
}

} // namespace

// ---- the unreferenced-symbol pass ----------------------------------------------------------------

void CheckUnreferencedSymbols(CSymbolTable* pTable) {
    if (!pTable)
        return;
    // GetNextSymbol takes no argument, so the position of the walk is kept outside this loop.
    // Nothing called from the body may start another walk of the same table.
    for (CSymbol* pSymbol = pTable->GetFirstSymbol(); pSymbol; pSymbol = pTable->GetNextSymbol())
        CheckUnreferencedSymbol(pSymbol);
}

// The tests run in a fixed order: missing body, no use at all, use without assignment, assignment
// without a read. A symbol that is both assigned and read passes through without a usage message.
void CheckUnreferencedSymbol(CSymbol* pSymbol) {
    // File index -1 means that there is no source position to report at. A superseded symbol is
    // skipped too, so that it draws no messages of its own.
    if (!pSymbol || pSymbol->posDeclared.nFileIndex == -1 || pSymbol->bSuperseded)
        return;
    const std::string& strName = pSymbol->GetName();
    // Calling a procedure that has no body is an error, while merely declaring one is a warning.
    // There is no return afterwards: an unreferenced prototype goes on to CheckUnusedSymbol, where
    // an ordinary function without a body adds nothing.
    if (pSymbol->IsProcedure() && !ProcedureHasBody(pSymbol) && !pSymbol->IsBuiltIn() &&
        !pSymbol->bImplicit) {
        if (pSymbol->IsUnreferenced())
            pSymbol->Report(sevWarning, "No body defined for unreferenced procedure prototype '%s'", strName);
        else
            pSymbol->Report(sevError, "No body defined for procedure prototype '%s'", strName);
    }
    if (pSymbol->IsUnreferenced()) {
        CheckUnusedSymbol(pSymbol);
        return;
    }
    if ((pSymbol->bRead || pSymbol->bUpdated) && !pSymbol->bAssigned) {
        // The absence of an assignment is no defect in these kinds. A parameter, for example, has
        // its value from the caller.
        if (pSymbol->IsTypedefAlias() || pSymbol->IsConstant() || pSymbol->IsProcedure() ||
            pSymbol->IsParameter())
            return;
        // An update needs the old value, so it is reported whatever the type or storage of the
        // variable. The plain reads below are held to narrower conditions.
        if (pSymbol->bUpdated) {
            ReportAtUse(pSymbol, sevWarning,
                        "Read references exist to variable '%s', before it is assigned a value");
        } else {
            // A plain read is reported only for numeric and bool variables that are neither in
            // frame storage nor struct members; other symbols pass silently.
            const int nBase = pSymbol->GetBaseType();
            if ((nBase == btNumeric || nBase == btBool) && !IsFrameStorage(pSymbol) &&
                !pSymbol->IsStructMember())
                ReportAtUse(pSymbol, sevWarning,
                            "Read references exist to variable '%s', but it's value is never initialized");
        }
        return;
    }
    // A symbol that was updated but never assigned has returned above, so bUpdated in
    // CheckWrittenOnly means an update on top of an assignment.
    if (pSymbol->bAssigned && !pSymbol->bRead)
        CheckWrittenOnly(pSymbol);
}

// ---- storage tests -------------------------------------------------------------------------------

bool IsSegmentStorage(const CSymbol* pSymbol) {
    // A symbol without a defining block belongs to no segment. The test also protects the lookup
    // of the enclosing block from a null argument.
    if (!pSymbol || !pSymbol->pDefiningBlock)
        return false;
    CBlockStatement* pSegment = GetEnclosingSegmentBlock(pSymbol->pDefiningBlock);
    // The program's own block does not count even if it is inline, so variables defined directly
    // at program level stay eligible for the address names in RegisterMemoryName.
    return pSegment && pSegment != TheCompilation().pProgramNodeBlock && pSegment->IsInline();
}

// ---- the symbol listing --------------------------------------------------------------------------

namespace {

// One listing line as coloured pieces; continuation lines start a new piece list.
struct CListingText {
    struct Piece {
        uint32_t nColour;
        std::string strText;
    };
    // Starts with one empty line, and nothing removes lines, so lines.back() is valid from the
    // first Add onwards.
    std::vector<std::vector<Piece>> lines{1};

    void Add(uint32_t nColour, const std::string& strText) {
        // Empty text leaves no piece behind, so a line may have no pieces at all. Code that takes
        // the front of a line must check for that first.
        if (!strText.empty())
            lines.back().push_back({nColour, strText});
    }
    void NewLine() { lines.emplace_back(); }
    // Counts bytes over the pieces of the last line only. Padding and wrapping both rely on this
    // figure, so whatever is to take up room on the line has to be added before they ask.
    int LastLineLength() const {
        int n = 0;
        for (const Piece& piece : lines.back())
            n += int(piece.strText.size());
        return n;
    }
};

// The format must contain exactly one conversion, and it must take an int. Results longer than 63
// characters are cut off by the buffer.
std::string Format1(const char* pszFormat, int nValue) {
    char szText[64];
    std::snprintf(szText, sizeof szText, pszFormat, nValue);
    return szText;
}

// Drops superseded symbols and parameters of system procedures first, then weighs where the symbol
// was declared and who uses it against ViewIncludeSymbols.
bool IsListed(CSymbol* pSymbol) {
    if (pSymbol->bSuperseded)
        return false;
    if (pSymbol->IsParameter()) {
        if (pSymbol->IsOfBuiltInProcedure())
            return false;
        const CProcedureSymbol* pProcedure = ProcedureOfParameter(pSymbol);
        if (pProcedure && pProcedure->IsInlineProcedure() &&
            IsInSystemInclude(pProcedure->posDeclared.nFileIndex) && !CompileOptions().ViewIncludeFiles)
            return false;
    }
    bool bAllAtDeclaration = true;
    // Built-ins (the system-file mark) and what the driver declares at no position count as system.
    const bool bDeclaredInSystem = IsInSystemInclude(pSymbol->posDeclared.nFileIndex) ||
                                   pSymbol->bInSystemFile || pSymbol->posDeclared.nLine < 0;
    // A declaration in user code counts as a user use by itself, so such a symbol needs no
    // references to be listed.
    bool bUserUse = !bDeclaredInSystem;
    for (const CSymbolReference* pRef = pSymbol->GetReferences(); pRef; pRef = pRef->pNext) {
        // A reference recorded at the declaration's own position is not a real use; a single one
        // elsewhere clears the flag.
        if (CSourcePosition(pRef->nFileIndex, pRef->nLine) != pSymbol->posDeclared)
            bAllAtDeclaration = false;
        if (!IsInSystemInclude(pRef->nFileIndex))
            bUserUse = true;
    }
    const int v = CompileOptions().ViewIncludeSymbols;
    if (AbsLevel(pSymbol) == 0) {
        if (pSymbol->IsParameter())
            return false;
        // At level 0, settings 0 and 1 list a symbol that has a user use, settings 2 and 3 list
        // none, and from 4 up the use no longer matters.
        return ((v == 0 || v == 1) && bUserUse) || v >= 4;
    }
    if (!bDeclaredInSystem)
        return !(v == 0 && !bUserUse);
    // For system declarations, 3 and above lists them all and 0 or 1 none. Setting 2 lists those
    // used from a user file and, when include files are viewed, also those referenced anywhere
    // besides their declaration.
    return v >= 3 || (v == 2 && (bUserUse || (!bAllAtDeclaration && CompileOptions().ViewIncludeFiles)));
}

std::string BoundsText(const CSymbol* pSymbol) {
    std::string strText;
    const auto* pVariable = dynamic_cast<const CVariableSymbol*>(pSymbol);
    if (!pVariable || pSymbol->IsProcedure())
        return strText;
    // Dimensions with a count of zero are unused and leave no brackets: counts 4 and 3 give
    // "[4][3]", counts 4 and 0 give "[4]".
    for (const CArrayDimension& dim : pVariable->dimensions.dims)
        if (dim.nElementCount != 0)
            strText += Format1("[%d]", dim.nElementCount);
    return strText;
}

bool IsBuiltInSymbol(const CSymbol* pSymbol) {
    return pSymbol->IsBuiltIn() || pSymbol->posDeclared.nFileIndex < 0 || pSymbol->posDeclared.nLine < 0;
}

std::string PlaceText(const CSymbol* pSymbol) {
    if (IsBuiltInSymbol(pSymbol))
        return " (intrinsic) ";
    const int nFile = pSymbol->posDeclared.nFileIndex;
    // Lines are stored from zero and shown from one, so a stored 11 in file 0 reads " (*12) ".
    const int nLine = pSymbol->posDeclared.nLine + 1;
    // File 0 is shown by line number alone; for other files the name comes first, as in "
    // (*name:12) ".
    if (nFile == 0)
        return Format1(" (*%d) ", nLine);
    return " (*" + TheCompilation().sourceFiles.GetSourceFileName(nFile) + Format1(":%d) ", nLine);
}

// The place and reference columns: where the symbol was declared, then every line that refers
// to it (wrapped at "MaximumCharsPerLine"), or "Unreferenced symbol".
void AddReferenceColumns(CSymbol* pSymbol, CListingText& text) {
    text.Add(kColourRemark, PlaceText(pSymbol));

    const CSymbolReference* pRef = pSymbol->GetReferences();
    if (!pRef) {
        if (!(pSymbol->IsTask() && pSymbol->GetName() == "main"))
            text.Add(kColourRemark, "Unreferenced symbol");
        return;
    }
    // References from system includes are left out unless ViewIncludeSymbols is at least 3 or
    // include files are viewed. If this hides every reference, the columns end after the place,
    // without the "Unreferenced symbol" remark.
    const bool bHideSystem = CompileOptions().ViewIncludeSymbols < 3 && !CompileOptions().ViewIncludeFiles;
    const int nMaxChars = CompileOptions().MaximumCharsPerLine;
    // A file name is written only when the file changes, beginning with the declaring file. With a
    // declaration in file 0 and stored references 0:4, 2:6 and 2:7, the columns read "5, name:7,
    // 8". Hidden references do not alter the remembered file.
    int nPreviousFile = pSymbol->posDeclared.nFileIndex;
    bool bFirst = true;
    for (; pRef; pRef = pRef->pNext) {
        if (bHideSystem && IsInSystemInclude(pRef->nFileIndex))
            continue;
        std::string strRef = pRef->nFileIndex == nPreviousFile
                                 ? Format1("%d", pRef->nLine + 1)
                                 : TheCompilation().sourceFiles.GetSourceFileName(pRef->nFileIndex) +
                                       Format1(":%d", pRef->nLine + 1);
        nPreviousFile = pRef->nFileIndex;
        if (!bFirst) {
            // The 2 stands for the ", " separator. With a limit of 100, a line of 95 and a
            // reference of 4 come to 101, so the reference moves to a new line. The first
            // reference is never wrapped, whatever its length.
            if (text.LastLineLength() + 2 + int(strRef.size()) > nMaxChars) {
                text.Add(kColourRemark, ",");
                text.NewLine();
                // Puts the continuation under the opening parenthesis of the place: 50 columns of
                // listing text, then the blank that PlaceText begins with. This matches lines
                // whose text was padded to kPlaceColumn.
                text.Add(kColourRemark, std::string(51, ' '));
            } else {
                text.Add(kColourRemark, ", ");
            }
        }
        text.Add(kColourRemark, strRef);
        bFirst = false;
    }
}

void BuildListingText(CSymbol* pSymbol, CListingText& text) {
    char szType[256];
    // Right-aligns the type in 26 columns: a text of 6 characters gets 20 blanks in front. A
    // longer text pushes the name to the right and is cut only at 255 characters.
    std::snprintf(szType, sizeof szType, "%26s", pSymbol->GetTypeText().c_str());
    text.Add(kColourType, szType);

    std::string strName = pSymbol->IsTypedefAliasOfConstant() ? pSymbol->GetName() : pSymbol->GetText();
    // Splits at the last "::", so "a::b::c" gives the qualifier "a::b::" and the name "c". Only
    // the colour differs; the joined text stays the same.
    const size_t nSplit = strName.rfind("::");
    if (nSplit != std::string::npos) {
        text.Add(kColourQualifier, strName.substr(0, nSplit + 2));
        strName = strName.substr(nSplit + 2);
    }
    text.Add(kColourName, strName + BoundsText(pSymbol));

    std::string strRemark;
    // A procedure shows its index where other symbols show their value; void symbols and typedefs
    // show neither.
    if (const CProcedureSymbol* pProcedure = AsProcedure(pSymbol)) {
        strRemark = Format1("= %d", pProcedure->nProcedureIndex);
    } else {
        const int nBase = pSymbol->GetBaseType();
        if (nBase != btVoid && nBase != btTypedef)
            strRemark = pSymbol->GetValueText();
    }
    // A variable with an owner is a struct member. Its nAddress is then an offset from the start
    // of the struct, not a place in memory, hence the wording.
    if (const auto* pVariable = dynamic_cast<const CVariableSymbol*>(pSymbol);
        pVariable && pVariable->pOwner) {
        char szMember[300];
        std::snprintf(szMember, sizeof szMember, " @ byte offset %d in struct '%s'", int(pVariable->nAddress),
                      pVariable->pOwner->GetName().c_str());
        strRemark += szMember;
    }
    text.Add(kColourRemark, strRemark);
    const int nLength = text.LastLineLength();
    if (nLength < kPlaceColumn)
        text.Add(kColourRemark, std::string(size_t(kPlaceColumn - nLength), ' '));
    AddReferenceColumns(pSymbol, text);
}

} // namespace

// Builds the same text as WriteSymbolListingLine, without colours and with wrapped lines joined by
// newlines. The result is empty for null, for macros and for symbols the options hide, so callers
// can use emptiness as "not listed".
std::string FormatSymbolListingLine(CSymbol* pSymbol) {
    if (!pSymbol || pSymbol->IsMacro() || !IsListed(pSymbol))
        return std::string();
    CListingText text;
    BuildListingText(pSymbol, text);
    std::string strText;
    for (size_t i = 0; i < text.lines.size(); ++i) {
        if (i > 0)
            strText += '\n';
        for (const auto& piece : text.lines[i])
            strText += piece.strText;
    }
    return strText;
}

// Continues a line that the caller has already begun in the document. nLineLength is the length
// written so far, and documents that are not text files are left untouched.
void AppendSymbolReferenceColumns(CSymbol* pSymbol, CDocumentWithText* pDocument, int nLineLength) {
    auto* pTextFile = dynamic_cast<CDocumentTextFile*>(pDocument);
    if (!pSymbol || !pTextFile)
        return;
    CListingText text;
    const bool bSeeded = nLineLength > 0;
    if (bSeeded)
        text.Add(kColourRemark, std::string(size_t(nLineLength), ' ')); // for the wrapping only
    AddReferenceColumns(pSymbol, text);
    for (size_t nLine = 0; nLine < text.lines.size(); ++nLine) {
        for (size_t i = 0; i < text.lines[nLine].size(); ++i) {
            // The blanks added as a seed are the first piece of the first line. They are counted
            // for wrapping but not written, since the caller's own text already fills those
            // columns.
            if (bSeeded && nLine == 0 && i == 0)
                continue;
            const auto& piece = text.lines[nLine][i];
            // The first piece of a wrapped line has to open a new document line; the others are
            // appended to the line that is already open.
            if (nLine > 0 && i == 0)
                AppendTextLines(pDocument, sevNone, piece.nColour, piece.strText, pSymbol->posDeclared);
            else
                AppendRawTextToDocument(pTextFile, piece.strText, piece.nColour, true);
        }
    }
}

namespace {

// A macro's line: its name, its body and the reference columns.
void WriteMacroListingLine(CPreprocessorSymbol* pMacro, CDocumentWithText* pDocument) {
    if (pMacro->bSuperseded || dynamic_cast<const CMacroParameterSymbol*>(pMacro))
        return;
    const CSourcePosition& posDeclared = pMacro->posDeclared;
    // Macros from system files, or with no source file, appear only from setting 2 upwards; macros
    // from user files appear at every setting.
    if ((pMacro->bInSystemFile || posDeclared.nFileIndex < 0) && CompileOptions().ViewIncludeSymbols <= 1)
        return;
    std::string strColumn = pMacro->GetDisplayName();
    // Names fill 28 columns so that the bodies line up: a name of 10 characters gets 18 blanks. A
    // longer name is kept whole and shifts its body to the right.
    if (strColumn.size() < 28)
        strColumn.append(28 - strColumn.size(), ' ');
    AppendTextLines(pDocument, sevNone, 20, strColumn, posDeclared);
    if (auto* pTextFile = dynamic_cast<CDocumentTextFile*>(pDocument)) {
        const std::string strBody = pMacro->GetBodyText() + " ";
        AppendRawTextToDocument(pTextFile, strBody, 27, true);
        // The length passed on must cover everything written to this line, including the blank
        // after the body. A 28-column name and an 11-character body give 40, and wrapping counts
        // from there.
        AppendSymbolReferenceColumns(pMacro, pDocument, int(strColumn.size() + strBody.size()));
    }
}

} // namespace

void WriteSymbolListingLine(CSymbol* pSymbol, CDocumentWithText* pDocument) {
    if (!pSymbol || !pDocument)
        return;
    if (pSymbol->IsMacro()) {
        if (auto* pMacro = dynamic_cast<CPreprocessorSymbol*>(pSymbol))
            WriteMacroListingLine(pMacro, pDocument);
        return;
    }
    if (!IsListed(pSymbol))
        return;
    CListingText text;
    BuildListingText(pSymbol, text);
    auto* pTextFile = dynamic_cast<CDocumentTextFile*>(pDocument);
    for (const auto& line : text.lines) {
        // A line without pieces must still produce a document line, and line.front() below may not
        // be called on an empty vector.
        if (line.empty()) {
            AppendTextLines(pDocument, sevNone, kColourRemark, "", pSymbol->posDeclared);
            continue;
        }
        AppendTextLines(pDocument, sevNone, line.front().nColour, line.front().strText, pSymbol->posDeclared);
        for (size_t i = 1; i < line.size(); ++i) {
            if (pTextFile)
                AppendRawTextToDocument(pTextFile, line[i].strText, line[i].nColour, true);
        }
    }
}

void WriteSymbolListing(CSymbolTable* pTable, CDocumentWithText* pDocument) {
    if (!pTable || !pDocument)
        return;
    for (CSymbol* pSymbol = pTable->GetFirstSymbol(); pSymbol; pSymbol = pTable->GetNextSymbol())
        WriteSymbolListingLine(pSymbol, pDocument);
}

// ---- C declarations ------------------------------------------------------------------------------

namespace {

void WriteDeclarationLine(CDocumentWithText* pDocument, const std::string& strText) {
    AppendTextLines(pDocument, sevNone, kColourRemark, strText);
}

} // namespace

void WriteDeclaration(CSymbol* pSymbol, CDocumentWithText* pDocument) {
    if (!pSymbol || !pDocument)
        return;
    // This is a copy taken before IndentMore changes the global indent, so that the closing brace
    // lines up with the opening one. Members read the global itself to get the deeper indent.
    const std::string strIndent = g_strCurrentIndent;
    auto* pTypedef = dynamic_cast<CTypedefSymbol*>(pSymbol);
    // An alias of a struct is kept out of this branch, so the member list is written only for the
    // struct's own typedef.
    if (pTypedef && pSymbol->IsStruct() && !pSymbol->IsTypedefAlias()) {
        WriteDeclarationLine(pDocument, strIndent + "typedef struct");
        WriteDeclarationLine(pDocument, strIndent + "{");
        IndentMore();
        // Type text and name are joined directly, so any blank between them has to come from
        // GetTypeText.
        for (CVariableSymbol* pMember = pTypedef->pMembers; pMember; pMember = pMember->pNextMember)
            WriteDeclarationLine(pDocument, g_strCurrentIndent + pMember->GetTypeText() + pMember->GetName() +
                                                BoundsText(pMember) + ";");
        IndentLess();
        WriteDeclarationLine(pDocument, strIndent + "} " + pSymbol->GetName() + ";");
        return;
    }
    if (pTypedef && pSymbol->IsEnumTypedef()) {
        WriteDeclarationLine(pDocument, strIndent + "typedef enum");
        WriteDeclarationLine(pDocument, strIndent + "{");
        IndentMore();
        bool bFirst = true;
        int32_t nPrevious = 0;
        for (CVariableSymbol* pMember = pTypedef->pMembers; pMember; pMember = pMember->pNextMember) {
            const int32_t nValue = pMember->GetConstantValue();
            std::string strItem = pMember->GetName();
            // A value is written only where C would not assign it by itself: zero for the first
            // name, one more than the previous for the rest. Values 0, 1, 5, 6, 16 come out as a,
            // b, c = 5, d, e = 0x10.
            const bool bFollows = bFirst ? nValue == 0 : nValue == nPrevious + 1;
            if (!bFollows) {
                char szValue[64];
                // Negative values fall under this branch as well, so -1 is written as " = -1" and
                // not as a long hexadecimal number.
                if (nValue < 10)
                    std::snprintf(szValue, sizeof szValue, " = %d", int(nValue));
                else
                    std::snprintf(szValue, sizeof szValue, " = 0x%X", unsigned(nValue));
                strItem += szValue;
            }
            strItem = g_strCurrentIndent + strItem;
            if (pMember->pNextMember)
                strItem += ",";
            WriteDeclarationLine(pDocument, strItem);
            nPrevious = nValue;
            bFirst = false;
        }
        IndentLess();
        WriteDeclarationLine(pDocument, strIndent + "} " + pSymbol->GetName() + ";");
        return;
    }
    std::string strTypeAndName;
    pSymbol->FormatTypeAndName(strTypeAndName);
    WriteDeclarationLine(pDocument, strIndent + strTypeAndName + ";");
}

void WriteBannerComment(CDocumentWithText* pDocument, const std::string& strTitle) {
    if (!pDocument)
        return;
    const std::string strSlashes(kBannerSlashes, '/');
    WriteDeclarationLine(pDocument, "");
    WriteDeclarationLine(pDocument, strSlashes);
    WriteDeclarationLine(pDocument, "//");
    WriteDeclarationLine(pDocument, "// " + strTitle);
    WriteDeclarationLine(pDocument, "//");
    WriteDeclarationLine(pDocument, strSlashes);
    WriteDeclarationLine(pDocument, "");
}

// ---- name maps -----------------------------------------------------------------------------------

void CGlobalNameMaps::Clear() {
    std::fill(std::begin(apTimers), std::end(apTimers), nullptr);
    std::fill(std::begin(apSensors), std::end(apSensors), nullptr);
    std::fill(std::begin(apMotors), std::end(apMotors), nullptr);
    std::fill(std::begin(apSubroutines), std::end(apSubroutines), nullptr);
    std::fill(std::begin(apTasks), std::end(apTasks), nullptr);
    if (nAddressNamesWritten > 0) // every name written is counted: none written, none to clear
        for (CAddressName& entry : aAddresses) {
            entry.pSymbol = nullptr;
            // Swapping with a temporary releases the string's memory, which clear() would be
            // allowed to keep. The vector itself keeps its size for the next run.
            std::string().swap(entry.strName);
        }
    nAddressNamesWritten = 0;
    std::fill(std::begin(apSourceType24), std::end(apSourceType24), nullptr);
    std::fill(std::begin(apSpare16), std::end(apSpare16), nullptr);
    std::fill(std::begin(apSpare128), std::end(apSpare128), nullptr);
}

const std::string& CGlobalNameMaps::GetAddressName(int nAddress) const {
    // The result is a reference, so an invalid address needs an empty string that outlives the
    // call. The same string serves before any name is set, when the map still has no entries.
    static const std::string kEmpty;
    if (nAddress < 0 || size_t(nAddress) >= aAddresses.size())
        return kEmpty;
    return aAddresses[nAddress].strName;
}

namespace {

template <size_t N> void EnterAt(CSymbol* (&apMap)[N], int32_t nIndex, CSymbol* pSymbol) {
    // An index outside the map is silently dropped. Within it the last symbol entered wins, so the
    // order of the symbol table decides between duplicates.
    if (nIndex >= 0 && size_t(nIndex) < N)
        apMap[nIndex] = pSymbol;
}

void SetAddressName(int nAddress, CSymbol* pSymbol, const std::string& strName) {
    if (nAddress < 0 || nAddress >= CGlobalNameMaps::kAddresses)
        return;
    // The map is given its full size on the first name written. Until then its size is zero, which
    // GetAddressName and WriteAllDeclarations both allow for.
    if (TheCompilation().globalNameMaps.aAddresses.empty())
        TheCompilation().globalNameMaps.aAddresses.resize(CGlobalNameMaps::kAddresses);
    CAddressName& entry = TheCompilation().globalNameMaps.aAddresses[nAddress];
    entry.pSymbol = pSymbol;
    entry.strName = strName;
    // Counts writes, not distinct addresses, so renaming an entry counts again. Clear only needs
    // to know whether the number is above zero.
    ++TheCompilation().globalNameMaps.nAddressNamesWritten;
}

int ElementSize(const CVariableSymbol* pVariable) {
    // The stride is held to at least 1; with a stride of 0 all elements of a struct array would be
    // named at the same address.
    if (CSymbol* pStruct = pVariable->GetStructType())
        if (auto* pStructTypedef = dynamic_cast<CStructTypedefSymbol*>(pStruct))
            return std::max(1, int(pStructTypedef->GetElementStride()));
    return OperandDataSize(pVariable->GetStorageDataType());
}

std::string IndexText(const CArrayDimension& dim, int nIndex) {
    // When a dimension is indexed by an enum, its value names replace the numbers: index 1 gives
    // "north" if the enum has that name for 1. Without an enum, or without a name for the value,
    // the number is used.
    if (auto* pEnum = dynamic_cast<CEnumTypedefSymbol*>(dim.indexType.pTypedef)) {
        std::string strName;
        if (pEnum->GetValueName(nIndex, strName) && !strName.empty())
            return strName;
    }
    return std::to_string(nIndex);
}

// Declared ahead because the two functions call each other: NameParts splits arrays into elements,
// NameElement splits structs into members, and each member may again be an array.
void NameParts(CVariableSymbol* pVariable, int nAddress, const std::string& strPrefix, int nDepth);

// The names of one element (or of the whole variable): a struct by its members, anything else by
// its name.
void NameElement(CVariableSymbol* pVariable, int nAddress, const std::string& strName, int nDepth) {
    auto* pStruct = dynamic_cast<CStructTypedefSymbol*>(pVariable->GetStructType());
    // Something reached through an indirection has no members stored at this address, so it keeps
    // a single name. The depth limit bounds the recursion: structs are opened at depths 0 to 8,
    // and deeper ones are named as a whole.
    if (!pStruct || pVariable->nIndirection != indNone || nDepth > 8) {
        SetAddressName(nAddress, pVariable, strName);
        return;
    }
    // Member offsets are relative to their struct, so they add up on the way down: a struct p at
    // 100 with member y at offset 2 gives "p.y" at 102.
    for (CVariableSymbol* pMember = pStruct->pMembers; pMember; pMember = pMember->pNextMember)
        NameParts(pMember, nAddress + pMember->nAddress, strName + ".", nDepth + 1);
}

void NameParts(CVariableSymbol* pVariable, int nAddress, const std::string& strPrefix, int nDepth) {
    // An array of a typedef's type ("typedef short Row[3]; Row m;") takes the typedef's bounds.
    const CArrayBounds& bounds = pVariable->GetDimensions();
    const int n0 = bounds.dims[0].nElementCount, n1 = bounds.dims[1].nElementCount;
    // A variable with an indirection is named once, even if it has bounds, and so is one whose
    // first dimension is not positive.
    if (pVariable->nIndirection != indNone || n0 <= 0) {
        NameElement(pVariable, nAddress, strPrefix + pVariable->GetName(), nDepth);
        return;
    }
    const int nElementSize = ElementSize(pVariable);
    const int nCount = n1 > 0 ? n0 * n1 : n0;
    for (int i = 0; i < nCount; ++i) {
        const int nElementAddress = nAddress + i * nElementSize;
        // Elements run upwards in memory, so once one lies past the map the rest do too. This also
        // cuts short the loop for very large arrays.
        if (nElementAddress >= CGlobalNameMaps::kAddresses)
            break;
        // The last dimension varies fastest.
        std::string strSuffix;
        // For a 2 by 3 array at address 100 with 2-byte elements, i = 4 gives "[1][1]" at address
        // 108.
        if (n1 > 0)
            strSuffix =
                "[" + IndexText(bounds.dims[0], i / n1) + "][" + IndexText(bounds.dims[1], i % n1) + "]";
        else
            strSuffix = "[" + IndexText(bounds.dims[0], i) + "]";
        NameElement(pVariable, nElementAddress, strPrefix + pVariable->GetName() + strSuffix, nDepth);
    }
}

} // namespace

void RegisterNames(CSymbol* pSymbol) {
    if (!pSymbol)
        return;
    if (const CProcedureSymbol* pProcedure = AsProcedure(pSymbol)) {
        const int nIndex = pProcedure->nProcedureIndex;
        if (pProcedure->nProcedureKind == procSubroutine) {
            EnterAt(TheCompilation().globalNameMaps.apSubroutines, nIndex, pSymbol);
        } else if (pProcedure->nProcedureKind == procTask || pProcedure->nProcedureKind == procMainBody) {
            const int nCodeSize = CodeGeneration().GetSegmentCodeSize(pProcedure->pCodeSegment);
            // Task index 0 is entered only if its segment has a code size of at least 2; otherwise
            // slot 0 stays as it was. Other indexes are entered regardless of size.
            if (nIndex != 0 || nCodeSize >= 2)
                EnterAt(TheCompilation().globalNameMaps.apTasks, nIndex, pSymbol);
        }
        return;
    }
    if (pSymbol->IsParameter()) {
        const CProcedureSymbol* pProcedure = ProcedureOfParameter(pSymbol);
        // Among parameters, only those of subroutines are passed on to be named; parameters of
        // tasks and other procedures are left out.
        if (pProcedure && pProcedure->nProcedureKind == procSubroutine)
            RegisterMemoryName(pSymbol);
        return;
    }
    if (pSymbol->IsDeclaredVariable())
        RegisterMemoryName(pSymbol);
}

void RegisterMemoryName(CSymbol* pSymbol) {
    auto* pVariable = dynamic_cast<CVariableSymbol*>(pSymbol);
    if (!pVariable || AbsLevel(pSymbol) == 0 || pSymbol->IsProcedure() || pSymbol->IsTypedefAlias())
        return;
    const int32_t nValue = pVariable->opValue.GetValue();
    // Both conditions are needed for the value to serve as an index into the maps: no constructor
    // flag, and a constant that is not the undefined marker.
    const bool bNamedValue =
        !pVariable->GetConstructorFlag() && pVariable->GetConstantValue() != kUndefinedConstantMarker;
    if (pSymbol->IsConstant() && !pSymbol->IsArray()) {
        const CTypeDescriptor resolved = pSymbol->GetResolvedTypeDescriptor();
        if (!resolved.pTypedef || !bNamedValue)
            return;
        const int32_t nConstant = pSymbol->GetConstantValue();
        // The type is recognised by its name, and the constant's value becomes the slot. Constants
        // of other types enter no map, and none of them reaches the address names below.
        const std::string& strType = resolved.pTypedef->GetName();
        if (strType == "tTimers")
            EnterAt(TheCompilation().globalNameMaps.apTimers, nConstant, pSymbol);
        else if (strType == "tSensors")
            EnterAt(TheCompilation().globalNameMaps.apSensors, nConstant, pSymbol);
        else if (strType == "tMotors")
            EnterAt(TheCompilation().globalNameMaps.apMotors, nConstant, pSymbol);
        return;
    }
    if (IsSegmentStorage(pSymbol))
        return;
    // Gives the whole variable its plain name at its first byte. WriteAllDeclarations later looks
    // for just this plain name to decide what to split into elements and members.
    if (pVariable->nStorageClass == 1 && pVariable->bAllocated == 1)
        SetAddressName(pVariable->GetByteAddress(), pSymbol, pSymbol->GetName());
    const int nSourceType = pVariable->opValue.GetSourceType();
    if (!bNamedValue) {
        // A system parameter is declared as an intrinsic variable of one index: that name is the
        // parameter's name in the debugger, the program's own ahead of the system file's.
        const bool bParameterName = nSourceType == 24 && pVariable->GetConstructorFlag() &&
                                    !pSymbol->IsArray() && nValue != kUndefinedConstantMarker;
        if (bParameterName && nValue >= 0 && nValue < 105) {
            // A reference into the map, so assigning to it fills the slot. An empty slot or a
            // system symbol gives way to any newcomer; a program symbol gives way only to another
            // program symbol.
            CSymbol*& pEntry = TheCompilation().globalNameMaps.apSourceType24[nValue];
            if (!pEntry || pEntry->bInSystemFile || pSymbol->bInSystemFile == 0)
                pEntry = pSymbol;
        }
        return;
    }
    // Here the value itself is the slot and EnterAt does the range check. Unlike the parameter
    // names above, a later symbol simply replaces an earlier one.
    if (nSourceType == 1 || nSourceType == 22 || nSourceType == 26)
        EnterAt(TheCompilation().globalNameMaps.apTimers, nValue, pSymbol);
    else if (nSourceType >= 9 && nSourceType <= 13)
        EnterAt(TheCompilation().globalNameMaps.apSensors, nValue, pSymbol);
    else if (nSourceType == 24 && nValue < 105)
        EnterAt(TheCompilation().globalNameMaps.apSourceType24, nValue, pSymbol);
}

void WriteAllDeclarations(CSymbolTable* pTable) {
    // Cleared before the test for null, so that names from an earlier run do not survive even when
    // there is no table.
    TheCompilation().globalNameMaps.Clear();
    if (!pTable)
        return;
    // Registration has to finish before the walk below, which starts from the plain names that
    // this loop leaves in the address map.
    for (CSymbol* pSymbol = pTable->GetFirstSymbol(); pSymbol; pSymbol = pTable->GetNextSymbol())
        RegisterNames(pSymbol);
    // From the top of variable memory down; the walk stays inside the map (the top address itself
    // lies one past its last entry).
    const int nTop = std::min<int>(GetPlatformDescriptor().nVariableMemory,
                                   int(TheCompilation().globalNameMaps.aAddresses.size())) -
                     1;
    // Without any names nTop is -1 and the loop does not run. Going downwards matters: splitting a
    // variable writes at its own address and above, so the walk does not come across the part
    // names it has just added.
    for (int nAddress = nTop; nAddress >= 0; --nAddress) {
        CAddressName& entry = TheCompilation().globalNameMaps.aAddresses[nAddress];
        auto* pVariable = dynamic_cast<CVariableSymbol*>(entry.pSymbol);
        // Only an entry that still bears its variable's plain name is split. Part names such as
        // "m[0]" or "p.x" differ from the symbol's own name and are left alone, as are variables
        // with an indirection.
        if (!pVariable || pVariable->nIndirection != indNone || entry.strName != pVariable->GetName())
            continue;
        // The parts replace the plain name at the start address as well: "m" becomes "m[0]". A
        // simple variable just gets the same name written again.
        NameParts(pVariable, nAddress, "", 0);
    }
}
