// The virtual machine's opcode set. One constant table holds a row per opcode (0x00 to 0xFF):
// its name, byte length, the generic operation it performs, its message type, flags and the
// time the robot takes over it before it replies. The same numbers are the robot's message
// codes, so the code generator and the link read this one table. Every other table here (the
// length table, the two message bit maps, the name slots) derives from the rows at compile
// time: all of it is read-only and may be read from any thread.
#pragma once
#include <array>
#include <cstdint>
#include <string>

// Generic operations: an assignment or arithmetic before the data type picks the opcode. They
// never reach the byte-code. 0x100 is none.
enum eGenericOperation : int32_t {
    gopNone = 0x100,
    gopAssign = 0x101,     // "="
    gopXorAssign = 0x102,  // "^="
    gopNegate = 0x103,     // "= -"
    gopComplement = 0x104, // "= ~"
    gopShiftLeft = 0x105,  // "<<="
    gopShiftRight = 0x106, // ">>="
    gopAdd = 0x107,        // "+="
    gopSubtract = 0x108,   // "-="
    gopMultiply = 0x109,   // "*="
    gopDivide = 0x10A,     // "/="
    gopModulo = 0x10B,     // "%="
    gopAnd = 0x10C,        // "&="
    gopOr = 0x10D,         // "|="
};
constexpr int kGenericOperationCount = 13;

// How the link layer treats an opcode among received bytes.
enum eMessageOpcodeType : uint8_t {
    opTypeMessageNone = 0, // a program instruction only
    opTypeMessageAlways = 1,
    opTypeMessageFlipped = 2,
    opTypeMessageSetMsg = 3,
};

// The opcodes the code generator makes and the robot messages the link, the robot tools and the
// debugger send, by the names the table gives them (a message named "=" by its operator is named
// here after the message it is, as the link's log names it).
enum eOpcode : uint8_t {
    opcNoop = 0x00,

    // The arithmetic forms, in blocks ordered + - * / & | ~ % (the blocks of four hold + - * /
    // only), each named by its first opcode. D: the destination, S: the source; "by type and
    // word" is a source-type byte and a two-byte index, "by byte" a one-byte index of a global.
    opcShortArithmetic = 0x08,                  // short, D and S by type and word
    opcLongArithmetic = 0x18,                   // long, D and S by type and word
    opcUnsignedByteArithmetic = 0x30,           // unsigned byte, four: + - * /
    opcFloatArithmetic = 0x38,                  // float, four: + - * /
    opcByteArithmetic = 0x48,                   // signed byte; its & | ~ % serve either signedness
    opcShortByByteConstantArithmetic = 0x58,    // short, D by byte, a two-byte constant
    opcLongConstantArithmetic = 0x68,           // long, D by type and word, a four-byte constant
    opcShortByteIndexArithmetic = 0xB8,         // short, D and S by type and one-byte index
    opcShortByByteArithmetic = 0xC8,            // short, D by byte, S by type and one-byte index
    opcShortByteIndexConstantArithmetic = 0xD8, // short, D by type and one-byte index, a two-byte constant
    opcShortDeviceArithmetic = 0xF8,            // short, a destination outside the variable memory

    // The assignments and conversions ("=" in the listing).
    opcSetSourceValueByteConstant = 0x11, // D by type and one-byte index, a one-byte constant
    opcAssignLong = 0x26,                 // long or float copy, D and S by type and word
    opcAssignLongWordConstant = 0x28,     // long or float, a two-byte constant
    opcAssignLongConstant = 0x29,         // long or float, a four-byte constant
    opcAssignByByteConstant = 0x2B,       // short, D by byte, a one-byte constant
    opcAssignByWordConstant = 0x2C,       // short, D by byte, a two-byte constant
    opcAssignByByte = 0x2D,               // short, D by byte, S by type and one-byte index
    opcSetSourceValueByteIndex = 0x36,    // short, D and S by type and one-byte index
    opcAssignLongByteConstant = 0x76,     // long or float, a one-byte constant
    opcFloatToLong = 0x8C,
    opcShortToLong = 0x8D,
    opcAssignByte = 0x9A,       // byte, D and S by type and word
    opcAssignByteDirect = 0xA0, // byte, taken by any destination
    opcUnsignedByteToShort = 0xA7,
    opcSignedByteToShort = 0xAB,
    opcShortToFloat = 0xAC,
    opcLongToFloat = 0xAD,
    opcSpecialMath = 0xE7, // xor, negation and shifts: a sub-operation byte after the operands

