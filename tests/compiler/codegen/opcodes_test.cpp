// The opcode set against the tables as the firmware documents them.
#include "compiler/codegen/operation_generation.h"
#include "compiler/frontend/operator_table.h"
#include "compiler/frontend/token.h"
#include "core/opcodes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

class OpcodeTest : public ::testing::Test {};

// The byte tables the firmware and the link read are the rows' own columns: every question about an
// opcode is answered from its one row.
TEST_F(OpcodeTest, EveryQuestionIsAnsweredFromTheOpcodesOwnRow) {
    for (int op = 0; op < 256; ++op) {
        const OpcodeRow& row = kOpcodeTable[op];
        EXPECT_EQ(row.nCode, op) << "rows stand in opcode order";
        EXPECT_GE(row.nLength, 1) << std::hex << op;
        EXPECT_EQ(GetOpcodeLength(static_cast<int16_t>(op)), row.nLength) << std::hex << op;
        EXPECT_EQ(nOpcodeLengths[op], row.nLength) << std::hex << op;
        EXPECT_EQ(GetMessageOpcodeType(static_cast<uint8_t>(op)), row.nMessageType) << std::hex << op;
        EXPECT_LE(row.nMessageType, opTypeMessageSetMsg) << std::hex << op;
        EXPECT_EQ(GetRobotProcessingDelayMsec(static_cast<uint8_t>(op)), row.nProcessingDelayMsec);
        EXPECT_EQ(IsArithmeticOpcode(op), (row.nFlags & opfArithmetic) != 0) << std::hex << op;
        // A twin with bit 3 set is never a message of its own, and only a message keeps the robot
        // busy before its reply.
        if (op & 0x08) {
            EXPECT_EQ(row.nMessageType, opTypeMessageNone) << std::hex << op;
        }
        if (row.nProcessingDelayMsec) {
            EXPECT_NE(row.nMessageType, opTypeMessageNone) << std::hex << op;
        }
        // Every opcode the compiler emits for an operator has a name for the listing.
        if ((row.nFlags & opfArithmetic) && row.nGeneric != gopNone) {
            EXPECT_EQ(GetOpcodeName(op).find("Unknown"), std::string::npos) << std::hex << op;
        }
    }
    // The firmware's documented lengths and delays of a few: the downloads and the program write
    // wait for the robot before they read its reply.
    EXPECT_EQ(GetRobotProcessingDelayMsec(0xA5), 200); // UnlockFW
    EXPECT_EQ(GetRobotProcessingDelayMsec(0xE3), 15);  // writeProgramMemoryContents
    EXPECT_EQ(GetRobotProcessingDelayMsec(0x12), 0);
    // Generic codes are one byte long; negative codes are taken by their low byte.
    EXPECT_EQ(GetOpcodeLength(0x10B), 1);
    EXPECT_EQ(GetOpcodeLength(0x101), 1);
    EXPECT_EQ(GetOpcodeLength(-256 + 0x02), 27);
    EXPECT_EQ(GetOpcodeLength(0xEF), 15);
}

TEST_F(OpcodeTest, LongReplyBitsArePairedAcrossBit3) {
    for (int op = 0; op < 256; ++op) {
        EXPECT_EQ(IsLongReplyOpcode(static_cast<uint8_t>(op)),
                  IsLongReplyOpcode(static_cast<uint8_t>(op ^ 8)));
    }
    EXPECT_TRUE(IsLongReplyOpcode(0x09)); // 0x01's bit
    EXPECT_TRUE(IsLongReplyOpcode(0x1A)); // 0x12's bit, although 0x1A is arithmetic
    EXPECT_FALSE(IsLongReplyOpcode(0x00));
    EXPECT_EQ(GetMessageOpcodeType(0xF7), 3);
    EXPECT_EQ(GetMessageOpcodeType(0x08), 0);
}

