// The opcode set against the tables as the firmware documents them.
#include "compiler/codegen/opcodes.h"
#include "compiler/frontend/token.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

namespace {

// Row n covers opcodes 16n to 16n+15.
const char* const kLengthRows[16] = {
    "1 3 27 4 4 6 1 1 7 7 7 7 7 7 7 7",    "1 4 3 4 1 6 1 2 7 7 7 7 7 7 7 7",
    "1 4 1 4 1 6 7 2 6 8 4 3 4 4 1 1",     "7 7 7 7 10 1 5 10 7 7 7 7 1 10 10 10",
    "1 1 3 4 1 6 1 4 7 7 7 7 7 7 7 7",     "1 2 1 10 1 10 1 9 4 4 4 4 4 4 4 4",
    "1 2 3 4 1 6 1 14 8 8 8 8 8 8 8 8",    "1 2 3 1 1 6 5 2 1 9 4 1 1 7 6 7",
    "1 2 3 3 1 1 1 2 7 1 1 1 7 7 1 1",     "1 1 3 4 1 1 1 2 1 1 7 10 2 2 7 7",
    "7 2 3 16 5 6 4 7 10 10 10 7 7 7 7 7", "1 2 3 4 5 6 1 2 5 5 5 5 5 5 5 5",
    "1 2 3 10 1 7 1 3 4 4 4 4 4 4 4 4",    "1 2 3 7 4 1 1 1 5 5 5 5 5 5 5 5",
    "1 2 3 6 5 6 6 8 1 7 1 1 1 1 8 15",    "6 8 3 4 5 5 1 2 7 7 7 7 7 7 7 7",
};
// Laid out like the length rows: entry i of row n belongs to opcode 16n + i. The right half of
// each row is zero because those opcodes have bit 3 set.
const char* const kMessageTypeRows[16] = {
    "0 1 1 1 1 1 1 1 0 0 0 0 0 0 0 0", "1 0 1 1 1 1 1 0 0 0 0 0 0 0 0 0", "1 1 1 1 2 1 0 0 0 0 0 0 0 0 0 0",
    "0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0", "1 0 1 0 2 1 1 0 0 0 0 0 0 0 0 0", "1 1 0 0 2 0 0 0 0 0 0 0 0 0 0 0",
    "1 1 2 1 2 1 0 1 0 0 0 0 0 0 0 0", "1 1 0 0 0 1 0 1 0 0 0 0 0 0 0 0", "1 1 0 0 2 0 0 1 0 0 0 0 0 0 0 0",
    "0 0 0 1 2 0 0 2 0 0 0 0 0 0 0 0", "0 1 3 0 1 1 0 0 0 0 0 0 0 0 0 0", "0 1 1 3 0 0 1 1 0 0 0 0 0 0 0 0",
    "0 1 1 0 0 1 0 1 0 0 0 0 0 0 0 0", "0 1 1 1 1 0 1 0 0 0 0 0 0 0 0 0", "0 1 1 1 1 1 1 0 0 0 0 0 0 0 0 0",
    "3 0 0 0 1 0 0 3 0 0 0 0 0 0 0 0",
};
// Holds just the names that stand in an opcode's own table row; an opcode missing here has to get
// its text in another way. The texts are compared exactly, so the trailing space in "= " counts
// and sets 0x26 apart from the "=" of 0x05.
const std::map<int, std::string> kOwnNames = {
    {0x00, "Noop"},
    {0x01, "DebugGetStatus"},
    {0x02, "opcdDownloadJoysticks"},
    {0x03, "DirectEvent"},
    {0x04, "Get4ByteValue"},
    {0x05, "="},
    {0x06, "ClearAllEvents"},
    {0x08, "+="},
    {0x09, "-="},
    {0x0A, "*="},
    {0x0B, "/="},
    {0x0C, "&="},
    {0x0D, "|="},
    {0x0E, "= ~"},
    {0x0F, "%="},
    {0x10, "Alive"},
    {0x11, "="},
    {0x12, "GetValue"},
    {0x15, "GetVersion"},
    {0x16, "DebugClearException"},
    {0x17, "callSub"},
    {0x18, "+="},
    {0x19, "-="},
    {0x1A, "*="},
    {0x1B, "/="},
    {0x1C, "&="},
    {0x1D, "|="},
    {0x1E, "= ~"},
    {0x1F, "%="},
    {0x20, "getMemoryMap"},
    {0x21, "UploadPixelLCD"},
    {0x22, "UploadVEXLCD"},
    {0x25, "StartTaskDL"},
    {0x26, "= "},
    {0x27, "BranchNear"},
    {0x28, "= "},
    {0x29, "= "},
    {0x2B, "="},
    {0x2C, "="},
    {0x2D, "="},
    {0x34, "TestAndBranchSignedByteVarFar"},
    {0x35, "StartProcDL"},
    {0x36, "="},
    {0x37, "TestAndBranchUnsignedByteVarFar"},
    {0x38, "+="},
    {0x39, "-="},
    {0x3A, "*="},
    {0x3B, "/="},
    {0x3D, "TestAndBranchLongFar"},
    {0x3E, "TestAndBranchIntFar"},
    {0x3F, "TestAndBranchFloatFar"},
    {0x40, "deleteAllTasks"},
    {0x43, "wait10Msec"},
    {0x45, "TransferData"},
    {0x46, "uploadEventMap"},
    {0x50, "StopAllTasks"},
    {0x51, "PlaySound"},
    {0x53, "SendI2CMsg"},
    {0x55, "ReadI2CMsg"},
    {0x57, "TestAndBranchIntNear"},
    {0x58, "+="},
    {0x59, "-="},
    {0x5A, "*="},
    {0x5B, "/="},
    {0x5C, "&="},
    {0x5D, "|="},
    {0x5E, "= ~"},
    {0x5F, "%="},
    {0x60, "powerOff"},
    {0x61, "deleteTask"},
    {0x62, "SetDatalogNext"},
    {0x63, "uploadMemoryContents"},
    {0x65, "DeleteFW"},
    {0x67, "SystemFunction"},
    {0x68, "+="},
    {0x69, "-="},
    {0x6A, "*="},
    {0x6B, "/="},
    {0x6C, "&="},
    {0x6D, "|="},
    {0x6E, "= ~"},
    {0x6F, "%="},
    {0x70, "deleteAllSubs"},
    {0x71, "bStartTask"},
    {0x72, "BranchFar"},
    {0x75, "StartFWDL"},
    {0x76, "= "},
    {0x79, "TestAndBranchIntNear"},
    {0x7A, "SetDatalogNextEnhanced"},
    {0x7D, "= addrOf"},
    {0x7F, "Switch"},
    {0x80, "ClearSound"},
    {0x81, "StopTask"},
    {0x87, "uploadEvent"},
    {0x88, "Switch"},
    {0x8C, "="},
    {0x8D, "="},
    {0x93, "SetEvent"},
    {0x9A, "="},
    {0x9B, "TestAndBranchStringFar"},
    {0x9E, "Switch"},
    {0x9F, "Switch"},
    {0xA0, "="},
    {0xA2, "setMessageWordMailbox"},
    {0xA3, "DrawOnGraphicsLCDDisplay"},
    {0xA4, "uploadDatalog"},
    {0xA5, "UnlockFW"},
    {0xA6, "SendMessage"},
    {0xA7, "="},
    {0xAB, "="},
    {0xAC, "="},
    {0xAD, "="},
    {0xAE, "="},
    {0xAF, "="},
    {0xB0, "ExitEventMonitor"},
    {0xB2, "SendMessageShort"},
    {0xB3, "setMessageWordParm"},
    {0xB4, "StartEventMonitorShort"},
    {0xB5, "StartEventMonitorLong"},
    {0xB6, "uploadTimers"},
    {0xB8, "+="},
    {0xB9, "-="},
    {0xBA, "*="},
    {0xBB, "/="},
    {0xBC, "&="},
    {0xBD, "|="},
    {0xBE, "= ~"},
    {0xBF, "%="},
    {0xC1, "deleteSubroutine"},
    {0xC3, "SendRCXMessageWithParm"},
    {0xC5, "PlayTone"},
    {0xC7, "clearAllItems"},
    {0xC8, "+="},
    {0xC9, "-="},
    {0xCA, "*="},
    {0xCB, "/="},
    {0xCC, "&="},
    {0xCD, "|="},
    {0xCE, "= ~"},
    {0xCF, "%="},
    {0xD2, "RemoteCommands"},
    {0xD3, "="},
    {0xD4, "uploadGlobals"},
    {0xD6, "uploadDevices"},
    {0xD8, "+="},
    {0xD9, "-="},
    {0xDA, "*="},
    {0xDB, "/="},
    {0xDC, "&="},
    {0xDD, "|="},
    {0xDE, "= ~"},
    {0xDF, "%="},
    {0xE2, "DebugSuspendResume"},
    {0xE3, "writeProgramMemoryContents"},
    {0xE4, "DebugSetBreak"},
    {0xE5, "SetDisplayVariable"},
    {0xE6, "uploadMemoryContentsBig"},
    {0xE7, "Special Math"},
    {0xE8, "Breakpoint"},
    {0xE9, "PlayToneImmediate"},
    {0xEB, "BTLinkIO"},
    {0xEC, "NXTMessageIO"},
    {0xED, "NxtFileIO"},
    {0xEE, "HSLinkIO"},
    {0xEF, "String Op"},
    {0xF0, "setMessage2WordParm"},
    {0xF4, "DebugSetProgramCounter"},
    {0xF6, "Return"},
    {0xF7, "setMessage"},
    {0xF8, "+="},
    {0xF9, "-="},
    {0xFA, "*="},
    {0xFB, "/="},
    {0xFC, "&="},
    {0xFD, "|="},
    {0xFE, "= ~"},
    {0xFF, "%="},
};

// Reading stops at the end of the text or at the first thing that is not a number. A damaged row
// therefore gives a short vector, which the callers' size checks catch.
std::vector<int> Numbers(const char* psz) {
    std::istringstream in(psz);
    std::vector<int> v;
    int n;
    while (in >> n) {
        v.push_back(n);
    }
    return v;
}

class OpcodeTest : public ::testing::Test {
  protected:
    // Runs before each test body, so the name lookups find their table filled whichever test is
    // run alone. It also means that InitOpcodeNames() is called several times in one process and
    // must give the same names each time.
    void SetUp() override { InitOpcodeNames(); }
};

TEST_F(OpcodeTest, EveryOpcodeHasItsLengthAndMessageType) {
    for (int nRow = 0; nRow < 16; ++nRow) {
        const std::vector<int> lengths = Numbers(kLengthRows[nRow]);
        const std::vector<int> types = Numbers(kMessageTypeRows[nRow]);
        // ASSERT leaves the test at once, which keeps the inner loop from indexing past the end of
        // a short row.
        ASSERT_EQ(lengths.size(), 16u);
        ASSERT_EQ(types.size(), 16u);
        for (int i = 0; i < 16; ++i) {
            // For example, row 2 and entry 6 give 2 * 16 + 6 = 0x26.
            const int op = nRow * 16 + i;
            // The length can be had from the function, from the plain array and from the opcode
            // table. All three are held to the same row, so a changed length has to reach each of
            // them.
            EXPECT_EQ(GetOpcodeLength(static_cast<int16_t>(op)), lengths[i]) << std::hex << op;
            EXPECT_EQ(nOpcodeLengths[op], lengths[i]) << std::hex << op;
            EXPECT_EQ(kOpcodeTable[op].nLength, lengths[i]) << std::hex << op;
            EXPECT_EQ(GetMessageOpcodeType(static_cast<uint8_t>(op)), types[i]) << std::hex << op;
            // A twin with bit 3 set is never a message of its own.
            if (op & 0x08) {
                EXPECT_EQ(types[i], 0) << std::hex << op;
            }
        }
    }
    // Generic codes are one byte long; negative codes are taken by their low byte.
    EXPECT_EQ(GetOpcodeLength(0x10B), 1);
    // The low byte of 0x101 is 0x01, an opcode of length 3. The answer 1 shows that generic codes
    // are recognised before any cut to the low byte.
    EXPECT_EQ(GetOpcodeLength(0x101), 1);
    // The sum is -254, which is 0xFF02 in 16 bits; its low byte 0x02 has length 27.
    EXPECT_EQ(GetOpcodeLength(-256 + 0x02), 27);
    EXPECT_EQ(GetOpcodeLength(0xEF), 15);
}

TEST_F(OpcodeTest, LongReplyBitsArePairedAcrossBit3) {
    // Sixteen bytes hold 128 bits, one for each pair of opcodes that differ in bit 3 alone. That
    // is why a single bit answers for both members of a pair.
    const uint8_t kBytes[16] = {0x02, 0x24, 0x27, 0x21, 0x60, 0x04, 0x0C, 0x20,
                                0x80, 0x00, 0x34, 0x4C, 0x04, 0x50, 0x54, 0x91};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(messageOpReplyLengthMap[i], kBytes[i]) << i;
    }
    // The counter is an int because a uint8_t would wrap to 0 before reaching 256 and the loop
    // would not end.
    for (int op = 0; op < 256; ++op) {
        // Flipping bit 3 turns an opcode into its twin, so 0x12 is compared with 0x1A and later
        // 0x1A with 0x12.
        EXPECT_EQ(IsLongReplyOpcode(static_cast<uint8_t>(op)),
                  IsLongReplyOpcode(static_cast<uint8_t>(op ^ 8)));
    }
    EXPECT_TRUE(IsLongReplyOpcode(0x09)); // 0x01's bit
    EXPECT_TRUE(IsLongReplyOpcode(0x1A)); // 0x12's bit, although 0x1A is arithmetic
    EXPECT_FALSE(IsLongReplyOpcode(0x00));
    EXPECT_EQ(GetMessageOpcodeType(0xF7), 3);
    EXPECT_EQ(GetMessageOpcodeType(0x08), 0);
}

