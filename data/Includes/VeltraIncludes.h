//
// VeltraIncludes.h: the robot language's built-in names. Every program is compiled after this
// file: the virtual machine's opcodes and operand source types, the device identifiers of the
// configuration lines, the robot's built-in variables and the intrinsic procedures with the
// byte-code each call becomes. Names that exist only on some controllers are guarded with the
// platform's predefined symbol (RCX, NXT, TETRIX).
//

//
// The operand source types: the first byte of every operand in the byte-code.
//
typedef enum
{
  // The numbers are written out because they go into the byte-code, where the compiler and the
  // machine that runs the program must agree on them. Reordering the lines is harmless,
  // renumbering is not. The numbers 0, 3, 14, 17, 21, 23 and 32 have no name here.
  sourceTypeTimer100                           = 1,
  sourceTypeImmediate                          = 2,
  sourceTypeRandom                             = 4,
  // A source type says what kind of thing an operand is, and an index says which one. With the
  // declarations further down, motor[motorC] is source type 5 with index 2.
  sourceTypeMotor                              = 5,
  sourceTypeIntrinsicIndexedByVariable         = 6,
  sourceTypeIndirectIntrinsic                  = 7,
  sourceTypeCameraParms                        = 8,
  // Two variables below, Sensor and SensorValue, are declared on this number, so a change here
  // affects both.
  sourceTypeSensor                             = 9,
  sourceTypeSensorType                         = 10,
  sourceTypeSensorMode                         = 11,
  sourceTypeSensorRaw                          = 12,
  sourceTypeSensorBoolean                      = 13,
  sourceTypeMessageStuff                       = 15,
  sourceTypeFloatDuringInactivePWM             = 16,
  sourceTypeEventType                          = 18,
  sourceTypeEventSource                        = 19,
  sourceTypeEventCounts                        = 20,
  // The three timer source types are 22, 26 and 1 for Timer1, Timer10 and Timer100. They follow no
  // pattern, so one cannot be computed from another.
  sourceTypeTimer1                             = 22,
  // One number serves the whole family of system parameters declared with variableIndex; the index
  // tells them apart. For example nVolume is source type 24 with index 30, and bSoundActive is 24
  // with index 31.
  sourceTypeSystemInfo                         = 24,
  sourceTypeEventState                         = 25,
  sourceTypeTimer10                            = 26,
  sourceTypeEventClicks                        = 27,
  sourceTypeEventUpper                         = 28,
  sourceTypeEventLower                         = 29,
  sourceTypeEventHysteresis                    = 30,
  sourceTypeEventDuration                      = 31,
  sourceTypeServoMinPos                        = 33,
  sourceTypeServoMaxPos                        = 34,
  sourceTypeServoEnabled                       = 35,
  // Separate from sourceTypeServoValue (38), though the variables built on the two take the same
  // TServoIndex subscripts. Code that handles one does not cover the other by itself.
  sourceTypeServo                              = 36,
  sourceTypeMotorPWM                           = 37,
  sourceTypeServoValue                         = 38,
  sourceTypeServoChangeRate                    = 39,
  sourceTypeI2CBytesReady                      = 40,
  sourceTypeI2CStatus                          = 41,
  sourceTypeSensorSubType                      = 42,
  sourceTypeGlobalWord                         = 43,
  sourceTypeIndirectWord                       = 44,
  // The signed and unsigned byte forms are not neighbours: 45 and 52 for a single byte, 46 and 60
  // for an array. Code that needs the signedness has to test for the names, not for an offset.
  sourceTypeSignedByte                         = 45,
  sourceTypeSignedByteArray                    = 46,
  sourceTypeWordArray                          = 47,
  sourceTypeLongArray                          = 48,
  sourceTypeSecondAreaWord                     = 49,
  sourceTypeConstantPool                       = 50,
  sourceTypeFunctionReturn                     = 51,
  sourceTypeUnsignedByte                       = 52,
  sourceTypeMotorRunState                      = 53,
  sourceTypeMotorEncoder                       = 54,
  sourceTypeMotorEncoderTarget                 = 55,
  sourceTypeMotorPIDSpeedCtrl                  = 56,
  sourceTypeMotorReflected                     = 57,
  sourceTypeWordAddressed                      = 58,
  sourceTypeWordNoAddress                      = 59,
  sourceTypeUnsignedByteArray                  = 60,
  sourceTypeExternalAddress                    = 61,
  sourceTypeIndirectOffset                     = 62,
  // The highest number in the list. Every source type here therefore fits in six bits, and a new
  // one should fill a free number if that is to remain so.
  sourceTypeUndefined                          = 63,
} TOpCodeSourceTypes;

