// The declaration parser: variables with their qualifiers, bounds and initialisers, and the
// intrinsic variables of the system headers (procedures are procedure_parser.cpp's). It fills a
// declaration record, checks it, makes the symbols and answers a declaration statement.
#include "compiler/frontend/calls.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/compile_interfaces.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/initializers.h"
#include "compiler/frontend/parser.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/frontend/symbols.h"
#include "compiler/ir/compile_options.h"
#include "core/compile_message.h"
#include "core/view_services.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Reads one declaration at a time from the token stream and passes a single mutable record through
// it. ParseDeclSpecifiers fills the record, CheckDeclarationType corrects or rejects it, and
// ParseVariableDeclarator combines it with a name to make a symbol and attach the initialiser.
// ParseDeclaration drives these steps and branches off to tasks, procedures and intrinsic
// variables according to the tokens after the specifiers. The steps consume tokens as they go, so
// their order is the order of the grammar. FinishVariableDeclaration comes last because it may
// replace a constant's initialiser with a bare value and delete the tree.
bool InSystemIncludeFile() {
    return IsSystemIncludeFile(CurrentToken().pos.nFileIndex);
}

// The type a type keyword names; false for other tokens.
bool TypeOfKeyword(int nCode, CTypeDescriptor& type) {
    switch (GetKeywordType(nCode)) {
    case kwtVoid:
        type = g_typeVoid;
        return true;
    case kwtByte:
        type = GetByteSizedIntType();
        return true;
    case kwtInt:
        type = g_typeInt;
        return true;
    case kwtBool:
        type = GetBoolType();
        return true;
    case kwtLong:
        type = g_typeLong;
        return true;
    case kwtFloat:
        type = g_typeFloat;
        return true;
    case kwtString:
        type = g_typeString;
        return true;
    default:
        // The output type is left untouched here, so a caller must test the result before reading
        // it.
        return false;
    }
}

// Only warns. The callers then set the flag again or leave it alone, so a repeated qualifier
// changes nothing in the record.
void ReportAlreadySpecified(const std::string& strKeyword) {
    ReportAtCurrentToken(sevWarning, "'%s' has already been specified. Ignored", strKeyword.c_str());
}

// A type that goes through a typedef is never void here, whatever its base type says. A typedef'd
// declaration therefore never gets the default type meant for a missing one.
bool IsVoidType(const CTypeDescriptor& type) {
    return !type.pTypedef && type.nBaseType == btVoid;
}

} // namespace

