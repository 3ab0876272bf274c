// The device windows' logic against the simulated robots through the real links: the NXT remote
// screen (display memory, the "Remote Button" presses and their repetition), the controller
// debug stream (header and continuation reads, one per poll step) and the RCX device control
// window (motor sliders read back, message buttons).
#include "core/opcodes.h"
#include "core/text_document.h"
#include "debugger/debug_stream.h"
#include "debugger/device_access.h"
#include "debugger/nxt_remote_screen.h"
#include "debugger/rcx_control.h"
#include "nxt_brick_fixture.h"

namespace {

// Drives the remote screen, the debug stream and the RCX control panel over real links to
// simulated robots, then checks both what the robot received and what the window holds. The screen
// and the stream share one polling scheme: Refresh is called with true to begin a pass and with
// false to continue it, and returns true once the pass is over. Small test subclasses replace the
// window-dependent parts such as visibility, foreground and timers. The RCX tests mark a point in
// the message log and look only at what was sent after it.
class NxtDeviceTest : public NxtBrickDebuggerTest {
  protected:
    void SetUp() override {
        SetUpOnPlatform(PLATFORM_NXT);
        brick->screen.assign(kNxtScreenBufferSize, 0);
    }
    // Picks the writes to the button parameter out of all messages. The value lies in bytes 5 and
    // 6, low byte first, so FF 00 is 255, the value for no button.
    std::vector<int32_t> RemoteButtonWrites() const {
        std::vector<int32_t> out;
        for (const auto& m : brick->robotMessages)
            if (m.size() == 7 && m[0] == opcSetSourceValueLong && m[1] == 24 && m[2] == 56)
                out.push_back(int32_t(m[5] | (m[6] << 8)));
        return out;
    }
};

// A screen whose window is shown or not, with the foreground chosen by the test.
class CTestRemoteScreen : public CNxtRemoteScreen {
  public:
    bool bShown = true, bForeground = true;
    int nChanges = 0, nCaptures = 0, nReleases = 0;
    std::vector<int> timerStarts;