//
// The opcodes of the virtual machine (the first byte of every instruction and robot message).
//
typedef enum
{
  // Instructions and robot messages share this one set of byte values, so a number used by either
  // is taken for both. Where one operation has several codes, the name ends in its own value in
  // hexadecimal: opcAssign_05 is 0x05 and opcAssign_11 is 0x11. When a value changes, that suffix
  // must change with it.
  opcNoop                                     = 0x00,
  opcDebugGetStatus                           = 0x01,
  opcDownloadJoysticks                        = 0x02,
  opcDirectEvent                              = 0x03,
  opcGet4ByteValue                            = 0x04,
  // Plain assignments are scattered over the whole range, unlike the compound ones, which sit in
  // regular rows. Code that must recognise an assignment has to list the codes.
  opcAssign_05                                = 0x05,
  opcClearAllEvents                           = 0x06,
  // The compound assignments follow a pattern: the low digit picks the operator, from 8 for plus
  // through 9 minus, A times, B divide, C and, D or and E not to F for modulo. The high digit
  // picks the row. Division in row 0xC0 is thus 0xC0 + 0x0B = 0xCB, opcDivideEquals_CB. The full
  // rows are 0x00, 0x10, 0x50, 0x60, 0xB0, 0xC0, 0xD0 and 0xF0.
  opcPlusEquals_08                            = 0x08,
  opcMinusEquals_09                           = 0x09,
  opcTimesEquals_0A                           = 0x0A,
  opcDivideEquals_0B                          = 0x0B,
  opcAndEquals_0C                             = 0x0C,
  opcOrEquals_0D                              = 0x0D,
  opcAssignNot_0E                             = 0x0E,
  opcModEquals_0F                             = 0x0F,
  opcAlive                                    = 0x10,
  opcAssign_11                                = 0x11,
  opcGetValue                                 = 0x12,
  opcGetVersion                               = 0x15,
  opcDebugClearException                      = 0x16,
  opcCallSub                                  = 0x17,
  opcPlusEquals_18                            = 0x18,
  opcMinusEquals_19                           = 0x19,
  opcTimesEquals_1A                           = 0x1A,
  opcDivideEquals_1B                          = 0x1B,
  opcAndEquals_1C                             = 0x1C,
  opcOrEquals_1D                              = 0x1D,
  opcAssignNot_1E                             = 0x1E,
  opcModEquals_1F                             = 0x1F,
  opcGetMemoryMap                             = 0x20,
  opcUploadPixelLCD                           = 0x21,
  opcUploadVEXLCD                             = 0x22,
  // Not the code that a program's startTask call becomes; that is opcBStartTask, 0x71.
  opcStartTaskDL                              = 0x25,
  opcAssign_26                                = 0x26,
  // The far form is opcBranchFar, 0x72. The two codes are unrelated numerically, so changing a
  // branch from one form to the other means replacing the opcode and not setting a bit.
  opcBranchNear                               = 0x27,
  opcAssign_28                                = 0x28,
  opcAssign_29                                = 0x29,
  opcAssign_2B                                = 0x2B,
  opcAssign_2C                                = 0x2C,
  opcAssign_2D                                = 0x2D,
  // Signed and unsigned byte variables have separate test codes, 0x34 and 0x37. Bytes, longs,
  // floats and strings are listed in the far form only; int is the one type that has near forms as
  // well.
  opcTestAndBranchSignedByteVarFar            = 0x34,
  opcStartProcDL                              = 0x35,
  opcAssign_36                                = 0x36,
  opcTestAndBranchUnsignedByteVarFar          = 0x37,
  // This row has just the four arithmetic operators, 0x38 to 0x3B. The places where and, or, not
  // and modulo would stand are not theirs: 0x3D to 0x3F are the far tests for long, int and float.
  opcPlusEquals_38                            = 0x38,
  opcMinusEquals_39                           = 0x39,
  opcTimesEquals_3A                           = 0x3A,
  opcDivideEquals_3B                          = 0x3B,
  opcTestAndBranchLongFar                     = 0x3D,
  opcTestAndBranchIntFar                      = 0x3E,
  opcTestAndBranchFloatFar                    = 0x3F,
  opcDeleteAllTasks                           = 0x40,
  // The one wait instruction that the procedures below use: wait10Msec compiles to it directly,
  // and wait1Msec reaches it by calling wait10Msec.
  opcWait10Msec                               = 0x43,
  opcTransferData                             = 0x45,
  opcUploadEventMap                           = 0x46,
  opcStopAllTasks                             = 0x50,
  opcPlaySound                                = 0x51,
  opcSendI2CMsg                               = 0x53,
  opcReadI2CMsg                               = 0x55,
  // One of two near tests for int; the other is opcTestAndBranchIntNear_79. The suffix is what
  // keeps the two names apart.
  opcTestAndBranchIntNear_57                  = 0x57,
  opcPlusEquals_58                            = 0x58,
  opcMinusEquals_59                           = 0x59,
  opcTimesEquals_5A                           = 0x5A,
  opcDivideEquals_5B                          = 0x5B,
  opcAndEquals_5C                             = 0x5C,
  opcOrEquals_5D                              = 0x5D,
  opcAssignNot_5E                             = 0x5E,
  opcModEquals_5F                             = 0x5F,
  opcPowerOff                                 = 0x60,
  opcDeleteTask                               = 0x61,
  opcSetDatalogNext                           = 0x62,
  opcUploadMemoryContents                     = 0x63,
  opcDeleteFW                                 = 0x65,
  // Extends the instruction set without using up more opcodes: the byte after it picks an entry of
  // TSystemFunctions. Starting the camera, for example, begins with 0x67 followed by 18,
  // sysFuncCameraFunctions.
  opcSystemFunction                           = 0x67,
  opcPlusEquals_68                            = 0x68,
  opcMinusEquals_69                           = 0x69,
  opcTimesEquals_6A                           = 0x6A,
  opcDivideEquals_6B                          = 0x6B,
  opcAndEquals_6C                             = 0x6C,
  opcOrEquals_6D                              = 0x6D,
  opcAssignNot_6E                             = 0x6E,
  opcModEquals_6F                             = 0x6F,
  opcDeleteAllSubs                            = 0x70,
  // Both spellings, startTask and StartTask, compile to this code, followed by the constant for
  // the task.
  opcBStartTask                               = 0x71,
  opcBranchFar                                = 0x72,
  opcStartFWDL                                = 0x75,
  opcAssign_76                                = 0x76,
  opcTestAndBranchIntNear_79                  = 0x79,
  opcSetDatalogNextEnhanced                   = 0x7A,
  opcAssignAddrOf                             = 0x7D,
  // The switch codes are 0x7F, 0x88, 0x9E and 0x9F. They form no range, so a decoder has to name
  // all four.
  opcSwitch_7F                                = 0x7F,
  opcClearSound                               = 0x80,
  opcStopTask                                 = 0x81,
  opcUploadEvent                              = 0x87,
  opcSwitch_88                                = 0x88,
  opcAssign_8C                                = 0x8C,
  opcAssign_8D                                = 0x8D,
  opcSetEvent                                 = 0x93,
  opcAssign_9A                                = 0x9A,
  opcTestAndBranchStringFar                   = 0x9B,
  opcSwitch_9E                                = 0x9E,
  opcSwitch_9F                                = 0x9F,
  opcAssign_A0                                = 0xA0,
  opcSetMessageWordMailbox                    = 0xA2,
  opcDrawOnGraphicsLCDDisplay                 = 0xA3,
  opcUploadDatalog                            = 0xA4,
  opcUnlockFW                                 = 0xA5,
  opcSendMessage                              = 0xA6,
  opcAssign_A7                                = 0xA7,
  opcAssign_AB                                = 0xAB,
  opcAssign_AC                                = 0xAC,
  opcAssign_AD                                = 0xAD,
  opcAssign_AE                                = 0xAE,
  opcAssign_AF                                = 0xAF,
  opcExitEventMonitor                         = 0xB0,
  opcSendMessageShort                         = 0xB2,
  opcSetMessageWordParm                       = 0xB3,
  opcStartEventMonitorShort                   = 0xB4,
  opcStartEventMonitorLong                    = 0xB5,
  opcUploadTimers                             = 0xB6,
  opcPlusEquals_B8                            = 0xB8,
  opcMinusEquals_B9                           = 0xB9,
  opcTimesEquals_BA                           = 0xBA,
  opcDivideEquals_BB                          = 0xBB,
  opcAndEquals_BC                             = 0xBC,
  opcOrEquals_BD                              = 0xBD,
  opcAssignNot_BE                             = 0xBE,
  opcModEquals_BF                             = 0xBF,
  opcDeleteSubroutine                         = 0xC1,
  opcSendRCXMessageWithParm                   = 0xC3,
  opcPlayTone                                 = 0xC5,
  // A clear whose target is given by its operand. StopAllMotors below is this opcode with a fixed
  // word, so the motors have no stop opcode of their own in that call.
  opcClearAllItems                            = 0xC7,
  opcPlusEquals_C8                            = 0xC8,
  opcMinusEquals_C9                           = 0xC9,
  opcTimesEquals_CA                           = 0xCA,
  opcDivideEquals_CB                          = 0xCB,
  opcAndEquals_CC                             = 0xCC,
  opcOrEquals_CD                              = 0xCD,
  opcAssignNot_CE                             = 0xCE,
  opcModEquals_CF                             = 0xCF,
  opcRemoteCommands                           = 0xD2,
  opcAssign_D3                                = 0xD3,
  opcUploadGlobals                            = 0xD4,
  opcUploadDevices                            = 0xD6,
  opcPlusEquals_D8                            = 0xD8,
  opcMinusEquals_D9                           = 0xD9,
  opcTimesEquals_DA                           = 0xDA,
  opcDivideEquals_DB                          = 0xDB,
  opcAndEquals_DC                             = 0xDC,
  opcOrEquals_DD                              = 0xDD,
  opcAssignNot_DE                             = 0xDE,
  opcModEquals_DF                             = 0xDF,
  opcDebugSuspendResume                       = 0xE2,
  opcWriteProgramMemoryContents               = 0xE3,
  opcDebugSetBreak                            = 0xE4,
  opcSetDisplayVariable                       = 0xE5,
  opcUploadMemoryContentsBig                  = 0xE6,
  opcSpecialMath                              = 0xE7,
  // Row 0xE0 breaks the pattern of the compound assignments: its low digits 8 and 9 are a
  // breakpoint and a tone, not plus and minus. Testing the low digit alone would therefore take
  // 0xE8 for an addition; the row has to be tested too.
  opcBreakpoint                               = 0xE8,
  // Differs from opcPlayTone, 0xC5, in the opcode alone as far as the procedures below go: both
  // are followed by a frequency and a duration.
  opcPlayToneImmediate                        = 0xE9,
  opcBTLinkIO                                 = 0xEB,
  opcNXTMessageIO                             = 0xEC,
  opcNxtFileIO                                = 0xED,
  opcHSLinkIO                                 = 0xEE,
  opcStringOp                                 = 0xEF,
  opcSetMessage2WordParm                      = 0xF0,
  opcDebugSetProgramCounter                   = 0xF4,
  opcReturn                                   = 0xF6,
  opcSetMessage                               = 0xF7,
  opcPlusEquals_F8                            = 0xF8,
  opcMinusEquals_F9                           = 0xF9,
  opcTimesEquals_FA                           = 0xFA,
  opcDivideEquals_FB                          = 0xFB,
  opcAndEquals_FC                             = 0xFC,
  opcOrEquals_FD                              = 0xFD,
  opcAssignNot_FE                             = 0xFE,
  // The list ends at the top of the byte range, so a new opcode has to take one of the values left
  // free in between, such as 0x07, 0x13 or 0x14.
  opcModEquals_FF                             = 0xFF,
} TVMOpcode;

