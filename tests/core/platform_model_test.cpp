// The platform model: validation of the stored type, the descriptor table and its queries, the
// link defaults and the decoding of the debug-status block.
#include "core/platform_model.h"
#include "settings_test_support.h"

namespace {

// Sets the stored platform type and builds reply blocks for the decoder. Tests write a reply into
// g_strDebugStatusReply, call ParseDebugStatusBlock and read the result from the global
// DebugStatusBlock.
class PlatformModelTest : public SettingsFixture {
  protected:
    void Platform(int n) { theSettings.PlatformType = n; }
    // Builds a reply from its leading bytes and fills it with zeros to the full block size, so a
    // test can set later bytes by index.
    static std::string Reply(std::initializer_list<int> bytes, size_t nPad = kDebugStatusReplySize) {
        std::string s;
        for (int b : bytes)
            s += char(b);
        // Taking the larger size means that bytes already given are not cut off, even when nPad is
        // smaller.
        s.resize(std::max(s.size(), nPad), '\0');
        return s;
    }
};

TEST_F(PlatformModelTest, FeatureBitsByType) {
    // Several types share a bit: 3, 4, 5 and 12 have 0x8, and 6, 7 and 10 have 0x40. Type 9 and
    // numbers outside the table fall back to 0x2, the bit of type 1.
    const std::pair<int, uint32_t> rows[] = {
        {0, 0x1},  {1, 0x2},   {2, 0x4},   {3, 0x8},    {4, 0x8},     {5, 0x8}, {12, 0x8}, {6, 0x40},
        {7, 0x40}, {10, 0x40}, {8, 0x100}, {11, 0x800}, {15, 0x8000}, {9, 0x2}, {31, 0x2}, {-1, 0x2}};
    for (const auto& r : rows)
        EXPECT_EQ(r.second, PlatformFeatureBit(r.first)) << r.first;
}

TEST_F(PlatformModelTest, DescriptorTable) {
    for (int n = 0; n < kPlatformDescriptorEntries; ++n) {
        const PlatformDescriptor* p = GetPlatformDescriptorByType(n);
        // The table has gaps at 13 and 14 and after 16; a gap answers null, so a caller has to
        // test the pointer.
        bool bFilled = n <= 12 || n == 15 || n == 16;
        EXPECT_EQ(bFilled, p != nullptr) << n;
        if (p) {
            EXPECT_EQ(uint32_t(n), p->nType);
        }
    }
    // Numbers on either side of the table must be turned away before they are used as an index.
    EXPECT_EQ(nullptr, GetPlatformDescriptorByType(31));
    EXPECT_EQ(nullptr, GetPlatformDescriptorByType(-1));
    const PlatformDescriptor& rcx = *GetPlatformDescriptorByType(0);
    EXPECT_STREQ("RCX", rcx.pszName);
    EXPECT_EQ(10, rcx.nMaxTasks);
    EXPECT_EQ(512, rcx.nVariableMemory);
    EXPECT_EQ(1, rcx.bBigEndian);
    EXPECT_EQ(1, rcx.b16BitAddresses);
    EXPECT_EQ(0, rcx.bStringVariables);
    // This field is not what GetPlatformLinkDelay answers: the next test expects 45 from it for
    // the same type.
    EXPECT_EQ(5, rcx.nLinkDelay);
    EXPECT_EQ(45, rcx.nMinFailedMessageWait);
    const PlatformDescriptor& nxt = *GetPlatformDescriptorByType(1);
    const PlatformDescriptor& tetrix = *GetPlatformDescriptorByType(15);
    EXPECT_STREQ("TETRIX", tetrix.pszName);
    EXPECT_EQ(20, nxt.nMaxTasks);
    EXPECT_EQ(15000, nxt.nVariableMemory);
    EXPECT_EQ(96, nxt.nServos);
    EXPECT_EQ(16, tetrix.nBreakpoints);
    EXPECT_EQ(-1, tetrix.nInterCharTimeout);
    EXPECT_EQ(1, tetrix.bSystemParamRefresh);
    const char* const kNames[] = {"RCX",     "NXT", "VEX",      "VEX2",    "STM3210E", "VEXPRO", "Arduino",
                                  "Generic", "ARM", "_WINDOWS", "Tessnak", "FRC",      "PIC24"};
    // The position in the name list is the type number, so a moved table entry fails here.
    for (int n = 0; n <= 12; ++n)
        EXPECT_STREQ(kNames[n], GetPlatformDescriptorByType(n)->pszName);
    EXPECT_STREQ("SX256", GetPlatformDescriptorByType(16)->pszName);
}

TEST_F(PlatformModelTest, QueriesFollowTheEffectivePlatform) {
    // An unusual value, so it is clear where the answer comes from: type 0 returns this setting,
    // while types 1 and 15 return -1 whatever is stored.
    theSettings.InterCharTimeout = 33;
    // Type 15 belongs to the NXT family but keeps its own preprocessor name, so the two names must
    // not be swapped for one another.
    struct Row {
        int nStored;
        const char* pszFamily;
        const char* pszPreprocessor;
        int nInterChar, nLinkDelay, nPollLimit;
    } rows[] = {
        {0, "RCX", "RCX", 33, 45, 100},
        {1, "NXT", "NXT", -1, 0, 400},
        {15, "NXT", "TETRIX", -1, 0, 400},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.nStored);
        Platform(r.nStored);
        std::string strFamily;
        GetPlatformFamilyName(strFamily);
        EXPECT_EQ(r.pszFamily, strFamily);
        EXPECT_STREQ(r.pszPreprocessor, GetPlatformPreprocessorName());
        EXPECT_EQ(r.nInterChar, GetInterCharTimeout());
        EXPECT_EQ(r.nLinkDelay, GetPlatformLinkDelay());
        EXPECT_EQ(r.nPollLimit, GetPollReplyLimit());
    }
    // Type 2 has a table entry of its own, "VEX", yet GetPlatformDescriptor answers the NXT one.
    // The family test does not follow that fallback, so the two can disagree.
    Platform(2);
    EXPECT_STREQ("NXT", GetPlatformDescriptor().pszName) << "any other number acts as NXT";
    EXPECT_FALSE(IsNxtFamilyPlatform()) << "the family test looks at the stored number";
}

