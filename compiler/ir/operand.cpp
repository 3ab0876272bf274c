// Operands: construction, copying, constants, retyping and the source-type classes. The one
// trick is that a float constant keeps the bits of the float in its integer value, so that an
// immediate of any data type is one source-type/value pair.
#include "compiler/ir/operand.h"
#include "core/slot.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The bytes are copied unchanged, so no rounding takes place: 1.0f becomes 0x3F800000, and
// BitsToFloat gives back exactly the same float.
int32_t FloatBits(float fValue) {
    int32_t nBits = 0;
    std::memcpy(&nBits, &fValue, sizeof nBits);
    return nBits;
}

float BitsToFloat(int32_t nBits) {
    float fValue = 0;
    std::memcpy(&fValue, &nBits, sizeof fValue);
    return fValue;
}

// Truncation toward zero that cannot overflow: out-of-range floats stop at the int32 limits.
int32_t TruncateFloat(float fValue) {
    // NaN fails both range tests below and would reach the cast, whose result is undefined for it,
    // so it has to be caught first.
    if (std::isnan(fValue))
        return 0;
    // The literal cannot be held exactly in a float and rounds up to 2147483648. The test
    // therefore stops at 2^31, and the next smaller float, 2147483520, still fits the cast.
    if (fValue >= 2147483647.0f)
        return INT32_MAX;
    if (fValue <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(fValue);
}

// Multiplies as unsigned because signed overflow is undefined: 0x40000000 wraps to INT32_MIN
// instead.
int32_t Times2(int32_t n) {
    return int32_t(uint32_t(n) * 2u);
}

// Until the code generator installs its names: none, so that the operands' own layer needs
// nothing above it.
class CNoOperandNames : public IOperandNames {
  public:
    std::string FormatOperandName(int, int, int32_t) override { return std::string(); }
    std::string FormatSourceTypeEnumName(int) override { return std::string(); }
};

CNoOperandNames g_noNames;
// Two pointers, so that a registered set of names can be told from the default: g_pOperandNames is
// the one in use, g_pDefaultNames the one to fall back on. Both start at g_noNames, so the text
// functions can call through without a null test.
IOperandNames* g_pDefaultNames = &g_noNames;
IOperandNames* g_pOperandNames = &g_noNames;

} // namespace

const char* GetDataTypeName(int nDataType) {
    static const char* const names[] = {"byte", "short", "long", "float", "string"};
    return nDataType >= 0 && nDataType <= 4 ? names[nDataType] : "bad";
}

int OperandDataSize(int nDataType) {
    static const int sizes[] = {1, 2, 4, 4, 20};
    return nDataType >= 0 && nDataType <= 4 ? sizes[nDataType] : 2;
}

// Map words are two bytes wide, so these are the sizes of OperandDataSize rounded up to words: 20
// bytes of string take 10. An unknown type counts as one word.
int TemporaryWordCount(int nDataType) {
    switch (nDataType) {
    case dtLong:
    case dtFloat:
        return 2;
    case dtString:
        return 10;
    default:
        return 1;
    }
}

bool IsMemoryOrIndirectIntrinsicSourceType(int nSourceType) {
    return IsMemorySourceType(nSourceType) || nSourceType == 6 || nSourceType == 7;
}

bool IsOutsideVariableWords(int nSourceType) {
    return nSourceType == srcSecondAreaWord || nSourceType == srcConstantPool ||
           nSourceType == srcFunctionReturn || nSourceType == srcWordNoAddress ||
           nSourceType == srcExternalAddress;
}

// There is no lower bound, so immediates and intrinsics answer true as well. Of the numbers from
// 58 to 62 only 60, the unsigned byte array, is refused.
bool IsWordSourceType(int nSourceType) {
    return nSourceType <= 59 || nSourceType == 61 || nSourceType == 62;
}

// ---- construction -------------------------------------------------------------------------

COperand::COperand(int nSourceTypeIn, int32_t nValueIn, int nDataTypeIn, const char* pszComment,
                   bool bSignedIn) {
    SetOperand(nullptr, bSignedIn, nSourceTypeIn, nValueIn, nDataTypeIn, scNamed, -1, -1, pszComment);
}

COperand::COperand(int nSourceTypeIn, int32_t nValueIn, int nDataTypeIn, const std::string& strComment)
    : COperand(nSourceTypeIn, nValueIn, nDataTypeIn, strComment.c_str(), true) {}