//
// The functions of the system-function opcode (its second byte).
//
typedef enum
{
  // These numbers count separately from the opcodes, so the same value may appear in both lists: 1
  // is sysFuncFreeProcessor here and opcDebugGetStatus there. The values 22, 38 to 40, 61, 63 and
  // 65 have no name.
  sysFuncHogProcessor                      = 0,
  sysFuncFreeProcessor                     = 1,
  sysFuncSwitchContext                     = 2,
  sysFuncSetSuspendResumeTask              = 3,
  sysFuncGetTaskState                      = 4,
  sysFuncMemCpy                            = 5,
  sysFuncMemSet                            = 6,
  // The string functions are not in one block: 7 to 13 here, then 30 and 31 for trimming, then 53
  // to 55 for index, substring and delete. A range test on the first block misses the other five.
  sysFuncStrCpy                            = 7,
  sysFuncStrNCpy                           = 8,
  sysFuncStrCat                            = 9,
  sysFuncStrNCat                           = 10,
  sysFuncStrCmp                            = 11,
  sysFuncStrNCmp                           = 12,
  sysFuncStrLen                            = 13,
  sysFuncIOMapRead                         = 14,
  sysFuncIOMapWrite                        = 15,
  sysFuncGetStandardIconInfo               = 16,
  sysFuncDisplayStandardIcon               = 17,
  // Needs a further byte that picks the sub-function. StartCamera passes 1 and StopCamera passes
  // 0.
  sysFuncCameraFunctions                   = 18,
  sysFuncSetCameraConfig                   = 19,
  sysFuncGetCameraConfig                   = 20,
  sysFuncGetTrackingParms                  = 21,
  sysFuncAddDatalogEnhanced                = 23,
  sysFuncDefineSensorPortHubs              = 24,
  sysFuncBulkSysParms                      = 25,
  // The PlaySound procedure below does not come here; it uses the opcode opcPlaySound, 0x51, which
  // has no function byte.
  sysFuncPlaySound                         = 26,
  sysFuncDrawNXTMenu                       = 27,
  sysFuncValidIcon                         = 28,
  sysFuncGetDate                           = 29,
  sysFuncStrTrim                           = 30,
  sysFuncStrNTrim                          = 31,
  sysFuncGetRawADValue                     = 32,
  sysFuncI2CGetSensorInfo                  = 33,
  sysFuncI2CClearSensorInfo                = 34,
  sysFuncI2CSensorReply                    = 35,
  sysFuncI2CSensorConfig                   = 36,
  sysFuncI2CGetDriverState                 = 37,
  sysFuncLCDPutCenteredConstString         = 41,
  sysFuncValidFileIndex                    = 42,
  sysFuncEraseFlashSector                  = 43,
  sysFuncGetFileType                       = 44,
  sysFuncGetFileName                       = 45,
  sysFuncPlaySoundFileVariableName         = 46,
  sysFuncPlaySoundFileEmbeddedFileName     = 47,
  sysFuncSerialSetPortMode                 = 48,
  sysFuncSerialSetBaudRate                 = 49,
  sysFuncSerialGetChar                     = 50,
  sysFuncSerialSendChar                    = 51,
  sysFuncSerialGetXmitComplete             = 52,
  sysFuncStrIndex                          = 53,
  sysFuncStrSubstring                      = 54,
  sysFuncStrDelete                         = 55,
  sysFuncGetTaskPriority                   = 56,
  sysFuncSetTaskPriority                   = 57,
  // The startTask procedures below do not use this function. They compile to opcBStartTask and
  // have no priority parameter.
  sysFuncStartTaskWithPriority             = 58,
  sysFuncGetJoysticks                      = 59,
  // From here the display functions take even numbers, 60, 62, 64 and 66, and then run on with 67
  // and 68. The odd numbers between them are left unnamed.
  sysFuncLCDPosition                       = 60,
  sysFuncLCDPutNextChar                    = 62,
  sysFuncLCDPutNextShort                   = 64,
  sysFuncLCDPutNextConstString             = 66,
  sysFuncLCDClearLCDLine                   = 67,
  sysFuncLCDDisplayProgramName             = 68,
} TSystemFunctions;

