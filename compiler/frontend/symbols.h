// The symbol family: every named thing of a compiled program. A symbol records its name, the
// links by which its table files it (alphabetical list, hash chain, scope level), where it was
// declared and defined, where it is referenced and how it is used, its declared type and, once
// memory is allocated, the operand through which code reaches its value. What differs between
// kinds of symbol is chosen by virtual operations; the base answers false or does nothing.
//
// The base, CSymbol, stands below the types and the tables (symbol_base.h): the type rules ask it
// what a typedef is, and the tables file it. Its code is here, since a symbol files itself in its
// table.
//
// The preprocessor's macro classes derive from CSymbol directly (compiler/frontend/macros.h).
// They override IsMacro and SkipsRelink; the relink walk of the tables asks both.
#pragma once
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/symbol_base.h"
#include "compiler/frontend/types.h"
#include "compiler/ir/compile_pool.h"
#include "compiler/ir/operand.h"
#include "core/syntax_object.h"

#include <cstdint>
#include <string>
#include <vector>

class CSymbolTable;
class CVariableSymbol;
class CBlockStatement;
class CInitializer;
class CDocumentWithText;
class CProcedureSymbol;
class CStructTypedefSymbol;
class CEnumTypedefSymbol;
class CParameterSymbol;
class CIntrinsicParameterSymbol;
struct TemplateRecord;

// The editor's function library: a symbol offers its item (its text and the subcategory it files
// under: 0 functions, 1 variables) while the library is rebuilt, and forgets its record when it
// goes away. The editor registers the one implementation; without it symbols offer nothing.
class IFunctionLibrarySink {
  public:
    virtual ~IFunctionLibrarySink() = default;
    virtual bool AddSymbol(CSymbol* pSymbol, int nSubcategory, const std::string& strText) = 0;
    virtual void UnlinkSymbol(CSymbol* pSymbol) = 0;
    // The "Templates Definitions" line proposed for a symbol the template store lacks.
    virtual void WriteUndefinedTemplateLine(CDocumentWithText* /*pDocument*/, int /*nSubcategory*/,
                                            const std::string& /*strText*/) {}
};
// Answers the previous sink (null: none).
IFunctionLibrarySink* SetFunctionLibrarySink(IFunctionLibrarySink* pSink);
IFunctionLibrarySink* GetFunctionLibrarySink();

// The constant value marker of a symbol whose operand source type is undefined (63).
constexpr int32_t kUndefinedConstantMarker = 0x76547654;

// What a symbol asks of the block it is declared in: the code segments answer, which stand above
// the symbols (code_segments.cpp; a call up the front end's floors that its layer test lists with
// its reason).
//
// The code segment that encloses the block, as a block: the block itself outside every segment.
CBlockStatement* GetEnclosingSegmentBlock(CBlockStatement* pBlock);
// The name of that code segment; empty for the program itself.
std::string GetEnclosingSegmentName(CBlockStatement* pBlock);
// Where a static variable declared in the block lives: the enclosing code segment, or the
// program for an expanded procedure, whose frame lies anew in each caller.
CBlockStatement* GetStaticStorageBlock(CBlockStatement* pBlock);
// The byte address at which the block's variables start.
int32_t GetBlockBaseAddress(CBlockStatement* pBlock);
// Whether the symbol lives in the frame of a task or procedure, not at program level.
bool IsFrameStorage(const CSymbol* pSymbol);

// A typed symbol: base of every class below.
class CVariableSymbol : public CSymbol {
  public:
    // From a declaration record: type, qualifiers, array bounds and operand source type.
    CVariableSymbol(const std::string& strNameIn, const CDeclarationType& decl,
                    const CSourcePosition& position, CBlockStatement* pBlock, bool bAddToLevel,
                    bool bCheckFree);
    // From explicit type parts.
    CVariableSymbol(const std::string& strNameIn, const CTypeDescriptor& type, int nSourceType,
                    const CSourcePosition& position, CBlockStatement* pBlock, bool bAddToLevel,
                    bool bCheckFree);
    ~CVariableSymbol() override;