// What CopyFrom makes of a cleared operand, field by field: operands are copied at every step of
// code generation.
COperand::COperand(const COperand& other)
    : nSourceType(other.nSourceType), nValue(other.nValue), nDataType(other.nDataType),
      nStorageClass(other.nStorageClass), nFirstWord(other.nFirstWord), nWordCount(other.nWordCount),
      bSigned(other.bSigned), pOwner(other.pOwner), pComment(other.pComment) {
    // The text has a single owner, so each copy gets a string of its own, while the comment is
    // immutable and can be shared.
    if (other.pStringText)
        pStringText = std::make_unique<std::string>(*other.pStringText);
    else if (nDataType == dtString)
        pStringText = std::make_unique<std::string>(); // the string type always carries a text
}

COperand::~COperand() = default;

void COperand::CopyWithStringText(const COperand& other) {
    if (this == &other)
        return;
    // SetOperand with the other's fields, without the comment's escaping: it is escaped already.
    const bool bTypeChanges = other.nDataType != nDataType; // the sign alone makes no text
    // The comment is shared directly. Passing it through SetComment would also lose nothing but
    // time, since no tab or line end is left in it.
    pOwner = other.pOwner;
    nValue = other.nValue;
    nSourceType = other.nSourceType;
    nStorageClass = other.nStorageClass;
    nFirstWord = other.nFirstWord;
    nWordCount = other.nWordCount;
    // Must come before the text is copied below: a target that stops being a string loses its text
    // here, and gets one again only if the source really carries one.
    if (pStringText && other.nDataType != dtString)
        pStringText.reset();
    nDataType = other.nDataType;
    bSigned = other.bSigned;
    if (bTypeChanges && nDataType == dtString && !pStringText)
        pStringText = std::make_unique<std::string>();
    pComment = other.pComment;
    if (other.pStringText) {
        if (!pStringText)
            pStringText = std::make_unique<std::string>();
        *pStringText = *other.pStringText;
    } else if (pStringText) {
        // Reached only when both operands are strings, since any other type dropped the text
        // above. The string is emptied, not released, because a string operand goes on carrying a
        // text.
        pStringText->clear();
    }
}

// SetOperand(nullptr, true, srcCleared, -1, nDataType, scCleared, -1, -1, nullptr), field by field.
void COperand::Clear() {
    // The data type is the one thing that survives, unlike in a default-constructed operand, which
    // has dtNone. For that reason a string operand also keeps its text through a clear.
    pOwner = nullptr;
    nValue = -1;
    nSourceType = srcCleared;
    nStorageClass = scCleared;
    nFirstWord = -1;
    nWordCount = -1;
    bSigned = 1;
    if (pStringText && nDataType != dtString)
        pStringText.reset();
    pComment.reset();
}

void COperand::SetOperand(void* pOwnerIn, bool bSignedIn, int nSourceTypeIn, int32_t nValueIn,
                          int nDataTypeIn, int nStorageClassIn, int nFirstWordIn, int nWordCountIn,
                          const char* pszComment) {
    pOwner = pOwnerIn;
    nValue = nValueIn;
    nSourceType = nSourceTypeIn;
    nStorageClass = nStorageClassIn;
    // The word range is stored in 16 bits; -1 in both fields stands for no range.
    nFirstWord = int16_t(nFirstWordIn);
    nWordCount = int16_t(nWordCountIn);
    bSigned = bSignedIn ? 1 : 0;
    // The old text has to go here because SetDataType only ever adds one. An operand that was a
    // string and stays one keeps its previous text until SetStringText replaces it.
    if (pStringText && nDataTypeIn != dtString)
        pStringText.reset();
    SetDataType(nDataTypeIn, bSignedIn);
    SetComment(pszComment);
}

// Sets type and sign without looking at the old ones and makes sure that a string has a text. It
// does not drop a text when the type moves away from string; callers that need that reset it
// themselves.
void COperand::ForceDataType(int nDataTypeIn, bool bSignedIn) {
    nDataType = nDataTypeIn;
    bSigned = bSignedIn ? 1 : 0;
    if (nDataType == dtString && !pStringText)
        pStringText = std::make_unique<std::string>();
}

// Takes over who holds the words and which words they are, but leaves this operand's source type,
// value and data type alone, so the same range can be described in another form.
void COperand::CopyTemporaryState(const COperand& other) {
    pOwner = other.pOwner;
    nFirstWord = other.nFirstWord;
    nWordCount = other.nWordCount;
    nStorageClass = other.nStorageClass;
}