//
// The boolean constants.
//
const bool false = 0;
// The two truth values are declared here as constants, so programs have them because this text is
// compiled ahead of them. Without these lines, a program that writes true or false would be using
// an undeclared name.
const bool true  = 1;

//
// Ports and device types, as the configuration lines and the setup sheet name them.
//
typedef enum
{
  // The values are subscripts into the motor variables, such as motor[motorA]. They start at 0 and
  // run without holes, so that kNumbOfMotors can be the highest value plus one. motorA to motorC
  // keep 0 to 2 on every platform.
  motorA = 0,
  motorB = 1,
  motorC = 2,
#if defined(TETRIX)
  // The numbers go on after motorC. With the name read as S, C and a last number, the value is 3 +
  // 8 * (S - 1) + 2 * (C - 1) + (last - 1): mtr_S3_C2_1 is 3 + 16 + 2 + 0 = 21. Configuration
  // lines and programs use the names, so an entry keeps its meaning only if the formula still
  // holds for it.
  mtr_S1_C1_1 = 3,  mtr_S1_C1_2 = 4,  mtr_S1_C2_1 = 5,  mtr_S1_C2_2 = 6,
  mtr_S1_C3_1 = 7,  mtr_S1_C3_2 = 8,  mtr_S1_C4_1 = 9,  mtr_S1_C4_2 = 10,
  mtr_S2_C1_1 = 11, mtr_S2_C1_2 = 12, mtr_S2_C2_1 = 13, mtr_S2_C2_2 = 14,
  mtr_S2_C3_1 = 15, mtr_S2_C3_2 = 16, mtr_S2_C4_1 = 17, mtr_S2_C4_2 = 18,
  mtr_S3_C1_1 = 19, mtr_S3_C1_2 = 20, mtr_S3_C2_1 = 21, mtr_S3_C2_2 = 22,
  mtr_S3_C3_1 = 23, mtr_S3_C3_2 = 24, mtr_S3_C4_1 = 25, mtr_S3_C4_2 = 26,
  mtr_S4_C1_1 = 27, mtr_S4_C1_2 = 28, mtr_S4_C2_1 = 29, mtr_S4_C2_2 = 30,
  // The last motor is 34, which is where the count of 35 in kNumbOfMotors comes from. Adding a
  // motor means raising that count as well.
  mtr_S4_C3_1 = 31, mtr_S4_C3_2 = 32, mtr_S4_C4_1 = 33, mtr_S4_C4_2 = 34,
#endif
} tMotors;

typedef enum
{
  // Subscripts start at 0, so the number in a name is one more than its value: SensorValue[S3]
  // reads element 2.
  S1 = 0,
  S2 = 1,
  S3 = 2,
#if defined(NXT) || defined(TETRIX)
  // Guarded because the RCX branch of kNumbOfSensors is 3, which makes 2 the highest subscript
  // there. An RCX program that names S4 fails to compile instead of reading past the last sensor.
  S4 = 3,
#endif
} tSensors;

#if defined(TETRIX)
typedef enum
{
  // Each group gets eight numbers, so the value is 32 * (S - 1) + 8 * (C - 1) + (last - 1). For
  // srvo_S3_C2_4 that is 64 + 8 + 3 = 75. This first group is the one that names all eight of its
  // places.
  srvo_S1_C1_1 = 0, srvo_S1_C1_2 = 1, srvo_S1_C1_3 = 2, srvo_S1_C1_4 = 3, srvo_S1_C1_5 = 4, srvo_S1_C1_6 = 5, srvo_S1_C1_7 = 6, srvo_S1_C1_8 = 7,
  // From this group on, six of the eight places have names and the last two are skipped, here 14
  // and 15. Counting through the values from 0 therefore meets numbers that belong to no servo.
  srvo_S1_C2_1 = 8, srvo_S1_C2_2 = 9, srvo_S1_C2_3 = 10, srvo_S1_C2_4 = 11, srvo_S1_C2_5 = 12, srvo_S1_C2_6 = 13,
  srvo_S1_C3_1 = 16, srvo_S1_C3_2 = 17, srvo_S1_C3_3 = 18, srvo_S1_C3_4 = 19, srvo_S1_C3_5 = 20, srvo_S1_C3_6 = 21,
  srvo_S1_C4_1 = 24, srvo_S1_C4_2 = 25, srvo_S1_C4_3 = 26, srvo_S1_C4_4 = 27, srvo_S1_C4_5 = 28, srvo_S1_C4_6 = 29,
  srvo_S2_C1_1 = 32, srvo_S2_C1_2 = 33, srvo_S2_C1_3 = 34, srvo_S2_C1_4 = 35, srvo_S2_C1_5 = 36, srvo_S2_C1_6 = 37,
  srvo_S2_C2_1 = 40, srvo_S2_C2_2 = 41, srvo_S2_C2_3 = 42, srvo_S2_C2_4 = 43, srvo_S2_C2_5 = 44, srvo_S2_C2_6 = 45,
  srvo_S2_C3_1 = 48, srvo_S2_C3_2 = 49, srvo_S2_C3_3 = 50, srvo_S2_C3_4 = 51, srvo_S2_C3_5 = 52, srvo_S2_C3_6 = 53,
  srvo_S2_C4_1 = 56, srvo_S2_C4_2 = 57, srvo_S2_C4_3 = 58, srvo_S2_C4_4 = 59, srvo_S2_C4_5 = 60, srvo_S2_C4_6 = 61,
  srvo_S3_C1_1 = 64, srvo_S3_C1_2 = 65, srvo_S3_C1_3 = 66, srvo_S3_C1_4 = 67, srvo_S3_C1_5 = 68, srvo_S3_C1_6 = 69,
  srvo_S3_C2_1 = 72, srvo_S3_C2_2 = 73, srvo_S3_C2_3 = 74, srvo_S3_C2_4 = 75, srvo_S3_C2_5 = 76, srvo_S3_C2_6 = 77,
  srvo_S3_C3_1 = 80, srvo_S3_C3_2 = 81, srvo_S3_C3_3 = 82, srvo_S3_C3_4 = 83, srvo_S3_C3_5 = 84, srvo_S3_C3_6 = 85,
  srvo_S3_C4_1 = 88, srvo_S3_C4_2 = 89, srvo_S3_C4_3 = 90, srvo_S3_C4_4 = 91, srvo_S3_C4_5 = 92, srvo_S3_C4_6 = 93,
  srvo_S4_C1_1 = 96, srvo_S4_C1_2 = 97, srvo_S4_C1_3 = 98, srvo_S4_C1_4 = 99, srvo_S4_C1_5 = 100, srvo_S4_C1_6 = 101,
  srvo_S4_C2_1 = 104, srvo_S4_C2_2 = 105, srvo_S4_C2_3 = 106, srvo_S4_C2_4 = 107, srvo_S4_C2_5 = 108, srvo_S4_C2_6 = 109,
  srvo_S4_C3_1 = 112, srvo_S4_C3_2 = 113, srvo_S4_C3_3 = 114, srvo_S4_C3_4 = 115, srvo_S4_C3_5 = 116, srvo_S4_C3_6 = 117,
  // The highest value is 96 + 24 + 5 = 125, so kNumbOfServos is 126. That is the size of the
  // subscript range and not the number of names, which is 98.
  srvo_S4_C4_1 = 120, srvo_S4_C4_2 = 121, srvo_S4_C4_3 = 122, srvo_S4_C4_4 = 123, srvo_S4_C4_5 = 124, srvo_S4_C4_6 = 125,
} TServoIndex;
#endif

