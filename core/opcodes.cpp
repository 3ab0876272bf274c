/*
 * Describes each of the 256 opcode byte values in one table row and answers questions about
 * length, message type, reply and name from it. The length array, the two packed maps and the name
 * slots are computed from the table during compilation, so a change is made in the row and nowhere
 * else. Static assertions stop the build when rows, named constants or arithmetic blocks drift
 * apart. Generic operation codes, which stand for an operation whatever its operand types, share
 * the name slots and may be passed to the queries that take an int.
 */
#include "core/opcodes.h"

#include <array>
#include <cstdio>
#include <string_view>

// Columns: code, name, length, generic operation, message type, flags, the robot's processing
// time before it replies (ms), meaning.
constexpr OpcodeRow kOpcodeTable[256] = {
    {0x00, "Noop", 1, gopNone, opTypeMessageNone, 0, 0, "does nothing"},
    {0x01, "DebugGetStatus", 3, gopNone, opTypeMessageAlways, opfLongReply, 0, "robot message"},
    {0x02, "opcdDownloadJoysticks", 27, gopNone, opTypeMessageAlways, 0, 0, "robot message"},
    {0x03, "DirectEvent", 4, gopNone, opTypeMessageAlways, 0, 0, "robot message"},
    {0x04, "Get4ByteValue", 4, gopNone, opTypeMessageAlways, 0, 0, "robot message"},
    {0x05, "=", 6, gopAssign, opTypeMessageAlways, opfArithmetic | opfSetSourceValue, 0, "robot message"},
    {0x06, "ClearAllEvents", 1, gopNone, opTypeMessageAlways, 0, 0, "robot message"},
    {0x07, nullptr, 1, gopNone, opTypeMessageAlways, 0, 0, "no name of its own"},
    {0x08, "+=", 7, gopAdd, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x09, "-=", 7, gopSubtract, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x0A, "*=", 7, gopMultiply, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x0B, "/=", 7, gopDivide, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x0C, "&=", 7, gopAnd, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x0D, "|=", 7, gopOr, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x0E, "= ~", 7, gopComplement, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x0F, "%=", 7, gopModulo, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x10, "Alive", 1, gopNone, opTypeMessageAlways, 0, 0, "robot message"},
    {0x11, "=", 4, gopAssign, opTypeMessageNone, opfArithmetic | opfSetSourceValue, 0,
     "arithmetic or assignment"},
    {0x12, "GetValue", 3, gopNone, opTypeMessageAlways, opfLongReply, 0, "robot message"},
    {0x13, nullptr, 4, gopNone, opTypeMessageAlways, 0, 0, "no name of its own"},
    {0x14, nullptr, 1, gopNone, opTypeMessageAlways, 0, 0, "no name of its own"},
    {0x15, "GetVersion", 6, gopNone, opTypeMessageAlways, opfLongReply, 0, "robot message"},
    {0x16, "DebugClearException", 1, gopNone, opTypeMessageAlways, 0, 0, "robot message"},
    {0x17, "callSub", 2, gopNone, opTypeMessageNone, 0, 0, "call a subroutine (byte 1 its number)"},
    {0x18, "+=", 7, gopAdd, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x19, "-=", 7, gopSubtract, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x1A, "*=", 7, gopMultiply, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x1B, "/=", 7, gopDivide, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x1C, "&=", 7, gopAnd, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x1D, "|=", 7, gopOr, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x1E, "= ~", 7, gopComplement, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x1F, "%=", 7, gopModulo, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x20, "getMemoryMap", 1, gopNone, opTypeMessageAlways, opfLongReply, 0, "robot message"},
    {0x21, "UploadPixelLCD", 4, gopNone, opTypeMessageAlways, opfLongReply, 0, "robot message"},
    {0x22, "UploadVEXLCD", 1, gopNone, opTypeMessageAlways, opfLongReply, 0, "robot message"},
    {0x23, nullptr, 4, gopNone, opTypeMessageAlways, 0, 0, "no name of its own"},
    {0x24, nullptr, 1, gopNone, opTypeMessageFlipped, 0, 0, "no name of its own"},
    {0x25, "StartTaskDL", 6, gopNone, opTypeMessageAlways, opfLongReply, 0, "robot message"},
    {0x26, "= ", 7, gopAssign, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x27, "BranchNear", 2, gopNone, opTypeMessageNone, 0, 0, "jump, one sign-and-magnitude byte"},
    {0x28, "= ", 6, gopAssign, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x29, "= ", 8, gopAssign, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x2A, nullptr, 4, gopNone, opTypeMessageNone, 0, 0, "bounds check: source, one value byte, limit byte"},
    {0x2B, "=", 3, gopAssign, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x2C, "=", 4, gopAssign, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x2D, "=", 4, gopAssign, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x2E, nullptr, 1, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0x2F, nullptr, 1, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0x30, nullptr, 7, gopAdd, opTypeMessageNone, opfArithmetic | opfLongReply, 0, "no name of its own"},
    {0x31, nullptr, 7, gopSubtract, opTypeMessageNone, opfArithmetic, 0, "no name of its own"},
    {0x32, nullptr, 7, gopMultiply, opTypeMessageAlways, opfArithmetic, 0, "no name of its own"},
    {0x33, nullptr, 7, gopDivide, opTypeMessageNone, opfArithmetic, 0, "no name of its own"},
    {0x34, "TestAndBranchSignedByteVarFar", 10, gopNone, opTypeMessageNone, 0, 0,
     "test and branch: signed bytes"},
    {0x35, "StartProcDL", 1, gopNone, opTypeMessageNone, opfLongReply, 0, "program instruction"},
    {0x36, "=", 5, gopAssign, opTypeMessageNone, opfArithmetic | opfSetSourceValue, 0,
     "arithmetic or assignment"},
    {0x37, "TestAndBranchUnsignedByteVarFar", 10, gopNone, opTypeMessageNone, 0, 0,
     "test and branch: unsigned bytes"},
    {0x38, "+=", 7, gopAdd, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x39, "-=", 7, gopSubtract, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x3A, "*=", 7, gopMultiply, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x3B, "/=", 7, gopDivide, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x3C, nullptr, 1, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0x3D, "TestAndBranchLongFar", 10, gopNone, opTypeMessageNone, 0, 0, "test and branch: longs"},
    {0x3E, "TestAndBranchIntFar", 10, gopNone, opTypeMessageNone, 0, 0, "test and branch: shorts"},
    {0x3F, "TestAndBranchFloatFar", 10, gopNone, opTypeMessageNone, 0, 0, "test and branch: floats"},
    {0x40, "deleteAllTasks", 1, gopNone, opTypeMessageAlways, 0, 0, "robot message"},
    {0x41, nullptr, 1, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0x42, nullptr, 3, gopNone, opTypeMessageAlways, 0, 0, "no name of its own"},
    {0x43, "wait10Msec", 4, gopNone, opTypeMessageNone, 0, 0, "program instruction"},
    {0x44, nullptr, 1, gopNone, opTypeMessageFlipped, 0, 0, "no name of its own"},
    {0x45, "TransferData", 6, gopNone, opTypeMessageAlways, opfLongReply, 70, "robot message"},
    {0x46, "uploadEventMap", 1, gopNone, opTypeMessageAlways, opfLongReply, 0, "robot message"},
    {0x47, nullptr, 4, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0x48, nullptr, 7, gopAdd, opTypeMessageNone, opfArithmetic, 0, "no name of its own"},
    {0x49, nullptr, 7, gopSubtract, opTypeMessageNone, opfArithmetic, 0, "no name of its own"},
    {0x4A, nullptr, 7, gopMultiply, opTypeMessageNone, opfArithmetic, 0, "no name of its own"},
    {0x4B, nullptr, 7, gopDivide, opTypeMessageNone, opfArithmetic, 0, "no name of its own"},
    {0x4C, nullptr, 7, gopAnd, opTypeMessageNone, opfArithmetic, 0, "no name of its own"},
    {0x4D, nullptr, 7, gopOr, opTypeMessageNone, opfArithmetic, 0, "no name of its own"},
    {0x4E, nullptr, 7, gopComplement, opTypeMessageNone, opfArithmetic, 0, "no name of its own"},
    {0x4F, nullptr, 7, gopModulo, opTypeMessageNone, opfArithmetic, 0, "no name of its own"},
    {0x50, "StopAllTasks", 1, gopNone, opTypeMessageAlways, 0, 0, "stops every task"},
    {0x51, "PlaySound", 2, gopNone, opTypeMessageAlways, 0, 0, "robot message"},
    {0x52, nullptr, 1, gopNone, opTypeMessageNone, opfLongReply, 0, "no name of its own"},
    {0x53, "SendI2CMsg", 10, gopNone, opTypeMessageNone, 0, 0, "program instruction"},
    {0x54, nullptr, 1, gopNone, opTypeMessageFlipped, 0, 0, "no name of its own"},
    {0x55, "ReadI2CMsg", 10, gopNone, opTypeMessageNone, 0, 0, "program instruction"},
    {0x56, nullptr, 1, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0x57, "TestAndBranchIntNear", 9, gopNone, opTypeMessageNone, 0, 0,
     "near twin of 0x3E, never the final opcode"},
    {0x58, "+=", 4, gopAdd, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x59, "-=", 4, gopSubtract, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x5A, "*=", 4, gopMultiply, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x5B, "/=", 4, gopDivide, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x5C, "&=", 4, gopAnd, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x5D, "|=", 4, gopOr, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x5E, "= ~", 4, gopComplement, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x5F, "%=", 4, gopModulo, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x60, "powerOff", 1, gopNone, opTypeMessageAlways, 0, 0, "robot message"},
    {0x61, "deleteTask", 2, gopNone, opTypeMessageAlways, 0, 0, "robot message"},
    {0x62, "SetDatalogNext", 3, gopNone, opTypeMessageFlipped, opfLongReply, 0, "robot message"},
    {0x63, "uploadMemoryContents", 4, gopNone, opTypeMessageAlways, opfLongReply, 0, "robot message"},
    {0x64, nullptr, 1, gopNone, opTypeMessageFlipped, 0, 0, "no name of its own"},
    {0x65, "DeleteFW", 6, gopNone, opTypeMessageAlways, 0, 100, "robot message"},
    {0x66, nullptr, 1, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0x67, "SystemFunction", 14, gopNone, opTypeMessageAlways, opfVariableLength, 0,
     "system function, variable length"},
    {0x68, "+=", 8, gopAdd, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x69, "-=", 8, gopSubtract, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x6A, "*=", 8, gopMultiply, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x6B, "/=", 8, gopDivide, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x6C, "&=", 8, gopAnd, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x6D, "|=", 8, gopOr, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x6E, "= ~", 8, gopComplement, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x6F, "%=", 8, gopModulo, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x70, "deleteAllSubs", 1, gopNone, opTypeMessageAlways, 0, 0, "robot message"},
    {0x71, "bStartTask", 2, gopNone, opTypeMessageAlways, 0, 0, "robot message"},
    {0x72, "BranchFar", 3, gopNone, opTypeMessageNone, 0, 0, "jump, sign bit and 15-bit magnitude"},
    {0x73, nullptr, 1, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0x74, nullptr, 1, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0x75, "StartFWDL", 6, gopNone, opTypeMessageAlways, opfLongReply, 70, "robot message"},
    {0x76, "= ", 5, gopAssign, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0x77, nullptr, 2, gopNone, opTypeMessageAlways, 0, 0, "no name of its own"},
    {0x78, nullptr, 1, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0x79, "TestAndBranchIntNear", 9, gopNone, opTypeMessageNone, 0, 0, "near twin, never the final opcode"},
    {0x7A, "SetDatalogNextEnhanced", 4, gopNone, opTypeMessageNone, 0, 0, "program instruction"},
    {0x7B, nullptr, 1, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0x7C, nullptr, 1, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0x7D, "= addrOf", 7, gopNone, opTypeMessageNone, 0, 0, "destination = RAM address of the source"},
    {0x7E, nullptr, 6, gopNone, opTypeMessageNone, 0, 0, "bounds check: source, word value, word limit"},
    {0x7F, "Switch", 7, gopNone, opTypeMessageNone, opfVariableLength, 0, "switch, two-byte case values"},
    {0x80, "ClearSound", 1, gopNone, opTypeMessageAlways, 0, 0, "robot message"},
    {0x81, "StopTask", 2, gopNone, opTypeMessageAlways, 0, 0, "stops the task of byte 1"},
    {0x82, nullptr, 3, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0x83, nullptr, 3, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0x84, nullptr, 1, gopNone, opTypeMessageFlipped, 0, 0, "no name of its own"},
    {0x85, nullptr, 1, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0x86, nullptr, 1, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0x87, "uploadEvent", 2, gopNone, opTypeMessageAlways, opfLongReply, 0, "robot message"},
    {0x88, "Switch", 7, gopNone, opTypeMessageNone, opfVariableLength, 0, "switch, one-byte case values"},
    {0x89, nullptr, 1, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0x8A, nullptr, 1, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0x8B, nullptr, 1, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0x8C, "=", 7, gopNone, opTypeMessageNone, 0, 0, "program instruction"},
    {0x8D, "=", 7, gopNone, opTypeMessageNone, 0, 0, "program instruction"},
    {0x8E, nullptr, 1, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0x8F, nullptr, 1, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0x90, nullptr, 1, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0x91, nullptr, 1, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0x92, nullptr, 3, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0x93, "SetEvent", 4, gopNone, opTypeMessageAlways, 0, 0, "robot message"},
    {0x94, nullptr, 1, gopNone, opTypeMessageFlipped, 0, 0, "no name of its own"},
    {0x95, nullptr, 1, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0x96, nullptr, 1, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0x97, nullptr, 2, gopNone, opTypeMessageFlipped, 0, 0, "no name of its own"},
    {0x98, nullptr, 1, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0x99, nullptr, 1, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0x9A, "=", 7, gopAssign, opTypeMessageNone, 0, 0, "arithmetic or assignment"},
    {0x9B, "TestAndBranchStringFar", 10, gopNone, opTypeMessageNone, 0, 0, "test and branch: strings"},
    {0x9C, nullptr, 2, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0x9D, nullptr, 2, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0x9E, "Switch", 7, gopNone, opTypeMessageNone, opfVariableLength, 0,
     "switch, dense table of one-byte offsets"},
    {0x9F, "Switch", 7, gopNone, opTypeMessageNone, opfVariableLength, 0,
     "switch, dense table of two-byte offsets"},
    {0xA0, "=", 7, gopNone, opTypeMessageNone, 0, 0, "program instruction"},
    {0xA1, nullptr, 2, gopNone, opTypeMessageAlways, 0, 0, "no name of its own"},
    {0xA2, "setMessageWordMailbox", 3, gopNone, opTypeMessageSetMsg, opfLongReply, 0, "robot message"},
    {0xA3, "DrawOnGraphicsLCDDisplay", 16, gopNone, opTypeMessageNone, opfVariableLength, 0,
     "graphics display, variable length"},
    {0xA4, "uploadDatalog", 5, gopNone, opTypeMessageAlways, opfLongReply, 0, "robot message"},
    {0xA5, "UnlockFW", 6, gopNone, opTypeMessageAlways, opfLongReply, 200, "robot message"},
    {0xA6, "SendMessage", 4, gopNone, opTypeMessageNone, 0, 0, "program instruction"},
    {0xA7, "=", 7, gopNone, opTypeMessageNone, 0, 0, "program instruction"},
    {0xA8, nullptr, 10, gopNone, opTypeMessageNone, opfArithmetic, 0, "three operands: dest = a + b"},
    {0xA9, nullptr, 10, gopNone, opTypeMessageNone, opfArithmetic, 0, "three operands: dest = a - b"},
    {0xAA, nullptr, 10, gopNone, opTypeMessageNone, opfArithmetic, 0, "three operands: dest = a * b"},
    {0xAB, "=", 7, gopNone, opTypeMessageNone, 0, 0, "program instruction"},
    {0xAC, "=", 7, gopNone, opTypeMessageNone, 0, 0, "program instruction"},
    {0xAD, "=", 7, gopNone, opTypeMessageNone, 0, 0, "program instruction"},
    {0xAE, "=", 7, gopNone, opTypeMessageNone, 0, 0, "program instruction"},
    {0xAF, "=", 7, gopNone, opTypeMessageNone, 0, 0, "program instruction"},
    {0xB0, "ExitEventMonitor", 1, gopNone, opTypeMessageNone, 0, 0, "leaves the event monitor"},
    {0xB1, nullptr, 2, gopNone, opTypeMessageAlways, 0, 0, "no name of its own"},
    {0xB2, "SendMessageShort", 3, gopNone, opTypeMessageAlways, opfLongReply, 0, "robot message"},
    {0xB3, "setMessageWordParm", 4, gopNone, opTypeMessageSetMsg, opfLongReply, 0, "robot message"},
    {0xB4, "StartEventMonitorShort", 5, gopNone, opTypeMessageNone, 0, 0,
     "event monitor, short displacement"},
    {0xB5, "StartEventMonitorLong", 6, gopNone, opTypeMessageNone, 0, 0, "event monitor, long displacement"},
    {0xB6, "uploadTimers", 1, gopNone, opTypeMessageAlways, opfLongReply, 0, "robot message"},
    {0xB7, nullptr, 2, gopNone, opTypeMessageAlways, 0, 0, "no name of its own"},
    {0xB8, "+=", 5, gopAdd, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0xB9, "-=", 5, gopSubtract, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0xBA, "*=", 5, gopMultiply, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0xBB, "/=", 5, gopDivide, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0xBC, "&=", 5, gopAnd, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0xBD, "|=", 5, gopOr, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0xBE, "= ~", 5, gopComplement, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0xBF, "%=", 5, gopModulo, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0xC0, nullptr, 1, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0xC1, "deleteSubroutine", 2, gopNone, opTypeMessageAlways, 0, 0, "robot message"},
    {0xC2, nullptr, 3, gopNone, opTypeMessageAlways, opfLongReply, 0, "no name of its own"},
    {0xC3, "SendRCXMessageWithParm", 10, gopNone, opTypeMessageNone, 0, 0, "program instruction"},
    {0xC4, nullptr, 1, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0xC5, "PlayTone", 7, gopNone, opTypeMessageAlways, 0, 0, "robot message"},
    {0xC6, nullptr, 1, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0xC7, "clearAllItems", 3, gopNone, opTypeMessageAlways, 0, 0, "robot message"},
    {0xC8, "+=", 4, gopAdd, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0xC9, "-=", 4, gopSubtract, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0xCA, "*=", 4, gopMultiply, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0xCB, "/=", 4, gopDivide, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0xCC, "&=", 4, gopAnd, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0xCD, "|=", 4, gopOr, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0xCE, "= ~", 4, gopComplement, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0xCF, "%=", 4, gopModulo, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0xD0, nullptr, 1, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0xD1, nullptr, 2, gopNone, opTypeMessageAlways, 0, 0, "no name of its own"},
    {0xD2, "RemoteCommands", 3, gopNone, opTypeMessageAlways, 0, 0, "robot message"},
    {0xD3, "=", 7, gopAssign, opTypeMessageAlways, opfArithmetic | opfSetSourceValue, 0, "robot message"},
    {0xD4, "uploadGlobals", 4, gopNone, opTypeMessageAlways, opfLongReply, 0, "robot message"},
    {0xD5, nullptr, 1, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0xD6, "uploadDevices", 1, gopNone, opTypeMessageAlways, opfLongReply, 0, "robot message"},
    {0xD7, nullptr, 1, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0xD8, "+=", 5, gopAdd, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0xD9, "-=", 5, gopSubtract, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0xDA, "*=", 5, gopMultiply, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0xDB, "/=", 5, gopDivide, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0xDC, "&=", 5, gopAnd, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0xDD, "|=", 5, gopOr, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0xDE, "= ~", 5, gopComplement, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0xDF, "%=", 5, gopModulo, opTypeMessageNone, opfArithmetic, 0, "arithmetic or assignment"},
    {0xE0, nullptr, 1, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0xE1, nullptr, 2, gopNone, opTypeMessageAlways, 0, 0, "no name of its own"},
    {0xE2, "DebugSuspendResume", 3, gopNone, opTypeMessageAlways, opfLongReply, 0, "robot message"},
    {0xE3, "writeProgramMemoryContents", 6, gopNone, opTypeMessageAlways, 0, 15, "robot message"},
    {0xE4, "DebugSetBreak", 5, gopNone, opTypeMessageAlways, opfLongReply, 0, "robot message"},
    {0xE5, "SetDisplayVariable", 6, gopNone, opTypeMessageAlways, 0, 0, "robot message"},
    {0xE6, "uploadMemoryContentsBig", 6, gopNone, opTypeMessageAlways, opfLongReply, 0, "robot message"},
    {0xE7, "Special Math", 8, gopNone, opTypeMessageNone, 0, 0, "program instruction"},
    {0xE8, "Breakpoint", 1, gopNone, opTypeMessageNone, 0, 0, "debugger breakpoint"},
    {0xE9, "PlayToneImmediate", 7, gopNone, opTypeMessageNone, 0, 0, "program instruction"},
    {0xEA, nullptr, 1, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0xEB, "BTLinkIO", 1, gopNone, opTypeMessageNone, opfVariableLength, 0,
     "Bluetooth link I/O, variable length"},
    {0xEC, "NXTMessageIO", 1, gopNone, opTypeMessageNone, opfVariableLength, 0,
     "NXT message I/O, variable length"},
    {0xED, "NxtFileIO", 1, gopNone, opTypeMessageNone, opfVariableLength, 0, "NXT file I/O, variable length"},
    {0xEE, "HSLinkIO", 8, gopNone, opTypeMessageNone, 0, 0, "program instruction"},
    {0xEF, "String Op", 15, gopNone, opTypeMessageNone, opfVariableLength, 0,
     "string operation, variable length"},
    {0xF0, "setMessage2WordParm", 6, gopNone, opTypeMessageSetMsg, opfLongReply, 0, "robot message"},
    {0xF1, nullptr, 8, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0xF2, nullptr, 3, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0xF3, nullptr, 4, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0xF4, "DebugSetProgramCounter", 5, gopNone, opTypeMessageAlways, opfLongReply, 0, "robot message"},
    {0xF5, nullptr, 5, gopNone, opTypeMessageNone, 0, 0, "no name of its own"},
    {0xF6, "Return", 1, gopNone, opTypeMessageNone, 0, 0, "return from a subroutine or task"},
    {0xF7, "setMessage", 2, gopNone, opTypeMessageSetMsg, opfLongReply, 0, "robot message"},
    {0xF8, "+=", 7, gopAdd, opTypeMessageNone, 0, 0, "arithmetic or assignment"},
    {0xF9, "-=", 7, gopSubtract, opTypeMessageNone, 0, 0, "arithmetic or assignment"},
    {0xFA, "*=", 7, gopMultiply, opTypeMessageNone, 0, 0, "arithmetic or assignment"},
    {0xFB, "/=", 7, gopDivide, opTypeMessageNone, 0, 0, "arithmetic or assignment"},
    {0xFC, "&=", 7, gopAnd, opTypeMessageNone, 0, 0, "arithmetic or assignment"},
    {0xFD, "|=", 7, gopOr, opTypeMessageNone, 0, 0, "arithmetic or assignment"},
    {0xFE, "= ~", 7, gopComplement, opTypeMessageNone, 0, 0, "arithmetic or assignment"},
    {0xFF, "%=", 7, gopModulo, opTypeMessageNone, 0, 0, "arithmetic or assignment"},
};