namespace {

// Operand comments repeat: a compile sets the texts of the same constants and variables by the
// hundred thousand. The texts made last stay in a small table, one per slot of their hash, and a
// text found there is shared instead of made again.
std::shared_ptr<const std::string> SharedCommentText(const char* pszText, size_t nLength, uint32_t nHash) {
    constexpr size_t kSlots = 256;
    // One table per thread, so the shared pointers in it need no lock. It keeps at most 256 texts
    // alive beyond the operands that use them.
    thread_local std::shared_ptr<const std::string> recent[kSlots];
    std::shared_ptr<const std::string>& slot = recent[nHash % kSlots];
    // The hash only picks the slot; length and bytes decide. Two texts that fall into one slot
    // push each other out, and operands holding the displaced text keep it alive through their own
    // pointers.
    if (!slot || slot->size() != nLength || std::memcmp(slot->data(), pszText, nLength) != 0)
        slot = std::make_shared<const std::string>(pszText, nLength);
    return slot;
}

} // namespace

// One pass finds the length, the hash and whether anything needs escaping, so the common text
// without control characters goes to the table without a temporary string.
void COperand::SetNonEmptyComment(const char* pszText) {
    uint32_t nHash = 2166136261u;
    size_t n = 0;
    bool bControl = false;
    for (; pszText[n]; ++n) {
        const unsigned char c = static_cast<unsigned char>(pszText[n]);
        bControl = bControl || c == '\t' || c == '\r' || c == '\n';
        nHash = (nHash ^ c) * 16777619u;
    }
    if (!bControl) {
        pComment = SharedCommentText(pszText, n, nHash);
        return;
    }
    // The escaped text bypasses the table, as the hash was taken over the raw text. A line break
    // becomes two characters, a backslash and an n, which keeps a comment on one line; a backslash
    // already in the text is not doubled.
    std::string strEscaped;
    for (const char* p = pszText; *p; ++p) {
        switch (*p) {
        case '\t':
            strEscaped += "\\t";
            break;
        case '\r':
            strEscaped += "\\r";
            break;
        case '\n':
            strEscaped += "\\n";
            break;
        default:
            strEscaped += *p;
        }
    }
    // The old comment is released only now that the new text is complete, so pszText may point
    // into this operand's own comment.
    pComment = std::make_shared<const std::string>(std::move(strEscaped));
}

// The reference points into the shared text, so it must not be kept past a change of this
// operand's comment; an operand without one answers a lasting empty string.
const std::string& COperand::GetComment() const {
    static const std::string strEmpty;
    return pComment ? *pComment : strEmpty;
}

void COperand::SetStringText(const std::string& strTextIn) {
    if (!pStringText)
        pStringText = std::make_unique<std::string>();
    *pStringText = strTextIn;
}

// ---- constants ------------------------------------------------------------------------------

// The requested data type is a lower bound: the value widens to the narrowest type that holds it.
void COperand::SetIntegerConstant(int32_t nValueIn, int nDataTypeIn, const char* pszComment) {
    int nType = nDataTypeIn;
    bool bSignedOut = true;
    // A byte request has three outcomes: 100 stays a signed byte, 200 becomes an unsigned byte,
    // and 300 moves on to short.
    if (nType == dtByte) {
        if (nValueIn >= -128 && nValueIn <= 127)
            nType = dtByte;
        else if (nValueIn >= 128 && nValueIn <= 255)
            bSignedOut = false;
        else
            nType = dtShort;
    }
    // Also catches a value that has just outgrown the byte: 40000 requested as byte becomes short
    // above and long here. Shorts have no unsigned form, so 40000 is not kept in 16 bits.
    if (nType == dtShort)
        nType = (nValueIn >= -32768 && nValueIn <= 32767) ? dtShort : dtLong;
    SetOperand(nullptr, bSignedOut, srcImmediate, nValueIn, nType, scNamed, -1, -1, pszComment);
}

// The word range is left as it was; with the storage class scNamed it no longer counts as a
// temporary's.
void COperand::SetFloatConstant(float fValue, const char* pszComment) {
    pOwner = nullptr;
    nValue = FloatBits(fValue);
    nSourceType = srcImmediate;
    if (pStringText)
        pStringText.reset();
    SetDataType(dtFloat, true);
    nStorageClass = scNamed;
    SetComment(pszComment);
}

