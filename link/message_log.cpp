// Message and reply describers. Two-byte values are little-endian, bytes counted from the opcode
// at 0; a byte beyond the message's length reads as 0, so a short message still gets its line.
#include "link/message_log.h"

#include "core/format.h"
#include "core/opcodes.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "link/link_format.h"
#include "link/link_names.h"

#include <string_view>
#include <vector>

namespace {
// The break is followed by twelve spaces, so continued lines stand indented under the log line
// they belong to.
const char* const kContinuation = "\n            ";

// A read-only view of a message that gives 0 beyond its end, which spares the describers a length
// check per field. It doesn't own the bytes: the caller's buffer must outlive it.
class CBytes {
  public:
    // A null pointer forces the length to 0 whatever n says, so At never follows it. A negative n
    // works the same way, since no index is below it.
    CBytes(const uint8_t* p, int n) : m_p(p), m_n(p ? n : 0) {}
    int At(int i) const { return i >= 0 && i < m_n ? m_p[i] : 0; }
    // Bytes 34 12 give 0x1234; when the message ends after the 34, the result is 0x0034.
    int Word(int i) const { return At(i) | (At(i + 1) << 8); }
    // Word returns 0 to 65535, so the narrowing to 16 bits is what brings the sign back: FF FF
    // becomes -1.
    int SignedWord(int i) const { return int16_t(uint16_t(Word(i))); }
    // The upper word is made unsigned before the shift, as 0x8000 or more shifted by 16 would not
    // fit a signed int.
    uint32_t Long(int i) const { return uint32_t(Word(i)) | (uint32_t(Word(i + 2)) << 16); }