// One row per generic operation, in the order of their codes, which TableInStep checks. Exclusive
// or, negation and the two shifts occur in no opcode row, so this table is the only source of
// their names.
constexpr GenericOperationRow kGenericOperationTable[kGenericOperationCount] = {
    {gopAssign, "="},      {gopXorAssign, "^="},   {gopNegate, "= -"}, {gopComplement, "= ~"},
    {gopShiftLeft, "<<="}, {gopShiftRight, ">>="}, {gopAdd, "+="},     {gopSubtract, "-="},
    {gopMultiply, "*="},   {gopDivide, "/="},      {gopModulo, "%="},  {gopAnd, "&="},
    {gopOr, "|="},
};

namespace {

// The table is indexed by opcode; the enumeration names rows that must exist as described.
constexpr bool TableInStep() {
    // A missing or swapped row shows up as a code that differs from its index. Rows left out at
    // the end would be filled with zeros and fail the same test, and a length of 0 is refused
    // because code that steps through a program by lengths would never advance.
    for (int i = 0; i < 256; ++i) {
        if (kOpcodeTable[i].nCode != i || kOpcodeTable[i].nLength == 0) {
            return false;
        }
        // A twin with bit 3 set reads the long-reply bit of its partner, so it carries none.
        if ((i & 0x08) && (kOpcodeTable[i].nFlags & opfLongReply)) {
            // BuildReplyMap drops bit 3 of the opcode, so a long-reply flag on 0x1A would land on
            // the bit of 0x12 and silently change the answer for that one. The flag therefore
            // belongs on the row with bit 3 clear.
            return false;
        }
    }
    // The generic codes have to run without gaps from gopAssign to gopOr, because
    // IsArithmeticOpcode recognises them by that range alone.
    for (int i = 0; i < kGenericOperationCount; ++i) {
        if (kGenericOperationTable[i].nCode != gopAssign + i) {
            return false;
        }
    }
    return true;
}
// Evaluated by the compiler, so a wrong row costs a failed build and nothing at run time.
static_assert(TableInStep(), "opcode rows out of step with their codes");
// These lines tie named constants to the lengths of their rows. If a constant is renumbered or a
// row's length edited, the build stops here. A near branch is the opcode and one offset byte, 2 in
// all; a far branch has a two-byte offset and takes 3.
static_assert(kOpcodeTable[opcBranchNear].nLength == 2 && kOpcodeTable[opcBranchFar].nLength == 3);
static_assert(kOpcodeTable[opcTestAndBranchIntFar].nLength == 10 && kOpcodeTable[opcReturn].nLength == 1);
// The short and the long form differ by the one extra byte of the displacement, 5 against 6.
static_assert(kOpcodeTable[opcStartEventMonitorShort].nLength == 5 &&
              kOpcodeTable[opcStartEventMonitorLong].nLength == 6);
static_assert(kOpcodeTable[opcBoundsCheckByte].nLength == 4 && kOpcodeTable[opcBoundsCheckWord].nLength == 6);
static_assert(kOpcodeTable[opcAdd3].nLength == 10 && kOpcodeTable[opcCallSub].nLength == 2);
// The length in a switch row is not the whole instruction, so the flag must be present for
// IsVariableLengthOpcode to tell callers so.
static_assert(kOpcodeTable[opcSwitchByteCases].nFlags & opfVariableLength);

// Each arithmetic block holds its operations in the order the code generator counts them.
constexpr bool BlockInOrder(int nFirst, int nCount) {
    // Compares the generic operation of each row from nFirst on with the expected order. For the
    // eight rows from 0x58 that is add, subtract, multiply, divide, and, or, complement, modulo,
    // so k = 3 has to find divide at 0x5B.
    for (int k = 0; k < nCount; ++k) {
        if (kOpcodeTable[nFirst + k].nGeneric != kArithmeticBlockOrder[k]) {
            return false;
        }
    }
    return true;
}
// This order is what lets an opcode be formed as the first code of a block plus the number of the
// operation. The blocks checked with a count of 4 have only add, subtract, multiply and divide;
// adding 4 or more to their first code would reach an unrelated opcode, as 0x34, a test and
// branch, follows 0x33.
static_assert(BlockInOrder(opcShortArithmetic, 8) && BlockInOrder(opcLongArithmetic, 8) &&
              BlockInOrder(opcUnsignedByteArithmetic, 4) && BlockInOrder(opcFloatArithmetic, 4) &&
              BlockInOrder(opcByteArithmetic, 8) && BlockInOrder(opcShortByByteConstantArithmetic, 8) &&
              BlockInOrder(opcLongConstantArithmetic, 8) && BlockInOrder(opcShortByteIndexArithmetic, 8) &&
              BlockInOrder(opcShortByByteArithmetic, 8) &&
              BlockInOrder(opcShortByteIndexConstantArithmetic, 8) &&
              BlockInOrder(opcShortDeviceArithmetic, 8));
// The named assignments are the table's "=" rows of their lengths.
constexpr bool AssignmentIs(uint8_t nCode, int nLength) {
    // Goes by the generic operation and not by the name, because assignment rows are spelled both
    // "=" and "= ", with a blank.
    return kOpcodeTable[nCode].nGeneric == gopAssign && kOpcodeTable[nCode].nLength == nLength;
}
// Several assignments share a length: 4 fits 0x11, 0x2C and 0x2D. The check therefore catches a
// constant that points at a row of another kind or size, but two constants of equal length could
// be exchanged without failing here.
static_assert(AssignmentIs(opcSetSourceValueByteConstant, 4) && AssignmentIs(opcAssignLong, 7) &&
              AssignmentIs(opcAssignLongWordConstant, 6) && AssignmentIs(opcAssignLongConstant, 8) &&
              AssignmentIs(opcAssignByByteConstant, 3) && AssignmentIs(opcAssignByWordConstant, 4) &&
              AssignmentIs(opcAssignByByte, 4) && AssignmentIs(opcSetSourceValueByteIndex, 5) &&
              AssignmentIs(opcAssignLongByteConstant, 5) && AssignmentIs(opcAssignByte, 7) &&
              AssignmentIs(opcSetSourceValue, 6) && AssignmentIs(opcSetSourceValueLong, 7));

// Each named message is the row of that name, and a message.
constexpr bool RowIs(uint8_t nCode, std::string_view strName) {
    // The null test comes first because a string_view must not be built from a null pointer, and
    // many rows have no name. opcStartProcDL is let through by code, since its row has the type
    // opTypeMessageNone although it is listed among the messages.
    return kOpcodeTable[nCode].pszName && std::string_view(kOpcodeTable[nCode].pszName) == strName &&
           (kOpcodeTable[nCode].nMessageType != opTypeMessageNone || nCode == opcStartProcDL);
}
// The names are compared exactly, including case: "deleteTask" starts small and "StopTask" does
// not. Renaming a row means changing the text here too. Two of the constants share the name "=",
// and for them AssignmentIs adds the check of the length.
static_assert(RowIs(opcDebugGetStatus, "DebugGetStatus") && RowIs(opcGet4ByteValue, "Get4ByteValue") &&
              RowIs(opcSetSourceValue, "=") && RowIs(opcAlive, "Alive") && RowIs(opcGetValue, "GetValue") &&
              RowIs(opcGetVersion, "GetVersion") && RowIs(opcDebugClearException, "DebugClearException") &&
              RowIs(opcStartTaskDL, "StartTaskDL") && RowIs(opcStartProcDL, "StartProcDL") &&
              RowIs(opcDeleteAllTasks, "deleteAllTasks") && RowIs(opcTransferData, "TransferData") &&
              RowIs(opcUploadEventMap, "uploadEventMap") && RowIs(opcStopAllTasks, "StopAllTasks") &&
              RowIs(opcPlaySound, "PlaySound") && RowIs(opcUploadMemoryContents, "uploadMemoryContents") &&
              RowIs(opcDeleteFW, "DeleteFW") && RowIs(opcDeleteAllSubs, "deleteAllSubs") &&
              RowIs(opcBStartTask, "bStartTask") && RowIs(opcStartFWDL, "StartFWDL") &&
              RowIs(opcStopTask, "StopTask") && RowIs(opcUploadEvent, "uploadEvent") &&
              RowIs(opcUploadDatalog, "uploadDatalog") && RowIs(opcUnlockFW, "UnlockFW") &&
              RowIs(opcClearAllItems, "clearAllItems") && RowIs(opcSetSourceValueLong, "=") &&
              RowIs(opcUploadGlobals, "uploadGlobals") &&
              RowIs(opcDebugSuspendResume, "DebugSuspendResume") &&
              RowIs(opcWriteProgramMemoryContents, "writeProgramMemoryContents") &&
              RowIs(opcDebugSetBreak, "DebugSetBreak") &&
              RowIs(opcUploadMemoryContentsBig, "uploadMemoryContentsBig") &&
              RowIs(opcDebugSetProgramCounter, "DebugSetProgramCounter") &&
              RowIs(opcSetMessage, "setMessage") && RowIs(opcSystemFunction, "SystemFunction") &&
              RowIs(opcSetMessageWordMailbox, "setMessageWordMailbox") &&
              RowIs(opcSetMessageWordParm, "setMessageWordParm") && RowIs(opcUploadTimers, "uploadTimers") &&
              RowIs(opcRemoteCommands, "RemoteCommands") && RowIs(opcUploadDevices, "uploadDevices") &&
              RowIs(opcSetMessage2WordParm, "setMessage2WordParm") &&
              RowIs(opcGetMemoryMap, "getMemoryMap") && RowIs(opcSetDatalogNext, "SetDatalogNext") &&
              RowIs(opcSendMessageShort, "SendMessageShort") && RowIs(opcDeleteTask, "deleteTask") &&
              RowIs(opcDeleteSubroutine, "deleteSubroutine"));

// The program instructions the link also knows by name: the row of that name.
constexpr bool InstructionIs(uint8_t nCode, std::string_view strName) {
    // Like RowIs but without the message type, because the rows checked below all have
    // opTypeMessageNone and would fail the stricter test.
    return kOpcodeTable[nCode].pszName && std::string_view(kOpcodeTable[nCode].pszName) == strName;
}
// The text must match the row to the letter, such as the blank in "Special Math".
static_assert(InstructionIs(opcSetDatalogNextEnhanced, "SetDatalogNextEnhanced") &&
              InstructionIs(opcDrawOnGraphicsLCDDisplay, "DrawOnGraphicsLCDDisplay") &&
              InstructionIs(opcSendMessage, "SendMessage") &&
              InstructionIs(opcSendRCXMessageWithParm, "SendRCXMessageWithParm") &&
              InstructionIs(opcSpecialMath, "Special Math") &&
              InstructionIs(opcExitEventMonitor, "ExitEventMonitor"));

// Copies the length column into a flat byte array, so that GetOpcodeLength needs one index and no
// access to the full rows.
constexpr std::array<uint8_t, 256> BuildLengths() {
    std::array<uint8_t, 256> a{};
    for (int i = 0; i < 256; ++i) {
        a[i] = kOpcodeTable[i].nLength;
    }
    return a;
}
// Packs the two-bit message types four to a byte, which makes 256 opcodes fit in 64 bytes.
// GetMessageOpcodeType unpacks them and has to use the same layout.
constexpr std::array<uint8_t, 64> BuildMessageMap() {
    std::array<uint8_t, 64> a{};
    for (int i = 0; i < 256; ++i) {
        // The upper six bits of the opcode choose the byte and the lower two the position in it.
        // For 0xA2 that is byte 40 and, as 0xA2 & 3 is 2, a shift of 4. The mask with 3 keeps a
        // type from spilling into its neighbour's bits.
        a[i >> 2] = static_cast<uint8_t>(a[i >> 2] | (kOpcodeTable[i].nMessageType & 3) << ((i & 3) * 2));
    }
    return a;
}
// One bit per opcode, but bit 3 of the opcode takes no part, so 256 opcodes need 128 bits, or 16
// bytes, and a message and its repeated form with bit 3 flipped share one bit.
constexpr std::array<uint8_t, 16> BuildReplyMap() {
    std::array<uint8_t, 16> a{};
    for (int i = 0; i < 256; ++i) {
        if (kOpcodeTable[i].nFlags & opfLongReply) {
            // The high half of the opcode is the byte and its low three bits are the bit. 0x12
            // sets bit 2 of byte 1 and 0x15 sets bit 5 of the same byte, which together make 0x24.
            a[i >> 4] = static_cast<uint8_t>(a[i >> 4] | 1 << (i & 7));
        }
    }
    return a;
}
} // namespace