    bool IsStructMember() const override { return pOwner != nullptr; }
    CVariableSymbol* AsVariableSymbol() override { return this; }
    bool IsVoid() const override;
    void FormatTypeAndName(std::string& strText) const override;
    bool IsConstant() const override;
    bool IsPlainVariable() const override { return !IsProcedure() && !IsEnumTypedef() && !IsTypedefAlias(); }
    CSymbol* GetStructType() const override;
    bool IsArray() const override { return GetDimensions().dims[0].nElementCount != 0; }
    void GetType(CTypeDescriptor& type) const override;
    void GetResolvedType(CTypeDescriptor& type) const override;
    int32_t GetConstantValue() const override;
    std::string GetTypeText() const override;
    std::string GetValueText() const override;

    virtual void SetConst() { bConst = 1; }
    // The text of a value of the symbol's type (enum typedefs: the member of that value).
    virtual bool GetValueName(int32_t nValue, std::string& strName) const;
    // "variable '%s' is not a structure element" unless the symbol is a struct member.
    virtual bool CheckStructElement() const;
    // Storage class constant: an undefined operand becomes an immediate; any other source type
    // draws "Trying to set constant value to a non-constant".
    virtual void SetConstantValue(int32_t nValue);
    virtual std::string GetStringValue() const;
    virtual void SetPooledStringValue(const std::string& strText);
    virtual int GetStorageDataType() const;
    bool GetConstructorFlag() const { return bConstructorFlag != 0; }

    // The array-bound record, following the typedef chain to the first symbol with a dimension.
    const CArrayBounds& GetDimensions() const;
    int32_t GetElementCount() const;
    bool HasInitializer() const { return pInitializer != nullptr; }
    // Takes the initialiser over and deletes it with the symbol.
    void SetInitializer(CInitializer* pInit);
    void SetDataType(int nDataTypeIn) { opValue.SetDataType(nDataTypeIn, opValue.IsSigned()); }
    bool IsSigned() const { return opValue.GetSignedFlag(); }
    int32_t GetByteAddress() const;
    int32_t GetWordAddress() const { return GetByteAddress() / 2; }
    // Stores the allocation state and turns the address into the operand (see the allocator).
    void SetMemoryLocation(int nStorageClassIn, int32_t nAddressIn, int nAlignmentClass);
    // Initial values (code generation): a global's values become assignments that task main's
    // prolog runs; a local's are stored where its declaration stands.
    void GenerateInitializer();
    void GenerateInitialisationCode();
    void GenerateDeclarationInitialisation();

    // By size, as in the base: the pointers and records first, the one-byte flags last.
    CSymbol* pOwner = nullptr; // the struct typedef of a member
    CSymbol* pTypedef = nullptr;
    CInitializer* pInitializer = nullptr;
    CVariableSymbol* pNextMember = nullptr;
    CArrayBounds dimensions;
    COperand opValue;
    int32_t nIndirection = indNone;
    int32_t nBaseType = btVoid;
    int32_t bAllocated = 0;
    int32_t nStorageClass = 0;
    int32_t nAddress = 0;
    int32_t nOperandIndex = 0;
    uint8_t bVoidSeen = 0;
    uint8_t bDeprecated = 0;
    uint8_t bConstructorFlag = 0; // the declaration's intrinsic-variable flag
    uint8_t bConst = 0;
    uint8_t bVolatile = 0;
    uint8_t bExtern = 0;
    uint8_t bUnsignedDeclared = 0; // the record's "unsigned"
    uint8_t bNotInVariableMemory = 0;
    uint8_t bSharesLocation = 0; // a copy that code generation gave another variable's location
    // Its initial values were queued for task main's prolog.
    uint8_t bHasInitialiserCode = 0;

  protected:
    void InitFromType(const CTypeDescriptor& type, int nSourceType);
};

// Every declared variable: a global or local variable, or a member of a struct.
class CStructMemberSymbol : public CVariableSymbol {
  public:
    CStructMemberSymbol(const std::string& strNameIn, const CDeclarationType& decl,
                        const CSourcePosition& position, CBlockStatement* pBlock, CSymbol* pOwnerIn);
    // Leaves the operand name map (only intrinsic variables register there).
    ~CStructMemberSymbol() override;
    bool IsDeclaredVariable() const override { return true; }
    // The variable's name with "[]" per array dimension; struct members offer nothing.
    bool AddToFunctionLibrary() override;
    void WriteTemplateDefinition(CDocumentWithText* pDocument) override;
    std::string GetLibraryText() const;
    bool IsStructVariable() const override;
    void FormatQualifiedName(std::string& strText) const override;
    CBlockStatement* GetDefiningBlock() const override;
    bool IsStatic() const { return bStatic != 0; }
    bool IsNoInit() const { return bNoInit != 0; }