// Every opcode's name: its own, the twin's it borrows, the generic operator of arithmetic, or the
// unknown text; both lookups through the one name table agree with the rows.
TEST_F(OpcodeTest, EveryOpcodeIsNamed) {
    // Each of these takes the name of the opcode with bit 3 cleared: 0x2A borrows from 0x22 and
    // 0xEA from 0xE2.
    const std::map<int, std::string> kBorrowed = {{0x2A, "UploadVEXLCD"},
                                                  {0x2E, "= "},
                                                  {0x2F, "BranchNear"},
                                                  {0x3C, "TestAndBranchSignedByteVarFar"},
                                                  {0x48, "deleteAllTasks"},
                                                  {0x4B, "wait10Msec"},
                                                  {0x4D, "TransferData"},
                                                  {0x4E, "uploadEventMap"},
                                                  {0x78, "deleteAllSubs"},
                                                  {0x7E, "= "},
                                                  {0x89, "StopTask"},
                                                  {0x8F, "uploadEvent"},
                                                  {0xA8, "="},
                                                  {0xAA, "setMessageWordMailbox"},
                                                  {0xEA, "DebugSuspendResume"}};
    // The low three bits pick the operator: 0x30 gives entry 0, "+=", and 0x4C gives entry 4,
    // "&=".
    const char* const kGeneric[8] = {"+=", "-=", "*=", "/=", "&=", "|=", "= ~", "%="};
    for (int op = 0; op < 256; ++op) {
        std::string strExpected;
        // The order of these cases is the order of precedence. 0x48, 0x4B, 0x4D and 0x4E also fall
        // in the generic range below, but their twins have names, so borrowing must be tried
        // before the generic operator.
        if (kOwnNames.count(op)) {
            strExpected = kOwnNames.at(op);
            EXPECT_STREQ(kOpcodeTable[op].pszName, strExpected.c_str()) << std::hex << op;
        } else if (kBorrowed.count(op)) {
            strExpected = kBorrowed.at(op);
            // The empty table row shows that the name is worked out by the lookup and not stored a
            // second time.
            EXPECT_EQ(kOpcodeTable[op].pszName, nullptr) << std::hex << op;
        } else if ((op >= 0x30 && op <= 0x33) || (op >= 0x48 && op <= 0x4F)) {
            strExpected = kGeneric[op & 7]; // only the unnamed blocks at 0x30 and 0x48 get here
        } else {
            char sz[40];
            // The width 2 is a minimum and pads with a space, not a zero: 7 prints as ' 7', while
            // a larger code such as 300 prints all its digits, '12C'.
            std::snprintf(sz, sizeof sz, "Unknown opcode '%2X'", op);
            strExpected = sz;
        }
        EXPECT_EQ(GetOpcodeName(op), strExpected) << std::hex << op;
    }
    // A map silently drops a second entry with the same key, so the count catches a repeated
    // opcode as well as a missing one.
    EXPECT_EQ(kOwnNames.size(), 177u);
    EXPECT_EQ(GetOpcodeName(0x30), "+=");
    // Clearing bit 3 of 0xA9 gives 0xA1, which has no name to lend either.
    EXPECT_EQ(GetOpcodeName(0xA9), "Unknown opcode 'A9'");
    EXPECT_EQ(GetOpcodeName(0x07), "Unknown opcode ' 7'");
    // Two opcodes share this name, so a name cannot be turned back into one opcode.
    EXPECT_EQ(GetOpcodeName(0x79), "TestAndBranchIntNear");
    EXPECT_EQ(GetOpcodeName(0x57), "TestAndBranchIntNear");
    for (int op : {0x7F, 0x88, 0x9E, 0x9F}) {
        EXPECT_EQ(GetOpcodeName(op), "Switch");
    }
    EXPECT_EQ(GetOpcodeName(0x101), "=");
    EXPECT_EQ(GetOpcodeName(0x103), "= -");
    EXPECT_EQ(GetOpcodeName(300), "Unknown opcode '12C'");
}