// These arrays are computed from the rows by the compiler, so they are complete before any code
// runs, static initialisers of other sources included.
constexpr std::array<uint8_t, 256> nOpcodeLengths = BuildLengths();
constexpr std::array<uint8_t, 64> messageOpMap = BuildMessageMap();
constexpr std::array<uint8_t, 16> messageOpReplyLengthMap = BuildReplyMap();

namespace {
// A short alias for the assertion that follows. When a long-reply flag is added to a row or taken
// away, that assertion fails until its byte is changed as well: byte 15 is 0x91 because 0xF0, 0xF4
// and 0xF7 set bits 0, 4 and 7.
constexpr const std::array<uint8_t, 16>& kReplyMap = messageOpReplyLengthMap;
// The bytes the firmware expects, as its own header prints them.
static_assert(kReplyMap[0] == 0x02 && kReplyMap[1] == 0x24 && kReplyMap[2] == 0x27 && kReplyMap[3] == 0x21 &&
              kReplyMap[4] == 0x60 && kReplyMap[5] == 0x04 && kReplyMap[6] == 0x0C && kReplyMap[7] == 0x20 &&
              kReplyMap[8] == 0x80 && kReplyMap[9] == 0x00 && kReplyMap[10] == 0x34 &&
              kReplyMap[11] == 0x4C && kReplyMap[12] == 0x04 && kReplyMap[13] == 0x50 &&
              kReplyMap[14] == 0x54 && kReplyMap[15] == 0x91);

// Room for the 256 opcodes and the generic codes behind them. A generic code of 300 or more would
// stop the build, because BuildNameSlots runs during compilation, where an index past the end of
// the array is an error.
constexpr int kNameSlots = 300;

// The 300 name slots: every row's name and every generic operation's; an opcode with bit 3 clear
// lends its name to its unnamed twin, since the link flips bit 3 of a repeated message.
constexpr std::array<const char*, kNameSlots> BuildNameSlots() {
    // All slots start as null, and null means "no name" to each later step, so a code that neither
    // table mentions stays unnamed.
    std::array<const char*, kNameSlots> a{};
    for (const OpcodeRow& row : kOpcodeTable) {
        a[row.nCode] = row.pszName;
    }
    // Filled before the borrowing below, which looks at the opcode slots only and leaves the
    // generic ones as they are.
    for (const GenericOperationRow& row : kGenericOperationTable) {
        a[row.nCode] = row.pszName;
    }
    // Reads names from codes with bit 3 clear and writes to codes with bit 3 set, so the order of
    // the loop does not matter and a borrowed name is never lent on.
    for (int c = 0; c < 256; ++c) {
        // An own name always wins. 0x4D has none and takes "TransferData" from 0x45, but 0x3D
        // keeps "TestAndBranchLongFar" although 0x35 has a name to lend. 0x49 stays empty, because
        // 0x41 is unnamed too.
        if (!(c & 0x08) && a[c] && !a[c ^ 0x08]) {
            a[c ^ 0x08] = a[c];
        }
    }
    return a;
}
constexpr std::array<const char*, kNameSlots> kOpcodeNameSlots = BuildNameSlots();

// Accepts any int: negative codes and codes from 300 up give null, the same answer as an unnamed
// slot. The pointers lead to string literals, so nobody frees them.
const char* SlotName(int nCode) {
    return nCode >= 0 && nCode < kNameSlots ? kOpcodeNameSlots[nCode] : nullptr;
}

} // namespace

