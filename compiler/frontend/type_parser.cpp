// The type definition parser: typedef aliases, enums (plain and typedef'd) and structs and unions
// with nested anonymous structs and unions. Each definition yields a typedef statement holding the
// new typedef symbol. Struct members are ordinary declarations; a union keeps the struct's size at
// its start between its members and advances it by its largest member when it closes.
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/parser.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/frontend/symbols.h"
#include "core/compile_message.h"

#include <algorithm>
#include <cstdio>

namespace {

// The counter is raised before it is used, so a counter at 0 gives "typedefName0001"; past 9999
// the number simply grows wider. The format must take exactly one int.
std::string MakeProvisionalName(const char* pszFormat, int& nCounter) {
    char buffer[40];
    std::snprintf(buffer, sizeof(buffer), pszFormat, ++nCounter);
    return buffer;
}

} // namespace

CStructTypedefStatement::CStructTypedefStatement(CSymbol* pTypedef, const CSourcePosition& position)
    : CTypedefStatement(pTypedef, position) {}

// The statement owns its member chain, so deleting it, as ParseStruct does on an unmatched brace,
// deletes the members added so far.
CStructTypedefStatement::~CStructTypedefStatement() {
    DeleteStatementChain(pFirstMember);
    pFirstMember = nullptr;
}

// Appends at the end so that members keep their source order. The walk stops at the first null
// link, so a pMember that already has followers is linked in whole and the next call appends after
// them. Null is accepted because ParseStruct passes the result of ParseDeclaration straight in.
void CStructTypedefStatement::AddMember(CStatement* pMember) {
    if (!pMember)
        return;
    CStatement** ppLink = &pFirstMember;
    while (*ppLink)
        ppLink = &(*ppLink)->pNextStatement;
    *ppLink = pMember;
}

// typedef = "typedef" (struct | enum | typedef-alias)
CStatement* ParseTypedef(CBlockStatement* pEnclosing) {
    ExpectToken(tokTypedef);
    const int nCode = CurrentCode();
    // The struct or union keyword stays the current token: the loop in ParseStruct must see it to
    // open level 0.
    if (nCode == tokStruct || nCode == tokUnion)
        return ParseStruct(pEnclosing);
    if (nCode == tokEnum)
        return ParseEnum(pEnclosing, false);
    return ParseTypedefAlias(pEnclosing);
}

// typedef-alias = declaration-specifiers identifier [array-bounds] ";"
CStatement* ParseTypedefAlias(CBlockStatement* pEnclosing) {
    CDeclarationType record;
    InitDeclarationType(record);
    ParseDeclSpecifiers(record);
    // Name and position are copied before ExpectToken, which moves on to the next token when the
    // identifier is there.
    const std::string strName = CurrentToken().GetText();
    const CSourcePosition position = CurrentToken().pos;
    if (!ExpectToken(tokIdentifier))
        return nullptr;
    CheckDeclarationType(record, strName, declKindVariable);
    ParseArrayBounds(record);
    record.nOperandSourceType = srcImmediate;
    CSymbol* pSymbol = FindSameTypedef(record, strName);
    if (!pSymbol)
        pSymbol = new CTypedefAliasSymbol(strName, record, position, pEnclosing);
    CStatement* pStatement = nullptr;
    if (ExpectToken(tokSemicolon))
        pStatement = new CTypedefStatement(pSymbol, PreviousToken().pos);
    // An alias built on another typedef counts as a use of that typedef. This happens whether or
    // not the semicolon was found.
    if (CSymbol* pNamed = record.type.pTypedef) {
        pNamed->bRead = 1;
        pNamed->AddReference(CurrentToken().pos);
    }
    return pStatement;
}

// The same alias declared again at the same level is reused.
CSymbol* FindSameTypedef(const CDeclarationType& record, const std::string& strName) {
    // With no global table there is nothing to compare against, so the caller creates a new
    // symbol.
    if (!TheCompilation().pGlobalSymbolTable)
        return nullptr;
    // The cast yields null both when the name is unknown and when it belongs to some other kind of
    // symbol; the test below covers the two together.
    auto* pFound =
        dynamic_cast<CVariableSymbol*>(LookupSymbol(TheCompilation().pGlobalSymbolTable, strName, false));
    if (!pFound || !pFound->IsTypedefAlias() ||
        pFound->nScopeLevel != TheCompilation().pGlobalSymbolTable->nScopeLevel)
        return nullptr;
    // A pointer written in this declaration takes precedence; without one, the indirection that
    // comes with the named type is compared.
    const int nIndirection = record.nPointerKind != indNone ? record.nPointerKind : record.type.nIndirection;
    // Base types are compared after resolving, but the typedef they were named through must be the
    // very same symbol. Two aliases that both end in the same base type yet go through different
    // typedefs therefore do not match.
    if (ResolveBaseType(pFound->GetTypeDescriptor()) != ResolveBaseType(record.type) ||
        pFound->pTypedef != record.type.pTypedef || pFound->nIndirection != nIndirection)
        return nullptr;
    return pFound;
}