  private:
    const uint8_t* m_p;
    int m_n;
};

// The bytes after the text's head: a long message shows byte 0 alone on the first line, lines
// of 32 bytes after it, and at most bytes 0 to 200.
void AppendByteList(std::string& strText, const uint8_t* pBytes, int nLength, const std::string& strFirst) {
    // An empty message adds nothing at all, not even strFirst.
    if (nLength <= 0)
        return;
    strText += strFirst;
    // Up to 16 bytes stay on the line of the head. From 17 on, the bytes after the first start on
    // a line of their own.
    if (nLength > 16)
        strText += std::string(" ...") + kContinuation;
    for (int i = 1; i < nLength && i <= 200; ++i) {
        // Byte 0 is already in strFirst, so the lines hold bytes 1 to 32, 33 to 64 and so on. The
        // test i > 1 prevents a second break before byte 1, where 1 % 32 is also 1.
        if (i > 1 && i % 32 == 1)
            strText += kContinuation;
        strText += LinkFormat("%02X ", pBytes[i]);
    }
    // Byte 200 is the last one shown, so a length of 201 is complete and 202 is the first that
    // needs the dots.
    if (nLength > 201)
        strText += "...";
}

// Describe indexes this with the low four bits of a message byte, so all 16 places must stay
// filled, the unused numbers included.
const char* const kDebugModes[16] = {
    "debugNormal",
    "debugSuspend",
    "debugException",
    "debugAllStopped",
    "debugStartMainTaskAndSuspend",
    "debugStepIntoSeveralInstructions",
    "debugStepOverSeveralInstructions",
    "debugStepOut",
    "debugBreakpoint",
    "debugStepPastBreakpoint",
    "debugContinuePastBreakpoint",
    "debugBad",
    "debugBad",
    "debugBad",
    "debugBad",
    "debugBad",
};

// One mask bit and its word. The word carries its own comma and space, so the joined text ends
// with them too.
struct ClearWord {
    int nBit;
    const char* pszWord;
};
// The words come out in table order, not bit order: Motors (0x40) stands before Variables (0x04).
// Bit 0x80 has no word here and is passed over.
const ClearWord kClearMessageWords[] = {
    {0x01, "Timers, "}, {0x40, "Motors, "}, {0x04, "Variables, "}, {0x08, "Stack, "},
    {0x10, "Events, "}, {0x20, "BkPts, "},  {0x100, "ResetPgm, "},
};
// Bit 0x80 is listed twice on purpose of the output: one set bit gives both "Relays, " and, at the
// end, "Datalog, ".
const ClearWord kClearingWords[] = {{0x01, "Timers, "}, {0x04, "Variables, "}, {0x08, "Stack, "},
                                    {0x10, "Events, "}, {0x20, "BkPts, "},     {0x100, "ResetPgm, "},
                                    {0x80, "Relays, "}, {0x40, "Motors, "},    {0x80, "Datalog, "}};

// Walks the table rather than the bits, so two entries with the same bit both add their word and a
// bit without an entry adds none. With kClearMessageWords, 0x41 gives "Timers, Motors, "; 0 gives
// an empty string.
template <size_t N> std::string WordsOfSetBits(int nFlags, const ClearWord (&words)[N]) {
    std::string strWords;
    for (const ClearWord& word : words)
        if (nFlags & word.nBit)
            strWords += word.pszWord;
    return strWords;
}

// The position is the function number. The null entries hold the places of numbers without a name;
// removing one would shift each name after it.
constexpr const char* kSystemFunctions[69] = {
    "sysFuncHogProcessor",
    "sysFuncFreeProcessor",
    "sysFuncSwitchContext",
    "sysFuncSetSuspendResumeTask",
    "sysFuncGetTaskState",
    "sysFuncMemCpy",
    "sysFuncMemSet",
    "sysFuncStrCpy",
    "sysFuncStrNCpy",
    "sysFuncStrCat",
    "sysFuncStrNCat",
    "sysFuncStrCmp",
    "sysFuncStrNCmp",
    "sysFuncStrLen",
    "sysFuncIOMapRead",
    "sysFuncIOMapWrite",
    "sysFuncGetStandardIconInfo",
    "sysFuncDisplayStandardIcon",
    "sysFuncCameraFunctions",
    "sysFuncSetCameraConfig",
    "sysFuncGetCameraConfig",
    "sysFuncGetTrackingParms",
    nullptr,
    "sysFuncAddDatalogEnhanced",
    "sysFuncDefineSensorPortHubs",
    "sysFuncBulkSysParms",
    "sysFuncPlaySound",
    "sysFuncDrawNXTMenu",
    "sysFuncValidIcon",
    "sysFuncGetDate",
    "sysFuncStrTrim",
    "sysFuncStrNTrim",
    "sysFuncGetRawADValue",
    "sysFuncI2CGetSensorInfo",
    "sysFuncI2CClearSensorInfo",
    "sysFuncI2CSensorReply",
    "sysFuncI2CSensorConfig",
    "sysFuncI2CGetDriverState",
    nullptr,
    nullptr,
    nullptr,
    "sysFuncLCDPutCenteredConstString",
    "sysFuncValidFileIndex",
    "sysFuncEraseFlashSector",
    "sysFuncGetFileType",
    "sysFuncGetFileName",
    "sysFuncPlaySoundFileVariableName",
    "sysFuncPlaySoundFileEmbeddedFileName",
    "sysFuncSerialSetPortMode",
    "sysFuncSerialSetBaudRate",
    "sysFuncSerialGetChar",
    "sysFuncSerialSendChar",
    "sysFuncSerialGetXmitComplete",
    "sysFuncStrIndex",
    "sysFuncStrSubstring",
    "sysFuncStrDelete",
    "sysFuncGetTaskPriority",
    "sysFuncSetTaskPriority",
    "sysFuncStartTaskWithPriority",
    "sysFuncGetJoysticks",
    "sysFuncLCDPosition",
    nullptr,
    "sysFuncLCDPutNextChar",
    nullptr,
    "sysFuncLCDPutNextShort",
    nullptr,
    "sysFuncLCDPutNextConstString",
    "sysFuncLCDClearLCDLine",
    "sysFuncLCDDisplayProgramName",
};
// Stops the build when an entry before this one is added or dropped and the names no longer match
// the enum. Entries after it are not covered. The string_view makes it compare the text, not the
// pointers.
static_assert(std::string_view(kSystemFunctions[sysFuncBulkSysParms]) == "sysFuncBulkSysParms");

// Builds the part of the line that depends on the opcode. nKind must already have bit 0x08
// cleared, or the cases don't match; an opcode without a case gets just its name.
std::string Describe(int nKind, const std::string& strName, const CBytes& msg) {
    const char* pszName = strName.c_str();
    switch (nKind) {
    case opcGet4ByteValue:
        return LinkFormat("**<%s>** Read '%s'", pszName, LinkOperandName(1, msg.At(1), msg.Word(2)).c_str());
    case opcGetValue:
        return LinkFormat("**<%s>** Read '%s'", pszName, LinkOperandName(1, msg.At(1), msg.At(2)).c_str());
    case opcSetSourceValue:
    case opcSetSourceValueLong: {
        // The long form has a two-byte target index, which moves what follows by one: source at
        // byte 4 and value at 5 instead of 3 and 4. The long value is also read as signed, so FF
        // FF is -1 there and 65535 in the short form.
        bool bLong = nKind == opcSetSourceValueLong;
        std::string strTarget = LinkOperandName(1, msg.At(1), bLong ? msg.Word(2) : msg.At(2));
        int nValue = bLong ? msg.SignedWord(5) : msg.Word(4);
        std::string strSource = LinkOperandName(1, msg.At(bLong ? 4 : 3), nValue);
        // When the source's text is just the decimal number, it is not printed twice: 10 gives
        // "10(0xA)", while a named source gives its name followed by "(10 0xA)".
        if (strSource == LinkFormat("%d", nValue))
            return LinkFormat("**<%s>** <%s> = %s(0x%X)", pszName, strTarget.c_str(), strSource.c_str(),
                              nValue);
        return LinkFormat("**<%s>** <%s> = %s(%d 0x%X)", pszName, strTarget.c_str(), strSource.c_str(),
                          nValue, nValue);
    }
    case opcStartTaskDL:
    case opcStartProcDL:
        return LinkFormat("**<%s>**; Number %d; Size %d", pszName, msg.Word(2), msg.Word(4));
    case opcTransferData:
        return LinkFormat("**<%s>**; index %d(0x%02X); size %d(0x%02X)", pszName, msg.Word(1), msg.Word(1),
                          msg.Word(3), msg.Word(3));
    case opcUploadMemoryContents:
        return LinkFormat("**<%s>**; Address 0x%04X for %d(0x%02X) bytes", pszName, msg.Word(1), msg.At(3),
                          msg.At(3));
    case opcSystemFunction: {
        // The name can be null, which must not reach a %s. Number 22 has none and is shown as "22
        // [0x16]".
        const char* pszFunction = SystemFunctionName(msg.At(1));
        std::string strFunction = pszFunction ? LinkFormat("%s [0x%02X]", pszFunction, msg.At(1))
                                              : LinkFormat("%02d [0x%02X]", msg.At(1), msg.At(1));
        return LinkFormat("**<%s>**; Function: <%s>", pszName, strFunction.c_str());
    }
    case opcStartFWDL:
        return LinkFormat("**<%s>**; StartAddress %d(0x%04X); Checksum %d(0x%04X)", pszName, msg.Word(1),
                          msg.Word(1), msg.Word(3), msg.Word(3));
    case opcSetMessageWordMailbox: {
        // The two bytes are combined by OR, not read as a word: 5 and 0 give 5, and so do 0 and 5.
        int m = msg.At(1) | msg.At(2);
        return LinkFormat("**<%s>**; (Message %3d(0x%02X))", pszName, m, m);
    }
    case opcDrawOnGraphicsLCDDisplay:
        // With an empty description the line still gets its header, length, settings and bytes
        // from DescribeMessageForLog.
        return std::string();
    case opcUploadDatalog:
        return LinkFormat("**<%s>**; index %d for %d entries", pszName, msg.Word(1), msg.Word(3));
    case opcSetMessageWordParm: {
        int m = msg.At(1) | msg.At(2);
        return LinkFormat("**<%s>**; (Message %3d(0x%02X), Parm: %d(0x%02X))", pszName, m, m,
                          msg.SignedWord(3), msg.Word(3));
    }
    case opcClearAllItems:
        return LinkFormat("**<%s>**; Clear %s(0x%04X)", pszName, ClearItemsMessageWords(msg.Word(1)).c_str(),
                          msg.Word(1));
    case opcUploadGlobals:
        // The global's number is sent high byte first, unlike the words elsewhere in this
        // function: bytes 01 02 mean 258.
        return LinkFormat("**<%s>**; Global %d for %d entries", pszName, msg.At(1) * 256 + msg.At(2),
                          msg.At(3));
    case opcDebugSuspendResume:
        // The mask keeps the index inside the 16 names; a byte of 0x12 shows the name of mode 2.
        return LinkFormat("**<%s>** mode: <%s - %d>", pszName, kDebugModes[msg.At(1) & 0x0F], msg.At(2));
    case opcUploadMemoryContentsBig:
        // The address takes four bytes here, so the count is at byte 5, not at 3 as in
        // opcUploadMemoryContents.
        return LinkFormat("**<%s>**; Address 0x%08X for %d(0x%02X) bytes", pszName, msg.Long(1), msg.At(5),
                          msg.At(5));
    case opcSetMessage2WordParm: {
        int m = msg.At(1) | msg.At(2);
        return LinkFormat("**<%s>**; (Message %3d(0x%02X), Parms: %d, %d)", pszName, m, m, msg.SignedWord(3),
                          msg.SignedWord(5));
    }
    default:
        return LinkFormat("**<%s>** ", pszName);
    }
}
} // namespace

