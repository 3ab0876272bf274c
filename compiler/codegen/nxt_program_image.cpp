// The NXT program image builder. It writes the body first (offset table, pool, code) into a
// buffer grown in steps of 2000 bytes, then moves the body up by 200 bytes and puts the header
// in front, so the offsets stay counted from the first body byte.
#include "compiler/codegen/nxt_program_image.h"

#include "compiler/codegen/codegen_state.h"
#include "compiler/codegen/segment_code.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/program_node.h"
#include "compiler/ir/compile_options.h"
#include "compiler/ir/constant_pool.h"
#include "compiler/ir/instruction.h"
#include "core/format.h"
#include "core/paths.h"
#include "core/platform_model.h"
#include "platform/files.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The name takes 9 bytes and the language fills the other 7 with zeros. Build copies the whole
// array, so the signature covers header bytes 0 to 15 exactly.
constexpr char kSignature[16] = "VeltraNXT";
// Shared by all builders, so a limit stays in force for later ones until it is set back to 0.
int32_t s_nCapacityLimit = 0;

} // namespace

void CNxtImageBuilder::SetCapacityLimitForTests(int32_t nLimit) {
    s_nCapacityLimit = nLimit;
}

CNxtImageBuilder::CNxtImageBuilder() {
    // Write16 adds these offsets to a field's position: with the high byte first, the low byte
    // goes one place further on.
    const bool bHighByteFirst = GetPlatformDescriptor().bBigEndian != 0;
    nLowByteOffset = bHighByteFirst ? 1 : 0;
    nHighByteOffset = bHighByteFirst ? 0 : 1;
}

CNxtImageBuilder::~CNxtImageBuilder() = default;

// Keeps the text of the first failure only and empties the image. The false result lets a caller
// fail and leave in one statement, and until the next Build both Reserve and Grow refuse as well.
bool CNxtImageBuilder::Fail(const std::string& strText) {
    if (!bFailed)
        strError = strText;
    bFailed = true;
    buffer.clear();
    buffer.shrink_to_fit();
    nLength = 0;
    return false;
}

void CNxtImageBuilder::PutByte(int32_t nPosition, uint8_t b) {
    if (nPosition >= 0 && nPosition < int32_t(buffer.size()))
        buffer[size_t(nPosition)] = b;
}

// The range is checked before either byte is written. The version 798 is 0x031E, so its field
// reads 1E 03 with the low byte first and 03 1E with the high byte first.
bool CNxtImageBuilder::Write16(int32_t nValue, int32_t nPosition) {
    if (nValue < 0 || nValue > 0xFFFF)
        return Fail(FormatText(
            "Program is too large for the NXT program file (%d does not fit a 16-bit field)", nValue));
    PutByte(nPosition + nLowByteOffset, uint8_t(nValue & 0xFF));
    PutByte(nPosition + nHighByteOffset, uint8_t(nValue >> 8));
    return true;
}

bool CNxtImageBuilder::Reserve(int32_t nCapacity) {
    if (bFailed)
        return false;
    if (nCapacity < int32_t(buffer.size()))
        return true;
    if (s_nCapacityLimit > 0 && nCapacity > s_nCapacityLimit)
        return Fail(FormatText("Not enough memory to build the NXT program file (%d bytes)", nCapacity));
    try {
        buffer.resize(size_t(nCapacity), 0); // new bytes are zero, old ones keep their place
    } catch (const std::bad_alloc&) {
        return Fail(FormatText("Not enough memory to build the NXT program file (%d bytes)", nCapacity));
    }
    return true;
}

// Makes room for n more bytes but leaves nLength alone. Growth counts from the capacity, not from
// the used length: with 2000 bytes, 1500 of them used and 600 asked for, 2600 is rounded up to
// 4000.
bool CNxtImageBuilder::Grow(int32_t n) {
    if (bFailed)
        return false;
    const int32_t nCapacity = int32_t(buffer.size());
    if (nLength + n < nCapacity)
        return true;
    const int32_t nWanted = nCapacity + n;
    return Reserve((nWanted + kGrowthStep - 1) / kGrowthStep * kGrowthStep);
}

// The length advances even when PutByte drops the byte, so the room has to be had through Grow
// beforehand.
void CNxtImageBuilder::Append(uint8_t b) {
    PutByte(nLength, b);
    ++nLength;
}