// Length in bytes from the table; for an opcode of variable length this is only the row's figure,
// so ask IsVariableLengthOpcode as well.
uint8_t GetOpcodeLength(int16_t nCode) {
    // Generic operations lie above the byte range and have no row; they count as one byte long.
    if (nCode >= 256) {
        return 1;
    }
    // The cast keeps the low byte, so a code that was sign-extended on its way still finds its
    // row: -97 becomes 0x9F, whose length is 7.
    return nOpcodeLengths[static_cast<uint8_t>(nCode)];
}

// Reverses the packing of BuildMessageMap: take the byte of the group of four, shift the wanted
// pair down and mask it. 0x62 reads byte 24 shifted by 4. The result is one of the opTypeMessage
// values.
int GetMessageOpcodeType(uint8_t nOpcode) {
    return (messageOpMap[nOpcode >> 2] >> ((nOpcode & 3) * 2)) & 3;
}

// Looks at the row of exactly this byte. Most rows hold 0, and the twin with bit 3 set is not
// folded in: 0x45 gives 70 and 0x4D gives 0.
int GetRobotProcessingDelayMsec(uint8_t nOpcode) {
    return kOpcodeTable[nOpcode].nProcessingDelayMsec;
}

// A twin with bit 3 set gets the answer of its partner: 0x1A reads the same bit as 0x12 and gives
// true, although its own row is an arithmetic one. The question therefore makes sense only for
// bytes that were sent as messages.
bool IsLongReplyOpcode(uint8_t nOpcode) {
    return (messageOpReplyLengthMap[nOpcode >> 4] >> (nOpcode & 7)) & 1;
}