    opcCallSub = 0x17,
    opcBranchNear = 0x27,
    opcBoundsCheckByte = 0x2A,
    opcTestAndBranchSignedByteFar = 0x34,
    opcTestAndBranchUnsignedByteFar = 0x37,
    opcTestAndBranchLongFar = 0x3D,
    opcTestAndBranchIntFar = 0x3E,
    opcTestAndBranchFloatFar = 0x3F,
    opcWait10Msec = 0x43,
    opcStopAllTasks = 0x50,
    opcTestAndBranchIntNear = 0x57,
    opcSystemFunction = 0x67,
    opcBranchFar = 0x72,
    opcTestAndBranchIntNearAlt = 0x79,
    opcSetDatalogNextEnhanced = 0x7A,
    opcAddressOf = 0x7D,
    opcBoundsCheckWord = 0x7E,
    opcSwitchWordCases = 0x7F,
    opcStopTask = 0x81,
    opcSwitchByteCases = 0x88,
    opcTestAndBranchStringFar = 0x9B,
    opcSwitchDenseByte = 0x9E,
    opcSwitchDenseWord = 0x9F,
    opcDrawOnGraphicsLCDDisplay = 0xA3,
    opcSendMessage = 0xA6,
    opcAdd3 = 0xA8,
    opcSubtract3 = 0xA9,
    opcMultiply3 = 0xAA,
    opcFloatToShort = 0xAE,
    opcLongToShort = 0xAF,
    opcStartEventMonitorShort = 0xB4,
    opcStartEventMonitorLong = 0xB5,
    opcExitEventMonitor = 0xB0,
    opcSendRCXMessageWithParm = 0xC3,
    opcPlayToneImmediate = 0xE9,
    opcStringOp = 0xEF,
    opcReturn = 0xF6,

    // Robot messages.
    opcDebugGetStatus = 0x01,
    opcGet4ByteValue = 0x04,
    opcSetSourceValue = 0x05, // a 16-bit value
    opcAlive = 0x10,
    opcGetValue = 0x12,
    opcGetVersion = 0x15,
    opcDebugClearException = 0x16,
    opcGetMemoryMap = 0x20,
    opcStartTaskDL = 0x25,
    opcStartProcDL = 0x35,
    opcDeleteAllTasks = 0x40,
    opcTransferData = 0x45,
    opcUploadEventMap = 0x46,
    opcPlaySound = 0x51,
    opcPowerOff = 0x60,
    opcDeleteTask = 0x61,
    opcSetDatalogNext = 0x62,
    opcUploadMemoryContents = 0x63,
    opcDeleteFW = 0x65,
    opcDeleteAllSubs = 0x70,
    opcBStartTask = 0x71,
    opcStartFWDL = 0x75,
    opcClearSound = 0x80,
    opcUploadEvent = 0x87,
    opcSetMessageWordMailbox = 0xA2,
    opcUploadDatalog = 0xA4,
    opcUnlockFW = 0xA5,
    opcSendMessageShort = 0xB2,
    opcSetMessageWordParm = 0xB3,
    opcUploadTimers = 0xB6,
    opcDeleteSubroutine = 0xC1,
    opcPlayTone = 0xC5,
    opcClearAllItems = 0xC7,
    opcRemoteCommands = 0xD2,
    opcSetSourceValueLong = 0xD3, // a 32-bit value
    opcUploadGlobals = 0xD4,
    opcUploadDevices = 0xD6,
    opcDebugSuspendResume = 0xE2,
    opcWriteProgramMemoryContents = 0xE3,
    opcDebugSetBreak = 0xE4,
    opcUploadMemoryContentsBig = 0xE6,
    opcSetMessage2WordParm = 0xF0,
    opcDebugSetProgramCounter = 0xF4,
    opcSetMessage = 0xF7,
};