TEST_F(PlatformModelTest, DefaultPortNameByFamily) {
    std::string strPort;
    Platform(0);
    GetDefaultPortName(strPort);
    EXPECT_EQ("\\\\.\\LEGOTOWER1", strPort);
    Platform(1);
    // The entry is a name, a slash and the port; what follows the slash becomes the default port.
    g_nxtConnectionHistory.astrEntries[0] = "Bob/BTH::Bob::00:16:53";
    GetDefaultPortName(strPort);
    EXPECT_EQ("BTH::Bob::00:16:53", strPort);
}

TEST_F(PlatformModelTest, LinkDefaults) {
    theSettings.BaudRate = 11;
    theSettings.FastMessaging = 0;
    theSettings.ParityType = 2;
    theSettings.sUsbCxrFrequency = 76;
    theSettings.USBWriteTimeout = 1000;
    theSettings.RCXCommPort = "/dev/ttyS1";
    CLinkParms parms;
    // Set beforehand so that the check below proves the call clears it.
    parms.bChanged = 1;
    Platform(0);
    InitLinkDefaults(parms);
    EXPECT_EQ(0, parms.bChanged);
    EXPECT_EQ("/dev/ttyS1", parms.strPortName);
    // The stored baud rate of 11 does not come through: type 0 gets index 0 here and type 15 gets
    // 6.
    EXPECT_EQ(0, parms.nBaudIndex);
    EXPECT_EQ(0, parms.bFastMessaging);
    EXPECT_EQ(2, parms.nParity);
    EXPECT_EQ(76, parms.nCarrierFrequency);
    EXPECT_EQ(2, parms.nCarrierChoice);
    EXPECT_EQ(1000, parms.nUSBWriteTimeout);
    Platform(15);
    // The same object is filled again, so the zeros below show that parity, carrier frequency and
    // write timeout from the first call are overwritten and not left behind.
    InitLinkDefaults(parms);
    EXPECT_EQ(6, parms.nBaudIndex);
    // Fast messaging is on for this type although the setting is 0.
    EXPECT_EQ(1, parms.bFastMessaging);
    EXPECT_EQ(0, parms.nParity);
    EXPECT_EQ(0, parms.nCarrierFrequency);
    EXPECT_EQ(2, parms.nCarrierChoice);
    EXPECT_EQ(0, parms.nUSBWriteTimeout);
}