// True for rows with the arithmetic flag and for the generic operations themselves. The flag
// decides, not the generic column: 0xF8 maps to gopAdd but has no flag, so it gives false, while
// 0xA8 has the flag without a generic operation and gives true.
bool IsArithmeticOpcode(int nCode) {
    if (nCode >= 0 && nCode < 256) {
        return kOpcodeTable[nCode].nFlags & opfArithmetic;
    }
    // Reached for codes outside 0 to 255 only; the two limits are the first and last generic
    // operation, so a new one has to go between them to be recognised.
    return nCode >= gopAssign && nCode <= gopOr;
}

// Reduces the many typed forms of an operation to one code: 0x08, 0x58 and 0xC8 all give gopAdd.
int GetGenericOperation(int nCode) {
    if (nCode >= 0 && nCode < 256 && kOpcodeTable[nCode].nGeneric != gopNone) {
        return kOpcodeTable[nCode].nGeneric;
    }
    // A code without a generic operation comes back unchanged, 0x27 as 0x27, and so does a generic
    // code. Callers can pass either kind, but have to compare the result with the gop values
    // before treating it as an operation.
    return nCode;
}

// Covers gopAssign itself and each row that maps to it, such as 0x05 and 0x9A. Rows that are named
// "=" but have gopNone, such as 0x8C, are not included.
bool IsAssignmentOpcode(int nCode) {
    return GetGenericOperation(nCode) == gopAssign;
}

