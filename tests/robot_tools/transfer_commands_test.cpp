// The transfer commands without a compile: the program upload reading the slot's memory map, the
// firmware file conversion through the file choosers, the firmware download through a boot loader,
// and the commands' refusals.
#include "core/file_locations.h"
#include "platform/modal_boxes.h"
#include "transfer_fixture.h"

#include <algorithm>
#include <fstream>

namespace {

using Bytes = std::vector<uint8_t>;

// Both helpers save the tests from shipping files: images are built on the spot under the
// fixture's directory, and the file choosers are answered from paths queued beforehand.
class TransferCommandsTest : public TransferTest {
  protected:
    // Fills nBytes addresses from nFrom with values running 0x40 to 0x7C and round again, never
    // zero, so they differ from the zeroed rest of the buffer. The range written is inclusive: 16
    // bytes from 0x1000 end at 0x100F. The range must fit the 0x10000-byte image. A failed write
    // marks the test failed, but the path is still returned.
    std::string WriteImage(const std::string& strName, int nFrom, int nBytes, int nStart) {
        CImageBuffer image;
        image.Init(0x10000, 0);
        for (int i = 0; i < nBytes; ++i)
            image.SetByte(nFrom + i, uint8_t(0x40 + i % 61));
        image.nStartAddress = nStart;
        std::string strPath = compiler.PathOf(strName);
        EXPECT_TRUE(WriteSRecordFile(strPath, image, nFrom, nFrom + nBytes - 1));
        return strPath;
    }
    // The answer a chooser gives when the user picks strPath and confirms. Push one per chooser,
    // in the order the command opens them.
    static platform::ModalAnswer Chosen(const std::string& strPath) {
        platform::ModalAnswer answer;
        answer.nResult = IDOK;
        answer.strPath = strPath;
        return answer;
    }
};

TEST_F(TransferCommandsTest, TheProgramUploadReadsTheSlotsMemoryMap) {
    UseSimulatedRcx();
    // These two values are the slot (2) and the map's base address (0x3000), from which the
    // expected addresses below are worked out.
    robot.SetValue(24, 61, 2);
    robot.SetValue(24, 2, 0x3000);
    ASSERT_TRUE(OpenProgramUploadWindow());
    ASSERT_TRUE(RunToEnd(dynamic_cast<CDownloadStatusDlg*>(GetActiveCommWindowDlg()))) << AllBoxes();
    std::vector<int> addresses;
    // The mask drops bit 0x08, so 0x63 and 0x6B both count as the same request. The address
    // follows low byte first.
    for (const Bytes& msg : robot.Messages())
        if ((msg[0] & 0xF7) == 0x63)
            addresses.push_back(msg[1] | (msg[2] << 8));
    ASSERT_EQ(28u, addresses.size()) << "20 task entries and 8 subroutine entries";
    // Entries are two bytes wide: the first task entry is 0x3000 + 160 = 0x30A0, and the last
    // subroutine entry 0x3000 + 46 = 0x302E. The task entries are thus read first although they
    // lie higher.
    EXPECT_EQ(0x3000 + 2 * (4 * 20), addresses.front()) << "task entry (p + 2) x 20 of slot 2";
    EXPECT_EQ(0x3000 + 2 * (8 * 2 + 7), addresses.back()) << "subroutine entry 8p + 7";
}

TEST_F(TransferCommandsTest, TheFirmwareFileConversionWritesTheDownloadForm) {
    // The build file keeps its code at 0xF002 with the trailer that moves it to 0x9000.
    CImageBuffer build;
    build.Init(0x10000, 0);
    for (int a = 0x8000; a < 0x8100; ++a)
        build.SetByte(a, uint8_t(a));
    // The word at 0xF000 points to 0x8100, and the word there gives the destination 0x9000. The 16
    // bytes from 0xF002 should therefore land on 0x9000 to 0x900F, with the end mark one past them
    // at 0x9010.
    build.SetWord(0x8100, 0x9000);
    build.SetWord(0xF000, 0x8100);
    for (int a = 0xF002; a < 0xF012; ++a)
        build.SetByte(a, 0xC3);
    build.nStartAddress = 0x8000;
    std::string strIn = compiler.PathOf("main.mot");
    ASSERT_TRUE(WriteSRecordFile(strIn, build, 0x8000, 0xF011));
    std::string strOut = compiler.PathOf("Fast798.lgo");
    // The first answer goes to the open chooser and the second to the save chooser; swapped, the
    // command would read the output path.
    hook.Push(Chosen(strIn));
    hook.Push(Chosen(strOut));
    ConvertFirmwareFile();
    ASSERT_EQ(2u, hook.Requests().size()) << AllBoxes();
    EXPECT_EQ(platform::EModalKind::FileOpen, hook.Requests()[0].eKind);
    EXPECT_EQ(platform::EModalKind::FileSave, hook.Requests()[1].eKind);
    CImageBuffer converted;
    std::string strError;
    ASSERT_TRUE(ReadSRecordFile(converted, strOut, strError, false)) << strError;
    EXPECT_EQ(0xC3, converted.GetByte(0x9000)) << "the code moved down";
    EXPECT_EQ(0x900F, converted.GetWord(0x8102)) << "its last address beside the pointer";
    EXPECT_EQ(0x9010, converted.nEndMark);
    EXPECT_EQ(0x8000, converted.nStartAddress);
    // The output's first line must be a type 0 record holding the bare file name, without its
    // directory. getline drops the newline, so it is added back for the comparison.
    std::ifstream file(strOut);
    std::string strFirst;
    std::getline(file, strFirst);
    int nResult = 0;
    const std::string strName = "Fast798.lgo";
    EXPECT_EQ(FormatSRecordLine(0, 0, reinterpret_cast<const uint8_t*>(strName.data()), int(strName.size()),
                                nResult),
              strFirst + "\n");

    // Not on RCX: refused before any chooser.
    hook.Clear();
    theSettings.PlatformType = PLATFORM_NXT;
    ConvertFirmwareFile();
    ASSERT_EQ(1u, hook.Texts().size());
    EXPECT_EQ("Command is only valid for 'RCX' platforms", hook.Texts()[0]);
}

TEST_F(TransferCommandsTest, AMissingBootLoaderFallsBackToTheStandardLoading) {
    UseSimulatedRcx();
    robot.SetFirmware(false);
    theSettings.FastDownloading = 1;
    SaveFileLocation(compiler.PathOf("no-such-2400.mot"), FLOC_FastLoadFW2400FileName);
    ASSERT_TRUE(Transfer(4, WriteImage("fw.lgo", 0x8000, kMinimumFirmwareBytes, 0x8000))) << AllBoxes();
    ASSERT_EQ(1u, Boxes().size()) << AllBoxes();
    EXPECT_EQ(0u, Boxes()[0].find("Couldn't load fast loader file '")) << Boxes()[0];
    EXPECT_EQ(1, robot.GoodFirmwareDownloads());
    EXPECT_TRUE(robot.HasFirmware());

    // A loader file that holds nothing from 0x8000 is no loader either.
    hook.Clear();
    // Clearing the history keeps the first transfer's messages out of the count below. The good
    // downloads are not reset by it, which is why 2 are expected at the end.
    robot.ClearHistory();
    SaveFileLocation(WriteImage("low-2400.mot", 0x1000, 16, 0x1000), FLOC_FastLoadFW2400FileName);
    ASSERT_TRUE(Transfer(4, WriteImage("fw.lgo", 0x8000, kMinimumFirmwareBytes, 0x8000))) << AllBoxes();
    ASSERT_EQ(1u, Boxes().size()) << AllBoxes();
    EXPECT_EQ(0u, Boxes()[0].find("Couldn't load fast loader file '")) << Boxes()[0];
    int nBegins = 0;
    for (const Bytes& msg : robot.Messages())
        nBegins += (msg[0] & 0xF7) == 0x75;
    EXPECT_EQ(1, nBegins) << "only the firmware's download began";
    EXPECT_EQ(2, robot.GoodFirmwareDownloads());
}

TEST_F(TransferCommandsTest, TheFirmwareFileConversionRefusesAFileWithoutFirmware) {
    // The image covers only 0x1000 to 0x100F, wholly below the firmware's range. One answer is
    // enough: the second request is the refusal box, not a save chooser.
    const std::string strIn = WriteImage("low.mot", 0x1000, 16, 0x1000);
    hook.Push(Chosen(strIn));
    ConvertFirmwareFile();
    ASSERT_EQ(2u, hook.Requests().size()) << AllBoxes();
    EXPECT_EQ("'" + strIn +
                  "' is no firmware file: it holds no bytes from 0x8000 to 0xCBFF, where the firmware "
                  "goes.",
              Boxes().back());
}

TEST_F(TransferCommandsTest, WithoutAProgramTheCompileAndDownloadSaysSo) {
    bool bCompiled = false;
    // The callback would report success, so a flag still false shows that the missing program was
    // noticed before any compile.
    EXPECT_FALSE(RunCompileAndDownload(false, [&] { return bCompiled = true; }));
    EXPECT_FALSE(bCompiled);
    ASSERT_EQ(1u, Boxes().size());
    EXPECT_EQ("No program to compile and download", Boxes()[0]);
    hook.Clear();
    EXPECT_FALSE(RunCompileAndDownload(true, [] { return false; })) << "a failed compile opens no window";
    EXPECT_EQ(nullptr, GetActiveCommWindow());
}

// Answers every box after running the idle passes its event loop would run while it is up; or
// closes the robot window from inside the box, as anything the loop runs might.
class CEventLoopHook : public platform::IModalHook {
  public:
    // Takes over as the modal hook and remembers the one it replaces, which the destructor puts
    // back. Hooks must therefore go in the reverse order of their making.
    explicit CEventLoopHook(bool bCloseInside)
        : m_bCloseInside(bCloseInside), m_pPrevious(platform::SetModalHook(this)) {}
    ~CEventLoopHook() override { platform::SetModalHook(m_pPrevious); }
    // The text and the number of boxes up are recorded before the loop runs. If a pass raises
    // another box, Ask is entered again, adding a second text and raising nMostUp above 1, which
    // is how the test notices a nested box.
    platform::ModalAnswer Ask(const platform::ModalRequest& request) override {
        texts.push_back(request.strText);
        nMostUp = std::max(nMostUp, platform::MessageBoxesShowing());
        if (m_bCloseInside)
            CloseActiveCommWindow();
        for (int n = 0; n < 50 && GetActiveCommWindowDlg(); ++n) {
            // The idle pass may close the window, so the pointer is fetched again before its
            // posted messages are dispatched.
            RunCommWindowIdle(2 + n);
            if (CCommWindowDlg* pWindow = GetActiveCommWindowDlg())
                pWindow->DispatchPostedMessages();
        }
        return platform::DefaultAnswer(request);
    }
    std::vector<std::string> texts;
    int nMostUp = 0;