    uint8_t bStatic = 0; // set for a global variable, else the record's static flag
    uint8_t bNoInit = 0;
};

// A typedef: plain, enum or struct; the members are linked through pNextMember.
class CTypedefSymbol : public CVariableSymbol {
  public:
    CTypedefSymbol(const std::string& strNameIn, const CTypeDescriptor& type, int nSourceType,
                   const CSourcePosition& position, CBlockStatement* pBlock);
    bool IsTypedef() const override { return true; }
    bool IsUnreferenced() const override;
    bool IsCompatibleWith(const CTypeDescriptor& type) const override;
    void AppendMember(CVariableSymbol* pMember);
    CVariableSymbol* GetFirstMember() const { return pMembers; }
    int GetMemberCount() const;

    CVariableSymbol* pMembers = nullptr;
    CVariableSymbol* pMembersTail = nullptr;
    int32_t nWord1 = 0; // struct: nStructSize; enum: the largest member value
    int32_t nWord2 = 0; // struct: nStructAlignment
};

class CEnumTypedefSymbol : public CTypedefSymbol {
  public:
    CEnumTypedefSymbol(const std::string& strNameIn, const CSourcePosition& position,
                       CBlockStatement* pBlock);
    ~CEnumTypedefSymbol() override;
    bool IsEnumTypedef() const override { return true; }
    CSymbol* GetStructType() const override { return nullptr; }
    bool GetValueName(int32_t nValue, std::string& strName) const override;
    void GetType(CTypeDescriptor& type) const override;
    void GetResolvedType(CTypeDescriptor& type) const override;
    int GetStorageDataType() const override { return opValue.GetDataType(); }
    CVariableSymbol* FindMember(const std::string& strMemberName) const;
    // Records the largest member value and gives the enum and its members their data type.
    void ChooseDataType(bool bHasExplicitType, int nDataTypeIn);
    int32_t GetLargestValue() const { return nWord1; }
};

class CStructTypedefSymbol : public CTypedefSymbol {
  public:
    CStructTypedefSymbol(const std::string& strNameIn, const CSourcePosition& position,
                         CBlockStatement* pBlock);
    bool IsStruct() const override { return true; }
    CSymbol* GetStructType() const override { return const_cast<CStructTypedefSymbol*>(this); }
    void SetStructSize(int32_t nSize, int32_t nClass) {
        nWord1 = nSize;
        nWord2 = nClass;
    }
    int32_t GetStructSize() const { return nWord1; }
    int32_t GetStructAlignment() const { return nWord2; }
    // The distance between the elements of an array of the struct: its size padded to its
    // strongest member's alignment (class 2 even, class 3 a multiple of 4).
    int32_t GetElementStride() const {
        const int32_t nAlign = nWord2 == 3 ? 4 : nWord2 == 2 ? 2 : 1;
        return (nWord1 + nAlign - 1) / nAlign * nAlign;
    }
};

// A typedef that names another type, with its own array bounds.
class CTypedefAliasSymbol : public CVariableSymbol {
  public:
    CTypedefAliasSymbol(const std::string& strNameIn, const CDeclarationType& decl,
                        const CSourcePosition& position, CBlockStatement* pBlock);
    bool IsTypedef() const override { return true; }
    bool IsTypedefAlias() const override { return true; }
    bool IsStruct() const override;
    bool IsTypedefAliasOfConstant() const override;
    bool IsCompatibleWith(const CTypeDescriptor& type) const override;
    CSymbol* GetStructType() const override;
    void GetType(CTypeDescriptor& type) const override;
    void GetResolvedType(CTypeDescriptor& type) const override;
    void FormatTypeAndName(std::string& strText) const override;
};

// A member constant of an enum, or a named constant without enum.
class CEnumMemberSymbol : public CVariableSymbol {
  public:
    CEnumMemberSymbol(const std::string& strNameIn, CEnumTypedefSymbol* pEnum, int32_t nValue,
                      const CSourcePosition& position);
    bool IsConstant() const override { return true; }
    void FormatQualifiedName(std::string& strText) const override;
    void GetType(CTypeDescriptor& type) const override;
    void GetResolvedType(CTypeDescriptor& type) const override;
    CEnumTypedefSymbol* GetEnum() const;
};