// declaration-specifiers = { type-keyword | qualifier | typedef-name } ["*" | "&"]
void ParseDeclSpecifiers(CDeclarationType& record) {
    // Takes specifiers in any order until a token that cannot be one, and leaves that token
    // current for the caller, normally the declared name. A '*' or '&' is consumed but also ends
    // the list, so one pointer level at most is read here.
    ResetDeclarationType(record);
    bool bTypeTaken = false;
    for (;;) {
        const CToken& current = CurrentToken();
        const int nCode = current.nCode;
        const std::string strText = current.GetText();
        CTypeDescriptor keywordType;
        if (TypeOfKeyword(nCode, keywordType)) {
            // The flag lives in the compilation's parser state, so the note appears once per
            // compilation however many doubles follow. A double in a system header neither shows
            // the note nor uses it up.
            if (nCode == tokDouble && !TheCompilation().parserState.bDoubleNoteGiven &&
                !InSystemIncludeFile()) {
                TheCompilation().parserState.bDoubleNoteGiven = true;
                ReportAtCurrentToken(
                    sevWarning, "%s",
                    "VELTRA converted 'double' to 'float'. 'double' not supported in VELTRA");
            }
            // The first type wins: "float int x" stays float and warns about int. A typedef name
            // counts as a type too, so a type keyword after one is also ignored with this warning.
            if (bTypeTaken) {
                ReportAtCurrentToken(sevWarning, "Variable type already specified. '%s' is ignored",
                                     strText.c_str());
            } else {
                record.type = keywordType;
                // Tells a written 'void' from a type that was never given. CheckDeclarationType
                // needs the difference to decide whether to put in the default type.
                if (nCode == tokVoid)
                    record.bVoidSeen = true;
                bTypeTaken = true;
            }
            SkipToken();
            continue;
        }
        // A case that breaks has its token skipped after the switch. A case that returns must
        // leave the position right itself: the name cases leave their token unread, while '*' and
        // '&' skip theirs first.
        switch (nCode) {
        case tokInline:
            if (record.bInline)
                ReportAlreadySpecified(strText);
            record.bInline = true;
            break;
        case tokIntrinsic:
            if (record.bIntrinsic)
                ReportAlreadySpecified(strText);
            // Intrinsic implies inline. As a result an ordinary variable marked intrinsic fails
            // the inline check in CheckDeclarationType, while ParseIntrinsicVariable is reached
            // without that check.
            record.bIntrinsic = true;
            record.bInline = true;
            break;
        case tokDeprecated:
            if (record.bDeprecated)
                ReportAtCurrentToken(sevWarning, "%s", "'deprecated' already specified");
            record.bDeprecated = true;
            break;
        case tokStatic:
            if (record.bStatic)
                ReportAlreadySpecified(strText);
            record.bStatic = true;
            break;
        case tokConst:
            if (record.bConst)
                ReportAlreadySpecified(strText);
            record.bConst = true;
            break;
        case tokCompileConst:
            // Sets both flags, so every later test for const covers this qualifier as well. The
            // order matters: after a plain const it is an error and changes nothing, while a const
            // that follows it only gets the repeat warning.
            if (record.bCompileConst)
                ReportAlreadySpecified(strText);
            else if (record.bConst)
                ReportAtCurrentToken(sevError, "'%s' and 'const' are incompatible. Ignored", strText.c_str());
            else
                record.bConst = record.bCompileConst = true;
            break;
        case tokSigned:
        case tokUnsigned:
            if (record.bSigned || record.bUnsigned)
                ReportAtCurrentToken(sevWarning, "%s", "Signed/Unsigned already specified. Last value used");
            // Both flags are written each time so that they can never both be true: "signed
            // unsigned" ends as unsigned.
            record.bSigned = nCode == tokSigned;
            record.bUnsigned = nCode == tokUnsigned;
            break;
        case tokExtern:
            if (record.bExtern)
                ReportAlreadySpecified(strText);
            else
                ReportAtCurrentToken(sevWarning, "%s", "'extern' ignored. Not supported.");
            // The flag still counts later: ParseDeclaration reads it to skip storage allocation
            // and the start-up initialiser of a static local.
            record.bExtern = true;
            break;
        case tokVolatile:
            ReportAtCurrentToken(sevWarning, "%s", "'volatile' may be ignored");
            if (record.bVolatile)
                ReportAtCurrentToken(sevWarning, "%s", "'volatile' is specified twice");
            record.bVolatile = true;
            break;
        case tokNoinit:
            if (record.bNoInit)
                ReportAtCurrentToken(sevWarning, "%s", "'noinit' is specified twice");
            record.bNoInit = true;
            break;
        case tokRom:
        case tokFar:
        case tokNear:
            // Nothing is recorded for these keywords, so the option decides only whether the user
            // hears about them.
            if (!CompileOptions().IgnoreUnimplementedKeywords)
                ReportAtCurrentToken(sevWarning, "'%s' is ignored", strText.c_str());
            break;
        case tokIdentifier: {
            // The lookup is made only while no type has been taken. In "int T", where T is also a
            // typedef, T is therefore the name being declared and not a second type. An identifier
            // that is not a typedef ends the specifiers unread.
            CSymbol* pTypedef = (!bTypeTaken && TheCompilation().pGlobalSymbolTable)
                                    ? LookupSymbol(TheCompilation().pGlobalSymbolTable, strText, false)
                                    : nullptr;
            if (!pTypedef || !pTypedef->IsTypedef())
                return;
            const CTypeDescriptor typedefType = pTypedef->GetTypeDescriptor();
            // The base type becomes btTypedef, with the data type and indirection copied from the
            // typedef. Code that needs the real category has to go through ResolveBaseType or
            // pTypedef, as CheckDeclarationType does.
            record.type =
                CTypeDescriptor(pTypedef, btTypedef, typedefType.nDataType, typedefType.nIndirection);
            pTypedef->bRead = 1;
            pTypedef->AddReference(current.pos);
            bTypeTaken = true;
            break;
        }
        case tokStar:
            record.nPointerKind = indPointer;
            SkipToken();
            return;
        case tokAmpersand:
            record.nPointerKind = indReference;
            SkipToken();
            return;
        default:
            return;
        }
        SkipToken();
    }
}