TEST_F(OpcodeTest, GenericOperationsAndArithmetic) {
    struct Row {
        int nCode;
        // This answer and the generic operation are independent. 0x9A and 0xF8 have a generic
        // operation without counting as arithmetic, while 0xA8 and 0xAA count as arithmetic
        // without having one.
        bool bArithmetic;
        // A code that has no generic operation comes back unchanged, as 0x3C, 0x100 and -5 do.
        // Callers can thus pass any of these codes, but must not take the result to be a generic
        // one.
        int nGeneric;
    } rows[] = {
        {0x05, true, gopAssign},   {0x11, true, gopAssign},     {0x9A, false, gopAssign},
        {0xD3, true, gopAssign},   {0x08, true, gopAdd},        {0x30, true, gopAdd},
        {0x33, true, gopDivide},   {0x3B, true, gopDivide},     {0x3C, false, 0x3C},
        {0x4C, true, gopAnd},      {0x5E, true, gopComplement}, {0x6F, true, gopModulo},
        {0xA8, true, 0xA8},        {0xAA, true, 0xAA},          {0xB9, true, gopSubtract},
        {0xCA, true, gopMultiply}, {0xDD, true, gopOr},         {0xF8, false, gopAdd},
        {0xFF, false, gopModulo},  {0x27, false, 0x27},         {0x107, true, gopAdd},
        {0x10D, true, gopOr},      {0x100, false, 0x100},       {0x10E, false, 0x10E},
        {-5, false, -5},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(IsArithmeticOpcode(row.nCode), row.bArithmetic) << std::hex << row.nCode;
        EXPECT_EQ(GetGenericOperation(row.nCode), row.nGeneric) << std::hex << row.nCode;
    }
    for (int op : {0x05, 0x11, 0x36, 0xD3}) {
        EXPECT_TRUE(IsSetSourceValueOpcode(op));
    }
    // The name of 0x26 also reads as an assignment, yet it is not in this group: membership goes
    // by the code, not by the text.
    EXPECT_FALSE(IsSetSourceValueOpcode(0x26));
    EXPECT_TRUE(IsAssignmentOpcode(0x2B));
    // An operation that combines and stores, here "+=", is not a plain assignment.
    EXPECT_FALSE(IsAssignmentOpcode(0x08));
    int nVariable = 0;
    for (int op = 0; op < 256; ++op) {
        // Each opcode that qualifies adds 1, so the total below covers the whole range. Making
        // another opcode variable in length means changing that number too.
        nVariable += IsVariableLengthOpcode(op);
    }
    EXPECT_EQ(nVariable, 10);
    EXPECT_TRUE(IsVariableLengthOpcode(0xEF));
}