typedef enum
{
  // The same four subscripts serve Timer1, time1, Timer10 and Timer100; the variable chosen, not
  // the subscript, decides which source type is read.
  T1 = 0,
  T2 = 1,
  T3 = 2,
  T4 = 3,
} tTimers;

typedef enum
{
  // The modes are multiples of 32, from 0 * 32 up to 7 * 32 = 224. They occupy the top three bits
  // of a byte and leave the lower five clear, so a mode can be isolated with the mask 0xE0.
  modeRaw                            = 0,
  modeBoolean                        = 32,
  modeEdgeCount                      = 64,
  modePulseCount                     = 96,
  // As an example of the spacing, this is 4 * 32 = 128, or 0x80. All eight multiples that fit in a
  // byte are in use, so there is no room for a ninth mode.
  modePercentage                     = 128,
  modeTemperatureC                   = 160,
  modeTemperatureF                   = 192,
  modeRotation                       = 224,
} TSensorModes;

typedef enum
{
  // The one negative value in the list. It is different from sensorNone, which is 0 on NXT and
  // TETRIX, so a test for one does not catch the other.
  NoSensor                           = -1,
  sensorTouch                        = 1,
  // Shares the value 0 with sensorNone where that name exists. A sensor type of 0 alone cannot
  // tell which of the two names the program used.
  sensorRawValue                     = 0,
  sensorTemperature                  = 2,
  sensorReflection                   = 3,
  sensorRotation                     = 4,
  sensorCustom                       = 9,
#if defined(RCX)
  // The value 20 is left out of the NXT and TETRIX names below, so it means one thing on whichever
  // platform is compiled.
  sensorActiveRawValue               = 20,
#endif
#if defined(NXT) || defined(TETRIX)
  sensorNone                         = 0,
  sensorLightActive                  = 5,
  sensorLightInactive                = 6,
  sensorSoundDB                      = 7,
  sensorSoundDBA                     = 8,
  // sensorSONAR9V has the same value, 23, so the two names are interchangeable and a switch cannot
  // have a case for each.
  sensorSONAR                        = 23,
  // Four names stand for 10: this one, sensorNxtgSONARCm, sensorI2CCustomStd and sensorI2CCustom.
  // Four more stand for 11: sensorLowSpeed9v, sensorNxtgSONARInch, sensorI2CCustom9V and
  // sensorI2CCustomStd9V. Turning a number back into a name has to settle on one of them, and
  // changing one name's value separates it from the rest of its group.
  sensorLowSpeed                     = 10,
  sensorLowSpeed9v                   = 11,
  sensorNxtgSONARCm                  = 10,
  sensorNxtgSONARInch                = 11,
  sensorSONAR9V                      = 23,
  sensorHighSpeed                    = 12,
  sensorI2CCustomStd                 = 10,
  sensorI2CCustom                    = 10,
  sensorI2CCustom9V                  = 11,
  sensorI2CCustomStd9V               = 11,
  // The 9V partner is 39 and not the next number, unlike the standard pair 10 and 11. The
  // SkipStates pair, 15 and 38, is split in the same way, so a 9V type cannot be had by adding a
  // fixed amount.
  sensorI2CCustomFast                = 16,
  sensorI2CCustomFast9V              = 39,
  sensorI2CCustomFastSkipStates      = 15,
  sensorI2CCustomFastSkipStates9V    = 38,
  sensorLegoColorSensor              = 24,
  sensorAnalogActive                 = 21,
  sensorAnalogInactive               = 22,
  sensorDigitalIn                    = 19,
  sensorI2CodatexRFID                = 40,
  sensorI2CMuxController             = 25,
  sensorI2CMuxControllerFast         = 26,
  sensorI2CHiTechnicColor            = 27,
  sensorI2CHiTechnicGyro             = 28,
  sensorI2CHiTechnicAccel            = 29,
  // The entries are not in order of value: 41 and 42 stand here before 30 and 31. Look through the
  // whole list before giving a new type a number.
  sensorHiTechnicIRSeeker600         = 41,
  sensorHiTechnicIRSeeker1200        = 42,
  sensorI2CHiTechnicCompass          = 30,
  sensorHiTechnicTouchMux            = 31,
  sensorI2CMindsensorsCompass        = 35,
  sensorI2CMindsensorsAccel          = 36,
  sensorI2CMindsensorsDist           = 37,
  // The highest value used, 43. Below it 13, 14, 17, 18 and 32 to 34 have no name on any platform.
  sensorI2CMindsensorsLineFollow     = 43,
#endif
} TSensorTypes;

typedef enum
{
  tmotorNone                         = 0,
  // The plain type is available on every platform, while the encoder types are guarded. An RCX
  // program thus has the choice between tmotorNone and tmotorNormal.
  tmotorNormal                       = 1,
#if defined(NXT) || defined(TETRIX)
  // For both motor families the closed-loop type is one above the open-loop type: 4 and 3 here, 7
  // and 6 for the 12V motors. The entries stand in the opposite order, closed loop first.
  tmotorNxtEncoderClosedLoop         = 4,
  tmotorNxtEncoderOpenLoop           = 3,
#endif
#if defined(TETRIX)
  // These values are the NXT ones plus 3. They need TETRIX, whereas the NXT encoder types are
  // compiled for TETRIX too, so a TETRIX program can use both families.
  tmotor12VEncoderClosedLoop         = 7,
  tmotor12VEncoderOpenLoop           = 6,
#endif
} TMotorTypes;

typedef enum
{
  // The type is declared on every platform, though TServoIndex and the servo variables need
  // TETRIX. Elsewhere this is its single value.
  tServoNone                         = 0,
#if defined(TETRIX)
  tServoNormal                       = 1,
#endif
} TServoTypes;

#if defined(TETRIX)
  // The highest subscript in tMotors plus one, 34 + 1. The count and the enumeration are guarded
  // separately, so a change to one must be made by hand in the other.
  #define kNumbOfMotors 35