  protected:
    bool IsShownForRefresh() override { return bShown; }
    bool IsForeground() override { return bForeground; }
    void ScreenChanged() override { ++nChanges; }
    // No real timer runs: the id is stored as if it had started, and the tests call OnRepeatTimer
    // themselves.
    void StartTimer(int nId, int nMsec) override {
        nButtonTimer = nId;
        timerStarts.push_back(nMsec);
    }
    void CaptureMouse() override { ++nCaptures; }
    void ReleaseMouse() override { ++nReleases; }
};

// Counts through IsPixelLight, so it sees just the visible area and not the raw bytes.
int DarkPixels(const CNxtRemoteScreen& screen) {
    int n = 0;
    for (int y = 0; y < kNxtScreenHeight; ++y)
        for (int x = 0; x < kNxtScreenWidth; ++x)
            n += !screen.IsPixelLight(x, y);
    return n;
}

TEST_F(NxtDeviceTest, TheScreenIsReadFromTheBricksDisplayMemory) {
    ASSERT_TRUE(OpenOnBrick());
    CTestRemoteScreen screen;
    EXPECT_EQ(0, DarkPixels(screen)) << "all light before the first read";
    brick->screen[0] = 0x01;            // page 0, column 0, row 0
    // A page has 132 bytes but only 100 are visible, so these eight dark bits must not be counted.
    brick->screen[100] = 0xFF;          // past the shown columns of page 0
    // Byte 1023 of the buffer; each page covers 8 rows, so bit 7 of page 7 is row 7 * 8 + 7 = 63.
    brick->screen[7 * 132 + 99] = 0x80; // page 7, column 99, bit 7: row 63
    ASSERT_TRUE(screen.Refresh(true, false));
    EXPECT_FALSE(screen.IsPixelLight(0, 0));
    EXPECT_FALSE(screen.IsPixelLight(99, 63));
    EXPECT_EQ(2, DarkPixels(screen)) << "bytes 100 to 131 of a page are not shown";
    // The image is stored the other way round from the brick's memory: there bit 0 is the top of a
    // column, here bit 7 is the leftmost pixel and a set bit is light.
    EXPECT_EQ(0x7F, screen.screenBits[0]) << "pixel 0 is bit 7 of byte 0, 0 for dark";

    // Hidden: nothing read outside a trace pass.
    screen.bShown = false;
    brick->screen[0] = 0;
    // True means the pass is done, not that something was read; the old dark pixel shows that
    // nothing was.
    ASSERT_TRUE(screen.Refresh(true, false));
    EXPECT_FALSE(screen.IsPixelLight(0, 0));
    ASSERT_TRUE(screen.Refresh(true, true));
    EXPECT_TRUE(screen.IsPixelLight(0, 0)) << "a trace pass reads a hidden window's screen";
}

TEST_F(NxtDeviceTest, AScreenReadThatKeepsFailingIsGivenUpAndShownStale) {
    ASSERT_TRUE(OpenOnBrick());
    CTestRemoteScreen screen;
    brick->screen[0] = 0x01;
    ASSERT_TRUE(screen.Refresh(true, false));
    brick->screen.clear(); // the block read is refused
    const int nBefore = g_nRefreshReadsGivenUp;
    std::vector<bool> done;
    for (int n = 0; n < kRefreshReadAttempts; ++n)
        done.push_back(screen.Refresh(false, false));
    // Two failures ask for another try and the third ends the pass with true, so a dead read
    // cannot hold up the polling for good.
    EXPECT_EQ((std::vector<bool>{false, false, true}), done);
    EXPECT_EQ(nBefore + 1, g_nRefreshReadsGivenUp);
    EXPECT_TRUE(screen.bStale);
    EXPECT_FALSE(screen.IsPixelLight(0, 0)) << "the last image stays";
    brick->screen.assign(kNxtScreenBufferSize, 0);
    // One read that works clears the stale mark.
    ASSERT_TRUE(screen.Refresh(false, false));
    EXPECT_FALSE(screen.bStale);
}

TEST_F(NxtDeviceTest, RemoteButtonsArePressedHeldAndReleased) {
    ASSERT_TRUE(OpenOnBrick());
    CTestRemoteScreen screen;
    screen.Press(kNxtRemoteButtons[0].nButton); // "Left"
    EXPECT_EQ(2, screen.nPressedButton);
    EXPECT_EQ(kRemoteButtonTimer, screen.nButtonTimer);
    EXPECT_EQ(1, screen.nCaptures);
    screen.Press(2); // the same button again writes nothing
    // Each tick writes the button again and restarts the timer, so one press and two ticks give
    // the three 2s and the three 50 ms starts.
    screen.OnRepeatTimer();
    screen.OnRepeatTimer();
    EXPECT_EQ((std::vector<int>{50, 50, 50}), screen.timerStarts);
    // Letting go writes 255, stops the timer and gives the mouse back, one release for the one
    // capture.
    screen.Release();
    EXPECT_EQ((std::vector<int32_t>{2, 2, 2, 255}), RemoteButtonWrites());
    EXPECT_EQ(255, (brick->parameters[{24, 56}]));
    EXPECT_EQ(0, screen.nButtonTimer);
    EXPECT_EQ(1, screen.nReleases);

    // Another application takes the foreground: the next tick lets go and the repetition stops.
    screen.Press(RemoteButtonOfArrow(EArrowKey::Up));
    screen.bForeground = false;
    // The tick checks the foreground before repeating; without that the button would stay held on
    // the brick while the user works elsewhere.
    screen.OnRepeatTimer();
    EXPECT_EQ(255, screen.nPressedButton);
    EXPECT_EQ(0, screen.nButtonTimer);
    // The list covers the whole test: after the first four writes come the press of 3 and its
    // release.
    EXPECT_EQ((std::vector<int32_t>{2, 2, 2, 255, 3, 255}), RemoteButtonWrites());
}

TEST_F(NxtDeviceTest, AFailedButtonWriteBlanksTheScreen) {
    ASSERT_TRUE(OpenOnBrick());
    CTestRemoteScreen screen;
    brick->screen[0] = 0x01;
    ASSERT_TRUE(screen.Refresh(true, false));
    brick->InjectFault(sim::ENxtFault::StopAnswering, 1);
    screen.Press(1);
    // After a failed write no button counts as held, so a later press starts afresh.
    EXPECT_EQ(255, screen.nPressedButton);
    EXPECT_EQ(0, DarkPixels(screen)) << "the display area turns blank";
    EXPECT_EQ(0, screen.nButtonTimer) << "no repetition after a failed press";
}

TEST(RemoteScreenKeys, ArrowsMapToTheButtonNumbers) {
    const struct {
        EArrowKey eKey;
        int nButton;
    } rows[] = {{EArrowKey::Left, 2}, {EArrowKey::Up, 3}, {EArrowKey::Right, 1}, {EArrowKey::Down, 0}};
    for (const auto& row : rows)
        EXPECT_EQ(row.nButton, RemoteButtonOfArrow(row.eKey));
}

class CTestDebugStream : public CDebugStream {
  public:
    using CDebugStream::CDebugStream;
    bool bShown = true;