// Procedure kinds and declaration states.
enum eProcedureKind : int32_t {
    procBuiltIn = 0,
    procIntrinsic = 1, // made by DefineIntrinsicProcedure
    procInline = 2,
    procSubroutine = 3,
    procTask = 4,
    procMainBody = 5, // the program's "_main__"
};
enum eDeclarationState : int32_t {
    declBad = 0,
    declBodyOnly = 1,
    declPrototype = 2,
    declBodyAndPrototype = 3,
};

class CProcedureSymbol : public CVariableSymbol {
  public:
    CProcedureSymbol(int nKind, const std::string& strNameIn, const CDeclarationType& decl,
                     const CSourcePosition& position, CBlockStatement* pBlock,
                     CBlockStatement* pCodeSegmentIn);
    ~CProcedureSymbol() override;

    bool IsVoid() const override { return pTypedef == nullptr && nBaseType == btVoid; }
    bool IsProcedure() const override { return true; }
    bool IsInlineProcedure() const override { return nProcedureKind == procInline; }
    bool IsBuiltIn() const override {
        return nProcedureKind == procBuiltIn || nProcedureKind == procIntrinsic;
    }
    bool IsTask() const override { return nProcedureKind == procTask || nProcedureKind == procMainBody; }
    bool IsConstant() const override {
        return nProcedureKind >= procSubroutine && nProcedureKind <= procMainBody;
    }
    bool IsPlainVariable() const override { return false; }
    void FormatQualifiedName(std::string& strText) const override;
    void FormatTypeAndName(std::string& strText) const override;
    bool CheckLinks() const override;
    // A defined procedure: "name(p1, p2)", with ";" for a void one when the editor adds
    // semicolons; intrinsics (kind 1) and unknown kinds offer nothing.
    bool AddToFunctionLibrary() override;
    // Subroutines, tasks, the main body and built-ins (not inline procedures), without ";".
    void WriteTemplateDefinition(CDocumentWithText* pDocument) override;
    // The library text of a defined procedure without ";" (empty when it offers nothing).
    std::string GetLibraryText(bool bWithSemicolon) const;
    int32_t GetConstantValue() const override;

    // Appends a parameter (a parameter knows its procedure after this).
    void AppendParameter(CIntrinsicParameterSymbol* pParameter);
    void RemoveParameter(CSymbol* pParameter);
    CSymbol* GetFirstParameter() const { return pParameters; }
    int GetParameterCount() const;
    // A body replaces this prototype.
    void Supersede(CProcedureSymbol* pReplacing);
    bool HasBody() const {
        return nDeclarationState == declBodyOnly || nDeclarationState == declBodyAndPrototype;
    }
    // "f(short p)": the name and the parameters with their types.
    std::string GetSignatureText() const;
    std::string GetDeclarationStateText(int* pnColour = nullptr) const;
    // Clears the return operand and gives it the declared type; "Invalid procedure return type".
    void CheckReturnType();
    COperand GetReturnOperand() const { return opReturnValue; }
    CParameterSymbol* AddIntrinsicParameter(const std::string& strParameter, const CTypeDescriptor& type);

    int32_t nProcedureKind;
    int32_t nDeclarationState = declBad;
    int32_t nProcedureIndex = -1;
    CSymbol* pParameters = nullptr; // in declaration order, through pNextParameter
    COperand opReturnValue;
    int32_t nBuiltInArgument = 0;
    uint8_t bOpenArguments = 0;
    uint8_t bUseArgumentOperands = 0;
    CBlockStatement* pCodeSegment = nullptr;
    uint8_t bBusy = 0; // a call of it is being expanded
    uint8_t bRecursive = 0;
    uint8_t bCalledFromSeveralTasks = 0;
};

