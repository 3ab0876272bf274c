// The device windows' tests on the simulated NXT: the brick reachable over USB only, and the
// debugger opened on it with its first cycle done, so that the windows may use the link.
#pragma once
#include "debug_fixture.h"
#include "sim/nxt_brick.h"

class NxtBrickDebuggerTest : public DebuggerTest {
  protected:
    void SetUpOnPlatform(TPlatformType ePlatform) {
        DebuggerTest::SetUp();
        theSettings.PlatformType = ePlatform;
        CreateProgramMemoryMap();
        brick = world.AddBrick("Veltra", "001653001122");
        SetNxtLinkFactory(nullptr);
        theSettings.CheckAnyUSBConnection = 1;
        theSettings.UseLastSelectedNxt = 2;
        theSettings.NxtLinkSelection = 0;
        brick->bInBluetoothReach = false;
    }
    void SetUp() override { SetUpOnPlatform(PLATFORM_NXT); }
    CProgramDebugDlg* OpenOnBrick() {
        CompileProgram();
        brick->program.LoadProgram(2);
        CProgramDebugDlg* pWindow = OpenDebugger();
        if (!pWindow || !PollUntil(pWindow, [&] { return pWindow->nPollState >= 9; }))
            return nullptr;
        return pWindow;
    }
    sim::CSimNxtWorld world;
    std::shared_ptr<sim::CSimNxtBrick> brick;
};
