// Operands: where a virtual-machine value lives. An operand is the compiler's in-memory form of
// the (source type, 16-bit value) pair that every instruction writes, plus what the code
// generator keeps about it: the data type and signedness, the string text of a string constant,
// the temporary words it holds in a block's word map and a listing comment. Symbols, expression
// nodes, instructions and the temporaries allocator all hold operands by value.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

struct CSourcePosition;

// Data types of operands and symbols; sizes 1, 2, 4, 4 and 20 bytes.
enum eDataType : int32_t {
    dtByte = 0,
    dtShort = 1,
    dtLong = 2,
    dtFloat = 3,
    dtString = 4,
    dtNone = 5,
};

// The temporary state of an operand (1 and 4 are not used).
enum eStorageClass : int32_t {
    scNamed = 0,      // named variable, parameter or constant
    scTemporary = 2,  // a word range in the current block's temporary word map
    scHandedOver = 3, // a block temporary handed to another node, which frees it
    scUndefined = 5,
    scCleared = 6, // what COperand::Clear leaves
};

// The operand source types that the code generator names by number (TOpCodeSourceTypes; the
// member names come from the firmware's system header).
enum : int32_t {
    srcImmediate = 2,
    srcRandom = 4,
    srcIntrinsicIndexedByVariable = 6,
    srcIndirectIntrinsic = 7,
    srcGlobalWord = 43,
    srcIndirectWord = 44,
    srcSignedByte = 45,
    srcSignedByteArray = 46,
    srcWordArray = 47,
    srcLongArray = 48,
    srcSecondAreaWord = 49,
    srcConstantPool = 50,
    srcFunctionReturn = 51,
    srcUnsignedByte = 52,
    srcWordAddressed = 58,
    srcWordNoAddress = 59,
    srcUnsignedByteArray = 60,
    srcExternalAddress = 61,
    srcIndirectOffset = 62,
    srcUndefined = 63,
    srcCleared = 255,
};

const char* GetDataTypeName(int nDataType); // "bad" for anything but 0..4
int OperandDataSize(int nDataType);         // bytes; 2 for anything but 0..4
int TemporaryWordCount(int nDataType);      // map words: 1 byte/short, 2 long/float, 10 string

// Inline, as the operand's most asked questions are: nearly every operand made or passed is asked.
inline bool IsMemorySourceType(int nSourceType) { // 43..52, 58..62
    return (nSourceType >= 43 && nSourceType <= 52) || (nSourceType >= 58 && nSourceType <= 62);
}
bool IsMemoryOrIndirectIntrinsicSourceType(int nSourceType); // also 6 and 7
// True for every type up to 59 and for 61 and 62; callers ask it for 58 and above.
bool IsWordSourceType(int nSourceType);
// 49, 50, 51, 59 and 61: no word of variable memory that a temporary could hold.
bool IsOutsideVariableWords(int nSourceType);

class COperand {
  public:
    COperand() = default; // the member initialisers are the cleared state
    COperand(int nSourceType, int32_t nValue, int nDataType, const char* pszComment, bool bSigned);
    // The text form always makes a signed operand.
    COperand(int nSourceType, int32_t nValue, int nDataType, const std::string& strComment);
    COperand(const COperand& other);
    COperand& operator=(const COperand& other) {
        CopyFrom(other);
        return *this;
    }
    ~COperand();

    // Inline for operands without a string text on either side, which nearly all copies are.
    void CopyFrom(const COperand& other) {
        if (pStringText || other.pStringText || other.nDataType == dtString) {
            CopyWithStringText(other);
            return;
        }
        nSourceType = other.nSourceType;
        nValue = other.nValue;
        nDataType = other.nDataType;
        nStorageClass = other.nStorageClass;
        nFirstWord = other.nFirstWord;
        nWordCount = other.nWordCount;
        bSigned = other.bSigned;
        pOwner = other.pOwner;
        pComment = other.pComment;
    }
    void Clear();
    // Sets every field; a string text goes when the new type is not string.
    void SetOperand(void* pOwnerIn, bool bSignedIn, int nSourceTypeIn, int32_t nValueIn, int nDataTypeIn,
                    int nStorageClassIn, int nFirstWordIn, int nWordCountIn, const char* pszComment);
    void SetDataType(int nDataTypeIn, bool bSignedIn) {
        if (nDataTypeIn != nDataType || (bSignedIn ? 1 : 0) != bSigned)
            ForceDataType(nDataTypeIn, bSignedIn);
    }
    void ForceDataType(int nDataTypeIn, bool bSignedIn);
    void CopyTemporaryState(const COperand& other);
    // Null empties the comment; tabs and line ends are written as "\t", "\r" and "\n". Inline
    // for the empty text, which most operands made by the code generator are given.
    void SetComment(const char* pszText) {
        if (!pszText || !*pszText)
            pComment.reset();
        else
            SetNonEmptyComment(pszText);
    }
    void SetComment(const std::string& strText) { SetComment(strText.c_str()); }
    const std::string& GetComment() const;
    bool IsCommentEmpty() const { return !pComment || pComment->empty(); }

    // Constants.
    void SetIntegerConstant(int32_t nValueIn, int nDataTypeIn, const char* pszComment);
    void SetFloatConstant(float fValue, const char* pszComment);
    void SetPooledString(int32_t nPoolOffset, const std::string& strTextIn);
    void ConvertConstant(int nIntegerType, int nTargetType);
    float GetFloatValue() const;

