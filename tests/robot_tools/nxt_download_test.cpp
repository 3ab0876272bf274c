// NXT program download over the real NXT link to the simulated brick: the robot file name, the
// referenced sound files, the firmware-version warning and the battery refusal.
#include "compiler/frontend/program_node.h"
#include "platform/modal.h"
#include "sim/nxt_brick.h"
#include "sim/nxt_faulty_peer.h"
#include "transfer_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The builder registered in SetUp replaces the generated code with fixed bytes, so this source
// mostly just has to compile; its own code is sent only where a test takes the builder away.
const char kProgram[] = "int g;\ntask main()\n{\n  g = 5;\n}\n";

class NxtDownloadTest : public TransferTest {
  protected:
    void SetUp() override {
        // The base goes first, so the settings made below are the ones in force during the test.
        TransferTest::SetUp();
        theSettings.PlatformType = PLATFORM_NXT;
        theSettings.CheckAnyUSBConnection = 1;
        theSettings.UseLastSelectedNxt = 2;
        theSettings.NxtLinkSelection = 0;
        theSettings.WarnVersionOncePerSession = 0;
        brick = world.AddBrick("Veltra", "001653001122");
        // With Bluetooth out of reach the brick is found over USB alone, the bus that the faulty
        // peer wraps further down.
        brick->bInBluetoothReach = false;
        // The program image the brick gets: fixed bytes, so the file can be checked whole.
        SetNxtImageBuilder([](CCodeSegment&, std::vector<uint8_t>& image) {
            image = {'M', 'i', 'n', 'd', 1, 2, 3};
            return true;
        });
    }
    void TearDown() override {
        // The builder is registered through a free function and would outlive this fixture, so it
        // is taken back here.
        SetNxtImageBuilder(nullptr);
        TransferTest::TearDown();
    }
    bool HasBox(const std::string& strPart) const { return AllBoxes().find(strPart) != std::string::npos; }

    sim::CSimNxtWorld world;
    std::shared_ptr<sim::CSimNxtBrick> brick;
};

TEST_F(NxtDownloadTest, TheProgramIsWrittenUnderItsShortenedRobotName) {
    // The robot name drops the extension, blanks and underscores and capitalises the letter after
    // each gap: "myLongProgramName" has 17 characters and is cut to 15, which gives
    // "myLongProgramNa" plus ".rxe".
    ASSERT_TRUE(Compile(kProgram, "my long_program name.c"));
    ASSERT_TRUE(Transfer(7)) << AllBoxes();
    EXPECT_TRUE(brick->HasWholeFile("myLongProgramNa.rxe", {'M', 'i', 'n', 'd', 1, 2, 3}));
    EXPECT_TRUE(g_bCompiledCodeDownloaded);
    EXPECT_TRUE(Boxes().empty()) << AllBoxes();
    EXPECT_EQ(100, nLastPercent);

    // Without the registered builder the compiled code goes.
    SetNxtImageBuilder(nullptr);
    ASSERT_TRUE(Compile(kProgram, "plain.c"));
    ASSERT_TRUE(Transfer(7)) << AllBoxes();
    // The count is asserted first because operator[] on the map would create a missing entry. The
    // compiled bytes are not fixed, so only their presence is checked.
    ASSERT_EQ(1u, brick->files.count("plain.rxe"));
    EXPECT_FALSE(brick->files["plain.rxe"].data.empty());
}

// A peer that spoils one reply of the download, the Nth, for every N until a run meets none: the
// program is downloaded exactly or the download fails, says why and counts as not downloaded.
TEST_F(NxtDownloadTest, AMisbehavingPeerGivesAnExactProgramOrAFailureWithAReason) {
    auto pPeer = std::make_shared<sim::CFaultyNxtBus>(world.usb);
    // The peer is the sole bus, so no reply can reach the transport around it.
    platform::nxt::SetNxtBuses({pPeer});
    ASSERT_TRUE(Compile(kProgram, "peer.c"));
    const Bytes image = {'M', 'i', 'n', 'd', 1, 2, 3};
    for (sim::EPeerFault eKind : {sim::EPeerFault::Corrupt, sim::EPeerFault::Drop, sim::EPeerFault::Delay,
                                  sim::EPeerFault::Truncate}) {
        // The loop has no upper bound of its own. If a download took 20 replies, runs 1 to 20
        // would meet the fault and run 21 would be the clean one that ends it.
        for (int n = 1;; ++n) {
            SCOPED_TRACE(testing::Message() << "fault " << int(eKind) << " at reply " << n);
            // Each run starts with a new link, an empty brick and a cleared flag; otherwise a good
            // file or a true flag from the run before could hide a failure.
            CloseCommWindow(true);
            brick->Revive();
            brick->files.clear();
            g_bCompiledCodeDownloaded = false;
            hook.Clear();
            pPeer->faults->Arm(eKind, n, 2);
            const bool bOk = Transfer(7);
            // Read before the peer is disarmed, so that the value belongs to this run.
            const bool bInjected = pPeer->faults->bTriggered;
            pPeer->faults->Arm(sim::EPeerFault::None, 0);
            // The return value and the global flag must agree in both directions, whichever way
            // the fault went.
            EXPECT_EQ(bOk, g_bCompiledCodeDownloaded);
            if (bOk)
                EXPECT_TRUE(brick->HasWholeFile("peer.rxe", image)) << "reported downloaded, but it is not";
            else
                EXPECT_FALSE(Boxes().empty()) << "a failure says why";
            // A run that met no fault has to succeed; without this check the loop could end on an
            // unrelated failure.
            if (!bInjected) {
                EXPECT_TRUE(bOk) << AllBoxes();
                break;
            }
        }
    }
    // The bus list is shared by the whole program, so the world's own two buses are put back.
    platform::nxt::SetNxtBuses({world.usb, world.bluetooth});
}