  private:
    bool m_bCloseInside;
    platform::IModalHook* m_pPrevious;
};

TEST_F(TransferCommandsTest, ALinkFailureShowsItsOneBoxWithoutTheFirstTimeNoticeNorCrashes) {
    // The first port does not exist and cannot be opened; /dev/null opens and takes writes but
    // gives no bytes back, so the link fails at different points.
    struct {
        const char* pszPort;
        bool bCloseInside;
    } const rows[] = {
        {"/dev/veltra-no-such-port", false},
        {"/dev/null", false},
        {"/dev/null", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.pszPort) + (row.bCloseInside ? " closed inside the notice" : ""));
        ResetLinkLayerForTests();
        theSettings.FirstCommunication = 1;
        theSettings.RCXCommPort = row.pszPort;
        // Made anew for each row, so texts and nMostUp start empty. Its destructor restores the
        // previous hook even when an ASSERT leaves the test early.
        CEventLoopHook loop(row.bCloseInside);
        const bool bOpened = CreateProgramDownloadWindow();
        // The bound of 200 passes keeps a window that never closes from hanging the test; the
        // check after the loop then fails instead.
        for (int n = 0; n < 200 && GetActiveCommWindowDlg(); ++n) {
            RunCommWindowIdle(2 + n);
            if (CCommWindowDlg* pWindow = GetActiveCommWindowDlg())
                pWindow->DispatchPostedMessages();
        }
        EXPECT_EQ(nullptr, GetActiveCommWindow()) << "the failed link closed its window";
        (void)bOpened; // the window may go before or after the first connect step
        // No robot answered: the one failure box, and no word of firmware.
        ASSERT_EQ(1u, loop.texts.size());
        EXPECT_EQ(std::string::npos, loop.texts[0].find("special firmware")) << loop.texts[0];
        EXPECT_EQ(1, loop.nMostUp) << "one box at a time";
    }
}

} // namespace