// Corrects the record in place and returns false only for the errors: const on a procedure, inline
// on a variable or parameter, and '&' on a variable. Everything else is a warning or a silent
// repair and the declaration goes on. Parameters must have their bounds in the record before the
// call, whereas ParseDeclaration checks a variable before reading its bounds.
bool CheckDeclarationType(CDeclarationType& record, const std::string& strName, int nKind) {
    bool bPassed = true;
    const bool bData = nKind == declKindParameter || nKind == declKindVariable;
    // Void without bVoidSeen means that no type was written, as in "const x = 5;", which becomes
    // an int here. A 'void' that was written out is left as it stands.
    if (bData && IsVoidType(record.type) && !record.bVoidSeen) {
        ReportAtCurrentToken(sevWarning,
                             "Variable '%s' declaration must be qualified with type. Type 'short' used.",
                             strName.c_str());
        record.type = g_typeInt;
    }
    if (nKind == declKindProcedure && record.bConst) {
        ReportAtCurrentToken(sevError, "'const' qualifier not applicable to procedure '%s' declaration",
                             strName.c_str());
        record.bConst = false;
        bPassed = false;
    }
    if (record.bSigned || record.bUnsigned) {
        // Both values are resolved through a typedef, so "unsigned T" with T naming a float is
        // treated like "unsigned float".
        const int nBase = ResolveBaseType(record.type);
        const int nData = record.type.pTypedef ? record.type.pTypedef->GetResolvedTypeDescriptor().nDataType
                                               : record.type.nDataType;
        if (nBase == btNumeric && nData == dtFloat) {
            ReportAtCurrentToken(sevWarning, "%s",
                                 "'signed' / 'unsigned' keywords invalid for 'float' variable. Ignored.");
            record.bSigned = record.bUnsigned = false;
        } else if (nBase == btString) {
            ReportAtCurrentToken(sevWarning, "%s",
                                 "'signed' / 'unsigned' keywords invalid for 'string' variable. Ignored.");
            record.bSigned = record.bUnsigned = false;
        } else if (record.bUnsigned && nBase == btNumeric && (nData == dtShort || nData == dtLong) &&
                   !InSystemIncludeFile() && !TheCompilation().parserState.bUnsignedNoteGiven) {
            // Given once per compilation. Unlike the float and string branches, this one leaves
            // bUnsigned set in the record.
            TheCompilation().parserState.bUnsignedNoteGiven = true;
            ReportAtCurrentToken(
                sevWarning, "%s",
                "VELTRA only supports 'unsigned' qualifier on 'byte' / 'char' sized variables. "
                "Ignored for other type.");
        }
    }
    if (bData && record.bInline) {
        ReportAtCurrentToken(sevError, "'inline' qualifier not applicable to variable '%s' declaration",
                             strName.c_str());
        record.bInline = false;
        bPassed = false;
    }
    // Applies only when the parameter has no '*' or '&' of its own. The three tests are
    // independent, so a parameter that meets more than one gets a message for each, though the
    // outcome is the same reference.
    if (nKind == declKindParameter && record.nPointerKind == indNone) {
        CSymbol* pTypedef = record.type.pTypedef;
        if (pTypedef && pTypedef->GetStructType()) {
            ReportAutoReference("struct", strName);
            record.nPointerKind = indReference;
        }
        if (pTypedef && pTypedef->IsArray()) {
            ReportAutoReference("array", strName);
            record.nPointerKind = indReference;
        }
        if (record.bounds.dims[0].nElementCount > 0) {
            ReportAutoReference("array", strName);
            record.nPointerKind = indReference;
        }
    }
    // The pointer checks depend on this option being 0. With any other value both are skipped, and
    // a variable declared with '&' keeps its reference kind.
    if (nKind == declKindVariable && CompileOptions().UseAdvancedMenus == 0) {
        if (record.nPointerKind == indPointer) {
            ReportAtCurrentToken(sevWarning, "%s", "Pointer variables may not be properly supported.");
        } else if (record.nPointerKind == indReference) {
            ReportAtCurrentToken(sevError, "%s", "'&' is only valid on procedure parameters. Ignored.");
            record.nPointerKind = indNone;
            bPassed = false;
        }
    }
    return bPassed;
}