TEST_F(PlatformModelTest, CodeBase) {
    g_nMemoryMapLocation = 0x2000;
    Platform(0);
    EXPECT_EQ(0u, GetPlatformCodeBase());
    Platform(1);
    // The base lies 4 bytes behind the memory map location: 0x2000 + 4. Type 0 ignores the
    // location.
    EXPECT_EQ(0x2004u, GetPlatformCodeBase());
}

TEST_F(PlatformModelTest, RcxStatusBlock) {
    Platform(0);
    // state, slot, task, three values, two bytes, exception address 0x5A07 (high byte first),
    // ten task states, then per task a high-first address and two bytes.
    std::string r = Reply({0x55, 2,  1,  3,  4,  5,  6,    7,    8, 0x5A, 0x07, 10,   11, 12, 13,
                           14,   15, 16, 17, 18, 19, 0x12, 0x34, 1, 2,    0x00, 0x00, 3,  4});
    // There are 11 leading bytes, 10 task states and 4 bytes per entry, so task 9 starts at 11 +
    // 10 + 36 = 57.
    r[11 + 10 + 9 * 4] = char(0xAB); // the last task entry's high byte
    g_strDebugStatusReply = r;
    ParseDebugStatusBlock();
    const CDebugStatusBlock& b = DebugStatusBlock;
    // The state is byte 1 of the reply; byte 0, here 0x55, comes before the decoded fields.
    EXPECT_EQ(2, b.nState);
    EXPECT_EQ(1, b.byProgramSlot);
    EXPECT_EQ(3, b.byCurrentTask);
    EXPECT_EQ(4, b.anExceptionValues[0]);
    EXPECT_EQ(6, b.anExceptionValues[2]);
    EXPECT_EQ(7, b.byProgramByte);
    EXPECT_EQ(8, b.byByte8);
    // High byte first for type 0: 0x5A and 0x07 give 0x5A07. The NXT test below feeds the same two
    // bytes and reads them the other way round.
    EXPECT_EQ(0x5A07, b.nExceptionAddress);
    EXPECT_EQ(10, b.anTaskStates[0]);
    EXPECT_EQ(19, b.anTaskStates[9]);
    EXPECT_EQ(0, b.anTaskStates[10]) << "RCX has ten tasks";
    EXPECT_EQ(0x1234, b.aTaskEntries[0].nAddress);
    EXPECT_EQ(1, b.aTaskEntries[0].byStackDepth);
    EXPECT_EQ(2, b.aTaskEntries[0].byFramePointer);
    EXPECT_EQ(0, b.aTaskEntries[1].nAddress);
    // A zero address does not end the entry: its two other bytes are still decoded.
    EXPECT_EQ(3, b.aTaskEntries[1].byStackDepth);
    // The high byte 0xAB with a low byte of zero; the opposite byte order would give 0x00AB.
    EXPECT_EQ(0xAB00, b.aTaskEntries[9].nAddress);
    EXPECT_EQ(0, b.aTaskEntries[10].nAddress);
}