// These are named one by one because the table has no flag for them. The last test is a range, so
// it also takes in whatever opcode is numbered between opcSignedByteToShort and opcLongToShort.
bool IsDirectAssignmentOpcode(int nCode) {
    return nCode == opcFloatToLong || nCode == opcShortToLong || nCode == opcAssignByteDirect ||
           nCode == opcUnsignedByteToShort || (nCode >= opcSignedByteToShort && nCode <= opcLongToShort);
}

// The flag stands on four rows: 0x05, 0x11, 0x36 and 0xD3. The range test comes first because
// generic codes would index past the end of the table.
bool IsSetSourceValueOpcode(int nCode) {
    return nCode >= 0 && nCode < 256 && (kOpcodeTable[nCode].nFlags & opfSetSourceValue);
}

// When true, GetOpcodeLength alone does not tell where the next instruction starts. Codes outside
// the byte range give false.
bool IsVariableLengthOpcode(int nCode) {
    return nCode >= 0 && nCode < 256 && (kOpcodeTable[nCode].nFlags & opfVariableLength);
}

namespace {
// The own or borrowed name, else the generic operation's for arithmetic; null when neither.
const char* LookUpName(int nCode) {
    // The name slot is asked first, so a borrowed name goes before the generic one: 0x4D is
    // "TransferData" and not "|=".
    if (const char* p = SlotName(nCode)) {
        return p;
    }
    // Gives unnamed arithmetic rows the sign of their operation, so 0x30 becomes "+=" and 0x49
    // "-=". 0xA9 is arithmetic without a generic operation; GetGenericOperation returns the code
    // itself, its slot is empty, and the result is null.
    if (IsArithmeticOpcode(nCode)) {
        return SlotName(GetGenericOperation(nCode));
    }
    return nullptr;
}
} // namespace