// The short message is given at every conversion. The long explanation is shown only while the
// AutoConversionInfo option is on, and the user can switch it off from the message itself.
void ReportAutoReference(const std::string& strKindWord, const std::string& strName) {
    char buffer[400];
    // snprintf cuts the text at 399 characters, so a very long name shortens the message instead
    // of running past the buffer.
    std::snprintf(buffer, sizeof(buffer), "'%s' variable '%s' automatically converted to call by reference",
                  strKindWord.c_str(), strName.c_str());
    ReportTextAtCurrentToken(sevInfo, buffer);
    if (!CompileOptions().AutoConversionInfo)
        return;
    std::snprintf(buffer, sizeof(buffer),
                  "Automatic Call by Reference Conversion of variable '%s':", strName.c_str());
    // The hex bytes are UTF-8 curly quotes and a dash. A literal is closed right after such a byte
    // when the next letter is a hex digit: in "\x98call" the compiler would read "ca" as part of
    // the escape. Keep these breaks when rewording the text.
    const std::string strText =
        std::string(buffer) + "\n \n" +
        "Function parameters can be either \xE2\x80\x98"
        "call by value\xE2\x80\x99 where a copy is passed to the "
        "function  or \xE2\x80\x98"
        "call by reference\xE2\x80\x99 where a pointer to the variable is passed to the "
        "function. For scalar (i.e. \xE2\x80\x98simple\xE2\x80\x99) variables call by value is used unless "
        "the "
        "parameter is qualified with the \xE2\x80\x98&\xE2\x80\x99 symbol. Parameters are automatically "
        "converted "
        "to \xE2\x80\x9C"
        "call by reference\xE2\x80\x9D for complicated variables \xE2\x80\x93 i.e. "
        "\xE2\x80\x98struct\xE2\x80\x99 and \xE2\x80\x98"
        "array\xE2\x80\x99 variables.";
    if (ShowDontShowAgainMessage(strText)) {
        TurnOffAutoConversionInfo();
    }
}

// ---- declarations --------------------------------------------------------------------------------