#else
  // motorC is 2, hence 3.
  #define kNumbOfMotors 3
#endif
#if defined(RCX)
  // Must agree with tSensors, where S4 is left out for the RCX: the highest subscript is then 2.
  #define kNumbOfSensors 3
#else
  #define kNumbOfSensors 4
#endif
// T4 is 3, hence 4. No platform guard is needed, because tTimers is the same everywhere.
#define kNumbOfTimers 4
#if defined(TETRIX)
  // Has no counterpart for other platforms. The servo variables that use it stand under the same
  // TETRIX guard, so the name is not missed there.
  #define kNumbOfServos 126
#endif

//
// Motors, sensors and timers. SensorValue and time1 are the names the help and the Function
// Library teach; they are the same variables as Sensor and Timer1.
//
intrinsic int  variable(motor,                  sourceTypeMotor,         kNumbOfMotors,  tMotors);
// The arguments are the name, the source type, the number of elements and the enumeration for the
// subscript. Sensor[S2] thus becomes source type 9 with index 1.
intrinsic int  variable(Sensor,                 sourceTypeSensor,        kNumbOfSensors, tSensors);
// A second name and not a copy: with the same source type and the same subscripts as Sensor, both
// reach the same value. Any change to the line above belongs here too.
intrinsic int  variable(SensorValue,            sourceTypeSensor,        kNumbOfSensors, tSensors);
// The type, mode, raw and boolean variables use the same subscripts as Sensor, so one subscript
// such as S1 selects the same sensor in all of them.
intrinsic int  variable(SensorType,             sourceTypeSensorType,    kNumbOfSensors, tSensors);
intrinsic int  variable(SensorMode,             sourceTypeSensorMode,    kNumbOfSensors, tSensors);
intrinsic int  variable(SensorRaw,              sourceTypeSensorRaw,     kNumbOfSensors, tSensors);
intrinsic bool variable(SensorBoolean,          sourceTypeSensorBoolean, kNumbOfSensors, tSensors);
intrinsic int  variable(Timer1,                 sourceTypeTimer1,        kNumbOfTimers,  tTimers);
// Has to keep the source type of Timer1 to remain the same variable. Timer10 and Timer100 have no
// second name of this kind.
intrinsic int  variable(time1,                  sourceTypeTimer1,        kNumbOfTimers,  tTimers);
intrinsic int  variable(Timer10,                sourceTypeTimer10,       kNumbOfTimers,  tTimers);
intrinsic int  variable(Timer100,               sourceTypeTimer100,      kNumbOfTimers,  tTimers);
#if defined(RCX)
// One flag for each motor, and for the RCX only. The similarly named bFloatDuringInactiveMotorPWM
// further down is a single system parameter without a subscript and is declared on every platform.
intrinsic bool variable(bFloatDuringInactivePWM, sourceTypeFloatDuringInactivePWM, kNumbOfMotors, tMotors);
#endif
#if defined(NXT) || defined(TETRIX)
intrinsic int  variable(motorRunState,          sourceTypeMotorRunState,      kNumbOfMotors, tMotors);
// Declared long, as is its target on the next line. Keeping the two types alike lets a program
// compare the position with the target without a conversion.
intrinsic long variable(nMotorEncoder,          sourceTypeMotorEncoder,       kNumbOfMotors, tMotors);
intrinsic long variable(nMotorEncoderTarget,    sourceTypeMotorEncoderTarget, kNumbOfMotors, tMotors);
// Holds a bool in spite of the n at the start of its name, so it switches the control on or off
// and does not take a speed.
intrinsic bool variable(nMotorPIDSpeedCtrl,     sourceTypeMotorPIDSpeedCtrl,  kNumbOfMotors, tMotors);
intrinsic bool variable(bMotorReflected,        sourceTypeMotorReflected,     kNumbOfMotors, tMotors);
intrinsic int  variable(SensorSubType,          sourceTypeSensorSubType,      kNumbOfSensors, tSensors);
intrinsic int  variable(nI2CStatus,             sourceTypeI2CStatus,          kNumbOfSensors, tSensors);
intrinsic int  variable(nI2CBytesReady,         sourceTypeI2CBytesReady,      kNumbOfSensors, tSensors);
#endif
#if defined(TETRIX)
// Valid subscripts are the named values of TServoIndex. The count of 126 also admits the numbers
// skipped between the groups, such as 14 and 15.
intrinsic int  variable(servo,                  sourceTypeServo,              kNumbOfServos, TServoIndex);
intrinsic int  variable(ServoValue,             sourceTypeServoValue,         kNumbOfServos, TServoIndex);
intrinsic int  variable(servoChangeRate,        sourceTypeServoChangeRate,    kNumbOfServos, TServoIndex);
#endif