// The slot gets the present length before any code is added, so it points at the segment's first
// byte. A missing or empty segment still fills its slot, with the same offset as the entry after
// it.
bool CNxtImageBuilder::AppendSegment(CCodeSegment* pSegment, int32_t nTablePosition) {
    if (!Write16(nLength, nTablePosition))
        return false;
    if (!pSegment)
        return true;
    const std::vector<uint8_t> bytes = GetSegmentCodeBytes(*pSegment);
    if (bytes.empty())
        return true;
    if (!Grow(int32_t(bytes.size())))
        return false;
    for (uint8_t b : bytes)
        Append(b);
    return true;
}

// With 10 task slots and 3 subroutines n is 13, and the body holds its length at 0, n + 1 at 2,
// the offsets at 4 to 29, the end offset at 30, the version at 32, the two pool fields at 34 and
// 36, and the pool at 40.
bool CNxtImageBuilder::Build() {
    bFailed = false;
    strError.clear();
    buffer.clear();
    nLength = 0;

    nTaskCount = GetPlatformDescriptor().nMaxTasks;
    // The table keeps one subroutine entry even when no slot is used. The search runs down from
    // the top, so empty slots below the highest used one get entries too.
    nSubroutineCount = 1;
    for (int i = kSubroutineTableSize - 1; i >= 0; --i)
        if (GetSubroutineSegment(i)) {
            nSubroutineCount = i + 1;
            break;
        }
    const int32_t n = nTaskCount + nSubroutineCount;

    if (!Reserve(kGrowthStep))
        return false;
    if (!Write16(kImageVersion, 6 + 2 * n))
        return false;
    nLength = 8 + 2 * n;

    const int32_t nPoolSize = GetConstantPoolSize();
    // The end of the two pool fields, rounded up to a multiple of 4: for n = 13, (12 + 26 + 3) / 4
    // * 4 = 40.
    const int32_t nPoolStart = (12 + 2 * n + 3) / 4 * 4;
    // The sum reaches from nLength to the pool's end, so it covers the two fields and the padding
    // as well.
    if (!Grow(nPoolSize - nLength + nPoolStart))
        return false;
    // The pool's start is stored less 4 and halved, so 40 is written as 18.
    if (!Write16(nPoolSize, nLength) || !Write16((nPoolStart - 4) / 2, nLength + 2))
        return false;
    nLength += 4;
    while (nLength < nPoolStart)
        Append(0);
    for (int32_t i = 0; i < nPoolSize; ++i)
        Append(GetPoolByte(i));

    for (int i = 0; i < nTaskCount; ++i)
        if (!AppendSegment(GetTaskSegment(i), 4 + 2 * i))
            return false;
    for (int j = 0; j < nSubroutineCount; ++j)
        if (!AppendSegment(GetSubroutineSegment(j), 4 + 2 * (nTaskCount + j)))
            return false;

    // These fields wait for the last segment because they hold the final body length. The closing
    // offset makes n + 1 entries, so a segment ends where the next entry points.
    if (!Write16(nLength, 4 + 2 * n) || !Write16(nLength, 0) || !Write16(n + 1, 2))
        return false;

    if (!Grow(kHeaderSize))
        return false;
    // The two ranges can overlap, which memmove allows. The move comes after the last Write16,
    // whose positions count from the body's first byte, and the old bytes left in front are then
    // cleared.
    std::memmove(buffer.data() + kHeaderSize, buffer.data(), size_t(nLength));
    std::memset(buffer.data(), 0, kHeaderSize);
    std::memcpy(buffer.data(), kSignature, sizeof kSignature);
    nLength += kHeaderSize;
    return true;
}

void CNxtImageBuilder::FinishHeader() {
    // After a failed Build the buffer is empty and there is no header to finish.
    if (int32_t(buffer.size()) < kHeaderSize)
        return;
    std::memset(buffer.data() + 16, 0, kHeaderSize - 16);
    buffer[76] = uint8_t(kImageVersion & 0xFF); // always low byte first
    buffer[77] = uint8_t(kImageVersion >> 8);
}