// declaration = declaration-specifiers ( "task" task | identifier "(" procedure
//             | declarator { "," declarator } ";" )
// declarator = identifier [array-bounds] ["=" initializer]
CStatement* ParseDeclaration(CBlockStatement* pEnclosing, CStructTypedefSymbol* pStruct) {
    CDeclarationType record;
    InitDeclarationType(record);
    ParseDeclSpecifiers(record);
    if (CurrentCode() == tokTask) {
        if (record.bIntrinsic) {
            ReportAtCurrentToken(sevWarning, "%s", "'intrinsic' qualifier ignored on tasks");
            record.bIntrinsic = false;
        }
        // Compares the whole type and not just its base, so a task declared through a typedef is
        // refused too.
        if (record.type == g_typeVoid)
            return ParseTask(pEnclosing);
        ReportAtCurrentToken(sevError, "%s", "Only 'void' type allowed for tasks");
        return nullptr;
    }
    std::string strName;
    // A '(' straight after the specifiers means that the name was itself a typedef and was
    // consumed as the type. The name is then the previous token. In "int (" the previous token is
    // a keyword, so there is no name to use and the declaration is given up.
    if (CurrentCode() == tokLeftParen) {
        if (PreviousToken().nCode != tokIdentifier) {
            ReportUnexpectedPrevious();
            return nullptr;
        }
        strName = PreviousToken().GetText();
    } else {
        strName = CurrentToken().GetText();
        // These three words are ordinary identifiers elsewhere and have a special meaning only
        // after 'intrinsic' and outside a struct. The test must come before the name is consumed,
        // because ParseIntrinsicVariable reads the word again from the current token.
        if ((strName == "variable" || strName == "variableIndex" || strName == "function") &&
            record.bIntrinsic && !pStruct)
            return ParseIntrinsicVariable(pEnclosing, record);
        if (!ExpectToken(tokIdentifier))
            return nullptr;
    }
    if (CurrentCode() == tokLeftParen) {
        SkipToken();
        if (!CheckDeclarationType(record, strName, declKindProcedure))
            return nullptr;
        // A typedef is accepted as a return type without looking at what it names. For a category
        // not listed, such as btString, the error is reported and void is put in its place so that
        // the rest of the procedure can still be parsed.
        switch (record.type.nBaseType) {
        case btVoid:
        case btNumeric:
        case btBool:
        case btBaseTypedef:
        case btStruct:
        case btTypedef:
            break;
        default:
            ReportAtCurrentToken(sevError, "%s", "Invalid function return type.");
            record.type = g_typeVoid;
            break;
        }
        CProcedureCodeSegment* pSegment = ParseProcedure(pEnclosing, strName, record, true);
        // The semicolon is optional: a procedure may be followed by one or not.
        AcceptToken(tokSemicolon);
        return pSegment;
    }
    // Checked once for the whole list, so a corrected type or sign holds for every declarator
    // after it.
    if (!CheckDeclarationType(record, strName, declKindVariable))
        return nullptr;
    auto* pStatement = new CDeclarationStatement;
    for (bool bFirst = true;; bFirst = false) {
        ParseArrayBounds(record);
        CVariableDeclaration* pDeclaration =
            ParseVariableDeclarator(pEnclosing, strName, record, pStruct, nullptr, CurrentToken().pos);
        if (!pDeclaration) {
            // If the first declarator fails there is nothing to return and the empty statement is
            // freed. After a later failure, the declarations already added are kept and returned.
            if (bFirst) {
                delete pStatement;
                return nullptr;
            }
            return pStatement;
        }
        if (!record.bExtern)
            FinishSymbolAllocation(pDeclaration->pVariable);
        if (CSymbol* pTypedef = record.type.pTypedef) {
            pTypedef->bRead = 1;
            pTypedef->AddReference(CurrentToken().pos);
        }
        pStatement->AddDeclaration(pDeclaration);
        // Must come before the two checks below: for a scalar constant it clears the symbol's
        // initialiser, and both checks work on the symbol as it leaves it.
        FinishVariableDeclaration(pDeclaration);
        // A static local's values are given once, when the program starts: filed here, as no
        // later walk reaches every block that may declare one.
        if (record.bStatic && !record.bExtern && !pStruct &&
            std::abs(pDeclaration->pVariable->nScopeLevel) > 1)
            CodeGeneration().GenerateInitializer(*pDeclaration->pVariable);
        if (pStruct && GetInitializerCount(pDeclaration->pVariable->pInitializer) >= 1)
            ReportTextAt(pDeclaration->pos, sevError,
                         "Initializing expressions not allowed within 'struct' definition.");
        // A comma counts only when a name follows directly. Otherwise the loop ends with the
        // demand for a semicolon, which reports whatever stands there.
        if (AcceptToken(tokComma) && CurrentCode() == tokIdentifier) {
            strName = CurrentToken().GetText();
            SkipToken();
            // Each declarator has its own bounds and pointer kind: in "int *a[2], b;" b is a
            // plain int.
            ResetArrayBounds(record.bounds);
            record.nPointerKind = indNone;
            continue;
        }
        ExpectToken(tokSemicolon);
        return pStatement;
    }
}