void COperand::SetPooledString(int32_t nPoolOffset, const std::string& strTextIn) {
    nStorageClass = scNamed;
    nValue = nPoolOffset;
    nSourceType = srcConstantPool;
    // Keeps the present sign flag. Forcing the type also creates the text that SetStringText then
    // fills.
    ForceDataType(dtString, bSigned != 0);
    SetStringText(strTextIn);
    SetComment("\"" + strTextIn + "\"");
}

// Meaningful only while the data type is dtFloat; for an integer constant it would read the number
// as a bit pattern.
float COperand::GetFloatValue() const {
    return BitsToFloat(nValue);
}

// nTargetType only chooses between float and integer; the integer's width comes from nIntegerType,
// again as a lower bound. A float 300.7 with nIntegerType dtByte is cut to 300 and ends as a
// short. A target of string or dtNone leaves the operand unchanged.
void COperand::ConvertConstant(int nIntegerType, int nTargetType) {
    if (nTargetType == dtFloat) {
        // The old value is read into a local first, because SetFloatConstant overwrites nValue. A
        // float source keeps its bits; a long beyond 2^24 may be rounded, as 16777217 is to
        // 16777216.
        float fValue = 0.0f;
        if (nDataType == dtFloat)
            fValue = GetFloatValue();
        else if (nDataType >= dtByte && nDataType <= dtLong)
            fValue = float(nValue);
        SetFloatConstant(fValue, "");
    } else if (nTargetType >= dtByte && nTargetType <= dtLong) {
        int32_t nInteger = nDataType == dtFloat ? TruncateFloat(GetFloatValue()) : nValue;
        SetIntegerConstant(nInteger, nIntegerType, "");
    }
}

// ---- retyping ---------------------------------------------------------------------------------

void COperand::Retype(int nDataTypeIn, bool bSignedIn) {
    if (nDataTypeIn == dtByte) {
        switch (nSourceType) {
        case srcGlobalWord:
            // Words are numbered in twos of bytes: word 5 becomes byte 10, the first byte of that
            // word.
            nValue = Times2(nValue);
            nSourceType = bSignedIn ? srcSignedByte : srcUnsignedByte;
            break;
        case srcSignedByte:
        case srcUnsignedByte:
            nSourceType = bSignedIn ? srcSignedByte : srcUnsignedByte;
            break;
        case srcSignedByteArray:
        case srcUnsignedByteArray:
            nSourceType = bSignedIn ? srcSignedByteArray : srcUnsignedByteArray;
            break;
        // These forms reach the byte through a word that stays the same, so only the data type
        // changes, not the source type or the value.
        case srcWordArray:
        case srcWordAddressed:
        case srcIndirectOffset:
            break;
        case srcExternalAddress:
            // An external address keeps its own sign; bSignedIn is not used for it.
            ForceDataType(dtByte, bSigned != 0);
            return;
        default:
            return;
        }
        ForceDataType(dtByte, bSignedIn);
        return;
    }
    // Comes after the byte case on purpose: a byte asked for as a byte may still have to change
    // its sign and with it its source type, while for the wider types an equal data type means
    // nothing to do.
    if (nDataTypeIn == nDataType)
        return;
    bSigned = 1;
    if (nSourceType == srcSignedByte || nSourceType == srcUnsignedByte) {
        // Back from byte address to word number: bytes 10 and 11 both give word 5.
        nValue /= 2;
        nSourceType = srcGlobalWord;
    }
    switch (nSourceType) {
    case srcGlobalWord:
    case srcWordArray:
    case srcWordAddressed:
    case srcIndirectOffset:
        ForceDataType(nDataTypeIn, true);
        break;
    default:
        break;
    }
}

