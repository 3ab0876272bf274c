// The debugger tests against the simulated NXT over the real NXT link and transport: the brick
// reachable over USB only. The device windows open the debugger on it with its first cycle done;
// the run-control tests put the compiled program's flash pointer map in its memory (task main
// from 0x100, task second from 0x180, the subroutine from 0x200, the code's end at 0x240).
#pragma once
#include "debug_fixture.h"
#include "sim/nxt_brick.h"

constexpr uint32_t kNxtFlashMap = 0x00200000;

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
        if (!pWindow || !PollUntil(pWindow, [&] { return pWindow->nPollState >= POLL_BEGIN_DELAY; }))
            return nullptr;
        return pWindow;
    }
    // The program compiled and its map in flash; two tasks defined and stopped.
    void CompileIntoBrick() {
        CompileProgram();
        brick->parameters[{24, 2}] = int32_t(kNxtFlashMap);
        std::vector<uint8_t> map = sim::NxtFlashPointerMap({0x0100, 0x0180}, {0x0200}, 20, 0x0240);
        for (size_t i = 0; i < map.size(); ++i)
            brick->memory[kNxtFlashMap + uint32_t(i)] = map[i];
        brick->program.LoadProgram(2);
    }
    sim::CSimNxtWorld world;
    std::shared_ptr<sim::CSimNxtBrick> brick;
};