// The first pass adds up the sizes and the second copies into a vector of that total, so an
// instruction must report the same size both times. Sizes of zero or less add nothing.
std::vector<uint8_t> GetSegmentCodeBytes(const CCodeSegment& segment) {
    const CInstructionList& list = segment.code.instructions;
    size_t nTotal = 0;
    for (const CInstruction* p = list.GetFirst(); p; p = p->GetNext())
        nTotal += size_t(std::max(p->GetSize(), 0));
    std::vector<uint8_t> bytes(nTotal);
    size_t nAt = 0;
    for (const CInstruction* p = list.GetFirst(); p; p = p->GetNext()) {
        const int nSize = p->GetSize();
        if (nSize <= 0)
            continue;
        p->CopyBytes(bytes.data() + nAt, nSize);
        nAt += size_t(nSize);
    }
    return bytes;
}

bool MakeNxtProgramImage(std::vector<uint8_t>& image, std::string& strError) {
    image.clear();
    strError.clear();
    if (!TheCompilation().pProgramNode) {
        strError = "No compiled program";
        return false;
    }
    // Build reads the task and subroutine tables, so they have to be filled from this program
    // first.
    RegisterCodeSegments(*TheCompilation().pProgramNode);
    CNxtImageBuilder builder;
    if (!builder.Build()) {
        strError = builder.GetErrorText();
        return false;
    }
    builder.FinishHeader();
    // Only GetLength bytes are taken, as the buffer's spare capacity runs on past the image.
    image.assign(builder.GetBuffer(), builder.GetBuffer() + builder.GetLength());
    return true;
}

namespace {

// The recursion comes before the symbol checks, so segments nested in one that is itself skipped
// are still collected. Statements that are not code segments are passed over with whatever they
// contain.
void CollectRcxSegments(CStatement* pFirst, std::vector<RcxSegmentImage>& images) {
    for (CStatement* p = pFirst; p; p = p->pNextStatement) {
        auto* pSegment = dynamic_cast<CCodeSegment*>(p);
        if (!pSegment)
            continue;
        CollectRcxSegments(pSegment->pFirstChild, images); // nested segments go first
        const CProcedureSymbol* pSymbol = pSegment->pProcedureSymbol;
        if (!pSymbol)
            continue;
        const bool bTask = pSymbol->IsTask();
        if (!bTask && pSymbol->nProcedureKind != procSubroutine)
            continue;
        RcxSegmentImage image{pSegment->GetSegmentName(), bTask, pSymbol->nProcedureIndex,
                              GetSegmentCodeBytes(*pSegment)};
        if (!image.bytes.empty())
            images.push_back(std::move(image));
    }
}

} // namespace

std::vector<RcxSegmentImage> CollectRcxSegmentImages() {
    std::vector<RcxSegmentImage> images;
    if (TheCompilation().pProgramNode)
        CollectRcxSegments(TheCompilation().pProgramNode->pFirstChild, images);
    return images;
}

// Only the part after the last slash of either kind gets the new extension: "src/demo.c" splits
// into "src/" and "demo.c". An empty result means that no robot file name could be made.
std::string GetExecutableFilePathOnPC(const std::string& strSourcePath) {
    const size_t nSlash = strSourcePath.find_last_of("/\\");
    const std::string strFolder =
        nSlash == std::string::npos ? std::string() : strSourcePath.substr(0, nSlash + 1);
    std::string strName = nSlash == std::string::npos ? strSourcePath : strSourcePath.substr(nSlash + 1);
    if (!AddRobotFileExtension(strName, "rxe"))
        return std::string();
    return strFolder + strName;
}

bool WriteExecutableFileOnPC(const std::string& strSourcePath, std::string& strError) {
    strError.clear();
    if (!CompileOptions().CreateExecutableFileOnPC || !IsNxtFamilyPlatform())
        return true;
    const std::string strPath = GetExecutableFilePathOnPC(strSourcePath);
    if (strPath.empty()) {
        strError = "No file name for the executable file";
        return false;
    }
    std::vector<uint8_t> image;
    if (!MakeNxtProgramImage(image, strError))
        return false;
    std::string strWhy;
    // The string is built from a byte range, so zero bytes in the image do not cut it short.
    if (!platform::WriteFileAtomically(strPath, std::string(image.begin(), image.end()), &strWhy)) {
        strError = FormatText("Cannot write the executable file '%s': %s", strPath.c_str(), strWhy.c_str());
        return false;
    }
    return true;
}