// Turns an access made through a temporary into the temporary word itself. Only block temporaries
// are touched, and types that lie outside variable memory are left alone.
void COperand::ToHoldingWord() {
    if (nStorageClass != scTemporary || nSourceType == srcGlobalWord)
        return;
    if (IsOutsideVariableWords(nSourceType))
        return;
    int32_t nNewValue = nValue;
    switch (nSourceType) {
    case srcSignedByte:
    case srcUnsignedByte:
        nNewValue = nValue / 2;
        break;
    case srcSignedByteArray:
    case srcWordArray:
    case srcLongArray:
    case srcUnsignedByteArray:
    case srcIndirectOffset:
    case srcIntrinsicIndexedByVariable:
        // The packed forms hold the word number in the low byte: 0x0305 gives word 5, and the 3 in
        // the high byte is dropped.
        nNewValue = nValue & 0xFF;
        break;
    default:
        break;
    }
    // Still asks the old source type, so nSourceType may be replaced only at the end. Direct byte
    // and array element forms keep their data type and sign; the remaining forms become a short.
    switch (nSourceType) {
    case srcIntrinsicIndexedByVariable:
    case srcIndirectIntrinsic:
        nDataType = dtShort; // stored directly
        break;
    case srcSignedByte:
    case srcSignedByteArray:
    case srcWordArray:
    case srcLongArray:
    case srcUnsignedByte:
    case srcUnsignedByteArray:
        break;
    default:
        SetDataType(dtShort, true);
        break;
    }
    SetComment("");
    nValue = nNewValue;
    nSourceType = srcGlobalWord;
}

void COperand::SetWordAddressed() {
    if (nSourceType == srcGlobalWord)
        nSourceType = srcWordAddressed;
}

// ---- queries ----------------------------------------------------------------------------------

int COperand::GetStorageDataType() const {
    // For these forms the word holds an index or an address, not the data itself, so the storage
    // is a short even when the operand's data type is float or long.
    switch (nSourceType) {
    case 44:
    case 46:
    case 47:
    case 48:
    case 58:
    case 59:
    case 60:
    case 62:
        return dtShort;
    default:
        return nDataType;
    }
}

// Answers from the source type and ignores the flag: g_opTrue is built with the sign flag off, yet
// is signed here.
bool COperand::IsSigned() const {
    return nSourceType != srcUnsignedByte && nSourceType != srcUnsignedByteArray;
}

bool COperand::IsIndexed() const {
    return nSourceType == 46 || nSourceType == 47 || nSourceType == 48 || nSourceType == 60;
}

bool COperand::IsWordAddressed() const {
    return nSourceType == 58 || nSourceType == 59 || nSourceType == 62;
}

// The first group depends on the value: an immediate 255 qualifies, 256 and -1 do not. The second
// group never qualifies, however small its value, and the rest qualify without a look at the
// value.
bool COperand::HasByteValueForm() const {
    switch (nSourceType) {
    case 2:
    case 4:
    case 24:
    case 43:
    case 44:
    case 45:
    case 49:
    case 50:
    case 52:
    case 58:
    case 59:
    case 61:
        return nValue >= 0 && nValue <= 255;
    case 6:
    case 7:
    case 46:
    case 47:
    case 48:
    case 60:
    case 62:
        return false;
    default:
        return true;
    }
}

// Brings word, byte and packed forms to one unit so that Overlaps can compare them: word 5 and
// byte 10 both answer 10.
int COperand::GetByteAddress() const {
    switch (nSourceType) {
    case 7:
    case 43:
    case 44:
    case 58:
        return Times2(nValue);
    case 45:
    case 52:
        return nValue;
    case 6:
    case 62:
        return (nValue & 0xFF) * 2;
    case 46: // the base of a byte element is a byte address already
    case 60:
        return (nValue >> 8) & 0xFF;
    case 47:
    // The high byte is the array's base as a word number: 0x0305 has base word 3, thus byte
    // address 6.
    case 48:
        return ((nValue >> 8) & 0xFF) * 2;
    case 49:
    case 59:
        return -17;
    default:
        return -18;
    }
}

bool COperand::IsTemporaryOfAtLeast(int nWords) const {
    // Indexed and indirect forms are refused even in a large enough temporary, because their value
    // does not name the temporary's own place directly.
    return nStorageClass == scTemporary && nWordCount >= nWords &&
           (nSourceType == srcGlobalWord || nSourceType == srcSignedByte || nSourceType == srcUnsignedByte);
}

// The extent counts words and the size bytes: a byte or short needs one word, a string ten.
bool COperand::TemporaryFitsDataType(int nDataTypeIn) const {
    // Rounds bytes up to words: 1 and 2 give 1, 4 gives 2, 20 gives 10.
    return IsTemporaryOfAtLeast((OperandDataSize(nDataTypeIn) + 1) / 2);
}

// IsSameAs calls this for two strings with value -1, where the value cannot tell them apart. A
// missing text counts as an empty one.
bool COperand::IsSameStringAs(const COperand& other) const {
    static const std::string strNone;
    if ((pStringText ? *pStringText : strNone) == (other.pStringText ? *other.pStringText : strNone))
        return true;
    // Different texts: the same only as one plain memory operand (both values are -1).
    return IsMemorySourceType(nSourceType) && IsMemorySourceType(other.nSourceType) && !IsIndexed() &&
           !other.IsIndexed() && nSourceType == other.nSourceType;
}