// enum = "enum" "{" enum-member { "," enum-member } [","] "}" ";"
//      | "typedef" "enum" { type-word } [tag] "{" enum-member { "," enum-member } [","] "}" identifier ";"
// enum-member = identifier ["=" constant-expression]   (a plain enum requires the value)
CStatement* ParseEnum(CBlockStatement* pEnclosing, bool bPlainEnum) {
    ExpectToken(tokEnum);
    std::string strName;
    bool bHasType = bPlainEnum;
    if (!bPlainEnum) {
        // Any number of type words in any order is accepted. Only the fact that one was present is
        // kept, for ChooseDataType; which word it was is not.
        for (;;) {
            const int nCode = CurrentCode();
            if (nCode != tokByte && nCode != tokShort && nCode != tokWord && nCode != tokInt)
                break;
            bHasType = true;
            SkipToken();
        }
        strName = MakeProvisionalName("typedefName%04d", TheCompilation().nTypedefNameCounter);
        // A tag before the members is read and passed over; the name after them names the type.
        if (CurrentCode() == tokIdentifier) {
            if (TheCompilation().pGlobalSymbolTable)
                CheckSymbolRedefinition(TheCompilation().pGlobalSymbolTable, CurrentToken().GetText(),
                                        CurrentToken().pos);
            SkipToken();
        }
    }
    const CSourcePosition posBrace = CurrentToken().pos;
    if (!ExpectToken(tokLeftBrace))
        return nullptr;
    auto* pEnum = new CEnumTypedefSymbol(strName, posBrace, pEnclosing);
    // From here on each exit returns this statement, so an enum broken off by an error still
    // reaches the caller with the members read so far.
    auto* pStatement = new CTypedefStatement(pEnum);
    // Holds the value for the next member. In "A, B = 5, C" A takes the initial 0, B overwrites it
    // with 5, and the increment at the end of the loop leaves 6 for C.
    int32_t nValue = 0;
    for (;;) {
        // Testing for the brace before a member is what admits a trailing comma, and also an empty
        // list.
        if (CurrentCode() == tokRightBrace)
            break;
        const std::string strMember = CurrentToken().GetText();
        const CSourcePosition posMember = CurrentToken().pos;
        if (!ExpectToken(tokIdentifier))
            return pStatement;
        if (pEnum->FindMember(strMember)) {
            ReportAt(pEnclosing ? pEnclosing->pos : posMember, sevError, "Duplicate enum definition for '%s'",
                     strMember.c_str());
            return pStatement;
        }
        bool bValueGiven = false;
        // A plain enum goes on to parse the expression even when "=" was missing and reported; a
        // typedef'd enum without "=" keeps the running value.
        if (bPlainEnum) {
            ExpectToken(tokAssign);
            bValueGiven = true;
        } else {
            bValueGiven = AcceptToken(tokAssign);
        }
        if (bValueGiven) {
            CTypeDescriptor valueType;
            if (!ParseConstantExpression(nValue, valueType))
                return pStatement;
            const int nBase = ResolveBaseType(valueType);
            if (nBase != btNumeric && nBase != btBool && nBase != btBaseTypedef) {
                ReportAtCurrentToken(sevError, "Enum value for '%s' must be integer/boolean",
                                     strMember.c_str());
                return pStatement;
            }
        }
        // A member name already taken at the same scope level is tolerated only if it is an enum
        // member with the same value: a second "A = 3" passes silently, "A = 4" is reported. Names
        // at other levels are not considered. After a report the member is still created and
        // parsing continues.
        if (TheCompilation().pGlobalSymbolTable) {
            CSymbol* pExisting = LookupSymbol(TheCompilation().pGlobalSymbolTable, strMember, false);
            if (pExisting && pExisting->nScopeLevel == TheCompilation().pGlobalSymbolTable->nScopeLevel) {
                auto* pMember = dynamic_cast<CEnumMemberSymbol*>(pExisting);
                if (!pMember || pMember->GetConstantValue() != nValue)
                    ReportAtCurrentToken(sevError, "Typedef enum '%s' is already defined.",
                                         strMember.c_str());
            }
        }
        new CEnumMemberSymbol(strMember, pEnum, nValue, posMember);
        // The sum is done unsigned because signed overflow is undefined: 2147483647 is followed by
        // -2147483648.
        nValue = int32_t(uint32_t(nValue) + 1u); // past the largest value it wraps, as constants do
        if (CurrentCode() == tokRightBrace)
            break;
        if (!ExpectToken(tokComma))
            break;
    }
    // The position of the opening brace is handed over for the check. On failure the data type is
    // still chosen, so the symbol does not stay without one.
    if (!ExpectCloseBrace(posBrace)) {
        pEnum->ChooseDataType(bHasType, dtShort);
        return pStatement;
    }
    if (!bPlainEnum) {
        const std::string strFinal = CurrentToken().GetText();
        if (!ExpectToken(tokIdentifier)) {
            pEnum->ChooseDataType(bHasType, dtShort);
            return pStatement;
        }
        const CSourcePosition posName = PreviousToken().pos;
        if (TheCompilation().pGlobalSymbolTable)
            CheckSymbolRedefinition(TheCompilation().pGlobalSymbolTable, strFinal, posName);
        // Until now the symbol carried its provisional name and the position of the brace; both
        // are replaced by those of the name after the members.
        RenameSymbol(pEnum, strFinal);
        pEnum->posDeclared = posName;
        pEnum->posDefined = posName;
    }
    pEnum->ChooseDataType(bHasType, dtShort);
    ExpectToken(tokSemicolon);
    return pStatement;
}