// Every opcode has a name: its own row's, the one its twin with bit 3 clear lends it (the link
// flips bit 3 of a repeated message), the generic operator of arithmetic, or the unknown text.
TEST_F(OpcodeTest, EveryOpcodeIsNamed) {
    for (int op = 0; op < 256; ++op) {
        const OpcodeRow& row = kOpcodeTable[op];
        const std::string strName = GetOpcodeName(op);
        EXPECT_FALSE(strName.empty()) << std::hex << op;
        if (row.pszName) {
            EXPECT_EQ(strName, row.pszName) << std::hex << op;
        }
        if ((op & 0x08) && kOpcodeTable[op ^ 0x08].pszName && !row.pszName) {
            EXPECT_EQ(strName, GetOpcodeName(op ^ 0x08)) << std::hex << op;
        }
    }
    struct Row {
        int nCode;
        const char* pszName;
    } rows[] = {
        {0x2F, "BranchNear"}, // borrowed from its twin
        {0x48, "deleteAllTasks"},
        {0x30, "+="},
        {0xA9, "Unknown opcode 'A9'"},
        {0x07, "Unknown opcode ' 7'"},
        {0x79, "TestAndBranchIntNear"},
        {0x57, "TestAndBranchIntNear"},
        {0x7F, "Switch"},
        {0x88, "Switch"},
        {0x9E, "Switch"},
        {0x9F, "Switch"},
        {0x101, "="},
        {0x103, "= -"},
        {300, "Unknown opcode '12C'"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(GetOpcodeName(row.nCode), row.pszName) << std::hex << row.nCode;
    }
}

TEST_F(OpcodeTest, GenericOperationsAndArithmetic) {
    struct Row {
        int nCode;
        bool bArithmetic;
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
    EXPECT_FALSE(IsSetSourceValueOpcode(0x26));
    EXPECT_TRUE(IsAssignmentOpcode(0x2B));
    EXPECT_FALSE(IsAssignmentOpcode(0x08));
    EXPECT_TRUE(IsVariableLengthOpcode(0xEF));
}

TEST_F(OpcodeTest, MessageAndReplyNames) {
    struct Row {
        int nCode;
        const char* pszMessage;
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
    EXPECT_EQ(GetOpcodeName(0x11), "=");
    // A received reply is named after the request it complements, repeat bit cleared.
    const std::pair<int, const char*> replies[] = {
        {0xED, "Reply to 'GetValue'"},       {0xE5, "Reply to 'GetValue'"},
        {0xFA, "Reply to 'SetSourceValue'"}, {0x2C, "Reply to 'SetSourceValue'"},
        {0xEF, "Reply to 'Alive'"},          {0x2B, "Reply to 'uploadGlobals'"},
        {0x56, "Unknown opcode name"},
    };
    for (const auto& [nReply, pszName] : replies) {
        EXPECT_EQ(GetReplyNameOfReplyByte(static_cast<uint8_t>(nReply)), pszName) << std::hex << nReply;
    }
}

// An operator token's operation follows from its spelling: an assignment ("=", "+=", ...) has the
// operation of that name, a binary operator the one its compound assignment names ("+" that of
// "+="), a prefix operator the one "= op" names ("~" that of "= ~"); every other token has none.
// Every operation but the negation (made from a unary minus) is some token's.
TEST_F(OpcodeTest, OperatorTokensMapToGenericOperations) {
    auto operationNamed = [](const std::string& strName) {
        for (const GenericOperationRow& row : kGenericOperationTable) {
            if (strName == row.pszName) {
                return int(row.nCode);
            }
        }
        return int(gopNone);
    };
    std::set<int> reached;
    for (const OperatorRow& row : kOperatorTable) {
        const std::string strSpelling = row.pszSpelling;
        const int nOperation = GetOperationForToken(row.nToken);
        if (row.nClass == opAssignment) {
            EXPECT_NE(nOperation, gopNone) << strSpelling;
            EXPECT_EQ(nOperation, operationNamed(strSpelling)) << strSpelling;
        } else if (row.nPrecedence > 0) {
            EXPECT_EQ(nOperation, operationNamed(strSpelling + "=")) << strSpelling;
        } else {
            EXPECT_EQ(nOperation, operationNamed("= " + strSpelling)) << strSpelling;
        }
        reached.insert(nOperation);
    }
    for (const GenericOperationRow& row : kGenericOperationTable) {
        EXPECT_EQ(reached.count(row.nCode), row.nCode == gopNegate ? 0u : 1u) << row.pszName;
    }
    for (int nToken = 0; nToken < kTokenCodeCount; ++nToken) {
        if (nToken < kFirstOperatorToken || nToken > kLastOperatorToken) {
            EXPECT_EQ(GetOperationForToken(nToken), gopNone) << nToken;
        }
    }
}

} // namespace