TEST_F(NxtDownloadTest, ReferencedSoundFilesOnTheBrickStayAndMissingOnesAreListed) {
    ASSERT_TRUE(Compile(kProgram));
    // Three outcomes are set up: Woops.rso is already on the brick, Found.rso exists only on the
    // PC, and Gone.rso and Lost.ric are on neither side.
    brick->AddFile("Woops.rso", {9, 9});
    std::string strFound = compiler.AddFile("Found.rso", "RSO!");
    TheCompilation().pProgramNode->AddReferencedFile("Woops.rso", true);
    TheCompilation().pProgramNode->AddReferencedFile("Found.rso", true);
    TheCompilation().pProgramNode->AddReferencedFile("Gone.rso", true);
    TheCompilation().pProgramNode->AddReferencedFile("Lost.ric", true);
    // With false as the second argument the file must not reach the brick.
    TheCompilation().pProgramNode->AddReferencedFile("NotWanted.rso", false);
    ASSERT_TRUE(Transfer(7)) << AllBoxes();
    EXPECT_TRUE(brick->HasWholeFile("Woops.rso", {9, 9})) << "not copied again";
    EXPECT_TRUE(brick->HasWholeFile("Found.rso", {'R', 'S', 'O', '!'})) << "copied from the PC";
    EXPECT_EQ(0u, brick->files.count("NotWanted.rso"));
    // Both missing files share one box, and the download still returns success.
    ASSERT_EQ(1u, hook.Texts().size()) << AllBoxes();
    const std::string strBox = hook.Texts()[0];
    EXPECT_NE(std::string::npos, strBox.find("'Gone.rso'")) << strBox;
    EXPECT_NE(std::string::npos, strBox.find("'Lost.ric'")) << strBox;
    EXPECT_EQ(std::string::npos, strBox.find("Found")) << strBox;
    EXPECT_TRUE(HasBox("VELTRA was unable to locate the following files for download:")) << AllBoxes();
    EXPECT_TRUE(brick->files.count("program.rxe")) << "the program still goes";
}

TEST_F(NxtDownloadTest, OldFirmwareIsWarnedAboutUntilTheUserSaysNotAgain) {
    ASSERT_TRUE(Compile(kProgram));
    struct Row {
        int nVersion;
        bool bWarned;
    } rows[] = {{798, false}, {797, true}};
    // The rows sit on either side of the limit, and the download succeeds in both. The old version
    // comes last, so the brick still has 797 for the steps after the loop.
    for (const Row& row : rows) {
        hook.Clear();
        brick->nFirmwareVersion = row.nVersion;
        ASSERT_TRUE(Transfer(7)) << AllBoxes();
        EXPECT_EQ(row.bWarned, HasBox("Robot controller firmware is out of date with IDE")) << row.nVersion;
    }
    // Ticked and confirmed: not again in this run, and the setting is on.
    hook.Clear();
    platform::ModalAnswer ticked;
    ticked.nResult = IDOK;
    ticked.bChecked = true;
    hook.Push(ticked);
    ASSERT_TRUE(Transfer(7));
    EXPECT_TRUE(HasBox("Robot controller firmware is out of date with IDE"));
    EXPECT_EQ(1, theSettings.WarnVersionOncePerSession);
    hook.Clear();
    ASSERT_TRUE(Transfer(7));
    EXPECT_FALSE(HasBox("out of date")) << AllBoxes();
    EXPECT_TRUE(brick->files.count("program.rxe"));
}

TEST_F(NxtDownloadTest, ALowBatteryRefusesTheDownload) {
    ASSERT_TRUE(Compile(kProgram));
    // The limit itself is refused: 6000 stops the download before a program file is made, and 6001
    // lets it through.
    brick->nBatteryMillivolts = 6000;
    EXPECT_FALSE(Transfer(7));
    EXPECT_TRUE(HasBox("too low to proceed")) << AllBoxes();
    EXPECT_EQ(0u, brick->files.count("program.rxe"));
    EXPECT_FALSE(g_bCompiledCodeDownloaded);
    brick->nBatteryMillivolts = 6001;
    hook.Clear();
    EXPECT_TRUE(Transfer(7)) << AllBoxes();
    EXPECT_TRUE(brick->files.count("program.rxe"));
}

TEST_F(NxtDownloadTest, AProgramWithoutAFileNameIsNotReportedAsDownloaded) {
    ASSERT_TRUE(Compile(kProgram));
    // The name is removed after compiling, so the compilation is good and only the robot file name
    // cannot be formed.
    TheCompilation().sourceFiles.GetFile(0)->SetPathName("", false);
    EXPECT_FALSE(Transfer(7));
    EXPECT_FALSE(g_bCompiledCodeDownloaded);
    EXPECT_TRUE(HasBox("no file name")) << AllBoxes();
}

} // namespace