namespace {

// The tokens that start a struct member's declaration.
bool StartsMember(const CToken& token) {
    // Keywords are decided by their class alone. An identifier qualifies only if it currently
    // names a typedef alias, an enum typedef or a struct type, so without a global table no
    // identifier does.
    if (KeywordHasClass(token.nCode, kwcStartsMember))
        return true;
    if (token.nCode != tokIdentifier)
        return false;
    CSymbol* pSymbol = TheCompilation().pGlobalSymbolTable
                           ? LookupSymbol(TheCompilation().pGlobalSymbolTable, token.GetText(), false)
                           : nullptr;
    return pSymbol && (pSymbol->IsTypedefAlias() || pSymbol->IsEnumTypedef() || pSymbol->GetStructType());
}

// Counts the outermost level too: levels 0 to 7 exist, which leaves room for seven nested ones.
constexpr int kMaxStructNesting = 8;

// One open brace level. The two sizes are offsets from the start of the whole struct, not sizes of
// the union itself, and matter only when bUnion is set.
struct StructLevel {
    CSourcePosition posKeyword;
    bool bUnion = false;
    int32_t nUnionStart = 0;
    int32_t nUnionLargest = 0;
};

} // namespace

// struct = ("struct" | "union") [tag] "{" { member | struct ";" | ";" } "}" identifier ";"
// member = declaration
CStatement* ParseStruct(CBlockStatement* pEnclosing) {
    // A single symbol serves all nesting levels: members of nested anonymous structs and unions
    // are declared directly into pStruct, and only its running size is adjusted around them.
    auto* pStruct =
        new CStructTypedefSymbol(MakeProvisionalName("structName%04d", TheCompilation().nStructNameCounter),
                                 PreviousToken().pos, pEnclosing);
    auto* pStatement = new CStructTypedefStatement(pStruct, CurrentToken().pos);
    StructLevel levels[kMaxStructNesting];
    // -1 means that no brace is open yet; the outermost struct or union is level 0.
    int nLevel = -1;
    // Runs after each member. In a union it notes how far the member reached and moves the size
    // back, so the next member starts at the same offset. With a union opened at size 4, members
    // of 4 and 8 bytes reach 8 and 12 (padding aside); the size returns to 4 each time and the
    // largest ends at 12. The alignment is passed back unchanged. In a struct level it does
    // nothing, so sizes add up.
    auto FoldMemberIntoUnion = [&]() {
        if (nLevel >= 0 && levels[nLevel].bUnion) {
            StructLevel& level = levels[nLevel];
            level.nUnionLargest = std::max(level.nUnionLargest, pStruct->GetStructSize());
            pStruct->SetStructSize(level.nUnionStart, pStruct->GetStructAlignment());
        }
    };
    for (;;) {
        const CToken& current = CurrentToken();
        const int nCode = current.nCode;
        if (nCode == tokStruct || nCode == tokUnion) {
            // Tested before the index is raised, so levels is not indexed past its last entry.
            if (nLevel + 1 >= kMaxStructNesting) {
                ReportAtCurrentToken(sevError, "%s", "Too many nested 'struct/union'");
                break;
            }
            StructLevel& level = levels[++nLevel];
            level.bUnion = nCode == tokUnion;
            // Starting the largest at the current size makes a union without members close with
            // the size unchanged.
            level.nUnionStart = level.nUnionLargest = pStruct->GetStructSize();
            level.posKeyword = current.pos;
            SkipToken();
            // A tag after the outermost keyword is passed over; the name after the members names
            // the type.
            if (nLevel == 0 && CurrentCode() == tokIdentifier)
                SkipToken();
            // A tag is passed over only at level 0, so a nested "struct name {" fails here and
            // ends the member loop.
            if (!ExpectToken(tokLeftBrace))
                break;
            continue;
        }
        if (nCode == tokLeftBrace) {
            ReportUnexpectedPrevious();
            break;
        }
        if (nCode == tokRightBrace) {
            if (nLevel < 0) {
                ReportAtCurrentToken(sevError, "%s", "Ummatched right brace '}'");
                delete pStatement;
                return nullptr;
            }
            ExpectCloseBrace(levels[nLevel].posKeyword);
            // Folding left the size at the union's start; this moves it past the largest member. A
            // struct level needs no such step because its size has grown member by member.
            if (levels[nLevel].bUnion)
                pStruct->SetStructSize(levels[nLevel].nUnionLargest, pStruct->GetStructAlignment());
            if (nLevel == 0)
                break;
            // The level is dropped before folding so that the closed group counts as one member of
            // its parent. For a union holding a struct of two 4-byte members and then one 4-byte
            // member, the struct reaches 8 and is folded, the last member reaches 4, and the union
            // closes at 8.
            --nLevel;
            FoldMemberIntoUnion();
            if (!ExpectToken(tokSemicolon))
                break;
            continue;
        }
        // The qualifier is reported, yet the declaration is still parsed and added, so the members
        // after it are read normally.
        if (nCode == tokStatic || nCode == tokCompileConst || nCode == tokExtern) {
            ReportAtCurrentToken(sevError, "Qualifier '%s' is not valid for structure elements. Ignored.",
                                 current.GetText().c_str());
            pStatement->AddMember(ParseDeclaration(pEnclosing, pStruct));
            FoldMemberIntoUnion();
            continue;
        }
        if (StartsMember(current)) {
            pStatement->AddMember(ParseDeclaration(pEnclosing, pStruct));
            FoldMemberIntoUnion();
            continue;
        }
        // Not a type name: a name the table knows gets the more precise message, an unknown one
        // the general report.
        if (nCode == tokIdentifier) {
            if (TheCompilation().pGlobalSymbolTable &&
                LookupSymbol(TheCompilation().pGlobalSymbolTable, current.GetText(), false))
                ReportAtCurrentToken(sevError, "Variable '%s' is not valid structure element type",
                                     current.GetText().c_str());
            else
                ReportUnexpectedPrevious();
            break;
        }
        if (nCode == tokSemicolon) {
            SkipToken();
            continue;
        }
        ReportUnexpectedPrevious();
        break;
    }
    // Reached after errors in the loop as well, so the closing name and semicolon are still looked
    // for then.
    const std::string strName = CurrentToken().GetText();
    if (ExpectToken(tokIdentifier)) {
        // When an earlier symbol is returned, the statement is pointed at it and the new one is
        // discarded. It must leave the table before the delete, or the table would keep a dangling
        // pointer.
        if (CSymbol* pEarlier = DefineVariableSymbol(pStruct, strName)) {
            pStatement->pTypedefSymbol = pEarlier;
            TakeSymbolOutOfTable(pStruct);
            delete pStruct;
        }
    }
    ExpectToken(tokSemicolon);
    return pStatement;
}