std::string ClearItemsMessageWords(int nFlags) {
    return WordsOfSetBits(nFlags, kClearMessageWords);
}

std::string ClearingItemsWords(int nFlags) {
    return WordsOfSetBits(nFlags, kClearingWords);
}

const char* SystemFunctionName(int n) {
    // The bound must follow the size of kSystemFunctions. Null comes back for numbers out of range
    // and for the gaps in the table alike, so callers have to test for it.
    return n >= 0 && n < 69 ? kSystemFunctions[n] : nullptr;
}

void DescribeMessageForLog(uint8_t nOpcode, int nLength, const uint8_t* pMsg, std::string& strText,
                           const std::string& strHeader, const std::string& strSettings) {
    CBytes msg(pMsg, nLength);
    // Requests come with bit 0x08 set or clear; clearing it lets both forms meet the same opcode
    // constants.
    int nKind = nOpcode & 0xF7;
    std::string strName = GetMessageName(nKind);
    if (nKind == opcWriteProgramMemoryContents) {
        // Memory writes show their data as a dump, 32 bytes a line, instead of the byte list.
        int n = msg.At(5);
        std::string strDump;
        // The head is copied through msg.At, so a message shorter than six bytes shows zeros
        // instead of being read past its end.
        uint8_t abyHead[6];
        for (int i = 0; i < 6; ++i)
            abyHead[i] = uint8_t(msg.At(i));
        FormatHexDump(abyHead, 6, strDump);
        strText = LinkFormat("**<%s>**; Address 0x%08X for %d(0x%02X) bytes. %s", strName.c_str(),
                             msg.Long(1), n, n, strDump.c_str());
        // The count in byte 5 is held to the bytes really present: a length of 20 with a count of
        // 32 dumps 14. For a null pMsg the count reads as 0, so the loop below never uses the
        // pointer.
        int nData = std::min(n, std::max(nLength - 6, 0));
        for (int i = 0; i < nData; i += 32) {
            std::string strLine;
            // The last line takes what is left: 40 bytes make lines of 32 and 8.
            FormatHexDump(pMsg + 6 + i, std::min(32, nData - i), strLine);
            strText += kContinuation + strLine;
        }
        return;
    }
    strText = LinkFormat("%s%s; length %d; %s: ", strHeader.c_str(), Describe(nKind, strName, msg).c_str(),
                         nLength, strSettings.c_str());
    // From here pMsg is read directly, not through msg, hence the test. If the opcode passed in
    // differs from the first byte, both are shown, as in "1A(12) ".
    if (nLength > 0 && pMsg)
        AppendByteList(strText, pMsg, nLength,
                       nOpcode != pMsg[0] ? LinkFormat("%02X(%02X) ", nOpcode, pMsg[0])
                                          : LinkFormat("%02X ", pMsg[0]));
}