// The system functions message opcSystemFunction carries in its byte 1, by the names the
// firmware's system-defines source gives them.
enum eSystemFunction : uint8_t {
    sysFuncCameraFunctions = 18,      // the camera: set-up, start and stop by the byte after it
    sysFuncDefineSensorPortHubs = 24, // the sensor multiplexers' types, one byte a hub
    sysFuncBulkSysParms = 25,         // system values by {source type, index}, several to a message
};

// The order of the operations within each arithmetic block of eight (opcShortArithmetic ...):
// an operation's form is its block's first opcode plus its position here.
inline constexpr eGenericOperation kArithmeticBlockOrder[8] = {gopAdd, gopSubtract, gopMultiply,   gopDivide,
                                                               gopAnd, gopOr,       gopComplement, gopModulo};

// What message opcClearAllItems clears: a mask of two bytes, low byte first (the items the
// compiler sends and the simulated robots act on are named; the link's log has words for all).
enum eClearItems : uint16_t {
    clearTimers = 0x01, // the four timers restart from zero
    clearMotors = 0x40, // stops every motor
};

enum eOpcodeFlags : uint8_t {
    opfArithmetic = 0x01,     // an assignment or arithmetic opcode
    opfVariableLength = 0x02, // the instruction sizes itself; the length is a minimum
    opfSetSourceValue = 0x04, // an "=" that sets a source value directly (logged "SetSourceValue")
    opfLongReply = 0x08,      // reply longer than one byte; only on opcodes with bit 3 clear
};

struct OpcodeRow {
    uint8_t nCode;
    const char* pszName; // null: no name of its own (it may borrow its twin's)
    uint8_t nLength;     // bytes, the opcode byte included
    int32_t nGeneric;    // the generic operation, gopNone for none
    uint8_t nMessageType;
    uint8_t nFlags;
    uint8_t nProcessingDelayMsec; // the robot's time over the message before its reply starts
    const char* pszComment;
};
extern const OpcodeRow kOpcodeTable[256];

struct GenericOperationRow {
    int32_t nCode;
    const char* pszName;
};
extern const GenericOperationRow kGenericOperationTable[kGenericOperationCount];

// The byte tables as the firmware's system-defines source prints them.
extern const std::array<uint8_t, 256> nOpcodeLengths;
extern const std::array<uint8_t, 64> messageOpMap;            // 2 bits per opcode
extern const std::array<uint8_t, 16> messageOpReplyLengthMap; // 1 bit per opcode pair op, op ^ 0x08

// A code of 256 or more gives 1; a smaller one the length of its low byte.
uint8_t GetOpcodeLength(int16_t nCode);
int GetMessageOpcodeType(uint8_t nOpcode);
int GetRobotProcessingDelayMsec(uint8_t nOpcode);
// Shared by op and op ^ 0x08.
bool IsLongReplyOpcode(uint8_t nOpcode);
bool IsArithmeticOpcode(int nCode);
// The generic operation of an assignment or arithmetic opcode; anything else unchanged.
int GetGenericOperation(int nCode);
bool IsAssignmentOpcode(int nCode);
// The assignments and conversions any destination takes as they stand (opcFloatToLong,
// opcShortToLong, opcAssignByteDirect, opcUnsignedByteToShort, opcSignedByteToShort to opcLongToShort).
bool IsDirectAssignmentOpcode(int nCode);
bool IsSetSourceValueOpcode(int nCode);
bool IsVariableLengthOpcode(int nCode);

// The mnemonic: the code's own or borrowed name, else its generic operation's for arithmetic,
// else "Unknown opcode '%2X'".
std::string GetOpcodeName(int nCode);
// The names the message log gives messages and their replies.
std::string GetMessageName(int nOpcode);
std::string GetReplyName(int nOpcode);
// The name of a received reply byte: the reply to the request it complements (repeat bit cleared).
std::string GetReplyNameOfReplyByte(uint8_t nReplyByte);