    // The same memory seen with another type.
    void Retype(int nDataTypeIn, bool bSignedIn);
    void ToHoldingWord();
    void SetWordAddressed();
    // A block temporary's indirect, indexed or byte form becomes the plain word it occupies.
    void MakePlainWord();
    // Block temporaries keep no definition to take back; kept for the callers' symmetry.
    void UndefineTemporary();

    // The constant goes into the constant pool (source type 50, the value its offset); strings
    // only while not yet placed. Messages at the position.
    void AddToConstantPool(int nDataTypeIn, const CSourcePosition& position);
    // Longs, floats and strings go to the pool; bytes and shorts stay immediates.
    void PoolWideConstant(const CSourcePosition& position);

    // Queries.
    int GetSourceType() const { return nSourceType; }
    int32_t GetValue() const { return nValue; }
    int GetDataType() const { return nDataType; }
    int GetStorageClass() const { return nStorageClass; }
    void* GetOwner() const { return pOwner; }
    int GetFirstWord() const { return nFirstWord; }
    int GetWordCount() const { return nWordCount; }
    bool HasStringText() const { return pStringText != nullptr; }
    int GetStorageDataType() const;
    bool IsConstant() const { return nSourceType == srcImmediate || nSourceType == srcConstantPool; }
    bool IsShortImmediate() const {
        return nSourceType == srcImmediate && nValue >= -32768 && nValue <= 32767;
    }
    bool IsSigned() const; // by source type: 52 and 60 are unsigned
    bool GetSignedFlag() const { return bSigned != 0; }
    bool IsIndexed() const;
    bool IsIndirectAccess() const {
        return nSourceType == 44 || (nSourceType >= 46 && nSourceType <= 48) ||
               (nSourceType >= 58 && nSourceType <= 62);
    }
    bool IsWordAddressed() const;
    bool HasByteValueForm() const;
    int GetByteAddress() const; // -17 second area or no address of its own, -18 not in variable memory
    bool IsTemporary() const { return nStorageClass == scTemporary; }
    bool IsTemporaryOfAtLeast(int nWords) const;
    bool TemporaryFitsDataType(int nDataTypeIn) const;
    bool IsUndefined() const {
        return nStorageClass == scUndefined || nStorageClass == scCleared || nSourceType == srcCleared;
    }
    // Primary temporaries are never made: both answer false.
    bool IsPrimaryTemporary() const;
    bool IsNewestPrimaryTemporary() const;
    // A block temporary whose words hold the data type (words compared with words).
    bool HasRoomFor(int nDataTypeIn) const;
    // Same data type and the same place (source type and value); unplaced strings (value -1)
    // compare by their text.
    bool IsSameAs(const COperand& other) const {
        if (nDataType != other.nDataType)
            return false;
        if (nDataType == dtString && nValue == -1 && other.nValue == -1)
            return IsSameStringAs(other);
        return nSourceType == other.nSourceType && nValue == other.nValue;
    }
    bool Overlaps(const COperand& other) const;

    // Texts.
    std::string GetStringValue() const; // "Bad String" without a text
    std::string GetValueText() const;   // "%f" for floats, "%d" otherwise

    void SetValue(int32_t nValueIn) { nValue = nValueIn; }
    void SetSourceType(int nSourceTypeIn) { nSourceType = nSourceTypeIn; }
    void SetStorageClass(int nStorageClassIn) { nStorageClass = nStorageClassIn; }
    void SetStringText(const std::string& strTextIn);

  private:
    void SetNonEmptyComment(const char* pszText);
    void CopyWithStringText(const COperand& other);
    bool IsSameStringAs(const COperand& other) const;

    // Laid out without padding holes: every instruction holds two or three operands.
    int32_t nSourceType = srcCleared;
    int32_t nValue = -1;
    int32_t nDataType = dtNone;
    int32_t nStorageClass = scCleared;
    int16_t nFirstWord = -1;
    int16_t nWordCount = -1;
    uint8_t bSigned = 1;
    std::unique_ptr<std::string> pStringText; // only while the data type is string
    void* pOwner = nullptr; // the block whose word map holds the temporary, or the node that took it
    // Copies share the text: operands are copied far more often than their comments change.
    std::shared_ptr<const std::string> pComment;
};

// Built before start-up and never changed.
extern const COperand g_opZeroShort;
extern const COperand g_opZeroFloat;
extern const COperand g_opZeroLong;
extern const COperand g_opZeroByte;
extern const COperand g_opOneShort;
extern const COperand g_opMinusOneShort;
extern const COperand g_opTrue;
extern const COperand g_opFalse;
extern const COperand g_opReturnShort;
extern const COperand g_opReturnLong;
extern const COperand g_opReturnFloat;

// The listing names of operands belong to the code generator (intrinsic families, the name
// registry, the constant pool); it registers them here so that the symbol texts can use them.
class IOperandNames {
  public:
    virtual ~IOperandNames() = default;
    virtual std::string FormatOperandName(int nDataType, int nSourceType, int32_t nValue) = 0;
    // The source type's member name in the system header's TOpCodeSourceTypes, or empty.
    virtual std::string FormatSourceTypeEnumName(int nSourceType) = 0;
};
// Null restores the default names. Answers the one replaced (null for the default).
IOperandNames* SetOperandNames(IOperandNames* pNames);
// The default names: the code generator installs its own (null: none, every text empty).
void SetDefaultOperandNames(IOperandNames* pNames);
// Through the registered names.
std::string OperandNameText(int nDataType, int nSourceType, int32_t nValue);
std::string SourceTypeEnumNameText(int nSourceType);