// declarator = identifier [array-bounds] ["=" initializer]   (the name and bounds already read)
CVariableDeclaration* ParseVariableDeclarator(CBlockStatement* pEnclosing, const std::string& strName,
                                              CDeclarationType record, CStructTypedefSymbol* pStruct,
                                              CProcedureSymbol* pProcedure, const CSourcePosition& position) {
    // Looked up before the symbol is made, since afterwards the name could lead to the new symbol
    // itself. The result shows whether the name existed before and, compared with the new symbol,
    // whether the old one was reused.
    CSymbol* pEarlier = TheCompilation().pGlobalSymbolTable
                            ? LookupSymbol(TheCompilation().pGlobalSymbolTable, strName, false)
                            : nullptr;
    // Arrays and strings skip the recursion and redefinition checks below. An empty "[]" has the
    // count -1 and so counts as an array here.
    const bool bAggregate =
        (record.bounds.dims[0].nElementCount != 0 || ResolveBaseType(record.type) == btString) && !pStruct;
    CVariableDeclaration* pDeclaration;
    if (pStruct) {
        pDeclaration =
            new CVariableDeclaration(new CStructMemberSymbol(strName, record, position, pEnclosing, pStruct));
    } else {
        pDeclaration = new CVariableDeclaration(record, strName, pProcedure, position, pEnclosing);
    }
    CVariableSymbol* pSymbol = pDeclaration->pVariable;
    if (!pSymbol) {
        delete pDeclaration;
        return nullptr;
    }
    const bool bReused = pSymbol == pEarlier;
    CInitializer* pInitializer = nullptr;
    if (AcceptToken(tokAssign)) {
        pInitializer = ParseInitializer();
        if (!pInitializer)
            ReportAtCurrentToken(sevError, "%s", "Invalid declaration initializer");
        else
            pSymbol->bAssigned = 1;
    } else if (record.bConst && !record.bIntrinsic && !pProcedure) {
        // Intrinsic variables and parameters are exempt, since neither gets its value from an
        // initialiser. The error does not stop the declaration, and the symbol is still returned.
        ReportAt(position, sevError, "Constant variable '%s' must have initialization expression",
                 strName.c_str());
    }
    if (pInitializer) {
        // Each check hands back the initialiser to use from here on, so its result must replace
        // the old pointer. Arrays are tested first, which sends an array of structs to the array
        // check.
        if (pSymbol->IsArray())
            pInitializer = pInitializer->CheckArrayInitializer(pSymbol);
        else if (pSymbol->IsStructVariable())
            pInitializer = pInitializer->CheckStructInitializer(pSymbol);
        else
            pInitializer = pInitializer->CheckScalarInitializer(pSymbol);
    }
    // Placed after the initialiser check, which is given the symbol. A count that is still -1 at
    // this point has not been settled by anything.
    CheckEmptyArrayBounds(pDeclaration, pEnclosing);
    bool bSetInitializer = true;
    if (!bAggregate && pInitializer) {
        // With no earlier symbol, only a self-reference such as "int a = a;" is an error. An
        // earlier symbol matters only at the current scope level: after "const int x = 5;", a
        // second x = 5 passes and x = 6 is reported. A name from another level is simply hidden.
        if (!pEarlier) {
            if (pInitializer->MayReferenceSymbol(pSymbol))
                ReportAt(pEnclosing ? pEnclosing->pos : position, sevError,
                         "Variable '%s' is defined recursively.", strName.c_str());
        } else if (TheCompilation().pGlobalSymbolTable &&
                   pEarlier->nScopeLevel == TheCompilation().pGlobalSymbolTable->nScopeLevel) {
            CExpression* pValue = pInitializer->GetExpression();
            const bool bSameValue = !pInitializer->IsList() && pValue && pValue->IsConstant() &&
                                    !pEarlier->IsArray() && !pEarlier->IsStructVariable() &&
                                    pEarlier->GetConstantValue() == pValue->GetIntegerValue();
            if (!bSameValue) {
                ReportAt(position, sevError,
                         "Variable '%s' has been previously defined with a different value.",
                         strName.c_str());
                bSetInitializer = false;
            } else if (bReused) {
                // The symbol already carries this value; its initialiser is not made again.
                bSetInitializer = false;
            }
        }
    }
    if (!bSetInitializer) {
        // Until SetInitializer is called the tree belongs to this function, so one that is turned
        // down has to be freed here.
        DeleteInitializerTree(pInitializer);
        pInitializer = nullptr;
    }
    if (pInitializer) {
        pSymbol->SetInitializer(pInitializer);
        pInitializer->CheckValues();
        CheckStringInitializerLengths(pSymbol, pInitializer);
        const int nBase = pSymbol->nBaseType;
        if (!pSymbol->bConst && (nBase == btNumeric || nBase == btBool))
            pSymbol->bAssigned = 1;
    }
    return pDeclaration;
}