TEST_F(OpcodeTest, MessageAndReplyNames) {
    struct Row {
        int nCode;
        const char* pszMessage;
        // The four opcodes that set a source value share one message name, but only the reply of
        // 0x05 uses it; 0x11, 0x36 and 0xD3 put their opcode name "=" in the reply. A code without
        // a name gets a fixed reply text with no number in it.
        const char* pszReply;
    } rows[] = {
        {0x04, "Get4ByteValue", "Reply to 'Get4ByteValue'"},
        {0x05, "SetSourceValue", "Reply to 'SetSourceValue'"},
        {0x11, "SetSourceValue", "Reply to '='"},
        {0x36, "SetSourceValue", "Reply to '='"},
        {0xD3, "SetSourceValue", "Reply to '='"},
        {0x12, "GetValue", "Reply to 'GetValue'"},
        {0x101, "Assign", "Reply to 'Assign'"},
        {0x48, "deleteAllTasks", "Reply to 'deleteAllTasks'"},
        {0x30, "+=", "Reply to '+='"},
        {0xA9, "Unknown opcode 'A9'", "Unknown opcode name"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(GetMessageName(row.nCode), row.pszMessage) << std::hex << row.nCode;
        EXPECT_EQ(GetReplyName(row.nCode), row.pszReply) << std::hex << row.nCode;
    }
    // The message name for 0x11 is "SetSourceValue", while the plain opcode name stays "=", so the
    // two lookups must be kept apart.
    EXPECT_EQ(GetOpcodeName(0x11), "=");
}

TEST_F(OpcodeTest, OperatorTokensMapToGenericOperations) {
    struct Row {
        int nToken;
        // An operator and its compound assignment lead to the same operation: both tokPlus and
        // tokPlusAssign give gopAdd. The caller must therefore remember from the token whether the
        // result is to be stored.
        int nOperation;
    } rows[] = {
        {tokAssign, gopAssign},
        {tokPlus, gopAdd},
        {tokPlusAssign, gopAdd},
        {tokMinus, gopSubtract},
        {tokMinusAssign, gopSubtract},
        {tokStar, gopMultiply},
        {tokTimesAssign, gopMultiply},
        {tokSlash, gopDivide},
        {tokDivideAssign, gopDivide},
        {tokPercent, gopModulo},
        {tokModAssign, gopModulo},
        {tokShiftLeft, gopShiftLeft},
        {tokShiftLeftAssign, gopShiftLeft},
        {tokShiftRight, gopShiftRight},
        {tokShiftRightAssign, gopShiftRight},
        {tokAmpersand, gopAnd},
        {tokAndAssign, gopAnd},
        {tokBar, gopOr},
        {tokOrAssign, gopOr},
        {tokTilde, gopComplement},
        {tokCaret, gopXorAssign},
        {tokXorAssign, gopXorAssign},
        {tokLogicalAnd, gopNone},
        {tokIncrement, gopNone},
        {tokSemicolon, gopNone},
        {0, gopNone},
    };
    for (const Row& row : rows) {
        // Tokens with no operation of their own, such as tokLogicalAnd, tokIncrement and the value
        // 0, give gopNone, so a caller has to test for it before using the result.
        EXPECT_EQ(GetOperationForToken(row.nToken), row.nOperation) << row.nToken;
    }
}

} // namespace