  protected:
    bool IsShownForRefresh() override { return bShown; }
};

// Joins the lines with a bar, which makes line breaks visible in the expected strings.
std::string DocumentText(const CDocumentTextFile& document) {
    std::string strText;
    for (int i = 0; i < document.GetLineCount(); ++i)
        strText += (i ? "|" : "") + document.GetLineString(i);
    return strText;
}

TEST_F(NxtDeviceTest, TheDebugStreamIsReadInAHeaderAndContinuationSteps) {
    ASSERT_TRUE(OpenOnBrick());
    const struct {
        int nCount;
        std::vector<size_t> appended; // characters added at each step
    } rows[] = {
        {0, {0}},
        {40, {40}},
        {600, {56, 250, 250, 44}},
    };
    for (const auto& row : rows) {
        CDocumentTextFile document;
        CTestDebugStream stream(&document);
        std::string strSent;
        for (int i = 0; i < row.nCount; ++i)
            strSent += char('a' + i % 26);
        brick->debugStream.assign(strSent.begin(), strSent.end());
        std::vector<size_t> appended;
        size_t nBefore = 0;
        bool bDone = false;
        for (size_t step = 0; step < row.appended.size(); ++step) {
            // Only the first step begins a pass; the later ones continue with the bytes still
            // waiting.
            bDone = stream.Refresh(step == 0, false);
            std::string strText = DocumentText(document);
            // Takes off the two blanks and the bar that come before the stream's text, so only
            // stream characters are counted.
            size_t nNow = strText.empty() ? 0 : strText.size() - 3;
            appended.push_back(nNow - nBefore);
            nBefore = nNow;
            EXPECT_EQ(step + 1 == row.appended.size(), bDone) << row.nCount << " step " << step;
        }
        // The header read brings up to 56 characters and each continuation up to 250: 56 + 250 +
        // 250 + 44 = 600.
        EXPECT_EQ(row.appended, appended) << row.nCount;
        if (row.nCount > 0) {
            EXPECT_EQ("  |" + strSent, DocumentText(document)) << "two blanks and a line break come first";
        }
        EXPECT_TRUE(brick->debugStream.empty());
    }
}

TEST_F(NxtDeviceTest, TheDebugStreamStopsAtAZeroByteAndClearsOnATracePass) {
    ASSERT_TRUE(OpenOnBrick());
    CDocumentTextFile document;
    CTestDebugStream stream(&document);
    // The explicit length keeps the characters after the zero byte, where a plain literal would
    // end.
    const std::string strSent("ab\0cd", 5);
    brick->debugStream.assign(strSent.begin(), strSent.end());
    ASSERT_TRUE(stream.Refresh(true, false));
    EXPECT_EQ("  |ab", DocumentText(document));
    brick->debugStream.assign({'x', 'y'});
    ASSERT_TRUE(stream.Refresh(true, false));
    // The blanks and the line break are written once for an empty document, not for each pass.
    EXPECT_EQ("  |abxy", DocumentText(document));
    // A hidden window leaves the stream on the brick; a trace pass empties the text first.
    stream.bShown = false;
    brick->debugStream.assign({'z'});
    ASSERT_TRUE(stream.Refresh(true, false));
    EXPECT_EQ(1u, brick->debugStream.size());
    ASSERT_TRUE(stream.Refresh(true, true));
    EXPECT_EQ("  |z", DocumentText(document));
}

TEST_F(NxtDeviceTest, AFailedContinuationReadKeepsItsBytesForTheNextStep) {
    ASSERT_TRUE(OpenOnBrick());
    CDocumentTextFile document;
    CTestDebugStream stream(&document);
    std::string strSent(100, 'q');
    brick->debugStream.assign(strSent.begin(), strSent.end());
    ASSERT_FALSE(stream.Refresh(true, false));
    // 100 characters less the 56 of the header read leave 44 for the continuation.
    EXPECT_EQ(44, nStreamBytesLeft);
    brick->InjectFault(sim::ENxtFault::FailTransfer, 1);
    EXPECT_FALSE(stream.Refresh(false, false));
    EXPECT_EQ(44, nStreamBytesLeft) << "counted off only after a read that worked";
    brick->Revive();
    EXPECT_TRUE(stream.Refresh(false, false));
    // The repeated read gets the same 44 bytes, so a passing fault costs a step but no text.
    EXPECT_EQ(0, nStreamBytesLeft);
}

class RcxDeviceTest : public DebuggerTest {
  protected:
    void SetUp() override {
        DebuggerTest::SetUp();
        UseSimulatedRcx();
    }
    // The messages since the test's mark, from the first one with this opcode on.
    std::vector<std::vector<uint8_t>> SentFrom(uint8_t nOpcode) const {
        // Drops what was sent before the mark; the minimum keeps the range valid if the log is
        // shorter than the mark.
        std::vector<std::vector<uint8_t>> all = robot.Messages();
        all.erase(all.begin(), all.begin() + std::ptrdiff_t(std::min(nMark, all.size())));
        return MessagesFrom(all, nOpcode);
    }
    // Set after connecting, so the connection's own messages do not mix with those under test.
    void Mark() { nMark = robot.Messages().size(); }
    size_t nMark = 0;
};

TEST_F(RcxDeviceTest, ASliderAtTheTopSendsFullPowerAndShowsItReadBack) {
    CTestCommWindow* pWindow = Open();
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(Connect(pWindow));
    CRcxControlPanel panel;
    Mark();
    // An arbitrary nonzero value, so that the 0 expected below proves the release ended the
    // hold-off.
    g_debugger.tPollHoldOff = 12345;
    // The slider counts downwards, so its position is the negated power: -100 stands for +100.
    panel.nSliderPos[0] = -100; // the top end
    panel.OnSliderReleased(0);
    std::vector<std::vector<uint8_t>> sent = SentFrom(opcSetSourceValueLong);
    ASSERT_EQ(2u, sent.size());
    // The power is in the last two bytes, low byte first: 0x64, 0x00 is 100.
    EXPECT_EQ((std::vector<uint8_t>{opcSetSourceValueLong, 0x05, 0x00, 0x00, 0x02, 0x64, 0x00}), sent[0]);
    EXPECT_EQ((std::vector<uint8_t>{opcGetValue, 0x05, 0x00}), sent[1]) << "read back";
    EXPECT_EQ(0, g_debugger.tPollHoldOff);
    // The radios and the power are set from the value read back, so they show what the robot
    // holds.
    EXPECT_EQ(0, panel.nDirectionRadio[0]) << "Forward";
    EXPECT_EQ(0, panel.nOnOffRadio[0]) << "On";
    EXPECT_EQ(100, panel.nPower[0]);

    // Released again where it is: nothing sent, the hold-off still ends.
    size_t nMessages = robot.Messages().size();
    g_debugger.tPollHoldOff = 777;
    // The position matches the power already shown, so there is nothing to send.
    panel.OnSliderReleased(0);
    EXPECT_EQ(nMessages, robot.Messages().size());
    EXPECT_EQ(0, g_debugger.tPollHoldOff);
}

TEST_F(RcxDeviceTest, MotorPowersFromTheDebuggerShowOnlyOnTheRcx) {
    CRcxControlPanel panel;
    // Direction 1 is a negative power and on/off 1 is a stopped motor: -30 gives 1, 0 and slider
    // 30.
    const struct {
        int nPower, nDirection, nOnOff, nSlider;
    } rows[] = {{-30, 1, 0, 30}, {0, 0, 1, 0}, {55, 0, 0, -55}};
    for (const auto& row : rows) {
        SetMotorPower(1, row.nPower);
        EXPECT_EQ(row.nDirection, panel.nDirectionRadio[1]) << row.nPower;
        EXPECT_EQ(row.nOnOff, panel.nOnOffRadio[1]) << row.nPower;
        EXPECT_EQ(row.nSlider, panel.nSliderPos[1]) << row.nPower;
    }
    EXPECT_EQ(-1, panel.nDirectionRadio[0]) << "the other motors keep no selection";
    theSettings.PlatformType = PLATFORM_NXT;
    SetMotorPower(1, -70);
    // -55 is left from the last row above; a changed display would show 70.
    EXPECT_EQ(-55, panel.nSliderPos[1]) << "left alone on the NXT";
}

TEST_F(RcxDeviceTest, AFailedSetValueReadsNothingBack) {
    CTestCommWindow* pWindow = Open();
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(Connect(pWindow));
    CRcxControlPanel panel;
    Mark();
    // The robot stops answering, so the write fails and the read that would follow it must not be
    // sent.
    robot.SetSilent(true);
    panel.nSliderPos[2] = 40;
    panel.OnSliderReleased(2);
    robot.SetSilent(false);
    EXPECT_TRUE(SentFrom(opcGetValue).empty());
    // -1 is the radio's state before any value was shown.
    EXPECT_EQ(-1, panel.nDirectionRadio[2]) << "the display is not refreshed";
}

TEST_F(RcxDeviceTest, MessageButtonsSendTheirNumber) {
    CTestCommWindow* pWindow = Open();
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(Connect(pWindow));
    CRcxControlPanel panel;
    Mark();
    EXPECT_TRUE(panel.OnMessageButton(3));
    // The button's number is the message's single data byte.
    EXPECT_EQ((std::vector<std::vector<uint8_t>>{{opcSetMessage, 0x03}}), SentFrom(opcSetMessage));
}

} // namespace