// The parameter of a subroutine (kind 3).
class CIntrinsicParameterSymbol : public CVariableSymbol {
  public:
    CIntrinsicParameterSymbol(CProcedureSymbol* pProcedureIn, const std::string& strNameIn,
                              const CDeclarationType& decl, const CSourcePosition& position,
                              CBlockStatement* pBlock);
    CIntrinsicParameterSymbol(CProcedureSymbol* pProcedureIn, const std::string& strNameIn,
                              const CTypeDescriptor& type, const CSourcePosition& position,
                              CBlockStatement* pBlock);
    ~CIntrinsicParameterSymbol() override;

    bool IsParameter() const override { return true; }
    bool IsOfInlineProcedure() const override;
    bool IsOfBuiltInProcedure() const override;
    bool IsCompileConst() const override { return bCompileConst != 0; }
    bool IsConstant() const override;
    bool IsPlainVariable() const override { return true; }
    void FormatQualifiedName(std::string& strText) const override;
    void FormatTypeAndName(std::string& strText) const override;
    bool CheckLinks() const override;
    int32_t GetConstantValue() const override;
    std::string GetStringValue() const override;
    void SetConstantValue(int32_t nValue) override;
    CSymbol* GetNextParameter() const { return pNextParameter; }
    void SetProcedureLink(CProcedureSymbol* pProcedureIn, CSymbol* pNext) {
        pProcedure = pProcedureIn;
        pNextParameter = pNext;
    }
    // Leaves its procedure's parameter list.
    void RemoveFromProcedure();

    CProcedureSymbol* pProcedure = nullptr;
    CSymbol* pNextParameter = nullptr;
    uint8_t bCompileConst = 0;
    // The procedure's body assigns it or changes it in place: an inline expansion then gives a
    // by-value parameter a copy of a variable argument rather than the variable itself.
    uint8_t bWrittenByBody = 0;
};

// The parameter of a procedure of kind 0, 1 or 2.
class CParameterSymbol : public CIntrinsicParameterSymbol {
  public:
    using CIntrinsicParameterSymbol::CIntrinsicParameterSymbol;
};

// A variable made for one inline-expansion context.
class CInlineVariableCopy : public CStructMemberSymbol {
  public:
    CInlineVariableCopy(const std::string& strNameIn, const CDeclarationType& decl,
                        const CSourcePosition& position, CBlockStatement* pBlock,
                        CVariableSymbol* pOriginalIn);
    bool IsInlineCopy() const override { return true; }

    CVariableSymbol* pOriginal = nullptr;
};

// ---- factories ---------------------------------------------------------------------------------

// A kind 1 procedure at no position in the program node, or null when the name is taken.
CProcedureSymbol* DefineIntrinsicProcedure(CSymbolTable* pTable, const std::string& strName, int nKind,
                                           int32_t nBuiltInArgument, const CTypeDescriptor& type);
// The parameter symbol a declaration makes: for a procedure of kind 0-2 a CParameterSymbol, for
// kind 3 a CIntrinsicParameterSymbol, other kinds null; without a procedure a declared variable
// (null when the record's type is a base typedef or struct without typedef symbol).
CVariableSymbol* MakeParameterSymbol(CProcedureSymbol* pProcedure, const std::string& strName,
                                     const CDeclarationType& decl, const CSourcePosition& position,
                                     CBlockStatement* pBlock);
// The variable that a "#pragma config" name declares as an alias of a configured constant.
CVariableSymbol* DeclarePragmaConfigSymbol(CSymbolTable* pTable, const std::string& strConfigured,
                                           const std::string& strAlias, const CSourcePosition& position);
// A declaration record of a type, with every qualifier clear.
CDeclarationType MakeDeclarationOfType(const CTypeDescriptor& type);
// The struct definition parser's rename of a new struct: answers the earlier forward declaration
// that the definition completes, or null when the new symbol stands.
CSymbol* DefineVariableSymbol(CSymbol* pNewSymbol, const std::string& strName);

// The operand name map (the compile object's apOperandNames): by operand source type (64) and value (105),
// the declared variable that stands for that operand. Filled after memory allocation; the operand naming of
// code generation reads it. ClearOperandNameMap (symbol_base.h) empties it.
//
// Registers the variable when its operand has a direct source type, a value below 105 and the
// variable its constructor flag set.
void RegisterOperandName(CVariableSymbol* pVariable);
// A symbol going away leaves every entry that names it.
void ForgetOperandName(const CSymbol* pSymbol);
CSymbol* GetOperandName(int nSourceType, int nValue);