bool COperand::Overlaps(const COperand& other) const {
    switch (nSourceType) {
    case 6:
    case 7:
    case 43:
    case 44:
    case 45:
    case 52:
    case 58:
    case 59:
        return GetByteAddress() == other.GetByteAddress();
    case 46:
    case 47:
    case 48:
    case 60: {
        const int nAddress = other.GetByteAddress();
        // An indexed operand depends on two places, the index word in the low byte and the base in
        // the high byte. For a word array with value 0x0305 these are byte addresses 10 and 6, and
        // a match with either is an overlap.
        return nAddress == (nValue & 0xFF) * 2 || nAddress == GetByteAddress();
    }
    case 62:
        return (GetByteAddress() & 0xFF) == other.GetByteAddress();
    case 49:
    case 50:
    case 51:
    case 61:
        return false;
    // Immediates and other forms without an address to compare overlap only when they are the same
    // operand.
    default:
        return IsSameAs(other);
    }
}

// ---- texts ------------------------------------------------------------------------------------

std::string COperand::GetStringValue() const {
    // The type is tested as well because ForceDataType can leave a text behind on an operand that
    // is no longer a string.
    if (nDataType == dtString && pStringText)
        return *pStringText;
    return "Bad String";
}

std::string COperand::GetValueText() const {
    // Large enough for the longest float: the biggest magnitude prints 39 digits, a sign, a point
    // and six decimals, 47 characters in all.
    char buffer[64];
    if (nDataType == dtFloat)
        std::snprintf(buffer, sizeof buffer, "%f", double(GetFloatValue()));
    else
        std::snprintf(buffer, sizeof buffer, "%d", int(nValue));
    return buffer;
}

// ---- predefined operands ----------------------------------------------------------------------

const COperand g_opZeroShort(srcImmediate, 0, dtShort, nullptr, true);
// The value is a bit pattern, and zero is the same pattern for 0.0f, so the plain constructor is
// enough. A float other than zero would need SetFloatConstant. Static objects in other source
// files may be built before these, so their initialisers must not rely on them.
const COperand g_opZeroFloat(srcImmediate, 0, dtFloat, nullptr, true);
const COperand g_opZeroLong(srcImmediate, 0, dtLong, nullptr, true);
const COperand g_opZeroByte(srcImmediate, 0, dtByte, nullptr, true);
const COperand g_opOneShort(srcImmediate, 1, dtShort, nullptr, true);
const COperand g_opMinusOneShort(srcImmediate, -1, dtShort, nullptr, true);
const COperand g_opTrue(srcImmediate, 1, dtShort, "true", false);
const COperand g_opFalse(srcImmediate, 0, dtShort, "false", false);
// The return value has one fixed place, so the three operands share source type and value and
// differ only in data type.
const COperand g_opReturnShort(srcFunctionReturn, 0, dtShort, "fcnReturn", true);
const COperand g_opReturnLong(srcFunctionReturn, 0, dtLong, "fcnReturn", true);
const COperand g_opReturnFloat(srcFunctionReturn, 0, dtFloat, "fcnReturn", true);

// ---- operand names ----------------------------------------------------------------------------

IOperandNames* SetOperandNames(IOperandNames* pNames) {
    return ReplaceSlot(g_pOperandNames, pNames, g_pDefaultNames);
}

// Null is replaced by g_noNames, so the default is never null. The object is not copied or owned
// here and must outlive its registration.
void SetDefaultOperandNames(IOperandNames* pNames) {
    IOperandNames* pDefault = pNames ? pNames : &g_noNames;
    // Has to be asked before g_pDefaultNames changes. Names in use that are the old default follow
    // to the new one; names registered through SetOperandNames stay in force.
    if (g_pOperandNames == g_pDefaultNames)
        g_pOperandNames = pDefault;
    g_pDefaultNames = pDefault;
}

std::string OperandNameText(int nDataType, int nSourceType, int32_t nValue) {
    return g_pOperandNames->FormatOperandName(nDataType, nSourceType, nValue);
}

std::string SourceTypeEnumNameText(int nSourceType) {
    return g_pOperandNames->FormatSourceTypeEnumName(nSourceType);
}