//
// System parameters.
//
intrinsic int   variableIndex(immediateBatteryLevel,         sourceTypeSystemInfo,   0);
// variableIndex declares a single value at a fixed index, so programs write the name without a
// subscript. The index is the parameter's identity in the byte-code: changing it makes the name
// read another parameter. The shared ones in this block must not use an index that a platform
// block uses, or two names would reach one value.
intrinsic int   variableIndex(debugTaskMode,                 sourceTypeSystemInfo,   1);
intrinsic int   variableIndex(currentTask,                   sourceTypeSystemInfo,   3);
intrinsic int   variableIndex(nOpcodesPerTimeslice,          sourceTypeSystemInfo,   5);
intrinsic bool  variableIndex(bNoPowerDownOnACAdaptor,       sourceTypeSystemInfo,  10);
intrinsic int   variableIndex(nDefaultTaskStackSize,         sourceTypeSystemInfo,  11);
intrinsic bool  variableIndex(bFloatDuringInactiveMotorPWM,  sourceTypeSystemInfo,  14);
intrinsic int   variableIndex(nSensorRotationErrorsCount,    sourceTypeSystemInfo,  15);
// This and nPgmTime are the two system parameters declared long; the others are int or bool. A
// program that keeps either in an int may lose the upper part.
intrinsic long  variableIndex(nSysTime,                      sourceTypeSystemInfo,  16);
intrinsic int   variableIndex(nPowerDownDelayMinutes,        sourceTypeSystemInfo,  20);
intrinsic int   variableIndex(nWatchFormat,                  sourceTypeSystemInfo,  21);
intrinsic int   variableIndex(nSchedulePriority,             sourceTypeSystemInfo,  29);
intrinsic int   variableIndex(nVolume,                       sourceTypeSystemInfo,  30);
intrinsic bool  variableIndex(bSoundActive,                  sourceTypeSystemInfo,  31);
intrinsic bool  variableIndex(bPlaySounds,                   sourceTypeSystemInfo,  32);
intrinsic bool  variableIndex(bSoundQueueAvailable,          sourceTypeSystemInfo,  33);
intrinsic bool  variableIndex(bFloatConversionException,     sourceTypeSystemInfo,  34);
intrinsic bool  variableIndex(bClearVariablesOnPgmStart,     sourceTypeSystemInfo,  35);
intrinsic int   variableIndex(nVirtualMotorChanges,          sourceTypeSystemInfo,  37);
intrinsic int   variableIndex(nVirtualSensorTypeChanges,     sourceTypeSystemInfo,  38);
intrinsic int   variableIndex(nVirtualSensorModeChanges,     sourceTypeSystemInfo,  39);
intrinsic int   variableIndex(nSensorStartUpDelay,           sourceTypeSystemInfo,  40);
intrinsic int   variableIndex(nSensorDelayCycles,            sourceTypeSystemInfo,  41);
intrinsic int   variableIndex(nDatalogSize,                  sourceTypeSystemInfo,  42);
intrinsic int   variableIndex(nOffButtonTask,                sourceTypeSystemInfo,  43);
intrinsic int   variableIndex(nRunButtonTask,                sourceTypeSystemInfo,  44);
intrinsic int   variableIndex(nShutdownVoltage,              sourceTypeSystemInfo,  45);
intrinsic int   variableIndex(nTaskStackAddress,             sourceTypeSystemInfo,  51);
intrinsic int   variableIndex(nViewState,                    sourceTypeSystemInfo,  53);
intrinsic long  variableIndex(nPgmTime,                      sourceTypeSystemInfo,  54);
intrinsic int   variableIndex(nSystemRemoteButtonMask,       sourceTypeSystemInfo,  56);
intrinsic int   variableIndex(averageBatteryLevel,           sourceTypeSystemInfo,  59);
intrinsic int   variableIndex(nClockMinutes,                 sourceTypeSystemInfo,  60);
intrinsic int   variableIndex(nUsedDatalogBytes,             sourceTypeSystemInfo,  64);
// This name and the next ones stand outside the platform guards, so they compile on every
// platform. The spelling is what programs must write, and changing it would break those that use
// it.
intrinsic int   variableIndex(nNxtSychMotors,                sourceTypeSystemInfo,  82);
intrinsic int   variableIndex(nNxtSynchSlaveSpeedRatio,      sourceTypeSystemInfo,  83);
intrinsic int   variableIndex(nMaxRegulatedSpeedNxt,         sourceTypeSystemInfo,  84);
// Index 94 lies apart from its NXT counterpart at 84, so the pair cannot be treated as neighbours.
intrinsic int   variableIndex(nMaxRegulatedSpeed12V,         sourceTypeSystemInfo,  94);
#if defined(RCX)
// The one entry in these lists that does not use sourceTypeSystemInfo. Its index 0 therefore does
// not clash with immediateBatteryLevel, which is index 0 of the other source type.
intrinsic int  variableIndex(message,                       sourceTypeMessageStuff,   0);
// From here the indexes have a meaning of their own on the RCX. Index 2 is this address here and
// nStartOfFlashFileHeader on NXT and TETRIX; the same holds for 4, 9, 13, 17, 61 and 65 to 79. The
// guards make sure that a program sees one of the two names.
intrinsic int   variableIndex(nMemoryMapAddress,             sourceTypeSystemInfo,   2);
intrinsic int   variableIndex(nSerialLinkStatus,             sourceTypeSystemInfo,   4);
intrinsic int   variableIndex(nSensorRefreshRate,            sourceTypeSystemInfo,   7);
intrinsic int   variableIndex(LCDRefreshRate,                sourceTypeSystemInfo,   9);
intrinsic bool  variableIndex(bLongRangeTransmitter,         sourceTypeSystemInfo,  13);
intrinsic int   variableIndex(nPreambleSize,                 sourceTypeSystemInfo,  17);
intrinsic int   variableIndex(programNumber,                 sourceTypeSystemInfo,  61);
intrinsic int   variableIndex(nSerialReadData,               sourceTypeSystemInfo,  65);
intrinsic int   variableIndex(nSerialState,                  sourceTypeSystemInfo,  66);
intrinsic int   variableIndex(nSerialReadState,              sourceTypeSystemInfo,  67);
intrinsic int   variableIndex(nSensorMissedAtoDConversions,  sourceTypeSystemInfo,  68);
intrinsic bool  variableIndex(bIgnoreMessagesCPU,            sourceTypeSystemInfo,  69);
// The communication error counts are not one run of indexes: 70 to 73, then 75 to 78, with
// nInterCharTimeout at 74 between them. A loop over the range would take that in as well.
intrinsic int   variableIndex(nCommErrorsTimeout,            sourceTypeSystemInfo,  70);
intrinsic int   variableIndex(nCommErrorsParity,             sourceTypeSystemInfo,  71);
intrinsic int   variableIndex(nCommErrorsFraming,            sourceTypeSystemInfo,  72);
intrinsic int   variableIndex(nCommErrorsOverrun,            sourceTypeSystemInfo,  73);
intrinsic int   variableIndex(nInterCharTimeout,             sourceTypeSystemInfo,  74);
intrinsic int   variableIndex(nCommErrorsChecksum,           sourceTypeSystemInfo,  75);
intrinsic int   variableIndex(nCommErrorsInvalidOp,          sourceTypeSystemInfo,  76);
intrinsic int   variableIndex(nCommErrorsMsgOverrun,         sourceTypeSystemInfo,  77);
intrinsic int   variableIndex(nCommErrorsParityFirst,        sourceTypeSystemInfo,  78);
intrinsic int   variableIndex(nSensorRefreshState,           sourceTypeSystemInfo,  79);
#endif
#if defined(NXT) || defined(TETRIX)
// The NXT and TETRIX meanings of the numbers. Byte-code compiled for one platform is not valid for
// the other: index 72 is nNxtButtonTask here but nCommErrorsFraming on the RCX.
intrinsic int   variableIndex(nStartOfFlashFileHeader,       sourceTypeSystemInfo,   2);
intrinsic int   variableIndex(NXTGMessagingCompatability,    sourceTypeSystemInfo,   4);
// Even the type can differ for a shared index: 9 is a bool here and the int LCDRefreshRate on the
// RCX. Tools that show parameters by number need the platform to choose both name and type.
intrinsic bool  variableIndex(bStreamCameraIOToPC,           sourceTypeSystemInfo,   9);
intrinsic bool  variableIndex(bUltrasonicFilterCnt,          sourceTypeSystemInfo,  13);
intrinsic bool  variableIndex(bBTHasProgressSounds,          sourceTypeSystemInfo,  17);
intrinsic bool  variableIndex(bBTBusy,                       sourceTypeSystemInfo,  18);
intrinsic bool  variableIndex(bDebugBluetooth,               sourceTypeSystemInfo,  19);
intrinsic int   variableIndex(LowVoltageBatteryCountLimts,   sourceTypeSystemInfo,  24);
intrinsic int   variableIndex(avgBackgroundTime,             sourceTypeSystemInfo,  57);
intrinsic int   variableIndex(avgInterpreterTime,            sourceTypeSystemInfo,  58);
intrinsic int   variableIndex(nBTCurrentStreamIndex,         sourceTypeSystemInfo,  61);
intrinsic int   variableIndex(nBluetoothMode,                sourceTypeSystemInfo,  65);
intrinsic int   variableIndex(nBTCmdStatus,                  sourceTypeSystemInfo,  66);
intrinsic int   variableIndex(nLastBTCommand,                sourceTypeSystemInfo,  67);
intrinsic int   variableIndex(nBluetoothState,               sourceTypeSystemInfo,  68);
intrinsic bool  variableIndex(bNxtLCDStatusDisplay,          sourceTypeSystemInfo,  69);
intrinsic int   variableIndex(nAvailableUserFlash,           sourceTypeSystemInfo,  70);
intrinsic int   variableIndex(nI2CRetries,                   sourceTypeSystemInfo,  71);
intrinsic int   variableIndex(nNxtButtonTask,                sourceTypeSystemInfo,  72);
intrinsic int   variableIndex(nNXTExitClicks,                sourceTypeSystemInfo,  73);
intrinsic int   variableIndex(nNxtButtonPressed,             sourceTypeSystemInfo,  74);
intrinsic int   variableIndex(nNxtMaxDataFileCount,          sourceTypeSystemInfo,  75);
intrinsic int   variableIndex(nNxtMaxDataFileSize,           sourceTypeSystemInfo,  76);
// A bool despite the n in front, like nOptimizeBluetooth at index 97.
intrinsic bool  variableIndex(nNxtRechargable,               sourceTypeSystemInfo,  77);
intrinsic bool  variableIndex(bNxtHideDataFile,              sourceTypeSystemInfo,  78);
intrinsic bool  variableIndex(bNxtBTVisible,                 sourceTypeSystemInfo,  79);
intrinsic bool  variableIndex(bNxBTEnabled,                  sourceTypeSystemInfo,  80);
intrinsic int   variableIndex(PIDUpdateIntervalNxt,          sourceTypeSystemInfo,  85);
intrinsic int   variableIndex(PIDUpdateInterval12V,          sourceTypeSystemInfo,  86);
intrinsic bool  variableIndex(bI2CCheckACK,                  sourceTypeSystemInfo,  87);
intrinsic bool  variableIndex(bNxtBTSkipPasswordPrompt,      sourceTypeSystemInfo,  88);
intrinsic int   variableIndex(muxUpdateInterval,             sourceTypeSystemInfo,  91);
intrinsic bool  variableIndex(bServoUseFastI2C,              sourceTypeSystemInfo,  92);
intrinsic int   variableIndex(muxLowBatteryShutdown,         sourceTypeSystemInfo,  93);
intrinsic int   variableIndex(nHighSpeedMode,                sourceTypeSystemInfo,  95);
intrinsic int   variableIndex(nHighSpeedStatus,              sourceTypeSystemInfo,  96);
intrinsic bool  variableIndex(nOptimizeBluetooth,            sourceTypeSystemInfo,  97);
intrinsic int   variableIndex(nBTStreamSwitchDelay,          sourceTypeSystemInfo,  98);
intrinsic int   variableIndex(BatteryLevelAvgExternal,       sourceTypeSystemInfo,  99);
intrinsic int   variableIndex(BatteryLevelExternal,          sourceTypeSystemInfo, 100);
intrinsic int   variableIndex(ButtonTransition,              sourceTypeSystemInfo, 101);
intrinsic int   variableIndex(VolumeLevelDefault,            sourceTypeSystemInfo, 102);
// The highest index in use, 103. A parameter added for every platform needs a number that is free
// in the shared list and in both guarded lists.
intrinsic int   variableIndex(PowerDownDelayDefault,         sourceTypeSystemInfo, 103);
#endif