// Never returns an empty answer for an unnamed code, but a text that shows the code.
std::string GetOpcodeName(int nCode) {
    if (const char* p = LookUpName(nCode)) {
        return p;
    }
    char sz[48];
    // The code is printed in hexadecimal, at least two places wide and filled with a blank: 0xA9
    // gives 'A9' and 0x07 gives ' 7'. A negative code prints as eight digits, which still fits the
    // buffer.
    std::snprintf(sz, sizeof sz, "Unknown opcode '%2X'", static_cast<unsigned>(nCode));
    return sz;
}

// Names a request as a message, where the table's sign would say little: the special cases are
// tested before GetOpcodeName is asked.
std::string GetMessageName(int nOpcode) {
    if (nOpcode == opcGet4ByteValue) {
        return "Get4ByteValue";
    }
    if (nOpcode == opcGetValue) {
        return "GetValue";
    }
    // Without this step the four rows concerned would all be shown as "=".
    if (IsSetSourceValueOpcode(nOpcode)) {
        return "SetSourceValue";
    }
    // The generic assignment has no row of its own, and its name slot would give "=" here.
    if (nOpcode == gopAssign) {
        return "Assign";
    }
    return GetOpcodeName(nOpcode);
}

// Names the reply to a request, given the request's opcode. For a byte as it was received from the
// robot use GetReplyNameOfReplyByte, which first works out the request.
std::string GetReplyName(int nOpcode) {
    if (nOpcode == gopAssign) {
        return "Reply to 'Assign'";
    }
    // Only this one opcode is replaced here; 0xD3, which also has the set-source-value flag, comes
    // out as "Reply to '='" when it is passed in directly.
    if (nOpcode == opcSetSourceValue) {
        return "Reply to 'SetSourceValue'";
    }
    if (const char* p = LookUpName(nOpcode)) {
        return std::string("Reply to '") + p + "'";
    }
    // The code itself is not part of this text, unlike in GetOpcodeName, so a caller who wants it
    // shown has to add it.
    return "Unknown opcode name";
}

std::string GetReplyNameOfReplyByte(uint8_t nReplyByte) {
    // A reply byte is the complement of the request's opcode, and bit 3 is cleared to undo the
    // flip of a repeated message. 0xEF and 0xE7 complement to 0x10 and 0x18, and both end as 0x10,
    // "Reply to 'Alive'".
    const int nRequest = uint8_t(~nReplyByte) & 0xF7;
    // Widens the single case in GetReplyName to all rows with the flag: the reply byte 0x2C
    // belongs to 0xD3 and gives "Reply to 'SetSourceValue'". Those rows have bit 3 clear, so the
    // mask above does not lose them.
    if (IsSetSourceValueOpcode(nRequest)) {
        return "Reply to 'SetSourceValue'";
    }
    return GetReplyName(nRequest);
}