// A first count of -1 stands for "[]". After the error both counts are set to 0, the value for no
// array, so that later steps do not work with a negative size.
void CheckEmptyArrayBounds(CVariableDeclaration* pDeclaration, CBlockStatement* pEnclosing) {
    CVariableSymbol* pSymbol = pDeclaration ? pDeclaration->pVariable : nullptr;
    if (!pSymbol || pSymbol->dimensions.dims[0].nElementCount != -1)
        return;
    ReportAt(pEnclosing ? pEnclosing->pos : pDeclaration->pos, sevError,
             "Empty array bounds ('[]') are not allowed for '%s'", pSymbol->GetName().c_str());
    pSymbol->dimensions.dims[0].nElementCount = 0;
    pSymbol->dimensions.dims[1].nElementCount = 0;
}

// Leaves a non-constant variable with its initialiser. A scalar constant is reduced to a stored
// value and its tree is freed, so code that runs after this must not expect an initialiser on it.
void FinishVariableDeclaration(CVariableDeclaration* pDeclaration) {
    CVariableSymbol* pSymbol = pDeclaration ? pDeclaration->pVariable : nullptr;
    if (!pSymbol || !pSymbol->pInitializer)
        return;
    CInitializer* pInitializer = pSymbol->pInitializer;
    if (!pSymbol->IsArray())
        pInitializer->RewriteStep(0);
    // A const variable is a constant whatever its initialiser; the initialiser decides only
    // whether it has a value.
    pSymbol->pInitializer = nullptr;
    const bool bConstant = pSymbol->IsConstant();
    // Restored before any of the returns below, because the symbol keeps its initialiser on each
    // of those paths.
    pSymbol->pInitializer = pInitializer;
    if (!bConstant)
        return;
    if (!pInitializer->IsConstant()) {
        ReportTextAt(pDeclaration->pos, sevError,
                     "Variable '" + pSymbol->GetName() + "' initialization is not constant expression");
        return;
    }
    // A const array has no single value: its elements live in memory and are set from the
    // initialiser like those of any other initialised array.
    if (pSymbol->IsArray())
        return;
    CExpression* pValue = pInitializer->GetExpression();
    // The variable's storage type and not the type of the expression decides how the value is
    // converted.
    const int nStorage = pSymbol->GetStorageDataType();
    if (pValue) {
        CTypeDescriptor valueType;
        pValue->GetResultType(valueType);
        if (valueType.nDataType == dtString && nStorage == dtString) {
            pSymbol->SetPooledStringValue(pValue->GetStringValue());
        } else {
            COperand value;
            CTypeDescriptor type;
            pValue->Evaluate(value, type);
            const bool bFloatValue = value.GetDataType() == dtFloat;
            // Remains -1 when the storage type is none of the cases below.
            int32_t nStored = -1;
            switch (nStorage) {
            case dtByte:
            case dtShort:
            case dtLong:
                // A float value is cut toward zero: 3.9 gives 3 and -3.9 gives -3.
                nStored = bFloatValue ? int32_t(std::trunc(value.GetFloatValue())) : value.GetValue();
                break;
            case dtFloat: {
                const float fValue = bFloatValue ? value.GetFloatValue() : float(value.GetValue());
                // A float constant is kept as its bit pattern in the 32-bit value: 1 becomes 1.0f
                // and is stored as 0x3F800000. A plain conversion would store the number 1
                // instead.
                std::memcpy(&nStored, &fValue, sizeof(nStored));
                break;
            }
            default:
                break;
            }
            if (nStorage == dtByte) {
                // The range follows the sign of the variable: 200 fits an unsigned byte but not a
                // signed one, and -1 the reverse. The test sees the value after cutting, so 255.9
                // passes as 255. The value is stored even when it is reported.
                const bool bSigned = pSymbol->IsSigned();
                if ((bSigned && (nStored < -128 || nStored > 127)) ||
                    (!bSigned && (nStored < 0 || nStored > 255)))
                    ReportConstantOutOfRange(nStored, "unsigned char", pValue->pos);
            }
            pSymbol->SetConstantValue(nStored);
        }
    }
    // A constant carries only its value.
    pSymbol->pInitializer = nullptr;
    // The tree is freed only now because pValue points into it. The symbol's pointer is cleared
    // first so that it never refers to freed memory.
    DeleteInitializerTree(pInitializer);
}