// The request is needed beside the reply, because a value reply carries only bytes: which operand
// was read, and so how to display it, stands in the request.
void DescribeReplyForLog(const uint8_t* pMsg, int nLength, int nReplyLength, const uint8_t* pReply,
                         std::string& strText, const std::string& strHeader, const std::string& strSettings) {
    CBytes msg(pMsg, nLength);
    CBytes reply(pReply, nReplyLength);
    std::string strName = GetReplyNameOfReplyByte(reply.At(0));
    std::string strDescription = LinkFormat("**<%s>**", strName.c_str());
    int r = msg.At(0) & 0xF7;
    // Only a reply of exactly opcode plus two bytes is read as a value; with another length the
    // line keeps the bare name.
    if (r == opcGetValue && nReplyLength == 3) {
        int nValue = reply.Word(1);
        std::string strValue = LinkValueByDisplayType(msg.At(1), msg.At(2), nValue);
        // Zero is shown without its hex form, which would add nothing.
        strDescription =
            nValue ? LinkFormat("**<%s>** (Value: %s/0x%04X)", strName.c_str(), strValue.c_str(), nValue)
                   : LinkFormat("**<%s>** (Value: %s)", strName.c_str(), strValue.c_str());
    } else if (r == opcGet4ByteValue && nReplyLength == 5) {
        // Kept unsigned for the hex text and passed as signed for display: FF FF FF FF is shown as
        // 0xFFFFFFFF but formatted from -1.
        uint32_t nValue = reply.Long(1);
        std::string strValue = LinkValueByDisplayType(msg.At(1), msg.Word(2), int32_t(nValue));
        strDescription =
            nValue ? LinkFormat("**<%s>** (Value: %s/0x%X)", strName.c_str(), strValue.c_str(), nValue)
                   : LinkFormat("**<%s>** (Value: %s)", strName.c_str(), strValue.c_str());
    }
    // The bytes are copied because the mask is taken off below, and the caller's reply must stay
    // as received.
    std::vector<uint8_t> shown(pReply ? pReply : reinterpret_cast<const uint8_t*>(""),
                               pReply ? pReply + std::max(nReplyLength, 0)
                                      : reinterpret_cast<const uint8_t*>(""));
    bool bMasked = r == opcDebugGetStatus || r == opcUploadEventMap || r == opcUploadEvent ||
                   r == opcUploadTimers || r == opcUploadGlobals || r == opcUploadDevices;
    // Only the odd positions are masked, so the opcode at 0 and the other even positions stay as
    // they are. A second XOR with the same mask gives back the plain byte.
    if (bMasked && GetPlatformDescriptor().bReplyMasking)
        for (size_t i = 1; i < shown.size(); i += 2)
            shown[i] ^= kReplyMask;
    // Without settings their field is dropped together with its separator, so the line has no
    // empty field.
    strText = strSettings.empty()
                  ? LinkFormat("%s%s; length %d: ", strHeader.c_str(), strDescription.c_str(), nReplyLength)
                  : LinkFormat("%s%s; length %d; %s: ", strHeader.c_str(), strDescription.c_str(),
                               nReplyLength, strSettings.c_str());
    if (!shown.empty())
        AppendByteList(strText, shown.data(), int(shown.size()), LinkFormat("%02X ", shown[0]));
}