TEST_F(PlatformModelTest, NxtStatusBlockAddsTheCodeBase) {
    Platform(1);
    // 0xFC plus the 4 bytes of offset gives the base.
    g_nMemoryMapLocation = 0xFC; // code base 0x100
    std::string r = Reply({0, 1, 0, 0, 0, 0, 0, 0, 0, 0x5A, 0x07});
    // Type 1 has 20 task states, so the entries start at 11 + 20 = 31 and not at 21.
    r[31] = 0x10; // task 0 address, low byte first
    r[32] = 0x00;
    r[33] = 5;
    r[34] = 6;
    r[11 + 20 + 19 * 4] = 0x22; // task 19: only its low byte lies inside the padded reply
    g_strDebugStatusReply = r;
    ParseDebugStatusBlock();
    const CDebugStatusBlock& b = DebugStatusBlock;
    // Low byte first: 0x5A and 0x07 give 0x075A, and with the base added 0x085A.
    EXPECT_EQ(0x075A + 0x100, b.nExceptionAddress);
    // 0x0010 from the reply plus the base of 0x100.
    EXPECT_EQ(0x0110, b.aTaskEntries[0].nAddress);
    EXPECT_EQ(5, b.aTaskEntries[0].byStackDepth);
    EXPECT_EQ(0, b.aTaskEntries[1].nAddress) << "a zero address stays zero";
    // The low byte is 0x22 and the high byte beyond the end counts as zero, so 0x0022 + 0x100 =
    // 0x0122.
    EXPECT_EQ(0x0122, b.aTaskEntries[19].nAddress);
    EXPECT_EQ(0, b.aTaskEntries[19].byFramePointer) << "bytes past the reply read as zero";
}

TEST_F(PlatformModelTest, NxtCodeBaseOf0x10000000IsNotAddedToTaskAddresses) {
    Platform(15);
    // The 4 bytes of offset are taken off here so that the base comes out as exactly 0x10000000.
    g_nMemoryMapLocation = 0x10000000 - 4;
    std::string r = Reply({0, 1, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x00});
    r[31] = 0x10;
    g_strDebugStatusReply = r;
    ParseDebugStatusBlock();
    // The task address stays as sent, while the exception address still gets the base: 0x0001 +
    // 0x10000000.
    EXPECT_EQ(0x10, DebugStatusBlock.aTaskEntries[0].nAddress);
    EXPECT_EQ(0x10000001, DebugStatusBlock.nExceptionAddress);
}

TEST_F(PlatformModelTest, StatusFFGivesStateThreeAndNothingElse) {
    Platform(1);
    // Byte 1 is the state, and 0xFF there stops the decoding. The nines behind it would show up as
    // the slot and the task if it went on.
    g_strDebugStatusReply = Reply({0, 0xFF, 9, 9, 9});
    ParseDebugStatusBlock();
    EXPECT_EQ(3, DebugStatusBlock.nState);
    EXPECT_EQ(0, DebugStatusBlock.byProgramSlot);
}

TEST_F(PlatformModelTest, ShortAndEmptyRepliesDecodeAsZeros) {
    // The length is given because the text starts with a zero byte; without it the string would be
    // empty.
    for (const std::string& r : {std::string(), std::string("\x00\x01\x02", 3)}) {
        Platform(1);
        g_strDebugStatusReply = r;
        ParseDebugStatusBlock();
        // The three-byte reply has its state in byte 1, which is 1; the empty one reads as 0.
        // Indexing past either string must be avoided by the decoder.
        EXPECT_EQ(r.size() > 1 ? 1 : 0, DebugStatusBlock.nState);
        EXPECT_EQ(0, DebugStatusBlock.aTaskEntries[19].nAddress);
    }
}

TEST_F(PlatformModelTest, JoystickButtonNames) {
    // 1 to 4 are the hat directions, 5 to 16 the buttons, so button k has number k + 4, and 17 to
    // 20 the axes. Numbers out of range still give a name: -3 gives "Button1" and 21 gives "X2",
    // the last one.
    const std::pair<int, const char*> rows[] = {{0, "None"},    {1, "TopHatNorth"}, {4, "TopHatWest"},
                                                {5, "Button1"}, {16, "Button12"},   {17, "Y1"},
                                                {20, "X2"},     {-3, "Button1"},    {21, "X2"}};
    for (const auto& r : rows)
        EXPECT_STREQ(r.second, GetJoystickButtonName(r.first)) << r.first;
}

} // namespace