// intrinsic-variable = "intrinsic" type ("variable" | "variableIndex" | "function")
//                      "(" identifier "," constant-expression ["," constant-expression ["," identifier]] ")"
CStatement* ParseIntrinsicVariable(CBlockStatement* pEnclosing, CDeclarationType& record) {
    // Entered with the kind word still unread and without CheckDeclarationType, so the defaults
    // the record needs are set here.
    const std::string strWord = CurrentToken().GetText();
    const bool bIndexed = strWord == "variableIndex";
    const bool bFunction = strWord == "function";
    if (!bIndexed && !bFunction && strWord != "variable") {
        ReportAtCurrentToken(sevSevere, "Invalid intrinsic type '%s'", strWord.c_str());
        return nullptr;
    }
    const CSourcePosition position = CurrentToken().pos;
    SkipToken();
    ExpectToken(tokLeftParen);
    const std::string strName = CurrentToken().GetText();
    if (TheCompilation().pGlobalSymbolTable &&
        LookupSymbol(TheCompilation().pGlobalSymbolTable, strName, false))
        ReportAtCurrentToken(sevSevere, "Variable '%s' is already defined", strName.c_str());
    ExpectToken(tokIdentifier);
    ExpectToken(tokComma);
    int32_t nSourceType = srcUndefined;
    CTypeDescriptor valueType;
    if (!ParseConstantExpression(nSourceType, valueType)) {
        ReportAtCurrentToken(sevSevere, "%s", "Variable type is not constant expression");
        nSourceType = srcUndefined;
    }
    int32_t nCount = 0;
    int32_t nOperandIndex = 0;
    std::string strIndexType;
    if (AcceptToken(tokComma)) {
        int32_t nValue = 0;
        // The second number depends on the kind: with "variableIndex" a 10 is the operand index
        // and the count stays 0, while with "variable" or "function" it makes 10 elements. If the
        // expression fails, both stay 0.
        if (ParseConstantExpression(nValue, valueType))
            (bIndexed ? nOperandIndex : nCount) = nValue;
        if (!bIndexed && AcceptToken(tokComma)) {
            strIndexType = CurrentToken().GetText();
            ExpectToken(tokIdentifier);
        }
    }
    ExpectCloseParen(position);

    // Here even a written 'void' becomes int, since bVoidSeen is not consulted.
    if (IsVoidType(record.type))
        record.type = g_typeInt;
    record.bounds.dims[0].nElementCount = nCount;
    record.bounds.dims[0].indexType = g_typeInt;
    if (!strIndexType.empty() && TheCompilation().pGlobalSymbolTable) {
        // Only the name of an enum typedef changes the index type. For any other name the index
        // quietly stays int.
        CSymbol* pIndexType = FindSymbolByName(TheCompilation().pGlobalSymbolTable, strIndexType);
        if (pIndexType && pIndexType->IsEnumTypedef())
            record.bounds.dims[0].indexType = CTypeDescriptor(pIndexType, btNumeric, dtShort, indNone);
    }
    record.bExtern = false;
    record.nPointerKind = indNone;
    record.bounds.bIsFunction = bFunction;
    record.bIntrinsicVariable = true;
    record.nOperandSourceType = nSourceType;
    record.nOperandIndex = nOperandIndex;
    // The source type decides where the value lives: whatever is not a memory source is marked as
    // having no place in variable memory. Of the memory sources, only srcExternalAddress, or the
    // name "globalVars", passes the next test without a message.
    record.bNotInVariableMemory = !IsMemorySourceType(nSourceType);
    if (IsMemorySourceType(nSourceType) && nSourceType != srcExternalAddress && strName != "globalVars")
        ReportAtCurrentToken(sevSevere, "Internal: Intrinsic variable declaration '%s' is memory variable",
                             strName.c_str());
    CVariableDeclaration* pDeclaration =
        ParseVariableDeclarator(pEnclosing, strName, record, nullptr, nullptr, position);
    if (!pDeclaration)
        return nullptr;
    CVariableSymbol* pSymbol = pDeclaration->pVariable;
    pSymbol->AddReference(CurrentToken().pos);
    // Marked as assigned and read from the start, because its value comes from its operand source
    // and not from an assignment in the program. Later tests of these flags then see a variable in
    // use.
    pSymbol->bAssigned = 1;
    pSymbol->bRead = 1;
    auto* pStatement = new CDeclarationStatement;
    pStatement->AddDeclaration(pDeclaration);
    return pStatement;
}