// Reply bytes (opcode and data) by request opcode; every opcode not listed has a one-byte reply.
// StartProcDL and uploadTimers depend on the platform and are answered below; 0xC2 has no name
// of its own.
struct ReplyLengthRow {
    // Must have bit 0x08 clear, since the lookup clears that bit first and a row with it set would
    // never match.
    uint8_t nOpcode;
    uint8_t nLength;
};
constexpr ReplyLengthRow kReplyLengths[] = {
    {opcDebugGetStatus, 2},
    {opcStartTaskDL, 2},
    {opcTransferData, 2},
    {opcUploadEventMap, 2},
    {opcSetDatalogNext, 2},
    {opcUploadMemoryContents, 2},
    {opcStartFWDL, 2},
    {opcSetDatalogNextEnhanced, 2},
    {opcUploadDatalog, 2},
    {opcSendMessage, 2},
    {opcSendMessageShort, 2},
    {0xC2, 2},
    {opcUploadGlobals, 2},
    {opcDebugSuspendResume, 2},
    {opcDebugSetBreak, 2},
    {opcUploadMemoryContentsBig, 2},
    {opcDebugSetProgramCounter, 2},
    {opcSetMessage, 2},
    {opcGetValue, 3},
    {opcSetMessageWordMailbox, 3},
    {opcSendRCXMessageWithParm, 3},
    {opcGet4ByteValue, 5},
    {opcSetMessageWordParm, 5},
    {opcSetMessage2WordParm, 7},
    {opcGetVersion, 9},
    {opcUploadEvent, 19},
    {opcUploadDevices, 19},
    {opcUnlockFW, 26},
    {opcGetMemoryMap, 189},
};

int ReplyLengthForOpcode(uint8_t nOpcode) {
    uint8_t nRequest = nOpcode & 0xF7;
    // Answered before the table is searched; without this the opcode would fall through to the
    // one-byte default on an RCX too.
    if (nRequest == opcStartProcDL)
        return GetPlatformType() == PLATFORM_RCX ? 2 : 1;
    // Four bytes per task on top of 21 fixed ones: a platform with 10 tasks answers with 61 bytes.
    if (nRequest == opcUploadTimers)
        return 4 * GetPlatformDescriptor().nMaxTasks + 21;
    for (const ReplyLengthRow& row : kReplyLengths)
        if (row.nOpcode == nRequest)
            return row.nLength;
    return 1;
}