//
// Intrinsic procedures: each call is one instruction built from its asm list.
//
intrinsic void wait10Msec(const int nTenMsecs)   asm(opcWait10Msec, variable(nTenMsecs));
// The sound number is placed in the instruction as a single byte, which has room for 256 different
// values. The tone procedures pass their arguments with variable instead.
intrinsic void PlaySound(const int nSound)       asm(opcPlaySound, byte(nSound));
intrinsic void PlayTone(const int nFrequency, const int nTenMsecs)
                                                 asm(opcPlayTone, variable(nFrequency), variable(nTenMsecs));
// Same parameters in the same order as PlayTone, but opcode 0xE9 in place of 0xC5.
intrinsic void PlayImmediateTone(const int nFrequency, const int nTenMsecs)
                                                 asm(opcPlayToneImmediate, variable(nFrequency), variable(nTenMsecs));
intrinsic void ClearSound()                      asm(opcClearSound);
// The void parameter takes the name of a task and not a value; taskNameConstant puts the constant
// for that task into the instruction. The task is therefore fixed when the program is compiled.
intrinsic void startTask(void TaskID)            asm(opcBStartTask, taskNameConstant(TaskID));
// The same instruction under a second spelling, so that programs written either way compile. Both
// lines must be changed together, as must the stopTask pair.
intrinsic void StartTask(void TaskID)            asm(opcBStartTask, taskNameConstant(TaskID));
intrinsic void stopTask(void TaskID)             asm(opcStopTask, taskNameConstant(TaskID));
intrinsic void StopTask(void TaskID)             asm(opcStopTask, taskNameConstant(TaskID));
// A single opcode without operands, so it names no task, unlike stopTask.
intrinsic void StopAllTasks()                    asm(opcStopAllTasks);
// The word is part of the procedure and not a parameter. Altering it would change what the opcode
// clears, while the name would still promise the motors.
intrinsic void StopAllMotors()                   asm(opcClearAllItems, word(0x0040));
intrinsic void powerOff()                        asm(opcPowerOff);
// The camera is started and stopped through the camera system function, whose sub-function 3 the
// camera set-up code uses to write the configuration.
intrinsic void StartCamera()                     asm(opcSystemFunction, byte(sysFuncCameraFunctions), byte(1));
// Differs from StartCamera in the last byte alone. The three bytes are 0x67, 0x12 and 0x00 here,
// against 0x67, 0x12 and 0x01 for the start.
intrinsic void StopCamera()                      asm(opcSystemFunction, byte(sysFuncCameraFunctions), byte(0));

// The firmware waits in 10 ms steps only.
inline void wait1Msec(const int nMsecs)
{
  // Integer division drops the remainder: 1000 gives 100 steps, 25 gives 2 steps or 20 ms, and
  // anything from 1 to 9 gives 0 steps. Callers that need at least a certain time should round up
  // to a multiple of ten first.
  wait10Msec(nMsecs / 10);
}
